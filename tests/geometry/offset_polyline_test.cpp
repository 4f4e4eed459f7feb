// Offset polylines, contour outlines and their building blocks. Expected
// outlines of the squares, the S-curve, the notch, the spike and the rooms were computed
// with Shapely 1.8.5 when the tests were written: Polygon.buffer(+-d,
// join_style=2, mitre_limit=10) for closed outlines and
// LineString.parallel_offset(d, side, join_style=2, mitre_limit=10) for open
// ones.
#include "geometry/offset_polyline.h"
#include "geometry/offset_segments.h"

#include "point_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

Points Reversed(Points points)
{
    return Points(points.rbegin(), points.rend());
}

double DistanceToSegment(const CPoint3D& p, XY a, XY b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double DistanceToPolyline(const CPoint3D& p, const std::vector<XY>& line)
{
    double best = 1e300;
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        best = std::fmin(best, DistanceToSegment(p, line[i], line[i + 1]));
    return best;
}

std::vector<XY> ToXY(const Points& points)
{
    std::vector<XY> xy;
    for (const CPoint3D& p : points)
        xy.push_back({ p.x, p.y });
    return xy;
}

// Every point of the pieces lies on one of the rings and every vertex of the
// rings on one of the pieces: the same outline, whatever its start point and
// extra collinear points.
void ExpectSameOutline(const std::vector<Points>& pieces, const std::vector<std::vector<XY>>& rings,
    double tolerance = 1e-9)
{
    for (const Points& piece : pieces) {
        for (const CPoint3D& p : piece) {
            double best = 1e300;
            for (const auto& ring : rings)
                best = std::fmin(best, DistanceToPolyline(p, ring));
            EXPECT_LT(best, tolerance) << "stray point " << p.x << ", " << p.y;
        }
    }
    for (const auto& ring : rings) {
        for (const XY& v : ring) {
            double best = 1e300;
            for (const Points& piece : pieces)
                best = std::fmin(best, DistanceToPolyline(CPoint3D(v.x, v.y, 0), ToXY(piece)));
            EXPECT_LT(best, tolerance) << "vertex " << v.x << ", " << v.y;
        }
    }
}

void ExpectSameRing(const Points& result, const std::vector<XY>& ring, double tolerance = 1e-9)
{
    ASSERT_GE(result.size(), 4u);
    EXPECT_NEAR(result.front().x, result.back().x, 1e-9);
    EXPECT_NEAR(result.front().y, result.back().y, 1e-9);
    ExpectSameOutline({ result }, { ring }, tolerance);
}

void ExpectSameLine(const Points& result, const std::vector<XY>& line)
{
    ASSERT_EQ(result.size(), line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        EXPECT_NEAR(result[i].x, line[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(result[i].y, line[i].y, 1e-9) << "point " << i;
    }
}

const std::vector<XY> kSquare = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
const std::vector<XY> kSCurve = { { 0, 0 }, { 4, 0 }, { 6, 2 }, { 6, 5 }, { 8, 7 }, { 12, 7 } };
// Clockwise, with a notch 1 wide cut down from the top edge.
const std::vector<XY> kNotch = { { 0, 0 }, { 0, 10 }, { 4.5, 10 }, { 4.5, 4 }, { 5.5, 4 },
    { 5.5, 10 }, { 10, 10 }, { 10, 0 } };
// Counter-clockwise, with a spike 1 wide standing on the top edge.
const std::vector<XY> kSpike = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 5.5, 10 }, { 5.5, 14 },
    { 4.5, 14 }, { 4.5, 10 }, { 0, 10 } };

struct ShapelyCase {
    const char* name;
    std::vector<XY> points;
    bool reverse;
    int closed;
    double distance;
    std::vector<XY> expected;
};

const ShapelyCase kShapelyCases[] = {
    { "ccw square inward", kSquare, false, 1, 1.0,
        { { 1, 1 }, { 1, 9 }, { 9, 9 }, { 9, 1 }, { 1, 1 } } },
    { "cw square outward", kSquare, true, 1, 1.0,
        { { -1, 11 }, { 11, 11 }, { 11, -1 }, { -1, -1 }, { -1, 11 } } },
    { "notch filled", kNotch, false, 1, 1.0,
        { { -1, -1 }, { -1, 11 }, { 11, 11 }, { 11, -1 }, { -1, -1 } } },
    { "spike cut off", kSpike, false, 1, 1.0,
        { { 1, 1 }, { 1, 9 }, { 9, 9 }, { 9, 1 }, { 1, 1 } } },
    { "s-curve left", kSCurve, false, 0, 0.5,
        { { 0.0, 0.5 }, { 3.792893218813452, 0.5 }, { 5.5, 2.207106781186548 },
            { 5.5, 5.207106781186548 }, { 7.792893218813452, 7.5 }, { 12.0, 7.5 } } },
    { "s-curve right", kSCurve, false, 0, -0.5,
        { { 0.0, -0.5 }, { 4.207106781186548, -0.5 }, { 6.5, 1.7928932188134523 },
            { 6.5, 4.792893218813452 }, { 8.207106781186548, 6.5 }, { 12.0, 6.5 } } },
};

} // namespace

