// Rectangle arithmetic and MulDiv.
#include "platform/types.h"

#include <gtest/gtest.h>

TEST(ColorRef, PacksRedInLowByte)
{
    COLORREF c = RGB(1, 2, 3);
    EXPECT_EQ(c, 0x00030201u);
    EXPECT_EQ(GetRValue(c), 1);
    EXPECT_EQ(GetGValue(c), 2);
    EXPECT_EQ(GetBValue(c), 3);
}

TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesOverflow)
{
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {10, 3, 4, 8},              // 7.5 rounds up
        {-10, 3, 4, -8},            // -7.5 rounds away from zero
        {10, -3, 4, -8},
        {7, 1, 2, 4},               // 3.5
        {5, 1, 3, 2},               // 1.67
        {0x40000000, 4, 2, -1},     // does not fit in int
        {1, 1, 0, -1},              // division by zero
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const auto& k : cases)
        EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
}

TEST(CRect, NormalizeAndPointTestExcludeRightAndBottom)
{
    CRect r(10, 20, 0, 0);
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(0, 0, 10, 20));
    EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
    EXPECT_TRUE(r.PtInRect(CPoint(9, 19)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 5)));
    EXPECT_FALSE(r.PtInRect(CPoint(5, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(-1, 5)));
}

TEST(CRect, IntersectAndUnion)
{
    CRect r;
    EXPECT_TRUE(r.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
    EXPECT_EQ(r, CRect(5, 5, 10, 10));

    // Touching edges share no point: no intersection, and the result is emptied.
    EXPECT_FALSE(r.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));
    EXPECT_TRUE(r.IsRectNull());

    EXPECT_TRUE(r.UnionRect(CRect(0, 0, 10, 10), CRect(5, -5, 20, 8)));
    EXPECT_EQ(r, CRect(0, -5, 20, 10));

    // An empty operand does not stretch the union towards the origin.
    EXPECT_TRUE(r.UnionRect(CRect(0, 0, 0, 0), CRect(50, 50, 60, 60)));
    EXPECT_EQ(r, CRect(50, 50, 60, 60));
    EXPECT_FALSE(r.UnionRect(CRect(), CRect(3, 3, 3, 9)));
}

TEST(CRect, InflateAndOffset)
{
    CRect r(0, 0, 10, 10);
    r.InflateRect(2, 3);
    EXPECT_EQ(r, CRect(-2, -3, 12, 13));
    r.OffsetRect(5, -5);
    EXPECT_EQ(r, CRect(3, -8, 17, 8));
    r.InflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(2, -10, 20, 12));
}
