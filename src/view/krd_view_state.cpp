// The view's zoom history and its plain accessors.
#include "view/krd_view.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/doc_template.h"
#include "platform/frame.h"
#include "platform/gdi_objects.h"
#include "platform/mdi.h"
#include "platform/messages.h"
#include "platform/win_app.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// ApplyViewState sends this command to the view itself when the wanted scroll-bar state differs
// from the current one, so the switch goes through the command's handler and not through a bare
// write to m_scrollBars.
constexpr WORD kScrollBarCommand = 10321;
// The scroll sizes a file may set; the view's own are far inside.
constexpr int kMostScrollSize = 1000000;

// One NaN or infinite coordinate rejects the whole point; ApplyViewState then keeps the target or
// eye the view already has.
bool IsFinite(const CPoint3D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The frame's place (its left, top, width and height) and show state.
void PlaceFrame(CMDIChildWnd& frame, const CViewState& state)
{
    if (!state.hasFrame)
        return;
    // The right and bottom members hold a width and a height here, not edges, so they go to
    // MoveFrame as they stand. A zero or negative size leaves the frame where it is, while the
    // show state below still applies.
    const CRect& r = state.frame;
    if (r.right > 0 && r.bottom > 0)
        frame.MoveFrame(r.left, r.top, r.right, r.bottom);
    // The codes are those GetViewState writes: 1 for maximized, 2 for minimized. With 0 or another
    // number the frame keeps the state it has, which is why callers restore an existing frame
    // first.
    if (state.showState == 1)
        frame.MDIMaximize();
    else if (state.showState == 2)
        frame.ShowWindow(SW_MINIMIZE);
}

} // namespace

// The caller's point is filled and its own pointer comes back, so the call can stand inside a
// larger expression; out must not be null.
CPoint3D* CKrdView::GetViewTarget(CPoint3D* out) const
{
    *out = m_target;
    return out;
}

CPoint3D* CKrdView::GetEyeVector(CPoint3D* out) const
{
    *out = m_eye;
    return out;
}

CPoint3D* CKrdView::GetViewNormal(CPoint3D* out) const
{
    *out = m_normal;
    return out;
}

void CKrdView::GetDeviceCenter(double* x, double* y) const
{
    *x = m_centerX;
    *y = m_centerY;
}

// Returns the view so that setters can be chained.
CKrdView* CKrdView::SetDeviceCenter(double x, double y)
{
    m_centerX = x;
    m_centerY = y;
    return this;
}

// Stores the number without checking it and leaves the transforms alone. RestoreZoomRecord and
// ApplyViewState therefore call UpdateViewTransform and UpdateGroupTransforms once their last
// camera value is set.
CKrdView* CKrdView::SetZoomFactor(double zoom)
{
    m_zoom = zoom;
    return this;
}

// A null pointer leaves that part of the camera as it is, so a caller can change the zoom alone.
void CKrdView::SetViewCamera(const double* zoom, const CPoint3D* target, const CPoint3D* eye)
{
    if (zoom)
        SetZoomFactor(*zoom);
    if (target)
        SetViewTarget(*target);
    if (eye)
        SetEyeVector(*eye);
}

CPoint3D* CKrdView::GetCurrentPoint(CPoint3D* out) const
{
    *out = m_currentPoint;
    return out;
}

CPoint3D* CKrdView::GetCurrentPoint2(CPoint3D* out) const
{
    return GetCurrentPoint(out);
}

CRect* CKrdView::GetPaintRect(CRect* out) const
{
    *out = m_paintRect;
    return out;
}

void CKrdView::SetPaintRect(int left, int top, int right, int bottom)
{
    m_paintRect = CRect(left, top, right, bottom);
}

CRect* CKrdView::GetScrollBitmapRect(CRect* out) const
{
    *out = m_scrollBitmapRect;
    return out;
}

