// Line-curve, circle-circle and line-line intersections. The expected values
// of the circle pairs and the ellipse were worked out apart from this code in
// python3 (plain math module): the radical line of the two circles, and the
// quadratic in x of the line y = 2 put into the ellipse equation
// (u / 10)^2 + (v / 5)^2 = 1 with u, v the coordinates along the axes.
#include "view/curve_intersections.h"

#include "document/krd_doc.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kRoot3Half = 8.660254037844386; // 10 cos 30 degrees

class CurveIntersections : public ::testing::Test {
protected:
    // The id is read before the entity is added, while the next free id is still the one the new
    // entity will get.
    int Add(int type, std::vector<CPoint3D> points)
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        return id;
    }
    // Centre, start and end: a start equal to the end makes the full circle, where two different
    // points make an arc.
    int Circle(double x, double y, double r)
    {
        return Add(kCircleArcType, { { x, y, 0.0 }, { x + r, y, 0.0 }, { x + r, y, 0.0 } });
    }

    CKrdDoc doc;
};

// At y 5 the circle of radius 10 has x = ±sqrt(100 - 25) = ±8.66. The last four coordinates of the
// query go in as guesses and come back as the points found: both guesses are at x -8, so the left
// point comes first and the other second. The result 1 means "found"; it is not a count of points.
TEST_F(CurveIntersections, LineMeetsCircleAtBothPoints)
{
    const int circle = Circle(0.0, 0.0, 10.0);
    CLineCurveIntersection q { { -20.0, 5.0, 0.0 }, { 20.0, 5.0, 0.0 }, circle, -8.0, 5.0, -8.0,
        5.0, 0 };
    ASSERT_EQ(IntersectLineWithCurve(doc, q), 1);
    EXPECT_NEAR(q.o1x, -kRoot3Half, 1e-6);
    EXPECT_NEAR(q.o1y, 5.0, 1e-9);
    EXPECT_NEAR(q.o2x, kRoot3Half, 1e-6);
    EXPECT_NEAR(q.o2y, 5.0, 1e-9);

    CPoint3D out;
    // This call gives a single point, the one nearer the point passed in: 9 picks the right one,
    // -8 below picks the left.
    ASSERT_EQ(IntersectLineWithCircle(
                  doc, { -20.0, 5.0, 0.0 }, { 20.0, 5.0, 0.0 }, circle, { 9.0, 5.0, 0.0 }, &out, 0),
        1);
    EXPECT_NEAR(out.x, kRoot3Half, 1e-6);
    EXPECT_NEAR(out.y, 5.0, 1e-9);
    ASSERT_EQ(IntersectLineWithCircle(doc, { -20.0, 5.0, 0.0 }, { 20.0, 5.0, 0.0 }, circle,
                  { -8.0, 5.0, 0.0 }, &out, 0),
        1);
    EXPECT_NEAR(out.x, -kRoot3Half, 1e-6);
}

// The line y = 10 touches the circle at (0, 10). The line y = 11 passes it by, and the four
// different guesses 1 to 4 show that each output keeps its value when the result is 0.
TEST_F(CurveIntersections, TangentSegmentCountsOnePointAndAMissWritesNothing)
{
    const int circle = Circle(0.0, 0.0, 10.0);
    CLineCurveIntersection touch { { -5.0, 10.0, 0.0 }, { 5.0, 10.0, 0.0 }, circle, 1.0, 1.0, 1.0,
        1.0, 0 };
    ASSERT_EQ(IntersectLineWithCurve(doc, touch), 1);
    EXPECT_NEAR(touch.o1x, 0.0, 1e-6);
    EXPECT_NEAR(touch.o1y, 10.0, 1e-9);

    CLineCurveIntersection miss { { -20.0, 11.0, 0.0 }, { 20.0, 11.0, 0.0 }, circle, 1.0, 2.0, 3.0,
        4.0, 0 };
    EXPECT_EQ(IntersectLineWithCurve(doc, miss), 0);
    EXPECT_EQ(miss.o1x, 1.0);
    EXPECT_EQ(miss.o1y, 2.0);
    EXPECT_EQ(miss.o2x, 3.0);
    EXPECT_EQ(miss.o2y, 4.0);
}

