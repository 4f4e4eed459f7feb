// CMainFrame: the program's MDI main window and the hub every command passes
// through. It owns the scratch blocks commands borrow, the colour table, the
// status bar with the prompt line, the accelerator tables and the settings
// of the window, and answers what lower layers ask of the main frame
// (CFrameContext). Its members are defined across files by concern:
// main_frame.cpp (object, settings, create and close), main_frame_gate.cpp
// (the command gate, menu key texts, help), main_frame_ribbons.cpp (the
// docked ribbon, centred dialogs), colour_table.cpp,
// prompt_line.cpp and main_frame_messages.cpp.
#pragma once

#include <map>

#include "context/frame_context.h"
#include "frame/auto_save.h"
#include "frame/bars/button_tables.h"
#include "frame/bars/colour_bar.h"
#include "frame/bars/colour_palette_bar.h"
#include "frame/bars/coordinate_bar.h"
#include "frame/bars/cust_tool_bar.h"
#include "frame/bars/hot_tool_bar.h"
#include "frame/bars/palette_bar.h"
#include "frame/bars/swatch_bar.h"
#include "frame/bars/symbol_bar.h"
#include "frame/colour_table.h"
#include "frame/customize/accel_vector.h"
#include "frame/customize/key_menu_files.h"
#include "frame/digitizer_menu_file.h"
#include "geometry/point3d.h"
#include "platform/accel_template.h"
#include "platform/control_bar.h"
#include "platform/global_memory.h"
#include "platform/mdi.h"
#include "platform/tablet.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class CEntity;
class CKrdDoc;
class CTextFormatBar;
class CViewBase;
class QImage;
class QSize;
class QProgressBar;
struct AvailabilityInputs;

// The frame's resource id: its title, its menu bar and its icon.
inline constexpr UINT kMainFrameResource = 2;

class CMainFrame : public CMDIFrameWnd, public CFrameContext {
    DECLARE_DYNAMIC(CMainFrame)

public:
    // Reads the window settings and allocates the blocks; a failed
    // allocation leaves IsConstructionFailed set and the window refuses to
    // be created.
    CMainFrame();
    ~CMainFrame() override;

    BOOL IsConstructionFailed() const { return m_constructionFailed; }

    // --- The current drawing --------------------------------------------
    // The active drawing window's document when it is a drawing, else null.
    CKrdDoc* GetCurrentDocument() const;
    // The active drawing window's view, or null.
    CViewBase* GetCurrentView() const;

    // --- What lower layers ask (CFrameContext) ---------------------------
    void ShowPrompt(WORD command, const char* text) override;
    int GetLastCommandCode() const override { return m_commandSource; }
    void PostCommand(WORD command, int code) override;
    // The page the Options sheet opens on next.
    void SetOptionsStartPage(int page) override;
    BOOL GetAutoSaveOn() const override { return m_autoSaver.IsEnabled(); }
    int GetAutoSaveMinutes() const override { return m_autoSaver.GetMinutes(); }
    void ChangeAutoSave(BOOL on, int minutes) override { m_autoSaver.ChangeSettings(on, minutes); }
    BOOL GetShowWizard() const override { return m_showWizard; }
    void SetShowWizard(BOOL show) override { m_showWizard = show ? TRUE : FALSE; }
    void OnSelectionChanged() override { }
    BOOL IsFrameVisible() const override;
    BOOL IsAppActive() const override { return m_appActive; }
    BOOL IsModal() const override { return m_modal; }
    BOOL RunDocumentCommand(CKrdDoc& document, WORD command) override;
    BOOL HasCurrentDocument() const override { return GetCurrentDocument() != nullptr; }
    BOOL GetStorageCompression() const override { return m_storageCompression; }
    CRect GetMdiClientRect() const override;
    CViewPort* ApplyViewState(CKrdDoc& document, int section, const CViewState& state) override;
    void PlaceViewInTile(CViewPort& view, const CViewState& state) override;
    void ActivateViewWindow(CViewPort& view) override;
    BOOL ShowAerialView(CKrdDoc& document) override;
    void RefreshAerialView(CKrdDoc& document) override;
    // The drawing's aerial window while it is open, else null.
    class CAerialFrameWnd* GetAerialFrame(const CKrdDoc& document) const;
    // The data-exchange guard dialogs and ribbons hold while they move their
    // values (command ribbons are not read meanwhile).
    BOOL IsDialogInitialising() const override { return m_dataExchangeGuard; }
    void SetDialogInitialising(BOOL guard) override { m_dataExchangeGuard = guard; }
    // Centres the window over the frame when it fits there, else over the
    // screen, keeping its size.
    void CenterWindowOnFrame(CWnd* window) override;
    // Where the keyboard focus is among the program's windows (a drawing
    // view, the running command's ribbon, elsewhere, none of ours), and the
    // focus moves of the focus keys (main_frame_ribbons.cpp).
    FocusPlace GetFocusPlace() const override;
    void FocusMainFrame() override;
    void FocusRibbon() override;
    BOOL IsRibbonVisible() const override;
    HACCEL GetEditAccelerators() const override { return m_editAccelerators; }
    HACCEL GetComboAccelerators() const override { return m_comboAccelerators; }
    // The text format bar follows the edited selection; null hides it
    // (main_frame_format_bar.cpp).
    void UpdateTextFormatBar(const CTCharFormat* cf, const CTParaFormat* pf) override;

