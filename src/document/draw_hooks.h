// The hooks through which the document hands its drawing pass to the
// rendering code, which builds on the document and so cannot be called by it.
#pragma once

#include "platform/types.h"

class CDC;
class CKrdDoc;
class CViewPort;

struct DocumentDrawHooks {
    void (*drawEntities)(CKrdDoc& document, CDC* dc, CViewPort* view, const double* clip, int flags,
        int selectedOnly, int selectionMarks)
        = nullptr;
    void (*redrawEntities)(CKrdDoc& document, int mode, const BYTE* filter, int filterSize)
        = nullptr;
};

// The rendering code sets the hooks while the program starts; a hook left
// null draws nothing.
void SetDocumentDrawHooks(const DocumentDrawHooks& hooks);
const DocumentDrawHooks& GetDocumentDrawHooks();
