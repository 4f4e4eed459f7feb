// CTxtBxCtl: the editor window over a text box, its format cache and format
// commands, its keys and its painting.
#include "text/editing/txtbxctl.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/clipboard.h"
#include "platform/cmd_target.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/file_dialog.h"
#include "platform/frame.h"
#include "platform/gdi_objects.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "text/rich/frame.h"
#include "text/rich/selection.h"

#include <QApplication>
#include <QFont>
#include <QFontDialog>

#include <cmath>
#include <map>

// Keys, characters, mouse and drops arriving at the editor window are passed on to the text box's
// frame, and painting asks the frame to draw itself into the window. Format commands work through
// two caches: a command refreshes the stale cache, edits it, narrows its mask to what should
// change, sends it to the frame and marks the cache stale again. A map shared by all editors
// records which one is active in a view, and one shared slot holds the main frame's accelerators
// while an editor has the focus. Window destruction runs through OnDestroy, which may pick another
// view, and PostNcDestroy, which rebuilds the window there or ends the editing.
IMPLEMENT_DYNAMIC(CTxtBxCtl, CWnd)

namespace {

// The main frame's accelerators while an editor has the focus.
HACCEL s_savedAccelerators = nullptr;

// The map is built on first use and holds plain pointers it does not own, so an editor must take
// itself out before it dies; the destructor does that.
std::map<const CWnd*, CTxtBxCtl*>& ViewEditors()
{
    static std::map<const CWnd*, CTxtBxCtl*> editors;
    return editors;
}

// Null when there is no main window or it is not a frame window, so callers test the result before
// touching its accelerators.
CFrameWnd* MainFrame()
{
    return dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
}

void PostToMainFrame(WORD command)
{
    GetFrameContext().PostCommand(command, 0);
}

// Format changes run under the wait cursor.
class WaitCursor {
public:
    // Qt stacks override cursors, so each set needs exactly one restore. Tying the pair to a scope
    // keeps the balance on every way out, and copying is forbidden because a copy would restore
    // twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool ControlDown()
{
    // GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
    // negative.
    return GetKeyState(VK_CONTROL) < 0;
}

} // namespace

CTxtBxCtl* CTxtBxCtl::GetViewEditor(const CWnd* view)
{
    const auto& editors = ViewEditors();
    const auto it = editors.find(view);
    return it == editors.end() ? nullptr : it->second;
}

void CTxtBxCtl::SetViewEditor(const CWnd* view, CTxtBxCtl* editor)
{
    if (!view)
        return;
    // A null editor removes the entry instead of storing null; code that walks the map relies on
    // this and calls the editors it finds without a null test.
    if (editor)
        ViewEditors()[view] = editor;
    else
        ViewEditors().erase(view);
}

HACCEL CTxtBxCtl::GetSavedAccelerators()
{
    return s_savedAccelerators;
}

// Drops ----------------------------------------------------------------------

DROPEFFECT CTxtBxDropTarget::OnDragEnter(
    CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point)
{
    auto* editor = dynamic_cast<CTxtBxCtl*>(wnd);
    return editor ? editor->OnDragEnter(data, keyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT CTxtBxDropTarget::OnDragOver(
    CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point)
{
    auto* editor = dynamic_cast<CTxtBxCtl*>(wnd);
    return editor ? editor->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

void CTxtBxDropTarget::OnDragLeave(CWnd* wnd)
{
    if (auto* editor = dynamic_cast<CTxtBxCtl*>(wnd))
        editor->OnDragLeave();
}

BOOL CTxtBxDropTarget::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    auto* editor = dynamic_cast<CTxtBxCtl*>(wnd);
    return editor ? editor->OnDrop(data, effect, point) : FALSE;
}

DROPEFFECT CTxtBxCtl::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return m_pFrame ? m_pFrame->OnDragEnter(data, keyState, point) : DROPEFFECT_NONE;
}

void CTxtBxCtl::OnDragLeave()
{
    if (m_pFrame)
        m_pFrame->OnDragLeave();
}

DROPEFFECT CTxtBxCtl::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point)
{
    return m_pFrame ? m_pFrame->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

BOOL CTxtBxCtl::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    return m_pFrame ? m_pFrame->OnDrop(data, effect, point) : FALSE;
}

// Creation and end ------------------------------------------------------------

CTxtBxCtl::CTxtBxCtl(CTextBoxItem* item)
    : m_pItem(item)
    , m_pFrame(item->GetFrame())
{
    if (m_pFrame)
        m_pFrame->SetOwnerWindow(this);
}

CTxtBxCtl::~CTxtBxCtl()
{
    // All entries naming this editor go, under whichever view they stand; erase returns the next
    // iterator, so the loop can continue after a removal.
    for (auto it = ViewEditors().begin(); it != ViewEditors().end();)
        it = it->second == this ? ViewEditors().erase(it) : std::next(it);
    // The frame is released only if it still names this editor, so an owner set later is left in
    // place.
    if (m_pFrame && m_pFrame->GetOwnerWindow() == this)
        m_pFrame->SetOwnerWindow(nullptr);
    if (GetSafeHwnd()) {
        // With the flag set, OnDestroy looks for no other view, so the dying object does not get a
        // new window.
        m_closing = true;
        DestroyWindow();
    }
}

BOOL CTxtBxCtl::Create(const RECT& rect, CWnd* parent)
{
    // Both values belong to the previous window's end. Cleared here, they let a later destruction
    // that was not asked for move the editor to another view.
    m_closing = false;
    m_pMoveTo = nullptr;
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, 0);
}

