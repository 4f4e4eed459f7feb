// Export WPG: the drawing as the active view shows it, as a WordPerfect
// Graphics file of version 1 (polylines, ellipses and texts over a fixed
// 256-colour map), scaled into 32000 WPG units.
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/grid_entity.h"
#include "exchange/exchange_text.h"
#include "exchange/export/kd_export.h"
#include "exchange/progress_dlg.h"
#include "geometry/arc_points.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT kWpgExtensionString = 523;
constexpr UINT kWpgDefaultExtString = 553;
constexpr UINT kWpgFilterString = 64303;
constexpr UINT kWpgSaveTitleString = 64304;
constexpr UINT kWpgCaptionString = 64305;
constexpr double kWpgPi = 3.1415926535898;
// The most points one polyline record counts.
constexpr std::size_t kMostWpgPoints = 65535;

// The map takes red and green from these eight levels and blue from the four below. WpgMapColor
// picks the entries, so the order of each table is part of the file's colour numbering.
constexpr BYTE kLevels8[] = { 0, 36, 73, 109, 146, 182, 219, 255 };
constexpr BYTE kLevels4[] = { 0, 85, 170, 255 };
// Each row holds a half-range green step and a blue step. The sixteen pairs are distinct, so with
// eight reds and two green halves every index names its own colour; a repeated pair would waste
// entries.
constexpr BYTE kGreenBlue[16][2]
    = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 2, 0 }, { 2, 1 }, { 3, 0 }, { 3, 1 }, { 3, 2 },
          { 2, 2 }, { 1, 2 }, { 0, 2 }, { 0, 3 }, { 1, 3 }, { 2, 3 }, { 3, 3 } };

// Tells which entities carry their own line type and thickness into the file; the others are drawn
// with style 1 and width 0. A code above the group offset is first brought back to its plain type.
bool IsPathType(int type)
{
    const int t = type > kGroupedTypeOffset ? type - kGroupedTypeOffset : type;
    switch (t) {
    case kLineType:
    case kEllipseType:
    case kCurveType:
    case kBackArcType:
    case kEllipseArcType:
    case kBezierType:
    case kBezierCurveType:
    case kCircleArcType:
    case kNewBezierType:
        return true;
    default:
        return false;
    }
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
long Round(double v)
{
    return long(std::floor(v + 0.5));
}

} // namespace

// The index splits into bits: the low four choose the green and blue pair, the next three the red,
// the top one the upper half of the greens. Index 200 has red step 4, pair 8 and the top bit set,
// which gives (146, 255, 170).
COLORREF CKdExport::WpgMapColor(int index)
{
    const int i = std::clamp(index, 0, 255);
    const BYTE red = kLevels8[(i / 16) % 8];
    const BYTE green = kLevels8[4 * (i / 128) + kGreenBlue[i % 16][0]];
    const BYTE blue = kLevels4[kGreenBlue[i % 16][1]];
    return RGB(red, green, blue);
}

