// Editing a text frame the way its owner window forwards keys, characters
// and clicks: typing, deleting, paragraph breaks and the pending format.
#include "rich_support.h"
#include "text/rich/frame.h"
#include "text/rich/utf8.h"

#include "platform/messages.h"
#include "platform/wnd.h"

#include "../support/user_input.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Nothing reads this flag. Its initialiser is there for the call, which runs during static
// initialisation and so before the first test.
[[maybe_unused]] const bool g_env = rich_test::RegisterEnvironment();

// A plain window that paints its frame and forwards input as the text-box
// editor does: characters below 32 never reach the frame.
class EditorWindow : public CWnd {
public:
    // Tied to this window from construction, when no window handle exists yet; Open creates the
    // window before it hands over a root. As a member, the frame is destroyed before the CWnd base
    // it points to.
    CTFrame frame { this };

protected:
    // Painting is also what lays the text out: Open sets a root, forces a paint and then requires
    // a valid layout. The 100 and the null argument are matched by the direct Layout call in
    // ExpectSameAsFullLayout, so change both together.
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        frame.Draw(dc, client, 100, nullptr, 0);
    }
    void OnKeyDown(UINT key, UINT, UINT) override { frame.OnKeyDown(key); }
    void OnChar(UINT ch, UINT, UINT) override
    {
        // Enter and Backspace produce the characters 13 and 8 besides their key messages. Dropping
        // those here leaves such keys to OnKeyDown, so that one press edits the text once.
        if (ch >= 32)
            frame.OnChar(ch);
    }
    void OnLButtonDown(UINT flags, CPoint point) override
    {
        frame.OnLButtonDown(flags, point.x, point.y);
    }
    void OnMouseMove(UINT flags, CPoint point) override
    {
        frame.OnMouseMove(flags, point.x, point.y);
    }
    void OnLButtonUp(UINT, CPoint) override { frame.OnLButtonUp(); }
};

class RichEdit : public ::testing::Test {
protected:
    // One paragraph per text, each a single run, in a box `width` wide.
    void Open(const std::vector<std::string>& paragraphs, int width = 200)
    {
        ASSERT_TRUE(owner.Create(
            nullptr, "box", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, 150), nullptr, 0));
        auto root = std::make_unique<CTNode>();
        for (const std::string& text : paragraphs) {
            auto* p = new CTParagraph;
            root->AddChild(p);
            p->AddLeaf();
            p->InsertText(text, 0);
        }
        owner.frame.SetRoot(std::move(root));
        owner.Invalidate(TRUE);
        // UpdateWindow paints at once instead of waiting for the event loop, so the layout is
        // there for the check below and for tests that read segments right after Open.
        owner.UpdateWindow();
        ASSERT_TRUE(frame().IsLayoutValid());
        widget = owner.GetWidget();
        // The simulated keys go to this widget, so it is made active and focused, and the pending
        // events are handled before the first key.
        widget->activateWindow();
        widget->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // If Create failed there is no window to destroy. The queued events are drained while the
        // fixture, and with it the frame, still exists.
        if (owner.GetSafeHwnd())
            owner.DestroyWindow();
        QApplication::processEvents();
    }
    CTFrame& frame() { return owner.frame; }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        test_support::UserKey(widget, key, modifiers);
    }
    void Type(const char* text) { test_support::UserType(widget, text); }
    void Click(QPoint at) { test_support::UserClick(widget, at); }
    // A blank at the end of a paragraph is part of its text and appears in the expected strings;
    // nothing is added for the paragraph break.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < owner.frame.ParagraphCount(); ++i)
            texts.push_back(owner.frame.Paragraph(i)->Text());
        return texts;
    }
    // Every paragraph's runs cover its characters exactly.
    void ExpectRunsCover() const
    {
        for (int i = 0; i < owner.frame.ParagraphCount(); ++i) {
            const CTParagraph* p = owner.frame.Paragraph(i);
            int sum = 0;
            for (int j = 0; j < p->LeafCount(); ++j)
                sum += p->Leaf(j)->m_nLength;
            // One run is required even where the text is empty: a sum of 0 over no runs would
            // otherwise pass the length check below.
            EXPECT_GE(p->LeafCount(), 1) << "paragraph " << i;
            EXPECT_EQ(sum, p->GetLength()) << "paragraph " << i;
        }
    }
    int SegmentOfCaret()
    {
        // Both start at -1, which is no valid index, so a lookup that writes nothing cannot pass
        // for the first segment, 0.
        int segment = -1, column = -1;
        frame().Caret().PosToLineCol(frame().Caret().m_nCaret, segment, column);
        return segment;
    }
    // A point on the first line, `column` characters in.
    QPoint OnFirstLine(int column)
    {
        const CTLineSegment& s = *frame().Segments()[0];
        const CPoint at = s.CaretPoint(column);
        return QPoint(at.x, s.m_rect.top + s.Height() / 2);
    }

    EditorWindow owner;
    // Borrowed from owner: set by Open, and gone once TearDown has destroyed the window.
    QWidget* widget = nullptr;
};

