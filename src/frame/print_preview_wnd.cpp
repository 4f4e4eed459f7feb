/*
 * Shows the pages of the current print job in a dialog by running the view's own print drawing
 * against an in-memory sheet. Every page change goes through ShowPage, which clamps the number,
 * has RenderPage fill m_image, then updates the page line, the buttons and the picture control.
 * That control's repaint arrives in OnDrawItem, which scales the finished image and draws nothing
 * of the document itself. The job and the printing flag belong to the application context, so
 * RenderPage borrows the flag and puts it back.
 */
#include "frame/print_preview_wnd.h"

#include "context/app_context.h"
#include "document/print_settings.h"
#include "platform/dc.h"
#include "platform/dialog_controls.h"
#include "platform/printer_selection.h"
#include "view/krd_view.h"

#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPrevious = 100;
constexpr int kNext = 101;
constexpr int kPageLine = 102;
constexpr int kPage = 103;
// Dots per inch of the preview's sheet.
constexpr int kPreviewDpi = 96;

} // namespace

CPrintPreviewWnd::CPrintPreviewWnd(CKrdView* view, CWnd* parent)
    : CDialog("PRINTPREVIEW", parent)
    , m_view(view)
{
}

int CPrintPreviewWnd::GetPageCount() const
{
    const PrintJobState* job = GetAppContext().GetPrintJob();
    return job ? std::max(1, job->panelsAcross) * std::max(1, job->panelsDown) : 1;
}

BOOL CPrintPreviewWnd::OnInitDialog()
{
    CDialog::OnInitDialog();
    OnClicked(kPrevious, [this] { ShowPage(m_page - 1); });
    OnClicked(kNext, [this] { ShowPage(m_page + 1); });
    const PrintJobState* job = GetAppContext().GetPrintJob();
    // Panels count row by row: with 3 across, row 2 column 1 opens page (2 - 1) * 3 + 1 = 4, which
    // RenderPage turns back into column 1, row 2.
    const int first = job ? (std::max(1, job->chosenRow) - 1) * std::max(1, job->panelsAcross)
            + std::max(1, job->chosenColumn)
                          : 1;
    ShowPage(first);
    return TRUE;
}

void CPrintPreviewWnd::ShowPage(int page)
{
    // The button handlers pass m_page - 1 and m_page + 1 unchecked and rely on this clamp.
    m_page = std::clamp(page, 1, GetPageCount());
    RenderPage();
    char line[64];
    std::snprintf(line, sizeof line, "Page %d of %d", m_page, GetPageCount());
    SetDlgItemText(kPageLine, CString(line));
    if (CWnd* previous = GetDlgItem(kPrevious))
        previous->EnableWindow(m_page > 1);
    if (CWnd* next = GetDlgItem(kNext))
        next->EnableWindow(m_page < GetPageCount());
    if (CWnd* shown = GetDlgItem(kPage))
        shown->Invalidate(FALSE);
}

void CPrintPreviewWnd::RenderPage()
{
    CAppContext& app = GetAppContext();
    const PrintJobState* job = app.GetPrintJob();
    if (!m_view || !job)
        return;
    // The printer's own context gives the paper and its border; the sheet
    // is then drawn at the preview's resolution.
    CDC printer;
    // Returning here keeps the image of the page drawn before, or a null one that OnDrawItem
    // leaves to the base class.
    if (!app.CreateCurrentPrinterDC(printer, CString()))
        return;
    PrintSetup setup;
    const int dpi = std::max(1, printer.GetDeviceCaps(LOGPIXELSX));
    setup.printerName.Empty();
    // Device pixels become tenths of a millimetre: 4961 pixels at 600 dpi give 2100, and the image
    // below is then 2100 * 96 / 254 = 793 pixels wide.
    setup.paperWidth = int(printer.GetDeviceCaps(PHYSICALWIDTH) * 254.0 / dpi + 0.5);
    setup.paperHeight = int(printer.GetDeviceCaps(PHYSICALHEIGHT) * 254.0 / dpi + 0.5);
    setup.margin = int(printer.GetDeviceCaps(PHYSICALOFFSETX) * 254.0 / dpi + 0.5);
    setup.landscape = false;
    setup.resolution = kPreviewDpi;
    const int columns = std::max(1, job->panelsAcross);
    const int column = (m_page - 1) % columns + 1;
    const int row = (m_page - 1) / columns + 1;
    m_image = QImage(std::max(1, setup.paperWidth * kPreviewDpi / 254),
        std::max(1, setup.paperHeight * kPreviewDpi / 254), QImage::Format_RGB32);
    m_image.fill(Qt::white);
    CDC page;
    // The context draws into m_image through this pointer, so the image must not be replaced until
    // the document has ended.
    if (!page.CreatePreviewDC(setup, &m_image) || page.StartDoc("Print Preview") == SP_ERROR)
        return;
    page.StartPage();
    // The flag is application-wide, so its former value returns as soon as the panel is drawn.
    const BOOL wasPrinting = app.IsPrinting();
    app.SetPrinting(1);
    m_view->DrawPrintPanel(&page, column, row);
    app.SetPrinting(wasPrinting);
    page.EndPage();
    page.EndDoc();
}

void CPrintPreviewWnd::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != kPage || !dis || !dis->pDC || m_image.isNull()) {
        CDialog::OnDrawItem(id, dis);
        return;
    }
    const CRect area(dis->rcItem);
    CBrush grey(RGB(128, 128, 128));
    dis->pDC->FillRect(area, &grey);
    // The sheet as large as the area allows, in the middle.
    const QSize fitted
        = m_image.size().scaled(area.Width() - 8, area.Height() - 8, Qt::KeepAspectRatio);
    const QImage shown = m_image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    if (QImage* target = dis->pDC->GetImage()) {
        QPainter painter(target);
        painter.drawImage(area.left + (area.Width() - fitted.width()) / 2,
            area.top + (area.Height() - fitted.height()) / 2, shown);
    }
}
