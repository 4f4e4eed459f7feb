// Property sheets: the tab row, making pages when first shown, and the
// page notifications behind the tabs and the OK, Cancel and Apply buttons.
#include "platform/property_sheet.h"

#include "platform/cstring_qt.h"
#include "platform/flex_layout.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "platform/window_pos_store.h"
#include "platform/wnd_widget.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QFont>
#include <QLabel>
#include <QSizeGrip>
#include <QTabBar>

#include <algorithm>

// The sheet's window parts, which its pages ask about too.
struct CPropertySheet::Parts {
    // Null in a wizard, before Build and after OnDestroy, so code that may run at those times
    // tests it first.
    QTabBar* tabs = nullptr;
    // A wizard's caption of the shown page (owned by the window).
    QLabel* header = nullptr;
    std::vector<std::unique_ptr<CButton>> buttons;
    // In client coordinates. Activate hands it to CreatePage for a page made late, so OnSize keeps
    // it up to date.
    CRect pageArea;
    // A resizable sheet: its profile key, the buttons' layout, the size grip
    // (owned by the window), and the client size, tab row and page area it
    // was made with.
    bool resizable = false;
    CString placementKey;
    std::unique_ptr<CQvFlexLayout> flex;
    QWidget* grip = nullptr;
    CSize baseClient;
    QRect baseTabs;
    CRect basePageArea;
    // Points at a local of DoModal and is set only while that loop runs; EndDialog uses it to tell
    // a modal sheet from a modeless one.
    QEventLoop* loop = nullptr;
    // True while the sheet itself moves the tab selection, so that the currentChanged handler does
    // not take the move for a user's click.
    bool switching = false;
};

// ---------------------------------------------------------------------------
// Pages

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId)
    : CDialog(templateId)
    , m_captionId(captionId)
{
}

CPropertyPage::CPropertyPage(const DialogTemplate& pageTemplate)
    : m_pageTemplate(pageTemplate)
{
}

// The sheet keeps plain pointers to its pages, so a page that dies first takes itself out of the
// list. When the sheet dies first, its destructor clears m_sheet and nothing happens here.
CPropertyPage::~CPropertyPage()
{
    if (m_sheet)
        m_sheet->RemovePage(this);
}

// Loaded at the first call and kept. Build calls this for every page before it makes the tabs, so
// GetCaption can then fall back on the template's caption. A failed load leaves nothing behind and
// is tried again at the next call.
const DialogTemplate* CPropertyPage::PageTemplate()
{
    if (!m_pageTemplate)
        m_pageTemplate = LoadDialogTemplate(m_nIDHelp);
    return m_pageTemplate ? &*m_pageTemplate : nullptr;
}

// A caption string that loads wins over the template's caption. Without one the answer is empty
// until PageTemplate has loaded the template.
CString CPropertyPage::GetCaption() const
{
    CString caption;
    if (m_captionId && LoadString(m_captionId, caption))
        return caption;
    return m_pageTemplate ? m_pageTemplate->caption : CString();
}

// Called by Activate the first time the page is shown. It makes the window from a changed copy, so
// the kept template stays as it was loaded.
BOOL CPropertyPage::CreatePage(CPropertySheet* sheet, const CRect& area)
{
    const DialogTemplate* given = PageTemplate();
    if (!given)
        return FALSE;
    // A page is a child of the sheet whatever its template says; its caption
    // is the tab's text, not a title bar.
    DialogTemplate page = *given;
    // The low 16 bits hold the dialog styles and stay; the window styles above them are replaced.
    // WS_POPUP, WS_CAPTION and DS_SETFONT, 0x80C00040, become 0x40000040. WS_VISIBLE goes too, so
    // the page stays hidden until Activate shows it.
    page.style = (page.style & 0xFFFF) | WS_CHILD;
    // Kept over the creation and put back after it, because PageOfTemplate finds a page by this
    // number.
    const UINT id = m_nIDHelp;
    // Both flags are set before the window is made, so that a SetModified call from OnInitDialog
    // is not lost.
    m_firstActive = true;
    m_modified = false;
    // A page made after its sheet has grown still starts from the size its
    // template was laid out for.
    const CRect& first = sheet->m_parts->flex ? sheet->m_parts->basePageArea : area;
    // Must be known before MoveWindow below, whose OnSize lays the controls out from it. With a
    // base of 300x240 and an area now 400x240, the controls are laid out for 100 more pixels of
    // width.
    m_baseSize = CSize(first.Width(), first.Height());
    ForgetFlexPlaces();
    if (!CreateIndirect(page, sheet))
        return FALSE;
    m_nIDHelp = id ? id : m_nIDHelp;
    MoveWindow(area, FALSE);
    return TRUE;
}

