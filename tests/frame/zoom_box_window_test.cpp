// A zoom typed into the Standard bar's zoom box in the real window, ended
// with Enter: the drawing takes the zoom (brought within 5% to 1200%), the
// box then shows the zoom in force rather than what was typed, and a text
// that is no number says why.
#include "../support/drawing_window.h"
#include "frame/bars/palette_bar.h"

#include <QComboBox>

#include <ostream>
#include <string>

namespace {

struct TypedZoom {
    const char* name;
    const char* text;
    double zoom;
    const char* shown;
    // The message that says why the text was not taken, or null.
    const char* message;
};
[[maybe_unused]] void PrintTo(const TypedZoom& c, std::ostream* os)
{
    *os << c.name;
}

class ZoomBoxTyping : public test_support::DrawingWindowTest,
                      public ::testing::WithParamInterface<TypedZoom> {
protected:
    QComboBox* Box() const
    {
        return qobject_cast<QComboBox*>(frame->GetStandardBar().GetZoomCombo().GetControlWidget());
    }
    std::string BoxText() const { return Box()->currentText().toStdString(); }
    // What the box holds is taken whole (End, then Shift+Home), the text
    // typed over it and Enter pressed.
    void TypeZoom(const char* text)
    {
        test_support::UserKeyInto(Box(), Qt::Key_End);
        test_support::UserKeyInto(Box(), Qt::Key_Home, Qt::ShiftModifier);
        test_support::UserTypeInto(Box(), text);
        ASSERT_EQ(BoxText(), text);
        test_support::UserKeyInto(Box(), Qt::Key_Return);
        test_support::LetTheLoopRun();
    }
};

TEST_P(ZoomBoxTyping, TheBoxShowsTheZoomInForce)
{
    const TypedZoom& c = GetParam();
    ASSERT_TRUE(Box());
    const double fitted = view->GetZoomFactor();
    ASSERT_NE(fitted, c.zoom);
    const QImage before = Shown();

    TypeZoom(c.text);
    // The view keeps its least zoom as a float holds it.
    EXPECT_NEAR(view->GetZoomFactor(), c.zoom, 1e-7);
    EXPECT_EQ(BoxText(), c.shown);
    EXPECT_NE(Shown(), before);
    EXPECT_TRUE(widget->hasFocus());
    if (c.message) {
        ASSERT_EQ(messages.requests().size(), 1u);
        EXPECT_STREQ(messages.requests()[0].text.GetString(), c.message);
    } else {
        EXPECT_TRUE(messages.requests().empty());
    }

    // The next zoom typed is taken as well, and shown.
    TypeZoom("50");
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 0.5);
    EXPECT_EQ(BoxText(), "50%");
}

INSTANTIATE_TEST_SUITE_P(Texts, ZoomBoxTyping,
    ::testing::Values(TypedZoom { "AGoodValue", "250", 2.5, "250%", nullptr },
        TypedZoom { "ATenthOfAPercent", "33.3%", 0.333, "33.3%", nullptr },
        TypedZoom { "BeyondTheMostIsClamped", "5000", 12.0, "1200%", nullptr },
        TypedZoom { "BelowTheLeastIsClamped", "1", 0.05, "5%", nullptr },
        TypedZoom { "NotANumber", "abc", 1.0, "100%", "Please enter a number between 5 and 1200" }),
    [](const ::testing::TestParamInfo<TypedZoom>& info) { return std::string(info.param.name); });

} // namespace
