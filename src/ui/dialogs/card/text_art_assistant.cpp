// The Text Art Design Assistant's pages and what Finish makes.
#include "ui/dialogs/card/text_art_assistant.h"

#include "commands/completion/krd_cmd_save.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/dc.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "platform/win_app.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace card {

namespace {

constexpr int kLongestText = 259;
// These three numbers are used both as control ids and as bitmap resource numbers, which lets
// DrawPagePicture and its callers pass one value for the two.
constexpr int kSidePicture = 5348;
constexpr int kPagePicture = 4342;
constexpr int kStylePicture = 4350;
// The order is shared: the list row chosen on the style page indexes kStyleSpacings, so the two
// arrays must keep the same length and order.
constexpr std::array<const char*, 4> kStyles { "Classic", "Modern", "Flashy", "Casual" };
// Text heights by category, in page measure and multiplied by the drawing unit when used. The
// index is the offset of the checked button from IDC_FIRST.
constexpr std::array<double, 4> kCategorySizes { 0.75, 0.5, 0.35, 1.0 };
constexpr std::array<float, 4> kStyleSpacings { 1.0f, 1.3f, 1.6f, 0.9f };
constexpr WORD kPlainTextArt = 1;

// Bitmap resource `bitmap` centred in `rect`, made smaller to fit it.
void DrawCentred(CDC& dc, UINT bitmap, const CRect& rect)
{
    // The background is filled before the checks, so a missing picture still leaves a clean item.
    dc.FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    QImage picture(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(bitmap));
    if (picture.isNull() || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    // Pictures are made smaller but never enlarged, and keep their proportions. Example in a 100
    // by 100 item: a 400 by 200 picture becomes 100 by 50 and starts 25 down, while a 40 by 40 one
    // keeps its size and starts at (30, 30).
    if (picture.width() > rect.Width() || picture.height() > rect.Height())
        picture = picture.scaled(
            rect.Width(), rect.Height(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int w = std::min(picture.width(), rect.Width());
    const int h = std::min(picture.height(), rect.Height());
    CBitmap shown;
    if (!shown.CreateFromImage(picture))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    // The previous bitmap is selected back before the locals go, since a bitmap must not be
    // destroyed while a device context holds it.
    CBitmap* old = memory.SelectObject(&shown);
    dc.BitBlt(rect.left + (rect.Width() - w) / 2, rect.top + (rect.Height() - h) / 2, w, h, &memory,
        0, 0, SRCCOPY);
    memory.SelectObject(old);
}

// The side picture and the page's own picture, drawn for every page.
bool DrawPagePicture(int id, LPDRAWITEMSTRUCT dis, UINT own, int ownId)
{
    // False tells the calling page that the item is not one of its two pictures, and the page then
    // passes it to the base class.
    if (!dis || !dis->pDC || (id != kSidePicture && id != ownId))
        return false;
    DrawCentred(*dis->pDC, id == kSidePicture ? UINT(kSidePicture) : own, CRect(dis->rcItem));
    return true;
}

void SetButtons(CPropertyPage& page, DWORD buttons)
{
    if (CPropertySheet* sheet = page.GetSheet())
        sheet->SetWizardButtons(buttons);
}

} // namespace

// ---------------------------------------------------------------------------

CTextArtAssistCategoryPage::CTextArtAssistCategoryPage(WizardChoices& choices)
    : CPropertyPage(IDD)
    , m_choices(choices)
{
    // The loop relies on the category buttons having consecutive ids. `id` is captured by value,
    // so each handler keeps its own; the offset from IDC_FIRST is the category.
    for (int id = IDC_FIRST; id <= IDC_LAST; ++id)
        OnClicked(id, [this, id] { Show(id - IDC_FIRST); });
}

// A category outside 0 to 3 is brought to the nearest end, so the array is never read out of
// range.
UINT CTextArtAssistCategoryPage::PictureOf(int category)
{
    static constexpr std::array<UINT, 4> kPictures { 4350, 4343, 4344, 4345 };
    return kPictures[std::size_t(std::clamp(category, 0, 3))];
}

BOOL CTextArtAssistCategoryPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The first button and m_shown are set together, so the picture agrees with the checked button
    // from the start.
    CheckRadioButton(IDC_FIRST, IDC_LAST, IDC_FIRST);
    m_shown = 0;
    return TRUE;
}

// Changes only the picture. The choice itself is read from the buttons in OnWizardNext.
// UpdateWindow makes the repaint happen now instead of with the next paint message.
void CTextArtAssistCategoryPage::Show(int category)
{
    m_shown = category;
    if (CWnd* picture = GetDlgItem(IDC_PICTURE)) {
        picture->Invalidate();
        picture->UpdateWindow();
    }
}

BOOL CTextArtAssistCategoryPage::OnSetActive()
{
    SetButtons(*this, PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

// Starts from category 0, which stands if no button is checked, then takes the checked button: the
// third one gives occasion 2. The shared WizardChoices uses `occasion` for the category and
// `design` for the style.
LRESULT CTextArtAssistCategoryPage::OnWizardNext()
{
    m_choices.occasion = 0;
    for (int id = IDC_FIRST; id <= IDC_LAST; ++id)
        if (IsDlgButtonChecked(id))
            m_choices.occasion = id - IDC_FIRST;
    return 0;
}

void CTextArtAssistCategoryPage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (!DrawPagePicture(id, dis, PictureOf(m_shown), IDC_PICTURE))
        CPropertyPage::OnDrawItem(id, dis);
}

// ---------------------------------------------------------------------------

CTextArtAssistStylePage::CTextArtAssistStylePage(WizardChoices& choices)
    : CPropertyPage(IDD)
    , m_choices(choices)
{
}

BOOL CTextArtAssistStylePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST))) {
        list->ResetContent();
        for (const char* style : kStyles)
            list->AddString(style);
        // Selecting the first style means Next has a valid row even if the user never touches the
        // list.
        list->SetCurSel(0);
    }
    return TRUE;
}

