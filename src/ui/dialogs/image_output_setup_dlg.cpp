// The Image File Output Setup dialogs and the Graphics Format dialog.
#include "ui/dialogs/image_output_setup_dlg.h"

#include "context/app_context.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"

#include <cmath>

namespace {

// Bits rather than an enumeration, so that one call can switch on both colour triples: 1 | 2 = 3.
constexpr int kColorFieldsBackground = 1;
constexpr int kColorFieldsTransparent = 2;

// Rounds to the nearest whole number, so 119.7 gives 120. A value that is not above zero gives 96
// instead.
int ScreenPixelsPerInch()
{
    const double ppi = GetAppContext().screenPixelsPerInch;
    return ppi > 0.0 ? int(std::lround(ppi)) : 96;
}

} // namespace

// Only Custom opens the resolution edit, and either other choice closes it again. Derived
// constructors add handlers for their own controls to these.
CImageOutputSetupDlg::CImageOutputSetupDlg(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent)
    , m_customResolution(ScreenPixelsPerInch())
{
    OnClicked(IDC_CUSTOM, [this] { Enable(IDC_RESOLUTION, true); });
    OnClicked(IDC_SCREEN, [this] { Enable(IDC_RESOLUTION, false); });
    OnClicked(IDC_PRINTER, [this] { Enable(IDC_RESOLUTION, false); });
}

// An id that the template lacks is passed over, so callers need not check for the control first.
void CImageOutputSetupDlg::Enable(int id, bool enable)
{
    if (CWnd* item = GetDlgItem(id))
        item->EnableWindow(enable ? TRUE : FALSE);
}

// The edit starts disabled whatever m_resolutionMode holds, which matches the default 0, Screen.
BOOL CImageOutputSetupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    Enable(IDC_RESOLUTION, false);
    return TRUE;
}

// DDX_Radio exchanges a zero-based position within the group that starts at the given button: for
// the resolution, 0 is Screen, 1 Printer and 2 Custom.
void CImageOutputSetupDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_NORMAL, m_colorTranslation);
    DDX_Radio(dx, IDC_SCREEN, m_resolutionMode);
    DDX_Text(dx, IDC_RESOLUTION, m_customResolution);
    // A DDV call checks the control exchanged just before it, so it must directly follow its
    // DDX_Text. The range holds in every resolution mode: 0 or 2001 is refused even while Screen
    // is chosen.
    DDV_MinMaxInt(dx, m_customResolution, 1, 2000);
    DDX_Check(dx, IDC_ANTI_ALIASING, m_antiAliasing);
}

// Reads the members, not the controls, so it also works on a dialog that was never shown and then
// yields the defaults. GetSharedPictureExportOptions depends on this.
void CImageOutputSetupDlg::StoreOptions(CPictureExportOptions& options) const
{
    options.resolutionMode = m_resolutionMode;
    options.colorTranslation = m_colorTranslation;
    options.customResolution = m_customResolution;
    options.antiAliasing = m_antiAliasing;
}

CBmpOutputSetupDlg::CBmpOutputSetupDlg(CWnd* parent)
    : CImageOutputSetupDlg(IDD, parent)
{
}

void CBmpOutputSetupDlg::DoDataExchange(CDataExchange* dx)
{
    CImageOutputSetupDlg::DoDataExchange(dx);
    DDX_Radio(dx, 7095, m_colorDepth);
}

void CBmpOutputSetupDlg::StoreOptions(CPictureExportOptions& options) const
{
    CImageOutputSetupDlg::StoreOptions(options);
    // Stores the button's position, not a number of bits: the default 3 stands for 24 bits.
    options.colorDepth = m_colorDepth;
}

// Control ids are unique only within one template. 7097, 7098 and 7100 are the quality controls
// here but colour controls in the GIF dialog, so handlers for them belong in the derived classes.
CJpegOutputSetupDlg::CJpegOutputSetupDlg(CWnd* parent)
    : CImageOutputSetupDlg(IDD, parent)
{
    OnClicked(IDC_CUSTOM_QUALITY, [this] { Enable(IDC_QUALITY, true); });
    OnClicked(IDC_DEFAULT_QUALITY, [this] { Enable(IDC_QUALITY, false); });
}

