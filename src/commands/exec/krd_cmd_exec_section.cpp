// Section Cutoff and Section Delete: lines, curves and arrows that cross the
// sides of a box are cut into pieces that end on the sides; Section Delete
// then deletes what lies inside the box.
//
// Every piece of the command is planned before the drawing changes, and the
// pieces are made together: when the document refuses one, the pieces made so
// far go again and the drawing stays as it was. An object that is not cut is
// left alone and keeps its id.
#include "commands/exec/krd_cmd_exec.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "geometry/app_context.h"
#include "geometry/line_intersection.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "geometry/view_port.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr WORD kSectionDeleteCommand = 10313;
constexpr BYTE kLayerVisible = 2;
constexpr BYTE kLayerEditable = 4;
constexpr BYTE kSelectedMark = 1;
constexpr int kCurveBudget = 200;
constexpr double kSameControlPoint = 1e-8;

bool SamePlanePoint(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y;
}

bool NearXY(const CPoint3D& a, const CPoint3D& b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

struct CutoffBox {
    double xmin;
    double ymin;
    double xmax;
    double ymax;
    double tol;
};

// One planned piece: its points and, for the pieces of an arrow, whether it
// keeps the head.
struct PlannedPiece {
    std::vector<CPoint3D> points;
    bool arrowHead = false;
};

// The pieces of one cut object and what they take over from it.
struct PlannedCut {
    int sourceId = 0;
    std::unique_ptr<CDrawEntity> params;
    BYTE fillMode = 0;
    signed char arrowLineType = 0;
    CPoint3D heads[2];
    std::vector<PlannedPiece> pieces;
};

bool IsEligible(CKrdDoc& doc, const CEntity& entity, bool selectedOnly)
{
    const BYTE layer = doc.GetLayerFlags(entity.GetLayer());
    if ((layer & (kLayerVisible | kLayerEditable)) != (kLayerVisible | kLayerEditable))
        return false;
    return !selectedOnly || (entity.GetMark() & kSelectedMark);
}

// Both ends beyond the same side of the box grown by the tolerance.
bool SegmentMissesBox(const CPoint3D& a, const CPoint3D& b, const CutoffBox& box)
{
    return (a.x + box.tol < box.xmin && b.x + box.tol < box.xmin)
        || (a.x - box.tol > box.xmax && b.x - box.tol > box.xmax)
        || (a.y + box.tol < box.ymin && b.y + box.tol < box.ymin)
        || (a.y - box.tol > box.ymax && b.y - box.tol > box.ymax);
}

// The crossings of segment a-b with the four sides, each side extended by
// the tolerance, in order of distance from a.
void FindSideCrossings(CKrdCmdExec& exec, const CPoint3D& a, const CPoint3D& b,
    const CutoffBox& box, std::vector<CPoint3D>& crossings)
{
    const double t = box.tol;
    struct Side {
        CPoint3D from;
        CPoint3D to;
        CPoint3D corner1;
        CPoint3D corner2;
    };
    const Side sides[] = {
        { { box.xmin - t, box.ymin, 0 }, { box.xmax + t, box.ymin, 0 }, { box.xmin, box.ymin, 0 },
            { box.xmax, box.ymin, 0 } },
        { { box.xmin, box.ymin - t, 0 }, { box.xmin, box.ymax + t, 0 }, { box.xmin, box.ymin, 0 },
            { box.xmin, box.ymax, 0 } },
        { { box.xmax, box.ymax + t, 0 }, { box.xmax, box.ymin - t, 0 }, { box.xmax, box.ymax, 0 },
            { box.xmax, box.ymin, 0 } },
        { { box.xmax + t, box.ymax, 0 }, { box.xmin - t, box.ymax, 0 }, { box.xmax, box.ymax, 0 },
            { box.xmin, box.ymax, 0 } },
    };
    for (const Side& side : sides) {
        double x = 0.0;
        double y = 0.0;
        const int result = IntersectLines2D(
            side.from.x, side.from.y, side.to.x, side.to.y, a.x, a.y, b.x, b.y, &x, &y, 1);
        if (result >= 1) {
            exec.InsertByDistance(crossings, a.x, a.y, x, y, box.tol);
        } else if (result < -1) {
            // A segment lying on the side: the ends of the overlap.
            const int flags = -result;
            const CPoint3D* ends[] = { &side.corner1, &side.corner2, &a, &b };
            const int bits[] = { kIntersectAtPoint1, kIntersectAtPoint2, kIntersectAtPoint3,
                kIntersectAtPoint4 };
            for (int k = 0; k < 4; ++k) {
                if (flags & bits[k])
                    exec.InsertByDistance(crossings, a.x, a.y, ends[k]->x, ends[k]->y, box.tol);
            }
        }
    }
}

// Plans the pieces of a line, curve or arrow; false when it is not cut.
bool PlanLineCut(
    CKrdCmdExec& exec, CKrdDoc& doc, CEntity& entity, const CutoffBox& box, PlannedCut& cut)
{
    const int type = entity.GetTypeCode();
    int count = entity.GetPointCount();
    if (count < 2)
        return false;
    cut.sourceId = entity.GetID();
    cut.params = std::make_unique<CDrawEntity>(&doc);
    std::vector<CPoint3D> outline(static_cast<std::size_t>(count));
    doc.GetEntityData(entity.GetID(), cut.params.get(), outline.data(), nullptr, nullptr);
    cut.fillMode = entity.GetFillKind();

    std::vector<CPoint3D> controls;
    CPoint3D tip;
    if (type == kCurveType) {
        controls = outline;
        GenerateCurvePoints(outline, &count, nullptr, kCurveBudget);
        outline.resize(std::size_t(std::max(count, 0)));
    } else if (type == kArrowType) {
        if (count < 4)
            return false;
        cut.arrowLineType = entity.GetLineType();
        cut.params->SetTypeCode(kLineType);
        cut.params->SetLineType(0);
        tip = outline[std::size_t(count - 3)];
        cut.heads[0] = outline[std::size_t(count - 2)];
        cut.heads[1] = outline[std::size_t(count - 1)];
        count -= 2;
        outline.resize(std::size_t(count));
    }
    if (count < 2)
        return false;

    const auto isControlPoint = [&controls](const CPoint3D& p) {
        return std::any_of(controls.begin(), controls.end(),
            [&p](const CPoint3D& c) { return NearXY(p, c, kSameControlPoint); });
    };
    const auto addPiece = [&](std::vector<CPoint3D> points) {
        PlannedPiece piece;
        piece.arrowHead = type == kArrowType && NearXY(points.back(), tip, kSameControlPoint);
        piece.points = std::move(points);
        cut.pieces.push_back(std::move(piece));
    };

    bool wasCut = false;
    std::vector<CPoint3D> output;
    std::vector<CPoint3D> crossings;
    for (int i = 0; i + 1 < count; ++i) {
        const CPoint3D& a = outline[std::size_t(i)];
        const CPoint3D& b = outline[std::size_t(i + 1)];
        if (type == kCurveType ? isControlPoint(a)
                               : (output.empty() || !SamePlanePoint(output.back(), a)))
            output.push_back(a);
        if (SegmentMissesBox(a, b, box))
            continue;
        FindSideCrossings(exec, a, b, box, crossings);
        if (crossings.empty())
            continue;
        if (output.empty() || !SamePlanePoint(output.back(), crossings.front()))
            output.push_back(crossings.front());
        if (output.size() >= 2)
            addPiece(output);
        for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
            if (!SamePlanePoint(crossings[k], crossings[k + 1]))
                addPiece({ crossings[k], crossings[k + 1] });
        }
        output.assign(1, crossings.back());
        crossings.clear();
        wasCut = true;
    }
    if (!wasCut)
        return false;
    const CPoint3D& last = outline[std::size_t(count - 1)];
    if (output.empty() || !SamePlanePoint(output.back(), last))
        output.push_back(last);
    if (output.size() >= 2)
        addPiece(output);
    return true;
}

