// Textured faces and grids rendered: every pixel against the texel worked
// out here from the mapping formulas (a checkerboard on a face, tiled and
// not; a numbered picture on a grid), the fallback colour of a pixel whose
// texel has no colour, and a grid without extent drawn untextured.
#include "shading/shade_renderer.h"
#include "shading/texture_map.h"

#include "platform/dib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A 24-bit texture whose texel (column, row from the top) is `color`.
template <class F> std::shared_ptr<TextureImage> Picture(int width, int height, F color)
{
    auto image = std::make_shared<TextureImage>();
    image->width = width;
    image->height = height;
    image->bitsPerPixel = 24;
    image->stride = int(DibRowBytes(width, 24));
    image->bits.assign(std::size_t(image->stride * height), 0);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const COLORREF k = color(c, r);
            BYTE* p = image->bits.data() + std::size_t((height - 1 - r) * image->stride + 3 * c);
            p[0] = GetBValue(k);
            p[1] = GetGValue(k);
            p[2] = GetRValue(k);
        }
    return image;
}

COLORREF Checker(int c, int r)
{
    return (c + r) % 2 ? RGB(200, 30, 30) : RGB(20, 40, 220);
}

// The column or row of the lookup rule.
int Index(double u, int size)
{
    const int i = int(double(int((size + 0.5) * u)) - 0.5);
    return std::clamp(i, 0, size - 1);
}

ShadeScene Scene(int right, int bottom)
{
    ShadeScene scene;
    scene.left = 0;
    scene.top = 0;
    scene.right = right;
    scene.bottom = bottom;
    // Contrast 0: the output colour is the texel itself.
    scene.textureMaterial.bytes[10] = 0;
    scene.drawingUnit = 1e9; // no tiling
    return scene;
}

ShadeWalkEntry Face(double x0, double y0, double x1, double y1, COLORREF color)
{
    ShadeWalkEntry e;
    e.typeCode = 31;
    e.color = color;
    e.record = DefaultShadeMaterial();
    e.face.record = e.record;
    e.face.points
        = { { x0, y0, 500 }, { x1, y0, 500 }, { x1, y1, 500 }, { x0, y1, 500 }, { x0, y0, 500 } };
    return e;
}

bool RenderIt(const ShadeScene& scene, ShadeImage& image)
{
    CShadeRenderer renderer;
    CBackgroundZBuffer buffer;
    if (!buffer.Allocate(scene.left, scene.top, scene.right, scene.bottom))
        return false;
    renderer.FillDepthBuffer(scene, buffer);
    return renderer.Render(scene, buffer, image);
}

COLORREF At(const ShadeImage& image, int x, int y)
{
    const BYTE* p = image.Pixel(x, y);
    return RGB(p[2], p[1], p[0]);
}

bool Drawn(const ShadeImage& image, int x, int y)
{
    const BYTE* p = image.Pixel(x, y);
    return p && !(p[0] == 255 && p[1] == 255 && p[2] == 255);
}

TEST(TexturedFill, ACheckerboardFaceShowsEveryTexelWhereTheMappingPutsIt)
{
    // An 8 x 8 board, and one of 64 x 64 texels (more texels than the
    // face has pixels) whose squares are 8 texels wide.
    for (const auto& [unit, size] :
        { std::pair { 1e9, 8 }, { 21.0, 8 }, { 1e9, 64 }, { 21.0, 64 } }) {
        const int square = size / 8;
        ShadeScene scene = Scene(79, 69);
        scene.drawingUnit = unit;
        scene.texture
            = Picture(size, size, [&](int c, int r) { return Checker(c / square, r / square); });
        scene.walk.push_back(Face(20, 10, 59, 49, RGB(0, 200, 0)));
        ShadeImage image;
        ASSERT_TRUE(RenderIt(scene, image));
        // The face's rectangle grown by a pixel: 41 pixels a side. With a
        // drawing unit of 21 pixels it holds the small picture twice each way.
        const unsigned tiles = unsigned(8 * (41 / unit) / size + 0.5);
        int drawn = 0;
        for (int y = 0; y <= 69; ++y)
            for (int x = 0; x <= 79; ++x) {
                if (!Drawn(image, x, y))
                    continue;
                ++drawn;
                double u = (x - 19.0) / 41.0, v = (y - 9.0) / 41.0;
                if (tiles > 1) {
                    u = tiles * u - std::trunc(tiles * u);
                    v = tiles * v - std::trunc(tiles * v);
                }
                ASSERT_EQ(
                    At(image, x, y), Checker(Index(u, size) / square, Index(v, size) / square))
                    << x << ", " << y << " unit " << unit << " size " << size;
            }
        EXPECT_GE(drawn, 39 * 39);
    }
}

