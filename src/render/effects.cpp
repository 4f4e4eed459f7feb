// 3-D effects and interior fills of closed entities.
#include "render/effects.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "entities/draw_entity.h"
#include "entities/draw_entity_scratch.h"
#include "geometry/entity_tessellation.h"
#include "geometry/point_arrays.h"
#include "geometry/spline_points.h"
#include "geometry/texture_info.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/hatch.h"
#include "render/line_settings.h"
#include "render/polyline.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kClosedWithin = 1e-6;
constexpr BYTE kSelectedMark = 1;

enum EffectKind { kWireframe = 1, kSolidEffect = 2, kGradientEffect = 3, kShadowEffect = 4 };
enum FillMode { kSolidFill = 1, kGradientFill = 2, kHatchFill = 3, kTextureFill = 4 };

// The outline of the defining points by entity type; its point count.
int MakeOutline(CViewPort* view, std::vector<CPoint3D>& points, int count, int typeCode)
{
    if (count < 1 || count > int(points.size()))
        return 0;
    int n = count;
    TessellateEntity(WORD(typeCode), points, &n, view ? ViewPortOf(view).GetZoomFactor() : kNoView);
    return std::clamp(n, 0, int(points.size()));
}

// The fill's pattern (or texture) name: up to its 20 bytes, with or
// without a terminating zero.
CString PatternNameOf(const CDrawEntity& entity)
{
    const auto& bytes = entity.GetPatternName();
    return CString(std::string(bytes.data(), strnlen(bytes.data(), bytes.size())).c_str());
}

bool IsSelected(const CDrawEntity& entity)
{
    return (entity.GetMark() & kSelectedMark) != 0;
}

COLORREF PlainRgb(int red, int green, int blue)
{
    return RGB(BYTE(red), BYTE(green), BYTE(blue));
}

int Channel(COLORREF colour, int shift)
{
    return int((colour >> shift) & 0xFF);
}

void FillDevicePolygon(CDC* dc, const POINT* points, int count, COLORREF colour)
{
    CRgn region;
    if (count < 3 || !region.CreatePolygonRgn(points, count, ALTERNATE))
        return;
    CBrush brush(colour);
    dc->FillRgn(&region, &brush);
}

// The outline and its copy pushed by the effect offset (shrunk toward the
// outline's centre with the effect option): the copy of point i at n + i, or
// at 2n - 1 - i when `backward`.
void PlaceCopy(std::vector<CPoint3D>& points, int n, const CDrawEntity& entity, bool backward)
{
    double minX = 1e10, minY = 1e10, maxX = -1e10, maxY = -1e10;
    for (int i = 0; i < n; ++i) {
        minX = std::min(minX, points[std::size_t(i)].x);
        maxX = std::max(maxX, points[std::size_t(i)].x);
        minY = std::min(minY, points[std::size_t(i)].y);
        maxY = std::max(maxY, points[std::size_t(i)].y);
    }
    const double cx = (minX + maxX) / 2.0, cy = (minY + maxY) / 2.0;
    const double ox = entity.Get3DEffectOffsetX(), oy = entity.Get3DEffectOffsetY();
    double s = 1.0;
    if (entity.Get3DEffectOption() != 0) {
        const double length = std::hypot(ox, oy);
        s = length > 1.0 ? 1.0 / length : 1.0;
    }
    for (int i = 0; i < n; ++i) {
        const CPoint3D& p = points[std::size_t(i)];
        const std::size_t at = std::size_t(backward ? 2 * n - 1 - i : n + i);
        points[at] = CPoint3D(cx + s * (p.x + ox - cx), cy + s * (p.y + oy - cy), 0.0);
    }
}

void DrawSolidEffect(CDC* dc, const std::vector<POINT>& device, int n, COLORREF colour)
{
    if (n < 2)
        return;
    // The sides one by one: painting each in the one colour covers what
    // their union would, without growing a region edge by edge.
    CBrush brush(colour);
    for (int i = 0; i + 1 < n; ++i) {
        const POINT quad[4] = { device[std::size_t(i)], device[std::size_t(i + 1)],
            device[std::size_t(n + i + 1)], device[std::size_t(n + i)] };
        CRgn piece;
        if (piece.CreatePolygonRgn(quad, 4, ALTERNATE))
            dc->FillRgn(&piece, &brush);
    }
}