// Makes one piece; its id, or -1 when the document made nothing.
int MakePiece(CKrdDoc& doc, PlannedCut& cut, const PlannedPiece& piece)
{
    CDrawEntity& params = *cut.params;
    std::vector<CPoint3D> points = piece.points;
    for (CPoint3D& point : points)
        point.z = 0.0;
    if (piece.arrowHead) {
        points.push_back(cut.heads[0]);
        points.push_back(cut.heads[1]);
    }
    const int id = doc.GetNextEntityID();
    if (!doc.AddEntityChunked(&params, "", points.data(), int(points.size()))
        || doc.GetNextEntityID() == id)
        return -1;
    if (piece.arrowHead) {
        doc.SetEntityType(id, BYTE(kArrowType));
        doc.SetEntityLineType(id, cut.arrowLineType);
    }
    doc.SetEntityFillMode(id, cut.fillMode);
    return id;
}

void DeleteEntity(CKrdDoc& doc, int id)
{
    if (CEntity* entity = doc.GetEntity(id)) {
        entity->EraseFromViews();
        entity->Delete();
    }
}

} // namespace

void CKrdCmdExec::InsertByDistance(
    std::vector<CPoint3D>& list, double x0, double y0, double x, double y, double tolerance)
{
    const double d = std::hypot(x - x0, y - y0);
    std::size_t at = list.size();
    while (at > 0) {
        const CPoint3D& entry = list[at - 1];
        const double dk = std::hypot(entry.x - x0, entry.y - y0);
        if (std::fabs(d - dk) < tolerance)
            return;
        if (dk < d)
            break;
        --at;
    }
    list.insert(list.begin() + std::ptrdiff_t(at), CPoint3D(x, y, 0.0));
}

