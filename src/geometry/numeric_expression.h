// Numbers as the numeric fields write and read them (their arithmetic is
// CDataConvert's, in the scripting subsystem).
#pragma once

#include <string>
#include <string_view>

// A number written the way the fields write them: locale-free, a decimal
// point, an optional exponent. `used` receives the characters read. False
// when the text does not start (after blanks) with a finite number.
bool ScanNumber(std::string_view text, double* value, size_t* used = nullptr);

// `value` as "%.15e" prints it, whatever the locale.
std::string FormatScientific(double value, int decimals = 15);
