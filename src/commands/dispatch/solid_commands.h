// The document's commands on the selected 3-D object: the four tilts and the
// Depth pop-up, with their enable rules. Wireframe, Lighting, Shadow and the
// light positions wait for the shading renderer (docs/commands.md).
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
