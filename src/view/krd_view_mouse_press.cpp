// The left button press of the drawing view: the point under the drawing
// cursor, with the constraints of the main frame's lock word, goes to the
// running command by its kind; in Object Select Mode a press starts a pick,
// a window selection or a handle drag.
#include "commands/completion/krd_cmd_save.h"
#include "commands/dispatch/command_input_spec.h"
#include "commands/dispatch/command_ribbon.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/automation_points.h"
#include "document/krd_doc.h"
#include "geometry/line_intersection.h"
#include "geometry/vector_math.h"
#include "platform/messages.h"
#include "view/coordinate_readout.h"
#include "view/krd_view.h"
#include "view/krd_view_mouse_ids.h"
#include "view/point_constraint.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <vector>

CPoint CKrdView::s_pressPosition { INT_MAX, INT_MAX };

namespace {

constexpr WORD kIdle = 10000;
constexpr WORD kFinish = 10073;
constexpr WORD kSelectByWindow = 10158;
constexpr WORD kSlant = 10299;
constexpr WORD kRotate = 10171;
constexpr WORD kBezierCurve = 10520;
constexpr WORD kDimensionCoordinates = 10181;
constexpr WORD kPointmark = 10021;
constexpr WORD kRoundOffCorners = 10630;
constexpr WORD kSketch = 10298;
constexpr WORD kSelectionBody = 10343;
constexpr WORD kAddPoint = 10627;
constexpr WORD kTextFit = 15420;
// Flags of ExecuteCommand: the command runs again with the last point.
constexpr WORD kRepeat = 0x0020;
constexpr WORD kResetBottom = 0x0080;
// The band of the points collected so far.
constexpr int kCollectingBand = 0;
// A running program's request for points.
constexpr WORD kProgramPoints = 10370;
// An automation client's request for points, and the end it takes when
// they are all there.
constexpr WORD kPointRequest = 10444;
constexpr WORD kEndOnly = 0x0004;

} // namespace

// The command's own input entry stands where the application has no ribbon
// to read.
bool CKrdView::ReadMouseRibbon(WORD command, RibbonAnswer& answer)
{
    const CommandInputSpec spec = GetCommandInputSpec(command, 0, CommandInputState());
    answer.id = spec.completionId;
    answer.points = spec.points;
    answer.flags = WORD(spec.flags);
    answer.most = spec.mostPoints;
    // A running program's request for points completes at the count it
    // asked for, the most the request takes.
    const int query = command == kProgramPoints ? kQueryMostPoints : 0;
    return GetAppContext().ReadCommandRibbon(
               *m_document, command, &answer.id, &answer.points, query, &answer.flags, &answer.most)
        != 0;
}

void CKrdView::ExecuteMouseCommand(WORD id, WORD flags, int keyFlags)
{
    m_document->ExecuteCommand(id, flags, keyFlags);
}

CPoint3D CKrdView::ClientToWorld(CPoint point) const
{
    const CPoint scroll = GetScrollPosition();
    const POINT logical { point.x + scroll.x, point.y + scroll.y };
    CPoint3D world;
    DeviceToWorldOnPlane(logical, &world);
    return world;
}

void CKrdView::StartPressTiming()
{
    m_pressTiming = 1;
    // Wall time: the user's hand is measured, not the processor's work.
    m_pressTime = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                      .count();
}

