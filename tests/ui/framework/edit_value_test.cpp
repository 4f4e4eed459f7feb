// ReadEditValue as the dialogs and ribbons call it: a table of typed texts
// and what each gives, then a field in a shown dialog for the write-back,
// the selection, the message and the focus.
#include "../../support/comma_locale.h"
#include "../../support/test_app_context.h"
#include "context/frame_context.h"
#include "platform/dialog.h"
#include "platform/resources.h"
#include "ui/framework/edit_value.h"
#include "wnd_test_support.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Exactly 80 characters, the most that the test's 81-byte buffer holds beside the closing zero.
constexpr const char* kEightyEights
    = "88888888888888888888888888888888888888888888888888888888888888888888888888888888";

struct ReadCase {
    const char* name;
    const char* text;
    // A value outside minimum..maximum is refused unless wrapping brings it inside: 150 in 0..100
    // fails with wrap 0.
    double minimum;
    double maximum;
    // With 1, a value outside the range is moved into it, and only as far as needed: 720 in 0..360
    // stops at 360, not 0. The shift is not a plain 360 in every range: -10 in 0..360 gives 0, not
    // 350, and 25 in 10..20 gives 15.
    int wrap;
    // Multiplies what was typed: 2 with a factor of 2.54 gives 5.08, and the buffer shows the
    // product.
    double factor;
    // A count of decimals, or 256 for the context's coordPrec and 512 for its anglePrec. With
    // anglePrec 1, 1.25 is written as 1.2: it is an exact tie, which goes to the even digit.
    int precision;
    // Each row has 0x20, which writes the buffer. The low bits choose how the text is read: 0x01
    // as a plain number or expression, 0x02 with feet and inch marks, 0x04 as a bearing, 0x08 as
    // an angle. So N30E gives 60 under 0x24 and is refused under 0x28.
    int flags;
    // 0 means refused, and the result is then the current value brought into the range: 1 in
    // 5..100 becomes 5. A lone point returns 1 but leaves both the result and the text alone.
    int ok;
    double result; // with `current` 1.0
    const char* written; // the text buffer afterwards (kEditToText)
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name << " \"" << c.text << '"';
}

// Installs a recording handler for each case and puts the earlier one back, because the recorder
// is a member and goes away with the fixture.
class ReadEditValueTable : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override { previous = SetMessageHandler(&messages); }
    void TearDown() override { SetMessageHandler(previous); }

    TestAppContext app;
    RecordingMessageHandler messages;
    MessageHandler* previous = nullptr;
};

TEST_P(ReadEditValueTable, GivesTheValue)
{
    const ReadCase& c = GetParam();
    // Different settings for lengths and angles, so a row that used the wrong one would write the
    // wrong number of decimals.
    app.coordPrec = 4;
    app.anglePrec = 1;
    char text[81] = {};
    // strncpy adds no closing zero when the source fills all 80 places, as the eighty eights do;
    // the zeroed 81st byte ends the string.
    std::strncpy(text, c.text, 80);
    // A value that no row computes, so the lone point's row can show that the result was not
    // written.
    double result = -12345.0;
    // Without a window the text is taken from the buffer, and the outcome is written back to the
    // same buffer.
    EXPECT_EQ(ReadEditValue(nullptr, c.minimum, c.maximum, &result, 1.0, c.wrap, c.factor,
                  c.precision, c.flags, text),
        c.ok);
    // Tight enough to show the six-decimal rounding of inch marks: half an inch is 0.5/12 =
    // 0.041666666..., but the mark becomes 4.166667e-02, about 3e-9 away.
    EXPECT_NEAR(result, c.result, 1e-9);
    EXPECT_STREQ(text, c.written);
    // The table's cases show no message: no 0x40, or an empty text.
    EXPECT_TRUE(messages.requests().empty());
}

