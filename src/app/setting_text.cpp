// Number and colour texts of the settings files.
#include "app/setting_text.h"

#include "app/krd_app.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace {

// The cast matters because isspace is undefined for negative values, which bytes above 127 can be
// as plain char.
const char* SkipBlanks(const char* text)
{
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

// One number at `text` (after blanks); the end of it, or null when none.
const char* ParseReal(const char* text, double& value)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped first.
    // In return it ignores the locale: the decimal sign is always a point.
    text = SkipBlanks(text);
    const char* start = text;
    if (*start == '+')
        ++start;
    const char* end = start + std::strlen(start);
    const auto [next, error] = std::from_chars(start, end, value);
    return error == std::errc() ? next : nullptr;
}

} // namespace

double ParseLeadingReal(const char* text)
{
    double value = 0.0;
    return text && ParseReal(text, value) ? value : 0.0;
}

int ScanReals(const char* text, double* values, int count)
{
    int converted = 0;
    // Stops at the first failure and leaves the remaining values untouched: "1.5 2 x" with a count
    // of 3 sets two and returns 2.
    while (text && converted < count) {
        text = ParseReal(text, values[converted]);
        if (text)
            ++converted;
    }
    return converted;
}

void ReadPlainReal(const CString& text, double& value)
{
    // Empty text keeps the current value, but other text without a number sets it to 0.
    if (!text.IsEmpty())
        value = ParseLeadingReal(text);
}

void ReadRangedReal(const CString& text, const RealRange& range, double& value)
{
    double scanned = 0.0;
    // Unreadable or out-of-range text keeps the current value; nothing is clamped.
    if (ScanReals(text, &scanned, 1) == 1 && range.Contains(scanned))
        value = scanned;
}

void ReadColorText(const CString& text, COLORREF& color)
{
    int red = -1, green = -1, blue = -1;
    // The colour changes only when all three numbers are present and in range, never in part.
    if (std::sscanf(text.GetString(), "%d %d %d", &red, &green, &blue) != 3)
        return;
    const auto inRange = [](int v) { return v >= 0 && v <= 255; };
    if (inRange(red) && inRange(green) && inRange(blue))
        color = kPaletteRelative | RGB(BYTE(red), BYTE(green), BYTE(blue));
}

CString FormatColorText(COLORREF color)
{
    CString text;
    text.Format("%d %d %d", int(GetRValue(color)), int(GetGValue(color)), int(GetBValue(color)));
    return text;
}

CString FormatFixed(double value, int decimals)
{
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals.
    char buffer[400];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return CString(buffer, int(result.ptr - buffer));
}

CString FormatExponent(double value)
{
    char buffer[64];
    // Six decimals and an exponent: 1234.5 becomes "1.234500e+03".
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
    return CString(buffer, int(result.ptr - buffer));
}

CString CutUtf8(const CString& text, int maxBytes)
{
    if (text.GetLength() <= maxBytes)
        return text;
    // The byte at length is the first one cut off. For "a" and a two-byte character with maxBytes
    // 2, it is a continuation byte, so the cut moves back to 1 and only "a" remains.
    int length = maxBytes;
    // Step back over continuation bytes so that no character is split.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return text.Left(length);
}
