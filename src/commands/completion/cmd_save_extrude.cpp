// The extrusion of the selection (15435): each selected entity's outline
// carried along a path of clicked points, or along a picked curve, into a
// 3-D grid of its scaled sections, with caps for planes and grids.
#include "commands/completion/krd_cmd_save.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "geometry/entity_tessellation.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Sweeps the outline of each selected entity along a path, scaling it about the document's first
// handle point. One method uses the clicked points as the path and joins the sections into grids;
// the other picks a curve, thins it to nodes, lets further clicks mark scale stations on it and
// places a section at the nodes. Planes and grids can also get caps. Both methods take as sources
// only ids below the counter read at the start, so their own output is not swept again, and both
// record what they make so that a refused plane cap can undo the run.
constexpr BYTE kMemberLine = 33;
constexpr int kGridTypeCode = kGridType;
constexpr int kGroupTypeCode = 92;
constexpr BYTE kSelectedFlag = 1;
// Nodes of a picked path closer than this in x, y and z are dropped.
constexpr double kNodeSpacing = 3.0;
// A click this near a node (squared) marks the node.
constexpr double kStationReach = 1.5;
constexpr double kPickTolerance = 20.0;
constexpr double kClosedTolerance = 0.0001;
constexpr double kShortest = 1e-15;

// Serves for the sources and for the picked path alike; a path must in addition be neither a plane
// nor a grid.
bool IsExtrudable(int type)
{
    switch (type) {
    case kLineType:
    case kEllipseType:
    case kCurveType:
    case kEllipseArcType:
    case kBezierType:
    case kBezierCurveType:
    case kCircleArcType:
    case kPlaneType:
    case kGridTypeCode:
        return true;
    default:
        return false;
    }
}

