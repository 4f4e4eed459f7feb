// The text typed on the canvas, in a real drawing window: its screen font,
// the character under a point, the steps over whole UTF-8 characters, the
// colour it is drawn in, and a Text Art object loaded for editing.
#include "commands/completion/krd_cmd_save.h"
#include "entities/text_entity.h"
#include "text/editing/text_input.h"

#include "../support/drawing_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr QPoint kAnchor(200, 300);

class TextInputWindow : public test_support::DrawingWindowTest {
protected:
    // The document's input typing `text` at the anchor in this view.
    CTextInput* Typing(const std::string& text)
    {
        CTextInput* input = CTextInput::Of(doc);
        input->SetCaretView(view);
        input->SetState(CTextInput::kTyping);
        input->SetAnchor(WorldAt(kAnchor));
        input->SetText(text);
        input->SetInsertIndex(int(text.size()));
        return input;
    }
    // The world point `dx` device pixels right of the anchor.
    CPoint3D RightOfAnchor(double dx) const
    {
        const CPoint3D anchor = WorldAt(kAnchor);
        POINT at {};
        view->WorldToDevicePoints(&anchor, &at, 1);
        CPoint3D world;
        view->DevicePointToWorld(POINT { at.x + LONG(std::lround(dx)), at.y - 2 }, &world);
        return world;
    }
    // A Text Art object made as the Text Art command makes it; its id.
    int TextArt(const std::string& text)
    {
        const int id = doc->GetNextEntityID();
        std::vector<CPoint3D> points { WorldAt(kAnchor) };
        EXPECT_EQ(CKrdCmdSave(doc).SaveTextCommand(points, 1, text, 10110, 0, 0, 1.0f), 1);
        return id;
    }
};

struct FontCase {
    const char* name;
    double zoom;
    double size;
    LONG height;
};

void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextInputFont : public TextInputWindow, public ::testing::WithParamInterface<FontCase> { };

