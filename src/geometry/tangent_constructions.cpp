// Tangent lines and tangent circles in the plane.
#include "geometry/tangent_constructions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kQuarterTurn = 1.5707963267949;

// Results are built through this, so they lie at z = 0 whatever z the inputs carry.
CPoint3D Flat(double x, double y)
{
    return CPoint3D(x, y, 0.0);
}

// Ignores z, so picks and centres at different heights are compared by their plan positions alone.
double Distance(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

bool Finite(const CPoint3D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The last gate of most constructions: an overflow or a NaN from degenerate input turns into a 0
// return. By then *out has been written, so callers must go by the return value.
bool FiniteResult(const TangentCircleResult& r)
{
    return Finite(r.centre) && Finite(r.rim);
}

// Rotation about the origin.
CPoint3D Rotate(const CPoint3D& p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return Flat(p.x * c - p.y * s, p.x * s + p.y * c);
}

// The working frame of the constructions with a line: translated by -origin,
// turned by -angle, mirrored in x when asked.
struct Frame {
    CPoint3D origin;
    double angle = 0.0;
    bool mirrored = false;

    // Moves, then turns, then mirrors. Lengths are unchanged by all three steps, so radii and
    // distances measured in the frame hold outside it too.
    CPoint3D In(const CPoint3D& p) const
    {
        CPoint3D q = Rotate(Flat(p.x - origin.x, p.y - origin.y), -angle);
        if (mirrored)
            q.y = -q.y;
        return q;
    }
    // Undoes In step by step in reverse order; the mirroring has to come off before the turn,
    // because it was applied in the turned axes.
    CPoint3D Out(CPoint3D p) const
    {
        if (mirrored)
            p.y = -p.y;
        const CPoint3D q = Rotate(p, angle);
        return Flat(q.x + origin.x, q.y + origin.y);
    }
};

// The angle of the direction from the frame's origin to `foot` (a point of
// the line through the origin), so that the line becomes the x-axis with
// `foot` on its positive side; the line's own direction when the foot lies
// at the origin.
double FrameAngle(const CPoint3D& foot, const CPoint3D& lineDirection)
{
    const double length = std::hypot(foot.x, foot.y);
    // A foot closer to the origin than this gives a direction made mostly of rounding noise.
    if (length > 0.001)
        return std::atan2(foot.y, foot.x);
    return std::atan2(lineDirection.y, lineDirection.x);
}

} // namespace

// Finds where the tangents from a point touch the circle, using the chord that joins the two touch
// points. Seen from the centre towards the point, `first` is on the right and `second` on the
// left. Both stay unwritten when the result is 0.
int TangentPointsFromPoint(
    const PlaneCircle& circle, const CPoint3D& from, CPoint3D* first, CPoint3D* second)
{
    const CPoint3D& c = circle.centre;
    const double r = circle.radius;
    const double dx = from.x - c.x, dy = from.y - c.y;
    const double d = std::hypot(dx, dy);
    if (!(d > 0.0) || !std::isfinite(d))
        return 0;
    // Distance from the centre to that chord, by similar triangles; h is half the chord. With r =
    // 3 and d = 5, t = 9 / 5 = 1.8 and h = sqrt(9 - 3.24) = 2.4.
    const double t = r * r / d;
    // t < r is the same as d > r, so a point on or inside the circle fails here, as does a zero
    // radius.
    if (!(t < r))
        return 0;
    const double h = std::sqrt(r * r - t * t);
    const double ux = dx / d, uy = dy / d;
    *first = Flat(c.x + t * ux + h * uy, c.y + t * uy - h * ux);
    *second = Flat(c.x + t * ux - h * uy, c.y + t * uy + h * ux);
    return 1;
}

// Tries the four common tangents and keeps the one whose touch points have the smallest summed
// distance to the two picks. A tie keeps the earlier one in the sign table.
int NearestCommonTangent(const PlaneCircle& first, const PlaneCircle& second,
    const CPoint3D& nearFirst, const CPoint3D& nearSecond, CPoint3D* onFirst, CPoint3D* onSecond)
{
    const CPoint3D& c1 = first.centre;
    const CPoint3D& c2 = second.centre;
    const double r1 = first.radius, r2 = second.radius;
    const double distance = Distance(c1, c2);
    if (!(distance > 0.0) || !(r1 > 0.0) || !(r2 > 0.0))
        return 0;
    const double alpha = std::atan2(c2.y - c1.y, c2.x - c1.x);
    // The two outer tangents (1 and 3) and the two crossing ones (2 and 4).
    const double signs[4][2] = { { 1, 1 }, { -1, 1 }, { -1, -1 }, { 1, -1 } };
    bool found = false;
    double best = 0.0;
    for (const auto& sign : signs) {
        // Radii with a sign: both touch points are measured along one shared normal, so equal
        // signs put the circles on the same side of the tangent and unequal signs on opposite
        // sides.
        const double rho1 = sign[0] * r1, rho2 = sign[1] * r2;
        const double s = (rho2 - rho1) / distance;
        // This tangent does not exist, and asin would give NaN. For radii 1 and 2 at distance 2.5
        // the crossing pair has |s| = 3 / 2.5 = 1.2 and drops out, while the outer pair has 0.4
        // and stays.
        if (std::fabs(s) > 1.0)
            continue;
        // Direction of the shared normal. It makes the line between the touch points perpendicular
        // to the normal, which requires cos(beta - alpha) = (rho1 - rho2) / distance = -s.
        const double beta = std::asin(s) + alpha + kQuarterTurn;
        const CPoint3D t1 = Flat(c1.x + rho1 * std::cos(beta), c1.y + rho1 * std::sin(beta));
        const CPoint3D t2 = Flat(c2.x + rho2 * std::cos(beta), c2.y + rho2 * std::sin(beta));
        const double score = Distance(nearFirst, t1) + Distance(nearSecond, t2);
        if (!found || score < best) {
            found = true;
            best = score;
            *onFirst = t1;
            *onSecond = t2;
        }
    }
    return found ? 1 : 0;
}

// Returns the number of meeting points. Seen from a's centre towards b's, out[0] is on the left
// and out[1] on the right. Concentric circles give 0 even when their radii are equal.
int IntersectPlaneCircles(const PlaneCircle& a, const PlaneCircle& b, CPoint3D out[2])
{
    const double d = Distance(a.centre, b.centre);
    if (!(d > 0.0) || !std::isfinite(d))
        return 0;
    // Circles too far apart, or one inside the other without contact. Exact touching passes on to
    // the calculation.
    if (d > a.radius + b.radius || d < std::fabs(a.radius - b.radius))
        return 0;
    // Distance from a's centre to the line through both meeting points. Radii 3 and 4 at distance
    // 5 give (9 - 16 + 25) / 10 = 1.8, and then h = 2.4.
    const double along = (a.radius * a.radius - b.radius * b.radius + d * d) / (2.0 * d);
    // When the circles just touch, rounding can push the difference slightly below zero; the clamp
    // keeps sqrt from giving NaN.
    const double h = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
    const double ux = (b.centre.x - a.centre.x) / d, uy = (b.centre.y - a.centre.y) / d;
    const double mx = a.centre.x + along * ux, my = a.centre.y + along * uy;
    out[0] = Flat(mx - h * uy, my + h * ux);
    out[1] = Flat(mx + h * uy, my - h * ux);
    // At a single contact both slots hold the same point, so out[0] can be used for either count.
    return h > 0.0 ? 2 : 1;
}

// Treats a-b as an endless line, so the meeting points may lie beyond either end. They come in the
// order of the direction from a to b, half a chord to each side of the perpendicular foot.
int IntersectPlaneLineCircle(
    const CPoint3D& a, const CPoint3D& b, const PlaneCircle& circle, CPoint3D out[2])
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0) || !std::isfinite(length))
        return 0;
    const CPoint3D foot = PlanePerpendicularFoot(a, b, circle.centre);
    const double d = Distance(foot, circle.centre);
    if (d > circle.radius)
        return 0;
    const double h = std::sqrt(std::max(0.0, circle.radius * circle.radius - d * d));
    const double ux = dx / length, uy = dy / length;
    out[0] = Flat(foot.x - h * ux, foot.y - h * uy);
    out[1] = Flat(foot.x + h * ux, foot.y + h * uy);
    return h > 0.0 ? 2 : 1;
}

