// The procedural patterns of untextured surfaces: the lattice random value,
// the noise blend, the perturbation of a direction and the wood rings, each
// beside the same value worked out here from its formula; and wood rings on
// a rendered face.
#include "shading/shade_renderer.h"

#include "geometry/working_plane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Works out each pattern value a second time from its plain formula and holds CShadeRenderer to
// the result. RandomOf gives the values at the lattice corners, LatticeAt finds the cell of a
// point, and Blend mixes the corners for the noise and perturbation tests. WoodOf does the same
// for the rings: OnRing places points at a chosen radius for it, and the last test uses it to
// predict the pixels of a rendered face. The helpers stay independent of the noise and wood
// functions under test, since a shared error would go unseen.
constexpr double kPi = 3.14159265358979323846;

double RandomOf(long long seed)
{
    // In 64 bits, kept to 32 after every step.
    const std::uint64_t m = 0xFFFFFFFFull;
    // A negative seed becomes its 32-bit two's complement pattern, so -1 enters as 0xFFFFFFFF.
    std::uint64_t s = std::uint64_t(seed) & m;
    s = ((s << 13) & m) ^ s;
    const std::uint64_t square = (s * s) & m;
    const std::uint64_t inner = (square * 15731 + 789221) & m;
    // Both factors are below 2^32, so the product fits in 64 bits before it is masked. Dropping
    // the top bit keeps h in 0 to 2^31 - 1, which puts the result above -1 and at most 1. Seed 0
    // leaves only the added constant and gives about -0.28.
    const std::uint64_t h = (((s * inner) & m) + 1376312589ull) & 0x7fffffffull;
    return 1.0 - double(h) / 1073741824.0;
}

// The cell around a scaled point: its lowest corner, and how far the point lies into it along each
// axis, from 0 up to 1.
struct Lattice {
    long long low[3];
    double t[3];
};

// The blend over the eight corners, axes z, y, x from the outside in.
void Blend(const Lattice& l, int i, int n, double f[4])
{
    // With no axis left to blend, the bits of i name the corner: bit 0 steps x, bit 1 y and bit 2
    // z, so i = 5 is the corner one up in x and z. Each of the four values has its own multipliers
    // and so its own seed.
    if (n == 0) {
        const long long X = l.low[0] + (i & 1), Y = l.low[1] + ((i >> 1) & 1),
                        Z = l.low[2] + (i >> 2);
        f[0] = RandomOf(67 * X + 59 * Y + 71 * Z);
        f[1] = RandomOf(73 * X + 79 * Y + 83 * Z);
        f[2] = RandomOf(89 * X + 97 * Y + 101 * Z);
        f[3] = RandomOf(103 * X + 107 * Y + 109 * Z);
        return;
    }
    const int m = n - 1;
    // n counts the axes still to blend, so a call with n = 3 splits along z first, and each half
    // then splits along y and x.
    const double t = l.t[m];
    double a[4], b[4];
    Blend(l, i, m, a);
    Blend(l, i | (1 << m), m, b);
    for (int k = 0; k < 3; ++k)
        f[k] = (1 - t) * a[k] + t * b[k];
    // Cubic Hermite weights: f[3] runs from a[3] to b[3] with a[m] and b[m] as its slopes along
    // this axis, while the other three are blended linearly. At t = 0 only h00 is left, and at t =
    // 0.5 the result is the mean of the ends plus (a[m] - b[m]) / 8.
    const double h00 = 2 * t * t * t - 3 * t * t + 1, h01 = -2 * t * t * t + 3 * t * t;
    const double h10 = t * t * t - 2 * t * t + t, h11 = t * t * t - t * t;
    f[3] = a[3] * h00 + b[3] * h01 + a[m] * h10 + b[m] * h11;
}

