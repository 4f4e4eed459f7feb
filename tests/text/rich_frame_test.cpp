// The text frame: drawing into a box, positions over paragraphs, caret
// moves and hit tests, and the caret shown in an owner window.
#include "rich_support.h"
#include "text/rich/frame.h"
#include "text/rich/utf8.h"

#include "platform/caret.h"
#include "platform/wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks a CTFrame from outside: a tree of paragraphs goes in through SetRoot, Draw lays it out
// and paints it on a canvas, and the tests then compare pixels or read the frame's lines, segments
// and caret. Positions count characters over the whole text, while segments are the pieces of runs
// on laid-out lines, so anything that maps between the two needs a Draw first. The caret may also
// remember a line, which settles positions that end one segment and start another. The last tests
// put a frame in a window, where painting brings the layout up to date and the system caret can be
// asked for its place.
[[maybe_unused]] const bool g_env = rich_test::RegisterEnvironment();

struct Run {
    std::string text;
    LONG offset = 0;
};

// Builds a paragraph whose runs differ only in their vertical offset. The whole text goes into the
// first leaf, then the leaf lengths are overwritten so that they share it out in order. Lengths
// count characters, not bytes, and must add up to the text: "H", "2", "O and E=mc", "2" and " "
// give 1, 1, 10, 1 and 1, which is 14. The paragraph is attached to the root before it is filled,
// and the returned pointer serves only for further formatting.
CTParagraph* AddParagraph(CTNode& root, const std::vector<Run>& runs, WORD alignment = PFA_LEFT)
{
    auto* p = new CTParagraph;
    root.AddChild(p);
    std::string all;
    for (const Run& r : runs)
        all += r.text;
    p->AddLeaf();
    p->InsertText(all, 0);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        CTTextLeaf* leaf = i == 0 ? p->Leaf(0) : p->AddLeaf();
        leaf->m_nLength = richtext::CharCount(runs[i].text);
        leaf->Format().yOffset = runs[i].offset;
    }
    p->Format().wAlignment = alignment;
    return p;
}

// The paragraphs of the layout pictures, built into a frame.
std::unique_ptr<CTNode> DrawingSet()
{
    auto root = std::make_unique<CTNode>();
    AddParagraph(*root, { { "Left " }, { "and" }, { " on" } }, PFA_LEFT);
    AddParagraph(*root, { { "Right aligned text " } }, PFA_RIGHT);
    AddParagraph(*root, { { "Spread out over the whole width of it, twice " } }, PFA_JUSTIFY);
    CTParagraph* bullet = AddParagraph(*root, { { "Bullet " } });
    // The numbering and the offset below are read only when their mask bits are set.
    bullet->Format().dwMask |= PFM_BULLETBITS;
    bullet->Format().wNumbering = 1;
    bullet->Format().dxOffset = 280;
    AddParagraph(*root, { { "H" }, { "2", -60 }, { "O and E=mc" }, { "2", 90 }, { " " } });
    root->GetChildren()[0]->GetChildren()[1]->GetCharFormat()->dwEffects = CFE_BOLD;
    CTCharFormat& red = *root->GetChildren()[0]->GetChildren()[2]->GetCharFormat();
    // An automatic-colour effect would override crTextColor, so the effect bits are cleared before
    // the red is set.
    red.dwEffects = 0;
    red.crTextColor = RGB(255, 0, 0);
    return root;
}

// QImage compares unequal when the formats differ, so the picture is brought to the RGB32 format
// for the comparison with a canvas. A file that cannot be loaded gives a null image, which fails
// the comparison rather than passing unnoticed.
QImage Reference(const char* name)
{
    return QImage(QString(TESSALY_TEST_DATA) + "/text/" + name)
        .convertToFormat(QImage::Format_RGB32);
}

