// Packed-DIB header queries, the checks every reader relies on, BMP files
// and painting.
#include "raster_fixture.h"

#include "platform/dib.h"
#include "platform/file.h"
#include "raster/dib_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

using namespace raster_test;

namespace {

// Builds a BMP file around a packed DIB: 14 header bytes, then the DIB unchanged. The pixel offset
// at byte 10 stays zero, so tests that go through here also show that ReadDibFile accepts files
// without it.
std::vector<BYTE> BmpFile(const std::vector<BYTE>& dib)
{
    std::vector<BYTE> file(14);
    Put16(file, 0, kBmpFileType);
    Put32(file, 2, DWORD(14 + dib.size()));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

// Runs ReadDibFile over bytes in memory. A refusal comes back as null; otherwise the caller owns
// the block and must release it with GlobalFree.
HGLOBAL ReadBytes(const std::vector<BYTE>& bytes)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    return ReadDibFile(file);
}

// One row of the table below: an edit to a good DIB and the verdict CheckPackedDib must then give.
struct HeaderCase {
    // Becomes the test's name suffix, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    // Works in place on a fresh DIB, and may resize or replace the whole vector.
    std::function<void(std::vector<BYTE>&)> change;
    // Also decides the reader's result: kOk means a block must come back, any other value means
    // null.
    DibProblem expected;
};

// googletest prints a failing parameter through this; without it the message would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const HeaderCase& c)
{
    return out << c.name;
}

class CraftedHeader : public ::testing::TestWithParam<HeaderCase> { };

// Each case spoils one field of a 4 x 4 8-bit DIB (or builds another kind).
const HeaderCase kHeaderCases[] = {
    { "valid", [](std::vector<BYTE>&) {}, DibProblem::kOk },
    { "header_20", [](std::vector<BYTE>& d) { Put32(d, 0, 20); }, DibProblem::kHeaderKind },
    { "header_64", [](std::vector<BYTE>& d) { Put32(d, 0, 64); }, DibProblem::kHeaderKind },
    { "header_past_block", [](std::vector<BYTE>& d) { d.resize(30); }, DibProblem::kTooShort },
    { "width_0", [](std::vector<BYTE>& d) { Put32(d, 4, 0); }, DibProblem::kSize },
    { "width_negative", [](std::vector<BYTE>& d) { Put32(d, 4, DWORD(-4)); }, DibProblem::kSize },
    { "height_0", [](std::vector<BYTE>& d) { Put32(d, 8, 0); }, DibProblem::kSize },
    { "width_huge", [](std::vector<BYTE>& d) { Put32(d, 4, 0x7FFFFFFF); }, DibProblem::kSize },
    { "height_min", [](std::vector<BYTE>& d) { Put32(d, 8, 0x80000000u); }, DibProblem::kSize },
    { "bit_count_7", [](std::vector<BYTE>& d) { Put16(d, 14, 7); }, DibProblem::kBitCount },
    { "planes_2", [](std::vector<BYTE>& d) { Put16(d, 12, 2); }, DibProblem::kBitCount },
    { "colors_300", [](std::vector<BYTE>& d) { Put32(d, 32, 300); }, DibProblem::kPalette },
    { "table_past_end", [](std::vector<BYTE>& d) { d.resize(40 + 100); }, DibProblem::kPalette },
    // 4 rows of 4 bytes: one byte short of the last row.
    { "rows_past_end", [](std::vector<BYTE>& d) { d.pop_back(); }, DibProblem::kImageSize },
    // A gigabyte of rows in a block of a few hundred bytes.
    { "wide_rows",
        [](std::vector<BYTE>& d) {
            // 65536 pixels x 4 bytes x 4096 rows is 1,073,741,824 bytes. The colour count is
            // cleared so that the rows, not a colour table, are what fails to fit.
            Put32(d, 4, 65536);
            Put32(d, 8, 4096);
            Put16(d, 14, 32);
            Put32(d, 32, 0);
        },
        DibProblem::kImageSize },
    { "rle8_at_24_bits",
        [](std::vector<BYTE>& d) {
            // RLE8 is defined for 8-bit pixels. The block is still long enough for 4 x 4 pixels at
            // 24 bits, so the compression has to be the reason for refusal.
            Put16(d, 14, 24);
            Put32(d, 16, BI_RLE8);
        },
        DibProblem::kCompression },
    { "rle8_top_down",
        [](std::vector<BYTE>& d) {
            // Compressed rows must be stored bottom-up. The coded size of 4 fits in the 16 bytes
            // of pixels, which leaves the negative height as the fault.
            Put32(d, 8, DWORD(-4));
            Put32(d, 16, BI_RLE8);
            Put32(d, 20, 4);
        },
        DibProblem::kCompression },
    { "rle8_coded_past_end",
        [](std::vector<BYTE>& d) {
            // The length of coded data can't be worked out from width and height, so the size
            // field counts: 17 bytes are claimed where 16 follow the colour table.
            Put32(d, 16, BI_RLE8);
            Put32(d, 20, 17);
        },
        DibProblem::kImageSize },
    { "compression_9", [](std::vector<BYTE>& d) { Put32(d, 16, 9); }, DibProblem::kCompression },
    { "top_down", [](std::vector<BYTE>& d) { Put32(d, 8, DWORD(-4)); }, DibProblem::kOk },
    { "v4_header",
        [](std::vector<BYTE>& d) {
            // Swaps the 40-byte header for a 108-byte one. Bytes 4 to 39 have the same layout in
            // both, so they are copied, and the added fields stay zero. The colour table then
            // starts at 108.
            std::vector<BYTE> v4(108);
            std::copy(d.begin() + 4, d.begin() + 40, v4.begin() + 4);
            Put32(v4, 0, 108);
            d.erase(d.begin(), d.begin() + 40);
            d.insert(d.begin(), v4.begin(), v4.end());
        },
        DibProblem::kOk },
    { "v5_header_short_table",
        [](std::vector<BYTE>& d) {
            std::vector<BYTE> v5(124);
            std::copy(d.begin() + 4, d.begin() + 40, v5.begin() + 4);
            Put32(v5, 0, 124);
            d.erase(d.begin(), d.begin() + 40);
            d.insert(d.begin(), v5.begin(), v5.end());
            // The full block is 124 + 1024 + 16 = 1164 bytes. Cutting 100 leaves 1064, while the
            // table would end at 1148, so the table fails before the rows are considered.
            d.resize(d.size() - 100);
        },
        DibProblem::kPalette },
    { "core_header",
        [](std::vector<BYTE>& d) {
            // A core header has 16-bit width, height, planes and bit count from byte 4, and 3-byte
            // colour entries: 12 + 768 + 4 rows of 4 bytes.
            std::vector<BYTE> core(12 + 3 * 256 + 16);
            Put32(core, 0, 12);
            Put16(core, 4, 4);
            Put16(core, 6, 4);
            Put16(core, 8, 1);
            Put16(core, 10, 8);
            d = core;
        },
        DibProblem::kOk },
    { "core_rows_past_end",
        [](std::vector<BYTE>& d) {
            // The same core DIB with 15 bytes of pixels, one short of its four rows.
            std::vector<BYTE> core(12 + 3 * 256 + 15);
            Put32(core, 0, 12);
            Put16(core, 4, 4);
            Put16(core, 6, 4);
            Put16(core, 8, 1);
            Put16(core, 10, 8);
            d = core;
        },
        DibProblem::kImageSize },
};

// Applies the edit to a fresh DIB, then asks the check and the file reader about the same bytes,
// so the two can't drift apart unnoticed.
TEST_P(CraftedHeader, IsJudgedBeforeAnyRead)
{
    std::vector<BYTE> dib = InfoDib(4, 4, 8);
    GetParam().change(dib);
    EXPECT_EQ(CheckPackedDib(dib.data(), dib.size()), GetParam().expected);
    // The file reader takes what the check takes and nothing else.
    HGLOBAL block = ReadBytes(BmpFile(dib));
    EXPECT_EQ(block != nullptr, GetParam().expected == DibProblem::kOk);
    if (block) {
        // The block must equal the DIB byte for byte: the file header is gone and no field has
        // been filled in on reading.
        EXPECT_EQ(BytesOf(block), dib);
        GlobalFree(block);
    }
}

INSTANTIATE_TEST_SUITE_P(Dib, CraftedHeader, ::testing::ValuesIn(kHeaderCases),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(ReadDibFile, RefusesShortFilesAndOtherTypes)
{
    const std::vector<BYTE> dib = InfoDib(4, 4, 8);
    std::vector<BYTE> file = BmpFile(dib);
    // 13 bytes is one short of the file header.
    EXPECT_EQ(ReadBytes(std::vector<BYTE>(file.begin(), file.begin() + 13)), nullptr);
    std::vector<BYTE> other = file;
    other[0] = 'M';
    other[1] = 'B';
    EXPECT_EQ(ReadBytes(other), nullptr);
    // A complete file header with no DIB behind it.
    EXPECT_EQ(ReadBytes(std::vector<BYTE>(file.begin(), file.begin() + 14)), nullptr);
}

TEST(ReadDibFile, ReadsWhatQtWritesAtEveryDepth)
{
    EnsureApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With 13 pixels a row, rows need padding at each depth: 2 bytes to 4 at 1 bit, 7 to 8 at 4
    // bits, 13 to 16 at 8 bits and 39 to 40 at 24 bits.
    const QImage source = Quadrants(13, 7);
    struct Depth {
        QImage image;
        int bits;
    };
    // Qt writes an indexed image of few colours at 4 bits, else at 8.
    QImage many(13, 7, QImage::Format_Indexed8);
    // 91 colours for 13 x 7 pixels: index 13 * y + x runs from 0 to 90, so each pixel has its own
    // entry and 4 bits can't hold them.
    QList<QRgb> ramp;
    for (int i = 0; i < 91; ++i)
        ramp << qRgb(i, 2 * i, 255 - i);
    many.setColorTable(ramp);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            many.setPixel(x, y, uint(13 * y + x));
    const Depth depths[] = {
        { source.convertToFormat(QImage::Format_Mono), 1 },
        { source.convertToFormat(QImage::Format_Indexed8), 4 },
        { many, 8 },
        { source.convertToFormat(QImage::Format_RGB888), 24 },
    };
    for (const Depth& depth : depths) {
        const QString path = dir.filePath(QString("p%1.bmp").arg(depth.bits));
        ASSERT_TRUE(depth.image.save(path, "BMP"));
        CFile file;
        ASSERT_TRUE(file.Open(path.toLocal8Bit().constData(), CFile::modeRead));
        HGLOBAL block = ReadDibFile(file);
        ASSERT_NE(block, nullptr) << depth.bits;
        const std::vector<BYTE> bytes = BytesOf(block);
        EXPECT_EQ(DibHeaderBitCount(bytes.data()), depth.bits);
        const QImage back = PackedDibToImage(bytes);
        ASSERT_FALSE(back.isNull());
        // The reference is Qt's own reading of the saved file, not the source image. Both sides go
        // to RGB32 because their pixel formats may differ.
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32),
            QImage(path).convertToFormat(QImage::Format_RGB32))
            << depth.bits;
        GlobalFree(block);
    }
}

