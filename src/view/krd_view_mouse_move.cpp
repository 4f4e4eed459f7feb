// The mouse move over the drawing view: the world point under the cursor,
// with the coordinate bar's locks, becomes the current point of every view;
// on the way the running command's rubber band follows it, continuous
// commands collect it, a press on the selection turns into a drag, and the
// view scrolls while the cursor stays near its border.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/kept_picture.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/messages.h"
#include "view/coordinate_readout.h"
#include "view/krd_view.h"
#include "view/krd_view_mouse_ids.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

constexpr WORD kIdle = 10000;
constexpr WORD kSlant = 10299;
constexpr WORD kRotate = 10171;
constexpr WORD kParallel = 10328;
constexpr WORD kSelectionMove = 10342;
constexpr WORD kMoveByGrid = 10341;
constexpr int kSnapGrid = 10212;
constexpr WORD kSelectionBody = 10343;
constexpr WORD kMovePoint = 10388;
constexpr int kWholeBand = -1;
constexpr int kCollectingBand = 0;
// The border in which the cursor scrolls the view.
constexpr int kAutoScrollBorder = 20;
// A press followed this soon by a move is a quick drag.
constexpr long long kQuickDragMs = 500;

bool KeepsCursorWhenScrollEnds(int command)
{
    return command >= 10487 && command <= 10494;
}

} // namespace

void CKrdView::EndPressTiming()
{
    if (!m_pressTiming)
        return;
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    m_measuredPressTime = int(now - m_pressTime);
    m_quickDrag = now - m_pressTime < kQuickDragMs ? 1 : 0;
    // Resizing an ellipse by a handle in point-select mode is never quick.
    if (m_quickDrag && m_document && GetAppContext().GetPointSelectMode()
        && IsResizeCommand(m_document->GetCurrentCommand())) {
        if (CEntity* entity = m_document->GetHitEntity(); entity && entity->GetTypeCode() == 2)
            m_quickDrag = 0;
    }
    if (m_document && m_document->HasSelection()) {
        CPoint3D minimum, maximum, centre;
        m_document->GetSelectionBox(&minimum, &maximum, &centre);
        const CPoint3D reference = m_lastClickPoint;
        m_selectionBoxOffsets[0] = minimum.x - reference.x;
        m_selectionBoxOffsets[1] = minimum.y - reference.y;
        m_selectionBoxOffsets[2] = maximum.x - reference.x;
        m_selectionBoxOffsets[3] = maximum.y - reference.y;
    }
    m_pressTiming = 0;
}

BOOL CKrdView::HasCursorMoved(const CPoint3D& point) const
{
    const CPoint3D world[2] = { point, m_lastClickPoint };
    POINT device[2] {};
    if (!WorldToDevicePoints(world, device, 2))
        return FALSE;
    return std::abs(device[0].x - device[1].x) > 1 || std::abs(device[0].y - device[1].y) > 1;
}

void CKrdView::UpdateDragDirection(const CPoint3D& point)
{
    const CPoint3D world[2] = { point, m_currentPoint };
    CPoint3D device[2];
    WorldToDeviceExact(world, device, 2);
    if (std::fabs(device[0].y - device[1].y) >= std::fabs(device[0].x - device[1].x)) {
        m_dragVertical = 1;
        m_dragHorizontal = 0;
        m_dragStepY = (point.y - m_currentPoint.y) / 10.0;
    } else {
        m_dragHorizontal = 1;
        m_dragVertical = 0;
        m_dragStepX = (point.x - m_currentPoint.x) / 10.0;
    }
}

bool CKrdView::AutoScroll(int x, int y)
{
    if (!m_document)
        return false;
    const WORD c = m_document->GetCurrentCommand();
    if (m_document->IsCreatedNew() || IsAutoScrollExcluded(c)) {
        m_autoScroll = 0;
        return false;
    }
    const CSize total = GetTotalSize();
    if (x < 0 || y < 0 || x >= total.cx || y >= total.cy) {
        if (m_autoScroll && !KeepsCursorWhenScrollEnds(c))
            GetAppContext().UpdateCursor(c, 0);
        m_autoScroll = 0;
        return false;
    }
    CRect inner = GetClientRect();
    inner.OffsetRect(GetScrollPosition());
    inner.DeflateRect(kAutoScrollBorder, kAutoScrollBorder);
    if (x <= inner.left || x >= inner.right || y <= inner.top || y >= inner.bottom) {
        m_autoScroll = 1;
        m_autoScrollCommand = c;
        if (m_inAutoScrollStep)
            return false;
        m_inAutoScrollStep = true;
        m_movesInAutoScrollStep = 0;
        if (x >= inner.right)
            SendMessage(WM_HSCROLL, SB_LINERIGHT);
        else if (x <= inner.left)
            SendMessage(WM_HSCROLL, SB_LINELEFT);
        else if (y <= inner.top)
            SendMessage(WM_VSCROLL, SB_LINEUP);
        else
            SendMessage(WM_VSCROLL, SB_LINEDOWN);
        m_inAutoScrollStep = false;
        // The step drew the moved picture at once, which ends the scroll's
        // state, and the cursor put back after it made a move of its own,
        // which drew the band once at the point under the cursor in the new
        // transform. A second band drawn here at the point taken before the
        // scroll cancelled that one where they overlap, and the release,
        // erasing this one, left the other on the picture.
        m_autoScroll = 1;
        return m_movesInAutoScrollStep > 0;
    }
    if (m_autoScroll && !KeepsCursorWhenScrollEnds(c))
        GetAppContext().UpdateCursor(c, 0);
    m_autoScroll = 0;
    return false;
}

