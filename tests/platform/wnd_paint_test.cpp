// Window painting: client DCs drawing into the persistent image, invalidation
// and OnPaint, erasing, and the image across resizes.
#include "wnd_test_support.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <climits>
#include <functional>
#include <optional>
#include <ostream>

namespace {

// Draws on a recording window through client, paint and issued DCs and reads the pixels back from
// its client image. Invalid areas add up until UpdateWindow or the event loop hands them to
// OnPaint, which runs the test's paint hook, counts itself in paints and leaves its paint
// structure in lastPaint. Drawing through a client DC goes into the image at once, without
// OnPaint. Later tests resize, scroll or destroy the window while DCs are alive, and the last ones
// compare the image with what Qt's widget and backing store show.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Also the colour of client pixels nothing has drawn on yet, so tests read it as "untouched".
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Goes through a client DC, so it changes the picture without calling OnPaint; tests use it to lay
// a known colour under a later paint.
void FillClient(CWnd& wnd, COLORREF color)
{
    CRect client;
    wnd.GetClientRect(&client);
    CClientDC dc(&wnd);
    dc.FillSolidRect(&client, color);
}

using PaintTest = WndTest;

TEST_F(PaintTest, ClientDcDrawsIntoTheImageOutsideOfPainting)
{
    {
        CClientDC dc(&wnd);
        // Five by four pixels from (10, 20) reach x 14 and y 23, so (14, 23) is the last red pixel
        // and (15, 23) the first one left alone.
        dc.FillSolidRect(10, 20, 5, 4, kRed);
    }
    EXPECT_EQ(Pixel(10, 20), kRed);
    EXPECT_EQ(Pixel(14, 23), kRed);
    EXPECT_EQ(Pixel(15, 23), kWhite);
    // Drawing outside of painting must not cause an OnPaint.
    EXPECT_EQ(wnd.paints, 0);

    CDC* dc = wnd.GetDC();
    ASSERT_NE(dc, nullptr);
    dc->SetPixel(1, 2, kBlue);
    EXPECT_EQ(wnd.ReleaseDC(dc), 1);
    EXPECT_EQ(Pixel(1, 2), kBlue);
}

TEST_F(PaintTest, RubberBandDrawnTwiceInNotXorLeavesTheImageUnchanged)
{
    {
        CClientDC dc(&wnd);
        // Six stripes of 20 pixels fill the 120-pixel width with different colours, so the band
        // has to restore many values, not just one background.
        for (int i = 0; i < 6; ++i)
            dc.FillSolidRect(
                i * 20, 0, 20, kClientSize.cy, RGB(BYTE(i * 40), 90, BYTE(255 - i * 30)));
    }
    // A deep copy, because the band is drawn into the live image and a mere reference would change
    // along with it.
    const QImage before = wnd.GetClientImage().copy();
    auto band = [this] {
        CClientDC dc(&wnd);
        // The result is NOT (pen XOR picture), which undoes itself. With a pen byte of 0x00, a
        // picture byte of 0x5A becomes 0xA5 and then 0x5A again.
        dc.SetROP2(R2_NOTXORPEN);
        // Without a brush the rectangle draws only its outline, leaving the area inside it alone.
        dc.SelectStockObject(NULL_BRUSH);
        dc.MoveTo(5, 80);
        dc.LineTo(110, 7);
        dc.Rectangle(12, 9, 101, 66);
    };
    band();
    // Shows that the first pass drew something; otherwise the final comparison would hold for a
    // band that draws nothing.
    EXPECT_NE(wnd.GetClientImage(), before);
    band();
    EXPECT_EQ(wnd.GetClientImage(), before);
}

TEST_F(PaintTest, GetDcHandsOutOnlyWhatReleaseDcTakesBack)
{
    CDC other;
    EXPECT_EQ(wnd.ReleaseDC(&other), 0);
    EXPECT_EQ(wnd.ReleaseDC(nullptr), 0);
    CDC* dc = wnd.GetDC();
    EXPECT_EQ(wnd.ReleaseDC(dc), 1);
    // The DC was taken back on the line above, so a second release finds nothing to take.
    EXPECT_EQ(wnd.ReleaseDC(dc), 0);
}

// OnPaint's drawing lands only inside the invalid rectangle, even after the
// handler drops the DC's clip.
TEST_F(PaintTest, UpdateWindowPaintsTheInvalidRectOnceClippedToIt)
{
    wnd.paint = [](CPaintDC& dc) {
        dc.SelectClipRgn(nullptr);
        dc.FillSolidRect(0, 0, kClientSize.cx, kClientSize.cy, kGreen);
    };
    // The right and bottom edges are exclusive: (49, 44) is the last pixel inside, while (50, 44)
    // and (49, 45) are the first ones outside.
    const CRect invalid(30, 20, 50, 45);
    wnd.InvalidateRect(&invalid, FALSE);
    wnd.UpdateWindow();

    EXPECT_EQ(wnd.paints, 1);
    EXPECT_EQ(CRect(wnd.lastPaint.rcPaint), invalid);
    EXPECT_EQ(Pixel(30, 20), kGreen);
    EXPECT_EQ(Pixel(49, 44), kGreen);
    EXPECT_EQ(Pixel(29, 20), kWhite);
    EXPECT_EQ(Pixel(50, 44), kWhite);
    EXPECT_EQ(Pixel(49, 45), kWhite);
    EXPECT_FALSE(wnd.GetUpdateRect(nullptr));

    // The paint validated the area, so there is nothing left for a second update to do.
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.paints, 1);
}

