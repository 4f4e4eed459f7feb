// The main menu bar against the drawing's command table: every command a
// drawing answers can be chosen from a menu, and every item shows the key
// the main window's keyboard gives its command.
#include "commands/dispatch/command_map.h"
#include "frame/main_frame.h"
#include "platform/accel_template.h"
#include "platform/menu_template.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The menu bar while a drawing is active, and the bars' pop-up.
constexpr UINT kDrawingMenu = 3;
// Read only by the key check; the other checks concern commands that need an open drawing.
constexpr UINT kNoDrawingMenu = 2;
// This pop-up counts as a place to choose a command from, but the once-only check leaves it out,
// so a command may stand both here and in the drawing menu.
constexpr UINT kBarPopup = 4369;

// Ids the drawing answers that are not chosen by name: each group says why.
struct NotInMenus {
    // Both ends belong to the group; a single id is written twice, as in 10070, 10070.
    UINT first;
    UINT last;
    const char* why;
};
// Reasons several groups share.
constexpr const char* kKeys = "the keys of a running command: Enter, Esc, Space and F6, Shift+F6";
constexpr const char* kLayerBox = "the coordinate bar's layer box";
constexpr const char* kColourButtons = "the custom-colour buttons of the colour drop-downs";
constexpr const char* kPropertyLists = "the mirror drop-down lists of the property bar";
constexpr const char* kHandles = "the selection's handles: resize, slant and rotate by dragging";
constexpr const char* kDrags = "dragging, picking and window-selecting in the drawing";
constexpr const char* kPickUp = "attribute pick-up steps of the formatting commands";
constexpr const char* kPosted = "no name: steps the drawing, its views and programs post";
constexpr const char* kRibbons = "a command ribbon's or dialog's own step";
// Each group must hold at least one id the drawing answers, and none of its ids may stand in the
// drawing menu. Giving a listed command a menu item therefore means taking its id out of here,
// splitting the range if it lies inside one. The order of the groups does not matter, as the
// lookup scans them all.
constexpr NotInMenus kNotInMenus[] = {
    { 10070, 10070, kKeys },
    { 10073, 10073, kKeys },
    { 10205, 10206, kKeys },
    { 10989, 10992, "Alt and an arrow key nudge the selection" },
    { 6045, 6045, kLayerBox },
    { 10031, 10031, kLayerBox },
    { 10389, 10389, kLayerBox },
    { 10391, 10391, kLayerBox },
    { 6147, 6147, "the info box's own close button" },
    { 10004, 10008,
        "aliases of Cut, Copy, Paste, Undo and Redo; the menu has the framework's ids" },
    { 10387, 10387, "the alias of Close (57602), which the menu has" },
    { 10132, 10132, "the continuation of Merge (10043), which the menu has" },
    { 10054, 10055, "Zoom In and Out without a point; the menu's zoom at a clicked point" },
    { 10940, 10940, "the zoom ribbon's own Zoom and Zoom Window" },
    { 10944, 10944, "the zoom ribbon's own Zoom and Zoom Window" },
    { 10329, 10329, "the completion of Zoom with the static zoom setting" },
    { 10230, 10293, "the cells of the colour palette bar" },
    { 10036, 10036, kColourButtons },
    { 10538, 10540, kColourButtons },
    { 10916, 10917, "the fill buttons of the property bar's fill drop-down" },
    { 15436, 15436, "the fill-effects button of the fill drop-down; the menu has 10988" },
    { 10931, 10931, kPropertyLists },
    { 10941, 10943, kPropertyLists },
    { 10968, 10968, kPropertyLists },
    { 11212, 11212, kPropertyLists },
    { 11172, 11183, "the arrow-head drop-down of the line-style bar" },
    { 10053, 10053, "the buttons of the line-attribute dialog" },
    { 10061, 10062, "the buttons of the line-attribute dialog" },
    { 10591, 10596, "the pick buttons of the dimension style pages and ribbons" },
    { 34001, 34009, "the Lighting pop-up and the light-position buttons of the Text Art dialog" },
    { 10487, 10510, kHandles },
    { 10902, 10903, kHandles },
    { 10907, 10910, kHandles },
    { 10160, 10160, kHandles },
    { 10382, 10382, kHandles },
    { 10341, 10341, kDrags },
    { 10344, 10344, kDrags },
    { 10168, 10170, kDrags },
    { 10223, 10223, kDrags },
    { 10157, 10158, kDrags },
    { 10417, 10418, kDrags },
    { 10022, 10022, kPickUp },
    { 10032, 10032, kPickUp },
    { 10085, 10085, kPickUp },
    { 10319, 10319, kPickUp },
    { 10122, 10122, kRibbons },
    { 10520, 10520, kRibbons },
    { 10626, 10626, kRibbons },
    { 10628, 10628, kRibbons },
    { 10679, 10679, kRibbons },
    { 10762, 10764, kRibbons },
    { 10795, 10796, kRibbons },
    { 15420, 15420, kRibbons },
    { 15435, 15435, kRibbons },
    { 10867, 10867, kRibbons },
    { 10708, 10708, "an Options page other dialogs open" },
    { 10726, 10726, "the depth pop-up's Customize item, which does nothing" },
    { 10476, 10476, "the welding step of Optimize Cutter Path" },
    { 10159, 10159, "the command line's typed commands" },
    { 10700, 10700, kPosted },
    { 10009, 10009, kPosted },
    { 10027, 10027, kPosted },
    { 10037, 10037, kPosted },
    { 10049, 10049, kPosted },
    { 10087, 10087, kPosted },
    { 10103, 10103, kPosted },
    { 10214, 10214, kPosted },
    { 10124, 10124, kPosted },
    { 10361, 10361, kPosted },
    { 10370, 10370, kPosted },
    { 10402, 10402, kPosted },
    { 10521, 10521, kPosted },
    { 11500, 11999, "the user's program and executable menus, built from the menu file" },
    { 12000, 12499, "the user's symbol menus, built from the menu file" },
    { 25000, 26999, "files the user bound to keys and menu items" },
};

