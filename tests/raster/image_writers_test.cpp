// The colour quantizer, the export options record and the image file
// writers of a DIB section, read back byte by byte.
#include "platform/dc.h"
#include "raster/color_quantizer.h"
#include "raster/dib_image.h"
#include "raster/image_writers.h"
#include "raster/picture_export_options.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened comes back as an empty vector, not as an error, so the tests assert
// a minimum size before they index into the result.
std::vector<BYTE> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Reads little-endian whatever the host's byte order: 36 00 00 00 gives 54. There is no bounds
// check, so the caller must know that four bytes follow `at`.
unsigned Read32(const std::vector<BYTE>& b, std::size_t at)
{
    return unsigned(b[at]) | unsigned(b[at + 1]) << 8 | unsigned(b[at + 2]) << 16
        | unsigned(b[at + 3]) << 24;
}

unsigned Read16(const std::vector<BYTE>& b, std::size_t at)
{
    return unsigned(b[at]) | unsigned(b[at + 1]) << 8;
}

// A 24-bit section whose pixel (x, memory row y) is colour(x, y).
template <typename Colour>
std::unique_ptr<CDibSection> Section(int width, int height, Colour colour)
{
    auto section = std::make_unique<CDibSection>();
    section->Create(width, height, 24);
    for (int y = 0; y < height; ++y) {
        // Rows of a DIB are padded to whole 32-bit words, so a row is found by the stride and not
        // by 3 * width: 13 pixels take 39 bytes but the next row starts at 40.
        BYTE* row = section->GetBits() + section->GetStride() * std::size_t(y);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colour(x, y);
            // A 24-bit DIB stores blue first and red last, the reverse of the argument order of
            // RGB().
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    return section;
}

// n distinct colours, one a pixel, in a row.
std::unique_ptr<CDibSection> DistinctColours(int n)
{
    // Red alone tells the first 256 pixels apart. From x = 256 red and green wrap to 0 and blue
    // carries the difference, so pixel 256 would be (0, 0, 1).
    return Section(n, 1, [](int x, int) { return RGB(BYTE(x), BYTE(x * 7), BYTE(x >> 8)); });
}

// The set drops order and duplicates, so a table that holds one colour twice shows up as a set
// smaller than the table.
std::set<DWORD> TableColours(const std::vector<RGBQUAD>& table)
{
    std::set<DWORD> colours;
    for (const RGBQUAD& c : table)
        colours.insert(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
    return colours;
}

TEST(ColorQuantizer, KeepsEveryOneOf256Colours)
{
    auto section = DistinctColours(256);
    CColorQuantizer quantizer(256, 8);
    ASSERT_TRUE(quantizer.CollectColors(*section));
    EXPECT_EQ(quantizer.GetColorCount(), 256u);
    const std::set<DWORD> colours = TableColours(quantizer.GetColorTable());
    EXPECT_EQ(colours.size(), 256u);
    for (int x = 0; x < 256; ++x)
        EXPECT_TRUE(colours.count(RGB(BYTE(x), BYTE(x * 7), BYTE(x >> 8)))) << x;
}

TEST(ColorQuantizer, The257thColourMergesIntoItsNeighbour)
{
    // 256 colours, then (1, 0, 0)'s neighbour (0, 0, 1): the newest
    // reducible nodes of the deepest level hold one colour each and merge
    // without a loss, until the oldest one, holding (0, 0, 0) and the new
    // colour, merges them into their mean (0, 0, 0).
    std::set<DWORD> originals;
    CColorQuantizer quantizer(256, 8);
    for (int x = 0; x < 256; ++x) {
        quantizer.AddColor(BYTE(x), BYTE(x * 7), BYTE(x >> 8));
        originals.insert(RGB(BYTE(x), BYTE(x * 7), BYTE(x >> 8)));
    }
    // The quantizer must stand exactly at its limit here, otherwise the next colour would find
    // room and force no merge.
    ASSERT_EQ(quantizer.GetColorCount(), 256u);
    // Since (0, 0, 1) differs from (0, 0, 0) in the lowest blue bit only, the two part at the last
    // of the eight levels and can share a node above it.
    quantizer.AddColor(0, 0, 1);
    EXPECT_EQ(quantizer.GetColorCount(), 256u);
    EXPECT_EQ(TableColours(quantizer.GetColorTable()), originals);
}

TEST(ColorQuantizer, OneGreyGivesAOneEntryTableAndIndexZero)
{
    auto section = Section(7, 5, [](int, int) { return RGB(128, 128, 128); });
    CColorQuantizer quantizer(16, 8);
    ASSERT_TRUE(quantizer.CollectColors(*section));
    const std::vector<RGBQUAD> table = quantizer.GetColorTable();
    // The size is asserted fatally because the next call passes a count of 1 together with the
    // table's pointer.
    ASSERT_EQ(table.size(), 1u);
    auto indexed = CreateIndexedSection(*section, table.data(), 1, 8);
    ASSERT_TRUE(indexed);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(indexed->GetPixelIndex(x, y), 0);
}

TEST(ColorQuantizer, RefusesASectionOfNoPixels)
{
    CDibSection empty;
    CColorQuantizer quantizer(256, 8);
    EXPECT_FALSE(quantizer.CollectColors(empty));
}

TEST(NearestColour, TheMapAnswersAsTheSearchThroughTheTable)
{
    std::vector<RGBQUAD> table;
    for (int i = 0; i < 40; ++i)
        table.push_back({ BYTE(i * 37 % 256), BYTE(i * 91 % 256), BYTE(i * 53 % 256), 0 });
    // Entry 40 repeats entry 3, so both lie equally far from any colour. The map has to give the
    // lower index, as the linear search does, or the comparison below fails.
    table.push_back(table[3]); // a tie: the first wins
    CNearestColorMap map(table.data(), int(table.size()));
    // The uneven steps give 52 * 18 * 11 = 10296 colours, enough to spread over the cube without
    // trying all 16 million.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 25)
                ASSERT_EQ(map.Find(BYTE(r), BYTE(g), BYTE(b)),
                    FindNearestColor(table.data(), int(table.size()), BYTE(r), BYTE(g), BYTE(b)));
    EXPECT_EQ(FindNearestColor(table.data(), 0, 1, 2, 3), -1);
}

TEST(PictureExportOptions, BuildsTheEncodersWords)
{
    struct Case {
        BOOL colour, custom, progressive;
        int quality;
        const char* words;
    };
    // The first case sets a quality of 75 with custom quality off, and the number must not appear.
    // Each option ends in a space, the last one included.
    const Case cases[] = {
        { 1, 0, 0, 75, "" },
        { 0, 1, 1, 60, "-grayscale -quality 60 -progressive " },
        { 1, 1, 0, 100, "-quality 100 " },
    };
    for (const Case& c : cases) {
        CPictureExportOptions options;
        options.format = kPictureFormatJpeg;
        options.jpegColor = c.colour;
        options.jpegCustomQuality = c.custom;
        options.jpegProgressive = c.progressive;
        options.jpegQuality = c.quality;
        const char* built = options.BuildOptionString();
        // An empty string and a null pointer mean different things: a JPEG with nothing to say
        // gives "", while the PNG options further down give null.
        ASSERT_TRUE(built);
        EXPECT_STREQ(built, c.words);
    }
    CPictureExportOptions png;
    png.format = kPictureFormatPng;
    EXPECT_EQ(png.BuildOptionString(), nullptr);
    png.colorDepth = 4;
    EXPECT_EQ(png.GetBitsPerPixel(), -1);
}

TEST(PictureExportOptions, TheRealExtensionDecidesTheFormat)
{
    struct Case {
        const char* path;
        int format;
    };
    // Case and a trailing blank do not matter. A dot inside a folder name does not count, nor does
    // a name that merely ends in "png" without a dot, and whatever is not recognised falls back to
    // BMP.
    const Case cases[] = {
        { "a.png", kPictureFormatPng },
        { "A.PNG ", kPictureFormatPng },
        { "a.jpg", kPictureFormatJpeg },
        { "photo.jpeg", kPictureFormatJpeg },
        { "photo.JPEG", kPictureFormatJpeg },
        { "a.gif", kPictureFormatGif },
        { "a.bmp", kPictureFormatBmp },
        { "dir.png/file", kPictureFormatBmp },
        { "apng", kPictureFormatBmp },
        { "a.tif", kPictureFormatBmp },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureFormatForPath(c.path), c.format) << c.path;
}

class ImageWritersTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    // The fixture is built anew for each test, so each one starts in an empty folder, which is
    // removed with its contents when the test ends.
    QTemporaryDir dir;
};

TEST_F(ImageWritersTest, BmpHeadersAtEachDepth)
{
    // 20 colours: more than the 16 of a 4-bit file.
    auto section = Section(13, 3, [](int x, int y) { return RGB(BYTE(x * 19), BYTE(y * 80), 40); });
    struct Case {
        int bits;
        unsigned mostColours;
    };
    // All four depths write to the same path. The 24-bit file has 174 bytes and follows an 8-bit
    // one of 258, so the size check also shows that the old contents were cut off.
    for (const Case c : { Case { 1, 2 }, Case { 4, 16 }, Case { 8, 256 }, Case { 24, 0 } }) {
        const std::string path = PathOf("out.bmp");
        ASSERT_TRUE(SaveSectionBmp(*section, path.c_str(), c.bits)) << c.bits;
        const std::vector<BYTE> b = ReadAll(path);
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(Read16(b, 0), 0x4D42u);
        EXPECT_EQ(Read16(b, 28), unsigned(c.bits));
        const unsigned used = Read32(b, 46);
        // A row is rounded up to 32 bits, then multiplied by the three rows. At 4 bits: 52 bits,
        // (52 + 31) / 32 = 2 words, 8 bytes a row, 24 in all.
        const unsigned image = ((unsigned(c.bits) * 13 + 31) / 32) * 4 * 3;
        EXPECT_EQ(Read32(b, 34), image);
        // The pixels start after the 14-byte file header, the 40-byte info header and four bytes
        // for each palette entry.
        EXPECT_EQ(Read32(b, 10), 54 + 4 * used);
        EXPECT_EQ(Read32(b, 2), 54 + 4 * used + image);
        EXPECT_EQ(b.size(), std::size_t(54 + 4 * used + image));
        if (c.bits == 1) {
            EXPECT_EQ(used, 2u);
        } else if (c.bits == 24) {
            EXPECT_EQ(used, 0u);
        } else {
            EXPECT_LE(used, c.mostColours);
        }
        if (c.bits == 8) {
            // 13 columns by 3 rows give 39 colours: x * 19 reaches 228 and y * 80 reaches 160, so
            // neither wraps and no two pixels agree.
            EXPECT_EQ(used, 39u); // every colour kept
        }
    }
}

TEST_F(ImageWritersTest, AntiAliasingHalvesDroppingTheLastOddColumnAndRow)
{
    auto section = Section(5, 3, [](int x, int y) { return RGB(BYTE(x * 60), BYTE(y * 60), 0); });
    auto half = HalveSection(*section);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->GetSize(), CSize(2, 1));
    // Output x = 1 from columns 2, 3 and rows 0, 1: red (2*120 + 180 + 120 + 2*180) / 6.
    const BYTE* row = half->GetBits();
    // The second output pixel starts at byte 3 and its red is at offset 2. The sum is 900 / 6 =
    // 150; the green below is 180 / 6 = 30.
    EXPECT_EQ(row[3 + 2], BYTE((2 * 120 + 180 + 120 + 2 * 180) / 6));
    EXPECT_EQ(row[3 + 1], BYTE((0 + 0 + 60 + 2 * 60) / 6));
}

