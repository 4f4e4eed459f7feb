// CKrdCmdSave: Parallel and Parallel by Distance, a copy of the first listed
// entity through (or towards) the position point. Circles, arcs, ellipses and
// elliptic arcs are rebuilt from their definitions; every other kind is
// flattened and handed to the contour builder.
#include "commands/completion/krd_cmd_save.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/arc_definitions.h"
#include "geometry/entity_tessellation.h"
#include "geometry/offset_polyline.h"
#include "geometry/tangent_constructions.h"
#include "geometry/type_codes.h"
#include "render/polyline.h"

#include <algorithm>
#include <cmath>

namespace {

// SaveParallel compares its command id with this one; any other id means the copy goes through the
// clicked point.
constexpr WORD kParallelByDistance = 10323;

// Measured in the plane: z is ignored, so points at different heights can be at distance 0.
double Distance(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// A positive angle turns x towards y. Starting from a copy of p keeps its z and whatever else the
// point carries.
CPoint3D Rotate(const CPoint3D& p, const CPoint3D& about, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = p.x - about.x, y = p.y - about.y;
    CPoint3D out = p;
    out.x = about.x + x * c - y * s;
    out.y = about.y + x * s + y * c;
    return out;
}

// The distance from the centre of the ellipse with semi-axes a (along x) and
// b to its point nearest `p` (in the ellipse's own frame about the origin).
double NearestEllipseRadius(double a, double b, const CPoint3D& p)
{
    // t is the ellipse parameter, not the polar angle; the two agree only on the axes unless a
    // equals b.
    auto at = [&](double t) { return CPoint3D(a * std::cos(t), b * std::sin(t), 0.0); };
    auto gap = [&](double t) { return Distance(at(t), p); };
    // The distance to p can have more than one local minimum around the ellipse, so a half-degree
    // scan finds the right valley before the search by thirds, which needs a single one.
    constexpr int kSamples = 720;
    constexpr double kTurn = 6.283185307179586;
    double bestT = 0.0, best = gap(0.0);
    for (int i = 1; i < kSamples; ++i) {
        const double t = kTurn * i / kSamples;
        if (const double g = gap(t); g < best) {
            best = g;
            bestT = t;
        }
    }
    // Narrow the sample's neighbourhood down by thirds.
    double lo = bestT - kTurn / kSamples, hi = bestT + kTurn / kSamples;
    // Each pass keeps two thirds of the bracket, so a hundred passes shrink it past double
    // precision.
    for (int i = 0; i < 100; ++i) {
        const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
        if (gap(m1) < gap(m2))
            hi = m2;
        else
            lo = m1;
    }
    const CPoint3D f = at((lo + hi) / 2.0);
    return std::hypot(f.x, f.y);
}

// The segment of the polyline nearest p (its first point's index) and the
// nearest point on it; -1 when the polyline has no segment.
int NearestSegmentOf(
    const std::vector<CPoint3D>& outline, int count, const CPoint3D& p, CPoint3D* at)
{
    // -1 also marks that nothing has been measured yet, so the first segment is taken whatever its
    // distance.
    int segment = -1;
    double best = 0.0;
    for (int i = 1; i < count; ++i) {
        const CPoint3D& a = outline[std::size_t(i - 1)];
        const CPoint3D& b = outline[std::size_t(i)];
        const double dx = b.x - a.x, dy = b.y - a.y, ll = dx * dx + dy * dy;
        // Clamping keeps the nearest point between the two ends. A segment of zero length gives t
        // = 0, its own start, instead of a division by zero.
        const double t
            = ll > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / ll, 0.0, 1.0) : 0.0;
        const CPoint3D q(a.x + t * dx, a.y + t * dy, 0.0);
        const double d = Distance(q, p);
        // The strict comparison leaves a tie, such as a shared corner, with the earlier segment.
        if (segment < 0 || d < best) {
            best = d;
            segment = i - 1;
            *at = q;
        }
    }
    return segment;
}

// The vector is cut to the number GetPoints reports, so callers can rely on size(); a zero or
// negative count gives an empty vector.
std::vector<CPoint3D> DefiningPointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    if (!points.empty())
        points.resize(
            std::size_t(std::max(0, entity.GetPoints(points.data(), int(points.size()), 0))));
    return points;
}

} // namespace

