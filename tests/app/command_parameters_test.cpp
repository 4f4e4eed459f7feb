// Values and points given with a command by a macro program (source code 4)
// or the typed line: what the start writes into the settings, and how the
// supplied points finish the command.
#include "../support/test_view_port.h"
#include "app_test_support.h"
#include "commands/dispatch/auto_parameter.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "ui/dialogs/ribbons/drawing_ribbons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The source codes a start can carry. A macro or typed source lets the start consume waiting
// values, while code 0 leaves them in the store.
constexpr int kFromMacro = 4;
constexpr int kFromTypedLine = 0x20;
constexpr WORD kLine = 10025;
constexpr WORD kEnter = 10073;

// Installs itself as the frame context for its lifetime and records posted commands without
// running them. A test can therefore see that Enter was posted while the document still holds its
// points.
class ParameterFrame : public CFrameContext {
public:
    ParameterFrame() { SetFrameContext(this); }
    ~ParameterFrame() override { SetFrameContext(nullptr); }
    int GetLastCommandCode() const override { return code; }
    void PostCommand(WORD command, int) override { posted.push_back(command); }
    BOOL IsFrameVisible() const override { return FALSE; }

    // Tests start as a macro program unless they change this.
    int code = kFromMacro;
    std::vector<WORD> posted;
};

// Keeps what a start does to the view: the cursor moves in order and the latest camera. A null
// camera argument leaves that value as it was, so a test can tell which of the three were sent.
class PointView : public TestViewPort {
public:
    void MoveCursorToPoint(const CPoint3D& point) override { cursorMoves.push_back(point); }
    void SetViewCamera(const double* z, const CPoint3D* t, const CPoint3D* e) override
    {
        if (z)
            zoom = *z;
        if (t)
            target = *t;
        if (e)
            eye = *e;
    }
    std::vector<CPoint3D> cursorMoves;
    double zoom = 1.0;
    CPoint3D target { 0.0, 0.0, 0.0 };
    CPoint3D eye { 0.0, 0.0, 1.0 };
};

// Joins the installed application of AppTest to a frame, a view and a document, with the view
// active. Tests queue values or points on `app`, call Start, and then read the settings, the
// document or the frame's record.
class CommandParameters : public app_test::AppTest {
protected:
    CommandParameters() { doc.SetActiveView(&view); }

    // Posts `id` from the frame's present source, as the frame's gate does.
    int Start(WORD id) { return app->StartCommand(doc, id, 0x0008); }

    // The order matters: members are destroyed in reverse, so the document goes first, while the
    // view and frame it may use still exist. All of them go before the application in the base
    // class.
    ParameterFrame frame;
    PointView view;
    CKrdDoc doc;
};

TEST_F(CommandParameters, ColourFromAMacroIsPaletteRelative)
{
    app->AddCommandParameter(41001, "255 0 0");
    ASSERT_EQ(Start(kLine), 1);
    // Red sits in the lowest byte and the top byte is 2, which marks the colour as
    // palette-relative. "255 0 0" therefore reads 0x020000FF.
    EXPECT_EQ(app->GetCurrentColor(), COLORREF(0x020000FF));
    EXPECT_FALSE(app->GetParameterStore().HasParameters());

    // Display Grid takes it as the grid's colour.
    const COLORREF current = app->GetCurrentColor();
    app->AddCommandParameter(41001, "0 128 255");
    ASSERT_EQ(Start(10333), 1);
    // Red 0, green 128 (0x80) and blue 255 (0xFF) fill the bytes from the lowest up, giving
    // 0x02FF8000.
    EXPECT_EQ(app->GetGridColor(), COLORREF(0x02FF8000));
    EXPECT_EQ(app->GetCurrentColor(), current);
}

// Values wait for the start that carries their source: a menu start leaves
// them for the program's command, a typed line consumes them too.
TEST_F(CommandParameters, OnlyAProgramOrTypedStartConsumesValues)
{
    app->AddCommandParameter(41001, "1 2 3");
    // Source 0 belongs to neither a program nor a typed line, so the start succeeds but the colour
    // must stay in the store.
    frame.code = 0;
    ASSERT_EQ(Start(kLine), 1);
    EXPECT_TRUE(app->GetParameterStore().HasParameters());
    EXPECT_NE(app->GetCurrentColor(), COLORREF(0x02030201));

    // The same value, not given again, is now taken: 1, 2 and 3 become 0x02030201.
    frame.code = kFromTypedLine;
    ASSERT_EQ(Start(kLine), 1);
    EXPECT_EQ(app->GetCurrentColor(), COLORREF(0x02030201));
    EXPECT_FALSE(app->GetParameterStore().HasParameters());
}

