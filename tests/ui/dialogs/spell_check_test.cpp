// The spell check as a person meets it: the dialog stops at each word the
// dictionary does not know, offers its suggestions, and the text comes back
// with the answers given. Hunspell's own program is the outside check of
// which words stop and what is offered.
#include "dialog_app_fixture.h"

#include "platform/cstring_qt.h"
#include "ui/dialogs/ribbons/text_block_ribbons.h"
#include "ui/dialogs/spell_check.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <map>
#include <ostream>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr int kChange = CSpellCheckDlg::IDC_CHANGE;
constexpr int kIgnore = CSpellCheckDlg::IDC_IGNORE;

// Runs hunspell with the American dictionary over `text`; empty when the
// program or the dictionary is missing.
std::optional<QString> RunHunspell(const QStringList& arguments, const QString& text)
{
    if (QStandardPaths::findExecutable("hunspell").isEmpty()
        || !QFileInfo::exists("/usr/share/hunspell/en_US.dic"))
        return std::nullopt;
    QProcess process;
    process.start("hunspell", QStringList { "-d", "en_US" } + arguments);
    if (!process.waitForStarted())
        return std::nullopt;
    process.write(text.toUtf8() + "\n");
    process.closeWriteChannel();
    if (!process.waitForFinished())
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The words `hunspell -l` lists, in order.
QStringList UnknownWords(const QString& text)
{
    const std::optional<QString> out = RunHunspell({ "-l" }, text);
    return out ? out->split('\n', Qt::SkipEmptyParts) : QStringList {};
}

// `hunspell -a`'s suggestions per unknown word ("& word n offset: a, b, c").
std::map<QString, QStringList> Suggestions(const QString& text)
{
    std::map<QString, QStringList> all;
    const std::optional<QString> out = RunHunspell({ "-a" }, text);
    if (!out)
        return all;
    for (const QString& line : out->split('\n')) {
        if (!line.startsWith("& ") && !line.startsWith("# "))
            continue;
        const QString word = line.section(' ', 1, 1);
        const qsizetype colon = line.indexOf(": ");
        all[word] = colon < 0 ? QStringList {} : line.mid(colon + 2).split(", ");
    }
    return all;
}

QStringList ListedWords(CDialog& dialog)
{
    QStringList words;
    auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(CSpellCheckDlg::IDC_SUGGESTIONS));
    if (!list)
        return words;
    for (int i = 0; i < list->GetCount(); ++i) {
        CString word;
        list->GetText(i, word);
        words << ToQString(word);
    }
    return words;
}

struct Question {
    QString word;
    QStringList offered;
};

class SpellCheckTest : public DialogAppTest {
protected:
    void SetUp() override
    {
        DialogAppTest::SetUp();
        if (UnknownWords("Teh").isEmpty())
            GTEST_SKIP() << "hunspell with the en_US dictionary is not installed";
        ASSERT_TRUE(OpenSpellDictionary("en_US.UTF-8"));
    }

    // Answers the next `answers.size()` questions in turn (a button id, with
    // the replacement typed first when `picks` names one, or the suggestion
    // clicked in the list when `clicks` names one), keeping what each
    // showed.
    void Answer(
        std::vector<int> buttons, std::vector<QString> picks = {}, std::vector<QString> clicks = {})
    {
        m_buttons = std::move(buttons);
        m_picks = std::move(picks);
        m_picks.resize(m_buttons.size());
        m_clicks = std::move(clicks);
        m_clicks.resize(m_buttons.size());
        ArmNext(0);
    }

    // What the replacement field showed just before each button was pressed.
    QStringList changeTo;

    std::vector<Question> asked;

private:
    // The next answer waits for the next question: the dialog just answered
    // may still show while its button's press is handled, and must not be
    // answered twice.
    void ArmNext(size_t index, QPointer<QWidget> answered = nullptr)
    {
        if (index >= m_buttons.size())
            return;
        const auto isNext = [answered](CDialog& dialog) {
            return answered.isNull() || dialog.GetWidget() != answered.data();
        };
        WhenDialogShows([this, index](CDialog& dialog) {
            asked.push_back({ ToQString(CString(TextOf(dialog, CSpellCheckDlg::IDC_WORD).c_str())),
                ListedWords(dialog) });
            if (!m_picks[index].isEmpty())
                TypeInto(
                    dialog, CSpellCheckDlg::IDC_REPLACEMENT, m_picks[index].toUtf8().constData());
            if (!m_clicks[index].isEmpty())
                ClickSuggestion(dialog, m_clicks[index]);
            changeTo << ToQString(CString(TextOf(dialog, CSpellCheckDlg::IDC_REPLACEMENT).c_str()));
            ArmNext(index + 1, QPointer<QWidget>(dialog.GetWidget()));
            auto* button = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(m_buttons[index]));
            ASSERT_NE(button, nullptr);
            test_support::UserPressButton(button->GetControlWidget());
        },
            nullptr, isNext);
    }

    // A click with the mouse on `word` in the list of suggestions.
    static void ClickSuggestion(CDialog& dialog, const QString& word)
    {
        auto* control
            = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(CSpellCheckDlg::IDC_SUGGESTIONS));
        ASSERT_NE(control, nullptr);
        auto* list = qobject_cast<QListWidget*>(control->GetControlWidget());
        ASSERT_NE(list, nullptr);
        const QList<QListWidgetItem*> found = list->findItems(word, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << word.toStdString();
        list->scrollToItem(found.front());
        test_support::UserClick(list->viewport(), list->visualItemRect(found.front()).center());
    }

    std::vector<int> m_buttons;
    std::vector<QString> m_picks;
    std::vector<QString> m_clicks;
};

