// The small ribbons of the point, distance and division commands, the
// bearing ribbon with its options window and the rotate ribbon, opened as
// their commands open them and used with the mouse and the keyboard.
#include "ui/dialogs/ribbons/bearing_ribbon.h"
#include "ui/dialogs/ribbons/rotate_ribbon.h"
#include "ui/dialogs/ribbons/small_ribbons.h"
#include "ui/dialogs/ribbons/text_block_ribbons.h"
#include "ui/dialogs/spell_check.h"

#include "edit_ribbon_support.h"
#include "geometry/number_format.h"
#include "platform/cstring_qt.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cmath>
#include <ostream>

namespace {

// Command id that the tests expect in the frame's posted list when a ribbon hands Enter on to its
// command.
constexpr WORD kEnter = 10073;

// One row per command: the command that opens the ribbon, the template its window is compared
// with, and the ids of the controls whose places are checked.
struct SmallTemplate {
    const char* name;
    UINT templateId;
    std::vector<int> controls;
    WORD command;
};
// Found by googletest through the argument's namespace, so it has to stay in the same namespace as
// the struct; a failing row is then reported by name and template instead of as raw bytes.
void PrintTo(const SmallTemplate& row, std::ostream* os)
{
    *os << row.name << " template " << row.templateId;
}

class SmallRibbonTemplates : public RibbonTest,
                             public ::testing::WithParamInterface<SmallTemplate> { };

TEST_P(SmallRibbonTemplates, ControlsStandAtTheirDialogUnits)
{
    // Set before the ribbon is opened, so that the window is laid out at a known resolution and
    // the check does not depend on the screen of the machine.
    SetScreenDpi(96);
    const SmallTemplate& row = GetParam();
    // Opened without naming a ribbon class, because the rows belong to different classes and only
    // the window and its template matter here.
    ASSERT_NE(Open(row.command), nullptr);
    ExpectControlsAtTheirDialogUnits(*Dialog(), row.templateId, row.controls);
}

// Control ids are not unique across templates: 6159 stands in both 4029 and 4067, so an id means
// something only together with its row's template. The names become parts of the test names and
// must therefore be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(SmallCommands, SmallRibbonTemplates,
    ::testing::Values(
        SmallTemplate { "PointMark", 4013, { 3081, 3073, 3074, 3075, 3076, 3082 }, 10021 },
        SmallTemplate { "ParallelDistance", 4029, { 3476, 6159 }, 10323 },
        SmallTemplate { "Tickmark", 4106, { 6803, 6804, 6805, 6806, 3485, 3486 }, 10393 },
        SmallTemplate { "Segment", 4014, { 3083 }, 10052 },
        SmallTemplate { "TrimDoubleLines", 4067, { 3481, 3482, 6159 }, 10016 },
        SmallTemplate { "ZoomText", 4135, { 3498, 3499, 3036, 3037, 3501 }, 10462 },
        SmallTemplate { "TextAlignment", 4144, { 3514 }, 10623 },
        SmallTemplate { "Bearing", 4022, { 6822, 3009, 3090 }, 10086 },
        SmallTemplate { "Rotate", 30739, { 3035, 6719, 7101, 7124, 3483 }, 10507 }),
    [](const auto& info) { return std::string(info.param.name); });

// --- The small ribbons ------------------------------------------------------------

using SmallRibbonTest = RibbonTest;

TEST_F(SmallRibbonTest, TickmarkSectionsRefuseAHundredAndOneAndTheButtonSwitchesToDistance)
{
    // With type 0 the field 6803 holds a count of sections. The count of 12 is the known value
    // that a refused entry has to fall back to.
    app.SetTickmarkType(0);
    app.SetTickmarkCount(12);
    auto* ribbon = Open<CTickmarkRibbon>(10393);
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(Text(3485), "Sec&tion:");
    EXPECT_EQ(Text(6803), "12");

    // One above the upper limit. The read fails with a single message, leaves the stored count
    // alone and puts 12 back into the field in place of 101.
    Type(6803, "101");
    EXPECT_FALSE(ReadBack());
    EXPECT_EQ(
        MessageTexts(), std::vector<std::string> { "Please enter a number between 0 and 100" });
    EXPECT_EQ(app.GetTickmarkCount(), 12);
    EXPECT_EQ(Text(6803), "12");

    // The button changes the type at once, without a read, and with it the meaning of 6803: the
    // same field now takes a distance, as the new label says.
    Click(3486);
    EXPECT_NE(app.GetTickmarkType(), 0);
    EXPECT_EQ(Text(3485), "Mark Dis&tance:");
    Type(6803, "2.5");
    EXPECT_TRUE(ReadBack());
    // The distance is typed in drawing units and stored multiplied by the unit. The count beside
    // it must survive, although both are typed into the same field.
    EXPECT_DOUBLE_EQ(app.GetTickmarkDistance(), 2.5 * doc.GetDrawingUnit());
    EXPECT_EQ(app.GetTickmarkCount(), 12);
}

