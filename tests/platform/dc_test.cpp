// Drawing with CDC: GDI's pixel rules for lines and figures, mix modes, fill
// modes, pens, brushes, arcs, paths and the object selection rules.
#include "gdi_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace gdi_test;

namespace {

// Scans row by row and stops at the first pixel whose alpha is not 255. An image with no pixels
// counts as opaque, because neither loop runs. The inverting-mode test uses it to prove that
// mixing bits leaves the alpha channel alone.
bool AllOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

} // namespace

// ---- Objects ----

TEST(GdiObjects, SelectObjectReturnsThePreviousObject)
{
    Canvas c;
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush blue(RGB(0, 0, 255));
    EXPECT_EQ(c.dc.SelectObject(&red), GetStockObject(BLACK_PEN));
    EXPECT_EQ(c.dc.SelectObject(&blue), GetStockObject(WHITE_BRUSH));
    // Pen and brush are held separately: putting a stock pen back hands over the red pen and
    // leaves the blue brush current, as the next line checks.
    EXPECT_EQ(c.dc.SelectStockObject(BLACK_PEN), &red);
    EXPECT_EQ(c.dc.GetCurrentBrush(), &blue);

    // This pen has no GDI handle because nothing was created in it. Selecting it must be refused
    // with null and must leave the current pen in place.
    CPen empty;
    EXPECT_EQ(c.dc.SelectObject(&empty), nullptr);
    EXPECT_EQ(c.dc.GetCurrentPen(), GetStockObject(BLACK_PEN));
}

TEST(GdiObjects, PensSelectedAndPutBackInTurnDrawInTheirOwnColours)
{
    // Each step selects a pen and draws a line with it: what comes back, the
    // current pen and the line's colour follow every step, however pens are
    // put back, selected again or swapped with the stock pen.
    Canvas c;
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen green(PS_SOLID, 1, RGB(0, 255, 0));
    // Typed as the common base class so that the stock pen and the CPen objects fit in the same
    // columns of the table below.
    CGdiObject* black = GetStockObject(BLACK_PEN);
    // In each row, handedBack is the pen selected by the row before; the first row gets the
    // context's initial black pen. The row with green twice covers selecting the pen that is
    // already current.
    const struct {
        CGdiObject* select;
        CGdiObject* handedBack;
        QRgb drawn;
    } steps[] = {
        { &red, black, qRgb(255, 0, 0) },
        { black, &red, qRgb(0, 0, 0) },
        { &red, black, qRgb(255, 0, 0) },
        { &green, &red, qRgb(0, 255, 0) },
        { &red, &green, qRgb(255, 0, 0) },
        { &green, &red, qRgb(0, 255, 0) },
        { &green, &green, qRgb(0, 255, 0) },
        { black, &green, qRgb(0, 0, 0) },
        { &green, black, qRgb(0, 255, 0) },
        { &red, &green, qRgb(255, 0, 0) },
        { black, &red, qRgb(0, 0, 0) },
    };
    // Each step draws on its own row of the picture, so the colour read back cannot come from an
    // earlier step. After the eleven steps row is 11, and the later checks use rows 11 and 12.
    int row = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(row);
        EXPECT_EQ(c.dc.SelectObject(step.select), step.handedBack);
        EXPECT_EQ(c.dc.GetCurrentPen(), step.select);
        c.dc.MoveTo(0, row);
        c.dc.LineTo(10, row);
        EXPECT_EQ(c.image.pixel(5, row), step.drawn);
        ++row;
    }

    // A pen destroyed after it was taken out is never confused with a new
    // one, wherever the new one lives.
    {
        // Blue is deselected before its scope ends, so the context should keep nothing that points
        // to it. Yellow, created next, may occupy the same address, so recognising pens by address
        // alone could mix the two up.
        CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
        c.dc.SelectObject(&blue);
        c.dc.SelectObject(&red);
    }
    CPen yellow(PS_SOLID, 1, RGB(255, 255, 0));
    EXPECT_EQ(c.dc.SelectObject(&yellow), &red);
    c.dc.MoveTo(0, row);
    c.dc.LineTo(10, row);
    EXPECT_EQ(c.image.pixel(5, row), qRgb(255, 255, 0));
    EXPECT_EQ(c.dc.SelectObject(&red), &yellow);
    EXPECT_EQ(c.dc.GetCurrentPen(), &red);

    // A saved state brings back its own pen, and selecting goes on from it.
    const int saved = c.dc.SaveDC();
    // Changes the pen after the save, so that RestoreDC has something to undo. The two selections
    // after it show that the restored pen is also the one handed back, not just the one reported
    // as current.
    c.dc.SelectObject(&green);
    c.dc.RestoreDC(saved);
    EXPECT_EQ(c.dc.GetCurrentPen(), &red);
    EXPECT_EQ(c.dc.SelectObject(&green), &red);
    EXPECT_EQ(c.dc.SelectObject(&red), &green);
    c.dc.MoveTo(0, row + 1);
    c.dc.LineTo(10, row + 1);
    EXPECT_EQ(c.image.pixel(5, row + 1), qRgb(255, 0, 0));
}

TEST(GdiObjects, ContextKeepsTheAttributesOfAnObjectDestroyedWhileSelected)
{
    Canvas c;
    {
        // The pen dies at the end of this block while still selected. The line drawn afterwards
        // must be blue, so the context cannot depend on the CPen object still existing.
        CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
        c.dc.SelectObject(&blue);
    }
    c.dc.MoveTo(0, 0);
    c.dc.LineTo(10, 0);
    EXPECT_EQ(c.image.pixel(5, 0), qRgb(0, 0, 255));

    // The object handed back stands in for the destroyed one.
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    // The address of the destroyed pen would be useless to the caller, so SelectObject has to
    // return a live object. Reading its LOGPEN and selecting it again both rely on that.
    CPen* standIn = c.dc.SelectObject(&red);
    ASSERT_NE(standIn, nullptr);
    LOGPEN lp;
    ASSERT_TRUE(standIn->GetLogPen(&lp));
    EXPECT_EQ(lp.lopnColor, RGB(0, 0, 255));
    EXPECT_EQ(c.dc.SelectObject(standIn), &red);
    c.dc.MoveTo(0, 1);
    c.dc.LineTo(10, 1);
    EXPECT_EQ(c.image.pixel(5, 1), qRgb(0, 0, 255));
}

