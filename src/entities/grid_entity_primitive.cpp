// C3DGridEntity reshaped: the solid commands' rubber band, the depth-handle
// drag and the rebuilding of an extrusion's profiles from its outline.
#include "entities/grid_entity.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity_scratch.h"
#include "geometry/arc_points.h"
#include "geometry/constants.h"
#include "geometry/entity_tessellation.h"
#include "geometry/shape_outlines.h"
#include "geometry/solid_frames.h"
#include "geometry/spline_points.h"
#include "geometry/vector3.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The rubber band's solids are built of 16 turns of the meridian, and the
// spheres' meridians of 16 steps a half turn.
constexpr int kSolidSteps = 16;
// The donut's ring takes this many steps a half turn.
constexpr int kRingSteps = 15;

// Works on its own copy, so callers can lay one outline at two heights.
std::vector<CPoint3D> WithHeight(std::vector<CPoint3D> points, double z)
{
    for (CPoint3D& p : points)
        p.z = z;
    return points;
}

// The two command points ordered so that the first has the smaller x and
// the smaller y.
void OrderCorners(const CPoint3D* points, CPoint3D& low, CPoint3D& high)
{
    // Only x and y are ordered; each z stays with the command point it came from. Points (40, 0)
    // and (0, 30) give (0, 0) and (40, 30).
    low = CPoint3D(
        std::min(points[0].x, points[1].x), std::min(points[0].y, points[1].y), points[0].z);
    high = CPoint3D(
        std::max(points[0].x, points[1].x), std::max(points[0].y, points[1].y), points[1].z);
}

// Scales the vector to length 1. A zero vector stays as it is, which avoids a division by zero.
void Unit(double* v)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

} // namespace

// Splits each original point into a part along the axis and a remainder across it, and takes the
// length of the remainder as the distance from the axis.
void KeepPointsOnAxis(
    const CPoint3D* original, CPoint3D* turned, int count, const CPoint3D& a, const CPoint3D& b)
{
    if (!original || !turned)
        return;
    double axis[3] = { b.x - a.x, b.y - a.y, b.z - a.z };
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // Coinciding axis points define no direction, so all turned points stay as they are. The
    // negated test also stops a NaN.
    if (!(length > 0.0))
        return;
    Unit(axis);
    for (int i = 0; i < count; ++i) {
        const CPoint3D& p = original[i];
        const double d[3] = { p.x - a.x, p.y - a.y, p.z - a.z };
        const double along = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
        const double off[3]
            = { d[0] - along * axis[0], d[1] - along * axis[1], d[2] - along * axis[2] };
        const double distance = std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]);
        // The tolerance grows with the size of the coordinates. For an axis of length 100 and a
        // point between its ends it is 1e-7; the 1.0 keeps it from vanishing for tiny solids.
        const double scale = std::max({ 1.0, length, std::fabs(along) });
        if (distance <= 1e-9 * scale) {
            // Copies the position alone, so the turned point keeps its other data.
            turned[i].x = p.x;
            turned[i].y = p.y;
            turned[i].z = p.z;
        }
    }
}

// Hands the two points to the builder for the solid kind; general grids and cut-out extrusions are
// left unchanged. Flattening z is done in the caller's own array, not in a copy.
void C3DGridEntity::BuildPrimitive(CPoint3D* points, int count)
{
    if (!points || count < 2)
        return;
    points[0].z = 0.0;
    points[1].z = 0.0;
    switch (m_solidKind) {
    case kGridBox:
        BuildBox(points);
        break;
    case kGridSphere:
    case kGridHemisphere:
    case kGridCone:
    case kGridCylinder:
        BuildRevolved(points);
        break;
    case kGridDonut:
        BuildDonut(points);
        break;
    default:
        break;
    }
}

