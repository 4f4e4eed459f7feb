// The text forms of setting values, read and written the same way whatever
// the user's locale (a decimal point, never a comma).
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

// A range with open or closed ends.
struct RealRange {
    double low = 0.0;
    double high = 0.0;
    bool lowOpen = false;
    bool highOpen = false;
    bool Contains(double value) const
    {
        const bool aboveLow = lowOpen ? value > low : value >= low;
        const bool belowHigh = highOpen ? value < high : value <= high;
        return aboveLow && belowHigh;
    }
};

// The leading decimal number of the text after blanks, 0 when there is none.
double ParseLeadingReal(const char* text);
// Scans up to `count` numbers separated by blanks, as "%lf %lf" does; returns
// how many converted.
int ScanReals(const char* text, double* values, int count);

// An empty text keeps the value; any other gives its leading number.
void ReadPlainReal(const CString& text, double& value);
// Taken only when the text scans as a number inside the range.
void ReadRangedReal(const CString& text, const RealRange& range, double& value);
// "red green blue", exactly three numbers each 0..255, to a palette-relative
// colour; anything else leaves the colour.
void ReadColorText(const CString& text, COLORREF& color);
CString FormatColorText(COLORREF color);

// "%.<decimals>f" and "%e".
CString FormatFixed(double value, int decimals);
CString FormatExponent(double value);
