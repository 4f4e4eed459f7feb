/*
 * Turns the text of an IGES drawing into document entities in two stages. Read cuts the text into
 * lines, makes one item per directory entry it takes, fills the items from the parameter records,
 * moves them by their matrices and expands placed definitions into copies; Make then scales the
 * results and hands them to the import. Items refer to each other by index into m_items, because
 * that vector grows while records are read, and by the sequence number that the file's own
 * pointers use. The entity readers see the current record through m_record, using V and CountFits.
 * Two flags tell how reading ended: m_refused discards the file, while m_cancelled keeps what was
 * read so far.
 */
#include "exchange/import/iges_reader.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "exchange/exchange_text.h"
#include "geometry/arc_points.h"
#include "geometry/standard_colors.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/cstring.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Item kinds the reader uses beside the entity kinds of the drawing. Make passes over instances
// and matrices, and it hands grid lines on as kLineType.
constexpr int kInstanceType = 203;
constexpr int kMatrixType = 204;
constexpr int kGridLineType = 33;
constexpr double kPi = 3.1415926535898;
// Columns 1 to 64 of a parameter line hold data. The eight after them hold the pointer to the
// directory entry, and column 73 holds the section letter.
constexpr std::size_t kDataColumns = 64;

// The parameter tokenizer's classes and states. Rows: other, digit, H,
// comma, point, blank, E or D, sign, semicolon; columns: states 1 to 10.
// An entry of 0 or below ends the token.
constexpr signed char kTransitions[9][10] = {
    { 0, 0, 0, 0, 0, 0, -7, 0, 0, 0 },
    { 2, 2, 3, 9, 5, 6, -7, 2, 2, 2 },
    { 0, -9, 0, 0, 0, 0, -7, 0, 0, 0 },
    { -1, -1, -1, -1, -1, -1, -7, 1, 1, 0 },
    { 3, 3, 0, 0, 0, 0, -7, 3, 3, 3 },
    { 1, 4, 4, -8, -8, -8, -7, 8, 8, 0 },
    { 0, 5, 5, 0, 0, 0, -7, 0, 0, 0 },
    { 10, 0, 0, 0, 10, 0, -7, 3, 3, 0 },
    { -7, -7, -7, -7, -7, -7, -7, 7, -7, 0 },
};

// Gives the row of kTransitions for a character. Lower-case e, d and h fall into the class
// "other", which ends a token as a syntax error in nearly every state.
int CharacterClass(char c)
{
    if (c >= '0' && c <= '9')
        return 1;
    switch (c) {
    case 'H':
        return 2;
    case ',':
        return 3;
    case '.':
        return 4;
    case ' ':
        return 5;
    case 'E':
    case 'D':
        return 6;
    case '+':
    case '-':
        return 7;
    case ';':
        return 8;
    default:
        return 0;
    }
}

int ClampInt(long long value)
{
    // The range is symmetric, leaving out the lowest int, so a result can be negated without
    // overflow.
    return int(std::clamp<long long>(value, -2147483647LL, 2147483647LL));
}

// A value as an integer, truncated; beyond the range of int it is the
// nearest end, and a value that is no number is 0.
int ToInt(double value)
{
    // NaN is the one value unequal to itself. It has to be caught here, because converting it to
    // int is undefined.
    if (!(value == value))
        return 0;
    return int(std::clamp(std::trunc(value), -2147483647.0, 2147483647.0));
}

// An 8-column directory field: blanks removed, the leading integer; 0 when
// there is none.
int DirectoryField(std::string_view text)
{
    // Blanks are dropped wherever they stand, so "    1 2 " reads as 12. Text that starts with
    // something other than a number gives 0, the same as a blank field.
    std::string digits;
    for (const char c : text)
        if (c != ' ')
            digits += c;
    const char* begin = digits.data();
    const char* end = begin + digits.size();
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over.
    if (begin != end && *begin == '+')
        ++begin;
    long long value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec == std::errc::result_out_of_range)
        return digits.front() == '-' ? -2147483647 : 2147483647;
    return result.ec == std::errc() ? ClampInt(value) : 0;
}

using Matrix = CKdImport::Matrix;

Matrix Identity()
{
    Matrix m;
    CKdImport::SetIdentity(m);
    return m;
}

CPoint3D Apply(const Matrix& m, const CPoint3D& p)
{
    CPoint3D q;
    CKdImport::TransformPoint(m, p, &q);
    return q;
}

// The plane part of a matrix keeps shapes (a turn, a mirror and one scale).
bool KeepsShapes(const Matrix& m)
{
    // The columns (a, c) and (b, d) are where the x and y axes go. Shapes are kept when both have
    // the same length and stand at right angles: a quarter turn with scale 2 gives squared lengths
    // 4 and 4 and dot product 0, while doubling x alone gives 4 against 1. The tolerance is
    // relative to the larger squared length, and a matrix of zeros fails.
    const double a = m[0], b = m[1], c = m[4], d = m[5];
    const double lengthX = a * a + c * c;
    const double lengthY = b * b + d * d;
    const double dot = a * b + c * d;
    const double scale = std::max(lengthX, lengthY);
    return scale > 0.0 && std::fabs(lengthX - lengthY) <= 1e-9 * scale
        && std::fabs(dot) <= 1e-9 * scale;
}

bool Mirrors(const Matrix& m)
{
    // A negative determinant of the plane part means that counter-clockwise becomes clockwise.
    return m[0] * m[5] - m[1] * m[4] < 0.0;
}

// The fourth point of a Circle/Arc: centre + (r, r).
void SetArcCorner(std::vector<CPoint3D>& points)
{
    if (points.size() < 4)
        return;
    // The radius is measured anew from centre to start point, so this has to run after the points
    // have been transformed.
    const double r = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y);
    points[3] = CPoint3D(points[0].x + r, points[0].y + r, points[0].z);
}

} // namespace

IgesReader::IgesReader(std::string_view bytes, CKdImport& import)
    : m_bytes(bytes)
    , m_import(import)
{
}

// Reads the number at the head of a token and ignores what follows it, such as the comma that
// ended the token. Returns false when the value is too large or cannot be read. A token without
// digits is no failure: it gives 0 with *empty set, which is how an omitted parameter is told from
// a written 0.
bool IgesReader::ParseNumber(std::string_view token, double* value, bool* empty)
{
    // The longest leading part that reads as a number: sign, digits, point,
    // digits, an exponent after E or D.
    std::string number;
    std::size_t i = 0;
    // A minus is kept and a plus dropped, since std::from_chars rejects a leading plus. "+1.5D+3"
    // is rebuilt as "1.5e+3" and gives 1500.
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        if (token[i] == '-')
            number += '-';
        ++i;
    }
    bool digits = false;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
        number += token[i++];
        digits = true;
    }
    if (i < token.size() && token[i] == '.') {
        number += token[i++];
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
            number += token[i++];
            digits = true;
        }
    }
    *empty = !digits;
    // A lone sign or point also ends here and counts as omitted.
    if (!digits) {
        *value = 0.0;
        return true;
    }
    if (i < token.size() && (token[i] == 'E' || token[i] == 'D')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < token.size() && (token[j] == '+' || token[j] == '-'))
            exponent += token[j++];
        bool expDigits = false;
        while (j < token.size() && token[j] >= '0' && token[j] <= '9') {
            exponent += token[j++];
            expDigits = true;
        }
        // An exponent letter with no digits after it is dropped, so "5E" reads as 5.
        if (expDigits)
            number += exponent;
    }
    double x = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), x);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to hold (a negative exponent) is zero; too large is no
        // number a drawing holds.
        if (number.find("e-") != std::string::npos) {
            *value = 0.0;
            return true;
        }
        return false;
    }
    if (result.ec != std::errc() || !std::isfinite(x))
        return false;
    *value = x;
    return true;
}

