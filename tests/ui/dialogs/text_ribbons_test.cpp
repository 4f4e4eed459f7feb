// The ribbons of the single-line text commands as a person uses them: the
// recent texts Text Line and Text Arc offer and keep (also in the profile),
// Text Fit's choice taken at the first click in the drawing, Text Art's
// toggles redrawing the text being typed, and the option buttons.
#include "dialog_app_fixture.h"

#include "entities/text_entity.h"
#include "text/editing/text_input.h"
#include "ui/dialogs/ribbons/text_ribbons.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kTextArt = 10110;
constexpr WORD kTextArc = 10113;
constexpr WORD kTextLine1 = 10456;
constexpr WORD kTextFit = 15420;
constexpr BYTE kTextArtType = 43;

constexpr QPoint kStart(200, 300);
constexpr QPoint kElsewhere(700, 600);

std::vector<std::string> Texts(const TextListBlock& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.count; ++i)
        texts.emplace_back(list.texts[i]);
    return texts;
}

// --- The recent-text list on its own ------------------------------------------------

struct RecentCase {
    const char* name;
    bool matchCase;
    std::vector<const char*> used;
    std::vector<std::string> kept; // oldest first
};

void PrintTo(const RecentCase& c, std::ostream* out)
{
    *out << c.name;
}

class RecentTexts : public ::testing::TestWithParam<RecentCase> { };

