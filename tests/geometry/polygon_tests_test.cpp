// Point-in-polygon, orientation, segment crossings and polyline splitting.
#include "geometry/polygon_tests.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises the polygon and polyline helpers mainly at their edge cases: points level with a
// vertex, segments that only touch, and several crossings on one segment. The helpers take a raw
// array and a point count, and the tests vary both. This square runs counter-clockwise and has no
// closing point; Closed adds one, so an outline can be tried in both forms. The splitting test
// brings crossing and ordering together, because new points must follow the direction of the
// segment they fall on.
const std::vector<CPoint3D> kOpenSquare = { { 0, 0, 0 }, { 4, 0, 0 }, { 4, 4, 0 }, { 0, 4, 0 } };

// Works on its own copy, so the open outline stays open. The list must not be empty, as front()
// needs an element.
std::vector<CPoint3D> Closed(std::vector<CPoint3D> points)
{
    points.push_back(points.front());
    return points;
}

} // namespace

TEST(IsPointOutsidePolygon, GivesTheSameAnswerWithOrWithoutTheClosingPoint)
{
    // A notched polygon: the notch (2..3, 1..4) is outside.
    const std::vector<CPoint3D> notch = { { 0, 0, 0 }, { 5, 0, 0 }, { 5, 4, 0 }, { 3, 4, 0 },
        { 3, 1, 0 }, { 2, 1, 0 }, { 2, 4, 0 }, { 0, 4, 0 } };
    // From (1, 2) a ray to the right meets the edges at x = 2, 3 and 5, an odd number, so the
    // point is inside. From (2.5, 3) it meets only 3 and 5 and is outside.
    struct Case {
        double x, y;
        int outside;
    } cases[] = {
        { 1, 2, 0 },
        { 4, 3, 0 },
        { 2.5, 3, 1 },
        { 2.5, 0.5, 0 },
        { 6, 2, 1 },
        { -1, 2, 1 },
        { 1, 5, 1 },
        // Vertices level with the point count as above the ray: a point on
        // the top edge is inside, one on the bottom edge outside.
        { 1, 4, 0 },
        { 1, 0, 1 },
        { -1, 0, 1 },
    };
    const std::vector<CPoint3D> closed = Closed(notch);
    for (const Case& c : cases) {
        EXPECT_EQ(IsPointOutsidePolygon(notch.data(), 8, c.x, c.y), c.outside) << c.x << "," << c.y;
        EXPECT_EQ(IsPointOutsidePolygon(closed.data(), 9, c.x, c.y), c.outside)
            << c.x << "," << c.y;
    }
    // Zero points enclose nothing, so every position is outside.
    EXPECT_EQ(IsPointOutsidePolygon(notch.data(), 0, 1, 1), 1);
}

TEST(PolygonOrientation, FollowsTheSignOfTheArea)
{
    std::vector<CPoint3D> clockwise(kOpenSquare.rbegin(), kOpenSquare.rend());
    const std::vector<CPoint3D> line = { { 0, 0, 0 }, { 1, 1, 0 }, { 3, 3, 0 } };
    EXPECT_EQ(PolygonOrientation(kOpenSquare.data(), 4), 1);
    EXPECT_EQ(PolygonOrientation(clockwise.data(), 4), -1);
    // The closing point adds an edge of no length, which leaves the area and its sign alone.
    EXPECT_EQ(PolygonOrientation(Closed(kOpenSquare).data(), 5), 1);
    EXPECT_EQ(PolygonOrientation(line.data(), 3), 0);
}

TEST(IntersectSegments, CountsTheEndButNotTheStart)
{
    // A crossing counts after a segment's start and up to and including its end. Segments joined
    // end to start thus report a crossing at their shared vertex once, not twice.
    struct Case {
        const char* what;
        CPoint3D a, b, c, d;
        int crosses;
        double x, y;
    } cases[] = {
        { "cross", { 0, 0, 7 }, { 4, 4, 0 }, { 0, 4, 0 }, { 4, 0, 0 }, 1, 2, 2 },
        { "at the start of AB", { 0, 0, 0 }, { 4, 0, 0 }, { 0, -1, 0 }, { 0, 1, 0 }, 0, 0, 0 },
        { "at the start of CD", { -1, 0, 0 }, { 4, 0, 0 }, { 2, 0, 0 }, { 2, 3, 0 }, 0, 0, 0 },
        { "at both ends", { 0, 0, 0 }, { 2, 2, 0 }, { 4, 0, 0 }, { 2, 2, 0 }, 1, 2, 2 },
        { "parallel", { 0, 0, 0 }, { 4, 0, 0 }, { 0, 1, 0 }, { 4, 1, 0 }, 0, 0, 0 },
        { "short of it", { 0, 0, 0 }, { 1, 1, 0 }, { 0, 4, 0 }, { 4, 0, 0 }, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        // Presets a flag that must survive, since only the coordinates are written. The z comes
        // from a and is not interpolated: in "cross" it is 7, where halfway between 7 and 0 would
        // be 3.5.
        CPoint3D out(-9, -9, -9);
        out.flag = 5;
        EXPECT_EQ(IntersectSegments(c.a, c.b, c.c, c.d, &out), c.crosses) << c.what;
        if (c.crosses) {
            EXPECT_NEAR(out.x, c.x, 1e-12) << c.what;
            EXPECT_NEAR(out.y, c.y, 1e-12) << c.what;
            EXPECT_EQ(out.z, c.a.z) << c.what;
            EXPECT_EQ(out.flag, 5) << c.what;
        }
    }
}

TEST(SortPointsAlongSegment, OrdersByDistanceFromTheOrigin)
{
    const CPoint3D origin(1, 1, 0);
    // All four points lie on the line x + y = 2 through the origin point, so the order by distance
    // is also the order by x.
    std::vector<CPoint3D> points = { { 4, -2, 0 }, { 2, 0, 0 }, { 5, -3, 0 }, { 3, -1, 0 } };
    EXPECT_EQ(SortPointsAlongSegment(origin, points.data(), 4), 1);
    const double expected[] = { 2, 3, 4, 5 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[i].x, expected[i], 1e-12);
        EXPECT_NEAR(points[i].y, 2 - expected[i], 1e-12);
    }
    // Returns 1 when the first point has the smaller x, which places larger x first; y is not
    // compared.
    EXPECT_EQ(CompareDescendingX({ 1, 0, 0 }, { 2, 0, 0 }), 1);
    EXPECT_EQ(CompareDescendingX({ 2, 0, 0 }, { 1, 0, 0 }), -1);
    EXPECT_EQ(CompareDescendingX({ 2, 0, 0 }, { 2, 5, 0 }), 0);
}

