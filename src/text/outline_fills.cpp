// The outlines of a character as pixels: its region (contours that add or
// cut holes), a solid fill of it, and the row-by-row filler of closed
// polylines with a flat colour or a gradient.
#include "text/kd_text.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/point_arrays.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "render/bezier.h"
#include "render/polyline.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A closed cubic contour as a device polygon: each segment cut into steps
// of about two pixels along its control polygon.
std::vector<POINT> DevicePolygon(const CViewPort& view, const CPoint3D* contour, int size)
{
    // A negative size would wrap to a huge count when cast to size_t, so it becomes zero; the
    // guards and the loop below then do nothing and the polygon comes back empty.
    std::vector<CPoint3D> device(std::size_t(std::max(size, 0)));
    if (size > 0)
        view.WorldToDeviceExact(contour, device.data(), size);
    std::vector<POINT> polygon;
    // Far outside any window a point only needs to stay on its side: kept
    // within what a LONG holds.
    auto add = [&](double x, double y) {
        constexpr double kFar = 1.0e8;
        const POINT p { LONG(std::lround(std::clamp(x, -kFar, kFar))),
            LONG(std::lround(std::clamp(y, -kFar, kFar))) };
        // Neighbouring points that round to the same pixel are stored once. A contour that shrinks
        // to a single pixel gives one point, which BuildOutlineRegion then skips for having fewer
        // than three.
        if (polygon.empty() || polygon.back().x != p.x || polygon.back().y != p.y)
            polygon.push_back(p);
    };
    if (size > 0)
        add(device[0].x, device[0].y);
    // Segments share their end points: 7 points make two segments, 0 to 3 and 3 to 6. Points left
    // over at the end that do not complete a segment are ignored.
    for (int i = 0; i + 3 < size; i += 3) {
        const CPoint3D& a = device[std::size_t(i)];
        const CPoint3D& b = device[std::size_t(i) + 1];
        const CPoint3D& c = device[std::size_t(i) + 2];
        const CPoint3D& d = device[std::size_t(i) + 3];
        // The control polygon is never shorter than its curve, so its length is a cheap upper
        // bound. A reach of 31 pixels gives 16 steps, a reach of 0 still gives one, and above 128
        // the limit of 64 holds and the steps grow longer.
        const double reach = std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y)
            + std::hypot(d.x - c.x, d.y - c.y);
        const int steps = std::clamp(int(std::ceil(reach / 2.0)), 1, 64);
        // Starts at 1 because the point at t = 0 was added by the segment before or by the first
        // add. At k = steps, t is exactly 1 and the segment's end point is hit.
        for (int k = 1; k <= steps; ++k) {
            const double t = double(k) / steps;
            const double s = 1 - t;
            const double x
                = s * s * s * a.x + 3 * s * s * t * b.x + 3 * s * t * t * c.x + t * t * t * d.x;
            const double y
                = s * s * s * a.y + 3 * s * s * t * b.y + 3 * s * t * t * c.y + t * t * t * d.y;
            add(x, y);
        }
    }
    return polygon;
}

} // namespace

