// The command feedback of the drawing view: the current point kept in every
// view of the drawing, the screen cursor moved and clicks simulated by the
// program, rubber bands, markers and the drawing cursor, and single entities
// drawn straight into the views.
#include "view/krd_view.h"

#include "commands/dispatch/command_cursor.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/frame.h"
#include "platform/gdi_objects.h"
#include "platform/messages.h"
#include "platform/wnd.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "ui/framework/ruler_bar.h"
#include "view/command_feedback.h"
#include "view/coordinate_readout.h"
#include "view/point_snap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The band of Object Select Mode has a colour of its own.
constexpr WORD kObjectSelectMode = 10000;
// The cursor set when a command's own cursor shows none.
constexpr UINT kFallbackCursor = 4243;

// A client context of a view with its scrolled coordinates, drawing
// feedback in R2_NOTXORPEN with a one-pixel pen.
class FeedbackDC {
public:
    FeedbackDC(CKrdView& view, COLORREF penColour)
        : m_dc(&view)
        , m_pen(PS_INSIDEFRAME, 1, penColour)
    {
        // OnPrepareDC sets the scroll origin and has to run before anything is drawn, or the
        // feedback would land displaced in a scrolled view.
        view.OnPrepareDC(&m_dc);
        m_dc.SelectClipRgn(nullptr);
        m_oldPen = m_dc.SelectObject(&m_pen);
        // In this mode a second identical drawing restores the pixels of the first. Feedback is
        // therefore removed by drawing it again with the same point, mode and colour, and each
        // drawing has to be paired.
        m_oldMode = m_dc.SetROP2(R2_NOTXORPEN);
    }
    ~FeedbackDC()
    {
        // The old pen goes back before the members are destroyed: m_pen is declared after m_dc, so
        // it is deleted first, and GDI does not delete a pen still selected into a context.
        m_dc.SetROP2(m_oldMode);
        m_dc.SelectObject(m_oldPen);
    }
    FeedbackDC(const FeedbackDC&) = delete;
    FeedbackDC& operator=(const FeedbackDC&) = delete;

    CDC* Get() { return &m_dc; }

private:
    CClientDC m_dc;
    CPen m_pen;
    CPen* m_oldPen = nullptr;
    int m_oldMode = 0;
};

// Paints an entity in the paper colour for as long as it lives; its colour,
// and a group's the colours of its members, are put back afterwards.
class PaperColouring {
public:
    PaperColouring(CKrdDoc& document, CEntity& entity, COLORREF paper)
    {
        if (auto* group = dynamic_cast<CGroup*>(&entity)) {
            CEntityWalker walk(&document, group, FALSE, 0, nullptr);
            // The members' colours have to be read before SetColor below, which on a group
            // overwrites them.
            while (CEntity* member = document.NextWalkEntity())
                m_kept.emplace_back(member, member->GetColor());
        }
        // The entity is kept last, so the destructor's backward pass restores it first and the
        // members' own colours after it.
        m_kept.emplace_back(&entity, entity.GetColor());
        entity.SetColor(paper);
    }
    ~PaperColouring()
    {
        // The entity first: a group passes its colour on to every member.
        for (auto kept = m_kept.rbegin(); kept != m_kept.rend(); ++kept)
            kept->first->SetColor(kept->second);
    }
    PaperColouring(const PaperColouring&) = delete;
    PaperColouring& operator=(const PaperColouring&) = delete;

private:
    std::vector<std::pair<CEntity*, COLORREF>> m_kept;
};

// Object Select Mode's band is the window from its one command point to the
// cursor: with the cursor on that point (a press that has not moved) it spans
// nothing, and drawing it or taking it away paints no pixel.
bool IsEmptySelectWindow(const CKrdDoc& document, WORD command, const CPoint3D& cursor)
{
    // The corner is read only once GetCommandLastPoint has succeeded. The comparison is exact and
    // leaves z out, since only x and y span the window.
    CPoint3D corner;
    return command == kObjectSelectMode && document.GetCommandPointCount(0) == 1
        && document.GetCommandLastPoint(&corner) && corner.x == cursor.x && corner.y == cursor.y;
}