// Cuts the text at each line feed, removing one carriage return before it, and notes the section
// letter of each line. The later steps walk m_lines with m_line and never go back to the bytes.
bool IgesReader::SplitLines()
{
    std::size_t at = 0;
    while (at < m_bytes.size()) {
        std::size_t end = m_bytes.find('\n', at);
        const std::size_t next = end == std::string_view::npos ? m_bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = m_bytes.size();
        std::string_view text = m_bytes.substr(at, end - at);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        at = next;
        // Empty lines (and scraps of two characters) between sections are
        // passed over.
        if (text.size() <= 2)
            continue;
        // Columns past 80 belong to no field of a card image.
        if (text.size() > 80)
            text = text.substr(0, 80);
        Line line;
        line.text = text;
        // A line too short for column 73 belongs to no section.
        line.section = text.size() >= 73 ? text[72] : ' ';
        m_lines.push_back(line);
    }
    return true;
}

// Looks up the item made for a directory entry and returns its index, or -1 when the entry made
// none. Items added by AddChild are not entered here; they are found through m_allBySequence.
int IgesReader::Find(int seq) const
{
    const auto found = m_bySequence.find(seq);
    return found == m_bySequence.end() ? -1 : found->second;
}

namespace {

// The name a user reads for an entity type the reader does not take.
std::string IgesKindName(int type)
{
    static const std::map<int, const char*> kNames
        = { { 126, "B-spline curve" }, { 128, "B-spline surface" }, { 130, "offset curve" },
              { 140, "offset surface" }, { 141, "boundary" }, { 142, "curve on a surface" },
              { 143, "bounded surface" }, { 144, "trimmed surface" }, { 186, "solid" } };
    // The result is, for instance, "solid (186)" for a listed type and "type (150)" for one
    // without a name.
    const auto found = kNames.find(type);
    return (found == kNames.end() ? std::string("type") : std::string(found->second)) + " ("
        + std::to_string(type) + ")";
}

} // namespace

// Steps over the start and global sections, then reads directory entries of two lines each and
// makes an item for each type it takes. The sections must come in that order, as any other letter
// ends the loop. Points are not known yet; the parameter records bring them later. Returns false
// on a cancel, a cut-off entry or too many items, with the matching flag set.
bool IgesReader::ReadDirectory()
{
    while (m_line < m_lines.size() && m_lines[m_line].section == 'S')
        ++m_line;
    while (m_line < m_lines.size() && m_lines[m_line].section == 'G')
        ++m_line;
    while (m_line < m_lines.size() && m_lines[m_line].section == 'D') {
        if (!m_import.Pump()) {
            m_cancelled = true;
            return false;
        }
        // An entry cut off by the end of the file.
        if (m_line + 1 >= m_lines.size()) {
            m_refused = true;
            return false;
        }
        // Filled from index 1, so that an index is the field's number in the entry: the second
        // line's fifth field lands at 1 * 10 + 4 + 1 = 15, the form number.
        int fields[21] = {};
        for (int half = 0; half < 2; ++half) {
            std::string text(m_lines[m_line + std::size_t(half)].text);
            text.resize(80, ' ');
            for (int f = 0; f < 10; ++f) {
                std::string field = text.substr(std::size_t(f) * 8, 8);
                // The tenth field starts with the section letter. Without blanking it, "D     12"
                // would read as 0 and the entry could not be found by its number.
                if (f == 9)
                    field[0] = ' ';
                fields[half * 10 + f + 1] = DirectoryField(field);
            }
        }
        // Both lines are passed before the type is looked at, so an entry that makes nothing is
        // stepped over too.
        m_line += 2;
        m_hasDirectory = true;
        const int type = fields[1];
        // -1 means that no item is made. 0 makes an item that Make does not draw but whose
        // sequence number can still be found.
        int made = -1;
        switch (type) {
        case 100:
            made = kCircleArcType;
            break;
        case 102:
        case 108:
        case 110:
        case 116:
        case 214:
            made = kLineType;
            break;
        case 104:
            made = kBackArcType;
            break;
        case 106:
            made = (fields[15] == 11 || fields[15] == 12 || fields[15] == 40 || fields[15] == 63)
                ? kLineType
                : 0;
            break;
        case 112:
            made = kCurveType;
            break;
        case 114:
        case 118:
        case 120:
        case 122:
            made = kGridType;
            break;
        case 124:
            made = kMatrixType;
            break;
        case 126:
        case 128:
        case 410:
            made = 0;
            break;
        case 202:
            made = 74;
            break;
        case 206:
        case 216:
        case 218:
        case 220:
        case 222:
            made = 75;
            break;
        case 208:
        case 210:
        case 212:
            made = kTextType;
            break;
        case 408:
        case 412:
            made = kInstanceType;
            break;
        default:
            break;
        }
        // B-spline curves and surfaces are read but make nothing.
        if ((made < 0 || type == 126 || type == 128) && type >= 100 && type <= 299)
            ++m_skipped[IgesKindName(type)];
        if (made < 0)
            continue;
        Item item;
        item.type = made;
        item.igesType = type;
        // The sign is dropped, and the call works on long long so that no value of the field
        // overflows.
        const long long level = std::llabs(static_cast<long long>(fields[5]));
        // Levels 0 to 125 become layers 1 to 126; a higher level goes to layer 0.
        item.layer = level < 126 ? BYTE(level + 1) : 0;
        // Colour 1 is black in every IGES file, and black is what the writer
        // puts there; the palette's own entry 1 is white, which would make a
        // black drawing vanish on the white page.
        item.color = GetStandardColor(fields[13] == 1 ? 0 : fields[13]);
        // The sequence number of the matrix entry, not an index; 0 means none. LoadMatrix resolves
        // it once the matrix record has been read.
        item.matrix = fields[7];
        item.form = fields[15];
        // The number of the entry's first line, which is what parameter records and other entities
        // use to point at it.
        item.seq = fields[10];
        // An item from the directory is its own root. AddChild copies this value down, so that
        // children gather at the root.
        item.root = int(m_items.size());
        m_roots.push_back(item.root);
        m_bySequence.emplace(item.seq, item.root);
        // This list also receives children later, so one number can lead to several items in the
        // order they were made.
        m_allBySequence[item.seq].push_back(item.root);
        m_items.push_back(std::move(item));
        if (long(m_items.size()) > kMaxIgesEntities) {
            m_refused = true;
            return false;
        }
    }
    return true;
}

// Splits one record into values and strings, starting at line "at" and going on to further lines
// until a semicolon ends it. New values are appended, so a second call can continue the same
// record. On success *next is the first line not used; a failure refuses the file.
bool IgesReader::ParseRecord(std::size_t at, Record& record, std::size_t* next)
{
    // The data columns of consecutive lines read as one text.
    std::size_t lineIndex = at;
    std::string text(m_lines[lineIndex].text.substr(0, kDataColumns));
    // Short lines are filled with blanks to the full width, because a string that runs over a line
    // end counts those columns as characters.
    text.resize(kDataColumns, ' ');
    // Adds the next line to the text. Offsets into the text stay valid when it grows, which is why
    // the scanner keeps offsets and no pointers.
    const auto more = [&]() {
        if (lineIndex + 1 >= m_lines.size())
            return false;
        ++lineIndex;
        std::string data(m_lines[lineIndex].text.substr(0, kDataColumns));
        data.resize(kDataColumns, ' ');
        text += data;
        return true;
    };
    int state = 1;
    std::size_t scan = 0;
    std::size_t tokenStart = 0;
    for (;;) {
        scan = tokenStart;
        int entry = 0;
        for (;;) {
            if (scan >= text.size() && !more()) {
                // A record cut off by the end of the file.
                m_refused = true;
                return false;
            }
            // A positive entry is the next state and takes in the character; any other entry ends
            // the token at this character.
            entry = kTransitions[CharacterClass(text[scan])][state - 1];
            if (entry <= 0)
                break;
            state = entry;
            // In these states the character just read is leading blank or a separator, so the
            // token starts after it.
            if (state == 1 || state == 8 || state == 9)
                ++tokenStart;
            ++scan;
        }
        // The negated entry is the state the next token begins in. 1 follows a comma, 7 marks the
        // semicolon, 8 follows a number with two blanks and 9 a string's H. In "12  ,5" the second
        // blank already ends 12, and state 8 then steps over the comma, so that it does not count
        // as an omitted value.
        state = -entry;
        if (state == 0) {
            m_refused = true; // a syntax error
            return false;
        }
        if (state == 9) {
            // A Hollerith string: its length, then as many characters.
            long long length = 0;
            // Anything but digits is skipped, and the length is capped so that a long row of
            // digits cannot overflow it. For "5HHELLO," the scan stops at index 1 with length 5,
            // and the characters at 2 to 6 are taken, whatever they are.
            for (std::size_t i = tokenStart; i < scan; ++i) {
                if (text[i] >= '0' && text[i] <= '9')
                    length = std::min<long long>(length * 10 + (text[i] - '0'), 1LL << 40);
            }
            std::string string;
            std::size_t from = scan + 1;
            for (long long k = 0; k < length; ++k) {
                if (from >= text.size() && !more()) {
                    m_refused = true;
                    return false;
                }
                // A string over the limit is cut short but still scanned to its end, otherwise its
                // rest would be read as numbers.
                if (string.size() < kMaxIgesStringLength)
                    string += text[from];
                ++from;
            }
            if (int(record.strings.size()) < kMaxIgesStrings)
                record.strings.push_back(std::move(string));
            // Scanning resumes on the character after the string. That is normally a comma, which
            // in state 1 makes an empty token, so a string takes up one omitted value and the
            // parameters after it keep their numbers.
            scan = from - 1;
            state = 1;
        } else {
            double value = 0.0;
            bool empty = false;
            // The token is passed with the character that ended it, which ParseNumber ignores.
            if (!ParseNumber(std::string_view(text).substr(tokenStart, scan - tokenStart + 1),
                    &value, &empty)) {
                m_refused = true;
                return false;
            }
            // Slot 0 is a filler and is not counted. The test for at least one value comes first
            // because values[1], the entity type, may not exist yet.
            const long count = long(record.values.size()) - 1;
            // A spline surface may hold twice as many values as any other.
            const long cap
                = count >= 1 && ToInt(std::floor(record.values[1] + 0.5)) == 114 ? 32000 : 16000;
            if (count >= cap) {
                m_refused = true;
                return false;
            }
            record.values.push_back(value);
            record.omitted.push_back(empty);
        }
        tokenStart = scan + 1;
        if (state == 7)
            break;
    }
    *next = lineIndex + 1;
    return true;
}

