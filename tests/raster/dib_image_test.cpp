// Picture holders: loading by extension, the size check, drawing whole, in
// part, transparent and tiled; DIB sections by index, blurred, recoloured
// and drawn in bands.
#include "raster_fixture.h"

#include "platform/compound_file.h"
#include "platform/dib.h"
#include "platform/file.h"
#include "platform/resources.h"
#include "raster/dib_image.h"
#include "raster/dib_utils.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace raster_test;

namespace {

// Gives each test a temporary directory for its files and a handler that records messages, so that
// a test can check both what was shown and that nothing was.
class DibImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        previous = SetMessageHandler(&messages);
    }
    // The handler is a member of the fixture, so the earlier one must be put back before the
    // fixture is destroyed.
    void TearDown() override { SetMessageHandler(previous); }
    // The format is passed explicitly, so Qt does not choose it from the name; that is what lets a
    // test store a JPEG under a .png name. A failed save is reported but the path is still
    // returned.
    CString Save(const QImage& image, const QString& name, const char* format)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return CString(path.toLocal8Bit().constData());
    }
    QTemporaryDir dir;
    RecordingMessageHandler messages;
    MessageHandler* previous = nullptr;
};

// The file's content decides how it is read: a ".jpeg" file is a JPEG
// file, not a BMP file read by the three letters of its ending.
TEST_F(DibImageTest, LoadsByTheContent)
{
    const QImage picture = Quadrants(6, 4);
    struct Case {
        const char* name;
        const char* format;
        bool loads;
    };
    const Case cases[] = {
        { "a.jpg", "JPEG", true },
        { "b.JPG", "JPEG", true },
        { "c.Jpg", "JPEG", true },
        { "d.png", "PNG", true },
        { "e.PNG", "PNG", true },
        { "f.bmp", "BMP", true },
        { "g.jpeg", "JPEG", true },
        { "h.JPEG", "JPEG", true },
        { "i.tif", "PNG", true },
        { "j.tif", "BMP", true },
        { "k.png", "JPEG", true }, // named for another kind
        { "l.bmp", "PNG", true },
        { "noextension", "BMP", true },
    };
    for (const Case& c : cases) {
        CDibImage image;
        EXPECT_EQ(bool(image.Load(Save(picture, c.name, c.format))), c.loads) << c.name;
        EXPECT_EQ(image.IsEmpty(), !c.loads) << c.name;
        if (c.loads) {
            // Only the size is compared, since JPEG is lossy and its pixels need not match the
            // original.
            EXPECT_EQ(image.GetWidth(), 6);
            EXPECT_EQ(image.GetHeight(), 4);
        }
    }
    EXPECT_TRUE(messages.requests().empty());
    CDibImage missing(CString(dir.filePath("none.png").toLocal8Bit().constData()));
    EXPECT_TRUE(missing.IsEmpty());
    // Text under a picture's name is no picture.
    QFile text(dir.filePath("notes.jpeg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
    // Closed before loading, so that the text has been written out when Load opens the file.
    text.close();
    CDibImage notes;
    EXPECT_FALSE(notes.Load(CString(text.fileName().toLocal8Bit().constData())));
    EXPECT_TRUE(notes.IsEmpty());
}

TEST_F(DibImageTest, RefusesANegativeSizeWithAMessage)
{
    // In a bitmap header a negative height stands for rows stored from the top down. TakeDib
    // refuses such a block, leaves the image empty and reports it once.
    std::vector<BYTE> dib = InfoDib(4, -4, 24);
    CDibImage image;
    EXPECT_FALSE(image.TakeDib(BlockOf(dib)));
    EXPECT_TRUE(image.IsEmpty());
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_STREQ(messages.requests()[0].text.GetString(), "DIB is too large");
    // Masked, because the type may carry other bits, such as the buttons, beside the icon.
    EXPECT_EQ(messages.requests()[0].type & MB_ICONINFORMATION, MB_ICONINFORMATION);
}

TEST_F(DibImageTest, AFailedReadLeavesNoImage)
{
    // A good picture is loaded first, so the test shows that a failed read drops the old image
    // instead of keeping it.
    CDibImage image(Save(Quadrants(4, 4), "good.bmp", "BMP"));
    ASSERT_FALSE(image.IsEmpty());
    // Just the 14-byte file header and the 40-byte info header, with no pixel data behind them.
    std::vector<BYTE> file(14 + 40);
    Put16(file, 0, kBmpFileType);
    Put32(file, 14, 40);
    // At 24 bits a row of this width takes 300,000 bytes, and 100,000 such rows come to
    // 30,000,000,000 bytes, more than 32 bits can count. The reader must fail on this, and without
    // a message.
    Put32(file, 18, 100000); // width past the file's bytes
    Put32(file, 22, 100000);
    Put16(file, 26, 1);
    Put16(file, 28, 24);
    CMemFile bad(file.data(), UINT(file.size()));
    EXPECT_FALSE(image.ReadFromFile(bad));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(DibImageTest, LoadsTheOnePreviewADrawingFileHolds)
{
    // A BMP file image as the PREVIEW stream, beside one that is refused,
    // a file without the stream, and a file that is no compound file.
    QFile bmp(QString(Save(Quadrants(12, 10), "preview.bmp", "BMP").GetString()));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QByteArray bytes = bmp.readAll();
    std::vector<BYTE> crafted(bytes.begin(), bytes.end());
    // Offset 18 is the width in the info header. The pixel data still belongs to a picture 12
    // pixels wide, so the header now claims far more than the stream holds.
    Put32(crafted, 18, 100000);
    struct Case {
        const char* name;
        const char* stream; // null: no compound file
        std::vector<BYTE> data;
        bool loads;
    };
    const Case cases[] = {
        { "good.tsy", "PREVIEW", std::vector<BYTE>(bytes.begin(), bytes.end()), true },
        { "crafted.tsy", "PREVIEW", crafted, false },
        { "other.tsy", "VIEWING", std::vector<BYTE>(bytes.begin(), bytes.end()), false },
        { "plain.tsy", nullptr, std::vector<BYTE>(bytes.begin(), bytes.end()), false },
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        // The writer and the plain file each go out of scope at the end of their branch, so the
        // file is closed before it is read back.
        if (c.stream) {
            CCompoundFileWriter writer;
            ASSERT_TRUE(writer.Create(path.toLocal8Bit().constData()));
            ASSERT_TRUE(writer.AddStream(c.stream, c.data));
            ASSERT_TRUE(writer.Commit());
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char*>(c.data.data()), qint64(c.data.size()));
        }
        // The bytes are kept for the comparison at the end of the loop, which shows that loading a
        // preview changes nothing in the drawing file.
        const QByteArray before = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // Starts with a picture in place: each case that does not load must leave the image empty,
        // not showing the old one.
        CDibImage image(Save(Quadrants(4, 4), "old.bmp", "BMP"));
        image.LoadPreview(CString(path.toLocal8Bit().constData()));
        EXPECT_EQ(!image.IsEmpty(), c.loads) << c.name;
        if (c.loads) {
            EXPECT_EQ(image.GetWidth(), 12) << c.name;
            EXPECT_EQ(image.GetHeight(), 10) << c.name;
        }
        // The file is only read.
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before) << c.name;
    }
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(DibImageTest, DrawsWholeInPartAndTransparent)
{
    CDibImage image;
    ASSERT_TRUE(image.TakeDib(BlockOf(PackedDibFromImage(Quadrants(4, 4), 24))));
    Canvas whole(8, 8, qRgb(255, 255, 255));
    EXPECT_EQ(image.Draw(&whole.dc, RECT { 0, 0, 8, 8 }), 1);
    // Each source pixel becomes a block of 2 by 2. The images must be equal, so smoothing at the
    // borders between the quadrants would fail here.
    EXPECT_EQ(whole.image, Quadrants(8, 8));

    Canvas part(6, 6, qRgb(255, 255, 255));
    // The target starts at 1, 1 and the source at 2, 2. Only source pixels 2 and 3 exist in each
    // direction, so target pixels 1 and 2 are painted and 3, 3 stays white.
    image.DrawPart(&part.dc, 1, 1, 2, 2, 4, 4); // reaches 2 pixels past the picture
    EXPECT_EQ(part.image.pixel(1, 1), qRgb(250, 250, 0));
    EXPECT_EQ(part.image.pixel(2, 2), qRgb(250, 250, 0));
    EXPECT_EQ(part.image.pixel(3, 3), qRgb(255, 255, 255));

    Canvas keyed(4, 4, qRgb(1, 2, 3));
    // The last argument is the colour left out. The top right quadrant has it, so the canvas shows
    // through at 3, 0, while the red pixel at 0, 0 is drawn.
    image.DrawTransparent(&keyed.dc, 0, 0, 0, 0, 4, 4, RGB(0, 0, 200));
    EXPECT_EQ(keyed.image.pixel(3, 0), qRgb(1, 2, 3));
    EXPECT_EQ(keyed.image.pixel(0, 0), qRgb(200, 0, 0));
}

TEST_F(DibImageTest, TilesAtTheScaledSize)
{
    CDibImage image;
    ASSERT_TRUE(image.TakeDib(BlockOf(PackedDibFromImage(Quadrants(5, 5), 24))));
    // 5 * 0.1 = 0.5 gives 1 and 5 * 0.5 = 2.5 gives 3. A scale of 0 still gives a tile of 2 by 2,
    // not an empty one.
    EXPECT_EQ(image.TileSize(0.1), CSize(1, 1));
    EXPECT_EQ(image.TileSize(0.0), CSize(2, 2));
    EXPECT_EQ(image.TileSize(0.5), CSize(3, 3));
    Canvas canvas(12, 7, qRgb(255, 255, 255));
    const QImage tile = Quadrants(5, 5);
    // Tiles at the right and bottom edges reach past the area, to x 11 and y 6.
    EXPECT_EQ(image.DrawTiled(&canvas.dc, RECT { 1, 1, 10, 5 }, 1.0), 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x) {
            // Tiles start at x 1 and 6 and at y 1, and are drawn whole, so column 10 and row 5 are
            // painted although the area ends before them. The pattern counts from the area's
            // corner: canvas pixel 7, 2 shows tile pixel 1, 1.
            const bool inTiles = x >= 1 && x < 11 && y >= 1 && y < 6;
            EXPECT_EQ(canvas.image.pixel(x, y),
                inTiles ? tile.pixel((x - 1) % 5, (y - 1) % 5) : qRgb(255, 255, 255))
                << x << "," << y;
        }
}

TEST(DibSection, PixelIndicesByDepth)
{
    CDibSection mono;
    mono.Create(10, 3, 1);
    ASSERT_TRUE(mono.IsValid());
    // At one bit per pixel any nonzero index sets the bit, and reading returns the bit in its
    // place within the byte, not 1. Pixel 0 is the highest bit, 0x80; pixel 9 is the second bit of
    // the next byte, 0x40.
    mono.SetPixelIndex(0, 0, 5);
    EXPECT_EQ(mono.GetPixelIndex(0, 0), 0x80);
    mono.SetPixelIndex(9, 2, 1);
    EXPECT_EQ(mono.GetPixelIndex(9, 2), 0x40);
    mono.SetPixelIndex(0, 0, 0);
    EXPECT_EQ(mono.GetPixelIndex(0, 0), 0);
    // Rows are padded to four bytes, so bit 10 would still lie within the row's memory; the width
    // is what counts. Reading there answers -1.
    mono.SetPixelIndex(10, 0, 1); // past the row: left alone
    EXPECT_EQ(mono.GetPixelIndex(10, 0), -1);

    CDibSection four;
    four.Create(3, 1, 4);
    four.SetPixelIndex(0, 0, 0xA);
    // The first pixel takes the high half of the byte and the second the low half. This write must
    // keep the 0xA already there, giving 0xA5.
    four.SetPixelIndex(1, 0, 0x5);
    EXPECT_EQ(four.GetBits()[0], 0xA5);
    EXPECT_EQ(four.GetPixelIndex(1, 0), 5);

    CDibSection rgb;
    rgb.Create(2, 2, 24);
    ASSERT_NE(rgb.GetDC(), nullptr);
    // A 24-bit pixel holds a colour and no palette index, so reading an index answers -1.
    rgb.SetPixelIndex(0, 0, 1);
    EXPECT_EQ(rgb.GetPixelIndex(0, 0), -1);

    CDibSection none;
    none.Create(0, 5, 24);
    EXPECT_FALSE(none.IsValid());
    // The same object is used again after a refused size; a depth of 7 bits is refused as well.
    none.Create(5, 5, 7);
    EXPECT_FALSE(none.IsValid());
}

TEST(DibSection, BlursAndRecolours)
{
    CDibSection section;
    section.Create(3, 3, 24);
    BYTE* bits = section.GetBits();
    const std::size_t stride = section.GetStride();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Addressed by the stride, since the 9 bytes of a row are padded to 12. Blue runs from
            // 0 to 80 in steps of 10, while green and red stay at 1 and 2.
            BYTE* p = bits + std::size_t(i) * stride + std::size_t(j) * 3;
            p[0] = BYTE(10 * (3 * i + j));
            p[1] = 1;
            p[2] = 2;
        }
    CDibSection zero;
    zero.Create(3, 3, 24);
    // Copied before the other section is blurred, so both start from the same pixels.
    std::copy(bits, bits + stride * 3, zero.GetBits());
    zero.Blur(0);
    // The centre pixel had blue 40, green 1 and red 2. Even with radius 0 the blur writes the blue
    // value into all three channels.
    EXPECT_EQ(zero.GetBits()[stride + 3], 40);
    EXPECT_EQ(zero.GetBits()[stride + 4], 40);
    EXPECT_EQ(zero.GetBits()[stride + 5], 40);
    section.Blur(1);
    // The corner averages its four pixels with five neighbours outside at 255.
    EXPECT_EQ(section.GetBits()[0], (0 + 10 + 30 + 40 + 5 * 255) / 9);
    EXPECT_EQ(section.GetBits()[stride + 3], (0 + 10 + 20 + 30 + 40 + 50 + 60 + 70 + 80) / 9);

    CDibSection colour;
    colour.Create(1, 1, 24);
    colour.GetBits()[0] = 10; // blue
    colour.GetBits()[1] = 100; // green
    colour.GetBits()[2] = 200; // red
    // Filter 1 inverts each channel: 10, 100 and 200 become 245, 155 and 55. Filter 2 then works
    // on these values, not on the original ones.
    colour.ApplyColorFilter(1);
    EXPECT_EQ(colour.GetBits()[0], 245);
    EXPECT_EQ(colour.GetBits()[2], 55);
    colour.ApplyColorFilter(2);
    // Red, green and blue weigh 30, 59 and 11 parts of 100: 1650 + 9145 + 2695 = 13490, which
    // gives 134.
    const int grey = (55 * 30 + 155 * 59 + 245 * 11) / 100;
    EXPECT_EQ(colour.GetBits()[0], grey);
    EXPECT_EQ(colour.GetBits()[1], grey);
    EXPECT_EQ(colour.GetBits()[2], grey);
}

TEST(DibSection, DrawsTheSameInBands)
{
    EnsureApplication();
    CDibSection section;
    section.Create(1000, 2000, 24);
    // The section has 2,000,000 pixels. A limit below that gives bands of 1,048,576 / 1000 = 1048
    // rows; a limit above it comes back as the row count, more than the 2000 rows there are, so
    // one band covers everything.
    EXPECT_EQ(section.BandRows(1), 1048);
    EXPECT_EQ(section.BandRows(5000000), 5000000);

    CDibSection small;
    small.Create(7, 9, 24);
    ASSERT_NE(small.GetDC(), nullptr);
    small.GetDC()->FillSolidRect(0, 0, 7, 9, RGB(0, 0, 255));
    // The red block covers columns 2 to 4 and rows 3 to 6. Drawn at 1, 1, its corner lands on
    // canvas pixel 3, 4.
    small.GetDC()->FillSolidRect(2, 3, 3, 4, RGB(255, 0, 0));
    // The canvas is two pixels larger each way, which leaves a white border of one pixel.
    // Comparing whole images therefore also shows that nothing is painted outside the section.
    Canvas once(9, 11, qRgb(255, 255, 255));
    small.Draw(&once.dc, 1, 1, 0);
    EXPECT_EQ(once.image.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(once.image.pixel(3, 4), qRgb(255, 0, 0));
    // With a band limit of 20 pixels of a 63-pixel section: bands of
    // 1,048,576 / 7 rows, that is one band; a limit past the size is one band too.
    Canvas banded(9, 11, qRgb(255, 255, 255));
    small.Draw(&banded.dc, 1, 1, 20);
    EXPECT_EQ(banded.image, once.image);
    CDibImage attached;
    ASSERT_TRUE(attached.AttachDibSection(small));
    Canvas fromImage(9, 11, qRgb(255, 255, 255));
    // The target is 7 by 9, the section's own size, so nothing is scaled and the result must match
    // the direct drawing pixel for pixel.
    attached.Draw(&fromImage.dc, RECT { 1, 1, 8, 10 });
    EXPECT_EQ(fromImage.image, once.image);
}

} // namespace
