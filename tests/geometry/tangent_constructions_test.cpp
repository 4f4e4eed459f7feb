// The plane constructions of the tangent commands: degenerate inputs give no
// candidate (0) and never a point that is not a number; the meeting points of
// circles and lines. Values worked out apart (sympy) and recorded here.
#include "geometry/tangent_constructions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace {

// Checks the tangent constructions with small plane figures whose answers can be worked out by
// hand. The degenerate inputs are table-driven: an entry pairs a name with a callable that builds
// its figure and passes on the result pointer, and one parameterised test body runs it against a
// prefilled result, expecting 0 and no overwrite. The tests after the table call the
// tangent-point, common-tangent and intersection functions directly, and assert the returned count
// before reading coordinates that depend on it.
bool Finite(const TangentCircleResult& r)
{
    return std::isfinite(r.centre.x) && std::isfinite(r.centre.y) && std::isfinite(r.rim.x)
        && std::isfinite(r.rim.y);
}

struct DegenerateCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    std::string name;
    std::function<int(TangentCircleResult*)> run;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DegenerateCase; without it a failure would print the object's raw bytes.
void PrintTo(const DegenerateCase& c, std::ostream* os)
{
    *os << c.name;
}

class DegenerateConstruction : public testing::TestWithParam<DegenerateCase> { };

TEST_P(DegenerateConstruction, GivesNoCandidateAndLeavesTheResultAlone)
{
    // Finite marker values: a construction that returns 0 but has already written its centre shows
    // up as a changed 7. The exact comparison works because no arithmetic touches the marker.
    TangentCircleResult result { CPoint3D(7, 7, 0), CPoint3D(8, 7, 0) };
    EXPECT_EQ(GetParam().run(&result), 0);
    EXPECT_TRUE(Finite(result));
    EXPECT_EQ(result.centre.x, 7.0);
}

const CPoint3D kRefs[3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };

