#include "app/file_dialogs.h"

#include "platform/file_dialog.h"
#include "platform/resources.h"

std::vector<CString> RunDrawingFileDialog(const DrawingFileDialog& request)
{
    CFileDialog dialog(request.open, request.defaultExtension,
        request.name.IsEmpty() ? nullptr : request.name.GetString(), request.flags, request.filter,
        request.owner);
    if (!request.title.IsEmpty())
        dialog.m_ofn.lpstrTitle = request.title;
    if (!request.folder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = request.folder;
    std::vector<CString> chosen;
    if (dialog.DoModal() != IDOK)
        return chosen;
    if (request.flags & OFN_ALLOWMULTISELECT) {
        POSITION pos = dialog.GetStartPosition();
        while (pos)
            chosen.push_back(dialog.GetNextPathName(pos));
    } else {
        chosen.push_back(dialog.GetPathName());
    }
    return chosen;
}
