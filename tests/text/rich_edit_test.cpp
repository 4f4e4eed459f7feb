// Editing a text frame the way its owner window forwards keys, characters
// and clicks: typing, deleting, paragraph breaks and the pending format.
#include "rich_support.h"
#include "text/rich/frame.h"
#include "text/rich/utf8.h"

#include "platform/messages.h"
#include "platform/wnd.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_env = rich_test::RegisterEnvironment();

// A plain window that paints its frame and forwards input as the text-box
// editor does: characters below 32 never reach the frame.
class EditorWindow : public CWnd {
public:
    CTFrame frame { this };

protected:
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
        owner.UpdateWindow();
        ASSERT_TRUE(frame().IsLayoutValid());
        widget = owner.GetWidget();
        widget->activateWindow();
        widget->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (owner.GetSafeHwnd())
            owner.DestroyWindow();
        QApplication::processEvents();
    }
    CTFrame& frame() { return owner.frame; }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(widget, key, modifiers);
    }
    void Type(const char* text) { QTest::keyClicks(widget, text); }
    void Click(QPoint at) { QTest::mouseClick(widget, Qt::LeftButton, {}, at); }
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
            EXPECT_GE(p->LeafCount(), 1) << "paragraph " << i;
            EXPECT_EQ(sum, p->GetLength()) << "paragraph " << i;
        }
    }
    int SegmentOfCaret()
    {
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
    QWidget* widget = nullptr;
};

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

struct LineEndCase {
    const char* name;
    const char* text;
    int width;
    int column; // where the caret lands on the next line
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class RichEditLineEnd : public RichEdit, public ::testing::WithParamInterface<LineEndCase> { };

TEST_P(RichEditLineEnd, RightAtALineEndThenTyping)
{
    const LineEndCase& c = GetParam();
    Open({ c.text }, c.width);
    ASSERT_GE(frame().Lines().size(), 2u);
    Key(Qt::Key_End);
    Key(Qt::Key_Right);
    EXPECT_EQ(SegmentOfCaret(), 1);
    std::string expected = c.text;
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
