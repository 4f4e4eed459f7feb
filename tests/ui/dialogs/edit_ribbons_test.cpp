// The ribbons of the edit commands, opened as their commands open them and
// used with the mouse and the keyboard: the fields and their ranges, the
// angles of the circular array, the scale ribbon's Enter, and the
// "Selected Objects Only" box that only a selection offers.
#include "ui/dialogs/ribbons/edit_ribbons.h"

#include "edit_ribbon_support.h"

#include <functional>
#include <ostream>

namespace {

// One row of the layout test: the template a ribbon must come from and the controls whose places
// are compared with it. A nonzero `command` is opened through the command path and `make` stays
// empty; a zero `command` needs a working `make`.
struct EditTemplate {
    const char* name;
    UINT templateId;
    std::vector<int> controls;
    // A command that opens the ribbon, or 0 when no command does (the test
    // makes it).
    WORD command;
    // Called only when `command` is 0. A row with neither would throw std::bad_function_call,
    // since an empty std::function cannot be invoked.
    std::function<std::unique_ptr<CCommandRibbonDialog>()> make;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditTemplate. Without it a failing row would be printed as raw bytes.
void PrintTo(const EditTemplate& row, std::ostream* os)
{
    *os << row.name << " template " << row.templateId;
}

class EditRibbonTemplates : public RibbonTest,
                            public ::testing::WithParamInterface<EditTemplate> { };

TEST_P(EditRibbonTemplates, ControlsStandAtTheirDialogUnits)
{
    // Set before the ribbon is created, so that the measured places do not depend on the screen of
    // the machine running the test.
    SetScreenDpi(96);
    const EditTemplate& row = GetParam();
    // The ASSERT macros are built to stand in an if/else without braces. Either branch leaves the
    // test on a null ribbon, before Dialog() is dereferenced below.
    if (row.command)
        ASSERT_NE(Open(row.command), nullptr);
    else
        ASSERT_NE(OpenMade(row.make()), nullptr);
    ExpectControlsAtTheirDialogUnits(*Dialog(), row.templateId, row.controls);
}

// Wraps the construction of one ribbon class in the common factory type of the table. The lambda
// returns a pointer to the derived class, which converts to the base pointer that std::function
// promises.
template <class Ribbon> std::function<std::unique_ptr<CCommandRibbonDialog>()> Made()
{
    return [] { return std::make_unique<Ribbon>(WORD(0), nullptr); };
}

// Some templates appear more than once because several commands open them: 4044 for 10155 and
// 10156, 4071 for 10325 and 10630. The first field becomes part of the test name, so it must be
// unique and hold only characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(EditCommands, EditRibbonTemplates,
    ::testing::Values(EditTemplate { "CircularArray", 4004, { 3027, 3031, 3483, 1, 2 }, 10134, {} },
        EditTemplate { "Array", 4005, { 3028, 3029, 1, 2 }, 10392, {} },
        EditTemplate { "Trim", 4044, { 6156 }, 10155, {} },
        EditTemplate { "TrimTwoLines", 4044, { 6156 }, 10156, {} },
        EditTemplate { "Scale", 4045, { 3036, 3037 }, 10192, {} },
        EditTemplate { "ZoomSelection", 4082, { 3005 }, 10193, {} },
        EditTemplate { "Mirror", 4046, { 3414, 3415, 3416, 3417, 3420 }, 10194, {} },
        EditTemplate { "Join", 4047, { 6158, 6159 }, 10195, {} },
        EditTemplate { "Stretch", 4049, { 6159 }, 10196, {} },
        EditTemplate { "Extend", 4063, { 6159 }, 10428, {} },
        EditTemplate { "Chamfer", 4070, { 3048, 3496 }, 10324, {} },
        EditTemplate { "Fillet", 4071, { 3049, 3496, 6159 }, 10325, {} },
        EditTemplate { "RoundOffCorners", 4071, { 3049, 3496, 6159 }, 10630, {} },
        EditTemplate { "Slant", 4098, { 6862, 6863, 6864, 6865 }, 0, Made<CSlantRibbon>() },
        EditTemplate { "RotateStep", 4043, { 3035, 6861 }, 0, Made<CRotateStepRibbon>() },
        EditTemplate {
            "SymbolPlacement", 4062, { 6627, 3515 }, 0, Made<CSymbolPlacementRibbon>() }),
    [](const auto& info) { return std::string(info.param.name); });

using EditRibbonTest = RibbonTest;

TEST_F(EditRibbonTest, EachCommandGetsItsRibbonClass)
{
    struct Row {
        WORD command;
        std::function<bool(CCommandRibbon*)> is;
    };
    // The argument is a typed null pointer that is never dereferenced; it only carries the class.
    // `decltype(none)` is then that pointer type, for example CTrimRibbon*, and the returned
    // lambda tests a ribbon against it. A class derived from the named one would pass as well.
    const auto isA = [](auto* none) {
        return [](CCommandRibbon* r) { return dynamic_cast<decltype(none)>(r) != nullptr; };
    };
    // The mapping is not one to one: seven commands share CSelectedOnlyRibbon, and 10325 and 10629
    // share CFilletRibbon. A new command of this family needs its own row here to be covered.
    const std::vector<Row> rows {
        { 10134, isA((CCircularArrayRibbon*)nullptr) },
        { 10392, isA((CArrayRibbon*)nullptr) },
        { 10156, isA((CTrimRibbon*)nullptr) },
        { 10192, isA((CScaleRibbon*)nullptr) },
        { 10193, isA((CZoomSelectionRibbon*)nullptr) },
        { 10194, isA((CMirrorRibbon*)nullptr) },
        { 10195, isA((CJoinRibbon*)nullptr) },
        { 10196, isA((CStretchRibbon*)nullptr) },
        { 10203, isA((CSelectedOnlyRibbon*)nullptr) },
        { 10295, isA((CSelectedOnlyRibbon*)nullptr) },
        { 10296, isA((CSelectedOnlyRibbon*)nullptr) },
        { 10297, isA((CSelectedOnlyRibbon*)nullptr) },
        { 10312, isA((CSelectedOnlyRibbon*)nullptr) },
        { 10313, isA((CSelectedOnlyRibbon*)nullptr) },
        { 10428, isA((CSelectedOnlyRibbon*)nullptr) },
        { 10324, isA((CChamferRibbon*)nullptr) },
        { 10325, isA((CFilletRibbon*)nullptr) },
        { 10629, isA((CFilletRibbon*)nullptr) },
    };
    // The factory is called directly, without opening a window, so this checks only the choice of
    // class and that the ribbon remembers the command it was made for.
    for (const Row& row : rows) {
        auto made = MakeEditRibbon(row.command, nullptr);
        ASSERT_NE(made, nullptr) << row.command;
        EXPECT_TRUE(row.is(made.get())) << row.command;
        EXPECT_EQ(made->GetCommand(), row.command);
    }
    // Commands with another family's ribbon, or none, get none here.
    for (WORD other : { 10025, 10077, 10171, 10673, 10328 })
        EXPECT_EQ(MakeEditRibbon(other, nullptr), nullptr) << other;
}

// --- Counts and angles ---------------------------------------------------------

TEST_F(EditRibbonTest, ArrayRefusesMoreThanAThousandCopies)
{
    // The two counts differ, so fields that were swapped on loading or storing would show up.
    app.SetArrayCopies(4, 1);
    auto* array = Open<CArrayRibbon>(10392);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(Text(3028), "4");
    EXPECT_EQ(Text(3029), "1");

    Type(3028, "1001");
    // A good second count stands beside the bad first one. The refused read must store neither,
    // which is why the second setting is still 1 below.
    Type(3029, "2");
    EXPECT_FALSE(ReadBack());
    EXPECT_EQ(
        MessageTexts(), std::vector<std::string> { "Please enter a number between 1 and 1000" });
    // The last good count is back in the field, which has the focus; the
    // settings are as they were.
    EXPECT_EQ(Text(3028), "4");
    EXPECT_EQ(FocusId(), 3028);
    int first = 0, second = 0;
    app.GetArrayCopies(&first, &second);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 1);

