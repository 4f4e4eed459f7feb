// The dimension commands as the ribbons and style pages tell them apart.
#pragma once

#include "platform/types.h"

namespace dim_commands {

constexpr WORD kLinear = 10120;
constexpr WORD kDistanceOnly = 10316;
constexpr WORD kBaseline = 10590;
constexpr WORD kExtended = 10069;
constexpr WORD kAngular = 10121;
constexpr WORD kArcLength = 10172;
constexpr WORD kChamfer = 10178;
constexpr WORD kDiameter = 10179;
constexpr WORD kRadius = 10180;
constexpr WORD kCoordinates = 10181;
constexpr WORD kProgressive = 10161;
constexpr WORD kRadiusProgressive = 10162;
constexpr WORD kPullout = 10015;
constexpr WORD kBalloon = 10014;

} // namespace dim_commands
