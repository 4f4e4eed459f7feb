// The in-place text box editor on its own: the format commands on the
// selection of a real editor window, their check states, and the keys that
// end the editing or step the size.
#include "context/frame_context.h"
#include "items/text_box_item.h"
#include "platform/cmd_target.h"
#include "platform/wnd.h"
#include "text/editing/txtbxctl.h"
#include "text/rich/frame.h"
#include "text/rich/tree.h"

#include "rich_support.h"

#include "../support/user_input.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One run: its text, height in twips, base-line offset and boldness.
struct Run {
    std::string text;
    LONG height = 200;
    LONG offset = 0;
    bool bold = false;
};
struct Paragraph {
    std::vector<Run> runs;
    WORD alignment = PFA_LEFT;
};

std::unique_ptr<CTNode> Tree(const std::vector<Paragraph>& paragraphs)
{
    // The paragraph's whole text goes in while it has a single leaf, and the loop then divides it
    // by setting each leaf's length. The lengths add up to the text because the text is the runs
    // joined in the same order: "ab" and "cd" give "abcd" with leaves of 2 and 2.
    auto root = std::make_unique<CTNode>();
    for (const Paragraph& para : paragraphs) {
        auto* p = new CTParagraph;
        root->AddChild(p);
        p->AddLeaf();
        std::string all;
        for (const Run& r : para.runs)
            all += r.text;
        p->InsertText(all, 0);
        for (std::size_t i = 0; i < para.runs.size(); ++i) {
            // The first run reuses the leaf that had to exist before the text was inserted; later
            // runs append their own, so leaf i always belongs to run i.
            CTTextLeaf* leaf = i == 0 ? p->Leaf(0) : p->AddLeaf();
            const Run& r = para.runs[i];
            leaf->m_nLength = int(r.text.size());
            CTCharFormat& f = leaf->Format();
            f.SetDefault();
            f.yHeight = r.height;
            f.yOffset = r.offset;
            // Assigned, not or-ed, so effects left by the defaults cannot leak into a run.
            f.dwEffects = r.bold ? CFE_BOLD : 0;
        }
        // The mask bit marks the alignment as a set value; without it the field next to it would
        // not count.
        p->Format().dwMask |= PFM_ALIGNMENT;
        p->Format().wAlignment = para.alignment;
    }
    return root;
}

// Records the commands posted to the main frame.
class PostedCommands : public CFrameContext {
public:
    void PostCommand(WORD command, int code) override
    {
        (void)code;
        posted.push_back(command);
    }
    // Kept in posting order with repeats, so comparing the whole list also catches a command
    // posted twice.
    std::vector<WORD> posted;
};

class TextBoxEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        rich_test::RegisterEnvironment();
        // The frame context is registered as a bare pointer to a fixture member, so TearDown has
        // to clear it before the fixture goes away.
        SetFrameContext(&frameContext);
        ASSERT_TRUE(
            host.Create(nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 320), nullptr, 0));
        item = std::make_unique<CTextBoxItem>();
        ASSERT_EQ(item->CreateContents(), 1);
        editor = std::make_unique<CTxtBxCtl>(item.get());
        ASSERT_TRUE(editor->Create(CRect(10, 10, 410, 310), &host));
        // Lets the events from creating the windows run before a test begins.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Taken down in reverse of SetUp: the editor was built on a raw pointer to the item and is
        // a child of the host, so it goes before both.
        editor.reset();
        item.reset();
        host.DestroyWindow();
        SetFrameContext(nullptr);
    }
    CTFrame& Frame() { return *item->GetFrame(); }
    void Open(const std::vector<Paragraph>& paragraphs)
    {
        Frame().SetRoot(Tree(paragraphs));
        // The format cache is dropped on both sides of the selection change, so a check state is
        // worked out from the new text and the new selection, not from what was open before.
        editor->ResetFormatCache();
        Frame().SetSel(0, -1);
        editor->ResetFormatCache();
    }
    // The check state an update handler gives a command.
    template <class F> int Check(F update)
    {
        CTestCmdUI ui(1);
        // A value outside the states 0, 1 and 2 that the tests expect, so a handler that sets no
        // check shows up as a failure instead of passing for "unchecked".
        ui.m_nCheck = -1;
        update(&ui);
        return ui.m_nCheck;
    }
    CTCharFormat CharFormatOfAll()
    {
        // Selects everything (0 to -1) and leaves it selected, so a caller's own selection is
        // lost. The mask of the returned format tells which values hold for the whole selection;
        // test it before trusting a value.
        Frame().SetSel(0, -1);
        CTCharFormat format;
        Frame().GetSelCharFormat(format);
        return format;
    }

    PostedCommands frameContext;
    CWnd host;
    std::unique_ptr<CTextBoxItem> item;
    std::unique_ptr<CTxtBxCtl> editor;
};

