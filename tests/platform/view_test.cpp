// Views as a person uses them: XOR feedback drawn outside painting, scrolling
// with the bars and from the program, the caret, the mouse capture, the key
// state during mouse input, and a splitter with two views of one document.
#include "wnd_test_support.h"

#include "../support/user_input.h"

#include "platform/caret.h"
#include "platform/cursor.h"
#include "platform/document.h"
#include "platform/splitter.h"
#include "platform/view.h"
#include "platform/wnd_widget.h"

#include <QApplication>
#include <QCursor>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <ostream>

// Images print as their size and the first pixel that differs from white,
// never as bytes.
void PrintTo(const QImage& image, std::ostream* os)
{
    *os << image.width() << "x" << image.height() << " image";
    // The mask drops the alpha byte, so white counts as white whatever its alpha. An image that is
    // white all over prints its size alone.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                *os << ", first non-white pixel " << std::hex << (image.pixel(x, y) & 0xFFFFFF)
                    << std::dec << " at (" << x << ", " << y << ")";
                return;
            }
}

namespace {

// Where two images of one size differ, as a box ("none" when they do not).
std::string Difference(const QImage& a, const QImage& b)
{
    // The loops take their bounds from a and use them to index b as well, so unequal sizes have to
    // be ruled out first.
    if (a.size() != b.size())
        return "sizes differ";
    // A default QRect is null, and uniting with a null rectangle yields the other operand, so the
    // first differing pixel starts the box instead of stretching it from the origin.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    if (box.isNull())
        return "none";
    // QRect's right and bottom are inclusive: a single differing pixel at (3, 4) is reported as
    // "3,4 to 3,4".
    return std::to_string(box.left()) + "," + std::to_string(box.top()) + " to "
        + std::to_string(box.right()) + "," + std::to_string(box.bottom());
}

// Draws a chequer of coloured cells over the whole scrolled extent, so that
// every device pixel says which logical cell it shows.
class PatternView : public CScrollView {
    // Runtime class support lets a splitter create this view from RUNTIME_CLASS(PatternView),
    // without naming the type itself.
    DECLARE_DYNCREATE(PatternView)

public:
    // The cell size is in logical units, so a cell's size in pixels depends on the map mode.
    static constexpr int kCell = 25;

    // The origin is the negative of the device scroll position: a view scrolled down by 50 pixels
    // draws with origin (0, -50).
    std::vector<CPoint> origins; // viewport origin of each OnDraw
    std::vector<std::pair<UINT, UINT>> hScrolls, vScrolls; // code, position
    std::vector<CPoint> moves; // OnMouseMove points
    // GetKeyState reports a held key in the sign bit, so a held key is stored as a negative value
    // and a released one as zero.
    std::vector<std::pair<SHORT, SHORT>> keysAtPress; // Shift, Ctrl at each press
    int draws = 0;
    std::vector<std::pair<UINT, UINT>> cursorAsks; // hit test, message
    HCURSOR shape = nullptr; // set by OnSetCursor; null: the default

