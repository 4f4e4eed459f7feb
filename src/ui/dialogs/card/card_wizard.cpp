// The pages of the greeting card and certificate wizard and the command
// that runs it.
#include "ui/dialogs/card/card_wizard.h"

#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "geometry/draw_3d_frame.h"
#include "platform/dc.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "platform/win_app.h"
#include "ui/controls/picture_list.h"

#include <QImage>
#include <QListWidget>

#include <algorithm>
#include <iterator>

namespace card {

namespace {

// The texts are read with room for 259 characters.
constexpr int kLongestText = 259;

// The picture of bitmap resource `bitmap` stretched into `rect`.
void DrawStretched(CDC& dc, UINT bitmap, const CRect& rect)
{
    // The bitmaps are reached as Qt resources under their number, so bitmap 11184 is read from
    // ":/tessaly/bitmaps/11184.png". A missing picture or an empty rectangle draws nothing, which
    // is why callers fill the background first.
    const QImage picture(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(bitmap));
    if (picture.isNull() || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    CBitmap shown;
    if (!shown.CreateFromImage(picture.scaled(
            rect.Width(), rect.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    // A bitmap must not be destroyed while it is selected into a device context, so the old one
    // goes back in before `shown` and `memory` are left.
    CBitmap* old = memory.SelectObject(&shown);
    dc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

// Reads a control's text and cuts it to kLongestText bytes. LimitText on the edit fields restricts
// only typing, so the length is enforced again here, where the value is taken.
std::string ItemText(CWnd& page, int id)
{
    CString text;
    page.GetDlgItemText(id, text);
    std::string value = text.GetString();
    if (value.size() > std::size_t(kLongestText))
        value.resize(std::size_t(kLongestText));
    return value;
}

} // namespace

// ---------------------------------------------------------------------------
// Picture lists

WizardListPage::WizardListPage(UINT templateId, WizardChoices& choices, int cell)
    : CPropertyPage(templateId)
    , m_choices(choices)
    , m_cell(cell)
{
}

// Swaps the template's list for a thumbnail list. The new widget gets the same parent as the
// placeholder, so the placeholder's geometry can be used unchanged. Without a placeholder m_list
// stays null, Fill does nothing and GetSelection answers -1.
BOOL WizardListPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The list of pictures stands where the template's list is.
    CWnd* place = GetDlgItem(IDC_LIST);
    QWidget* placeWidget = place ? place->GetWidget() : nullptr;
    if (placeWidget) {
        auto* list = new CThumbnailListCtrl(QSize(m_cell, m_cell), placeWidget->parentWidget());
        list->setObjectName("WizardList");
        list->setGeometry(placeWidget->geometry());
        place->ShowWindow(SW_HIDE);
        list->show();
        m_list = list;
    }
    // Fill calls the virtual Items, so it has to wait until the list exists and the derived page
    // is fully constructed.
    Fill();
    return TRUE;
}

// The cast holds because OnInitDialog is the one place that sets m_list, and it stores a
// CThumbnailListCtrl. The QPointer turns null by itself when Qt destroys the widget.
CThumbnailListCtrl* WizardListPage::GetList() const
{
    return static_cast<CThumbnailListCtrl*>(m_list.data());
}

// The row number doubles as the stored choice: the pages put it straight into kind, occasion or
// design, so the order of Items is part of the data.
int WizardListPage::GetSelection() const
{
    return m_list ? m_list->currentRow() : -1;
}

// Rebuilds the list from Items, which may differ from one call to the next. The first row is
// selected afterwards, so a filled list has a choice even if the user touches nothing, while an
// empty one leaves the selection at -1.
void WizardListPage::Fill()
{
    CThumbnailListCtrl* list = GetList();
    if (!list)
        return;
    list->RemoveAll();
    int position = 0;
    for (const Item& item : Items()) {
        list->AddResourceItem(item.label, position, item.bitmap);
        ++position;
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
}

// ---------------------------------------------------------------------------
// The kind

CWizardKindPage::CWizardKindPage(WizardChoices& choices, std::vector<CPropertyPage*> cardPages,
    std::vector<CPropertyPage*> certificatePages)
    : WizardListPage(IDD, choices, 100)
    , m_cardPages(std::move(cardPages))
    , m_certificatePages(std::move(certificatePages))
{
    // The page vectors hold plain pointers. The pages belong to RunWizardCommand and must outlive
    // the sheet. The check box is stored at once when clicked, so the setting stays changed even
    // if the wizard is then cancelled.
    OnClicked(IDC_SHOW, [this] { TakeShowSetting(); });
}

// Row 0 is kind 0 and row 1 is kind 1, the values that Accept and BuildWizardDrawing test.
std::vector<WizardListPage::Item> CWizardKindPage::Items() const
{
    return { { "Greeting Card", 11190 }, { "Certificate", 11192 } };
}

BOOL CWizardKindPage::OnInitDialog()
{
    WizardListPage::OnInitDialog();
    CheckDlgButton(IDC_SHOW, GetFrameContext().GetShowWizard() ? BST_CHECKED : BST_UNCHECKED);
    if (CThumbnailListCtrl* list = GetList()) {
        // A click on an item shows its preview; the keyboard does not.
        QObject::connect(list, &QListWidget::itemClicked, list, [this](QListWidgetItem* item) {
            if (!GetList() || !item)
                return;
            // The previewed row is kept apart from the selection: moving with the arrow keys
            // changes what GetSelection returns but not m_previewed.
            m_previewed = GetList()->row(item);
            if (CWnd* preview = GetDlgItem(IDC_PREVIEW))
                preview->Invalidate();
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list, [this] { Accept(); });
    }
    return TRUE;
}

// The sheet has one set of buttons for its pages, so each page sets its own when it comes up.
// Nothing lies before this page, hence no Back.
BOOL CWizardKindPage::OnSetActive()
{
    if (CPropertySheet* sheet = GetSheet())
        sheet->SetWizardButtons(PSWIZB_NEXT);
    return WizardListPage::OnSetActive();
}

BOOL CWizardKindPage::OnKillActive()
{
    TakeShowSetting();
    return WizardListPage::OnKillActive();
}

void CWizardKindPage::TakeShowSetting()
{
    GetFrameContext().SetShowWizard(IsDlgButtonChecked(IDC_SHOW) ? TRUE : FALSE);
}

// Records the selected kind and rebuilds the sheet behind this page. It may run many times in one
// session, for instance after Back, so it starts from a sheet holding just this page. Example: a
// user who took the card path has four pages; choosing the certificate instead removes three and
// adds two, leaving three.
bool CWizardKindPage::Accept()
{
    m_choices.kind = GetSelection();
    CPropertySheet* sheet = GetSheet();
    if (sheet) {
        // The pages a choice made before go; those of this one follow.
        while (sheet->GetPageCount() > 1)
            sheet->RemovePage(sheet->GetPageCount() - 1);
        const std::vector<CPropertyPage*>* pages = m_choices.kind == 0 ? &m_cardPages
            : m_choices.kind == 1                                      ? &m_certificatePages
                                                                       : nullptr;
        if (pages)
            for (CPropertyPage* page : *pages)
                sheet->AddPage(page);
    }
    TakeShowSetting();
    return m_choices.kind == 0 || m_choices.kind == 1;
}

// By the property sheet convention 0 goes on to the next page and -1 stays. Accept has to run
// first, because until then there may be no next page to go to.
LRESULT CWizardKindPage::OnWizardNext()
{
    return Accept() ? 0 : -1;
}

void CWizardKindPage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != IDC_PREVIEW || !dis || !dis->pDC) {
        WizardListPage::OnDrawItem(id, dis);
        return;
    }
    CDC& dc = *dis->pDC;
    const CRect rect(dis->rcItem);
    // The background covers the whole item, so a missing picture leaves a plain face. The picture
    // is inset by 1 at the left and top and by 2 at the right and bottom: an item 100 wide gets a
    // picture 97 wide. The frame is drawn last, on top.
    dc.FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    DrawStretched(dc, m_previewed == 1 ? kCertificatePreview : kCardPreview,
        CRect(rect.left + 1, rect.top + 1, rect.right - 2, rect.bottom - 2));
    Draw3DFrame(&dc, rect.left, rect.top, rect.right, rect.bottom, 0, -2);
}

// ---------------------------------------------------------------------------
// Occasions and designs

CWizardOccasionPage::CWizardOccasionPage(WizardChoices& choices)
    : WizardListPage(IDD, choices, 100)
{
}

// The row becomes WizardChoices::occasion, which selects the case in CWizardDesignPage::Items and
// the first column of kCards. Example: "Romantic" is row 5, whose only design is "Poem", found in
// the card table as occasion 5, design 0. Reordering the rows means changing all three places.
std::vector<WizardListPage::Item> CWizardOccasionPage::Items() const
{
    return { { "Birthday", 11193 }, { "Announcement", 11194 }, { "Congratulations", 11195 },
        { "Special Day", 11196 }, { "Sympathy", 11197 }, { "Romantic", 11198 } };
}

// The list is filled anew whenever the page comes up, so returning with Back selects the first
// occasion again.
BOOL CWizardOccasionPage::OnSetActive()
{
    if (CPropertySheet* sheet = GetSheet())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    Fill();
    return WizardListPage::OnSetActive();
}

LRESULT CWizardOccasionPage::OnWizardNext()
{
    m_choices.occasion = GetSelection();
    return 0;
}

CWizardDesignPage::CWizardDesignPage(UINT templateId, WizardChoices& choices)
    : WizardListPage(templateId, choices, templateId == kCardDesigns ? 130 : 100)
{
}

// One class serves both kinds, told apart by the template id in m_nIDHelp. For cards the rows
// depend on the occasion already stored by the page before, and each row number must match the
// design column of kCards, or for certificates the index into kCertificates. An occasion outside 0
// to 5 gives an empty list and so design -1.
std::vector<WizardListPage::Item> CWizardDesignPage::Items() const
{
    if (m_nIDHelp != kCardDesigns)
        return { { "Good Idea!", 11219 }, { "First Place!", 11220 } };
    switch (m_choices.occasion) {
    case 0:
        return { { "Cake in Suitcase", 11200 }, { "Alphabet", 11199 },
            { "Gift and Balloon", 11201 }, { "Jack-in-the-box", 11202 } };
    case 1:
        return { { "It's a boy!", 11207 }, { "It's a girl!", 11208 }, { "We've moved!", 11209 },
            { "We are engaged!", 11210 } };
    case 2:
        return { { "Wedding", 11211 }, { "Graduation", 11213 }, { "Fireworks", 11216 } };
    case 3:
        return { { "Mother's Day", 11217 }, { "Father's Day", 11218 } };
    case 4:
        return { { "In Sympathy", 11214 } };
    case 5:
        return { { "Poem", 11212 } };
    default:
        return {};
    }
}

BOOL CWizardDesignPage::OnSetActive()
{
    if (CPropertySheet* sheet = GetSheet())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    // Filling here and not just in OnInitDialog is what makes the designs follow the occasion: the
    // user can go back and pick another, and the page is already initialised when it is shown
    // again.
    Fill();
    return WizardListPage::OnSetActive();
}

LRESULT CWizardDesignPage::OnWizardNext()
{
    m_choices.design = GetSelection();
    return 0;
}

// ---------------------------------------------------------------------------
// The texts

CWizardMessagePage::CWizardMessagePage(UINT templateId, WizardChoices& choices)
    : CPropertyPage(templateId)
    , m_choices(choices)
{
}

BOOL CWizardMessagePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_choices.message.clear();
    // The casts leave out a field the template does not have or that is no edit control.
    for (int id : { IDC_MESSAGE, IDC_SECOND })
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id)))
            edit->LimitText(kLongestText);
    return TRUE;
}

BOOL CWizardMessagePage::OnSetActive()
{
    if (CPropertySheet* sheet = GetSheet())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
}

// This is the one place in the wizard that sets `finished`. RunWizardCommand looks at that flag
// before it touches the drawing, so both texts must be stored by the time it is set. Returning
// TRUE lets the sheet close.
BOOL CWizardMessagePage::OnWizardFinish()
{
    m_choices.message = ItemText(*this, IDC_MESSAGE);
    m_choices.secondText = ItemText(*this, IDC_SECOND);
    m_choices.finished = true;
    return TRUE;
}

void CWizardMessagePage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != IDC_PICTURE || !dis || !dis->pDC) {
        CPropertyPage::OnDrawItem(id, dis);
        return;
    }
    const CRect rect(dis->rcItem);
    dis->pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    // The number 11204 serves both as the control's id and as the bitmap resource, so card and
    // certificate pages show the same picture.
    DrawStretched(*dis->pDC, UINT(IDC_PICTURE), rect);
}