TEST_F(SmallRibbonTest, PointMarkStyleButtonsChooseTheStyleAndTheSizeIsAFieldInDrawingUnits)
{
    // A unit other than 1 makes the conversion visible: 1.5 typed is stored as 1.5 * 2.0 = 3.0.
    // With a unit of 1 a forgotten multiplication would go unnoticed.
    doc.SetDrawingUnit(2.0);
    app.SetPointMarkType(1);
    auto* ribbon = Open<CPointMarkRibbon>(10021);
    ASSERT_NE(ribbon, nullptr);
    Click(3075);
    EXPECT_EQ(ribbon->m_style, 3);
    // Pressing the style already chosen must not switch it off again; the buttons choose, they do
    // not toggle.
    Click(3075);
    EXPECT_EQ(ribbon->m_style, 3);
    Type(3081, "1.5");
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetPointMarkType(), 3);
    EXPECT_DOUBLE_EQ(app.GetPointMarkSize(), 3.0);

    // This button starts nothing itself: it posts another command to the frame, whose list must
    // hold that one id and nothing else.
    Click(3082);
    EXPECT_EQ(frame.posted, std::vector<WORD> { 10022 });
}

TEST_F(SmallRibbonTest, ParallelDistanceOffersTheSelectionOnlyWhenThereIsOne)
{
    // The stored wish to use only the selection is on, yet nothing is selected. The box must then
    // be disabled and the option in effect 0, or the command would work on an empty selection.
    app.SetSelectOnly(1);
    ASSERT_NE(Open<CParallelDistanceRibbon>(10323), nullptr);
    EXPECT_FALSE(IsEnabled(6159));
    EXPECT_EQ(app.GetUseSelectionOption(), 0);
    Type(3476, "3");
    ASSERT_TRUE(ReadBack());
    EXPECT_DOUBLE_EQ(app.GetParallelDistance(), 3.0 * doc.GetDrawingUnit());

    // The first ribbon is destroyed before the second is opened, so the box is judged as a fresh
    // ribbon sets it up with a selection present.
    ribbon.reset();
    SelectSomething();
    ASSERT_NE(Open<CParallelDistanceRibbon>(10323), nullptr);
    EXPECT_TRUE(IsEnabled(6159));
}

TEST_F(SmallRibbonTest, TrimDoubleLinesWithNothingSelectedStartsAndStaysWithoutTheSelection)
{
    // Both stored options start at 1, which separates the two cases: the selection box stays
    // unchecked because nothing is selected, while 3481 is checked because the area option is
    // taken over as stored.
    app.SetSelectOnly(1);
    app.SetTrimAreaOnly(1);
    auto* ribbon = Open<CTrimAreaRibbon>(10016);
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->GetWindowTemplate(), 4067u);
    EXPECT_FALSE(IsChecked(6159));
    EXPECT_TRUE(IsChecked(3481));
    EXPECT_FALSE(IsChecked(3482));
    // Choosing the other button of the pair turns the area option from 1 to 0 once the ribbon is
    // read; the missing selection keeps the other option at 0 through that read as well.
    Click(3482);
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetTrimAreaOnly(), 0);
    EXPECT_EQ(app.GetUseSelectionOption(), 0);
}

TEST_F(SmallRibbonTest, SegmentCountIsStoredAndShownAsStored)
{
    ASSERT_NE(Open<CSegmentRibbon>(10052), nullptr);
    // The field is looked at again after the read, so a count stored differently from what was
    // typed would show up in the text.
    Type(3083, "7");
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetSegmentCount(), 7);
    EXPECT_EQ(Text(3083), "7");
}

