// The geometry of a frame-handle drag against values worked independently
// with numpy (tests/data/geometry/resize_handles_reference.py prints each
// recorded number below).
#include "geometry/resize_handles.h"

#include "geometry/shape_boxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// The frame 4 wide and 2 high: top-left (0, 2), bottom-right (4, 0).
const CPoint3D kFrame[8] = { { 0, 2, 0 }, { 4, 2, 0 }, { 0, 0, 0 }, { 4, 0, 0 }, { 2, 2, 0 },
    { 2, 0, 0 }, { 0, 1, 0 }, { 4, 1, 0 } };
// No coordinate is zero or lies on the fixed corner (4, 0), so a wrong factor on any axis shows up
// in where the probe lands.
const CPoint3D kProbe(1, 1, 1);

// The point is taken by value, so the shared constant corners stay as they are when a test moves
// one of them.
CPoint3D Moved(const CMatrix4& m, CPoint3D p)
{
    TransformPointInPlace(&p, m);
    return p;
}

// The typeCode reaches only IsProportionalHandle, which turns it and the id into the flag that
// ComputeHandleScale takes. The factors and the probe are expected results; the rest is input.
struct ScaleCase {
    const char* name;
    WORD id;
    int typeCode;
    CPoint3D cursor;
    ProportionalRule rule;
    double sx, sy, sz;
    CPoint3D probe; // where (1, 1, 1) goes
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScaleCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class HandleScaleTest : public ::testing::TestWithParam<ScaleCase> { };

TEST_P(HandleScaleTest, FactorsAndMatrixMatchTheReference)
{
    const ScaleCase& c = GetParam();
    const HandleScale s = ComputeHandleScale(
        c.id, kFrame, c.cursor, IsProportionalHandle(c.id, c.typeCode), c.rule, 1.0);
    EXPECT_DOUBLE_EQ(s.sx, c.sx);
    EXPECT_DOUBLE_EQ(s.sy, c.sy);
    EXPECT_DOUBLE_EQ(s.sz, c.sz);
    // With no turn the matrix scales about the fixed point alone. For FreeCorner that point is (4,
    // 0), so x goes to 4 + 1.5 * (1 - 4) = -0.5 and y stays 1.
    const CPoint3D p = Moved(HandleScaleMatrix(s, 0.0, CPoint3D()), kProbe);
    EXPECT_NEAR(p.x, c.probe.x, 1e-12);
    EXPECT_NEAR(p.y, c.probe.y, 1e-12);
    EXPECT_NEAR(p.z, c.probe.z, 1e-12);
}

// From (4, 0) to the cursor (-2, 2) the ratios are 6/4 = 1.5 and 2/2 = 1. Larger gives 1.5 on
// every axis and Smaller gives 1.0.
constexpr auto kDrag = ProportionalRule::Larger;
constexpr auto kOnce = ProportionalRule::Smaller;

// Each factor is N / D, measured from the fixed corner or edge. The cursor (6, -1) gives 2/-4 and
// -1/2, so both factors are -0.5 and the result is a half turn. At (6, 2) only x changes sign,
// which would mirror the object, and all factors stay 1. At (4, 5) the x factor would be 0, and
// again nothing changes. Id 10791 scales about the cursor itself: 3 + 0.85 * (1 - 3) = 1.3.
// GoogleTest needs the case names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Reference, HandleScaleTest,
    ::testing::Values(
        // N = (-6, 2) from the fixed corner while D = (-4, 2).
        ScaleCase { "ProportionalCornerDragTakesTheLarger", 10487, 1, { -2, 2, 0 }, kDrag, 1.5, 1.5,
            1.5, { -0.5, 1.5, 1.5 } },
        ScaleCase { "ProportionalCornerOnceTakesTheSmaller", 10487, 1, { -2, 2, 0 }, kOnce, 1.0,
            1.0, 1.0, { 1, 1, 1 } },
        ScaleCase { "FreeCorner", 10495, 1, { -2, 2, 0 }, kDrag, 1.5, 1.0, 1.0, { -0.5, 1, 1 } },
        ScaleCase {
            "CrossingInXOnlyIsRefused", 10495, 1, { 6, 2, 0 }, kDrag, 1, 1, 1, { 1, 1, 1 } },
        ScaleCase { "CrossingBothTurnsHalfRound", 10495, 1, { 6, -1, 0 }, kDrag, -0.5, -0.5, 1.0,
            { 5.5, -0.5, 1 } },
        ScaleCase {
            "CursorOnTheFixedAxisKeepsAll", 10495, 1, { 4, 5, 0 }, kDrag, 1, 1, 1, { 1, 1, 1 } },
        ScaleCase { "ProportionalTopEdgeStretchesYAndZ", 10491, 1, { 2, 4, 0 }, kDrag, 1, 2, 2,
            { 1, 2, 2 } },
        ScaleCase {
            "FreeTopEdgeStretchesXAlike", 10499, 1, { 2, 4, 0 }, kDrag, 2, 2, 1, { 0, 2, 1 } },
        ScaleCase { "ClockFreeCornerIsProportional", 10495, 44, { -2, 2, 0 }, kDrag, 1.5, 1.5, 1.5,
            { -0.5, 1.5, 1.5 } },
        ScaleCase {
            "ClockEdgeTakesTheFreeRule", 10499, 44, { 2, 4, 0 }, kDrag, 2, 2, 1, { 0, 2, 1 } },
        ScaleCase { "ClockProportionalEdgeTakesTheFreeRule", 10491, 44, { 2, 4, 0 }, kDrag, 2, 2, 1,
            { 0, 2, 1 } },
        ScaleCase { "DecreaseSizeAboutThePointKeepsZ", 10791, 1, { 3, 5, 0 }, kOnce, 0.85, 0.85,
            1.0, { 1.3, 1.6, 1 } },
        ScaleCase { "NotAHandle", 10503, 1, { 9, 9, 0 }, kDrag, 1, 1, 1, { 1, 1, 1 } }),
    [](const auto& info) { return std::string(info.param.name); });

