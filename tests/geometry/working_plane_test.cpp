// Plane normals, plane rotation records, world and plane coordinates, the
// plane of a polygon and arcs in any plane.
//
// Expected values marked "numpy" were computed with numpy independently of
// this code: normals as normalised numpy.cross products, records as the
// cosines and sines of the arctan2 angles of the y and x rotations that turn
// the normal onto +z (checked with R @ n == e_z), plane points as R @ p and
// world points as R.T @ p, and arc points by turning the start about the
// oriented normal with Rodrigues' formula,
// c + v cos t + (n x v) sin t + n (n . v)(1 - cos t).
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "geometry/working_plane.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kTight = 1e-12;

struct Normal {
    double x, y, z;
};

void ExpectNear(const CPoint3D& p, const CPoint3D& expected, double tolerance, const char* what)
{
    EXPECT_NEAR(p.x, expected.x, tolerance) << what;
    EXPECT_NEAR(p.y, expected.y, tolerance) << what;
    EXPECT_NEAR(p.z, expected.z, tolerance) << what;
}

void ExpectRecord(const PlaneRotation& r, const PlaneRotation& expected, double tolerance)
{
    EXPECT_NEAR(r.cosY, expected.cosY, tolerance);
    EXPECT_NEAR(r.sinY, expected.sinY, tolerance);
    EXPECT_NEAR(r.cosX, expected.cosX, tolerance);
    EXPECT_NEAR(r.sinX, expected.sinX, tolerance);
}