void CPropertyPage::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED && m_sheet && m_sheet->m_parts->resizable)
        LayOutFlexItems(m_baseSize, cx, cy);
}

// Activate asks this once the window exists and before it is shown; FALSE keeps the page shown
// before. Later visits reload the controls from the members, which other pages may have changed
// meanwhile.
BOOL CPropertyPage::OnSetActive()
{
    // The first time, OnInitDialog has just loaded the data.
    if (m_firstActive)
        m_firstActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

// Moves the controls' contents into the members. FALSE, when they do not pass the checks, keeps
// Activate from leaving the page and ApplyAll from applying anything.
BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

// Goes through OnOK so that a page overriding only OnOK still takes part in OK and Apply. FALSE
// from an override stops ApplyAll at this page.
BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

// The answer chooses the page: 0 the one before in order, -1 stays, and another value is the
// template id of the page to show. OnWizardNext answers the same way, with 0 for the page after.
LRESULT CPropertyPage::OnWizardBack()
{
    return 0;
}

LRESULT CPropertyPage::OnWizardNext()
{
    return 0;
}

BOOL CPropertyPage::OnWizardFinish()
{
    return TRUE;
}

// Does not pass on to CDialog: the page is only a child, and ending the dialog is left to the
// sheet once all made pages have applied.
void CPropertyPage::OnOK()
{
}

void CPropertyPage::OnCancel()
{
}

// Marks only this page; PageChanged then works out the Apply button from all pages. ApplyAll
// clears the mark after the page's OnApply succeeds.
void CPropertyPage::SetModified(BOOL changed)
{
    m_modified = changed;
    if (m_sheet)
        m_sheet->PageChanged();
}

BOOL CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(DWORD(wParam));
    const UINT code = HIWORD(DWORD(wParam));
    // OK and Cancel raised inside a page are meant for the whole sheet, unless the page has its
    // own handler for that id.
    if (m_sheet && code == BN_CLICKED && (id == IDOK || id == IDCANCEL)
        && !HasNotificationHandler(id, code)) {
        CWnd* button = m_sheet->GetDlgItem(id);
        // A disabled button of the sheet refuses the key as it would refuse a click.
        if (button && !button->IsWindowEnabled()) {
            MessageBeep(MB_OK);
            return TRUE;
        }
        // A wizard has no OK button, so the handle is null there; the sheet's OnCommand turns IDOK
        // into Next or Finish.
        m_sheet->SendMessage(
            WM_COMMAND, wParam, reinterpret_cast<LPARAM>(button ? button->GetSafeHwnd() : nullptr));
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPropertyPage::OnKeyDown(UINT nChar, UINT repCnt, UINT flags)
{
    // Sent as a Cancel click to the page itself, so that OnCommand applies the same rules: the
    // page's own handler first, then the state of the sheet's Cancel button.
    if (nChar == VK_ESCAPE && m_sheet) {
        SendMessage(WM_COMMAND, MAKEWPARAM(WORD(IDCANCEL), WORD(BN_CLICKED)), 0);
        return;
    }
    CDialog::OnKeyDown(nChar, repCnt, flags);
}

// ---------------------------------------------------------------------------
// Sheets

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : m_parent(parent)
    , m_startPage(selectPage)
    , m_parts(std::make_unique<Parts>())
{
    LoadString(captionId, m_caption);
}

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : m_caption(caption ? caption : "")
    , m_parent(parent)
    , m_startPage(selectPage)
    , m_parts(std::make_unique<Parts>())
{
}

// The window goes first, while OnDestroy can still use m_parts. The pages belong to the caller and
// may live on, so they are only detached; otherwise their destructors would call a sheet that is
// gone.
CPropertySheet::~CPropertySheet()
{
    if (m_hWnd)
        DestroyWindow();
    for (CPropertyPage* page : m_pages)
        page->m_sheet = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // A page stands in the list once, since its index there is also its tab index.
    if (!page || GetPageIndex(page) >= 0)
        return;
    page->m_sheet = this;
    // Listed before its tab is added: the first tab of an empty row is selected at once, and the
    // handler of that signal looks the page up by index.
    m_pages.push_back(page);
    if (m_parts->tabs)
        m_parts->tabs->addTab(ToQString(page->GetCaption()));
}

void CPropertySheet::RemovePage(CPropertyPage* page)
{
    RemovePage(GetPageIndex(page));
}

void CPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    CPropertyPage* page = m_pages[std::size_t(index)];
    if (page->GetSafeHwnd())
        page->DestroyWindow();
    page->m_sheet = nullptr;
    m_pages.erase(m_pages.begin() + index);
    // Keeps m_active on the same page: with page 3 active, removing page 1 makes it 2. Removing
    // the active page gives -1, so that the next Activate does not ask the removed page for leave.
    if (m_active == index)
        m_active = -1;
    else if (m_active > index)
        --m_active;
    if (m_parts->tabs) {
        // Removing the selected tab makes Qt select a neighbour. The signal is held off because
        // the sheet chooses the next page itself.
        m_parts->switching = true;
        m_parts->tabs->removeTab(index);
        m_parts->switching = false;
        // The page that moved into the gap is shown, or the last one: after index 2 of three pages
        // goes, min(2, 1) shows page 1.
        if (m_active < 0 && !m_pages.empty())
            Activate(std::min(index, GetPageCount() - 1));
    }
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[std::size_t(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

// Before the window exists this is the page the sheet would start on, null when the start index is
// out of range.
CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(m_hWnd ? m_active : int(m_startPage));
}

int CPropertySheet::GetActiveIndex() const
{
    return m_hWnd ? m_active : int(m_startPage);
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return FALSE;
    // Without a window the index is only remembered for OnInitDialog. With one, the switch happens
    // now and either page may refuse it.
    if (!m_hWnd) {
        m_startPage = UINT(index);
        return TRUE;
    }
    return Activate(index);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page)
{
    return SetActivePage(GetPageIndex(page));
}

void CPropertySheet::SetTitle(LPCTSTR title)
{
    m_caption = title ? title : "";
    if (m_hWnd)
        SetWindowText(m_caption);
}

QWidget* CPropertySheet::GetTabWidget() const
{
    return m_parts->tabs;
}

// Shared by Create and DoModal. The order matters: measure the pages, make the window, the tabs or
// header and the buttons, then run OnInitDialog, whose first page may already use the buttons. A
// modal sheet is left hidden for DoModal to show.
BOOL CPropertySheet::Build(CWnd* parent, bool modal)
{
    if (m_hWnd || m_pages.empty())
        return FALSE;
    // Every page's template is read first: the sheet is as large as its
    // largest page, in the units of the first page's font.
    CRect largest;
    DialogBaseUnits units;
    for (CPropertyPage* page : m_pages) {
        const DialogTemplate* t = page->PageTemplate();
        if (!t)
            return FALSE;
        // Each page is measured with its own font and the larger width and height are kept
        // separately: pages of 300x200 and 250x240 pixels need an area of 300x240.
        const DialogBaseUnits u = GetDialogBaseUnits(t->faceName, t->pointSize);
        if (!units.cx)
            units = u;
        const CRect r = MapDialogUnits(CRect(0, 0, t->cx, t->cy), u);
        largest.right = std::max(largest.right, r.right);
        largest.bottom = std::max(largest.bottom, r.bottom);
    }
    const CRect margin = MapDialogUnits(CRect(0, 0, 7, 7), units);
    const CRect button = MapDialogUnits(CRect(0, 0, 50, 14), units);
    const CRect gap = MapDialogUnits(CRect(0, 0, 4, 4), units);

    const bool wizard = IsWizard();
    // The probes are never shown; they only give the heights of a tab row and of a bold caption
    // before the window exists. A wizard's height includes the margin under the caption, which is
    // taken off again when the label is placed.
    QTabBar probe;
    probe.addTab("X");
    QLabel headerProbe("X");
    QFont bold = headerProbe.font();
    bold.setBold(true);
    headerProbe.setFont(bold);
    const int tabHeight
        = wizard ? headerProbe.sizeHint().height() + margin.bottom : probe.sizeHint().height();
    // With a page area of 300x240, margins of 10 and 12, a tab row of 25 and buttons 23 high, the
    // width is 320 and the height 12+25+240+12+23+12 = 324. The pages then lie from (10,37) to
    // (310,277) and the buttons start at 289.
    const int width = largest.Width() + 2 * margin.right;
    const int height = margin.bottom + tabHeight + largest.Height() + margin.bottom
        + button.Height() + margin.bottom;

    CRect rect(0, 0, width, height);
    QRect over;
    if (parent && parent->GetWidget())
        over = parent->GetWidget()->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    if (over.isValid())
        rect.OffsetRect(over.center().x() - width / 2, over.center().y() - height / 2);
    const DWORD frame = m_parts->resizable ? WS_THICKFRAME : DS_MODALFRAME;
    if (!CreateEx(
            0, "PROPSHEET", m_caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | frame, rect, parent, 0))
        return FALSE;
    // Handlers run below may destroy the window. Looking the saved handle up again shows whether
    // it still belongs to this sheet.
    HWND self = m_hWnd;
    SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
    // Reset before OnInitDialog, because a page may already end the sheet there; this also lets
    // the sheet be shown again after an earlier run.
    m_result = 0;
    m_ended = false;
    m_active = -1;

    auto* widget = static_cast<WndWidget*>(GetWidget());
    // Qt places children relative to the whole widget, while the sheet's own rectangles are
    // relative to its client area; the origin converts one to the other.
    const QPoint origin = widget->clientArea().topLeft();
    m_parts->pageArea = CRect(margin.right, margin.bottom + tabHeight,
        margin.right + largest.Width(), margin.bottom + tabHeight + largest.Height());
    if (wizard) {
        m_parts->header = new QLabel(widget);
        m_parts->header->setObjectName("WizardHeader");
        m_parts->header->setFont(bold);
        m_parts->header->setGeometry(origin.x() + margin.right, origin.y() + margin.bottom,
            largest.Width(), tabHeight - margin.bottom);
        m_parts->header->show();
    }
    m_parts->tabs = wizard ? nullptr : new QTabBar(widget);
    if (m_parts->tabs)
        BuildTabs(margin.right, margin.bottom, largest.Width(), tabHeight);

    // OK, Cancel, Apply and Help from right to left along the bottom; a
    // wizard's Back, Next (Finish in its place) and Cancel.
    struct Spec {
        int id;
        const char* text;
        DWORD style;
    };
    std::vector<Spec> specs { { IDOK, "OK", BS_DEFPUSHBUTTON },
        { IDCANCEL, "Cancel", BS_PUSHBUTTON } };
    if (wizard)
        specs = { { ID_WIZBACK, "< &Back", BS_PUSHBUTTON }, { ID_WIZNEXT, "&Next >", BS_DEFPUSHBUTTON },
            { IDCANCEL, "Cancel", BS_PUSHBUTTON } };
    else if (!(m_psh.dwFlags & PSH_NOAPPLYNOW))
        specs.push_back({ ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON | WS_DISABLED });
    if (m_psh.dwFlags & PSH_HASHELP)
        specs.push_back({ IDHELP, "Help", BS_PUSHBUTTON });
    m_parts->buttons.clear();
    // The right edge of the first, leftmost button, so that the row ends at the margin. With width
    // 320, margin 10, gap 6 and three buttons 75 wide it is 320-10-2*81 = 148, and the others end
    // at 229 and 310.
    int right = width - margin.right - int(specs.size() - 1) * (button.Width() + gap.right);
    const int top = height - margin.bottom - button.Height();
    for (const Spec& s : specs) {
        auto b = std::make_unique<CButton>();
        const CRect at(right - button.Width(), top, right, top + button.Height());
        if (!b->Create(s.text, s.style | WS_CHILD | WS_VISIBLE | WS_TABSTOP, at, this, UINT(s.id)))
            return FALSE;
        b->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
        m_parts->buttons.push_back(std::move(b));
        // Back and Next stand together; Finish shares Next's place.
        if (wizard && s.id == ID_WIZNEXT) {
            // Made without WS_VISIBLE; SetWizardButtons shows either this button or Next.
            auto finish = std::make_unique<CButton>();
            if (!finish->Create("&Finish", BS_PUSHBUTTON | WS_CHILD | WS_TABSTOP, at, this,
                    UINT(ID_WIZFINISH)))
                return FALSE;
            finish->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
            m_parts->buttons.push_back(std::move(finish));
        }
        right += button.Width() + (wizard && s.id == ID_WIZBACK ? 0 : gap.right);
    }

    if (!OnInitDialog() || FromHandle(self) != this)
        return FromHandle(self) == this;
    // Comes after the first page is made: with no flex layout yet, that page takes its base size
    // from the page area, which still has its first size.
    SetUpResizing();
    if (!m_ended && !modal)
        ShowWindow(SW_SHOW);
    return TRUE;
}

void CPropertySheet::BuildTabs(int left, int top, int width, int tabHeight)
{
    auto* widget = static_cast<WndWidget*>(GetWidget());
    const QPoint origin = widget->clientArea().topLeft();
    m_parts->tabs->setObjectName("PropertySheetTabs");
    m_parts->tabs->setDrawBase(true);
    m_parts->tabs->setGeometry(origin.x() + left, origin.y() + top, width, tabHeight);
    // The tabs are added before the signal is connected, since adding the first one selects it.
    // Otherwise page 0 would be activated before OnInitDialog chooses the start page.
    for (CPropertyPage* page : m_pages)
        m_parts->tabs->addTab(ToQString(page->GetCaption()));
    m_parts->tabs->show();
    QObject::connect(m_parts->tabs, &QTabBar::currentChanged, [this](int index) {
        if (m_parts->switching || index == m_active)
            return;
        HandlerScope scope;
        // The tab row has already moved when the signal comes, so a refused switch has to move it
        // back. The row is tested again because a page's handler may have destroyed the window.
        if (!Activate(index) && m_parts->tabs) {
            m_parts->switching = true;
            m_parts->tabs->setCurrentIndex(m_active);
            m_parts->switching = false;
        }
    });
}

BOOL CPropertySheet::OnInitDialog()
{
    // A start index past the end falls back to the first page: 5 with three pages gives 0.
    const int start = m_startPage < m_pages.size() ? int(m_startPage) : 0;
    Activate(start);
    return TRUE;
}

// Every page switch passes here. The old page must agree to go, the new one is made if needed and
// must agree to come, and only then are the windows swapped and m_active changed, so a refusal
// leaves the old page shown. Activating the page already active skips OnKillActive but calls
// OnSetActive again.
bool CPropertySheet::Activate(int index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    HWND self = m_hWnd;
    if (m_active >= 0 && m_active != index) {
        if (!m_pages[std::size_t(m_active)]->OnKillActive())
            return false;
        // OnKillActive may have closed the sheet; with the window gone there is nothing to switch.
        if (FromHandle(self) != this)
            return false;
    }
    CPropertyPage* page = m_pages[std::size_t(index)];
    if (!page->GetSafeHwnd() && !page->CreatePage(this, m_parts->pageArea))
        return false;
    if (FromHandle(self) != this)
        return false;
    if (!page->OnSetActive())
        return false;
    if (m_active >= 0 && m_active != index) {
        if (CPropertyPage* old = GetPage(m_active); old && old->GetSafeHwnd())
            old->ShowWindow(SW_HIDE);
    }
    m_active = index;
    page->ShowWindow(SW_SHOW);
    // A caption may carry a mnemonic mark that the header should not show: "&Paper" is shown as
    // "Paper".
    if (m_parts->header)
        m_parts->header->setText(ToQString(page->GetCaption()).remove('&'));
    // Differs when the switch came from code and not from a click on the tab.
    if (m_parts->tabs && m_parts->tabs->currentIndex() != index) {
        m_parts->switching = true;
        m_parts->tabs->setCurrentIndex(index);
        m_parts->switching = false;
    }
    return true;
}

void CPropertySheet::PageChanged()
{
    // There is no such button in a wizard or under PSH_NOAPPLYNOW. One modified page is enough to
    // enable it.
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) {
        const bool any = std::any_of(
            m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->m_modified; });
        apply->EnableWindow(any);
    }
}

// The shown page checks its data, then every page made so far applies; a
// page that refuses is shown and the rest are not asked.
bool CPropertySheet::ApplyAll()
{
    CPropertyPage* active = GetPage(m_active);
    // Checking the shown page is enough, because a page left earlier had to pass OnKillActive in
    // Activate.
    if (active && !active->OnKillActive())
        return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = m_pages[std::size_t(i)];
        // A page without a window was never shown, so the user can have changed nothing in it.
        if (!page->GetSafeHwnd())
            continue;
        // Pages already applied stay applied: when page 1 of three refuses, page 0 has been
        // applied and page 2 is not asked.
        if (!page->OnApply()) {
            Activate(i);
            return false;
        }
        page->m_modified = false;
    }
    PageChanged();
    return true;
}