const DegenerateCase kDegenerate[] = {
    // The smallest circle touching another from inside: D = 0.
    { "ThreeCirclesTouchingInside",
        [](TangentCircleResult* out) {
            // The centres of the first and third circles are 2 apart, which equals 3 - 1, so they
            // touch at (3, 0).
            const PlaneCircle c[3]
                = { { { 0, 0, 0 }, 3 }, { { 20, 0, 0 }, 2 }, { { 2, 0, 0 }, 1 } };
            return CircleTangentToThreeCircles(c, kRefs, out);
        } },
    // Three concentric circles: no circle touches all three from outside.
    { "ThreeConcentricCircles",
        [](TangentCircleResult* out) {
            const PlaneCircle c[3] = { { { 0, 0, 0 }, 3 }, { { 0, 0, 0 }, 2 }, { { 0, 0, 0 }, 1 } };
            return CircleTangentToThreeCircles(c, kRefs, out);
        } },
    // Three parallel lines: the slope search finds a pair, but the
    // transversal is parallel too and meets neither.
    { "ThreeParallelLines",
        [](TangentCircleResult* out) {
            const CPoint3D lines[3][2] = { { { 0, 0, 0 }, { 10, 0, 0 } },
                { { 0, 2, 0 }, { 10, 2, 0 } }, { { 0, 4, 0 }, { 10, 4, 0 } } };
            return CircleTangentToParallelLines(kRefs, 3, lines, 1, out);
        } },
    // A first line of no length: no crossing with the transversal.
    { "ParallelLinesDegenerateFirstLine",
        [](TangentCircleResult* out) {
            // The third line, x = 0, does cross the second at (0, 2), so the zero-length first
            // line is what rules out a candidate.
            const CPoint3D lines[3][2] = { { { 0, 0, 0 }, { 0, 0, 0 } },
                { { 0, 2, 0 }, { 10, 2, 0 } }, { { 0, -5, 0 }, { 0, 5, 0 } } };
            return CircleTangentToParallelLines(kRefs, 2, lines, 0, out);
        } },
    { "TwoLinesParallel",
        [](TangentCircleResult* out) {
            return CircleTangentToTwoLines({ 1, 0, 0 }, { 1, 2, 0 }, { 0, 0, 0 }, { 10, 0, 0 },
                { 0, 2, 0 }, { 10, 2, 0 }, 1.0, out);
        } },
    { "TwoCirclesConcentricNotARing",
        [](TangentCircleResult* out) {
            // Around a shared centre, a circle touching radii 1 and 5 has radius (5 - 1) / 2 = 2
            // or (5 + 1) / 2 = 3; the 1.0 passed matches neither.
            return CircleTangentToTwoCircles(
                { { 0, 0, 0 }, 1 }, { { 0, 0, 0 }, 5 }, 1.0, { 5, 0, 0 }, { 5, 0, 0 }, out);
        } },
    { "LineAndCircleOfNoLength",
        [](TangentCircleResult* out) {
            return CircleTangentToLineCircle(
                { { 0, 3, 0 }, 1 }, { 2, 0, 0 }, { 2, 0, 0 }, 1.0, { 0, 0, 0 }, out);
        } },
    // Both centres over one point of the line: the frame has no direction.
    { "LineAndTwoCirclesOverOnePoint",
        [](TangentCircleResult* out) {
            const CPoint3D line[2] = { { -10, 0, 0 }, { 10, 0, 0 } };
            return CircleTangentToLineTwoCircles(
                line, { { 0, 3, 0 }, 1 }, { { 0, 8, 0 }, 1 }, kRefs, out);
        } },
    { "LineAndTwoCirclesSameCentre",
        [](TangentCircleResult* out) {
            const CPoint3D line[2] = { { -10, 0, 0 }, { 10, 0, 0 } };
            return CircleTangentToLineTwoCircles(
                line, { { 0, 3, 0 }, 1 }, { { 0, 3, 0 }, 2 }, kRefs, out);
        } },
    // The line between the two circles.
    { "LineSeparatesTheCircles",
        [](TangentCircleResult* out) {
            // A circle tangent to y = 0 stays on one side of it, while these circles span y = 2 to
            // 4 and y = -4 to -2, so it cannot reach both.
            const CPoint3D line[2] = { { -10, 0, 0 }, { 10, 0, 0 } };
            return CircleTangentToLineTwoCircles(
                line, { { 0, 3, 0 }, 1 }, { { 5, -3, 0 }, 1 }, kRefs, out);
        } },
    { "ParallelLinesCircleOutsideTheBand",
        [](TangentCircleResult* out) {
            // Touching both lines forces radius 2 and a centre on y = 2, which keeps the circle
            // within y = 0 to 4; the given one starts at y = 5.
            const CPoint3D a[2] = { { -10, 0, 0 }, { 10, 0, 0 } };
            const CPoint3D b[2] = { { -10, 4, 0 }, { 10, 4, 0 } };
            return CircleTangentToTwoLinesCircle(a, b, { { 0, 6, 0 }, 1 }, kRefs, out);
        } },
};

INSTANTIATE_TEST_SUITE_P(Tangents, DegenerateConstruction, testing::ValuesIn(kDegenerate),
    [](const testing::TestParamInfo<DegenerateCase>& info) { return info.param.name; });

TEST(TangentPoints, FromAPointOutsideOnlyAndNeverNotANumber)
{
    CPoint3D a, b;
    // The touching points lie at x = 25 / 10 = 2.5 and y = ±sqrt(25 - 6.25). The checks also fix
    // their order: from this side, a is the lower one.
    ASSERT_EQ(TangentPointsFromPoint({ { 0, 0, 0 }, 5 }, { 10, 0, 0 }, &a, &b), 1);
    EXPECT_NEAR(a.x, 2.5, 1e-12);
    EXPECT_NEAR(a.y, -4.330127018922194, 1e-12);
    EXPECT_NEAR(b.y, 4.330127018922194, 1e-12);
    // The centre, an inside point and a point exactly on the rim: distance equal to the radius
    // already counts as no tangent.
    for (const CPoint3D from : { CPoint3D(0, 0, 0), CPoint3D(3, 0, 0), CPoint3D(5, 0, 0) })
        EXPECT_EQ(TangentPointsFromPoint({ { 0, 0, 0 }, 5 }, from, &a, &b), 0);
    EXPECT_EQ(TangentPointsFromPoint({ { 0, 0, 0 }, 0 }, { 10, 0, 0 }, &a, &b), 0);
}

