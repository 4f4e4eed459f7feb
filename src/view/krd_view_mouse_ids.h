// The command lists by which the view's mouse handlers act: each handler
// keeps its own exact lists, and a command none of them names gets the
// handler's default.
#pragma once

#include "platform/types.h"

// Left button press.
enum class PressKind {
    Idle, // Object Select Mode
    Collect, // the point goes to the command, which may complete
    Ortho, // as Collect, kept horizontal or vertical to the last point
    Curve,
    AddOnly, // the point is only added
    PointRequest,
    Typing,
    SmartSketch,
    FocusOnly,
};
PressKind GetPressKind(WORD command);

// Mouse move.
enum class MoveKind {
    Drag, // the whole band follows the cursor
    Drawing, // the band of the points collected so far
    RibbonOnly, // the ribbon's values go to the command
    Effect, // shadow and 3-D effects follow their anchor
    Sketch,
    SmartSketch,
    StoreOnly,
};
MoveKind GetMoveKind(WORD command);
bool IsAutoScrollExcluded(WORD command);

// Left button release.
enum class ReleaseKind {
    Drag,
    DragThenSkip, // as Drag; the next idle release only clears the release mode
    Idle,
    Sketch,
    Nothing,
};
ReleaseKind GetReleaseKind(WORD command);
// Drag commands that complete at the release whatever their point count.
bool CompletesAtAnyCount(WORD command);

// Load Symbol, Text Art, Insert picture, Insert Clip Art, Paste.
bool IsPlacementCommand(WORD command);
// 10487 to 10502.
bool IsResizeCommand(WORD command);
// Box, Cone, Cylinder, Sphere, Hemisphere, Donut.
bool IsPrimitive3DCommand(WORD command);
