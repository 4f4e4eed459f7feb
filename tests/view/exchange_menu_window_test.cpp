// File > Import and File > Export in a real main window: the formats the
// program reads and writes show enabled, DWG, which it neither reads nor
// writes, greyed, so that no export of it can seem to succeed.
#include "../support/drawing_window.h"

#include <gtest/gtest.h>

namespace {

using test_support::DrawingWindowTest;

CMenu* PopupHolding(CMenu* menu, UINT id)
{
    for (UINT pos = 0; pos < menu->GetMenuItemCount(); ++pos) {
        if (menu->GetMenuItemID(int(pos)) == id)
            return menu;
        if (CMenu* sub = menu->GetSubMenu(int(pos)))
            if (CMenu* found = PopupHolding(sub, id))
                return found;
    }
    return nullptr;
}

class ExchangeMenuWindow : public DrawingWindowTest {
protected:
    // Whether the item shows greyed when its pop-up drops down.
    bool Greyed(UINT id)
    {
        CMenu* bar = frame->GetMenu();
        CMenu* popup = bar ? PopupHolding(bar, id) : nullptr;
        EXPECT_TRUE(popup) << id << " is in no menu";
        if (!popup)
            return true;
        frame->SendMessage(WM_INITMENUPOPUP, WPARAM(popup->GetSafeHmenu()), 0);
        return (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }
};

TEST_F(ExchangeMenuWindow, OnlyTheFormatsThatAreBuiltShowEnabled)
{
    // The exports need something to write.
    CPoint3D line[2] = { CPoint3D(10, 10, 0), CPoint3D(200, 100, 0) };
    ASSERT_NE(NewEntity(1, line, 2), 0);
    // DXF, HPGL, XY and metafiles.
    for (UINT id : { 10331u, 10332u, 10066u, 10354u, 10340u, 10126u })
        EXPECT_FALSE(Greyed(id)) << id;
    // Import DWG, Export DWG.
    for (UINT id : { 10115u, 10116u })
        EXPECT_TRUE(Greyed(id)) << id;
}

} // namespace
