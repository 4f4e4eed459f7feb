// Working planes, plane rotation records and arcs in any plane.
#include "geometry/working_plane.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "geometry/arc_points.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this every component of an edge or a cross product counts as zero.
constexpr double kNullComponent = 1e-48;
// The orientation tolerances of normals from points and of normals given.
constexpr double kOrientFromPoints = 1e-9;
constexpr double kOrientGiven = 1e-8;
// A polygon triple this far from collinear is taken at once...
constexpr double kGoodCosine = 0.99;
// ... and one below this (about 0.05 degrees off a line) is worth a normal.
constexpr double kUsableCosine = 0.999999619;
// How far the point that fixes a circle's plane lies off its start, in
// device units.
constexpr double kPlanePointPixels = 10.0;

bool IsNull(double x, double y, double z)
{
    return std::fabs(x) < kNullComponent && std::fabs(y) < kNullComponent
        && std::fabs(z) < kNullComponent;
}

// 0, 1 or 2 for x, y or z: the largest magnitude, the earlier axis on a tie.
int DominantAxis(double x, double y, double z)
{
    int axis = 0;
    double most = std::fabs(x);
    if (std::fabs(y) > most) {
        axis = 1;
        most = std::fabs(y);
    }
    if (std::fabs(z) > most)
        axis = 2;
    return axis;
}

void OrientNormal(double* nx, double* ny, double* nz, double tolerance)
{
    const bool flatZ = std::fabs(*nz) < tolerance;
    const bool flip = *nz < -tolerance || (flatZ && *ny > tolerance)
        || (flatZ && std::fabs(*ny) < tolerance && *nx > 0.0);
    if (flip) {
        *nx = -*nx;
        *ny = -*ny;
        *nz = -*nz;
    }
}

bool SameXYZ(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The point `pixels` device units off `start`, across the screen direction
// from `centre` to `start`, at the start's z. With no drawing window the
// fixed view, on which device and world coincide, answers.
CPoint3D PointOffStartOnScreen(const CPoint3D& centre, const CPoint3D& start)
{
    const CViewPort& view = ViewPortOf(GetAppContext().GetCurrentView());
    CPoint3D device[2] = { centre, start };
    view.WorldToDevice(device, device, 2);
    CPoint3D moved = device[1];
    if (std::fabs(device[0].x - device[1].x) >= std::fabs(device[0].y - device[1].y))
        moved.y += kPlanePointPixels;
    else
        moved.x += kPlanePointPixels;
    CPoint3D world = view.DeviceToWorldPoint(moved);
    world.z = start.z;
    world.flag = start.flag;
    return world;
}

} // namespace

int PlaneNormalFromThreePoints(
    CPoint3D a, CPoint3D b, CPoint3D c, double* nx, double* ny, double* nz, int orient)
{
    const double ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
    const double vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
    int code = kPlaneNormalFound;
    if (IsNull(ux, uy, uz))
        code = kFirstEdgeNull;
    else if (IsNull(vx, vy, vz))
        code = kSecondEdgeNull;

    if (code == kPlaneNormalFound) {
        *nx = uy * vz - uz * vy;
        *ny = uz * vx - ux * vz;
        *nz = ux * vy - uy * vx;
        if (IsNull(*nx, *ny, *nz))
            return kPointsCollinear;
        const double length = std::sqrt(*nx * *nx + *ny * *ny + *nz * *nz);
        *nx /= length;
        *ny /= length;
        *nz /= length;
    } else {
        // The plane that holds both dominant axes.
        const int first = DominantAxis(ux, uy, uz);
        const int second = DominantAxis(vx, vy, vz);
        *nx = *ny = *nz = 0.0;
        if (first == second)
            return kPointsCollinear;
        switch (first + second) {
        case 1: // x and y
            *nz = 1.0;
            break;
        case 2: // x and z
            *ny = 1.0;
            break;
        default: // y and z
            *nx = 1.0;
            break;
        }
    }
    if (orient == kOrient)
        OrientNormal(nx, ny, nz, kOrientFromPoints);
    return code;
}

void PlaneRotationFromNormal(double nx, double ny, double nz, PlaneRotation* record, int orient)
{
    if (orient == kOrient)
        OrientNormal(&nx, &ny, &nz, kOrientGiven);
    const double l = std::sqrt(nx * nx + nz * nz);
    if (l == 0.0) {
        record->cosY = 1.0;
        record->sinY = 0.0;
        record->cosX = 0.0;
    } else {
        record->cosY = nz / l;
        record->sinY = nx / l;
        record->cosX = l;
    }
    record->sinX = ny;
}

