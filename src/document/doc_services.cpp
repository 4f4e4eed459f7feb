// The default document services and their installation.
#include "document/doc_services.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/view_services.h"
#include "platform/profile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const DocumentServices* g_installed = nullptr;

} // namespace

void DocumentServices::PostSelectionCount(int, CKrdDoc*) const
{
}

void DocumentServices::InvalidateLayerList() const
{
}

void DocumentServices::RedrawVisibleEntities(CKrdDoc& document, int mode, BYTE filter) const
{
    const BYTE bytes[] = { filter, 0 };
    document.RedrawVisibleEntities(mode, bytes, sizeof bytes);
}

int DocumentServices::GetLastCommandCode() const
{
    return 0;
}

void DocumentServices::EndGroupEditing() const
{
}

void DocumentServices::LeaveNoDocumentMode() const
{
}

void DocumentServices::EnterNoDocumentMode() const
{
}

BOOL DocumentServices::HasCurrentDocument() const
{
    return FALSE;
}

void DocumentServices::PostFrameCommand(UINT) const
{
}

BOOL DocumentServices::GetStorageCompression() const
{
    return GetProfileInt("Storage Compression", "Compression", 1) != 0;
}

void DocumentServices::StartCommand(CKrdDoc& document, WORD command, int flags) const
{
    document.PushCommandRecord(command, WORD(flags));
    document.SetCurrentCommand(command);
}

void DocumentServices::ExecuteCommand(CKrdDoc& document, WORD command, int) const
{
    if (document.GetTopCommandId(0) == command)
        document.PopCommandRecord();
    document.SetCurrentCommand(CKrdDoc::kIdleCommand);
}

void SetDocumentServices(const DocumentServices* services)
{
    g_installed = services;
}

void DocumentServices::RunDocumentCommand(CKrdDoc& document, WORD command) const
{
    constexpr WORD kFrontPage = 10548;
    constexpr WORD kBackPage = 10550;
    if (command >= kFrontPage && command <= kBackPage)
        document.SetCardPage(command - kFrontPage + 1);
}

const DocumentServices& GetDocumentServices()
{
    static const DocumentServices defaults;
    return g_installed ? *g_installed : defaults;
}
