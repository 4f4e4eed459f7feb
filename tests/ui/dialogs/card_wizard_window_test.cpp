// The greeting card wizard as a person uses it in the running program:
// Tools > Wizard..., a picture clicked on each page, Next, the message
// typed, Finish; the card it makes from the drawings that ship with the
// program, and that card printed to a PDF file (read back by poppler-utils:
// the page size, the page against its expected picture, the inside turned
// for folding).
#include "../../support/expected_picture.h"
#include "../../support/file_dialog_answer.h"
#include "../../support/modal_answer.h"
#include "dialog_app_fixture.h"
#include "geometry/type_codes.h"
#include "platform/property_sheet.h"
#include "ui/dialogs/card/card_wizard.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>

namespace {

using namespace test_support;

[[maybe_unused]] const bool g_qt = RegisterQtEnvironment();

constexpr WORD kWizard = 10920;
constexpr WORD kPrint = 10017;

CPropertySheet* SheetOf(QWidget* window)
{
    auto* widget = dynamic_cast<WndWidget*>(window);
    return widget ? dynamic_cast<CPropertySheet*>(widget->owner()) : nullptr;
}

QString Header(CPropertySheet& sheet)
{
    auto* header = sheet.GetWidget()->findChild<QLabel*>("WizardHeader");
    return header ? header->text() : QString();
}

QListWidget* ListOf(CPropertySheet& sheet)
{
    CPropertyPage* page = sheet.GetActivePage();
    return page ? page->GetWidget()->findChild<QListWidget*>("WizardList") : nullptr;
}

QStringList Items(CPropertySheet& sheet)
{
    QStringList items;
    if (QListWidget* list = ListOf(sheet))
        for (int row = 0; row < list->count(); ++row)
            items << list->item(row)->text();
    return items;
}

// A click on the picture of the list's item `text`.
void ClickItem(CPropertySheet& sheet, const QString& text)
{
    QListWidget* list = ListOf(sheet);
    ASSERT_TRUE(list);
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->scrollToItem(found[0]);
    UserClick(list->viewport(), list->visualItemRect(found[0]).center());
    ASSERT_EQ(list->currentItem(), found[0]);
}

void PressSheetButton(CPropertySheet& sheet, const QString& text)
{
    QAbstractButton* button = ButtonOf(sheet.GetWidget(), text);
    ASSERT_TRUE(button && button->isVisible()) << text.toStdString();
    UserPressButton(button);
}

void TypeIntoPage(CPropertySheet& sheet, int id, const QString& text)
{
    CPropertyPage* page = sheet.GetActivePage();
    ASSERT_TRUE(page);
    auto* control = dynamic_cast<CDialogControl*>(page->GetDlgItem(id));
    ASSERT_TRUE(control);
    UserTypeInto(control->GetControlWidget(), text);
}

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

bool DarkIn(const QImage& image, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 160)
                return true;
    return false;
}