int CTxtBxCtl::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_dropTarget.AcceptFormat(RegisterClipboardFormat(kRichTextFormatName));
    m_dropTarget.Register(this);
    GetAppContext().SetPrinterAware(this, TRUE);
    RebuildPrinterDC();
    return 0;
}

void CTxtBxCtl::RebuildPrinterDC()
{
    // The new context is made aside and takes the old one's place on success. On failure the old
    // one is dropped too, so no context of a former printer stays in use.
    auto dc = std::make_unique<CDC>();
    if (GetAppContext().CreateCurrentPrinterDC(*dc, CString()))
        m_printerDc = std::move(dc);
    else
        m_printerDc.reset();
}

void CTxtBxCtl::MoveToParent(CWnd* parent)
{
    if (!parent || !parent->GetSafeHwnd() || parent == GetParent())
        return;
    // Visibility and position have to be read before DestroyWindow, since the window that holds
    // them is gone afterwards.
    const bool visible = GetSafeHwnd() && IsWindowVisible();
    CRect rect(0, 0, 100, 100);
    if (GetSafeHwnd()) {
        GetWindowRect(&rect);
        // The rectangle is kept in client coordinates of the old parent and the same numbers are
        // used in the new one. An editor without a window gets the 100 by 100 default and ends up
        // hidden.
        GetParent()->ScreenToClient(&rect);
        // This destruction is part of the move, so OnDestroy must not choose a target of its own;
        // Create clears the flag again.
        m_closing = true;
        DestroyWindow();
    }
    Create(rect, parent);
    if (!visible)
        ShowWindow(SW_HIDE);
}

void CTxtBxCtl::Close()
{
    if (!GetSafeHwnd())
        return;
    m_closing = true;
    DestroyWindow();
}

CWnd* CTxtBxCtl::ParentView() const
{
    CWnd* parent = GetParent();
    // The cast goes sideways from the window to its view port part. A parent that is no view, or a
    // view without a document, counts as no view.
    auto* view = dynamic_cast<CViewPort*>(parent);
    return view && view->GetDocument() ? parent : nullptr;
}

CWnd* CTxtBxCtl::OtherViewOfDrawing() const
{
    CWnd* parent = ParentView();
    if (!parent)
        return nullptr;
    const CKrdDoc* document = dynamic_cast<CViewPort*>(parent)->GetDocument();
    // The first other view in the document's order that is a window with a live handle is taken.
    for (CViewPort* view : document->GetViews()) {
        auto* window = dynamic_cast<CWnd*>(view);
        if (window && window != parent && window->GetSafeHwnd())
            return window;
    }
    return nullptr;
}