// ---------------------------------------------------------------------------
// The command

void RunWizardCommand(CKrdDoc& document)
{
    // The choices come first because the pages keep references to them, and the kind page comes
    // last because it takes pointers to the others. Being locals of this function, they are all
    // destroyed after the sheet.
    WizardChoices choices;
    CWizardOccasionPage occasions(choices);
    CWizardDesignPage cardDesigns(CWizardDesignPage::kCardDesigns, choices);
    CWizardMessagePage cardMessage(CWizardMessagePage::kCardMessage, choices);
    CWizardDesignPage certificates(CWizardDesignPage::kCertificateDesigns, choices);
    CWizardMessagePage certificateMessage(CWizardMessagePage::kCertificateMessage, choices);
    CWizardKindPage kinds(choices, { &occasions, &cardDesigns, &cardMessage },
        { &certificates, &certificateMessage });

    int result = 0;
    {
        // The inner block ends the sheet before a message is shown or the drawing is built.
        CPropertySheet sheet("Tessaly Wizard", AfxGetMainWnd());
        sheet.m_psh.dwFlags |= PSH_WIZARD97 | PSH_NOAPPLYNOW;
        sheet.m_psh.dwFlags &= ~PSH_HASHELP;
        // Only the kind page goes in now; its Accept adds the rest once the kind is known.
        sheet.AddPage(&kinds);
        CFrameContext& frame = GetFrameContext();
        // The earlier modal state is kept and put back, not simply cleared, so a call made while
        // another modal state was active leaves that one standing.
        const BOOL modal = frame.SetModalActive(TRUE);
        result = sheet.DoModal();
        frame.SetModalActive(modal);
    }
    if (result == -1) {
        AfxMessageBox("The wizard could not be shown.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (choices.finished)
        BuildWizardDrawing(document, choices);
}

} // namespace card
