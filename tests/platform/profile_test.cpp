// INI lookups, line-preserving writes, the parse cache and the program
// profile's location, on small files in a scratch folder.
#include "../support/file_rewrites.h"
#include "platform/atomic_file.h"
#include "platform/ini_document.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Ends in a slash so that a fixture's name can be appended directly. Fixtures are read in place;
// tests that write take a copy first.
const std::string kData = std::string(TESSALY_TEST_DATA) + "/profile/";

// Binary mode keeps CR and LF as they are on disk, which the byte comparisons rely on. A file that
// can't be opened reads as empty text.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeText(const fs::path& path, const std::string& text)
{
    // The stream is a temporary, so the file is closed and complete when this statement ends and
    // the next read sees it.
    std::ofstream(path, std::ios::binary) << text;
}

class Profile : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tessaly-profile-XXXXXX").string();
        // mkdtemp replaces the six X's in place with a unique suffix, so the name is known only
        // after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A copy of a fixture file that the test may change.
    std::string copy(const char* fixture)
    {
        fs::path target = m_dir / fixture;
        // Fails if the target exists, so a test can copy each fixture once.
        fs::copy_file(kData + fixture, target);
        return target.string();
    }
    std::string file(const char* name, const std::string& text)
    {
        writeText(m_dir / name, text);
        return (m_dir / name).string();
    }

    // Scratch folder of one test, removed with its contents in TearDown. Some tests count its
    // entries to find stray temporaries, so whatever a test puts here enters those counts.
    fs::path m_dir;
};

} // namespace

