// The frame's own commands: the cancel request, the paper boundary, New
// Window, the
// wireframe or shaded creation of 3-D objects, help, and the point-count
// pane.
#include "app/krd_app.h"
#include "app/tutor_player.h"
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "document/printing_dlg.h"
#include "frame/main_frame.h"
#include "frame/print_preview_wnd.h"
#include "platform/resources.h"
#include "view/krd_view.h"

#include <QWidget>

namespace {

// Joins command ids to the frame's handlers through one command map, chained to the CMDIFrameWnd
// map, and defines the handlers for cancelling, preview, the paper boundary, fill mode and the
// point pane. Most command handlers here just change state, a frame flag or the application
// context's fill mode, and the matching update handlers read it back to set check marks. Handlers
// that need a view or document look it up on each call and give up when there is none. Progress
// reports and training card messages also arrive here, and are passed on to the printing dialog
// and the tutor player.
constexpr UINT kCancelRequest = 10401;
constexpr UINT kPaperBoundary = 10970;
constexpr UINT kWireframe = 10864;
constexpr UINT kShaded = 10866;
constexpr int kNoFill = 0;
constexpr int kSolidFill = 1;
constexpr UINT kHelp = 57670;
constexpr UINT kContextHelp = 57669;
constexpr UINT kPointPane = 26;
constexpr UINT kCoordinateBar = 10034;
constexpr UINT kPolarCoordinates = 10378;
constexpr UINT kCommandBar = 10526;
// This and kObjectsBar are the two ends of a range in the map, so 10528 and 10529 reach the
// palette handlers too. Renumbering either end changes which commands are caught.
constexpr UINT kViewingBar = 10527;
constexpr UINT kObjectsBar = 10530;
// The standard bar and the status bar each answer to two ids. Both ids of a pair need a command
// entry and an update entry, or one of them would lose its action or its check mark.
constexpr UINT kStandardBarCheck = 59392;
constexpr UINT kStandardBar = 10012;
constexpr UINT kStatusBarCheck = 59393;
constexpr UINT kStatusBar = 10013;
constexpr UINT kSmartmouseBar = 10955;
constexpr UINT kPropertyBar = 10947;
constexpr UINT kSymbolLibrary = 15421;
constexpr UINT kFillColor = 10091;
constexpr UINT kLineColor = 11066;

} // namespace