BOOL CTextArtAssistStylePage::OnSetActive()
{
    SetButtons(*this, PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

LRESULT CTextArtAssistStylePage::OnWizardNext()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
    // The value is -1 if the list is missing or has no selection. MakeAssistedTextArt clamps it,
    // so that ends up as style 0, "Classic".
    m_choices.design = list ? list->GetCurSel() : -1;
    return 0;
}

void CTextArtAssistStylePage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (!DrawPagePicture(id, dis, kStylePicture, kStylePicture))
        CPropertyPage::OnDrawItem(id, dis);
}

// ---------------------------------------------------------------------------

CTextArtAssistTextPage::CTextArtAssistTextPage(WizardChoices& choices)
    : CPropertyPage(IDD)
    , m_choices(choices)
{
}

BOOL CTextArtAssistTextPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The text belongs to one run of the dialog; it is filled again when the user leaves this page
    // with Next.
    m_choices.message.clear();
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_TEXT)))
        edit->LimitText(kLongestText);
    return TRUE;
}

BOOL CTextArtAssistTextPage::OnSetActive()
{
    SetButtons(*this, PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

// Takes the text when the page is left, because the finish page has no field of its own. The limit
// on the edit control covers typing only, so the length is cut again here. An empty text is let
// through, and MakeAssistedTextArt then makes nothing.
LRESULT CTextArtAssistTextPage::OnWizardNext()
{
    CString text;
    GetDlgItemText(IDC_TEXT, text);
    m_choices.message = text.GetString();
    if (m_choices.message.size() > std::size_t(kLongestText))
        m_choices.message.resize(std::size_t(kLongestText));
    return 0;
}

void CTextArtAssistTextPage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (!DrawPagePicture(id, dis, kPagePicture, kPagePicture))
        CPropertyPage::OnDrawItem(id, dis);
}

// ---------------------------------------------------------------------------

CTextArtAssistFinishPage::CTextArtAssistFinishPage(WizardChoices& choices)
    : CPropertyPage(IDD)
    , m_choices(choices)
{
}

BOOL CTextArtAssistFinishPage::OnSetActive()
{
    SetButtons(*this, PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
}

// Only marks the choices as complete; the earlier pages have stored their parts on Next. The flag
// is what tells Finish from Cancel later.
BOOL CTextArtAssistFinishPage::OnWizardFinish()
{
    m_choices.finished = true;
    return TRUE;
}

void CTextArtAssistFinishPage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (!DrawPagePicture(id, dis, kPagePicture, kPagePicture))
        CPropertyPage::OnDrawItem(id, dis);
}

// ---------------------------------------------------------------------------

void MakeAssistedTextArt(CKrdDoc& document, const WizardChoices& choices)
{
    // Both ways of making nothing end here, a cancelled assistant and an empty text, before any
    // setting or the drawing is touched.
    if (!choices.finished || choices.message.empty())
        return;
    const double unit = document.GetDrawingUnit();
    // Clamping keeps the table lookups in range whatever the pages stored, -1 included.
    const std::size_t category = std::size_t(std::clamp(choices.occasion, 0, 3));
    const std::size_t style = std::size_t(std::clamp(choices.design, 0, 3));
    // Must come before SetTextSize, so that the user's own text size is the one kept and put back
    // on return.
    TextSettingsScope settings;
    // Category 2, for example, gives letters of 0.35 times the drawing unit.
    GetAppContext().SetTextSize(kCategorySizes[category] * unit);
    // The text goes at the middle of the page, converted to drawing units: on a page of 4.25 by
    // 5.5 the point is (2.125, 2.75) times the unit.
    std::vector<CPoint3D> points { CPoint3D(
        document.GetPageWidth() / 2 * unit, document.GetPageHeight() / 2 * unit, 0) };
    // The style acts through the character spacing alone, the last argument: "Flashy" spreads the
    // letters to 1.6 and "Casual" draws them together to 0.9.
    CKrdCmdSave(&document).SaveTextCommand(
        points, 1, choices.message, kPlainTextArt, 0, 0, kStyleSpacings[style]);
    document.DeselectAll(1);
    for (CViewPort* view : document.GetViews())
        ViewPortOf(view).RedrawAllAndFeedback();
}

void RunTextArtAssistant(CKrdDoc& document)
{
    // The pages hold references to `choices`, so it is declared before them and outlives them.
    WizardChoices choices;
    CTextArtAssistCategoryPage category(choices);
    CTextArtAssistStylePage style(choices);
    CTextArtAssistTextPage text(choices);
    CTextArtAssistFinishPage finish(choices);
    int result = 0;
    {
        CPropertySheet sheet("Text Art Design Assistant", AfxGetMainWnd());
        sheet.m_psh.dwFlags |= PSH_WIZARD97 | PSH_NOAPPLYNOW;
        // The four pages are fixed and go in the order they are shown. Each stores its part when
        // left, so this order also ensures the choices are filled before Finish can be pressed.
        for (CPropertyPage* page :
            std::initializer_list<CPropertyPage*> { &category, &style, &text, &finish })
            sheet.AddPage(page);
        CFrameContext& frame = GetFrameContext();
        const BOOL modal = frame.SetModalActive(TRUE);
        result = sheet.DoModal();
        // Restores the state found on entry instead of forcing it off, which matters if a modal
        // state was already active.
        frame.SetModalActive(modal);
    }
    if (result == -1) {
        AfxMessageBox(
            "The Text Art Design Assistant could not be shown.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Called after Cancel too; `finished` is then still false and the function returns without a
    // change.
    MakeAssistedTextArt(document, choices);
}

} // namespace card