BOOL CKrdView::PointInEntityRegion(CEntity& entity, CPoint point)
{
    // Only a region built for this view's current scroll and zoom counts;
    // an entity never drawn here has none.
    if (!entity.IsRegionCurrent(this))
        return FALSE;
    const CRgn* region = entity.GetScreenRegion();
    return region && region->PtInRegion(point) ? TRUE : FALSE;
}

BOOL CKrdView::HitTestWideLine(CEntity& entity, CPoint point)
{
    // The pixel becomes a point with z 0. An entity that is not a wide line in this view is a miss
    // and is not tested further.
    return entity.IsWideLine(this) && entity.HitTestWideLine(CPoint3D(point.x, point.y, 0.0), this)
        ? TRUE
        : FALSE;
}

BOOL CKrdView::IsControlKeyDown() const
{
    // GetKeyState reports a held key in the sign bit, hence the test for a negative value. It
    // gives the state as of the message being handled, not of the physical key at this instant.
    return GetKeyState(VK_CONTROL) < 0 ? TRUE : FALSE;
}

void CKrdView::SetScrollBitmapRect(int left, int top, int right, int bottom)
{
    m_scrollBitmapRect = CRect(left, top, right, bottom);
}

CKrdView* CKrdView::SetScrollBarsShown(int flag)
{
    m_scrollBars = flag;
    return this;
}

CKrdView* CKrdView::SetFocusLostFlag(int flag)
{
    m_focusLost = flag;
    return this;
}

CKrdView* CKrdView::SetNoRedraw(int flag)
{
    m_noRedraw = flag;
    return this;
}

CKrdView* CKrdView::SetLockX(int flag)
{
    m_lock[kLockX] = flag;
    return this;
}

CKrdView* CKrdView::SetLockY(int flag)
{
    m_lock[kLockY] = flag;
    return this;
}

CKrdView* CKrdView::SetLockDX(int flag)
{
    m_lock[kLockDX] = flag;
    return this;
}

CKrdView* CKrdView::SetLockDY(int flag)
{
    m_lock[kLockDY] = flag;
    return this;
}

CKrdView* CKrdView::SetLockAngle(int flag)
{
    m_lock[kLockAngle] = flag;
    return this;
}

CKrdView* CKrdView::SetLockDistance(int flag)
{
    m_lock[kLockDistance] = flag;
    return this;
}

CKrdView* CKrdView::SetPendingCommand(WORD command)
{
    m_pendingCommand = command;
    return this;
}

CKrdView* CKrdView::SetZoomHistoryMark(int mark)
{
    m_zoomMark = mark;
    return this;
}

void CKrdView::GetDeviceOriginOffset(double* x, double* y) const
{
    *x = m_originX;
    *y = m_originY;
}

void CKrdView::SetDeviceOriginOffset(double x, double y)
{
    m_originX = x;
    m_originY = y;
}

// Values travel both ways: the view takes the caller's and the caller is left holding the view's
// old ones, so a second call with the same variables puts them back. Either pointer may be null;
// offset must point to two doubles, x first.
BOOL CKrdView::ExchangeZoomAndOffset(double* zoom, double* offset)
{
    if (zoom) {
        std::swap(m_zoom, *zoom);
        UpdateViewTransform();
        UpdateGroupTransforms();
    }
    if (offset) {
        std::swap(m_originX, offset[0]);
        std::swap(m_originY, offset[1]);
    }
    return TRUE;
}

void CKrdView::SetRotationAngles(double x, double y, double z)
{
    m_rotation[0] = x;
    m_rotation[1] = y;
    m_rotation[2] = z;
}

