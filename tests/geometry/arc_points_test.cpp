// Circle, arc and ellipse outlines, arc extents and the arc, circle and
// ellipse definition builders.
#include "../support/test_app_context.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks arc, circle and ellipse geometry against points worked out by trigonometry or by hand.
// The functions mostly share one convention: a vector whose first entries hold the definition,
// with the centre first, and a count passed by pointer, both rewritten in place on success. The
// builders turn picked points into such a definition, and the generators replace a definition with
// its outline. A return of 1 means success and 0 a refusal. The step argument counts steps in half
// a turn, so 18 gives steps of 10 degrees.
constexpr double kDegree = kPi / 180.0;

CPoint3D Polar(double cx, double cy, double r, double degrees)
{
    // Angles past 360 are fine here, since cosine and sine repeat: 370 degrees gives the same
    // point as 10, up to rounding.
    return CPoint3D(cx + r * std::cos(degrees * kDegree), cy + r * std::sin(degrees * kDegree), 0);
}

// Compares x and y only; a test that cares about z or the flag must check it separately. A
// tolerance of 0 asks for equal values, and the text names the failing case.
void ExpectPoint(const CPoint3D& p, const CPoint3D& expected, double tolerance, const char* what)
{
    EXPECT_NEAR(p.x, expected.x, tolerance) << what;
    EXPECT_NEAR(p.y, expected.y, tolerance) << what;
}

class ArcSettingsHost : public TestAppContext {
public:
    ArcSettingsHost(double radius, double length)
    {
        arcRadius = radius;
        arcLength = length;
    }
};

} // namespace

TEST(GenerateCircleArcPoints, FullCircleOfEighteenStepsHasThirtySevenPoints)
{
    // Exactly the two defining points: the buffer grows to the outline.
    std::vector<CPoint3D> points = { { 0, 0, 5 }, { 1, 0, 5 } };
    // The flag here and the z of 5 above mark the input: the checks below expect the first point's
    // z to become 0, while the second point's flag survives the rewriting of its coordinates.
    points[1].flag = 3;
    int count = 2;
    GenerateCircleArcPoints(points, &count, 18);
    // Two half turns of 18 steps plus the closing point: 2 * 18 + 1 = 37.
    ASSERT_EQ(count, 37);
    ASSERT_GE(points.size(), 37u);
    for (int k = 0; k < 36; ++k)
        ExpectPoint(points[k], Polar(0, 0, 1, 10 * k), 1e-12, "on the circle");
    // Compared exactly, because the outline must close on the very point it began with. A last
    // point computed from 360 degrees could miss it by a rounding error.
    EXPECT_EQ(points[36].x, points[0].x);
    EXPECT_EQ(points[36].y, points[0].y);
    EXPECT_EQ(points[0].z, 0.0);
    EXPECT_EQ(points[1].flag, 3);

    // Fine steps never run past the buffer: it grows with them.
    points = { { 2, 2, 0 }, { 3, 2, 0 } };
    // The last call left 37 in count, so it must be set back to the size of the new definition.
    count = 2;
    GenerateCircleArcPoints(points, &count, 1000);
    EXPECT_EQ(count, 2001);
    EXPECT_GE(points.size(), 2001u);
}

TEST(GenerateCenterArcPoints, RunsCounterClockwiseAndDropsAStepNearTheEnd)
{
    // In the first case the end lies below the start, so a full turn is added to it: 350 to 370.
    // In the second the step at 10 is only 0.2 degrees, about 0.0035 radians, short of the end and
    // is dropped. In the third even the start is that close, so the outline is the end point alone
    // and callers can get a count of 1.
    struct Case {
        const char* what;
        double start, end; // degrees
        std::vector<double> expected; // degrees
    } cases[] = {
        { "through zero", 350, 10, { 350, 360, 370 } },
        { "last step within 0.01 of the end", 0, 10.2, { 0, 10.2 } },
        { "very short arc", 0, 0.2, { 0.2 } },
        { "plain", 15, 40, { 15, 25, 35, 40 } },
    };
    for (const Case& c : cases) {
        // Centre, start, end and a fourth entry far off the circle. The outline is written over
        // these same slots, so the centre is gone after the call, and in the four-point case the
        // far entry must be replaced too.
        std::vector<CPoint3D> points
            = { { 1, 1, 0 }, Polar(1, 1, 2, c.start), Polar(1, 1, 2, c.end), { 9, 9, 9 } };
        int count = 4;
        GenerateCenterArcPoints(points, &count, 18);
        ASSERT_EQ(count, static_cast<int>(c.expected.size())) << c.what;
        for (int i = 0; i < count; ++i)
            ExpectPoint(points[i], Polar(1, 1, 2, c.expected[i]), 1e-9, c.what);
    }
}

