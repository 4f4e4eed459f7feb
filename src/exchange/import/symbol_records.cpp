/*
 * Turns a symbol's stored records into passing drawing on the screen, into entities of the
 * drawing, or into one symbol entity that refers to them. ReadSymbolRecords finds the bytes among
 * the document's symbol files and ReadSymbolBytes takes them directly; both hand over to
 * ReadSymbolData. There a SymbolReader walks the bytes to their end first, mapping points through
 * its Placement, so a refused symbol has drawn and added nothing. Placement records act only on
 * the records after them, which makes the stream order matter. Nested symbols go back through the
 * document, and a shared list of names stops loops and deep nesting.
 */
#include "exchange/import/symbol_records.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Limits in bytes on lengths taken from the data: an entity record's body here, a text block
// below. A longer one refuses the whole symbol.
constexpr int kMostBody = 252;
constexpr int kMostText = 259;
// Nested symbols below this many levels are not read.
constexpr int kMostNesting = 9;

// The names being read, outermost first: a symbol never reads inside itself.
std::vector<std::string>& NamesBeingRead()
{
    // Static because nested symbols are entered through the document, which is handed no list:
    // this is how an inner read learns of the outer ones. Every push must be matched by a pop, or
    // the name stays blocked for later reads.
    static std::vector<std::string> names;
    return names;
}

