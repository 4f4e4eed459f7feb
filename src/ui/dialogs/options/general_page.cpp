// The General page of the Options sheet: tips, the cursor steps, the
// drawing's unit, automatic save and the wizard for new drawings.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/print_settings.h"
#include "platform/ddx.h"
#include "ui/dialogs/options_dlgs.h"
#include "ui/framework/edit_value.h"
#include "ui/framework/kd_dialog.h"
#include "ui/framework/tip_page.h"
#include "view/krd_view.h"

#include <array>

namespace {

// Edits program settings together with the length unit of the current drawing. Values wait in
// members until Commit, apart from Reset Tips, which acts at once. The two cursor steps are shown
// in drawing units but stored multiplied by the drawing unit. They also have their own check:
// OnStepKillFocus names the field in m_validating, DoDataExchange tests that one alone, and
// m_validationFailed carries the outcome back.
constexpr int kShowTips = 6230;
constexpr int kResetTips = 7100;
constexpr int kLargeStep = 6583;
constexpr int kSmallStep = 6584;
constexpr int kUnits = 7216;
constexpr int kAutoSave = 3265;
constexpr int kMinutes = 3264;
constexpr int kMinutesSpin = 3263;
constexpr int kWizard = 7222;
constexpr int kSaveAsDefault = 6221;
constexpr int kCancelId = 2;

constexpr double kLeastStep = 0.00001;
constexpr double kMostStep = 10000000000.0;

constexpr std::array<const char*, 3> kUnitNames { "inches", "centimeters", "millimeters" };
// Lengths of each unit in an inch.
constexpr std::array<double, 3> kPerInch { 1.0, 2.54, 25.4 };

// Any value other than 1 or 2 counts as inches, so the result is a valid index into the two unit
// tables.
int UnitIndexOf(const CKrdDoc& doc)
{
    const int unit = doc.GetLengthUnit();
    return unit == 1 || unit == 2 ? unit : 0;
}

// Tells OnStepKillFocus whether the control that now has the focus should have its text selected.
bool IsNumericEdit(int id)
{
    switch (id) {
    case 3092:
    case 6389:
    case 6522:
    case 6527:
    case kLargeStep:
    case kSmallStep:
        return true;
    default:
        return false;
    }
}

} // namespace

CGeneralPage::CGeneralPage()
    : COptionsPage(4102, 1)
{
    m_showTips = GetShowTipPages() ? 1 : 0;
    OnClicked(kResetTips, [] { ResetTips(); });
    OnClicked(kShowTips, [this] { SetModified(); });
    OnClicked(kAutoSave, [this] { SetModified(); });
    OnClicked(kWizard, [this] { SetModified(); });
    OnNotification(kMinutes, EN_CHANGE, [this] { SetModified(); });
    OnNotification(kUnits, CBN_SELCHANGE, [this] { SetModified(); });
    // Save as Default has nothing to do.
    OnClicked(kSaveAsDefault, [] {});
    // The flag makes the exchange read only a field that was edited; an untouched step keeps its
    // stored value instead of being parsed from its text.
    OnNotification(kLargeStep, EN_CHANGE, [this] {
        SetModified();
        m_largeChanged = 1;
    });
    OnNotification(kSmallStep, EN_CHANGE, [this] {
        SetModified();
        m_smallChanged = 1;
    });
    OnNotification(kLargeStep, EN_KILLFOCUS, [this] { OnStepKillFocus(kLargeStep); });
    OnNotification(kSmallStep, EN_KILLFOCUS, [this] { OnStepKillFocus(kSmallStep); });
}

BOOL CGeneralPage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    const CAppContext& app = GetAppContext();
    const CKrdDoc* doc = Document();
    // Without a document, or with a unit that is not positive, dividing by 1 leaves the steps as
    // stored. With a unit of 72, a stored step of 36 shows as 0.5.
    const double unit = doc && doc->GetDrawingUnit() > 0 ? doc->GetDrawingUnit() : 1.0;
    m_largeStep = app.GetLCursorStepSize() / unit;
    m_smallStep = app.GetSCursorStepSize() / unit;
    const CFrameContext& frame = GetFrameContext();
    m_autoSave = frame.GetAutoSaveOn() ? 1 : 0;
    m_autoSaveMinutes = frame.GetAutoSaveMinutes();
    m_wizard = frame.GetShowWizard() ? 1 : 0;
    if (auto* units = dynamic_cast<CComboBox*>(GetDlgItem(kUnits))) {
        units->ResetContent();
        for (const char* name : kUnitNames)
            units->AddString(name);
        units->SetCurSel(doc ? UnitIndexOf(*doc) : 0);
        CString text;
        units->GetLBText(units->GetCurSel(), text);
        // The exchange below sets the combo box from m_unitText, so the text must match the
        // selection first.
        m_unitText = text;
    }
    UpdateData(FALSE);
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(kMinutesSpin))) {
        spin->SetBuddy(GetDlgItem(kMinutes));
        spin->SetRange32(1, 1000);
        spin->SetPos32(m_autoSaveMinutes);
    }
    SetDlgItemInt(kMinutes, UINT(m_autoSaveMinutes), FALSE);
    // Filling the fields above can fire their change handlers, so the flags are cleared only when
    // all the fields are set.
    m_largeChanged = m_smallChanged = 0;
    SetModified(FALSE);
    return FALSE;
}