// Bands swept from the copy to the outline, from the second colour to the
// first.
void DrawGradientEffect(CDC* dc, std::vector<POINT>& device, int n, COLORREF first, COLORREF second)
{
    if (n < 1)
        return;
    const POINT reach { device[0].x - device[std::size_t(2 * n - 1)].x,
        device[0].y - device[std::size_t(2 * n - 1)].y };
    POINT edge {};
    const std::vector<GradientEffectBand> sweep
        = GradientEffectSweep(reach.x, reach.y, first, second, &edge);
    // A band is the copy moved by `edge` and on to the next band, piece by
    // piece: each piece's two quadrilaterals turned the same way and all
    // united, so that where the outline runs along the offset or turns back
    // on it nothing is left out between the bands. Bands of the same step
    // are one shape moved.
    struct Shape {
        POINT step;
        CRgn region;
        POINT at;
    };
    std::vector<std::unique_ptr<Shape>> shapes;
    auto shapeFor = [&](POINT step) -> Shape* {
        for (const auto& shape : shapes)
            if (shape->step.x == step.x && shape->step.y == step.y)
                return shape.get();
        std::vector<POINT> quads;
        quads.reserve(std::size_t(8 * n));
        for (const POINT& by : { edge, step }) {
            for (int i = 0; i + 1 < n; ++i) {
                const POINT& a = device[std::size_t(2 * n - 1 - i)];
                const POINT& b = device[std::size_t(2 * n - 2 - i)];
                const POINT c { b.x + by.x, b.y + by.y };
                const POINT d { a.x + by.x, a.y + by.y };
                const long long turn
                    = (long long)(b.x - a.x) * by.y - (long long)(b.y - a.y) * by.x;
                if (turn > 0)
                    quads.insert(quads.end(), { a, b, c, d });
                else if (turn < 0)
                    quads.insert(quads.end(), { a, d, c, b });
            }
        }
        auto shape = std::make_unique<Shape>();
        shape->step = step;
        shape->at = POINT { 0, 0 };
        const std::vector<int> counts(quads.size() / 4, 4);
        if (counts.empty()
            || !shape->region.CreatePolyPolygonRgn(
                quads.data(), counts.data(), int(counts.size()), WINDING))
            return nullptr;
        shapes.push_back(std::move(shape));
        return shapes.back().get();
    };
    for (std::size_t k = 0; k < sweep.size(); ++k) {
        const GradientEffectBand& band = sweep[k];
        const POINT next
            = k + 1 < sweep.size() ? POINT { sweep[k + 1].dx, sweep[k + 1].dy } : reach;
        Shape* shape = shapeFor(POINT { next.x - band.dx, next.y - band.dy });
        if (!shape)
            continue;
        shape->region.OffsetRgn(band.dx - shape->at.x, band.dy - shape->at.y);
        shape->at = POINT { band.dx, band.dy };
        CBrush brush(band.colour);
        dc->FillRgn(&shape->region, &brush);
    }
}

// The solid rectangles of a scan-line fill, painted in one call at the end;
// kept between fills, so that a warm fill allocates nothing.
struct RunRects {
    std::vector<RECT> rects;
    std::vector<COLORREF> colours;
    std::size_t count = 0;

    void Add(int left, int top, int right, int bottom, COLORREF colour)
    {
        if (count == rects.size())
            Reserve(std::max<std::size_t>(256, 2 * count));
        rects[count] = RECT { left, top, right, bottom };
        colours[count++] = colour;
    }
    // Room for `room` rectangles in all.
    void Reserve(std::size_t room)
    {
        if (rects.size() < room) {
            rects.resize(room);
            colours.resize(room);
        }
    }
};

RunRects& KeptRunRects()
{
    thread_local RunRects kept;
    return kept;
}

// One run of a turned scan-line fill, from a to b in device units.
void PaintRun(RunRects& out, COLORREF colour, CPoint3D a, CPoint3D b, bool nearVertical)
{
    auto fill = [&out, colour](int left, int top, int right, int bottom) {
        out.Add(left, top, right, bottom, colour);
    };
    // A staircase of pieces two pixels across along the run.
    if (nearVertical) {
        std::swap(a.x, a.y);
        std::swap(b.x, b.y);
    }
    auto piece = [&](int u0, int v0, int u1, int v1) {
        if (nearVertical)
            fill(v0, u0, v1, u1);
        else
            fill(u0, v0, u1, v1);
    };
    if (int(a.x) == int(b.x)) {
        const int lo = int(std::min(a.y, b.y)), hi = int(std::max(a.y, b.y));
        piece(int(a.x), lo, int(a.x) + 1, hi);
        return;
    }
    if (b.x < a.x)
        std::swap(a, b);
    const double run = b.x - a.x, rise = b.y - a.y;
    const int x0 = int(a.x), y0 = int(a.y);
    // A run that rises less than a quarter of a pixel over its length never
    // takes a step below (|i * slope| stays under 0.5): one piece. The turned
    // rows of a fill turned half round are all such.
    if (std::abs(rise) < 0.25) {
        const int x1 = int(b.x);
        if (x0 < x1) {
            if (nearVertical)
                out.Add(y0, x0, y0 + 2, x1, colour);
            else
                out.Add(x0, y0, x1, y0 + 2, colour);
        }
        return;
    }
    const double slope = rise / run, h = rise >= 0.0 ? 0.5 : -0.5;
    int left = x0, top = y0;
    const int span = int(run);
    // The step below only moves away from the first row (i * slope grows
    // with i), so a run whose last step is still on it is one piece.
    const bool level = span < 1 || y0 + int(std::trunc(span * slope + h)) == y0;
    for (int i = 1; i <= span && !level; ++i) {
        const int y = y0 + int(std::trunc(i * slope + h));
        if (y != top) {
            piece(left, top, x0 + i, top + 2);
            left = x0 + i;
            top = y;
        }
    }
    if (left < int(b.x))
        piece(left, top, int(b.x), top + 2);
}