// Axis 0 gives x and 1 gives y; any other value gives z.
double OnAxis(const CPoint3D& point, int axis)
{
    return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

} // namespace

// Collects the views that can be drawn into. Without a document this is at most the view itself.
// Views without a window are left out, because the callers open a client context on each result.
std::vector<CKrdView*> CKrdView::WindowViews() const
{
    std::vector<CKrdView*> views;
    if (!m_document) {
        if (HasWindow())
            views.push_back(const_cast<CKrdView*>(this));
        return views;
    }
    for (CViewPort* port : m_document->GetViews())
        if (auto* view = dynamic_cast<CKrdView*>(port); view && view->HasWindow())
            views.push_back(view);
    return views;
}

void CKrdView::StorePointInAllViews(CPoint3D point)
{
    if (!m_document) {
        m_currentPoint = point;
        return;
    }
    // Unlike WindowViews, this also reaches views that have no window yet, so they hold the right
    // point too.
    for (CViewPort* view : m_document->GetViews())
        if (auto* krdView = dynamic_cast<CKrdView*>(view))
            krdView->m_currentPoint = point;
    m_document->SetLastPointView(this);
}

// Moves the current point and the screen cursor together. The order matters: the band is erased at
// the old point, the new point is stored in every view, and only then is the band drawn again.
// Storing first would lose the place where the old band has to be erased.
void CKrdView::MoveCursorToPoint(const CPoint3D& target)
{
    // A copy, because the caller may pass a reference to a member such as m_currentPoint, which is
    // rewritten further down.
    const CPoint3D point = target;
    if (!m_document) {
        StorePointInAllViews(point);
        return;
    }
    SetCommandCursor(point);
    DrawRubberBand(m_document->GetCurrentCommand(), m_currentPoint, -1);
    if (HasWindow()) {
        POINT device {};
        // The point passes through three systems: world to the view's logical units, then through
        // the scrolled origin to client pixels, and last to screen pixels for SetCursorPos.
        WorldToDevicePoints(&point, &device, 1);
        {
            CClientDC dc(this);
            OnPrepareDC(&dc);
            dc.LPtoDP(&device);
        }
        // Noted in client coordinates, so before ClientToScreen changes the point. The flag below
        // is up only during the SetCursorPos call; a mouse move read from the queue later can
        // still be matched by this position through DiscardProgramMove.
        NoteProgramMove(CPoint(device.x, device.y));
        ClientToScreen(&device);
        // The move this causes is the program's, not the user's.
        m_document->SetProgramMoveFlag(1);
        SetCursorPos(device.x, device.y);
        m_document->SetProgramMoveFlag(0);
    }
    StorePointInAllViews(point);
    m_planeCoordinate = OnAxis(point, m_planeAxis);
    // Read between the two band drawings: a value that shapes the band must not change before the
    // old band has been erased, or the erasing would not match it.
    GetAppContext().ReadCommandRibbon(
        *m_document, m_document->GetCurrentCommand(), nullptr, nullptr, 0, nullptr, nullptr);
    DrawRubberBand(m_document->GetCurrentCommand(), m_currentPoint, -1);
    SetCommandCursor(point);
    ShowCoordinateReadout(*this, point);
    ShowRelativeReadout(*this, point);
}

// Does the same as MoveCursorToPoint but leaves the screen cursor where it is and does not read
// the ribbon. OnCursorRaise uses it to change z alone. A null target does nothing, and the second
// argument is ignored.
void CKrdView::PlacePointWithoutCursor(const CPoint3D* target, int)
{
    if (!target)
        return;
    const CPoint3D point = *target;
    if (!m_document) {
        StorePointInAllViews(point);
        return;
    }
    SetCommandCursor(point);
    DrawRubberBand(m_document->GetCurrentCommand(), m_currentPoint, -1);
    StorePointInAllViews(point);
    m_planeCoordinate = OnAxis(point, m_planeAxis);
    DrawRubberBand(m_document->GetCurrentCommand(), m_currentPoint, -1);
    SetCommandCursor(point);
    ShowCoordinateReadout(*this, point);
    ShowRelativeReadout(*this, point);
}

