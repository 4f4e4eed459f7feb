// The end of a mouse gesture in the drawing view: the left release completes
// press-drag-release commands and, in Object Select Mode, picks or selects by
// window; the middle button finishes the command, the right button snaps and
// clicks during a command, the double click finishes or opens, and the
// context menu offers the pop-up that suits the selection.
#include "context/app_context.h"
#include "context/context_menu.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/grid_entity.h"
#include "entities/text_entity.h"
#include "platform/frame.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/win_app.h"
#include "view/krd_view.h"
#include "view/krd_view_mouse_ids.h"
#include "view/point_snap.h"

#include <cstdlib>
#include <vector>

int CKrdView::s_rightPressSkipsMenu = 0;

namespace {

constexpr WORD kIdle = 10000;
constexpr WORD kEditText = 10839;
constexpr WORD kCancel = 10070;
constexpr WORD kFinish = 10073;
constexpr WORD kPick = 10157;
constexpr WORD kSelectByWindow = 10158;
constexpr WORD kLine = 10025;
constexpr WORD kArrow = 10018;
constexpr WORD kRectangle = 10029;
constexpr WORD kStretch = 10196;
constexpr WORD kSelectionMove = 10342;
constexpr WORD kSelectionBody = 10343;
constexpr WORD kDuplicateDrag = 10341;
constexpr WORD kDuplicate = 10168;
constexpr WORD kCookieCutter = 10965;
constexpr WORD kMovePoint = 10388;
// Flags of ExecuteCommand.
constexpr WORD kCompleteAndSelect = 0x0003;
constexpr WORD kRepeat = 0x0020;
constexpr WORD kResetBottom = 0x0080;
constexpr WORD kImmediate = 0x2000;
constexpr int kWholeBand = -1;
constexpr int kCollectingBand = 0;

} // namespace

void CKrdView::OnLButtonUp(UINT flags, CPoint point)
{
    m_pointAddedAtPress = 0;
    m_handleDrag = 0;
    if (m_pressEndedNested) {
        m_pressEndedNested = 0;
        CScrollView::OnLButtonUp(flags, point);
        return;
    }
    if (EatReleaseAfterBarField(MK_LBUTTON)) {
        CScrollView::OnLButtonUp(flags, point);
        return;
    }
    if (OpenTextBoxAtRelease(point)) {
        CScrollView::OnLButtonUp(flags, point);
        return;
    }
    CKrdDoc* doc = m_document;
    if (!doc || !m_ready || !GetFrameContext().IsAppActive())
        return;
    m_shiftState = int(flags & MK_SHIFT);
    CPoint3D r;
    if (m_clickSource != kMouseClick) {
        r = m_keyboardClickPoint;
        m_clickSource = kMouseClick;
    } else {
        r = ClientToWorld(point);
        // A lock moved the press's point and the pointer with it; where the
        // window system does not move the pointer, the release still comes
        // where the button went down, and it is no drag away from the point.
        if (m_pressLocked && std::abs(point.x - s_pressPosition.x) <= 1
            && std::abs(point.y - s_pressPosition.y) <= 1)
            r = m_lastClickPoint;
    }
    m_pressLocked = 0;

    const WORD c = doc->GetCurrentCommand();
    switch (GetReleaseKind(c)) {
    case ReleaseKind::DragThenSkip:
        m_releaseMode = 1;
        ReleaseDrag(c, r, flags);
        break;
    case ReleaseKind::Drag:
        ReleaseDrag(c, r, flags);
        break;
    case ReleaseKind::Idle:
        ReleaseInSelectMode(r, flags);
        break;
    case ReleaseKind::Sketch: {
        RibbonAnswer answer;
        if (ReadMouseRibbon(c, answer)) {
            DrawLineInAllViews(GetAppContext().GetCurrentColor(), m_currentPoint, r);
            ExecuteMouseCommand(answer.id, WORD(answer.flags & ~kRepeat), 0);
        }
        break;
    }
    case ReleaseKind::Nothing:
        break;
    }
}

