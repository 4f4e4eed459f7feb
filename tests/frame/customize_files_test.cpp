// The stored forms of the user's keyboard and bars and the files beside the
// profile: a block or a file that does not hold what it claims is refused
// whole, counts are capped, flags masked; the menu script's layout.
#include "frame/bars/cust_tool_bar.h"
#include "frame/customize/accel_vector.h"
#include "frame/customize/file_bindings.h"
#include "frame/customize/key_menu_files.h"
#include "frame/customize/profile_bytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <string>

namespace {

// Lays out the stored form by hand: a four-byte count, then six bytes a record (flags, a zero
// byte, key word, command word). The count and the number of records are separate arguments, so a
// block can claim more or fewer entries than it carries.
std::vector<BYTE> AccelBlock(std::int32_t count, std::size_t records, BYTE flags = 0x09)
{
    std::vector<BYTE> block;
    PutInt32(block, count);
    for (std::size_t i = 0; i < records; ++i) {
        block.push_back(flags);
        block.push_back(0);
        PutInt16(block, WORD('K' + i));
        // Each record gets its own key ('K', 'L', ...) but the same command.
        PutInt16(block, 10025);
    }
    return block;
}

// One case for the keyboard blocks and the button blocks alike; both pair a claimed count with the
// records really there.
struct BlockCase {
    const char* name;
    std::int32_t count;
    std::size_t records;
    int expected; // entries read, -1 for refused
};
// GoogleTest finds this by its name and signature and prints the case's name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class AccelBlocks : public ::testing::TestWithParam<BlockCase> { };

TEST_P(AccelBlocks, AreTakenOnlyWhenTheirLengthIsFourAndSixACount)
{
    const BlockCase& c = GetParam();
    // The length has to be exactly 4 + 6 * count. Two records make 16 bytes, so a count of 2 is
    // taken, while 3 would need 22 and 1 only 10, and both are refused.
    const auto table = UnpackAccels(AccelBlock(c.count, c.records));
    if (c.expected < 0) {
        EXPECT_FALSE(table);
    } else {
        // An ASSERT, because the next line reads through the optional and must not run when it is
        // empty.
        ASSERT_TRUE(table);
        EXPECT_EQ(int(table->size()), c.expected);
    }
}

// Empty is a table with no entries, which is not the same as a refusal. HugeCount times six does
// not fit in 32 bits, so the length check must not wrap. In OverTheCap count and length agree, so
// the cap alone refuses it.
INSTANTIATE_TEST_SUITE_P(Stored, AccelBlocks,
    ::testing::Values(BlockCase { "Exact", 2, 2, 2 }, BlockCase { "Empty", 0, 0, 0 },
        BlockCase { "ClaimsMore", 3, 2, -1 }, BlockCase { "ClaimsFewer", 1, 2, -1 },
        BlockCase { "BuiltInMarker", -1, 0, -1 }, BlockCase { "HugeCount", 0x7FFFFFFF, 1, -1 },
        BlockCase { "OverTheCap", kMaxStoredAccels + 1, kMaxStoredAccels + 1, -1 }));

TEST(AccelTable, FlagsAreMaskedAndTheRecordsReadBack)
{
    // All eight flag bits are set here. The block packed again below carries 0x1F, so the upper
    // three bits are dropped on reading while key and command come through unchanged.
    const auto table = UnpackAccels(AccelBlock(1, 1, 0xFF));
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)[0].fVirt, kAccelFlagMask);
    EXPECT_EQ((*table)[0].key, WORD('K'));
    EXPECT_EQ((*table)[0].cmd, 10025);
    const vectorACCEL keys = *table;
    // Packing what was read gives the whole block again, count and zero byte included; only the
    // flags differ from the input.
    EXPECT_EQ(PackAccels(keys.data(), keys.data() + keys.size()), AccelBlock(1, 1, 0x1F));
}

