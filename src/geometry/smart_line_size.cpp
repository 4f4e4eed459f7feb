// Pattern size and half width of the smart line types.
#include "geometry/smart_line_size.h"

namespace {

// Turns a line type into the length and height of its pattern and derives the half width from that
// height. Built-in types start from 4 by 3, replace one side where they differ, and are then
// scaled as eighths.
constexpr int kLastBuiltInType = 9;
constexpr int kPulseType = 5;

} // namespace

void GetSmartLinePatternSize(
    const SmartLinePatternSource& source, int type, double* width, double* height, double scale)
{
    *width = 4.0;
    *height = 3.0;
    if (type > kLastBuiltInType) {
        if (source.customExtents) {
            *width = source.customExtents->max.x - source.customExtents->min.x;
            *height = source.customExtents->max.y - source.customExtents->min.y;
        }
        return;
    }
    // Type 8 at scale 2 and drawing unit 1 becomes 4/8 * 2 = 1 long and 7/8 * 2 = 1.75 high.
    switch (type) {
    case 2:
        *width = 1.5;
        break;
    case 5:
        *width = 2.0;
        break;
    case 8:
        *height = 7.0;
        break;
    case 9:
        *height = 4.0;
        break;
    default:
        break;
    }
    *width = *width / 8.0 * scale * source.drawingUnit;
    *height = *height / 8.0 * scale * source.drawingUnit;
}

double GetSmartLineHalfWidth(const SmartLinePatternSource& source, int type, double scale)
{
    double width, height;
    GetSmartLinePatternSize(source, type, &width, &height, scale);
    return type == kPulseType ? height : 0.75 * height;
}