bool SameName(const std::string& a, const std::string& b)
{
    // Letter case is ignored, as in the slot search of ReadSymbolRecords; otherwise a symbol could
    // reach itself under another spelling.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

// A record made into the drawing, in drawing coordinates.
struct SymbolItem {
    int type = 1;
    COLORREF color = 0x02000000;
    signed char lineType = 0;
    // For an attribute this holds its angle in radians, not a thickness.
    float thickness = 0.0f;
    float scale = 1.0f;
    short groupKey = 0;
    std::vector<CPoint3D> points;
    std::string text;
};

// A forward-only cursor over bytes it does not own; the caller's buffer must outlive it and the
// views it hands out.
class Bytes {
public:
    explicit Bytes(std::string_view bytes)
        : m_bytes(bytes)
    {
    }
    bool Read(std::size_t count, std::string_view* out)
    {
        // Compared by subtraction, so a huge count cannot overflow a sum; m_pos stays within the
        // size, so the difference cannot wrap. On failure neither the position nor the output
        // changes.
        if (count > m_bytes.size() - m_pos)
            return false;
        *out = m_bytes.substr(m_pos, count);
        m_pos += count;
        return true;
    }
    // Low byte first and signed: the bytes FF FF give -1, which is how the end marker and the
    // negative colour numbers arrive.
    bool Short(int* value)
    {
        std::string_view b;
        if (!Read(2, &b))
            return false;
        *value = int(std::int16_t(std::uint16_t(static_cast<unsigned char>(b[0]))
            | std::uint16_t(static_cast<unsigned char>(b[1]) << 8)));
        return true;
    }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// No bounds check here or in ValueAt: the caller must have made sure that the bytes are there.
int ShortAt(std::string_view body, std::size_t at)
{
    return int(std::int16_t(std::uint16_t(static_cast<unsigned char>(body[at]))
        | std::uint16_t(static_cast<unsigned char>(body[at + 1]) << 8)));
}

double ValueAt(std::string_view body, std::size_t at, int size)
{
    if (size == 4) {
        float f = 0.0f;
        // Copied rather than cast, because values may lie at offsets not aligned for their type,
        // such as 14 in an entity body.
        std::memcpy(&f, body.data() + at, 4);
        return double(f);
    }
    double d = 0.0;
    std::memcpy(&d, body.data() + at, 8);
    return d;
}

// Maps the symbol's own coordinates from its extents box onto the
// placement points.
struct Placement {
    double x0 = 0.0, y0 = 0.0, w = 1.0, h = 1.0;
    // Unit conversion applied on top of the scale; it stays 1 unless a 1309 record sets it.
    double factor = 1.0;
    CPoint3D p1, p2;
    // How many distinct placement points there are, 0 to 2. Below 2 the symbol is neither turned
    // nor stretched.
    int given = 0;
    bool keepSize = false;
    double scale = 1.0, ux = 1.0, uy = 0.0;

    // Derives scale and direction from the box width and the two points; run it again after
    // changing any of these. With w = 50, p1 = (0, 0) and p2 = (0, 100) the length is 100, so the
    // scale is 2 and the direction (0, 1): a symbol point 10 to the right of x0 lands on (0, 20).
    void Compute()
    {
        const double width = w > 0.0 ? w : 0.001;
        CPoint3D second = p2;
        if (given < 2)
            second = CPoint3D(p1.x + width, p1.y, p1.z);
        double dx = second.x - p1.x;
        double dy = second.y - p1.y;
        double length = std::hypot(dx, dy);
        // Written as a negation so that a NaN length also takes the fallback, which gives scale 1
        // and no turn.
        if (!(length > 0.0)) {
            dx = width;
            dy = 0.0;
            length = width;
        }
        ux = dx / length;
        uy = dy / length;
        // Scale mode 1 keeps the symbol's size and only turns it.
        scale = keepSize && given >= 2 ? 1.0 : length / width;
    }
    CPoint3D Map(double x, double y) const
    {
        const double along = (x - x0) * scale * factor;
        const double across = (y - y0) * scale * factor;
        return CPoint3D(p1.x + along * ux - across * uy, p1.y + along * uy + across * ux, p1.z);
    }
};

class SymbolReader {
public:
    SymbolReader(
        CKrdDoc& document, std::string_view bytes, const CPoint3D* points, int count, int mode)
        : m_doc(document)
        , m_in(bytes)
        , m_mode(mode)
    {
        m_place.factor = 1.0;
        // In mode 1 all points given are placement points. Otherwise they are laid out like those
        // of the symbol entity made in ReadSymbolData: four frame corners first, placement points
        // from index 4.
        const int frame = mode == 1 ? 0 : 4;
        std::vector<CPoint3D> placement;
        for (int i = frame; i < count; ++i)
            placement.push_back(points[i]);
        // A second point on top of the first gives no direction, so it is dropped and a third may
        // take its place: A, A, B becomes A, B. Height is not compared.
        if (placement.size() >= 2 && placement[0].x == placement[1].x
            && placement[0].y == placement[1].y)
            placement.erase(placement.begin() + 1);
        m_place.given = int(std::min<std::size_t>(placement.size(), 2));
        if (!placement.empty())
            m_place.p1 = placement[0];
        m_place.p2 = placement.size() >= 2 ? placement[1] : m_place.p1;
        m_place.keepSize = GetAppContext().GetScaleMode() == 1;
        m_place.Compute();
    }

    // false: refused.
    bool Read();
    std::vector<SymbolItem>& Items() { return m_items; }
    const Placement& Place() const { return m_place; }

private:
    bool ReadEntity(int type, int length);
    bool ReadText(int type, std::string* text);
    // Marks a failure as data that ended early. Read then keeps the items made so far, while a
    // plain false from ReadEntity refuses the symbol.
    bool Cut()
    {
        m_cut = true;
        return false;
    }

    CKrdDoc& m_doc;
    Bytes m_in;
    int m_mode;
    int m_dims = 2;
    int m_size = 8;
    Placement m_place;
    std::vector<SymbolItem> m_items;
    int m_groupLeft = 0;
    bool m_groupFirst = false;
    std::vector<CPoint3D> m_previousMember;
    bool m_cut = false;
};

bool SymbolReader::Read()
{
    int version = 0;
    int unused = 0;
    int coordinate = 0;
    // A header that cannot be read reads nothing.
    if (!m_in.Short(&version) || !m_in.Short(&unused) || !m_in.Short(&coordinate))
        return true;
    // Versions from 1100 on store a third coordinate per point. It is counted when the block is
    // consumed but not used: mapped points take the height of p1.
    m_dims = version < 1100 ? 2 : 3;
    m_size = coordinate == 4 ? 4 : 8;
    for (;;) {
        int type = 0;
        int length = 0;
        if (!m_in.Short(&type) || !m_in.Short(&length))
            return true;
        // Must come before the length test, which would refuse the end marker for its negative
        // length.
        if (type == -1 && length == -1)
            return true;
        if (length < 0)
            return false;
        if (type >= 0 && type <= 256) {
            if (!ReadEntity(type, length))
                return m_cut;
            continue;
        }
        // A group ends at the first record of another kind.
        m_groupLeft = 0;
        std::string_view body;
        // A record cut short ends the walk; what was read is made.
        if (!m_in.Read(std::size_t(length), &body))
            return true;
        if (type == 1200) {
            // The box is four values: origin x and y, width, height. Compute must follow, since
            // the scale depends on the width; items already mapped keep their place.
            if (length < 4 * m_size)
                return false;
            m_place.x0 = ValueAt(body, 0, m_size);
            m_place.y0 = ValueAt(body, std::size_t(m_size), m_size);
            m_place.w = ValueAt(body, std::size_t(2 * m_size), m_size);
            m_place.h = ValueAt(body, std::size_t(3 * m_size), m_size);
            if (!std::isfinite(m_place.x0) || !std::isfinite(m_place.y0)
                || !std::isfinite(m_place.w) || !std::isfinite(m_place.h))
                return false;
            m_place.Compute();
        } else if (type == 1309) {
            if (length < m_size)
                return false;
            const double stored = ValueAt(body, 0, m_size);
            // The stored unit counts only where the points do not set the size. With a drawing
            // unit of 1 and a stored unit of 2 the factor is 0.5, so a distance of 10 becomes 5. A
            // stored value that is zero, negative or not finite leaves the factor alone.
            if (m_place.given < 2 || (m_place.keepSize && m_mode == 1)) {
                if (stored > 0.0 && std::isfinite(stored))
                    m_place.factor = m_doc.GetDrawingUnit() / stored;
            }
        } else if (type >= 257 && type <= 1000) {
            if (length < 2)
                return false;
            const int n = ShortAt(body, 0);
            if (n < 0 || n > kMostSymbolPoints)
                return false;
            // These records carry coordinates behind the body and, from type 769 on, a block with
            // its own length. Both must be consumed even when nothing is made of them, or the next
            // header would be read from their middle.
            std::string_view coordinates;
            if (!m_in.Read(
                    std::size_t(n) * std::size_t(m_size) * std::size_t(m_dims), &coordinates))
                return true;
            if (type >= 769) {
                int more = 0;
                if (!m_in.Short(&more))
                    return true;
                if (more < 0)
                    return false;
                std::string_view block;
                if (!m_in.Read(std::size_t(more), &block))
                    return true;
                // Between 769 and 1000 only type 794 (3 x 256 + 26) passes this test.
                if ((type & 0xFF) == 26) {
                    // A symbol reference: placed by its points, named by
                    // its block.
                    if (more > kMostText)
                        return false;
                    SymbolItem item;
                    item.type = kSymbolType;
                    for (int i = 0; i < n; ++i)
                        item.points.push_back(
                            m_place.Map(ValueAt(coordinates, std::size_t(i * m_size), m_size),
                                ValueAt(coordinates, std::size_t((n + i) * m_size), m_size)));
                    if (!CKrdDoc::ArePointsUsable(item.points.data(), int(item.points.size())))
                        return false;
                    item.text = std::string(block.substr(0, block.find('\0')));
                    m_items.push_back(std::move(item));
                }
            }
        }
    }
}

bool SymbolReader::ReadText(int type, std::string* text)
{
    int length = 0;
    if (!m_in.Short(&length))
        return Cut();
    if (length < 0 || length > kMostText)
        return false;
    std::string_view block;
    if (!m_in.Read(std::size_t(length), &block))
        return Cut();
    const std::size_t end = std::min(block.find('\0'), block.size());
    *text = std::string(block.substr(0, end));
    // A font counts only with at least ten bytes behind the terminator. For "AB" the terminator is
    // at 2, so a block of 13 bytes has one and a block of 12 does not.
    if (block.size() > end + 10) {
        // The font specification stored behind the text joins it.
        const std::string_view font = block.substr(end + 1);
        *text += char(20);
        *text += std::string(font.substr(0, font.find('\0')));
    } else if (type == kTextType || type == kAttributeType || type == kTextArcType
        || type == kTextArtType || (type >= kFirstDimensionType && type <= kLastDimensionType)) {
        // Without a stored font, these types get their tag from the application.
        CString tagged = text->c_str();
        GetAppContext().AppendFontTag(tagged);
        *text = tagged.str();
    }
    return true;
}

bool SymbolReader::ReadEntity(int type, int length)
{
    if (length > kMostBody || length < 2)
        return false;
    std::string_view body;
    if (!m_in.Read(std::size_t(length), &body))
        return Cut();
    const int n = ShortAt(body, 0);
    if (n < 0 || n > kMostSymbolPoints)
        return false;
    SymbolItem item;
    item.type = type;
    // Bodies may be shorter than the full layout: a field that does not fit whole keeps its
    // default, so a body of 12 bytes still gives colour and group key but no line type.
    const auto field
        = [&](std::size_t at, std::size_t size) { return at + size <= std::size_t(length); };
    const int red = field(2, 2) ? ShortAt(body, 2) : 0;
    const int green = field(4, 2) ? ShortAt(body, 4) : 0;
    const int blue = field(6, 2) ? ShortAt(body, 6) : 0;
    item.color = SymbolColorToColorRef(red, green, blue, GetAppContext().GetPaperColor());
    item.groupKey = field(10, 2) ? short(ShortAt(body, 10)) : 0;
    const std::size_t c = std::size_t(m_size);
    if (m_dims == 2) {
        if (field(12, 1))
            item.lineType = static_cast<signed char>(body[12]);
        if (field(14, c))
            item.thickness = float(ValueAt(body, 14, m_size));
        if (field(14 + c, c))
            item.scale = float(ValueAt(body, 14 + c, m_size));
    }
    if (!std::isfinite(item.thickness) || !std::isfinite(item.scale))
        return false;

    std::vector<double> xs;
    std::vector<double> ys;
    // These two kinds have no coordinates behind the body; reading some would swallow the next
    // record.
    if (type != 21 && type != kGridType) {
        std::string_view coordinates;
        if (!m_in.Read(std::size_t(n) * c * std::size_t(m_dims), &coordinates))
            return Cut();
        for (int i = 0; i < n; ++i) {
            xs.push_back(ValueAt(coordinates, std::size_t(i) * c, m_size));
            ys.push_back(ValueAt(coordinates, std::size_t(n + i) * c, m_size));
            if (!std::isfinite(xs.back()) || !std::isfinite(ys.back()))
                return false;
        }
    }
    // Read before any kind is skipped below, so that the cursor stays on a record boundary.
    if (IsTextBearingType(type) && !ReadText(type, &item.text))
        return false;
    // The name alone is needed to find the nested symbol; a font joined by ReadText is cut off.
    if (type == kSymbolType)
        item.text = item.text.substr(0, item.text.find(char(20)));

    if (type == kGridType) {
        // For a grid the point count is the number of member polylines that follow. The flag keeps
        // the first of them from being joined to a member of an earlier grid.
        m_groupLeft = n;
        m_groupFirst = true;
        return true;
    }
    const bool member = type == kUnlistedPolylineType && m_groupLeft > 0;
    if (!member)
        m_groupLeft = 0;
    // Read to move past them, but nothing is made.
    if (type == 21 || (type == kUnlistedPolylineType && !member))
        return true;
    if (type == 0) {
        // The symbol's reference point is the placement's origin.
        if (n >= 1) {
            m_place.x0 = xs[0];
            m_place.y0 = ys[0];
            m_place.Compute();
        }
        return true;
    }
    // Only lengths are converted to the drawing's unit. An attribute's thickness is an angle and
    // stays out of it.
    if (m_dims == 2 && IsPathEntityType(type))
        item.thickness = float(item.thickness * m_place.factor);
    if (m_dims == 2 && (IsPathEntityType(type) || type == kAttributeType || type == kHatchType))
        item.scale = float(item.scale * m_place.factor);
    if (item.scale == 0.0f)
        item.scale = 1.0f;
    if (type == kAttributeType && n >= 2) {
        // The angle travels with the placement's turn.
        xs[1] = xs[0] + 10.0 * std::cos(item.thickness);
        ys[1] = ys[0] + 10.0 * std::sin(item.thickness);
    }
    for (int i = 0; i < n; ++i)
        item.points.push_back(m_place.Map(xs[std::size_t(i)], ys[std::size_t(i)]));
    // Finite coordinates may still be placed beyond any drawing (a huge
    // scale or origin): such a record is refused as one that is not finite.
    if (!CKrdDoc::ArePointsUsable(item.points.data(), int(item.points.size())))
        return false;
    if (type == kAttributeType && n >= 2)
        item.thickness = float(
            std::atan2(item.points[1].y - item.points[0].y, item.points[1].x - item.points[0].x));
    if (type == kPlaneType || member)
        item.type = kLineType;
    else if (type == 13)
        item.type = kTextType;
    // Members become lines along the grid, with two-point lines across to the member before. Three
    // members of four points each give 3 + 2 x 4 = 11 items.
    if (member) {
        --m_groupLeft;
        if (!m_groupFirst) {
            // Each point joins the same point of the member before.
            const std::size_t joined = std::min(m_previousMember.size(), item.points.size());
            for (std::size_t i = 0; i < joined; ++i) {
                SymbolItem link = item;
                link.text.clear();
                link.points = { m_previousMember[i], item.points[i] };
                m_items.push_back(std::move(link));
            }
        }
        m_groupFirst = false;
        // Copied before the item is moved away; at most 200 points are kept for joining, which
        // bounds the cross lines per member.
        m_previousMember = item.points;
        if (m_previousMember.size() > 200)
            m_previousMember.resize(200);
    }
    m_items.push_back(std::move(item));
    return true;
}

// Answers 0 for a refused, looping or too deeply nested symbol. While drawing or inserting, a
// single record that fails does not change the answer of 1.
int ReadSymbolData(CKrdDoc& document, CDC* dc, CViewPort* view, std::string_view bytes,
    const char* fileName, CPoint3D* points, int count, int mode)
{
    std::vector<std::string>& reading = NamesBeingRead();
    const std::string name = fileName ? fileName : "";
    for (const std::string& outer : reading)
        if (SameName(outer, name))
            return 0;
    if (int(reading.size()) >= kMostNesting)
        return 0;
    // The nested calls below pass 2 for drawing and -2 for inserting; here they fold into the same
    // two paths, 0 and -1.
    const int topMode = mode == -2 ? -1 : mode == 2 ? 0 : mode;
    SymbolReader reader(document, bytes, points, std::max(count, 0), topMode);
    if (!reader.Read())
        return 0;
    if (topMode == 0) {
        // Drawn, not made: each record as a passing entity of the drawing.
        if (!dc)
            return 1;
        // On the list only while nested symbols can be entered.
        reading.push_back(name);
        const BYTE layer = BYTE(document.GetCurrentLayer());
        for (SymbolItem& item : reader.Items()) {
            if (item.type == kSymbolType) {
                CString nested = item.text.c_str();
                document.InsertSymbolFile(
                    dc, view, item.points.data(), int(item.points.size()), 2, nested);
                continue;
            }
            CDrawEntity shown(&document);
            shown.SetTypeCode(BYTE(item.type));
            shown.SetColor(item.color);
            shown.SetLayer(layer);
            shown.SetLineType(item.lineType);
            shown.SetLineThickness(item.thickness);
            shown.SetLineScale(item.scale);
            shown.SetText(item.text.c_str());
            shown.ReplacePoints(item.points.data(), int(item.points.size()));
            shown.SetPointCount(short(item.points.size()));
            shown.Draw(dc, view, 0, 1);
        }
        reading.pop_back();
        return 1;
    }
    if (topMode == 1) {
        const Placement& place = reader.Place();
        const double w = place.w > 0.0 ? place.w : 0.001;
        const double h = place.h > 0.0 ? place.h : 0.001;
        // Four corners in the order lower left, lower right, upper left, upper right, then the two
        // placement points: the layout whose first four points SymbolReader skips in the other
        // modes.
        CPoint3D frame[6] = { place.Map(place.x0, place.y0), place.Map(place.x0 + w, place.y0),
            place.Map(place.x0, place.y0 + h), place.Map(place.x0 + w, place.y0 + h), place.p1,
            place.given >= 2 ? place.p2 : place.Map(place.x0 + w, place.y0) };
        return document.AddEntity(kSymbolType, frame, 6, name.c_str()) ? 1 : 0;
    }
    // Insertion.
    reading.push_back(name);
    const int first = document.GetNextEntityID();
    // Asked before the loop, which marks keys itself. If the drawing used no group keys, the
    // symbol's keys are kept and marked; otherwise the new entities are renumbered at the end, so
    // that they do not join existing groups.
    const bool keysChanged = document.AnyGroupKeyUsed() != FALSE;
    bool keysMet = false;
    const BYTE layer = BYTE(document.GetCurrentLayer());
    for (SymbolItem& item : reader.Items()) {
        if (item.type == kSymbolType) {
            CString nested = item.text.c_str();
            document.InsertSymbolFile(
                nullptr, view, item.points.data(), int(item.points.size()), -2, nested);
            continue;
        }
        CDrawEntity params(nullptr);
        params.SetTypeCode(BYTE(item.type));
        params.SetColor(item.color);
        params.SetLayer(layer);
        params.SetLineType(item.lineType);
        params.SetLineThickness(item.thickness);
        params.SetLineScale(item.scale);
        params.SetGroupKey(item.groupKey);
        params.SetPointCount(short(item.points.size()));
        if (document.AddEntityFromParams(&params, item.text.c_str(), item.points.data())
            && item.groupKey != 0) {
            keysMet = true;
            if (!keysChanged)
                document.MarkGroupKeyUsed(WORD(item.groupKey));
        }
    }
    reading.pop_back();
    if (keysMet && keysChanged)
        document.RenumberImportedGroupKeys(first, document.GetNextEntityID());
    return 1;
}

} // namespace

// A red of 0 or more is a plain colour; a negative red is a colour number, with green and blue
// unused. -1 is white, but black on white paper; -70 gives 0x01000000 + 6.
COLORREF SymbolColorToColorRef(int red, int green, int blue, COLORREF paper)
{
    if (red >= 0)
        return 0x02000000 + COLORREF(blue % 256) * 65536 + COLORREF(green % 256) * 256
            + COLORREF(red % 256);
    static const COLORREF kStandard[16] = { 0x02000000, 0x02FFFFFF, 0x02000080, 0x02008000,
        0x02800000, 0x02008080, 0x02808000, 0x02800080, 0x02808080, 0x02C0C0C0, 0x020000FF,
        0x0200FF00, 0x02FF0000, 0x0200FFFF, 0x02FFFF00, 0x02FF00FF };
    const int k = -red;
    if (k <= 15) {
        const COLORREF color = kStandard[k];
        if (color != paper)
            return color;
        // A standard colour equal to the paper would be invisible, so the darker ones turn white
        // and the others black.
        const bool toWhite = k == 0 || (k >= 2 && k <= 7) || (k >= 10 && k <= 12);
        return toWhite ? 0x02FFFFFF : 0x02000000;
    }
    return 0x01000000 + COLORREF(k % 64);
}

int ReadSymbolBytes(CKrdDoc& document, std::string_view bytes, const char* fileName,
    CPoint3D* points, int count, int mode)
{
    // Without a device context, mode 0 only tests whether the bytes can be read: 1 if so, with
    // nothing drawn.
    return ReadSymbolData(document, nullptr, nullptr, bytes, fileName, points, count, mode);
}

int ReadSymbolRecords(CKrdDoc& document, CDC* dc, CViewPort* view, std::intptr_t handle,
    const char* fileName, CPoint3D* points, int count, int mode)
{
    // Only the handle -1 is served, with the data taken from the document's slots; the first slot
    // whose name matches is used.
    if (handle != -1 || !fileName)
        return 0;
    for (int slot = 0; slot < CKrdDoc::kSymbolFileSlots; ++slot) {
        const CKrdDoc::CSymbolFileEntry* entry = document.GetSymbolFileEntry(slot);
        if (!entry || entry->name.IsEmpty() || entry->name.CompareNoCase(fileName) != 0)
            continue;
        // A copy: a nested symbol may be read while this one is.
        const std::string data(entry->data.begin(), entry->data.end());
        return ReadSymbolData(document, dc, view, data, fileName, points, count, mode);
    }
    return 0;
}