// End leaves the caret at 15, between "brown" and the blank the line broke at. The lines are then
// laid out again, and the caret must still count as the end of the first one; the x goes in at 15,
// ahead of that blank.
TEST_F(RichEdit, TypingAfterEndOnAWrappedLineStaysOnThatLine)
{
    Open({ "The quick brown fox jumps " }, 100); // "The quick brown" / "fox jumps "
    ASSERT_GE(frame().Lines().size(), 2u);
    Key(Qt::Key_Home);
    Key(Qt::Key_End);
    EXPECT_EQ(SegmentOfCaret(), 0);
    frame().SetLayoutValid(false);
    owner.Invalidate(TRUE);
    owner.UpdateWindow();
    EXPECT_EQ(SegmentOfCaret(), 0) << "still the end of the first line";
    Type("x");
    EXPECT_EQ(Texts(), std::vector<std::string>({ "The quick brownx fox jumps " }));
}

// One way a line can end. The column counts from the start of the second segment, so the expected
// text does not depend on where the font makes the line break.
struct LineEndCase {
    const char* name;
    const char* text;
    int width;
    int column; // where the caret lands on the next line
};

// GoogleTest finds this overload through the argument's namespace and shows the case name in
// failures; without it the struct would be dumped as bytes.
void PrintTo(const LineEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class RichEditLineEnd : public RichEdit, public ::testing::WithParamInterface<LineEndCase> { };

TEST_P(RichEditLineEnd, RightAtALineEndThenTyping)
{
    const LineEndCase& c = GetParam();
    Open({ c.text }, c.width);
    ASSERT_GE(frame().Lines().size(), 2u);
    Key(Qt::Key_End);
    // In a cut word the end of one line and the start of the next are the same text position, so a
    // step to the right has to pass the first character of the next line.
    Key(Qt::Key_Right);
    EXPECT_EQ(SegmentOfCaret(), 1);
    std::string expected = c.text;
    // The start is read before typing, as the edit may replace the segments. For AfterABlank the
    // second line starts at 16 and the column is 0, which gives "The quick brown Yfox jumps ".
    expected.insert(std::size_t(frame().Segments()[1]->m_nStart + c.column), "Y");
    Type("Y");
    EXPECT_EQ(Texts(), std::vector<std::string>({ expected }));
}

INSTANTIATE_TEST_SUITE_P(Lines, RichEditLineEnd,
    ::testing::Values(
        // Past the blank the line broke at: the next line's start.
        LineEndCase { "AfterABlank", "The quick brown fox jumps ", 100, 0 },
        // Inside a cut word there is no blank: one character into the next line.
        LineEndCase { "InsideACutWord", "Incomprehensibilities ", 60, 1 }),
    [](const ::testing::TestParamInfo<LineEndCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST_F(RichEdit, ShiftRightStartsASelectionAtTheOldCaret)
{
    Open({ "abcdef " });
    Key(Qt::Key_Home);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    EXPECT_FALSE(frame().HasSelection());
    // The caret stands at 2 after two plain steps. The first shifted step anchors there and the
    // second reaches 4, so "cd" is selected and the X takes its place.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    int start = -1, end = -1;
    frame().GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    Type("X");
    EXPECT_EQ(Texts(), std::vector<std::string>({ "abXef " })) << "typing replaces it";
    EXPECT_FALSE(frame().HasSelection());
    // The X left the caret at 3, so Shift+Left anchors at 3 and moves to 2. The unshifted Right
    // must then reset the anchor to -1, the value for no selection.
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Right);
    EXPECT_EQ(frame().Caret().m_nAnchor, -1) << "a plain move drops the anchor";
}

TEST_F(RichEdit, BoldWithNothingSelectedMakesTheNextCharactersBold)
{
    Open({ "plain " });
    Key(Qt::Key_End);
    Key(Qt::Key_Left); // before the trailing blank
    CTCharFormat bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    // With nothing selected there is no text to change, so the format is kept as pending: the
    // paragraph still has one run, while GetSelCharFormat already reports bold.
    frame().SetSelCharFormat(bold);
    // This reference is held across the typing below, so the edit has to change the paragraph in
    // place rather than replace it.
    const CTParagraph& p = *frame().Paragraph(0);
    ASSERT_EQ(p.LeafCount(), 1);
    EXPECT_FALSE(p.Leaf(0)->Format().dwEffects & CFE_BOLD) << "the text stays as it was";
    CTCharFormat shown;
    frame().GetSelCharFormat(shown);
    EXPECT_TRUE(shown.dwEffects & CFE_BOLD) << "the format bar shows what comes next";

    Key(Qt::Key_Left);
    Key(Qt::Key_Right); // moving does not cancel it
    Type("ly");
    EXPECT_EQ(p.Text(), "plainly ");
    // Typing at 5 splits the single run in three: "plain" with 5 characters, the bold "ly" with 2
    // and the blank with 1.
    ASSERT_EQ(p.LeafCount(), 3);
    EXPECT_EQ(p.Leaf(1)->m_nLength, 2);
    EXPECT_TRUE(p.Leaf(1)->Format().dwEffects & CFE_BOLD);
    EXPECT_FALSE(p.Leaf(0)->Format().dwEffects & CFE_BOLD);
    EXPECT_FALSE(p.Leaf(2)->Format().dwEffects & CFE_BOLD);
    EXPECT_EQ(PendingCharFormat().dwMask, 0u) << "used up";
    ExpectRunsCover();
}

// The caret is the position right after Enter, counted over both paragraphs with nothing in
// between for the break: 8 is the end of "abc def " and also the start of the paragraph behind it.
struct BreakCase {
    const char* name;
    int rights; // Right presses after Home; -1: End
    std::vector<std::string> texts;
    int caret;
};

void PrintTo(const BreakCase& c, std::ostream* os)
{
    *os << c.name;
}

class RichEditBreak : public RichEdit, public ::testing::WithParamInterface<BreakCase> { };

TEST_P(RichEditBreak, EnterSplitsOrAddsAParagraph)
{
    const BreakCase& c = GetParam();
    Open({ "abc def " });
    CTParagraph* first = frame().Paragraph(0);
    // Alignment and run height are made unlike the defaults, so the checks can tell an inherited
    // format from a fresh one. The change bypasses the frame, hence the layout is marked stale by
    // hand.
    first->Format().dwMask |= PFM_ALIGNMENT;
    first->Format().wAlignment = PFA_CENTER;
    first->Leaf(0)->Format().yHeight = 300;
    frame().SetLayoutValid(false);
    Key(Qt::Key_Home);
    if (c.rights < 0)
        Key(Qt::Key_End);
    for (int i = 0; i < c.rights; ++i)
        Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(frame().Caret().m_nCaret, c.caret);
    ExpectRunsCover();
    ASSERT_EQ(frame().ParagraphCount(), 2);
    // Enter at the very start puts a blank paragraph in front, so the new one is number 0; at the
    // other two places it is number 1.
    const CTParagraph& added = *frame().Paragraph(c.rights == 0 ? 0 : 1);
    if (c.rights < 0) {
        EXPECT_EQ(added.Format().wAlignment, PFA_CENTER) << "the end keeps the formats";
        EXPECT_EQ(added.Leaf(0)->Format().yHeight, 300);
    } else {
        // This branch covers the middle too: the split-off " def " gets the default alignment, not
        // the centring of the paragraph it came from.
        EXPECT_EQ(added.Format().wAlignment, CTParaFormat().wAlignment) << "default format";
    }
    // The characters typed next go where the caret shows them, in the format
    // the text had there.
    Type("Z");
    // The Z belongs to paragraph 1 in each case: "Zabc def ", "Z def " or "Z ". In the middle case
    // the caret at 3 is also the end of "abc", and the character must not land there.
    const std::string& typed = frame().Paragraph(1)->Text();
    EXPECT_EQ(typed.substr(0, 1), "Z") << ::testing::PrintToString(Texts());
    int offset = 0;
    const CTTextLeaf* leaf = frame().Paragraph(1)->FindLeaf(0, offset);
    EXPECT_EQ(leaf->Format().yHeight, 300);
}

INSTANTIATE_TEST_SUITE_P(Positions, RichEditBreak,
    ::testing::Values(BreakCase { "AtTheStart", 0, { " ", "abc def " }, 1 },
        BreakCase { "InTheMiddle", 3, { "abc", " def " }, 3 },
        BreakCase { "AtTheEnd", -1, { "abc def ", " " }, 8 }),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

TEST_F(RichEdit, BackspaceAtAParagraphStartDeletesTheCharacterBeforeIt)
{
    // The first paragraph takes positions 0 to 3, so the second starts at 4. Backspace there
    // removes the blank at 3 and keeps the paragraph break.
    Open({ "abc ", "def " });
    Key(Qt::Key_Home);
    Key(Qt::Key_Down);
    ASSERT_EQ(frame().Caret().m_nCaret, 4);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Texts(), std::vector<std::string>({ "abc", "def " })) << "not joined";
    EXPECT_EQ(frame().Caret().m_nCaret, 3);
    ExpectRunsCover();
}

TEST_F(RichEdit, BackspaceAtTheVeryStartDeletesNothing)
{
    Open({ "abc " });
    Key(Qt::Key_Home);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Texts(), std::vector<std::string>({ "abc " }));
    // Delete takes the a, which shows that the caret still stood at 0 after the Backspace.
    Key(Qt::Key_Delete);
    EXPECT_EQ(Texts(), std::vector<std::string>({ "bc " }));
}

TEST_F(RichEdit, ASelectionOverTwoParagraphsDeletedLeavesTwo)
{
    Open({ "abcd ", "efgh " });
    // The drag points are taken from the laid-out segments, so they fit the font in use. Three
    // pixels below the top keeps each point inside its line.
    const CTLineSegment& second = *frame().Segments()[1];
    const CPoint from = frame().Segments()[0]->CaretPoint(1);
    const CPoint to = second.CaretPoint(2);
    const int y1 = frame().Segments()[0]->m_rect.top + 3, y2 = second.m_rect.top + 3;
    test_support::UserDrag(widget, QPoint(from.x, y1), QPoint(to.x, y2), 1);
    EXPECT_EQ(frame().m_bSelecting, 0);
    int start = -1, end = -1;
    frame().GetSel(start, end);
    // Offset 2 in the second paragraph is position 5 + 2 = 7. Deleting 1 to 7 leaves "a" and "gh "
    // as separate paragraphs, although the break lay inside the selection.
    ASSERT_EQ(start, 1);
    ASSERT_EQ(end, 7);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Texts(), std::vector<std::string>({ "a", "gh " }));
    EXPECT_EQ(frame().Caret().m_nCaret, 1);
    EXPECT_FALSE(frame().HasSelection());
    ExpectRunsCover();
}

