// Thin and dashed polylines, the segment clipper and the hollow shapes.
#include "render/polyline.h"

#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "render/line_settings.h"
#include "render/render_view.h"
#include "render/thick_polyline.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Device coordinates GDI gets stay far inside int range, so rounding and the
// rasteriser's own arithmetic cannot overflow.
constexpr double kDeviceLimit = 1 << 28;

// Reused from call to call: after the first long polyline no call allocates.
std::vector<CPoint3D>& DeviceScratch()
{
    // The same vector is handed out on each call, so its points last only until the next caller
    // resizes it.
    static std::vector<CPoint3D> points;
    return points;
}

std::vector<POINT>& RunScratch()
{
    static std::vector<POINT> run;
    return run;
}

bool IsFinite(const CPoint3D& p)
{
    // z is not looked at, since only x and y go on to GDI.
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool WithinLimit(const CPoint3D& p)
{
    // A NaN fails both comparisons, so it counts as outside the limit and goes on to the IsFinite
    // test in FitSegment.
    return std::fabs(p.x) <= kDeviceLimit && std::fabs(p.y) <= kDeviceLimit;
}

// The part of the device segment a-b that GDI can take, kept in its direction.
bool FitSegment(CPoint3D& a, CPoint3D& b)
{
    // Ends within the limit are finite: most segments are answered here.
    if (WithinLimit(a) && WithinLimit(b))
        return true;
    if (!IsFinite(a) || !IsFinite(b))
        return false;
    // The clipper works on copies, so a and b keep their values when nothing of the segment is
    // left.
    CPoint3D p = a, q = b;
    if (ClipSegmentToRect(p, q, -kDeviceLimit, -kDeviceLimit, kDeviceLimit, kDeviceLimit) != 0)
        return false;
    // The clipper can hand the ends back exchanged, and the caller joins segments by direction, so
    // the end nearer to the old a goes first. For a = (0, 0) and b = (2^29, 0) it returns p =
    // (2^28, 0) and q = (0, 0), and the swap puts (0, 0) first again.
    double dxp = p.x - a.x, dyp = p.y - a.y, dxq = q.x - a.x, dyq = q.y - a.y;
    if (dxp * dxp + dyp * dyp > dxq * dxq + dyq * dyq)
        std::swap(p, q);
    a = p;
    b = q;
    return true;
}

void DrawRun(CDC* dc, std::vector<POINT>& run)
{
    // DrawClippedPolyline adds a start and an end together, so a run has no points or at least
    // two. An empty one, as after two dropped segments in a row, draws nothing.
    if (run.size() >= 2) {
        dc->MoveTo(run.front());
        dc->Polyline(run.data(), int(run.size()));
    }
    run.clear();
}

bool IsThick(const CViewPort* view)
{
    double zoom = ViewPortOf(view).GetZoomFactor();
    // Thickness is in world units and zoom in device pixels per unit: at zoom 4 a line thicker
    // than 0.5 counts as thick.
    return CurrentLineSettings().lineThickness > 2.0 / zoom;
}

// Also the fallback of DrawDashedPolyline, so a line whose pattern cannot be shown still gets its
// thickness.
void DrawUndashed(CDC* dc, const CViewPort* view, CPoint3D* points, int count)
{
    if (IsThick(view))
        DrawThickPolyline(dc, view, points, count);
    else
        DrawClippedPolyline(dc, view, points, count, kExactTransform);
}

// Lays a dash pattern segment by segment, keeping the phase in the settings.
class DashWalk {
public:
    DashWalk(CDC* dc, const CViewPort* view, const DashPatternRecord& pattern, double unit)
        : m_dc(dc)
        , m_view(view)
        , m_pattern(pattern)
        , m_unit(unit)
        , m_thick(IsThick(view))
        , m_s(CurrentLineSettings())
    {
        // A phase left by another pattern must still index this one.
        if (m_s.dashElement < 0 || m_s.dashElement >= m_pattern.elementCount)
            m_s.dashElement = 0;
    }

    void Segment(const CPoint3D& a, const CPoint3D& b);

private:
    // The scale makes one whole cycle as long as dashUnit: with a total of 8 and a dashUnit of 4,
    // an element of length 6 covers 3 world units.
    double Element() const { return m_pattern.lengths[m_s.dashElement] * m_unit; }
    // Even elements are dashes and odd ones are gaps.
    bool OnDash() const { return m_s.dashElement % 2 == 0; }
    void Advance() { m_s.dashElement = (m_s.dashElement + 1) % m_pattern.elementCount; }
    void Dash(const CPoint3D& from, const CPoint3D& to);

    CDC* m_dc;
    const CViewPort* m_view;
    const DashPatternRecord& m_pattern;
    double m_unit;
    bool m_thick;
    // A reference to the shared settings, not a copy: the element and the carry written here are
    // what the next polyline continues from.
    LineSettings& m_s;
};

// The ends are copied into a local array because the thick drawer may compact the points it is
// given.
void DashWalk::Dash(const CPoint3D& from, const CPoint3D& to)
{
    CPoint3D piece[2] = { from, to };
    if (m_thick)
        DrawThickPolyline(m_dc, m_view, piece, 2);
    else
        DrawClippedPolyline(m_dc, m_view, piece, 2, kExactTransform);
}

// dashCarry is what remains of the current element after the previous segment. With a dash of 3
// and a gap of 2, a segment of length 4 gets a dash from 0 to 3 and 1 of the gap; the carry of 1
// opens the next segment with the rest of the gap.
void DashWalk::Segment(const CPoint3D& a, const CPoint3D& b)
{
    double dx = 0.0, dy = 0.0, length = 0.0;
    PointDelta2D(a, b, &dx, &dy, &length);
    // Coincident or non-finite points leave the phase as it was, and along() can divide by length.
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    // Points along the segment take the end point's other fields.
    auto along = [&](double distance) {
        CPoint3D p = b;
        p.x = a.x + dx * distance / length;
        p.y = a.y + dy * distance / length;
        return p;
    };
    CPoint3D current = along(0.0);
    double laid = 0.0;
    if (m_s.dashCarry != 0.0) {
        if (m_s.dashCarry >= length) {
            m_s.dashCarry -= length;
            if (OnDash())
                Dash(current, b);
            return;
        }
        CPoint3D end = along(m_s.dashCarry);
        if (OnDash())
            Dash(current, end);
        Advance();
        // From here on laid is the distance from a, so the carried part has to be counted in.
        laid = m_s.dashCarry;
        m_s.dashCarry = 0.0;
        current = end;
    }
    // Leaving through the step cap keeps the carry at 0, so the next segment starts with a whole
    // element.
    for (int step = 0; step < kMaxDashSteps; ++step) {
        laid += Element();
        // An element ending exactly on b is laid in full and the next one is entered, which then
        // puts its whole length into the carry.
        if (laid > length) {
            if (OnDash())
                Dash(current, b);
            m_s.dashCarry = laid - length;
            return;
        }
        CPoint3D next = along(laid);
        if (OnDash())
            Dash(current, next);
        Advance();
        current = next;
    }
}

// One clipping step for a first point outside the rectangle.
void MoveOntoEdge(
    CPoint3D& p, const CPoint3D& q, double xmin, double ymin, double xmax, double ymax)
{
    // The slope is left at 0 for equal x to avoid a division by zero; the vertical branch does not
    // use it.
    double m = p.x == q.x ? 0.0 : (q.y - p.y) / (q.x - p.x);
    if (p.x == q.x || std::fabs(m) > 1e20) {
        // Vertical: only y can move. A point beside the rectangle goes to the
        // edge it lies beyond, or the walk would never end.
        if (p.y < ymin)
            p.y = ymin;
        else if (p.y > ymax)
            p.y = ymax;
        else if (p.x < xmin)
            p.x = xmin;
        else
            p.x = xmax;
    } else if (p.x < xmin) {
        // y has to move before x, because the step uses the old x. From (0, 0) towards (10, 5)
        // with xmin 2, m is 0.5, so y becomes 1 and then x becomes 2.
        p.y += m * (xmin - p.x);
        p.x = xmin;
    } else if (p.x > xmax) {
        p.y += m * (xmax - p.x);
        p.x = xmax;
    } else if (p.y > ymax) {
        // m is not zero here: on a horizontal segment q would lie beyond the same edge, and
        // ClipSegmentToRect has already answered -1 for that.
        p.x += (ymax - p.y) / m;
        p.y = ymax;
    } else {
        p.x += (ymin - p.y) / m;
        p.y = ymin;
    }
}

// One bit for each side, so the AND of two codes shows a side both points lie beyond.
enum OutsideFlags { kLeft = 1, kRight = 2, kLow = 4, kHigh = 8 };

// A point on an edge gives 0 and counts as inside. So does a NaN, which is why FitSegment rejects
// non-finite points before clipping.
int Outside(const CPoint3D& p, double xmin, double ymin, double xmax, double ymax)
{
    return (p.x < xmin ? kLeft : 0) | (p.x > xmax ? kRight : 0) | (p.y < ymin ? kLow : 0)
        | (p.y > ymax ? kHigh : 0);
}

} // namespace

