// The picture library: kinds by content, pictures as packed DIBs, pictures
// from DIBs, and the JPEG and PNG writers.
#include "raster_fixture.h"

#include "platform/dib.h"
#include "raster/dib_utils.h"
#include "raster/pics.h"

#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace raster_test;

namespace {

// Runs the picture library against real files: a test writes an image into a temporary directory
// with Qt, hands the path to CPics and compares what comes back with the source image. The DIB
// tests go through global memory blocks instead, which the test allocates and frees itself, while
// pictures from OpenPicture and CreatePicture go back through ClosePicture. Most expected pixels
// come from Quadrants, whose four distinct colours show up a flipped or mirrored result. The
// writers are checked by reading their output file back with QImage.
class PicsTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs without a usable
    // directory.
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(dir.isValid());
    }
    // The format is passed to Qt explicitly, so the suffix in the name has no say in what is
    // written. The check is an EXPECT because ASSERT needs a function that returns void. Saving
    // under a name already used replaces that file.
    std::string Save(const QImage& image, const char* name, const char* format)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format)) << name;
        return path.toLocal8Bit().toStdString();
    }
    // gtest builds a new fixture for each test, so files are not shared between tests, and the
    // directory is removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(PicsTest, KindComesFromTheContent)
{
    // Width and height differ, so swapping them would fail the size checks below.
    const QImage picture = Quadrants(8, 6);
    struct Case {
        const char* name;
        const char* format;
        short kind;
    };
    // The names lie: the content decides.
    const Case cases[] = {
        { "a.dat", "BMP", kPictureBmp },
        { "b.png", "JPEG", kPictureJpeg },
        { "c.gif", "PNG", kPicturePng },
    };
    for (const Case& c : cases) {
        const std::string path = Save(picture, c.name, c.format);
        EXPECT_EQ(CPics::PictureType(path.c_str()), c.kind) << c.name;
        CPicture* opened = CPics::OpenPicture(path.c_str(), 0);
        ASSERT_NE(opened, nullptr) << c.name;
        EXPECT_EQ(opened->width, 8);
        EXPECT_EQ(opened->height, 6);
        EXPECT_EQ(opened->type, c.kind);
        CPics::ClosePicture(opened);
    }
    // Qt writes no GIF files: one white pixel, made by hand.
    static const unsigned char gif[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF,
        0xFF, 0xFF, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';' };
    QFile gifFile(dir.filePath("d.bmp"));
    ASSERT_TRUE(gifFile.open(QIODevice::WriteOnly));
    gifFile.write(reinterpret_cast<const char*>(gif), sizeof gif);
    // Closing flushes QFile's buffer; otherwise the library could open a file whose bytes are not
    // on disk yet.
    gifFile.close();
    const std::string gifPath = dir.filePath("d.bmp").toLocal8Bit().toStdString();
    EXPECT_EQ(CPics::PictureType(gifPath.c_str()), kPictureGif);
    CPicture* gifPicture = CPics::OpenPicture(gifPath.c_str(), 0);
    ASSERT_NE(gifPicture, nullptr);
    EXPECT_EQ(gifPicture->width, 1);
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(gifPicture->image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    CPics::ClosePicture(gifPicture);

    QFile text(dir.filePath("e.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all");
    text.close();
    const std::string textPath = dir.filePath("e.png").toLocal8Bit().toStdString();
    EXPECT_EQ(CPics::PictureType(textPath.c_str()), kPictureNone);
    EXPECT_EQ(CPics::OpenPicture(textPath.c_str(), 0), nullptr);
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the call.
    EXPECT_EQ(
        CPics::OpenPicture(dir.filePath("missing.png").toLocal8Bit().constData(), 0), nullptr);
}

TEST_F(PicsTest, CopiesThePictureAsAPackedDib)
{
    struct Case {
        QImage image;
        int bits;
    };
    // The indices run from 0 to 5 + 4 = 9, so ten colours are in use: too many for 1 bit a pixel,
    // but within the 16 that 4 bits can hold.
    QImage four(6, 5, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table << qRgb(i * 16, 255 - i * 16, i * 8);
    four.setColorTable(table);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            four.setPixel(x, y, uint((x + y) % 16));
    // The widths make row padding matter: 9 pixels at 24 bits take 27 bytes, padded to 28, and 6
    // pixels at 4 bits take 3 bytes, padded to 4.
    const Case cases[] = {
        { Quadrants(9, 7), 24 },
        { four, 4 },
        { Quadrants(9, 7).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither), 1 },
    };
    for (const Case& c : cases) {
        const std::string path = Save(c.image, "p.png", "PNG");
        CPicture* picture = CPics::OpenPicture(path.c_str(), 0);
        ASSERT_NE(picture, nullptr);
        const std::size_t size = CPics::GetDibSize(picture);
        // A bare header is 40 bytes, so anything useful must be larger.
        ASSERT_GT(size, 40u);
        std::vector<BYTE> dib(size);
        // The caller supplies the buffer, sized by GetDibSize beforehand. The picture is closed
        // right after, so the checks below rest on the copy alone.
        ASSERT_TRUE(CPics::CopyDib(picture, dib.data()));
        CPics::ClosePicture(picture);
        // This is an ASSERT because the lines below read the header and rows, which needs a
        // well-formed block.
        ASSERT_EQ(CheckPackedDib(dib.data(), dib.size()), DibProblem::kOk);
        EXPECT_EQ(DibHeaderBitCount(dib.data()), c.bits);
        // QImage equality also looks at the pixel format, so both sides are brought to RGB32
        // first.
        EXPECT_EQ(PackedDibToImage(dib).convertToFormat(QImage::Format_RGB32),
            c.image.convertToFormat(QImage::Format_RGB32))
            << c.bits;
    }
}

TEST_F(PicsTest, MakesPicturesOnlyFromSoundDibs)
{
    HGLOBAL good = BlockOf(PackedDibFromImage(Quadrants(4, 2), 24));
    CPicture* picture = CPics::CreatePicture(good, 1, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->image.convertToFormat(QImage::Format_RGB32), Quadrants(4, 2));
    CPicture copy;
    CPics::AssignPicture(picture, &copy);
    EXPECT_EQ(copy.width, 4);
    EXPECT_EQ(copy.image, picture->image);
    CPics::ClosePicture(picture);
    // The block still belongs to the test after CreatePicture, and is freed only once the picture
    // made from it is closed.
    GlobalFree(good);
    // A row of 4 pixels at 24 bits is exactly 12 bytes with no padding, so the byte cut off is
    // real pixel data.
    std::vector<BYTE> short_rows = PackedDibFromImage(Quadrants(4, 2), 24);
    short_rows.resize(short_rows.size() - 1);
    HGLOBAL bad = BlockOf(short_rows);
    EXPECT_EQ(CPics::CreatePicture(bad, 1, 0), nullptr);
    GlobalFree(bad);
    EXPECT_EQ(CPics::CreatePicture(nullptr, 1, 0), nullptr);
}

TEST_F(PicsTest, EncodesJpegFromTheCommandWords)
{
    const std::string bmp = Save(Quadrants(16, 16), "in.bmp", "BMP");
    const std::string jpg = dir.filePath("out.jpg").toLocal8Bit().toStdString();
    const char* words[]
        = { "dir", "-grayscale", "-quality", "90", "-progressive", bmp.c_str(), jpg.c_str() };
    // The count must match the array. The last two words are the input and output paths; 0 means
    // success, 1 a bad switch or value, and 2 an input that cannot be read.
    ASSERT_EQ(CPics::JpegEncoder(7, words), 0);
    QImage written(QString::fromStdString(jpg));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), QSize(16, 16));
    // The input is coloured, so a gray result shows that the switch took effect.
    EXPECT_TRUE(written.isGrayscale());
    const char* badQuality[] = { "dir", "-quality", "200", bmp.c_str(), jpg.c_str() };
    EXPECT_EQ(CPics::JpegEncoder(5, badQuality), 1);
    const char* unknown[] = { "dir", "-fast", bmp.c_str(), jpg.c_str() };
    EXPECT_EQ(CPics::JpegEncoder(4, unknown), 1);
    const std::string missing = dir.filePath("none.bmp").toLocal8Bit().toStdString();
    const char* noInput[] = { "dir", missing.c_str(), jpg.c_str() };
    EXPECT_EQ(CPics::JpegEncoder(3, noInput), 2);
}

TEST_F(PicsTest, WritesPngWithTheTransparentColour)
{
    HGLOBAL dib = BlockOf(PackedDibFromImage(Quadrants(4, 4), 24));
    const std::string png = dir.filePath("t.png").toLocal8Bit().toStdString();
    PicsSaveOptions options;
    options.transparentFlag = 1;
    // This is the colour of the top left quadrant, which pixel (0, 0) belongs to.
    options.transparentColor = RGB(200, 0, 0);
    ASSERT_TRUE(CPics::SaveDIBSECTIONasPNG(dib, png.c_str(), options, nullptr, 0));
    GlobalFree(dib);
    const QImage written(QString::fromStdString(png));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(qAlpha(written.pixel(0, 0)), 0);
    // qRgb carries full alpha, so this also checks that other colours stay opaque.
    EXPECT_EQ(written.pixel(3, 3), qRgb(250, 250, 0));
}

} // namespace
