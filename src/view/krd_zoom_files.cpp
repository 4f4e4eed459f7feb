// View > Open View... and Save View...: the arrangement of a drawing's
// windows kept in a view file and brought back. The commands choose the
// file; the view-file writer and reader (document/view_file.h) do the rest.
#include "view/krd_zoom.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "document/view_file.h"
#include "geometry/file_names.h"
#include "platform/atomic_file.h"
#include "platform/file_dialog.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <QFileInfo>

#include <string>

namespace {

constexpr UINT kViewExtensionString = 505;
constexpr UINT kViewDefaultExtensionString = 537;
constexpr UINT kViewFilterString = 64221;
constexpr UINT kOpenTitleString = 64222;
constexpr UINT kSaveTitleString = 64223;
constexpr UINT kNotFoundString = 64009;

// The message box with the main frame's modal flag around it.
void Tell(const CString& text)
{
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    frame.SetModalActive(wasModal);
}

// The file the running command names (a program or a typed command line),
// with ".B2D" when its name has no extension; empty when it names none.
CString CommandFile(const CKrdDoc& document)
{
    std::string path;
    if (!document.GetCommandFilePath(path) || path.empty())
        return CString();
    CString file(path.c_str());
    AppendDefaultExtension(file, LoadStringOr(kViewExtensionString, ".B2D").GetString());
    return file;
}

// The file chooser of the two commands, starting in the view folder; the
// folder of a chosen file becomes the view folder. Empty when cancelled.
CString ChooseFile(BOOL open)
{
    const CString filter = LoadStringOr(
        kViewFilterString, "View (*.B2D)|*.B2D|ASCII (*.A2D)|*.A2D|All Files (*.*)|*.*||");
    const CString title = LoadStringOr(
        open ? kOpenTitleString : kSaveTitleString, open ? "Open View File" : "Save View File");
    const CString extension = LoadStringOr(kViewDefaultExtensionString, "B2D");
    const DWORD flags = OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    CFileDialog dialog(open, extension, nullptr, flags, filter, AfxGetMainWnd());
    CAppContext& app = GetAppContext();
    const CString folder = app.GetViewDir();
    dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_ofn.lpstrTitle = title;
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(wasModal);
    if (answer != IDOK)
        return CString();
    const CString path = dialog.GetPathName();
    const QString chosenFolder = QFileInfo(QString::fromUtf8(path.GetString())).absolutePath();
    app.paths[kViewDir] = CString(chosenFolder.toUtf8().constData());
    return path;
}

} // namespace

int CKrdZoom::OpenViewFile()
{
    if (!m_document)
        return 0;
    CString path = CommandFile(*m_document);
    if (!path.IsEmpty()) {
        if (!QFileInfo(QString::fromUtf8(path.GetString())).isFile()) {
            CString message;
            message.Format(
                LoadStringOr(kNotFoundString, "%s was not found!").GetString(), path.GetString());
            Tell(message);
            m_document->SetCommandSucceeded(1);
            return 0;
        }
    } else {
        path = ChooseFile(TRUE);
        if (path.IsEmpty()) {
            m_document->SetCommandSucceeded(1);
            return 0;
        }
    }
    if (GetAppContext().IsMacroRecording())
        m_document->SetCommandFilePath(path.GetString());
    // The file chosen is the file read, whichever of the two extensions
    // (or another) it has.
    ReadViewFileFrom(*m_document, path.GetString());
    return 1;
}

int CKrdZoom::SaveViewFile()
{
    if (!m_document)
        return 0;
    CString path = CommandFile(*m_document);
    if (path.IsEmpty()) {
        path = ChooseFile(FALSE);
        if (path.IsEmpty()) {
            m_document->SetCommandSucceeded(1);
            return 0;
        }
    }
    if (GetAppContext().IsMacroRecording())
        m_document->SetCommandFilePath(path.GetString());
    // The file chosen is the file written: X.A2D is never saved as X.B2D.
    int osError = 0;
    if (!WriteViewFileTo(*m_document, path.GetString(), &osError)) {
        Tell(SaveFailureText(osError, path.GetString()));
        m_document->SetCommandSucceeded(1);
        return 0;
    }
    return 1;
}
