// The readers of typed lengths and angles. Every number part goes through
// ParseNumberWithFraction; the marks decide what the parts mean.
#include "geometry/unit_parsing.h"

#include "context/app_context.h"
#include "geometry/numeric_expression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// Radians are divided by this rounded value, so the same digits typed before an R come out as 180
// degrees.
constexpr double kPiAsTyped = 3.1415926535898;

bool IsBlank(char c)
{
    // The cast matters because isspace is undefined for negative char values.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The result points into the caller's characters, which must outlive it.
std::string_view TrimmedView(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Capitals only: ParseAngle converts its text to upper case before asking.
bool IsCompassLetter(char c)
{
    return c == 'E' || c == 'S' || c == 'W' || c == 'N';
}

// A direction read clockwise from north when the application shows angles
// geographically.
double ToConvention(double degrees)
{
    if (GetAppContext().IsMathematicalAngle())
        return degrees;
    // North, 90 counter-clockwise from east, becomes 360 and then 0; east, 0, becomes 450 and then
    // 90.
    degrees = 450.0 - degrees;
    if (degrees >= 360.0)
        degrees -= 360.0;
    return degrees;
}

double CompassBase(char letter)
{
    switch (letter) {
    case 'N':
        return 90.0;
    case 'W':
        return 180.0;
    case 'S':
        return 270.0;
    default:
        return 0.0;
    }
}

// Counter-clockwise from the first letter towards the last counts up.
double BearingSign(char first, char last)
{
    const std::string pair { first, last };
    // N30W is 90 + 30 = 120, while N30E is 90 - 30 = 60.
    return pair == "NW" || pair == "WS" || pair == "SE" || pair == "EN" ? 1.0 : -1.0;
}

// A number part between two marks; an empty part is 0.
bool ReadPart(std::string_view text, double* value)
{
    text = TrimmedView(text);
    // This lets "5'" stand without inches and "5D" without minutes.
    if (text.empty()) {
        *value = 0.0;
        return true;
    }
    return ParseNumberWithFraction(text, value);
}

// Feet and inches: "5'6\"", "5'", "6\"", "-5'6\"". The result is in feet.
bool ParseFeetInches(std::string_view text, size_t feetMark, size_t inchMark, double* value)
{
    double feet = 0.0;
    double inches = 0.0;
    size_t inchStart = 0;
    if (feetMark != std::string_view::npos) {
        if (!ReadPart(text.substr(0, feetMark), &feet))
            return false;
        inchStart = feetMark + 1;
    }
    // Without an inch mark the inches run to the end of the text, so "5'6" reads as 5.5 feet here.
    size_t inchEnd = text.size();
    if (inchMark != std::string_view::npos) {
        // Besides refusing a wrong order, this keeps the unsigned length inchEnd - inchStart from
        // wrapping round.
        if (inchMark < inchStart)
            return false;
        inchEnd = inchMark;
        // Nothing may follow the inch mark.
        if (!TrimmedView(text.substr(inchMark + 1)).empty())
            return false;
    }
    if (!ReadPart(text.substr(inchStart, inchEnd - inchStart), &inches))
        return false;
    // The minus was read with the feet only. For "-5'6\"" the inches must turn negative as well,
    // giving -5 - 0.5 = -5.5 instead of -4.5. A lone inch part carries its own minus.
    if (feetMark != std::string_view::npos && inchMark != std::string_view::npos
        && text.front() == '-')
        inches = -inches;
    *value = feet + inches / 12.0;
    return true;
}

// Degrees, minutes and seconds: "30D15M", "-10D30M", "45M", "30D15M20S".
bool ParseDegreesMinutesSeconds(std::string_view text, size_t d, size_t m, size_t s, double* value)
{
    constexpr size_t none = std::string_view::npos;
    // Marks may be left out but must keep the order D, M, S; the part lengths below are unsigned
    // differences that depend on it.
    if ((m != none && d != none && m < d) || (s != none && d != none && s < d)
        || (s != none && m != none && s < m))
        return false;
    double degrees = 0.0;
    double minutes = 0.0;
    double seconds = 0.0;
    size_t start = 0;
    if (d != none) {
        if (!ReadPart(text.substr(0, d), &degrees))
            return false;
        start = d + 1;
    }
    if (m != none) {
        if (!ReadPart(text.substr(start, m - start), &minutes))
            return false;
        start = m + 1;
    }
    if (s != none) {
        if (!ReadPart(text.substr(start, s - start), &seconds))
            return false;
        start = s + 1;
    }
    // Nothing may follow the last mark.
    if (!TrimmedView(text.substr(start)).empty())
        return false;
    // The sign belongs to the first part present and is passed on to the later ones: "-10D30M" is
    // -10 - 0.5 = -10.5. The first part has already been read with its minus and must not be
    // flipped again.
    if (text.front() == '-') {
        if (d != none)
            minutes = -minutes;
        if (d != none || m != none)
            seconds = -seconds;
    }
    *value = degrees + minutes / 60.0 + seconds / 3600.0;
    return true;
}

// Steps 4 to 6 of the grammar: the marks, or a plain number.
bool ParseMarkedValue(std::string_view text, double* value, int flags)
{
    if (text.empty())
        return false;
    const size_t feet = text.find('\'');
    const size_t inch = text.find('"');
    const size_t d = text.find('D');
    const size_t m = text.find('M');
    const size_t s = text.find('S');
    // npos is the largest size_t, so the minimum is npos only when there is no mark at all. A mark
    // at position 0 has no number before it and is refused.
    const size_t first = std::min({ feet, inch, d, m, s });
    if (first == 0)
        return false;
    if (first == std::string_view::npos)
        return ParseNumberWithFraction(text, value);
    // Foot and inch marks take precedence over D, M and S, and are refused unless the caller's
    // flags allow them.
    if (feet != std::string_view::npos || inch != std::string_view::npos) {
        if (!(flags & kParseFeetInches))
            return false;
        return ParseFeetInches(text, feet, inch, value);
    }
    return ParseDegreesMinutesSeconds(text, d, m, s, value);
}

// Where the run of digits and decimal points that ends before `end` starts.
size_t RunStart(const std::string& text, size_t end)
{
    while (end > 0
        && (std::isdigit(static_cast<unsigned char>(text[end - 1])) || text[end - 1] == '.'))
        --end;
    return end;
}

} // namespace

// The whole text must be used up, apart from blanks at the end. The value is written only on
// success, which lets ParseAngle leave 0 behind after a refusal.
bool ParseNumberWithFraction(std::string_view text, double* value)
{
    size_t used = 0;
    double number = 0.0;
    if (!ScanNumber(text, &number, &used))
        return false;
    std::string_view rest = TrimmedView(text.substr(used));
    if (rest.empty()) {
        *value = number;
        return true;
    }
    if (rest.front() != '/')
        return false;
    rest.remove_prefix(1);
    double divisor = 0.0;
    size_t divisorUsed = 0;
    // The divisor is written right after the bar ("3/4", "3 /4").
    if (rest.empty() || IsBlank(rest.front()) || !ScanNumber(rest, &divisor, &divisorUsed))
        return false;
    // A zero divisor is refused rather than yielding an infinite result.
    if (!TrimmedView(rest.substr(divisorUsed)).empty() || divisor == 0.0)
        return false;
    *value = number / divisor;
    return true;
}

// The forms are tried from the most specific to the most general: a single compass letter, a
// bearing between two letters, a number ending in G or R, then marks or a plain number. Only the
// two compass forms go through ToConvention; the others return the angle as typed.
bool ParseAngle(std::string_view input, double* value, int flags)
{
    *value = 0.0;
    std::string text(TrimmedView(input));
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (text.empty())
        return false;
    const char first = text.front();
    const char last = text.back();

    if (text.size() == 1 && IsCompassLetter(first)) {
        if (!(flags & kParseCompass))
            return false;
        *value = ToConvention(CompassBase(first));
        return true;
    }

    // Both ends must be compass letters, so "30D15M20S" passes by and its S is read as seconds.
    if (text.size() >= 2 && IsCompassLetter(first) && IsCompassLetter(last)) {
        if (!(flags & kParseCompass) || first == last)
            return false;
        const std::string pair { first, last };
        // Opposite letters lie 180 degrees apart and do not tell which way to turn.
        if (pair == "EW" || pair == "WE" || pair == "SN" || pair == "NS")
            return false;
        double angle = 0.0;
        // The inner text may use marks: "N30D15ME" gives 30.25 and then 90 - 30.25 = 59.75, or
        // 30.25 when angles are geographic. With nothing between the letters the text is refused.
        if (!ParseMarkedValue(
                TrimmedView(std::string_view(text).substr(1, text.size() - 2)), &angle, flags))
            return false;
        *value = ToConvention(BearingSign(first, last) * angle + CompassBase(first));
        return true;
    }

    if (last == 'G' || last == 'R') {
        if (!(flags & (kParseCompass | kParseGradsRadians)))
            return false;
        double number = 0.0;
        if (!ParseNumberWithFraction(std::string_view(text).substr(0, text.size() - 1), &number))
            return false;
        *value = last == 'G' ? number * 180.0 / 200.0 : number * 180.0 / kPiAsTyped;
        return true;
    }

    return ParseMarkedValue(text, value, flags);
}

// Replaces each marked length by a plain number in feet, working from the last mark to the first.
// "5'6\"" first becomes "5'+" with the text of 0.5 behind it, then the text of 5, a plus and the
// text of 0.5. The loop ends when no mark is left or a token is refused; in that case the
// remaining marks stay in the text.
void ExpandFeetInches(std::string& text)
{
    bool negated = false;
    // A minus before the only term must cover feet and inches alike, so it is taken off here and
    // put back round the whole result. With another sign in the text it may belong to the first
    // term alone and is left in place.
    if (!text.empty() && text.front() == '-' && text.find('-', 1) == std::string::npos
        && text.find('+') == std::string::npos) {
        text.erase(0, 1);
        negated = true;
    }
    for (;;) {
        const size_t feet = text.rfind('\'');
        const size_t inch = text.rfind('"');
        size_t mark = std::string::npos;
        // The maximum is usable only when both marks exist, since a missing one is npos and would
        // win.
        if (feet != std::string::npos && inch != std::string::npos)
            mark = std::max(feet, inch);
        else
            mark = feet != std::string::npos ? feet : inch;
        if (mark == std::string::npos || mark == 0)
            break;
        // With no digit or point right before the mark, start equals mark; ParseAngle then gets a
        // bare mark and refuses it, which ends the loop.
        size_t start = RunStart(text, mark);
        // A fraction is one token ("1/2\"" is half an inch, not one divided
        // by two inches).
        if (start > 1 && start < mark && text[start - 1] == '/'
            && RunStart(text, start - 1) < start - 1)
            start = RunStart(text, start - 1);
        // Inches written without their mark after feet ("5'6") are no
        // number the evaluator could take: the text stays as it is and is
        // refused, rather than read as 5e6.
        if (mark + 1 < text.size()
            && (std::isdigit(static_cast<unsigned char>(text[mark + 1])) || text[mark + 1] == '.'))
            break;
        double tokenValue = 0.0;
        if (!ParseAngle(std::string_view(text).substr(start, mark + 1 - start), &tokenValue,
                kParseFeetInches))
            break;
        // Saved first, because the erase drops everything from the token to the end.
        const std::string rest = text.substr(mark + 1);
        text.erase(start);
        if (!text.empty()) {
            const char before = text.back();
            // The plus joins inches to the feet before them. It also separates the foot mark from
            // the digits now behind it, which the check above would otherwise refuse on the next
            // pass.
            if (before != '*' && before != '+' && before != '-' && before != '/')
                text += '+';
        }
        text += FormatScientific(tokenValue, 6);
        text += rest;
    }
    if (negated)
        text = "-(" + text + ")";
}
