// CDC mapping modes, clipping, saved states and device capabilities.
#include "gdi_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace gdi_test;

namespace {

// Maps with device = (logical - windowOrg) * viewportExt / windowExt + viewportOrg on each axis.
// In the brace lists the two origins come first and then the two extents, so in { { 0, 0 }, { 5, 5
// }, { 10, 10 }, { 40, 40 } } one unit is 4 pixels and logical 0 lies at 5.
struct Anisotropic {
    CPoint windowOrg, viewportOrg;
    CSize windowExt, viewportExt;

    void Apply(CDC& dc) const
    {
        // The mode has to be set first, because the extents can't be changed in a mode that fixes
        // them.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(windowOrg);
        dc.SetWindowExt(windowExt);
        dc.SetViewportOrg(viewportOrg);
        dc.SetViewportExt(viewportExt);
    }
};

} // namespace

TEST(GdiMapping, AnisotropicMapsAndRoundsToNearest)
{
    Canvas c;
    Anisotropic { { 100, 200 }, { 10, 20 }, { 1000, 1000 }, { 100, -50 } }.Apply(c.dc);
    // Scales are 0.1 and -0.05. The scaled offset is rounded before the viewport origin is added:
    // x 95 gives -0.5, rounded to -1, so 9, where rounding 9.5 at the end would give 10.
    const std::pair<CPoint, CPoint> cases[] = {
        { { 100, 200 }, { 10, 20 } }, { { 1100, 1200 }, { 110, -30 } },
        { { 150, 200 }, { 15, 20 } }, { { 104, 210 }, { 10, 19 } }, // 0.4 and -0.5
        { { 105, 190 }, { 11, 21 } }, // 0.5 and 0.5: halves go away from zero
        { { 95, 230 }, { 9, 18 } }, // -0.5 and -1.5
    };
    for (auto [logical, device] : cases) {
        CPoint p = logical;
        c.dc.LPtoDP(&p);
        EXPECT_EQ(p, device) << logical.x << "," << logical.y;
    }
}

