// File > Print... as a person uses it: the Print dialog, OK, the file the
// PDF back end asks for, and the pages read back by poppler-utils; Print
// Setup and Print Preview from the menu.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "../support/modal_answer.h"

#include "document/print_settings.h"
#include "frame/print_preview_wnd.h"
#include "geometry/type_codes.h"
#include "platform/printer_selection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

bool Have(const char* tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

QString RunTool(const QString& tool, const QStringList& arguments)
{
    QProcess run;
    run.start(tool, arguments);
    if (!run.waitForFinished(20000))
        return {};
    return QString::fromUtf8(run.readAllStandardOutput());
}

class PrintWindow : public test_support::DrawingWindowTest {
protected:
    void TearDown() override
    {
        SetCopiesQuery({});
        DrawingWindowTest::TearDown();
    }
    // The paper the PDF back end prints on, in inches (portrait).
    void Paper(double* width, double* height)
    {
        DevNames names;
        DevMode mode;
        GetNamedPrinter("PDF", &names, &mode);
        *width = mode.paperWidth / 254.0;
        *height = mode.paperLength / 254.0;
    }
    // A diagonal line across `across` x `down` usable areas of portrait
    // paper with half-inch margins, starting a tenth of an inch inside the
    // first one: `across` and `down` rounded up are the panels.
    void DrawAcross(double across, double down)
    {
        double w = 0, h = 0;
        Paper(&w, &h);
        const double unit = doc->GetDrawingUnit();
        const double uw = w - 1.0, uh = h - 1.0;
        CPoint3D points[2] = { CPoint3D(0.6 * unit, (h - 0.6) * unit, 0),
            CPoint3D((0.6 + across * uw) * unit, (h - 0.6 - down * uh) * unit, 0) };
        ASSERT_NE(NewEntity(kLineType, points, 2), 0);
        doc->SetPaperOrientation(1);
    }
    // Runs File > Print... with `copies`, OK, and the file name; waits for
    // the job to end.
    void PrintToFile(const QString& path, int copies, const int* stopped = nullptr)
    {
        int shown = 0;
        test_support::WhenModalShown(
            "Tessaly Print Command",
            [copies](QWidget* w) {
                for (auto* edit : w->findChildren<QLineEdit*>()) {
                    edit->selectAll();
                    edit->setText(QString::number(copies));
                }
                test_support::Press(w, "OK");
            },
            &shown);
        // The file dialog opens in the working folder; the name is typed.
        const QString folder = QDir::currentPath();
        QDir::setCurrent(QFileInfo(path).absolutePath());
        test_support::WhenFileDialogShownType(QFileInfo(path).fileName());
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(10017, 0));
        QElapsedTimer clock;
        clock.start();
        // Until the job has ended: its file written (or the job stopped),
        // the drawing back at rest.
        while (clock.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            const bool ended = QFile::exists(path) || (stopped && *stopped);
            if (ended && doc->GetCurrentCommand() == 10000 && !app->IsPrinting())
                break;
        }
        QApplication::processEvents();
        QDir::setCurrent(folder);
        EXPECT_EQ(shown, 1);
        for (const auto& request : messages.requests())
            ADD_FAILURE() << "told: " << request.text.GetString();
    }
    int Pages(const QString& path)
    {
        const QString info = RunTool("pdfinfo", { path });
        const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
};

// 2 x 3 panels, 2 copies: each panel's page twice in a row, row by row,
// each labelled with its column and row at its lower left.
TEST_F(PrintWindow, PanelsAndCopiesToPdf)
{
    if (!Have("pdfinfo") || !Have("pdftotext"))
        GTEST_SKIP() << "poppler-utils is not installed";
    DrawAcross(1.5, 2.5);
    doc->GetPrintSettings().markPanelNumber = 1;
    const QString path = dir.path() + "/panels.pdf";
    PrintToFile(path, 2);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(Pages(path), 12);
    const PrintJobState* job = app->GetPrintJob();
    EXPECT_EQ(job->panelsAcross, 2);
    EXPECT_EQ(job->panelsDown, 3);

    double w = 0, h = 0;
    Paper(&w, &h);
    const QString info = RunTool("pdfinfo", { path });
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), w * 72, 1.5);
    EXPECT_NEAR(size.captured(2).toDouble(), h * 72, 1.5);

    // The labels, page by page: (1,1) (1,1) (2,1) (2,1) (1,2) ...
    const QString boxes = dir.path() + "/boxes.html";
    RunTool("pdftotext", { "-bbox", path, boxes });
    QFile file(boxes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QStringList labels;
    QList<double> bottoms, lefts, heights;
    const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" "
                                  "yMax=\"([\\d.]+)\">(\\(\\d,\\d\\))</word>");
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        labels << m.captured(4);
        lefts << m.captured(1).toDouble();
        heights << m.captured(3).toDouble() - m.captured(2).toDouble();
        bottoms << m.captured(3).toDouble();
    }
    const QStringList expected = { "(1,1)", "(1,1)", "(2,1)", "(2,1)", "(1,2)", "(1,2)", "(2,2)",
        "(2,2)", "(1,3)", "(1,3)", "(2,3)", "(2,3)" };
    EXPECT_EQ(labels, expected) << html.left(3000).toStdString();
    for (int i = 0; i < labels.size(); ++i) {
        // Half an inch in from the paper's corner, an eighth of an inch high.
        EXPECT_NEAR(lefts[i], 36, 6);
        EXPECT_NEAR(bottoms[i], (h - 0.5) * 72, 6);
        EXPECT_NEAR(heights[i], 9, 4);
    }
}