TEST_F(SmallRibbonTest, TextAlignmentDistanceIsALengthInDrawingUnits)
{
    // 1.25 typed at a unit of 4.0 has to be stored as 1.25 * 4.0 = 5.0.
    doc.SetDrawingUnit(4.0);
    ASSERT_NE(Open<CTextAlignRibbon>(10623), nullptr);
    Type(3514, "1.25");
    ASSERT_TRUE(ReadBack());
    EXPECT_DOUBLE_EQ(app.GetTextAlignDistance(), 5.0);
}

// Both commands share one ribbon class. With twoFields set, 3499, 3036 and 3037 are shown and 3501
// is hidden; without it, the reverse. 3498 is shown either way.
struct ScaleCase {
    const char* name;
    WORD command;
    bool twoFields;
};
void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextScaleFields : public RibbonTest, public ::testing::WithParamInterface<ScaleCase> { };

TEST_P(TextScaleFields, ZoomTextShowsOneScaleAndScaleTextTwo)
{
    ASSERT_NE(Open<CTextScaleRibbon>(GetParam().command), nullptr);
    EXPECT_TRUE(IsShown(3498));
    EXPECT_EQ(bool(IsShown(3499)), GetParam().twoFields);
    EXPECT_EQ(bool(IsShown(3037)), GetParam().twoFields);
    EXPECT_EQ(bool(IsShown(3036)), GetParam().twoFields);
    EXPECT_EQ(bool(IsShown(3501)), !GetParam().twoFields);
}

INSTANTIATE_TEST_SUITE_P(Commands, TextScaleFields,
    ::testing::Values(
        ScaleCase { "ZoomText", 10462, false }, ScaleCase { "ScaleText", 10463, true }),
    [](const auto& info) { return std::string(info.param.name); });

// Enter in the ribbon reads the field that still has the focus; the command
// gets Enter only while both scales are valid.
TEST_F(SmallRibbonTest, TextScaleEnterReadsTheFieldAndRefusesToGoOnWhileAScaleIsInvalid)
{
    ASSERT_NE(Open<CTextScaleRibbon>(10463), nullptr);
    Type(3498, "2");
    Key(3498, Qt::Key_Return);
    EXPECT_FLOAT_EQ(app.GetTextScaleX(), 2.0f);
    EXPECT_EQ(frame.posted, std::vector<WORD> { kEnter });

    // Emptied so that the check below sees only what the second Enter posts, not the one from
    // before.
    frame.posted.clear();
    // Zero is not a valid scale. Enter must then be swallowed, the focus must stay in the field at
    // fault, and the stored Y scale must keep its 1.0.
    Type(3499, "0");
    Key(3499, Qt::Key_Return);
    EXPECT_TRUE(frame.posted.empty());
    EXPECT_EQ(FocusId(), 3499);
    EXPECT_FLOAT_EQ(app.GetTextScaleY(), 1.0f);
}

// The rubber band follows the scale typed: leaving a field moves the cursor
// from the command's third point towards the reference point, the command's
// second pick, by the two scales.
class CursorView : public TestViewPort {
public:
    // Records the points instead of moving a cursor, so that a test can read where the ribbon
    // wanted it to go.
    void MoveCursorToPoint(const CPoint3D& point) override { moves.push_back(point); }
    std::vector<CPoint3D> moves;
};

// Starts the command through the application itself, with a document and a view, because the
// cursor is moved by points and picks that belong to the running command.
class TextScaleCommandTest : public app_test::AppTest {
protected:
    TextScaleCommandTest()
    {
        // The handler found here is kept and handed back by the destructor, so later tests do not
        // report to an object that is gone.
        m_previous = SetMessageHandler(&messages);
        doc.AddView(&view);
        doc.SetActiveView(&view);
        doc.SetDrawingUnit(1.0);
    }
    ~TextScaleCommandTest() override
    {
        // The order matters: the ribbon goes while the view and the frame still exist, then the
        // view is detached, then waiting events run. Only after that is the old handler put back,
        // so that messages raised by those events still land in the recorder.
        doc.SetCommandRibbon(nullptr);
        doc.RemoveView(&view);
        ProcessPending();
        SetMessageHandler(m_previous);
    }
    // Members are destroyed in reverse order, so the document goes before the view and the frame
    // declared above it.
    RibbonFrame frame;
    CursorView view;
    CKrdDoc doc;
    RecordingMessageHandler messages;

private:
    MessageHandler* m_previous = nullptr;
};

