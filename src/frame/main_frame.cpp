// The main frame object: its settings, blocks and tables, its creation with
// the bars, closing and destroying, and the questions it answers for the
// lower layers.
#include "frame/main_frame.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "frame/aerial_frame.h"
#include "frame/aerial_view.h"
#include "frame/availability.h"
#include "platform/doc_template.h"
#include "platform/known_cast.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/view_base.h"
#include "platform/win_app.h"
#include "text/editing/format_bar.h"
#include "ui/dialogs/options_dlgs.h"
#include "ui/framework/kd_controls.h"
#include "view/krd_view.h"
#include "view/krd_zoom.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <optional>

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

namespace {

CMainFrame* g_mainFrame = nullptr;

constexpr UINT kAerialFrameResource = 4360;
constexpr UINT kStandardBarId = 4266;
constexpr UINT kZoomPane = 25;
constexpr UINT kPointPane = 26;

// The built-in dash patterns, dash and gap alternating from a dash.
struct DashPattern {
    int count;
    BYTE elements[10];
};
constexpr DashPattern kDashPatterns[] = {
    { 0, {} },
    { 2, { 21, 12 } },
    { 4, { 12, 6, 12, 6 } },
    { 4, { 21, 6, 3, 6 } },
    { 6, { 14, 6, 3, 6, 3, 6 } },
    { 6, { 1, 12, 1, 12, 1, 12 } },
    { 4, { 23, 6, 1, 6 } },
    { 6, { 9, 6, 9, 6, 1, 6 } },
    { 6, { 18, 6, 1, 6, 1, 6 } },
    { 8, { 14, 6, 3, 6, 8, 6, 3, 6 } },
    { 6, { 20, 6, 3, 3, 3, 6 } },
    { 6, { 14, 4, 14, 4, 6, 4 } },
    { 10, { 32, 6, 6, 6, 1, 6, 1, 6, 6, 6 } },
};
constexpr int kDashRecords = 20;
constexpr int kDashRecordSize = 20;
constexpr std::size_t kDashBlockSize = 4 + kDashRecords * kDashRecordSize; // 404

int ReadProfileInt(const char* section, const char* key, int builtIn)
{
    return int(GetProfileInt(section, key, builtIn));
}

} // namespace

CMainFrame* GetMainFrame()
{
    return g_mainFrame;
}

CMainFrame::CMainFrame()
{
    m_nIDHelp = kMainFrameResource;
    ReadSettings();
    if (!AllocateTables())
        return;
    ReadCommandHistory();
    m_constructionFailed = FALSE;
}

CMainFrame::~CMainFrame()
{
    for (DigitizerMenu& menu : m_digitizerMenus)
        if (menu.context)
            TabletClose(menu.context);
    if (m_ownAccelerators) {
        if (m_hAccelTable == m_ownAccelerators)
            m_hAccelTable = nullptr;
        DestroyAcceleratorTable(m_ownAccelerators);
    }
    if (m_resourceAccelerators) {
        if (m_hAccelTable == m_resourceAccelerators)
            m_hAccelTable = nullptr;
        DestroyAcceleratorTable(m_resourceAccelerators);
    }
    for (HACCEL table : { m_editAccelerators, m_comboAccelerators }) {
        if (m_hAccelTable == table)
            m_hAccelTable = nullptr;
        DestroyAcceleratorTable(table);
    }
    if (g_mainFrame == this) {
        g_mainFrame = nullptr;
        SetFrameContext(nullptr);
    }
}

void CMainFrame::ReadSettings()
{
    const char* defaults = GetAppContext().defaultsPath.GetString();
    m_polarCoordinates = ReadDefaultedInt("General Options", "PolarCoord", 0, defaults) != 0;
    m_autoSaver.ReadSettings(defaults);
    m_showWizard = ReadProfileInt("Wizard Options", "Show", 0) != 0;
    m_storageCompression = ReadProfileInt("Storage Compression", "Compression", 1) != 0;
    m_toolTips = ReadDefaultedInt("Tool Tips", "Show", 1, defaults) != 0;
    m_scrollBars = m_embedded ? FALSE : ReadDefaultedInt("ScrollBAR", "Show", 1, defaults) != 0;
}