BOOL CJpegOutputSetupDlg::OnInitDialog()
{
    CImageOutputSetupDlg::OnInitDialog();
    Enable(IDC_QUALITY, false);
    return TRUE;
}

void CJpegOutputSetupDlg::DoDataExchange(CDataExchange* dx)
{
    CImageOutputSetupDlg::DoDataExchange(dx);
    DDX_Radio(dx, 7095, m_color);
    DDX_Radio(dx, IDC_DEFAULT_QUALITY, m_qualityChoice);
    DDX_Text(dx, IDC_QUALITY, m_quality);
    DDV_MinMaxInt(dx, m_quality, 0, 100);
    DDX_Radio(dx, 7219, m_operation);
}

// The two-button groups give 0 or 1, which serve directly as flags. The quality number is copied
// even when the default quality is chosen, so it counts only together with jpegCustomQuality.
void CJpegOutputSetupDlg::StoreOptions(CPictureExportOptions& options) const
{
    CImageOutputSetupDlg::StoreOptions(options);
    options.jpegColor = m_color;
    options.jpegCustomQuality = m_qualityChoice;
    options.jpegProgressive = m_operation;
    options.jpegQuality = m_quality;
}

// Each handler knows the new state of its own pair and asks the other pair's button for the other
// bit. Clicking Transparent while the user background is checked gives 2 | 1 = 3, and both triples
// are enabled. The template id is a parameter so that the PNG dialog can reuse all of this.
CGifOutputSetupDlg::CGifOutputSetupDlg(CWnd* parent, UINT templateId)
    : CImageOutputSetupDlg(templateId, parent)
{
    OnClicked(IDC_USER_BACKGROUND, [this] {
        EnableColorFields(kColorFieldsBackground
            | (IsDlgButtonChecked(IDC_TRANSPARENT) ? kColorFieldsTransparent : 0));
    });
    OnClicked(IDC_DEFAULT_BACKGROUND, [this] {
        EnableColorFields(IsDlgButtonChecked(IDC_TRANSPARENT) ? kColorFieldsTransparent : 0);
    });
    OnClicked(IDC_TRANSPARENT, [this] {
        EnableColorFields(kColorFieldsTransparent
            | (IsDlgButtonChecked(IDC_USER_BACKGROUND) ? kColorFieldsBackground : 0));
    });
    OnClicked(IDC_NO_TRANSPARENT, [this] {
        EnableColorFields(IsDlgButtonChecked(IDC_USER_BACKGROUND) ? kColorFieldsBackground : 0);
    });
}

// Sets both triples on every call, so a bit left out disables its fields. The ids of each triple
// must stay consecutive, because they are computed from the first one.
void CGifOutputSetupDlg::EnableColorFields(int fields)
{
    for (int i = 0; i < 3; ++i) {
        Enable(IDC_BACKGROUND_RED + i, (fields & kColorFieldsBackground) != 0);
        Enable(IDC_TRANSPARENT_RED + i, (fields & kColorFieldsTransparent) != 0);
    }
}

BOOL CGifOutputSetupDlg::OnInitDialog()
{
    CImageOutputSetupDlg::OnInitDialog();
    EnableColorFields(0);
    return TRUE;
}

void CGifOutputSetupDlg::DoDataExchange(CDataExchange* dx)
{
    CImageOutputSetupDlg::DoDataExchange(dx);
    DDX_Radio(dx, IDC_DEFAULT_BACKGROUND, m_backgroundChoice);
    for (int i = 0; i < 3; ++i) {
        DDX_Text(dx, IDC_BACKGROUND_RED + i, m_background[i]);
        DDV_MinMaxInt(dx, m_background[i], 0, 255);
    }
    DDX_Radio(dx, IDC_NO_TRANSPARENT, m_transparencyChoice);
    for (int i = 0; i < 3; ++i) {
        DDX_Text(dx, IDC_TRANSPARENT_RED + i, m_transparent[i]);
        DDV_MinMaxInt(dx, m_transparent[i], 0, 255);
    }
    DDX_Radio(dx, IDC_INTERLACE, m_dataFormat);
}