    // The upper end itself is accepted. Only the first field is typed again: the 2 in the second
    // survived the refusal, so this read stores 1000 and 2.
    Type(3028, "1000");
    ASSERT_TRUE(ReadBack());
    app.GetArrayCopies(&first, &second);
    EXPECT_EQ(first, 1000);
    EXPECT_EQ(second, 2);
}

TEST_F(EditRibbonTest, GeographicAnglesShowTheCircularArrayAngleNegated)
{
    // With mathematical angles off the ribbon shows the stored angle with its sign turned, so 90
    // in the settings appears as -90 in the field.
    app.SetMathematicalAngle(0);
    app.SetCircularArrayAngle(90.0f);
    app.SetCircularArrayCopies(6);
    app.SetCircularArrayMode(0);
    auto* circular = Open<CCircularArrayRibbon>(10134);
    ASSERT_NE(circular, nullptr);
    EXPECT_EQ(Text(3031), "-90");
    EXPECT_EQ(Text(3027), "6");
    EXPECT_FALSE(IsChecked(3483));

    // Typing the shown value back must give the stored one again: the sign is turned on reading
    // too, and -(-90) is 90. A ribbon that turned it only one way would store -90.
    Type(3031, "-90");
    Click(3483);
    ASSERT_TRUE(ReadBack());
    EXPECT_FLOAT_EQ(app.GetCircularArrayAngle(), 90.0f);
    EXPECT_EQ(app.GetCircularArrayNoRotate(), 1);

    // A new value takes the same path, 45 typed and -45 stored, so the pass above was not merely
    // an unchanged setting.
    Type(3031, "45");
    ASSERT_TRUE(ReadBack());
    EXPECT_FLOAT_EQ(app.GetCircularArrayAngle(), -45.0f);
}

