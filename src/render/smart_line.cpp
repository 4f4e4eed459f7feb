// Smart-line drawing: the band, Road's centre lines, the stations that thin
// the path to one per pattern length, the pieces, the chain links and the
// custom patterns.
#include "render/smart_line.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/constants.h"
#include "geometry/offset_polyline.h"
#include "geometry/shape_boxes.h"
#include "geometry/smart_line_pieces.h"
#include "geometry/smart_line_size.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector3.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/render_view.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws a line as a repeated pattern along a path. DrawSmartLine copies the points, tessellates
// curves, draws the edge lines some types have, thins the path to stations at least a pattern
// length apart and lays pieces between them. Chains get links in place of pieces, and custom types
// go to DrawCustomSmartLine, which places and draws a working copy of a pattern entity. Edges come
// before thinning, because thinning overwrites the path. Colour and thickness go into the shared
// line settings and are not put back.
constexpr int kRoad = 1;
constexpr int kRailroad = 2;
constexpr int kFilm = 4;
constexpr int kPulse = 5;
constexpr int kChain = 7;
constexpr int kPeople = 9;
constexpr int kEllipseCommand = 10200;
constexpr int kLinkSteps = 6;
constexpr int kCornerLinkSteps = 7;
constexpr double kSweepStartDistance = 1e-15;

// Whole pieces of `pitch` along `length`, bounded as dashes are: a stretch
// longer than kMaxDashSteps pieces (a far-away point) leaves the rest
// undrawn instead of laying pieces for minutes. Not a number gives none.
int PieceCount(double length, double pitch)
{
    if (!(pitch > 0.0))
        return 0;
    const double pieces = length / pitch;
    if (!(pieces >= 1.0))
        return 0;
    // Compared as a double first, since converting a huge or infinite quotient to int is
    // undefined. A length of 10 with a pitch of 3 gives 3 pieces, and the last unit stays empty.
    return pieces < kMaxDashSteps ? int(pieces) : kMaxDashSteps;
}

// The count is passed apart from the vector, which may hold more points than are valid. A count
// under 2, as from a failed LinkPath, draws nothing.
void Draw(CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& points, int count)
{
    if (count >= 2)
        DrawClippedPolyline(dc, view, points.data(), count, kExactTransform);
}

// Keeps the first point and each later point at least `width` from the
// last one kept; z of the later points becomes 0.
int ThinToStations(std::vector<CPoint3D>& path, int count, double width)
{
    if (count < 1)
        return 0;
    // Works in place, as the write position does not pass the read position. With width 5, points
    // at x = 0, 2, 4, 6, 12 leave 0, 6, 12. A last point too near the station before it is
    // dropped.
    int kept = 1;
    for (int i = 1; i < count; ++i) {
        CPoint3D p = path[std::size_t(i)];
        p.z = 0.0;
        if (PointDistance3D(path[std::size_t(kept - 1)], p) >= width)
            path[std::size_t(kept++)] = p;
    }
    return kept;
}

bool IsClosedPath(const std::vector<CPoint3D>& path, int count)
{
    // Two equal points alone do not make a closed path.
    return count > 2 && SameXY(path[0], path[std::size_t(count - 1)]);
}

// The link's ellipse about `centre` along `angle`, tessellated.
int LinkPath(std::vector<CPoint3D>& path, const CPoint3D& centre, double angle, double a, double b,
    int steps)
{
    // Three points define the ellipse: the centre, the end of the half-axis a along the angle, and
    // the end of the half-axis b a quarter turn further. At angle 0 these are the centre, the
    // centre plus (a, 0) and the centre plus (0, b).
    path.assign(3, CPoint3D());
    path[0] = CPoint3D(centre.x, centre.y, 0.0);
    path[1] = CPoint3D(centre.x + a * std::cos(angle), centre.y + a * std::sin(angle), 0.0);
    path[2] = CPoint3D(
        centre.x + b * std::cos(angle + kPi / 2), centre.y + b * std::sin(angle + kPi / 2), 0.0);
    int n = 3;
    // n goes in as the 3 defining points and comes back as the number of points on the outline. On
    // failure the 0 returned makes Draw and SweepWire draw nothing.
    if (!NormalizeEllipseDefinition(kEllipseCommand, path, &n)
        || !GenerateEllipsePoints(2, path, &n, steps))
        return 0;
    for (int i = 0; i < n; ++i)
        path[std::size_t(i)].z = 0.0;
    return n;
}