void CKrdView::ReleaseDrag(WORD c, const CPoint3D& r, UINT flags)
{
    CKrdDoc* doc = m_document;
    if (doc->GetInputPointCount() != 1 && !CompletesAtAnyCount(c))
        return;
    if (!HasCursorMoved(r)) {
        if (IsPlacementCommand(c)) {
            ExecuteMouseCommand(c, kCompleteAndSelect, 0);
        } else if (c == kSelectionMove) {
            // A press on the selection that did not move: no move at all.
            DrawRubberBand(c, m_currentPoint, kWholeBand);
            GetFrameContext().PostCommand(kCancel, 0);
        } else if (c == kDuplicateDrag || c == kCookieCutter) {
            doc->SetCurrentCommand(c == kDuplicateDrag ? kDuplicate : kCookieCutter);
            GetAppContext().UpdateCursor(doc->GetCurrentCommand(), 0);
        }
        return;
    }
    if (c == kStretch) {
        doc->AddCommandPoint(r);
        return;
    }
    if (c == kSelectionMove) {
        // The smart mouse corrects the drop point (krd_view_smart.cpp) by
        // the guide it drew last; the guides go before the drop is drawn.
        CPoint3D dropped = r;
        if (AnySnapActive() && ApplySnapOnClick(dropped, c))
            MoveCursorToPoint(dropped);
        TakeMoveGuidesOff();
        // The drop draws again where the selection stood and where it
        // lands; the band still stands where the last move drew it, which
        // is covered only when the selection lands there. A release
        // elsewhere (no move reported on the way, a snap) takes it away.
        if (dropped.x != m_currentPoint.x || dropped.y != m_currentPoint.y
            || dropped.z != m_currentPoint.z)
            DrawRubberBand(c, m_currentPoint, kWholeBand);
        doc->AddCommandPoint(dropped);
        m_pendingCommand = 0;
        ExecuteMouseCommand(kSelectionMove, kImmediate, int(flags));
        return;
    }
    // The smart mouse corrects Rectangle's second corner (krd_view_smart.cpp)
    // while the band still stands at the cursor, which takes it along.
    CPoint3D released = r;
    if (c == kRectangle && ApplySnapOnClick(released, c))
        MoveCursorToPoint(released);
    DrawRubberBand(c, m_currentPoint, kWholeBand);
    RibbonAnswer answer;
    if (!ReadMouseRibbon(c, answer)) {
        DrawRubberBand(c, m_currentPoint, kWholeBand);
        return;
    }
    doc->AddCommandPoint(released);
    if (answer.id == kLine || answer.id == kArrow)
        answer.flags = kCompleteAndSelect;
    ExecuteMouseCommand(answer.id, answer.flags, 0);
}

void CKrdView::ReleaseInSelectMode(const CPoint3D& r, UINT flags)
{
    CKrdDoc* doc = m_document;
    const int held = doc->GetInputPointCount();
    if (held == 1) {
        // The press began a pick or a window: a release that moved more
        // than a device unit away from it draws the window.
        DrawRubberBand(kIdle, m_currentPoint, kCollectingBand);
        if (HasCursorMoved(r)) {
            doc->AddCommandPoint(r);
            ExecuteMouseCommand(kSelectByWindow, kImmediate | kResetBottom, int(flags));
        } else {
            RibbonAnswer answer;
            ReadMouseRibbon(kIdle, answer);
            ExecuteMouseCommand(kPick, WORD(answer.flags | kResetBottom), int(flags));
        }
        return;
    }
    if (held != 0 || !doc->HasSelection())
        return;
    if (m_releaseMode) {
        m_releaseMode = 0;
        return;
    }
    if (doc->TrackSelectionHandle(this, r, int(flags)) == kSelectionBody) {
        m_pendingCommand = kSelectionBody;
        GetAppContext().UpdateCursor(kSelectionBody, 0);
        doc->AddCommandPointWithCode(r, 0);
        m_lastClickPoint = r;
        ExecuteMouseCommand(kPick, kImmediate, int(flags));
    }
}

void CKrdView::OnMButtonDown(UINT, CPoint)
{
    if (!m_ready || !m_document)
        return;
    if (GetFrameContext().IsAppActive() && !m_focusLost) {
        if (m_document->GetCurrentCommand() != 0)
            PostMessage(WM_COMMAND, kFinish);
        return;
    }
    m_focusLost = 0;
    TakeFocus();
}

void CKrdView::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The second click of the double click whose first release opened an
    // editor belongs to that opening.
    if (m_eatDoubleClick || IsSecondClickOfOpening(point)) {
        m_eatDoubleClick = 0;
        CScrollView::OnLButtonDblClk(flags, point);
        return;
    }
    if (!m_ready || !m_document || !GetFrameContext().IsAppActive())
        return;
    // In Object Select Mode a double click opens the text, text box or
    // embedded object under it; those come with their entities. The text
    // box under the pointer wins over the selection.
    if (m_document->GetCurrentCommand() != kIdle) {
        PostMessage(WM_COMMAND, kFinish);
    } else if (OpenTextBoxUnder(point)) {
        // Its release is the double click's, wherever the drawing moved.
        m_eatenButton = MK_LBUTTON;
    } else if (OpenSelectedObject()) {
    } else {
        OpenSelectedTextBox();
        // A text opens the Text Art dialog on itself, and so does a 3-D Text
        // Art (a grid that keeps the text it was made from).
        int first = 0;
        const auto* grid = m_document->GetFirstSelectedId(&first)
            ? dynamic_cast<C3DGridEntity*>(m_document->GetEntity(first))
            : nullptr;
        if (dynamic_cast<CTextEntity*>(
                m_document->FindSelectedEntityOfClass(RUNTIME_CLASS(CDrawEntity)))
            || (grid && dynamic_cast<CTextEntity*>(grid->GetAttached())))
            PostMessage(WM_COMMAND, kEditText);
    }
    CScrollView::OnLButtonDblClk(flags, point);
}

