// Offsetting runs of segments, trimming and joining offset pieces, and the
// Bezier outline offset.
#include "geometry/offset_segments.h"

#include "geometry/line_intersection.h"
#include "geometry/segment_box_tree.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

namespace {

// Sine limit for two long directions counting as parallel. IsStraightTurn compares it with the raw
// cross product, so it is a true sine only where the two lengths multiply to 1.
constexpr double kStraightSine = 1e-6;
// Directions whose lengths multiply to less than this (about a third of a
// unit each) are held to their angle alone: a sine of kStraightSine over it.
constexpr double kShortProduct = 0.1;
// A direction shorter than this has no usable angle, so a turn at it counts as straight whatever
// the cross product says.
constexpr double kNoDirection = 1e-9;
// Added to a direction's angle it points to the left, which is why a positive distance offsets to
// the left in OffsetOne.
constexpr double kQuarterTurn = 1.5707963267949;
// Three quarters of a turn to the left is a quarter turn to the right, so OffsetBezierOutline
// moves a positive distance to the right, opposite to OffsetOne.
constexpr double kThreeQuarterTurn = 4.7123889803847;
// A join refuses a mitre point farther than this many segment lengths.
constexpr double kMitreReach = 500.0;

struct Vec {
    double x;
    double y;
};

Vec Minus(const CPoint3D& a, const CPoint3D& b)
{
    return { a.x - b.x, a.y - b.y };
}

double Cross(Vec a, Vec b)
{
    return a.x * b.y - a.y * b.x;
}

bool IsParallel(Vec a, Vec b, double cross)
{
    return IsStraightTurn(cross, std::hypot(a.x, a.y), std::hypot(b.x, b.y));
}

// The flag is converted to an integer so that its bits can be tested and combined.
int CodeOf(const CPoint3D& p)
{
    return static_cast<int>(p.flag);
}

// The segment p -> q moved sideways by d into a -> b (x and y only).
void OffsetOne(const CPoint3D& p, const CPoint3D& q, double d, CPoint3D* a, CPoint3D* b)
{
    // The segment (0,0) to (10,0) with d = 2 has angle 0, so the shift is (0,2) and the result
    // runs from (0,2) to (10,2). The z and flag of a and b are left for the caller to set.
    double angle;
    VectorAngle(q.x - p.x, q.y - p.y, &angle);
    angle += kQuarterTurn;
    const double ox = d * std::cos(angle), oy = d * std::sin(angle);
    a->x = p.x + ox;
    a->y = p.y + oy;
    b->x = q.x + ox;
    b->y = q.y + oy;
}

CPoint3D PlanePoint(double x, double y, double flag)
{
    CPoint3D p(x, y, 0.0);
    p.flag = flag;
    return p;
}

// Where the line from s0 along d1 meets the segment a -> b (direction d2):
// t runs along d1 from s0, u back from b towards a.
struct Crossing {
    bool parallel;
    double t;
    double u;
};

Crossing Cross2(const CPoint3D& s0, Vec d1, const CPoint3D& b, Vec d2)
{
    // With s0 = (0,0), d1 = (4,0), a = (1,-1) and b = (1,3), cross is 16, t = 4/16 = 0.25 and u =
    // 12/16 = 0.75: both give (1,0). Values from 0 to 1 lie on the segment; others lie on its
    // extension.
    const double cross = Cross(d1, d2);
    if (IsParallel(d1, d2, cross))
        return { true, 0.0, 0.0 };
    const Vec w = Minus(b, s0);
    return { false, Cross(w, d2) / cross, Cross(d1, w) / cross };
}

// A segment whose codes say its caller wants it left out of the join search.
bool IsPassedOver(const CPoint3D& first, const CPoint3D& second, bool firstOfContour)
{
    // The roles of the two codes swap at the first segment of the contour. A segment whose codes
    // are both zero or both odd is never passed over.
    if (firstOfContour)
        return CodeOf(second) == 0 && (CodeOf(first) & 1);
    return CodeOf(first) == 0 && (CodeOf(second) & 1);
}

// Whether (x, y) lies nearer than the limit to segment i of the source: to an
// end, or to the foot of its perpendicular inside the segment.
bool IsNearSegment(const CPoint3D* source, int i, double x, double y, double limit2, double reach)
{
    const CPoint3D& a = source[i];
    const CPoint3D& b = source[i + 1];
    // Beyond reach of the whole segment, measured without the trigonometry
    // of the foot, the point is near neither its ends nor its foot.
    const double sx = b.x - a.x, sy = b.y - a.y;
    const double length2 = sx * sx + sy * sy;
    // A segment of zero length skips the projection, which would divide by zero, and is judged by
    // its end points below.
    if (length2 > 0.0) {
        const double t = std::clamp(((x - a.x) * sx + (y - a.y) * sy) / length2, 0.0, 1.0);
        const double gx = x - (a.x + t * sx), gy = y - (a.y + t * sy);
        if (gx * gx + gy * gy > reach * reach)
            return false;
    }
    const double da = (x - a.x) * (x - a.x) + (y - a.y) * (y - a.y);
    const double db = (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y);
    if (da < limit2 || db < limit2)
        return true;
    // The foot counts only when PerpendicularFoot returns 1; its coordinates are not read
    // otherwise.
    double fx, fy;
    return PerpendicularFoot(a.x, a.y, b.x, b.y, x, y, &fx, &fy) == 1
        && (x - fx) * (x - fx) + (y - fy) * (y - fy) < limit2;
}

// Every segment of the source but its last is asked. A segment whose box,
// widened by the limit and a margin for the rounding of the foot, leaves the
// point out cannot be near it; with the source's box tree only the segments
// left in are visited at all.
bool IsNear(const CPoint3D* source, int count, const SegmentBoxTree* boxes, double x, double y,
    double limit2)
{
    // The margin grows with the size of the coordinates, as rounding does, so this quick rejection
    // stays looser than the exact test against limit2.
    const double reach
        = std::sqrt(limit2) * (1.0 + 1e-7) + 1e-7 * (1.0 + std::fabs(x) + std::fabs(y));
    // The tree is used only if it was built over this same array and leaves out the last segment,
    // as the loop below does. Otherwise the plain scan gives the answer.
    if (boxes && boxes->Points() == source && boxes->Segments() == count - 2) {
        return boxes->AnyNear(
            x, y, reach, [&](int i) { return IsNearSegment(source, i, x, y, limit2, reach); });
    }
    for (int i = 0; i + 2 < count; ++i) {
        const CPoint3D& a = source[i];
        const CPoint3D& b = source[i + 1];
        if (x < std::min(a.x, b.x) - reach || x > std::max(a.x, b.x) + reach
            || y < std::min(a.y, b.y) - reach || y > std::max(a.y, b.y) + reach)
            continue;
        if (IsNearSegment(source, i, x, y, limit2, reach))
            return true;
    }
    return false;
}

// Whether the two-point segment a, b lies wholly near the source.
bool IsSegmentNear(const CPoint3D* source, int count, const SegmentBoxTree* boxes,
    const CPoint3D& a, const CPoint3D& b, double distance)
{
    // Works on a copy, since TrimNearSourceEnds may move points. With two points it returns 0 only
    // when both ends and the midpoint are near the source.
    CPoint3D pair[2] = { a, b };
    int n = 2;
    return TrimNearSourceEnds(source, pair, count, &n, distance, boxes) == 0;
}

// The end-segment choice of a join that found no usable crossing: drops
// whichever of the two segments lies near the source, or both.
void DecideByEnds(const CPoint3D* source, int count, const SegmentBoxTree* boxes, const CPoint3D* q,
    int* a, int* b, double d)
{
    // Here a is the first point of its segment and b the last point of the other. Each branch
    // moves at least one of them inward, which keeps the callers' search loops finite. When
    // neither segment is near, both are dropped too.
    const bool nearA = IsSegmentNear(source, count, boxes, q[*a], q[*a + 1], d);
    const bool nearB = IsSegmentNear(source, count, boxes, q[*b - 1], q[*b], d);
    if (nearA && !nearB) {
        ++*a;
    } else if (nearB && !nearA) {
        --*b;
    } else {
        ++*a;
        --*b;
    }
}

void MovePoints(CPoint3D* buffer, int from, int to, int count)
{
    // The copy runs from the front, so overlapping ranges are handled only when points move
    // towards the start of the buffer.
    if (from == to)
        return;
    for (int i = 0; i < count; ++i)
        buffer[to + i] = buffer[from + i];
}

// One step of the join search of a new piece (a) against the pieces before
// it (b). Returns true with *x, *y when the mitre point is found.
bool JoinStep(const CPoint3D* source, int sourceCount, const SegmentBoxTree* boxes, CPoint3D* q,
    int s, int m, int* a, int* b, double d, double* x, double* y)
{
    // The nearness tests take the size of the offset; the sign of d is still needed for the turn
    // test on the mitre.
    const double dd = std::fabs(d);
    // Both directions point backwards. So t is 0 at q[a+1] and 1 at q[a], while u is 0 at q[b-1]
    // and 1 at q[b]; values above 1 lie in the gap between the pieces. For (0,0) to (10,0)
    // followed by (12,2) to (12,8), t = 1.33 and u = 1.2, and the mitre is (12,0).
    const Vec d1 = Minus(q[*a], q[*a + 1]);
    const Vec d2 = Minus(q[*b - 1], q[*b]);
    const double cross = Cross(d1, d2);
    if (IsParallel(d1, d2, cross)) {
        double ix, iy;
        const int r = IntersectLines2D(q[*a].x, q[*a].y, q[*a + 1].x, q[*a + 1].y, q[*b - 1].x,
            q[*b - 1].y, q[*b].x, q[*b].y, &ix, &iy, 1);
        // For these results the pieces are joined at the end of the earlier one, which stays where
        // it is.
        if (r > 0 || r < -1) {
            *x = q[*b].x;
            *y = q[*b].y;
            return true;
        }
        DecideByEnds(source, sourceCount, boxes, q, a, b, dd);
        return false;
    }
    const Vec w = Minus(q[*b - 1], q[*a + 1]);
    const double t = Cross(w, d2) / cross;
    const double u = Cross(d1, w) / cross;
    *x = q[*a + 1].x + t * d1.x;
    *y = q[*a + 1].y + t * d1.y;
    const CPoint3D mitre = PlanePoint(*x, *y, 0.0);
    if (t >= 0.0 && u >= 0.0) {
        // A negative d accepts the mitre without a turn test; a positive one needs it on or to the
        // left of the line from q[a+1] to q[b-1].
        const double side = d < 0.0 ? 0.1 : TurnOf(q[*a + 1], q[*b - 1], mitre);
        if (side >= 0.0 && t <= kMitreReach && u <= kMitreReach)
            return true;
        DecideByEnds(source, sourceCount, boxes, q, a, b, dd);
    } else if (t < 0.0 && u < 0.0) {
        DecideByEnds(source, sourceCount, boxes, q, a, b, dd);
    } else if (t >= 0.0) {
        // The crossing lies before the start of the earlier segment, so that segment goes. If it
        // was the last one left and the crossing is on the new segment, the new piece starts
        // there.
        --*b;
        if (*b == 0 && t < 1.0) {
            q[*a].x = *x;
            q[*a].y = *y;
        }
    } else {
        // The crossing lies past the end of the new segment. Unless the turn test accepts it, that
        // segment goes; if no other is left and the crossing lies before q[b], the earlier piece
        // is cut back to it.
        if (TurnOf(q[*a + 1], q[*b - 1], mitre) >= 0.0)
            return true;
        ++*a;
        if (*a == s - 1 + m && u < 1.0) {
            q[*b].x = *x;
            q[*b].y = *y;
        }
    }
    return false;
}

void JoinToPrevious(const CPoint3D* source, int sourceCount, const SegmentBoxTree* boxes,
    CPoint3D* q, int* start, int* count, double d)
{
    const int s = *start, m = *count;
    int a = s, b = s - 1;
    double x = 0.0, y = 0.0;
    // Both sides must still have a whole segment: q[b-1] to q[b] before the joint and q[a] to
    // q[a+1] after it.
    while (b >= 1 && a < s - 1 + m) {
        if (!JoinStep(source, sourceCount, boxes, q, s, m, &a, &b, d, &x, &y))
            continue;
        // The joint replaces both q[b] and q[a] and carries the code bits of both pieces. With s =
        // 4, m = 3, a = 4 and b = 3, it is written to q[3], q[5] and q[6] move to q[4] and q[5],
        // and start = 4, count = 2.
        const int code = CodeOf(q[b]) | CodeOf(q[s]);
        q[b].x = x;
        q[b].y = y;
        q[b].flag = code;
        const int kept = m - (a - s) - 1;
        MovePoints(q, a + 1, b + 1, kept);
        *start = b + 1;
        *count = kept;
        return;
    }
    // No joint was found. A single point left of the earlier pieces is no segment, so it is
    // overwritten; a single point left of the new piece is likewise counted as none.
    const int newStart = b + 1 == 1 ? 0 : b + 1;
    const int kept = m + s - a;
    MovePoints(q, a, newStart, kept > 0 ? kept : 0);
    *start = newStart;
    *count = kept < 2 ? 0 : kept;
}

void CloseContour(const CPoint3D* source, int sourceCount, const SegmentBoxTree* boxes, CPoint3D* q,
    int* start, int* count, int strict, double d)
{
    const double dd = std::fabs(d);
    int a = *start, b = *start + *count - 1;
    const int first = a;
    // Each pass moves a forward, b back or both, so the search ends. Running out of segments
    // reports an empty contour.
    while (b - a > 3) {
        if (IsPassedOver(q[b - 1], q[b], false)) {
            --b;
            continue;
        }
        if (IsPassedOver(q[a], q[a + 1], a == first)) {
            ++a;
            continue;
        }
        // Here t runs along the last segment and u back along the first, so values above 1 lie in
        // the gap between the ends. For a last segment (0,10) to (0,2) and a first (2,0) to
        // (10,0), both are 1.25 and the ring closes at (0,0).
        const Vec d2 = Minus(q[b], q[b - 1]);
        const Crossing c = Cross2(q[b - 1], d2, q[a + 1], Minus(q[a + 1], q[a]));
        if (c.parallel) {
            ++a;
            --b;
            continue;
        }
        const CPoint3D x = PlanePoint(q[b - 1].x + c.t * d2.x, q[b - 1].y + c.t * d2.y, 0.0);
        if (c.t >= 0.0 && c.u >= 0.0) {
            // With strict set, a crossing to the left of the line from q[a+1] to q[b-1] is refused
            // and the ends decide instead.
            if (TurnOf(q[a + 1], q[b - 1], x) <= 0.0 || !strict) {
                q[a].x = x.x;
                q[a].y = x.y;
                // Copying the whole point makes the ring's first and last points identical, code
                // included.
                q[b] = q[a];
                *start = a;
                *count = b - a + 1;
                return;
            }
            DecideByEnds(source, sourceCount, boxes, q, &a, &b, dd);
        } else if (c.t < 0.0 && c.u < 0.0) {
            DecideByEnds(source, sourceCount, boxes, q, &a, &b, dd);
        } else if (c.t >= 0.0) {
            ++a;
        } else {
            --b;
        }
    }
    *start = 0;
    *count = 0;
}

} // namespace