void CKrdView::SimulateClick(CPoint3D point, UINT keyFlags)
{
    MoveCursorToPoint(point);
    m_clickSource = kSimulatedClick;
    // The handlers are given the client origin as position, so the real point has to be in place
    // before they run.
    m_keyboardClickPoint = point;
    m_focusLost = 0;
    if (!HasWindow())
        return;
    SetFocus();
    // The window layer hands mouse input to the handlers directly (a
    // WM_LBUTTONDOWN message reaches no handler), so the click does too, at
    // the client origin as the message's empty position would say.
    OnLButtonDown(keyFlags, CPoint(0, 0));
    // The press handler resets the source; the release takes the point too.
    m_clickSource = kSimulatedClick;
    OnLButtonUp(keyFlags, CPoint(0, 0));
}

// The flag bits add up, so one step can be diagonal: flags 9 (1 and 8) with step 0.5 takes (2, 3)
// to (1.5, 3.5). Opposite bits cancel out.
void CKrdView::StepCursor(int flags, double step, CPoint3D start, CPoint3D* out)
{
    CPoint3D point = start;
    if (flags & 1)
        point.x -= step;
    if (flags & 2)
        point.x += step;
    if (flags & 4)
        point.y -= step;
    if (flags & 8)
        point.y += step;
    // With Snap Grid on, a step lands on the grid as a mouse move would.
    if (m_document && m_document->GetSnapMode(CKrdDoc::SnapCommandToIndex(snap_id::kSnapGrid)))
        SnapToGrid(*m_document, point);
    // The caller gets the point after the grid has moved it, not the plain sum of start and step.
    if (out)
        *out = point;
    MoveCursorToPoint(point);
}

void CKrdView::RefreshRubberBand(CPoint3D oldPoint, CPoint3D newPoint, int mode)
{
    if (!m_ready || !m_document)
        return;
    // A mode below -10 asks for a single drawing at the old point, with 100 added to the mode:
    // -101 draws with -1. Nothing is drawn at the new point.
    if (mode < -10) {
        DrawRubberBand(m_document->GetCurrentCommand(), oldPoint, mode + 100);
        return;
    }
    // The first call after m_dragStarted was set skips the drawing at the old point. With no band
    // there yet, that drawing would leave one behind instead of erasing it.
    if (m_dragStarted)
        m_dragStarted = 0;
    else
        DrawRubberBand(m_document->GetCurrentCommand(), oldPoint, mode);
    GetAppContext().ReadCommandRibbon(
        *m_document, m_document->GetCurrentCommand(), nullptr, nullptr, 0, nullptr, nullptr);
    m_lastDrag.horizontal = false;
    m_lastDrag.vertical = false;
    // With m_autoScroll set, the band is not drawn at the new point here.
    if (!m_autoScroll)
        DrawRubberBand(m_document->GetCurrentCommand(), newPoint, mode);
}

// Toggles the band in every view with a window: the first call shows it, and an identical second
// call removes it. Callers must therefore erase with the same command, point and mode before they
// change any state the band depends on.
void CKrdView::DrawRubberBand(WORD command, const CPoint3D& point, int mode)
{
    if (!m_ready || !m_document
        || (m_document->GetSilentMode() && m_document->IsTopCommandFlagged()))
        return;
    const CAppContext& app = GetAppContext();
    const COLORREF wanted
        = command == kObjectSelectMode ? app.GetSelectRubberbandColor() : app.GetRubberColor();
    // What NOTXOR shows depends on the pixel beneath, so the pen colour is worked out from the
    // wanted colour and the paper together.
    const COLORREF pen = FeedbackPenColour(wanted, app.GetPaperColor());
    const CPoint3D cursor = point;
    m_document->SetOffscreenDrawFlag(1);
    const std::vector<CKrdView*> views = WindowViews();
    // Both settings are still reset on this path, so that later drawing finds the same line state
    // whether or not a band was painted.
    if (!views.empty() && mode < 1 && IsEmptySelectWindow(*m_document, command, cursor)) {
        // No context is made for it; the line settings are left as the
        // feedback's drawing leaves them.
        LineSettings& settings = CurrentLineSettings();
        settings.dashPattern = 0;
        settings.lineThickness = 0.0;
    } else {
        for (CKrdView* view : views) {
            FeedbackDC dc(*view, pen);
            DrawCommandFeedback(dc.Get(), view, *m_document, command, &cursor, mode);
        }
    }
    m_document->SetOffscreenDrawFlag(0);
}

