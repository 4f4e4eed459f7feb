// CKrdCmdExec: the end of point and box-handle moves, and resizing by the
// handles of the selection frame.
#include "commands/exec/exec_handles.h"
#include "commands/exec/exec_handle_matrices.h"
#include "commands/exec/krd_cmd_exec.h"
#include "context/app_context.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/matrix4.h"
#include "geometry/point_arrays.h"
#include "geometry/shape_boxes.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "render/selection_handles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Commands of the handles of a selected 3-D grid object.
constexpr WORD kGridHandleCommands[] = { 10160, 10902, 10903, 10907, 10908, 10909, 10910 };
// A box edge shorter than this cannot be scaled.
constexpr double kTinyEdge = 1e-9;

double Dot(const CPoint3D& a, const CPoint3D& b)
{
    return a.x * b.x + a.y * b.y;
}

CPoint3D Minus(const CPoint3D& a, const CPoint3D& b)
{
    return CPoint3D(a.x - b.x, a.y - b.y, 0.0);
}

CPoint3D Plus(const CPoint3D& a, const CPoint3D& b, double factor = 1.0)
{
    return CPoint3D(a.x + factor * b.x, a.y + factor * b.y, a.z);
}

bool IsGridHandleMove(CKrdDoc& doc, WORD id)
{
    bool gridCommand = false;
    for (const WORD command : kGridHandleCommands)
        gridCommand = gridCommand || command == id;
    CEntity* first = doc.GetFirstSelectedEntity();
    return gridCommand && first && first->GetTypeCode() == kGridType;
}

// A mirroring resize turns an elliptical arc clockwise: its ends change
// places so that it runs counter-clockwise from point 1 through point 6 to
// point 2 again.
void KeepArcCounterClockwise(CKrdDoc& doc, CEntity& arc)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(arc.GetPointCount(), 0)));
    int count = 0;
    if (!points.empty())
        arc.GetAllPoints(points.data(), &count);
    count = std::clamp(count, 0, int(points.size()));
    if (MakeCounterClockwise3(points.data(), count) != 0)
        return;
    doc.SetEntityPoints(points.data(), count, arc.GetID(), 0, 1);
    arc.RecalcExtents(1, 0);
}

} // namespace

void MoveBoxHandlePoints(CPoint3D box[8], int handle, const CPoint3D& to)
{
    if (handle >= 0 && handle < 4) {
        // The opposite corner stays; the two corners beside it slide along
        // their edges so that the box keeps its angles.
        const CPoint3D fixed = box[(handle + 2) % 4];
        const CPoint3D a = Minus(box[(handle + 1) % 4], fixed);
        const CPoint3D b = Minus(box[(handle + 3) % 4], fixed);
        const CPoint3D d = Minus(to, fixed);
        const double det = a.x * b.y - a.y * b.x;
        if (std::fabs(det) < kTinyEdge)
            return;
        const double s = (d.x * b.y - d.y * b.x) / det;
        const double t = (a.x * d.y - a.y * d.x) / det;
        box[(handle + 1) % 4] = Plus(fixed, a, s);
        box[(handle + 3) % 4] = Plus(fixed, b, t);
        box[handle] = Plus(Plus(fixed, a, s), b, t);
        return;
    }
    if (handle < 4 || handle > 7)
        return;
    // A side's middle moves the side along the direction away from the
    // opposite side; the opposite side stays.
    const int first = handle - 4;
    const int second = (first + 1) % 4;
    const CPoint3D across = Minus(box[first], box[(first + 3) % 4]);
    const double length = Dot(across, across);
    if (length < kTinyEdge)
        return;
    const CPoint3D middle(
        (box[first].x + box[second].x) / 2.0, (box[first].y + box[second].y) / 2.0, 0.0);
    const double factor = Dot(Minus(to, middle), across) / length;
    box[first] = Plus(box[first], across, factor);
    box[second] = Plus(box[second], across, factor);
}