TEST_F(PaintTest, PaintDcClipBoxIsTheInvalidArea)
{
    CRect clip;
    wnd.paint = [&clip](CPaintDC& dc) { dc.GetClipBox(&clip); };
    const CRect a(5, 5, 10, 10);
    const CRect b(40, 30, 60, 35);
    wnd.InvalidateRect(&a);
    wnd.InvalidateRect(&b);
    wnd.UpdateWindow();
    // The box encloses both areas: the smallest left and top come from a, the largest right and
    // bottom from b.
    EXPECT_EQ(clip, CRect(5, 5, 60, 35));
}

TEST_F(PaintTest, InvalidatingTwiceBeforeTheEventLoopPaintsOnce)
{
    const CRect a(0, 0, 10, 10);
    const CRect b(50, 60, 70, 80);
    wnd.InvalidateRect(&a);
    wnd.InvalidateRect(&b);
    EXPECT_EQ(wnd.paints, 0);

    ASSERT_TRUE(ProcessEventsUntil([this] { return wnd.paints > 0; }));
    // Drains the queue once more, so that a second, separate paint would be counted before the
    // check.
    ProcessPending();
    EXPECT_EQ(wnd.paints, 1);
    EXPECT_EQ(CRect(wnd.lastPaint.rcPaint), CRect(0, 0, 70, 80));
}

// The first two fields after the name are the input, what the invalidation asks for and what the
// handler answers; the other three are the expected outcome.
struct EraseCase {
    const char* name;
    BOOL erase;
    BOOL handlerResult; // -1: the default handler
    bool erased;
    bool eraseCalled;
    // Expected in the paint structure: TRUE means that erasing was asked for but the handler
    // declined, leaving it to OnPaint.
    BOOL fErase;
};

void PrintTo(const EraseCase& c, std::ostream* os)
{
    *os << c.name;
}

class EraseTest : public WndTest, public ::testing::WithParamInterface<EraseCase> { };

TEST_P(EraseTest, ErasingFillsTheInvalidAreaWithTheBackgroundBeforeOnPaint)
{
    const EraseCase& c = GetParam();
    wnd.SetBackgroundColor(kBlue);
    // Red differs from the blue background, so a pixel tells whether the erase happened.
    FillClient(wnd, kRed);
    COLORREF seenByPaint = 0;
    // Reads a pixel from within OnPaint, which shows that the erase came before the handler's
    // drawing and not merely before the test's own check.
    wnd.paint = [&seenByPaint](CPaintDC& dc) { seenByPaint = dc.GetPixel(12, 12); };
    wnd.eraseResult = c.handlerResult;

    const CRect invalid(10, 10, 20, 20);
    wnd.InvalidateRect(&invalid, c.erase);
    wnd.UpdateWindow();

    const COLORREF inside = c.erased ? kBlue : kRed;
    EXPECT_EQ(seenByPaint, inside);
    EXPECT_EQ(Pixel(10, 10), inside);
    EXPECT_EQ(Pixel(19, 19), inside);
    // One pixel to the right of the invalid area, so erasing must not have touched it.
    EXPECT_EQ(Pixel(20, 19), kRed);
    const std::vector<std::string> expected = c.eraseCalled
        ? std::vector<std::string> { "WindowProc", "OnEraseBkgnd", "OnPaint" }
        : std::vector<std::string> { "WindowProc", "OnPaint" };
    EXPECT_EQ(wnd.names(), expected);
    EXPECT_EQ(wnd.lastPaint.fErase, c.fErase);
}

