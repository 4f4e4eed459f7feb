// The program-wide line drawing state every polyline routine reads: the
// current line settings, the end-cap mask, the device clip rectangle and the
// built-in dash patterns.
#pragma once

#include "platform/types.h"

struct LineSettings {
    int dashPattern = 0; // 0 draws solid lines
    double lineThickness = 0.0; // world units
    double dashUnit = 0.0; // world length of one whole pattern cycle
    int dashElement = 0; // dash phase, kept from call to call
    double dashCarry = 0.0;
    COLORREF drawColour = 0;
};

// Whose line type a shape is drawn with: the entity's own for an entity, the
// application's current one for a preview. A patterned type goes to the
// smart-line drawer with `thickness`.
struct LineTypeChoice {
    int lineType = 0;
    double thickness = 0.0;
    bool patterned = false;
};
// The application's current line type and thickness, patterned by the
// document's rule: what the previews of the drawing commands draw with.
LineTypeChoice CurrentLineTypeChoice();

// Written by whoever starts drawing an entity. The entity drawing resets the
// dash phase before each entity, so one entity's polylines share a phase.
LineSettings& CurrentLineSettings();

// Bit 1: cap the start of the next open thick polyline, bit 2: its end.
inline constexpr int kStartCap = 1;
inline constexpr int kEndCap = 2;
// 3 at rest; curve drawers change it piece by piece and set it back.
int& ThickLineEndCaps();

// Device units, ymin being the top edge on the screen.
struct DeviceClipRect {
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
};
// Set by the view before a drawing pass.
DeviceClipRect& LineClipRect();

// One dash pattern: elements 0, 2, 4, ... are dashes, the others gaps, in
// pattern units; `total` is their sum.
struct DashPatternRecord {
    int elementCount = 0;
    int total = 0;
    BYTE lengths[12] = {};
};

inline constexpr int kDashPatternCount = 12;
// Pattern n for n in 1 .. kDashPatternCount; anything else is null.
const DashPatternRecord* GetDashPattern(int pattern);