TEST_F(RichEdit, FormatsReadOverASelection)
{
    Open({ "abc ", "def " });
    CTParagraph* first = frame().Paragraph(0);
    // Cuts "abc " into the runs "ab" and "c ", of which the second is made taller. Positions 0 to
    // 6 cover both and "de", so the sizes differ: an attribute that varies over the selection
    // loses its mask bit, while the value is still that of the first run.
    first->SplitLeaf(first->Leaf(0), 2, 0);
    first->Leaf(1)->Format().yHeight = 480;
    first->Format().wAlignment = PFA_RIGHT;
    frame().SetSel(0, 6);
    CTCharFormat chars;
    frame().GetSelCharFormat(chars);
    EXPECT_FALSE(chars.dwMask & CFM_SIZE) << "mixed sizes";
    EXPECT_TRUE(chars.dwMask & CFM_FACE);
    EXPECT_EQ(chars.yHeight, 200) << "the first run's size";
    CTParaFormat paragraphs;
    frame().GetSelParaFormat(paragraphs);
    EXPECT_FALSE(paragraphs.dwMask & PFM_ALIGNMENT);

    // Applying over the selection splits the runs at its ends.
    frame().SetSel(1, 6);
    CTCharFormat italic;
    italic.dwMask = CFM_ITALIC;
    italic.dwEffects = CFE_ITALIC;
    frame().SetSelCharFormat(italic);
    // The cut at 1 adds to the one already made at 2, giving "a", "b" and "c ". In the second
    // paragraph position 6 is offset 2, so "de" turns italic and "f " does not.
    ASSERT_EQ(first->LeafCount(), 3);
    EXPECT_FALSE(first->Leaf(0)->Format().dwEffects & CFE_ITALIC);
    EXPECT_TRUE(first->Leaf(1)->Format().dwEffects & CFE_ITALIC);
    const CTParagraph* second = frame().Paragraph(1);
    ASSERT_EQ(second->LeafCount(), 2);
    EXPECT_EQ(second->Leaf(0)->m_nLength, 2);
    EXPECT_TRUE(second->Leaf(0)->Format().dwEffects & CFE_ITALIC);
    EXPECT_FALSE(second->Leaf(1)->Format().dwEffects & CFE_ITALIC);
    ExpectRunsCover();

    // The same paragraph format again changes nothing, not even the layout.
    owner.UpdateWindow();
    ASSERT_TRUE(frame().IsLayoutValid());
    // An anchor of -1 puts the caret at 0 with no selection, so the first paragraph's own format
    // is read and then written back.
    frame().SetSel(-1, 0);
    CTParaFormat same;
    frame().GetSelParaFormat(same);
    frame().SetSelParaFormat(same);
    EXPECT_TRUE(frame().IsLayoutValid());
}

