/*
 * Draws shaded faces and grids into a 24-bit image against a depth buffer. FillDepthBuffer comes
 * first and writes the nearest depths; Render then scans the polygons again and colours a pixel
 * where its depth, moved slightly nearer, is not behind the stored one. A material and the lights
 * give a darkness, which OutputPixel takes off the entity's or the texture's colour. The
 * rectangle, the depth rows, the scan converter and the current colour are members shared by the
 * fillers, so one renderer serves one render at a time.
 */
#include "shading/shade_renderer.h"

#include "geometry/point_arrays.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr BYTE kFaceType = 31;
constexpr BYTE kGridType = 32;
// Accepted by PrepareEntityColor, but Render's first pass draws nothing for it.
constexpr BYTE kOtherShadedType = 33;
// Fill kind of a polygon that opens a hole: DepthFill empties the depth inside its outline and
// FillCutoutMask whitens the pixels there.
constexpr BYTE kCutOut = 99;
constexpr int kContrastDivisor = 12;
// OutputPixel wraps its table indexes with & 1023, so a new size has to be a power of two and has
// to be carried over there.
constexpr int kDitherTableSize = 1024;
// Doubles as the value of m_ditherMode that selects the random dither. The masking with ~(s - 1)
// in OutputPixel needs a power of two.
constexpr int kDitherStep = 16;
// Error diffusion needs a row of cells a column; wider images take the
// random dither.
constexpr int kMaxDiffusionWidth = 2000;
// 255 / 1.385: darkness 255 for no light, 0 from about 1.5 upward.
constexpr double kDarknessFactor = 184.11552346570397;
constexpr double kDarknessRange = 1.385;
// The fixed seeds that make every render of the same scene the same.
constexpr unsigned kDitherSeed = 0x5EED;
constexpr unsigned kJitterSeed = 1;

// The light position of each preset: azimuth and elevation in radians.
constexpr double kPresets[9][2] = { { -1, 1 }, { -1, 0 }, { -1, -1 }, { 0, 1 }, { 0, 0 }, { 0, -1 },
    { 1, 1 }, { 1, 0 }, { 1, -1 } };

// Cuts towards zero and saturates, since converting a double outside the range of int is
// undefined. NaN fails both comparisons and comes out as the negative limit. The limits stop 647
// short of the largest int, which leaves room for small additions afterwards.
int Trunc(double v)
{
    if (!(v > -2147483000.0 && v < 2147483000.0))
        return v > 0 ? 2147483000 : -2147483000;
    return int(v);
}

BYTE Clamp255(int v)
{
    return BYTE(std::clamp(v, 0, 255));
}

struct Box {
    double minX, maxX, minY, maxY;
};

