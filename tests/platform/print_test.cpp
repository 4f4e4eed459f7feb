// Printing: a page drawn through a printer context into a PDF file, read
// back with poppler's tools (which share nothing with the writer), and the
// same page drawn as a preview picture.
#include "platform/dc.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool HaveTool(const char* name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

QByteArray RunTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// A4 at 600 dots per inch with a 5 mm border.
PrintSetup A4(const QString& file)
{
    PrintSetup setup;
    setup.outputFile = file.toUtf8().constData();
    return setup;
}

constexpr double kPointsPerDot = 72.0 / 600;
constexpr int kOffset = 118; // 5 mm in dots

// Draws the test page: a 12-dot line from (600, 2400) to (3000, 2400) and
// "Tessaly" 100 dots high with its cell's top-left corner at (1200, 1200).
void DrawPage(CDC& dc, int* textWidth = nullptr)
{
    CPen pen;
    pen.CreatePen(PS_SOLID, 12, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    dc.MoveTo(600, 2400);
    dc.LineTo(3000, 2400);
    dc.SelectObject(oldPen);

    CFont font;
    font.CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(1200, 1200, "Tessaly");
    if (textWidth)
        *textWidth = dc.GetTextExtent("Tessaly").cx;
    dc.SelectObject(oldFont);
}

TEST(PrinterDC, AnswersForThePaperBeforeTheDocumentStarts)
{
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(A4("unused.pdf")));
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 600);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 4961); // 210 mm
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALHEIGHT), 7016); // 297 mm
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETX), kOffset);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETY), kOffset);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 4961 - 2 * kOffset);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 7016 - 2 * kOffset);
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 200);
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);

    PrintSetup landscape = A4("unused.pdf");
    landscape.landscape = true;
    ASSERT_TRUE(dc.CreatePrinterDC(landscape));
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 7016);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 7016 - 2 * kOffset);

    CDC screen;
    EXPECT_FALSE(screen.IsPrinting());
    EXPECT_EQ(screen.StartDoc("Drawing"), SP_ERROR);
}

TEST(PrinterDC, APageGoesToPdfAsTextAndLinesAtTheirPlaces)
{
    if (!HaveTool("pdftotext") || !HaveTool("pdftoppm") || !HaveTool("pdfimages"))
        GTEST_SKIP() << "poppler-utils (pdftotext, pdftoppm, pdfimages) is not installed; "
                        "tools/install-deps installs it";
    QTemporaryDir dir;
    const QString file = dir.filePath("page.pdf");
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(A4(file)));
    DOCINFO info;
    info.lpszDocName = "Drawing1";
    ASSERT_GT(dc.StartDoc(&info), 0);
    ASSERT_GT(dc.StartPage(), 0);
    int textWidth = 0;
    DrawPage(dc, &textWidth);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);

    // The text, as text: its box in points from the paper's top-left corner.
    RunTool("pdftotext", { "-bbox", file, dir.filePath("words.html") });
    QFile html(dir.filePath("words.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString bbox = QString::fromUtf8(html.readAll());
    QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)")re");
    auto pageMatch = page.match(bbox);
    ASSERT_TRUE(pageMatch.hasMatch()) << bbox.toStdString();
    EXPECT_NEAR(pageMatch.captured(1).toDouble(), 595.3, 0.5);
    EXPECT_NEAR(pageMatch.captured(2).toDouble(), 841.9, 0.5);
    QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">Tessaly</word>)re");
    auto w = word.match(bbox);
    ASSERT_TRUE(w.hasMatch()) << bbox.toStdString();
    const double left = (1200 + kOffset) * kPointsPerDot;
    EXPECT_NEAR(w.captured(1).toDouble(), left, 1.5);
    EXPECT_NEAR(w.captured(3).toDouble() - w.captured(1).toDouble(), textWidth * kPointsPerDot,
        textWidth * kPointsPerDot * 0.05);
    // The cell is 100 dots (12 points) high from its top at 1200.
    EXPECT_NEAR(w.captured(2).toDouble(), (1200 + kOffset) * kPointsPerDot, 2.0);
    EXPECT_NEAR(w.captured(4).toDouble(), (1300 + kOffset) * kPointsPerDot, 2.0);

    // No picture anywhere: pdfimages lists only its two header lines.
    const QByteArray images = RunTool("pdfimages", { "-list", file });
    EXPECT_EQ(images.count('\n'), 2) << images.toStdString();

    // The line, rendered by poppler at one pixel a point.
    RunTool("pdftoppm", { "-r", "72", "-gray", "-singlefile", file, dir.filePath("page") });
    QImage picture(dir.filePath("page.pgm"));
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(picture.width(), 595);
    auto dark = [&](double xDots, double yDots) {
        const int x = int(std::floor((xDots + kOffset) * kPointsPerDot));
        const int y = int(std::floor((yDots + kOffset) * kPointsPerDot));
        return qGray(picture.pixel(x, y)) < 128;
    };
    EXPECT_TRUE(dark(620, 2406));
    EXPECT_TRUE(dark(1800, 2406));
    EXPECT_TRUE(dark(2980, 2406));
    EXPECT_FALSE(dark(1800, 2340));
    EXPECT_FALSE(dark(1800, 2470));
    EXPECT_FALSE(dark(520, 2406));
    EXPECT_FALSE(dark(3080, 2406));
}