    // The whole extent is drawn on each call, whatever part needs painting, so the cell colours
    // depend on the logical position alone and not on the scroll state.
    void OnDraw(CDC* dc) override
    {
        ++draws;
        origins.push_back(dc->GetViewportOrg());
        const CSize total = GetTotalSize();
        // In the metric and English modes logical y grows upwards, so the document lies at
        // negative y. The loops below count in positive numbers and this sign turns them round.
        const int sy = m_nMapMode == MM_TEXT ? 1 : -1;
        for (int y = 0; y < total.cy; y += kCell)
            for (int x = 0; x < total.cx; x += kCell) {
                const int i = x / kCell;
                const int j = y / kCell;
                // The products wrap at 256, yet 37 and 53 are odd, so red and green together do
                // not repeat within 256 columns and 256 rows. The widest case here has 106 columns
                // (2646 / 25, rounded up), so each cell has a colour of its own.
                CBrush brush(RGB(BYTE(i * 37), BYTE(j * 53), BYTE((i + j) * 11)));
                CRect cell(x, sy * y, x + kCell, sy * (y + kCell));
                // With sy = -1 the first row's cell is built with top 0 and bottom -25.
                // Normalizing swaps them, so the rectangle handed to FillRect has top below bottom
                // in value in each mode.
                cell.NormalizeRect();
                dc->FillRect(&cell, &brush);
            }
    }

protected:
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override
    {
        // The call is recorded first and then passed on, because the base class does the actual
        // scrolling. Without the forwarding the bar would report clicks while the picture stayed
        // put.
        hScrolls.emplace_back(code, pos);
        CScrollView::OnHScroll(code, pos, bar);
    }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override
    {
        vScrolls.emplace_back(code, pos);
        CScrollView::OnVScroll(code, pos, bar);
    }
    void OnMouseMove(UINT, CPoint point) override { moves.push_back(point); }
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override
    {
        // Requests over the view's own scroll bar come here too, with the view as the window; the
        // hit test code is what tells the places apart.
        EXPECT_EQ(wnd, this);
        cursorAsks.emplace_back(hitTest, message);
        // With no shape set, the base class chooses the cursor. Otherwise the view sets its own
        // and returns TRUE to say that the request has been dealt with.
        if (!shape)
            return CScrollView::OnSetCursor(wnd, hitTest, message);
        SetCursor(shape);
        return TRUE;
    }
    void OnLButtonDown(UINT, CPoint) override
    {
        // The key state is read inside the handler, so the list holds what a program would see
        // while it handles the press, not the state after the click.
        keysAtPress.emplace_back(GetKeyState(VK_SHIFT), GetKeyState(VK_CONTROL));
    }
};

IMPLEMENT_DYNCREATE(PatternView, CScrollView)

QImage Client(const CWnd& wnd)
{
    // The copy owns its pixels, so a picture that a test keeps does not change when the window is
    // drawn on later.
    return wnd.GetClientImage().copy();
}

// What the screen shows of the client area.
QImage Screen(CWnd& wnd)
{
    // grab() makes the widget paint itself into a pixmap, so this checks the paint path rather
    // than the stored image. Comparing two QImages also compares their formats, hence the
    // conversion before the result is held against Client().
    auto* widget = static_cast<WndWidget*>(wnd.GetWidget());
    return widget->grab(widget->clientArea()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Gives each test a new view that is on screen and already painted, and clears the caret, the
// capture and the window afterwards. Tests compare Client(), the picture as it stands, with
// Redrawn(), the picture made afresh.
class ViewTest : public ::testing::Test {
protected:
    // This is the client size as long as no scroll bar is shown; bars take their room from it.
    static constexpr CSize kClient { 200, 150 };

    void SetUp() override
    {
        view = new PatternView;
        ASSERT_TRUE(view->Create(nullptr, "view", WS_OVERLAPPED | WS_VISIBLE,
            CRect(CPoint(100, 100), kClient), nullptr, 0));
        // The handle is kept apart from the pointer so that TearDown can ask whether the window
        // still exists without touching a view that may have gone with it.
        handle = view->GetSafeHwnd();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->GetWidget()));
        // Finishes the first paint here, so that what a test records later comes from its own
        // actions.
        view->UpdateWindow();
    }

    void TearDown() override
    {
        // Neither the caret nor the capture is held by the fixture, so both are given up by hand
        // before the window goes; otherwise they could reach into the next test.
        DestroyCaret();
        ReleaseCapture();
        if (IsWindow(handle))
            view->DestroyWindow();
        ProcessPending();
    }

    // Repaints everything from OnDraw: what the view should show.
    QImage Redrawn()
    {
        // Invalidating everything discards pixels that were moved by scrolling or drawn outside
        // OnDraw. This changes the window, so a picture to compare with must be taken before the
        // call.
        view->Invalidate(TRUE);
        view->UpdateWindow();
        return Client(*view);
    }

    PatternView* view = nullptr;
    HWND handle = nullptr;
};

// Scrolling a window's image.

TEST_F(WndTest, ScrollWindowMovesTheImageAndTheInvalidRegionAndUncoversAStrip)
{
    {
        // The inner block ends the device context before the window is scrolled.
        CClientDC dc(&wnd);
        CBrush black(RGB(0, 0, 0));
        CRect square(10, 10, 20, 20);
        dc.FillRect(&square, &black);
    }
    CRect pending(60, 30, 70, 40);
    wnd.InvalidateRect(&pending, FALSE);
    // The square at 10..20 moves to x 15..25 and y 7..17, right and bottom excluded. So (24, 16)
    // is its last black pixel, while (14, 7) and (15, 17) lie just outside.
    wnd.ScrollWindow(5, -3);

    EXPECT_EQ(Pixel(15, 7), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(24, 16), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(14, 7), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(15, 17), RGB(255, 255, 255));
    CRgn invalid;
    // GetUpdateRgn fills a region that must already exist, so an empty one is created first.
    invalid.CreateRectRgn(0, 0, 0, 0);
    wnd.GetUpdateRgn(&invalid);
    EXPECT_TRUE(invalid.PtInRegion(65, 27)) << "the pending area moved along";
    // The pending box moves from (60, 30)-(70, 40) to (65, 27)-(75, 37). This point is inside the
    // old box and just below the new one, so it shows that the old place was cleared.
    EXPECT_FALSE(invalid.PtInRegion(65, 37));
    EXPECT_TRUE(invalid.PtInRegion(2, 40)) << "the strip uncovered on the left";
    // Moving up by 3 uncovers the last three rows, and cy - 2 is the middle one of them.
    EXPECT_TRUE(invalid.PtInRegion(50, kClientSize.cy - 2)) << "and at the bottom";
    EXPECT_FALSE(invalid.PtInRegion(50, 40));
}

// XOR feedback.

void DrawRubberBand(CWnd& wnd, CRect band)
{
    CClientDC dc(&wnd);
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    // The result is NOT (pen XOR destination), which undoes itself: red on white gives red, and
    // red on that red gives white again. Drawing the same band twice therefore restores the
    // pixels.
    dc.SetROP2(R2_NOTXORPEN);
    // The null brush keeps the interior out of it, so the outline and the diagonal are all that is
    // drawn.
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(band.left, band.top, band.right, band.bottom);
    // The diagonal starts on the outline's corner, so pixels there may be combined twice within
    // one call. A second call repeats exactly the same steps, so the pair still cancels out.
    dc.MoveTo(band.left, band.top);
    dc.LineTo(band.right, band.bottom);
    // The pen is a local object and must not be destroyed while it is selected, so the old one
    // goes back first.
    dc.SelectObject(old);
}

TEST_F(ViewTest, RubberBandDrawnTwiceLeavesThePictureAndSurvivesAnExpose)
{
    // 150 by 100 fits into the 200 by 150 client area, so no bars appear and the picture keeps its
    // size throughout.
    view->SetScrollSizes(MM_TEXT, CSize(150, 100));
    const QImage picture = Redrawn();

    DrawRubberBand(*view, CRect(10, 12, 90, 70));
    const QImage banded = Client(*view);
    ASSERT_NE(banded, picture);
    ProcessPending();
    EXPECT_EQ(Screen(*view), banded) << "the band reaches the screen";

    // Covered and exposed again: the screen comes back from the image.
    view->ShowWindow(SW_HIDE);
    ProcessPending();
    view->ShowWindow(SW_SHOW);
    // Forces a paint at once. Had the exposure been answered by running OnDraw again, the band
    // would be lost and the image would equal picture instead of banded.
    view->GetWidget()->repaint();
    ProcessPending();
    EXPECT_EQ(Client(*view), banded);
    EXPECT_EQ(Screen(*view), banded);

    // The same coordinates are needed as the first time, since only an identical drawing takes the
    // band away.
    DrawRubberBand(*view, CRect(10, 12, 90, 70));
    EXPECT_EQ(Client(*view), picture);
    ProcessPending();
    EXPECT_EQ(Screen(*view), picture);
}

// Scrolling.

struct MapCase {
    // The name becomes part of the generated test name, so it must be unique and hold nothing but
    // letters, digits and underscores.
    const char* name;
    int mapMode;
    CSize total; // logical
    CPoint target; // logical scroll position to go to
};

// GoogleTest finds this overload through the namespace of MapCase, so the two have to stay in the
// same one.
void PrintTo(const MapCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the window handling from ViewTest and the map mode case from GetParam().
class ScrollTest : public ViewTest, public ::testing::WithParamInterface<MapCase> { };

TEST_P(ScrollTest, TheBarsAndTheProgramMoveWhatOnDrawSees)
{
    const MapCase& c = GetParam();
    view->SetScrollSizes(c.mapMode, c.total);
    // The picture is not needed here. The call settles the painting caused by the new sizes, so
    // that later paints come from scrolling.
    Redrawn();
    int mode = 0;
    SIZE total, page, line;
    // These sizes are in device pixels, unlike GetTotalSize(), which answers in the logical units
    // that were set.
    view->GetDeviceScrollSizes(mode, total, page, line);
    EXPECT_EQ(mode, c.mapMode);
    EXPECT_EQ(view->GetTotalSize(), c.total);
    ASSERT_TRUE(view->IsScrollBarShown(SB_HORZ));
    ASSERT_TRUE(view->IsScrollBarShown(SB_VERT));
    CRect client;
    view->GetClientRect(&client);
    EXPECT_LT(client.Width(), kClient.cx) << "the bars take room from the client area";

    // An arrow click on the vertical bar moves one line.
    QScrollBar* bars[2] = {};
    // Index 0 holds the horizontal bar and index 1 the vertical one.
    for (QScrollBar* b : view->GetWidget()->findChildren<QScrollBar*>())
        bars[b->orientation() == Qt::Horizontal ? 0 : 1] = b;
    QScrollBar* vbar = bars[1];
    ASSERT_NE(vbar, nullptr);
    view->origins.clear();
    // Three pixels above the bottom end is on the down arrow.
    test_support::UserClick(vbar, QPoint(vbar->width() / 2, vbar->height() - 3));
    ASSERT_FALSE(view->vScrolls.empty());
    EXPECT_EQ(view->vScrolls.front().first, SB_LINEDOWN);
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(0, line.cy));
    EXPECT_EQ(vbar->value(), line.cy);
    // The scroll moved the existing pixels and left the uncovered strip invalid. This call paints
    // the strip, completing the picture.
    view->UpdateWindow();
    ASSERT_FALSE(view->origins.empty()) << "the uncovered strip is painted";
    EXPECT_EQ(view->origins.back(), CPoint(0, -line.cy));
    // Taken before Redrawn(), which repaints the window. If the moved pixels or the strip were off
    // by even one pixel, Difference would report the box where they disagree.
    const QImage afterArrow = Client(*view);
    EXPECT_EQ(Difference(Redrawn(), afterArrow), "none") << "scrolled picture equals a fresh one";

    // A click in the trough moves one page.
    test_support::UserClick(vbar, QPoint(vbar->width() / 2, vbar->height() - 30));
    EXPECT_EQ(view->vScrolls.back().first, SB_PAGEDOWN);
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(0, line.cy + page.cy));