void CKdText::BuildOutlineRegion(CDC*, CViewPort* view, int contourCount, const int* sizes,
    const CPoint3D* contours, CRgn* result)
{
    // CombineRgn needs an existing region as its destination. A region the caller passes with
    // content is kept, and the contours are combined into it.
    if (!result->GetSafeHandle())
        result->CreateRectRgn(0, 0, 0, 0);
    const CViewPort& port = ViewPortOf(view);
    // Far from usual coordinates, so that the first contour is not taken for one that encloses an
    // earlier one.
    POINT previous { -99999, -99999 };
    const CPoint3D* contour = contours;
    // The step runs on continue as well, so a skipped contour is still passed over; sizes[k] has
    // to be read before k goes up.
    for (int k = 0; k < contourCount; contour += sizes[k], ++k) {
        const std::vector<POINT> polygon = DevicePolygon(port, contour, sizes[k]);
        if (polygon.size() < 3)
            continue;
        CRgn shape;
        if (!shape.CreatePolygonRgn(polygon.data(), int(polygon.size()), ALTERNATE))
            continue;
        POINT first {};
        port.WorldToDevicePoints(contour, &first, 1);
        // The start point of the contour decides how it combines. Inside the region so far, the
        // contour is a hole and is cut out. If it instead holds the start of the last contour
        // used, the outer one came after the inner: for a ring given inner first, the result
        // becomes the outer shape less the inner.
        if (result->PtInRegion(first)) {
            result->CombineRgn(result, &shape, RGN_DIFF);
        } else if (shape.PtInRegion(previous)) {
            CRgn enclosing;
            enclosing.CombineRgn(&shape, result, RGN_DIFF);
            result->CopyRgn(&enclosing);
        } else {
            // A point on the outline of what came before: one of its
            // diagonal neighbours says whether it lies in it.
            static constexpr int kNeighbours[4][2] = { { 1, 1 }, { -1, 1 }, { -1, -1 }, { 1, -1 } };
            bool inside = false;
            for (const auto& n : kNeighbours)
                inside = inside || result->PtInRegion(first.x + n[0], first.y + n[1]);
            result->CombineRgn(result, &shape, inside ? RGN_DIFF : RGN_OR);
        }
        previous = first;
    }
    // A region set in m_pTargetRegion goes before the screen region of the entity. The result is
    // added to the target, which is not emptied here, so the shapes of successive calls add up.
    CRgn* target = m_pTargetRegion;
    if (!target && m_pDoc) {
        if (CEntity* entity = m_pDoc->GetEntity(m_nEntityId))
            target = entity->GetScreenRegion();
    }
    if (target && target != result) {
        if (!target->GetSafeHandle())
            target->CreateRectRgn(0, 0, 0, 0);
        target->CombineRgn(target, result, RGN_OR);
    }
}

void CKdText::FillOutline(
    CDC* dc, CViewPort* view, int contourCount, const int* sizes, const CPoint3D* contours)
{
    const COLORREF color
        = m_nPaperColor ? GetAppContext().GetPaperColor() : m_textEntity.GetFillColor(0);
    CBrush brush(color);
    CRgn region;
    // Built before the test of dc, because BuildOutlineRegion also adds to the target region: a
    // call without a context still updates that.
    BuildOutlineRegion(dc, view, contourCount, sizes, contours, &region);
    if (!dc)
        return;
    // The region is the view's, whose points the context maps.
    dc->FillLogicalRgn(&region, &brush);
    const CPoint3D* contour = contours;
    std::vector<CPoint3D> piece;
    for (int k = 0; k < contourCount; contour += sizes[k], ++k) {
        piece.assign(contour, contour + sizes[k]);
        DrawBezierCurve(dc, view, piece, sizes[k], LineTypeChoice {});
    }
}