// Each record knows how many pushes ago it was made; Zoom Previous keeps the
// view it replaces in record 0 so that one Zoom Redo can return to it.
int CKrdView::PushZoomHistory(int)
{
    // A full history refuses new records and does not drop the oldest. Records are used from index
    // 1 up to and including kZoomHistorySize, so the vector needs one element more than that.
    if (m_zoomHistory.empty() || m_zoomCount >= kZoomHistorySize)
        return 0;
    ++m_zoomCount;
    // Ages the older records before the new one is written with age 1. After three pushes records
    // 1, 2 and 3 have ages 3, 2 and 1.
    for (int i = 1; i < m_zoomCount; ++i)
        ++m_zoomHistory[i].age;
    m_zoomHistory[m_zoomCount] = { 1, m_zoom, m_target, m_eye };
    // A fresh push ends the chance of a Zoom Redo, which requires the mark to be 1.
    m_zoomMark = 0;
    return 1;
}

// All three camera values are in place before the transforms are rebuilt, so no transform mixes
// the old view with the new one.
void CKrdView::RestoreZoomRecord(const ZoomRecord& record)
{
    SetZoomFactor(record.zoom);
    SetViewTarget(record.target);
    SetEyeVector(record.eye);
    UpdateViewTransform();
    UpdateGroupTransforms();
}

int CKrdView::ZoomPrevious()
{
    // At least two records are needed, so the oldest one stays in the history and is not stepped
    // back to.
    if (m_zoomHistory.empty() || m_zoomCount < 2)
        return 0;
    if (m_zoomHistory[m_zoomCount].age == 1) {
        // The present view must be saved before the restore overwrites it. Each step back reuses
        // record 0, so Zoom Redo can undo the latest step only.
        m_zoomHistory[0] = { 1, m_zoom, m_target, m_eye };
        RestoreZoomRecord(m_zoomHistory[m_zoomCount]);
        m_zoomMark = 1;
        --m_zoomCount;
    }
    // The record just used is above the lowered count and keeps its age of 1. With ages 3, 2, 1
    // and a count of 3, one step back gives a count of 2 and ages 2, 1, so the next record is
    // ready for another step.
    for (int i = 1; i <= m_zoomCount; ++i)
        --m_zoomHistory[i].age;
    return 1;
}

int CKrdView::ZoomRedo()
{
    if (m_zoomHistory.empty() || m_zoomMark != 1)
        return 0;
    RestoreZoomRecord(m_zoomHistory[0]);
    m_zoomMark = 0;
    // Undoes the ageing of ZoomPrevious before the count goes up. Ages 2, 1 become 3, 2, and
    // record 3, which still has age 1, is the newest again.
    for (int i = 1; i <= m_zoomCount; ++i)
        ++m_zoomHistory[i].age;
    ++m_zoomCount;
    return 1;
}

// For a positive zoom this asks whether the length covers at least two units once zoomed. At zoom
// 4 the limit is 0.5, so 0.5 is visible and 0.4 is not.
BOOL CKrdView::IsVisibleSize(double length) const
{
    return 2.0 / m_zoom <= length ? TRUE : FALSE;
}

// The head of the stack takes precedence over the cached matrix. The result is a copy, so it stays
// valid after PopMatrices.
CMatrix4 CKrdView::GetForwardMatrix() const
{
    const CMatrix4* head = GetHeadMatrix(m_forward);
    return head ? *head : m_cachedForward;
}

CMatrix4 CKrdView::GetInverseMatrix() const
{
    const CMatrix4* head = GetHeadMatrix(m_inverse);
    return head ? *head : m_cachedInverse;
}

// The stacks own copies of both matrices. They are pushed and popped in pairs so that the two
// heads describe the same mapping.
void CKrdView::PushMatrices(const CMatrix4& forward, const CMatrix4& inverse)
{
    m_forward.push_back(std::make_unique<CMatrix4>(forward));
    m_inverse.push_back(std::make_unique<CMatrix4>(inverse));
}

void CKrdView::PopMatrices()
{
    if (!m_forward.empty())
        m_forward.pop_back();
    if (!m_inverse.empty())
        m_inverse.pop_back();
}

