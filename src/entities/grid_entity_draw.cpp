// C3DGridEntity on the screen: the wireframe, the fill region of the cells
// that face the viewer, the screen rectangle, the selection and the depth
// handles of boxes and extrusions.
#include "entities/grid_entity.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity_scratch.h"
#include "geometry/point_arrays.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/polyline.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// What an empty box of device points starts from.
constexpr CRect kNoRect { 30000, 30000, -30000, -30000 };
// Depth handles further out than this are not drawn.
constexpr double kHandleRange = 3000.0;
// Half the side of the square a depth handle answers in.
constexpr double kDepthHandleReach = 2.3125;
// The corners of a depth handle's diamond from its centre.
constexpr int kDiamondRadius = 4;
// The fill of a depth handle (palette-relative yellow).
constexpr COLORREF kDepthHandleFill = 0x0200FFFF;
// A frame narrower or lower than this shows no depth handles.
constexpr int kDepthHandleFrameMinimum = 15;

// Turns a device coordinate into an int without undefined behaviour. The limits are half the int
// range, so inflating a rectangle by 2, or subtracting two such values, cannot overflow.
int ToDeviceInt(double value)
{
    // Must come before the clamp: a NaN fails both comparisons in std::clamp and would reach the
    // cast unchanged.
    if (std::isnan(value))
        return 0;
    return int(std::clamp(value, double(INT_MIN / 2), double(INT_MAX / 2)));
}

// The kinds whose fill region is built cell by cell. General grids, boxes and cut-out extrusions
// go by their first two profiles instead.
bool IsClosedSolid(short kind)
{
    return kind == kGridSphere || kind == kGridCylinder || kind == kGridHemisphere
        || kind == kGridDonut || kind == kGridCone;
}

// Unites one polygon with `target`, which must already hold a region because it is also a source
// of the combine. Fewer than three corners enclose nothing and are skipped.
void AddPolygon(CRgn& target, const std::vector<POINT>& corners)
{
    if (corners.size() < 3)
        return;
    CRgn polygon;
    if (polygon.CreatePolygonRgn(corners.data(), int(corners.size()), ALTERNATE))
        target.CombineRgn(&target, &polygon, RGN_OR);
}

} // namespace

// Coordinates are cut towards zero, not rounded: 10.9 becomes 10. A zero or negative count gives
// an empty list, which AddPolygon ignores.
std::vector<POINT> C3DGridEntity::ToDevicePolygon(
    const CPoint3D* points, int count, CViewPort* view)
{
    std::vector<CPoint3D> device(std::size_t(std::max(count, 0)));
    if (count > 0)
        WorldToDevice(points, device.data(), count, view);
    std::vector<POINT> corners(device.size());
    for (std::size_t i = 0; i < device.size(); ++i)
        corners[i] = { LONG(ToDeviceInt(device[i].x)), LONG(ToDeviceInt(device[i].y)) };
    return corners;
}

// The shadow goes first so that the grid lies over it. Then either the shading renderer's route or
// the wireframe runs, and the selection marks come last, on top.
void C3DGridEntity::Draw(CDC* dc, CViewPort* view, int erase, int noSelection)
{
    if (!dc)
        return;
    if (m_shadowStyle)
        DrawShadow(dc, view, erase);
    // Until a shading renderer is installed a shaded grid shows its
    // wireframe, so that a new solid is seen at all.
    const ShadeRenderer* renderer = GetShadeRenderer();
    if (m_fillKind == 1 && renderer && renderer->renderEntity) {
        CShadeEntity::Draw(dc, view, erase, 1);
    } else {
        // The profiles, the column lines and the members are all drawn under this transform, so
        // the matching pop has to stay behind DrawMembers.
        PushViewTransform(view);
        {
            // The inner block ends the pen's lease before the members are drawn. The old pen goes
            // back into the dc first, so the leased one is no longer selected when it is given up.
            SolidPenLease pen(1, m_color);
            CPen* oldPen = dc->SelectObject(&pen.Get());
            const int profiles = GetProfileCount();
            const int columns = GetColumnCount();
            // The profile points as an n x m matrix; a profile shorter than
            // profile 1 leaves its missing points out of the columns.
            std::vector<std::vector<CPoint3D>> matrix(std::size_t(std::max(profiles, 0)));
            for (int position = 1; position <= profiles; ++position) {
                CEntity* profile = GetProfile(position);
                if (!profile)
                    continue;
                // With 17 profiles, RevolveMeridian puts the last one a full turn on, over the
                // first, so a cylinder need not draw it. Its points still enter the matrix,
                // otherwise the column lines would stop one row short.
                if (!(m_solidKind == kGridCylinder && position == profiles))
                    profile->Draw(dc, view, erase, 1);
                matrix[std::size_t(position - 1)] = ProfilePoints(position);
            }
            if (m_columnLines) {
                // An outline that ends on its own first point has the same line in its first and
                // last column. With five such points, four lines are drawn. Without profile 1 the
                // count becomes -1 and the loop does not run.
                int drawn = columns;
                if (m_solidKind == kGridGeneral || m_solidKind == kGridBox)
                    --drawn;
                ScratchPoints scratch;
                std::vector<CPoint3D>& column = scratch.Get();
                for (int j = 0; j < drawn; ++j) {
                    column.clear();
                    // Draws the run gathered so far and starts a new one. If row 3 of five lacks
                    // the point, the result is two lines, 1-2 and 4-5, rather than one bridging
                    // the gap. A run of a single point draws nothing.
                    auto flush = [&] {
                        if (column.size() >= 2)
                            DrawPolyline(dc, view, column.data(), int(column.size()));
                        column.clear();
                    };
                    for (const std::vector<CPoint3D>& row : matrix) {
                        if (std::size_t(j) < row.size())
                            column.push_back(row[std::size_t(j)]);
                        else
                            flush();
                    }
                    // The last run has no gap after it to end it, so it is drawn here.
                    flush();
                }
            }
            dc->SelectObject(oldPen);
        }
        DrawMembers(dc, view, erase, 1);
        PopViewTransform(view);
    }
    // A grid held by another group that owns its members leaves the selection marks to that group.
    // The test against `this` covers a grid that is its own owner group.
    const CGroup* owner = GetOwnerGroup();
    if ((m_mark & 1) && !noSelection && !(owner && owner != this && owner->GetOwnsMembers()))
        DrawSelection(dc, view);
}

