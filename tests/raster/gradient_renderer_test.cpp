// The gradient renderers checked pixel by pixel against a reference
// renderer written here from the fill formulas (fan and quad t values,
// colour derivation, preset ramps, the 65-sided radial polygon), and the
// tiled painting of a large fill against the whole picture.
#include "raster/dib_image.h"
#include "raster/gradient_presets.h"
#include "raster/gradient_renderer.h"
#include "raster/tile_render.h"

#include "platform/dc.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Settings {
    COLORREF color1 = RGB(255, 255, 255);
    COLORREF color2 = RGB(0, 0, 255);
    int colorType = 1;
    int style = 0;
    int variant = 0;
    int darkness = 0;
    int preset = 0;
    int angle = 0;
    float centerX = 0.5f;
    float centerY = 0.5f;
    int reverse = 0;
};

// The section's pixels as a top-down picture.
QImage PictureOf(const CDibSection& section)
{
    const int w = section.GetSize().cx, h = section.GetSize().cy;
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const BYTE* row = section.GetBits() + section.GetStride() * std::size_t(h - 1 - y);
        for (int x = 0; x < w; ++x)
            out.setPixel(x, y, qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
    return out;
}

std::unique_ptr<CGradientRenderer> MakeRenderer(Settings& s, int w, int h)
{
    const RECT rect { 0, 0, w, h };
    if (s.style == 6)
        return std::make_unique<CAngleGradientRenderer>(&s.color1, &s.color2, &s.colorType,
            &s.style, &s.variant, &s.darkness, &s.preset, &s.angle, rect, FALSE);
    if (s.style == 7)
        return std::make_unique<CRadialGradientRenderer>(&s.color1, &s.color2, &s.colorType,
            &s.style, &s.variant, &s.darkness, &s.preset, &s.centerX, &s.centerY, &s.reverse, rect);
    return std::make_unique<CGradientRenderer>(
        &s.color1, &s.color2, &s.colorType, &s.style, &s.variant, &s.darkness, &s.preset, rect);
}

// One render into a 24-bit section of w x h, as the entity fill and the
// variant cells make it.
QImage Render(Settings s, int w, int h)
{
    CDibSection section;
    section.Create(w, h, 24);
    auto renderer = MakeRenderer(s, w, h);
    EXPECT_TRUE(renderer->CreateForMemoryDC(section.GetDC()));
    renderer->Resize(w, h);
    renderer->InitScene();
    renderer->Render();
    return PictureOf(section);
}

// ---- The reference renderer ----

struct RefVertex {
    double x, y, t;
};

struct RefColour {
    double rgb[3];
};

RefColour Lerp(const double* a, const double* b, double t)
{
    RefColour c;
    for (int i = 0; i < 3; ++i)
        c.rgb[i] = a[i] + t * (b[i] - a[i]);
    return c;
}

// t at (px, py) from the triangle containing it, none when no triangle does.
std::optional<double> TAt(
    const std::vector<std::array<RefVertex, 3>>& triangles, double px, double py)
{
    for (const auto& tri : triangles) {
        const RefVertex &a = tri[0], &b = tri[1], &c = tri[2];
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::abs(area) < 1e-12)
            continue;
        const double wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
        const double wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
        const double wc = 1.0 - wa - wb;
        const double eps = -1e-9;
        if (wa >= eps && wb >= eps && wc >= eps)
            return wa * a.t + wb * b.t + wc * c.t;
    }
    return std::nullopt;
}

std::vector<std::array<RefVertex, 3>> Fan(const std::vector<RefVertex>& v)
{
    std::vector<std::array<RefVertex, 3>> out;
    for (std::size_t i = 2; i < v.size(); ++i)
        out.push_back({ v[0], v[i - 1], v[i] });
    return out;
}

