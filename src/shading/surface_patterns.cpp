// Procedural surface patterns of untextured shaded surfaces: Perlin's
// lattice noise (four values a lattice corner, the fourth blended by cubic
// Hermite interpolation with the first three as slopes), the noise
// perturbation of a direction, and the wood rings.
#include "shading/shade_renderer.h"

#include "geometry/working_plane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// A repeatable hash of the seed, scaled to lie above -1 and up to 1: h = 0 gives 1.0 and h =
// 2147483647 just over -1. Seed 0 leaves h = 1376312589 and returns about -0.2818.
double CShadeRenderer::LatticeRandom(int seed)
{
    // 32-bit two's-complement arithmetic that wraps.
    auto s = std::uint32_t(seed);
    s = (s << 13) ^ s;
    const std::uint32_t h = (s * (s * s * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    return 1.0 - double(h) / 1073741824.0;
}

void CShadeRenderer::SetNoisePosition(double x, double y, double z, double frequency)
{
    const double v[3] = { x, y, z };
    for (int k = 0; k < 3; ++k) {
        const double p = frequency * v[k];
        // Floor rather than truncation keeps the fraction from going negative below zero: p =
        // -0.25 lies between corners -1 and 0 with fraction 0.75.
        const double f = std::floor(p);
        const int lower = f > -2147483000.0 && f < 2147483000.0 ? int(f) : 0;
        m_lattice[k][0] = lower;
        m_lattice[k][1] = int(std::uint32_t(lower) + 1u);
        m_fraction[k] = p - lower;
    }
}

// Recurses over the axes: n is the number still to blend, and the bits of i choose the lower or
// upper corner, bit 0 for x, bit 1 for y, bit 2 for z. Starting from i = 0 and n = 3 it visits all
// 8 corners; i = 5 is upper x, lower y, upper z.
void CShadeRenderer::NoiseInterpolate(double f[4], int i, int n) const
{
    if (n == 0) {
        const auto X = std::uint32_t(m_lattice[0][i & 1]);
        const auto Y = std::uint32_t(m_lattice[1][(i >> 1) & 1]);
        const auto Z = std::uint32_t(m_lattice[2][i >> 2]);
        f[0] = LatticeRandom(int(67u * X + 59u * Y + 71u * Z));
        f[1] = LatticeRandom(int(73u * X + 79u * Y + 83u * Z));
        f[2] = LatticeRandom(int(89u * X + 97u * Y + 101u * Z));
        f[3] = LatticeRandom(int(103u * X + 107u * Y + 109u * Z));
        return;
    }
    const int m = n - 1;
    const double t = m_fraction[m];
    double f0[4], f1[4];
    NoiseInterpolate(f0, i, m);
    NoiseInterpolate(f1, i | (1 << m), m);
    for (int k = 0; k < 3; ++k)
        f[k] = (1 - t) * f0[k] + t * f1[k];
    // At t = 0 this yields f0[3] and at t = 1 f1[3]. Halfway it is their mean plus an eighth of
    // f0[m] - f1[m], the slopes along this axis.
    f[3] = f0[3] * ((2 * t - 3) * t * t + 1) + f1[3] * (3 - 2 * t) * t * t
        + f0[m] * ((t - 2) * t + 1) * t + f1[m] * (t - 1) * t * t;
}

void CShadeRenderer::AngleBetween(
    const double a[3], const double b[3], const double c[3], double* result)
{
    const double u[3] = { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
    const double w[3] = { c[0] - b[0], c[1] - b[1], c[2] - b[2] };
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (lu == 0 || lw == 0) {
        *result = 0;
        return;
    }
    double cosine = (u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) / (lu * lw);
    // Rounding can push the quotient slightly past 1, where acos would return NaN.
    cosine = std::clamp(cosine, -1.0, 1.0);
    *result = std::acos(cosine);
}

BOOL CShadeRenderer::PerturbNormal(double* x, double* y, double* z, double frequency, int type)
{
    SetNoisePosition(*x, *y, *z, frequency);
    double f[4];
    NoiseInterpolate(f, 0, 3);
    const double d[3] = { f[0] * f[3], f[1] * f[3], f[2] * f[3] };
    const double origin[3] = { 0, 0, 0 };
    const double v[3] = { *x, *y, *z };
    double a = 0;
    AngleBetween(d, origin, v, &a);
    switch (type) {
    case 1:
    case 5:
        // The limits are 153 degrees for type 1 and 81 degrees for type 5. From there on the
        // direction stays as it was and the result is FALSE.
        if (a < (type == 1 ? 2.67035375555133 : 1.4137166941154102)) {
            *x = d[0];
            *y = d[1];
            *z = d[2];
            return TRUE;
        }
        return FALSE;
    case 4: {
        const double e[3] = { (2 * v[0] + d[0]) / 2, (2 * v[1] + d[1]) / 2, (2 * v[2] + d[2]) / 2 };
        const double length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        if (length == 0)
            return FALSE;
        *x = e[0] / length;
        *y = e[1] / length;
        *z = e[2] / length;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void CShadeRenderer::WoodGrain(double x, double y, double z, double s, double* result)
{
    PlaneRotation rotation;
    PlaneRotationFromPoints(CPoint3D(0, 0, 0), CPoint3D(10 * s, 0.2, -s), &rotation, 1);
    WorldToPlaneXYZ(&x, &y, &z, rotation);
    double r = std::sqrt(x * x + y * y);
    const double theta = x == 0 && y == 0 ? 0.0 : std::atan2(x, y);
    // Twenty ripples around the axis, up to 2 * s deep, bend the rings, and z shifts their phase
    // slowly along it.
    r += std::sin(20 * theta + z / 150) * 2 * s;
    const double period = 60 * s;
    int w = period > -2147483000.0 && period < 2147483000.0 ? int(period) : 5;
    if (w < 5)
        w = 5;
    // With s = 1 the period is 60 and dark is 42, so remainders 0 to 41 give 0 and 42 to 59 give
    // -0.15. The minimum period of 5 also keeps the modulo from dividing by zero when s is tiny.
    const int dark = (7 * w) / 10;
    const double rounded = r + 0.5;
    const long long whole = rounded > -9.0e18 && rounded < 9.0e18 ? (long long)rounded : 0;
    const long long k = whole % w;
    *result = k < dark ? 0.0 : -0.15;
}
