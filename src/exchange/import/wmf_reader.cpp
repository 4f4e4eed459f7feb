/*
 * Turns the records of a Windows metafile into a list of shapes in drawing coordinates. Read walks
 * the records and hands each to Record, which either updates the current state (window, colour,
 * brush, font, alignment) or builds shapes from that state. Points are mapped as their record is
 * met, so placement and zoom have to be set before Read, and a later window change does not move
 * earlier shapes. Consecutive line-to records gather into one run that becomes a shape when
 * another kind of record, or the end, arrives. m_bad is the shared failure flag: once set, the
 * walk stops and Read returns false.
 */
#include "exchange/import/wmf_reader.h"

#include "context/app_context.h"
#include "exchange/exchange_text.h"
#include "exchange/export/kd_export.h"
#include "geometry/type_codes.h"
#include "raster/metafile_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr std::size_t kPlaceableHeaderBytes = 22;
// Polylines and polygons are thinned to at most this many points, and
// poly-polygons are filled only below it.
constexpr int kMostShapePoints = 200;
// This is the high byte that PALETTERGB puts on a colour; Colour sets it on each colour it reads.
constexpr COLORREF kPaletteFlag = 0x02000000;

enum : WORD {
    kSetTextAlign = 0x012E,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePen = 0x02FA,
    kCreateFont = 0x02FB,
    kCreateBrush = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kArc = 0x0817,
    kExtTextOut = 0x0A32,
};

// Little-endian. The BYTE casts keep a byte of 0x80 or more from being sign-extended into the
// upper half. Nothing is checked here: the caller must have proved that at + 1 is inside the
// bytes.
WORD Word(std::string_view bytes, std::size_t at)
{
    return WORD(BYTE(bytes[at]) | (BYTE(bytes[at + 1]) << 8));
}

short Short(std::string_view bytes, std::size_t at)
{
    return short(Word(bytes, at));
}

DWORD Dword(std::string_view bytes, std::size_t at)
{
    return DWORD(Word(bytes, at)) | (DWORD(Word(bytes, at + 2)) << 16);
}

COLORREF Colour(std::string_view bytes, std::size_t at)
{
    return (Dword(bytes, at) & 0xFFFFFF) | kPaletteFlag;
}

// The restored font: whatever the metafile set, the application's font is
// the caller's once the reading ends.
class FontKeeper {
public:
    FontKeeper() { GetAppContext().GetCurrentFont(m_font); }
    ~FontKeeper() { GetAppContext().SetDefaultFont(m_font); }
    FontKeeper(const FontKeeper&) = delete;
    FontKeeper& operator=(const FontKeeper&) = delete;

private:
    LOGFONT m_font {};
};

} // namespace

WmfReader::WmfReader(std::string_view metafile, Mode mode)
    : m_bytes(metafile)
    , m_mode(mode)
{
}

// In clipboard mode this box is kept throughout. In file mode a window extent record replaces the
// width and height.
void WmfReader::SetPlacement(double x, double y, double width, double height)
{
    viewportOrgX = x;
    viewportOrgY = y;
    viewportExtX = width;
    viewportExtY = height;
}

// The size test comes first so that the key can be read within bounds. On false, `metafile` is
// left untouched, which callers rely on.
bool WmfReader::SplitPlaceable(std::string_view file, std::string_view* metafile)
{
    if (file.size() < kPlaceableHeaderBytes || Dword(file, 0) != kPlaceableMetafileKey)
        return false;
    *metafile = file.substr(kPlaceableHeaderBytes);
    return true;
}

const char* WmfReader::BrushPatternName(int style, int hatch)
{
    return metafile::HatchName(UINT(style), hatch);
}

// Metafile y grows downwards and drawing y upwards, hence the subtraction. With window origin 0,
// window extent 100 and a placement 50 high, y = 0 maps to 50 above the placement's origin and y =
// 100 to 0. The window extents are divisors and must not be zero.
void WmfReader::MapPoint(double x, double y, double* outX, double* outY) const
{
    const double dx = (x - windowOrgX) * viewportExtX / windowExtX;
    const double dy = viewportExtY - (y - windowOrgY) * viewportExtY / windowExtY;
    if (m_mode == kClipboard) {
        // The picture fills the placement box, in drawing units already.
        *outX = dx + viewportOrgX;
        *outY = dy + viewportOrgY;
        return;
    }
    // One metafile unit is a quarter of a drawing unit.
    *outX = (dx + viewportOrgX) / 4.0;
    *outY = (dy + viewportOrgY) / 4.0;
}

