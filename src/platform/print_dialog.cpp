// The print dialogs over Qt's, and the printers behind printer contexts.
#include "platform/print_dialog.h"

#include "platform/cstring_qt.h"
#include "platform/resources.h"
#include "platform/wnd.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeF>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Turns a PrintSetup into a Qt printer for printer contexts, and lets the user edit one through
// two dialogs. CPrintDialog keeps the set-up in m_setup and the pages, copies and flags in m_pd.
// DoModal either hands m_setup to RunPageSetup or loads it into a QPrinter, shows Qt's dialog and
// reads the result back with ReadPrinter. Both paths write their results only after OK, so Cancel
// keeps the earlier choice. An empty printer name in the set-up stands for a PDF file, and lengths
// are in tenths of a millimetre.
std::unique_ptr<QPagedPaintDevice> MakeQtPrinter(const PrintSetup& setup, const CString& title)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(ToQString(setup.printerName));
    if (!printer->isValid())
        return nullptr;
    printer->setDocName(ToQString(title));
    printer->setResolution(setup.resolution);
    // The set-up holds tenths of a millimetre, so 2100 by 2970 becomes 210.0 by 297.0 mm.
    // ExactMatch keeps a custom size from being snapped to a standard one close to it.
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
    // The page size does not turn with the orientation, so width and height are those of the
    // unrotated sheet and `landscape` carries the turn separately.
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    // Rounded rather than cut, so that a size a hair under 215.9 mm still gives 2159.
    setup.paperWidth = int(std::lround(paper.width() * 10));
    setup.paperHeight = int(std::lround(paper.height() * 10));
    setup.landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    // The set-up has one margin for all sides, so the widest is taken: 3, 5, 4 and 12.7 mm give
    // 127.
    setup.margin = int(std::lround(std::max({ m.left(), m.top(), m.right(), m.bottom() }) * 10));
    setup.resolution = printer.resolution();
}

// The name the page-setup dialog gives the PDF back end.
constexpr const char* kPdfChoice = "PDF";

// The papers a printer takes: a CUPS printer's own list, every standard
// size for a PDF file.
QList<QPageSize> PapersOf(const QString& printer)
{
    if (printer != kPdfChoice) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        if (!info.isNull() && !info.supportedPageSizes().isEmpty())
            return info.supportedPageSizes();
    }
    // Also reached for a printer Qt does not know or one that reports no papers, so the list still
    // has entries to choose from.
    QList<QPageSize> papers;
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const QPageSize size { QPageSize::PageSizeId(id) };
        if (size.isValid() && id != int(QPageSize::Custom))
            papers.push_back(size);
    }
    return papers;
}