TEST_F(TextScaleCommandTest, LeavingAScaleMovesTheCursorFromTheThirdPointTowardsTheReference)
{
    ASSERT_EQ(app->StartCommand(doc, 10463, 0x0008), 1);
    auto* ribbon = dynamic_cast<CTextScaleRibbon*>(doc.GetCommandRibbon());
    ASSERT_NE(ribbon, nullptr);
    ASSERT_TRUE(ribbon->HasRibbonWindow());
    // These stand in for the user's clicks. The order counts: the third point, (10, 0), is where
    // the movement starts, and pick 1 below, (20, 10), is the reference it heads for.
    doc.AddCommandPoint(CPoint3D(0, 0, 0));
    doc.AddCommandPoint(CPoint3D(5, 5, 0));
    doc.AddCommandPoint(CPoint3D(10, 0, 0));
    CommandPick text;
    text.pickPoint = CPoint3D(1, 1, 0);
    CommandPick reference;
    reference.pickPoint = CPoint3D(20, 10, 0);
    doc.SetCommandPick(0, text);
    doc.SetCommandPick(1, reference);

    auto* x = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(3498));
    auto* y = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(3499));
    ASSERT_TRUE(x && y);
    auto* xEdit = qobject_cast<QLineEdit*>(x->GetControlWidget());
    auto* yEdit = qobject_cast<QLineEdit*>(y->GetControlWidget());
    // The scales are read when a field loses the focus, and focus changes reach the fields only in
    // an active window, hence the wait.
    ribbon->GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ribbon->GetWidget()));
    // The clicks go Y, X, Y so that each field is left once after typing: leaving Y takes the 3,
    // leaving X takes the 2, and by the last click both scales are known.
    test_support::UserClickInto(yEdit);
    ProcessPending();
    test_support::UserTypeOver(yEdit, "3");
    test_support::UserClickInto(xEdit);
    ProcessPending();
    test_support::UserTypeOver(xEdit, "2");
    test_support::UserClickInto(yEdit);
    ProcessPending();

    ASSERT_FALSE(view.moves.empty());
    // Earlier moves may have been made with only one scale typed, so just the last one is
    // compared. From (10, 0) the way to (20, 10) is (10, 10); scaled by 2 and 3 it is (20, 30),
    // which leads to (30, 30).
    const CPoint3D last = view.moves.back();
    EXPECT_DOUBLE_EQ(last.x, 30.0);
    EXPECT_DOUBLE_EQ(last.y, 30.0);
    EXPECT_FLOAT_EQ(app->GetTextScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(app->GetTextScaleY(), 3.0f);
}

// --- The rotate ribbon -------------------------------------------------------------

struct AngleCase {
    const char* name;
    const char* typed;
    // 1 stores the angle with the sign typed; 0 reverses it, so that 30 is stored as -30.
    int mathematical;
    double stored;
};
void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Rotate (10171) as its start makes it, without a window around it.
std::unique_ptr<CRotateRibbon> MadeRotateRibbon(CKrdDoc& doc)
{
    auto made = std::make_unique<CRotateRibbon>(10171, nullptr);
    // Loaded before the callers open the window, so that the ribbon already has its values when
    // its fields are filled.
    made->LoadSettings(doc, 8);
    return made;
}

class RotateAngles : public RibbonTest, public ::testing::WithParamInterface<AngleCase> { };

TEST_P(RotateAngles, TypedAnglesAreBroughtWithinATurnAndStoredInTheMathematicalSense)
{
    app.SetMathematicalAngle(GetParam().mathematical);
    ASSERT_NE(OpenMade(MadeRotateRibbon(doc)), nullptr);
    EXPECT_EQ(Text(3035), "0.000");
    Type(3035, GetParam().typed);
    ASSERT_TRUE(ReadBack());
    EXPECT_DOUBLE_EQ(app.GetRotateAngle(), GetParam().stored);
}

// Whole turns are taken off and the sign is kept: 400 becomes 40 and -725 becomes -5. A multiple
// of a full turn ends at 360, not at 0, as 720 shows.
INSTANTIATE_TEST_SUITE_P(Angles, RotateAngles,
    ::testing::Values(AngleCase { "SevenTwenty", "720", 1, 360.0 },
        AngleCase { "MinusSevenTwentyFive", "-725", 1, -5.0 },
        AngleCase { "FourHundred", "400", 1, 40.0 },
        AngleCase { "GeographicThirty", "30", 0, -30.0 }),
    [](const auto& info) { return std::string(info.param.name); });