std::string TestName(const char* text)
{
    std::string name;
    for (const char* p = text; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// --- Normals of three points ------------------------------------------------

struct NormalCase {
    const char* name;
    CPoint3D a, b, c;
    int orient;
    int code;
    Normal normal;
};

void PrintTo(const NormalCase& c, std::ostream* os)
{
    *os << c.name;
}

class ThreePointNormal : public testing::TestWithParam<NormalCase> { };

TEST_P(ThreePointNormal, GivesCodeAndNormal)
{
    const NormalCase& c = GetParam();
    double nx = 9, ny = 9, nz = 9;
    EXPECT_EQ(PlaneNormalFromThreePoints(c.a, c.b, c.c, &nx, &ny, &nz, c.orient), c.code);
    EXPECT_NEAR(nx, c.normal.x, kTight);
    EXPECT_NEAR(ny, c.normal.y, kTight);
    EXPECT_NEAR(nz, c.normal.z, kTight);
}

INSTANTIATE_TEST_SUITE_P(Planes, ThreePointNormal,
    testing::Values(NormalCase { "counter-clockwise in xy", { 1, 0, 0 }, {}, { 0, 1, 0 }, kKeepSign,
                        kPlaneNormalFound, { 0, 0, 1 } },
        NormalCase { "clockwise in xy keeps its sign", { 0, 1, 0 }, {}, { 1, 0, 0 }, kKeepSign,
            kPlaneNormalFound, { 0, 0, -1 } },
        NormalCase { "clockwise in xy oriented up", { 0, 1, 0 }, {}, { 1, 0, 0 }, kOrient,
            kPlaneNormalFound, { 0, 0, 1 } },
        NormalCase { "vertical plane kept", {}, { 1, 0, 0 }, { 0, 0, 1 }, kKeepSign,
            kPlaneNormalFound, { 0, 1, 0 } },
        NormalCase { "vertical plane oriented towards -y", {}, { 1, 0, 0 }, { 0, 0, 1 }, kOrient,
            kPlaneNormalFound, { 0, -1, 0 } },
        NormalCase { "plane across x oriented towards -x", { 0, 1, 0 }, {}, { 0, 0, 1 }, kOrient,
            kPlaneNormalFound, { -1, 0, 0 } },
        // numpy
        NormalCase { "tilted kept", { 3, 1, 2 }, { -1, 0.5, 4 }, { 2, -2, 1 }, kKeepSign,
            kPlaneNormalFound, { -0.4480095859171255, 0.4135473100773466, -0.7926323443149143 } },
        NormalCase { "tilted oriented", { 3, 1, 2 }, { -1, 0.5, 4 }, { 2, -2, 1 }, kOrient,
            kPlaneNormalFound, { 0.4480095859171255, -0.4135473100773466, 0.7926323443149143 } },
        // A null edge: the plane of the two dominant axes.
        NormalCase { "first edge null, other along y", {}, {}, { 0, 1, 0 }, kOrient, kFirstEdgeNull,
            { 0, 0, 1 } },
        NormalCase { "second edge null, first along z", { 0, 0, 2 }, {}, {}, kKeepSign,
            kSecondEdgeNull, { 0, 1, 0 } },
        NormalCase { "second edge null, first along z, oriented", { 0, 0, 2 }, {}, {}, kOrient,
            kSecondEdgeNull, { 0, -1, 0 } },
        // A first edge below the null tolerance still has a dominant axis.
        NormalCase { "tiny first edge along y, other along z", { 0, 1e-50, 0 }, {}, { 0, 0, 1 },
            kOrient, kFirstEdgeNull, { -1, 0, 0 } },
        NormalCase { "first edge null, other along x", {}, {}, { 1, 0, 0 }, kOrient,
            kPointsCollinear, { 0, 0, 0 } },
        NormalCase { "both edges null", { 2, 2, 2 }, { 2, 2, 2 }, { 2, 2, 2 }, kOrient,
            kPointsCollinear, { 0, 0, 0 } },
        NormalCase { "three collinear points", {}, { 1, 1, 1 }, { 2, 2, 2 }, kOrient,
            kPointsCollinear, { 0, 0, 0 } }),
    [](const testing::TestParamInfo<NormalCase>& info) { return TestName(info.param.name); });

// --- Rotation records ---------------------------------------------------------

struct RecordCase {
    const char* name;
    Normal normal;
    int orient;
    PlaneRotation record;
    CPoint3D point; // a world point ...
    CPoint3D inPlane; // ... in plane coordinates
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordOfNormal : public testing::TestWithParam<RecordCase> { };

TEST_P(RecordOfNormal, TurnsTheNormalOntoZAndBack)
{
    const RecordCase& c = GetParam();
    PlaneRotation r;
    PlaneRotationFromNormal(c.normal.x, c.normal.y, c.normal.z, &r, c.orient);
    ExpectRecord(r, c.record, kTight);

    CPoint3D p = c.point;
    p.flag = 7;
    EXPECT_EQ(&WorldToPlanePoint(p, r), &p);
    ExpectNear(p, c.inPlane, kTight, "in the plane");
    EXPECT_EQ(p.flag, 7);
    PlaneToWorldPoint(p, r);
    ExpectNear(p, c.point, kTight, "back in the world");

    double x = c.point.x, y = c.point.y, z = c.point.z;
    WorldToPlaneXYZ(&x, &y, &z, r);
    ExpectNear(CPoint3D(x, y, z), c.inPlane, kTight, "separate doubles in the plane");
    PlaneToWorldXYZ(&x, &y, &z, r);
    ExpectNear(CPoint3D(x, y, z), c.point, kTight, "separate doubles back");
}

INSTANTIATE_TEST_SUITE_P(Normals, RecordOfNormal,
    testing::Values(RecordCase { "z is the identity", { 0, 0, 1 }, kOrient, { 1, 0, 1, 0 },
                        { 4, -1, 2.5 }, { 4, -1, 2.5 } },
        // A given normal counts as level within 1e-8 (normals of points
        // within 1e-9): this one keeps its sign.
        RecordCase { "nearly level normal kept", { 0, -1, -5e-9 }, kOrient, { -1, 0, 5e-9, -1 },
            { 4, -1, 2.5 }, { -4, -2.500000005, 1 - 1.25e-8 } },
        RecordCase { "y turns about x alone", { 0, 1, 0 }, kKeepSign, { 1, 0, 0, 1 },
            { 4, -1, 2.5 }, { 4, -2.5, -1 } },
        // numpy
        RecordCase { "tilted", { 2.0 / 3, -2.0 / 3, 1.0 / 3 }, kOrient,
            { 0.447213595499958, 0.8944271909999157, 0.74535599249993, -0.6666666666666666 },
            { 4, -1, 2.5 }, { -0.44721359549995743, 2.3851391759997753, 4.166666666666667 } },
        RecordCase { "pointing down, oriented up",
            { -0.2672612419124244, 0.8017837257372732, -0.5345224838248488 }, kOrient,
            { 0.8944271909999157, 0.4472135954999579, 0.5976143046671969, -0.8017837257372731 },
            { 4, -1, 2.5 }, { 2.459674775249768, 2.6295029405356654, 3.2071349029490923 } }),
    [](const testing::TestParamInfo<RecordCase>& info) { return TestName(info.param.name); });

TEST(PlaneRotationFromPoints, OrientedDirectionIsTheNormalsRecord)
{
    PlaneRotation r;
    // numpy: the record of (1, 2, 2) / 3.
    PlaneRotationFromPoints({ 1, 2, 3 }, { 2, 4, 5 }, &r, kOrient);
    ExpectRecord(r,
        { 0.8944271909999157, 0.4472135954999579, 0.74535599249993, 0.6666666666666666 }, kTight);
    // Orientation turns a downward direction up.
    PlaneRotationFromPoints({ 2, 4, 5 }, { 1, 2, 3 }, &r, kOrient);
    ExpectRecord(r,
        { 0.8944271909999157, 0.4472135954999579, 0.74535599249993, 0.6666666666666666 }, kTight);
}

TEST(PlaneRotationFromPoints, UnorientedDirectionIsUsedAsItIs)
{
    PlaneRotation r;
    // (-3, 4, 0): cosY = dz / L, sinY = dx / L, cosX = L / length, sinX = dy / length.
    PlaneRotationFromPoints({ 3, 0, 0 }, { 0, 4, 0 }, &r, kKeepSign);
    ExpectRecord(r, { 0, -1, 0.6, 0.8 }, kTight);
    // Straight up: no xz projection.
    PlaneRotationFromPoints({ 1, 1, 1 }, { 1, 3, 1 }, &r, kKeepSign);
    ExpectRecord(r, { 1, 0, 0, 1 }, kTight);
    // No direction at all, with or without orientation: the identity.
    for (int orient : { kKeepSign, kOrient }) {
        r = { 5, 5, 5, 5 };
        PlaneRotationFromPoints({ 1, 1, 1 }, { 1, 1, 1 }, &r, orient);
        ExpectRecord(r, { 1, 0, 1, 0 }, 0.0);
    }
}

// --- Arrays of points ---------------------------------------------------------

TEST(WorldToPlanePoints, ModesSetTheHeight)
{
    PlaneRotation r;
    PlaneRotationFromNormal(0, 1, 0, &r, kKeepSign); // plane (x, -z, y)
    const std::vector<CPoint3D> world = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } };

    std::vector<CPoint3D> p = world;
    WorldToPlanePoints(p, r, kPlaneEveryPoint, 99.0);
    ExpectNear(p[0], { 1, -3, 2 }, kTight, "every point");
    ExpectNear(p[2], { 7, -9, 8 }, kTight, "every point");

    p = world;
    WorldToPlanePoints(p, r, kPlaneGivenHeight, 99.0);
    ExpectNear(p[1], { 4, -6, 99 }, kTight, "given height");

    p = world;
    WorldToPlanePoints(p, r, kPlaneFirstHeight, 99.0);
    for (const CPoint3D& q : p)
        EXPECT_EQ(q.z, 2.0) << "the height of the first point";
    ExpectNear(p[2], { 7, -9, 2 }, kTight, "first height");
}

TEST(PlaneToWorldPoints, ModesReadTheHeight)
{
    PlaneRotation r;
    PlaneRotationFromNormal(0, 1, 0, &r, kKeepSign);
    const std::vector<CPoint3D> plane = { { 1, -3, 2 }, { 4, -6, 5 } };

    std::vector<CPoint3D> p = plane;
    PlaneToWorldPoints(p, r, kPlaneEveryPoint, 0.0);
    ExpectNear(p[1], { 4, 5, 6 }, kTight, "every point");

    p = plane;
    PlaneToWorldPoints(p, r, kPlaneGivenHeight, 7.0);
    ExpectNear(p[1], { 4, 7, 6 }, kTight, "given height");

    // The first point's own z, taken before anything turns.
    p = plane;
    PlaneToWorldPoints(p, r, kPlaneFirstHeight, 7.0);
    ExpectNear(p[0], { 1, 2, 3 }, kTight, "first height");
    ExpectNear(p[1], { 4, 2, 6 }, kTight, "first height");

    p.clear();
    PlaneToWorldPoints(p, r, kPlaneFirstHeight, 7.0); // no first point to read
}

TEST(CosineAtVertex3D, AngleBetweenEdgesOrOneForANullEdge)
{
    // numpy
    EXPECT_NEAR(
        CosineAtVertex3D({ 1, 1, 1 }, { 4, 5, 1 }, { 1, -2, 7 }), -0.3577708763999663, kTight);
    EXPECT_EQ(CosineAtVertex3D({ 1, 1, 1 }, { 1, 1, 1 }, { 1, -2, 7 }), 1.0);
    // Edges up to 1e-8 long count as null, longer ones do not.
    EXPECT_EQ(CosineAtVertex3D({}, { 0.9e-8, 0, 0 }, { 0, 1, 0 }), 1.0);
    EXPECT_NEAR(CosineAtVertex3D({}, { 2e-8, 0, 0 }, { 0, 1, 0 }), 0.0, kTight);
}

// --- The plane of a polygon ----------------------------------------------------

struct PolygonCase {
    const char* name;
    std::vector<CPoint3D> points;
    int orient;
    int found;
    Normal normal;
};

void PrintTo(const PolygonCase& c, std::ostream* os)
{
    *os << c.name;
}

class PolygonNormal : public testing::TestWithParam<PolygonCase> { };

TEST_P(PolygonNormal, FindsThePlane)
{
    const PolygonCase& c = GetParam();
    double nx = 0, ny = 0, nz = 0;
    ASSERT_EQ(PolygonPlaneNormal(c.points, &nx, &ny, &nz, c.orient), c.found);
    if (!c.found)
        return;
    EXPECT_NEAR(nx, c.normal.x, 1e-12);
    EXPECT_NEAR(ny, c.normal.y, 1e-12);
    EXPECT_NEAR(nz, c.normal.z, 1e-12);
}

// numpy: a planar hexagon about (1, 2, 3), semi-axes 2 and 3 in the plane of
// the normal (2, -2, 1) / 3.
const std::vector<CPoint3D> kTiltedHexagon
    = { { 2.333333333333333, 2.6666666666666665, 1.6666666666666667 },
          { 2.5326920704511053, 4.065384140902211, 4.06538414090221 },
          { 1.1993587371177723, 3.398717474235544, 5.398717474235543 },
          { -0.33333333333333315, 1.3333333333333337, 4.333333333333333 },
          { -0.5326920704511052, -0.06538414090220979, 1.9346158590977907 },
          { 0.800641262882228, 0.6012825257644565, 0.6012825257644565 } };

INSTANTIATE_TEST_SUITE_P(Polygons, PolygonNormal,
    testing::Values(
        // Three of the corners at once: their normal at the second corner.
        PolygonCase { "counter-clockwise square kept",
            { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } }, kKeepSign, 1, { 0, 0, -1 } },
        PolygonCase { "counter-clockwise square oriented",
            { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } }, kOrient, 1, { 0, 0, 1 } },
        PolygonCase { "closed square oriented",
            { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 }, { 0, 0, 0 } }, kOrient, 1,
            { 0, 0, 1 } },
        // Not planar: the first triple far enough from a line wins, though
        // a later one (the first, third and fourth points) is squarer.
        PolygonCase { "skewed quad takes its first good corner",
            { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 1 } }, kOrient, 1, { 0, 0, 1 } },
        PolygonCase {
            "tilted hexagon", kTiltedHexagon, kOrient, 1, { 2.0 / 3, -2.0 / 3, 1.0 / 3 } },
        // The first points lie on a line; the search goes on to the corner.
        PolygonCase { "leading straight run",
            { { 0, 0, 5 }, { 1, 0, 5 }, { 2, 0, 5 }, { 3, 0, 5 }, { 4, 0, 5 }, { 4, 0, 9 } },
            kOrient, 1, { 0, -1, 0 } },
        // Two points: the plane through them and their first point moved in y.
        PolygonCase {
            "two points along z", { { 0, 0, 0 }, { 0, 0, 3 } }, kOrient, 1, { -1, 0, 0 } },
        // ... or in x when the two lie one above the other in y.
        PolygonCase { "two points along y", { { 0, 0, 0 }, { 0, 3, 0 } }, kOrient, 1, { 0, 0, 1 } },
        PolygonCase { "a straight polyline", { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 } },
            kOrient, 0, {} },
        PolygonCase { "one point", { { 1, 2, 3 } }, kOrient, 0, {} },
        PolygonCase { "no points", {}, kOrient, 0, {} }),
    [](const testing::TestParamInfo<PolygonCase>& info) { return TestName(info.param.name); });

