// A click that selects a line in the real main frame: the drawing window
// paints itself inside the click and the redraw prompt is shown and put back
// there, so the click leaves no paint request and no status pane check
// posted; the prompt line and the point count show what the frame holds, and
// the window what a full redraw shows.
#include "../support/drawing_window.h"
#include "../support/event_types.h"
#include "geometry/type_codes.h"
#include "platform/control_bar.h"

#include <QEvent>
#include <QLabel>

#include <map>
#include <string>

namespace {

constexpr WORD kObjectSelect = 10000;
constexpr WORD kRegenerateAllViews = 10350;

using test_support::EventTypes;

class ClickPrompt : public test_support::DrawingWindowTest { };

TEST_F(ClickPrompt, AClickThatSelectsALineLeavesThePromptLineAndPostsNoCheck)
{
    CPoint3D first[2] = { CPoint3D(100, 100, 0), CPoint3D(300, 100, 0) };
    CPoint3D second[2] = { CPoint3D(100, 200, 0), CPoint3D(300, 200, 0) };
    const int ids[2] = { NewEntity(kLineType, first, 2), NewEntity(kLineType, second, 2) };
    ASSERT_TRUE(ids[0] && ids[1]);
    Command(kObjectSelect);
    QApplication::processEvents();
    // The lines came behind the window's back: Regenerate All Views from
    // the menu draws them.
    Command(kRegenerateAllViews);
    QApplication::processEvents();
    const QPoint at[2] = { WidgetAt(CPoint3D(200, 100, 0)), WidgetAt(CPoint3D(200, 200, 0)) };
    // The first click brings the mouse into the window and selects a line.
    Click(at[0]);
    QApplication::processEvents();
    QApplication::processEvents();
    const QList<QLabel*> labels = frame->GetStatusBar().GetWidget()->findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 2);

    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE("click " + std::to_string(step));
        EventTypes viewEvents;
        EventTypes barEvents;
        widget->installEventFilter(&viewEvents);
        frame->GetStatusBar().GetWidget()->installEventFilter(&barEvents);
        const CString prompt = frame->GetPromptText();
        Click(at[step % 2]);
        QApplication::processEvents();
        QApplication::processEvents();
        widget->removeEventFilter(&viewEvents);
        frame->GetStatusBar().GetWidget()->removeEventFilter(&barEvents);

        int selected = 0;
        ASSERT_EQ(doc->CountSelected(), 1);
        ASSERT_TRUE(doc->GetFirstSelectedId(&selected));
        EXPECT_EQ(selected, ids[step % 2]);
        // The redraw prompt went and the command's prompt stands again.
        EXPECT_EQ(frame->GetPromptText(), prompt);
        EXPECT_EQ(labels[0]->text().toStdString(), std::string(frame->GetPromptText().GetString()));
        EXPECT_EQ(
            labels[1]->text().toStdString(), std::string(frame->GetPointCountText().GetString()));
        EXPECT_EQ(viewEvents.Posted(), 0) << "a paint request or message reached the window";
        EXPECT_EQ(barEvents.Posted(), 0) << "a check of the panes was posted";
        const QImage shown = Shown();
        // What a full redraw draws: Regenerate All Views from the menu.
        Command(kRegenerateAllViews);
        EXPECT_EQ(shown, Shown());
    }
}

} // namespace