TEST(DibHeaders, MeasureAsTheHeaderKindSays)
{
    // Rows of 100 one-byte pixels are already a multiple of 4, so no padding enters the size.
    std::vector<BYTE> core(12 + 768 + 100 * 10);
    Put32(core, 0, 12);
    Put16(core, 4, 100);
    Put16(core, 6, 10);
    Put16(core, 8, 1);
    Put16(core, 10, 8);
    EXPECT_EQ(GetDibWidth(core.data()), 100);
    EXPECT_EQ(GetDibHeight(core.data()), 10);
    // 256 entries of 3 bytes, which puts the pixels at 12 + 768 = 780.
    EXPECT_EQ(GetDibPaletteSize(core.data()), 768);
    EXPECT_EQ(GetDibBits(core.data()) - core.data(), 780);
    EXPECT_EQ(DibHeaderSize(core.data()), 12u);

    const std::vector<BYTE> mono = InfoDib(3, 2, 1);
    EXPECT_EQ(GetDibNumColors(mono.data()), 2);
    // Two entries of 4 bytes, as info headers use, against 3 bytes in the core table above.
    EXPECT_EQ(GetDibPaletteSize(mono.data()), 8);
    const std::vector<BYTE> rgb = InfoDib(3, 2, 24);
    EXPECT_EQ(GetDibNumColors(rgb.data()), 0);
    EXPECT_EQ(DibHeaderPaletteSize(rgb.data()), 0u);
    EXPECT_EQ(DibHeaderBits(rgb.data()) - rgb.data(), 40);
    std::vector<BYTE> used = InfoDib(3, 2, 8);
    // A colour count in the header takes precedence over the 256 that 8 bits would imply.
    Put32(used, 32, 5);
    EXPECT_EQ(DibHeaderNumColors(used.data()), 5u);
}

