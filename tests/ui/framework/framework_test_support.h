// What the ribbon and control tests share: an application with a main window
// that records the commands it gets, a drawing with a view window, and a
// frame context answering the data-exchange guard and the key tables.
#pragma once

#include "../../support/test_app_context.h"
#include "../../support/test_view_port.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/accel_template.h"
#include "platform/frame.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "wnd_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace framework_test {

// The main window: every command it gets, with its source code.
class RecordingMainWnd : public CFrameWnd {
public:
    struct Command {
        UINT id;
        UINT source;
        friend bool operator==(const Command&, const Command&) = default;
    };
    std::vector<Command> commands;
    // Runs for each command after it is recorded.
    std::function<void(UINT)> onCommand;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The low word of wParam is the command id and the high word its source, 1 for an
        // accelerator and 0 for a menu or plain send: 0x00012759 is recorded as { 10073, 1 }.
        commands.push_back({ LOWORD(DWORD(wParam)), HIWORD(DWORD(wParam)) });
        if (onCommand)
            onCommand(LOWORD(DWORD(wParam)));
        // Reports the command as handled without calling the base class, so recording is all that
        // happens to it.
        return TRUE;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Command;
// a failed comparison then prints "10073 from 1".
inline void PrintTo(const RecordingMainWnd::Command& c, std::ostream* os)
{
    *os << c.id << " from " << c.source;
}

// A view that is a window too, as the drawing views are.
class ViewWindow : public CWnd, public TestViewPort {
public:
    void TakeFocus() override
    {
        ++focusTaken;
        CWnd::SetFocus();
    }
    CViewPort* SetFocusLostFlag(int flag) override
    {
        focusLost = flag;
        return this;
    }
    int focusTaken = 0;
    // Starts at 1 so that a call passing 0 leaves a visible change.
    int focusLost = 1;
};

class Frame : public CFrameContext {
public:
    Frame()
        : edit(LoadAccelerators("IDR_ACCELERATOR2"))
        , combo(LoadAccelerators("IDR_ACCELERATOR3"))
    {
        SetFrameContext(this);
    }
    ~Frame() override
    {
        // Unregistered before the tables are destroyed, so that nobody can fetch a dead handle
        // through the context.
        SetFrameContext(nullptr);
        DestroyAcceleratorTable(edit);
        DestroyAcceleratorTable(combo);
    }
    BOOL IsDialogInitialising() const override { return guard; }
    void SetDialogInitialising(BOOL on) override { guard = on; }
    BOOL SetModalActive(BOOL active) override
    {
        // The former state goes back to the caller, which can restore it when modal windows nest.
        const BOOL old = modal;
        modal = active;
        return old;
    }
    BOOL IsModal() const override { return modal; }
    void SetOptionsStartPage(int page) override { startPage = page; }
    HACCEL GetEditAccelerators() const override { return edit; }
    HACCEL GetComboAccelerators() const override { return combo; }

    HACCEL edit;
    HACCEL combo;
    BOOL guard = FALSE;
    BOOL modal = FALSE;
    int startPage = 0;
};

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done before the first ASSERT, because TearDown runs even after a fatal failure here and
        // needs the handler to put back.
        previousHandler = SetMessageHandler(&messages);
        ASSERT_TRUE(dir.isValid());
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        main = new RecordingMainWnd;
        ASSERT_TRUE(main->Create(
            nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 80, 740, 560)));
        mainHandle = main->GetSafeHwnd();
        winApp.m_pMainWnd = main;
        // The view's corner lies at (40, 60) in the main window's client area, so a ribbon placed
        // by the view and one placed by the main window land in different spots.
        ASSERT_TRUE(
            view.Create(nullptr, "View", WS_CHILD | WS_VISIBLE, CRect(40, 60, 440, 360), main, 1));
        doc.SetActiveView(&view);
        app.activeDocument = &doc;
        ProcessPending();
    }
    void TearDown() override
    {
        // The ribbon goes first: closing a floating one saves its offset from the active view to
        // the profile, so both must still be set.
        doc.SetCommandRibbon(nullptr);
        doc.SetActiveView(nullptr);
        winApp.m_pMainWnd = nullptr;
        // Looked up by the saved handle, so main is not touched if a test has already destroyed
        // the window.
        if (CWnd::FromHandle(mainHandle))
            main->DestroyWindow();
        ProcessPending();
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
    }

    CWinApp winApp;
    TestAppContext app;
    Frame frame;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    QTemporaryDir dir;
    RecordingMainWnd* main = nullptr;
    HWND mainHandle = nullptr;
    ViewWindow view;
    // Declared last and so destroyed first, while the view and the application context still
    // exist.
    CKrdDoc doc;
};

} // namespace framework_test