    // --- The coordinate bar (main_frame_bars.cpp) ------------------------
    BOOL HasCoordinateBar() const override { return m_coordinateBar.GetSafeHwnd() != nullptr; }
    BOOL IsCoordinateBarVisible() const override;
    // The Smartmouse bar shown or hidden for a drawing's Smartmouse command.
    void ToggleSmartmouseBar() override;
    BOOL IsSmartmouseBarVisible() const override;
    // The first field takes the focus with its text selected.
    void FocusCoordinateBar() override;
    void ApplyLockedCoordinates(double* x, double* y) const override;
    void ShowCoordinateText(const CKrdDoc& document, UINT field, const char* text) override;
    BOOL HasLayerCombo() const override;
    int GetLayerComboSelection() const override;
    int SelectLayerComboItem(int index) override;
    int GetLayerComboState() const override { return m_layerComboState; }
    void SetLayerComboState(int state) override { m_layerComboState = state; }
    int GetRememberedLayerSelection() const override { return m_rememberedLayer; }
    // The combo was entered: its selection is remembered for Esc.
    void EnterLayerCombo();
    // Makes the bar from the Cartesian or polar template, its fields "0",
    // its 256 layers with item 1 chosen; hidden unless "Coord Bar" "Show".
    BOOL CreateCoordinateBar(CWnd* parent, int toolTips);
    // Shows the bar (made first when needed) with the current layer chosen.
    void ShowCoordinateBar();
    // The bar in the other form, keeping its layer.
    void TogglePolarCoordinates() override;
    CCoordinateBar* GetCoordinateBar() { return HasCoordinateBar() ? &m_coordinateBar : nullptr; }
    CStandardBar& GetStandardBar() { return m_standardBar; }
    // The Command bar, the colour bar shown with it, and the tool palettes
    // (Viewing, Lines, 2-D Shapes, 3-D Objects by the Command bar's buttons 1
    // to 4).
    CCommandToolBar& GetCommandBar() { return m_commandBar; }
    CKdColorBar& GetColourBar() { return m_colourBar; }
    CToolPaletteBar* GetToolPalette(int button);
    // The property bar (its kind: 1 while nothing is selected) and the
    // Smartmouse Priority List bar.
    CPropertyBar& GetPropertyBar() { return m_propertyBar; }
    int GetPropertyBarKind() const { return m_propertyBarKind; }
    CSmartmouseBar& GetSmartmouseBar() { return m_smartmouseBar; }
    // The colour palettes by their ids (4268 Fill Color, 4270 3-D Object
    // Color, 4272 Line Color); null for another id or before they are made.
    CColorPaletteBar* GetColourPalette(UINT id);
    // A colour palette's pick of the current line colour (wParam the cell;
    // with a selection its outlines take the colour, one undo step) and of
    // the current fill colour (with a selection the entities are filled with
    // it, one undo step; without one it becomes the fill of new closed
    // objects, solid).
    static constexpr UINT kLineColourPickMessage = WM_USER + 9384;
    static constexpr UINT kFillColourPickMessage = WM_USER + 9385;
    LRESULT OnLineColorPick(WPARAM cell, LPARAM unused);
    LRESULT OnFillColorPick(WPARAM cell, LPARAM unused);
    // The symbol library's bar (null before it is made).
    CSymbolBar* GetSymbolBar() { return m_symbolBar.get(); }
    // Enables or disables the Command bar and the Fill Color palette where
    // they are made and shown.
    void EnableColorBars(BOOL enable);
    // The property bar's ten kinds (1 to 10; main_frame_property_bar.cpp):
    // the kind's strip and buttons, its title, the bar kept where it was
    // (floating, at its place, its frame captioned). FALSE when the strip
    // cannot be loaded: the bar keeps its kind.
    BOOL SetPropertyBarGeneral();
    BOOL SetPropertyBarLine();
    BOOL SetPropertyBar2DShape();
    BOOL SetPropertyBar3DShape();
    BOOL SetPropertyBarPicture();
    BOOL SetPropertyBarTextArt();
    BOOL SetPropertyBarTextBox();
    BOOL SetPropertyBarGroup();
    BOOL SetPropertyBarMultiple();
    BOOL SetPropertyBarClipArt();
    // The place of one bar under the profile sections "<name>-Summary" and
    // "<name>-Bar0" (its most recent dock width 800), and that place given
    // back to the bar it names.
    void SaveSingleBarState(const char* name, CControlBar* bar);
    void LoadSingleBarState(const char* name);
    // Fills the menu bar's "&Property" menu (of `menuOwner`'s menu bar, the
    // frame's when null) with pop-up `popupIndex` of menu 4368, its title
    // left out; that pop-up, or null when there is no such menu or pop-up.
    CMenu* SetPropertyMenu(int popupIndex, CWnd* menuOwner = nullptr);
    // A drawing's selection changed (posted as kSelectionKindMessage): the
    // property bar's kind and the Property menu follow what is selected.
    static constexpr UINT kSelectionKindMessage = WM_USER + 9522;
    // The rows of the line-type and line-width lists of other bars (wParam
    // the row): for new lines, and for the selection.
    static constexpr UINT kStyleListPickMessage = WM_USER + 9387;
    static constexpr UINT kWidthListPickMessage = WM_USER + 9397;
    static constexpr UINT kStyleListSelectionMessage = WM_USER + 9390;
    static constexpr UINT kWidthListSelectionMessage = WM_USER + 9518;
    void PostSelectionCount(int count, CKrdDoc* document) override;
    LRESULT OnSelectionKindChanged(WPARAM count, LPARAM document);
    // The kind (0: none applies) and the Property menu's pop-up of menu 4368
    // for `count` selected entities, the first of them `first`; the pop-up
    // for a drawing shown in another top-level frame (-1: none applies).
    static int ChoosePropertyBarKind(int count, CEntity* first, int* popup);
    static int ChooseOtherFramePropertyMenu(int count, CEntity* first);
    // The last drawing closed: the floating Command bar and the tool
    // palettes go (their visibility kept); a new drawing brings them back.
    void HideFloatingBars();
    void RestoreFloatingBars();
    void EnterNoDocumentMode() override { HideFloatingBars(); }
    void LeaveNoDocumentMode() override { RestoreFloatingBars(); }
    BOOL AreFloatingBarsHidden() const { return m_floatingBarsHidden; }
    // Floats `bar` at the screen point as a pop-up palette: no close box,
    // hidden after a pick or Esc until it is dragged out by its caption.
    void FloatPopupPalette(CPaletteBar* bar, CPoint point);
    // A shown floating bar's frame moved back onto the screen, 20 pixels
    // inside its right and bottom edges where it can be (not resized).
    void FitFloatingBarToScreen(CControlBar* bar);
    // The screen rectangle left for drawing windows: the MDI client area as
    // the bars lie now.
    void GetWorkspaceRect(RECT* out) const;