// The edges of a closed outline a scan row at world height Y can cross:
// those whose y range holds Y. While the rows run steadily one way through
// the world, the edges are taken in the order the rows meet them and the
// finished ones dropped, so a row looks only at the edges it can cross;
// otherwise (the first row, a row back the other way, a height that is not
// a number) it looks at every edge. Kept between fills.
class ScanEdges {
public:
    void Reset(const std::vector<CPoint3D>& points, int n)
    {
        m_low.clear();
        m_high.clear();
        m_finite = true;
        for (int i = 0; i + 1 < n; ++i) {
            const double a = points[std::size_t(i)].y, b = points[std::size_t(i + 1)].y;
            m_finite = m_finite && std::isfinite(a) && std::isfinite(b);
            m_low.push_back(std::min(a, b));
            m_high.push_back(std::max(a, b));
        }
        m_direction = 0;
        m_started = false;
        m_active.clear();
        m_next = 0;
    }
    // The edges row Y can cross (indices of their first points).
    const std::vector<int>& At(double Y)
    {
        if (!Follow(Y)) {
            if (m_all.size() != m_low.size()) {
                m_all.resize(m_low.size());
                for (std::size_t i = 0; i < m_all.size(); ++i)
                    m_all[i] = int(i);
            }
            return m_all;
        }
        // Rows running down the world meet the edges by their tops, rows
        // running up by their bottoms; an edge the rows have passed is done.
        const double* low = m_low.data();
        const double* high = m_high.data();
        const std::size_t count = m_order.size();
        if (m_direction < 0) {
            for (; m_next < count && !(high[m_order[m_next]] < Y); ++m_next)
                m_active.push_back(m_order[m_next]);
        } else {
            for (; m_next < count && !(low[m_order[m_next]] > Y); ++m_next)
                m_active.push_back(m_order[m_next]);
        }
        int* active = m_active.data();
        std::size_t kept = m_active.size();
        for (std::size_t a = kept; a-- > 0;) {
            const int i = active[a];
            if (m_direction < 0 ? low[i] > Y : high[i] < Y)
                active[a] = active[--kept];
        }
        m_active.resize(kept);
        return m_active;
    }

private:
    // Whether the rows keep their direction through the world at Y.
    bool Follow(double Y)
    {
        if (m_direction == 2 || !m_finite || !std::isfinite(Y)) {
            m_direction = 2;
            return false;
        }
        if (!m_started) {
            m_started = true;
            m_lastY = Y;
            return false;
        }
        if (m_direction == 0) {
            if (Y == m_lastY)
                return false;
            m_direction = Y < m_lastY ? -1 : 1;
            m_order.resize(m_low.size());
            for (std::size_t i = 0; i < m_order.size(); ++i)
                m_order[i] = int(i);
            if (m_direction < 0)
                std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) {
                    return m_high[std::size_t(a)] > m_high[std::size_t(b)];
                });
            else
                std::stable_sort(m_order.begin(), m_order.end(),
                    [this](int a, int b) { return m_low[std::size_t(a)] < m_low[std::size_t(b)]; });
        } else if ((m_direction < 0 && Y > m_lastY) || (m_direction > 0 && Y < m_lastY)) {
            m_direction = 2;
            return false;
        }
        m_lastY = Y;
        return true;
    }

    std::vector<double> m_low, m_high;
    std::vector<int> m_order, m_active, m_all;
    std::size_t m_next = 0;
    int m_direction = 0; // -1 down, 1 up, 0 not yet known, 2 every edge
    bool m_started = false;
    bool m_finite = true;
    double m_lastY = 0.0;
};

