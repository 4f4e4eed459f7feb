// The scan conversion shared by the rasterisers and the depth-buffer fill:
// which spans a scanline gets, which pixels a span writes, cut-outs, and the
// background depth buffer's blocks.
#include "shading/background_zbuffer.h"
#include "shading/scan_convert.h"
#include "shading/shade_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Points = std::vector<CPoint3D>;

// The crossings of each scanline from y0 to y1.
std::vector<std::vector<double>> Crossings(const Points& points, int y0, int y1)
{
    PolygonScan scan;
    scan.Build(points.data(), int(points.size()), nullptr);
    scan.Start(y0);
    std::vector<std::vector<double>> result;
    for (int y = y0; y <= y1; ++y) {
        std::vector<double> xs;
        for (int k = 0; k < scan.Count(); ++k)
            xs.push_back(scan.X(k));
        result.push_back(xs);
        if (y < y1)
            scan.Advance(y + 1);
    }
    return result;
}

ShadeWalkEntry Face(const Points& points, BYTE fill = 1)
{
    ShadeWalkEntry e;
    e.typeCode = 31;
    e.fillKind = fill;
    e.face.points = points;
    e.face.fillKind = fill;
    return e;
}

ShadeScene Scene(int right, int bottom)
{
    ShadeScene scene;
    scene.right = right;
    scene.bottom = bottom;
    return scene;
}

} // namespace

TEST(PolygonScan, VerticesAndHorizontalEdges)
{
    // A diamond: the top and bottom vertices are met by one edge pair each
    // or none; the middle vertex belongs to the edge leaving it downward.
    const Points diamond
        = { { 10, 0, 0 }, { 20, 10, 0 }, { 10, 20, 0 }, { 0, 10, 0 }, { 10, 0, 0 } };
    const auto rows = Crossings(diamond, 0, 20);
    EXPECT_EQ(rows[0], (std::vector<double> { 10, 10 }));
    EXPECT_EQ(rows[5], (std::vector<double> { 5, 15 }));
    EXPECT_EQ(rows[10], (std::vector<double> { 0, 20 }));
    EXPECT_TRUE(rows[20].empty());
    // Only horizontal edges: nothing.
    const Points flat = { { 0, 5, 0 }, { 30, 5, 0 }, { 10, 5.000001, 0 }, { 0, 5, 0 } };
    for (const auto& row : Crossings(flat, 0, 10))
        EXPECT_TRUE(row.empty());
}

// Two edges that cross between scanlines are sorted again by x.
TEST(PolygonScan, CrossedEdgesAreSortedAgain)
{
    const Points bow = { { 0, 0, 0 }, { 20, 20, 0 }, { 0, 20, 0 }, { 20, 0, 0 }, { 0, 0, 0 } };
    for (const auto& row : Crossings(bow, 0, 19))
        for (std::size_t k = 1; k < row.size(); ++k)
            EXPECT_LE(row[k - 1], row[k]);
}

// A polygon whose last point does not repeat the first loses its closing
// edge: one crossing is left without a partner.
TEST(PolygonScan, AnOpenPolygonLosesItsClosingEdge)
{
    const Points open = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } };
    EXPECT_EQ(Crossings(open, 5, 5)[0].size(), 1u);
}

TEST(DepthFill, NearerDepthKeptAndCutOutsCleared)
{
    ShadeScene scene = Scene(19, 19);
    const Points farSquare
        = { { 0, 0, 50 }, { 19, 0, 50 }, { 19, 19, 50 }, { 0, 19, 50 }, { 0, 0, 50 } };
    const Points nearSquare
        = { { 5, 5, 10 }, { 14, 5, 10 }, { 14, 14, 10 }, { 5, 14, 10 }, { 5, 5, 10 } };
    const Points hole = { { 0, 0, 1 }, { 4, 0, 1 }, { 4, 4, 1 }, { 0, 4, 1 }, { 0, 0, 1 } };
    scene.walk = { Face(nearSquare), Face(farSquare), Face(hole, 99) };
    CBackgroundZBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(0, 0, 19, 19));
    CShadeRenderer renderer;
    renderer.FillDepthBuffer(scene, buffer);
    EXPECT_EQ(buffer.Row(10)[10], 10.0f);
    EXPECT_EQ(buffer.Row(10)[17], 50.0f);
    EXPECT_EQ(buffer.Row(2)[2], kEmptyDepth);
    // A fractional crossing starts at the next whole column.
    ShadeScene slanted = Scene(19, 19);
    slanted.walk
        = { Face({ { 2.5, 0, 7 }, { 15, 0, 7 }, { 15, 10, 7 }, { 2.5, 10, 7 }, { 2.5, 0, 7 } }) };
    renderer.FillDepthBuffer(slanted, buffer);
    EXPECT_EQ(buffer.Row(5)[2], kEmptyDepth);
    EXPECT_EQ(buffer.Row(5)[3], 7.0f);
    EXPECT_EQ(buffer.Row(5)[15], 7.0f);
}

// Blocks of the same size are kept (only the origin moves); a 1 x 1
// rectangle is one cell; a rectangle without cells has no blocks.
TEST(BackgroundZBuffer, SizeAndReuse)
{
    CBackgroundZBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(10, 20, 29, 34));
    EXPECT_EQ(buffer.Width(), 20);
    EXPECT_EQ(buffer.Height(), 15);
    const float* values = buffer.Values();
    EXPECT_EQ(buffer.Row(3), values + 3 * 20);
    ASSERT_TRUE(buffer.Allocate(-5, 0, 14, 14));
    EXPECT_EQ(buffer.Values(), values);
    EXPECT_EQ(buffer.Left(), -5);
    ASSERT_TRUE(buffer.Allocate(7, 7, 7, 7));
    EXPECT_EQ(buffer.Width(), 1);
    EXPECT_EQ(buffer.Height(), 1);
    EXPECT_FALSE(buffer.Allocate(5, 5, 4, 9));
    EXPECT_FALSE(buffer.HasBlocks());
    // Larger than any picture can be.
    EXPECT_FALSE(buffer.Allocate(0, 0, 99999, 99999));
}