TEST(GdiMapping, DeviceToLogicalInvertsTheMapping)
{
    Canvas c;
    // One unit is 4 pixels on x and -4 on y, so no two logical points share a pixel and the way
    // back is exact. A mapping that shrinks couldn't promise that.
    Anisotropic { { -7, 3 }, { 25, 30 }, { 3, -5 }, { 12, 20 } }.Apply(c.dc);
    CPoint points[] = { { 0, 0 }, { -7, 3 }, { 30, -40 }, { 1234, 5678 } };
    CPoint device[4];
    std::copy(std::begin(points), std::end(points), device);
    c.dc.LPtoDP(device, 4);
    c.dc.DPtoLP(device, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(device[i], points[i]);

    // Left is (1 + 7) * 4 + 25 = 57 and top (2 - 3) * -4 + 30 = 34. The bottom comes out as -38,
    // above the top, and is not swapped.
    CRect r(1, 2, 10, 20);
    c.dc.LPtoDP(&r);
    EXPECT_EQ(r, CRect(57, 34, 93, -38));
    CSize s(6, 10);
    c.dc.LPtoDP(&s);
    EXPECT_EQ(s, CSize(24, 40)) << "sizes scale by magnitude";
}

TEST(GdiMapping, LogicalRectangleLandsOnScaledDevicePixels)
{
    Canvas c(60, 60);
    Anisotropic { { 0, 0 }, { 5, 5 }, { 10, 10 }, { 40, 40 } }.Apply(c.dc);
    CBrush black(RGB(0, 0, 0));
    // Five units at 4 pixels each, starting at 5, cover pixels 5 to 24; the right and bottom edges
    // are left out.
    CRect r(0, 0, 5, 5);
    c.dc.FillRect(&r, &black);
    EXPECT_EQ(InkBox(c.image), QRect(5, 5, 20, 20));
}

TEST(GdiMapping, NegativeExtentFlipsTheYAxis)
{
    Canvas c(40, 40);
    Anisotropic { { 0, 0 }, { 0, 40 }, { 10, 10 }, { 40, -40 } }.Apply(c.dc);
    // With this mapping device y is 40 - 4 * y, so the rectangle's 0 to 5 lands on rows 40 up to
    // 20 and the corners arrive in reversed order.
    c.dc.SelectStockObject(BLACK_BRUSH);
    c.dc.Rectangle(0, 0, 5, 5);
    EXPECT_EQ(InkBox(c.image), QRect(0, 20, 20, 20));
    // Upward in logical units is upward on the image.
    c.dc.SetPixel(0, 9, RGB(255, 0, 0));
    EXPECT_EQ(c.image.pixel(0, 4), qRgb(255, 0, 0));
}

TEST(GdiMapping, IsotropicKeepsUnitsSquare)
{
    Canvas c;
    c.dc.SetMapMode(MM_ISOTROPIC);
    c.dc.SetWindowExt(100, 100);
    // The longer axis is cut to the scale of the shorter and keeps its sign: 200, -100 becomes
    // 100, -100. The window extents come first, since the cut is worked out against them.
    c.dc.SetViewportExt(200, -100);
    EXPECT_EQ(c.dc.GetViewportExt(), CSize(100, -100));
    c.dc.SetViewportExt(50, 300);
    EXPECT_EQ(c.dc.GetViewportExt(), CSize(50, 50));
}

TEST(GdiMapping, FixedModesUseTheScreenResolution)
{
    Canvas c;
    const std::pair<int, int> modes[] = { { MM_LOMETRIC, 254 }, { MM_HIMETRIC, 2540 },
        { MM_LOENGLISH, 100 }, { MM_HIENGLISH, 1000 }, { MM_TWIPS, 1440 } };
    for (auto [mode, perInch] : modes) {
        c.dc.SetMapMode(mode);
        // perInch is one inch in the mode's units, so at 96 dpi each mode must give 96 pixels. y
        // is negative because these modes count upward.
        CPoint p(perInch, -perInch);
        c.dc.LPtoDP(&p);
        EXPECT_EQ(p, CPoint(96, 96)) << mode;
        EXPECT_EQ(c.dc.SetWindowExt(1, 1), CSize()) << "fixed extents";
    }
    c.dc.SetMapMode(MM_TEXT);
    EXPECT_EQ(c.dc.GetWindowExt(), CSize(1, 1));
    EXPECT_EQ(c.dc.GetViewportExt(), CSize(1, 1));
}

// ---- Clipping ----

TEST(GdiClip, IntersectAndExcludeClipRectangles)
{
    Canvas c(40, 40);
    CBrush black(RGB(0, 0, 0));
    CRect all(0, 0, 40, 40);
    EXPECT_EQ(c.dc.IntersectClipRect(5, 5, 35, 35), SIMPLEREGION);
    EXPECT_EQ(c.dc.ExcludeClipRect(15, 15, 25, 25), COMPLEXREGION);
    c.dc.FillRect(&all, &black);
    EXPECT_EQ(InkBox(c.image), QRect(5, 5, 30, 30));
    // 900 pixels less the hole's 100. The ink box above can't show the hole, since it only gives
    // the outer bounds.
    EXPECT_EQ(CountPixels(c.image, kBlack), 30 * 30 - 10 * 10);
    EXPECT_EQ(c.image.pixel(20, 20), kWhite);

    CRect box;
    EXPECT_EQ(c.dc.GetClipBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(5, 5, 35, 35));
    EXPECT_TRUE(c.dc.PtVisible(5, 5));
    EXPECT_FALSE(c.dc.PtVisible(20, 20));
    // hole lies wholly in the excluded 15 to 25. edge shares only pixel 5, 5 with the clip, as its
    // right and bottom 6 are exclusive, and that is enough.
    CRect hole(16, 16, 24, 24), edge(0, 0, 6, 6);
    EXPECT_FALSE(c.dc.RectVisible(&hole));
    EXPECT_TRUE(c.dc.RectVisible(&edge));
}

// Whether rectangles cover what the clip lets through, as excluding each of
// them would tell, with the clip left as it was.
TEST(GdiClip, ClipCoveredByTellsWhetherRectanglesCoverTheClip)
{
    struct Case {
        const char* name;
        std::function<void(CDC&)> clip;
        std::vector<CRect> rects;
        bool covered;
    };
    // Leaves the context unclipped, so the whole 40 x 40 picture must be covered; an empty list of
    // rectangles therefore doesn't cover it.
    const auto none = [](CDC&) {};
    const auto inner = [](CDC& dc) { dc.IntersectClipRect(5, 5, 35, 35); };
    const auto ring = [](CDC& dc) {
        dc.IntersectClipRect(5, 5, 35, 35);
        dc.ExcludeClipRect(15, 15, 25, 25);
    };
    // Device is logical - 10, so logical 10 to 50 is exactly the picture, while logical 0 to 40
    // reaches only to device 30.
    const auto shifted = [](CDC& dc) { dc.SetViewportOrg(-10, -10); };
    const Case cases[] = {
        { "whole picture", none, { { 0, 0, 40, 40 } }, true },
        { "half the picture", none, { { 0, 0, 40, 20 } }, false },
        { "two halves", none, { { 0, 0, 40, 20 }, { 0, 20, 40, 40 } }, true },
        { "no rectangles", none, {}, false },
        { "the clip itself", inner, { { 5, 5, 35, 35 } }, true },
        { "beyond the clip", inner, { { 0, 0, 20, 40 }, { 20, 0, 40, 40 } }, true },
        { "one row short", inner, { { 5, 5, 35, 34 } }, false },
        { "around the hole", ring,
            { { 5, 5, 35, 15 }, { 5, 25, 35, 35 }, { 5, 15, 15, 25 }, { 25, 15, 35, 25 } }, true },
        { "one side left", ring, { { 5, 5, 35, 15 }, { 5, 25, 35, 35 }, { 5, 15, 15, 25 } },
            false },
        { "logical, shifted", shifted, { { 10, 10, 50, 50 } }, true },
        { "device, shifted", shifted, { { 0, 0, 40, 40 } }, false },
    };
    for (const Case& k : cases) {
        Canvas c(40, 40);
        k.clip(c.dc);
        CRect before;
        const int type = c.dc.GetClipBox(&before);
        EXPECT_EQ(c.dc.ClipCoveredBy(k.rects.data(), int(k.rects.size())), k.covered) << k.name;
        CRect after;
        EXPECT_EQ(c.dc.GetClipBox(&after), type) << k.name;
        EXPECT_EQ(after, before) << k.name;
    }
}

TEST(GdiClip, ClipRectanglesAreLogicalAndTheClipBoxComesBackLogical)
{
    Canvas c(40, 40);
    // Device x is 2 * x and device y is 40 - 2 * y, so the clip becomes columns 0 to 20 and rows
    // 30 to 40. The box comes back in logical units with the smaller y as its top.
    Anisotropic { { 0, 0 }, { 0, 40 }, { 1, 1 }, { 2, -2 } }.Apply(c.dc);
    c.dc.IntersectClipRect(0, 0, 10, 5);
    CRect box;
    EXPECT_EQ(c.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 10, 5));
    CBrush black(RGB(0, 0, 0));
    CRect all(-100, -100, 100, 100);
    c.dc.FillRect(&all, &black);
    EXPECT_EQ(InkBox(c.image), QRect(0, 30, 20, 10));
}