void CPropertySheet::OnOKButton()
{
    if (ApplyAll())
        EndDialog(IDOK);
}

void CPropertySheet::OnApplyButton()
{
    ApplyAll();
}

// Only the shown page may refuse. After that each page that has a window gets OnReset, shown or
// not, and the sheet ends.
void CPropertySheet::OnCancelButton()
{
    CPropertyPage* active = GetPage(m_active);
    if (active && !active->OnQueryCancel())
        return;
    for (CPropertyPage* page : m_pages)
        if (page->GetSafeHwnd())
            page->OnReset();
    EndDialog(IDCANCEL);
}

// Build chooses between tabs and wizard parts by these flags, so they have to be set before the
// window is made and kept while it exists.
bool CPropertySheet::IsWizard() const
{
    return (m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0;
}

void CPropertySheet::SetWizardButtons(DWORD flags)
{
    if (!IsWizard() || !m_hWnd)
        return;
    CWnd* back = GetDlgItem(ID_WIZBACK);
    CWnd* next = GetDlgItem(ID_WIZNEXT);
    CWnd* finish = GetDlgItem(ID_WIZFINISH);
    if (!back || !next || !finish)
        return;
    back->EnableWindow((flags & PSWIZB_BACK) != 0);
    // Either finish flag puts Finish in Next's place, but only PSWIZB_FINISH enables it;
    // PSWIZB_DISABLEDFINISH alone shows it greyed.
    const bool finishing = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    next->ShowWindow(finishing ? SW_HIDE : SW_SHOW);
    next->EnableWindow((flags & PSWIZB_NEXT) != 0);
    finish->ShowWindow(finishing ? SW_SHOW : SW_HIDE);
    finish->EnableWindow((flags & PSWIZB_FINISH) != 0);
}

int CPropertySheet::PageOfTemplate(LRESULT id) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        // Starts after the active page, wraps round and ends at the active page itself: from page
        // 2 of four the order is 3, 0, 1, 2. When pages share a template, the nearest following
        // one is found.
        const int at = (m_active + 1 + i) % GetPageCount();
        if (LRESULT(m_pages[std::size_t(at)]->m_nIDHelp) == id)
            return at;
    }
    return -1;
}