void DrawPolyline(CDC* dc, const CViewPort* view, CPoint3D* points, int count)
{
    if (!dc || !points || count < 2)
        return;
    if (CurrentLineSettings().dashPattern != 0)
        DrawDashedPolyline(dc, view, points, count);
    else
        DrawUndashed(dc, view, points, count);
}

void DrawClippedPolyline(
    CDC* dc, const CViewPort* view, const CPoint3D* points, int count, int transform)
{
    if (!dc || !points || count < 2)
        return;
    const CViewPort& port = ViewPortOf(view);
    // Thin dashes from DashWalk::Dash arrive here one by one.
    if (count == 2) {
        // One segment: one run at most, drawn without the buffers.
        CPoint3D ends[2];
        if (transform != kExactTransform)
            port.WorldToDeviceCached(points, ends, 2);
        else
            port.WorldToDeviceExact(points, ends, 2);
        CPoint3D& a = ends[0];
        CPoint3D& b = ends[1];
        if (FitSegment(a, b)) {
            const POINT segment[2]
                = { { RoundDevice(a.x), RoundDevice(a.y) }, { RoundDevice(b.x), RoundDevice(b.y) } };
            dc->MoveTo(segment[0]);
            dc->Polyline(segment, 2);
        }
        return;
    }
    std::vector<CPoint3D>& device = DeviceScratch();
    device.resize(std::size_t(count));
    if (transform != kExactTransform)
        port.WorldToDeviceCached(points, device.data(), count);
    else
        port.WorldToDeviceExact(points, device.data(), count);
    std::vector<POINT>& run = RunScratch();
    run.clear();
    for (int i = 0; i + 1 < count; ++i) {
        // Copies, because FitSegment may move the ends and the stored end is also the start of the
        // next segment.
        CPoint3D a = device[std::size_t(i)], b = device[std::size_t(i) + 1];
        // A dropped segment ends the run, so the points on either side of it are not joined.
        if (!FitSegment(a, b)) {
            DrawRun(dc, run);
            continue;
        }
        POINT start { RoundDevice(a.x), RoundDevice(a.y) };
        // The new start differs from the run's last point where a cut has moved an end. Joining
        // them would draw a line along the limit, so a new run begins.
        if (!run.empty() && (run.back().x != start.x || run.back().y != start.y))
            DrawRun(dc, run);
        if (run.empty())
            run.push_back(start);
        run.push_back(POINT { RoundDevice(b.x), RoundDevice(b.y) });
    }
    DrawRun(dc, run);
}