bool IsStraightTurn(double cross, double lengthA, double lengthB)
{
    // The cross product is the product of the lengths times the sine. Lengths of 0.1 and 0.1 give
    // a limit of 1e-7, a sine of 1e-5; lengths of 10 and 10 give 1e-6, a sine of 1e-8.
    if (lengthA < kNoDirection || lengthB < kNoDirection)
        return true;
    // Short segments are held to their angle, so that a finely drawn curve
    // keeps its corners; longer ones to the cross product as they always were.
    return std::fabs(cross) < kStraightSine * std::min(1.0, lengthA * lengthB / kShortProduct);
}

double TurnOf(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c)
{
    // Twice the signed area of the triangle, positive when c lies left of a to b: (0,0), (1,0),
    // (1,1) gives 1. It equals the cross product of b - a and c - b, so it can be passed to
    // IsStraightTurn with those two lengths.
    return (a.x * b.y - a.y * b.x) + (b.x * c.y - b.y * c.x) + (c.x * a.y - c.y * a.x);
}

void OffsetSegments(
    const CPoint3D* source, CPoint3D* output, int count, int* outCount, double distance)
{
    // The output needs room for count points, since each further source point adds exactly one.
    // Corners are extended to their mitre without a limit.
    if (count < 2) {
        *outCount = 0;
        return;
    }
    OffsetOne(source[0], source[1], distance, &output[0], &output[1]);
    int n = 2;
    for (int k = 2; k < count; ++k) {
        CPoint3D a, b;
        OffsetOne(source[k - 1], source[k], distance, &a, &b);
        const Vec d1 = Minus(output[n - 1], output[n - 2]);
        const Crossing c = Cross2(output[n - 2], d1, b, Minus(b, a));
        // For (0,0), (10,0), (10,10) at distance -2, t is 1.2 and the corner moves from (10,-2) to
        // (12,-2). On a straight run the previous end already serves as the corner.
        if (!c.parallel) {
            output[n - 1].x = output[n - 2].x + c.t * d1.x;
            output[n - 1].y = output[n - 2].y + c.t * d1.y;
        }
        output[n++] = PlanePoint(b.x, b.y, 0.0);
    }
    *outCount = n;
}