void CPropertySheet::OnWizardButton(int id)
{
    CPropertyPage* page = GetPage(m_active);
    if (!page)
        return;
    CWnd* button = GetDlgItem(id);
    // Enter reaches this through IDOK without a real click, so the state of the button is checked
    // here.
    if (button && (!button->IsWindowEnabled() || !button->IsWindowVisible()))
        return;
    if (id == ID_WIZFINISH) {
        if (page->OnWizardFinish())
            EndDialog(ID_WIZFINISH);
        return;
    }
    const LRESULT to = id == ID_WIZBACK ? page->OnWizardBack() : page->OnWizardNext();
    if (to == -1)
        return;
    // Back on the first page gives -1, Next on the last gives the page count and an unknown
    // template gives -1; the range test below makes all three do nothing.
    const int index = to == 0 ? m_active + (id == ID_WIZBACK ? -1 : 1) : PageOfTemplate(to);
    if (index >= 0 && index < GetPageCount())
        Activate(index);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM)
{
    const int id = LOWORD(DWORD(wParam));
    if (HIWORD(DWORD(wParam)) != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDOK:
        // Enter in a wizard's page: Finish where it is offered, else Next.
        if (IsWizard()) {
            CWnd* finish = GetDlgItem(ID_WIZFINISH);
            OnWizardButton(finish && finish->IsWindowVisible() ? ID_WIZFINISH : ID_WIZNEXT);
            return TRUE;
        }
        OnOKButton();
        return TRUE;
    case ID_WIZBACK:
    case ID_WIZNEXT:
    case ID_WIZFINISH:
        if (!IsWizard())
            return FALSE;
        OnWizardButton(id);
        return TRUE;
    case IDCANCEL:
        OnCancelButton();
        return TRUE;
    case ID_APPLY_NOW:
        OnApplyButton();
        return TRUE;
    default:
        return FALSE;
    }
}

