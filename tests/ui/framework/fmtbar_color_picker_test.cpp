// The colour button and its popup, clicked as a person clicks them: what the
// owner hears, which colour the button ends with, where the popup opens.
#include "platform/dialog_controls.h"
#include "ui/framework/color_picker.h"
#include "wnd_test_support.h"

#include "../../support/user_input.h"

#include <QTest>
#include <QWidget>

#include <ostream>
#include <vector>

namespace {

// Entry e of the table is (e, 2e, 3e): each cell's colour tells its entry.
COLORREF TableColour(int entry)
{
    // The high byte 2 is the one PALETTERGB sets, so a table colour cannot equal a plain RGB
    // value. The largest entry tested is 77, and 3 * 77 = 231 still fits a byte.
    return 0x02000000 | RGB(BYTE(entry), BYTE(2 * entry), BYTE(3 * entry));
}

struct Heard {
    UINT message;
    COLORREF colour;
    LPARAM id;
    // Lets whole lists of messages be compared at once, so that their order and number are checked
    // too.
    friend bool operator==(const Heard&, const Heard&) = default;
};
// Switches back to decimal after the colour; otherwise the id would print in hexadecimal as well.
[[maybe_unused]] void PrintTo(const Heard& h, std::ostream* os)
{
    *os << "{" << h.message << ", " << std::hex << h.colour << std::dec << ", " << h.id << "}";
}

// The button's parent: every colour message it hears.
class Listener : public CWnd {
public:
    std::vector<Heard> heard;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message numbers are read from a struct at run time, so they cannot be case labels
        // and are compared one by one.
        const ColorPickerMessages& m = GetColorPickerMessages();
        if (message == m.dropDown || message == m.closeUp || message == m.selectionEndOK
            || message == m.selectionEndCancel || message == m.moreColor
            || message == m.selectionChange) {
            // wParam carries the colour and lParam the id of the control or popup that sent it.
            heard.push_back({ message, COLORREF(wParam), lParam });
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Shared by all tests and not reset by the fixture, so a test that reaches the chooser has to set
// this first.
bool s_chooserAccepts = false;
COLORREF s_chooserColour = 0;
COLORREF s_chooserStart = 0;
// Stands in for the custom colour dialog, and notes the colour it was opened with. On a refusal it
// leaves the chosen colour untouched.
bool FakeChooser(COLORREF initial, CWnd*, COLORREF& chosen)
{
    s_chooserStart = initial;
    if (!s_chooserAccepts)
        return false;
    chosen = s_chooserColour;
    return true;
}

class ColorButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table and the chooser are replaced before the button exists, so no popup opens with
        // the real ones.
        SetColorTableSource(TableColour);
        SetCustomColorChooser(FakeChooser);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            CRect(100, 100, 400, 300), nullptr, 0));
        // 77 is the button's id, which comes back as the id in each message the parent hears.
        ASSERT_TRUE(button.Create("", WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 90, 30), &parent, 77));
        // The starting colour, which the drop-down message reports and a cancel has to give back.
        button.SetColor(RGB(1, 2, 3));
        ProcessPending();
    }
    void TearDown() override
    {
        SetColorTableSource(nullptr);
        SetCustomColorChooser(nullptr);
        // Lets events left over from a closing popup run while the button and its parent still
        // exist; the members are destroyed only after TearDown.
        ProcessPending();
    }

    // Clicks the button and gives back the popup it opened.
    CColorPopup* Open()
    {
        test_support::UserClick(button.GetWidget(), QPoint(5, 5));
        ProcessPending();
        // Null when no popup opened. The pointer is good only until a choice or a cancel closes
        // the popup.
        return button.GetPopup();
    }
    void ClickChild(CColorPopup* popup, UINT id)
    {
        CWnd* child = popup->GetDlgItem(int(id));
        ASSERT_NE(child, nullptr);
        auto* control = dynamic_cast<CDialogControl*>(child);
        // A dialog control has a widget of its own that takes the click; other windows are clicked
        // on their main widget.
        test_support::UserClick(
            control ? control->GetControlWidget() : child->GetWidget(), QPoint(4, 4));
        ProcessPending();
    }

    // Declared before the button, so it is destroyed after it.
    Listener parent;
    CColorButton button;
    const ColorPickerMessages& m = GetColorPickerMessages();
};

