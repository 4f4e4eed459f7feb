// File > Print... as a person uses it: the Print dialog, OK, the file the
// PDF back end asks for, and the pages read back by poppler-utils; Print
// Setup and Print Preview from the menu.
#include "../support/drawing_window.h"
#include "../support/expected_picture.h"
#include "../support/file_dialog_answer.h"
#include "../support/modal_answer.h"

#include "document/print_settings.h"
#include "frame/print_preview_wnd.h"
#include "geometry/type_codes.h"
#include "platform/compound_file.h"
#include "platform/printer_selection.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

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

bool Dark(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height()
        && qGray(image.pixel(x, y)) < 160;
}

// A dark pixel within `reach` pixels of (x, y).
bool DarkNear(const QImage& image, int x, int y, int reach = 2)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (Dark(image, x + dx, y + dy))
                return true;
    return false;
}

// The share of the dark pixels of `from` that `to` shows too: thin lines
// land a pixel apart in two rasterisers, so a dark pixel counts as shown
// when the other picture has one within 2 pixels.
double Matched(const QImage& from, const QImage& to)
{
    int total = 0, found = 0;
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x)
            if (Dark(from, x, y)) {
                ++total;
                found += DarkNear(to, x, y);
            }
    EXPECT_GT(total, 100);
    return total ? double(found) / total : 0.0;
}

// The preview's page and pdftoppm's picture of the printed page: the same
// size to a pixel or two, and dark where the other is dark.
void ExpectSamePage(const QImage& printed, const QImage& shown)
{
    EXPECT_NEAR(shown.width(), printed.width(), 2);
    EXPECT_NEAR(shown.height(), printed.height(), 2);
    const QImage a = printed.convertToFormat(QImage::Format_RGB32)
                         .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_GT(Matched(a, shown), 0.95);
    EXPECT_GT(Matched(shown, a), 0.95);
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
    // Runs File > Print... from the menu; `look` (when given) sees the
    // Print dialog before OK is pressed as a person presses it (or, `enter`
    // set, Enter is typed); the file's name is typed; waits for the job to
    // end.
    void PrintThroughMenu(
        const QString& path, std::function<void(QWidget*)> look = {}, bool enter = false)
    {
        int shown = 0;
        test_support::WhenModalShown(
            "Tessaly Print Command",
            [look, enter](QWidget* w) {
                if (look)
                    look(w);
                if (enter)
                    test_support::UserKey(w, Qt::Key_Return);
                else
                    test_support::UserPressButton(test_support::ButtonOf(w, "OK"));
            },
            &shown);
        const QString folder = QDir::currentPath();
        QDir::setCurrent(QFileInfo(path).absolutePath());
        test_support::WhenFileDialogShownType(QFileInfo(path).fileName());
        Command(10017);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (QFile::exists(path) && doc->GetCurrentCommand() == 10000 && !app->IsPrinting())
                break;
        }
        QApplication::processEvents();
        QDir::setCurrent(folder);
        EXPECT_EQ(shown, 1);
        for (const auto& request : messages.requests())
            ADD_FAILURE() << "told: " << request.text.GetString();
    }
    // The text of the dialog's label that starts with `start`.
    static QString LabelText(QWidget* dialog, const QString& start)
    {
        for (auto* label : dialog->findChildren<QLabel*>())
            if (label->text().startsWith(start))
                return label->text();
        return {};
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
    ExpectSamePage(printed, shown);
    preview.DestroyWindow();
}

// Printed pages as pictures: corner marks, panels that overlap, and a
// panel the drawing does not reach. Every page pdftoppm makes of the file is
// the Print Preview's page of that panel, and shows what its case is about.
struct PagesCase {
    const char* name;
    int layout; // 0 a short diagonal, 1 a diagonal over 2 x 1 panels, 2 an L over 2 x 2
    int markKind;
    double overlap; // inches, 0 for none
    int pages;
};