void PlaneRotationFromPoints(CPoint3D p, CPoint3D q, PlaneRotation* record, int orient)
{
    const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (orient == kOrient && length > 1e-8) {
        PlaneRotationFromNormal(dx / length, dy / length, dz / length, record, kOrient);
        return;
    }
    const double l = std::sqrt(dx * dx + dz * dz);
    record->cosY = l == 0.0 ? 1.0 : dz / l;
    record->sinY = l == 0.0 ? 0.0 : dx / l;
    record->cosX = length == 0.0 ? 1.0 : l / length;
    record->sinX = length == 0.0 ? 0.0 : dy / length;
}

void WorldToPlaneXYZ(double* x, double* y, double* z, const PlaneRotation& r)
{
    const double xp = r.cosY * *x - r.sinY * *z;
    const double t = r.sinY * *x + r.cosY * *z;
    const double yp = r.cosX * *y - r.sinX * t;
    const double zp = r.sinX * *y + r.cosX * t;
    *x = xp;
    *y = yp;
    *z = zp;
}

void PlaneToWorldXYZ(double* x, double* y, double* z, const PlaneRotation& r)
{
    const double t = r.cosX * *z - r.sinX * *y;
    const double yw = r.sinX * *z + r.cosX * *y;
    const double xw = r.sinY * t + r.cosY * *x;
    const double zw = r.cosY * t - r.sinY * *x;
    *x = xw;
    *y = yw;
    *z = zw;
}

CPoint3D& WorldToPlanePoint(CPoint3D& point, const PlaneRotation& record)
{
    WorldToPlaneXYZ(&point.x, &point.y, &point.z, record);
    return point;
}

CPoint3D& PlaneToWorldPoint(CPoint3D& point, const PlaneRotation& record)
{
    PlaneToWorldXYZ(&point.x, &point.y, &point.z, record);
    return point;
}

void WorldToPlanePoints(
    std::span<CPoint3D> points, const PlaneRotation& record, int mode, double height)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        WorldToPlanePoint(points[i], record);
        if (mode == kPlaneEveryPoint)
            continue;
        if (mode == kPlaneFirstHeight && i == 0)
            height = points[0].z;
        points[i].z = height;
    }
}

void PlaneToWorldPoints(
    std::span<CPoint3D> points, const PlaneRotation& record, int mode, double height)
{
    if (mode == kPlaneFirstHeight && !points.empty())
        height = points[0].z;
    for (CPoint3D& point : points) {
        if (mode != kPlaneEveryPoint)
            point.z = height;
        PlaneToWorldPoint(point, record);
    }
}

double CosineAtVertex3D(CPoint3D v, CPoint3D p, CPoint3D q)
{
    const double ax = p.x - v.x, ay = p.y - v.y, az = p.z - v.z;
    const double bx = q.x - v.x, by = q.y - v.y, bz = q.z - v.z;
    const double la = ax * ax + ay * ay + az * az;
    const double lb = bx * bx + by * by + bz * bz;
    if (la <= 1e-16 || lb <= 1e-16)
        return 1.0;
    return (ax * bx + ay * by + az * bz) / std::sqrt(la * lb);
}

int PolygonPlaneNormal(
    std::span<const CPoint3D> points, double* nx, double* ny, double* nz, int orient)
{
    const int count = static_cast<int>(points.size());
    if (count < 2)
        return 0;
    // Points are numbered from 1; a polygon that is not closed counts its
    // closing point too, so index arithmetic wraps over the distinct ones.
    const int d = count + (SameXYZ(points.front(), points.back()) ? 0 : 1);
    auto at = [&](int k) { return points[static_cast<std::size_t>(k - 1)]; };

    if (d <= 3) {
        CPoint3D third = at(1);
        if (std::fabs(at(1).x - at(2).x) <= 1e-12 && std::fabs(at(1).z - at(2).z) <= 1e-12)
            third.x += 10.0;
        else
            third.y += 10.0;
        return PlaneNormalFromThreePoints(at(1), at(2), third, nx, ny, nz, orient)
                == kPlaneNormalFound
            ? 1
            : 0;
    }

    const int half = d / 2;
    const int g = half - d / 4;
    const int wrap = d - 1;
    int best[3] = { 1, 2, 3 };
    double bestValue = 2.0;
    bool computed = false;
    int code = kPointsCollinear;
    for (int i = 1; i < d - 2; ++i) {
        bool good = false;
        auto consider = [&](int k1, int k2) {
            const double c = std::fabs(CosineAtVertex3D(at(i), at(k1), at(k2)));
            if (c < bestValue) {
                best[0] = i;
                best[1] = k1;
                best[2] = k2;
                bestValue = c;
            }
            good = bestValue < kGoodCosine;
        };
        for (int j = 1; j <= g && !good; ++j)
            consider((i + g - j) % wrap + 1, (i + half - j) % wrap + 1);
        for (int r = 0; r < d - half - 2 && !good; ++r)
            consider((i + g + r) % wrap + 1, (i + half + r) % wrap + 1);
        if (bestValue < kUsableCosine) {
            computed = true;
            code = PlaneNormalFromThreePoints(
                at(best[0]), at(best[1]), at(best[2]), nx, ny, nz, orient);
            if (code == kPlaneNormalFound)
                break;
        }
    }
    if (!computed)
        code
            = PlaneNormalFromThreePoints(at(best[0]), at(best[1]), at(best[2]), nx, ny, nz, orient);
    return code == kPlaneNormalFound ? 1 : 0;
}