Lattice LatticeAt(double x, double y, double z, double b)
{
    Lattice l {};
    const double v[3] = { x, y, z };
    for (int k = 0; k < 3; ++k) {
        // Floor, not truncation, keeps t from going negative: -2.25 at scale 3 is -6.75, which
        // gives corner -7 and t = 0.25.
        l.low[k] = (long long)std::floor(b * v[k]);
        l.t[k] = b * v[k] - double(l.low[k]);
    }
    return l;
}

TEST(SurfacePatterns, TheLatticeRandomValueFollowsItsFormula)
{
    EXPECT_NEAR(CShadeRenderer::LatticeRandom(0), 1 - 1376312589.0 / 1073741824.0, 1e-15);
    // The extreme seeds make the 32-bit arithmetic wrap; the smallest int is written as a
    // subtraction because its digits alone do not fit an int.
    for (int seed : { 1, 2, 57, -1, -123456, 2147483647, -2147483647 - 1, 913 * 7919 }) {
        EXPECT_DOUBLE_EQ(CShadeRenderer::LatticeRandom(seed), RandomOf(seed)) << seed;
        EXPECT_GE(CShadeRenderer::LatticeRandom(seed), -1.0);
        EXPECT_LE(CShadeRenderer::LatticeRandom(seed), 1.0);
    }
}

TEST(SurfacePatterns, TheNoiseBlendsTheEightCorners)
{
    CShadeRenderer renderer;
    const double points[][4] = { { 0.3, 0.7, 0.1, 1 }, { -2.25, 5.5, 0.8, 3 },
        { 10.1, -3.3, 7.7, 0.5 }, { 1, 2, 3, 1 }, { 0.999, 0.001, 0.5, 40 } };
    for (const auto& p : points) {
        // SetNoisePosition leaves the cell in the renderer and NoiseInterpolate reads it from
        // there, so the position has to be set before each blend.
        renderer.SetNoisePosition(p[0], p[1], p[2], p[3]);
        double f[4];
        renderer.NoiseInterpolate(f, 0, 3);
        double e[4];
        Blend(LatticeAt(p[0], p[1], p[2], p[3]), 0, 3, e);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(f[k], e[k], 1e-12) << p[0] << " " << p[1] << " " << p[2] << " f" << k;
    }
    // On a lattice point the noise is that corner's values.
    renderer.SetNoisePosition(2, 3, 4, 1);
    double f[4];
    renderer.NoiseInterpolate(f, 0, 3);
    EXPECT_DOUBLE_EQ(f[0], RandomOf(67 * 2 + 59 * 3 + 71 * 4));
    EXPECT_DOUBLE_EQ(f[3], RandomOf(103 * 2 + 107 * 3 + 109 * 4));
}

TEST(SurfacePatterns, APerturbedDirectionIsTheNoiseVectorOrHalfOfItAdded)
{
    CShadeRenderer renderer;
    for (int type : { 1, 4, 5 }) {
        for (const auto& v : { std::array<double, 3> { 0.6, 0.0, 0.8 },
                 std::array<double, 3> { 1.7, -0.4, 0.2 }, std::array<double, 3> { -3, 2, 1 } }) {
            double f[4];
            Blend(LatticeAt(v[0], v[1], v[2], 2.0), 0, 3, f);
            const double d[3] = { f[0] * f[3], f[1] * f[3], f[2] * f[3] };
            const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const double vl = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            // Rounding can push the cosine of nearly parallel vectors just past 1, where acos
            // would give NaN.
            const double angle = std::acos(
                std::clamp((d[0] * v[0] + d[1] * v[1] + d[2] * v[2]) / (dl * vl), -1.0, 1.0));
            double x = v[0], y = v[1], z = v[2];
            const BOOL bumped = renderer.PerturbNormal(&x, &y, &z, 2.0, type);
            // Type 4 adds half the noise vector and scales the sum to unit length, whatever the
            // angle.
            if (type == 4) {
                const double e[3] = { v[0] + d[0] / 2, v[1] + d[1] / 2, v[2] + d[2] / 2 };
                const double el = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
                ASSERT_TRUE(bumped);
                EXPECT_NEAR(x, e[0] / el, 1e-12);
                EXPECT_NEAR(y, e[1] / el, 1e-12);
                EXPECT_NEAR(z, e[2] / el, 1e-12);
                continue;
            }
            // Types 1 and 5 take the noise vector itself, unscaled, if it lies within 153 or 81
            // degrees of the direction; otherwise the direction stays as it was.
            const bool expected = angle < (type == 1 ? 0.85 : 0.45) * kPi;
            EXPECT_EQ(bool(bumped), expected) << type;
            EXPECT_NEAR(x, expected ? d[0] : v[0], 1e-12);
            EXPECT_NEAR(z, expected ? d[2] : v[2], 1e-12);
        }
    }
    double x = 1, y = 0, z = 0;
    // Type 2 perturbs nothing: the call returns false and x keeps its value.
    EXPECT_FALSE(renderer.PerturbNormal(&x, &y, &z, 1.0, 2));
    EXPECT_EQ(x, 1.0);
}

