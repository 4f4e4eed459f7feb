// Profiles and axes of the solids of revolution, and the copies of a profile
// around its axis.
#include "geometry/solid_frames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kSqrt2 = std::sqrt(2.0);

double Distance(const CPoint3D& a, const CPoint3D& b)
{
    return std::sqrt(
        (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

void ExpectNear(const CPoint3D& p, const CPoint3D& expected, double tolerance, const char* what)
{
    EXPECT_NEAR(p.x, expected.x, tolerance) << what;
    EXPECT_NEAR(p.y, expected.y, tolerance) << what;
    EXPECT_NEAR(p.z, expected.z, tolerance) << what;
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised test, so
// everything else becomes an underscore. Names within a suite must stay distinct after this. The
// cast is needed because isalnum is undefined for negative char values.
std::string TestName(const char* text)
{
    std::string name;
    for (const char* p = text; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

struct Built {
    int result = 0;
    std::vector<CPoint3D> points;
    int count = 0;
    SolidFrame frame;
    int sense = 0;
};

// The points are taken by value, so the caller's case stays as it was and can be compared
// afterwards. The count starts as the number of input points and is rewritten to the profile's
// length by a build that succeeds, as the points are by the profile itself.
Built Build(std::vector<CPoint3D> points, int command, int steps, int circleSteps)
{
    Built b;
    b.points = std::move(points);
    b.count = static_cast<int>(b.points.size());
    b.result = BuildSolidFrame(b.points, &b.count, b.frame, command, steps, circleSteps, &b.sense);
    return b;
}

// --- The rim moves out to the circumscribing polygon -----------------------------

struct RimCase {
    const char* name;
    int command;
    int steps;
    CPoint3D radius; // from the centre to the rim
};

void PrintTo(const RimCase& c, std::ostream* os)
{
    *os << c.name;
}

class CircumscribedRim : public testing::TestWithParam<RimCase> { };

// The rim point is moved along the tangent of its circle by r tan(pi / steps), which puts it r /
// cos(pi / steps) from the centre. The sides of the polygon then touch the true circle from
// outside. For r = 4 and 4 steps the new distance is 4 * sqrt(2) = 5.657; for the slanted radius
// (2, 3, 6) of length 7 in 8 steps it is 7.577.
TEST_P(CircumscribedRim, GrowsByOneOverTheCosineOfHalfAStep)
{
    const RimCase& c = GetParam();
    const CPoint3D centre(1, 2, 3);
    const CPoint3D& v = c.radius;
    const double r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const Built b = Build({ centre, centre.Offset(v.x, v.y, v.z) }, c.command, c.steps, 8);
    ASSERT_EQ(b.result, 1);
    const double grown = r / std::cos(3.1415926535898 / c.steps);
    // The rim is the profile's first point for the cone, cylinder and donut,
    // and every point of the sphere's and hemisphere's arcs lies on it.
    const int checked
        = c.command == kSphereCommand || c.command == kHemisphereCommand ? b.count : 1;
    for (int i = 0; i < checked; ++i)
        EXPECT_NEAR(Distance(b.points[static_cast<std::size_t>(i)], centre), grown, 1e-12)
            << "point " << i;
    // Along the tangent at the old rim point: the projection on the old
    // radius keeps its length.
    if (c.command != kSphereCommand && c.command != kHemisphereCommand) {
        // This holds for solids whose first profile point is the rim. A sphere's arc begins at a
        // pole, which has no part along the old radius at all.
        const CPoint3D& rim = b.points[0];
        const double along
            = ((rim.x - centre.x) * v.x + (rim.y - centre.y) * v.y + (rim.z - centre.z) * v.z) / r;
        // The distance alone would also fit a rim pushed straight outwards. An unchanged
        // projection shows that the whole move was sideways.
        EXPECT_NEAR(along, r, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Solids, CircumscribedRim,
    testing::Values(RimCase { "cone in 4 steps", kConeCommand, 4, { 4, 0, 0 } },
        RimCase { "cylinder in 4 steps", kCylinderCommand, 4, { 4, 0, 0 } },
        RimCase { "sphere in 4 steps", kSphereCommand, 4, { 4, 0, 0 } },
        RimCase { "hemisphere in 4 steps", kHemisphereCommand, 4, { 4, 0, 0 } },
        RimCase { "donut in 4 steps", kDonutCommand, 4, { 4, 0, 0 } },
        RimCase { "cone in 16 steps", kConeCommand, 16, { 4, 0, 0 } },
        RimCase { "sphere in 17 steps", kSphereCommand, 17, { 4, 0, 0 } },
        // A rim off every axis: the meridian plane turns the rim's
        // direction onto its x axis and back.
        RimCase { "slanted cone in 4 steps", kConeCommand, 4, { 2, 3, 6 } },
        RimCase { "slanted cylinder in 6 steps", kCylinderCommand, 6, { 2, 3, 6 } },
        RimCase { "slanted sphere in 8 steps", kSphereCommand, 8, { 2, 3, 6 } },
        RimCase { "slanted hemisphere in 8 steps", kHemisphereCommand, 8, { 2, 3, 6 } },
        RimCase { "slanted donut in 5 steps", kDonutCommand, 5, { -2, 3, -6 } }),
    [](const testing::TestParamInfo<RimCase>& info) { return TestName(info.param.name); });

TEST(TiltSolidFrame, RimToTheSquaresVertexAndHeightPointLevelWithIt)
{
    // A rim 5 along x, a height point 10 above it: the base circle lies in
    // the xz plane.
    SolidFrame frame = { CPoint3D(0, 0, 0), CPoint3D(5, 0, 0), CPoint3D(5, 10, 0), CPoint3D() };
    // The normal of the plane through the centre, the rim and the height point. It gives the
    // direction in which the rim is pushed: at 45 degrees by 5 tan 45 = 5, here towards +z. The
    // height point is moved by the same amount, so it stays straight above the rim.
    double normal[3] = { 0, 0, -1 };
    ASSERT_EQ(TiltSolidFrame(frame, normal, 3.1415926535898 / 4), 1);
    ExpectNear(frame[1], { 5, 0, 5 }, 1e-12, "rim at the square's vertex");
    ExpectNear(frame[2], { 5, 10, 5 }, 1e-12, "height point above it");
    // The normal of the tilted meridian plane, kept as the points give it.
    EXPECT_NEAR(normal[0], 1 / kSqrt2, 1e-12);
    EXPECT_NEAR(normal[1], 0.0, 1e-12);
    EXPECT_NEAR(normal[2], -1 / kSqrt2, 1e-12);

    // A normal along the rim: no base plane.
    frame = { CPoint3D(0, 0, 0), CPoint3D(5, 0, 0), CPoint3D(5, 10, 0), CPoint3D() };
    // The normal has to stand at right angles to the radius. Along the radius it gives no
    // direction for the push, and the function answers 0.
    double along[3] = { 1, 0, 0 };
    EXPECT_EQ(TiltSolidFrame(frame, along, 0.5), 0);
}

// --- The solids ---------------------------------------------------------------

TEST(BuildSolidFrame, TwoPointConeHasItsApexTenAboveTheRim)
{
    // Without a third point a height point is made up 10 above the rim, (5, 10, 0), and the apex
    // is that point carried level across to the axis. The circle steps of 0 do no harm, as a
    // cone's profile has no arc.
    const Built b = Build({ { 0, 0, 0 }, { 5, 0, 0 } }, kConeCommand, 4, 0);
    ASSERT_EQ(b.result, 1);
    ASSERT_EQ(b.count, 2);
    ExpectNear(b.points[0], { 5, 0, 5 }, 1e-12, "rim");
    ExpectNear(b.points[1], { 0, 10, 0 }, 1e-12, "apex on the axis");
    EXPECT_NEAR(b.points[1].y - b.points[0].y, 10.0, 1e-12);
    ExpectNear(b.frame[0], { 0, 0, 0 }, 0.0, "centre");
    ExpectNear(b.frame[1], { 0, 10, 0 }, 1e-12, "axis point");
    ExpectNear(b.frame[2], b.frame[1], 0.0, "W2 is W1");
}

TEST(BuildSolidFrame, SlantedConesApexLiesOnTheAxisAtTheHeightPointsLevel)
{
    // numpy: the centre plus the part of (height point - centre) across the
    // radius, (1, 2, 3) + (2, 13, 6) - ((2, 13, 6) . u) u with u = (2, 3, 6) / 7.
    const CPoint3D centre(1, 2, 3);
    const Built b = Build({ centre, centre.Offset(2, 3, 6) }, kConeCommand, 4, 0);
    ASSERT_EQ(b.result, 1);
    // The dot product (2, 13, 6) . u is 79 / 7, so 79 / 49 * (2, 3, 6) = (3.224, 4.837, 9.673) is
    // taken off. That leaves (-1.224, 8.163, -3.673) from the centre, which is at right angles to
    // the radius.
    ExpectNear(b.points[1], { -0.22448979591836693, 10.163265306122451, -0.6734693877550999 },
        1e-12, "apex");
    ExpectNear(b.frame[1], b.points[1], 1e-12, "the axis runs to the apex");
}

TEST(BuildSolidFrame, ConeWithItsRimStraightAboveTheCentre)
{
    // The made-up height point moves 0.001 in -x off the line of the two:
    // the axis runs along x and the apex lies that far from the centre.
    const Built b = Build({ { 0, 0, 0 }, { 0, 5, 0 } }, kConeCommand, 4, 0);
    ASSERT_EQ(b.result, 1);
    ExpectNear(b.points[0], { 0, 5, -5 }, 1e-12, "rim");
    ExpectNear(b.points[1], { -0.001, 0, 0 }, 1e-12, "apex");
}

TEST(BuildSolidFrame, ThirdPointOnTheCentreIsIgnored)
{
    const Built two = Build({ { 0, 0, 0 }, { 5, 0, 0 } }, kConeCommand, 4, 0);
    // A height point on the centre gives no height, so the build falls back to the two-point cone
    // and sets the count back to 2. The zero tolerance below asks for the very same numbers.
    const Built three = Build({ { 0, 0, 0 }, { 5, 0, 0 }, { 0, 0, 0 } }, kConeCommand, 4, 0);
    ASSERT_EQ(three.result, 1);
    EXPECT_EQ(three.count, 2);
    ExpectNear(three.points[0], two.points[0], 0.0, "rim");
    ExpectNear(three.points[1], two.points[1], 0.0, "apex");
}

TEST(BuildSolidFrame, ThreePointConeKeepsItsCount)
{
    const Built b = Build({ { 0, 0, 0 }, { 5, 0, 0 }, { 2, 7, 0 } }, kConeCommand, 4, 0);
    ASSERT_EQ(b.result, 1);
    // The cone's profile is its first two points, rim and apex, yet the count stays 3 when three
    // points came in. The apex is therefore at index 1 and not at count - 1.
    EXPECT_EQ(b.count, 3);
    ExpectNear(b.points[1], { 0, 7, 0 }, 1e-12, "apex level with the height point");
}

struct SenseCase {
    const char* name;
    int command;
    std::vector<CPoint3D> points;
    int sense;
    int count;
    CPoint3D first, last; // of the profile
};

void PrintTo(const SenseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProfileSense : public testing::TestWithParam<SenseCase> { };

// The sense goes with the order of the profile. A hemisphere whose height point is above the rim
// runs from rim to pole with sense 1; with the point below, it runs from pole to rim with sense
// -1. Four circle steps to the half turn leave two for its quarter arc, so it has 3 points.
// Two-point cylinders and donuts get a profile of two equal points.
TEST_P(ProfileSense, SetsSenseAndProfileEnds)
{
    const SenseCase& c = GetParam();
    const Built b = Build(c.points, c.command, 4, 4);
    ASSERT_EQ(b.result, 1);
    EXPECT_EQ(b.sense, c.sense);
    ASSERT_EQ(b.count, c.count);
    ExpectNear(b.points[0], c.first, 1e-12, "first");
    ExpectNear(b.points[static_cast<std::size_t>(b.count - 1)], c.last, 1e-12, "last");
}

// With 4 steps a rim 5 along x moves to (5, 0, 5): the radius becomes 5 sqrt 2.
INSTANTIATE_TEST_SUITE_P(Solids, ProfileSense,
    testing::Values(SenseCase { "two-point cylinder: a profile of zero length", kCylinderCommand,
                        { { 0, 0, 0 }, { 5, 0, 0 } }, 1, 2, { 5, 0, 5 }, { 5, 0, 5 } },
        SenseCase { "hemisphere with its height point above the rim", kHemisphereCommand,
            { { 0, 0, 0 }, { 5, 0, 0 }, { 5, 3, 0 } }, 1, 3, { 5, 0, 5 }, { 0, 5 * kSqrt2, 0 } },
        SenseCase { "two-point hemisphere", kHemisphereCommand, { { 0, 0, 0 }, { 5, 0, 0 } }, 1, 3,
            { 5, 0, 5 }, { 0, 5 * kSqrt2, 0 } },
        SenseCase { "hemisphere with its height point below the rim", kHemisphereCommand,
            { { 0, 0, 0 }, { 5, 0, 0 }, { 5, -3, 0 } }, -1, 3, { 0, -5 * kSqrt2, 0 }, { 5, 0, 5 } },
        SenseCase { "two-point donut", kDonutCommand, { { 0, 0, 0 }, { 5, 0, 0 } }, 1, 2,
            { 5, 0, 5 }, { 5, 0, 5 } }),
    [](const testing::TestParamInfo<SenseCase>& info) { return TestName(info.param.name); });

TEST(BuildSolidFrame, ThreePointCylinderProfileRunsToTheTopRim)
{
    const Built b = Build({ { 0, 0, 0 }, { 5, 0, 0 }, { 5, 7, 0 } }, kCylinderCommand, 4, 0);
    ASSERT_EQ(b.result, 1);
    // A cylinder with a real height reports 2 here, where the two-point one above reports 1, so
    // the sense is more than a plain sign.
    EXPECT_EQ(b.sense, 2);
    ExpectNear(b.points[0], { 5, 0, 5 }, 1e-12, "rim");
    ExpectNear(b.points[1], { 5, 7, 5 }, 1e-12, "top rim");
    ExpectNear(b.frame[1], { 0, 7, 0 }, 1e-12, "axis point");
}

TEST(BuildSolidFrame, SphereIsASemicircleFromPoleToPoleThroughTheRim)
{
    const CPoint3D centre(1, 2, 3);
    const Built b = Build({ centre, centre.Offset(5, 0, 0) }, kSphereCommand, 4, 4);
    ASSERT_EQ(b.result, 1);
    // The half turn is cut into 4 steps of 45 degrees, which makes 5 points, one more than the
    // steps. The rim sits at index 2 only because the number of steps is even; with 17 steps no
    // point falls on the equator.
    ASSERT_EQ(b.count, 5);
    const double r = 5 * kSqrt2;
    ExpectNear(b.points[0], centre.Offset(0, -r, 0), 1e-12, "south pole");
    ExpectNear(b.points[2], centre.Offset(5, 0, 5), 1e-12, "the rim on the equator");
    ExpectNear(b.points[4], centre.Offset(0, r, 0), 1e-12, "north pole");
    ExpectNear(b.frame[1], centre.Offset(0, r, 0), 1e-12, "axis towards the north pole");

    // 17 steps per half turn: 18 points.
    const Built fine = Build({ centre, centre.Offset(5, 0, 0) }, kSphereCommand, 17, 17);
    ASSERT_EQ(fine.result, 1);
    EXPECT_EQ(fine.count, 18);
}

TEST(BuildSolidFrame, ThreePointDonutIsTheTubesCrossSection)
{
    // The second point is the tube's centre, and the third, 2 away from it, sets the tube's
    // radius.
    const Built b = Build({ { 0, 0, 0 }, { 10, 0, 0 }, { 10, 2, 0 } }, kDonutCommand, 4, 9);
    ASSERT_EQ(b.result, 1);
    // For a donut the circle steps are the number of points, the closing one included: 9 points
    // make 8 steps of 45 degrees, and index 2 is a quarter round. For a sphere the same argument
    // counts the steps, so 4 gave 5 points.
    ASSERT_EQ(b.count, 9);
    // Around the tilted tube centre (10, 0, 10), radius 2, in the meridian
    // plane x = z; closed.
    for (int i = 0; i < b.count; ++i) {
        const CPoint3D& p = b.points[static_cast<std::size_t>(i)];
        EXPECT_NEAR(Distance(p, { 10, 0, 10 }), 2.0, 1e-12) << "point " << i;
        EXPECT_NEAR(p.x, p.z, 1e-12) << "point " << i;
    }
    ExpectNear(b.points[8], b.points[0], 1e-12, "closed");
    ExpectNear(b.points[2], { 10, 2, 10 }, 1e-12, "a quarter round");
    ExpectNear(b.frame[0], { 0, 0, 0 }, 0.0, "ring centre");
    ExpectNear(b.frame[1], { 0, 2, 0 }, 1e-12, "on the ring's axis");
}

struct RefusedCase {
    const char* name;
    std::vector<CPoint3D> points;
    int command;
    int steps;
    int circleSteps;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedSolid : public testing::TestWithParam<RefusedCase> { };

// A refusal has to come before anything is written, or points and count have to be put back, so
// that the caller still holds its own input afterwards.
TEST_P(RefusedSolid, AnswersZeroAndKeepsThePoints)
{
    const RefusedCase& c = GetParam();
    const Built b = Build(c.points, c.command, c.steps, c.circleSteps);
    EXPECT_EQ(b.result, 0);
    EXPECT_EQ(b.count, static_cast<int>(c.points.size()));
    ASSERT_EQ(b.points.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        const CPoint3D& p = b.points[i];
        const CPoint3D& q = c.points[i];
        // A NaN is not equal to itself, so a kept NaN has to be accepted apart. Only x is given
        // one in the table, so y and z are compared directly.
        EXPECT_TRUE(
            (p.x == q.x || (std::isnan(p.x) && std::isnan(q.x))) && p.y == q.y && p.z == q.z)
            << "point " << i;
    }
}

// The limits depend on the solid: circle steps of 0 are refused for the sphere, whose arc needs
// them, though the cones above are built with 0. A donut tube needs more than one point to be
// closed.
INSTANTIATE_TEST_SUITE_P(Input, RefusedSolid,
    testing::Values(RefusedCase { "one point", { { 1, 1, 1 } }, kConeCommand, 4, 4 },
        RefusedCase { "rim on the centre", { { 1, 1, 1 }, { 1, 1, 1 } }, kSphereCommand, 4, 4 },
        RefusedCase {
            "a box is no solid of revolution", { { 0, 0, 0 }, { 5, 0, 0 } }, 10673, 4, 4 },
        RefusedCase { "no steps", { { 0, 0, 0 }, { 5, 0, 0 } }, kConeCommand, 0, 4 },
        RefusedCase {
            "sphere arc of no steps", { { 0, 0, 0 }, { 5, 0, 0 } }, kSphereCommand, 4, 0 },
        RefusedCase { "donut tube of one point", { { 0, 0, 0 }, { 5, 0, 0 }, { 5, 1, 0 } },
            kDonutCommand, 4, 1 },
        RefusedCase { "a point not a number",
            { { 0, 0, 0 }, { std::numeric_limits<double>::quiet_NaN(), 0, 0 } }, kConeCommand, 4,
            4 }),
    [](const testing::TestParamInfo<RefusedCase>& info) { return TestName(info.param.name); });

// --- Copies around the axis -----------------------------------------------------

TEST(BuildRevolvedProfiles, CopiesTurnAboutTheOrientedAxisAndAddUp)
{
    // numpy: each point turned about the axis through (1, 2, 3) along
    // (1, 2, 2) / 3 by k pi / 3 with Rodrigues' formula.
    const std::vector<std::vector<CPoint3D>> expected
        = { { { 2.1111111111111116, 3.3769227606014733, 2.067521683842971 },
                { 3.620939696457766, 2.4891026431829646, 4.700427508588152 } },
              { { 0.3333333333333338, 3.821367205045918, 2.511966128287415 },
                  { 3.398717474235544, 4.04465819873852, 3.255983064143708 } },
              { { -0.5555555555555556, 2.888888888888889, 3.888888888888889 },
                  { 1.5555555555555558, 5.111111111111111, 3.111111111111111 } },
              { { 0.3333333333333328, 1.511966128287416, 4.821367205045918 },
                  { -0.06538414090220979, 4.622008467928147, 4.410683602522958 } } };
    std::vector<CPoint3D> profile = { { 3, 2, 3 }, { 2, 2, 6 } };
    profile[1].flag = 5;
    const SolidFrame frame = { CPoint3D(1, 2, 3), CPoint3D(2, 4, 5), CPoint3D(2, 4, 5), {} };
    std::vector<std::vector<CPoint3D>> copies;
    // The sink has to copy the points out at once. The profile is turned in place from call to
    // call, so a kept pointer would end up showing the last position only.
    const ProfileSink add
        = [&](const CPoint3D* points, int count) { copies.emplace_back(points, points + count); };
    // Half a turn in 3 steps is 60 degrees a step, and steps + 1 copies come out. The first is
    // already turned by one step, so they lie at 60, 120, 180 and 240 degrees, and the profile as
    // passed in is not among them.
    ASSERT_EQ(BuildRevolvedProfiles(add, profile.data(), 2, frame, 3.1415926535898, 3), 1);
    ASSERT_EQ(copies.size(), 4u);
    for (std::size_t k = 0; k < copies.size(); ++k)
        for (std::size_t i = 0; i < 2; ++i)
            ExpectNear(
                copies[k][i], expected[k][i], 1e-12, ("copy " + std::to_string(k + 1)).c_str());
    ExpectNear(profile[1], copies[3][1], 0.0, "the last copy stays in the profile");
    // Turning rewrites x, y and z but leaves the point's flag alone.
    EXPECT_EQ(profile[1].flag, 5);
}

TEST(BuildRevolvedProfiles, SphereMeridiansCloseAFullTurn)
{
    const CPoint3D centre(1, 2, 3);
    // Not const, unlike the other builds, because the revolving turns this profile's own points.
    Built b = Build({ centre, centre.Offset(5, 0, 0) }, kSphereCommand, 16, 16);
    ASSERT_EQ(b.result, 1);
    std::vector<std::vector<CPoint3D>> copies;
    ASSERT_EQ(BuildRevolvedProfiles([&](const CPoint3D* points,
                                        int count) { copies.emplace_back(points, points + count); },
                  b.points.data(), b.count, b.frame, 6.2831853071796, 16),
        1);
    // The 17th copy closes the ring. With only 16 there would be a gap between the last meridian
    // and the first.
    ASSERT_EQ(copies.size(), 17u);
    const double r = 5 / std::cos(3.1415926535898 / 16);
    for (const auto& copy : copies)
        for (const CPoint3D& p : copy)
            ASSERT_NEAR(Distance(p, centre), r, 1e-12);
    // A full turn in 16 steps: the 17th copy lies on the first.
    for (std::size_t i = 0; i < copies[0].size(); ++i)
        ExpectNear(copies[16][i], copies[0][i], 1e-12, "closed");
}

TEST(BuildRevolvedProfiles, NoStepsOrNoPointsAddNothing)
{
    std::vector<CPoint3D> profile = { { 3, 2, 3 } };
    const SolidFrame frame = { CPoint3D(0, 0, 0), CPoint3D(0, 1, 0), CPoint3D(0, 1, 0), {} };
    int added = 0;
    const ProfileSink add = [&](const CPoint3D*, int) { ++added; };
    // Each call spoils one argument only: no steps, no points, then no array. The step count of 0
    // has to be caught before the angle is divided by it.
    EXPECT_EQ(BuildRevolvedProfiles(add, profile.data(), 1, frame, 1.0, 0), 0);
    EXPECT_EQ(BuildRevolvedProfiles(add, profile.data(), 0, frame, 1.0, 4), 0);
    EXPECT_EQ(BuildRevolvedProfiles(add, nullptr, 1, frame, 1.0, 4), 0);
    EXPECT_EQ(added, 0);
    ExpectNear(profile[0], { 3, 2, 3 }, 0.0, "untouched");
}

} // namespace