TEST(PolygonPlaneRotation, RecordOfTheOrientedNormal)
{
    PlaneRotation r { 5, 5, 5, 5 };
    ASSERT_EQ(PolygonPlaneRotation(kTiltedHexagon, &r, kOrient), 1);
    // numpy: the record of (2, -2, 1) / 3.
    ExpectRecord(
        r, { 0.447213595499958, 0.8944271909999157, 0.74535599249993, -0.6666666666666666 }, 1e-12);
    for (const CPoint3D& corner : kTiltedHexagon) {
        CPoint3D p = corner;
        // The plane's height: (2, -2, 1) / 3 . (1, 2, 3) = 1 / 3.
        EXPECT_NEAR(WorldToPlanePoint(p, r).z, 1.0 / 3, 1e-12);
    }

    r = { 5, 5, 5, 5 };
    const std::vector<CPoint3D> line = { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 } };
    EXPECT_EQ(PolygonPlaneRotation(line, &r, kOrient), 0);
    ExpectRecord(r, { 5, 5, 5, 5 }, 0.0);
}

// --- Arcs in any plane ---------------------------------------------------------

// numpy: the arc about (1, 2, 3) from (3, 3, 1) counter-clockwise about the
// normal (2, -2, 1) / 3, in steps of 30 degrees.
const std::vector<CPoint3D> kTiltedArc
    = { { 3.0, 3.0, 1.0 }, { 3.232050807568877, 3.8660254037844384, 2.2679491924311224 },
          { 2.866025403784439, 4.232050807568877, 3.7320508075688767 }, { 2.0, 4.0, 5.0 },
          { 0.8660254037844393, 3.2320508075688776, 5.732050807568877 },
          { -0.2320508075688772, 2.133974596215561, 5.732050807568877 },
          { -0.9999999999999998, 1.0000000000000002, 5.0 },
          { -1.2320508075688772, 0.13397459621556185, 3.732050807568878 },
          { -0.8660254037844388, -0.23205080756887675, 2.267949192431124 },
          { -4.440892098500626e-16, 0.0, 1.0000000000000004 },
          { 1.1339745962155616, 0.767949192431123, 0.26794919243112325 },
          { 2.2320508075688763, 1.8660254037844375, 0.2679491924311228 },
          { 3.0, 2.9999999999999996, 0.9999999999999996 } };