TEST(GdiClip, SelectClipRgnCopiesTheRegion)
{
    Canvas c(40, 40);
    CRgn ellipse;
    ellipse.CreateEllipticRgn(0, 0, 40, 40);
    EXPECT_EQ(c.dc.SelectClipRgn(&ellipse), COMPLEXREGION);
    // Changing the region after it was selected must not reach the context, which keeps its own
    // copy; were it shared, the fill would paint one pixel.
    ellipse.SetRectRgn(0, 0, 1, 1);
    CBrush black(RGB(0, 0, 0));
    CRect all(0, 0, 40, 40);
    c.dc.FillRect(&all, &black);
    EXPECT_EQ(c.image.pixel(20, 20), kBlack);
    EXPECT_EQ(c.image.pixel(39, 39), kWhite);
    EXPECT_EQ(InkBox(c.image), QRect(0, 0, 40, 40));

    EXPECT_EQ(c.dc.SelectClipRgn(nullptr), SIMPLEREGION);
    c.dc.FillRect(&all, &black);
    EXPECT_EQ(c.image.pixel(39, 39), kBlack);
}

TEST(GdiClip, BlitsRespectTheClip)
{
    Canvas c(40, 40);
    c.dc.IntersectClipRect(0, 0, 20, 40);
    c.dc.PatBlt(0, 0, 40, 40, BLACKNESS);
    EXPECT_EQ(InkBox(c.image), QRect(0, 0, 20, 40));
}

// ---- Saved states ----

