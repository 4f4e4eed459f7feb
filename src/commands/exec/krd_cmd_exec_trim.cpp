// Trim: one line, arc, circle or ellipse cut where other lines cross it.
#include "commands/exec/exec_lines_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "geometry/arc_definitions.h"
#include "geometry/polygon_tests.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace exec_lines;

namespace {

// Cuts an entity where others cross it, in two ways. Against one line, the first listed entity is
// split at its crossings with the entity under the point, and the pieces are marked or left
// unmarked by a setting. Between two lines, three picks name the entity and two cutters, and the
// stretch between the crossings is left out. Both ways build the pieces first and erase the
// original afterwards, so a failure before that leaves it in place. The geometry helpers work in x
// and y and return crossings with z 0.
constexpr WORD kTrimCommand = 10155;
constexpr WORD kTrimTwoCommand = 10156;
constexpr int kNoTrimmedReason = 64365;
constexpr int kNoCutterReason = 64366;
constexpr int kNoCrossingReason = 64367;
// Narrows the pick of the entity to be cut; the picks of the two cutters pass no such list.
constexpr char kTrimmedKinds[] = { 16, 2, 7, 5, 1, 0 };
constexpr int kPickKindsEditable = 0x8080;
constexpr int kPickLinesCircles = 9;
constexpr double kPickTolerance = 20.0;
constexpr double kSegmentTolerance = 3.0;
// Groups (92) and embedded items and grouped kinds above them.
constexpr int kGroupCode = 92;
// Labels the undo step of TrimBetweenLines, which is not told the command it was called with.
constexpr WORD kTrimBetweenCommand = 10424;
// A piece of Trim no longer than this part of the whole outline has no
// length: what the crossings' rounding leaves beside a cut at a vertex.
constexpr double kNoLengthFraction = 1e-9;

// Exact comparison without a tolerance, z ignored. It tells a closed circle from an open arc and
// drops arcs that would start and end at one place.
bool SamePlanePoint(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y;
}

double AngleOf(const CPoint3D& centre, const CPoint3D& p)
{
    double angle = 0.0;
    VectorAngle(p.x - centre.x, p.y - centre.y, &angle);
    return angle;
}

// The meeting point of the lines through a1-a2 and b1-b2; false when they
// are parallel.
bool LinesMeet(
    const CPoint3D& a1, const CPoint3D& a2, const CPoint3D& b1, const CPoint3D& b2, CPoint3D& out)
{
    // Solves a1 + t * (a2 - a1) against the other line by cross products. For (0, 0)-(10, 0) and
    // (4, -5)-(4, 5), d is 100 and t is 40 / 100 = 0.4, which gives (4, 0). t is not held to 0..1:
    // the point may lie beyond either segment, and the caller has to check that.
    const double dax = a2.x - a1.x, day = a2.y - a1.y;
    const double dbx = b2.x - b1.x, dby = b2.y - b1.y;
    const double d = dax * dby - day * dbx;
    if (std::fabs(d) < 1e-12)
        return false;
    const double t = ((b1.x - a1.x) * dby - (b1.y - a1.y) * dbx) / d;
    out = CPoint3D(a1.x + t * dax, a1.y + t * day, 0.0);
    return true;
}

// The crossing of the line through a-b with the circle nearest `near`.
bool LineMeetsCircle(const CPoint3D& a, const CPoint3D& b, const CPoint3D& centre, double radius,
    const CPoint3D& near, CPoint3D& out)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double dd = dx * dx + dy * dy;
    if (dd == 0.0 || radius <= 0.0)
        return false;
    // Drops a perpendicular from the centre to the line, then goes the same way to both sides of
    // its foot. For the line (0, 0)-(10, 0), centre (5, 3) and radius 5, the foot is (5, 0) and h
    // is 3, so the crossings lie 4 away at (9, 0) and (1, 0).
    const double t0 = ((centre.x - a.x) * dx + (centre.y - a.y) * dy) / dd;
    const CPoint3D foot(a.x + t0 * dx, a.y + t0 * dy, 0.0);
    const double h = PlaneDistance(foot, centre);
    if (h > radius)
        return false;
    // The half chord is divided by the length of a-b because dx and dy are not unit steps: 4 / 10
    // = 0.4 in the example.
    const double s = std::sqrt(radius * radius - h * h) / std::sqrt(dd);
    const CPoint3D p1(foot.x + s * dx, foot.y + s * dy, 0.0);
    const CPoint3D p2(foot.x - s * dx, foot.y - s * dy, 0.0);
    out = PlaneDistance(p1, near) <= PlaneDistance(p2, near) ? p1 : p2;
    return true;
}