// All with kEditToText so the buffer shows what was stored.
INSTANTIATE_TEST_SUITE_P(Texts, ReadEditValueTable,
    ::testing::Values(ReadCase { "Plain", "12.5", 0, 100, 0, 1, 2, 0x21, 1, 12.5, "12.50" },
        ReadCase { "Expression", "2*3+1", 0, 100, 0, 1, 0, 0x21, 1, 7, "7" },
        ReadCase { "Bracketed", "[10/4]", 0, 100, 0, 1, 1, 0x21, 1, 2.5, "2.5" },
        ReadCase { "Label", "Radius: 4", 0, 100, 0, 1, 0, 0x21, 1, 4, "4" },
        ReadCase { "Percent", "50%", 0, 100, 0, 1, 0, 0x21, 1, 50, "50" },
        ReadCase { "Degree", "45\xC2\xB0", 0, 360, 0, 1, 0, 0x21, 1, 45, "45" },
        ReadCase { "Factor", "2", 0, 100, 0, 2.54, 2, 0x21, 1, 5.08, "5.08" },
        ReadCase { "LengthPrecision", "1.23456", 0, 100, 0, 1, 256, 0x21, 1, 1.23456, "1.2346" },
        ReadCase { "AnglePrecision", "1.25", 0, 100, 0, 1, 512, 0x21, 1, 1.25, "1.2" },
        ReadCase { "FeetInches", "5'6\"", 0, 100, 0, 1, 2, 0x22, 1, 5.5, "5.50" },
        ReadCase { "FeetInchesSum", "[1'+6\"]", 0, 100, 0, 1, 2, 0x22, 1, 1.5, "1.50" },
        // The marks become numbers with six decimals ("%e").
        ReadCase { "HalfAnInch", "1/2\"", 0, 100, 0, 1, 4, 0x22, 1, 4.166667e-02, "0.0417" },
        ReadCase { "InchesWithoutMark", "5'6", 0, 100, 0, 1, 2, 0x22, 0, 1, "1.00" },
        ReadCase { "Grads", "100G", -360, 360, 0, 1, 0, 0x28, 1, 90, "90" },
        ReadCase { "Bearing", "N30E", -360, 360, 0, 1, 0, 0x24, 1, 60, "60" },
        ReadCase { "BearingRefusedAsAngle", "N30E", -360, 360, 0, 1, 0, 0x28, 0, 1, "1" },
        ReadCase { "AngleArithmetic", "30+15", -360, 360, 0, 1, 0, 0x28, 1, 45, "45" },
        ReadCase { "WrapDown", "800", -360, 360, 1, 1, 0, 0x28, 1, 80, "80" },
        ReadCase { "WrapUp", "-800", -360, 360, 1, 1, 0, 0x28, 1, -80, "-80" },
        ReadCase { "WrapHuge", "-1e15", -360, 360, 1, 1, 0, 0x21, 1, -280, "-280" },
        ReadCase { "WrapNegativeToZero", "-10", 0, 360, 1, 1, 0, 0x21, 1, 0, "0" },
        ReadCase { "WrapTimesFactor", "370", 0, 360, 1, 2, 0, 0x21, 1, 20, "20" },
        // Far out values come back by whole turns in one step, exactly:
        // 8.888...e79 (80 eights) is 88 more than a whole number of turns,
        // 1e308 is 296 more.
        ReadCase { "WrapEightyEights", kEightyEights, 0, 360, 1, 1, 3, 0x28, 1, 88, "88.000" },
        ReadCase { "WrapLargestDown", "1e308", -360, 360, 1, 1, 0, 0x21, 1, 296, "296" },
        ReadCase { "WrapLargestUp", "-1e308", -360, 360, 1, 1, 0, 0x21, 1, -296, "-296" },
        ReadCase { "WrapJustAboveTheTurn", "720", 0, 360, 1, 1, 0, 0x21, 1, 360, "360" },
        ReadCase { "WrapIntoANarrowRange", "25", 10, 20, 1, 1, 0, 0x21, 1, 15, "15" },
        // No value lies in a range upside down, and no turn brings one there.
        ReadCase { "WrapIntoNoRange", "3", 0, -5, 1, 1, 0, 0x21, 0, 1, "1" },
        ReadCase { "Overflow", "1e309", -360, 360, 1, 1, 0, 0x21, 0, 1, "1" },
        ReadCase { "NotFinite", "inf", -360, 360, 1, 1, 0, 0x21, 0, 1, "1" },
        ReadCase { "OutOfRange", "150", 0, 100, 0, 1, 0, 0x21, 0, 1, "1" },
        ReadCase { "NotANumber", "abc", 0, 100, 0, 1, 0, 0x21, 0, 1, "1" },
        ReadCase { "Empty", "   ", 0, 100, 0, 1, 0, 0x61, 0, 1, "1" },
        ReadCase { "CurrentClamped", "xyz", 5, 100, 0, 1, 0, 0x21, 0, 5, "5" },
        ReadCase { "LonePoint", ".", 0, 100, 0, 1, 0, 0x21, 1, -12345.0, "." }),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A frame that records the modal flag the message box is shown under.
class ModalFrame : public CFrameContext {
public:
    // Registers itself as the current frame and clears that again in the destructor, so the global
    // pointer does not outlive the object.
    ModalFrame() { SetFrameContext(this); }
    ~ModalFrame() override { SetFrameContext(nullptr); }
    // Returns the earlier flag, as the caller needs it to put the flag back; each change is also
    // kept in order.
    BOOL SetModalActive(BOOL active) override
    {
        changes.push_back(active);
        const BOOL old = modal;
        modal = active;
        return old;
    }
    BOOL modal = FALSE;
    std::vector<BOOL> changes;
};

// Two edit fields: 100 is the one under test, 101 gives the focus somewhere else to be.
constexpr const char* kFieldDialog = R"(DIALOG 9001
CAPTION "Field"
SIZE 120 40
STYLE WS_POPUP | WS_BORDER
EDIT 100 "" 4 4 60 12 WS_BORDER | WS_TABSTOP
EDIT 101 "" 4 20 60 12 WS_BORDER | WS_TABSTOP
)";