void CKrdView::OnRButtonDown(UINT flags, CPoint point)
{
    if (EatPressAfterBarField(MK_RBUTTON))
        return;
    if (!m_document)
        return;
    if (!GetFrameContext().IsAppActive()) {
        m_focusLost = 0;
        TakeFocus();
        return;
    }
    if (m_focusLost) {
        m_focusLost = 0;
        TakeFocus();
    }
    // During a command the right button clicks at the key point nearest
    // the drawing cursor, however far it is; Move Point shows no menu after
    // it.
    const WORD c = m_document->GetCurrentCommand();
    if (m_ready && c != 0 && (c != kIdle || m_document->GetInputPointCount() > 0)) {
        if (c == kMovePoint)
            s_rightPressSkipsMenu = 1;
        CPoint3D snapped = m_currentPoint;
        if (SnapGravity(*this, snapped, TRUE))
            SimulateClick(snapped, (flags & ~UINT(MK_RBUTTON)) | MK_LBUTTON);
    }
    CScrollView::OnRButtonDown(flags, point);
}

// The window system asks for the context menu when the right button is
// released.
void CKrdView::OnRButtonUp(UINT flags, CPoint point)
{
    if (EatReleaseAfterBarField(MK_RBUTTON)) {
        CScrollView::OnRButtonUp(flags, point);
        return;
    }
    CScrollView::OnRButtonUp(flags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    OnContextMenu(this, screen);
}

int CKrdView::ChooseContextPopup(CPoint client)
{
    CKrdDoc* doc = m_document;
    const int* list = doc->LockSelectionList();
    const int count = list[0];
    const int listed = std::min(count, CKrdDoc::kMaxListedSelection);
    std::vector<CEntity*> selected;
    for (int i = 1; i <= listed; ++i)
        if (CEntity* entity = doc->GetEntity(list[i]))
            selected.push_back(entity);
    doc->UnlockSelectionList();

    auto under = [&](CEntity* entity) {
        CRect rect;
        entity->GetScreenRect(&rect, this, 1);
        const CPoint scroll = GetScrollPosition();
        return rect.PtInRect(CPoint(client.x + scroll.x, client.y + scroll.y)) != FALSE;
    };

    if (selected.size() > 1) {
        int popup = kMultiplePopup;
        bool members = true;
        for (std::size_t i = 1; i < selected.size(); ++i)
            members = members && selected[i]->GetOwnerID() == selected[0]->GetID();
        if (members)
            popup = kGroupPopup;
        for (CEntity* entity : selected)
            if (under(entity))
                return popup;
        return kStandardPopup;
    }
    if (selected.size() == 1 && !selected[0]->IsErased()) {
        CEntity* entity = selected[0];
        int popup = kStandardPopup;
        if (entity->GetTypeCode() == kGroupTypeCode)
            popup = kGroupPopup;
        else if (dynamic_cast<CDrawEntity*>(entity))
            popup = entity->IsClosed() ? kShapePopup : kLinePopup;
        return under(entity) ? popup : kStandardPopup;
    }
    return kStandardPopup;
}

void CKrdView::OnContextMenu(CWnd*, CPoint screenPoint)
{
    CKrdDoc* doc = m_document;
    if (!doc || !m_ready || doc->GetInputPointCount() > 0)
        return;
    if (s_rightPressSkipsMenu) {
        s_rightPressSkipsMenu = 0;
        return;
    }
    CPoint client = screenPoint;
    ScreenToClient(&client);
    const CPoint scroll = GetScrollPosition();
    // A right click on an unselected entity selects it first.
    std::vector<int> ids;
    doc->CollectEntitiesAtPoint(nullptr, client.x + scroll.x, client.y + scroll.y, ids, nullptr);
    bool anySelected = false;
    for (int id : ids)
        if (CEntity* entity = doc->GetEntity(id); entity && (entity->GetMark() & 1))
            anySelected = true;
    if (!anySelected && !ids.empty()) {
        int picked = -1;
        doc->PickNearestInList(client.x + scroll.x, client.y + scroll.y, ids, &picked);
        if (CEntity* entity = picked >= 0 ? doc->GetEntity(picked) : nullptr;
            entity && !(entity->GetMark() & 1))
            entity->Select(1);
    }

    const int popup = ChooseContextPopup(client);
    CMenu menu;
    if (!menu.LoadMenu(kContextMenuId))
        return;
    CMenu* sub = menu.GetSubMenu(popup);
    if (!sub)
        return;
    CWnd* owner = doc->IsCreatedNew() ? static_cast<CWnd*>(GetParentFrame()) : AfxGetMainWnd();
    sub->TrackPopupMenu(TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, owner ? owner : this);
}
