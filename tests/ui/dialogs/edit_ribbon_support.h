// What the tests of the solid and edit ribbons share: a main frame that
// records what the ribbons post and hold, an application with a drawing,
// and the ribbon opened as the command machinery opens it, then used with
// the mouse and the keyboard.
#pragma once

#include "../../app/app_test_support.h"
#include "../../support/test_app_context.h"
#include "../../support/test_view_port.h"
#include "../../support/user_fields.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "ui/dialogs/ribbons/ribbon_factory.h"
#include "ui/framework/kd_dialog.h"
#include "wnd_test_support.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class RibbonFrame : public CFrameContext {
public:
    RibbonFrame() { SetFrameContext(this); }
    ~RibbonFrame() override { SetFrameContext(nullptr); }

    void PostCommand(WORD command, int) override { posted.push_back(command); }
    BOOL IsFrameVisible() const override { return TRUE; }
    BOOL IsDialogInitialising() const override { return guard; }
    void SetDialogInitialising(BOOL on) override
    {
        guard = on;
        if (on)
            ++guardsTaken;
    }
    BOOL SetModalActive(BOOL active) override
    {
        const BOOL was = modal;
        modal = active;
        return was;
    }
    BOOL IsModal() const override { return modal; }
    void FocusMainFrame() override { ++mainFrameFocused; }

    std::vector<WORD> posted;
    BOOL guard = FALSE;
    int guardsTaken = 0;
    BOOL modal = FALSE;
    int mainFrameFocused = 0;
};

class FocusView : public TestViewPort {
public:
    void TakeFocus() override { ++focusTaken; }
    void RefreshRubberBand(CPoint3D, CPoint3D, int mode) override { refreshes.push_back(mode); }
    int focusTaken = 0;
    std::vector<int> refreshes;
};

inline std::string RectText(const CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right)
        + "," + std::to_string(r.bottom);
}

// Every control of the ribbon's window stands where its template puts it, in
// the dialog units of the template's font; the window is as large as the
// template says and holds the controls named.
inline void ExpectControlsAtTheirDialogUnits(
    CDialog& dialog, UINT templateId, const std::vector<int>& ids)
{
    const DialogTemplate* shown = dialog.GetTemplate();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(UINT(shown->id), templateId);
    CRect size(0, 0, shown->cx, shown->cy);
    dialog.MapDialogRect(&size);
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(client.Width(), size.Width());
    EXPECT_EQ(client.Height(), size.Height());
    for (int id : ids) {
        bool found = false;
        for (const DialogControlTemplate& control : shown->controls)
            found = found || control.id == id;
        EXPECT_TRUE(found) << "control " << id << " missing from template " << templateId;
    }
    for (const DialogControlTemplate& control : shown->controls) {
        if (control.id == -1)
            continue;
        CWnd* item = dialog.GetDlgItem(control.id);
        ASSERT_NE(item, nullptr) << "control " << control.id;
        CRect expected(control.x, control.y, control.x + control.cx, control.y + control.cy);
        dialog.MapDialogRect(&expected);
        CRect actual;
        item->GetWindowRect(&actual);
        dialog.ScreenToClient(&actual);
        EXPECT_EQ(RectText(actual), RectText(expected))
            << "control " << control.id << " of " << templateId;
    }
}

// Counts the reads of the running command's ribbon.
class RibbonAppContext : public TestAppContext {
public:
    int ReadCommandRibbon(CKrdDoc&, WORD id, WORD*, int*, int, WORD*, int*) override
    {
        reads.push_back(id);
        return 1;
    }
    std::vector<WORD> reads;
};

class RibbonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = SetMessageHandler(&messages);
        app.activeDocument = &doc;
        app.currentView = &view;
        doc.AddView(&view);
        doc.SetActiveView(&view);
    }
    void TearDown() override
    {
        if (ribbon)
            ribbon->CloseRibbonWindow();
        ribbon.reset();
        ProcessPending();
        SetMessageHandler(m_previous);
    }

    // Opens the ribbon of `command` as a command start does: made by the
    // factory, primed with the settings, its window created and active.
    template <class Ribbon = CCommandRibbonDialog> Ribbon* Open(WORD command, int flags = 8)
    {
        ribbon = CreateCommandRibbon(command, nullptr);
        if (!ribbon)
            return nullptr;
        ribbon->LoadSettings(doc, flags);
        return Show<Ribbon>();
    }
    // Opens a ribbon made by the test (the classes no command opens).
    template <class Ribbon> Ribbon* OpenMade(std::unique_ptr<Ribbon> made)
    {
        ribbon = std::move(made);
        return Show<Ribbon>();
    }

    // Enter on a command: the ribbon read back into the settings, as the
    // command machinery does; FALSE when a field was refused.
    BOOL ReadBack()
    {
        if (!ribbon->ExchangeRibbon(TRUE))
            return FALSE;
        ribbon->StoreSettings(doc);
        return TRUE;
    }

    CCommandRibbonDialog* Dialog() const
    {
        return dynamic_cast<CCommandRibbonDialog*>(ribbon.get());
    }
    QWidget* Control(int id) const
    {
        auto* control = dynamic_cast<CDialogControl*>(Dialog()->GetDlgItem(id));
        return control ? control->GetControlWidget() : nullptr;
    }
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }
    std::string Text(int id) const
    {
        CString text;
        Dialog()->GetDlgItemText(id, text);
        return text.GetString();
    }
    // Replaces a field's text the way a person does: a click into it, a
    // drag over its text, the typing.
    void Type(int id, const char* text)
    {
        QLineEdit* edit = Edit(id);
        ASSERT_NE(edit, nullptr) << "edit " << id;
        test_support::UserClickInto(edit);
        ProcessPending();
        test_support::UserTypeOver(edit, QString::fromUtf8(text));
    }
    void Key(int id, Qt::Key key) { test_support::UserKeyInto(Control(id), key); }
    void Click(int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(Control(id));
        ASSERT_NE(button, nullptr) << "button " << id;
        test_support::UserPressButton(button);
        ProcessPending();
    }
    BOOL IsChecked(int id) const { return Dialog()->IsDlgButtonChecked(id) == 1; }
    BOOL IsEnabled(int id) const { return Dialog()->GetDlgItem(id)->IsWindowEnabled(); }
    BOOL IsShown(int id) const { return Dialog()->GetDlgItem(id)->IsWindowVisible(); }
    int FocusId() const
    {
        CWnd* focus = CWnd::GetFocus();
        return focus ? focus->GetDlgCtrlID() : 0;
    }
    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& request : messages.requests())
            texts.emplace_back(request.text.GetString());
        return texts;
    }

    void SelectSomething()
    {
        CPoint3D points[2] = { { 0, 0, 0 }, { 10, 10, 0 } };
        const int id = doc.AddEntity(kLineType, points, 2, nullptr);
        doc.GetEntity(id)->Select(0);
        ASSERT_TRUE(doc.HasSelection());
    }

    RibbonAppContext app;
    RibbonFrame frame;
    CKrdDoc doc;
    FocusView view;
    RecordingMessageHandler messages;
    std::unique_ptr<CCommandRibbon> ribbon;

private:
    template <class Ribbon> Ribbon* Show()
    {
        if (!ribbon->CreateRibbonWindow())
            return nullptr;
        CCommandRibbonDialog* dialog = Dialog();
        dialog->GetWidget()->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog->GetWidget()))
            ADD_FAILURE() << "the ribbon's window did not become active";
        ProcessPending();
        return dynamic_cast<Ribbon*>(ribbon.get());
    }

    MessageHandler* m_previous = nullptr;
};

// The ribbons through the command machinery: an application object starts
// the command (which opens the ribbon), the person types in the ribbon, the
// command's points arrive and Enter ends it.
class RibbonCommandTest : public app_test::AppTest {
protected:
    RibbonCommandTest()
    {
        m_previous = SetMessageHandler(&messages);
        doc.AddView(&view);
        doc.SetActiveView(&view);
        doc.SetDrawingUnit(1.0);
    }
    ~RibbonCommandTest() override
    {
        doc.SetCommandRibbon(nullptr);
        doc.RemoveView(&view);
        ProcessPending();
        SetMessageHandler(m_previous);
    }

    // Starts `command` as a menu does; the ribbon's window is made active.
    CCommandRibbonDialog* Start(WORD command, int flags = 0x0008)
    {
        EXPECT_EQ(app->StartCommand(doc, command, flags), 1);
        auto* dialog = Dialog();
        if (!dialog || !dialog->HasRibbonWindow())
            return nullptr;
        dialog->GetWidget()->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog->GetWidget()))
            ADD_FAILURE() << "the ribbon's window did not become active";
        ProcessPending();
        return dialog;
    }
    CCommandRibbonDialog* Dialog() const
    {
        return dynamic_cast<CCommandRibbonDialog*>(doc.GetCommandRibbon());
    }
    QLineEdit* Edit(int id) const
    {
        auto* control = dynamic_cast<CDialogControl*>(Dialog()->GetDlgItem(id));
        return control ? qobject_cast<QLineEdit*>(control->GetControlWidget()) : nullptr;
    }
    std::string Text(int id) const
    {
        CString text;
        Dialog()->GetDlgItemText(id, text);
        return text.GetString();
    }
    // A click into the field, a drag over its text, the typing.
    void Type(int id, const char* text)
    {
        QLineEdit* edit = Edit(id);
        ASSERT_NE(edit, nullptr) << "edit " << id;
        test_support::UserClickInto(edit);
        ProcessPending();
        test_support::UserTypeOver(edit, QString::fromUtf8(text));
    }
    // One line from (20, 20) to (30, 20), selected, with its reference point
    // at its start.
    int SelectOneLine()
    {
        CPoint3D line[2] = { { 20, 20, 0 }, { 30, 20, 0 } };
        const int id = doc.AddEntity(kLineType, line, 2, "");
        doc.GetEntity(id)->Select(0);
        doc.SetReferencePoints(line, 1);
        return id;
    }

    RibbonFrame frame;
    TestViewPort view;
    CKrdDoc doc;
    RecordingMessageHandler messages;

private:
    MessageHandler* m_previous = nullptr;
};