// Drops the newest matrices until at most depth remain: five entries and a depth of 2 lose three,
// and a shorter stack is left alone. The cast keeps the comparison signed, and the test for empty
// ends the loop when depth is negative.
void CKrdView::TrimMatrixStacks(int depth)
{
    while (static_cast<int>(m_forward.size()) > depth && !m_forward.empty())
        m_forward.pop_back();
    while (static_cast<int>(m_inverse.size()) > depth && !m_inverse.empty())
        m_inverse.pop_back();
}

CViewState CKrdView::GetViewState() const
{
    CViewState state;
    // Without a window the total size, frame place and show state stay at the defaults of
    // CViewState; the rest is read from members and is filled in either way.
    if (HasWindow()) {
        state.totalSize = GetTotalSize();
        WINDOWPLACEMENT placement;
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(GetParentFrame());
            frame && frame->GetWindowPlacement(&placement)) {
            // This is the restored rectangle even while the frame is maximized or minimized. It is
            // stored in the form PlaceFrame expects: edges 100, 50, 500, 350 become 100, 50, 400,
            // 300.
            const CRect normal(placement.rcNormalPosition);
            state.frame = CRect(normal.left, normal.top, normal.Width(), normal.Height());
            state.showState = placement.showCmd == SW_SHOWMAXIMIZED ? 1
                : placement.showCmd == SW_SHOWMINIMIZED             ? 2
                                                                    : 0;
        }
    }
    state.scrollPosition = GetScrollPosition();
    state.zoom = m_zoom;
    state.target = m_target;
    state.eye = m_eye;
    state.deviceCenterX = m_centerX;
    state.deviceCenterY = m_centerY;
    state.scrollBars = m_scrollBars;
    state.tileIndex = m_tileIndex;
    return state;
}

int CKrdView::GetFillWideLine() const
{
    return m_document && m_document->GetFillWideLine() ? 1 : 0;
}

PageSetup CKrdView::GetPageSetup() const
{
    PageSetup page;
    // With no document the caller gets the defaults of PageSetup, including the two values that do
    // not come from the document.
    if (!m_document)
        return page;
    page.width = m_document->GetPageWidth();
    page.height = m_document->GetPageHeight();
    page.drawingUnit = m_document->GetDrawingUnit();
    page.showGrid = m_document->GetShowGrid() != FALSE;
    page.gridType = m_document->GetGridType();
    page.layoutKind = m_document->GetPageLayoutKind();
    page.cardPage = m_document->GetCardPage();
    page.paperColour = GetAppContext().GetPaperColor();
    page.paperBoundaryHidden = GetFrameContext().GetNoPaperBoundary() != FALSE;
    return page;
}

// The sign of section picks the view: negative finds an existing tile, zero reuses the active
// view, positive opens a new window. The result is null when no view was found or made, and the
// state is then not applied.
CViewPort* CKrdView::ApplyViewSection(CKrdDoc& document, int section, const CViewState& state)
{
    CKrdView* view = nullptr;
    if (section < 0) {
        for (CViewPort* port : document.GetViews())
            if (auto* v = dynamic_cast<CKrdView*>(port); v && v->GetTileIndex() == state.tileIndex)
                view = v;
    } else if (section == 0) {
        view = dynamic_cast<CKrdView*>(document.GetActiveView());
        auto* frame = view ? dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()) : nullptr;
        if (frame) {
            frame->MDIRestore();
            // The drawing's other windows go; the text names the ones it had.
            std::vector<HWND> others;
            // Destroying a frame takes its view out of the document, so the handles are collected
            // first and the list is not changed while it is walked.
            for (CViewPort* port : document.GetViews())
                if (auto* v = dynamic_cast<CKrdView*>(port))
                    if (CFrameWnd* f = v->GetParentFrame(); f && f != frame)
                        others.push_back(f->GetSafeHwnd());
            for (HWND h : others)
                if (CWnd* f = CWnd::FromHandle(h))
                    f->DestroyWindow();
            // The frame was restored above, so the stored size lands on a normal window before it
            // is maximized or minimized again.
            PlaceFrame(*frame, state);
        }
    } else {
        // The template comes from the active window's document, not from the one passed in, so
        // this case needs an open child window.
        auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
        CMDIChildWnd* active = main ? main->MDIGetActive() : nullptr;
        CDocument* activeDocument = active ? active->GetActiveDocument() : nullptr;
        CDocTemplate* docTemplate = activeDocument ? activeDocument->GetDocTemplate() : nullptr;
        CFrameWnd* made = docTemplate ? docTemplate->CreateNewFrame(&document, nullptr) : nullptr;
        auto* frame = dynamic_cast<CMDIChildWnd*>(made);
        if (!frame) {
            // A frame of another kind cannot be placed as a child window and is destroyed, not
            // left behind without an owner.
            if (made)
                made->DestroyWindow();
            return nullptr;
        }
        // Placing comes before the initial update, so the view first updates at its stored size.
        PlaceFrame(*frame, state);
        docTemplate->InitialUpdateFrame(frame, &document, TRUE);
        view = dynamic_cast<CKrdView*>(frame->GetActiveView());
        if (view)
            document.SetActiveView(view);
    }
    if (!view)
        return nullptr;
    // Applied last, after the initial update of a new frame, so that the stored state has the
    // final word.
    view->ApplyViewState(state);
    return view;
}

