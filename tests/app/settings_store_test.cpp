// The settings store: precedence of the three layers, the text forms, the
// exit writes and the profile an empty start leaves behind.
#include "app_test_support.h"

#include "platform/cstring_qt.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <functional>
#include <map>
#include <sstream>

using app_test::AppTest;

namespace {

// One key's texts in the two files and the value the loader gives.
struct LayerCase {
    const char* name;
    std::string defaults; // ZTDEF.INI's text, "" for none
    std::string profile; // the profile's text, "" for none
    // Reads the checked setting back as a double, so integers, colours, flags and reals all share
    // one comparison.
    std::function<double(const CKrdApp&)> value;
    double expected;
};

} // namespace

// Each case rewrites both files, loads them into a new application object and reads one value.
// Where a text is refused, the expected value is what the layer below gives: the defaults file's
// text if it has a usable one, else the built-in value.
TEST_F(AppTest, LayersAndTextFormsAsTheyLoad)
{
    const auto coordPrec = [](const CKrdApp& a) { return double(a.GetNumberPrecision()); };
    // The colour is compared as one number with red in the lowest byte: 255 0 0 gives 0x020000FF,
    // with 0x02 in the top byte. A refused text leaves the built-in 0x02FFFFFF, or the 0x02000000
    // that the defaults file's 0 0 0 gave.
    const auto paper = [](const CKrdApp& a) { return double(a.GetPaperColor()); };
    // Both cursor steps come from the one key CursorSteps. "30 0" sets the large step to 30 but
    // leaves the small one at its built-in 2, while "30" alone leaves even the large step at 25.
    const auto large = [](const CKrdApp& a) { return a.GetLCursorStepSize(); };
    const auto small = [](const CKrdApp& a) { return a.GetSCursorStepSize(); };
    // The upper limit 1 is itself accepted and 1.5 is refused. A refused profile value falls back
    // to the defaults file's 0.5 when there is one, not to the built-in 0.25.
    const auto zoom = [](const CKrdApp& a) { return a.zoomInOut; };
    const std::vector<LayerCase> cases {
        { "profile wins over the defaults file", "[General Options]\nCoordPrec=4\n",
            "[General Options]\nCoordPrec=5\n", coordPrec, 5 },
        { "defaults file alone", "[General Options]\nCoordPrec=4\n", "", coordPrec, 4 },
        { "a key without a defaults lookup ignores the file", "[General Options]\nSaveParam=0\n",
            "", [](const CKrdApp& a) { return double(a.GetSaveParameter()); }, 1 },
        { "integer with trailing letters", "", "[General Options]\nCoordPrec=12abc\n", coordPrec,
            12 },
        { "colour 255 0 0", "", "[Color Options]\nPaperColor=255 0 0\n", paper, 0x020000FF },
        { "colour 256 0 0 is ignored", "", "[Color Options]\nPaperColor=256 0 0\n", paper,
            0x02FFFFFF },
        { "colour of two numbers is ignored", "", "[Color Options]\nPaperColor=255 0\n", paper,
            0x02FFFFFF },
        { "defaults colour, profile refused", "[Color Options]\nPaperColor=0 0 0\n",
            "[Color Options]\nPaperColor=1 2 300\n", paper, 0x02000000 },
        { "plain real abc gives 0", "", "[Dimension]\nDimArrowSize=abc\n",
            [](const CKrdApp& a) { return a.GetDimArrowSize(); }, 0 },
        { "steps abc leave the large step", "", "[Cursor Options]\nCursorSteps=abc\n", large, 25 },
        { "steps 30 0 take the large step", "", "[Cursor Options]\nCursorSteps=30 0\n", large, 30 },
        { "steps 30 0 leave the small step", "", "[Cursor Options]\nCursorSteps=30 0\n", small, 2 },
        { "steps 30 alone change nothing", "", "[Cursor Options]\nCursorSteps=30\n", large, 25 },
        { "zoom step 1.5 is out of range", "", "[Zoom Setting]\nInOut=1.5\n", zoom, 0.25 },
        { "zoom step 1 is in range", "", "[Zoom Setting]\nInOut=1\n", zoom, 1.0 },
        { "zoom step from the defaults file stays when the profile's is out of range",
            "[Zoom Setting]\nInOut=0.5\n", "[Zoom Setting]\nInOut=1.5\n", zoom, 0.5 },
        { "unit 2 is centimetres", "", "[Unit of Measurement]\nUnit=2\n",
            [](const CKrdApp& a) { return a.GetMeasureUnit(); }, 2.54 },
        { "unit from the defaults file", "[Unit of Measurement]\nUnit=3\n", "",
            [](const CKrdApp& a) { return a.GetMeasureUnit(); }, 25.4 },
        { "geographic angles", "", "[General Options]\nGeographicAngle=1\n",
            [](const CKrdApp& a) { return double(a.IsMathematicalAngle()); }, 0 },
        { "angular precision built in", "", "",
            [](const CKrdApp& a) { return double(a.dimText[kDimAngular].precision); }, 1 },
        { "linear precision built in", "", "",
            [](const CKrdApp& a) { return double(a.GetDimTextPrecision()); }, 3 },
        { "radius prefix index from the defaults file", "[Dimension]\nDimRPreIndex=2\n", "",
            [](const CKrdApp& a) { return double(a.dimAffix[kDimRadius].preIndex); }, 2 },
        { "the diameter index is its own", "[Dimension]\nDimRPreIndex=2\n", "",
            [](const CKrdApp& a) { return double(a.dimAffix[kDimDiameter].preIndex); }, 0 },
        { "dimension mode code in 16 bits", "[Dimension]\nDimLineType=10599\n", "",
            [](const CKrdApp& a) { return double(a.dimLineType); }, 10599 },
        { "a screen 1,024 pixels wide gets large buttons", "", "",
            [](const CKrdApp& a) { return double(a.buttonSize.cx); }, 31 },
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDefaults(c.defaults);
        WriteProfile(c.profile);
        // A new object for each case: a value loaded by an earlier case would otherwise pass for
        // the built-in one wherever a text is ignored.
        CKrdApp loaded(app_test::TestScreen());
        // The new object has to be given the fixture's defaults path before it loads, or the
        // defaults layer would not come from the file this case uses.
        loaded.defaultsPath = app->defaultsPath;
        loaded.LoadSettings();
        EXPECT_DOUBLE_EQ(c.value(loaded), c.expected);
    }
}