TEST(AccelTable, NewEntriesGoFirstAndRemoveTakesTheFirstEqualOne)
{
    vectorACCEL keys;
    // Both entries are the same key, Ctrl+M, with different commands. FindCommand goes by the key
    // and ignores the command in its argument, so its answer tells which entry comes first.
    const ACCEL line = MakeKeyAccel('M', false, true, false, 10025);
    const ACCEL arc = MakeKeyAccel('M', false, true, false, 10024);
    keys.AddAccel(line);
    keys.AddAccel(arc);
    keys.AddAccel(arc);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys.FindCommand(line), 10024);
    // The table is now arc, arc, line. One removal takes a single arc, so the key still gives
    // 10024; after the second only line is left and the key gives 10025.
    keys.RemoveAccel(arc);
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.FindCommand(line), 10024);
    keys.RemoveAccel(arc);
    EXPECT_EQ(keys.FindCommand(line), 10025);
    EXPECT_EQ(keys.GetAccelsForCommand(10025).size(), 1u);
    // The program's own table has no FNOINVERT: the key is the same.
    ACCEL plain = line;
    // These flags are 1 + 8 = 9, against 11 for the entry made by MakeKeyAccel, which also has
    // FNOINVERT (2). FindCommand has to leave that bit out of its comparison.
    plain.fVirt = FVIRTKEY | FCONTROL;
    EXPECT_EQ(keys.FindCommand(plain), 10025);
    EXPECT_TRUE(keys.IsModified());
}

// --- Button blocks ---------------------------------------------------------------

std::vector<BYTE> ButtonBlock(std::int32_t count, std::size_t records)
{
    std::vector<CustButton> buttons(records);
    for (std::size_t i = 0; i < records; ++i) {
        buttons[i].command = int(15426 + i);
        buttons[i].state = CustButton::kButtonEnabled;
    }
    // The buttons are packed properly first and only the leading count is overwritten afterwards,
    // so the records stay well formed whatever the count claims.
    std::vector<BYTE> block = PackButtons(buttons);
    const std::vector<BYTE> head = [&] {
        std::vector<BYTE> h;
        PutInt32(h, count);
        return h;
    }();
    // Needs a block of at least four bytes, so PackButtons has to write its count even for no
    // buttons, as in the Negative case.
    std::copy(head.begin(), head.end(), block.begin());
    return block;
}

class ButtonBlocks : public ::testing::TestWithParam<BlockCase> { };