TEST_F(EditRibbonTest, MathematicalAnglesShowTheCircularArrayAngleAsStored)
{
    // With mathematical angles on no sign is turned in either direction: 90 is shown as 90, and
    // 180 typed is stored as 180.
    app.SetMathematicalAngle(1);
    app.SetCircularArrayAngle(90.0f);
    ASSERT_NE(Open(10134), nullptr);
    EXPECT_EQ(Text(3031), "90");
    Type(3031, "180");
    ASSERT_TRUE(ReadBack());
    EXPECT_FLOAT_EQ(app.GetCircularArrayAngle(), 180.0f);
    // Above a whole turn is refused.
    Type(3031, "361");
    // The setting keeps the 180 of the last good read, so a refused read stores nothing.
    EXPECT_FALSE(ReadBack());
    EXPECT_FLOAT_EQ(app.GetCircularArrayAngle(), 180.0f);
}

TEST_F(EditRibbonTest, CircularArraySpanIsTakenWhenLeft)
{
    app.SetMathematicalAngle(1);
    auto* circular = Open<CCircularArrayRibbon>(10134);
    ASSERT_NE(circular, nullptr);
    Type(3031, "120");
    // Tab alone moves the value into the member; no read back is made here. The edited mark must
    // be down again afterwards.
    Key(3031, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(circular->m_spanAngle, 120.0);
    EXPECT_EQ(circular->m_spanEdited, 0);
}

// --- Selection scale and zoom --------------------------------------------------

TEST_F(EditRibbonTest, ScaleRibbonStartsAtOneOnEveryFreshStart)
{
    // Neither stored factor is 1, so the "1.000" in both fields can only come from the reset on a
    // fresh start.
    app.SetScaleX(2.0f);
    app.SetScaleY(3.0f);
    ASSERT_NE(Open(10192), nullptr);
    EXPECT_EQ(Text(3036), "1.000");
    EXPECT_EQ(Text(3037), "1.000");
    // Two different factors, so that X and Y cannot be mixed up unnoticed. They are also the
    // values the next openings have to keep.
    Type(3036, "2.5");
    Type(3037, "4");
    ASSERT_TRUE(ReadBack());
    EXPECT_FLOAT_EQ(app.GetScaleFactorX(), 2.5f);
    EXPECT_FLOAT_EQ(app.GetScaleFactorY(), 4.0f);
    ribbon->CloseRibbonWindow();

    // Back after a nested command (0x200) or from a macro (0x800) the
    // factors stay.
    for (int keeps : { 0x0200, 0x0800 }) {
        // Each flag is tried without the other, which shows that either one is enough to suppress
        // the reset. The expected 2.5 and 4 are the factors stored by the read above.
        ASSERT_NE(Open(10192, keeps | 8), nullptr);
        EXPECT_EQ(Text(3036), "2.500") << keeps;
        EXPECT_EQ(Text(3037), "4.000") << keeps;
        ribbon->CloseRibbonWindow();
    }

    // Opened without either flag, the ribbon drops the 2.5 and 4 that are still stored and starts
    // at 1 again.
    ASSERT_NE(Open(10192), nullptr);
    EXPECT_EQ(Text(3036), "1.000");
    EXPECT_EQ(Text(3037), "1.000");
    // Settings written back after a refused read are not reset.
    app.SetScaleX(5.0f);
    // Here the settings are loaded into a ribbon that is already open. The member is compared, as
    // it must take the 5 from the settings and not the 1 of a fresh start.
    ribbon->LoadSettings(doc, -1);
    EXPECT_DOUBLE_EQ(dynamic_cast<CScaleRibbon*>(ribbon.get())->m_scaleX, 5.0);
}

TEST_F(EditRibbonTest, EnterInTheScaleRibbonWithABadFactorKeepsTheCommandRunning)
{
    auto* scale = Open<CScaleRibbon>(10192);
    ASSERT_NE(scale, nullptr);
    // X is good and only Y is bad, so the test can tell whether the two fields are judged
    // separately.
    Type(3036, "2");
    Type(3037, "abc");
    Key(3037, Qt::Key_Return);
    EXPECT_EQ(MessageTexts(),
        std::vector<std::string> { "Please enter a number between 0.000 and 10000000000.000" });
    // A refused Enter must stop before both of its effects: no Enter command reaches the frame and
    // the view does not get the focus, so the user stays in the field to mend it.
    EXPECT_TRUE(frame.posted.empty());
    EXPECT_EQ(view.focusTaken, 0);
    EXPECT_EQ(FocusId(), 3037);
    EXPECT_EQ(scale->m_validX, 1);
    EXPECT_EQ(scale->m_validY, 0);
    // The good X was taken although Y was refused in the same step.
    EXPECT_DOUBLE_EQ(scale->m_scaleX, 2.0);
    // The command machinery's read is refused too while Y is bad.
    EXPECT_FALSE(ribbon->ExchangeRibbon(TRUE));

    // Only Y has to be mended. The list of posted commands then holds a single 10073, which also
    // proves that the refused Enter added nothing late.
    Type(3037, "0.5");
    Key(3037, Qt::Key_Return);
    EXPECT_EQ(frame.posted, std::vector<WORD> { 10073 });
    EXPECT_EQ(view.focusTaken, 1);
    ASSERT_TRUE(ReadBack());
    EXPECT_FLOAT_EQ(app.GetScaleFactorX(), 2.0f);
    EXPECT_FLOAT_EQ(app.GetScaleFactorY(), 0.5f);
}

TEST_F(EditRibbonTest, LeavingABadScaleFactorComesBackToIt)
{
    auto* scale = Open<CScaleRibbon>(10192);
    ASSERT_NE(scale, nullptr);
    // Zero counts as a bad factor, although the range message prints its lower end as 0.000.
    Type(3036, "0");
    Key(3036, Qt::Key_Tab);
    EXPECT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(FocusId(), 3036);
    // The last good text is put back, yet the validity mark stays 0: restoring the text does not
    // count as entering a good value.
    EXPECT_EQ(Text(3036), "1.000");
    EXPECT_EQ(scale->m_validX, 0);
}

TEST_F(EditRibbonTest, SelectionZoomEnterCompletesOnlyWithAGoodFactor)
{
    // Unlike the scale ribbon, this one opens with the stored factor instead of starting at 1.
    app.SetScaleOrthoFactor(1.5f);
    auto* zoom = Open<CZoomSelectionRibbon>(10193);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(Text(3005), "1.500");
    // A negative factor is refused, so Enter posts nothing and the focus stays. The later 3 goes
    // through, and the one 10073 in the list belongs to it.
    Type(3005, "-2");
    Key(3005, Qt::Key_Return);
    EXPECT_TRUE(frame.posted.empty());
    EXPECT_EQ(FocusId(), 3005);
    Type(3005, "3");
    Key(3005, Qt::Key_Return);
    EXPECT_EQ(frame.posted, std::vector<WORD> { 10073 });
    ASSERT_TRUE(ReadBack());
    EXPECT_FLOAT_EQ(app.GetZoomFactor(), 3.0f);
}

// --- Options ---------------------------------------------------------------------

TEST_F(EditRibbonTest, MirrorRadioGroupAndCopy)
{
    // The stored type picks the radio button by its offset from 3414, so 2 checks 3416. The other
    // way round, clicking 3415 stores 1.
    app.SetMirrorType(2);
    app.SetMirrorCopy(0);
    ASSERT_NE(Open(10194), nullptr);
    EXPECT_TRUE(IsChecked(3416));
    EXPECT_FALSE(IsChecked(3414));
    Click(3415);
    Click(3420);
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetMirrorMode(), 1);
    EXPECT_EQ(app.GetMirrorCopy(), 1);
}

