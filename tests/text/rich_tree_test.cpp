// The paragraph tree: run-aware insertion, deletion, splitting and merging,
// with runs that always cover their paragraph's text exactly.
#include "rich_support.h"
#include "text/rich/tree.h"
#include "text/rich/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds small paragraph trees, edits them and compares both the text and the list of run lengths
// and heights. AddParagraph sets up the runs, Shape reads them back for exact comparison, and
// RunsCoverText checks the invariant that edits must keep. The pending character format is state
// outside the tree, set just before an insertion and reset around each fixture test. Tables drive
// the cases for splitting runs and deleting ranges, and a long random edit sequence at the end
// mixes the operations and checks the invariant after each step.
[[maybe_unused]] const bool g_env = rich_test::RegisterEnvironment();

// A run as the tests describe it: its characters and a height that tells
// the formats apart.
struct Run {
    std::string text;
    LONG height;
};
using RunShape = std::vector<std::pair<int, LONG>>; // length, height

// Appends a paragraph to root with exactly the given runs. The pending format should be clear when
// this is called, since the text goes in through InsertText, which would use it up.
CTParagraph* AddParagraph(CTNode& root, const std::vector<Run>& runs)
{
    auto* p = new CTParagraph;
    root.AddChild(p);
    std::string all;
    for (const Run& r : runs)
        all += r.text;
    // The whole text goes into this first run. The loop then cuts its length down to that of the
    // first piece and adds a run for each further one, so the lengths add up again only when the
    // loop is done.
    p->AddLeaf();
    p->InsertText(all, 0);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        CTTextLeaf* leaf = i == 0 ? p->Leaf(0) : p->AddLeaf();
        // Lengths are in characters, not bytes, so a two-byte UTF-8 letter counts as 1.
        leaf->m_nLength = richtext::CharCount(runs[i].text);
        leaf->Format().yHeight = runs[i].height;
    }
    return p;
}

RunShape Shape(const CTParagraph& p)
{
    RunShape shape;
    for (int i = 0; i < p.LeafCount(); ++i)
        shape.emplace_back(p.Leaf(i)->m_nLength, p.Leaf(i)->Format().yHeight);
    return shape;
}

// Every paragraph has a run, its runs are its children, and their lengths
// add up to its text.
::testing::AssertionResult RunsCoverText(const CTNode& root)
{
    int index = 0;
    for (CTNode* node : root.GetChildren()) {
        // The cast is unchecked: root may hold nothing but paragraphs.
        const auto& p = static_cast<const CTParagraph&>(*node);
        if (p.GetParent() != &root)
            return ::testing::AssertionFailure() << "paragraph " << index << " has another parent";
        if (p.LeafCount() == 0)
            return ::testing::AssertionFailure() << "paragraph " << index << " has no run";
        int sum = 0;
        for (int i = 0; i < p.LeafCount(); ++i) {
            if (p.Leaf(i)->GetParent() != &p)
                return ::testing::AssertionFailure() << "run " << i << " has another parent";
            // The sum alone would miss this: runs of -1 and 5 would pass for a text of 4. A length
            // of zero is accepted, as an empty paragraph keeps one such run.
            if (p.Leaf(i)->m_nLength < 0)
                return ::testing::AssertionFailure() << "run " << i << " is negative";
            sum += p.Leaf(i)->m_nLength;
        }
        if (sum != p.GetLength())
            return ::testing::AssertionFailure()
                << "paragraph " << index << " \"" << p.Text() << "\": runs " << sum << ", text "
                << p.GetLength();
        ++index;
    }
    return ::testing::AssertionSuccess();
}

class RichTree : public ::testing::Test {
protected:
    // The pending format outlives a single test, so one left unused would change the first
    // insertion of the next test.
    void SetUp() override { PendingCharFormat() = CTCharFormat(); }
    void TearDown() override { PendingCharFormat() = CTCharFormat(); }
    CTNode root;
};

