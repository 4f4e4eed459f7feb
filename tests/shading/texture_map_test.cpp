// The texture map: pictures read from DIBs of every depth, the texel
// lookup with its tiling, the coordinate buffer, the planar and the inverse
// bilinear mappings, and textured faces and grids rendered texel by texel.
#include "shading/shade_renderer.h"
#include "shading/texture_map.h"

#include "platform/dib.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A packed DIB: header, `colors` (blue, green, red, 0 each), optional
// masks, then `rows` as given (each already padded).
std::vector<BYTE> PackedDib(int width, int height, int bits, const std::vector<COLORREF>& colors,
    const std::vector<BYTE>& rows, DWORD compression = BI_RGB, const std::vector<DWORD>& masks = {},
    DWORD used = 0)
{
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = WORD(bits);
    h.biCompression = compression;
    h.biClrUsed = used;
    std::vector<BYTE> dib(sizeof h);
    std::memcpy(dib.data(), &h, sizeof h);
    for (DWORD m : masks)
        for (int k = 0; k < 4; ++k)
            dib.push_back(BYTE(m >> (8 * k)));
    for (COLORREF c : colors) {
        dib.push_back(GetBValue(c));
        dib.push_back(GetGValue(c));
        dib.push_back(GetRValue(c));
        dib.push_back(0);
    }
    dib.insert(dib.end(), rows.begin(), rows.end());
    return dib;
}

std::shared_ptr<TextureImage> Texture(const std::vector<BYTE>& dib)
{
    auto image = std::make_shared<TextureImage>();
    EXPECT_TRUE(TextureFromPackedDib(dib.data(), dib.size(), *image));
    return image;
}

// The texel a map gives at (u, v), or -1 when the lookup fails.
long long TexelAt(CKrdTexMap& map, double u, double v, COLORREF start = RGB(1, 2, 3))
{
    COLORREF c = start;
    return map.GetTexel(&c, &u, &v) ? (long long)c : -1;
}

TEST(TextureMap, ColumnsRowsAndTilesFollowTheLookupRule)
{
    // 100 x 1, 24 bits: column c holds red c.
    std::vector<BYTE> row(DibRowBytes(100, 24), 0);
    for (int c = 0; c < 100; ++c)
        row[std::size_t(3 * c + 2)] = BYTE(c);
    CKrdTexMap map;
    map.SetImage(Texture(PackedDib(100, 1, 24, {}, row)));
    struct Case {
        unsigned tiles;
        double u;
        int column;
    };
    const Case cases[] = { { 1, 0.5, 49 }, { 1, 1.0, 99 }, { 1, 0.0, 0 }, { 1, 0.001, 0 },
        { 3, 0.5, 49 }, { 3, 1.0, 0 }, { 0, 1.0, 99 } };
    for (const Case& c : cases) {
        map.SetTiles(c.tiles, 1);
        EXPECT_EQ(TexelAt(map, c.u, 0.0), (long long)RGB(c.column, 0, 0))
            << "tiles " << c.tiles << " u " << c.u;
    }
}

