// Pulse and Film: a flat outline turned in 18 steps about an axis-parallel
// line into the profiles of a 3-D grid.
#include "commands/exec/exec_pulse_film.h"

#include "commands/completion/krd_cmd_save.h"
#include "commands/exec/exec_matrices.h"
#include "commands/exec/krd_cmd_exec.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "geometry/constants.h"

#include <algorithm>

namespace {

constexpr WORD kPulse = 10996;
constexpr WORD kFilm = 10997;
constexpr int kSteps = 18;
constexpr BYTE kMemberLine = 33;
// Journal states: created, erased.
constexpr int kJournalCreated = 2;
constexpr int kJournalErased = 1;

// The template of the grid and of its profiles: the current colour, line
// thickness and scale, the current layer, nothing else.
void FillRevolveRecord(CDrawEntity& record, CKrdDoc& doc, int count)
{
    const CAppContext& app = GetAppContext();
    record.SetColor(app.GetCurrentColor());
    record.SetLineThickness(app.GetLineThickness());
    record.SetLineScale(app.GetLineScale());
    record.SetLineType(0);
    record.SetGroupKey(0);
    record.SetMark(0);
    record.SetFillKind(0);
    record.SetLayer(BYTE(doc.GetCurrentLayer()));
    record.SetPointCount(short(count));
}

} // namespace

C3DGridEntity* AddRevolveGrid(CKrdDoc& doc, int profiles)
{
    CDrawEntity record(nullptr);
    FillRevolveRecord(record, doc, profiles);
    return doc.AddGridEntity(&record, nullptr);
}

int RevolveProfile(C3DGridEntity& grid, std::vector<CPoint3D>& profile, int count, CPoint3D centre,
    int axis, double totalAngle, int steps)
{
    CKrdDoc* doc = grid.GetDocument();
    count = std::clamp(count, 0, int(profile.size()));
    if (doc && count > 0 && steps > 0) {
        const CMatrix4 step = MakeAxisRotation(centre, totalAngle / steps, axis);
        CDrawEntity record(nullptr);
        FillRevolveRecord(record, *doc, count);
        record.SetTypeCode(kMemberLine);
        for (int i = 1; i <= steps + 1; ++i) {
            TransformPoints(step, profile.data(), count);
            doc->AddDrawEntity(&record, profile.data(), &grid);
        }
    }
    grid.RecalcExtents(1, 0);
    grid.SetSolidKind(kGridCylinder);
    grid.CenterReferencePoint();
    return 1;
}

int RunPulseFilm(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count)
{
    if ((id != kPulse && id != kFilm) || count < 1 || points.empty())
        return 0;
    // An embedded item alone leaves the list empty: nothing to turn.
    const int* list = doc.LockSelectionList();
    const int selected = list ? list[0] : 0;
    const int sourceId = selected > 0 ? list[1] : -1;
    doc.UnlockSelectionList();
    CEntity* source = sourceId > 0 ? doc.GetEntity(sourceId) : nullptr;
    if (!source || !IsOutlineEntity(*source))
        return 0;
    std::vector<CPoint3D> profile;
    int n = 0;
    if (source->IsCookieCut()) {
        // A cookie cut is turned by its outline as it shows, traced into a
        // polyline of its own for the turn and dropped again.
        CKrdCmdExec exec(&doc);
        const int outline = exec.BuildOutlineEntity(source);
        CEntity* traced = outline > 0 ? doc.GetEntity(outline) : nullptr;
        if (!traced)
            return 0;
        GetFlatOutline(*traced, profile, &n, doc.GetActiveView());
        traced->Delete();
    } else {
        GetFlatOutline(*source, profile, &n, doc.GetActiveView());
    }
    n = std::clamp(n, 0, int(profile.size()));
    if (n < 1)
        return 0;
    CPoint3D low, high;
    source->GetExtents(low, high);
    const CPoint3D& p = points[0];
    const CPoint3D centre = id == kPulse ? CPoint3D(p.x, (low.y + high.y) / 2.0, 0.0)
                                         : CPoint3D((low.x + high.x) / 2.0, p.y, 0.0);
    C3DGridEntity* grid = AddRevolveGrid(doc, kSteps + 1);
    if (!grid)
        return 0;
    SetTiltFromDirection(grid, GetFrameContext().Get3DDirection());
    RevolveProfile(*grid, profile, n, centre, id == kPulse ? 1 : 0, kTwoPi, kSteps);
    doc.SetEntityDeleted(grid->GetID(), kJournalCreated);
    source->Erase(kJournalErased);
    grid->InvalidateInViews(nullptr, 1);
    return 1;
}