// Turns the path about `centre` so that its plane stands on the stretch's
// right-hand normal.
void StandUpright(std::vector<CPoint3D>& path, int count, const CPoint3D& centre, double angle)
{
    // The link lies flat, with its normal along z, and the rotation carries that normal onto the
    // stretch's right-hand side. At angle 0 this is (0, -1, 0), so the link then stands in the x-z
    // plane.
    const double zAxis[3] = { 0.0, 0.0, 1.0 };
    const double normal[3] = { std::sin(angle), -std::cos(angle), 0.0 };
    double m[9];
    Mat3RotationBetween(zAxis, normal, m);
    for (int i = 0; i < count; ++i) {
        CPoint3D& p = path[std::size_t(i)];
        // All three offsets are taken before p is written, since each new coordinate needs the old
        // three.
        const double d[3] = { p.x - centre.x, p.y - centre.y, p.z - centre.z };
        p.x = centre.x + m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
        p.y = centre.y + m[3] * d[0] + m[4] * d[1] + m[5] * d[2];
        p.z = centre.z + m[6] * d[0] + m[7] * d[1] + m[8] * d[2];
    }
}

void Direction(const CPoint3D& from, const CPoint3D& to, double* d)
{
    d[0] = to.x - from.x;
    d[1] = to.y - from.y;
    d[2] = to.z - from.z;
    // Coincident points leave a zero vector instead of dividing by zero.
    const double length = std::sqrt(DotProduct3(d, d));
    if (length > 0.0)
        for (int i = 0; i < 3; ++i)
            d[i] /= length;
}

// Slides each ring point along `d` onto the plane through `p` with normal `n`.
bool SlideRing(std::vector<CPoint3D>& ring, const CPoint3D& p, const double* n, const double* d)
{
    // Zero means that d runs parallel to the plane, so a point moved along it would not reach the
    // plane.
    const double nd = DotProduct3(n, d);
    if (nd == 0.0)
        return false;
    for (CPoint3D& f : ring) {
        const double fp[3] = { p.x - f.x, p.y - f.y, p.z - f.z };
        // t is the distance along d at which the point meets the plane. With n and d both (1, 0,
        // 0), p.x = 5 and f.x = 2, t is 3 and the point moves to x = 5.
        const double t = DotProduct3(fp, n) / nd;
        f.x += t * d[0];
        f.y += t * d[1];
        f.z += t * d[2];
    }
    return true;
}

// A wire of radius r swept along the closed path (its last point equal to
// the first): a ring at every path point, then the lengthwise lines.
bool SweepWire(CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& path, int count,
    double r, int divisions)
{
    if (count < 3)
        return false;
    // Takes the first point that is really apart from path[0], as repeated points give no
    // direction. If there is none, d0 stays zero and the first SlideRing fails.
    double d0[3] = { 0.0, 0.0, 0.0 };
    for (int i = 1; i < count; ++i)
        if (PointDistance3D(path[0], path[std::size_t(i)]) > kSweepStartDistance) {
            Direction(path[0], path[std::size_t(i)], d0);
            break;
        }
    const double zAxis[3] = { 0.0, 0.0, 1.0 };
    double m[9];
    Mat3RotationBetween(zAxis, d0, m);
    // One point more than the divisions: the last repeats the first and closes the circle.
    std::vector<CPoint3D> ring(std::size_t(divisions + 1));
    for (int j = 0; j <= divisions; ++j) {
        const double a = kTwoPi * j / divisions;
        const double local[3] = { r * std::cos(a), r * std::sin(a), 0.0 };
        // The circle has z 0 before the turn, so the matrix's third column is left out.
        ring[std::size_t(j)] = CPoint3D(path[0].x + m[0] * local[0] + m[1] * local[1],
            path[0].y + m[3] * local[0] + m[4] * local[1],
            path[0].z + m[6] * local[0] + m[7] * local[1]);
    }
    // The path is closed, so its last stretch meets the first at path[0]. The first ring is put on
    // the plane halfway between their directions, as at a corner.
    double last[3];
    Direction(path[std::size_t(count - 2)], path[std::size_t(count - 1)], last);
    double n0[3] = { d0[0], d0[1], d0[2] };
    AddAndNormalize3(n0, last);
    if (!SlideRing(ring, path[0], n0, d0))
        return false;
    std::vector<std::vector<CPoint3D>> rings { ring };
    for (int k = 1; k + 1 < count; ++k) {
        double in[3], out[3];
        Direction(path[std::size_t(k - 1)], path[std::size_t(k)], in);
        Direction(path[std::size_t(k)], path[std::size_t(k + 1)], out);
        double n[3] = { in[0], in[1], in[2] };
        AddAndNormalize3(n, out);
        // The ring slides on from the previous path point along the incoming stretch, onto the
        // plane that halves the corner. Both stretches then share one ring, and the wire has no
        // gap there.
        if (!SlideRing(ring, path[std::size_t(k)], n, in))
            return false;
        rings.push_back(ring);
    }
    // The path ends where it began, so its last ring is the first one again.
    rings.push_back(rings.front());
    for (const std::vector<CPoint3D>& r0 : rings)
        Draw(dc, view, r0, int(r0.size()));
    // Line j joins point j of successive rings, which works because sliding keeps the order of the
    // points.
    std::vector<CPoint3D> line(rings.size());
    for (int j = 0; j <= divisions; ++j) {
        for (std::size_t k = 0; k < rings.size(); ++k)
            line[k] = rings[k][std::size_t(j)];
        Draw(dc, view, line, int(line.size()));
    }
    return true;
}

