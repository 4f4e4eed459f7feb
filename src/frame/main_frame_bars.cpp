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