TEST(WriteDibFile, WritesBmpFilesReadBackAlike)
{
    // 5 pixels of 4 bits pad to 4 bytes a row, so the DIB is 40 + 64 + 12 = 116 bytes.
    std::vector<BYTE> dib = InfoDib(5, 3, 4);
    // Gives neighbouring pixel bytes different values, so a shifted or dropped byte shows in the
    // comparison.
    for (std::size_t i = 40 + 64; i < dib.size(); ++i)
        dib[i] = BYTE(i * 7);
    HGLOBAL block = BlockOf(dib);
    CMemFile out;
    ASSERT_TRUE(WriteDibFile(block, out));
    GlobalFree(block);
    ASSERT_EQ(out.GetLength(), 14 + dib.size());
    // Writing leaves the position at the end, where a read would return nothing.
    out.SeekToBegin();
    std::vector<BYTE> written(std::size_t(out.GetLength()));
    out.Read(written.data(), UINT(written.size()));
    EXPECT_EQ(written[0], 'B');
    EXPECT_EQ(written[1], 'M');
    // Fields are little-endian; the low two bytes are enough for 14 + 116 = 130 here and for the
    // pixel offset of 118 below.
    EXPECT_EQ(written[2] | written[3] << 8, int(14 + dib.size()));
    EXPECT_EQ(written[10] | written[11] << 8, 14 + 40 + 64);
    HGLOBAL back = ReadBytes(written);
    ASSERT_NE(back, nullptr);
    std::vector<BYTE> expected = dib;
    // 3 rows of 4 bytes. Every other byte must come back as it went in.
    Put32(expected, 20, 12); // the image size is filled in
    EXPECT_EQ(BytesOf(back), expected);
    GlobalFree(back);
}

