#pragma once

// What the main frame answers: the prompt line, the tool boxes and their
// sticky tools, the command gate's last routed command. Lower layers ask
// through GetFrameContext(); the plain instance answers as a program that
// has no main window (headless runs, tests of the lower layers): no prompt,
// no tool boxes, nothing sticky.

#include "platform/types.h"

#include <vector>

class CKrdDoc;
class CString;
class CWnd;
struct HACCEL__;
struct GlobalHandleTag;
using HGLOBAL = GlobalHandleTag*;
using HACCEL = HACCEL__*;
class CViewPort;
struct CViewState;
class CTCharFormat;
class CTParaFormat;
struct CPoint3D;

class CFrameContext {
public:
    CFrameContext() = default;
    CFrameContext(const CFrameContext&) = delete;
    CFrameContext& operator=(const CFrameContext&) = delete;
    virtual ~CFrameContext() = default;

    // Prompt line: the prompt of a command, or a text when one is given.
    virtual void ShowPrompt(WORD command, const char* text) { (void)command, (void)text; }

    // Tool boxes. A tool is sticky after a double click on its button in the
    // command bar or in a hot tool bar; the sticky command restarts when the
    // running one ends.
    virtual BOOL IsCmdBarSticky() const { return FALSE; }
    virtual BOOL IsHotToolBarSticky() const { return FALSE; }
    virtual WORD GetStickyCommand() const { return 0; }
    virtual void SetStickyCommand(WORD command) { (void)command; }
    virtual void PressToolboxButton(WORD command) { (void)command; }
    virtual void ReleasePressedToolboxButton(int which) { (void)which; }

    // Command ribbons: the visible tool boxes that a ribbon window (its
    // screen rectangle) covers come to the top of the z-order.
    virtual void RaiseToolboxesOver(const CRect& ribbonRect) { (void)ribbonRect; }

    // The source code of the command routed last (the high word of its
    // command message): 1 accelerator, 2 bar button or follow-up, 4 macro
    // program, 8 sticky restart, 0x20 typed command line, 0x80 automation.
    virtual int GetLastCommandCode() const { return 0; }
    // Sets that source code (a handler that has taken its command's source
    // into account clears it).
    virtual void SetCommandInputMode(WORD source) { (void)source; }
    // Posts a command message to the main frame (code in the high word).
    virtual void PostCommand(WORD command, int code) { (void)command, (void)code; }
    // The cancel request a long operation watches (set by its Cancel button).
    virtual BOOL GetCancelRequest() const { return FALSE; }
    virtual void SetCancelRequest(BOOL request) { (void)request; }

    // The frame's own hook after the selection changed.
    virtual void OnSelectionChanged() { }

    // The shape new two-line Text Art takes (the Text Art gallery's choice).
    int GetTextArtStyle() const { return m_nTextArtStyle; }
    void SetTextArtStyle(int style) { m_nTextArtStyle = style; }
    // The view direction new 3-D objects are tilted by (0 to 8, the cell of
    // the three-by-three picker; 2 at start).
    int Get3DDirection() const { return m_n3DDirection; }
    void Set3DDirection(int code) { m_n3DDirection = code; }
    // The extrusion's scale table: entry 0 the single end scale, entry i the
    // scale at collected point i while the scale varies.
    std::vector<float>& GetExtrudeScales() { return m_extrudeScales; }
    // The 256-entry palette table (red, green, blue bytes per entry) that
    // the palette dialog offers; null without a main frame.
    virtual HGLOBAL GetPaletteTable() const { return nullptr; }

