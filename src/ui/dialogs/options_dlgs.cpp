// The Options sheet, the Align and Distribute dialog and the dialogs the
// edit executor asks.
#include "ui/dialogs/options_dlgs.h"

#include "commands/exec/exec_dialogs.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "geometry/draw_3d_frame.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "ui/dialogs/value_dlgs.h"

#include <algorithm>

namespace {

// Runs the Options sheet and the Align and Distribute dialog, and gives the edit executor a table
// of functions that ask its dialogs. The pages of the sheet live for one modal run, and a page
// that commits reports its number as the next one to open on. While the alignment dialog is open
// its controls hold the choice: a click repaints the sample, OnDrawItem reads the controls and
// ArrangeSample places three rectangles to match. OnOK copies the radio buttons into members, from
// which AskAlignDistribute fills the executor's choice.
constexpr UINT kOptionsTitleString = 104;
constexpr int kPageCount = 5;

// The four ids of a radio group must stay consecutive and in this order, since the loops and the
// radio button calls take a group as a range from first to last. The ids of the check boxes and
// the sample lie outside both ranges.
constexpr int kAcrossNoChange = 6997;
constexpr int kAcrossLeft = 6998;
constexpr int kAcrossCentres = 6999;
constexpr int kAcrossRight = 7000;
constexpr int kUpDownNoChange = 7003;
constexpr int kUpDownTop = 7004;
constexpr int kUpDownCentres = 7005;
constexpr int kUpDownBottom = 7006;
constexpr int kDistributeVertically = 7001;
constexpr int kDistributeHorizontally = 7007;
constexpr int kSampleArea = 7002;

// Left, top, right and bottom of A, B and C. Their widths (50, 65, 35) and heights (50, 30, 60)
// all differ, so aligning by edges and by centres gives visibly different pictures.
constexpr RECT kSampleStart[3] = { { 35, 10, 85, 60 }, { 15, 65, 80, 95 }, { 85, 120, 120, 180 } };

void MoveAcross(RECT& r, LONG left)
{
    // The width is taken before left changes; afterwards it could no longer be worked out.
    const LONG width = r.right - r.left;
    r.left = left;
    r.right = left + width;
}

void MoveUpDown(RECT& r, LONG top)
{
    const LONG height = r.bottom - r.top;
    r.top = top;
    r.bottom = top + height;
}

LONG Median(LONG a, LONG b, LONG c)
{
    // The larger of the first pair's minimum and the smaller of its maximum and c. For 60, 47 and
    // 102 that is max(47, min(60, 102)) = 60.
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

int AskUnits(double& value)
{
    CUnitDlg dialog;
    dialog.m_distance = value;
    const int result = dialog.DoModal();
    // The caller's value changes on OK alone; any other result leaves it as it was.
    if (result == IDOK)
        value = dialog.m_distance;
    return result;
}

int AskAlignDistribute(AlignDistributeChoice& choice)
{
    CAlignDistributeDlg dialog;
    const int result = dialog.DoModal();
    if (result == IDOK) {
        // The names cross over: the left, centre or right choice goes into vertical, and the top,
        // centre or bottom choice into horizontal. What is passed on is the radio button's id,
        // such as 6998 for left.
        choice.vertical = dialog.m_across;
        choice.horizontal = dialog.m_upDown;
        choice.distributeVertically = dialog.m_distributeVertically;
        choice.distributeHorizontally = dialog.m_distributeHorizontally;
    }
    return result;
}

// The page the sheet opens on next: the one asked for last, or the one
// whose settings were committed last.
int g_startPage = 1;

void ShowOptionsSheet()
{
    RunOptionsSheet(g_startPage);
}

constexpr ExecDialogs kDialogs { &AskUnits, &ShowOptionsSheet, &AskAlignDistribute };
// The comma expression makes the call part of a variable's initialization, so the table is
// installed without anyone calling in here. kDialogs is a compile-time constant with static
// lifetime, so it is ready by then and its address stays valid.
const bool g_installed = (SetExecDialogs(&kDialogs), true);

} // namespace

void SetOptionsSheetStartPage(int page)
{
    g_startPage = page;
}

int GetOptionsSheetStartPage()
{
    return g_startPage;
}

CKdPropertySheet::CKdPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
}

COptionsPage::COptionsPage(UINT templateId, int pageNumber)
    : CPropertyPage(templateId)
    , m_pageNumber(pageNumber)
{
}

void COptionsPage::OnOK()
{
    Commit();
}

BOOL COptionsPage::OnApply()
{
    // Passes a refusal on to the sheet, which stays open when a page answers FALSE.
    return Commit() ? TRUE : FALSE;
}