TEST(SurfacePatterns, TheAngleBetweenTwoDirections)
{
    const double a[3] = { 1, 0, 0 }, o[3] = { 0, 0, 0 }, c[3] = { 0, 5, 0 }, d[3] = { -2, 0, 0 };
    double r = -1;
    CShadeRenderer::AngleBetween(a, o, c, &r);
    EXPECT_NEAR(r, kPi / 2, 1e-12);
    CShadeRenderer::AngleBetween(a, o, d, &r);
    EXPECT_NEAR(r, kPi, 1e-12);
    // The middle point is the vertex, so the first arm has no length here. The result has to be
    // written as 0, since r still holds pi from the call before.
    CShadeRenderer::AngleBetween(o, o, c, &r);
    EXPECT_EQ(r, 0.0);
}

// The world point of ring-frame coordinates (0, r, 0): theta 0, no wave.
CPoint3D OnRing(double s, double r)
{
    // The same frame as in WoodOf; with another one the point would not land at radius r.
    PlaneRotation rotation;
    PlaneRotationFromPoints(CPoint3D(0, 0, 0), CPoint3D(10 * s, 0.2, -s), &rotation, 1);
    double x = 0, y = r, z = 0;
    PlaneToWorldXYZ(&x, &y, &z, rotation);
    return CPoint3D(x, y, z);
}

// The wood value worked out from the ring formula.
double WoodOf(const CPoint3D& p, double s)
{
    PlaneRotation rotation;
    PlaneRotationFromPoints(CPoint3D(0, 0, 0), CPoint3D(10 * s, 0.2, -s), &rotation, 1);
    double x = p.x, y = p.y, z = p.z;
    WorldToPlaneXYZ(&x, &y, &z, rotation);
    double r = std::sqrt(x * x + y * y);
    // The wave shifts the radius by up to 2 * s, depending on the angle round the axis and the
    // distance along it.
    r += std::sin(20 * ((x == 0 && y == 0) ? 0.0 : std::atan2(x, y)) + z / 150) * 2 * s;
    const int w = std::max(5, int(60 * s));
    const int dark = 7 * w / 10;
    // Rounding picks the ring, so a tiny error in r does not change it: 13 at period 5 leaves 3,
    // which is dark, and 12 leaves 2, which is light. A radius the wave makes negative has a
    // remainder of zero or less and counts as light.
    return int((long long)(r + 0.5) % w) < dark ? 0.0 : -0.15;
}