// The crossing of two circles nearest `near`.
bool CirclesMeet(const CPoint3D& c1, double r1, const CPoint3D& c2, double r2, const CPoint3D& near,
    CPoint3D& out)
{
    const double d = PlaneDistance(c1, c2);
    // No crossing when the centres coincide, the circles lie apart, or one lies inside the other.
    // Touching circles pass.
    if (d == 0.0 || d > r1 + r2 || d < std::fabs(r1 - r2))
        return false;
    // a is the way from c1 along the centre line to the common chord, h half that chord. Two
    // circles of radius 5 with centres 8 apart give a = 4 and h = 3.
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
    // For touching circles rounding can make the difference slightly negative; the square root
    // would then be NaN.
    const double h = std::sqrt(std::max(r1 * r1 - a * a, 0.0));
    const double ux = (c2.x - c1.x) / d, uy = (c2.y - c1.y) / d;
    const CPoint3D m(c1.x + a * ux, c1.y + a * uy, 0.0);
    const CPoint3D p1(m.x - h * uy, m.y + h * ux, 0.0);
    const CPoint3D p2(m.x + h * uy, m.y - h * ux, 0.0);
    out = PlaneDistance(p1, near) <= PlaneDistance(p2, near) ? p1 : p2;
    return true;
}

// Lets a plane entity count as a line, so that its picked edge can take part in a crossing.
int KindOf(CKrdDoc& doc, int id)
{
    const int type = doc.GetEntityType(id);
    return type == kPlaneType ? kLineType : type;
}

bool IsCurved(int type)
{
    return type == kCircleArcType || type == kEllipseType || type == kBackArcType
        || type == kEllipseArcType;
}

// The index of the segment of the polyline nearest the point, and its
// distance.
int NearestSegment(const std::vector<CPoint3D>& points, const CPoint3D& p, double* distance)
{
    // Fewer than two points leave -1 and the distance 1e300, so a caller's tolerance test fails as
    // well.
    int best = -1;
    double bestDistance = 1e300;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const CPoint3D& a = points[i - 1];
        const CPoint3D& b = points[i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double dd = dx * dx + dy * dy;
        // A segment without length counts as its start point, which avoids a division by zero.
        double t = dd > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / dd : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double d = std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
        // The strict comparison keeps the earlier segment on a tie, for instance at a shared
        // vertex.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i - 1);
        }
    }
    *distance = bestDistance;
    return best;
}

} // namespace

int CKrdCmdExec::Trim(WORD command, CPoint3D* points, int count)
{
    if (command == kTrimCommand || command == kTrimTwoCommand)
        return TrimAgainstLine(command, points, count);
    return TrimBetweenLines(points, count);
}

