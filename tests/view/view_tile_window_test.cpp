// Window > Tessaly Tile in a real main window: the drawing's windows laid out
// as tiles of the default layout, windows made for empty tiles and closed past
// the last one, and the tiles found again after the main window changes size.
#include "../support/drawing_window.h"
#include "../support/modal_answer.h"
#include "geometry/view_tiling.h"
#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/mdi.h"
#include "platform/profile.h"
#include "platform/wnd_widget.h"
#include "view/default_views_dlg.h"
#include "view/krd_zoom.h"

#include <QComboBox>

#include <QApplication>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <vector>

namespace {

using test_support::DrawingWindowTest;

// Menu command ids as the tests send them: kTile and kArrangeTiles go through the fixture's
// Command, kNewWindow goes to the main frame as a WM_COMMAND.
constexpr WORD kTile = 10353;
constexpr WORD kArrangeTiles = 10049;
constexpr WORD kNewWindow = 57648;

// Drives tiling through menu commands and reads the outcome back from the document's view list,
// each view's tile index and the geometry of its MDI window. The document, first view, main frame
// and application object come from DrawingWindowTest.
class TileWindow : public DrawingWindowTest {
protected:
    // The tile command carries no layout number, so the layout has to be in app->defaultTile
    // before the command is sent. Events are then processed so that posted window work is done
    // before a test reads sizes or counts.
    void Tile(int layout)
    {
        app->defaultTile = layout;
        Command(kTile);
        QApplication::processEvents();
    }
    // Gives null when the port is not a CKrdView or its parent frame is not an MDI child. Placed
    // and the tests use the result unchecked, so they must pass drawing views that sit in a child
    // window.
    static CMDIChildWnd* FrameOf(CViewPort* port)
    {
        auto* v = dynamic_cast<CKrdView*>(port);
        return v ? dynamic_cast<CMDIChildWnd*>(v->GetParentFrame()) : nullptr;
    }
    static CRect Placed(CViewPort* port)
    {
        // The far edges are computed from width and height because QRect::right() and bottom() are
        // one less than left + width and top + height. A window at 0 with width 300 gives right
        // 300 here, where QRect::right() would give 299.
        const QRect r = FrameOf(port)->GetSubWindow()->geometry();
        return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
    // Searches by the index stored in the view, not by position on the screen. The first match
    // wins, and null means that no view holds that tile.
    CViewPort* ViewInTile(int tile) const
    {
        for (CViewPort* port : doc->GetViews())
            if (auto* v = dynamic_cast<CKrdView*>(port); v && v->GetTileIndex() == tile)
                return port;
        return nullptr;
    }
    void OpenWindows(int count)
    {
        // Events are processed after each command, so one window has settled before the next is
        // asked for.
        for (int i = 0; i < count; ++i) {
            frame->SendMessage(WM_COMMAND, MAKEWPARAM(kNewWindow, 0));
            QApplication::processEvents();
        }
    }
    CViewPort* first = nullptr;
};

// With a drawing area of 900 by 600, the large tile is expected at (0, 200, 900, 600), and the two
// small ones are 200 high and start at x 0 and x 450.
TEST_F(TileWindow, AThreeTileLayoutMakesTwoViewsEachAtItsTilesScale)
{
    // Remembered before tiling, because the view that was active must still be the active one once
    // two more windows have been made.
    first = doc->GetActiveView();
    const CRect area = frame->GetMdiClientRect();
    Tile(3);
    ASSERT_EQ(doc->GetViews().size(), 3u);
    EXPECT_EQ(doc->GetActiveView(), first);
    EXPECT_EQ(frame->MDIGetActive(), FrameOf(first));
    // The view that was active takes the last tile, index 2, which is the large one at full scale;
    // the new windows fill tiles 0 and 1.
    EXPECT_EQ(view->GetTileIndex(), 2);
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 1.0);
    EXPECT_EQ(Placed(first), CRect(0, area.Height() / 3, area.Width(), area.Height()));
    for (int tile = 0; tile < 2; ++tile) {
        auto* small = dynamic_cast<CKrdView*>(ViewInTile(tile));
        ASSERT_TRUE(small) << tile;
        EXPECT_NE(small, view);
        EXPECT_DOUBLE_EQ(small->GetZoomFactor(), 0.5);
        // Small tiles go without scroll bars; a view starts with this flag at 1.
        EXPECT_EQ(small->GetScrollBarFlag(), 0);
        EXPECT_EQ(Placed(small).Height(), area.Height() / 3);
    }
    EXPECT_EQ(Placed(ViewInTile(0)).left, 0);
    EXPECT_EQ(Placed(ViewInTile(1)).left, area.Width() / 2);
}

TEST_F(TileWindow, AOneTileLayoutMaximizesTheActiveViewAndClosesTheOthers)
{
    OpenWindows(2);
    ASSERT_EQ(doc->GetViews().size(), 3u);
    // Read only after the new windows are open, since opening them may change which view is
    // active, and it is the active one that must survive.
    CViewPort* active = doc->GetActiveView();
    Tile(0);
    ASSERT_EQ(doc->GetViews().size(), 1u);
    EXPECT_EQ(doc->GetViews()[0], active);
    // A single tile is shown by maximizing the child window, so its zoomed state is checked
    // instead of a rectangle.
    EXPECT_TRUE(FrameOf(active)->IsZoomed());
}

TEST_F(TileWindow, MoreViewsThanTilesCloseTheExtraOnes)
{
    // Three new windows and the one already open make four, two more than layout 2 has tiles.
    OpenWindows(3);
    ASSERT_EQ(doc->GetViews().size(), 4u);
    Tile(2);
    EXPECT_EQ(doc->GetViews().size(), 2u);
    EXPECT_TRUE(ViewInTile(0));
    EXPECT_TRUE(ViewInTile(1));
}

TEST_F(TileWindow, AfterTheWindowsMoveEveryViewGoesBackToItsTile)
{
    Tile(4);
    ASSERT_EQ(doc->GetViews().size(), 3u);
    // The rectangles are kept in the order of GetViews and compared by index at the end, so the
    // check also relies on arranging leaving that order as it is.
    std::vector<CRect> tiles;
    for (CViewPort* port : doc->GetViews())
        tiles.push_back(Placed(port));
    // Each window gets the same rectangle, so none can pass by having stayed in its tile.
    for (CViewPort* port : doc->GetViews())
        FrameOf(port)->MoveFrame(5, 5, 200, 150);
    QApplication::processEvents();
    // Sent directly instead of through Tile, so defaultTile is not set again: the views must
    // return to the tiles they already have.
    Command(kArrangeTiles);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetViews().size(), 3u);
    for (std::size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(Placed(doc->GetViews()[i]), tiles[i]) << i;
}

TEST_F(TileWindow, ViewsAreNumberedByTheirTitlesAndCloseByNumber)
{
    Tile(3);
    ASSERT_EQ(doc->GetViews().size(), 3u);
    CKrdZoom zoom(doc);
    EXPECT_EQ(zoom.CountViews(), 3);
    const int active = zoom.GetActiveViewNumber();
    EXPECT_GT(active, 0);
    // A number that belongs to no view closes nothing and is reported as 0; a successful close
    // gives 1.
    EXPECT_EQ(zoom.CloseViewNumber(99), 0);
    // Picks a view that is not active: 2 when the active one is number 1, otherwise 1.
    const int other = active == 1 ? 2 : 1;
    EXPECT_EQ(zoom.CloseViewNumber(other), 1);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetViews().size(), 2u);
}

