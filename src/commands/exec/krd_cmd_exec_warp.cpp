// Select Fit and Select Patch: the selection bent along one picked line,
// stretched between two, or mapped into the area four lines close. The
// guide lines are paths as text takes them (at most 1,249 points); the
// selection's buffers are vectors grown to the entity, so none is cut short.
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "document/path_entities.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "entities/text_entity.h"
#include "geometry/path_mapping.h"
#include "geometry/point_arrays.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace {

constexpr WORD kFitCommand = 10108;
constexpr WORD kPatchCommand = 10109;
// How near a side's end must lie to an end of the first line (Patch).
constexpr double kTouchDistance = 0.5;
// Below this a guide line's chord or the selection's width counts as none.
constexpr double kNoSize = 1e-6;
constexpr double kNoWidth = 0.0001;
// The most points a divided entity gets: a line is cut into pieces by the
// document, the other kinds keep one 16-bit point count.
constexpr std::size_t kMostLinePoints = 1000000;
constexpr std::size_t kMostPoints = SHRT_MAX;

// A guide line: its points followed by their length table, in one buffer
// as the path routines take it.
struct Path {
    std::vector<CPoint3D> buffer;
    int count = 0;
    int start = 0;
    int table = 0;

    bool IsEmpty() const { return count == 0; }
    double Total() const { return count == 0 ? 0.0 : buffer[std::size_t(table + count - 1)].x; }
    const CPoint3D& First() const { return buffer[std::size_t(start)]; }
    const CPoint3D& Last() const { return buffer[std::size_t(start + count - 1)]; }
    std::vector<CPoint3D> Points() const
    {
        return { buffer.begin() + start, buffer.begin() + start + count };
    }

    // The point at fraction s of the path's length, moved t drawing units
    // across it (to the left of its direction). Beyond either end the end
    // side is followed on; a path of no length answers its first point.
    CPoint3D At(double s, double t) const
    {
        double x = 0.0;
        double y = 0.0;
        if (count > 0)
            MapPointAlongPath(count, start, table, buffer, s * Total(), t, &x, &y, kMapByLength);
        return CPoint3D(x, y, 0.0);
    }
};

Path MakePath(const std::vector<CPoint3D>& points)
{
    Path path;
    path.count = int(points.size());
    path.table = path.count;
    path.buffer = points;
    path.buffer.resize(2 * points.size());
    FillPathLengthTable(path.buffer, 0, path.count, kPlaneLengths);
    return path;
}

// The path of a guide line, reversed with `reverse`. A line, circle or
// ellipse with more points than a path holds is refused with the message
// that says so, given as the reason the command failed (the failure report
// shows it, once); a kind that is no path is refused as a plain failure.
bool TakePath(CKrdDoc& doc, int id, bool reverse, Path& path)
{
    int message = 0;
    path = Path();
    if (GetEntityPathPoints(id, &path.count, &path.start, &path.table, path.buffer, 0,
            reverse ? 1 : 0, kPlaneLengths, &doc, &message))
        return true;
    path = Path();
    if (message != 0)
        GetAppContext().SetCommandErrorId(message);
    return false;
}

// Kinds whose stored points define an outline that is generated from them.
bool IsGeneratedKind(int type)
{
    switch (type) {
    case kEllipseType:
    case kCurveType:
    case kBackArcType:
    case kEllipseArcType:
    case kBezierCurveType:
    case kCircleArcType:
    case kNewBezierType:
        return true;
    default:
        return false;
    }
}

std::vector<CPoint3D> StoredPoints(const CKrdDoc& doc, int id)
{
    const int count = std::max<int>(doc.GetEntityPointCount(id), 0);
    std::vector<CPoint3D> points(static_cast<std::size_t>(count));
    if (count > 0)
        doc.GetEntityPoints(id, 0, count, points.data());
    return points;
}

// The guide line under the point and the end it lies nearer (1 its start,
// 2 its end); 0, with the failure reason recorded, when there is none.
int PickGuideEnd(CKrdDoc& doc, const CPoint3D& point, int* id)
{
    std::vector<CPoint3D> points { point };
    return PickPathEntityEnd(points, id, &doc);
}

// A guide line's path, taken reversed when it was picked nearer its end.
bool GuidePath(CKrdDoc& doc, const CKrdCmdExec::WarpLine& line, Path& path)
{
    return TakePath(doc, line.id, line.end == kPickedNearEnd, path);
}

double Chord(const Path& path)
{
    return path.IsEmpty()
        ? 0.0
        : std::hypot(path.Last().x - path.First().x, path.Last().y - path.First().y);
}

