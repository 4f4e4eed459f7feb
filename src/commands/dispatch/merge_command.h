// Merge...: another drawing's entities added to this one at the point the
// user places them. The start asks for (or takes) the file and shows the
// drawing's frame at the cursor; the placement click reads the entities
// (the completion of 10043).
#pragma once

#include "platform/types.h"

class CKrdDoc;

// 10132 and 10043 from a menu, key or button: starts 10132 unless the
// command was already started, asks for the drawing when the command has no
// file, then prepares the placement.
BOOL OnMerge(CKrdDoc& document, UINT id, void* extra);
// The automation's preparation of the started Merge: with `ask` the open
// dialog shows `path` first (Cancel ends the command); a leading "*" stands
// for the program folder. A file that cannot be read is said ("%s was not
// found!") and ends the command; otherwise 10043 waits for its placement.
void MergeFile(CKrdDoc& document, const char* path, BOOL ask);