TEST(WriteDibFile, RefusesCoreHeadersAndWritesNothing)
{
    // A complete 1 x 1 DIB at 1 bit: header, two 3-byte colours and one 4-byte row. The header
    // kind is therefore what gets it refused.
    std::vector<BYTE> core(12 + 6 + 4);
    Put32(core, 0, 12);
    Put16(core, 4, 1);
    Put16(core, 6, 1);
    Put16(core, 8, 1);
    Put16(core, 10, 1);
    HGLOBAL block = BlockOf(core);
    CMemFile out;
    EXPECT_FALSE(WriteDibFile(block, out));
    // The refusal must come before the file header goes out, or a stub would be left behind.
    EXPECT_EQ(out.GetLength(), 0u);
    GlobalFree(block);
    EXPECT_FALSE(WriteDibFile(nullptr, out));
}

TEST(DibPrintBands, StayWithinAMillionPixels)
{
    // The limit is 1024 x 1024 = 1,048,576 pixels, and 1,048,576 / 2000 rounds down to 524 rows.
    EXPECT_EQ(DibPrintBandRows(2000, 1000), 524);
    // 1048 rows would fit, but a band is no taller than the picture.
    EXPECT_EQ(DibPrintBandRows(1000, 1000), 1000);
    // Not even one row fits the limit, yet the answer is 2, so very wide pictures do exceed it.
    EXPECT_EQ(DibPrintBandRows(2000000, 3), 2);
}

