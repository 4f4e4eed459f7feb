// The application object: the settings store in its three layers (the
// built-in value, ZTDEF.INI beside the program, the user's profile), the
// start-up steps that need no window, and the settings written at exit.
#pragma once

#include "app/recent_file_list.h"
#include "commands/dispatch/command_cursor.h"
#include "commands/dispatch/command_parameters.h"
#include "commands/dispatch/command_tables.h"
#include "context/app_context.h"
#include "document/print_settings.h"
#include "platform/cstring.h"
#include "platform/printer_selection.h"
#include "platform/types.h"
#include "platform/win_app.h"
#include "platform/window_pos_store.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

class CAutoParameter;
class CCommandRibbon;
class CDocument;
class CMDIFrameWnd;
class CTutorPlayer;
class QObject;
class CEntity;
class CWnd;
class CKrdDoc;
class CKrdDocTemplate;
class LayeredReader;
namespace plexscript {
class CScriptRunWindow;
}

// What the constructor and the loader ask of the screen; tests give their
// own, the program the primary screen's.
struct ScreenMetrics {
    int width = 1024; // pixels, of a full-screen window's client area
    int height = 768;
    int widthMillimetres = 270;
    int colors = -1; // -1: more colours than a palette holds
    static ScreenMetrics FromPrimaryScreen();
};

// The command line: "-" options only, each a whole argument; anything else is
// the file to open (a path such as "/home/u/plan.tsy" included).
struct CommandLine {
    QString fileToOpen;
    bool noDrawing = false; // "-e"
    bool embedding = false; // "-Embedding"
    bool automation = false; // "-Automation"
    static CommandLine Parse(const QStringList& arguments);
};

// A start-up program named in ZTDEF.INI's "Startup Program" section.
struct StartupProgram {
    enum Kind { kExecutable, kPlexscript } kind = kExecutable;
    CString path;
};

// A saved window placement: the normal rectangle, the show state.
struct WindowPlacement {
    CRect normal;
    bool minimized = false;
    bool maximized = true;
};

// Cuts UTF-8 text to at most `maxBytes` bytes without splitting a character.
CString CutUtf8(const CString& text, int maxBytes);

class CKrdApp : public CAppContext, public CWinApp {
    DECLARE_DYNAMIC(CKrdApp)

public:
    explicit CKrdApp(const ScreenMetrics& screen = ScreenMetrics());
    CKrdApp(const CKrdApp&) = delete;
    CKrdApp& operator=(const CKrdApp&) = delete;
    // The exit save lives in ExitInstance, not here: a destructor that writes
    // files would run for every test instance.
    ~CKrdApp() override;

    // The window-free start-up steps in order: configuration paths, optional
    // pages, the settings and the smart-mouse list, the command line. The
    // main frame, the document template and the first drawing come after
    // these and are the frame's to run.
    void InitSettings(const QString& programDirectory);
    void ParseCommandLine(const QStringList& arguments)
    {
        m_commandLine = CommandLine::Parse(arguments);
    }
    const CommandLine& GetCommandLine() const { return m_commandLine; }

    // Configuration files: each beside the program, else in the source tree
    // (the program runs from its build folder).
    void SetConfigurationPaths(const QString& programDirectory);
    // Options-sheet page numbers from strings 170-178 and 181.
    void NumberOptionPages();

    void LoadSettings();
    void LoadSmartMouseList();
    void SaveSmartMouseList() const;
    // The smart-line styles -12 to 9 (smart_line_styles.cpp): each from its
    // profile section "Smartline%4d" (the built-in record where the section
    // has no "type"), and the smart-line drawings of "Smartline Drawing";
    // written back at exit.
    void LoadSmartLineStyles();
    void SaveSmartLineStyles() const;
    // The built-in record of a style number.
    static LineStyleRecord GetDefaultSmartLineStyle(int number);
    // Writes the groups whose bits are set (0x100 dimension modes, 0x1 and 0x8
    // cursor, 0x2 grid, 0x10 select mode, 0x200 drawing options, 0x20 colours
    // and fills, 0x40 folders, 0x400 text list, 0x800 keyword list).
    void SaveSettings(int flags);
    // The exit sequence's writes: the groups of 0xD70, then the zoom, button,
    // font, unit and What's New keys, the smart-mouse list and the fixed grid
    // spacings (raised to 0.5 first).
    void SaveExitSettings();
    // The start-up reads made after the main frame exists.
    void LoadLateSettings();

    WindowPlacement ReadWindowPlacement(const std::vector<CRect>& screens) const;