void OffsetAndTrimSegments(
    const CPoint3D* source, CPoint3D* output, int count, int* outCount, double distance)
{
    int n = 0;
    // Each pass builds the offset from source point s. When trimming eats it down to one point,
    // the next pass starts later by the number of segments accepted; a final count below 2 means
    // nothing was left.
    for (int s = 0; count >= 2;) {
        OffsetOne(source[s], source[s + 1], distance, &output[0], &output[1]);
        output[0].z = output[1].z = 0.0;
        n = 2;
        int k = s + 2, accepted = 1;
        while (k < count && n > 1) {
            // Copying output[0] gives the new points its z and flag, as OffsetOne sets only x and
            // y.
            CPoint3D a = output[0], b = output[0];
            OffsetOne(source[k - 1], source[k], distance, &a, &b);
            const Vec d1 = Minus(output[n - 1], output[n - 2]);
            const Crossing c = Cross2(output[n - 2], d1, b, Minus(b, a));
            if (c.parallel) {
                output[n++] = b;
                // The corner is kept only where the two offset segments really cross. For (0,0),
                // (10,0), (10,10) at distance 2, t and u are both 0.8 and the corner is (8,2).
                ++k;
            } else if (c.t >= 0.0 && c.t <= 1.0 && c.u >= 0.0 && c.u <= 1.0) {
                output[n - 1].x = output[n - 2].x + c.t * d1.x;
                output[n - 1].y = output[n - 2].y + c.t * d1.y;
                output[n++] = b;
                ++k;
                ++accepted;
            } else {
                // A crossing off the last output segment drops that segment; one off the new
                // segment skips the new one. Both can happen in one step, and k stays put if only
                // the former does, so the same source segment is tried against the one before.
                if (c.t < 0.0 || c.t > 1.0)
                    --n;
                if (c.u < 0.0 || c.u > 1.0)
                    ++k;
            }
        }
        if (n >= 2)
            break;
        s += accepted;
        if (s > count - 4)
            break;
    }
    *outCount = n;
}