// A handler that returns TRUE is believed even though it drew nothing: the area stays red and
// fErase is FALSE. One that returns FALSE also leaves it red, but fErase is then TRUE.
INSTANTIATE_TEST_SUITE_P(Modes, EraseTest,
    ::testing::Values(EraseCase { "DefaultHandler", TRUE, -1, true, true, FALSE },
        EraseCase { "NoEraseAsked", FALSE, -1, false, false, FALSE },
        EraseCase { "HandlerClaimsIt", TRUE, TRUE, false, true, FALSE },
        EraseCase { "HandlerDeclines", TRUE, FALSE, false, true, TRUE }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintTest, AnEraseRequestCoversTheWholeRegionPaintedTogether)
{
    wnd.SetBackgroundColor(kBlue);
    FillClient(wnd, kRed);
    const CRect a(0, 0, 5, 5);
    const CRect b(50, 50, 55, 55);
    wnd.InvalidateRect(&a, FALSE);
    // One request with erase is enough for the whole pending region, so the first area turns blue
    // too, although it was invalidated without it.
    wnd.InvalidateRect(&b, TRUE);
    wnd.UpdateWindow();
    EXPECT_EQ(Pixel(0, 0), kBlue);
    EXPECT_EQ(Pixel(54, 54), kBlue);
    // Lies within the box around both areas but in neither of them: erasing follows the region,
    // not its bounds.
    EXPECT_EQ(Pixel(20, 20), kRed);
}

TEST_F(PaintTest, ValidatedAreasAreNotPainted)
{
    wnd.Invalidate();
    const CRect keep(0, 0, 30, kClientSize.cy);
    // Removes the left 30 columns at full height, so what remains is still one rectangle, starting
    // at x 30.
    wnd.ValidateRect(&keep);
    CRect update;
    ASSERT_TRUE(wnd.GetUpdateRect(&update));
    EXPECT_EQ(update, CRect(30, 0, kClientSize.cx, kClientSize.cy));

    CRgn rest;
    rest.CreateRectRgn(30, 0, kClientSize.cx, kClientSize.cy);
    wnd.ValidateRgn(&rest);
    EXPECT_FALSE(wnd.GetUpdateRect(&update));
    // The variable still held the earlier rectangle, so this shows that an empty one is written
    // when nothing is invalid.
    EXPECT_EQ(update, CRect());
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.paints, 0);
}

// Each paint starts from the window's picture as it is then, whatever was
// drawn into it since the paint before, and gives back only its region.
TEST_F(PaintTest, EachPaintSeesWhatWasDrawnSinceTheLastOne)
{
    std::vector<COLORREF> seen;
    wnd.paint = [&seen](CPaintDC& dc) {
        seen.push_back(dc.GetPixel(12, 12));
        // With the clip dropped, the fill tries to cover the whole client area; only the 10 by 10
        // region may keep its blue.
        dc.SelectClipRgn(nullptr);
        dc.FillSolidRect(0, 0, kClientSize.cx, kClientSize.cy, kBlue);
    };
    const CRect invalid(10, 10, 20, 20);
    // The second round fills with green over what the first paint left. A paint starting from an
    // older picture would report something other than green.
    for (const COLORREF drawn : { kRed, kGreen }) {
        FillClient(wnd, drawn);
        wnd.InvalidateRect(&invalid, FALSE);
        wnd.UpdateWindow();
        EXPECT_EQ(Pixel(12, 12), kBlue);
        EXPECT_EQ(Pixel(25, 25), drawn) << "outside the region the picture stays";
    }
    EXPECT_EQ(seen, (std::vector<COLORREF> { kRed, kGreen }));
}

// What else happens to the window while a paint that dropped its clip draws:
// whatever it is, the paint changes the window's picture only inside its
// region, and there its own drawing is what stays.
struct WhilePaintingCase {
    const char* name;
    // Runs inside the paint, after it has filled everything it can blue.
    std::function<void(CWnd&, CPaintDC&)> act;
    // The colour the region must have once the paint is over.
    COLORREF inside;
    std::optional<COLORREF> outside; // the old client area outside the region
};

void PrintTo(const WhilePaintingCase& c, std::ostream* os)
{
    *os << c.name;
}

class WhilePainting : public WndTest, public ::testing::WithParamInterface<WhilePaintingCase> { };