// The offset of the path to the left at `distance`, drawn when it exists.
void DrawOffset(CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& path, int count,
    bool closed, double distance, bool dashed)
{
    std::vector<CPoint3D> edge;
    // A failed offset is left out without a message to the caller.
    if (!OffsetPolyline(path.data(), count, edge, closed ? 1 : 0, distance) || edge.size() < 2)
        return;
    if (dashed)
        DrawDashedPolyline(dc, view, edge.data(), int(edge.size()));
    else
        Draw(dc, view, edge, int(edge.size()));
}

} // namespace

CKrdDoc* SmartLineDocument(const CViewPort* view)
{
    return ViewDocument(view);
}

CEntity* FindSmartLinePattern(const CKrdDoc* document, int type)
{
    if (!document || !IsCustomSmartLineType(type))
        return nullptr;
    const std::vector<int>& ids = document->GetSmartLinePatternIDs();
    // Has to come before size() - 1 below, which would wrap round for an empty list.
    if (ids.empty())
        return nullptr;
    // Types beyond the list take its last pattern: with 3 ids, the type 7 above the first custom
    // one gets index 2.
    const std::size_t index
        = std::min<std::size_t>(std::size_t(type - kFirstCustomSmartLineType), ids.size() - 1);
    return ids[index] > 0 ? document->GetEntity(ids[index]) : nullptr;
}

void GetSmartLinePatternSize(
    const CKrdDoc* document, int type, double* width, double* height, double scale)
{
    // The source holds a pointer to extents, so both live until the call at the end. Without a
    // pattern customExtents is left as it was constructed, and without a document so is the
    // drawing unit.
    SmartLinePatternSource source;
    CBox3D extents;
    if (document)
        source.drawingUnit = document->GetDrawingUnit();
    if (const CEntity* pattern = FindSmartLinePattern(document, type)) {
        pattern->GetExtents(extents.min, extents.max);
        source.customExtents = &extents;
    }
    GetSmartLinePatternSize(source, type, width, height, scale);
}

void GetSmartLineStrokeCount(int type, int* count)
{
    if (!IsCustomSmartLineType(type)) {
        *count = GetBuiltInSmartLineStrokeCount(type);
        return;
    }
    const CKrdDoc* document = GetAppContext().GetActiveDocument();
    const auto* pattern = dynamic_cast<const CGroup*>(FindSmartLinePattern(document, type));
    // A document with an empty pattern list counts as one stroke. Otherwise the count is the
    // members of the group, or 0 when the pattern is missing or is not a group.
    if (document && document->GetSmartLinePatternIDs().empty())
        *count = 1;
    else
        *count = pattern ? int(pattern->GetMemberIDs().size()) : 0;
}

