// Scrolling the drawing view and fitting the paper into it. The view never
// scrolls its window's picture for a line step: the step moves the camera
// target and the picture is drawn again, so that it moves by exactly the
// step at any zoom.
#include "view/krd_view.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/frame.h"
#include "platform/gdi_objects.h"
#include "view/krd_zoom.h"

#include <algorithm>

namespace {

// The scrolled extent of every drawing, in logical units.
constexpr SIZE kDocumentSize { 3000, 3000 };
constexpr SIZE kScrollPage { 200, 200 };
constexpr SIZE kScrollLine { 10, 10 };
// What one scroll-bar arrow click moves the picture, in device units.
constexpr double kLineStep = 10.0;
constexpr double kPaperFitMargin = 0.95;
constexpr WORD kSelectionMoveCommand = 10342;

} // namespace

// The paper spans its width and height times the drawing unit, so the
// drawing unit is the paper's scale.
void CKrdView::FitPaperToView(double width, double height)
{
    const CRect client = GetClientRect();
    const double w = client.Width();
    const double h = client.Height();
    const double scale = m_document ? m_document->GetDrawingUnit() : 1.0;
    double zoom = m_zoom;
    if (width != 0.0 && height != 0.0) {
        zoom = kPaperFitMargin * std::min(w / (width * scale), h / (height * scale));
    } else if (m_document) {
        width = m_document->GetPageWidth();
        height = m_document->GetPageHeight();
    }
    m_zoom = zoom;

    if (m_document && m_document->IsCreatedNew()) {
        // The world origin at the window's bottom-left corner.
        m_centerX = 0.0;
        m_centerY = h;
    } else {
        m_centerX = std::max(0.0, (w - width * scale * zoom) / 2.0);
        m_centerY = std::max(0.0, h - (h - height * scale * zoom) / 2.0);
    }
    m_target = CPoint3D();
    UpdateViewTransform();
}

void CKrdView::UpdateScrollSizes()
{
    if (!m_ready || !m_scrollBars || !HasWindow())
        return;
    // Logical and device units are one in the view's mapping mode.
    SetScrollSizes(MM_TEXT, kDocumentSize, kScrollPage, kScrollLine);
}

void CKrdView::OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar)
{
    if (code != SB_LINELEFT && code != SB_LINERIGHT) {
        CScrollView::OnHScroll(code, pos, scrollBar);
        return;
    }
    const double step = code == SB_LINELEFT ? kLineStep : -kLineStep;
    const CPoint3D device[2] = { CPoint3D(0.0, 0.0, 0.0), CPoint3D(step, 0.0, 0.0) };
    CPoint3D world[2];
    DeviceToWorld(device, world, 2);
    CKrdZoom(m_document).Pan(this, world[0], world[1]);
    if (m_document && m_document->GetCurrentCommand() == kSelectionMoveCommand
        && GetAppContext().GetDragBitmap())
        m_scrollBitmapRect.OffsetRect(static_cast<int>(step), 0);
}

void CKrdView::OnVScroll(UINT code, UINT pos, CScrollBar* scrollBar)
{
    if (code != SB_LINEUP && code != SB_LINEDOWN) {
        CScrollView::OnVScroll(code, pos, scrollBar);
        return;
    }
    const double step = code == SB_LINEUP ? kLineStep : -kLineStep;
    const CPoint3D device[2] = { CPoint3D(0.0, 0.0, 0.0), CPoint3D(0.0, step, 0.0) };
    CPoint3D world[2];
    DeviceToWorld(device, world, 2);
    CKrdZoom(m_document).Pan(this, world[0], world[1]);
    if (m_document && m_document->GetCurrentCommand() == kSelectionMoveCommand
        && GetAppContext().GetDragBitmap())
        m_scrollBitmapRect.OffsetRect(0, static_cast<int>(step));
}

void CKrdView::OnToggleScrollBars()
{
    m_scrollBars = m_scrollBars ? 0 : 1;
    ShowScrollBar(SB_BOTH, m_scrollBars ? TRUE : FALSE);
    if (m_scrollBars)
        UpdateScrollSizes();
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->Invalidate(TRUE);
        frame->UpdateWindow();
    }
}

