// Line layout of paragraphs: line breaks, alignment, bullets, super- and
// subscripts, justification, obstacles, and segments drawn, also turned.
#include "rich_support.h"
#include "text_test_support.h"
#include "text/rich/layout.h"
#include "text/rich/rect_list.h"
#include "text/rich/tree.h"
#include "text/rich/utf8.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks how paragraphs become lines and segments, mostly by exact pixel numbers for one font size
// and resolution. A tree of paragraphs is laid out against a canvas's device context into a list
// of lines and a list of segments, where each segment points to its line; the tests read those
// lists or draw the segments and look at the picture. Geometry is relative to a box at the origin,
// and drawing adds the place and the angle. The remaining tests cover the helpers below this:
// counting characters in UTF-8, evening out the pieces of one text line, and telling which
// characters end a word.
[[maybe_unused]] const bool g_env = rich_test::RegisterEnvironment();

struct Run {
    std::string text;
    LONG offset = 0; // twips, positive raises
};

// Inserts the joined text into the first leaf and then shares it out by setting each leaf's
// length, in order. The lengths must add up to the paragraph's character count, which is why they
// come from CharCount and not from the byte size of the strings.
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

void MakeBulleted(CTParagraph* p)
{
    // The format fields for the bullet count only with their mask bits. The numbering value 1 is a
    // bullet in the rich text formats, and dxOffset is the room for it in twips.
    p->Format().dwMask |= PFM_BULLETBITS;
    p->Format().wNumbering = 1;
    p->Format().dxOffset = 280;
}

// Lines and segments are kept together because the segments refer to the lines through m_pLine, so
// a segment may be used only while its Laid exists.
struct Laid {
    CTLineList lines;
    CTSegmentList segments;
    int bottom = 0;
};

// Lays the tree out in a box at (0, 0) that is high enough for every text here. Layout takes the
// rectangle by reference and moves its top below the last line, and that is the bottom handed
// back.
Laid LayOut(CTNode& root, CDC& dc, int width, const CTRectList* obstacles = nullptr, int zoom = 100)
{
    Laid laid;
    CRect rect(0, 0, width, 1000);
    root.Layout(laid.lines, laid.segments, dc, rect, obstacles, zoom, 0);
    laid.bottom = rect.top;
    return laid;
}

// Each line as "x,y cx x cy d<descent> b<base line>" and its segments'
// character ranges.
std::vector<std::string> Lines(const Laid& laid)
{
    std::vector<std::string> out;
    const CTLineInfo* current = nullptr;
    for (const auto& s : laid.segments) {
        const CTLineInfo& l = *s->m_pLine;
        // Segments of one line follow each other in the list, so a change of the line pointer
        // starts a new entry. The first segment always differs from null, so out has an entry
        // before back() is used.
        if (&l != current) {
            std::ostringstream line;
            line << l.m_ptOrigin.x << "," << l.m_ptOrigin.y << " " << l.m_size.cx << "x"
                 << l.m_size.cy << " d" << l.m_nDescent << " b" << l.BaseLine() << " ";
            out.push_back(line.str());
            current = &l;
        }
        out.back() += "[" + std::to_string(s->m_nStart) + "," + std::to_string(s->m_nEnd) + ")";
    }
    return out;
}

using Strings = std::vector<std::string>;

const char* kText = "The quick brown fox jumps over the lazy dog. ";

// Paragraphs of every kind laid out at 200 pixels, 10-point Times at 96 dpi.
class RichLayout : public ::testing::Test {
protected:
    rich_test::Canvas canvas;
    CTNode root;
};