TEST(GenerateEllipsePoints, FollowsTheDefinitionOfEachType)
{
    const double a = 10, b = 4, turn = 30 * kDegree;
    // Point at parameter t of the ellipse about (1, 2) turned by 30 degrees.
    auto on = [&](double degrees) {
        // The parameter is not the angle seen from the centre, except at the axes. x and y are
        // taken along the ellipse's own axes, then turned and moved: on(90) is (0, 4) before the
        // turn and about (-1, 5.46) after it.
        const double x = a * std::cos(degrees * kDegree), y = b * std::sin(degrees * kDegree);
        return CPoint3D(1 + std::cos(turn) * x - std::sin(turn) * y,
            2 + std::sin(turn) * x + std::cos(turn) * y, 0);
    };
    const CPoint3D axisEnd = on(0), minorEnd = on(90);
    // The seven-point form holds centre, start and end, two entries left at their defaults here,
    // then the ends of the two axes. The back arc runs with falling parameter, 50 down to 20; run
    // the other way it would go round the remaining 330 degrees.
    struct Case {
        const char* what;
        int type;
        std::vector<CPoint3D> points;
        std::vector<double> expected; // parameters in degrees
    } cases[] = {
        { "full, three points", kEllipseType, { { 1, 2, 0 }, axisEnd, minorEnd }, {} },
        { "arc, seven points", kEllipseArcType,
            { { 1, 2, 0 }, on(20), on(50), {}, {}, axisEnd, minorEnd }, { 20, 30, 40, 50 } },
        { "back arc, seven points", kBackArcType,
            { { 1, 2, 0 }, on(50), on(20), {}, {}, axisEnd, minorEnd }, { 50, 40, 30, 20 } },
    };
    // The full ellipse has 36 points from 0 to 350 degrees, then its first point again to close
    // it.
    for (int k = 0; k < 36; ++k)
        cases[0].expected.push_back(10 * k);
    cases[0].expected.push_back(0);
    for (Case& c : cases) {
        int count = static_cast<int>(c.points.size());
        EXPECT_EQ(GenerateEllipsePoints(c.type, c.points, &count, 18), 1) << c.what;
        ASSERT_EQ(count, static_cast<int>(c.expected.size())) << c.what;
        for (int i = 0; i < count; ++i)
            ExpectPoint(c.points[i], on(c.expected[i]), 1e-9, c.what);
    }
}

