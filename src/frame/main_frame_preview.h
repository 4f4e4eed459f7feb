// The picture a native drawing keeps of itself (its "PREVIEW" stream), read
// for the file dialogs without opening the drawing.
#pragma once

#include "platform/global_memory.h"
#include "platform/types.h"

// Reads the preview of the drawing at `path` into a new movable block
// holding a packed DIB (the caller frees it). The file is only read: one
// that is not a compound file, has no preview or an empty one, or whose
// preview is not a BMP gives 0 and `dib` null, and the file is left exactly
// as it was.
BOOL ReadPreviewDib(const char* path, HGLOBAL* dib);
