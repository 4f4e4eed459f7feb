// CRgn: building regions, combining them, and painting them with a CDC.
#include "gdi_test_support.h"

#include <gtest/gtest.h>

using namespace gdi_test;

// Builds regions from rectangles, ellipses, polygons and rounded rectangles and checks them by
// type, bounding box, membership of chosen points and, when painted on a Canvas, by pixels. The
// tests share no state; each makes its own regions. The expected numbers rest on one rule: a
// rectangle holds its left and top edges but not its right and bottom ones.
TEST(GdiRegion, CombiningTwoRectangles)
{
    // The operands overlap in (5,5)-(10,10). The union's box has corners that neither square
    // covers, hence (14,0) as its outside point.
    struct Case {
        int mode;
        int type;
        CRect box;
        CPoint inside, outside;
    } cases[] = {
        { RGN_AND, SIMPLEREGION, { 5, 5, 10, 10 }, { 5, 5 }, { 4, 4 } },
        { RGN_OR, COMPLEXREGION, { 0, 0, 15, 15 }, { 14, 14 }, { 14, 0 } },
        { RGN_DIFF, COMPLEXREGION, { 0, 0, 10, 10 }, { 2, 2 }, { 7, 7 } },
        { RGN_XOR, COMPLEXREGION, { 0, 0, 15, 15 }, { 12, 12 }, { 7, 7 } },
        { RGN_COPY, SIMPLEREGION, { 0, 0, 10, 10 }, { 9, 9 }, { 10, 10 } },
    };
    CRgn a, b;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    for (const Case& k : cases) {
        CRgn r;
        EXPECT_EQ(r.CombineRgn(&a, &b, k.mode), k.type) << k.mode;
        CRect box;
        EXPECT_EQ(r.GetRgnBox(&box), k.type);
        EXPECT_EQ(box, k.box) << k.mode;
        EXPECT_TRUE(r.PtInRegion(k.inside)) << k.mode;
        EXPECT_FALSE(r.PtInRegion(k.outside)) << k.mode;
    }
    CRgn far, r;
    far.CreateRectRgn(20, 20, 30, 30);
    EXPECT_EQ(r.CombineRgn(&a, &far, RGN_AND), NULLREGION);
    CRect box;
    r.GetRgnBox(&box);
    EXPECT_TRUE(box.IsRectNull());
}

TEST(GdiRegion, OperationsOnMissingRegionsFail)
{
    CRgn empty, r, a;
    a.CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(r.CombineRgn(&a, &empty, RGN_OR), ERROR);
    EXPECT_EQ(r.CombineRgn(&empty, &a, RGN_COPY), ERROR);
    // Both sources are valid here; 9 is simply no combine mode.
    EXPECT_EQ(r.CombineRgn(&a, &a, 9), ERROR);
    EXPECT_EQ(empty.OffsetRgn(1, 1), ERROR);
    EXPECT_FALSE(empty.PtInRegion(0, 0));
    EXPECT_FALSE(empty.EqualRgn(&empty));
    EXPECT_FALSE(r.CreatePolygonRgn(nullptr, 3, ALTERNATE));
    POINT one[] = { { 0, 0 } };
    EXPECT_FALSE(r.CreatePolygonRgn(one, 1, ALTERNATE));
    EXPECT_FALSE(r.CreatePolygonRgn(one, 1, 7));
}

TEST(GdiRegion, EllipticRegionHoldsTheEllipsesPixels)
{
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateEllipticRgn(0, 0, 30, 20));
    CRect box;
    EXPECT_EQ(rgn.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(0, 0, 30, 20));
    EXPECT_TRUE(rgn.PtInRegion(15, 10));
    EXPECT_FALSE(rgn.PtInRegion(0, 0));
    EXPECT_FALSE(rgn.PtInRegion(29, 19));

    // Whole images are compared, so one pixel of difference between the region and the drawn
    // ellipse fails.
    Canvas region(40, 40), figure(40, 40);
    CBrush black(RGB(0, 0, 0));
    region.dc.FillRgn(&rgn, &black);
    figure.dc.SelectObject(&black);
    figure.dc.Ellipse(0, 0, 30, 20);
    EXPECT_EQ(region.image, figure.image);
}

