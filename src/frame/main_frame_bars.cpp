// The frame's bars: the coordinate bar (made, shown, switched between its
// Cartesian and polar forms, its layer list) and the Coordinate Bar toggle.
#include "document/krd_doc.h"
#include "frame/main_frame.h"
#include "platform/profile.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QWidget>

namespace {

constexpr int kLayerComboEntered = 3;
constexpr int kFirstLayerItem = 1;

} // namespace

BOOL CMainFrame::CreateCoordinateBar(CWnd* parent, int toolTips)
{
    const UINT form
        = m_polarCoordinates ? CCoordinateBar::kPolarTemplate : CCoordinateBar::kCartesianTemplate;
    DWORD style = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
    if (toolTips)
        style |= CBRS_TOOLTIPS;
    if (!m_coordinateBar.Create(parent, form, style, form))
        return FALSE;
    m_coordinateBar.CreateFieldControls();
    m_coordinateBar.SetWindowText("Coordinate Bar");
    CLayerComboBox& layers = m_coordinateBar.GetLayerList();
    if (layers.GetSafeHwnd()) {
        for (int layer = 0; layer < CCoordinateBar::kLayers; ++layer) {
            const int item = layers.AddString("");
            layers.SetItemData(item, std::uintptr_t(layer) << 16);
        }
        layers.SetCurSel(kFirstLayerItem);
    }
    for (UINT id = CCoordinateBar::kFieldX; id <= CCoordinateBar::kFieldDY; ++id)
        if (CKdEdit* field = m_coordinateBar.GetField(id))
            field->SetWindowText("0");
    if (m_showCoordBar <= 0) {
        ShowControlBar(&m_coordinateBar, FALSE, FALSE);
        RecalcLayout();
    }
    return TRUE;
}

BOOL CMainFrame::IsCoordinateBarVisible() const
{
    return HasCoordinateBar() && m_coordinateBar.IsWindowVisible();
}

void CMainFrame::ShowCoordinateBar()
{
    if (!HasCoordinateBar() && !CreateCoordinateBar(this, m_toolTips))
        return;
    m_coordinateBarCreated = TRUE;
    ShowControlBar(&m_coordinateBar, TRUE, FALSE);
    const CKrdDoc* doc = GetCurrentDocument();
    SelectLayerComboItem(doc ? doc->GetCurrentLayer() : kFirstLayerItem);
    m_coordinateBar.UpdateWindow();
}

void CMainFrame::TogglePolarCoordinates()
{
    int layer = kFirstLayerItem;
    if (HasCoordinateBar()) {
        layer = GetLayerComboSelection();
        m_coordinateBar.DestroyWindow();
    }
    m_polarCoordinates = !m_polarCoordinates;
    // Made again without tool tips, whatever the setting.
    const int shown = m_showCoordBar;
    m_showCoordBar = 1;
    const BOOL made = CreateCoordinateBar(this, 0);
    m_showCoordBar = shown;
    if (!made)
        return;
    SelectLayerComboItem(layer < 0 ? kFirstLayerItem : layer);
    ShowControlBar(&m_coordinateBar, m_showCoordBar > 0, FALSE);
    RecalcLayout();
}

void CMainFrame::FocusCoordinateBar()
{
    CKdEdit* field = HasCoordinateBar() ? m_coordinateBar.GetField(CCoordinateBar::kFieldX)
                                        : nullptr;
    if (!field)
        return;
    field->SetFocus();
    field->SetSel(0, -1);
}

void CMainFrame::ApplyLockedCoordinates(double* x, double* y) const
{
    if (HasCoordinateBar())
        m_coordinateBar.ApplyLockedCoordinates(x, y);
}

BOOL CMainFrame::HasLayerCombo() const
{
    auto& bar = const_cast<CCoordinateBar&>(m_coordinateBar);
    return HasCoordinateBar() && bar.GetLayerList().GetSafeHwnd() != nullptr;
}

int CMainFrame::GetLayerComboSelection() const
{
    if (!HasLayerCombo())
        return -1;
    return const_cast<CCoordinateBar&>(m_coordinateBar).GetLayerList().GetCurSel();
}

int CMainFrame::SelectLayerComboItem(int index)
{
    if (!HasLayerCombo())
        return 0;
    return m_coordinateBar.GetLayerList().SetCurSel(index);
}

void CMainFrame::EnterLayerCombo()
{
    m_rememberedLayer = GetLayerComboSelection();
    m_layerComboState = kLayerComboEntered;
}

void CMainFrame::OnToggleCoordinateBar()
{
    const bool show = !IsCoordinateBarVisible();
    m_showCoordBar = show ? 1 : 0;
    if (show)
        ShowCoordinateBar();
    else
        ShowControlBar(&m_coordinateBar, FALSE, FALSE);
}

void CMainFrame::OnUpdateCoordinateBar(CCmdUI* ui)
{
    ui->SetCheck(IsCoordinateBarVisible() ? 1 : 0);
}