// Intersects the endless lines through the two point pairs. *out is written only on success, and a
// line whose two points coincide gives 0.
int IntersectPlaneLines(
    const CPoint3D& a0, const CPoint3D& a1, const CPoint3D& b0, const CPoint3D& b1, CPoint3D* out)
{
    const double ax = a1.x - a0.x, ay = a1.y - a0.y;
    const double bx = b1.x - b0.x, by = b1.y - b0.y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (!(la > 0.0) || !(lb > 0.0))
        return 0;
    // Equals la * lb times the sine of the angle between the lines, which is why the parallel test
    // below scales with both lengths and depends only on the angle.
    const double cross = ax * by - ay * bx;
    // Parallel within a relative 1e-12 of the two lengths.
    if (std::fabs(cross) <= 1e-12 * la * lb)
        return 0;
    // Position of the crossing along line a, in units of its length: 0 at a0, 1 at a1, and outside
    // that range when the crossing lies beyond the ends.
    const double t = ((b0.x - a0.x) * by - (b0.y - a0.y) * bx) / cross;
    const CPoint3D p = Flat(a0.x + t * ax, a0.y + t * ay);
    if (!Finite(p))
        return 0;
    *out = p;
    return 1;
}

// The foot is not limited to the stretch between a and b. If the two coincide, a itself is the
// answer, so the function has no failure return.
CPoint3D PlanePerpendicularFoot(const CPoint3D& a, const CPoint3D& b, const CPoint3D& p)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    if (!(lengthSquared > 0.0))
        return Flat(a.x, a.y);
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared;
    return Flat(a.x + t * dx, a.y + t * dy);
}