// The box fractions of a point: 0 along a side of no size.
void BoxFractions(const CKrdCmdExec::WarpBox& box, double x, double y, double* u, double* v)
{
    BoxRelativeCoords(x, y, box.minX, box.minY, box.maxX, box.maxY, u, v, kMapByFraction);
}

// The mapping between two lines: a point's box fractions find it on both
// lines and on the two sides, and the lines' shapes, blended by its height,
// are laid from the start side at the width of the area there.
struct TwoLineMap {
    Path line1;
    Path line2;
    Path startSide;
    Path endSide;
    double length1 = 0.0;
    double length2 = 0.0;
    CKrdCmdExec::WarpBox box;

    // Both lines need a chord: a closed guide line has none to scale by.
    bool IsUsable() const
    {
        return line1.count >= 2 && line2.count >= 2 && length1 > kNoSize && length2 > kNoSize;
    }

    CPoint3D Map(const CPoint3D& point) const
    {
        double u = 0.0;
        double v = 0.0;
        BoxFractions(box, point.x, point.y, &u, &v);
        const CPoint3D a = line1.At(u, v);
        const CPoint3D b = line2.At(u, v);
        const double ax = (a.x - line1.First().x) / length1;
        const double ay = (a.y - line1.First().y) / length1;
        const double bx = (b.x - line2.First().x) / length2;
        const double by = (b.y - line2.First().y) / length2;
        const CPoint3D c = endSide.At(v, u);
        const CPoint3D d = startSide.At(v, u);
        const double s = std::hypot(c.x - d.x, c.y - d.y);
        CPoint3D mapped(
            d.x + s * ((1.0 - v) * ax + v * bx), d.y + s * ((1.0 - v) * ay + v * by), point.z);
        mapped.flag = 0.0;
        return mapped;
    }
};

// How many of an entity's points are mapped: an arrow and a point mark keep
// their last two, a symbol and a picture map only their first and move the
// rest with it.
int MappedCount(int type, int count)
{
    switch (type) {
    case kArrowType:
    case kPointMarkType:
        return std::max(count - 2, 0);
    case kSymbolType:
    case kPictureType:
        return std::min(count, 1);
    default:
        return count;
    }
}

bool MovesWithFirstPoint(int type)
{
    return type == kSymbolType || type == kPictureType;
}

// The ids a command maps: each taken entity, or for a Text Art its members,
// each once.
std::vector<int> MappedEntities(const CKrdDoc& doc, const std::vector<int>& taken)
{
    std::vector<int> ids;
    std::set<int> seen;
    const auto add = [&](int id) {
        const CEntity* entity = doc.GetEntity(id);
        if (entity && !entity->IsErased() && seen.insert(id).second)
            ids.push_back(id);
    };
    for (const int id : taken) {
        if (doc.GetEntityType(id) != kTextArtType) {
            add(id);
            continue;
        }
        const CEntity* art = doc.GetEntity(id);
        const int members = art ? GetTextArtMemberCount(doc, *art) : 0;
        for (int k = 1; k <= members; ++k) {
            if (const CEntity* line = GetTextArtMember(doc, *art, k))
                add(line->GetID());
        }
    }
    return ids;
}

// Maps an entity's points in place by the rule of its kind and recalculates
// its extents. `map` receives the mapped run of points.
template <class Mapper> void MapEntityInPlace(CKrdDoc& doc, int id, Mapper map)
{
    std::vector<CPoint3D> points = StoredPoints(doc, id);
    const int type = doc.GetEntityType(id);
    const int mapped = MappedCount(type, int(points.size()));
    if (mapped == 0)
        return;
    const CPoint3D before = points[0];
    map(points, mapped);
    doc.SetEntityPoints(points.data(), mapped, id, 0, 0);
    if (MovesWithFirstPoint(type) && points.size() > 1) {
        const double dx = points[0].x - before.x;
        const double dy = points[0].y - before.y;
        for (std::size_t i = 1; i < points.size(); ++i)
            points[i].Translate(dx, dy, 0.0);
        doc.SetEntityPoints(&points[1], int(points.size()) - 1, id, 1, 1);
    }
    if (CEntity* entity = doc.GetEntity(id)) {
        entity->RecalcExtents(1, 0);
        entity->InvalidateInViews(nullptr, 0);
    }
}

