// The dimension style string: the text every dimension entity stores. Header
// codes (one byte each, value + 40), a "+" for most kinds, "000" and the
// tolerance text size in hundredths, then sections each opened by a control
// byte (1 prefix, 2 suffix, 3 upper deviation, 4 tolerance, 5 alignment
// letter, 6 fixed extension lines, 7 extension gap), and last the font tag
// (byte 20). One writer and one reader serve every kind and the pick-ups of
// dimension settings.
#pragma once

#include "platform/cstring.h"

#include <array>

// Kinds are the entity type codes written as letters.
inline constexpr char kDimAngularKind = 'J'; // 74
inline constexpr char kDimLinearKind = 'K'; // 75
inline constexpr char kDimRadialKind = 'L'; // 76, radius and diameter
inline constexpr char kDimArcKind = 'M'; // 77
inline constexpr char kDimRadiusProgressiveKind = 'N'; // 78
inline constexpr char kDimProgressiveKind = 'O'; // 79
inline constexpr char kDimChamferKind = 'P'; // 80
inline constexpr char kDimCoordinateKind = 'Q'; // 81

// The byte that starts the font tag; the section marks are 1 to 7.
inline constexpr char kDimFontMark = 0x14;
// What the working buffer of the engine holds, terminator excluded.
inline constexpr int kDimTextBytes = 255;
// Precisions the number formatter is given.
inline constexpr int kDimMinPrecision = -7;
inline constexpr int kDimMaxPrecision = 15;

int ClampDimPrecision(int precision);

// Everything a writer puts into a style string.
struct DimStyleFields {
    // The header codes of the kind, in order: 12 for 'K', 5 for the others.
    std::array<int, 12> codes {};
    double tolerSize = 0.0;
    // Written when not empty; the prefix of 'L' and the suffix of 'P' always.
    CString prefix;
    CString suffix;
    // Tolerance type 1: the plus-minus text and the symmetric text; 2: upper
    // and lower deviation; other types write no tolerance.
    int tolerType = 0;
    CString plusMinus;
    CString toler1;
    CString tolerUpper;
    CString tolerLower;
    int align = 0;
    int extType = 1;
    double extGap = 0.0;
};

// What a reader takes back out of a style string (the font tag already cut).
struct DimStyleRead {
    std::array<int, 12> codes {};
    int codeCount = 0;
    double tolerSize = 0.0;
    int align = 0;
    CString prefix;
    CString suffix;
    CString upper; // section 3
    CString tolerance; // section 4
    int precision = 0;
    int arrowType = 0;
    int format = 0;
    // Bit n set: section n was there (an empty text may still be one).
    int found = 0;
    // The three size digits were all there.
    bool hasTolerSize = false;
};

// Number of header codes of a kind (0 for a letter that is no kind).
int DimHeaderCodes(char kind);
// Where the tolerance size digits start: 16 for 'K', 8 for 'O' and 'N', 9
// for the other kinds.
int DimTolerSizeDigits(char kind);

// The style string of `kind` without its font tag. Section texts lose the
// bytes that would read as section marks; the string is kept within the
// engine's buffer, cut between characters.
CString WriteDimStyle(char kind, const DimStyleFields& fields);

// Reads a style string (anything from the font tag on is ignored). A short
// or garbled string reads as far as it goes: missing codes and digits are 0,
// a missing section is empty, a missing alignment is left.
DimStyleRead ReadDimStyle(char kind, const char* style);

// Removes the bytes 1-7 and 20 from a section text.
CString StripDimMarks(const CString& text);