    // The programs of "Startup Program" to run, each once; none when no
    // drawing is current.
    std::vector<StartupProgram> GetStartupPrograms(bool drawingCurrent) const;
    // Starts an executable with no shell; a missing or non-executable file,
    // or one that cannot be started, is reported with a message box. TRUE
    // when it started.
    static BOOL RunExecutable(const CString& path, const QStringList& arguments = {});
    BOOL RunExecutableFile(const CString& path) override { return RunExecutable(path); }
    // Command 11999, which start-up posts once for each start-up program:
    // runs the next one in the current drawing (app_startup.cpp). An
    // executable starts; a Plexscript program runs as the program menu items
    // do, and is refused with the reason while there is no interpreter.
    void OnStartupProgram();
    // Hyperlink (10999): the Insert hyperlink dialog on the current
    // drawing's selection.
    void OnHyperlink();

    // Fonts and style take-over.
    // Makes the outline (TrueType) family of exactly this name the current
    // font, keeping its weight, slant and size; nothing without a drawing
    // view or such a family.
    void SetCurrentFontFace(const CString& name);
    void AppendFontTag(CString& text) const override;
    // The Fill Effects sheet's current gradient settings.
    FillEffectDefaults GetFillEffectDefaults() const override;
    void ApplyFontTag(const CString& text) override;
    void TakeDimArrowStyle(const CEntity& dimension, const CString& style) override;
    void TakeDimExtensionStyle(
        const CEntity& dimension, const CString& style, const CPoint3D* points) override;
    void TakeDimTextStyle(
        const CEntity& dimension, const CString& style, const CPoint3D* points) override;
    void TakeDimTolerance(const CEntity& dimension, CString& style) override;
    void TakeDimAffixes(const CEntity& dimension, CString& style) override;

    // Commands (krd_app_commands.cpp): the single gate through which a
    // command becomes a document's running command, the transfer of the
    // running command's ribbon into the settings, and the cursor.
    int StartCommand(CKrdDoc& document, WORD id, int flags) override;
    void SetCommandRibbonAngle(CKrdDoc& document, double degrees) override;
    int ReadCommandRibbon(CKrdDoc& document, WORD id, WORD* completionId, int* points, int query,
        WORD* completionFlags, int* mostPoints) override;
    // The command's input entries with the program's present state; the
    // outputs that are null are not written.
    void GetCommandInputSpec(CKrdDoc& document, WORD id, WORD* completionId, int* points, int query,
        WORD* completionFlags, int* mostPoints) const;
    void UpdateCursor(WORD id, int force) override;
    // The standard sizing cursor for a direction in degrees; outside 0 to
    // 360 the cursor stays.
    void SetSizingCursorForAngle(double degrees);
    // What UpdateCursor or SetSizingCursorForAngle chose last.
    const CommandCursor& GetChosenCursor() const { return m_chosenCursor; }

    // Makes the option ribbon of a starting command (the folded id, the main
    // window as parent), or null when the command shows none. The program's
    // ribbons by default; tests give their own. An empty maker restores the
    // default.
    using RibbonMaker = std::function<std::unique_ptr<CCommandRibbon>(WORD, CWnd*)>;
    void SetRibbonMaker(RibbonMaker maker);

    // The parameter store (krd_app_parameters.cpp): values and points a
    // macro program or the typed command line gives the command it posts
    // next. Texts keep 200 bytes, cut between characters; point texts are
    // two numbers in drawing units (fewer give no point).
    int AddCommandParameter(WORD id, const char* text) override;
    void AddPointParameter(WORD id, const char* text);
    void FreeCommandParameters();
    void FreePointParameters();
    const CCommandParameterStore& GetParameterStore() const { return m_parameters; }
    // Set by parameter 41048: supplied points then finish a command only at
    // its most points. Every application of values clears it first.
    int GetIncompleteFlag() const { return m_incomplete; }
    // The file a file command's parameter named last.
    const CString& GetParameterFileName() const { return m_parameterFileName; }

    // The run of a Plexscript program or keystroke macro (krd_app_scripts.cpp).
    BOOL HasMacroRunWindow() const override;
    void RunMacroProgramCommand(WORD command) override;
    void PostToMacroRunWindow(WORD command) override;
    BOOL IsScriptRunning() const override;
    int StartProgramRun(CKrdDoc& document, const CString& path, BOOL macro) override;
    void EndProgramRun() override;
    plexscript::CScriptRunWindow* GetScriptRunDlg() const { return m_scriptRun.get(); }