struct BaselineCase {
    const char* name;
    std::vector<Run> runs;
    std::vector<int> kinds; // applied in order to the whole text
    LONG height;
    LONG offset;
};
void PrintTo(const BaselineCase& c, std::ostream* os)
{
    *os << c.name;
}

class BaselineKinds : public TextBoxEditor, public ::testing::WithParamInterface<BaselineCase> { };

TEST_P(BaselineKinds, GiveHeightAndOffset)
{
    const BaselineCase& c = GetParam();
    Open({ { c.runs } });
    for (int kind : c.kinds) {
        editor->SetBaselineKind(kind);
        // Selects the whole text again so that the next kind in the list applies to all of it.
        Frame().SetSel(0, -1);
    }
    const CTCharFormat format = CharFormatOfAll();
    // Checked first because height and offset mean something only if all the runs agree on them.
    ASSERT_TRUE(format.dwMask & CFM_SIZE);
    ASSERT_TRUE(format.dwMask & CFM_OFFSET);
    EXPECT_EQ(format.yHeight, c.height);
    EXPECT_EQ(format.yOffset, c.offset);
}

// Raising 200 gives a height of 200 * 2 / 3 = 133 and an offset of 200 / 2 = 100. Going back gives
// 133 * 3 / 2 = 199, not 200, as the fraction was dropped on the way. Lowering 240 gives 160 and
// -240 / 5 = -48. Text that already sits on the base line is not scaled by kind 0.
INSTANTIATE_TEST_SUITE_P(TextBoxEditor, BaselineKinds,
    ::testing::Values(BaselineCase { "SuperscriptOn10pt", { { "abc", 200, 0 } }, { 1 }, 133, 100 },
        BaselineCase { "SuperscriptThenNormal", { { "abc", 200, 0 } }, { 1, 0 }, 199, 0 },
        BaselineCase { "SubscriptOn12pt", { { "abc", 240, 0 } }, { 2 }, 160, -48 },
        // One size, offsets that differ: the height becomes 133 whatever it was.
        BaselineCase {
            "SuperscriptOnMixedOffsets", { { "ab", 300, 0 }, { "cd", 300, 60 } }, { 1 }, 133, 150 },
        BaselineCase { "NormalOnPlainTextKeepsIt", { { "abc", 200, 0 } }, { 0 }, 200, 0 }),
    [](const ::testing::TestParamInfo<BaselineCase>& info) { return info.param.name; });

TEST_F(TextBoxEditor, BoldOnPartlyBoldMakesAllBoldThenPlain)
{
    Open({ { { { "ab", 200, 0, true }, { "cd", 200, 0, false } } } });
    // State 2 is the mixed one: "ab" is bold and "cd" is not. Toggling from it turns the effect on
    // everywhere, and only a second toggle removes it.
    EXPECT_EQ(Check([&](CCmdUI* ui) { editor->UpdateCharEffect(ui, CFM_BOLD, CFE_BOLD); }), 2);
    editor->ToggleCharEffect(CFM_BOLD, CFE_BOLD);
    CTCharFormat format = CharFormatOfAll();
    EXPECT_TRUE(format.dwMask & CFM_BOLD);
    EXPECT_TRUE(format.dwEffects & CFE_BOLD);
    // The earlier check may have left a cached format; dropping it makes the next state come from
    // the toggled text.
    editor->ResetFormatCache();
    EXPECT_EQ(Check([&](CCmdUI* ui) { editor->UpdateCharEffect(ui, CFM_BOLD, CFE_BOLD); }), 1);
    editor->ToggleCharEffect(CFM_BOLD, CFE_BOLD);
    format = CharFormatOfAll();
    EXPECT_TRUE(format.dwMask & CFM_BOLD);
    EXPECT_FALSE(format.dwEffects & CFE_BOLD);
}

