// Text > Character Spacing in a real drawing window: a click on a text
// between two characters and a click further along split the text there;
// the characters after the split move along the baseline by what the second
// click adds, to the fraction of a unit, whatever the text's length.
#include "../support/drawing_window.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using test_support::DrawingWindowTest;

constexpr WORD kCharacterSpacing = 10458;
constexpr WORD kUndo = 57643;

struct Piece {
    std::string text;
    CPoint3D start; // point 0, the start of the baseline
};

class KerningWindow : public DrawingWindowTest {
protected:
    // A text whose box runs from (100, 100) to (100 + width, 100 + height).
    int MakeText(const std::string& text, double width, double height = 100.0)
    {
        CPoint3D box[4] = { CPoint3D(100, 100, 0), CPoint3D(100 + width, 100, 0),
            CPoint3D(100, 100 + height, 0), CPoint3D(100 + width, 100 + height, 0) };
        return doc->AddEntity(3, box, 4, text.c_str()) ? doc->GetNextEntityID() - 1 : 0;
    }
    std::vector<Piece> Texts() const
    {
        std::vector<Piece> pieces;
        for (CEntity* e : Entities()) {
            if (e->GetTypeCode() != 3)
                continue;
            CString text;
            doc->GetEntityText(text, e->GetID());
            CPoint3D p[4];
            doc->GetEntityPoints(e->GetID(), 0, 4, p);
            pieces.push_back({ text.GetString(), p[0] });
        }
        return pieces;
    }
    // Character Spacing with a click at each world point; the world points
    // the clicks stand for.
    std::pair<CPoint3D, CPoint3D> Kern(const CPoint3D& from, const CPoint3D& to)
    {
        Command(kCharacterSpacing);
        QApplication::processEvents();
        const QPoint a = WidgetAt(from), b = WidgetAt(to);
        const std::pair<CPoint3D, CPoint3D> clicked { WorldAt(a), WorldAt(b) };
        Click(a);
        Click(b);
        test_support::LetTheLoopRun();
        return clicked;
    }
};

TEST_F(KerningWindow, ABCDSplitBetweenBAndCMovesCDAlongTheBaseline)
{
    ASSERT_TRUE(MakeText("ABCD", 400));
    // On the baseline just into the C, then further right and above the
    // baseline: only the move along the baseline counts.
    const auto [from, to] = Kern(CPoint3D(310, 103, 0), CPoint3D(447.3, 180, 0));
    const std::vector<Piece> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "AB");
    EXPECT_DOUBLE_EQ(texts[0].start.x, 100.0);
    EXPECT_EQ(texts[1].text, "CD");
    // The split lies after two of four characters; the shift keeps its
    // fraction of a unit.
    EXPECT_NEAR(texts[1].start.x, 300.0 + (to.x - from.x), 1e-9);
    EXPECT_DOUBLE_EQ(texts[1].start.y, 100.0);
    EXPECT_NE(to.x - from.x, std::floor(to.x - from.x));

    // One Undo brings the whole text back.
    Command(kUndo);
    test_support::LetTheLoopRun();
    const std::vector<Piece> back = Texts();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].text, "ABCD");
}

// A text far longer than 255 characters, with a character of two bytes,
// splits whole: nothing of it is lost.
TEST_F(KerningWindow, ALongTextSplitsWhole)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += i == 10 ? "\xC3\x84" : std::string(1, char('a' + i % 26));
    ASSERT_TRUE(MakeText(text, 600));
    // 300 characters of 2 units: a click about 400 units along splits after
    // about 200 of them.
    const auto [from, to] = Kern(CPoint3D(501, 101, 0), CPoint3D(541, 101, 0));
    const int split = int(std::floor(300 * (from.x - 100) / 600));
    ASSERT_GT(split, 150);
    ASSERT_LT(split, 250);
    const std::vector<Piece> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text + texts[1].text, text);
    // Every character after the two-byte one is one byte.
    EXPECT_EQ(texts[1].text, text.substr(text.size() - std::size_t(300 - split)));
}

TEST_F(KerningWindow, AClickBeforeTheFirstCharacterMovesTheWholeText)
{
    ASSERT_TRUE(MakeText("ABCD", 400));
    const auto [from, to] = Kern(CPoint3D(103, 103, 0), CPoint3D(203, 103, 0));
    const std::vector<Piece> texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "ABCD");
    EXPECT_NEAR(texts[0].start.x, 100.0 + (to.x - from.x), 1e-9);
}

} // namespace