TEST(TextureMap, EveryDepthGivesItsColour)
{
    const COLORREF palette[4] = { RGB(10, 0, 0), RGB(0, 20, 0), RGB(0, 0, 30), RGB(40, 40, 40) };
    CKrdTexMap map;
    // A u inside the column's share of the lookup rule.
    auto columnU = [](int column, int width) { return (column + 1.5) / (width + 0.5); };

    // 1 bit: column 9 is bit 0x40 of the second byte.
    std::vector<BYTE> one(4, 0);
    one[1] = 0x40;
    map.SetImage(Texture(PackedDib(16, 1, 1, { palette[0], palette[1] }, one)));
    EXPECT_EQ(TexelAt(map, columnU(9, 16), 0), (long long)palette[1]);
    EXPECT_EQ(TexelAt(map, columnU(8, 16), 0), (long long)palette[0]);

    // 4 bits: column 5 the low nibble of byte 2, column 4 its high nibble.
    std::vector<BYTE> four(4, 0);
    four[2] = 0x23;
    map.SetImage(Texture(PackedDib(
        8, 1, 4, { palette[0], palette[1], palette[2], palette[3] }, four, BI_RGB, {}, 4)));
    EXPECT_EQ(TexelAt(map, columnU(5, 8), 0), (long long)palette[3]);
    EXPECT_EQ(TexelAt(map, columnU(4, 8), 0), (long long)palette[2]);

    // 24 bits stored as 16, 32, 48: red 48, green 32, blue 16.
    map.SetImage(Texture(PackedDib(1, 1, 24, {}, { 16, 32, 48, 0 })));
    EXPECT_EQ(TexelAt(map, 0.5, 0.5), (long long)RGB(48, 32, 16));

    // 16 bits, 5-5-5: pure red, then 5-6-5 through the masks.
    map.SetImage(Texture(PackedDib(2, 1, 16, {}, { 0x00, 0x7C, 0xE0, 0x03 })));
    EXPECT_EQ(TexelAt(map, columnU(0, 2), 0), (long long)RGB(255, 0, 0));
    EXPECT_EQ(TexelAt(map, columnU(1, 2), 0), (long long)RGB(0, 255, 0));
    map.SetImage(Texture(
        PackedDib(1, 1, 16, {}, { 0x1F, 0x00, 0, 0 }, BI_BITFIELDS, { 0xF800, 0x07E0, 0x001F })));
    EXPECT_EQ(TexelAt(map, 0.5, 0.5), (long long)RGB(0, 0, 255));

    // 32 bits: blue, green, red, unused.
    map.SetImage(Texture(PackedDib(1, 1, 32, {}, { 7, 8, 9, 0 })));
    EXPECT_EQ(TexelAt(map, 0.5, 0.5), (long long)RGB(9, 8, 7));
}

TEST(TextureMap, APaletteIndexPastTheColourCountHasNoColour)
{
    // Two colours used; the pixels hold indices 1 and 200.
    CKrdTexMap map;
    map.SetImage(Texture(
        PackedDib(2, 1, 8, { RGB(1, 1, 1), RGB(2, 2, 2) }, { 1, 200, 0, 0 }, BI_RGB, {}, 2)));
    EXPECT_EQ(TexelAt(map, 0.1, 0.5), (long long)RGB(2, 2, 2));
    EXPECT_EQ(TexelAt(map, 0.9, 0.5), -1);
}

TEST(TextureMap, TopDownAndBottomUpPicturesShowTheirTopRowAtVZero)
{
    // Two rows: stored first the row of red 1, then the row of red 2.
    const std::vector<BYTE> rows = { 0, 0, 1, 0, 0, 0, 2, 0 };
    CKrdTexMap map;
    map.SetImage(Texture(PackedDib(1, 2, 24, {}, rows)));
    EXPECT_EQ(TexelAt(map, 0.5, 0.0), (long long)RGB(2, 0, 0)); // bottom-up: last stored on top
    EXPECT_EQ(TexelAt(map, 0.5, 1.0), (long long)RGB(1, 0, 0));
    map.SetImage(Texture(PackedDib(1, -2, 24, {}, rows)));
    EXPECT_EQ(TexelAt(map, 0.5, 0.0), (long long)RGB(1, 0, 0)); // top-down: first stored on top
    EXPECT_EQ(TexelAt(map, 0.5, 1.0), (long long)RGB(2, 0, 0));
}

