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
    return OneOf(code, { kTextType, kAttributeType, kTextArcType, kTextArtType })
        || (code >= kFirstDimensionType && code <= kLastDimensionType);
}

} // namespace

// A code above 100 is reduced once before the test, so 111 is tested as 11, while 100 itself is
// left alone.
int IsPathEntityType(int code)
{
    if (code > kGroupedTypeOffset)
        code -= kGroupedTypeOffset;
    return OneOf(code,
               { kLineType, kEllipseType, kCurveType, kBackArcType, kEllipseArcType, kBezierType,
                   kBezierCurveType, kCircleArcType, kNewBezierType })
        ? 1
        : 0;
}

// No offset is taken off here, unlike in IsPathEntityType: 103 gives 0 although 3 gives 1.
int IsTextBearingType(int code)
{
    return IsTextOrDimension(code) || OneOf(code, { kHatchType, kSymbolType, kPictureType, 203 })
        ? 1
        : 0;
}

int IsTextOrDimensionType(int code)
{
    return IsTextOrDimension(code) ? 1 : 0;
}

bool IsSketchShapeType(int code)
{
    // The range test relies on the codes 34 to 39 being consecutive and all sketch shapes; the
    // clock lies outside it and is tested by itself.
    return (code >= kMoonType && code <= kRoundBoxType) || code == kClockType;
}

bool IsClosedShapeType(int code)
{
    return code == kStarType || IsSketchShapeType(code);
}