// The nine t values straight from the style table (centre, then clockwise
// from the top-left corner).
std::array<double, 9> TableT(int style, int variant)
{
    auto corners = [](double centre, double tl, double tr, double br, double bl) {
        return std::array<double, 9> { centre, tl, (tl + tr) / 2, tr, (tr + br) / 2, br,
            (br + bl) / 2, bl, (bl + tl) / 2 };
    };
    switch (style) {
    case 0:
    case 1: {
        const std::array<double, 9> rows[4]
            = { { 0.5, 1, 1, 1, 0.5, 0, 0, 0, 0.5 }, { 0, 1, 1, 1, 0, 1, 1, 1, 0 },
                  { 0.5, 0, 0, 0, 0.5, 1, 1, 1, 0.5 }, { 1, 0, 0, 0, 1, 0, 0, 0, 1 } };
        return rows[variant];
    }
    case 2:
    case 3: {
        // Corners in the order of slots 1, 3, 5, 7.
        const double c[4][5] = { { 0.5, 1, 0.5, 0, 0.5 }, { 0, 1, 0, 1, 0 },
            { 0.5, 0, 0.5, 1, 0.5 }, { 1, 0, 1, 0, 1 } };
        return corners(c[variant][0], c[variant][1], c[variant][2], c[variant][3], c[variant][4]);
    }
    case 4:
        return corners(0.5, variant == 0, variant == 2, variant == 3, variant == 1);
    default:
        return variant == 0 ? corners(1, 0, 0, 0, 0) : corners(0, 1, 1, 1, 1);
    }
}

double Byte(double v)
{
    return std::clamp(std::floor(v * 255.0 + 0.5), 0.0, 255.0);
}

// Texel lookup with linear filtering and the border texels repeating the
// ends (what clamping does to a ramp whose borders repeat its ends).
QRgb Texel(int preset, double t)
{
    const auto& ramp = PresetRampColours(preset);
    const double u = std::clamp(t, 0.0, 1.0) * 32 - 0.5;
    const int i = int(std::floor(u));
    const double w = u - i;
    auto at = [&](int k) { return ramp[std::size_t(std::clamp(k, 0, 31))]; };
    auto channel = [&](int shift) {
        const double a = (at(i) >> shift) & 0xFF, b = (at(i + 1) >> shift) & 0xFF;
        return int(Byte((a * (1 - w) + b * w) / 255.0));
    };
    return qRgb(channel(16), channel(8), channel(0));
}

QImage Reference(const Settings& s, int w, int h)
{
    double c1[3]
        = { GetRValue(s.color1) / 255.0, GetGValue(s.color1) / 255.0, GetBValue(s.color1) / 255.0 };
    double c2[3]
        = { GetRValue(s.color2) / 255.0, GetGValue(s.color2) / 255.0, GetBValue(s.color2) / 255.0 };
    if (s.colorType == 0) {
        // One colour: Darkness 50 keeps it, 0 runs to black and 100 to white.
        const double d = s.darkness;
        for (int i = 0; i < 3; ++i)
            c2[i] = d >= 50 ? c1[i] + (1 - c1[i]) * (d - 50) / 50 : c1[i] * d / 50;
    }
    // Which end t = 1 stands for: C1 for the six styles, C2 for the others.
    const bool oneAtT1 = s.style <= 5;
    std::vector<std::array<RefVertex, 3>> triangles;
    if (s.style <= 5) {
        const double mx = w / 2.0, my = h / 2.0;
        // Border places clockwise from the top-left corner.
        const double places[8][2] = { { 0, 0 }, { mx, 0 }, { double(w), 0 }, { double(w), my },
            { double(w), double(h) }, { mx, double(h) }, { 0, double(h) }, { 0, my } };
        const auto t = TableT(s.style, s.variant);
        // Style 1 turns the values a quarter back (the top edge's go to the
        // left edge), style 3 forward (the top-left corner's to the top-right).
        const int turn = s.style == 1 ? 6 : s.style == 3 ? 2 : 0;
        std::vector<RefVertex> fan { { mx, my, t[0] } };
        for (int k = 0; k < 8; ++k)
            fan.push_back({ places[(k + turn) % 8][0], places[(k + turn) % 8][1], t[k + 1] });
        fan.push_back(fan[1]);
        triangles = Fan(fan);
    } else if (s.style == 6) {
        // t is the corner's position along the direction, 0 where the
        // gradient starts and 1 at the opposite corner.
        const double th = s.angle * kPi / 180;
        const double dx = std::cos(th), dy = std::sin(th);
        const double xs[4] = { 0, double(w), double(w), 0 }, ys[4] = { 0, 0, double(h), double(h) };
        double p[4], lo = 1e300, hi = -1e300;
        for (int i = 0; i < 4; ++i) {
            p[i] = xs[i] * dx + ys[i] * dy;
            lo = std::min(lo, p[i]);
            hi = std::max(hi, p[i]);
        }
        std::vector<RefVertex> quad;
        for (int i = 0; i < 4; ++i)
            quad.push_back({ xs[i], ys[i], (p[i] - lo) / (hi - lo) });
        triangles = Fan(quad);
    } else {
        const double cx = std::floor(w * s.centerX + 0.5), cy = std::floor(h * s.centerY + 0.5);
        double r = 0;
        for (double x : { 0.0, double(w) })
            for (double y : { 0.0, double(h) })
                r = std::max(r, std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)));
        const double centreT = s.reverse ? 1 : 0;
        std::vector<RefVertex> fan { { cx, cy, centreT } };
        for (int i = 0; i <= 65; ++i) {
            const double a = (i + 1) * 2 * kPi / 65;
            fan.push_back({ cx - r * std::sin(a), cy + r * std::cos(a), 1 - centreT });
        }
        triangles = Fan(fan);
    }
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto t = TAt(triangles, x + 0.5, y + 0.5);
            if (!t) {
                out.setPixel(x, y, qRgb(0, 0, 0));
                continue;
            }
            if (s.colorType == 2) {
                out.setPixel(x, y, Texel(s.preset, *t));
                continue;
            }
            const RefColour c = oneAtT1 ? Lerp(c2, c1, *t) : Lerp(c1, c2, *t);
            out.setPixel(x, y, qRgb(int(Byte(c.rgb[0])), int(Byte(c.rgb[1])), int(Byte(c.rgb[2]))));
        }
    }
    return out;
}