// Places the centre on the bisector of the angle formed by the two picked rays, at the distance
// where the given radius reaches both lines. Parallel lines give 0.
int CircleTangentToTwoLines(const CPoint3D& pickA, const CPoint3D& pickB, const CPoint3D& line1a,
    const CPoint3D& line1b, const CPoint3D& line2a, const CPoint3D& line2b, double radius,
    TangentCircleResult* out)
{
    CPoint3D corner;
    if (!IntersectPlaneLines(line1a, line1b, line2a, line2b, &corner))
        return 0;
    // Each ray runs from the corner through its pick.
    CPoint3D ray1 = line1b, ray2 = line2b;
    // A pick farther from this end than the corner is must lie on the other side of the corner, so
    // the ray takes the line's other end instead.
    if (Distance(pickA, ray1) > Distance(corner, ray1))
        ray1 = line1a;
    if (Distance(pickB, ray2) > Distance(corner, ray2))
        ray2 = line2a;
    double a1 = std::atan2(ray1.y - corner.y, ray1.x - corner.x);
    double a2 = std::atan2(ray2.y - corner.y, ray2.x - corner.x);
    // The difference of two atan2 results lies between -2 pi and 2 pi; adding 4 pi makes it
    // positive, so fmod yields the counter-clockwise turn from a1 to a2.
    double delta = std::fmod(a2 - a1 + 4.0 * kPi, 2.0 * kPi);
    // Takes the smaller of the two angles and starts from the other ray, so that a1 + delta / 2
    // still points into it. With a1 = 0 and a2 = 270 degrees, delta becomes 90, a1 becomes 270 and
    // the bisector 315.
    if (delta > kPi) {
        delta = 2.0 * kPi - delta;
        std::swap(a1, a2);
    }
    const double half = std::sin(delta / 2.0);
    // The rays coincide, so no circle fits between them and the division below would blow up.
    if (!(std::fabs(half) > 1e-12))
        return 0;
    // The radius is the side opposite half the angle, and the centre distance is the hypotenuse.
    // For a right angle and radius 1 this gives 1 / sin(45 degrees) = 1.414.
    const double d = radius / half;
    const double beta = a1 + delta / 2.0;
    const CPoint3D centre = Flat(corner.x + d * std::cos(beta), corner.y + d * std::sin(beta));
    if (!Finite(centre))
        return 0;
    out->centre = centre;
    // The rim point only carries the radius, to the right of the centre; it need not be a touch
    // point.
    out->rim = Flat(centre.x + radius, centre.y);
    return 1;
}

// A touching circle has its centre at a fixed distance from each given centre, so the candidates
// are the crossings of these distance circles. Among up to four pairings the centre nearest
// `reference` wins; `pickB` matters only for the ring case at the end.
int CircleTangentToTwoCircles(const PlaneCircle& first, const PlaneCircle& second, double radius,
    const CPoint3D& reference, const CPoint3D& pickB, TangentCircleResult* out)
{
    // The circles the centre runs on: grown by the radius, and shrunk when
    // the circle is larger than it.
    std::vector<PlaneCircle> around1 { { first.centre, first.radius + radius } };
    if (first.radius > radius)
        around1.push_back({ first.centre, first.radius - radius });
    std::vector<PlaneCircle> around2 { { second.centre, second.radius + radius } };
    if (second.radius > radius)
        around2.push_back({ second.centre, second.radius - radius });
    bool found = false;
    double best = 0.0;
    CPoint3D centre;
    for (const PlaneCircle& a : around1) {
        for (const PlaneCircle& b : around2) {
            CPoint3D meet[2];
            const int n = IntersectPlaneCircles(a, b, meet);
            if (n == 0)
                continue;
            // Of the two meeting points the one nearer the reference.
            CPoint3D candidate = meet[0];
            if (n == 2 && Distance(meet[1], reference) < Distance(meet[0], reference))
                candidate = meet[1];
            const double d = Distance(candidate, reference);
            if (!found || d < best) {
                found = true;
                best = d;
                centre = candidate;
            }
        }
    }
    if (found) {
        out->centre = centre;
        out->rim = Flat(centre.x + radius, centre.y);
        return FiniteResult(*out) ? 1 : 0;
    }
    // A ring between concentric circles exactly two radii wide holds the
    // circle at the second pick.
    const CPoint3D& c1 = first.centre;
    // Needs its own branch because the distance circles coincide instead of crossing. Radii 10 and
    // 6 with a new radius of 2 give 12 and 8 against 8 and 4: the two of radius 8 are the same
    // circle, with no single meeting point to choose.
    if (std::fabs(c1.x - second.centre.x) < 0.0001 && std::fabs(c1.y - second.centre.y) < 0.0001
        && std::fabs(std::fabs(first.radius - second.radius) - 2.0 * radius) < 0.01
        && Distance(pickB, c1) > 0.0) {
        // Along the ray from the centre through B, between the two circles
        // (B itself may lie a little off the second circle, as picked).
        const double away = Distance(pickB, c1);
        const double ux = (pickB.x - c1.x) / away, uy = (pickB.y - c1.y) / away;
        // Midway between the outlines: radii 10 and 6 put the centre 8 from the common centre,
        // which leaves 2 to each outline.
        const double middle = (first.radius + second.radius) / 2.0;
        out->centre = Flat(c1.x + ux * middle, c1.y + uy * middle);
        // Here the rim is the real touch point on the first circle, so the resulting radius is
        // half the ring's width, which may differ slightly from `radius`.
        out->rim = Flat(c1.x + ux * first.radius, c1.y + uy * first.radius);
        return FiniteResult(*out) ? 1 : 0;
    }
    return 0;
}

