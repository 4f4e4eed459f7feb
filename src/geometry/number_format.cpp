// The formatters of lengths, angles and areas. Texts are returned as strings,
// so no value (1e300 prints 301 digits) can run past a caller's buffer, and
// numbers are printed with std::to_chars, so a decimal comma of the user's
// locale never reaches a text that is read back.
#include "geometry/number_format.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "geometry/polygon_area.h"
#include "geometry/vector_math.h"
#include "platform/resources.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr UINT kGradsSuffixId = 105;
constexpr UINT kRadiansSuffixId = 106;
constexpr UINT kDegreeSignId = 107;
constexpr UINT kAreaCodeId = 160;
constexpr UINT kLengthCodeId = 161;
constexpr UINT kDashId = 64353;

// 400 grads make the 360 degrees of a turn, so 90 degrees come to 100.
constexpr double kDegreesToGrads = 1.1111111111111112;
// The program's pi over 180.
constexpr double kDegreesToRadians = 0.017453292519943334;
constexpr double kSquareFeetPerAcre = 43560.0;

// "%.*f" in the "C" locale; `decimals` in [0, kMostDecimals].
std::string Fixed(double value, int decimals)
{
    // The largest double has 309 digits before the point; with a sign, the point and 15 decimals
    // that is 326 characters, so the buffer holds any value as long as decimals stays within its
    // range.
    char buffer[400];
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return "0";
    return std::string(buffer, end);
}

// What "%lf" reads back of a printed number.
double ReadBack(const std::string& text)
{
    // from_chars does not skip blanks, hence the loop over the padding FormatNumber may put in
    // front. Text that is no number leaves the 0.
    double value = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && *first == ' ')
        ++first;
    std::from_chars(first, last, value);
    return value;
}

// Halves numerator and denominator while the numerator is even.
void ReduceFraction(long long& numerator, long long& denominator)
{
    // Numerators come in below a power-of-two denominator, so halving stays exact and an odd
    // numerator means lowest terms: 6/16 becomes 3/8. Without the test for zero the loop would
    // never end.
    while (numerator > 0 && numerator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
    }
}

std::string FractionText(long long numerator, long long denominator)
{
    ReduceFraction(numerator, denominator);
    return std::to_string(numerator) + "/" + std::to_string(denominator);
}

// The blank (or dash) between a whole number and its fraction.
std::string FractionSeparator()
{
    return GetAppContext().GetDashBeforeFraction() ? LoadStringOr(kDashId, "-").str() : " ";
}

std::string DegreeSign()
{
    return LoadStringOr(kDegreeSignId, "\xC2\xB0").str();
}

// 2^precision for precisions up to kMostDecimals; below 1 for negative ones.
double PowerOfTwo(int precision)
{
    // Going through the logarithm can miss the exact power by a few bits, so callers that need a
    // whole number round the result.
    return std::exp(precision * std::log(2.0));
}

// Feet and inches of a length in feet (codes 2 and 3, and any code past
// them): the inches rounded to 1/2^precision, shown decimal or as a fraction.
std::string FeetAndInches(double value, int code, int precision)
{
    // The steps in one foot: precision 3 gives 96. A strongly negative precision such as -5 gives
    // 12/32, which rounds to 0; one step per foot then avoids a division by zero and rounds to
    // whole feet.
    long long steps = std::llround(12.0 * PowerOfTwo(precision));
    if (steps == 0)
        steps = 1;
    const double perFoot = double(steps);
    // Half a step is added before feet and inches are split, so the floor below rounds to nearest
    // and a carry reaches the feet: 5.999 at precision 3 becomes 6.004 and prints 6' 0", not 5'
    // 12". This relies on the value not being negative, which the caller ensures by taking the
    // sign off.
    value += 1.0 / (2.0 * perFoot);
    const double inches = std::floor((value - std::trunc(value)) * perFoot) / perFoot * 12.0;
    const double feet = std::floor(value);
    std::string text;
    if (feet != 0.0)
        text = Fixed(feet, 0) + "'";
    if (inches <= 0.0) {
        if (!text.empty())
            text += ' ';
        return text + "0\"";
    }
    std::string inchText;
    if (code == kLengthFeetDecimalInches || precision <= 0) {
        inchText = FormatNumber(inches, 1, precision);
    } else {
        double whole = std::floor(inches);
        // The precision is between 1 and kMostDecimals here, since the caller resolved it and the
        // branch above took 0 and below, so the shift cannot overflow.
        const long long denominator = 1LL << precision;
        // The inches are already a multiple of 1/denominator; the 0.5 only absorbs floating-point
        // error before the cast cuts the rest off.
        long long numerator = static_cast<long long>((inches - whole) * double(denominator) + 0.5);
        // A step short of a whole inch that rounding pushed up to it.
        if (numerator == denominator) {
            numerator = 0;
            whole += 1.0;
        }
        // The "0" is a placeholder: a fraction replaces it, so 3/8 of an inch prints as 3/8" and
        // not as 0 3/8".
        inchText = whole == 0.0 ? "0" : Fixed(whole, 0);
        if (numerator > 0) {
            const std::string fraction = FractionText(numerator, denominator);
            inchText = inchText == "0" ? fraction : inchText + FractionSeparator() + fraction;
        }
    }
    if (!text.empty())
        text += GetAppContext().GetDashAfterFeet() ? LoadStringOr(kDashId, "-").str() : " ";
    return text + inchText + "\"";
}

