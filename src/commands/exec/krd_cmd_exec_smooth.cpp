// Smooth Line, Selection Ortho, Break Line and the Curve/Line swaps: the
// selected lines reshaped in place.
#include "commands/exec/exec_lines_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace exec_lines;

namespace {

// Reshapes the selected entities in place, splits them into pieces or swaps their type, and
// supplies the angle measure that the straightening relies on. The four commands share one course:
// they walk the selected ids, pass over the kinds they do not handle, save or erase the old entity
// for Undo before the change, and mark its area for redrawing. One undo step is recorded after the
// loop, and just when something changed, so a selection of many lines comes back with a single
// Undo. The command numbers below label those steps.
constexpr WORD kSmoothCommand = 10079;
constexpr WORD kOrthoCommand = 10050;
constexpr WORD kBreakCommand = 10067;
constexpr WORD kCurveToLineCommand = 10064;
constexpr WORD kLineToCurveCommand = 10065;
constexpr int kNothingToSmoothReason = 64362;
// Interior points merged into one mean point; a larger run smooths harder and leaves fewer points.
constexpr int kSmoothRun = 5;
constexpr double kOrthoMargin = 0.25;
// A line of this line type is left alone by the commands that reshape lines.
constexpr signed char kExcludedLineType = -1;

bool IsPlainVector(CKrdDoc& doc, int id)
{
    return doc.GetEntityType(id) == kLineType && doc.GetEntityLineType(id) != kExcludedLineType;
}

} // namespace

// Angle at b between the arms to a and c, in degrees from 0 to 180, measured in the x-y plane.
// With a (10, 0), b (0, 0) and c (0, 5) the dot product is 0, so the result is 90. An arm without
// length gives 0, which a caller cannot tell from two arms in the same direction.
double CKrdCmdExec::SegmentAngle(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c)
{
    const double ux = a.x - b.x, uy = a.y - b.y;
    const double vx = c.x - b.x, vy = c.y - b.y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu == 0.0 || lv == 0.0)
        return 0.0;
    // Rounding can push the quotient slightly past 1 for parallel arms, and acos would then return
    // NaN.
    const double q = std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0);
    return std::acos(q) * 180.0 / 3.1415926535898;
}

// Keeps the end points and replaces the interior ones by the means of successive runs of five.
// Nine points have seven interior ones: points 1 to 5 give one mean, 6 and 7 another, so four
// points remain. With eight points the sixth interior one stands alone and is dropped, which
// leaves three. Returns 0 with an error id when no line or curve was treated.
int CKrdCmdExec::SmoothLine()
{
    if (!m_document)
        return 0;
    CKrdDoc& doc = *m_document;
    doc.OnSelectionChanged(2, nullptr);
    int treated = 0;
    for (const int id : SelectedIds(doc, false)) {
        const int type = doc.GetEntityType(id);
        if (type != kLineType && type != kCurveType)
            continue;
        CEntity* entity = doc.GetEntity(id);
        const std::vector<CPoint3D> points = ReadPoints(*entity);
        const int n = int(points.size());
        if (n < 1)
            continue;
        std::vector<CPoint3D> smooth { points[0] };
        CPoint3D sum(0.0, 0.0, 0.0);
        int run = 0;
        for (int i = 1; i <= n - 2; ++i) {
            sum.x += points[std::size_t(i)].x;
            sum.y += points[std::size_t(i)].y;
            sum.z += points[std::size_t(i)].z;
            if (++run == kSmoothRun) {
                smooth.emplace_back(sum.x / run, sum.y / run, sum.z / run);
                sum = CPoint3D(0.0, 0.0, 0.0);
                run = 0;
            }
        }
        // A last run of one point is dropped.
        if (run >= 2)
            smooth.emplace_back(sum.x / run, sum.y / run, sum.z / run);
        // A single point is already in the list as the first one; without this test it would be
        // stored twice.
        if (n >= 2)
            smooth.push_back(points[std::size_t(n - 1)]);
        for (CPoint3D& p : smooth)
            p.flag = 0.0;
        SaveForUndo(id);
        entity = doc.GetEntity(id);
        // Invalidated before and after the change, so that both the old and the new shape are
        // redrawn.
        entity->InvalidateInViews(nullptr, 0);
        entity->ReplacePoints(smooth.data(), int(smooth.size()));
        entity->SetPointCount(short(smooth.size()));
        // Lines and curves alike end as curves, drawn through the thinned points.
        entity->SetTypeCode(BYTE(kCurveType));
        entity->RecalcExtents(1, 0);
        entity->InvalidateInViews(nullptr, 0);
        ++treated;
    }
    doc.OnSelectionChanged(0x81, nullptr);
    if (treated == 0) {
        GetAppContext().SetCommandErrorId(kNothingToSmoothReason);
        return 0;
    }
    RecordUndoStep(kSmoothCommand);
    doc.SetModifiedFlag(TRUE);
    return 1;
}