// The largest difference of any channel of any pixel.
int MaxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    return worst;
}

std::string Describe(const Settings& s)
{
    return "style " + std::to_string(s.style) + " variant " + std::to_string(s.variant)
        + " colour type " + std::to_string(s.colorType) + " angle " + std::to_string(s.angle)
        + " darkness " + std::to_string(s.darkness) + " preset " + std::to_string(s.preset);
}

int Channel(QRgb p, int i)
{
    return i == 0 ? qRed(p) : i == 1 ? qGreen(p) : qBlue(p);
}

bool Near(QRgb p, QRgb q, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(Channel(p, i) - Channel(q, i)) > tolerance)
            return false;
    return true;
}

} // namespace

// Every style, variant and colour type on 100 x 50. A difference of one
// step is a rounding of the last bit between the two evaluations.
TEST(GradientRendererTest, EveryStyleVariantAndColourTypeMatchesTheReference)
{
    struct ColourCase {
        int type;
        COLORREF c1, c2;
        int darkness;
        int preset;
    };
    const ColourCase colours[] = {
        { 1, RGB(255, 255, 255), RGB(0, 0, 255), 0, 0 },
        { 1, RGB(200, 30, 90), RGB(10, 220, 40), 0, 0 },
        { 0, RGB(40, 120, 200), 0, 0, 0 },
        { 0, RGB(40, 120, 200), 0, 80, 0 },
        { 2, 0, 0, 0, 5 },
        { 2, 0, 0, 0, 20 },
    };
    for (const ColourCase& c : colours) {
        for (int style = 0; style <= 5; ++style) {
            for (int variant = 0; variant < (style == 5 ? 2 : 4); ++variant) {
                Settings s { c.c1, c.c2, c.type, style, variant, c.darkness, c.preset };
                EXPECT_LE(MaxDifference(Render(s, 100, 50), Reference(s, 100, 50)), 1)
                    << Describe(s);
            }
        }
        for (int angle : { 0, 90, -90, 180, 45, 30, -135, 120 }) {
            Settings s { c.c1, c.c2, c.type, 6, 0, c.darkness, c.preset, angle };
            EXPECT_LE(MaxDifference(Render(s, 100, 50), Reference(s, 100, 50)), 1) << Describe(s);
        }
        for (const auto& centre : { std::pair { 0.5f, 0.5f }, { 0.2f, 0.9f }, { -1.0f, 2.0f } }) {
            for (int reverse : { 0, 1 }) {
                Settings s { c.c1, c.c2, c.type, 7, 0, c.darkness, c.preset, 0, centre.first,
                    centre.second, reverse };
                EXPECT_LE(MaxDifference(Render(s, 100, 50), Reference(s, 100, 50)), 1)
                    << Describe(s) << " centre " << centre.first << "," << centre.second;
            }
        }
    }
}

