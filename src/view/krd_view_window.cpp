// The window side of the drawing view: joining and leaving the drawing,
// the initial update, activation, document updates, sizing, the cursor
// and the plain paint.
#include "view/krd_view.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "entities/krd_chain.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "render/drawing_pass.h"
#include "view/krd_zoom.h"
#include "view/symbol_drop.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CKrdView, CScrollView)

namespace {

// The resize-by-handle commands keep the cursor their command set.
constexpr WORD kFirstResizeCommand = 10487;
constexpr WORD kLastResizeCommand = 10494;

// A resize that the sizing itself causes returns at once.
bool g_insideSize = false;
// The command whose cursor the view set last, for all views.
int g_lastCursorCommand = -1;

} // namespace

CRect CKrdView::GetClientRect() const
{
    if (!HasWindow())
        return m_clientRect;
    CRect client;
    CWnd::GetClientRect(&client);
    return client;
}

CPoint CKrdView::GetScrollPosition() const
{
    return HasWindow() ? CScrollView::GetScrollPosition() : m_scrollPosition;
}

void CKrdView::UpdateWindow()
{
    if (HasWindow())
        CWnd::UpdateWindow();
}

int CKrdView::OnCreate(LPCREATESTRUCT cs)
{
    if (CScrollView::OnCreate(cs) == -1)
        return -1;
    if (!m_document)
        m_document = dynamic_cast<CKrdDoc*>(CViewBase::GetDocument());
    if (m_document)
        m_document->AddView(this);
    RegisterSymbolDrops(this);
    return 0;
}

// The view leaves its drawing while the drawing surely still exists; a
// closed view ends the drawing's automatic tiling.
void CKrdView::OnDestroy()
{
    if (m_document) {
        m_document->SetAutoTile(0);
        if (m_document->GetActiveView() == this)
            m_document->SetActiveView(nullptr);
        m_document->RemoveView(this);
        LeaveTyping();
    }
    CScrollView::OnDestroy();
}

void CKrdView::OnInitialUpdate()
{
    m_clientRect = GetClientRect();
    if (m_document)
        m_document->SetAutoTile(0);
    // Aspect, zoom, camera and working plane; the view is ready only once
    // the paper is fitted.
    ResetCamera();
    m_ready = 0;

    CKrdView* first = nullptr;
    if (m_document && !m_document->GetViews().empty())
        first = dynamic_cast<CKrdView*>(m_document->GetViews().front());
    const bool isFirst = !first || first == this;

    FitPaperToView(m_document ? m_document->GetPageWidth() : 0.0,
        m_document ? m_document->GetPageHeight() : 0.0);
    m_ready = 1;

    // The current point is the same in every view of a drawing: the first
    // view starts where the mouse is, a further one where the first stands.
    if (isFirst) {
        POINT at {};
        if (HasWindow() && GetCursorPos(&at)) {
            ScreenToClient(&at);
            const CPoint scroll = GetScrollPosition();
            at.x += scroll.x;
            at.y += scroll.y;
            DeviceToWorldOnPlane(at, &m_currentPoint);
        }
    } else {
        m_currentPoint = first->m_currentPoint;
    }
    m_lastClickPoint = m_currentPoint;

    // The first state kept is not a step Zoom Previous goes back to.
    m_ready = 0;
    SaveViewState(0);
    m_ready = 1;
    if (m_document && m_document->IsCreatedNew())
        m_document->SetModifiedFlag(FALSE);

    m_active = 1;
    ClearCoordinateLocks();

    if (CGroup* root = m_document ? m_document->GetRootGroup() : nullptr) {
        root->SetRotation(0.0, 0.0, 0.0);
        root->SetTransformMode(2);
        root->UpdateTransform(nullptr);
    }

    UpdateScrollSizes();

    // The paper's middle in the middle of the window.
    if (m_document && HasWindow()) {
        const double unit = m_document->GetDrawingUnit();
        const CRect client = GetClientRect();
        const double paperWidth = m_document->GetPageWidth() * unit * m_zoom;
        const double paperHeight = m_document->GetPageHeight() * unit * m_zoom;
        if (m_scrollBars)
            ScrollToPosition(CPoint(static_cast<int>(paperWidth / 2 - client.Width() / 2),
                static_cast<int>(paperHeight / 2 - client.Height() / 2)));
        const CPoint scroll = GetScrollPosition();
        CPoint3D middle;
        DeviceDoubleToWorld(CPoint3D(m_centerX + scroll.x, m_centerY + scroll.y, 0.0), &middle);
        m_target = CPoint3D(-middle.x, -middle.y, 0.0);
        UpdateViewTransform();
        UpdateRulers();
    }

    CScrollView::OnInitialUpdate();
}