TEST(SurfacePatterns, WoodRingsDarkenTheLastThreeTenthsOfEachPeriod)
{
    struct Case {
        double s, r, result;
    };
    // s 0.05: period 5, dark from 3; s 1: period 60, dark from 42.
    const Case cases[] = { { 0.05, 13, -0.15 }, { 0.05, 12, 0.0 }, { 0.05, 10, 0.0 },
        { 1, 41, 0.0 }, { 1, 42, -0.15 }, { 1, 59, -0.15 }, { 1, 100, 0.0 } };
    for (const Case& c : cases) {
        const CPoint3D p = OnRing(c.s, c.r);
        double g = 1;
        // Starting g at 1, which is no wood value, shows that the light result 0 was really
        // written.
        CShadeRenderer::WoodGrain(p.x, p.y, p.z, c.s, &g);
        EXPECT_EQ(g, c.result) << c.s << " " << c.r;
    }
    for (double s : { 0.2, 0.37, 2.0 })
        for (int i = 0; i < 50; ++i) {
            const CPoint3D p(i * 3.7 - 80, i * i * 0.9 - 300, i * 11.0);
            double g = 1;
            CShadeRenderer::WoodGrain(p.x, p.y, p.z, s, &g);
            EXPECT_EQ(g, WoodOf(p, s)) << s << " " << i;
        }
}

TEST(SurfacePatterns, AWoodFaceShowsItsRingsPixelByPixel)
{
    // A face in the world's z = 0 plane seen straight on: device x, y are
    // world x, y.
    ShadeScene scene;
    scene.left = 0;
    scene.top = 0;
    scene.right = 99;
    scene.bottom = 99;
    ShadeMaterial oak = DefaultShadeMaterial();
    oak.bytes[4] = 20; // strength 0.2: a ring period of 12
    oak.bytes[5] = 3; // wood
    ShadeWalkEntry e;
    e.typeCode = 31;
    e.color = RGB(200, 150, 60);
    e.record = oak;
    e.face.record = oak;
    for (const auto& [x, y] :
        { std::pair { 10, 10 }, { 90, 10 }, { 90, 90 }, { 10, 90 }, { 10, 10 } }) {
        // The device and world outlines run in step, point for point, and the first point is
        // repeated to close the face.
        e.face.points.emplace_back(x, y, 500);
        e.face.world.emplace_back(x, y, 0);
    }
    scene.walk.push_back(e);
    CShadeRenderer renderer;
    CBackgroundZBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(0, 0, 99, 99));
    // The depths go into the buffer first, because Render takes that same buffer.
    renderer.FillDepthBuffer(scene, buffer);
    ShadeImage image;
    ASSERT_TRUE(renderer.Render(scene, buffer, image));
    // The light and the dark colour of the face.
    COLORREF prepared = 0;
    CShadeRenderer::PrepareEntityColor(31, e.color, oak, &prepared);
    const double normal[3] = { 0, 0, 1 };
    const MaterialTerms terms = CShadeRenderer::DecodeMaterial(oak);
    const int base = renderer.SurfaceDarkness(normal, terms);
    BYTE light[3], dark[3];
    renderer.OutputPixel(
        prepared, terms.contrast, BYTE(base), 1, 0, 0, 0, &light[0], &light[1], &light[2]);
    // The -0.15 of a dark ring is 15 more steps of darkness, held to 255 so that the BYTE cannot
    // wrap.
    renderer.OutputPixel(prepared, terms.contrast, BYTE(std::min(255, base + 15)), 1, 0, 0, 0,
        &dark[0], &dark[1], &dark[2]);
    // With equal colours the pixel comparison could not tell a ring from the gap beside it.
    ASSERT_NE(light[0], dark[0]);
    int darkCount = 0, lightCount = 0;
    // The loops stay inside the face's edges at 10 and 90, so the result does not depend on which
    // edge pixels get filled.
    for (int y = 12; y <= 88; ++y)
        for (int x = 11; x <= 89; ++x) {
            const BYTE* p = image.Pixel(x, y);
            const bool isDark = WoodOf(CPoint3D(x, y, 0), terms.patternStrength) != 0;
            const BYTE* expected = isDark ? dark : light;
            // The first output channel is the third byte of a pixel in the image.
            EXPECT_EQ(p[2], expected[0]) << x << ", " << y;
            (isDark ? darkCount : lightCount)++;
        }
    EXPECT_GT(darkCount, 1000);
    EXPECT_GT(lightCount, 1000);
}

} // namespace
