// Box ordering, squaring, regular corners and stretching, and the small
// point-array routines the shape outlines share.
#include "geometry/shape_boxes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Only x and y are compared; a test that cares about z or the flag checks them itself.
void ExpectXY(const CPoint3D& p, double x, double y, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-12) << what;
    EXPECT_NEAR(p.y, y, 1e-12) << what;
}

} // namespace

TEST(ShapeBoxes, NormalizeSquareAndCentre)
{
    // With y pointing up, the corners arrive as bottom left and top right and must leave as top
    // left and bottom right.
    CPoint3D box[2] = { { 0, 0, 0 }, { 4, 10, 0 } };
    double w, h;
    NormalizeBox(box, &w, &h);
    ExpectXY(box[0], 0, 10, "top left");
    ExpectXY(box[1], 4, 0, "bottom right");
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 10);

    // The extents are 4 and 10, so the side is 10 and the right edge moves from 4 to 10.
    CPoint3D square[2] = { { 0, 0, 7 }, { 4, 10, 0 } };
    MakeSquareBox(square);
    ExpectXY(square[0], 0, 10, "keeps the top-left corner");
    ExpectXY(square[1], 10, 0, "side of the larger extent");

    // The box is 12 by 4, so the result is half the larger extent, 6. The centre lies that far
    // right of and below the top-left corner (-4, 2), at (2, -4), which is outside the box itself.
    CPoint3D wide[2] = { { 8, -2, 5 }, { -4, 2, 0 } };
    CPoint3D centre;
    EXPECT_EQ(GetSquareBoxCenter(wide, &centre), 6);
    ExpectXY(centre, 2, -4, "centre below the top-left corner");
    EXPECT_EQ(centre.z, 5) << "the centre is the first corner moved";
}

TEST(ShapeBoxes, SizeNeedsBothExtents)
{
    // The last three cases pin the limit: an extent of 0.00001 is too small and 0.00002 is enough.
    // One small extent fails the whole box.
    const struct {
        double dx, dy;
        int ok;
    } cases[] = { { 3, 4, 1 }, { -3, -4, 1 }, { 0.00001, 5, 0 }, { 5, 0.00001, 0 },
        { 0.00002, 0.00002, 1 } };
    for (const auto& c : cases) {
        const CPoint3D box[2] = { { 0, 0, 0 }, { c.dx, c.dy, 0 } };
        double w, h;
        EXPECT_EQ(GetBoxSize(box, &w, &h), c.ok) << c.dx << " x " << c.dy;
        // Both sizes are written even when the result is 0, so a caller has to look at the result
        // and not at the sizes.
        EXPECT_NEAR(w, std::fabs(c.dx), 1e-15);
        EXPECT_NEAR(h, std::fabs(c.dy), 1e-15);
    }
}

TEST(ShapeBoxes, RegularCornersGrowTowardsTheSecondPoint)
{
    // The regular side is the mean of the two extents, (4 + 2) / 2 = 3, laid off from the first
    // point. The signs of the second point choose the quadrant: (-4, 2) gives x from -3 to 0 and y
    // from 0 to 3.
    const struct {
        CPoint3D second;
        double minX, minY, maxX, maxY;
    } cases[] = {
        { { -4, 2, 0 }, -3, 0, 0, 3 },
        { { 4, 2, 0 }, 0, 0, 3, 3 },
        { { 4, -2, 0 }, 0, -3, 3, 0 },
        { { -2, -4, 0 }, -3, -3, 0, 0 },
    };
    for (const auto& c : cases) {
        const CPoint3D box[2] = { { 0, 0, 0 }, c.second };
        CPoint3D min, max;
        GetRegularBoxCorners(box, &min, &max);
        ExpectXY(min, c.minX, c.minY, "min");
        ExpectXY(max, c.maxX, c.maxY, "max");
        GetBoxCorners(1, box, &min, &max);
        ExpectXY(min, c.minX, c.minY, "regular min");
        // With 0 the corners are only put in order and keep their unequal extents.
        GetBoxCorners(0, box, &min, &max);
        ExpectXY(min, std::min(0.0, c.second.x), std::min(0.0, c.second.y), "plain min");
        ExpectXY(max, std::max(0.0, c.second.x), std::max(0.0, c.second.y), "plain max");
    }
}

