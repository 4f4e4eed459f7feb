// Insert Object and the opening of an embedded object.
#include "commands/dispatch/object_commands.h"

#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "items/ole_draw_item.h"
#include "platform/cstring_qt.h"
#include "platform/file_dialog.h"
#include "platform/resources.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Embeds a chosen file in the drawing, or opens an object already embedded, and redraws the entity
// afterwards. Inserting passes from the file dialog to InsertObjectFromFile, and the result tells
// the caller whether an entity was made. The frame's modal flag is raised around the dialog and
// the message box.
constexpr UINT kFailedToCreateObject = 40003;
constexpr char kAnyFile[] = "All Files (*)|*|";

} // namespace

BOOL RunInsertObject(CKrdDoc& document, CViewPort* view)
{
    CFileDialog dialog(
        TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kAnyFile, nullptr);
    dialog.m_ofn.lpstrTitle = "Insert Object";
    // The drawing's folder, else the current one.
    const QString drawing = ToQString(document.GetPathName());
    const CString folder
        = FromQString(drawing.isEmpty() ? QDir::currentPath() : QFileInfo(drawing).absolutePath());
    dialog.m_ofn.lpstrInitialDir = folder;
    CFrameContext& frame = GetFrameContext();
    // The earlier flag is kept and put back, not simply cleared, so a modal state already set by a
    // caller survives.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(wasModal);
    if (answer != IDOK)
        return FALSE;
    const CString path = dialog.GetPathName();
    COleDrawEntity* entity = InsertObjectFromFile(document, view, path);
    if (!entity) {
        const BOOL modal = frame.SetModalActive(TRUE);
        AfxMessageBox(kFailedToCreateObject, MB_OK);
        frame.SetModalActive(modal);
        return FALSE;
    }
    entity->InvalidateInViews(nullptr, 1);
    return TRUE;
}

BOOL OpenEmbeddedObject(COleDrawEntity* entity)
{
    COleDrawItem* item = entity ? entity->GetOleItem() : nullptr;
    if (!item)
        return FALSE;
    const BOOL opened = item->Open();
    // The redraw follows a failed open too; the returned value alone tells the outcome.
    entity->InvalidateInViews(nullptr, 1);
    return opened;
}