TEST_F(RichTree, NewRunsTakeTheDefaultFormat)
{
    CTParagraph* p = AddParagraph(root, { { " ", 200 } });
    CTTextLeaf* run = p->Leaf(0);
    EXPECT_EQ(run->Format().dwMask, 0xF800001Fu);
    EXPECT_STREQ(run->Format().szFaceName, "Times New Roman");
    EXPECT_EQ(run->GetParagraph(), p);
    EXPECT_EQ(&run->GetText(), &p->GetText());
    EXPECT_EQ(p->Format().wAlignment, PFA_LEFT);
    // Of the three node kinds only the paragraph reports its length here; the root and the run
    // give 0, although the run holds the one character.
    EXPECT_EQ(root.GetParagraphLength(), 0);
    EXPECT_EQ(p->GetParagraphLength(), 1);
    EXPECT_EQ(run->GetParagraphLength(), 0);
}

TEST_F(RichTree, TypingIntoANewParagraphKeepsItsBlankLast)
{
    CTParagraph* p = AddParagraph(root, { { " ", 200 } });
    p->InsertText("Hi", 0);
    p->InsertText("!", 2);
    EXPECT_EQ(p->Text(), "Hi! ");
    EXPECT_EQ(Shape(*p), (RunShape { { 4, 200 } }));
}

TEST_F(RichTree, PendingFormatMakesARunOfItsOwn)
{
    CTParagraph* p = AddParagraph(root, { { "abc ", 200 } });
    PendingCharFormat().dwMask = CFM_SIZE;
    PendingCharFormat().yHeight = 480;
    p->InsertText("x", 0);
    EXPECT_EQ(p->Text(), "xabc ");
    // The insertion at 0 puts a new run in front and leaves the old one at its 4 characters.
    EXPECT_EQ(Shape(*p), (RunShape { { 1, 480 }, { 4, 200 } }));
    EXPECT_EQ(PendingCharFormat().dwMask, 0u) << "used up";

    PendingCharFormat().dwMask = CFM_SIZE;
    PendingCharFormat().yHeight = 300;
    // Position 3 is offset 2 in the run "abc ", which starts at 1. That run is cut into "ab" and
    // "c ", both still at height 200, with the new run between them.
    p->InsertText("yz", 3); // inside the old run
    EXPECT_EQ(p->Text(), "xabyzc ");
    EXPECT_EQ(Shape(*p), (RunShape { { 1, 480 }, { 2, 200 }, { 2, 300 }, { 2, 200 } }));

    // Position 5 is the boundary 1 + 2 + 2. Without a pending format, inserted text joins the run
    // that ends there, while FindLeaf would name the one that starts there.
    p->InsertText("w", 5); // after the pending run: it grows
    EXPECT_EQ(Shape(*p), (RunShape { { 1, 480 }, { 2, 200 }, { 3, 300 }, { 2, 200 } }));
    EXPECT_TRUE(RunsCoverText(root));
}

TEST_F(RichTree, PendingFormatOnAnEmptyParagraphChangesItsRun)
{
    CTParagraph* p = AddParagraph(root, { { "ab", 200 } });
    CTParagraph* empty = p->SplitAt(2);
    ASSERT_TRUE(empty->IsEmpty());
    PendingCharFormat().dwMask = CFM_SIZE;
    PendingCharFormat().yHeight = 480;
    // Position 7 is far beyond the empty text and is brought back to its end. The empty run takes
    // the pending format itself, so no run of zero length stays beside the new text.
    empty->InsertText("q", 7);
    EXPECT_EQ(empty->Text(), "q");
    EXPECT_EQ(Shape(*empty), (RunShape { { 1, 480 } }));
    EXPECT_EQ(PendingCharFormat().dwMask, 0u);
}

