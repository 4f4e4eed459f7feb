#include "frame/aerial_view.h"

#include "document/krd_doc.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/messages.h"
#include "view/krd_zoom.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CAerialView, CKrdView)

namespace {

constexpr WORD kFitToWindow = 10063;
constexpr WORD kFitPaper = 10089;
// The margin on each side: the drawing takes 95 % of the tighter axis.
constexpr double kMargin = (1.0 / 0.95 - 1.0) / 2.0;
// The frame of the main view's window: a dark red line two pixels wide.
constexpr COLORREF kFrameColour = RGB(192, 0, 0);
constexpr int kFrameWidth = 2;

} // namespace

CKrdView* CAerialView::GetMainView() const
{
    // The main view may have closed since: only a view the drawing still
    // has counts.
    CKrdDoc* document = GetDocument();
    if (!m_main || !document)
        return nullptr;
    const auto& views = document->GetViews();
    return std::find(views.begin(), views.end(), m_main) != views.end() ? m_main : nullptr;
}

CRect CAerialView::GetMainViewFrame() const
{
    CKrdView* main = GetMainView();
    if (!main)
        return CRect(0, 0, 0, 0);
    const CRect client = main->GetClientRect();
    const CPoint3D world[2]
        = { main->ClientToWorld(client.TopLeft()), main->ClientToWorld(client.BottomRight()) };
    POINT logical[2] {};
    WorldToDevicePoints(world, logical, 2);
    const CPoint scroll = GetScrollPosition();
    CRect frame(std::min(logical[0].x, logical[1].x), std::min(logical[0].y, logical[1].y),
        std::max(logical[0].x, logical[1].x), std::max(logical[0].y, logical[1].y));
    frame.OffsetRect(-scroll.x, -scroll.y);
    return frame;
}

void CAerialView::FitDrawing()
{
    CKrdDoc* document = GetDocument();
    if (!document)
        return;
    CKrdZoom zoom(document);
    CPoint3D low, high;
    if (!HasNeverHeldEntity(*document))
        document->GetDrawingExtents(&low, &high, FALSE, TRUE, FALSE);
    if (HasNeverHeldEntity(*document) || !(high.x >= low.x && high.y >= low.y)) {
        zoom.FitToWindow(this, kFitPaper, 1);
    } else {
        // The drawing's own box, not its picture in the drawing window (Fit
        // to Window measures that), with the fit's 5 % margin; a line along
        // an axis still gets a box.
        const double unit = std::max(document->GetDrawingUnit(), 1e-9);
        const double mx = std::max((high.x - low.x) * kMargin, unit);
        const double my = std::max((high.y - low.y) * kMargin, unit);
        zoom.ZoomWindow(
            this, CPoint3D(low.x - mx, low.y - my, 0.0), CPoint3D(high.x + mx, high.y + my, 0.0));
    }
    // A fit that changed nothing still shows where the main view is now.
    Invalidate(FALSE);
}

void CAerialView::OnDraw(CDC* dc)
{
    CKrdView::OnDraw(dc);
    if (!GetMainView())
        return;
    CRect frame = GetMainViewFrame();
    const CPoint scroll = GetScrollPosition();
    frame.OffsetRect(scroll.x, scroll.y);
    CPen pen(PS_SOLID, kFrameWidth, kFrameColour);
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    dc->Rectangle(&frame);
    dc->SetROP2(oldRop);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void CAerialView::OnActivateView(BOOL activate, CViewBase* activateView, CViewBase* deactiveView)
{
    CKrdDoc* document = GetDocument();
    CViewPort* const wasActive = document ? document->GetActiveView() : nullptr;
    CKrdView::OnActivateView(activate, activateView, deactiveView);
    if (document && document->GetActiveView() == this)
        document->SetActiveView(GetMainView() ? GetMainView() : wasActive);
}

void CAerialView::OnLButtonDown(UINT, CPoint point)
{
    if (!GetMainView())
        return;
    m_dragging = true;
    m_dragFrom = point;
    SetCapture();
}

void CAerialView::OnMouseMove(UINT, CPoint)
{
    // The drawing cursor and the commands' rubber bands belong to the
    // drawing window.
}

void CAerialView::OnLButtonUp(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    ReleaseCapture();
    CKrdView* main = GetMainView();
    CKrdDoc* document = GetDocument();
    if (!main || !document || point == m_dragFrom)
        return;
    const CPoint3D from = ClientToWorld(m_dragFrom);
    const CPoint3D to = ClientToWorld(point);
    const CRect client = main->GetClientRect();
    const CPoint3D centre = main->ClientToWorld(client.CenterPoint());
    const CPoint3D moved(centre.x + to.x - from.x, centre.y + to.y - from.y, centre.z);
    // What lay at the dropped place comes to the middle of the drawing
    // window: its frame here moves with the drag.
    CKrdZoom(document).Pan(main, moved, centre);
    Invalidate(FALSE);
}

void CAerialView::OnLButtonDblClk(UINT, CPoint)
{
}

const CommandMap* CAerialView::GetCommandMap() const
{
    using E = CommandEntries<CAerialView>;
    static const CommandMap map(
        CKrdView::GetCommandMap(), { E::Command(kFitToWindow, &CAerialView::FitDrawing) });
    return &map;
}