TEST_P(RecentTexts, KeepTheTextsUsedOldestFirst)
{
    TextListBlock list;
    for (const char* text : GetParam().used)
        RememberRecentText(list, text, GetParam().matchCase);
    EXPECT_EQ(Texts(list), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecentTexts,
    ::testing::Values(
        RecentCase { "ReuseMovesToTheTop", false, { "a", "b", "c", "a" }, { "b", "c", "a" } },
        RecentCase { "LineIgnoresCase", false, { "road", "Road" }, { "Road" } },
        RecentCase { "ArcKeepsBothCases", true, { "road", "Road" }, { "road", "Road" } },
        RecentCase { "EmptyTextIsKept", false, { "a", "" }, { "a", "" } }),
    [](const ::testing::TestParamInfo<RecentCase>& info) { return std::string(info.param.name); });

TEST(RecentTextList, ATwentyFirstTextDropsTheOldest)
{
    TextListBlock list;
    for (int i = 1; i <= 21; ++i)
        RememberRecentText(list, CString(std::to_string(i).c_str()), false);
    ASSERT_EQ(list.count, TextListBlock::kSlots);
    EXPECT_STREQ(list.texts[0], "2");
    EXPECT_STREQ(list.texts[19], "21");

    // In a full list a text used again moves up; nothing drops out.
    RememberRecentText(list, "5", false);
    EXPECT_EQ(list.count, TextListBlock::kSlots);
    EXPECT_STREQ(list.texts[0], "2");
    EXPECT_STREQ(list.texts[3], "6");
    EXPECT_STREQ(list.texts[19], "5");
}

TEST(RecentTextList, ALongTextIsCutAtACharacterBoundary)
{
    TextListBlock list;
    std::string text(254, 'x');
    text += "\xC3\xA9\xC3\xA9"; // two two-byte characters
    RememberRecentText(list, CString(text.c_str()), true);
    EXPECT_EQ(std::string(list.texts[0]), std::string(254, 'x'));
}

// --- Text Fit's choice ------------------------------------------------------------------

struct FitCase {
    const char* name;
    int lines;
    BOOL erase;
    BOOL fit;
    WORD command;
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextFitChoice : public ::testing::TestWithParam<FitCase> { };

TEST_P(TextFitChoice, ChoosesTheTextCommand)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(TextFitCommand(c.lines, c.erase, c.fit), c.command);
}

INSTANTIATE_TEST_SUITE_P(Table, TextFitChoice,
    ::testing::Values(FitCase { "OneLine", 0, FALSE, FALSE, 10456 },
        FitCase { "OneLineFitted", 0, FALSE, TRUE, 10457 },
        FitCase { "OneLineErased", 0, TRUE, FALSE, 10464 },
        FitCase { "OneLineErasedAndFitted", 0, TRUE, TRUE, 10464 },
        FitCase { "TwoLines", 1, FALSE, TRUE, 10465 },
        FitCase { "TwoLinesErased", 1, TRUE, FALSE, 10466 },
        FitCase { "FourLines", 2, FALSE, TRUE, 10468 },
        FitCase { "FourLinesErased", 2, TRUE, TRUE, 10469 },
        FitCase { "NoChoice", -1, TRUE, TRUE, 0 }),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// --- The ribbons in the running program -----------------------------------------------

class TextRibbonTest : public DialogAppTest {
protected:
    template <class Ribbon> Ribbon* Start(WORD command)
    {
        Command(command);
        EXPECT_EQ(doc->GetCurrentCommand(), command);
        auto* ribbon = dynamic_cast<Ribbon*>(doc->GetCommandRibbon());
        EXPECT_NE(ribbon, nullptr);
        EXPECT_TRUE(ribbon && ribbon->HasRibbonWindow() && ribbon->IsWindowVisible());
        return ribbon;
    }
    // A click on a button of the ribbon, as the mouse gives it.
    static void ClickButton(CDialog& ribbon, int id)
    {
        auto* control = dynamic_cast<CDialogControl*>(ribbon.GetDlgItem(id));
        ASSERT_NE(control, nullptr) << "control " << id;
        test_support::UserPressButton(control->GetControlWidget());
        QApplication::processEvents();
    }
    // Types `text` as the ribbon's text and cancels the command with Esc.
    void UseText(WORD command, const char* text)
    {
        auto* ribbon = Start<CSingleLineTextRibbon>(command);
        ASSERT_NE(ribbon, nullptr);
        TypeInto(*ribbon, CSingleLineTextRibbon::IDC_TEXT, text);
        PressEscape(*ribbon);
        QApplication::processEvents();
        EXPECT_EQ(doc->GetCommandRibbon(), nullptr);
    }
    std::vector<std::string> Offered(CDialog& ribbon) const
    {
        std::vector<std::string> texts;
        auto* combo = dynamic_cast<CComboBox*>(ribbon.GetDlgItem(CSingleLineTextRibbon::IDC_TEXT));
        if (!combo)
            return texts;
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            texts.emplace_back(text.GetString());
        }
        return texts;
    }
    int CurrentStyle() const
    {
        LOGFONT font;
        app->GetCurrentFont(font);
        return (font.lfWeight > 400 ? 1 : 0) | (font.lfItalic ? 2 : 0);
    }
};

// "road" then "Road": one recent text in Text Line (the newer form), two in
// Text Arc; the combo box offers them newest first, and the profile keeps
// the list oldest first for an outside reader.
TEST_F(TextRibbonTest, RecentTextsThroughTheRibbonsAndTheProfile)
{
    UseText(kTextLine1, "road");
    UseText(kTextLine1, "Road");
    EXPECT_EQ(Texts(*app->LockTextList()), (std::vector<std::string> { "Road" }));

    UseText(kTextArc, "road");
    UseText(kTextArc, "Road");
    EXPECT_EQ(Texts(*app->LockTextList()), (std::vector<std::string> { "road", "Road" }));

    app->SaveExitSettings();

    // The next ribbon offers them newest first and opens with the newest.
    auto* ribbon = Start<CTextLineRibbon>(kTextLine1);
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(Offered(*ribbon), (std::vector<std::string> { "Road", "road" }));
    EXPECT_EQ(TextOf(*ribbon, CSingleLineTextRibbon::IDC_TEXT), "Road");
    PressEscape(*ribbon);
    QApplication::processEvents();

    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QProcess python;
    python.start("python3",
        { "-c",
            "import configparser, sys\n"
            "p = configparser.ConfigParser(interpolation=None)\n"
            "p.optionxform = str\n"
            "p.read(sys.argv[1], encoding='utf-8')\n"
            "for k, v in p.items('Text List'):\n"
            "    print(k + '=' + v)\n",
            dir.path() + "/tessaly.ini" });
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().toStdString(), "TextList00=road\nTextList01=Road\n");
}