// The edges each row of a fill can cross, found edge by edge: while the
// rows' world heights run one way, the rows whose height lies within an
// edge's y range follow one another, so each edge is put in the rows from
// the first such row to the last, in the order of the edges. Only for an
// outline of finite coordinates (well short of overflowing a difference),
// whose crossings are all numbers and so come out of a row's sort the same
// whatever order its edges are taken in.
class RowEdges {
public:
    // False when the heights do not run one way or the outline is not
    // plain numbers: the rows then search the edges themselves.
    bool Sort(const std::vector<CPoint3D>& points, int n, const std::vector<double>& heights)
    {
        for (int i = 0; i < n; ++i) {
            const CPoint3D& p = points[std::size_t(i)];
            if (!(std::abs(p.x) < 1e300) || !(std::abs(p.y) < 1e300))
                return false;
        }
        const std::size_t rows = heights.size();
        bool rising = true, falling = true;
        for (std::size_t k = 0; k < rows; ++k) {
            if (!std::isfinite(heights[k]))
                return false;
            if (k > 0) {
                rising = rising && heights[k] >= heights[k - 1];
                falling = falling && heights[k] <= heights[k - 1];
            }
        }
        if (!rising && !falling)
            return false;
        const double* first = heights.data();
        const double* last = first + rows;
        m_span.resize(std::size_t(std::max(n - 1, 0)));
        // Row k's count of edges goes up at an edge's first row and down
        // past its last (kept one place on), then adds up to where the
        // rows' edges begin.
        m_start.assign(rows + 1, 0);
        for (int i = 0; i + 1 < n; ++i) {
            const double a = points[std::size_t(i)].y, b = points[std::size_t(i + 1)].y;
            const double low = std::min(a, b), high = std::max(a, b);
            // The rows with low <= height <= high.
            const double* from;
            const double* to;
            if (rising) {
                from = std::lower_bound(first, last, low);
                to = std::upper_bound(from, last, high);
            } else {
                from = std::lower_bound(first, last, high, std::greater<double>());
                to = std::upper_bound(from, last, low, std::greater<double>());
            }
            const std::size_t begin = std::size_t(from - first), end = std::size_t(to - first);
            m_span[std::size_t(i)] = { begin, end };
            if (begin < end) {
                ++m_start[begin + 1];
                if (end < rows)
                    --m_start[end + 1];
            }
        }
        std::ptrdiff_t count = 0, total = 0;
        for (std::size_t k = 1; k <= rows; ++k) {
            count += m_start[k];
            m_start[k] = total += count;
            // More than the rows would ever need kept at once: searched
            // row by row instead.
            if (total > kMostPairs)
                return false;
        }
        m_edges.resize(std::size_t(total));
        m_fill.assign(m_start.begin(), m_start.end() - 1);
        for (int i = 0; i + 1 < n; ++i) {
            const auto [begin, end] = m_span[std::size_t(i)];
            for (std::size_t k = begin; k < end; ++k)
                m_edges[std::size_t(m_fill[k]++)] = i;
        }
        return true;
    }
    // Row k's edges (indices of their first points) and their count.
    const int* At(std::size_t k, std::size_t* count) const
    {
        *count = std::size_t(m_start[k + 1] - m_start[k]);
        return m_edges.data() + m_start[k];
    }

    static constexpr std::ptrdiff_t kMostPairs = std::ptrdiff_t(1) << 22;

private:
    std::vector<std::pair<std::size_t, std::size_t>> m_span;
    std::vector<std::ptrdiff_t> m_start, m_fill;
    std::vector<int> m_edges;
};

// What a scan-line fill keeps between fills: its edges, its rows' world
// heights, a row's crossings and the runs (row, colour, world ends) it has
// yet to take to the device.
struct ScanWork {
    struct Run {
        int row;
        COLORREF colour;
    };
    ScanEdges edges;
    RowEdges rowEdges;
    std::vector<double> heights, crossings;
    std::vector<Run> rows;
    std::vector<CPoint3D> ends, device;
    std::size_t runCount = 0;

    // Room for `more` runs after the runs so far.
    void MakeRoom(std::size_t more)
    {
        if (runCount + more > rows.size()) {
            rows.resize(std::max<std::size_t>(256, 2 * (runCount + more)));
            ends.resize(2 * rows.size());
        }
    }
};

ScanWork& KeptScanWork()
{
    thread_local ScanWork kept;
    return kept;
}

// Fills the closed outline row by row in device units, each row of the
// gradient its own colour.
// Rows of a fill whose heights are worked out before the rows are filled.
constexpr std::size_t kMostKeptRows = std::size_t(1) << 20;