TEST_F(EditRibbonTest, TrimShorterEndAndTheKeyboardStaysWithTheDrawing)
{
    app.SetTrimShortEnd(1);
    ASSERT_NE(Open(10155), nullptr);
    EXPECT_TRUE(IsChecked(6156));
    // Opening the ribbon passed the focus to the main frame once, so that keys typed next go to
    // the drawing and not to the check box.
    EXPECT_EQ(frame.mainFrameFocused, 1);
    Click(6156);
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetTrimShortEnd(), 0);
}

TEST_F(EditRibbonTest, ChamferDepthIsShownInDrawingUnits)
{
    // Lengths are stored undivided and shown divided by the drawing unit: 24 / 2 gives 12.000.
    // Reading multiplies again, so 5 typed is stored as 5 * 2 = 10.
    doc.SetDrawingUnit(2.0);
    app.SetChamferDepth(24.0);
    app.SetLeaveOriginalLines(0);
    ASSERT_NE(Open(10324), nullptr);
    EXPECT_EQ(Text(3048), "12.000");
    Type(3048, "5");
    Click(3496);
    ASSERT_TRUE(ReadBack());
    EXPECT_DOUBLE_EQ(app.GetChamferDepth(), 10.0);
    EXPECT_EQ(app.GetLeaveOriginalLines(), 1);
}