    // --- The user's toolboxes (main_frame_toolboxes.cpp) -------------------
    static constexpr int kToolboxSlots = 40;
    static constexpr UINT kAddToolboxCommandMessage = WM_USER + 9371;
    // The toolbox of a slot (0 to 39), null for an empty slot.
    CKdHotToolBar* GetToolbox(int slot) const;
    int GetToolboxCount() const { return m_toolboxCount; }
    // Reads and makes every toolbox of the profile ("Hot Toolboxes"
    // "Number", one "Hot Tool<n>" section each), or of the defaults file
    // when the profile has none: at most 48 buttons (a negative count is 1),
    // texts cut to their lengths, '*' paths from the program's folder.
    BOOL LoadHotToolboxes(CWnd* parent, int toolTips);
    BOOL LoadHotToolboxDefaults(CWnd* parent, int toolTips);
    BOOL CreateHotToolbox(int slot, CWnd* parent, int toolTips);
    BOOL RebuildToolbox(int slot);
    LRESULT AddToolboxCommand(WPARAM command, LPARAM slot);
    void DeleteToolbox(int slot);
    // A button's picture: the command's own, or for a file or program
    // button its record's (the toolbox strip's cell, its text, a bitmap file
    // read with bounds, refused with a message and cell 0 instead).
    BOOL MakeToolboxButtonImage(
        UINT command, int slot, int button, QImage* image, int* cell, const CString* text);
    void MarkCommandInToolboxes(int command);
    void PressToolboxButton(WORD command) override { MarkCommandInToolboxes(command); }
    // With flag bit 2, while a tool is locked: the first visible toolbox
    // with a locked button lets it go (TRUE).
    BOOL EndLockedToolboxTool(int flags);
    void ReleasePressedToolboxButton(int flags) override { EndLockedToolboxTool(flags); }
    void SetToolLock(int locked) { m_toolLocked = locked; }
    int IsToolLocked() const { return m_toolLocked; }
    BOOL IsHotToolBarSticky() const override { return m_toolLocked != 0; }
    // Every toolbox written to the profile (close, and before they are made
    // again), numbered from 1; nothing before they were first read.
    void SaveToolboxes() const;

    // --- Digitizer menus (main_frame_digitizer.cpp) --------------------------
    // A menu is an area of the tablet divided into command areas; a pen
    // press in one runs its command as if its name had been typed. Each menu
    // has a tablet context of its own, named "Menu <index>", whose packet
    // messages come to the frame.
    static constexpr UINT kMenuPacketMessage = 0x7FF0;
    static constexpr int kFromDigitizer = 6866;
    static constexpr int kFromDrawing = 6867;
    struct DigitizerMenu {
        CString path; // empty until the menu is saved
        BOOL open = TRUE;
        DigitizerMenuLayout layout; // the reference point and the item slots
        HTABLETCTX context = nullptr;
    };
    int GetDigitizerMenuCount() const { return int(m_digitizerMenus.size()); }
    const DigitizerMenu& GetDigitizerMenu(int index) const { return m_digitizerMenus[index]; }
    int GetCurrentDigitizerMenu() const { return m_currentMenu; }
    // What the next tablet press does (0 runs a command of the menu).
    int GetDigitizerPickMode() const { return m_pickMode; }
    int GetDigitizerCreateMode() const { return m_createMode; }
    BOOL IsDesktopOnTop() const { return m_desktopOnTop; }
    // A new menu, current, with its context open on the whole tablet;
    // FALSE when the context cannot be opened (nothing is added).
    BOOL AddDigitizerMenu(const CString& path);
    // The last menu's file read into it; with a point (a tablet press) the
    // menu is moved so that its reference point lies there. FALSE, with the
    // user told why, when the file cannot be read or is no menu file.
    BOOL LoadDigitizerMenu(const LONG* point);
    // The current menu written to its file (asking for one first when it
    // has none); FALSE when cancelled or not written (the user is told).
    BOOL SaveDigitizerMenu();
    BOOL CloseDigitizerMenu();
    BOOL RemoveDigitizerItem(LONG x, LONG y);
    // The first used item of `menu` holding the position runs its command.
    BOOL RunDigitizerPick(int menu, LONG x, LONG y);
    BOOL DefineDigitizerMenu(const CPoint3D* points, int count) override;
    BOOL AddDigitizerItem(const CPoint3D* points, int count) override;
    LRESULT OnMenuTabletPacket(WPARAM serial, LPARAM context);

