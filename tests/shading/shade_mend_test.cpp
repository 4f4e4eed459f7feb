// Faults the renderer must not have: material numbers past the table, a
// rectangle without pixels, dither tables left unset, an image one row and
// column short, the 0 / 0 of the light formulas, and faces or grid rows
// larger than a fixed scratch block.
#include "document/material_table.h"
#include "shade_mesh.h"
#include "shading/shade_renderer.h"
#include "shading/shade_scene_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

ShadeWalkEntry Face(const std::vector<CPoint3D>& points, COLORREF color = RGB(0, 0, 200))
{
    ShadeWalkEntry e;
    e.typeCode = 31;
    e.color = color;
    e.record = DefaultShadeMaterial();
    e.face.points = points;
    e.face.record = e.record;
    return e;
}

bool RenderIt(const ShadeScene& scene, ShadeImage& image, CShadeRenderer* with = nullptr)
{
    CShadeRenderer own;
    CShadeRenderer& renderer = with ? *with : own;
    CBackgroundZBuffer buffer;
    if (!buffer.Allocate(scene.left, scene.top, scene.right, scene.bottom))
        return false;
    renderer.FillDepthBuffer(scene, buffer);
    return renderer.Render(scene, buffer, image);
}

int Drawn(const ShadeImage& image)
{
    int count = 0;
    for (int y = image.top; y < image.top + image.height; ++y)
        for (int x = image.left; x < image.left + image.width; ++x) {
            const BYTE* p = image.Pixel(x, y);
            count += !(p[0] == 255 && p[1] == 255 && p[2] == 255);
        }
    return count;
}

} // namespace

// The built-in texture numbers (1001 to 1050) and anything else past the
// table take the default record; numbers in it their own.
TEST(ShadeMend, MaterialNumbersPastTheTableTakeTheDefault)
{
    LoadMaterialTable();
    ASSERT_GT(GetMaterialCount(), 0);
    for (int number : { 1001, 1050, GetMaterialCount(), 65535, -1 })
        EXPECT_EQ(ShadeMaterialOf(number).bytes, DefaultShadeMaterial().bytes) << number;
    MaterialRecord first;
    ASSERT_TRUE(GetMaterialRecord(0, first));
    EXPECT_EQ(ShadeMaterialOf(0).bytes, first.bytes);
    FreeMaterialTable();
}

// A rectangle without columns or rows is not rendered (its stride is never
// divided by); a one-pixel one is.
TEST(ShadeMend, ARectangleWithoutPixelsIsNotRendered)
{
    CShadeRenderer renderer;
    CBackgroundZBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(0, 0, 9, 9));
    ShadeScene scene;
    scene.left = 5;
    scene.top = 5;
    scene.right = 4;
    scene.bottom = 8;
    scene.walk.push_back(Face({ { 0, 0, 1 }, { 9, 0, 1 }, { 9, 9, 1 }, { 0, 0, 1 } }));
    renderer.FillDepthBuffer(scene, buffer);
    ShadeImage image;
    EXPECT_FALSE(renderer.Render(scene, buffer, image));
    EXPECT_TRUE(image.bits.empty());
    scene.right = 5;
    scene.bottom = 5;
    ASSERT_TRUE(renderer.Render(scene, buffer, image));
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 1);
}

// The random dither's tables are filled, within their ranges, the same in
// every renderer, so a render in that mode is the same each time.
TEST(ShadeMend, RandomDitherTablesAreFilledTheSameEachTime)
{
    CShadeRenderer a;
    CShadeRenderer b;
    ASSERT_EQ(a.DitherThreshold().size(), 1024u);
    EXPECT_EQ(a.DitherThreshold(), b.DitherThreshold());
    EXPECT_EQ(a.DitherNoise(), b.DitherNoise());
    EXPECT_EQ(a.DitherOffset(), b.DitherOffset());
    float lowest = 1, highest = 0;
    for (float v : a.DitherThreshold()) {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LT(highest, 1.0f);
    EXPECT_GT(highest - lowest, 0.5f);
    for (short v : a.DitherOffset()) {
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 1024);
    }
    // Wider than error diffusion takes: the random dither, twice alike.
    ShadeScene scene;
    scene.right = 2100;
    scene.bottom = 3;
    scene.palette = true;
    scene.walk.push_back(
        Face({ { 0, 0, 1 }, { 2100, 0, 1 }, { 2100, 3, 1 }, { 0, 3, 1 }, { 0, 0, 1 } },
            RGB(120, 130, 140)));
    ShadeImage first, second;
    CShadeRenderer renderer;
    ASSERT_TRUE(RenderIt(scene, first, &renderer));
    EXPECT_EQ(renderer.DitherMode(), 16);
    ASSERT_TRUE(RenderIt(scene, second));
    EXPECT_EQ(first.bits, second.bits);
}