class ReadEditValueField : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        previous = SetMessageHandler(&messages);
        CString error;
        auto t = ParseDialogTemplate(kFieldDialog, "Field", error);
        ASSERT_TRUE(t) << error.GetString();
        ASSERT_TRUE(dialog.CreateIndirect(*t));
        dialog.ShowWindow(SW_SHOW);
        dialog.GetWidget()->activateWindow();
        // Focus only takes effect in an active window, so the tests about focus and selection
        // depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
        field = dialog.GetDlgItem(100);
        other = dialog.GetDlgItem(101);
        ASSERT_TRUE(field && other);
    }
    // The window goes first, while the message handler and the frame it may use are still in
    // place.
    void TearDown() override
    {
        dialog.DestroyWindow();
        SetMessageHandler(previous);
    }
    std::string Text(CWnd* wnd) const
    {
        CString text;
        wnd->GetWindowText(text);
        return text.GetString();
    }
    // Null when the window is no dialog control or its widget is no line edit; callers check
    // before they use it.
    QLineEdit* Line(CWnd* wnd) const
    {
        auto* control = dynamic_cast<CDialogControl*>(wnd);
        return control ? dynamic_cast<QLineEdit*>(control->GetControlWidget()) : nullptr;
    }

    // Members are destroyed in reverse order, so the context and the frame, declared before the
    // dialog, outlast it.
    TestAppContext app;
    ModalFrame frame;
    RecordingMessageHandler messages;
    MessageHandler* previous = nullptr;
    CDialog dialog;
    // Both are looked up in the dialog and only borrowed: nothing in the fixture deletes them.
    CWnd* field = nullptr;
    CWnd* other = nullptr;
};