    // --- Command pictures (bars/button_tables.h) ---------------------------
    BOOL GetCommandImage(UINT command, CBitmap* bitmap, int* row, int* cell) const
    {
        return m_buttonTables.GetCommandImage(command, bitmap, row, cell);
    }
    const CommandButtonTables& GetButtonTables() const { return m_buttonTables; }

    // --- Scratch blocks ---------------------------------------------------
    // Movable zero-filled blocks that commands lock for one operation. Each
    // is made at its stated size the first time it is asked for, and grows
    // (zero-filled) when a user needs more: GrowScratchBlock.
    enum class Scratch {
        Point, // 320,000 bytes: the collected points, 10,000 CPoint3D
        Large1,
        Large2,
        Large3,
        Large4,
        Large5,
        Small1, // 80,000 bytes each
        Small2,
        Small4,
        Small5,
        Small6,
        Small8,
        Small9,
        Small11,
        Small12,
        Medium, // 60,000 bytes
        Big, // 400,000 bytes
        Count
    };
    static std::size_t ScratchBlockSize(Scratch which);
    HGLOBAL GetScratchBlock(Scratch which);
    // Makes the block at least `bytes` long (not while it is locked); the
    // handle, or null when the memory could not be had.
    HGLOBAL GrowScratchBlock(Scratch which, std::size_t bytes);
    HGLOBAL GetPointScratchBlock() { return GetScratchBlock(Scratch::Point); }
    HGLOBAL GetLargeScratch1() { return GetScratchBlock(Scratch::Large1); }
    HGLOBAL GetLargeScratch2() { return GetScratchBlock(Scratch::Large2); }
    HGLOBAL GetLargeScratch3() { return GetScratchBlock(Scratch::Large3); }
    HGLOBAL GetLargeScratch4() { return GetScratchBlock(Scratch::Large4); }
    HGLOBAL GetLargeScratch5() { return GetScratchBlock(Scratch::Large5); }
    HGLOBAL GetSmallScratch1() { return GetScratchBlock(Scratch::Small1); }
    HGLOBAL GetSmallScratch2() { return GetScratchBlock(Scratch::Small2); }
    HGLOBAL GetSmallScratch4() { return GetScratchBlock(Scratch::Small4); }
    HGLOBAL GetSmallScratch5() { return GetScratchBlock(Scratch::Small5); }
    HGLOBAL GetSmallScratch6() { return GetScratchBlock(Scratch::Small6); }
    HGLOBAL GetSmallScratch8() { return GetScratchBlock(Scratch::Small8); }
    HGLOBAL GetSmallScratch9() { return GetScratchBlock(Scratch::Small9); }
    HGLOBAL GetSmallScratch11() { return GetScratchBlock(Scratch::Small11); }
    HGLOBAL GetSmallScratch12() { return GetScratchBlock(Scratch::Small12); }
    HGLOBAL GetMediumScratch() { return GetScratchBlock(Scratch::Medium); }
    HGLOBAL GetBigScratch() { return GetScratchBlock(Scratch::Big); }

    // --- Built-in tables --------------------------------------------------
    // The 13 dash patterns: a 32-bit count, then 20-byte records (element
    // count, element sum, two spare bytes, ten element lengths, two spare).
    void* LockDashPatterns();
    void UnlockDashPatterns();
    int GetHatchPatternCount() const { return 0; }
    // The typed command lines, oldest first (at most 20).
    static constexpr int kHistoryLines = 20;
    const std::vector<CString>& GetCommandHistory() const { return m_commandHistory; }
    void AddCommandHistory(const CString& line);
    std::vector<CString>* GetCommandHistoryLines() override { return &m_commandHistory; }

    // --- Colours ------------------------------------------------------------
    COLORREF GetPaletteColor(int entry) const { return m_colours.GetColor(entry); }
    void SetPaletteColor(int entry, COLORREF colour) { m_colours.SetColor(entry, colour); }
    const ColourTable& GetColourTable() const { return m_colours; }
    HGLOBAL GetPaletteTable() const override { return m_colours.GetPaletteTable(); }

    // --- The command gate ---------------------------------------------------
    // Every WM_COMMAND: refused while the Customize window shows or a print
    // runs; the source is kept; user-file ids fold onto their handlers; the
    // availability filter is asked before anything runs; then the command
    // is routed, and a command its update handler disables afterwards
    // gives way to the idle command.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The availability filter with the frame's state.
    BOOL IsCommandDisabled(UINT id) const;
    AvailabilityInputs GetAvailabilityInputs(WORD source) const;
    void SetCommandInputMode(WORD source) override { m_commandSource = source; }
    // The source of the command being handled, read once: cleared.
    WORD TakeCommandSource()
    {
        const WORD source = m_commandSource;
        m_commandSource = 0;
        return source;
    }
    int GetFileCommandSource() const override { return m_fileCommandSource; }
    WORD GetFileCommandId() const override { return m_fileCommandId; }
    // The start-up steps mark the end of start-up; the drawing-state lists
    // of the availability filter apply from then on.
    void SetStartupFinished(BOOL finished) override { m_startupFinished = finished; }
    BOOL IsStartupFinished() const override { return m_startupFinished; }
    // A macro program's run window locks the interface (program-lock bit 0).
    void SetProgramLocked(BOOL locked) { m_programLocked = locked; }
    void SetPrinting(BOOL printing) { m_printing = printing; }
    BOOL IsPrinting() const { return m_printing; }
    // The Customize window, while it exists (not owned).
    void SetCustomizeWindow(CWnd* window) { m_customizeWindow = window; }
    CWnd* GetCustomizeWindow() const { return m_customizeWindow; }
    // Customize... (10415): the window made the first time, shown again
    // after (main_frame_customize.cpp).
    void OnCustomize();
    BOOL ShowCustomize() override
    {
        OnCustomize();
        return m_customizeWindow != nullptr;
    }
    void SymbolFolderChanged() override;
    BOOL GetShowToolTips() const { return m_toolTips; }
    void SetShowToolTips(BOOL show) { m_toolTips = show; }

