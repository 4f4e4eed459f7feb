// Splitting a line of numbers: pieces separated by blanks and commas, a ';'
// starting a comment, at most the first 259 characters looked at.
#pragma once

#include <span>

// No line yields more values than this, so arrays of this size never drop any.
inline constexpr int kMaxNumberListValues = 130;

// Each piece is converted as far as it reads as a number (text that is no
// number gives 0) and counted. Values beyond the array's room are dropped;
// the result is the count stored. Numbers are read with '.' as the decimal
// point whatever the user's locale.
int ParseNumberList(const char* text, std::span<double> values);
int ParseIntList(const char* text, std::span<int> values);
int ParseFloatList(const char* text, std::span<float> values);

// The same, but the list ends at the first piece that gives 0 without being
// written as a zero (neither of its first two characters is '0'): that 0 is
// stored behind the counted values (when there is room) and not counted.
int ParseNumberListChecked(const char* text, std::span<double> values);
int ParseIntListChecked(const char* text, std::span<int> values);
