// What the document still asks behind a narrow interface: the redraw of the
// entities whose selection changed, until the view's window side draws them
// itself. The default is the document's own redraw.
#pragma once

#include "platform/types.h"

class CKrdDoc;

class DocumentServices {
public:
    virtual ~DocumentServices() = default;

    // CKrdDoc::RedrawVisibleEntities: redraws the entities the filter byte
    // picks (0x24: the selected ones whose selection changed) in every view;
    // mode 1 draws them in their own colours. The default hands the filter
    // byte with no type codes to the document's redraw.
    virtual void RedrawVisibleEntities(CKrdDoc& document, int mode, BYTE filter) const;
};

// Installs the services documents use from now on; null restores the
// defaults. Not owned; must outlive the installation.
void SetDocumentServices(const DocumentServices* services);
const DocumentServices& GetDocumentServices();
