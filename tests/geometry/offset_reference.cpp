// The slow yardstick offset; see offset_reference.h. Its own copy of the
// segment primitives keeps it apart from later changes to them.
#include "offset_reference.h"

#include "geometry/line_intersection.h"
#include "geometry/offset_polyline.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace reference {

// The codes are bits, so a point where a trimmed run meets a mitred one can carry both: 1 | 2 = 3.
constexpr int kOuterOffsetCode = 1;
constexpr int kInnerOffsetCode = 2;
constexpr int kJoinToPrevious = 0;
constexpr int kCloseContour = 1;

double TurnOf(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c);
int TrimNearSourceEnds(
    const CPoint3D* source, CPoint3D* offset, int count, int* offsetCount, double distance);

namespace {

// Compared with a raw cross product, not an angle, so length matters: two segments of length
// 0.0005 at a right angle give 2.5e-7 and count as parallel.
constexpr double kParallel = 1e-6;
constexpr double kQuarterTurn = 1.5707963267949;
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

int CodeOf(const CPoint3D& p)
{
    return static_cast<int>(p.flag);
}

// The segment p -> q moved sideways by d into a -> b (x and y only).
void OffsetOne(const CPoint3D& p, const CPoint3D& q, double d, CPoint3D* a, CPoint3D* b)
{
    double angle;
    VectorAngle(q.x - p.x, q.y - p.y, &angle);
    // The quarter turn is counter-clockwise, so a positive d moves to the left of travel: (0,0) ->
    // (10,0) with d 1 becomes (0,1) -> (10,1).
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

// Solves s0 + t * d1 = b - u * d2. For the offset edges (0,1) -> (10,1) and (9,0) -> (9,10), cross
// is 100 and w is (9,9), so t and u are both 0.9 and the lines meet at (9,1). Values from 0 to 1
// put the crossing inside both segments.
Crossing Cross2(const CPoint3D& s0, Vec d1, const CPoint3D& b, Vec d2)
{
    const double cross = Cross(d1, d2);
    if (std::fabs(cross) < kParallel)
        return { true, 0.0, 0.0 };
    const Vec w = Minus(b, s0);
    return { false, Cross(w, d2) / cross, Cross(d1, w) / cross };
}

// A segment whose codes say its caller wants it left out of the join search.
bool IsPassedOver(const CPoint3D& first, const CPoint3D& second, bool firstOfContour)
{
    if (firstOfContour)
        return CodeOf(second) == 0 && (CodeOf(first) & 1);
    return CodeOf(first) == 0 && (CodeOf(second) & 1);
}

bool IsNear(const CPoint3D* source, int count, double x, double y, double limit2)
{
    for (int i = 0; i + 2 < count; ++i) {
        const CPoint3D& a = source[i];
        const CPoint3D& b = source[i + 1];
        const double da = (x - a.x) * (x - a.x) + (y - a.y) * (y - a.y);
        const double db = (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y);
        if (da < limit2 || db < limit2)
            return true;
        double fx, fy;
        if (PerpendicularFoot(a.x, a.y, b.x, b.y, x, y, &fx, &fy) == 1
            && (x - fx) * (x - fx) + (y - fy) * (y - fy) < limit2)
            return true;
    }
    return false;
}

// Whether the two-point segment a, b lies wholly near the source.
bool IsSegmentNear(
    const CPoint3D* source, int count, const CPoint3D& a, const CPoint3D& b, double distance)
{
    // A copy, since TrimNearSourceEnds may change the points and the count. For two points it
    // returns 0 just when both ends and the midpoint are near; otherwise both points stay.
    CPoint3D pair[2] = { a, b };
    int n = 2;
    return TrimNearSourceEnds(source, pair, count, &n, distance) == 0;
}

// The end-segment choice of a join that found no usable crossing: drops
// whichever of the two segments lies near the source, or both.
void DecideByEnds(const CPoint3D* source, int count, const CPoint3D* q, int* a, int* b, double d)
{
    const bool nearA = IsSegmentNear(source, count, q[*a], q[*a + 1], d);
    const bool nearB = IsSegmentNear(source, count, q[*b - 1], q[*b], d);
    if (nearA && !nearB) {
        ++*a;
    } else if (nearB && !nearA) {
        --*b;
    } else {
        // Also taken when neither segment is near. In each branch a rises or b falls, so the
        // callers' loops come to an end.
        ++*a;
        --*b;
    }
}

void MovePoints(CPoint3D* buffer, int from, int to, int count)
{
    if (from == to)
        return;
    // Copies front to back, so with overlapping ranges the target must not lie behind the source;
    // the calls here move points towards the front.
    for (int i = 0; i < count; ++i)
        buffer[to + i] = buffer[from + i];
}

// One step of the join search of a new piece (a) against the pieces before
// it (b). Returns true with *x, *y when the mitre point is found.
bool JoinStep(const CPoint3D* source, int sourceCount, CPoint3D* q, int s, int m, int* a, int* b,
    double d, double* x, double* y)
{
    const double dd = std::fabs(d);
    // Both vectors point backwards along their segments: t runs from the end of the new segment
    // (0) to its start (1), u from the start of the earlier one (0) to its end (1). Values above 1
    // extend the segments into the corner between them.
    const Vec d1 = Minus(q[*a], q[*a + 1]);
    const Vec d2 = Minus(q[*b - 1], q[*b]);
    const double cross = Cross(d1, d2);
    if (std::fabs(cross) < kParallel) {
        double ix, iy;
        const int r = IntersectLines2D(q[*a].x, q[*a].y, q[*a + 1].x, q[*a + 1].y, q[*b - 1].x,
            q[*b - 1].y, q[*b].x, q[*b].y, &ix, &iy, 1);
        if (r > 0 || r < -1) {
            *x = q[*b].x;
            *y = q[*b].y;
            return true;
        }
        DecideByEnds(source, sourceCount, q, a, b, dd);
        return false;
    }
    const Vec w = Minus(q[*b - 1], q[*a + 1]);
    const double t = Cross(w, d2) / cross;
    const double u = Cross(d1, w) / cross;
    *x = q[*a + 1].x + t * d1.x;
    *y = q[*a + 1].y + t * d1.y;
    const CPoint3D mitre = PlanePoint(*x, *y, 0.0);
    if (t >= 0.0 && u >= 0.0) {
        // For a negative d the fixed positive value passes the side test, so just the reach limits
        // the mitre. Otherwise the mitre must not lie to the right of the line from q[a + 1] to
        // q[b - 1].
        const double side = d < 0.0 ? 0.1 : TurnOf(q[*a + 1], q[*b - 1], mitre);
        if (side >= 0.0 && t <= kMitreReach && u <= kMitreReach)
            return true;
        DecideByEnds(source, sourceCount, q, a, b, dd);
    } else if (t < 0.0 && u < 0.0) {
        DecideByEnds(source, sourceCount, q, a, b, dd);
    } else if (t >= 0.0) {
        // The crossing lies before the start of the earlier segment, so that segment is swallowed
        // and the one before it is tried next.
        --*b;
        // The earlier line is used up: the new piece replaces it and starts at the crossing.
        if (*b == 0 && t < 1.0) {
            q[*a].x = *x;
            q[*a].y = *y;
        }
    } else {
        if (TurnOf(q[*a + 1], q[*b - 1], mitre) >= 0.0)
            return true;
        ++*a;
        // The new piece is used up: the earlier line now ends at the crossing, and JoinToPrevious
        // reports no points of the new one.
        if (*a == s - 1 + m && u < 1.0) {
            q[*b].x = *x;
            q[*b].y = *y;
        }
    }
    return false;
}

void JoinToPrevious(
    const CPoint3D* source, int sourceCount, CPoint3D* q, int* start, int* count, double d)
{
    const int s = *start, m = *count;
    int a = s, b = s - 1;
    double x = 0.0, y = 0.0;
    while (b >= 1 && a < s - 1 + m) {
        if (!JoinStep(source, sourceCount, q, s, m, &a, &b, d, &x, &y))
            continue;
        const int code = CodeOf(q[b]) | CodeOf(q[s]);
        q[b].x = x;
        q[b].y = y;
        q[b].flag = code;
        // For (0,0), (4,0), (4,4), (8,4) at distance 1 the buffer holds (0,1), (4,1) and the new
        // piece (3,0), (3,5), (8,5). JoinStep finds t = 0.8 and u = 0.75, so (4,1) becomes (3,1)
        // and the two points after (3,0) move up behind it.
        const int kept = m - (a - s) - 1;
        MovePoints(q, a + 1, b + 1, kept);
        *start = b + 1;
        *count = kept;
        return;
    }
    // With b at 0 just one point of the earlier line would remain, which is no segment, so the new
    // piece overwrites it.
    const int newStart = b + 1 == 1 ? 0 : b + 1;
    const int kept = m + s - a;
    MovePoints(q, a, newStart, kept > 0 ? kept : 0);
    *start = newStart;
    *count = kept < 2 ? 0 : kept;
}

void CloseContour(const CPoint3D* source, int sourceCount, CPoint3D* q, int* start, int* count,
    int strict, double d)
{
    const double dd = std::fabs(d);
    int a = *start, b = *start + *count - 1;
    const int first = a;
    while (b - a > 3) {
        if (IsPassedOver(q[b - 1], q[b], false)) {
            --b;
            continue;
        }
        if (IsPassedOver(q[a], q[a + 1], a == first)) {
            ++a;
            continue;
        }
        // t runs along the last segment from its start, u along the first one from its end
        // backwards. When neither is negative, the two can be shortened or extended to meet in one
        // corner.
        const Vec d2 = Minus(q[b], q[b - 1]);
        const Crossing c = Cross2(q[b - 1], d2, q[a + 1], Minus(q[a + 1], q[a]));
        if (c.parallel) {
            ++a;
            --b;
            continue;
        }
        const CPoint3D x = PlanePoint(q[b - 1].x + c.t * d2.x, q[b - 1].y + c.t * d2.y, 0.0);
        if (c.t >= 0.0 && c.u >= 0.0) {
            if (TurnOf(q[a + 1], q[b - 1], x) <= 0.0 || !strict) {
                q[a].x = x.x;
                q[a].y = x.y;
                q[b] = q[a];
                *start = a;
                *count = b - a + 1;
                return;
            }
            DecideByEnds(source, sourceCount, q, &a, &b, dd);
        } else if (c.t < 0.0 && c.u < 0.0) {
            DecideByEnds(source, sourceCount, q, &a, &b, dd);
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

// Twice the signed area of the triangle a, b, c: positive for a left turn, 0 for points in line.
// (0,0), (10,0), (10,10) gives 100. The value grows with the lengths as well as with the angle.
double TurnOf(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c)
{
    return (a.x * b.y - a.y * b.x) + (b.x * c.y - b.y * c.x) + (c.x * a.y - c.y * a.x);
}

void OffsetSegments(
    const CPoint3D* source, CPoint3D* output, int count, int* outCount, double distance)
{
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
        if (!c.parallel) {
            // t and u have no bounds here: the corner is placed however far the lines must be
            // extended, which keeps one output point for each source point.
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
    for (int s = 0; count >= 2;) {
        OffsetOne(source[s], source[s + 1], distance, &output[0], &output[1]);
        output[0].z = output[1].z = 0.0;
        n = 2;
        int k = s + 2, accepted = 1;
        while (k < count && n > 1) {
            CPoint3D a = output[0], b = output[0];
            OffsetOne(source[k - 1], source[k], distance, &a, &b);
            const Vec d1 = Minus(output[n - 1], output[n - 2]);
            const Crossing c = Cross2(output[n - 2], d1, b, Minus(b, a));
            if (c.parallel) {
                output[n++] = b;
                ++k;
            } else if (c.t >= 0.0 && c.t <= 1.0 && c.u >= 0.0 && c.u <= 1.0) {
                output[n - 1].x = output[n - 2].x + c.t * d1.x;
                output[n - 1].y = output[n - 2].y + c.t * d1.y;
                output[n++] = b;
                ++k;
                ++accepted;
            } else {
                // A crossing outside the stored segment drops its end point, so the new edge is
                // tried against the segment before it; one outside the new edge skips that edge.
                // At least one of the two happens, so the loop moves on.
                if (c.t < 0.0 || c.t > 1.0)
                    --n;
                if (c.u < 0.0 || c.u > 1.0)
                    ++k;
            }
        }
        if (n >= 2)
            break;
        // The line shrank below two points, so it is started again further along the source: one
        // segment on, plus one for each corner that was accepted.
        s += accepted;
        if (s > count - 4)
            break;
    }
    *outCount = n;
}

int TrimNearSourceEnds(
    const CPoint3D* source, CPoint3D* offset, int count, int* offsetCount, double distance)
{
    // The small slack keeps points that lie at the distance itself from counting as near through
    // rounding.
    const double limit = distance - 1e-6;
    const double limit2 = limit * limit;
    auto near = [&](double x, double y) { return IsNear(source, count, x, y, limit2); };
    auto nearMiddle = [&](int i) {
        return near((offset[i].x + offset[i + 1].x) / 2, (offset[i].y + offset[i + 1].y) / 2);
    };
    int n = *offsetCount;
    for (int j = n - 1; j >= 0; --j) {
        if (!near(offset[j].x, offset[j].y)) {
            // Point j is out although the midpoint after it was near, so the segment from j to j +
            // 1 crosses the limit and its near end is kept too. When the last point itself is out,
            // this end is not trimmed.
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
    if (n > 3) {
        int lead = 0;
        while (lead < n - 2 && near(offset[lead].x, offset[lead].y) && nearMiddle(lead))
            ++lead;
        // The last counted point stays, because the segment after it may lead out. With six points
        // and a lead of 3, points 0 and 1 go and four are left.
        if (lead > 1) {
            MovePoints(offset, lead - 1, 0, n - (lead - 1));
            n -= lead - 1;
        }
    }
    *offsetCount = n;
    return n;
}

void JoinOffsetSegments(const CPoint3D* source, int sourceCount, CPoint3D* buffer, int* start,
    int* count, double distance)
{
    const int s = *start;
    // The last segment is tried against those from the front before k steps back, so the ring
    // keeps as much of the tail as it can. At least three steps between j and k make a ring of
    // four points or more.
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
                && IsSegmentNear(source, sourceCount, buffer[k - 1], buffer[k], distance))
                break;
            bool accept;
            // Unless both ends are mitred, the segments must really cross. Between two mitred ends
            // the crossing may also lie past the end of the last segment or before the start of
            // the first.
            if (!bothOuter) {
                accept = c.t >= 0.0 && c.t <= 1.0 && c.u >= 0.0 && c.u <= 1.0;
            } else {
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
    int* count, int mode, int strict, double distance)
{
    if (mode == kCloseContour)
        CloseContour(source, sourceCount, buffer, start, count, strict, distance);
    else
        JoinToPrevious(source, sourceCount, buffer, start, count, distance);
}

namespace {

using Points = std::vector<CPoint3D>;

constexpr double kTinyTurn = 1e-6;
// The range leaves out a segment's start and takes in its end, so a crossing through a shared
// vertex counts for one of the two segments there, not for both.
constexpr double kCrossLow = 1e-6;
constexpr double kCrossHigh = 1.000001;

double Flat(double turn)
{
    return std::fabs(turn) < kTinyTurn ? 0.0 : turn;
}

bool SamePlace(const CPoint3D& a, const CPoint3D& b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// Build sorts the turns with Classify, offsets the source as one run or several into m_buffer, and
// for a closed contour then closes the ring and cuts its loops. It changes m_p and appends to
// m_buffer, so an object serves for one Build.
class ContourBuilder {
public:
    ContourBuilder(Points source, bool closed, double distance, int side)
        : m_p(std::move(source))
        , m_closed(closed)
        , m_side(side)
        , m_d(side ? distance : -distance)
    {
    }

    // The pieces of the contour, empty when it collapses.
    std::vector<Points> Build();

private:
    double TurnAt(int k) const { return Flat(TurnOf(m_p[k - 1], m_p[k], m_p[k + 1])); }
    void Classify();
    void OffsetRun(int first, int last, bool outer);
    void OffsetRuns();
    bool CloseRing();
    std::vector<Points> CutLoops(const Points& ring) const;

    Points m_p;
    bool m_closed;
    int m_side;
    // The sign carries the side: positive moves points to the left of travel, negative to the
    // right.
    double m_d;
    bool m_mixed = false;
    bool m_allLeft = false;
    bool m_firstRunLeft = false;
    double m_startTurn = 0.0;
    Points m_buffer;
};

void ContourBuilder::Classify()
{
    const int n = static_cast<int>(m_p.size());
    if (n < 3)
        return;
    if (!m_closed) {
        for (int i = 0; i + 3 < n; ++i) {
            const double a = TurnAt(i + 1), b = TurnAt(i + 2);
            // A straight corner counts as not left, but as the second of the pair it makes no
            // change by itself.
            if (b != 0.0 && (a > 0.0) != (b > 0.0)) {
                m_mixed = true;
                m_firstRunLeft = a > 0.0;
                return;
            }
        }
        m_allLeft = TurnAt(n - 2) > 0.0;
        return;
    }
    // Turn the polygon until it starts at a vertex where the turning changes.
    double before = 0.0;
    for (int tries = 0; tries < n; ++tries) {
        before = Flat(TurnOf(m_p[n - 3], m_p[n - 2], m_p[0]));
        m_startTurn = Flat(TurnOf(m_p[n - 2], m_p[0], m_p[1]));
        const double after = TurnAt(1);
        // True when the first vertex turns left and a neighbour does not, or when just the
        // neighbours turn left. If no start passes, a left corner has left ones on both sides, so
        // either every corner turns left or none does, and one turn settles m_allLeft.
        if ((m_startTurn > 0.0) != (before > 0.0 && after > 0.0)) {
            m_mixed = true;
            m_firstRunLeft = after > 0.0;
            return;
        }
        // The closing copy of the first point stays out of the rotation and is renewed afterwards.
        std::rotate(m_p.begin(), m_p.begin() + 1, m_p.end() - 1);
        m_p[n - 1] = m_p[0];
    }
    m_allLeft = before > 0.0;
}

void ContourBuilder::OffsetRun(int first, int last, bool outer)
{
    const int count = last - first + 1;
    Points piece(count);
    int made = 0;
    if (outer)
        OffsetSegments(&m_p[first], piece.data(), count, &made, m_d);
    else
        OffsetAndTrimSegments(&m_p[first], piece.data(), count, &made, m_d);
    if (made < 2)
        return;
    for (int i = 0; i < made; ++i) {
        piece[i].z = 0.0;
        piece[i].flag = outer ? kOuterOffsetCode : kInnerOffsetCode;
    }
    int start = static_cast<int>(m_buffer.size());
    m_buffer.insert(m_buffer.end(), piece.begin(), piece.begin() + made);
    if (start == 0)
        return;
    int joined = made;
    JoinOffsetSegmentsMitred(m_p.data(), static_cast<int>(m_p.size()), m_buffer.data(), &start,
        &joined, kJoinToPrevious, 0, m_d);
    // The join may have moved start back over earlier points, and what lies behind the joined part
    // is left over. In the example in JoinToPrevious the buffer shrinks from five points to four.
    m_buffer.resize(start + joined);
}

// Left runs lie inside their corners for a left-side contour and are
// trimmed; right runs are mitred. The right side swaps the two.
void ContourBuilder::OffsetRuns()
{
    const int n = static_cast<int>(m_p.size());
    const bool leftOuter = m_side == kContourRight;
    bool left = m_firstRunLeft;
    for (int r = 0;;) {
        int next;
        if (left) {
            int j = r;
            // Stops at the last left corner in a row. That vertex ends this run and starts the
            // next, and the join shapes the corner between them.
            while (j < n - 2 && TurnAt(j + 1) > 0.0)
                ++j;
            if (j == n - 2)
                j = n - 1;
            j = std::max(j, r + 1);
            OffsetRun(r, j, leftOuter);
            next = j;
        } else {
            int j = r + 2;
            double last = TurnAt(r + 1);
            for (; last <= 0.0 && j + 1 < n; ++j)
                last = TurnAt(j);
            // With no left turn ahead the run takes the last segment too: a
            // run of its own would meet this one outside the corner, where
            // the join looks for no mitre.
            if (last <= 0.0)
                j = n;
            OffsetRun(r, j - 1, !leftOuter);
            next = j - 1;
        }
        if (next >= n - 1)
            return;
        // One segment remains. It is offset without asking for a turn, since TurnAt(next + 1)
        // would read past the last point.
        if (n - next == 2) {
            OffsetRun(next, n - 1, !leftOuter);
            return;
        }
        left = TurnAt(next + 1) > 0.0;
        r = next;
    }
}

bool ContourBuilder::CloseRing()
{
    int start = 0, count = static_cast<int>(m_buffer.size());
    if (count < 4)
        return false;
    const int sourceCount = static_cast<int>(m_p.size());
    if (m_mixed)
        JoinOffsetSegmentsMitred(m_p.data(), sourceCount, m_buffer.data(), &start, &count,
            kCloseContour, m_startTurn <= 0.0, m_d);
    else
        JoinOffsetSegments(m_p.data(), sourceCount, m_buffer.data(), &start, &count, m_d);
    if (count < 4)
        return false;
    // The tail goes first, because erasing the front would shift the position start + count.
    m_buffer.erase(m_buffer.begin() + start + count, m_buffer.end());
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + start);
    return true;
}

std::vector<Points> ContourBuilder::Build()
{
    if (m_p.size() < 2)
        return {};
    if (m_closed && !SamePlace(m_p.front(), m_p.back(), kTinyTurn))
        m_p.push_back(m_p.front());
    Classify();
    const int n = static_cast<int>(m_p.size());
    if (m_mixed) {
        OffsetRuns();
    } else {
        const bool allRight = !m_allLeft;
        // Corners are mitred when the contour turns away from the offset side and trimmed when it
        // turns towards it: a counter-clockwise square offset to the left is trimmed, a clockwise
        // one mitred.
        OffsetRun(0, n - 1, allRight == (m_side == kContourLeft));
    }
    if (!m_closed)
        return m_buffer.size() >= 2 ? std::vector<Points> { m_buffer } : std::vector<Points> {};
    if (!CloseRing())
        return {};
    return CutLoops(m_buffer);
}

// The marks a segment collects from the other segments crossing it.
struct SegmentCuts {
    int found = 0;
    double s[3] = {};
    CPoint3D x[3];
    bool keepStart = false;
    bool keepMiddle1 = false;
    bool keepMiddle2 = false;
    bool keepEnd = false;
};

// Records one crossing at position s along the segment from `from` to `to`;
// side(p) > 0 puts p on the outer side of the crossing segment. Returns true
// when the next crossing segment is to be passed over.
template <typename Side>
bool AddCut(SegmentCuts& c, double s, const CPoint3D& x, const CPoint3D& from, const CPoint3D& to,
    Side side)
{
    if (c.found == 0) {
        c.s[0] = s;
        c.x[0] = x;
        (side(from) <= 0.0 ? c.keepStart : c.keepEnd) = true;
        c.found = 1;
    } else if (c.found == 1) {
        // A cut at 0.6 followed by one at 0.2 is stored as 0.2, 0.6. The stretches before and
        // after the new cut are judged anew, while keepEnd stays as the first cut set it.
        if (s < c.s[0]) {
            c.s[1] = c.s[0];
            c.x[1] = c.x[0];
            c.s[0] = s;
            c.x[0] = x;
            c.keepStart = side(from) <= 0.0;
            c.keepMiddle1 = !c.keepStart;
        } else {
            c.s[1] = s;
            c.x[1] = x;
            c.keepEnd = side(to) < 0.0;
            c.keepMiddle1 = !c.keepEnd;
        }
        c.found = 2;
    } else if (c.found == 2) {
        if (s < c.s[0]) {
            // A third crossing ahead of both shifts the others on and does not
            // count, so that a later one still can.
            c.s[2] = c.s[1];
            c.x[2] = c.x[1];
            c.s[1] = c.s[0];
            c.x[1] = c.x[0];
            c.s[0] = s;
            c.x[0] = x;
            c.keepMiddle2 = c.keepMiddle1;
            c.keepStart = side(from) <= 0.0;
            c.keepMiddle1 = !c.keepStart;
            return true;
        }
        if (s < c.s[1]) {
            c.s[2] = c.s[1];
            c.x[2] = c.x[1];
            c.s[1] = s;
            c.x[1] = x;
            c.keepMiddle2 = side(c.x[0]) >= 0.0;
            c.keepMiddle1 = !c.keepMiddle2;
        } else {
            c.s[2] = s;
            c.x[2] = x;
            c.keepMiddle2 = side(to) >= 0.0;
            c.keepEnd = !c.keepMiddle2;
        }
        c.found = 3;
    }
    return false;
}

bool BoxesOverlap(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, const CPoint3D& d)
{
    return std::max(a.x, b.x) >= std::min(c.x, d.x) && std::max(c.x, d.x) >= std::min(a.x, b.x)
        && std::max(a.y, b.y) >= std::min(c.y, d.y) && std::max(c.y, d.y) >= std::min(a.y, b.y);
}

std::vector<Points> ContourBuilder::CutLoops(const Points& t) const
{
    const int c = static_cast<int>(t.size());
    // With this sign, side(p) > 0 means right of the crossing segment's travel for a left contour
    // and left of it for a right one.
    const double sign = m_side == kContourLeft ? 1.0 : -1.0;
    std::vector<Points> pieces;
    // r is the first vertex not yet handed out, and open tells whether the contour from there on
    // is still to be kept.
    int r = 0;
    bool open = true;
    for (int i = 0; i + 1 < c; ++i) {
        SegmentCuts cuts;
        const double dx = t[i + 1].x - t[i].x, dy = t[i + 1].y - t[i].y;
        bool skip = false;
        for (int j = 0; j + 1 < c; ++j) {
            if (skip) {
                skip = false;
                continue;
            }
            // Neighbours share a vertex and would report it as a crossing; in the closed ring the
            // first and last segments are neighbours too.
            if (std::abs(i - j) <= 1 || (i == 0 && j == c - 2) || (j == 0 && i == c - 2))
                continue;
            if (!BoxesOverlap(t[i], t[i + 1], t[j], t[j + 1]))
                continue;
            const double ex = t[j].x - t[j + 1].x, ey = t[j].y - t[j + 1].y;
            const double cross = dx * ey - dy * ex;
            if (std::fabs(cross) < kTinyTurn)
                continue;
            const double wx = t[j].x - t[i].x, wy = t[j].y - t[i].y;
            // For (5,1) -> (5,3.25) and the crossing segment (13,2.75) -> (5,2.75), cross is -18,
            // s is -14 / -18, about 0.78, and u is 1. They meet at (5,2.75), the very end of the
            // second segment, which still counts.
            const double s = (wx * ey - wy * ex) / cross;
            const double u = (dx * wy - dy * wx) / cross;
            if (s < kCrossLow || s > kCrossHigh || u < kCrossLow || u > kCrossHigh)
                continue;
            const CPoint3D x(t[i].x + s * dx, t[i].y + s * dy, 0.0);
            auto side = [&](const CPoint3D& p) { return sign * TurnOf(t[j + 1], t[j], p); };
            skip = AddCut(cuts, s, x, t[i], t[i + 1], side);
        }
        if (cuts.found == 0)
            continue;
        if (cuts.keepStart) {
            Points piece(t.begin() + r, t.begin() + i + 1);
            piece.push_back(cuts.x[0]);
            pieces.push_back(std::move(piece));
            open = false;
        }
        if (cuts.keepMiddle1) {
            pieces.push_back({ cuts.x[0], cuts.x[1] });
            open = false;
        }
        if (cuts.keepMiddle2) {
            pieces.push_back({ cuts.x[1], cuts.x[2] });
            open = false;
        }
        if (cuts.keepEnd) {
            // The stretch after the last cut becomes a piece of its own, and the vertices from i +
            // 1 on start another, so one loop may come out as several pieces in a row.
            pieces.push_back({ cuts.x[cuts.found - 1], t[i + 1] });
            open = true;
        }
        r = i + 1;
    }
    // A ring without cuts still has r at 0 and open set, so it comes out whole here.
    if (open && c - r >= 2)
        pieces.emplace_back(t.begin() + r, t.end());
    return pieces;
}

} // namespace

int OffsetPolyline(
    const CPoint3D* points, int count, std::vector<CPoint3D>& result, int closed, double distance)
{
    if (!points || count < 2)
        return 0;
    // The sign of the distance becomes the side, and the builder receives the plain size.
    ContourBuilder builder(Points(points, points + count), closed != 0, std::fabs(distance),
        distance < 0.0 ? kContourRight : kContourLeft);
    const std::vector<Points> pieces = builder.Build();
    // Leaves before result is cleared, so a collapsed offset keeps the caller's old points.
    if (pieces.empty())
        return 0;
    // The pieces follow each other in one array; a point that repeats the one
    // before it (where a piece continues the last, or at a join) is left out.
    result.clear();
    for (const Points& piece : pieces) {
        for (const CPoint3D& p : piece) {
            if (result.empty() || !SamePlace(result.back(), p, 0.0))
                result.push_back(p);
        }
    }
    return 1;
}

void MakeContourOutline(const ContourSink& emit, const CPoint3D* points, int count, int closed,
    double distance, int side, int reverse)
{
    if (!points || count < 2)
        return;
    // Reversing and erasing work on this copy, so the caller's points stay as they are.
    Points source(points, points + count);
    if (reverse)
        std::reverse(source.begin(), source.end());
    // Runs from the back, so an erased point does not shift those still to be compared. The later
    // point of a close pair goes, and the first point always stays.
    for (std::size_t i = source.size() - 1; i >= 1; --i) {
        if (std::fabs(source[i].x - source[i - 1].x) < 1e-5
            && std::fabs(source[i].y - source[i - 1].y) < 1e-5)
            source.erase(source.begin() + static_cast<std::ptrdiff_t>(i));
    }
    ContourBuilder builder(std::move(source), closed != 0, distance, side ? 1 : 0);
    // The pieces live just as long as this loop, so emit must copy what it wants to keep. A
    // collapsed contour makes no call.
    for (const Points& piece : builder.Build())
        emit(piece.data(), static_cast<int>(piece.size()));
}

} // namespace reference

int ReferenceOffsetPolyline(
    const CPoint3D* points, int count, std::vector<CPoint3D>& result, int closed, double distance)
{
    return reference::OffsetPolyline(points, count, result, closed, distance);
}

void ReferenceContourOutline(const ContourSink& emit, const CPoint3D* points, int count, int closed,
    double distance, int side, int reverse)
{
    reference::MakeContourOutline(emit, points, count, closed, distance, side, reverse);
}
