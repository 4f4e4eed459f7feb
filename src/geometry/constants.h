// The rounded circle constants the geometry works with. Angle normalisation
// depends on these exact values, not on the nearest doubles to pi and 2 pi.
#pragma once

inline constexpr double kPi = 3.1415926535898;
inline constexpr double kTwoPi = 6.2831853071796;