TEST(GdiObjects, RecreatingASelectedObjectDoesNotChangeTheContext)
{
    Canvas c;
    CBrush brush(RGB(255, 0, 0));
    c.dc.SelectObject(&brush);
    c.dc.SelectStockObject(NULL_PEN);
    // The brush is deleted and remade in green while the context has it selected. The rectangle
    // must still be filled red: the context works from the brush as it was when selected, and only
    // a new SelectObject would pick up the green.
    brush.DeleteObject();
    brush.CreateSolidBrush(RGB(0, 255, 0));
    c.dc.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(c.image.pixel(4, 4), qRgb(255, 0, 0));
}

TEST(GdiObjects, CreateRefusesBadArguments)
{
    CPen pen;
    // No pen style has the value 42. The refused call must leave the handle null, and the same
    // object must still accept a valid style afterwards.
    EXPECT_FALSE(pen.CreatePen(42, 1, RGB(0, 0, 0)));
    EXPECT_EQ(pen.GetSafeHandle(), nullptr);
    EXPECT_TRUE(pen.CreatePen(PS_DASH, 1, RGB(0, 0, 0)));
    // Two dash lengths in logical units. PS_USERSTYLE needs a count that goes with the array, so a
    // count of 0 is refused and a count of 2 is accepted.
    DWORD styles[2] = { 4, 2 };
    LOGBRUSH lb { BS_SOLID, 0, 0 };
    EXPECT_FALSE(pen.CreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &lb, 0, styles));
    EXPECT_TRUE(pen.CreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &lb, 2, styles));
    CBrush brush;
    // The six hatch styles run from HS_HORIZONTAL, 0, to HS_DIAGCROSS, 5, so 6 is the first value
    // past them.
    EXPECT_FALSE(brush.CreateHatchBrush(6, 0));
    CFont font;
    EXPECT_FALSE(font.CreateFontIndirect(nullptr));
}

// ---- Pixel rules ----

TEST(GdiPixels, RectangleFiguresCoverTheBoxWithoutItsRightAndBottomEdges)
{
    // The pie's two radial points are the same, which GDI takes as the whole ellipse, so its ink
    // fills the box like the others. The reversed rectangle must be normalised first and then lose
    // the same right and bottom edges, leaving pixels 0 to 9 both ways.
    const std::pair<const char*, std::function<void(CDC&)>> figures[] = {
        { "Rectangle", [](CDC& dc) { dc.Rectangle(0, 0, 10, 10); } },
        { "Ellipse", [](CDC& dc) { dc.Ellipse(0, 0, 10, 10); } },
        { "RoundRect", [](CDC& dc) { dc.RoundRect(0, 0, 10, 10, 4, 4); } },
        { "Pie", [](CDC& dc) { dc.Pie(0, 0, 10, 10, 10, 5, 10, 5); } },
        { "Reversed corners", [](CDC& dc) { dc.Rectangle(10, 10, 0, 0); } },
    };
    for (const auto& [name, draw] : figures) {
        Canvas c(20, 20);
        draw(c.dc);
        EXPECT_EQ(InkBox(c.image), QRect(0, 0, 10, 10)) << name;
    }
}

TEST(GdiPixels, WithoutAPenTheFillIsOnePixelSmaller)
{
    Canvas c(20, 20);
    c.dc.SelectStockObject(NULL_PEN);
    c.dc.SelectStockObject(BLACK_BRUSH);
    // With a pen the box would cover pixels 0 to 9. Without one the fill also gives up the last
    // row and column that the outline would have taken, leaving 0 to 8, or 9 * 9 = 81 pixels.
    c.dc.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(InkBox(c.image), QRect(0, 0, 9, 9));
    EXPECT_EQ(CountPixels(c.image, kBlack), 81);
}

// A rectangle with a plain one-pixel pen is painted side by side and inside
// (where pen and brush are stored outright, each row at once); it must give
// the pixels of the general box figure (a round rectangle with no corners)
// whatever the size, the corners' order, the mapping, the clip, the mix mode
// and the brush, over noise so that every mix shows. The 7x7 boxes are
// handles across the edges of the one-box clip and of the picture.
namespace {

// Limits drawing to columns 4 to 30 and rows 6 to 26, as right and bottom are exclusive. The
// region object is destroyed on return while the clip is still needed, so the context must hold
// its own copy.
void ClipToOneBox(CDC& dc)
{
    CRgn box;
    box.CreateRectRgn(4, 6, 31, 27);
    dc.SelectClipRgn(&box);
}

} // namespace