void CKrdView::OnUpdate(CViewBase* sender, LPARAM hint, CObject* hintObject)
{
    (void)sender, (void)hint;
    if (!HasWindow())
        return;
    if (auto* box = dynamic_cast<CFBoundingBox*>(hintObject)) {
        // Only the box, widened by its margin, is painted again.
        const CPoint3D world[2] = { box->GetMin(), box->GetMax() };
        CPoint3D device[2];
        WorldToDevice(world, device, 2);
        CRect rect(static_cast<int>(std::min(device[0].x, device[1].x)),
            static_cast<int>(std::min(device[0].y, device[1].y)),
            static_cast<int>(std::max(device[0].x, device[1].x)),
            static_cast<int>(std::max(device[0].y, device[1].y)));
        rect.InflateRect(box->GetMargin(), box->GetMargin());
        rect.OffsetRect(-GetScrollPosition());
        InvalidateRect(&rect, FALSE);
        CWnd::UpdateWindow();
        return;
    }
    Invalidate(TRUE);
}

void CKrdView::OnActivateView(BOOL activate, CViewBase* activateView, CViewBase* deactiveView)
{
    if (activate && m_document)
        m_document->SetActiveView(this);
    // Crop mode ends with the window it was turned on in.
    if (!activate || (deactiveView && deactiveView != this))
        GetAppContext().SetCropMode(FALSE);
    CScrollView::OnActivateView(activate, activateView, deactiveView);
    if (!m_document || m_document->IsCreatedNew())
        return;
    if (activate && activateView == this) {
        ResumeTextBoxEdit();
        MoveTypingCaretHere();
    }
    if (m_ready)
        m_active = activate ? 1 : 0;
    if (activate)
        m_document->RegisterActiveDocument();
}

void CKrdView::OnSize(UINT type, int cx, int cy)
{
    if (g_insideSize)
        return;
    g_insideSize = true;
    if (m_document && !m_document->IsCursorHidden()) {
        RefreshCommandFeedback();
        SetCursor(LoadStandardCursor(IDC_ARROW));
    }
    if (m_document)
        m_document->SetAutoTile(0);
    UpdateScrollSizes();
    if (m_scrollBars)
        CScrollView::OnSize(type, cx, cy);
    else
        CView::OnSize(type, cx, cy);
    // The bars the sizing showed or hid have changed the client area.
    m_clientRect = GetClientRect();

    if (GetAppContext().IsPrinting()) {
        g_insideSize = false;
        return;
    }
    // An empty drawing follows the window with its paper; one that holds
    // entities keeps its zoom and picture.
    if (m_ready && cx > 0 && cy > 0 && m_document && HasNeverHeldEntity(*m_document)) {
        const CRect paint = m_paintRect;
        FitPaperToView(m_document->GetPageWidth(), m_document->GetPageHeight());
        m_paintRect = paint;
        RegenerateView();
        CWnd::UpdateWindow();
        ValidateRect(nullptr);
    }
    g_insideSize = false;
}

BOOL CKrdView::OnEraseBkgnd(CDC*)
{
    // The paint covers the whole client area.
    return TRUE;
}

BOOL CKrdView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (!m_document)
        return CScrollView::OnSetCursor(wnd, hitTest, message);
    const WORD running = m_document->GetCurrentCommand();
    if (running >= kFirstResizeCommand && running <= kLastResizeCommand)
        return TRUE;
    CAppContext& app = GetAppContext();
    if (m_pendingCommand) {
        app.UpdateCursor(m_pendingCommand, 0);
        return TRUE;
    }
    if (wnd == this && hitTest == HTCLIENT) {
        if (running != g_lastCursorCommand) {
            app.UpdateCursor(running, 0);
            g_lastCursorCommand = running;
        } else if (GetCursor()) {
            app.UpdateCursor(running, 0);
        }
        return TRUE;
    }
    if (wnd == this && !m_document->IsCursorHidden())
        RefreshCommandFeedback();
    return CScrollView::OnSetCursor(wnd, hitTest, message);
}