// Toggles the marker as DrawRubberBand does the band, so a second call at the same point takes it
// away. A point whose flag is 0.0 gets no marker.
void CKrdView::DrawPointMarker(const CPoint3D& point)
{
    if (point.flag == 0.0 || !m_ready || !m_document
        || (m_document->GetSilentMode() && m_document->IsTopCommandFlagged()))
        return;
    const CAppContext& app = GetAppContext();
    const COLORREF pen = FeedbackPenColour(app.GetPointColor(), app.GetPaperColor());
    for (CKrdView* view : WindowViews()) {
        FeedbackDC dc(*view, pen);
        DrawPointCross(dc.Get(), view, point);
    }
}

void CKrdView::SetCommandCursor(const CPoint3D&)
{
    if (!GetFrameContext().IsAppActive() || !m_ready || !m_document
        || (m_document->GetSilentMode() && m_document->IsTopCommandFlagged()))
        return;
    // A pending command takes precedence over the running one. TrackModifierKey relies on this
    // when Ctrl switches between the move and copy cursors.
    const WORD command = m_pendingCommand ? m_pendingCommand : m_document->GetCurrentCommand();
    GetAppContext().UpdateCursor(command, 0);
    if (!GetCursor())
        SetCursor(LoadCursor(kFallbackCursor));
}

// Draws the plus only while no screen cursor is set, so the two do not show together. With a
// context from the caller, only the drawing mode is changed and put back, and the caller's own pen
// is used; otherwise the view makes its own context.
void CKrdView::DrawDrawingCursor(CDC* dc, CPoint3D point)
{
    if (!GetFrameContext().IsAppActive() || !m_ready || !m_document || GetCursor()
        || (m_document->GetSilentMode() && m_document->IsTopCommandFlagged()))
        return;
    if (m_document->IsCursorHidden() || !HasWindow())
        return;
    if (dc) {
        const int oldMode = dc->SetROP2(R2_NOTXORPEN);
        DrawCursorPlus(dc, this, point);
        dc->SetROP2(oldMode);
        return;
    }
    const CAppContext& app = GetAppContext();
    FeedbackDC own(*this, FeedbackPenColour(app.GetCursorColor(), app.GetPaperColor()));
    DrawCursorPlus(own.Get(), this, point);
}

void CKrdView::TakeFocus()
{
    if (HasWindow())
        SetFocus();
}

void CKrdView::RedrawEntity(int id)
{
    RedrawEntity(id, 0);
}

void CKrdView::RedrawEntity(int id, int erase)
{
    if (!m_ready || !m_document)
        return;
    CEntity* entity = m_document->GetEntity(id);
    if (!entity)
        return;
    // Declared outside the loop, so the paper colour lasts until every view has been drawn. The
    // entity gets its own colours back when the function returns.
    std::optional<PaperColouring> paper;
    if (erase)
        paper.emplace(*m_document, *entity, GetAppContext().GetPaperColor());
    m_document->SetDrawingInViews(1);
    for (CKrdView* view : WindowViews()) {
        // The entity goes into the view's stored picture as well as the window. Otherwise a later
        // paint from that picture would bring back the old state.
        if (view->m_cache.GetSafeHandle()) {
            CClientDC screen(view);
            CDC mem;
            if (view->AttachCache(mem, &screen)) {
                CRect inside = view->m_paintRect;
                // The clip region is in the memory context's pixels, which start at 0. A paint
                // rectangle of (10, 20, 110, 220) therefore becomes (0, 0, 100, 200).
                inside.OffsetRect(-inside.left, -inside.top);
                CRgn region;
                region.CreateRectRgnIndirect(&inside);
                mem.SelectClipRgn(&region);
                entity->Draw(&mem, view, erase, erase);
            }
        }
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        entity->Draw(&dc, view, erase, erase);
    }
    m_document->SetDrawingInViews(0);
}

