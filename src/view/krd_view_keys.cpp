// The drawing view's keyboard: the drawing cursor steps with the arrow and
// page keys (commands from the main window's key table), Insert clicks at the
// current point, ":", "'" and ";" ask for a typed point, Ctrl switches the
// move/copy cursor, Shift squares the rubber band of the box-shaped commands,
// and the focus-lost flag follows the keyboard focus.
#include "view/krd_view.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/cmd_target.h"
#include "platform/messages.h"
#include "platform/win_app.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr WORD kIdle = 10000;
constexpr WORD kCtrlDownCursor = 10341;
constexpr WORD kCtrlUpCursor = 10342;
constexpr WORD kCtrlOtherCursor = 10343;

struct StepKey {
    UINT id;
    int flags;
    int large;
};

// Flags: 1 x-, 2 x+, 4 y-, 8 y+.
constexpr StepKey kStepKeys[] = {
    { 10056, 8, 1 }, // Up
    { 10057, 4, 1 }, // Down
    { 10058, 2, 1 }, // Right
    { 10059, 1, 1 }, // Left
    { 10138, 8, 0 }, // Shift+Up
    { 10139, 4, 0 }, // Shift+Down
    { 10140, 1, 0 }, // Shift+Left
    { 10141, 2, 0 }, // Shift+Right
    { 10143, 9, 1 }, // Home
    { 10144, 10, 1 }, // PgUp
    { 10145, 5, 1 }, // End
    { 10146, 6, 1 }, // PgDn
    { 10147, 9, 0 }, // Shift+Home
    { 10148, 5, 0 }, // Shift+End
    { 10149, 10, 0 }, // Shift+PgUp
    { 10150, 6, 0 }, // Shift+PgDn
};

constexpr WORD kSquareCommands[] = { 10029, 10200, 10357, 10678, 10729, 10730, 10732, 10752, 10753,
    10760, 10838, 10956, 10957, 11146, 11195, 57637 };

// The typed-point commands of the characters that stand for them.
WORD TypedPointCommandOf(UINT ch)
{
    switch (ch) {
    case ':':
        return 10128; // Point XY
    case '\'':
        return 10129; // Point Relative
    case ';':
        return 10130; // Point Polar
    default:
        return 0;
    }
}

// The snap commands of the characters that stand for them. "," could stand
// for Center of Gravity too; it gives Gravity Move.
WORD SnapKeyCommandOf(UINT ch)
{
    switch (ch) {
    case '.':
        return 10071; // Gravity
    case ',':
        return 10374; // Gravity Move
    default:
        return 0;
    }
}

} // namespace

BOOL CKrdView::GetCursorStepKey(UINT id, int* flags, int* large)
{
    const auto* key = std::find_if(
        std::begin(kStepKeys), std::end(kStepKeys), [id](const StepKey& k) { return k.id == id; });
    if (key == std::end(kStepKeys))
        return FALSE;
    if (flags)
        *flags = key->flags;
    if (large)
        *large = key->large;
    return TRUE;
}

BOOL CKrdView::IsSquareConstraintCommand(WORD command)
{
    return std::find(std::begin(kSquareCommands), std::end(kSquareCommands), command)
        != std::end(kSquareCommands);
}

void CKrdView::OnCursorStep(UINT id)
{
    int flags = 0;
    int large = 0;
    if (!GetCursorStepKey(id, &flags, &large))
        return;
    const CAppContext& app = GetAppContext();
    double step = large ? app.GetLCursorStepSize() : app.GetSCursorStepSize();
    // In screen mode one step is the same distance on the screen at every
    // zoom.
    if (app.GetCursorStepMode() == 1 && m_zoom > 0.0)
        step /= m_zoom;
    StepCursor(flags, step, m_currentPoint, nullptr);
}

void CKrdView::OnCursorNudge(UINT id)
{
    // 10397 up, 10398 down, 10399 right, 10400 left.
    static constexpr int kFlags[] = { 8, 4, 2, 1 };
    if (id < 10397 || id > 10400)
        return;
    StepCursor(kFlags[id - 10397], GetAppContext().GetCursorNudgeStep(), m_currentPoint, nullptr);
}

void CKrdView::OnCursorRaise()
{
    CPoint3D point = m_currentPoint;
    point.z += GetAppContext().GetCursorNudgeStep();
    PlacePointWithoutCursor(&point, 0);
}

void CKrdView::OnCursorToStoredPoint()
{
    MoveCursorToPoint(GetAppContext().GetStoredCursorPoint());
}

void CKrdView::OnCursorToKeyboardPoint()
{
    MoveCursorToPoint(m_keyboardClickPoint);
}

void CKrdView::OnFocusRibbon()
{
    CFrameContext& frame = GetFrameContext();
    if (frame.IsRibbonVisible())
        frame.FocusRibbon();
    else
        TakeFocus();
}

void CKrdView::OnCursorOptions()
{
    constexpr int kFromMacroProgram = 4;
    constexpr int kCursorOptionPage = 5;
    constexpr WORD kOptionsCommand = 10300;
    constexpr WORD kPostedCommandTaken = 10369;
    constexpr WORD kResumeProgram = 10361;
    CFrameContext& frame = GetFrameContext();
    CAppContext& app = GetAppContext();
    const bool fromProgram = frame.GetLastCommandCode() == kFromMacroProgram;
    frame.SetCommandInputMode(0);
    if (fromProgram && app.HasMacroRunWindow())
        app.PostToMacroRunWindow(kPostedCommandTaken);
    if (const int page = app.GetOptionPageNumber(kCursorOptionPage); page > 0) {
        frame.SetOptionsStartPage(page);
        if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
            main->SendMessage(WM_COMMAND, kOptionsCommand, 0);
    }
    if (fromProgram)
        frame.PostCommand(kResumeProgram, 0);
}

