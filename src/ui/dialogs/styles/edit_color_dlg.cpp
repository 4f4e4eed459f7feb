/*
 * Lets the user mix a colour from three components, each with an edit field and a scroll bar. The
 * members m_red, m_green and m_blue are the shared state: scrolling changes one and writes the
 * fields, while leaving a field reads all three and moves its bar. Both paths end by repainting
 * the new swatch, which is drawn from the mixed components. The starting colour stays in m_colour
 * for the other swatch until OK replaces it with the mix.
 */
#include "ui/dialogs/styles/edit_color_dlg.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "ui/framework/edit_value.h"
#include "ui/framework/kd_dialog.h"

#include <algorithm>
#include <cmath>

namespace {

// The high byte 2 marks a COLORREF as palette-relative, as PALETTERGB does.
constexpr COLORREF kPaletteFlag = 0x02000000;
constexpr int kPageStep = 64;

// One component edit: a plain number 0 to 255 with no decimals. A refused
// value shows the range message and the component keeps its value; the
// exchange goes on.
void ExchangeComponent(CDataExchange* dx, int control, int& component)
{
    const NumericField field { control, 0.0, 255.0, kNoWrap, 0, kEditPlainNumber };
    double value = component;
    DataExchangeGuard guard;
    ExchangeNumericField(dx, field, value);
    component = int(std::trunc(value));
}

} // namespace

CEditColorDlg::CEditColorDlg(COLORREF colour, CWnd* parent)
    : CDialog(IDD, parent)
    , m_colour(colour)
{
    // Relies on the edit and bar identifiers running in the same order, 3 apart: the green bar
    // 6635 gives the green field 6632. Renumbering one group alone breaks the pairing.
    for (const int bar : { IDC_RED_BAR, IDC_GREEN_BAR, IDC_BLUE_BAR }) {
        const int edit = bar - (IDC_RED_BAR - IDC_RED);
        OnNotification(edit, EN_KILLFOCUS, [this, bar] { OnComponentLeft(bar); });
    }
}

COLORREF CEditColorDlg::MixedColor() const
{
    // Red is the lowest byte: red 255, green 128 and blue 0 give 0x000080FF, with the flag
    // 0x020080FF.
    return COLORREF(m_red | (m_green << 8) | (m_blue << 16)) | kPaletteFlag;
}

void CEditColorDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    ExchangeComponent(dx, IDC_BLUE, m_blue);
    ExchangeComponent(dx, IDC_GREEN, m_green);
    ExchangeComponent(dx, IDC_RED, m_red);
}

BOOL CEditColorDlg::OnInitDialog()
{
    // Plain 0 means that no colour was given. Black as a starting colour has to carry the palette
    // flag, 0x02000000, which still yields three zero components.
    if (m_colour == 0)
        m_colour = GetAppContext().GetCurrentColor();
    m_red = int(m_colour & 0xFF);
    m_green = int((m_colour >> 8) & 0xFF);
    m_blue = int((m_colour >> 16) & 0xFF);
    for (const int bar : { IDC_RED_BAR, IDC_GREEN_BAR, IDC_BLUE_BAR })
        if (auto* control = dynamic_cast<CScrollBar*>(GetDlgItem(bar))) {
            control->SetScrollRange(0, 255);
            control->SetScrollPos(*ComponentOfBar(bar));
        }
    GetFrameContext().CenterWindowOnFrame(this);
    return CDialog::OnInitDialog();
}

// A component typed and confirmed at once with Enter counts: the fields are
// read before the colour is made.
void CEditColorDlg::OnOK()
{
    UpdateData(TRUE);
    m_colour = MixedColor();
    EndDialog(IDOK);
}

// Returns null for an identifier that is not one of the three bars; OnHScroll depends on this to
// ignore other senders.
int* CEditColorDlg::ComponentOfBar(int barId)
{
    switch (barId) {
    case IDC_RED_BAR:
        return &m_red;
    case IDC_GREEN_BAR:
        return &m_green;
    case IDC_BLUE_BAR:
        return &m_blue;
    default:
        return nullptr;
    }
}

void CEditColorDlg::OnHScroll(UINT code, UINT pos, CWnd* from)
{
    auto* bar = dynamic_cast<CScrollBar*>(from);
    int* component = bar ? ComponentOfBar(bar->GetDlgCtrlID()) : nullptr;
    if (!component)
        return;
    int value = *component;
    // `pos` counts only for the thumb codes; the others step from the stored component. A page
    // right from 200 would be 264 and stops at 255.
    switch (code) {
    case SB_LINELEFT:
        value = std::max(value - 1, 0);
        break;
    case SB_LINERIGHT:
        value = std::min(value + 1, 255);
        break;
    case SB_PAGELEFT:
        value = std::max(value - kPageStep, 0);
        break;
    case SB_PAGERIGHT:
        value = std::min(value + kPageStep, 255);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        value = std::clamp(int(pos), 0, 255);
        break;
    case SB_LEFT:
        value = 0;
        break;
    case SB_RIGHT:
        value = 255;
        break;
    // Codes that move nothing, such as the end of a scroll, cause no rewriting or repainting.
    default:
        return;
    }
    *component = value;
    {
        DataExchangeGuard guard;
        UpdateData(FALSE);
    }
    bar->SetScrollPos(value);
    RedrawNewSwatch();
    CDialog::OnHScroll(code, pos, from);
}

void CEditColorDlg::OnComponentLeft(int barId)
{
    // Focus changes outside the modal run are ignored.
    if (!IsModalRunning() || !UpdateData(TRUE))
        return;
    if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(barId)))
        bar->SetScrollPos(*ComponentOfBar(barId));
    RedrawNewSwatch();
}

void CEditColorDlg::RedrawNewSwatch()
{
    if (CWnd* swatch = GetDlgItem(IDC_NEW)) {
        // Painting at once, without erasing first, lets the swatch keep up while a thumb is
        // dragged.
        swatch->Invalidate(FALSE);
        swatch->UpdateWindow();
    }
}

void CEditColorDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (!dis || !dis->pDC || (id != IDC_NEW && id != IDC_CURRENT)) {
        CDialog::OnDrawItem(id, dis);
        return;
    }
    const CRect rect(dis->rcItem);
    dis->pDC->FillSolidRect(&rect, id == IDC_CURRENT ? m_colour : MixedColor());
}