    // --- User bars (main_frame_customize.cpp) ------------------------------
    // "User Defined ToolBars" "Bar Count" bars, made hidden and floating,
    // their buttons and titles from "CustTool-State".
    void LoadUserToolBars();
    // "Bar Count" and "Next Name", at close.
    void SaveUserToolBars() const;
    const std::vector<std::unique_ptr<CUserDefinedToolBar>>& GetUserToolBars() const
    {
        return m_userBars;
    }
    // The name the next new bar is offered ("Custom 1" on a fresh profile);
    // each offer uses its number up.
    CString TakeUserToolBarName();
    // A new bar, floating at the screen point, with the placeholder alone;
    // an empty name is refused with a message (null).
    CUserDefinedToolBar* NewUserToolBar(const CString& name, CPoint at);
    // A new title; an empty one is refused with a message (FALSE).
    BOOL RenameUserToolBar(CUserDefinedToolBar& bar, const CString& name);
    // The bar goes with its keys in the profile; the bars after it take the
    // ids one lower and save their buttons under them.
    void DeleteUserToolBar(CUserDefinedToolBar* bar);

    // --- The user's menus (main_frame_customize.cpp) -------------------------
    // The menu bar of the drawing windows, the one the user edits.
    CMenu* GetDrawingMenuBar() const;
    // At start-up: the menus as the program made them are kept, then
    // ZTMENU.SYS (beside the profile) replaces them where it reads; one that
    // does not read is refused with a message naming its line.
    void LoadMenuFile();
    // The drawing menus as they stand into ZTMENU.SYS.
    BOOL SaveMenuFile() const;
    // The menus as the program made them again; ZTMENU.SYS goes. FALSE
    // (nothing changes) before a snapshot was taken.
    BOOL ResetMenus();
    BOOL CanResetMenus() const { return !m_menuSnapshot.empty(); }
    const std::vector<MenuRecord>& GetMenuSnapshot() const { return m_menuSnapshot; }
    BOOL IsCustomizeWindowVisible() const;
    void HideCustomizeWindow();

    // --- Keys and menu key texts ----------------------------------------
    // The keyboard the user customised, kept in the profile as
    // "class vectorACCELMainFrameAccel" (earlier "MainFrameAccel"); a value
    // that is missing, the built-in table's marker, or a block whose length
    // is not what its count says leaves the tables alone. A table of no
    // entries leaves the frame without keys.
    BOOL LoadSavedAccelerators() override;
    // The entries of the frame's current table, in table order.
    vectorACCEL GetKeyTable() const;
    // The entries become the frame's table (owned by the frame) and the
    // menus' key texts; nothing is stored.
    void InstallKeyTable(const vectorACCEL& keys);
    // The table of the resources is current again (the frame's own goes),
    // with its key texts; nothing is stored.
    void ResetKeyTable();
    // Writes each menu item's key text from the table (no argument: the
    // frame's current table).
    void UpdateMenuShortcuts();
    void UpdateMenuShortcuts(const std::vector<ACCEL>& keys);
    // The menu bars the program's menus live in: the frame's, its default
    // one and every drawing template's.
    std::vector<HMENU> GetProgramMenuBars() const;
    // The key name of an accelerator entry ("Ctrl+Z", "Del", "Shift+F6").
    static CString AccelKeyText(const ACCEL& entry);

    // --- Help --------------------------------------------------------------
    // The help context F1 asks for: the running command's topic (command id
    // + 0x10000), else the window's (resource id + 0x20000).
    DWORD GetCommandHelpContext() const;
    // The context the last help request asked for (0: none yet).
    DWORD GetLastHelpContext() const { return m_lastHelpContext; }

    // --- Prompt line and progress ---------------------------------------------
    void SetCustomPrompt(const char* text);
    CString GetPromptText() const;
    CString GetPointCountText() const;
    // A progress bar in the status area for long work: Begin shows it, Step
    // moves it to done/total of the span starting at `start` percent, End
    // hides it.
    void BeginStatusProgress();
    void StepStatusProgress(int done, int total, int start, int span);
    void EndStatusProgress();
    // Progress of long work: the status bar's, and the printing window's
    // framed line while a job prints.
    void ShowProgress(int done, int total, int startPercent, int span) override;
    QProgressBar* GetProgressBar() const { return m_progressBar; }
    // The text format bar, made hidden with the other bars (null without).
    CTextFormatBar* GetTextFormatBar() const { return m_textFormatBar.get(); }
    CStatusBar& GetStatusBar() { return m_statusBar; }

