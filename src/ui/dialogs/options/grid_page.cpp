// The Grid and Ruler page of the Options sheet: the drawing's grid type and
// spacing, the snap strength and the rulers' division.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "document/length_text.h"
#include "platform/ddx.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "ui/dialogs/options_dlgs.h"
#include "ui/framework/kd_dialog.h"
#include "view/krd_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// Runs the options page that edits a drawing's grid and snap settings and the ruler division. The
// constructor and OnInitDialog load the values into members and controls, and the handlers then
// keep m_snapStrength, its text field and the scroll bar in step. Typed text goes through
// DoDataExchange, which turns it into a number or refuses it, so handlers that call
// UpdateData(TRUE) stop when it fails. The drawing and the application settings are written in
// Commit alone, which then stores the profile values and refreshes the view.
constexpr int kGridType = 6530;
constexpr int kGridSpace = 6531;
constexpr int kSpaceLabel = 6526;
constexpr int kMinSpacing = 7135;
constexpr int kStrengthBar = 7169;
constexpr int kPixels = 7170;
constexpr int kRulerFine = 7217;
constexpr int kRulerButtons[] = { 7217, 7096, 7097, 7218 };
// Runs parallel to kRulerButtons: the radio index found by RulerChoiceOf picks the division here,
// so index 2 is button 7097 and division 4. Reordering one array means reordering the other and
// the switch in RulerChoiceOf.
constexpr int kDivisions[] = { 10, 8, 4, 16 };
constexpr int kFixedSpacing = 3;
constexpr int kStrongest = 30;
constexpr const char* kSection = "Grid Options";

constexpr const char* kGridTypes[] = { "Solid Lines", "Border Lines", "Dots" };
constexpr const char* kGridSpaces[] = { "Fine", "Normal", "Coarse", "Fixed" };

// The number a text starts with (blanks before it skipped; a unit after it
// left), or none when it starts with none.
std::optional<double> LeadingNumber(const CString& text)
{
    const char* begin = text.GetString();
    const char* end = begin + text.GetLength();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // first; " +2.5 mm" gives 2.5.
    if (begin < end && *begin == '+')
        ++begin;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The finite check is needed because from_chars also reads "inf" and "nan" as numbers. A
    // number too large for a double comes back as an error and gives none.
    if (error != std::errc() || stop == begin || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int RulerChoiceOf(int division)
{
    switch (division) {
    case 10:
        return 0;
    case 8:
        return 1;
    case 4:
        return 2;
    default:
        return 3;
    }
}

int SelectionOf(const CWnd* page, int id)
{
    // A missing combo box gives CB_ERR, the same as no selection, so callers handle both with one
    // test.
    auto* combo = dynamic_cast<CComboBox*>(page->GetDlgItem(id));
    return combo ? combo->GetCurSel() : CB_ERR;
}

} // namespace

CGridPage::CGridPage()
    : COptionsPage(4104, 3)
{
    const CAppContext& app = GetAppContext();
    // Without a drawing m_snapStrength keeps its initial value.
    if (const CKrdDoc* doc = Document())
        m_snapStrength = doc->GetSnapGridPixels();
    m_strengthText.Format("%d", m_snapStrength);
    m_spacingText = FormatLengthWithUnit(app.GetMinGridSpacing());
    m_rulerChoice = RulerChoiceOf(app.GetRulerDivision());
    OnNotification(kGridType, CBN_SELCHANGE, [this] { OnChange(); });
    OnNotification(kGridSpace, CBN_SELCHANGE, [this] { OnChange(); });
    OnNotification(kMinSpacing, EN_CHANGE, [this] { OnChange(); });
    for (int id : kRulerButtons)
        OnClicked(id, [this] { OnChange(); });
    // Typing in the strength field only marks the page. Reading it here would make DoDataExchange
    // rewrite the text under the user's caret, so that waits until the field loses the focus.
    OnNotification(kPixels, EN_CHANGE, [this] { SetModified(); });
    OnNotification(kPixels, EN_KILLFOCUS, [this] {
        if (UpdateData(TRUE))
            MoveScrollBar();
    });
    // The first call parses the text and formats it with its unit in m_spacingText; the second
    // puts that text back into the field.
    OnNotification(kMinSpacing, EN_KILLFOCUS, [this] {
        if (UpdateData(TRUE))
            UpdateData(FALSE);
    });
}

BOOL CGridPage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    const CKrdDoc* doc = Document();
    if (doc)
        m_snapStrength = doc->GetSnapGridPixels();
    m_strengthText.Format("%d", m_snapStrength);
    if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(kGridType))) {
        types->ResetContent();
        for (const char* name : kGridTypes)
            types->AddString(name);
        // Grid types count from 1 and combo rows from 0, so type 3 selects row 2; a type outside 1
        // to 3 is pulled to the nearer end.
        types->SetCurSel(doc ? std::clamp(doc->GetGridType(), 1, 3) - 1 : 0);
    }
    if (auto* spaces = dynamic_cast<CComboBox*>(GetDlgItem(kGridSpace))) {
        spaces->ResetContent();
        for (const char* name : kGridSpaces)
            spaces->AddString(name);
        spaces->SetCurSel(doc ? std::clamp(doc->GetGridSpaceType(), 0, 3) : 0);
    }
    // Has to follow the filling of the spacing combo, whose selection it reads.
    EnableSpacing();
    m_gridColor = GetAppContext().GetGridColor();
    UpdateData(FALSE);
    if (CWnd* label = GetDlgItem(kSpaceLabel))
        GotoDlgCtrl(label);
    // The range goes in before the position, because a scroll bar holds its position within its
    // range.
    if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(kStrengthBar)))
        bar->SetScrollRange(0, kStrongest);
    MoveScrollBar();
    // Filling the fields can fire their change handlers, which mark the page modified, so the mark
    // is cleared last.
    SetModified(FALSE);
    return FALSE;
}