void C3DGridEntity::BuildBox(const CPoint3D* points)
{
    std::vector<CPoint3D> outline;
    int count = 0;
    // If no outline results, the profiles keep the shape they had at the previous call.
    if (!GenerateBoxOutline(points, 2, outline, &count) || count <= 0)
        return;
    outline.resize(std::size_t(std::min<int>(count, int(outline.size()))));
    const double unit = m_pDocument ? m_pDocument->GetDrawingUnit() : 1.0;
    SetProfileAndFace(1, WithHeight(outline, 0.0));
    // A new box is two drawing units high, with profile 1 at z 0. A drawing unit of 10 puts
    // profile 2 at z 20; without a document the unit is 1.
    SetProfileAndFace(2, WithHeight(outline, 2.0 * unit));
}

// Each branch prepares a meridian, the half section to be turned, and a frame whose first two
// points give the axis; RevolveMeridian then fills the profiles. An early return leaves the
// previous shape standing.
void C3DGridEntity::BuildRevolved(const CPoint3D* points)
{
    CPoint3D low, high;
    OrderCorners(points, low, high);
    const double width = high.x - low.x;
    const double height = high.y - low.y;
    std::vector<CPoint3D> meridian;
    SolidFrame frame;
    int sense = 0;
    int count = 0;
    if (m_solidKind == kGridSphere || m_solidKind == kGridHemisphere) {
        // The shorter side decides, so the sphere fits the dragged rectangle: 40 by 30 gives a
        // radius of 15. A drag with no width or no height stops below.
        const double r = std::min(width, height) / 2.0;
        if (!(r > 0.0))
            return;
        const CPoint3D centre(
            (points[0].x + points[1].x) / 2.0, (points[0].y + points[1].y) / 2.0, 0.0);
        meridian = { centre, centre.Offset(r, 0.0, 0.0) };
        count = 2;
        const int command = m_solidKind == kGridSphere ? kSphereCommand : kHemisphereCommand;
        if (!BuildSolidFrame(meridian, &count, frame, command, kSolidSteps, kSolidSteps, &sense))
            return;
        meridian.resize(std::size_t(std::clamp(count, 0, int(meridian.size()))));
        if (m_solidKind == kGridHemisphere && !meridian.empty()) {
            // Puts a point level with the first one, at the x and z of the last, in front of the
            // meridian. If the last point is the pole on the axis, this is the centre of the flat
            // side, which the turn then closes. It is a copy because the insert may move the
            // list's storage.
            CPoint3D front = meridian.back();
            front.y = meridian.front().y;
            meridian.insert(meridian.begin(), front);
        }
    } else if (m_solidKind == kGridCone) {
        const double r = width / 2.0;
        // The cone stands on the lower edge of the rectangle. Corners (0, 0) and (40, 30) give a
        // base centre (20, 0), a radius of 20 and an apex at (20, 30).
        const CPoint3D base(low.x + r, low.y, (points[0].z + points[1].z) / 2.0);
        meridian = { base, base.Offset(r, 0.0, 0.0), base.Offset(0.0, height, 0.0) };
        count = 3;
        if (!BuildSolidFrame(meridian, &count, frame, kConeCommand, kSolidSteps, 0, &sense))
            return;
        // Reads the rim and the apex from the places the frame call left them in. The new list
        // starts at the base centre, so the turn sweeps the base as well as the slope.
        const CPoint3D rim = meridian[0];
        const CPoint3D apex = meridian[1];
        meridian = { CPoint3D(apex.x, rim.y, apex.z), rim, apex };
    } else {
        const double axis = low.x + width / 2.0;
        // Runs from the axis out along the top, down the side and back to the axis, so one turn
        // makes both caps and the wall. Corners (0, 0) and (40, 30) give (20, 30), (0, 30), (0,
        // 0), (20, 0).
        meridian = { CPoint3D(axis, high.y, 0.0), CPoint3D(low.x, high.y, 0.0),
            CPoint3D(low.x, low.y, 0.0), CPoint3D(axis, low.y, 0.0) };
        frame = { meridian[3], meridian[0], meridian[0], meridian[0] };
    }
    RevolveMeridian(std::move(meridian), frame.data());
}