    // The automation parameter object (not owned) whose set values every
    // automation start applies until the start that takes supplied points
    // lets it go (krd_app_automation.cpp).
    void SetAutomationParameter(CAutoParameter* parameter);
    CAutoParameter* GetAutomationParameter() const { return m_automationParameter; }

    // The start-up window while it shows, null once it closed.
    CWnd* GetSplashWindow() const { return m_splashWindow; }
    void SetSplashWindow(CWnd* window) { m_splashWindow = window; }
    // Shows the splash window (start-up); it closes after a second or at
    // the first click or key, or by CloseSplashWindow.
    void ShowSplashWindow();
    // The command settings (command_tables.h): one copy, which the select
    // commands, the macro record writer and the ellipse completions reach
    // through the application's questions below and the ribbon transfer
    // through GetCommandSettings.
    CCommandSettings& GetCommandSettings() { return m_commandSettings; }
    const CCommandSettings& GetCommandSettings() const { return m_commandSettings; }
    void SetSelect2DMode(int mode) override { m_commandSettings.SetSelect2DMode(mode); }
    int GetSelect2DMode() const override { return m_commandSettings.GetSelect2DMode(); }
    int GetSelect2DKeyFlags() const override { return m_commandSettings.GetSelect2DKeyFlags(); }
    BYTE* GetSelectTypeMask() override { return m_commandSettings.GetTypeMask(); }
    void ClearTypeMask() override { m_commandSettings.ClearTypeMask(); }
    int IsMacroAttributeRecorded(int kind, int command) const override
    {
        return m_commandSettings.IsMacroAttributeRecorded(kind, command);
    }
    int GetEllipseCreateAs() const override { return m_commandSettings.GetEllipseCreateAs(); }
    void SetEllipseCreateAs(int mode) { m_commandSettings.SetEllipseCreateAs(mode); }
    int GetEllipticalArcCreateAs() const override
    {
        return m_commandSettings.GetEllipticalArcCreateAs();
    }
    void SetEllipticalArcCreateAs(int mode) { m_commandSettings.SetEllipticalArcCreateAs(mode); }
    int GetArcCreateAsFlag() const override { return m_commandSettings.GetArcCreateAsFlag(); }

    // The window steps of start-up (app_startup.cpp), after InitSettings:
    // the drawing template of the given window classes, the recent files,
    // the main frame (made by `makeMainFrame` and loaded from resource 2),
    // its placement, the first drawing or the file of the command line, the
    // clip-art folder, the auto-save period, the late settings and the
    // start-up programs. FALSE when the main frame cannot be made.
    struct WindowClasses {
        CRuntimeClass* drawingFrame = nullptr;
        CRuntimeClass* drawingView = nullptr;
        std::function<CMDIFrameWnd*()> makeMainFrame;
    };
    BOOL InitWindows(const WindowClasses& classes);
    // The exit steps: the recent files and the settings.
    void ExitInstance();
    // The screens' rectangles (the primary's first), for the placement.
    static std::vector<CRect> ScreenRectangles();