TEST_P(WhilePainting, ThePaintChangesOnlyItsRegion)
{
    const WhilePaintingCase& c = GetParam();
    FillClient(wnd, kRed);
    // Larger than the client area at any point in these cases, even when grown to 150 by 100, so
    // the fills try to reach every pixel.
    const CSize all(400, 400);
    wnd.paint = [this, &c, all](CPaintDC& dc) {
        dc.SelectClipRgn(nullptr);
        dc.FillSolidRect(0, 0, all.cx, all.cy, kBlue);
        c.act(wnd, dc);
    };
    // Two areas with a gap between them: a paint that gave back the box around them, x 10 to 79,
    // would spoil the pixels from x 30 to 59.
    const CRect a(10, 10, 30, 30), b(60, 10, 80, 30);
    wnd.InvalidateRect(&a, FALSE);
    wnd.InvalidateRect(&b, FALSE);
    wnd.UpdateWindow();
    // QRegion takes a width and a height where CRect takes edges, so these are the same two areas
    // as above.
    const QRegion region = QRegion(10, 10, 20, 20) + QRegion(60, 10, 20, 20);
    const QImage& image = wnd.GetClientImage();
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Applies only when the window has grown, as the image is otherwise no larger than the
            // old client area.
            std::optional<COLORREF> want = kWhite; // beyond the old client area
            if (region.contains(QPoint(x, y)))
                want = c.inside;
            else if (x < kClientSize.cx && y < kClientSize.cy)
                want = c.outside;
            // Adds one for each differing pixel, so a failure gives one number instead of a
            // message per pixel. An empty want leaves the pixel unchecked.
            wrong += want && Pixel(x, y) != *want;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Paint, WhilePainting,
    ::testing::Values(
        WhilePaintingCase { "NothingElse", [](CWnd&, CPaintDC&) {}, kBlue, kRed },
        // The client DC's drawing stays outside the region only.
        WhilePaintingCase { "AClientDcDraws",
            [](CWnd& wnd, CPaintDC&) { FillClient(wnd, kGreen); }, kBlue, kGreen },
        WhilePaintingCase { "ABlitCoversEverything",
            [](CWnd&, CPaintDC& dc) {
                CDC memory;
                memory.CreateCompatibleDC(&dc);
                CBitmap green;
                green.CreateCompatibleBitmap(&dc, 400, 400);
                memory.SelectObject(&green);
                memory.FillSolidRect(0, 0, 400, 400, kGreen);
                // Comes after the blue fill and covers it, so the region ends up green while the
                // red around it stays.
                dc.BitBlt(0, 0, 400, 400, &memory, 0, 0, SRCCOPY);
            },
            kGreen, kRed },
        // Whoever takes the paint's picture draws on it unclipped.
        WhilePaintingCase { "ThePictureIsTaken",
            [](CWnd&, CPaintDC& dc) {
                QImage* picture = dc.GetImage();
                ASSERT_NE(picture, nullptr);
                QPainter(picture).fillRect(picture->rect(), Qt::green);
            },
            kGreen, kRed },
        // The paint goes on drawing on the grown picture, in its region.
        WhilePaintingCase { "TheWindowGrows",
            [](CWnd& wnd, CPaintDC& dc) {
                CRect frame;
                wnd.GetWindowRect(&frame);
                // The client area goes from 120 by 90 to 150 by 100 in the middle of the paint, so
                // the picture being drawn on must follow the new size.
                wnd.MoveWindow(frame.left, frame.top, 150, 100, FALSE);
                dc.SelectClipRgn(nullptr);
                dc.FillSolidRect(0, 0, 400, 400, kBlue);
            },
            kBlue, kRed },
        // The scroll moves down what the paint drew so far, which is left
        // unchecked outside the region; the region keeps the paint's drawing.
        WhilePaintingCase { "TheWindowScrolls",
            [](CWnd& wnd, CPaintDC&) { wnd.ScrollWindow(12, 8); }, kBlue, std::nullopt }),
    [](const testing::TestParamInfo<WhilePaintingCase>& info) { return std::string(info.param.name); });

// A paint whose window is destroyed and deleted while it paints draws nowhere.
TEST_F(PaintTest, APaintOutlivingItsWindowDrawsNowhere)
{
    // Held by pointer so that the window object itself can be deleted while the paint DC is still
    // in scope.
    auto other = std::make_unique<RecordingWnd>();
    ASSERT_TRUE(other->Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 30, 30), nullptr, 0));
    other->Invalidate(FALSE);
    // Made directly instead of inside OnPaint, so the test decides when the window goes away.
    CPaintDC paint(other.get());
    other->DestroyWindow();
    other.reset();
    paint.SelectClipRgn(nullptr);
    paint.FillSolidRect(0, 0, 30, 30, kRed);
    // With the window gone the DC has no picture to hand out, so the fill above had nowhere to go.
    EXPECT_EQ(paint.GetImage(), nullptr);
}

