// The user's toolboxes: their records, the pressed and locked tools and the
// clicks.
#include "frame/bars/hot_tool_bar.h"

#include "context/app_context.h"
#include "frame/main_frame.h"
#include "platform/cmd_target.h"
#include "platform/menu.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

namespace {

// Commands below 20000 go out as ordinary WM_COMMANDs or file commands; from there each block of
// 1000 has its own message, and 22000 upwards is one open range. Pressed tests the bounds in
// ascending order.
constexpr int kFirstMacro = 20000;
constexpr int kFirstProgram = 21000;
constexpr int kFirstExecutable = 22000;
constexpr UINT kMerge = 10132;
constexpr UINT kMergeDrawing = 10043;

// A press on a toolbox button ends a tool lock, a double click makes one.
class DoubleClickLock : public QObject {
public:
    // The button is the parent, so Qt deletes the filter along with it.
    DoubleClickLock(HWND bar, int index, QObject* button)
        : QObject(button)
        , m_bar(bar)
        , m_index(index)
    {
    }

protected:
    // Qt delivers the second press of a double click as MouseButtonDblClick instead of
    // MouseButtonPress, so the first press ends the old lock and the second sets the new one
    // without ending it again. False is returned throughout, so the button still gets its click.
    bool eventFilter(QObject*, QEvent* event) override
    {
        auto* bar = dynamic_cast<CKdHotToolBar*>(CWnd::FromHandle(m_bar));
        CMainFrame* frame = GetMainFrame();
        if (!bar || !frame)
            return false;
        // A press on any toolbox ends a tool lock; the press of a double
        // click makes one.
        if (event->type() == QEvent::MouseButtonPress)
            frame->ReleasePressedToolboxButton(3);
        else if (event->type() == QEvent::MouseButtonDblClick)
            bar->LockButton(m_index);
        return false;
    }

private:
    // Kept as a handle and looked up at each event, so a bar that no longer exists yields null
    // instead of a dangling pointer.
    HWND m_bar;
    int m_index;
};

constexpr const char* kLockWatched = "tessalyLockWatched";

} // namespace

CKdHotToolBar::CKdHotToolBar()
{
    m_records[0].command = 10000;
}

void CKdHotToolBar::SetToolCount(int count)
{
    // A negative count is one button (the idle command); none stays none.
    m_count = count < 0 ? 1 : count > kMaxButtons ? kMaxButtons : count;
}

BOOL CKdHotToolBar::IsFileCommand(UINT command)
{
    switch (command) {
    case 10043:
    case 10066:
    case 10132:
    case 10209:
    case 10332:
    case 10340:
    case 10354:
    case 10357:
    case 10359:
    case 10855:
        return TRUE;
    default:
        return FALSE;
    }
}

// Checked against kMaxButtons, not the current tool count, so records past the last shown button
// can be queried too.
BOOL CKdHotToolBar::IsFileBound(int index) const
{
    if (index < 0 || index >= kMaxButtons)
        return FALSE;
    const HotToolRecord& r = m_records[std::size_t(index)];
    return IsFileCommand(UINT(r.command)) && (!r.filePath.empty() || r.imageType == 4);
}

// Does not release the button pressed before; callers do that first, or two buttons would stay
// checked.
void CKdHotToolBar::PressButton(int index)
{
    if (index < 0 || index >= m_count || index >= GetCount())
        return;
    m_pressedButton = index;
    const UINT style = GetButtonStyle(index);
    if (!(style & TBBS_CHECKED))
        SetButtonStyle(index, style | TBBS_CHECKED);
}

void CKdHotToolBar::ReleasePressedButton()
{
    if (m_pressedButton >= 0 && m_pressedButton < GetCount())
        SetButtonStyle(m_pressedButton, GetButtonStyle(m_pressedButton) & ~UINT(TBBS_CHECKED));
    m_pressedButton = -1;
}

// A pressed button that already carries the command is kept. With the same command on buttons 2
// and 5 and 5 pressed, the press stays on 5 instead of jumping to 2. When no button matches, none
// is left pressed.
void CKdHotToolBar::PressButtonForCommand(UINT command)
{
    if (m_pressedButton >= 0) {
        if (m_pressedButton < m_count
            && UINT(m_records[std::size_t(m_pressedButton)].command) == command)
            return;
        ReleasePressedButton();
    }
    for (int i = 0; i < m_count; ++i)
        if (UINT(m_records[std::size_t(i)].command) == command) {
            PressButton(i);
            return;
        }
}