TEST(TextureMap, ABitmapFileIsReadAsStored)
{
    QTemporaryDir dir;
    // An 8-bit BMP file whose rows start past a gap after its colour table.
    std::vector<BYTE> dib
        = PackedDib(2, 1, 8, { RGB(5, 6, 7), RGB(50, 60, 70) }, {}, BI_RGB, {}, 2);
    dib.insert(dib.end(), { 0xEE, 0xEE, 0x01, 0x00, 0x00, 0x00 }); // gap, then the row
    std::vector<BYTE> file = { 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0 };
    const DWORD offset = DWORD(14 + dib.size() - 4);
    for (int k = 0; k < 4; ++k)
        file.push_back(BYTE(offset >> (8 * k)));
    file.insert(file.end(), dib.begin(), dib.end());
    QFile out(dir.filePath("t.bmp"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(file.data()), qint64(file.size()));
    out.close();
    TextureImage image;
    ASSERT_TRUE(LoadTextureFile(CString(dir.filePath("t.bmp").toStdString()), image));
    EXPECT_EQ(image.bitsPerPixel, 8);
    CKrdTexMap map;
    map.SetImage(std::make_shared<TextureImage>(image));
    EXPECT_EQ(TexelAt(map, 0.1, 0.5), (long long)RGB(50, 60, 70));
    EXPECT_EQ(TexelAt(map, 0.9, 0.5), (long long)RGB(5, 6, 7));

    // A PNG comes in at 24 bits.
    QImage png(3, 1, QImage::Format_RGB32);
    png.setPixel(2, 0, qRgb(9, 99, 199));
    ASSERT_TRUE(png.save(dir.filePath("t.png")));
    ASSERT_TRUE(LoadTextureFile(CString(dir.filePath("t.png").toStdString()), image));
    map.SetImage(std::make_shared<TextureImage>(image));
    EXPECT_EQ(TexelAt(map, 1.0, 0.5), (long long)RGB(9, 99, 199));
    EXPECT_FALSE(LoadTextureFile(CString(dir.filePath("none.bmp").toStdString()), image));
}

TEST(TextureMap, TheCoordinateWindowAddressesItsPixels)
{
    CKrdTexMap map;
    map.SetWindow(10, 19, 5, 9);
    EXPECT_EQ(map.WindowWidth(), 10);
    EXPECT_EQ(map.WindowHeight(), 5);
    EXPECT_EQ(map.WindowCount(), 50);
    ASSERT_TRUE(map.AllocCoords());
    map.SetCoord(12, 6, 0xFFFF0000u);
    double u = -1, v = -1;
    ASSERT_TRUE(map.GetCoord(12, 6, &u, &v));
    EXPECT_DOUBLE_EQ(u, 0.0);
    EXPECT_DOUBLE_EQ(v, 1.0);
    ASSERT_TRUE(map.GetCoord(13, 6, &u, &v));
    EXPECT_DOUBLE_EQ(u + v, 0.0);
    EXPECT_FALSE(map.GetCoord(9, 5, &u, &v));
    EXPECT_FALSE(map.GetCoord(20, 6, &u, &v));
    map.SetCoord(20, 6, 1); // ignored
}

TEST(TextureMap, ThePlanarMappingSpansTheFacesGrownRectangle)
{
    CKrdTexMap map;
    const CPoint3D face[5]
        = { { 10, 5, 0 }, { 20, 5, 0 }, { 20, 9, 0 }, { 10, 9, 0 }, { 10, 5, 0 } };
    CPoint3D corners[4];
    map.SetupRectangle(face, 5, corners);
    ASSERT_TRUE(map.SetupAffine(corners));
    double u = 0, v = 0;
    EXPECT_EQ(map.MapAffine(10, 5, &u, &v), 0);
    EXPECT_NEAR(u, 1.0 / 12, 1e-12);
    EXPECT_NEAR(v, 1.0 / 6, 1e-12);
    EXPECT_EQ(map.MapAffine(15, 7, &u, &v), 0);
    EXPECT_NEAR(u, 0.5, 1e-12);
    EXPECT_NEAR(v, 0.5, 1e-12);
    EXPECT_EQ(map.MapAffine(30, 7, &u, &v), 3);
    const CPoint3D flat[4] = { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } };
    EXPECT_FALSE(map.SetupAffine(flat));
}

TEST(TextureMap, TheInverseBilinearSolveFindsTheCellParameters)
{
    CKrdTexMap map;
    CPoint3D quad[5] = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } };
    map.SetupQuad(quad, false, 0);
    struct Case {
        double x, y, s, t;
    };
    const Case cases[]
        = { { 5, 5, 0.5, 0.5 }, { 10, 3, 1, 0.3 }, { 0.5, 0.5, 0, 0 }, { 2.5, 7.5, 0.25, 0.75 } };
    for (const Case& c : cases) {
        double s = -1, t = -1;
        EXPECT_EQ(map.SolveQuad(c.x, c.y, quad, &s, &t), 0) << c.x << ", " << c.y;
        EXPECT_NEAR(s, c.s, 1e-9) << c.x << ", " << c.y;
        EXPECT_NEAR(t, c.t, 1e-9) << c.x << ", " << c.y;
    }
    double s = 0, t = 0;
    EXPECT_NE(map.SolveQuad(30, 30, quad, &s, &t), 0);
    // A skewed quad: forward-map (0.3, 0.6) and solve it back.
    CPoint3D skew[5] = { { 0, 0, 0 }, { 12, 2, 0 }, { 14, 11, 0 }, { 1, 9, 0 }, { 0, 0, 0 } };
    map.SetupQuad(skew, false, 0);
    const double fs = 0.3, ft = 0.6;
    const double px = 0 + fs * 12 + ft * 1 + fs * ft * (0 - 12 + 14 - 1);
    const double py = 0 + fs * 2 + ft * 9 + fs * ft * (0 - 2 + 11 - 9);
    ASSERT_EQ(map.SolveQuad(px, py, skew, &s, &t), 0);
    EXPECT_NEAR(s, fs, 1e-9);
    EXPECT_NEAR(t, ft, 1e-9);
}