TEST_F(PaintTest, InvalidRegionKeepsItsShape)
{
    CRgn ellipse;
    ellipse.CreateEllipticRgn(10, 10, 50, 40);
    wnd.InvalidateRgn(&ellipse, FALSE);
    CRgn update;
    // A rectangle here would mean that the ellipse had been reduced to its bounding box.
    EXPECT_EQ(wnd.GetUpdateRgn(&update), COMPLEXREGION);
    EXPECT_TRUE(update.EqualRgn(&ellipse));

    wnd.paint = [](CPaintDC& dc) { dc.FillSolidRect(0, 0, kClientSize.cx, kClientSize.cy, kRed); };
    wnd.UpdateWindow();
    EXPECT_EQ(Pixel(30, 25), kRed);
    EXPECT_EQ(Pixel(11, 11), kWhite); // corner of the box, outside the ellipse
}

TEST_F(PaintTest, WildRectanglesAreClippedToTheClientArea)
{
    // The width between these edges is 4294967295, too large for an int, so the rectangle has to
    // be clipped before any size is worked out from it.
    const CRect huge(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    wnd.InvalidateRect(&huge);
    CRect update;
    ASSERT_TRUE(wnd.GetUpdateRect(&update));
    EXPECT_EQ(update, CRect(CPoint(), kClientSize));

    // Left lies beyond right and top beyond bottom. Put in order, it covers every row from x 30
    // on, which leaves the first 30 columns invalid.
    const CRect reversed(INT_MAX, INT_MAX, 30, INT_MIN);
    wnd.ValidateRect(&reversed);
    ASSERT_TRUE(wnd.GetUpdateRect(&update));
    EXPECT_EQ(update, CRect(0, 0, 30, kClientSize.cy));

    const CRect outside(-50, -50, -10, -10);
    // A null rectangle validates the whole client area, so the one outside it is then tested
    // against an empty region.
    wnd.ValidateRect(nullptr);
    wnd.InvalidateRect(&outside);
    EXPECT_FALSE(wnd.GetUpdateRect(nullptr));
}

TEST_F(PaintTest, RedrawWindowInvalidatesAndPaintsAtOnce)
{
    const CRect area(1, 2, 3, 4);
    // The default flags both invalidate and update, so the paint has run by the time this returns.
    EXPECT_TRUE(wnd.RedrawWindow(&area));
    EXPECT_EQ(wnd.paints, 1);
    EXPECT_EQ(CRect(wnd.lastPaint.rcPaint), area);

    wnd.Invalidate();
    // Takes the invalid area away instead of painting it.
    EXPECT_TRUE(wnd.RedrawWindow(nullptr, nullptr, RDW_VALIDATE));
    EXPECT_FALSE(wnd.GetUpdateRect(nullptr));
}

// A WM_PAINT handler that never begins painting must not be called forever.
TEST_F(PaintTest, PaintHandlerWithoutPaintDcIsValidated)
{
    wnd.paintWithoutDC = true;
    wnd.Watch({ "WindowProc", "OnPaint" });
    wnd.Invalidate();
    ProcessPending();
    // A second pass through the queue would reveal a handler being called again for an area it
    // never validated.
    ProcessPending();
    EXPECT_EQ(wnd.names(), (std::vector<std::string> { "WindowProc", "OnPaint" }));
    EXPECT_FALSE(wnd.GetUpdateRect(nullptr));
}

TEST_F(PaintTest, HiddenWindowsArePaintedWhenShown)
{
    wnd.ShowWindow(SW_HIDE);
    wnd.Invalidate();
    wnd.UpdateWindow();
    ProcessPending();
    EXPECT_EQ(wnd.paints, 0);
    // Hiding holds the paint back but keeps the invalid area, which is what lets the window paint
    // once it is shown.
    EXPECT_TRUE(wnd.GetUpdateRect(nullptr));

    wnd.ShowWindow(SW_SHOW);
    ASSERT_TRUE(ProcessEventsUntil([this] { return wnd.paints == 1; }));
}

TEST_F(PaintTest, InvalidatingWhilePaintingPaintsAgain)
{
    const CRect later(0, 0, 4, 4);
    wnd.paint = [this, &later](CPaintDC&) {
        // Only the first paint invalidates again; without this test each paint would ask for the
        // next one.
        if (wnd.paints == 1)
            wnd.InvalidateRect(&later);
    };
    wnd.Invalidate();
    wnd.UpdateWindow();
    // UpdateWindow has run one paint only. The area added during it waits for the event loop and
    // is not painted from within the first.
    EXPECT_EQ(CRect(wnd.lastPaint.rcPaint), CRect(CPoint(), kClientSize));
    ASSERT_TRUE(ProcessEventsUntil([this] { return wnd.paints == 2; }));
    EXPECT_EQ(CRect(wnd.lastPaint.rcPaint), later);
}

// Growing keeps the old picture at the top-left and invalidates (for
// erasing) only the new strip; shrinking loses what falls outside.
TEST_F(PaintTest, ResizingKeepsTheContentAndInvalidatesTheNewArea)
{
    wnd.SetBackgroundColor(kBlue);
    FillClient(wnd, kRed);
    wnd.Watch({ "OnSize" });
    CRect frame;
    wnd.GetWindowRect(&frame);

    wnd.MoveWindow(frame.left, frame.top, 150, 100, FALSE);
    // OnSize reports the new client size in the point field of the logged call.
    EXPECT_EQ(wnd.calls, (std::vector<Call> { { "OnSize", SIZE_RESTORED, 0, { 150, 100 } } }));
    CRect client;
    wnd.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 150, 100));
    EXPECT_EQ(wnd.GetClientImage().size(), QSize(150, 100));
    // The last pixel of the old 120 by 90 picture; the next two checks are the first ones in the
    // new strips to the right and below. Those already hold the background colour although no
    // update has been asked for.
    EXPECT_EQ(Pixel(119, 89), kRed);
    EXPECT_EQ(Pixel(120, 0), kBlue);
    EXPECT_EQ(Pixel(0, 90), kBlue);

    CRgn update;
    wnd.GetUpdateRgn(&update);
    EXPECT_FALSE(update.PtInRegion(119, 89));
    EXPECT_TRUE(update.PtInRegion(120, 0));
    EXPECT_TRUE(update.PtInRegion(0, 90));
    EXPECT_TRUE(update.PtInRegion(149, 99));

    wnd.MoveWindow(frame.left, frame.top, 60, 50, FALSE);
    EXPECT_EQ(wnd.GetClientImage().size(), QSize(60, 50));
    EXPECT_EQ(Pixel(59, 49), kRed);
    // Columns 60 to 79 are new again after the shrink, so they show the background and not the red
    // they once held. The TRUE makes the window paint before the call returns.
    wnd.MoveWindow(frame.left, frame.top, 80, 50, TRUE);
    EXPECT_EQ(Pixel(59, 49), kRed);
    EXPECT_EQ(Pixel(60, 0), kBlue);
    EXPECT_FALSE(wnd.GetUpdateRect(nullptr)); // repainted at once
}