int TrimNearSourceEnds(const CPoint3D* source, CPoint3D* offset, int count, int* offsetCount,
    double distance, const SegmentBoxTree* sourceBoxes)
{
    // The small allowance keeps points at exactly a positive distance from counting as too near.
    const double limit = distance - 1e-6;
    const double limit2 = limit * limit;
    auto near
        = [&](double x, double y) { return IsNear(source, count, sourceBoxes, x, y, limit2); };
    auto nearMiddle = [&](int i) {
        return near((offset[i].x + offset[i + 1].x) / 2, (offset[i].y + offset[i + 1].y) / 2);
    };
    // Works back from the end while points and the midpoints between them are near. When a far
    // point j stops it, the near point j + 1 is kept, so the segment leaving j survives whole.
    int n = *offsetCount;
    for (int j = n - 1; j >= 0; --j) {
        if (!near(offset[j].x, offset[j].y)) {
            n = j == n - 1 ? n : j + 2;
            break;
        }
        if (j == 0) {
            *offsetCount = 0;
            return 0;
        }
        if (!nearMiddle(j - 1)) {
            n = j + 1;
            break;
        }
    }
    // The front is trimmed the same way, keeping the last point passed: with lead = 2, only point
    // 0 is dropped.
    if (n > 3) {
        int lead = 0;
        while (lead < n - 2 && near(offset[lead].x, offset[lead].y) && nearMiddle(lead))
            ++lead;
        if (lead > 1) {
            MovePoints(offset, lead - 1, 0, n - (lead - 1));
            n -= lead - 1;
        }
    }
    *offsetCount = n;
    return n;
}