// Parameter n of the current record, where 1 is the entity type. An omitted parameter, a string's
// slot or a number past the end gives the fallback, so readers may ask for a parameter without
// checking the record's length.
double IgesReader::V(int n, double fallback) const
{
    if (!m_record || n < 1 || std::size_t(n) >= m_record->values.size())
        return fallback;
    return m_record->omitted[std::size_t(n)] ? fallback : m_record->values[std::size_t(n)];
}

bool IgesReader::Omitted(int n) const
{
    return !m_record || n < 1 || std::size_t(n) >= m_record->values.size()
        || m_record->omitted[std::size_t(n)];
}

// Tells whether count groups of stride values, beginning at parameter first, lie within the
// record. With 3 groups of 2 from parameter 5 the last one needed is 5 + 6 - 1 = 10. It has to
// pass before a count taken from the file drives a loop.
bool IgesReader::CountFits(double count, long stride, long first) const
{
    const long have = m_record ? long(m_record->values.size()) - 1 : 0;
    // Written so that NaN fails as well. Bounding the count by the record's length keeps the
    // conversion to long and the product below in range.
    if (!(count >= 0.0) || count > double(have))
        return false;
    return first + long(count) * stride - 1 <= have;
}

// Reads the parameter records one after another and sends each to Dispatch with the number of its
// directory entry. Running after ReadDirectory is essential, since the records only fill items
// that exist by then.
bool IgesReader::ReadParameters()
{
    while (m_line < m_lines.size() && m_lines[m_line].section == 'P') {
        if (!m_import.Pump()) {
            m_cancelled = true;
            return false;
        }
        Record record;
        // A filler at index 0 makes an index equal to the parameter's number. The two vectors must
        // stay the same length.
        record.values.push_back(0.0);
        record.omitted.push_back(true);
        const std::string_view pointer = m_lines[m_line].text.size() >= 72
            ? m_lines[m_line].text.substr(64, 8)
            : std::string_view();
        std::size_t at = m_line;
        for (;;) {
            std::size_t next = 0;
            if (!ParseRecord(at, record, &next))
                return false;
            at = next;
            // Lines after the semicolon with the same DE pointer go on with
            // the same record.
            if (at < m_lines.size() && m_lines[at].section == 'P' && !pointer.empty()
                && m_lines[at].text.size() >= 72 && m_lines[at].text.substr(64, 8) == pointer)
                continue;
            break;
        }
        m_line = at;
        const int de = DirectoryField(pointer);
        if (!Dispatch(de, record))
            return false;
        // The limit is checked again because one record can add many children.
        if (long(m_items.size()) > kMaxIgesEntities) {
            m_refused = true;
            return false;
        }
    }
    return true;
}

// Appends an item that takes layer, colour, matrix, form and number from another one, and returns
// its index. It may move the whole of m_items, so references into that vector are invalid after
// the call; callers work on copies or look the item up again.
int IgesReader::AddChild(int parent, int type, std::vector<CPoint3D> points, const Item& from)
{
    Item child;
    child.type = type;
    child.layer = from.layer;
    child.color = from.color;
    child.matrix = from.matrix;
    child.form = from.form;
    child.seq = from.seq;
    child.points = std::move(points);
    // The child is listed at the root, not at a parent that is itself a child, so walking a root's
    // children once reaches them.
    const int root = m_items[std::size_t(parent)].root;
    child.root = root;
    const int index = int(m_items.size());
    m_items.push_back(std::move(child));
    m_items[std::size_t(root)].children.push_back(index);
    // Entered under its number, so composite curves and definitions that point at this number find
    // the child too.
    m_allBySequence[m_items[std::size_t(index)].seq].push_back(index);
    return index;
}

// Replaces the defining points of an arc or ellipse by points along it. Circle and ellipse arcs
// hold centre, start and end; a full ellipse holds centre and the ends of its two axes. On false
// the points are left as they were. Equal start and end angles stand for a closed curve.
bool IgesReader::ArcToPoints(int type, std::vector<CPoint3D>& points) const
{
    if (points.size() < 3)
        return false;
    const CPoint3D c = points[0];
    double radius = 0.0;
    double ratio = 1.0;
    double rotation = 0.0;
    double start = 0.0;
    double end = 0.0;
    switch (type) {
    case kCircleArcType:
    case kEllipseArcType:
        radius = std::hypot(points[1].x - c.x, points[1].y - c.y);
        VectorAngle(points[1].x - c.x, points[1].y - c.y, &start);
        VectorAngle(points[2].x - c.x, points[2].y - c.y, &end);
        break;
    case kEllipseType:
        radius = std::hypot(points[1].x - c.x, points[1].y - c.y);
        VectorAngle(points[1].x - c.x, points[1].y - c.y, &rotation);
        ratio = radius > 0.0 ? std::hypot(points[2].x - c.x, points[2].y - c.y) / radius : 0.0;
        break;
    case kBackArcType: {
        // The conic arc of the 104 reader: centre, end, start, then the
        // points on the y and x axes; counter-clockwise from start to end.
        if (points.size() < 5)
            return false;
        const double a = std::hypot(points[4].x - c.x, points[4].y - c.y);
        const double b = std::hypot(points[3].x - c.x, points[3].y - c.y);
        if (!(a > 0.0) || !(b > 0.0))
            return false;
        radius = a;
        ratio = b / a;
        // Dividing by the semi-axes gives the angle as the ellipse's parameter, not the plain
        // direction. With a = 2 and b = 1, the point (1.414, 0.707) gives pi/4, while its
        // direction is about 0.46.
        start = std::atan2((points[2].y - c.y) / b, (points[2].x - c.x) / a);
        end = std::atan2((points[1].y - c.y) / b, (points[1].x - c.x) / a);
        if (start < 0.0)
            start += 2 * kPi;
        if (end < 0.0)
            end += 2 * kPi;
        if (end < start)
            end += 2 * kPi;
        // Ends that differ by rounding alone are made equal, so that they count as closed.
        if (std::fabs(end - start) < 1e-12)
            end = start;
        break;
    }
    default:
        return false;
    }
    // The negated test also turns away NaN.
    if (!(radius > 0.0))
        return false;
    // The sweep runs counter-clockwise, so an end below the start lies in the next turn: from 5.5
    // to 0.5 becomes 5.5 to about 6.78. The conic arc was put in order above.
    if (type != kBackArcType && start != end && end < start)
        end += 2 * kPi;
    std::vector<CPoint3D> out(64);
    int count = 0;
    GenerateEllipticArcPoints(radius, 0, ratio, start, end, c.x, c.y, c.z, std::cos(rotation),
        std::sin(rotation), out, &count, 12);
    if (count < 2)
        return false;
    out.resize(std::size_t(count));
    // An open arc ends exactly at its end points, so that the next piece of
    // a composite curve joins it.
    if (start != end && type != kEllipseType) {
        // The conic arc stores its end before its start, so the two are taken the other way round.
        const bool back = type == kBackArcType;
        out.front() = back ? points[2] : points[1];
        out.back() = back ? points[1] : points[2];
    }
    for (auto& p : out)
        p.z = c.z;
    points = std::move(out);
    return true;
}