// The arc is the quarter from (10, 0) to (0, 10). The line y = x meets the whole circle at (7.07,
// 7.07) and (-7.07, -7.07); the guess lies beside the second, yet the first must come back because
// the sweep leaves the second out.
TEST_F(CurveIntersections, ArcKeepsOnlyThePointWithinItsSweep)
{
    const int arc
        = Add(kCircleArcType, { { 0.0, 0.0, 0.0 }, { 10.0, 0.0, 0.0 }, { 0.0, 10.0, 0.0 } });
    CLineCurveIntersection q { { -20.0, -20.0, 0.0 }, { 20.0, 20.0, 0.0 }, arc, -7.0, -7.0, -7.0,
        -7.0, 0 };
    ASSERT_EQ(IntersectLineWithCurve(doc, q), 1);
    const double d = 10.0 / std::sqrt(2.0);
    EXPECT_NEAR(q.o1x, d, 1e-6);
    EXPECT_NEAR(q.o1y, d, 1e-6);

    // A line through the arc's end counts it, whatever rounding does to
    // its angle.
    CLineCurveIntersection end { { 10.0, -20.0, 0.0 }, { 10.0, 20.0, 0.0 }, arc, 10.0, 0.0, 10.0,
        0.0, 0 };
    ASSERT_EQ(IntersectLineWithCurve(doc, end), 1);
    EXPECT_NEAR(end.o1x, 10.0, 1e-9);
    EXPECT_NEAR(end.o1y, 0.0, 1e-6);
}

TEST_F(CurveIntersections, LineMeetsATurnedEllipseOnTheLine)
{
    // Centre 0, first axis towards (6, 8) of length 10, a third point at
    // the end of the second axis: semi-axes 10 and 5.
    const int ellipse
        = Add(kEllipseType, { { 0.0, 0.0, 0.0 }, { 6.0, 8.0, 0.0 }, { -4.0, 3.0, 0.0 } });
    CLineCurveIntersection q { { -20.0, 2.0, 0.0 }, { 20.0, 2.0, 0.0 }, ellipse, -5.0, 2.0, -5.0,
        2.0, 0 };
    ASSERT_EQ(IntersectLineWithCurve(doc, q), 1);
    EXPECT_NEAR(q.o1x, -4.703167029, 1e-6);
    EXPECT_EQ(q.o1y, 2.0);
    EXPECT_NEAR(q.o2x, 6.675769769, 1e-6);
    EXPECT_EQ(q.o2y, 2.0);
}

TEST_F(CurveIntersections, EllipseParametersOfThreePoints)
{
    // Three points go in, but the call also writes the axis ends to elements 5 and 6, so the array
    // needs seven. The ratio is 5 / 10, and the sine and cosine are those of the first axis, 8 /
    // 10 and 6 / 10.
    std::vector<CPoint3D> e(7);
    e[0] = { 0.0, 0.0, 0.0 };
    e[1] = { 6.0, 8.0, 0.0 };
    e[2] = { -4.0, 3.0, 0.0 };
    double ratio = 0.0, sine = 0.0, cosine = 0.0;
    EllipseParameters(kEllipseType, e.data(), 3, &ratio, &sine, &cosine);
    EXPECT_NEAR(ratio, 0.5, 1e-12);
    EXPECT_NEAR(sine, 0.8, 1e-12);
    EXPECT_NEAR(cosine, 0.6, 1e-12);
    EXPECT_EQ(e[5].x, 6.0);
    EXPECT_NEAR(e[6].x, -4.0, 1e-12);
    EXPECT_NEAR(e[6].y, 3.0, 1e-12);

    // An arc whose start equals its end is left alone.
    std::vector<CPoint3D> arc { { 0.0, 0.0, 0.0 }, { 1.0, 0.0, 0.0 }, { 1.0, 0.0, 0.0 }, {}, {}, {},
        {} };
    ratio = 9.0;
    EllipseParameters(kEllipseArcType, arc.data(), 3, &ratio, &sine, &cosine);
    EXPECT_EQ(ratio, 9.0);
}

