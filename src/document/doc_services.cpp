// The default document services and their installation.
#include "document/doc_services.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/view_port.h"
#include "platform/profile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const DocumentServices* g_installed = nullptr;

} // namespace

void DocumentServices::RedrawVisibleEntities(CKrdDoc& document, int mode, BYTE filter) const
{
    const BYTE bytes[] = { filter, 0 };
    document.RedrawVisibleEntities(mode, bytes, sizeof bytes);
}

BOOL DocumentServices::PromptOpenDrawing(CString&, UINT, DWORD) const
{
    return FALSE;
}

int DocumentServices::GetFileCommandSource() const
int DocumentServices::GetLastCommandCode() const
{
    return 0;
}

int DocumentServices::ReadSymbolRecords(
    CDC*, CViewPort*, std::intptr_t, const char*, CPoint3D*, int, int) const
{
    return 0;
}

BOOL DocumentServices::IsFileDialogOpen() const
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

BOOL DocumentServices::AskSaveFileName(CString&, UINT, DWORD) const
{
    return FALSE;
}

BOOL DocumentServices::IsAutoSaveActive() const
{
    return FALSE;
}

void DocumentServices::AddToRecentFileList(const char*) const
{
}

BOOL DocumentServices::SaveForeignCopy(CKrdDoc&, const char*) const
{
    return FALSE;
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

const DocumentServices& GetDocumentServices()
{
    static const DocumentServices defaults;
    return g_installed ? *g_installed : defaults;
}