TEST(OffsetPolyline, MatchesAnIndependentMitreBuffer)
{
    for (const ShapelyCase& c : kShapelyCases) {
        SCOPED_TRACE(c.name);
        Points points = Make(c.points);
        if (c.reverse)
            points = Reversed(points);
        Points result;
        ASSERT_EQ(OffsetPolyline(
                      points.data(), static_cast<int>(points.size()), result, c.closed, c.distance),
            1);
        if (c.closed)
            ExpectSameRing(result, c.expected);
        else
            ExpectSameLine(result, c.expected);
        for (const CPoint3D& p : result)
            EXPECT_EQ(p.z, 0.0);
    }
}

TEST(OffsetPolyline, ReversedPointsGiveTheOtherEdge)
{
    const Points points = Make(kSCurve);
    const Points back = Reversed(points);
    Points right, reversedLeft;
    ASSERT_EQ(OffsetPolyline(points.data(), 6, right, 0, -0.5), 1);
    ASSERT_EQ(OffsetPolyline(back.data(), 6, reversedLeft, 0, 0.5), 1);
    ASSERT_EQ(right.size(), reversedLeft.size());
    for (std::size_t i = 0; i < right.size(); ++i) {
        EXPECT_NEAR(right[i].x, reversedLeft[right.size() - 1 - i].x, 1e-9);
        EXPECT_NEAR(right[i].y, reversedLeft[right.size() - 1 - i].y, 1e-9);
    }
}

TEST(OffsetPolyline, CodesTellMitredTrimmedAndJoinedPoints)
{
    Points result;
    const Points cw = Reversed(Make(kSquare));
    ASSERT_EQ(OffsetPolyline(cw.data(), 4, result, 1, 1.0), 1);
    for (const CPoint3D& p : result)
        EXPECT_EQ(p.flag, kOuterOffsetCode);

    // Left at the second point, right at the third: a trimmed and a mitred
    // run whose join point carries both codes.
    const Points mixed = Make({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 8, 4 } });
    ASSERT_EQ(OffsetPolyline(mixed.data(), 4, result, 0, 1.0), 1);
    ExpectSameLine(result, { { 0, 1 }, { 3, 1 }, { 3, 5 }, { 8, 5 } });
    int joins = 0;
    for (const CPoint3D& p : result)
        joins += p.flag == (kOuterOffsetCode | kInnerOffsetCode);
    EXPECT_EQ(joins, 1);
}

TEST(OffsetPolyline, OpenEdgeCases)
{
    Points result;
    const Points two = Make({ { 0, 0 }, { 3, 4 } });
    ASSERT_EQ(OffsetPolyline(two.data(), 2, result, 0, 5.0), 1);
    ExpectSameLine(result, { { -4, 3 }, { -1, 7 } });
    EXPECT_EQ(result[0].flag, kOuterOffsetCode);

    const Points straight = Make({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 5, 0 } });
    ASSERT_EQ(OffsetPolyline(straight.data(), 4, result, 0, 2.0), 1);
    ExpectSameLine(result, { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 5, 2 } });
}

