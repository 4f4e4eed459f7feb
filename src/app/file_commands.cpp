// The file commands of the application: New, Open (one or several files, by
// name, from the recent-file list), the open and save dialogs, and the
// drawing template that makes drawings with their windows.
#include "app/file_commands.h"

#include "app/file_dialogs.h"
#include "app/krd_app.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/known_cast.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <QCursor>
#include <QGuiApplication>

#include <cstring>

IMPLEMENT_DYNAMIC(CKrdDocTemplate, CMultiDocTemplate)

namespace {

constexpr UINT kIdsLowResources = 66;
constexpr UINT kIdsNoMemory = 67;
constexpr UINT kIdsDefaultExtension = 533;
constexpr UINT kIdsOpen = 61440;
constexpr UINT kIdsUntitled = 61443;
constexpr WORD kFinishCommand = 10073;
constexpr WORD kCloseSplashCommand = 10372;
constexpr int kMacroProgramSource = 4;
constexpr int kMultiFileSource = 16;
constexpr WORD kResumeProgramCommand = 10361;
constexpr WORD kOpenCommand = 57601;
// The open dialog's flags (the dialog layer's OFN_ values).
constexpr DWORD kHideReadOnly = 0x00000004;
constexpr DWORD kEnableTemplate = 0x00000040;
constexpr DWORD kOpenMultiple = 0x00000200;
constexpr DWORD kOpenMustExist = 0x00001000;

// The drawing type's document string, used when the string table has none.
constexpr const char* kDrawingDocString = "\nUntitled-\nTessaly Drawing\nTessaly Drawing "
                                          "(*.tsy)\n.tsy\nTessaly.Document\nTessaly Drawing";

// The wait cursor while a drawing is read.
class WaitCursor {
public:
    WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

CMDIChildWnd* DrawingWindowOf(CDocument* document)
{
    if (!document)
        return nullptr;
    POSITION pos = document->GetFirstViewPosition();
    CViewBase* view = document->GetNextView(pos);
    return view ? dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()) : nullptr;
}

void SendToMainFrame(WORD command)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, command, 0);
}

void PostToMainFrame(WORD command, WORD source)
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, MAKEWPARAM(command, source), 0);
}

// The file-dialog filter of drawings and of all files.
CString DrawingFilter()
{
    CString filter;
    filter.Format("%s|%s|%s|%s||", LoadStringOr(64340, "Tessaly Drawing (tsy)").GetString(),
        LoadStringOr(64341, "*.tsy").GetString(),
        LoadStringOr(64346, "All Files (*.*)").GetString(), LoadStringOr(64347, "*.*").GetString());
    return filter;
}

// Keeps the application's file-dialog-open flag set while a dialog is up.
class DialogUp {
public:
    explicit DialogUp(BOOL& flag)
        : m_flag(flag)
        , m_was(flag)
    {
        m_flag = TRUE;
    }
    ~DialogUp() { m_flag = m_was; }
    DialogUp(const DialogUp&) = delete;
    DialogUp& operator=(const DialogUp&) = delete;

private:
    BOOL& m_flag;
    BOOL m_was;
};

// Runs the dialog with the application's file-dialog-open flag set; the
// files chosen, none when it was cancelled.
std::vector<CString> RunFileDialog(const DrawingFileDialog& request, BOOL& dialogOpen)
{
    DialogUp up(dialogOpen);
    return RunDrawingFileDialog(request);
}

// The one file chosen into `path` and its folder into `folder`; FALSE, with
// both as they were, when the dialog was cancelled.
BOOL ChooseOneFile(const DrawingFileDialog& request, BOOL& dialogOpen, CString& path,
    CString& folder)
{
    const std::vector<CString> chosen = RunFileDialog(request, dialogOpen);
    if (chosen.empty())
        return FALSE;
    path = chosen.front();
    CKrdApp::ExtractDirectory(path, folder);
    return TRUE;
}

} // namespace

// --- the template ------------------------------------------------------------

CKrdDocTemplate::CKrdDocTemplate(CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : CMultiDocTemplate(kResourceId, RUNTIME_CLASS(CKrdDoc), frameClass, viewClass)
{
}

BOOL CKrdDocTemplate::GetDocString(CString& out, DocStringIndex index) const
{
    if (CMultiDocTemplate::GetDocString(out, index))
        return TRUE;
    // Without the string table's entry, the drawing type's own.
    const char* part = kDrawingDocString;
    for (int i = 0; i < int(index) && part; ++i) {
        part = std::strchr(part, '\n');
        if (part)
            ++part;
    }
    if (!part)
        return FALSE;
    const char* end = std::strchr(part, '\n');
    out = CString(part).Left(end ? int(end - part) : int(std::strlen(part)));
    return !out.IsEmpty();
}

void CKrdDocTemplate::ReportCreationFailure() const
{
    if (!GetFrameContext().IsStartupFinished()) {
        PostToMainFrame(kCloseSplashCommand, 0);
        AfxMessageBox(kIdsNoMemory);
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_CLOSE);
        return;
    }
    AfxMessageBox(kIdsLowResources);
}