// The profile leaves out TextList01 and gives only the second chamfer suffix, to show that a gap
// in a list is closed on loading and that affixes not named keep their built-in texts.
TEST_F(AppTest, ListsAndAffixesLoadByKey)
{
    WriteProfile("[Text List]\nTextList00=a\nTextList02=c\n"
                 "[Dimension]\nDimCHSuffix1=mm\n"
                 "[Default Font]\nFaceName=\nCharSet=2\n");
    app->LoadSettings();
    // TextList02 lands at index 1 because no TextList01 is there: the index counts the entries
    // found, not the number in the key.
    ASSERT_EQ(app->textList.count, 2);
    EXPECT_STREQ(app->textList.texts[0], "a");
    EXPECT_STREQ(app->textList.texts[1], "c");
    EXPECT_STREQ(app->dimAffix[kDimChamfer].suffix[1], "mm");
    // The expected texts are UTF-8 bytes: C2 B0 is the degree sign here, and C3 98 in the diameter
    // prefix is the crossed O.
    EXPECT_STREQ(app->dimAffix[kDimChamfer].suffix[0], "x45\xC2\xB0");
    EXPECT_STREQ(app->dimAffix[kDimDiameter].prefix[0], "\xC3\x98");
    EXPECT_STREQ(app->dimAffix[kDimDiameter].prefix[2], "Custom2");
    EXPECT_STREQ(app->dimAffix[kDimLinear].prefix[0], "None");
    // An empty face keeps the built-in one.
    EXPECT_STREQ(app->defaultFont.lfFaceName, "Arial");
    // The character set is taken although the face name beside it was empty; each key of the font
    // stands alone.
    EXPECT_EQ(app->defaultFont.lfCharSet, 2);

    // At exit the list closes up; the old third key stays, so the next
    // start reads a, c, c.
    app->SaveSettings(0x400);
    // This loads into the object that already holds two entries, so the list has to be refilled
    // from the start: the count must come out as 3, not 5.
    app->LoadSettings();
    ASSERT_EQ(app->textList.count, 3);
    EXPECT_STREQ(app->textList.texts[2], "c");
}