void CGeneralPage::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    COptionsPage::DoDataExchange(dx);
    DDX_Check(dx, kAutoSave, m_autoSave);
    DDX_Text(dx, kMinutes, m_autoSaveMinutes);
    DDX_Check(dx, kWizard, m_wizard);
    DDV_MinMaxInt(dx, m_autoSaveMinutes, 0, 1000);
    DDX_CBString(dx, kUnits, m_unitText);
    DDX_Check(dx, kShowTips, m_showTips);
    // The entries hold references, so the loop updates the page's own members.
    const struct {
        int id;
        double& value;
        int& changed;
    } steps[] = { { kLargeStep, m_largeStep, m_largeChanged },
        { kSmallStep, m_smallStep, m_smallChanged } };
    for (const auto& step : steps) {
        CWnd* edit = GetDlgItem(step.id);
        if (!edit)
            continue;
        // When the page is being filled there is no target for a result, and the call serves to
        // write step.value into the field.
        if (!dx->m_bSaveAndValidate) {
            ReadEditValue(edit, kLeastStep, kMostStep, nullptr, step.value, kNoWrap, 1.0,
                kLengthPrecision, kEditWriteBack);
            continue;
        }
        // While one field is being left, the other is skipped even if it was edited, so its
        // contents cannot cause a message yet. With m_validating at 0 both edited fields are read.
        if (!step.changed || (m_validating != 0 && m_validating != step.id))
            continue;
        double value = step.value;
        // The result goes into a local first, so rejected text leaves the member alone and the
        // flag set, and the field is read again next time. On success the flag is cleared after
        // the call, which may itself have rewritten the field.
        if (ReadEditValue(edit, kLeastStep, kMostStep, &value, step.value, kNoWrap, 1.0,
                kLengthPrecision, kEditMessage | kEditWriteBack | kEditFeetInches)) {
            step.value = value;
            step.changed = 0;
        } else {
            m_validationFailed = 1;
        }
    }
}

void CGeneralPage::OnStepKillFocus(int id)
{
    // There is no check when the focus has left the program's windows or gone to Cancel, so a bad
    // number does not keep the user from cancelling.
    CWnd* focus = GetFocus();
    if (!focus || focus->GetDlgCtrlID() == kCancelId)
        return;
    m_validating = id;
    m_validationFailed = 0;
    UpdateData(TRUE);
    // Back to 0 before any return, so that later exchanges cover both steps again.
    m_validating = 0;
    if (m_validationFailed) {
        if (CWnd* edit = GetDlgItem(id))
            GotoDlgCtrl(edit);
        return;
    }
    // The focus is asked for again because a message during the exchange may have moved it.
    // Selecting the whole text lets typing replace the number.
    CWnd* now = GetFocus();
    if (now && IsNumericEdit(now->GetDlgCtrlID()))
        if (auto* edit = dynamic_cast<CEdit*>(now))
            edit->SetSel(0, -1);
}

bool CGeneralPage::Commit()
{
    // The sheet checked the page when it was left.
    UpdateData(TRUE);
    SetShowTipPages(m_showTips);
    CKrdDoc* doc = Document();
    // Without a document, only the tip switch and the start page are stored.
    if (!doc) {
        StoreStartPage();
        return true;
    }
    int unit = 0;
    // An empty selection is -1 and is taken as 0, inches.
    if (auto* units = dynamic_cast<CComboBox*>(GetDlgItem(kUnits)))
        unit = std::max(units->GetCurSel(), 0);
    const int before = UnitIndexOf(*doc);
    if (unit != before) {
        // The drawing keeps its size: the same number of drawing points to an
        // inch, whatever screen shows it; the paper is the same paper, now
        // measured in the new unit, and the margins (kept in inches) stay.
        const double scale = kPerInch[std::size_t(unit)] / kPerInch[std::size_t(before)];
        // From inches to centimeters scale is 2.54: a page of 8.5 by 11 becomes 21.59 by 27.94,
        // and a drawing unit of 72 becomes about 28.35.
        doc->SetLengthUnit(unit);
        doc->SetPageSize(doc->GetPageWidth() * scale, doc->GetPageHeight() * scale);
        doc->GetPrintSettings().unitsPerInch = kPerInch[std::size_t(unit)];
        doc->SetDrawingUnit(doc->GetDrawingUnit() / scale);
        GetAppContext().NotifyPrinterChanged(TRUE);
        // The view is brought up to date after the unit, page size and drawing unit have all
        // changed, so it never works from a mixture of old and new.
        if (auto* view = dynamic_cast<CKrdView*>(doc->GetActiveView())) {
            view->UpdateViewTransform();
            view->RegenerateView();
            view->UpdateRulers();
        }
    }
    CFrameContext& frame = GetFrameContext();
    // The switch is reduced to 0 or 1 to compare with the check box, and ChangeAutoSave is called
    // only when something differs.
    if ((frame.GetAutoSaveOn() ? 1 : 0) != m_autoSave
        || frame.GetAutoSaveMinutes() != m_autoSaveMinutes)
        frame.ChangeAutoSave(m_autoSave, m_autoSaveMinutes);
    frame.SetShowWizard(m_wizard);
    StoreStartPage();
    CAppContext& app = GetAppContext();
    // Uses the drawing unit as it stands after any change above, so a field showing 0.5 means half
    // of the newly chosen unit. Moving this ahead of the unit change would store a different
    // length.
    app.SetLCursorStepSize(m_largeStep * doc->GetDrawingUnit());
    app.SetSCursorStepSize(m_smallStep * doc->GetDrawingUnit());
    app.SaveCursorSteps();
    return true;
}