CDocument* CKrdDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible)
{
    if (!makeVisible) {
        CDocument* document = CMultiDocTemplate::OpenDocumentFile(path, FALSE);
        if (auto* drawing = dynamic_cast<CKrdDoc*>(document))
            drawing->SetCreatedNew(TRUE);
        return document;
    }
    auto* doc = dynamic_cast<CKrdDoc*>(CreateNewDocument());
    if (!doc) {
        ReportCreationFailure();
        return nullptr;
    }
    // Until the drawing is read it belongs to this function: a failed open
    // deletes it here, not through its window.
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
        delete doc;
        ReportCreationFailure();
        return nullptr;
    }
    const HWND frameHandle = frame->GetSafeHwnd();
    auto destroyFrame = [frameHandle] {
        if (CWnd* window = CWnd::FromHandle(frameHandle))
            window->DestroyWindow();
    };

    const BOOL showGrid = doc->GetShowGrid();
    doc->SetFocusHold(0);
    doc->SetShowGrid(FALSE);
    if (path && *path) {
        WaitCursor wait;
        // The window shows before the file is read.
        InitialUpdateFrame(frame, doc, TRUE);
        if (!doc->OnOpenDocument(path)) {
            destroyFrame();
            delete doc;
            return nullptr;
        }
        doc->SetPathName(path);
        frame->OnUpdateFrameTitle(TRUE);
        GetAppContext().AddToRecentFileList(path);
    } else {
        CString name;
        if (!GetDocString(name, docName) || name.IsEmpty())
            name = "Untitled-";
        CString title;
        title.Format("%s%d", name.GetString(), m_untitledCount + 1);
        doc->SetTitle(title);
        if (!doc->OnNewDocument()) {
            destroyFrame();
            delete doc;
            AfxMessageBox(kIdsLowResources);
            return nullptr;
        }
        ++m_untitledCount;
        InitialUpdateFrame(frame, doc, TRUE);
    }
    doc->m_bAutoDelete = TRUE;
    doc->SetShowGrid(showGrid);
    if (GetFileCommandState().fileOpening) {
        // The single-window layout: the drawing fills the main window.
        if (auto* child = dynamic_cast<CMDIChildWnd*>(frame))
            child->MDIMaximize();
        doc->SetAutoTile(0);
    }
    return doc;
}

// --- the application's file commands ----------------------------------------

CKrdDocTemplate* CKrdApp::CreateDocTemplate(CRuntimeClass* frameClass, CRuntimeClass* viewClass)
{
    if (!m_docTemplate) {
        m_docTemplate = new CKrdDocTemplate(frameClass, viewClass);
        AddDocTemplate(m_docTemplate);
    }
    return m_docTemplate;
}

CKrdDoc* CKrdApp::GetCurrentDocument() const
{
    // Asked several times an event: the casts are those made last time.
    auto* main = KnownCast<CMDIFrameWnd>(m_pMainWnd);
    CMDIChildWnd* child = main ? main->MDIGetActive() : nullptr;
    return child ? KnownCast<CKrdDoc>(child->GetActiveDocument()) : nullptr;
}

CViewPort* CKrdApp::GetCurrentView() const
{
    CKrdDoc* document = GetCurrentDocument();
    return document ? document->GetActiveView() : nullptr;
}

CDocument* CKrdApp::OpenDocumentFile(const char* path)
{
    CKrdFileCommandState& state = GetFileCommandState();
    state.fileOpening = path && *path ? TRUE : FALSE;
    CKrdDoc* active = GetCurrentDocument();
    if (active)
        SendToMainFrame(kFinishCommand);

    CDocument* opened = nullptr;
    if (m_docTemplate && path && *path) {
        // A drawing that is open already is brought to the front instead of
        // being read a second time.
        POSITION pos = m_docTemplate->GetFirstDocPosition();
        while (pos && !opened) {
            CDocument* doc = m_docTemplate->GetNextDoc(pos);
            if (doc->GetPathName() == path)
                opened = doc;
        }
        if (opened) {
            if (CMDIChildWnd* child = DrawingWindowOf(opened))
                child->MDIActivate();
        } else {
            opened = m_docTemplate->OpenDocumentFile(path, TRUE);
        }
    } else if (m_docTemplate) {
        opened = m_docTemplate->OpenDocumentFile(path, TRUE);
    }

    // The untouched first drawing gives way to the file opened.
    if (opened && active && opened != active && !active->IsCreatedNew() && !active->IsModified()) {
        const CString first = LoadStringOr(kIdsUntitled, "Untitled") + "-1";
        if (active->GetTitle().CompareNoCase(first) == 0)
            active->OnCloseDocument();
    }
    state.fileOpening = FALSE;
    return opened;
}