// Closing one of two views of the drawing leaves the editor with the other.
void CTxtBxCtl::OnDestroy()
{
    m_pMoveTo = nullptr;
    // A window whose view closes is hidden with it: the editing state says
    // whether the box was being edited.
    m_wasVisible = IsWindowVisible() || (m_pItem && m_pItem->GetEditState() != 0);
    // The choice is made here because it goes through the parent, which is still reachable before
    // the window is gone. PostNcDestroy acts on it later.
    if (!m_closing)
        m_pMoveTo = OtherViewOfDrawing();
    m_dropTarget.Revoke();
    GetAppContext().SetPrinterAware(this, FALSE);
    if (CWnd::GetFocus() == this) {
        // The focus goes with the window: the main frame's keys come back.
        CFrameWnd* frame = MainFrame();
        // The table goes back only if the frame has none now, so one installed in the meantime is
        // not overwritten.
        if (s_savedAccelerators && frame && !frame->m_hAccelTable)
            frame->m_hAccelTable = s_savedAccelerators;
        s_savedAccelerators = nullptr;
        if (m_pFrame)
            m_pFrame->UpdateCaret(2);
    }
    CWnd::OnDestroy();
}

// Runs when the window is gone, but the object lives on and can be given a new window. Without a
// target it unregisters the editor and closes the editing state; with one it registers the editor
// for the new view, creates the window there, positions or hides it, and resumes the editing if
// the editor had been active.
void CTxtBxCtl::PostNcDestroy()
{
    const CWnd* old = nullptr;
    for (const auto& [view, editor] : ViewEditors())
        if (editor == this)
            old = view;
    CWnd* target = m_pMoveTo;
    // The members are reset before anything else runs, so the target serves for one move and the
    // next destruction starts fresh.
    m_pMoveTo = nullptr;
    m_closing = false;
    if (!target) {
        if (old)
            SetViewEditor(old, nullptr);
        // An editing that goes with its window (its drawing's last view
        // closed, or the box went) leaves no format bar shown for it,
        // unless another editor is shown.
        if (m_wasVisible) {
            m_wasVisible = false;
            if (m_pItem)
                m_pItem->SetEditState(0);
            bool another = false;
            for (const auto& [view, editor] : ViewEditors())
                another = another
                    || (editor != this && editor->GetSafeHwnd() && editor->IsWindowVisible());
            if (!another)
                GetFrameContext().UpdateTextFormatBar(nullptr, nullptr);
        }
        return;
    }
    // An editor that was active in the closed view becomes the active one of the target. An idle
    // editor has no entry and gets none; it only receives a hidden window.
    if (old) {
        SetViewEditor(old, nullptr);
        SetViewEditor(target, this);
    }
    Create(CRect(0, 0, 100, 100), target);
    auto* view = dynamic_cast<CViewPort*>(target);
    if (m_pItem && m_pItem->GetEditView())
        m_pItem->SetEditView(view);
    if (m_wasVisible && m_pItem && m_pItem->GetEditEntity())
        m_pItem->PositionEditor(m_pItem->GetEditEntity(), view);
    else
        ShowWindow(SW_HIDE);
    if (m_pItem && m_pItem->GetEditView() && old)
        m_pItem->BeginEdit(m_pItem->GetEditEntity(), view);
}