TEST_F(RichLayout, AlignmentsPlaceTheLinesAsAsked)
{
    AddParagraph(root, { { kText } }, PFA_LEFT);
    AddParagraph(root, { { kText } }, PFA_RIGHT);
    AddParagraph(root, { { kText } }, PFA_CENTER);
    AddParagraph(root, { { kText } }, PFA_JUSTIFY);
    AddParagraph(root, { { kText } }, 7); // unknown: left
    Laid laid = LayOut(root, canvas.dc, 200);
    // "The quick brown fox jumps over the" and "lazy dog. " with its blank.
    EXPECT_EQ(Lines(laid),
        (Strings { "0,0 190x13 d3 b10 [0,34)", "0,13 51x13 d3 b23 [35,45)",
            "10,26 190x13 d3 b36 [0,34)", "149,39 51x13 d3 b49 [35,45)",
            "5,52 190x13 d3 b62 [0,34)", "74,65 51x13 d3 b75 [35,45)", "0,78 200x13 d3 b88 [0,34)",
            "0,91 51x13 d3 b101 [35,45)", "0,104 190x13 d3 b114 [0,34)",
            "0,117 51x13 d3 b127 [35,45)" }));
    // Ten lines of 13 pixels, with no space between paragraphs.
    EXPECT_EQ(laid.bottom, 130);

    // Extents are running totals: entry i is the right edge of character i measured from the start
    // of the segment, so the last of the 34 entries equals the width, 190.
    const CTLineSegment& left = *laid.segments[0];
    EXPECT_EQ(left.m_extents,
        (std::vector<int> { 8, 14, 20, 23, 30, 36, 40, 46, 52, 56, 62, 66, 73, 82, 89, 92, 96, 103,
            109, 113, 116, 123, 133, 139, 144, 148, 154, 161, 166, 171, 174, 178, 184, 190 }));
    EXPECT_EQ(left.m_rect, CRect(0, 0, 190, 13));
    EXPECT_TRUE(left.m_bFirstLine);
    EXPECT_FALSE(laid.segments[1]->m_bFirstLine);
    EXPECT_TRUE(left.m_gaps.empty());

    // Justified: ten pixels over the six inner blanks, the first four one more.
    const CTLineSegment& justified = *laid.segments[6];
    // Each pair is the index of a blank and the pixels added to it. Segment 6 is the first line of
    // the fourth paragraph, as each paragraph has two segments.
    EXPECT_EQ(justified.m_gaps,
        (std::vector<std::pair<int, int>> {
            { 3, 2 }, { 9, 2 }, { 15, 2 }, { 19, 2 }, { 25, 1 }, { 30, 1 } }));
    EXPECT_EQ(justified.m_extents[2], left.m_extents[2]);
    // The blank itself has index 3 and its right edge moves by its own gap, from 23 to 25, while
    // the characters before it stay. By the end of the line the gaps add up to 10 and 190 becomes
    // 200.
    EXPECT_EQ(justified.m_extents[3], left.m_extents[3] + 2);
    EXPECT_EQ(justified.m_extents[33], 200);
    EXPECT_EQ(justified.m_rect, CRect(0, 78, 200, 91));
    EXPECT_TRUE(laid.segments[7]->m_gaps.empty()) << "the last line stays as it is";
}

TEST_F(RichLayout, ALineWithoutInnerBlanksIsNotWidened)
{
    AddParagraph(root, { { "Unbreakable Unbreakable" } }, PFA_JUSTIFY);
    Laid laid = LayOut(root, canvas.dc, 100);
    ASSERT_GE(laid.segments.size(), 2u);
    EXPECT_EQ(laid.segments[0]->m_nEnd, 11);
    EXPECT_TRUE(laid.segments[0]->m_gaps.empty());
    // With no blank inside, the free width has nowhere to go, so the line keeps its measured width
    // instead of claiming the full box.
    EXPECT_EQ(laid.segments[0]->m_pLine->m_size.cx, laid.segments[0]->m_extents.back());
}

TEST_F(RichLayout, BulletsReserveTheirRoomOnTheFirstLine)
{
    CTParagraph* p = AddParagraph(root, { { "Bulleted item that wraps to a second line " } });
    MakeBulleted(p);
    // 280 twips are 18 pixels at 96 dpi, more than the bullet itself.
    EXPECT_EQ(p->BulletWidth(canvas.dc, 100), 18);
    // Only the first line is moved to the right; the wrapped one starts at 0 again.
    Laid laid = LayOut(root, canvas.dc, 200);
    EXPECT_EQ(Lines(laid), (Strings { "18,0 150x13 d3 b10 [0,29)", "0,13 62x13 d3 b23 [30,42)" }));

    // A bullet wider than the room asked for takes its own width.
    p->Format().dxOffset = 15;
    // 15 twips are one pixel at 96 dpi, so the bullet's own width decides. To compare with it, the
    // bullet is measured in the format of the first run with only the face exchanged.
    CTCharFormat symbol = p->Leaf(0)->Format();
    symbol.SetFaceName(BulletFace());
    const int bullet = int(MeasureText(100, canvas.dc, "\xE2\x80\xA2", symbol).cx);
    ASSERT_GT(bullet, 0);
    EXPECT_EQ(p->BulletWidth(canvas.dc, 100), bullet);
    EXPECT_EQ(
        p->BulletWidth(canvas.dc, 400), int(MeasureText(400, canvas.dc, "\xE2\x80\xA2", symbol).cx))
        << "the bullet grows with the zoom";
    p->Format().dxOffset = 280;
    // The bullet width is the larger of two values, and only the bullet is scaled. At half size it
    // is smaller than the fixed 18 pixels, so the room decides again.
    EXPECT_EQ(p->BulletWidth(canvas.dc, 50), 18) << "the room asked for does not";

    // Without all three bits there is no room for a bullet.
    p->Format().dwMask &= ~PFM_OFFSET;
    // The numbering and offset values are still in the format; clearing one mask bit is enough to
    // switch the bullet off.
    Laid plain = LayOut(root, canvas.dc, 200);
    EXPECT_EQ(plain.segments[0]->m_rect.left, 0);
}