// A whole number and a fraction of denominator 2^precision (precision >= 1).
std::string WholeAndFraction(double value, int precision)
{
    const long long denominator = static_cast<long long>(PowerOfTwo(precision) + 0.5);
    double whole = std::floor(value);
    // Rounds to the nearest step, which may be a full unit: 2.97 at precision 3 gives 8 eighths,
    // and the test below turns that into 3.
    long long numerator = static_cast<long long>((value - whole) * double(denominator) + 0.5);
    if (numerator == denominator) {
        numerator = 0;
        whole += 1.0;
    }
    // A zero whole part is left out, so 0.375 is "3/8". A value that rounds to 0 gives an empty
    // text, which FormatDimensionNumber replaces by "0".
    std::string text = whole == 0.0 ? std::string() : Fixed(whole, 0);
    if (numerator > 0) {
        if (!text.empty())
            text += FractionSeparator();
        text += FractionText(numerator, denominator);
    }
    return text;
}

std::string Uppercase(std::string text)
{
    // toupper is undefined for negative arguments, hence the cast. The text keeps its length, so
    // ReplaceFirst can use a position found in the uppercase copy on the original.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Replaces the first `code` of `text`, in any letter case, by `value`.
void ReplaceFirst(std::string& text, const std::string& code, const std::string& value)
{
    // An empty code would be found at position 0 and put the value in front of the text.
    if (code.empty())
        return;
    const size_t at = Uppercase(text).find(Uppercase(code));
    if (at != std::string::npos)
        text.replace(at, code.size(), value);
}

// World units per user unit of the current drawing (1 with none).
double CurrentDrawingUnit()
{
    // ExpandTextFieldCodes divides by the result, so a zero or negative unit must not get through.
    const double unit = ViewPortOf(GetAppContext().GetCurrentView()).GetPageSetup().drawingUnit;
    return unit > 0.0 ? unit : 1.0;
}

} // namespace

int PrecisionDecimals(int precision)
{
    // The codes must be resolved before the upper limit is applied, or 256 would simply become 15.
    // Negative precisions pass unchanged for FormatNumber to round by, and a resolved precision
    // can go through here again without changing.
    if (precision == kLengthPrecision)
        precision = GetAppContext().GetNumberPrecision();
    else if (precision == kAnglePrecision)
        precision = GetAppContext().GetAnglePrecision();
    return std::min(precision, kMostDecimals);
}

std::string FormatNumber(double value, int width, int decimals)
{
    decimals = PrecisionDecimals(decimals);
    if (decimals < 0) {
        // For -2 the step is 100, and 1234.5 becomes 100 * floor(12.845) = 1200. Halves go up, so
        // -150 gives -100. Negating as a double keeps the lowest int from overflowing.
        const double step = std::pow(10.0, -double(decimals));
        // A step past the largest double rounds every value to 0.
        value = std::isfinite(step) ? step * std::floor(value / step + 0.5) : 0.0;
        decimals = 0;
    }
    std::string text = Fixed(value, decimals);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // Widened first, because the magnitude of the lowest int does not fit an int. The width is a
    // minimum: longer texts are never cut.
    const long long span = std::llabs(static_cast<long long>(width));
    if (static_cast<long long>(text.size()) < span) {
        const size_t pad = size_t(span) - text.size();
        if (width < 0)
            text.append(pad, ' ');
        else
            text.insert(0, pad, ' ');
    }
    return text;
}