// The cursor is turned back before the factors are computed, while the matrix gets the forward
// angle, because the factors belong to the object's own axes. Mixing up the two signs breaks both
// halves of the test.
TEST(HandleScale, ATurnedObjectIsResizedInItsOwnAxes)
{
    // Turned 30 degrees about (2, 1): the cursor (-2, 2) lies at
    // (-0.96410162, 3.8660254) in the unturned frame.
    const double angle = 30.0 * 3.141592653589793 / 180.0;
    // This is the centre of kFrame. The cursor and the matrix must use the same point, or the
    // factors would be applied in a different frame from the one they were measured in.
    const CPoint3D reference(2, 1, 0);
    CPoint3D cursor(-2, 2, 0);
    TransformPointInPlace(&cursor, RotationZAboutPoint(reference, -angle));
    const HandleScale s
        = ComputeHandleScale(10495, kFrame, cursor, false, ProportionalRule::Larger, 1.0);
    // From the fixed corner (4, 0) the unturned cursor gives (-0.96410162 - 4) / -4 = 1.24102540
    // and 3.8660254 / 2 = 1.9330127.
    EXPECT_NEAR(s.sx, 1.2410254037844386, 1e-12);
    EXPECT_NEAR(s.sy, 1.933012701892219, 1e-12);
    const CPoint3D p = Moved(HandleScaleMatrix(s, angle, reference), kProbe);
    // Turned back, the probe is at (1.134, 1.5); scaled about (4, 0) it is at (0.443, 2.900);
    // turned forward again it lands here. The tolerance is wider because the expected values have
    // eight decimals.
    EXPECT_NEAR(p.x, -0.29799682, 1e-8);
    EXPECT_NEAR(p.y, 1.86662659, 1e-8);
    EXPECT_NEAR(p.z, 1.0, 1e-12);
}

TEST(HandleIds, CornerAndProportionalSets)
{
    // The loop starts and ends outside both ranges, so an off-by-one at either end of a range
    // fails.
    for (WORD id = 10480; id < 10515; ++id) {
        const bool corner = (id >= 10487 && id <= 10490) || (id >= 10495 && id <= 10498);
        EXPECT_EQ(IsCornerHandleCommand(id), corner) << id;
        // For type 1, ids 10491 to 10494 are proportional without being corners.
        EXPECT_EQ(IsProportionalHandle(id, 1), id >= 10487 && id <= 10494) << id;
        // For type 44 the proportional ids are exactly the corners: 10495 to 10498 join the set
        // and 10491 to 10494 leave it.
        EXPECT_EQ(IsProportionalHandle(id, 44), corner) << id;
    }
}

TEST(SlantHandle, TheDraggedEdgeFollowsAndTheOppositeStays)
{
    // The top edge one width (4) to the right.
    const CMatrix4 top = MakeSlantHandleTransform(10503, kFrame, CPoint3D(6, 2, 0));
    // The handle moves from (2, 2) to (6, 2), a shift of 4 over the height 2, so x grows by 2 for
    // each unit above the bottom edge.
    EXPECT_NEAR(Moved(top, kFrame[0]).x, 4.0, 1e-12);
    EXPECT_NEAR(Moved(top, kFrame[0]).y, 2.0, 1e-12);
    EXPECT_NEAR(Moved(top, kFrame[2]).x, 0.0, 1e-12);
    // The right edge two up: the bottom-right corner to (4, 2), the left
    // edge stays.
    const CMatrix4 right = MakeSlantHandleTransform(10506, kFrame, CPoint3D(4, 3, 0));
    // The handle moves from (4, 1) to (4, 3), a rise of 2 over the width 4, so y grows by 0.5 for
    // each unit right of the left edge.
    EXPECT_NEAR(Moved(right, kFrame[3]).x, 4.0, 1e-12);
    EXPECT_NEAR(Moved(right, kFrame[3]).y, 2.0, 1e-12);
    EXPECT_NEAR(Moved(right, kFrame[0]).y, 2.0, 1e-12);
    // A flat frame slants nothing.
    const CPoint3D flat[8] = { { 0, 0, 0 }, { 4, 0, 0 }, { 0, 0, 0 }, { 4, 0, 0 }, { 2, 0, 0 },
        { 2, 0, 0 }, { 0, 0, 0 }, { 4, 0, 0 } };
    // The height is 0, so the shift has nothing to be divided by. The point tested is (0, 2) from
    // kFrame, since a point on the flat line itself would not show a slant in x.
    EXPECT_NEAR(
        Moved(MakeSlantHandleTransform(10503, flat, CPoint3D(9, 0, 0)), kFrame[0]).x, 0.0, 1e-12);
}