// Fills the item of one directory entry from its record, either here or in the reader for its
// type. A record whose entry made no item, or has another type, is passed over and returns true;
// false stops the reading.
bool IgesReader::Dispatch(int de, Record& record)
{
    m_record = &record;
    const int type = ToInt(V(1));
    // Definitions come before the lookup because the directory makes no item for them.
    if (type == 308)
        return ReadDefinition(de);
    const int index = Find(de);
    if (index < 0)
        return true;
    Item& item = m_items[std::size_t(index)];
    // A record of another kind than its entry is no part of a sound file:
    // it would put a line's points into a dimension, say.
    if (item.igesType != type)
        return true;
    std::vector<CPoint3D> points;
    switch (type) {
    case 100: {
        const double z = V(2);
        // Centre, start, end and a corner that is filled in below. A centre at (0, 0) with start
        // (3, 4) has radius 5 and corner (5, 5).
        points = { { V(3), V(4), z }, { V(5), V(6), z }, { V(7), V(8), z }, {} };
        const double r = PointDistance3D(points[0], points[1]);
        points[3] = CPoint3D(V(3) + r, V(4) + r, z);
        break;
    }
    case 104: {
        const double z = V(8);
        // The conic is centred on the origin, and its semi-axes are the roots of parameters 4 and
        // 2: values 4 and 1 give a = 2 along x and b = 1 along y. A value of zero or less gives a
        // zero axis, which ArcToPoints turns away.
        points = { { 0, 0, z }, { V(11), V(12), z }, { V(9), V(10), z },
            { 0, V(2) > 0.0 ? std::sqrt(V(2)) : 0.0, z },
            { V(4) > 0.0 ? std::sqrt(V(4)) : 0.0, 0, z } };
        break;
    }
    case 106: {
        const int ip = ToInt(V(2));
        const double n = std::trunc(V(3));
        // Pairs share the one z in parameter 4 and begin at 5. Triples begin at 4, and groups of
        // six also begin there, with their last three values left unused.
        const int stride = ip == 1 ? 2 : ip == 2 ? 3 : ip == 3 ? 6 : 0;
        // Other interpretations store no points.
        if (stride == 0)
            break;
        const long first = ip == 1 ? 5 : 4;
        if (!CountFits(n, stride, first)) {
            m_refused = true;
            return false;
        }
        // The full count is checked first, then the points are cut to the limit.
        const int count = int(std::min<double>(n, kMaxIgesPoints));
        for (int i = 0; i < count; ++i) {
            if (ip == 1)
                points.emplace_back(V(5 + 2 * i), V(6 + 2 * i), V(4));
            else
                points.emplace_back(V(4 + stride * i), V(5 + stride * i), V(6 + stride * i));
        }
        break;
    }
    case 110:
        points = { { V(2), V(3), V(4) }, { V(5), V(6), V(7) } };
        break;
    case 116:
        points = { { V(2), V(3), V(4) } };
        break;
    case 112:
        return ReadSplineCurve(index);
    case 102:
        return ReadCompositeCurve(index);
    case 108:
        // A plane keeps no points: its outline stays a curve of its own.
        return true;
    case 114:
        return ReadSplineSurface(index);
    case 118:
        return ReadRuledSurface(index);
    case 120:
        return ReadSurfaceOfRevolution(index);
    case 122:
        return ReadTabulatedCylinder(index);
    case 212:
        return ReadNote(index);
    case 214:
        return ReadLeader(index);
    case 124:
        // The record lists the matrix row by row, three rows of four. Each point holds one column,
        // the fourth being the translation, and LoadMatrix puts the rows together again.
        points = { { V(2), V(6), V(10) }, { V(3), V(7), V(11) }, { V(4), V(8), V(12) },
            { V(5), V(9), V(13) } };
        break;
    case 408: {
        const double scale = V(6, 1.0);
        // Position, scale, the three rows of the turn and the translation. The turn starts as the
        // identity, and ApplyTransforms overwrites it when the instance has a matrix.
        points = { { V(3), V(4), V(5) }, { scale, scale, scale }, { 1, 0, 0 }, { 0, 1, 0 },
            { 0, 0, 1 }, { 0, 0, 0 } };
        // The definition is kept as its directory number in text form, the same form
        // ReadDefinition stores and DefinitionOf compares.
        item.text = std::to_string(ToInt(V(2)));
        break;
    }
    case 412: {
        const double scale = V(3, 1.0);
        const double columns = std::trunc(V(7, 1.0));
        const double rows = std::trunc(V(8, 1.0));
        // Each count is tested as well as their product. No columns and a huge number of rows
        // would multiply to 0 and pass, yet the rows would not fit the conversion to long.
        if (!(columns >= 0.0) || !(rows >= 0.0) || columns > double(kMaxIgesEntities)
            || rows > double(kMaxIgesEntities) || columns * rows > double(kMaxIgesEntities)) {
            m_refused = true;
            return false;
        }
        points = { { V(4), V(5), V(6) }, { scale, scale, scale }, { 1, 0, 0 }, { 0, 1, 0 },
            { 0, 0, 1 }, { 0, 0, 0 } };
        item.text = std::to_string(ToInt(V(2)));
        item.array = true;
        item.dx = V(9);
        item.dy = V(10);
        item.angle = V(11);
        item.columns = long(columns);
        item.rows = long(rows);
        break;
    }
    default:
        return true;
    }
    if (!points.empty())
        m_items[std::size_t(index)].points = std::move(points);
    return true;
}

// Makes a polyline through the ends of the cubic segments. The N + 1 break points begin at
// parameter 6, followed by twelve coefficients per segment, four each for x, y and z in rising
// powers.
bool IgesReader::ReadSplineCurve(int index)
{
    const double n = std::floor(V(5) + 0.5);
    if (!(n >= 1.0))
        return true;
    const long segments = long(n);
    if (!CountFits(n, 12, segments + 7)) {
        m_refused = true;
        return false;
    }
    std::vector<CPoint3D> points;
    const long taken = std::min<long>(segments, kMaxIgesPoints);
    for (long i = 0; i < taken; ++i) {
        // With two segments the coefficients begin at 2 + 7 = 9 and at 21. A segment's constant
        // terms are its start point, so no evaluation is needed.
        const int c = int(segments + 7 + 12 * i);
        points.emplace_back(V(c), V(c + 4), V(c + 8));
    }
    if (segments < kMaxIgesPoints) {
        // The curve's end has no segment starting there, so the last cubic is evaluated over its
        // whole length, the difference of the last two break points.
        const double t = V(int(segments + 6)) - V(int(segments + 5));
        const int c = int(segments + 7 + 12 * (segments - 1));
        const auto poly = [&](int first) {
            return ((V(first + 3) * t + V(first + 2)) * t + V(first + 1)) * t + V(first);
        };
        points.emplace_back(poly(c), poly(c + 4), poly(c + 8));
    }
    m_items[std::size_t(index)].points = std::move(points);
    return true;
}

