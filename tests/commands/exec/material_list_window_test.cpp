// Material List in a real window: the command lists the drawing's attribute
// texts, Save writes them through the file dialog, Print prints them through
// the print dialog (to a PDF file, read back with poppler's pdftotext), and
// the printing itself: page breaks, long names, cancel.
#include "../../support/drawing_window.h"
#include "../../support/when_shown.h"

#include "document/krd_mat.h"
#include "document/material_list_dlg.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

// The flag is never read. It exists so that its initializer runs the registration while statics
// are set up, ahead of the tests.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kMaterialList = 10320;

using test_support::WhenShown;

// Returns the first button at any depth whose text matches exactly, so callers must include the
// mnemonic ampersand, as in "E&xit". A text that matches nothing gives null.
QAbstractButton* Button(QWidget* dialog, const QString& text)
{
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Copies the rows out as plain strings, so the tests can check them after the dialog has closed. A
// dialog without a list widget gives an empty vector.
std::vector<std::string> Lines(QWidget* dialog)
{
    std::vector<std::string> lines;
    if (auto* list = dialog->findChild<QListWidget*>())
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

class MaterialListWindowTest : public test_support::DrawingWindowTest {
protected:
    // The product keeps Material List off the menus and out of the frame's
    // command gate (its availability string is "1"): the drawing's own
    // handler starts it through the application and runs it.
    void RunMaterialList() { doc->OnCmdMsg(kMaterialList, CN_COMMAND, nullptr, nullptr); }
    // Adds the same text as separate entities at the same two points, so the expected count equals
    // times. An ASSERT in here leaves only this helper, not the calling test.
    void Attribute(const std::string& text, int times = 1)
    {
        std::vector<CPoint3D> points { { 1, 1, 0 }, { 2, 1, 0 } };
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(doc->AddEntity(kAttributeType, points.data(), 2, text.c_str()));
    }
    static QString ReadFile(const QString& path)
    {
        // Opened without QIODevice::Text, so the bytes arrive untranslated and the test can check
        // the \r\n line ends. A file that can't be opened reads as an empty string.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
};

TEST_F(MaterialListWindowTest, TheCommandListsTheCountsAndSaveWritesThemThroughTheFileDialog)
{
    // Pine goes in before Oak, but Oak is expected first, so a list in order of insertion would
    // fail.
    Attribute("Pine", 12);
    Attribute("Oak", 2);
    // The folder the profile names for material lists.
    app->paths[kMatListDir] = dir.path().toUtf8().constData();
    // The folder must exist before the save, and it differs from the starting folder so that the
    // final check on GetMatListDir can see the change.
    ASSERT_TRUE(QDir(dir.path()).mkdir("lists"));
    const QString path = dir.filePath("lists/wood.lst");
    std::vector<std::string> lines;
    // Starts as false, so the check below also fails if the handler never runs.
    bool saveEnabled = false;
    WhenShown<QWidget>(
        [&](QWidget* dialog) {
            lines = Lines(dialog);
            QAbstractButton* save = Button(dialog, "&Save");
            ASSERT_TRUE(save);
            saveEnabled = save->isEnabled();
            // The file dialog's handler has to be in place before Save is pressed further down,
            // because that press brings the dialog up.
            WhenShown<QFileDialog>([&](QFileDialog* files) {
                auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_TRUE(edit);
                // The name is relative, so it resolves to the expected path only if the dialog
                // opens in the profile's folder set above.
                test_support::UserTypeInto(edit, "lists/wood.lst");
                test_support::UserPressButton(
                    files->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save));
            });
            test_support::UserPressButton(save);
            test_support::UserPressButton(Button(dialog, "E&xit"));
        },
        "Material List");
    RunMaterialList();
    QApplication::processEvents();

    // Two header rows, then one row for each distinct text: 2 + 2 = 4.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 19), " Count    Attribute");
    EXPECT_EQ(lines[0].size(), 253u);
    EXPECT_EQ(lines[1], std::string(253, '-'));
    // The count is right-aligned in ten columns and four spaces follow: nine blanks and "2" here,
    // eight blanks and "12" in the next row.
    EXPECT_EQ(lines[2], "         2    Oak");
    EXPECT_EQ(lines[3], "        12    Pine");
    EXPECT_TRUE(saveEnabled);
    // The file has its own layout: no header, the count right-aligned in six columns, a comma, the
    // name and a CRLF.
    EXPECT_EQ(ReadFile(path), "     2,Oak\r\n    12,Pine\r\n");
    // The next list is offered where this one went.
    EXPECT_EQ(QString(app->GetMatListDir().GetString()), dir.filePath("lists"));
}

TEST_F(MaterialListWindowTest, WithoutAttributesOnlyTheHeaderShowsAndNothingCanBeSavedOrPrinted)
{
    // A line entity carrying the text "Oak" must not be listed, so entities are picked by type and
    // not by having a text.
    std::vector<CPoint3D> line { { 0, 0, 0 }, { 5, 5, 0 } };
    ASSERT_TRUE(doc->AddEntity(kLineType, line.data(), 2, "Oak"));
    std::vector<std::string> lines;
    // Both flags start as true, so the EXPECT_FALSE checks can't pass unless the handler has
    // really read the buttons.
    bool saveEnabled = true;
    bool printEnabled = true;
    WhenShown<QWidget>(
        [&](QWidget* dialog) {
            lines = Lines(dialog);
            saveEnabled = Button(dialog, "&Save")->isEnabled();
            printEnabled = Button(dialog, "&Print")->isEnabled();
            test_support::UserPressButton(Button(dialog, "E&xit"));
        },
        "Material List");
    RunMaterialList();
    QApplication::processEvents();
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_FALSE(saveEnabled);
    EXPECT_FALSE(printEnabled);
}

bool HavePdfToText()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

QString PdfText(const QString& pdf)
{
    // With -layout a row's count and name stay on one text line, which the checks on rows need;
    // "-" sends the text to standard output. If the tool can't start, the result is empty.
    QProcess tool;
    tool.start("pdftotext", { "-layout", pdf, "-" });
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

TEST_F(MaterialListWindowTest, PrintGoesThroughThePrintDialogToTheChosenPrinter)
{
    if (!HavePdfToText())
        GTEST_SKIP()
            << "poppler-utils (pdftotext) is not installed; tools/install-deps installs it";
    // 153 characters, enough to need a second line on the page. "End" marks the tail, so the test
    // can tell which line holds it.
    const std::string longName = std::string(150, 'W') + "End";
    Attribute("Oak", 2);
    Attribute(longName, 3);
    const QString pdf = dir.filePath("list.pdf");
    // GTEST_SKIP inside the handler would leave only the lambda, so the handler records the
    // outcome here and the test body skips later.
    bool printerChosen = true;
    WhenShown<QWidget>(
        [&](QWidget* dialog) {
            WhenShown<QPrintDialog>([&](QPrintDialog* print) {
                auto* file = print->findChild<QLineEdit*>("filename");
                if (!file) {
                    // A printer is set up here: the PDF choice is not offered.
                    printerChosen = false;
                    // Closing the print dialog lets the press on Print return, so that Exit can
                    // still be pressed.
                    print->reject();
                    return;
                }
                file->setFocus();
                // The typed path must replace whatever file name the field already holds, not be
                // added to it.
                file->selectAll();
                test_support::UserTypeInto(file, pdf);
                test_support::UserPressButton(
                    print->findChild<QDialogButtonBox*>()->buttons().value(0));
            });
            test_support::UserPressButton(Button(dialog, "&Print"));
            test_support::UserPressButton(Button(dialog, "E&xit"));
        },
        "Material List");
    RunMaterialList();
    QApplication::processEvents();
    if (!printerChosen)
        GTEST_SKIP() << "a printer is set up; the test needs the PDF choice";

    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("Count")) << text.toStdString();
    EXPECT_TRUE(text.contains("Attribute"));
    EXPECT_TRUE(text.contains("- 1 -"));
    EXPECT_FALSE(text.contains("- 2 -"));
    // The long name runs over two lines, its count on the first only.
    const QStringList lines = text.split('\n');
    // Stays -1 when no line holds a run of W, which the ASSERT_GE below catches before the index
    // is used.
    int first = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains("WWWW")) {
            first = i;
            break;
        }
    ASSERT_GE(first, 0) << text.toStdString();
    EXPECT_TRUE(lines[first].trimmed().startsWith("3 "));
    EXPECT_FALSE(lines[first].contains("End"));
    ASSERT_LT(first + 1, lines.size());
    EXPECT_TRUE(lines[first + 1].contains("End"));
    // The name contains no digits, so a 3 on this line could only be the count printed again.
    EXPECT_FALSE(lines[first + 1].contains('3'));
}

// Printing straight onto a printer context.
class MaterialListPrintTest : public ::testing::Test {
protected:
    // Sizes are in tenths of a millimetre: Paper(2100, 2970) is an A4 sheet of 210 by 297 mm. The
    // output path matches the out.pdf that the tests look for.
    PrintSetup Paper(int widthTenthsMm, int heightTenthsMm)
    {
        PrintSetup setup;
        setup.outputFile = dir.filePath("out.pdf").toUtf8().constData();
        setup.paperWidth = widthTenthsMm;
        setup.paperHeight = heightTenthsMm;
        setup.margin = 0;
        return setup;
    }
    // Each test gets a new fixture and so a new, empty folder, which is removed with it. The check
    // that a cancelled job leaves no file relies on this.
    QTemporaryDir dir;
};

// Numbering from 1000 keeps the numbers at four digits for the sizes used here, so no name is part
// of another and text.count is exact. Names(200) runs from Name1000 with count 1 to Name1199 with
// count 200.
std::vector<MaterialCount> Names(int n, const std::string& stem = "Name")
{
    std::vector<MaterialCount> list;
    for (int i = 0; i < n; ++i)
        list.push_back({ i + 1, stem + std::to_string(1000 + i) });
    return list;
}

TEST_F(MaterialListPrintTest, RowsRunOntoFurtherPagesEachWithItsFooter)
{
    if (!HavePdfToText())
        GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(Paper(2100, 2970)));
    int steps = 0;
    // Two copies of 200 rows. The callback receives a running total that carries on across copies,
    // ending at 400, and returning true lets the job go on.
    ASSERT_EQ(PrintMaterialList(dc, Names(200), 2,
                  [&](int printed) {
                      steps = printed;
                      return true;
                  }),
        1);
    EXPECT_EQ(steps, 400);
    const QString text = PdfText(dir.filePath("out.pdf"));
    // Every name twice, once a copy; the pages of each copy counted from 1.
    EXPECT_EQ(text.count("Name1000"), 2);
    EXPECT_EQ(text.count("Name1199"), 2);
    // Each copy fills two pages and restarts its numbering, so both footers appear twice.
    EXPECT_EQ(text.count("- 1 -"), 2);
    EXPECT_EQ(text.count("- 2 -"), 2);
}

TEST_F(MaterialListPrintTest, ACancelAbortsTheJobAndLeavesNoFile)
{
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(Paper(2100, 2970)));
    int steps = 0;
    // The callback agrees at 1 and 2 and refuses at 3. The result is then 0 instead of 1, and
    // steps staying at 3 shows that no further row was reported.
    EXPECT_EQ(PrintMaterialList(dc, Names(50), 1,
                  [&](int printed) {
                      steps = printed;
                      return printed < 3;
                  }),
        0);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
}

TEST_F(MaterialListPrintTest, APageTooNarrowForTheColumnsStillEnds)
{
    // A strip a few characters wide: names go one character a line.
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(Paper(60, 2970)));
    int steps = 0;
    EXPECT_EQ(PrintMaterialList(dc, Names(3, "Walnut"), 1,
                  [&](int printed) {
                      steps = printed;
                      return true;
                  }),
        1);
    // Progress counts list rows, not printed lines: each name breaks over many lines here, yet the
    // total is 3.
    EXPECT_EQ(steps, 3);
}

} // namespace