void CTxtBxCtl::EndEdit()
{
    // The parent view is fetched first because the rest of the method needs it for the
    // registration, the focus and the redraw.
    CWnd* view = ParentView();
    if (m_pItem) {
        // The step is recorded while the item is still in its editing state, which the next line
        // ends.
        m_pItem->RecordEditStep();
        m_pItem->SetEditState(0);
        if (view && GetViewEditor(view) == this)
            SetViewEditor(view, nullptr);
    }
    GetFrameContext().UpdateTextFormatBar(nullptr, nullptr);
    // The focus is handed to the view before the window is hidden; losing it runs OnKillFocus,
    // which gives the main frame its accelerators back.
    if (view && CWnd::GetFocus() == this)
        view->SetFocus();
    ShowWindow(SW_HIDE);
    // Every view draws the box with its text again (the editor's own had
    // left the text to the editor).
    if (CDrawItemEntity* entity = m_pItem ? m_pItem->GetEditEntity() : nullptr)
        entity->InvalidateInViews(nullptr, 1);
    if (view) {
        if (CKrdDoc* document = dynamic_cast<CViewPort*>(view)->GetDocument())
            LeaveTextBoxEditMode(*document);
        // Posted rather than sent, so the redraw runs after this method has returned. The window
        // itself stays, hidden, for the next edit.
        view->PostMessage(WM_COMMAND, kRedrawCommand, 0);
    }
}

LRESULT CTxtBxCtl::SetFillColor(COLORREF color)
{
    if (m_pItem)
        m_pItem->SetFillColor(color);
    return -1;
}

void CTxtBxCtl::ResetFormatCache()
{
    m_bCharFormatStale = 1;
    m_bParaFormatStale = 1;
}

// Format cache ------------------------------------------------------------------

void CTxtBxCtl::RefreshCharFormat()
{
    if (!m_bCharFormatStale || !m_pFrame)
        return;
    // The cache starts from a default format, so nothing from an earlier selection survives.
    // Without a frame the method returns sooner and the cache stays stale.
    m_charFormat = CTCharFormat();
    m_pFrame->GetSelCharFormat(m_charFormat);
    m_bCharFormatStale = 0;
}

void CTxtBxCtl::RefreshParaFormat()
{
    if (!m_bParaFormatStale || !m_pFrame)
        return;
    m_paraFormat = CTParaFormat();
    m_pFrame->GetSelParaFormat(m_paraFormat);
    m_bParaFormatStale = 0;
}

// The reference points at the cache itself: a later refresh or format command changes what the
// caller sees, so copy it to keep it.
const CTCharFormat& CTxtBxCtl::GetSelCharFormat()
{
    RefreshCharFormat();
    return m_charFormat;
}

const CTParaFormat& CTxtBxCtl::GetSelParaFormat()
{
    RefreshParaFormat();
    return m_paraFormat;
}

// The format is taken by value, so the caller's cache can be passed in directly. Marking the cache
// stale afterwards makes the next read show what the frame really holds.
void CTxtBxCtl::SetSelCharFormat(CTCharFormat format)
{
    WaitCursor wait;
    if (m_pFrame)
        m_pFrame->SetSelCharFormat(format);
    m_bCharFormatStale = 1;
}

// A null format changes nothing in the frame but still forces the cache to be read again.
void CTxtBxCtl::SetSelParaFormat(const CTParaFormat* format)
{
    WaitCursor wait;
    if (m_pFrame && format)
        m_pFrame->SetSelParaFormat(*format);
    m_bParaFormatStale = 1;
}

// Format commands ---------------------------------------------------------------

void CTxtBxCtl::ToggleCharEffect(DWORD mask, DWORD effect)
{
    RefreshCharFormat();
    CTCharFormat format = m_charFormat;
    // A mask bit that is set means the whole selection agrees on the attribute, so it is flipped:
    // all bold becomes not bold. A clear bit means a mixed selection, where the effect is switched
    // on, so half bold becomes all bold.
    if (format.dwMask & mask)
        format.dwEffects ^= effect;
    else
        format.dwEffects |= effect;
    // The mask is cut down to this attribute, otherwise the other cached values would be applied
    // to the selection as well.
    format.dwMask = mask;
    m_charFormat = format;
    SetSelCharFormat(format);
}

void CTxtBxCtl::UpdateCharEffect(CCmdUI* cmdUI, DWORD mask, DWORD effect)
{
    RefreshCharFormat();
    if (!(m_charFormat.dwMask & mask))
        cmdUI->SetCheck(2);
    else
        cmdUI->SetCheck((m_charFormat.dwEffects & effect) ? 1 : 0);
}