// Closing from the title bar is a Cancel, so the shown page's OnQueryCancel can refuse it.
void CPropertySheet::OnClose()
{
    OnCancelButton();
}

void CPropertySheet::OnKeyDown(UINT nChar, UINT repCnt, UINT flags)
{
    if (nChar == VK_ESCAPE) {
        if (!PressButton(PSBTN_CANCEL))
            MessageBeep(MB_OK);
        return;
    }
    CWnd::OnKeyDown(nChar, repCnt, flags);
}

// Has to be called before the window is made, as Build picks the frame by this flag. An empty key
// gives a resizable sheet whose placement is not kept.
void CPropertySheet::MakeResizable(const CString& placementKey)
{
    m_parts->resizable = true;
    m_parts->placementKey = placementKey;
}

void CPropertySheet::SetUpResizing()
{
    if (!m_parts->resizable)
        return;
    QWidget* w = GetWidget();
    CRect client;
    GetClientRect(&client);
    // The first size is the least.
    w->setMinimumSize(w->size());
    // The starting geometry is recorded before the stored placement is applied at the end, because
    // that may resize the window and OnSize reckons from these values.
    m_parts->baseClient = CSize(client.Width(), client.Height());
    m_parts->baseTabs = m_parts->tabs ? m_parts->tabs->geometry() : QRect();
    m_parts->basePageArea = m_parts->pageArea;
    m_parts->flex = std::make_unique<CQvFlexLayout>(this);
    m_parts->flex->SetBaseSize(client.Width(), client.Height());
    for (const auto& button : m_parts->buttons)
        m_parts->flex->Add(button->GetDlgCtrlID(), FlexHorzMove, FlexVertMove);
    auto* grip = new QSizeGrip(w);
    grip->resize(grip->sizeHint());
    m_parts->grip = grip;
    PlaceGrip();
    grip->show();
    if (!m_parts->placementKey.IsEmpty())
        CWindowPosStore(m_parts->placementKey).Apply(this, TRUE);
}