// --- "Selected Objects Only" ---------------------------------------------------

TEST_F(EditRibbonTest, StretchWithNothingSelectedClearsSelectOnly)
{
    // The option starts switched on, so the 0 seen after opening was written by the opening
    // itself; no read back has happened by then.
    app.SetSelectOnly(1);
    ASSERT_NE(Open(10196), nullptr);
    EXPECT_EQ(app.GetUseSelectionOption(), 0);
    EXPECT_FALSE(IsChecked(6159));
    EXPECT_FALSE(IsEnabled(6159));
    EXPECT_EQ(frame.mainFrameFocused, 1);
}

TEST_F(EditRibbonTest, StretchWithASelectionKeepsSelectOnly)
{
    // Selected before the ribbon opens, because opening is when the box is enabled and the option
    // is kept or cleared.
    SelectSomething();
    app.SetSelectOnly(1);
    ASSERT_NE(Open(10196), nullptr);
    EXPECT_EQ(app.GetUseSelectionOption(), 1);
    EXPECT_TRUE(IsChecked(6159));
    EXPECT_TRUE(IsEnabled(6159));
    Click(6159);
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetUseSelectionOption(), 0);
}

TEST_F(EditRibbonTest, FilletNeverOffersSelectedObjectsOnlyRoundOffLineDoes)
{
    // A selection exists in both halves and both commands use CFilletRibbon, so the command alone
    // decides whether the box is offered.
    SelectSomething();
    app.SetSelectOnly(0);
    ASSERT_NE(Open(10325), nullptr);
    EXPECT_FALSE(IsEnabled(6159));
    ribbon->CloseRibbonWindow();

    auto* roundOff = Open<CFilletRibbon>(10629);
    ASSERT_NE(roundOff, nullptr);
    EXPECT_TRUE(IsEnabled(6159));
    Click(6159);
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetUseSelectionOption(), 1);
}

TEST_F(EditRibbonTest, FilletStoresNoSelectOnlyOfItsOwn)
{
    SelectSomething();
    app.SetSelectOnly(1);
    auto* fillet = Open<CFilletRibbon>(10325);
    ASSERT_NE(fillet, nullptr);
    // Set behind the disabled box to a value that differs from the setting. If the ribbon stored
    // its member for this command, the 1 would turn into 0.
    fillet->m_selectedOnly = 0;
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetUseSelectionOption(), 1);
}