void JoinOffsetSegments(const CPoint3D* source, int sourceCount, CPoint3D* buffer, int* start,
    int* count, double distance, const SegmentBoxTree* sourceBoxes)
{
    const int s = *start;
    // The latest segment is tried against the earliest ones first, so the ring keeps as much of
    // the contour as it can. The gap of 3 between j and k leaves at least four points, the fewest
    // for a closed triangle.
    for (int k = s + *count - 1; k >= s + 3; --k) {
        if (IsPassedOver(buffer[k - 1], buffer[k], false))
            continue;
        const Vec d2 = Minus(buffer[k], buffer[k - 1]);
        for (int j = s; j <= k - 3; ++j) {
            if (IsPassedOver(buffer[j], buffer[j + 1], j == s))
                continue;
            const bool bothOuter = (CodeOf(buffer[j]) & 1) && (CodeOf(buffer[k]) & 1);
            const Crossing c
                = Cross2(buffer[k - 1], d2, buffer[j + 1], Minus(buffer[j + 1], buffer[j]));
            if (c.parallel)
                continue;
            if (c.t < 0.0 && j == s
                && IsSegmentNear(
                    source, sourceCount, sourceBoxes, buffer[k - 1], buffer[k], distance))
                break;
            bool accept;
            // Two outer segments may meet on their extensions, forming a mitre; any other pair
            // must cross within both segments.
            if (!bothOuter) {
                accept = c.t >= 0.0 && c.t <= 1.0 && c.u >= 0.0 && c.u <= 1.0;
            } else {
                // The crossing lies behind the start of the closing segment, so the search goes on
                // with the segment before it.
                if (c.t < 0.0 && c.u >= 0.0)
                    break;
                accept = c.t >= 0.0 && c.u >= 0.0;
            }
            if (accept) {
                buffer[j].x = buffer[k - 1].x + c.t * d2.x;
                buffer[j].y = buffer[k - 1].y + c.t * d2.y;
                buffer[k] = buffer[j];
                *start = j;
                *count = k - j + 1;
                return;
            }
        }
    }
    *start = 0;
    *count = 0;
}

