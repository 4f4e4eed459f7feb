// Page Setup of card drawings as a person uses it: File > Page Layout...,
// an entry of the size list, an orientation or a typed size, OK; what the
// drawing's page then is. The printer's paper is Letter.
#include "dialog_app_fixture.h"
#include "ui/dialogs/card/card_page_setup_dlg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QRadioButton>

namespace {

using namespace test_support;

[[maybe_unused]] const bool g_qt = RegisterQtEnvironment();

constexpr WORD kPageSetup = 10474;
using Dlg = CCardPageSetupDlg;

QWidget* ControlOf(CDialog& dialog, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(id));
    return control ? control->GetControlWidget() : nullptr;
}

// A click opens the list, a click on the entry takes it.
void Choose(CDialog& dialog, const QString& entry)
{
    auto* combo = qobject_cast<QComboBox*>(ControlOf(dialog, Dlg::IDC_SIZE));
    ASSERT_TRUE(combo);
    const int index = combo->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    UserClick(combo, combo->rect().center());
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list && list->isVisible());
    UserClick(list->viewport(), list->visualRect(list->model()->index(index, 0)).center());
    ASSERT_EQ(combo->currentIndex(), index);
}

QString Entry(CDialog& dialog)
{
    auto* combo = qobject_cast<QComboBox*>(ControlOf(dialog, Dlg::IDC_SIZE));
    return combo ? combo->currentText() : QString("(no list)");
}

void Press(CDialog& dialog, int id)
{
    QWidget* button = ControlOf(dialog, id);
    ASSERT_TRUE(button) << id;
    UserPressButton(button);
}

// The preview as the screen shows it (ten pixels an inch, centred): paper
// at `card` from the middle, the sheet's grey at `sheet`.
void ExpectPreview(CDialog& dialog, QPoint card, QPoint sheet)
{
    QWidget* preview = ControlOf(dialog, Dlg::IDC_PREVIEW);
    ASSERT_TRUE(preview);
    const QImage shown = ShownPicture(preview);
    const QPoint middle(shown.width() / 2, shown.height() / 2);
    EXPECT_EQ(shown.pixel(middle + card), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(middle + sheet), qRgb(192, 192, 192));
}

class CardPageWindow : public DialogAppTest {
protected:
    void PrepareApplication() override
    {
        m_hadPaper = qEnvironmentVariableIsSet("PAPERSIZE");
        m_paper = qgetenv("PAPERSIZE");
        qputenv("PAPERSIZE", "letter");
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
    // Page Setup with `act` on the dialog; it must end the dialog.
    void PageSetup(std::function<void(CDialog&)> act)
    {
        int seen = 0;
        WhenDialogShows(act, &seen);
        Command(kPageSetup);
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(ShownModalDialog(), nullptr);
    }
    void ExpectPage(int kind, int orientation, double width, double height)
    {
        EXPECT_EQ(doc->GetPageLayoutKind(), kind);
        EXPECT_EQ(doc->GetPaperOrientation(), orientation);
        EXPECT_NEAR(doc->GetPageWidth(), width, 1e-6);
        EXPECT_NEAR(doc->GetPageHeight(), height, 1e-6);
    }
    bool m_hadPaper = false;
    QByteArray m_paper;
};

// Side-Fold Card on Letter in portrait is a quarter of the sheet; Landscape
// chosen the next time turns the sheet first, and the card with it.
TEST_F(CardPageWindow, SideFoldOnLetterThenLandscape)
{
    doc->SetPaperOrientation(1);
    PageSetup([](CDialog& dialog) {
        EXPECT_EQ(Entry(dialog), "Printer Sheet Size");
        EXPECT_EQ(TextOf(dialog, Dlg::IDC_WIDTH), "8.5");
        Choose(dialog, "Side-Fold Card");
        EXPECT_EQ(TextOf(dialog, Dlg::IDC_WIDTH), "4.25");
        EXPECT_EQ(TextOf(dialog, Dlg::IDC_HEIGHT), "5.5");
        // The card in the sheet's lower right quarter, the rest grey.
        ExpectPreview(dialog, { 21, 27 }, { -21, -27 });
        Press(dialog, IDOK);
    });
    ExpectPage(4, 1, 4.25, 5.5);

    PageSetup([](CDialog& dialog) {
        EXPECT_EQ(Entry(dialog), "Side-Fold Card");
        Press(dialog, Dlg::IDC_LANDSCAPE);
        EXPECT_EQ(TextOf(dialog, Dlg::IDC_WIDTH), "5.5");
        EXPECT_EQ(TextOf(dialog, Dlg::IDC_HEIGHT), "4.25");
        ExpectPreview(dialog, { 27, 21 }, { -27, -21 });
        Press(dialog, IDOK);
    });
    ExpectPage(4, 2, 5.5, 4.25);
}

// A size typed into the fields chooses its entry and the page's kind with
// it, whether the field is left for the other one or Enter closes the
// dialog: a side-fold card given a size of its own is no longer one.
TEST_F(CardPageWindow, ATypedSizeSetsTheKindItMatches)
{
    doc->SetPaperOrientation(1);
    doc->SetPageLayoutKind(4);
    doc->SetPageSize(4.25, 5.5);
    PageSetup([](CDialog& dialog) {
        EXPECT_EQ(Entry(dialog), "Side-Fold Card");
        TypeInto(dialog, Dlg::IDC_WIDTH, "3.5");
        TypeInto(dialog, Dlg::IDC_HEIGHT, "2");
        TypeInto(dialog, Dlg::IDC_WIDTH, "3.5");
        EXPECT_EQ(Entry(dialog), "Business Card (3.5 x 2 in)");
        Press(dialog, IDOK);
    });
    ExpectPage(2, 1, 3.5, 2.0);

    doc->SetPageLayoutKind(4);
    doc->SetPageSize(4.25, 5.5);
    PageSetup([](CDialog& dialog) {
        TypeInto(dialog, Dlg::IDC_WIDTH, "4");
        PressEnter(dialog);
    });
    ExpectPage(1, 1, 4.0, 5.5);
}

// A business card keeps its size in both orientations; Cancel leaves the
// page as it was.
TEST_F(CardPageWindow, ABusinessCardKeepsItsSizeAndCancelChangesNothing)
{
    doc->SetPaperOrientation(1);
    doc->SetPageLayoutKind(2);
    doc->SetPageSize(3.5, 2.0);
    PageSetup([](CDialog& dialog) {
        EXPECT_EQ(Entry(dialog), "Business Card (3.5 x 2 in)");
        Press(dialog, Dlg::IDC_LANDSCAPE);
        EXPECT_EQ(TextOf(dialog, Dlg::IDC_WIDTH), "3.5");
        Press(dialog, IDOK);
    });
    ExpectPage(2, 2, 3.5, 2.0);

    PageSetup([](CDialog& dialog) {
        Choose(dialog, "Printer Sheet Size");
        Press(dialog, IDCANCEL);
    });
    ExpectPage(2, 2, 3.5, 2.0);
}

} // namespace