void CPropertySheet::PlaceGrip()
{
    QWidget* grip = m_parts->grip;
    if (!grip)
        return;
    QWidget* w = GetWidget();
    // A maximised window has no edge to drag.
    grip->setVisible(!w->isMaximized());
    grip->move(w->width() - grip->width(), w->height() - grip->height());
    // The pages are siblings of the grip and could cover it.
    grip->raise();
}

void CPropertySheet::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The layout exists only between SetUpResizing and OnDestroy, so size messages while the
    // window is being made or taken down change nothing here.
    if (type == SIZE_MINIMIZED || !m_parts->flex)
        return;
    m_parts->flex->Resize(cx, cy);
    // The tab row and the pages take the growth; a window smaller than its
    // first size puts them back.
    const int dx = std::max(0, cx - int(m_parts->baseClient.cx));
    // From a base client of 320x324, a size of 420x300 gives dx 100 and dy 0: a page area of
    // (10,37)-(310,277) becomes (10,37)-(410,277). Reckoning from the base each time keeps errors
    // from adding up.
    const int dy = std::max(0, cy - int(m_parts->baseClient.cy));
    if (m_parts->tabs)
        m_parts->tabs->setGeometry(m_parts->baseTabs.adjusted(0, 0, dx, 0));
    CRect area = m_parts->basePageArea;
    area.right += dx;
    area.bottom += dy;
    m_parts->pageArea = area;
    for (CPropertyPage* page : m_pages)
        if (page->GetSafeHwnd())
            page->MoveWindow(area, TRUE);
    PlaceGrip();
    Invalidate(TRUE);
}