// Fills closed polylines row by row. For a gradient the points are first turned so that the colour
// changes only from row to row; each span found is turned back before it is painted. The caller's
// arrays are changed: open pieces gain a closing point, and the points stay turned.
void CKdText::GradientFillOutline(CDC* dc, std::vector<CPoint3D>& points, std::vector<int>& lengths,
    int* pointCount, int pieceCount)
{
    if (!dc || pieceCount <= 0 || int(lengths.size()) < pieceCount)
        return;
    const CViewPort& view = ViewPortOf(m_pView);
    // Outlines first, then every open piece is closed in place.
    int at = 0;
    for (int i = 0; i < pieceCount; ++i) {
        const int n = lengths[std::size_t(i)];
        if (n <= 0 || at + n > int(points.size()))
            return;
        std::vector<CPoint3D> piece(points.begin() + at, points.begin() + at + n);
        const CPoint3D a = piece.front();
        const CPoint3D b = piece.back();
        const bool open = std::fabs(a.x - b.x) > 1e-6 || std::fabs(a.y - b.y) > 1e-6;
        if (open)
            piece.push_back(a);
        DrawPolyline(dc, m_pView, piece.data(), int(piece.size()));
        if (open) {
            // The insertion moves all later pieces up by one, and the raised length keeps `at` in
            // step: with lengths 4 and 3, an open first piece becomes 5 and the second starts at
            // 5.
            points.insert(points.begin() + at + n, a);
            ++lengths[std::size_t(i)];
            ++*pointCount;
        }
        at += lengths[std::size_t(i)];
    }
    const int total = at;
    if (total <= 0)
        return;

    const bool gradient = m_textEntity.GetFillKind() == 2 && !m_nPaperColor;
    double angle = 0;
    if (gradient) {
        double direction = 0;
        VectorAngle(m_textEntity.GetGradientX(), m_textEntity.GetGradientY(), &direction);
        AngleDifference(direction, 3 * std::numbers::pi / 2, &angle);
        // A difference of a full circle is no turn. Setting it to exactly 0 matters, since the
        // tests below compare with 0 to choose the plain fill by rectangles.
        if (std::fabs(angle - 2 * std::numbers::pi) < 1e-6)
            angle = 0;
    }
    // Copied before the turn, because the spans have to be turned back about the same point.
    const CPoint3D pivot = points[0];
    if (angle != 0)
        RotatePointsXY(points.data(), total, angle, pivot);

    // Taken after the turn, since the rows run through the turned shape. The inverted start values
    // let the first point set all four limits.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int i = 0; i < total; ++i) {
        x0 = std::min(x0, points[std::size_t(i)].x);
        x1 = std::max(x1, points[std::size_t(i)].x);
        y0 = std::min(y0, points[std::size_t(i)].y);
        y1 = std::max(y1, points[std::size_t(i)].y);
    }
    CPoint3D box[2] = { CPoint3D(x0 - 0.5, y1, 0), CPoint3D(x1 + 0.5, y0, 0) };
    CPoint3D deviceBox[2];
    view.WorldToDeviceExact(box, deviceBox, 2);
    const int rowA = int(std::trunc(deviceBox[0].y + 0.5));
    const int rowB = int(std::trunc(deviceBox[1].y + 0.5));
    const int firstRow = std::min(rowA, rowB);
    const int lastRow = std::max(rowA, rowB);
    const int left = int(std::trunc(std::min(deviceBox[0].x, deviceBox[1].x) + 0.5));

    const CAppContext& app = GetAppContext();
    const COLORREF flat = m_nPaperColor   ? app.GetPaperColor()
        : m_textEntity.GetFillKind() == 0 ? m_textEntity.GetColor()
                                          : m_textEntity.GetFillColor(0);
    const COLORREF startColor = m_textEntity.GetFillColor(0);
    const COLORREF endColor = m_textEntity.GetFillColor(1);
    // One colour channel of a row, counted from firstRow. From 200 to 100 over 50 rows the step is
    // 2, so row 10 gets 200 - 20 = 180. Fractions are cut off.
    auto channel = [&](int shift, int row) {
        const int from = int((startColor >> shift) & 0xFF);
        const int to = int((endColor >> shift) & 0xFF);
        // One row has no steps: it takes the first colour.
        const int rows = lastRow - firstRow;
        const double step = rows > 0 ? std::fabs(double(to - from)) / rows : 0.0;
        const double value = from + (to >= from ? 1 : -1) * step * row;
        return std::clamp(int(value), 0, 255);
    };
    // With a turn nearer to a quarter than to none or a half, a span turned back runs more up and
    // down than across.
    const bool steep = (angle > std::numbers::pi / 4 && angle < 3 * std::numbers::pi / 4)
        || (angle > 5 * std::numbers::pi / 4 && angle < 7 * std::numbers::pi / 4);

    std::vector<double> crossings;
    for (int row = firstRow; row <= lastRow; ++row) {
        const COLORREF color = gradient ? RGB(channel(0, row - firstRow),
                                   channel(8, row - firstRow), channel(16, row - firstRow))
                                        : flat;
        CBrush brush(color);
        CPoint3D world;
        view.DeviceDoubleToWorld(CPoint3D(left, row, 0), &world);
        const double y = world.y;
        crossings.clear();
        int start = 0;
        for (int piece = 0; piece < pieceCount; ++piece) {
            const int n = lengths[std::size_t(piece)];
            // Wraps in both directions and leaves out the repeated last point: with n = 5 the span
            // is 4, so k = -1 gives point 3 and k = 5 gives point 1. The extra addition is needed
            // because % keeps the sign of a negative k.
            auto pointAt = [&](int k) -> const CPoint3D& {
                // Inside the closed piece, whose last point repeats its first.
                const int span = std::max(n - 1, 1);
                return points[std::size_t(start + ((k % span) + span) % span)];
            };
            for (int i = 0; i + 1 < n; ++i) {
                const CPoint3D& a = points[std::size_t(start + i)];
                const CPoint3D& b = points[std::size_t(start + i + 1)];
                const double da = a.y - y;
                const double db = b.y - y;
                if ((da > 1e-6 && db > 1e-6) || (da < -1e-6 && db < -1e-6))
                    continue;
                auto sameSide = [&](const CPoint3D& p, const CPoint3D& q) {
                    const double dp = p.y - y;
                    const double dq = q.y - y;
                    return (dp > 1e-6 && dq > 1e-6) || (dp < -1e-6 && dq < -1e-6);
                };
                // The edge starts on the row and both neighbours of that point lie on one side:
                // the outline only touches the row there and adds no crossing. The next test does
                // the same for the end point, so both edges at a tip leave it out.
                if (std::fabs(da) < 1e-6 && sameSide(pointAt(i - 1), pointAt(i + 1)))
                    continue;
                if (std::fabs(db) < 1e-6 && sameSide(a, pointAt(i + 2)))
                    continue;
                // An edge along the row has no single crossing and would divide by zero below. The
                // edges that meet its ends give their own crossings.
                if (std::fabs(b.y - a.y) < 1e-6)
                    continue;
                // For an edge from (10, 0) to (20, 40) and y = 10 this is 10 + 10 * 10 / 40 =
                // 12.5.
                crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
            }
            start += n;
        }
        std::sort(crossings.begin(), crossings.end());
        // Where the outline passes through the row at a corner, both edges report the same x. Kept
        // twice, it would shift the pairing of all crossings after it.
        std::vector<double> merged;
        for (double x : crossings)
            if (merged.empty() || x - merged.back() >= 1e-6)
                merged.push_back(x);
        // Crossings of all pieces are paired together, which leaves holes open: 10, 20, 30, 40
        // fills 10 to 20 and 30 to 40. An odd one at the end is dropped.
        for (std::size_t k = 0; k + 1 < merged.size(); k += 2) {
            CPoint3D ends[2] = { CPoint3D(merged[k], y, 0), CPoint3D(merged[k + 1], y, 0) };
            if (angle != 0)
                RotatePointsXY(ends, 2, -angle, pivot);
            CPoint3D device[2];
            view.WorldToDeviceExact(ends, device, 2);
            if (angle == 0) {
                const int xa = int(std::trunc(device[0].x + 0.5));
                const int xb = int(std::trunc(device[1].x + 0.5));
                // FillRect leaves out the right and bottom edges, so row + 1 paints exactly one
                // row and a span of no width paints nothing.
                const CRect rect(std::min(xa, xb), row, std::max(xa, xb), row + 1);
                dc->FillRect(&rect, &brush);
                continue;
            }
            // A turned span: walked a pixel at a time along its longer axis,
            // two pixels thick so that neighbouring rows leave no gaps.
            const double dx = device[1].x - device[0].x;
            const double dy = device[1].y - device[0].y;
            const int steps = int(std::ceil(steep ? std::fabs(dy) : std::fabs(dx)));
            // A span without extent along the walked axis becomes one pixel; the walk below would
            // divide by zero.
            if (steps == 0) {
                const int xa = int(std::trunc(device[0].x + 0.5));
                const int ya = int(std::trunc(device[0].y + 0.5));
                const CRect rect(xa, ya, xa + 1, ya + 1);
                dc->FillRect(&rect, &brush);
                continue;
            }
            for (int step = 0; step <= steps; ++step) {
                const double t = double(step) / steps;
                const int px = int(std::floor(device[0].x + dx * t + 0.5));
                const int py = int(std::floor(device[0].y + dy * t + 0.5));
                // The second pixel lies across the direction of the walk: to the right when steep,
                // otherwise below.
                const CRect rect
                    = steep ? CRect(px, py, px + 2, py + 1) : CRect(px, py, px + 1, py + 2);
                dc->FillRect(&rect, &brush);
            }
        }
    }
}