// A face over the whole rectangle fills every pixel of it, the last row
// and column included.
TEST(ShadeMend, TheLastRowAndColumnAreDrawn)
{
    ShadeScene scene;
    scene.left = 3;
    scene.top = 4;
    scene.right = 12;
    scene.bottom = 11;
    // Beyond both: an edge's lower end, and a span's right end, lie past
    // the rectangle.
    scene.walk.push_back(
        Face({ { 3, 4, 1 }, { 13, 4, 1 }, { 13, 12, 1 }, { 3, 12, 1 }, { 3, 4, 1 } }));
    ShadeImage image;
    ASSERT_TRUE(RenderIt(scene, image));
    EXPECT_EQ(image.width, 10);
    EXPECT_EQ(image.height, 8);
    EXPECT_EQ(Drawn(image), 80);
}

// A light of no weight (or one that is not a number) gives no diffuse
// light rather than 0 / 0: the surface shows its ambient light.
TEST(ShadeMend, ALightOfNoWeightLightsByTheAmbientAlone)
{
    const MaterialTerms terms = CShadeRenderer::DecodeMaterial(DefaultShadeMaterial());
    const double normal[3] = { 0, 0, 1 };
    CShadeRenderer dark;
    dark.SetupLights(4, 0.0f);
    EXPECT_EQ(dark.DiffuseFactor(0, 0, 1), 0.0);
    const int ambientOnly = int(255 / 1.385 * (1.385 - std::log(2 * 0.2 + 1)));
    EXPECT_EQ(dark.SurfaceDarkness(normal, terms), ambientOnly);
    CShadeRenderer strange;
    strange.SetupLights(4, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(strange.SurfaceDarkness(normal, terms), ambientOnly);
    // The highlight's weighted mean is no 0 / 0 either.
    double c = 0.5;
    EXPECT_FALSE(dark.AddSpecular(0.5, 1.0, 10.0, 0, 0, 1, c));
    EXPECT_EQ(c, 0.5);
}

// A face of 20,000 points (more than a 10,000-point block) and a grid
// whose rows hold 6,000 points are drawn whole.
TEST(ShadeMend, LargeFacesAndGridRowsAreDrawnWhole)
{
    std::vector<CPoint3D> circle;
    const double pi = 3.14159265358979;
    for (int i = 0; i < 20000; ++i)
        circle.emplace_back(
            100 + 90 * std::cos(2 * pi * i / 20000), 100 + 90 * std::sin(2 * pi * i / 20000), 10);
    circle.push_back(circle.front());
    ShadeScene scene;
    scene.right = 199;
    scene.bottom = 199;
    scene.walk.push_back(Face(circle));
    ShadeImage image;
    ASSERT_TRUE(RenderIt(scene, image));
    EXPECT_NEAR(Drawn(image), pi * 90 * 90, 400);

    shade_test::Projection p;
    const auto rows = shade_test::SphereRows(p, 32, 6000);
    ShadeScene sphere;
    sphere.right = 199;
    sphere.bottom = 199;
    ShadeWalkEntry grid;
    grid.typeCode = 32;
    grid.color = RGB(200, 0, 0);
    grid.record = DefaultShadeMaterial();
    grid.rows = rows;
    grid.cells = shade_test::GridCells(rows);
    sphere.walk.push_back(grid);
    ASSERT_TRUE(RenderIt(sphere, image));
    EXPECT_NEAR(Drawn(image), pi * 60 * 60, 600);
}
