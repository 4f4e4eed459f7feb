// Arbitrary bytes as text typed into a numeric field or handed over by a
// macro program: every reader of lengths, angles and arithmetic must come
// back, and a value it accepts must be a finite number.
#include "geometry/numeric_expression.h"
#include "geometry/unit_parsing.h"
#include "scripting/data_convert.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The fields hand over at most 80 characters; longer texts still must not
// hurt, but need not be fast.
constexpr std::size_t kMostText = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(
        reinterpret_cast<const char*>(data), size < kMostText ? size : kMostText);
    double value = 0.0;
    if (ParseNumberWithFraction(text, &value))
        check(std::isfinite(value));
    for (int flags : { 0, 0x02, 0x04, 0x08, 0x0E })
        if (ParseAngle(text, &value, flags))
            check(std::isfinite(value));
    CDataConvert converter;
    int status = 1;
    converter.Evaluate(text, value, 0, status);
    if (status == 0)
        check(std::isfinite(value));

    std::string expanded = text.substr(0, 80);
    ExpandFeetInches(expanded);
    std::string converted = "[" + expanded + "]";
    const std::size_t before = converted.size();
    converter.ConvertExpressions(converted, 0);
    // Values are only put in where the text stays within the field's length.
    check(converted.size() <= (before > 80 ? before : 80));
    return 0;
}