TEST(GdiPixels, ThinPenRectanglesMatchTheGeneralBoxFigure)
{
    // The prepare step runs once on each of the two contexts, so both figures are drawn under the
    // same state.
    struct Setup {
        const char* name;
        std::function<void(CDC&)> prepare;
    };
    const Setup setups[] = {
        { "solid brush", [](CDC&) {} },
        { "null brush", [](CDC& dc) { dc.SelectStockObject(NULL_BRUSH); } },
        { "hatch brush, xor",
            [](CDC& dc) {
                // Static, so that the brush outlives this lambda: the drawing happens after
                // prepare has returned, and both contexts select the same object.
                static CBrush hatch(HS_DIAGCROSS, RGB(10, 200, 30));
                dc.SelectObject(&hatch);
                dc.SetROP2(R2_XORPEN);
            } },
        { "not mix", [](CDC& dc) { dc.SetROP2(R2_NOT); } },
        { "width-1 pen, clip of two boxes",
            [](CDC& dc) {
                static CPen pen(PS_SOLID, 1, RGB(250, 0, 0));
                dc.SelectObject(&pen);
                // The union covers columns 0 to 8 over the full height, and columns 12 to 39 on
                // rows 3 to 7. The gap at columns 9 to 11 keeps it from being a single box, so
                // clipping has to deal with each part.
                CRgn a, b;
                a.CreateRectRgn(0, 0, 9, 40);
                b.CreateRectRgn(12, 3, 40, 8);
                a.CombineRgn(&a, &b, RGN_OR);
                dc.SelectClipRgn(&a);
            } },
        { "scaled, moved origin",
            [](CDC& dc) {
                // The mapping mode comes first because GDI ignores extents set under a fixed mode
                // such as MM_TEXT. One logical unit becomes 1.5 pixels with y pointing up: logical
                // (2, 4) lands on 4 + 3 = 7 and 36 - 6 = 30. Odd coordinates fall on half pixels,
                // so both ways of drawing must round alike.
                dc.SetMapMode(MM_ANISOTROPIC);
                dc.SetWindowExt(2, 2);
                dc.SetViewportExt(3, -3);
                dc.SetViewportOrg(4, 36);
            } },
        { "clip of one box", [](CDC& dc) { ClipToOneBox(dc); } },
        { "clip of one box, null brush",
            [](CDC& dc) {
                dc.SelectStockObject(NULL_BRUSH);
                ClipToOneBox(dc);
            } },
        { "clip of one box, not-xor mix",
            [](CDC& dc) {
                dc.SetROP2(R2_NOTXORPEN);
                ClipToOneBox(dc);
            } },
    };
    // Covers the sizes where outline and inside meet: one pixel (5,5,6,6), two by two with no
    // inside (5,5,7,7), three by three with a single inside pixel (5,5,8,8), and zero width
    // (7,7,7,12). Others have swapped corners, cross the picture's edges, or lie wholly outside
    // its 40 by 40 pixels.
    const RECT boxes[] = { { 2, 3, 30, 21 }, { 5, 5, 6, 6 }, { 5, 5, 7, 6 }, { 5, 5, 6, 11 },
        { 5, 5, 7, 7 }, { 5, 5, 8, 8 }, { 30, 21, 2, 3 }, { -6, -4, 9, 12 }, { 33, 30, 60, 55 },
        { 50, 50, 60, 60 }, { 7, 7, 7, 12 }, { 0, 2, 7, 9 }, { 1, 3, 8, 10 }, { 28, 24, 35, 31 },
        { 27, 23, 34, 30 }, { 1, 24, 8, 31 }, { 29, 3, 36, 10 }, { 14, 2, 21, 9 },
        { 36, 36, 43, 43 }, { -3, -3, 4, 4 }, { 30, 10, 37, 17 } };
    for (const Setup& setup : setups)
        for (const RECT& r : boxes) {
            // Both images hold the same noise, and after the assignment they share one buffer
            // under Qt's copy-on-write. Drawing must separate them first; otherwise both figures
            // would land in the same pixels and the comparison would prove nothing.
            QImage general = NoiseImage(40, 40, 7), fast = general;
            CDC a, b;
            a.AttachImage(&general);
            b.AttachImage(&fast);
            setup.prepare(a);
            setup.prepare(b);
            a.RoundRect(r.left, r.top, r.right, r.bottom, 0, 0);
            b.Rectangle(&r);
            EXPECT_EQ(CountChanged(general, fast), 0) << setup.name << ": " << r.left << ","
                                                      << r.top << " " << r.right << "," << r.bottom;
        }
}

TEST(GdiPixels, EllipseIsSymmetric)
{
    Canvas c(30, 20);
    c.dc.SelectStockObject(GRAY_BRUSH);
    c.dc.Ellipse(2, 3, 25, 16);
    // Ellipse(2, 3, 25, 16) covers columns 2 to 24 and rows 3 to 15, so the copy is exactly its 23
    // by 13 box. Mirroring a box that was off by one would compare the figure with a shifted self.
    QImage box = c.image.copy(QRect(2, 3, 23, 13));
    EXPECT_EQ(box, box.mirrored(true, false));
    EXPECT_EQ(box, box.mirrored(false, true));
}

TEST(GdiPixels, ThinLinesLeaveOutTheirLastPixel)
{
    // Covers right, left, down, a shallow slope, a steep slope drawn leftwards, and a line of no
    // length.
    const QLine lines[] = { { 2, 3, 12, 3 }, { 12, 5, 2, 5 }, { 4, 4, 4, 15 }, { 1, 1, 11, 6 },
        { 20, 2, 14, 20 }, { 5, 5, 5, 5 } };
    for (QLine l : lines) {
        Canvas c(30, 30);
        c.dc.MoveTo(l.x1(), l.y1());
        c.dc.LineTo(l.x2(), l.y2());
        // A thin line has one pixel for each step along its longer axis. From (20, 2) to (14, 20)
        // the differences are 6 and 18, so 18 pixels; the line of no length gives 0.
        int length = std::max(std::abs(l.dx()), std::abs(l.dy()));
        EXPECT_EQ(CountPixels(c.image, kBlack), length) << l.x1() << "," << l.y1();
        EXPECT_EQ(c.image.pixel(l.p2()), kWhite);
        // For the line of no length the start is also the end, which was just required to be
        // white.
        if (length > 0) {
            EXPECT_EQ(c.image.pixel(l.p1()), kBlack);
        }
        // The position moves onto the end point even though that pixel was left out, so a
        // following LineTo starts by painting it.
        EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(l.x2(), l.y2()));
    }
}

TEST(GdiPixels, PolylineDrawsEachJointOnce)
{
    // XOR paints a pixel drawn twice back to black.
    Canvas c(20, 20, kBlack);
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    c.dc.SelectObject(&white);
    c.dc.SetROP2(R2_XORPEN);
    POINT zigzag[] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    c.dc.Polyline(zigzag, 4);
    // Each of the three segments is 10 long and leaves out its end, so 3 * 10 = 30. A joint
    // painted twice would turn black again and drop out of the count.
    EXPECT_EQ(CountPixels(c.image, kWhite), 30);

    Canvas closed(20, 20, kBlack);
    closed.dc.SelectObject(&white);
    // The default white brush would be mixed into the inside as well, and the count is meant for
    // the outline alone: four sides of 10, including the one that closes the polygon.
    closed.dc.SelectStockObject(NULL_BRUSH);
    closed.dc.SetROP2(R2_XORPEN);
    closed.dc.Polygon(zigzag, 4);
    EXPECT_EQ(CountPixels(closed.image, kWhite), 40);
}

