// Reading what the user typed for a length or an angle: plain numbers and
// simple fractions, feet and inches, degrees-minutes-seconds, grads,
// radians, compass letters and bearings.
#pragma once

#include <string>
#include <string_view>

// Flag bits of ParseAngle (the same bits as the numeric fields' flags).
constexpr int kParseFeetInches = 0x02; // "'" and "\"" marks
constexpr int kParseCompass = 0x04; // compass letters, bearings, G and R
constexpr int kParseGradsRadians = 0x08; // G and R only

// A number, or a number and a fraction bar with its divisor ("3/4",
// "3 /4"). False on anything else.
bool ParseNumberWithFraction(std::string_view text, double* value);

// The angle and length forms (see kParse...). Lengths come back in feet,
// angles in degrees of the mathematical convention unless the application
// shows angles geographically (compass letters and bearings are then
// read clockwise from north). False, with `value` at 0 or a partial value,
// on any syntax error.
bool ParseAngle(std::string_view text, double* value, int flags);

// Turns feet-and-inch tokens of an arithmetic expression into numbers so
// that the evaluator can read it: "5'6\"" becomes a sum in feet.
void ExpandFeetInches(std::string& text);