TEST(RichFrame, DrawsIntoItsBoxAsTheReferencePictures)
{
    CTFrame frame;
    frame.SetRoot(DrawingSet());
    {
        rich_test::Canvas canvas(220, 120);
        frame.Draw(canvas.dc, CRect(10, 10, 210, 120), 100, nullptr, 0);
        EXPECT_EQ(canvas.image, Reference("rich_lines_0.png"));
    }
    {
        // Turned a quarter: the box's corner is where the lines start upwards.
        rich_test::Canvas canvas(120, 220);
        // The angle is in tenths of a degree, so 900 is a quarter turn. The box keeps its unturned
        // size of 200 by 110, because the lines are still broken at 200 pixels; only its top left
        // corner (10, 210) matters as the point the text is turned about, and it may reach below
        // the canvas.
        frame.Draw(canvas.dc, CRect(10, 210, 210, 320), 100, nullptr, 900);
        EXPECT_EQ(canvas.image, Reference("rich_lines_900.png"));
    }
    {
        rich_test::Canvas canvas(220, 120);
        frame.Draw(canvas.dc, CRect(10, 10, 210, 120), 100, nullptr, 3600);
        EXPECT_EQ(canvas.image, Reference("rich_lines_0.png")) << "a full turn is none";
    }
}

TEST(RichFrame, SegmentsThatStickOutAreNotDrawn)
{
    CTFrame frame;
    frame.SetRoot(DrawingSet());
    rich_test::Canvas canvas(220, 120);
    // The box is 20 pixels high and a line takes 13, so a second line would span 13 to 26 and
    // stick out at the bottom.
    frame.Draw(canvas.dc, CRect(10, 10, 210, 30), 100, nullptr, 0); // room for one line
    int lowest = -1;
    // Rows are scanned downwards, so the last row with a pixel that is not white remains in
    // lowest.
    for (int y = 0; y < canvas.image.height(); ++y)
        for (int x = 0; x < canvas.image.width(); ++x)
            if (canvas.image.pixel(x, y) != 0xFFFFFFFF)
                lowest = y;
    EXPECT_GT(lowest, 10) << "the first line is drawn";
    // The first line ends at 10 + 13 = 23. Three pixels of slack are allowed, still well above the
    // base line of a second line.
    EXPECT_LT(lowest, 10 + 13 + 3);
    // Five paragraphs make six lines, since the justified one wraps once. Layout does not stop at
    // the bottom of the box; only drawing does.
    EXPECT_EQ(frame.Lines().size(), 6u) << "all are laid out";

    rich_test::Canvas none(220, 120);
    frame.Draw(none.dc, CRect(10, 10, 10, 100), 100, nullptr, 0);
    EXPECT_EQ(none.image.pixel(12, 15), 0xFFFFFFFFu) << "a box without width draws nothing";
}

// Only the lines near the picture are drawn; what shows is as if all were.
TEST(RichFrame, APictureOfPartOfALongTextEqualsThatPartOfAWholePicture)
{
    CTFrame frame;
    auto root = DrawingSet();
    for (int i = 0; i < 6; ++i)
        AddParagraph(*root, { { "More lines further down, " }, { "in bold", 0 } });
    frame.SetRoot(std::move(root));
    // The box is far taller than the text, so its height cuts nothing off and what is missing from
    // a picture can only be due to the canvas.
    const CRect box(10, 10, 210, 2000);
    struct Window {
        int top;
        int height;
    };
    // The windows start at the top, inside a line and further down, so that lines cut by the upper
    // or lower edge are covered too.
    for (const Window w : { Window { 0, 60 }, Window { 37, 45 }, Window { 90, 80 } }) {
        SCOPED_TRACE("from " + std::to_string(w.top));
        rich_test::Canvas whole(220, 400);
        frame.Draw(whole.dc, box, 100, nullptr, 0);
        rich_test::Canvas part(220, w.height);
        CRect shifted = box;
        // Moving the box up by w.top puts row w.top of the whole picture on row 0 of the small
        // one. The width stays 200, so the lines break at the same places.
        shifted.OffsetRect(0, -w.top);
        frame.Draw(part.dc, shifted, 100, nullptr, 0);
        EXPECT_EQ(part.image, whole.image.copy(0, w.top, 220, w.height));
        // Without this, two blank pictures would count as equal.
        EXPECT_NE(part.image, rich_test::Canvas(220, w.height).image) << "something drawn";
    }
}

