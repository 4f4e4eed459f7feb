// The document's pick measures: distances to an entity's outline and its
// points, the nearest segment, the pick of the nearest entity and the
// midpoint snap.
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The pick distance when none is given, in device units.
constexpr double kDefaultPickPixels = 3.0;
// Pick flags: the hit segment's two ends wanted; append to the intersection
// pick list.
constexpr int kPickSegmentEnds = 0x1000;
constexpr int kPickAppendToList = 0x2000;

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    int count = 0;
    entity.GetAllPoints(points.data(), &count);
    points.resize(std::size_t(std::clamp<int>(count, 0, int(points.size()))));
    return points;
}

// The point of segment a-b nearest p in x and y; z follows along.
CPoint3D NearestOnSegment(const CPoint3D& p, const CPoint3D& a, const CPoint3D& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = 0.0;
    if (lengthSquared > 0.0)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return CPoint3D(a.x + t * dx, a.y + t * dy, a.z + t * (b.z - a.z));
}

double SegmentDistance(const CPoint3D& p, const CPoint3D& a, const CPoint3D& b)
{
    const CPoint3D q = NearestOnSegment(p, a, b);
    return std::hypot(p.x - q.x, p.y - q.y);
}

// The type codes the kind flags of PickEntity name; empty for every kind.
std::string PickKinds(int flags, const char* kinds)
{
    std::string codes;
    if (flags & 1)
        codes += '\x01';
    if (flags & 2)
        codes += '\x18';
    if (flags & 4)
        codes += "\x04\x0B\x0C\x5B";
    if (flags & 8)
        codes += '\x10';
    if (flags & 0x10)
        codes += '\x1F';
    if ((flags & 0x80) && kinds)
        codes += kinds;
    return codes;
}

// Crossings of a ray from p towards larger y with the closed ring's edges:
// odd when p lies inside.
bool InsideRing(const std::vector<CPoint3D>& ring, const CPoint3D& p)
{
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const CPoint3D& a = ring[i];
        const CPoint3D& b = ring[j];
        if ((a.x > p.x) == (b.x > p.x))
            continue;
        if (a.y + (p.x - a.x) * (b.y - a.y) / (b.x - a.x) > p.y)
            inside = !inside;
    }
    return inside;
}

// 0 inside the closed ring, else the distance to its edges.
double Distance(const std::vector<CPoint3D>& ring, const CPoint3D& point)
{
    if (ring.size() >= 3 && InsideRing(ring, point))
        return 0.0;
    double best = std::hypot(point.x - ring[0].x, point.y - ring[0].y);
    for (std::size_t i = 1; i <= ring.size(); ++i)
        best = std::min(best, SegmentDistance(point, ring[i - 1], ring[i % ring.size()]));
    return best;
}

// A Text Art object is seen as its text between or along its control
// lines, not as its own points (which are per-character scale records): 0
// inside its pick outline, else the distance to that outline. False for an
// object without control lines, which has no outline but its points.
bool TextArtDistance(CEntity& art, const CPoint3D& point, double* distance)
{
    CKrdDoc* doc = art.GetDocument();
    if (!doc)
        return false;
    std::vector<CPoint3D> ring;
    int count = 0;
    doc->GetGroupOutlinePath(art.GetID(), ring, &count);
    ring.resize(std::size_t(std::clamp<int>(count, 0, int(ring.size()))));
    if (ring.empty())
        return false;
    *distance = Distance(ring, point);
    return true;
}

} // namespace

