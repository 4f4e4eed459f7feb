// The frame's colour palettes and the symbol library: made with the other
// bars, the commands that pop a palette up (beside the Command bar, or by the
// property bar's button for the selection's colours) with the colour that is
// current for its purpose chosen, the palettes' picks of the current colours,
// and enabling the colour bars.
#include "frame/main_frame.h"

#include "context/app_context.h"
#include "context/attribute_popup.h"
#include "context/view_port.h"
#include "document/direct_change_step.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "entities/shade_entity.h"
#include "view/krd_view.h"

namespace {

// Makes the floating colour palettes hidden, shows them on command and applies the colour picked.
// Each colour command packs a mode, title, buttons, starting colour and optional anchor into a
// ColourPaletteCall for ToggleColourPalette, which hides a visible palette or sets up and places a
// hidden one. A pick comes back as a message through HandleBarMessage and changes the selection
// or, when nothing is selected, the application's current colour. One palette can serve several
// commands, so its mode and buttons are set at each showing. CreateColourPalettes must have run
// first; until then the colour commands find no palette and do nothing.
constexpr UINT kFillColourBar = 4268;
constexpr UINT kObjectColourBar = 4270;
constexpr UINT kLineColourBar = 4272;
constexpr int kColourButton = 8; // the Command bar's button they pop up beside
// Where the palettes float when they are made.
constexpr CPoint kPaletteHome { 100, 150 };
constexpr UINT kFillColor = 10091;
// This id and the two below also serve as anchors: SelectionPalettePoint looks for the property
// bar button with the same command.
constexpr UINT kEntityFillColor = 10914;
constexpr UINT kEntityLineColor = 11067;
constexpr UINT kObjectColor = 10918;
constexpr UINT kChangeOutlineColor = 10410;
constexpr BYTE kSolidFill = 1;

// Row k of the table describes m_colourPalettes[k]; creation and lookup both rely on that match,
// so the two must keep the same order and length.
struct ColourPaletteSpec {
    UINT id;
    const char* title;
    int mode; // before a command sets one
    // The palette's own buttons; its colour grid comes before them.
    std::vector<UINT> buttons;
};

const std::array<ColourPaletteSpec, 3>& ColourPalettes()
{
    // No Fill, Solid Fill, Gradient Fill, Custom Color... / none / Custom Color...
    static const std::array<ColourPaletteSpec, 3> specs = { {
        { kFillColourBar, "Fill Color", CColorPaletteBar::kCurrentFillColour,
            { 10522, 10523, 10524, 10539 } },
        { kObjectColourBar, "3-D Object Color", CColorPaletteBar::kSelectionFill, {} },
        { kLineColourBar, "Line Color", CColorPaletteBar::kCurrentColour, { 10540 } },
    } };
    return specs;
}

// The selected entities a colour goes to, found before any is changed: a
// selected group's members carry the selection themselves.
std::vector<CEntity*> SelectedEntities(CKrdDoc& document)
{
    std::vector<CEntity*> found;
    document.BeginEntityWalk(document.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    // The shade test comes first so that a shade entity is kept even if it also counts as a group.
    // Other groups are left out because their members are found by the same walk.
    while (CEntity* entity = document.NextWalkEntity())
        if (!entity->IsErased() && (entity->GetMark() & 1)
            && (entity->IsKindOf(RUNTIME_CLASS(CShadeEntity))
                || !entity->IsKindOf(RUNTIME_CLASS(CGroup))))
            found.push_back(entity);
    document.EndEntityWalk(nullptr);
    return found;
}

// The entity whose id comes first in the selection list.
CEntity* FirstListedEntity(CKrdDoc& document)
{
    if (!document.HasSelection())
        return nullptr;
    // The first id is read from slot 1, not slot 0, and is copied out before the list is unlocked.
    // The selection test above comes first because an empty list has no such entry.
    const int id = document.LockSelectionList()[1];
    document.UnlockSelectionList();
    return document.GetEntity(id);
}

} // namespace

bool CMainFrame::CreateSymbolLibrary()
{
    auto bar = std::make_unique<CSymbolBar>();
    if (!bar->Create(this, "Symbol Library", CSymbolBar::kBarId,
            WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT))
        return false;
    bar->SetBarStyle(
        bar->GetBarStyle() | (m_toolTips ? CBRS_TOOLTIPS : 0) | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(bar.get());
    // The member is set only once the bar is made and docked; on a failed Create the local pointer
    // destroys it. Moving the unique_ptr leaves the bar at the same address, so the pointer given
    // to DockControlBar still holds.
    m_symbolBar = std::move(bar);
    return true;
}

void CMainFrame::SymbolFolderChanged()
{
    // A folder change that comes before the library is made, or after its window is gone, is
    // ignored.
    if (m_symbolBar && m_symbolBar->GetSafeHwnd())
        m_symbolBar->RebuildTabs();
}

bool CMainFrame::CreateColourPalettes()
{
    // WS_VISIBLE is left out, unlike for the symbol library, as the palettes wait for a command.
    const DWORD style = WS_CHILD | CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT | CBRS_FLYBY
        | CBRS_SIZE_FIXED | (m_toolTips ? CBRS_TOOLTIPS : 0);
    for (std::size_t k = 0; k < ColourPalettes().size(); ++k) {
        const ColourPaletteSpec& spec = ColourPalettes()[k];
        CColorPaletteBar& bar = m_colourPalettes[k];
        bar.SetMode(spec.mode);
        // The grid's and the strip's places, then the palette's buttons.
        std::vector<UINT> buttons { ID_SEPARATOR, ID_SEPARATOR };
        // The fill palette ends up with 2 + 4 = 6 entries and the 3-D object palette with just the
        // two places. A failure below ends the loop and leaves the earlier palettes made.
        buttons.insert(buttons.end(), spec.buttons.begin(), spec.buttons.end());
        // Not flat.
        if (!bar.CreateEx(this, 0, style, RECT {}, spec.id)
            || !bar.SetButtons(buttons.data(), int(buttons.size())) || !bar.LoadBarBitmap())
            return false;
        bar.SetWindowText(spec.title);
        bar.EnableDocking(CBRS_ALIGN_ANY);
        // Floated first and then hidden, so the palette has a floating place before any command
        // moves it.
        CFrameWnd::FloatControlBar(&bar, kPaletteHome, CBRS_ALIGN_TOP);
        ShowControlBar(&bar, FALSE, FALSE);
    }
    return true;
}

CColorPaletteBar* CMainFrame::GetColourPalette(UINT id)
{
    // An unknown id and a palette without a window both give null, so callers need a single test.
    for (std::size_t k = 0; k < ColourPalettes().size(); ++k)
        if (ColourPalettes()[k].id == id)
            return m_colourPalettes[k].GetSafeHwnd() ? &m_colourPalettes[k] : nullptr;
    return nullptr;
}

void CMainFrame::ToggleColourPalette(const ColourPaletteCall& call)
{
    CColorPaletteBar* palette = GetColourPalette(call.palette);
    if (!palette)
        return;
    // Visibility alone decides, not which command opened the palette. If Fill Color is up and
    // Entity Fill Color is chosen, the first call hides it and a second opens it for the
    // selection.
    if (palette->IsWindowVisible()) {
        ShowControlBar(palette, FALSE, FALSE);
        return;
    }
    palette->SetMode(call.mode);
    // A null title keeps the present one. The fill palette gets a title each time because its two
    // uses are named differently.
    if (call.title)
        palette->SetWindowText(call.title);
    palette->SetOwnCommands(call.commands);
    // Callers without an entity pass colour 0 with preselect false, which tells it apart from a
    // real black.
    palette->SelectColour(call.colour, call.preselect);
    // A zero anchor means the current-colour commands, placed by the Command bar; any other value
    // is the command whose property bar button is sought.
    if (!call.anchor) {
        FloatBesideCommandButton(palette, kColourButton);
    } else {
        FloatPopupPalette(palette, SelectionPalettePoint(call.anchor));
        ShowControlBar(palette, TRUE, FALSE);
        // The point may lie near a screen edge, so the fit comes after the palette is placed and
        // shown.
        FitFloatingBarToScreen(palette);
    }
    if (palette->HasGrid())
        palette->GetGrid().SetFocus();
}

// Tries the property bar's button, the selection's corner, the Command bar's button and last the
// frame itself. Each path returns screen coordinates.
CPoint CMainFrame::SelectionPalettePoint(UINT command)
{
    CRect rect;
    if (m_propertyBar.GetSafeHwnd() && m_propertyBar.IsWindowVisible()) {
        const int index = m_propertyBar.CommandToIndex(command);
        if (index >= 0 && m_propertyBar.GetItemRect(index, &rect)) {
            m_propertyBar.ClientToScreen(&rect);
            // Three pixels right of the button's left edge and below its bottom: a button with
            // left 200 and bottom 60 gives (203, 63).
            return CPoint(rect.left + 3, rect.bottom + 3);
        }
    }
    // The bar is hidden, or this kind of it has no such button: by the
    // selection's top right corner.
    CKrdDoc* document = GetCurrentDocument();
    auto* view = dynamic_cast<CKrdView*>(GetCurrentView());
    if (document && view && document->HasSelection()) {
        CPoint3D minimum;
        CPoint3D maximum;
        CPoint3D centre;
        document->GetSelectionBox(&minimum, &maximum, &centre);
        const CPoint3D corner(maximum.x, maximum.y, 0.0);
        POINT logical {};
        view->WorldToDevicePoints(&corner, &logical, 1);
        const CPoint scroll = view->GetScrollPosition();
        // Takes off the scroll offset to get client coordinates: a point at (900, 400) with the
        // view scrolled by (250, 100) lies at (650, 300).
        CPoint client(logical.x - scroll.x, logical.y - scroll.y);
        view->ClientToScreen(&client);
        return client;
    }
    if (m_commandBar.GetSafeHwnd() && m_commandBar.GetItemRect(kColourButton, &rect)) {
        m_commandBar.ClientToScreen(&rect);
        return CPoint(rect.right + 3, rect.top + 3);
    }
    CRect frame;
    GetWindowRect(&frame);
    return CPoint(frame.left + 100, frame.top + 150);
}

void CMainFrame::OnFillColor()
{
    // The buttons repeat those of the table because Entity Fill Color puts its own set on the same
    // palette.
    ToggleColourPalette({ kFillColourBar, CColorPaletteBar::kCurrentFillColour, "Fill Color",
        { 10522, 10523, 10524, 10539 }, true, GetAppContext().GetCurrentFillColor(), 0 });
}

void CMainFrame::OnLineColor()
{
    ToggleColourPalette({ kLineColourBar, CColorPaletteBar::kCurrentColour, nullptr, { 10540 },
        true, GetAppContext().GetCurrentColor(), 0 });
}

void CMainFrame::OnEntityFillColor()
{
    CKrdDoc* document = GetCurrentDocument();
    CEntity* first = document ? document->GetFirstSelectedEntity() : nullptr;
    COLORREF colour = 0;
    if (first) {
        CEntity* source = first;
        // A cookie-cut group shows the colour of the member found for it; if there is none, the
        // group itself is asked.
        if (first->IsCookieCut())
            if (auto* group = dynamic_cast<CGroup*>(first))
                if (CEntity* member = group->FindCookieCutMember())
                    source = member;
        auto* drawn = dynamic_cast<CDrawEntity*>(source);
        // A drawn entity has a fill colour apart from its own colour, so the fill is what gets
        // preselected; other entities have just GetColor to offer.
        colour = drawn ? drawn->GetFillColor(0) : source->GetColor();
    }
    ToggleColourPalette({ kFillColourBar, CColorPaletteBar::kSelectionFill, "Entity Fill Color",
        { 10916, 10917, 10988, 10538 }, first != nullptr, colour, kEntityFillColor });
}

void CMainFrame::OnUpdateEntityFillColor(CCmdUI* ui)
{
    CKrdDoc* document = GetCurrentDocument();
    ui->Enable(document && document->HasSelection());
}

void CMainFrame::OnEntityLineColor()
{
    CKrdDoc* document = GetCurrentDocument();
    CEntity* first = document ? FirstListedEntity(*document) : nullptr;
    ToggleColourPalette({ kLineColourBar, CColorPaletteBar::kSelectionOutline, nullptr, { 10036 },
        first != nullptr, first ? first->GetColor() : 0, kEntityLineColor });
}

void CMainFrame::OnObjectColor()
{
    CKrdDoc* document = GetCurrentDocument();
    CEntity* first = document ? FirstListedEntity(*document) : nullptr;
    ToggleColourPalette({ kObjectColourBar, CColorPaletteBar::kSelectionFill, nullptr, {},
        first != nullptr, first ? first->GetColor() : 0, kObjectColor });
}

LRESULT CMainFrame::OnLineColorPick(WPARAM cell, LPARAM)
{
    // WPARAM is unsigned, so a negative cell number turns into a huge one and is refused here as
    // well.
    if (cell >= WPARAM(CColourPaletteGrid::kCells))
        return 0;
    CAppContext& app = GetAppContext();
    const COLORREF colour = GetPaletteColor(CColourPaletteGrid::EntryOfCell(int(cell)));
    CKrdDoc* document = GetCurrentDocument();
    if (document && document->HasSelection()) {
        // The document's command does it (and its undo step) with the picked
        // colour current for its length.
        const COLORREF kept = app.GetCurrentColor();
        app.SetCurrentColor(colour);
        // Sent, not posted: the command must finish while the picked colour is current. A posted
        // one would run after the old colour was put back.
        SendMessage(WM_COMMAND, kChangeOutlineColor, 0);
        // Recolouring a selection thus leaves the colour for new objects as it was.
        app.SetCurrentColor(kept);
    } else {
        app.SetCurrentColor(colour);
    }
    // Showing the palette gave its grid the keyboard focus; this hands it back after the pick.
    FocusMainFrame();
    return 0;
}

LRESULT CMainFrame::OnFillColorPick(WPARAM cell, LPARAM)
{
    if (cell >= WPARAM(CColourPaletteGrid::kCells))
        return 0;
    CAppContext& app = GetAppContext();
    const COLORREF colour = GetPaletteColor(CColourPaletteGrid::EntryOfCell(int(cell)));
    CKrdDoc* document = GetCurrentDocument();
    if (document && document->HasSelection()) {
        const std::vector<CEntity*> selected = SelectedEntities(*document);
        // The step lives until the end of this block, so all the entities changed in the loop
        // belong to one step. Each is announced to it before its first change.
        DirectChangeStep step(*document, kFillColor);
        for (CEntity* entity : selected) {
            step.Changing(entity);
            // Invalidated before the change for the old look and again after it for the new one.
            entity->InvalidateInViews(nullptr, 0);
            if (entity->IsKindOf(RUNTIME_CLASS(CShadeEntity))) {
                entity->SetColor(colour);
            } else {
                // Filled with the colour, as Solid Fill fills them.
                entity->SetFillKind(kSolidFill);
                entity->SetPartColor(colour, 0);
            }
            entity->InvalidateInViews(nullptr, 0);
        }
    } else {
        app.SetCurrentFillColor(colour);
        // Picking a fill colour with nothing selected also ends wireframe mode, since the
        // Wireframe and Shaded commands use this same field.
        app.currentFillMode = kSolidFill;
    }
    FocusMainFrame();
    return 0;
}

// Returns TRUE when the message was one of the bars' own. Otherwise *result is left untouched, so
// the caller must not read it after FALSE.
BOOL CMainFrame::HandleBarMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case kLineColourPickMessage:
        *result = OnLineColorPick(wParam, lParam);
        return TRUE;
    case kFillColourPickMessage:
        *result = OnFillColorPick(wParam, lParam);
        return TRUE;
    case kAttributePopupMessage:
        *result = OnAttributePopup(wParam, lParam);
        return TRUE;
    // These four share a handler, which is given the message as well to tell them apart.
    case CKdHotToolBar::kFileCommandMessage:
    case CKdHotToolBar::kMacroMessage:
    case CKdHotToolBar::kProgramMessage:
    case CKdHotToolBar::kExecutableMessage:
        *result = OnToolboxButton(message, wParam, lParam);
        return TRUE;
    case kStyleListPickMessage:
    case kWidthListPickMessage:
    case kStyleListSelectionMessage:
    case kWidthListSelectionMessage:
        *result = OnLineListPick(message, wParam);
        return TRUE;
    case kAddToolboxCommandMessage:
        *result = AddToolboxCommand(wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

void CMainFrame::EnableColorBars(BOOL enable)
{
    // The casts give the list one element type. The palette pointer may be null, hence the test
    // below; hidden bars are skipped, and the line and 3-D object palettes are not in the list.
    for (CWnd* bar : { static_cast<CWnd*>(&m_commandBar), static_cast<CWnd*>(&m_colourBar),
             static_cast<CWnd*>(GetColourPalette(kFillColourBar)) })
        if (bar && bar->GetSafeHwnd() && bar->IsWindowVisible())
            bar->EnableWindow(enable);
}
