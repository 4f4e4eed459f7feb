// CKrdCmdExec: picking the object under a click, selecting one entity for
// other parts of the program, selecting by type, and the outline and screen
// extent of an entity that window selection and the handle code measure.
#include "commands/exec/exec_select_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "entities/smart_line_entity.h"
#include "entities/view_update_batch.h"
#include "geometry/arc_points.h"
#include "geometry/point_arrays.h"
#include "geometry/smart_line_pieces.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <algorithm>

namespace {

constexpr BYTE kSelected = 1;
// Outline steps per half turn of ellipses and circular arcs.
constexpr int kOutlineArcSteps = 18;
// Points of a curve's outline.
constexpr int kOutlineCurveBudget = 200;

} // namespace

bool IsSelectableLayer(const CKrdDoc& document, const CEntity& entity)
{
    return (document.GetLayerFlags(entity.GetLayer()) & kSelectableLayerBits)
        == kSelectableLayerBits;
}

void InvalidateRecordMarks(CKrdDoc& doc, const CHandleRecord& record)
{
    constexpr int kReach = 9;
    const int count = std::clamp(record.count, 0, 4);
    for (CViewPort* each : doc.GetViews()) {
        CViewPort& view = ViewPortOf(each);
        const CPoint scroll = view.GetScrollPosition();
        for (int i = 0; i < count; ++i) {
            CPoint3D device;
            view.WorldToDeviceExact(&record.points[i], &device, 1);
            const int x = int(device.x) - scroll.x;
            const int y = int(device.y) - scroll.y;
            const CRect mark(x - kReach, y - kReach, x + kReach + 1, y + kReach + 1);
            // Within an open gathering, a mark on an entity that gave its
            // rectangles (the one clicked) is drawn with them.
            if (!CDrawingRectGathering::Holds(&doc, each, mark))
                CDrawingRectGathering::InvalidateDrawingRect(&doc, each, mark);
        }
    }
}

void CKrdCmdExec::PickAtPoint(int keyState)
{
    CKrdDoc& doc = *m_document;
    CAppContext& app = GetAppContext();
    std::vector<CPoint3D> points;
    doc.GetCommandPoints(points);
    const CPoint3D picked = points.empty() ? CPoint3D() : points[0];
    CViewPort* view = doc.GetActiveView();
    POINT device {};
    ViewPortOf(view).WorldToDevicePoints(&picked, &device, 1);
    // Closing a group, deselecting, selecting and marking the first
    // selected each ask for a repaint of their rectangles: one will do.
    CViewUpdateBatch repaintOnce(&doc);
    // Their rectangles go to each view together, before that repaint: the
    // view reads its scroll position and client area once, and the old first
    // selected entity's, which come twice in a row (closing the group, then
    // deselecting), merge into one damage the window is given once.
    const CDrawingRectGathering givenOnce(&doc);
    // The handle record's marks are drawn with the selection: where they
    // stood before the click and where they stand after it, the views draw
    // again when they move, come or go. A selected lone line's marks can
    // stand off every entity still selected (the point of a Shift-click
    // that released another line), and a click beside went on showing them.
    const CHandleRecord formerRecord = *doc.GetHandlePoints();
    const bool formerShown = doc.HasSelection() && formerRecord.count > 0;

    doc.CloseOpenedGroup();
    app.SetPointSelect(0);
    const int id = doc.PickEntity(int(device.x), int(device.y), nullptr, 0);
    CEntity* entity = id > 0 ? doc.GetEntity(id) : nullptr;
    // The entity whose rectangles the views were given, with an update.
    const CEntity* given = nullptr;
    if (entity) {
        const bool shift = (keyState & kShiftKeyState) != 0;
        CEntity* firstBefore = shift ? doc.GetFirstSelectedEntity() : nullptr;
        BYTE state = kSelected;
        if (shift)
            state = (entity->GetMark() & kSelected) ? 0 : kSelected;
        else
            doc.DeselectAll(0);
        entity->SetMark(state);
        doc.UpdateSelectionList(id, state);
        if (shift) {
            doc.RefreshFirstSelectedEntity();
            CEntity* firstAfter = doc.GetFirstSelectedEntity();
            // The first-selected marking moves to the new first entity.
            if (firstAfter != firstBefore) {
                CEntity* stale = state ? firstBefore : firstAfter;
                if (stale)
                    stale->InvalidateInViews(nullptr, 0);
            }
        }
        const int* list = doc.LockSelectionList();
        const bool alone = list[0] == 1;
        doc.UnlockSelectionList();
        if (entity->IsKindOf(RUNTIME_CLASS(CDrawEntity)) && !entity->IsClosed() && alone)
            app.SetPointSelect(1);
        doc.SetReferencePoints(&picked, 1);
        const bool customSmartLine = entity->IsKindOf(RUNTIME_CLASS(CSmartLineEntity))
            && IsCustomSmartLineType(entity->GetLineType());
        if (!customSmartLine) {
            entity->InvalidateInViews(nullptr, 1);
            given = entity;
        }
    } else {
        doc.DeselectAll(0);
    }
    doc.RefreshFirstSelectedEntity();
    // A plain draw entity that has just given its rectangles would give the
    // same again.
    if (CEntity* first = doc.GetFirstSelectedEntity();
        first && (first != given || first->GetRuntimeClass() != RUNTIME_CLASS(CDrawEntity)))
        first->InvalidateInViews(nullptr, 1);
    const CHandleRecord& record = *doc.GetHandlePoints();
    const bool shown = doc.HasSelection() && record.count > 0;
    const auto same = [&] {
        if (record.count != formerRecord.count)
            return false;
        for (int i = 0; i < std::clamp(record.count, 0, 4); ++i)
            if (!SameXY(record.points[i], formerRecord.points[i])
                || record.points[i].z != formerRecord.points[i].z)
                return false;
        return true;
    };
    if (formerShown != shown || (shown && !same())) {
        if (formerShown)
            InvalidateRecordMarks(doc, formerRecord);
        if (shown)
            InvalidateRecordMarks(doc, record);
    }
    // The selection list's update has told the frame the count the picked
    // entity left, and it has not changed since: each report is a message.
    if (!entity)
        doc.ReportSelectionCount();
}

