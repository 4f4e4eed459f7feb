// Custom Distance and Custom Angle as a person uses them from a drawing,
// and the unit dialog on its own.
#include "dialog_app_fixture.h"

#include "../../support/comma_locale.h"

#include "geometry/number_format.h"
#include "ui/dialogs/value_dlgs.h"

#include <ostream>

namespace {

// Runs during static initialisation, before any test body; the value itself is not read, hence
// maybe_unused.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kCustomAngle = 10093;
constexpr WORD kCustomDistance = 10099;
// The locks are bits of one mode word, so several can hold at once: 1 | 0x8000 is 0x8001.
constexpr int kHorizontalLock = 1;
constexpr int kDistanceLock = 0x8000;
constexpr int kLastAngleLock = 0x800;

// This product offers neither command in its menus (strings 15093 and 15099
// switch them off, so the main frame's filter refuses them): they are run
// as the frame hands a command on to the drawing.
class ValueDialogTest : public DialogAppTest { };

TEST_F(ValueDialogTest, TheProductSwitchesBothCommandsOffInTheMainFrame)
{
    EXPECT_TRUE(frame->IsCommandDisabled(kCustomAngle));
    EXPECT_TRUE(frame->IsCommandDisabled(kCustomDistance));
}

// Custom Angle sets the mode rather than adding to it: from 0x8001 it ends at exactly 0x800.
// Adding a bit would have given 0x8801, which the equality check would catch.
TEST_F(ValueDialogTest, CustomAngleReplacesTheLocksAndStoresTheAngleWithinATurn)
{
    frame->SetAngleLockMode(kHorizontalLock | kDistanceLock);
    // Starting from 0 makes the ticked box the only reason for the flag to read 1 afterwards.
    frame->SetAngleReleaseFlag(0);
    std::string caption;
    int seen = 0;
    // Has to be set up before the command is run: the handler works while the dialog is up, and
    // its Enter is what ends the dialog and lets the command return.
    WhenDialogShows(
        [&](CDialog& dialog) {
            CString text;
            dialog.GetWindowText(text);
            caption = text.GetString();
            TypeInto(dialog, 3026, "370");
            ToggleCheck(dialog, 3138);
            PressEnter(dialog);
        },
        &seen);
    DocumentCommand(kCustomAngle);

    // Stops here if the dialog did not show exactly once, since the caption and the values below
    // would then mean nothing.
    ASSERT_EQ(seen, 1);
    EXPECT_EQ(caption, "Angle");
    EXPECT_EQ(frame->GetAngleLockMode(), kLastAngleLock);
    // 370 - 360 = 10.
    EXPECT_DOUBLE_EQ(frame->GetLastAngle(), 10.0);
    EXPECT_EQ(frame->GetAngleReleaseFlag(), 1);
    EXPECT_FALSE(frame->IsModal());
}

// The angle typed is brought within -360..360 by whole turns, exactly, however
// far out it is.
struct AngleCase {
    const char* name;
    // Kept as text so that the number goes through the dialog's own reading, as typed input does.
    const char* typed;
    double stored;
};
// GoogleTest finds this through the type's namespace and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CustomAngleTurns : public ValueDialogTest,
                         public ::testing::WithParamInterface<AngleCase> { };

TEST_P(CustomAngleTurns, StoresTheAngleWithinATurn)
{
    const AngleCase& c = GetParam();
    // 30 is none of the expected results, so an angle that was left unchanged fails the last
    // check.
    frame->SetLastAngle(30.0);
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& dialog) {
            TypeInto(dialog, 3026, c.typed);
            PressEnter(dialog);
        },
        &seen);
    DocumentCommand(kCustomAngle);

    ASSERT_EQ(seen, 1);
    // A far angle is accepted and wrapped, not refused with a range message.
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(frame->GetAngleLockMode(), kLastAngleLock);
    EXPECT_DOUBLE_EQ(frame->GetLastAngle(), c.stored);
}

// The sign is kept, because the range reaches down to -360: -1e308 gives -296, not 64. The names
// become part of the test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(FarAngles, CustomAngleTurns,
    ::testing::Values(AngleCase { "OneTurnOver", "370", 10 },
        // 1e308 is 296 more than a whole number of turns.
        AngleCase { "TheLargest", "1e308", 296 }, AngleCase { "TheLargestBelow", "-1e308", -296 },
        AngleCase { "EightyEights",
            "88888888888888888888888888888888888888888888888888888888888888888888888888888888",
            88 }),
    [](const ::testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

// Unlike Custom Angle, this command keeps the locks already set: 1 becomes 1 | 0x8000 = 0x8001.
TEST_F(ValueDialogTest, CustomDistanceAddsTheDistanceLockToTheOthers)
{
    frame->SetAngleLockMode(kHorizontalLock);
    frame->SetLastDistance(2.0);
    frame->SetDistanceReleaseFlag(0);
    std::string shown;
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& dialog) {
            // Read before typing, while the field still holds the last distance, 2.0, shown with
            // three decimals.
            shown = TextOf(dialog, 3025);
            TypeInto(dialog, 3025, "12.5");
            ToggleCheck(dialog, 3137);
            PressEnter(dialog);
        },
        &seen);
    DocumentCommand(kCustomDistance);

    ASSERT_EQ(seen, 1);
    EXPECT_EQ(shown, "2.000");
    EXPECT_EQ(frame->GetAngleLockMode(), kHorizontalLock | kDistanceLock);
    EXPECT_DOUBLE_EQ(frame->GetLastDistance(), 12.5);
    EXPECT_EQ(frame->GetDistanceReleaseFlag(), 1);
}