// A context draws on what its picture is at each call: a copy taken between
// two drawings keeps the first alone, and a picture replaced, converted or
// exchanged for another bitmap takes the next drawing itself.
TEST(GdiPixels, DrawingFollowsThePictureThroughCopiesAndReplacements)
{
    Canvas c(30, 30);
    c.dc.MoveTo(2, 2);
    c.dc.LineTo(12, 2);
    const QImage copy = c.image;
    c.dc.MoveTo(2, 6);
    c.dc.LineTo(12, 6);
    EXPECT_EQ(CountPixels(copy, kBlack), 10) << "the copy shares nothing drawn after it";
    EXPECT_EQ(CountPixels(c.image, kBlack), 20);

    // The new picture is larger than the old 30 by 30 one. The line at columns 35 to 44 would fall
    // outside if the context still worked with the old size or buffer.
    c.image = QImage(50, 40, QImage::Format_RGB32);
    c.image.fill(kWhite);
    c.dc.MoveTo(35, 30);
    c.dc.LineTo(45, 30);
    EXPECT_EQ(InkBox(c.image), QRect(35, 30, 10, 1));

    // Changes the pixel layout from four bytes to three under the same QImage. The next line must
    // be written in the new layout, and the context must not convert the picture back.
    c.image.convertTo(QImage::Format_RGB888);
    c.dc.MoveTo(35, 33);
    c.dc.LineTo(45, 33);
    EXPECT_EQ(c.image.format(), QImage::Format_RGB888);
    EXPECT_EQ(InkBox(c.image), QRect(35, 30, 10, 4));
    EXPECT_EQ(c.image.pixel(40, 33), kBlack);

    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&c.dc));
    CBitmap first, second;
    ASSERT_TRUE(first.CreateCompatibleBitmap(&c.dc, 20, 10));
    ASSERT_TRUE(second.CreateCompatibleBitmap(&c.dc, 20, 10));
    // The white fill gives both bitmaps a known background, so that InkBox finds only the lines
    // drawn later.
    for (CBitmap* bitmap : { &first, &second }) {
        mem.SelectObject(bitmap);
        mem.PatBlt(0, 0, 20, 10, WHITENESS);
    }
    mem.SelectObject(&first);
    mem.MoveTo(1, 1);
    mem.LineTo(9, 1);
    mem.SelectObject(&second);
    mem.MoveTo(1, 5);
    mem.LineTo(9, 5);
    // The first bitmap is no longer selected and the second one still is; both must show their own
    // line only. The ink is 8 wide because the line from 1 to 9 leaves out column 9.
    EXPECT_EQ(InkBox(*first.GetImage()), QRect(1, 1, 8, 1));
    EXPECT_EQ(InkBox(*second.GetImage()), QRect(1, 5, 8, 1));
}

// A memory context made with its bitmap draws as one made and then given it:
// the same pixels, the bitmap current and handed back by the next selection;
// one made with an empty bitmap starts with a picture of its own.
TEST(GdiPixels, AMemoryContextMadeWithItsBitmapDrawsAsOneGivenItAfter)
{
    Canvas c(30, 30);
    // The white fill comes before the origin moves; afterwards it would miss the last three
    // columns and two rows. With the origin at (-3, -2), the line from (4, 3) starts at pixel (1,
    // 1), and the rectangle covers columns 7 to 12 and rows 1 to 6, inside the 20 by 10 bitmap.
    const auto draw = [](CDC& mem) {
        mem.PatBlt(0, 0, 20, 10, WHITENESS);
        mem.SetViewportOrg(-3, -2);
        mem.MoveTo(4, 3);
        mem.LineTo(14, 8);
        mem.Rectangle(10, 3, 16, 9);
    };
    CBitmap given, made;
    ASSERT_TRUE(given.CreateCompatibleBitmap(&c.dc, 20, 10));
    ASSERT_TRUE(made.CreateCompatibleBitmap(&c.dc, 20, 10));
    {
        CDC mem;
        ASSERT_TRUE(mem.CreateCompatibleDC(&c.dc));
        mem.SelectObject(&given);
        draw(mem);
    }
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&c.dc, &made));
    EXPECT_EQ(mem.GetCurrentBitmap(), &made);
    draw(mem);
    EXPECT_EQ(*made.GetImage(), *given.GetImage());
    // Two blank pictures would also be equal, so this makes sure that something was drawn.
    EXPECT_NE(InkBox(*made.GetImage()), QRect());
    CBitmap other;
    ASSERT_TRUE(other.CreateCompatibleBitmap(&c.dc, 4, 4));
    EXPECT_EQ(mem.SelectObject(&other), &made);

    // This bitmap was declared but nothing was created in it. The context must still be made, with
    // a current bitmap that is neither null nor this one.
    CBitmap empty;
    CDC plain;
    ASSERT_TRUE(plain.CreateCompatibleDC(&c.dc, &empty));
    ASSERT_TRUE(plain.GetCurrentBitmap());
    EXPECT_NE(plain.GetCurrentBitmap(), &empty);
}

TEST(GdiPixels, MixModesCombinePenAndDestinationBits)
{
    // With pen bits 1100 and destination bits 1010 each mode's result shows
    // its truth table.
    const std::pair<int, BYTE> modes[] = { { R2_BLACK, 0x00 }, { R2_NOTMERGEPEN, 0x11 },
        { R2_MASKNOTPEN, 0x22 }, { R2_NOTCOPYPEN, 0x33 }, { R2_MASKPENNOT, 0x44 }, { R2_NOT, 0x55 },
        { R2_XORPEN, 0x66 }, { R2_NOTMASKPEN, 0x77 }, { R2_MASKPEN, 0x88 }, { R2_NOTXORPEN, 0x99 },
        { R2_NOP, 0xAA }, { R2_MERGENOTPEN, 0xBB }, { R2_COPYPEN, 0xCC }, { R2_MERGEPENNOT, 0xDD },
        { R2_MERGEPEN, 0xEE }, { R2_WHITE, 0xFF } };
    // The nibbles 1100 and 1010 repeat to give 0xCC for the pen and 0xAA for the picture.
    // R2_MASKPENNOT, pen and not destination, gives 0xCC & 0x55 = 0x44. Grey puts the same value
    // in all three channels, so one byte describes the whole result.
    for (auto [mode, expected] : modes) {
        Canvas c(4, 4, qRgb(0xAA, 0xAA, 0xAA));
        CPen pen(PS_SOLID, 1, RGB(0xCC, 0xCC, 0xCC));
        c.dc.SelectObject(&pen);
        c.dc.SetROP2(mode);
        c.dc.MoveTo(0, 1);
        c.dc.LineTo(3, 1);
        EXPECT_EQ(c.image.pixel(1, 1), qRgb(expected, expected, expected)) << "mode " << mode;
        EXPECT_EQ(c.image.pixel(1, 2), qRgb(0xAA, 0xAA, 0xAA));
    }
}