// Draws the plain wireframe in the rubber-band colour by changing the grid's own attributes for
// the length of one Draw, then putting them back. Each attribute changed here needs a way back in
// the branch after the draw.
void C3DGridEntity::DrawOutline(CDC* dc, CViewPort* view, int erase)
{
    m_inProgress = TRUE;
    const int shadowStyle = m_shadowStyle;
    m_shadowStyle = 0;
    // Decides where the attributes come back from: the values saved below, or the undo copy when
    // its id still leads to an entity.
    const bool noUndoCopy = m_undoCopyID == -1 || !FindOther(m_undoCopyID);
    const COLORREF color = m_color;
    const BYTE fillKind = m_fillKind;
    const WORD texture = GetTextureCode();
    SetFillKind(0);
    SetColor(GetAppContext().GetRubberColor());
    Draw(dc, view, erase, 1);
    if (noUndoCopy) {
        // The colour drops the texture: it comes back too, with the shadow.
        SetFillKind(fillKind);
        SetColor(color);
        SetTextureCodeValue(texture);
        m_shadowStyle = shadowStyle;
    } else {
        CopyAttributesFrom(FindOther(m_undoCopyID));
    }
    // The flag is off on return whatever it was before, so a caller still at work has to raise it
    // again, as DragDepthHandle does.
    m_inProgress = FALSE;
}

// Builds the region in one of two ways. A closed solid is the union of its cells that face the
// viewer; any other kind is the outline of profile 1 joined with the side walls to profile 2,
// after which the group's own step runs.
int C3DGridEntity::BuildFillRegion(CRgn* region, CViewPort* view)
{
    if (!region)
        return 1;
    // Starts from an empty but existing region, since AddPolygon combines into it and a region
    // left from an earlier call must not show through.
    region->DeleteObject();
    region->CreateRectRgn(0, 0, 0, 0);
    const int profiles = GetProfileCount();
    if (IsClosedSolid(m_solidKind)) {
        ScratchPoints scratch;
        std::vector<CPoint3D>& cell = scratch.Get();
        const int columns = GetColumnCount();
        for (int row = 1; row < profiles; ++row) {
            // n points make n - 1 cells, so 17 profiles of 17 points give 16 x 16 cells.
            for (int column = 0; column + 1 < columns; ++column) {
                int count = 0;
                GetCellPolygon(cell, &count, row, column);
                // The polygon repeats its first point at the end, so a triangle at a pole, where
                // two corners coincide, counts 4 and is kept. Anything less has no area.
                if (count < 4)
                    continue;
                double normal[3] = { 0.0, 0.0, 0.0 };
                PolygonNormal(cell.data(), count, normal, 1);
                CPoint3D facing(normal[0], normal[1], normal[2]);
                // Turns the normal into the view's direction. Only a positive z faces the viewer;
                // a cell seen edge on, with z 0, adds nothing.
                RotateVector(facing);
                if (facing.z > 0.0)
                    AddPolygon(*region, ToDevicePolygon(cell.data(), count, view));
            }
        }
        return 1;
    }
    const std::vector<CPoint3D> first = ProfilePoints(1);
    const std::vector<CPoint3D> second = ProfilePoints(2);
    AddPolygon(*region, ToDevicePolygon(first.data(), int(first.size()), view));
    // The shorter profile sets the number of walls, so profiles of unequal length are never read
    // past their end. With a missing profile there are no walls.
    const std::size_t sides = std::min(first.size(), second.size());
    for (std::size_t j = 0; j + 1 < sides; ++j) {
        const CPoint3D side[5] = { first[j], first[j + 1], second[j + 1], second[j], first[j] };
        AddPolygon(*region, ToDevicePolygon(side, 5, view));
    }
    return CGroup::BuildFillRegion(region, view);
}