TEST_P(ButtonBlocks, AreTakenOnlyWhenTheirLengthIsFourAndTwentyACount)
{
    const BlockCase& c = GetParam();
    // Same rule as for the keys with twenty bytes a record: three buttons take 4 + 3 * 20 = 64
    // bytes, and a count of 4 would need 84.
    const auto buttons = UnpackButtons(ButtonBlock(c.count, c.records));
    if (c.expected < 0) {
        EXPECT_FALSE(buttons);
    } else {
        ASSERT_TRUE(buttons);
        EXPECT_EQ(int(buttons->size()), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Stored, ButtonBlocks,
    ::testing::Values(BlockCase { "Exact", 3, 3, 3 }, BlockCase { "ClaimsMore", 4, 3, -1 },
        BlockCase { "ClaimsFewer", 2, 3, -1 }, BlockCase { "Negative", -1, 0, -1 },
        BlockCase { "OverTheCap", kMaxStoredButtons + 1, kMaxStoredButtons + 1, -1 }));

TEST(ButtonBlock, UnknownBitsGoAndASeparatorKeepsAWidthInRange)
{
    std::vector<CustButton> given(2);
    given[0].command = 10025;
    // Bits without a meaning are cleared rather than making the block invalid: state keeps only
    // enabled and wrap, style only check.
    given[0].state = 0xFF;
    given[0].style = 0xFE;
    given[1].style = CustButton::kButtonSeparator;
    // For a separator the image field holds its width, and 100000 is brought down to the limit of
    // 200.
    given[1].image = 100000;
    const auto buttons = UnpackButtons(PackButtons(given));
    ASSERT_TRUE(buttons);
    EXPECT_EQ((*buttons)[0].state, CustButton::kButtonEnabled | CustButton::kButtonWrap);
    EXPECT_EQ((*buttons)[0].style, CustButton::kButtonCheck);
    EXPECT_TRUE((*buttons)[1].IsSeparator());
    EXPECT_EQ((*buttons)[1].image, 200);
}

// --- ZTKEY.SYS ----------------------------------------------------------------------

TEST(KeyFile, IsWrittenAsCountThenOneLineAnEntry)
{
    vectorACCEL keys;
    keys.push_back(MakeKeyAccel('M', false, true, false, 10025));
    keys.push_back(MakeKeyAccel(VK_F1 + 4, true, false, true, 57603));
    // A line is flags, key, command in decimal. Ctrl+M has 1 (FVIRTKEY) + 2 (FNOINVERT) + 8
    // (FCONTROL) = 11 and key 77; the second has 1 + 2 + 4 (FSHIFT) + 16 (FALT) = 23 and key 112 +
    // 4 = 116.
    EXPECT_EQ(KeyFileText(keys), "2\r\n11,77,10025\r\n23,116,57603\r\n");
    const auto back = ParseKeyFile(KeyFileText(keys));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[1].fVirt, 23);
    EXPECT_EQ((*back)[1].key, VK_F1 + 4);
}

struct KeyFileCase {
    const char* name;
    const char* text;
    int expected; // entries, -1 refused
};
void PrintTo(const KeyFileCase& c, std::ostream* os)
{
    *os << c.name;
}
class KeyFiles : public ::testing::TestWithParam<KeyFileCase> { };

TEST_P(KeyFiles, HoldTheEntriesTheyCount)
{
    const KeyFileCase& c = GetParam();
    const auto keys = ParseKeyFile(c.text);
    if (c.expected < 0) {
        EXPECT_FALSE(keys);
    } else {
        ASSERT_TRUE(keys);
        EXPECT_EQ(int(keys->size()), c.expected);
    }
}

// A file counting 0 is a valid empty table, but an empty text has no count and is refused. Lines
// may end in LF or CR LF. The command 70000 does not fit a 16-bit word; cut down it would become
// 4464, another command, so the whole file is refused.
INSTANTIATE_TEST_SUITE_P(Texts, KeyFiles,
    ::testing::Values(KeyFileCase { "Whole", "2\n9,77,10025\n9,75,10024\n", 2 },
        KeyFileCase { "NoEntries", "0\r\n", 0 }, KeyFileCase { "Empty", "", -1 },
        KeyFileCase { "CountsThreeHoldsTwo", "3\n9,77,10025\n9,75,10024\n", -1 },
        KeyFileCase { "CountIsNoNumber", "many\n", -1 },
        KeyFileCase { "NegativeCount", "-1\n", -1 },
        KeyFileCase { "CountOverTheCap", "5000\n", -1 },
        KeyFileCase { "FieldOutOfRange", "1\n9,77,70000\n", -1 },
        KeyFileCase { "FieldMissing", "1\n9,77\n", -1 }));

TEST(KeyFile, FlagsAreMasked)
{
    // 255 is masked as in the stored block, not refused like a command out of range.
    const auto keys = ParseKeyFile("1\n255,77,10025\n");
    ASSERT_TRUE(keys);
    EXPECT_EQ((*keys)[0].fVirt, kAccelFlagMask);
}

// --- ZTMENU.SYS ----------------------------------------------------------------------

class FixedNames : public CommandNames {
public:
    // An unknown id gives an empty name, and the menu script then writes the number itself.
    CString NameOf(UINT id) const override
    {
        const auto it = m_names.find(id);
        return it == m_names.end() ? CString() : CString(it->second.c_str());
    }
    // An unknown name gives nullopt, not 0, because 0 is the id of a separator.
    std::optional<UINT> IdOf(const CString& name) const override
    {
        for (const auto& [id, n] : m_names)
            if (n == name.GetString())
                return id;
        return std::nullopt;
    }

private:
    std::map<UINT, std::string> m_names { { 10025, "ID_DRAW_LINE" }, { 57600, "ID_FILE_NEW" },
        { 57616, "ID_FILE_MRU_FILE1" } };
};

TEST(MenuScript, IsWrittenWithItsIndentsTheTokenColumnAndTabs)
{
    // A record is depth, id and text. Id 0xFFFF is a popup and 0 a separator. Nesting comes from
    // depth alone: a record less deep than the one before closes the open popups with END, and so
    // does the end of the list.
    const std::vector<MenuRecord> records {
        { 0, 0xFFFF, "&File" },
        { 1, 57600, "&New\tCtrl+N" },
        { 1, 0, "" },
        { 1, 57616, "1 drawing.tsy" },
        { 0, 0xFFFF, "&Draw" },
        { 1, 0xFFFF, "&More" },
        { 2, 10025, "&Line with a text long enough to pass the column" },
        { 2, 10999, "&Nameless" },
    };
    // Items are indented by four spaces for each depth plus four. A tab is written as the two
    // characters \t, and the recent file's own name gives way to a fixed text. The &New item takes
    // 24 characters up to its comma, so 16 spaces fill it to 40; the long item is already past
    // that and gets one space.
    const std::string expected = "KORDALYNE MENU\r\n"
                                 "BEGIN\r\n"
                                 "    POPUP \"&File\"\r\n"
                                 "    BEGIN\r\n"
                                 "        MENUITEM \"&New\\tCtrl+N\",                ID_FILE_NEW\r\n"
                                 "        MENUITEM SEPARATOR\r\n"
                                 "        MENUITEM \"Recent File\",                 ID_FILE_MRU_FILE1\r\n"
                                 "    END\r\n"
                                 "    POPUP \"&Draw\"\r\n"
                                 "    BEGIN\r\n"
                                 "        POPUP \"&More\"\r\n"
                                 "        BEGIN\r\n"
                                 "            MENUITEM \"&Line with a text long enough to pass the "
                                 "column\", ID_DRAW_LINE\r\n"
                                 "            MENUITEM \"&Nameless\",                   10999\r\n"
                                 "        END\r\n"
                                 "    END\r\n"
                                 "END\r\n";
    const FixedNames names;
    const std::string text = MenuScriptText(records, names);
    EXPECT_EQ(text, expected);
    // The token of a short item starts at column 41 after its indent.
    EXPECT_EQ(text.find("ID_FILE_NEW") - text.find("MENUITEM \"&New"), 40u);

    CString error;
    const auto back = ParseMenuScript(text, names, &error);
    ASSERT_TRUE(back) << error.GetString();
    // Popups and separators count as records, while BEGIN and END only set the depth.
    ASSERT_EQ(back->size(), records.size());
    // The written \t has become a real tab again.
    EXPECT_EQ(std::string((*back)[1].text.GetString()), "&New\tCtrl+N");
    EXPECT_EQ((*back)[6].depth, 2);
    EXPECT_EQ((*back)[6].id, 10025u);
    // A token that is a number is taken as the id directly, without asking the names.
    EXPECT_EQ((*back)[7].id, 10999u);
    EXPECT_EQ((*back)[2].id, 0u);
}

// A token ZTCMD.INI does not name is refused with its line, never read as a
// separator (id 0); so is an empty one.
TEST(MenuScript, AnUnknownCommandNameIsRefused)
{
    const FixedNames names;
    // A bare 0 is refused although other numbers are accepted, since it would turn the item into a
    // separator.
    for (const char* token : { "ID_NO_SUCH_COMMAND", "", "0" }) {
        const std::string text = std::string("KORDALYNE MENU\nBEGIN\n    POPUP \"&Draw\"\n    BEGIN\n"
                                             "        MENUITEM \"&Line\", ")
            + token + "\n    END\nEND\n";
        CString error;
        EXPECT_FALSE(ParseMenuScript(text, names, &error)) << token;
        // The item stands on the fifth line of the text, after the title, BEGIN, POPUP and the
        // inner BEGIN; the message counts lines from 1.
        EXPECT_NE(std::string(error.GetString()).find("Line 5"), std::string::npos) << error.GetString();
    }
}

} // namespace