TEST_F(TextBoxEditor, BulletsOnAndOffAgain)
{
    Open({ { { { "one", 200 } } }, { { { "two", 200 } } } });
    editor->OnBullets();
    Frame().SetSel(0, -1);
    CTParaFormat format;
    Frame().GetSelParaFormat(format);
    EXPECT_EQ(format.wNumbering, 1);
    EXPECT_EQ(format.dxOffset, 280);
    editor->ResetFormatCache();
    EXPECT_EQ(Check([&](CCmdUI* ui) { editor->OnUpdateBullets(ui); }), 1);
    // The same command removes the bullets. The indents must return to zero with the numbering, or
    // the paragraphs would stay shifted by the 280 twips.
    editor->OnBullets();
    Frame().SetSel(0, -1);
    Frame().GetSelParaFormat(format);
    EXPECT_EQ(format.wNumbering, 0);
    EXPECT_EQ(format.dxOffset, 0);
    EXPECT_EQ(format.dxStartIndent, 0);
}

TEST_F(TextBoxEditor, AlignmentStatesFollowTheSelectedParagraphs)
{
    Open({ { { { "left", 200 } }, PFA_LEFT }, { { { "centred", 200 } }, PFA_CENTER } });
    auto state = [&](WORD alignment) {
        // Each query starts without a cache, so several alignments can be asked for in a row,
        // before and after a change.
        editor->ResetFormatCache();
        return Check([&](CCmdUI* ui) { editor->UpdateParaAlignment(ui, alignment); });
    };
    // With one left and one centred paragraph both alignments report mixed; once both are
    // right-aligned, left drops to 0.
    EXPECT_EQ(state(PFA_LEFT), 2);
    EXPECT_EQ(state(PFA_CENTER), 2);
    editor->SetParaAlignment(PFA_RIGHT);
    Frame().SetSel(0, -1);
    EXPECT_EQ(state(PFA_RIGHT), 1);
    EXPECT_EQ(state(PFA_LEFT), 0);
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<WORD> posted;
    std::string text; // the text after the key
};
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorKeys : public TextBoxEditor, public ::testing::WithParamInterface<KeyCase> { };

// Outside a drawing view Esc only asks the main frame to cancel, once; the
// size keys post their commands and type nothing.
TEST_P(EditorKeys, PostTheirCommandsOnce)
{
    const KeyCase& c = GetParam();
    Open({ { { { "ab", 200 } } } });
    // Open leaves everything selected, and a typed letter would replace it. An empty selection
    // after "ab" makes the plain letter append, giving "abx".
    Frame().SetSel(2, 2);
    test_support::UserKeyInto(editor->GetWidget(), c.key, c.modifiers);
    // Handles what the key press queued, so a late second post would still be counted below.
    QApplication::processEvents();
    EXPECT_EQ(frameContext.posted, c.posted);
    EXPECT_EQ(Frame().Paragraph(0)->Text(), c.text);
    EXPECT_TRUE(editor->IsWindowVisible());
}

INSTANTIATE_TEST_SUITE_P(TextBoxEditor, EditorKeys,
    ::testing::Values(KeyCase { "Escape", Qt::Key_Escape, Qt::NoModifier, { 10070 }, "ab" },
        KeyCase { "CtrlRightBracket", Qt::Key_BracketRight, Qt::ControlModifier, { 10793 }, "ab" },
        KeyCase { "CtrlLeftBracket", Qt::Key_BracketLeft, Qt::ControlModifier, { 10794 }, "ab" },
        KeyCase { "PlainLetter", Qt::Key_X, Qt::NoModifier, {}, "abx" }),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

} // namespace