// While the view scrolls the band is drawn once at the new point (the
// scroll repaints the old one away); otherwise it moves there.
void CKrdView::MoveRubberBand(WORD command, const CPoint3D& point, int mode)
{
    if (m_autoScroll) {
        DrawRubberBand(command, point, mode);
        return;
    }
    // The first move after a selection drag began has nothing to erase.
    if (m_dragStarted)
        m_dragStarted = 0;
    else
        DrawRubberBand(command, m_currentPoint, mode);
    GetAppContext().ReadCommandRibbon(*m_document, command, nullptr, nullptr, 0, nullptr, nullptr);
    m_dragHorizontal = 0;
    m_dragVertical = 0;
    DrawRubberBand(m_document->GetCurrentCommand(), point, mode);
}

void CKrdView::ClickAt(const CPoint3D& point, UINT flags)
{
    MoveCursorToPoint(point);
    m_keyboardClickPoint = point;
    m_focusLost = 0;
    TakeFocus();
    POINT logical {};
    WorldToDevicePoints(&point, &logical, 1);
    const CPoint scroll = GetScrollPosition();
    const CPoint device(logical.x - scroll.x, logical.y - scroll.y);
    m_clickSource = kSimulatedClick;
    OnLButtonDown(flags, device);
    m_clickSource = kSimulatedClick;
    OnLButtonUp(flags, device);
}

