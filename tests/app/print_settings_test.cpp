// The application's printing without windows: the paper sizes beside
// paperconf's, a new drawing's page on the printer's paper, the printer-
// changed notice, and the Print command's arithmetic on small fixtures.
#include "app/print_command.h"
#include "app_test_support.h"

#include "../support/qt_environment.h"
#include "document/krd_doc.h"
#include "platform/dc.h"
#include "platform/messages.h"
#include "platform/printer_selection.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/wnd.h"

#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// ---- A new drawing's page --------------------------------------------------

// An environment variable of the test's, put back after it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// The printers a test names in place of CUPS's.
class ListedPrinters {
public:
    explicit ListedPrinters(std::vector<ListedPrinter> printers)
    {
        SetPrinterList([printers] { return printers; });
    }
    ~ListedPrinters() { SetPrinterList({}); }
    ListedPrinters(const ListedPrinters&) = delete;
    ListedPrinters& operator=(const ListedPrinters&) = delete;
};

// paperconf's paper for the environment it runs in, portrait inches; false
// when it has none.
bool PaperconfPaper(double* width, double* height)
{
    const QString paperconf = QStandardPaths::findExecutable("paperconf");
    if (paperconf.isEmpty())
        return false;
    QProcess run;
    run.start(paperconf, { "-s" });
    if (!run.waitForFinished(5000) || run.exitCode() != 0)
        return false;
    const QStringList points
        = QString::fromUtf8(run.readAllStandardOutput()).simplified().split(' ');
    if (points.size() != 2)
        return false;
    *width = points[0].toDouble() / 72.0;
    *height = points[1].toDouble() / 72.0;
    return *width > 0 && *height > 0;
}

struct NewPageCase {
    const char* name;
    std::vector<ListedPrinter> printers;
    const char* papersize; // $PAPERSIZE; null: unset
    double width, height; // the page, landscape, inches
};
void PrintTo(const NewPageCase& c, std::ostream* os)
{
    *os << c.name;
}

class NewDrawingPage : public app_test::AppTest,
                       public ::testing::WithParamInterface<NewPageCase> { };

// A new drawing's page is the current printer's paper on its side (new
// drawings print landscape); with no printer but the PDF back end it is
// the system's paper, as paperconf names it.
TEST_P(NewDrawingPage, IsThePrintersPaper)
{
    const NewPageCase& c = GetParam();
    const ListedPrinters printers(c.printers);
    const ScopedVariable papersize("PAPERSIZE", c.papersize);
    const ScopedVariable paperconf("PAPERCONF", nullptr);
    CKrdDoc doc;
    EXPECT_NEAR(doc.GetPageWidth(), c.width, 1e-3);
    EXPECT_NEAR(doc.GetPageHeight(), c.height, 1e-3);
    double w = 0, h = 0;
    if (c.printers.empty() && PaperconfPaper(&w, &h)) {
        EXPECT_NEAR(doc.GetPageWidth(), h, 1.0 / 72);
        EXPECT_NEAR(doc.GetPageHeight(), w, 1.0 / 72);
    }
}

INSTANTIATE_TEST_SUITE_P(Printers, NewDrawingPage,
    ::testing::Values(
        NewPageCase { "cups_legal", { { "Office", 2159, 3556, true } }, "a3", 14.0, 8.5 },
        NewPageCase {
            "cups_a3", { { "Plotter", 2970, 4200, true } }, "letter", 420 / 25.4, 297 / 25.4 },
        NewPageCase { "second_is_default",
            { { "Plotter", 2970, 4200, false }, { "Desk", 2159, 2794, true } }, "a3", 11.0, 8.5 },
        NewPageCase { "cups_naming_no_paper", { { "Old", 0, 0, true } }, "legal", 14.0, 8.5 },
        NewPageCase { "no_printer_letter", {}, "letter", 11.0, 8.5 },
        NewPageCase { "no_printer_a5", {}, "a5", 210 / 25.4, 148 / 25.4 },
        NewPageCase { "no_printer_legal", {}, "legal", 14.0, 8.5 }),
    [](const auto& info) { return std::string(info.param.name); });

class NoPrinter : public app_test::AppTest {
protected:
    const ListedPrinters none { std::vector<ListedPrinter> {} };
};

// libpaper's file names the paper when $PAPERSIZE does not (comments
// skipped); a name no one knows leaves the locale's paper, never none (the
// application keeps the printer it found first: one drawing a case).
TEST_F(NoPrinter, ThePaperFileNamesThePaper)
{
    WriteFile("papersize", "# the paper of this machine\n\n  legal  \n");
    const ScopedVariable unset("PAPERSIZE", nullptr);
    const ScopedVariable file("PAPERCONF", Path("papersize").c_str());
    CKrdDoc doc;
    EXPECT_DOUBLE_EQ(doc.GetPageWidth(), 14.0);
    EXPECT_DOUBLE_EQ(doc.GetPageHeight(), 8.5);
    double w = 0, h = 0;
    if (PaperconfPaper(&w, &h)) {
        EXPECT_NEAR(w, 8.5, 1.0 / 72);
        EXPECT_NEAR(h, 14.0, 1.0 / 72);
    }
}

TEST_F(NoPrinter, UnknownPaperNameLeavesTheLocalesPaper)
{
    WriteFile("papersize", "legal\n");
    const ScopedVariable unknown("PAPERSIZE", "no-such-paper");
    const ScopedVariable file("PAPERCONF", Path("papersize").c_str());
    const bool letter = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    CKrdDoc doc;
    EXPECT_NEAR(doc.GetPageWidth(), letter ? 11.0 : 297 / 25.4, 1e-3);
    EXPECT_NEAR(doc.GetPageHeight(), letter ? 8.5 : 210 / 25.4, 1e-3);
}

// With no application at all (no printer to ask) a new drawing's page is
// Letter on its side.
TEST(NewDrawingWithoutApplication, KeepsLetter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
    {
        CKrdDoc doc;
        EXPECT_DOUBLE_EQ(doc.GetPageWidth(), 11.0);
        EXPECT_DOUBLE_EQ(doc.GetPageHeight(), 8.5);
    }
    SetProfilePath(nullptr);
}

// ---- Before a job prints ---------------------------------------------------

class PrintJobStart : public app_test::AppTest {
protected:
    PrintJobStart()
    {
        app->SetPrintSetupRunner([this](PrintSetup&) {
            ++setups;
            return IDOK;
        });
    }
    int setups = 0;
};

// A printer prints on what the Print dialog chose: the job starts with no
// Print Setup in between and no file asked.
TEST_F(PrintJobStart, APrinterStartsWithoutPrintSetup)
{
    const ListedPrinters printers({ { "Office", 2100, 2970, true } });
    ASSERT_TRUE(app->GetPrinterDefaults());
    ASSERT_EQ(app->GetDevNames()->device, CString("Office"));
    CString outputFile;
    EXPECT_TRUE(app->PreparePrintJob(outputFile));
    EXPECT_EQ(setups, 0);
    EXPECT_TRUE(outputFile.IsEmpty());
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
