// Dropped files: drawings open, other files are embedded.
#include "view/file_drop.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "items/ole_draw_item.h"
#include "platform/drop_target.h"
#include "view/krd_view.h"

#include <vector>

namespace {

constexpr int kNextFileOffset = 10;

bool IsDrawingFile(const CString& path)
{
    return path.GetLength() > 4 && path.Right(4).CompareNoCase(".tsy") == 0;
}

} // namespace

bool HasDroppedFiles(const COleDataObject* data)
{
    return data && data->IsDataAvailable(CF_HDROP);
}

BOOL DropFilesOnView(CKrdView* view, const std::vector<CString>& files, CPoint point)
{
    CKrdDoc* document = view ? view->GetDocument() : nullptr;
    if (!document)
        return FALSE;
    // Drawings are opened once the objects are in: opening one may close
    // the untouched drawing this view shows.
    std::vector<CString> drawings;
    BOOL taken = FALSE;
    CPoint at = point;
    for (const CString& path : files) {
        if (IsDrawingFile(path)) {
            drawings.push_back(path);
            continue;
        }
        document->SetActiveView(view);
        if (COleDrawEntity* entity = InsertObjectFromFile(*document, view, path, &at)) {
            entity->InvalidateInViews(nullptr, 1);
            taken = TRUE;
            at.Offset(kNextFileOffset, kNextFileOffset);
        }
    }
    for (const CString& path : drawings)
        if (GetAppContext().OpenDroppedDrawing(path))
            taken = TRUE;
    return taken;
}
