// The drawing window's scroll-bar tool bar in the real window: at the left
// end of the horizontal scroll bar, its buttons giving their commands to the
// drawing window, gone when the window is narrower than twice the bar and
// while the scroll bars are hidden.
#include "../support/drawing_window.h"
#include "frame/child_frame.h"

#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each test reaches the widgets afresh from the view: its parent frame gives the splitter, and the
// splitter gives both the tool bar and the shared horizontal scroll bar. A resize, a button press
// or a command is followed by a run of the event loop, so that layout and command handling are
// done before the checks. Positions of the two widgets are then compared directly with each other.
constexpr WORD kScrollBars = 10321;

class ScrollBarToolBar : public test_support::DrawingWindowTest {
protected:
    CKrdFrame* DrawingFrame() const { return dynamic_cast<CKrdFrame*>(view->GetParentFrame()); }
    CKrdSplitterWnd& Splitter() const { return DrawingFrame()->GetSplitter(); }
    QWidget* Bar() const { return Splitter().GetToolBar(); }
    QScrollBar* Horizontal() const
    {
        ScrollBarState* state = Splitter().GetSharedScrollBar(view, SB_HORZ);
        return state ? state->widget : nullptr;
    }
    QToolButton* Button(int index) const
    {
        // QList::value gives a null pointer for an index past the end, so a missing button can be
        // caught with an ASSERT.
        return Bar() ? Bar()->findChildren<QToolButton*>().value(index) : nullptr;
    }
    void WindowWidth(int width)
    {
        QMdiSubWindow* sub = DrawingFrame()->GetSubWindow();
        sub->showNormal();
        sub->resize(width, 400);
        test_support::LetTheLoopRun();
    }
};

TEST_F(ScrollBarToolBar, LiesAtTheLeftEndOfTheHorizontalScrollBar)
{
    ASSERT_TRUE(Bar());
    QScrollBar* bar = Horizontal();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(Bar()->isVisible());
    // QRect::right() is left + width - 1, hence the + 1: a bar at 0 and 100 wide has right() 99,
    // and the scroll bar must start at 100.
    EXPECT_EQ(Bar()->geometry().right() + 1, bar->geometry().left());
    EXPECT_EQ(Bar()->y(), bar->y());
    EXPECT_EQ(Bar()->height(), bar->height());
    EXPECT_EQ(Bar()->findChildren<QToolButton*>().size(), 5);
}

TEST_F(ScrollBarToolBar, DisplayGridFromItsButton)
{
    const BOOL before = doc->GetShowGrid();
    ASSERT_TRUE(Button(1));
    test_support::UserPressButton(Button(1));
    test_support::LetTheLoopRun();
    EXPECT_NE(doc->GetShowGrid(), before);
    EXPECT_EQ(Button(1)->isChecked(), doc->GetShowGrid() != FALSE);
    test_support::UserPressButton(Button(1));
    test_support::LetTheLoopRun();
    EXPECT_EQ(doc->GetShowGrid(), before);
    EXPECT_EQ(Button(1)->isChecked(), doc->GetShowGrid() != FALSE);
}

TEST_F(ScrollBarToolBar, ANarrowWindowShowsNoToolBarAndTheWholeScrollBar)
{
    const int width = Splitter().ToolBarWidth();
    ASSERT_GT(width, 0);
    // For a tool bar of 100 pixels this makes a window of 160, below the 200 of twice the bar. The
    // ASSERT_LT below checks that premise on the scroll bar itself.
    WindowWidth(width + 60);
    QScrollBar* bar = Horizontal();
    ASSERT_TRUE(bar);
    ASSERT_LT(bar->width(), 2 * width); // the whole scroll bar
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_EQ(bar->x(), 0);

    WindowWidth(4 * width + 60);
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(Bar()->geometry().right() + 1, Horizontal()->x());
}

TEST_F(ScrollBarToolBar, HidesWithTheScrollBars)
{
    ASSERT_TRUE(Bar()->isVisible());
    Command(kScrollBars);
    test_support::LetTheLoopRun();
    EXPECT_FALSE(Bar()->isVisible());
    Command(kScrollBars);
    test_support::LetTheLoopRun();
    EXPECT_TRUE(Bar()->isVisible());
}

} // namespace