// The Pixels field and the spacing field take numbers only; a strength is
// kept within what the bar offers (a stronger snap would pull the cursor
// from anywhere on the grid).
void CGridPage::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    COptionsPage::DoDataExchange(dx);
    DDX_Text(dx, kPixels, m_strengthText);
    if (dx->m_bSaveAndValidate) {
        const std::optional<double> strength = LeadingNumber(m_strengthText);
        if (!strength) {
            // The control is prepared first so that Fail can return the focus to it. Fail throws,
            // which ends the exchange and makes UpdateData return FALSE, so the value read below
            // is present.
            dx->PrepareEditCtrl(kPixels);
            AfxMessageBox(AFX_IDP_PARSE_INT, MB_ICONEXCLAMATION);
            dx->Fail();
        }
        // Clamping happens on the double, before the conversion, so a huge number cannot overflow
        // the int: 12.9 becomes 12, 45 becomes 30 and -4 becomes 0.
        m_snapStrength = int(std::clamp(std::trunc(*strength), 0.0, double(kStrongest)));
        m_strengthText.Format("%d", m_snapStrength);
        // In this direction DDX_Text only reads the field, so the corrected strength is written to
        // it directly.
        SetDlgItemText(kPixels, m_strengthText);
    }
    DDX_Text(dx, kMinSpacing, m_spacingText);
    if (dx->m_bSaveAndValidate) {
        const std::optional<double> spacing = LeadingNumber(m_spacingText);
        if (!spacing || *spacing < 0.0) {
            dx->PrepareEditCtrl(kMinSpacing);
            AfxMessageBox(AFX_IDP_PARSE_REAL, MB_ICONEXCLAMATION);
            dx->Fail();
        }
        m_spacingText = FormatLengthWithUnit(*spacing);
    }
    DDX_Radio(dx, kRulerFine, m_rulerChoice);
}

void CGridPage::OnHScroll(UINT code, UINT pos, CWnd* from)
{
    if (!from || from->GetDlgCtrlID() != kStrengthBar) {
        COptionsPage::OnHScroll(code, pos, from);
        return;
    }
    int strength = m_snapStrength;
    // Only the arrows and a released thumb change the strength; other scroll codes, such as
    // dragging and paging, return without effect.
    switch (code) {
    case SB_LINELEFT:
        --strength;
        break;
    case SB_LINERIGHT:
        ++strength;
        break;
    case SB_THUMBPOSITION:
        strength = int(pos);
        break;
    default:
        return;
    }
    m_snapStrength = std::clamp(strength, 0, kStrongest);
    m_strengthText.Format("%d", m_snapStrength);
    SetDlgItemText(kPixels, m_strengthText);
    MoveScrollBar();
    SetModified();
}

void CGridPage::OnChange()
{
    // When a field does not parse, neither the modified mark nor the spacing field's state
    // changes.
    if (!UpdateData(TRUE))
        return;
    SetModified();
    EnableSpacing();
}

void CGridPage::EnableSpacing()
{
    if (CWnd* spacing = GetDlgItem(kMinSpacing))
        spacing->EnableWindow(SelectionOf(this, kGridSpace) == kFixedSpacing);
}

void CGridPage::MoveScrollBar()
{
    if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(kStrengthBar)))
        bar->SetScrollPos(std::clamp(m_snapStrength, 0, kStrongest));
}

bool CGridPage::Commit()
{
    if (!UpdateData(TRUE))
        return false;
    CKrdDoc* doc = Document();
    if (!doc)
        return true;
    // No selection is -1 and is stored as 0, the "Fine" row.
    const int spaceType = std::max(SelectionOf(this, kGridSpace), 0);
    doc->SetGridSpaceType(spaceType);
    // "Normal" (row 1) uses spacing mode 0; the other three rows use mode 2.
    doc->SetGridSpacingMode(spaceType == 1 ? 0 : 2);
    doc->SetGridType(std::max(SelectionOf(this, kGridType), 0) + 1);
    CAppContext& app = GetAppContext();
    app.SetGridColor(m_gridColor);
    doc->SetSnapGridPixels(m_snapStrength);
    // The text carries a unit after the exchange, and LeadingNumber reads the number before it. If
    // none is found the stored spacing stays.
    app.SetMinGridSpacing(LeadingNumber(m_spacingText).value_or(app.GetMinGridSpacing()));
    {
        ProfileWriteBatch batch;
        // The values are read back from the drawing after the setters have run, so the profile
        // gets what the drawing holds.
        WriteProfileInt(kSection, "DisplayGrid", doc->GetShowGrid());
        WriteProfileInt(kSection, "DisplayGridType", doc->GetGridType());
        WriteProfileInt(kSection, "DisplayGridFixed", doc->GetGridFixed());
        WriteProfileInt(kSection, "SnapGridPixel", doc->GetSnapGridPixels());
        WriteProfileInt(kSection, "GridSpaceType", doc->GetGridSpaceType());
    }
    StoreStartPage();
    // With no radio button checked the index is -1, which the clamp turns into 0, a division of
    // 10.
    app.SetRulerDivision(kDivisions[std::clamp(m_rulerChoice, 0, 3)]);
    if (auto* view = dynamic_cast<CKrdView*>(doc->GetActiveView())) {
        view->RegenerateView();
        view->UpdateRulers();
    }
    return true;
}
