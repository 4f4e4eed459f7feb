/*
 * Snaps connector ends to box sides, tests routes against boxes and builds right-angled detours
 * between two attachments. A detour is worked out in a frame fixed to the start: the end point is
 * moved into it, a table tells which way the end faces there, a path shape is laid out in local
 * coordinates, and its points are moved back to world coordinates. FractionAlongSide and
 * PointOnSide undo each other for points on a side with length. The functions share no state;
 * results go to the caller's arguments.
 */
#include "geometry/connector_route.h"

#include "geometry/line_intersection.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

int SnapPointToBoxSide(
    CPoint3D& point, const CPoint3D& minimum, const CPoint3D& maximum, double limit)
{
    // The first corner is repeated as a fifth entry so that the left side, i = 3, can read its end
    // at i + 1.
    const double xs[5] = { minimum.x, maximum.x, maximum.x, minimum.x, minimum.x };
    const double ys[5] = { minimum.y, minimum.y, maximum.y, maximum.y, minimum.y };
    // Side i runs from corner i to corner i + 1: bottom, right, top, left.
    constexpr int kCodes[4] = { kSideBottom, kSideRight, kSideTop, kSideLeft };
    double best = 1.0e10;
    int found = -1;
    for (int i = 0; i < 4; ++i) {
        double fx = 0.0, fy = 0.0;
        // A side without a foot on it is skipped, so a point diagonally off a corner snaps to
        // nothing, however near it is.
        if (PerpendicularFoot(xs[i], ys[i], xs[i + 1], ys[i + 1], point.x, point.y, &fx, &fy) <= 0)
            continue;
        double dx = 0.0, dy = 0.0, distance = 0.0;
        PointDelta2D(point, CPoint3D(fx, fy, point.z), &dx, &dy, &distance);
        // At the centre of a square the four distances tie and the left side is taken.
        if (distance <= best) {
            best = distance;
            found = i;
        }
    }
    if (found < 0 || best > limit)
        return kNoSide;
    // Only the coordinate across the side changes, and it takes the box's own value rather than
    // the computed foot, so rounding cannot leave the point beside the edge.
    switch (kCodes[found]) {
    case kSideBottom:
        point.y = minimum.y;
        break;
    case kSideRight:
        point.x = maximum.x;
        break;
    case kSideTop:
        point.y = maximum.y;
        break;
    default:
        point.x = minimum.x;
        break;
    }
    return kCodes[found];
}

// On the bottom of a box with left 10 and width 40, x = 20 gives 10 / 40 = 0.25. Vertical sides
// measure from the lower edge, top - height.
double FractionAlongSide(const EntityBox& box, int side, double x, double y)
{
    const bool across = side == kSideBottom || side == kSideTop;
    const double length = across ? box.width : box.height;
    const double offset = across ? x - box.left : y - (box.top - box.height);
    const double along = offset / length;
    // Written as a negated test so that a NaN length fails it too. The finite check has to come
    // before the clamp, which would let a NaN through.
    if (!(length > 0.0) || !std::isfinite(along))
        return 0.5;
    return std::clamp(along, 0.0, 1.0);
}

void PointOnSide(const EntityBox& box, int side, double along, CPoint3D& point)
{
    const double bottom = box.top - box.height;
    switch (side) {
    case kSideLeft:
        point.x = box.left, point.y = bottom + along * box.height;
        break;
    case kSideRight:
        point.x = box.left + box.width, point.y = bottom + along * box.height;
        break;
    case kSideBottom:
        point.x = box.left + along * box.width, point.y = bottom;
        break;
    default:
        point.x = box.left + along * box.width, point.y = box.top;
        break;
    }
}

// Each side is a quarter-turn rotation without mirroring. With a left attachment at (10, 5), world
// (7, 5) becomes (0, 3), three units outwards, and direction 1 turns (0, 3) back into (7, 5).
void TransformAttachFrame(int direction, const ConnectorAttach& attach, CPoint3D& point)
{
    const double ax = attach.x, ay = attach.y, px = point.x, py = point.y;
    double x = px, y = py;
    if (direction == 0) {
        switch (attach.side) {
        case kSideLeft:
            x = py - ay, y = ax - px;
            break;
        case kSideRight:
            x = ay - py, y = px - ax;
            break;
        case kSideBottom:
            x = ax - px, y = ay - py;
            break;
        default:
            x = px - ax, y = py - ay;
            break;
        }
    } else {
        // (px, py) is (u, v) here.
        switch (attach.side) {
        case kSideLeft:
            x = ax - py, y = ay + px;
            break;
        case kSideRight:
            x = ax + py, y = ay - px;
            break;
        case kSideBottom:
            x = ax - px, y = ay - py;
            break;
        default:
            x = ax + px, y = ay + py;
            break;
        }
    }
    point.x = x;
    point.y = y;
}