TEST_F(CommandParameters, LongTextsKeepTwoHundredBytesWholeCharacters)
{
    app->AddCommandParameter(41018, std::string(250, 'x').c_str());
    // 199 bytes and a two-byte character: the character does not fit.
    const std::string accented = std::string(199, 'a') + "\xC3\xA9" + "tail";
    app->AddCommandParameter(41018, accented.c_str());
    const auto stored = app->GetParameterStore().GetParameters();
    // The size is asserted first because the lines below index both entries.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(std::string(stored[0].text.GetString()), std::string(200, 'x'));
    EXPECT_EQ(std::string(stored[1].text.GetString()), std::string(199, 'a'));
}

TEST_F(CommandParameters, FaceNamesKeepThirtyOneBytesWholeCharacters)
{
    // Thirty bytes and a two-byte character make 32, one more than fits, so the name ends before
    // the accent. The face name field of LOGFONT holds 32 characters including the terminating
    // zero.
    const std::string name = std::string(30, 'F') + "\xC3\xA9" + "more";
    app->AddCommandParameter(41022, name.c_str());
    ASSERT_EQ(Start(10110), 1);
    LOGFONT font {};
    app->GetCurrentFont(font);
    EXPECT_EQ(std::string(font.lfFaceName), std::string(30, 'F'));
}

TEST_F(CommandParameters, SelectCommandsTakeTheirModeAndTypesAfterTheStartResets)
{
    app->AddCommandParameter(41010, "2");
    ASSERT_EQ(Start(10417), 1);
    EXPECT_EQ(app->GetSelect2DMode(), 2);

    // A mark left in the mask beforehand. It must be gone after the start, which shows that the
    // reset comes first and type 5 is set after it.
    app->GetSelectTypeMask()[7] = 1;
    app->AddCommandParameter(41010, "5");
    ASSERT_EQ(Start(10122), 1);
    // The whole mask is walked, so a stray mark on another type fails too, and the message names
    // that type.
    for (int type = 0; type < CCommandSettings::kTypeMaskSize; ++type)
        EXPECT_EQ(app->GetCommandSettings().GetTypeMaskByte(type), type == 5 ? 1 : 0) << type;
}

// The layer flags hold 256 layers; a number past them names none.
TEST_F(CommandParameters, SaveLayersMarksOnlyLayersThatExist)
{
    // The flags are compared with a copy, not with zero, so the test does not depend on what a new
    // document sets.
    const std::vector<BYTE> before = [&] {
        std::vector<BYTE> flags;
        for (int layer = 0; layer < 256; ++layer)
            flags.push_back(doc.GetLayerFlags(layer));
        return flags;
    }();
    // Numbers just past either end and far beyond. Cut to a byte, 300 would name layer 44 and -1
    // layer 255, so a missing range check would show up as a changed flag.
    for (const char* outside : { "256", "300", "-1", "100000" }) {
        app->AddCommandParameter(41049, outside);
        ASSERT_EQ(Start(10330), 1);
        for (int layer = 0; layer < 256; ++layer)
            ASSERT_EQ(doc.GetLayerFlags(layer), before[size_t(layer)]) << outside << " " << layer;
    }
    app->AddCommandParameter(41049, "44");
    ASSERT_EQ(Start(10330), 1);
    // Only bit 0x10 is added; the layer's other flags must stay as they were.
    EXPECT_EQ(doc.GetLayerFlags(44), BYTE(before[44] | 0x10));
}