// Replaces the definition points of a curve by points along it and updates the count. Lines and
// stars are already paths and stay as they are. Of the callers' types, one not listed returns 0,
// and the callers then draw nothing.
int TessellateSmartLinePoints(
    const CViewPort* view, int entityType, std::vector<CPoint3D>& points, int* count)
{
    const double zoom = ViewPortOf(view).GetZoomFactor();
    switch (entityType) {
    case kLineType:
    case kStarType:
        return 1;
    case kEllipseType:
    case kEllipseArcType:
        GenerateEllipsePoints(entityType, points, count, 18);
        return 1;
    case kCurveType:
        GenerateCurvePoints(points, count, nullptr, 200);
        return 1;
    case kBezierType:
        GenerateBezierPoints(zoom, points, count);
        return 1;
    case kBezierCurveType:
        GenerateBezierCurvePoints(zoom, points, count, kSmoothBezierChain);
        return 1;
    case kCircleArcType:
        GenerateCircleArcPoints(points, count, 18);
        return 1;
    case kNewBezierType:
        GenerateBezierCurvePoints(zoom, points, count, kPiecewiseBezier);
        return 1;
    default:
        return 0;
    }
}

// For a custom type the stroke is a member of the pattern group, found by its position, and its
// points are copied out and placed. Built-in types are built by the geometry code from height and
// width, which a custom piece does not use.
int BuildSmartLinePiece(int type, int stroke, std::vector<CPoint3D>& out, int* count,
    const CPoint3D& position, double height, double width, double angle)
{
    if (!IsCustomSmartLineType(type))
        return BuildBuiltInSmartLinePiece(type, stroke, out, count, position, height, width, angle);
    const CKrdDoc* document = GetAppContext().GetActiveDocument();
    const auto* pattern = dynamic_cast<const CGroup*>(FindSmartLinePattern(document, type));
    if (!pattern)
        return 0;
    // Members count from ids of 1 up; a pattern of fewer strokes gives none.
    int n = 0;
    int index = 0;
    for (int id : pattern->GetMemberIDs()) {
        if (id < 1)
            continue;
        // Skipped ids do not use up an index: with ids 0, 12, 15, stroke 1 is 15.
        if (index++ != stroke)
            continue;
        if (const CEntity* member = document->GetEntity(id)) {
            n = std::max<int>(member->GetPointCount(), 0);
            // The buffer grows but does not shrink, as callers reuse it from piece to piece; count
            // tells how much of it is valid.
            if (out.size() < std::size_t(n))
                out.resize(std::size_t(n));
            n = std::max(member->GetPoints(out.data(), n, 0), 0);
        }
        break;
    }
    CPoint3D min, max;
    // The extents are those of the whole group, not of this stroke, so the strokes keep their
    // places relative to one another. The middle of the left side goes to position: for extents
    // (2, 0)-(6, 4) and position (10, 10) the shift is (8, 8).
    pattern->GetExtents(min, max);
    PlaceSmartLinePiece(
        out.data(), n, position.x - min.x, position.y - (min.y + max.y) / 2, position, angle);
    *count = n;
    // Also returned when the stroke was not found; the count is then 0 and Draw passes over it.
    return 1;
}

int DrawChainSegmentLinks(CDC* dc, const CViewPort* view, CPoint3D start, CPoint3D end,
    double halfLength, double halfHeight, CPoint3D* lastLinkEnd, int flat)
{
    double angle = 0.0;
    VectorAngle(end.x - start.x, end.y - start.y, &angle);
    start.z = 0.0;
    end.z = 0.0;
    const double a = halfLength;
    const double r = a / 6;
    // Neighbouring links overlap by two wire radii so that they hook into each other. With a = 6,
    // r is 1 and pitch is 10 for links 12 long, and a stretch of 25 gets 2 links, centred 0 and 10
    // from its start.
    const double pitch = 2 * (a - r);
    const double length = PointDistance3D(start, end);
    const int n = PieceCount(length, pitch);
    if (n < 1)
        return 0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const CPoint3D lastCentre(start.x + (n - 1) * pitch * c, start.y + (n - 1) * pitch * s, 0.0);
    // Where the corner link that follows begins, set before any link is drawn. With a = 6 and two
    // links it lies 1 beyond the last centre, 11 from the start. A stretch too short for a link
    // leaves it untouched.
    if (lastLinkEnd)
        *lastLinkEnd
            = CPoint3D(lastCentre.x + (a / 2 - 2 * r) * c, lastCentre.y + (a / 2 - 2 * r) * s, 0.0);
    std::vector<CPoint3D> path;
    for (int k = 0; k < n; ++k) {
        const CPoint3D centre(start.x + k * pitch * c, start.y + k * pitch * s, 0.0);
        const int count = LinkPath(path, centre, angle, a, halfHeight, kLinkSteps);
        if (flat) {
            Draw(dc, view, path, count);
            continue;
        }
        // Every second link stands on edge, so that it passes through its flat neighbours.
        if (k % 2 == 1)
            StandUpright(path, count, centre, angle);
        if (!SweepWire(dc, view, path, count, r, 12))
            return 0;
    }
    return 1;
}

