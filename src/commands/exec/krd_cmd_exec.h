// CKrdCmdExec: carries out the document's immediate edit commands on the
// selection (transforms, selection commands, clipboard, draw order, undo and
// redo, measuring, fills and effects). Built on the stack for one command and
// destroyed; it works on the document it was made for and owns nothing.
#pragma once

#include "geometry/point3d.h"
#include "platform/object.h"
#include "platform/types.h"

class CKrdDoc;
struct CHandleRecord;

// Every command method returns 1 when it did the command and 0 when it did
// not; the caller reports the failure. The command points are the caller's
// copy and a method may overwrite them.
class CKrdCmdExec : public CObject {
    DECLARE_DYNCREATE(CKrdCmdExec)

public:
    // Dynamic creation sets neither member.
    CKrdCmdExec() = default;
    explicit CKrdCmdExec(CKrdDoc* document);
    ~CKrdCmdExec() override = default;

    CKrdDoc* GetDocument() const { return m_document; }

    // Each part of the executor adds its methods in a block of its own below,
    // named by the file that defines them.

private:
    CKrdDoc* m_document = nullptr;
    // The selection's drawing-handles record, owned by the document.
    CHandleRecord* m_handles = nullptr;
};