// Every segment longer than 2 device units at the zoom is cut into pieces
// of about one unit.
std::vector<CPoint3D> Divide(const std::vector<CPoint3D>& points, double zoom)
{
    std::vector<CPoint3D> out;
    if (points.empty())
        return out;
    out.push_back(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const CPoint3D& a = points[i - 1];
        const CPoint3D& b = points[i];
        const double device = std::hypot(b.x - a.x, b.y - a.y) * zoom;
        if (device > 2.0) {
            const int n = int(device + 0.5);
            for (int k = 1; k <= n; ++k) {
                const double f = double(k) / double(n + 1);
                out.emplace_back(
                    a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
            }
        }
        out.push_back(b);
    }
    return out;
}

// The number of points Divide gives, counted without making them (in a
// double, which a segment to a far-away point cannot overflow).
double DividedCount(const std::vector<CPoint3D>& points, double zoom)
{
    double count = points.empty() ? 0.0 : 1.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const CPoint3D& a = points[i - 1];
        const CPoint3D& b = points[i];
        const double device = std::hypot(b.x - a.x, b.y - a.y) * zoom;
        count += device > 2.0 ? std::floor(device + 0.5) + 1.0 : 1.0;
    }
    return count;
}

// The division at a zoom coarse enough that the entity stays within `most`
// points (each step halves the pieces). The zoom is found before anything is
// divided, and halves down to 0 if need be, so a segment to a far-away point
// never makes more than `most` points.
std::vector<CPoint3D> DivideWithin(
    const std::vector<CPoint3D>& points, double zoom, std::size_t most)
{
    while (zoom > 0.0 && !(DividedCount(points, zoom) <= double(most)))
        zoom /= 2.0;
    return Divide(points, zoom);
}

} // namespace

std::vector<int> CKrdCmdExec::TakeSelection(const std::vector<int>& exclude, WarpBox& box)
{
    std::vector<int> taken;
    if (!m_document)
        return taken;
    CKrdDoc& doc = *m_document;
    {
        CEntityWalker walk(
            &doc, doc.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
        while (CEntity* entity = doc.NextWalkEntity()) {
            const int id = entity->GetID();
            if (entity->IsErased() || !(entity->GetMark() & 1)
                || entity->GetTypeCode() > kGroupedTypeOffset
                || std::find(exclude.begin(), exclude.end(), id) != exclude.end())
                continue;
            taken.push_back(id);
        }
    }
    const auto grow = [&](int id) {
        CPoint3D low;
        CPoint3D high;
        // An entity whose extents were never found adds nothing.
        if (!doc.GetEntityExtents(id, &low, &high) || low.x > high.x || low.y > high.y)
            return false;
        box.minX = std::min(box.minX, low.x);
        box.minY = std::min(box.minY, low.y);
        box.maxX = std::max(box.maxX, high.x);
        box.maxY = std::max(box.maxY, high.y);
        return true;
    };
    for (const int id : taken) {
        // A Text Art without extents of its own spans its members.
        if (!grow(id) && doc.GetEntityType(id) == kTextArtType) {
            for (const int member : MappedEntities(doc, { id }))
                grow(member);
        }
    }
    return taken;
}

int CKrdCmdExec::FitSelection(const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 1)
        return 0;
    CKrdDoc& doc = *m_document;
    WarpLine lines[2];
    const int picks = count == 1 ? 1 : 2;
    for (int i = 0; i < picks; ++i) {
        lines[i].end = PickGuideEnd(doc, points[i], &lines[i].id);
        if (lines[i].end == 0)
            return 0;
    }
    WarpBox box;
    const std::vector<int> exclude = { lines[0].id, lines[1].id };
    const std::vector<int> taken = TakeSelection(exclude, box);
    if (taken.empty())
        return 0;
    const int done = picks == 1 ? FitSelectionToLine(lines[0], taken, box)
                                : FitSelectionBetweenLines(lines, taken, box);
    if (done) {
        doc.SetModifiedFlag(TRUE);
        RecordUndoStep(kFitCommand);
    }
    return done;
}

