// Dialog bars: a ribbon's template docked in a frame like a tool bar, its
// controls found by id, what they report arriving at the frame, moved to
// another side, floated and put back from the saved bar state.
#include "platform/ddx.h"
#include "platform/dialog_bar.h"
#include "platform/frame.h"
#include "platform/profile.h"
#include "platform/resources.h"

#include "wnd_test_support.h"

#include "../support/user_input.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr UINT kBarId = 4039;
constexpr int kSidesField = 3011;
constexpr int kOrientationList = 3201;

class BarFrame : public CFrameWnd {
public:
    std::vector<std::pair<UINT, UINT>> commands; // wParam, lParam
    BOOL sidesEnabled = TRUE;
    const char* sidesText = nullptr; // the text the update handler shows, if any

    void OnUpdateSides(CCmdUI* ui)
    {
        ui->Enable(sidesEnabled);
        if (sidesText)
            ui->SetText(sidesText);
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.emplace_back(UINT(wParam), UINT(lParam));
        return CFrameWnd::OnCommand(wParam, lParam);
    }
    const CommandMap* GetCommandMap() const override
    {
        using E = CommandEntries<BarFrame>;
        static const CommandMap map(
            CFrameWnd::GetCommandMap(), { E::Update(kSidesField, &BarFrame::OnUpdateSides) });
        return &map;
    }
};

// A ribbon with one value exchanged with its field.
class SidesBar : public CDialogBar {
public:
    int sides = 5;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, kSidesField, sides);
        DDV_MinMaxInt(dx, sides, 3, 99);
    }
};

class DialogBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScreenDpi(96);
        previousHandler = SetMessageHandler(&messages);
        ASSERT_TRUE(dir.isValid());
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        frame = new BarFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
        handle = frame->GetSafeHwnd();
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->ShowWindow(SW_SHOW);
        ProcessPending();
    }

    void TearDown() override
    {
        if (CWnd::FromHandle(handle))
            frame->DestroyWindow();
        ProcessPending();
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
    }

    QMainWindow* Main() const { return frame->GetMainWindow(); }
    static QDockWidget* DockOf(const CControlBar& bar)
    {
        return qobject_cast<QDockWidget*>(bar.GetWidget()->parentWidget());
    }
    static QLineEdit* LineOf(CDialogBar& bar, int id)
    {
        auto* edit = dynamic_cast<CEdit*>(bar.GetDlgItem(id));
        return edit ? dynamic_cast<QLineEdit*>(edit->GetControlWidget()) : nullptr;
    }

    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    QTemporaryDir dir;
    BarFrame* frame = nullptr;
    HWND handle = nullptr;
};

TEST_F(DialogBarTest, DocksAlongTheTopOfTheFrameAndReportsToIt)
{
    SidesBar bar;
    ASSERT_TRUE(bar.Create(frame, 4007, CBRS_TOP | CBRS_TOOLTIPS, kBarId));
    ProcessPending();
    EXPECT_EQ(bar.GetDlgCtrlID(), int(kBarId));
    EXPECT_EQ(frame->GetControlBar(kBarId), &bar);
    EXPECT_TRUE(bar.IsWindowVisible()); // the template asks for it
    EXPECT_EQ(bar.GetBarStyle(), DWORD(CBRS_TOP | CBRS_TOOLTIPS));
    EXPECT_EQ(bar.m_sizeDefault, CSize(216 * 6 / 4, 18 * 12 / 8));

    // In the top dock area, as wide as the frame and as high as the
    // template; the loaded value shows in its field.
    ASSERT_TRUE(DockOf(bar));
    EXPECT_EQ(Main()->dockWidgetArea(DockOf(bar)), Qt::TopDockWidgetArea);
    CRect r;
    bar.GetClientRect(&r);
    EXPECT_EQ(r.Height(), bar.m_sizeDefault.cy);
    EXPECT_GE(r.Width(), Main()->width() - 40);
    EXPECT_EQ(LineOf(bar, kSidesField)->text(), "5");

    // What a control reports reaches the frame.
    QLineEdit* line = LineOf(bar, kSidesField);
    frame->commands.clear();
    test_support::UserTypeInto(line, "7");
    ASSERT_FALSE(frame->commands.empty());
    EXPECT_EQ(frame->commands.back().first, UINT(MAKEWPARAM(kSidesField, EN_CHANGE)));

    // Enter and Esc in a bar are the frame's business too; the bar stays.
    frame->commands.clear();
    test_support::UserKey(line, Qt::Key_Return);
    test_support::UserKey(line, Qt::Key_Escape);
    ASSERT_EQ(frame->commands.size(), 2u);
    EXPECT_EQ(LOWORD(frame->commands[0].first), IDOK);
    EXPECT_EQ(LOWORD(frame->commands[1].first), IDCANCEL);
    EXPECT_TRUE(bar.IsWindowVisible());

    // Its data is exchanged as a dialog's.
    EXPECT_TRUE(bar.UpdateData(TRUE));
    EXPECT_EQ(bar.sides, 57);
    // A value out of range is refused with its message.
    bar.SetDlgItemText(kSidesField, "2");
    EXPECT_EQ(bar.GetDlgItemInt(kSidesField), 2u);
    EXPECT_FALSE(bar.UpdateData(TRUE));
    EXPECT_EQ(messages.requests().size(), 1u);
}