BOOL CKrdView::IsScreenCursorInWindow() const
{
    if (!HasWindow())
        return FALSE;
    POINT position {};
    if (!GetCursorPos(&position))
        return FALSE;
    ScreenToClient(&position);
    // PtInRect leaves out the right and bottom edges: in a client area 800 pixels wide, x = 799 is
    // inside and x = 800 is not.
    return GetClientRect().PtInRect(position);
}

void CKrdView::DrawEntityInWindow(CEntity& entity, BOOL)
{
    // The entity's area is painted again from the drawing, into the picture
    // and the window at once, so that it shows as its selection state says
    // and marks it no longer has go.
    if (!m_ready || !m_document || !HasWindow())
        return;
    CRect area(0, 0, 0, 0);
    entity.GetScreenRect(&area, this, 1);
    if (area.IsRectEmpty())
        return;
    // The margin takes in what is drawn up to 6 pixels outside the entity's own rectangle.
    area.InflateRect(6, 6);
    InvalidateDrawingRect(area);
    // A redraw pass paints every view once when it ends.
    if (m_document->IsRedrawBatched())
        return;
    // The former value is put back instead of 0, so a call made while views are already updating
    // does not end that state. UpdateWindow paints before it returns, so the flag covers the whole
    // paint.
    const int updating = m_document->GetUpdatingViews();
    m_document->SetUpdatingViews(1);
    CWnd::UpdateWindow();
    m_document->SetUpdatingViews(updating);
}

void CKrdView::DrawLineInAllViews(COLORREF color, CPoint3D a, CPoint3D b)
{
    if (!m_ready || !m_document)
        return;
    LineSettings& settings = CurrentLineSettings();
    settings.dashPattern = 0;
    settings.lineThickness = 0.0;
    const COLORREF paper = GetAppContext().GetPaperColor();
    // A line in the paper colour would not show, so it takes the inverted paper colour: on white
    // paper, 0xFFFFFF becomes 0x02000000, black. The high byte 0x02 makes it a palette-relative
    // colour, and the masks keep that byte out of the comparison.
    if ((color & 0xFFFFFF) == (paper & 0xFFFFFF))
        color = 0x02000000 | (~paper & 0xFFFFFF);
    m_document->SetOffscreenDrawFlag(1);
    for (CKrdView* view : WindowViews()) {
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        dc.SelectClipRgn(nullptr);
        CPen pen(PS_INSIDEFRAME, 1, color);
        CBrush brush(color);
        // The drawing mode stays the default here, so unlike the rubber band this line cannot be
        // removed by drawing it again.
        CPen* oldPen = dc.SelectObject(&pen);
        CBrush* oldBrush = dc.SelectObject(&brush);
        CPoint3D line[2] = { a, b };
        DrawPolyline(&dc, view, line, 2);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
    }
    m_document->SetOffscreenDrawFlag(0);
}

LRESULT CKrdView::OnInvalidateEntity(WPARAM wParam, LPARAM lParam)
{
    // The message is posted: by the time it arrives the entity may be gone.
    // Only an entity the drawing still holds is touched.
    const auto* posted = reinterpret_cast<const CEntity*>(lParam);
    if (!posted || !m_document)
        return 0;
    // Ids may have gaps, for which GetEntity gives null. The posted pointer is known not to be
    // null, so a gap cannot match it.
    for (int id = 0; id < m_document->GetNextEntityID(); ++id) {
        if (CEntity* entity = m_document->GetEntity(id); entity == posted) {
            entity->InvalidateInViews(nullptr, int(wParam));
            break;
        }
    }
    return 0;
}

// The first corner gives left and bottom, the second right and top. The rectangle is not
// normalised, so the corners must come in that order. The casts cut off the fraction: 10.7 becomes
// 10. With a null argument, out stays untouched.
void CKrdView::WorldBoxToDeviceRect(const CPoint3D* corners, CRect* out) const
{
    if (!corners || !out)
        return;
    CPoint3D low, high;
    WorldToDevice(&corners[0], &low, 1);
    WorldToDevice(&corners[1], &high, 1);
    out->left = int(low.x);
    out->bottom = int(low.y);
    out->right = int(high.x);
    out->top = int(high.y);
}