// Sets m_bad for a point that is not finite or that exceeds the limit on points, so callers that
// ignore the result still fail at the end of Record.
bool WmfReader::AddPoint(std::vector<CPoint3D>& to, int x, int y)
{
    CPoint3D p;
    MapPoint(x, y, &p.x, &p.y);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || ++m_points > kMaxWmfPoints) {
        m_bad = true;
        return false;
    }
    to.push_back(p);
    return true;
}

// Checks the points again because rectangles, ellipses and text take theirs straight from
// MapPoint, without AddPoint's test.
bool WmfReader::Add(WmfShape shape)
{
    for (const CPoint3D& p : shape.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            m_bad = true;
            return false;
        }
    m_points += long(shape.points.size());
    if (m_points > kMaxWmfPoints) {
        m_bad = true;
        return false;
    }
    m_shapes.push_back(std::move(shape));
    return true;
}

// A move-to alone never makes a shape, since only line-to sets m_lineRun.
void WmfReader::EndLineRun()
{
    if (!m_lineRun)
        return;
    m_lineRun = false;
    WmfShape line;
    line.type = kLineType;
    line.points = std::move(m_run);
    line.color = m_color;
    // A moved-from vector has no specified contents, so it is emptied before the next run uses it.
    m_run.clear();
    Add(std::move(line));
}

// Takes every k-th point, with the smallest k that leaves at most 200: 450 points give 225 at k =
// 2, so k becomes 3 and 150 are kept. A count of 0 returns an empty list. The caller must have
// checked that `points` holds count * 4 bytes.
std::vector<CPoint3D> WmfReader::Thinned(std::string_view points, int count)
{
    int k = 1;
    while (count / k > kMostShapePoints)
        ++k;
    std::vector<CPoint3D> out;
    out.reserve(std::size_t(count / k) + 2);
    for (int i = 0; i < count / k; ++i) {
        const std::size_t at = std::size_t(i) * std::size_t(k) * 4;
        if (!AddPoint(out, Short(points, at), Short(points, at + 2)))
            break;
    }
    return out;
}

void WmfReader::Text(std::string_view characters, int x, int y, int type)
{
    // The characters stop at a NUL as the system's text does.
    characters = characters.substr(0, characters.find('\0'));
    const std::string utf8 = Cp1252ToUtf8(characters);
    const double h = m_textHeight;
    // The metafile gives no text width, so it is estimated from height and characters; alignment
    // and the text's frame both depend on it.
    const double w = CKdExport::EstimateTextWidth(h, utf8.c_str());
    double px = 0.0;
    double py = 0.0;
    MapPoint(x, y, &px, &py);
    switch (m_textAlign & 7) {
    case 6:
        px -= w / 2.0;
        break;
    case 2:
        px -= w;
        break;
    default:
        break;
    }
    // py is the frame's lower edge. Top-aligned text (0) hangs below its point: at y = 50 with h =
    // 10 the frame runs from 40 to 50. Bottom alignment (8) raises it by a fifth of the height,
    // and baseline (24) leaves it on the point.
    switch (m_textAlign & 24) {
    case 0:
        py -= h;
        break;
    case 8:
        py += 0.2 * h;
        break;
    default:
        break;
    }
    WmfShape text;
    text.type = type;
    text.color = m_color;
    text.points
        = { { px, py, 0.0 }, { px + w, py, 0.0 }, { px, py + h, 0.0 }, { px + w, py + h, 0.0 } };
    // The corners turn about the first one, which stays where alignment put it.
    if (m_textAngle != 0.0) {
        const double c = std::cos(m_textAngle);
        const double s = std::sin(m_textAngle);
        for (CPoint3D& p : text.points) {
            const double dx = p.x - px;
            const double dy = p.y - py;
            p.x = px + dx * c - dy * s;
            p.y = py + dx * s + dy * c;
        }
    }
    CString tagged = utf8.c_str();
    // No font is passed, so the tag depends on the font the application context holds at this
    // moment, which kCreateFont sets while reading.
    GetAppContext().AppendFontTag(tagged);
    text.text = tagged.str();
    Add(std::move(text));
}

