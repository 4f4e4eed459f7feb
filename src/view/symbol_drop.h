// What a drawing view takes when something is dropped on it: a drawing
// file's path as plain text (from the symbol library's lists, or another
// program) is inserted as a symbol with its handle at the drop point.
#pragma once

#include "platform/cstring.h"

class CKrdView;

// Makes the view take text drops for as long as its window lives.
void RegisterSymbolDrops(CKrdView* view);
// The drawing a dropped text names: the text itself when it is the path of
// an existing file whose name ends in ".tsy" (any letter case); else empty.
CString DroppedSymbolPath(const CString& text);