int CKrdCmdExec::SelectEntity(
    CViewPort* view, int id, int select, int extraBits, const CPoint* point)
{
    CKrdDoc& doc = *m_document;
    CEntity* entity = id > 0 ? doc.GetEntity(id) : nullptr;
    if (!entity)
        return 0;
    const BYTE bits = extraBits == -1 ? 0 : BYTE(extraBits);
    const BYTE state = BYTE((select ? kSelected : 0) | bits);
    if (((entity->GetMark() & kSelected) != 0) == (select != 0))
        return 0;
    // A file can carry a type-92 entity that is no group.
    auto* group = entity->GetTypeCode() == kGroupTypeCode ? dynamic_cast<CGroup*>(entity) : nullptr;
    if (group && group->GetOwnsMembers()) {
        if (point) {
            bool onMember = false;
            CEntityWalker walk(&doc, group, FALSE, 0, view);
            while (CEntity* member = doc.NextWalkEntity()) {
                if (member == group)
                    continue;
                CRect rect;
                member->GetScreenRect(&rect, view, 1);
                if (rect.PtInRect(*point)) {
                    onMember = true;
                    break;
                }
            }
            if (!onMember)
                return 0;
        }
        group->SetMark(state);
        doc.UpdateSelectionList(id, state);
        group->InvalidateInViews(nullptr, 1);
        return 1;
    }
    doc.SetEntityFlags(id, state);
    doc.UpdateSelectionList(id, state);
    entity->InvalidateInViews(nullptr, 0);
    return 1;
}

int CKrdCmdExec::RepeatSelectByType()
{
    BYTE* mask = GetAppContext().GetSelectTypeMask();
    if (std::all_of(mask, mask + kSelectTypeMaskSize, [](BYTE b) { return b == 0; }))
        return SelectByType();
    SelectByTypeMask(mask);
    GetAppContext().ClearTypeMask();
    return 1;
}