void CMainFrame::WriteSettings() const
{
    WINDOWPLACEMENT placement;
    if (GetWindowPlacement(&placement)) {
        const RECT& r = placement.rcNormalPosition;
        WriteProfileInt("Window Size", "Left", r.left);
        WriteProfileInt("Window Size", "Top", r.top);
        WriteProfileInt("Window Size", "Right", r.right);
        WriteProfileInt("Window Size", "Bottom", r.bottom);
        const bool iconic = IsIconic();
        WriteProfileInt("Window Size", "Icon", iconic ? 1 : 0);
        WriteProfileInt(
            "Window Size", "Max", IsZoomed() || (iconic && placement.flags != 0) ? 1 : 0);
    }
    WriteProfileInt("Tool Bar", "Show", m_showToolBar);
    WriteProfileInt("Coord Bar", "Show", m_showCoordBar > 0 ? 1 : 0);
    WriteProfileInt("Status Bar", "Show", m_showStatusBar);
    WriteProfileInt("Command Tool", "Show", 0);
    WriteProfileInt("Color Tool", "Show", 0);
    WriteProfileInt("Snap Tool", "Show", 1);
    WriteProfileInt("Tool Tips", "Show", m_toolTips);
    WriteProfileInt("ScrollBar", "Show", m_scrollBars);
    m_autoSaver.WriteSettings();
    WriteProfileInt("Wizard Options", "Show", m_showWizard);
    WriteProfileInt("Storage Compression", "Compression", m_storageCompression);
    m_colours.WriteProfile();
}

bool CMainFrame::AllocateTables()
{
    if (!m_colours.Init())
        return false;
    m_colours.ReadProfile();
    m_dashPatterns = GlobalBlock(kDashBlockSize);
    if (!m_dashPatterns)
        return false;
    const GlobalBlock::Guard lock = m_dashPatterns.Lock();
    auto* bytes = static_cast<BYTE*>(lock.data());
    const std::int32_t patterns = std::int32_t(std::size(kDashPatterns)) - 1;
    std::memcpy(bytes, &patterns, 4);
    for (std::size_t p = 0; p < std::size(kDashPatterns); ++p) {
        BYTE* record = bytes + 4 + p * kDashRecordSize;
        const DashPattern& pattern = kDashPatterns[p];
        std::int32_t sum = 0;
        for (int e = 0; e < pattern.count; ++e)
            sum += pattern.elements[e];
        const std::int32_t count = pattern.count;
        std::memcpy(record, &count, 4);
        std::memcpy(record + 4, &sum, 4);
        std::memcpy(record + 10, pattern.elements, 10);
    }
    return true;
}

// --- Scratch blocks ---------------------------------------------------------

std::size_t CMainFrame::ScratchBlockSize(Scratch which)
{
    switch (which) {
    case Scratch::Point:
    case Scratch::Large1:
    case Scratch::Large2:
    case Scratch::Large3:
    case Scratch::Large4:
    case Scratch::Large5:
        return 320000;
    case Scratch::Medium:
        return 60000;
    case Scratch::Big:
        return 400000;
    default:
        return 80000;
    }
}

HGLOBAL CMainFrame::GetScratchBlock(Scratch which)
{
    if (which >= Scratch::Count)
        return nullptr;
    GlobalBlock& block = m_scratch[std::size_t(which)];
    // Made on first use: most runs never touch most blocks, and fresh
    // memory costs its first touch.
    if (!block)
        block = GlobalBlock(ScratchBlockSize(which));
    return block.handle();
}

HGLOBAL CMainFrame::GrowScratchBlock(Scratch which, std::size_t bytes)
{
    if (!GetScratchBlock(which))
        return nullptr;
    GlobalBlock& block = m_scratch[std::size_t(which)];
    if (block.size() < bytes && !block.Resize(bytes))
        return nullptr;
    return block.handle();
}

void* CMainFrame::LockDashPatterns()
{
    return GlobalLock(m_dashPatterns.handle());
}

