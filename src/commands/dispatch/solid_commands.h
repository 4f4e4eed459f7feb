// The document's commands on the selected 3-D object: the four tilts, the
// Depth pop-up, Wireframe, Lighting and the light positions, with their
// enable rules. Shadow's dialog is ui/dialogs/object_shadow_dlg.h.
#pragma once

#include "platform/types.h"

class CKrdDoc;

// Tilt Up (10714), Tilt Left (10715), Tilt Down (10718), Tilt Right (10719):
// the shaded object the selection list names first turns by its tilt step
// about x (up, down) or y (left, right). Nothing happens with any other
// selection.
BOOL OnTilt(CKrdDoc& document, UINT id, void* extra);
// Enabled while the first selected entity is a 3-D grid object.
BOOL OnUpdateTilt(CKrdDoc& document, UINT id, void* extra);
// Depth (10716): the pop-up of the depths (Depth 0 to Depth 5, Customize)
// at the screen cursor; the choice is a command of its own.
BOOL OnDepthMenu(CKrdDoc& document, UINT id, void* extra);
// Enabled while the first selected entity is an outline or a cookie cut.
BOOL OnUpdateDepthMenu(CKrdDoc& document, UINT id, void* extra);

// Wireframe (10756): the first 3-D object of the selection list switches
// between shaded and wireframe; a group met first ends the scan unchanged.
BOOL OnWireframe(CKrdDoc& document, UINT id, void* extra);
// Enabled, checked while wireframe, when the first selected entity is a
// 3-D object; otherwise greyed with the indeterminate check.
BOOL OnUpdateWireframe(CKrdDoc& document, UINT id, void* extra);
// Lighting (10758): the nine light positions as a pop-up at the cursor.
BOOL OnLighting(CKrdDoc& document, UINT id, void* extra);
// Enabled with a selection whose first entity is a 3-D object or a group.
BOOL OnUpdateLighting(CKrdDoc& document, UINT id, void* extra);
// Light positions (34001 to 34009): the light index of the id becomes the
// first selected shaded object's, which is rendered again.
BOOL OnLightPosition(CKrdDoc& document, UINT id, void* extra);
// Checked for the first selected shaded object's light index; enabled.
BOOL OnUpdateLightPosition(CKrdDoc& document, UINT id, void* extra);
// The light index of a light-position command (4 for any other id), and
// the command of a light index.
int LightIndexOfCommand(UINT id);
UINT LightCommandOfIndex(int index);