const CPoint3D kArcCentre { 1, 2, 3 };
const CPoint3D kArcStart { 3, 3, 1 };
const CPoint3D kQuarterPoint { 2, 4, 5 }; // numpy: the centre + n x (start - centre)
const CPoint3D kMinusQuarterPoint { 0, 0, 1 };

struct ArcCase {
    const char* name;
    std::vector<CPoint3D> definition;
    int expectedCount; // a prefix of kTiltedArc
};

void PrintTo(const ArcCase& c, std::ostream* os)
{
    *os << c.name;
}

class TiltedCircleArc : public testing::TestWithParam<ArcCase> { };

TEST_P(TiltedCircleArc, RunsCounterClockwiseAboutTheOrientedNormal)
{
    const ArcCase& c = GetParam();
    std::vector<CPoint3D> points = c.definition;
    int count = static_cast<int>(points.size());
    Generate3DCircleArcPoints(points, &count, 6);
    ASSERT_EQ(count, c.expectedCount);
    for (int i = 0; i < count; ++i)
        ExpectNear(points[static_cast<std::size_t>(i)], kTiltedArc[static_cast<std::size_t>(i)],
            1e-12, ("point " + std::to_string(i)).c_str());
}

INSTANTIATE_TEST_SUITE_P(ThroughDefinitions, TiltedCircleArc,
    testing::Values(ArcCase { "quarter with its end as direction point",
                        { kArcCentre, kArcStart, kQuarterPoint }, 4 },
        ArcCase { "quarter with a direction point",
            { kArcCentre, kArcStart, kQuarterPoint, kMinusQuarterPoint }, 4 },
        // The normal's orientation, not the order of the points, sets the
        // sense: an end a quarter back is three quarters on.
        ArcCase { "three quarters", { kArcCentre, kArcStart, kMinusQuarterPoint }, 10 },
        ArcCase { "full circle with a direction point",
            { kArcCentre, kArcStart, kArcStart, kQuarterPoint }, 13 }),
    [](const testing::TestParamInfo<ArcCase>& info) { return TestName(info.param.name); });