void ScanLineFill(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int n,
    const CDrawEntity& entity, int erase)
{
    if (n < 3)
        return;
    const CViewPort& port = ViewPortOf(view);
    const bool gradient = entity.GetFillKind() == kGradientFill;
    double theta = 0.0;
    if (gradient) {
        double angle = 0.0;
        VectorAngle(entity.GetGradientX(), entity.GetGradientY(), &angle);
        AngleDifference(angle, 4.7123889803847, &theta);
        if (std::abs(theta - 6.2831853071796) < 1e-6)
            theta = 0.0;
    }
    const CPoint3D pivot = points[0];
    if (theta != 0.0)
        RotatePointsXY(points.data(), n, theta, pivot);
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, points[std::size_t(i)].x);
        maxX = std::max(maxX, points[std::size_t(i)].x);
        minY = std::min(minY, points[std::size_t(i)].y);
        maxY = std::max(maxY, points[std::size_t(i)].y);
    }
    const CPoint3D corners[2] = { CPoint3D(minX - 0.5, minY, 0), CPoint3D(maxX + 0.5, maxY, 0) };
    CPoint3D deviceCorners[2];
    port.WorldToDeviceExact(corners, deviceCorners, 2);
    const int xL = int(deviceCorners[0].x + 0.5);
    int yB = int(deviceCorners[0].y + 0.5);
    int yT = int(deviceCorners[1].y + 0.5);
    if (yT > yB)
        std::swap(yT, yB);
    const COLORREF base = erase ? GetAppContext().GetPaperColor() : entity.GetFillColor(0);
    const COLORREF last = entity.GetFillColor(1);
    // A gradient over one row paints that row in its first colour.
    const double rows = double(yB - yT);
    float delta[3] = { 0.0f, 0.0f, 0.0f };
    for (int c = 0; c < 3 && rows > 0.0; ++c)
        delta[c] = float(std::abs(Channel(last, 8 * c) - Channel(base, 8 * c)) / rows);
    const bool nearVertical = (theta > 0.78539816339745 && theta < 2.35619449019235)
        || (theta > 3.9269908169872503 && theta < 5.49778714378215);

    RECT clip {};
    dc->GetClipBox(&clip);
    RunRects& runs = KeptRunRects();
    runs.count = 0;
    ScanWork& work = KeptScanWork();
    std::vector<double>& crossings = work.crossings;
    work.runCount = 0;
    // Each row's colour steps from the first colour's channels toward the
    // second's by the truncated multiple of the channel's step.
    int from[3], toward[3];
    for (int c = 0; c < 3; ++c) {
        from[c] = Channel(base, 8 * c);
        toward[c] = Channel(last, 8 * c) >= from[c] ? 1 : -1;
    }
    const bool shaded = gradient && !erase;
    const double depth = port.GetDepthOffset();
    const CPoint3D* at = points.data();
    auto side = [](double y, double Y) { return y > Y ? 1 : (y < Y ? -1 : 0); };
    // Rows off the device paint nothing (a rotated fill may still reach the
    // device from rows off it, so only an upright one leaves them out).
    const int firstRow = theta == 0.0 ? std::max(yT, clip.top) : yT;
    const int lastRow = theta == 0.0 ? std::min(yB, clip.bottom - 1) : yB;
    const std::size_t rowCount
        = firstRow <= lastRow ? std::size_t(std::int64_t(lastRow) - firstRow + 1) : 0;
    auto height = [&](int row) {
        CPoint3D world;
        port.DeviceDoubleToWorld(CPoint3D(xL, row, depth), &world);
        return world.y;
    };
    // The rows' heights first and each edge put in its rows, unless the
    // rows are too many to keep.
    std::vector<double>& heights = work.heights;
    heights.clear();
    bool sorted = false;
    if (rowCount <= kMostKeptRows) {
        heights.resize(rowCount);
        for (std::size_t k = 0; k < rowCount; ++k)
            heights[k] = height(firstRow + int(k));
        sorted = work.rowEdges.Sort(points, n, heights);
    }
    if (!sorted)
        work.edges.Reset(points, n);
    // A row crosses each edge once at most.
    if (crossings.size() < std::size_t(n))
        crossings.resize(std::size_t(n));
    double* xs = crossings.data();
    const double* kept = heights.empty() ? nullptr : heights.data();
    for (std::size_t k = 0; k < rowCount; ++k) {
        const int row = firstRow + int(k);
        const double Y = kept ? kept[k] : height(row);
        std::size_t candidates = 0;
        const int* edge = nullptr;
        if (sorted) {
            edge = work.rowEdges.At(k, &candidates);
        } else {
            const std::vector<int>& active = work.edges.At(Y);
            edge = active.data();
            candidates = active.size();
        }
        std::size_t m = 0;
        for (std::size_t e = 0; e < candidates; ++e) {
            const int i = edge[e];
            const CPoint3D& p = at[i];
            const CPoint3D& q = at[i + 1];
            // (The sorted rows' edges all reach the row.)
            if (!sorted && ((p.y > Y && q.y > Y) || (p.y < Y && q.y < Y)))
                continue;
            if (std::abs(p.y - Y) < 1e-6) {
                const double before = at[i == 0 ? n - 2 : i - 1].y;
                if (side(before, Y) == side(q.y, Y) && side(q.y, Y) != 0)
                    continue;
            }
            if (std::abs(q.y - Y) < 1e-6) {
                const double after = at[i + 2 > n - 1 ? 1 : i + 2].y;
                if (side(after, Y) == side(p.y, Y) && side(p.y, Y) != 0)
                    continue;
            }
            if (std::abs(q.y - p.y) < 1e-6)
                continue;
            const double X = p.x + (q.x - p.x) * (Y - p.y) / (q.y - p.y);
            // In order as they come (a row has a few).
            std::size_t j = m++;
            for (; j > 0 && !(xs[j - 1] < X); --j)
                xs[j] = xs[j - 1];
            xs[j] = X;
        }
        // A crossing within a hair of the one before it goes (each measured
        // against its neighbour as found).
        if (m > 1) {
            double before = xs[0];
            std::size_t left = 1;
            for (std::size_t i = 1; i < m; ++i) {
                const double x = xs[i];
                if (!(std::abs(x - before) < 1e-6))
                    xs[left++] = x;
                before = x;
            }
            m = left;
        }
        if (m < 2)
            continue;
        COLORREF colour = base;
        if (shaded) {
            // Truncated steps.
            const float k = float(row - yT);
            colour = PlainRgb(from[0] + toward[0] * int(k * delta[0]),
                from[1] + toward[1] * int(k * delta[1]), from[2] + toward[2] * int(k * delta[2]));
        }
        // The row's runs: its crossings two by two.
        work.MakeRoom(m / 2);
        ScanWork::Run* run = work.rows.data() + work.runCount;
        CPoint3D* ends = work.ends.data() + 2 * work.runCount;
        for (std::size_t i = 0; i + 1 < m; i += 2) {
            *run++ = ScanWork::Run { row, colour };
            *ends++ = CPoint3D(xs[i], Y, 0.0);
            *ends++ = CPoint3D(xs[i + 1], Y, 0.0);
        }
        work.runCount += m / 2;
    }
    const std::size_t endCount = 2 * work.runCount;
    if (theta != 0.0) {
        // The runs' ends turned back about the pivot, as RotatePointsXY by
        // -theta turns them, with its sine and cosine taken once.
        const double turnCos = std::cos(-theta), turnSin = std::sin(-theta);
        CPoint3D* ends = work.ends.data();
        for (std::size_t i = 0; i < endCount; ++i) {
            const double x = ends[i].x - pivot.x;
            const double y = ends[i].y - pivot.y;
            ends[i].x = x * turnCos - y * turnSin + pivot.x;
            ends[i].y = x * turnSin + y * turnCos + pivot.y;
        }
    }
    // The runs' ends to the device in one go, then clipped and painted.
    if (work.device.size() < endCount)
        work.device.resize(endCount);
    // A view with no mapping leaves its device points alone: the runs then
    // start from the origin, as one converted by itself would.
    if (endCount > 0
        && !port.WorldToDeviceExact(work.ends.data(), work.device.data(), int(endCount)))
        std::fill_n(work.device.data(), endCount, CPoint3D());
    const double xmin = clip.left - 1, ymin = clip.top - 1, xmax = clip.right, ymax = clip.bottom;
    auto inside = [&](const CPoint3D& d) {
        return !(d.x < xmin) && !(d.x > xmax) && !(d.y < ymin) && !(d.y > ymax);
    };
    // Ends inside the box are what the clip would leave as they are.
    auto clipped = [&](CPoint3D& a, CPoint3D& b) {
        return !(inside(a) && inside(b)) && ClipSegmentToRect(a, b, xmin, ymin, xmax, ymax) != 0;
    };
    const CPoint3D* device = work.device.data();
    const ScanWork::Run* run = work.rows.data();
    const std::size_t runCount = work.runCount;
    if (theta == 0.0) {
        // A rectangle a run, on its row.
        runs.Reserve(runCount);
        RECT* rect = runs.rects.data();
        COLORREF* colour = runs.colours.data();
        std::size_t count = 0;
        for (std::size_t r = 0; r < runCount; ++r) {
            CPoint3D a = device[2 * r], b = device[2 * r + 1];
            if (clipped(a, b))
                continue;
            const int row = run[r].row;
            rect[count] = RECT { int(std::min(a.x, b.x)), row, int(std::max(a.x, b.x)), row + 1 };
            colour[count++] = run[r].colour;
        }
        runs.count = count;
    } else {
        for (std::size_t r = 0; r < runCount; ++r) {
            CPoint3D a = device[2 * r], b = device[2 * r + 1];
            if (!clipped(a, b))
                PaintRun(runs, run[r].colour, a, b, nearVertical);
        }
    }
    dc->FillSolidRects(runs.rects.data(), runs.colours.data(), int(runs.count));
}