// Joins the curves it points at into polylines. A new one begins where the ends do not meet or the
// matrix changes; the first becomes the points of this item and the others become its children.
// The constituents need their points already, so their records must have been read before this
// one.
bool IgesReader::ReadCompositeCurve(int index)
{
    const double n = std::trunc(V(2));
    if (!CountFits(n, 1, 3)) {
        m_refused = true;
        return false;
    }
    // A copy, as AddChild may move the items.
    const Item own = m_items[std::size_t(index)];
    int pieces = 0;
    std::vector<CPoint3D> accumulated;
    int m = 0;
    bool started = false;
    Item current = own;
    const auto store = [&](std::vector<CPoint3D> points) {
        if (pieces == 0) {
            Item& item = m_items[std::size_t(index)];
            item.points = std::move(points);
            item.matrix = m;
        } else {
            Item from = current;
            // The further pieces carry the composite's own number, so that whatever points at the
            // composite finds them too.
            from.seq = own.seq;
            from.matrix = m;
            AddChild(index, kLineType, std::move(points), from);
        }
        ++pieces;
    };
    for (long k = 1; k <= long(n); ++k) {
        const int pointer = ToInt(std::floor(V(int(k + 2)) + 0.5));
        const auto found = m_allBySequence.find(pointer);
        if (found == m_allBySequence.end())
            continue;
        // The last one made under the number that can be used.
        for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
            Item& constituent = m_items[std::size_t(*it)];
            if (&constituent == &m_items[std::size_t(index)] || constituent.points.empty())
                continue;
            std::vector<CPoint3D> points = constituent.points;
            // Points are compared in their own plane, so height is dropped before ends are
            // matched.
            for (auto& p : points)
                p.z = 0.0;
            const int type = constituent.type;
            if (type == kCircleArcType || type == kBackArcType || type == kEllipseArcType
                || type == kEllipseType) {
                if (!ArcToPoints(type, points))
                    continue;
            } else if (type != kLineType && type != kCurveType) {
                continue;
            }
            // Set once the curve has proved usable. Make then does not draw it a second time on
            // its own.
            constituent.consumed = true;
            current = constituent;
            bool joins = accumulated.empty();
            if (joins) {
                if (!started)
                    m = constituent.matrix;
            } else {
                const CPoint3D& last = accumulated.back();
                // The comparison is exact, which works for arcs because ArcToPoints puts their
                // stored end points back unrounded.
                joins = last.x == points.front().x && last.y == points.front().y
                    && last.z == points.front().z;
                // A curve that runs the wrong way is turned round. After a piece ending at (5, 0),
                // one from (9, 0) to (5, 0) is taken as (5, 0) to (9, 0).
                if (!joins && last.x == points.back().x && last.y == points.back().y
                    && last.z == points.back().z) {
                    std::reverse(points.begin(), points.end());
                    joins = true;
                }
            }
            started = true;
            // Matrices are compared by number, since points of one polyline must share the
            // transform applied later.
            if (joins && constituent.matrix == m) {
                // The point both pieces share is removed once, so that it is not doubled.
                if (!accumulated.empty())
                    accumulated.pop_back();
                for (const auto& p : points)
                    if (int(accumulated.size()) < kMaxIgesPoints)
                        accumulated.push_back(p);
            } else {
                store(std::move(accumulated));
                accumulated.assign(points.begin(),
                    points.begin() + std::min<std::ptrdiff_t>(points.size(), kMaxIgesPoints));
                m = constituent.matrix;
            }
            break;
        }
    }
    if (!accumulated.empty())
        store(std::move(accumulated));
    return true;
}

// Draws an M by N spline surface as M + 1 polylines of up to N + 1 points, one at each break in
// the first direction. Points come from the corner terms of the patches, except along the far
// edges, where the last patches are evaluated.
bool IgesReader::ReadSplineSurface(int index)
{
    const double m = std::floor(V(4) + 0.5);
    const double n = std::floor(V(5) + 0.5);
    if (!(m >= 0.0) || !(n >= 0.0) || m > double(kMaxIgesEntities) || n > double(kMaxIgesEntities)
        || m * n > double(kMaxIgesEntities)) {
        m_refused = true;
        return false;
    }
    if (m < 1.0 || n < 1.0)
        return true;
    const long rows = long(m);
    const long columns = long(n);
    const long first = rows + columns + 8;
    // Patch (i, j) begins at first + 48 ((N + 1) i + j).
    const auto at = [&](long i, long j) { return int(first + 48 * ((columns + 1) * i + j)); };
    // Each row in the record holds N + 1 patches, and the last one needed is patch N - 1 of row M
    // - 1. For M = 2 and N = 3 that makes 4 * 1 + 3 = 7 patches from parameter 13, ending at 13 +
    // 7 * 48 - 1 = 348.
    if (!CountFits(double((columns + 1) * (rows - 1) + columns), 48, first)) {
        m_refused = true;
        return false;
    }
    const double du = V(int(rows + 6)) - V(int(rows + 5));
    const double dv = V(int(rows + columns + 7)) - V(int(rows + columns + 6));
    // Evaluates one coordinate of a patch. Each group of four coefficients is a cubic in s, and
    // the four groups are the coefficients of a cubic in t. The coordinates lie 16 values apart.
    const auto bicubic = [&](int c, double s, double t) {
        double sum = 0.0;
        for (int k = 3; k >= 0; --k) {
            const int row = c + 4 * k;
            const double inner = ((V(row + 3) * s + V(row + 2)) * s + V(row + 1)) * s + V(row);
            sum = sum * t + inner;
        }
        return sum;
    };
    const long taken = std::min<long>(columns, kMaxIgesPoints - 1);
    const Item surface = m_items[std::size_t(index)];
    for (long i = 0; i <= rows; ++i) {
        std::vector<CPoint3D> points;
        // The last polyline has no row of its own, so it takes the last row at the far end, s =
        // du.
        const long row = std::min(i, rows - 1);
        const double s = i == rows ? du : 0.0;
        for (long j = 0; j < taken; ++j) {
            const int c = at(row, j);
            points.emplace_back(s == 0.0 ? V(c) : bicubic(c, s, 0.0),
                s == 0.0 ? V(c + 16) : bicubic(c + 16, s, 0.0),
                s == 0.0 ? V(c + 32) : bicubic(c + 32, s, 0.0));
        }
        const int c = at(row, columns - 1);
        points.emplace_back(bicubic(c, s, dv), bicubic(c + 16, s, dv), bicubic(c + 32, s, dv));
        AddChild(index, kGridLineType, std::move(points), surface);
    }
    return true;
}

// Draws the surface as its two rails, copied in the surface's colour and layer. A rail whose
// points have not been read yet adds nothing. The rails are not marked consumed, so they are still
// made as entities of their own.
bool IgesReader::ReadRuledSurface(int index)
{
    const Item surface = m_items[std::size_t(index)];
    for (int k = 2; k <= 3; ++k) {
        const int rail = Find(ToInt(V(k)));
        if (rail < 0 || rail == index)
            continue;
        Item from = m_items[std::size_t(rail)];
        from.color = surface.color;
        from.layer = surface.layer;
        std::vector<CPoint3D> points = from.points;
        if (!points.empty())
            AddChild(index, kGridLineType, std::move(points), from);
    }
    return true;
}