// Indices found here are meaningful in the file because WriteWpgHeader stores the very colours of
// WpgMapColor. Black gives 0 and white 255. The top byte of a COLORREF plays no part.
int CKdExport::WpgColorIndex(COLORREF color)
{
    // Our own nearest-colour search over the map: the least squared
    // distance, the lower index on a tie.
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int best = 0;
    // Minus one means that nothing has been compared yet, so the first entry is taken whatever its
    // distance.
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const COLORREF c = WpgMapColor(i);
        const long dr = GetRValue(c) - r, dg = GetGValue(c) - g, db = GetBValue(c) - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Several line types share a style: 3 and 8 both give 4, and 4 and 7 both give 6. Type 0 and any
// unknown type fall to style 1, which is also what grids and texts are written with.
int CKdExport::WpgLineStyle(int lineType)
{
    switch (lineType) {
    case 1:
        return 2;
    case 2:
        return 5;
    case 3:
    case 8:
        return 4;
    case 4:
    case 7:
        return 6;
    case 5:
        return 3;
    case 6:
        return 7;
    default:
        return 1;
    }
}

void CKdExport::WpgByte(int value)
{
    m_wpg += char(value & 0xFF);
}

// Low byte first, and just the low sixteen bits: 772 goes out as 04 03, and a negative value in
// two's complement, so -2 is FE FF.
void CKdExport::WpgWord(long value)
{
    WpgByte(int(value & 0xFF));
    WpgByte(int((value >> 8) & 0xFF));
}

// The length must be the exact number of bytes the caller appends next, since nothing is patched
// afterwards. The byte 0xFF announces a longer form, so 255 itself no longer fits the short one. A
// length of 772 is written FF 04 03; 40000 is written FF, then the words 0x8000 and 0x9C40.
void CKdExport::WpgRecordStart(int type, std::size_t length)
{
    WpgByte(type);
    if (length < 0xFF) {
        WpgByte(int(length));
    } else if (length < 0x8000) {
        WpgByte(0xFF);
        WpgWord(long(length));
    } else {
        // The long form: the high word flagged, then the low word.
        WpgByte(0xFF);
        WpgWord(long(0x8000 | ((length >> 16) & 0x7FFF)));
        WpgWord(long(length & 0xFFFF));
    }
}

// Both inputs come by value, so a caller may name the same point as input and output. The scale
// and offsets are those of the last WriteWpgHeader, which therefore has to run first.
void CKdExport::ToWpgUnits(double x, double y, double* outX, double* outY) const
{
    *outX = x * m_wpgScale + m_wpgOffsetX;
    *outY = y * m_wpgScale + m_wpgOffsetY;
}

// Starts the buffer afresh and fixes the scale that the later conversions use. The corners must be
// in the same flipped device coordinates as the entity points.
void CKdExport::WriteWpgHeader(double x1, double y1, double x2, double y2, COLORREF paper)
{
    m_wpg.clear();
    // No width or no height divides nothing by zero: that axis takes the
    // whole range.
    if (x2 == x1) {
        x1 = 0.0;
        x2 = 32000.0;
    }
    if (y2 == y1) {
        y1 = 0.0;
        y2 = 32000.0;
    }
    const double sx = 32000.0 / (x2 - x1);
    const double sy = 32000.0 / (y2 - y1);
    // The smaller scale keeps the proportions and lets both sides fit. For limits 1000 by 500 the
    // scales are 32 and 64; 32 is taken, and the picture becomes 32000 by 16000.
    m_wpgScale = sx < sy ? sx : sy;
    // The offsets put the corner (x1, y1) at (18, 36). The far corner then lies at most at 32018
    // and 32036, inside the 32767 that WriteWpgPolyline accepts.
    m_wpgOffsetX = 18.0 - x1 * m_wpgScale;
    m_wpgOffsetY = 36.0 - y1 * m_wpgScale;

    // From here to the last zero word the header is sixteen bytes, the value its first word gives;
    // the records follow directly.
    WpgByte(0xFF);
    m_wpg += "WPC";
    WpgWord(16);
    WpgWord(0);
    WpgByte(1);
    WpgByte(0x16);
    WpgByte(1);
    WpgByte(0);
    WpgWord(0);
    WpgWord(0);

    double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
    ToWpgUnits(x1, y1, &ax, &ay);
    ToWpgUnits(x2, y2, &bx, &by);
    WpgRecordStart(0x0F, 6);
    WpgByte(1);
    WpgByte(0);
    // Width and height are differences of converted corners, so the offsets cancel out.
    WpgWord(Round(std::fabs(bx - ax)));
    WpgWord(Round(std::fabs(by - ay)));

    WpgRecordStart(0x01, 2);
    WpgByte(0);
    WpgByte(0);

    // The length is two words and 256 colours of three bytes: 4 + 768 = 772. A change to the map's
    // size has to change this number and the count below together.
    WpgRecordStart(0x0E, 772);
    WpgWord(0);
    WpgWord(256);
    for (int i = 0; i < 256; ++i) {
        const COLORREF c = WpgMapColor(i);
        WpgByte(GetRValue(c));
        WpgByte(GetGValue(c));
        WpgByte(GetBValue(c));
    }
    WriteWpgLineAttributes(1, WpgColorIndex(paper), Round(m_wpgScale));
}

void CKdExport::WriteWpgLineAttributes(int style, int colour, long width)
{
    WpgRecordStart(0x02, 4);
    WpgByte(style);
    WpgByte(colour);
    WpgWord(width);
}

// Converts the points in place, so the caller's vector holds WPG units afterwards. On a coordinate
// out of range it answers false before any record is begun; the callers do not look at the answer,
// so such a line is left out and the export goes on.
bool CKdExport::WriteWpgPolyline(std::vector<CPoint3D>& points)
{
    if (points.empty())
        return true;
    for (CPoint3D& p : points) {
        ToWpgUnits(p.x, p.y, &p.x, &p.y);
        // Written as a negated comparison so that a NaN fails it too; a plain "greater than" would
        // let NaN through to the rounding.
        if (!(std::fabs(p.x) <= 32767.0) || !(std::fabs(p.y) <= 32767.0))
            return false;
    }
    // A record counts at most 65535 points; longer lines go in pieces that
    // share their ends.
    for (std::size_t at = 0;;) {
        const std::size_t n = std::min(points.size() - at, kMostWpgPoints);
        // Two bytes for the count and four for each point.
        WpgRecordStart(0x06, 4 * n + 2);
        WpgWord(long(n));
        for (std::size_t i = at; i < at + n; ++i) {
            WpgWord(Round(points[i].x));
            WpgWord(Round(points[i].y));
        }
        if (at + n >= points.size())
            break;
        // Steps back by one so that the next piece repeats the last point. Of 70000 points the
        // first piece takes 0 to 65534 and the second starts at 65534 with 4466 points.
        at += n - 1;
    }
    return true;
}

// Expects the centre, the start and, for an arc, the end, so at least two points. The scale is the
// same on both axes, which is why one radius serves for both and the angles can be taken from the
// unscaled points.
void CKdExport::WriteWpgEllipse(const CPoint3D* points, int count)
{
    const CPoint3D centreDevice = points[0];
    const CPoint3D startDevice = points[1];
    // A circle of two points ends where it starts.
    const CPoint3D endDevice = count > 2 ? points[2] : points[1];
    double cx = 0.0, cy = 0.0, sx = 0.0, sy = 0.0;
    ToWpgUnits(centreDevice.x, centreDevice.y, &cx, &cy);
    ToWpgUnits(startDevice.x, startDevice.y, &sx, &sy);
    const long radius = Round(std::hypot(sx - cx, sy - cy));
    WpgRecordStart(0x09, 16);
    WpgWord(Round(cx));
    WpgWord(Round(cy));
    WpgWord(radius);
    WpgWord(radius);
    WpgWord(0);
    // Start and end are compared exactly; when equal, the sweep is written as 0 to 360, because
    // two equal angles would not say whether the circle is full or empty.
    if (startDevice.x == endDevice.x && startDevice.y == endDevice.y) {
        WpgWord(0);
        WpgWord(360);
    } else {
        double a = 0.0, b = 0.0;
        VectorAngle(startDevice.x - centreDevice.x, startDevice.y - centreDevice.y, &a);
        VectorAngle(endDevice.x - centreDevice.x, endDevice.y - centreDevice.y, &b);
        WpgWord(Round(a * 180.0 / kWpgPi));
        WpgWord(Round(b * 180.0 / kWpgPi));
    }
    WpgWord(0);
}

// The points are the text's origin, a point along its base line and a point at its height. They
// give the angle and, except for an attribute, the letter height; with fewer than three nothing is
// written.
void CKdExport::WriteWpgText(
    int type, double attributeHeight, std::vector<CPoint3D>& points, int colour, std::string text)
{
    if (points.size() < 3)
        return;
    for (CPoint3D& p : points)
        ToWpgUnits(p.x, p.y, &p.x, &p.y);
    double a = 0.0;
    VectorAngle(points[1].x - points[0].x, points[1].y - points[0].y, &a);
    double height = 0.0;
    if (type == kAttributeType)
        height = attributeHeight != 0.0 ? attributeHeight : 16.0;
    else
        height = std::hypot(points[2].x - points[0].x, points[2].y - points[0].y);
    // The text ends before the first 0x14 character; without one, find answers npos and the whole
    // text stays.
    text = text.substr(0, text.find('\x14'));
    // The lengths below count these converted bytes, not the UTF-8 ones, which can be more.
    const std::string bytes = Utf8ToCp1252(text);
    double degrees = a * 180.0 / kWpgPi;
    if (degrees < 0.0)
        degrees += 360.0;
    WpgRecordStart(0x0D, 22);
    WpgWord(0xFFFF);
    WpgWord(long(height * 1.5 + 0.5));
    for (int i = 0; i < 5; ++i)
        WpgWord(0);
    WpgWord(0x1150);
    WpgByte(0);
    WpgByte(0);
    WpgByte(0);
    WpgByte(colour);
    // The fraction is cut off, and the remainder turns a full 360 into 0. An angle of -90 has
    // become 270 by now.
    WpgWord(long(degrees) % 360);
    // The long form always.
    const std::size_t length = bytes.size() + 6;
    WpgByte(0x0C);
    WpgByte(0xFF);
    if (length < 0x8000) {
        WpgWord(long(length));
    } else {
        WpgWord(long(0x8000 | ((length >> 16) & 0x7FFF)));
        WpgWord(long(length & 0xFFFF));
    }
    WpgWord(long(bytes.size()));
    WpgWord(long(points[0].x));
    WpgWord(long(points[0].y));
    m_wpg += bytes;
}

// Walks the entities by number and turns each into a pair of records, line attributes first and
// then the shape. Curves are reduced to polylines on the way. False means that the user stopped
// the export.
bool CKdExport::WriteWpgEntities(CViewPort* view)
{
    const COLORREF paper = GetAppContext().GetPaperColor();
    const int paperIndex = WpgColorIndex(paper);
    const COLORREF substitute
        = RGB(GetRValue(paper) ^ 0xFF, GetGValue(paper) ^ 0xFF, GetBValue(paper) ^ 0xFF);
    const double zoom = ViewPortOf(view).GetZoomFactor();
    // Device y grows downwards, so it is negated here. WriteWpgFile negates the limits as well;
    // the two must change together.
    const auto toDevice = [&](std::vector<CPoint3D>& points) {
        ViewPortOf(view).WorldToDevice(points.data(), points.data(), int(points.size()));
        for (CPoint3D& p : points)
            p.y = -p.y;
    };
    ExplodeForExport(true);
    for (int id = 0; id < m_document->GetNextEntityID(); ++id) {
        if (!Pump())
            return false;
        if (m_progress && m_progress->GetSafeHwnd())
            m_progress->SetPercent(id + 1, m_document->GetNextEntityID(), 100, 0);
        CEntity* entity = m_document->GetEntity(id);
        if (!entity || entity->GetID() != id || entity->IsErased())
            continue;
        if (!(m_document->GetLayerFlags(entity->GetLayer()) & 2))
            continue;
        int type = entity->GetTypeCode();
        if (type > kGroupedTypeOffset)
            continue;
        int colour = WpgColorIndex(entity->GetColor());
        // Map indices are compared, not colours, since a near match would vanish just the same: on
        // white paper (250, 250, 250) also maps to 255 and is drawn in the opposite colour.
        if (colour == paperIndex)
            colour = WpgColorIndex(substitute);
        int count = entity->GetPointCount();
        // At least five points, so that the conversions below have room to work in even when the
        // entity has fewer.
        std::vector<CPoint3D> points(std::size_t(std::max(count, 4)) + 1);
        if (count > 0)
            entity->GetPoints(points.data(), count, 0);
        bool made = true;
        switch (type) {
        case kEllipseType:
        case kBackArcType:
        case kEllipseArcType:
            // The converters replace the points and set the count. The type then becomes a line,
            // which sends the result to the polyline branch of the second switch.
            made = GenerateEllipsePoints(type, points, &count, 18) != 0;
            type = kLineType;
            break;
        case kCurveType:
            GenerateCurvePoints(points, &count, nullptr, 200);
            type = kLineType;
            break;
        case kBezierType:
            made = GenerateBezierPoints(zoom, points, &count) != 0;
            type = kLineType;
            break;
        case kBezierCurveType:
        case kNewBezierType:
            made = GenerateBezierCurvePoints(zoom, points, &count,
                       type == kBezierCurveType ? kSmoothBezierChain : kPiecewiseBezier)
                != 0;
            type = kLineType;
            break;
        case kGridType:
            // A grid writes its own attributes and lines, so it skips the common part below.
            if (!WriteWpgGrid(entity, colour, toDevice))
                return false;
            continue;
        case kTextArtType:
            // Text Art goes as the text along its base line.
            made = TextArtFrame(*entity, points);
            count = 3;
            type = kTextType;
            break;
        case kTextArcType:
        case kArrowType:
        case kSymbolType:
        case kUnlistedPolylineType:
        case kPointMarkType:
        case kPictureType:
            continue;
        default:
            if (type >= kFirstDimensionType && type <= kLastDimensionType)
                continue;
            break;
        }
        if (!made || count <= 0)
            continue;
        // The conversion and the polyline writer go by the vector's size, so it is cut to the real
        // count first.
        points.resize(std::size_t(count));
        if (IsPathType(entity->GetTypeCode())) {
            const int lineType = entity->GetLineType() < 0 ? 0 : entity->GetLineType();
            WriteWpgLineAttributes(
                WpgLineStyle(lineType), colour, Round(entity->GetLineThickness() * m_wpgScale));
        } else {
            WriteWpgLineAttributes(1, colour, 0);
        }
        toDevice(points);
        switch (type) {
        case kLineType:
        case kPlaneType:
            WriteWpgPolyline(points);
            break;
        case kTextType:
        case kAttributeType: {
            CString text;
            m_document->GetEntityText(text, id);
            WriteWpgText(type, entity->GetLineScale(), points, colour, text.str());
            break;
        }
        // The ellipse writer reads the second point without checking.
        case kCircleArcType:
            if (count >= 2)
                WriteWpgEllipse(points.data(), count);
            break;
        default:
            break;
        }
    }
    return true;
}

// Draws a grid as its rows and then its columns, each a polyline of its own. An entity that is no
// grid writes nothing and still counts as a success.
bool CKdExport::WriteWpgGrid(
    CEntity* entity, int colour, const std::function<void(std::vector<CPoint3D>&)>& toDevice)
{
    auto* grid = dynamic_cast<C3DGridEntity*>(entity);
    if (!grid)
        return true;
    std::vector<std::vector<CPoint3D>> rows;
    for (const int id : grid->GetProfileIDs()) {
        CEntity* row = m_document->GetEntity(id);
        if (!row)
            continue;
        std::vector<CPoint3D> points(std::size_t(std::max<int>(row->GetPointCount(), 0)));
        if (!points.empty())
            row->GetPoints(points.data(), int(points.size()), 0);
        rows.push_back(std::move(points));
    }
    // Each row is copied, because the conversions change points in place and the columns below
    // still need the world coordinates.
    for (std::vector<CPoint3D> row : rows) {
        if (row.empty())
            continue;
        WriteWpgLineAttributes(1, colour, 0);
        toDevice(row);
        WriteWpgPolyline(row);
    }
    // The columns: point m of every row that has one.
    const std::size_t columns = rows.empty() ? 0 : rows.front().size();
    for (std::size_t m = 0; m < columns; ++m) {
        std::vector<CPoint3D> column;
        for (const auto& row : rows)
            if (m < row.size())
                column.push_back(row[m]);
        WriteWpgLineAttributes(1, colour, 0);
        toDevice(column);
        WriteWpgPolyline(column);
    }
    return true;
}

// The header has to come before the entities, as it sets the scale. Nothing reaches the file until
// the whole buffer is built.
int CKdExport::WriteWpgFile(const char* path)
{
    if (!m_document || !path || !*path)
        return 0;
    CViewPort* view = m_document->GetActiveView();
    if (!view)
        return 0;
    m_document->SetCommandFilePath(path);
    ShowExportProgress(kWpgCaptionString, "Tessaly WPG Export", path);
    // The file is built in memory, then written whole beside the old one.
    return WriteWholeFile(path, [this, view] {
        double sides[4] = { 0.0, 0.0, 0.0, 0.0 };
        m_document->GetScreenExtentsRect(view, sides, FALSE);
        // Negating reverses the order of the two y sides, so they change places: 100 and 400
        // become -400 and -100, and the first stays the lower.
        WriteWpgHeader(sides[0], -sides[3], sides[2], -sides[1], GetAppContext().GetPaperColor());
        bool ok = WriteWpgEntities(view);
        if (ok) {
            WpgRecordStart(0x10, 0);
            ok = std::fwrite(m_wpg.data(), 1, m_wpg.size(), m_out) == m_wpg.size();
        }
        // The buffer is emptied on failure too, so that its memory is not held until the next
        // export.
        m_wpg.clear();
        return ok;
    });
}

int CKdExport::ExportWpgFile()
{
    static const FileFormat wpg { kWpgExtensionString, ".WPG", kWpgDefaultExtString, "WPG",
        kWpgFilterString, "WPG Files (*.wpg)|*.wpg|All Files (*.*)|*.*||", kWpgSaveTitleString,
        "Export WPG File", kWpgDir };
    return ExportTo(wpg, &CKdExport::WriteWpgFile);
}