// Works like CircleTangentToTwoCircles, with the line shifted by the radius to either side in
// place of one set of distance circles. The line counts as endless, and the centre nearest
// `reference` wins.
int CircleTangentToLineCircle(const PlaneCircle& circle, const CPoint3D& line0,
    const CPoint3D& line1, double radius, const CPoint3D& reference, TangentCircleResult* out)
{
    const double dx = line1.x - line0.x, dy = line1.y - line0.y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0))
        return 0;
    // Left and right offsets of the line by the radius.
    const double nx = -dy / length * radius, ny = dx / length * radius;
    const CPoint3D offsets[2][2] = {
        { Flat(line0.x + nx, line0.y + ny), Flat(line1.x + nx, line1.y + ny) },
        { Flat(line0.x - nx, line0.y - ny), Flat(line1.x - nx, line1.y - ny) },
    };
    std::vector<PlaneCircle> around { { circle.centre, circle.radius + radius } };
    if (circle.radius > radius)
        around.push_back({ circle.centre, circle.radius - radius });
    bool found = false;
    double best = 0.0;
    CPoint3D centre;
    for (const auto& offset : offsets) {
        for (const PlaneCircle& a : around) {
            CPoint3D meet[2];
            const int n = IntersectPlaneLineCircle(offset[0], offset[1], a, meet);
            if (n == 0)
                continue;
            CPoint3D candidate = meet[0];
            if (n == 2 && Distance(meet[1], reference) < Distance(meet[0], reference))
                candidate = meet[1];
            const double d = Distance(candidate, reference);
            if (!found || d < best) {
                found = true;
                best = d;
                centre = candidate;
            }
        }
    }
    if (!found)
        return 0;
    out->centre = centre;
    out->rim = Flat(centre.x + radius, centre.y);
    return FiniteResult(*out) ? 1 : 0;
}

// Adds the unit vectors from v towards a and b, so the differing lengths of the arms do not
// matter: v = (0, 0), a = (2, 0), b = (0, 5) gives (1, 1). If the arms cancel exactly the result
// is v itself, and IntersectPlaneLines then rejects the line through the two.
int AngleBisectorPoint(const CPoint3D& v, const CPoint3D& a, const CPoint3D& b, CPoint3D* out)
{
    const double da = Distance(a, v), db = Distance(b, v);
    // Without a direction there is no bisector; *out receives the coinciding point, and the 0
    // tells callers not to use it.
    if (!(da > 0.0)) {
        *out = Flat(a.x, a.y);
        return 0;
    }
    if (!(db > 0.0)) {
        *out = Flat(b.x, b.y);
        return 0;
    }
    *out = Flat(
        v.x + (a.x - v.x) / da + (b.x - v.x) / db, v.y + (a.y - v.y) / da + (b.y - v.y) / db);
    return 1;
}

// Scores each circle by how far the reference points lie from its outline, summed, and returns the
// index of the lowest; ties keep the earlier one. It also returns 0 for an empty list, so callers
// check for candidates first.
int ChooseTangentCircle(const TangentCircleResult* candidates, int count,
    const CPoint3D* references, int referenceCount)
{
    double best = 10000000000.0;
    int chosen = 0;
    for (int i = 0; i < count; ++i) {
        const double r = Distance(candidates[i].centre, candidates[i].rim);
        double score = 0.0;
        for (int k = 0; k < referenceCount; ++k)
            score += std::fabs(Distance(candidates[i].centre, references[k]) - r);
        if (score < best) {
            best = score;
            chosen = i;
        }
    }
    return chosen;
}