double Length(const CPoint3D& a, const CPoint3D& b)
{
    return std::sqrt(
        (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

double DistanceSquared(const CPoint3D& a, const CPoint3D& b)
{
    return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z);
}

// Without a view, or with a zoom that is not positive, kNoView stands in, so the tessellation
// never gets a zoom of zero.
double Zoom(CViewPort* view)
{
    const double zoom = view ? ViewPortOf(view).GetZoomFactor() : 0.0;
    return zoom > 0.0 ? zoom : kNoView;
}

// The entity's points tessellated as its type draws them.
std::vector<CPoint3D> SectionOf(CKrdDoc& doc, CEntity& entity)
{
    // A negative point count is taken as none, because it would turn into a huge size in the cast
    // below.
    int count = std::max<int>(entity.GetPointCount(), 0);
    std::vector<CPoint3D> points(static_cast<std::size_t>(count));
    if (count > 0)
        doc.GetEntityPoints(entity.GetID(), 0, count, points.data());
    TessellateEntity(entity.GetTypeCode(), points, &count, Zoom(doc.GetActiveView()));
    // The tessellation may change both the vector and the count, so the result is cut to the count
    // but never grown beyond what the vector holds.
    points.resize(std::size_t(std::clamp(count, 0, int(points.size()))));
    return points;
}

// Gives the stored points as they are, without the tessellation that SectionOf applies.
std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    if (!points.empty())
        entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

// The four boundary curves of a grid: its first profile, the rail of
// first points, its last profile, the rail of last points.
std::vector<std::vector<CPoint3D>> BoundaryCurves(const C3DGridEntity& grid)
{
    std::vector<std::vector<CPoint3D>> curves;
    // Profiles are numbered from 1, so the last one has the number of the count.
    const int profiles = grid.GetProfileCount();
    if (profiles < 1)
        return curves;
    const CEntity* first = grid.GetProfile(1);
    const CEntity* last = grid.GetProfile(profiles);
    if (!first || !last)
        return curves;
    const std::vector<CPoint3D> firstPoints = PointsOf(*first);
    const int k = int(firstPoints.size());
    // A rail takes the point at one column from each profile, passing over profiles too short to
    // have it. With 3 profiles of 5 points, the columns 0 and 4 give two rails of 3 points each.
    auto rail = [&](int column) {
        std::vector<CPoint3D> points;
        for (int p = 1; p <= profiles; ++p)
            if (const CEntity* profile = grid.GetProfile(p)) {
                const std::vector<CPoint3D> pp = PointsOf(*profile);
                if (column < int(pp.size()))
                    points.push_back(pp[std::size_t(column)]);
            }
        return points;
    };
    curves.push_back(firstPoints);
    curves.push_back(rail(0));
    curves.push_back(PointsOf(*last));
    curves.push_back(rail(std::max(k - 1, 0)));
    return curves;
}

// The record of an extrusion grid: the source's colour and line settings.
void SourceRecord(CDrawEntity& record, const CEntity& source, BYTE mark)
{
    record.SetColor(source.GetColor());
    record.SetLineThickness(source.GetLineThickness());
    record.SetLineScale(source.GetLineScale());
    record.SetLineType(source.GetLineType());
    record.SetLayer(source.GetLayer());
    record.SetGroupKey(0);
    record.SetMark(mark);
    record.SetFillKind(0);
}

// Takes the colour, line settings and layer now current in place of the source's; the cap grids
// and the grids along a picked curve are made this way.
void CurrentRecord(CDrawEntity& record, CKrdDoc& doc, BYTE mark)
{
    const CAppContext& app = GetAppContext();
    record.SetColor(app.GetCurrentColor());
    record.SetLineThickness(app.GetLineThickness());
    record.SetLineScale(app.GetLineScale());
    record.SetLineType(BYTE(app.GetLineType()));
    record.SetLayer(BYTE(doc.GetCurrentLayer()));
    record.SetGroupKey(0);
    record.SetMark(mark);
    record.SetFillKind(0);
}

void FinishGrid(C3DGridEntity& grid, int members)
{
    // A grid's point count holds the number of its members. This runs after the last member is in,
    // so that the extents take in all of them.
    grid.SetPointCount(short(members));
    grid.RecalcExtents(1, 0);
    grid.CenterReferencePoint();
}

// A member of `count` points added to the grid with the record.
void AddMember(
    CKrdDoc& doc, CDrawEntity& record, C3DGridEntity& grid, const std::vector<CPoint3D>& points)
{
    // The record that created the grid is used again for its members: only type and point count
    // are replaced, while colour, line settings and layer carry over.
    record.SetTypeCode(kMemberLine);
    record.SetPointCount(short(points.size()));
    doc.AddDrawEntity(&record, points.data(), &grid);
}

// The entities a run made, taken away again when it cannot finish: they
// are in no undo step.
struct MadeEntities {
    CKrdDoc& doc;
    std::vector<int> ids;
    void Add(int id) { ids.push_back(id); }
    // Adds a plain entity of the current attributes; its id when made.
    bool AddEntity(int type, std::vector<CPoint3D>& points)
    {
        // AddEntity tells only whether it worked, so the id is read from the counter beforehand
        // and then checked against the document.
        const int id = doc.GetNextEntityID();
        if (!doc.AddEntity(type, points.data(), int(points.size()), "") || !doc.GetEntity(id))
            return false;
        ids.push_back(id);
        return true;
    }
    // Adds an empty grid with the record's attributes; null when refused.
    C3DGridEntity* AddGrid(CDrawEntity& record)
    {
        // The grid starts without members, and a count left in the record by an earlier member
        // must not reach it; FinishGrid sets the final number.
        record.SetPointCount(0);
        C3DGridEntity* grid = doc.AddGridEntity(&record, nullptr);
        if (grid)
            ids.push_back(grid->GetID());
        return grid;
    }
    void DeleteAll()
    {
        // The bit is added to the mark rather than replacing it, and ids that no longer lead to an
        // entity are passed over. One call then deletes the flagged entities together.
        for (int id : ids)
            if (CEntity* entity = doc.GetEntity(id))
                entity->SetMark(BYTE(entity->GetMark() | 0x80));
        doc.DeleteFlaggedEntities(0x80);
        ids.clear();
    }
};

std::vector<float>& Scales()
{
    std::vector<float>& scales = GetFrameContext().GetExtrudeScales();
    // The list belongs to the frame context and is lengthened in place: entries already there keep
    // their values and the new ones are 1, which means unscaled.
    if (scales.size() < 200)
        scales.resize(200, 1.0f);
    return scales;
}

float ScaleEntry(int i)
{
    const std::vector<float>& scales = Scales();
    // An index outside the list counts as unscaled, so long paths need no check by the callers.
    return i >= 0 && i < int(scales.size()) ? scales[std::size_t(i)] : 1.0f;
}

// Every point p becomes H + (p - H) * scale + offset.
std::vector<CPoint3D> Placed(
    const std::vector<CPoint3D>& section, const CPoint3D& h, double scale, const CPoint3D& offset)
{
    std::vector<CPoint3D> out(section.size());
    for (std::size_t i = 0; i < section.size(); ++i) {
        const CPoint3D& p = section[i];
        // For example, with h.x = 10, p.x = 14, a scale of 0.5 and an offset of 3, the new x is 10
        // + 2 + 3 = 15.
        out[i] = CPoint3D(h.x + (p.x - h.x) * scale + offset.x,
            h.y + (p.y - h.y) * scale + offset.y, h.z + (p.z - h.z) * scale + offset.z);
    }
    return out;
}

// A node of a picked path: its point, whether a click marked it, the
// length since the last mark and its scale.
struct PathNode {
    CPoint3D point;
    bool station = false;
    double length = 0.0;
    double scale = 1.0;
    // The node came from the curve itself (not from a click).
    bool original = true;
};

} // namespace

// Adds the sections for the path points after the first; the caller has already added the one at
// the start. The caller also sets the member count to the number of path points, and each point
// passed over here takes one off.
int CKrdCmdSave::AddExtrusionSections(WORD, const std::vector<CPoint3D>& path, int pathCount,
    const std::vector<CPoint3D>& section, double pathLength, int* members, CDrawEntity& record,
    C3DGridEntity& grid)
{
    const bool varying = GetAppContext().GetExtrudeVaryingScale() != 0;
    const CPoint3D h = m_document->GetHandlePoints()->points[0];
    const double endScale = ScaleEntry(0);
    double run = 0.0;
    double previous = 1.0;
    pathCount = std::min(pathCount, int(path.size()));
    for (int i = 1; i < pathCount; ++i) {
        const double step = Length(path[std::size_t(i - 1)], path[std::size_t(i)]);
        run += step;
        double scale = 1.0;
        // With varying scales each path point has its own entry. Otherwise the scale runs evenly
        // by length from 1 to entry 0: for an end scale of 0.5 and a path of 10, the section at
        // length 4 gets 1 - 0.5 * 0.4 = 0.8.
        if (varying)
            scale = ScaleEntry(i);
        else if (pathLength != 0.0)
            scale = 1.0 + (endScale - 1.0) * run / pathLength;
        // A repeated path point would only repeat the section before it. It is kept when varying
        // scales change the size there, which makes a step in the outline.
        if (step == 0.0 && !(varying && scale != previous)) {
            --*members;
            continue;
        }
        previous = scale;
        // Offsets count from the first path point, so the sweep starts at the source wherever the
        // path was clicked.
        const CPoint3D offset(path[std::size_t(i)].x - path[0].x,
            path[std::size_t(i)].y - path[0].y, path[std::size_t(i)].z - path[0].z);
        AddMember(*m_document, record, grid, Placed(section, h, scale, offset));
    }
    return 1;
}

// Extrudes along the clicked points themselves, which needs at least two. Each outline becomes one
// grid with a member per path point, and a grid source gives four such walls, one for each
// boundary curve.
int CKrdCmdSave::SaveExtrusion(WORD id, std::vector<CPoint3D>& points, int count)
{
    count = std::min(count, int(points.size()));
    if (count < 2)
        return 0;
    double total = 0.0;
    // The path is flattened to z = 0 before its length is taken, so the lengths and offsets lie in
    // the plane.
    for (int i = 0; i < count; ++i)
        points[std::size_t(i)].z = 0.0;
    for (int i = 1; i < count; ++i)
        total += Length(points[std::size_t(i - 1)], points[std::size_t(i)]);
    const std::vector<CPoint3D> path(points.begin(), points.begin() + count);
    const bool varying = GetAppContext().GetExtrudeVaryingScale() != 0;
    const CPoint3D h = m_document->GetHandlePoints()->points[0];
    // Read before anything is added: the loop stops here and so never reaches entities made by
    // this run.
    const int last = m_document->GetNextEntityID();
    MadeEntities made { *m_document, {} };
    m_document->OnSelectionChanged(2, nullptr);
    for (int sourceId = 1; sourceId < last; ++sourceId) {
        CEntity* source = m_document->GetEntity(sourceId);
        if (!source || !(source->GetMark() & kSelectedFlag)
            || source->GetTypeCode() == kGroupTypeCode || !IsExtrudable(source->GetTypeCode()))
            continue;
        // This has to match the scale of the last section, or the cap would not fit it: with 4
        // path points and varying scales both use entry 3.
        const float endScale = varying ? ScaleEntry(count - 1) : ScaleEntry(0);
        const int type = source->GetTypeCode();
        // A scale of 0 shrinks the end to a single point, which leaves nothing to cap.
        const bool cap = endScale != 0.0f && (type == kPlaneType || type == kGridTypeCode);
        auto* sourceGrid = dynamic_cast<C3DGridEntity*>(source);
        std::vector<std::vector<CPoint3D>> sections;
        if (type == kGridTypeCode) {
            if (!sourceGrid)
                continue;
            sections = BoundaryCurves(*sourceGrid);
        } else {
            sections.push_back(SectionOf(*m_document, *source));
        }
        for (const std::vector<CPoint3D>& section : sections) {
            if (section.empty())
                continue;
            CDrawEntity record(nullptr);
            SourceRecord(record, *source, 1);
            C3DGridEntity* grid = made.AddGrid(record);
            // A refused grid only drops this wall and the run goes on, whereas a refused plane cap
            // below calls the whole run off.
            if (!grid)
                continue;
            AddMember(*m_document, record, *grid, section);
            // Starts at one member per path point and is lowered for those passed over: 3 points
            // with one repeated leave 2 members, including the section added above.
            int members = count;
            AddExtrusionSections(id, path, count, section, total, &members, record, *grid);
            FinishGrid(*grid, members);
        }
        if (!cap)
            continue;
        const CPoint3D offset(
            path.back().x - path[0].x, path.back().y - path[0].y, path.back().z - path[0].z);
        if (type == kPlaneType) {
            // The stored points are used rather than the tessellated section, because the cap is
            // made as a plane again.
            std::vector<CPoint3D> moved = Placed(PointsOf(*source), h, endScale, offset);
            if (!made.AddEntity(kPlaneType, moved)) {
                // Nothing of a run that cannot finish stays behind.
                made.DeleteAll();
                return 0;
            }
        } else if (sourceGrid) {
            CDrawEntity record(nullptr);
            CurrentRecord(record, *m_document, 1);
            C3DGridEntity* capGrid = made.AddGrid(record);
            if (!capGrid)
                continue;
            int members = 0;
            // The far cap repeats every profile of the source grid, not just its boundary, at the
            // end of the path.
            for (int p = 1; p <= sourceGrid->GetProfileCount(); ++p)
                if (const CEntity* profile = sourceGrid->GetProfile(p)) {
                    AddMember(*m_document, record, *capGrid,
                        Placed(PointsOf(*profile), h, endScale, offset));
                    ++members;
                }
            FinishGrid(*capGrid, members);
        }
    }
    m_document->RebuildSelection();
    m_document->OnSelectionChanged(1, nullptr);
    return 1;
}

// The first point picks the curve to follow; further points mark stations on it where the scale
// entries apply. The sections are then centred on the path by the handle point, not left relative
// to the source.
int CKrdCmdSave::SaveExtrusionAlongCurve(WORD, std::vector<CPoint3D>& points, int count)
{
    count = std::min(count, int(points.size()));
    if (count < 1)
        return 0;
    for (int i = 0; i < count; ++i)
        points[std::size_t(i)].z = 0.0;
    CViewPort* view = m_document->GetActiveView();
    static const char kPathKinds[] = { 1, 4, 11, 12, 2, 7, 16, 0 };
    CPoint3D at = points[0];
    int pathId = -1, segment = -1;
    if (!m_document->PickEntity(view, at, &pathId, &segment, 0x80, kPickTolerance, kPathKinds))
        return 0;
    CEntity* picked = m_document->GetEntity(pathId);
    if (!picked || picked->GetPointCount() < 2 || !IsExtrudable(picked->GetTypeCode())
        || picked->GetTypeCode() == kPlaneType || picked->GetTypeCode() == kGridTypeCode)
        return 0;
    std::vector<CPoint3D> curve = SectionOf(*m_document, *picked);
    if (curve.size() < 2)
        return 0;
    for (std::size_t i = 1; i < curve.size(); ++i)
        curve[i].z = 0.0;
    std::vector<PathNode> nodes { PathNode { curve[0] } };
    for (std::size_t i = 1; i < curve.size(); ++i) {
        const CPoint3D& p = curve[i];
        const CPoint3D& before = curve[i - 1];
        // A point is dropped only when all three differences from the curve point before it are
        // small: one lying 2 away in x and 4 in y is kept.
        if (std::fabs(p.x - before.x) < kNodeSpacing && std::fabs(p.y - before.y) < kNodeSpacing
            && std::fabs(p.z - before.z) < kNodeSpacing)
            continue;
        nodes.push_back(PathNode { p });
    }

    const int last = m_document->GetNextEntityID();
    MadeEntities made { *m_document, {} };
    const bool varying = GetAppContext().GetExtrudeVaryingScale() != 0;
    if (count >= 2) {
        std::vector<CPoint3D> line;
        for (const PathNode& n : nodes)
            line.push_back(n.point);
        // The document's hit tests need an entity, so the nodes are added as a line. It is
        // recorded with the rest: it stays in the drawing when the run succeeds and is deleted
        // when the run is undone.
        if (!made.AddEntity(kLineType, line))
            return 0;
        CEntity* pathLine = m_document->GetEntity(made.ids.back());
        const double zoom = view ? ViewPortOf(view).GetZoomFactor() : 0.0;
        // The tolerance is divided by the zoom to give a reach in drawing units: at a zoom of 4,
        // 20 becomes 5.
        const double reach = zoom > 0.0 ? kPickTolerance / zoom : kPickTolerance;
        for (int k = 1; k < count; ++k) {
            CPoint3D p = points[std::size_t(k)];
            // A negative answer means that the click missed the path, and such a click is ignored.
            if (CKrdDoc::HitTestEntity(view, *pathLine, p, reach) < 0.0)
                continue;
            const int s = CKrdDoc::NearestSegment(view, *pathLine, p);
            if (s < 0)
                continue;
            // The node the segment starts at, among the nodes as they are now.
            int current = -1, seen = -1;
            // The line was made before any station was inserted, so its segment numbers count
            // original nodes only. With nodes A, inserted X and B, segment 1 starts at B, which is
            // now at index 2.
            for (int j = 0; j < int(nodes.size()); ++j)
                if (nodes[std::size_t(j)].original && ++seen == s) {
                    current = j;
                    break;
                }
            // Walks the part of the path between two original nodes, which earlier clicks may have
            // divided, until the click marks a node or finds its gap.
            while (current >= 0 && current + 1 < int(nodes.size())) {
                PathNode& here = nodes[std::size_t(current)];
                PathNode& next = nodes[std::size_t(current + 1)];
                // The limit is compared with a squared distance, so 1.5 means about 1.22 units.
                if (DistanceSquared(p, here.point) <= kStationReach) {
                    here.station = true;
                    break;
                }
                if (DistanceSquared(p, next.point) <= kStationReach) {
                    next.station = true;
                    break;
                }
                // The click belongs in this gap if it is nearer to this node than the next node
                // is: 6 along a gap of 10 goes in here, while 12 moves on to the next gap. This
                // keeps the nodes in path order.
                if (DistanceSquared(p, here.point) < DistanceSquared(here.point, next.point)) {
                    PathNode inserted { p };
                    inserted.station = true;
                    inserted.original = false;
                    // Inserting may move the vector's storage, so the references to the two nodes
                    // must not be used after this; the loop is left at once.
                    nodes.insert(nodes.begin() + current + 1, inserted);
                    break;
                }
                ++current;
                // The next original node ends the clicked segment, so the search does not run on
                // into the following one.
                if (nodes[std::size_t(current)].original)
                    break;
            }
        }
        // The scale runs by length from one marked node to the next.
        int previousStation = 0;
        int q = 0;
        double run = 0.0;
        for (int j = 1; j < int(nodes.size()); ++j) {
            // The length starts again from 0 after every station, so a node holds its distance
            // from the last one.
            run += Length(nodes[std::size_t(j - 1)].point, nodes[std::size_t(j)].point);
            nodes[std::size_t(j)].length = run;
            if (!nodes[std::size_t(j)].station)
                continue;
            const double interval = run;
            // Stations use up the scale list in path order, each stretch running from one entry to
            // the next. From 1 to 2 over a length of 20, a node at 5 gets 1.25.
            const double from = ScaleEntry(q), to = ScaleEntry(q + 1);
            // Nodes beyond the last station are not reached here and keep the scale 1. A stretch
            // without length takes the end value, which avoids a division by zero.
            for (int m = previousStation + 1; m <= j; ++m)
                nodes[std::size_t(m)].scale = interval > 0.0
                    ? from + (to - from) * nodes[std::size_t(m)].length / interval
                    : to;
            ++q;
            previousStation = j;
            run = 0.0;
        }
    }
    const CPoint3D& first = nodes.front().point;
    const CPoint3D& end = nodes.back().point;
    // A path whose ends meet has no open end, so it gets no caps.
    const bool closed = std::fabs(first.x - end.x) < kClosedTolerance
        && std::fabs(first.y - end.y) < kClosedTolerance
        && std::fabs(first.z - end.z) < kClosedTolerance;
    double total = 0.0;
    std::vector<double> lengthTo(nodes.size(), 0.0);
    for (std::size_t j = 1; j < nodes.size(); ++j) {
        total += Length(nodes[j - 1].point, nodes[j].point);
        lengthTo[j] = total;
    }
    // Read, but the sections keep their orientation either way.
    (void)GetAppContext().GetExtrudePerpendicular();

    const CPoint3D handle = m_document->GetHandlePoints()->points[0];
    // The handle's z is dropped to put the centre of scaling in the same plane as the flattened
    // path.
    const CPoint3D h(handle.x, handle.y, 0.0);
    const float entry0 = ScaleEntry(0);
    // The scale and whether node j gets a section.
    std::vector<double> scaleAt(nodes.size(), 1.0);
    std::vector<bool> sectioned(nodes.size(), true);
    double previous = 1.0;
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        double scale = 1.0;
        if (j > 0) {
            // Varying scales come from the stations; otherwise entry 0 is reached evenly by length
            // at the end of the path. The first node has the scale 1 in both cases.
            if (varying)
                scale = nodes[j].scale;
            else if (total != 0.0)
                scale = 1.0 + (entry0 - 1.0) * lengthTo[j] / total;
        }
        // The step is the length to the next node; the last node has none after it and uses the
        // length behind it.
        const double step = j + 1 < nodes.size() ? Length(nodes[j].point, nodes[j + 1].point)
            : j > 0                              ? Length(nodes[j - 1].point, nodes[j].point)
                                                 : 0.0;
        // A node without length gets no section unless its own scale differs from the last one
        // used, as in AddExtrusionSections.
        if (step < kShortest && !(varying && scale != previous)) {
            sectioned[j] = false;
            continue;
        }
        scaleAt[j] = scale;
        previous = scale;
    }
    const double endScale = varying ? nodes.back().scale : entry0;
    // The offset runs from the handle point to the node, so the handle point itself lands on the
    // path: with the handle at (10, 0) and a node at (30, 5), the outline moves by (20, 5).
    auto place = [&](const std::vector<CPoint3D>& section, std::size_t j, double scale) {
        return Placed(section, h, scale,
            CPoint3D(nodes[j].point.x - h.x, nodes[j].point.y - h.y, nodes[j].point.z - h.z));
    };

    m_document->OnSelectionChanged(2, nullptr);
    for (int sourceId = 1; sourceId < last; ++sourceId) {
        // The line added for the hit tests has an id of at least the limit, so it is never taken
        // for a source.
        CEntity* source = m_document->GetEntity(sourceId);
        if (!source || !(source->GetMark() & kSelectedFlag)
            || source->GetTypeCode() == kGroupTypeCode || !IsExtrudable(source->GetTypeCode()))
            continue;
        const int type = source->GetTypeCode();
        const bool cap
            = !closed && endScale != 0.0 && (type == kPlaneType || type == kGridTypeCode);
        // Sources other than grids get a separate line entity for each section, not a grid of
        // members.
        if (type != kGridTypeCode) {
            const std::vector<CPoint3D> section = SectionOf(*m_document, *source);
            if (section.empty())
                continue;
            // A plane on an open path also gets a cap at the first node, at full size. If it is
            // refused, the entities made so far, including those of earlier sources, are taken
            // away.
            if (!closed && type == kPlaneType) {
                std::vector<CPoint3D> start = place(section, 0, 1.0);
                if (!made.AddEntity(kPlaneType, start)) {
                    made.DeleteAll();
                    return 0;
                }
            }
            for (std::size_t j = 0; j < nodes.size(); ++j) {
                if (!sectioned[j])
                    continue;
                std::vector<CPoint3D> placed = place(section, j, scaleAt[j]);
                // The result is not looked at: a refused section is missing from the sweep, but
                // the run goes on.
                made.AddEntity(kLineType, placed);
            }
            if (cap) {
                std::vector<CPoint3D> capPoints = place(section, nodes.size() - 1, endScale);
                if (!made.AddEntity(kPlaneType, capPoints)) {
                    made.DeleteAll();
                    return 0;
                }
            }
            continue;
        }
        auto* sourceGrid = dynamic_cast<C3DGridEntity*>(source);
        if (!sourceGrid)
            continue;
        // Sets a full copy of the source grid, all its profiles, at one node; it serves for the
        // start cap and the end cap.
        auto capGrid = [&](std::size_t j, double scale) {
            CDrawEntity record(nullptr);
            // The mark 0 leaves these grids unselected, whereas SaveExtrusion marks its own as
            // selected.
            CurrentRecord(record, *m_document, 0);
            C3DGridEntity* grid = made.AddGrid(record);
            if (!grid)
                return;
            int members = 0;
            for (int p = 1; p <= sourceGrid->GetProfileCount(); ++p)
                if (const CEntity* profile = sourceGrid->GetProfile(p)) {
                    AddMember(*m_document, record, *grid, place(PointsOf(*profile), j, scale));
                    ++members;
                }
            FinishGrid(*grid, members);
        };
        if (!closed)
            capGrid(0, 1.0);
        for (const std::vector<CPoint3D>& curveOfGrid : BoundaryCurves(*sourceGrid)) {
            if (curveOfGrid.empty())
                continue;
            CDrawEntity record(nullptr);
            CurrentRecord(record, *m_document, 0);
            C3DGridEntity* grid = made.AddGrid(record);
            if (!grid)
                continue;
            // Members are counted as they are added, so nodes without a section need no correction
            // as they do in AddExtrusionSections.
            int members = 0;
            for (std::size_t j = 0; j < nodes.size(); ++j)
                if (sectioned[j]) {
                    AddMember(*m_document, record, *grid, place(curveOfGrid, j, scaleAt[j]));
                    ++members;
                }
            FinishGrid(*grid, members);
        }
        if (cap)
            capGrid(nodes.size() - 1, endScale);
    }
    m_document->RebuildSelection();
    m_document->OnSelectionChanged(1, nullptr);
    return 1;
}
