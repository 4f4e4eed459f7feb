// The depth-buffer renderer on scenes made in the test: a turned cube of six
// coloured faces and a sphere grid rendered into 24-bit images, each against
// a plain z-buffer written here (every pixel centre tested against every
// polygon, the plane's depth compared); the light presets, the colour
// preparation, the pixel output and its two dithers, cut-outs and cancel.
#include "shade_mesh.h"
#include "shading/shade_renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using shade_test::Projection;

constexpr COLORREF kFaceColors[6] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
    RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255) };

ShadeWalkEntry FaceEntry(const std::vector<CPoint3D>& points, COLORREF color)
{
    ShadeWalkEntry e;
    e.typeCode = 31;
    e.color = color;
    e.record = DefaultShadeMaterial();
    e.face.points = points;
    e.face.record = e.record;
    return e;
}

ShadeScene SceneOf(int left, int top, int right, int bottom)
{
    ShadeScene scene;
    scene.left = left;
    scene.top = top;
    scene.right = right;
    scene.bottom = bottom;
    return scene;
}

bool RenderIt(const ShadeScene& scene, ShadeImage& image, CShadeRenderer* with = nullptr,
    const std::atomic<bool>* cancel = nullptr)
{
    CShadeRenderer own;
    CShadeRenderer& renderer = with ? *with : own;
    CBackgroundZBuffer buffer;
    if (!buffer.Allocate(scene.left, scene.top, scene.right, scene.bottom))
        return false;
    renderer.FillDepthBuffer(scene, buffer);
    return renderer.Render(scene, buffer, image, cancel);
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

Rgb At(const ShadeImage& image, int x, int y)
{
    const BYTE* p = image.Pixel(x, y);
    return p ? Rgb { p[2], p[1], p[0] } : Rgb { -1, -1, -1 };
}

bool IsWhite(const Rgb& c)
{
    return c.r == 255 && c.g == 255 && c.b == 255;
}

// The reference: for every pixel centre (x + 0.5, y), the polygon whose
// plane is nearest there among those that hold the point (even-odd rule);
// -1 where none does.
std::vector<int> ReferenceOwners(
    const std::vector<std::vector<CPoint3D>>& polygons, int width, int height)
{
    std::vector<int> owner(std::size_t(width * height), -1);
    std::vector<double> depth(std::size_t(width * height), 1e300);
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        const std::vector<CPoint3D>& p = polygons[k];
        double n[3] = { 0, 0, 0 };
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            n[0] += (p[i].y - p[i + 1].y) * (p[i].z + p[i + 1].z);
            n[1] += (p[i].z - p[i + 1].z) * (p[i].x + p[i + 1].x);
            n[2] += (p[i].x - p[i + 1].x) * (p[i].y + p[i + 1].y);
        }
        if (std::fabs(n[2]) < 1e-9)
            continue; // seen edge-on
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double px = x + 0.5;
                const double py = y;
                bool inside = false;
                for (std::size_t i = 0; i + 1 < p.size(); ++i) {
                    const CPoint3D& a = p[i];
                    const CPoint3D& b = p[i + 1];
                    if ((a.y <= py) != (b.y <= py)) {
                        const double cross = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
                        if (px < cross)
                            inside = !inside;
                    }
                }
                if (!inside)
                    continue;
                const double z = p[0].z - (n[0] * (px - p[0].x) + n[1] * (py - p[0].y)) / n[2];
                const std::size_t at = std::size_t(y * width + x);
                if (z < depth[at]) {
                    depth[at] = z;
                    owner[at] = int(k);
                }
            }
        }
    }
    return owner;
}

double Iou(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int both = 0, either = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? double(both) / either : 0.0;
}

// Which of the six face colours a rendered pixel shows: the components the
// darkening left above 0 name it.
int FaceOfPixel(const Rgb& c)
{
    const int pattern = (c.r > 0 ? 4 : 0) | (c.g > 0 ? 2 : 0) | (c.b > 0 ? 1 : 0);
    const int patterns[6] = { 4, 2, 1, 6, 3, 5 };
    for (int k = 0; k < 6; ++k)
        if (patterns[k] == pattern)
            return k;
    return -1;
}

Projection BigProjection()
{
    Projection p;
    p.cx = 200;
    p.cy = 200;
    p.scale = 110;
    return p;
}

} // namespace