int DrawChainCornerLink(CDC* dc, const CViewPort* view, CPoint3D from, CPoint3D to,
    double halfLength, double halfHeight, int upright, int flat)
{
    double angle = 0.0;
    VectorAngle(to.x - from.x, to.y - from.y, &angle);
    const double distance = PointDistance3D(from, to);
    // Links the end of one stretch to the start of the next. Over a short gap the half-axis
    // shrinks to the distance, 4 instead of 6 for points 4 apart, and the wire radius, a sixth of
    // it, shrinks too.
    const double a = std::min(halfLength, distance);
    const CPoint3D centre((from.x + to.x) / 2, (from.y + to.y) / 2, 0.0);
    std::vector<CPoint3D> path;
    const int count = LinkPath(path, centre, angle, a, halfHeight, kCornerLinkSteps);
    if (flat) {
        Draw(dc, view, path, count);
        return 1;
    }
    if (upright)
        StandUpright(path, count, centre, angle);
    SweepWire(dc, view, path, count, a / 6, 15);
    return 1;
}

CEntity* PlaceCustomPatternCopy(
    int type, const CPoint3D& position, double /*height*/, double /*width*/, double angle)
{
    CKrdDoc* document = GetAppContext().GetActiveDocument();
    CEntity* pattern = FindSmartLinePattern(document, type);
    if (!pattern)
        return nullptr;
    // The pattern is kept erased between uses and is brought back while it is copied; each way out
    // below has to erase it again.
    pattern->SetErased(FALSE);
    // The working copy is looked up as the pattern's undo copy and reused, so a long line does not
    // duplicate the pattern for each piece. When there is none, the pattern is duplicated, and a
    // spare is made of that copy.
    CEntity* working = pattern->GetUndoCopyID() >= 0 ? pattern->GetUndoCopy() : nullptr;
    if (!working) {
        const int workingID = pattern->Duplicate(pattern->GetOwnerID());
        working = workingID > 0 ? document->GetEntity(workingID) : nullptr;
        if (!working) {
            pattern->SetErased(TRUE);
            return nullptr;
        }
        const int spareID = working->Duplicate(working->GetOwnerID());
        if (CEntity* spare = spareID > 0 ? document->GetEntity(spareID) : nullptr)
            spare->SetErased(TRUE);
    } else if (working->GetUndoCopy()) {
        // Move and TransformPoints below change the working copy itself. Its points are first
        // taken back from its own undo copy, or each placement would add to the one before.
        working->CopyPointsFrom(working->GetUndoCopyID());
    }
    working->SetErased(TRUE);
    pattern->SetErased(TRUE);
    CPoint3D min, max;
    pattern->GetExtents(min, max);
    // The middle of the left side is moved to position first and the turn is made about that point
    // after, so it stays there.
    working->Move(CPoint3D(position.x - min.x, position.y - (min.y + max.y) / 2, 0.0), 1);
    working->TransformPoints(RotationZAboutPoint(position, angle), 0, 0);
    // Later calls can return this same entity at another place, so it must be drawn before the
    // next placement.
    return working;
}

// A mix in which a second stroke over a pixel takes the first away, as
// rubber bands are drawn.
bool IsSelfInverseMix(const CDC* dc)
{
    // Without a context the mix counts as plain copying.
    const int mix = dc ? dc->GetROP2() : R2_COPYPEN;
    return mix == R2_NOTXORPEN || mix == R2_XORPEN || mix == R2_NOT;
}

