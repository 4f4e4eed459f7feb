// The enable and check rules of the document's menu items and bar buttons:
// each reads the drawing, the selection or a setting and says whether its
// command can work now, so a user is never offered a command that would
// only beep. Each is an update handler of the document's command table.
#pragma once

#include "platform/types.h"

class CKrdDoc;

// Enabled with a selection; Slant, Parallel and Sweep not while the handle
// entity is a shape whose slant they refuse.
BOOL OnUpdateWithSelection(CKrdDoc& document, UINT id, void* extra);
// Material & Texture (15434): checked while its sheet shows.
BOOL OnUpdateMaterialSheet(CKrdDoc& document, UINT id, void* extra);
// A selection, and at least two entities to reorder it among.
BOOL OnUpdateSelectionAmongTwo(CKrdDoc& document, UINT id, void* extra);
// Group Objects: at least two of the listed selected entities stand (are
// not erased).
BOOL OnUpdateGroupObjects(CKrdDoc& document, UINT id, void* extra);
// Ungroup: the first selected entity is a group.
BOOL OnUpdateUngroup(CKrdDoc& document, UINT id, void* extra);
// Anything in the drawing.
BOOL OnUpdateWithEntities(CKrdDoc& document, UINT id, void* extra);
// Also the commands that might want a selected entity (Trim, Fillet, Hatch
// Fill, the fills and effects, the exports...) but pick what they work on
// after they start or work on the whole drawing: they stay offered with
// nothing selected, as new entities are selected only on request.
BOOL OnUpdateAlwaysEnabled(CKrdDoc& document, UINT id, void* extra);
// The first selected entity: drawn lines, open or closed outlines, a 3-D
// object, text, a text art object, a drawing item.
BOOL OnUpdateLineAttributes(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateOpenOutline(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateClosedOutline(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateFillEffects(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateObject3D(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateTextSelected(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateTextArtSelected(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdatePointSelectMode(CKrdDoc& document, UINT id, void* extra);
// Explode: the first selected entity places a drawing item.
BOOL OnUpdateDrawingItemSelected(CKrdDoc& document, UINT id, void* extra);
// Ruler: greyed in a document made for embedding; checked while the active
// view's drawing window shows its rulers.
BOOL OnUpdateRuler(CKrdDoc& document, UINT id, void* extra);
// Settings shown as checks.
BOOL OnUpdateFillMode(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateEntityFill(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateCardPage(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateDigitizerTracing(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateCrosshair(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdatePolarCoordinates(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateStoredPoints(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateUndoRedo(CKrdDoc& document, UINT id, void* extra);
// Zoom Previous: the active view's zoom history holds a view to go back to;
// Zoom Redo: its last Zoom Previous can be undone.
BOOL OnUpdateZoomPrevious(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateZoomRedo(CKrdDoc& document, UINT id, void* extra);
// Tessaly Tile: checked while the drawing's views are tiled automatically.
BOOL OnUpdateAutoTile(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateRunProgram(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateStopProgram(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdatePaste(CKrdDoc& document, UINT id, void* extra);