TEST(RichFrame, LaysOutAgainOnlyWhenAnInputChanged)
{
    CTFrame frame;
    frame.SetRoot(DrawingSet());
    rich_test::Canvas canvas(220, 120);
    frame.Draw(canvas.dc, CRect(10, 10, 210, 120), 100, nullptr, 0);
    // The address of the first segment stands for the layout it came from: it stays while the
    // layout is reused and changes when the segments are built anew.
    const CTLineSegment* first = frame.Segments()[0].get();
    frame.Draw(canvas.dc, CRect(20, 20, 220, 130), 100, nullptr, 0); // moved, same size
    EXPECT_EQ(frame.Segments()[0].get(), first);
    CTRectList obstacles;
    // Obstacles use the same coordinates as the box, not coordinates inside it. With the box at
    // (20, 20), 100..140 becomes 80..120 across and 20..200 becomes 0..180 down, past the box's
    // height of 110, so each line has to go round it.
    obstacles.Add(CRect(100, 20, 140, 200));
    frame.Draw(canvas.dc, CRect(20, 20, 220, 130), 100, &obstacles, 0);
    EXPECT_NE(frame.Segments()[0].get(), first);
    // The obstacle lies at 80..120 of the box, from its top down.
    int rightOfIt = 0;
    for (const auto& s : frame.Segments()) {
        EXPECT_TRUE(s->m_rect.right <= 80 || s->m_rect.left >= 120) << s->m_rect.left;
        rightOfIt += s->m_rect.left == 120 ? 1 : 0;
    }
    // The loop above would also pass if all text stayed left of the obstacle. Some segment must
    // start exactly at its right edge.
    EXPECT_GT(rightOfIt, 0);
    frame.SetLayoutValid(false);
    // The segments were replaced by the last Draw, so the address has to be taken again before the
    // next comparison. Marking the layout invalid leaves the old segments readable until then.
    first = frame.Segments()[0].get();
    frame.Draw(canvas.dc, CRect(20, 20, 220, 130), 100, &obstacles, 0);
    EXPECT_NE(frame.Segments()[0].get(), first);
}

TEST(RichFrame, NewTreeHoldsOneBlank)
{
    CTFrame frame;
    EXPECT_TRUE(frame.IsTreeEmpty());
    frame.CreateEmptyTree();
    ASSERT_EQ(frame.ParagraphCount(), 1);
    EXPECT_EQ(frame.Paragraph(0)->Text(), " ");
    EXPECT_EQ(frame.Paragraph(0)->LeafCount(), 1);
    EXPECT_EQ(frame.GetTextLength(), 1);

    // A new paragraph before the first takes the pending format.
    PendingCharFormat().dwMask = CFM_SIZE;
    // 480 twips are 24 points. The pending format is reached through a free function and not
    // through a frame, so it is shared by the frames and has to be consumed once.
    PendingCharFormat().yHeight = 480;
    // The paragraph passed in is the one that will follow the new one, which is why the new one
    // becomes number 0.
    CTParagraph* p = frame.AppendParagraph(frame.Paragraph(0));
    EXPECT_EQ(frame.Paragraph(0), p);
    EXPECT_EQ(p->Leaf(0)->Format().yHeight, 480);
    // Taking the format over clears its mask, so that a later paragraph does not get it again.
    EXPECT_EQ(PendingCharFormat().dwMask, 0u);

    PendingCharFormat().dwMask = CFM_SIZE;
    CTFrame another;
    EXPECT_EQ(PendingCharFormat().dwMask, 0u) << "a new frame clears it";
}

// Three paragraphs: "abc " (4), "de " (3), "f " (2).
class RichPositions : public ::testing::Test {
protected:
    // The runs become segments 0 "ab", 1 "c ", 2 "de " and 3 "f ", since nothing wraps at 200
    // pixels. Draw is called only to produce that layout; without it there would be no segments to
    // map positions to.
    void SetUp() override
    {
        auto root = std::make_unique<CTNode>();
        AddParagraph(*root, { { "ab" }, { "c " } });
        AddParagraph(*root, { { "de " } });
        AddParagraph(*root, { { "f " } });
        frame.SetRoot(std::move(root));
        frame.Draw(canvas.dc, CRect(0, 0, 200, 100), 100, nullptr, 0);
    }
    rich_test::Canvas canvas;
    CTFrame frame;
};