// A refused angle puts the stored one back, shown in the user's sense.
TEST_F(SmallRibbonTest, RotateWriteBackShowsTheStoredGeographicAngleAgain)
{
    app.SetMathematicalAngle(0);
    app.SetRotateAngle(-30.0);
    auto* ribbon = OpenMade(MadeRotateRibbon(doc));
    ASSERT_NE(ribbon, nullptr);
    // Takes the stored -30 into the ribbon again; the exchange with FALSE then goes from the
    // ribbon to its fields, where the sign is reversed to give 30.000.
    ribbon->LoadSettings(doc, -1);
    ribbon->ExchangeRibbon(FALSE);
    EXPECT_EQ(Text(3035), "30.000");
}

TEST_F(SmallRibbonTest, RotateLeftAddsAQuarterTurnAndFinishesTheCommand)
{
    // This local pointer hides the fixture's owning member of the same name, hence the this->
    // below. After the release the fixture no longer holds the ribbon, and the pointer may be used
    // only until the document's ribbon is set to null at the end.
    auto* ribbon = OpenMade(MadeRotateRibbon(doc));
    ASSERT_NE(ribbon, nullptr);
    // The buttons act on the document's ribbon, as the command machinery
    // records it.
    doc.SetCommandRibbon(this->ribbon.release());
    // Reaches the control through the local pointer, since the ribbon now belongs to the document
    // and no longer to the fixture.
    const auto press = [&](int id) {
        auto* control = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(id));
        ASSERT_NE(control, nullptr);
        test_support::UserPressButton(control->GetControlWidget());
        ProcessPending();
    };
    const auto shown = [&] {
        CString text;
        ribbon->GetDlgItemText(3035, text);
        return std::string(text.GetString());
    };
    // One press does everything: 0 + 90 is stored, shown in the field, and Enter is posted without
    // a key from the user.
    press(7101);
    EXPECT_DOUBLE_EQ(ribbon->m_angle, 90.0);
    EXPECT_DOUBLE_EQ(app.GetRotateAngle(), 90.0);
    EXPECT_EQ(frame.posted, std::vector<WORD> { kEnter });
    EXPECT_EQ(shown(), "90.000");

    frame.posted.clear();
    // Starts from the 90 left by the first press, so the 0 afterwards proves that this button
    // changed the angle; it finishes the command as well.
    press(3483);
    EXPECT_DOUBLE_EQ(app.GetRotateAngle(), 0.0);
    EXPECT_EQ(shown(), "0.000");
    EXPECT_EQ(frame.posted, std::vector<WORD> { kEnter });
    doc.SetCommandRibbon(nullptr);
}

TEST_F(SmallRibbonTest, HandleRotationsTakeNoTypedAngle)
{
    // The same class serves this command too, but its angle field is read-only, while the button
    // for a left turn is still there with its tool tip.
    ASSERT_NE(Open<CRotateRibbon>(10508), nullptr);
    ASSERT_NE(Edit(3035), nullptr);
    EXPECT_TRUE(Edit(3035)->isReadOnly());
    EXPECT_EQ(Control(7101)->toolTip().toStdString(), "Rotate Left");
}

// --- The bearing ribbon ------------------------------------------------------------

QWidget* FieldOf(CDialog& dialog, int id)
{
    // An id that does not exist or is no dialog control falls back to the dialog's own widget, so
    // a key sent to the result still reaches the window.
    auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(id));
    return control ? control->GetControlWidget() : dialog.GetWidget();
}

class BearingRibbonTest : public RibbonCommandTest {
protected:
    // Runs the real command instead of making the ribbon by hand. The result is null when another
    // kind of dialog came up, so callers check it before use.
    CBearingRibbon* StartBearing()
    {
        Start(10086);
        return dynamic_cast<CBearingRibbon*>(Dialog());
    }
    void Click(int id)
    {
        auto* control = dynamic_cast<CDialogControl*>(Dialog()->GetDlgItem(id));
        // A fatal check in a helper leaves only the helper; the calling test carries on after it.
        ASSERT_NE(control, nullptr);
        test_support::UserPressButton(control->GetControlWidget());
        ProcessPending();
    }
};