const CommandMap* CMainFrame::GetCommandMap() const
{
    using E = CommandEntries<CMainFrame>;
    // Built once, on the first call, and shared by later calls; the entries hold member pointers,
    // not a frame, so nothing in it belongs to one instance. The digitizer update range 10447 to
    // 10450 takes in close, save, add and remove, but not create (10446) or load (10452).
    static const CommandMap map(CMDIFrameWnd::GetCommandMap(),
        {
            E::Command(kCancelRequest, &CMainFrame::OnCancelRequest),
            E::Command(57609, &CMainFrame::OnPrintPreview),
            E::Command(kPaperBoundary, &CMainFrame::OnPaperBoundary),
            E::Update(kPaperBoundary, &CMainFrame::OnUpdatePaperBoundary),
            E::Command(kWireframe, &CMainFrame::OnWireframe),
            E::Update(kWireframe, &CMainFrame::OnUpdateWireframe),
            E::Command(kShaded, &CMainFrame::OnShaded),
            E::Update(kShaded, &CMainFrame::OnUpdateShaded),
            E::Command(kHelp, &CMainFrame::OnCommandHelp),
            E::Command(kContextHelp, &CMainFrame::OnContextHelp),
            E::Update(kPointPane, &CMainFrame::OnUpdatePointPane),
            E::Command(kCoordinateBar, &CMainFrame::OnToggleCoordinateBar),
            E::Command(kPolarCoordinates, &CMainFrame::TogglePolarCoordinates),
            E::Command(kCommandBar, &CMainFrame::OnToggleCommandBar),
            E::Update(kCommandBar, &CMainFrame::OnUpdateCommandBar),
            E::CommandWithResult(kViewingBar, kObjectsBar, &CMainFrame::OnTogglePalette),
            E::UpdateRange(kViewingBar, kObjectsBar, &CMainFrame::OnUpdatePalette),
            E::Update(kCoordinateBar, &CMainFrame::OnUpdateCoordinateBar),
            E::CommandWithResult(
                kStandardBarCheck, kStandardBarCheck, &CMainFrame::OnToggleStandardBar),
            E::CommandWithResult(kStandardBar, kStandardBar, &CMainFrame::OnToggleStandardBar),
            E::Update(kStandardBarCheck, &CMainFrame::OnUpdateStandardBar),
            E::Update(kStandardBar, &CMainFrame::OnUpdateStandardBar),
            E::CommandWithResult(kStatusBarCheck, kStatusBarCheck, &CMainFrame::OnToggleStatusBar),
            E::CommandWithResult(kStatusBar, kStatusBar, &CMainFrame::OnToggleStatusBar),
            E::Update(kStatusBarCheck, &CMainFrame::OnUpdateStatusBar),
            E::Update(kStatusBar, &CMainFrame::OnUpdateStatusBar),
            E::Command(kSmartmouseBar, &CMainFrame::OnToggleSmartmouseBar),
            E::Update(kSmartmouseBar, &CMainFrame::OnUpdateSmartmouseBar),
            E::CommandWithResult(kPropertyBar, kPropertyBar, &CMainFrame::OnToggleOwnBar),
            E::Update(kPropertyBar, &CMainFrame::OnUpdateOwnBar),
            E::CommandWithResult(kSymbolLibrary, kSymbolLibrary, &CMainFrame::OnToggleOwnBar),
            E::Update(kSymbolLibrary, &CMainFrame::OnUpdateOwnBar),
            E::Command(kFillColor, &CMainFrame::OnFillColor),
            E::Command(kLineColor, &CMainFrame::OnLineColor),
            E::Command(10914, &CMainFrame::OnEntityFillColor),
            E::Update(10914, &CMainFrame::OnUpdateEntityFillColor),
            E::Command(11067, &CMainFrame::OnEntityLineColor),
            E::Command(10918, &CMainFrame::OnObjectColor),
            E::Command(10092, &CMainFrame::OnLineStyle),
            E::Update(10092, &CMainFrame::OnUpdateLineStyle),
            E::Command(11078, &CMainFrame::OnLineWidth),
            E::Update(11078, &CMainFrame::OnUpdateLineStyle),
            E::CommandWithResult(5208, 5208, &CMainFrame::OnLineStyleItem),
            E::CommandWithResult(11093, 11115, &CMainFrame::OnLineStyleItem),
            E::UpdateRange(11093, 11115, &CMainFrame::OnUpdateLineStyleItem),
            E::Update(5208, &CMainFrame::OnUpdateLineStyleItem),
            E::CommandWithResult(10631, 10670, &CMainFrame::OnToolboxToggle),
            E::UpdateRange(10631, 10670, &CMainFrame::OnUpdateToolboxToggle),
            E::CommandWithResult(3304, 3343, &CMainFrame::OnToolboxClose),
            E::Command(10088, &CMainFrame::OnReloadToolboxes),
            E::Command(10446, &CMainFrame::OnDigitizerMenuCreate),
            E::Command(10452, &CMainFrame::OnDigitizerMenuLoad),
            E::Command(10453, &CMainFrame::OnDigitizerMenuCommand),
            E::Command(10449, &CMainFrame::OnDigitizerAddCommand),
            E::Command(10450, &CMainFrame::OnDigitizerRemoveCommand),
            E::Command(10447, &CMainFrame::OnDigitizerMenuClose),
            E::Command(10448, &CMainFrame::OnDigitizerMenuSave),
            E::Command(10455, &CMainFrame::OnBringDesktopToTop),
            E::UpdateRange(10447, 10450, &CMainFrame::OnUpdateDigitizerMenu),
            E::Update(10455, &CMainFrame::OnUpdateBringDesktopToTop),
        });
    return &map;
}