TEST(SplitPolylineAtIntersections, InsertsCrossingsNearestFirstWithTheirIndices)
{
    // The first segment runs from (10, 0) back to (0, 0) through a zigzag
    // cutter that crosses it at x = 3, 4, 6 and 7, in that order along the
    // cutter.
    const std::vector<CPoint3D> polyline = { { 10, 0, 2 }, { 0, 0, 2 }, { 0, 5, 2 } };
    const std::vector<CPoint3D> cutter
        = { { 3, -1, 0 }, { 3, 1, 0 }, { 5, -1, 0 }, { 7, 1, 0 }, { 7, -1, 0 } };
    std::vector<CPoint3D> out;
    // The 99 shows that new indices are appended to the list, not written over it.
    std::vector<int> indices = { 99 };
    EXPECT_EQ(SplitPolylineAtIntersections(polyline.data(), 3, cutter.data(), 5, out, indices), 1);
    const double xs[] = { 10, 7, 6, 4, 3, 0, 0 };
    ASSERT_EQ(out.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(out[i].x, xs[i], 1e-12) << i;
        // Inserted points take their z from the polyline, 2, not from the cutter, 0.
        EXPECT_EQ(out[i].z, 2) << i;
    }
    EXPECT_EQ(indices, (std::vector<int> { 99, 1, 2, 3, 4 }));

    // More crossings on one segment than any fixed buffer would hold.
    std::vector<CPoint3D> comb;
    // The teeth alternate between y = -1 and 1, so each of the 399 segments crosses the line once.
    // The last x is 0.5 + 399 * 0.025 = 10.475, short of the line's end at 11.
    for (int i = 0; i < 400; ++i)
        comb.emplace_back(0.5 + i * 0.025, i % 2 ? 1.0 : -1.0, 0.0);
    const std::vector<CPoint3D> line = { { 0, 0, 0 }, { 11, 0, 0 } };
    out.clear();
    indices.clear();
    EXPECT_EQ(SplitPolylineAtIntersections(line.data(), 2, comb.data(), 400, out, indices), 1);
    ASSERT_EQ(indices.size(), 399u);
    for (std::size_t i = 1; i < out.size(); ++i)
        EXPECT_GT(out[i].x, out[i - 1].x);

    // Without cutter points the call returns 0 but still delivers the polyline. out holds the
    // previous result here, so a size of 4 shows that it is replaced, unlike indices.
    EXPECT_EQ(SplitPolylineAtIntersections(kOpenSquare.data(), 4, line.data(), 0, out, indices), 0);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].x, 4);
}

TEST(MiddlePointOfRun, TakesTheMiddleVertexOrTheMidpoint)
{
    std::vector<CPoint3D> points = { { 0, 0, 1 }, { 2, 2, 3 }, { 4, 0, 5 }, { 6, 6, 7 } };
    CPoint3D out(9, 9, 9);
    // The numbers are the first and last index of the run. From 0 to 3 there are two middle
    // vertices, and the lower one, index 1, is copied.
    MiddlePointOfRun(points.data(), 0, 3, &out);
    EXPECT_EQ(out.x, 2);
    EXPECT_EQ(out.z, 3);
    out = CPoint3D(9, 9, 9);
    // Neighbouring vertices have none between them, so the midpoint ((4 + 6) / 2, (0 + 6) / 2) =
    // (5, 3) is used. Only x and y are written, and z keeps its 9.
    MiddlePointOfRun(points.data(), 2, 3, &out);
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.y, 3);
    EXPECT_EQ(out.z, 9);
}

TEST(ScaleXYAboutPoint, KeepsTheCentreFixed)
{
    CMatrix4 m;
    ScaleXYAboutPoint(&m, CPoint3D(2, 3, 4), 2.0, 0.5);
    // The point lies (2, 4) from the centre; scaling gives (4, 2), and adding the centre (2, 3)
    // gives (6, 5). The centre's z has no effect.
    CPoint3D p(4, 7, 9);
    p.flag = 1;
    const CPoint3D q = m * p;
    EXPECT_DOUBLE_EQ(q.x, 6);
    EXPECT_DOUBLE_EQ(q.y, 5);
    EXPECT_DOUBLE_EQ(q.z, 9);
}
