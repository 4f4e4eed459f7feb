// The Edit Color dialog and the palette dialog, used as a person uses them
// in a running program.
#include "dialog_app_fixture.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"
#include "platform/global_memory.h"
#include "ui/dialogs/styles/edit_color_dlg.h"
#include "ui/dialogs/styles/palette_dlg.h"

#include <QFile>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <fstream>
#include <numeric>

namespace {

// Runs the two colour dialogs modally with simulated clicks and keys, then checks what they showed
// and returned. Each dialog test hands WhenDialogShows a callback before DoModal, since DoModal
// returns only after the callback has closed the dialog with Enter or Escape. The callback copies
// what it sees into locals, and the checks follow once the dialog has closed, with `seen` proving
// that the callback ran. The palette order tests need no dialog: they write a small text file and
// compare the table that ReadPaletteOrder makes of it.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

// The high byte 2 marks a COLORREF as palette-relative, so a colour with this flag never equals
// the plain RGB value of the same components.
constexpr COLORREF kPaletteFlag = 0x02000000;
constexpr WORD kUndo = 57643;

// Gives null both for an id the dialog lacks and for a control that is not a CDialogControl, so
// callers check one result for both cases.
QWidget* WidgetOf(CDialog& dialog, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(id));
    return control ? control->GetControlWidget() : nullptr;
}

// A click in a scroll bar's trough, before (`after` false) or after its
// thumb: a page step as a person takes it.
void ClickTrough(CDialog& dialog, int id, bool after)
{
    auto* bar = qobject_cast<QScrollBar*>(WidgetOf(dialog, id));
    ASSERT_NE(bar, nullptr);
    // The style works out the trough from this option alone. Range, page step and slider position
    // must all match the bar, or the rectangle would belong to a thumb lying somewhere else.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    const QRect page = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
        after ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage, bar);
    // With the thumb at an end there is no trough left on that side and the rectangle is empty. A
    // case must therefore start away from the end it steps towards.
    ASSERT_FALSE(page.isEmpty());
    test_support::UserClick(bar, page.center());
}

// The colour a swatch shows in its middle.
QRgb SwatchColour(CDialog& dialog, int id)
{
    QWidget* swatch = WidgetOf(dialog, id);
    if (!swatch)
        return 0;
    // The pixel comes with its alpha byte set. The mask drops it, so expected values are masked
    // the same way. A missing swatch gives 0, which is also black, so the tests use colours other
    // than black.
    const QImage picture = swatch->grab().toImage();
    return picture.pixel(picture.width() / 2, picture.height() / 2) & 0xFFFFFF;
}

class EditColorTest : public DialogAppTest { };

TEST_F(EditColorTest, OpensOnTheCurrentColourInBothSwatches)
{
    app->SetCurrentColor(PaletteColor(255, 128, 0));
    std::string red, green, blue;
    QRgb shownNew = 0, shownCurrent = 0;
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& dialog) {
            red = TextOf(dialog, CEditColorDlg::IDC_RED);
            green = TextOf(dialog, CEditColorDlg::IDC_GREEN);
            blue = TextOf(dialog, CEditColorDlg::IDC_BLUE);
            shownNew = SwatchColour(dialog, CEditColorDlg::IDC_NEW);
            shownCurrent = SwatchColour(dialog, CEditColorDlg::IDC_CURRENT);
            PressEscape(dialog);
        },
        &seen);
    // Built with 0, the dialog starts from the application's current colour set above. The other
    // tests pass a colour and start from that one.
    CEditColorDlg dialog(0);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Stops here if the callback never ran, because the strings below would then be empty for the
    // wrong reason.
    ASSERT_EQ(seen, 1);
    EXPECT_EQ(red, "255");
    EXPECT_EQ(green, "128");
    EXPECT_EQ(blue, "0");
    EXPECT_EQ(shownNew, qRgb(255, 128, 0) & 0xFFFFFF);
    EXPECT_EQ(shownCurrent, shownNew);
}

// A page step moves the component by 64 and stops at the ends.
struct PageCase {
    const char* name;
    BYTE green;
    // True clicks the trough after the thumb, false the one before it.
    bool right;
    // The text expected in the green field; the test also parses it as the number for the swatch
    // and the result.
    const char* shown;
};
// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditColorPages : public EditColorTest, public ::testing::WithParamInterface<PageCase> { };