TEST_F(ColorButtonTest, ChoosingACellColoursTheButtonAndTellsTheParent)
{
    CColorPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(button.IsPopupOpen());
    // Opening alone sends one message, which sets apart what the choice adds later.
    ASSERT_EQ(parent.heard.size(), 1u);
    EXPECT_EQ(parent.heard[0], (Heard { m.dropDown, RGB(1, 2, 3), 77 }));
    // Column 1, row 2 is cell 10, table entry 12.
    const CSize cell = popup->GetGrid().GetCellSize();
    // Cells are numbered down the columns, eight to each: 1 * 8 + 2 = 10. The click lands in the
    // middle of that cell, one and a half cells across and two and a half down.
    test_support::UserClick(
        popup->GetGrid().GetWidget(), QPoint(cell.cx + cell.cx / 2, 2 * cell.cy + cell.cy / 2));
    ProcessPending();
    const COLORREF chosen = TableColour(12);
    EXPECT_EQ(button.GetColor(), chosen);
    EXPECT_FALSE(button.IsPopupOpen());
    EXPECT_EQ(button.GetPopup(), nullptr) << "the popup closes itself";
    // The close-up message comes before the choice, and it already carries the new colour.
    EXPECT_EQ(parent.heard,
        (std::vector<Heard> { { m.dropDown, RGB(1, 2, 3), 77 }, { m.closeUp, chosen, 77 },
            { m.selectionEndOK, chosen, 77 } }));
}

TEST_F(ColorButtonTest, NoFillReportsMinusOne)
{
    // Set before opening, because the popup is built with either the no-fill or the more-colours
    // button showing.
    button.SetNoFillOption(TRUE);
    CColorPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->GetDlgItem(kMoreColorsId)->IsWindowVisible());
    ClickChild(popup, kNoFillId);
    EXPECT_EQ(button.GetColor(), kNoFillColor);
    ASSERT_FALSE(parent.heard.empty());
    EXPECT_EQ(parent.heard.back(), (Heard { m.selectionEndOK, kNoFillColor, 77 }));
}