void DrawDashedPolyline(CDC* dc, const CViewPort* view, CPoint3D* points, int count)
{
    if (!dc || !points || count < 2)
        return;
    const LineSettings& settings = CurrentLineSettings();
    const DashPatternRecord* pattern = GetDashPattern(settings.dashPattern);
    double zoom = ViewPortOf(view).GetZoomFactor();
    // Written as a negated >= so that a dashUnit that is not a number also draws undashed. At zoom
    // 2 the cycle must measure at least 2.5 world units.
    if (!pattern || !(settings.dashUnit >= 5.0 / zoom)) {
        DrawUndashed(dc, view, points, count);
        return;
    }
    DashWalk walk(dc, view, *pattern, settings.dashUnit / pattern->total);
    // One walk serves all segments, so the pattern runs on round the corners.
    for (int i = 1; i < count; ++i)
        walk.Segment(points[i - 1], points[i]);
}

// Moves one outside point per pass. In the square 0 to 10, (-5, 5)-(15, 5) first gets p1 = (0, 5);
// then the points are exchanged and (15, 5) becomes (10, 5), so the result is p1 = (10, 5), p2 =
// (0, 5).
int ClipSegmentToRect(
    CPoint3D& p1, CPoint3D& p2, double xmin, double ymin, double xmax, double ymax)
{
    // Each pass puts the outside point on an edge line; a handful of passes
    // ends any segment, and the cap stops rounding from cycling near a corner.
    for (int pass = 0; pass < 16; ++pass) {
        int f1 = Outside(p1, xmin, ymin, xmax, ymax);
        int f2 = Outside(p2, xmin, ymin, xmax, ymax);
        if (f1 == 0 && f2 == 0)
            return 0;
        if ((f1 & f2) != 0)
            return -1;
        // MoveOntoEdge needs the outside point first. The exchange is not undone here; a caller
        // that cares about direction restores it, as FitSegment does.
        if (f1 == 0)
            std::swap(p1, p2);
        MoveOntoEdge(p1, p2, xmin, ymin, xmax, ymax);
    }
    // On this result the points may already have been moved.
    return -1;
}

void DrawHollowEllipse(CDC* dc, const CViewPort*, const RECT& rect, bool keepBrush)
{
    if (!dc)
        return;
    if (keepBrush) {
        dc->Ellipse(&rect);
        return;
    }
    // Ellipse fills its inside with the selected brush; the hollow one leaves what lies beneath
    // visible.
    CGdiObject* old = dc->SelectStockObject(HOLLOW_BRUSH);
    dc->Ellipse(&rect);
    if (old)
        dc->SelectObject(old);
}

void DrawHollowArc(CDC* dc, const CViewPort*, const RECT& rect, POINT start, POINT end)
{
    if (!dc)
        return;
    CGdiObject* old = dc->SelectStockObject(HOLLOW_BRUSH);
    dc->Arc(&rect, start, end);
    if (old)
        dc->SelectObject(old);
}