// What the pictures show: C1 along the top and C2 along the bottom with
// the middle colour half way, and the angled directions.
TEST(GradientRendererTest, EdgesShowTheTwoColoursAndTheMiddle)
{
    const QRgb c1 = qRgb(255, 255, 255), c2 = qRgb(0, 0, 255), middle = qRgb(128, 128, 255);
    const QImage vertical = Render(Settings {}, 100, 50);
    for (int x : { 0, 37, 99 }) {
        EXPECT_TRUE(Near(vertical.pixel(x, 0), c1, 3));
        EXPECT_TRUE(Near(vertical.pixel(x, 49), c2, 3));
        EXPECT_TRUE(Near(vertical.pixel(x, 24), middle, 3));
        EXPECT_TRUE(Near(vertical.pixel(x, 25), middle, 3));
    }
    struct Direction {
        int angle;
        QPoint start, end; // pixels nearest C1 and C2
    };
    for (const Direction& d :
        { Direction { 0, { 0, 25 }, { 99, 25 } }, Direction { 90, { 50, 0 }, { 50, 49 } },
            Direction { -90, { 50, 49 }, { 50, 0 } }, Direction { 180, { 99, 25 }, { 0, 25 } } }) {
        Settings s;
        s.style = 6;
        s.angle = d.angle;
        const QImage picture = Render(s, 100, 50);
        EXPECT_TRUE(Near(picture.pixel(d.start), c1, 6)) << d.angle;
        EXPECT_TRUE(Near(picture.pixel(d.end), c2, 6)) << d.angle;
    }
    Settings diagonal;
    diagonal.style = 6;
    diagonal.angle = 45;
    const QImage square = Render(diagonal, 60, 60);
    EXPECT_TRUE(Near(square.pixel(0, 0), c1, 6));
    EXPECT_TRUE(Near(square.pixel(59, 59), c2, 6));
    EXPECT_TRUE(Near(square.pixel(59, 0), middle, 3));
    EXPECT_TRUE(Near(square.pixel(0, 59), middle, 3));
}

TEST(GradientRendererTest, OneColourRunsFromBlackThroughItselfToWhite)
{
    Settings s;
    s.colorType = 0;
    s.color1 = RGB(40, 120, 200);
    s.darkness = 50;
    const QImage flat = Render(s, 20, 10);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(flat.pixel(5, y), qRgb(40, 120, 200));
    s.darkness = 0;
    EXPECT_TRUE(Near(Render(s, 20, 100).pixel(5, 99), qRgb(0, 0, 0), 3));
    s.darkness = 100;
    EXPECT_TRUE(Near(Render(s, 20, 100).pixel(5, 99), qRgb(255, 255, 255), 3));
}