// Text Fit becomes the text command its ribbon chooses at the first click
// in the drawing.
struct FitWindowCase {
    const char* name;
    int radio;
    bool erase;
    bool fit;
    WORD command;
};

void PrintTo(const FitWindowCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextFitWindow : public TextRibbonTest,
                      public ::testing::WithParamInterface<FitWindowCase> { };

TEST_P(TextFitWindow, TheFirstClickTurnsItIntoTheChosenCommand)
{
    const FitWindowCase& c = GetParam();
    auto* ribbon = Start<CTextFitRibbon>(kTextFit);
    ASSERT_NE(ribbon, nullptr);
    ClickButton(*ribbon, c.radio);
    if (c.erase)
        ClickButton(*ribbon, CTextFitRibbon::IDC_ERASE);
    if (c.fit)
        ClickButton(*ribbon, CTextFitRibbon::IDC_FIT);
    Click(kStart);
    QApplication::processEvents();
    // A command that one point completes has run by now.
    const WORD current = doc->GetCurrentCommand();
    EXPECT_EQ(current == CKrdDoc::kIdleCommand ? doc->GetLastCommand() : current, c.command);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFitWindow,
    ::testing::Values(
        FitWindowCase { "OneLineBothBoxes", CTextFitRibbon::IDC_ONE_LINE, true, true, 10464 },
        FitWindowCase { "TwoLinesErased", CTextFitRibbon::IDC_TWO_LINES, true, false, 10466 },
        FitWindowCase { "FourLines", CTextFitRibbon::IDC_FOUR_LINES, false, false, 10468 }),
    [](const ::testing::TestParamInfo<FitWindowCase>& info) {
        return std::string(info.param.name);
    });

// The Text Art ribbon's font box shows the default face, which is not an
// installed family, as the Liberation face that stands for it.
TEST_F(TextRibbonTest, TheFontBoxShowsTheDefaultFaceAsItsLiberationFace)
{
    LOGFONT font {};
    app->GetCurrentFont(font);
    const std::string face = font.lfFaceName;
    ASSERT_TRUE(face == "Times New Roman" || face == "Arial") << face;
    auto* ribbon = Start<CTextArtRibbon>(kTextArt);
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(TextOf(*ribbon, CTextArtRibbon::IDC_FONT),
        face == "Arial" ? "Liberation Sans" : "Liberation Serif");
    auto* combo = dynamic_cast<CComboBox*>(ribbon->GetDlgItem(CTextArtRibbon::IDC_FONT));
    ASSERT_TRUE(combo);
    EXPECT_GE(combo->FindStringExact(-1, TextOf(*ribbon, CTextArtRibbon::IDC_FONT).c_str()), 0)
        << "an entry of the list";
    PressEscape(*ribbon);
    QApplication::processEvents();
}

// L then C leaves only C pressed; C again leaves none and the alignment as
// it was. B and I make the style bold italic, and the text being typed is
// redrawn in it at once: the drawing shows what typing it in bold italic
// from the start shows, with nothing left of the plain letters.
TEST_F(TextRibbonTest, TextArtTogglesSetTheAlignmentAndRedrawTheTypedText)
{
    app->SetDefaultFontStyle(0);
    app->SetTextJustification(0);
    const QImage blank = Shown();
    auto* ribbon = Start<CTextArtRibbon>(kTextArt);
    ASSERT_NE(ribbon, nullptr);
    Click(kStart);
    TypeText("AB");
    QApplication::processEvents();
    const QImage plain = Shown();
    ASSERT_NE(plain, blank);

    ClickButton(*ribbon, CTextArtRibbon::IDC_LEFT);
    ClickButton(*ribbon, CTextArtRibbon::IDC_CENTRE);
    EXPECT_FALSE(ribbon->m_left);
    EXPECT_TRUE(ribbon->m_centre);
    EXPECT_FALSE(ribbon->m_right);
    EXPECT_EQ(app->GetTextAlign(), 1);
    ClickButton(*ribbon, CTextArtRibbon::IDC_CENTRE);
    EXPECT_FALSE(ribbon->m_left || ribbon->m_centre || ribbon->m_right);
    EXPECT_EQ(app->GetTextAlign(), 1);

    ClickButton(*ribbon, CTextArtRibbon::IDC_BOLD);
    ClickButton(*ribbon, CTextArtRibbon::IDC_ITALIC);
    EXPECT_EQ(CurrentStyle(), 3);
    EXPECT_EQ(ribbon->m_style, 3);
    const QImage toggled = Shown();
    EXPECT_NE(toggled, plain);

    // The same text typed in bold italic from the start.
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_EQ(Shown(), blank);
    Start<CTextArtRibbon>(kTextArt);
    Click(kStart);
    TypeText("AB");
    QApplication::processEvents();
    EXPECT_EQ(CurrentStyle(), 3);
    EXPECT_TRUE(Shown() == toggled) << "the redrawn text differs from the text typed bold italic";
}

// A smaller size taken with Enter while typing: the text is erased in the
// size it was drawn in, so nothing of the larger letters is left.
TEST_F(TextRibbonTest, ASmallerSizeTakenWhileTypingLeavesNothingOfTheLargerText)
{
    const QImage blank = Shown();
    auto* ribbon = Start<CTextArtRibbon>(kTextArt);
    ASSERT_NE(ribbon, nullptr);
    TypeInto(*ribbon, CTextArtRibbon::IDC_SIZE, "0.5");
    test_support::UserKey(EditOf(*ribbon, CTextArtRibbon::IDC_SIZE), Qt::Key_Return);
    Click(kStart);
    TypeText("AB");
    QApplication::processEvents();
    const QImage large = Shown();

    TypeInto(*ribbon, CTextArtRibbon::IDC_SIZE, "0.2");
    test_support::UserKey(EditOf(*ribbon, CTextArtRibbon::IDC_SIZE), Qt::Key_Return);
    QApplication::processEvents();
    const QImage small = Shown();
    EXPECT_NE(small, large);

    Key(Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_EQ(Shown(), blank);
    Start<CTextArtRibbon>(kTextArt);
    Click(kStart);
    TypeText("AB");
    QApplication::processEvents();
    EXPECT_TRUE(Shown() == small) << "the text redrawn smaller differs from the text typed so";
}

// Text Art from its menu item: a size typed into the ribbon's field is the
// size the text typed on the drawing is made in.
TEST_F(TextRibbonTest, TextArtTakesTheSizeTypedInItsRibbon)
{
    auto* ribbon = Start<CTextArtRibbon>(kTextArt);
    ASSERT_NE(ribbon, nullptr);
    TypeInto(*ribbon, CTextArtRibbon::IDC_SIZE, "7");
    test_support::UserKey(EditOf(*ribbon, CTextArtRibbon::IDC_SIZE), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(app->GetTextSize(), 7.0 * doc->GetDrawingUnit());

    Click(kStart);
    TypeText("AB");
    Click(kElsewhere);
    QApplication::processEvents();
    int made = 0;
    for (CEntity* entity : Entities())
        if (entity->GetTypeCode() == kTextArtType)
            if (auto* art = dynamic_cast<CTextEntity*>(entity)) {
                ++made;
                const std::string text = art->GetText().GetString();
                EXPECT_EQ(text.substr(0, text.find('\x14')), "AB");
            }
    EXPECT_EQ(made, 1);
}

// The option button of Text Arc opens the option window with the width
// scale and without alignment and angle; OK only hides it, and the next
// press shows it again.
TEST_F(TextRibbonTest, TextArcOptionButtonShowsItsWindowAgain)
{
    auto* ribbon = Start<CTextArcRibbon>(kTextArc);
    ASSERT_NE(ribbon, nullptr);
    ClickButton(*ribbon, CSingleLineTextRibbon::IDC_OPTION);
    CTextOptionDlg* options = ribbon->GetOptionsDialog();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->IsWindowVisible());
    auto enabled = [&](int id) {
        CWnd* item = options->GetDlgItem(id);
        return item && item->GetWidget()->isVisible() && item->GetWidget()->isEnabled();
    };
    EXPECT_TRUE(enabled(CTextOptionDlg::IDC_WIDTH_SCALE));
    EXPECT_FALSE(enabled(CTextOptionDlg::IDC_SIZE));
    EXPECT_FALSE(enabled(CTextOptionDlg::IDC_ALIGN));
    EXPECT_FALSE(enabled(CTextOptionDlg::IDC_ANGLE));

    TypeInto(*options, CTextOptionDlg::IDC_WIDTH_SCALE, "2.5");
    PressEnter(*options);
    QApplication::processEvents();
    EXPECT_FALSE(options->IsWindowVisible());
    EXPECT_DOUBLE_EQ(app->GetTextScale(), 2.5);

    ClickButton(*ribbon, CSingleLineTextRibbon::IDC_OPTION);
    EXPECT_EQ(ribbon->GetOptionsDialog(), options);
    EXPECT_TRUE(options->IsWindowVisible());
}

// When the command reads its ribbon, Attribute and Text Arc take the typed
// text as the current text and the command's text; Text Contour does not.
// Attribute and Text Contour wait for what starts them (a selection), so
// their ribbons are made here as the command's start makes them.
struct TakeTextCase {
    const char* name;
    WORD command;
    bool taken;
};

void PrintTo(const TakeTextCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextTaken : public TextRibbonTest, public ::testing::WithParamInterface<TakeTextCase> { };

TEST_P(TextTaken, WhenTheCommandReadsItsRibbon)
{
    app->SetTextContent("before");
    std::unique_ptr<CCommandRibbon> made = MakeTextRibbon(GetParam().command, frame);
    auto* ribbon = dynamic_cast<CSingleLineTextRibbon*>(made.get());
    ASSERT_NE(ribbon, nullptr);
    ribbon->LoadSettings(*doc, 8);
    ASSERT_TRUE(ribbon->CreateRibbonWindow());
    EXPECT_EQ(TextOf(*ribbon, CSingleLineTextRibbon::IDC_TEXT), "before");
    TypeInto(*ribbon, CSingleLineTextRibbon::IDC_TEXT, "Main Street");
    ASSERT_TRUE(ribbon->ExchangeRibbon(TRUE));
    ribbon->StoreSettings(*doc);
    EXPECT_EQ(std::string(app->GetTextContent().GetString()),
        GetParam().taken ? "Main Street" : "before");
}

INSTANTIATE_TEST_SUITE_P(Commands, TextTaken,
    ::testing::Values(TakeTextCase { "Attribute", 10114, true },
        TakeTextCase { "TextArc", kTextArc, true }, TakeTextCase { "TextContour", 10472, false }),
    [](const ::testing::TestParamInfo<TakeTextCase>& info) {
        return std::string(info.param.name);
    });

// Without a dictionary the spell check buttons of Text Line and Text Art
// cannot be pressed.
TEST_F(TextRibbonTest, WithoutADictionaryTheSpellCheckButtonsAreDisabled)
{
    app->hasWordProcessor = FALSE;
    for (WORD command : { kTextLine1, kTextArt }) {
        Command(command);
        auto* ribbon = dynamic_cast<CDialog*>(doc->GetCommandRibbon());
        ASSERT_NE(ribbon, nullptr) << command;
        CWnd* spell = ribbon->GetDlgItem(CSingleLineTextRibbon::IDC_SPELL_CHECK);
        ASSERT_NE(spell, nullptr) << command;
        EXPECT_FALSE(spell->IsWindowEnabled()) << command;
        Command(10070);
    }
}

} // namespace