struct MoreCase {
    const char* name;
    bool accepts;
    COLORREF expected;
};
[[maybe_unused]] void PrintTo(const MoreCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColorButtonMoreTest : public ColorButtonTest,
                            public ::testing::WithParamInterface<MoreCase> { };

// The popup reports the custom dialog's outcome as "more colour" either way,
// the initial colour when the dialog was cancelled.
TEST_P(ColorButtonMoreTest, MoreColorsReportsTheDialogsColourOrTheInitialOne)
{
    s_chooserAccepts = GetParam().accepts;
    s_chooserColour = RGB(9, 8, 7);
    CColorPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    // The owner of a popup hears the outcome itself: watch the button's.
    ClickChild(popup, kMoreColorsId);
    ProcessPending();
    // The chooser opens on the button's present colour, in both outcomes.
    EXPECT_EQ(s_chooserStart, RGB(1, 2, 3));
    EXPECT_EQ(button.GetColor(), GetParam().expected);
    ASSERT_GE(parent.heard.size(), 2u);
    // The button passes a custom colour on as a choice, never as a cancel.
    EXPECT_EQ(parent.heard.back(), (Heard { m.selectionEndOK, GetParam().expected, 77 }));
    EXPECT_EQ(button.GetPopup(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ColorButtonMoreTest,
    ::testing::Values(
        MoreCase { "Accepted", true, RGB(9, 8, 7) }, MoreCase { "Cancelled", false, RGB(1, 2, 3) }),
    [](const auto& info) { return std::string(info.param.name); });

// What a popup says to its owner directly, by message.
class PopupOwner : public CWnd {
public:
    // Kept in order, so the test can demand that one message and no other arrived.
    std::vector<Heard> heard;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const ColorPickerMessages& m = GetColorPickerMessages();
        if (message == m.selectionEndOK || message == m.selectionEndCancel
            || message == m.moreColor) {
            heard.push_back({ message, COLORREF(wParam), lParam });
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The popup is opened without a button here, because the button turns the more-colours message
// into a plain choice and so hides what the popup itself sends.
TEST_F(ColorButtonTest, APopupTellsItsOwnerTheKindAndCancelledMoreColorsIsNotACancel)
{
    PopupOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
        CRect(500, 100, 600, 200), nullptr, 0));
    s_chooserAccepts = false;
    // 7017 is passed in only to be recognised in the message. The popup closes itself after its
    // outcome, so the pointer is not used after the click.
    auto* popup = new CColorPopup(RGB(4, 5, 6), FALSE, &owner, 7017);
    ASSERT_TRUE(popup->Popup(510, 150));
    ProcessPending();
    ClickChild(popup, kMoreColorsId);
    ProcessPending();
    EXPECT_EQ(owner.heard, (std::vector<Heard> { { m.moreColor, RGB(4, 5, 6), 7017 } }));
    owner.DestroyWindow();
}

TEST_F(ColorButtonTest, EscInTheGridCancelsWithTheInitialColour)
{
    CColorPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    // The key goes to the grid's widget. Unlike a cancelled colour dialog, this ends in a real
    // cancel message, carrying the starting colour.
    test_support::UserKey(popup->GetGrid().GetWidget(), Qt::Key_Escape);
    ProcessPending();
    EXPECT_EQ(button.GetColor(), RGB(1, 2, 3));
    ASSERT_FALSE(parent.heard.empty());
    EXPECT_EQ(parent.heard.back(), (Heard { m.selectionEndCancel, RGB(1, 2, 3), 77 }));
    EXPECT_EQ(button.GetPopup(), nullptr);
}

struct PlaceCase {
    const char* name;
    CPoint at;
    // Counts only when there is no room below: the popup then opens above the owner, by this
    // height plus its own.
    int ownerHeight;
    CPoint expected;
};
[[maybe_unused]] void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

// Needs no window, since the position is worked out from the point, the screen and the height
// passed in.
class PopupPlaceTest : public ::testing::TestWithParam<PlaceCase> { };

TEST_P(PopupPlaceTest, StaysOnTheScreen)
{
    const CRect screen(0, 0, 800, 600);
    const PlaceCase& c = GetParam();
    EXPECT_EQ(CColorPopup::Place(c.at, screen, c.ownerHeight), c.expected);
}

// The popup is 130 wide and 175 high. At (750, 500) it would reach 880 and 675 on an 800 by 600
// screen, so it moves to 670 and 305. Each direction is corrected separately: with only the right
// edge crossed, y stays at 10.
INSTANTIATE_TEST_SUITE_P(Corners, PopupPlaceTest,
    ::testing::Values(PlaceCase { "Room", CPoint(100, 100), 20, CPoint(100, 100) },
        // Bottom right: moved left to the edge and opened above the owner.
        PlaceCase { "BottomRight", CPoint(750, 500), 20, CPoint(800 - 130, 500 - 20 - 175) },
        PlaceCase { "RightEdgeOnly", CPoint(700, 10), 20, CPoint(670, 10) },
        PlaceCase { "LeftOffScreen", CPoint(-30, 10), 20, CPoint(0, 10) }),
    [](const auto& info) { return std::string(info.param.name); });

struct EntryCase {
    int index;
    int entry;
};
[[maybe_unused]] void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << "cell " << c.index << " -> entry " << c.entry;
}
class GridEntryTest : public ::testing::TestWithParam<EntryCase> { };
// The entry is index / 8 * 10 + index % 8, so cell 8 jumps to entry 10, past 8 and 9, and the last
// cell, 63, gives 7 * 10 + 7 = 77.
TEST_P(GridEntryTest, CellsShowTheFirstEightOfEachTen)
{
    EXPECT_EQ(ColorGridEntry(GetParam().index), GetParam().entry);
}
// The cells on either side of the first jump, one inside the second column, and both ends of the
// grid.
INSTANTIATE_TEST_SUITE_P(Cells, GridEntryTest,
    ::testing::Values(EntryCase { 0, 0 }, EntryCase { 7, 7 }, EntryCase { 8, 10 },
        EntryCase { 10, 12 }, EntryCase { 63, 77 }),
    [](const auto& info) { return "Cell" + std::to_string(info.param.index); });

} // namespace