    // Auto-save: the setting applies to the current drawing, a period has
    // ended and the save waits for the idle pass, and that pass. Without a
    // main frame nothing is saved automatically.
    virtual BOOL IsAutoSaveActive() const { return FALSE; }
    virtual BOOL IsAutoSavePending() const { return FALSE; }
    virtual void AutoSaveDocuments() { }
    virtual void StartAutoSaveTimer() { }
    // A drawing was saved under its own name, or closed: its auto-save copy
    // goes at once.
    virtual void DrawingSavedOrClosed(const CKrdDoc& document) { (void)document; }
    // Where the file named by a user-file command (25000 and on) came from;
    // 0 when no such command is running.
    virtual int GetFileCommandSource() const { return 0; }
    // The number (25001-26999) of the user-file command routed last.
    virtual WORD GetFileCommandId() const { return 0; }

    // Window state: the main frame is shown (ribbon windows may exist), the
    // program is the active application, a modal box of ours is up, a
    // dialog is inside its initialisation.
    virtual BOOL IsFrameVisible() const { return FALSE; }
    virtual BOOL IsAppActive() const { return FALSE; }
    virtual BOOL IsModal() const { return FALSE; }
    virtual BOOL IsDialogInitialising() const { return FALSE; }
    // Dialog and ribbon windows: the data-exchange guard a dialog holds while
    // it moves values between its members and its controls (command ribbons
    // are not read meanwhile); the modal flag around a modal box, the
    // previous value returned; a modal utility dialog centred over the frame.
    virtual void SetDialogInitialising(BOOL guard) { (void)guard; }
    virtual BOOL SetModalActive(BOOL active) { return (void)active, FALSE; }
    virtual void CenterWindowOnFrame(CWnd* window) { (void)window; }
    // The key tables of the bars' edit fields ("IDR_ACCELERATOR2") and combo
    // boxes ("IDR_ACCELERATOR3"), loaded at start-up; null without a main
    // window, and the controls then keep their keys to themselves.
    virtual HACCEL GetEditAccelerators() const { return nullptr; }
    virtual HACCEL GetComboAccelerators() const { return nullptr; }

    // View painting: the switch that hides the paper boundary (the views
    // then paint the paper colour all over).
    virtual BOOL GetNoPaperBoundary() const { return FALSE; }
    virtual void SetNoPaperBoundary(BOOL hidden) { (void)hidden; }

    // What a drawing tells the frame: its selection count (message 10546;
    // `document` is null unless the drawing was made outside the New and
    // Open commands), a change of its layers for the coordinate bar's list,
    // the end of member editing of an opened group.
    virtual void PostSelectionCount(int count, CKrdDoc* document) { (void)count, (void)document; }
    virtual void InvalidateLayerList() { }
    virtual void EndGroupEditing() { }
    // Runs a document command through the frame (the card page commands
    // after loading). FALSE when there is no frame to run it: the document
    // then does the command's work itself.
    virtual BOOL RunDocumentCommand(CKrdDoc& document, WORD command)
    {
        (void)document, (void)command;
        return FALSE;
    }
    // The frame hides its document bars when the last drawing closes and
    // shows them again for the next; whether a drawing is current.
    virtual void EnterNoDocumentMode() { }
    virtual void LeaveNoDocumentMode() { }
    virtual BOOL HasCurrentDocument() const { return FALSE; }
    // The "Storage Compression" setting: drawings are compacted when they
    // close. Without a frame the profile says (on when missing).
    virtual BOOL GetStorageCompression() const;