    // --- State other parts hand over --------------------------------------
    // Sets the modal flag around message boxes and modal dialogs; returns
    // the previous value.
    BOOL SetModalActive(BOOL active) override;
    BOOL GetCancelRequest() const { return m_cancelRequest; }
    void SetCancelRequest(BOOL request) { m_cancelRequest = request; }
    BOOL GetNoPaperBoundary() const override { return m_noPaperBoundary; }
    void SetNoPaperBoundary(BOOL hidden) override { m_noPaperBoundary = hidden; }
    int GetShadowDirection() const { return m_shadowDirection; }
    BOOL IsPolarCoordinates() const override { return m_polarCoordinates; }
    int GetAngleLockMode() const override { return m_angleLock; }
    void SetAngleLockMode(int bits) override { m_angleLock = bits; }
    double GetLastAngle() const override { return m_lastAngle; }
    void SetLastAngle(double angle) override { m_lastAngle = angle; }
    // The step of Degrees More and Degrees Less.
    double GetLockAngle() const override { return m_angleStep; }
    double GetLastDistance() const override { return m_lastDistance; }
    void SetLastDistance(double distance) override { m_lastDistance = distance; }
    int GetDistanceReleaseFlag() const override { return m_releaseDistance; }
    void SetDistanceReleaseFlag(int flag) override { m_releaseDistance = flag; }
    int GetAngleReleaseFlag() const override { return m_releaseAngle; }
    void SetAngleReleaseFlag(int flag) override { m_releaseAngle = flag; }
    // After each point: the angle locks go when their release flag is set,
    // then the fixed distance when its flag is set.
    void ReleaseLocksAfterPoint() override;
    BOOL IsAutoSaveOn() const { return m_autoSaver.IsEnabled(); }
    CAutoSave& GetAutoSave() { return m_autoSaver; }
    // Auto-save, answered by the frame's auto-saver.
    BOOL IsAutoSaveActive() const override { return m_autoSaver.IsAutoSaveActive(); }
    BOOL IsAutoSavePending() const override { return m_autoSaver.IsPending(); }
    void AutoSaveDocuments() override { m_autoSaver.AutoSaveDocuments(); }
    void StartAutoSaveTimer() override { m_autoSaver.StartTimer(); }
    void DrawingSavedOrClosed(const CKrdDoc& document) override
    {
        m_autoSaver.ForgetDrawing(&document);
    }
    BOOL IsEmbedded() const { return m_embedded; }
    void SetEmbedded(BOOL embedded) { m_embedded = embedded; }

    // The frame moved: a docked command ribbon follows it.
    void OnMove(int x, int y);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;
    const CommandMap* GetCommandMap() const override;
    // The text format bar's notifications go on to the active drawing view;
    // the bars' and menus' tips reach the prompt line (OnSetMessageString).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A tip (a string id, or a text in `text`) on the prompt line, or the
    // idle id when the tip goes: the running command's prompt then comes
    // back, "Ready" when none runs.
    LRESULT OnSetMessageString(WPARAM id, LPARAM text);
    // A training card's message: IDOK brings the main window to the front,
    // HELP_TCARD_DATA shows the way to the command the card names.
    LRESULT OnTCard(WPARAM action, LPARAM data);

    // Handlers of the frame's own commands.
    void OnCancelRequest();
    // Print Preview's window over the current drawing view (57609).
    void OnPrintPreview();
    void OnPaperBoundary();
    // New Window: the framework's, then the drawing redraws all its views
    // in full.
    void OnWindowNew() override;
    void OnUpdatePaperBoundary(CCmdUI* ui);
    void OnWireframe();
    void OnUpdateWireframe(CCmdUI* ui);
    void OnShaded();
    void OnUpdateShaded(CCmdUI* ui);
    void OnCommandHelp();
    void OnContextHelp();
    void OnUpdatePointPane(CCmdUI* ui);
    // The Coordinate bar's toggle (10034).
    void OnToggleCoordinateBar();
    void OnUpdateCoordinateBar(CCmdUI* ui);
    // The Command bar's toggle (10526) and the tool palettes' (10527-10530):
    // a palette shows floating beside its Command-bar button.
    void OnToggleCommandBar();
    void OnUpdateCommandBar(CCmdUI* ui);
    BOOL OnTogglePalette(UINT id);
    void OnUpdatePalette(CCmdUI* ui);
    // View > Toolbar (59392, 10012): the Standard bar.
    BOOL OnToggleStandardBar(UINT id);
    void OnUpdateStandardBar(CCmdUI* ui);
    // The status bar (59393, 10013); "Status Bar" "Show" follows it.
    BOOL OnToggleStatusBar(UINT id);
    void OnUpdateStatusBar(CCmdUI* ui);
    // The Smartmouse Priority List bar (10955), floated by the Command bar's
    // third button.
    void OnToggleSmartmouseBar();
    void OnUpdateSmartmouseBar(CCmdUI* ui);
    // The bars the frame checks by their own id (10947 the property bar).
    BOOL OnToggleOwnBar(UINT id);
    void OnUpdateOwnBar(CCmdUI* ui);
    // Fill Color (10091) and Line Color (11066): their palette floats beside
    // the Command bar's eighth button, or hides when shown.
    void OnFillColor();
    void OnLineColor();
    // The selection's colour palettes (10914 Fill Color, 11067 Line Color,
    // 10918 Color): the palette floats beside the property bar's button for
    // the command (else by the selection), the first selected entity's colour
    // chosen in it.
    void OnEntityFillColor();
    void OnUpdateEntityFillColor(CCmdUI* ui);
    void OnEntityLineColor();
    void OnObjectColor();
    void OnLineStyle();
    void OnLineWidth();
    void OnUpdateLineStyle(CCmdUI* ui);
    BOOL OnLineStyleItem(UINT id);
    void OnUpdateLineStyleItem(CCmdUI* ui);

