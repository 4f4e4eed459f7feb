// The application's own commands (About, closing the splash window, opening
// files, the recent files), the warning of a failed command, the folder of a
// path and the idle pass.
#include "app/command_failure.h"
#include "app/file_commands.h"
#include "app/krd_app.h"
#include "app/tutor_player.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/shade_entity.h"
#include "platform/resources.h"
#include "scripting/plexscript/script_run_window.h"
#include "shading/shade_service.h"
#include "ui/dialogs/splash_about.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

// Routes command numbers through one static map to the application's handlers, several of which
// live in other source files. Splash state is a pair: one member owns the window object, the other
// points to it only while it counts as showing. Failure reports go first to a single file-wide
// listener, then to the user. Idle work hangs on the Qt event dispatcher and does nothing until
// start-up has been marked finished.
IMPLEMENT_DYNAMIC(CKrdApp, CWinApp)

namespace {

constexpr UINT kIdsCommandFailed = 64045;
constexpr WORD kAboutCommand = 57664;
constexpr WORD kExitCommand = 57665;
constexpr WORD kStartupProgramCommand = 11999;
constexpr int kStartFromMenu = 8;
constexpr int kImmediate = 0x2000;

} // namespace

const CommandMap* CKrdApp::GetCommandMap() const
{
    using E = CommandEntries<CKrdApp>;
    // Built on the first call and then shared; the base class's map is passed in as the parent.
    // 57600 and 10227 differ: only OnNewDrawing can go on to post the wizard command.
    static const CommandMap map(CWinApp::GetCommandMap(),
        {
            E::Command(kAboutCommand, &CKrdApp::OnAppAbout),
            E::Command(kExitCommand, &CKrdApp::OnAppExit),
            E::Command(57606, &CKrdApp::OnPrintSetup),
            E::Command(kStartupProgramCommand, &CKrdApp::OnStartupProgram),
            E::Command(10999, &CKrdApp::OnHyperlink),
            E::Command(57601, &CKrdApp::OnFileOpen),
            E::Command(57600, &CKrdApp::OnFileNew),
            E::Command(10228, &CKrdApp::OnFileOpen),
            E::Command(10227, &CKrdApp::OnNewDrawing),
            E::CommandRange(RecentFileList::kFirstCommand, RecentFileList::kLastCommand,
                &CKrdApp::OnOpenRecentFile),
            E::UpdateRange(RecentFileList::kFirstCommand, RecentFileList::kLastCommand,
                &CKrdApp::OnUpdateRecentFileMenu),
            E::Command(10372, &CKrdApp::OnCloseSplash),
            E::Command(10423, &CKrdApp::OnSendAllDocuments),
            E::Update(10423, &CKrdApp::OnUpdateSendMail),
        });
    return &map;
}

void CKrdApp::OnAppAbout()
{
    CKrdDoc* doc = GetCurrentDocument();
    if (doc)
        StartCommand(*doc, kAboutCommand, kStartFromMenu);
    {
        // The earlier flag is put back rather than cleared, so a box opened while another modal
        // state is active leaves that state set.
        CFrameContext& frame = GetFrameContext();
        const BOOL wasModal = frame.SetModalActive(TRUE);
        CAboutDlg about(m_pMainWnd);
        about.DoModal();
        frame.SetModalActive(wasModal);
    }
    // The box is modal: the drawing is still there when it closes.
    if (doc && doc == GetCurrentDocument())
        doc->ExecuteCommand(kAboutCommand, kImmediate);
}

void CKrdApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CKrdApp::ShowSplashWindow()
{
    if (m_splashWindow)
        return;
    auto splash = std::make_unique<CSplashWnd>();
    CSplashWnd* shown = splash.get();
    // The callback clears the pointer only if it still names this window, so a late close cannot
    // wipe out a newer splash. If showing fails, the local owner destroys the window and neither
    // member changes.
    if (!shown->ShowSplash([this, shown] {
            if (m_splashWindow == shown)
                m_splashWindow = nullptr;
        }))
        return;
    m_splash = std::move(splash);
    m_splashWindow = shown;
}

void CKrdApp::CloseSplashWindow()
{
    // The cast yields null when no splash is showing, so a repeated call is harmless. The object
    // itself stays owned by m_splash until another splash replaces it.
    if (auto* splash = dynamic_cast<CSplashWnd*>(m_splashWindow)) {
        if (CWnd::GetCapture() == splash)
            ReleaseCapture();
        splash->HideSplash();
    }
    m_splashWindow = nullptr;
}

void CKrdApp::OnCloseSplash()
{
    CloseSplashWindow();
    if (!GetCurrentDocument())
        return;
    if (CWnd* main = AfxGetMainWnd())
        main->SetFocus();
}

namespace {
CommandFailureListener g_failureListener = nullptr;
} // namespace

void SetCommandFailureListener(CommandFailureListener listener)
{
    g_failureListener = listener;
}

void NotifyCommandFailure(CKrdDoc* document)
{
    // The document is null when no drawing is active, so a listener must accept that.
    if (g_failureListener)
        g_failureListener(document);
}

void CKrdApp::ReportCommandFailure()
{
    NotifyCommandFailure(GetCurrentDocument());
    CString text;
    if (!LoadString(kIdsCommandFailed, text))
        text = "Command failed!";
    CString reason;
    // An id of 0 means no reason text. With the fallback heading and a reason "Disk full", the box
    // reads "Command failed!", then "Disk full" on the next line.
    if (commandErrorId != 0 && LoadString(UINT(commandErrorId), reason) && !reason.IsEmpty())
        text += "\n" + reason;
    if (!commandErrorText.IsEmpty())
        text += "\n" + commandErrorText;
    AfxMessageBox(text, MB_ICONWARNING | MB_OKCANCEL);
}

void CKrdApp::ExtractDirectory(const char* path, CString& out)
{
    // A null or empty path leaves the output as it was.
    if (!path || !*path)
        return;
    const CString text = path;
    const int slash = text.ReverseFind('/');
    // "/a/b.tsy" has its last slash at 2 and gives "/a"; "b.tsy" (-1) and "/b.tsy" (0) both give
    // an empty string.
    out = slash <= 0 ? CString() : text.Left(slash);
}

BOOL CKrdApp::OnIdle(long)
{
    CFrameContext& frame = GetFrameContext();
    if (frame.IsStartupFinished() && frame.IsAutoSaveActive() && frame.IsAutoSavePending())
        frame.AutoSaveDocuments();
    return FALSE;
}

CKrdApp::~CKrdApp()
{
    m_tutorPlayer.reset();
    // Renders are cancelled while the renderer is still set, and only then is it removed.
    CancelShadedRenders();
    SetShadeRenderer(nullptr);
}

CTutorPlayer& CKrdApp::GetTutorPlayer()
{
    if (!m_tutorPlayer)
        m_tutorPlayer = std::make_unique<CTutorPlayer>();
    return *m_tutorPlayer;
}

void CKrdApp::StartIdleProcessing()
{
    // An existing context object marks the connection as made, so a second call cannot run the
    // idle pass twice per wait.
    if (m_idleContext || !QCoreApplication::instance())
        return;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    // Once before each wait of the event loop, as a message loop's idle
    // pass: the auto-save shows no dialog, so it may run here. The context
    // object ends the connection with the application.
    m_idleContext = std::make_unique<QObject>();
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_idleContext.get(),
        [this] { OnIdle(0); });
}
