// The clip art that ships with the program, read by a program nobody here
// wrote (libwmf's wmf2svg): every clip is a placeable metafile that draws, and
// each category holds a handful of them.
#include "clipart/clip_catalog.h"
#include "clipart_fixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Walks the category folders under resources/Clipart, converts each .wmf with the external wmf2svg
// into a temporary directory, and checks the exit code and that the SVG holds a polygon or a
// polyline. Names and counts gathered on the way are judged as a whole after the loops: exactly
// five categories in name order, and at least thirty clips. The test is skipped where the
// converter is not on the path.
TEST(ShippedClipArt, EveryClipIsAMetafileAnOutsideReaderDraws)
{
    if (QStandardPaths::findExecutable("wmf2svg").isEmpty())
        GTEST_SKIP() << "libwmf-bin (wmf2svg) is not installed";
    const QDir shipped(QString(TESSALY_TEST_DATA) + "/../../resources/Clipart");
    QTemporaryDir out;
    std::vector<std::string> categories;
    int clips = 0;
    for (const QString& category :
        shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        categories.push_back(category.toStdString());
        const QDir folder(shipped.filePath(category));
        const QStringList names = folder.entryList({ "*.wmf" }, QDir::Files, QDir::Name);
        EXPECT_GE(names.size(), 5) << category.toStdString();
        for (const QString& name : names) {
            // The running number names the output file, so clips with the same name in two
            // categories do not overwrite each other's SVG.
            ++clips;
            const QString svg = out.filePath(QString("%1.svg").arg(clips));
            QProcess wmf2svg;
            wmf2svg.start("wmf2svg", { "-o", svg, folder.filePath(name) });
            ASSERT_TRUE(wmf2svg.waitForFinished(30000));
            EXPECT_EQ(wmf2svg.exitCode(), 0) << name.toStdString();
            QFile file(svg);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray text = file.readAll();
            EXPECT_TRUE(text.contains("<polygon") || text.contains("<polyline"))
                << category.toStdString() << "/" << name.toStdString();
        }
    }
    EXPECT_EQ(categories,
        (std::vector<std::string> { "Arrows", "Electrical", "Flow Chart", "Furniture", "Signs" }));
    EXPECT_GE(clips, 30);
}