TEST(OffsetPolyline, ClosedInputNeedNotRepeatItsFirstPoint)
{
    Points square = Make(kSquare);
    Points repeated = square;
    repeated.push_back(repeated.front());
    Points a, b;
    ASSERT_EQ(OffsetPolyline(square.data(), 4, a, 1, 1.0), 1);
    ASSERT_EQ(OffsetPolyline(repeated.data(), 5, b, 1, 1.0), 1);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
    }
}

TEST(OffsetPolyline, CollapsedOffsetLeavesTheResultAlone)
{
    const Points small = Make({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
    Points result = Make({ { 7, 7 } });
    EXPECT_EQ(OffsetPolyline(small.data(), 4, result, 1, 1.0), 0);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].x, 7.0);
    EXPECT_EQ(OffsetPolyline(small.data(), 1, result, 0, 1.0), 0);
}

// A wave of 20,000 points turns both ways thousands of times: every offset
// point lies at the distance from the wave, and none is lost.
TEST(OffsetPolyline, LongWaveOffsetsEveryPoint)
{
    const int n = 20000;
    Points wave;
    for (int i = 0; i < n; ++i) {
        const double x = i * 0.01;
        wave.emplace_back(x, std::sin(x), 0.0);
    }
    Points result;
    ASSERT_EQ(OffsetPolyline(wave.data(), n, result, 0, 0.05), 1);
    EXPECT_GE(static_cast<int>(result.size()), n - 200);
    EXPECT_LE(static_cast<int>(result.size()), n);
    for (std::size_t i = 0; i < result.size(); i += 7) {
        const CPoint3D& p = result[i];
        // Nearest stretch of the wave, searched in a window around x.
        const int k = static_cast<int>(p.x / 0.01);
        double best = 1e300;
        for (int j = std::max(0, k - 10); j < std::min(n - 1, k + 10); ++j)
            best = std::fmin(best,
                DistanceToSegment(p, { wave[j].x, wave[j].y }, { wave[j + 1].x, wave[j + 1].y }));
        ASSERT_NEAR(best, 0.05, 1e-5) << "point " << i;
    }
}

TEST(MakeContourOutline, EmitsTheContourOnTheChosenSide)
{
    std::vector<Points> pieces;
    const ContourSink collect = [&](const CPoint3D* p, int n) { pieces.emplace_back(p, p + n); };
    // A repeated point within 1e-5 counts as one.
    Points square = Make({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 10, 10 + 1e-8 }, { 0, 10 } });
    MakeContourOutline(collect, square.data(), 5, 1, 1.0, kContourRight, 0);
    ASSERT_EQ(pieces.size(), 1u);
    ExpectSameRing(pieces[0], { { -1, -1 }, { 11, -1 }, { 11, 11 }, { -1, 11 }, { -1, -1 } }, 1e-7);

    pieces.clear();
    MakeContourOutline(collect, square.data(), 5, 1, 1.0, kContourLeft, 1);
    ASSERT_EQ(pieces.size(), 1u);
    ExpectSameRing(pieces[0], { { -1, -1 }, { 11, -1 }, { 11, 11 }, { -1, 11 }, { -1, -1 } }, 1e-7);
}

// Two rooms joined by a corridor narrower than twice the distance: the inner
// contour crosses itself in the corridor and comes out as the two rooms.
TEST(MakeContourOutline, CutsTheLoopsOfASelfCrossingContour)
{
    std::vector<Points> pieces;
    const ContourSink collect = [&](const CPoint3D* p, int n) { pieces.emplace_back(p, p + n); };
    const Points rooms = Make({ { 0, 0 }, { 6, 0 }, { 6, 2.25 }, { 12, 2.25 }, { 12, 0 }, { 18, 0 },
        { 18, 6 }, { 12, 6 }, { 12, 3.75 }, { 6, 3.75 }, { 6, 6 }, { 0, 6 } });
    MakeContourOutline(collect, rooms.data(), 12, 1, 1.0, kContourLeft, 0);
    EXPECT_GE(pieces.size(), 2u);
    ExpectSameOutline(pieces,
        { { { 1, 1 }, { 1, 5 }, { 5, 5 }, { 5, 3.25 }, { 5, 2.75 }, { 5, 1 }, { 1, 1 } },
            { { 13, 2.75 }, { 13, 3.25 }, { 13, 5 }, { 17, 5 }, { 17, 1 }, { 13, 1 },
                { 13, 2.75 } } });
}

