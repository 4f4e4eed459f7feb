// Point records and 3-D extents.
#include "geometry/box3d.h"
#include "geometry/point3d.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks which CPoint3D operations carry the flag along, when a CBox3D counts as empty and how
// Union merges two boxes. The helpers build points and boxes with chosen flags, and the comparison
// is exact on all four fields. The union tests use the flags as tracers: a corner copied whole
// brings its flag with it, while a computed corner leaves the result's own flag in place.
CPoint3D Flagged(double x, double y, double z, double flag)
{
    CPoint3D p(x, y, z);
    p.flag = flag;
    return p;
}

void ExpectPoint(const CPoint3D& p, double x, double y, double z, double flag)
{
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
    EXPECT_EQ(p.flag, flag);
}

CBox3D Box(CPoint3D min, CPoint3D max)
{
    CBox3D b;
    b.min = min;
    b.max = max;
    return b;
}

} // namespace

TEST(CPoint3D, NewPointsClearTheFlagWhileTranslateKeepsIt)
{
    const CPoint3D p = Flagged(1, 2, 3, 2.0);
    ExpectPoint(p.Difference(0.5, -1, 4), 0.5, 3, -1, 0.0);
    ExpectPoint(p.Offset(0.5, -1, 4), 1.5, 1, 7, 0.0);
    ExpectPoint(p, 1, 2, 3, 2.0);

    CPoint3D q = p;
    CPoint3D& same = q.Translate(1, 1, 1);
    EXPECT_EQ(&same, &q);
    ExpectPoint(q, 2, 3, 4, 2.0);
    ExpectPoint(CPoint3D(), 0, 0, 0, 0);
}

TEST(MachineEpsilon, IsTwoToTheMinus52)
{
    EXPECT_EQ(MachineEpsilon(), std::numeric_limits<double>::epsilon());
}

TEST(CBox3D, EmptyMeansAllSixCoordinatesExactlyZero)
{
    EXPECT_TRUE(CBox3D().IsEmpty());
    // Flags play no part in emptiness.
    EXPECT_TRUE(Box(Flagged(0, 0, 0, 1), Flagged(0, 0, 0, 2)).IsEmpty());
    // A value as small as 1e-300 rules out any practical tolerance in the test for zero.
    EXPECT_FALSE(Box(CPoint3D(0, 0, 0), CPoint3D(0, 1e-300, 0)).IsEmpty());
    EXPECT_FALSE(Box(CPoint3D(-1e-300, 0, 0), CPoint3D()).IsEmpty());
}

TEST(CBox3D, UnionIgnoresEmptyOperandsAndCopiesTheOtherWhole)
{
    const CBox3D b = Box(Flagged(-1, 2, 3, 1), Flagged(4, 5, 6, 2));
    const CBox3D empty;
    struct Case {
        CBox3D a, b;
        bool expectEmpty;
    } cases[] = { { empty, b, false }, { b, empty, false }, { empty, empty, true } };
    for (const Case& c : cases) {
        // Filled with nines so that anything left over from the old contents shows up.
        CBox3D result = Box(Flagged(9, 9, 9, 9), Flagged(9, 9, 9, 9));
        EXPECT_EQ(result.Union(c.a, c.b), 1);
        if (c.expectEmpty) {
            EXPECT_TRUE(result.IsEmpty());
            ExpectPoint(result.min, 0, 0, 0, 0);
        } else {
            ExpectPoint(result.min, -1, 2, 3, 1);
            ExpectPoint(result.max, 4, 5, 6, 2);
        }
    }
}

TEST(CBox3D, UnionOfTwoBoxesTakesExtremesAndKeepsOwnFlags)
{
    const CBox3D a = Box(CPoint3D(-1, 2, 0), CPoint3D(4, 5, 1));
    const CBox3D b = Box(CPoint3D(0, -3, 0.5), CPoint3D(2, 7, 0.75));
    CBox3D result = Box(Flagged(9, 9, 9, 7), Flagged(9, 9, 9, 8));
    result.Union(a, b);
    // Extremes are taken per axis, so one corner can mix both boxes: x -1 comes from a and y -3
    // from b.
    ExpectPoint(result.min, -1, -3, 0, 7);
    ExpectPoint(result.max, 4, 7, 1, 8);
}

TEST(CBox3D, UnionMayGrowOneOfItsOperands)
{
    CBox3D grown = Box(CPoint3D(0, 0, 0), CPoint3D(1, 1, 1));
    // The result is also an operand, first on the left and further down on the right. Both
    // operands have to count with their old values: here the maximum takes y 3 from the new box
    // but keeps x 1 and z 1 from grown.
    grown.Union(grown, Box(CPoint3D(-2, 0.5, 0.5), CPoint3D(0.5, 3, 0.5)));
    ExpectPoint(grown.min, -2, 0, 0, 0);
    ExpectPoint(grown.max, 1, 3, 1, 0);

    CBox3D other = Box(CPoint3D(5, 5, 5), CPoint3D(6, 6, 6));
    other.Union(Box(CPoint3D(1, 1, 1), CPoint3D(2, 2, 2)), other);
    ExpectPoint(other.min, 1, 1, 1, 0);
    ExpectPoint(other.max, 6, 6, 6, 0);
}
