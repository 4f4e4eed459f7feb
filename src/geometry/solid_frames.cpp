// Meridian profiles and axes of the solids of revolution, and the copies of
// a profile around its axis.
#include "geometry/solid_frames.h"

#include "geometry/constants.h"
#include "geometry/point_arrays.h"
#include "geometry/vector_math.h"
#include "geometry/working_plane.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// How far the made-up third point of a two-point solid lies off the rim.
constexpr double kThirdPointOffset = 10.0;

bool SameXYZ(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool IsSolidCommand(int commandId)
{
    return commandId == kConeCommand || commandId == kCylinderCommand || commandId == kSphereCommand
        || commandId == kHemisphereCommand || commandId == kDonutCommand;
}

// The third point of a solid given by two: above the rim in y and, when the
// rim lies straight above the centre (the three would be collinear), moved
// off the line in x. The spheres move it far, since it also decides which
// pole comes first.
CPoint3D MadeUpThirdPoint(const CPoint3D& centre, const CPoint3D& rim, int commandId)
{
    CPoint3D third = rim.Offset(0.0, kThirdPointOffset, 0.0);
    if (centre.x == rim.x && centre.z == rim.z)
        third.x -= commandId == kSphereCommand || commandId == kHemisphereCommand ? 10.0 : 0.001;
    return third;
}

CPoint3D Along(const CPoint3D& p, const double direction[3], double distance)
{
    return p.Offset(direction[0] * distance, direction[1] * distance, direction[2] * distance);
}

// The arc of a sphere's or hemisphere's profile (centre, start, end,
// direction point) stepped as if its radius were 1: the arc generator merges
// a last step shorter than 0.01 into the end, which would take a point off
// the profile of a small solid (the one the view makes at its first press is
// 0.005 across) and leave a larger one its own. So every solid of a kind has
// the same number of points a member.
void GenerateProfileArc(std::vector<CPoint3D>& profile, int* count, int steps)
{
    const CPoint3D centre = profile[0];
    const double r = PointDistance3D(centre, profile[1]);
    if (!(r > 0.0) || !std::isfinite(r)) {
        Generate3DCircleArcPoints(profile, count, steps);
        return;
    }
    const auto scale = [&](double factor, int n) {
        for (int i = 0; i < n; ++i) {
            CPoint3D& p = profile[static_cast<std::size_t>(i)];
            p.x = centre.x + (p.x - centre.x) * factor;
            p.y = centre.y + (p.y - centre.y) * factor;
            p.z = centre.z + (p.z - centre.z) * factor;
        }
    };
    scale(1.0 / r, *count);
    Generate3DCircleArcPoints(profile, count, steps);
    scale(r, *count);
}

} // namespace

int TiltSolidFrame(SolidFrame& frame, double normal[3], double angle)
{
    // The plane of the base circle: through the rim point, across the
    // meridian plane.
    double base[3];
    if (PlaneNormalFromThreePoints(frame[0], frame[1], Along(frame[0], normal, 10.0), &base[0],
            &base[1], &base[2], kOrient)
        != kPlaneNormalFound)
        return 0;
    PlaneRotation record;
    PlaneRotationFromNormal(base[0], base[1], base[2], &record, kOrient);

    CPoint3D centre = frame[0], rim = frame[1], height = frame[2];
    WorldToPlanePoint(centre, record);
    WorldToPlanePoint(rim, record);
    WorldToPlanePoint(height, record);
    double alpha;
    VectorAngle(rim.x - centre.x, rim.y - centre.y, &alpha);
    RotatePointsXY(&rim, 1, -alpha, centre);

    // The rim point moves along the tangent to the polygon's vertex; the
    // height point stays level with it.
    const double l = rim.x - centre.x;
    rim.y += l * std::tan(angle);
    height.x = rim.x;
    height.y = rim.y;

    CPoint3D moved[2] = { rim, height };
    RotatePointsXY(moved, 2, alpha, centre);
    PlaneToWorldPoint(moved[0], record);
    PlaneToWorldPoint(moved[1], record);
    frame[1] = moved[0];
    frame[2] = moved[1];
    return PlaneNormalFromThreePoints(
               frame[0], frame[1], frame[2], &normal[0], &normal[1], &normal[2], kKeepSign)
            == kPlaneNormalFound
        ? 1
        : 0;
}