    // The drawing template, the file commands and the recent-file list
    // (file_commands.cpp).
    // Makes the drawing template with the given frame and view classes and
    // adds it; the first call only.
    CKrdDocTemplate* CreateDocTemplate(CRuntimeClass* frameClass, CRuntimeClass* viewClass);
    CKrdDocTemplate* GetDocTemplate() const { return m_docTemplate; }
    // Opens a drawing by name; the untouched first drawing gives way to it.
    CDocument* OpenDocumentFile(const char* path);
    void OnFileNew();
    void OnNewDrawing();
    // Mail (mail_commands.cpp): the drawings go as the attachments of one
    // new message of the desktop's mail tool; Send All Documents (10423)
    // sends every open drawing. FALSE when nothing was handed over (the
    // reason was told).
    BOOL SendDrawingsByMail(const std::vector<CKrdDoc*>& drawings) override;
    BOOL CanSendMail() const override { return !MailTool().isEmpty(); }
    void OnSendAllDocuments();
    void OnUpdateSendMail(CCmdUI* ui);
    static QString MailTool();
    void OnFileOpen();
    CDocument* OpenDrawingFile(const char* path, BOOL askFirst);
    void OnOpenRecentFile(UINT id);
    void OnUpdateRecentFileMenu(CCmdUI* ui);
    BOOL PromptOpenDrawing(CString& path, UINT titleId, DWORD flags) override;
    BOOL OpenDroppedDrawing(const char* path) override
    {
        return OpenDocumentFile(path) ? TRUE : FALSE;
    }
    BOOL PromptOpenPicture(CString& path, BOOL allPictures) override;
    BOOL PromptSaveDrawing(CString& path, UINT titleId, DWORD flags) override;
    BOOL IsFileDialogOpen() const override { return m_fileDialogOpen; }
    // The symbol records of the view's drawing (else the active one).
    int ReadSymbolRecords(CDC* dc, CViewPort* view, std::intptr_t handle, const char* fileName,
        CPoint3D* points, int count, int mode) override;
    // The measuring result dialogs (inquiry_results.cpp).
    void ShowAreaResult(double area) override;
    void ShowAngleDistanceResult(double degrees, double distance) override;
    void ShowLineAngleResult(double degrees) override;
    // The dialogs of the point commands and of the dialog commands 10093,
    // 10099 and 10159 (krd_app_dialogs.cpp).
    int RunPointEntryDialog(WORD command, TypedPoint& point) override;
    BOOL RunDialogCommand(CKrdDoc& document, WORD command) override;
    int RunPictureOptionsDialog(UINT format, CPictureExportOptions& options) override;
    int RunImageMapFormatDialog(CString& format, CPictureExportOptions& options) override;
    void AddToRecentFileList(const char* path) override;
    RecentFileList& GetRecentFiles() { return m_recentFiles; }
    // The drawing of the active drawing window, or null.
    CKrdDoc* GetCurrentDocument() const;
    CKrdDoc* GetActiveDocument() const override { return GetCurrentDocument(); }
    CDocAutoProperties* GetActiveAutoProperties() const override;
    // The view that takes the current drawing's input, or null.
    CViewPort* GetCurrentView() const override;
    // The folders of the open and save dialogs start in "DrawingDir".
    BOOL IsSaveDialogConfirmed() const override { return m_saveDialogConfirmed; }

    // Application commands and utilities (app_commands.cpp).
    void OnAppAbout();
    // Exit without a drawing: the main window closes, and the program ends
    // with it.
    void OnAppExit();
    void OnCloseSplash();
    void CloseSplashWindow();
    void ReportCommandFailure() override;
    // The folder part of a path (no trailing separator); an empty path
    // leaves `out` as it was.
    static void ExtractDirectory(const char* path, CString& out);
    // Printing (krd_app_print.cpp): the printer the program prints on, the
    // windows that hear when it changes, the working print settings and
    // the job, the paper sizes, the printer's context, Print Setup (57606)
    // and the Print command.
    void RegisterPrinterAware(CWnd* window);
    void UnregisterPrinterAware(CWnd* window);
    void SetPrinterAware(CWnd* window, BOOL aware) override;
    // Sends "TessalyPrinterChanged" to each printer-aware window once, in
    // the order they came; the result of the last.
    int NotifyPrinterChanged(BOOL refreshFirst) override;
    // Refreshes the printer: the current drawing's printer when it names
    // one and `force` is set (the default printer when that one is gone),
    // else the default printer when forced or when there is none, else a
    // pair marking the default printer follows the system's default.
    void RefreshPrinterSelection(BOOL force);
    BOOL ApplyPrintOrientation(DevMode* mode) const;
    DevMode* LockDevMode() { return m_devMode ? &*m_devMode : nullptr; }
    const DevNames* GetDevNames() const { return m_devNames ? &*m_devNames : nullptr; }
    // Refreshes the printer (forced when there is none); FALSE without one.
    BOOL GetPrinterDefaults();
    void LoadDocumentPrintSettings();
    void StoreDocumentPrintSettings();
    // Paper height and width in inches by the device mode's paper code, a
    // custom size from the context's paper, turned for a landscape mode.
    static void GetPaperSize(CDC* dc, const DevMode* mode, float* height, float* width);
    BOOL CreateCurrentPrinterDC(CDC& dc, const CString& outputFile) override;
    // Print Setup on the application's printer: IDOK or IDCANCEL.
    int RunPrintSetup();
    void OnPrintSetup();
    void RunPrintCommand(CKrdDoc& document) override;
    BOOL IsPrintDialogOpen() const override { return m_printDialogOpen; }
    PrintSettings* GetPrintWorkingCopy() override { return &m_printWorking; }
    PrintJobState* GetPrintJob() override { return &m_printJob; }
    void GetPrinterLines(CString& device, CString& port) const override;
    BOOL PreparePrintJob(CString& outputFile) override;
    // The current printer's paper (its device mode's), portrait, inches.
    BOOL GetPrinterPaperSize(double* width, double* height) override;
    // The dialogs the printing runs; tests answer them. The print set-up
    // dialog takes the printer and paper to start from and gives the
    // choice; the Print command's dialog is run as given.
    using PrintSetupRunner = std::function<int(PrintSetup& setup)>;
    void SetPrintSetupRunner(PrintSetupRunner runner) { m_printSetupRunner = std::move(runner); }
    // The print orientation: 1 portrait, 2 landscape.
    int GetPrintOrientation() const { return GetDrawingPrintOption(); }
    void SetPrintOrientation(int orientation);