void CKrdView::OnMouseMove(UINT flags, CPoint point)
{
    CKrdDoc* doc = m_document;
    CFrameContext& frame = GetFrameContext();
    if (!doc || !m_ready || !frame.IsAppActive())
        return;
    // The moves the program's own cursor placing causes.
    if (doc->GetProgramMoveFlag() || DiscardProgramMove(point))
        return;
    if (m_inAutoScrollStep)
        ++m_movesInAutoScrollStep;
    m_shiftState = int(flags & MK_SHIFT);
    if (doc->IsCursorHidden()) {
        // The mouse back from a menu or a bar: the feedback needs a clean
        // picture, which a view whose kept picture is current puts back
        // instead of drawing every entity again.
        const CKeptPictureScope kept;
        RedrawAllAndFeedback();
    }

    const WORD c = doc->GetCurrentCommand();
    if (IsResizeCommand(c) && m_pressTiming)
        EndPressTiming();

    CPoint3D p;
    const CPoint scroll = GetScrollPosition();
    const CPoint logical(point.x + scroll.x, point.y + scroll.y);
    if (m_clickSource != kMouseClick) {
        m_clickSource = kMouseClick;
        p = m_keyboardClickPoint;
    } else {
        p = ClientToWorld(point);
        // The smart mouse's grid: a point that snapped to it is where the
        // cursor was put (krd_view_grid_snap.cpp), unless the view scrolls.
        if (AnySnapActive()) {
            TrySnapsAtCursor(p);
            if (GetAppContext().GetLastSnapHit() == kSnapGrid) {
                const int snapped = c == kMoveByGrid || c == kSelectionMove
                    ? GridSnapMovingSelection(p)
                    : GridSnapPoint(p);
                if (snapped) {
                    if (AutoScroll(logical.x, logical.y) || !m_autoScroll)
                        return;
                }
            }
        }
    }

    if (frame.HasCoordinateBar() && frame.IsCoordinateBarVisible()) {
        frame.ApplyLockedCoordinates(&p.x, &p.y);
        const bool locked = frame.IsPolarCoordinates()
            ? m_lock[kLockDistance] && m_lock[kLockAngle]
            : (m_lock[kLockX] || m_lock[kLockDX]) && (m_lock[kLockY] || m_lock[kLockDY]);
        // Both coordinates typed: the point is given, and clicks itself.
        if (locked) {
            ClearCoordinateLocks();
            ClickAt(p, MK_LBUTTON);
            return;
        }
    }

    doc->SetActiveView(this);
    if (frame.IsModal())
        return;
    ShowCoordinateReadout(*this, p);
    MarkRulerCursor(point);
    if (m_handleDrag)
        MarkDraggedBox(point);

    const int held = doc->GetInputPointCount();
    if (c == kSlant && held == 0) {
        m_pendingCommand = WORD(doc->TrackSelectionHandle(this, p, int(flags)));
        StorePointInAllViews(p);
        return;
    }
    if (c == kIdle && AnySnapActive())
        TrySnapsAtCursor(p);
    // While the button is held the handle is the one pressed: a quick first
    // move can leave the handle's few pixels before this move arrives.
    if (c == kIdle)
        m_pendingCommand = held == 0 && doc->HasSelection() ? WORD(doc->TrackSelectionHandle(
                               this, (flags & MK_LBUTTON) ? m_lastClickPoint : p, int(flags)))
                                                            : WORD(0);

    // The point the press added (Add a point ran at once) lies under the
    // press: the drag moves it on to the release.
    if (m_pointAddedAtPress && m_pendingCommand == kMovePoint && (flags & MK_LBUTTON)
        && HasCursorMoved(p)) {
        m_pointAddedAtPress = 0;
        SendMessage(WM_COMMAND, kMovePoint);
        return;
    }
    if (m_pendingCommand == kSelectionBody && (flags & MK_LBUTTON)) {
        EndPressTiming();
        if (HasCursorMoved(p)) {
            m_dragStarted = 1;
            // The drag has begun: the next moves drag, they do not start
            // the move again.
            m_pendingCommand = kSelectionMove;
            SendMessage(WM_COMMAND, kSelectionMove);
            return;
        }
    }

    frame.ShowPrompt(m_pendingCommand ? m_pendingCommand : c, nullptr);

    switch (GetMoveKind(c)) {
    case MoveKind::Drag:
        if (c == kParallel && held == 0) {
            MoveCursorToPoint(p);
            doc->AddCommandPointWithCode(p, 0);
            StorePointInAllViews(p);
        }
        if (AnySnapActive())
            ShowSnapFeedback(p, c);
        if (AutoScroll(logical.x, logical.y))
            break;
        MoveRubberBand(c, p, kWholeBand);
        ShowRelativeReadout(*this, p);
        StorePointInAllViews(p);
        break;
    case MoveKind::Drawing:
        if (AnySnapActive())
            ShowSnapFeedback(p, c);
        if (held == 0) {
            StorePointInAllViews(p);
            return;
        }
        if (c == kRotate && held == 1 && m_pressTiming)
            EndPressTiming();
        UpdateDragDirection(p);
        if (AutoScroll(logical.x, logical.y))
            break;
        MoveRubberBand(c, p, kCollectingBand);
        ShowRelativeReadout(*this, p);
        StorePointInAllViews(p);
        break;
    case MoveKind::RibbonOnly:
        GetAppContext().ReadCommandRibbon(*doc, c, nullptr, nullptr, 0, nullptr, nullptr);
        ShowRelativeReadout(*this, p);
        StorePointInAllViews(p);
        break;
    case MoveKind::Effect:
        if (held == 0) {
            SetRotationAngles(0.0, 0.0, m_rotation[2]);
            StorePointInAllViews(p);
            break;
        }
        DrawRubberBand(c, m_currentPoint, kCollectingBand);
        m_anchorPoint = p;
        GetAppContext().ReadCommandRibbon(*doc, c, nullptr, nullptr, 0, nullptr, nullptr);
        DrawRubberBand(c, m_currentPoint, kCollectingBand);
        ShowRelativeReadout(*this, p);
        StorePointInAllViews(p);
        break;
    case MoveKind::Sketch: {
        if (held == 0) {
            StorePointInAllViews(p);
            break;
        }
        RibbonAnswer answer;
        if (!ReadMouseRibbon(c, answer))
            break;
        doc->AddCommandPoint(p);
        // The stroke shows as it is drawn, in the colour the sketch gets.
        DrawLineInAllViews(GetAppContext().GetCurrentColor(), m_currentPoint, p);
        StorePointInAllViews(p);
        if (doc->GetInputPointCount() >= answer.points)
            ExecuteMouseCommand(answer.id, answer.flags, 0);
        break;
    }
    case MoveKind::SmartSketch:
        // The stroke between two clicks (krd_view_smart.cpp).
        if (held == 0)
            StorePointInAllViews(p);
        else
            SmartSketchMouseMove(p);
        break;
    case MoveKind::StoreOnly:
        StorePointInAllViews(p);
        break;
    }
}