int CKrdCmdExec::FitSelectionToLine(
    const WarpLine& line, const std::vector<int>& taken, const WarpBox& box)
{
    if (!m_document)
        return 0;
    CKrdDoc& doc = *m_document;
    Path path;
    if (!GuidePath(doc, line, path))
        return 0;
    for (const int id : MappedEntities(doc, taken)) {
        CPoint3D low;
        CPoint3D high;
        if (!doc.GetEntityExtents(id, &low, &high))
            continue;
        double u0 = 0.0;
        double u1 = 0.0;
        double unused = 0.0;
        BoxFractions(box, low.x, low.y, &u0, &unused);
        BoxFractions(box, high.x, high.y, &u1, &unused);
        const CPoint3D q0 = path.At(u0, 0.0);
        const CPoint3D q1 = path.At(u1, 0.0);
        double dx = 0.0;
        double dy = 0.0;
        double distance = 0.0;
        double angle = 0.0;
        PointDelta2D(q0, q1, &dx, &dy, &distance);
        VectorAngle(dx, dy, &angle);
        const double width = high.x - low.x;
        const double scale = width > kNoWidth ? distance / width : 1.0;

        SaveForUndo(id);
        if (CEntity* entity = doc.GetEntity(id))
            entity->InvalidateInViews(nullptr, 0);
        MapEntityInPlace(doc, id, [&](std::vector<CPoint3D>& points, int mapped) {
            for (int i = 0; i < mapped; ++i) {
                CPoint3D& p = points[std::size_t(i)];
                p.x = low.x + (p.x - low.x) * scale + (q0.x - low.x);
                p.y = low.y + (p.y - low.y) * scale + (q0.y - box.minY);
                p.flag = 0.0;
            }
            RotatePointsXY(points.data(), mapped, angle, q0);
        });
    }
    return 1;
}

int CKrdCmdExec::FitSelectionBetweenLines(
    const WarpLine (&lines)[2], const std::vector<int>& taken, const WarpBox& box)
{
    if (!m_document)
        return 0;
    CKrdDoc& doc = *m_document;
    TwoLineMap map;
    if (!GuidePath(doc, lines[0], map.line1) || !GuidePath(doc, lines[1], map.line2))
        return 0;
    map.length1 = Chord(map.line1);
    map.length2 = Chord(map.line2);
    map.box = box;
    if (!map.IsUsable())
        return 0;
    map.startSide = MakePath({ map.line1.First(), map.line2.First() });
    map.endSide = MakePath({ map.line1.Last(), map.line2.Last() });

    // Text Art follows the turn from the first line to the second.
    const CPoint3D& p = map.line1.First();
    const CPoint3D& q = map.line2.First();
    const CPoint3D& r = map.line1.Last();
    const bool leftTurn = (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x) > 0.0;
    const std::vector<int> mapped = MappedEntities(doc, taken);
    for (const int id : taken) {
        if (!leftTurn || doc.GetEntityType(id) != kTextArtType)
            continue;
        const double width = doc.GetEntityLineThickness(id);
        const double whole = double(int(width + 0.05));
        SaveForUndo(id);
        doc.SetEntityLineThickness(
            id, std::fabs(width - whole) >= 1e-6 ? width - 0.11 : width + 0.11);
    }
    for (const int id : mapped) {
        SaveForUndo(id);
        if (CEntity* entity = doc.GetEntity(id))
            entity->InvalidateInViews(nullptr, 0);
        MapEntityInPlace(doc, id, [&](std::vector<CPoint3D>& points, int count) {
            for (int i = 0; i < count; ++i)
                points[std::size_t(i)] = map.Map(points[std::size_t(i)]);
        });
    }
    return 1;
}