// A Road's edges (h / 2 either side) and centre lines (h / 30 either side)
// in such a mix: lines closer than a device unit fall on the same pixels and
// would take each other away (at a small scale every one of them does), so
// each group of them is drawn once, and the road stays visible.
void DrawRoadOnce(CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& path,
    const std::vector<CPoint3D>& reversed, int count, bool closed, double h)
{
    const double zoom = ViewPortOf(view).GetZoomFactor();
    // The size of a device unit in the world; a zoom of zero or less falls back to 1.
    const double unit = zoom > 0.0 ? 1.0 / zoom : 1.0;
    const double offsets[] = { -h / 2, -h / 30, h / 30, h / 2 };
    double last = 0.0;
    bool any = false;
    for (const double offset : offsets) {
        // The distance is taken from the last line drawn, not the last one passed over. For h = 30
        // and a unit of 4 the offsets are -15, -1, 1, 15: 1 is only 2 from -1 and is left out, and
        // three lines remain.
        if (any && offset - last < unit)
            continue;
        // A lone group spanning zero draws the path itself.
        double at = offset;
        // In the same example -1 is nearer to the path than half a unit, so the path is drawn
        // instead. With a unit of 40, -15 already becomes the path and the other three fall away,
        // leaving one line.
        if (offset < 0 && -offset < unit / 2)
            at = 0.0;
        last = offset;
        any = true;
        if (at > 0.0)
            DrawOffset(dc, view, path, count, closed, at, false);
        else if (at < 0.0)
            DrawOffset(dc, view, reversed, count, closed, -at, false);
        else
            Draw(dc, view, path, count);
    }
}

int DrawCustomSmartLine(
    int type, int entityType, const CPoint3D* points, int count, CViewPort* view, CDC* dc)
{
    if (!points || count < 2)
        return 0;
    double width = 0.0, height = 0.0;
    GetSmartLinePatternSize(SmartLineDocument(view), type, &width, &height, 1.0);
    std::vector<CPoint3D> path(points, points + count);
    int n = count;
    if (!TessellateSmartLinePoints(view, entityType, path, &n))
        return 0;
    const int stations = ThinToStations(path, n, width);
    // Whole patterns are laid from each station towards the next; a rest shorter than the width
    // stays empty.
    for (int m = 1; m < stations; ++m) {
        const CPoint3D& a = path[std::size_t(m - 1)];
        const CPoint3D& b = path[std::size_t(m)];
        double angle = 0.0;
        VectorAngle(b.x - a.x, b.y - a.y, &angle);
        const int pieces = PieceCount(PointDistance3D(a, b), width);
        for (int k = 0; k < pieces; ++k) {
            const CPoint3D at(
                a.x + k * width * std::cos(angle), a.y + k * width * std::sin(angle), 0.0);
            // Drawn at once, because the next placement moves the same working copy.
            if (CEntity* copy = PlaceCustomPatternCopy(type, at, height, width, angle))
                copy->Draw(dc, view, 0, 1);
        }
    }
    return 1;
}

void LaySmartLinePieces(CDC* dc, const CViewPort* view, int type, int strokes,
    const std::vector<CPoint3D>& path, int stations, bool closed, double width, double height,
    int flat,
    const std::function<void(int stroke, const std::vector<CPoint3D>& piece, int count)>& draw)
{
    const auto& factors = SmartLinePulseFactors();
    std::vector<CPoint3D> piece;
    // A stroke is laid along the whole path before the next one starts, so draw can change the
    // settings by stroke number.
    for (int s = 0; s < strokes; ++s) {
        if (IsSmartLineStrokeSkipped(type, s))
            continue;
        // Carries the end of the last link from one stretch to the corner link that opens the
        // next.
        CPoint3D linkEnd;
        for (int m = 1; m < stations; ++m) {
            const CPoint3D a = path[std::size_t(m - 1)];
            const CPoint3D b = path[std::size_t(m)];
            double angle = 0.0;
            VectorAngle(b.x - a.x, b.y - a.y, &angle);
            const int pieces = PieceCount(PointDistance3D(a, b), width);
            if (pieces < 1)
                continue;
            if (type == kChain) {
                if (m > 1)
                    DrawChainCornerLink(dc, view, linkEnd, a, width / 2, height / 2, 1, flat);
                DrawChainSegmentLinks(dc, view, a, b, width / 2, height / 2, &linkEnd, flat);
                // On a closed path one more corner link leads from the last stretch back to the
                // first station.
                if (closed && m == stations - 1)
                    DrawChainCornerLink(dc, view, linkEnd, path[0], width / 2, height / 2, 1, flat);
                continue;
            }
            for (int k = 0; k < pieces; ++k) {
                const CPoint3D at(
                    a.x + k * width * std::cos(angle), a.y + k * width * std::sin(angle), 0.0);
                // The pulse heights run through the factors in turn and start again at the first
                // one on each stretch, since k does.
                const double h = type == kPulse
                    ? height * factors[std::size_t(k % kPulseFactorCount)]
                    : height;
                int count = 0;
                if (BuildSmartLinePiece(type, s, piece, &count, at, h, width, angle))
                    draw(s, piece, count);
            }
        }
    }
}