TEST(GenerateEllipsePoints, TreatsNearCirclesAsCirclesAndRefusesBadInput)
{
    std::vector<CPoint3D> nearCircle = { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10.0005, 0 } };
    int count = 3;
    EXPECT_EQ(GenerateEllipsePoints(kEllipseType, nearCircle, &count, 90), 1);
    // This is the count of an 18-step circle, not the 181 points that the 90 steps asked for would
    // give, so the circle's own step count is in force.
    EXPECT_EQ(count, 37);

    // The third point has to fix the second half axis. On the axis line it says nothing about it,
    // and at x = 11 with a half axis of 10 the term 1 - (11 / 10)^2 is negative, so no such
    // ellipse exists.
    struct Case {
        const char* what;
        std::vector<CPoint3D> points;
    } refused[] = {
        { "third point on the axis", { { 0, 0, 0 }, { 10, 0, 0 }, { 5, 0.000001, 0 } } },
        { "third point beyond the axis end", { { 0, 0, 0 }, { 10, 0, 0 }, { 11, 2, 0 } } },
        { "two points", { { 0, 0, 0 }, { 10, 0, 0 } } },
    };
    for (Case& c : refused) {
        // The call may write to its input, so a copy is kept to show that a refusal leaves the
        // count and the first point as they were.
        const std::vector<CPoint3D> before = c.points;
        count = static_cast<int>(c.points.size());
        EXPECT_EQ(GenerateEllipsePoints(kEllipseType, c.points, &count, 18), 0) << c.what;
        EXPECT_EQ(count, static_cast<int>(before.size())) << c.what;
        EXPECT_EQ(c.points[0].x, before[0].x) << c.what;
    }
    // With four points the third point on the axis line gives way to the
    // first: the arc runs from (0, 5) round to (3, 0)'s angle on the axis.
    std::vector<CPoint3D> four = { { 0, 0, 0 }, { 0, 5, 0 }, { 3, 0, 0 }, { 10, 0, 0 } };
    count = 4;
    EXPECT_EQ(GenerateEllipsePoints(kEllipseArcType, four, &count, 18), 1);
    ExpectPoint(four[0], CPoint3D(0, 5, 0), 1e-9, "starts on the minor axis");
    // (3, 0) counts only by its direction from the centre: the arc ends where that ray meets the
    // ellipse, at the axis end.
    ExpectPoint(four[count - 1], CPoint3D(10, 0, 0), 1e-9, "ends on the major axis");
}

TEST(ComputeArcExtents, BoxesTheArcNotTheCircle)
{
    std::vector<CPoint3D> points = { { 1, 1, 0 }, Polar(1, 1, 2, 45), Polar(1, 1, 2, 135) };
    ASSERT_EQ(ComputeArcExtents(points), 1);
    // The box is stored behind the definition, its least corner in entry 3 and its greatest in
    // entry 4, so a vector of three points has to grow.
    ASSERT_GE(points.size(), 5u);
    ExpectPoint(points[3], CPoint3D(1 - std::sqrt(2.0), 1 + std::sqrt(2.0), 0), 1e-9, "min");
    // The arc from 45 to 135 degrees passes the top of the circle at 90, so the greatest y is 1 +
    // 2 = 3, above both ends. The least y is that of the ends, not the circle's -1.
    ExpectPoint(points[4], CPoint3D(1 + std::sqrt(2.0), 3, 0), 1e-3, "max");
    ExpectPoint(points[1], Polar(1, 1, 2, 45), 0, "start kept");

    // Equal start and end mean a whole turn, so the box is the circle's. With a radius of 0, as in
    // the next case, there is nothing to box and the call is refused.
    std::vector<CPoint3D> full = { { 0, 0, 0 }, { 0, 5, 0 }, { 0, 5, 0 } };
    ASSERT_EQ(ComputeArcExtents(full), 1);
    ExpectPoint(full[3], CPoint3D(-5, -5, 0), 1e-2, "full min");
    std::vector<CPoint3D> dot = { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } };
    EXPECT_EQ(ComputeArcExtents(dot), 0);
}