TEST_F(RichLayout, BulletedFirstLineStaysInsideTheBox)
{
    // The first line is narrower by the bullet's room, so that a right-aligned
    // or full first line does not stick out of the box (and vanish).
    CTParagraph* p = AddParagraph(root, { { kText } }, PFA_RIGHT);
    MakeBulleted(p);
    // The first line has 200 - 18 = 182 pixels. The 190 pixels that fit an unbulleted first line
    // are too many, so this one has to break earlier.
    Laid laid = LayOut(root, canvas.dc, 200);
    for (const auto& s : laid.segments) {
        EXPECT_GE(s->m_rect.left, 0);
        EXPECT_LE(s->m_rect.right, 200);
    }
    EXPECT_GE(laid.segments[0]->m_rect.left, 18);
}

TEST_F(RichLayout, SubscriptsDeepenAndSuperscriptsRaiseTheLine)
{
    // H2O and E=mc2: a subscript 3 points down, a superscript 4.5 points up.
    AddParagraph(root, { { "H" }, { "2", -60 }, { "O and E=mc" }, { "2", 90 }, { " " } });
    // The five runs stay separate segments of one line. The base line is the line's top plus its
    // height less its descent: 0 + 26 - 7 = 19.
    Laid laid = LayOut(root, canvas.dc, 200);
    EXPECT_EQ(Lines(laid), (Strings { "0,0 92x26 d7 b19 [0,1)[1,2)[2,12)[12,13)[13,14)" }));
    // Offsets become pixels at 96 dpi: -60 twips are -4 pixels and 90 twips are 6, with raised
    // text positive.
    EXPECT_EQ(laid.segments[1]->m_nOffset, -4);
    EXPECT_EQ(laid.segments[3]->m_nOffset, 6);
    EXPECT_EQ(laid.bottom, 26);

    // The same words without offsets, as a measure of what the raised and lowered runs add to the
    // height.
    CTNode plain;
    AddParagraph(plain, { { "H2O and E=mc2 " } });
    Laid flat = LayOut(plain, canvas.dc, 200);
    EXPECT_EQ(Lines(flat), (Strings { "0,0 91x13 d3 b10 [0,14)" }));

    CTNode sub;
    AddParagraph(sub, { { "H" }, { "2", -60 }, { "O" } });
    Laid deeper = LayOut(sub, canvas.dc, 200);
    // The usual descent is 3 pixels and the run is lowered by 4, so the line needs 7 below its
    // base line.
    EXPECT_EQ(deeper.lines[0]->m_nDescent, 3 + 4) << "the subscript's offset below";
}

TEST_F(RichLayout, ExtentsCountCharactersNotBytes)
{
    // "été à Noël " : eleven characters in fifteen bytes.
    CTParagraph* p = AddParagraph(root, { { "\xC3\xA9t\xC3\xA9 \xC3\xA0 No\xC3\xABl " } });
    ASSERT_EQ(p->GetLength(), 11);
    Laid laid = LayOut(root, canvas.dc, 400);
    ASSERT_EQ(laid.segments.size(), 1u);
    const CTLineSegment& s = *laid.segments[0];
    EXPECT_EQ(s.GetLength(), 11);
    // One entry a character, not a byte: columns and caret places index this list directly, and
    // byte entries would put them off after the first accented letter.
    ASSERT_EQ(s.m_extents.size(), 11u);
    EXPECT_EQ(s.m_extents.back(), s.m_rect.Width());
    EXPECT_EQ(s.ColumnAt(s.m_rect.Width()), 11);
    // Column 1 lies behind the first character, whose right edge is entry 0.
    EXPECT_EQ(s.CaretPoint(1).x, s.m_extents[0]);
}