TEST(GdiState, RestoreDCBringsBackEveryAttribute)
{
    Canvas c(40, 40);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush blue(RGB(0, 0, 255));
    // Saved while the context still has its defaults, so the values expected after the restore are
    // the defaults.
    int level = c.dc.SaveDC();
    EXPECT_EQ(level, 1);
    c.dc.SelectObject(&red);
    c.dc.SelectObject(&blue);
    c.dc.SetROP2(R2_XORPEN);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SetBkColor(RGB(1, 2, 3));
    c.dc.SetTextColor(RGB(4, 5, 6));
    c.dc.SetTextAlign(TA_BASELINE | TA_CENTER);
    c.dc.SetMapMode(MM_LOMETRIC);
    c.dc.SetViewportOrg(5, 5);
    c.dc.IntersectClipRect(0, 0, 10, -10);
    c.dc.MoveTo(7, 8);
    EXPECT_EQ(c.dc.SaveDC(), 2);
    c.dc.SetBkColor(RGB(9, 9, 9));

    // Going back to level 1 also drops level 2, so the background 1, 2, 3 saved there is never
    // seen again and the later RestoreDC(-1) has nothing to restore.
    EXPECT_TRUE(c.dc.RestoreDC(1));
    EXPECT_EQ(c.dc.GetCurrentPen(), GetStockObject(BLACK_PEN));
    EXPECT_EQ(c.dc.GetCurrentBrush(), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(c.dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(c.dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(c.dc.GetBkColor(), RGB(255, 255, 255));
    EXPECT_EQ(c.dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(c.dc.GetTextAlign(), TA_LEFT | TA_TOP);
    EXPECT_EQ(c.dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(c.dc.GetViewportOrg(), CPoint(0, 0));
    EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(0, 0));
    CRect box;
    EXPECT_EQ(c.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 40, 40));
    EXPECT_FALSE(c.dc.RestoreDC(-1)) << "both levels are gone";
}

TEST(GdiState, RestoreDCByRelativeLevel)
{
    Canvas c;
    c.dc.SetBkColor(RGB(1, 1, 1));
    c.dc.SaveDC();
    c.dc.SetBkColor(RGB(2, 2, 2));
    c.dc.SaveDC();
    c.dc.SetBkColor(RGB(3, 3, 3));
    // Two levels are saved, so 3 is too high and 0 names none. A refused call leaves the saved
    // states in place, as the two calls with -1 show by undoing the saves from the last to the
    // first.
    EXPECT_FALSE(c.dc.RestoreDC(3));
    EXPECT_FALSE(c.dc.RestoreDC(0));
    EXPECT_TRUE(c.dc.RestoreDC(-1));
    EXPECT_EQ(c.dc.GetBkColor(), RGB(2, 2, 2));
    EXPECT_TRUE(c.dc.RestoreDC(-1));
    EXPECT_EQ(c.dc.GetBkColor(), RGB(1, 1, 1));
}

// ---- Device ----

TEST(GdiDevice, CapabilitiesDescribeTheImageAndScreen)
{
    Canvas c(960, 480);
    EXPECT_EQ(c.dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(c.dc.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(c.dc.GetDeviceCaps(HORZRES), 960);
    EXPECT_EQ(c.dc.GetDeviceCaps(VERTRES), 480);
    // 960 pixels at 96 dpi are 10 inches, or 254 mm; 480 pixels are 127 mm.
    EXPECT_EQ(c.dc.GetDeviceCaps(HORZSIZE), 254);
    EXPECT_EQ(c.dc.GetDeviceCaps(VERTSIZE), 127);
    EXPECT_EQ(c.dc.GetDeviceCaps(BITSPIXEL), 32);
    EXPECT_EQ(c.dc.GetDeviceCaps(PLANES), 1);
    EXPECT_EQ(c.dc.GetDeviceCaps(NUMCOLORS), -1);
    EXPECT_EQ(c.dc.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_TRUE(c.dc.GetDeviceCaps(RASTERCAPS) & RC_STRETCHBLT);
    EXPECT_FALSE(c.dc.IsPrinting());

    // The context was made at 96 dpi and must follow the change: 100 units of MM_LOENGLISH are one
    // inch, now 120 pixels.
    SetScreenDpi(120);
    EXPECT_EQ(c.dc.GetDeviceCaps(LOGPIXELSY), 120);
    c.dc.SetMapMode(MM_LOENGLISH);
    CPoint inch(100, -100);
    c.dc.LPtoDP(&inch);
    // The resolution is not the context's own, so it is put back for whatever runs next.
    SetScreenDpi(96);
    EXPECT_EQ(inch, CPoint(120, 120));
}

TEST(GdiDevice, ContextWithoutSurfaceDrawsNothing)
{
    CDC dc;
    // Drawing without a surface reports success and has no effect, whereas reading a pixel reports
    // an error value.
    EXPECT_TRUE(dc.LineTo(10, 10));
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    EXPECT_EQ(dc.GetImage(), nullptr);
    QImage mono(4, 4, QImage::Format_Mono);
    EXPECT_FALSE(dc.AttachImage(&mono));
}

// Rectangle fills are painted straight from their rows, and a batch of them
// from one call: on every surface, mapping and clip they paint what a fill
// of the same rectangle as a region paints.
namespace {

enum class ClipKind { None, Rect, TwoRects };

// MM_TEXT with the origin moved; anisotropic, stretched with y turned over,
// both axes turned over, or with equal extents (which only moves).
enum class MapKind { Moved, Stretched, Flipped, EqualExtents };

struct RectFillCase {
    const char* name;
    QImage::Format format;
    MapKind map;
    ClipKind clip;
};

void PrintTo(const RectFillCase& c, std::ostream* os)
{
    *os << c.name;
}

class RectangleFills : public ::testing::TestWithParam<RectFillCase> {
protected:
    static constexpr int kSize = 48;

    // A noisy picture under a context set up as the case says.
    struct Target {
        // Declared before dc, so the picture is there before the context attaches it and is
        // destroyed after the context.
        QImage image;
        CDC dc;
        explicit Target(const RectFillCase& c)
            : image(NoiseImage(kSize, kSize, 5).convertToFormat(c.format))
        {
            dc.AttachImage(&image);
            // Stretched scales by 1.5 and -0.9 and Flipped by -1.1 and -0.9, so edges fall between
            // pixels and have to be rounded. EqualExtents has a scale of exactly 1 on both axes
            // and only shifts, by -4 and 6.
            if (c.map == MapKind::Stretched)
                Anisotropic { { 0, 0 }, { 4, 46 }, { 20, 20 }, { 30, -18 } }.Apply(dc);
            else if (c.map == MapKind::Flipped)
                Anisotropic { { 3, 1 }, { 44, 47 }, { 10, 10 }, { -11, -9 } }.Apply(dc);
            else if (c.map == MapKind::EqualExtents)
                Anisotropic { { 5, -4 }, { 1, 2 }, { -7, 3 }, { -7, 3 } }.Apply(dc);
            else
                dc.SetViewportOrg(2, -3);
            CRgn clip;
            if (c.clip == ClipKind::Rect) {
                clip.CreateRectRgn(5, 4, 40, 37);
                dc.SelectClipRgn(&clip);
            } else if (c.clip == ClipKind::TwoRects) {
                CRgn second;
                clip.CreateRectRgn(0, 0, 20, 30);
                second.CreateRectRgn(12, 22, 44, 46);
                clip.CombineRgn(&clip, &second, RGN_OR);
                dc.SelectClipRgn(&clip);
            }
        }
    };

    // Overlapping, empty, turned round, one pixel, partly off each edge of
    // the picture and wholly off it, and as large as coordinates go.
    static std::vector<RECT> Rects()
    {
        // The largest int. A rectangle from -big to big is wider than an int can hold, so code
        // that subtracts its edges must use a wider type.
        const int big = std::numeric_limits<int>::max();
        return { { 1, 1, 30, 9 }, { 20, 5, 8, 25 }, { 4, 4, 4, 20 }, { -10, 30, 15, 34 },
            { 40, 40, 90, 95 }, { 100, 100, 120, 120 }, { 7, 12, 8, 13 }, { 3, 26, 44, 27 },
            { 6, 2, 9, 40 }, { -big, 44, big, 45 }, { 22, 22, 23, 40 }, { 10, -6, 14, 5 },
            { 30, 14, 60, 16 }, { 14, 41, 17, 60 }, { 25, 18, 25, 19 }, { 33, -big, 34, big },
            { -3, -3, -1, -1 } };
    }
    static COLORREF ColourOf(std::size_t i)
    {
        // BYTE keeps the low eight bits, so the colours wrap round: red for i = 7 is 280 - 256 =
        // 24. Odd entries carry a flag in the top byte, which is not part of the colour; entry 1
        // is RGB(40, 235, 103) with that flag.
        return RGB(BYTE(40 * i), BYTE(255 - 20 * i), BYTE(90 + 13 * i)) | (i % 2 ? 0x02000000 : 0);
    }
};

} // namespace

TEST_P(RectangleFills, PaintWhatTheSameRegionFillPaints)
{
    const std::vector<RECT> rects = Rects();
    // Three equal pictures under equal contexts, one for each way to paint, so that any difference
    // at the end comes from the way of filling.
    Target byRegion(GetParam()), single(GetParam()), batch(GetParam());
    std::vector<COLORREF> colours;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        colours.push_back(ColourOf(i));
        RECT device = rects[i];
        // FillRgn gets device coordinates here, so the rectangle is mapped by hand first. A
        // flipped mapping or a rectangle turned round swaps its edges, and the min and max below
        // put them in order.
        byRegion.dc.LPtoDP(&device);
        CRgn region;
        ASSERT_TRUE(region.CreateRectRgn(std::min(device.left, device.right),
            std::min(device.top, device.bottom), std::max(device.left, device.right),
            std::max(device.top, device.bottom)));
        CBrush brush(colours.back());
        byRegion.dc.FillRgn(&region, &brush);
        single.dc.FillSolidRect(&rects[i], colours.back());
    }
    batch.dc.SetBkColor(RGB(1, 2, 3));
    batch.dc.FillSolidRects(rects.data(), colours.data(), int(rects.size()));

    const QImage before = NoiseImage(kSize, kSize, 5).convertToFormat(GetParam().format);
    // Guards against pictures that agree because nothing was painted.
    EXPECT_GT(CountChanged(byRegion.image, before), 100);
    EXPECT_EQ(CountChanged(single.image, byRegion.image), 0);
    EXPECT_EQ(CountChanged(batch.image, byRegion.image), 0);
    // The single fill leaves its colour as the background; the batch leaves
    // the background alone.
    EXPECT_EQ(single.dc.GetBkColor(), colours.back() & 0xFFFFFF);
    EXPECT_EQ(batch.dc.GetBkColor(), RGB(1, 2, 3));
}

// A region of logical coordinates goes onto the device as the mapping
// says: it paints what the fill of each of its rectangles paints.
TEST_P(RectangleFills, ALogicalRegionPaintsWhatItsRectangleFillsPaint)
{
    const std::vector<RECT> rects = Rects();
    Target byRegion(GetParam()), single(GetParam());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        // The two rectangles that reach from -big to big are skipped on both pictures. The widths
        // are taken as double because the int difference would overflow.
        if (std::abs(double(r.right) - r.left) > 1000 || std::abs(double(r.bottom) - r.top) > 1000)
            continue;
        CRgn region;
        ASSERT_TRUE(region.CreateRectRgn(std::min(r.left, r.right), std::min(r.top, r.bottom),
            std::max(r.left, r.right), std::max(r.top, r.bottom)));
        CBrush brush(ColourOf(i));
        byRegion.dc.FillLogicalRgn(&region, &brush);
        single.dc.FillSolidRect(&r, ColourOf(i));
    }
    const QImage before = NoiseImage(kSize, kSize, 5).convertToFormat(GetParam().format);
    EXPECT_GT(CountChanged(byRegion.image, before), 100);
    EXPECT_EQ(CountChanged(single.image, byRegion.image), 0);
}

// Not every combination is run, but each mapping and each clip kind occurs with a 32-bit and with
// a 24-bit format.
INSTANTIATE_TEST_SUITE_P(Surfaces, RectangleFills,
    ::testing::Values(
        RectFillCase { "Rgb32", QImage::Format_RGB32, MapKind::Moved, ClipKind::None },
        RectFillCase { "Rgb32ClipRect", QImage::Format_RGB32, MapKind::Moved, ClipKind::Rect },
        RectFillCase {
            "Rgb32TwoClipRects", QImage::Format_RGB32, MapKind::Moved, ClipKind::TwoRects },
        RectFillCase { "Rgb32Mapped", QImage::Format_RGB32, MapKind::Stretched, ClipKind::Rect },
        RectFillCase { "Argb32Mapped", QImage::Format_ARGB32, MapKind::Stretched, ClipKind::None },
        RectFillCase { "Rgb32Flipped", QImage::Format_RGB32, MapKind::Flipped, ClipKind::None },
        RectFillCase {
            "Rgb32EqualExtents", QImage::Format_RGB32, MapKind::EqualExtents, ClipKind::Rect },
        RectFillCase { "Rgb888", QImage::Format_RGB888, MapKind::Moved, ClipKind::None },
        RectFillCase {
            "Rgb888TwoClipRects", QImage::Format_RGB888, MapKind::Stretched, ClipKind::TwoRects },
        RectFillCase {
            "Rgb888EqualExtents", QImage::Format_RGB888, MapKind::EqualExtents, ClipKind::Rect },
        RectFillCase { "Bgr888ClipRect", QImage::Format_BGR888, MapKind::Moved, ClipKind::Rect },
        RectFillCase { "Bgr888Flipped", QImage::Format_BGR888, MapKind::Flipped, ClipKind::None }),
    [](const ::testing::TestParamInfo<RectFillCase>& info) {
        return std::string(info.param.name);
    });

// Rectangles held whole by one rectangle of a clip of several, or by where
// two of them overlap (handle squares inside a repaint's damaged
// rectangles), paint what the same rectangles filled one by one paint; so
// do sets the clip cuts, and sets whose reach goes outside it.
TEST(RectangleFillsInAClipOfSeveral, PaintWhatFillsOneByOnePaint)
{
    constexpr int kSize = 48;
    // The origin 2, -3 shifts these onto the clip of 0, 0 to 20, 30 and 12, 22 to 44, 46. So { 10,
    // 5, 19, 9 } becomes columns 12 to 21 and loses its last one, and { 8, 26, 30, 31 } becomes 10
    // to 32 by 23 to 28, held by the two rectangles only together.
    const struct {
        const char* name;
        std::vector<RECT> rects;
    } cases[] = {
        { "inside the first clip rectangle",
            { { 2, 4, 9, 11 }, { 3, 5, 8, 10 }, { 10, 20, 17, 27 }, { 11, 21, 16, 26 } } },
        { "inside the second", { { 20, 30, 27, 37 }, { 21, 31, 26, 36 }, { 30, 40, 37, 47 } } },
        { "across both where they overlap", { { 8, 26, 30, 31 }, { 9, 27, 29, 30 } } },
        { "turned round inside the first", { { 9, 11, 2, 4 }, { 8, 10, 3, 5 } } },
        { "each inside one, their reach outside", { { 2, 4, 9, 11 }, { 30, 40, 37, 47 } } },
        { "partly outside", { { 15, 10, 30, 17 }, { 16, 11, 29, 16 } } },
        { "a pixel past the first's right edge", { { 10, 5, 19, 9 } } },
    };
    const auto target = [](QImage& image, CDC& dc) {
        image = NoiseImage(kSize, kSize, 5).convertToFormat(QImage::Format_RGB32);
        dc.AttachImage(&image);
        dc.SetViewportOrg(2, -3);
        CRgn clip, second;
        clip.CreateRectRgn(0, 0, 20, 30);
        second.CreateRectRgn(12, 22, 44, 46);
        clip.CombineRgn(&clip, &second, RGN_OR);
        dc.SelectClipRgn(&clip);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage single, batch;
        CDC singleDc, batchDc;
        target(single, singleDc);
        target(batch, batchDc);
        std::vector<COLORREF> colours;
        for (std::size_t i = 0; i < c.rects.size(); ++i) {
            // Nested rectangles get different colours, so a batch painted in the wrong order
            // shows.
            colours.push_back(RGB(BYTE(200 - 60 * i), BYTE(30 + 70 * i), 90));
            singleDc.FillSolidRect(&c.rects[i], colours.back());
        }
        batchDc.FillSolidRects(c.rects.data(), colours.data(), int(c.rects.size()));
        const QImage before = NoiseImage(kSize, kSize, 5).convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(CountChanged(single, before), 8);
        EXPECT_EQ(CountChanged(batch, single), 0);
    }
}

// A single segment's ends go to the device as every other point does: its
// pixels are those of the same line given with its last point repeated,
// which takes the general route. The mappings move by small and huge
// offsets (ends pinned to the coordinate limit), flip and scale.
struct SegmentMapping {
    std::string name;
    int mapMode;
    CPoint windowOrg, viewportOrg;
    CSize windowExt, viewportExt;
    CPoint a, b;
};

void PrintTo(const SegmentMapping& m, std::ostream* os)
{
    *os << m.name;
}

class SegmentEnds : public ::testing::TestWithParam<SegmentMapping> { };

TEST_P(SegmentEnds, TwoPointsDrawAsTheGeneralRouteDoes)
{
    const SegmentMapping& m = GetParam();
    // With a count of 2 the repeated point is not passed and the line is a single segment; with 3
    // the same line goes the general route. Each run has its own canvas.
    auto draw = [&](int count) {
        Canvas c(60, 50);
        c.dc.SetMapMode(m.mapMode);
        if (m.mapMode == MM_ANISOTROPIC) {
            c.dc.SetWindowExt(m.windowExt);
            c.dc.SetViewportExt(m.viewportExt);
        }
        c.dc.SetWindowOrg(m.windowOrg);
        c.dc.SetViewportOrg(m.viewportOrg);
        const POINT points[3] = { m.a, m.b, m.b };
        EXPECT_TRUE(c.dc.Polyline(points, count));
        return c.image;
    };
    const QImage two = draw(2);
    EXPECT_EQ(Difference(two, draw(3)), "same");
    EXPECT_FALSE(InkBox(two).isNull()) << "the segment crosses the canvas";
}

// Scaled maps its ends to 5, 45 and to 22 * 2 + 5 = 49, 19 * -2 + 45 = 7. In PinnedEnds the far
// end lies 4,000,000,000 units from the window origin, more than a 32-bit int holds, so mapping it
// in plain int would overflow.
INSTANTIATE_TEST_SUITE_P(GdiMapping, SegmentEnds,
    ::testing::Values(
        SegmentMapping { "Plain", MM_TEXT, { 0, 0 }, { 0, 0 }, {}, {}, { 3, 4 }, { 50, 41 } },
        SegmentMapping {
            "Shifted", MM_TEXT, { 1000, -2000 }, { -7, 9 }, {}, {}, { 1010, -1990 }, { 1051, -1960 } },
        // Logical ends far past the limit on either side: both are pinned.
        SegmentMapping { "PinnedEnds", MM_TEXT, { -2000000000, 0 }, { 0, 0 }, {}, {},
            { -2000000000 + 5, 10 }, { 2000000000, 10 } },
        SegmentMapping { "PinnedByTheOrigins", MM_TEXT, { 0, -2000000000 }, { 0, -5 }, {}, {},
            { 20, -2000000000 + 25 }, { 20, 2000000000 } },
        SegmentMapping {
            "Scaled", MM_ANISOTROPIC, { 10, 10 }, { 5, 45 }, { 10, 10 }, { 20, -20 }, { 10, 10 }, { 32, 29 } },
        SegmentMapping { "SameExtents", MM_ANISOTROPIC, { -3, 0 }, { 0, 2 }, { 7, -7 }, { 7, -7 },
            { 0, 1 }, { 40, 35 } }),
    [](const auto& info) { return info.param.name; });

// A context keeps what it plots a thin solid segment with (the surface, the
// clip's spans, the ink) from one segment to the next. Whatever changes
// between two segments, the second comes out as the general route draws
// it: each segment given again with its last point repeated, in a context
// that never plotted a single segment before the change.
namespace {

struct SegmentTarget {
    static constexpr int kWidth = 48, kHeight = 40;
    QImage picture = NoiseImage(kWidth, kHeight, 3);
    QImage other = NoiseImage(kWidth, kHeight, 4);
    // QImage copies share their pixels until one is written to, so a pixel pointer kept across the
    // copy would write into this one too.
    QImage shared; // a copy a change takes of the picture: no drawing may reach it
    CDC window;
    CDC memory;
    CBitmap colour, second, mono;
    CPen red { PS_SOLID, 1, RGB(200, 30, 0) };
    CPen dashed { PS_DASH, 1, RGB(0, 0, 0) };
    CPen wide { PS_SOLID, 3, RGB(0, 90, 0) };
    // Points at a member, so an object of this type must stay where it was made; the test holds it
    // through a unique_ptr.
    CDC* dc = &window;

    explicit SegmentTarget(bool useMemory)
    {
        window.AttachImage(&picture);
        if (!useMemory)
            return;
        memory.CreateCompatibleDC(&window);
        // Rows of a one-bit bitmap are padded to 16 bits, so each 8-pixel row takes two bytes and
        // four rows take eight.
        static const BYTE kChecks[] = { 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0 };
        colour.CreateCompatibleBitmap(&window, kWidth, kHeight);
        second.CreateCompatibleBitmap(&window, kWidth, kHeight);
        mono.CreateBitmap(8, 4, 1, 1, kChecks);
        for (CBitmap* bitmap : { &colour, &second }) {
            *bitmap->GetImage() = NoiseImage(kWidth, kHeight, bitmap == &colour ? 5 : 6);
        }
        memory.SelectObject(&colour);
        dc = &memory;
    }
    // What the context draws on at the end.
    const QImage& Result() const
    {
        // Asks the context for its surface, as a change may have attached or selected another one.
        // The bitmap is dereferenced only when dc is memory.
        const CBitmap* bitmap = memory.GetCurrentBitmap();
        return dc == &memory ? *bitmap->GetImage() : *window.GetImage();
    }
};

struct SegmentChange {
    std::string name;
    bool memory;
    // before sets the state in which the first segment is drawn; change runs between the two
    // segments.
    std::function<void(SegmentTarget&)> before, change;
};

void PrintTo(const SegmentChange& c, std::ostream* os)
{
    *os << c.name;
}

class SegmentSetup : public ::testing::TestWithParam<SegmentChange> { };

void Nothing(SegmentTarget&) { }

CRgn* TwoRects()
{
    // Static so that the returned pointer stays valid after the call. Each call builds the region
    // anew, deleting the old one first, and CombineRgn needs an existing region to write into,
    // hence the empty rectangle.
    static CRgn both;
    CRgn a, b;
    a.CreateRectRgn(0, 0, 20, 26);
    b.CreateRectRgn(14, 18, 44, 40);
    both.DeleteObject();
    both.CreateRectRgn(0, 0, 0, 0);
    both.CombineRgn(&a, &b, RGN_OR);
    return &both;
}

std::vector<SegmentChange> SegmentChanges()
{
    using T = SegmentTarget;
    // ClipRestored captures this by value, because the functions in the list live on after this
    // local is gone.
    const auto clip = [](T& t) { t.dc->IntersectClipRect(6, 4, 30, 33); };
    // ImageReplaced, ImageShrunk and ImageConverted change what lies behind an unchanged pointer:
    // the context still holds the address of picture while its pixels, size or format are new. A
    // kept surface must therefore be checked against the image's current state, not its address.
    return {
        { "Unchanged", false, Nothing, Nothing },
        { "PenColour", false, Nothing, [](T& t) { t.dc->SelectObject(&t.red); } },
        { "PenDashed", false, Nothing, [](T& t) { t.dc->SelectObject(&t.dashed); } },
        { "PenNull", false, Nothing, [](T& t) { t.dc->SelectStockObject(NULL_PEN); } },
        { "PenWide", false, Nothing, [](T& t) { t.dc->SelectObject(&t.wide); } },
        { "MixInverts", false, Nothing, [](T& t) { t.dc->SetROP2(R2_NOT); } },
        { "MixXor", false, [](T& t) { t.dc->SelectObject(&t.red); },
            [](T& t) { t.dc->SetROP2(R2_XORPEN); } },
        { "ClipSelected", false, Nothing,
            [](T& t) {
                CRgn r;
                r.CreateRectRgn(10, 8, 36, 30);
                t.dc->SelectClipRgn(&r);
            } },
        { "ClipIntersected", false, Nothing, clip },
        { "ClipExcluded", false, Nothing, [](T& t) { t.dc->ExcludeClipRect(12, 0, 28, 40); } },
        { "ClipOfTwoRects", false, clip, [](T& t) { t.dc->SelectClipRgn(TwoRects()); } },
        { "ClipMoved", false, clip, [](T& t) { t.dc->OffsetClipRgn(9, 5); } },
        { "ClipRemoved", false, clip, [](T& t) { t.dc->SelectClipRgn(nullptr); } },
        { "ClipRestored", false,
            [clip](T& t) {
                t.dc->SaveDC();
                clip(t);
            },
            [](T& t) { t.dc->RestoreDC(-1); } },
        { "ClipSavedAndRestored", false, clip,
            [](T& t) {
                t.dc->SaveDC();
                t.dc->SelectClipRgn(TwoRects());
                t.dc->RestoreDC(-1);
                // Cuts the restored clip of 6 to 30 down to 16 to 30, so both a clip left from
                // TwoRects and one kept from before the change would show.
                t.dc->ExcludeClipRect(0, 0, 16, 40);
            } },
        { "MappingMoved", false, Nothing, [](T& t) { t.dc->SetViewportOrg(3, -4); } },
        { "ImageAttached", false, Nothing, [](T& t) { t.window.AttachImage(&t.other); } },
        { "ImageShared", false, Nothing, [](T& t) { t.shared = t.picture; } },
        { "ImageReplaced", false, Nothing,
            [](T& t) { t.picture = NoiseImage(T::kWidth, T::kHeight, 7); } },
        { "ImageShrunk", false, Nothing, [](T& t) { t.picture = NoiseImage(30, 20, 8); } },
        { "ImageConverted", false, Nothing,
            [](T& t) { t.picture.convertTo(QImage::Format_RGB888); } },
        { "BitmapSelected", true, Nothing, [](T& t) { t.memory.SelectObject(&t.second); } },
        { "MonoBitmapSelected", true, [](T& t) { t.dc->SelectObject(&t.red); },
            [](T& t) { t.memory.SelectObject(&t.mono); } },
    };
}

} // namespace

TEST_P(SegmentSetup, TheSecondSegmentIsDrawnForTheNewState)
{
    const SegmentChange& c = GetParam();
    const POINT first[3] = { { 2, 5 }, { 45, 30 }, { 45, 30 } };
    const POINT second[3] = { { 3, 35 }, { 44, 2 }, { 44, 2 } };
    auto draw = [&](int count) {
        // A fresh target for each run starts from the same noise. The first segment must be drawn
        // before the change, or nothing would have been kept for it to spoil.
        auto t = std::make_unique<SegmentTarget>(c.memory);
        c.before(*t);
        EXPECT_TRUE(t->dc->Polyline(first, count));
        c.change(*t);
        EXPECT_TRUE(t->dc->Polyline(second, count));
        return t;
    };
    const auto kept = draw(2);
    const auto general = draw(3);
    EXPECT_EQ(Difference(kept->Result(), general->Result()), "same");
    // Null on both sides except in ImageShared, where it shows whether the second segment reached
    // the copy.
    EXPECT_EQ(Difference(kept->shared, general->shared), "same");
}

INSTANTIATE_TEST_SUITE_P(GdiState, SegmentSetup, ::testing::ValuesIn(SegmentChanges()),
    [](const auto& info) { return info.param.name; });