    // The idle pass: a pending auto-save once start-up has finished.
    BOOL OnIdle(long count);
    // Runs OnIdle each time the event loop is about to wait.
    void StartIdleProcessing();

    // The tutorial recorder and demonstration player (made when first
    // asked for).
    CTutorPlayer& GetTutorPlayer();

protected:
    const CommandMap* GetCommandMap() const override;

private:
    // The steps of a command start that apply given values and points, and
    // open the ribbon.
    void ApplyCommandParameters(CKrdDoc& document, WORD id, int flags);
    void ApplyAutomationParameters(CKrdDoc& document, WORD id);
    void ApplySuppliedPoints(CKrdDoc& document, WORD id, int flags);
    void ApplyCommandParameter(
        CKrdDoc& document, WORD id, WORD parameter, const CString& text, double unit);
    void SetFaceNameParameter(const CString& name);
    void SetParameterFileName(CKrdDoc& document, const CString& name);
    void OpenCommandRibbon(CKrdDoc& document, WORD id, int flags, BOOL windowsAllowed);
    // The settings a starting command resets before its ribbon reads them.
    void ResetStartSettings(CKrdDoc& document, WORD id, int flags);
    // The text-on-lines commands take their text from a selected text-art
    // entity, which their own text replaces.
    void TakeSelectedTextArt(CKrdDoc& document);
    void ApplyCursor(const CommandCursor& cursor);

    void SetButtonMetrics();
    void ResetDefaultFont();
    void LoadDimensionSettings(const LayeredReader& read);
    void LoadTextList(const LayeredReader& read, const char* section, const char* format,
        TextListBlock& list) const;
    void SaveTextList(const char* section, const char* format, const TextListBlock& list) const;
    void LoadPaths(const LayeredReader& read);
    void SavePaths() const;
    void SaveColors() const;
    void SaveDimensionModes() const;
    void SaveDrawingOptions() const;
    void SaveGridOptions() const override;
    void SaveCursorSteps() const override { SaveCursorOptions(false); }
    void SaveCursorOptions(bool all) const;
    void RemoveLastClipArtFind() const;

    ScreenMetrics m_screen;
    CommandLine m_commandLine;
    CommandCursor m_chosenCursor;
    CWnd* m_splashWindow = nullptr;
    // The splash window ShowSplashWindow made, kept until the next one or
    // the application's end (it may close itself from within its own
    // handlers).
    std::unique_ptr<CWnd> m_splash;
    std::unique_ptr<plexscript::CScriptRunWindow> m_scriptRun;
    RibbonMaker m_ribbonMaker;
    CCommandSettings m_commandSettings;
    CCommandParameterStore m_parameters;
    int m_incomplete = 0;
    CString m_parameterFileName;
    CAutoParameter* m_automationParameter = nullptr;

    CKrdDocTemplate* m_docTemplate = nullptr; // owned by CWinApp
    // The folders of the drawings handed to the mail tool, removed when it
    // has ended and at the latest when the program ends.
    std::vector<std::shared_ptr<QTemporaryDir>> m_mailFolders;
    RecentFileList m_recentFiles;
    // The files still to open of a multiple choice in the open dialog: the
    // folder, then the names; the index of the one opened last.
    std::vector<CString> m_pendingFiles;
    std::size_t m_pendingIndex = 0;
    BOOL m_fileDialogOpen = FALSE;
    BOOL m_saveDialogConfirmed = TRUE;
    std::unique_ptr<QObject> m_idleContext;
    std::unique_ptr<CTutorPlayer> m_tutorPlayer;
    std::optional<DevNames> m_devNames;
    std::optional<DevMode> m_devMode;
    std::vector<CWnd*> m_printerAware;
    PrintSettings m_printWorking;
    PrintJobState m_printJob;
    PrintSetupRunner m_printSetupRunner;
    BOOL m_printDialogOpen = FALSE;
    // The start-up programs whose command 11999 is still to come.
    std::deque<StartupProgram> m_startupPrograms;
};
