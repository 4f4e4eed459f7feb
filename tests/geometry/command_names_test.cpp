// Command and parameter names through the sections of ZTCMD.INI, in a file
// of the test's own.
#include "geometry/command_names.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Checks the lookups between command or parameter names and ids, first on this small table and
// then on the shipped ZTCMD.INI. A typed name leads to a symbol or straight to a number, and a
// symbol to a number; the way back goes from C or P plus the id to the symbol, then to its macro
// name. The fixture writes the table to a temporary file before each of its tests. The oversized
// numbers would pass for a listed id if cut to 16 bits: 75561 - 65536 and 4294977321 - 4294967296
// are both 10025.
constexpr const char* kTables
    = "[Tessaly Command ID Name]\n"
      "C10025=ID_DRAW_LINE\n"
      "C57643=ID_EDIT_UNDO\n"
      "C10030=ID_DRAW_CIRCLE\n"
      "C10068=ID_DRAW_ARC_WITH_A_VERY_LONG_SYMBOL_THAT_RUNS_PAST_FORTY_NINE\n"
      "[Tessaly Macro Command Name]\n"
      "ID_DRAW_LINE=Line\n"
      "ID_EDIT_UNDO=Undo\n"
      "[Tessaly Command Name]\n"
      "Line=ID_DRAW_LINE\n"
      "Undo=ID_EDIT_UNDO\n"
      "ROUND=10030\n"
      "LOST=ID_NOT_LISTED\n"
      "[Tessaly Command ID]\n"
      "ID_DRAW_LINE=10025\n"
      "ID_EDIT_UNDO=57643\n"
      "ID_DRAW_CIRCLE=10030\n"
      "CIRCLE=10030\n"
      "NEW=57600\n"
      "REDOIT=57644\n"
      "BLANKS=  10029\n"
      "PLUS=+10029\n"
      "PAST16BITS=75561\n"
      "TOOLARGE=4294977321\n"
      "NEGATIVE=-1\n"
      "WORDS=abc\n"
      "[Tessaly Command Parameter ID Name]\n"
      "P41001=IDM_COLOR\n"
      "P41021=IDM_SIZE\n"
      "[Tessaly Macro Command Parameter Name]\n"
      "IDM_COLOR=Color\n"
      "[Tessaly Command Parameter Name]\n"
      "Color=IDM_COLOR\n"
      "Colour=IDM_COLOR\n"
      "ASCOMMAND=ID_DRAW_LINE\n"
      "[Tessaly Command Parameter ID]\n"
      "IDM_COLOR=41001\n"
      "IDM_SIZE=41021\n"
      "UNDOIT=57643\n"
      "PAST16BITS=106537\n";

class CommandNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X's in place, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tessaly-cmdnames-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/ZTCMD.INI";
        // The temporary stream closes at the end of this statement, so the whole table is in the
        // file before the test body reads it.
        std::ofstream(file) << kTables;
    }
    void TearDown() override
    {
        std::remove(file.c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
    std::string file;
};

// With noMapping 0 some framework ids come back as the program's own, 57643 as 10007 and 57600 as
// 10227; with 1 the number stays as the file gives it. An id of 0 means the text names no command.
struct LookupCase {
    const char* name;
    const char* text;
    int noMapping;
    WORD id;
};

void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandLookup : public CommandNames, public ::testing::WithParamInterface<LookupCase> { };

TEST_P(CommandLookup, GivesTheIdTheFileNames)
{
    EXPECT_EQ(LookupCommandId(GetParam().text, GetParam().noMapping, file.c_str()), GetParam().id);
}

// "line" matches Line whatever the case, yields ID_DRAW_LINE and then 10025, while "round" reaches
// 10030 without a symbol. LOST fails at the second step, since its symbol has no number. The case
// names become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Names, CommandLookup,
    ::testing::Values(LookupCase { "ASymbolResolves", "ID_DRAW_LINE", 0, 10025 },
        LookupCase { "ATypedNameThroughItsSymbol", "line", 0, 10025 },
        LookupCase { "ATypedNameWithItsNumber", "round", 0, 10030 },
        LookupCase { "ANameInTheIdSection", "Circle", 0, 10030 },
        LookupCase { "UndoIsTheProgramsOwn", "Undo", 0, 10007 },
        LookupCase { "UndoRawForTheCustomisationPages", "Undo", 1, 57643 },
        LookupCase { "NewIsTheProgramsOwn", "NEW", 0, 10227 },
        LookupCase { "RedoRaw", "REDOIT", 1, 57644 },
        LookupCase { "BlanksBeforeTheNumber", "BLANKS", 0, 10029 },
        LookupCase { "APlusSign", "PLUS", 0, 10029 },
        LookupCase { "PastSixteenBitsNamesNothing", "PAST16BITS", 1, 0 },
        LookupCase { "PastThirtyTwoBitsNamesNothing", "TOOLARGE", 1, 0 },
        LookupCase { "ANegativeNumberNamesNothing", "NEGATIVE", 1, 0 },
        LookupCase { "WordsNameNothing", "WORDS", 0, 0 },
        LookupCase { "ASymbolNotListed", "LOST", 0, 0 },
        LookupCase { "ANameNotListed", "NOSUCH", 0, 0 },
        LookupCase { "AParameterIsNoCommand", "IDM_COLOR", 0, 0 },
        LookupCase { "NoName", "", 0, 0 }),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST_F(CommandNames, AMissingFileOrNameGivesNoId)
{
    EXPECT_EQ(LookupCommandId("LINE", 0, (dir + "/MISSING.INI").c_str()), 0);
    EXPECT_EQ(LookupCommandId(nullptr, 0, file.c_str()), 0);
    EXPECT_EQ(LookupParameterId("Color", (dir + "/MISSING.INI").c_str()), 0);
    EXPECT_EQ(LookupParameterId(nullptr, file.c_str()), 0);
}

TEST_F(CommandNames, ParametersResolveThroughTheirOwnSectionsAndIdmSymbols)
{
    EXPECT_EQ(LookupParameterId("color", file.c_str()), 41001);
    EXPECT_EQ(LookupParameterId("Colour", file.c_str()), 41001);
    EXPECT_EQ(LookupParameterId("IDM_SIZE", file.c_str()), 41021);
    // No replacements for parameters, and a command's symbol names none.
    EXPECT_EQ(LookupParameterId("UNDOIT", file.c_str()), 57643);
    // The name is listed, but its value is a symbol known only to the command sections, so the
    // result is 0 and not 10025.
    EXPECT_EQ(LookupParameterId("ASCOMMAND", file.c_str()), 0);
    // 106537 - 65536 is 41001, so a number cut to 16 bits would pass for IDM_COLOR.
    EXPECT_EQ(LookupParameterId("PAST16BITS", file.c_str()), 0);
    EXPECT_EQ(LookupParameterId("Line", file.c_str()), 0);
}

// Mode 1 asks for the symbol, mode 2 for the macro name alone, and mode 0 for the macro name with
// the symbol as a fallback. The last field is the buffer's expected text, also after a result of
// 0.
struct MacroNameCase {
    const char* name;
    WORD id;
    int mode;
    int result;
    const char* out;
};

void PrintTo(const MacroNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandMacroName : public CommandNames,
                         public ::testing::WithParamInterface<MacroNameCase> { };

TEST_P(CommandMacroName, IsTheSymbolOrTheMacroNameByMode)
{
    // The preset text tells a buffer that was emptied from one that was never written, which a
    // result of 0 alone can't show.
    char out[kCommandNameSize] = "untouched";
    EXPECT_EQ(
        GetCommandMacroName(GetParam().id, out, GetParam().mode, file.c_str()), GetParam().result);
    EXPECT_STREQ(out, GetParam().out);
}

// 10030 has a symbol but no macro name: mode 0 falls back to ID_DRAW_CIRCLE, mode 2 returns 0 and
// empties the buffer. 10029 has no symbol at all: mode 1 empties the buffer, modes 0 and 2 leave
// it as it was. The long symbol is cut after 49 characters and still counts as found.
INSTANTIATE_TEST_SUITE_P(Modes, CommandMacroName,
    ::testing::Values(MacroNameCase { "SymbolInMode1", 10025, 1, 1, "ID_DRAW_LINE" },
        MacroNameCase { "MacroNameInMode0", 10025, 0, 1, "Line" },
        MacroNameCase { "MacroNameInMode2", 57643, 2, 1, "Undo" },
        MacroNameCase { "SymbolWithoutMacroNameInMode0", 10030, 0, 1, "ID_DRAW_CIRCLE" },
        MacroNameCase { "SymbolWithoutMacroNameInMode2", 10030, 2, 0, "" },
        MacroNameCase { "SymbolCutTo49Characters", 10068, 1, 1,
            "ID_DRAW_ARC_WITH_A_VERY_LONG_SYMBOL_THAT_RUNS_PAS" },
        MacroNameCase { "NoSymbolInMode1", 10029, 1, 0, "" },
        MacroNameCase { "NoSymbolInMode0LeavesTheText", 10029, 0, 0, "untouched" },
        MacroNameCase { "NoSymbolInMode2LeavesTheText", 10029, 2, 0, "untouched" }),
    [](const ::testing::TestParamInfo<MacroNameCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(CommandNames, AParameterHasItsMacroNameOrItsSymbol)
{
    char out[kCommandNameSize] = "untouched";
    EXPECT_EQ(GetParameterMacroName(41001, out, file.c_str()), 1);
    EXPECT_STREQ(out, "Color");
    EXPECT_EQ(GetParameterMacroName(41021, out, file.c_str()), 1);
    EXPECT_STREQ(out, "IDM_SIZE");
    std::snprintf(out, sizeof out, "untouched");
    EXPECT_EQ(GetParameterMacroName(41002, out, file.c_str()), 0);
    EXPECT_STREQ(out, "untouched");
}

// The file the program ships.
const std::string kShipped = std::string(TESSALY_SOURCE_DIR) + "/resources/ZTCMD.INI";

// A null key asks for all key names of the section, returned in one string with a NUL after each,
// hence the walk by length instead of stopping at the first NUL. For C10025 and C57643, i goes 0,
// 7, 14.
std::vector<std::string> Keys(const char* section)
{
    std::vector<std::string> keys;
    const CString text = GetPrivateProfileString(section, nullptr, "", kShipped.c_str());
    const char* at = text.GetString();
    for (int i = 0; i < text.GetLength(); i += int(std::strlen(at + i)) + 1)
        if (at[i])
            keys.emplace_back(at + i);
    return keys;
}

// An independent parser reads the file, so its form doesn't rest on the program's own profile
// reader alone. isdigit turns down signs and words, and the range keeps ids within 1 to 65535. The
// last check wants more names with ids than ids with symbols.
TEST(ShippedCommandNames, PythonsConfigParserReadsEightSectionsOfNumbersAndNames)
{
    // Strict: a key given twice in a section (in any case) is an error, as
    // is a section given twice; interpolation off, so '%' is plain text.
    const std::string command = "/usr/bin/python3 -c \""
                                "import configparser,sys\n"
                                "c=configparser.ConfigParser(interpolation=None)\n"
                                "c.read(sys.argv[1])\n"
                                "ids=c['Tessaly Command ID']\n"
                                "pids=c['Tessaly Command Parameter ID']\n"
                                "print(len(c.sections()),"
                                "all(v.isdigit() and 0<int(v)<65536 for v in ids.values()),"
                                "all(v.isdigit() and 0<int(v)<65536 for v in pids.values()),"
                                "len(ids)>len(c['Tessaly Command ID Name']))\" "
        + kShipped + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char text[4096] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, pipe);
    const int status = pclose(pipe);
    // A duplicate key ends Python with a traceback and a nonzero status, so it gets past this
    // check and fails below.
    if (got == 0 || std::strstr(text, "No module named") || std::strstr(text, "not found"))
        GTEST_SKIP() << "/usr/bin/python3 with configparser is missing";
    EXPECT_EQ(status, 0) << text;
    EXPECT_STREQ(text, "8 True True True\n");
}

TEST(ShippedCommandNames, IsWhatItsTablesGive)
{
    // The file is written from tools/ztcmd/; an edit made to the file alone
    // would be lost the next time it is written.
    const std::string command
        = "/usr/bin/python3 " + std::string(TESSALY_SOURCE_DIR) + "/tools/make-ztcmd --check 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char text[1024] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, pipe);
    const int status = pclose(pipe);
    // Only a missing interpreter skips the test; the script's own complaints go on to fail on its
    // exit status, with their text shown.
    if (got > 0 && std::strstr(text, "python3: not found"))
        GTEST_SKIP() << "/usr/bin/python3 is missing";
    EXPECT_EQ(status, 0) << text;
}

TEST(ShippedCommandNames, EveryNameLeadsBackToItsCommand)
{
    const std::vector<std::string> commands = Keys("Tessaly Command ID Name");
    // Guards the loop: an empty or badly read list would otherwise pass with nothing checked.
    ASSERT_GT(commands.size(), 500u);
    int withMacroNames = 0;
    for (const std::string& key : commands) {
        const WORD id = WORD(std::stoul(key.substr(1)));
        char symbol[kCommandNameSize] = {};
        ASSERT_EQ(GetCommandMacroName(id, symbol, 1, kShipped.c_str()), 1) << key;
        EXPECT_EQ(std::strncmp(symbol, "ID_", 3), 0) << key;
        // noMapping is 1 because a replaced id would not come back as itself: ID_EDIT_UNDO would
        // give 10007 and not 57643.
        EXPECT_EQ(LookupCommandId(symbol, 1, kShipped.c_str()), id) << symbol;
        // What a keystroke macro writes reads back as the same command.
        char macro[kCommandNameSize] = {};
        // An id without a macro name is passed over here, so the count after the loop is what
        // notices if too many go without.
        if (GetCommandMacroName(id, macro, 2, kShipped.c_str())) {
            ++withMacroNames;
            EXPECT_EQ(LookupCommandId(macro, 1, kShipped.c_str()), id) << macro;
        }
    }
    EXPECT_GT(withMacroNames, 500);
    const std::vector<std::string> parameters = Keys("Tessaly Command Parameter ID Name");
    ASSERT_GE(parameters.size(), 60u);
    for (const std::string& key : parameters) {
        const WORD id = WORD(std::stoul(key.substr(1)));
        char name[kCommandNameSize] = {};
        ASSERT_EQ(GetParameterMacroName(id, name, kShipped.c_str()), 1) << key;
        EXPECT_EQ(LookupParameterId(name, kShipped.c_str()), id) << name;
        EXPECT_TRUE(id >= 41000 && id <= 41085) << key;
    }
}

TEST(ShippedCommandNames, TheShownCases)
{
    const char* file = kShipped.c_str();
    // A symbol, a macro name and a typed name.
    EXPECT_EQ(LookupCommandId("ID_CIRCLE_TANGENT", 0, file), 10201);
    EXPECT_EQ(LookupCommandId("CircleTangent", 0, file), 10201);
    EXPECT_EQ(LookupCommandId("circletangent", 0, file), 10201);
    // The framework's Undo.
    EXPECT_EQ(LookupCommandId("ID_EDIT_UNDO", 0, file), 10007);
    EXPECT_EQ(LookupCommandId("ID_EDIT_UNDO", 1, file), 57643);
    // A command the program replaces by its own has a symbol but no macro
    // name.
    char name[kCommandNameSize] = "untouched";
    // The symbol is there but has no macro name, so mode 2 fails and empties the buffer, while
    // mode 0 below falls back to the symbol.
    EXPECT_EQ(GetCommandMacroName(57643, name, 2, file), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(GetCommandMacroName(57643, name, 0, file), 1);
    EXPECT_STREQ(name, "ID_EDIT_UNDO");
    EXPECT_EQ(GetCommandMacroName(10007, name, 2, file), 1);
    EXPECT_STREQ(name, "Undo");
    // Parameters past 41048.
    EXPECT_EQ(LookupParameterId("Effect3D", file), 41085);
    EXPECT_EQ(LookupParameterId("IDM_START_COLOR", file), 41083);
    EXPECT_EQ(GetParameterMacroName(41009, name, file), 1);
    EXPECT_STREQ(name, "Radius");
}

} // namespace