// The exchange comes first, so a page with a refused value does not become the start page. An
// override that stores more has to call StoreStartPage itself, as the Smart Mouse page does.
bool COptionsPage::Commit()
{
    if (!UpdateData(TRUE))
        return false;
    StoreStartPage();
    return true;
}

void COptionsPage::StoreStartPage() const
{
    GetFrameContext().SetOptionsStartPage(m_pageNumber);
}

CKrdDoc* COptionsPage::Document()
{
    return GetAppContext().GetActiveDocument();
}

int RunOptionsSheet(int startPage)
{
    CString title;
    if (!LoadString(kOptionsTitleString, title) || title.IsEmpty())
        title = "Options";
    // Turns the 1-based page into the sheet's 0-based index: 5 becomes 4, while 0 or 6 falls back
    // to 0.
    const int first = startPage >= 1 && startPage <= kPageCount ? startPage - 1 : 0;
    // The pages are declared before the sheet, which is given their addresses, so they are
    // destroyed after it. The order of the AddPage calls must match the page number each page
    // hands to COptionsPage.
    CGeneralPage general;
    CDirectoryPage directories;
    CGridPage grid;
    CLayerPage layers;
    CSmartMousePage smartMouse;
    CKdPropertySheet sheet(title, nullptr, UINT(first));
    sheet.AddPage(&general);
    sheet.AddPage(&directories);
    sheet.AddPage(&grid);
    sheet.AddPage(&layers);
    sheet.AddPage(&smartMouse);
    return sheet.DoModal();
}

CAlignDistributeDlg::CAlignDistributeDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    // The id is captured by value, so each button's handler keeps its own id after the loop has
    // moved on.
    for (int id = kAcrossNoChange; id <= kAcrossRight; ++id)
        OnClicked(id, [this, id] { OnAcross(id); });
    for (int id = kUpDownNoChange; id <= kUpDownBottom; ++id)
        OnClicked(id, [this, id] { OnUpDown(id); });
    OnClicked(kDistributeVertically, [this] { InvalidateRect(nullptr, FALSE); });
    OnClicked(kDistributeHorizontally, [this] { InvalidateRect(nullptr, FALSE); });
    std::copy(std::begin(kSampleStart), std::end(kSampleStart), m_sample.begin());
}

void CAlignDistributeDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Only the two check boxes are exchanged here; the radio groups are read directly in OnOK and
    // OnDrawItem.
    DDX_Check(dx, kDistributeHorizontally, m_distributeHorizontally);
    DDX_Check(dx, kDistributeVertically, m_distributeVertically);
}

BOOL CAlignDistributeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckRadioButton(kAcrossNoChange, kAcrossRight, kAcrossNoChange);
    CheckRadioButton(kUpDownNoChange, kUpDownBottom, kUpDownNoChange);
    CheckDlgButton(kDistributeVertically, 0);
    CheckDlgButton(kDistributeHorizontally, 0);
    std::copy(std::begin(kSampleStart), std::end(kSampleStart), m_sample.begin());
    return TRUE;
}

// An alignment and a distribution along the same direction would undo each
// other: choosing one takes the other away.
void CAlignDistributeDlg::OnAcross(int id)
{
    // Cleared at each click, even on No Change, and enabled for No Change alone. Going from No
    // Change to Left and back therefore leaves the box enabled but unchecked.
    CheckDlgButton(kDistributeHorizontally, 0);
    if (CWnd* box = GetDlgItem(kDistributeHorizontally))
        box->EnableWindow(id == kAcrossNoChange);
    if (CWnd* sample = GetDlgItem(kSampleArea))
        sample->Invalidate(FALSE);
}

void CAlignDistributeDlg::OnUpDown(int id)
{
    // The same rule for the other direction: an alignment up and down rules out distributing
    // vertically.
    CheckDlgButton(kDistributeVertically, 0);
    if (CWnd* box = GetDlgItem(kDistributeVertically))
        box->EnableWindow(id == kUpDownNoChange);
    if (CWnd* sample = GetDlgItem(kSampleArea))
        sample->Invalidate(FALSE);
}