TEST_F(EditRibbonTest, FilletRadiusInDrawingUnitsAndWithoutASelection)
{
    // Shown as 24 / 4 = 6.000, and a typed 2 is stored as 2 * 4 = 8. The refused 0 in between
    // leaves the 24 untouched.
    doc.SetDrawingUnit(4.0);
    app.SetFilletRadius(24.0);
    app.SetSelectOnly(1);
    ASSERT_NE(Open(10630), nullptr);
    // Nothing selected: the option goes for every command.
    EXPECT_EQ(app.GetUseSelectionOption(), 0);
    EXPECT_FALSE(IsEnabled(6159));
    EXPECT_EQ(Text(3049), "6.000");
    Type(3049, "0");
    EXPECT_FALSE(ReadBack());
    EXPECT_DOUBLE_EQ(app.GetFilletRadius(), 24.0);
    Type(3049, "2");
    ASSERT_TRUE(ReadBack());
    EXPECT_DOUBLE_EQ(app.GetFilletRadius(), 8.0);
}

TEST_F(EditRibbonTest, JoinOffersSelectedObjectsOnlyWithASelection)
{
    // Without a selection this ribbon hides the box altogether and, unlike the stretch ribbon,
    // leaves the stored option alone.
    app.SetSelectOnly(1);
    app.SetEndpointOnly(1);
    ASSERT_NE(Open(10195), nullptr);
    EXPECT_FALSE(IsShown(6159));
    EXPECT_FALSE(IsEnabled(6159));
    EXPECT_TRUE(IsChecked(6158));
    EXPECT_EQ(frame.mainFrameFocused, 1);
    Click(6158);
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetEndpointOnly(), 0);
    // Without a selection the select-only setting is not touched.
    EXPECT_EQ(app.GetUseSelectionOption(), 1);
    ribbon->CloseRibbonWindow();

    // The box comes up checked because the first half left the option at 1; nothing sets it again
    // in between.
    SelectSomething();
    ASSERT_NE(Open(10195), nullptr);
    EXPECT_TRUE(IsShown(6159));
    EXPECT_TRUE(IsEnabled(6159));
    EXPECT_TRUE(IsChecked(6159));
    Click(6159);
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetUseSelectionOption(), 0);
}

TEST_F(EditRibbonTest, SelectedOnlyRibbonClearsTheOptionWithoutASelection)
{
    app.SetSelectOnly(1);
    ASSERT_NE(Open(10428), nullptr);
    EXPECT_FALSE(IsChecked(6159));
    EXPECT_FALSE(IsEnabled(6159));
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetUseSelectionOption(), 0);
    ribbon->CloseRibbonWindow();

    SelectSomething();
    // The first half cleared the option, so it has to be switched on again before the opening with
    // a selection.
    app.SetSelectOnly(1);
    ASSERT_NE(Open(10312), nullptr);
    EXPECT_TRUE(IsChecked(6159));
    EXPECT_TRUE(IsEnabled(6159));
    // Read back without touching the box: the 1 must survive a plain opening and reading.
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(app.GetUseSelectionOption(), 1);
}

// --- The ribbons no command opens ---------------------------------------------