TEST(TexturedFill, APixelWhoseTexelHasNoColourTakesTheObjectsColour)
{
    ShadeScene scene = Scene(49, 49);
    // An 8-bit picture of two colours whose pixels all name index 9.
    auto image8 = std::make_shared<TextureImage>();
    image8->width = 4;
    image8->height = 1;
    image8->bitsPerPixel = 8;
    image8->stride = 4;
    image8->bits = { 9, 9, 9, 9 };
    image8->colors = { { 0, 0, 0, 0 }, { 255, 255, 255, 0 } };
    scene.texture = image8;
    scene.walk.push_back(Face(10, 10, 40, 40, RGB(0, 160, 0)));
    ShadeImage image;
    ASSERT_TRUE(RenderIt(scene, image));
    COLORREF prepared = 0;
    CShadeRenderer::PrepareEntityColor(31, RGB(0, 160, 0), scene.walk[0].record, &prepared);
    ASSERT_TRUE(Drawn(image, 25, 25));
    for (int y = 11; y < 40; ++y)
        for (int x = 11; x < 40; ++x)
            ASSERT_EQ(At(image, x, y), prepared & 0xFFFFFF) << x << ", " << y;
}

TEST(TexturedFill, SixteenAndThirtyTwoBitPicturesGiveTheirColours)
{
    for (const int bits : { 16, 32 }) {
        ShadeScene scene = Scene(49, 49);
        auto picture = std::make_shared<TextureImage>();
        picture->width = 2;
        picture->height = 1;
        picture->bitsPerPixel = bits;
        picture->stride = bits == 16 ? 4 : 8;
        if (bits == 16) {
            picture->bits = { 0x00, 0x7C, 0x1F, 0x00 }; // red, blue (5-5-5)
            picture->redMask = 0x7C00;
            picture->greenMask = 0x03E0;
            picture->blueMask = 0x001F;
        } else {
            picture->bits = { 0, 0, 255, 0, 255, 0, 0, 0 };
            picture->redMask = 0xFF0000;
            picture->greenMask = 0xFF00;
            picture->blueMask = 0xFF;
        }
        scene.texture = picture;
        scene.walk.push_back(Face(10, 10, 40, 40, RGB(0, 160, 0)));
        ShadeImage image;
        ASSERT_TRUE(RenderIt(scene, image));
        EXPECT_EQ(At(image, 12, 25), RGB(255, 0, 0)) << bits;
        EXPECT_EQ(At(image, 38, 25), RGB(0, 0, 255)) << bits;
    }
}

// A flat 3 x 3 grid, rows at y 10, 30, 50 and columns at x 10, 30, 50, in
// the world the same points at z 0.
ShadeWalkEntry Grid(bool flatWorld)
{
    ShadeWalkEntry e;
    e.typeCode = 32;
    e.color = RGB(0, 160, 0);
    e.record = DefaultShadeMaterial();
    for (int r = 0; r < 3; ++r) {
        std::vector<CPoint3D> row, world;
        for (int c = 0; c < 3; ++c) {
            row.emplace_back(10 + 20 * c, 10 + 20 * r, 500);
            world.emplace_back(flatWorld ? 0 : 10 + 20 * c, flatWorld ? 0 : 10 + 20 * r, 0);
        }
        e.rows.push_back(row);
        e.worldRows.push_back(world);
    }
    for (int r = 0; r + 1 < 3; ++r)
        for (int c = 0; c + 1 < 3; ++c) {
            ShadePolygon cell;
            cell.record = e.record;
            cell.row = r + 1;
            cell.column = c;
            cell.points = { e.rows[std::size_t(r)][std::size_t(c)],
                e.rows[std::size_t(r)][std::size_t(c + 1)],
                e.rows[std::size_t(r + 1)][std::size_t(c + 1)],
                e.rows[std::size_t(r + 1)][std::size_t(c)],
                e.rows[std::size_t(r)][std::size_t(c)] };
            e.cells.push_back(cell);
        }
    return e;
}

COLORREF Numbered(int c, int r)
{
    return RGB(40 * c + 10, 40 * r + 10, 100);
}

TEST(TexturedFill, AGridTakesUAlongItsRowsAndVAcrossThem)
{
    ShadeScene scene = Scene(59, 59);
    scene.texture = Picture(4, 4, Numbered);
    scene.walk.push_back(Grid(false));
    ShadeImage image;
    ASSERT_TRUE(RenderIt(scene, image));
    int checked = 0;
    for (int y = 10; y <= 50; ++y)
        for (int x = 10; x <= 50; ++x) {
            if (!Drawn(image, x, y))
                continue;
            // Equal columns and rows: u and v grow evenly over the grid.
            const double u = (x - 10) / 40.0, v = (y - 10) / 40.0;
            ASSERT_EQ(At(image, x, y), Numbered(Index(u, 4), Index(v, 4))) << x << ", " << y;
            ++checked;
        }
    EXPECT_GE(checked, 39 * 39);
}

TEST(TexturedFill, AGridWithoutExtentIsDrawnUntextured)
{
    ShadeScene plain = Scene(59, 59);
    plain.walk.push_back(Grid(true));
    ShadeImage expected;
    ASSERT_TRUE(RenderIt(plain, expected));
    ShadeScene textured = plain;
    textured.texture = Picture(4, 4, Numbered);
    ShadeImage image;
    ASSERT_TRUE(RenderIt(textured, image));
    EXPECT_EQ(image.bits, expected.bits);
    EXPECT_TRUE(Drawn(image, 30, 30));
}

} // namespace