// The button of layout `layout` in the Default Views dialog shown as `w`.
QWidget* LayoutButton(QWidget* w, int layout)
{
    // The step from Qt widget to control goes through the dialog that owns the widget, then by
    // control id: layout 4 is IDC_FIRST_LAYOUT + 4. A failed cast at any step ends in null, which
    // the callers assert on.
    auto* top = dynamic_cast<WndWidget*>(w);
    auto* dialog = top ? dynamic_cast<CDialog*>(top->owner()) : nullptr;
    auto* control = dialog ? dynamic_cast<CDialogControl*>(
                        dialog->GetDlgItem(CDefaultViewsDlg::IDC_FIRST_LAYOUT + layout))
                           : nullptr;
    return control ? control->GetControlWidget() : nullptr;
}

// Whether the button shows inverted: its white ground and light tiles dark,
// most of it.
bool ShowsInverted(QWidget* button)
{
    // grab() renders the widget itself, so the result does not depend on other windows covering
    // it.
    const QImage shown = button->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
    // More than half of the pixels must be dark: a button of 100 by 40 needs at least 2001 of its
    // 4000. Exactly half, or an empty image, counts as not inverted.
    return dark * 2 > shown.width() * shown.height();
}

// Window > Tile Settings...: the layout chosen in the dialog becomes the
// default, is kept in the profile and tiles the windows at once.
TEST_F(TileWindow, TileSettingsChoosesTheDefaultAndTilesByIt)
{
    app->defaultTile = 0;
    int shown = 0;
    // These flags start at the opposite of what is expected, so the test also fails if the
    // callback never gets to set them.
    bool firstInverted = false;
    bool fourthInverted = true;
    bool movedInversion = false;
    // The answer has to be arranged before the command that opens the dialog. It captures the
    // local variables by reference, so they must outlive the dialog.
    test_support::WhenModalShown(
        "Tessaly Default Views",
        [&](QWidget* w) {
            QWidget* first = LayoutButton(w, 0);
            QWidget* fourth = LayoutButton(w, 4);
            // A fatal assertion here returns from the callback only, not from the test body.
            ASSERT_TRUE(first && fourth);
            firstInverted = ShowsInverted(first);
            fourthInverted = ShowsInverted(fourth);
            // The fourth layout: two small left of one large.
            test_support::UserClick(fourth, fourth->rect().center());
            // Both buttons are looked at again after the click, to show that the inversion moved
            // and was not merely added to a second button.
            movedInversion = ShowsInverted(fourth) && !ShowsInverted(first);
            test_support::UserPressButton(test_support::ButtonOf(w, "OK"));
        },
        &shown);
    Command(10048);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(firstInverted) << "the current default shows inverted";
    EXPECT_FALSE(fourthInverted);
    EXPECT_TRUE(movedInversion);
    EXPECT_EQ(app->defaultTile, 4);
    // The fallback is 0, so reading 4 proves that the value was really stored.
    EXPECT_EQ(GetProfileInt("Default Tile", "Tile", 0), 4);
    ASSERT_EQ(doc->GetViews().size(), 3u);
    EXPECT_EQ(view->GetTileIndex(), 2);
    EXPECT_EQ(doc->GetAutoTile(), 4);
}

