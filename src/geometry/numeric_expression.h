// Arithmetic typed into numeric fields: "[2*3.5]" or "(10+2)/4" instead of a
// plain number. The evaluator knows numbers, + - * /, parentheses and the
// signs in front of a number or a parenthesis; nothing else.
#pragma once

#include <string>
#include <string_view>

// A number written the way the fields write them: locale-free, a decimal
// point, an optional exponent. `used` receives the characters read. False
// when the text does not start (after blanks) with a finite number.
bool ScanNumber(std::string_view text, double* value, size_t* used = nullptr);

// Evaluates one expression; false (and `value` untouched) when the text is
// not exactly one well-formed expression or its value is not finite. Division by zero gives the
// left operand, as the calculator does.
bool EvaluateNumericExpression(std::string_view text, double* value);

// Replaces each bracketed part of `text` by its value printed as "%.15e"
// would print it, then, when the text held a bracket, the whole text by its
// value. A part that does not evaluate ends the conversion: the text keeps
// the part removed, which makes the caller's number reading fail. A value
// that would make the text longer than `maxLength` is not inserted.
void ConvertExpressions(std::string& text, size_t maxLength = 80);

// `value` as "%.15e" prints it, whatever the locale.
std::string FormatScientific(double value, int decimals = 15);