// BuildRevolvedProfiles passes each turned copy to the callback, which counts the calls to know
// which profile to fill. Existing profiles are refilled and none are added.
void C3DGridEntity::RevolveMeridian(std::vector<CPoint3D> meridian, const CPoint3D* frame)
{
    const int profiles = GetProfileCount();
    if (meridian.empty() || profiles < 1)
        return;
    const SolidFrame axis = { frame[0], frame[1], frame[2], frame[3] };
    const double step = kTwoPi / kSolidSteps;
    // The angle per step is fixed at a sixteenth of a turn, so the profile count decides how far
    // the solid reaches: 17 profiles make 16 steps and a full turn, 9 make a half turn.
    const int steps = std::max(profiles - 1, 1);
    int position = 0;
    // The points to compare against, kept apart because the turning routine is handed the meridian
    // itself as writable data.
    const std::vector<CPoint3D> original = meridian;
    BuildRevolvedProfiles(
        [&](const CPoint3D* turned, int count) {
            // Copies beyond the last profile are dropped.
            if (++position > profiles)
                return;
            std::vector<CPoint3D> copy(turned, turned + count);
            KeepPointsOnAxis(original.data(), copy.data(), count, axis[0], axis[1]);
            SetEntityPoints(GetProfile(position), copy);
        },
        meridian.data(), int(meridian.size()), axis, step * steps, steps);
}

// Lays an elliptic ring through the dragged rectangle and sets a circular section across it at
// each ring point, one section per profile.
void C3DGridEntity::BuildDonut(const CPoint3D* points)
{
    CPoint3D low, high;
    OrderCorners(points, low, high);
    const double unit = m_pDocument ? m_pDocument->GetDrawingUnit() : 1.0;
    const double tube = GetAppContext().GetCrossSectionRadius() * unit;
    const double a = (high.x - low.x) / 2.0;
    double b = (high.y - low.y) / 2.0;
    if (b <= 2.0 * tube)
        b = 1.1 * tube;
    std::vector<CPoint3D> ring;
    int count = 0;
    // Sides this close count as a circle of their mean radius: 20 and 20.005 give 20.0025.
    // Otherwise the ratio b / a is needed, so a rectangle without width makes no ring.
    if (std::fabs(a - b) < 0.01) {
        const double radius = (a + b) / 2.0;
        GenerateEllipticArcPoints(radius, 0, 1.0, 0.0, 0.0, low.x + radius, low.y + radius, 0.0,
            1.0, 0.0, ring, &count, kRingSteps);
    } else if (a > 0.0) {
        GenerateEllipticArcPoints(
            a, 0, b / a, 0.0, 0.0, low.x + a, low.y + b, 0.0, 1.0, 0.0, ring, &count, kRingSteps);
    }
    count = std::clamp(count, 0, int(ring.size()));
    // Two points are the least that give a segment, and they keep the divisor count - 1 below from
    // being 0.
    if (count < 2)
        return;
    ring.resize(std::size_t(count));
    for (CPoint3D& p : ring)
        p.flag = 0.0;
    std::vector<CPoint3D> section(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The last point falls on the first, closing the circle. A count of 31 gives steps of 12
        // degrees.
        const double angle = double(i) * kTwoPi / double(count - 1);
        section[std::size_t(i)] = CPoint3D(tube * std::cos(angle), tube * std::sin(angle), 0.0);
    }
    // Unit direction from one ring point to the next; `from` must lie between 0 and count - 2.
    auto segment = [&](int from) {
        double d[3] = { ring[std::size_t(from + 1)].x - ring[std::size_t(from)].x,
            ring[std::size_t(from + 1)].y - ring[std::size_t(from)].y,
            ring[std::size_t(from + 1)].z - ring[std::size_t(from)].z };
        Unit(d);
        return std::array<double, 3> { d[0], d[1], d[2] };
    };
    // The section is laid out in the xy plane, so its normal starts along z and the accumulated
    // turn starts as the identity.
    double previous[3] = { 0.0, 0.0, 1.0 };
    double turn[9];
    Mat3Identity(turn);
    const int profiles = std::min(GetProfileCount(), count);
    for (int i = 0; i < profiles; ++i) {
        // The ring is taken as closed, its last point on its first, so both ends use the last and
        // the first segment and their sections face the same way. With 31 points, place 0 uses
        // segments 29 and 0, place 5 uses 4 and 5.
        const bool end = i == 0 || i == count - 1;
        std::array<double, 3> in = segment(end ? count - 2 : i - 1);
        const std::array<double, 3> out = segment(end ? 0 : i);
        double direction[3] = { in[0], in[1], in[2] };
        // The sum of the two unit directions halves the bend, so the section stands evenly between
        // both segments.
        AddAndNormalize3(direction, out.data());
        double step[9];
        // Each rotation leads only from the previous direction to this one and is added to the
        // turn so far, which carries the section along the ring instead of orienting it afresh.
        // `previous` must be updated each time for the next step to start right.
        Mat3RotationBetween(previous, direction, step);
        Mat3Multiply(turn, step);
        std::copy(direction, direction + 3, previous);
        std::vector<CPoint3D> placed(section.size());
        const CPoint3D& at = ring[std::size_t(i)];
        for (std::size_t k = 0; k < section.size(); ++k) {
            const CPoint3D& s = section[k];
            placed[k] = CPoint3D(at.x + turn[0] * s.x + turn[1] * s.y + turn[2] * s.z,
                at.y + turn[3] * s.x + turn[4] * s.y + turn[5] * s.z,
                at.z + turn[6] * s.x + turn[7] * s.y + turn[8] * s.z);
        }
        SetEntityPoints(GetProfile(i + 1), placed);
    }
}