// Moves m_sample in place and never changes a rectangle's size. The two directions are
// independent, because MoveAcross touches only left and right and MoveUpDown only top and bottom.
// The distributions come last, as they measure where the switches have put the rectangles.
void CAlignDistributeDlg::ArrangeSample(
    int across, int upDown, int distributeVertically, int distributeHorizontally)
{
    RECT& a = m_sample[0];
    RECT& b = m_sample[1];
    RECT& c = m_sample[2];
    switch (across) {
    case kAcrossLeft: {
        const LONG left = std::min({ a.left, b.left, c.left });
        for (RECT& r : m_sample)
            MoveAcross(r, left);
        break;
    }
    case kAcrossCentres: {
        const auto centre = [](const RECT& r) { return (r.left + r.right) / 2; };
        // From the start positions the centres are 60, 47 and 102, so the middle is 60. B then
        // moves to 15 + 60 - 47 = 28 and C to 85 + 60 - 102 = 43, while A stays.
        const LONG middle = Median(centre(a), centre(b), centre(c));
        for (RECT& r : m_sample)
            MoveAcross(r, r.left + middle - centre(r));
        break;
    }
    case kAcrossRight: {
        const LONG right = std::max({ a.right, b.right, c.right });
        // Shifts by the distance between the right edges: with the rightmost at 120, A goes from
        // 35 to 35 + 120 - 85 = 70.
        for (RECT& r : m_sample)
            MoveAcross(r, r.left + right - r.right);
        break;
    }
    default:
        // Back to the start positions, so a distribution repeated at each repaint begins from the
        // same place and gives the same result.
        for (int i = 0; i < 3; ++i)
            MoveAcross(m_sample[std::size_t(i)], kSampleStart[i].left);
        break;
    }
    switch (upDown) {
    case kUpDownTop: {
        const LONG top = std::min({ a.top, b.top, c.top });
        for (RECT& r : m_sample)
            MoveUpDown(r, top);
        break;
    }
    case kUpDownCentres: {
        const auto centre = [](const RECT& r) { return (r.top + r.bottom) / 2; };
        const LONG middle = Median(centre(a), centre(b), centre(c));
        for (RECT& r : m_sample)
            MoveUpDown(r, r.top + middle - centre(r));
        break;
    }
    case kUpDownBottom: {
        const LONG bottom = std::max({ a.bottom, b.bottom, c.bottom });
        for (RECT& r : m_sample)
            MoveUpDown(r, r.top + bottom - r.bottom);
        break;
    }
    default:
        for (int i = 0; i < 3; ++i)
            MoveUpDown(m_sample[std::size_t(i)], kSampleStart[i].top);
        break;
    }
    if (distributeVertically) {
        // B lies between A and C in height, so it is the one to move. With centres 35 and 150 the
        // middle is 92, and B's top goes from 65 to 65 + 92 - 80 = 77.
        const LONG middle = ((a.top + a.bottom) / 2 + (c.top + c.bottom) / 2) / 2;
        MoveUpDown(b, b.top + middle - (b.top + b.bottom) / 2);
    }
    if (distributeHorizontally) {
        // Across, A is the one in between. The centres 47 and 102 give 74 after rounding down, so
        // A's left goes from 35 to 35 + 74 - 60 = 49.
        const LONG middle = ((b.left + b.right) / 2 + (c.left + c.right) / 2) / 2;
        MoveAcross(a, a.left + middle - (a.left + a.right) / 2);
    }
}

void CAlignDistributeDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != kSampleArea || !dis || !dis->pDC) {
        CDialog::OnDrawItem(id, dis);
        return;
    }
    CKrdDoc* document = GetAppContext().GetActiveDocument();
    // Without a document that has an active view the sample is left unpainted; leaving here,
    // before anything is selected into the device context, needs no clean-up.
    if (!document || !document->GetActiveView())
        return;
    CDC* dc = dis->pDC;
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    dc->FillSolidRect(&dis->rcItem, highlight);
    CPen pen(PS_SOLID, 0, RGB(255, 0, 255));
    CBrush brush(highlight);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // The boxes are read as they stand: an exchange here would repaint.
    ArrangeSample(GetCheckedRadioButton(kAcrossNoChange, kAcrossRight),
        GetCheckedRadioButton(kUpDownNoChange, kUpDownBottom),
        IsDlgButtonChecked(kDistributeVertically) ? 1 : 0,
        IsDlgButtonChecked(kDistributeHorizontally) ? 1 : 0);
    for (const RECT& r : m_sample)
        dc->Rectangle(&r);
    // The old pen and brush go back before the local ones are destroyed, since a GDI object must
    // not be deleted while it is selected.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    // Drawn last so that the border lies over the rectangles.
    Draw3DFrame(
        dc, dis->rcItem.left, dis->rcItem.top, dis->rcItem.right, dis->rcItem.bottom, 0, -2);
}

void CAlignDistributeDlg::OnOK()
{
    // Read before the base class closes the dialog, while the buttons can still be asked.
    m_across = GetCheckedRadioButton(kAcrossNoChange, kAcrossRight);
    m_upDown = GetCheckedRadioButton(kUpDownNoChange, kUpDownBottom);
    CDialog::OnOK();
}