TEST_P(EditColorPages, ClickInTheTroughStepsAPage)
{
    const PageCase& c = GetParam();
    std::string shown;
    QRgb swatch = 0;
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& dialog) {
            ClickTrough(dialog, CEditColorDlg::IDC_GREEN_BAR, c.right);
            shown = TextOf(dialog, CEditColorDlg::IDC_GREEN);
            swatch = SwatchColour(dialog, CEditColorDlg::IDC_NEW);
            PressEnter(dialog);
        },
        &seen);
    CEditColorDlg dialog(PaletteColor(10, c.green, 30));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(seen, 1);
    const int expected = std::stoi(c.shown);
    EXPECT_EQ(shown, c.shown);
    // Red 10 and blue 30 must come through unchanged, since only the green bar was clicked.
    EXPECT_EQ(swatch, qRgb(10, expected, 30) & 0xFFFFFF);
    EXPECT_EQ(dialog.m_colour, PaletteColor(10, BYTE(expected), 30));
}

// 200 + 64 = 264 is held at 255, 50 - 64 = -14 is held at 0, and 100 + 64 = 164 is a full step
// inside the range.
INSTANTIATE_TEST_SUITE_P(Steps, EditColorPages,
    ::testing::Values(PageCase { "RightFrom200", 200, true, "255" },
        PageCase { "LeftFrom50", 50, false, "0" }, PageCase { "RightFrom100", 100, true, "164" }),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST_F(EditColorTest, AComponentOutOfRangeShowsTheMessageAndKeepsItsValue)
{
    std::string shown;
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& dialog) {
            TypeInto(dialog, CEditColorDlg::IDC_RED, "300");
            // Tab leaves the field, which is when the 300 is refused. The text is read before
            // Enter, so it shows that the field itself went back to 40, not just the result.
            test_support::UserKeyInto(EditOf(dialog, CEditColorDlg::IDC_RED), Qt::Key_Tab);
            shown = TextOf(dialog, CEditColorDlg::IDC_RED);
            PressEnter(dialog);
        },
        &seen);
    CEditColorDlg dialog(PaletteColor(40, 50, 60));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(seen, 1);
    ASSERT_FALSE(messages.requests().empty());
    EXPECT_EQ(messages.requests().front().text, CString("Please enter a number between 0 and 255"));
    EXPECT_EQ(shown, "40");
    EXPECT_EQ(dialog.m_colour, PaletteColor(40, 50, 60));
}

TEST_F(EditColorTest, TheResultIsAlwaysPaletteRelative)
{
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& dialog) {
            TypeInto(dialog, CEditColorDlg::IDC_BLUE, "7");
            PressEnter(dialog);
        },
        &seen);
    // The start colour has no palette flag, yet the result must carry it. No Tab comes between
    // typing and Enter, so OK alone has to take up the 7.
    CEditColorDlg dialog(RGB(10, 20, 30));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(seen, 1);
    EXPECT_EQ(dialog.m_colour, kPaletteFlag | RGB(10, 20, 7));
}

// The palette order file ----------------------------------------------------

class PaletteOrderFile : public ::testing::Test {
protected:
    std::string Write(const char* text)
    {
        const std::string path = (dir.path() + "/KDPAL32.DAT").toStdString();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a reader gets the path.
        std::ofstream(path) << text;
        return path;
    }
    static std::array<BYTE, 256> Identity()
    {
        std::array<BYTE, 256> order;
        // The 256 values 0 to 255 just fill a BYTE; the counter wraps to 0 only after the last one
        // is stored.
        std::iota(order.begin(), order.end(), BYTE(0));
        return order;
    }
    QTemporaryDir dir;
};

TEST_F(PaletteOrderFile, WithoutAFileEachCellShowsItsOwnEntry)
{
    EXPECT_EQ(ReadPaletteOrder((dir.path() + "/none.dat").toStdString()), Identity());
}

TEST_F(PaletteOrderFile, TheNumbersNameTheEntriesCellByCell)
{
    // Cell n is given entry 255 - n, so cell 17 must show entry 238. A reversed table cannot be
    // mistaken for the default order.
    std::string text;
    for (int n = 0; n < 256; ++n)
        text += std::to_string(255 - n) + "\n";
    const std::array<BYTE, 256> order = ReadPaletteOrder(Write(text.c_str()));
    EXPECT_EQ(order[0], 255);
    EXPECT_EQ(order[17], 238);
    EXPECT_EQ(order[255], 0);
}

TEST_F(PaletteOrderFile, ANumberOutsideTheTableRefusesTheFile)
{
    // One bad number discards the whole file: the valid 5 and 6 before the 256 are not kept
    // either.
    EXPECT_EQ(ReadPaletteOrder(Write("5\n6\n256\n7\n")), Identity());
    EXPECT_EQ(ReadPaletteOrder(Write("5\n-1\n")), Identity());
}

