// The document's drawing pass: the page, then every visible entity of the
// drawing into one device context for one view, and the redraw of changed
// entities into all views that Escape can stop. CKrdDoc's DrawEntities and
// RedrawVisibleEntities hand their work to these.
#pragma once

#include "platform/types.h"

class CDC;
class CEntity;
class CKrdDoc;
class CViewPort;

// What the pass asks of the application, the main frame, the views and the
// document state that lives with them. The defaults stand for a program with
// no print job, no macro run, no drag and no prompt to show, and a document
// whose page is shown.
class DrawPassServices {
public:
    virtual ~DrawPassServices() = default;

    // The application's printing flag: a print job runs.
    virtual bool IsPrintJobRunning() const;
    // CKrdApp::GetScriptRunDlg returns a window.
    virtual bool IsMacroRunning() const;
    // The document's page flag, and its drawing-pass flag (the target is a
    // printer, preview, picture or metafile rather than a view).
    virtual bool IsPageShown(const CKrdDoc& document) const;
    virtual bool IsDrawingToTarget(const CKrdDoc& document) const;
    // Clears the document's regenerate flag at the end of every pass.
    virtual void ClearRegenerateFlag(CKrdDoc& document) const;

    // The main frame's redraw accelerators and the prompt "To stop redraw:
    // press Esc", and putting back the focus, the accelerators and the prompt
    // of `command` afterwards.
    virtual void BeginRedrawPrompt() const;
    virtual void EndRedrawPrompt(WORD command) const;
    // Flags 0x20: the main-frame flag cleared instead of the prompt.
    virtual void ClearMainFrameRedrawFlag() const;
    // CMainFrame::ShowProgress while printing.
    virtual void ShowProgress(int done, int total, int startPercent, int span) const;

    // The command the view drags for, 0 when it does not drag.
    virtual int GetDragCommand(const CViewPort* view) const;
    // Commands whose drag feedback draws the selected entities.
    virtual bool IsSelectionDragCommand(int command) const;
    // Draws the document's embedded items over the drawing.
    virtual void DrawClientItems(CKrdDoc& document, CDC* dc) const;

    // CEntity::DrawInAllViews, in the highlight colour when asked.
    virtual void DrawInAllViews(CEntity* entity, bool highlight) const;
    // The Escape test between the entities of a redraw: true when an Escape
    // key press came. The default asks the Escape watch that the redraw keeps
    // (platform/escape_watch.h), which holds every other key for the program.
    virtual bool CheckRedrawInterrupt() const;
};

void SetDrawPassServices(const DrawPassServices* services);
const DrawPassServices& GetDrawPassServices();

// Bits of the pass flags.
inline constexpr int kPassShowPrompt = 1;
inline constexpr int kPassUnused = 4;
inline constexpr int kPassClearFrameFlag = 0x20;

// `clip` is null or left, top, right, bottom in device units. Entities on
// hidden layers, hidden by the view's drag, outside the clip or (with
// selectedOnly) unselected are passed over; with selectionMarks 0 the first
// selected entity draws its selection marks afterwards.
void DrawDocumentEntities(CKrdDoc& document, CDC* dc, CViewPort* view, const double* clip, int flags,
    int selectedOnly, int selectionMarks);

// The drag filter: the entity the view's drag feedback draws instead.
bool IsHiddenDuringDrag(const CKrdDoc& document, const CViewPort* view, const CEntity* entity);

// Redraw filter bytes: a flag byte, then type codes up to a 0 byte.
inline constexpr BYTE kRedrawSelected = 4;
inline constexpr BYTE kRedrawTheseTypes = 8;
inline constexpr BYTE kRedrawOtherTypes = 0x10;
inline constexpr BYTE kRedrawSelectionChanged = 0x20;
// `filter` of `filterSize` bytes, or null for every entity.
bool RedrawFilterAccepts(const BYTE* filter, int filterSize, const CEntity* entity);

// Redraws the entities on visible layers into all views (mode 1 in their own
// colours, 0 highlighted), stopping after the entity at which Escape is found.
// Groups (type 92) and types above 100 are passed over.
void RedrawDocumentEntities(CKrdDoc& document, int mode, const BYTE* filter, int filterSize);