int CircleTangentToParallelLines(const CPoint3D* references, int referenceCount,
    const CPoint3D lines[3][2], int search, TangentCircleResult* out)
{
    CPoint3D l[3][2] = { { lines[0][0], lines[0][1] }, { lines[1][0], lines[1][1] },
        { lines[2][0], lines[2][1] } };
    if (search) {
        // Slopes relative to the first line's steepness.
        const double dx0 = l[0][1].x - l[0][0].x, dy0 = l[0][1].y - l[0][0].y;
        // Slopes are taken as dy/dx or dx/dy, whichever keeps the first line's value within 1, so
        // steep lines compare as well as flat ones.
        const bool flat = std::fabs(dy0) <= std::fabs(dx0);
        double slopes[3];
        for (int i = 0; i < 3; ++i) {
            const double dx = l[i][1].x - l[i][0].x, dy = l[i][1].y - l[i][0].y;
            // A line of the other steepness gets a value far beyond 1, so it cannot match a line
            // whose slope was really computed.
            if (flat)
                slopes[i] = std::fabs(dy) > std::fabs(dx) ? 10000.0 : dy / dx;
            else
                slopes[i] = std::fabs(dx) > std::fabs(dy) ? 10000.0 : dx / dy;
            if (!std::isfinite(slopes[i]))
                return 0;
        }
        // Brings the parallel pair into slots 0 and 1 and the crossing line into slot 2, as the
        // steps below need; slopes within 0.01 count as parallel.
        if (std::fabs(slopes[0] - slopes[2]) < 0.01)
            std::swap(l[1], l[2]);
        else if (std::fabs(slopes[1] - slopes[2]) < 0.01)
            std::swap(l[0], l[2]);
        else if (std::fabs(slopes[0] - slopes[1]) > 0.01)
            return 0;
    }
    CPoint3D ia, ib;
    if (!IntersectPlaneLines(l[0][0], l[0][1], l[2][0], l[2][1], &ia)
        || !IntersectPlaneLines(l[1][0], l[1][1], l[2][0], l[2][1], &ib))
        return 0;
    // The two parallels practically coincide, which leaves no room for a circle between them.
    if (std::fabs(ia.x - ib.x) < 0.001 && std::fabs(ia.y - ib.y) < 0.001)
        return 0;
    // The mid-parallel: through the middle of the two crossings, along line 1.
    const CPoint3D middle = Flat((ia.x + ib.x) / 2.0, (ia.y + ib.y) / 2.0);
    const CPoint3D along
        = Flat(middle.x + (l[0][1].x - l[0][0].x), middle.y + (l[0][1].y - l[0][0].y));
    TangentCircleResult candidates[2];
    int count = 0;
    for (const CPoint3D& end : l[0]) {
        CPoint3D bisector, centre;
        // A bisector that misses the mid-parallel gives no candidate.
        if (!AngleBisectorPoint(ia, ib, end, &bisector)
            || !IntersectPlaneLines(ia, bisector, middle, along, &centre))
            continue;
        candidates[count++] = { centre, PlanePerpendicularFoot(l[0][0], l[0][1], centre) };
    }
    if (count == 0)
        return 0;
    *out = candidates[ChooseTangentCircle(candidates, count, references, referenceCount)];
    return FiniteResult(*out) ? 1 : 0;
}

// Three lines in general position form a triangle, and the picks decide between its inscribed
// circle and one touching a side from outside. Parallel pairs go to CircleTangentToParallelLines,
// which wants the parallel pair first; hence the reordered copies.
int CircleTangentToThreeLines(
    const CPoint3D picks[3], const CPoint3D lines[3][2], TangentCircleResult* out)
{
    CPoint3D i12, i13, i23;
    if (!IntersectPlaneLines(lines[0][0], lines[0][1], lines[1][0], lines[1][1], &i12))
        return CircleTangentToParallelLines(picks, 2, lines, 0, out);
    if (!IntersectPlaneLines(lines[0][0], lines[0][1], lines[2][0], lines[2][1], &i13)) {
        const CPoint3D refs[2] = { picks[0], picks[2] };
        const CPoint3D order[3][2] = { { lines[0][0], lines[0][1] }, { lines[2][0], lines[2][1] },
            { lines[1][0], lines[1][1] } };
        return CircleTangentToParallelLines(refs, 2, order, 0, out);
    }
    if (!IntersectPlaneLines(lines[1][0], lines[1][1], lines[2][0], lines[2][1], &i23)) {
        const CPoint3D refs[2] = { picks[1], picks[2] };
        const CPoint3D order[3][2] = { { lines[1][0], lines[1][1] }, { lines[2][0], lines[2][1] },
            { lines[0][0], lines[0][1] } };
        return CircleTangentToParallelLines(refs, 2, order, 0, out);
    }
    // For a pick on its line, lying in the box spanned by two corners is the same as lying on that
    // side of the triangle, corners included.
    auto inBox = [](const CPoint3D& a, const CPoint3D& b, const CPoint3D& p) {
        return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y)
            && p.y <= std::max(a.y, b.y);
    };
    const bool on1 = inBox(i12, i13, picks[0]);
    const bool on2 = inBox(i12, i23, picks[1]);
    const bool on3 = inBox(i13, i23, picks[2]);
    // The side the circle touches (V-W) and where the other two lines were
    // picked (Q at V, S at W); with none or more than one pick on its side,
    // the inscribed circle.
    CPoint3D v = i12, w = i13, q = i23, s = i23;
    const int onCount = int(on1) + int(on2) + int(on3);
    // At each end of the picked side the bisector runs between the side and the pick on the
    // adjoining line. A pick beyond the corner, away from the triangle, turns that bisector
    // outwards and leads to an outer circle.
    if (onCount == 1 && on1) {
        q = picks[1];
        s = picks[2];
    } else if (onCount == 1 && on2) {
        w = i23;
        q = picks[0];
        s = picks[2];
    } else if (onCount == 1 && on3) {
        v = i23;
        w = i13;
        q = picks[1];
        s = picks[0];
    }
    CPoint3D b1, b2, centre;
    // Corners (0, 0), (4, 0) and (0, 3) with V and W on the x-axis and Q = S = (0, 3) give b1 =
    // (1, 1) and b2 = (2.2, 0.6); the bisectors meet at (1, 1), the centre of the inscribed circle
    // of radius 1.
    if (AngleBisectorPoint(v, w, q, &b1) && AngleBisectorPoint(w, v, s, &b2)
        && IntersectPlaneLines(v, b1, w, b2, &centre)) {
        out->centre = centre;
        out->rim = PlanePerpendicularFoot(v, w, centre);
        if (FiniteResult(*out))
            return 1;
    }
    // Reached, for example, when the corners fall together and no bisector exists. The lines may
    // still contain a nearly parallel pair, so the callee is told to search for one and to weigh
    // all three picks.
    return CircleTangentToParallelLines(picks, 3, lines, 1, out);
}

