// Numbers as the fields write and read them, whatever the locale.
#include "geometry/numeric_expression.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

bool ScanNumber(std::string_view text, double* value, size_t* used)
{
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    bool negative = false;
    // from_chars accepts no '+', so the sign is taken here. The digit test then sees what follows
    // it and refuses a second sign.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // from_chars would also take "inf" and "nan"; a field wants digits.
    if (pos >= text.size()
        || !(std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.'))
        return false;
    double parsed = 0.0;
    const char* first = text.data() + pos;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), parsed);
    if (error != std::errc() || !std::isfinite(parsed))
        return false;
    *value = negative ? -parsed : parsed;
    // Counted from the start of the text, so skipped blanks and the sign are included: "  -2.5mm"
    // gives 6. On failure neither output is written.
    if (used)
        *used = size_t(end - text.data());
    return true;
}

std::string FormatScientific(double value, int decimals)
{
    // Sign, leading digit, point and a three-digit exponent take 8 characters, which leaves room
    // for 56 decimals; a text that does not fit comes back as "0".
    char buffer[64];
    const auto [end, error] = std::to_chars(
        buffer, buffer + sizeof buffer, value, std::chars_format::scientific, decimals);
    if (error != std::errc())
        return "0";
    return std::string(buffer, end);
}