// Turns a curve about an axis line and stores the positions as grid lines. Axis and curve are
// first moved by their matrices, so those records as well as the matrices must have been read
// before this one.
bool IgesReader::ReadSurfaceOfRevolution(int index)
{
    const int axis = Find(ToInt(V(2)));
    if (axis < 0 || axis == index)
        return true;
    Matrix ma = Identity();
    std::vector<CPoint3D> axisPoints = m_items[std::size_t(axis)].points;
    if (axisPoints.size() < 2)
        return true;
    if (m_items[std::size_t(axis)].matrix != 0 && LoadMatrix(m_items[std::size_t(axis)].matrix, ma))
        for (auto& p : axisPoints)
            p = Apply(ma, p);
    m_items[std::size_t(axis)].consumed = true;
    const CPoint3D o = axisPoints[0];
    CPoint3D a(axisPoints[1].x - o.x, axisPoints[1].y - o.y, axisPoints[1].z - o.z);
    const double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // An axis without length gives no direction to turn about.
    if (!(length > 1e-12))
        return true;
    a = CPoint3D(a.x / length, a.y / length, a.z / length);

    const int generatrix = Find(ToInt(V(3)));
    if (generatrix < 0 || generatrix == index)
        return true;
    const double startAngle = V(4);
    // The sweep within one turn, however far apart the file's angles lie.
    double sweep = V(5) - startAngle;
    if (!std::isfinite(sweep))
        return true;
    // A sweep of -pi/2 becomes three quarters of a turn. kPi is rounded slightly upwards, so a
    // full turn of 6.283185307179586 does not exceed 2 * kPi and is not reduced to nothing.
    if (sweep < 0.0 || sweep > 2 * kPi) {
        sweep = std::fmod(sweep, 2 * kPi);
        if (sweep < 0.0)
            sweep += 2 * kPi;
    }
    // Twelve steps to the half turn, or 15 degrees each: a quarter turn takes 6. Two steps is the
    // least.
    const int n = std::max(2, int(std::floor(sweep / kPi * 12.0 + 0.5)));
    const double step = sweep / n;

    Item curve = m_items[std::size_t(generatrix)];
    std::vector<CPoint3D> points = curve.points;
    m_items[std::size_t(generatrix)].consumed = true;
    if (curve.type == kCircleArcType || curve.type == kEllipseType || curve.type == kBackArcType
        || curve.type == kEllipseArcType)
        ArcToPoints(curve.type, points);
    if (points.empty())
        return true;
    Matrix mg = Identity();
    if (curve.matrix != 0 && LoadMatrix(curve.matrix, mg))
        for (auto& p : points)
            p = Apply(mg, p);

    Matrix frame;
    CKdImport::MakeTranslation(o, frame);
    Matrix extrusion;
    CKdImport::MakeExtrusionMatrix(a, extrusion);
    // The frame first turns the z axis onto the axis of revolution and then moves the origin to
    // the axis point.
    CKdImport::PostMultiply(frame, extrusion);
    // The frame's inverse: the turn part is orthonormal.
    std::vector<CPoint3D> local;
    for (const auto& p : points) {
        const CPoint3D d(p.x - o.x, p.y - o.y, p.z - o.z);
        // Indices 0, 4 and 8 run down a column, so this multiplies by the transpose, which for an
        // orthonormal turn is its inverse. In local coordinates the axis is z.
        local.emplace_back(extrusion[0] * d.x + extrusion[4] * d.y + extrusion[8] * d.z,
            extrusion[1] * d.x + extrusion[5] * d.y + extrusion[9] * d.z,
            extrusion[2] * d.x + extrusion[6] * d.y + extrusion[10] * d.z);
    }
    Matrix r = frame;
    if (startAngle != 0.0) {
        Matrix turn;
        CKdImport::MakeRotationZ(startAngle, turn);
        // Multiplying on the right applies the turn before the frame, that is, about the local z
        // axis. The steps below build up in the same way.
        CKdImport::PostMultiply(r, turn);
    }
    Matrix stepTurn;
    CKdImport::MakeRotationZ(step, stepTurn);
    // The children inherit the curve's matrix number, but their points are already moved by it.
    // ApplyTransforms passes over grid lines as such, so it is not applied twice.
    Item from = curve;
    from.color = m_items[std::size_t(index)].color;
    from.layer = m_items[std::size_t(index)].layer;
    // A straight generatrix is shown by the paths of its two ends instead of a line at each
    // position.
    if (local.size() == 2) {
        std::vector<CPoint3D> first;
        std::vector<CPoint3D> second;
        for (int i = 0; i <= n; ++i) {
            first.push_back(Apply(r, local[0]));
            second.push_back(Apply(r, local[1]));
            CKdImport::PostMultiply(r, stepTurn);
        }
        AddChild(index, kGridLineType, std::move(first), from);
        AddChild(index, kGridLineType, std::move(second), from);
        return true;
    }
    for (int i = 0; i <= n; ++i) {
        std::vector<CPoint3D> turned;
        for (const auto& p : local)
            turned.push_back(Apply(r, p));
        AddChild(index, kGridLineType, std::move(turned), from);
        CKdImport::PostMultiply(r, stepTurn);
    }
    return true;
}

// Draws the directrix and a shifted copy of it as grid lines. Arcs are turned into polylines
// first, and a directrix of any other kind than arc, ellipse, line or curve makes nothing.
bool IgesReader::ReadTabulatedCylinder(int index)
{
    const int directrix = Find(ToInt(V(2)));
    if (directrix < 0 || directrix == index)
        return true;
    Item curve = m_items[std::size_t(directrix)];
    std::vector<CPoint3D> points = curve.points;
    if (curve.type == kCircleArcType || curve.type == kEllipseType || curve.type == kBackArcType
        || curve.type == kEllipseArcType) {
        if (!ArcToPoints(curve.type, points))
            return true;
    } else if (curve.type != kLineType && curve.type != kCurveType) {
        return true;
    }
    if (points.empty())
        return true;
    m_items[std::size_t(directrix)].consumed = true;
    curve.color = m_items[std::size_t(index)].color;
    curve.layer = m_items[std::size_t(index)].layer;
    AddChild(index, kGridLineType, points, curve);
    // Parameters 3 to 5 are where the first point of the directrix ends up, not a direction. From
    // (1, 0, 0) to (1, 0, 5) the offset is (0, 0, 5).
    const CPoint3D offset(V(3) - points[0].x, V(4) - points[0].y, V(5) - points[0].z);
    for (auto& p : points)
        p = CPoint3D(p.x + offset.x, p.y + offset.y, p.z + offset.z);
    AddChild(index, kGridLineType, std::move(points), curve);
    return true;
}

bool IgesReader::ReadNote(int index)
{
    const double n = std::trunc(V(2));
    if (!CountFits(n, 12, 3)) {
        m_refused = true;
        return false;
    }
    const Item note = m_items[std::size_t(index)];
    for (long k = 1; k <= long(n); ++k) {
        // Twelve parameters per string, with width at b and the character count just before it: b
        // is 4 for the first string and 16 for the second. The string itself fills the twelfth
        // slot as an omitted value.
        const int b = int(12 * k - 8);
        const double width = V(b);
        const double height = V(b + 1);
        const double angle = V(b + 4);
        const CPoint3D p0(V(b + 7), V(b + 8), V(b + 9));
        const CPoint3D p1(p0.x + width * std::cos(angle), p0.y + width * std::sin(angle), p0.z);
        // The height turned to stand on the baseline. At angle 0, width 10 and height 2 give the
        // corners (0, 0), (10, 0), (0, 2) and (10, 2) from the origin.
        const double upX = -height * std::cos(1.5707963267949 - angle);
        const double upY = height * std::sin(1.5707963267949 - angle);
        std::vector<CPoint3D> points
            = { p0, p1, { p0.x + upX, p0.y + upY, p0.z }, { p1.x + upX, p1.y + upY, p0.z } };
        std::string text;
        if (V(b - 1) != 0.0 && k <= long(m_record->strings.size()))
            text = Cp1252ToUtf8(m_record->strings[std::size_t(k - 1)]);
        // The first string becomes the note itself; the others become children that take layer,
        // colour and matrix from the copy made above.
        if (k == 1) {
            Item& item = m_items[std::size_t(index)];
            item.points = std::move(points);
            item.text = std::move(text);
            item.font = true;
        } else {
            const int added = AddChild(index, kTextType, std::move(points), note);
            m_items[std::size_t(added)].text = std::move(text);
        }
    }
    return true;
}