class CardWizardWindow : public DialogAppTest {
protected:
    void PrepareApplication() override
    {
        m_hadPaper = qEnvironmentVariableIsSet("PAPERSIZE");
        m_paper = qgetenv("PAPERSIZE");
        qputenv("PAPERSIZE", "letter");
        // The program's folder holds the wizard's drawings as they ship.
        const QDir shipped(TESSALY_WIZARD_DIR);
        QDir().mkpath(dir.path() + "/Wizard");
        for (const QString& name : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(name), dir.path() + "/Wizard/" + name);
        DialogAppTest::PrepareApplication();
    }
    void TearDown() override
    {
        DialogAppTest::TearDown();
        if (m_hadPaper)
            qputenv("PAPERSIZE", m_paper);
        else
            qunsetenv("PAPERSIZE");
    }
    // Tools > Wizard... with `walk` over the sheet; the sheet must be gone
    // when the command returns.
    void Wizard(std::function<void(CPropertySheet&)> walk)
    {
        int shown = 0;
        WhenModalShown(
            "Tessaly Wizard",
            [walk](QWidget* window) {
                CPropertySheet* sheet = SheetOf(window);
                ASSERT_TRUE(sheet);
                walk(*sheet);
            },
            &shown);
        Command(kWizard);
        EXPECT_EQ(shown, 1);
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(SheetOf(top) && top->isVisible()) << "the wizard is still up";
    }
    // Birthday, Jack-in-the-box, "Hello", page by page.
    static void BirthdayCard(CPropertySheet& sheet)
    {
        EXPECT_EQ(Header(sheet), "Tessaly Wizard");
        EXPECT_EQ(Items(sheet), (QStringList { "Greeting Card", "Certificate" }));
        ClickItem(sheet, "Greeting Card");
        PressSheetButton(sheet, "Next >");
        EXPECT_EQ(Header(sheet), "Greeting Card: Select a Style");
        EXPECT_EQ(Items(sheet).size(), 6);
        ClickItem(sheet, "Birthday");
        PressSheetButton(sheet, "Next >");
        EXPECT_EQ(Items(sheet),
            (QStringList {
                "Cake in Suitcase", "Alphabet", "Gift and Balloon", "Jack-in-the-box" }));
        ClickItem(sheet, "Jack-in-the-box");
        PressSheetButton(sheet, "Next >");
        EXPECT_EQ(Header(sheet), "Greeting Card: Enter Your Message");
        TypeIntoPage(sheet, card::CWizardMessagePage::IDC_MESSAGE, "Hello");
        PressSheetButton(sheet, "Finish");
    }
    // File > Print..., OK, the file's name typed; waits for the job's end.
    void PrintTo(const QString& path)
    {
        int shown = 0;
        WhenModalShown(
            "Tessaly Print Command", [](QWidget* w) { UserPressButton(ButtonOf(w, "OK")); },
            &shown);
        const QString folder = QDir::currentPath();
        QDir::setCurrent(QFileInfo(path).absolutePath());
        WhenFileDialogShownType(QFileInfo(path).fileName());
        Command(kPrint);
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
    }

    bool m_hadPaper = false;
    QByteArray m_paper;
};

// The wizard page by page to Finish: a portrait side-fold card of a quarter
// of the Letter sheet, the clown on the front, "Hello" as Text Art on the
// inside at (0.5, 9.75) inches, the cake on the back.
TEST_F(CardWizardWindow, BirthdayJackInTheBoxHelloPageByPage)
{
    Wizard(&BirthdayCard);
    EXPECT_EQ(doc->GetPageLayoutKind(), 4);
    EXPECT_EQ(doc->GetPaperOrientation(), 1);
    EXPECT_NEAR(doc->GetPageWidth(), 4.25, 1e-9);
    EXPECT_NEAR(doc->GetPageHeight(), 5.5, 1e-9);
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 3u);
    const double u = doc->GetDrawingUnit();
    CPoint3D low, high;
    made[0]->GetExtents(low, high);
    EXPECT_NEAR(low.x / u, 0.5, 0.05);
    EXPECT_NEAR(low.y / u, 1.0, 0.05);
    EXPECT_NEAR(high.x / u, 3.75, 0.05);
    EXPECT_NEAR(high.y / u, 4.5, 0.05);
    ASSERT_EQ(made[1]->GetTypeCode(), kTextArtType);
    made[1]->GetExtents(low, high);
    EXPECT_NEAR(low.x / u, 0.5, 1e-6);
    EXPECT_NEAR(low.y / u, 9.75, 1e-6);
    made[2]->GetExtents(low, high);
    EXPECT_NEAR(low.x / u, -2.5, 0.05);
    EXPECT_NEAR(high.y / u, 3.25, 0.05);
}

// Back to the first page and Next again: the card's pages follow it once,
// not twice, and a certificate chosen instead takes their place.
TEST_F(CardWizardWindow, ChoosingAgainReplacesThePagesBehindTheFirst)
{
    Wizard([](CPropertySheet& sheet) {
        ClickItem(sheet, "Greeting Card");
        PressSheetButton(sheet, "Next >");
        EXPECT_EQ(sheet.GetPageCount(), 4);
        PressSheetButton(sheet, "< Back");
        PressSheetButton(sheet, "Next >");
        EXPECT_EQ(sheet.GetPageCount(), 4);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        PressSheetButton(sheet, "< Back");
        // A click shows the kind's preview; the keyboard moves the
        // selection without it.
        auto* first = dynamic_cast<card::CWizardKindPage*>(sheet.GetActivePage());
        ASSERT_TRUE(first);
        EXPECT_EQ(first->GetPreviewedKind(), 0);
        ClickItem(sheet, "Certificate");
        EXPECT_EQ(first->GetPreviewedKind(), 1);
        UserKeyInto(ListOf(sheet), Qt::Key_Left);
        EXPECT_EQ(ListOf(sheet)->currentRow(), 0);
        EXPECT_EQ(first->GetPreviewedKind(), 1);
        UserKeyInto(ListOf(sheet), Qt::Key_Right);
        ASSERT_EQ(ListOf(sheet)->currentRow(), 1);
        PressSheetButton(sheet, "Next >");
        EXPECT_EQ(sheet.GetPageCount(), 3);
        EXPECT_EQ(Items(sheet), (QStringList { "Good Idea!", "First Place!" }));
        PressSheetButton(sheet, "Cancel");
    });
    // Cancelled: the drawing as it was.
    EXPECT_TRUE(Entities().empty());
    EXPECT_EQ(doc->GetPageLayoutKind(), 0);
}

