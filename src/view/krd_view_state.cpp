// The view's zoom history and its plain accessors.
#include "view/krd_view.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/app_context.h"
#include "geometry/frame_context.h"
#include "platform/gdi_objects.h"
#include "platform/messages.h"

#include <cmath>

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

CKrdView* CKrdView::SetDeviceCenter(double x, double y)
{
    m_centerX = x;
    m_centerY = y;
    return this;
}

CKrdView* CKrdView::SetZoomFactor(double zoom)
{
    m_zoom = zoom;
    return this;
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
    return entity.IsWideLine(this) && entity.HitTestWideLine(CPoint3D(point.x, point.y, 0.0), this)
        ? TRUE
        : FALSE;
}

BOOL CKrdView::IsControlKeyDown() const
{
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
    if (m_zoomHistory.empty() || m_zoomCount >= kZoomHistorySize)
        return 0;
    ++m_zoomCount;
    for (int i = 1; i < m_zoomCount; ++i)
        ++m_zoomHistory[i].age;
    m_zoomHistory[m_zoomCount] = { 1, m_zoom, m_target, m_eye };
    m_zoomMark = 0;
    return 1;
}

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
    if (m_zoomHistory.empty() || m_zoomCount < 2)
        return 0;
    if (m_zoomHistory[m_zoomCount].age == 1) {
        m_zoomHistory[0] = { 1, m_zoom, m_target, m_eye };
        RestoreZoomRecord(m_zoomHistory[m_zoomCount]);
        m_zoomMark = 1;
        --m_zoomCount;
    }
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
    for (int i = 1; i <= m_zoomCount; ++i)
        ++m_zoomHistory[i].age;
    ++m_zoomCount;
    return 1;
}

BOOL CKrdView::IsVisibleSize(double length) const
{
    return 2.0 / m_zoom <= length ? TRUE : FALSE;
}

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
    state.scrollPosition = m_scrollPosition;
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