void CKrdView::OnLButtonDown(UINT flags, CPoint point)
{
    if (EatPressAfterBarField(MK_LBUTTON))
        return;
    if (EatSecondClickOfOpening(point))
        return;
    s_pressPosition = point;
    // The command a click ends may close this view's window.
    const HWND self = GetSafeHwnd();
    m_pressTiming = 0;
    CKrdDoc* doc = m_document;
    if (!doc || !m_ready || !GetFrameContext().IsAppActive())
        return;

    WORD c = doc->GetCurrentCommand();
    if (c == kSlant) {
        if (m_pendingCommand) {
            SendMessage(WM_COMMAND, m_pendingCommand);
            return;
        }
        doc->SetCurrentCommand(0);
        SendMessage(WM_COMMAND, kFinish);
        return;
    }
    if (doc->GetInputPointCount() == 0 && IsPrimitive3DCommand(c))
        CreateSolidAtOrigin(*doc, c);
    m_shiftState = int(flags & MK_SHIFT);
    EndTextBoxEditOnPress();

    // A press while the drawing cursor is hidden only brings it back.
    if (doc->IsCursorHidden() && m_clickSource == kMouseClick) {
        if (m_focusLost) {
            m_focusLost = 0;
            TakeFocus();
        }
        StorePointInAllViews(ClientToWorld(point));
        doc->SetActiveView(this);
        m_pendingCommand = 0;
        return;
    }

    c = doc->GetCurrentCommand();
    // Text Fit becomes the text command its ribbon chooses.
    if (c == kTextFit)
        if (CCommandRibbon* ribbon = doc->GetCommandRibbon())
            if (const WORD chosen = ribbon->CommandForClick()) {
                c = chosen;
                doc->SetCurrentCommand(c);
            }
    if (m_lock[kLockX] || m_lock[kLockY] || m_lock[kLockDX] || m_lock[kLockDY] || m_lock[kLockAngle]
        || m_lock[kLockDistance])
        ClearCoordinateLocks();

    CPoint3D p = m_currentPoint;
    const bool simulated = m_clickSource == kSimulatedClick;
    if (m_clickSource != kMouseClick) {
        p = m_keyboardClickPoint;
        m_clickSource = kMouseClick;
    }

    // The snap waiting for this press (krd_view_oneshot_snap.cpp).
    OneShotSnap snap = OneShotSnap::None;
    if (!simulated) {
        snap = ApplyOneShotSnap(c, p);
        if (snap == OneShotSnap::Stop)
            return;
    }

    if (m_focusLost) {
        m_focusLost = 0;
        TakeFocus();
        if (c == kIdle && snap != OneShotSnap::Snapped)
            return;
    }

    m_pointAddedAtPress = 0;
    const int depth = doc->GetCommandDepth();
    if (c == kIdle) {
        m_lastClickPoint = p;
        if (doc->GetInputPointCount() == 0 && doc->HasSelection()) {
            const int handle = doc->TrackSelectionHandle(this, p, int(flags));
            m_pointAddedAtPress = handle == kAddPoint ? 1 : 0;
            if (handle != 0) {
                if (!GetAppContext().GetPointSelectMode())
                    doc->SetReferencePoints(&p, 1);
                StartPressTiming();
                m_postedHandle = UINT(handle);
                m_dropPostedHandle = 0;
                PostMessage(WM_COMMAND, WPARAM(handle));
                m_dragStart = point;
                m_handleDrag = 1;
                if (handle == kSelectionBody)
                    return;
            }
        }
    } else {
        m_pressLocked = 0;
        if (doc->GetInputPointCount() > 0)
            ApplyPointConstraint(p);
        // Every point a command takes is the base of the release's test
        // of a drag, the first one too.
        m_lastClickPoint = p;
    }
    GetFrameContext().ReleaseLocksAfterPoint();

    switch (GetPressKind(c)) {
    case PressKind::Idle:
        PressInSelectMode(flags, point, p);
        break;
    case PressKind::Ortho:
        if (doc->GetInputPointCount() > 0) {
            CPoint3D last;
            doc->GetCommandLastPoint(&last);
            if (std::fabs(p.x - last.x) >= std::fabs(p.y - last.y))
                p.y = last.y;
            else
                p.x = last.x;
            MoveCursorToPoint(p);
        }
        CollectPoint(c, p);
        break;
    case PressKind::Collect:
        CollectPoint(c, p);
        break;
    case PressKind::Curve:
        CollectCurvePoint(c, p);
        break;
    case PressKind::AddOnly:
        doc->AddCommandPoint(p);
        if (c == kSketch)
            StorePointInAllViews(p);
        break;
    case PressKind::SmartSketch:
        // The stroke's middle point and its end (krd_view_smart.cpp).
        SmartSketchClick(p);
        break;
    case PressKind::Typing:
        if (!TypingPress(c, p))
            TakeFocus();
        break;
    case PressKind::PointRequest:
        // Each click gives the block its next point; the last one ends the
        // request. Without a block wanting points the click only focuses.
        if (AutomationPointBlock* block = GetAutomationPointBlock(doc);
            block && int(block->points.size()) < block->wanted) {
            if (ApplySnapOnClick(p, kPointRequest))
                MoveCursorToPoint(p);
            doc->AddCommandPoint(p);
            block->points.push_back(p);
            if (int(block->points.size()) >= block->wanted)
                ExecuteMouseCommand(kPointRequest, kEndOnly, int(flags));
        } else {
            TakeFocus();
        }
        break;
    case PressKind::FocusOnly:
        TakeFocus();
        break;
    }
    if (CWnd::FromHandle(self) != this)
        return;
    m_pressEndedNested = doc->GetCommandDepth() < depth ? 1 : 0;
    // DX and DY start again from the point just set.
    ShowRelativeReadout(*this, m_currentPoint);
}