TEST_F(CommandParameters, ValuesInDrawingUnitsAndOutOfRangeScales)
{
    doc.SetDrawingUnit(25.4);
    app->AddCommandParameter(41009, "2");
    ASSERT_EQ(Start(10306), 1);
    // Two drawing units of 25.4 make 50.8.
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 50.8);

    // A value unlike the one supplied, so that a refused scale can be seen to leave the setting
    // alone. The scale of 0.5 further down is accepted and is not multiplied by the drawing unit.
    app->patternScale = 3.0;
    app->AddCommandParameter(41027, "0.0005");
    ASSERT_EQ(Start(10481), 1);
    EXPECT_DOUBLE_EQ(app->GetPatternScale(), 3.0);
    app->AddCommandParameter(41027, "0.5");
    ASSERT_EQ(Start(10481), 1);
    EXPECT_DOUBLE_EQ(app->GetPatternScale(), 0.5);

    // A parameter its command does not take is ignored.
    app->AddCommandParameter(41011, "7");
    // Read before the start and compared after it; the start itself must still succeed.
    const double depth = app->GetChamferDepth();
    ASSERT_EQ(Start(10325), 1);
    EXPECT_DOUBLE_EQ(app->GetChamferDepth(), depth);
}

// One value a program gives a command, and the setting it lands in; lengths
// in drawing units are scaled by the drawing unit, 2 here.
struct ValueCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    WORD command;
    WORD parameter;
    const char* text;
    // A plain function pointer, which the table's lambdas convert to because they capture nothing.
    // Returning double lets whole numbers, flags and lengths share one comparison.
    double (*read)(const CKrdApp&);
    double expected;
};
// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
[[maybe_unused]] void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class ValueParameters : public CommandParameters,
                        public ::testing::WithParamInterface<ValueCase> { };

TEST_P(ValueParameters, LandInTheSettingTheCommandReads)
{
    const ValueCase& c = GetParam();
    // With a unit of 2, a scaled length comes out doubled and an unscaled one as typed, so the
    // expected number alone tells which rule applies.
    doc.SetDrawingUnit(2.0);
    app->AddCommandParameter(c.parameter, c.text);
    ASSERT_EQ(Start(c.command), 1);
    EXPECT_DOUBLE_EQ(c.read(*app), c.expected);
    // Holds for each row, including those whose value the command ignores: the start empties the
    // store either way.
    EXPECT_FALSE(app->GetParameterStore().HasParameters());
}