TEST_F(RichPositions, APositionAtAParagraphsEndStartsTheNext)
{
    // The paragraphs start at 0, 4 and 7. Position 4 is both the end of the first and the start of
    // the second, and the later one wins. At 9 no paragraph follows, so the last one keeps its
    // end, and positions outside the text are moved to the nearest end.
    struct Case {
        int pos, paragraph, offset;
    } cases[] = { { 0, 0, 0 }, { 3, 0, 3 }, { 4, 1, 0 }, { 6, 1, 2 }, { 7, 2, 0 }, { 9, 2, 2 },
        { 50, 2, 2 }, { -5, 0, 0 } };
    for (const Case& c : cases) {
        int offset = -1;
        EXPECT_EQ(frame.Caret().PosToParagraph(c.pos, offset), frame.Paragraph(c.paragraph))
            << c.pos;
        EXPECT_EQ(offset, c.offset) << c.pos;
    }
    EXPECT_EQ(frame.GetTextLength(), 9);
}

TEST_F(RichPositions, SegmentsAndColumnsMapBothWays)
{
    CTCaret& caret = frame.Caret();
    int segment = -1, column = -1;
    caret.PosToLineCol(1, segment, column);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(column, 1);
    caret.PosToLineCol(2, segment, column); // the run boundary: end of the first
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(column, 2);
    // Position 5 is one character into the second paragraph, which starts at 4 and whose only
    // segment has index 2.
    caret.PosToLineCol(5, segment, column);
    EXPECT_EQ(segment, 2);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(caret.LineColToPos(2, 1, false), 5);
    EXPECT_EQ(caret.LineColToPos(3, 2, false), 9);
    EXPECT_EQ(caret.LineColToPos(99, 0, false), 9) << "past the last segment: the end";
    EXPECT_EQ(caret.m_nLine, -1);
    // The last argument asks the caret to remember the segment and column. Segment 1 starts at 2,
    // so column 2 is position 4, which without the memory would be taken for the start of the next
    // paragraph.
    EXPECT_EQ(caret.LineColToPos(1, 2, true), 4);
    EXPECT_EQ(caret.m_nLine, 1);
    EXPECT_EQ(caret.m_nColumn, 2);
}

TEST_F(RichPositions, SelectAllReachesTheEnd)
{
    // An end of -1 stands for the end of the text, here 4 + 3 + 2 = 9.
    frame.SetSel(0, -1);
    int start = -1, end = -1;
    frame.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 9);
    int first = -1, last = -1, from = -1, to = -1;
    frame.Caret().GetSelParagraphs(first, last, from, to);
    EXPECT_EQ(first, 0);
    // The last paragraph is given as one past the end, while the offset in to belongs to the
    // paragraph before it: position 9 is offset 2 of the paragraph that starts at 7.
    EXPECT_EQ(last, 3);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);

    // A start of -1 selects nothing and only places the caret, so both ends read back as 4.
    frame.SetSel(-1, 4);
    frame.GetSel(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4);
    frame.Caret().GetSelParagraphs(first, last, from, to);
    EXPECT_EQ(first, 0) << "a paragraph's end stays with it";
    // Here position 4 is offset 4 of the first paragraph, whereas PosToParagraph gives offset 0 of
    // the second. The two must not be exchanged for each other.
    EXPECT_EQ(from, 4);
}

TEST_F(RichPositions, SelectionRunsAndTheRunBeforeTheCaret)
{
    CTTextLeaf *head = nullptr, *tail = nullptr;
    int first = 0, end = 0, from = 0, to = 0;
    frame.SetSel(-1, 2); // on the boundary of "ab" and "c "
    frame.Caret().GetSelLeaves(first, end, head, tail, from, to);
    EXPECT_EQ(head, frame.Paragraph(0)->Leaf(0));
    // With nothing selected, both ends name the run before the caret and the same offset in it.
    EXPECT_EQ(tail, head);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 2);

    frame.SetSel(4, 6); // "de" of the second paragraph, from the first's end
    frame.Caret().GetSelLeaves(first, end, head, tail, from, to);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(end, 2);
    EXPECT_EQ(head, frame.Paragraph(1)->Leaf(0));
    // The selection holds nothing of the first paragraph, so it begins at offset 0 of the second
    // and ends at 6 - 4 = 2.
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);

    frame.SetSel(1, 2); // ends at the start of "c "
    frame.Caret().GetSelLeaves(first, end, head, tail, from, to);
    // The end belongs to the run whose characters it closes, so "c ", of which nothing is
    // selected, is left out.
    EXPECT_EQ(tail, frame.Paragraph(0)->Leaf(0));
    EXPECT_EQ(to, 2);
}