TEST_F(RichLayout, EveryCharacterButWrappedBlanksIsShownOnce)
{
    // Runs of several formats, long words, blanks in rows, at many widths and
    // around an obstacle: segments follow each other through the text, and
    // only blanks are left out where lines wrap.
    CTParagraph* p = AddParagraph(root,
        { { "  Formatted text " }, { "with", 90 }, { " runs   of " }, { "several", -60 },
            { " kinds and Incomprehensibilities in it, " }, { "\xC3\xA9t\xC3\xA9 end " } },
        PFA_JUSTIFY);
    // A run of 20 points among smaller ones, so that lines of different heights are tried as well.
    p->Leaf(2)->Format().yHeight = 400;
    const std::string& text = p->Text();
    for (bool around : { false, true }) {
        CTRectList obstacles;
        obstacles.Add(CRect(50, 10, 70, 60));
        // Steps of 7 pixels from 30 to 300 let the breaks fall in many places: inside words,
        // between runs and in rows of blanks.
        for (int width = 30; width <= 300; width += 7) {
            Laid laid = LayOut(root, canvas.dc, width, around ? &obstacles : nullptr);
            // The first character not yet accounted for. Each segment has to start there or later,
            // the characters skipped must be blanks, and after the last segment it must have
            // reached the paragraph's length, so nothing is lost or shown twice.
            int next = 0;
            for (const auto& s : laid.segments) {
                ASSERT_GE(s->m_nStart, next) << width;
                for (int i = next; i < s->m_nStart; ++i)
                    EXPECT_EQ(richtext::CharAt(text, i), " ") << "width " << width << " at " << i;
                EXPECT_GT(s->GetLength(), 0);
                EXPECT_EQ(int(s->m_extents.size()), s->GetLength());
                next = s->m_nEnd;
            }
            EXPECT_EQ(next, p->GetLength()) << "width " << width << (around ? " around" : "");
        }
    }
}

TEST_F(RichLayout, ZoomScalesTheLines)
{
    AddParagraph(root, { { "Zoomed text " } });
    Laid single = LayOut(root, canvas.dc, 400);
    Laid doubled = LayOut(root, canvas.dc, 400, nullptr, 200);
    EXPECT_EQ(single.lines[0]->m_size.cy, 13);
    EXPECT_EQ(doubled.lines[0]->m_size.cy, 26);
    // Character widths are rounded to whole pixels at each size, so doubling is exact only to a
    // pixel or two, unlike the height.
    EXPECT_NEAR(doubled.lines[0]->m_size.cx, 2 * single.lines[0]->m_size.cx, 2);
}

struct BreakCase {
    const char* name;
    std::string text;
    int width;
    Strings texts; // what each line shows
};

// GoogleTest calls this when it reports a parameter; without it the struct would be printed as raw
// bytes.
void PrintTo(const BreakCase& c, std::ostream* os)
{
    *os << c.name;
}

// Blanks disappear only where a line wraps: the end of the text keeps its blank, as "wrap " shows.
// A word is cut only when it does not fit on a line of its own, and a box too narrow for one
// character gives no line at all. Two leading blanks before a long word leave one on the first
// line, the other being the blank the line breaks at.
const BreakCase kBreakCases[] = {
    { "LongWordIsCut", "Incomprehensibilities go", 60, { "Incompreh", "ensibilities", "go" } },
    { "LeadingBlanksStayOnTheFirstLineOnly", "   lead and wrap ", 40,
        { "   lead", "and", "wrap " } },
    // The blanks alone are no word: the text goes on past them, not ends.
    { "LeadingBlanksBeforeALongWord", "  Incomprehensibilities more", 60,
        { " ", "Incompreh", "ensibilities", "more" } },
    { "NarrowerThanTheFirstCharacter", "Wide", 3, {} },
    { "BlanksOnly", "   ", 100, { "   " } },
};

class RichLineBreaks : public ::testing::TestWithParam<BreakCase> { };

TEST_P(RichLineBreaks, BreakWhereExpected)
{
    const BreakCase& c = GetParam();
    rich_test::Canvas canvas;
    CTNode root;
    CTParagraph* p = AddParagraph(root, { { c.text } });
    Laid laid = LayOut(root, canvas.dc, c.width);
    Strings texts;
    for (const auto& s : laid.segments) {
        // Segment ranges count characters, so the text has to be cut with CharSlice and not by
        // byte positions.
        texts.emplace_back(richtext::CharSlice(p->Text(), s->m_nStart, s->GetLength()));
        EXPECT_LE(s->m_rect.right, c.width) << texts.back();
    }
    EXPECT_EQ(texts, c.texts);
}

