// Three-component vector and 3x3 matrix routines, and the upward polygon normal.
#include "geometry/vector3.h"

#include <cmath>

namespace {

void Cross3(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void Scale3(double* a, double factor)
{
    for (int i = 0; i < 3; ++i)
        a[i] *= factor;
}

} // namespace

double DotProduct3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double DistanceSquared3(const double* a, const double* b)
{
    const double d[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
    return DotProduct3(d, d);
}

void AddAndNormalize3(double* a, const double* b)
{
    for (int i = 0; i < 3; ++i)
        a[i] += b[i];
    const double squared = DotProduct3(a, a);
    if (squared != 0.0)
        Scale3(a, 1.0 / std::sqrt(squared));
}

void Mat3Identity(double* m)
{
    for (int i = 0; i < 9; ++i)
        m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

void Mat3Multiply(double* m, const double* n)
{
    double product[9];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            product[3 * r + c]
                = n[3 * r] * m[c] + n[3 * r + 1] * m[3 + c] + n[3 * r + 2] * m[6 + c];
    }
    for (int i = 0; i < 9; ++i)
        m[i] = product[i];
}

void Mat3RotationBetween(const double* u, const double* v, double* m)
{
    double n[3], w[3];
    Cross3(u, v, n);
    const double c = DotProduct3(u, v);
    Cross3(n, u, w);
    const double nn = DotProduct3(n, n);
    const double ww = DotProduct3(w, w);
    if (nn == 0.0 || ww == 0.0) {
        // Same or opposite directions: identity or the point reflection.
        const double diagonal = c >= 0.0 ? 1.0 : -1.0;
        for (int i = 0; i < 9; ++i)
            m[i] = (i % 4 == 0) ? diagonal : 0.0;
        return;
    }
    Scale3(n, 1.0 / std::sqrt(nn));
    Scale3(w, 1.0 / std::sqrt(ww));
    const double s = DotProduct3(v, w);
    // B R B^T with B = (u, w, n) in columns and R the turn by (c, s) in the
    // first two coordinates.
    const double* basis[3] = { u, w, n };
    const double r[9] = { c, -s, 0.0, s, c, 0.0, 0.0, 0.0, 1.0 };
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b)
                    sum += basis[a][i] * r[3 * a + b] * basis[b][j];
            }
            m[3 * i + j] = sum;
        }
    }
}

int PolygonNormalUpward(const CPoint3D* points, int count, double* normal)
{
    if (count <= 2)
        return 0;
    double nx = 0.0, ny = 0.0, nz = 0.0;
    for (int i = 0; i < count; ++i) {
        const CPoint3D& p = points[i];
        const CPoint3D& q = points[(i + 1) % count];
        nx += (p.y - q.y) * (p.z + q.z);
        ny += (p.z - q.z) * (p.x + q.x);
        nz += (p.x - q.x) * (p.y + q.y);
    }
    if (nz < 0.0) {
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length == 0.0)
        return 0;
    normal[0] = nx / length;
    normal[1] = ny / length;
    normal[2] = nz / length;
    return 1;
}