void CKrdApp::OnFileNew()
{
    const int source = GetFrameContext().GetLastCommandCode();
    CKrdDoc* current = GetCurrentDocument();
    if (current)
        SendToMainFrame(kFinishCommand);
    if (!m_docTemplate) {
        OnCloseSplash();
        AfxMessageBox(kIdsLowResources);
    } else {
        // The new drawing must not open maximised over the current one.
        if (CMDIChildWnd* child = DrawingWindowOf(current); child && child->IsZoomed())
            child->MDIRestore();
        CKrdFileCommandState& state = GetFileCommandState();
        state.fileOpening = TRUE;
        if (auto* doc = dynamic_cast<CKrdDoc*>(m_docTemplate->OpenDocumentFile(nullptr, TRUE)))
            doc->MergeApplicationFileList();
        state.fileOpening = FALSE;
    }
    if (source == kMacroProgramSource)
        GetFrameContext().PostCommand(kResumeProgramCommand, 0);
}

void CKrdApp::OnNewDrawing()
{
    OnFileNew();
    // The greeting card wizard comes up on the new drawing when the user
    // asked for it (its first page and the Options sheet set it).
    constexpr WORD kWizardCommand = 10920;
    if (GetFrameContext().GetShowWizard() && m_pMainWnd)
        m_pMainWnd->PostMessage(WM_COMMAND, MAKEWPARAM(kWizardCommand, 0), 0);
}

void CKrdApp::OnFileOpen()
{
    const int source = GetFrameContext().GetLastCommandCode();
    CString name;
    if (source == kMultiFileSource) {
        // The next of several files chosen at once.
        if (m_pendingFiles.size() < 2 || m_pendingIndex + 1 >= m_pendingFiles.size()) {
            m_pendingFiles.clear();
            return;
        }
        ++m_pendingIndex;
        name = m_pendingFiles[0] + "/" + m_pendingFiles[m_pendingIndex];
    } else {
        m_pendingFiles.clear();
        m_pendingIndex = 0;
        DrawingFileDialog request;
        request.title = LoadStringOr(kIdsOpen, "Open");
        request.folder = paths[kDrawingDir];
        request.defaultExtension = LoadStringOr(kIdsDefaultExtension, "TSY");
        request.filter = DrawingFilter();
        request.flags = kOpenMustExist | kOpenMultiple | kHideReadOnly;
        request.owner = m_pMainWnd;
        const std::vector<CString> chosen = RunFileDialog(request, m_fileDialogOpen);
        if (chosen.empty()) {
            if (source == kMacroProgramSource)
                GetFrameContext().PostCommand(kResumeProgramCommand, 0);
            return;
        }
        ExtractDirectory(chosen.front(), paths[kDrawingDir]);
        name = chosen.front();
        if (chosen.size() > 1) {
            // The folder, then the names, as the dialog hands them over.
            m_pendingFiles.push_back(paths[kDrawingDir]);
            for (const CString& path : chosen)
                m_pendingFiles.push_back(path.Mid(path.ReverseFind('/') + 1));
            m_pendingIndex = 1;
        }
    }

    GetFileCommandState().fileOpening = TRUE;
    if (auto* doc = dynamic_cast<CKrdDoc*>(OpenDocumentFile(name)))
        doc->MergeApplicationFileList();
    GetFileCommandState().fileOpening = FALSE;
    // The rest follow one at a time, each once the one before is open.
    if (m_pendingFiles.size() > 1 && m_pendingIndex + 1 < m_pendingFiles.size())
        PostToMainFrame(kOpenCommand, kMultiFileSource);
    else
        m_pendingFiles.clear();
    if (source == kMacroProgramSource)
        GetFrameContext().PostCommand(kResumeProgramCommand, 0);
}