// The names become part of the test names, so they may hold only letters, digits and underscores
// and must differ from each other.
INSTANTIATE_TEST_SUITE_P(Cases, RichLineBreaks, ::testing::ValuesIn(kBreakCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RichLayout, AnEmptyParagraphIsOneBlankLine)
{
    CTParagraph* p = AddParagraph(root, { { "x" } });
    p->DeleteRange(0, 1); // no parent would keep it; this one goes
    // Splitting at the end of the text leaves "ab" as it is and returns a new paragraph with
    // nothing in it. The paragraph removed above must not be touched again through p.
    CTParagraph* empty = AddParagraph(root, { { "ab" } })->SplitAt(2);
    ASSERT_TRUE(empty->IsEmpty());
    Laid laid = LayOut(root, canvas.dc, 200);
    ASSERT_EQ(laid.lines.size(), 2u);
    const CTLineSegment& s = *laid.segments[1];
    // An empty paragraph still gets a segment, though without characters, so that the caret has a
    // place and a height there and the next paragraph starts a line lower.
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_TRUE(s.m_bFirstLine);
    EXPECT_EQ(s.m_rect.top, 13);
    EXPECT_EQ(s.m_rect.Width(), 3) << "a blank's width";
    EXPECT_EQ(laid.lines[1]->m_size.cy, 13);
    EXPECT_EQ(laid.bottom, 26);
    EXPECT_EQ(s.CaretPoint(0), CPoint(0, 13));
}

TEST_F(RichLayout, AnObstacleInTheMiddleSplitsTheLines)
{
    AddParagraph(root, { { kText } });
    CTRectList obstacles;
    // Leaves two spans of 80 pixels, 0 to 80 and 120 to 200. "The quick brown" needs 89, so the
    // first line ends after "quick" at 52 and the text goes on to the right of the obstacle.
    obstacles.Add(CRect(80, 0, 120, 1000));
    Laid laid = LayOut(root, canvas.dc, 200, &obstacles);
    // Two lines a band, left and right of the obstacle, on one base line.
    EXPECT_EQ(Lines(laid),
        (Strings { "0,0 52x13 d3 b10 [0,9)", "120,0 54x13 d3 b10 [10,19)",
            "0,13 77x13 d3 b23 [20,34)", "120,13 51x13 d3 b23 [35,45)" }));
    EXPECT_TRUE(laid.segments[0]->m_bFirstLine);
    EXPECT_FALSE(laid.segments[1]->m_bFirstLine);
    // Lines side by side use up their height once, so four line records end at 2 * 13.
    EXPECT_EQ(laid.bottom, 26);
}

TEST_F(RichLayout, LinesInOneBandShareTheirBaseLine)
{
    // 120 twips raise the run by 8 pixels. It falls into the first span, while the line beside it
    // has only plain text and would be lower if it were measured alone.
    AddParagraph(root, { { "Low " }, { "high", 120 }, { " text flows on and on " } });
    CTRectList obstacles;
    obstacles.Add(CRect(60, 0, 100, 1000));
    Laid laid = LayOut(root, canvas.dc, 200, &obstacles);
    ASSERT_GE(laid.lines.size(), 2u);
    EXPECT_EQ(laid.lines[0]->m_ptOrigin.y, laid.lines[1]->m_ptOrigin.y);
    EXPECT_EQ(laid.lines[0]->BaseLine(), laid.lines[1]->BaseLine());
    EXPECT_EQ(laid.lines[0]->m_size.cy, laid.lines[1]->m_size.cy);
    EXPECT_GT(laid.lines[0]->m_size.cy, 13) << "raised by the superscript";
}

TEST_F(RichLayout, ABandCoveredByAnObstacleIsSkipped)
{
    AddParagraph(root, { { "Below it " } });
    CTRectList obstacles;
    obstacles.Add(CRect(-10, 0, 300, 40)); // covers 0..40 across the box
    Laid laid = LayOut(root, canvas.dc, 200, &obstacles);
    ASSERT_EQ(laid.lines.size(), 1u);
    // The text starts on the row after the obstacle's bottom edge, 40 + 1, and one line of 13
    // pixels ends at 54.
    EXPECT_EQ(laid.lines[0]->m_ptOrigin, CPoint(0, 41));
    EXPECT_EQ(laid.bottom, 54);

    // An empty list is no obstacle at all.
    CTRectList none;
    Laid free = LayOut(root, canvas.dc, 200, &none);
    EXPECT_EQ(free.lines[0]->m_ptOrigin, CPoint(0, 0));
}

TEST_F(RichLayout, AWordTooWideForASpanGoesToTheNext)
{
    AddParagraph(root, { { "Incomprehensibilities and more " } });
    CTRectList obstacles;
    obstacles.Add(CRect(50, 0, 60, 13)); // leaves 50 pixels, then 140
    Laid laid = LayOut(root, canvas.dc, 200, &obstacles);
    ASSERT_GE(laid.segments.size(), 1u);
    EXPECT_EQ(laid.segments[0]->m_nStart, 0);
    // A word is cut only if no wider span is left to try. Here the span of 140 pixels beside the
    // narrow one takes it.
    EXPECT_EQ(laid.segments[0]->m_rect.left, 60) << "not cut in the narrow span";
}

TEST_F(RichLayout, SegmentGeometryForCaretAndHighlight)
{
    AddParagraph(root, { { kText } });
    Laid laid = LayOut(root, canvas.dc, 200);
    const CTLineSegment& s = *laid.segments[1]; // "lazy dog. " at y 13
    EXPECT_EQ(s.CaretPoint(0), CPoint(0, 13));
    // Column 4 is the right edge of the fourth character, 22. Columns past the end, such as 99,
    // are held at the end of the segment, 51.
    EXPECT_EQ(s.CaretPoint(4), CPoint(22, 13));
    EXPECT_EQ(s.CaretPoint(99), CPoint(51, 13));
    EXPECT_EQ(s.Height(), 13);
    EXPECT_EQ(s.GetParagraph(), root.GetChildren()[0]);

    // Extents 4 9 15 22: boundaries 0, 4, 9, 15, 22.
    struct Case {
        // The nearest boundary wins, and the middle goes to the right: 2 is halfway from 0 to 4
        // and gives column 1, 12 is halfway from 9 to 15 and gives column 3. Between 4 and 9 the
        // middle is 6.5, so 6 stays at column 1 and 7 goes to column 2. Values outside the segment
        // give its first or last column.
        int dx, column;
    } cases[] = { { -3, 0 }, { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 6, 1 }, { 7, 2 }, { 12, 3 },
        { 21, 4 }, { 51, 10 }, { 80, 10 } };
    for (const Case& c : cases)
        EXPECT_EQ(s.ColumnAt(c.dx), c.column) << c.dx;

    rich_test::Canvas picture(60, 30);
    // Columns 1 to 3 cover x from 4 up to but not including 15, on rows 13 to 25. Inverting turns
    // the white canvas black, so the pixels show exactly which area was hit.
    s.InvertRange(picture.dc, CPoint(0, 0), 1, 3);
    for (int x : { 3, 4, 14, 15 }) // from extent 4 to extent 15
        EXPECT_EQ(picture.image.pixel(x, 14) == 0xFF000000, x == 4 || x == 14) << x;
    EXPECT_EQ(picture.image.pixel(4, 12), 0xFFFFFFFFu) << "above the line";
    EXPECT_EQ(picture.image.pixel(4, 25), 0xFF000000u);
    EXPECT_EQ(picture.image.pixel(4, 26), 0xFFFFFFFFu) << "below the line";

    rich_test::Canvas untouched(60, 30);
    // An end of 0 is a real column, one before the start, whereas -1 below means the end of the
    // segment. The two must stay distinct.
    s.InvertRange(untouched.dc, CPoint(0, 0), 2, 0);
    EXPECT_EQ(untouched.image.pixel(5, 14), 0xFFFFFFFFu) << "to 0 inverts nothing";
    s.InvertRange(untouched.dc, CPoint(0, 0), 9, -1);
    EXPECT_EQ(untouched.image.pixel(49, 14), 0xFF000000u) << "to -1 runs to the box's end";
    EXPECT_EQ(untouched.image.pixel(51, 14), 0xFFFFFFFFu);
}

// ---- Drawing ----

QImage Draw(CTNode& root, int angle, QSize size, CPoint origin)
{
    // The layout is always made at 200 pixels in coordinates from (0, 0); the origin and the angle
    // are applied only when the segments are drawn, so pictures with different angles show the
    // same lines.
    rich_test::Canvas canvas(size.width(), size.height());
    Laid laid = LayOut(root, canvas.dc, 200);
    for (const auto& s : laid.segments)
        s->Draw(canvas.dc, origin, 100, angle);
    return canvas.image;
}

using text_test::CompareWithPicture;

// The paragraphs here have to match the stored pictures, since any change of text, width or format
// alters them. The set holds left, right and justified lines, a bullet, and raised and lowered
// runs.
void AddDrawingSet(CTNode& root)
{
    AddParagraph(root, { { "Left " }, { "and", 0 }, { " on" } }, PFA_LEFT);
    AddParagraph(root, { { "Right aligned text " } }, PFA_RIGHT);
    AddParagraph(root, { { "Spread out over the whole width of it, twice " } }, PFA_JUSTIFY);
    MakeBulleted(AddParagraph(root, { { "Bullet " } }));
    AddParagraph(root, { { "H" }, { "2", -60 }, { "O and E=mc" }, { "2", 90 }, { " " } });
    root.GetChildren()[0]->GetChildren()[1]->GetCharFormat()->dwEffects = CFE_BOLD;
    CTCharFormat& red = *root.GetChildren()[0]->GetChildren()[2]->GetCharFormat();
    // Clears the effect bits, as an automatic colour would take precedence over crTextColor.
    red.dwEffects = 0;
    red.crTextColor = RGB(255, 0, 0);
}

TEST(RichDrawing, LinesDrawAsInTheReferencePicture)
{
    CTNode root;
    AddDrawingSet(root);
    CompareWithPicture(Draw(root, 0, QSize(220, 120), CPoint(10, 10)), "rich_lines_0.png");
}

TEST(RichDrawing, LinesTurnedAQuarterDrawUpwards)
{
    CTNode root;
    AddDrawingSet(root);
    const QImage turned = Draw(root, 900, QSize(120, 220), CPoint(10, 210));
    CompareWithPicture(turned, "rich_lines_900.png");
    // Turned counter-clockwise: the lines run upwards from the origin.
    const QImage flat = Draw(root, 0, QSize(220, 120), CPoint(10, 10));
    // The smallest rectangle around all pixels that are not white. Uniting with an empty rectangle
    // gives the other one, so the box needs no special start.
    auto inkBox = [](const QImage& image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != 0xFFFFFFFF)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect a = inkBox(flat), b = inkBox(turned);
    // A quarter turn swaps width and height. Glyphs are rendered anew at the angle, not copied, so
    // the edges may differ by a few pixels.
    EXPECT_NEAR(b.width(), a.height(), 3);
    EXPECT_NEAR(b.height(), a.width(), 3);
    // What was the distance from the left edge becomes the distance upwards from the origin: ink
    // starting at a.left() - 10 in the flat picture starts that far above row 210 in the turned
    // one.
    EXPECT_NEAR(b.bottom(), 210 - (a.left() - 10), 3);
}

TEST(RichDrawing, AFullTurnDrawsAsNoTurn)
{
    CTNode root;
    AddDrawingSet(root);
    EXPECT_EQ(Draw(root, 3600, QSize(220, 120), CPoint(10, 10)),
        Draw(root, 0, QSize(220, 120), CPoint(10, 10)));
}

TEST(RichDrawing, ColourAndBulletFollowTheFormats)
{
    CTNode root;
    AddDrawingSet(root);
    const QImage image = Draw(root, 0, QSize(220, 120), CPoint(10, 10));
    int red = 0, bulletInk = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Counts only pixels of the pure colour, since edges smoothed towards white have other
            // values.
            red += image.pixel(x, y) == 0xFFFF0000 ? 1 : 0;
            // The bullet sits in the first 18 pixels of its line, left of the text.
            if (x >= 10 && x < 28 && y > 10 + 3 * 13 && y < 10 + 4 * 13 + 13)
                bulletInk += image.pixel(x, y) != 0xFFFFFFFF ? 1 : 0;
        }
    EXPECT_GT(red, 10) << "the run with its own colour";
    EXPECT_GT(bulletInk, 4);
}

} // namespace

