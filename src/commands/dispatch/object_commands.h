// The embedded-object commands of the view: Insert Object (57856) embeds a
// file the user chooses; Open hands an embedded object to the default
// program for its type.
#pragma once

#include "platform/types.h"

class CKrdDoc;
class COleDrawEntity;
class CViewPort;

// Insert Object: the file dialog (any file, in the drawing's folder, else
// the current one); the chosen file becomes an
// object in the view's rectangle (100, 100)-(200, 200). A cancelled dialog
// ends the command quietly; a file that cannot be embedded shows "Failed to
// create object." and leaves nothing behind. TRUE when an object was made.
BOOL RunInsertObject(CKrdDoc& document, CViewPort* view);

// Opens the entity's object (its copy handed to the default program) and
// redraws it, hatched while open; FALSE when the object has no data or
// nothing took it.
BOOL OpenEmbeddedObject(COleDrawEntity* entity);