using App = const CKrdApp&;
// The same parameter lands in different settings by command: 41021 is the balloon size for 10014,
// the arrow size for 10018 and the rotation step for 10171. Some flags take anything but zero as
// on, so 7 and 5 give 1, while others accept only 0 or 1 and keep 0 when given 2 or 3. A row that
// expects the setting to stay, such as the arc radius of 160, relies on its default. Line spacing
// drops its fraction and is not scaled, so 2.7 gives 2.
INSTANTIATE_TEST_SUITE_P(Parameters, ValueParameters,
    ::testing::Values(ValueCase { "BalloonSizeInUnits", 10014, 41021, "3",
                          [](App a) -> double { return a.GetBalloonSize(); }, 6.0 },
        ValueCase { "HatchFillSelectOnly", 10047, 41030, "1",
            [](App a) -> double { return double(a.useSelection); }, 1.0 },
        ValueCase { "SelectOnlyTakesOnlyZeroOrOne", 10016, 41030, "2",
            [](App a) -> double { return double(a.useSelection); }, 0.0 },
        ValueCase { "ArrowSizeAsGiven", 10018, 41021, "3",
            [](App a) -> double { return a.arrowHeadSize; }, 3.0 },
        ValueCase { "PointMarkSizeInUnits", 10021, 41021, "5",
            [](App a) -> double { return a.GetPointMarkSize(); }, 10.0 },
        ValueCase { "PointMarkType", 10021, 41010, "3",
            [](App a) -> double { return double(a.GetPointMarkType()); }, 3.0 },
        ValueCase { "RegularBoxIsOnForAnyNonZero", 10029, 41010, "7",
            [](App a) -> double { return double(a.rectangleTwoPoint); }, 1.0 },
        ValueCase { "CircleTwoCreateAs", 10074, 41010, "0",
            [](App a) -> double { return double(a.GetCircleCreateAs()); }, 0.0 },
        ValueCase { "SegmentCount", 10052, 41056, "9",
            [](App a) -> double { return double(a.GetSegmentCount()); }, 9.0 },
        ValueCase {
            "ArcAngle", 10068, 41008, "30", [](App a) -> double { return a.arcSpanAngle; }, 30.0 },
        ValueCase { "ArcTwoRadiusInUnits", 10219, 41009, "4",
            [](App a) -> double { return a.GetArcRadius(); }, 8.0 },
        ValueCase { "ArcLengthInUnits", 10311, 41013, "5",
            [](App a) -> double { return a.GetArcLength(); }, 10.0 },
        ValueCase { "ArcThreeTakesNoRadius", 10076, 41009, "4",
            [](App a) -> double { return a.GetArcRadius(); }, 160.0 },
        ValueCase { "PolygonTwoOrientation", 10078, 41004, "1",
            [](App a) -> double { return double(a.GetPolygonOrientation()); }, 1.0 },
        ValueCase { "PolygonTakesNoOrientation", 10077, 41004, "1",
            [](App a) -> double { return double(a.GetPolygonOrientation()); }, 0.0 },
        ValueCase { "BearingTextSizeInUnits", 10086, 41021, "3",
            [](App a) -> double { return a.GetTextSize(); }, 6.0 },
        ValueCase { "CircularArrayRotatesForNonZero", 10134, 41077, "1",
            [](App a) -> double { return double(a.circularArrayNoRotate); }, 0.0 },
        ValueCase { "CircularArrayAngle", 10134, 41008, "45",
            [](App a) -> double { return double(a.GetCircularArrayAngle()); }, 45.0 },
        ValueCase { "TrimShortEnd", 10156, 41010, "1",
            [](App a) -> double { return double(a.GetTrimShortEnd()); }, 1.0 },
        ValueCase {
            "RotateStep", 10171, 41021, "15", [](App a) -> double { return a.rotateStep; }, 15.0 },
        ValueCase { "MirrorCopy", 10194, 41010, "5",
            [](App a) -> double { return double(a.GetMirrorCopy()); }, 1.0 },
        ValueCase { "JoinEndpointsOnly", 10195, 41029, "1",
            [](App a) -> double { return double(a.GetEndpointOnly()); }, 1.0 },
        ValueCase { "PerpendicularLengthInUnits", 10204, 41013, "6",
            [](App a) -> double { return a.GetPerpendicularLength(); }, 12.0 },
        ValueCase { "RulerDivision", 10215, 41072, "4",
            [](App a) -> double { return double(a.rulerDivision); }, 4.0 },
        ValueCase { "ZoomFactor", 10229, 41021, "2.5",
            [](App a) -> double { return a.GetZoomFactorSetting(); }, 2.5 },
        ValueCase {
            "SlantAngle", 10299, 41008, "12", [](App a) -> double { return a.slantAngle; }, 12.0 },
        ValueCase { "ParallelDistanceInUnits", 10323, 41055, "7",
            [](App a) -> double { return double(a.GetParallelDistance()); }, 14.0 },
        ValueCase { "FilletRadiusInUnits", 10325, 41009, "1.5",
            [](App a) -> double { return a.GetFilletRadius(); }, 3.0 },
        ValueCase { "TickmarkCount", 10393, 41056, "12",
            [](App a) -> double { return double(a.GetTickmarkCount()); }, 12.0 },
        ValueCase { "TickmarkDivisionsKeepTheirNumber", 10393, 41072, "4",
            [](App a) -> double { return double(a.GetTickmarkDivisions()); }, 4.0 },
        ValueCase { "EffectAngle", 10482, 41008, "60",
            [](App a) -> double { return a.effectAngle; }, 60.0 },
        ValueCase { "PatternNumber", 10481, 41010, "4",
            [](App a) -> double { return double(a.GetPatternNumber()); }, 4.0 },
        ValueCase { "XyImportPointSizeInUnits", 10354, 41021, "2",
            [](App a) -> double { return a.xyImportPointSize; }, 4.0 },
        ValueCase { "InsertDrawingScaleMode", 10043, 41027, "2",
            [](App a) -> double { return double(a.GetScaleMode()); }, 2.0 },
        ValueCase { "TextJustification", 10110, 41020, "2",
            [](App a) -> double { return double(a.textAlign); }, 2.0 },
        ValueCase { "TextLineSpacingIsWhole", 10113, 41055, "2.7",
            [](App a) -> double { return a.textLineSpacing; }, 2.0 },
        ValueCase { "TextAngle", 10110, 41008, "20",
            [](App a) -> double { return a.GetTextAngle(); }, 20.0 },
        ValueCase { "DimensionTextSizeAsGiven", 10120, 41021, "3",
            [](App a) -> double { return a.GetDimTextSize(); }, 3.0 },
        ValueCase { "DimensionArrowType", 10121, 41025, "2",
            [](App a) -> double { return double(a.GetDimArrowType()); }, 2.0 },
        ValueCase { "StaticDimensionTakesOnlyZeroOrOne", 10120, 41010, "3",
            [](App a) -> double { return double(a.GetStaticDimension()); }, 0.0 },
        ValueCase { "AngleDimensionFormat", 10121, 41071, "3",
            [](App a) -> double { return double(a.dimText[kDimAngular].format); }, 3.0 },
        ValueCase { "ChamferDimensionLocation", 10178, 41058, "2",
            [](App a) -> double { return double(a.dimText[kDimChamfer].location); }, 2.0 }),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// The Tickmark lengths start at their defaults; a program's values reach
// the settings the ribbon shows and the command reads, in drawing units.
TEST_F(CommandParameters, TickmarkLengthsFromTheirDefaultsToAProgramsValues)
{
    // The defaults must be checked before the start, which overwrites all three.
    EXPECT_DOUBLE_EQ(app->GetTickmarkDistance(), 48.0);
    EXPECT_DOUBLE_EQ(app->GetLargeTickmarkSize(), 16.0);
    EXPECT_DOUBLE_EQ(app->GetSmallTickmarkSize(), 8.0);

    // The unit is set before the start and doubles each length: 3, 2 and 0.5 become 6, 4 and 1.
    doc.SetDrawingUnit(2.0);
    app->AddCommandParameter(41055, "3");
    app->AddCommandParameter(41073, "2");
    app->AddCommandParameter(41074, "0.5");
    ASSERT_EQ(Start(10393), 1);
    EXPECT_DOUBLE_EQ(app->GetTickmarkDistance(), 6.0);
    EXPECT_DOUBLE_EQ(app->GetLargeTickmarkSize(), 4.0);
    EXPECT_DOUBLE_EQ(app->GetSmallTickmarkSize(), 1.0);
}

// A program's view change takes the zoom, target and eye it is given, each
// only in a form the view can use; the others stay.
TEST_F(CommandParameters, ViewChangeTakesZoomTargetAndEyeWithinTheirLimits)
{
    // One value as given, then the whole camera expected after the start. Each row so checks that
    // the other two parts stay.
    struct Case {
        WORD parameter;
        const char* text;
        double zoom;
        CPoint3D target;
        CPoint3D eye;
    };
    const CPoint3D kTarget(0.0, 0.0, 0.0), kEye(0.0, 0.0, 1.0);
    // Target and eye are scaled by the unit of 2, so "0,0,5" becomes 10; the zoom is not scaled.
    // The eye's upper limit applies after scaling, since 5e9 reaches 1e10 only when doubled. A
    // text with too many or too few numbers is refused whole and does not set a part of the point.
    const Case cases[] = {
        { 41035, "2.5", 2.5, kTarget, kEye },
        { 41035, "0.00001", 1.0, kTarget, kEye }, // not above the least
        { 41035, "1e10", 1.0, kTarget, kEye }, // not below the most
        { 41035, "2 3", 1.0, kTarget, kEye }, // one number only
        { 41050, "1,2,3", 1.0, CPoint3D(2.0, 4.0, 6.0), kEye }, // times the unit
        { 41050, "1,2", 1.0, kTarget, kEye },
        { 41051, "0,0,5", 1.0, kTarget, CPoint3D(0.0, 0.0, 10.0) },
        { 41051, "0,0,0.4", 1.0, kTarget, kEye }, // shorter than one unit
        { 41051, "0,0,5e9", 1.0, kTarget, kEye }, // as long as 1e10 units
    };
    doc.SetDrawingUnit(2.0);
    for (const Case& c : cases) {
        // Adds the row to the failure message, as all rows share one test.
        SCOPED_TRACE(std::to_string(c.parameter) + " " + c.text);
        // Set back for each row, or a value accepted earlier would pass for a later one.
        view.zoom = 1.0;
        view.target = kTarget;
        view.eye = kEye;
        app->AddCommandParameter(c.parameter, c.text);
        ASSERT_EQ(Start(10009), 1);
        EXPECT_DOUBLE_EQ(view.zoom, c.zoom);
        // An exact comparison works here because the numbers used and their doubles have exact
        // floating-point forms.
        const auto same = [](const CPoint3D& a, const CPoint3D& b) {
            return a.x == b.x && a.y == b.y && a.z == b.z;
        };
        EXPECT_TRUE(same(view.target, c.target));
        EXPECT_TRUE(same(view.eye, c.eye));
    }
}

// Points are given as pairs of parameter number and text, in the order they are added. The order
// counts, because some kinds build on the point before them.
struct PointCase {
    const char* name;
    std::vector<std::pair<WORD, const char*>> given;
    CPoint3D beginning;
    std::vector<CPoint3D> expected;
};
[[maybe_unused]] void PrintTo(const PointCase& c, std::ostream* os)
{
    *os << c.name;
}

class PointParameters : public CommandParameters,
                        public ::testing::WithParamInterface<PointCase> { };

TEST_P(PointParameters, BuildFromTheBeginningOrTheLastPoint)
{
    const PointCase& c = GetParam();
    // The beginning is in place before the first point is given. No command is started in this
    // test; the points are read straight from the store.
    app->SetBeginningPoint(c.beginning);
    for (const auto& [id, text] : c.given)
        app->AddPointParameter(id, text);
    const auto points = app->GetParameterStore().GetPoints();
    // Stops the test when the counts differ, so the loop cannot index past the expected points.
    ASSERT_EQ(points.size(), c.expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // A tolerance is needed because polar points come from an angle, and the cosine of 90
        // degrees is not quite 0 in floating point.
        EXPECT_NEAR(points[i].x, c.expected[i].x, 1e-9) << i;
        EXPECT_NEAR(points[i].y, c.expected[i].y, 1e-9) << i;
    }
}

// 41000 adds its numbers to the beginning: 10,20 and "3 4" give 13,24. 41046 adds to the last
// point, or to the beginning when there is none, so "1 2" and "5 5" from 10,10 give 11,12 and
// 16,17. 41047 takes a distance and an angle in degrees, so "2 0" after 1,1 gives 3,1. A text with
// too few numbers, or "7; 8", adds no point. 41041 needs four numbers and yields the first two as
// the point.
INSTANTIATE_TEST_SUITE_P(Parameters, PointParameters,
    ::testing::Values(PointCase { "AbsoluteFromTheBeginning", { { 41000, "3 4" } }, { 10, 20, 0 },
                          { { 13, 24, 0 } } },
        PointCase { "RelativeFirstFromBeginningThenFromLast",
            { { 41046, "1 2" }, { 41046, "5 5" } }, { 10, 10, 0 },
            { { 11, 12, 0 }, { 16, 17, 0 } } },
        PointCase { "PolarFromTheOrigin", { { 41047, "10 90" } }, {}, { { 0, 10, 0 } } },
        PointCase { "PolarFromTheLastPoint", { { 41000, "1 1" }, { 41047, "2 0" } }, {},
            { { 1, 1, 0 }, { 3, 1, 0 } } },
        PointCase { "OneNumberGivesNoPoint", { { 41000, "7" }, { 41000, "7; 8" } }, {}, {} },
        PointCase { "TwoPickIntersectionNeedsBothPicks", { { 41041, "1 2" }, { 41041, "1 2 3 4" } },
            {}, { { 1, 2, 0 } } }),
    [](const ::testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

// Far more points than the old 200-point block held all reach the command.
TEST_F(CommandParameters, SuppliedPointsHaveNoFixedLimit)
{
    // Each point has its own x, so no two neighbours are equal.
    for (int i = 0; i < 450; ++i)
        app->AddPointParameter(41000, (std::to_string(i) + " 0").c_str());
    ASSERT_EQ(Start(kLine), 1);
    EXPECT_EQ(doc.GetInputPointCount(), 450);
    // A single Enter ends the command, however many points were supplied.
    EXPECT_EQ(frame.posted, std::vector<WORD> { kEnter });
}

TEST_F(CommandParameters, ThreeSuppliedPointsFinishALineAtOnce)
{
    for (const char* point : { "0 0", "10 0", "10 10" })
        app->AddPointParameter(41000, point);
    ASSERT_EQ(Start(kLine), 1);
    EXPECT_EQ(doc.GetInputPointCount(), 3);
    // The frame only records the Enter, so the three points can still be counted in the document.
    EXPECT_EQ(frame.posted, std::vector<WORD> { kEnter });
    // The start took the points out of the store, so a later start does not receive them again.
    EXPECT_FALSE(app->GetParameterStore().HasPoints());
}

// With 41048 the Line waits for more, the cursor on its last point.
TEST_F(CommandParameters, IncompleteKeepsTheLineOpenOnItsLastPoint)
{
    // The text is empty; giving the parameter at all is what sets the flag.
    app->AddCommandParameter(41048, "");
    for (const char* point : { "0 0", "10 0", "10 10" })
        app->AddPointParameter(41000, point);
    ASSERT_EQ(Start(kLine), 1);
    EXPECT_EQ(doc.GetInputPointCount(), 3);
    // No Enter is posted, so the Line goes on collecting points after the three supplied.
    EXPECT_TRUE(frame.posted.empty());
    // Exactly one move: the cursor goes to the last point, 10,10, without visiting the others.
    ASSERT_EQ(view.cursorMoves.size(), 1u);
    EXPECT_DOUBLE_EQ(view.cursorMoves[0].x, 10.0);
    EXPECT_DOUBLE_EQ(view.cursorMoves[0].y, 10.0);
    EXPECT_EQ(app->GetIncompleteFlag(), 1);

    // The next program values clear it again.
    app->AddCommandParameter(41001, "1 1 1");
    ASSERT_EQ(Start(kLine), 1);
    EXPECT_EQ(app->GetIncompleteFlag(), 0);
}

TEST_F(CommandParameters, FileCommandsTakeTheExpandedPath)
{
    app->AddCommandParameter(41037, "*/plans/a.tsy");
    ASSERT_EQ(Start(10123), 1);
    std::string path;
    ASSERT_TRUE(doc.GetCommandFilePath(path));
    // The leading "*" gives way to the program directory and the rest of the path is kept. The
    // file is not created by the test, so only the path's text is compared.
    EXPECT_EQ(path, std::string(app->GetProgramDirectory().GetString()) + "/plans/a.tsy");
    // The name as given stays beside the expanded path.
    EXPECT_EQ(std::string(app->GetParameterFileName().GetString()), "*/plans/a.tsy");
}

// An automation call registers its parameter object and starts its command
// (source 0x80), as the document's Command method does.
class AutomationParameters : public CommandParameters {
protected:
    // Replaces the macro source set by the frame, so each start in these tests counts as
    // automation.
    AutomationParameters() { frame.code = 0x80; }
    int StartByAutomation(WORD id)
    {
        // Registered anew before each start, because a start may drop the application's pointer to
        // the object. The object itself belongs to the fixture and keeps its values from one start
        // to the next.
        app->SetAutomationParameter(&parameter);
        return app->StartCommand(doc, id, 0x4000);
    }
    CAutoParameter parameter;
};

TEST_F(AutomationParameters, RadiusInDrawingUnitsShowsInTheRibbonAsGiven)
{
    doc.SetDrawingUnit(25.4);
    parameter.radius.Put(2.0f);
    ASSERT_EQ(StartByAutomation(10306), 1);
    // The value is held as a float and scaled in double: 2 times 25.4 gives 50.8.
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 2.0f * 25.4);
    // Taking a value clears its mark, so the next start does not apply it again.
    EXPECT_FALSE(parameter.radius.set);
    // The cast gives null for a missing or different ribbon, and the assertion below stops the
    // test before it is used.
    auto* ribbon = dynamic_cast<CCircleRadiusRibbon*>(doc.GetCommandRibbon());
    ASSERT_TRUE(ribbon);
    // The ribbon shows the length in drawing units, so 50.8 must come back as 2.
    EXPECT_NEAR(ribbon->m_radius, 2.0, 1e-6);
}

// A value the started command does not take waits for one that does, and
// is then taken once.
TEST_F(AutomationParameters, AValueWaitsForTheCommandThatTakesIt)
{
    parameter.radius.Put(3.0f);
    ASSERT_EQ(StartByAutomation(kLine), 1);
    // The Line takes no radius, so the value must still be marked as set.
    EXPECT_TRUE(parameter.radius.set);
    ASSERT_EQ(StartByAutomation(10306), 1);
    EXPECT_FALSE(parameter.radius.set);
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 3.0 * doc.GetDrawingUnit());

    // A different radius is put in between the starts. Were the old value still waiting, the next
    // start would write three units over the 9.
    app->SetTangentCircleRadius(9.0);
    ASSERT_EQ(StartByAutomation(10306), 1);
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 9.0);
}

