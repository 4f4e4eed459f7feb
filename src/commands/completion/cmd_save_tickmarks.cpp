// CKrdCmdSave: Tickmark, scale marks along a picked line, curve, ellipse or
// circle, large at the section boundaries and small between them, each a
// line of its own.
#include "commands/completion/krd_cmd_save.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/entity_tessellation.h"
#include "geometry/tangent_constructions.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFullTurn = 6.283185307179586;
// The location point is mirrored through a vertex it lies beyond; a path on
// which the mirrored point lies beyond a vertex again gets centred marks
// after this many tries.
constexpr int kMirrorTries = 16;
// More marks than this along one path are refused rather than made.
constexpr double kMostMarks = 1000000.0;

// Only x and y count here; z is ignored, and the marks are made at z 0.
double Distance(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

bool Accepted(int type)
{
    switch (type) {
    case kLineType:
    case kCurveType:
    case kEllipseType:
    case kBackArcType:
    case kBezierType:
    case kBezierCurveType:
    case kCircleArcType:
    case kNewBezierType:
        return true;
    default:
        return false;
    }
}

// 1 centred, 2 on the left of the way along the path, 3 on the right.
enum Side { kCentred = 1, kLeft = 2, kRight = 3 };

// The side of the path the location point lies on.
Side SideOfPath(const std::vector<CPoint3D>& path, int count, CPoint3D m)
{
    // Records whether the point tested is on the opposite side from the original. Each mirroring
    // through a vertex swaps left and right, so the answer has to be swapped back after an odd
    // number of them.
    bool mirrored = false;
    for (int attempt = 0; attempt < kMirrorTries; ++attempt) {
        int vertex = 0;
        double best = Distance(m, path[0]);
        for (int i = 1; i < count; ++i)
            if (const double d = Distance(m, path[std::size_t(i)]); d < best) {
                best = d;
                vertex = i;
            }
        int segment = -1;
        CPoint3D place = path[std::size_t(vertex)];
        for (int i = 1; i < count; ++i) {
            const CPoint3D& a = path[std::size_t(i - 1)];
            const CPoint3D& b = path[std::size_t(i)];
            const double dx = b.x - a.x, dy = b.y - a.y, ll = dx * dx + dy * dy;
            // Repeated points give a segment without length, which has no direction and would
            // divide by zero below.
            if (!(ll > 0.0))
                continue;
            const double t = ((m.x - a.x) * dx + (m.y - a.y) * dy) / ll;
            if (t < 0.0 || t > 1.0)
                continue;
            const CPoint3D foot(a.x + t * dx, a.y + t * dy, 0.0);
            // The comparison admits equality so that a foot falling exactly on the nearest vertex
            // still names a segment. With a strict test such a point would count as lying beyond
            // the vertex.
            if (const double d = Distance(m, foot); d <= best) {
                best = d;
                place = foot;
                segment = i - 1;
            }
        }
        if (best == 0.0)
            return kCentred;
        // For a path from (0,0) to (10,0) and a point (12,1), t is 1.2, so no segment claims it.
        // Mirrored through (10,0) it becomes (8,-1), which lies on the right; the swap turns that
        // into left, the side of the original point.
        if (segment < 0) {
            // Beyond a vertex: try the point mirrored through it.
            m = CPoint3D(2.0 * place.x - m.x, 2.0 * place.y - m.y, 0.0);
            mirrored = !mirrored;
            continue;
        }
        const CPoint3D& a = path[std::size_t(segment)];
        const CPoint3D& b = path[std::size_t(segment) + 1];
        const double cross = (b.x - a.x) * (m.y - place.y) - (b.y - a.y) * (m.x - place.x);
        const bool left = cross > 0.0;
        return (left != mirrored) ? kLeft : kRight;
    }
    return kCentred;
}

// Places the marks of one path and collects them as lines.
class MarkPlacer {
public:
    MarkPlacer(CKrdDoc& document, Side side, int divisions, double large, double small)
        : m_document(document)
        , m_side(side)
        , m_divisions(divisions)
        , m_large(large)
        , m_small(small)
    {
    }

    // A mark at q across the way from a to b.
    bool Mark(const CPoint3D& q, const CPoint3D& a, const CPoint3D& b, bool large)
    {
        // The unit normal is the direction from a to b turned a quarter counter-clockwise, so it
        // points left and a negative size reaches right. A segment without length yields no mark
        // but still reports success, so the caller goes on.
        const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        if (!(length > 0.0))
            return true;
        const double nx = -dy / length, ny = dx / length;
        const double size = large ? m_large : m_small;
        CPoint3D points[3];
        int n = 2;
        if (m_side == kCentred) {
            const double h = size / 2.0;
            points[0] = CPoint3D(q.x - nx * h, q.y - ny * h, 0.0);
            points[1] = CPoint3D(q.x, q.y, 0.0);
            points[2] = CPoint3D(q.x + nx * h, q.y + ny * h, 0.0);
            n = 3;
        } else {
            const double s = m_side == kLeft ? size : -size;
            points[0] = CPoint3D(q.x, q.y, 0.0);
            points[1] = CPoint3D(q.x + nx * s, q.y + ny * s, 0.0);
        }
        return Add(points, n);
    }

    bool Add(CPoint3D* points, int n)
    {
        if (!m_document.AddEntity(kLineType, points, n, ""))
            return m_ok = false;
        return true;
    }

    // Mark 0 is large, then each multiple of the divisions: with 5 divisions 0, 5 and 10. The
    // divisions must not be 0, which SaveTickmarks checks before it builds a placer.
    bool IsLarge(int number) const { return number % m_divisions == 0; }
    bool Ok() const { return m_ok; }

private:
    CKrdDoc& m_document;
    Side m_side;
    int m_divisions;
    double m_large;
    double m_small;
    bool m_ok = true;
};

} // namespace

