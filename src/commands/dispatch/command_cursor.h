// Which mouse cursor a command shows: the program's cursor resources, the
// standard shapes, or none. The choice is made here from the command id
// and what the program is doing; the application loads and sets the shape.
#pragma once

#include "platform/types.h"

struct CommandCursor {
    enum Kind {
        kUnchanged, // the cursor stays as it is
        kHidden, // no cursor shows
        kStandard, // a standard shape: `id` is IDC_ARROW, IDC_SIZEWE ...
        kResource, // the program's cursor resource `id`
    };
    Kind kind = kUnchanged;
    UINT id = 0;

    friend bool operator==(const CommandCursor&, const CommandCursor&) = default;
};

// What the choice reads besides the command id.
struct CursorQuery {
    // The program is the active application and no modal box of ours is up.
    BOOL appActive = TRUE;
    BOOL modal = FALSE;
    // There is a current document; its digitizer tracing state (1 tracing,
    // 2 and 3 the tablet is being set up) and running command.
    BOOL hasDocument = TRUE;
    int tracingState = 0;
    WORD currentCommand = 0;
    int inputPointCount = 0;
    // Picture crop mode is on and the screen cursor lies in the view.
    BOOL cropMode = FALSE;
    BOOL cursorInView = FALSE;
    // Object Select Mode: a keystroke macro is being recorded; point-select
    // mode is on.
    BOOL macroRecording = FALSE;
    BOOL pointSelect = FALSE;
    // The handle of the document's last hit record (the handle a drag
    // started from).
    int lastHitHandle = 0;
    // The rotation in degrees of the box whose handle is dragged.
    double handleBoxAngle = 0.0;
    // The view exempts the running command from quick clicks.
    BOOL quickClickExempt = FALSE;
    // The cursor of the shape the smart sketch recognises at present.
    UINT smartSketchCursor = 1016;
};

// The cursor for `id`; with `force` 0 an inactive program or a modal box
// shows the arrow.
CommandCursor ChooseCommandCursor(WORD id, int force, const CursorQuery& query);

// Whether the cursor for `id` may depend on `handleBoxAngle` (the rotated
// handles' sizing shapes): where it is false the choice does not read it, so
// the caller need not look the selection up.
BOOL CursorReadsHandleBoxAngle(WORD id);

// The standard sizing shape for a direction in degrees: west-east,
// north-east/south-west, north-south or north-west/south-east in bands of
// 15 - 75 - 105 - 165 degrees; outside 0 to 360 the cursor stays.
CommandCursor SizingCursorForAngle(double degrees);

// The general drawing cursor: what a command without a shape of its own shows.
inline constexpr UINT kDrawingCursor = 4243;

// The command draws running feedback in the views while it collects input:
// every command but 0 and a fixed list of those that set options, open files
// and dialogs, or drag handles and pictures with a cursor of their own.
// Object Select Mode draws its band only once the running command holds a
// point (`inputPointCount`, the current document's; 0 without one).
BOOL IsInteractiveCommand(WORD id, int inputPointCount);