TEST_F(RichTree, FindLeafLandsAfterABoundary)
{
    CTParagraph* p = AddParagraph(root, { { "abc", 100 }, { "de", 200 } });
    struct Case {
        int pos, leaf, offset;
    } cases[] = { { 0, 0, 0 }, { 2, 0, 2 }, { 3, 1, 0 }, { 4, 1, 1 }, { 5, 1, 2 }, { 9, 1, 6 } };
    for (const Case& c : cases) {
        int offset = -1;
        CTTextLeaf* leaf = p->FindLeaf(c.pos, offset);
        EXPECT_EQ(leaf, p->Leaf(c.leaf)) << "position " << c.pos;
        EXPECT_EQ(offset, c.offset) << "position " << c.pos;
        EXPECT_EQ(p->LeafAt(c.pos), leaf);
    }
    // The second argument is a base added to the run's start: 10 + 3 = 13.
    EXPECT_EQ(p->LeafStart(p->Leaf(1), 10), 13);
    EXPECT_EQ(p->LeafStart(p->Leaf(0)), 0);
}

struct SplitCase {
    const char* name;
    // A count above zero hands that many characters, from offset on, to a new run; a count of zero
    // only cuts the run in two.
    int offset, count;
    RunShape shape; // after, the new run at height 200, the split one 100
    int returned; // index of the run returned
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

// The total stays 6 in each case, and no empty run is left behind. AbsorbedWhole therefore
// replaces the old run, and a cut at either end changes nothing and returns the run itself. A cut
// inside returns the right-hand piece, which keeps the height of 100.
const SplitCase kSplitCases[] = {
    { "AbsorbedAtStart", 0, 2, { { 2, 200 }, { 4, 100 } }, 0 },
    { "AbsorbedWhole", 0, 6, { { 6, 200 } }, 0 },
    { "AbsorbedInside", 2, 2, { { 2, 100 }, { 2, 200 }, { 2, 100 } }, 1 },
    { "AbsorbedAtEnd", 4, 2, { { 4, 100 }, { 2, 200 } }, 1 },
    { "CutInside", 2, 0, { { 2, 100 }, { 4, 100 } }, 1 },
    { "CutAtEnd", 6, 0, { { 6, 100 } }, 0 },
    { "CutAtStart", 0, 0, { { 6, 100 } }, 0 },
};

class RichSplitLeaf : public RichTree, public ::testing::WithParamInterface<SplitCase> { };

TEST_P(RichSplitLeaf, ReturnsThePieceAsked)
{
    const SplitCase& c = GetParam();
    CTParagraph* p = AddParagraph(root, { { "abcdef", 100 } });
    CTTextLeaf* got = p->SplitLeaf(p->Leaf(0), c.offset, c.count);
    EXPECT_EQ(Shape(*p), c.shape);
    EXPECT_EQ(got, p->Leaf(c.returned));
    EXPECT_TRUE(RunsCoverText(root));
}

INSTANTIATE_TEST_SUITE_P(Cases, RichSplitLeaf, ::testing::ValuesIn(kSplitCases),
    [](const auto& info) { return std::string(info.param.name); });

struct DeleteCase {
    const char* name;
    // The range excludes to, except that equal values delete one character: 1, 1 removes the "b".
    // An end beyond the text is cut back to it, and a start at or beyond the end deletes nothing.
    int from, to;
    std::string text;
    RunShape shape;
};

void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs "abc" (1), "de" (2), "fgh" (3).
const DeleteCase kDeleteCases[] = {
    { "OneCharacter", 1, 1, "acdefgh", { { 2, 1 }, { 2, 2 }, { 3, 3 } } },
    { "AtTheEndNothing", 8, 9, "abcdefgh", { { 3, 1 }, { 2, 2 }, { 3, 3 } } },
    { "PastTheEndNothing", 12, 14, "abcdefgh", { { 3, 1 }, { 2, 2 }, { 3, 3 } } },
    { "InsideOneRun", 5, 7, "abcdeh", { { 3, 1 }, { 2, 2 }, { 1, 3 } } },
    { "AcrossRuns", 1, 6, "agh", { { 1, 1 }, { 2, 3 } } },
    { "AWholeRun", 3, 5, "abcfgh", { { 3, 1 }, { 3, 3 } } },
    { "UpToARunEnd", 4, 5, "abcdfgh", { { 3, 1 }, { 1, 2 }, { 3, 3 } } },
    { "FromARunStart", 3, 4, "abcefgh", { { 3, 1 }, { 1, 2 }, { 3, 3 } } },
    { "AllButTheLast", 0, 7, "h", { { 1, 3 } } },
    { "ToBeyondTheEnd", 6, 20, "abcdef", { { 3, 1 }, { 2, 2 }, { 1, 3 } } },
};

class RichDeleteRange : public RichTree, public ::testing::WithParamInterface<DeleteCase> { };

TEST_P(RichDeleteRange, KeepsTheRunsAroundTheRange)
{
    const DeleteCase& c = GetParam();
    CTParagraph* p = AddParagraph(root, { { "abc", 1 }, { "de", 2 }, { "fgh", 3 } });
    // False means the paragraph is still there, which the checks below rely on.
    EXPECT_FALSE(p->DeleteRange(c.from, c.to));
    EXPECT_EQ(p->Text(), c.text);
    // Runs emptied by the deletion disappear. Deleting 1..6 shortens "abc" to 1, drops "de" and
    // takes one from "fgh", which leaves lengths 1 and 2.
    EXPECT_EQ(Shape(*p), c.shape);
    EXPECT_TRUE(RunsCoverText(root));
}

INSTANTIATE_TEST_SUITE_P(Cases, RichDeleteRange, ::testing::ValuesIn(kDeleteCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RichTree, DeletingTheWholeTextDeletesTheParagraph)
{
    AddParagraph(root, { { "one ", 1 } });
    CTParagraph* p = AddParagraph(root, { { "ab", 1 }, { "cd", 2 } });
    // True reports that the paragraph has gone from the tree, so p must not be used afterwards.
    EXPECT_TRUE(p->DeleteRange(0, 4));
    ASSERT_EQ(root.GetChildren().size(), 1u);
    EXPECT_EQ(static_cast<CTParagraph*>(root.GetChildren()[0])->Text(), "one ");

    // One that belongs to no tree is emptied instead, still with a run.
    CTParagraph loose;
    loose.AddLeaf();
    loose.InsertText("xy", 0);
    EXPECT_FALSE(loose.DeleteRange(0, 2));
    EXPECT_TRUE(loose.IsEmpty());
    EXPECT_EQ(loose.LeafCount(), 1);
}

TEST_F(RichTree, MergingInsideARunSplitsIt)
{
    CTParagraph* p = AddParagraph(root, { { "abcd", 1 }, { "ef", 2 } });
    CTParagraph* q = AddParagraph(root, { { "XY", 7 }, { "Z", 8 } });
    q->Format().wAlignment = PFA_RIGHT;
    // Position 2 cuts "abcd" into two runs of 2, and the runs of q move in between with their own
    // heights. The paragraph format of p stays, so the right alignment of q is lost.
    p->MergeParagraph(q, 2);
    EXPECT_EQ(p->Text(), "abXYZcdef");
    EXPECT_EQ(Shape(*p), (RunShape { { 2, 1 }, { 2, 7 }, { 1, 8 }, { 2, 1 }, { 2, 2 } }));
    EXPECT_EQ(p->Format().wAlignment, PFA_LEFT);
    EXPECT_EQ(q->LeafCount(), 0);
    EXPECT_EQ(q->Text(), "XYZ") << "the caller deletes it";
    // The merge has taken the runs of q but left it in the tree, where RunsCoverText would reject
    // it as a paragraph without a run.
    q->RemoveFromParent();
    EXPECT_TRUE(RunsCoverText(root));
}

TEST_F(RichTree, MergingAtRunEdges)
{
    struct Case {
        int pos;
        const char* text;
        RunShape shape;
    } cases[] = {
        { 0, "Qabcd", { { 1, 9 }, { 4, 1 } } },
        { 4, "abcdQ", { { 4, 1 }, { 1, 9 } } },
        { 99, "abcdQ", { { 4, 1 }, { 1, 9 } } },
    };
    for (const Case& c : cases) {
        CTNode tree;
        CTParagraph* p = AddParagraph(tree, { { "abcd", 1 } });
        CTParagraph* q = AddParagraph(tree, { { "Q", 9 } });
        p->MergeParagraph(q, c.pos);
        q->RemoveFromParent();
        EXPECT_EQ(p->Text(), c.text) << c.pos;
        EXPECT_EQ(Shape(*p), c.shape) << c.pos;
        EXPECT_TRUE(RunsCoverText(tree));
    }
}

TEST_F(RichTree, SplittingAtTheVeryEndGivesOneEmptyRun)
{
    CTParagraph* p = AddParagraph(root, { { "ab", 1 }, { "cd", 2 } });
    // Position 4 is the end of the text, so no character moves. The new paragraph still needs a
    // run, and an empty one is made for it.
    CTParagraph* tail = p->SplitAt(4);
    ASSERT_EQ(root.GetChildren().size(), 2u);
    EXPECT_EQ(root.GetChildren()[1], tail);
    EXPECT_TRUE(tail->IsEmpty());
    EXPECT_EQ(Shape(*tail), (RunShape { { 0, 2 } })) << "the format the text ended with";
    EXPECT_TRUE(RunsCoverText(root));
    tail->InsertText("e", 0);
    // The text fills the empty run instead of adding a second one, so it takes over the height of
    // 2.
    EXPECT_EQ(Shape(*tail), (RunShape { { 1, 2 } }));
}

TEST_F(RichTree, SplittingMovesTheRunsFromThePoint)
{
    CTParagraph* p = AddParagraph(root, { { "ab", 1 }, { "cdef", 2 } });
    AddParagraph(root, { { "last", 3 } });
    p->Format().wAlignment = PFA_CENTER;
    // Position 3 lies inside "cdef", which is cut into "c" and "def" before the later piece moves.
    // The new paragraph goes directly after p, ahead of "last", and does not take over the centred
    // alignment.
    CTParagraph* tail = p->SplitAt(3);
    ASSERT_EQ(root.GetChildren().size(), 3u);
    EXPECT_EQ(root.GetChildren()[1], tail);
    EXPECT_EQ(p->Text(), "abc");
    EXPECT_EQ(tail->Text(), "def");
    EXPECT_EQ(Shape(*p), (RunShape { { 2, 1 }, { 1, 2 } }));
    EXPECT_EQ(Shape(*tail), (RunShape { { 3, 2 } }));
    EXPECT_EQ(tail->Format().wAlignment, PFA_LEFT);

    // Splitting at 0 moves the whole text out. The old paragraph keeps an empty run with the
    // height of its former first run, so it can still be typed into.
    CTParagraph* whole = p->SplitAt(0);
    EXPECT_TRUE(p->IsEmpty());
    EXPECT_EQ(Shape(*p), (RunShape { { 0, 1 } }));
    EXPECT_EQ(whole->Text(), "abc");
    EXPECT_TRUE(RunsCoverText(root));
}

TEST_F(RichTree, PositionsCountCharacters)
{
    // The first run is 5 bytes but 3 characters, the second 4 bytes but 2 characters.
    CTParagraph* p = AddParagraph(root, { { "\xC3\xA9t\xC3\xA9", 1 }, { "\xE2\x82\xAC!", 2 } });
    EXPECT_EQ(p->GetLength(), 5);
    EXPECT_EQ(Shape(*p), (RunShape { { 3, 1 }, { 2, 2 } }));
    p->InsertText("\xC3\xBC", 1);
    EXPECT_EQ(p->Text(), "\xC3\xA9\xC3\xBCt\xC3\xA9\xE2\x82\xAC!");
    EXPECT_EQ(Shape(*p), (RunShape { { 4, 1 }, { 2, 2 } }));
    // This removes the last character of the first run and the three-byte first character of the
    // second, so each run gets shorter by 1.
    p->DeleteRange(3, 5);
    EXPECT_EQ(p->Text(), "\xC3\xA9\xC3\xBCt!");
    EXPECT_EQ(Shape(*p), (RunShape { { 3, 1 }, { 1, 2 } }));
    // Bytes that are no characters are kept as a replacement character, so
    // counting and drawing agree.
    p->InsertText("\xFF", 0);
    EXPECT_EQ(p->GetLength(), 5);
    EXPECT_TRUE(RunsCoverText(root));
}

TEST_F(RichTree, RunsCoverEveryParagraphThroughALongEditRun)
{
    // The fixed seed, with a plain remainder in place of a library distribution, gives the same
    // sequence on each run, so a reported step can be reproduced.
    std::mt19937 random(40);
    // Gives 0 to n - 1; the lower limit of 1 avoids a remainder by zero.
    auto pick = [&](int n) { return int(random() % unsigned(std::max(n, 1))); };
    const char* pieces[] = { "a", "bc", " ", "word ", "\xC3\xA9", "\xE2\x80\xA2x" };
    AddParagraph(root, { { "The quick ", 1 }, { "brown", 2 }, { " fox", 3 } });
    AddParagraph(root, { { " ", 4 } });
    for (int step = 0; step < 3000; ++step) {
        auto& children = root.GetChildren();
        // Deleting or merging may have removed paragraphs, and the pick below needs at least one.
        // Since children is a reference, it already includes the one added here.
        if (children.empty())
            AddParagraph(root, { { " ", 5 } });
        const int which = pick(int(children.size()));
        auto* p = static_cast<CTParagraph*>(children[std::size_t(which)]);
        const int length = p->GetLength();
        const int op = pick(6);
        std::string what;
        if (op == 0 || op == 1) {
            if (op == 1) {
                PendingCharFormat().dwMask = CFM_SIZE;
                // A height that differs at each step keeps new runs distinguishable from older
                // ones.
                PendingCharFormat().yHeight = 100 + step;
            }
            const char* piece = pieces[pick(6)];
            const int at = pick(length + 1);
            what = "insert at " + std::to_string(at);
            p->InsertText(piece, at);
        } else if (op == 2) {
            const int from = pick(length + 1);
            // Up to 4 characters past from, so ranges may be of zero length or reach beyond the
            // end of the text.
            const int to = from + pick(5);
            what = "delete " + std::to_string(from) + ".." + std::to_string(to);
            // This may delete the paragraph, so p is not touched again in this step.
            p->DeleteRange(from, to);
        } else if (op == 3 && children.size() < 12) {
            const int at = pick(length + 1);
            what = "split at " + std::to_string(at);
            p->SplitAt(at);
        } else if (op == 4 && which + 1 < int(children.size())) {
            auto* next = static_cast<CTParagraph*>(children[std::size_t(which + 1)]);
            const int at = pick(length + 1);
            what = "merge at " + std::to_string(at);
            p->MergeParagraph(next, at);
            // The emptied paragraph has to leave the tree before the check at the end of the step.
            next->RemoveFromParent();
        } else if (length > 0) {
            int offset = 0;
            // The position is below length, so it names an existing character. An offset of 0
            // makes the cut a step that changes nothing.
            CTTextLeaf* leaf = p->FindLeaf(pick(length), offset);
            what = "cut a run";
            p->SplitLeaf(leaf, offset, 0);
        }
        // Clears the format in case the step left it unused, so each step starts alike.
        PendingCharFormat() = CTCharFormat();
        ASSERT_TRUE(RunsCoverText(root)) << "step " << step << ": " << what;
    }
}

} // namespace