TEST_F(BearingRibbonTest, TheTextIsTheAngleTwoBlanksAndTheDistance)
{
    CBearingRibbon* ribbon = StartBearing();
    ASSERT_NE(ribbon, nullptr);
    // Without any points there is nothing to measure, and both the field and the stored text must
    // stay empty.
    ribbon->UpdateBearing();
    EXPECT_EQ(Text(6822), "");
    EXPECT_TRUE(ribbon->m_bearingText.IsEmpty());

    doc.AddCommandPoint(CPoint3D(0, 0, 0));
    doc.AddCommandPoint(CPoint3D(3, 4, 0));
    ribbon->UpdateBearing();
    // The expected text is built with the application's own formats, so the test holds whatever
    // they are set to. For the step (3, 4) the angle is about 53.13 degrees and the distance is
    // the root of 9 + 16, which is 5.
    const std::string angle = FormatAngle(std::atan2(4.0, 3.0) * 180.0 / 3.1415926535898,
        app->GetBearingOption2(), app->GetBearingOption3());
    const std::string distance
        = FormatDimensionNumber(5.0, app->GetBearingOption1(), app->GetBearingOption4());
    EXPECT_EQ(distance, "5.00");
    EXPECT_EQ(Text(6822), angle + "  " + distance);
}

// Esc in the options window writes its text settings but not the formats,
// which only a read of the ribbon takes; the window is gone afterwards.
TEST_F(BearingRibbonTest, EscAtOnceAfterAnAngleFormatChangeKeepsTheOldFormat)
{
    // Starts at 3 and later selects 0, so a format that slipped through on Esc would be noticed.
    app->SetBearingAngleFormat(3);
    CBearingRibbon* ribbon = StartBearing();
    ASSERT_NE(ribbon, nullptr);
    Click(CBearingRibbon::IDC_OPTION);
    CBearingOptionsDlg* options = ribbon->GetOptionsDialog();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsWindowVisible());
    EXPECT_FALSE(options->GetDlgItem(CBearingOptionsDlg::IDC_VECTOR)->IsWindowEnabled());
    auto* format
        = dynamic_cast<CComboBox*>(options->GetDlgItem(CBearingOptionsDlg::IDC_ANGLE_FORMAT));
    ASSERT_NE(format, nullptr);
    // Changes only the choice in the list; the application's format is still 3 at this point.
    format->SetCurSel(0);
    test_support::UserKeyInto(
        FieldOf(*options, CBearingOptionsDlg::IDC_ANGLE_FORMAT), Qt::Key_Escape);
    ProcessPending();
    EXPECT_EQ(app->GetBearingOption2(), 3);
    // Esc destroys the window rather than hiding it, so the options pointer must not be used from
    // here on.
    EXPECT_EQ(ribbon->GetOptionsDialog(), nullptr);
}

// Enter only hides the options window; the option button shows it again, and
// the next read of the ribbon takes the format chosen.
TEST_F(BearingRibbonTest, TheOptionButtonShowsAHiddenOptionsWindowAgain)
{
    CBearingRibbon* ribbon = StartBearing();
    ASSERT_NE(ribbon, nullptr);
    Click(CBearingRibbon::IDC_OPTION);
    CBearingOptionsDlg* options = ribbon->GetOptionsDialog();
    ASSERT_NE(options, nullptr);
    auto* format
        = dynamic_cast<CComboBox*>(options->GetDlgItem(CBearingOptionsDlg::IDC_ANGLE_FORMAT));
    ASSERT_NE(format, nullptr);
    format->SetCurSel(1);
    // The key goes to another field than the list just changed. The window is hidden but lives on,
    // and with it the choice made in the list.
    test_support::UserKeyInto(FieldOf(*options, CBearingOptionsDlg::IDC_SIZE), Qt::Key_Return);
    ProcessPending();
    EXPECT_FALSE(options->IsWindowVisible());
    Click(CBearingRibbon::IDC_OPTION);
    // The same object again, not a new one, which is why the choice of 1 is still there for the
    // read that follows.
    EXPECT_EQ(ribbon->GetOptionsDialog(), options);
    EXPECT_TRUE(options->IsWindowVisible());

    ribbon->UpdateBearing();
    EXPECT_EQ(app->GetBearingOption2(), 1);
}

} // namespace

// --- Text Block and Auto Sign --------------------------------------------------------