// The card printed: one Letter page; the front and back upright below the
// fold, the inside turned above it, so that "Hello" lies upside down at
// the middle of the upper half's left part, where a fold brings it up.
TEST_F(CardWizardWindow, TheCardPrintsOnOneSheetWithTheInsideTurned)
{
    if (!Have("pdfinfo") || !Have("pdftoppm"))
        GTEST_SKIP() << "poppler-utils is not installed";
    Wizard(&BirthdayCard);
    ASSERT_EQ(Entities().size(), 3u);
    const QString path = dir.path() + "/card.pdf";
    PrintTo(path);
    ASSERT_TRUE(QFile::exists(path));
    const QString info = RunTool("pdfinfo", { path });
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 612, 1.5);
    EXPECT_NEAR(size.captured(2).toDouble(), 792, 1.5);

    RunTool("pdftoppm",
        { "-r", "24", "-aaVector", "no", "-png", "-singlefile", path, dir.path() + "/card" });
    const QImage page = QImage(dir.path() + "/card.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    ExpectPicture(page, "ui/card_wizard_printed");

    RunTool("pdftoppm",
        { "-r", "96", "-aaVector", "no", "-png", "-singlefile", path, dir.path() + "/fine" });
    const QImage fine = QImage(dir.path() + "/fine.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(fine.isNull());
    const auto at = [](double inches) { return int(std::lround(inches * 96)); };
    // "Hello" at (0.5, 9.75) on the sheet centred on x = 0: unturned it
    // would lie 4.75-5.3 inches across and 1.1-1.25 inches down; turned
    // about the upper half's middle it lies 3.2-3.75 across, 4.25-4.4 down.
    EXPECT_TRUE(DarkIn(fine, QRect(at(3.2), at(4.22), at(0.55), at(0.2))));
    EXPECT_FALSE(DarkIn(fine, QRect(at(4.75), at(1.05), at(0.55), at(0.2))));
}

// File > New with "Show Wizard When New Document" on brings the wizard up on
// the new drawing; its check box turns the setting off at once, even when
// the wizard is cancelled, and the next New brings no wizard.
TEST_F(CardWizardWindow, NewDrawingBringsTheWizardWhileTheSettingIsOn)
{
    constexpr WORD kNew = 10227;
    frame->SetShowWizard(TRUE);
    int shown = 0;
    WhenModalShown(
        "Tessaly Wizard",
        [](QWidget* window) {
            CPropertySheet* sheet = SheetOf(window);
            ASSERT_TRUE(sheet);
            CPropertyPage* page = sheet->GetActivePage();
            ASSERT_TRUE(page);
            auto* check
                = dynamic_cast<CDialogControl*>(page->GetDlgItem(card::CWizardKindPage::IDC_SHOW));
            ASSERT_TRUE(check);
            auto* box = qobject_cast<QAbstractButton*>(check->GetControlWidget());
            ASSERT_TRUE(box);
            EXPECT_TRUE(box->isChecked());
            UserClick(box, QPoint(box->height() / 2, box->height() / 2));
            EXPECT_FALSE(box->isChecked());
            PressSheetButton(*sheet, "Cancel");
        },
        &shown);
    Command(kNew);
    for (int turn = 0; turn < 50 && shown == 0; ++turn)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(frame->GetShowWizard());

    // A wizard that came up all the same is counted and closed.
    int again = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&again] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (CPropertySheet* sheet = SheetOf(top); sheet && top->isVisible()) {
                ++again;
                sheet->EndDialog(IDCANCEL);
            }
    });
    watch.start();
    Command(kNew);
    LetTheLoopRun(20);
    watch.stop();
    EXPECT_EQ(again, 0);
}

} // namespace