// Shrinks all circles by the smallest radius, so that one becomes a point, then inverts the plane
// about that point. The wanted circle turns into a straight common tangent of the other two
// images, and inverting that line back gives centre and radius. The circles found touch all three
// from outside.
int CircleTangentToThreeCircles(
    const PlaneCircle circles[3], const CPoint3D references[3], TangentCircleResult* out)
{
    PlaneCircle c[3] = { circles[0], circles[1], circles[2] };
    // The smallest circle goes last.
    int smallest = 0;
    for (int i = 1; i < 3; ++i)
        if (c[i].radius < c[smallest].radius)
            smallest = i;
    // With the smallest radius last, the differences dr below are not negative.
    if (smallest != 2)
        std::swap(c[smallest], c[2]);
    const double x3 = c[2].centre.x, y3 = c[2].centre.y, r3 = c[2].radius;
    double a[2], b[2], k[2];
    for (int i = 0; i < 2; ++i) {
        const double dx = c[i].centre.x - x3, dy = c[i].centre.y - y3, dr = c[i].radius - r3;
        const double d = dx * dx + dy * dy - dr * dr;
        // A circle touching another from inside: no candidate.
        if (!(std::fabs(d) > 1e-12))
            return 0;
        // Centre (a, b) and radius k of the inverted circle; the y-axis is flipped by the
        // inversion, hence the minus sign.
        a[i] = dx / d;
        b[i] = -dy / d;
        k[i] = dr / d;
    }
    const double l = std::hypot(a[0] - a[1], b[0] - b[1]);
    if (!(l > 0.0))
        return 0;
    // Cosine of the angle between the tangent's normal and the line joining the image centres.
    // Beyond 1 in size, one image lies inside the other and they share no such tangent.
    const double kappa = (k[0] - k[1]) / l;
    if (!(std::fabs(kappa) <= 1.0))
        return 0;
    const double sigma = std::sqrt(1.0 - kappa * kappa);
    // The two unit normals (xi, eta), mirror images of each other about the line joining the image
    // centres.
    const double xi[2] = { ((a[0] - a[1]) * kappa - (b[1] - b[0]) * sigma) / l,
        ((a[0] - a[1]) * kappa + (b[1] - b[0]) * sigma) / l };
    const double eta[2] = { ((b[1] - b[0]) * kappa + (a[0] - a[1]) * sigma) / l,
        ((b[1] - b[0]) * kappa - (a[0] - a[1]) * sigma) / l };
    TangentCircleResult candidates[2];
    int count = 0;
    for (int i = 0; i < 2; ++i) {
        // Distance of the tangent from the inversion centre, signed. At zero the line would invert
        // to a line again, not a circle. For shrunk points at (4, 0) and (0, 4) around (0, 0), one
        // normal gives -0.177 and is dropped; the other gives 0.177 and the centre (2, 2).
        const double wk = k[1] - a[1] * xi[i] + b[1] * eta[i];
        if (!(wk > 0.0))
            continue;
        const CPoint3D centre = Flat(x3 - xi[i] / (2.0 * wk), y3 - eta[i] / (2.0 * wk));
        // A line at distance wk inverts to a circle of diameter 1 / wk; taking r3 off undoes the
        // initial shrinking.
        const double r = 1.0 / (2.0 * wk) - r3;
        TangentCircleResult candidate { centre, Flat(centre.x + r, centre.y) };
        if (FiniteResult(candidate))
            candidates[count++] = candidate;
    }
    if (count == 0)
        return 0;
    *out = candidates[ChooseTangentCircle(candidates, count, references, 3)];
    return 1;
}