// The array must have room for four values, in the order left, top, right, bottom.
void CKrdView::RectToDoubles(const CRect& rect, double* out)
{
    out[0] = rect.left;
    out[1] = rect.top;
    out[2] = rect.right;
    out[3] = rect.bottom;
}

namespace {

constexpr int kTopRuler = 10101;
constexpr int kLeftRuler = 10100;

} // namespace

// The rulers of the view's drawing window (none for a document made for
// embedding, or a view outside a drawing window).
std::array<CRulerBar*, 2> CKrdView::Rulers() const
{
    // Index 0 is the top ruler and 1 the left one. Either may be null, so callers test each before
    // use.
    std::array<CRulerBar*, 2> rulers { nullptr, nullptr };
    CFrameWnd* frame = GetParentFrame();
    if (!frame || !m_document || m_document->IsCreatedNew())
        return rulers;
    for (int i = 0; i < 2; ++i) {
        auto* ruler = dynamic_cast<CRulerBar*>(frame->GetDlgItem(i == 0 ? kTopRuler : kLeftRuler));
        rulers[std::size_t(i)] = ruler && ruler->GetSafeHwnd() ? ruler : nullptr;
    }
    return rulers;
}

void CKrdView::MarkRulers(CRect rect)
{
    CPoint from(rect.left, rect.top), to(rect.right, rect.bottom);
    // The rulers are windows of their own, so positions are passed in screen coordinates, which do
    // not depend on the view's client origin.
    ClientToScreen(&from);
    ClientToScreen(&to);
    for (CRulerBar* ruler : Rulers())
        if (ruler && ruler->IsWindowVisible())
            ruler->MarkRange(from, to, FALSE);
}

void CKrdView::MarkDraggedBox(CPoint cursor)
{
    // Only the distance from the start of the drag counts: from (100, 80) to a cursor at (130,
    // 70), the box is marked 30 to the right and 10 up.
    MarkMovedSelectionBox(cursor.x - m_dragStart.x, cursor.y - m_dragStart.y);
}

void CKrdView::MarkMovedSelectionBox(int dx, int dy)
{
    if (!m_document || m_document->IsCreatedNew())
        return;
    const CHandleRecord& handles = *m_document->GetHandlePoints();
    CPoint3D device[2];
    WorldToDeviceExact(handles.corners, device, 2);
    const CPoint scroll = GetScrollPosition();
    // Rounds to the nearest pixel, takes off the scroll position and adds the movement: 250.6 with
    // a scroll of 100 and a movement of 30 gives 251 - 100 + 30 = 181.
    const auto at
        = [&](double v, int scrollBy, int by) { return int(std::lround(v)) - scrollBy + by; };
    // World y and device y may run in opposite directions, so the smaller and larger values are
    // picked after the conversion.
    CRect box(at(std::min(device[0].x, device[1].x), scroll.x, dx),
        at(std::min(device[0].y, device[1].y), scroll.y, dy),
        at(std::max(device[0].x, device[1].x), scroll.x, dx),
        at(std::max(device[0].y, device[1].y), scroll.y, dy));
    MarkRulers(box);
}

void CKrdView::MarkRulerCursor(CPoint point)
{
    ClientToScreen(&point);
    for (CRulerBar* ruler : Rulers())
        if (ruler && ruler->IsWindowVisible())
            ruler->MarkCursor(point);
}

void CKrdView::UpdateRulers()
{
    for (CRulerBar* ruler : Rulers())
        if (ruler && ruler->IsWindowVisible())
            ruler->Refresh();
}

BOOL CKrdView::AreRulersShown() const
{
    const std::array<CRulerBar*, 2> rulers = Rulers();
    // The top ruler answers for both; without one the result is FALSE.
    return rulers[0] && rulers[0]->IsShown();
}

void CKrdView::ShowRulers(BOOL show)
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame || Rulers()[0] == nullptr)
        return;
    frame->SendMessage(CRulerBar::kShowRulersMessage, show ? 1 : 0, 0);
}