void CKdHotToolBar::LockButton(int index)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame || frame->IsModal() || index < 0 || index >= m_count)
        return;
    frame->SetToolLock(1);
    if (!(GetButtonStyle(index) & TBBS_DISABLED))
        m_lockedButton = index;
}

void CKdHotToolBar::EndToolLock()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    frame->SetToolLock(0);
    // The check mark is cleared only while a child window is active, but the index is forgotten
    // either way.
    if (frame->MDIGetActive() && m_lockedButton >= 0 && m_lockedButton < GetCount())
        SetButtonStyle(m_lockedButton, GetButtonStyle(m_lockedButton) & ~UINT(TBBS_CHECKED));
    m_lockedButton = -1;
}

void CKdHotToolBar::CopyButtonImage(const QImage& source, int sourceCell, int targetCell)
{
    QAction* action = GetButtonAction(targetCell);
    const int w = GetImageSize().cx;
    const int h = GetImageSize().cy;
    // Cells lie side by side: at a width of 16, cell 3 needs a strip at least 64 pixels wide.
    if (!action || sourceCell < 0 || (sourceCell + 1) * w > source.width())
        return;
    action->setIcon(QIcon(QPixmap::fromImage(source.copy(sourceCell * w, 0, w, h))));
}

void CKdHotToolBar::Pressed(int index)
{
    CMainFrame* frame = GetMainFrame();
    ReleasePressedButton();
    if (!frame || index < 0 || index >= m_count || index >= GetCount())
        return;
    m_pressedButton = index;
    UINT command = UINT(m_records[std::size_t(index)].command);
    // The frame is asked for the command's current state; a disabled one becomes 0, so the button
    // stays pressed but nothing is posted.
    if (command) {
        CTestCmdUI state(command);
        frame->OnCmdMsg(command, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled)
            command = 0;
    }
    // "Ready", or the running command's prompt.
    frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    if (!command)
        return;
    // The toolbox number counts from 1, the slot from 0. For toolbox 3 and command 10132 (0x2794),
    // the file message carries 0x27940002.
    const LPARAM slot = LPARAM(m_number - 1) & 0xFFFF;
    // Must come before the range tests: the file commands are also below 20000 and would otherwise
    // go out as plain WM_COMMANDs.
    if (IsFileCommand(command)) {
        GetAppContext().SetSelectLoaded(command == kMerge || command == kMergeDrawing ? 0 : 1);
        frame->PostMessage(kFileCommandMessage, WPARAM(index), slot | LPARAM(command << 16));
    } else if (command < UINT(kFirstMacro)) {
        frame->PostMessage(WM_COMMAND, MAKEWPARAM(WORD(command), kCommandFromBar), 0);
    } else if (command < UINT(kFirstProgram)) {
        frame->PostMessage(kMacroMessage, WPARAM(index), slot);
    } else if (command < UINT(kFirstExecutable)) {
        frame->PostMessage(kProgramMessage, WPARAM(index), slot);
    } else {
        frame->PostMessage(kExecutableMessage, WPARAM(index), slot);
    }
}

void CKdHotToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL)
{
    // Runs first, so the pressed and locked buttons end up checked whatever state the update gives
    // them.
    CKdToolBar::OnUpdateCmdUI(target, FALSE);
    for (const int index : { m_pressedButton, m_lockedButton })
        if (index >= 0 && index < GetCount())
            SetButtonStyle(index, GetButtonStyle(index) | TBBS_CHECKED);
}

void CKdHotToolBar::WatchDoubleClicks()
{
    for (int i = 0; i < GetCount(); ++i) {
        QWidget* button = GetButtonWidget(i);
        if (!button || button->property(kLockWatched).toBool())
            continue;
        // The mark lets this be called again after buttons are added without a second filter on
        // the same widget. The index is fixed at installation, so a widget must keep its position.
        button->setProperty(kLockWatched, true);
        button->installEventFilter(new DoubleClickLock(GetSafeHwnd(), i, button));
    }
}