struct CancelCase {
    const char* name;
    WORD command;
    // The field and the check box belong to the dialog of this row's command, so the three values
    // have to be changed together.
    int field;
    int check;
};
void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

class ValueDialogCancelTest : public ValueDialogTest,
                              public ::testing::WithParamInterface<CancelCase> { };

// Both values and both flags are checked for either command, so a cancelled dialog that touched
// the other one's state is caught as well.
TEST_P(ValueDialogCancelTest, CancelLeavesTheConstraintAndTheValuesAsTheyWere)
{
    const CancelCase& c = GetParam();
    frame->SetAngleLockMode(kHorizontalLock);
    frame->SetLastAngle(30.0);
    frame->SetLastDistance(7.0);
    frame->SetAngleReleaseFlag(0);
    frame->SetDistanceReleaseFlag(0);
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& dialog) {
            // 45 differs from the stored 30 and 7, so a value that got through despite the cancel
            // would show.
            TypeInto(dialog, c.field, "45");
            ToggleCheck(dialog, c.check);
            PressEscape(dialog);
        },
        &seen);
    DocumentCommand(c.command);

    ASSERT_EQ(seen, 1);
    EXPECT_EQ(frame->GetAngleLockMode(), kHorizontalLock);
    EXPECT_DOUBLE_EQ(frame->GetLastAngle(), 30.0);
    EXPECT_DOUBLE_EQ(frame->GetLastDistance(), 7.0);
    EXPECT_EQ(frame->GetAngleReleaseFlag(), 0);
    EXPECT_EQ(frame->GetDistanceReleaseFlag(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothDialogs, ValueDialogCancelTest,
    ::testing::Values(CancelCase { "CustomAngle", kCustomAngle, 3026, 3138 },
        CancelCase { "CustomDistance", kCustomDistance, 3025, 3137 }),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// One showing of the dialog covers two attempts: 0 is refused, then 3 is accepted. That is why the
// handler is counted once although Enter is pressed twice.
TEST_F(ValueDialogTest, ADistanceOutOfRangeIsRefusedAndTheDialogStaysOpen)
{
    frame->SetAngleLockMode(0);
    frame->SetLastDistance(4.0);
    bool stayedOpen = false;
    std::string shownAfterRefusal;
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& dialog) {
            TypeInto(dialog, 3025, "0");
            PressEnter(dialog);
            // Asked straight after the first Enter, before the second one closes the dialog.
            stayedOpen = ShownModalDialog() == &dialog;
            // The refusal puts the last distance, 4.0, back in the field in place of the typed 0.
            shownAfterRefusal = TextOf(dialog, 3025);
            TypeInto(dialog, 3025, "3");
            PressEnter(dialog);
        },
        &seen);
    DocumentCommand(kCustomDistance);

    ASSERT_EQ(seen, 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shownAfterRefusal, "4.000");
    // Exactly one message: the 0 caused it and the 3 added none.
    ASSERT_EQ(messages.requests().size(), 1u);
    // The lower limit prints as 0.000 at three decimals, yet a typed 0 is still refused.
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()),
        "Please enter a number between 0.000 and 10000000000.000");
    EXPECT_DOUBLE_EQ(frame->GetLastDistance(), 3.0);
    // The mode started at 0, so the distance lock stands alone here.
    EXPECT_EQ(frame->GetAngleLockMode(), kDistanceLock);
}

// The Units command that shows this dialog is not built yet: the dialog is
// used on its own, as that command will use it.
TEST_F(ValueDialogTest, UnitDialogOpensWithTheTrimmedDistanceSelectedSoTypingReplacesIt)
{
    // Four decimals would give 12.5000, so the expected 12.5 shows that the trailing zeros are
    // trimmed.
    app->coordPrec = 4;
    CUnitDlg dialog;
    dialog.m_distance = 12.5;
    std::string shown, selected, caption;
    bool focused = false;
    int seen = 0;
    WhenDialogShows(
        [&](CDialog& shownDialog) {
            // A failed ASSERT inside the handler returns from the handler only, not from the test.
            ASSERT_EQ(&shownDialog, &dialog);
            CString text;
            dialog.GetWindowText(text);
            caption = text.GetString();
            QLineEdit* edit = EditOf(dialog, 3033);
            ASSERT_NE(edit, nullptr);
            shown = edit->text().toStdString();
            // The selection has to be read before typing, which replaces it.
            selected = edit->selectedText().toStdString();
            focused = edit->hasFocus();
            // Typed with no clearing first: only because the whole text is selected does the field
            // end as 30 and not as a mix of both numbers.
            test_support::UserType(edit, "30");
            PressEnter(dialog);
        },
        &seen);
    // Blocks until the handler's Enter ends the dialog, so the strings captured above are filled
    // in by the time they are checked.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen, 1);

    EXPECT_EQ(caption, "Tessaly - Unit");
    EXPECT_EQ(shown, "12.5");
    EXPECT_EQ(selected, "12.5");
    EXPECT_TRUE(focused);
    EXPECT_DOUBLE_EQ(dialog.m_distance, 30.0);
}