// Across 32 pixels at angle 0 every pixel centre falls on a texel centre:
// column i shows texel i of the ramp. Colours and Darkness do nothing.
TEST(GradientRendererTest, PresetRampsShowTheirTexels)
{
    // First, middle and last texel of each preset, from the preset table.
    const unsigned kSpot[24][3]
        = { { 0xFF8100, 0x7B0084, 0x000082 }, { 0xFEBE00, 0x280040, 0x000000 },
              { 0x8B3C91, 0x091186, 0x000000 }, { 0xFEEAF9, 0x84C1FF, 0x5E9EFF },
              { 0x56281E, 0xC9D8E4, 0xDBEAF4 }, { 0xF7AF49, 0xFAC790, 0xFB9FCA },
              { 0x005CBF, 0x17C0E1, 0x03D4A8 }, { 0xCBCCFF, 0xA16EFF, 0xC3CCFF },
              { 0x4D0707, 0xFF8900, 0xFFF100 }, { 0x96AB94, 0xA8AFDF, 0x8488C4 },
              { 0x156B13, 0xAAC383, 0xDCEACE }, { 0x006699, 0x70A6F1, 0x3299FE },
              { 0xFDE6F1, 0xFAC37D, 0xFBE9C7 }, { 0xD1C39F, 0xF5ECD3, 0xFEEED1 },
              { 0x663012, 0xC98D5C, 0xD5B09B }, { 0xA603A9, 0x4DA637, 0xA503AB },
              { 0x3266FE, 0xFFBA16, 0xFF3398 }, { 0xE5DBAB, 0xD9C570, 0xE6DBAB },
              { 0xF9E2B6, 0xD7B461, 0xFAE3AD }, { 0xFDA600, 0xDA9000, 0x825600 },
              { 0x7F7F7F, 0x787878, 0xFEFEFE }, { 0xE9E9E9, 0xA2A2A2, 0xCACACA },
              { 0xE5E5E5, 0xACB0BA, 0xFEFEFE }, { 0x0046FD, 0x0032DA, 0x000082 } };
    for (int preset = 0; preset < kPresetCount; ++preset) {
        Settings s;
        s.style = 6;
        s.colorType = 2;
        s.preset = preset;
        s.color1 = RGB(1, 2, 3);
        s.darkness = 77;
        const QImage ramp = Render(s, 32, 4);
        const auto& texels = PresetRampColours(preset);
        EXPECT_EQ(texels[0], kSpot[preset][0]) << preset;
        EXPECT_EQ(texels[19], kSpot[preset][1]) << preset;
        EXPECT_EQ(texels[31], kSpot[preset][2]) << preset;
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(ramp.pixel(i, 2) & 0xFFFFFF, texels[std::size_t(i)])
                << "preset " << preset << " texel " << i;
    }
}

// Entities carry variant -1 until a gradient is applied; such a variant,
// one out of range and an unknown style draw as variant 0 (style 0).
TEST(GradientRendererTest, UnknownVariantsAndStylesDrawAsVariantZero)
{
    Settings base;
    base.style = 2;
    const QImage variant0 = Render(base, 60, 40);
    for (int variant : { -1, 4, 99 }) {
        Settings s = base;
        s.variant = variant;
        EXPECT_EQ(Render(s, 60, 40), variant0) << variant;
    }
    Settings fifth;
    fifth.style = 5;
    Settings fifthWrong = fifth;
    fifthWrong.variant = 3;
    EXPECT_EQ(Render(fifthWrong, 60, 40), Render(fifth, 60, 40));
    Settings unknown;
    unknown.style = 9;
    unknown.variant = 2;
    EXPECT_EQ(Render(unknown, 60, 40), Render(Settings {}, 60, 40));
}

// The preset textures are made once per context, not at every paint.
TEST(GradientRendererTest, PresetTexturesAreBuiltOncePerContext)
{
    Settings s;
    s.colorType = 2;
    s.preset = 3;
    CDibSection section;
    section.Create(40, 20, 24);
    CGradientRenderer renderer(&s.color1, &s.color2, &s.colorType, &s.style, &s.variant,
        &s.darkness, &s.preset, RECT { 0, 0, 40, 20 });
    ASSERT_TRUE(renderer.CreateForMemoryDC(section.GetDC()));
    renderer.Resize(40, 20);
    for (int paint = 0; paint < 3; ++paint) {
        s.preset = paint;
        renderer.InitScene();
        renderer.Render();
    }
    EXPECT_EQ(renderer.GetPresetBuildCount(), 1);
    EXPECT_EQ(PictureOf(section), Render(s, 40, 20));
}

TEST(GradientRendererTest, ResizeRefusesAnEmptySize)
{
    Settings s;
    CDibSection section;
    section.Create(8, 8, 24);
    CGradientRenderer renderer(&s.color1, &s.color2, &s.colorType, &s.style, &s.variant,
        &s.darkness, &s.preset, RECT { 0, 0, 8, 8 });
    ASSERT_TRUE(renderer.CreateForMemoryDC(section.GetDC()));
    EXPECT_EQ(renderer.Resize(0, 8), 0);
    EXPECT_EQ(renderer.Resize(8, 0), 0);
    EXPECT_EQ(renderer.Resize(8, 8), 1);
    renderer.DestroyContext();
    // The caller's memory context stays alive.
    EXPECT_NE(section.GetDC()->GetCurrentBitmap(), nullptr);
}