TEST(GdiPixels, InvertingModesDrawnTwiceRestoreTheImage)
{
    const std::pair<const char*, std::function<void(CDC&)>> figures[] = {
        { "polyline",
            [](CDC& dc) {
                POINT p[] = { { 3, 3 }, { 30, 8 }, { 12, 30 }, { 3, 3 }, { 36, 36 } };
                dc.Polyline(p, 5);
            } },
        { "rectangle", [](CDC& dc) { dc.Rectangle(4, 5, 33, 30); } },
        { "ellipse", [](CDC& dc) { dc.Ellipse(2, 4, 37, 31); } },
        { "bezier",
            [](CDC& dc) {
                POINT p[] = { { 2, 30 }, { 10, -10 }, { 30, 50 }, { 38, 5 } };
                dc.PolyBezier(p, 4);
            } },
        { "filled polygon",
            [](CDC& dc) {
                POINT p[] = { { 20, 2 }, { 38, 36 }, { 2, 20 }, { 36, 12 }, { 4, 38 } };
                dc.SelectStockObject(GRAY_BRUSH);
                dc.Polygon(p, 5);
            } },
        { "wide arc",
            [](CDC& dc) {
                CPen wide(PS_SOLID, 5, RGB(10, 200, 30));
                dc.SelectObject(&wide);
                dc.Arc(3, 3, 36, 36, 36, 20, 3, 30);
                // The wide pen is local to this lambda, so a stock pen replaces it before it is
                // destroyed. The second call selects a wide pen of its own and thus repeats the
                // first drawing exactly.
                dc.SelectStockObject(BLACK_PEN);
            } },
    };
    // Each of these modes undoes itself when applied twice with the same pen. For destination 0xAA
    // and pen 0xCC, xor gives 0x66 and then 0xAA again, while not-xor gives 0x99 and then 0xAA.
    for (int mode : { R2_NOTXORPEN, R2_XORPEN, R2_NOT }) {
        for (const auto& [name, draw] : figures) {
            Canvas c(40, 40);
            c.image = NoiseImage(40, 40, 7);
            c.dc.AttachImage(&c.image);
            // A deep copy, so the reference picture cannot change along with the one being drawn
            // on.
            const QImage before = c.image.copy();
            CPen pen(PS_SOLID, 1, RGB(200, 100, 50));
            c.dc.SelectObject(&pen);
            c.dc.SelectStockObject(NULL_BRUSH);
            c.dc.SetROP2(mode);
            draw(c.dc);
            // A figure that drew nothing would pass the restore check below, so the first drawing
            // must leave a visible change.
            EXPECT_GT(CountChanged(before, c.image), 0) << name << " mode " << mode;
            EXPECT_TRUE(AllOpaque(c.image)) << name << " mode " << mode;
            draw(c.dc);
            EXPECT_EQ(c.image, before) << name << " mode " << mode;
        }
    }
}

TEST(GdiPixels, CopyPenDrawnTwiceKeepsTheFigure)
{
    Canvas c(40, 40);
    c.image = NoiseImage(40, 40, 3);
    c.dc.AttachImage(&c.image);
    // The counterpart to the inverting modes: the default R2_COPYPEN overwrites, so a second
    // ellipse on the same box leaves the figure in place instead of bringing the noise back.
    const QImage before = c.image.copy();
    c.dc.Ellipse(2, 4, 37, 31);
    c.dc.Ellipse(2, 4, 37, 31);
    EXPECT_GT(CountChanged(before, c.image), 100);
}

TEST(GdiPixels, FillModesDifferOnASelfCrossingStar)
{
    // The points skip a corner each time, so the edges cross and wind around the centre twice.
    // ALTERNATE treats two as outside and WINDING treats any non-zero count as inside. A tip is
    // wound once, which both modes fill.
    POINT star[] = { { 20, 2 }, { 31, 36 }, { 2, 14 }, { 38, 14 }, { 9, 36 } };
    for (int mode : { ALTERNATE, WINDING }) {
        Canvas c(40, 40);
        c.dc.SelectStockObject(NULL_PEN);
        c.dc.SelectStockObject(BLACK_BRUSH);
        c.dc.SetPolyFillMode(mode);
        c.dc.Polygon(star, 5);
        EXPECT_EQ(c.image.pixel(20, 20), mode == WINDING ? kBlack : kWhite);
        EXPECT_EQ(c.image.pixel(20, 8), kBlack) << "a tip is filled either way";
    }
}