TEST_F(ImageWritersTest, AJpegLeavesOnlyItsOwnFile)
{
    auto section = Section(16, 16, [](int x, int) { return RGB(BYTE(x * 16), 0, 0); });
    // Taken before the first save and compared after the failed one, so files that other programs
    // left in the shared temporary folder do not count against the writer.
    const QStringList temporaries = QDir::temp().entryList({ "_T_*" }, QDir::Files);
    CPictureExportOptions options;
    options.jpegColor = 1;
    const std::string path = PathOf("only.jpg");
    ASSERT_TRUE(SaveSectionJpeg(*section, path.c_str(), options));
    // Comparing the whole listing, hidden files included, catches a side file under any name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "only.jpg" });
    const std::vector<BYTE> b = ReadAll(path);
    ASSERT_GE(b.size(), 4u);
    // FF D8 is the start-of-image marker that opens a JPEG stream.
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xD8);
    // Also when the file cannot be written.
    const std::string missing = PathOf("no/such/folder/x.jpg");
    int error = 0;
    EXPECT_FALSE(SaveSectionJpeg(*section, missing.c_str(), options, &error));
    EXPECT_NE(error, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "only.jpg" });
    EXPECT_EQ(QDir::temp().entryList({ "_T_*" }, QDir::Files), temporaries);
}

TEST_F(ImageWritersTest, AFormatOutsideTheFourWritesNothing)
{
    auto section = Section(4, 4, [](int, int) { return RGB(1, 2, 3); });
    CPictureExportOptions options;
    const std::string path = PathOf("x.tif");
    int error = 0;
    // The format is passed as a number here and 3 belongs to none of the known ones. After the
    // refusal not even an empty file may be left at the path.
    EXPECT_FALSE(ExportSectionImage(*section, path.c_str(), 3, options, &error));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
}

} // namespace