TEST_F(SpellCheckTest, StopsAtTheWordsHunspellListsOfferingItsSuggestions)
{
    const QString text = "Teh quick brwn fox";
    const QStringList unknown = UnknownWords(text);
    const std::map<QString, QStringList> offered = Suggestions(text);
    ASSERT_EQ(unknown, (QStringList { "Teh", "brwn" }));

    Answer({ kIgnore, kIgnore });
    CString checked = FromQString(text);
    EXPECT_TRUE(SpellCheckText(checked));

    ASSERT_EQ(asked.size(), size_t(unknown.size()));
    for (size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].word, unknown[qsizetype(i)]);
        EXPECT_EQ(asked[i].offered, offered.at(asked[i].word)) << asked[i].word.toStdString();
    }
    EXPECT_EQ(checked, "Teh quick brwn fox");
    ASSERT_FALSE(messages.requests().empty());
    EXPECT_EQ(messages.requests().back().text, "Spell check is complete");
}

// Change takes the first suggestion unless another is typed; a cancel keeps
// the changes made before it and ends the check without calling it
// complete.
TEST_F(SpellCheckTest, ChangesComeBackInTheTextAndACancelKeepsThoseMadeBeforeIt)
{
    Answer({ kChange, kChange });
    CString checked = "Teh quick brwn fox";
    const QStringList first = SuggestWords("Teh");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(SpellCheckText(checked));
    EXPECT_EQ(
        ToQString(checked), first.front() + " quick " + SuggestWords("brwn").front() + " fox");

    asked.clear();
    Answer({ kChange, IDCANCEL }, { "The", "" });
    checked = "Teh quick brwn fox jumpd";
    EXPECT_TRUE(SpellCheckText(checked));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(checked, "The quick brwn fox jumpd");
    EXPECT_EQ(messages.requests().size(), 1u) << "only the first check is complete";
}

// The text comes back whole, however long: the check never cuts it.
TEST_F(SpellCheckTest, ALongTextComesBackWhole)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += "quick brown fox ";
    text += "Teh";
    Answer({ kChange }, { "The" });
    CString checked = FromQString(text);
    EXPECT_TRUE(SpellCheckText(checked));
    EXPECT_EQ(ToQString(checked), text.left(text.size() - 3) + "The");
    EXPECT_GT(checked.GetLength(), 900);
}

TEST_F(SpellCheckTest, AnEmptyTextComesBackEmptyAndTheCheckIsReported)
{
    CString checked;
    EXPECT_TRUE(SpellCheckText(checked));
    EXPECT_TRUE(checked.IsEmpty());
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text, "Spell check is complete");
}

TEST_F(SpellCheckTest, WithoutADictionaryTheTextStaysAndTheUserIsTold)
{
    CloseSpellDictionary();
    CString checked = "Teh";
    EXPECT_FALSE(SpellCheckText(checked));
    EXPECT_EQ(checked, "Teh");
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_NE(messages.requests()[0].text.Find("dictionary"), -1);
}

TEST_F(SpellCheckTest, AnUnknownLocaleFallsBackToAmericanEnglishAndNamesCannotLeaveTheFolder)
{
    EXPECT_TRUE(OpenSpellDictionary("xx_YY.UTF-8"));
    EXPECT_EQ(SpellDictionaryName(), "en_US");
    EXPECT_TRUE(OpenSpellDictionary("../../tmp/en_US"));
    EXPECT_EQ(SpellDictionaryName(), "en_US");
}