TEST_F(PaintTest, ClientDcHeldAcrossAResizeDrawsIntoTheNewImage)
{
    CClientDC dc(&wnd);
    CRect frame;
    wnd.GetWindowRect(&frame);
    wnd.MoveWindow(frame.left, frame.top, 200, 150, FALSE);
    // This point lies outside the old 120 by 90 image, so it can be drawn only if the DC uses the
    // image the window has now.
    dc.SetPixel(190, 140, kGreen);
    EXPECT_EQ(Pixel(190, 140), kGreen);
}

TEST_F(PaintTest, DcsOutlivingTheirWindowDrawNowhere)
{
    auto other = std::make_unique<RecordingWnd>();
    ASSERT_TRUE(other->Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 30, 30), nullptr, 0));
    CClientDC client(other.get());
    // Held past DestroyWindow on purpose: the window object still has to take it back then, with a
    // result of 1.
    CDC* issued = other->GetDC();
    {
        // The inner scope ends this paint after the window is destroyed but before its object is
        // deleted.
        CPaintDC paint(other.get());
        other->DestroyWindow();
        paint.SetPixel(1, 1, kRed);
    }
    client.SetPixel(1, 1, kRed);
    issued->SetPixel(1, 1, kRed);
    EXPECT_EQ(other->ReleaseDC(issued), 1);
    other.reset();
    // The client DC outlives even the window object, so its drawing must not reach through to it.
    client.SetPixel(2, 2, kRed);
}

// What a client DC's drawing makes the window show again: the part it drew
// on when the drawing call tells where it reaches, else the whole client
// area; nothing when nothing was drawn.
struct ShownCase {
    const char* name;
    std::function<void(CDC&)> draw;
    QRect drawn; // client pixels; empty when nothing is drawn
    bool whole; // the whole client area is shown again
};

void PrintTo(const ShownCase& c, std::ostream* os)
{
    *os << c.name;
}

// Gathers the paint events a widget receives.
class PaintRegions : public QObject {
public:
    // The union of the regions of the events seen, in widget coordinates.
    QRegion painted;
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++events;
        }
        // Lets the event go on to the widget, so that watching does not stop the painting.
        return false;
    }
};

class ClientDcShown : public WndTest, public ::testing::WithParamInterface<ShownCase> { };