void CMainFrame::UnlockDashPatterns()
{
    GlobalUnlock(m_dashPatterns.handle());
}

// --- Command-line history -----------------------------------------------------

void CMainFrame::AddCommandHistory(const CString& line)
{
    if (line.IsEmpty())
        return;
    if (int(m_commandHistory.size()) == kHistoryLines)
        m_commandHistory.erase(m_commandHistory.begin());
    m_commandHistory.push_back(line);
}

void CMainFrame::ReadCommandHistory()
{
    m_commandHistory.clear();
    for (int i = 0; i < kHistoryLines; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "CmdLine%02d", i);
        const CString line = GetProfileString("Command Line", key, "");
        if (!line.IsEmpty())
            m_commandHistory.push_back(line);
    }
}

void CMainFrame::WriteCommandHistory() const
{
    ProfileWriteBatch lines;
    for (std::size_t i = 0; i < m_commandHistory.size(); ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "CmdLine%02d", int(i));
        WriteProfileString("Command Line", key, m_commandHistory[i]);
    }
}

// --- Window -----------------------------------------------------------------

void CMainFrame::OnTimer(UINT_PTR id)
{
    if (!m_autoSaver.OnTimer(id))
        CMDIFrameWnd::OnTimer(id);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (m_constructionFailed)
        return -1;
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    g_mainFrame = this;
    SetFrameContext(this);
    m_autoSaver.SetEmbedded(m_embedded);
    m_autoSaver.SetTimerWindow(this);
    if (!m_hAccelTable) {
        m_resourceAccelerators = LoadAccelerators("IDR_ACCELERATOR1");
        m_hAccelTable = m_resourceAccelerators;
    }
    m_editAccelerators = LoadAccelerators("IDR_ACCELERATOR2");
    m_comboAccelerators = LoadAccelerators("IDR_ACCELERATOR3");
    WatchFrameMoves();
    // The frame goes on without the bars it could not make.
    if (!m_embedded)
        CreateBars();
    UpdateMenuShortcuts();
    // The menus and the keyboard the user made, where there are.
    LoadMenuFile();
    LoadSavedAccelerators();
    RestoreDigitizerMenus();
    return 0;
}

bool CMainFrame::CreateBars()
{
    EnableDocking(CBRS_ALIGN_ANY);
    m_showToolBar = ReadProfileInt("Tool Bar", "Show", 1) != 0;
    m_showStatusBar = ReadProfileInt("Status Bar", "Show", 1) != 0;
    bool made = true;
    // The fields of the Standard, format and coordinate bars take their keys
    // through one filter.
    std::optional<CKeyFieldRun> fields;
    fields.emplace();
    if (m_standardBar.CreateEx(
            this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, RECT {}, kStandardBarId)
        && m_standardBar.LoadToolBar(kStandardBarId) && m_standardBar.LoadBarBitmap()) {
        DockControlBar(&m_standardBar, AFX_IDW_DOCKBAR_TOP);
    } else {
        made = false;
    }
    static const UINT indicators[] = { ID_SEPARATOR, kPointPane, kZoomPane };
    if (m_statusBar.Create(this) && m_statusBar.SetIndicators(indicators, 3)) {
        m_statusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 0);
        m_statusBar.SetPaneInfo(1, kPointPane, SBPS_NORMAL, 48);
        m_statusBar.SetPaneInfo(2, kZoomPane, SBPS_NORMAL, 56);
        m_statusBar.SetPaneText(1, "");
        m_statusBar.SetPaneText(2, "");
        ShowControlBar(&m_statusBar, m_showStatusBar, FALSE);
    } else {
        made = false;
    }
    if (!CreateTextFormatBar())
        made = false;
    m_showCoordBar = ReadProfileInt("Coord Bar", "Show", 0);
    if (CreateCoordinateBar(this, m_toolTips))
        m_coordinateBarCreated = TRUE;
    else
        made = false;
    fields.reset();
    if (!CreateSymbolLibrary() || !CreateCommandBars() || !CreateColourPalettes()
        || !CreatePropertyBars())
        made = false;
    // The symbol library waits hidden until its toggle or the saved layout
    // shows it.
    if (m_symbolBar)
        ShowControlBar(m_symbolBar.get(), FALSE, FALSE);
    if (QMainWindow* main = GetMainWindow()) {
        m_progressBar = new QProgressBar;
        m_progressBar->setRange(0, 100);
        m_progressBar->setMaximumWidth(200);
        m_progressBar->hide();
        main->statusBar()->addPermanentWidget(m_progressBar);
    }
    // The user's bars, before the layout that puts them where they were.
    LoadUserToolBars();
    // The bars where the user left them; the Standard, Command (with the
    // colour bar) and property bars are shown whatever the layout says.
    LoadBarState("General");
    if (m_propertyBar.GetSafeHwnd())
        ShowControlBar(&m_propertyBar, TRUE, FALSE);
    if (CTextFormatBar* format = m_textFormatBar.get(); format && format->GetSafeHwnd())
        ShowControlBar(format, FALSE, FALSE);
    if (m_commandBar.GetSafeHwnd())
        ShowControlBar(&m_commandBar, TRUE, FALSE);
    if (m_colourBar.GetSafeHwnd())
        ShowControlBar(&m_colourBar, TRUE, FALSE);
    if (m_standardBar.GetSafeHwnd())
        ShowControlBar(&m_standardBar, TRUE, FALSE);
    // The status and coordinate bars follow their own settings.
    if (m_statusBar.GetSafeHwnd())
        ShowControlBar(&m_statusBar, m_showStatusBar, FALSE);
    if (HasCoordinateBar())
        ShowControlBar(&m_coordinateBar, m_showCoordBar > 0, FALSE);
    return made;
}