// The blanks and brackets around 3/4 are accepted, and the field then shows the computed value
// with three decimals instead of the expression.
TEST_F(ReadEditValueField, AcceptedValueIsWrittenBackAndSelectedWhenFocused)
{
    field->SetFocus();
    field->SetWindowText("  [3/4] ");
    double result = 0;
    // 0x51 is 0x40 for the message, 0x10 for writing back to the field and 0x01 for reading a
    // plain number.
    EXPECT_EQ(ReadEditValue(field, 0, 10, &result, 1, 0, 1, 3, 0x51), 1);
    EXPECT_DOUBLE_EQ(result, 0.75);
    EXPECT_EQ(Text(field), "0.750");
    ASSERT_TRUE(Line(field));
    EXPECT_EQ(Line(field)->selectedText(), "0.750");
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(ReadEditValueField, RefusedValueShowsTheRangeMessageUnderTheModalFlag)
{
    // The focus is put in the other field so that the check further down can tell whether the
    // message moved it for good.
    other->SetFocus();
    field->SetWindowText("12");
    double result = 0;
    // 12 is above 10, so the current value 4 goes into both the result and the field.
    EXPECT_EQ(ReadEditValue(field, 0, 10, &result, 4, 0, 1, 0, 0x51), 0);
    EXPECT_DOUBLE_EQ(result, 4);
    EXPECT_EQ(Text(field), "4");
    ASSERT_EQ(messages.requests().size(), 1u);
    // The limits follow the precision asked for: none here, but three decimals in the second
    // message, although the field itself gets two.
    EXPECT_EQ(messages.requests()[0].text, "Please enter a number between 0 and 10");
    // The flag is raised for the message box and put back to its earlier value afterwards.
    EXPECT_EQ(frame.changes, (std::vector<BOOL> { TRUE, FALSE }));
    // The focus goes back where it was.
    EXPECT_EQ(CWnd::GetFocus(), other);

    field->SetWindowText("-1");
    // The current value is brought into the range before it stands in for the refused one: 40
    // becomes 10.
    EXPECT_EQ(ReadEditValue(field, 0, 10, &result, 40, 0, 1, 2, 0x51), 0);
    EXPECT_DOUBLE_EQ(result, 10);
    EXPECT_EQ(Text(field), "10.00");
    ASSERT_EQ(messages.requests().size(), 2u);
    EXPECT_EQ(messages.requests()[1].text, "Please enter a number between 0.000 and 10.000");
}

// Under a decimal comma the field and the message both write a decimal
// point, the one the field reads.
TEST_F(ReadEditValueField, UnderADecimalCommaTheMessageWritesWhatTheFieldReads)
{
    const test_support::CommaLocale comma;
    ASSERT_TRUE(comma.IsSet()) << "no de_DE.UTF-8: run tools/install-deps";
    // The comma is refused even though the locale writes decimals that way, so the current 4.5
    // comes back.
    field->SetWindowText("2,5");
    double result = 0;
    EXPECT_EQ(ReadEditValue(field, 0, 10, &result, 4.5, 0, 1, 2, 0x51), 0);
    EXPECT_DOUBLE_EQ(result, 4.5);
    EXPECT_EQ(Text(field), "4.50");
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text, "Please enter a number between 0.000 and 10.000");

    // Feeds the field its own output. The current value passed next is 1, so a result of 4.5 can
    // only have been read from the text.
    field->SetWindowText(Text(field).c_str());
    EXPECT_EQ(ReadEditValue(field, 0, 10, &result, 1, 0, 1, 2, 0x51), 1);
    EXPECT_DOUBLE_EQ(result, 4.5);
}

// An empty field counts as refused and gets the current value, but stays silent even with the
// message bit set.
TEST_F(ReadEditValueField, EmptyFieldFailsWithoutMessage)
{
    field->SetWindowText("");
    double result = 0;
    EXPECT_EQ(ReadEditValue(field, 0, 10, &result, 3, 0, 1, 0, 0x51), 0);
    EXPECT_DOUBLE_EQ(result, 3);
    EXPECT_EQ(Text(field), "3");
    EXPECT_TRUE(messages.requests().empty());
}

// A null result means the text is not read at all: junk would otherwise be refused, yet the call
// returns 1. The factor is divided out for display, 10 / 2 = 5.0.
TEST_F(ReadEditValueField, WithoutResultOnlyTheCurrentValueIsShown)
{
    field->SetWindowText("junk");
    EXPECT_EQ(ReadEditValue(field, 0, 10, nullptr, 25, 0, 2, 1, 0x51), 1);
    // Clamped to 10, shown without the factor.
    EXPECT_EQ(Text(field), "5.0");
}

TEST_F(ReadEditValueField, LonePointLeavesFieldAndValue)
{
    field->SetWindowText(".");
    double result = 7;
    // Reported as accepted, although the result keeps its 7 and does not become the current value
    // 3.
    EXPECT_EQ(ReadEditValue(field, 0, 10, &result, 3, 0, 1, 0, 0x51), 1);
    EXPECT_DOUBLE_EQ(result, 7);
    EXPECT_EQ(Text(field), ".");
}

TEST_F(ReadEditValueField, WithoutWriteBackTheFieldKeepsItsText)
{
    field->SetWindowText("2*4");
    double result = 0;
    // Without 0x10 the value 8 is delivered, but the expression stays in the field.
    EXPECT_EQ(ReadEditValue(field, 0, 10, &result, 3, 0, 1, 0, 0x01), 1);
    EXPECT_DOUBLE_EQ(result, 8);
    EXPECT_EQ(Text(field), "2*4");
}

} // namespace