    // The frame's views of a drawing: gives section `section` of a view
    // text read back to its view, made for it when it is not the first
    // (the active view's); -1 names the view by the state's tile index. The
    // view, or null when none could be made (always without a frame). And
    // the client rectangle of the frame's drawing-window area.
    virtual CViewPort* ApplyViewState(CKrdDoc& document, int section, const CViewState& state)
    {
        (void)document, (void)section, (void)state;
        return nullptr;
    }
    virtual CRect GetMdiClientRect() const { return CRect(0, 0, 1024, 768); }
    // Puts a view's window, restored, on a tile of that area (the state's
    // frame: left, top, width, height) and gives the view the state's zoom
    // and tile index; brings a view's window to the front as the active one.
    virtual void PlaceViewInTile(CViewPort& view, const CViewState& state)
    {
        (void)view, (void)state;
    }
    virtual void ActivateViewWindow(CViewPort& view) { (void)view; }
    // The aerial window of a drawing (a free window whose view shows the
    // whole drawing): brought forward, or made for the active drawing
    // window; FALSE when there is none to make it for. Refitted after a
    // command, when the drawing has one.
    virtual BOOL ShowAerialView(CKrdDoc& document) { return (void)document, FALSE; }
    virtual void RefreshAerialView(CKrdDoc& document) { (void)document; }
    // Customize... (10415): the Customize window, made the first time;
    // FALSE when there is no main window to make it for.
    virtual BOOL ShowCustomize() { return FALSE; }
    // The symbol folder setting changed: the symbol library bar lists the
    // new folder's drawings.
    virtual void SymbolFolderChanged() { }
    // The drawing pass. While a redraw runs, the frame's redraw accelerator
    // table stands in for its own and the frame holds the focus; FALSE puts
    // back the table and the focus. A pass asked to clears the frame's
    // redraw flag instead. The progress bar of a print pass covers
    // done / total x span + start percent of its width.
    virtual void UseRedrawAccelerators(BOOL redraw) { (void)redraw; }
    virtual void ClearRedrawFlag() { }
    virtual void ShowProgress(int done, int total, int startPercent, int span)
    {
        (void)done, (void)total, (void)startPercent, (void)span;
    }
    // Keyboard focus among the frame's windows, which Enter, Esc and the
    // focus keys move: where it is now (None: no window of ours has it), and
    // the moves. The coordinate bar takes it in its first field (3000) with
    // the field's text selected.
    enum class FocusPlace { None, View, Ribbon, CoordinateBar, Elsewhere };
    virtual FocusPlace GetFocusPlace() const { return FocusPlace::None; }
    virtual void FocusMainFrame() { }
    virtual void FocusRibbon() { }
    virtual void FocusCoordinateBar() { }
    // The coordinate bar's window exists; it is shown. The running
    // command's ribbon is shown.
    virtual BOOL HasCoordinateBar() const { return FALSE; }
    virtual BOOL IsCoordinateBarVisible() const { return FALSE; }
    virtual BOOL IsRibbonVisible() const { return FALSE; }
    // The Smartmouse Priority List bar, where the frame has one: laid out
    // five buttons a row, then hidden when it shows, else shown (a floating
    // one first brought back onto the screen). Whether it shows.
    virtual void ToggleSmartmouseBar() { }
    virtual BOOL IsSmartmouseBarVisible() const { return FALSE; }
    // Point input: the coordinate bar's typed and locked coordinates replace
    // those of a point (nothing without a bar), its polar form; the
    // constraint word of the next point (Horizontal 1, Vertical 16, 30, 45,
    // 60, 120, 135 and 150 degrees 2, 4, 8, 32, 64, 128, previous angle 1024
    // with 256 more and 512 less by the lock angle, the last angle 2048, bit
    // 0x8000 the last distance) with its angles in degrees and its distance
    // in drawing units; the one-shot locks go after a point.
    virtual void ApplyLockedCoordinates(double* x, double* y) const { (void)x, (void)y; }
    virtual BOOL IsPolarCoordinates() const { return FALSE; }
    // The coordinate bar between x and y and a distance and an angle.
    virtual void TogglePolarCoordinates() { }
    virtual int GetAngleLockMode() const { return 0; }
    virtual double GetLastAngle() const { return 0.0; }
    virtual double GetLockAngle() const { return 0.0; }
    virtual double GetLastDistance() const { return 0.0; }
    virtual void ReleaseLocksAfterPoint() { }
    // The bar's read-out: `text` into its field `field` (3000-3003) while
    // `document` is the frame's current drawing and the bar is shown; the
    // field that has the focus gets its text selected.
    virtual void ShowCoordinateText(const CKrdDoc& document, UINT field, const char* text)
    {
        (void)document, (void)field, (void)text;
    }
    // What the fixed distance and fixed angle dialogs store: the constraint
    // word, the last distance and angle, and whether each lock ends once a
    // point has been set.
    virtual void SetAngleLockMode(int bits) { (void)bits; }
    virtual void SetLastAngle(double angle) { (void)angle; }
    virtual void SetLastDistance(double distance) { (void)distance; }
    virtual int GetDistanceReleaseFlag() const { return 0; }
    virtual void SetDistanceReleaseFlag(int flag) { (void)flag; }
    virtual int GetAngleReleaseFlag() const { return 0; }
    virtual void SetAngleReleaseFlag(int flag) { (void)flag; }