// Text Block from the menu: its text typed in two lines, the spell check
// run from the ribbon's button; the corrected text keeps its line break.
TEST_F(SpellCheckTest, TextBlockChecksItsTextAndKeepsTheLineBreaks)
{
    Command(10314);
    ASSERT_EQ(doc->GetCurrentCommand(), 10314);
    auto* ribbon = dynamic_cast<CTextBlockRibbon*>(doc->GetCommandRibbon());
    ASSERT_NE(ribbon, nullptr);
    ASSERT_TRUE(ribbon->HasRibbonWindow());
    auto* field = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(CTextEntryRibbon::IDC_TEXT));
    ASSERT_NE(field, nullptr);
    auto* edit = qobject_cast<QPlainTextEdit*>(field->GetControlWidget());
    ASSERT_NE(edit, nullptr);
    test_support::UserClickInto(edit);
    test_support::UserTypeOver(edit, "Teh");
    test_support::UserKey(edit, Qt::Key_Return);
    test_support::UserType(edit, "fox");

    Answer({ kChange }, { "The" });
    auto* spell
        = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(CTextBlockRibbon::IDC_SPELL_CHECK));
    ASSERT_NE(spell, nullptr);
    EXPECT_TRUE(spell->GetControlWidget()->isEnabled());
    test_support::UserPressButton(spell->GetControlWidget());
    QApplication::processEvents();

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].word, "Teh");
    EXPECT_EQ(std::string(ribbon->m_text.GetString()), "The\r\nfox");
    EXPECT_EQ(edit->toPlainText().toStdString(), "The\nfox");
    EXPECT_EQ(messages.requests().back().text, "Spell check is complete");
}

// A suggestion clicked with the mouse goes into "Change to" and Change puts
// it in the text; a cancel after a change keeps the change and does not
// call the check complete.
TEST_F(SpellCheckTest, ASuggestionClickedInTheListIsTheOneChangedTo)
{
    struct Case {
        const char* typed;
        std::vector<int> buttons;
        std::vector<QString> clicks;
        const char* changeTo; // shown when the last button was pressed
        const char* result;
        bool complete;
    };
    const Case cases[] = {
        { "brwn fox", { kChange }, { "brown" }, "brown", "brown fox", true },
        { "Teh brwn fox", { kChange, IDCANCEL }, { "The", "bran" }, "bran", "The brwn fox", false },
    };
    ASSERT_EQ(SuggestWords("brwn").value(0), "brawn") << "the fixture picks another than the first";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        asked.clear();
        changeTo.clear();
        const size_t before = messages.requests().size();
        Command(10314);
        ASSERT_EQ(doc->GetCurrentCommand(), 10314);
        auto* ribbon = dynamic_cast<CTextBlockRibbon*>(doc->GetCommandRibbon());
        ASSERT_NE(ribbon, nullptr);
        auto* field = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(CTextEntryRibbon::IDC_TEXT));
        ASSERT_NE(field, nullptr);
        auto* edit = qobject_cast<QPlainTextEdit*>(field->GetControlWidget());
        ASSERT_NE(edit, nullptr);
        test_support::UserClickInto(edit);
        test_support::UserTypeOver(edit, c.typed);

        Answer(c.buttons, {}, c.clicks);
        auto* spell
            = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(CTextBlockRibbon::IDC_SPELL_CHECK));
        ASSERT_NE(spell, nullptr);
        test_support::UserPressButton(spell->GetControlWidget());
        QApplication::processEvents();

        ASSERT_EQ(asked.size(), c.buttons.size());
        ASSERT_EQ(changeTo.size(), qsizetype(c.buttons.size()));
        EXPECT_EQ(changeTo.back().toStdString(), c.changeTo);
        EXPECT_EQ(edit->toPlainText().toStdString(), c.result);
        bool completeShown = false;
        for (size_t i = before; i < messages.requests().size(); ++i)
            completeShown |= messages.requests()[i].text == "Spell check is complete";
        EXPECT_EQ(completeShown, c.complete);
        test_support::UserKey(edit, Qt::Key_Escape);
        QApplication::processEvents();
    }
}

// Start-up opens a dictionary when one is installed, and the application
// answers that it can check spelling.
class SpellStartUpTest : public DialogAppTest { };

TEST_F(SpellStartUpTest, TheApplicationCanCheckSpellingWhenADictionaryOpened)
{
    EXPECT_EQ(app->HasWordProcessor(), HasSpellDictionary());
    if (QFileInfo::exists("/usr/share/hunspell/en_US.dic")) {
        EXPECT_TRUE(app->HasWordProcessor());
    }
}

struct SingleLineCase {
    const char* name;
    const char* text;
    int maxChars;
    const char* expected;
};

void PrintTo(const SingleLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class SingleLineTextTest : public ::testing::TestWithParam<SingleLineCase> { };

TEST_P(SingleLineTextTest, LineBreaksBecomeBlanksAndTheCutKeepsWholeCharacters)
{
    EXPECT_EQ(MakeSingleLineText(GetParam().text, GetParam().maxChars), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, SingleLineTextTest,
    ::testing::Values(
        SingleLineCase { "Breaks", "one\r\ntwo\nthree\rfour", 200, "one  two three four" },
        SingleLineCase { "CutAtTheLimit", "abcdef", 4, "abcd" },
        SingleLineCase {
            "TwoByteCharactersCountOnce", "\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9" },
        SingleLineCase { "FourByteCharacterKept", "a\xf0\x9f\x98\x80z", 2, "a\xf0\x9f\x98\x80" },
        SingleLineCase { "ShortTextUntouched", "fox", 200, "fox" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
