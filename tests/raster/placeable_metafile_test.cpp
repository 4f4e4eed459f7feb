// Placeable metafile files: the key test, the sizes read from the header,
// metafile sizes checked against the file, and the mapping.
#include "raster_fixture.h"

#include "raster/placeable_metafile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

using namespace raster_test;

namespace {

// A placeable file with the box, an 18-byte metafile header and one end
// record; `words` overrides the metafile's size in words when not 0.
std::vector<BYTE> Placeable(
    short left, short top, short right, short bottom, WORD inch, DWORD words = 0)
{
    // 46 bytes in all: the placeable header, the metafile header and the end record. The vector
    // starts zeroed, so fields not set below are 0.
    std::vector<BYTE> d(22 + 18 + 6);
    Put32(d, 0, kPlaceableKey);
    Put16(d, 6, WORD(left));
    Put16(d, 8, WORD(top));
    Put16(d, 10, WORD(right));
    Put16(d, 12, WORD(bottom));
    Put16(d, 14, inch);
    // The checksum covers the fields before it, so it has to be computed after they are filled in.
    Put16(d, 20, PlaceableChecksum(d.data()));
    Put16(d, 22, 1); // in a file
    Put16(d, 24, 9); // header words
    Put16(d, 26, 0x300);
    // The size counts from the metafile header and leaves out the 22 bytes in front: 24 bytes are
    // 12 words.
    Put32(d, 28, words ? words : DWORD((18 + 6) / 2));
    // The largest record in words, which is the end record as it is the only one.
    Put32(d, 34, 3);
    Put32(d, 40, 3); // the end record: 3 words, function 0
    return d;
}

class PlaceableFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The QFile is destroyed on return, which closes and flushes it, so the caller gets a path
    // whose bytes are already written.
    std::string Write(const char* name, const std::vector<BYTE>& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path.toLocal8Bit().toStdString();
    }
    QTemporaryDir dir;
};

TEST_F(PlaceableFiles, TheKeyNeedsTwentyTwoBytes)
{
    const std::vector<BYTE> file = Placeable(0, 0, 10, 10, 1440);
    // The key itself is intact here; only the last byte of the header is missing.
    EXPECT_FALSE(IsPlaceableMetafileFile(
        Write("21.wmf", std::vector<BYTE>(file.begin(), file.begin() + 21)).c_str()));
    const std::string header = Write("22.wmf", std::vector<BYTE>(file.begin(), file.begin() + 22));
    EXPECT_TRUE(IsPlaceableMetafileFile(header.c_str()));
    PlaceableMetafile read;
    // The key test passes on the header alone, but reading also needs a metafile behind it.
    EXPECT_FALSE(ReadPlaceableMetafile(header.c_str(), read));
    std::vector<BYTE> other = file;
    other[0] = 1;
    EXPECT_FALSE(IsPlaceableMetafileFile(Write("other.wmf", other).c_str()));
    EXPECT_FALSE(IsPlaceableMetafileFile(dir.filePath("none.wmf").toLocal8Bit().constData()));
}

TEST_F(PlaceableFiles, SizesComeFromTheSignedBox)
{
    struct Case {
        short left, top, right, bottom;
        WORD inch;
        int width, height;
    };
    // The second row fails if the box is read unsigned, as -200 would become 65336. The third
    // fails if inch is read signed, as 40000 would become -25536.
    const Case cases[] = {
        { 100, 50, 300, 150, 1440, 200, 100 },
        { -200, -100, 200, 100, 96, 400, 200 },
        { 0, 0, 10, 20, 40000, 10, 20 },
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = Placeable(c.left, c.top, c.right, c.bottom, c.inch);
        Put16(bytes, 20, 0x1234); // a wrong checksum does not stop reading
        PlaceableMetafile read;
        ASSERT_TRUE(ReadPlaceableMetafile(Write("p.wmf", bytes).c_str(), read));
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.inch, int(c.inch));
        // The bits start after the placeable header and keep the metafile header, 24 bytes here.
        EXPECT_EQ(read.bits, std::vector<BYTE>(bytes.begin() + 22, bytes.end()));
    }
}

TEST_F(PlaceableFiles, AMetafileSizePastTheFileIsRefused)
{
    struct Case {
        const char* name;
        DWORD words;
        bool reads;
    };
    // The file really holds 12 words. 13 words need 26 bytes where 24 exist, and 8 words are less
    // than the 9 of the metafile header. The huge size doubles to 0xFFFFFFFE, and adding 22 to
    // that in 32 bits would wrap round to 20 and look small enough.
    const Case cases[] = {
        { "exact", 12, true },
        { "shorter_than_the_file", 10, true },
        { "one_word_past", 13, false },
        { "huge", 0x7FFFFFFF, false },
        { "below_the_header", 8, false },
    };
    for (const Case& c : cases) {
        PlaceableMetafile read;
        const std::vector<BYTE> bytes = Placeable(0, 0, 10, 10, 1440, c.words);
        EXPECT_EQ(bool(ReadPlaceableMetafile(Write("s.wmf", bytes).c_str(), read)), c.reads)
            << c.name;
        if (c.reads) {
            // A smaller size is obeyed, not widened to the file: 10 words give 20 bytes, and the
            // rest is dropped.
            EXPECT_EQ(read.bits.size(), std::size_t(2 * c.words)) << c.name;
        } else {
            // A refused file must leave no partial data. The struct is new in each round, so
            // nothing is left over from an earlier case.
            EXPECT_TRUE(read.bits.empty()) << c.name;
        }
    }
    std::vector<BYTE> notMetafile = Placeable(0, 0, 10, 10, 1440);
    // The header length field now says 12 words instead of 9, while the overall size is still
    // right.
    Put16(notMetafile, 24, 12);
    PlaceableMetafile read;
    EXPECT_FALSE(ReadPlaceableMetafileBytes(notMetafile.data(), notMetafile.size(), read));
}

TEST_F(PlaceableFiles, TheMappingFillsTheViewport)
{
    const std::vector<BYTE> bytes = Placeable(100, 50, 300, 150, 1440);
    const PlaceableMetaHeader header = ParsePlaceableHeader(bytes.data());
    Canvas canvas(50, 50, qRgb(255, 255, 255));
    // The viewport is smaller than the 50 x 50 canvas, so the result has to follow the arguments
    // and not the image.
    SetPlaceableMetafileMapping(&canvas.dc, header, 40, 20);
    EXPECT_EQ(canvas.dc.GetMapMode(), MM_ANISOTROPIC);
    EXPECT_EQ(canvas.dc.GetWindowOrg(), CPoint(100, 50));
    EXPECT_EQ(canvas.dc.GetWindowExt(), CSize(200, 100));
    POINT corners[2] = { { 100, 50 }, { 300, 150 } };
    // Converts in place. The far corner becomes (300 - 100) x 40 / 200 = 40 across and (150 - 50)
    // x 20 / 100 = 20 down.
    canvas.dc.LPtoDP(corners, 2);
    EXPECT_EQ(corners[0].x, 0);
    EXPECT_EQ(corners[0].y, 0);
    EXPECT_EQ(corners[1].x, 40);
    EXPECT_EQ(corners[1].y, 20);
}

} // namespace