    // From the program, in logical units.
    view->ScrollToPosition(c.target);
    // The targets come back unchanged because they are whole pixels at 96 dpi: in LoMetric, (254,
    // -508) is one inch across and two down, which is (96, 192) on the device. A target between
    // pixels could come back rounded.
    EXPECT_EQ(view->GetScrollPosition(), c.target);
    const CPoint device = view->GetDeviceScrollPosition();
    EXPECT_EQ(bars[0]->value(), device.x);
    EXPECT_EQ(vbar->value(), device.y);
    view->origins.clear();
    view->UpdateWindow();
    const QImage scrolled = Client(*view);
    ASSERT_FALSE(view->origins.empty());
    EXPECT_EQ(view->origins.back(), CPoint(-device.x, -device.y));
    EXPECT_EQ(Difference(Redrawn(), scrolled), "none");

    // Past the end stops at the end.
    view->ScrollToPosition(CPoint(1 << 20, c.mapMode == MM_TEXT ? 1 << 20 : -(1 << 20)));
    view->GetClientRect(&client);
    // The furthest position puts the document's last pixel on the client area's last pixel, so it
    // is the total less the visible size, not the total itself.
    EXPECT_EQ(view->GetDeviceScrollPosition(),
        CPoint(total.cx - client.Width(), total.cy - client.Height()));
    EXPECT_EQ(view->GetScrollLimit(SB_VERT), total.cy - client.Height());
}

INSTANTIATE_TEST_SUITE_P(MapModes, ScrollTest,
    ::testing::Values(MapCase { "Text", MM_TEXT, CSize(1000, 800), CPoint(300, 250) },
        // 96 dpi: 1000 device pixels are 2646 tenths of a millimetre.
        MapCase { "LoMetric", MM_LOMETRIC, CSize(2646, 2117), CPoint(254, -508) },
        MapCase { "LoEnglish", MM_LOENGLISH, CSize(1000, 800), CPoint(200, -100) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewTest, ATotalThatFitsNeedsNoBarsAndDoesNotScroll)
{
    // The width exceeds 200 and needs a bar. The height of 100 still fits into what that bar
    // leaves of 150, so the vertical one stays away and y is held at 0.
    view->SetScrollSizes(MM_TEXT, CSize(1000, 100));
    EXPECT_TRUE(view->IsScrollBarShown(SB_HORZ));
    EXPECT_FALSE(view->IsScrollBarShown(SB_VERT));
    view->ScrollToPosition(CPoint(50, 50));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(50, 0));

    // Now both directions fit, so the horizontal position of 50 has to fall back to 0; otherwise
    // the picture would stay shifted with no bar to bring it back.
    view->SetScrollSizes(MM_TEXT, CSize(100, 100));
    EXPECT_FALSE(view->IsScrollBarShown(SB_HORZ));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0))
        << "a bar that goes takes its position along";
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(client.Size(), kClient);
}