// The turned cube: the same silhouette as the reference z-buffer and, pixel
// for pixel, the same face in front; nothing inside is left white.
TEST(ShadeRenderer, CubeMatchesTheReferenceZBuffer)
{
    const auto faces = shade_test::CubeFaces(BigProjection());
    ShadeScene scene = SceneOf(0, 0, 399, 399);
    for (std::size_t k = 0; k < faces.size(); ++k)
        scene.walk.push_back(FaceEntry(faces[k], kFaceColors[k]));
    ShadeImage image;
    ASSERT_TRUE(RenderIt(scene, image));
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 400);
    const std::vector<int> owner = ReferenceOwners(faces, 400, 400);
    std::vector<bool> drawn(owner.size()), expected(owner.size());
    int common = 0, agree = 0, whiteInside = 0;
    std::map<int, int> seen;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const std::size_t at = std::size_t(y * 400 + x);
            const Rgb c = At(image, x, y);
            drawn[at] = !IsWhite(c);
            expected[at] = owner[at] >= 0;
            if (drawn[at] && expected[at]) {
                ++common;
                const int face = FaceOfPixel(c);
                agree += face == owner[at];
                ++seen[face];
            }
            // Well inside the silhouette: the pixel and its neighbours.
            if (expected[at] && x > 0 && y > 0 && x < 399 && y < 399 && owner[at - 1] >= 0
                && owner[at + 1] >= 0 && owner[at - 400] >= 0 && owner[at + 400] >= 0)
                whiteInside += IsWhite(c);
        }
    }
    EXPECT_GE(Iou(drawn, expected), 0.98);
    EXPECT_GE(double(agree) / common, 0.99) << agree << " of " << common;
    // Three faces of a turned cube show (the others at most at a pixel of
    // the edges).
    int shown = 0;
    for (const auto& [face, pixels] : seen)
        shown += pixels > common / 100;
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(whiteInside, 0);
}

// The faces' order in the walk does not matter: the nearer face wins.
TEST(ShadeRenderer, TheNearerFaceWinsWhateverTheOrder)
{
    const std::vector<CPoint3D> nearSquare
        = { { 10, 10, 5 }, { 30, 10, 5 }, { 30, 30, 5 }, { 10, 30, 5 }, { 10, 10, 5 } };
    const std::vector<CPoint3D> farSquare
        = { { 0, 0, 50 }, { 39, 0, 50 }, { 39, 39, 50 }, { 0, 39, 50 }, { 0, 0, 50 } };
    for (bool nearFirst : { true, false }) {
        SCOPED_TRACE(nearFirst ? "near first" : "far first");
        ShadeScene scene = SceneOf(0, 0, 39, 39);
        if (nearFirst)
            scene.walk.push_back(FaceEntry(nearSquare, RGB(255, 0, 0)));
        scene.walk.push_back(FaceEntry(farSquare, RGB(0, 0, 255)));
        if (!nearFirst)
            scene.walk.push_back(FaceEntry(nearSquare, RGB(255, 0, 0)));
        ShadeImage image;
        ASSERT_TRUE(RenderIt(scene, image));
        EXPECT_EQ(FaceOfPixel(At(image, 20, 20)), 0);
        EXPECT_EQ(FaceOfPixel(At(image, 5, 20)), 2);
    }
}

// The sphere grid: its silhouette matches the reference's, no pixel inside
// is white (the cells leave no cracks, the poles' triangles included), and
// with the light at the viewer the middle is lighter than the rim.
TEST(ShadeRenderer, SphereGridMatchesTheReferenceAndIsShaded)
{
    const auto rows = shade_test::SphereRows(BigProjection(), 24, 17);
    ShadeScene scene = SceneOf(0, 0, 399, 399);
    ShadeWalkEntry grid;
    grid.typeCode = 32;
    grid.color = RGB(0, 0, 160);
    grid.record = DefaultShadeMaterial();
    grid.rows = rows;
    grid.cells = shade_test::GridCells(rows);
    scene.walk.push_back(grid);
    ShadeImage image;
    ASSERT_TRUE(RenderIt(scene, image));
    std::vector<std::vector<CPoint3D>> polygons;
    for (const ShadePolygon& cell : grid.cells)
        polygons.push_back(cell.points);
    const std::vector<int> owner = ReferenceOwners(polygons, 400, 400);
    std::vector<bool> drawn(owner.size()), expected(owner.size());
    int whiteInside = 0;
    for (int y = 1; y < 399; ++y) {
        for (int x = 1; x < 399; ++x) {
            const std::size_t at = std::size_t(y * 400 + x);
            drawn[at] = !IsWhite(At(image, x, y));
            expected[at] = owner[at] >= 0;
            if (expected[at] && owner[at - 1] >= 0 && owner[at + 1] >= 0 && owner[at - 400] >= 0
                && owner[at + 400] >= 0)
                whiteInside += !drawn[at];
        }
    }
    EXPECT_GE(Iou(drawn, expected), 0.98);
    EXPECT_EQ(whiteInside, 0);
    const Rgb middle = At(image, 200, 200);
    const Rgb rim = At(image, 200 + 105, 200);
    EXPECT_GT(middle.b, rim.b + 40);
    EXPECT_EQ(middle.r, 0);
    EXPECT_EQ(middle.g, 0);
}