CMatrix4 SlantByHandleMatrix(WORD id, const CPoint3D frame[8], const CPoint3D& to)
{
    return MakeSlantHandleTransform(id, frame, to);
}

int CKrdCmdExec::FinishPointMove(WORD, CPoint3D*, int)
{
    m_document->RefreshSelectionHandles();
    return 1;
}

int CKrdCmdExec::MoveBoxHandle(CPoint3D* points, int count)
{
    CKrdDoc& doc = *m_document;
    const CHitRecord& hit = *doc.GetLastHitRecord();
    CEntity* entity = hit.id > 0 ? doc.GetEntity(hit.id) : nullptr;
    if (!entity || count < 1 || entity->GetPointCount() < 4)
        return 1;
    std::array<CPoint3D, 8> box {};
    entity->InvalidateInViews(nullptr, 0);
    GetBoxHandlePoints(doc, hit.id, box.data());
    MoveBoxHandlePoints(box.data(), hit.index, points[0]);
    // A box stores its corners 0, 1, 3, 2 (a picture in order around it);
    // it keeps the depth of its own points.
    if (entity->GetTypeCode() != kPictureType)
        std::swap(box[2], box[3]);
    std::array<CPoint3D, 4> stored {};
    doc.GetEntityPoints(hit.id, 0, 4, stored.data());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        stored[i].x = box[i].x;
        stored[i].y = box[i].y;
    }
    doc.SetEntityPoints(stored.data(), 4, hit.id, 0, 0);
    entity->InvalidateInViews(nullptr, 1);
    return 1;
}

int CKrdCmdExec::ResizeByHandle(WORD id, CPoint3D* points, int count)
{
    // The text size commands scale the selected text and take no point.
    if (id == 10791 || id == 10792 || id == 10796)
        return ResizeSelectedText(id);
    CKrdDoc& doc = *m_document;
    if (count < 1)
        return 0;
    CEntity* entity = doc.GetHitEntity();
    const bool gridMove = IsGridHandleMove(doc, id);
    if (gridMove) {
        // The grid's handles moved it while dragging: only the handles
        // follow.
        doc.RefreshSelectionHandles();
        doc.OnSelectionChanged(1, nullptr);
        return 1;
    }
    if (!entity)
        return 1;
    CViewPort* view = doc.GetActiveView();
    entity->InvalidateInViews(nullptr, 0);
    // In crop mode a picture's or metafile's frame crops its content.
    auto* cropped = GetAppContext().IsCropMode() ? dynamic_cast<CDrawItemEntity*>(entity) : nullptr;
    if (cropped && !cropped->CanCrop())
        cropped = nullptr;
    if (doc.GetClickFlag()) {
        // The same matrix a drag's band shows, on the frame as it is now.
        const CMatrix4 matrix = ResizeHandleMatrixFromEntity(id, doc, view, points[0], 1);
        if (cropped)
            cropped->TransformAndCrop(TRUE, matrix, 1);
        else
            entity->TransformPoints(matrix, 1, 1);
        if (entity->GetTypeCode() == kEllipseArcType)
            KeepArcCounterClockwise(doc, *entity);
    } else {
        // A drag's band has left the entity where it showed it, without
        // its extents; the frame it started from is its undo copy's.
        entity->RecalcExtents(1, 1);
        auto* before = cropped ? dynamic_cast<CDrawItemEntity*>(entity->GetUndoCopy()) : nullptr;
        if (before && before->GetPointCount() >= 4) {
            const CPoint3D frame[4] = { before->FramePoint(0), before->FramePoint(1),
                before->FramePoint(2), before->FramePoint(3) };
            cropped->CropToFrame(frame, view);
        }
    }
    ForgetHandleDragFrame();
    entity->CenterReferencePoint();
    doc.RefreshSelectionHandles();
    if (m_handles->count > 0)
        TransformPointInPlace(&m_handles->points[0], ResizeHandleMatrix(id, doc, view, points[0]));
    entity->InvalidateInViews(nullptr, 1);
    doc.OnSelectionChanged(1, nullptr);
    return 1;
}
