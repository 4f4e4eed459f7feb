// The HTML image map commands.
#include "commands/dispatch/image_map_commands.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "exchange/export/html_image_map.h"
#include "platform/atomic_file.h"
#include "platform/desktop_open.h"
#include "platform/file_dialog.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "raster/picture_export_options.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Both commands end in one shared export step, which asks for the picture format, has the page and
// picture written, and turns the outcome into a return value, the document's succeeded flag and
// the error text. CKrdDoc::RunImmediateCommand reads these together: 0 with the flag at 1 ends
// quietly, while 0 with the flag at 0 is reported as a failure. The preview runs the same step on
// a temporary folder, which joins a program-long list only once the browser has been started.
constexpr const char* kNoBrowserText = "You don't have a default web browser installed.";

// The previews' folders, removed when the program ends.
std::vector<std::unique_ptr<QTemporaryDir>>& PreviewFolders()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    return folders;
}

void ShowMessage(const char* text)
{
    CFrameContext& frame = GetFrameContext();
    // The earlier modal state is put back rather than cleared, so a call made while another modal
    // window is up leaves that state set.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    AfxMessageBox(text, MB_OK);
    frame.SetModalActive(wasModal);
}

} // namespace

CString ImageMapPageName(const CKrdDoc& document)
{
    CString name = document.GetTitle();
    // Only the last dot cuts: "plan.v2.krd" gives "plan.v2.htm", and a title without a dot is kept
    // whole.
    if (const int dot = name.ReverseFind('.'); dot >= 0)
        name = name.Left(dot);
    return name + ".htm";
}

int ExportHtmlImageMap(CKrdDoc& document, const char* folder, const char* name, CString* pagePath)
{
    CAppContext& app = GetAppContext();
    CString format;
    CPictureExportOptions options;
    if (app.RunImageMapFormatDialog(format, options) != IDOK) {
        document.SetCommandSucceeded(1);
        return 0;
    }
    const ImageMapOutcome outcome
        = WriteHtmlImageMap(document, document.GetActiveView(), folder, format, name, options);
    if (outcome.result == ImageExportResult::kWritten) {
        if (pagePath)
            *pagePath = outcome.pagePath;
        return 1;
    }
    document.SetCommandSucceeded(0);
    // A failure that names no file is reported against the folder instead.
    if (outcome.result == ImageExportResult::kFailed)
        app.SetCommandErrorText(SaveFailureText(
            outcome.osError, outcome.failedPath.IsEmpty() ? CString(folder) : outcome.failedPath));
    return 0;
}

int ExportHtmlImageMapCommand(CKrdDoc& document)
{
    CAppContext& app = GetAppContext();
    CFrameContext& frame = GetFrameContext();
    const CString proposed = ImageMapPageName(document);
    CFileDialog dialog(FALSE, "htm", proposed,
        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_PATHMUSTEXIST,
        "HTML Files (*.htm)|*.htm|All Files (*.*)|*.*||", AfxGetMainWnd());
    // The dialog structure holds only a pointer to this text, so the string has to live until
    // DoModal returns.
    const CString initial = app.paths[kHtmlDir];
    dialog.m_ofn.lpstrInitialDir = initial;
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(wasModal);
    if (answer != IDOK) {
        document.SetCommandSucceeded(1);
        return 0;
    }
    const CString path = dialog.GetPathName();
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    const CString folder = slash < 0 ? CString() : path.Left(slash);
    // The setting changes before the format dialog runs, so cancelling there still keeps the newly
    // chosen folder.
    app.paths[kHtmlDir] = folder;
    const CString name = dialog.GetFileName();
    if (name.IsEmpty()) {
        document.SetCommandSucceeded(1);
        return 0;
    }
    // For "/map.htm" the separator is at 0 and the folder comes out empty, so the root is passed
    // in its place.
    return ExportHtmlImageMap(document, folder.IsEmpty() ? "/" : folder.GetString(), name);
}

int PreviewHtmlImageMap(CKrdDoc& document)
{
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tessaly-preview-XXXXXX");
    if (!folder->isValid()) {
        document.SetCommandSucceeded(0);
        GetAppContext().SetCommandErrorText(folder->errorString().toUtf8().constData());
        return 0;
    }
    const QByteArray where = folder->path().toUtf8();
    CString page;
    // A cancelled dialog or a failed export: the folder goes at once.
    if (!ExportHtmlImageMap(document, where.constData(), ImageMapPageName(document), &page))
        return 0;
    const QUrl url = QUrl::fromLocalFile(QString::fromUtf8(page.GetString()));
    if (!OpenWithDefaultProgram(url.toString(QUrl::FullyEncoded).toStdString())) {
        ShowMessage(kNoBrowserText);
        // The message box has already told the user, so the flag is set to stop a second report;
        // the local pointer still owns the folder and removes it on return.
        document.SetCommandSucceeded(1);
        return 0;
    }
    // Moving the pointer into the list keeps the folder from being deleted when this function
    // returns.
    PreviewFolders().push_back(std::move(folder));
    return 1;
}

int KeptPreviewFolderCount()
{
    return int(PreviewFolders().size());
}

CString KeptPreviewFolder(int index)
{
    if (index < 0 || index >= KeptPreviewFolderCount())
        return CString();
    return PreviewFolders()[std::size_t(index)]->path().toUtf8().constData();
}