// Results leave in two ways. Circles and ellipses come back as a new definition in points and
// count, with nothing drawn or stored. Every other kind is drawn or added to the document here and
// leaves points alone. The caller tells them apart by typeCode, and 0 means no result.
int CKrdCmdSave::ComputeParallel(CDC* dc, CViewPort* view, int* typeCode,
    std::vector<CPoint3D>& points, int* count, BOOL byDistance, BOOL preview)
{
    // points[1] is the position point, so two valid points are required.
    if (!m_document || *count < 2 || *count > int(points.size()))
        return 0;
    CEntity* source = m_document->GetFirstListedEntity();
    // An entity the hit test cannot reach (on a layer that is hidden or
    // locked) has no nearest segment: nothing to offset from.
    if (!source || !source->IsOnEditableLayer())
        return 0;
    const CPoint3D p(points[1].x, points[1].y, 0.0);
    const int type = source->GetTypeCode();
    *typeCode = type;
    std::vector<CPoint3D> work = DefiningPointsOf(*source);
    for (std::size_t i = 0; i < std::min<std::size_t>(7, work.size()); ++i)
        work[i].z = 0.0;
    const BOOL closed = source->IsClosed();

    if (type == kEllipseType || type == kEllipseArcType) {
        if (work.size() < 7)
            return 0;
        // Point 0 is the centre, 1 and 2 the arc's ends, 5 and 6 the ends of the half-axes.
        // Turning everything by -phi lays the axis to point 5 along x, which the formulas below
        // need.
        const CPoint3D c = work[0];
        const double phi = std::atan2(work[5].y - c.y, work[5].x - c.x);
        for (std::size_t i = 0; i < 7; ++i)
            work[i] = Rotate(work[i], c, -phi);
        const double a = Distance(work[5], c), b = Distance(work[6], c);
        if (!(a > 0.0) || !(b > 0.0))
            return 0;
        // Scaling y by a / b turns a point on the ellipse into its parameter. With a = 10, b = 5
        // and an end at (7.07, 3.54) from the centre, the scaled y is 7.07 and the parameter 45
        // degrees, though the polar angle is about 27.
        const double ts = std::atan2((work[1].y - c.y) * a / b, work[1].x - c.x);
        const double te = std::atan2((work[2].y - c.y) * a / b, work[2].x - c.x);
        const CPoint3D local = Rotate(p, c, -phi);
        // Both half-axes change by the same delta. With a = 10 and b = 5, a click 13 along x gives
        // 13 - 10 = 3 and axes 13 and 8; a click inside gives a negative delta.
        const double delta = Distance(local, c)
            - NearestEllipseRadius(a, b, CPoint3D(local.x - c.x, local.y - c.y, 0.0));
        const double a2 = a + delta, b2 = b + delta;
        // A click deep inside can shrink the shorter axis to zero or below, which leaves no
        // ellipse to build.
        if (!(a2 > 0.0) || !(b2 > 0.0))
            return 0;
        // Scaling the old offsets, rather than writing new ones, keeps the side of the centre each
        // axis end lies on.
        work[5] = CPoint3D(c.x + (work[5].x - c.x) * a2 / a, c.y + (work[5].y - c.y) * a2 / a, 0.0);
        work[6] = CPoint3D(c.x + (work[6].x - c.x) * b2 / b, c.y + (work[6].y - c.y) * b2 / b, 0.0);
        if (type == kEllipseType) {
            work[1] = work[2] = work[5];
        } else {
            // The ends keep their old parameters on the new axes, so the arc spans the same
            // parameter range.
            work[1] = CPoint3D(c.x + a2 * std::cos(ts), c.y + b2 * std::sin(ts), 0.0);
            work[2] = CPoint3D(c.x + a2 * std::cos(te), c.y + b2 * std::sin(te), 0.0);
        }
        for (std::size_t i = 0; i < 7; ++i)
            work[i] = Rotate(work[i], c, phi);
        // The vector only grows; count, not size(), says how many points are valid.
        points.resize(std::max<std::size_t>(points.size(), 7));
        std::copy_n(work.begin(), 7, points.begin());
        *count = 7;
        return 1;
    }

    if (type == kCircleArcType) {
        if (work.size() < 2)
            return 0;
        const CPoint3D c = work[0];
        const double r = Distance(work[1], c), radius = Distance(p, c);
        if (!(r > 0.0) || !(radius > 0.0))
            return 0;
        std::vector<CPoint3D> definition;
        int n = 0;
        // A closed circle, or one without stored ends, needs only its centre and a point at the
        // new radius.
        if (closed || work.size() < 3) {
            definition = { c, CPoint3D(c.x + radius, c.y, 0.0) };
            n = 2;
            if (!DefineCircleByCenter(definition, &n))
                return 0;
        } else {
            // Moves a point along its ray from the centre, keeping its angle: with r = 10 and
            // radius = 15, an end 10 to the right lands 15 to the right.
            auto scaled = [&](const CPoint3D& q) {
                return CPoint3D(
                    c.x + (q.x - c.x) * radius / r, c.y + (q.y - c.y) * radius / r, 0.0);
            };
            definition = { c, scaled(work[1]), scaled(work[2]) };
            n = 3;
            if (!DefineArcByCenterAndEnds(definition, &n))
                return 0;
        }
        points.resize(std::max(points.size(), std::size_t(n)));
        std::copy_n(definition.begin(), n, points.begin());
        *count = n;
        return 1;
    }

    // Every other kind: its drawn outline, offset by the contour builder.
    int n = int(work.size());
    const double zoom = view ? view->GetZoomFactor() : 1.0;
    TessellateEntity(WORD(type), work, &n, zoom > 0.0 ? zoom : 1.0);
    // The count indexes work from here on, so it is held within the vector.
    n = std::clamp(n, 0, int(work.size()));
    CPoint3D foot;
    const int hit = NearestSegmentOf(work, n, p, &foot);
    if (hit < 0)
        return 0;
    int segment = hit;
    // The first segment whose perpendicular foot falls within 1e-6 of the nearest point ends the
    // search; failing that, the smallest gap wins. A plain line keeps the segment already found.
    if (type != kLineType) {
        double best = 1e10;
        for (int i = 1; i < n; ++i) {
            const CPoint3D f
                = PlanePerpendicularFoot(work[std::size_t(i - 1)], work[std::size_t(i)], foot);
            const double d = Distance(f, foot);
            if (d < 1e-6) {
                segment = i - 1;
                break;
            }
            if (d < best) {
                best = d;
                segment = i - 1;
            }
        }
    }
    CPoint3D a = work[std::size_t(segment)], b = work[std::size_t(segment) + 1];
    // Positive means p lies right of a to b: for (0,0) to (10,0) and p = (5,-3) it is 30. The
    // builder is always asked for the left side, so the outline is reversed to put p there.
    const double side = (p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x);
    if (side > 0.0) {
        std::reverse(work.begin(), work.begin() + n);
        std::swap(a, b);
    }
    // By distance, the click picks only the side and the length comes from the setting.
    const double distance = byDistance ? GetAppContext().GetParallelDistance()
                                       : Distance(p, PlanePerpendicularFoot(a, b, p));
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(distance > 0.0) || !std::isfinite(distance))
        return 0;
    CDrawEntity params;
    if (auto* drawn = dynamic_cast<CDrawEntity*>(source))
        drawn->CopyTo(&params, 0);
    // Overrides the type copied from the source: the pieces are stored as lines, except those of a
    // star.
    params.SetTypeCode(BYTE(type == kStarType ? kStarType : kLineType));
    int emitted = 0, refused = 0;
    // Taken before anything is added, so a failure can find the pieces made by this call.
    const int firstId = m_document->GetNextEntityID();
    MakeContourOutline(
        [&](const CPoint3D* outline, int length) {
            // Too short to draw or store; it counts neither as made nor as refused.
            if (length < 2)
                return;
            if (preview) {
                // Without a device context a preview draws nothing but still reports that an
                // offset exists.
                if (dc) {
                    std::vector<CPoint3D> copy(outline, outline + length);
                    DrawPolyline(dc, view, copy.data(), length);
                }
                ++emitted;
            } else if (m_document->AddEntityChunked(&params, "", outline, length)) {
                ++emitted;
            } else {
                ++refused;
            }
        },
        work.data(), n, closed, distance, kContourLeft, 0);
    if (refused) {
        // A refused piece takes the ones made before it away again.
        for (int id = m_document->GetNextEntityID() - 1; id >= firstId; --id)
            if (CEntity* made = m_document->GetEntity(id))
                made->Delete();
        // If the next id was 40 and two pieces moved it to 42, the loop visits 41 and 40 and the
        // counter returns to 40.
        m_document->SetNextEntityID(firstId);
        return 0;
    }
    return emitted > 0 ? 1 : 0;
}

int CKrdCmdSave::SaveParallel(WORD id, std::vector<CPoint3D>& points, int count)
{
    if (!m_document)
        return 0;
    CEntity* source = m_document->GetFirstListedEntity();
    if (!source)
        return 0;
    int n = count, type = 0;
    // With preview off, this call already stores the pieces of outline kinds; only the definition
    // kinds are left to do below.
    if (!ComputeParallel(nullptr, m_view, &type, points, &n, id == kParallelByDistance, FALSE))
        return 0;
    if (type == kCircleArcType || type == kEllipseType || type == kEllipseArcType) {
        // The clone starts with the source's geometry, so its points are replaced first and its
        // extents recalculated after.
        CEntity* copy = source->CloneIntoDocument(source->GetOwnerID(), m_document);
        if (!copy)
            return 0;
        copy->ReplacePoints(points.data(), n);
        copy->RecalcExtents(1, 0);
    }
    return 1;
}
