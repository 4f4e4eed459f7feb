// The application's printing without windows: the paper sizes beside
// paperconf's, the printer-changed notice, and the Print command's
// arithmetic on small fixtures.
#include "app/print_command.h"
#include "app_test_support.h"

#include "../support/qt_environment.h"
#include "platform/dc.h"
#include "platform/messages.h"
#include "platform/wnd.h"

#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

// ---- Paper sizes ----------------------------------------------------------

struct PaperCase {
    const char* name; // paperconf's
    short code;
};
void PrintTo(const PaperCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.code << ")";
}

class PaperSizeTest : public ::testing::TestWithParam<PaperCase> { };

// paperconf (libpaper) is the outside word on each paper: its width and
// height in points.
TEST_P(PaperSizeTest, MatchesPaperconfWithinAPoint)
{
    const QString paperconf = QStandardPaths::findExecutable("paperconf");
    if (paperconf.isEmpty())
        GTEST_SKIP() << "paperconf (libpaper-utils) is not installed";
    QProcess run;
    run.start(paperconf, { "-s", "-p", GetParam().name });
    ASSERT_TRUE(run.waitForFinished(5000));
    const QStringList points = QString::fromUtf8(run.readAllStandardOutput()).split(' ');
    ASSERT_EQ(points.size(), 2) << GetParam().name;
    DevMode mode;
    mode.paperSize = GetParam().code;
    mode.orientation = DMORIENT_PORTRAIT;
    float height = -1, width = -1;
    CKrdApp::GetPaperSize(nullptr, &mode, &height, &width);
    EXPECT_NEAR(width * 72.0, points[0].toDouble(), 1.0);
    EXPECT_NEAR(height * 72.0, points[1].toDouble(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Papers, PaperSizeTest,
    ::testing::Values(PaperCase { "letter", 1 }, PaperCase { "legal", 5 },
        PaperCase { "ledger", 4 }, PaperCase { "a3", 8 }, PaperCase { "a4", 9 },
        PaperCase { "a5", 11 }, PaperCase { "folio", 14 }, PaperCase { "quarto", 15 },
        PaperCase { "10x14", 16 }, PaperCase { "comm10", 20 }, PaperCase { "DL", 27 },
        PaperCase { "c3", 29 }, PaperCase { "c4", 30 }, PaperCase { "c5", 28 },
        PaperCase { "c6", 31 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaperSize, ExecutiveLandscapeCustomAndNothing)
{
    float height = 0, width = 0;
    DevMode mode;
    mode.paperSize = 7;
    CKrdApp::GetPaperSize(nullptr, &mode, &height, &width);
    EXPECT_FLOAT_EQ(height, 10.5f);
    EXPECT_FLOAT_EQ(width, 7.5f);

    mode.paperSize = 9;
    mode.orientation = DMORIENT_LANDSCAPE;
    CKrdApp::GetPaperSize(nullptr, &mode, &height, &width);
    EXPECT_NEAR(height, 8.2677, 1e-4);
    EXPECT_NEAR(width, 11.6929, 1e-4);

    // A custom size is the context's paper as it lies: never turned again.
    PrintSetup setup;
    setup.paperWidth = 2000;
    setup.paperHeight = 1000;
    setup.resolution = 300;
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(setup));
    mode.paperSize = DMPAPER_USER;
    mode.orientation = DMORIENT_LANDSCAPE;
    CKrdApp::GetPaperSize(&dc, &mode, &height, &width);
    EXPECT_NEAR(width, 200 / 25.4, 0.01);
    EXPECT_NEAR(height, 100 / 25.4, 0.01);

    height = width = 5;
    CKrdApp::GetPaperSize(nullptr, nullptr, &height, &width);
    EXPECT_EQ(height, 0.0f);
    EXPECT_EQ(width, 0.0f);
}

// ---- The printer-changed notice -----------------------------------------

class CountingWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == RegisterWindowMessage("TessalyPrinterChanged"))
            ++heard;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int heard = 0;
};

class PrintNotice : public app_test::AppTest { };

TEST_F(PrintNotice, ReachesEachRegisteredWindowOnce)
{
    CountingWnd first, second, other;
    for (CountingWnd* w : { &first, &second, &other })
        ASSERT_TRUE(w->CreateEx(0, nullptr, "w", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    app->RegisterPrinterAware(&first);
    app->RegisterPrinterAware(&second);
    app->RegisterPrinterAware(&first);
    app->NotifyPrinterChanged(TRUE);
    EXPECT_EQ(first.heard, 1);
    EXPECT_EQ(second.heard, 1);
    EXPECT_EQ(other.heard, 0);
    app->UnregisterPrinterAware(&first);
    app->NotifyPrinterChanged(FALSE);
    EXPECT_EQ(first.heard, 1);
    EXPECT_EQ(second.heard, 2);
    // The refresh found a printer: the default one, or the PDF back end.
    ASSERT_TRUE(app->GetDevNames());
    EXPECT_FALSE(app->GetDevNames()->device.IsEmpty());
}

// ---- The Print command's arithmetic ---------------------------------------

// Letter paper at 100 dots per inch with a quarter-inch border all round.
PrinterMeasure LetterPrinter()
{
    PrinterMeasure p;
    p.logPixelsX = p.logPixelsY = 100;
    p.paperWidth = 8.5f;
    p.paperHeight = 11.0f;
    p.offsetX = p.offsetY = 0.25f;
    p.horzRes = 800;
    p.vertRes = 1050;
    return p;
}

TEST(PrintCommandValues, ScaleZeroOpensWithFitOn)
{
    PrintSettings settings;
    settings.scale = 0;
    PrintJobState job;
    PrintDialogValues v;
    FillPrintDialog(v, settings, job, LetterPrinter(), { 0, 4, 8, 0 }, 0);
    EXPECT_EQ(v.fitToPaper, 1);
    EXPECT_GT(v.scale, 0.0f);
}

TEST(PrintCommandValues, MarginsRaisedToTheUnprintableBorder)
{
    PrintSettings settings;
    settings.marginTop = settings.marginLeft = settings.marginBottom = settings.marginRight = 0.1f;
    PrintJobState job;
    PrintDialogValues v;
    FillPrintDialog(v, settings, job, LetterPrinter(), { 0, 1, 1, 0 }, 0);
    EXPECT_FLOAT_EQ(v.marginLeft, 0.25f);
    EXPECT_FLOAT_EQ(v.marginTop, 0.25f);
    EXPECT_FLOAT_EQ(v.marginRight, 0.25f);
    EXPECT_FLOAT_EQ(v.marginBottom, 0.25f);
    EXPECT_FLOAT_EQ(v.usableWidth, 8.0f);
    EXPECT_FLOAT_EQ(v.usableHeight, 10.5f);
}

TEST(PrintCommandValues, FitOnAWideDrawingFillsTheWidthOnOnePanel)
{
    PrintSettings settings;
    settings.fitToPaper = 1;
    PrintJobState job;
    PrintDialogValues v;
    FillPrintDialog(v, settings, job, LetterPrinter(), { 0, 10, 20, 0 }, 0);
    EXPECT_NEAR(v.printedWidth, 0.995 * v.usableWidth, 1e-4);
    EXPECT_LE(v.printedHeight, v.usableHeight);
    EXPECT_LE(v.panelsAcross, 1.0f);
    EXPECT_LE(v.panelsDown, 1.0f);
}

// Every length the dialog shows is in the drawing's unit: half an inch of
// margin is 1.27 in a centimetre drawing, and the paper and the drawing
// are centimetres beside it, so fit and offsets agree with the preview.
TEST(PrintCommandValues, CentimetreDrawingShowsCentimetres)
{
    PrintSettings settings;
    PrintJobState job;
    PrintDialogValues v;
    FillPrintDialog(v, settings, job, LetterPrinter(), { 1, 9, 3, 8 }, 1);
    EXPECT_NEAR(v.marginLeft, 1.27, 1e-5);
    EXPECT_NEAR(v.paperWidth, 8.5 * 2.54, 1e-4);
    EXPECT_NEAR(v.drawingWidth, 2 * 2.54, 1e-4);
    EXPECT_EQ(v.unitsCode, 2);
    EXPECT_EQ(settings.unitsPerInch, 2.54);
    // The drawing's offset: its left edge 1 inch from the paper's, less the
    // half-inch margin; its top 2 inches below the paper's top, less it.
    EXPECT_NEAR(job.drawingOffsetX, 0.5, 1e-5);
    EXPECT_NEAR(job.drawingOffsetY, 1.5, 1e-5);
    EXPECT_NEAR(v.drawingOffsetX, 0.5 * 2.54, 1e-4);
    EXPECT_NEAR(v.drawingOffsetY, 1.5 * 2.54, 1e-4);

    // Back from the dialog in inches, whatever the unit.
    TakePrintDialog(v, settings, job);
    EXPECT_NEAR(settings.marginLeft, 0.5, 1e-5);
    EXPECT_NEAR(job.drawingOffsetY, 1.5, 1e-5);
}

// Each choice the dialog shows comes from its own setting or job field and
// goes back to it: distinct values in every field, there and back. The
// panel mode is the one exception on the way in: the dialog always opens on
// all panels (1).
TEST(PrintCommandValues, EveryChoiceShowsItsOwnFieldAndGoesBackToIt)
{
    PrintSettings settings;
    settings.scale = 1;
    settings.centreDrawing = 11;
    settings.orientation = 12;
    settings.panelMarkKind = 13;
    settings.weedBorder = 14;
    settings.considerHiddenLayers = 15;
    settings.markPanelNumber = 16;
    settings.printSelection = 17;
    settings.printQuality = 18;
    settings.printToFile = 19;
    settings.panelOverlap = 20;
    settings.copies = 21;
    PrintJobState job;
    job.chosenColumn = 31;
    job.chosenRow = 32;
    job.panelMode = 33;
    job.previewDrawing = 34;
    job.promptBetweenPanels = 35;
    PrintDialogValues v;
    FillPrintDialog(v, settings, job, LetterPrinter(), { 0, 4, 8, 0 }, 0);
    const std::vector<int> shown { v.centreDrawing, v.orientation, v.panelMarkKind, v.weedBorder,
        v.considerHiddenLayers, v.markPanelNumber, v.printSelection, v.printQuality, v.printToFile,
        v.panelOverlap, v.copies, v.chosenColumn, v.chosenRow, v.panelMode, v.previewDrawing,
        v.promptBetweenPanels };
    EXPECT_EQ(shown,
        (std::vector<int> { 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 31, 32, 1, 34, 35 }));

    v.centreDrawing = 41;
    v.orientation = 42;
    v.panelMarkKind = 43;
    v.weedBorder = 44;
    v.considerHiddenLayers = 45;
    v.markPanelNumber = 46;
    v.printSelection = 47;
    v.printQuality = 48;
    v.printToFile = 49;
    v.panelOverlap = 50;
    v.copies = 51;
    v.chosenColumn = 61;
    v.chosenRow = 62;
    v.panelMode = 63;
    v.previewDrawing = 64;
    v.promptBetweenPanels = 65;
    TakePrintDialog(v, settings, job);
    const std::vector<int> taken { settings.centreDrawing, settings.orientation,
        settings.panelMarkKind, settings.weedBorder, settings.considerHiddenLayers,
        settings.markPanelNumber, settings.printSelection, settings.printQuality,
        settings.printToFile, settings.panelOverlap, settings.copies, job.chosenColumn,
        job.chosenRow, job.panelMode, job.previewDrawing, job.promptBetweenPanels };
    EXPECT_EQ(taken,
        (std::vector<int> { 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 61, 62, 63, 64, 65 }));
}

// One horizontal line has no height; margins may leave no usable area.
// Neither divides by nothing.
TEST(PrintCommandValues, NoHeightAndNoUsableAreaStayFinite)
{
    PrintSettings settings;
    settings.fitToPaper = 1;
    PrintJobState job;
    PrintDialogValues v;
    FillPrintDialog(v, settings, job, LetterPrinter(), { 0, 5, 6, 5 }, 0);
    EXPECT_TRUE(std::isfinite(v.scale));
    EXPECT_GT(v.scale, 0.0f);
    EXPECT_NEAR(v.printedWidth, 0.995 * v.usableWidth, 1e-4);
    EXPECT_TRUE(std::isfinite(v.panelsAcross) && std::isfinite(v.panelsDown));

    settings = PrintSettings {};
    settings.marginLeft = settings.marginRight = 5;
    FillPrintDialog(v, settings, job, LetterPrinter(), { 0, 5, 6, 4 }, 0);
    EXPECT_EQ(v.usableWidth, 0.0f);
    EXPECT_TRUE(std::isfinite(v.panelsAcross));
}

} // namespace