void CGifOutputSetupDlg::StoreOptions(CPictureExportOptions& options) const
{
    CImageOutputSetupDlg::StoreOptions(options);
    options.backgroundUserDefined = m_backgroundChoice;
    options.transparentColorOn = m_transparencyChoice;
    // The button order is the reverse of the flag: position 0, interlace, becomes 1, and position
    // 1 becomes 0.
    options.interlaced = m_dataFormat == 0 ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        options.background[i] = m_background[i];
        options.transparent[i] = m_transparent[i];
    }
}

// IDD here is this class's 30762, which hides the base's 30763.
CPngOutputSetupDlg::CPngOutputSetupDlg(CWnd* parent)
    : CGifOutputSetupDlg(parent, IDD)
{
}

void CPngOutputSetupDlg::DoDataExchange(CDataExchange* dx)
{
    CGifOutputSetupDlg::DoDataExchange(dx);
    // The depth group starts at 7106 because the inherited background and transparency buttons
    // already use 7095 to 7098.
    DDX_Radio(dx, 7106, m_colorDepth);
}

void CPngOutputSetupDlg::StoreOptions(CPictureExportOptions& options) const
{
    CGifOutputSetupDlg::StoreOptions(options);
    options.colorDepth = m_colorDepth;
}

// The format must match one value exactly; a combination such as 2 | 8 = 10 gives null.
std::unique_ptr<CImageOutputSetupDlg> MakeImageOutputSetupDlg(UINT format)
{
    switch (format) {
    case kPictureFormatBmp:
        return std::make_unique<CBmpOutputSetupDlg>();
    case kPictureFormatGif:
        return std::make_unique<CGifOutputSetupDlg>();
    case kPictureFormatJpeg:
        return std::make_unique<CJpegOutputSetupDlg>();
    case kPictureFormatPng:
        return std::make_unique<CPngOutputSetupDlg>();
    default:
        return nullptr;
    }
}

int ShowPictureOptionsDialog(CPictureExportOptions& options, UINT format)
{
    // Written before the dialog runs, so the new format stays in `options` even after Cancel or
    // for a format without a dialog.
    options.format = int(format);
    std::unique_ptr<CImageOutputSetupDlg> dialog = MakeImageOutputSetupDlg(format);
    if (!dialog)
        return IDCANCEL;
    const int answer = int(dialog->DoModal());
    if (answer == IDOK)
        dialog->StoreOptions(options);
    // A dialog that could not be made is no choice either.
    return answer == IDOK ? IDOK : IDCANCEL;
}

// Callers share one object, so changes made through the reference last while the format stays the
// same. Asking for 2, then 4, then 2 again brings back the defaults, and a reference kept from
// before sees the new contents.
CPictureExportOptions& GetSharedPictureExportOptions(UINT format)
{
    static CPictureExportOptions shared;
    static bool made = false;
    if (!made || shared.format != int(format)) {
        made = true;
        shared = CPictureExportOptions();
        shared.format = int(format);
        // The dialog is never shown; its constructor alone supplies the defaults to copy.
        if (std::unique_ptr<CImageOutputSetupDlg> dialog = MakeImageOutputSetupDlg(format))
            dialog->StoreOptions(shared);
    }
    return shared;
}

int CGraphicsFormatDlg::s_index = 0;

CGraphicsFormatDlg::CGraphicsFormatDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
}

BOOL CGraphicsFormatDlg::OnInitDialog()
{
    // The list's entries; the sorted list shows GIF, JPG, PNG.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FORMAT)))
        for (const char* entry : { "PNG", "GIF", "JPG" })
            combo->AddString(entry);
    // Comes last because the base call runs the first data exchange, which can select entry
    // s_index only once the list is filled.
    return CDialog::OnInitDialog();
}

void CGraphicsFormatDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_CBIndex(dx, IDC_FORMAT, s_index);
}

// s_index is a position in the sorted list, so the text is read back from the combo box: 2 is PNG
// although it was added first. With no selection the index is negative and m_format keeps its
// value.
void CGraphicsFormatDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FORMAT)))
        if (s_index >= 0)
            combo->GetLBText(s_index, m_format);
    EndDialog(IDOK);
}