void CMainFrame::OnClose()
{
    {
        // The window's settings are one rewrite of the profile, not one a key.
        ProfileWriteBatch settings;
        SaveBarState("General");
        if (m_symbolBar)
            m_symbolBar->SaveState();
        if (!m_embedded) {
            WriteSettings();
            SaveToolboxes();
            SaveUserToolBars();
            StoreDigitizerMenus();
        }
        WriteProfileInt("Ruler", "Division", GetAppContext().rulerDivision);
    }
    CMDIFrameWnd::OnClose();
}

void CMainFrame::OnDestroy()
{
    WriteCommandHistory();
    // The Customize window goes with the frame (its object with it).
    if (CWnd* customize = m_customizeWindow) {
        m_customizeWindow = nullptr;
        if (customize->GetSafeHwnd())
            customize->DestroyWindow();
    }
    const CWinApp* app = AfxGetApp();
    const bool mainWindow = app && app->m_pMainWnd == this;
    CMDIFrameWnd::OnDestroy();
    // The program ends with its main window; the exit steps follow the event
    // loop in main(). Without a running loop there is nothing to end, and
    // asking would make every later loop return at once.
    if (mainWindow && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

// --- The current drawing -------------------------------------------------------

CKrdDoc* CMainFrame::GetCurrentDocument() const
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? KnownCast<CKrdDoc>(child->GetActiveDocument()) : nullptr;
}

CViewBase* CMainFrame::GetCurrentView() const
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
}

// --- What lower layers ask -------------------------------------------------------

void CMainFrame::PostCommand(WORD command, int code)
{
    PostMessage(WM_COMMAND, MAKEWPARAM(command, WORD(code)), 0);
}

void CMainFrame::SetOptionsStartPage(int page)
{
    SetOptionsSheetStartPage(page);
}

BOOL CMainFrame::IsFrameVisible() const
{
    return m_hWnd && IsWindowVisible();
}

BOOL CMainFrame::RunDocumentCommand(CKrdDoc& document, WORD command)
{
    // Only the current drawing takes commands through the frame; another
    // one, or a command nobody handles yet, is left to the document.
    if (&document != GetCurrentDocument())
        return FALSE;
    AFX_CMDHANDLERINFO info;
    if (!OnCmdMsg(command, CN_COMMAND, nullptr, &info))
        return FALSE;
    SendMessage(WM_COMMAND, MAKEWPARAM(command, kCommandFromBar), 0);
    return TRUE;
}