TEST_F(ViewTest, DraggingTheThumbTracksAndEndsAtThePosition)
{
    view->SetScrollSizes(MM_TEXT, CSize(1000, 800));
    QScrollBar* hbar = nullptr;
    for (QScrollBar* b : view->GetWidget()->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Horizontal)
            hbar = b;
    ASSERT_NE(hbar, nullptr);
    // Pressing, moving and releasing the slider through QAbstractSlider's own calls plays a drag
    // without depending on where the thumb is drawn.
    hbar->setSliderDown(true);
    hbar->setSliderPosition(120);
    hbar->setSliderDown(false);
    // Stops the test here if there are too few entries, since the index size() - 2 below needs
    // them.
    ASSERT_GE(view->hScrolls.size(), 3u);
    EXPECT_EQ(view->hScrolls[0], std::make_pair(SB_THUMBTRACK, 120u));
    // Counted from the end, because the number of tracking messages before the release is left
    // open.
    EXPECT_EQ(view->hScrolls[view->hScrolls.size() - 2], std::make_pair(SB_THUMBPOSITION, 120u));
    EXPECT_EQ(view->hScrolls.back().first, SB_ENDSCROLL);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(120, 0));
    EXPECT_EQ(hbar->value(), 120);
}

// The caret.

TEST_F(ViewTest, CaretBlinksWithoutChangingThePicture)
{
    view->SetScrollSizes(MM_TEXT, CSize(150, 100));
    const QImage picture = Redrawn();
    // A blink time of 40 milliseconds keeps the waits for the off and on phases short.
    SetCaretBlinkTime(40);
    // At (20, 30) this caret covers columns 20 and 21 and rows 30 to 41, so (21, 35) is inside it
    // and (22, 35) just outside.
    view->CreateSolidCaret(2, 12);
    CPoint at(20, 30);
    view->SetCaretPos(at);
    EXPECT_EQ(Client(*view), picture) << "a new caret is hidden";
    view->ShowCaret();
    const QImage withCaret = Client(*view);
    ASSERT_NE(withCaret, picture);
    const QRgb under = picture.pixel(21, 35);
    // The caret inverts the colour bits and leaves alpha alone, so inverting again brings the
    // picture back.
    EXPECT_EQ(withCaret.pixel(21, 35), under ^ 0x00FFFFFF);
    EXPECT_EQ(withCaret.pixel(22, 35), under) << "two pixels wide";

    // The off phase must match the picture exactly, and the on phase the earlier caret image, so
    // nothing may build up from blink to blink.
    EXPECT_TRUE(ProcessEventsUntil([&] { return Client(*view) == picture; })) << "off";
    EXPECT_TRUE(ProcessEventsUntil([&] { return Client(*view) == withCaret; })) << "on again";

    // Painting and drawing over a shown caret do not mix with it.
    view->Invalidate(TRUE);
    view->UpdateWindow();
    {
        CClientDC dc(view);
        CBrush black(RGB(0, 0, 0));
        // The rectangle covers the caret's rows 30 to 39 but not 40 and 41. If drawing mixed with
        // the caret, inverted pixels would remain inside or below the black area once it is
        // hidden.
        CRect r(0, 0, 30, 40);
        dc.FillRect(&r, &black);
    }
    view->HideCaret();
    QImage expected = picture;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x)
            expected.setPixel(x, y, 0xFF000000);
    EXPECT_EQ(Client(*view), expected);
    EXPECT_EQ(GetCaretPos(&at), TRUE);
    EXPECT_EQ(at, CPoint(20, 30));
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(ShowCaret(handle)) << "no caret left to show";
}

// Capture and keys.

TEST_F(ViewTest, CaptureSendsMovesOutsideTheWindowToTheCapturingView)
{
    // The view spans x 100 to 300 on the screen and this window starts at 400, so the pointer is
    // well outside the view when it moves here.
    RecordingWnd other;
    ASSERT_TRUE(other.Create(nullptr, "other", WS_OVERLAPPED | WS_VISIBLE,
        CRect(CPoint(400, 100), CSize(100, 100)), nullptr, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.GetWidget()));
    other.Watch({ "OnMouseMove" });
    view->SetCapture();
    test_support::UserMove(other.GetWidget(), QPoint(10, 20));
    ProcessPending();
    ASSERT_FALSE(view->moves.empty());
    // The point goes from the other window's coordinates to the screen and then to the view's,
    // since a capturing window gets moves in its own client coordinates, even beyond its edges.
    POINT expected { 10, 20 };
    other.ClientToScreen(&expected);
    view->ScreenToClient(&expected);
    EXPECT_EQ(view->moves.back(), CPoint(expected));
    EXPECT_GT(view->moves.back().x, kClient.cx) << "a point right of the view";
    EXPECT_TRUE(other.calls.empty());

    // With the capture released, the next move over the other window belongs to that window again.
    ReleaseCapture();
    view->moves.clear();
    test_support::UserMove(other.GetWidget(), QPoint(30, 20));
    ProcessPending();
    EXPECT_TRUE(view->moves.empty());
    EXPECT_FALSE(other.calls.empty());
    other.DestroyWindow();
}