TEST(PaintDib, ClipsTheSourceToTheDib)
{
    EnsureApplication();
    std::vector<BYTE> packed = PackedDibFromImage(Quadrants(4, 4), 24);
    HGLOBAL block = BlockOf(packed);
    Canvas canvas(10, 10, qRgb(255, 255, 255));
    // A source reaching 4 pixels past the right and bottom paints only the
    // DIB's own pixels, into the matching part of the destination (scale 1).
    const RECT to { 1, 1, 9, 9 };
    const RECT from { 0, 0, 8, 8 };
    EXPECT_EQ(PaintDib(&canvas.dc, &to, block, &from), 4);
    // Destination (1, 1) shows DIB pixel (0, 0) and (4, 4) shows (3, 3). (5, 5) would need source
    // pixel (4, 4), which doesn't exist, so it stays white.
    EXPECT_EQ(canvas.image.pixel(1, 1), qRgb(200, 0, 0));
    EXPECT_EQ(canvas.image.pixel(4, 4), qRgb(250, 250, 0));
    EXPECT_EQ(canvas.image.pixel(5, 5), qRgb(255, 255, 255));
    const RECT same { 2, 2, 6, 6 };
    const RECT whole { 0, 0, 4, 4 };
    Canvas exact(8, 8, qRgb(255, 255, 255));
    EXPECT_EQ(PaintDib(&exact.dc, &same, block, &whole), 4);
    EXPECT_EQ(exact.image.pixel(2, 5), qRgb(0, 200, 0));
    EXPECT_EQ(exact.image.pixel(5, 2), qRgb(0, 0, 200));
    // The right and bottom edges of a rectangle are exclusive: 2 to 6 covers pixels 2 to 5.
    EXPECT_EQ(exact.image.pixel(6, 6), qRgb(255, 255, 255));
    GlobalFree(block);
    // A refused block paints nothing.
    std::vector<BYTE> bad = packed;
    // Bit count 7, which CheckPackedDib reports as kBitCount in the table above.
    Put16(bad, 14, 7);
    HGLOBAL refused = BlockOf(bad);
    EXPECT_EQ(PaintDib(&exact.dc, &same, refused, &whole), 0);
    GlobalFree(refused);
}

TEST(DrawDib, KeyColourLeavesTheDestination)
{
    EnsureApplication();
    HGLOBAL block = BlockOf(PackedDibFromImage(Quadrants(4, 4), 24));
    Canvas canvas(4, 4, qRgb(10, 20, 30));
    const RECT to { 0, 0, 4, 4 };
    // The key is the top-left quadrant's colour, so the background shows through there while the
    // other quadrants are painted.
    ASSERT_TRUE(DrawDib(&canvas.dc, block, &to, TRUE, RGB(200, 0, 0)));
    EXPECT_EQ(canvas.image.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(canvas.image.pixel(3, 3), qRgb(250, 250, 0));
    Canvas none(4, 4, qRgb(10, 20, 30));
    // A key that occurs nowhere in the picture must leave no holes, so the whole canvas equals the
    // source.
    ASSERT_TRUE(DrawDib(&none.dc, block, &to, TRUE, RGB(1, 2, 3)));
    EXPECT_EQ(none.image, Quadrants(4, 4));
    GlobalFree(block);
}

} // namespace