void CMainFrame::GetWorkspaceRect(RECT* out) const
{
    if (!out)
        return;
    // Where the bars lie now, not where the profile last kept them: the
    // drawing windows' area itself.
    const QMdiArea* area = GetMdiArea();
    if (!area) {
        GetClientRect(out);
        ClientToScreen(out);
        return;
    }
    const QPoint origin = area->mapToGlobal(QPoint(0, 0));
    *out = CRect(origin.x(), origin.y(), origin.x() + area->width(), origin.y() + area->height());
}

// --- The Command bar and the tool palettes ---------------------------------------

namespace {

constexpr UINT kCommandBarId = 4250;
constexpr UINT kFirstPaletteToggle = 10527; // Viewing; then Lines, 2-D Shapes, 3-D Objects

struct PaletteSpec {
    UINT id;
    int row; // the row of related commands it holds
    const char* title;
};
// By the Command bar's buttons 1 to 4.
constexpr PaletteSpec kPalettes[4] = {
    { 4260, 1, "Viewing" },
    { 4262, 2, "Lines" },
    { 4264, 3, "2-D Shapes" },
    { 4252, 4, "3-D Objects" },
};

} // namespace

bool CMainFrame::CreateCommandBars()
{
    const DWORD style = WS_CHILD | CBRS_ALIGN_TOP | CBRS_BORDER_TOP | CBRS_FLYBY | CBRS_SIZE_DYNAMIC
        | (m_toolTips ? CBRS_TOOLTIPS : 0);
    const auto& list = m_buttonTables.GetCommandBarList();
    const std::vector<UINT> ids(list.begin(), list.end());
    // Hidden until its toggle shows it: the drawing windows keep their size.
    if (!m_commandBar.CreateEx(this, TBSTYLE_FLAT, style, RECT {}, kCommandBarId)
        || !m_commandBar.SetButtons(ids.data(), int(ids.size())) || !m_commandBar.LoadBarBitmap())
        return false;
    m_commandBar.SetWindowText("Command");
    m_commandBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_commandBar, AFX_IDW_DOCKBAR_LEFT);
    // The creation order of the palettes: 3-D Objects, Viewing, Lines, 2-D Shapes.
    for (int k : { 3, 0, 1, 2 }) {
        CToolPaletteBar& bar = m_toolPalettes[std::size_t(k)];
        int cells[CommandButtonTables::kRowCells];
        m_buttonTables.GetFlyoutRow(kPalettes[k].row, cells);
        const int n = m_buttonTables.GetFlyoutRowLength(kPalettes[k].row);
        std::vector<UINT> row(cells, cells + n);
        if (!bar.CreateEx(this, TBSTYLE_FLAT, style, RECT {}, kPalettes[k].id)
            || !bar.SetButtons(row.data(), int(row.size())) || !bar.LoadBarBitmap())
            return false;
        bar.SetWindowText(kPalettes[k].title);
        bar.EnableDocking(CBRS_ALIGN_ANY);
    }
    return true;
}

CToolPaletteBar* CMainFrame::GetToolPalette(int button)
{
    if (button < 1 || button > 4)
        return nullptr;
    CToolPaletteBar& bar = m_toolPalettes[std::size_t(button - 1)];
    return bar.GetSafeHwnd() ? &bar : nullptr;
}

void CMainFrame::OnToggleCommandBar()
{
    if (!m_commandBar.GetSafeHwnd())
        return;
    ShowControlBar(&m_commandBar, !m_commandBar.IsWindowVisible(), FALSE);
}

void CMainFrame::OnUpdateCommandBar(CCmdUI* ui)
{
    ui->SetCheck(m_commandBar.GetSafeHwnd() && m_commandBar.IsWindowVisible() ? 1 : 0);
}

BOOL CMainFrame::OnTogglePalette(UINT id)
{
    const int button = int(id - kFirstPaletteToggle) + 1;
    CToolPaletteBar* palette = GetToolPalette(button);
    if (!palette)
        return TRUE;
    if (palette->IsWindowVisible()) {
        ShowControlBar(palette, FALSE, FALSE);
        return TRUE;
    }
    // Beside its button of the Command bar.
    CRect rect;
    if (m_commandBar.GetSafeHwnd() && m_commandBar.GetItemRect(button, &rect)) {
        m_commandBar.ClientToScreen(&rect);
        FloatControlBar(palette, CPoint(rect.right + 3, rect.top + 3));
    }
    ShowControlBar(palette, TRUE, FALSE);
    palette->SetFocus();
    return TRUE;
}

void CMainFrame::OnUpdatePalette(CCmdUI* ui)
{
    const CToolPaletteBar* palette = GetToolPalette(int(ui->m_nID - kFirstPaletteToggle) + 1);
    ui->SetCheck(palette && palette->IsWindowVisible() ? 1 : 0);
}