TEST_F(RichEdit, ABlankTypedAtTheStartOfAWrappedLineIsIgnored)
{
    Open({ "The quick brown fox jumps " }, 100);
    ASSERT_GE(frame().Lines().size(), 2u);
    Key(Qt::Key_Home);
    Key(Qt::Key_Down);
    ASSERT_EQ(SegmentOfCaret(), 1);
    // The caret is at 16, before "fox", right behind the blank the line broke at. The x typed next
    // goes in at 16 as well, so the ignored blank has not moved the caret either.
    Type(" ");
    EXPECT_EQ(Texts(), std::vector<std::string>({ "The quick brown fox jumps " }));
    Type("x");
    EXPECT_EQ(Texts(), std::vector<std::string>({ "The quick brown xfox jumps " }));
    Key(Qt::Key_Home);
    Key(Qt::Key_Up);
    Type(" ");
    EXPECT_EQ(Texts(), std::vector<std::string>({ " The quick brown xfox jumps " }))
        << "the first line takes it";
}

// Editing lays out again only the paragraphs an edit touched; the lines of
// the others are taken over, moved up or down. Whatever was reused, the
// lines equal those of a layout of the whole text from scratch.
enum class Edit { Type, Enter, Backspace, Delete, Bold, Bigger, Center, RunChangedBehind, Narrower };