// Painting at once, rather than when the message queue runs dry, shows a paragraph command's
// result before the command returns.
void CTxtBxCtl::RepaintNow()
{
    if (!GetSafeHwnd())
        return;
    Invalidate(TRUE);
    UpdateWindow();
}

void CTxtBxCtl::SetParaAlignment(WORD alignment)
{
    RefreshParaFormat();
    m_paraFormat.dwMask = PFM_ALIGNMENT;
    m_paraFormat.wAlignment = alignment;
    // The copy keeps the argument steady should the cache be read again while the frame applies
    // the change.
    const CTParaFormat format = m_paraFormat;
    SetSelParaFormat(&format);
    RepaintNow();
}

void CTxtBxCtl::UpdateParaAlignment(CCmdUI* cmdUI, WORD alignment)
{
    RefreshParaFormat();
    cmdUI->Enable(m_nWordWrap != 0);
    if (!(m_paraFormat.dwMask & PFM_ALIGNMENT))
        cmdUI->SetCheck(2);
    else
        cmdUI->SetCheck(m_paraFormat.wAlignment == alignment ? 1 : 0);
}

// Superscript shrinks uniform text to two thirds and raises it by half its
// old height, subscript lowers it by a fifth; Normal Text grows it back by
// three halves onto the base line. Every step uses the height read first.
void CTxtBxCtl::SetBaselineKind(int kind)
{
    RefreshCharFormat();
    const DWORD mask = m_charFormat.dwMask;
    const LONG h = m_charFormat.yHeight;
    const LONG o = m_charFormat.yOffset;
    LONG height = 133;
    DWORD newMask = CFM_OFFSET;
    if (kind != 0 && (mask & CFM_SIZE)) {
        if ((mask & CFM_OFFSET) && o == 0) {
            // For uniform text of height 240 on the base line, superscript gives height 160 and
            // offset 120, subscript height 160 and offset -48. Normal Text then turns 160 back
            // into 240 with offset 0. The divisions are on integers and truncate, so 200 shrinks
            // to 133.
            height = h * 2 / 3;
            newMask = CFM_SIZE | CFM_OFFSET;
        } else if (mask & CFM_OFFSET) {
            // Text that is already raised or lowered keeps its height: the size bit is left out of
            // the mask, so switching from superscript to subscript does not shrink it a second
            // time.
            newMask = CFM_OFFSET;
        } else {
            newMask = CFM_SIZE | CFM_OFFSET;
            height = 133;
        }
    }
    LONG offset = 0;
    if (kind == 0) {
        // Text already on the base line is not enlarged; only the offset is written, as 0.
        if (o != 0) {
            height = h * 3 / 2;
            newMask = CFM_SIZE | CFM_OFFSET;
        }
    } else if (kind == 1) {
        offset = h / 2;
    } else {
        offset = -h / 5;
    }
    m_charFormat.dwMask = newMask;
    m_charFormat.yOffset = offset;
    m_charFormat.yHeight = height;
    SetSelCharFormat(m_charFormat);
}

void CTxtBxCtl::UpdateBaselineKind(CCmdUI* cmdUI, int kind)
{
    RefreshCharFormat();
    if (!(m_charFormat.dwMask & CFM_OFFSET)) {
        cmdUI->SetCheck(2);
        return;
    }
    const LONG o = m_charFormat.yOffset;
    const bool on = kind == 0 ? o == 0 : kind == 1 ? o > 0 : o < 0;
    cmdUI->SetCheck(on ? 1 : 0);
}

void CTxtBxCtl::OnBullets()
{
    RefreshParaFormat();
    CTParaFormat& format = m_paraFormat;
    // Bullets come off only when every selected paragraph has them; a mixed selection becomes
    // bulleted throughout. Taking them off also resets both indents to 0.
    if ((format.dwMask & PFM_NUMBERING) && format.wNumbering == 1) {
        format.wNumbering = 0;
        format.dxOffset = 0;
        format.dxStartIndent = 0;
        format.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_NUMBERING;
    } else {
        format.wNumbering = 1;
        format.dwMask = PFM_NUMBERING;
        // A paragraph with no hanging offset gets the bullet indent, 280 by default, to make room
        // for the bullet. An offset that is already there is kept, and then the indents stay out
        // of the mask.
        if (format.dxOffset == 0) {
            format.dxOffset = m_nBulletIndent;
            format.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_NUMBERING;
        }
    }
    const CTParaFormat copy = format;
    SetSelParaFormat(&copy);
    RepaintNow();
}