TEST(Generate3DCenterArcPoints, ArcInTheRecordsPlaneAtTheCentresHeight)
{
    PlaneRotation r;
    PlaneRotationFromNormal(2.0 / 3, -2.0 / 3, 1.0 / 3, &r, kOrient);
    std::vector<CPoint3D> points = { kArcCentre, kArcStart, kQuarterPoint };
    points[0].flag = 4;
    int count = 3;
    Generate3DCenterArcPoints(points, &count, r, 6);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; ++i)
        ExpectNear(points[static_cast<std::size_t>(i)], kTiltedArc[static_cast<std::size_t>(i)],
            1e-12, "quarter");
    EXPECT_EQ(points[0].flag, 4);
}

TEST(Generate3DCenterArcPoints, ZeroRadiusStartsOneHundredthAlongPlaneX)
{
    PlaneRotation r; // identity
    std::vector<CPoint3D> points = { { 1, 1, 2 }, { 1, 1, 2 }, { 1, 1, 2 } };
    int count = 3;
    Generate3DCenterArcPoints(points, &count, r, 2);
    ASSERT_EQ(count, 5);
    ExpectNear(points[0], { 1.01, 1, 2 }, kTight, "start");
    ExpectNear(points[1], { 1, 1.01, 2 }, kTight, "a quarter on");
    ExpectNear(points[4], { 1.01, 1, 2 }, kTight, "closed");
}