void CKrdView::OnKeyboardClick(UINT id)
{
    UINT keyFlags = 0;
    switch (id) {
    case 10060:
        break;
    case 10182:
        keyFlags = MK_CONTROL;
        break;
    case 10183:
        keyFlags = MK_SHIFT;
        break;
    case 10184:
        keyFlags = MK_CONTROL | MK_SHIFT;
        break;
    default:
        return;
    }
    m_focusLost = 0;
    TakeFocus();
    m_clickSource = kKeyboardClick;
    m_keyboardClickPoint = m_currentPoint;
    // The window layer hands mouse input to the handlers directly, so the
    // click does too, at the client origin; the handlers take the
    // keyboard-click point instead.
    OnLButtonDown(keyFlags, CPoint(0, 0));
    // The release takes the point where the press left the cursor: a point
    // the angle or distance lock moved would otherwise look like a drag
    // away from it, and a drawing command would take a second point.
    m_keyboardClickPoint = m_currentPoint;
    m_clickSource = kKeyboardClick;
    OnLButtonUp(keyFlags, CPoint(0, 0));
}

void CKrdView::TrackModifierKey(UINT nChar, int down)
{
    if (!m_document)
        return;
    const WORD running = m_document->GetCurrentCommand();
    if (nChar == VK_CONTROL) {
        const bool moveOrCopy = m_pendingCommand == kCtrlDownCursor
            || m_pendingCommand == kCtrlUpCursor || m_pendingCommand == kCtrlOtherCursor
            || running == kCtrlDownCursor || running == kCtrlUpCursor;
        if (!moveOrCopy)
            return;
        m_ctrlState = down;
        m_pendingCommand = down ? kCtrlDownCursor : kCtrlUpCursor;
        GetAppContext().UpdateCursor(m_pendingCommand, 0);
        return;
    }
    if (nChar == VK_SHIFT && IsSquareConstraintCommand(running)) {
        // The band is drawn in NOTXOR: drawing it again at the same point
        // erases it. It changes only when the state does, so that a held key
        // repeating leaves it drawn once.
        if ((m_shiftState != 0) == (down != 0))
            return;
        DrawRubberBand(running, m_currentPoint, -1);
        m_shiftState = down;
        DrawRubberBand(running, m_currentPoint, -1);
    }
}

void CKrdView::OnKeyDown(UINT nChar, UINT repCnt, UINT flags)
{
    TrackModifierKey(nChar, 1);
    if (TypingKey(nChar))
        return;
    CScrollView::OnKeyDown(nChar, repCnt, flags);
}

void CKrdView::OnKeyUp(UINT nChar, UINT repCnt, UINT flags)
{
    TrackModifierKey(nChar, 0);
    CScrollView::OnKeyUp(nChar, repCnt, flags);
}

// ":", "'", ";", "." and "," are keys of the main window: they go to it as
// its key table's commands would, so that the typed-point and snap commands
// know they came from a key.
void CKrdView::OnChar(UINT nChar, UINT repCnt, UINT flags)
{
    if (TypingChar(nChar))
        return;
    if (const WORD command = TypedPointCommandOf(nChar)) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, MAKEWPARAM(command, kCommandFromAccelerator), 0);
        else
            OnPointEntry(command);
        return;
    }
    // A snap from its key is applied at once at the current point. Typed
    // into an edit field, the character stays the field's own and never
    // comes here.
    if (const WORD command = SnapKeyCommandOf(nChar)) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, MAKEWPARAM(command, kCommandFromAccelerator), 0);
        return;
    }
    CScrollView::OnChar(nChar, repCnt, flags);
}

void CKrdView::OnKillFocus(CWnd* newWnd)
{
    CScrollView::OnKillFocus(newWnd);
    m_focusLost = 1;
}

void CKrdView::OnSetFocus(CWnd* oldWnd)
{
    CScrollView::OnSetFocus(oldWnd);
    FocusTextBoxEditor();
    // Focus coming from another program names no window.
    if (!oldWnd)
        m_focusLost = 0;
    // A click that follows keeps only giving the focus back when it lands in
    // the view while nothing runs.
    if (m_focusLost
        && !(IsScreenCursorInWindow() && m_document && m_document->GetCurrentCommand() == kIdle))
        m_focusLost = 0;
}

void CKrdView::NoteProgramMove(CPoint client)
{
    // The moves arrive in order; a few are enough to remember when the
    // window system merges or drops some.
    constexpr size_t kKept = 8;
    if (m_programMoves.size() == kKept)
        m_programMoves.erase(m_programMoves.begin());
    m_programMoves.push_back(client);
}

BOOL CKrdView::DiscardProgramMove(CPoint client)
{
    const auto hit = std::find(m_programMoves.begin(), m_programMoves.end(), client);
    if (hit == m_programMoves.end())
        return FALSE;
    m_programMoves.erase(m_programMoves.begin(), hit + 1);
    return TRUE;
}