Box BoundsOf(const std::vector<CPoint3D>& points)
{
    Box box { points[0].x, points[0].x, points[0].y, points[0].y };
    for (const CPoint3D& p : points) {
        box.minX = std::min(box.minX, p.x);
        box.maxX = std::max(box.maxX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

// The unit normal of a closed polygon's plane, oriented towards positive
// z; false for a degenerate polygon.
bool DeviceNormal(const std::vector<CPoint3D>& points, double normal[3])
{
    // The closing point repeats the first, so a triangle already takes four points; the count
    // handed to PolygonNormal is one less than the number of points.
    if (points.size() < 4)
        return false;
    if (!PolygonNormal(points.data(), int(points.size()) - 1, normal, 1))
        return false;
    if (!(std::isfinite(normal[0]) && std::isfinite(normal[1]) && std::isfinite(normal[2])))
        return false;
    if (normal[2] < 0)
        for (int k = 0; k < 3; ++k)
            normal[k] = -normal[k];
    return true;
}

bool PointsFinite(const std::vector<CPoint3D>& points)
{
    for (const CPoint3D& p : points)
        if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
            return false;
    return true;
}

// The world point of a device point on a polygon's plane: an affine map of
// device x and y through three well-separated vertices (the projection is
// parallel, so the map is exact on the plane).
struct PlaneMap {
    bool valid = false;
    CPoint3D origin, a, b; // world: origin + alpha a + beta b
    double x0 = 0, y0 = 0, inv[2][2] {};

    CPoint3D At(double x, double y) const
    {
        const double dx = x - x0, dy = y - y0;
        const double alpha = inv[0][0] * dx + inv[0][1] * dy;
        const double beta = inv[1][0] * dx + inv[1][1] * dy;
        return CPoint3D(origin.x + alpha * a.x + beta * b.x, origin.y + alpha * a.y + beta * b.y,
            origin.z + alpha * a.z + beta * b.z);
    }
};

// Takes vertex 0, the vertex farthest from it and the one that spans the largest triangle with
// these two, then inverts the 2 x 2 matrix of the two device edges. With edges (10, 0) and (0, 5),
// the device offset (5, 5) gives alpha 0.5 and beta 1, and the same shares of the world edges lead
// to the world point.
PlaneMap PlaneMapOf(const ShadePolygon& polygon)
{
    PlaneMap map;
    const std::vector<CPoint3D>& d = polygon.points;
    const std::vector<CPoint3D>& w = polygon.world;
    if (d.size() < 3 || w.size() != d.size())
        return map;
    std::size_t i1 = 0, i2 = 0;
    double far = -1;
    for (std::size_t i = 1; i < d.size(); ++i) {
        const double q = std::hypot(d[i].x - d[0].x, d[i].y - d[0].y);
        if (q > far) {
            far = q;
            i1 = i;
        }
    }
    double area = 0;
    for (std::size_t i = 1; i < d.size(); ++i) {
        const double c = std::fabs(
            (d[i1].x - d[0].x) * (d[i].y - d[0].y) - (d[i1].y - d[0].y) * (d[i].x - d[0].x));
        if (c > area) {
            area = c;
            i2 = i;
        }
    }
    const double ax = d[i1].x - d[0].x, ay = d[i1].y - d[0].y;
    const double bx = d[i2].x - d[0].x, by = d[i2].y - d[0].y;
    const double det = ax * by - ay * bx;
    // A polygon seen edge-on has no area in device space and so no inverse. The map stays invalid,
    // and ShadePolygonFill then leaves the pattern out.
    if (!(std::fabs(det) > 1e-9) || !std::isfinite(det))
        return map;
    map.x0 = d[0].x;
    map.y0 = d[0].y;
    map.inv[0][0] = by / det;
    map.inv[0][1] = -bx / det;
    map.inv[1][0] = -ay / det;
    map.inv[1][1] = ax / det;
    map.origin = w[0];
    map.a = CPoint3D(w[i1].x - w[0].x, w[i1].y - w[0].y, w[i1].z - w[0].z);
    map.b = CPoint3D(w[i2].x - w[0].x, w[i2].y - w[0].y, w[i2].z - w[0].z);
    map.valid = true;
    return map;
}

// Kind 2 is missing because it is random jitter and needs no position; the kinds listed here make
// ShadePolygonFill work out a world point for the pixels it draws.
bool HasWorldPattern(int kind)
{
    return kind == 1 || kind == 3 || kind == 4 || kind == 5;
}

} // namespace

// Byte 3 at zero decodes to specular 0, so the shininess of 15 (exponent 75) has no effect until a
// highlight strength is set.
ShadeMaterial DefaultShadeMaterial()
{
    ShadeMaterial m;
    m.bytes[0] = 20; // ambient
    m.bytes[1] = 100; // diffuse
    m.bytes[2] = 15; // shininess
    m.bytes[3] = 0; // no highlight
    m.bytes[9] = 0; // no minimum brightness
    m.bytes[10] = 20; // contrast
    return m;
}

// Rows are stored bottom-up: in an image 10 rows high, y = top lies in stored row 9. The three
// bytes of a pixel are blue, green, red. A point outside the image gives null, which callers have
// to check unless they have clipped to the rectangle.
BYTE* ShadeImage::Pixel(int x, int y)
{
    const int c = x - left;
    const int r = y - top;
    if (c < 0 || c >= width || r < 0 || r >= height)
        return nullptr;
    return bits.data() + std::size_t(height - 1 - r) * std::size_t(stride) + std::size_t(3 * c);
}

const BYTE* ShadeImage::Pixel(int x, int y) const
{
    return const_cast<ShadeImage*>(this)->Pixel(x, y);
}

CShadeRenderer::CShadeRenderer()
    : m_ditherThreshold(kDitherTableSize)
    , m_ditherNoise(kDitherTableSize)
    , m_ditherOffset(kDitherTableSize)
{
    // Strength of the darkening for each contrast value, scaled so that OutputPixel can multiply
    // it by the darkness and the largest colour component. Contrast 20 gives about 0.00246; with
    // darkness 100 and a largest component of 255 that takes off about 63.
    for (int j = 0; j < 100; ++j)
        m_contrast[std::size_t(j)]
            = float(std::log(1.0 + double(j) / kContrastDivisor) / 25.0 * 16.0 / 255.0);
    for (int v = 0; v < 256; ++v) {
        // The four shares of Floyd-Steinberg error diffusion, cut to whole numbers. An error of 17
        // is split into 7, 3, 5 and 1, so a little of it is lost; the shares do not add up to more
        // than the error.
        m_errRight[std::size_t(v)] = short(v * 7 / 16);
        m_errBelowLeft[std::size_t(v)] = short(v * 3 / 16);
        m_errBelow[std::size_t(v)] = short(v * 5 / 16);
        m_errBelowRight[std::size_t(v)] = short(v / 16);
    }
    // The random dither's tables: any values in [0, 1) and offsets below
    // 1024 serve; a fixed seed makes them the same in every run.
    std::minstd_rand generator(kDitherSeed);
    std::uniform_real_distribution<float> unit(0.0f, 0.999f);
    std::uniform_int_distribution<int> offset(0, kDitherTableSize - 1);
    // The three draws of a round come from one generator, so changing their order or number
    // changes the tables and with them the randomly dithered pictures.
    for (int i = 0; i < kDitherTableSize; ++i) {
        m_ditherThreshold[std::size_t(i)] = unit(generator);
        m_ditherNoise[std::size_t(i)] = unit(generator);
        m_ditherOffset[std::size_t(i)] = short(offset(generator));
    }
}

// ---- Lights and materials ----

BOOL CShadeRenderer::SetupLights(int preset, float intensity)
{
    // Switches on light 0 alone and works out its direction and half vector from the two angles.
    // Returns FALSE when no light is left that can be used, and Render then gives up.
    for (std::size_t i = 0; i < m_lights.size(); ++i) {
        m_lights[i] = LightRecord {};
        m_lights[i].on = i == 0 ? 1 : 0;
        m_lights[i].intensity = i == 0 ? 1.0f : 0.0f;
    }
    // A preset outside 0 to 8 leaves light 0 with the angles of a fresh LightRecord.
    if (preset >= 0 && preset <= 8) {
        m_lights[0].azimuth = float(kPresets[preset][0]);
        m_lights[0].elevation = float(kPresets[preset][1]);
    }
    // A weight that is not a number lights nothing.
    m_lights[0].intensity = std::isfinite(intensity) ? intensity : 0.0f;
    BOOL usable = FALSE;
    for (LightRecord& light : m_lights) {
        if (!light.on)
            continue;
        const double a = light.azimuth;
        const double b = light.elevation;
        light.light[0] = std::sin(a) * std::cos(b);
        light.light[1] = -std::sin(b);
        light.light[2] = -std::cos(a) * std::cos(b);
        // Halfway between the light's direction and (0, 0, -1), the fixed view direction. Preset
        // 4, with both angles zero, has the light at (0, 0, -1) and the same half vector. A light
        // exactly opposite the view has a sum of zero and no half vector, so it is switched off
        // below rather than divided by zero.
        double h[3] = { light.light[0] / 2, light.light[1] / 2, (light.light[2] - 1.0) / 2 };
        const double length = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        if (length == 0.0) {
            light.on = 0;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            light.half[k] = h[k] / length;
        usable = TRUE;
    }
    return usable;
}

double CShadeRenderer::DiffuseFactor(double x, double y, double z) const
{
    double sum = 0.0;
    double weight = 0.0;
    for (const LightRecord& light : m_lights) {
        if (!light.on)
            continue;
        const double f = std::min(
            1.0, std::fabs(x * light.light[0] + y * light.light[1] + z * light.light[2]));
        sum += light.intensity * f;
        weight += light.intensity;
    }
    // Lights of no weight give no diffuse light at all.
    if (weight == 0.0 || !std::isfinite(sum / weight))
        return 0.0;
    return sum / weight;
}

// Adds the highlight to c, weighted over the lights like DiffuseFactor. TRUE means a mirror-like
// hit: c is left as it was and the caller takes full brightness. Lights whose cosine lies below t
// add nothing but still count in the weight.
BOOL CShadeRenderer::AddSpecular(
    double t, double k, double e, double x, double y, double z, double& c) const
{
    double weight = 0.0;
    double term = 0.0;
    const int power = Trunc(e + 0.5);
    for (const LightRecord& light : m_lights) {
        if (!light.on)
            continue;
        const double h
            = std::min(1.0, std::fabs(x * light.half[0] + y * light.half[1] + z * light.half[2]));
        // Exponents above 100 need a shininess byte of at least 21, as DecodeMaterial multiplies
        // it by 5.
        if (e > 100 && h > 0.99955)
            return TRUE;
        weight += light.intensity;
        if (h >= t) {
            double p = 1.0;
            for (int i = 0; i < power; ++i)
                p *= h;
            term += light.intensity * k * p;
        }
    }
    if (weight != 0.0 && std::isfinite(term / weight))
        c += term / weight;
    return FALSE;
}

// Turns the material bytes into factors. The default material gives ambient 0.2, diffuse 1.0,
// exponent 75, specular 0 and contrast 20. The pattern strength is scaled by kind because the
// users of each kind expect another range; kinds not named in the switch keep the plain fraction.
MaterialTerms CShadeRenderer::DecodeMaterial(const ShadeMaterial& material)
{
    const auto& b = material.bytes;
    MaterialTerms terms;
    terms.ambient = b[0] / 100.0;
    terms.diffuse = b[1] / 100.0;
    terms.exponent = 5.0 * b[2];
    terms.specular = b[3] / 20.0;
    terms.patternStrength = b[4] / 100.0;
    // A strength of zero switches the pattern off whatever kind is stored, so later code needs to
    // test the kind alone.
    terms.patternKind = b[4] == 0 ? 0 : b[5];
    switch (terms.patternKind) {
    case 1:
        terms.patternStrength *= 40.0;
        break;
    case 2:
        terms.patternStrength *= 2.5;
        break;
    case 4:
    case 5:
        terms.patternStrength *= 100.0;
        break;
    default:
        break;
    }
    terms.contrast = b[10];
    if (terms.specular > 0) {
        // The lower limit keeps the division below away from zero. The threshold is the cosine
        // whose power has sunk to 0.001: for exponent 75 it is about 0.912, and AddSpecular skips
        // the multiplication loop for anything smaller. Without a highlight the threshold is not
        // set, and SurfaceDarkness does not call AddSpecular then.
        terms.exponent = std::clamp(terms.exponent, 2.5, 500.0);
        terms.threshold = std::exp(std::log(0.001) / terms.exponent);
    }
    return terms;
}

// Sums ambient, diffuse and highlight and maps the light to a darkness on a logarithmic scale.
// With ambient 0.2 and diffuse 1.0, a surface facing the light has c = 1.2 and darkness 29, and
// one edge-on to it has c = 0.2 and darkness 193. A mirror-like highlight gives 0 at once.
int CShadeRenderer::SurfaceDarkness(const double n[3], const MaterialTerms& terms) const
{
    double c = terms.ambient;
    if (terms.diffuse > 0)
        c += terms.diffuse * DiffuseFactor(n[0], n[1], n[2]);
    if (terms.specular > 0
        && AddSpecular(terms.threshold, terms.specular, terms.exponent, n[0], n[1], n[2], c))
        return 0;
    if (!std::isfinite(c) || c < 0)
        c = 0;
    return Trunc(kDarknessFactor * std::max(0.0, kDarknessRange - std::log(2 * c + 1)));
}

// Brightens an entity's colour before shading, which can then only darken it. Components are
// handled as percentages. FALSE stands for a type that is not shaded, and Render gives up the
// whole picture on it.
BOOL CShadeRenderer::PrepareEntityColor(
    BYTE typeCode, COLORREF color, const ShadeMaterial& material, COLORREF* out)
{
    if (typeCode != kFaceType && typeCode != kGridType && typeCode != kOtherShadedType)
        return FALSE;
    double r = GetRValue(color) / 255.0 * 100.0;
    double g = GetGValue(color) / 255.0 * 100.0;
    double b = GetBValue(color) / 255.0 * 100.0;
    double m = std::max({ r, g, b });
    // Black has no largest component to divide by further down, so it is lifted to a dark grey: 10
    // % becomes 12.5 %, which is 31 in each byte.
    if (m == 0)
        r = g = b = m = 10;
    // Up to a quarter brighter, but no further than 100 % for the largest component, so the hue is
    // kept: 40 goes to 50, while 90 goes to 100 instead of 112.5.
    const double f = m * 1.25 > 100 ? 100 / m : 1.25;
    r *= f;
    g *= f;
    b *= f;
    m *= f;
    // The factor that lifts the largest component to the material's minimum brightness. With a
    // minimum of 80 and a largest component of 50 it is 1.6; a colour that is bright enough
    // already is left at 1 and not dimmed.
    double least = material.bytes[9] / m;
    if (least < 1)
        least = 1;
    // A minimum brightness above 100 % could push a component past a byte.
    auto component
        = [&](double v) { return COLORREF(std::min(255, Trunc(v * least / 100 * 255))); };
    if (out)
        *out = component(r) | component(g) << 8 | component(b) << 16 | 0x02000000;
    return TRUE;
}

// ---- Pixel output ----

void CShadeRenderer::SetRectangle(int left, int top, int right, int bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

// Needs the rectangle to be set, as the rows are as wide as it, plus one spare cell. The current
// and next pointers refer into these two vectors, so they are taken again after each resizing.
void CShadeRenderer::PrepareErrorRows()
{
    const std::size_t columns = std::size_t(std::max(0, m_right - m_left + 1));
    m_errRowA.assign(columns + 1, ErrorCell {});
    m_errRowB.assign(columns + 1, ErrorCell {});
    m_errCur = m_errRowA.data();
    m_errNext = m_errRowB.data();
}

// The parity of the row within the rectangle decides which row is current, so the row filled as
// next on one scanline is read as current on the following one. With top 10, scanline 12 reads row
// A and fills row B, and scanline 13 reads B. The next row is emptied first because it still holds
// errors already used. On a polygon's first scanline the current row is emptied too, or errors of
// the polygon before would leak in.
void CShadeRenderer::SwapErrorRows(int y, bool firstScanline)
{
    if (m_ditherMode != -2 || m_errRowA.empty())
        return;
    const bool even = ((y - m_top) & 1) == 0;
    m_errCur = even ? m_errRowA.data() : m_errRowB.data();
    m_errNext = even ? m_errRowB.data() : m_errRowA.data();
    std::fill(m_errNext, m_errNext + (m_right - m_left + 1), ErrorCell {});
    if (firstScanline)
        std::fill(m_errCur, m_errCur + (m_right - m_left + 1), ErrorCell {});
}

void CShadeRenderer::QuantizeToPalette332(
    BYTE red, BYTE green, BYTE blue, BYTE* r, BYTE* g, BYTE* b)
{
    // Rounds to the nearest of eight levels; the limits lie about halfway between neighbours, so
    // 100 becomes 109. Blue has just four levels, and there 100 becomes 85. Together that makes 8
    // x 8 x 4 = 256 colours.
    auto level8 = [](BYTE v) -> BYTE {
        if (v <= 17)
            return 0;
        if (v <= 54)
            return 36;
        if (v <= 91)
            return 73;
        if (v <= 127)
            return 109;
        if (v <= 164)
            return 146;
        if (v <= 200)
            return 182;
        if (v <= 237)
            return 219;
        return 255;
    };
    *r = level8(red);
    *g = level8(green);
    if (blue <= 42)
        *b = 0;
    else if (blue <= 127)
        *b = 85;
    else if (blue <= 212)
        *b = 170;
    else
        *b = 255;
}

// Hands the rounding error of a pixel to its right neighbour and to three pixels of the row below.
// The column c counts from the rectangle's left edge, and neighbours outside the rectangle are
// skipped, which also keeps the indexes within the rows. This relies on pixels being drawn from
// left to right and from top to bottom.
void CShadeRenderer::DiffuseError(int x, int y, int c, const int error[3])
{
    // The tables hold shares of positive errors; a negative error looks up its magnitude and turns
    // the sign. Both operands of the error lie in 0 to 255, so the magnitude fits the table.
    auto share = [](const std::array<short, 256>& table, int e) -> short {
        return e >= 0 ? table[std::size_t(e)] : short(-table[std::size_t(-e)]);
    };
    auto add = [&](ErrorCell& cell, const std::array<short, 256>& table) {
        cell.r = short(cell.r + share(table, error[0]));
        cell.g = short(cell.g + share(table, error[1]));
        cell.b = short(cell.b + share(table, error[2]));
    };
    if (x < m_right)
        add(m_errCur[c + 1], m_errRight);
    if (y < m_bottom) {
        if (x > m_left)
            add(m_errNext[c - 1], m_errBelowLeft);
        add(m_errNext[c], m_errBelow);
        if (x < m_right)
            add(m_errNext[c + 1], m_errBelowRight);
    }
}

void CShadeRenderer::OutputPixel(COLORREF color, BYTE contrast, BYTE darkness, int amplitude,
    int mode, int x, int y, BYTE* red, BYTE* green, BYTE* blue)
{
    // The same amount comes off all three components, scaled by the largest, and they stop at
    // zero. With contrast 20, darkness 29 and colour (200, 100, 10) the amount is about 14.3,
    // which leaves (185, 85, 0).
    int rgb[3] = { GetRValue(color), GetGValue(color), GetBValue(color) };
    const int m = std::max({ rgb[0], rgb[1], rgb[2] });
    // The table has 100 entries; higher indexes darken as the last one.
    const double k = double(m_contrast[std::min<std::size_t>(contrast, 99)]) * darkness * m;
    for (int& v : rgb)
        v = v >= k ? Trunc(v - k) : 0;
    if (mode == -2 && m_errCur) {
        const int c = x - m_left;
        int sum[3];
        // The sum is limited before it is rounded to the palette, and the error is measured from
        // the limited value, so what goes beyond a byte is dropped and not passed on.
        sum[0] = std::clamp(rgb[0] + m_errCur[c].r, 0, 255);
        sum[1] = std::clamp(rgb[1] + m_errCur[c].g, 0, 255);
        sum[2] = std::clamp(rgb[2] + m_errCur[c].b, 0, 255);
        BYTE q[3];
        QuantizeToPalette332(BYTE(sum[0]), BYTE(sum[1]), BYTE(sum[2]), &q[0], &q[1], &q[2]);
        const int error[3] = { sum[0] - q[0], sum[1] - q[1], sum[2] - q[2] };
        DiffuseError(x, y, c, error);
        for (int n = 0; n < 3; ++n)
            rgb[n] = q[n];
    } else if (mode == kDitherStep) {
        const int s = kDitherStep;
        const int a = amplitude;
        for (int n = 0; n < 3; ++n) {
            int v = rgb[n];
            // Values from 240 upward skip the random steps, as one more step of 16 would pass 255;
            // the mask at the end still brings them to 240.
            if (v < 256 - s) {
                const int r = v % s;
                const int q
                    = Trunc(m_ditherThreshold[std::size_t(
                                (x + 4 * y + m_ditherOffset[std::size_t((x + n) & 1023)]) & 1023)]
                        * (s + 1));
                // The random threshold q lies between 0 and 16, so a larger remainder is more
                // often rounded up. For v = 100 the remainder is 4: with q = 3 it goes to 116 and
                // ends at 112 after the mask, with q = 5 it ends at 96.
                if (r >= q)
                    v += s;
                // Adds noise of whole steps: with amplitude 1 the value moves by -16, 0 or 16. The
                // channel number n enters the index so that the three components do not all move
                // together.
                const int w = s
                        * (Trunc(m_ditherNoise[std::size_t(
                                     (y + 4 * x + m_ditherOffset[std::size_t((y + n) & 1023)])
                                     & 1023)]
                                   * 2 * a
                               + 0.5)
                            - a)
                    + v;
                if (w >= 0 && w <= 255)
                    v = w;
            }
            rgb[n] = v & ~(s - 1);
        }
    }
    *red = Clamp255(rgb[0]);
    *green = Clamp255(rgb[1]);
    *blue = Clamp255(rgb[2]);
    // Pure white marks a pixel that nothing was drawn on when Render merges its passes, so a drawn
    // white is made slightly yellow to stay distinguishable.
    if (*red == 255 && *green == 255 && *blue == 255)
        *blue = 245;
}

// With an amount of 1 the change lies between -49 and 50. The result is held in 0 to 100, so a
// darkness above 100 comes out as 100 at most. Each call takes one number from m_random, which
// Render seeds anew, so the result depends on the order in which pixels are drawn.
void CShadeRenderer::JitterIntensity(int& darkness, double amount)
{
    const int r = int(m_random() % 32768);
    darkness += Trunc((r - 16383) * 100.0 / 32767.0 * amount);
    darkness = std::clamp(darkness, 0, 100);
}

// ---- Depth-buffer fill ----

void CShadeRenderer::FillDepthBuffer(const ShadeScene& scene, CBackgroundZBuffer& buffer)
{
    // Done before the test for blocks, so that a buffer without any leaves no row pointers of an
    // earlier one behind.
    m_depth.clear();
    if (!buffer.HasBlocks())
        return;
    m_left = buffer.Left();
    m_top = buffer.Top();
    m_right = buffer.Left() + buffer.Width() - 1;
    m_bottom = buffer.Top() + buffer.Height() - 1;
    m_depthLeft = buffer.Left();
    m_depthTop = buffer.Top();
    for (int j = 0; j < buffer.Height(); ++j) {
        std::fill(buffer.Row(j), buffer.Row(j) + buffer.Width(), kEmptyDepth);
        m_depth.push_back(buffer.Row(j));
    }
    // Solid faces go in first, of plain entities and of grids alike. Their order among themselves
    // does not matter, since the nearest depth wins.
    for (const ShadeWalkEntry& e : scene.walk) {
        if (!e.visibleLayer)
            continue;
        if (e.typeCode == kGridType) {
            for (const ShadePolygon& face : e.faces)
                if (face.fillKind != kCutOut)
                    DepthFill(face, false);
        } else if (e.typeCode == kFaceType && e.fillKind != kCutOut) {
            DepthFill(e.face, false);
        }
    }
    // Cut-outs come after the solid faces because they empty the depth without comparing: a face
    // filled later would close the hole again.
    for (const ShadeWalkEntry& e : scene.walk) {
        if (!e.visibleLayer)
            continue;
        if (e.typeCode == kGridType) {
            for (const ShadePolygon& face : e.faces)
                if (face.fillKind == kCutOut)
                    DepthFill(face, true);
        } else if (e.typeCode == kFaceType && e.fillKind == kCutOut) {
            DepthFill(e.face, true);
        }
    }
    // Grid cells come last, so a cut-out does not remove them from the buffer.
    for (const ShadeWalkEntry& e : scene.walk)
        if (e.visibleLayer && e.typeCode == kGridType)
            DepthFillGrid(e);
}

// Scans a closed polygon into the depth rows. Without cut, a nearer depth replaces the stored one;
// with cut, kEmptyDepth is written whatever is there. Polygons with a coordinate that is not
// finite are left out, since their bounds and crossings would mean nothing.
void CShadeRenderer::DepthFill(const ShadePolygon& polygon, bool cut)
{
    const std::vector<CPoint3D>& points = polygon.points;
    if (points.size() < 2 || !PointsFinite(points))
        return;
    Box box = BoundsOf(points);
    if (box.minY > m_bottom || box.maxY < m_top || box.minX > m_right || box.maxX < m_left)
        return;
    box.minY = std::max(box.minY, double(m_top));
    box.maxY = std::min(box.maxY, double(m_bottom));
    const int y0 = Trunc(box.minY + 0.5);
    const int y1 = Trunc(box.maxY + 0.5);
    m_scan.Build(points.data(), int(points.size()), nullptr);
    m_scan.Start(y0);
    for (int y = y0; y <= y1; ++y) {
        for (int k = 0; k + 1 < m_scan.Count(); k += 2) {
            const double x1 = m_scan.X(k), z1 = m_scan.Z(k);
            const double x2 = m_scan.X(k + 1), z2 = m_scan.Z(k + 1);
            int xa = Trunc(x1);
            int xb = Trunc(x2);
            if (xa > m_right || xb < m_left)
                continue;
            // A span within one pixel column has no usable slope; the nearer of its two ends
            // counts.
            if (xa == xb) {
                float& cell = Cell(xa, y);
                const double d = std::min(z1, z2);
                if (cut)
                    cell = kEmptyDepth;
                else if (d < cell)
                    cell = float(d);
                continue;
            }
            // A fractional start moves on to the next pixel: a span from 3.2 to 7.8 writes pixels
            // 4 to 7. The shading fillers start at 3, so the two do not cover the same pixels at
            // the left edge.
            if (x1 != std::floor(x1))
                xa = Trunc(x1 + 1);
            if (xa > m_right || xb < m_left)
                continue;
            xa = std::max(xa, m_left);
            xb = std::min(xb, m_right);
            // The whole parts of x1 and x2 differ here, so the divisor is not zero.
            const double step = (z2 - z1) / (x2 - x1);
            const double z0 = z1 + (xa - x1) * step;
            // Moved back by the buffer's left edge so that the row can be indexed with device x.
            float* row = m_depth[std::size_t(y - m_depthTop)] - m_depthLeft;
            if (cut) {
                std::fill(row + xa, row + xb + 1, kEmptyDepth);
                continue;
            }
            // Each pixel's depth from the span's start: no chain of additions
            // from pixel to pixel.
            for (int x = xa; x <= xb; ++x) {
                const double z = z0 + (x - xa) * step;
                if (z < row[x])
                    row[x] = float(z);
            }
        }
        if (y < y1)
            m_scan.Advance(y + 1);
    }
}

// Fills the quads between neighbouring rows of device points. The fifth point repeats the first
// because PolygonScan wants a closed polygon.
void CShadeRenderer::DepthFillGrid(const ShadeWalkEntry& grid)
{
    if (grid.rows.empty())
        return;
    const std::size_t columns = grid.rows[0].size();
    ShadePolygon quad;
    quad.points.resize(5);
    for (std::size_t r = 0; r + 1 < grid.rows.size(); ++r) {
        const std::vector<CPoint3D>& a = grid.rows[r];
        const std::vector<CPoint3D>& b = grid.rows[r + 1];
        // Rows may differ in length; points beyond the shortest of the two rows and the first row
        // are ignored.
        const std::size_t n = std::min({ columns, a.size(), b.size() });
        for (std::size_t i = 0; i + 1 < n; ++i) {
            quad.points[0] = a[i];
            quad.points[1] = a[i + 1];
            quad.points[2] = b[i + 1];
            quad.points[3] = b[i];
            quad.points[4] = a[i];
            DepthFill(quad, false);
        }
        if (Cancelled())
            return;
    }
}

// ---- Shading ----

void CShadeRenderer::ShadePolygonFill(
    const ShadePolygon& polygon, const MaterialTerms& terms, bool grid)
{
    // Fills one flat polygon in m_face, testing against the depth buffer but not writing to it.
    // The grid flag changes just the depth used for spans of a single pixel column. The depths are
    // moved nearer by a small amount, or a surface would fail against its own stored depth through
    // rounding.
    const std::vector<CPoint3D>& points = polygon.points;
    const int n = int(points.size());
    if (n < 4 || !PointsFinite(points))
        return;
    double normal[3];
    if (!DeviceNormal(points, normal))
        return;
    Box box = BoundsOf(points);
    if (box.minY > m_bottom || box.maxY < m_top || box.minX > m_right || box.maxX < m_left)
        return;
    box.minY = std::max(box.minY, double(m_top));
    box.maxY = std::min(box.maxY, double(m_bottom));
    // Every vertex has the polygon's normal: one darkness for all.
    const int darkness = SurfaceDarkness(normal, terms);
    // PolygonScan keeps a pointer to these values, so m_attributes must not be resized until the
    // last scanline is done.
    m_attributes.assign(std::size_t(n), double(darkness));
    const int y0 = Trunc(box.minY + 0.5);
    const int y1 = Trunc(box.maxY + 0.5);
    m_scan.Build(points.data(), n, m_attributes.data());
    m_scan.Start(y0);
    const bool worldPattern = HasWorldPattern(terms.patternKind);
    const PlaneMap plane = worldPattern ? PlaneMapOf(polygon) : PlaneMap {};
    auto output = [&](int x, int y, int d) {
        // The jitter works on the lambda's own copy of the darkness, so it does not add up from
        // pixel to pixel.
        if (terms.patternKind == 2)
            JitterIntensity(d, terms.patternStrength);
        BYTE* pixel = m_image->Pixel(x, y);
        if (!pixel)
            return;
        OutputPixel(m_face, terms.contrast, Clamp255(d), 1, m_ditherMode, x, y, pixel + 2,
            pixel + 1, pixel);
    };
    // Without dither or jitter every pixel of the flat polygon gets the same
    // colour: worked out once.
    const bool plain = m_ditherMode == 0 && terms.patternKind != 2 && !plane.valid;
    BYTE plainRgb[3] = { 0, 0, 0 };
    if (plain)
        OutputPixel(m_face, terms.contrast, Clamp255(darkness), 1, 0, m_left, m_top, &plainRgb[0],
            &plainRgb[1], &plainRgb[2]);
    for (int y = y0; y <= y1; ++y) {
        SwapErrorRows(y, y == y0);
        for (int k = 0; k + 1 < m_scan.Count(); k += 2) {
            const double x1 = m_scan.X(k), z1 = m_scan.Z(k), i1 = m_scan.I(k);
            const double x2 = m_scan.X(k + 1), z2 = m_scan.Z(k + 1), i2 = m_scan.I(k + 1);
            int xa = Trunc(x1);
            int xb = Trunc(x2);
            if (xa > m_right || xb < m_left)
                continue;
            if (xa == xb) {
                // For a face, the offset depends on which end is nearer: depths 4 and 5 give 3.9,
                // depths 5 and 4 give 3.999. FillCutoutMask uses the same rule.
                double d;
                if (grid)
                    d = std::min(z1, z2) - 0.1;
                else
                    d = z2 < z1 ? z2 - 0.001 : z1 - 0.1;
                if (float(d) <= Cell(xa, y))
                    output(xa, y, Trunc(i1));
                continue;
            }
            const double dz = (z2 - z1) / (x2 - x1);
            const double di = (i2 - i1) / (x2 - x1);
            xa = std::max(xa, m_left);
            xb = std::min(xb, m_right);
            // Depth and darkness are taken at the first pixel drawn, not at the crossing, because
            // clipping may have moved it: with x1 = 3.2 and the rectangle starting at 10, they are
            // carried on by 6.8 steps.
            double d = (xa - x1) * dz + z1 - 0.1;
            double i = (xa - x1) * di + i1;
            const float* row = m_depth[std::size_t(y - m_depthTop)] - m_depthLeft;
            if (plain) {
                BYTE* pixel = m_image->Pixel(xa, y);
                for (int x = xa; x <= xb; ++x, d += dz, pixel += 3)
                    if (float(d) <= row[x]) {
                        pixel[0] = plainRgb[2];
                        pixel[1] = plainRgb[1];
                        pixel[2] = plainRgb[0];
                    }
                // The pointer moves on for hidden pixels as well, as the loop header steps it, so
                // colour and depth stay in step.
                continue;
            }
            if (plane.valid) {
                // The scanline's first and last crossings in world space.
                const CPoint3D w0 = plane.At(m_scan.X(0), y);
                const CPoint3D w1 = plane.At(m_scan.X(m_scan.Count() - 1), y);
                double g = 0;
                for (int x = xa; x <= xb; ++x, d += dz, i += di) {
                    if (!(float(d) <= row[x]))
                        continue;
                    const double f = xb > xa ? double(x - xa) / double(xb - xa) : 0.0;
                    const CPoint3D w(w0.x + (w1.x - w0.x) * f, w0.y + (w1.y - w0.y) * f,
                        w0.z + (w1.z - w0.z) * f);
                    // Except for kind 3, PatternAt divides by the distance from the world origin.
                    // A point at the origin therefore keeps the pattern value of the pixel before
                    // it.
                    if (terms.patternKind == 3
                        || std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z) > 0.00001)
                        g = PatternAt(w, terms, normal);
                    // A negative g darkens: -0.1 adds about 10 to the darkness.
                    output(x, y, std::clamp(Trunc(Trunc(i) - 100 * g), 0, 255));
                }
                continue;
            }
            for (int x = xa; x <= xb; ++x, d += dz, i += di)
                if (float(d) <= row[x])
                    output(x, y, Trunc(i));
        }
        if (y < y1)
            m_scan.Advance(y + 1);
    }
}

// Gives the pattern's change of brightness at a world point, negative for darker. Kind 3 takes it
// from WoodGrain; the others disturb a direction derived from the point and light it with
// DiffuseFactor, with 0.8 as the neutral level. The caller must keep points at the origin away
// from the kinds that divide by the length.
double CShadeRenderer::PatternAt(const CPoint3D& w, const MaterialTerms& terms, const double n[3])
{
    const double s = terms.patternStrength;
    if (terms.patternKind == 3) {
        double g = 0;
        WoodGrain(w.x, w.y, w.z, s, &g);
        return g;
    }
    const double length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    double q[3] = { 2 * w.x / length, 2 * w.y / length, w.z / length };
    if (!PerturbNormal(&q[0], &q[1], &q[2], s, terms.patternKind))
        return 0;
    // Kind 1 can darken but not brighten: a factor of 0.3 gives -0.1, and anything from 0.8 upward
    // gives 0.
    if (terms.patternKind == 1)
        return std::min(0.0, -(0.8 - DiffuseFactor(q[0], q[1], q[2])) * 0.2);
    // The surface normal is weighted by 100, so the disturbance tilts it slightly. Unlike kind 1,
    // the result may be positive: a factor of 1 gives 0.04, about 4 less darkness.
    double m[3] = { 100 * n[0] + q[0], 100 * n[1] + q[1], 100 * n[2] + q[2] };
    const double ml = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    if (!(ml > 0.00001))
        return 0;
    return -(0.8 - DiffuseFactor(m[0] / ml, m[1] / ml, m[2] / ml)) * 0.2;
}

// Whitens the visible pixels of a cut-out, which tells Render's merge to take them from the first
// pass. Polygons with negative facing are skipped. A pixel with something nearer in the depth
// buffer is left alone, so objects in front of the hole stay.
void CShadeRenderer::FillCutoutMask(const ShadePolygon& polygon)
{
    if (polygon.facing < 0)
        return;
    const std::vector<CPoint3D>& points = polygon.points;
    if (points.size() < 2 || !PointsFinite(points))
        return;
    Box box = BoundsOf(points);
    if (box.minY > m_bottom || box.maxY < m_top || box.minX > m_right || box.maxX < m_left)
        return;
    box.minY = std::max(box.minY, double(m_top));
    box.maxY = std::min(box.maxY, double(m_bottom));
    const int y0 = Trunc(box.minY + 0.5);
    const int y1 = Trunc(box.maxY + 0.5);
    m_scan.Build(points.data(), int(points.size()), nullptr);
    m_scan.Start(y0);
    auto clear = [&](int x, int y, double d) {
        if (float(d) <= Cell(x, y))
            if (BYTE* pixel = m_image->Pixel(x, y))
                pixel[0] = pixel[1] = pixel[2] = 255;
    };
    for (int y = y0; y <= y1; ++y) {
        for (int k = 0; k + 1 < m_scan.Count(); k += 2) {
            const double x1 = m_scan.X(k), z1 = m_scan.Z(k);
            const double x2 = m_scan.X(k + 1), z2 = m_scan.Z(k + 1);
            int xs = Trunc(x1);
            int xe = Trunc(x2);
            if (xs > m_right || xe < m_left)
                continue;
            if (xs == xe) {
                // The same offsets as for a face in ShadePolygonFill, so that narrow spans of mask
                // and face pass the depth test alike.
                clear(xs, y, z1 > z2 ? z2 - 0.001 : z1 - 0.1);
                continue;
            }
            xs = std::max(xs, m_left);
            xe = std::min(xe, m_right);
            const double dz = (z2 - z1) / (x2 - x1);
            for (int x = xs; x <= xe; ++x)
                clear(x, y, z1 + (x - x1) * dz - 0.1);
        }
        if (y < y1)
            m_scan.Advance(y + 1);
    }
}

// ---- Textured fillers ----

BOOL CShadeRenderer::MeasureGridSpacing(const ShadeWalkEntry& grid)
{
    // Averages the spacing of the grid's world points: entry k of the column table is the mean
    // distance from point k - 1 to k over the rows, entry i of the gap table the mean distance
    // from row i - 1 to i. Entry 0 is unused and the last entry holds the total. The tables are
    // emptied first, so they stay empty when FALSE is returned.
    m_gridColumnLengths.clear();
    m_gridRowGaps.clear();
    const std::vector<std::vector<CPoint3D>>& rows = grid.worldRows;
    const std::size_t R = rows.size();
    if (R < 2 || rows[0].size() < 2)
        return FALSE;
    const std::size_t N = rows[0].size();
    for (const std::vector<CPoint3D>& row : rows)
        if (row.size() < N)
            return FALSE;
    auto distance = [](const CPoint3D& a, const CPoint3D& b) {
        return std::sqrt(
            (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    };
    std::vector<double> columns(N + 1, 0.0), gaps(R + 1, 0.0);
    double totalU = 0, totalV = 0;
    for (std::size_t i = 1; i < R; ++i) {
        const std::vector<CPoint3D>& a = rows[i - 1];
        const std::vector<CPoint3D>& b = rows[i];
        double sum = 0;
        for (std::size_t k = 0; k < N; ++k) {
            if (k > 0) {
                columns[k] += distance(a[k], a[k - 1]);
                // A round measures along its upper row; the last round adds the bottom row, so
                // that R rows are summed and the division by R below is right.
                if (i + 1 == R)
                    columns[k] += distance(b[k], b[k - 1]);
            }
            sum += distance(b[k], a[k]);
        }
        gaps[i] = sum / double(N);
        totalV += gaps[i];
    }
    for (std::size_t k = 1; k < N; ++k) {
        columns[k] /= double(R);
        totalU += columns[k];
    }
    columns[N] = totalU;
    gaps[R] = totalV;
    // A grid without extent in u or v has no texture mapping: it is drawn
    // untextured instead of dividing by a zero total.
    if (!(totalU > 0) || !(totalV > 0) || !std::isfinite(totalU) || !std::isfinite(totalV))
        return FALSE;
    m_gridColumnLengths = std::move(columns);
    m_gridRowGaps = std::move(gaps);
    const double unit = m_unit > 0 ? m_unit : 1.0;
    const int width = m_texMap.ImageWidth();
    const double aspect = m_texMap.Aspect();
    // The number of repeats is chosen so that 48 image columns cover one drawing unit: a grid 20
    // units long with an image 192 wide gets 48 x 20 / 192 = 5. The image's height is taken as
    // width / aspect.
    if (width > 0 && aspect > 0)
        m_texMap.SetTiles(unsigned(std::max(0, Trunc(48 * (totalU / unit) / width + 0.5))),
            unsigned(std::max(0, Trunc(48 * (totalV / unit) / (width / aspect) + 0.5))));
    return TRUE;
}

// Like ShadePolygonFill, but the colour of a pixel comes from the texture map. Mode and quad
// describe how a grid cell is mapped; a face passes kNoMode and no quad. With textured false the
// colour in m_face is used. World patterns and jitter are not applied here.
void CShadeRenderer::TexturedFill(const ShadePolygon& polygon, const MaterialTerms& terms, int mode,
    const CPoint3D* quad, bool textured)
{
    const std::vector<CPoint3D>& points = polygon.points;
    const int n = int(points.size());
    if (n < 4 || !PointsFinite(points))
        return;
    double normal[3];
    if (!DeviceNormal(points, normal))
        return;
    Box box = BoundsOf(points);
    if (box.minY > m_bottom || box.maxY < m_top || box.minX > m_right || box.maxX < m_left)
        return;
    box.minY = std::max(box.minY, double(m_top));
    box.maxY = std::min(box.maxY, double(m_bottom));
    const int darkness = SurfaceDarkness(normal, terms);
    m_attributes.assign(std::size_t(n), double(darkness));
    const int y0 = Trunc(box.minY + 0.5);
    const int y1 = std::min(Trunc(box.maxY + 0.5), m_bottom);
    m_scan.Build(points.data(), n, m_attributes.data());
    m_scan.Start(y0);
    // The lambda below reads these by reference. They are set anew for each span, before clipping,
    // so the mapping sees the true ends even when part of the span lies outside the rectangle.
    int xStart = 0, xEnd = 0;
    double exactStart = 0, exactEnd = 0;
    auto draw = [&](int x, int y, double d, int dark) {
        // Tested first, so hidden pixels cost no texture lookup and pass on no dither error.
        if (float(d) > Cell(x, y))
            return;
        BYTE* pixel = m_image->Pixel(x, y);
        if (!pixel)
            return;
        if (textured
            && !m_texMap.Sample(x, y, &m_face, mode, xStart, xEnd, exactStart, exactEnd, quad))
            m_face = m_textureFallback;
        OutputPixel(m_face, terms.contrast, Clamp255(dark), 1, m_ditherMode, x, y, pixel + 2,
            pixel + 1, pixel);
    };
    // A planar face without dither: the mapping, the lookup and the pixel
    // output worked out in place, span by span, with the same arithmetic.
    // (Only where the picture has no more texels than the face has pixels:
    // lighting every texel would cost more.)
    const bool direct = textured && mode == CKrdTexMap::kNoMode
        && m_texMap.Kind() == CKrdTexMap::kPlanar && m_ditherMode == 0
        && double(m_texMap.ImageWidth()) * m_texMap.ImageHeight()
            <= (box.maxX - box.minX + 1) * (box.maxY - box.minY + 1);
    const std::vector<std::uint32_t>* texels = direct ? &m_texMap.DecodedTexels() : nullptr;
    const auto& K = m_texMap.Coefficients();
    const int tw = m_texMap.ImageWidth(), th = m_texMap.ImageHeight();
    const unsigned tilesU = m_texMap.TilesU(), tilesV = m_texMap.TilesV();
    // Every vertex has the polygon's darkness: each texel's lit colour is
    // worked out once for it.
    if (direct) {
        const BYTE dark = Clamp255(darkness);
        const double darken = double(m_contrast[std::min<std::size_t>(terms.contrast, 99)]);
        // The table of lit texels is kept from polygon to polygon while darkness and fallback
        // colour stay the same. It depends on the contrast and the picture too, but these do not
        // change within a render: textured fills share m_textureMaterial, and Render empties the
        // table at its start.
        if (m_litDarkness != dark || m_litFallback != m_textureFallback || m_lit.empty()) {
            m_lit.resize(texels->size() + 1);
            // Runs one past the last texel: the extra entry holds the lit fallback colour, for
            // pixels that fall outside the picture.
            for (std::size_t t = 0; t <= texels->size(); ++t) {
                std::uint32_t color = t < texels->size() ? (*texels)[t] : CKrdTexMap::kNoTexel;
                if (color == CKrdTexMap::kNoTexel)
                    color = m_textureFallback & 0xFFFFFF;
                // Pixel output without dither, as OutputPixel works it.
                int rgb[3] = { GetRValue(color), GetGValue(color), GetBValue(color) };
                const int m = std::max({ rgb[0], rgb[1], rgb[2] });
                const double k = darken * dark * m;
                for (int& v : rgb)
                    v = Clamp255(v >= k ? Trunc(v - k) : 0);
                if (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255)
                    rgb[2] = 245;
                // Blue sits in the lowest byte, so the three bytes can be written to the image
                // from low to high.
                m_lit[t] = std::uint32_t(rgb[2]) | std::uint32_t(rgb[1]) << 8
                    | std::uint32_t(rgb[0]) << 16;
            }
            m_litDarkness = dark;
            m_litFallback = m_textureFallback;
        }
    }
    // The texel column of a pixel column and the texel row of a scanline,
    // or -1 outside the picture; the planar mapping's rectangle is upright,
    // so u follows x alone and v y alone.
    auto texelIndex = [](double u, unsigned tiles, int size) {
        // Written as a negated test so that NaN counts as outside too.
        if (!(u >= 0 && u <= 1))
            return -1;
        // With 3 tiles, u = 0.6 becomes 1.8 and then 0.8. At u = 1 the fraction is 0, so the far
        // edge shows the first texel again.
        if (tiles > 1)
            u = tiles * u - std::trunc(tiles * u);
        // For a size of 100, u = 0.8 gives 80.4, cut to 80, and then 79; u = 1 gives 99. The
        // limits catch what rounding leaves outside.
        return std::clamp(int(double(int((size + 0.5) * u)) - 0.5), 0, size - 1);
    };
    const bool upright = direct && K[1] == 0 && K[3] == 0;
    if (upright) {
        // One lookup per pixel column for the whole rectangle, made again for each polygon because
        // the coefficients belong to it.
        m_texelColumns.resize(std::size_t(m_right - m_left + 1));
        for (int x = m_left; x <= m_right; ++x)
            m_texelColumns[std::size_t(x - m_left)] = texelIndex(K[0] * x + K[2], tilesU, tw);
    }
    auto directSpan = [&](int xs, int xe, int y, double d, double dz) {
        const float* depth = m_depth[std::size_t(y - m_depthTop)] - m_depthLeft;
        BYTE* pixel = m_image->Pixel(xs, y);
        const std::uint32_t* lit = m_lit.data();
        const std::size_t none = m_lit.size() - 1;
        if (upright) {
            const int r = texelIndex(K[4] * y + K[5], tilesV, th);
            // Moved back by the left edge, like the depth row, so that it is indexed with device
            // x.
            const int* columns = m_texelColumns.data() - m_left;
            const std::size_t base = std::size_t(std::max(r, 0)) * std::size_t(tw);
            const double d0 = d;
            for (int x = xs; x <= xe; ++x, pixel += 3) {
                if (float(d0 + (x - xs) * dz) > depth[x])
                    continue;
                const int c = columns[x];
                const std::uint32_t bgr = lit[r < 0 || c < 0 ? none : base + std::size_t(c)];
                pixel[0] = BYTE(bgr);
                pixel[1] = BYTE(bgr >> 8);
                pixel[2] = BYTE(bgr >> 16);
            }
            return;
        }
        for (int x = xs; x <= xe; ++x, d += dz, pixel += 3) {
            if (float(d) > depth[x])
                continue;
            const int c = texelIndex(K[0] * x + K[1] * y + K[2], tilesU, tw);
            const int r = texelIndex(K[3] * x + K[4] * y + K[5], tilesV, th);
            const std::uint32_t bgr
                = lit[r < 0 || c < 0 ? none : std::size_t(r) * std::size_t(tw) + std::size_t(c)];
            pixel[0] = BYTE(bgr);
            pixel[1] = BYTE(bgr >> 8);
            pixel[2] = BYTE(bgr >> 16);
        }
    };
    for (int y = y0; y <= y1; ++y) {
        // Leaves a half-drawn polygon behind. That does no harm, as Render returns false on
        // cancelling and does not hand the picture out.
        if (Cancelled())
            return;
        SwapErrorRows(y, y == y0);
        for (int k = 0; k + 1 < m_scan.Count(); k += 2) {
            const double x1 = m_scan.X(k), z1 = m_scan.Z(k), i1 = m_scan.I(k);
            const double x2 = m_scan.X(k + 1), z2 = m_scan.Z(k + 1), i2 = m_scan.I(k + 1);
            int xs = Trunc(x1);
            int xe = Trunc(x2);
            if (xs > m_right || xe < m_left)
                continue;
            xStart = xs;
            xEnd = xe;
            exactStart = x1;
            exactEnd = x2;
            if (xs == xe) {
                draw(xs, y, std::min(z1, z2) - 0.1, Trunc(i1));
                continue;
            }
            const double dz = (z2 - z1) / (x2 - x1);
            const double di = (i2 - i1) / (x2 - x1);
            // Clipping comes after the span's true ends have been stored for Sample; depth and
            // darkness are then carried on to the new start.
            xs = std::max(xs, m_left);
            xe = std::min(xe, m_right);
            double d = (xs - x1) * dz + z1 - 0.1;
            double i = (xs - x1) * di + i1;
            if (direct) {
                directSpan(xs, xe, y, d, dz);
                continue;
            }
            for (int x = xs; x <= xe; ++x, d += dz, i += di)
                draw(x, y, d, Trunc(i));
        }
        if (y < y1)
            m_scan.Advance(y + 1);
    }
}

// Maps the texture onto the rectangle that SetupRectangle finds for the polygon. The light comes
// from the texture's material, not from the face's own record. The set-up has to precede
// TexturedFill, which reads the coefficients and the tile counts, and the coordinates are freed
// after it.
void CShadeRenderer::ShadeTexturedFace(const ShadePolygon& polygon)
{
    const MaterialTerms terms = DecodeMaterial(m_textureMaterial);
    bool textured = m_textured;
    if (textured && polygon.points.size() >= 2) {
        CPoint3D corners[4];
        m_texMap.SetupRectangle(polygon.points.data(), int(polygon.points.size()), corners);
        // A degenerate rectangle fills the face untextured.
        textured = m_texMap.SetupAffine(corners);
    }
    TexturedFill(polygon, terms, CKrdTexMap::kNoMode, nullptr, textured);
    m_texMap.FreeCoords();
}

// Textures a grid cell by cell, placing each cell in the picture by its share of the grid's
// measured length in u and v. MeasureGridSpacing must succeed first, since the totals used as
// divisors come from its tables.
void CShadeRenderer::ShadeTexturedGrid(const ShadeWalkEntry& grid)
{
    const MaterialTerms terms = DecodeMaterial(m_textureMaterial);
    bool textured = m_textured && m_texMap.IsGridMapping() && MeasureGridSpacing(grid);
    if (!textured) {
        // No spacing tables: the grid is shaded in its colour and its own
        // material.
        const MaterialTerms own = DecodeMaterial(grid.record);
        for (const ShadePolygon& cell : grid.cells) {
            ShadePolygonFill(cell, own, true);
            if (Cancelled())
                return;
        }
        return;
    }
    const std::size_t N = grid.worldRows[0].size();
    const double totalU = m_gridColumnLengths[N];
    const double totalV = m_gridRowGaps[grid.worldRows.size()];
    for (const ShadePolygon& cell : grid.cells) {
        const int i = cell.row;
        const int j = cell.column;
        int mode = CKrdTexMap::kNoMode;
        CPoint3D quad[5];
        // A cell lies between rows i - 1 and i and between points j and j + 1, so row counts from
        // 1 and column from 0. The last entry of the column table is the total, hence the minus
        // one. A cell that does not fit these limits keeps kNoMode.
        if (i >= 1 && j >= 0 && std::size_t(i) < grid.rows.size()
            && std::size_t(j + 1) < m_gridColumnLengths.size() - 1
            && std::size_t(j + 1) < grid.rows[std::size_t(i - 1)].size()
            && std::size_t(j + 1) < grid.rows[std::size_t(i)].size()) {
            // The cell's origin is the sum of the spacings before it. With column lengths 2, 3 and
            // 5 and j = 1, u starts at 2 / 10 = 0.2 and the cell is 0.3 wide.
            double u0 = 0, v0 = 0;
            for (int k = 1; k <= j; ++k)
                u0 += m_gridColumnLengths[std::size_t(k)];
            for (int k = 1; k <= i - 1; ++k)
                v0 += m_gridRowGaps[std::size_t(k)];
            m_texMap.SetCellOrigin(u0 / totalU, v0 / totalV);
            m_texMap.SetCellSize(m_gridColumnLengths[std::size_t(j + 1)] / totalU,
                m_gridRowGaps[std::size_t(i)] / totalV);
            const std::vector<CPoint3D>& a = grid.rows[std::size_t(i - 1)];
            const std::vector<CPoint3D>& b = grid.rows[std::size_t(i)];
            // The corners run round the cell, so the lower row is taken from right to left.
            const CPoint3D corners[4] = { a[std::size_t(j)], a[std::size_t(j + 1)],
                b[std::size_t(j + 1)], b[std::size_t(j)] };
            mode = m_texMap.ChooseCellMode(corners, quad, m_left, m_top, m_right, m_bottom);
        }
        TexturedFill(cell, terms, mode, quad, true);
        m_texMap.FreeCoords();
        if (Cancelled())
            return;
    }
}

// ---- The render ----

bool CShadeRenderer::Render(const ShadeScene& scene, const CBackgroundZBuffer& buffer,
    ShadeImage& image, const std::atomic<bool>* cancel)
{
    // The image's block is used again: a render into the same image, the
    // next of an object, takes no fresh memory.
    std::vector<BYTE> block = std::move(image.bits);
    // Emptied before the checks, so that a render that returns false leaves no picture of an
    // earlier one in the caller's image.
    image = ShadeImage {};
    m_cancel = cancel;
    if (!buffer.HasBlocks())
        return false;
    int left = scene.left, top = scene.top, right = scene.right, bottom = scene.bottom;
    const int bl = buffer.Left(), bt = buffer.Top();
    if (right < bl || bl + buffer.Width() < left || bottom < bt || bt + buffer.Height() < top)
        return false;
    left = std::max(left, bl);
    top = std::max(top, bt);
    right = std::min(right, bl + buffer.Width() - 1);
    bottom = std::min(bottom, bt + buffer.Height() - 1);
    // The image covers the clipped rectangle, its last row and column too;
    // a rectangle without pixels is not rendered.
    if (right < left || bottom < top)
        return false;
    if (!SetupLights(scene.lightPreset, scene.lightIntensity))
        return false;
    SetRectangle(left, top, right, bottom);
    // The depth rows start at the buffer's own corner, which may lie outside the clipped
    // rectangle, so their origin is kept apart from it.
    m_depthLeft = bl;
    m_depthTop = bt;
    m_depth.clear();
    // The row table is shared with DepthFill, which writes through it; the shading passes just
    // read, so the const buffer stays unchanged.
    for (int j = 0; j < buffer.Height(); ++j)
        m_depth.push_back(const_cast<float*>(buffer.Row(j)));
    ShadeImage work;
    work.left = left;
    work.top = top;
    work.width = right - left + 1;
    work.height = bottom - top + 1;
    // Rows are rounded up to four bytes: a width of 5 needs 15 bytes and gets 16.
    work.stride = ((work.width * 24 + 31) & ~31) / 8;
    work.bits = std::move(block);
    // White stands for pixels nothing has been drawn on; OutputPixel avoids pure white for that
    // reason.
    work.bits.assign(std::size_t(work.stride) * std::size_t(work.height), 255);
    m_image = &work;
    m_random.seed(kJitterSeed);
    m_ditherMode = 0;
    m_errCur = m_errNext = nullptr;
    if (scene.palette) {
        // PrepareErrorRows takes its width from the rectangle, so it has to come after
        // SetRectangle.
        if (work.width <= kMaxDiffusionWidth) {
            m_ditherMode = -2;
            PrepareErrorRows();
        } else {
            m_ditherMode = kDitherStep;
        }
    }
    m_texMap.SetImage(scene.texture);
    m_textured = m_texMap.HasImage();
    m_unit = scene.drawingUnit;
    m_texMap.SetDrawingUnit(scene.drawingUnit);
    m_textureMaterial = scene.textureMaterial;
    // The lit texels belong to the picture and material of one render, and the test in
    // TexturedFill compares neither.
    m_lit.clear();
    // The texture picture lives for this render only.
    struct Release {
        CShadeRenderer& r;
        ~Release()
        {
            r.m_texMap.FreeCoords();
            r.m_texMap.ReleaseImage();
            r.m_textured = false;
        }
    } release { *this };
    bool second = false;
    for (const ShadeWalkEntry& e : scene.walk) {
        if (!PrepareEntityColor(e.typeCode, e.color, e.record, &m_face))
            return false;
        m_textureFallback = m_face;
        if (e.typeCode == kGridType) {
            // The faces of a grid are left for the second round and lie over its cells; here it is
            // noted that the round is needed.
            if (!e.faces.empty())
                second = true;
            if (m_textured) {
                m_texMap.SetupForEntity(kGridType);
                ShadeTexturedGrid(e);
            } else {
                const MaterialTerms terms = DecodeMaterial(e.record);
                for (const ShadePolygon& cell : e.cells) {
                    ShadePolygonFill(cell, terms, true);
                    if (Cancelled())
                        return false;
                }
            }
        } else if (e.typeCode == kFaceType) {
            if (e.fillKind == kCutOut) {
                second = true;
            } else if (m_textured) {
                m_texMap.SetupForEntity(kFaceType);
                ShadeTexturedFace(e.face);
            } else {
                ShadePolygonFill(e.face, DecodeMaterial(e.face.record), false);
            }
        }
        if (Cancelled())
            return false;
    }
    if (second) {
        // The copy is what shows through the cut-outs later, so it has to be taken before the
        // grid's faces are drawn over the picture.
        const std::vector<BYTE> first = work.bits;
        for (const ShadeWalkEntry& e : scene.walk) {
            if (!e.visibleLayer)
                continue;
            if (!PrepareEntityColor(e.typeCode, e.color, e.record, &m_face))
                return false;
            m_textureFallback = m_face;
            if (e.typeCode != kGridType)
                continue;
            // Shading does not write depth, so where two faces both pass the test the one drawn
            // last stays. Going backwards lets the face that comes first in the list win.
            for (auto face = e.faces.rbegin(); face != e.faces.rend(); ++face) {
                if (face->fillKind == kCutOut)
                    continue;
                if (m_textured) {
                    m_texMap.SetupForEntity(kFaceType);
                    ShadeTexturedFace(*face);
                } else {
                    ShadePolygonFill(*face, DecodeMaterial(face->record), false);
                }
                if (Cancelled())
                    return false;
            }
        }
        // The masks come after the faces of every grid, or a face drawn later would cover the hole
        // again.
        for (const ShadeWalkEntry& e : scene.walk) {
            if (!e.visibleLayer)
                continue;
            if (e.typeCode == kGridType) {
                for (auto face = e.faces.rbegin(); face != e.faces.rend(); ++face)
                    if (face->fillKind == kCutOut)
                        FillCutoutMask(*face);
            } else if (e.fillKind == kCutOut) {
                FillCutoutMask(e.face);
            }
        }
        // The later passes lie over the first wherever they are not white.
        for (int r = 0; r < work.height; ++r) {
            const std::size_t row = std::size_t(r) * std::size_t(work.stride);
            for (int c = 0; c < work.width; ++c) {
                const std::size_t i = row + std::size_t(3 * c);
                if (work.bits[i] == 255 && work.bits[i + 1] == 255 && work.bits[i + 2] == 255) {
                    work.bits[i] = first[i];
                    work.bits[i + 1] = first[i + 1];
                    work.bits[i + 2] = first[i + 2];
                }
            }
        }
    }
    // The image is handed over at the very end, so a cancelled render leaves the caller's image
    // empty.
    if (Cancelled())
        return false;
    m_image = nullptr;
    image = std::move(work);
    return true;
}