// Offsets are counted eight bytes at a time while the character lies beyond
// them: characters of one to four bytes that straddle those words, and
// indexes past the end, must land where a byte-by-byte count does.
TEST(RichUtf8, ByteOffsetAgreesWithACountByteByByte)
{
    // Characters of one, three, two and four bytes are mixed by the index formula below, so their
    // starts fall on varying places within a word of eight bytes.
    const std::string pieces[] = { "a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", " " };
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += pieces[(i * 7 + i / 3) % 5];
    // The expected answers come from this list of every byte that begins a character. The text
    // starts "a", euro sign, blank, euro sign, so the list starts 0, 1, 4, 5.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!richtext::IsContinuationByte(text[i]))
            starts.push_back(i);
    const int count = int(starts.size());
    for (int from = 0; from < 9; ++from) {
        // Shifting the text moves the characters across the word boundaries.
        const std::string_view view = std::string_view(text).substr(starts[std::size_t(from)]);
        // Runs two past the character count, and with a shifted start the text ends even sooner,
        // so indexes beyond the end are tried for each view.
        for (int index = 0; index <= count + 2; ++index) {
            const int at = from + index;
            // Offsets count from the start of the view: from 1 with index 2 gives starts[3] -
            // starts[1] = 5 - 1 = 4, the three bytes of the euro sign and the blank. Past the last
            // character the answer is the size of the view.
            const std::size_t expected
                = at < count ? starts[std::size_t(at)] - starts[std::size_t(from)] : view.size();
            ASSERT_EQ(richtext::ByteOffset(view, index), expected)
                << "from " << from << ", index " << index;
        }
    }
}

