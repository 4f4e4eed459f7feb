// The card Page Setup dialog and the Page Setup command.
#include "ui/dialogs/card/card_page_setup_dlg.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/draw_3d_frame.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "ui/framework/kd_bitmap_bar.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr float kLargestSide = 1000000.0f;

// With 0.5 added this rounds to the nearest pixel on both sides of zero: -2.7 becomes -2.2 and
// then -3, where a plain cast would give -2.
int Floor(double value)
{
    return int(std::floor(value));
}

} // namespace

CCardPageSetupDlg::CCardPageSetupDlg(int documentKind, CWnd* parent)
    : CDialog(IDD, parent)
    , m_documentKind(documentKind)
{
    OnNotification(IDC_SIZE, CBN_SELENDOK, [this] { OnSizeChosen(); });
    OnClicked(IDC_PORTRAIT, [this] { OnOrientation(1); });
    OnClicked(IDC_LANDSCAPE, [this] { OnOrientation(2); });
    // A change counts as typing only when the dialog is not filling the fields itself, which
    // `m_loading` tells. Once set, the flag stays until the size is taken.
    OnNotification(IDC_WIDTH, EN_CHANGE, [this] { m_widthTyped = m_widthTyped || !m_loading; });
    OnNotification(IDC_HEIGHT, EN_CHANGE, [this] { m_heightTyped = m_heightTyped || !m_loading; });
    // The flag is cleared as it is read, so an edit is taken once, and leaving an untouched field
    // does not match the size again.
    OnNotification(IDC_WIDTH, EN_KILLFOCUS, [this] {
        if (std::exchange(m_widthTyped, false))
            TakeTypedSize();
    });
    OnNotification(IDC_HEIGHT, EN_KILLFOCUS, [this] {
        if (std::exchange(m_heightTyped, false))
            TakeTypedSize();
    });
}

BOOL CCardPageSetupDlg::OnInitDialog()
{
    // Set before the base class runs, since filling the fields there raises the same change
    // notifications as typing.
    m_loading = true;
    CDialog::OnInitDialog();
    const int orientation = m_page.orientation == 2 ? 2 : 1;
    CheckRadioButton(IDC_PORTRAIT, IDC_LANDSCAPE, orientation == 2 ? IDC_LANDSCAPE : IDC_PORTRAIT);
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SIZE))) {
        list->ResetContent();
        for (int kind = 0; kind < card::kListedKinds; ++kind)
            list->AddString(card::KindText(kind));
    }
    m_page.kind = m_documentKind;
    m_page.selection = card::EntryOfKind(m_documentKind);
    // A kind that is not listed gives -1, which leaves the list with nothing selected.
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SIZE)))
        list->SetCurSel(m_page.selection);
    // The orientation's handler runs once the list shows the kind: a
    // printer sheet or a side-fold card takes the sheet as it lies.
    OnOrientation(orientation);
    UpdateData(FALSE);
    m_loading = false;
    // The fields now hold the dialog's own values, so no edit is pending when the user starts.
    m_widthTyped = m_heightTyped = false;
    return TRUE;
}

// Each range check directly follows its own field's transfer, because a failed check reports on
// the control exchanged last. Zero is accepted as a size.
void CCardPageSetupDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_HEIGHT, m_page.height);
    DDV_MinMaxFloat(dx, m_page.height, 0.0f, kLargestSide);
    DDX_Text(dx, IDC_WIDTH, m_page.width);
    DDV_MinMaxFloat(dx, m_page.width, 0.0f, kLargestSide);
}

void CCardPageSetupDlg::OnSizeChosen()
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SIZE));
    // With nothing selected, ChooseEntry gets -1: the page takes the sheet's size and keeps its
    // kind.
    card::ChooseEntry(m_page, list ? list->GetCurSel() : -1);
    m_loading = true;
    UpdateData(FALSE);
    m_loading = false;
    RedrawPreview();
}