TEST_F(DialogBarTest, UpdateHandlersReachTheControlsAndTheRestKeepTheirState)
{
    CDialogBar bar;
    ASSERT_TRUE(bar.Create(frame, 4007, CBRS_TOP, kBarId));
    frame->sidesEnabled = FALSE;
    frame->UpdateBarsCmdUI();
    EXPECT_FALSE(bar.GetDlgItem(kSidesField)->IsWindowEnabled());
    EXPECT_TRUE(bar.GetDlgItem(kOrientationList)->IsWindowEnabled());
    frame->sidesEnabled = TRUE;
    frame->UpdateBarsCmdUI();
    EXPECT_TRUE(bar.GetDlgItem(kSidesField)->IsWindowEnabled());
}

// Bars update several times a second: showing the text a field already
// holds must not disturb someone typing in it.
TEST_F(DialogBarTest, AnUpdateShowingTheSameTextLeavesTheFieldAlone)
{
    CDialogBar bar;
    ASSERT_TRUE(bar.Create(frame, 4007, CBRS_TOP, kBarId));
    QLineEdit* line = LineOf(bar, kSidesField);
    ASSERT_TRUE(line);
    line->setText("12");
    line->setCursorPosition(1);
    frame->commands.clear();
    frame->sidesText = "12";
    frame->UpdateBarsCmdUI();
    EXPECT_EQ(line->cursorPosition(), 1);
    EXPECT_TRUE(frame->commands.empty());

    frame->sidesText = "15";
    frame->UpdateBarsCmdUI();
    EXPECT_EQ(line->text(), "15");
}

TEST_F(DialogBarTest, MovesFloatsAndComesBackFromTheSavedState)
{
    CDialogBar bar;
    ASSERT_TRUE(bar.Create(frame, 4007, CBRS_TOP, kBarId));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
    ProcessPending();
    EXPECT_EQ(Main()->dockWidgetArea(DockOf(bar)), Qt::BottomDockWidgetArea);
    frame->SaveBarState("General");
    EXPECT_EQ(GetProfileInt("General-Bar0", "BarID", 0), AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_EQ(GetProfileInt("General-Bar0", "Bar#0", 0), kBarId);
    EXPECT_EQ(GetProfileInt("General-Bar1", "BarID", 0), kBarId);

    frame->FloatControlBar(&bar, CPoint(250, 180));
    EXPECT_TRUE(bar.IsFloating());
    frame->LoadBarState("General");
    ProcessPending();
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(Main()->dockWidgetArea(DockOf(bar)), Qt::BottomDockWidgetArea);

    // Floating and hidden, saved and restored so.
    frame->FloatControlBar(&bar, CPoint(250, 180));
    frame->ShowControlBar(&bar, FALSE, FALSE);
    frame->SaveBarState("General");
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    frame->ShowControlBar(&bar, TRUE, FALSE);
    frame->LoadBarState("General");
    ProcessPending();
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_EQ(DockOf(bar)->pos(), QPoint(250, 180));
    EXPECT_FALSE(bar.IsWindowVisible());
}

TEST_F(DialogBarTest, AnOwnerOtherThanTheFrameGetsTheNotifications)
{
    RecordingWnd owner;
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
    CDialogBar bar;
    ASSERT_TRUE(bar.Create(frame, 4007, CBRS_BOTTOM, 4040));
    EXPECT_EQ(Main()->dockWidgetArea(DockOf(bar)), Qt::BottomDockWidgetArea);
    bar.SetOwner(&owner);
    owner.Watch({ "OnCommand" });
    frame->commands.clear();
    bar.SetDlgItemText(kSidesField, "9");
    EXPECT_EQ(owner.calls.size(), 1u);
    EXPECT_TRUE(frame->commands.empty());

    // Only frames hold bars, and only templates that read make one.
    CDialogBar other;
    EXPECT_FALSE(other.Create(nullptr, 4007, CBRS_TOP, 1));
    EXPECT_FALSE(other.Create(&owner, 4007, CBRS_TOP, 1));
    EXPECT_FALSE(other.Create(frame, 64999, CBRS_TOP, 1));
    EXPECT_FALSE(other.GetSafeHwnd());
}

} // namespace