// The test is cautious: a bent route around a corner can count as blocked although no segment
// enters the box. No points means clear.
bool IsRouteClear(const CPoint3D* points, int count, const EntityBox& box, double margin)
{
    if (count < 1)
        return true;
    double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    const double left = box.left + margin;
    const double right = box.left + box.width - margin;
    const double top = box.top - margin;
    const double bottom = box.top - box.height + margin;
    return minX > right || minY > top || maxX < left || maxY < bottom;
}

namespace {

// The end's side seen from the start's frame, in the sides' coding.
constexpr int kSideInStartFrame[4][4] = {
    { 3, 2, 0, 1 },
    { 2, 3, 1, 0 },
    { 1, 0, 3, 2 },
    { 0, 1, 2, 3 },
};

// Other values, kNoSide included, count as top, which keeps the table index in range.
int ValidSide(int side)
{
    return side >= 0 && side < 4 ? side : kSideTop;
}

} // namespace

int BuildConnectorDetour(const ConnectorAttach& start, const ConnectorAttach& end, CPoint3D* out)
{
    ConnectorAttach from = start;
    from.side = ValidSide(from.side);
    CPoint3D local(end.x, end.y, 0.0);
    TransformAttachFrame(0, from, local);
    const double lu = local.x, lv = local.y;
    // 3 means the end faces the same way as the start, 2 the opposite way, 0 to the start's left
    // and 1 to its right.
    const int t = kSideInStartFrame[from.side][ValidSide(end.side)];

    double u[6] = {}, v[6] = {};
    int n = 0;
    const auto add = [&](double pu, double pv) {
        u[n] = pu;
        v[n] = pv;
        ++n;
    };
    // Straight out to the end's level, then across into it: three points.
    const auto corner = [&] {
        add(0, 0);
        add(0, lv);
        add(lu, lv);
    };
    const auto side = [&](double k) {
        // The upright normally runs 4 beyond the end on the side it faces. When the end lies up to
        // 20 behind the start's axis, it runs 4 past that axis instead: with k = 1, lu = -10 gives
        // 4, but lu = -30 gives -26.
        const double x2 = (-20.0 <= k * lu && k * lu < 0.0) ? 4.0 * k : lu + 4.0 * k;
        add(0, 0);
        add(0, 4);
        add(x2, 4);
        add(x2, lv);
        add(lu, lv);
    };
    // Six points, the most any shape adds, approaching the end from 4 above (k = 1) or 4 below (k
    // = -1). The upright goes halfway when that is over 20 away, so lu = 60 gives 30; otherwise it
    // stands 20 to one side, so lu = 10 with lv = 30 gives -20.
    const auto loop = [&](double k) {
        const double h = lu / 2.0;
        double x2 = 0.0;
        if (std::fabs(h) > 20.0)
            x2 = h;
        else if (lv >= 0.0)
            x2 = lu > 0.0 ? -20.0 : 20.0;
        else
            x2 = lu > 0.0 ? 20.0 : -20.0;
        add(0, 0);
        add(0, 4);
        add(x2, 4);
        add(x2, lv + 4.0 * k);
        add(lu, lv + 4.0 * k);
        add(lu, lv);
    };
    switch (t) {
    case 0:
        if (lv > 0.0 && lu > 0.0)
            corner();
        else
            side(-1.0);
        break;
    case 1:
        if (lv > 0.0 && lu <= 0.0)
            corner();
        else
            side(1.0);
        break;
    case 2:
        if (lv > 0.0) {
            add(0, 0);
            add(0, 4);
            add(lu, 4);
            add(lu, lv);
        } else {
            loop(-1.0);
        }
        break;
    default:
        if (std::fabs(lu) > 20.0) {
            // The crossing runs 4 above the higher of the two ends: lv = 30 gives 34, lv = -15
            // gives 4.
            const double h = lv > 0.0 ? lv : 0.0;
            add(0, 0);
            add(0, h + 4.0);
            add(lu, h + 4.0);
            add(lu, lv);
        } else {
            loop(1.0);
        }
        break;
    }
    for (int i = 0; i < n; ++i) {
        CPoint3D p(u[i], v[i], 0.0);
        TransformAttachFrame(1, from, p);
        out[i].x = p.x;
        out[i].y = p.y;
    }
    return n;
}