namespace {

// One text line laid out beside an obstacle is several line records; they
// share the deepest descent and the tallest height.
TEST(EqualizeLineRun, PiecesTakeTheLargestDescentAndHeight)
{
    CTLineList lines;
    const int descents[] = { 7, 3, 5, 4 };
    const int heights[] = { 30, 20, 18, 24 };
    for (int i = 0; i < 4; ++i) {
        lines.push_back(std::make_unique<CTLineInfo>(0, 0));
        lines.back()->m_nDescent = descents[i];
        lines.back()->m_size.cy = heights[i];
    }
    EqualizeLineRun(lines, 1, 3);
    EXPECT_EQ(lines[0]->m_nDescent, 7);
    EXPECT_EQ(lines[0]->m_size.cy, 30);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(lines[size_t(i)]->m_nDescent, 5) << i;
        EXPECT_EQ(lines[size_t(i)]->m_size.cy, 24) << i;
    }
}

TEST(EqualizeLineRun, ALineOfOnePieceKeepsItsOwnAndARunPastTheEndIsLeft)
{
    CTLineList lines;
    for (int i = 0; i < 2; ++i) {
        lines.push_back(std::make_unique<CTLineInfo>(0, 0));
        // The second line has the larger descent and the first the larger height, so any mixing of
        // the two would show in one of the values.
        lines.back()->m_nDescent = 3 + i;
        lines.back()->m_size.cy = 20 - i;
    }
    EqualizeLineRun(lines, 0, 1);
    EqualizeLineRun(lines, 1, 5);
    EXPECT_EQ(lines[0]->m_nDescent, 3);
    EXPECT_EQ(lines[0]->m_size.cy, 20);
    EXPECT_EQ(lines[1]->m_nDescent, 4);
    EXPECT_EQ(lines[1]->m_size.cy, 19);
}