// A square facing the viewer under each light preset: the darkness of the
// lighting formula with the light's direction from its azimuth and
// elevation (the default material: ambient 0.2, diffuse 1, no highlight,
// contrast 20). Preset 4 is the light at the viewer; 9 and above light
// like it.
TEST(ShadeRenderer, DarknessFollowsTheLightPreset)
{
    const std::vector<CPoint3D> square
        = { { 0, 0, 5 }, { 19, 0, 5 }, { 19, 19, 5 }, { 0, 19, 5 }, { 0, 0, 5 } };
    const double az[9] = { -1, -1, -1, 0, 0, 0, 1, 1, 1 };
    const double el[9] = { 1, 0, -1, 1, 0, -1, 1, 0, -1 };
    std::map<int, int> shown;
    for (int preset = 0; preset <= 10; ++preset) {
        SCOPED_TRACE("preset " + std::to_string(preset));
        ShadeScene scene = SceneOf(0, 0, 19, 19);
        scene.lightPreset = preset;
        scene.walk.push_back(FaceEntry(square, RGB(128, 128, 128)));
        ShadeImage image;
        ASSERT_TRUE(RenderIt(scene, image));
        const double a = preset <= 8 ? az[preset] : 0;
        const double b = preset <= 8 ? el[preset] : 0;
        const double c = 0.2 + std::fabs(std::cos(a) * std::cos(b));
        const int darkness = int(255 / 1.385 * std::max(0.0, 1.385 - std::log(2 * c + 1)));
        // 128 of 255 is 50.2 %, a quarter brighter 62.7 %: 160.
        const double k = std::log(1 + 20.0 / 12) / 25 * 16 / 255 * darkness * 160;
        const int level = int(160 - k);
        EXPECT_EQ(At(image, 10, 10), (Rgb { level, level, level }));
        shown[preset] = At(image, 10, 10).r;
    }
    EXPECT_GT(shown[4], shown[1]);
    EXPECT_GT(shown[1], shown[0]);
    EXPECT_EQ(shown[0], shown[8]);
    EXPECT_EQ(shown[3], shown[7]);
    EXPECT_EQ(shown[9], shown[4]);
}

TEST(ShadeRenderer, ColourPreparation)
{
    struct Case {
        COLORREF color;
        BYTE leastBrightness;
        COLORREF prepared;
    };
    const Case cases[] = {
        // Black: a 10 % grey, a quarter brighter (12.5 %), raised to 40 %.
        { RGB(0, 0, 0), 40, RGB(102, 102, 102) },
        { RGB(255, 0, 0), 0, RGB(255, 0, 0) },
        { RGB(100, 0, 0), 0, RGB(125, 0, 0) },
        { RGB(100, 0, 0), 100, RGB(255, 0, 0) },
        // A minimum brightness past 100 % stays within a byte.
        { RGB(200, 100, 0), 250, RGB(255, 255, 0) },
    };
    for (const Case& c : cases) {
        ShadeMaterial material;
        material.bytes[9] = c.leastBrightness;
        COLORREF out = 0;
        ASSERT_TRUE(CShadeRenderer::PrepareEntityColor(31, c.color, material, &out));
        EXPECT_EQ(out, c.prepared | 0x02000000) << std::hex << c.color;
    }
    COLORREF out = 0;
    EXPECT_FALSE(CShadeRenderer::PrepareEntityColor(2, RGB(1, 2, 3), ShadeMaterial {}, &out));
}