// Works in a frame where the line is the x-axis, the first circle's centre lies on the y-axis and
// the second lies towards positive x. A circle touching the line then has its radius equal to its
// centre height y, which leaves a quadratic in y. Only centres with x >= 0 are produced, so a
// second pass with the circles exchanged covers the other side.
int CircleTangentToLineTwoCircles(const CPoint3D line[2], const PlaneCircle& a,
    const PlaneCircle& b, const CPoint3D references[3], TangentCircleResult* out)
{
    std::vector<TangentCircleResult> kept;
    const PlaneCircle passes[2][2] = { { a, b }, { b, a } };
    for (const auto& pass : passes) {
        const PlaneCircle& one = pass[0];
        const PlaneCircle& two = pass[1];
        if (std::fabs(one.centre.x - two.centre.x) < 0.001
            && std::fabs(one.centre.y - two.centre.y) < 0.001)
            return 0;
        Frame frame;
        frame.origin = PlanePerpendicularFoot(line[0], line[1], one.centre);
        const CPoint3D foot2 = PlanePerpendicularFoot(line[0], line[1], two.centre);
        const CPoint3D g = Flat(foot2.x - frame.origin.x, foot2.y - frame.origin.y);
        // Both centres over one point of the line: no direction for the frame.
        if (!(std::hypot(g.x, g.y) > 0.0))
            return 0;
        frame.angle = std::atan2(g.y, g.x);
        // In is called while `mirrored` is still false, so the sign of y shows on which side the
        // centre really lies. The angle must be set before this.
        frame.mirrored = frame.In(one.centre).y < 0.0;
        const CPoint3D c1 = frame.In(one.centre), c2 = frame.In(two.centre);
        const double r1 = one.radius, r2 = two.radius;
        const double a1 = c1.y, x = c2.x, a2 = c2.y;
        // A circle touching the line stays on one side of it, so it cannot reach two circles lying
        // strictly on opposite sides.
        if ((a2 - r2 > 0.0 && a1 + r1 < 0.0) || (a2 + r2 < 0.0 && a1 - r1 > 0.0))
            return 0;
        // Touching the first circle means X * X = q2 + q4 * y, and touching the second (X - x)^2 =
        // q3 + q5 * y. Subtracting leaves X linear in y; squaring that removes X and gives qa, qb
        // and qc.
        const double q1 = x * x, q2 = r1 * r1 - a1 * a1, q3 = r2 * r2 - a2 * a2;
        const double q4 = 2.0 * (r1 + a1), q5 = 2.0 * (r2 + a2), q6 = q3 - q2 - q1;
        const double qa = (q5 - q4) * (q5 - q4);
        const double qb = 2.0 * (q5 - q4) * q6 - 4.0 * q1 * q4;
        const double qc = q6 * q6 - 4.0 * q1 * q2;
        std::vector<double> heights;
        // Equal values of radius plus height make the equation linear. Two circles of radius 1 at
        // height 3, 4 apart, give qb = -512 and qc = 768, so y = 1.5: the centre (2, 1.5) is 2.5 =
        // 1 + 1.5 from both.
        if (std::fabs(qa) < 0.000001) {
            if (std::fabs(qb) > 0.000001)
                heights.push_back(-qc / qb);
        } else {
            const double disc = qb * qb - 4.0 * qa * qc;
            if (disc >= 0.0) {
                heights.push_back((-qb + std::sqrt(disc)) / (2.0 * qa));
                heights.push_back((-qb - std::sqrt(disc)) / (2.0 * qa));
            }
        }
        std::vector<TangentCircleResult> found;
        for (double y : heights) {
            // The square of the centre's x from the first circle's condition; a negative value
            // means no real centre at this height.
            const double t = (r1 + y) * (r1 + y) - (a1 - y) * (a1 - y);
            if (t >= 0.0 && std::isfinite(t))
                found.push_back(
                    { frame.Out(Flat(std::sqrt(t), y)), frame.Out(Flat(std::sqrt(t), 0.0)) });
        }
        if (found.empty())
            return 0;
        for (const TangentCircleResult& candidate : found) {
            const double r = Distance(candidate.centre, candidate.rim);
            // Squaring also brings in roots that solve neither the sign of X nor outside contact,
            // so each candidate is measured against both circles, with a tolerance of 0.1.
            if (std::fabs(Distance(candidate.centre, two.centre) - r2 - r) >= 0.1
                || std::fabs(Distance(candidate.centre, one.centre) - r1 - r) >= 0.1)
                continue;
            kept.push_back(candidate);
            // Both passes can find the same circle; a second one within 0.1 of the first is
            // dropped, while two distinct ones end the search.
            if (kept.size() == 2) {
                if (std::fabs(kept[1].centre.x - kept[0].centre.x) < 0.1
                    && std::fabs(kept[1].centre.y - kept[0].centre.y) < 0.1)
                    kept.pop_back();
                else
                    goto choose;
            }
        }
    }
choose:
    if (kept.empty())
        return 0;
    *out = kept[std::size_t(ChooseTangentCircle(kept.data(), int(kept.size()), references, 3))];
    return FiniteResult(*out) ? 1 : 0;
}

