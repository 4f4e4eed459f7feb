// Membership tests of the type-code sets.
#include "geometry/type_codes.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool OneOf(int code, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), code) != set.end();
}

bool IsTextOrDimension(int code)
{
    return OneOf(code, { 3, 15, 22, 43 }) || (code >= 74 && code <= 81);
}

} // namespace

int IsPathEntityType(int code)
{
    if (code > 100)
        code -= 100;
    return OneOf(code, { 1, 2, 4, 5, 7, 11, 12, 16, 91 }) ? 1 : 0;
}

int IsTextBearingType(int code)
{
    return IsTextOrDimension(code) || OneOf(code, { 17, 26, 90, 203 }) ? 1 : 0;
}

int IsTextOrDimensionType(int code)
{
    return IsTextOrDimension(code) ? 1 : 0;
}