CDocument* CKrdApp::OpenDrawingFile(const char* path, BOOL askFirst)
{
    if (askFirst) {
        OnFileOpen();
        return GetCurrentDocument();
    }
    GetFileCommandState().fileOpening = TRUE;
    CDocument* opened = OpenDocumentFile(path);
    if (auto* doc = dynamic_cast<CKrdDoc*>(opened))
        doc->MergeApplicationFileList();
    GetFileCommandState().fileOpening = FALSE;
    return opened;
}

void CKrdApp::OnOpenRecentFile(UINT id)
{
    const int index = int(id - RecentFileList::kFirstCommand);
    const CString path = m_recentFiles.Get(index);
    if (path.IsEmpty())
        return;
    GetFileCommandState().fileOpening = TRUE;
    if (!OpenDocumentFile(path))
        m_recentFiles.Remove(index);
    GetFileCommandState().fileOpening = FALSE;
}

void CKrdApp::OnUpdateRecentFileMenu(CCmdUI* ui)
{
    const int index = int(ui->m_nID - RecentFileList::kFirstCommand);
    if (index >= m_recentFiles.GetCount()) {
        if (index == 0)
            ui->SetText("Recent File");
        ui->Enable(FALSE);
        return;
    }
    ui->SetText(m_recentFiles.GetMenuText(index));
    ui->Enable(TRUE);
}

void CKrdApp::AddToRecentFileList(const char* path)
{
    m_recentFiles.Add(path);
}

BOOL CKrdApp::PromptOpenDrawing(CString& path, UINT titleId, DWORD flags)
{
    DrawingFileDialog request;
    LoadString(titleId, request.title);
    request.folder = paths[kDrawingDir];
    request.defaultExtension = LoadStringOr(kIdsDefaultExtension, "TSY");
    request.filter = DrawingFilter();
    // One file; the preview is beside the list, no extra controls below it.
    request.flags = (flags | kHideReadOnly) & ~(kEnableTemplate | kOpenMultiple);
    request.owner = m_pMainWnd;
    return ChooseOneFile(request, m_fileDialogOpen, path, paths[kDrawingDir]);
}

BOOL CKrdApp::PromptOpenPicture(CString& path, BOOL allPictures)
{
    DrawingFileDialog request;
    request.title = LoadStringOr(39, "Load Image File");
    request.folder = paths[kBmpDir];
    // Either case of each extension: the names are compared exactly here.
    if (allPictures) {
        request.filter = "All Pictures|*.bmp;*.dib;*.wmf;*.emf;*.jpg;*.jpeg;*.gif;*.png;*.BMP;"
                         "*.DIB;*.WMF;*.EMF;*.JPG;*.JPEG;*.GIF;*.PNG|Windows Bitmap|*.bmp;*.dib;"
                         "*.BMP;*.DIB|Windows Metafile|*.wmf;*.WMF|Windows Enhanced Metafile|*.emf;"
                         "*.EMF|JPEG|*.jpg;*.jpeg;*.JPG;*.JPEG|CompuServe GIF|*.gif;"
                         "*.GIF|Portable Network Graphics|*.png;*.PNG|All Files (*.*)|*.*||";
    } else {
        request.filter = "Tessaly BMP Files (*.bmp)|*.bmp;*.BMP|All Files (*.*)|*.*||";
    }
    request.flags = kHideReadOnly | kOpenMustExist;
    request.owner = m_pMainWnd;
    return ChooseOneFile(request, m_fileDialogOpen, path, paths[kBmpDir]);
}

BOOL CKrdApp::PromptSaveDrawing(CString& path, UINT titleId, DWORD flags)
{
    auto* main = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
    if (!main || !main->MDIGetActive())
        return FALSE;
    DrawingFileDialog request;
    request.open = FALSE;
    LoadString(titleId, request.title);
    request.folder = paths[kDrawingDir];
    request.name = path;
    request.defaultExtension = LoadStringOr(kIdsDefaultExtension, "TSY");
    request.filter = DrawingFilter();
    request.flags = flags & ~kEnableTemplate;
    request.owner = m_pMainWnd;
    // "Save Selection Only", offered when the drawing has a selection.
    CKrdFileCommandState& state = GetFileCommandState();
    const CKrdDoc* document = GetCurrentDocument();
    BOOL selectionOnly = state.saveSelectedOnly;
    request.offerSelectionOnly = document && document->HasSelection();
    request.selectionOnly = &selectionOnly;
    m_saveDialogConfirmed = FALSE;
    if (!ChooseOneFile(request, m_fileDialogOpen, path, paths[kDrawingDir]))
        return FALSE;
    m_saveDialogConfirmed = TRUE;
    if (request.offerSelectionOnly)
        state.saveSelectedOnly = selectionOnly;
    return TRUE;
}