TEST(TileRenderTest, ThirteenHundredBySevenHundredIsThreeByTwoTiles)
{
    TileRenderContext* state = TileRenderCreate();
    TileRenderSetup(state, 1300, 700, 512, 512);
    TileRenderOrtho(state, 0, 1300, 700, 0, -1, 1);
    EXPECT_EQ(state->columns, 3);
    EXPECT_EQ(state->rows, 2);
    std::vector<std::pair<int, int>> sizes;
    int tiles = 0;
    do {
        TileRenderBeginTile(state);
        sizes.emplace_back(state->currentTileWidth, state->currentTileHeight);
        ++tiles;
    } while (TileRenderEndTile(state));
    EXPECT_EQ(tiles, 6);
    const std::vector<std::pair<int, int>> expected
        = { { 512, 512 }, { 512, 512 }, { 276, 512 }, { 512, 188 }, { 512, 188 }, { 276, 188 } };
    EXPECT_EQ(sizes, expected);
    TileRenderDelete(state);
    // A null state does nothing and ends at once.
    TileRenderSetup(nullptr, 1, 1, 1, 1);
    TileRenderBeginTile(nullptr);
    EXPECT_EQ(TileRenderEndTile(nullptr), 0);
}

// The whole area painted in 3 x 2 tiles of 512 through one section is the
// picture rendered in one piece, for each kind of renderer.
TEST(TileRenderTest, TiledPaintingEqualsTheWholePicture)
{
    Settings preset;
    preset.colorType = 2;
    preset.preset = 15;
    preset.style = 3;
    Settings angled;
    angled.style = 6;
    angled.angle = 30;
    angled.color1 = RGB(250, 10, 10);
    Settings radial;
    radial.style = 7;
    radial.centerX = 0.3f;
    radial.centerY = 0.8f;
    Settings corner;
    corner.style = 4;
    corner.variant = 3;
    Settings rows;
    rows.variant = 1;
    for (Settings s : { preset, angled, radial, corner, rows }) {
        const QImage whole = Render(s, 1300, 700);
        CBitmap target;
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(target.CreateBitmap(1400, 800, 1, 32, nullptr));
        dc.SelectObject(&target);
        CDibSection tile;
        tile.Create(512, 512, 24);
        auto renderer = MakeRenderer(s, 1300, 700);
        ASSERT_TRUE(renderer->CreateForMemoryDC(tile.GetDC()));
        renderer->Resize(512, 512);
        renderer->InitScene();
        renderer->DrawFill(&dc, 40, 50, &tile, nullptr);
        const QImage painted = target.GetImage()->copy(40, 50, 1300, 700);
        EXPECT_EQ(MaxDifference(painted, whole), 0) << Describe(s);
    }
}

// With a visible rectangle, tiles that miss it are neither rendered nor
// copied: only the bottom-left tile reaches the target here.
TEST(TileRenderTest, TilesOutsideTheVisibleRectangleAreSkipped)
{
    Settings s;
    s.style = 2;
    const QImage whole = Render(s, 1300, 700);
    CBitmap target;
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(target.CreateBitmap(1300, 700, 1, 32, nullptr));
    dc.SelectObject(&target);
    target.GetImage()->fill(qRgb(255, 0, 255));
    CDibSection tile;
    tile.Create(512, 512, 24);
    auto renderer = MakeRenderer(s, 1300, 700);
    ASSERT_TRUE(renderer->CreateForMemoryDC(tile.GetDC()));
    renderer->Resize(512, 512);
    renderer->InitScene();
    const RECT visible { 0, 600, 100, 700 };
    renderer->DrawFill(&dc, 0, 0, &tile, &visible);
    const QImage& painted = *target.GetImage();
    EXPECT_EQ(painted.pixel(10, 690), whole.pixel(10, 690));
    EXPECT_EQ(painted.pixel(500, 300), whole.pixel(500, 300));
    // The tile above (rows 0 to 187) and the ones to the right stay unpainted.
    EXPECT_EQ(painted.pixel(10, 100), qRgb(255, 0, 255));
    EXPECT_EQ(painted.pixel(700, 690), qRgb(255, 0, 255));
    EXPECT_EQ(painted.pixel(1299, 0), qRgb(255, 0, 255));
}