void HatchInterior(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int n,
    const CDrawEntity& entity, int erase)
{
    // The pattern's scale and colour hold for the pattern only: the
    // entity's outline, drawn next, keeps its own dash cycle and colour.
    LineSettings& settings = CurrentLineSettings();
    const LineSettings saved = settings;
    settings.dashUnit = entity.GetHatchScale();
    points.resize(std::max(points.size(), std::size_t(n) + 1));
    const double a = entity.GetHatchAngle() * kPi / 180.0;
    points[std::size_t(n)] = CPoint3D(points[0].x + std::cos(a), points[0].y + std::sin(a), 0.0);
    const CAppContext& app = GetAppContext();
    const CString name = PatternNameOf(entity);
    COLORREF colour = entity.GetFillColor(0);
    // A pattern in the paper's colour would not show: it is drawn in the
    // paper's opposite, for this drawing only.
    if (!erase && strcasecmp(name, "WIN_SOLID") != 0
        && (colour & 0xFFFFFF) == (app.GetPaperColor() & 0xFFFFFF)) {
        const COLORREF paper = app.GetPaperColor();
        colour = PlainRgb(255 - GetRValue(paper), 255 - GetGValue(paper), 255 - GetBValue(paper))
            | 0x02000000;
    }
    if (IsSelected(entity))
        colour = app.GetSelectionColor();
    if (erase)
        colour = app.GetPaperColor();
    settings.drawColour = colour;
    CKrdHatch hatch(entity.GetDocument());
    hatch.Hatch(dc, view, points.data(), n + 1, name);
    settings = saved;
}