CRgn* C3DGridEntity::BuildScreenRegion(CDC* dc, CViewPort* view)
{
    return CGroup::BuildScreenRegion(dc, view);
}

// Prefers the box of the screen region and falls back on the profiles' points when no current
// region is at hand. Both results grow by 2 pixels on each side, and a shadow is added last.
void C3DGridEntity::GetScreenRect(CRect* rect, CViewPort* view, int compute)
{
    if (!rect)
        return;
    if (compute && view && !IsRegionCurrent(view))
        BuildScreenRegion(nullptr, view);
    CRect box;
    // Asked again because `compute` may be 0 or the build above may not have left a current
    // region.
    if (view && IsRegionCurrent(view) && m_region && m_region->GetRgnBox(&box) != ERROR) {
        box.InflateRect(2, 2);
        *rect = box;
    } else {
        // Starts inside out, so the first point sets all four sides. If no point is found it stays
        // inside out, and PtInRect then matches no position.
        CRect result = kNoRect;
        // Without a view the active one serves for the mapping only; the region and the shadow are
        // used just for a view the caller names.
        CViewPort* mapping = view ? view : (m_pDocument ? m_pDocument->GetActiveView() : nullptr);
        for (int position = 1; mapping && position <= GetProfileCount(); ++position) {
            const std::vector<CPoint3D> points = ProfilePoints(position);
            std::vector<CPoint3D> device(points.size());
            if (points.empty())
                continue;
            WorldToDeviceRounded(points.data(), device.data(), int(points.size()), mapping);
            for (const CPoint3D& p : device) {
                result.left = std::min(result.left, ToDeviceInt(p.x));
                result.top = std::min(result.top, ToDeviceInt(p.y));
                result.right = std::max(result.right, ToDeviceInt(p.x));
                result.bottom = std::max(result.bottom, ToDeviceInt(p.y));
            }
        }
        result.InflateRect(2, 2);
        *rect = result;
    }
    if (m_shadowStyle && view) {
        CRect shadow(0, 0, 0, 0);
        RenderShadow(nullptr, view, 0, &shadow);
        // UnionRect leaves out an empty rectangle, so a grid without points takes the shadow's
        // rectangle alone.
        if (!shadow.IsRectEmpty())
            rect->UnionRect(*rect, shadow);
    }
}

void C3DGridEntity::InvalidateInViews(const CPoint3D* box, int update)
{
    // The group's invalidation asks this grid's screen rectangle and grows
    // it by its whole size with a shadow; a grid has no rotation step.
    CGroup::InvalidateInViews(box, update);
}

void C3DGridEntity::EraseFromViews()
{
    // This call has to precede the change. The erased flag is up only while the invalidation runs,
    // so whatever that sets off can see it, and the grid itself stays in the document.
    BeforeWalkedChange();
    m_erased = TRUE;
    InvalidateInViews(nullptr, 1);
    m_erased = FALSE;
}

// Tests the rectangle first and the region only for points inside it. Asking for the rectangle
// with compute 1 also brings an outdated region up to date for the second test. A grid with an
// attached entity takes the plain entity's test instead.
int C3DGridEntity::HitTest(int x, int y)
{
    if (GetAttached())
        return CEntity::HitTest(x, y);
    CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    if (!view)
        return 0;
    CRect rect = kNoRect;
    GetScreenRect(&rect, view, 1);
    if (!rect.PtInRect(CPoint(x, y)))
        return 0;
    return RegionContainsPoint(x, y) ? 1 : 0;
}

// Stores the corners from bottom left by bottom right and top right to top left. DrawSelection
// relies on corners 0 and 2 being opposite. With compute 0 no region is built here.
void C3DGridEntity::UpdateScreenFrame(CViewPort* view)
{
    CRect rect = kNoRect;
    GetScreenRect(&rect, view, 0);
    m_deviceFrame[0] = CPoint(rect.left, rect.bottom);
    m_deviceFrame[1] = CPoint(rect.right, rect.bottom);
    m_deviceFrame[2] = CPoint(rect.right, rect.top);
    m_deviceFrame[3] = CPoint(rect.left, rect.top);
}