TEST_P(TextInputFont, CellIsZoomTimesSizeTimesOnePointFiveFour)
{
    const FontCase& c = GetParam();
    view->SetZoomFactor(c.zoom);
    app->SetTextSize(c.size);
    CTextInput* input = Typing("A");
    EXPECT_EQ(input->ScreenFont(view).lfHeight, c.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextInputFont,
    ::testing::Values(FontCase { "Zoom1Size10", 1.0, 10.0, -15 },
        FontCase { "Zoom2Size10", 2.0, 10.0, -30 }, FontCase { "Zoom1Size3", 1.0, 3.0, -4 },
        FontCase { "HalfZoomSize20", 0.5, 20.0, -15 }),
    [](const auto& info) { return std::string(info.param.name); });

struct PositionCase {
    const char* name;
    const char* text;
    // Where the point lies, in character widths right of the anchor.
    double at;
    int index;
};

void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextInputPosition : public TextInputWindow,
                          public ::testing::WithParamInterface<PositionCase> { };

// Two characters of one width, so that a point's character and half are
// known from the whole text's width.
TEST_P(TextInputPosition, NearestCharacterEdge)
{
    const PositionCase& c = GetParam();
    app->SetTextSize(20.0);
    CTextInput* input = Typing(c.text);
    const int width = input->GetTextWidth();
    ASSERT_GT(width, 20);
    EXPECT_EQ(input->CharPosFromPoint(RightOfAnchor(c.at * width / 2.0)), c.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextInputPosition,
    ::testing::Values(PositionCase { "LeftOfText", "HH", -0.5, 0 },
        PositionCase { "RightOfText", "HH", 2.5, 2 },
        PositionCase { "LeftHalfOfFirst", "HH", 0.2, 0 },
        PositionCase { "RightHalfOfFirst", "HH", 0.8, 1 },
        PositionCase { "LeftHalfOfSecond", "HH", 1.2, 1 },
        PositionCase { "RightHalfOfSecond", "HH", 1.8, 2 },
        // Two bytes a character: the index never lands inside one.
        PositionCase { "TwoByteRightHalfOfFirst", "\xC3\x89\xC3\x89", 0.8, 2 },
        PositionCase { "TwoByteLeftHalfOfSecond", "\xC3\x89\xC3\x89", 1.2, 2 },
        PositionCase { "TwoByteRightOfText", "\xC3\x89\xC3\x89", 2.5, 4 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextInputWindow, StepsOverWholeCharacters)
{
    // "a", "é" (2 bytes), "€" (3 bytes), "b".
    CTextInput* input = Typing("a\xC3\xA9\xE2\x82\xAC"
                               "b");
    ASSERT_EQ(input->GetInsertIndex(), 7);
    EXPECT_TRUE(input->MoveLeft());
    EXPECT_EQ(input->GetInsertIndex(), 6);
    EXPECT_TRUE(input->DeleteBefore());
    EXPECT_EQ(input->GetText(),
        "a\xC3\xA9"
        "b");
    EXPECT_EQ(input->GetInsertIndex(), 3);
    EXPECT_TRUE(input->MoveLeft());
    EXPECT_EQ(input->GetInsertIndex(), 1);
    EXPECT_TRUE(input->DeleteAfter());
    EXPECT_EQ(input->GetText(), "ab");
    EXPECT_TRUE(input->MoveLeft());
    EXPECT_FALSE(input->MoveLeft()) << "at the start";
    EXPECT_FALSE(input->DeleteBefore()) << "at the start";
    EXPECT_TRUE(input->InsertCharacter(0x20AC));
    EXPECT_EQ(input->GetText(),
        "\xE2\x82\xAC"
        "ab");
    EXPECT_EQ(input->GetInsertIndex(), 3);
    EXPECT_FALSE(input->InsertCharacter(0xD800)) << "a lone surrogate is no character";
    input->SetInsertIndex(1);
    EXPECT_EQ(input->GetInsertIndex(), 0) << "an index inside a character goes to its start";
}

TEST_F(TextInputWindow, HitTestCoversTheTextAndAMargin)
{
    app->SetTextSize(20.0);
    CTextInput* input = Typing("HHHH");
    const int width = input->GetTextWidth();
    ASSERT_GT(width, 20);
    EXPECT_TRUE(input->HitTest(RightOfAnchor(width / 2.0)));
    EXPECT_FALSE(input->HitTest(RightOfAnchor(width + 10.0)));
    EXPECT_FALSE(input->HitTest(RightOfAnchor(-10.0)));
    CPoint3D far = WorldAt(kAnchor + QPoint(width / 2, -200));
    EXPECT_FALSE(input->HitTest(far));
}

struct ColourCase {
    const char* name;
    COLORREF current;
    COLORREF shown;
};

void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextInputColour : public TextInputWindow,
                        public ::testing::WithParamInterface<ColourCase> { };

// The text is drawn in the current colour, or in the paper's inverse when
// the two are one; erasing paints the paper back.
TEST_P(TextInputColour, DrawnInAColourThatShows)
{
    const ColourCase& c = GetParam();
    app->SetPaperColor(RGB(255, 255, 255));
    app->SetCurrentColor(c.current);
    app->SetTextSize(20.0);
    const QImage before = Shown();
    CTextInput* input = Typing("HHH");
    input->DrawInViews(1);
    QApplication::processEvents();
    const QImage drawn = Shown();
    const QRgb shown = qRgb(GetRValue(c.shown), GetGValue(c.shown), GetBValue(c.shown));
    int count = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != before.pixel(x, y)) {
                EXPECT_EQ(drawn.pixel(x, y) & 0xFFFFFF, shown & 0xFFFFFF) << x << "," << y;
                if (++count > 2000 || HasFailure())
                    return;
            }
    EXPECT_GT(count, 50);
    input->DrawInViews(0);
    QApplication::processEvents();
    EXPECT_EQ(Shown(), before) << "erased in the paper colour";
}

INSTANTIATE_TEST_SUITE_P(Cases, TextInputColour,
    ::testing::Values(ColourCase { "Red", RGB(255, 0, 0), RGB(255, 0, 0) },
        ColourCase { "PaperColourShowsInverse", RGB(255, 255, 255), RGB(0, 0, 0) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextInputWindow, LoadsATextArtObject)
{
    const int id = TextArt(std::string("Mix")
        + "\x14"
          "400"
          "0"
          "000"
          "034"
          "Liberation Sans");
    CTextInput* input = CTextInput::Of(doc);
    ASSERT_TRUE(input->BeginEditEntity(view, id));
    EXPECT_EQ(input->GetState(), CTextInput::kEditing);
    EXPECT_EQ(input->GetText(), "Mix");
    EXPECT_EQ(input->GetInsertIndex(), 3);
    EXPECT_EQ(input->GetFontSpec().substr(0, 1), "\x14");
    EXPECT_STREQ(input->GetFont().lfFaceName, "Liberation Sans");
    EXPECT_EQ(input->GetFont().lfWeight, 400);
    EXPECT_EQ(input->GetEntityID(), id);
    EXPECT_GT(input->GetStartWidth(), 0);
    // The object's base line starts where it was placed.
    CEntity* art = doc->GetEntity(id);
    ASSERT_TRUE(art);
    CEntity* line = GetTextArtMember(*doc, *art, 1);
    ASSERT_TRUE(line);
    CPoint3D first;
    line->GetPoints(&first, 1, 0);
    EXPECT_NEAR(input->GetAnchor().x, first.x, 1e-9);
    EXPECT_NEAR(input->GetAnchor().y, first.y, 1e-9);
}

// However small the object is on screen, its text is edited at 12 pixels.
TEST_F(TextInputWindow, TinyObjectIsEditedTwelvePixelsHigh)
{
    app->SetControlLineCount(2);
    app->SetTextSize(0.5);
    const int id = TextArt("tiny");
    view->SetZoomFactor(0.25);
    CTextInput* input = CTextInput::Of(doc);
    ASSERT_TRUE(input->BeginEditEntity(view, id));
    EXPECT_EQ(input->GetFont().lfHeight, -12);
    EXPECT_EQ(input->ScreenFont(view).lfHeight, -12);
}

// A stored text without its font suffix is edited whole, in the current
// font; nothing of it is taken for a font.
TEST_F(TextInputWindow, TextWithoutFontSuffixIsEditedWhole)
{
    const int id = TextArt("first");
    ASSERT_EQ(doc->SetEntityText("plain 400 text", id), 1);
    LOGFONT current {};
    app->GetCurrentFont(current);
    CTextInput* input = CTextInput::Of(doc);
    ASSERT_TRUE(input->BeginEditEntity(view, id));
    EXPECT_EQ(input->GetText(), "plain 400 text");
    EXPECT_TRUE(input->GetFontSpec().empty());
    EXPECT_STREQ(input->GetFont().lfFaceName, current.lfFaceName);
}

TEST_F(TextInputWindow, NoEntityIsRefused)
{
    CTextInput* input = CTextInput::Of(doc);
    EXPECT_FALSE(input->BeginEditEntity(view, 999));
    EXPECT_EQ(input->GetState(), CTextInput::kIdle);
}

TEST_F(TextInputWindow, OneInputPerDocument)
{
    EXPECT_EQ(CTextInput::Find(doc), nullptr);
    CTextInput* input = CTextInput::Of(doc);
    EXPECT_EQ(CTextInput::Of(doc), input);
    EXPECT_EQ(CTextInput::Find(doc), input);
    EXPECT_EQ(input->GetDocument(), doc);
}

} // namespace