TEST(CommonTangent, NoneForOneCircleInsideTheOther)
{
    // A tangent's sine against the centre line is the difference or sum of the radii over the
    // centre distance: here 8 / 1 and 12 / 1. The concentric pair after it has distance 0, so that
    // quotient does not exist.
    CPoint3D a, b;
    // |s| above 1 for every candidate: asin is never asked.
    EXPECT_EQ(NearestCommonTangent(
                  { { 0, 0, 0 }, 10 }, { { 1, 0, 0 }, 2 }, { 0, 10, 0 }, { 1, 2, 0 }, &a, &b),
        0);
    EXPECT_EQ(NearestCommonTangent(
                  { { 0, 0, 0 }, 1 }, { { 0, 0, 0 }, 2 }, { 0, 1, 0 }, { 0, 2, 0 }, &a, &b),
        0);
    // Overlapping circles: only the outer tangents.
    ASSERT_EQ(NearestCommonTangent(
                  { { 0, 0, 0 }, 2 }, { { 3, 0, 0 }, 2 }, { 0, -1, 0 }, { 3, 1, 0 }, &a, &b),
        1);
    // Inner tangents would need (2 + 2) / 3 <= 1. The outer ones of equal circles run parallel to
    // the centre line, hence equal y; which of the two is returned is left open, as the reference
    // points lie on opposite sides.
    EXPECT_NEAR(a.y, b.y, 1e-12);
}

TEST(PlaneIntersections, CirclesAndLines)
{
    CPoint3D out[2];
    ASSERT_EQ(IntersectPlaneCircles({ { 0, 0, 0 }, 3 }, { { 5, 0, 0 }, 3 }, out), 2);
    EXPECT_NEAR(out[0].x, 2.5, 1e-12);
    // The height is sqrt(9 - 6.25); the absolute value leaves the order of the two points free.
    EXPECT_NEAR(std::fabs(out[0].y), 1.6583123951777, 1e-12);
    // Identical circles share all their points, yet the count is 0, not 2.
    EXPECT_EQ(IntersectPlaneCircles({ { 0, 0, 0 }, 3 }, { { 0, 0, 0 }, 3 }, out), 0);
    EXPECT_EQ(IntersectPlaneCircles({ { 0, 0, 0 }, 5 }, { { 1, 0, 0 }, 1 }, out), 0);
    ASSERT_EQ(IntersectPlaneLineCircle({ -10, 1, 0 }, { 10, 1, 0 }, { { 0, 0, 0 }, 2 }, out), 2);
    EXPECT_NEAR(std::fabs(out[0].x), std::sqrt(3.0), 1e-12);
    EXPECT_EQ(IntersectPlaneLineCircle({ -10, 3, 0 }, { 10, 3, 0 }, { { 0, 0, 0 }, 2 }, out), 0);
    CPoint3D meet;
    EXPECT_EQ(IntersectPlaneLines({ 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, &meet), 0);
    // The lines y = x and x + y = 2 cross at (1, 1).
    ASSERT_EQ(IntersectPlaneLines({ 0, 0, 0 }, { 1, 1, 0 }, { 0, 2, 0 }, { 2, 0, 0 }, &meet), 1);
    EXPECT_NEAR(meet.x, 1.0, 1e-12);
    EXPECT_NEAR(meet.y, 1.0, 1e-12);
}

} // namespace