TEST_F(AutomationParameters, IncompleteIsSetOnlyByItsValue)
{
    parameter.incomplete.Put(TRUE);
    ASSERT_EQ(StartByAutomation(kLine), 1);
    EXPECT_EQ(app->GetIncompleteFlag(), 1);
    // The same object is registered again, but its value has been used, so this start sets the
    // flag back to 0.
    ASSERT_EQ(StartByAutomation(kLine), 1);
    EXPECT_EQ(app->GetIncompleteFlag(), 0);
}

TEST_F(AutomationParameters, TypeListMarksItsThreeDigitTypes)
{
    // Read in groups of three digits: "005" and "017" mark types 5 and 17, and the rest of the
    // mask stays clear.
    parameter.list.Put("005017");
    ASSERT_EQ(StartByAutomation(10122), 1);
    for (int type = 0; type < CCommandSettings::kTypeMaskSize; ++type)
        EXPECT_EQ(app->GetCommandSettings().GetTypeMaskByte(type), type == 5 || type == 17) << type;
}

TEST_F(AutomationParameters, TypeListsThatAreNoGroupsOfThreeMarkNothing)
{
    // The first three have lengths that are no multiple of three or are empty, and mark nothing.
    // "100099" does split evenly, into 100 and 099, and just one of the two marks a type.
    for (const char* list : { "5,12", "", "0001", "100099" }) {
        parameter.list.Put(list);
        ASSERT_EQ(StartByAutomation(10122), 1);
        // Adding up the bytes counts the marks, as a marked type holds 1.
        int marked = 0;
        for (int type = 0; type < CCommandSettings::kTypeMaskSize; ++type)
            marked += app->GetCommandSettings().GetTypeMaskByte(type);
        // Compared as a std::string, so the characters decide and not the pointers.
        EXPECT_EQ(marked, list == std::string("100099") ? 1 : 0) << list;
    }
}