namespace {

class TextBlockRibbonTest : public RibbonTest {
protected:
    // The id comes from the class that both the Text Block and the Auto Sign ribbon are reached
    // through, so one helper serves both. It returns null if the control is not a plain text
    // field.
    QPlainTextEdit* TextField() const
    {
        return qobject_cast<QPlainTextEdit*>(Control(CTextEntryRibbon::IDC_TEXT));
    }
};

struct SpacingCase {
    const char* name;
    const char* typed;
    // Whether the read accepts the typed value. If not, stored is the spacing set before the
    // ribbon was opened.
    bool taken;
    double stored;
};
void PrintTo(const SpacingCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextBlockSpacing : public TextBlockRibbonTest,
                         public ::testing::WithParamInterface<SpacingCase> { };

TEST_P(TextBlockSpacing, LineSpacingFromTwoTenthsToAHundred)
{
    // Differs from each typed value, so an accepted entry and a refused one cannot be mistaken for
    // each other.
    app.SetTextLineSpacing(1.5);
    ASSERT_NE(Open<CTextBlockRibbon>(10314), nullptr);
    Type(CTextBlockRibbon::IDC_LINE_SPACING, GetParam().typed);
    EXPECT_EQ(bool(ReadBack()), GetParam().taken);
    EXPECT_DOUBLE_EQ(app.GetTextLineSpacing(), GetParam().stored);
    const std::vector<std::string> refused { "Please enter a number between 0.200 and 100.000" };
    EXPECT_EQ(MessageTexts(), GetParam().taken ? std::vector<std::string> {} : refused);
}

// Both limits belong to the range: 0.2 and 100 are taken, while 0.19 is refused with one message
// and leaves 1.5 in place.
INSTANTIATE_TEST_SUITE_P(Spacings, TextBlockSpacing,
    ::testing::Values(SpacingCase { "Smallest", "0.2", true, 0.2 },
        SpacingCase { "Largest", "100", true, 100.0 },
        SpacingCase { "TooSmall", "0.19", false, 1.5 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextBlockRibbonTest, TheTextIsKeptForTheNextBlockAndAnUntouchedEnterIsUnchanged)
{
    app.SetTextBlockText("first");
    auto* ribbon = Open<CTextBlockRibbon>(10314);
    ASSERT_NE(ribbon, nullptr);
    ASSERT_NE(TextField(), nullptr);
    EXPECT_EQ(TextField()->toPlainText().toStdString(), "first");
    // All of the text taken with Ctrl+A and typed over.
    test_support::UserKeyInto(TextField(), Qt::Key_A, Qt::ControlModifier);
    // Typing replaces the selected text. Return does not finish the command here but starts a new
    // line, which the ribbon stores as a carriage return with a line feed.
    test_support::UserType(TextField(), "AB");
    test_support::UserKey(TextField(), Qt::Key_Return);
    test_support::UserType(TextField(), "CD");
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(std::string(app.GetTextBlockText().GetString()), "AB\r\nCD");
    EXPECT_EQ(app.GetTextUnchanged(), 0);
    // Nothing was typed since the last read, so the text equals the stored one and the flag turns
    // from 0 to 1.
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetTextUnchanged(), 1);
}

// The option button opens the text option window for Text Block's fields;
// OK hides it and the next press shows it again.
TEST_F(TextBlockRibbonTest, TheOptionButtonOpensTheTextOptionsAndShowsThemAgain)
{
    doc.SetCurrentCommand(10314);
    auto* ribbon = Open<CTextBlockRibbon>(10314);
    ASSERT_NE(ribbon, nullptr);
    Click(CTextEntryRibbon::IDC_OPTION);
    CTextOptionDlg* options = ribbon->GetOptionsDialog();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsWindowVisible());
    // Asks the options window for each control anew; the fields for one line and for four lines
    // are the ones Text Block does not offer.
    const auto enabled = [&](int id) { return options->GetDlgItem(id)->IsWindowEnabled(); };
    EXPECT_TRUE(options->GetDlgItem(CTextOptionDlg::IDC_SIZE)->IsWindowVisible());
    EXPECT_TRUE(enabled(CTextOptionDlg::IDC_ANGLE));
    EXPECT_TRUE(enabled(CTextOptionDlg::IDC_ALIGN));
    EXPECT_TRUE(enabled(CTextOptionDlg::IDC_VECTOR));
    EXPECT_FALSE(enabled(CTextOptionDlg::IDC_ONE_LINE));
    EXPECT_FALSE(enabled(CTextOptionDlg::IDC_FOUR_LINES));

    // Written straight into the control; the angle is expected in the application once OK has been
    // pressed.
    options->SetDlgItemText(CTextOptionDlg::IDC_ANGLE, "12");
    auto* ok = dynamic_cast<CDialogControl*>(options->GetDlgItem(IDOK));
    ASSERT_NE(ok, nullptr);
    test_support::UserPressButton(ok->GetControlWidget());
    ProcessPending();
    EXPECT_FALSE(options->IsWindowVisible());
    EXPECT_DOUBLE_EQ(app.GetTextAngle(), 12.0);
    Click(CTextEntryRibbon::IDC_OPTION);
    EXPECT_EQ(ribbon->GetOptionsDialog(), options);
    EXPECT_TRUE(options->IsWindowVisible());
}

TEST_F(TextBlockRibbonTest, AutoSignWithAnEmptyTextReusesTheBlockText)
{
    // Empty at the time of opening and filled only afterwards, so SIGN can get into the ribbon
    // through the read alone and not through the opening.
    app.SetTextBlockText("");
    auto* ribbon = Open<CTextSignRibbon>(10470);
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->GetWindowTemplate(), 4136u);
    app.SetTextBlockText("SIGN");
    Type(CTextSignRibbon::IDC_WIDTH, "12");
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(std::string(ribbon->m_text.GetString()), "SIGN");
    EXPECT_EQ(TextField()->toPlainText().toStdString(), "SIGN");
    EXPECT_DOUBLE_EQ(app.GetSignWidth(), 12.0);
}

TEST_F(TextBlockRibbonTest, AFileIsInsertedAtTheCaret)
{
    // Removes the directory and the file in it when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("sign.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("XY");
    // Closed before the ribbon opens it, so that the two bytes are written out and the file is
    // free to be read.
    file.close();

    app.SetTextBlockText("ABCD");
    auto* ribbon = Open<CTextSignRibbon>(10470);
    ASSERT_NE(ribbon, nullptr);
    TextField()->setFocus();
    // textCursor() returns a copy, so the moved caret has to be set back. Position 2 lies between
    // B and C: ABCD becomes AB + XY + CD.
    QTextCursor caret = TextField()->textCursor();
    caret.setPosition(2);
    TextField()->setTextCursor(caret);
    EXPECT_TRUE(ribbon->InsertTextFile(FromQString(path)));
    EXPECT_EQ(std::string(ribbon->m_text.GetString()), "ABXYCD");
    EXPECT_EQ(TextField()->toPlainText().toStdString(), "ABXYCD");

    // A file that cannot be found yields false and exactly one message, and the text from the
    // first insertion stays as it was.
    EXPECT_FALSE(ribbon->InsertTextFile(FromQString(dir.filePath("missing.txt"))));
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(MessageTexts()[0].find("was not found!"), std::string::npos);
    EXPECT_EQ(std::string(ribbon->m_text.GetString()), "ABXYCD");
}

struct CrLfCase {
    const char* name;
    const char* text;
    const char* expected;
};
void PrintTo(const CrLfCase& c, std::ostream* os)
{
    *os << c.name;
}

// Needs no ribbon or document, because the function under test only turns one text into another.
class CrLfText : public ::testing::TestWithParam<CrLfCase> { };

TEST_P(CrLfText, BareCarriageReturnsGetALineFeed)
{
    EXPECT_EQ(std::string(MakeCrLfText(GetParam().text).GetString()), GetParam().expected);
}

// A carriage return gets a line feed only if none follows it. In the doubled case the first is
// followed by another carriage return, so both are completed; a line feed standing alone is left
// as it is.
INSTANTIATE_TEST_SUITE_P(Texts, CrLfText,
    ::testing::Values(CrLfCase { "Bare", "a\rb", "a\r\nb" },
        CrLfCase { "AlreadyPaired", "a\r\nb", "a\r\nb" }, CrLfCase { "AtTheEnd", "ab\r", "ab\r\n" },
        CrLfCase { "Doubled", "a\r\rb", "a\r\n\r\nb" },
        CrLfCase { "LineFeedOnly", "a\nb", "a\nb" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