TEST(Generate3DCenterArcPoints, InputThatMakesNoArcLeavesTheDefinition)
{
    PlaneRotation r;
    PlaneRotationFromNormal(2.0 / 3, -2.0 / 3, 1.0 / 3, &r, kOrient);
    const std::vector<CPoint3D> definition = { kArcCentre, kArcStart, kQuarterPoint };
    std::vector<CPoint3D> points = definition;
    int count = 3;
    Generate3DCenterArcPoints(points, &count, r, 0); // no steps
    EXPECT_EQ(count, 3);
    for (std::size_t i = 0; i < definition.size(); ++i)
        ExpectNear(points[i], definition[i], 0.0, "still in world coordinates");

    count = 2; // too few points
    Generate3DCenterArcPoints(points, &count, r, 6);
    EXPECT_EQ(count, 2);
    ExpectNear(points[1], kArcStart, 0.0, "untouched");
}

TEST(Generate3DEllipticArcPoints, PlaneArcAtItsHeightInWorldCoordinates)
{
    PlaneRotation r;
    PlaneRotationFromNormal(2.0 / 3, -2.0 / 3, 1.0 / 3, &r, kOrient);
    std::vector<CPoint3D> points(1);
    int count = 0;
    const double rotation = 30.0 * 3.1415926535898 / 180.0;
    Generate3DEllipticArcPoints(2.0, 0, 0.5, 0.0, 3.1415926535898 / 2, 1.0, 1.0, 0.0,
        std::cos(rotation), std::sin(rotation), points, &count, 4, 2.0, r);
    ASSERT_EQ(count, 3);
    // numpy: R.T @ (the rotated ellipse point at height 2).
    ExpectNear(points[0], { 3.7477131860746624, 0.15737865166652654, -1.1806690688162713 }, 1e-12,
        "0 degrees");
    ExpectNear(points[1], { 3.553225790355877, 0.3955044004489654, -0.3154427798138242 }, 1e-12,
        "45 degrees");
    ExpectNear(points[2], { 2.669622704577578, 0.05751988353449966, 0.775794357913842 }, 1e-12,
        "90 degrees");

    // A zero radius writes nothing.
    count = 7;
    Generate3DEllipticArcPoints(
        0.0, 0, 0.5, 0.0, 1.0, 1.0, 1.0, 0.0, 1.0, 0.0, points, &count, 4, 2.0, r);
    EXPECT_EQ(count, 7);
}

