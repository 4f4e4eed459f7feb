// The scanner values that do not need SANE: resolution units and pixel
// types.
#include "platform/scanner_source.h"

#include <QString>

#include <algorithm>

// Multiplies by how many of the unit fit in an inch, so 100 dots per centimetre become 254 dpi.
double ResolutionToDpi(UINT units, double resolution)
{
    switch (units) {
    case kScanCentimetres:
        return resolution * 2.54;
    case kScanPicas:
        return resolution * 6.0;
    case kScanPoints:
        return resolution * 72.0;
    case kScanTwips:
        return resolution * 1440.0;
    default:
        return resolution;
    }
}

std::vector<int> PixelTypesOfModes(const char* const* modes, std::size_t most)
{
    std::vector<int> types;
    // A null list gives an empty result. Names are compared whole and without regard to case, and
    // an unmatched one still adds -1 so that positions keep matching the list.
    for (std::size_t i = 0; modes && i < most && modes[i]; ++i) {
        const QString mode = QString::fromUtf8(modes[i]).toLower();
        if (mode == "lineart" || mode == "binary" || mode == "halftone")
            types.push_back(0);
        else if (mode == "gray" || mode == "grey")
            types.push_back(1);
        else if (mode == "color" || mode == "colour")
            types.push_back(2);
        else
            types.push_back(-1);
    }
    return types;
}

std::vector<int> RestrictPixelTypes(const std::vector<int>& types, std::uint32_t mask)
{
    // One bit per type removes duplicates and sorts: types 2, 0, 2, -1 with mask 5 give 0, 2. The
    // range test also keeps the shift below 32.
    std::uint32_t present = 0;
    for (const int type : types)
        if (type >= 0 && type <= 31)
            present |= std::uint32_t(1) << type;
    present &= mask;
    std::vector<int> kept;
    for (int bit = 0; bit < 32; ++bit)
        if (present & (std::uint32_t(1) << bit))
            kept.push_back(bit);
    return kept;
}
