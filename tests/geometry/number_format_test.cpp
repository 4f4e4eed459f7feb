// The texts of lengths, angles and areas: a table of values, settings and the
// texts a user sees, worked out by hand (the feet and fractions by counting
// sixteenths), and the field codes of attribute texts measured on outlines.
#include "../support/comma_locale.h"
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "geometry/number_format.h"
#include "geometry/polygon_area.h"
#include "geometry/unit_parsing.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The settings a case changes; the rest keep their built-in values.
struct Settings {
    // When set, angles are shown the geographic way, where the direction 0 reads as 90 degrees.
    bool geographic = false;
    bool dashes = false; // both the dash before a fraction and after the feet
    // Takes effect where a case passes kLengthPrecision instead of a number of decimals.
    int numberPrecision = 2;
    // Takes effect where a case passes kAnglePrecision. FormatValueTrimmed raises it to at least
    // one decimal, so 2.26 gives 2.3 with the 0 set here.
    int anglePrecision = 0;
};

struct FormatCase {
    const char* name;
    // A function and not a finished text, because the formatter must run after the test has
    // applied the settings. The lambdas capture nothing, which is what lets them convert to this
    // pointer type.
    std::string (*make)();
    const char* expected;
    Settings settings {};
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing case instead
// of its raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr Settings kGeographic { .geographic = true };
constexpr Settings kDashes { .dashes = true };

// Format 0 of FormatDimensionNumber is decimal, 1 fractions, 2 feet with decimal inches, 3 feet
// with fractional inches. For fractions the precision is a power of two: 4 means sixteenths, so
// 2.375 is 2 6/16, reduced to 2 3/8. In feet, 1.5625 leaves 0.5625 * 12 = 6.75 inches, hence 1' 6
// 3/4". Rounding must carry: 1.9999 feet becomes 2' 0", not 1' 12". Bearings count from north or
// south: 120 is 30 past north, N 30° W. A negative width aligns left, and negative decimals round
// to tens or hundreds.
const FormatCase kCases[] = {
    // Plain numbers.
    { "number_to_hundreds", [] { return FormatNumber(1234.5, 1, -2); }, "1200" },
    { "number_whole", [] { return FormatNumber(2.0, 1, 0); }, "2" },
    { "number_one_decimal", [] { return FormatNumber(2.5, 1, 1); }, "2.5" },
    { "number_right_aligned", [] { return FormatNumber(1.5, 6, 1); }, "   1.5" },
    { "number_left_aligned", [] { return FormatNumber(1.5, -6, 1); }, "1.5   " },
    { "number_precision_setting", [] { return FormatNumber(2.0, 1, kLengthPrecision); }, "2.000",
        { .numberPrecision = 3 } },
    { "number_precision_capped", [] { return FormatNumber(0.1, 1, 40); }, "0.100000000000000" },
    { "number_rounded_past_every_double", [] { return FormatNumber(5.0, 1, -400); }, "0" },
    // Degrees, minutes and seconds: the seconds take two places at least.
    { "dms_half_degree", [] { return FormatDMS(30.5, 0); }, "30°30'00\"" },
    { "dms_seconds_carry_into_degrees", [] { return FormatDMS(29.99999999, 0); }, "30°0'00\"" },
    { "dms_seconds_with_decimals", [] { return FormatDMS(10.25125, 2); }, "10°15'4.50\"" },
    { "dms_negative_under_a_degree", [] { return FormatDMS(-0.5, 0); }, "0°-30'00\"" },
    // Bearings in each quarter.
    { "bearing_north_east", [] { return FormatBearing(45.0, 0); }, "N 45°0'00\" E" },
    { "bearing_north_west", [] { return FormatBearing(120.0, 0); }, "N 30°0'00\" W" },
    { "bearing_south_west", [] { return FormatBearing(200.0, 0); }, "S 70°0'00\" W" },
    { "bearing_south_east", [] { return FormatBearing(300.0, 0); }, "S 30°0'00\" E" },
    { "bearing_past_a_turn", [] { return FormatBearing(400.0, 0); }, "" },
    // Angles in each notation.
    { "angle_degrees", [] { return FormatAngle(45.0, 0, 1); }, "45.0°" },
    { "angle_grads", [] { return FormatAngle(45.0, 1, 1); }, "50.0g" },
    { "angle_radians", [] { return FormatAngle(22.5, 2, 3); }, "0.393rad" },
    { "angle_dms", [] { return FormatAngle(45.5125, 3, 0); }, "45°30'45\"" },
    { "angle_bearing", [] { return FormatAngle(135.0, 4, 0); }, "N 45°0'00\" W" },
    { "angle_negative_turned_once", [] { return FormatAngle(-90.0, 0, 0); }, "270°" },
    { "angle_precision_setting", [] { return FormatAngle(45.0, 0, kAnglePrecision); }, "45.00°",
        { .anglePrecision = 2 } },
    { "angle_geographic_east", [] { return FormatAngle(0.0, 0, 0); }, "90°", kGeographic },
    { "angle_geographic_bearing_not_turned", [] { return FormatAngle(0.0, 4, 0); }, "N 90°0'00\" E",
        kGeographic },
    { "angle_negative_code_not_turned", [] { return FormatAngle(0.0, -1, 0); }, "0°", kGeographic },
    { "angle_negative_code_at_most_dms", [] { return FormatAngle(135.0, -5, 0); }, "135°0'00\"" },
    // Trimmed values.
    { "trimmed_decimals", [] { return FormatValueTrimmed(12.5, 3); }, "12.5" },
    { "trimmed_whole", [] { return FormatValueTrimmed(1500.0, 0); }, "1500" },
    { "trimmed_number_precision_at_least_two",
        [] { return FormatValueTrimmed(3.456, kLengthPrecision); }, "3.46",
        { .numberPrecision = 0 } },
    { "trimmed_angle_precision_at_least_one",
        [] { return FormatValueTrimmed(2.26, kAnglePrecision); }, "2.3" },
    { "trimmed_no_negative_zero", [] { return FormatValueTrimmed(-0.001, 2); }, "0" },
    // Lengths: decimal and fractions.
    { "length_decimal", [] { return FormatDimensionNumber(18.75, 0, 3); }, "18.750" },
    { "length_decimal_negative", [] { return FormatDimensionNumber(-18.75, 0, 1); }, "-18.8" },
    { "fraction_two_and_three_eighths", [] { return FormatDimensionNumber(2.375, 1, 4); },
        "2 3/8" },
    { "fraction_dash_before", [] { return FormatDimensionNumber(2.375, 1, 4); }, "2-3/8", kDashes },
    { "fraction_negative_without_whole", [] { return FormatDimensionNumber(-0.375, 1, 3); },
        "-3/8" },
    { "fraction_rounds_up_to_whole", [] { return FormatDimensionNumber(0.9999, 1, 2); }, "1" },
    { "fraction_only", [] { return FormatDimensionNumber(0.5, 1, 4); }, "1/2" },
    { "fraction_zero", [] { return FormatDimensionNumber(0.0, 1, 4); }, "0" },
    { "fraction_tiny_negative_is_zero", [] { return FormatDimensionNumber(-0.001, 1, 2); }, "0" },
    { "fraction_precision_below_one_is_decimal", [] { return FormatDimensionNumber(18.25, 1, -1); },
        "20" },
    { "fraction_precision_capped", [] { return FormatDimensionNumber(0.3, 1, 40); }, "4915/16384" },
    // Feet and inches (the value in feet).
    { "feet_inches", [] { return FormatDimensionNumber(5.5, 3, 4); }, "5' 6\"" },
    { "feet_inches_dash_after_feet", [] { return FormatDimensionNumber(5.5, 3, 4); }, "5'-6\"",
        kDashes },
    { "feet_inches_fraction", [] { return FormatDimensionNumber(1.5625, 3, 4); }, "1' 6 3/4\"" },
    { "feet_inches_fraction_dashes", [] { return FormatDimensionNumber(1.5625, 3, 4); },
        "1'-6-3/4\"", kDashes },
    { "feet_decimal_inches", [] { return FormatDimensionNumber(18.75, 2, 3); }, "18' 9.000\"" },
    { "feet_inches_no_whole_inch", [] { return FormatDimensionNumber(0.0625, 3, 4); }, "3/4\"" },
    { "feet_inches_whole_feet", [] { return FormatDimensionNumber(2.0, 3, 4); }, "2' 0\"" },
    { "feet_inches_round_up_into_the_feet", [] { return FormatDimensionNumber(1.9999, 3, 4); },
        "2' 0\"" },
    { "feet_inches_negative", [] { return FormatDimensionNumber(-5.5, 3, 4); }, "-5' 6\"" },
    { "feet_inches_precision_capped",
        [] { return FormatDimensionNumber((6.0 + 1.0 / 32768.0) / 12.0, 3, 40); }, "6 1/32768\"" },
};

class FormatTable : public ::testing::TestWithParam<FormatCase> { };

// The formatters take no settings as arguments and read them from the application context, so the
// context must exist and be filled before make() is called.
TEST_P(FormatTable, Writes)
{
    const FormatCase& c = GetParam();
    TestAppContext app;
    // The setter asks for the mathematical convention, the opposite of the geographic flag, hence
    // the inversion.
    app.SetMathematicalAngle(c.settings.geographic ? 0 : 1);
    app.dashBeforeFraction = c.settings.dashes ? 1 : 0;
    app.dashAfterFeet = c.settings.dashes ? 1 : 0;
    app.coordPrec = c.settings.numberPrecision;
    app.anglePrec = c.settings.anglePrecision;
    EXPECT_EQ(c.make(), c.expected);
}

// GoogleTest builds the test names from these strings, so they must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Notations, FormatTable, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Every angle notation reads back, through the angle reader, as the angle it
// shows (to its decimals).
struct AngleReadCase {
    const char* name;
    // The notation passed to FormatAngle: 0 degrees, 1 grads, 2 radians, 3 degrees, minutes and
    // seconds, 4 bearing.
    int code;
    // Three decimals leave an error of up to 0.0005 of the unit. In radians that is 0.0286
    // degrees, hence 0.03; in grads it is 0.00045 degrees, hence 0.0006.
    double tolerance; // degrees: what three decimals of the notation hold
};
void PrintTo(const AngleReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class AngleReadBack : public ::testing::TestWithParam<AngleReadCase> { };

TEST_P(AngleReadBack, GivesTheAngleShown)
{
    const AngleReadCase& c = GetParam();
    TestAppContext app;
    // With the mathematical convention the angle is shown as given; in the geographic one the text
    // would stand for a turned angle and not read back as the input.
    app.SetMathematicalAngle(1);
    // One angle from each quarter, the two boundaries 0 and 90, and 359.5, just short of a full
    // turn. Bearings need this spread because their letters change with the quarter.
    for (double degrees : { 0.0, 33.75, 90.0, 141.8, 200.25, 359.5 }) {
        const std::string shown = FormatAngle(degrees, c.code, 3);
        // Starts at a value that is none of the angles tried, so a reader that reports success
        // without storing a result is caught.
        double read = -1.0;
        // The shown text goes through AngleTextToRead before ParseAngle. Stopping here on failure
        // keeps the comparison below from judging a value that was not read.
        ASSERT_TRUE(ParseAngle(AngleTextToRead(shown), &read, kParseCompass))
            << shown << " as " << AngleTextToRead(shown);
        EXPECT_NEAR(read, degrees, c.tolerance) << shown;
    }
    // What is no angle stays so.
    double read = 0.0;
    EXPECT_FALSE(ParseAngle(AngleTextToRead("abc"), &read, kParseCompass));
}

INSTANTIATE_TEST_SUITE_P(Notations, AngleReadBack,
    ::testing::Values(AngleReadCase { "Degrees", 0, 0.0006 }, AngleReadCase { "Grads", 1, 0.0006 },
        AngleReadCase { "Radians", 2, 0.03 }, AngleReadCase { "DegreesMinutesSeconds", 3, 0.0001 },
        AngleReadCase { "Bearing", 4, 0.0001 }),
    [](const auto& info) { return std::string(info.param.name); });

// The value a text reads back as.
double ReadBack(const std::string& text)
{
    double value = 0.0;
    // from_chars ignores the locale and stops at the first character that does not belong to a
    // number, so a text such as 5' 6" yields its feet. If nothing can be read, the value stays 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

TEST(FormatNumber, AHugeValueComesWholeWithAllItsDigits)
{
    TestAppContext app;
    // 1e300 has 301 digits before the point, far more than a small fixed buffer holds. The length
    // shows that nothing was cut, and reading back shows that the digits are right.
    const std::string text = FormatNumber(1e300, 1, 2);
    EXPECT_EQ(text.size(), 304u); // 301 digits, the point and two decimals
    EXPECT_EQ(ReadBack(text), 1e300);
    const std::string length = FormatDimensionNumber(-1e300, 0, 20);
    // Sign, digits, point and decimals. The 20 decimals asked for are capped at 15.
    EXPECT_EQ(length.size(), 1u + 301u + 1u + 15u);
    EXPECT_EQ(ReadBack(length), -1e300);
    const std::string feet = FormatDimensionNumber(1e300, 3, 4);
    // At this size a double has no fractional part left, so the inches must be a plain 0.
    EXPECT_EQ(feet.substr(feet.size() - 4), "' 0\"");
    EXPECT_EQ(ReadBack(feet), 1e300);
}

// Splitting into feet, inches and fractions cannot work here, since infinity less its whole part
// is NaN. The bare word must come out, without inch marks and with the sign of negative infinity
// kept.
TEST(FormatDimensionNumber, NotANumberOrInfinityIsShownNotCut)
{
    TestAppContext app;
    EXPECT_EQ(FormatDimensionNumber(std::numeric_limits<double>::infinity(), 3, 4), "inf");
    EXPECT_EQ(FormatDimensionNumber(-std::numeric_limits<double>::infinity(), 1, 4), "-inf");
    EXPECT_EQ(FormatDimensionNumber(std::nan(""), 1, 4), "nan");
}

TEST(FormatDimensionNumber, WritesADecimalPointUnderACommaLocale)
{
    TestAppContext app;
    // A named object lasts until the end of the test; a temporary would be gone before the
    // formatters ran.
    const test_support::CommaLocale comma;
    // Without this the checks below could pass under a locale that writes a point anyway, and
    // would prove nothing.
    ASSERT_TRUE(comma.IsSet());
    EXPECT_EQ(FormatDimensionNumber(2.5, 0, 2), "2.50");
    EXPECT_EQ(FormatAngle(22.5, 2, 3), "0.393rad");
}

// Positions count from 1 and name the character that the new one is put in front of. The return
// value is the number of characters inserted, 1 or 0.
TEST(InsertCharAt, InsertsOnlyInsideTheText)
{
    std::string text = "abc";
    EXPECT_EQ(InsertCharAt(text, '-', 1), 1);
    EXPECT_EQ(text, "-abc");
    // The text is now four long, so position 4 is its last character and the plus lands before the
    // c.
    EXPECT_EQ(InsertCharAt(text, '+', 4), 1);
    EXPECT_EQ(text, "-ab+c");
    // The text has five characters, and one past the end is refused: this function cannot append.
    // Refused calls leave the text unchanged.
    EXPECT_EQ(InsertCharAt(text, '!', 6), 0);
    EXPECT_EQ(InsertCharAt(text, '!', 0), 0);
    EXPECT_EQ(InsertCharAt(text, '!', -3), 0);
    EXPECT_EQ(text, "-ab+c");
    std::string empty;
    // An empty text has no character to insert before, so even position 1 is refused.
    EXPECT_EQ(InsertCharAt(empty, '-', 1), 0);
    EXPECT_EQ(empty, "");
}

TEST(DoubleToFixed16, TruncatesTowardsZeroAndKeepsToThirtyTwoBits)
{
    // The unit is 1/65536, so -0.5 becomes -32768 and 1.5 becomes 98304.
    EXPECT_EQ(DoubleToFixed16(-0.5), -32768);
    EXPECT_EQ(DoubleToFixed16(1.5), 98304);
    // Truncation gives -1 where rounding down would give -2, and the next line gives 1 where
    // rounding to nearest would give 2.
    EXPECT_EQ(DoubleToFixed16(-1.5 / 65536.0), -1);
    EXPECT_EQ(DoubleToFixed16(1.9 / 65536.0), 1);
    // 1e10 * 65536 is far beyond 32 bits. Converting such a double, or NaN, straight to an integer
    // is undefined in C++, so the limits and 0 have to be chosen before the conversion.
    EXPECT_EQ(DoubleToFixed16(1e10), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(DoubleToFixed16(-1e10), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(DoubleToFixed16(std::nan("")), 0);
}

std::vector<CPoint3D> Square(double x, double y, double side, bool clockwise)
{
    // The outline is closed: the first corner is repeated as the fifth point, the form PolygonArea
    // expects.
    std::vector<CPoint3D> points { { x, y, 0 }, { x + side, y, 0 }, { x + side, y + side, 0 },
        { x, y + side, 0 }, { x, y, 0 } };
    // Exchanging the second and fourth corners reverses the direction while the start and closing
    // point stay in place.
    if (clockwise)
        std::swap(points[1], points[3]);
    return points;
}

struct TriangleCase {
    double x1, y1, x2, y2, x3, y3;
    double area;
};

// Half the cross product, whichever way round; nothing for points on a line.
TEST(TriangleArea, IsHalfTheCrossProductEitherWayRound)
{
    // For (0, 0), (4, 0), (0, 3) the cross product is 4 * 3 = 12 and the area 6. The last two rows
    // have no area: three points on a diagonal, and one point three times.
    const TriangleCase cases[] = {
        { 0, 0, 4, 0, 0, 3, 6.0 },
        { 0, 0, 0, 3, 4, 0, 6.0 },
        { 1, 1, 5, 1, 3, 4, 6.0 },
        { -2, -1, 2, -1, 0, 5, 12.0 },
        { 0, 0, 1, 1, 2, 2, 0.0 },
        { 3, 3, 3, 3, 3, 3, 0.0 },
    };
    for (const TriangleCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " " << c.x3 << "," << c.y3);
        EXPECT_DOUBLE_EQ(TriangleArea(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3), c.area);
        // Starting from another corner keeps the direction; the line after this one reverses it,
        // which flips the sign of the cross product but must not show in the area.
        EXPECT_DOUBLE_EQ(TriangleArea(c.x2, c.y2, c.x3, c.y3, c.x1, c.y1), c.area);
        EXPECT_DOUBLE_EQ(TriangleArea(c.x3, c.y3, c.x2, c.y2, c.x1, c.y1), c.area);
    }
}

TEST(PolygonArea, IsTheSameEitherWayRoundAndFarFromTheOrigin)
{
    EXPECT_DOUBLE_EQ(PolygonArea(Square(0, 0, 100, false)), 10000.0);
    EXPECT_DOUBLE_EQ(PolygonArea(Square(0, 0, 100, true)), 10000.0);
    // Coordinates of 1e9 multiply to 1e18, where a double keeps no unit; the
    // fan works on differences and keeps the exact area.
    EXPECT_DOUBLE_EQ(PolygonArea(Square(1e9, 1e9, 3, false)), 9.0);
    // An L of three unit squares, not convex.
    const std::vector<CPoint3D> ell { { 0, 0, 0 }, { 2, 0, 0 }, { 2, 1, 0 }, { 1, 1, 0 },
        { 1, 2, 0 }, { 0, 2, 0 }, { 0, 0, 0 } };
    EXPECT_DOUBLE_EQ(PolygonArea(ell), 3.0);
}

TEST(PolygonArea, CountsTheOppositeLoopOfAFigureEightAgainstTheOther)
{
    // The path crosses itself at (1, 1) and makes two triangles of area 1 that run in opposite
    // directions. The signed parts cancel, so the sign may be dropped from the total but not from
    // the single triangles.
    const std::vector<CPoint3D> bowTie { { 0, 0, 0 }, { 2, 2, 0 }, { 2, 0, 0 }, { 0, 2, 0 },
        { 0, 0, 0 } };
    EXPECT_DOUBLE_EQ(PolygonArea(bowTie), 0.0);
}

TEST(PolygonArea, NeedsThreePointsAndNeverReadsTheClosingOne)
{
    EXPECT_EQ(PolygonArea({}), 0.0);
    const std::vector<CPoint3D> two { { 0, 0, 0 }, { 5, 5, 0 } };
    EXPECT_EQ(PolygonArea(two), 0.0);
    // The last point stands for the first, whatever it holds.
    std::vector<CPoint3D> square = Square(0, 0, 10, false);
    // Moves the closing point far away, and the area stays 100. The reverse also holds: an outline
    // passed without its closing point would lose its last corner.
    square.back() = { 1e6, -1e6, 0 };
    EXPECT_DOUBLE_EQ(PolygonArea(square), 100.0);
}

// GoogleTest builds a new fixture for each test, so formats, precision and units changed in one do
// not carry over to the next.
class FieldCodes : public ::testing::Test {
protected:
    // The field codes take their unit from the current view, so the view is attached before the
    // test body runs.
    void SetUp() override { app.currentView = &view; }

    TestAppContext app;
    TestViewPort view;
};

TEST_F(FieldCodes, LengthOfTheFirstTwoPointsInTheCoordinateFormat)
{
    // A 3-4-5 triangle: the distance between the two points is exactly 5.
    const std::vector<CPoint3D> points { { 0, 0, 0 }, { 3, 4, 0 } };
    std::string text = "{LENGTH}";
    ExpandTextFieldCodes(text, points);
    EXPECT_EQ(text, "5.00");

    // In feet and inches, once, in any letter case, the area left for
    // outlines of more than two points.
    app.coordFormat = 3;
    // In the feet format this is a power of two and not a number of decimals: inches to the
    // sixteenth.
    app.coordPrec = 4;
    const std::vector<CPoint3D> feet { { 0, 0, 0 }, { 5.5, 0, 0 } };
    text = "Run {Length} of {LENGTH}, {AREA}";
    ExpandTextFieldCodes(text, feet);
    // The first length code is replaced and the second one stays, as does the area code, since two
    // points enclose nothing.
    EXPECT_EQ(text, "Run 5' 6\" of {LENGTH}, {AREA}");
}

TEST_F(FieldCodes, AreaOfAHundredFootSquareInAcres)
{
    // Twelve world units to the foot: the square is 1200 units a side.
    view.page.drawingUnit = 12.0;
    app.SetAreaInAcres(1);
    // Given open; the outline is closed on a copy and the caller's points
    // stay as they were.
    const std::vector<CPoint3D> points { { 0, 0, 0 }, { 1200, 0, 0 }, { 1200, 1200, 0 },
        { 0, 1200, 0 } };
    const std::vector<CPoint3D> before = points;
    std::string text = "Lot: {area} acres, front {length}";
    ExpandTextFieldCodes(text, points);
    // The area is 100 * 100 = 10000 square feet, and at 43560 square feet to the acre that is
    // 0.2296. The length is that of the first side, 1200 / 12 = 100.
    EXPECT_EQ(text, "Lot: 0.23 acres, front 100.00");
    ASSERT_EQ(points.size(), before.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE(points[i].x == before[i].x && points[i].y == before[i].y) << i;

    // In square feet the text grows past the code it replaces.
    app.SetAreaInAcres(0);
    text = "{AREA}";
    ExpandTextFieldCodes(text, points);
    // The same outline in square feet, written as a whole number without decimals.
    EXPECT_EQ(text, "10000");
}

// A length needs two points and an area three. With none or one the codes remain in the text, and
// an empty list has to be accepted.
TEST_F(FieldCodes, WithTooFewPointsTheCodesStay)
{
    std::string text = "{LENGTH} {AREA}";
    ExpandTextFieldCodes(text, {});
    EXPECT_EQ(text, "{LENGTH} {AREA}");
    const std::vector<CPoint3D> one { { 1, 1, 0 } };
    ExpandTextFieldCodes(text, one);
    EXPECT_EQ(text, "{LENGTH} {AREA}");
}

} // namespace
