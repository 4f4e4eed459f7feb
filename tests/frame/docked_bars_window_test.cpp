// The main window's docked bars as a person sees them: a docked bar shows a
// grip at its leading end and nothing else of a title (no name, no buttons),
// and its row is as tall as the bar; floated, it has a caption with its name
// and a close button.
#include "../support/drawing_window.h"
#include "platform/control_bar.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

QDockWidget* DockOf(CControlBar& bar)
{
    for (QWidget* w = bar.GetWidget(); w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w))
            return dock;
    return nullptr;
}

// The title strip's buttons that show.
int ShownButtons(QWidget* title)
{
    int n = 0;
    for (QAbstractButton* b : title->findChildren<QAbstractButton*>())
        n += b->isVisible() ? 1 : 0;
    return n;
}

class DockedBars : public test_support::DrawingWindowTest { };

TEST_F(DockedBars, ADockedBarShowsAGripOnlyAndItsRowIsAsTallAsTheBar)
{
    struct Case {
        const char* name;
        CControlBar* bar;
        bool across; // docked along the top
    } cases[] = {
        { "Standard", &frame->GetStandardBar(), true },
        { "Property", &frame->GetPropertyBar(), true },
        { "Command", &frame->GetCommandBar(), false },
    };
    for (const Case& c : cases) {
        QDockWidget* dock = DockOf(*c.bar);
        ASSERT_TRUE(dock) << c.name;
        ASSERT_FALSE(dock->isFloating()) << c.name;
        QWidget* title = dock->titleBarWidget();
        ASSERT_TRUE(title) << c.name;
        EXPECT_EQ(ShownButtons(title), 0) << c.name;
        QWidget* bar = c.bar->GetWidget();
        if (c.across) {
            EXPECT_LE(title->width(), 8) << c.name;
            EXPECT_EQ(dock->height(), bar->height()) << c.name;
            EXPECT_EQ(bar->y(), 0) << c.name;
        } else {
            EXPECT_LE(title->height(), 8) << c.name;
            EXPECT_EQ(dock->width(), bar->width()) << c.name;
        }
    }
}

TEST_F(DockedBars, AFloatingBarHasACaptionAndACloseButtonThatHidesIt)
{
    CControlBar& bar = frame->GetStandardBar();
    frame->FloatControlBar(&bar, CPoint(200, 200));
    test_support::LetTheLoopRun();
    QDockWidget* dock = DockOf(bar);
    ASSERT_TRUE(dock && dock->isFloating());
    QWidget* title = dock->titleBarWidget();
    ASSERT_TRUE(title);
    EXPECT_GE(title->height(), title->fontMetrics().height());
    EXPECT_GT(title->width(), title->fontMetrics().horizontalAdvance("Standard"));
    EXPECT_LE(title->y(), 2); // across the top
    EXPECT_GT(title->width(), 3 * title->height());
    ASSERT_EQ(ShownButtons(title), 1);
    test_support::UserPressButton(title->findChildren<QAbstractButton*>().front());
    test_support::LetTheLoopRun();
    EXPECT_FALSE(bar.IsWindowVisible());

    // Docked again: the grip alone.
    frame->ShowControlBar(&bar, TRUE, FALSE);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    test_support::LetTheLoopRun();
    ASSERT_FALSE(dock->isFloating());
    EXPECT_EQ(ShownButtons(dock->titleBarWidget()), 0);
    EXPECT_LE(dock->titleBarWidget()->width(), 8);
}

} // namespace