// Works in a frame with line A as the x-axis and the circle's centre on or above it. Crossing
// lines put the new centre on a bisector through the origin; parallel lines fix its height and
// radius, leaving only x to solve for.
int CircleTangentToTwoLinesCircle(const CPoint3D lineA[2], const CPoint3D lineB[2],
    const PlaneCircle& circle, const CPoint3D references[3], TangentCircleResult* out)
{
    Frame frame;
    double band = 0.0;
    // On success this also sets the frame's origin to the crossing of the lines, which the
    // bisector equations rely on.
    const bool parallel
        = !IntersectPlaneLines(lineA[0], lineA[1], lineB[0], lineB[1], &frame.origin);
    if (parallel) {
        frame.origin = PlanePerpendicularFoot(lineA[0], lineA[1], lineB[0]);
        band = Distance(lineB[0], frame.origin);
        if (!(band > 0.0))
            return 0;
    }
    const CPoint3D foot = PlanePerpendicularFoot(lineA[0], lineA[1], circle.centre);
    frame.angle = FrameAngle(Flat(foot.x - frame.origin.x, foot.y - frame.origin.y),
        Flat(lineA[1].x - lineA[0].x, lineA[1].y - lineA[0].y));
    frame.mirrored = frame.In(circle.centre).y < 0.0;
    const CPoint3D c = frame.In(circle.centre);
    const CPoint3D b0 = frame.In(lineB[0]), b1 = frame.In(lineB[1]);
    const double cx = c.x, cy = c.y, rc = circle.radius;
    std::vector<TangentCircleResult> candidates;
    if (!parallel) {
        const double distanceToB = Distance(c, PlanePerpendicularFoot(b0, b1, c));
        // A circle that cuts one of the lines reaches into a neighbouring sector, so the second
        // bisector has to be tried too.
        const bool crosses = cy < rc || distanceToB < rc;
        // Line B's direction with x not negative: an angle in [-pi/2, pi/2].
        double bx = b1.x - b0.x, by = b1.y - b0.y;
        if (bx < 0.0 || (bx == 0.0 && by < 0.0)) {
            bx = -bx;
            by = -by;
        }
        const double beta = std::atan2(by, bx);
        const double length = std::hypot(cx, cy);
        const double gamma = length > 0.001 ? std::asin(std::clamp(cy / length, -1.0, 1.0)) : 0.0;
        // Picks the bisector of the sector holding the circle's centre. With line B at 60 degrees,
        // a centre at 20 degrees gives 30, and one at 80 degrees gives (60 + 180) / 2 = 120.
        double bisector = beta >= gamma ? beta / 2.0 : (beta + kPi) / 2.0;
        for (int round = 0; round < (crosses ? 2 : 1); ++round, bisector += kPi / 2.0) {
            const double t = std::tan(bisector);
            // The centre is written as (x, t * x), which cannot describe a practically vertical
            // bisector.
            if (!std::isfinite(t) || std::fabs(t) > 1e12)
                continue;
            const double c0 = cx * cx + cy * cy - rc * rc;
            for (const double side : { rc, -rc }) {
                // From (x - cx)^2 + (t * x - cy)^2 = (t * x + side)^2; the two signs of `side`
                // cover contact from outside and from inside. With t = 1, centre (3, 3) and rc =
                // 1, side = 1 gives b = -14 and c0 = 17, so x = 1.343 or 12.657.
                const double b = -2.0 * cx - 2.0 * (cy + side) * t;
                const double disc = b * b - 4.0 * c0;
                if (!(disc > 0.0))
                    continue;
                for (const double x :
                    { (-b + std::sqrt(disc)) / 2.0, (-b - std::sqrt(disc)) / 2.0 })
                    candidates.push_back({ Flat(x, t * x), Flat(x, 0.0) });
            }
        }
    } else {
        const bool above = b0.y > 0.0;
        const double h = above ? band / 2.0 : -band / 2.0;
        // The circle lies wholly outside the strip between the lines, where no circle filling the
        // strip can touch it.
        if (above ? (cy - rc > band || cy + rc < 0.0) : (cy + rc < -band || cy - rc > 0.0))
            return 0;
        const double b = -2.0 * cx;
        // The new radius is half the strip, and its centre must be band / 2 + rc from the
        // circle's. For band 4, rc = 1 and cy = h, the centres lie at cx - 3 and cx + 3.
        const double c0 = cx * cx + (cy - h) * (cy - h) - (band / 2.0 + rc) * (band / 2.0 + rc);
        const double disc = b * b - 4.0 * c0;
        if (!(disc > 0.0))
            return 0;
        for (const double x : { (-b + std::sqrt(disc)) / 2.0, (-b - std::sqrt(disc)) / 2.0 })
            candidates.push_back({ Flat(x, h), Flat(x, 0.0) });
    }
    if (candidates.empty())
        return 0;
    // The candidates are still in frame coordinates, so the references have to be brought there
    // before the distances are compared.
    const CPoint3D refs[3]
        = { frame.In(references[0]), frame.In(references[1]), frame.In(references[2]) };
    const TangentCircleResult& chosen = candidates[std::size_t(
        ChooseTangentCircle(candidates.data(), int(candidates.size()), refs, 3))];
    out->centre = frame.Out(chosen.centre);
    out->rim = frame.Out(chosen.rim);
    return FiniteResult(*out) ? 1 : 0;
}