bool IgesReader::ReadLeader(int index)
{
    const double n = std::trunc(V(2));
    if (!CountFits(n, 2, 8)) {
        m_refused = true;
        return false;
    }
    const double ah = V(3);
    const double aw = V(4);
    const double z = V(5);
    std::vector<CPoint3D> points;
    // N counts segments, so there is one point more. The tip in parameters 6 and 7 comes before
    // the N pairs that were checked.
    const long count = std::min<long>(long(n) + 1, kMaxIgesPoints);
    for (long j = 0; j < count; ++j)
        points.emplace_back(V(int(6 + 2 * j)), V(int(7 + 2 * j)), z);
    Item& leader = m_items[std::size_t(index)];
    leader.points = points;
    if (points.size() < 2)
        return true;
    const double dx = points[0].x - points[1].x;
    const double dy = points[0].y - points[1].y;
    const double d = std::hypot(dx, dy);
    // Too short a first segment gives no reliable direction, so the leader stays without a head.
    if (d <= 0.01)
        return true;
    // The unit vector points from the second point to the tip. Heads are described with the tip as
    // origin and x along this vector, so -ah lies back along the leader.
    const double ux = dx / d;
    const double uy = dy / d;
    const CPoint3D tip = points[0];
    std::vector<CPoint3D> local;
    int type = kLineType;
    switch (leader.form) {
    case 1:
        local = { { -ah, aw / 2, 0 }, { 0, 0, 0 }, { -ah, -aw / 2, 0 } };
        break;
    case 2:
    case 3:
    case 11:
        local = { { -ah, aw / 2, 0 }, { 0, 0, 0 }, { -ah, -aw / 2, 0 }, { -ah, aw / 2, 0 } };
        break;
    case 5:
    case 6:
        // Centre on the tip and a point at the radius, ah / 2.
        local = { { 0, 0, 0 }, { ah / 2, 0, 0 } };
        type = kCircleArcType;
        break;
    case 7:
    case 8:
        local = { { ah / 2, ah / 2, 0 }, { ah / 2 - aw, ah / 2, 0 }, { ah / 2 - aw, -ah / 2, 0 },
            { ah / 2, -ah / 2, 0 }, { ah / 2, ah / 2, 0 } };
        break;
    case 9:
    case 10:
        local = { { -aw / 2, -ah / 2, 0 }, { aw / 2, ah / 2, 0 } };
        break;
    default:
        return true;
    }
    std::vector<CPoint3D> head;
    // Turns the head into the leader's direction and moves it to the tip. For a leader pointing up
    // to (0, 0), the local point (-3, 0.5) lands at (-0.5, -3).
    for (const auto& p : local)
        head.emplace_back(tip.x + p.x * ux - p.y * uy, tip.y + p.x * uy + p.y * ux, z);
    const Item from = m_items[std::size_t(index)];
    AddChild(index, type, std::move(head), from);
    return true;
}

// Registers a definition and marks the items it lists as its members, so that Make leaves them out
// and ExpandInstances copies them. An item listed by two definitions belongs to the one read last.
bool IgesReader::ReadDefinition(int de)
{
    // The count is parameter 4 because the name before it, though a string, takes up a slot of its
    // own.
    const double n = std::trunc(V(4));
    if (!CountFits(n, 1, 5)) {
        m_refused = true;
        return false;
    }
    const int k = int(m_definitionNames.size());
    m_definitionNames.push_back(std::to_string(de));
    for (long i = 1; i <= long(n); ++i) {
        const auto found = m_allBySequence.find(ToInt(V(int(4 + i))));
        if (found == m_allBySequence.end())
            continue;
        for (const int member : found->second) {
            Item& item = m_items[std::size_t(member)];
            item.definition = k;
            // A surface's grid lines go with it.
            if (item.type == kGridType)
                for (const int line : item.children)
                    m_items[std::size_t(line)].definition = k;
        }
    }
    return true;
}

// Builds a matrix from the four columns stored for its entry, row by row. The third row is zero,
// which lays results flat at z = 0. Returns false with m unchanged when the number leads to no
// matrix or its record has not been read.
bool IgesReader::LoadMatrix(int pointer, Matrix& m) const
{
    const int found = Find(pointer);
    if (found < 0 || m_items[std::size_t(found)].type != kMatrixType
        || m_items[std::size_t(found)].points.size() < 4)
        return false;
    const auto& p = m_items[std::size_t(found)].points;
    m = { p[0].x, p[1].x, p[2].x, p[3].x, p[0].y, p[1].y, p[2].y, p[3].y, 0, 0, 0, 0, 0, 0, 0, 1 };
    return true;
}

// Moves the points of each item by its matrix. It runs after the parameter section, when matrices
// are known wherever they stand in the file, and must run once, as a second pass would move the
// points again.
void IgesReader::ApplyTransforms()
{
    const std::size_t length = m_items.size();
    for (std::size_t r = 0; r < length; ++r) {
        Item& item = m_items[r];
        // Grid lines are moved through their surface below, and a matrix entry's points are its
        // own columns, which must not change.
        if (item.matrix == 0 || item.type == kGridLineType || item.type == kMatrixType)
            continue;
        Matrix m;
        if (!LoadMatrix(item.matrix, m))
            continue;
        if (item.type == kGridType) {
            // The matrix is meant for the surface's grid lines.
            for (const int line : item.children)
                for (auto& p : m_items[std::size_t(line)].points)
                    p = Apply(m, CPoint3D(p.x, p.y, 0.0));
            continue;
        }
        if (item.type == kInstanceType) {
            if (item.points.size() >= 6) {
                // An instance keeps its matrix instead of being moved: rows to points 2 to 4,
                // translation to point 5. ExpandInstance reads them back in this layout.
                item.points[2] = CPoint3D(m[0], m[1], m[2]);
                item.points[3] = CPoint3D(m[4], m[5], m[6]);
                item.points[4] = CPoint3D(m[8], m[9], m[10]);
                item.points[5] = CPoint3D(m[3], m[7], m[11]);
            }
            continue;
        }
        for (auto& p : item.points)
            p = Apply(m, CPoint3D(p.x, p.y, 0.0));
        const bool arc = item.type == kCircleArcType || item.type == kBackArcType
            || item.type == kEllipseArcType;
        // A mirroring matrix turns an arc's sense: its ends change places.
        if (arc && item.points.size() >= 3 && Mirrors(m))
            std::swap(item.points[1], item.points[2]);
        if (item.type == kCircleArcType)
            SetArcCorner(item.points);
    }
}

// Adds one member, moved by matrix a, to m_copies in the colour and layer of the instance. The
// count is raised even when the arc turns out to yield no points.
bool IgesReader::CopyMember(const Item& member, const Matrix& a, const Item& instance)
{
    if (++m_copyCount > kMaxIgesEntities) {
        m_refused = true;
        return false;
    }
    Item copy;
    copy.type = member.type;
    copy.color = instance.color;
    copy.layer = instance.layer;
    copy.text = member.text;
    copy.font = !member.text.empty();
    std::vector<CPoint3D> points = member.points;
    for (auto& p : points)
        p.z = 0.0;
    const bool arc = member.type == kCircleArcType || member.type == kBackArcType
        || member.type == kEllipseArcType;
    if (arc && !KeepsShapes(a)) {
        // An arc stretched unevenly is no arc: it goes as its polyline.
        if (!ArcToPoints(member.type, points))
            return true;
        copy.type = kLineType;
    } else if (arc && points.size() >= 3 && Mirrors(a)) {
        std::swap(points[1], points[2]);
    }
    for (auto& p : points)
        p = Apply(a, p);
    if (copy.type == kCircleArcType)
        SetArcCorner(points);
    copy.points = std::move(points);
    m_copies.push_back(std::move(copy));
    return true;
}

