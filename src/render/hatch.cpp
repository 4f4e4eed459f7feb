// Hatch patterns: brushes, fills of outlines with rings, and the hatch
// entities of Hatch and Hatch Line.
#include "render/hatch.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/entity_tessellation.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/line_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// Turns a hatch name into a brush and paints outlines with it, and stores new hatch entities in
// the document. A name may carry a ring suffix. Its text before the mark selects the built-in
// code, and the bytes after it split the points into rings for a single polygon call. New entities
// take pattern, angle and scale from the application context, with the angle stored as an extra
// last point. That is why drawing drops the last point before it fills.
IMPLEMENT_DYNCREATE(CKrdHatch, CObject)

namespace {

// Device coordinates are kept within this range on either side of 0.
constexpr double kDeviceLimit = 30000.0;
constexpr double kPi = 3.1415926535898;
// Hatch Line picks within this many device units.
constexpr double kPickTolerance = 20.0;
constexpr int kPickListedKinds = 0x80;

const char* const kPatternNames[kHatchPatternCount] = { "WIN_SOLID", "WIN_HORIZONTAL",
    "WIN_VERTICAL", "WIN_FWDIAGONAL", "WIN_BKDIAGONAL", "WIN_CROSS", "WIN_DIAGCROSS" };

// Indexed by the same code as the names above. Slot 0 is only a filler, since GetHatchBrush
// returns a solid brush before it would read it.
const int kHatchStyles[kHatchPatternCount]
    = { 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS };

// The lines Hatch Line may hatch: lines, curves, ellipses and their arcs,
// Beziers, circles and arcs.
const char kPickableKinds[] = { char(kLineType), char(kCurveType), char(kEllipseType),
    char(kBackArcType), char(kEllipseArcType), char(kBezierType), char(kBezierCurveType),
    char(kCircleArcType), char(kNewBezierType), 0 };

// The limits are tested before the cast because converting an out-of-range double to int is
// undefined. Fractions are cut toward zero: 45000.7 gives 30000 and -12.9 gives -12.
int ClampDevice(double value)
{
    if (!(value <= kDeviceLimit)) // NaN lands on the limit too
        return int(kDeviceLimit);
    if (value < -kDeviceLimit)
        return int(-kDeviceLimit);
    return int(value);
}

// Exact comparison without a tolerance, so ends that differ by rounding count as different places.
bool SamePlace(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

// After the mark come one byte for the number of rings and one byte per ring. With bytes 2, 5, 4
// and 9 points the result is {5, 4}; with 8 points the total of 9 is too large and the result is
// {8}.
std::vector<int> HatchRingCounts(const char* suffix, int pointCount)
{
    const std::vector<int> single { std::max(pointCount, 0) };
    if (!suffix || *suffix != kRingSuffixMark)
        return single;
    // Read as signed, so a byte above 127 turns negative and falls back to the single ring.
    const int rings = static_cast<signed char>(suffix[1]);
    if (rings < 1)
        return single;
    std::vector<int> counts;
    counts.reserve(std::size_t(rings));
    int total = 0;
    for (int i = 0; i < rings; ++i) {
        // The counts end at the name's terminating zero: a shorter suffix
        // than it announces is not read past its end.
        const char byte = suffix[2 + i];
        const int count = static_cast<signed char>(byte);
        if (byte == 0 || count < 3)
            return single;
        total += count;
        if (total > pointCount)
            return single;
        counts.push_back(count);
    }
    return counts;
}

CKrdHatch::CKrdHatch(CKrdDoc* document)
    : m_document(document)
{
}

int CKrdHatch::ResolveHatchName(const char* name)
{
    return kHatchNumberBase + GetBuiltInHatchCode(name);
}

// The search starts at code 1, so WIN_SOLID, an unknown name and null all give 0. Only the part
// before the ring mark is compared, ignoring case: WIN_CROSS with a suffix still gives 5.
int CKrdHatch::GetBuiltInHatchCode(const char* name)
{
    if (!name)
        return 0;
    const char* end = std::strchr(name, kRingSuffixMark);
    const std::size_t length = end ? std::size_t(end - name) : std::strlen(name);
    for (int code = 1; code < kHatchPatternCount; ++code) {
        const char* pattern = kPatternNames[code];
        if (std::strlen(pattern) == length && strncasecmp(name, pattern, length) == 0)
            return code;
    }
    return 0;
}

CString CKrdHatch::GetHatchName(int position)
{
    if (position < 0 || position >= kHatchPatternCount)
        position = 0;
    return CString(kPatternNames[position]);
}

// Leaves lbColor unset; the caller fills it in before creating the brush.
void CKrdHatch::GetHatchBrush(int code, LOGBRUSH* brush)
{
    if (!brush)
        return;
    if (code < 1 || code >= kHatchPatternCount) {
        brush->lbStyle = BS_SOLID;
        brush->lbHatch = 0;
        return;
    }
    brush->lbStyle = BS_HATCHED;
    brush->lbHatch = std::uintptr_t(kHatchStyles[code]);
}

int CKrdHatch::Hatch(CDC* dc, CViewPort* view, CPoint3D* points, int count, const char* name)
{
    const int number = ResolveHatchName(name);
    // The last point holds the hatch angle and is not part of the outline.
    const int outline = count - 1;
    if (!dc) {
        if (!m_document || !points || outline < 2)
            return 0;
        return m_document->AddEntity(kLineType, points, outline, "");
    }
    const char* suffix = name ? std::strchr(name, kRingSuffixMark) : nullptr;
    return FillWithHatchBrush(dc, view, points, outline, number - kHatchNumberBase, suffix);
}

int CKrdHatch::FillWithHatchBrush(
    CDC* dc, CViewPort* view, CPoint3D* points, int count, int code, const char* suffix)
{
    if (!dc || !points || count < 1)
        return 1;
    LOGBRUSH logBrush;
    GetHatchBrush(code, &logBrush);
    const COLORREF colour = CurrentLineSettings().drawColour;
    logBrush.lbColor = colour;
    CBrush brush;
    brush.CreateBrushIndirect(&logBrush);
    CPen pen(PS_SOLID, 1, colour);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    // Keeps what lies beneath visible between the hatch lines, instead of painting the gaps in the
    // background colour.
    const int oldBkMode = dc->SetBkMode(TRANSPARENT);

    const CViewPort& port = ViewPortOf(view);
    std::vector<POINT> device(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        port.WorldToDevice(&points[i], &points[i], 1);
        device[std::size_t(i)] = POINT { ClampDevice(points[i].x), ClampDevice(points[i].y) };
    }
    // Under the winding rule an inner ring stays empty only where its direction cancels that of
    // the ring around it.
    const int oldFillMode = dc->SetPolyFillMode(WINDING);

    const std::vector<int> rings = HatchRingCounts(suffix, count);
    int start = 0;
    for (const int ring : rings) {
        // The last point of each ring is overwritten by its first, so every ring must already end
        // in a closing point or it loses a corner. Counts are at least 1 here, which keeps the
        // index valid.
        device[std::size_t(start + ring - 1)] = device[std::size_t(start)];
        start += ring;
    }
    if (rings.size() == 1)
        dc->Polygon(device.data(), count);
    else
        dc->PolyPolygon(device.data(), rings.data(), int(rings.size()));

    // The pen and brush are locals, so the old ones must be selected back before the destructors
    // run.
    dc->SetPolyFillMode(oldFillMode);
    dc->SetBkMode(oldBkMode);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    return 1;
}

int CKrdHatch::CreateHatchEntity(CPoint3D* points, int count)
{
    if (!m_document || !points || count < 1)
        return 0;
    // Points beyond the limit are dropped.
    int n = std::min(count, kMostHatchPoints);
    if (!SamePlace(points[0], points[n - 1]) && n < kMostHatchPoints)
        points[n++] = points[0];
    // Makes a slot for the angle point. An open square of 4 points grows to 5 when closed and to 6
    // here. At the limit no slot is added, and the angle point replaces the last one.
    if (n < kMostHatchPoints)
        ++n;
    const CAppContext& app = GetAppContext();
    const double angle = app.GetPatternAngle() * kPi / 180.0;
    // One unit from the first point in the pattern's direction: from (10, 20) at 90 degrees it is
    // (10, 21).
    points[n - 1] = CPoint3D(points[0].x + std::cos(angle), points[0].y + std::sin(angle), 0.0);
    const CString name = GetHatchName(app.GetPatternNumber());
    if (!m_document->AddEntity(kHatchType, points, n, name))
        return 0;
    double scale = app.GetPatternScale();
    if (!(scale > 0.0))
        scale = 1.0;
    // Relies on the entity just added having the id directly before the next free one.
    m_document->SetEntityLineScale(m_document->GetNextEntityID() - 1, scale);
    return 1;
}

// All points are picked before the first hatch is made, so a miss leaves the document unchanged.
// Later, a failed hatch sets the result to 0, but the others are still made.
int CKrdHatch::HatchPickedEntities(const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 1)
        return 0;
    CViewPort* view = m_document->GetActiveView();
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
        CPoint3D at = points[i];
        int id = -1;
        int segment = 0;
        if (!m_document->PickEntity(
                view, at, &id, &segment, kPickListedKinds, kPickTolerance, kPickableKinds)
            || id <= 0)
            return 0;
        // Two points on the same entity must not hatch it twice.
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    const double zoom = view ? view->GetZoomFactor() : kNoView;
    int result = 1;
    for (const int id : ids) {
        const WORD type = m_document->GetEntityType(id);
        int n = m_document->GetEntityPointCount(id);
        if (n < 1)
            continue;
        m_work.assign(std::size_t(n), CPoint3D());
        m_document->GetEntityPoints(id, 0, n, m_work.data());
        if (type != kLineType)
            TessellateEntity(type, m_work, &n, zoom);
        if (n < 2)
            continue;
        // Room for the closing point and the angle point.
        m_work.resize(std::size_t(n) + 2);
        if (!CreateHatchEntity(m_work.data(), n))
            result = 0;
    }
    return result;
}