void CKrdCmdExec::SelectByTypeMask(const BYTE* mask)
{
    CKrdDoc& doc = *m_document;
    doc.OnSelectionChanged(2, nullptr);
    doc.DeselectAll(1);
    const auto wanted = [&](const CEntity& entity) {
        const int code = entity.GetTypeCode();
        return code < kSelectTypeMaskSize && mask[code] != 0;
    };
    // A group key pulls in the members that the user could select one by
    // one: not those erased or on a hidden or locked layer.
    const auto pulledIn = [&](const CEntity& entity) {
        return !entity.IsErased() && IsSelectableLayer(doc, entity);
    };
    {
        CEntityWalker walk(&doc, doc.GetRootGroup(), FALSE, 0, nullptr);
        while (CEntity* entity = doc.NextWalkEntity()) {
            if (!IsSelectableLayer(doc, *entity) || (entity->GetMark() & kSelected)
                || !wanted(*entity))
                continue;
            const short key = entity->GetGroupKey();
            if (key == 0) {
                entity->SetMark(BYTE(entity->GetMark() | kSelected));
                entity->InvalidateInViews(nullptr, 0);
                continue;
            }
            for (int id = 0; id < doc.GetNextEntityID(); ++id) {
                CEntity* member = doc.GetEntity(id);
                if (!member || member->GetGroupKey() != key || !pulledIn(*member))
                    continue;
                member->SetMark(BYTE(member->GetMark() | kSelected));
                member->InvalidateInViews(nullptr, 0);
            }
        }
    }
    doc.RebuildSelection();
    if (doc.HasSelection()) {
        CPoint3D low;
        CPoint3D high;
        doc.GetDrawingExtents(&low, &high, TRUE, FALSE, FALSE);
        const CPoint3D centre((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, 0.0);
        doc.SetReferencePoints(&centre, 1);
        doc.OnSelectionChanged(0x81, nullptr);
    } else {
        doc.SetReferencePoints(nullptr, 0);
    }
}

int CKrdCmdExec::GetEntityOutline(int id, std::vector<CPoint3D>& outline)
{
    CKrdDoc& doc = *m_document;
    CEntity* entity = doc.GetEntity(id);
    outline.clear();
    if (!entity)
        return 0;
    int count = std::max<int>(entity->GetPointCount(), 0);
    outline.resize(std::size_t(count));
    if (count > 0)
        entity->GetAllPoints(outline.data(), &count);
    count = std::clamp(count, 0, int(outline.size()));
    outline.resize(std::size_t(count));
    const CViewPort& view = ViewPortOf(doc.GetActiveView());
    int result = 1;
    switch (entity->GetTypeCode()) {
    case kLineType:
    case kPlaneType:
        break;
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
        GenerateEllipsePoints(entity->GetTypeCode(), outline, &count, kOutlineArcSteps);
        break;
    case kTextType:
    case kAttributeType:
    case kTextArcType:
    case kTextArtType: {
        CPoint3D low;
        CPoint3D high;
        entity->GetExtents(low, high);
        outline = { low, high };
        count = 2;
        break;
    }
    case kCurveType:
        GenerateCurvePoints(outline, &count, nullptr, kOutlineCurveBudget);
        break;
    case kBezierType:
        GenerateBezierPoints(view.GetZoomFactor(), outline, &count);
        break;
    case kBezierCurveType:
        GenerateBezierCurvePoints(view.GetZoomFactor(), outline, &count, kSmoothBezierChain);
        break;
    case kNewBezierType:
        GenerateBezierCurvePoints(view.GetZoomFactor(), outline, &count, kPiecewiseBezier);
        break;
    case kCircleArcType:
        GenerateCircleArcPoints(outline, &count, kOutlineArcSteps);
        break;
    case kArrowType:
    case kPointMarkType:
        count = std::max(count - 2, 0);
        break;
    case kSymbolType:
        // The rectangle routine writes its eight points over the buffer.
        outline.resize(std::max<std::size_t>(outline.size(), 8));
        GenerateRectanglePoints(outline.data(), &count);
        break;
    default:
        // Dimensions are measured by their stored points until the
        // dimension lines can be regenerated here.
        result = 0;
        break;
    }
    outline.resize(std::size_t(std::clamp(count, 0, int(outline.size()))));
    return result;
}

void CKrdCmdExec::GetEntityExtent(
    CViewPort* view, int id, std::vector<CPoint3D>& buffer, CPoint3D* minimum, CPoint3D* maximum)
{
    *minimum = CPoint3D(kExtentStart, kExtentStart, 0.0);
    *maximum = CPoint3D(-kExtentStart, -kExtentStart, 0.0);
    GetEntityOutline(id, buffer);
    if (buffer.empty())
        return;
    std::vector<CPoint3D> device(buffer.size());
    ViewPortOf(view).WorldToDeviceExact(buffer.data(), device.data(), int(buffer.size()));
    for (const CPoint3D& p : device) {
        minimum->x = std::min(minimum->x, p.x);
        minimum->y = std::min(minimum->y, p.y);
        maximum->x = std::max(maximum->x, p.x);
        maximum->y = std::max(maximum->y, p.y);
    }
}