TEST_F(ViewTest, KeyStateShowsShiftAndCtrlDuringAClick)
{
    const QPoint at = static_cast<WndWidget*>(view->GetWidget())->clientArea().center();
    test_support::UserClick(view->GetWidget(), at, Qt::LeftButton, Qt::ShiftModifier);
    test_support::UserClick(view->GetWidget(), at, Qt::LeftButton, Qt::ControlModifier);
    test_support::UserClick(view->GetWidget(), at, Qt::LeftButton, Qt::NoModifier);
    // The comparison is exact, so a held key must give 0x8000 with the toggle bit clear, and a
    // released key plain zero.
    const SHORT down = SHORT(0x8000);
    EXPECT_EQ(view->keysAtPress,
        (std::vector<std::pair<SHORT, SHORT>> { { down, 0 }, { 0, down }, { 0, 0 } }));
}

// Splitter.

TEST(SplitterTest, TwoPanesEachAViewOfOneDocument)
{
    RecordingWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPED | WS_VISIBLE,
        CRect(CPoint(50, 50), CSize(300, 200)), nullptr, 0));
    CDocument document;
    CCreateContext context;
    context.m_pCurrentDoc = &document;
    context.m_pNewViewClass = RUNTIME_CLASS(PatternView);

    CSplitterWnd splitter;
    ASSERT_TRUE(splitter.CreateStatic(&frame, 2, 1));
    // The context carries the document to the new view, which is how both panes come to share one.
    ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(PatternView), CSize(300, 80), &context));
    ASSERT_TRUE(splitter.CreateView(1, 0, RUNTIME_CLASS(PatternView), CSize(300, 80), &context));
    EXPECT_FALSE(splitter.CreateView(1, 0, RUNTIME_CLASS(PatternView), CSize(), &context))
        << "a pane is made once";
    // Rows count from 0, so row 2 is outside a splitter with two rows.
    EXPECT_FALSE(splitter.CreateView(2, 0, RUNTIME_CLASS(PatternView), CSize(), &context));
    // Sets the wanted and the least height of the first row; the layout call after it puts them
    // into effect, replacing the 80 given at creation.
    splitter.SetRowInfo(0, 60, 10);
    splitter.RecalcLayout();

    auto* top = dynamic_cast<PatternView*>(splitter.GetPane(0, 0));
    auto* bottom = dynamic_cast<PatternView*>(splitter.GetPane(1, 0));
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->GetDocument(), &document);
    EXPECT_EQ(bottom->GetDocument(), &document);
    EXPECT_EQ(top->GetDlgCtrlID(), int(AFX_IDW_PANE_FIRST));
    // Pane ids advance by 16 for each row and by 1 for each column, so row 1, column 0 is the
    // first id plus 16.
    EXPECT_EQ(bottom->GetDlgCtrlID(), int(AFX_IDW_PANE_FIRST) + 16);

    CRect a, b, client;
    top->GetWindowRect(&a);
    bottom->GetWindowRect(&b);
    splitter.GetClientRect(&client);
    EXPECT_EQ(a.Height(), 60);
    EXPECT_EQ(b.top - a.bottom, CSplitterWnd::kSplitterGap);
    // The first row takes its 60 pixels, the gap comes next, and the last row gets whatever height
    // remains.
    EXPECT_EQ(a.Height() + CSplitterWnd::kSplitterGap + b.Height(), client.Height());
    int current = 0, minimum = 0;
    splitter.GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, 60);
    EXPECT_EQ(minimum, 10);

    for (PatternView* v : { top, bottom }) {
        v->SetScrollSizes(MM_TEXT, CSize(100, 100));
        v->SendMessage(WM_INITIALUPDATE);
        v->UpdateWindow();
        // Exactly one draw shows that setting the sizes and the initial update led to a single
        // paint, with none before it.
        EXPECT_EQ(v->draws, 1);
    }
    // The views go with the splitter's window, deleting themselves.
    frame.DestroyWindow();
    EXPECT_EQ(splitter.GetSafeHwnd(), nullptr);
    ProcessPending();
}

TEST(SplitterTest, ADynamicSplitterStartsWithOnePaneAndSplitsIntoTheSameView)
{
    RecordingWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPED | WS_VISIBLE,
        CRect(CPoint(50, 50), CSize(300, 200)), nullptr, 0));
    CDocument document;
    CCreateContext context;
    context.m_pCurrentDoc = &document;
    context.m_pNewViewClass = RUNTIME_CLASS(PatternView);
    CSplitterWnd splitter;
    // Two rows and one column are the most this splitter may grow to; it starts with a single pane
    // that fills it.
    ASSERT_TRUE(splitter.Create(&frame, 2, 1, CSize(10, 10), &context));
    EXPECT_EQ(splitter.GetRowCount(), 1);
    ASSERT_NE(dynamic_cast<PatternView*>(splitter.GetPane(0, 0)), nullptr);
    CRect pane, client;
    splitter.GetPane(0, 0)->GetWindowRect(&pane);
    splitter.GetClientRect(&client);
    EXPECT_EQ(pane.Size(), client.Size());

    EXPECT_FALSE(splitter.SplitColumn(100)) << "one column at most";
    // No view class is passed here: the new pane gets the same class and document as the first.
    EXPECT_TRUE(splitter.SplitRow(90));
    EXPECT_EQ(splitter.GetRowCount(), 2);
    auto* second = dynamic_cast<PatternView*>(splitter.GetPane(1, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDocument(), &document);
    EXPECT_FALSE(splitter.SplitRow(50)) << "two rows at most";
    frame.DestroyWindow();
    ProcessPending();
}

// A frame 400x300 holding a static splitter of 2x2 panes, each a PatternView
// of one document.
struct TwoByTwo {
    // Declared first and so destroyed last. Users therefore destroy the frame's window themselves
    // while the splitter and the document are still there.
    RecordingWnd frame;
    CDocument document;
    CCreateContext context;
    CSplitterWnd splitter;
    // These pointers do not own the views, and must not be used once the frame's window has been
    // destroyed.
    PatternView* panes[2][2] = {};