void CKrdView::PressInSelectMode(UINT flags, CPoint point, CPoint3D p)
{
    CKrdDoc* doc = m_document;
    if (doc->GetInputPointCount() == 1) {
        // The second corner of a window selection made by two clicks.
        DrawRubberBand(kIdle, m_currentPoint, kCollectingBand);
        doc->AddCommandPoint(p);
        RibbonAnswer answer;
        ReadMouseRibbon(kIdle, answer);
        ExecuteMouseCommand(kSelectByWindow, WORD(answer.flags | kResetBottom), int(flags));
        return;
    }
    // The smart mouse corrects the first corner of a pick or a window.
    if (ApplySnapOnClick(p, kIdle))
        MoveCursorToPoint(p);
    m_dragStart = point;
    doc->AddCommandPoint(p);
    GetAppContext().UpdateCursor(kIdle, 0);
    StorePointInAllViews(p);
}

void CKrdView::CollectPoint(WORD c, CPoint3D p)
{
    CKrdDoc* doc = m_document;
    CPoint3D remembered;
    if (doc->GetInputPointCount() > 0)
        doc->GetCommandLastPoint(&remembered);
    if (c == 10471 || (c >= 10482 && c <= 10484))
        m_anchorPoint = p;

    // A click completes the command once it holds the most points the
    // command takes; with fewer it waits for more clicks or for Enter. A
    // refused ribbon drops the point that would complete it.
    RibbonAnswer answer;
    if (!ReadMouseRibbon(c, answer) && doc->GetInputPointCount() >= answer.most - 1)
        return;

    const int held = doc->GetInputPointCount();
    // The smart mouse corrects the click (krd_view_smart.cpp).
    if (!((c == 10185 || c == kRotate || c == 10328) && held > 0) && ApplySnapOnClick(p, c))
        MoveCursorToPoint(p);
    if (c == kBezierCurve) {
        if (held % 3 == 2) {
            DrawRubberBand(c, m_currentPoint, kCollectingBand);
            doc->AddCommandPointWithCode(CPoint3D(p.x - 0.1, p.y + 0.1, 0.0), 0);
            DrawRubberBand(c, m_currentPoint, kCollectingBand);
        } else if (held > 2) {
            CPoint3D marker;
            doc->GetCommandPoint(&marker, held - 2);
            DrawPointMarker(marker);
        }
    }
    if (c == kRotate && held == 0)
        StartPressTiming();

    doc->AddCommandPoint(p);
    StorePointInAllViews(p);

    if (doc->GetInputPointCount() >= answer.most) {
        if (c == kDimensionCoordinates)
            doc->GetCommandPoint(&remembered, 0);
        DrawRubberBand(c, m_currentPoint, kCollectingBand);
        ExecuteMouseCommand(answer.id, answer.flags, 0);
        // A repeating command starts its next run at this point.
        if (answer.flags & kRepeat) {
            if (c == kDimensionCoordinates)
                doc->AddCommandPoint(remembered);
            else if (c != kPointmark && c != kRoundOffCorners)
                doc->AddCommandPoint(p);
        }
    }

    if ((c == 10462 || c == 10463) && doc->GetInputPointCount() == 3) {
        CommandPick picks[CCommandRecord::kPickCount];
        if (doc->GetCommandPicks(picks) > 1)
            MoveCursorToPoint(picks[1].pickPoint);
    }
}

void CKrdView::CollectCurvePoint(WORD c, CPoint3D p)
{
    CKrdDoc* doc = m_document;
    // The smart mouse corrects the point while the band still stands at the
    // cursor, so that moving the cursor takes the band along and the erase
    // below finds it where it is.
    if (ApplySnapOnClick(p, c))
        MoveCursorToPoint(p);
    DrawRubberBand(c, m_currentPoint, kCollectingBand);
    StorePointInAllViews(p);
    RibbonAnswer answer;
    ReadMouseRibbon(c, answer);
    doc->AddCommandPoint(p);
    DrawRubberBand(c, p, kCollectingBand);
    // A curve takes points until Enter, or until it holds the most.
    if (doc->GetInputPointCount() >= answer.most) {
        DrawRubberBand(c, m_currentPoint, kCollectingBand);
        ExecuteMouseCommand(answer.id, answer.flags, 0);
        if (answer.flags & kRepeat)
            doc->AddCommandPoint(p);
    }
}

// The main frame's lock word holds the new point on a line through the
// previous one, or at the last distance from it, or both (the rule the band
// follows too).
void CKrdView::ApplyPointConstraint(CPoint3D& p)
{
    CKrdDoc* doc = m_document;
    std::vector<CPoint3D> previous;
    const int count = std::min(doc->GetInputPointCount(), doc->GetCommandPoints(previous));
    if (count < 1)
        return;
    const LockResult moved
        = ConstrainPointToLocks(previous.data(), count, p, CurrentPointLocks(*doc));
    if (moved == LockResult::Unchanged)
        return;
    if (moved == LockResult::AxisOrLength)
        p.z = 0.0;
    m_pressLocked = 1;
    MoveCursorToPoint(p);
}
