// The preview reader reads the picture a drawing keeps of itself and never
// changes the file it reads.
#include "frame/main_frame_preview.h"
#include "platform/compound_file.h"
#include "platform/dib.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Puts a 14-byte file header before the packed DIB, as a BMP file on disk has it. The buffer
// starts zeroed, so header bytes not set below stay 0.
std::vector<BYTE> BmpFileOf(const QImage& image)
{
    const std::vector<BYTE> dib = PackedDibFromImage(image, 24);
    std::vector<BYTE> file(14 + dib.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    const std::uint32_t size = std::uint32_t(file.size());
    // Pixels start at byte 54: the file header, then a 40-byte info header. At 24 bits no colour
    // table comes between; a palette depth would have to add its size here.
    const std::uint32_t offset = 14 + 40;
    std::memcpy(&file[2], &size, 4);
    std::memcpy(&file[10], &offset, 4);
    std::memcpy(file.data() + 14, dib.data(), dib.size());
    return file;
}

QByteArray ContentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PreviewReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Returns a value, so it checks with EXPECT: gtest's ASSERT macros need a function returning
    // void.
    QString WriteDrawing(const char* name, bool withPreview)
    {
        const QString path = dir.filePath(name);
        CCompoundFileWriter writer;
        EXPECT_TRUE(writer.Create(path.toUtf8().constData()));
        const std::vector<BYTE> contents(100, 7);
        writer.AddStream("Contents", contents);
        if (withPreview) {
            // Unequal sides show up a swapped width and height. Five 24-bit pixels take 15 bytes,
            // padded to 16 a row, so row padding is covered too.
            QImage picture(5, 3, QImage::Format_RGB32);
            picture.fill(Qt::red);
            writer.AddStream("PREVIEW", BmpFileOf(picture));
        }
        EXPECT_TRUE(writer.Commit());
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(PreviewReaderTest, ThePreviewStreamComesBackAsAPackedDib)
{
    const QString path = WriteDrawing("with.tsy", true);
    HGLOBAL dib = nullptr;
    ASSERT_TRUE(ReadPreviewDib(path.toUtf8().constData(), &dib));
    ASSERT_TRUE(dib);
    // The test owns the returned block and frees it before checking the image, so the image must
    // hold its own pixels.
    const QImage image
        = PackedDibToImage(static_cast<const BYTE*>(GlobalLock(dib)), GlobalSize(dib));
    GlobalUnlock(dib);
    GlobalFree(dib);
    EXPECT_EQ(image.size(), QSize(5, 3));
    // With red and blue swapped this pixel would come back blue.
    EXPECT_EQ(image.pixelColor(2, 1), QColor(Qt::red));
}

// A file that is not a drawing, or a drawing without a preview, gives
// nothing, and its bytes and time stay as they were: the reader never
// converts a file or adds a stream to it.
TEST_F(PreviewReaderTest, FilesWithoutAPreviewAreLeftAlone)
{
    const QString text = dir.filePath("notes.tsy");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a drawing at all\n");
    }
    const QString bare = WriteDrawing("bare.tsy", false);
    for (const QString& path : { text, bare }) {
        const QByteArray before = ContentsOf(path);
        const QDateTime modified = QFileInfo(path).lastModified();
        // Starts non-null, so the check below proves that a failed read resets the handle.
        HGLOBAL dib = reinterpret_cast<HGLOBAL>(1);
        EXPECT_FALSE(ReadPreviewDib(path.toUtf8().constData(), &dib)) << path.toStdString();
        EXPECT_EQ(dib, nullptr);
        EXPECT_EQ(ContentsOf(path), before) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    }
    HGLOBAL dib = nullptr;
    EXPECT_FALSE(ReadPreviewDib(dir.filePath("missing.tsy").toUtf8().constData(), &dib));
    // A failed read must not create the file either.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.tsy")));
}

} // namespace