TEST(PrinterDC, PagesFollowOneAnotherAndAnAbortLeavesNoFile)
{
    if (!HaveTool("pdfinfo"))
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath("pages.pdf");
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(A4(file)));
    ASSERT_GT(dc.StartDoc("Drawing"), 0);
    EXPECT_EQ(dc.StartDoc("Again"), SP_ERROR);
    EXPECT_EQ(dc.EndPage(), SP_ERROR); // no page open
    // Between pages there is nothing to draw on.
    EXPECT_TRUE(dc.Ellipse(0, 0, 4000, 6000));
    CRect box;
    EXPECT_EQ(dc.GetClipBox(&box), NULLREGION);
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(dc.StartPage(), 0);
        dc.Rectangle(100 * i, 100, 100 * i + 500, 600);
        ASSERT_GT(dc.EndPage(), 0);
    }
    ASSERT_GT(dc.EndDoc(), 0);
    const QString info = QString::fromUtf8(RunTool("pdfinfo", { file }));
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+3)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Title:\s+Drawing)"))) << info.toStdString();

    const QString aborted = dir.filePath("aborted.pdf");
    DOCINFO other;
    other.lpszDocName = "Drawing";
    other.lpszOutput = "";
    EXPECT_EQ(dc.StartDoc(&other), SP_ERROR); // an empty file name
    other.lpszOutput = nullptr;
    ASSERT_TRUE(dc.CreatePrinterDC(A4(aborted)));
    ASSERT_GT(dc.StartDoc(&other), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.Ellipse(0, 0, 1000, 1000);
    ASSERT_GT(dc.AbortDoc(), 0);
    EXPECT_FALSE(QFile::exists(aborted));
}

TEST(PrinterDC, APreviewDrawsThePageIntoAPicture)
{
    // A quarter of A4's dots in each direction.
    QImage page(1240, 1754, QImage::Format_RGB32);
    page.fill(Qt::red);
    CDC dc;
    ASSERT_TRUE(dc.CreatePreviewDC(A4(""), &page));
    ASSERT_GT(dc.StartDoc("Preview"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 4961 - 2 * kOffset);
    CBrush black;
    black.CreateSolidBrush(RGB(0, 0, 0));
    CRect box(882, 882, 1282, 1282);
    dc.FillRect(&box, &black);
    DrawPage(dc);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);

    // Paper is white; the box lands at a quarter of (dots + border).
    auto at = [&](int xDots, int yDots) {
        return page.pixel((xDots + kOffset) / 4, (yDots + kOffset) / 4) & 0xFFFFFF;
    };
    EXPECT_EQ(page.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(at(1082, 1082), 0u);
    EXPECT_EQ(at(862, 1082), 0xFFFFFFu);
    EXPECT_EQ(at(1302, 1082), 0xFFFFFFu);
    EXPECT_LT(qGray(at(1800, 2400)), 64);
    EXPECT_EQ(at(1800, 2440), 0xFFFFFFu);
    // Some of the text's ink lies in its cell.
    int ink = 0;
    for (int y = (1200 + kOffset) / 4; y < (1300 + kOffset) / 4; ++y)
        for (int x = (1200 + kOffset) / 4; x < (1500 + kOffset) / 4; ++x)
            ink += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20);
}

} // namespace