// The entity to cut comes from the document's list; points[0] serves just to find the cutter. A
// return of 0 means no cut was made. Elliptical arcs are split into two arcs, whereas other kinds
// become polyline pieces taken from the outline.
int CKrdCmdExec::TrimAgainstLine(WORD command, CPoint3D* points, int count)
{
    if (!m_document || !points || count < 1)
        return 0;
    CKrdDoc& doc = *m_document;
    CEntity* trimmed = doc.GetFirstListedEntity();
    // Nothing listed, or only an embedded item or a group: nothing to cut.
    if (!trimmed || trimmed->IsErased() || trimmed->GetTypeCode() >= kGroupCode)
        return 0;
    const int trimmedId = trimmed->GetID();

    CViewPort* view = doc.GetActiveView();
    CPoint3D device;
    // The hit search and the nearest pick work on whole device pixels, so the drawing point is
    // converted first.
    ViewPortOf(view).WorldToDevice(&points[0], &device, 1);
    const int x = int(device.x);
    const int y = int(device.y);
    std::vector<int> hits;
    doc.CollectEntitiesAtPoint(nullptr, x, y, hits, nullptr);
    // An entity does not cut itself.
    std::erase(hits, trimmedId);
    int cutterId = -1;
    doc.PickNearestInList(x, y, hits, &cutterId);
    const CEntity* cutter = cutterId > 0 ? doc.GetEntity(cutterId) : nullptr;
    if (!cutter)
        return 0;

    // Both shapes are reduced to polylines, so one intersection routine serves all kinds of curve.
    // `split` is the outline with the crossings in it, and `cuts` holds their indices in `split`.
    const std::vector<CPoint3D> outline = OutlineOf(doc, *trimmed);
    const std::vector<CPoint3D> cutOutline = OutlineOf(doc, *cutter);
    std::vector<CPoint3D> split;
    std::vector<int> cuts;
    if (outline.size() < 2 || cutOutline.size() < 2
        || !SplitPolylineAtIntersections(outline.data(), int(outline.size()), cutOutline.data(),
            int(cutOutline.size()), split, cuts)
        || cuts.empty())
        return 0;

    // Read while the entity is unchanged; the final redraw needs the area it used to cover.
    CPoint3D oldBox[2];
    doc.GetEntityExtents(trimmedId, &oldBox[0], &oldBox[1]);
    CDrawEntity params(&doc);
    std::vector<CPoint3D> stored(
        static_cast<std::size_t>(std::max<int>(trimmed->GetPointCount(), 1)));
    doc.GetEntityData(trimmedId, &params, stored.data(), nullptr, nullptr);
    const int type = trimmed->GetTypeCode();
    stored = ReadPoints(*trimmed);

    std::vector<int> made;
    int chosen = -1;
    bool whole = true;
    if (type == kEllipseArcType && stored.size() >= 3) {
        // An elliptical arc is cut once, at the last crossing found. Both pieces copy the stored
        // definition and differ in one end: the first ends at the cut, the second starts there.
        const CPoint3D cut = split[std::size_t(cuts.back())];
        std::vector<CPoint3D> first = stored;
        std::vector<CPoint3D> second = stored;
        first[2].x = cut.x, first[2].y = cut.y, first[2].z = cut.z;
        second[1].x = cut.x, second[1].y = cut.y, second[1].z = cut.z;
        // The second piece is not tried when the first fails; whatever is listed in `made` by then
        // is removed below.
        whole = AddPiece(doc, params, type, first, &made)
            && AddPiece(doc, params, type, second, &made);
        if (whole && made.size() == 2) {
            const double a0 = AngleOf(stored[0], stored[1]);
            const double ac = AngleOf(stored[0], cut);
            const double a1 = AngleOf(stored[0], stored[2]);
            chosen = (ac - a0) <= (a1 - ac) ? made[0] : made[1];
        }
    } else {
        double longest = 0.0;
        int from = 0;
        std::vector<int> ends = cuts;
        // The last index closes the final piece. With six split points and cuts at 2 and 4, the
        // pieces run 0-2, 2-4 and 4-5, and neighbours share the cut point.
        ends.push_back(int(split.size()) - 1);
        // A cut at an end of the outline (a circle's start point on the
        // cutter) or two cuts at one place would leave a piece without
        // length: none is made.
        const double shortest = kNoLengthFraction * PolylineLength(split.data(), int(split.size()));
        for (const int to : ends) {
            // A cut at index 0 or a repeated index spans no segment.
            if (to - from < 1) {
                from = to;
                continue;
            }
            std::vector<CPoint3D> piece(split.begin() + from, split.begin() + to + 1);
            // Moved on before the length test, so that a skipped piece is not joined to the next
            // one.
            from = to;
            const double length = PolylineLength(piece.data(), int(piece.size()));
            if (length <= shortest)
                continue;
            std::vector<int> ids;
            if (!AddPiece(doc, params, kLineType, std::move(piece), &ids)) {
                whole = false;
                break;
            }
            made.insert(made.end(), ids.begin(), ids.end());
            // Among equal lengths the later piece counts as the longest.
            if (!ids.empty() && length >= longest) {
                longest = length;
                chosen = ids.front();
            }
        }
    }
    if (!whole || made.empty()) {
        // Nothing of the command stays: the trimmed entity is as it was.
        for (const int id : made)
            doc.SetEntityFlags(id, 0x80);
        doc.DeleteFlaggedEntities(0x80);
        return 0;
    }

    // The trimmed entity goes with an undo record; the pieces are the
    // command's new entities (Trim's own run journals them, Trim Two Lines
    // journals them here), so one Undo brings the entity back.
    trimmed->InvalidateInViews(nullptr, 0);
    doc.SetEntityDeleted(trimmedId, kErased);
    if (command != kTrimCommand)
        for (const int id : made)
            doc.SetEntityDeleted(id, kCreated);
    // With the setting on, the pieces other than `chosen` are marked; with it off, just `chosen`
    // is. For polyline pieces of lengths 3, 8 and 2, `chosen` is the one of 8, so the setting
    // marks 3 and 2.
    const bool shorter = GetAppContext().GetTrimShortEnd() != 0;
    doc.OnSelectionChanged(2, nullptr);
    for (const int id : made) {
        const bool select = shorter ? id != chosen : id == chosen;
        if (CEntity* piece = doc.GetEntity(id))
            piece->SetMark(select ? 1 : 0);
    }
    doc.RebuildSelection();
    doc.OnSelectionChanged(0x81, nullptr);
    trimmed->InvalidateInViews(oldBox, 0);
    // Goes with the test above: where the pieces were not journaled here, no undo step is recorded
    // here either.
    if (command != kTrimCommand)
        RecordUndoStep(command);
    doc.SetModifiedFlag(TRUE);
    return 1;
}

