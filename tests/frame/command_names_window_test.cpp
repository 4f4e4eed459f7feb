// The shipped command-name file against the program's commands: every
// command the running program answers, or offers on a menu, has its symbol
// in ZTCMD.INI, and every id the file names is one of those.
#include "../support/drawing_window.h"
#include "geometry/command_names.h"
#include "platform/menu_template.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using test_support::DrawingWindowTest;

// Ids that are no command of their own: slots, whose work is set while the
// program runs, so that no name in the file can say what they do, and the
// drop-down buttons of bars, whose notifications the view answers.
struct Slots {
    UINT first;
    UINT last;
    const char* why;
};
constexpr Slots kSlots[] = {
    { 1091, 1091, "the format bar's drop-down button, which the view answers" },
    { 3304, 3343, "the close boxes of the user's toolboxes" },
    { 10631, 10670, "the user's toolboxes, shown and hidden by number" },
    { 4368, 4368, "the titles of the view's context menu" },
    { 7017, 7017, "the property bar's drop-down button, which the view answers" },
    { 11500, 12499, "the program and symbol items of the user's own menus" },
    { 25000, 25000, "a file bound to a key or menu item" },
    { 25500, 25500, "a file bound to a key or menu item" },
    { 26500, 26500, "a file bound to a key or menu item" },
    { 57616, 57631, "the recent files of the File menu" },
    { 65280, 65535, "the window list of the Window menu" },
};

bool IsSlot(UINT id)
{
    for (const Slots& slot : kSlots)
        if (id >= slot.first && id <= slot.last)
            return true;
    return false;
}

void CollectMenuIds(const std::vector<MenuItemTemplate>& items, std::set<UINT>& ids)
{
    for (const MenuItemTemplate& item : items) {
        CollectMenuIds(item.items, ids);
        if (item.id != 0 && !(item.flags & MF_POPUP))
            ids.insert(item.id);
    }
}

std::vector<std::string> Keys(const char* section, const char* file)
{
    std::vector<std::string> keys;
    const CString text = GetPrivateProfileString(section, nullptr, "", file);
    const char* at = text.GetString();
    for (int i = 0; i < text.GetLength(); i += int(std::strlen(at + i)) + 1)
        if (at[i])
            keys.emplace_back(at + i);
    return keys;
}

class CommandNamesWindowTest : public DrawingWindowTest {
protected:
    // What the running program answers, from the drawing's view up to the
    // application, and what its menus offer.
    std::set<UINT> KnownCommands()
    {
        std::set<UINT> ids;
        for (UINT id = 1; id <= 0xFFFF; ++id) {
            AFX_CMDHANDLERINFO info;
            if (frame->OnCmdMsg(id, CN_COMMAND, nullptr, &info))
                ids.insert(id);
        }
        for (const CString& name : MenuTemplateNames())
            if (auto menu = LoadMenuTemplate(name.GetString()))
                CollectMenuIds(menu->items, ids);
        return ids;
    }
};

TEST_F(CommandNamesWindowTest, TheFileNamesEveryCommandTheProgramKnowsAndNoOther)
{
    const std::string shipped = std::string(TESSALY_SOURCE_DIR) + "/resources/ZTCMD.INI";
    const std::set<UINT> known = KnownCommands();
    ASSERT_GT(known.size(), 500u);
    for (UINT id : known) {
        if (IsSlot(id))
            continue;
        char symbol[kCommandNameSize] = {};
        EXPECT_EQ(GetCommandMacroName(WORD(id), symbol, 1, shipped.c_str()), 1)
            << id << " has no symbol";
        EXPECT_EQ(LookupCommandId(symbol, 1, shipped.c_str()), id) << symbol;
    }
    for (const std::string& key : Keys("Tessaly Command ID Name", shipped.c_str())) {
        const UINT id = UINT(std::stoul(key.substr(1)));
        EXPECT_TRUE(known.count(id) && !IsSlot(id)) << key << " is no command the program knows";
    }
    for (const std::string& name : Keys("Tessaly Command ID", shipped.c_str())) {
        const UINT id = LookupCommandId(name.c_str(), 1, shipped.c_str());
        EXPECT_TRUE(known.count(id) && !IsSlot(id))
            << name << " names " << id << ", no command the program knows";
    }
}

} // namespace