// Takes the selection from the list, so the list must already show the right entry when this is
// called, also from OnInitDialog.
void CCardPageSetupDlg::OnOrientation(int orientation)
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SIZE));
    m_page.selection = list ? list->GetCurSel() : m_page.selection;
    card::ChooseOrientation(m_page, orientation);
    // The earlier state is put back rather than false, because OnInitDialog calls this while it is
    // still loading.
    const bool wasLoading = std::exchange(m_loading, true);
    UpdateData(FALSE);
    m_loading = wasLoading;
    if (CWnd* picture = GetDlgItem(IDC_PICTURE)) {
        // The orientation picture is repainted at once; the preview is only marked and follows
        // with the next paint.
        picture->Invalidate();
        picture->UpdateWindow();
    }
    RedrawPreview();
}

BOOL CCardPageSetupDlg::TakeTypedSize()
{
    // The exchange writes straight into `m_page`, so the page is copied first, then put back, and
    // the typed size goes through TypeSize together with the entry and kind.
    const card::CardPage before = m_page;
    if (!UpdateData(TRUE))
        return FALSE;
    // The fields hold what was typed; the entry and the kind follow it.
    const float width = m_page.width, height = m_page.height;
    m_page = before;
    card::TypeSize(m_page, width, height);
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SIZE)))
        list->SetCurSel(m_page.selection);
    RedrawPreview();
    return TRUE;
}

void CCardPageSetupDlg::OnOK()
{
    // Enter typed in a field leaves it only as the dialog closes: what it
    // holds is taken as a typed size all the same.
    if (std::exchange(m_widthTyped, false) | std::exchange(m_heightTyped, false)) {
        // The single | in the test above evaluates both sides, so both flags are cleared even when
        // the first was set. A field that fails its check keeps the dialog open.
        if (!TakeTypedSize())
            return;
    }
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CCardPageSetupDlg::RedrawPreview()
{
    if (CWnd* preview = GetDlgItem(IDC_PREVIEW))
        preview->Invalidate();
}

void CCardPageSetupDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (!dis || !dis->pDC || (id != IDC_PREVIEW && id != IDC_PICTURE)) {
        CDialog::OnDrawItem(id, dis);
        return;
    }
    CDC& dc = *dis->pDC;
    const CRect rect(dis->rcItem);
    if (id == IDC_PICTURE) {
        // The page as it lies, centred in the control.
        dc.FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
        const int bitmap = m_page.orientation == 2 ? kLandscapeBitmap : kPortraitBitmap;
        const QImage picture(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(bitmap));
        // Limits the picture to the control; a smaller one keeps its size and is centred by the
        // offsets below.
        const int w = std::min(picture.width(), rect.Width());
        const int h = std::min(picture.height(), rect.Height());
        DrawPlainPicture(&dc, bitmap, rect.left + (rect.Width() - w) / 2,
            rect.top + (rect.Height() - h) / 2, w, h);
        return;
    }
    DrawPreview(dc, rect);
}