    // The current-layer combo box of the coordinate bar (control 3200): its
    // selection (-1 without one), selecting an item (the combo's answer, 0
    // without a combo), and its state: 3 once the combo was entered and its
    // selection remembered, else 0.
    virtual BOOL HasLayerCombo() const { return FALSE; }
    virtual int GetLayerComboSelection() const { return -1; }
    virtual int SelectLayerComboItem(int index) { return (void)index, 0; }
    virtual int GetLayerComboState() const { return 0; }
    virtual void SetLayerComboState(int state) { (void)state; }
    virtual int GetRememberedLayerSelection() const { return -1; }

    // The typed-command box's history: the command lines typed, oldest
    // first, at most 20; the box rewrites it. Null without a main frame (no
    // history is kept).
    virtual std::vector<CString>* GetCommandHistoryLines() { return nullptr; }

    // Options sheet: the page it opens on next.
    virtual void SetOptionsStartPage(int page) { (void)page; }
    // What the General page edits of the frame: automatic save (on, its
    // period in minutes; a change restarts the period) and the wizard for
    // new drawings. Without a main frame neither exists.
    virtual BOOL GetAutoSaveOn() const { return FALSE; }
    virtual int GetAutoSaveMinutes() const { return 10; }
    virtual void ChangeAutoSave(BOOL on, int minutes) { (void)on, (void)minutes; }
    virtual BOOL GetShowWizard() const { return FALSE; }
    virtual void SetShowWizard(BOOL show) { (void)show; }

    // Start-up: the keyboard the user customised is taken from the profile
    // once the frame exists; the end of start-up is marked (the command
    // filter's drawing-state lists apply from then on).
    virtual BOOL LoadSavedAccelerators() { return FALSE; }
    virtual void SetStartupFinished(BOOL finished) { (void)finished; }
    // Start-up state: whether start-up has finished. A program without a
    // main window has no window steps to wait for.
    virtual BOOL IsStartupFinished() const { return TRUE; }

    // Text box editing: the text format bar shows the formats of the edited
    // selection; null formats hide the bar (editing ended).
    virtual void UpdateTextFormatBar(const CTCharFormat* cf, const CTParaFormat* pf)
    {
        (void)cf, (void)pf;
    }

    // The drawing points of a digitizer menu's area (Digitizer Menu Create,
    // 10446) and of a command area (10453), handed over as the command runs;
    // 1 when the main frame took them. Without a main frame there is no
    // digitizer menu.
    virtual BOOL DefineDigitizerMenu(const CPoint3D* points, int count)
    {
        (void)points, (void)count;
        return FALSE;
    }
    virtual BOOL AddDigitizerItem(const CPoint3D* points, int count)
    {
        (void)points, (void)count;
        return FALSE;
    }

private:
    int m_nTextArtStyle = 0;
    int m_n3DDirection = 2;
    std::vector<float> m_extrudeScales = std::vector<float>(200, 1.0f);
};

// The main frame every layer asks; null restores the plain instance. Not
// owned; must outlive its installation.
void SetFrameContext(CFrameContext* context);
CFrameContext& GetFrameContext();