TEST(GdiPixels, SetPixelAndGetPixel)
{
    Canvas c(10, 10);
    // Three different channel values expose a swap of red and blue: COLORREF keeps red in its
    // lowest byte, while QRgb keeps blue there.
    EXPECT_EQ(c.dc.SetPixel(3, 4, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(c.dc.GetPixel(3, 4), RGB(1, 2, 3));
    EXPECT_EQ(c.image.pixel(3, 4), qRgb(1, 2, 3));
    // Column 10 is the first one past a picture 10 wide. Outside the picture, both reading and
    // writing answer CLR_INVALID.
    EXPECT_EQ(c.dc.GetPixel(10, 0), CLR_INVALID);
    EXPECT_EQ(c.dc.SetPixel(-1, 0, 0), CLR_INVALID);
}

// ---- Pens ----

TEST(GdiPens, StyledLinesPaintTheirGapsOnlyWhenOpaque)
{
    for (int mode : { OPAQUE, TRANSPARENT }) {
        Canvas c(30, 3);
        CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
        c.dc.SelectObject(&dotted);
        c.dc.SetBkMode(mode);
        c.dc.SetBkColor(RGB(255, 0, 0));
        c.dc.MoveTo(0, 1);
        c.dc.LineTo(24, 1);
        for (int x = 0; x < 24; ++x) {
            // Dots and gaps are 3 pixels each. At x = 4, 4 / 3 = 1 is odd, so the pixel lies in a
            // gap: red when the background is opaque, untouched white when it is transparent.
            QRgb expected = (x / 3) % 2 == 0 ? kBlack : (mode == OPAQUE ? qRgb(255, 0, 0) : kWhite);
            EXPECT_EQ(c.image.pixel(x, 1), expected) << x;
        }
    }
}

TEST(GdiPens, DashesContinueAlongAPolyline)
{
    Canvas c(60, 20);
    CPen dashed(PS_DASH, 1, RGB(0, 0, 0));
    c.dc.SelectObject(&dashed);
    c.dc.SetBkMode(TRANSPARENT);
    // The joint at x = 20 falls inside the first gap, columns 18 to 23. Carrying on gives 18 + 16
    // = 34 black pixels; starting the pattern afresh at the joint would give 18 + 18 = 36.
    POINT p[] = { { 0, 2 }, { 20, 2 }, { 40, 2 } };
    c.dc.Polyline(p, 3);
    // 18 on, 6 off, then the second dash over the joint.
    EXPECT_EQ(CountPixels(c.image, kBlack), 34);
    EXPECT_EQ(c.image.pixel(19, 2), kWhite);
    EXPECT_EQ(c.image.pixel(24, 2), kBlack);
}

TEST(GdiPens, WidePensHaveRoundCapsAndScaleWithTheMapping)
{
    Canvas c(50, 50);
    CPen wide(PS_SOLID, 5, RGB(0, 0, 0));
    c.dc.SelectObject(&wide);
    c.dc.MoveTo(10, 20);
    c.dc.LineTo(30, 20);
    // A pen 5 wide reaches 2 pixels to each side of its line, and the round caps reach as far past
    // the ends: columns 10 - 2 to 30 + 2 and rows 18 to 22. Unlike a thin line, the end point is
    // covered.
    EXPECT_EQ(InkBox(c.image), QRect(QPoint(8, 18), QPoint(32, 22)));
    EXPECT_EQ(c.image.pixel(8, 18), kWhite) << "rounded corner";

    Canvas scaled(50, 50);
    CPen three(PS_SOLID, 3, RGB(0, 0, 0));
    scaled.dc.SelectObject(&three);
    scaled.dc.SetMapMode(MM_ANISOTROPIC);
    scaled.dc.SetWindowExt(1, 1);
    scaled.dc.SetViewportExt(2, 2);
    scaled.dc.MoveTo(5, 10);
    scaled.dc.LineTo(15, 10);
    // The pen width is in logical units, so 3 units at 2 pixels each make a stroke 6 pixels high.
    EXPECT_EQ(InkBox(scaled.image).height(), 6);
}

TEST(GdiPens, InsideFrameKeepsAWidePenWithinTheBox)
{
    // The outline of this box runs over pixels 10 to 29. A solid pen is centred on it and spills 2
    // pixels outwards, giving 8 to 31; PS_INSIDEFRAME moves the stroke inwards so that the ink
    // ends at the box.
    for (int style : { PS_INSIDEFRAME, PS_SOLID }) {
        Canvas c(40, 40);
        CPen pen(style, 5, RGB(0, 0, 0));
        c.dc.SelectObject(&pen);
        c.dc.SelectStockObject(NULL_BRUSH);
        c.dc.Rectangle(10, 10, 30, 30);
        QRect expected
            = style == PS_INSIDEFRAME ? QRect(10, 10, 20, 20) : QRect(QPoint(8, 8), QPoint(31, 31));
        EXPECT_EQ(InkBox(c.image), expected) << style;
    }
}

// ---- Brushes ----

TEST(GdiBrushes, CrossHatchShowsTheEightPixelGrid)
{
    Canvas c(32, 32);
    CBrush hatch(HS_CROSS, RGB(0, 0, 255));
    c.dc.SelectObject(&hatch);
    c.dc.SelectStockObject(NULL_PEN);
    c.dc.SetBkColor(RGB(255, 255, 0));
    // Without a pen the fill stops one pixel short, so 33 is needed to cover columns and rows 0 to
    // 31.
    c.dc.Rectangle(0, 0, 33, 33);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(
                c.image.pixel(x, y), x % 8 == 0 || y % 8 == 0 ? qRgb(0, 0, 255) : qRgb(255, 255, 0))
                << x << "," << y;
}

TEST(GdiBrushes, HatchesFollowTheBrushOriginAndLeaveGapsWhenTransparent)
{
    Canvas c(32, 32);
    CBrush hatch(HS_CROSS, RGB(0, 0, 255));
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SetBrushOrg(3, 5);
    CRect all(0, 0, 32, 32);
    c.dc.FillRect(&all, &hatch);
    // With the origin at (3, 5) the grid lines lie where x % 8 is 3 or y % 8 is 5. Pixel (3, 1) is
    // on a vertical line, (1, 5) on a horizontal one, and (1, 1) on neither.
    EXPECT_EQ(c.image.pixel(3, 1), qRgb(0, 0, 255));
    EXPECT_EQ(c.image.pixel(1, 5), qRgb(0, 0, 255));
    EXPECT_EQ(c.image.pixel(1, 1), kWhite);
    // The picture holds 16 cells of 64 pixels. A cross marks 8 + 8 - 1 = 15 of them, which leaves
    // 49 untouched in each cell.
    EXPECT_EQ(CountPixels(c.image, kWhite), 16 * 49);
}

TEST(GdiBrushes, EachHatchMarksItsShareOfAnEightByEightCell)
{
    // A cross counts its shared pixel once, hence 15. The two diagonals of an even-sized cell have
    // no pixel in common, hence 16. The 16 by 16 picture holds four cells, so each count is
    // multiplied by 4 below.
    const std::pair<int, int> hatches[] = { { HS_HORIZONTAL, 8 }, { HS_VERTICAL, 8 },
        { HS_FDIAGONAL, 8 }, { HS_BDIAGONAL, 8 }, { HS_CROSS, 15 }, { HS_DIAGCROSS, 16 } };
    for (auto [style, count] : hatches) {
        Canvas c(16, 16);
        CBrush hatch(style, RGB(0, 0, 0));
        CRect all(0, 0, 16, 16);
        c.dc.FillRect(&all, &hatch);
        EXPECT_EQ(CountPixels(c.image, kBlack), 4 * count) << style;
    }
}

TEST(GdiBrushes, RectangleFillsIgnoreTheMixMode)
{
    Canvas c(20, 20);
    CBrush black(RGB(0, 0, 0));
    // Under xor a black brush would leave white paper unchanged, so 100 black pixels show that
    // FillRect overwrites whatever the mix mode is.
    c.dc.SetROP2(R2_XORPEN);
    CRect square(0, 0, 10, 10), frame(10, 10, 20, 20), solid(0, 10, 5, 15);
    c.dc.FillRect(&square, &black);
    c.dc.FillRect(&square, &black);
    EXPECT_EQ(CountPixels(c.image, kBlack), 100);

    c.dc.FrameRect(&frame, &black);
    // The one-pixel border of a 10 by 10 box has 4 * 10 - 4 = 36 pixels, added to the 100 already
    // there.
    EXPECT_EQ(CountPixels(c.image, kBlack), 136);

    c.dc.FillSolidRect(&solid, RGB(0, 255, 0));
    // FillSolidRect leaves its colour behind as the context's background colour, so later text and
    // hatch gaps use it.
    EXPECT_EQ(c.dc.GetBkColor(), RGB(0, 255, 0));
    EXPECT_EQ(CountPixels(c.image, qRgb(0, 255, 0)), 25);
}

TEST(GdiBrushes, InvertAndFocusRectanglesUndoThemselves)
{
    Canvas c(20, 20);
    c.image = NoiseImage(20, 20, 11);
    c.dc.AttachImage(&c.image);
    const QImage before = c.image.copy();
    CRect r(2, 3, 17, 15);
    c.dc.InvertRect(&r);
    EXPECT_EQ(CountChanged(before, c.image), 15 * 12);
    c.dc.InvertRect(&r);
    c.dc.DrawFocusRect(&r);
    // The border of the 15 by 12 box has 2 * 15 + 2 * 10 = 50 pixels, and the focus rectangle
    // inverts every other one, 25. The count also needs the second InvertRect to have restored the
    // picture.
    EXPECT_EQ(CountChanged(before, c.image), (2 * 15 + 2 * 10) / 2);
    c.dc.DrawFocusRect(&r);
    EXPECT_EQ(c.image, before);
}

// ---- Arcs ----

TEST(GdiArcs, ArcRunsCounterClockwiseUnlessToldOtherwise)
{
    for (int direction : { AD_COUNTERCLOCKWISE, AD_CLOCKWISE }) {
        Canvas c(30, 30);
        c.dc.SetArcDirection(direction);
        // The arc goes from the right side of the circle to the left side at mid-height.
        // Counter-clockwise takes it over the top, clockwise under the bottom. The vertical limits
        // allow for the middle row, around 10, where both halves end.
        c.dc.Arc(0, 0, 21, 21, 21, 10, 0, 10);
        QRect ink = InkBox(c.image);
        if (direction == AD_COUNTERCLOCKWISE) {
            EXPECT_EQ(ink.top(), 0);
            EXPECT_LE(ink.bottom(), 11);
        } else {
            EXPECT_GE(ink.top(), 9);
            EXPECT_EQ(ink.bottom(), 20);
        }
        EXPECT_EQ(ink.left(), 0);
        EXPECT_EQ(ink.right(), 20);
    }
}

TEST(GdiArcs, PieAndChordFillTheirPartOfTheEllipse)
{
    Canvas pie(40, 40);
    pie.dc.SelectStockObject(NULL_PEN);
    pie.dc.SelectStockObject(BLACK_BRUSH);
    // The radials point right and up, so the counter-clockwise pie is the upper right quarter. The
    // pixels tested in the upper left and lower right quarters must stay white.
    pie.dc.Pie(0, 0, 40, 40, 40, 20, 20, 0);
    EXPECT_EQ(pie.image.pixel(30, 10), kBlack);
    EXPECT_EQ(pie.image.pixel(10, 10), kWhite);
    EXPECT_EQ(pie.image.pixel(30, 30), kWhite);

    Canvas chord(40, 40);
    chord.dc.SelectStockObject(NULL_PEN);
    chord.dc.SelectStockObject(BLACK_BRUSH);
    chord.dc.Chord(0, 0, 40, 40, 40, 20, 20, 0);
    // The chord joins (40, 20) and (20, 0), along x - y = 20. Pixel (34, 8) gives 26 and lies
    // between chord and arc. Pixel (24, 12) gives 12, on the centre's side: a pie would fill it, a
    // chord must not.
    EXPECT_EQ(chord.image.pixel(34, 8), kBlack);
    EXPECT_EQ(chord.image.pixel(24, 12), kWhite);
}

TEST(GdiArcs, ArcToDrawsALineToTheArcAndMovesToItsEnd)
{
    Canvas c(40, 40);
    c.dc.MoveTo(0, 39);
    c.dc.ArcTo(10, 10, 30, 30, 30, 20, 20, 10);
    // The arc itself stays within its box, so ink at the old position can only come from the line
    // joining it to the start of the arc.
    EXPECT_EQ(c.image.pixel(0, 39), kBlack);
    CPoint end = c.dc.GetCurrentPosition();
    EXPECT_NEAR(end.x, 20, 1);
    EXPECT_NEAR(end.y, 10, 1);
}

// ---- Paths ----

TEST(GdiPaths, FiguresRecordedInAPathDrawNothingUntilUsed)
{
    POINT p[] = { { 3, 3 }, { 30, 8 }, { 12, 30 } };
    Canvas direct(40, 40), path(40, 40);
    // FillPath paints the inside without an outline, so the figure drawn directly must have no pen
    // for the two pictures to match.
    direct.dc.SelectStockObject(NULL_PEN);
    direct.dc.SelectStockObject(BLACK_BRUSH);
    direct.dc.Polygon(p, 3);

    path.dc.SelectStockObject(BLACK_BRUSH);
    // Nothing has been recorded yet, so there is no path to fill and the call reports failure.
    EXPECT_FALSE(path.dc.FillPath());
    path.dc.BeginPath();
    path.dc.MoveTo(p[0].x, p[0].y);
    path.dc.LineTo(p[1].x, p[1].y);
    path.dc.LineTo(p[2].x, p[2].y);
    path.dc.CloseFigure();
    path.dc.EndPath();
    EXPECT_EQ(InkBox(path.image), QRect());
    EXPECT_TRUE(path.dc.FillPath());
    EXPECT_EQ(path.image, direct.image);
    EXPECT_FALSE(path.dc.FillPath()) << "the path is used up";
}

TEST(GdiPaths, StrokePathMatchesTheFiguresOutline)
{
    Canvas direct(40, 40), path(40, 40);
    // StrokePath uses only the pen, so the directly drawn rectangle is given no fill.
    direct.dc.SelectStockObject(NULL_BRUSH);
    direct.dc.Rectangle(5, 6, 30, 25);
    path.dc.BeginPath();
    path.dc.Rectangle(5, 6, 30, 25);
    path.dc.EndPath();
    path.dc.StrokePath();
    EXPECT_EQ(path.image, direct.image);
}

TEST(GdiPaths, PathToRegionTakesTheFilledArea)
{
    Canvas c(40, 40);
    c.dc.BeginPath();
    POINT p[] = { { 0, 0 }, { 20, 0 }, { 20, 10 }, { 0, 10 } };
    c.dc.Polygon(p, 4);
    c.dc.EndPath();
    CRgn rgn;
    // Making the region uses up the path, which is why StrokePath fails at the end. The region's
    // box keeps exclusive right and bottom edges, so the polygon's corners come back unchanged.
    ASSERT_TRUE(rgn.CreateFromPath(&c.dc));
    CRect box;
    EXPECT_EQ(rgn.GetRgnBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 20, 10));
    EXPECT_FALSE(c.dc.StrokePath());
}

TEST(GdiPaths, WidenedPathFillsLikeAWidePen)
{
    Canvas widened(40, 40), stroked(40, 40);
    CPen wide(PS_SOLID, 5, RGB(0, 0, 0));
    widened.dc.SelectObject(&wide);
    widened.dc.SelectStockObject(BLACK_BRUSH);
    widened.dc.BeginPath();
    widened.dc.MoveTo(10, 20);
    widened.dc.LineTo(30, 20);
    widened.dc.EndPath();
    // Replaces the recorded line with the outline of the stroke that the current pen would make.
    // The wide pen must therefore be selected by now, and the black brush then fills that outline.
    ASSERT_TRUE(widened.dc.WidenPath());
    widened.dc.FillPath();
    stroked.dc.SelectObject(&wide);
    stroked.dc.MoveTo(10, 20);
    stroked.dc.LineTo(30, 20);
    EXPECT_EQ(InkBox(widened.image).height(), 5);
    EXPECT_EQ(widened.image, stroked.image);
}

TEST(GdiObjects, PointFontsBecomeLogicalHeights)
{
    CFont font;
    // The size is in tenths of a point: 120 is 12 points, and 12 * 96 / 72 = 16 pixels. The
    // negative sign makes it a character height rather than a cell height.
    ASSERT_TRUE(font.CreatePointFont(120, "Arial"));
    LOGFONT lf;
    ASSERT_TRUE(font.GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, -16) << "12 points at 96 dpi";
    EXPECT_STREQ(lf.lfFaceName, "Arial");

    Canvas c;
    c.dc.SetMapMode(MM_LOMETRIC);
    // With a context, the height is converted to its logical units. MM_LOMETRIC counts tenths of a
    // millimetre, so 16 pixels are 16 * 254 / 96 = 42.3, giving 42. The same font object is
    // created anew over its earlier contents.
    ASSERT_TRUE(font.CreatePointFont(120, "Arial", &c.dc));
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -42) << "16 pixels in tenths of a millimetre";
}