double CKrdDoc::HitTestEntity(
    CViewPort* view, CEntity& entity, const CPoint3D& point, double tolerance)
{
    // A view with a window measures the outline as it is drawn.
    if (double drawn = -1.0; view && view->MeasureEntityOutline(entity, point, &drawn))
        return drawn >= 0.0 && drawn <= tolerance ? drawn : -1.0;
    if (double d = -1.0; entity.GetTypeCode() == kTextArtType && TextArtDistance(entity, point, &d))
        return d <= tolerance ? d : -1.0;
    const std::vector<CPoint3D> points = PointsOf(entity);
    if (points.empty())
        return -1.0;
    double best = std::hypot(point.x - points[0].x, point.y - points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        best = std::min(best, SegmentDistance(point, points[i - 1], points[i]));
    return best <= tolerance ? best : -1.0;
}

double CKrdDoc::NearestKeyPointDistance(CViewPort*, CEntity& entity, const CPoint3D& point)
{
    double best = -1.0;
    for (const CPoint3D& p : PointsOf(entity)) {
        const double d = std::hypot(point.x - p.x, point.y - p.y);
        if (best < 0.0 || d < best)
            best = d;
    }
    return best;
}

BOOL CKrdDoc::PickEntity(CViewPort* view, CPoint3D& point, int* id, int* segment, int flags,
    double tolerance, const char* kinds, CPoint3D* ends)
{
    *id = -1;
    *segment = -1;
    const bool wantsEnds = ends && (flags & kPickSegmentEnds);
    // A view picks on the outlines as it draws them. The pick list is the
    // callers' to append to.
    if (view) {
        CPoint3D buffer[3] = { point, point, point };
        int extra = 0;
        const int answer = view->PickEntityAsDrawn(
            buffer, id, segment, &extra, flags & ~kPickAppendToList, tolerance, kinds, -1);
        if (answer >= 0) {
            if (answer == 0 || *id < 0) {
                *id = -1;
                *segment = -1;
                return FALSE;
            }
            point = buffer[0];
            if (wantsEnds) {
                ends[0] = buffer[1];
                ends[1] = buffer[2];
            }
            return TRUE;
        }
    }
    const double zoom = ViewPortOf(view).GetZoomFactor();
    const double pixels = tolerance > 0.0 ? tolerance : kDefaultPickPixels;
    const double reach = zoom > 0.0 ? pixels / zoom : pixels;
    const std::string codes = PickKinds(flags, kinds);
    double best = -1.0;
    CEntity* found = nullptr;
    FindNearestInGroup(
        1, nullptr, point, reach, best, found, flags, nullptr, codes.c_str(), -1);
    if (!found || best < 0.0 || best > reach)
        return FALSE;
    *id = found->GetID();
    *segment = NearestSegment(view, *found, point);
    if (wantsEnds) {
        const std::vector<CPoint3D> points = PointsOf(*found);
        if (*segment >= 0) {
            ends[0] = points[std::size_t(*segment)];
            ends[1] = points[std::size_t(*segment) + 1];
        } else {
            ends[0] = ends[1] = point;
        }
    }
    return TRUE;
}

int CKrdDoc::NearestSegment(CViewPort*, CEntity& entity, CPoint3D& point)
{
    // A Text Art object on its lines is hit as a whole: no segment, the
    // point stays.
    if (double d = 0.0; entity.GetTypeCode() == kTextArtType && TextArtDistance(entity, point, &d))
        return -1;
    const std::vector<CPoint3D> points = PointsOf(entity);
    int segment = -1;
    double best = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double d = SegmentDistance(point, points[i - 1], points[i]);
        if (segment < 0 || d < best) {
            best = d;
            segment = int(i - 1);
        }
    }
    if (segment >= 0)
        point = NearestOnSegment(
            point, points[std::size_t(segment)], points[std::size_t(segment) + 1]);
    return segment;
}

BOOL CKrdDoc::SnapMidpoint(CViewPort* view, CPoint3D& point)
{
    CPoint3D onOutline = point;
    int id = -1;
    int segment = -1;
    CPoint3D ends[2];
    if (!PickEntity(view, onOutline, &id, &segment, kPickSegmentEnds, 0.0, nullptr, ends)
        || segment < 0)
        return FALSE;
    const CPoint3D& a = ends[0];
    const CPoint3D& b = ends[1];
    point = CPoint3D((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
    return TRUE;
}