int BuildSolidFrame(std::vector<CPoint3D>& points, int* count, SolidFrame& frame, int commandId,
    int steps, int circleSteps, int* sense)
{
    const int given = *count;
    if (given <= 1 || static_cast<int>(points.size()) < given || SameXYZ(points[0], points[1]))
        return 0;
    if (!IsSolidCommand(commandId) || steps < 1)
        return 0;
    for (int i = 0; i < std::min(given, 3); ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)
            || !std::isfinite(points[i].z))
            return 0;
    const bool curved = commandId == kSphereCommand || commandId == kHemisphereCommand;
    const bool threePoints = given >= 3 && !SameXYZ(points[2], points[0]);
    // An arc needs a step, the closed tube two points.
    if ((curved && circleSteps < 1)
        || (commandId == kDonutCommand && threePoints && circleSteps < 2))
        return 0;

    SolidFrame w;
    w[0] = points[0];
    w[1] = points[1];
    w[2] = threePoints ? points[2] : MadeUpThirdPoint(w[0], w[1], commandId);
    double n[3];
    if (PlaneNormalFromThreePoints(w[0], w[1], w[2], &n[0], &n[1], &n[2], kKeepSign)
        != kPlaneNormalFound) {
        w[2] = MadeUpThirdPoint(w[0], w[1], commandId);
        if (PlaneNormalFromThreePoints(w[0], w[1], w[2], &n[0], &n[1], &n[2], kKeepSign)
            != kPlaneNormalFound)
            return 0;
    }
    if (!TiltSolidFrame(w, n, kPi / steps))
        return 0;
    w[3] = commandId == kSphereCommand ? w[1] : w[2];

    // The meridian plane, turned so that the rim lies on the +x side of the
    // centre.
    PlaneRotation record;
    PlaneRotationFromNormal(n[0], n[1], n[2], &record, kOrient);
    WorldToPlanePoints(w, record, kPlaneEveryPoint, 0.0);
    double dx, dy, r;
    PointDelta2D(w[0], w[1], &dx, &dy, &r);
    double alpha;
    VectorAngle(dx, dy, &alpha);
    double tubeX, tubeY, tube;
    PointDelta2D(w[1], w[2], &tubeX, &tubeY, &tube);
    const CPoint3D planeCentre = w[0];
    RotatePointsXY(&w[1], 3, -alpha, planeCentre);
    // The profile is built in the turned plane and goes back with the frame.
    auto toWorld = [&](std::span<CPoint3D> turned) {
        RotatePointsXY(turned.data(), static_cast<int>(turned.size()), alpha, planeCentre);
        PlaneToWorldPoints(turned, record, kPlaneEveryPoint, 0.0);
    };

    std::vector<CPoint3D> profile;
    int profileCount = threePoints ? given : 2;
    switch (commandId) {
    case kConeCommand:
        w[2].x = w[0].x; // the apex, on the axis
        profile = { w[1], w[2] };
        toWorld(w);
        toWorld(profile);
        break;
    case kCylinderCommand:
        w[3] = w[2];
        w[3].x = w[1].x; // the top rim
        w[2].x = w[0].x;
        profile = { w[1], threePoints ? w[3] : w[1] };
        *sense = threePoints ? 2 : 1;
        toWorld(w);
        toWorld(profile);
        break;
    case kSphereCommand: {
        const double up = w[2].y >= w[1].y ? r : -r;
        w[1].x = w[2].x = w[0].x;
        w[2].y = w[0].y + up;
        w[1].y = w[0].y - up;
        w[3] = CPoint3D(w[0].x + r, w[0].y, w[0].z); // on the equator
        toWorld(w);
        profile = { w[0], w[1], w[2], w[3] };
        profileCount = 4;
        GenerateProfileArc(profile, &profileCount, circleSteps);
        break;
    }
    case kHemisphereCommand: {
        w[2].x = w[0].x;
        w[2].y = w[0].y + (w[2].y >= w[1].y ? r : -r); // the pole
        profile = { w[0], w[1], w[2], w[1] };
        *sense = 1;
        if (w[2].y < w[1].y) {
            std::swap(profile[1], profile[2]);
            *sense = -1;
        }
        profile[3].y = (profile[1].y + profile[2].y) / 2.0;
        profileCount = 4;
        GenerateProfileArc(profile, &profileCount, circleSteps);
        profile.resize(static_cast<std::size_t>(profileCount));
        toWorld(w);
        toWorld(profile);
        break;
    }
    default: // the Donut
        if (!threePoints) {
            w[2].x = w[0].x;
            profile = { w[1], w[1] };
            *sense = 1;
        } else {
            // The tube's cross-section around the rim point, closed.
            profile.resize(static_cast<std::size_t>(circleSteps));
            for (int k = 0; k < circleSteps; ++k) {
                const double a = kTwoPi * k / (circleSteps - 1);
                profile[static_cast<std::size_t>(k)]
                    = CPoint3D(w[1].x + tube * std::cos(a), w[1].y + tube * std::sin(a), w[1].z);
            }
            w[1] = w[0];
            w[2] = w[0].Offset(0.0, tube, 0.0); // on the ring's axis
            profileCount = circleSteps;
        }
        toWorld(w);
        toWorld(profile);
        break;
    }

    if (points.size() < profile.size())
        points.resize(profile.size());
    const std::size_t written = std::min(profile.size(), static_cast<std::size_t>(profileCount));
    for (std::size_t i = 0; i < written; ++i) {
        points[i].x = profile[i].x;
        points[i].y = profile[i].y;
        points[i].z = profile[i].z;
    }
    *count = profileCount;
    w[1] = w[2];
    frame = w;
    return 1;
}

int BuildRevolvedProfiles(const ProfileSink& add, CPoint3D* profile, int count,
    const SolidFrame& frame, double totalAngle, int steps)
{
    if (!profile || count < 1 || steps < 1)
        return 0;
    PlaneRotation record;
    PlaneRotationFromPoints(frame[0], frame[1], &record, kOrient);
    CPoint3D centre = frame[0];
    WorldToPlanePoint(centre, record);
    const double step = totalAngle / steps;
    const std::span<CPoint3D> points(profile, static_cast<std::size_t>(count));
    for (int i = 1; i <= steps + 1; ++i) {
        WorldToPlanePoints(points, record, kPlaneEveryPoint, 0.0);
        RotatePointsXY(profile, count, step, centre);
        PlaneToWorldPoints(points, record, kPlaneEveryPoint, 0.0);
        add(profile, count);
    }
    return 1;
}
