// Number-list parsing with the C library's conversions in the "C" locale.
#include "geometry/number_lists.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

constexpr int kLineLimit = 259;

// Qt sets the user's locale at start-up; drawing files and command lines
// always write '.' as the decimal point.
locale_t ClassicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

double ToDouble(const char* piece)
{
    return strtod_l(piece, nullptr, ClassicLocale());
}

// Out-of-range values become infinities rather than an undefined conversion.
float ToFloat(const char* piece)
{
    const double value = ToDouble(piece);
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return float(value);
}

int ToInt(const char* piece)
{
    const long value = strtol_l(piece, nullptr, 10, ClassicLocale());
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// Splits the line in a work copy and hands each piece to `take` until it
// answers false.
template <typename Take> void ForEachPiece(const char* text, Take take)
{
    if (!text)
        return;
    char work[kLineLimit + 1];
    const std::size_t length = strnlen(text, kLineLimit);
    std::memcpy(work, text, length);
    work[length] = '\0';
    if (char* comment = std::strchr(work, ';'))
        *comment = '\0';
    char* rest = nullptr;
    for (char* piece = strtok_r(work, " ,", &rest); piece; piece = strtok_r(nullptr, " ,", &rest)) {
        if (!take(piece))
            return;
    }
}

// A zero that the piece does not spell as one ends a checked list.
bool EndsList(const char* piece, double value)
{
    // Pieces are never empty, so piece[1] is at worst the terminator.
    return value == 0.0 && piece[0] != '0' && piece[1] != '0';
}

template <typename T, typename Convert>
int Parse(const char* text, std::span<T> values, Convert convert, bool checked)
{
    std::size_t count = 0;
    ForEachPiece(text, [&](const char* piece) {
        if (count == values.size())
            return false;
        const T value = T(convert(piece));
        values[count] = value;
        if (checked && EndsList(piece, double(value)))
            return false;
        ++count;
        return true;
    });
    return int(count);
}

} // namespace

int ParseNumberList(const char* text, std::span<double> values)
{
    return Parse(text, values, ToDouble, false);
}

int ParseIntList(const char* text, std::span<int> values)
{
    return Parse(text, values, ToInt, false);
}

int ParseFloatList(const char* text, std::span<float> values)
{
    return Parse(text, values, ToFloat, false);
}

int ParseNumberListChecked(const char* text, std::span<double> values)
{
    return Parse(text, values, ToDouble, true);
}

int ParseIntListChecked(const char* text, std::span<int> values)
{
    return Parse(text, values, ToInt, true);
}
