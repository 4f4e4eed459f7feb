// Export Metafile: the placeable header, the picture fitted in the active
// view (whose zoom comes back), the colours, and the file as an outside
// converter reads it.
#include "../support/drawing_window.h"
#include "../support/emf_records.h"
#include "../support/file_dialog_answer.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/export/kd_export.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using test_support::emf::Metafile;
using test_support::emf::Read;

struct HeaderCase {
    const char* name;
    int width, height;
    std::array<unsigned char, 22> bytes;
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlaceableHeaderTest : public ::testing::TestWithParam<HeaderCase> { };

TEST_P(PlaceableHeaderTest, KeyBoxUnitsAndChecksum)
{
    EXPECT_EQ(CKdExport::PlaceableHeader(GetParam().width, GetParam().height), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceableHeaderTest,
    ::testing::Values(HeaderCase { "W1000H500", 1000, 500,
                          { 0xd7, 0xcd, 0xc6, 0x9a, 0, 0, 0, 0, 0, 0, 0xe8, 0x03, 0xf4, 0x01, 0x40,
                              0x02, 0, 0, 0, 0, 0x4d, 0x57 } },
        HeaderCase { "W30000H15000", 30000, 15000,
            { 0xd7, 0xcd, 0xc6, 0x9a, 0, 0, 0, 0, 0, 0, 0x30, 0x75, 0x98, 0x3a, 0x40, 0x02, 0, 0, 0,
                0, 0xf9, 0x1a } },
        HeaderCase { "Empty", 0, 0,
            { 0xd7, 0xcd, 0xc6, 0x9a, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x02, 0, 0, 0, 0, 0x51,
                0x55 } }),
    [](const auto& info) { return std::string(info.param.name); });

int Word(const QByteArray& b, int at)
{
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

// Export Metafile as a user reaches it: the menu command, the name typed.
class MetafileWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        app->paths[kWmfDir] = files.path().toUtf8().constData();
        app->SetPaperColor(RGB(255, 255, 255));
    }
    QByteArray ExportThroughMenu(const char* name)
    {
        int shown = 0;
        test_support::WhenFileDialogShownType(name, &shown);
        Command(10126);
        QApplication::processEvents();
        EXPECT_EQ(shown, 1);
        QFile file(files.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A white line and a red one across a drawing twice as wide as high,
    // `width` units wide.
    void DrawCross(double width = 4000)
    {
        const double w = width, h = width / 2;
        CPoint3D line[] = { { 0, 0, 0 }, { w, h, 0 } };
        ASSERT_TRUE(NewEntity(kLineType, line, 2));
        white = doc->GetNextEntityID() - 1;
        doc->SetEntityColor(white, 0x02FFFFFF);
        CPoint3D other[] = { { 0, h, 0 }, { w, 0, 0 } };
        ASSERT_TRUE(NewEntity(kLineType, other, 2));
        doc->SetEntityColor(doc->GetNextEntityID() - 1, 0x020000FF);
    }
    QTemporaryDir files;
    int white = 0;
};

TEST_F(MetafileWindowTest, FitsTheDrawingInAMarginAndKeepsTheViewsZoom)
{
    DrawCross();
    const double zoom = view->GetZoomFactor();
    const QByteArray b = ExportThroughMenu("cross.wmf");
    EXPECT_TRUE(messages.requests().empty());
    ASSERT_GT(b.size(), 22 + 108);
    EXPECT_EQ(view->GetZoomFactor(), zoom);

    const int w = Word(b, 10), h = Word(b, 12);
    // About 30000 across: the screen box keeps a pixel or two of its own.
    EXPECT_NEAR(w, 30000, 150);
    EXPECT_NEAR(h, 15000, 150);
    EXPECT_EQ(Word(b, 14), 576);
    const Metafile m = Read(b.mid(22));
    ASSERT_TRUE(m.framed);
    ASSERT_EQ(m.shapes.size(), 2u);
    // White on white paper goes black; the drawing keeps its white.
    EXPECT_EQ(m.shapes[0].pen, 0x000000u);
    EXPECT_EQ(m.shapes[1].pen, 0x0000FFu);
    EXPECT_EQ(doc->GetEntity(white)->GetColor(), 0x02FFFFFFu);
    // 4 % of the width on every side: the first line from the lower left
    // to the upper right of the box.
    const int margin = int(0.04 * w);
    const auto& first = m.shapes[0].points;
    ASSERT_GE(first.size(), 2u);
    EXPECT_NEAR(first.front().x(), margin, 2);
    EXPECT_NEAR(first.front().y(), margin + h, 2);
    EXPECT_NEAR(first.back().x(), margin + w, 2);
    EXPECT_NEAR(first.back().y(), margin, 2);
}

// A drawing too small to be fitted within the view's zoom limit is written
// at that limit; the view's zoom comes back all the same.
TEST_F(MetafileWindowTest, ASmallDrawingIsFittedAtTheViewsZoomLimit)
{
    DrawCross(40);
    const double zoom = view->GetZoomFactor();
    const QByteArray b = ExportThroughMenu("small.wmf");
    ASSERT_GT(b.size(), 22 + 108);
    EXPECT_EQ(view->GetZoomFactor(), zoom);
    EXPECT_GT(Word(b, 10), 0);
    EXPECT_LT(Word(b, 10), 30000 / 10);
    EXPECT_TRUE(Read(b.mid(22)).framed);
}

TEST_F(MetafileWindowTest, ADrawingWithNoHeightFitsByItsWidth)
{
    CPoint3D line[] = { { 0, 5, 0 }, { 4000, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    const QByteArray b = ExportThroughMenu("flat.wmf");
    ASSERT_GT(b.size(), 22 + 108);
    EXPECT_NEAR(Word(b, 10), 30000, 150);
    EXPECT_LE(Word(b, 12), 40);
    const Metafile m = Read(b.mid(22));
    ASSERT_TRUE(m.framed);
    EXPECT_EQ(m.shapes.size(), 1u);
}

TEST_F(MetafileWindowTest, CancellingTheDialogWritesNothing)
{
    DrawCross();
    test_support::WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); }, {}, 5000);
    Command(10126);
    QApplication::processEvents();
    EXPECT_TRUE(QDir(files.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(messages.requests().empty()) << "a cancelled export is no failure";
}

using EmfOutsideReader = MetafileWindowTest;

// emf2svg's converter reads the metafile after its placeable header: both
// lines come out, the white one black, the red one red.
TEST_F(EmfOutsideReader, Emf2svgDrawsOurLinesInTheirColours)
{
    const QString converter = QStandardPaths::findExecutable("emf2svg-conv");
    if (converter.isEmpty())
        GTEST_SKIP() << "emf2svg-conv is missing (emf2svg, tools/install-deps)";
    DrawCross();
    QByteArray b;
    {
        CKdExport exporter(doc);
        const std::string path = files.filePath("cross.wmf").toStdString();
        ASSERT_TRUE(exporter.WriteMetafile(path.c_str()));
        QFile file(files.filePath("cross.wmf"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        b = file.readAll();
    }
    QFile emf(files.filePath("cross.emf"));
    ASSERT_TRUE(emf.open(QIODevice::WriteOnly));
    emf.write(b.mid(22));
    emf.close();
    QProcess run;
    run.start(converter, { "-i", emf.fileName(), "-o", files.filePath("cross.svg") });
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QFile svg(files.filePath("cross.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(svg.readAll());
    const QRegularExpression stroke("stroke=\"#([0-9A-Fa-f]{6})\"");
    QStringList colours;
    for (auto it = stroke.globalMatch(text); it.hasNext();)
        colours << it.next().captured(1).toLower();
    EXPECT_TRUE(colours.contains("000000")) << text.toStdString();
    EXPECT_TRUE(colours.contains("ff0000")) << text.toStdString();
    EXPECT_FALSE(colours.contains("ffffff")) << "white on white paper goes black";
}

// A gradient-filled rectangle is exported as its rendered picture: the
// metafile holds a StretchDIBits record, and emf2svg's converter shows the
// picture with the first colour at the top-left and the second at the
// bottom-right (diagonal, variant 0).
TEST_F(EmfOutsideReader, AGradientFillIsExportedAsItsPicture)
{
    CPoint3D square[]
        = { { 0, 0, 0 }, { 4000, 0, 0 }, { 4000, 3000, 0 }, { 0, 3000, 0 }, { 0, 0, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, square, 5));
    CEntity* box = doc->GetEntity(doc->GetNextEntityID() - 1);
    ASSERT_TRUE(box);
    box->SetFillKind(2);
    box->SetFillAttributes(RGB(240, 40, 40), RGB(40, 40, 240), 1, 2, 0, 0, 0, 0, 0.5f, 0.5f, 0);
    const QByteArray b = ExportThroughMenu("gradient.wmf");
    ASSERT_GT(b.size(), 22 + 108);
    const Metafile m = Read(b.mid(22));
    ASSERT_TRUE(m.framed);
    EXPECT_NE(std::find(m.types.begin(), m.types.end(), 81u), m.types.end())
        << "no StretchDIBits record";

    const QString converter = QStandardPaths::findExecutable("emf2svg-conv");
    if (converter.isEmpty())
        GTEST_SKIP() << "emf2svg-conv is missing (emf2svg, tools/install-deps)";
    QFile emf(files.filePath("gradient.emf"));
    ASSERT_TRUE(emf.open(QIODevice::WriteOnly));
    emf.write(b.mid(22));
    emf.close();
    QProcess run;
    run.start(converter, { "-i", emf.fileName(), "-o", files.filePath("gradient.svg") });
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QFile svg(files.filePath("gradient.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(svg.readAll());
    const QRegularExpression image("data:image/png;base64,([A-Za-z0-9+/=]+)");
    const QRegularExpressionMatch found = image.match(text);
    ASSERT_TRUE(found.hasMatch()) << "no picture in the SVG";
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(QByteArray::fromBase64(found.captured(1).toLatin1()), "PNG"));
    ASSERT_GT(picture.width(), 8);
    ASSERT_GT(picture.height(), 8);
    auto near = [](QRgb p, int r, int g, int bl) {
        return std::abs(qRed(p) - r) <= 12 && std::abs(qGreen(p) - g) <= 12
            && std::abs(qBlue(p) - bl) <= 12;
    };
    const QImage upright = picture.convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(near(upright.pixel(2, 2), 240, 40, 40));
    EXPECT_TRUE(near(upright.pixel(upright.width() - 3, upright.height() - 3), 40, 40, 240));
    EXPECT_TRUE(near(upright.pixel(upright.width() / 2, upright.height() / 2), 140, 40, 140));
}

} // namespace
