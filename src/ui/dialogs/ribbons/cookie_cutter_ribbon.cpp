/*
 * Shows one check box for command 10965, keeps its state in a member and passes it to the
 * application settings when the ribbon is stored.
 */
#include "ui/dialogs/ribbons/cookie_cutter_ribbon.h"

#include "context/app_context.h"
#include "platform/ddx.h"
#include "ui/dialogs/ribbons/ribbon_factory.h"

namespace {

constexpr WORD kCookieCutter = 10965;
constexpr UINT kCookieCutterTemplate = 30749;
constexpr int kKeepCookieCheck = 7181;

} // namespace

CCookieCutterRibbon::CCookieCutterRibbon(WORD command, CWnd* parent)
    : CRibbonDialog(kCookieCutterTemplate, command, parent)
{
    OnClicked(kKeepCookieCheck, [this] { m_keepCookie = IsDlgButtonChecked(kKeepCookieCheck); });
}

void CCookieCutterRibbon::LoadSettings(CKrdDoc&, int startFlags)
{
    // A start flag of -1 leaves the member as it stands; other values clear it.
    if (startFlags != -1)
        m_keepCookie = 0;
}

void CCookieCutterRibbon::StoreSettings(CKrdDoc&)
{
    GetAppContext().SetKeepCookie(m_keepCookie);
}

BOOL CCookieCutterRibbon::OnInitDialog()
{
    const BOOL result = CRibbonDialog::OnInitDialog();
    // Shows the value LoadSettings left in the member, so loading has to come first.
    CheckDlgButton(kKeepCookieCheck, m_keepCookie ? 1 : 0);
    return result;
}

void CCookieCutterRibbon::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, kKeepCookieCheck, m_keepCookie);
}

std::unique_ptr<CCommandRibbon> MakeCookieCutterRibbon(WORD command, CWnd* parent)
{
    // Other commands get a null pointer.
    if (command != kCookieCutter)
        return nullptr;
    return std::make_unique<CCookieCutterRibbon>(command, parent);
}