void CPropertySheet::OnDestroy()
{
    // Done while the window still has its place and size. A layout exists only if SetUpResizing
    // ran, so a sheet that failed earlier stores nothing.
    if (m_parts->flex && !m_parts->placementKey.IsEmpty())
        CWindowPosStore(m_parts->placementKey).Apply(this, FALSE);
    m_parts->flex.reset();
    m_parts->grip = nullptr;
    // The tab row goes with the window; a modal loop ends as if cancelled.
    m_parts->tabs = nullptr;
    m_parts->header = nullptr;
    // After OK or Cancel m_ended is already set and the result stays as it was.
    if (m_parts->loop && !m_ended)
        EndDialog(IDCANCEL);
    CWnd::OnDestroy();
}

// Acts as a click, through OnCommand, so the pages can still refuse: TRUE says the button was
// pressed, not that the sheet closed. An unknown code, or a button this sheet lacks or has
// disabled, gives FALSE.
BOOL CPropertySheet::PressButton(int button)
{
    const int id = button == PSBTN_OK ? IDOK
        : button == PSBTN_CANCEL      ? IDCANCEL
        : button == PSBTN_APPLYNOW    ? ID_APPLY_NOW
        : button == PSBTN_BACK        ? ID_WIZBACK
        : button == PSBTN_NEXT        ? ID_WIZNEXT
        : button == PSBTN_FINISH      ? ID_WIZFINISH
                                      : 0;
    CWnd* control = id ? GetDlgItem(id) : nullptr;
    if (!control || !control->IsWindowEnabled())
        return FALSE;
    SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), WORD(BN_CLICKED)),
        reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
    return TRUE;
}