struct WordBreakCase {
    const char* name;
    const char* character; // UTF-8
    bool breaks;
};

void PrintTo(const WordBreakCase& c, std::ostream* os)
{
    *os << c.name;
}

class WordBreakTest : public ::testing::TestWithParam<WordBreakCase> { };

TEST_P(WordBreakTest, SpacePunctuationAndUnicodePunctuationBreakWords)
{
    // The function takes the bytes of one whole character, since the first byte alone cannot tell
    // a letter from punctuation beyond ASCII.
    EXPECT_EQ(IsWordBreakChar(std::string_view(GetParam().character)), GetParam().breaks);
}

// Beyond ASCII it is the Unicode class that decides, not the byte length: the inverted question
// mark, the dash, the guillemet and the ideographic full stop are punctuation and break, while the
// accented letter and the ideograph are letters. The degree sign is a symbol, not punctuation, and
// so does not break a word.
INSTANTIATE_TEST_SUITE_P(Characters, WordBreakTest,
    ::testing::Values(WordBreakCase { "Space", " ", true }, WordBreakCase { "Tab", "\t", true },
        WordBreakCase { "Hyphen", "-", true }, WordBreakCase { "FullStop", ".", true },
        WordBreakCase { "Comma", ",", true }, WordBreakCase { "Letter", "a", false },
        WordBreakCase { "CapitalLetter", "Z", false }, WordBreakCase { "Digit", "7", false },
        WordBreakCase { "AccentedLetter", "\xc3\xa9", false },
        WordBreakCase { "InvertedQuestionMark", "\xc2\xbf", true },
        WordBreakCase { "EmDash", "\xe2\x80\x94", true },
        WordBreakCase { "LeftGuillemet", "\xc2\xab", true },
        WordBreakCase { "CjkIdeograph", "\xe4\xb8\xad", false },
        WordBreakCase { "IdeographicFullStop", "\xe3\x80\x82", true },
        WordBreakCase { "DegreeSign", "\xc2\xb0", false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
