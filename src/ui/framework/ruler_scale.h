// The ruler's scale: which ticks and labels show for a visible range of the
// drawing, chosen from the zoom so that labels never crowd. No windows here.
#pragma once

#include "platform/cstring.h"

#include <vector>

struct RulerMetrics {
    double origin = 0; // the drawing's origin along the ruler, world units
    double unit = 1; // one ruler unit (the drawing unit) in world units
    double zoom = 1; // pixels per world unit
    int division = 10; // small ticks per unit: 4, 8 or 16, anything else 10
};

struct RulerScale {
    int division = 10; // F
    double minimumSpacing = 0; // pixels between labels at least
    double majorStep = 1; // D, ruler units between labels
    bool unitTicks = false;
    bool halfTicks = false;
    bool subTicks = false;
    long long subdivisions = 10; // N, small ticks a major step
    long long tickStep = 10; // s, in small ticks
};

enum class RulerTickKind { kMajor, kMinor, kSub };

struct RulerTick {
    double world; // where along the ruler, world units
    RulerTickKind kind;
    CString label; // major ticks only
};

// The division the ruler uses for a setting.
int RulerDivision(int setting);
RulerScale ComputeRulerScale(double start, double end, const RulerMetrics& metrics);
// The ticks strictly after `start` and before `end`, in order.
std::vector<RulerTick> RulerTicks(double start, double end, const RulerMetrics& metrics);

// A formatted number tidied in place: trailing zeros after a point go, then
// the point; empty text becomes "0", and so does "-0".
void TrimNumberText(char* text);
// A ruler label: the value with no decimals, tidied.
CString RulerLabel(double value);