TEST(ProfileRead, NamesValuesAndDefaults)
{
    const std::string lookup = kData + "lookup.ini";
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        { "Drawing", "Name", "Plan" }, // value trimmed
        { "DRAWING", "nAME", "Plan" }, // names ignore case
        { " Drawing ", " Name ", "Plan" }, // and surrounding blanks
        { "Drawing", "Layer", "  Walls  " }, // double quotes stripped, inside kept
        { "Drawing", "Pen", "thin" }, // single quotes too
        { "Drawing", "Odd", "\"half" }, // an unpaired quote stays
        { "Drawing", "Width", "1" }, // first of two keys
        { "Drawing", "Indented", "yes" },
        { "Drawing", "Extra", "dflt" }, // only in the second [drawing]
        { "Drawing", "Comment", "dflt" }, // inside a ';' comment
        { "Drawing", "a line without an equals sign", "dflt" },
        { "Drawing", "top", "dflt" }, // keys before any section are not read
        { "Numbers", "Empty", "" }, // present but empty is not missing
        { "Missing", "Name", "dflt" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", lookup.c_str()), c.expected)
            << c.section << "/" << c.key;

    // Trailing blanks are cut from the default as well, and a null default becomes empty text.
    EXPECT_EQ(GetPrivateProfileString("Drawing", "Nope", "spaced  \t", lookup.c_str()), "spaced");
    EXPECT_EQ(GetPrivateProfileString("Drawing", "Nope", nullptr, lookup.c_str()), "");
    // A missing file or a null path answers like a missing key, with the default.
    EXPECT_EQ(
        GetPrivateProfileString("Drawing", "Name", "dflt", (kData + "absent.ini").c_str()), "dflt");
    EXPECT_EQ(GetPrivateProfileString("Drawing", "Name", "dflt", nullptr), "dflt");
}

TEST(ProfileRead, Integers)
{
    // Every lookup passes 5 as default, which tells the cases apart: Word is present but not a
    // number and gives 0, while Empty gives the default although its string lookup succeeds. Huge
    // is held at INT_MAX, and a negative number comes back as its unsigned equivalent, -7 as
    // 4294967289.
    const std::string lookup = kData + "lookup.ini";
    struct Case {
        const char* key;
        UINT expected;
    } cases[] = {
        { "Answer", 42 },
        { "Negative", UINT(-7) },
        { "Padded", 12 },
        { "Word", 0 },
        { "Empty", 5 },
        { "Missing", 5 },
        { "Huge", UINT(INT_MAX) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileInt("Numbers", c.key, 5, lookup.c_str()), c.expected) << c.key;
}

TEST(ProfileRead, BufferIsTruncatedAndTerminated)
{
    // The size includes the terminator and the result doesn't: with size 4, "Plan" gives the three
    // characters "Pla" and returns 3, and size 5 is the smallest that holds it whole.
    const std::string lookup = kData + "lookup.ini";
    struct Case {
        DWORD size;
        DWORD copied;
        const char* text;
    } cases[]
        = { { 10, 4, "Plan" }, { 5, 4, "Plan" }, { 4, 3, "Pla" }, { 2, 1, "P" }, { 1, 0, "" } };
    for (const Case& c : cases) {
        char buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_EQ(GetPrivateProfileString("Drawing", "Name", "", buffer, c.size, lookup.c_str()),
            c.copied);
        EXPECT_STREQ(buffer, c.text);
        // The filler put in before the call shows that the byte just past the stated size is
        // untouched. The largest size, 10, keeps this index inside the 16-byte buffer.
        EXPECT_EQ(buffer[c.size], '#') << "wrote past " << c.size;
    }
}

TEST(ProfileRead, ListsEndInTwoNuls)
{
    const std::string lookup = kData + "lookup.ini";
    char buffer[64];
    // A null section asks for the section names, and the key is then ignored. The result counts
    // the NUL after each name but not the one closing the list: 8 + 8 = 16 here, so n + 1 takes in
    // the closing NUL.
    DWORD n
        = GetPrivateProfileString(nullptr, "ignored", "", buffer, sizeof buffer, lookup.c_str());
    EXPECT_EQ(std::string(buffer, n + 1), std::string("Drawing\0Numbers\0\0", 17));

    // A null key asks for the section's key names. Width stands twice in the file but once in the
    // list, and Extra, from the second [drawing], is absent, so the list agrees with what a lookup
    // can find.
    n = GetPrivateProfileString("drawing", nullptr, "", buffer, sizeof buffer, lookup.c_str());
    EXPECT_EQ(
        std::string(buffer, n + 1), std::string("Name\0Layer\0Pen\0Odd\0Width\0Indented\0\0", 35));

    std::fill(std::begin(buffer), std::end(buffer), '#');
    // Cut short: the last name is cut and two NULs still end the list.
    n = GetPrivateProfileString(nullptr, nullptr, "", buffer, 12, lookup.c_str());
    // A cut list returns the size less two: 12 - 2 = 10 characters, "Drawing", its NUL and "Nu".
    // The two NULs fill places 10 and 11, and the filler at 12 survives.
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(std::string(buffer, 13), std::string("Drawing\0Nu\0\0#", 13));

    // The form that returns a string keeps the NULs between names and the one after the last, 39
    // characters in all, without the extra closing NUL of the buffer form.
    EXPECT_EQ(GetPrivateProfileString("Numbers", nullptr, "", lookup.c_str()).str(),
        std::string("Answer\0Negative\0Padded\0Word\0Empty\0Huge\0", 39));
    // An absent section has no names: the result is 0 and the buffer still gets a terminator.
    EXPECT_EQ(GetPrivateProfileString("Absent", nullptr, "", buffer, 10, lookup.c_str()), 0u);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(IniDocument, TextComesBackUnchanged)
{
    // Line ends of each kind, a missing last line end, a byte order mark and a malformed header
    // must all survive parsing, since a write is meant to alter only the lines it concerns.
    const char* texts[] = {
        "",
        "\n\n",
        "[A]\nk=v",
        "[A]\r\nk=v\r\n",
        "\xEF\xBB\xBF[A]\nk=v\n",
        "mixed\r\nends\nhere\r",
        "[unclosed\nk = \"v\" ; not a comment\n",
    };
    for (const char* text : texts)
        EXPECT_EQ(IniDocument(text).Text(), text);
    IniDocument bom("\xEF\xBB\xBF[A]\nk=v\n");
    // The byte order mark must not become part of the first line, or [A] would not be recognised
    // as a section.
    EXPECT_EQ(bom.Value("a", "K"), "v");
    // A header without its bracket still names a section. The quotes stay because the value
    // doesn't end in one, and a ';' after a value belongs to the value.
    EXPECT_EQ(IniDocument("[unclosed\nk = 'v' ; not a comment\n").Value("unclosed", "k"),
        "'v' ; not a comment");
}

TEST_F(Profile, ChangingAKeyRewritesOnlyItsLine)
{
    std::string path = copy("edit.ini");
    std::string before = readText(path);
    // The names differ in case from those in the file. The line keeps the file's own spelling, and
    // the spaces around the equals sign of File2 stay too.
    ASSERT_TRUE(WritePrivateProfileString("window", "TOP", "25", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Recent", "file2", "/b/c.tsy", path.c_str()));

    std::string expected = before;
    // The expected text is the old one with just the two values exchanged, so a change to any
    // other byte fails the comparison.
    expected.replace(expected.find("Top=20"), 6, "Top=25");
    expected.replace(expected.find("/home/a/roof.tsy"), 16, "/b/c.tsy");
    EXPECT_EQ(readText(path), expected);
    EXPECT_EQ(GetPrivateProfileString("Window", "Top", "", path.c_str()), "25");
}

TEST_F(Profile, NewKeysFollowTheLastKeyOfTheirSection)
{
    std::string path = copy("edit.ini");
    // File3 goes directly after File2, ahead of the blank line that parts the sections. Width
    // likewise lands before the trailing comment, since the last key decides the place and not the
    // section's last line.
    ASSERT_TRUE(WritePrivateProfileString("RECENT", "File3", "/c.tsy", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Window", "Width", "640", path.c_str()));
    EXPECT_EQ(readText(path),
        "; Tessaly settings\n"
        "[Recent]\n"
        "File1=/home/a/plan.tsy\n"
        "; keep this comment\n"
        "File2 = /home/a/roof.tsy\n"
        "File3=/c.tsy\n"
        "\n"
        "[Window]\n"
        "Left=10\n"
        "odd line\n"
        "Top=20\n"
        "Width=640\n"
        "; trailing comment of Window\n");
}

TEST_F(Profile, NewSectionsGoAtTheEnd)
{
    // A new section is set off by one blank line: it is added after "k=1\n", not doubled where the
    // text already ends in one, and left out in an empty file. A last line without an end is given
    // one first, or the header would be joined to it.
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        { "[A]\nk=1\n", "[A]\nk=1\n\n[New]\nkey=v\n" },
        { "[A]\nk=1", "[A]\nk=1\n\n[New]\nkey=v\n" }, // no line end on the last line
        { "[A]\nk=1\n\n", "[A]\nk=1\n\n[New]\nkey=v\n" }, // already ends in a blank line
        { "", "[New]\nkey=v\n" },
        { "[Empty]\n", "[Empty]\n\n[New]\nkey=v\n" },
    };
    for (const Case& c : cases) {
        std::string path = file("new.ini", c.before);
        ASSERT_TRUE(WritePrivateProfileString("New", "key", "v", path.c_str()));
        EXPECT_EQ(readText(path), c.after) << c.before;
    }
    // A missing file in an existing folder counts as empty and is created.
    std::string created = (m_dir / "created.ini").string();
    ASSERT_TRUE(WritePrivateProfileString("New", "key", "v", created.c_str()));
    EXPECT_EQ(readText(created), "[New]\nkey=v\n");
}

TEST_F(Profile, DeletingKeysAndSections)
{
    std::string path = file("del.ini", "[A]\nx=1\ny=2\nX=3\n\n[B]\nz=1\n\n[a]\nw=4\n");
    // A null value removes each key of that name in the section, here both x=1 and X=3. Were only
    // the first removed, the lookup below would find 3 instead of the default.
    ASSERT_TRUE(WritePrivateProfileString("a", "X", nullptr, path.c_str()));
    EXPECT_EQ(readText(path), "[A]\ny=2\n\n[B]\nz=1\n\n[a]\nw=4\n");
    EXPECT_EQ(GetPrivateProfileString("A", "x", "gone", path.c_str()), "gone");

    // A null key removes every section of that name, so the later [a] goes with [A]. The blank
    // line after y=2 goes with its section, while the one after z=1 belongs to [B] and stays.
    ASSERT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, path.c_str()));
    EXPECT_EQ(readText(path), "[B]\nz=1\n\n");
    EXPECT_EQ(GetPrivateProfileString("A", "w", "gone", path.c_str()), "gone");

    // Removing what is not there succeeds and leaves the file alone.
    std::string before = readText(path);
    EXPECT_TRUE(WritePrivateProfileString("B", "nope", nullptr, path.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Nope", nullptr, nullptr, path.c_str()));
    EXPECT_EQ(readText(path), before);
}

TEST_F(Profile, CrlfFileStaysCrlf)
{
    std::string path = copy("crlf.ini");
    // Added lines take the file's own line end. That covers a key in the middle, a key at the end,
    // and a new section with the blank line before it.
    ASSERT_TRUE(WritePrivateProfileString("Units", "Angle", "rad", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("View", "Grid", "1", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("New", "k", "v", path.c_str()));
    EXPECT_EQ(readText(path),
        "[Units]\r\nLength=mm\r\nAngle=rad\r\n\r\n"
        "[View]\r\nZoom=2\r\nGrid=1\r\n\r\n[New]\r\nk=v\r\n");
    EXPECT_EQ(GetPrivateProfileString("units", "length", "", path.c_str()), "mm");
}

TEST_F(Profile, RefusedWritesLeaveTheFileAlone)
{
    std::string path = copy("edit.ini");
    std::string before = readText(path);
    // Each refused write would not read back as given: an equals sign would split the key, a
    // leading ';' would make the line a comment, a bracket would end the section name early, and a
    // line break in the value would start a section of its own.
    EXPECT_FALSE(WritePrivateProfileString("Window", "a=b", "1", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Window", ";a", "1", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Window", "", "1", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Win]dow", "a", "1", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Window", "Top", "1\n[Evil]", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "Top", "1", path.c_str()));
    EXPECT_EQ(readText(path), before);

    std::string nowhere = (m_dir / "no-such-folder" / "x.ini").string();
    // Folders on a path named by the caller are not created, unlike those of the program profile.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", nowhere.c_str()));
    EXPECT_FALSE(fs::exists(m_dir / "no-such-folder"));
    // A folder where the file should be can not be read, so is not replaced.
    fs::create_directory(m_dir / "folder.ini");
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", (m_dir / "folder.ini").c_str()));
    EXPECT_TRUE(fs::is_directory(m_dir / "folder.ini"));
    // The two entries are edit.ini and folder.ini.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2)
        << "a temporary file was left behind";
}

TEST_F(Profile, ChangesOnDiskAreSeen)
{
    std::string path = file("cache.ini", "[A]\nk=old\n");
    EXPECT_EQ(GetPrivateProfileString("A", "k", "", path.c_str()), "old");
    // Same size; only the time tells the files apart.
    writeText(path, "[A]\nk=new\n");
    // Two writes close together may be stamped with the same time, so it is moved five seconds on
    // to be sure it differs.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    EXPECT_EQ(GetPrivateProfileString("A", "k", "", path.c_str()), "new");
    // This time the size differs as well, 13 bytes after 10.
    writeText(path, "[A]\nk=longer\n");
    EXPECT_EQ(GetPrivateProfileString("A", "k", "", path.c_str()), "longer");
    fs::remove(path);
    // The text parsed earlier must not answer for a file that is gone.
    EXPECT_EQ(GetPrivateProfileString("A", "k", "gone", path.c_str()), "gone");
}

TEST_F(Profile, WritingThroughALinkKeepsTheLink)
{
    std::string real = file("real.ini", "[A]\nk=1\n");
    fs::create_symlink(real, m_dir / "link.ini");
    // Renaming a new file over the link's own name would replace the link and leave real.ini with
    // the old value, so the write has to reach the target.
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", (m_dir / "link.ini").c_str()));
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.ini"));
    EXPECT_EQ(readText(real), "[A]\nk=2\n");
}

TEST_F(Profile, ProgramProfileFolderIsCreatedOnFirstWrite)
{
    std::string path = (m_dir / "config" / "tessaly" / "tessaly.ini").string();
    // The path is shared by the whole process, so it is set back to null at the end for the tests
    // that follow.
    SetProfilePath(path.c_str());
    // Reading needs neither the file nor its folders; both missing levels are made by the first
    // write below.
    EXPECT_EQ(GetProfileInt("View", "Zoom", 3), 3u);
    EXPECT_EQ(GetProfileString("View", "Name"), "");
    ASSERT_TRUE(WriteProfileInt("View", "Zoom", -4));
    ASSERT_TRUE(WriteProfileString("View", "Name", "Top"));
    EXPECT_EQ(readText(path), "[View]\nZoom=-4\nName=Top\n");
    // The value is returned unsigned, so the cast is needed to get -4 back.
    EXPECT_EQ(int(GetProfileInt("view", "zoom", 3)), -4);
    EXPECT_EQ(GetProfileString("VIEW", "NAME", "x"), "Top");
    SetProfilePath(nullptr);
}

TEST(ProgramProfile, LivesInTheXdgConfigFolder)
{
    // Copied into strings because setenv may invalidate what getenv returned. A variable that is
    // not set is saved as empty text.
    std::string oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/xdg/conf", 1);
    EXPECT_EQ(GetProfilePath(), "/xdg/conf/tessaly/tessaly.ini");
    // A relative folder is passed over and .config under HOME is used. The path follows each
    // change of the environment, so it is worked out anew and not kept from the first call.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(GetProfilePath(), "/home/someone/.config/tessaly/tessaly.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetProfilePath(), "/home/someone/.config/tessaly/tessaly.ini");
    // A path that was set wins over the environment; an empty one gives the choice back to it.
    SetProfilePath("/elsewhere/p.ini");
    EXPECT_EQ(GetProfilePath(), "/elsewhere/p.ini");
    SetProfilePath("");
    EXPECT_EQ(GetProfilePath(), "/home/someone/.config/tessaly/tessaly.ini");

    setenv("HOME", oldHome.c_str(), 1);
    // Empty text stands for a variable that was not set, so it is removed and not set to nothing.
    if (oldConfig.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
}

namespace {

// One write of a profile: a null key removes the section, a null value the
// key.
struct ProfileWrite {
    const char* section;
    const char* key;
    const char* value;
    // The result expected from the write, the same with and without a batch.
    bool accepted;
};

} // namespace

// A batch gives the file the same bytes the writes give one at a time, in
// one rewrite at its end: changed, added and removed keys, a new and a
// removed section, a write that changes nothing, a refused write, all in a
// CRLF file, and the reads in between see each write.
TEST_F(Profile, ABatchWritesWhatEachWriteWouldInOneRewrite)
{
    // The order matters: Angle is added and later changed, and Zoom is rewritten with its old
    // value before it is removed, so later writes work on what earlier ones left pending.
    const ProfileWrite writes[] = {
        { "Units", "Angle", "rad", true }, // a new key
        { "units", "LENGTH", "inch", true }, // a changed one
        { "View", "Zoom", "2", true }, // the same value
        { "Colors", "Color00", "255 255 255", true }, // a new section
        { "Colors", "Color01", "010 020 030", true },
        { "View", "Grid", "1", true },
        { "View", "Zoom", nullptr, true }, // a removed key
        { "Units", "Angle", "deg", true }, // changed again
        { "Old", nullptr, nullptr, true }, // a removed section
        { "View", "a=b", "1", false }, // refused
        { "Colors", "Color01", "1\n[Evil]", false },
    };
    const std::string text = "[Units]\r\nLength=mm\r\n\r\n[Old]\r\nk=v\r\n\r\n[View]\r\nZoom=2\r\n";
    const std::string single = file("single.ini", text);
    const std::string batched = file("batched.ini", text);
    // The writes made one at a time give the reference text for the batch.
    for (const ProfileWrite& w : writes)
        EXPECT_EQ(WritePrivateProfileString(w.section, w.key, w.value, single.c_str()), w.accepted)
            << w.section << "/" << (w.key ? w.key : "(section)");

    // Set up before the batch opens, so that its count takes in every rewrite of the batched file.
    test_support::FileRewrites rewrites(batched);
    ASSERT_TRUE(rewrites.IsValid());
    {
        ProfileWriteBatch batch(batched.c_str());
        for (const ProfileWrite& w : writes) {
            EXPECT_EQ(
                WritePrivateProfileString(w.section, w.key, w.value, batched.c_str()), w.accepted)
                << w.section << "/" << (w.key ? w.key : "(section)");
            // Refused writes and section removals have no value to read back. A removed key reads
            // as the default, "none".
            if (w.accepted && w.key) {
                EXPECT_EQ(GetPrivateProfileString(w.section, w.key, "none", batched.c_str()),
                    w.value ? w.value : "none");
            }
        }
        EXPECT_EQ(GetPrivateProfileInt("View", "Grid", 0, batched.c_str()), 1u);
        EXPECT_EQ(GetPrivateProfileString("Old", "k", "gone", batched.c_str()), "gone");
        // The lookups above already see the pending writes, while the file on disk still has its
        // old bytes.
        EXPECT_EQ(readText(batched), text) << "written before the batch ended";
        EXPECT_EQ(rewrites.Count(), 0);
    }
    // The closing brace ended the batch, and its destructor made the one rewrite.
    EXPECT_EQ(rewrites.Count(), 1);
    EXPECT_EQ(readText(batched), readText(single));
    EXPECT_EQ(GetPrivateProfileString("Units", "Angle", "", batched.c_str()), "deg");
}

// The program profile's writes go through the same batch; batches of one
// file nest and only the outermost writes; a batch that changes nothing
// writes nothing.
TEST_F(Profile, NestedBatchesOfTheProgramProfileWriteOnce)
{
    const std::string path = file("tessaly.ini", "[View]\nZoom=1\n");
    SetProfilePath(path.c_str());
    test_support::FileRewrites rewrites(path);
    {
        // Without a path a batch covers the program profile. The inner one names the same file by
        // its path and so joins it.
        ProfileWriteBatch outer;
        {
            ProfileWriteBatch inner(path.c_str());
            ASSERT_TRUE(WriteProfileInt("View", "Zoom", 2));
            // Committing the inner batch succeeds but writes nothing, because the outer one is
            // still open; the count stays 0 until that ends.
            EXPECT_TRUE(inner.Commit());
        }
        ASSERT_TRUE(WriteProfileString("View", "Name", "Top"));
        EXPECT_EQ(GetProfileInt("View", "Zoom", 0), 2u);
        EXPECT_EQ(rewrites.Count(), 0);
    }
    EXPECT_EQ(rewrites.Count(), 1);
    EXPECT_EQ(readText(path), "[View]\nZoom=2\nName=Top\n");
    {
        ProfileWriteBatch unchanged;
        // Zoom is already 2 and there is no section Nope, so both calls succeed and leave nothing
        // to write; the count stays at 1.
        ASSERT_TRUE(WriteProfileInt("View", "Zoom", 2));
        ASSERT_TRUE(WriteProfileString("Nope", nullptr, nullptr));
    }
    EXPECT_EQ(rewrites.Count(), 1);
    SetProfilePath(nullptr);
}

// A snapshot taken in a batch keeps the file as it was then; a change
// another program made to the file during the batch is kept, with the
// batch's own made over it.
TEST_F(Profile, ABatchKeepsSnapshotsAndOtherWritersChanges)
{
    const std::string path = file("shared.ini", "[A]\nk=1\n");
    ProfileWriteBatch batch(path.c_str());
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", path.c_str()));
    // The snapshot holds the pending 2, although the file on disk still says 1, and the next write
    // must not reach it.
    const ProfileSnapshot snapshot(path.c_str());
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "3", path.c_str()));
    EXPECT_EQ(snapshot.GetString("A", "k"), "2");
    EXPECT_EQ(ProfileSnapshot(path.c_str()).GetString("A", "k"), "3");

    // Written straight to disk, past the batch, as another program would do it.
    writeText(path, "[A]\nk=1\nother=yes\n");
    ASSERT_TRUE(WritePrivateProfileString("B", "j", "4", path.c_str()));
    EXPECT_TRUE(batch.Commit());
    // The batch's writes are made again on the file as it now stands: k becomes 3 over the other
    // writer's 1, other=yes survives, and [B] is added. Writing out the batch's earlier text would
    // have lost other=yes.
    EXPECT_EQ(readText(path), "[A]\nk=3\nother=yes\n\n[B]\nj=4\n");
}

// A batch whose rewrite fails leaves the file whole as it was, with no
// temporary beside it, and says so; the reads then see the file again. An
// unreadable file refuses the writes as it does without a batch.
TEST_F(Profile, AFailedBatchLeavesTheFileAsItWas)
{
    const std::string path = file("kept.ini", "[A]\nk=1\n");
    {
        ProfileWriteBatch batch(path.c_str());
        ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", path.c_str()));
        ASSERT_TRUE(WritePrivateProfileString("A", "j", "3", path.c_str()));
        // Makes the rename fail, the step that would put the new text in the file's place.
        InjectAtomicWriteFault(AtomicWriteFault::Rename);
        EXPECT_FALSE(batch.Commit());
    }
    // Checked after the batch has gone out of scope, so its end must not bring the failed writes
    // into the file either.
    EXPECT_EQ(readText(path), "[A]\nk=1\n");
    EXPECT_EQ(GetPrivateProfileString("A", "k", "", path.c_str()), "1");
    EXPECT_EQ(GetPrivateProfileString("A", "j", "none", path.c_str()), "none");
    // The one entry is kept.ini, which is why folder.ini is made only after this count.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
        << "a temporary file was left behind";

    fs::create_directory(m_dir / "folder.ini");
    const std::string folder = (m_dir / "folder.ini").string();
    {
        ProfileWriteBatch batch(folder.c_str());
        // The write itself is refused, so the caller learns of it before any commit.
        EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", folder.c_str()));
    }
    EXPECT_TRUE(fs::is_directory(folder));
}