void C3DGridEntity::DragDepthHandle(CDC* dc, CViewPort* view, int profileIndex, double dz)
{
    if (profileIndex != 0 && profileIndex != 1)
        return;
    m_inProgress = TRUE;
    const int position = profileIndex + 1;
    if (CEntity* profile = GetProfile(position)) {
        // Going back to the undo copy makes dz count from the start of the drag: calls with 3 and
        // then 5 end at 5, not 8. Without an undo copy dz adds to the present points.
        if (profile->GetUndoCopy())
            profile->CopyPointsFrom(profile->GetUndoCopyID());
        std::vector<CPoint3D> points = ProfilePoints(position);
        for (CPoint3D& p : points)
            p.z += dz;
        // The face at the same position takes the same points, so the cap moves with its outline.
        SetProfileAndFace(position, points);
    }
    DrawOutline(dc, view, 0);
    // DrawOutline has just cleared the flag, so it is raised again for the members.
    m_inProgress = TRUE;
    // Walks a copy of the ids, so a change to the member list during the calls cannot upset the
    // loop. The test against `this` prevents endless recursion.
    for (int id : std::vector<int>(GetMemberIDs())) {
        CEntity* member = FindOther(id);
        if (member && member != this && member->IsKindOf(RUNTIME_CLASS(C3DGridEntity)))
            static_cast<C3DGridEntity*>(member)->DragDepthHandle(dc, view, profileIndex, dz);
    }
    m_inProgress = FALSE;
}

void C3DGridEntity::ExpandProfiles()
{
    CEntity* first = GetProfile(1);
    if (first) {
        ScratchPoints scratch;
        std::vector<CPoint3D>& outline = scratch.Get();
        outline = ProfilePoints(1);
        if (!outline.empty()) {
            // Taken before the tessellation rewrites the outline, so that the profile keeps its
            // height.
            const double z = outline.front().z;
            int count = int(outline.size());
            TessellateEntity(first->GetTypeCode(), outline, &count, kNoView);
            outline.resize(std::size_t(std::clamp(count, 0, int(outline.size()))));
            SetProfileAndFace(1, WithHeight(outline, z));
            const std::vector<CPoint3D> second = ProfilePoints(2);
            // Profile 2 gets the same x and y at its own height, so both rows end with equal point
            // counts and each cell has its four corners. If it has no points, only profile 1 is
            // rebuilt.
            if (!second.empty())
                SetProfileAndFace(2, WithHeight(outline, second.front().z));
        }
    }
    for (int id : std::vector<int>(GetMemberIDs())) {
        CEntity* member = FindOther(id);
        if (member && member != this && member->IsKindOf(RUNTIME_CLASS(C3DGridEntity)))
            static_cast<C3DGridEntity*>(member)->ExpandProfiles();
    }
}