// Both ends are inclusive: 10989 to 10992 are excepted by the group of the arrow keys, while 10993
// falls in no group and must be in a menu.
bool IsExcepted(UINT id)
{
    for (const NotInMenus& group : kNotInMenus)
        if (id >= group.first && id <= group.last)
            return true;
    return false;
}

// One choosable item of a menu, flattened out of its pop-ups. The path also ends with the item's
// own full text, so a message can name the item by itself.
struct MenuItem {
    UINT id;
    CString label;
    CString key; // after the tab; empty without one
    std::string path; // the pop-ups above it, for messages
};

// Walks the tree depth first and appends to the list in menu order. An item "&Undo\tCtrl+Z" under
// "&Edit" has its tab at index 5, which gives the label "&Undo", the key "Ctrl+Z" and a path that
// starts with "&Edit > ".
void Collect(
    const std::vector<MenuItemTemplate>& items, const std::string& path, std::vector<MenuItem>& out)
{
    for (const MenuItemTemplate& item : items) {
        // A pop-up only leads to further items, so its contents are collected but it gets no entry
        // of its own.
        if (item.flags & MF_POPUP) {
            Collect(item.items, path + item.text.GetString() + " > ", out);
            continue;
        }
        // A separator chooses nothing; its id would otherwise be compared as if it were a command.
        if (item.flags & MF_SEPARATOR)
            continue;
        const int tab = item.text.Find('\t');
        out.push_back({ item.id, tab < 0 ? item.text : item.text.Left(tab),
            tab < 0 ? CString() : item.text.Mid(tab + 1), path + item.text.GetString() });
    }
}

// A menu that cannot be loaded gives an empty list and no failure here, so a caller that loops
// over the result would check nothing.
std::vector<MenuItem> ItemsOf(UINT menu)
{
    std::vector<MenuItem> items;
    if (const std::optional<MenuTemplate> parsed = LoadMenuTemplate(menu))
        Collect(parsed->items, "", items);
    return items;
}