int CKrdCmdExec::SelectionOrtho()
{
    if (!m_document)
        return 1;
    CKrdDoc& doc = *m_document;
    const double tolerance = GetAppContext().GetOrthoTolerance() + kOrthoMargin;
    doc.OnSelectionChanged(2, nullptr);
    bool changed = false;
    for (const int id : SelectedIds(doc, false)) {
        if (!IsPlainVector(doc, id))
            continue;
        std::vector<CPoint3D> p = ReadPoints(*doc.GetEntity(id));
        std::vector<int> snapped;
        for (std::size_t i = 1; i < p.size(); ++i) {
            // p[i - 1] may have been moved by the pass before, so the segment is measured from
            // where its start now lies, and corrections carry along the line.
            const double dx = p[i].x - p[i - 1].x;
            const double dy = p[i].y - p[i - 1].y;
            const bool vertical = std::fabs(dy) > std::fabs(dx);
            if (std::max(std::fabs(dx), std::fabs(dy)) == 0.0)
                continue;
            // r is the segment laid flat on its longer axis; the angle between the two is
            // therefore at most 45 degrees. Equal parts count as horizontal.
            CPoint3D r = p[i - 1];
            if (vertical)
                r.y += dy;
            else
                r.x += dx;
            if (std::fabs(SegmentAngle(p[i], p[i - 1], r)) >= tolerance)
                continue;
            if (vertical)
                p[i].x = p[i - 1].x;
            else
                p[i].y = p[i - 1].y;
            p[i].z = 0.0;
            snapped.push_back(int(i));
        }
        if (snapped.empty())
            continue;
        SaveForUndo(id);
        CEntity* entity = doc.GetEntity(id);
        entity->InvalidateInViews(nullptr, 0);
        // Just the moved points are written back, each at its own index; the others keep their
        // stored values.
        for (const int i : snapped)
            doc.SetEntityPoints(&p[std::size_t(i)], 1, id, i, 0);
        entity->RecalcExtents(1, 0);
        entity->InvalidateInViews(nullptr, 0);
        changed = true;
    }
    doc.OnSelectionChanged(0x81, nullptr);
    if (changed) {
        RecordUndoStep(kOrthoCommand);
        doc.SetModifiedFlag(TRUE);
    }
    return 1;
}

// Replaces a line of three or more points by separate two-point lines, one for each segment that
// has length in x and y. Four distinct points give three lines. A line of two points has nothing
// to split and is passed over.
int CKrdCmdExec::BreakLine()
{
    if (!m_document)
        return 1;
    CKrdDoc& doc = *m_document;
    doc.OnSelectionChanged(2, nullptr);
    bool changed = false;
    for (const int id : SelectedIds(doc, false)) {
        CEntity* source = doc.GetEntity(id);
        if (!IsPlainVector(doc, id) || source->GetPointCount() < 3)
            continue;
        const std::vector<CPoint3D> p = ReadPoints(*source);
        source->InvalidateInViews(nullptr, 0);
        // Only the split line goes, and Undo brings it back.
        doc.SetEntityDeleted(id, kErased);
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            if (p[i].x == p[i + 1].x && p[i].y == p[i + 1].y)
                continue;
            CPoint3D pair[2] = { p[i], p[i + 1] };
            // The id is read before the entity is added, because the add reports just success; the
            // lookup afterwards confirms that the new entity really has it.
            const int made = doc.GetNextEntityID();
            if (!doc.AddEntity(kLineType, pair, 2, "") || !doc.GetEntity(made))
                continue;
            doc.SetEntityFlags(made, 1);
            // The attributes come from the source line, which is marked erased by now but can
            // still be reached by its id.
            TakeAttributes(doc, made, id, true);
            doc.GetEntity(made)->InvalidateInViews(nullptr, 0);
            doc.SetEntityDeleted(made, kCreated);
        }
        changed = true;
    }
    // The split lines are erased and new ones stand in their place, so the selection has to be
    // built anew before the change is announced.
    doc.RebuildSelection();
    doc.OnSelectionChanged(0x81, nullptr);
    if (changed) {
        RecordUndoStep(kBreakCommand);
        doc.SetModifiedFlag(TRUE);
    }
    return 1;
}

// Changes the type code alone: the points stay, so swapping there and back restores the same
// shape. Entities of another type than `from` are passed over.
int CKrdCmdExec::ChangeLineCurve(int from, int to)
{
    if (!m_document)
        return 1;
    CKrdDoc& doc = *m_document;
    doc.OnSelectionChanged(2, nullptr);
    bool changed = false;
    for (const int id : SelectedIds(doc, false)) {
        if (doc.GetEntityType(id) != from)
            continue;
        // The line type test applies just when starting from lines; a curve would fail the
        // helper's type test.
        if (from == kLineType && !IsPlainVector(doc, id))
            continue;
        SaveForUndo(id);
        CEntity* entity = doc.GetEntity(id);
        entity->InvalidateInViews(nullptr, 0);
        doc.SetEntityType(id, BYTE(to));
        // The same points can cover a different area as a curve than as a line, so the extents are
        // worked out again.
        entity->RecalcExtents(1, 0);
        entity->InvalidateInViews(nullptr, 0);
        changed = true;
    }
    doc.OnSelectionChanged(0x81, nullptr);
    if (changed)
        RecordUndoStep(to == kCurveType ? kLineToCurveCommand : kCurveToLineCommand);
    return 1;
}