// One paragraph wrapped at 100 pixels: at a blank, then inside a long word.
class RichCaretMoves : public ::testing::Test {
protected:
    // Replaces the text and lays it out at the given width. The caret moves under test need at
    // least two lines. ASSERT_GE requires a function returning void, and on failure it leaves
    // Build alone, not the test that called it.
    void Build(const std::string& text, int width)
    {
        auto root = std::make_unique<CTNode>();
        AddParagraph(*root, { { text } });
        frame.SetRoot(std::move(root));
        box = CRect(0, 0, width, 200);
        frame.Draw(canvas.dc, box, 100, nullptr, 0);
        ASSERT_GE(frame.Lines().size(), 2u);
    }
    // Asks the caret to translate its own position, so the answer takes the remembered line into
    // account. At the end of a cut line that is what tells the two lines apart.
    int SegmentOfCaret()
    {
        int segment = -1, column = -1;
        frame.Caret().PosToLineCol(frame.Caret().m_nCaret, segment, column);
        return segment;
    }
    int ColumnOfCaret()
    {
        int segment = -1, column = -1;
        frame.Caret().PosToLineCol(frame.Caret().m_nCaret, segment, column);
        return column;
    }
    rich_test::Canvas canvas;
    CTFrame frame;
    CRect box;
};

TEST_F(RichCaretMoves, EndOnAWrappedLineStaysAfterRelayout)
{
    Build("The quick brown fox jumps ", 100); // "The quick brown" / "fox jumps "
    // The blank the line broke at belongs to neither segment: the first ends at 15 and the second
    // starts at 16.
    const int firstLineEnd = frame.Segments()[0]->m_nEnd;
    frame.SetSel(-1, 2);
    frame.Caret().Move(kCaretEnd);
    EXPECT_EQ(frame.Caret().m_nCaret, firstLineEnd);
    EXPECT_EQ(SegmentOfCaret(), 0);
    EXPECT_EQ(ColumnOfCaret(), frame.Segments()[0]->GetLength());

    // Forces new segments at the same width, so the caret's line has to be found again in a layout
    // that did not exist when End was pressed.
    frame.SetLayoutValid(false);
    frame.Draw(canvas.dc, box, 100, nullptr, 0);
    EXPECT_EQ(SegmentOfCaret(), 0) << "not the start of the next line";

    frame.Caret().Move(kCaretHome);
    EXPECT_EQ(frame.Caret().m_nCaret, 0);
}

TEST_F(RichCaretMoves, EndOfAParagraphStaysThereAfterRelayout)
{
    // The end of the first paragraph is also the start of the second.
    auto root = std::make_unique<CTNode>();
    AddParagraph(*root, { { "The quick brown fox jumps " } });
    AddParagraph(*root, { { "Second " } });
    frame.SetRoot(std::move(root));
    box = CRect(0, 0, 100, 200);
    frame.Draw(canvas.dc, box, 100, nullptr, 0);
    ASSERT_EQ(frame.Segments().size(), 3u);
    // The second line starts at 16, so this is its column 2.
    frame.SetSel(-1, 18); // on the wrapped second line
    frame.Caret().Move(kCaretEnd);
    // The first paragraph has 26 characters, so its end is position 26, the same number as the
    // start of "Second ".
    EXPECT_EQ(frame.Caret().m_nCaret, 26);
    EXPECT_EQ(SegmentOfCaret(), 1);

    frame.SetLayoutValid(false);
    frame.Draw(canvas.dc, box, 100, nullptr, 0);
    EXPECT_EQ(SegmentOfCaret(), 1) << "not the start of the next paragraph";
    EXPECT_EQ(ColumnOfCaret(), frame.Segments()[1]->GetLength());

    // Without the remembered line the position starts the next paragraph.
    frame.SetSel(-1, 26);
    EXPECT_EQ(SegmentOfCaret(), 2);
    EXPECT_EQ(ColumnOfCaret(), 0);
}