BOOL CPropertySheet::Create(CWnd* parent)
{
    m_parent = parent;
    return Build(parent, false);
}

int CPropertySheet::DoModal()
{
    if (m_hWnd || m_parts->loop)
        return -1;
    if (!Build(m_parent, true))
        return -1;
    // A page may have ended the sheet while it was being built. The loop must not start then,
    // since a quit before exec has no effect and the loop would wait on a hidden window.
    if (!m_ended && m_hWnd) {
        QWidget* w = GetWidget();
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        w->raise();
        w->activateWindow();
        QEventLoop loop;
        m_parts->loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_parts->loop = nullptr;
    }
    const int result = m_result;
    // The window is already gone when its destruction was what ended the loop.
    if (m_hWnd)
        DestroyWindow();
    return result;
}

// Does not destroy the window. A modal sheet leaves its loop and DoModal destroys it; a modeless
// one is only hidden, and Create fails until that window is destroyed.
void CPropertySheet::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_parts->loop)
        m_parts->loop->quit();
    else if (m_hWnd)
        ShowWindow(SW_HIDE);
}

// ---------------------------------------------------------------------------
// Resizable sheets

CQvFlexPropertySheet::CQvFlexPropertySheet(
    UINT captionId, const CString& placementKey, CWnd* parent, UINT selectPage)
    : CPropertySheet(captionId, parent, selectPage)
{
    MakeResizable(placementKey);
}

CQvFlexPropertySheet::CQvFlexPropertySheet(
    LPCTSTR caption, const CString& placementKey, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    MakeResizable(placementKey);
}