void CKrdView::PlaceInTile(const CViewState& state)
{
    if (auto* frame = dynamic_cast<CMDIChildWnd*>(GetParentFrame())) {
        frame->MDIRestore();
        PlaceFrame(*frame, state);
    }
    ApplyViewState(state);
}

// Applies only the parts whose flags are set and whose values pass their checks; the others keep
// their present values. The transforms are rebuilt once, after the last camera value.
void CKrdView::ApplyViewState(const CViewState& state)
{
    if (state.hasScroll && HasWindow()) {
        const CSize total = state.totalSize;
        if (total.cx > 0 && total.cy > 0 && total.cx <= kMostScrollSize
            && total.cy <= kMostScrollSize)
            SetScrollSizes(MM_TEXT, total);
        ScrollToPosition(state.scrollPosition);
    }
    // The position is read back because the scroll view limits it to its range, so the member
    // matches what is on screen. Without a window the wanted position is kept as given.
    if (state.hasScroll)
        m_scrollPosition = HasWindow() ? CScrollView::GetScrollPosition() : state.scrollPosition;
    // A zoom of zero or less would leave no transform to invert.
    if (state.hasZoom && std::isfinite(state.zoom) && state.zoom > 0.0)
        SetZoomFactor(state.zoom);
    if (state.hasTarget && IsFinite(state.target))
        SetViewTarget(state.target);
    if (state.hasEye && IsFinite(state.eye))
        SetEyeVector(state.eye);
    if (state.hasDeviceCenter && std::isfinite(state.deviceCenterX)
        && std::isfinite(state.deviceCenterY))
        SetDeviceCenter(state.deviceCenterX, state.deviceCenterY);
    // The flags are compared as on or off, so 2 against 1 sends nothing. SendMessage returns after
    // the command has been handled, so the code below sees its effect.
    if (state.hasScrollBars && (state.scrollBars != 0) != (m_scrollBars != 0) && HasWindow())
        SendMessage(WM_COMMAND, MAKEWPARAM(kScrollBarCommand, 0));
    if (state.tileIndex >= 0)
        SetTileIndex(state.tileIndex);
    UpdateViewTransform();
    UpdateGroupTransforms();
    // The picture the window keeps was drawn in the mapping before (a drawing
    // being opened has shown its fitted page already): the next paint draws
    // page and entities again, all in this one.
    m_cache.DeleteObject();
    m_damage.clear();
    if (HasWindow())
        Invalidate(FALSE);
    // What was read is where the view starts, not a step to go back from.
    const int ready = m_ready;
    // The flag is lowered for this one call and then gets its earlier value back, so a view that
    // was not ready does not become ready here.
    m_ready = 0;
    SaveViewState(0);
    m_ready = ready;
    UpdateRulers();
}