TEST_P(ClientDcShown, TheWindowShowsAgainWhatTheDrawingReached)
{
    const ShownCase& c = GetParam();
    // Clears paints left over from creating the window, which would otherwise be taken for the
    // drawing's.
    ProcessPending();
    QWidget* widget = wnd.GetWidget();
    ASSERT_NE(widget, nullptr);
    CPoint origin(0, 0);
    wnd.ClientToScreen(&origin);
    // Paint events give widget coordinates while the cases give client pixels; this is where the
    // client area starts within the widget.
    const QPoint offset = widget->mapFromGlobal(QPoint(origin.x, origin.y));
    PaintRegions regions;
    widget->installEventFilter(&regions);
    {
        // The scope closes the DC before the queue is run, so whatever it asks to be shown is
        // pending by then.
        CClientDC dc(&wnd);
        c.draw(dc);
    }
    ProcessPending();
    widget->removeEventFilter(&regions);

    const QRect client(offset, QSize(kClientSize.cx, kClientSize.cy));
    if (c.drawn.isEmpty()) {
        // An unused client DC must not make the window repaint at all.
        EXPECT_EQ(regions.events, 0);
        return;
    }
    ASSERT_GT(regions.events, 0);
    const QRect drawn = c.drawn.translated(offset);
    EXPECT_TRUE(regions.painted.contains(drawn));
    if (c.whole)
        EXPECT_TRUE(regions.painted.contains(client));
    else
        // A figure's pixels are gathered in a box a few pixels wider.
        EXPECT_TRUE(drawn.adjusted(-4, -4, 4, 4).contains(regions.painted.boundingRect()))
            << "painted beyond the drawing: " << regions.painted.boundingRect().width() << "x"
            << regions.painted.boundingRect().height();
}

// Rectangles built from two QPoints include both corners, while the drawing calls exclude right
// and bottom: Rectangle(20, 30, 41, 51) covers 21 by 21 pixels.
INSTANTIATE_TEST_SUITE_P(Drawings, ClientDcShown,
    ::testing::Values(
        ShownCase { "Rectangle",
            [](CDC& dc) { dc.Rectangle(20, 30, 41, 51); }, QRect(20, 30, 21, 21), false },
        ShownCase { "ThinLine",
            [](CDC& dc) {
                dc.MoveTo(10, 12);
                dc.LineTo(50, 31);
            },
            QRect(QPoint(10, 12), QPoint(50, 31)), false },
        ShownCase { "InvertedBand",
            [](CDC& dc) {
                dc.SetROP2(R2_NOTXORPEN);
                const POINT box[5] = { { 30, 20 }, { 70, 20 }, { 70, 60 }, { 30, 60 }, { 30, 20 } };
                dc.Polyline(box, 5);
            },
            QRect(QPoint(30, 20), QPoint(70, 60)), false },
        ShownCase { "SolidFill",
            [](CDC& dc) { dc.FillSolidRect(5, 6, 7, 8, kRed); }, QRect(5, 6, 7, 8), true },
        ShownCase { "SolidFillsInOneCall",
            [](CDC& dc) {
                // The third rectangle has its corners reversed and covers x 52 to 59 and y 44 to
                // 49, which sets the far corner of the expected box. The fourth has no width;
                // counting it would stretch the box to x 70, beyond the four pixels of slack.
                const RECT rects[] = { { 40, 30, 47, 37 }, { 41, 31, 46, 36 }, { 60, 50, 52, 44 },
                    { 70, 20, 70, 30 } };
                const COLORREF colours[] = { kRed, kWhite, kRed, kRed };
                dc.FillSolidRects(rects, colours, 4);
            },
            QRect(QPoint(40, 30), QPoint(59, 49)), false },
        ShownCase { "Nothing", [](CDC&) {}, QRect(), false }));

TEST(PaintWithoutWindow, DcsOfAnUncreatedWindowDrawNowhere)
{
    // Never created, so it has no widget and no image; each call below must cope with that and
    // report failure or do nothing.
    CWnd none;
    CClientDC client(&none);
    client.SetPixel(0, 0, kRed);
    CPaintDC paint(&none);
    paint.SetPixel(0, 0, kRed);
    EXPECT_TRUE(none.GetClientImage().isNull());
    EXPECT_EQ(none.GetDC(), nullptr);
    EXPECT_FALSE(none.RedrawWindow());
    none.Invalidate();
    none.UpdateWindow();
    EXPECT_FALSE(none.GetUpdateRect(nullptr));
}

} // namespace

