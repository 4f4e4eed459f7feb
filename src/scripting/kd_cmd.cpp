// The typed-command interpreter: the split of a line into a name and its
// items, the conversion of each item by the command's table, and the post of
// the command to the main frame.
#include "scripting/kd_cmd.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/command_names.h"
#include "geometry/numeric_expression.h"
#include "geometry/unit_parsing.h"
#include "scripting/data_convert.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace {

// Turns one typed line into a command posted to the main frame. Execute cuts off the name, looks
// up its id and hands the rest to ParseParameters, which splits it at commas and converts each
// item by the command's list. Converted items become parameter records in the application context,
// except for typed points, which go into a pending point there. Both must be in place before the
// command is posted, because the command picks them up when it runs. A blank numeric item is no
// error: it is accepted and simply not stored.
constexpr WORD kPointAbsolute = 10128;
constexpr WORD kPointRelative = 10129;
constexpr WORD kPointPolar = 10130;
constexpr WORD kSelectionScale = 10192;
constexpr WORD kArray = 10392;
constexpr WORD kMultiLayer = 10330;
constexpr WORD kSelectByType = 10413;
constexpr WORD kSelectByTypeRun = 10122;
constexpr WORD kSlant = 10299;
// These two tell ParseRealParam how to read an item: a length may be written in feet and inches,
// an angle in compass form.
constexpr int kLength = 2;
constexpr int kAngle = 4;
// Command names are at most this long (the tables' value size).
constexpr std::size_t kMostNameLength = 49;

enum class Kind { Text, Int, Length, Angle };

// One expected item. Both limits are inclusive and are checked after any arithmetic in the item is
// worked out; a text item has none, so its zeros mean nothing. `id` is the record the command
// later finds the value under.
struct Param {
    Kind kind;
    double minimum;
    double maximum;
    WORD id;
};

constexpr Param T(WORD id)
{
    return { Kind::Text, 0, 0, id };
}
constexpr Param I(double minimum, double maximum, WORD id)
{
    return { Kind::Int, minimum, maximum, id };
}
constexpr Param L(double minimum, double maximum, WORD id)
{
    return { Kind::Length, minimum, maximum, id };
}
constexpr Param A(double minimum, double maximum, WORD id)
{
    return { Kind::Angle, minimum, maximum, id };
}

