// Extend: one end of a line moves along the line to the foot of the
// perpendicular from a second point, lengthening or shortening it.
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr WORD kExtendHitCommand = 10628;
constexpr int kLinesOnlyReason = 64368;
constexpr int kPickLines = 1;
constexpr int kPickSelectedOnly = 0x800;
constexpr double kPickTolerance = 20.0;

double PlaneDistance(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The entity and the index of the end that moves: from the last hit for
// 10628, else from the pick the command stored, else picked at `at` and
// stored for the rubber band and the completion that follow. FALSE when
// there is no line to extend.
BOOL FindExtendEnd(CKrdDoc& doc, WORD command, CPoint3D at, int* id, int* end)
{
    if (command == kExtendHitCommand) {
        const CHitRecord* hit = doc.GetLastHitRecord();
        *id = hit->id;
        *end = hit->index;
        return TRUE;
    }
    std::vector<std::string> texts;
    if (doc.GetCommandTexts(texts, 1) >= 1 && !texts.empty()
        && std::sscanf(texts[0].c_str(), "%d %d", id, end) == 2)
        return TRUE;

    CAppContext& app = GetAppContext();
    int flags = kPickLines;
    if (doc.HasSelection() && app.GetUseSelectionOption())
        flags |= kPickSelectedOnly;
    int segment = -1;
    if (!doc.PickEntity(doc.GetActiveView(), at, id, &segment, flags, kPickTolerance, nullptr)) {
        app.SetCommandErrorId(kLinesOnlyReason);
        return FALSE;
    }
    const CEntity* entity = doc.GetEntity(*id);
    const int count = entity ? entity->GetPointCount() : 0;
    if (count < 2)
        return FALSE;
    if (count == 2) {
        CPoint3D ends[2];
        entity->GetPoints(ends, 2, 0);
        *end = PlaneDistance(at, ends[0]) > PlaneDistance(at, ends[1]) ? 1 : 0;
    } else if (segment == 0) {
        *end = 0;
    } else if (segment + 2 == count) {
        *end = segment + 1;
    } else {
        // A middle segment has no end to move.
        return FALSE;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d %d", *id, *end);
    doc.SetCommandText(text, 0);
    return TRUE;
}

} // namespace

int CKrdCmdExec::Extend(WORD command, CPoint3D* points, int count, int feedback)
{
    if (!m_document || count < 2)
        return 0;
    CKrdDoc& doc = *m_document;
    const CPoint3D target = points[1];
    int id = -1;
    int end = 0;
    if (!FindExtendEnd(doc, command, points[0], &id, &end))
        return 0;
    CEntity* entity = doc.GetEntity(id);
    const int n = entity && !entity->IsErased() ? entity->GetPointCount() : 0;
    if (n < 2 || end < 0 || end >= n)
        return 0;

    std::vector<CPoint3D> line(static_cast<std::size_t>(n));
    entity->GetPoints(line.data(), n, 0);
    const CPoint3D a = line[std::size_t(end)];
    const CPoint3D b = line[std::size_t(end != 0 ? end - 1 : 1)];
    const double length = PlaneDistance(a, b);
    // An end segment of no length gives no direction to extend along.
    if (length == 0.0)
        return 0;
    const double t
        = ((target.x - b.x) * (a.x - b.x) + (target.y - b.y) * (a.y - b.y)) / length / length;
    CPoint3D moved(b.x + (a.x - b.x) * t, b.y + (a.y - b.y) * t, target.z);
    moved.flag = target.flag;
    line[std::size_t(end)] = moved;

    if (feedback) {
        if (end != 0) {
            points[0] = line[std::size_t(end - 1)];
            points[1] = line[std::size_t(end)];
        }
        return 1;
    }
    // The line as it was goes back with Undo.
    doc.SaveEntityForUndo(id);
    entity->InvalidateInViews(nullptr, 0);
    entity->ReplacePoints(line.data(), n);
    entity->SetPointCount(short(n));
    entity->RecalcExtents(1, 0);
    entity->InvalidateInViews(nullptr, 0);
    ViewPortOf(doc.GetActiveView()).RedrawEntity(id);
    doc.SetModifiedFlag(TRUE);
    return 1;
}