// Paragraph numbers and offsets are those from before the edit. The text is read for Edit::Type
// alone; the other cases leave it empty.
struct RelayoutCase {
    const char* name;
    Edit edit;
    int paragraph; // caret: paragraph and offset
    int offset;
    int toParagraph; // selection end, or -1 for none
    int toOffset;
    const char* text;
    int kept; // a paragraph whose lines are taken over, or -1
};

void PrintTo(const RelayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class RichEditRelayout : public RichEdit, public ::testing::WithParamInterface<RelayoutCase> {
protected:
    // Turns a paragraph and an offset into a position in the whole text by adding the lengths of
    // the paragraphs before it. With the text used below, whose first two paragraphs have 62 and
    // 11 characters, paragraph 2 at offset 3 is 62 + 11 + 3 = 76.
    int Pos(int paragraph, int offset) const
    {
        int pos = offset;
        for (int i = 0; i < paragraph; ++i)
            pos += owner.frame.Paragraph(i)->GetLength();
        return pos;
    }
    // Gives the line of the first segment found for the paragraph, or null if it has none. The
    // caller compares the pointer itself: the same object after an edit means the line was taken
    // over, not built again.
    const CTLineInfo* FirstLineOf(const CTParagraph* paragraph) const
    {
        for (const auto& segment : owner.frame.Segments())
            if (segment->GetParagraph() == paragraph)
                return segment->m_pLine;
        return nullptr;
    }
    void Repaint()
    {
        owner.Invalidate(TRUE);
        owner.UpdateWindow();
        QApplication::processEvents();
    }
    // The frame's lines against the whole text laid out anew in the same
    // rectangle through the same kind of context.
    void ExpectSameAsFullLayout()
    {
        ASSERT_TRUE(frame().IsLayoutValid());
        CClientDC dc(&owner);
        CTFrame::PrepareDC(dc);
        CTLineList lines;
        CTSegmentList segments;
        CRect area = frame().LayoutRect();
        // The result goes into local lists, so the frame's own lines stay as they are for the
        // comparison. The null, 100 and 0 repeat the values OnPaint draws with; other values could
        // make the two layouts differ for no fault of the reuse.
        frame().GetRoot()->Layout(lines, segments, dc, area, nullptr, 100, 0);
        const CTLineList& got = frame().Lines();
        ASSERT_EQ(got.size(), lines.size());
        // The two layouts have line objects of their own, so a segment's line is compared by its
        // place in its list, not by address. A segment that points to a line no longer in the list
        // gives -1.
        auto lineIndex = [](const CTLineList& list, const CTLineInfo* line) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].get() == line)
                    return int(i);
            return -1;
        };
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            EXPECT_EQ(got[i]->m_ptOrigin, lines[i]->m_ptOrigin);
            EXPECT_EQ(got[i]->m_size, lines[i]->m_size);
            EXPECT_EQ(got[i]->m_nDescent, lines[i]->m_nDescent);
        }
        const CTSegmentList& have = frame().Segments();
        ASSERT_EQ(have.size(), segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            SCOPED_TRACE("segment " + std::to_string(i));
            const CTLineSegment& a = *have[i];
            const CTLineSegment& b = *segments[i];
            // Runs belong to the text tree, which both layouts read, so here the pointers
            // themselves must match.
            EXPECT_EQ(a.m_pLeaf, b.m_pLeaf);
            EXPECT_EQ(lineIndex(got, a.m_pLine), lineIndex(lines, b.m_pLine));
            EXPECT_EQ(a.m_nStart, b.m_nStart);
            EXPECT_EQ(a.m_nEnd, b.m_nEnd);
            EXPECT_EQ(a.m_rect, b.m_rect);
            EXPECT_EQ(a.m_extents, b.m_extents);
            EXPECT_EQ(a.m_gaps, b.m_gaps);
            EXPECT_EQ(a.m_nOffset, b.m_nOffset);
            EXPECT_EQ(a.m_bFirstLine, b.m_bFirstLine);
            EXPECT_EQ(a.m_tm.tmAscent, b.m_tm.tmAscent);
            EXPECT_EQ(a.m_tm.tmDescent, b.m_tm.tmDescent);
        }
    }
};

