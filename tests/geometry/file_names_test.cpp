// The file-name and text helpers: default extensions, the program folder's
// '*', the file dialogs' filter lists, file titles and suffixes.
#include "geometry/file_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// Runs the file-name and suffix helpers over tables of texts and compares complete results. Four
// helpers have a case struct, a fixture, one parameterised body and a table, and a row's name
// field labels both the test and its printed parameter. The filter-list builder has a plain test
// because its calls form a chain: the pointer returned by one is where the next must write. Null
// pointers are tried in plain tests too.
struct ExtensionCase {
    const char* name;
    const char* path;
    const char* expected;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would show the parameter as raw bytes.
void PrintTo(const ExtensionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Empty, but TEST_P needs a class that ties the suite to its parameter type.
class AppendDefaultExtensionTest : public ::testing::TestWithParam<ExtensionCase> { };

TEST_P(AppendDefaultExtensionTest, GivesTheExtensionOnlyToANameWithoutAShortOne)
{
    // The helper edits the string in place, so it works on a CString built from the row's literal.
    CString path = GetParam().path;
    AppendDefaultExtension(path, ".TSY");
    EXPECT_STREQ(path.GetString(), GetParam().expected);
}

// An extension counts as short with up to three characters after the dot, none included: "PLAN."
// stays as it is, while "PLAN.ABCD" becomes "PLAN.ABCD.TSY". A dot in a folder's name does not
// count, whichever separator follows it.
INSTANTIATE_TEST_SUITE_P(Paths, AppendDefaultExtensionTest,
    ::testing::Values(ExtensionCase { "BareName", "PLAN", "PLAN.TSY" },
        ExtensionCase { "ItsOwnExtension", "PLAN.TSY", "PLAN.TSY" },
        ExtensionCase { "AnotherShortExtension", "PLAN.B", "PLAN.B" },
        ExtensionCase { "ADotAlone", "PLAN.", "PLAN." },
        ExtensionCase { "ALongExtensionIsPartOfTheName", "PLAN.BACKUP", "PLAN.BACKUP.TSY" },
        ExtensionCase { "FourLettersAreTooMany", "PLAN.ABCD", "PLAN.ABCD.TSY" },
        ExtensionCase { "ADotInAWindowsFolder", "C:\\A.B\\PLAN", "C:\\A.B\\PLAN.TSY" },
        ExtensionCase { "ADotInAFolder", "/home/a.b/PLAN", "/home/a.b/PLAN.TSY" },
        ExtensionCase { "BackslashAfterSlash", "/home/x\\a.b\\PLAN", "/home/x\\a.b\\PLAN.TSY" },
        ExtensionCase { "FolderAndExtension", "/home/a.b/PLAN.TSY", "/home/a.b/PLAN.TSY" },
        ExtensionCase { "EmptyStaysEmpty", "", "" }),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) {
        // GoogleTest requires these names to be unique within the suite and free of spaces and
        // punctuation.
        return std::string(info.param.name);
    });

struct ProgramPathCase {
    const char* name;
    const char* folder;
    const char* path;
    const char* expected;
};

void PrintTo(const ProgramPathCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExpandProgramPathTest : public ::testing::TestWithParam<ProgramPathCase> { };

TEST_P(ExpandProgramPathTest, ALeadingStarIsTheProgramsFolder)
{
    CString path = GetParam().path;
    ExpandProgramPath(path, GetParam().folder);
    EXPECT_STREQ(path.GetString(), GetParam().expected);
}

// Exactly one separator ends up between folder and name, whether the folder, the path, both or
// neither brings one: "/" with "*\TOOL.MAC" gives "/TOOL.MAC". A star anywhere but in front is
// ordinary text.
INSTANTIATE_TEST_SUITE_P(Paths, ExpandProgramPathTest,
    ::testing::Values(
        ProgramPathCase { "StarAndName", "/opt/tessaly", "*TOOL.MAC", "/opt/tessaly/TOOL.MAC" },
        ProgramPathCase { "StarSlashName", "/opt/tessaly", "*/TOOL.MAC", "/opt/tessaly/TOOL.MAC" },
        ProgramPathCase {
            "StarBackslashName", "/opt/tessaly", "*\\TOOL.MAC", "/opt/tessaly/TOOL.MAC" },
        ProgramPathCase {
            "FolderWithSeparator", "/opt/tessaly/", "*TOOL.MAC", "/opt/tessaly/TOOL.MAC" },
        ProgramPathCase { "RootFolder", "/", "*\\TOOL.MAC", "/TOOL.MAC" },
        ProgramPathCase { "NoStar", "/opt/tessaly", "/home/TOOL.MAC", "/home/TOOL.MAC" },
        ProgramPathCase { "StarLaterOn", "/opt/tessaly", "A*B", "A*B" },
        ProgramPathCase { "Empty", "/opt/tessaly", "", "" }),
    [](const ::testing::TestParamInfo<ProgramPathCase>& info) {
        return std::string(info.param.name);
    });

TEST(AppendFilterString, BuildsAListOfStringsEndedByAnEmptyOne)
{
    char buffer[40];
    // The fill makes bytes that were never written recognisable further down.
    std::memset(buffer, 'x', sizeof buffer);
    const char* end = buffer + sizeof buffer;
    char* at = AppendFilterString(buffer, end, "Macros");
    // "Macros" and its NUL take 7 bytes. The returned pointer stands on the second NUL, which
    // closes the list for now and is overwritten by the next string.
    ASSERT_EQ(at, buffer + 7);
    at = AppendFilterString(at, end, "*.mac");
    ASSERT_EQ(at, buffer + 13);
    // The length is given because the text holds NULs: 7 + 6 bytes for the two strings and 1 for
    // the end of the list.
    EXPECT_EQ(std::string(buffer, 14), std::string("Macros\0*.mac\0\0", 14));
    // A text that does not fit writes nothing and leaves the list whole.
    EXPECT_EQ(AppendFilterString(at, end, "All Files (*.*) and then some more"), nullptr);
    // The refused text needs 34 characters and two NULs, 36 bytes, but only 27 remain from offset
    // 13.
    EXPECT_EQ(buffer[13], '\0');
    EXPECT_EQ(buffer[14], 'x');
    // Exactly room for the text and both NULs.
    char tight[5];
    EXPECT_EQ(AppendFilterString(tight, tight + 5, "abc"), tight + 4);
    EXPECT_EQ(std::string(tight, 5), std::string("abc\0\0", 5));
    // With the end one byte earlier, the three characters and two NULs no longer fit.
    EXPECT_EQ(AppendFilterString(tight, tight + 4, "abc"), nullptr);
}

struct TitleCase {
    const char* name;
    const char* text;
    const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.name;
}

class StripPathAndExtensionTest : public ::testing::TestWithParam<TitleCase> { };

TEST_P(StripPathAndExtensionTest, KeepsTheFileTitle)
{
    // The char* overload writes into its argument, so the literal is copied to an array first. The
    // same row then goes through the CString overload.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s", GetParam().text);
    StripPathAndExtension(buffer);
    EXPECT_STREQ(buffer, GetParam().title);
    CString text = GetParam().text;
    StripPathAndExtension(text);
    EXPECT_STREQ(text.GetString(), GetParam().title);
    // A string comparison stops at the first NUL, so the stored length is checked separately.
    EXPECT_EQ(text.GetLength(), int(std::strlen(GetParam().title)));
}

INSTANTIATE_TEST_SUITE_P(Texts, StripPathAndExtensionTest,
    ::testing::Values(TitleCase { "SlashPath", "/home/me/PLAN.TSY", "PLAN" },
        TitleCase { "BackslashPath", "C:\\DRAW\\PLAN.TSY", "PLAN" },
        TitleCase { "BothSeparators", "/home/me\\old/x\\PLAN.TSY", "PLAN" },
        TitleCase { "LastDotOnly", "/home/me/PLAN.OLD.TSY", "PLAN.OLD" },
        TitleCase { "DotInAFolderOnly", "/home/a.b/PLAN", "PLAN" },
        TitleCase { "NameAlone", "PLAN", "PLAN" },
        TitleCase { "SeparatorAtTheEnd", "/home/me/", "" }, TitleCase { "Empty", "", "" },
        // Characters of several bytes are kept whole.
        TitleCase { "WideCharacters", "/home/\xc3\xa9t\xc3\xa9/pl\xc3\xa4n.tsy", "pl\xc3\xa4n" }),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST(StripPathAndExtension, ANullBufferIsLeftAlone)
{
    // The cast selects the char* overload; the test passes if the call returns.
    StripPathAndExtension(static_cast<char*>(nullptr));
}

// k is the number of characters left after the suffix, so a match starts at length - k - suffix
// length: "DE" in "ABCDEF" with k 1 starts at 6 - 1 - 2 = 3.
struct SuffixCase {
    const char* name;
    const char* text;
    const char* suffix;
    int k;
    int position; // -1 for none
};

void PrintTo(const SuffixCase& c, std::ostream* os)
{
    *os << c.name;
}

class MatchSuffixTest : public ::testing::TestWithParam<SuffixCase> { };

TEST_P(MatchSuffixTest, FindsTheSuffixEndingKCharactersBeforeTheEnd)
{
    const SuffixCase& c = GetParam();
    // The text stands behind other bytes that match the suffix, so a
    // comparison that runs before the text's start would find them.
    std::string memory = std::string("ABCDEF") + '\0' + c.text;
    // Six letters and a NUL put the text at offset 7. For "F" with suffix "EF" and k 2 the start
    // would be 1 - 2 - 2 = -3, exactly where the leading "EF" lies.
    const char* text = memory.c_str() + 7;
    const char* found = MatchSuffix(text, c.suffix, c.k);
    if (c.position < 0)
        EXPECT_EQ(found, nullptr);
    else
        EXPECT_EQ(found, text + c.position);
}

// A match needs k to be at least 0 and below the text's length, even for an empty suffix: k 2
// finds position 4, k 6 finds nothing.
INSTANTIATE_TEST_SUITE_P(Texts, MatchSuffixTest,
    ::testing::Values(SuffixCase { "OneBeforeTheEnd", "ABCDEF", "DE", 1, 3 },
        SuffixCase { "AtTheEnd", "ABCDEF", "EF", 0, 4 },
        SuffixCase { "NotAtTheEnd", "ABCDEF", "DE", 0, -1 },
        SuffixCase { "TheWholeText", "ABCDEF", "ABCDEF", 0, 0 },
        SuffixCase { "LongerThanWhatIsLeft", "ABCDEF", "ABCDE", 2, -1 },
        SuffixCase { "EmptySuffix", "ABCDEF", "", 2, 4 },
        SuffixCase { "LastCharacterLeft", "ABCDEF", "A", 5, 0 },
        SuffixCase { "KAtTheLength", "ABCDEF", "", 6, -1 },
        SuffixCase { "KPastTheLength", "DEF", "F", 4, -1 },
        SuffixCase { "KOnePastTheLength", "F", "EF", 2, -1 },
        SuffixCase { "EmptyText", "", "", 0, -1 },
        SuffixCase { "NegativeK", "ABCDEF", "F", -1, -1 }),
    [](const ::testing::TestParamInfo<SuffixCase>& info) { return std::string(info.param.name); });

TEST(MatchSuffix, NullPointersFindNothing)
{
    EXPECT_EQ(MatchSuffix(nullptr, "A", 0), nullptr);
    EXPECT_EQ(MatchSuffix("A", nullptr, 0), nullptr);
}

} // namespace