namespace {

// Programs are files with the executable bit; other categories match their
// patterns without regard to case; the paths stay as they are.
TEST(FileBindings, FilesOfACategoryAreListedByTheirKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : { "Run.SH", "tool", "Lines.PXS", "more.pxx", "notes.txt" }) {
        // Each file is created empty and closed when f goes out of scope. New files have no
        // executable bit, so Run.SH is not listed as a program despite its ending.
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(
        dir.path() + "/tool", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const CString folder = dir.path().toUtf8().constData();
    // Reduces the full paths to file names, as the temporary folder differs from run to run. The
    // order is kept, so the comparisons below check it too.
    const auto names = [](const std::vector<CString>& files) {
        std::vector<std::string> out;
        for (const CString& f : files)
            out.push_back(QFileInfo(QString::fromUtf8(f.GetString())).fileName().toStdString());
        return out;
    };
    EXPECT_EQ(names(ListBindableFiles(FileCategory::Executable, folder)),
        std::vector<std::string> { "tool" });
    // The parentheses keep the preprocessor from splitting the macro argument at the comma inside
    // the braces.
    EXPECT_EQ(names(ListBindableFiles(FileCategory::Plexscript, folder)),
        (std::vector<std::string> { "Lines.PXS", "more.pxx" }));
    EXPECT_TRUE(ListBindableFiles(FileCategory::Symbol, folder).empty());
    EXPECT_EQ(RangeOf(FileCategory::Symbol).first, 26501);
    // An id outside the ranges belongs to no category: 25500 gives nullopt, while 25999 is still a
    // program's.
    EXPECT_EQ(CategoryOf(25500), std::nullopt);
    EXPECT_EQ(CategoryOf(25999), FileCategory::Executable);
}

} // namespace
