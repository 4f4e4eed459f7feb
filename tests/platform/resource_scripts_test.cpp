// Menu, accelerator and tool-bar scripts: the shipped ones read, broken ones
// are refused with a message naming the script and the line.
#include "platform/accel_template.h"
#include "platform/menu_template.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/toolbar_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Checks the text scripts for menus, accelerator tables and tool bars from both sides. The tests
// on this fixture load the scripts by their listed names while a recording handler takes the place
// of the current one, so a load that puts up a message fails even when it returns a result. The
// parser tests hand script text straight to the Parse functions, which report through an error
// argument instead. Broken scripts run as one parameterised test whose kind string picks the
// parser. The accelerator test also follows a parsed table through a handle's creation, search,
// copy and destruction.
class ShippedScripts : public ::testing::Test {
protected:
    // SetMessageHandler returns the handler it replaces, which TearDown puts back. The recorder is
    // a member and dies with the fixture, so leaving it installed would leave a dangling pointer
    // for later tests.
    void SetUp() override { previous = SetMessageHandler(&messages); }
    void TearDown() override { SetMessageHandler(previous); }

    RecordingMessageHandler messages;
    MessageHandler* previous = nullptr;
};

TEST_F(ShippedScripts, EveryMenuReads)
{
    const auto names = MenuTemplateNames();
    ASSERT_FALSE(names.empty());
    for (const CString& name : names) {
        const auto menu = LoadMenuTemplate(name);
        ASSERT_TRUE(menu) << name.GetString();
        EXPECT_EQ(menu->name, name);
        EXPECT_FALSE(menu->items.empty()) << name.GetString();
    }
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(ShippedScripts, EveryAcceleratorTableReads)
{
    const auto names = AcceleratorTableNames();
    // IDR_ACCELERATOR1 to IDR_ACCELERATOR5 must be listed; further names are allowed. This also
    // keeps the loading loop below from passing on an empty list.
    for (int i = 1; i <= 5; ++i) {
        const CString name = CString("IDR_ACCELERATOR") + CString(std::to_string(i).c_str());
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name.GetString();
    }
    for (const CString& name : names)
        EXPECT_TRUE(LoadAcceleratorTable(name)) << name.GetString();
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(ShippedScripts, EveryToolBarReadsAndHasItsImages)
{
    const auto names = ToolBarTemplateNames();
    ASSERT_FALSE(names.empty());
    for (const CString& name : names) {
        const auto bar = LoadToolBarTemplate(name);
        ASSERT_TRUE(bar) << name.GetString();
        for (const auto& b : bar->buttons) {
            // Entries with id 0 carry no command and are passed over; the others must name an
            // image that resolves to a path.
            if (b.id) {
                EXPECT_FALSE(ToolBarImagePath(b.image).IsEmpty()) << b.image.GetString();
            }
        }
    }
    EXPECT_TRUE(messages.requests().empty());
}

TEST(MenuScript, ReadsPopupsItemsAndOptions)
{
    CString error;
    // The script itself holds a backslash and a t, which the parser turns into a tab. The comma
    // before an id is optional: the first item has one and the nested item does not.
    const auto menu = ParseMenuTemplate("MENU 7\n"
                                        "POPUP \"&Edit\"\n"
                                        "  MENUITEM \"&Copy\\tCtrl+C\", 57634 CHECKED GRAYED\n"
                                        "  MENUITEM SEPARATOR\n"
                                        "  POPUP \"&More\" # nested\n"
                                        "    MENUITEM \"A&&B\" 5\n"
                                        "  END\n"
                                        "END\n",
        "7", error);
    ASSERT_TRUE(menu) << error.GetString();
    ASSERT_EQ(menu->items.size(), 1u);
    const auto& edit = menu->items[0];
    EXPECT_EQ(edit.flags, MF_POPUP);
    EXPECT_EQ(edit.text, "&Edit");
    ASSERT_EQ(edit.items.size(), 3u);
    EXPECT_EQ(edit.items[0].text, "&Copy\tCtrl+C");
    EXPECT_EQ(edit.items[0].id, 57634u);
    EXPECT_EQ(edit.items[0].flags, MF_CHECKED | MF_GRAYED);
    EXPECT_EQ(edit.items[1].flags, MF_SEPARATOR);
    ASSERT_EQ(edit.items[2].items.size(), 1u);
    // Ampersands stay as written in the parsed text; nothing is folded or stripped at this stage.
    EXPECT_EQ(edit.items[2].items[0].text, "A&&B");
}

struct BrokenScript {
    const char* kind;
    const char* text;
    const char* message;
};

void PrintTo(const BrokenScript& c, std::ostream* os)
{
    *os << c.kind << ": " << c.message;
}

// Picks the parser by kind, with anything but the first two going to the tool bar parser. An
// accepted script gives nullopt, so it fails as accepted instead of being compared with an empty
// message. The names passed in match the script headers and appear in the expected messages.
std::optional<CString> refusal(const BrokenScript& c)
{
    CString error;
    const std::string kind = c.kind;
    bool parsed = false;
    if (kind == "menu")
        parsed = bool(ParseMenuTemplate(c.text, "9", error));
    else if (kind == "accelerators")
        parsed = bool(ParseAcceleratorTable(c.text, "IDR_X", error));
    else
        parsed = bool(ParseToolBarTemplate(c.text, "12", error));
    if (parsed)
        return std::nullopt;
    return error;
}

class BrokenScripts : public ::testing::TestWithParam<BrokenScript> { };

TEST_P(BrokenScripts, AreRefusedNamingTheLine)
{
    const auto error = refusal(GetParam());
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Scripts, BrokenScripts,
    ::testing::Values(BrokenScript { "menu", "MENU 9\nPOPUP \"&File\"\n  MENUITEM \"&New\" 1\n",
                          "Menu 9, line 2: this POPUP has no END" },
        BrokenScript { "menu", "MENU 9\nEND\n", "Menu 9, line 2: END without a POPUP" },
        BrokenScript { "menu", "MENU 9\nMENUITEM \"&New\" 0\n",
            "Menu 9, line 2: the item id is out of range" },
        BrokenScript { "menu", "MENU 9\nMENUITEM \"&New\" 5 BOLD\n",
            "Menu 9, line 2: unknown item option \"BOLD\"" },
        BrokenScript {
            "menu", "POPUP \"x\"\n", "Menu 9, line 1: the script must start with MENU id-or-name" },
        BrokenScript {
            "menu", "MENU 9\nMENUITEM \"&New 5\n", "Menu 9, line 2: a text is not closed with \"" },
        BrokenScript { "accelerators", "ACCELERATORS IDR_X\nCtrl+Q 5\nctrl+q 6\n",
            "Accelerator table IDR_X, line 3: key \"ctrl+q\" is used twice" },
        BrokenScript { "accelerators", "ACCELERATORS IDR_X\nHyper+Q 5\n",
            "Accelerator table IDR_X, line 2: unknown modifier \"HYPER\"" },
        BrokenScript { "accelerators", "ACCELERATORS IDR_X\nF25 5\n",
            "Accelerator table IDR_X, line 2: unknown key \"F25\"" },
        BrokenScript { "toolbar", "TOOLBAR 12\nBUTTON 5\n",
            "Tool bar 12, line 2: write BUTTON command-id image" }));

TEST(AcceleratorScript, KeysAndModifiers)
{
    CString error;
    const auto table = ParseAcceleratorTable(
        "ACCELERATORS T\nCtrl+Shift+Insert 10184\nEsc 10070\nAlt+F4 57665\nNum7 3\n", "T", error);
    ASSERT_TRUE(table) << error.GetString();
    ASSERT_EQ(table->size(), 4u);
    EXPECT_EQ((*table)[0].fVirt, FVIRTKEY | FCONTROL | FSHIFT);
    EXPECT_EQ((*table)[0].key, VK_INSERT);
    EXPECT_EQ((*table)[0].cmd, 10184);
    EXPECT_EQ((*table)[1].key, VK_ESCAPE);
    EXPECT_EQ((*table)[2].fVirt, FVIRTKEY | FALT);
    EXPECT_EQ((*table)[2].key, VK_F4);
    EXPECT_EQ((*table)[3].key, VK_NUMPAD0 + 7);

    HACCEL h = CreateAcceleratorTable(table->data(), int(table->size()));
    EXPECT_EQ(FindAccelerator(h, VK_INSERT, FCONTROL | FSHIFT), 10184);
    // The modifiers must match exactly: Ctrl+Insert does not find Ctrl+Shift+Insert, and 0 means
    // no command.
    EXPECT_EQ(FindAccelerator(h, VK_INSERT, FCONTROL), 0);
    // With no destination buffer the call returns the number of entries, here the four parsed
    // above.
    EXPECT_EQ(CopyAcceleratorTable(h, nullptr, 0), 4);
    EXPECT_TRUE(DestroyAcceleratorTable(h));
    // A destroyed handle must be recognised as such: a second destroy reports failure and a lookup
    // through it finds nothing.
    EXPECT_FALSE(DestroyAcceleratorTable(h));
    EXPECT_EQ(FindAccelerator(h, VK_ESCAPE, 0), 0);
}

} // namespace
