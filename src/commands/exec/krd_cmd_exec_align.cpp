// Align Drawing: the whole drawing moved so that one point lands on another,
// and with a second pair scaled and turned as well.
#include "commands/exec/exec_lines_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/point_arrays.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <vector>

using namespace exec_lines;

namespace {

constexpr WORD kAlignCommand = 10624;

} // namespace

int CKrdCmdExec::AlignDrawing(const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 2)
        return 1;
    CKrdDoc& doc = *m_document;
    const CPoint3D p0 = points[0];
    const CPoint3D p1 = points[1];
    double scale = 1.0;
    double turn = 0.0;
    if (count >= 4) {
        const double d1 = PlaneDistance(points[0], points[2]);
        const double d2 = PlaneDistance(points[1], points[3]);
        // Without a first distance there is no scale: nothing changes.
        if (d1 == 0.0)
            return 1;
        double a1 = 0.0, a2 = 0.0;
        VectorAngle(points[2].x - points[0].x, points[2].y - points[0].y, &a1);
        VectorAngle(points[3].x - points[1].x, points[3].y - points[1].y, &a2);
        scale = d2 / d1;
        AngleDifference(a1, a2, &turn);
    }

    // The walk gives the root's members and those of the groups inside it,
    // the groups too.
    std::vector<int> ids;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity())
        if (entity->GetTypeCode() != kTextArtType)
            ids.push_back(entity->GetID());
    doc.EndEntityWalk(nullptr);
    for (const int id : ids) {
        CEntity* entity = doc.GetEntity(id);
        if (!entity)
            continue;
        std::vector<CPoint3D> p = ReadPoints(*entity);
        if (p.empty())
            continue;
        for (CPoint3D& q : p) {
            q.x = (q.x - p0.x) * scale + p1.x;
            q.y = (q.y - p0.y) * scale + p1.y;
            q.z = 0.0;
        }
        RotatePointsXY(p.data(), int(p.size()), turn, p1);
        // The drawing as it was comes back with Undo.
        SaveForUndo(id);
        entity = doc.GetEntity(id);
        doc.SetEntityPoints(p.data(), int(p.size()), id, 0, 0);
        entity->RecalcExtents(1, 0);
    }
    if (count >= 4) {
        // The unit as it was comes back with Undo too.
        doc.JournalDrawingUnit();
        doc.SetDrawingUnit(doc.GetDrawingUnit() * scale);
    }
    RecordUndoStep(kAlignCommand);
    doc.SetModifiedFlag(TRUE);
    doc.SetFullRedraw(1);
    for (CViewPort* view : doc.GetViews())
        view->RedrawAllAndFeedback();
    return 1;
}