// The measured length keeps two decimals however few the precision setting
// asks for, so a length under one unit never shows as 0.
TEST_F(ValueDialogTest, UnitDialogShowsAtLeastTwoDecimalsOfTheMeasuredLength)
{
    // With no decimals 0.456 would show as 0; the two-decimal minimum makes it 0.46.
    app->coordPrec = 0;
    CUnitDlg dialog;
    dialog.m_distance = 0.456;
    std::string shown;
    WhenDialogShows([&](CDialog&) {
        QLineEdit* edit = EditOf(dialog, 3033);
        ASSERT_NE(edit, nullptr);
        shown = edit->text().toStdString();
        PressEscape(dialog);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, "0.46");
    // Cancelling keeps the full 0.456; the rounded text on show does not flow back into it.
    EXPECT_DOUBLE_EQ(dialog.m_distance, 0.456);
}

// Under a decimal comma the dialog shows the length as it reads it: the
// shown text, edited, reads back.
TEST_F(ValueDialogTest, UnitDialogUnderADecimalCommaReadsWhatItShows)
{
    // A named object, so that the locale holds until the end of the test and covers both the
    // writing and the reading of the field.
    const test_support::CommaLocale comma;
    ASSERT_TRUE(comma.IsSet()) << "no de_DE.UTF-8: run tools/install-deps";
    app->coordPrec = 2;
    CUnitDlg dialog;
    dialog.m_distance = 12.5;
    std::string shown;
    WhenDialogShows([&](CDialog&) {
        QLineEdit* edit = EditOf(dialog, 3033);
        ASSERT_NE(edit, nullptr);
        shown = edit->text().toStdString();
        // The shown length doubled, typed after it.
        test_support::UserKey(edit, Qt::Key_End);
        // With the caret moved to the end, the field holds 12.5*2, which reads as 25. Typing over
        // a selection would have left only *2.
        test_support::UserType(edit, "*2");
        PressEnter(dialog);
        // A refused length keeps the dialog open with its message.
        if (!messages.requests().empty())
            PressEscape(dialog);
    });
    // Were the length refused, the handler's Escape would give IDCANCEL, so the test fails here
    // instead of waiting on an open dialog.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, "12.5");
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_DOUBLE_EQ(dialog.m_distance, 25.0);
}

// Escape follows the refusal because the dialog is still open; m_distance must come through both
// steps as 3.0.
TEST_F(ValueDialogTest, UnitDialogRefusesANonPositiveLengthAndKeepsTheMeasuredOne)
{
    app->coordPrec = 2;
    CUnitDlg dialog;
    dialog.m_distance = 3.0;
    bool stayedOpen = false;
    WhenDialogShows([&](CDialog&) {
        TypeInto(dialog, 3033, "-1");
        PressEnter(dialog);
        stayedOpen = ShownModalDialog() == &dialog;
        PressEscape(dialog);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(messages.requests().empty());
    EXPECT_DOUBLE_EQ(dialog.m_distance, 3.0);
}

struct TrimCase {
    int precision;
    double value;
    const char* text;
};
void PrintTo(const TrimCase& c, std::ostream* os)
{
    *os << c.value << " at " << c.precision << " decimals";
}

class TrimmedValueTest : public ::testing::TestWithParam<TrimCase> { };

TEST_P(TrimmedValueTest, TrailingZerosAndABareDotGo)
{
    CAppContext context;
    context.coordPrec = GetParam().precision;
    // The formatter takes its number of decimals from this context when given kLengthPrecision, so
    // it has to be in place before the call.
    SetAppContext(&context);
    EXPECT_EQ(FormatValueTrimmed(GetParam().value, kLengthPrecision), GetParam().text);
    // The context is a local object: the global pointer must be cleared before it goes out of
    // scope. The check above is an EXPECT, so a failure still reaches this line.
    SetAppContext(nullptr);
}

// 0.004 at two decimals rounds to 0.00 and trims to 0, and -0.001 also loses its minus sign. 120
// at no decimals keeps its last zero, because only zeros after a decimal point are dropped.
INSTANTIATE_TEST_SUITE_P(Values, TrimmedValueTest,
    ::testing::Values(TrimCase { 4, 12.5, "12.5" }, TrimCase { 4, 3.0, "3" },
        TrimCase { 0, 120.0, "120" }, TrimCase { 2, 0.004, "0" }, TrimCase { 3, 10.125, "10.125" },
        TrimCase { 2, -0.001, "0" }));

} // namespace