// A printer that makes up to 99 copies itself gets each panel once.
TEST_F(PrintWindow, PrinterCopiesPrintEachPanelOnce)
{
    if (!Have("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    SetCopiesQuery([](const DevNames&) { return 99; });
    DrawAcross(1.5, 2.5);
    const QString path = dir.path() + "/copies.pdf";
    PrintToFile(path, 2);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(Pages(path), 6);
}

// Cancel in the Print dialog prints nothing and leaves the drawing's
// command and picture as they were.
TEST_F(PrintWindow, CancelPrintsNothing)
{
    DrawAcross(0.5, 0.5);
    int shown = 0;
    test_support::WhenModalShown(
        "Tessaly Print Command", [](QWidget* w) { test_support::Press(w, "Cancel"); }, &shown);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(10017, 0));
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
    EXPECT_FALSE(app->IsPrinting());
    EXPECT_EQ(app->GetNextCommand(), 0);
}

// Cancel in the printing window stops the job: no file is left, and the
// view is at its own zoom again.
TEST_F(PrintWindow, CancelMidJobLeavesNoFile)
{
    DrawAcross(3.5, 3.5);
    const double zoom = view->GetZoomFactor();
    int cancelled = 0;
    test_support::WhenModalShown(
        "Tessaly", [](QWidget* w) { test_support::Press(w, "Cancel"); }, &cancelled);
    const QString path = dir.path() + "/cancelled.pdf";
    PrintToFile(path, 3, &cancelled);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(app->IsPrinting());
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), zoom);
}

// Print Preview shows the chosen panel's page; its page matches what
// pdftoppm makes of the same page of the printed file.
TEST_F(PrintWindow, PreviewPageMatchesThePrintedPage)
{
    if (!Have("pdftoppm"))
        GTEST_SKIP() << "poppler-utils is not installed";
    DrawAcross(0.5, 0.5);
    doc->GetPrintSettings().panelMarkKind = 2;
    const QString path = dir.path() + "/one.pdf";
    PrintToFile(path, 1);
    ASSERT_TRUE(QFile::exists(path));
    RunTool("pdftoppm", { "-r", "96", "-png", "-singlefile", path, dir.path() + "/one" });
    QImage printed(dir.path() + "/one.png");
    ASSERT_FALSE(printed.isNull());

    CPrintPreviewWnd preview(view, frame);
    ASSERT_TRUE(preview.Create("PRINTPREVIEW", frame));
    const QImage shown = preview.GetPageImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(preview.GetPageCount(), 1);
    // Same size to a pixel or two, and dark where the printed page is dark.
    EXPECT_NEAR(shown.width(), printed.width(), 2);
    EXPECT_NEAR(shown.height(), printed.height(), 2);
    const QImage a = printed.convertToFormat(QImage::Format_RGB32)
                         .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Thin lines land a pixel apart in two rasterisers: a dark pixel of one
    // picture counts as shown by the other when it has one within 2 pixels.
    const auto dark = [](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height()
            && qGray(image.pixel(x, y)) < 160;
    };
    const auto near = [&](const QImage& image, int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (dark(image, x + dx, y + dy))
                    return true;
        return false;
    };
    const auto matched = [&](const QImage& from, const QImage& to) {
        int total = 0, found = 0;
        for (int y = 0; y < from.height(); ++y)
            for (int x = 0; x < from.width(); ++x)
                if (dark(from, x, y)) {
                    ++total;
                    found += near(to, x, y);
                }
        EXPECT_GT(total, 100);
        return total ? double(found) / total : 0.0;
    };
    EXPECT_GT(matched(a, shown), 0.95);
    EXPECT_GT(matched(shown, a), 0.95);
    preview.DestroyWindow();
}

} // namespace