// Subtracting the two circle equations gives the line y = 10x + 50.5, on which both expected
// points lie. The guess (-4, 9) is beside the upper one, so that one comes first.
TEST_F(CurveIntersections, TwoCirclesMeetAtBothPointsNearestFirst)
{
    const int a = Circle(0.0, 0.0, 10.0);
    const int b = Circle(-10.0, 1.0, 10.0);
    double x1 = -4.0, y1 = 9.0, x2 = -4.0, y2 = 9.0;
    ASSERT_EQ(IntersectTwoCircles(doc, a, b, &x1, &y1, &x2, &y2), 1);
    EXPECT_NEAR(x1, -4.139709927, 1e-8);
    EXPECT_NEAR(y1, 9.102900731, 1e-8);
    EXPECT_NEAR(x2, -5.860290073, 1e-8);
    EXPECT_NEAR(y2, -8.102900731, 1e-8);

    // The circles cross at x = (25 - 16 + 36) / 12 = 3.75, y = ±3.307; the point (3, -3) selects
    // the lower crossing.
    const int c = Circle(6.0, 0.0, 4.0);
    const int d = Circle(0.0, 0.0, 5.0);
    CPoint3D out;
    ASSERT_EQ(IntersectCircles(doc, d, c, { 3.0, -3.0, 0.0 }, {}, &out), 1);
    EXPECT_NEAR(out.x, 3.75, 1e-9);
    EXPECT_NEAR(out.y, -3.307189139, 1e-8);
}

// The four ways to fail are a coincident circle, one wholly inside (centres 1.41 apart, radii 10
// and 2), one too far away (30 against 10 + 5), and an entity that is no circle. The output must
// keep its 7s each time.
TEST_F(CurveIntersections, CirclesThatDoNotCrossGiveNothing)
{
    const int big = Circle(0.0, 0.0, 10.0);
    const int same = Circle(0.0, 0.0, 10.0);
    const int inside = Circle(1.0, 1.0, 2.0);
    const int apart = Circle(30.0, 0.0, 5.0);
    const int line = Add(kLineType, { { 0.0, 0.0, 0.0 }, { 1.0, 1.0, 0.0 } });
    for (int other : { same, inside, apart, line }) {
        CPoint3D out(7.0, 7.0, 7.0);
        EXPECT_EQ(IntersectCircles(doc, big, other, {}, {}, &out), 0) << other;
        EXPECT_EQ(out.x, 7.0);
    }
}

// The lines are taken as endless: (4, 4) lies beyond the ends of both segments. A hit replaces x
// and y but leaves z and `flag` as the caller set them; parallel lines give 0 and leave the point
// alone.
TEST_F(CurveIntersections, LinesMeetUnlessParallel)
{
    CPoint3D out(0.0, 0.0, 3.0);
    out.flag = 2.0;
    ASSERT_EQ(IntersectLineSegments(doc, { 0.0, 0.0, 0.0 }, { 1.0, 1.0, 0.0 }, { 4.0, 0.0, 0.0 },
                  { 4.0, 1.0, 0.0 }, &out),
        1);
    EXPECT_NEAR(out.x, 4.0, 1e-12);
    EXPECT_NEAR(out.y, 4.0, 1e-12);
    EXPECT_EQ(out.z, 3.0);
    EXPECT_EQ(out.flag, 2.0);
    CPoint3D kept(5.0, 5.0, 0.0);
    EXPECT_EQ(IntersectLineSegments(doc, { 0.0, 0.0, 0.0 }, { 1.0, 1.0, 0.0 }, { 0.0, 1.0, 0.0 },
                  { 1.0, 2.0, 0.0 }, &kept),
        0);
    EXPECT_EQ(kept.x, 5.0);
}

} // namespace
