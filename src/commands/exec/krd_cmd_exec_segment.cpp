// Segment: a line, curve, ellipse, circle or arc replaced by pieces of equal
// length along it.
#include "commands/exec/exec_lines_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <cmath>
#include <vector>

using namespace exec_lines;

namespace {

// Replaces a picked entity by equal pieces of itself. Segment picks the entity and reads the
// section count, then has DivideCircleArc split the angle of a circle or arc, or DivideAlongPath
// walk the outline of any other kind. Both add pieces to the document and collect their ids. Only
// when some were made does Segment pass on attributes and selection, erase the source and record
// the undo step.
constexpr WORD kSegmentCommand = 10052;
constexpr int kNothingToDivideReason = 64361;
constexpr char kSegmentKinds[] = { 1, 4, 2, 5, 11, 12, 16, 91, 0 };
constexpr int kPickKindsOnEditable = 0x8080;
constexpr double kPickTolerance = 20.0;
constexpr double kClosedTolerance = 0.01;
constexpr double kTwoPi = 2.0 * 3.1415926535898;

} // namespace

// Cuts whenever the distance carried since the last cut reaches state.step, which must be above
// zero. A closed square of side 12 in 3 sections has a step of 16: cuts fall 4 into the second
// side and 8 into the third, and the fourth ends with 16 carried. The points then left in
// state.piece are for the caller to finish.
int CKrdCmdExec::DivideAlongPath(
    int chunk, int closed, const std::vector<CPoint3D>& path, DivideState& state)
{
    // Any other chunk number continues the piece left in state by an earlier call.
    if (chunk == 0)
        state.piece.clear();
    const int n = int(path.size());
    for (int j = 1; j < n; ++j) {
        const CPoint3D& from = path[std::size_t(j - 1)];
        const CPoint3D& to = path[std::size_t(j)];
        const double dx = to.x - from.x, dy = to.y - from.y;
        const double d = std::hypot(dx, dy);
        state.carried += d;
        state.piece.push_back(from);
        const bool last = j == n - 1;
        // One side can hold several cuts. The loop leaves carried below step, so a zero-length
        // side that follows never reaches the division by d.
        while (state.carried >= state.step) {
            state.carried -= state.step;
            // This is the distance from the cut on to the side's end. With d = 10, step = 4 and
            // nothing carried before, r is 6 and then 2, putting cuts at 4 and 8.
            const double r = state.carried;
            if (0.5 * state.step > r && last && closed) {
                // The closing point ends the last piece.
                state.carried = 0.0;
                return 1;
            }
            const CPoint3D cut(from.x + (d - r) / d * dx, from.y + (d - r) / d * dy, 0.0);
            state.piece.push_back(cut);
            std::vector<CPoint3D> piece = state.piece;
            // Ids handed out during AddEntity are collected as a range, in case one call makes
            // several entities.
            const int id = m_document->GetNextEntityID();
            if (m_document->AddEntity(kLineType, piece.data(), int(piece.size()), ""))
                for (int made = id; made < m_document->GetNextEntityID(); ++made)
                    state.made.push_back(made);
            // A cut within half a step of the path's end ends the path.
            if (r > 0.5 * state.step || !last)
                state.piece.assign(1, cut);
            else
                state.piece.clear();
        }
    }
    return 1;
}