// `point` goes in as the place picked and comes out as the crossing; on a return of 0 it is
// unchanged. Where two crossings exist, the one nearer the pick is taken. Line with line, circle
// with circle, and line with circle or ellipse are handled; other pairs give 0.
int CKrdCmdExec::IntersectAtPick(CPoint3D& point, const TrimPick& pick)
{
    if (!m_document)
        return 0;
    CKrdDoc& doc = *m_document;
    CPoint3D a[2];
    CPoint3D b[2];
    // Two points from the picked segment on, which for a line are that segment's ends.
    doc.GetEntityPoints(pick.trimmedId, pick.trimmedSegment, 2, a);
    doc.GetEntityPoints(pick.cutterId, pick.cutterSegment, 2, b);
    const int ta = KindOf(doc, pick.trimmedId);
    const int tb = KindOf(doc, pick.cutterId);
    CPoint3D out;
    bool found = false;
    if (ta == kLineType && tb == kLineType) {
        found = LinesMeet(a[0], a[1], b[0], b[1], out);
    } else if (ta == kCircleArcType && tb == kCircleArcType) {
        // The picked segment does not matter for a circle: point 0 is its centre, and the distance
        // to point 1 its radius.
        CPoint3D ca[2];
        CPoint3D cb[2];
        doc.GetEntityPoints(pick.trimmedId, 0, 2, ca);
        doc.GetEntityPoints(pick.cutterId, 0, 2, cb);
        found = CirclesMeet(
            ca[0], PlaneDistance(ca[0], ca[1]), cb[0], PlaneDistance(cb[0], cb[1]), point, out);
    } else if ((ta == kLineType && IsCurved(tb)) || (tb == kLineType && IsCurved(ta))) {
        const CPoint3D* line = ta == kLineType ? a : b;
        const int curve = ta == kLineType ? pick.cutterId : pick.trimmedId;
        if (doc.GetEntityType(curve) == kCircleArcType) {
            CPoint3D c[2];
            doc.GetEntityPoints(curve, 0, 2, c);
            found = LineMeetsCircle(line[0], line[1], c[0], PlaneDistance(c[0], c[1]), point, out);
        } else {
            // The ellipse's crossings along the line, the one nearer the
            // pick first; the line is taken long enough to reach across.
            const double length = PlaneDistance(line[0], line[1]);
            if (length > 0.0) {
                CPoint3D lo, hi;
                doc.GetEntityExtents(curve, &lo, &hi);
                // The box diagonal plus the ways to both corners is enough to pass the curve from
                // line[0] in either direction. For a box (0, 0)-(6, 8) and a line starting at (0,
                // 0), that is 10 + 0 + 10 + 1 = 21.
                const double reach = PlaneDistance(lo, hi) + PlaneDistance(line[0], lo)
                    + PlaneDistance(line[0], hi) + 1.0;
                const double ux = (line[1].x - line[0].x) / length;
                const double uy = (line[1].y - line[0].y) / length;
                const CPoint3D p1(line[0].x - reach * ux, line[0].y - reach * uy, 0.0);
                const CPoint3D p2(line[0].x + reach * ux, line[0].y + reach * uy, 0.0);
                // x1 and y1 carry the pick in and the nearer crossing out.
                double x1 = point.x, y1 = point.y, x2 = 0.0, y2 = 0.0;
                const int n = IntersectSegmentWithEntity(p1, p2, x1, y1, x2, y2, curve);
                if (n >= 1 && n <= 2) {
                    out = CPoint3D(x1, y1, 0.0);
                    found = true;
                }
            }
        }
    }
    if (!found)
        return 0;
    point.x = out.x;
    point.y = out.y;
    point.z = 0.0;
    return 1;
}