TEST(ArcDefinitions, BuildTheFourPointDefinition)
{
    // The builders take only points and a count, so the radius and length for Arc-6 come from
    // these settings. A length of 100 is far beyond the circumference of 4 * pi, about 12.57, so
    // the end falls back on the start.
    ArcSettingsHost host(2.0, 100.0);
    struct Case {
        const char* what;
        int (*build)(std::vector<CPoint3D>&, int*);
        std::vector<CPoint3D> input;
        // For Arc-5 the centre is the third point brought square onto the line midway between the
        // ends: (7, -1) goes to (0, -1). The quarter circle's centre sees its chord at a right
        // angle, which puts it half a chord length away, at (0.5, 0.5). Equal start and end stand
        // for a whole circle.
        CPoint3D centre, start, end;
    } cases[] = {
        { "Arc-4 moves the end onto the circle", DefineArcByCenterAndEnds,
            { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 5, 0 } }, { 0, 0, 0 }, { 2, 0, 0 }, { 0, 2, 0 } },
        { "Arc-5", DefineArcByEndsAndPoint, { { -1, 0, 0 }, { 1, 0, 0 }, { 7, -1, 0 } },
            { 0, -1, 0 }, { -1, 0, 0 }, { 1, 0, 0 } },
        { "semi-circle", DefineSemiCircle, { { 0, 0, 0 }, { 4, 0, 0 } }, { 2, 0, 0 }, { 0, 0, 0 },
            { 4, 0, 0 } },
        { "quarter circle", DefineQuarterCircle, { { 0, 0, 0 }, { 1, 0, 0 } }, { 0.5, 0.5, 0 },
            { 0, 0, 0 }, { 1, 0, 0 } },
        { "circle by centre", DefineCircleByCenter, { { 1, 1, 0 }, { 4, 1, 0 }, { 4, 1, 0 } },
            { 1, 1, 0 }, { 4, 1, 0 }, { 4, 1, 0 } },
        // Arc-6: radius 2 and a length beyond a full turn make a whole circle.
        { "Arc-6 limited to one turn", DefineArcByTangentRadiusLength,
            { { 0, 0, 0 }, { 1, 0, 0 }, { 3, 1, 0 } }, { 1, 2, 0 }, { 1, 0, 0 }, { 1, 0, 0 } },
    };
    for (Case& c : cases) {
        int count = static_cast<int>(c.input.size());
        ASSERT_EQ(c.build(c.input, &count), 1) << c.what;
        // The count becomes 4 even from two input points; only the centre, start and end are
        // compared below.
        EXPECT_EQ(count, 4) << c.what;
        ExpectPoint(c.input[0], c.centre, 1e-9, c.what);
        ExpectPoint(c.input[1], c.start, 1e-9, c.what);
        ExpectPoint(c.input[2], c.end, 1e-9, c.what);
    }
}

TEST(ArcDefinitions, ThreePointsAndEndsWithRadius)
{
    // (0, 2), (2, 0), (0, -2) lie on the circle of radius 2 about the origin.
    std::vector<CPoint3D> circle = { { 0, 2, 0 }, { 2, 0, 0 }, { 0, -2, 0 } };
    int count = 3;
    ASSERT_EQ(DefineArcByThreePoints(kCircle3Command, circle, &count), 1);
    ExpectPoint(circle[0], CPoint3D(0, 0, 0), 1e-12, "centre");
    ExpectPoint(circle[2], circle[1], 0, "full circle");

    // Counter-clockwise from (0, 2) the end comes before (2, 0): swapped so
    // the arc passes through the middle point.
    std::vector<CPoint3D> arc = { { 0, 2, 0 }, { 2, 0, 0 }, { 0, -2, 0 } };
    count = 3;
    ASSERT_EQ(DefineArcByThreePoints(kArc3Command, arc, &count), 1);
    ExpectPoint(arc[1], CPoint3D(0, -2, 0), 1e-12, "start");
    ExpectPoint(arc[2], CPoint3D(0, 2, 0), 1e-12, "end");

    // Points on one line have no common circle, so there is no centre to find.
    std::vector<CPoint3D> collinear = { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 0 } };
    count = 3;
    EXPECT_EQ(DefineArcByThreePoints(kArc3Command, collinear, &count), 0);

    // Radius 5 on a chord of 8: the centre lies 3 off the chord, on the side
    // of the side point.
    std::vector<CPoint3D> ends = { { -4, 0, 0 }, { 4, 0, 0 }, { 0, -1, 0 } };
    count = 3;
    // Half the chord is 4, and sqrt(5^2 - 4^2) = 3 is the centre's distance from it.
    ASSERT_EQ(DefineArcByEndsAndRadius(ends, &count, 5.0), 1);
    ExpectPoint(ends[0], CPoint3D(0, -3, 0), 1e-12, "Arc-2 centre");
    // A radius of 3.9 is less than half the chord, so no circle reaches both ends; the count must
    // stay as it was.
    std::vector<CPoint3D> tooShort = { { -4, 0, 0 }, { 4, 0, 0 } };
    count = 2;
    EXPECT_EQ(DefineArcByEndsAndRadius(tooShort, &count, 3.9), 0);
    EXPECT_EQ(count, 2);
}

