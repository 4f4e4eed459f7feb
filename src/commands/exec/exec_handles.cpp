// CKrdCmdExec: the end of point and box-handle moves, and resizing by the
// handles of the selection frame.
#include "commands/exec/exec_handles.h"
#include "commands/exec/krd_cmd_exec.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/matrix4.h"
#include "geometry/point_arrays.h"
#include "geometry/shape_boxes.h"
#include "geometry/type_codes.h"
#include "render/selection_handles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr WORD kFirstResizeHandle = 10487;
constexpr WORD kLastResizeHandle = 10502;
constexpr WORD kFirstProportionalHandle = 10495;
// The box handle (0 to 3 corners, 4 to 7 the middles of sides 0-1, 1-2, 2-3
// and 3-0) of each resize command from 10487, the frame's corners running
// (min x, min y), (max x, min y), (max x, max y), (min x, max y).
constexpr int kResizeHandleBox[8] = { 3, 1, 2, 0, 6, 4, 7, 5 };
// Commands of the handles of a selected 3-D grid object.
constexpr WORD kGridHandleCommands[] = { 10160, 10902, 10903, 10907, 10908, 10909, 10910 };
constexpr WORD kFirstSlantHandle = 10503;
constexpr WORD kLastSlantHandle = 10506;
// The frame's side middles: top, bottom, left, right, in the order of the
// slant handles from 10503.
constexpr int kFirstSideMiddle = 4;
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

CMatrix4 ResizeByHandleMatrix(
    WORD id, const CPoint3D& low, const CPoint3D& high, const CPoint3D& to)
{
    CMatrix4 matrix;
    matrix.SetIdentity();
    if (id < kFirstResizeHandle || id > kLastResizeHandle)
        return matrix;
    const bool proportional = id >= kFirstProportionalHandle;
    const int handle = kResizeHandleBox[(id - kFirstResizeHandle) % 8];
    const CPoint3D corners[4] = { { low.x, low.y, 0.0 }, { high.x, low.y, 0.0 },
        { high.x, high.y, 0.0 }, { low.x, high.y, 0.0 } };
    // The fixed point: the opposite corner, or the middle of the opposite
    // side.
    CPoint3D fixed;
    CPoint3D grabbed;
    if (handle < 4) {
        fixed = corners[(handle + 2) % 4];
        grabbed = corners[handle];
    } else {
        const int side = handle - 4;
        const CPoint3D& a = corners[(side + 2) % 4];
        const CPoint3D& b = corners[(side + 3) % 4];
        fixed = CPoint3D((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0);
        const CPoint3D& c = corners[side];
        const CPoint3D& d = corners[(side + 1) % 4];
        grabbed = CPoint3D((c.x + d.x) / 2.0, (c.y + d.y) / 2.0, 0.0);
    }
    const double spanX = grabbed.x - fixed.x;
    const double spanY = grabbed.y - fixed.y;
    double sx = std::fabs(spanX) > kTinyEdge ? (to.x - fixed.x) / spanX : 1.0;
    double sy = std::fabs(spanY) > kTinyEdge ? (to.y - fixed.y) / spanY : 1.0;
    // A side handle scales across its side only.
    if (handle == 4 || handle == 6)
        sx = proportional ? sy : 1.0;
    if (handle == 5 || handle == 7)
        sy = proportional ? sx : 1.0;
    if (proportional && handle < 4)
        sx = sy = std::fabs(sx) > std::fabs(sy) ? sx : sy;
    CMatrix4 toFixed;
    toFixed.SetTranslation(fixed.x, fixed.y, 0.0);
    CMatrix4 scale;
    scale.SetScale(sx, sy, 1.0);
    CMatrix4 fromFixed;
    fromFixed.SetTranslation(-fixed.x, -fixed.y, 0.0);
    return toFixed * scale * fromFixed;
}

CMatrix4 SlantByHandleMatrix(WORD id, const CPoint3D frame[8], const CPoint3D& to)
{
    constexpr double kQuarterTurn = 1.5707963267949;
    constexpr double kThinFrame = 0.0001;
    CMatrix4 identity;
    identity.SetIdentity();
    if (id < kFirstSlantHandle || id > kLastSlantHandle)
        return identity;
    // The dragged side's middle Q and the opposite one R; the left and
    // right sides are worked in a frame turned a quarter turn about R, where
    // they lie across like the top and bottom.
    const int k = id - kFirstSlantHandle;
    const CPoint3D& moved = frame[kFirstSideMiddle + k];
    const CPoint3D reference = frame[kFirstSideMiddle + (k ^ 1)];
    const bool turned = k >= 2;
    CPoint3D q[2] = { moved, turned ? CPoint3D(moved.x, to.y, 0.0) : CPoint3D(to.x, moved.y, 0.0) };
    if (turned)
        RotatePointsXY(q, 2, -kQuarterTurn, reference);
    const double height = q[0].y - reference.y;
    if (std::fabs(height) < kThinFrame)
        return identity;
    const double k0 = (q[1].x - q[0].x) / height;
    CMatrix4 shear;
    shear.SetIdentity();
    shear(0, 1) = k0;
    shear(0, 3) = -k0 * reference.y;
    if (!turned)
        return shear;
    return RotationZAboutPoint(reference, kQuarterTurn) * shear
        * RotationZAboutPoint(reference, -kQuarterTurn);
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
    if (doc.GetClickFlag()) {
        CPoint3D low;
        CPoint3D high;
        entity->GetExtents(low, high);
        entity->InvalidateInViews(nullptr, 0);
        entity->TransformPoints(ResizeByHandleMatrix(id, low, high, points[0]), 1, 1);
        if (entity->GetTypeCode() == kEllipseArcType)
            KeepArcCounterClockwise(doc, *entity);
    }
    entity->CenterReferencePoint();
    doc.RefreshSelectionHandles();
    CPoint3D low;
    CPoint3D high;
    doc.GetDrawingExtents(&low, &high, TRUE, FALSE, FALSE);
    if (m_handles->count > 0)
        TransformPointInPlace(
            &m_handles->points[0], ResizeByHandleMatrix(id, low, high, points[0]));
    entity->InvalidateInViews(nullptr, 1);
    doc.OnSelectionChanged(1, nullptr);
    return 1;
}