    // False when a window could not be made.
    bool Make(DWORD style)
    {
        if (!frame.Create(nullptr, "frame", WS_OVERLAPPED | WS_VISIBLE,
                CRect(CPoint(50, 50), CSize(400, 300)), nullptr, 0))
            return false;
        context.m_pCurrentDoc = &document;
        // The style decides whether the panes share scroll bars: with WS_HSCROLL and WS_VSCROLL
        // the splitter holds them.
        if (!splitter.CreateStatic(&frame, 2, 2, style))
            return false;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                if (!splitter.CreateView(
                        r, c, RUNTIME_CLASS(PatternView), CSize(180, 130), &context))
                    return false;
                panes[r][c] = dynamic_cast<PatternView*>(splitter.GetPane(r, c));
                if (!panes[r][c])
                    return false;
            }
        return true;
    }
};

// Which window is a pane, and where: the panes of a 2x2 splitter, and the
// windows that are not panes (the frame, a child of the splitter with an id
// past its columns, a window inside a pane).
TEST(SplitterTest, TellsItsPanesAndTheirRowAndColumn)
{
    TwoByTwo made;
    ASSERT_TRUE(made.Make(WS_CHILD | WS_VISIBLE));
    RecordingWnd& frame = made.frame;
    CSplitterWnd& splitter = made.splitter;
    RecordingWnd beyond, inner;
    // The first id plus 2 would be row 0, column 2, and the columns end at 1. Being a child of the
    // splitter is thus not enough to be a pane.
    ASSERT_TRUE(beyond.Create(nullptr, "beyond", WS_CHILD, CRect(0, 0, 10, 10), &splitter,
        int(AFX_IDW_PANE_FIRST) + 2));
    // This id would fit row 0, column 1, but the parent is a pane and not the splitter, so a
    // fitting id alone is not enough either.
    ASSERT_TRUE(inner.Create(nullptr, "inner", WS_CHILD, CRect(0, 0, 10, 10),
        splitter.GetPane(1, 1), int(AFX_IDW_PANE_FIRST) + 1));
    struct Case {
        const char* name;
        CWnd* wnd;
        BOOL pane;
        int row, col;
    };
    const Case cases[] = {
        { "top left", splitter.GetPane(0, 0), TRUE, 0, 0 },
        { "top right", splitter.GetPane(0, 1), TRUE, 0, 1 },
        { "bottom left", splitter.GetPane(1, 0), TRUE, 1, 0 },
        { "bottom right", splitter.GetPane(1, 1), TRUE, 1, 1 },
        { "frame", &frame, FALSE, -1, -1 },
        { "child past the columns", &beyond, FALSE, -1, -1 },
        { "window in a pane", &inner, FALSE, -1, -1 },
        { "none", nullptr, FALSE, -1, -1 },
    };
    for (const Case& c : cases) {
        // No pane has row or column -1, so for the refused windows the checks below show that no
        // position was reported.
        int row = -1, col = -1;
        EXPECT_EQ(splitter.IsChildPane(c.wnd, &row, &col), c.pane) << c.name;
        EXPECT_EQ(row, c.row) << c.name;
        EXPECT_EQ(col, c.col) << c.name;
    }
    inner.DestroyWindow();
    beyond.DestroyWindow();
    frame.DestroyWindow();
    ProcessPending();
}