TEST(NormalizeEllipseDefinition, CompletesTheSevenPointDefinition)
{
    std::vector<CPoint3D> two = { { 0, 0, 0 }, { 3, 0, 0 } };
    int count = 2;
    ASSERT_EQ(NormalizeEllipseDefinition(kEllipticalArcCommand, two, &count), 1);
    // Success with 4 points, not 7: a return of 1 does not promise the complete form, so the count
    // has to be looked at as well.
    EXPECT_EQ(count, 4);

    // Five points: the second-axis point is squared to the first axis.
    std::vector<CPoint3D> five
        = { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 4, 0 }, { 10, 0, 0 }, { 2, 4, 0 } };
    count = 5;
    ASSERT_EQ(NormalizeEllipseDefinition(kCircleEllipseCommand, five, &count), 1);
    EXPECT_EQ(count, 7);
    // The part of (2, 4) along the first axis is taken away, leaving (0, 4).
    ExpectPoint(five[6], CPoint3D(0, 4, 0), 1e-12, "second axis");

    // The elliptic arc's ends are moved onto the ellipse (a = 10, b = 5; (6, 4) lies inside it).
    std::vector<CPoint3D> three = { { 0, 0, 0 }, { 10, 0, 0 }, { 6, 4, 0 } };
    count = 3;
    ASSERT_EQ(NormalizeEllipseDefinition(kEllipticalArcCommand, three, &count), 1);
    EXPECT_EQ(count, 7);
    // (6, 4) fixes the second half axis: 4 / sqrt(1 - 0.6^2) = 5, which is half of the first.
    const double k = three[6].y / 10.0; // 4 / sqrt(100 - 36) = 0.5
    EXPECT_NEAR(k, 0.5, 1e-12);
    // The ellipse equation with the squares of 10 and 5; (6, 4) gives 0.36 + 0.64 = 1.
    EXPECT_NEAR(three[2].x * three[2].x / 100 + three[2].y * three[2].y / 25, 1, 1e-12);

    std::vector<CPoint3D> beyond = { { 0, 0, 0 }, { 10, 0, 0 }, { 11, 1, 0 } };
    count = 3;
    EXPECT_EQ(NormalizeEllipseDefinition(kCircleEllipseCommand, beyond, &count), 0);
    EXPECT_EQ(count, 3);
}

TEST(FitThirdPointToRadius, ProjectsAlongTheRayFromTheFirstPoint)
{
    // The second point sets the radius: from (1, 1) to (4, 5) is 5. The third lies 10 straight
    // above the first and is drawn in to that distance, at (1, 6).
    CPoint3D p[3] = { { 1, 1, 0 }, { 4, 5, 0 }, { 1, 11, 0 } };
    FitThirdPointToRadius(p, 3);
    ExpectPoint(p[2], CPoint3D(1, 6, 0), 1e-12, "2-D");
    // The radius is again 5, from (0, 3, 4), but here the third point lies nearer and is pushed
    // outwards from 2 to 5.
    double x[3] = { 0, 0, 2 }, y[3] = { 0, 3, 0 }, z[3] = { 0, 4, 0 };
    FitThirdPointToRadius3D(x, y, z, 3);
    EXPECT_DOUBLE_EQ(x[2], 5);
    float fx[3] = { 0, 0, 0 }, fy[3] = { 0, 3, 0 }, fz[3] = { 0, 4, -1 };
    FitThirdPointToRadius3DFloat(fx, fy, fz, 3);
    EXPECT_FLOAT_EQ(fz[2], -5);
    FitThirdPointToRadius3DFloat(fx, fy, fz, 2);
    EXPECT_FLOAT_EQ(fz[2], -5);
}