TEST(GdiRegion, PolygonRegionFollowsItsFillMode)
{
    // The star's lines cross one another, and its centre is wound round twice: even, so out for
    // ALTERNATE, but nonzero, so in for WINDING. The tip at (20,8) is wound once and is in.
    POINT star[] = { { 20, 2 }, { 31, 36 }, { 2, 14 }, { 38, 14 }, { 9, 36 } };
    CRgn alternate, winding;
    ASSERT_TRUE(alternate.CreatePolygonRgn(star, 5, ALTERNATE));
    ASSERT_TRUE(winding.CreatePolygonRgn(star, 5, WINDING));
    EXPECT_FALSE(alternate.PtInRegion(20, 20));
    EXPECT_TRUE(winding.PtInRegion(20, 20));
    EXPECT_TRUE(alternate.PtInRegion(20, 8));

    POINT square[] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    CRgn fromPolygon, fromRect;
    fromPolygon.CreatePolygonRgn(square, 4, ALTERNATE);
    fromRect.CreateRectRgn(0, 0, 10, 10);
    EXPECT_TRUE(fromPolygon.EqualRgn(&fromRect));

    // Columns 4 and 5 lie between the squares, so (5,2) is outside.
    POINT twoSquares[]
        = { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 }, { 6, 0 }, { 10, 0 }, { 10, 4 }, { 6, 4 } };
    int counts[] = { 4, 4 };
    CRgn pair;
    ASSERT_TRUE(pair.CreatePolyPolygonRgn(twoSquares, counts, 2, ALTERNATE));
    EXPECT_TRUE(pair.PtInRegion(8, 2));
    EXPECT_FALSE(pair.PtInRegion(5, 2));
}

TEST(GdiRegion, OffsetAndRectangleQueries)
{
    CRgn rgn;
    rgn.CreateRoundRectRgn(0, 0, 20, 20, 8, 8);
    EXPECT_FALSE(rgn.PtInRegion(0, 0)) << "rounded corner";
    EXPECT_EQ(rgn.OffsetRgn(100, -50), COMPLEXREGION);
    CRect box;
    rgn.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(100, -50, 120, -30));
    // The moved region ends before column 120: `rightEdge` still takes in column 119, `beyond`
    // begins just past it, and `corner` is a single pixel that the rounding cuts off.
    CRect rightEdge(119, -41, 130, -39), beyond(120, -50, 130, -30), corner(100, -50, 101, -49);
    EXPECT_TRUE(rgn.RectInRegion(&rightEdge));
    EXPECT_FALSE(rgn.RectInRegion(&beyond));
    EXPECT_FALSE(rgn.RectInRegion(&corner));
}

TEST(GdiRegion, FrameInvertAndPaint)
{
    Canvas c(30, 30);
    CRgn rgn;
    rgn.CreateRectRgn(5, 5, 25, 20);
    CBrush black(RGB(0, 0, 0));
    ASSERT_TRUE(c.dc.FrameRgn(&rgn, &black, 2, 1));
    EXPECT_EQ(InkBox(c.image), QRect(5, 5, 20, 15));
    // The frame is 2 wide at the sides and 1 high at top and bottom, leaving 16 by 13 inside: 300
    // - 208 = 92 black pixels.
    EXPECT_EQ(CountPixels(c.image, kBlack), 20 * 15 - 16 * 13);

    ASSERT_TRUE(c.dc.InvertRgn(&rgn));
    EXPECT_EQ(CountPixels(c.image, kBlack), 16 * 13);

    c.dc.SelectObject(&black);
    // Xor with the same brush twice gives back the old pixel, so the two paints cancel out.
    c.dc.SetROP2(R2_XORPEN);
    const QImage before = c.image.copy();
    c.dc.PaintRgn(&rgn);
    c.dc.PaintRgn(&rgn);
    EXPECT_EQ(c.image, before);
}