TEST(MainMenu, EveryCommandTheDrawingAnswersCanBeChosenFromAMenu)
{
    std::set<UINT> inMenus;
    for (UINT menu : { kDrawingMenu, kBarPopup })
        for (const MenuItem& item : ItemsOf(menu))
            inMenus.insert(item.id);
    // Stops early when neither menu gave an item, instead of listing nearly every command as
    // missing.
    ASSERT_FALSE(inMenus.empty());

    std::ostringstream missing;
    int count = 0;
    for (const DocCommandRow& row : GetDocumentCommandRows()) {
        // Rows of other kinds are not commands to be chosen, so they need no menu item.
        if (row.kind != DocEntryKind::Command && row.kind != DocEntryKind::CommandWithResult)
            continue;
        // A row may answer a whole range of ids, and each id in it needs its own menu item or
        // exception.
        for (UINT id = row.firstId; id <= row.lastId; ++id) {
            if (inMenus.count(id) || IsExcepted(id))
                continue;
            // Missing ids are gathered so that one failure lists them all. An id answered by two
            // rows is listed and counted twice.
            missing << ' ' << id;
            ++count;
        }
    }
    EXPECT_EQ(count, 0) << "not in any menu:" << missing.str();
}

// Keeps the exception table from going stale: it fails when a group no longer matches a command,
// or when one of its ids has gained an item in the drawing menu.
TEST(MainMenu, EveryExceptionIsACommandTheDrawingAnswersAndNoMenuHolds)
{
    std::set<UINT> inMenus;
    for (const MenuItem& item : ItemsOf(kDrawingMenu))
        inMenus.insert(item.id);
    for (const NotInMenus& group : kNotInMenus) {
        bool answered = false;
        // One answered id is enough for the group, and the search ends there; wide ranges such as
        // 25000 to 26999 need not be answered throughout.
        for (UINT id = group.first; id <= group.last && !answered; ++id)
            answered = FindDocumentCommandRow(id, DocEntryKind::Command) != nullptr;
        EXPECT_TRUE(answered) << group.first << "-" << group.last << ": " << group.why;
        // Unlike the search above, this covers the whole range, since a single id found in the
        // menu already contradicts the stated reason.
        for (UINT id = group.first; id <= group.last; ++id)
            EXPECT_EQ(inMenus.count(id), 0u) << id << " is in a menu: " << group.why;
    }
}

TEST(MainMenu, EachCommandStandsInTheDrawingMenuOnce)
{
    std::map<UINT, std::string> seen;
    for (const MenuItem& item : ItemsOf(kDrawingMenu)) {
        // Inserting does not replace an existing entry, so on a repeated id the map still holds
        // the first path and the message can name both places.
        const auto [it, added] = seen.emplace(item.id, item.path);
        EXPECT_TRUE(added) << item.id << ": " << it->second << " and " << item.path;
    }
}

// The key text of each item is the one the frame writes from the main
// window's keyboard: the key of the first entry for its command, or none.
TEST(MainMenu, EveryItemShowsTheKeyOfItsCommand)
{
    const std::optional<std::vector<ACCEL>> keys = LoadAcceleratorTable("IDR_ACCELERATOR1");
    ASSERT_TRUE(keys);
    std::map<UINT, CString> keyOf;
    // The first entry for a command wins, because a later insert with the same id is ignored. If a
    // command had Ctrl+Z and then a second key, Ctrl+Z would be the text expected in the menu.
    for (const ACCEL& entry : *keys)
        keyOf.emplace(entry.cmd, CMainFrame::AccelKeyText(entry));

    for (UINT menu : { kDrawingMenu, kNoDrawingMenu, kBarPopup }) {
        for (const MenuItem& item : ItemsOf(menu)) {
            const auto key = keyOf.find(item.id);
            // The comparison works both ways: an item whose command has a key must show exactly
            // that text, and one without a key must show nothing after its label.
            EXPECT_EQ(item.key, key == keyOf.end() ? CString() : key->second)
                << "menu " << menu << ": " << item.path;
        }
    }
}

} // namespace
