#include "view/default_views_dlg.h"

#include "context/frame_context.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"

namespace {

// The layouts as the tiles lie: the small ones, then the large one.
constexpr const char* kLayoutNames[CDefaultViewsDlg::kLayouts] = {
    "No tiles",
    "Two, one above the other",
    "Two, side by side",
    "Two small above one large",
    "Two small left of one large",
    "Three small and one large, in quarters",
    "Three small above one large",
    "Three small left of one large",
    "Three small above two",
    "Three small left of two",
    "Four small above two",
    "Four small left of two",
};

} // namespace

CDefaultViewsDlg::CDefaultViewsDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
}

void CDefaultViewsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (GetDlgItem(IDC_LAYOUT))
        DDX_CBIndex(dx, IDC_LAYOUT, m_layout);
}

BOOL CDefaultViewsDlg::OnInitDialog()
{
    if (m_layout < 0 || m_layout >= kLayouts)
        m_layout = 0;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_LAYOUT)))
        for (const char* name : kLayoutNames)
            combo->AddString(name);
    GetFrameContext().CenterWindowOnFrame(this);
    return CDialog::OnInitDialog();
}
