/*
 * Shows an entity as a transform would leave it, and builds the matrix that leads from an outline
 * to the far face of its 3-D effect. The drawing functions restore the points from the undo copy,
 * transform them and call DrawOutline, so repeated calls do not add up. They differ in the entity
 * they take from the document. Nothing here puts the points back after drawing.
 */
#include "entities/transformed_feedback.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "geometry/shape_boxes.h"
#include "geometry/type_codes.h"
#include "render/matrix_functions.h"

#include <algorithm>
#include <cmath>
#include <vector>

void DrawEntityTransformed(CDC* dc, CViewPort* view, CEntity* entity, const CMatrix4& matrix)
{
    // Without a copy to start from, each call would turn the entity itself
    // once more.
    if (!dc || !entity || !entity->GetUndoCopy())
        return;
    entity->CopyPointsFrom(entity->GetUndoCopyID());
    entity->TransformPoints(matrix, 0, 0);
    entity->DrawOutline(dc, view, 0);
}

void DrawFirstSelectedTransformed(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CMatrix4& matrix)
{
    DrawEntityTransformed(dc, view, document.GetFirstSelectedEntity(), matrix);
}

void DrawCurrentEntityTransformed(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CMatrix4& matrix)
{
    DrawEntityTransformed(dc, view, document.GetRememberedEntity(), matrix);
}

void DrawHandleEntityTransformed(CDC* dc, CViewPort* view, CKrdDoc& document, const CMatrix4& matrix)
{
    CEntity* entity = document.GetRememberedEntityFlag() ? document.GetRememberedEntity()
                                                         : document.GetHitEntity();
    if (!dc || !entity || !entity->GetUndoCopy())
        return;
    entity->CopyPointsFrom(entity->GetUndoCopyID());
    // Read after the points are restored and before they are transformed, so that the point set
    // again below is the one from before the drag.
    const CPoint3D reference = entity->GetReferencePoint();
    entity->TransformPoints(matrix, 0, 0);
    entity->SetReferencePoint(reference);
    if (entity->GetTypeCode() == kEllipseArcType)
        NormalizeEllipseArcOrientation(entity);
    entity->DrawOutline(dc, view, 0);
}

void NormalizeEllipseArcOrientation(CEntity* entity)
{
    if (!entity)
        return;
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity->GetPointCount(), 0)));
    const int count = std::max(entity->GetPoints(points.data(), int(points.size()), 0), 0);
    MakeCounterClockwise3(points.data(), count);
    entity->SetPoints(points.data(), count, 0);
    entity->RecalcExtents(1, 0);
}

void MakeEntityOffsetTransform(const CDrawEntity& entity, CPoint3D p, double out[4][4])
{
    const double toPoint[3] = { p.x, p.y, p.z };
    Mat4Translation(toPoint, out);
    const double dx = entity.Get3DEffectOffsetX();
    const double dy = entity.Get3DEffectOffsetY();
    if (entity.Get3DEffectOption()) {
        const CKrdDoc* document = GetAppContext().GetActiveDocument();
        const double unit = document ? document->GetDrawingUnit() : 1.0;
        // The offset's length in drawing units: with offsets 30 and 40 and a unit of 10 it is 5,
        // so the far face shrinks to 0.2.
        const double k = std::hypot(dx / unit, dy / unit);
        // A short offset never enlarges the far face.
        const double f = k > 1.0 ? 1.0 / k : 1.0;
        const double factors[3] = { f, f, 1.0 };
        double scaling[4][4];
        Mat4Scaling(factors, scaling);
        Mat4Multiply(out, scaling);
    }
    const double back[3] = { -p.x, -p.y, -p.z };
    const double offset[3] = { dx, dy, 0.0 };
    double step[4][4];
    Mat4Translation(back, step);
    // Matrix products depend on their order: to the point, scaling, back from the point, then the
    // offset. Without the scaling the first and third cancel out.
    Mat4Multiply(out, step);
    Mat4Translation(offset, step);
    Mat4Multiply(out, step);
}
