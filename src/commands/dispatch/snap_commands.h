// The document's handlers of the snap commands (the snap-mode toggles, the
// snaps that also act at the current point or at the next click, Clear and
// Disable Snap Mode) and of the point constraint commands (the angle locks,
// the nested angle commands, Fixed Distance, Point Control), with their
// update rules. The command table names them.
#pragma once

#include "platform/types.h"

#include <span>

class CKrdDoc;

// Snap modes: a plain toggle of the command's slot.
// An item of a pop-up menu made from a table; a 0 id is a separator.
struct PopupItem {
    UINT id;
    const char* text;
};
class CWnd;
// Shows the items as a pop-up menu at the pointer, its choice sent to `owner`.
void TrackPopupAtCursor(std::span<const PopupItem> items, CWnd* owner);

BOOL OnSnapModeToggle(CKrdDoc& document, UINT id, void* extra);
// Gravity, Line Snap, Center of Gravity, Midpoint, the intersections and
// the Move forms: from a key the snap at once at the current point, else
// the snap waits for the next click.
BOOL OnSnapCommand(CKrdDoc& document, UINT id, void* extra);
// Snap Grid: its toggle, then the Display Grid command.
BOOL OnSnapGrid(CKrdDoc& document, UINT id, void* extra);
// Display Grid: started as a nested command and run, which shows or hides
// the grid; Snap Grid then follows the grid, in the document's switch and
// in the smart mouse's list. Its item is checked while the grid shows.
BOOL OnDisplayGrid(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateDisplayGrid(CKrdDoc& document, UINT id, void* extra);
// Smartmouse: flips the drawing's smart-mouse switch (switched off, the
// application's smart-mouse list is emptied), loads the snap modes from the
// list again and shows or hides the frame's Smartmouse bar; checked while the
// bar shows.
BOOL OnToggleSmartMouse(CKrdDoc& document, UINT id, void* extra);
// Aerial View: the drawing's aerial window brought forward or made.
BOOL OnShowAerialView(CKrdDoc& document, UINT id, void* extra);
// Customize... (10415): the main frame's Customize window.
BOOL OnCustomize(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateSmartMouse(CKrdDoc& document, UINT id, void* extra);
// Paper Boundary: flips the main frame's switch that hides the paper
// boundary and repaints every view of the drawing; checked while the
// boundary shows.
BOOL OnPaperBoundary(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdatePaperBoundary(CKrdDoc& document, UINT id, void* extra);
BOOL OnDisableSnapMode(CKrdDoc& document, UINT id, void* extra);
BOOL OnClearSnapModes(CKrdDoc& document, UINT id, void* extra);
// Update rules: a snap mode's item; Clear's item; items left as they are.
BOOL OnUpdateSnapMode(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateClearSnapModes(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateLeaveAsIs(CKrdDoc& document, UINT id, void* extra);

// Point constraints: the lock bit of an angle command (0 for none) and its
// fewest points.
int AngleLockBit(UINT id);
int AngleLockMinimumPoints(UINT id);
BOOL OnAngleLock(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateAngleLock(CKrdDoc& document, UINT id, void* extra);
// Same Angle As A Line, As Two Points, Angle Away From A Line, From Two
// Points: nested commands that pick what they measure.
BOOL OnNestedAngleCommand(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateNestedAngleCommand(CKrdDoc& document, UINT id, void* extra);
BOOL OnFixedDistance(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateFixedDistance(CKrdDoc& document, UINT id, void* extra);
// Point Control: every constraint in one popup menu at the cursor, whose
// choice arrives as an ordinary command; only over a visible drawing window.
BOOL OnPointControl(CKrdDoc& document, UINT id, void* extra);