void CKrdView::BuildSelectionImage()
{
    // The old image goes first, so a return further down leaves none and InvertSelectionImage then
    // does nothing.
    m_dragImage.reset();
    m_scrollBitmapRect = CRect(0, 0, 0, 0);
    if (!m_ready || !m_document || !HasWindow())
        return;
    std::vector<CEntity*> selected;
    const int count = m_document->CountSelected();
    // The selection is counted from 1, and the ids it returns are one above those GetEntity takes,
    // hence the subtraction.
    for (int n = 1; n <= count; ++n)
        if (CEntity* entity = m_document->GetEntity(m_document->GetNthSelectedId(n) - 1))
            selected.push_back(entity);
    CRect box(0, 0, 0, 0);
    for (CEntity* entity : selected) {
        CRect area(0, 0, 0, 0);
        entity->GetScreenRect(&area, this, 1);
        if (!area.IsRectEmpty())
            box = box.IsRectEmpty()
                ? area
                : CRect(std::min(box.left, area.left), std::min(box.top, area.top),
                    std::max(box.right, area.right), std::max(box.bottom, area.bottom));
    }
    box.InflateRect(2, 2);
    const CRect client = GetClientRect();
    // Only the part of the box inside the client area is kept; a selection scrolled wholly out of
    // sight gets no image.
    CRect within;
    if (box.IsRectEmpty() || !within.IntersectRect(box, client))
        return;

    // The selection drawn on white over the whole client area, as the
    // entities place themselves in client coordinates.
    CClientDC screen(this);
    CDC whole;
    CBitmap wholePicture;
    if (!whole.CreateCompatibleDC(&screen)
        || !wholePicture.CreateCompatibleBitmap(&screen, client.Width(), client.Height()))
        return;
    CBitmap* oldWhole = whole.SelectObject(&wholePicture);
    whole.FillSolidRect(0, 0, client.Width(), client.Height(), RGB(255, 255, 255));
    CAppContext& app = GetAppContext();
    const COLORREF paper = app.GetPaperColor();
    // The paper colour belongs to the whole application. It is white only while the entities draw,
    // to match the white ground, and there must be no return before it is put back.
    app.SetPaperColor(RGB(255, 255, 255));
    const WORD offscreen = m_document->GetOffscreenDrawFlag();
    m_document->SetOffscreenDrawFlag(1);
    for (CEntity* entity : selected)
        entity->Draw(&whole, this, 0, 1);
    m_document->SetOffscreenDrawFlag(offscreen);
    app.SetPaperColor(paper);

    auto image = std::make_unique<CBitmap>();
    CDC part;
    if (part.CreateCompatibleDC(&screen)
        && image->CreateCompatibleBitmap(&screen, within.Width(), within.Height())) {
        CBitmap* oldPart = part.SelectObject(image.get());
        // The copy is inverted for the later XOR: the white ground becomes black, which leaves the
        // screen unchanged, and a black line becomes white, which flips the pixels beneath.
        part.BitBlt(
            0, 0, within.Width(), within.Height(), &whole, within.left, within.top, NOTSRCCOPY);
        // A bitmap can be selected into only one context at a time, so it is released here before
        // InvertSelectionImage selects it again.
        part.SelectObject(oldPart);
        // Image, rectangle and anchor are set together and only on success, so they belong to the
        // same selection.
        m_dragImage = std::move(image);
        m_scrollBitmapRect = within;
        m_dragImageAnchor = m_document->GetHandlePoints()->points[0];
    }
    whole.SelectObject(oldWhole);
}

// Shows the image moved by dx and dy from where it was built, or removes it when called again with
// the same offset. A white image pixel turns 0x3366CC into 0xCC9933 and the second time back, so a
// caller must remove the image at the old offset before showing it at a new one.
void CKrdView::InvertSelectionImage(int dx, int dy)
{
    if (!m_dragImage || !HasWindow())
        return;
    CClientDC screen(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&screen))
        return;
    CBitmap* old = memory.SelectObject(m_dragImage.get());
    screen.BitBlt(m_scrollBitmapRect.left + dx, m_scrollBitmapRect.top + dy,
        m_scrollBitmapRect.Width(), m_scrollBitmapRect.Height(), &memory, 0, 0, SRCINVERT);
    memory.SelectObject(old);
}