// Copies the members of the instance's definition once for each cell, calling itself for instances
// among them. The parent matrix carries the outer placements. "open" lists the definitions being
// expanded on the way down, and each is taken off when done, so the same definition may be used
// again beside itself.
bool IgesReader::ExpandInstance(int index, const Matrix& parent, std::vector<int>& open)
{
    const Item instance = m_items[std::size_t(index)];
    if (instance.points.size() < 6)
        return true;
    const int k = DefinitionOf(instance);
    if (k < 0)
        return true;
    // A definition that instances itself, directly or through others.
    if (std::find(open.begin(), open.end(), k) != open.end()) {
        m_refused = true;
        return false;
    }
    const auto& p = instance.points;
    Matrix b = { p[2].x, p[2].y, p[2].z, p[5].x, p[3].x, p[3].y, p[3].z, p[5].y, p[4].x, p[4].y,
        p[4].z, p[5].z, 0, 0, 0, 1 };
    Matrix scale;
    CKdImport::MakeScale(p[1], scale);
    std::vector<Matrix> cells;
    const long columns = instance.array ? instance.columns : 1;
    const long rows = instance.array ? instance.rows : 1;
    if (double(columns) * double(rows) + double(m_copyCount) > double(kMaxIgesEntities)) {
        m_refused = true;
        return false;
    }
    const double c = std::cos(instance.angle);
    const double s = std::sin(instance.angle);
    open.push_back(k);
    for (long row = 0; row < rows; ++row) {
        for (long column = 0; column < columns; ++column) {
            const double ox = double(column) * instance.dx;
            const double oy = double(row) * instance.dy;
            // The product is parent * step * b * scale, so a point is scaled first, then turned by
            // the instance's own matrix, then moved to its cell, then placed by the parent.
            Matrix a = parent;
            Matrix step;
            CKdImport::MakeTranslation(
                CPoint3D(p[0].x + ox * c - oy * s, p[0].y + ox * s + oy * c, 0.0), step);
            CKdImport::PostMultiply(a, step);
            CKdImport::PostMultiply(a, b);
            CKdImport::PostMultiply(a, scale);
            bool any = false;
            for (const int e : m_members[std::size_t(k)]) {
                const Item& member = m_items[std::size_t(e)];
                if (member.consumed)
                    continue;
                if (member.type == kInstanceType) {
                    any = true;
                    if (!ExpandInstance(e, a, open))
                        return false;
                    continue;
                }
                if (member.points.empty() || member.type == kMatrixType)
                    continue;
                any = true;
                if (!CopyMember(m_items[std::size_t(e)], a, instance))
                    return false;
            }
            // Cells of nothing still count, so that arrays of arrays of
            // nothing cannot keep the program busy.
            if (!any && ++m_copyCount > kMaxIgesEntities) {
                m_refused = true;
                return false;
            }
        }
    }
    open.pop_back();
    return true;
}

int IgesReader::DefinitionOf(const Item& instance) const
{
    const auto name = std::find(m_definitionNames.begin(), m_definitionNames.end(), instance.text);
    return name == m_definitionNames.end() ? -1 : int(name - m_definitionNames.begin());
}

// The copies one placement of definition k makes, each cell of nothing
// counting one; -1 when a definition instances itself, directly or through
// others.
double IgesReader::CountCopies(
    int k, std::vector<int>& state, std::vector<double>& counts, int depth) const
{
    // State 0 is not visited, 1 is being counted and 2 is done. Finished counts are kept, so a
    // definition used many times is worked out once.
    if (state[std::size_t(k)] == 2)
        return counts[std::size_t(k)];
    // A definition met again on its own way down instances itself; nesting
    // deeper than any drawing needs is refused too, before it can exhaust
    // the stack.
    if (state[std::size_t(k)] == 1 || depth > kMaxIgesNesting)
        return -1.0;
    state[std::size_t(k)] = 1;
    double total = 0.0;
    for (const int e : m_members[std::size_t(k)]) {
        const Item& member = m_items[std::size_t(e)];
        if (member.consumed)
            continue;
        if (member.type == kInstanceType) {
            const int inner = DefinitionOf(member);
            if (inner < 0)
                continue;
            const double each = CountCopies(inner, state, counts, depth + 1);
            if (each < 0.0)
                return -1.0;
            const double cells = member.array ? double(member.columns) * double(member.rows) : 1.0;
            // A definition with 3 lines and a 2 by 5 array of one that makes 4 copies counts 3 +
            // 10 * 4 = 43.
            total += cells * std::max(each, 1.0);
        } else if (!member.points.empty() && member.type != kMatrixType) {
            total += 1.0;
        }
        // Nested arrays multiply quickly. The cap keeps the total finite, so an array of no cells
        // times it stays 0 and does not become NaN.
        total = std::min(total, 1e18);
    }
    state[std::size_t(k)] = 2;
    counts[std::size_t(k)] = total;
    return total;
}

// Groups the items by definition, checks the total and then expands. It must follow
// ApplyTransforms, since the copies are taken from the members' moved points.
bool IgesReader::ExpandInstances()
{
    const std::size_t length = m_items.size();
    m_members.assign(m_definitionNames.size(), {});
    for (std::size_t i = 0; i < length; ++i)
        if (m_items[i].definition >= 0)
            m_members[std::size_t(m_items[i].definition)].push_back(int(i));
    // What the expansion would make is counted first: a file that needs too
    // much is refused before anything is copied.
    std::vector<int> state(m_definitionNames.size(), 0);
    std::vector<double> counts(m_definitionNames.size(), 0.0);
    double total = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const Item& item = m_items[i];
        // Instances inside a definition are reached through the instances that place it, so
        // starting from them as well would copy them where nothing is placed.
        if (item.type != kInstanceType || item.definition >= 0)
            continue;
        const int k = DefinitionOf(item);
        if (k < 0)
            continue;
        const double each = CountCopies(k, state, counts, 0);
        if (each < 0.0) {
            m_refused = true;
            return false;
        }
        total
            += (item.array ? double(item.columns) * double(item.rows) : 1.0) * std::max(each, 1.0);
        if (total > double(kMaxIgesEntities)) {
            m_refused = true;
            return false;
        }
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (m_items[i].type != kInstanceType || m_items[i].definition >= 0)
            continue;
        std::vector<int> open;
        if (!ExpandInstance(int(i), Identity(), open))
            return false;
    }
    return true;
}

// Runs the steps in the order they depend on each other. The return values of the two section
// readers need no further check, because their flags tell a refusal from a cancel.
IgesReader::Result IgesReader::Read()
{
    SplitLines();
    if (ReadDirectory())
        ReadParameters();
    if (m_refused)
        return Result::kRefused;
    // A cancelled read keeps what was read, finished like a whole file.
    ApplyTransforms();
    if (!ExpandInstances())
        return Result::kRefused;
    return m_cancelled ? Result::kCancelled : Result::kDone;
}

// Counts the copies and the items that have points. Items Make passes over, such as consumed
// curves and members of definitions, are included, so the number is an upper limit.
long IgesReader::EntitiesToMake() const
{
    long count = long(m_copies.size());
    for (const auto& item : m_items)
        count += item.points.empty() ? 0 : 1;
    return count;
}

// Hands the results to the import: each root in directory order followed by its children, then the
// copies. Coordinates are multiplied by drawingUnit and flattened. Returns false when an entity
// cannot be added or the user cancels here.
bool IgesReader::Make(double drawingUnit)
{
    const auto make = [&](const Item& item) {
        // Returning true passes an item over without stopping the loop. Members of definitions
        // appear through their copies, and consumed curves through the entity built from them.
        if (item.points.empty() || item.consumed || item.definition >= 0)
            return true;
        if (item.type == kInstanceType || item.type == kMatrixType || item.type == 0
            || item.type == kGridType || item.type == 108)
            return true;
        std::vector<CPoint3D> points = item.points;
        for (auto& p : points)
            p = CPoint3D(p.x * drawingUnit, p.y * drawingUnit, 0.0);
        CString text(item.text.c_str());
        if (item.font && !text.IsEmpty())
            GetAppContext().AppendFontTag(text);
        // Colour, layer and line type are set on the import before AddEntity is called, not passed
        // to it.
        m_import.m_currentColor = item.color;
        m_import.m_currentLayer = item.layer;
        m_import.m_currentLineType = 0;
        // A surface's grid lines are polylines of their own.
        const int type = item.type == kGridLineType ? kLineType : item.type;
        if (!m_import.AddEntity(type, points.data(), int(points.size()), text))
            return false;
        m_import.ShowProgressText(6446, std::to_string(m_import.m_created).c_str());
        return true;
    };
    // Layers that receive entities are made visible and editable.
    for (const auto& item : m_items)
        if (!item.points.empty() && item.definition < 0 && !item.consumed)
            m_import.m_document->SetLayerFlags(
                item.layer, BYTE(m_import.m_document->GetLayerFlags(item.layer) | 1 | 2 | 4));
    // After a cancel the rest of what was read is still made, unasked.
    const auto pump = [&] { return m_cancelled || m_import.Pump(); };
    for (const int root : m_roots) {
        if (!pump())
            return false;
        if (!make(m_items[std::size_t(root)]))
            return false;
        // Children are tested on their own, so they are made even when their root, such as a
        // surface, draws nothing itself.
        for (const int child : m_items[std::size_t(root)].children)
            if (!make(m_items[std::size_t(child)]))
                return false;
    }
    for (const auto& copy : m_copies) {
        if (!pump())
            return false;
        if (!make(copy))
            return false;
    }
    return true;
}