void CTxtBxCtl::OnUpdateBullets(CCmdUI* cmdUI)
{
    RefreshParaFormat();
    if (!(m_paraFormat.dwMask & PFM_NUMBERING))
        cmdUI->SetCheck(2);
    else
        cmdUI->SetCheck(m_paraFormat.wNumbering & 1);
}

void CTxtBxCtl::OnUpdateFontSize(CCmdUI* cmdUI)
{
    RefreshCharFormat();
    cmdUI->Enable((m_charFormat.dwMask & CFM_SIZE) != 0);
}

void CTxtBxCtl::OnFont()
{
    RefreshCharFormat();
    QFont initial(QString::fromUtf8(m_charFormat.szFaceName));
    // Heights are in twentieths of a point, so 240 opens the dialog at 12 points, and a choice of
    // 10.5 points is stored as 210. Qt accepts only point sizes above 0, hence the test.
    if (m_charFormat.yHeight > 0)
        initial.setPointSizeF(m_charFormat.yHeight / 20.0);
    initial.setBold(m_charFormat.dwEffects & CFE_BOLD);
    initial.setItalic(m_charFormat.dwEffects & CFE_ITALIC);
    initial.setUnderline(m_charFormat.dwEffects & CFE_UNDERLINE);
    bool accepted = false;
    const QFont chosen = QFontDialog::getFont(&accepted, initial, nullptr);
    if (!accepted)
        return;
    CTCharFormat format = m_charFormat;
    // The mask names just what the dialog offers, so the selection's colour and offset are left
    // alone.
    format.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    format.SetFaceName(chosen.family().toUtf8().constData());
    format.yHeight = LONG(std::lround(chosen.pointSizeF() * 20.0));
    format.dwEffects = (chosen.bold() ? CFE_BOLD : 0) | (chosen.italic() ? CFE_ITALIC : 0)
        | (chosen.underline() ? CFE_UNDERLINE : 0);
    m_charFormat = format;
    SetSelCharFormat(format);
}

void CTxtBxCtl::OnColor()
{
    CColorDialog dialog(0, 0);
    if (dialog.DoModal() == IDOK)
        SetTextColor(dialog.GetColor());
}

void CTxtBxCtl::SetTextColor(COLORREF color)
{
    RefreshCharFormat();
    m_charFormat.dwMask = CFM_COLOR;
    // In rich text formats the automatic colour effect overrides an explicit colour, so the
    // effects are cleared for the new colour to show.
    m_charFormat.dwEffects = 0;
    m_charFormat.crTextColor = color;
    SetSelCharFormat(m_charFormat);
}

// Messages ------------------------------------------------------------------------

LRESULT CTxtBxCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    static const UINT printerChanged = RegisterWindowMessage("TessalyPrinterChanged");
    // Registration returns 0 on failure, and 0 is also the number of WM_NULL; the test keeps such
    // a message from being taken for a printer change.
    if (message != 0 && message == printerChanged) {
        RebuildPrinterDC();
        return 0;
    }
    if (message != 0 && message == SelectionChangeMessage()) {
        ResetFormatCache();
        return 1;
    }
    if (message == WM_SETCURSOR) {
        CPoint point;
        GetCursorPos(&point);
        ScreenToClient(&point);
        const bool inSelection = m_pFrame && m_pFrame->IsPointInSelection(point);
        SetCursor(LoadCursor(inSelection ? IDC_ARROW : IDC_IBEAM));
        // TRUE ends the handling of the message, so the default processing does not replace the
        // cursor just set.
        return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// While the editor has the focus the main frame translates no keys: they
// are the text's.
void CTxtBxCtl::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    // The slot is filled only when the frame has a table. If the focus arrives while the table is
    // already set aside, the saved handle is not overwritten with null.
    if (CFrameWnd* frame = MainFrame(); frame && frame->m_hAccelTable) {
        s_savedAccelerators = frame->m_hAccelTable;
        frame->m_hAccelTable = nullptr;
    }
    if (m_pFrame)
        m_pFrame->UpdateCaret(0);
}