int CKrdCmdExec::FitSelectionToPatch(const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 4)
        return 0;
    CKrdDoc& doc = *m_document;
    CViewPort* view = doc.GetActiveView();

    WarpLine first;
    first.end = PickGuideEnd(doc, points[0], &first.id);
    if (first.end == 0)
        return 0;
    int sides[3] = { -1, -1, -1 };
    for (int i = 0; i < 3; ++i) {
        sides[i] = PickPathEntity(doc, points[i + 1]);
        if (sides[i] <= 0) {
            GetAppContext().SetCommandErrorId(kNoPathLineMessage);
            return 0;
        }
        // A group stands for its first member.
        if (const auto* group = dynamic_cast<const CGroup*>(doc.GetEntity(sides[i]))) {
            const std::vector<int>& members = group->GetMemberIDs();
            if (members.empty())
                return 0;
            sides[i] = members.front();
        }
    }

    TwoLineMap map;
    if (!GuidePath(doc, first, map.line1) || map.line1.count < 2)
        return 0;
    const CPoint3D p = map.line1.First();
    const CPoint3D q = map.line1.Last();
    const auto distance
        = [](const CPoint3D& a, const CPoint3D& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    bool haveStart = false;
    bool haveEnd = false;
    bool haveOpposite = false;
    for (const int side : sides) {
        Path taken;
        if (!TakePath(doc, side, false, taken) || taken.count < 2)
            return 0;
        std::vector<CPoint3D> line = taken.Points();
        const CPoint3D head = line.front();
        const CPoint3D tail = line.back();
        if (distance(head, p) <= kTouchDistance || distance(tail, p) <= kTouchDistance) {
            if (distance(head, p) > kTouchDistance)
                std::reverse(line.begin(), line.end());
            map.startSide = MakePath(line);
            haveStart = true;
        } else if (distance(head, q) <= kTouchDistance || distance(tail, q) <= kTouchDistance) {
            if (distance(head, q) > kTouchDistance)
                std::reverse(line.begin(), line.end());
            map.endSide = MakePath(line);
            haveEnd = true;
        } else {
            if (distance(tail, p) < distance(head, p))
                std::reverse(line.begin(), line.end());
            map.line2 = MakePath(line);
            haveOpposite = true;
        }
    }
    if (!haveStart || !haveEnd || !haveOpposite)
        return 0;
    map.length1 = Chord(map.line1);
    map.length2 = Chord(map.line2);
    if (!map.IsUsable())
        return 0;

    WarpBox box;
    const std::vector<int> exclude = { first.id, sides[0], sides[1], sides[2] };
    std::vector<int> taken = TakeSelection(exclude, box);
    // Text Art keeps its members by the ids that follow its own: members
    // made anew would lose it, so Text Art stays as it is here.
    taken.erase(std::remove_if(taken.begin(), taken.end(),
                    [&](int id) { return doc.GetEntityType(id) == kTextArtType; }),
        taken.end());
    if (taken.empty())
        return 0;
    map.box = box;
    const double zoom = ViewPortOf(view).GetZoomFactor();

    for (const int id : taken) {
        CEntity* entity = doc.GetEntity(id);
        if (!entity)
            continue;
        const int type = doc.GetEntityType(id);
        std::vector<CPoint3D> stored = StoredPoints(doc, id);
        CDrawEntity params(&doc);
        std::vector<CPoint3D> scratch(std::max<std::size_t>(stored.size(), 1));
        doc.GetEntityData(id, &params, scratch.data(), nullptr, nullptr);

        std::vector<CPoint3D> outline;
        const int mappedCount = MappedCount(type, int(stored.size()));
        if (MovesWithFirstPoint(type)) {
            outline = stored;
            if (!outline.empty()) {
                const CPoint3D before = outline[0];
                outline[0] = map.Map(outline[0]);
                for (std::size_t i = 1; i < outline.size(); ++i)
                    outline[i].Translate(outline[0].x - before.x, outline[0].y - before.y, 0.0);
            }
        } else {
            const bool generated = IsGeneratedKind(type);
            std::vector<CPoint3D> run = generated
                ? EntityPathOutline(doc, id)
                : std::vector<CPoint3D>(stored.begin(), stored.begin() + mappedCount);
            const std::vector<CPoint3D> kept = generated
                ? std::vector<CPoint3D>()
                : std::vector<CPoint3D>(stored.begin() + mappedCount, stored.end());
            const bool line = generated || type == kLineType;
            const std::size_t most = line ? kMostLinePoints : kMostPoints - kept.size();
            for (const CPoint3D& point : DivideWithin(run, zoom, most))
                outline.push_back(map.Map(point));
            outline.insert(outline.end(), kept.begin(), kept.end());
            // A generated outline is a line from now on.
            if (generated)
                params.SetTypeCode(BYTE(kLineType));
        }
        if (outline.empty())
            continue;

        entity->InvalidateInViews(nullptr, 0);
        const int before = doc.GetNextEntityID();
        if (!doc.AddEntityChunked(&params, "", outline.data(), int(outline.size())))
            continue;
        const BYTE fill = entity->GetFillKind();
        const auto* draw = dynamic_cast<const CDrawEntity*>(entity);
        for (int made = before; made < doc.GetNextEntityID(); ++made) {
            CEntity* piece = doc.GetEntity(made);
            if (!piece)
                continue;
            doc.SetEntityFillMode(made, fill);
            if (draw) {
                doc.SetEntity3DEffect(made, draw->Get3DEffect());
                doc.SetEntity3DEffectColor(made, draw->Get3DEffectColor(0), 0);
                doc.SetEntity3DEffectColor(made, draw->Get3DEffectColor(1), 1);
                doc.SetEntity3DEffectValue(made, draw->Get3DEffectValue());
                doc.SetEntity3DEffectOffsetX(made, draw->Get3DEffectOffsetX());
                doc.SetEntity3DEffectOffsetY(made, draw->Get3DEffectOffsetY());
                doc.SetEntity3DEffectOption(made, draw->Get3DEffectOption());
            }
            doc.SetEntityDeleted(made, 2);
            piece->InvalidateInViews(nullptr, 0);
        }
        // Erased with an undo record rather than deleted for good.
        doc.SetEntityDeleted(id, 1);
    }
    doc.RebuildSelection();
    doc.SetModifiedFlag(TRUE);
    RecordUndoStep(kPatchCommand);
    return 1;
}