TEST(OffsetSegments, MitresEveryCornerAndTrimmingDropsVanishingSegments)
{
    // A zigzag with a short middle stretch: its inner offset at 1 swallows the
    // 0.5 long segment, the mitred offset keeps one point per vertex.
    const Points source = Make({ { 0, 0 }, { 5, 0 }, { 5, 0.5 }, { 0, 0.5 } });
    Points out(4);
    int n = 0;
    OffsetSegments(source.data(), out.data(), 4, &n, 1.0);
    EXPECT_EQ(n, 4);
    OffsetAndTrimSegments(source.data(), out.data(), 4, &n, 1.0);
    EXPECT_LT(n, 4);
}

TEST(TrimNearSourceEnds, TwoPointPiecesAreWhollyNearOrKept)
{
    const Points source = Make({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
    struct Case {
        XY a, b;
        int expected;
    } cases[] = {
        { { 2, 0.5 }, { 8, 0.5 }, 0 }, // along the source, inside the distance
        { { 2, 3 }, { 8, 3 }, 2 }, // beyond the distance
        { { 2, 0.5 }, { 2, 5 }, 2 }, // one end out
    };
    for (const Case& c : cases) {
        Points piece = Make({ c.a, c.b });
        int n = 2;
        EXPECT_EQ(TrimNearSourceEnds(source.data(), piece.data(), 3, &n, 1.0), c.expected);
        EXPECT_EQ(n, c.expected);
    }
}

TEST(OffsetBezierOutline, MovesAnchorsWithTheirHandles)
{
    // Counter-clockwise unit circle of four arcs, control distance k.
    const double k = 0.5522847498;
    const Points circle = Make({ { 1, 0 }, { 1, k }, { k, 1 }, { 0, 1 }, { -k, 1 }, { -1, k },
        { -1, 0 }, { -1, -k }, { -k, -1 }, { 0, -1 }, { k, -1 }, { 1, -k }, { 1, 0 } });
    Points out(13);
    int n = 0;
    ASSERT_EQ(OffsetBezierOutline(out.data(), &n, circle.data(), 13, 0.5), 1);
    EXPECT_EQ(n, 13);
    for (int i = 0; i < 13; ++i) {
        const int anchor = (i + 1) / 3 * 3 % 12;
        const double ax = circle[anchor].x, ay = circle[anchor].y;
        EXPECT_NEAR(out[i].x - circle[i].x, 0.5 * ax, 1e-9) << i;
        EXPECT_NEAR(out[i].y - circle[i].y, 0.5 * ay, 1e-9) << i;
    }

    // A square whose handles sit on its anchors: each anchor goes to the
    // crossing of the two offset edges.
    const Points square = Make({ { 0, 0 }, { 0, 0 }, { 4, 0 }, { 4, 0 }, { 4, 0 }, { 4, 4 },
        { 4, 4 }, { 4, 4 }, { 0, 4 }, { 0, 4 }, { 0, 4 }, { 0, 0 }, { 0, 0 } });
    ASSERT_EQ(OffsetBezierOutline(out.data(), &n, square.data(), 13, 1.0), 1);
    const XY corners[] = { { -1, -1 }, { 5, -1 }, { 5, 5 }, { -1, 5 }, { -1, -1 } };
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(out[3 * i].x, corners[i].x, 1e-9) << i;
        EXPECT_NEAR(out[3 * i].y, corners[i].y, 1e-9) << i;
    }
    EXPECT_EQ(OffsetBezierOutline(out.data(), &n, square.data(), 12, 1.0), 0);
}