int CKrdCmdExec::DivideCircleArc(
    const std::vector<CPoint3D>& points, CPoint3D pick, int sections, std::vector<int>& made)
{
    if (points.size() < 3 || sections < 1)
        return 0;
    const CPoint3D& centre = points[0];
    const double r = PlaneDistance(centre, points[1]);
    double a0 = 0.0;
    double sweep = kTwoPi;
    // Coinciding start and end points mean a full circle, so the first cut is placed in the
    // direction of the pick.
    if (points[1].x == points[2].x && points[1].y == points[2].y) {
        VectorAngle(pick.x - centre.x, pick.y - centre.y, &a0);
    } else {
        double a1 = 0.0;
        VectorAngle(points[1].x - centre.x, points[1].y - centre.y, &a0);
        VectorAngle(points[2].x - centre.x, points[2].y - centre.y, &a1);
        AngleDifference(a0, a1, &sweep);
    }
    // The absolute value makes angles rise from a0: 90 degrees in 3 sections gives arcs 0-30,
    // 30-60 and 60-90.
    const double step = std::fabs(sweep) / sections;
    const auto at = [&](int i) {
        CPoint3D q(
            centre.x + r * std::cos(a0 + i * step), centre.y + r * std::sin(a0 + i * step), 0.0);
        return q;
    };
    for (int i = 1; i <= sections; ++i) {
        // Copying the source's points keeps any beyond the three replaced below.
        std::vector<CPoint3D> arc = points;
        const auto place = [&](std::size_t k, const CPoint3D& p) {
            arc[k].x = p.x;
            arc[k].y = p.y;
            arc[k].z = 0.0;
        };
        place(0, centre);
        place(1, at(i - 1));
        place(2, at(i));
        const int id = m_document->GetNextEntityID();
        if (m_document->AddEntity(kCircleArcType, arc.data(), int(arc.size()), ""))
            for (int k = id; k < m_document->GetNextEntityID(); ++k)
                made.push_back(k);
    }
    return 1;
}

int CKrdCmdExec::Segment(CPoint3D point)
{
    if (!m_document)
        return 0;
    CKrdDoc& doc = *m_document;
    CAppContext& app = GetAppContext();
    CViewPort* view = doc.GetActiveView();
    int id = -1;
    int segment = -1;
    CPoint3D at = point;
    if (!doc.PickEntity(
            view, at, &id, &segment, kPickKindsOnEditable, kPickTolerance, kSegmentKinds)) {
        app.SetCommandErrorId(kNothingToDivideReason);
        return 0;
    }
    CEntity* source = doc.GetEntity(id);
    if (!source)
        return 0;
    const int sections = app.GetSegmentCount();
    // No sections divide nothing (the ribbon lets 0 through).
    if (sections < 1)
        return 0;
    const int type = source->GetTypeCode();

    DivideState state;
    if (type == kCircleArcType) {
        const std::vector<CPoint3D> points = ReadPoints(*source);
        if (points.size() < 3 || PlaneDistance(points[0], points[1]) == 0.0)
            return 0;
        DivideCircleArc(points, point, sections, state.made);
    } else {
        const std::vector<CPoint3D> path = OutlineOf(doc, *source);
        const double length = PolylineLength(path.data(), int(path.size()));
        // Written as a negation so that a NaN length is refused too.
        if (!(length > 0.0))
            return 0;
        state.step = length / sections;
        const CPoint3D& first = path.front();
        const CPoint3D& last = path.back();
        const int closed = std::fabs(last.x - first.x) < kClosedTolerance
            && std::fabs(last.y - first.y) < kClosedTolerance;
        DivideAlongPath(0, closed, path, state);
        // Points remain when the path is closed, or when rounding leaves the last distance just
        // short of a step. The path's end completes that piece.
        if (!state.piece.empty()) {
            state.piece.push_back(last);
            const int next = doc.GetNextEntityID();
            if (doc.AddEntity(kLineType, state.piece.data(), int(state.piece.size()), ""))
                for (int k = next; k < doc.GetNextEntityID(); ++k)
                    state.made.push_back(k);
        }
    }
    if (state.made.empty())
        return 0;

    // Read while the source still exists, since the pieces take over these flags.
    const BYTE flags = source->GetMark();
    const bool selected = (flags & 1) != 0;
    if (selected)
        doc.OnSelectionChanged(2, nullptr);
    source->InvalidateInViews(nullptr, 0);
    for (const int piece : state.made) {
        TakeAttributes(doc, piece, id, false);
        if (selected)
            doc.SetEntityFlags(piece, flags);
        if (CEntity* entity = doc.GetEntity(piece))
            entity->InvalidateInViews(nullptr, 0);
    }
    // The source goes with an undo record and the pieces are journaled as
    // made, so that one Undo brings it back.
    doc.SetEntityDeleted(id, kErased);
    for (const int piece : state.made)
        doc.SetEntityDeleted(piece, kCreated);
    // The pieces got their flags directly, so the selection is rebuilt once the source is erased.
    if (selected) {
        doc.RebuildSelection();
        doc.OnSelectionChanged(0x81, nullptr);
    }
    RecordUndoStep(kSegmentCommand);
    doc.SetModifiedFlag(TRUE);
    return 1;
}