int CKrdCmdExec::SectionCutoff(WORD command, const CPoint3D* points, int count)
{
    if (!m_document || count < 2)
        return 0;
    CKrdDoc& doc = *m_document;
    CutoffBox box { std::min(points[0].x, points[1].x), std::min(points[0].y, points[1].y),
        std::max(points[0].x, points[1].x), std::max(points[0].y, points[1].y), 0.5 };
    const double zoom = ViewPortOf(doc.GetActiveView()).GetZoomFactor();
    if (zoom > 0.0)
        box.tol = 0.5 / zoom;
    const bool selectedOnly = doc.HasSelection() && GetAppContext().GetUseSelectionOption();

    // Plan the line pass over what the drawing holds now.
    const int end = doc.GetNextEntityID();
    std::vector<PlannedCut> cuts;
    for (int id = 1; id < end; ++id) {
        CEntity* entity = doc.GetEntity(id);
        if (!entity || entity->IsErased() || !IsEligible(doc, *entity, selectedOnly))
            continue;
        const int type = entity->GetTypeCode();
        if (type != kLineType && type != kCurveType && type != kArrowType)
            continue;
        if (entity->GetLineType() == -1)
            continue;
        PlannedCut cut;
        if (PlanLineCut(*this, doc, *entity, box, cut))
            cuts.push_back(std::move(cut));
    }

    // Make every piece; a refusal takes back what was made.
    std::vector<int> made;
    for (PlannedCut& cut : cuts) {
        for (const PlannedPiece& piece : cut.pieces) {
            const int id = MakePiece(doc, cut, piece);
            if (id < 0) {
                for (const int piece : made)
                    DeleteEntity(doc, piece);
                doc.SetNextEntityID(end);
                return 0;
            }
            made.push_back(id);
        }
    }
    for (const PlannedCut& cut : cuts)
        DeleteEntity(doc, cut.sourceId);
    for (const int id : made) {
        if (CEntity* piece = doc.GetEntity(id))
            piece->InvalidateInViews(nullptr, 0);
    }

    if (command == kSectionDeleteCommand) {
        // Top-level objects inside the box go whole, whatever their layer.
        std::vector<int> inside;
        for (const int id : doc.GetRootGroup()->GetMemberIDs()) {
            const CEntity* entity = id > 0 ? doc.GetEntity(id) : nullptr;
            if (!entity || entity->IsErased())
                continue;
            CPoint3D minimum;
            CPoint3D maximum;
            entity->GetExtents(minimum, maximum);
            if (box.xmin - box.tol <= minimum.x && box.ymin - box.tol <= minimum.y
                && maximum.x <= box.xmax + box.tol && maximum.y <= box.ymax + box.tol)
                inside.push_back(id);
        }
        for (const int id : inside)
            DeleteEntity(doc, id);
    }
    if (!cuts.empty() || command == kSectionDeleteCommand) {
        doc.SetModifiedFlag(TRUE);
        doc.RebuildSelection();
    }
    return 1;
}