void SolidInterior(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int n,
    const CDrawEntity& entity, int erase)
{
    if (n < 3)
        return;
    std::vector<POINT> device(static_cast<std::size_t>(n));
    ViewPortOf(view).WorldToDevicePoints(points.data(), device.data(), n);
    dc->SetPolyFillMode(WINDING);
    CBrush brush(erase ? GetAppContext().GetPaperColor() : entity.GetFillColor(0));
    CBrush* oldBrush = dc->SelectObject(&brush);
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    dc->Polygon(device.data(), n);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

} // namespace

std::vector<GradientEffectBand> GradientEffectSweep(
    int dx, int dy, COLORREF first, COLORREF second, POINT* edge)
{
    std::vector<GradientEffectBand> sweep;
    const bool majorX = std::abs(dx) >= std::abs(dy);
    const int major = majorX ? dx : dy, minor = majorX ? dy : dx;
    const int steps = std::abs(major);
    auto at = [majorX](int alongMajor, int alongMinor) {
        return majorX ? POINT { alongMajor, alongMinor } : POINT { alongMinor, alongMajor };
    };
    if (edge)
        *edge = POINT {};
    if (steps == 0)
        return sweep;
    const double k = double(minor) / double(major);
    const double h = k >= 0.0 ? 0.5 : -0.5;
    const int majorStep = major > 0 ? 1 : -1;
    const int minorStep = minor > 0 ? 1 : -1;
    // The near edge: two pixels along the major axis, the minor one by the
    // slope (its sign whatever the direction).
    int m = int(std::trunc(2.0 * k + h));
    if (m == 0)
        m = k > 0.0 ? 1 : -1;
    if (edge)
        *edge = at(2 * majorStep, m);
    double delta[3];
    for (int c = 0; c < 3; ++c)
        delta[c] = std::abs(Channel(first, 8 * c) - Channel(second, 8 * c)) / double(steps);
    sweep.reserve(std::size_t(steps));
    int shifted = 0;
    int alongMajor = 0, alongMinor = 0;
    for (int step = 0; step < steps; ++step) {
        if (step > 0) {
            const int along = int(std::trunc(step * k + h));
            const int t = k > 0.0 ? along - shifted : along + shifted;
            if (t != 0)
                ++shifted;
            alongMajor += majorStep;
            alongMinor += std::abs(t) * minorStep;
        }
        int channel[3];
        for (int c = 0; c < 3; ++c) {
            const int a = Channel(first, 8 * c), b = Channel(second, 8 * c);
            const int change = int(std::trunc(step * delta[c]));
            channel[c] = b >= a ? b - change : b + change;
        }
        const POINT shift = at(alongMajor, alongMinor);
        sweep.push_back(
            GradientEffectBand { shift.x, shift.y, PlainRgb(channel[0], channel[1], channel[2]) });
    }
    return sweep;
}

void Draw3DEffect(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count, int typeCode,
    const CDrawEntity& entity, int erase)
{
    if (!dc)
        return;
    const int kind = entity.Get3DEffect();
    if (kind < kWireframe || kind > kShadowEffect)
        return;
    const int n = MakeOutline(view, points, count, typeCode);
    if (n < 1)
        return;
    points.resize(std::max(points.size(), std::size_t(2 * n)));
    PlaceCopy(points, n, entity, kind >= kGradientEffect);
    Draw3DEffectCopy(dc, view, points, n, entity, erase);
}