int DrawSmartLine(int type, int entityType, const CPoint3D* points, int count, CViewPort* view,
    CDC* dc, double scale, int /*spare*/, int flat)
{
    if (!points || count < 2)
        return 0;
    // Custom patterns keep their own size: neither scale nor flat is passed on.
    if (IsCustomSmartLineType(type))
        return DrawCustomSmartLine(type, entityType, points, count, view, dc);
    double w = 0.0, h = 0.0;
    GetSmartLinePatternSize(SmartLineDocument(view), type, &w, &h, scale);
    // The path holds however many points the tessellation gives.
    std::vector<CPoint3D> path(points, points + count);
    int n = count;
    if (!TessellateSmartLinePoints(view, entityType, path, &n))
        return 0;
    // Asked before thinning, which may drop the last point and with it the match with the first.
    const bool closed = IsClosedPath(path, n);
    LineSettings& settings = CurrentLineSettings();
    if (type >= kRoad && type <= kPulse) {
        std::vector<CPoint3D> reversed(path.begin(), path.begin() + n);
        ReversePoints(reversed.data(), n);
        settings.drawColour = GetAppContext().GetPaperColor();
        if (type == kRailroad)
            settings.lineThickness = 0.5;
        if (type == kFilm)
            settings.lineThickness = 1.0;
        // A pulse has no edges, and a road in a self-inverse mix gets its edges from DrawRoadOnce
        // below; drawn here as well, they would cancel out.
        if (type != kPulse && !(type == kRoad && IsSelfInverseMix(dc))) {
            DrawOffset(dc, view, path, n, closed, h / 2, false);
            // The left side of the reversed path is the right side of the line.
            DrawOffset(dc, view, reversed, n, closed, h / 2, false);
        }
        if (type == kRoad && IsSelfInverseMix(dc)) {
            DrawRoadOnce(dc, view, path, reversed, n, closed, h);
        } else if (type == kRoad) {
            DrawOffset(dc, view, path, n, closed, h / 30, false);
            // Of the two centre lines, this one takes the dash pattern of the current settings.
            DrawOffset(dc, view, reversed, n, closed, h / 30, true);
        }
    }
    // From here on the path holds stations, not the full curve, so the edges and centre lines have
    // to be drawn before this.
    const int stations = ThinToStations(path, n, w);
    int strokes = 1;
    GetSmartLineStrokeCount(type, &strokes);
    // A road consists of its edges and centre lines and has no pieces to lay.
    if (type == kRoad)
        return 1;
    LaySmartLinePieces(dc, view, type, strokes, path, stations, closed, w, h, flat,
        [&](int stroke, const std::vector<CPoint3D>& piece, int pieceCount) {
            if (type == kRailroad)
                settings.lineThickness = 0.25;
            if (type == kPeople && stroke >= 1)
                settings.lineThickness = 1.0;
            Draw(dc, view, piece, pieceCount);
        });
    return 1;
}

// The choice's thickness is passed as the pattern's scale. Its patterned flag is not looked at
// here; that decision is the caller's.
int DrawPatternedLine(const LineTypeChoice& line, int entityType, const CPoint3D* points, int count,
    const CViewPort* view, CDC* dc)
{
    // The smart-line drawer hands the view on to entity draw slots, which
    // take it unqualified; none of them changes it.
    return DrawSmartLine(line.lineType, entityType, points, count, const_cast<CViewPort*>(view), dc,
        line.thickness, 0, 1);
}