TEST(SplitterTest, PanesShareTheScrollBarsOfTheirColumnAndRow)
{
    TwoByTwo made;
    ASSERT_TRUE(made.Make(WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
    RecordingWnd& frame = made.frame;
    CSplitterWnd& splitter = made.splitter;
    auto& panes = made.panes;
    splitter.RecalcLayout();
    for (auto& row : panes)
        for (PatternView* v : row) {
            // 1000 by 1000 is larger than any pane in a 400 by 300 frame, so each shared bar has
            // something to scroll.
            v->SetScrollSizes(MM_TEXT, CSize(1000, 1000));
            v->SendMessage(WM_INITIALUPDATE);
        }
    ProcessPending();

    // No pane has bars of its own: its client area is all of it.
    for (auto& row : panes)
        for (PatternView* v : row) {
            CRect window, client;
            v->GetWindowRect(&window);
            v->GetClientRect(&client);
            EXPECT_TRUE(v->GetWidget()->findChildren<QScrollBar*>().isEmpty());
            // Four pixels of difference leave room for a border but not for a scroll bar.
            EXPECT_LE(window.Width() - client.Width(), 4);
            EXPECT_LE(window.Height() - client.Height(), 4);
        }
    // One horizontal bar under each column, one vertical bar beside each row.
    const auto bars = splitter.GetWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(bars.size(), 4);
    QScrollBar* under[2] = {};
    QScrollBar* beside[2] = {};
    for (QScrollBar* bar : bars) {
        EXPECT_TRUE(bar->isEnabled()); // the panes need them
        for (int k = 0; k < 2; ++k) {
            CRect pane;
            // The diagonal panes are enough: pane (0, 0) gives the left edge of column 0 and the
            // top of row 0, and pane (1, 1) does the same for column 1 and row 1.
            panes[k][k]->GetWindowRect(&pane);
            // GetWindowRect answers in screen coordinates, while a bar's position is relative to
            // the splitter's widget.
            splitter.ScreenToClient(&pane);
            if (bar->orientation() == Qt::Horizontal && bar->x() == pane.left)
                under[k] = bar;
            if (bar->orientation() == Qt::Vertical && bar->y() == pane.top)
                beside[k] = bar;
        }
    }
    ASSERT_TRUE(under[0] && under[1] && beside[0] && beside[1]);
    CRect left;
    panes[1][0]->GetWindowRect(&left);
    splitter.ScreenToClient(&left);
    EXPECT_EQ(under[0]->width(), left.Width());
    EXPECT_GE(under[0]->y(), left.bottom);

    // A page to the right in the first column scrolls both its panes, and
    // only those; the bar shows where they went.
    test_support::UserClick(
        under[0], QPoint(under[0]->width() - under[0]->height() - 3, under[0]->height() / 2));
    ProcessPending();
    int mapMode = 0;
    CSize total, page, line;
    panes[0][0]->GetDeviceScrollSizes(mapMode, total, page, line);
    ASSERT_GT(page.cx, 0);
    for (int r = 0; r < 2; ++r) {
        ASSERT_FALSE(panes[r][0]->hScrolls.empty()) << r;
        // SB_PAGEDOWN has the same value as SB_PAGERIGHT, so it stands for a page to the right on
        // a horizontal bar.
        EXPECT_EQ(panes[r][0]->hScrolls.front().first, UINT(SB_PAGEDOWN)) << r;
        EXPECT_EQ(panes[r][0]->GetScrollPos(SB_HORZ), page.cx) << r;
        EXPECT_EQ(panes[r][0]->GetScrollPosition().x, page.cx) << r;
        // The second column has a bar of its own, so its panes must not even be told about this
        // scroll.
        EXPECT_TRUE(panes[r][1]->hScrolls.empty()) << r;
        EXPECT_EQ(panes[r][1]->GetScrollPos(SB_HORZ), 0) << r;
    }
    EXPECT_EQ(under[0]->value(), page.cx);
    EXPECT_EQ(under[1]->value(), 0);

    // The second row's bar moves the second row.
    test_support::UserClick(
        beside[1], QPoint(beside[1]->width() / 2, beside[1]->height() - beside[1]->width() - 3));
    ProcessPending();
    for (int c = 0; c < 2; ++c) {
        EXPECT_GT(panes[1][c]->GetScrollPos(SB_VERT), 0) << c;
        EXPECT_EQ(panes[0][c]->GetScrollPos(SB_VERT), 0) << c;
        EXPECT_TRUE(panes[0][c]->vScrolls.empty()) << c;
    }
    frame.DestroyWindow();
    ProcessPending();
}

// Each pane reads the bar of its row and column as the splitter is now: a
// pane made by a split takes the new row's or column's bar (made after the
// pane), and a pane whose id changes reads the bars of its new place.
TEST(SplitterTest, PanesReadTheBarsOfTheirPlaceAfterSplitsAndNewIds)
{
    RecordingWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPED | WS_VISIBLE,
        CRect(CPoint(50, 50), CSize(400, 300)), nullptr, 0));
    CDocument document;
    CCreateContext context;
    context.m_pCurrentDoc = &document;
    context.m_pNewViewClass = RUNTIME_CLASS(PatternView);
    CSplitterWnd splitter;
    ASSERT_TRUE(splitter.Create(&frame, 2, 2, CSize(10, 10), &context,
        WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT));
    // Gives a pane the same oversized extent as the others, or returns null when the window is not
    // a PatternView.
    auto prepare = [](CWnd* wnd) {
        auto* v = dynamic_cast<PatternView*>(wnd);
        if (v) {
            v->SetScrollSizes(MM_TEXT, CSize(1000, 1000));
            v->SendMessage(WM_INITIALUPDATE);
        }
        return v;
    };
    PatternView* first = prepare(splitter.GetPane(0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetScrollPosition(), CPoint(0, 0)); // read before the splits
    ASSERT_TRUE(splitter.SplitRow(120));
    ASSERT_TRUE(splitter.SplitColumn(170));
    ProcessPending();
    PatternView* panes[2][2] = {};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            // The sum is 0 for the top left pane alone, which was prepared before the splits and
            // is not set up again.
            panes[r][c] = r + c == 0 ? first : prepare(splitter.GetPane(r, c));
            ASSERT_NE(panes[r][c], nullptr) << r << "," << c;
            // The splitter's bars serve every pane; none has bars of its own.
            EXPECT_TRUE(panes[r][c]->GetWidget()->findChildren<QScrollBar*>().isEmpty())
                << r << "," << c;
        }
    ASSERT_EQ(splitter.GetWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly).size(), 4);
    // Each row and column scrolled to a place of its own.
    panes[1][0]->ScrollToPosition(CPoint(0, 50));
    // This sets column 1 to x = 30, and the line before set row 1 to y = 50. The bottom right pane
    // was not scrolled itself, yet reads (30, 50) because it shares both bars.
    panes[0][1]->ScrollToPosition(CPoint(30, 0));
    struct Case {
        const char* name;
        int row, col;
        CPoint position;
    };
    const Case cases[] = {
        { "top left", 0, 0, CPoint(0, 0) },
        { "top right", 0, 1, CPoint(30, 0) },
        { "bottom left", 1, 0, CPoint(0, 50) },
        { "bottom right", 1, 1, CPoint(30, 50) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(panes[c.row][c.col]->GetScrollPosition(), c.position) << c.name;

    // The top left and bottom right panes trade places by their ids.
    const int topLeft = splitter.IdFromRowCol(0, 0);
    const int bottomRight = splitter.IdFromRowCol(1, 1);
    // Parks the first pane on an unused id, 255 past the first one (15 * 16 + 15), so that no two
    // panes hold the same id while they are exchanged.
    panes[0][0]->SetDlgCtrlID(splitter.IdFromRowCol(15, 15));
    panes[1][1]->SetDlgCtrlID(topLeft);
    panes[0][0]->SetDlgCtrlID(bottomRight);
    EXPECT_EQ(panes[0][0]->GetScrollPosition(), CPoint(30, 50));
    EXPECT_EQ(panes[1][1]->GetScrollPosition(), CPoint(0, 0));
    // A pane whose id is no pane's has bars of its own, at the start.
    panes[0][0]->SetDlgCtrlID(splitter.IdFromRowCol(15, 15));
    EXPECT_EQ(panes[0][0]->GetScrollPosition(), CPoint(0, 0));
    panes[0][0]->SetDlgCtrlID(bottomRight);
    // The position stayed with the bars of that row and column, so the pane finds (30, 50) again
    // on its return.
    EXPECT_EQ(panes[0][0]->GetScrollPosition(), CPoint(30, 50));
    frame.DestroyWindow();
    ProcessPending();
}

} // namespace