CRect CMainFrame::GetMdiClientRect() const
{
    const QMdiArea* area = GetMdiArea();
    if (!area)
        return CFrameContext::GetMdiClientRect();
    return CRect(0, 0, area->width(), area->height());
}

// The drawing's windows are the views': the view places its own frame.
CViewPort* CMainFrame::ApplyViewState(CKrdDoc& document, int section, const CViewState& state)
{
    return CKrdView::ApplyViewSection(document, section, state);
}

void CMainFrame::PlaceViewInTile(CViewPort& view, const CViewState& state)
{
    if (auto* v = dynamic_cast<CKrdView*>(&view))
        v->PlaceInTile(state);
}

void CMainFrame::ActivateViewWindow(CViewPort& view)
{
    auto* v = dynamic_cast<CKrdView*>(&view);
    auto* child = v ? dynamic_cast<CMDIChildWnd*>(v->GetParentFrame()) : nullptr;
    if (child)
        MDIActivate(child);
}

// --- The aerial window ------------------------------------------------------------

CAerialFrameWnd* CMainFrame::GetAerialFrame(const CKrdDoc& document) const
{
    const auto it = m_aerialFrames.find(&document);
    if (it == m_aerialFrames.end())
        return nullptr;
    auto* aerial = dynamic_cast<CAerialFrameWnd*>(CWnd::FromHandle(it->second));
    return aerial && aerial->GetDocument() == &document ? aerial : nullptr;
}

BOOL CMainFrame::ShowAerialView(CKrdDoc& document)
{
    if (CAerialFrameWnd* aerial = GetAerialFrame(document)) {
        aerial->ActivateFrame();
        return TRUE;
    }
    m_aerialFrames.erase(&document);
    CMDIChildWnd* child = MDIGetActive();
    CDocTemplate* docTemplate = document.GetDocTemplate();
    if (!child || !docTemplate)
        return FALSE;
    auto* mainView = dynamic_cast<CKrdView*>(child->GetActiveView());
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CAerialView);
    context.m_pCurrentDoc = &document;
    context.m_pNewDocTemplate = docTemplate;
    context.m_pCurrentFrame = child;
    auto* frame = new CAerialFrameWnd;
    frame->SetDocument(&document);
    frame->SetSourceView(mainView);
    if (!frame->LoadFrame(kAerialFrameResource, WS_OVERLAPPEDWINDOW, this, &context)) {
        if (frame->GetSafeHwnd())
            frame->DestroyWindow();
        else
            delete frame;
        return FALSE;
    }
    m_aerialFrames[&document] = frame->GetSafeHwnd();
    docTemplate->InitialUpdateFrame(frame, &document, TRUE);
    document.SetFullRedraw(1);
    if (auto* aerial = dynamic_cast<CAerialView*>(frame->GetActiveView())) {
        aerial->SetMainView(mainView);
        aerial->SetScrollBarsShown(0);
        aerial->ShowScrollBar(SB_BOTH, FALSE);
        aerial->UpdateScrollSizes();
        aerial->FitDrawing();
    }
    // The commands go on in the drawing window.
    MDIActivate(child);
    if (mainView)
        document.SetActiveView(mainView);
    return TRUE;
}

void CMainFrame::RefreshAerialView(CKrdDoc& document)
{
    CAerialFrameWnd* frame = GetAerialFrame(document);
    if (!frame) {
        m_aerialFrames.erase(&document);
        return;
    }
    if (auto* aerial = dynamic_cast<CAerialView*>(frame->GetActiveView()))
        aerial->FitDrawing();
}

// --- State other parts hand over ---------------------------------------------------

BOOL CMainFrame::SetModalActive(BOOL active)
{
    const BOOL previous = m_modal;
    m_modal = active;
    return previous;
}

void CMainFrame::ReleaseLocksAfterPoint()
{
    if (m_releaseAngle)
        m_angleLock &= 0x8000;
    if (m_releaseDistance)
        m_angleLock &= ~0x8000;
}