TEST_P(RichEditRelayout, EqualsALayoutOfTheWholeText)
{
    const RelayoutCase& c = GetParam();
    Open({ "The first paragraph wraps over a few lines of this narrow box ", "Second one ",
             "A third paragraph, long enough to wrap at least once ", " ", "Last words " },
        200);
    // Five paragraphs take at least five lines; seven or more show that the text really wraps.
    ASSERT_GE(frame().Lines().size(), 7u);
    // Looked up before the edit and held by pointer, since an edit may shift the paragraph
    // numbers. The top is copied as a number because a line that is taken over may be moved in
    // place.
    const CTParagraph* kept = c.kept >= 0 ? frame().Paragraph(c.kept) : nullptr;
    const CTLineInfo* keptLine = kept ? FirstLineOf(kept) : nullptr;
    const int keptTop = keptLine ? keptLine->m_ptOrigin.y : 0;

    if (c.toParagraph >= 0)
        frame().SetSel(Pos(c.paragraph, c.offset), Pos(c.toParagraph, c.toOffset));
    else
        frame().SetSel(-1, Pos(c.paragraph, c.offset));
    frame().UpdateCaret(1);
    switch (c.edit) {
    case Edit::Type:
        Type(c.text);
        break;
    case Edit::Enter:
        Key(Qt::Key_Return);
        break;
    case Edit::Backspace:
        Key(Qt::Key_Backspace);
        break;
    case Edit::Delete:
        Key(Qt::Key_Delete);
        break;
    case Edit::Bold:
    case Edit::Bigger: {
        CTCharFormat format;
        // The mask selects which value counts: Bold leaves the height of 400 without effect, and
        // Bigger does the same with the bold bit.
        format.dwMask = c.edit == Edit::Bold ? CFM_BOLD : CFM_SIZE;
        format.dwEffects = CFE_BOLD;
        format.yHeight = 400;
        frame().SetSelCharFormat(format);
        break;
    }
    case Edit::Center: {
        CTParaFormat format;
        format.dwMask = PFM_ALIGNMENT;
        format.wAlignment = PFA_CENTER;
        frame().SetSelParaFormat(format);
        break;
    }
    case Edit::RunChangedBehind:
        // As a text box does when its stored runs change under the editor.
        frame().Paragraph(c.paragraph)->Leaf(0)->Format().dwEffects |= CFE_ITALIC;
        // This says that something changed but not where. The frame has to find the altered run
        // itself: paragraph 2 needs new lines while paragraph 0 keeps its old ones.
        frame().SetLayoutValid(false);
        break;
    case Edit::Narrower:
        // A new width can change where any paragraph wraps, so this case names no kept paragraph.
        owner.MoveWindow(0, 0, 150, 150);
        break;
    }
    Repaint();
    ExpectSameAsFullLayout();
    ExpectRunsCover();
    if (kept) {
        EXPECT_EQ(FirstLineOf(kept), keptLine) << "the unchanged paragraph was laid out again";
        if (c.edit == Edit::Bigger) {
            EXPECT_GT(keptLine->m_ptOrigin.y, keptTop) << "moved down below the taller line";
        }
    }

    // Typing on after the edit keeps the lines equal too.
    frame().SetSel(-1, 0);
    // This edit starts from lines the first one partly took over, so an error left in them can
    // still show here.
    Type("ab");
    Repaint();
    ExpectSameAsFullLayout();
}