std::string FormatDMS(double degrees, int decimals)
{
    double whole = std::trunc(degrees);
    double minutes = std::trunc((degrees - whole) * 60.0);
    std::string seconds = FormatNumber(((degrees - whole) * 60.0 - minutes) * 60.0, 1, decimals);
    // Rounding happens in the printing, so the printed text is tested and not the number. 29.99999
    // with no decimals splits into 29, 59 and 59.964; the seconds print as "60" and carry through
    // the minutes to 30°0'00".
    if (ReadBack(seconds) >= 60.0) {
        seconds = FormatNumber(0.0, 1, decimals);
        minutes += 1.0;
        if (minutes == 60.0) {
            minutes = 0.0;
            whole += 1.0;
        }
    }
    if (seconds.size() == 1)
        seconds.insert(0, 1, '0');
    // Whole degrees and minutes print as integers do: a truncated -0.5 is 0,
    // not -0. They stay doubles so that no angle overflows an int.
    return Fixed(whole + 0.0, 0) + DegreeSign() + Fixed(minutes + 0.0, 0) + "'" + seconds + "\"";
}

std::string FormatBearing(double degrees, int decimals)
{
    // The branches measure from the nearer end of the north-south line, so 120 is N 30° W. The
    // limits decide the axes: 90 is N 0° E, 180 is S 90° W and 270 is S 0° E.
    if (degrees >= 0.0 && degrees <= 90.0)
        return "N " + FormatDMS(90.0 - degrees, decimals) + " E";
    if (degrees > 90.0 && degrees < 180.0)
        return "N " + FormatDMS(degrees - 90.0, decimals) + " W";
    if (degrees >= 180.0 && degrees < 270.0)
        return "S " + FormatDMS(270.0 - degrees, decimals) + " W";
    if (degrees >= 270.0 && degrees < 360.0)
        return "S " + FormatDMS(degrees - 270.0, decimals) + " E";
    return std::string();
}

std::string FormatAngle(double degrees, int code, int decimals)
{
    // Mathematical 30 becomes 420 and, after the turn below, 60 clockwise from north. Bearings are
    // left out because FormatBearing works from the mathematical angle. The test needs the sign of
    // the code, so it must come before negative codes are decoded.
    if (!GetAppContext().IsMathematicalAngle() && code >= 0 && code != kAngleBearing)
        degrees = 450.0 - degrees;
    if (degrees < 0.0)
        degrees += 360.0;
    else if (degrees >= 360.0)
        degrees -= 360.0;
    // -1 to -4 become 0 to 3, and anything lower is held at 3, so a negative code never selects
    // the bearing.
    if (code < 0)
        code = code < -kAngleBearing ? kAngleDegreesMinutesSeconds : -code - 1;
    switch (code) {
    case kAngleGrads:
        return FormatNumber(degrees * kDegreesToGrads, 1, decimals)
            + LoadStringOr(kGradsSuffixId, "g").str();
    case kAngleRadians:
        return FormatNumber(degrees * kDegreesToRadians, 1, decimals)
            + LoadStringOr(kRadiansSuffixId, "rad").str();
    case kAngleDegreesMinutesSeconds:
        return FormatDMS(degrees, decimals);
    case kAngleBearing:
        return FormatBearing(degrees, decimals);
    default:
        return FormatNumber(degrees, 1, decimals) + DegreeSign();
    }
}

