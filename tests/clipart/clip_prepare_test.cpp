// Preparing a category: its clip table and preview pages, read back by
// programs nobody here wrote (ImageMagick's identify, Pillow).
#include "clipart/clip_prepare.h"

#include "clipart/clip_catalog.h"
#include "clipart_fixture.h"

#include <QProcess>
#include <QStandardPaths>

using clipart_test::ClipArtTest;

namespace {

// "WIDTHxHEIGHT" of a picture file as identify reads it; empty without it.
QString IdentifySize(const QString& path)
{
    QProcess identify;
    // With -regard-warnings a mere warning also makes the exit code non-zero, so a file that reads
    // but is malformed counts as a failure.
    identify.start("identify", { "-regard-warnings", "-format", "%wx%h", path });
    // The error text is returned in place of a size, so a failed comparison in the tests prints
    // the reason.
    if (!identify.waitForFinished(30000) || identify.exitCode() != 0)
        return "identify failed: " + QString::fromUtf8(identify.readAllStandardError());
    return QString::fromUtf8(identify.readAllStandardOutput()).trimmed();
}

QString PillowSize(const QString& path)
{
    QProcess python;
    // Image.open reads little more than the header; im.load() makes Pillow decode all the pixels,
    // so damaged picture data fails too.
    python.start("/usr/bin/python3",
        { "-c",
            "import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
            "im.load(); print('%dx%d' % im.size)",
            path });
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return "Pillow failed: " + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(PreviewPages, WidthsAndCounts)
{
    struct Case {
        int count, page, width, pages;
    };
    // A page takes 200 clips in columns of ten, each 86 pixels wide. 11 clips need two columns,
    // 172; clip 201 stands alone on page 1, 86; of 450 clips page 2 gets the last 50, five
    // columns, 430.
    const Case cases[] = {
        { 10, 0, 86, 1 },
        { 11, 0, 172, 1 },
        { 200, 0, 1720, 1 },
        { 201, 0, 1720, 2 },
        { 201, 1, 86, 2 },
        { 450, 2, 430, 3 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PreviewPageWidth(c.count, c.page), c.width) << c.count << " " << c.page;
        EXPECT_EQ(PreviewPageCount(c.count), c.pages) << c.count;
    }
}

TEST_F(ClipArtTest, PreparingTwoHundredAndFiveClipsWritesTheTableAndTwoPages)
{
    if (QStandardPaths::findExecutable("identify").isEmpty())
        GTEST_SKIP() << "imagemagick (identify) is not installed";
    // Uses the same interpreter path as PillowSize, so the test is skipped exactly when that
    // interpreter cannot import PIL.
    if (QProcess::execute("/usr/bin/python3", { "-c", "import PIL" }) != 0)
        GTEST_SKIP() << "python3-pil (Pillow) is not installed";
    // The numbers are padded to three digits so that the order of the names is the order of the
    // numbers; unpadded, tree10 would sort before tree2 and the table lines checked below would
    // differ.
    for (int i = 0; i < 205; ++i)
        WritePicture(SourcePath(QString("Trees/tree%1.png").arg(i, 3, 10, QChar('0'))), QSize(8, 8),
            qRgb(i, 255 - i, 40));
    // Neither this file nor the folder below is a picture, and the count of 205 shows that neither
    // is taken for a clip.
    WriteBytes(SourcePath("Trees/Trees.tbl"), "stale");
    QDir().mkpath(SourcePath("Trees/inner"));
    const PrepareResult result = PrepareCategory("Trees");
    EXPECT_EQ(result.clips, 205);
    EXPECT_TRUE(result.tableWritten);
    EXPECT_EQ(result.pagesWritten, 2);

    std::vector<CString> lines;
    ASSERT_TRUE(ReadTextLines(MakeCategoryFilePath("Trees", false), lines));
    // One count line and 205 names.
    ASSERT_EQ(lines.size(), 206u);
    EXPECT_EQ(lines[0].str(), "205");
    EXPECT_EQ(lines[1].str(), "tree000.png");
    EXPECT_EQ(lines[205].str(), "tree204.png");

    const QString page0 = ToQString(MakeCategoryFilePath("Trees", true));
    const QString page1
        = ToQString(MakePreviewPagePath(1, "Trees", GetClipArtCatalogFolder() + "Trees"));
    // The first 200 clips fill 20 columns, 20 x 86 = 1720. The other 5 need one column, and the
    // page keeps its full height of 890 although that column is half empty.
    EXPECT_EQ(IdentifySize(page0), "1720x890");
    EXPECT_EQ(IdentifySize(page1), "86x890");
    EXPECT_EQ(PillowSize(page0), "1720x890");
    EXPECT_EQ(PillowSize(page1), "86x890");
}

// Cell k of the pages shows the clip of table line k + 2.
TEST_F(ClipArtTest, PageCellsFollowTheTableOrder)
{
    // Mixed case in names and extensions tells byte order from alphabetical order: capitals sort
    // first, giving C, D, a, aa, b, e.
    const QStringList names = { "b.png", "C.png", "a.png", "D.PNG", "e.png", "aa.png" };
    // Each clip gets a colour worked out from its index in names, so a pixel of the page tells
    // which clip was drawn there.
    for (int i = 0; i < names.size(); ++i)
        WritePicture(SourcePath("Mixed/" + names[i]), QSize(8, 8), qRgb(40 * i, 10, 200 - 30 * i));
    ASSERT_EQ(PrepareCategory("Mixed").clips, int(names.size()));
    std::vector<CString> lines;
    ASSERT_TRUE(ReadTextLines(MakeCategoryFilePath("Mixed", false), lines));
    ASSERT_EQ(lines.size(), std::size_t(names.size() + 1));
    const QImage page(ToQString(MakeCategoryFilePath("Mixed", true)));
    // Six clips fit in a single column, so the cells checked below differ only in their vertical
    // position.
    ASSERT_EQ(page.size(), QSize(86, 890));
    for (int k = 0; k < names.size(); ++k) {
        const int i = int(names.indexOf(ToQString(lines[std::size_t(k) + 1])));
        ASSERT_GE(i, 0);
        // The middle of the cell is sampled, away from its white frame.
        const QPoint centre(1 + kClipCellWidth / 2, 1 + k * kClipCellHeight + kClipCellHeight / 2);
        // The mask drops the alpha byte, so only the colour is compared.
        EXPECT_EQ(page.pixel(centre) & 0xFFFFFF, qRgb(40 * i, 10, 200 - 30 * i) & 0xFFFFFF)
            << k << " " << names[i].toStdString();
    }
    // The order is the names' bytes, whatever order the folder gives.
    EXPECT_EQ(lines[1].str(), "C.png");
    EXPECT_EQ(lines[2].str(), "D.PNG");
    EXPECT_EQ(lines[3].str(), "a.png");
}

TEST_F(ClipArtTest, EmptyCategoryWritesNothing)
{
    QDir().mkpath(SourcePath("Empty"));
    // The folder is not quite empty: a file that is no clip must not count as one either.
    WriteBytes(SourcePath("Empty/old.prv"), "x");
    const PrepareResult result = PrepareCategory("Empty");
    EXPECT_EQ(result.clips, 0);
    EXPECT_FALSE(QFileInfo::exists(ToQString(MakeCategoryFilePath("Empty", false))));
}