void CTxtBxCtl::OnKillFocus(CWnd* newWnd)
{
    CFrameWnd* frame = MainFrame();
    // When the focus passes from one editor to another, the table comes back here and is set aside
    // again in the other's OnSetFocus, so one shared slot is enough.
    if (s_savedAccelerators && frame && !frame->m_hAccelTable)
        frame->m_hAccelTable = s_savedAccelerators;
    s_savedAccelerators = nullptr;
    CWnd::OnKillFocus(newWnd);
    if (m_pFrame)
        m_pFrame->UpdateCaret(2);
}

// Esc ends the editing once, from its key; Ctrl+[ and Ctrl+] step the size.
// The key tells them apart (Esc and Ctrl+[ type the same character), and the
// character the key then types is dropped.
void CTxtBxCtl::OnKeyDown(UINT nChar, UINT repCnt, UINT flags)
{
    (void)repCnt, (void)flags;
    // Cleared at every key, so a flag whose character never arrived cannot swallow a later,
    // unrelated one.
    m_swallowChar = false;
    if (!m_pFrame)
        return;
    if (nChar == VK_ESCAPE) {
        m_swallowChar = true;
        if (ParentView())
            EndEdit();
        // The command is posted even when the editor lies in no view and there was no editing to
        // end here.
        PostToMainFrame(kEscapeCommand);
        return;
    }
    if (ControlDown()) {
        switch (nChar) {
        case 'A':
            m_pFrame->SetSel(0, -1);
            Invalidate(TRUE);
            return;
        case 'C':
            m_pFrame->Copy();
            return;
        case 'V':
            m_pFrame->Paste();
            return;
        case 'X':
            m_pFrame->Cut();
            return;
        case 'Z':
            // Undo and redo go to the main frame as commands and are not applied to the text frame
            // here.
            PostToMainFrame(kUndoCommand);
            return;
        case 'Y':
            PostToMainFrame(kRedoCommand);
            return;
        case VK_OEM_4:
            m_swallowChar = true;
            PostToMainFrame(kDecreaseSizeCommand);
            return;
        case VK_OEM_6:
            m_swallowChar = true;
            PostToMainFrame(kIncreaseSizeCommand);
            return;
        default:
            break;
        }
    }
    // Control combinations not handled above also come here, along with the plain keys.
    m_pFrame->OnKeyDown(nChar);
}

void CTxtBxCtl::OnChar(UINT nChar, UINT repCnt, UINT flags)
{
    (void)repCnt, (void)flags;
    if (m_swallowChar) {
        m_swallowChar = false;
        return;
    }
    // Control characters stop here: Ctrl+C types 3, Backspace 8 and Enter 13. Those keys have
    // already been through OnKeyDown, so passing their characters on would handle them twice.
    if (nChar >= 32 && m_pFrame)
        m_pFrame->OnChar(nChar);
}

void CTxtBxCtl::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_pFrame)
        m_pFrame->OnLButtonDown(flags, point.x, point.y);
}

void CTxtBxCtl::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags, (void)point;
    if (m_pFrame)
        m_pFrame->OnLButtonUp();
}

void CTxtBxCtl::OnMouseMove(UINT flags, CPoint point)
{
    if (m_pFrame)
        m_pFrame->OnMouseMove(flags, point.x, point.y);
}

BOOL CTxtBxCtl::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    // TRUE reports the background as erased. OnDraw fills it itself, and a separate erase would
    // flicker.
    return TRUE;
}

void CTxtBxCtl::OnPaint()
{
    // Constructing CPaintDC begins the paint and validates the update region; without it Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    OnDraw(&dc);
}

