// What the drawing's menus offer as the drawing changes, in the real
// window: items of commands that cannot work now show greyed and their keys
// do nothing; option items show their setting checked.
#include "../support/drawing_window.h"
#include "platform/menu.h"

#include <QAction>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr WORD kLine = 10025;
constexpr WORD kClock = 11195;
constexpr WORD kSlant = 10299;
constexpr WORD kObjectSelect = 10000;

// The pop-up of `menu` (or one below it) that holds `id`.
CMenu* PopupHolding(CMenu* menu, UINT id)
{
    const int count = int(menu->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        if (menu->GetMenuItemID(pos) == id)
            return menu;
        if (CMenu* sub = menu->GetSubMenu(pos))
            if (CMenu* found = PopupHolding(sub, id))
                return found;
    }
    return nullptr;
}

class MenuAvailability : public test_support::DrawingWindowTest {
protected:
    // The item's state as its pop-up shows it when it opens.
    UINT State(UINT id)
    {
        CMenu* bar = frame->GetMenu();
        CMenu* popup = bar ? PopupHolding(bar, id) : nullptr;
        EXPECT_TRUE(popup) << id << " is in no menu";
        if (!popup)
            return 0;
        frame->SendMessage(WM_INITMENUPOPUP, WPARAM(popup->GetSafeHmenu()), 0);
        return popup->GetMenuState(id, MF_BYCOMMAND);
    }
    bool Greyed(UINT id) { return (State(id) & MF_GRAYED) != 0; }
    bool Checked(UINT id) { return (State(id) & MF_CHECKED) != 0; }

    void DrawLine()
    {
        Command(kLine);
        Click(QPoint(300, 300));
        Click(QPoint(500, 400));
        Key(Qt::Key_Return);
        QApplication::processEvents();
    }
    // Clicks the left edge of an entity's box, half way up, which picks it.
    void PickByItsLeftEdge(CEntity& entity)
    {
        CPoint3D low, high;
        entity.GetExtents(low, high);
        Click(WidgetAt(CPoint3D(low.x, (low.y + high.y) / 2, 0.0)));
        QApplication::processEvents();
    }
};

// Print, Save, Save As, Select All and the two fits need something drawn.
TEST_F(MenuAvailability, AnEmptyDrawingGreysWhatNeedsAnEntity)
{
    const std::vector<WORD> needing = { 10017, 10019, 10020, 10133, 10063, 10384 };
    ASSERT_TRUE(Entities().empty());
    for (WORD id : needing) {
        EXPECT_TRUE(Greyed(id)) << id;
        const std::size_t shown = messages.requests().size();
        KeyCommand(id);
        QApplication::processEvents();
        EXPECT_EQ(doc->GetCurrentCommand(), kObjectSelect) << id;
        EXPECT_EQ(messages.requests().size(), shown) << id;
        EXPECT_FALSE(doc->HasSelection()) << id;
    }
    DrawLine();
    for (WORD id : needing)
        EXPECT_FALSE(Greyed(id)) << id;
}

// A clock picked as the entity whose handles show refuses Slant, though it
// is selected; a line does not.
TEST_F(MenuAvailability, AClockAsHandleEntityGreysSlant)
{
    Command(kClock);
    Click(QPoint(300, 300));
    Click(QPoint(380, 380));
    QApplication::processEvents();
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0]->GetTypeCode(), 44);
    PickByItsLeftEdge(*made[0]);
    ASSERT_TRUE(doc->HasSelection());
    ASSERT_EQ(doc->GetHitEntity(), made[0]);
    EXPECT_TRUE(Greyed(kSlant));
    const WORD running = doc->GetCurrentCommand();
    KeyCommand(kSlant);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentCommand(), running);
}

TEST_F(MenuAvailability, ALineAsHandleEntityOffersSlant)
{
    Command(kLine);
    Click(QPoint(300, 300));
    Click(QPoint(500, 300));
    Key(Qt::Key_Return);
    ASSERT_EQ(Entities().size(), 1u);
    PickByItsLeftEdge(*Entities()[0]);
    ASSERT_TRUE(doc->HasSelection());
    EXPECT_FALSE(Greyed(kSlant));
}

TEST_F(MenuAvailability, GradientFillIsCheckedForEveryGradientKind)
{
    for (int mode : { 0, 1, 2, 3, 101, 102 }) {
        app->currentFillMode = mode;
        EXPECT_EQ(Checked(10524), mode == 2 || mode == 101 || mode == 102) << mode;
    }
}

TEST_F(MenuAvailability, PageCommandsOnlyInCardMode)
{
    for (WORD id : { 10548, 10549, 10550 })
        EXPECT_TRUE(Greyed(id)) << id;
    doc->SetPageLayoutKind(4);
    doc->SetCardPage(2);
    for (WORD id : { 10548, 10549, 10550 }) {
        EXPECT_FALSE(Greyed(id)) << id;
        EXPECT_EQ(Checked(id), id == 10549) << id;
    }
}

// The colour palettes' own buttons in a drawing: the fill buttons, the
// Custom Color... buttons (the colour dialog) and Gradient Fill (the fill
// effects sheet) are offered.
struct PaletteButtonCase {
    WORD command; // the frame's command that pops the palette up
    UINT palette;
    UINT button;
    bool offered;
};
void PrintTo(const PaletteButtonCase& c, std::ostream* os)
{
    *os << c.palette << " button " << c.button;
}

class ColourPaletteButtons : public test_support::DrawingWindowTest,
                             public ::testing::WithParamInterface<PaletteButtonCase> { };

TEST_P(ColourPaletteButtons, OfferOnlyWhatIsBuilt)
{
    const PaletteButtonCase& c = GetParam();
    Command(c.command);
    CPaletteBar* palette = frame->GetColourPalette(c.palette);
    ASSERT_TRUE(palette && palette->IsWindowVisible());
    palette->OnUpdateCmdUI(frame, TRUE);
    const int index = palette->CommandToIndex(c.button);
    ASSERT_GE(index, 0);
    EXPECT_EQ(palette->GetButtonAction(index)->isEnabled(), c.offered);
    EXPECT_TRUE(messages.beeps().empty());
}

INSTANTIATE_TEST_SUITE_P(Palettes, ColourPaletteButtons,
    ::testing::Values(PaletteButtonCase { 10091, 4268, 10522, true },
        PaletteButtonCase { 10091, 4268, 10523, true },
        PaletteButtonCase { 10091, 4268, 10524, true },
        PaletteButtonCase { 10091, 4268, 10539, true },
        PaletteButtonCase { 11066, 4272, 10540, true }));

} // namespace