TEST_F(AppTest, TextsLongerThanTheirSlotsAreCutAtACharacter)
{
    // 150 two-byte letters: 300 bytes for a slot of 255 and a face of 31.
    std::string letters;
    for (int i = 0; i < 150; ++i)
        letters += "\xC3\xA9";
    WriteProfile("[Text List]\nTextList00=" + letters + "\n[Keyword List]\nKeywordList00=" + letters
        + "\n[Default Font]\nFaceName=" + letters + "\n");
    app->LoadSettings();
    // 127 letters fill 254 bytes and the 128th would end at byte 256, past the slot. A cut at
    // exactly 255 would leave half a letter, which is not valid UTF-8.
    EXPECT_EQ(std::string(app->textList.texts[0]), letters.substr(0, 254));
    EXPECT_EQ(std::string(app->keywordList.texts[0]), letters.substr(0, 254));
    // The same rule for the face: 15 letters make 30 bytes, and the 16th would end at byte 32.
    EXPECT_EQ(std::string(app->defaultFont.lfFaceName), letters.substr(0, 30));
}

// nCountList limits which numbered keys are read, but it is plain text and can hold anything. A
// count far too large must end with the entries that exist, and one that is no number must give an
// empty list.
TEST_F(AppTest, AWildCountReadsOnlyTheKeysThere)
{
    // In the first case the count 3 covers ID 0 to ID 2; the -1 is dropped and ID 3 lies past the
    // count, which leaves 10203 and 10205. 1e300 does not fit an integer, so it must be limited
    // before any conversion.
    const struct {
        const char* text;
        std::vector<int> expected;
    } cases[] = {
        { "[Smartmouse List]\nnCountList=3\nID   0=10203\nID   1=-1\nID   2=10205\nID   3=7\n",
            { 10203, 10205 } },
        { "[Smartmouse List]\nnCountList=2000000000\nID   0=10071\n", { 10071 } },
        { "[Smartmouse List]\nnCountList=1e300\nID   0=10071\n", { 10071 } },
        // The count is truncated: a fraction names no further entry.
        { "[Smartmouse List]\nnCountList=2.5\nID   0=10203\nID   1=10205\nID   2=10071\n",
            { 10203, 10205 } },
        { "[Smartmouse List]\nnCountList=0.5\nID   0=10203\n", {} },
        { "[Smartmouse List]\nnCountList=nan\nID   0=10203\n", {} },
        { "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteProfile(c.text);
        app->LoadSmartMouseList();
        // One application object serves all the cases, so loading must replace the list; the cases
        // that expect an empty one would otherwise still show earlier entries.
        EXPECT_EQ(app->smartMousePriority, c.expected);
    }
}

// The lower limit of 0.50 applies to what is written, not to what is loaded: 0.1 stays 0.1 in
// memory after the load and goes out as 0.50. A key with no text loads as 0, while a missing key
// loads as the built-in 0.5.
TEST_F(AppTest, FixedGridSpacingsAreRaisedAtExit)
{
    const struct {
        const char* text;
        double loaded;
        const char* written;
    } cases[] = {
        { "XGridSpaceFixed=0.1\n", 0.1, "0.50" },
        { "XGridSpaceFixed=0.25\n", 0.25, "0.50" },
        { "XGridSpaceFixed=\n", 0.0, "0.50" },
        { "", 0.5, "0.50" },
        { "XGridSpaceFixed=2.345\n", 2.345, "2.35" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The profile has to be set anew each time, since the exit write of the previous case left
        // its own XGridSpaceFixed there.
        WriteProfile(std::string("[Grid Options]\n") + c.text);
        app->LoadLateSettings();
        // Checked before the exit write, so that raising the value too early, on loading, would
        // show.
        EXPECT_DOUBLE_EQ(app->xGridSpaceFixed, c.loaded);
        app->SaveExitSettings();
        EXPECT_STREQ(GetProfileString("Grid Options", "XGridSpaceFixed", ""), c.written);
    }
}

// A measure unit is held as a factor but stored as a code. 3.0 belongs to no code and is stored as
// 0, whereas code 2, set afterwards, is stored as 2 again.
TEST_F(AppTest, AFactorOutsideTheFourIsWrittenAsCodeZero)
{
    app->SetMeasureUnit(3.0);
    app->SaveExitSettings();
    // The fallback 9 is no expected code, so a key that was never written cannot pass for a
    // written 0.
    EXPECT_EQ(GetProfileInt("Unit of Measurement", "Unit", 9), 0u);
    app->SetUnitCode(2);
    app->SaveExitSettings();
    EXPECT_EQ(GetProfileInt("Unit of Measurement", "Unit", 9), 2u);
}

TEST_F(AppTest, NumbersKeepTheirPointInAnyLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text this pointer
    // leads to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // The second locale is tried only if the first is not installed. A failed setlocale changes
    // nothing, so the skip has no locale to put back.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    WriteProfile("[Zoom Setting]\nInOut=0.5\n[Grid Options]\nXGridSpaceFixed=1.5\n");
    app->LoadSettings();
    app->LoadLateSettings();
    app->SaveExitSettings();
    // Put back only after both loading and saving have run under the decimal comma, and before the
    // checks. Locale-bound code would stop reading 0.5 at the point and would write 0,500000.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_DOUBLE_EQ(app->zoomInOut, 0.5);
    EXPECT_STREQ(GetProfileString("Zoom Setting", "InOut", ""), "0.500000");
    EXPECT_STREQ(GetProfileString("Grid Options", "XGridSpaceFixed", ""), "1.50");
}

namespace {

// "section|key|value" lines of an INI text, in file order.
std::string DumpIni(const std::string& text)
{
    std::istringstream in(text);
    std::string line, section, dump;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // The name lies between the brackets: in "[Grid Options]" the closing one is at index
            // 13, so 12 characters are taken from index 1.
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t equals = line.find('=');
        // Spaces after the equals sign are skipped. With nothing else there the search finds no
        // position, and the line ends right after the second bar.
        const size_t value = line.find_first_not_of(' ', equals + 1);
        dump += section + "|" + line.substr(0, equals) + "|"
            + (value == std::string::npos ? "" : line.substr(value)) + "\n";
    }
    return dump;
}

// The search resumes behind the inserted text, so a replacement that contains the search text is
// not replaced again. The search text must not be empty: it would match at every step and the loop
// would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

// Runs a whole start and exit on an empty profile and compares the file as one text, so the order
// of keys and their number formats count as well as their values.
TEST_F(AppTest, AnEmptyProfileGetsTheExitKeysOnly)
{
    QDir().mkpath(QString::fromStdString(Path("program")));
    app->InitSettings(QString::fromStdString(Path("program")));
    app->LoadLateSettings();
    app->SaveExitSettings();

    QFile expectedFile(QString(TESSALY_TEST_DATA) + "/app/exit_profile.ini");
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The exchange below needs a folder name that is not empty, so the home folder stands in when
    // the platform names no documents folder.
    if (documents.isEmpty())
        documents = QDir::homePath();
    std::string expected = expectedFile.readAll().toStdString();
    expected = Replaced(expected, "{PROGRAM}", Path("program"));
    expected = Replaced(expected, "{DOCUMENTS}", documents.toStdString());
    const std::string written = ReadFile("tessaly.ini");
    // A mismatch must not end the test here, because the block below still has to write the actual
    // profile out.
    EXPECT_EQ(written, expected);
    if (written != expected) {
        // The profile as written, with the folders put back as placeholders,
        // to compare with (or become) the expected file.
        QFile actual("exit_profile.actual.ini");
        if (actual.open(QIODevice::WriteOnly)) {
            std::string text = Replaced(written, Path("program"), "{PROGRAM}");
            text = Replaced(text, documents.toStdString(), "{DOCUMENTS}");
            actual.write(text.data(), qint64(text.size()));
        }
    }

    // An outside reader sees the same keys and values.
    QProcess python;
    // The Python settings keep the text as it is: interpolation=None leaves percent signs alone,
    // and optionxform = str stops the parser from turning keys into lower case. Its default strict
    // mode also fails on a repeated section or key, which then shows as an exit code other than 0.
    python.start("python3",
        { "-c",
            "import configparser, sys\n"
            "p = configparser.ConfigParser(interpolation=None)\n"
            "p.optionxform = str\n"
            "p.read(sys.argv[1], encoding='utf-8')\n"
            "for s in p.sections():\n"
            "    for k, v in p.items(s):\n"
            "        print(s + '|' + k + '|' + v)\n",
            QString::fromStdString(Path("tessaly.ini")) });
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Both sides print section, key and value with bars between them in file order, so a plain
    // text comparison is enough.
    EXPECT_EQ(python.readAllStandardOutput().toStdString(), DumpIni(expected));
}

TEST_F(AppTest, NoFileIsCreatedInTheCurrentFolderAtStart)
{
    QDir().mkpath(QString::fromStdString(Path("work")));
    // The current folder belongs to the whole process, so it is remembered here and put back
    // before the check, or later tests would run inside the work folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Path("work"))));
    app->InitSettings(QString::fromStdString(Path("program")));
    QDir::setCurrent(previous);
    EXPECT_TRUE(QDir(QString::fromStdString(Path("work"))).isEmpty());
}
