// The ruler's tick spacing and labels.
#include "ui/framework/ruler_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

// Turns a visible range, an origin, a unit length and a zoom into the ticks and labels of a ruler.
// ComputeRulerScale picks the label step and decides which finer ticks have room; RulerTicks then
// walks the range on that scale, counting in small ticks and sorting each position by its
// remainder within a major step. Labels are printed without decimals and then tidied. Nothing is
// kept between calls.
int RulerDivision(int setting)
{
    return setting == 4 || setting == 8 || setting == 16 ? setting : 10;
}

namespace {

int LabelLength(double value)
{
    // Holds any finite double: the largest prints as 309 digits, plus a sign.
    char text[512];
    std::snprintf(text, sizeof text, "%.0f", value);
    return int(std::strlen(text));
}

double MajorStep(double c)
{
    // The negated test also catches NaN, which would otherwise fail every comparison below and end
    // as a step of 1.
    if (!(c < 1e300))
        return 1e300;
    if (c >= 10000)
        return std::ceil(c / 10000) * 10000;
    static const struct {
        double above, step;
    } steps[] = { { 5000, 10000 }, { 2000, 5000 }, { 1000, 2000 }, { 500, 1000 }, { 200, 500 },
        { 100, 200 }, { 50, 100 }, { 20, 50 }, { 10, 20 }, { 5, 10 }, { 2, 5 }, { 1, 2 } };
    // The entries run from large to small, so the first match is the smallest listed step not
    // below c: 60 gives 100, and exactly 50 gives 50.
    for (const auto& s : steps)
        if (c > s.above)
            return s.step;
    return 1;
}

} // namespace

RulerScale ComputeRulerScale(double start, double end, const RulerMetrics& m)
{
    RulerScale scale;
    const int f = RulerDivision(m.division);
    scale.division = f;
    const double u = m.unit > 0 ? m.unit : 1;
    const double z = m.zoom > 0 ? m.zoom : 1;
    const int n
        = std::max({ LabelLength((end - m.origin) / u), LabelLength((start - m.origin) / u), 3 });
    scale.minimumSpacing = (n + 2) * 12.0;
    // With zoom 2, unit 1 and three-character labels, the spacing is 60 pixels or 30 units, so the
    // step becomes 50 and labels stand 100 pixels apart.
    scale.majorStep = MajorStep(scale.minimumSpacing / z / u);
    const double p = z * u; // pixels a ruler unit
    scale.unitTicks = p >= 10;
    scale.halfTicks = scale.unitTicks && p / 2 >= 10;
    scale.subTicks = scale.halfTicks && p / f >= 3;
    // A major step too long to count in small ticks shows its labels alone.
    const double subdivisions = scale.majorStep * f;
    scale.subdivisions = subdivisions < 1e15 ? std::max(1LL, (long long)subdivisions) : 0;
    if (scale.subTicks) {
        scale.tickStep = 1;
    } else if (scale.halfTicks) {
        scale.tickStep = f / 2;
    } else if (scale.unitTicks) {
        scale.tickStep = f;
    } else {
        scale.tickStep = scale.subdivisions;
        if (scale.subdivisions == 0)
            return scale;
        // Takes the shortest run of whole units that spans 10 pixels and stays below the major
        // step: at 2 pixels a unit and a step of 50 that is 5 units. If none fits, only the labels
        // remain.
        for (int e : { 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
            if (p * e >= 10 && scale.majorStep > e) {
                scale.tickStep = f * e;
                break;
            }
    }
    return scale;
}

std::vector<RulerTick> RulerTicks(double start, double end, const RulerMetrics& m)
{
    std::vector<RulerTick> ticks;
    if (!(start < end) || !std::isfinite(start) || !std::isfinite(end))
        return ticks;
    const RulerScale scale = ComputeRulerScale(start, end, m);
    const double u = m.unit > 0 ? m.unit : 1;
    const int f = scale.division;
    // The walk goes in steps that land on every tick and every label: a tick
    // step that does not divide the major step would otherwise walk past
    // the labels. Labels alone are a major step apart.
    const long long n = scale.subdivisions > 0 ? scale.subdivisions : 1;
    const long long s = scale.subdivisions > 0 ? scale.tickStep : 1;
    const long long g = std::gcd(n, s);
    const double step = scale.subdivisions > 0 ? double(g) * (u / f) : scale.majorStep * u;
    // The label position strictly below `start`, so that k = 0 falls on a label: origin 0, unit 1,
    // step 50 and start 120 give (3 - 1) * 50 = 100.
    const double first
        = (std::ceil(((start - m.origin) / u) / scale.majorStep) - 1) * scale.majorStep * u
        + m.origin;
    // Never more steps than a ruler has pixels and then some: a hostile zoom
    // gives a short ruler, not a long wait.
    constexpr long long kMostSteps = 200000;
    long long k = 0;
    for (long long i = 0; i < kMostSteps; ++i, k = (k + g) % n) {
        // Multiplying from `first` keeps rounding errors from adding up along the walk.
        const double v = first + double(i) * step;
        if (!(v < end))
            break;
        if (!(v > start))
            continue;
        RulerTick tick { v, RulerTickKind::kMinor, CString() };
        if (k == 0) {
            tick.kind = RulerTickKind::kMajor;
            tick.label = RulerLabel((v - m.origin) / u);
        } else if ((scale.unitTicks && k % f == 0) || (scale.halfTicks && k % (f / 2) == 0)) {
            tick.kind = RulerTickKind::kMinor;
        } else if (scale.subTicks) {
            tick.kind = RulerTickKind::kSub;
        } else if (k % s == 0) {
            tick.kind = RulerTickKind::kMinor;
        } else {
            continue;
        }
        ticks.push_back(tick);
    }
    return ticks;
}

void TrimNumberText(char* text)
{
    if (!text)
        return;
    std::size_t len = std::strlen(text);
    // Without a point the zeros are part of the number, so "100" stays while "2.50" becomes "2.5".
    if (std::strchr(text, '.'))
        while (len > 0 && text[len - 1] == '0')
            text[--len] = '\0';
    if (len == 0) {
        std::strcpy(text, "0");
        return;
    }
    if (text[len - 1] == '.')
        text[--len] = '\0';
    if (len == 0 || std::strcmp(text, "-0") == 0 || std::strcmp(text, "-") == 0)
        std::strcpy(text, "0");
}

CString RulerLabel(double value)
{
    char text[512];
    // A value such as -0.4 prints as "-0", which the tidying turns into "0".
    std::snprintf(text, sizeof text, "%.*f", 0, value);
    TrimNumberText(text);
    return CString(text);
}