TEST(ShapeBoxes, StretchKeepsTheTopLeftCorner)
{
    const CPoint3D square[2] = { { 2, 12, 0 }, { 12, 2, 0 } };
    CPoint3D points[3] = { { 2, 12, 1 }, { 12, 2, 2 }, { 7, 7, 3 } };
    points[2].flag = 9;
    // The side is 10, so x is scaled by 20 / 10 and y by 5 / 10 about (2, 12). The middle point
    // goes to 2 + 5 * 2 = 12 and 12 - 5 * 0.5 = 9.5.
    StretchPointsToBox(points, 3, square, 20, 5);
    ExpectXY(points[0], 2, 12, "top left stays");
    ExpectXY(points[1], 22, 7, "bottom right moves to the new size");
    ExpectXY(points[2], 12, 9.5, "middle");
    EXPECT_EQ(points[2].z, 3);
    EXPECT_EQ(points[2].flag, 9);

    const CPoint3D flat[2] = { { 2, 12, 0 }, { 2, 2, 0 } };
    // The width 0 would be a divisor here. The points still hold the results of the first call, so
    // the old values must come back.
    StretchPointsToBox(points, 3, flat, 20, 5);
    ExpectXY(points[1], 22, 7, "a square of side 0 changes nothing");
}

TEST(PointArrays, ReverseSwapsFromBothEnds)
{
    CPoint3D points[5];
    for (int i = 0; i < 5; ++i) {
        points[i] = CPoint3D(i, 10 * i, 0);
        points[i].flag = i;
    }
    // The result counts the swaps: two for five points, as the middle one stays, and none for an
    // empty or single-point array.
    EXPECT_EQ(ReversePoints(points, 5), 2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(points[i].x, 4 - i);
        EXPECT_EQ(points[i].flag, 4 - i) << "whole records move";
    }
    EXPECT_EQ(ReversePoints(points, 0), 0);
    EXPECT_EQ(ReversePoints(points, 1), 0);
}

TEST(PointArrays, TransformInPlaceKeepsTheFlag)
{
    CPoint3D p(1, 0, 2);
    p.flag = 5;
    // The point lies one unit below the centre, and a counter-clockwise quarter turn takes it to
    // one unit right of it.
    TransformPointInPlace(&p, RotationZAboutPoint(CPoint3D(1, 1, 0), std::acos(-1.0) / 2));
    ExpectXY(p, 2, 1, "quarter turn about (1, 1)");
    EXPECT_NEAR(p.z, 2, 1e-15);
    EXPECT_EQ(p.flag, 5);
}

TEST(PointArrays, CounterClockwiseOrderOfThreePoints)
{
    const CPoint3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(2, 0, 0);
    EXPECT_EQ(IsCounterClockwise3(a, b, c), 1);
    EXPECT_EQ(IsCounterClockwise3(a, c, b), 0);
    // A 0 therefore does not prove clockwise order, since points on one line give it too.
    EXPECT_EQ(IsCounterClockwise3(a, b, d), 0) << "collinear";

    // The first three points run clockwise, so points 1 and 2 trade places and the result is 0. A
    // second call finds them in order, changes nothing and returns 1.
    CPoint3D arc[7] = { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 }, {}, {}, {}, { 0.7, 0.7, 0 } };
    EXPECT_EQ(MakeCounterClockwise3(arc, 7), 0);
    ExpectXY(arc[1], 1, 0, "swapped");
    ExpectXY(arc[2], 0, 1, "swapped");
    EXPECT_EQ(MakeCounterClockwise3(arc, 7), 1);
    ExpectXY(arc[1], 1, 0, "kept");
    // A count of 6 is refused with -1, even though the points are already in order.
    EXPECT_EQ(MakeCounterClockwise3(arc, 6), -1);
}
