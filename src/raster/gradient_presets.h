// The preset colour ramps of gradient fills (ColorType 2).
#pragma once

#include "raster/gl_context.h"

#include <array>

inline constexpr int kPresetCount = 24;
// The string id of preset 0's name; preset i is kFirstPresetNameString + i.
inline constexpr unsigned kFirstPresetNameString = 64414;

// Preset `preset`'s 32 colours (0xRRGGBB) in ramp order; preset 0 for an
// index outside 0 to 23.
const std::array<unsigned, kRampTexels>& PresetRampColours(int preset);