// Circles and arcs are marked by angle from their definition; the other accepted kinds are
// tessellated and walked by length. In both cases a refused mark removes those already made.
int CKrdCmdSave::SaveTickmarks(std::vector<CPoint3D>& points, int count)
{
    if (!m_document || count < 1 || count > int(points.size()))
        return 0;
    const CAppContext& app = GetAppContext();
    const int divisions = app.GetTickmarkDivisions();
    const int sections = app.GetTickmarkCount();
    const bool byDistance = app.GetTickmarkType() != 0;
    // Settings outside their limits would place no mark or never stop.
    if (divisions < 1 || (!byDistance && sections < 1))
        return 0;
    // A second point on top of the first gives no side, so the marks are centred and the first
    // point serves as the location.
    const bool located = count >= 2 && !SameXY(points[0], points[1]);
    const CPoint3D location = located ? points[1] : points[0];

    CPoint3D pick = points[0];
    int id = -1, segment = -1;
    const double zoom = m_view ? m_view->GetZoomFactor() : 1.0;
    // The pick tolerance shrinks as the zoom grows: 10 units at zoom 1, 5 at zoom 2.
    if (!m_document->PickEntity(
            m_view, pick, &id, &segment, 0, 10.0 / (zoom > 0.0 ? zoom : 1.0), nullptr))
        return 0;
    const CEntity* entity = m_document->GetEntity(id);
    if (!entity || !Accepted(entity->GetTypeCode()))
        return 0;
    const int type = entity->GetTypeCode();
    std::vector<CPoint3D> path(std::size_t(std::max<int>(entity->GetPointCount(), 0)));
    int n = path.empty() ? 0 : entity->GetPoints(path.data(), int(path.size()), 0);
    n = std::clamp(n, 0, int(path.size()));
    const double large = app.GetLargeTickmarkSize(), small = app.GetSmallTickmarkSize();
    // Must be read before the first mark is added, since undo deletes the entities from this id
    // upwards and then sets the id counter back to it.
    const int firstId = m_document->GetNextEntityID();
    auto undo = [&] {
        for (int made = m_document->GetNextEntityID() - 1; made >= firstId; --made)
            if (CEntity* mark = m_document->GetEntity(made))
                mark->Delete();
        m_document->SetNextEntityID(firstId);
        return 0;
    };

    if (type == kCircleArcType) {
        // Sections are checked again because the check above lets them pass in distance mode,
        // while a circle is divided by sections in either mode.
        if (n < 2 || sections < 1)
            return 0;
        const int marks = sections * divisions;
        const CPoint3D c = path[0];
        const CPoint3D end = n > 2 ? path[2] : path[1];
        const double r = Distance(c, end);
        if (!(r > 0.0))
            return 0;
        const bool full = n < 3 || SameXY(path[1], path[2]);
        double first = 0.0, sweep = kFullTurn;
        // On a full circle mark number `marks` would fall on mark 0, so it is left out; an arc
        // needs it for its end. With 4 sections of 5 divisions a circle gets 20 marks and an arc
        // 21.
        int last = marks - 1;
        if (full) {
            // A full circle has no beginning of its own, so the first large mark faces the
            // location point.
            first = std::atan2(location.y - c.y, location.x - c.x);
        } else {
            first = std::atan2(path[1].y - c.y, path[1].x - c.x);
            double to = std::atan2(path[2].y - c.y, path[2].x - c.x);
            sweep = to - first;
            // Keeps the sweep counter-clockwise when the angles jump at 180 degrees: from 170 to
            // -170 the difference is -340, which becomes 20.
            while (sweep < 0.0)
                sweep += kFullTurn;
            last = marks;
        }
        Side side = kCentred;
        if (located) {
            const double d = Distance(location, c);
            // Going counter-clockwise the centre lies on the left, so inside is left and outside
            // is right, as for the other paths.
            side = d > r ? kRight : (d < r ? kLeft : kCentred);
        }
        MarkPlacer placer(*m_document, side, divisions, large, small);
        for (int i = 0; i <= last; ++i) {
            const double angle = first + i * sweep / marks;
            const double ux = std::cos(angle), uy = std::sin(angle);
            const double size = placer.IsLarge(i) ? large : small;
            // With radius 10 and size 2 a mark runs from 10 to 12 on the right, 10 to 8 on the
            // left, and 11 to 9 when centred.
            double from = r, to = r + size;
            if (side == kCentred) {
                from = r + size / 2.0;
                to = r - size / 2.0;
            } else if (side == kLeft) {
                to = r - size;
            }
            CPoint3D mark[2] = { CPoint3D(c.x + from * ux, c.y + from * uy, 0.0),
                CPoint3D(c.x + to * ux, c.y + to * uy, 0.0) };
            if (!placer.Add(mark, 2))
                return undo();
        }
        return 1;
    }

    TessellateEntity(WORD(type), path, &n, zoom > 0.0 ? zoom : 1.0);
    n = std::clamp(n, 0, int(path.size()));
    double length = 0.0;
    for (int i = 1; i < n; ++i)
        length += Distance(path[std::size_t(i - 1)], path[std::size_t(i)]);
    // A length above zero also proves that there are two points and a segment with a direction,
    // which SideOfPath and the search for the first segment rely on.
    if (!(length > 0.0))
        return 0;
    const Side side = located ? SideOfPath(path, n, location) : kCentred;
    // The distance setting is the gap between large marks: 10 with 5 divisions gives 2. By
    // sections, a length of 100 with 4 sections of 5 divisions gives 5.
    const double spacing = byDistance ? app.GetTickmarkDistance() / divisions
                                      : length / (double(sections) * divisions);
    // The walk below subtracts the spacing until less than one is left, so a spacing of zero would
    // never end it.
    if (!(spacing > 0.0) || !std::isfinite(spacing) || length / spacing > kMostMarks)
        return 0;
    const bool closed = std::fabs(path[std::size_t(n - 1)].x - path[0].x) < 0.01
        && std::fabs(path[std::size_t(n - 1)].y - path[0].y) < 0.01;

    MarkPlacer placer(*m_document, side, divisions, large, small);
    // The first mark, across the first segment that has a length.
    int firstSegment = 1;
    while (firstSegment < n
        && !(Distance(path[std::size_t(firstSegment - 1)], path[std::size_t(firstSegment)]) > 0.0))
        ++firstSegment;
    if (!placer.Mark(
            path[0], path[std::size_t(firstSegment - 1)], path[std::size_t(firstSegment)], true))
        return undo();
    int number = 1;
    // The way travelled since the last mark, kept across vertices. With spacing 4 and two segments
    // of 6, the first mark lies 4 along the first segment and 2 is carried over, so the next lies
    // 2 along the second.
    double carried = 0.0;
    int lastReal = 0;
    for (int i = 1; i < n; ++i) {
        const CPoint3D& a = path[std::size_t(i - 1)];
        const CPoint3D& b = path[std::size_t(i)];
        const double d = Distance(a, b);
        // Remembers the last segment long enough to give a dependable direction for a mark at the
        // very end.
        if (d > 0.001)
            lastReal = i - 1;
        carried += d;
        while (carried >= spacing) {
            carried -= spacing;
            // Here `carried` is what remains to the end of the path. With spacing 3 on a closed
            // length of 10, the mark at 9 would be 1 from the first mark and is dropped; on a
            // length of 11 it is 2 away and stays.
            if (carried < spacing / 2.0 && i == n - 1 && closed) {
                // The closing point has the first mark already.
                carried = 0.0;
                break;
            }
            // Each segment starts with less than one spacing carried, so this point is reached
            // only when d is above zero and the division holds.
            const double along = d - carried;
            const CPoint3D q(a.x + (b.x - a.x) * along / d, a.y + (b.y - a.y) * along / d, 0.0);
            if (!placer.Mark(q, a, b, placer.IsLarge(number)))
                return undo();
            ++number;
        }
    }
    // An open path gets a mark at its end when more than half a spacing is left: with spacing 3, a
    // length of 11 leaves 2 and gets one, a length of 10 leaves 1 and does not. This also restores
    // an end mark that rounding kept just short of a full spacing.
    if (carried > spacing / 2.0 && !closed) {
        if (!placer.Mark(path[std::size_t(n - 1)], path[std::size_t(lastReal)],
                path[std::size_t(lastReal) + 1], placer.IsLarge(number)))
            return undo();
    }
    return 1;
}