// A bordered window painted in a part of itself shows there what a paint of
// the whole shows: the border where the part reaches it, the client image
// elsewhere.
TEST_F(PaintTest, APartOfABorderedWindowPaintsAsTheWholeDoes)
{
    RecordingWnd framed;
    ASSERT_TRUE(framed.Create(
        nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 20, 70, 60), &wnd, 1));
    ProcessPending();
    FillClient(framed, kGreen);
    ProcessPending();
    QWidget* widget = framed.GetWidget();
    ASSERT_EQ(widget->size(), QSize(60, 40));
    // A colour found neither in the border nor in the client area, so pixels the widget did not
    // draw can be told apart.
    const QRgb unpainted = qRgb(1, 2, 3);
    QImage whole(widget->size(), QImage::Format_RGB32);
    whole.fill(unpainted);
    widget->render(&whole);
    // Black at two opposite corners and green in the middle confirm that the reference holds both
    // border and client image before parts are compared with it.
    ASSERT_EQ(whole.pixel(0, 0), qRgb(0, 0, 0));
    ASSERT_EQ(whole.pixel(59, 39), qRgb(0, 0, 0));
    ASSERT_EQ(whole.pixel(30, 20), qRgb(0, 255, 0));
    const struct {
        const char* name;
        QRect part;
    } parts[] = {
        { "inside", QRect(5, 5, 20, 10) },
        { "the left edge", QRect(0, 10, 6, 8) },
        { "the bottom right corner", QRect(50, 30, 10, 10) },
        { "one pixel inside the top edge", QRect(1, 1, 58, 3) },
        { "the top edge alone", QRect(10, 0, 30, 1) },
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(p.name);
        QImage image(widget->size(), QImage::Format_RGB32);
        image.fill(unpainted);
        // The part lands where it lies in the window.
        widget->render(&image, p.part.topLeft(), QRegion(p.part));
        int wrong = 0;
        // Checks both ways: inside the part the pixel must equal the whole picture's, and outside
        // it must still have the filler colour, so painting too much counts as well as painting
        // too little.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                wrong += image.pixel(x, y)
                    != (p.part.contains(x, y) ? whole.pixel(x, y) : unpainted);
        EXPECT_EQ(wrong, 0);
    }
}

// What the window's backing store shows of a window inside another, after
// each of a client DC's drawing, a paint of part of it and a paint of all of
// it, is its client image, pixel for pixel and in its place.
TEST_F(PaintTest, TheBackingStoreShowsTheClientImageInItsPlace)
{
    RecordingWnd inner;
    ASSERT_TRUE(
        inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 20, 70, 60), &wnd, 1));
    ProcessPending();
    QWidget* widget = inner.GetWidget();
    // The backing store belongs to the top-level window and is shared by the widgets inside it, so
    // the inner window has to be looked up at its offset.
    QWidget* top = widget->window();
    ASSERT_NE(top->backingStore(), nullptr);
    QPaintDevice* device = top->backingStore()->paintDevice();
    // The cast on the next line is valid only if the paint device is a QImage.
    ASSERT_EQ(device->devType(), int(QInternal::Image));
    // A reference, not a copy, so that each comparison sees the current pixels. It relies on the
    // store keeping this device, and nothing below resizes the window.
    const QImage& store = *static_cast<const QImage*>(device);
    // Every pixel its own colour, so that a shifted copy shows.
    inner.paint = [](CPaintDC& dc) {
        dc.SelectClipRgn(nullptr);
        // In a 60 by 40 area x * 4 ends at 236 and y * 6 at 234, so neither wraps in a BYTE and
        // the red and green values together identify each pixel.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                dc.SetPixel(x, y, RGB(BYTE(x * 4), BYTE(y * 6), BYTE(255 - x - y)));
    };
    // Returns the number of pixels that differ. The masks drop the top byte, since alpha may
    // differ between the two image formats without showing.
    const auto matches = [&] {
        const QImage& client = inner.GetClientImage();
        const QPoint at = widget->mapTo(top, QPoint());
        int wrong = 0;
        for (int y = 0; y < client.height(); ++y)
            for (int x = 0; x < client.width(); ++x)
                wrong += (store.pixel(at.x() + x, at.y() + y) & 0xFFFFFF)
                    != (client.pixel(x, y) & 0xFFFFFF);
        return wrong;
    };
    // The window may already have painted when it was created, so the final count is taken
    // relative to this.
    const int paints = inner.paints;
    {
        CClientDC dc(&inner);
        dc.FillSolidRect(5, 5, 30, 20, kGreen);
    }
    ProcessPending();
    EXPECT_EQ(matches(), 0) << "after a client DC";
    const CRect part(3, 4, 41, 17);
    inner.InvalidateRect(&part, FALSE);
    ProcessPending();
    EXPECT_EQ(matches(), 0) << "after a paint of a part";
    inner.Invalidate(FALSE);
    ProcessPending();
    EXPECT_EQ(matches(), 0) << "after a paint of the whole";
    // One paint for each of the two invalidations; the client DC's drawing reached the store
    // without an OnPaint.
    EXPECT_EQ(inner.paints, paints + 2);
}