void C3DGridEntity::DrawSelection(CDC* dc, CViewPort* view)
{
    if (!dc || GetAppContext().GetPointSelectMode())
        return;
    // The frame has to be brought up to date first, as both the handles and the size test below
    // read it.
    UpdateScreenFrame(view);
    DrawFrameHandles(m_deviceFrame, dc, view);
    // Both sides must exceed the minimum: a frame 16 by 16 pixels shows the depth handles, one 15
    // by 200 does not.
    if (std::abs(m_deviceFrame[0].x - m_deviceFrame[2].x) > kDepthHandleFrameMinimum
        && std::abs(m_deviceFrame[0].y - m_deviceFrame[2].y) > kDepthHandleFrameMinimum)
        DrawReferencePoints(dc, view, 0);
}

// Centres both handles on the extents in x and y. Extents from (0, 0, 0) to (10, 4, 2) give (5, 2,
// 2) and (5, 2, 0). The order, top then bottom, must match the codes in HitTestDepthHandles.
void C3DGridEntity::GetDepthHandles(CPoint3D handles[2]) const
{
    const double x = (m_extentsMin.x + m_extentsMax.x) / 2.0;
    const double y = (m_extentsMin.y + m_extentsMax.y) / 2.0;
    handles[0] = CPoint3D(x, y, m_extentsMax.z);
    handles[1] = CPoint3D(x, y, m_extentsMin.z);
}

void C3DGridEntity::DrawReferencePoints(CDC* dc, CViewPort* view, int erase)
{
    if (!dc || !HasDepthHandles())
        return;
    CPoint3D handles[2];
    GetDepthHandles(handles);
    CPoint3D device[2];
    WorldToDevice(handles, device, 2, view);
    const CAppContext& app = GetAppContext();
    CPen pen(PS_SOLID, 1, erase ? app.GetPaperColor() : app.GetSelectPointColor());
    CBrush brush(erase ? app.GetPaperColor() : kDepthHandleFill);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    for (const CPoint3D& centre : device) {
        // Written as a negated test so that a NaN is skipped too; what passes is small enough for
        // the casts below.
        if (!(std::fabs(centre.x) < kHandleRange && std::fabs(centre.y) < kHandleRange))
            continue;
        const int x = int(centre.x);
        const int y = int(centre.y);
        const POINT diamond[4] = { { x, y - kDiamondRadius }, { x + kDiamondRadius, y },
            { x, y + kDiamondRadius }, { x - kDiamondRadius, y } };
        dc->Polygon(diamond, 4);
    }
    // GDI objects must be out of the dc before they are destroyed, which happens to the pen and
    // brush when this method returns.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

int C3DGridEntity::HitTestDepthHandles(const CPoint3D& devicePoint)
{
    CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    if (!HasDepthHandles() || !view)
        return 0;
    CPoint3D handles[2];
    GetDepthHandles(handles);
    CPoint3D device[2];
    WorldToDevice(handles, device, 2, view);
    // In the order of GetDepthHandles. The top is tried first, so it wins where the two handles
    // fall together, as when looking straight along z.
    const int codes[2] = { kDepthHandleTop, kDepthHandleBottom };
    for (int i = 0; i < 2; ++i) {
        // The square is smaller than the drawn diamond: a point 2 pixels beside the centre hits,
        // one 3 pixels beside it does not, though the tip lies at 4.
        if (std::fabs(devicePoint.x - device[i].x) <= kDepthHandleReach
            && std::fabs(devicePoint.y - device[i].y) <= kDepthHandleReach)
            return codes[i];
    }
    return 0;
}

// Goes from the most specific target to the least: a depth handle, then a frame handle, then 1 for
// a point inside the region. A depth handle therefore wins over a frame handle at the same spot.
int C3DGridEntity::HitTestHandles(const CPoint3D& devicePoint)
{
    if (const int code = HitTestDepthHandles(devicePoint))
        return code;
    CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    if (const int code = HandleAtPoint(devicePoint, view))
        return code;
    const int x = ToDeviceInt(devicePoint.x);
    const int y = ToDeviceInt(devicePoint.y);
    CRect box;
    // Uses the region as it stands and builds none, so a grid without one gives 0 here.
    if (m_region && m_region->GetSafeHandle() && m_region->GetRgnBox(&box) != ERROR
        && box.PtInRect(CPoint(x, y)) && m_region->PtInRegion(x, y))
        return 1;
    return 0;
}