// For BackspaceAtTheSecondsStart the caret is at 62, so the blank ending the first paragraph goes.
// DeleteOverThreeParagraphs removes the text from 20 up to 62 + 11 + 10 = 83.
INSTANTIATE_TEST_SUITE_P(Edits, RichEditRelayout,
    ::testing::Values(RelayoutCase { "TypeInTheFirst", Edit::Type, 0, 10, -1, 0, "x", 4 },
        RelayoutCase {
            "TypeAWideWord", Edit::Type, 0, 4, -1, 0, "incomprehensibilities ", 2 },
        RelayoutCase { "EnterSplitsTheThird", Edit::Enter, 2, 7, -1, 0, "", 0 },
        RelayoutCase { "BackspaceAtTheSecondsStart", Edit::Backspace, 1, 0, -1, 0, "", 4 },
        RelayoutCase { "DeleteOverThreeParagraphs", Edit::Delete, 0, 20, 2, 10, "", 4 },
        RelayoutCase { "TypeOverASelection", Edit::Type, 1, 2, 2, 3, "Z", 0 },
        RelayoutCase { "BoldInTheThird", Edit::Bold, 2, 2, 2, 15, "", 0 },
        RelayoutCase { "BiggerSecond", Edit::Bigger, 1, 0, 1, 6, "", 4 },
        RelayoutCase { "CenterTheLast", Edit::Center, 4, 2, -1, 0, "", 2 },
        RelayoutCase { "RunChangedBehindTheFrame", Edit::RunChangedBehind, 2, 0, -1, 0, "", 0 },
        RelayoutCase { "NarrowerBox", Edit::Narrower, 0, 0, -1, 0, "", -1 }),
    [](const ::testing::TestParamInfo<RelayoutCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