    // The digitizer menu commands (main_frame_digitizer.cpp).
    void OnDigitizerMenuCreate();
    void OnDigitizerMenuLoad();
    void OnDigitizerMenuCommand();
    void OnDigitizerAddCommand();
    void OnDigitizerRemoveCommand();
    void OnDigitizerMenuClose();
    void OnDigitizerMenuSave();
    void OnBringDesktopToTop();
    void OnUpdateDigitizerMenu(CCmdUI* ui);
    void OnUpdateBringDesktopToTop(CCmdUI* ui);

private:
    // Hands the window's moves to OnMove (main_frame_ribbons.cpp).
    void WatchFrameMoves();
    void ReadSettings();
    void WriteSettings() const;
    bool AllocateTables();
    bool CreateBars();
    bool CreateTextFormatBar();
    // The Command bar, docked at the left, and the tool palettes, hidden
    // until a toggle shows them.
    bool CreateCommandBars();
    // The Smartmouse bar (docked at the right) and the property bar (docked
    // at the top), both plain bars with their strips.
    bool CreatePropertyBars();
    BOOL SetPropertyBarKind(int kind);
    // The symbol library, docked, and the three colour palettes, floated
    // and hidden (main_frame_palettes.cpp).
    bool CreateSymbolLibrary();
    bool CreateColourPalettes();
    // Shows or hides a colour palette from its command: the palette's mode,
    // its title (when given), its own buttons' commands, the colour chosen in
    // it (none when `preselect` is false), where it floats.
    struct ColourPaletteCall {
        UINT palette;
        int mode;
        const char* title;
        std::vector<UINT> commands;
        bool preselect;
        COLORREF colour;
        UINT anchor; // the property bar's button it floats by; 0: the Command bar's
    };
    void ToggleColourPalette(const ColourPaletteCall& call);
    // Where a selection's palette pops up: by the property bar's button for
    // `command`, else by the selection's top right corner, else beside the
    // Command bar's colour button.
    CPoint SelectionPalettePoint(UINT command);
    // The Line Type or Line Width menu (main_frame_line_styles.cpp) at a
    // screen point, the current style checked (the first selected entity's,
    // else the application's); for an open line the menu without "No Line".
    void PopupLineMenu(bool width, CPoint at);
    // The Line Type menu's smart and dash items drawn as their styles'
    // pictures.
    void ShowLineTypePictures(CMenu& popup);
    void OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    void OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    // Line Style (10092) and Line Width (11078) pop it up beside the Command
    // bar's ninth and eighth buttons; where that is hidden, as below.
    void PopupLineMenuAtCommandBar(bool width);
    // Where a drawing's own Line Style and Line Width pop up: by the property
    // bar's button for the command, else at the drawing cursor, else by the
    // frame's top left corner.
    CPoint AttributePopupPoint(UINT command);
    LRESULT OnAttributePopup(WPARAM command, LPARAM unused);
    // The menus' items (11093 No Line, 5208 Solid, 11094-11102 smart lines,
    // 11103-11110 dash lines, 11111-11115 widths): with a selection each
    // selected entity is restyled (one undo step), else the style of new
    // entities is set.
    void SetCurrentLineStyle(UINT id, double unit);
    // The rows of the line-type and line-width lists of other bars (wParam
    // the row), for the style of new lines or for the selection (each one
    // undo step; a smart line given a width becomes a plain line that keeps
    // its colour and fill).
    LRESULT OnLineListPick(UINT message, WPARAM row);
    void StyleListRowOnSelection(CKrdDoc& document, int row);
    void WidthListRowOnSelection(CKrdDoc& document, int row);
    void RestyleSelection(CKrdDoc& document, UINT id);
    // The toolboxes' commands: 10631-10670 show or hide one, 3304-3343 close
    // one (its window goes), 10088 writes them and makes them all again.
    BOOL OnToolboxToggle(UINT id);
    void OnUpdateToolboxToggle(CCmdUI* ui);
    BOOL OnToolboxClose(UINT id);
    void OnReloadToolboxes();
    // A toolbox button's file command, keystroke macro, program or
    // executable (its record's file): started from the toolbox and run.
    LRESULT OnToolboxButton(UINT message, WPARAM button, LPARAM lParam);
    BOOL LoadToolboxesFrom(CWnd* parent, int toolTips, const CString* defaults);
    void FillToolboxImages(int slot);
    // The frame's own messages of the bars (main_frame_palettes.cpp); FALSE
    // for a message that is not theirs.
    BOOL HandleBarMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Shows a palette floating beside the Command bar's button.
    void FloatBesideCommandButton(CPaletteBar* palette, int button);
    // Esc in the palette hides it when it floats and gives the keyboard to
    // the frame; a pop-up hides after a pick.
    void WatchPalette(CPaletteBar* bar);
    void ReadCommandHistory();
    void WriteCommandHistory() const;
    // The menus of the last run ("Digitizer Menu" "Count", "Menu<n>"), read
    // at creation; written at close, asking to save a menu never saved.
    void RestoreDigitizerMenus();
    void StoreDigitizerMenus();
    // Starts a digitizer command on the current drawing with its pick mode;
    // FALSE without a drawing.
    BOOL StartDigitizerCommand(WORD command, int pickMode);
    void EndDigitizerCommand(WORD command);
    DigitizerMenu* CurrentDigitizerMenu();
    // The two steps as the tablet or the drawing gives their points: the
    // tablet's waiting command is ended here, the drawing's ends itself.
    BOOL DefineMenuArea(const CPoint3D* points, int count, bool endCommand);
    BOOL AddMenuItemArea(const CPoint3D* points, int count, bool endCommand);
    void ResetDigitizerPicks();
    // From-drawing points in the menu's tablet counts.
    bool DrawingPointsToTablet(const CPoint3D* points, int count, bool truncateFirst,
        std::vector<CPoint3D>* out, bool setOffsets);