TEST_F(RichCaretMoves, RightAtALineEndAfterABlank)
{
    Build("The quick brown fox jumps ", 100);
    frame.SetSel(-1, 0);
    frame.Caret().Move(kCaretEnd);
    const int end = frame.Caret().m_nCaret;
    frame.Caret().Move(kCaretRight);
    EXPECT_EQ(SegmentOfCaret(), 1);
    EXPECT_EQ(ColumnOfCaret(), 0);
    // Position 15 stands before the hidden blank and 16 after it, so one step to the right also
    // changes the line.
    EXPECT_EQ(frame.Caret().m_nCaret, end + 1) << "past the blank the line broke at";
    frame.Caret().Move(kCaretLeft);
    EXPECT_EQ(SegmentOfCaret(), 0);
    EXPECT_EQ(frame.Caret().m_nCaret, end);
}

TEST_F(RichCaretMoves, RightAtALineEndInsideACutWord)
{
    Build("Incomprehensibilities ", 60);
    frame.SetSel(-1, 0);
    frame.Caret().Move(kCaretEnd);
    const int end = frame.Caret().m_nCaret;
    // The word is cut without a blank, so the end of the first line and the start of the second
    // are one position. A step to column 0 would leave the position unchanged, so Right goes on to
    // column 1.
    frame.Caret().Move(kCaretRight);
    EXPECT_EQ(SegmentOfCaret(), 1);
    EXPECT_EQ(ColumnOfCaret(), 1);
    EXPECT_EQ(frame.Caret().m_nCaret, end + 1);
}

TEST_F(RichCaretMoves, UpAndDownStopAtTheEdges)
{
    Build("The quick brown fox jumps ", 100);
    frame.SetSel(-1, 1);
    frame.Caret().Move(kCaretUp);
    EXPECT_EQ(frame.Caret().m_nCaret, 1);
    frame.Caret().Move(kCaretDown);
    EXPECT_EQ(SegmentOfCaret(), 1);
    const int below = frame.Caret().m_nCaret;
    EXPECT_GT(below, frame.Segments()[0]->m_nEnd);
    frame.Caret().Move(kCaretDown);
    EXPECT_EQ(frame.Caret().m_nCaret, below);
    frame.Caret().Move(kCaretUp);
    EXPECT_EQ(SegmentOfCaret(), 0);
    // Each move picks the nearest character boundary on the other line, so going down and up again
    // may end one character away from where it began.
    EXPECT_LE(frame.Caret().m_nCaret, 2) << "near the same x";

    frame.Caret().Move(kCaretTextEnd);
    EXPECT_EQ(frame.Caret().m_nCaret, frame.GetTextLength());
    frame.Caret().Move(kCaretTextStart);
    EXPECT_EQ(frame.Caret().m_nCaret, 0);
}

TEST_F(RichCaretMoves, WordMovesSkipWordsAndSeparators)
{
    Build("The quick, brown fox jumps ", 100);
    frame.SetSel(-1, 0);
    frame.Caret().Move(kCaretWordRight);
    // Words start at 0, 4 and 11. The comma at 9 and the blank at 10 are passed in one step, in
    // both directions.
    EXPECT_EQ(frame.Caret().m_nCaret, 4);
    frame.Caret().Move(kCaretWordRight);
    EXPECT_EQ(frame.Caret().m_nCaret, 11) << "past the comma and the blank";
    frame.Caret().Move(kCaretWordLeft);
    EXPECT_EQ(frame.Caret().m_nCaret, 4);
    frame.Caret().Move(kCaretWordLeft);
    EXPECT_EQ(frame.Caret().m_nCaret, 0);
}

// Punctuation beyond ASCII ends words too: the step goes past the blank and
// the guillemet to the word itself.
TEST_F(RichCaretMoves, WordMovesSkipPunctuationBeyondAscii)
{
    // Positions count characters, so each guillemet is one although it takes two bytes: the
    // opening one is at 4, "quick" starts at 5, the closing one is at 10 and "fox" starts at 12.
    Build("Tom \xc2\xabquick\xc2\xbb fox jumps over ", 100);
    frame.SetSel(-1, 0);
    frame.Caret().Move(kCaretWordRight);
    EXPECT_EQ(frame.Caret().m_nCaret, 5);
    frame.Caret().Move(kCaretWordRight);
    EXPECT_EQ(frame.Caret().m_nCaret, 12) << "past the closing guillemet and the blank";
}