// The items each command takes, in order; commands not listed ignore them.
std::vector<Param> ParamsOf(WORD command)
{
    // The order of a list is the order of the typed items, so reordering one changes what users
    // must type. For an arrow the first item is a whole number from 0 to 12 and the second a
    // length above zero. An unlisted command gets an empty list, and the loop that walks it then
    // stores nothing.
    switch (command) {
    case 10014: // Balloon
        return { T(41018), L(0.0001, 1e10, 41021) };
    case 10015: // Pullout
    case 10114: // Attribute
        return { T(41018) };
    case 10016:
    case 10047: // Hatch Fill
    case 10196: // Stretch
    case 10312: // Section Cutoff
    case 10313: // Section Delete
    case 10428: // Extend
        return { I(0, 1, 41030) };
    case 10018: // Arrow
        return { I(0, 12, 41010), L(1e-10, 1e10, 41021) };
    case 10020: // Save As...
        return { T(41037), I(0, 1, 41054) };
    case 10021: // Pointmark
        return { I(1, 4, 41010), L(1e-10, 1e10, 41021) };
    case 10026: // Curve
    case 10076: // Arc-3
    case 10220: // Arc-4
    case 10221: // Arc-5
    case 10303: // Quarter Circle
    case 10304: // Semi-Circle
    case 10305: // Elliptical Arc
    case 10069: // the dimension commands
    case 10120:
    case 10121:
    case 10161:
    case 10162:
    case 10172:
    case 10178:
    case 10179:
    case 10180:
    case 10181:
    case 10316:
    case 10590:
    case 10155: // Trim
    case 10156: // Trim Two Lines
    case 10167:
    case 10168: // Duplicate
    case 10169:
    case 10170: // Selection Move
    case 57637: // Paste
        return { I(0, 1, 41010) };
    case 10068: // Arc
        return { I(0, 1, 41010), A(-360, 360, 41008) };
    case 10219: // Arc-2
    case 10311: // Arc-6
        return { I(0, 1, 41010), L(0.0001, 1e10, 41009) };
    case 10030: // Circle
    case 10074: // Circle-2
    case 10075: // Circle-3
    case 10200: // Circle/Ellipse
    case 10202: // Circle Tangent to 3 Lines
        return { I(0, 2, 41010) };
    case 10201: // Circle Tangent
    case 10306: // Circle-4
        return { I(0, 2, 41010), L(0.0001, 1e10, 41009) };
    case 10043:
    case 10132: // Merge...
    case 10357: // Load Symbol
        return { T(41037), I(0, 1, 41010), I(0, 1, 41027) };
    case 10052: // Segment
        return { I(2, 10000, 41056) };
    case 10077: // Polygon
        return { I(3, 100, 41016) };
    case 10078: // Polygon-2
        return { I(3, 100, 41016), I(0, 1, 41004) };
    case 10110: // Text Art
    case 10113: // Text Arc
        return { T(41018), I(0, 1, 41010) };
    case 10134: // Circular Array
        return { I(1, 198, 41026), A(-1e10, 1e10, 41008) };
    case 10137: // Units
        return { L(1e-10, 1e10, 41013) };
    case 10171: // Rotate
        return { A(-360, 360, 41008), A(0, 360, 41021) };
    case 10193: // Selection Zoom
        return { L(1e-10, 1e10, 41035) };
    case 10194: // Selection Mirror
        return { I(0, 3, 41028), I(0, 1, 41010) };
    case 10195: // Join Endpoints
        return { I(0, 1, 41029), I(0, 1, 41030) };
    case 10204: // Perpendicular-2
        return { L(0.0001, 1e10, 41013) };
    case 10229: // Zoom
    case 10329:
        return { L(-1, 1e10, 41021), I(0, 1, 41010) };
    case kSlant:
        return { I(0, 2, 41010), A(0, 360, 41008) };
    case 10323: // Parallel by Distance
        return { L(1e-8, 1e10, 41055) };
    case 10324: // Chamfer
        return { L(1e-8, 1e10, 41011) };
    case 10325: // Fillet
        return { L(1e-8, 1e10, 41009) };
    case 10354: // Import XY
        return { T(41037), I(1, 4, 41010), L(0.001, 10000, 41021) };
    case 10393: // Tickmark
        return { I(1, 199, 41056), I(1, 198, 41072), L(0.0001, 10000, 41073),
            L(0.0001, 100000, 41074) };
    case 10066: // the commands that take a file name
    case 10083:
    case 10115:
    case 10116:
    case 10123:
    case 10124:
    case 10126:
    case 10208:
    case 10209:
    case 10228:
    case 10331:
    case 10332:
    case 10335:
    case 10336:
    case 10340:
    case 10355:
    case 10359:
    case 10439:
    case 10905:
    case 11153:
        return { T(41037) };
    default:
        return {};
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& text)
{
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string WithoutQuotes(std::string text)
{
    // Every quote goes, inside the text as well as around it, so a text item cannot carry one.
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

// "%e" as the stored parameters are written: six decimals and an exponent
// of at least three digits ("9.000000e+001"), whatever the locale.
std::string FormatExponent(double value)
{
    const std::string text = FormatScientific(value, 6);
    const std::size_t e = text.find('e');
    // Text without an exponent is returned unchanged. The 2 steps over the 'e' and the sign after
    // it.
    if (e == std::string::npos || e + 2 > text.size())
        return text;
    // In "9.000000e+01" two digits follow the sign, so one zero is put before them;
    // "1.000000e+100" already has three and stays as it is.
    const std::size_t digits = text.size() - (e + 2);
    std::string padded = text.substr(0, e + 2);
    padded.append(digits < 3 ? 3 - digits : 0, '0');
    padded.append(text, e + 2, std::string::npos);
    return padded;
}

// Adds one parameter record for the command posted next.
void Store(WORD id, const std::string& text)
{
    GetAppContext().AddCommandParameter(id, text.c_str());
}

} // namespace

CKdCmd::CKdCmd(CKrdDoc* document)
    : m_document(document)
{
}

std::vector<std::string> CKdCmd::SplitItems(const std::string& parameters)
{
    std::vector<std::string> items;
    std::size_t pos = 0;
    const std::size_t end = parameters.size();
    // The comparison includes the end so that a trailing comma yields a last, empty item: "1,"
    // gives "1" and "". The limit on the count drops whatever follows the last item allowed.
    while (pos <= end && int(items.size()) < kMostItems) {
        std::size_t start = pos;
        while (start < end && IsBlank(parameters[start]))
            ++start;
        std::size_t stop = std::string::npos;
        // The item `"a,b",2` splits into `"a,b"` and `2`, because the first comma does not follow
        // a quote. Quotes and surrounding blanks stay in the item; callers remove them where they
        // matter.
        if (start < end && parameters[start] == '"') {
            // A quoted item holds commas; it ends at a comma right after a
            // quote, or at the end of the line when no such comma comes.
            const std::size_t closing = parameters.find("\",", start + 1);
            // One past the quote is the comma itself, so the closing quote stays with the item and
            // the next one starts after the comma.
            stop = closing == std::string::npos ? std::string::npos : closing + 1;
        } else {
            stop = parameters.find(',', pos);
        }
        if (stop == std::string::npos) {
            items.push_back(parameters.substr(pos));
            break;
        }
        items.push_back(parameters.substr(pos, stop - pos));
        pos = stop + 1;
    }
    return items;
}

// Gives true for a blank item too, with `stored` false and `written` untouched, so callers look at
// `stored` before using the text. False means the item is unreadable or out of range.
bool CKdCmd::ParseIntParam(
    const std::string& item, int minimum, int maximum, std::string& written, bool& stored)
{
    stored = false;
    std::string text = Trim(item);
    if (text.empty())
        return true;
    // Only bracketed arithmetic is worked out here: "10+[2*3]" becomes 16, while a bare "2*3" is
    // passed on as typed. Real items differ in this and get their brackets added.
    CDataConvert(GetAppContext().GetActiveDocument()).ConvertExpressions(text, 0);
    double read = 0.0;
    if (!ScanNumber(text, &read))
        return false;
    // The fraction is cut off before the limits are checked, so 12.9 passes a maximum of 12 as 12,
    // and -0.5 passes a minimum of 0 as 0.
    const double whole = std::trunc(read);
    if (whole < minimum || whole > maximum)
        return false;
    written = std::to_string(int(whole));
    stored = true;
    return true;
}

// Reads a length or an angle in stages: label and degree sign are removed first, then feet and
// inches or a plain angle are tried, and arithmetic comes last. The result for a blank item is the
// same as in ParseIntParam.
bool CKdCmd::ParseRealParam(const std::string& item, double minimum, double maximum, int kind,
    std::string& written, bool& stored, double* value)
{
    stored = false;
    std::string text = Trim(item);
    if (text.empty())
        return true;
    // toupper is only defined for unsigned char values, so the cast is needed for bytes above 127,
    // such as those of a degree sign.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t colon = text.find(':');
    // Everything up to the first colon counts as a label, so "R:5" is read as 5.
    if (colon != std::string::npos)
        text.erase(0, colon + 1);
    text = Trim(text);
    if (text == ".")
        return false;
    // A trailing degree sign, in Latin-1 or in UTF-8.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\xC2\xB0") == 0)
        text.resize(text.size() - 2);
    else if (!text.empty() && static_cast<unsigned char>(text.back()) == 176)
        text.pop_back();
    double read = 0.0;
    bool done = false;
    // An angle that can be read as it stands skips the evaluator. A length always goes through it,
    // after its feet and inches have been rewritten.
    if (kind == kLength) {
        ExpandFeetInches(text);
    } else if (ParseAngle(text, &read, kParseCompass)) {
        done = true;
    }
    if (!done) {
        // The converter only evaluates brackets, so a bare entry is wrapped: "90/4" becomes
        // "[90/4]" and gives 22.5. An entry with brackets of its own is left alone, since the
        // converter evaluates the whole of it afterwards.
        if (text.find('[') == std::string::npos)
            text = "[" + text + "]";
        CDataConvert(GetAppContext().GetActiveDocument()).ConvertExpressions(text, 4);
        if (!ParseAngle(text, &read, kind == kLength ? kParseFeetInches : kParseCompass))
            return false;
    }
    // The finite test cannot be dropped: a NaN is neither below the minimum nor above the maximum
    // and would pass both comparisons.
    if (!std::isfinite(read) || read < minimum || read > maximum)
        return false;
    written = FormatExponent(read);
    stored = true;
    // Typed points need the number itself and not its printed form; other callers leave the
    // pointer null.
    if (value)
        *value = read;
    return true;
}

// Reads two coordinates, or a distance and an angle, and an optional third item. The pending point
// is written only after all three have been accepted, so a refused line leaves an earlier pending
// point as it was.
bool CKdCmd::StorePoint(WORD command, const std::vector<std::string>& items)
{
    // An item that was not typed is treated like a blank one, so "5" and "5," mean the same.
    auto itemAt = [&items](std::size_t i) { return i < items.size() ? items[i] : std::string(); };
    double values[2] = { 0.0, 0.0 };
    bool given[2] = { false, false };
    std::string written;
    for (int i = 0; i < 2; ++i) {
        const bool polarDistance = command == kPointPolar && i == 0;
        // A polar distance must be above zero and its second value lies within -360 to 360; the
        // coordinates of the other two kinds may go to 1e10 either way.
        const double minimum = polarDistance ? 1e-10 : command == kPointPolar ? -360.0 : -1e10;
        const double maximum = polarDistance ? 1e10 : command == kPointPolar ? 360.0 : 1e10;
        if (!ParseRealParam(
                itemAt(std::size_t(i)), minimum, maximum, kLength, written, given[i], &values[i]))
            return false;
        // The distance of a polar point must be given.
        if (polarDistance && !given[0])
            return false;
    }
    // A coordinate left out of an absolute point keeps its current place, so ",5" changes only y.
    // For the other kinds it stays 0.
    if (command == kPointAbsolute) {
        CViewPort* view = m_document ? m_document->GetActiveView() : nullptr;
        // A missing drawing or a unit of 0 counts as a unit of 1, which keeps the divisions below
        // defined.
        const double unit = m_document && m_document->GetDrawingUnit() != 0.0
            ? m_document->GetDrawingUnit()
            : 1.0;
        const CPoint3D current = view ? view->GetCurrentPoint() : CPoint3D {};
        const CPoint3D* origin = m_document ? m_document->GetOriginPoint() : nullptr;
        // The current point is converted to what a user would have typed: from the origin and in
        // drawing units. With x at 30, the origin at 10 and a unit of 10, the value is 2.
        const double at[2] = { (current.x - (origin ? origin->x : 0.0)) / unit,
            (current.y - (origin ? origin->y : 0.0)) / unit };
        for (int i = 0; i < 2; ++i)
            if (!given[i])
                values[i] = at[i];
    }
    bool moveGiven = false;
    if (!ParseIntParam(itemAt(2), 0, 1, written, moveGiven))
        return false;
    const TypedPointKind kind = command == kPointAbsolute ? TypedPointKind::Absolute
        : command == kPointRelative                       ? TypedPointKind::Relative
                                                          : TypedPointKind::Polar;
    TypedPoint& point = GetAppContext().GetPendingTypedPoint(kind);
    // The flag is set only when the third item was typed and is 0; a missing item or a 1 clears
    // it.
    point.moveCursorOnly = moveGiven && written == "0" ? 1 : 0;
    point.first = values[0];
    point.second = values[1];
    point.pending = 1;
    return true;
}

// Commands with their own item layout are handled first, the rest by their list. Items are stored
// one at a time, so a refused item ends the reading with the earlier ones already stored.
bool CKdCmd::ParseParameters(WORD command, const std::string& parameters)
{
    const std::string text = Trim(parameters);
    // A point command without items also ends here, before its pending point is touched.
    if (text.empty())
        return true;
    const std::vector<std::string> items = SplitItems(text);
    if (command == kPointAbsolute || command == kPointRelative || command == kPointPolar)
        return StorePoint(command, items);
    std::string written;
    bool stored = false;
    if (command == kSelectionScale || command == kArray) {
        // Two values joined by a comma in one record; an empty item is 1.
        std::string joined;
        // For an array "2,3" is stored as "2,3" and ",3" as "1,3". A single "4" is stored as "4"
        // with no comma, so the reader of the record must accept one value alone.
        for (std::size_t i = 0; i < 2 && i < items.size(); ++i) {
            const std::string item = Trim(items[i]).empty() ? std::string("1") : items[i];
            const bool ok = command == kArray
                ? ParseIntParam(item, 1, 1000, written, stored)
                : ParseRealParam(item, 1e-10, 1e10, kLength, written, stored);
            if (!ok)
                return false;
            joined += (i ? "," : "") + written;
        }
        Store(command == kArray ? 41026 : 41027, joined);
        return true;
    }
    if (command == kMultiLayer) {
        // The text is not blank here, so the split gave at least one item and the first can be
        // read without a test.
        Store(41037, WithoutQuotes(items[0]));
        // Each layer number after the name gets a record of its own under the same id, and blank
        // ones are passed over.
        for (std::size_t i = 1; i < items.size(); ++i) {
            if (!ParseIntParam(items[i], 0, 255, written, stored))
                return false;
            if (stored)
                Store(41049, written);
        }
        return true;
    }
    if (command == kSelectByType) {
        // Every item is a type number from 1 to 100 with its own record, so the list may be as
        // long as the split allows.
        for (const std::string& item : items) {
            if (!ParseIntParam(item, 1, 100, written, stored))
                return false;
            if (stored)
                Store(41010, written);
        }
        return true;
    }
    const std::vector<Param> params = ParamsOf(command);
    // The shorter of the two lists decides: surplus items are ignored, and expected items that
    // were not typed get no record.
    for (std::size_t i = 0; i < params.size() && i < items.size(); ++i) {
        const Param& param = params[i];
        // Slant takes its angle only for the angle mode.
        if (command == kSlant && i == 1 && Trim(items[0]) != "2")
            break;
        bool ok = true;
        switch (param.kind) {
        case Kind::Text:
            // Unlike a number, a text is stored even when it is empty, and blanks around it are
            // kept.
            written = WithoutQuotes(items[i]);
            stored = true;
            break;
        case Kind::Int:
            ok = ParseIntParam(items[i], int(param.minimum), int(param.maximum), written, stored);
            break;
        case Kind::Length:
        case Kind::Angle:
            ok = ParseRealParam(items[i], param.minimum, param.maximum,
                param.kind == Kind::Length ? kLength : kAngle, written, stored);
            break;
        }
        if (!ok)
            return false;
        if (stored)
            Store(param.id, written);
    }
    return true;
}

// Returns 1 when a command was posted and 0 when the line was blank, the name unknown or the
// drawing missing.
int CKdCmd::Execute(const char* line)
{
    // A null line is treated as an empty one, and an overlong line is cut, not refused.
    std::string text = line ? line : "";
    if (text.size() > kMostLine)
        text.resize(kMostLine);
    text = Trim(text);
    if (text.empty())
        return 0;
    // Only a space ends the name; a tab would become part of it. Without a space the whole line is
    // the name.
    const std::size_t space = text.find(' ');
    const std::string name = text.substr(0, space);
    // An id of 0 stands for no command, and a name that is too long gets it without a lookup.
    const WORD command = name.size() > kMostNameLength ? WORD(0) : LookupCommandId(name.c_str(), 0);
    // A line needs a drawing to run for.
    if (command == 0 || !m_document)
        return 0;
    // Select Objects By Type reads its items under its own id, though the
    // name table already gives the command that runs it.
    const WORD raw = LookupCommandId(name.c_str(), 1);
    // The result is not consulted: the command is posted either way, with the items stored up to
    // that point.
    if (space != std::string::npos)
        ParseParameters(raw == kSelectByType ? raw : command, text.substr(space + 1));
    GetFrameContext().PostCommand(
        command == kSelectByType ? kSelectByTypeRun : command, kFromTypedLine);
    return 1;
}