void CCardPageSetupDlg::DrawPreview(CDC& dc, const CRect& rect) const
{
    // Ten pixels an inch, the sheet centred.
    const int cx = rect.left + rect.Width() / 2, cy = rect.top + rect.Height() / 2;
    const COLORREF paper = GetAppContext().GetPaperColor();
    dc.FillSolidRect(&rect, paper);

    CPen sheetPen(PS_SOLID, 1, 0x02000000);
    CBrush sheetBrush(0x02C0C0C0);
    CPen* oldPen = dc.SelectObject(&sheetPen);
    CBrush* oldBrush = dc.SelectObject(&sheetBrush);
    const float sw = m_page.sheetWidth, sh = m_page.sheetHeight;
    // Five pixels an inch to either side of the centre make ten in all: a sheet 8.5 inches wide
    // runs from 42 pixels left of it to 43 right, 85 pixels.
    dc.Rectangle(Floor(cx - 5.0 * sw + 0.5), Floor(cy - 5.0 * sh + 0.5), Floor(cx + 5.0 * sw + 0.5),
        Floor(cy + 5.0 * sh + 0.5));

    // Each channel is turned over, so white paper gets a black page outline and black paper a
    // white one.
    const COLORREF inverse = PaletteColor(
        BYTE(255 - GetRValue(paper)), BYTE(255 - GetGValue(paper)), BYTE(255 - GetBValue(paper)));
    CPen pagePen(PS_SOLID, 1, inverse);
    CBrush pageBrush(paper);
    dc.SelectObject(&pagePen);
    dc.SelectObject(&pageBrush);
    // The cast drops fractions: 4.25 inches become 42 pixels, not 43.
    const int a = int(10.0f * m_page.width), b = int(10.0f * m_page.height);
    if (m_page.selection >= card::kSideFold) {
        // The card in the sheet's lower-right quarter, its front folded
        // over it.
        dc.Rectangle(cx, cy, cx + a, cy + b);
        // The front's free edge is 5 pixels narrower and 5 lower than the card's, which makes it
        // look half open. A 42 x 55 card has its front's right edge from (37, 5) to (37, 60),
        // counted from the centre.
        const POINT front[4]
            = { { cx, cy }, { cx + a - 5, cy + 5 }, { cx + a - 5, cy + b + 5 }, { cx, cy + b } };
        dc.Polygon(front, 4);
    } else {
        const int x = cx - a / 2, y = cy - b / 2;
        dc.Rectangle(x, y, x + a, y + b);
        // A thick line along the bottom and right edges, begun 3 pixels in from the corners, makes
        // the flat page look raised.
        CPen shadow(PS_SOLID, 3, RGB(0, 0, 0));
        dc.SelectObject(&shadow);
        dc.MoveTo(x + 3, y + b + 1);
        dc.LineTo(x + a + 1, y + b + 1);
        dc.LineTo(x + a + 1, y + 3);
        // `shadow` is destroyed at the end of this block, and a pen must not be deleted while it
        // is selected in the DC.
        dc.SelectObject(&pagePen);
    }
    // The caller's pen and brush go back before the local ones are destroyed on return.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    // Drawn last, so the frame lies over a sheet or page that reaches the control's edge.
    Draw3DFrame(&dc, rect.left, rect.top, rect.right, rect.bottom, 0, -2);
}

// Fills the dialog's page from the document and the printer, and writes it back only on OK; after
// any other result the document is as it was.
int RunCardPageSetup(CKrdDoc& document)
{
    CCardPageSetupDlg dialog(document.GetPageLayoutKind());
    card::CardPage& page = dialog.m_page;
    // For a printer sheet or a side-fold card this size is replaced from the sheet as the dialog
    // opens; the other kinds keep it.
    page.width = float(document.GetPageWidth());
    page.height = float(document.GetPageHeight());
    page.orientation = document.GetPaperOrientation() == 2 ? 2 : 1;
    double paperWidth = 8.5, paperHeight = 11.0;
    GetAppContext().GetPrinterPaperSize(&paperWidth, &paperHeight);
    page.sheetWidth = float(paperWidth);
    page.sheetHeight = float(paperHeight);
    // The paper size is taken as upright, so 8.5 x 11 becomes 11 x 8.5 for landscape.
    // ChooseOrientation then finds the sheet lying right and leaves it.
    if (page.orientation == 2)
        std::swap(page.sheetWidth, page.sheetHeight);

    CFrameContext& frame = GetFrameContext();
    // The earlier state is kept and restored after the dialog, so a command run while another
    // modal state is active does not end that one.
    const BOOL modal = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    frame.SetModalActive(modal);
    if (result != IDOK)
        return result;
    document.SetPaperOrientation(page.orientation);
    document.SetPageLayoutKind(page.kind);
    document.SetPageSize(page.width, page.height);
    // The views are redrawn after orientation, kind and size are all set, so none is painted with
    // a half-changed page.
    for (CViewPort* view : document.GetViews())
        ViewPortOf(view).RedrawAllAndFeedback();
    return result;
}