void JoinOffsetSegmentsMitred(const CPoint3D* source, int sourceCount, CPoint3D* buffer, int* start,
    int* count, int mode, int strict, double distance, const SegmentBoxTree* sourceBoxes)
{
    // Only closing uses strict. Joining treats everything in the buffer before start as the
    // earlier pieces.
    if (mode == kCloseContour)
        CloseContour(source, sourceCount, sourceBoxes, buffer, start, count, strict, distance);
    else
        JoinToPrevious(source, sourceCount, sourceBoxes, buffer, start, count, distance);
}

int OffsetBezierOutline(
    CPoint3D* output, int* outCount, const CPoint3D* outline, int count, double distance)
{
    // Anchors sit at every third index with two control points between them, so a valid count is
    // 4, 7, 10 and so on. The last anchor repeats the first, which is why the neighbours wrap
    // around past it.
    if (count < 4 || (count - 1) % 3 != 0)
        return 0;
    const int n = count;
    for (int i = 0; i < n; i += 3) {
        const CPoint3D& cur = outline[i];
        // The output must be a separate array: the last anchor reads outline[1], and the fallback
        // for a zero-length handle reads the anchor before, both already processed by then.
        CPoint3D prev = outline[i == 0 ? n - 2 : i - 1];
        CPoint3D next = outline[i == n - 1 ? 1 : i + 1];
        double dx, dy, len;
        PointDelta2D(cur, next, &dx, &dy, &len);
        // A control point lying on its anchor gives no direction, so the neighbouring anchor
        // stands in for it.
        if (len < 1e-5)
            next = outline[i == n - 1 ? 3 : i + 3];
        PointDelta2D(cur, prev, &dx, &dy, &len);
        if (len < 1e-5)
            prev = outline[i == 0 ? n - 4 : i - 3];
        double aOut, aIn;
        VectorAngle(next.x - cur.x, next.y - cur.y, &aOut);
        VectorAngle(cur.x - prev.x, cur.y - prev.y, &aIn);
        double vx = 0.0, vy = 0.0;
        // A bend of more than about 5.7 degrees is a corner. A near reversal also has a small sine
        // and is treated as smooth.
        bool corner = std::fabs(std::sin(aIn - aOut)) > 0.1;
        if (corner) {
            aIn += kThreeQuarterTurn;
            aOut += kThreeQuarterTurn;
            // With prev (-3,0), cur (0,0), next (0,3) and distance 1, the shifted lines are y = -1
            // and x = 1, so the anchor moves by (1,-1).
            const double ix = distance * std::cos(aIn), iy = distance * std::sin(aIn);
            const double ox = distance * std::cos(aOut), oy = distance * std::sin(aOut);
            double x = cur.x, y = cur.y;
            // Without a crossing (a tangent of zero length) the anchor moves as
            // if it were smooth.
            corner = IntersectLines2D(prev.x + ix, prev.y + iy, cur.x + ix, cur.y + iy, cur.x + ox,
                         cur.y + oy, next.x + ox, next.y + oy, &x, &y, 0)
                >= 0;
            vx = x - cur.x;
            vy = y - cur.y;
        }
        // Not an else: a failed intersection above clears corner and also ends up here. The shift
        // is then square to the line from prev to next.
        if (!corner) {
            double a;
            VectorAngle(next.x - prev.x, next.y - prev.y, &a);
            a += kThreeQuarterTurn;
            vx = distance * std::cos(a);
            vy = distance * std::sin(a);
        }
        output[i].x = cur.x + vx;
        output[i].y = cur.y + vy;
        // The handles move by the same vector as their anchor, so tangents keep their direction
        // and length. Only x and y are written.
        if (i > 0) {
            output[i - 1].x = outline[i - 1].x + vx;
            output[i - 1].y = outline[i - 1].y + vy;
        }
        if (i < n - 1) {
            output[i + 1].x = outline[i + 1].x + vx;
            output[i + 1].y = outline[i + 1].y + vy;
        }
    }
    *outCount = n;
    return 1;
}