TEST_F(AutomationParameters, UnitsTakesTheDistanceRoundedAsText)
{
    // 2.6 is rounded, not cut, to 3. The command receives it as text in the place where file
    // commands keep their path.
    parameter.distance.Put(2.6f);
    ASSERT_EQ(StartByAutomation(10137), 1);
    std::string path;
    ASSERT_TRUE(doc.GetCommandFilePath(path));
    EXPECT_EQ(path, "3");
}

TEST_F(AutomationParameters, TextSizeIsInDrawingUnitsForTextNotForDimensions)
{
    doc.SetDrawingUnit(10.0);
    parameter.textSize.Put(2.0f);
    ASSERT_EQ(StartByAutomation(10110), 1);
    EXPECT_DOUBLE_EQ(app->GetTextSize(), 20.0);
    // Put again because the Text start has used up the first value. The same 2 gives 20 for text,
    // scaled by the unit of 10, and stays 2 for dimensions.
    parameter.textSize.Put(2.0f);
    ASSERT_EQ(StartByAutomation(10120), 1);
    EXPECT_DOUBLE_EQ(app->GetDimTextSize(), 2.0);
}

// Polygon takes its orientation from automation as the parameter path
// gives it.
TEST_F(AutomationParameters, PolygonTakesSidesAndOrientation)
{
    parameter.nSide.Put(short(9));
    parameter.orientation.Put(TRUE);
    // One start takes both values, and the orientation given as TRUE is stored as 1.
    ASSERT_EQ(StartByAutomation(10077), 1);
    EXPECT_EQ(app->GetPolygonSides(), 9);
    EXPECT_EQ(app->GetPolygonOrientation(), 1);
    EXPECT_FALSE(parameter.orientation.set);
}

// The start that takes the supplied points lets the object go: a later
// automation start applies nothing of it.
TEST_F(AutomationParameters, TheStartLetsTheObjectGo)
{
    // No value and no point is given, so letting go of the object does not depend on there being
    // something to apply.
    ASSERT_EQ(StartByAutomation(kLine), 1);
    EXPECT_EQ(app->GetAutomationParameter(), nullptr);
}

} // namespace