namespace {

// Cursors and the pointer.

TEST_F(ViewTest, CursorsLoadOnceAndUnknownOnesAreRefused)
{
    const HCURSOR cross = LoadCursor(4243);
    ASSERT_NE(cross, nullptr);
    // Loading the same id again must give the same handle, since callers compare cursors by
    // handle.
    EXPECT_EQ(LoadCursor(4243), cross);
    EXPECT_EQ(LoadCursor(4), nullptr);
    EXPECT_EQ(LoadCursor(4), nullptr) << "refused again";
    EXPECT_EQ(LoadCursor(4243), cross) << "after a refusal";
    EXPECT_NE(LoadStandardCursor(IDC_ARROW), nullptr);
    EXPECT_EQ(LoadStandardCursor(IDC_ARROW), LoadStandardCursor(IDC_ARROW));
    // An id that LoadCursor knows is not thereby a standard cursor; the two functions keep
    // separate sets.
    EXPECT_EQ(LoadStandardCursor(4243), nullptr);

    // SetCursor returns the cursor it replaces, which is put back at the end so that later tests
    // do not inherit this one.
    const HCURSOR before = SetCursor(cross);
    EXPECT_EQ(GetCursor(), cross);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(15, 15));
    // ShowCursor keeps a count and returns its new value: from 0 it drops to -1, which hides the
    // cursor, and TRUE brings it back to 0, which shows it again.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);
    SetCursor(before);
}

// Setting the cursor it already shows leaves it on top; a cursor something
// else put on top in between is replaced, as by any other.
TEST_F(ViewTest, TheCursorSetAgainReplacesWhatElseWasPutOnTop)
{
    const HCURSOR cross = LoadCursor(4243);
    ASSERT_NE(cross, nullptr);
    const HCURSOR before = SetCursor(LoadStandardCursor(IDC_ARROW));
    SetCursor(cross);
    SetCursor(cross);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(15, 15));
    // Changes the shape behind SetCursor's back. GetCursor's idea of the cursor is then still
    // cross, so the next call must look at what is really on top and not skip the work because the
    // handle is unchanged.
    QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    SetCursor(cross);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(15, 15));
    SetCursor(before);
}

TEST_F(ViewTest, TheViewSetsThePointerShapeBeforeEachMoveOverIt)
{
    view->SetScrollSizes(MM_TEXT, CSize(1000, 100));
    view->shape = LoadCursor(1001);
    // Starts from a different cursor, so that the check after the click can pass only if the view
    // was asked and set its shape.
    SetCursor(LoadStandardCursor(IDC_WAIT));
    test_support::UserClick(view->GetWidget(), QPoint(30, 30));
    EXPECT_EQ(GetCursor(), view->shape);

    // The height of 100 fits, so the horizontal bar is the only one to be found.
    QScrollBar* hbar = view->GetWidget()->findChild<QScrollBar*>();
    ASSERT_NE(hbar, nullptr);
    view->shape = nullptr;
    test_support::UserMove(hbar, QPoint(hbar->width() / 2, hbar->height() / 2));
    EXPECT_EQ(GetCursor(), LoadStandardCursor(IDC_ARROW)) << "the default is the arrow";
    // The click brings two requests, one for the move to the point and one for the press. The move
    // over the bar adds a third, marked HTHSCROLL.
    EXPECT_EQ(view->cursorAsks,
        (std::vector<std::pair<UINT, UINT>> { { HTCLIENT, WM_MOUSEMOVE },
            { HTCLIENT, WM_LBUTTONDOWN }, { HTHSCROLL, WM_MOUSEMOVE } }));

    // Not while a window holds the capture.
    view->cursorAsks.clear();
    view->SetCapture();
    test_support::UserMove(view->GetWidget(), QPoint(40, 30));
    EXPECT_TRUE(view->cursorAsks.empty());
}

TEST_F(ViewTest, SetCursorPosMovesTheStandInPointerAndSendsAMove)
{
    // The rest relies on a pointer drawn into the window's image, which is used where the real one
    // cannot be moved.
    ASSERT_FALSE(CanMovePointer()) << "the tests run without a windowing system";
    view->SetScrollSizes(MM_TEXT, CSize(150, 100));
    const QImage picture = Redrawn();
    CPoint at(40, 50);
    // SetCursorPos takes screen coordinates, while the checks on the image use client ones.
    view->ClientToScreen(&at);
    view->moves.clear();
    ASSERT_TRUE(SetCursorPos(at.x, at.y));
    POINT now {};
    ASSERT_TRUE(GetCursorPos(&now));
    EXPECT_EQ(CPoint(now), at);
    EXPECT_EQ(GetStandInPointerWindow(), handle);
    const QImage withPointer = Client(*view);
    EXPECT_NE(withPointer.pixel(40, 50), picture.pixel(40, 50)) << "the tip is at the position";
    // The pixel just left of the tip is unchanged, so the pointer is drawn from its position to
    // the right and not centred on it.
    EXPECT_EQ(withPointer.pixel(39, 50), picture.pixel(39, 50));
    // The move arrives through the event loop rather than inside SetCursorPos, so the test has to
    // wait for it.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !view->moves.empty(); }));
    EXPECT_EQ(view->moves.back(), CPoint(40, 50));
    EXPECT_EQ(GetStandInPointerWindow(), handle) << "its own move keeps it";

    // Painting under it and the real pointer moving take nothing from the
    // picture.
    view->Invalidate(TRUE);
    view->UpdateWindow();
    test_support::UserMove(view->GetWidget(), QPoint(10, 10));
    ProcessPending();
    EXPECT_EQ(GetStandInPointerWindow(), nullptr);
    EXPECT_EQ(Difference(Client(*view), picture), "none");
}

} // namespace