bool WmfReader::Read()
{
    m_shapes.clear();
    m_points = 0;
    m_bad = false;
    // Restores the application's font on each way out, including refusal. The metafile's last font
    // survives in m_font, so a caller that wants it must apply it after Read.
    FontKeeper keeper;
    // A record whose size does not fit the metafile refuses it whole.
    const metafile::WalkResult walked
        = metafile::WalkWmfRecords(m_bytes, [this](WORD function, std::string_view params) {
              return Record(function, params) && !m_bad;
          });
    // m_shapes may already hold shapes at this point, so callers must not use them when Read
    // returns false.
    if (walked != metafile::WalkResult::kDone)
        return false;
    // A run still open at the end is kept.
    EndLineRun();
    return !m_bad;
}

// Returns false for parameters too short for their record, which refuses the whole metafile;
// functions not listed are skipped. Most parameters are stored in reverse of the drawing call's
// order, so y comes before x, but the points of polylines and polygons are stored x first.
bool WmfReader::Record(WORD function, std::string_view p)
{
    const std::size_t n = p.size();
    // The run has to end before the new record is handled, so that a pen or window change does not
    // affect lines already drawn.
    if (m_lineRun && function != kLineTo)
        EndLineRun();
    switch (function) {
    case kSetTextAlign:
        if (n < 2)
            return false;
        m_textAlign = Word(p, 0);
        break;
    case kSetTextColor:
        if (n < 4)
            return false;
        // Text and lines share m_color, so the later of this record and a pen's colours both.
        m_color = Colour(p, 0);
        break;
    case kSetWindowOrg:
        if (n < 4)
            return false;
        windowOrgY = Short(p, 0);
        windowOrgX = Short(p, 2);
        break;
    case kSetWindowExt: {
        if (n < 4)
            return false;
        // An extent of no size would map every point to infinity: the one
        // before stays.
        const short y = Short(p, 0);
        const short x = Short(p, 2);
        if (y != 0)
            windowExtY = y;
        if (x != 0)
            windowExtX = x;
        // With viewport and window extents equal the scale cancels out, leaving only MapPoint's
        // quarter: a length of 1000 units becomes 250. The stored extents are copied rather than x
        // and y, which may be zero.
        if (m_mode == kFile) {
            viewportExtX = windowExtX;
            viewportExtY = windowExtY;
        }
        break;
    }
    case kMoveTo:
        if (n < 4)
            return false;
        m_run.clear();
        AddPoint(m_run, Short(p, 2), Short(p, 0));
        break;
    case kLineTo:
        if (n < 4)
            return false;
        m_lineRun = true;
        AddPoint(m_run, Short(p, 2), Short(p, 0));
        break;
    case kCreatePen:
        if (n < 10)
            return false;
        // Style 5 is the null pen, which draws nothing, so the colour before it stays. The colour
        // follows the style word and a four-byte width.
        if (Word(p, 0) != 5)
            m_color = Colour(p, 6);
        break;
    case kCreateBrush: {
        if (n < 8)
            return false;
        const int style = Word(p, 0);
        // Only solid (0) and hatched (2) brushes are taken; any other style leaves the previous
        // brush in force.
        if (style == 0 || style == 2) {
            m_brushStyle = style;
            m_brushColor = Colour(p, 2);
            m_brushHatch = Word(p, 6);
        }
        break;
    }
    case kCreateFont: {
        if (n < 18)
            return false;
        LOGFONT font {};
        font.lfHeight = Short(p, 0);
        font.lfWidth = Short(p, 2);
        font.lfEscapement = Short(p, 4);
        font.lfOrientation = Short(p, 6);
        font.lfWeight = Short(p, 8);
        font.lfItalic = BYTE(p[10]);
        font.lfUnderline = BYTE(p[11]);
        font.lfStrikeOut = BYTE(p[12]);
        font.lfCharSet = BYTE(p[13]);
        font.lfOutPrecision = BYTE(p[14]);
        font.lfClipPrecision = BYTE(p[15]);
        font.lfQuality = BYTE(p[16]);
        font.lfPitchAndFamily = BYTE(p[17]);
        // Copying at most LF_FACESIZE - 1 bytes into the zeroed LOGFONT keeps the name
        // NUL-terminated. A record of exactly 18 bytes gives an empty name.
        const std::string_view face = p.substr(18, std::min<std::size_t>(n - 18, LF_FACESIZE - 1));
        const std::string_view name = face.substr(0, face.find('\0'));
        std::memcpy(font.lfFaceName, name.data(), name.size());
        m_font = font;
        m_hasFont = true;
        GetAppContext().SetDefaultFont(font);
        // Escapement is in tenths of a degree: 900 gives pi / 2.
        m_textAngle = font.lfEscapement * std::numbers::pi / 1800.0;
        // A negative height is used as it is, while a positive one, a cell height, is first
        // divided by 1.4. Mapping two points cancels the origins. With file mode's quarter scale,
        // -28 maps to 7 units and gives a text height of 5.
        const int h = font.lfHeight < 0 ? -font.lfHeight : int(font.lfHeight / 1.4);
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        MapPoint(0, 0, &x0, &y0);
        MapPoint(0, h, &x1, &y1);
        m_textHeight = std::hypot(x1 - x0, y1 - y0) / 1.4;
        break;
    }
    case kPolyline:
    case kPolygon: {
        if (n < 2)
            return false;
        const int count = Word(p, 0);
        // The count comes from the file, so it is checked against the bytes present before any
        // point is read.
        if (std::size_t(count) * 4 > n - 2)
            return false;
        WmfShape shape;
        shape.points = Thinned(p.substr(2), count);
        if (m_bad)
            return false;
        if (function == kPolyline) {
            shape.type = kLineType;
            shape.color = m_color;
            if (!shape.points.empty())
                Add(std::move(shape));
            break;
        }
        if (shape.points.empty())
            break;
        // The hatch takes the outline, its first point again, then a point 1.0 above the first: a
        // triangle becomes five points.
        const CPoint3D first = shape.points.front();
        shape.points.push_back(first);
        shape.points.push_back({ first.x, first.y + 1.0, 0.0 });
        shape.type = kHatchType;
        shape.text = BrushPatternName(m_brushStyle, m_brushHatch);
        shape.color = m_brushColor;
        shape.fill = true;
        Add(std::move(shape));
        break;
    }
    case kPolyPolygon: {
        if (n < 2)
            return false;
        const std::size_t polygons = Word(p, 0);
        if (2 + polygons * 2 > n)
            return false;
        // The counts are summed and checked before any outline is built, so the loop below can
        // advance `at` without testing bounds.
        std::size_t total = 0;
        for (std::size_t i = 0; i < polygons; ++i)
            total += Word(p, 2 + i * 2);
        std::size_t at = 2 + polygons * 2;
        if (total * 4 > n - at)
            return false;
        std::vector<CPoint3D> gathered;
        std::vector<int> counts;
        for (std::size_t i = 0; i < polygons; ++i) {
            const int count = Word(p, 2 + i * 2);
            WmfShape outline;
            outline.type = kLineType;
            outline.color = m_brushColor;
            for (int k = 0; k < count; ++k, at += 4)
                if (!AddPoint(outline.points, Short(p, at), Short(p, at + 2)))
                    return false;
            if (outline.points.empty())
                continue;
            // Points are gathered before the outline is closed, so the fill holds no repeated
            // first points. An empty outline adds neither points nor a count, which keeps the two
            // lists in step.
            if (gathered.size() < std::size_t(kMostShapePoints)) {
                gathered.insert(gathered.end(), outline.points.begin(), outline.points.end());
                counts.push_back(count);
            }
            outline.points.push_back(outline.points.front());
            Add(std::move(outline));
        }
        if (total >= std::size_t(kMostShapePoints) || gathered.empty())
            break;
        WmfShape fill;
        fill.type = kHatchType;
        fill.color = m_brushColor;
        fill.fill = true;
        fill.text = BrushPatternName(m_brushStyle, m_brushHatch);
        // After the pattern name come a byte of 1, the number of outlines, and each outline's
        // point count: two triangles append 1, 2, 3, 3 and carry 7 points with the extra one. The
        // total below 200 lets each value fit in one byte.
        fill.text += char(1);
        fill.text += char(counts.size());
        for (const int count : counts)
            fill.text += char(count);
        fill.points = std::move(gathered);
        const CPoint3D first = fill.points.front();
        fill.points.push_back({ first.x, first.y + 1.0, 0.0 });
        Add(std::move(fill));
        break;
    }
    case kRectangle: {
        if (n < 8)
            return false;
        double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
        // The record stores bottom, right, top, left, so the upper left corner is at the end.
        MapPoint(Short(p, 6), Short(p, 4), &left, &top);
        MapPoint(Short(p, 2), Short(p, 0), &right, &bottom);
        WmfShape box;
        box.type = kLineType;
        box.color = m_color;
        box.points = { { left, top, 0.0 }, { right, top, 0.0 }, { right, bottom, 0.0 },
            { left, bottom, 0.0 }, { left, top, 0.0 } };
        Add(std::move(box));
        break;
    }
    case kEllipse: {
        if (n < 8)
            return false;
        const int b = Short(p, 0), r = Short(p, 2), t = Short(p, 4), l = Short(p, 6);
        double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
        MapPoint(l, t, &left, &top);
        MapPoint(r, b, &right, &bottom);
        const CPoint3D centre((left + right) / 2.0, (top + bottom) / 2.0, 0.0);
        WmfShape ellipse;
        ellipse.color = m_color;
        // Equal sides, compared in metafile units, make a circle: centre, then the same point as
        // start and end. Otherwise the points are the centre and the ends of the horizontal and
        // vertical half-axes.
        if (r - l == b - t) {
            ellipse.type = kCircleArcType;
            ellipse.points = { centre, { left, centre.y, 0.0 }, { left, centre.y, 0.0 } };
        } else {
            ellipse.type = kEllipseType;
            ellipse.points = { centre, { left, centre.y, 0.0 }, { centre.x, bottom, 0.0 } };
        }
        Add(std::move(ellipse));
        break;
    }
    case kArc: {
        if (n < 16)
            return false;
        double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
        MapPoint(Short(p, 14), Short(p, 12), &left, &top);
        MapPoint(Short(p, 10), Short(p, 8), &right, &bottom);
        WmfShape arc;
        arc.type = kCircleArcType;
        arc.color = m_color;
        arc.points.push_back({ (left + right) / 2.0, (top + bottom) / 2.0, 0.0 });
        // The box gives the centre; the start point is at offset 4 and the end point at 0, both
        // stored y first. A failure here sets m_bad, which the final return reports.
        AddPoint(arc.points, Short(p, 6), Short(p, 4));
        AddPoint(arc.points, Short(p, 2), Short(p, 0));
        Add(std::move(arc));
        break;
    }
    case kTextOut: {
        if (n < 2)
            return false;
        const std::size_t count = Word(p, 0);
        // The string is padded to an even length and the position follows it: 5 characters occupy
        // 6 bytes, putting y at offset 8 and x at 10.
        const std::size_t padded = count + (count & 1);
        if (2 + padded + 4 > n)
            return false;
        const int y = Short(p, 2 + padded);
        const int x = Short(p, 4 + padded);
        Text(p.substr(2, count), x, y, kTextArtType);
        break;
    }
    case kExtTextOut: {
        if (n < 8)
            return false;
        const int y = Short(p, 0);
        const int x = Short(p, 2);
        const std::size_t count = Word(p, 4);
        const WORD options = Word(p, 6);
        std::size_t at = 8;
        // The clipping box is there when the text is clipped or opaque.
        if (options & 6) {
            if (n < 16)
                return false;
            double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
            MapPoint(0, Short(p, 10), &x0, &y0);
            MapPoint(0, Short(p, 14), &x1, &y1);
            // The box's mapped height, divided by the zoom, replaces the font's text height: 40
            // units at zoom 2 give 20. It also holds for later text until another font or box sets
            // it.
            m_textHeight = std::fabs(y1 - y0) / m_zoom;
            at = 16;
        }
        // The earlier size tests guarantee that n is at least `at`, so this unsigned subtraction
        // cannot wrap.
        if (count > n - at)
            return false;
        Text(p.substr(at, count), x, y, kTextType);
        break;
    }
    default:
        break;
    }
    return !m_bad;
}
