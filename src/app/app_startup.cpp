// The window steps of start-up, in their order, and the exit steps.
#include "app/file_commands.h"
#include "app/krd_app.h"
#include "app/window_placement.h"
#include "clipart/clip_catalog.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "geometry/file_names.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/window_pos_store.h"
#include "ui/framework/tip_page.h"

#include <QDir>
#include <QFileInfo>

#include <string>

namespace {

constexpr UINT kMainFrameResource = 2;
constexpr WORD kObjectSelectCommand = 10000;
constexpr WORD kStartupProgramCommand = 11999;
constexpr int kStartFromMenu = 8;
constexpr WORD kImmediate = 0x2000;

} // namespace

std::vector<CRect> CKrdApp::ScreenRectangles()
{
    return CurrentScreenRectangles();
}

WINDOWPLACEMENT SavedWindowPlacement(const CKrdApp& app)
{
    const WindowPlacement placement = app.ReadWindowPlacement(CKrdApp::ScreenRectangles());
    WINDOWPLACEMENT place;
    place.rcNormalPosition = placement.normal;
    place.showCmd = placement.minimized ? SW_SHOWMINIMIZED
        : placement.maximized           ? SW_SHOWMAXIMIZED
                                        : SW_SHOWNORMAL;
    return place;
}

BOOL CKrdApp::InitWindows(const WindowClasses& classes)
{
    m_recentFiles.ReadList();
    CreateDocTemplate(classes.drawingFrame, classes.drawingView);

    CMDIFrameWnd* frame = classes.makeMainFrame ? classes.makeMainFrame() : nullptr;
    if (!frame)
        return FALSE;
    if (!frame->LoadFrame(kMainFrameResource)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    // Started by another program (embedded or for automation): no splash.
    if (!m_commandLine.embedding && !m_commandLine.automation)
        ShowSplashWindow();
    GetFrameContext().LoadSavedAccelerators();
    frame->PostMessage(WM_COMMAND, kObjectSelectCommand, 0);
    if (m_commandLine.embedding) {
        GetFrameContext().SetStartupFinished(TRUE);
        return TRUE;
    }

    const WINDOWPLACEMENT place = SavedWindowPlacement(*this);
    frame->SetWindowPlacement(&place);
    frame->ShowWindow(int(place.showCmd));
    frame->UpdateWindow();

    if (!m_commandLine.fileToOpen.isEmpty()) {
        // Named from the folder the program started in; kept whole, so that
        // the recent files and the recovery copies find it from anywhere.
        const QByteArray path = QFileInfo(m_commandLine.fileToOpen).absoluteFilePath().toUtf8();
        if (auto* doc = dynamic_cast<CKrdDoc*>(OpenDocumentFile(path.constData())))
            doc->MergeApplicationFileList();
    } else if (!m_commandLine.noDrawing || m_commandLine.automation) {
        // The drawing of the start: the wizard is for the New command.
        OnFileNew();
    }

    // The user's clip-art catalogue; one that exists is fine.
    QDir().mkpath(QString::fromUtf8(GetClipArtCatalogFolder().GetString()));

    CFrameContext& frameContext = GetFrameContext();
    if (frameContext.IsAutoSaveActive())
        frameContext.StartAutoSaveTimer();
    frameContext.SetStartupFinished(TRUE);
    LoadLateSettings();
    for (const StartupProgram& program : GetStartupPrograms(GetCurrentDocument() != nullptr)) {
        m_startupPrograms.push_back(program);
        frame->PostMessage(WM_COMMAND, kStartupProgramCommand, 0);
    }
    StartIdleProcessing();
    return TRUE;
}

void CKrdApp::OnStartupProgram()
{
    CKrdDoc* doc = GetCurrentDocument();
    if (m_startupPrograms.empty() || !doc)
        return;
    const StartupProgram program = m_startupPrograms.front();
    m_startupPrograms.pop_front();
    std::string path = program.path.str();
    if (program.kind == StartupProgram::kExecutable) {
        // A leading "*" stands for the program's own folder, as it does in a
        // command's file path.
        CString executable(path.c_str());
        ExpandProgramPath(executable, GetProgramDirectory().GetString());
        RunExecutable(executable);
        return;
    }
    if (!StartCommand(*doc, kStartupProgramCommand, kStartFromMenu))
        return;
    doc->SetCommandFilePathExpanded(path);
    doc->ExecuteCommand(kStartupProgramCommand, kImmediate);
}

void CKrdApp::ExitInstance()
{
    // One rewrite of the profile for all of it, not one a key.
    ProfileWriteBatch settings;
    m_recentFiles.WriteList();
    SaveExitSettings();
    SaveTipSettings();
}
