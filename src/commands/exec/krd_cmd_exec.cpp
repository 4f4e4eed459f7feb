/*
 * Takes the handle record from the document once, at construction; a null document gives null.
 */
#include "commands/exec/krd_cmd_exec.h"

#include "document/krd_doc.h"

IMPLEMENT_DYNCREATE(CKrdCmdExec, CObject)

CKrdCmdExec::CKrdCmdExec(CKrdDoc* document)
    : m_document(document)
    , m_handles(document ? document->GetHandlePoints() : nullptr)
{
}