// Cancel keeps the default and the windows as they were, whatever was
// pressed.
TEST_F(TileWindow, TileSettingsCancelledChangesNothing)
{
    // Starts from layout 2 and presses 7, so a choice that leaked through Cancel would show in the
    // default.
    app->defaultTile = 2;
    const std::size_t views = doc->GetViews().size();
    int shown = 0;
    bool currentInverted = false;
    test_support::WhenModalShown(
        "Tessaly Default Views",
        [&](QWidget* w) {
            QWidget* current = LayoutButton(w, 2);
            QWidget* other = LayoutButton(w, 7);
            ASSERT_TRUE(current && other);
            currentInverted = ShowsInverted(current);
            test_support::UserClick(other, other->rect().center());
            test_support::UserPressButton(test_support::ButtonOf(w, "Cancel"));
        },
        &shown);
    Command(10048);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(currentInverted);
    EXPECT_EQ(app->defaultTile, 2);
    // Here the fallback is -1, which is no layout number, so getting it back means the key is
    // absent.
    EXPECT_EQ(GetProfileInt("Default Tile", "Tile", -1), -1) << "nothing written";
    EXPECT_EQ(doc->GetViews().size(), views);
}

// A drawing laid out in tiles by Tile Settings follows the main window when
// it changes size: each view goes to its tile of the new drawing area
// without a command of the test's.
TEST_F(TileWindow, ResizingTheMainWindowTilesAnAutoTiledDrawingAgain)
{
    app->defaultTile = 0;
    test_support::WhenModalShown("Tessaly Default Views", [](QWidget* w) {
        QWidget* fourth = LayoutButton(w, 4);
        ASSERT_TRUE(fourth);
        test_support::UserClick(fourth, fourth->rect().center());
        test_support::UserPressButton(test_support::ButtonOf(w, "OK"));
    });
    Command(10048);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetAutoTile(), 4);
    ASSERT_EQ(doc->GetViews().size(), 3u);
    const CRect before = frame->GetMdiClientRect();

    frame->GetWidget()->resize(frame->GetWidget()->size() + QSize(-200, -120));
    test_support::LetTheLoopRun();
    const CRect area = frame->GetMdiClientRect();
    // The drawing area must have shrunk by just what the window did; otherwise the tile positions
    // below would not test a new size.
    ASSERT_EQ(area.Width(), before.Width() - 200);
    ASSERT_EQ(area.Height(), before.Height() - 120);
    ASSERT_EQ(doc->GetViews().size(), 3u);
    CPoint at[kMostTiles];
    int heights[kMostTiles] {}, widths[kMostTiles] {};
    double zooms[kMostTiles] {};
    // Expected places come from the layout function, given the new area. It returns the number of
    // tiles and fills one entry per tile; note that heights come before widths in the argument
    // list.
    const int count
        = ComputeTileLayoutIn(area.Width(), area.Height(), 4, at, heights, widths, zooms);
    ASSERT_EQ(count, 3);
    for (int tile = 0; tile < count; ++tile) {
        CViewPort* port = ViewInTile(tile);
        ASSERT_TRUE(port) << tile;
        EXPECT_EQ(Placed(port),
            CRect(at[tile].x, at[tile].y, at[tile].x + widths[tile], at[tile].y + heights[tile]))
            << tile;
    }
    // Checked against the area itself, independently of the computed layout: the large tile must
    // not stick out on the right.
    EXPECT_LE(Placed(ViewInTile(2)).right, area.Width());
}

} // namespace