// Both step and degrees are in degrees, while RotateHandleAngle returns radians. A step of 0 turns
// snapping off.
struct SnapCase {
    const char* name;
    CPoint3D cursor;
    double step;
    double degrees;
};

void PrintTo(const SnapCase& c, std::ostream* os)
{
    *os << c.name;
}

class RotateHandleTest : public ::testing::TestWithParam<SnapCase> { };

// The top-right handle 10508; the cursors lie 22 and 23 degrees past the
// handle's own direction from the centre (2, 1).
TEST_P(RotateHandleTest, SnapsToTheNearestStep)
{
    const SnapCase& c = GetParam();
    const double angle = RotateHandleAngle(10508, kFrame, c.cursor, c.step);
    EXPECT_NEAR(angle * 180.0 / 3.1415926535898, c.degrees, 1e-6);
}

// The two snapped cases lie on either side of 22.5, the midpoint between 15 and 30.
INSTANTIATE_TEST_SUITE_P(Reference, RotateHandleTest,
    ::testing::Values(SnapCase { "TwentyTwoShowsFifteen", { 3.98530787, 3.24912265, 0 }, 15, 15 },
        SnapCase { "TwentyThreeShowsThirty", { 3.94575289, 3.28342849, 0 }, 15, 30 },
        SnapCase { "NoStepKeepsTheAngle", { 3.98530787, 3.24912265, 0 }, 0, 22 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RotateHandle, ThePolygonTurnsAboutTheFrameCentre)
{
    // Four corners and a fifth point that repeats the first, so the outline closes when drawn as a
    // polyline.
    CPoint3D polygon[5];
    RotatedFramePolygon(kFrame, 3.1415926535898, polygon);
    // Half a turn about (2, 1): bottom-left (0, 0) goes to (4, 2).
    EXPECT_NEAR(polygon[0].x, 4.0, 1e-9);
    EXPECT_NEAR(polygon[0].y, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(polygon[4].x, polygon[0].x);
}

} // namespace

namespace {

// The height is the grid's own depth, which turns a distance in the view into the expected offset.
struct GridCase {
    const char* name;
    WORD id;
    double height;
    double offset;
};

void PrintTo(const GridCase& c, std::ostream* os)
{
    *os << c.name;
}

class GridStretchTest : public ::testing::TestWithParam<GridCase> { };

// The grid's top centre shows at (10, 20) and its bottom centre at (10, 10)
// in the view plane, 20 device units apart; the cursor (14, 30) lies 10
// beyond the top and 20 beyond the bottom along that line. Worked by hand.
TEST_P(GridStretchTest, MeasuresAlongTheGridsDepth)
{
    const GridCase& c = GetParam();
    // Only the part of the cursor's distance along the top-bottom line counts, so its 4 units
    // sideways drop out.
    const double offset = GridStretchOffset(c.id, c.height, CPoint3D(10, 20, 0),
        CPoint3D(10, 10, 0), CPoint3D(100, 80, 0), CPoint3D(100, 100, 0), CPoint3D(14, 30, 0));
    EXPECT_NEAR(offset, c.offset, 1e-9);
}

// The distance is multiplied by height over device length: 10 * 5 / 20 = 2.5 from the top and 20 *
// 5 / 20 = 5 from the bottom. A height of 0 would always give 0, so there the distance is doubled
// instead: 10 * 2 = 20.
INSTANTIATE_TEST_SUITE_P(Handles, GridStretchTest,
    ::testing::Values(GridCase { "TopFromTheTop", 10902, 5.0, 2.5 },
        GridCase { "BottomFromTheBottom", 10903, 5.0, 5.0 },
        GridCase { "FlatGridScalesByTwo", 10902, 0.0, 20.0 },
        GridCase { "SideHandlesDrawNothing", 10907, 5.0, 0.0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridStretch, TheStretchIds)
{
    for (WORD id = 10155; id < 10915; ++id) {
        // Ids 10907 to 10910 count as stretch ids although GridStretchOffset gives 0 for 10907, so
        // a true answer here does not promise an offset.
        const bool stretch
            = id == 10160 || id == 10902 || id == 10903 || (id >= 10907 && id <= 10910);
        EXPECT_EQ(IsGridStretchId(id), stretch) << id;
    }
}

} // namespace
