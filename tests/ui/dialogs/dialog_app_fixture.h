// A running program for the dialog tests: the application, the main frame
// with one drawing window, and helpers that act on a modal dialog while it
// is up, with typed keys as a person uses it (offscreen platform).
#pragma once

#include "app/krd_app.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "frame/child_frame.h"
#include "frame/main_frame.h"
#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/wnd_widget.h"
#include "view/krd_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QApplication::instance())
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[8] = "test";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<QApplication> m_app;
};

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
inline void WhenDialogShows(std::function<void(CDialog&)> act, int* seen = nullptr)
{
    auto* timer = new QTimer;
    PendingDialogWatches().emplace_back(timer);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, seen] {
        CDialog* dialog = ShownModalDialog();
        if (!dialog)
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

// Goes into a field as a click does and types `text` over what it holds.
inline void TypeInto(CDialog& dialog, int id, const char* text)
{
    QLineEdit* edit = EditOf(dialog, id);
    ASSERT_NE(edit, nullptr) << "control " << id;
    if (!edit->hasFocus())
        QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Enter in the focused control: the default button (OK).
inline void PressEnter(CDialog& dialog)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : dialog.GetWidget(), Qt::Key_Return);
}

inline void PressEscape(CDialog& dialog)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : dialog.GetWidget(), Qt::Key_Escape);
}

// A space in a check box toggles it.
inline void ToggleCheck(CDialog& dialog, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(id));
    ASSERT_NE(control, nullptr) << "control " << id;
    QTest::mouseClick(control->GetControlWidget(), Qt::LeftButton);
}

// The application, the main frame and a new drawing with its view.
class DialogAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousHandler = SetMessageHandler(&messages);
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        app = std::make_unique<CKrdApp>();
        SetAppContext(app.get());
        app->InitSettings(dir.path());
        app->CreateDocTemplate(RUNTIME_CLASS(CKrdFrame), RUNTIME_CLASS(CKrdView));
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(kMainFrameResource));
        app->m_pMainWnd = frame;
        frame->GetWidget()->resize(1000, 760);
        frame->ShowWindow(SW_SHOW);
        frame->SetStartupFinished(TRUE);
        QApplication::processEvents();
        frame->SendMessage(WM_COMMAND, 57600);
        QApplication::processEvents();
        doc = app->GetCurrentDocument();
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetViews().size(), 1u);
        view = dynamic_cast<CKrdView*>(doc->GetViews()[0]);
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->IsReady());
        widget = view->GetWidget();
        doc->SetFocusHold(1);
        widget->activateWindow();
        widget->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        DropDialogWatches();
        if (frame && CWnd::FromHandle(frame->GetSafeHwnd()) == frame)
            frame->DestroyWindow();
        QApplication::processEvents();
        SetFrameContext(nullptr);
        app.reset();
        SetAppContext(nullptr);
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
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
    void Click(QPoint at)
    {
        QTest::mouseMove(widget, at);
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }
    CPoint3D WorldAt(QPoint at) const
    {
        const QPoint screen = widget->mapToGlobal(at);
        CPoint client(screen.x(), screen.y());
        view->ScreenToClient(&client);
        return view->ClientToWorld(client);
    }
    std::vector<CPoint3D> CommandPoints() const
    {
        std::vector<CPoint3D> points;
        doc->GetCommandPoints(points);
        return points;
    }

    QTemporaryDir dir;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    std::unique_ptr<CKrdApp> app;
    CMainFrame* frame = nullptr;
    CKrdDoc* doc = nullptr;
    CKrdView* view = nullptr;
    QWidget* widget = nullptr;
};
