// The default document services and their installation.
#include "document/doc_services.h"

#include "document/krd_doc.h"

namespace {

const DocumentServices* g_installed = nullptr;

} // namespace

void DocumentServices::RedrawVisibleEntities(CKrdDoc& document, int mode, BYTE filter) const
{
    // The zero stands where type codes would follow the filter byte; the size passed is 2, so it
    // is counted.
    const BYTE bytes[] = { filter, 0 };
    document.RedrawVisibleEntities(mode, bytes, sizeof bytes);
}

void SetDocumentServices(const DocumentServices* services)
{
    g_installed = services;
}

const DocumentServices& GetDocumentServices()
{
    // Built on the first call that gets here, so even static initialisers can ask for the
    // services.
    static const DocumentServices defaults;
    return g_installed ? *g_installed : defaults;
}