// --- Circles given by centre and rim point: the view chooses the plane ----------

// numpy: the circle from (0, 0, 5) about the origin in 45-degree steps,
// turning about -x (a view on which device and world coincide) ...
const std::vector<CPoint3D> kCircleAboutMinusX = { { 0.0, 0.0, 5.0 },
    { 0.0, 3.5355339059327378, 3.5355339059327386 }, { 0.0, 5.0, 3.061616997868383e-16 },
    { 0.0, 3.5355339059327386, -3.5355339059327373 }, { 0.0, 6.123233995736766e-16, -5.0 },
    { 0.0, -3.5355339059327373, -3.5355339059327386 }, { 0.0, -5.0, -9.184850993605148e-16 },
    { 0.0, -3.5355339059327386, 3.535533905932737 }, { 0.0, 0.0, 5.0 } };
// ... and about -y (a view turned a quarter about z).
const std::vector<CPoint3D> kCircleAboutMinusY = { { 0.0, 0.0, 5.0 },
    { -3.5355339059327378, 0.0, 3.5355339059327386 }, { -5.0, 0.0, 3.061616997868383e-16 },
    { -3.5355339059327386, 0.0, -3.5355339059327373 }, { -6.123233995736766e-16, 0.0, -5.0 },
    { 3.5355339059327373, 0.0, -3.5355339059327386 }, { 5.0, 0.0, -9.184850993605148e-16 },
    { 3.5355339059327386, 0.0, 3.535533905932737 }, { 0.0, 0.0, 5.0 } };

void ExpectCircle(const std::vector<CPoint3D>& points, int count,
    const std::vector<CPoint3D>& expected, const char* what)
{
    ASSERT_EQ(count, static_cast<int>(expected.size())) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        ExpectNear(points[i], expected[i], 1e-12, what);
}

TEST(Generate3DCircleArcPoints, WithoutAnActiveViewUsesTheFixedView)
{
    // No application installed at all, then one with no drawing window.
    {
        std::vector<CPoint3D> points = { { 0, 0, 0 }, { 0, 0, 5 } };
        int count = 2;
        Generate3DCircleArcPoints(points, &count, 4);
        ExpectCircle(points, count, kCircleAboutMinusX, "no application");
    }
    TestAppContext app;
    std::vector<CPoint3D> points = { { 0, 0, 0 }, { 0, 0, 5 } };
    int count = 2;
    Generate3DCircleArcPoints(points, &count, 4);
    ExpectCircle(points, count, kCircleAboutMinusX, "no view");
}