    // Digitizer menus
    std::vector<DigitizerMenu> m_digitizerMenus;
    int m_currentMenu = -1;
    int m_createMode = kFromDigitizer;
    CString m_digitizerCommandText;
    BOOL m_desktopOnTop = FALSE;
    int m_pickMode = 0;
    std::vector<CPoint3D> m_picks; // tablet presses collected for the pick mode
    int m_offsetX = 0, m_offsetY = 0; // from-drawing offsets

    // Construction and window
    BOOL m_constructionFailed = TRUE;
    BOOL m_embedded = FALSE;
    BOOL m_appActive = TRUE;
    BOOL m_modal = FALSE;
    // The aerial window of each drawing that has one open.
    std::map<const CKrdDoc*, HWND> m_aerialFrames;
    BOOL m_dataExchangeGuard = FALSE;
    BOOL m_startupFinished = FALSE;

    // The command gate
    CWnd* m_customizeWindow = nullptr;
    std::vector<std::unique_ptr<CUserDefinedToolBar>> m_userBars;
    std::vector<MenuRecord> m_menuSnapshot;
    int m_nextUserBarName = 1;
    BOOL m_printing = FALSE;
    BOOL m_programLocked = FALSE;
    WORD m_commandSource = 0;
    int m_fileCommandSource = 0;
    WORD m_fileCommandId = 0;
    BOOL m_cancelRequest = FALSE;
    DWORD m_lastHelpContext = 0;

    // Keys: the table this frame made from the saved keyboard, which it
    // destroys; the resource table it replaced.
    HACCEL m_ownAccelerators = nullptr;
    HACCEL m_resourceAccelerators = nullptr;
    // The tables the bars' edit fields and combo boxes translate keys with.
    HACCEL m_editAccelerators = nullptr;
    HACCEL m_comboAccelerators = nullptr;

    // Bars
    CStatusBar m_statusBar;
    QProgressBar* m_progressBar = nullptr;
    CStandardBar m_standardBar;
    CCoordinateBar m_coordinateBar;
    CCommandToolBar m_commandBar;
    CKdColorBar m_colourBar;
    std::array<CToolPaletteBar, 4> m_toolPalettes; // Viewing, Lines, 2-D Shapes, 3-D Objects
    CPropertyBar m_propertyBar;
    int m_propertyBarKind = 0;
    CMenu m_propertyMenus; // menu 4368, the Property menu's source
    CMenu m_lineMenu; // the Line Type or Line Width menu last popped up
    std::array<std::unique_ptr<CKdHotToolBar>, kToolboxSlots> m_toolboxes;
    int m_toolboxCount = 0;
    BOOL m_toolboxesLoaded = FALSE; // read from the profile once at least
    int m_toolLocked = 0;
    CSmartmouseBar m_smartmouseBar;
    BOOL m_floatingBarsHidden = FALSE;
    BOOL m_commandToolShown = TRUE; // the Command bar before HideFloatingBars
    BOOL m_colourBarShown = TRUE; // the colour bar before it
    BOOL m_colorToolShown = FALSE; // the Fill Color palette before it
    std::array<CColorPaletteBar, 3> m_colourPalettes; // Fill Color, 3-D Object Color, Line Color
    std::unique_ptr<CSymbolBar> m_symbolBar;
    BOOL m_coordinateBarCreated = FALSE;
    int m_layerComboState = 0;
    int m_rememberedLayer = -1;
    CommandButtonTables m_buttonTables;
    std::unique_ptr<CTextFormatBar> m_textFormatBar;

    // Prompt line
    WORD m_lastPromptId = 0xFFFF;
    CString m_customPrompt;

    // Blocks and tables
    std::array<GlobalBlock, std::size_t(Scratch::Count)> m_scratch;
    GlobalBlock m_dashPatterns;
    std::vector<CString> m_commandHistory;
    ColourTable m_colours;

    // Pointing state
    int m_angleLock = 0;
    double m_lastAngle = 0.0;
    double m_angleStep = 5.0;
    double m_lastDistance = 10.0;
    int m_releaseDistance = 1;
    int m_releaseAngle = 1;
    int m_shadowDirection = 2;
    int m_noPaperBoundary = 0;

    // Settings read at construction, written at close
    BOOL m_polarCoordinates = FALSE;
    CAutoSave m_autoSaver;
    BOOL m_showWizard = FALSE;
    BOOL m_storageCompression = TRUE;
    BOOL m_toolTips = TRUE;
    BOOL m_scrollBars = TRUE;
    BOOL m_showToolBar = TRUE;
    BOOL m_showStatusBar = TRUE;
    int m_showCoordBar = -1;
};

// A toolbox's bitmap file scaled to a button image of `size`: a .BMP file
// the BMP reader takes (its headers checked against the file's bytes) of at
// most 4 MB and 4096 pixels a side; FALSE with the reason otherwise.
BOOL ReadToolboxBitmap(const CString& path, QSize size, QImage* picture, CString* why);

// The program's main frame, or null before it is made and after it goes.
CMainFrame* GetMainFrame();