// points[0] picks the entity to cut, points[1] and points[2] the two cutters. The picks and
// crossings are all settled before the document is changed, so an early return of 0 leaves it as
// it was. A missed pick or crossing also sets an error id that tells which step failed.
int CKrdCmdExec::TrimBetweenLines(CPoint3D* points, int count)
{
    if (!m_document || !points || count < 3)
        return 0;
    CKrdDoc& doc = *m_document;
    CAppContext& app = GetAppContext();
    CViewPort* view = doc.GetActiveView();
    CPoint3D picks[3] = { points[0], points[1], points[2] };

    TrimPick pick;
    if (!doc.PickEntity(view, picks[0], &pick.trimmedId, &pick.trimmedSegment, kPickKindsEditable,
            kPickTolerance, kTrimmedKinds)) {
        app.SetCommandErrorId(kNoTrimmedReason);
        return 0;
    }
    // Copies the trimmed entity and its segment; the third pick then fills in just its own cutter.
    TrimPick second = pick;
    if (!doc.PickEntity(view, picks[1], &pick.cutterId, &pick.cutterSegment, kPickLinesCircles,
            kPickTolerance, nullptr)
        || !doc.PickEntity(view, picks[2], &second.cutterId, &second.cutterSegment,
            kPickLinesCircles, kPickTolerance, nullptr)) {
        app.SetCommandErrorId(kNoCutterReason);
        return 0;
    }
    const int trimmedId = pick.trimmedId;
    CEntity* trimmed = doc.GetEntity(trimmedId);
    if (!trimmed)
        return 0;
    const int type = trimmed->GetTypeCode();
    const std::vector<CPoint3D> stored = ReadPoints(*trimmed);
    const double zoom = ViewPortOf(view).GetZoomFactor();
    const double segmentTolerance = kSegmentTolerance / (zoom > 0.0 ? zoom : 1.0);

    // Each crossing, and for a line the segment it falls on, which must be
    // the one picked.
    CPoint3D cross[2] = { picks[1], picks[2] };
    int segments[2] = { -1, -1 };
    const TrimPick* picksOf[2] = { &pick, &second };
    for (int k = 0; k < 2; ++k) {
        if (!IntersectAtPick(cross[k], *picksOf[k])) {
            app.SetCommandErrorId(kNoCrossingReason);
            return 0;
        }
        if (type == kLineType) {
            double distance = 0.0;
            // The lines were crossed as endless ones, so the crossing must still prove to lie on
            // the picked segment. From here on, both indices of a line equal that segment.
            segments[k] = NearestSegment(stored, cross[k], &distance);
            if (distance > segmentTolerance || segments[k] != pick.trimmedSegment)
                return 0;
        }
    }

    std::vector<int> made;
    int result = 1;
    CPoint3D& i1 = cross[0];
    CPoint3D& i2 = cross[1];
    // A piece that could not be added is left out of `made`, and the remaining ones still go
    // ahead.
    const auto add = [&](int kind, std::vector<CPoint3D> piece) {
        const int id = doc.GetNextEntityID();
        if (doc.AddEntity(kind, piece.data(), int(piece.size()), "") && doc.GetEntity(id))
            made.push_back(id);
    };
    switch (type) {
    case kLineType: {
        // Puts the crossings in the line's own direction, so that i1 ends the first piece and i2
        // starts the last. On (0, 0)-(100, 0) with crossings at x 70 and 30 they are swapped, and
        // 0-30 and 70-100 remain.
        if (segments[1] < segments[0]
            || (segments[1] == segments[0]
                && PlaneDistance(i1, stored[std::size_t(segments[0])])
                    > PlaneDistance(i2, stored[std::size_t(segments[0])]))) {
            std::swap(i1, i2);
            std::swap(segments[0], segments[1]);
        }
        const int n = int(stored.size());
        std::vector<CPoint3D> first(stored.begin(), stored.begin() + segments[0] + 1);
        const CPoint3D& p0 = stored[0];
        // On the first segment a crossing may lie slightly before the start, within the tolerance.
        // Adding it would make a stub running backwards, so i1 must lie on the same side of p0 as
        // i2 does of i1.
        if (segments[0] != 0
            || ((i2.x - i1.x) * (i1.x - p0.x) >= 0.0 && (i2.y - i1.y) * (i1.y - p0.y) >= 0.0))
            first.push_back(i1);
        if (first.size() >= 2)
            add(kLineType, first);
        std::vector<CPoint3D> last { i2 };
        if (segments[1] + 2 == n) {
            const CPoint3D& end = stored[std::size_t(n - 1)];
            // On the last segment the end point is kept just when it lies beyond i2. Otherwise the
            // list holds one point and no last piece is made.
            if ((i2.x - i1.x) * (i2.x - end.x) < 0.0 || (i2.y - i1.y) * (i2.y - end.y) < 0.0)
                last.push_back(end);
        } else {
            // Beyond an inner segment all remaining vertices belong to the last piece.
            last.insert(last.end(), stored.begin() + segments[1] + 1, stored.end());
        }
        if (last.size() >= 2)
            add(kLineType, last);
        break;
    }
    case kEllipseType:
        // A whole ellipse leaves one open piece between the crossings. Stored points 0 and 5 are
        // carried over unchanged, so a shorter definition makes no piece.
        if (stored.size() >= 6)
            add(kBackArcType, { stored[0], i2, i1, stored[5] });
        break;
    case kEllipseArcType:
        if (stored.size() >= 6) {
            if (PlaneDistance(i1, stored[1]) > PlaneDistance(i2, stored[1]))
                std::swap(i1, i2);
            // Two arcs remain: from the old start to the crossing nearer to it, and from the other
            // crossing to the old end.
            add(kEllipseArcType, { stored[0], stored[1], i1, stored[5] });
            add(kEllipseArcType, { stored[0], i2, stored[2], stored[5] });
        }
        break;
    case kCircleArcType: {
        if (stored.size() < 3)
            break;
        const CPoint3D& c = stored[0];
        const auto arc = [&](const CPoint3D& from, const CPoint3D& to) {
            std::vector<CPoint3D> def { c, from, to };
            int n = 3;
            // The call completes the definition from centre and ends and returns its point count
            // in n; without success no piece is added.
            if (DefineArcByCenterAndEnds(def, &n)) {
                def.resize(std::size_t(n));
                add(kCircleArcType, def);
            }
        };
        // Equal start and end mean a full circle. One arc remains, and the crossings go in the
        // order of the cutter picks, unsorted.
        if (SamePlanePoint(stored[1], stored[2])) {
            arc(i1, i2);
            break;
        }
        // On an open arc the crossings are ordered by their angle from the arc's start, so i1
        // becomes the one with the smaller difference.
        const double a0 = AngleOf(c, stored[1]);
        double d1 = 0.0, d2 = 0.0;
        AngleDifference(a0, AngleOf(c, i1), &d1);
        AngleDifference(a0, AngleOf(c, i2), &d2);
        if (d1 > d2)
            std::swap(i1, i2);
        // A crossing exactly on an end of the arc leaves nothing on that side.
        if (!SamePlanePoint(i1, stored[1]))
            arc(stored[1], i1);
        if (!SamePlanePoint(i2, stored[2]))
            arc(i2, stored[2]);
        break;
    }
    default:
        result = 0;
        break;
    }
    // Without a piece the entity stays and no undo step is recorded. The result is still 1 for the
    // kinds handled above, and 0 for others.
    if (made.empty())
        return result;

    for (const int id : made) {
        TakeAttributes(doc, id, trimmedId, true);
        if (CEntity* piece = doc.GetEntity(id))
            piece->InvalidateInViews(nullptr, 0);
    }
    // The trimmed entity goes with an undo record and the pieces are
    // journaled as made: one Undo brings the entity back.
    trimmed->InvalidateInViews(nullptr, 0);
    // Read before the entity is erased; the selection needs rebuilding just when it contained this
    // entity.
    const bool wasSelected = (trimmed->GetMark() & 1) != 0;
    doc.SetEntityDeleted(trimmedId, kErased);
    for (const int id : made)
        doc.SetEntityDeleted(id, kCreated);
    if (wasSelected)
        doc.RebuildSelection();
    RecordUndoStep(kTrimBetweenCommand);
    doc.SetModifiedFlag(TRUE);
    return result;
}