int PolygonPlaneRotation(std::span<const CPoint3D> points, PlaneRotation* record, int orient)
{
    double nx = 0.0, ny = 0.0, nz = 0.0;
    if (!PolygonPlaneNormal(points, &nx, &ny, &nz, orient))
        return 0;
    PlaneRotationFromNormal(nx, ny, nz, record, kKeepSign);
    return 1;
}

void Generate3DEllipticArcPoints(double radius, int direction, double ratio, double startAngle,
    double endAngle, double cx, double cy, double cz, double cosine, double sine,
    std::vector<CPoint3D>& points, int* count, int steps, double height,
    const PlaneRotation& record)
{
    // The plane generator leaves the count alone when it writes nothing.
    int written = 0;
    GenerateEllipticArcPoints(radius, direction, ratio, startAngle, endAngle, cx, cy, cz, cosine,
        sine, points, &written, steps);
    if (written <= 0)
        return;
    for (int i = 0; i < written; ++i) {
        points[static_cast<std::size_t>(i)].z = height;
        PlaneToWorldPoint(points[static_cast<std::size_t>(i)], record);
    }
    *count = written;
}

void Generate3DCenterArcPoints(
    std::vector<CPoint3D>& points, int* count, const PlaneRotation& record, int steps)
{
    if (*count < 3 || static_cast<int>(points.size()) < *count)
        return;
    // The definition is read in the plane from a copy, so that input that
    // makes no arc leaves the caller's world points as they were.
    CPoint3D definition[3] = { points[0], points[1], points[2] };
    WorldToPlanePoints(definition, record, kPlaneEveryPoint, 0.0);
    const CPoint3D& c = definition[0];
    double dx, dy, r;
    PointDelta2D(c, definition[1], &dx, &dy, &r);
    double start, end;
    VectorAngle(dx, dy, &start);
    if (r <= 0.0) {
        definition[1].x += 0.01;
        PointDelta2D(c, definition[1], &dx, &dy, &r);
    }
    VectorAngle(definition[2].x - c.x, definition[2].y - c.y, &end);
    Generate3DEllipticArcPoints(
        r, 0, 1.0, start, end, c.x, c.y, c.z, 1.0, 0.0, points, count, steps, c.z, record);
}

void Generate3DCircleArcPoints(std::vector<CPoint3D>& points, int* count, int steps)
{
    if (*count < 2 || static_cast<int>(points.size()) < *count || SameXYZ(points[0], points[1]))
        return;
    if (points.size() < 4)
        points.resize(4);
    if (*count == 2) {
        points[2] = points[1];
        *count = 3;
    }
    if (*count < 4) {
        points[3] = SameXYZ(points[2], points[1]) ? PointOffStartOnScreen(points[0], points[1])
                                                  : points[2];
        *count = 4;
    }
    PlaneRotation record;
    if (PolygonPlaneRotation(std::span<const CPoint3D>(points.data(), 4), &record, kOrient)) {
        Generate3DCenterArcPoints(points, count, record, steps);
    } else {
        points[0] = points[2];
        *count = 2;
    }
}

void RotateXYZAboutZThenY(
    double* x, double* y, double* z, double cosZ, double sinZ, double cosY, double sinY)
{
    const double xz = cosZ * *x - sinZ * *y;
    const double yz = sinZ * *x + cosZ * *y;
    const double xy = cosY * xz - sinY * *z;
    const double zy = sinY * xz + cosY * *z;
    *x = xy;
    *y = yz;
    *z = zy;
}

CPoint3D& RotatePointAboutZThenY(
    CPoint3D& point, double cosZ, double sinZ, double cosY, double sinY)
{
    RotateXYZAboutZThenY(&point.x, &point.y, &point.z, cosZ, sinZ, cosY, sinY);
    return point;
}

void DirectionAnglesRecord(CPoint3D p, CPoint3D q, double record[4])
{
    const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double flat = std::sqrt(dx * dx + dz * dz);
    const double signedFlat = dx < 0.0 ? -flat : flat;
    record[0] = distance == 0.0 ? 1.0 : signedFlat / distance;
    record[1] = distance == 0.0 ? 0.0 : dy / distance;
    record[2] = flat == 0.0 ? 1.0 : std::fabs(dx) / flat;
    record[3] = flat == 0.0 ? 0.0 : dz / flat;
}