void PrintTo(const PagesCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintedPages : public PrintWindow, public ::testing::WithParamInterface<PagesCase> {
protected:
    // The middle of the dark pixels of column x between the margins, or -1.
    static double DarkRow(const QImage& page, int x, int top, int bottom)
    {
        double sum = 0;
        int n = 0;
        for (int y = top; y < bottom; ++y)
            if (Dark(page, x, y)) {
                sum += y;
                ++n;
            }
        return n ? sum / n : -1;
    }
};

TEST_P(PrintedPages, EachPageIsThePreviewsAndShowsItsCase)
{
    if (!Have("pdftoppm"))
        GTEST_SKIP() << "poppler-utils is not installed";
    const PagesCase& c = GetParam();
    double w = 0, h = 0;
    Paper(&w, &h);
    const double uw = w - 1.0, uh = h - 1.0, unit = doc->GetDrawingUnit();
    if (c.layout == 0) {
        DrawAcross(0.5, 0.5);
    } else if (c.layout == 1) {
        DrawAcross(1.5, 0.5);
    } else {
        // Along the first row over both columns, and down the first column
        // into the second row: panel (2, 2) holds nothing.
        CPoint3D row[2] = { CPoint3D(0.6 * unit, (h - 1.0) * unit, 0),
            CPoint3D((0.6 + 1.5 * uw) * unit, (h - 1.0) * unit, 0) };
        CPoint3D column[2] = { CPoint3D(0.6 * unit, (h - 1.0) * unit, 0),
            CPoint3D(0.6 * unit, (h - 0.6 - 1.5 * uh) * unit, 0) };
        ASSERT_NE(NewEntity(kLineType, row, 2), 0);
        ASSERT_NE(NewEntity(kLineType, column, 2), 0);
        doc->SetPaperOrientation(1);
    }
    PrintSettings& settings = doc->GetPrintSettings();
    settings.panelMarkKind = c.markKind;
    settings.markPanelNumber = c.layout == 2 ? 1 : 0;
    if (c.overlap > 0) {
        settings.panelOverlap = 1;
        doc->SetOverlapSize(c.overlap);
    }
    const QString path = dir.path() + "/pages.pdf";
    PrintToFile(path, 1);
    ASSERT_TRUE(QFile::exists(path));

    CPrintPreviewWnd preview(view, frame);
    ASSERT_TRUE(preview.Create("PRINTPREVIEW", frame));
    ASSERT_EQ(preview.GetPageCount(), c.pages);
    std::vector<QImage> pages;
    for (int page = 1; page <= c.pages; ++page) {
        const QString base = dir.path() + "/page" + QString::number(page);
        RunTool("pdftoppm",
            { "-f", QString::number(page), "-l", QString::number(page), "-r", "96", "-aaVector",
                "no", "-png", "-singlefile", path, base });
        const QImage printed = QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(printed.isNull()) << page;
        preview.ShowPage(page);
        SCOPED_TRACE(page);
        ExpectSamePage(printed, preview.GetPageImage().convertToFormat(QImage::Format_RGB32));
        pages.push_back(printed);
    }
    preview.DestroyWindow();

    // Pixels at 96 a inch: the usable area from (m, m) to (right, bottom).
    const int m = 48, right = int((0.5 + uw) * 96), bottom = int((0.5 + uh) * 96);
    const QImage& first = pages.front();
    if (c.layout == 0) {
        // A quarter-inch arm along each side from every corner, and no line
        // between the corners.
        EXPECT_TRUE(DarkNear(first, m + 16, m));
        EXPECT_TRUE(DarkNear(first, m, m + 16));
        EXPECT_TRUE(DarkNear(first, right - 16, m));
        EXPECT_TRUE(DarkNear(first, right, bottom - 16));
        EXPECT_FALSE(DarkNear(first, (m + right) / 2, m, 1));
        EXPECT_FALSE(DarkNear(first, m, (m + bottom) / 2, 1));
    } else if (c.layout == 1) {
        // The second page takes the line up the overlap before where the
        // first page left it.
        const double y1 = DarkRow(first, right - 4, m, bottom);
        const double y2 = DarkRow(pages[1], m + 4, m, bottom);
        ASSERT_GT(y1, 0);
        ASSERT_GT(y2, 0);
        const double slope = (0.5 * uh) / (1.5 * uw);
        EXPECT_NEAR(y2 - y1, slope * (8 - 96 * c.overlap), 3);
    } else {
        // The last panel: its frame and label only.
        const QImage& last = pages.back();
        EXPECT_TRUE(DarkNear(last, (m + right) / 2, m));
        int ink = 0;
        for (int y = m + 8; y < bottom - 8; ++y)
            for (int x = m + 8; x < right - 8; ++x)
                if (!(x < m + 96 * 1.3 && y > bottom - 48))
                    ink += Dark(last, x, y);
        EXPECT_EQ(ink, 0);
        EXPECT_TRUE(DarkNear(first, (m + right) / 2, m + 48, 3)) << "the row's line";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintedPages,
    ::testing::Values(PagesCase { "CornerMarks", 0, 1, 0.0, 1 },
        PagesCase { "OverlapOfAnInch", 1, 0, 1.0, 2 },
        PagesCase { "PanelOffTheDrawing", 2, 2, 0.0, 4 }),
    [](const auto& info) { return std::string(info.param.name); });

// A folded card: the back and front upright on the sheet's lower half, the
// inside spread above them turned half a turn about the upper half's middle
// (so that the sheet folded across and then down reads upright); the
// drawing is ordered for a cutter first; Print Preview shows the same page;
// the drawing's page is the card's quarter of the paper again.
TEST_F(PrintWindow, FoldedCardTurnsTheInsideSpread)
{
    if (!Have("pdftoppm"))
        GTEST_SKIP() << "poppler-utils is not installed";
    double w = 0, h = 0;
    Paper(&w, &h);
    const double unit = doc->GetDrawingUnit();
    doc->SetPaperOrientation(1);
    doc->SetPageLayoutKind(4);
    doc->SetCardPage(1);
    // The front's line across the middle of the lower right quarter, the
    // inside's near the upper left corner of the sheet.
    CPoint3D front[2] = { CPoint3D((w / 4 - 1) * unit, h / 4 * unit, 0),
        CPoint3D((w / 4 + 1) * unit, h / 4 * unit, 0) };
    CPoint3D inside[2] = { CPoint3D((-w / 2 + 1) * unit, (h - 1.5) * unit, 0),
        CPoint3D((-w / 2 + 2) * unit, (h - 1.5) * unit, 0) };
    ASSERT_NE(NewEntity(kLineType, front, 2), 0);
    ASSERT_NE(NewEntity(kLineType, inside, 2), 0);
    const QString path = dir.path() + "/card.pdf";
    PrintToFile(path, 1);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(Pages(path), 1);
    EXPECT_EQ(doc->GetCuttingOrder().size(), 2u);
    EXPECT_NEAR(doc->GetPageWidth(), w / 2, 0.01);
    EXPECT_NEAR(doc->GetPageHeight(), h / 2, 0.01);

    RunTool("pdftoppm",
        { "-r", "96", "-aaVector", "no", "-png", "-singlefile", path, dir.path() + "/card" });
    const QImage printed = QImage(dir.path() + "/card.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(printed.isNull());
    const auto at = [](double inches) { return int(std::lround(inches * 96)); };
    // The front upright where it lies on the sheet.
    EXPECT_TRUE(DarkNear(printed, at(0.75 * w), at(0.75 * h)));
    EXPECT_TRUE(DarkNear(printed, at(0.75 * w - 0.9), at(0.75 * h)));
    // The inside turned: its line near the upper half's right edge, above
    // the fold, and nothing where it would lie unturned.
    EXPECT_TRUE(DarkNear(printed, at(w - 1.5), at(h / 2 - 1.5)));
    EXPECT_TRUE(DarkNear(printed, at(w - 1.9), at(h / 2 - 1.5)));
    EXPECT_FALSE(DarkNear(printed, at(1.5), at(1.5), 4));

    CPrintPreviewWnd preview(view, frame);
    ASSERT_TRUE(preview.Create("PRINTPREVIEW", frame));
    ExpectSamePage(printed, preview.GetPageImage().convertToFormat(QImage::Format_RGB32));
    preview.DestroyWindow();
}

// The drawing inside the Print dialog's preview once Preview Drawing is
// ticked: the drawing's place turns from grey to the drawing itself (the
// diagonal corner to corner), against an expected picture.
struct DialogPreviewCase {
    const char* name;
    double across, down; // usable areas the diagonal spans
    bool pickSecond; // Select Panel, then a click on panel (2, 1)
};

void PrintTo(const DialogPreviewCase& c, std::ostream* os)
{
    *os << c.name;
}

// The Print dialog's preview and the drawing's place in it.
class PreviewWindow : public PrintWindow {
protected:
    // The preview control: the dialog's largest button.
    static QWidget* PreviewOf(QWidget* dialog)
    {
        QWidget* largest = nullptr;
        for (auto* button : dialog->findChildren<QAbstractButton*>())
            if (!largest
                || button->width() * button->height() > largest->width() * largest->height())
                largest = button;
        return largest;
    }
    // A black pixel (the drawing's grey place is dark too) within 2 pixels.
    static bool BlackNear(const QImage& image, int x, int y, int reach = 2)
    {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (image.rect().contains(x + dx, y + dy)
                    && qGray(image.pixel(x + dx, y + dy)) < 80)
                    return true;
        return false;
    }
    // The box of the drawing's grey (127) place.
    static QRect GreyBox(const QImage& image)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xffffff) == 0x7f7f7f)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

class DialogPreview : public PreviewWindow,
                      public ::testing::WithParamInterface<DialogPreviewCase> { };

TEST_P(DialogPreview, ShowsTheDrawing)
{
    const DialogPreviewCase& c = GetParam();
    DrawAcross(c.across, c.down);
    QImage before, after;
    int shown = 0;
    test_support::WhenModalShown(
        "Tessaly Print Command",
        [&before, &after, &c](QWidget* w) {
            QWidget* preview = PreviewOf(w);
            ASSERT_NE(preview, nullptr);
            if (c.pickSecond) {
                test_support::Press(w, "Select Panel...");
                const QPoint at
                    = preview->mapTo(w, QPoint(preview->width() * 2 / 3, preview->height() / 2));
                test_support::UserClick(w, at);
            }
            QApplication::processEvents();
            before = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
            test_support::Press(w, "Preview Drawing");
            QApplication::processEvents();
            after = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
            test_support::Press(w, "Cancel");
        },
        &shown);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(10017, 0));
    for (int i = 0; i < 20 && shown == 0; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(shown, 1);
    const QRect place = GreyBox(before);
    ASSERT_GT(place.width(), 20);
    ASSERT_GT(place.height(), 20);
    EXPECT_TRUE(GreyBox(after).isEmpty()) << "the drawing's place is white under the drawing";
    // The line from the place's top-left to its bottom-right; on panel
    // (2, 1) it enters where the first panel's usable width (less the tenth
    // of an inch the drawing starts in) leaves it.
    double w = 0, h = 0;
    Paper(&w, &h);
    const double uw = w - 1.0;
    const double entry = c.pickSecond ? (uw - 0.1) / (c.across * uw) : 0.0;
    for (double t : { 0.25, 0.5, 0.75 }) {
        const int x = place.left() + int(t * place.width());
        const int y = place.top() + int((entry + t * (1 - entry)) * place.height());
        EXPECT_FALSE(BlackNear(before, x, y)) << t;
        EXPECT_TRUE(BlackNear(after, x, y)) << t;
    }
    EXPECT_FALSE(
        BlackNear(after, place.left() + place.width() * 3 / 4, place.top() + place.height() / 4, 3))
        << "nothing off the diagonal";
    test_support::ExpectPicture(after, std::string("app/print_dialog_drawing_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogPreview,
    ::testing::Values(DialogPreviewCase { "one_panel", 0.5, 0.5, false },
        DialogPreviewCase { "all_panels", 1.5, 1.5, false },
        DialogPreviewCase { "second_panel", 1.5, 0.5, true }),
    [](const auto& info) { return std::string(info.param.name); });

// A drawing over 3 x 3 panels at scale 1: a frame along the drawing's outer
// edges, its diagonals and lines across every panel border. Every page
// pdftoppm makes of the file is that panel's part of the whole drawing drawn
// full size (each line that falls on a panel prints on it).
class TiledPrint : public PrintWindow {
protected:
    QImage Page(const QString& path, int page)
    {
        const QString base = dir.path() + "/tile" + QString::number(page);
        RunTool("pdftoppm",
            { "-f", QString::number(page), "-l", QString::number(page), "-r", "96", "-aaVector",
                "no", "-png", "-singlefile", path, base });
        return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(TiledPrint, EveryPanelPrintsItsPartOfTheDrawing)
{
    if (!Have("pdftoppm") || !Have("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    double w = 0, h = 0;
    Paper(&w, &h);
    const double uw = w - 1.0, uh = h - 1.0, unit = doc->GetDrawingUnit();
    // Inches from the paper's top-left corner of the first panel.
    const double left = 0.6, top = 0.6, right = 0.5 + 3 * uw - 0.1, bottom = 0.5 + 3 * uh - 0.1;
    std::vector<QLineF> lines = { { left, top, right, top }, { right, top, right, bottom },
        { right, bottom, left, bottom }, { left, bottom, left, top }, { left, top, right, bottom },
        { right, top, left, bottom } };
    for (int i = 0; i < 3; ++i) {
        const double x = 0.5 + (i + 0.5) * uw, y = 0.5 + (i + 0.5) * uh;
        lines.push_back({ left, y, right, y });
        lines.push_back({ x, top, x, bottom });
    }
    for (const QLineF& line : lines) {
        CPoint3D points[2] = { CPoint3D(line.x1() * unit, (h - line.y1()) * unit, 0),
            CPoint3D(line.x2() * unit, (h - line.y2()) * unit, 0) };
        ASSERT_NE(NewEntity(kLineType, points, 2), 0);
    }
    doc->SetPaperOrientation(1);
    const QString path = dir.path() + "/tiles.pdf";
    PrintThroughMenu(path);
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_EQ(Pages(path), 9);

    // The whole drawing full size, 96 pixels an inch.
    QImage whole(int((1 + 3 * uw) * 96) + 1, int((1 + 3 * uh) * 96) + 1, QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        QPainter painter(&whole);
        painter.setPen(QPen(Qt::black, 1));
        for (const QLineF& line : lines)
            painter.drawLine(QLineF(line.p1() * 96, line.p2() * 96));
    }
    // Each page's usable area, a few pixels in from its clip, against the
    // same part of the whole.
    const int inset = 4;
    const QRect usable(48 + inset, 48 + inset, int(uw * 96) - 2 * inset, int(uh * 96) - 2 * inset);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "panel (" << k + 1 << ", " << r + 1 << ")");
            const QImage page = Page(path, r * 3 + k + 1);
            ASSERT_FALSE(page.isNull());
            const QImage printed = page.copy(usable);
            const QImage expected = whole.copy(
                usable.translated(int(std::lround(k * uw * 96)), int(std::lround(r * uh * 96))));
            EXPECT_GT(Matched(expected, printed), 0.97);
            EXPECT_GT(Matched(printed, expected), 0.97);
        }
}

// The Print dialog opens on all panels whatever the last print chose: a
// one-sheet drawing printed, then drawn over 3 x 3 panels, prints all nine.
TEST_F(PrintWindow, DialogOpensOnAllPanelsAfterAOnePanelPrint)
{
    if (!Have("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    DrawAcross(0.5, 0.5);
    const QString first = dir.path() + "/one.pdf";
    QString label;
    PrintThroughMenu(first, [&label](QWidget* w) { label = LabelText(w, "Panel:"); });
    ASSERT_TRUE(QFile::exists(first));
    EXPECT_EQ(Pages(first), 1);
    EXPECT_EQ(label.toStdString(), "Panel: 1x1 of 1x1");

    DrawAcross(2.5, 2.5);
    const QString second = dir.path() + "/nine.pdf";
    PrintThroughMenu(second, [&label](QWidget* w) { label = LabelText(w, "Panel:"); });
    ASSERT_TRUE(QFile::exists(second));
    EXPECT_EQ(label.toStdString(), "Panel: All (3 x 3)");
    EXPECT_EQ(Pages(second), 9);
}

// A new drawing with a line from near its page's top an inch down: inside
// the page's margins, and starting in the top margin; the PDF back end's
// paper need not be the page's size (A4 under an 11 x 8.5 page leaves the
// first case in the sheet's margin too). The Print dialog says one panel,
// one page prints, Print Preview shows one page, and the line is on the
// sheet near its top (not a panel down).
class DrawingNearTheTop : public PrintWindow, public ::testing::WithParamInterface<double> { };

TEST_P(DrawingNearTheTop, PrintsOnOnePage)
{
    if (!Have("pdfinfo") || !Have("pdftoppm"))
        GTEST_SKIP() << "poppler-utils is not installed";
    double w = 0, h = 0;
    Paper(&w, &h);
    const double unit = doc->GetDrawingUnit();
    const double top = doc->GetPageHeight() - GetParam();
    CPoint3D points[2]
        = { CPoint3D(0.6 * unit, top * unit, 0), CPoint3D(4 * unit, (top - 1) * unit, 0) };
    ASSERT_NE(NewEntity(kLineType, points, 2), 0);
    const QString path = dir.path() + "/top.pdf";
    QString label;
    PrintThroughMenu(path, [&label](QWidget* w) { label = LabelText(w, "Panel:"); });
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(label.toStdString(), "Panel: 1x1 of 1x1");
    EXPECT_EQ(Pages(path), 1);
    EXPECT_EQ(app->GetPrintJob()->panelsDown, 1);

    RunTool("pdftoppm",
        { "-r", "96", "-aaVector", "no", "-png", "-singlefile", path, dir.path() + "/top" });
    const QImage page = QImage(dir.path() + "/top.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    // The line's top (it starts a tenth of an inch right of the left
    // margin): where it lies on the landscape sheet, the margin at least.
    int row = -1;
    for (int y = 0; y < page.height() && row < 0; ++y)
        for (int x = 44; x < 72 && row < 0; ++x)
            if (Dark(page, x, y))
                row = y;
    EXPECT_NEAR(row, std::max(std::min(w, h) - top, 0.5) * 96, 3);

    CPrintPreviewWnd preview(view, frame);
    ASSERT_TRUE(preview.Create("PRINTPREVIEW", frame));
    EXPECT_EQ(preview.GetPageCount(), 1);
    preview.DestroyWindow();
}

// Inches from the page's top.
INSTANTIATE_TEST_SUITE_P(Cases, DrawingNearTheTop, ::testing::Values(0.6, 0.2));

// Print Setup from the File menu is a page-setup dialog: the printer, the
// paper sizes and the orientation. What OK takes is the paper the next
// print is on, as pdfinfo reads it; the drawing's page follows it.
struct PaperCase {
    const char* name;
    QPageSize::PageSizeId paper;
    bool landscape;
};

void PrintTo(const PaperCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintSetupPaper : public PrintWindow, public ::testing::WithParamInterface<PaperCase> {
protected:
    // Picks `paper` and the orientation in the Print Setup dialog as a
    // person does (the list by its keys, the orientation by a click) and
    // ends it with `key` (Enter is OK, Esc Cancel).
    static void Choose(QWidget* dialog, const PaperCase& c, Qt::Key key)
    {
        auto* list = dialog->findChild<QComboBox*>("paper");
        ASSERT_TRUE(list);
        const int index = list->findText(QPageSize(c.paper).name());
        ASSERT_GE(index, 0) << QPageSize(c.paper).name().toStdString();
        test_support::UserKeyInto(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            test_support::UserKey(list, Qt::Key_Down);
        EXPECT_EQ(list->currentIndex(), index);
        auto* turn = dialog->findChild<QRadioButton*>(c.landscape ? "landscape" : "portrait");
        ASSERT_TRUE(turn);
        test_support::UserPressButton(turn);
        test_support::UserKey(dialog, key);
    }
    // The first page's size in points, from pdfinfo.
    QSizeF PageSize(const QString& path)
    {
        const QString info = RunTool("pdfinfo", { path });
        const auto m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }
    // A short line in the middle of the drawing's page.
    void DrawMiddle()
    {
        const double unit = doc->GetDrawingUnit();
        const double x = doc->GetPageWidth() / 2, y = doc->GetPageHeight() / 2;
        CPoint3D points[2]
            = { CPoint3D((x - 1) * unit, y * unit, 0), CPoint3D((x + 1) * unit, y * unit, 0) };
        ASSERT_NE(NewEntity(kLineType, points, 2), 0);
    }
};

TEST_P(PrintSetupPaper, OkPrintsOnThePaperChosen)
{
    if (!Have("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    const PaperCase& c = GetParam();
    int shown = 0;
    bool offered = false;
    test_support::WhenModalShown(
        "Print Setup",
        [&c, &offered](QWidget* w) {
            // Paper and orientation, no pages or copies.
            auto* list = w->findChild<QComboBox*>("paper");
            offered = list && w->findChild<QComboBox*>("printer")
                && list->findText(QPageSize(QPageSize::Letter).name()) >= 0
                && list->findText(QPageSize(QPageSize::Legal).name()) >= 0
                && list->findText(QPageSize(QPageSize::A4).name()) >= 0
                && list->findText(QPageSize(QPageSize::A3).name()) >= 0
                && !test_support::ButtonOf(w, "Print") && w->findChildren<QSpinBox*>().isEmpty();
            Choose(w, c, Qt::Key_Return);
        },
        &shown);
    Command(57606);
    for (int i = 0; i < 50 && shown == 0; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    ASSERT_EQ(shown, 1);
    EXPECT_TRUE(offered);
    const QSizeF inches = QPageSize(c.paper).size(QPageSize::Inch);
    const double w = c.landscape ? inches.height() : inches.width();
    const double h = c.landscape ? inches.width() : inches.height();
    EXPECT_NEAR(doc->GetPageWidth(), w, 0.01);
    EXPECT_NEAR(doc->GetPageHeight(), h, 0.01);

    DrawMiddle();
    const QString path = dir.path() + "/" + c.name + ".pdf";
    PrintThroughMenu(path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(Pages(path), 1);
    const QSizeF points = PageSize(path);
    EXPECT_NEAR(points.width(), w * 72, 1.5);
    EXPECT_NEAR(points.height(), h * 72, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintSetupPaper,
    ::testing::Values(PaperCase { "LetterPortrait", QPageSize::Letter, false },
        PaperCase { "A4Landscape", QPageSize::A4, true },
        PaperCase { "A3Portrait", QPageSize::A3, false }),
    [](const auto& info) { return std::string(info.param.name); });

// Cancel in Print Setup, after choosing another paper and orientation,
// changes nothing: the drawing's page, and the paper the next print is on.
TEST_F(PrintSetupPaper, CancelChangesNothing)
{
    if (!Have("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    const double pageWidth = doc->GetPageWidth(), pageHeight = doc->GetPageHeight();
    const int orientation = doc->GetPaperOrientation();
    DrawMiddle();
    const QString before = dir.path() + "/before.pdf";
    PrintThroughMenu(before);
    ASSERT_TRUE(QFile::exists(before));

    int shown = 0;
    const PaperCase other { "Other", QPageSize::A3, doc->GetPaperOrientation() != 2 };
    test_support::WhenModalShown(
        "Print Setup", [&other](QWidget* w) { Choose(w, other, Qt::Key_Escape); }, &shown);
    Command(57606);
    for (int i = 0; i < 50 && shown == 0; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    ASSERT_EQ(shown, 1);
    EXPECT_DOUBLE_EQ(doc->GetPageWidth(), pageWidth);
    EXPECT_DOUBLE_EQ(doc->GetPageHeight(), pageHeight);
    EXPECT_EQ(doc->GetPaperOrientation(), orientation);

    const QString after = dir.path() + "/after.pdf";
    PrintThroughMenu(after);
    ASSERT_TRUE(QFile::exists(after));
    EXPECT_EQ(PageSize(after), PageSize(before));
}

// The Print dialog is modal: File > Print... again while it is up opens no
// second one; Enter is OK, and the drawing prints.
TEST_F(PrintWindow, PrintDialogIsModalAndEnterIsOk)
{
    if (!Have("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    DrawAcross(0.5, 0.5);
    bool modal = false;
    int open = 0;
    const QString path = dir.path() + "/enter.pdf";
    PrintThroughMenu(
        path,
        [this, &modal, &open](QWidget* w) {
            modal = QApplication::activeModalWidget() == w;
            // Any other window that opens over this one (a second Print
            // dialog, or Print Setup for an Enter that pressed another
            // button) is counted and closed.
            auto* watch = new QTimer(w);
            QObject::connect(watch, &QTimer::timeout, w, [w, &open] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top != w && top->isVisible()
                        && (top->windowTitle() == w->windowTitle()
                            || top->windowTitle() == "Print Setup")) {
                        ++open;
                        top->close();
                    }
            });
            watch->start(300);
            Command(10017);
            test_support::LetTheLoopRun();
            for (QWidget* top : QApplication::topLevelWidgets())
                open += top->isVisible() && top->windowTitle() == w->windowTitle();
        },
        true);
    EXPECT_TRUE(modal);
    EXPECT_EQ(open, 1);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(Pages(path), 1);
}

// Ctrl+P shows the Print dialog (the printer, the panels, the copies)
// before anything prints: Cancel there prints nothing and asks no file; OK
// prints the drawing.
class CtrlP : public PrintWindow, public ::testing::WithParamInterface<bool> { };

TEST_P(CtrlP, ShowsThePrintDialogFirst)
{
    if (!Have("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    const bool ok = GetParam();
    DrawAcross(0.5, 0.5);
    // A file dialog that comes up is counted; one that is not answered is
    // cancelled.
    int asked = 0;
    QTimer files;
    QObject::connect(&files, &QTimer::timeout, [&asked] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ++asked;
            d->reject();
        }
    });
    int shown = 0;
    bool printer = false;
    test_support::WhenModalShown(
        "Tessaly Print Command",
        [ok, &printer](QWidget* w) {
            printer = test_support::ButtonOf(w, "&Printer Setup...")
                && test_support::ButtonOf(w, "Cancel") && !w->findChildren<QLineEdit*>().isEmpty();
            test_support::UserPressButton(test_support::ButtonOf(w, ok ? "OK" : "Cancel"));
        },
        &shown);
    const QString path = dir.path() + "/key.pdf";
    const QString folder = QDir::currentPath();
    QDir::setCurrent(dir.path());
    if (ok)
        test_support::WhenFileDialogShownType(QFileInfo(path).fileName(), &asked);
    else
        files.start(200);
    Key(Qt::Key_P, Qt::ControlModifier);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < (ok ? 20000 : 1500)) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (ok && QFile::exists(path) && doc->GetCurrentCommand() == 10000 && !app->IsPrinting())
            break;
    }
    QApplication::processEvents();
    QDir::setCurrent(folder);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(printer) << "the printer, Printer Setup and the copies";
    EXPECT_EQ(asked, ok ? 1 : 0);
    EXPECT_EQ(QFile::exists(path), ok);
    if (ok) {
        EXPECT_EQ(Pages(path), 1);
    }
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
    EXPECT_FALSE(app->IsPrinting());
}

INSTANTIATE_TEST_SUITE_P(Answers, CtrlP, ::testing::Values(true, false),
    [](const auto& info) { return std::string(info.param ? "Ok" : "Cancel"); });

// The mouse in the Print dialog's preview, as a person uses it: a drag
// moves the drawing on the sheet, a drag of its corner scales it; the pages
// printed show where it went.
class PreviewMouse : public PreviewWindow {
protected:
    // The dark pixel nearest the sheet's top-left corner along the
    // diagonal's start, and the rightmost dark pixel, on the first page.
    static QPoint FirstDark(const QImage& page)
    {
        for (int d = 0; d < page.width() + page.height(); ++d)
            for (int x = 0; x <= d; ++x)
                if (Dark(page, x, d - x))
                    return QPoint(x, d - x);
        return QPoint(-1, -1);
    }
    static int RightmostDark(const QImage& page)
    {
        for (int x = page.width() - 1; x >= 0; --x)
            for (int y = 0; y < page.height(); ++y)
                if (Dark(page, x, y))
                    return x;
        return -1;
    }
    QImage FirstPage(const QString& path)
    {
        const QString base = dir.path() + "/first";
        RunTool("pdftoppm",
            { "-f", "1", "-l", "1", "-r", "96", "-aaVector", "no", "-png", "-singlefile", path,
                base });
        return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(PreviewMouse, DragMovesTheDrawingOnTheSheet)
{
    if (!Have("pdftoppm"))
        GTEST_SKIP() << "poppler-utils is not installed";
    DrawAcross(0.5, 0.5);
    double w = 0, h = 0;
    Paper(&w, &h);
    double inchesPerPixel = 0;
    const QPoint by(20, 12);
    const QString path = dir.path() + "/moved.pdf";
    PrintThroughMenu(path, [&](QWidget* dialog) {
        QWidget* preview = PreviewOf(dialog);
        ASSERT_NE(preview, nullptr);
        // One sheet fills the preview less 15 pixels a side.
        inchesPerPixel = std::max(w / (preview->width() - 30), h / (preview->height() - 30));
        const QRect place
            = GreyBox(preview->grab().toImage().convertToFormat(QImage::Format_RGB32));
        ASSERT_GT(place.width(), 10);
        test_support::UserDrag(preview, place.center(), place.center() + by, 8);
        QApplication::processEvents();
        EXPECT_EQ(
            GreyBox(preview->grab().toImage().convertToFormat(QImage::Format_RGB32)).topLeft(),
            place.topLeft() + by);
    });
    ASSERT_TRUE(QFile::exists(path));
    const QImage page = FirstPage(path);
    ASSERT_FALSE(page.isNull());
    // The diagonal began 0.6 inch in from the top-left corner.
    const QPoint start = FirstDark(page);
    EXPECT_NEAR(start.x(), (0.6 + by.x() * inchesPerPixel) * 96, 0.08 * 96);
    EXPECT_NEAR(start.y(), (0.6 + by.y() * inchesPerPixel) * 96, 0.08 * 96);
}

TEST_F(PreviewMouse, CornerDragScalesTheDrawing)
{
    if (!Have("pdftoppm") || !Have("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    double w = 0, h = 0;
    Paper(&w, &h);
    const double uw = w - 1.0;
    DrawAcross(1.5, 0.5);
    const QString path = dir.path() + "/scaled.pdf";
    QString label;
    PrintThroughMenu(path, [&](QWidget* dialog) {
        QWidget* preview = PreviewOf(dialog);
        ASSERT_NE(preview, nullptr);
        const QRect place
            = GreyBox(preview->grab().toImage().convertToFormat(QImage::Format_RGB32));
        ASSERT_GT(place.width(), 10);
        // The lower right corner's handle to six tenths of the size.
        const QPoint corner = place.bottomRight() - QPoint(1, 1);
        const QPoint to(
            place.left() + int(place.width() * 0.6), place.top() + int(place.height() * 0.6));
        test_support::UserDrag(preview, corner, to, 10);
        QApplication::processEvents();
        label = LabelText(dialog, "Panel:");
    });
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(label.toStdString(), "Panel: All (1 x 1)");
    EXPECT_EQ(Pages(path), 1);
    const QImage page = FirstPage(path);
    ASSERT_FALSE(page.isNull());
    // The diagonal from 0.6 inch across six tenths of 1.5 usable widths.
    // (A preview pixel is some 0.05 inch of paper.)
    EXPECT_NEAR(FirstDark(page).x(), 0.6 * 96, 6);
    EXPECT_NEAR(RightmostDark(page), (0.6 + 0.6 * 1.5 * uw) * 96, 0.1 * 96);
}

// Select Panel ends with Esc (OK back as it was), and Esc then leaves the
// dialog: nothing prints.
TEST_F(PreviewMouse, EscEndsSelectPanelAndThenTheDialog)
{
    DrawAcross(1.5, 1.5);
    int shown = 0;
    bool greyed = false, back = false, picking = false;
    test_support::WhenModalShown(
        "Tessaly Print Command",
        [&](QWidget* dialog) {
            QAbstractButton* ok = test_support::ButtonOf(dialog, "OK");
            ASSERT_TRUE(ok);
            test_support::UserPressButton(test_support::ButtonOf(dialog, "Se&lect Panel..."));
            greyed = !ok->isEnabled();
            test_support::UserKey(dialog, Qt::Key_Escape);
            back = ok->isEnabled() && dialog->isVisible();
            // The next click on the preview picks nothing.
            QWidget* preview = PreviewOf(dialog);
            test_support::UserClick(
                preview, QPoint(preview->width() * 2 / 3, preview->height() / 3));
            picking = LabelText(dialog, "Panel:") != "Panel: All (2 x 2)";
            test_support::UserKey(dialog, Qt::Key_Escape);
        },
        &shown);
    Command(10017);
    for (int i = 0; i < 50 && shown == 0; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    test_support::LetTheLoopRun();
    ASSERT_EQ(shown, 1);
    EXPECT_TRUE(greyed) << "OK waits for the panel";
    EXPECT_TRUE(back) << "Esc ends the picking, not the dialog";
    EXPECT_FALSE(picking) << "the click after Esc picks no panel";
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
    EXPECT_EQ(app->GetNextCommand(), 0);
    EXPECT_FALSE(app->IsPrinting());
}

// A main frame that looks, whenever the print shows its progress, at how
// many entities of the drawing carry the weed border's flag byte (129).
class WeedWatchFrame : public CMainFrame {
public:
    void ShowProgress(int done, int total, int startPercent, int span) override
    {
        if (watched) {
            int borders = 0;
            for (int id : watched->GetRootGroup()->GetMemberIDs())
                if (const CEntity* e = watched->GetEntity(id); e && !e->IsErased())
                    borders += e->GetMark() == 0x81 ? 1 : 0;
            mostBorders = std::max(mostBorders, borders);
        }
        CMainFrame::ShowProgress(done, total, startPercent, span);
    }
    const CKrdDoc* watched = nullptr;
    int mostBorders = 0;
};

class WeedPrintWindow : public PrintWindow {
protected:
    CMainFrame* MakeFrame() override { return watch = new WeedWatchFrame; }
    // The streams of the drawing saved as plan.tsy in the test's folder
    // (the file names itself inside): its entities, its windows and its
    // picture; not the print settings, which every print keeps.
    std::vector<std::vector<BYTE>> Saved()
    {
        const QString path = dir.path() + "/plan.tsy";
        EXPECT_TRUE(doc->OnSaveDocument(path.toUtf8().constData()));
        CCompoundFileReader file;
        EXPECT_TRUE(file.Open(path.toUtf8().constData()));
        std::vector<std::vector<BYTE>> streams;
        for (const char* name : { "Contents", "VIEWING", "PREVIEW" }) {
            streams.emplace_back();
            EXPECT_TRUE(file.ReadStream(name, streams.back())) << name;
        }
        return streams;
    }
    WeedWatchFrame* watch = nullptr;
};

// 2 x 3 panels printed with the weed border: the borders are in the
// drawing, marked 129, while the job prints; after it the drawing holds
// what it held, and saves its entities, windows and picture as before.
TEST_F(WeedPrintWindow, WeedBordersLastForThePrintJobAlone)
{
    if (!Have("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    DrawAcross(1.5, 2.5);
    // A circle beside the line, so that the job has two borders.
    CPoint3D circle[2] = { CPoint3D(-3 * doc->GetDrawingUnit(), 3 * doc->GetDrawingUnit(), 0),
        CPoint3D(-2.5 * doc->GetDrawingUnit(), 3 * doc->GetDrawingUnit(), 0) };
    ASSERT_NE(NewEntity(16, circle, 2), 0);
    // As the print options leave them: the weed border on, a tenth of an
    // inch.
    doc->GetPrintSettings().weedBorder = 1;
    doc->SetWeedDistance(0.1);
    const std::vector<std::vector<BYTE>> before = Saved();
    ASSERT_FALSE(before[0].empty());
    ASSERT_TRUE(Saved() == before);
    const std::size_t count = Entities().size();
    const int next = doc->GetNextEntityID();
    const bool modified = doc->IsModified();
    watch->watched = doc;

    const QString path = dir.path() + "/weed.pdf";
    PrintToFile(path, 1);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(Pages(path), 9);
    EXPECT_EQ(watch->mostBorders, 2);

    EXPECT_EQ(Entities().size(), count);
    for (CEntity* e : Entities())
        EXPECT_FALSE(e->GetMark() & 0x80);
    EXPECT_EQ(doc->GetNextEntityID(), next);
    EXPECT_EQ(doc->IsModified(), modified);
    EXPECT_TRUE(Saved() == before) << "the drawing saves to other bytes after the print";
}

} // namespace