// Drawn off-screen at the client's size (the frame itself scales the text
// by the zoom) and copied at once, so typing does not flicker.
void CTxtBxCtl::OnDraw(CDC* dc)
{
    if (!dc || !m_pItem || !m_pFrame)
        return;
    const CViewPort* view = m_pItem->GetEditView();
    // The frame wants the zoom as a whole percentage, rounded to the nearest: 1.257 becomes 126.
    const int zoom = int(ViewPortOf(view).GetZoomFactor() * 100.0 + 0.5);
    CRect clip;
    dc->GetClipBox(&clip);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    CBitmap bitmap;
    CDC* target = dc;
    CBitmap* oldBitmap = nullptr;
    // If the memory context or its bitmap cannot be made, the target stays the window's own
    // context and everything is drawn directly.
    if (memory.CreateCompatibleDC(dc)
        && bitmap.CreateCompatibleBitmap(dc, client.Width(), client.Height())) {
        oldBitmap = memory.SelectObject(&bitmap);
        target = &memory;
    }
    const COLORREF fill = m_pItem->GetFillColor();
    CBrush background;
    if (!background.CreateSolidBrush(
            fill == CTextBoxItem::kNoFill ? GetAppContext().GetPaperColor() : fill)) {
        // The bitmap must be out of the memory context before both are destroyed, because GDI does
        // not delete a bitmap that is still selected.
        if (oldBitmap)
            memory.SelectObject(oldBitmap);
        return;
    }
    // Only the clip box is filled. The later copy covers the whole client area, but the window
    // context clips it to the same region, so unfilled pixels do not reach the screen.
    target->FillRect(&clip, &background);
    const int border = m_pItem->GetBorderStyle();
    if (border & (CTextBoxItem::kBorderSolid | CTextBoxItem::kBorderDotted)) {
        CPen dotted(PS_DOT, 0, RGB(0, 0, 0));
        // Dotted wins when both border bits are set. The null brush keeps the rectangle from
        // painting over the fill, and the old pen goes back before the dotted one is destroyed.
        CPen* oldPen = (border & CTextBoxItem::kBorderDotted)
            ? target->SelectObject(&dotted)
            : static_cast<CPen*>(target->SelectObject(GetStockObject(BLACK_PEN)));
        CGdiObject* oldBrush = target->SelectObject(GetStockObject(NULL_BRUSH));
        target->Rectangle(&client);
        target->SelectObject(oldPen);
        target->SelectObject(oldBrush);
    }
    // Whatever the frame changes in the context while drawing, such as mapping or clipping, is
    // undone by the restore before the copy.
    const int saved = target->SaveDC();
    m_pFrame->SetInnerMargin(CTextBoxItem::kTextMargin);
    m_pFrame->Draw(*target, client, zoom, nullptr, 0);
    target->RestoreDC(saved);
    if (target == &memory) {
        // BitBlt takes logical coordinates, so both contexts are put in pixel mapping to copy one
        // to one.
        memory.SetMapMode(MM_TEXT);
        dc->SetMapMode(MM_TEXT);
        dc->BitBlt(
            client.left, client.top, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
        memory.SelectObject(oldBitmap);
    }
    // The other views of the drawing show the text as it is typed.
    if (m_pFrame->ChangeCount() != m_nChangesShown) {
        // The count is stored before the other views are invalidated, so a paint that this sets
        // off does not ask for it again. Repaints without a text change leave the other views
        // alone.
        m_nChangesShown = m_pFrame->ChangeCount();
        CDrawItemEntity* entity = m_pItem->GetEditEntity();
        if (entity && OtherViewOfDrawing())
            entity->InvalidateInViews(nullptr, 0);
    }
}

BOOL TextBoxCanPaste(CTxtBxCtl* editor)
{
    (void)editor;
    // Registering a format name again returns the same number, so this matches the format the drop
    // target accepts.
    return IsClipboardFormatAvailable(CF_TEXT)
        || IsClipboardFormatAvailable(RegisterClipboardFormat(kRichTextFormatName));
}