// Darkness or contrast 0 keep the colour; white is stored as (255, 255,
// 245) in every mode; a component the darkening takes below 0 is 0; the
// random dither leaves multiples of 16 up to 240; error diffusion only the
// 3-3-2 palette's levels.
TEST(ShadeRenderer, PixelOutput)
{
    CShadeRenderer renderer;
    renderer.SetRectangle(0, 0, 9, 9);
    BYTE r, g, b;
    renderer.OutputPixel(RGB(10, 200, 30), 50, 0, 1, 0, 0, 0, &r, &g, &b);
    EXPECT_EQ((Rgb { r, g, b }), (Rgb { 10, 200, 30 }));
    renderer.OutputPixel(RGB(10, 200, 30), 0, 200, 1, 0, 0, 0, &r, &g, &b);
    EXPECT_EQ((Rgb { r, g, b }), (Rgb { 10, 200, 30 }));
    renderer.OutputPixel(RGB(10, 200, 30), 99, 255, 1, 0, 0, 0, &r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(b, 0);
    EXPECT_LT(g, 200);
    for (int mode : { 0, 16 }) {
        renderer.OutputPixel(RGB(255, 255, 255), 20, 0, 1, mode, 3, 3, &r, &g, &b);
        if (mode == 0)
            EXPECT_EQ((Rgb { r, g, b }), (Rgb { 255, 255, 245 }));
        else
            EXPECT_FALSE(r == 255 && g == 255 && b == 255);
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            for (int v = 0; v < 256; v += 5) {
                renderer.OutputPixel(RGB(v, 255 - v, v / 2), 20, BYTE(v), 1, 16, x, y, &r, &g, &b);
                for (BYTE c : { r, g, b }) {
                    ASSERT_EQ(c % 16, 0);
                    ASSERT_LE(c, 240);
                }
            }
}

TEST(ShadeRenderer, ErrorDiffusionGivesOnlyPaletteLevels)
{
    const std::set<int> redGreen = { 0, 36, 73, 109, 146, 182, 219, 255 };
    const std::set<int> blue = { 0, 85, 170, 245, 255 };
    ShadeScene scene = SceneOf(0, 0, 59, 39);
    scene.palette = true;
    scene.walk.push_back(
        FaceEntry({ { 0, 0, 5 }, { 59, 0, 9 }, { 59, 39, 30 }, { 0, 39, 5 }, { 0, 0, 5 } },
            RGB(150, 90, 200)));
    CShadeRenderer renderer;
    ShadeImage image;
    ASSERT_TRUE(RenderIt(scene, image, &renderer));
    EXPECT_EQ(renderer.DitherMode(), -2);
    std::set<int> greens;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const Rgb c = At(image, x, y);
            ASSERT_TRUE(redGreen.count(c.r) && redGreen.count(c.g) && blue.count(c.b))
                << x << "," << y << ": " << c.r << " " << c.g << " " << c.b;
            greens.insert(c.g);
        }
    // A colour between two levels is mixed of both.
    EXPECT_GE(greens.size(), 2u);
}

// A cap of a grid with a cut-out face in it: the cut-out shows what lies
// behind the object (white, the transparent colour), the cap elsewhere.
TEST(ShadeRenderer, ACutOutFaceShowsTheBackground)
{
    ShadeScene scene = SceneOf(0, 0, 39, 39);
    ShadeWalkEntry grid;
    grid.typeCode = 32;
    grid.color = RGB(0, 160, 0);
    grid.record = DefaultShadeMaterial();
    ShadePolygon cap;
    cap.points = { { 2, 2, 10 }, { 37, 2, 10 }, { 37, 37, 10 }, { 2, 37, 10 }, { 2, 2, 10 } };
    cap.record = grid.record;
    ShadePolygon hole = cap;
    hole.points
        = { { 12, 12, 10 }, { 27, 12, 10 }, { 27, 27, 10 }, { 12, 27, 10 }, { 12, 12, 10 } };
    hole.fillKind = 99;
    grid.faces = { cap, hole };
    scene.walk.push_back(grid);
    ShadeImage image;
    ASSERT_TRUE(RenderIt(scene, image));
    EXPECT_TRUE(IsWhite(At(image, 20, 20)));
    EXPECT_FALSE(IsWhite(At(image, 5, 20)));
    EXPECT_GT(At(image, 5, 20).g, 0);
    // Turned away from the viewer it cuts nothing.
    scene.walk[0].faces[1].facing = -1;
    ASSERT_TRUE(RenderIt(scene, image));
    EXPECT_FALSE(IsWhite(At(image, 20, 20)));
}

// A cancelled render leaves no image, whether the flag was set before or
// while it ran.
TEST(ShadeRenderer, CancelLeavesNoImage)
{
    const auto rows = shade_test::SphereRows(BigProjection(), 24, 17);
    ShadeScene scene = SceneOf(0, 0, 399, 399);
    ShadeWalkEntry grid;
    grid.typeCode = 32;
    grid.color = RGB(0, 0, 160);
    grid.rows = rows;
    grid.cells = shade_test::GridCells(rows);
    scene.walk.push_back(grid);
    std::atomic<bool> cancel { true };
    ShadeImage image;
    image.width = 7;
    EXPECT_FALSE(RenderIt(scene, image, nullptr, &cancel));
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.bits.empty());
}

// An entity the renderer cannot shade (a line among the members) ends the
// render with nothing drawn.
TEST(ShadeRenderer, AnEntityOfAnotherKindIsNotRendered)
{
    ShadeScene scene = SceneOf(0, 0, 19, 19);
    scene.walk.push_back(
        FaceEntry({ { 0, 0, 5 }, { 19, 0, 5 }, { 19, 19, 5 }, { 0, 0, 5 } }, RGB(9, 9, 9)));
    ShadeWalkEntry line;
    line.typeCode = 2;
    scene.walk.push_back(line);
    ShadeImage image;
    EXPECT_FALSE(RenderIt(scene, image));
    EXPECT_TRUE(image.bits.empty());
}
