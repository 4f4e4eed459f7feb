// The zoom and pan object: every change of scale or centre of a view, and
// the repaints and regenerations of all views of a drawing.
#include "view/krd_zoom.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/matrix4.h"
#include "platform/cursor.h"
#include "platform/doc_template.h"
#include "view/krd_view.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_DYNCREATE(CKrdZoom, CObject)

namespace {

// How far from a whole pixel a pan may be and still move the picture.
constexpr double kWholePixel = 1e-6;
constexpr WORD kZoomInPoint = 10038;
constexpr WORD kZoomOutPoint = 10039;
constexpr WORD kZoomIn = 10054;
constexpr WORD kZoomOut = 10055;
constexpr WORD kZoomByFactor = 10229;
constexpr WORD kZoomInPlace = 10940;
constexpr WORD kScaleDrawing = 10329;
constexpr WORD kFitToWindow = 10063;
constexpr WORD kFitPaper = 10089;
constexpr WORD kFitPaperAll = 10090;
// The margin a fit leaves on its tighter axis.
constexpr double kFitMargin = 0.95;

// The client rectangle in the view's logical (scrolled) units, which are
// the device units of its transform.
CRect LogicalClientRect(const CKrdView& view)
{
    CRect rect = view.GetClientRect();
    rect.OffsetRect(view.GetScrollPosition());
    return rect;
}

CPoint3D WorldAt(const CKrdView& view, double x, double y)
{
    const CPoint3D device(x, y, 0.0);
    CPoint3D world;
    view.DeviceToWorld(&device, &world, 1);
    return world;
}

CPoint3D WorldAtCentre(const CKrdView& view, const CRect& rect)
{
    return WorldAt(view, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// The world point P comes to the middle of the window, at the view's
// current scale.
void Recentre(CKrdView& view, const CPoint3D& p, const CRect& rect)
{
    const CPoint3D d = WorldAtCentre(view, rect);
    CPoint3D target;
    view.GetViewTarget(&target);
    target.x += p.x - d.x;
    target.y += p.y - d.y;
    target.z = 0.0;
    view.SetViewTarget(target);
    view.UpdateViewTransform();
}

// The main frame's cancel flag around an operation over all views: cleared
// before the first view and again when the operation ends, however it ends;
// Esc sets it while a view is drawn, and the operation stops after that view.
class CancelWatch {
public:
    CancelWatch() { GetFrameContext().SetCancelRequest(FALSE); }
    ~CancelWatch() { GetFrameContext().SetCancelRequest(FALSE); }
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;
    bool Requested() const { return GetFrameContext().GetCancelRequest() != FALSE; }
};

// Every view of the drawing that is a drawing view, in the drawing's order.
std::vector<CKrdView*> DrawingViews(const CKrdDoc* document)
{
    std::vector<CKrdView*> views;
    if (!document)
        return views;
    for (CViewPort* port : document->GetViews())
        if (auto* view = dynamic_cast<CKrdView*>(port))
            views.push_back(view);
    return views;
}

// The view of the drawing under the pointer gets a mouse move where the
// pointer is, so that the drawing cursor and the rubber band follow the new
// transform. The move is delivered to the view rather than by setting the
// pointer again, which on displays that cannot move it would leave a
// stand-in pointer drawn in the window.
void RepositionCursor(const CKrdDoc* document)
{
    for (CKrdView* view : DrawingViews(document)) {
        QWidget* widget = view->HasWindow() ? view->GetWidget() : nullptr;
        if (!widget || !widget->isVisible())
            continue;
        POINT at {};
        if (!GetCursorPos(&at))
            return;
        const QPoint global(at.x, at.y);
        const QPoint local = widget->mapFromGlobal(global);
        if (!widget->rect().contains(local))
            continue;
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton,
            QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(widget, &move);
        return;
    }
}

// Applies `m` to the points of every entity of the drawing.
void TransformDrawing(CKrdDoc& document, const CMatrix4& m)
{
    document.BeginEntityWalk(document.GetRootGroup(), FALSE, 1, nullptr, FALSE);
    while (CEntity* entity = document.NextWalkEntity())
        entity->TransformPoints(m, 1, 1);
    document.EndEntityWalk(nullptr);
}

void InvalidateRegionCaches(CKrdDoc& document)
{
    document.BeginEntityWalk(document.GetRootGroup(), FALSE, 1, nullptr, FALSE);
    while (CEntity* entity = document.NextWalkEntity())
        entity->InvalidateRegionCache();
    document.EndEntityWalk(nullptr);
}

CMatrix4 Translation(double x, double y)
{
    CMatrix4 m;
    m.SetTranslation(x, y, 0.0);
    return m;
}

} // namespace

bool HasNeverHeldEntity(const CKrdDoc& document)
{
    return document.GetNextEntityID() <= 1;
}

void CKrdZoom::Zoom(CKrdView* view, WORD id, const CPoint3D* points, int count)
{
    if (!view)
        return;
    view->SaveViewState(0);
    const CRect rect = LogicalClientRect(*view);
    double s0 = view->GetZoomFactor();
    CPoint3D p = count > 0 && points ? points[0] : WorldAtCentre(*view, rect);
    if (count <= 0 || !points)
        count = 1;

    const CAppContext& app = GetAppContext();
    const double step = app.zoomInOut;
    const double factor = app.GetZoomFactorSetting();
    double s = s0;
    switch (id) {
    case kZoomInPoint:
    case kZoomIn:
        s = s0 * (step + 1.0);
        break;
    case kZoomOutPoint:
    case kZoomOut:
        s = s0 / (step + 1.0);
        break;
    case kZoomByFactor:
        s = factor * s0;
        if (s == 0.0) {
            FitToWindow(view, kFitToWindow, 1);
            return;
        }
        if (s < 0.0)
            s = 1.0;
        break;
    case kZoomInPlace:
        s = factor * s0;
        break;
    case kScaleDrawing: {
        // Scales and moves the drawing itself; the view keeps its scale
        // and is centred on where the drawing went.
        const bool two = count >= 2;
        const CPoint3D a = two ? points[0] : CPoint3D();
        const CPoint3D b = two ? points[1] : CPoint3D();
        double dx = 0.0, dy = 0.0;
        bool transform = true;
        s = factor * s0;
        if (s == 0.0) {
            FitToWindow(view, kFitToWindow, 1);
            s = view->GetZoomFactor();
            CPoint3D target;
            view->GetViewTarget(&target);
            dx = -target.x;
            dy = -target.y;
            s0 = 1.0;
        } else if (s < 0.0) {
            s = 1.0;
            if (!two)
                transform = false;
            else
                dx = b.x - a.x, dy = b.y - a.y;
        } else if (two) {
            dx = b.x - a.x;
            dy = b.y - a.y;
        }
        if (transform) {
            if (m_document) {
                CMatrix4 scale;
                scale.SetScale(s, s, s);
                TransformDrawing(
                    *m_document, Translation(b.x, b.y) * scale * Translation(-a.x, -a.y));
            }
            p = two ? b : CPoint3D((p.x + dx) * s, (p.y + dy) * s, 0.0);
            s = s0;
        }
        break;
    }
    default:
        return;
    }

    view->SetZoomFactor(s);
    view->UpdateViewTransform();
    Recentre(*view, p, rect);
    view->UpdateGroupTransforms();
    view->RegenerateView();
    view->UpdateRulers();
    RepositionCursor(m_document);
}

void CKrdZoom::FitToWindow(CKrdView* view, WORD id, int regenerate)
{
    if (!view || !m_document)
        return;
    const bool paper = id == kFitPaper || id == kFitPaperAll;
    if (!paper && HasNeverHeldEntity(*m_document))
        return;
    view->SaveViewState(0);
    const CRect rect = LogicalClientRect(*view);

    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    if (paper) {
        const double unit = m_document->GetDrawingUnit();
        const CPoint3D world[2] = { CPoint3D(0.0, 0.0, 0.0),
            CPoint3D(unit * m_document->GetPageWidth(), unit * m_document->GetPageHeight(), 0.0) };
        CPoint3D device[2];
        view->WorldToDevice(world, device, 2);
        x1 = std::min(device[0].x, device[1].x);
        x2 = std::max(device[0].x, device[1].x);
        y1 = std::min(device[0].y, device[1].y);
        y2 = std::max(device[0].y, device[1].y);
    } else {
        CRect extents(0, 0, 0, 0);
        m_document->GetScreenExtents(&extents, FALSE, nullptr, nullptr);
        x1 = extents.left;
        y1 = extents.top;
        x2 = extents.right;
        y2 = extents.bottom;
    }

    CPoint3D c = WorldAt(*view, (x1 + x2) / 2.0, (y1 + y2) / 2.0);
    // A zero extent gives an infinite ratio on its axis: the other decides,
    // and the transform's limit takes over when both are zero.
    const double sx = rect.Width() / std::fabs(x2 - x1) * kFitMargin;
    const double sy = rect.Height() / std::fabs(y2 - y1) * kFitMargin;
    const double s = sy < sx ? sy : sx;
    view->SetZoomFactor(view->GetZoomFactor() * s);
    view->UpdateViewTransform();
    if (paper) {
        // The paper lies from the origin point to origin + paper size.
        const CPoint3D* origin = m_document->GetOriginPoint();
        c.x += origin->x;
        c.y += origin->y;
    }
    Recentre(*view, c, rect);

    if (regenerate) {
        m_document->SetOffscreenDrawFlag(1);
        view->UpdateScrollSizes();
        view->UpdateGroupTransforms();
        InvalidateRegionCaches(*m_document);
        view->RegenerateView();
        m_document->SetOffscreenDrawFlag(0);
    }
    view->UpdateRulers();
    RepositionCursor(m_document);
}

void CKrdZoom::FitAllViews(WORD id, int regenerate)
{
    {
        CancelWatch cancel;
        for (CKrdView* view : DrawingViews(m_document)) {
            FitToWindow(view, id, regenerate);
            if (cancel.Requested())
                break;
        }
    }
    RepositionCursor(m_document);
}

void CKrdZoom::ZoomWindow(CKrdView* view, const CPoint3D& corner1, const CPoint3D& corner2)
{
    if (!view)
        return;
    const CPoint3D world[2] = { corner1, corner2 };
    CPoint3D device[2];
    view->WorldToDeviceExact(world, device, 2);
    const double dx = device[1].x - device[0].x;
    const double dy = device[1].y - device[0].y;
    if (dx != 0.0 && dy != 0.0) {
        view->SaveViewState(0);
        const CRect rect = LogicalClientRect(*view);
        const double ratio = std::min(rect.Width() / std::fabs(dx), rect.Height() / std::fabs(dy));
        view->SetZoomFactor(view->GetZoomFactor() * ratio);
        view->UpdateViewTransform();
        const CPoint3D middle((corner1.x + corner2.x) / 2.0, (corner1.y + corner2.y) / 2.0,
            (corner1.z + corner2.z) / 2.0);
        Recentre(*view, middle, rect);
        view->UpdateGroupTransforms();
        view->RegenerateView();
        view->UpdateRulers();
    }
    RepositionCursor(m_document);
}

void CKrdZoom::Pan(CKrdView* view, const CPoint3D& reference, const CPoint3D& position)
{
    if (view && (position.x != reference.x || position.y != reference.y)) {
        view->SaveViewState(0);
        CPoint3D target;
        view->GetViewTarget(&target);
        target.x -= position.x - reference.x;
        target.y -= position.y - reference.y;
        view->SetViewTarget(target);
        view->UpdateViewTransform();
        view->UpdateGroupTransforms();
        const CPoint3D world[2] = { reference, position };
        CPoint3D device[2];
        view->WorldToDeviceCached(world, device, 2);
        const int ddx = static_cast<int>(std::floor(device[1].x - device[0].x + 0.5));
        const int ddy = static_cast<int>(std::floor(device[1].y - device[0].y + 0.5));
        view->OffsetEntityRegions(ddx, ddy);
        // A pan by whole pixels moves the picture; only what it uncovers is
        // drawn.
        const bool whole = std::fabs(device[1].x - device[0].x - ddx) < kWholePixel
            && std::fabs(device[1].y - device[0].y - ddy) < kWholePixel;
        if (!whole || !view->ShiftPicture(ddx, ddy))
            view->RegenerateView();
        view->UpdateRulers();
    }
    RepositionCursor(m_document);
}

void CKrdZoom::UpdateAllViewsNow()
{
    if (!m_document)
        return;
    const int shown = m_document->IsCursorHidden() ? 0 : 1;
    m_document->SetFocusHold(0);
    // A view's window paints what is invalid at once; no paint of it stays
    // queued behind.
    for (CKrdView* view : DrawingViews(m_document))
        view->UpdateWindow();
    m_document->SetFocusHold(shown);
}

void CKrdZoom::RegenerateAllViews()
{
    CancelWatch cancel;
    for (CKrdView* view : DrawingViews(m_document)) {
        view->RegenerateView();
        if (cancel.Requested())
            break;
    }
}

void CKrdZoom::ValidateAllViews(int flag)
{
    for (CKrdView* view : DrawingViews(m_document)) {
        if (!view->HasWindow())
            continue;
        if (flag == 1)
            view->ValidateRect(nullptr);
        else
            view->Invalidate(TRUE);
    }
}

void CKrdZoom::RepaintAllDrawings()
{
    CancelWatch cancel;
    std::vector<CKrdDoc*> documents;
    if (CDocTemplate* docTemplate = m_document ? m_document->GetDocTemplate() : nullptr) {
        POSITION pos = docTemplate->GetFirstDocPosition();
        while (pos)
            if (auto* document = dynamic_cast<CKrdDoc*>(docTemplate->GetNextDoc(pos)))
                documents.push_back(document);
    } else if (m_document) {
        documents.push_back(m_document);
    }
    for (CKrdDoc* document : documents)
        for (CKrdView* view : DrawingViews(document)) {
            if (!view->HasWindow())
                continue;
            view->Invalidate(TRUE);
            view->UpdateWindow();
            if (cancel.Requested())
                return;
        }
}
