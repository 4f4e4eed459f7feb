// The print dialogs over Qt's, and the printers behind printer contexts.
#include "platform/print_dialog.h"

#include "platform/cstring_qt.h"
#include "platform/resources.h"
#include "platform/wnd.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

std::unique_ptr<QPagedPaintDevice> MakeQtPrinter(const PrintSetup& setup, const CString& title)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(ToQString(setup.printerName));
    if (!printer->isValid())
        return nullptr;
    printer->setDocName(ToQString(title));
    printer->setResolution(setup.resolution);
    const QPageSize size(QSizeF(setup.paperWidth / 10.0, setup.paperHeight / 10.0),
        QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const double m = setup.margin / 10.0;
    printer->setPageLayout(
        QPageLayout(size, setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(m, m, m, m), QPageLayout::Millimeter));
    return printer;
}

// The printer's choice as a set-up; a PDF file has no printer name.
void ReadPrinter(const QPrinter& printer, PrintSetup& setup)
{
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    setup.printerName = pdf ? CString() : FromQString(printer.printerName());
    setup.outputFile = FromQString(printer.outputFileName());
    const QPageLayout layout = printer.pageLayout();
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    setup.paperWidth = int(std::lround(paper.width() * 10));
    setup.paperHeight = int(std::lround(paper.height() * 10));
    setup.landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    setup.margin = int(std::lround(std::max({ m.left(), m.top(), m.right(), m.bottom() }) * 10));
    setup.resolution = printer.resolution();
}

} // namespace

void InstallQtPrinters()
{
    SetPrinterDeviceFactory(&MakeQtPrinter);
}

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
    : m_parent(parent)
{
    m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    InstallQtPrinters();
    GetDefaults();
}

BOOL CPrintDialog::GetDefaults()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    m_setup.printerName = info.isNull() ? CString() : FromQString(info.printerName());
    return TRUE;
}

int CPrintDialog::DoModal()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!m_setup.printerName.IsEmpty())
        printer.setPrinterName(ToQString(m_setup.printerName));
    if (m_setup.printerName.IsEmpty() || !printer.isValid()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ToQString(m_setup.outputFile));
    }
    printer.setResolution(m_setup.resolution);
    printer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(m_setup.paperWidth / 10.0, m_setup.paperHeight / 10.0),
                        QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
            m_setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(m_setup.margin / 10.0, m_setup.margin / 10.0, m_setup.margin / 10.0,
                m_setup.margin / 10.0),
            QPageLayout::Millimeter));
    printer.setCopyCount(std::max<int>(1, m_pd.nCopies));

    CWnd* owner = m_parent ? m_parent : CWnd::FromHandle(m_pd.hwndOwner);
    QPrintDialog dialog(
        &printer, owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
    const bool setupOnly = m_pd.Flags & PD_PRINTSETUP;
    if (!setupOnly && !(m_pd.Flags & PD_NOPAGENUMS))
        options |= QAbstractPrintDialog::PrintPageRange;
    if (!setupOnly && !(m_pd.Flags & PD_NOSELECTION))
        options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    dialog.setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
    if (setupOnly)
        dialog.setWindowTitle("Print Setup");
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;

    ReadPrinter(printer, m_setup);
    m_pd.nCopies = WORD(std::clamp(printer.copyCount(), 1, 0xFFFF));
    m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
    if (printer.printRange() == QPrinter::PageRange) {
        m_pd.Flags |= PD_PAGENUMS;
        m_pd.nFromPage = WORD(printer.fromPage());
        m_pd.nToPage = WORD(printer.toPage());
    } else if (printer.printRange() == QPrinter::Selection) {
        m_pd.Flags |= PD_SELECTION;
    }
    return IDOK;
}
