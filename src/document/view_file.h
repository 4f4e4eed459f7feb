// The view file beside a drawing: how its windows are arranged, saved and
// opened again by the view commands. The text is the one the drawing keeps
// in its VIEWING stream, without the page row.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

class CKrdDoc;
class CViewPort;

// The view file of a drawing path: the path up to and with the last '.' of
// its file name, then "A2D" for the kind letter 'A' or 'a' and "B2D" for any
// other. A path whose file name has no '.' gets the letters after its name.
CString ViewFilePath(const char* drawingPath, char kind);

// Writes the arrangement of the document's views; 1 when written, 0 when
// the file cannot be made or written (`osError`, when given, says why: an
// errno). The text replaces a file there only when it is written whole.
int WriteViewFile(CKrdDoc& document, const char* drawingPath, char kind, int* osError = nullptr);
// The same into the view file `viewFilePath` itself, whatever its name.
int WriteViewFileTo(CKrdDoc& document, const char* viewFilePath, int* osError = nullptr);

// Reads it back onto the document's views and returns the view to activate,
// whose window comes to the front; null when the document has no view.
// Without a file the views are tiled in the application's default layout
// and `defaultsUsed` (when given) is set.
CViewPort* ReadViewFile(
    CKrdDoc& document, const char* drawingPath, char kind, BOOL* defaultsUsed = nullptr);
// The same from the view file `viewFilePath` itself.
CViewPort* ReadViewFileFrom(
    CKrdDoc& document, const char* viewFilePath, BOOL* defaultsUsed = nullptr);