TEST(Generate3DCircleArcPoints, TwoPointCircleTakesThePlaneTheViewShows)
{
    TestAppContext app;
    TestViewPort view;
    // Device x = -world y, device y = world x: the view turned a quarter.
    view.forward = CMatrix4(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    view.inverse = CMatrix4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    app.currentView = &view;

    std::vector<CPoint3D> points = { { 0, 0, 0 }, { 0, 0, 5 } };
    int count = 2;
    Generate3DCircleArcPoints(points, &count, 4);
    ExpectCircle(points, count, kCircleAboutMinusY, "quarter-turned view");
}

TEST(Generate3DCircleArcPoints, DegenerateDefinitions)
{
    // Centre on the start: nothing happens.
    std::vector<CPoint3D> points = { { 1, 2, 3 }, { 1, 2, 3 }, { 4, 4, 4 } };
    int count = 3;
    Generate3DCircleArcPoints(points, &count, 6);
    EXPECT_EQ(count, 3);
    ExpectNear(points[2], { 4, 4, 4 }, 0.0, "unchanged");

    // Start, centre and end on one line: no plane, the line from end to start.
    points = { { 0, 0, 0 }, { 1, 0, 0 }, { -1, 0, 0 } };
    count = 3;
    Generate3DCircleArcPoints(points, &count, 6);
    EXPECT_EQ(count, 2);
    ExpectNear(points[0], { -1, 0, 0 }, 0.0, "end");
    ExpectNear(points[1], { 1, 0, 0 }, 0.0, "start");

    // A count beyond the buffer is refused.
    points = { { 0, 0, 0 }, { 1, 0, 0 } };
    count = 4;
    Generate3DCircleArcPoints(points, &count, 6);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(points.size(), 2u);
}

// --- Rotations nobody else needs ------------------------------------------------

TEST(RotatePointAboutZThenY, QuarterTurnsInTheRecordsSense)
{
    CPoint3D p(1, 0, 0);
    p.flag = 2;
    // A quarter about z takes x to y; no turn about y.
    RotatePointAboutZThenY(p, 0, 1, 1, 0);
    ExpectNear(p, { 0, 1, 0 }, kTight, "about z");
    EXPECT_EQ(p.flag, 2);
    // A quarter about y as a record turns it: x' = -z, z' = x.
    p = CPoint3D(1, 0, 0);
    RotatePointAboutZThenY(p, 1, 0, 0, 1);
    ExpectNear(p, { 0, 0, 1 }, kTight, "about y");
    double x = 1, y = 2, z = 3;
    RotateXYZAboutZThenY(&x, &y, &z, 0, 1, 0, 1);
    // z: (1, 2) -> (-2, 1); then y: x' = -3, z' = -2.
    ExpectNear(CPoint3D(x, y, z), { -3, 1, -2 }, kTight, "both");
}

TEST(DirectionAnglesRecord, SignedHorizontalAndVerticalParts)
{
    double r[4];
    DirectionAnglesRecord({ 1, 1, 1 }, { -2, 5, 5 }, r); // (-3, 4, 4)
    const double d = std::sqrt(41.0);
    EXPECT_NEAR(r[0], -5.0 / d, kTight);
    EXPECT_NEAR(r[1], 4.0 / d, kTight);
    EXPECT_NEAR(r[2], 3.0 / 5.0, kTight);
    EXPECT_NEAR(r[3], 4.0 / 5.0, kTight);
    DirectionAnglesRecord({ 1, 1, 1 }, { 1, 3, 1 }, r); // straight up
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 1.0);
    EXPECT_EQ(r[2], 1.0);
    EXPECT_EQ(r[3], 0.0);
    DirectionAnglesRecord({ 1, 1, 1 }, { 1, 1, 1 }, r);
    EXPECT_EQ(r[0], 1.0);
    EXPECT_EQ(r[1], 0.0);
}

} // namespace
