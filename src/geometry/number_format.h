// The texts of the numbers the user sees: lengths in the program's length
// notations, angles in its angle notations, areas, and the field codes of
// attribute texts that stand for a measured length or area. Every text is
// written with a decimal point, whatever the user's locale.
#pragma once

#include "geometry/point3d.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Precision codes: the application's number ("CoordPrec") and angle
// ("AnglePrec") precision settings. Any other precision is a number of
// decimals; a negative one rounds to tens, hundreds and so on.
constexpr int kLengthPrecision = 256;
constexpr int kAnglePrecision = 512;
// More decimals than a double holds are shown as this many.
constexpr int kMostDecimals = 15;

// Length notation codes.
constexpr int kLengthDecimal = 0;
constexpr int kLengthFraction = 1; // a whole number and a power-of-two fraction
constexpr int kLengthFeetDecimalInches = 2;
constexpr int kLengthFeetFractionInches = 3;

// Angle notation codes. A negative code c is |c| - 1 (at most 3) without
// the compass turn.
constexpr int kAngleDegrees = 0;
constexpr int kAngleGrads = 1;
constexpr int kAngleRadians = 2;
constexpr int kAngleDegreesMinutesSeconds = 3;
constexpr int kAngleBearing = 4;

// The decimals a precision stands for: the codes resolved through the
// application's settings, and at most kMostDecimals.
int PrecisionDecimals(int precision);

// The value right-aligned in at least `width` characters ("%*.*lf"); a
// negative width aligns it left. Negative decimals round to a multiple of
// 10^-decimals and show no decimals: (1234.5, 1, -2) is "1200".
std::string FormatNumber(double value, int width, int decimals);

// Degrees, minutes and seconds: whole degrees, the degree sign, whole
// minutes, "'", the seconds with `decimals` (at least two characters) and
// "\"". Seconds that round to 60 carry into the minutes, and 60 minutes into
// the degrees: 30.5 is 30°30'00".
std::string FormatDMS(double degrees, int decimals);

// A direction (degrees counter-clockwise from east) as a bearing from north
// or south towards east or west: 45 is N 45°0'00" E, 200 is S 70°0'00" W.
// Empty outside [0, 360).
std::string FormatBearing(double degrees, int decimals);

// An angle in degrees of the mathematical convention in angle notation
// `code`. With the "GeographicAngle" setting, codes 0 to 3 show it clockwise
// from north (450 minus the angle). The angle is brought into [0, 360) by
// one turn at most.
std::string FormatAngle(double degrees, int code, int decimals);
// A text FormatAngle wrote, in the forms the angle reader takes (ParseAngle
// with compass letters): the degree sign, the minute and the second marks
// become D, M and S, the radian suffix R and the grad suffix G.
std::string AngleTextToRead(std::string_view shown);

// The value with the precision's decimals less trailing zeros ("12.5", not
// "12.500"; "3", not "3."). The number precision code shows at least two
// decimals before trimming, the angle precision code at least one. A value
// that comes out as "-0" is "0".
std::string FormatValueTrimmed(double value, int precision);

// A length (in the user's unit) in length notation `code`: decimal; a whole
// number and a fraction of denominator 2^precision ("2 3/8"); feet and
// decimal inches; feet, inches and a fraction (the value in feet: 5.5 is
// 5' 6"). The "DashBeforeFraction" and "DashAfterFeet" settings put a dash in
// place of the blank before a fraction and after the feet. The sign is kept.
std::string FormatDimensionNumber(double value, int code, int precision);

// Inserts `c` before the `position`-th character (1-based); 0 and nothing
// changed when the position is not in the text, else 1.
int InsertCharAt(std::string& text, char c, int position);

// Replaces the first "{LENGTH}" of an attribute text (any letter case) by the
// distance between the first two points and, with more than two points, the
// first "{AREA}" by the area of the outline through them (closed when the last
// point is not the first), both in the units of the current drawing, the area
// in acres when the application's area-in-acres option is on. The text grows
// as it needs; the points are not changed.
void ExpandTextFieldCodes(std::string& text, std::span<const CPoint3D> points);

// The value as a 16.16 fixed-point number: times 65536, truncated towards
// zero; values beyond the range of 32 bits give its nearest end, NaN gives 0.
std::int32_t DoubleToFixed16(double value);
