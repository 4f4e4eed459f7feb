// The completions the document carries out itself: round box, clock,
// lightning bolt, the solids made while their command ran, and the axes of
// Circle/Ellipse.
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/shape_boxes.h"
#include "geometry/shape_boxes.h"
#include "geometry/smart_line_pieces.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLineKind = 1;
constexpr int kClockPoints = 13;
// The hands of the clock: the long one points at 3 o'clock, the short one,
// half as long, 120 degrees round from it.
constexpr double kShortHandDegrees = 120.0;

void EnsureRoom(std::vector<CPoint3D>& points, int count)
{
    if (int(points.size()) < count)
        points.resize(std::size_t(count));
}

CPoint3D FlatPoint(double x, double y)
{
    return CPoint3D(x, y, 0.0);
}

// A hand from the centre along t: its tip, the side at t turned back by a
// quarter over `width`, the tail, the other side, and the tip again.
void AddHand(CPoint3D* out, const CPoint3D& c, double tx, double ty, double width)
{
    out[0] = FlatPoint(c.x + tx, c.y + ty);
    out[1] = FlatPoint(c.x + ty / width, c.y - tx / width);
    out[2] = FlatPoint(c.x - tx / width, c.y - ty / width);
    out[3] = FlatPoint(c.x - ty / width, c.y + tx / width);
    out[4] = out[0];
}

} // namespace

int CKrdDoc::CompleteRoundBox(std::vector<CPoint3D>& points, int count)
{
    if (count < 2 || points.size() < 2)
        return 0;
    CPoint3D low, high;
    GetBoxCorners(CurrentRegularShapeFlag(), points.data(), &low, &high);
    const double width = high.x - low.x;
    const double height = high.y - low.y;
    CPoint3D outline[6] = { FlatPoint(high.x, low.y), FlatPoint(high.x, high.y),
        FlatPoint(low.x, high.y), FlatPoint(low.x, low.y), FlatPoint(high.x, low.y),
        // Where the rounding of the corners is held.
        FlatPoint(high.x - width / 10, low.y + height / 10) };
    AddEntity(kRoundBoxType, outline, 6, "");
    return 1;
}

int CKrdDoc::CompleteClock(std::vector<CPoint3D>& points, int count)
{
    if (count < 2 || points.size() < 2)
        return 0;
    // The box becomes the square of its larger side from its top-left corner.
    CPoint3D& first = points[0];
    CPoint3D& second = points[1];
    const double side = std::max(std::fabs(first.x - second.x), std::fabs(first.y - second.y));
    first.x = std::min(first.x, second.x);
    first.y = std::max(first.y, second.y);
    second.x = first.x + side;
    second.y = first.y - side;

    const double r = side / 2;
    const CPoint3D c = FlatPoint(first.x + r, first.y - r);
    EnsureRoom(points, kClockPoints);
    CPoint3D* out = points.data();
    out[0] = c;
    out[1] = FlatPoint(c.x + r, c.y);
    out[2] = FlatPoint(c.x, c.y + r);
    AddHand(out + 3, c, r, 0.0, 8.0);
    const double angle = kShortHandDegrees * std::acos(-1.0) / 180.0;
    AddHand(out + 8, c, r / 2 * std::cos(angle), r / 2 * std::sin(angle), 4.0);
    return AddEntity(kClockType, out, kClockPoints, "");
}

int CKrdDoc::CompleteLightningBolt(const std::vector<CPoint3D>& points, int count)
{
    std::vector<CPoint3D> bolt;
    int n = 0;
    if (count > int(points.size()) || !GenerateLightningBoltPoints(points.data(), count, bolt, &n))
        return 0;
    return AddEntity(kLineKind, bolt.data(), n, "");
}

int CKrdDoc::CompleteSolid(std::vector<CPoint3D>&, int count)
{
    if (count < 2 || m_commandStartId < 0)
        return 0;
    if (CEntity* solid = GetEntity(m_commandStartId))
        solid->CenterReferencePoint();
    return 1;
}

void CKrdDoc::PrepareEllipsePoints(CViewPort*, std::vector<CPoint3D>& points, int& count)
{
    if (count >= 2 && int(points.size()) >= count) {
        const CPoint3D box[2] = { points[0], points[std::size_t(count - 1)] };
        CPoint3D low, high;
        GetBoxCorners(CurrentRegularShapeFlag(), box, &low, &high);
        const double cx = (low.x + high.x) / 2;
        const double cy = (low.y + high.y) / 2;
        EnsureRoom(points, 3);
        points[0].x = cx, points[0].y = cy;
        points[1].x = high.x, points[1].y = cy;
        points[2].x = cx, points[2].y = low.y;
    }
    EnsureRoom(points, 3);
    count = 3;
}