TEST(GdiBrushes, PatternBrushRepeatsTheBitmap)
{
    CBitmap checker;
    // Each row of a device-dependent bitmap is padded to two bytes, hence the zeros. The leftmost
    // pixel is the highest bit.
    const BYTE bits[] = { 0x80, 0, 0x40, 0 }; // 2x2 monochrome: white, black / black, white
    ASSERT_TRUE(checker.CreateBitmap(2, 2, 1, 1, bits));
    CBrush pattern;
    ASSERT_TRUE(pattern.CreatePatternBrush(&checker));
    Canvas c(8, 8);
    // A monochrome pattern takes its colours from the context: set bits get the background colour
    // and clear bits the text colour. The set bit at (0, 0) therefore shows blue, as does each
    // pixel where x + y is even.
    c.dc.SetTextColor(RGB(255, 0, 0));
    c.dc.SetBkColor(RGB(0, 0, 255));
    CRect all(0, 0, 8, 8);
    c.dc.FillRect(&all, &pattern);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(c.image.pixel(x, y), (x + y) % 2 == 0 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
}

TEST(GdiPixels, ExtremeCoordinatesAreDrawnWithinTheImage)
{
    // The distance from lo to hi is 4294967295, which does not fit in an int, so widths and
    // centres worked out in plain int arithmetic would overflow.
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    Canvas c(30, 30);
    CPen wide(PS_SOLID, 7, RGB(0, 0, 0));
    c.dc.SelectStockObject(GRAY_BRUSH);
    c.dc.Ellipse(lo, lo, hi, hi);
    c.dc.MoveTo(lo, hi);
    c.dc.LineTo(hi, lo);
    POINT huge[] = { { lo, lo }, { hi, 0 }, { 0, hi }, { hi, hi } };
    // The polygon uses the first three points; the curve below needs all four, its start, two
    // control points and end.
    c.dc.Polygon(huge, 3);
    c.dc.PolyBezier(huge, 4);
    c.dc.SelectObject(&wide);
    c.dc.Pie(lo, lo, hi, hi, 0, lo, hi, 0);
    c.dc.SetMapMode(MM_ANISOTROPIC);
    c.dc.SetWindowExt(1, 1);
    // One logical unit now spans hi pixels, so even a corner at 5 maps far beyond the int range
    // and must be limited after scaling.
    c.dc.SetViewportExt(hi, hi);
    c.dc.Rectangle(-5, -5, 5, 5);
    CFont giant;
    // The height is lo, whose magnitude has no int counterpart: turning it positive by plain
    // negation would overflow.
    giant.CreateFont(lo, lo, 0, 0, hi, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    c.dc.SelectObject(&giant);
    c.dc.TextOut(0, 0, CString("x"));
    CRgn rgn;
    EXPECT_TRUE(rgn.CreateEllipticRgn(lo, lo, hi, hi));
    // The ellipse is centred next to the origin, so (0, 0) lies deep inside unless its size or
    // centre was spoiled by overflow.
    EXPECT_TRUE(rgn.PtInRegion(0, 0));
    EXPECT_EQ(c.image.size(), QSize(30, 30));
}
