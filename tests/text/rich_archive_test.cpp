// Formatted text stored and carried: the archive of frames and fragments,
// the clipboard, and drops, including data that must be refused.
#include "rich_support.h"
#include "text/rich/frame.h"
#include "text/rich/selection.h"

#include "platform/archive.h"
#include "platform/clipboard.h"
#include "platform/drop_target.h"
#include "platform/file.h"
#include "platform/global_memory.h"
#include "platform/wnd.h"

#include "../support/user_input.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The initializer runs before main, so the environment is registered by the time the tests start.
// Nothing reads the value.
[[maybe_unused]] const bool g_env = rich_test::RegisterEnvironment();

using Bytes = std::vector<BYTE>;

// The archive's pieces, written out by hand.
struct Fixture {
    // The bytes expected from, or fed to, an archive. Numbers go in low byte first, whatever the
    // machine's own order. The caller must add the pieces in stored order, since nothing here
    // checks it.
    Bytes bytes;
    void U16(unsigned v)
    {
        bytes.push_back(BYTE(v));
        bytes.push_back(BYTE(v >> 8));
    }
    void I32(int v)
    {
        // The cast to unsigned makes the shifts well defined for negative numbers; -1 gives four
        // bytes of 0xFF.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(BYTE(unsigned(v) >> (8 * i)));
    }
    // The archive's header for an object whose class appears for the first time: the tag 0xFFFF,
    // the schema number 5, the length of the name and the name without a terminator. A second
    // object of the same class would be stored with a short reference instead, so the fixtures use
    // each class once.
    void NewClass(const std::string& name)
    {
        U16(0xFFFF);
        U16(5);
        U16(unsigned(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    // One length byte comes first, which suits only short strings; the archive marks longer ones
    // in another way.
    void Str(const std::string& s)
    {
        bytes.push_back(BYTE(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    // Copies the record as it lies in memory, padding included, so T must be a plain struct
    // without pointers.
    template <class T> void Raw(const T& record)
    {
        const auto* p = reinterpret_cast<const BYTE*>(&record);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
};

Bytes Store(const CObject& object)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(&object);
    // Closing writes out what the archive still buffers. Taking the length before this could miss
    // the end of the data.
    ar.Close();
    Bytes bytes(std::size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// The caller owns the object that comes back. The tests cast it and assert the result before they
// use it.
std::unique_ptr<CObject> Load(const Bytes& bytes, const CRuntimeClass* cls)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    return std::unique_ptr<CObject>(ar.ReadObject(cls));
}

// Paragraphs of runs: each inner list is one paragraph's runs; a run whose
// text starts with '*' is bold (the star is not part of it).
std::unique_ptr<CTNode> Tree(const std::vector<std::vector<std::string>>& paragraphs)
{
    // The text is joined first and inserted in one go, then the runs are laid over it by setting
    // their lengths. For { "*ab", "c " } the text is "abc " with runs of 2 and 2, the first one
    // bold.
    auto root = std::make_unique<CTNode>();
    for (const auto& runs : paragraphs) {
        auto* p = new CTParagraph;
        root->AddChild(p);
        // The paragraph gets its first leaf before the text goes in; the loop below uses that leaf
        // for run 0 and adds leaves only for the others.
        p->AddLeaf();
        std::string all;
        for (const std::string& r : runs)
            all += r[0] == '*' ? r.substr(1) : r;
        p->InsertText(all, 0);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            CTTextLeaf* leaf = i == 0 ? p->Leaf(0) : p->AddLeaf();
            const bool bold = runs[i][0] == '*';
            // Overwrites the length that the insertion left on the leaf, so that the lengths add
            // up to the text again. They are counted here in bytes, which equals characters only
            // for ASCII, so keep the texts given to Tree in ASCII.
            leaf->m_nLength = int(runs[i].size()) - (bold ? 1 : 0);
            leaf->Format().dwEffects = bold ? CFE_BOLD : 0;
        }
    }
    return root;
}

// The runs of a frame written as Tree takes them.
std::vector<std::vector<std::string>> Runs(const CTFrame& frame)
{
    std::vector<std::vector<std::string>> out;
    for (int i = 0; i < frame.ParagraphCount(); ++i) {
        const CTParagraph* p = frame.Paragraph(i);
        std::vector<std::string> runs;
        int at = 0;
        for (int j = 0; j < p->LeafCount(); ++j) {
            const CTTextLeaf* leaf = p->Leaf(j);
            std::string text = p->Text().substr(std::size_t(at), std::size_t(leaf->m_nLength));
            // The offset moves on before empty runs are skipped. Runs without text are left out of
            // the result, so the expected lists need not mention them.
            at += leaf->m_nLength;
            if (leaf->m_nLength == 0)
                continue;
            runs.push_back((leaf->Format().dwEffects & CFE_BOLD ? "*" : "") + text);
        }
        out.push_back(runs);
    }
    return out;
}

TEST(RichArchive, ASmallFrameIsStoredAsTheTableSays)
{
    CTFrame frame;
    frame.SetRoot(Tree({ { "ab" } }));
    frame.SetSel(0, 1);
    CTParagraph& p = *frame.Paragraph(0);
    // Set through a reference into the frame, so both the stored frame and the record added to the
    // fixture below carry the centred alignment.
    p.Format().wAlignment = PFA_CENTER;

    Fixture f;
    f.NewClass("CTFrame");
    // The frame stores its anchor and caret first, then its root. Each node writes its text, its
    // child count, the children, and only then its own fields, which is why the run's format and
    // length come before the paragraph's format.
    f.I32(0);
    f.I32(1);
    f.NewClass("CTNode");
    f.Str("");
    f.U16(1);
    f.NewClass("CTParagraph");
    f.Str("ab");
    f.U16(1);
    f.NewClass("CTTextLeaf");
    f.Str("");
    f.U16(0);
    f.Raw(p.Leaf(0)->Format());
    f.I32(2);
    f.Raw(p.Format());
    EXPECT_EQ(Store(frame), f.bytes);

    const auto loaded = Load(f.bytes, RUNTIME_CLASS(CTFrame));
    const auto* back = dynamic_cast<const CTFrame*>(loaded.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(Runs(*back), Runs(frame));
    EXPECT_EQ(back->Paragraph(0)->Format().wAlignment, PFA_CENTER);
    // The stored bytes hold no parent links, so loading has to set them again at both levels.
    EXPECT_EQ(back->Paragraph(0)->GetParent(), back->GetRoot());
    EXPECT_EQ(back->Paragraph(0)->Leaf(0)->GetParent(), back->Paragraph(0));
    EXPECT_EQ(back->Caret().m_nAnchor, 0);
    EXPECT_EQ(back->Caret().m_nCaret, 1);
}

TEST(RichArchive, TextFromElsewhereReadsAsWindows1252)
{
    Fixture f;
    f.NewClass("CTFrame");
    // An anchor of -1 means that there is no selection, only a caret, here at 0.
    f.I32(-1);
    f.I32(0);
    f.NewClass("CTNode");
    f.Str("");
    f.U16(1);
    f.NewClass("CTParagraph");
    // The literal is split because a hex escape takes in every hex digit that follows, and the c,
    // a and f of "caf" are such digits.
    f.Str("\x93"
          "caf\xE9\x94 ");
    f.U16(1);
    f.NewClass("CTTextLeaf");
    f.Str("");
    f.U16(0);
    CTCharFormat cf;
    cf.SetDefault();
    f.Raw(cf);
    f.I32(7);
    f.Raw(CTParaFormat());
    const auto loaded = Load(f.bytes, RUNTIME_CLASS(CTFrame));
    const auto* back = dynamic_cast<const CTFrame*>(loaded.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Paragraph(0)->Text(), "\u201Ccaf\u00E9\u201D ");
    // The length counts characters: seven, as in the stored single-byte text, although the
    // converted text takes 12 bytes in UTF-8.
    EXPECT_EQ(back->Paragraph(0)->GetLength(), 7);
}

// A fragment of "abc " (a bold "ab", then "c ") as the clipboard holds it.
Bytes FragmentBytes(CTFrame& frame)
{
    frame.SetRoot(Tree({ { "*ab", "c " } }));
    frame.SetSel(0, 4);
    std::vector<CObject*> objects;
    EXPECT_TRUE(frame.GetSelection(objects));
    return WriteFragments(objects);
}

// Gives the size of the data when nothing matches, which is no valid index, so callers look only
// for names that the fragment is known to contain.
std::size_t Find(const Bytes& bytes, const std::string& what, std::size_t from = 0)
{
    const auto at
        = std::search(bytes.begin() + std::ptrdiff_t(from), bytes.end(), what.begin(), what.end());
    return std::size_t(at - bytes.begin());
}

// The change to make is a plain function pointer, so the lambdas below cannot capture anything and
// find their place from the bytes alone.
struct BadCase {
    const char* name;
    void (*spoil)(Bytes&);
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Where the first run's format starts: after the class name, an empty text
// and a child count.
std::size_t FirstFormat(const Bytes& b)
{
    // The name has 10 letters, the empty text is one length byte and the child count takes two
    // bytes. The search stops at the first match, which is the bold run.
    return Find(b, "CTTextLeaf") + 10 + 1 + 2;
}

class RichBadFragment : public ::testing::TestWithParam<BadCase> { };

// Each case starts from a fragment that is well formed and spoils one thing. The list must also
// stay empty, so that a caller is never left with half of what was read.
TEST_P(RichBadFragment, IsRefusedWhole)
{
    CTFrame frame;
    Bytes bytes = FragmentBytes(frame);
    GetParam().spoil(bytes);
    std::vector<CObject*> objects;
    EXPECT_FALSE(ReadFragments(bytes.data(), bytes.size(), objects));
    EXPECT_TRUE(objects.empty());
}

// The offsets follow the stored layout. The data begins with a four-byte object count, so 0x80 in
// byte 3 turns it negative, and it closes with start and end, so 99 in the fourth byte from the
// end puts the end beyond the four characters. The run's format takes 84 bytes and starts with its
// own size, which 83 contradicts.
INSTANTIATE_TEST_SUITE_P(Records, RichBadFragment,
    ::testing::Values(BadCase { "CharFormatSize", [](Bytes& b) { b[FirstFormat(b)] = 83; } },
        BadCase { "FaceWithoutItsNul",
            [](Bytes& b) { std::memset(&b[FirstFormat(b) + 26], 'A', LF_FACESIZE); } },
        BadCase { "NegativeRunLength",
            [](Bytes& b) {
                // The run's length follows the 84 bytes of its format; four bytes of 0xFF read as
                // -1.
                const std::size_t at = FirstFormat(b) + 84;
                b[at] = b[at + 1] = b[at + 2] = b[at + 3] = 0xFF;
            } },
        BadCase { "ParaFormatSize",
            // The paragraph's record ends just before start and end.
            [](Bytes& b) { b[b.size() - 8 - sizeof(CTParaFormat)] = 0; } },
        BadCase { "HugeParagraphCount",
            [](Bytes& b) {
                // Skips the 10 letters of the name and one byte to reach the two-byte count. FE
                // FF, low byte first, reads as 65534, far more paragraphs than the data can hold.
                const std::size_t at = Find(b, "CTSelction") + 10 + 1;
                b[at] = 0xFE;
                b[at + 1] = 0xFF;
            } },
        BadCase { "NegativeObjectCount", [](Bytes& b) { b[3] = 0x80; } },
        BadCase { "EndPastTheText", [](Bytes& b) { b[b.size() - 4] = 99; } },
        BadCase { "CutShort", [](Bytes& b) { b.resize(b.size() / 2); } }),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(RichArchive, RunLengthsAreRepairedAndAParagraphGetsARun)
{
    CTFrame frame;
    Bytes bytes = FragmentBytes(frame);
    // Sets the low byte of the length, turning 2 into 100. The text has four characters, so the
    // bold run is cut to 4 and nothing is left for the "c " run, which goes; hence the single leaf
    // below.
    bytes[FirstFormat(bytes) + 84] = 100; // the bold run claims far too much
    std::vector<CObject*> objects;
    ASSERT_TRUE(ReadFragments(bytes.data(), bytes.size(), objects));
    auto* fragment = static_cast<CTSelction*>(objects.front());
    const CTParagraph* p = fragment->Paragraph(0);
    ASSERT_EQ(p->LeafCount(), 1);
    EXPECT_EQ(p->Leaf(0)->m_nLength, 4);
    // What ReadFragments hands out belongs to the caller.
    delete fragment;

    // A paragraph stored without runs gets one over its text.
    CTSelction bare(1);
    auto* paragraph = new CTParagraph;
    bare.m_pFragment->AddChild(paragraph);
    paragraph->InsertText("xyz ", 0);
    paragraph->Leaf(0)->RemoveFromParent();
    ASSERT_EQ(paragraph->LeafCount(), 0);
    // The end is set by hand to cover the four characters of "xyz ", since the paragraph was put
    // into the fragment directly and not through a selection.
    bare.m_nEnd = 4;
    const Bytes stored = WriteFragments({ &bare });
    // The list still holds the pointer deleted above. front() yields the new fragment because the
    // call replaces the old contents instead of adding to them.
    ASSERT_TRUE(ReadFragments(stored.data(), stored.size(), objects));
    fragment = static_cast<CTSelction*>(objects.front());
    ASSERT_EQ(fragment->Paragraph(0)->LeafCount(), 1);
    EXPECT_EQ(fragment->Paragraph(0)->Leaf(0)->m_nLength, 4);
    delete fragment;
}

// A frame in a window of its own, as an editor holds it.
class Box : public CWnd {
public:
    CTFrame frame { this };

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        // Painting also lays the text out, so a box must have been painted before its segments are
        // used to work out mouse points.
        frame.Draw(dc, client, 100, nullptr, 0);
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

// The editor's drop target: everything goes to its frame.
class FrameDropTarget : public COleDropTarget {
public:
    explicit FrameDropTarget(CTFrame& frame)
        : m_frame(frame)
    {
    }
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keys, CPoint point) override
    {
        return m_frame.OnDragEnter(data, keys, point);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD keys, CPoint point) override
    {
        return m_frame.OnDragOver(data, keys, point);
    }
    void OnDragLeave(CWnd*) override { m_frame.OnDragLeave(); }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override
    {
        return m_frame.OnDrop(data, effect, point);
    }

private:
    // Only a reference, so the frame has to outlive the drop target.
    CTFrame& m_frame;
};

class RichClipboard : public ::testing::Test {
protected:
    void Open(Box& box, std::unique_ptr<CTNode> tree, CPoint at = CPoint(0, 0))
    {
        // In a helper this assertion leaves only the helper, not the test that called it.
        ASSERT_TRUE(box.Create(
            nullptr, "box", WS_POPUP | WS_VISIBLE, CRect(at, CSize(300, 150)), nullptr, 0));
        box.frame.SetRoot(std::move(tree));
        // Forces a paint at once instead of waiting for the event loop, so the layout is ready
        // when Open returns. The root is set before it, because the paint works on the new tree.
        box.Invalidate(TRUE);
        box.UpdateWindow();
    }
    void TearDown() override
    {
        // Some tests destroy their windows themselves or open only one box, so each handle is
        // checked first.
        for (Box* box : { &source, &target })
            if (box->GetSafeHwnd())
                box->DestroyWindow();
    }
    Box source, target;
};

TEST_F(RichClipboard, APartOfAParagraphCopiesAsItsCharactersAndPastesWithItsRuns)
{
    Open(source, Tree({ { "*ab", "cdef " } }));
    Open(target, Tree({ { "XY " } }));
    source.frame.SetSel(1, 4); // "bcd"
    source.frame.Copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // The plain text ends its paragraph with a line break even though the selection stops in the
    // middle of it.
    EXPECT_EQ(data->text().toStdString(), "bcd\r\n");
    EXPECT_TRUE(IsFragmentOnClipboard(kRichTextFormatName));

    target.frame.SetSel(-1, 1);
    EXPECT_TRUE(target.frame.Paste());
    // "bcd" goes in after the X and splits the run "XY " in two; its own runs "b" and "cd" arrive
    // unmerged. The caret ends behind the insertion, at 1 + 3 = 4.
    EXPECT_EQ(
        Runs(target.frame), (std::vector<std::vector<std::string>> { { "X", "*b", "cd", "Y " } }));
    EXPECT_EQ(target.frame.Caret().m_nCaret, 4);
    EXPECT_EQ(Runs(source.frame), (std::vector<std::vector<std::string>> { { "*ab", "cdef " } }))
        << "copying takes nothing away";

    // The anchor lies behind the caret this time, so Cut has to put the two in order itself.
    source.frame.SetSel(4, 1);
    source.frame.Cut();
    EXPECT_EQ(Runs(source.frame), (std::vector<std::vector<std::string>> { { "*a", "ef " } }));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "bcd\r\n");
}

TEST_F(RichClipboard, ThreeParagraphsPastedIntoTheMiddleSplitIt)
{
    Open(source, Tree({ { "one " }, { "*two " }, { "three " } }));
    Open(target, Tree({ { "abcd " } }));
    source.frame.Paragraph(1)->Format().wAlignment = PFA_RIGHT;
    target.frame.Paragraph(0)->Format().wAlignment = PFA_CENTER;
    // Positions run on through the paragraphs without counting a break: "one " covers 0 to 4, "two
    // " 4 to 8 and "three " starts at 8. So 2 to 11 takes the last two, all four and the first
    // three characters.
    source.frame.SetSel(2, 11); // "e " / "two " / "thr"
    source.frame.Copy();
    target.frame.SetSel(-1, 2);
    ASSERT_TRUE(target.frame.Paste());
    EXPECT_EQ(Runs(target.frame),
        (std::vector<std::vector<std::string>> { { "ab", "e " }, { "*two " }, { "thr", "cd " } }));
    EXPECT_EQ(target.frame.Paragraph(0)->Format().wAlignment, PFA_CENTER);
    EXPECT_EQ(target.frame.Paragraph(1)->Format().wAlignment, PFA_RIGHT) << "its own format";
    EXPECT_EQ(target.frame.Paragraph(1)->GetParent(), target.frame.GetRoot());
    // The caret stands behind the last pasted character: "ab" and "e " make 4, "two " makes 8 and
    // "thr" makes 11.
    EXPECT_EQ(target.frame.Caret().m_nCaret, 11);
    EXPECT_EQ(target.frame.Caret().m_nAnchor, -1);
}

TEST_F(RichClipboard, TwoParagraphsPastedAtEitherEndOfAParagraph)
{
    Open(source, Tree({ { "one " }, { "two " } }));
    source.frame.SetSel(2, 6); // "e " / "tw"
    source.frame.Copy();
    struct Case {
        int caret;
        std::vector<std::vector<std::string>> runs;
    };
    // At caret 0 there is no text in front, so the first pasted paragraph stands alone and the old
    // text follows "tw". At 5, the end, "e " joins the old text and "tw" becomes the last
    // paragraph. Neither case may leave an empty paragraph behind.
    for (const Case& c : { Case { 0, { { "e " }, { "tw", "abcd " } } },
             Case { 5, { { "abcd ", "e " }, { "tw" } } } }) {
        SCOPED_TRACE(c.caret);
        Open(target, Tree({ { "abcd " } }));
        target.frame.SetSel(-1, c.caret);
        ASSERT_TRUE(target.frame.Paste());
        EXPECT_EQ(Runs(target.frame), c.runs);
        for (int i = 0; i < target.frame.ParagraphCount(); ++i) {
            const CTParagraph* p = target.frame.Paragraph(i);
            // The rule checked for every paragraph: its runs add up to its length exactly, and it
            // has at least one run.
            int sum = 0;
            for (int j = 0; j < p->LeafCount(); ++j)
                sum += p->Leaf(j)->m_nLength;
            EXPECT_EQ(sum, p->GetLength());
            EXPECT_GE(p->LeafCount(), 1);
        }
        target.Invalidate(TRUE);
        target.UpdateWindow(); // lays out what was pasted
        EXPECT_TRUE(target.frame.IsLayoutValid());
        // Open creates the window anew on the next pass, so this one must be gone by then.
        target.DestroyWindow();
    }
}

TEST_F(RichClipboard, PlainTextWithBlankLinesPastesWithoutEmptyParagraphs)
{
    Open(target, Tree({ { " " } }));
    // Both kinds of line break are used, with blank lines and blanks around "two". The blank lines
    // vanish and the line is trimmed; the last line joins the blank already in the target and
    // becomes "three ".
    QApplication::clipboard()->setText("one\r\n\r\n  two  \n\n\nthree");
    target.frame.SetSel(-1, 0);
    EXPECT_TRUE(target.frame.Paste());
    ASSERT_EQ(target.frame.ParagraphCount(), 3);
    EXPECT_EQ(target.frame.Paragraph(0)->Text(), "one");
    EXPECT_EQ(target.frame.Paragraph(1)->Text(), "two");
    EXPECT_EQ(target.frame.Paragraph(2)->Text(), "three ");
}

TEST_F(RichClipboard, UnreadablePrivateDataPastesNothing)
{
    Open(target, Tree({ { "keep " } }));
    const UINT id = RegisterClipboardFormat(kRichTextFormatName);
    COleDataSource junk;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
    // Three bytes are too few even for the four-byte object count, so reading fails at the very
    // first field.
    std::memcpy(GlobalLock(block), "\x01\x00\x00", 3);
    GlobalUnlock(block);
    junk.CacheGlobalData(id, block);
    junk.SetClipboard();
    target.frame.SetSel(-1, 2);
    EXPECT_FALSE(target.frame.Paste());
    EXPECT_EQ(target.frame.Paragraph(0)->Text(), "keep ");
}

// The data a drag carries, as the target sees it.
struct Dragged {
    // Builds the carried data without running a drag, so that a test can call the frame's drag
    // handlers directly.
    explicit Dragged(CTFrame& from)
    {
        std::vector<CObject*> objects;
        EXPECT_TRUE(from.GetSelection(objects));
        COleDataSource source;
        EXPECT_TRUE(CacheFragments(objects, source, kRichTextFormatName));
        mime.reset(source.MakeMimeData());
        object = std::make_unique<COleDataObject>(mime.get());
    }
    // Declared before the object that points at it, so that it is destroyed after it.
    std::unique_ptr<QMimeData> mime;
    std::unique_ptr<COleDataObject> object;
};

// Takes the middle of the line's height, so that the point falls clearly within that line. The
// frame must be laid out, or it has no such segment.
CPoint PointAt(const CTFrame& frame, int segment, int column)
{
    const CTLineSegment& s = *frame.Segments()[std::size_t(segment)];
    const CPoint at = s.CaretPoint(column);
    return CPoint(at.x, s.m_rect.top + s.Height() / 2);
}

TEST_F(RichClipboard, ADropInsideItsOwnSelectionIsRefused)
{
    Open(source, Tree({ { "abcdef " } }));
    source.frame.SetSel(1, 5);
    Dragged drag(source.frame);
    // Position 3 lies inside the selection from 1 to 5, yet dragging over it still reports a move,
    // or a copy with Ctrl held. The refusal comes only with the drop itself.
    EXPECT_EQ(source.frame.OnDragOver(drag.object.get(), 0, PointAt(source.frame, 0, 3)),
        DROPEFFECT_MOVE);
    EXPECT_EQ(source.frame.OnDragOver(drag.object.get(), MK_CONTROL, PointAt(source.frame, 0, 3)),
        DROPEFFECT_COPY);
    EXPECT_FALSE(
        source.frame.OnDrop(drag.object.get(), DROPEFFECT_MOVE, PointAt(source.frame, 0, 3)));
    EXPECT_EQ(source.frame.Paragraph(0)->Text(), "abcdef ");
}

TEST_F(RichClipboard, AMoveDropLeavesTheTargetsOwnSelectionAlone)
{
    Open(source, Tree({ { "abc " } }));
    Open(target, Tree({ { "0123456 " } }));
    source.frame.SetSel(0, 2); // "ab"
    target.frame.SetSel(4, 6); // "45", the target's own selection
    Dragged drag(source.frame);
    ASSERT_TRUE(
        target.frame.OnDrop(drag.object.get(), DROPEFFECT_MOVE, PointAt(target.frame, 0, 1)));
    // "ab" goes in at position 1 and the caret ends at 1 + 2 = 3. Pasting would have replaced the
    // selected "45"; a drop must not.
    EXPECT_EQ(target.frame.Paragraph(0)->Text(), "0ab123456 ") << "nothing of the target goes";
    EXPECT_EQ(target.frame.Caret().m_nCaret, 3);
    EXPECT_EQ(source.frame.Paragraph(0)->Text(), "abc ") << "the source deletes after the drag";
}

TEST_F(RichClipboard, AMoveDropInItsOwnFrameKeepsTheSelectionForTheSourceToDelete)
{
    Open(source, Tree({ { "abcdef " } }));
    source.frame.SetSel(0, 2); // "ab"
    Dragged drag(source.frame);
    // Marks the frame as the origin of the drag by hand, as no real drag is running here.
    source.frame.m_bDragSource = 1;
    ASSERT_TRUE(
        source.frame.OnDrop(drag.object.get(), DROPEFFECT_MOVE, PointAt(source.frame, 0, 4)));
    source.frame.m_bDragSource = 0;
    // The drop at 4 lies behind the selection, so the selected positions 0 to 2 still cover the
    // original "ab", which the source has yet to delete.
    EXPECT_EQ(source.frame.Paragraph(0)->Text(), "abcdabef ");
    int start = -1, end = -1;
    source.frame.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2) << "still the dragged text";
}

TEST_F(RichClipboard, ADropWhoseDataCannotBeReadFails)
{
    Open(target, Tree({ { "keep " } }));
    COleDataSource junk;
    const UINT id = RegisterClipboardFormat(kRichTextFormatName);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
    // A complete object count of 1 and then a single byte where the object should begin, so this
    // read gets past the count before it fails.
    std::memcpy(GlobalLock(block), "\x01\x00\x00\x00\xFF", 5);
    GlobalUnlock(block);
    junk.CacheGlobalData(id, block);
    std::unique_ptr<QMimeData> carried(junk.MakeMimeData());
    COleDataObject object(carried.get());
    EXPECT_FALSE(target.frame.OnDrop(&object, DROPEFFECT_COPY, PointAt(target.frame, 0, 1)));
    EXPECT_EQ(target.frame.Paragraph(0)->Text(), "keep ");
}

// Client point of a frame's box as its widget sees it.
QPoint WidgetPoint(Box& box, CPoint client)
{
    // Goes through screen coordinates, since the mouse helpers want a point relative to the widget
    // and the box knows only its client area.
    POINT p { client.x, client.y };
    box.ClientToScreen(&p);
    return box.GetWidget()->mapFromGlobal(QPoint(p.x, p.y));
}

TEST_F(RichClipboard, DraggingTheSelectionIntoAnotherBoxMovesIt)
{
    Open(source, Tree({ { "*ab", "c " } }));
    Open(target, Tree({ { "0123456 " } }), CPoint(400, 300));
    FrameDropTarget drop(target.frame);
    drop.AcceptFormat(RegisterClipboardFormat(kRichTextFormatName));
    ASSERT_TRUE(drop.Register(&target));
    source.frame.SetSel(0, 2); // "ab"
    target.frame.SetSel(4, 6); // the target's own selection
    const QPoint to = WidgetPoint(target, PointAt(target.frame, 0, 1));
    const CPoint from = PointAt(source.frame, 0, 1);
    test_support::UserMove(source.GetWidget(), QPoint(from.x, from.y));
    // Queued before the press, because the press can start a drag with an event loop of its own
    // and return only when that is over. The timer then delivers the move and the release from
    // within that loop; placed after the press, they would come too late.
    QTimer::singleShot(0, [&] {
        test_support::UserMove(target.GetWidget(), to);
        test_support::UserRelease(target.GetWidget(), to);
    });
    test_support::UserPress(source.GetWidget(), QPoint(from.x, from.y));
    QApplication::processEvents();
    // The dragged text arrives with its bold run, and the target's selected "45" is still there.
    EXPECT_EQ(
        Runs(target.frame), (std::vector<std::vector<std::string>> { { "0", "*ab", "123456 " } }));
    EXPECT_EQ(Runs(source.frame), (std::vector<std::vector<std::string>> { { "c " } }))
        << "moved away from the box it came from";
    EXPECT_EQ(source.frame.m_bDragSource, 0);
    drop.Revoke();
}

TEST_F(RichClipboard, DraggingTheSelectionWithinItsBoxMovesOrCopiesIt)
{
    struct Case {
        Qt::KeyboardModifiers keys;
        const char* text;
        int caret;
    };
    // The drop at 4 first gives "abcdabef " with the caret at 6. For a copy that is the end of it;
    // a move then deletes the two characters in front, which brings the caret back to 4.
    for (const Case& c :
        { Case { Qt::NoModifier, "cdabef ", 4 }, Case { Qt::ControlModifier, "abcdabef ", 6 } }) {
        SCOPED_TRACE(c.text);
        Open(source, Tree({ { "abcdef " } }));
        FrameDropTarget drop(source.frame);
        drop.AcceptFormat(RegisterClipboardFormat(kRichTextFormatName));
        ASSERT_TRUE(drop.Register(&source));
        source.frame.SetSel(0, 2); // "ab"
        const CPoint at = PointAt(source.frame, 0, 4);
        const QPoint to(at.x, at.y);
        const CPoint from = PointAt(source.frame, 0, 1);
        // The modifier goes with every event, from the first move to the release, so that the drag
        // sees the same keys all along.
        test_support::UserMove(source.GetWidget(), QPoint(from.x, from.y), c.keys);
        QTimer::singleShot(0, [&] {
            test_support::UserMove(source.GetWidget(), to, c.keys);
            test_support::UserRelease(source.GetWidget(), to, Qt::LeftButton, c.keys);
        });
        test_support::UserPress(source.GetWidget(), QPoint(from.x, from.y), Qt::LeftButton, c.keys);
        QApplication::processEvents();
        EXPECT_EQ(source.frame.Paragraph(0)->Text(), c.text);
        EXPECT_EQ(source.frame.Caret().m_nCaret, c.caret);
        drop.Revoke();
        source.DestroyWindow();
    }
}

// Another program reads the copy from the X clipboard. The test runs
// itself again on the xcb platform under a private Xvfb server.
std::string RunToEnd(QProcess& process)
{
    // Returns after ten seconds at the latest, with whatever output there is by then. Waiting for
    // the process without running events would block both sides, as xclip waits for an answer that
    // only this process can give.
    QElapsedTimer clock;
    clock.start();
    // The clipboard's owner answers requests from its event loop.
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(10);
    }
    return process.readAllStandardOutput().toStdString();
}

TEST(RichClipboardOutside, XclipReadsTheCopyAndSeesThePrivateFormat)
{
    // The branch the inner run takes: it does the actual check and returns. On another platform
    // the test goes on below and starts itself again, so this must come first or the runs would
    // nest.
    if (QGuiApplication::platformName() == "xcb") {
        Box box;
        ASSERT_TRUE(
            box.Create(nullptr, "box", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 150), nullptr, 0));
        box.frame.SetRoot(Tree({ { "*ab", "cdef " } }));
        box.Invalidate(TRUE);
        box.UpdateWindow();
        box.frame.SetSel(1, 4);
        box.frame.Copy();
        QProcess text;
        text.start("xclip", { "-selection", "clipboard", "-o", "-t", "text/plain" });
        EXPECT_EQ(RunToEnd(text), "bcd\r\n");
        QProcess targets;
        targets.start("xclip", { "-selection", "clipboard", "-o", "-t", "TARGETS" });
        const std::string listed = RunToEnd(targets);
        const UINT id = RegisterClipboardFormat(kRichTextFormatName);
        EXPECT_NE(listed.find(ClipboardFormatMimeType(id).str()), std::string::npos) << listed;
        box.DestroyWindow();
        return;
    }
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xclip = QStandardPaths::findExecutable("xclip");
    if (xvfb.isEmpty() || xclip.isEmpty())
        GTEST_SKIP() << "Xvfb or xclip is not installed (tools/install-deps)";
    // Gives a display number from 200 to 699 that depends on the process, so that test programs
    // running side by side seldom meet: process 1234 gets 200 + 234, display :434.
    const QString display = QString(":%1").arg(200 + QCoreApplication::applicationPid() % 500);
    QProcess server;
    server.start(xvfb, { display, "-nolisten", "tcp", "-screen", "0", "640x480x24" });
    ASSERT_TRUE(server.waitForStarted());
    const QString socket = "/tmp/.X11-unix/X" + display.mid(1);
    // The server has started but may not accept connections yet; its socket file shows when it
    // does. Gives up after 100 waits of 50 ms, about five seconds.
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
        QThread::msleep(50);
    QProcess inner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    // The filter repeats this test's own name, so renaming the test means changing it here as
    // well.
    inner.start(QCoreApplication::applicationFilePath(),
        { "--gtest_filter=RichClipboardOutside.XclipReadsTheCopyAndSeesThePrivateFormat" });
    const bool finished = inner.waitForFinished(30000);
    const std::string output = inner.readAll().toStdString();
    // Stops the server before the results are checked, since a failed assertion leaves the
    // function at once.
    server.terminate();
    server.waitForFinished(5000);
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(inner.exitCode(), 0) << output;
    // The exit code alone is not enough: a filter that matches nothing also ends with 0, but then
    // reports 0 tests passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