TEST(TextureMap, CellsAreMappedAsQuadsTrianglesOrThroughTheBuffer)
{
    CKrdTexMap map;
    CPoint3D quad[5];
    const CPoint3D square[4] = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } };
    EXPECT_EQ(map.ChooseCellMode(square, quad, 0, 0, 100, 100), CKrdTexMap::kBilinear);
    // P2 within a pixel of P1: a triangle P0, P1, P3 whose corner Q2 is split.
    const CPoint3D pole[4] = { { 0, 0, 0 }, { 10, 0, 0 }, { 10.5, 0.5, 0 }, { 0, 10, 0 } };
    EXPECT_EQ(map.ChooseCellMode(pole, quad, 0, 0, 100, 100), CKrdTexMap::kTriangle);
    EXPECT_NEAR(quad[0].x, 0, 1e-12);
    EXPECT_NEAR(quad[1].x, 10, 1e-12);
    const double e = 0.01 / std::sqrt(2.0);
    EXPECT_NEAR(quad[2].x, 0 + e, 1e-9); // Q2 = P3 moved towards Q1
    EXPECT_NEAR(quad[2].y, 10 - e, 1e-9);
    EXPECT_NEAR(quad[3].x, 0, 1e-12); // and towards Q0
    EXPECT_NEAR(quad[3].y, 10 - 0.01, 1e-9);
    // An arrow-shaped cell is not convex: the coordinate buffer, whose
    // pixels outside the quad's forward image read (0, 0).
    const CPoint3D arrow[4] = { { 0, 0, 0 }, { 20, 10, 0 }, { 0, 20, 0 }, { 8, 10, 0 } };
    EXPECT_EQ(
        CKrdTexMap::ClassifyPolygon(
            5, std::vector<CPoint3D> { arrow[0], arrow[1], arrow[2], arrow[3], arrow[0] }.data()),
        1);
    EXPECT_EQ(map.ChooseCellMode(arrow, quad, 0, 0, 100, 100), CKrdTexMap::kCoordinates);
    double u = -1, v = -1;
    ASSERT_TRUE(map.GetCoord(19, 10, &u, &v));
    EXPECT_GT(u, 0.8); // near P1: s = 1
    for (const auto& [x, y] : { std::pair { 19, 19 }, { 1, 10 } }) {
        ASSERT_TRUE(map.GetCoord(x, y, &u, &v));
        EXPECT_EQ(u + v, 0.0) << x << ", " << y; // outside the arrow
    }
    const CPoint3D dot[4] = { { 5, 5, 0 }, { 5.2, 5, 0 }, { 5, 5.3, 0 }, { 5, 5, 0 } };
    EXPECT_EQ(map.ChooseCellMode(dot, quad, 0, 0, 100, 100), CKrdTexMap::kNoMode);
    EXPECT_EQ(
        CKrdTexMap::ClassifyPolygon(5,
            std::vector<CPoint3D> { square[0], square[1], square[2], square[3], square[0] }.data()),
        3);
}

TEST(TextureMap, NamesFromFilesAreBareNames)
{
    EXPECT_EQ(BareTextureFileName("oak.bmp"), CString("oak.bmp"));
    for (const char* name : { "../oak.bmp", "/etc/passwd", "a\\b.bmp", "..", "c:oak.bmp", "" })
        EXPECT_TRUE(BareTextureFileName(name).IsEmpty()) << name;
    EXPECT_TRUE(FindTextureFile("../../etc/passwd", "/").IsEmpty());
}

} // namespace