// Print Setup: the printer, the paper and the orientation. OK takes them
// into `setup`; Cancel leaves it as it was.
int RunPageSetup(PrintSetup& setup, QWidget* owner)
{
    QDialog dialog(owner);
    dialog.setWindowTitle("Print Setup");
    dialog.setModal(true);
    auto* printer = new QComboBox(&dialog);
    printer->setObjectName("printer");
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        printer->addItem(name);
    printer->addItem(kPdfChoice);
    const QString current
        = setup.printerName.IsEmpty() ? QString(kPdfChoice) : ToQString(setup.printerName);
    // findText gives -1 for a printer that is no longer listed, and the first entry is taken
    // instead. The PDF entry guarantees that there is one.
    printer->setCurrentIndex(std::max(0, printer->findText(current)));

    auto* paper = new QComboBox(&dialog);
    paper->setObjectName("paper");
    // The paper shown is the one chosen so far (portrait sizes, tenths of a
    // millimetre), or the nearest a new printer has.
    const QPageSize start(QSizeF(std::min(setup.paperWidth, setup.paperHeight) / 10.0,
                              std::max(setup.paperWidth, setup.paperHeight) / 10.0),
        QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    // Each item carries its size in millimetres as data, which is read back when the printer
    // changes and on OK. The lambda holds the `paper` pointer by value, so the copy kept by the
    // connection below does not depend on this variable.
    const auto fillPapers = [paper](const QString& name, const QPageSize& wanted) {
        paper->clear();
        int chosen = -1;
        for (const QPageSize& size : PapersOf(name)) {
            paper->addItem(size.name(), size.size(QPageSize::Millimeter));
            // The first equivalent paper wins. When there is none, `chosen` stays -1 and the first
            // paper in the list is selected.
            if (chosen < 0 && size.isEquivalentTo(wanted))
                chosen = paper->count() - 1;
        }
        paper->setCurrentIndex(std::max(0, chosen));
    };
    fillPapers(printer->currentText(), start);
    // Connected only after the printer list and the first paper list are filled, so setting those
    // up does not trigger a refill.
    QObject::connect(
        printer, &QComboBox::currentTextChanged, paper, [paper, fillPapers](const QString& name) {
            // The wanted size is built from the current item before fillPapers runs, as its first
            // step clears the list that holds it. This carries the paper over to the new printer
            // if it has an equivalent one.
            fillPapers(name,
                QPageSize(paper->currentData().toSizeF(), QPageSize::Millimeter, QString(),
                    QPageSize::FuzzyMatch));
        });

    auto* portrait = new QRadioButton("&Portrait", &dialog);
    portrait->setObjectName("portrait");
    auto* landscape = new QRadioButton("&Landscape", &dialog);
    landscape->setObjectName("landscape");
    (setup.landscape ? landscape : portrait)->setChecked(true);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait);
    orientation->addWidget(landscape);

    auto* form = new QFormLayout;
    form->addRow("P&rinter:", printer);
    form->addRow("Pape&r size:", paper);
    form->addRow("Orientation:", orientation);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    printer->setFocus();

    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    const QString chosen = printer->currentText();
    // The dialog's PDF entry is turned back into the empty name that the rest of the set-up uses.
    setup.printerName = chosen == kPdfChoice ? CString() : FromQString(chosen);
    const QSizeF mm = paper->currentData().toSizeF();
    // With no current item the data converts to an invalid size with negative sides, and the
    // earlier paper is kept.
    if (mm.width() > 0 && mm.height() > 0) {
        // Stored with the short side as the width, whichever way the printer lists it: 297 by 210
        // mm becomes 2100 by 2970. The orientation comes from the radio buttons alone.
        setup.paperWidth = int(std::lround(std::min(mm.width(), mm.height()) * 10));
        setup.paperHeight = int(std::lround(std::max(mm.width(), mm.height()) * 10));
    }
    setup.landscape = landscape->isChecked();
    return IDOK;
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
    // Done here so that CreatePrinterDC on this object has Qt's printers behind it even if DoModal
    // is not called.
    InstallQtPrinters();
    GetDefaults();
}

BOOL CPrintDialog::GetDefaults()
{
    // Replaces only the printer name; paper, margin, orientation and resolution stay as they are
    // in m_setup. The constructor calls this, so a set-up passed to SetPrintSetup afterwards
    // overrides it.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    m_setup.printerName = info.isNull() ? CString() : FromQString(info.printerName());
    return TRUE;
}

int CPrintDialog::DoModal()
{
    // A parent given to the constructor comes before m_pd.hwndOwner, so changing the handle later
    // has an effect only when there was no parent.
    CWnd* owner = m_parent ? m_parent : CWnd::FromHandle(m_pd.hwndOwner);
    // The top-level window is the owner, so the dialog belongs to the whole window and not to a
    // child control in it.
    QWidget* ownerWidget = owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr;
    // Print Setup chooses the printer and the paper, not the pages.
    if (m_pd.Flags & PD_PRINTSETUP)
        return RunPageSetup(m_setup, ownerWidget);
    QPrinter printer(QPrinter::HighResolution);
    if (!m_setup.printerName.IsEmpty())
        printer.setPrinterName(ToQString(m_setup.printerName));
    // Falls back to PDF both when no printer is named and when the named one cannot be used.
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
    // A count of 0 in m_pd is raised to 1.
    printer.setCopyCount(std::max<int>(1, m_pd.nCopies));

    QPrintDialog dialog(&printer, ownerWidget);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
    // The PD_NO flags switch options off while Qt's switch them on, hence the inverted tests. The
    // constructor's default flags contain both, so a caller must pass its own flags to offer a
    // page range or a selection.
    if (!(m_pd.Flags & PD_NOPAGENUMS))
        options |= QAbstractPrintDialog::PrintPageRange;
    if (!(m_pd.Flags & PD_NOSELECTION))
        options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    dialog.setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;

    ReadPrinter(printer, m_setup);
    // Clamped before the cast, because a count above 0xFFFF would wrap in a WORD: 65537 would
    // become 1.
    m_pd.nCopies = WORD(std::clamp(printer.copyCount(), 1, 0xFFFF));
    // Both are cleared first so that a choice from an earlier DoModal does not linger. With
    // neither set, PrintAll returns TRUE, and the from and to pages keep their old values.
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