TEST_F(EditRibbonTest, SlantAngleOnlyForAFreeSlant)
{
    // The mode is set before the ribbon opens, because opening decides whether the angle field is
    // enabled. After the move `made` is null, so later checks go through the pointer OpenMade
    // returns.
    auto made = std::make_unique<CSlantRibbon>(WORD(0), nullptr);
    made->m_mode = 0;
    auto* slant = OpenMade(std::move(made));
    ASSERT_NE(slant, nullptr);
    EXPECT_TRUE(IsChecked(6862));
    EXPECT_FALSE(IsEnabled(6865));

    // The mode is the offset of the button from 6862, so 6864 stands for 2. The click changes the
    // member and the angle field at once, without a read back.
    Click(6864);
    EXPECT_EQ(slant->m_mode, 2);
    EXPECT_TRUE(IsEnabled(6865));
    // Angles wrap by whole turns.
    Type(6865, "400");
    // One turn is taken off: 400 - 360 = 40. No range message is needed for an angle above a turn
    // here.
    ASSERT_TRUE(Dialog()->UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(slant->m_angle, 40.0);

    Click(6863);
    EXPECT_EQ(slant->m_mode, 1);
    EXPECT_FALSE(IsEnabled(6865));
}

TEST_F(EditRibbonTest, RotateStepComesBackToTheBadAngle)
{
    auto* rotate = OpenMade(std::make_unique<CRotateStepRibbon>(WORD(0), nullptr));
    ASSERT_NE(rotate, nullptr);
    // The good step goes in first and must still be 15 after the angle has been refused.
    Type(6861, "15");
    Type(3035, "x");
    Key(3035, Qt::Key_Tab);
    EXPECT_EQ(FocusId(), 3035);
    EXPECT_EQ(rotate->m_angleValid, 0);
    EXPECT_DOUBLE_EQ(rotate->m_step, 15.0);
}

// Values typed far outside a field that wraps by whole turns come back
// inside it, exactly and at once: the step field (0 to 360) and the angle
// field (-360 to 360) of the rotate ribbon.
struct WrapCase {
    const char* name;
    // Chooses both the field that is typed into and the member the result is compared with.
    int control;
    // Kept as text, so the digits go through the field's own parsing just as a user types them.
    const char* typed;
    double value;
    const char* shown;
};
void PrintTo(const WrapCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int kRotateAngleEdit = 3035;
constexpr int kRotateStepEdit = 6861;

class RotateFieldWrap : public RibbonTest, public ::testing::WithParamInterface<WrapCase> { };

TEST_P(RotateFieldWrap, LeavingTheFieldKeepsItsValueWithinATurn)
{
    const WrapCase& c = GetParam();
    auto* rotate = OpenMade(std::make_unique<CRotateStepRibbon>(WORD(0), nullptr));
    ASSERT_NE(rotate, nullptr);
    Type(c.control, c.typed);
    Key(c.control, Qt::Key_Tab);
    // Both marks must be 1, also the one of the field that was not touched.
    EXPECT_EQ(rotate->m_angleValid, 1);
    EXPECT_EQ(rotate->m_stepValid, 1);
    EXPECT_DOUBLE_EQ(c.control == kRotateStepEdit ? rotate->m_step : rotate->m_angle, c.value);
    EXPECT_EQ(Text(c.control), c.shown);
    // Wrapping is silent, whereas a value the ribbons refuse brings up the range message.
    EXPECT_TRUE(MessageTexts().empty());
}

// For the angle the sign follows the typed value, so -1e308 gives -296 and not 64, while 800 - 2 *
// 360 gives 80. The step cannot go below 0, so -5 becomes 0 and not 355. The 296 belongs to the
// double nearest to 1e308; the exact decimal number would leave 280.
INSTANTIATE_TEST_SUITE_P(FarValues, RotateFieldWrap,
    ::testing::Values(
        // 8.888...e79 is 88 more than a whole number of turns.
        WrapCase { "StepOfEightyEights", kRotateStepEdit,
            "88888888888888888888888888888888888888888888888888888888888888888888888888888888", 88,
            "88.000" },
        WrapCase { "StepOfTheLargest", kRotateStepEdit, "1e308", 296, "296.000" },
        WrapCase { "StepBelowZero", kRotateStepEdit, "-5", 0, "0.000" },
        WrapCase { "AngleOfTheLargest", kRotateAngleEdit, "1e308", 296, "296.000" },
        WrapCase { "AngleOfTheLargestBelow", kRotateAngleEdit, "-1e308", -296, "-296.000" },
        WrapCase { "AngleTwoTurnsOver", kRotateAngleEdit, "800", 80, "80.000" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditRibbonTest, SymbolPlacementOffersSelectionOnlyWhenAsked)
{
    // Not asked for, the selection box is both hidden and disabled, so neither the mouse nor the
    // keyboard can reach it.
    ASSERT_NE(OpenMade(std::make_unique<CSymbolPlacementRibbon>(WORD(0), nullptr)), nullptr);
    EXPECT_FALSE(IsShown(3515));
    EXPECT_FALSE(IsEnabled(3515));
    ribbon->CloseRibbonWindow();

    auto made = std::make_unique<CSymbolPlacementRibbon>(WORD(0), nullptr);
    // Has to be set before opening, when the box is shown or hidden. The box then starts checked.
    made->m_offerSelect = 1;
    ASSERT_NE(OpenMade(std::move(made)), nullptr);
    EXPECT_TRUE(IsShown(3515));
    EXPECT_TRUE(IsEnabled(3515));
    EXPECT_TRUE(IsChecked(3515));

    // Clicking "Use Original Scale" hands the ribbon to the running command:
    // the view redraws its rubber band with the values.
    Click(6627);
    EXPECT_EQ(view.refreshes, std::vector<int> { 0 });
    EXPECT_TRUE(app.reads.empty());

    // With the drawing cursor hidden the ribbon is read back directly.
    doc.SetCurrentCommand(10021);
    // The current command and the focus hold are what send the next click down the other path. The
    // view's list must not grow, and the read is recorded under the command set here.
    doc.SetFocusHold(0);
    Click(6627);
    EXPECT_EQ(view.refreshes, std::vector<int> { 0 });
    EXPECT_EQ(app.reads, std::vector<WORD> { 10021 });
}

// --- Through the command machinery ---------------------------------------------

using EditRibbonCommands = RibbonCommandTest;

TEST_F(EditRibbonCommands, ArrayMakesTheCopiesTypedInItsRibbon)
{
    app->SetArrayCopies(1, 1);
    SelectOneLine();
    ASSERT_NE(Start(10392), nullptr);
    EXPECT_EQ(Text(3028), "1");
    Type(3028, "3");
    Type(3029, "2");
    // Taken after the line was drawn and the command started, so the difference of the ids counts
    // only the copies: 3 * 2 = 6 places less the original gives 5.
    const int first = doc.GetNextEntityID();
    doc.AddCommandPoint({ 30, 20, 0 });
    doc.AddCommandPoint({ 20, 25, 0 });
    doc.OnFinishCommand();
    // Three across and two up, the original among them.
    EXPECT_EQ(doc.GetNextEntityID() - first, 5);
    int across = 0, up = 0;
    app->GetArrayCopies(&across, &up);
    EXPECT_EQ(across, 3);
    EXPECT_EQ(up, 2);
    // A completed command takes its ribbon away.
    EXPECT_EQ(doc.GetCommandRibbon(), nullptr);
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(EditRibbonCommands, ArrayWithTooManyCopiesWaitsWithTheOldCountShown)
{
    app->SetArrayCopies(2, 1);
    SelectOneLine();
    ASSERT_NE(Start(10392), nullptr);
    Type(3028, "1001");
    const int first = doc.GetNextEntityID();
    doc.AddCommandPoint({ 30, 20, 0 });
    doc.AddCommandPoint({ 20, 25, 0 });
    doc.OnFinishCommand();
    // Asserted before the first message is indexed. The refusal then has to leave everything
    // waiting: no id used up, the same command running and its ribbon still open.
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()),
        "Please enter a number between 1 and 1000");
    EXPECT_EQ(doc.GetNextEntityID(), first);
    EXPECT_EQ(doc.GetCurrentCommand(), 10392);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Text(3028), "2");
}

TEST_F(EditRibbonCommands, SelectionScaleTakesTheFactorTypedAfterAFreshStart)
{
    app->SetScaleX(3.0f);
    app->SetScaleY(3.0f);
    SelectOneLine();
    ASSERT_NE(Start(10192), nullptr);
    EXPECT_EQ(Text(3036), "1.000");
    EXPECT_EQ(Text(3037), "1.000");
    // Only X is typed, so the stored Y of 1 must come from the fresh start and not from the 3 set
    // above.
    Type(3036, "2");
    // Enter in the ribbon hands the focus to the drawing and asks the frame
    // for Enter; the frame's Enter ends the command.
    test_support::UserKey(Edit(3036), Qt::Key_Return);
    ASSERT_EQ(frame.posted, std::vector<WORD> { 10073 });
    // The test ends the command itself, since the posted 10073 has only been collected in the
    // list.
    doc.OnFinishCommand();
    EXPECT_FLOAT_EQ(app->GetScaleFactorX(), 2.0f);
    EXPECT_FLOAT_EQ(app->GetScaleFactorY(), 1.0f);
    EXPECT_EQ(doc.GetCommandRibbon(), nullptr);
}

TEST_F(EditRibbonCommands, StretchStartedWithoutASelectionClearsSelectOnly)
{
    app->SetSelectOnly(1);
    ASSERT_NE(Start(10196), nullptr);
    // Already cleared by starting the command, before a point is given or the ribbon is read.
    EXPECT_EQ(app->GetUseSelectionOption(), 0);
    EXPECT_FALSE(Dialog()->GetDlgItem(6159)->IsWindowEnabled());
}

} // namespace