TEST_F(RichCaretMoves, AClickOnTheBoundaryConsidersBothLines)
{
    Build("The quick brown fox jumps ", 100);
    const CTLineInfo& first = *frame.Lines()[0];
    const int boundary = first.m_ptOrigin.y + first.m_size.cy;
    // One pixel above the boundary only the first line is hit, and an x far to the right gives its
    // end. On the boundary itself both lines count, so the same x gives the end of the second.
    EXPECT_EQ(frame.HitTest(CPoint(500, boundary - 1)), frame.Segments()[0]->m_nEnd);
    EXPECT_EQ(frame.HitTest(CPoint(500, boundary)), frame.GetTextLength())
        << "the last segment of both lines";
    EXPECT_EQ(frame.HitTest(CPoint(-5, boundary)), 0) << "the first of both";
    EXPECT_EQ(frame.HitTest(CPoint(5, 500)), -1) << "below every line";

    frame.SetSel(-1, 0); // forgets the line the clicks remembered
    bool inside = false;
    int segment = -1, column = -1;
    // The first character is 8 pixels wide, so x = 9 is nearest to the boundary after it, position
    // 1.
    EXPECT_EQ(frame.HitTest(CPoint(9, 5), &inside, &segment, &column), 1);
    EXPECT_TRUE(inside);
    EXPECT_EQ(frame.Caret().m_nLine, -1) << "a question for the inside remembers nothing";
    frame.HitTest(CPoint(9, 5));
    EXPECT_EQ(frame.Caret().m_nLine, 0);

    // The three selected characters are about 20 pixels wide, so x = 9 lies on them and x = 60
    // does not.
    frame.SetSel(0, 3);
    EXPECT_TRUE(frame.IsPointInSelection(CPoint(9, 5)));
    EXPECT_FALSE(frame.IsPointInSelection(CPoint(60, 5)));
    frame.SetSel(-1, 3);
    EXPECT_FALSE(frame.IsPointInSelection(CPoint(9, 5)));
}

// A plain window that paints its frame, as the text-box editor does.
class OwnerWindow : public CWnd {
public:
    // The frame gets the window as its owner, the one it asks to paint and tells about changes of
    // the selection.
    CTFrame frame { this };
    int selectionChanges = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == SelectionChangeMessage())
            ++selectionChanges;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        // Painting is what lays the frame out, so a stale layout becomes valid by having the
        // window paint.
        frame.Draw(dc, client, 100, nullptr, 0);
    }
};

TEST(RichFrameOwner, CaretFollowsThePositionInTheOwner)
{
    OwnerWindow owner;
    ASSERT_TRUE(
        owner.Create(nullptr, "box", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 80), nullptr, 0));
    auto root = std::make_unique<CTNode>();
    AddParagraph(*root, { { "The quick brown fox jumps " } });
    owner.frame.SetRoot(std::move(root));
    owner.frame.SetSel(-1, 4);
    owner.frame.UpdateCaret(kCaretEnd); // the layout is stale: the owner paints first
    EXPECT_TRUE(owner.frame.IsLayoutValid());
    const CTLineSegment& line = *owner.frame.Segments()[0];
    EXPECT_EQ(owner.frame.Caret().m_nCaret, line.m_nEnd);
    EXPECT_EQ(owner.frame.CaretHeight(), line.Height());
    POINT at {};
    ASSERT_TRUE(GetCaretPos(&at));
    // The frame's box starts at the corner of the client area, so the segment's coordinates can be
    // compared with the client coordinates GetCaretPos returns.
    EXPECT_EQ(CPoint(at), line.CaretPoint(line.GetLength()));
    EXPECT_GE(owner.selectionChanges, 1);

    owner.frame.UpdateCaret(2);
    // A height of -1 means that no caret is shown.
    EXPECT_EQ(owner.frame.CaretHeight(), -1);
    // The window goes while its frame member still exists. Left to the base class destructor, it
    // would outlive the frame its messages use.
    owner.DestroyWindow();
}

TEST(RichFrameOwner, WithoutAnOwnerNoCaretIsShown)
{
    CTFrame frame;
    frame.CreateEmptyTree();
    rich_test::Canvas canvas;
    frame.Draw(canvas.dc, CRect(0, 0, 100, 100), 100, nullptr, 0);
    // The layout is valid here, so it is only the lack of an owner that keeps the caret from
    // appearing.
    frame.UpdateCaret(0);
    EXPECT_EQ(frame.CaretHeight(), -1);
    EXPECT_FALSE(frame.IsEditorVisible());
}

} // namespace
