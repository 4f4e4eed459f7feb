// What a window handler leaves for when it is done: the paint request of a
// window it invalidated and the check of the status panes it changed. Each is
// taken once the handler returns, or as a loop the handler runs turns, and
// posts nothing when the handler has put things back itself (painted the
// window, set a pane's text back).
#include "wnd_test_support.h"
#include "../support/event_types.h"

#include "platform/control_bar.h"
#include "platform/frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

namespace {

constexpr UINT kRunMessage = WM_USER + 40;

// A window whose handler of kRunMessage runs the test's code.
class HandlerWnd : public CWnd {
public:
    std::function<void()> run;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunMessage) {
            if (run)
                run();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

using test_support::EventTypes;

class HandlerWorkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(
            nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 500, 400)));
        static const UINT indicators[] = { ID_SEPARATOR, ID_SEPARATOR };
        ASSERT_TRUE(statusBar.Create(frame));
        ASSERT_TRUE(statusBar.SetIndicators(indicators, 2));
        statusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 0);
        statusBar.SetPaneText(0, "Ready");
        ASSERT_TRUE(painted.Create(
            nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 70, 50), frame, 1));
        ASSERT_TRUE(handler.Create(
            nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(80, 10, 90, 20), frame, 2));
        painted.paint = [](CPaintDC& dc) { dc.FillSolidRect(0, 0, 60, 40, RGB(0, 128, 255)); };
        ProcessPending();
        painted.paints = 0;
        labels = statusBar.GetWidget()->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        ASSERT_EQ(labels[0]->text(), "Ready");
        painted.GetWidget()->installEventFilter(&paintedEvents);
        statusBar.GetWidget()->installEventFilter(&barEvents);
    }

    void TearDown() override
    {
        painted.GetWidget()->removeEventFilter(&paintedEvents);
        statusBar.GetWidget()->removeEventFilter(&barEvents);
        painted.DestroyWindow();
        handler.DestroyWindow();
        frame->DestroyWindow();
        ProcessPending();
    }

    // Runs `code` inside the handler of a posted message, delivered without
    // a turn of the event loop, so that what the test sees next is what the
    // handler's end left.
    void InHandler(std::function<void()> code)
    {
        handler.run = std::move(code);
        handler.PostMessage(kRunMessage);
        QCoreApplication::sendPostedEvents(handler.GetWidget());
        handler.run = nullptr;
    }

    CFrameWnd* frame = nullptr;
    CStatusBar statusBar;
    RecordingWnd painted;
    HandlerWnd handler;
    QList<QLabel*> labels;
    EventTypes paintedEvents;
    EventTypes barEvents;
};

// A handler that paints the window it invalidated leaves no paint request;
// one that does not has the request posted as it returns, and the paint
// follows with the events already posted; one that runs a loop (the Esc
// watch of a long redraw) has the window painted in that loop.
TEST_F(HandlerWorkTest, AWindowInvalidatedInAHandlerIsPaintedOnce)
{
    struct Case {
        const char* name;
        bool updateNow; // the handler paints at once (UpdateWindow)
        bool loopInside; // the handler runs the event loop after the invalidation
    };
    const Case cases[] = {
        { "painted by the handler", true, false },
        { "left for the loop", false, false },
        { "painted in a loop the handler runs", false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        painted.paints = 0;
        paintedEvents.count.clear();
        int paintsInside = -1;
        InHandler([&] {
            const CRect part(5, 5, 25, 15);
            painted.InvalidateRect(&part, FALSE);
            if (c.updateNow)
                painted.UpdateWindow();
            if (c.loopInside) {
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
            }
            paintsInside = painted.paints;
        });
        EXPECT_EQ(paintsInside, c.updateNow || c.loopInside ? 1 : 0);
        // What the handler left posted is delivered now, without a turn.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(painted.paints, 1);
        EXPECT_EQ(paintedEvents.Posted(), c.updateNow ? 0 : 1);
        ProcessPending();
        EXPECT_EQ(painted.paints, 1);
        CRect left;
        EXPECT_FALSE(painted.GetUpdateRect(&left));
    }
}

// Pane texts changed inside a handler are checked as it returns, with no
// check posted: a text set and put back leaves the label as it was (and
// unpainted), a text that stays is shown at once; a loop the handler runs
// (the Esc watch of a long redraw) shows the text it has set meanwhile.
TEST_F(HandlerWorkTest, PaneTextsChangedInAHandlerAreCheckedAsItReturns)
{
    struct Case {
        const char* name;
        std::vector<const char*> before; // set before the loop the handler runs
        bool loopInside;
        std::vector<const char*> after; // set after it
        const char* shownInside; // the label in the loop; null: no loop
        const char* shownAfter; // the label once the handler is done
        bool repainted;
    };
    const Case cases[] = {
        { "prompt shown and put back", { "Redrawing", "Ready" }, false, {}, nullptr, "Ready",
            false },
        { "a prompt that stays", { "Select an object" }, false, {}, nullptr, "Select an object",
            true },
        { "prompt shown during a loop and put back", { "Redrawing" }, true, { "Ready" },
            "Redrawing", "Ready", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        statusBar.SetPaneText(0, "Ready");
        // The check the last case's new hints ask for, and what it posts.
        ProcessPending();
        ProcessPending();
        ASSERT_EQ(labels[0]->text(), "Ready");
        EventTypes labelEvents;
        labels[0]->installEventFilter(&labelEvents);
        barEvents.count.clear();
        QString inside;
        InHandler([&] {
            for (const char* text : c.before)
                statusBar.SetPaneText(0, text);
            if (c.loopInside) {
                QCoreApplication::processEvents();
                inside = labels[0]->text();
            }
            for (const char* text : c.after)
                statusBar.SetPaneText(0, text);
        });
        if (c.shownInside) {
            EXPECT_EQ(inside.toStdString(), c.shownInside);
        }
        EXPECT_EQ(labels[0]->text().toStdString(), c.shownAfter);
        EXPECT_EQ(barEvents.Posted(), 0);
        ProcessPending();
        labels[0]->removeEventFilter(&labelEvents);
        EXPECT_EQ(labels[0]->text().toStdString(), c.shownAfter);
        EXPECT_EQ(statusBar.GetPaneText(0), c.shownAfter);
        EXPECT_EQ(labelEvents.count[QEvent::Paint] > 0, c.repainted);
    }
}

} // namespace