void Draw3DEffectCopy(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int n,
    const CDrawEntity& entity, int erase)
{
    const int kind = entity.Get3DEffect();
    if (!dc || n < 1 || points.size() < std::size_t(2 * n) || kind < kWireframe
        || kind > kShadowEffect)
        return;
    const CAppContext& app = GetAppContext();
    const bool selected = IsSelected(entity);
    auto paint = [&](COLORREF colour) {
        return erase ? app.GetPaperColor() : (selected ? app.GetSelectionColor() : colour);
    };
    if (kind == kWireframe) {
        DrawPolyline(dc, view, points.data(), n);
        DrawPolyline(dc, view, points.data() + n, n);
        for (int i = 0; i < n; ++i) {
            CPoint3D connector[2] = { points[std::size_t(i)], points[std::size_t(n + i)] };
            DrawPolyline(dc, view, connector, 2);
        }
        return;
    }
    std::vector<POINT> device(std::size_t(2 * n));
    ViewPortOf(view).WorldToDevicePoints(points.data(), device.data(), 2 * n);
    if (kind == kSolidEffect) {
        DrawSolidEffect(dc, device, n, paint(entity.Get3DEffectColor(0)));
    } else if (kind == kGradientEffect) {
        DrawGradientEffect(
            dc, device, n, paint(entity.Get3DEffectColor(0)), paint(entity.Get3DEffectColor(1)));
    } else {
        FillDevicePolygon(dc, device.data() + n, n, paint(kShadowGrey));
        FillDevicePolygon(dc, device.data(), n, paint(entity.GetColor()));
    }
}

int FillEntityInterior(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count,
    int typeCode, const CDrawEntity& entity, int erase)
{
    if (!dc)
        return 1;
    int n = MakeOutline(view, points, count, typeCode);
    if (n < 1)
        return 1;
    const CPoint3D& first = points[0];
    const CPoint3D& last = points[std::size_t(n - 1)];
    if (std::abs(last.x - first.x) > kClosedWithin || std::abs(last.y - first.y) > kClosedWithin) {
        points.resize(std::max(points.size(), std::size_t(n) + 2));
        points[std::size_t(n)] = points[0];
        ++n;
    }
    switch (entity.GetFillKind()) {
    case kTextureFill:
        return FillEntityTexture(dc, view, points, n, entity, erase);
    case kHatchFill:
        HatchInterior(dc, view, points, n, entity, erase);
        return 1;
    case kSolidFill:
        SolidInterior(dc, view, points, n, entity, erase);
        return 1;
    default:
        ScanLineFill(dc, view, points, n, entity, erase);
        return 1;
    }
}

int FillEntityTexture(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& outline, int count,
    const CDrawEntity& entity, int erase)
{
    if (!dc || count < 3)
        return 0;
    const CString name = PatternNameOf(entity);
    // A bare file name: nothing that could lead out of the texture folder.
    if (name.IsEmpty() || std::strstr(name, "..") || std::strchr(name, '/')
        || std::strchr(name, '\\'))
        return 0;
    // The user's textures first, then those shipped in the program folder.
    const CString path = FindTextureFile(name, GetAppContext().textureFolder);
    if (path.IsEmpty())
        return 0;
    const QImage texture(ToQString(path));
    if (texture.isNull())
        return 0;
    std::vector<POINT> device(static_cast<std::size_t>(count));
    ViewPortOf(view).WorldToDevicePoints(outline.data(), device.data(), count);
    CRgn region;
    if (!region.CreatePolygonRgn(device.data(), count, WINDING))
        return 0;
    if (erase) {
        CBrush paper(GetAppContext().GetPaperColor());
        dc->FillRgn(&region, &paper);
        return 1;
    }
    RECT box {};
    region.GetRgnBox(&box);
    const double scale = entity.GetHatchScale();
    // Below the smallest scale the picture is stretched over the outline's
    // box; otherwise it is tiled from the box's corner at its scaled size.
    QSize size(box.right - box.left, box.bottom - box.top);
    if (scale >= 0.0001) {
        const double width = std::clamp(texture.width() * scale, 1.0, 4096.0);
        const double height = std::clamp(texture.height() * scale, 1.0, 4096.0);
        size = QSize(int(width), int(height));
    }
    if (size.isEmpty())
        return 0;
    CBitmap bitmap;
    if (!bitmap.CreateFromImage(texture.scaled(size)))
        return 0;
    CBrush brush;
    if (!brush.CreatePatternBrush(&bitmap))
        return 0;
    const CPoint oldOrigin = dc->SetBrushOrg(box.left, box.top);
    dc->FillRgn(&region, &brush);
    dc->SetBrushOrg(oldOrigin.x, oldOrigin.y);
    return 1;
}

void DrawEntityEffect(CDC* dc, CViewPort* view, const CDrawEntity& entity, int erase)
{
    switch (entity.GetTypeCode()) {
    case kLineType:
    case kStarType:
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
    case kCurveType:
    case kBezierType:
    case kBezierCurveType:
    case kNewBezierType:
        break;
    default:
        return;
    }
    if (!dc || entity.Get3DEffect() == 0)
        return;
    ScratchPoints scratch;
    std::vector<CPoint3D>& points = scratch.Get();
    const int count = std::max<int>(entity.GetPointCount(), 0);
    points.assign(std::max<std::size_t>(std::size_t(count), 8), CPoint3D());
    const int n = std::max(entity.GetPoints(points.data(), count, 0), 0);
    Draw3DEffect(dc, view, points, n, entity.GetTypeCode(), entity, erase);
}