TEST_F(PaletteOrderFile, AShortFileLeavesTheRestInTheirOwnOrder)
{
    std::array<BYTE, 256> expected = Identity();
    expected[0] = 200;
    expected[1] = 9;
    EXPECT_EQ(ReadPaletteOrder(Write("200\n9\n")), expected);
    // Blanks separate numbers as well as line ends do. Reading stops at the word, so the 4 behind
    // it is ignored and cell 2 keeps entry 2, but the numbers before it still count.
    EXPECT_EQ(ReadPaletteOrder(Write("200 9 junk 4\n")), expected);
}

// The palette dialog ---------------------------------------------------------

class PaletteDialogTest : public DialogAppTest {
protected:
    // The table holds three bytes per entry, red first, so entry 17 starts at byte 51. The colour
    // is built before the unlock, and the flag is added because the dialog's colours carry it.
    COLORREF Entry(int index) const
    {
        HGLOBAL table = frame->GetPaletteTable();
        const auto* bytes = static_cast<const BYTE*>(GlobalLock(table));
        const COLORREF colour
            = RGB(bytes[index * 3], bytes[index * 3 + 1], bytes[index * 3 + 2]) | kPaletteFlag;
        GlobalUnlock(table);
        return colour;
    }
    QListWidget* Cells(CDialog& dialog)
    {
        return qobject_cast<QListWidget*>(WidgetOf(dialog, CPaletteDlg::IDC_CELLS));
    }
    // A click on cell `n` of the grid.
    void ClickCell(CDialog& dialog, int n)
    {
        QListWidget* list = Cells(dialog);
        ASSERT_NE(list, nullptr);
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the list widget around it.
        const QRect cell = list->visualItemRect(list->item(n));
        test_support::UserClick(list->viewport(), cell.center());
    }
    // Makes a black line on `layer` and returns its id. The tests give each line its own `y` to
    // keep them apart.
    int Line(BYTE layer, double y)
    {
        CPoint3D points[2] = { CPoint3D(0, y, 0), CPoint3D(50, y, 0) };
        const int id = NewEntity(kLineType, points, 2);
        doc->GetEntity(id)->SetLayer(layer);
        doc->SetEntityColor(id, PaletteColor(0, 0, 0));
        return id;
    }
};

TEST_F(PaletteDialogTest, AnOrderFileStartingWith255ShowsEntry255InTheFirstCell)
{
    // The file must be there before the dialog reads it. It has a single number, so only the first
    // cell is redirected and the second still shows entry 1.
    std::ofstream(PaletteOrderFilePath()) << "255\n";
    std::uintptr_t first = 0, second = 0;
    int chosen = -1;
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& dialog) {
            auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(CPaletteDlg::IDC_CELLS));
            // A cell's item data is its colour, not its entry number, hence the comparison with
            // Entry() below.
            first = list->GetItemData(0);
            second = list->GetItemData(1);
            ClickCell(dialog, 0);
            PressEnter(dialog);
        },
        &seen);
    CPaletteDlg dialog(frame);
    dialog.m_purpose = CPaletteDlg::kGradientStart;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    chosen = dialog.GetChosenIndex();
    ASSERT_EQ(seen, 1);
    EXPECT_EQ(first, Entry(255));
    EXPECT_EQ(second, Entry(1));
    // The index returned is the palette entry and not the cell's position: a click on cell 0 gives
    // 255.
    EXPECT_EQ(chosen, 255);
    EXPECT_EQ(dialog.GetChosenColor(), Entry(255));
}

TEST_F(PaletteDialogTest, SetColorRecoloursTheChosenLayersAsOneUndoStep)
{
    const int one = Line(1, 0), two = Line(2, 10), three = Line(3, 20);
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& dialog) {
            ClickCell(dialog, 17);
            PressEnter(dialog);
        },
        &seen);
    CPaletteDlg dialog(frame);
    dialog.m_purpose = CPaletteDlg::kLayerColor;
    // Layer 2 is left out, so its line shows that layers not chosen keep their colour.
    dialog.m_layers = { 1, 3 };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(seen, 1);
    EXPECT_EQ(doc->GetEntityColor(one), Entry(17));
    EXPECT_EQ(doc->GetEntityColor(three), Entry(17));
    EXPECT_EQ(doc->GetEntityColor(two), PaletteColor(0, 0, 0));

    // A single Undo must bring back both recoloured lines. Were each layer its own step, one of
    // them would keep the new colour.
    Command(kUndo);
    QApplication::processEvents();
    std::vector<COLORREF> colours;
    // Colours are gathered from the entities now in the drawing, so the comparison also demands
    // that all three lines are still there: the Undo must not reach back to their creation.
    for (CEntity* entity : Entities())
        colours.push_back(entity->GetColor());
    EXPECT_EQ(colours, std::vector<COLORREF>(3, PaletteColor(0, 0, 0)));
}

} // namespace