void CMainFrame::OnCancelRequest()
{
    // Raises the flag and nothing else; no work is stopped from here.
    m_cancelRequest = TRUE;
}

void CMainFrame::OnPrintPreview()
{
    // The cast gives null both when there is no view and when the view is of another class, so one
    // test covers both.
    auto* view = dynamic_cast<CKrdView*>(GetCurrentView());
    if (!view)
        return;
    CPrintPreviewWnd preview(view, this);
    // The earlier state is kept and put back after DoModal, rather than FALSE, so a preview opened
    // while the frame was already modal does not end that state.
    const BOOL was = SetModalActive(TRUE);
    preview.DoModal();
    SetModalActive(was);
}

void CMainFrame::ShowProgress(int done, int total, int startPercent, int span)
{
    StepStatusProgress(done, total, startPercent, span);
    // Maps done/total onto the caller's slice of the whole job. With startPercent 20, span 60 and
    // 3 of 4 done, the result is 20 + 180 / 4 = 65. Multiplying before the integer division keeps
    // the fraction; a total of 0 or less gives startPercent.
    if (CPrintingDlg* printing = GetActivePrintingDlg())
        printing->ShowProgress(total > 0 ? startPercent + span * done / total : startPercent);
}

void CMainFrame::OnPaperBoundary()
{
    // The flag is stored in the negative, so the update handler inverts it: the item is checked
    // while the flag is FALSE.
    m_noPaperBoundary = !m_noPaperBoundary;
}

void CMainFrame::OnWindowNew()
{
    // Fetched before the base class makes the window, so the redraw below goes to the document
    // that was active when the command came.
    CKrdDoc* document = GetAppContext().GetActiveDocument();
    if (!document) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    CMDIFrameWnd::OnWindowNew();
    document->SetFullRedraw(1);
}

void CMainFrame::OnUpdatePaperBoundary(CCmdUI* ui)
{
    ui->SetCheck(m_noPaperBoundary ? 0 : 1);
}

void CMainFrame::OnWireframe()
{
    GetAppContext().currentFillMode = kNoFill;
}

void CMainFrame::OnUpdateWireframe(CCmdUI* ui)
{
    // Checked for every mode but solid, the exact opposite of the Shaded test, so one of the two
    // items is checked at any time. A mode of 2, say, shows as wireframe.
    ui->SetCheck(GetAppContext().GetCurrentFillMode() != kSolidFill ? 1 : 0);
}

// Shaded toggles between no fill and solid fill; from any other fill it
// goes to no fill.
void CMainFrame::OnShaded()
{
    CAppContext& app = GetAppContext();
    // From mode 2 the first use gives 0 and the second gives 1, so solid fill is two steps away.
    app.currentFillMode = app.currentFillMode == kNoFill ? kSolidFill : kNoFill;
}

void CMainFrame::OnUpdateShaded(CCmdUI* ui)
{
    ui->SetCheck(GetAppContext().GetCurrentFillMode() == kSolidFill ? 1 : 0);
}

void CMainFrame::OnUpdatePointPane(CCmdUI* ui)
{
    const CKrdDoc* doc = GetCurrentDocument();
    if (!doc)
        return;
    ui->Enable(TRUE);
    CString count;
    count.Format("%d", doc->GetInputPointCount());
    ui->SetText(count);
}

LRESULT CMainFrame::OnTCard(WPARAM action, LPARAM data)
{
    if (action == IDOK) {
        // raise() changes only the stacking order and activateWindow() asks for the keyboard
        // focus, so both are needed to bring the frame's top-level window back to the user.
        if (QWidget* window = GetWidget() ? GetWidget()->window() : nullptr) {
            window->raise();
            window->activateWindow();
        }
        return 0;
    }
    // The data is narrowed to int on its way to the tutor player, so it must fit in one.
    if (action == HELP_TCARD_DATA)
        if (auto* app = dynamic_cast<CKrdApp*>(AfxGetApp()))
            app->GetTutorPlayer().OnTrainingCardData(int(data));
    return 0;
}
