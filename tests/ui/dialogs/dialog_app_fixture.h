// A running program for the dialog tests: the application, the main frame
// with one drawing window, and helpers that act on a modal dialog while it
// is up, with typed keys as a person uses it (offscreen platform).
#pragma once

#include "../../support/drawing_window.h"
#include "../../support/user_fields.h"
#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/wnd_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>

// The modal dialog of ours that is up now, or null. It is made the active
// window first, as a click on it would.
inline CDialog* ShownModalDialog()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* widget = dynamic_cast<WndWidget*>(top);
        if (!widget || !widget->isVisible())
            continue;
        auto* dialog = dynamic_cast<CDialog*>(widget->owner());
        if (!dialog || !dialog->IsModalRunning())
            continue;
        if (!widget->isActiveWindow()) {
            widget->activateWindow();
            return nullptr;
        }
        return dialog;
    }
    return nullptr;
}

// The watches of WhenDialogShows still waiting; a test's end drops them.
inline std::vector<QPointer<QTimer>>& PendingDialogWatches()
{
    static std::vector<QPointer<QTimer>> watches;
    return watches;
}

// A watch still running at the end of a test waited for a dialog that
// never came: that fails the test.
inline void DropDialogWatches()
{
    for (QPointer<QTimer>& timer : PendingDialogWatches()) {
        if (timer && timer->isActive())
            ADD_FAILURE() << "a dialog the test waited for never showed";
        delete timer.data();
    }
    PendingDialogWatches().clear();
}

// Runs `act` on the next modal dialog that comes up (once). `seen` counts
// the dialogs acted on.
// `ready`, when given, says whether the dialog shown is the one to act on
// (else the watch goes on waiting).
inline void WhenDialogShows(std::function<void(CDialog&)> act, int* seen = nullptr,
    std::function<bool(CDialog&)> ready = {})
{
    auto* timer = new QTimer;
    PendingDialogWatches().emplace_back(timer);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, seen, ready] {
        CDialog* dialog = ShownModalDialog();
        if (!dialog || (ready && !ready(*dialog)))
            return;
        timer->stop();
        timer->deleteLater();
        if (seen)
            ++*seen;
        act(*dialog);
    });
    timer->start();
}

inline QLineEdit* EditOf(CDialog& dialog, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(id));
    if (!control)
        return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(control->GetControlWidget()))
        return edit;
    auto* combo = qobject_cast<QComboBox*>(control->GetControlWidget());
    return combo ? combo->lineEdit() : nullptr;
}

inline std::string TextOf(CDialog& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text.GetString();
}

// Goes into a field as a click does, takes what it holds with a drag over
// it, deletes that and types `text`.
inline void TypeInto(CDialog& dialog, int id, const char* text)
{
    QLineEdit* edit = EditOf(dialog, id);
    ASSERT_NE(edit, nullptr) << "control " << id;
    if (!edit->hasFocus())
        test_support::UserClickInto(edit);
    test_support::UserDragOverText(edit);
    test_support::UserKey(edit, Qt::Key_Delete);
    test_support::UserType(edit, text);
}

// Enter in the focused control: the default button (OK).
inline void PressEnter(CDialog& dialog)
{
    test_support::UserKey(dialog.GetWidget(), Qt::Key_Return);
}

inline void PressEscape(CDialog& dialog)
{
    test_support::UserKey(dialog.GetWidget(), Qt::Key_Escape);
}

// A click on a check box toggles it.
inline void ToggleCheck(CDialog& dialog, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(id));
    ASSERT_NE(control, nullptr) << "control " << id;
    test_support::UserPressButton(control->GetControlWidget());
}

// The application with its settings read, the main frame and a new drawing
// with its view.
class DialogAppTest : public test_support::DrawingWindowTest {
protected:
    void PrepareApplication() override { app->InitSettings(dir.path()); }
    void TearDown() override
    {
        DropDialogWatches();
        DrawingWindowTest::TearDown();
    }

    // A command as the menu (code 0) or a key of the main window (code 1)
    // sends it.
    void Command(WORD id, WORD code = 0)
    {
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, code));
        QApplication::processEvents();
    }
    // A command as the frame hands it to the drawing once its filter let it
    // through.
    void DocumentCommand(WORD id)
    {
        doc->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        QApplication::processEvents();
    }
};