std::string AngleTextToRead(std::string_view shown)
{
    std::string text(shown);
    auto replaceAll = [&text](const std::string& from, const std::string& to) {
        if (from.empty())
            return;
        // The search resumes behind the inserted text, so a replacement that contained the
        // searched text could not loop forever.
        for (size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    auto replaceSuffix = [&text](const std::string& suffix, const std::string& to) {
        if (!suffix.empty() && text.size() > suffix.size()
            && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
            text.replace(text.size() - suffix.size(), suffix.size(), to);
    };
    // Trailing blanks go first because the suffixes are matched only at the very end of the text.
    // The marks are replaced wherever they stand: 30°30'00" becomes 30D30M00S.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    replaceSuffix(LoadStringOr(kRadiansSuffixId, "rad").str(), "R");
    replaceSuffix(LoadStringOr(kGradsSuffixId, "g").str(), "G");
    replaceAll(DegreeSign(), "D");
    replaceAll("'", "M");
    replaceAll("\"", "S");
    return text;
}

std::string FormatValueTrimmed(double value, int precision)
{
    if (precision == kLengthPrecision)
        precision = std::max(GetAppContext().GetNumberPrecision(), 2);
    else if (precision == kAnglePrecision)
        precision = std::max(GetAppContext().GetAnglePrecision(), 1);
    // Unlike FormatNumber, a negative precision here means no decimals, not rounding to tens.
    std::string text = Fixed(value, std::clamp(precision, 0, kMostDecimals));
    // Zeros are trimmed only behind a decimal point; otherwise 100 would shrink to 1.
    if (text.find('.') != std::string::npos) {
        while (text.size() > 1 && text.back() == '0')
            text.pop_back();
        if (text.size() > 1 && text.back() == '.')
            text.pop_back();
    }
    // -0.001 with two decimals prints as "-0.00" and is trimmed to "-0".
    if (text == "-0")
        text = "0";
    return text;
}

std::string FormatDimensionNumber(double value, int code, int precision)
{
    // Resolved up front because the helpers use the precision as a power of two and as a shift
    // count, where a code such as 256 would not do.
    precision = PrecisionDecimals(precision);
    const bool negative = value < 0.0;
    value = std::fabs(value);
    std::string text;
    // Infinity and NaN have no whole part and no fraction to show.
    if (!std::isfinite(value) || code == kLengthDecimal
        || (code == kLengthFraction && precision < 1))
        text = FormatNumber(value, 1, precision);
    else if (code == kLengthFraction)
        text = WholeAndFraction(value, precision);
    else
        text = FeetAndInches(value, code, precision);
    // The helpers round magnitudes, so the sign returns only now, in front of the first character.
    // An empty text has no such place and stays empty, so -0.01 in eighths ends as "0".
    if (negative)
        InsertCharAt(text, '-', 1);
    if (text.empty() || text == "-")
        text = "0";
    return text;
}

int InsertCharAt(std::string& text, char c, int position)
{
    // The position must name an existing character, so nothing can be appended and an empty text
    // refuses every position.
    if (position <= 0 || size_t(position) > text.size())
        return 0;
    text.insert(size_t(position) - 1, 1, c);
    return 1;
}

void ExpandTextFieldCodes(std::string& text, std::span<const CPoint3D> points)
{
    const CAppContext& app = GetAppContext();
    const double unit = CurrentDrawingUnit();
    if (points.size() >= 2) {
        double dx = 0.0, dy = 0.0, distance = 0.0;
        PointDelta2D(points[0], points[1], &dx, &dy, &distance);
        ReplaceFirst(text, LoadStringOr(kLengthCodeId, "{LENGTH}").str(),
            FormatDimensionNumber(distance / unit, app.GetCoordFormat(), app.GetNumberPrecision()));
    }
    if (points.size() > 2) {
        // The caller's points stay as they are; the closed outline is a copy.
        std::vector<CPoint3D> outline(points.begin(), points.end());
        if (outline.back().x != outline.front().x || outline.back().y != outline.front().y)
            outline.push_back(outline.front());
        // Areas scale with the square of the unit: with a unit of 10, 500 square world units are
        // 5.
        double area = PolygonArea(outline) / (unit * unit);
        if (app.GetAreaInAcres())
            area /= kSquareFeetPerAcre;
        ReplaceFirst(text, LoadStringOr(kAreaCodeId, "{AREA}").str(),
            FormatValueTrimmed(area, kLengthPrecision));
    }
}

std::int32_t DoubleToFixed16(double value)
{
    const double scaled = std::trunc(value * 65536.0);
    // NaN must be caught before the clamp, which would pass it on to an undefined conversion. Both
    // limits are exact as doubles, so every other value, infinities included, fits after clamping;
    // 1.5 gives 98304.
    if (std::isnan(scaled))
        return 0;
    constexpr double lowest = double(std::numeric_limits<std::int32_t>::min());
    constexpr double highest = double(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::clamp(scaled, lowest, highest));
}
