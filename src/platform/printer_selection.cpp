// Printers over Qt's printer list and CUPS.
#include "platform/printer_selection.h"

#include "platform/cstring_qt.h"
#include "platform/print_dialog.h"

#include <QFile>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Describes a printer as a DevNames and DevMode pair, found by default or by name, and turns that
// pair into a PrintSetup and a printer context. A PDF file is offered beside the real printers and
// is recognised by its driver name. A list given to SetPrinterList replaces Qt's for finding and
// naming printers, while resolutions and contexts still ask Qt. SetCopiesQuery likewise replaces
// the answer on copies. Both replacements live in function-local statics that stay in force until
// set again.
constexpr const char* kPdfDriver = "PDF";
constexpr const char* kPdfDevice = "PDF";
constexpr const char* kCupsDriver = "CUPS";

// Returns a reference so that SetCopiesQuery can assign the same object DeviceCapabilities tests
// and calls. It is empty until set, which means CUPS is asked.
std::function<int(const DevNames&)>& CopiesQuery()
{
    static std::function<int(const DevNames&)> query;
    return query;
}

// An empty function means Qt's printers are used. A function that returns an empty list is
// different: it leaves the PDF file as the only choice.
std::function<std::vector<ListedPrinter>()>& PrinterList()
{
    static std::function<std::vector<ListedPrinter>()> list;
    return list;
}

// A paper of libpaper's names ("a4", "letter", "legal"...) by Qt's key or
// name; an invalid size when Qt knows none of that name.
QPageSize PaperNamed(const QString& name)
{
    // Both sides are compared in lower case, so " A4 " becomes "a4" and matches Qt's key "A4".
    const QString wanted = name.trimmed().toLower();
    if (wanted.isEmpty())
        return {};
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const QPageSize size { QPageSize::PageSizeId(id) };
        if (size.isValid() && id != int(QPageSize::Custom)
            && (size.key().toLower() == wanted || size.name().toLower() == wanted))
            return size;
    }
    return {};
}

// The first word of a libpaper configuration file that is not a comment.
QString PaperFileName(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // A paper name is a short word: a few lines are all there is to read.
    for (int line = 0; line < 64 && !file.atEnd(); ++line) {
        const QString text = QString::fromUtf8(file.readLine(256)).trimmed();
        // Only the first word counts: "a4 extra" gives "a4".
        if (!text.isEmpty() && !text.startsWith('#'))
            return text.section(QRegularExpression("\\s+"), 0, 0);
    }
    return {};
}

bool IsPdf(const DevNames& names)
{
    return names.driver == kPdfDriver;
}

// The paper of a page size, portrait, in tenths of a millimetre, and its
// code; the system's paper when the size is none.
void SetPaper(DevMode* mode, const QPageSize& given)
{
    // An invalid size becomes a QSizeF with negative sides, which fails the test below and leads
    // to the system's paper.
    const QSizeF givenMm = given.isValid() ? given.size(QPageSize::Millimeter) : QSizeF();
    const QPageSize size = givenMm.width() > 0 && givenMm.height() > 0 ? given : SystemPaper();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    mode->paperWidth = int(std::lround(std::min(mm.width(), mm.height()) * 10));
    mode->paperLength = int(std::lround(std::max(mm.width(), mm.height()) * 10));
    // Sizes without a code of their own, or with one outside the range, get DMPAPER_USER, and the
    // width and length then carry the real size. A4 has code 9 and is stored as 2100 by 2970.
    const int code = size.windowsId();
    mode->paperSize = short(code > 0 && code < DMPAPER_USER ? code : DMPAPER_USER);
}

void PdfPrinter(DevNames* names, DevMode* mode)
{
    *names = DevNames { kPdfDriver, kPdfDevice, kFilePort, 0 };
    *mode = DevMode {};
    // The paper a PDF file gets by default: the system's.
    SetPaper(mode, SystemPaper());
    // A file has no edge that a device cannot reach, so the whole sheet is usable.
    mode->margin = 0;
}

void ListedToSelection(const ListedPrinter& listed, DevNames* names, DevMode* mode)
{
    *names = DevNames { kCupsDriver, listed.name, listed.name,
        WORD(listed.isDefault ? DN_DEFAULTPRN : 0) };
    *mode = DevMode {};
    // A listed printer without both dimensions passes an invalid size, for which SetPaper takes
    // the system's paper. FuzzyMatch lets a size that is slightly off, such as 2101 by 2970, count
    // as the standard paper and get its code.
    SetPaper(mode,
        listed.paperWidth > 0 && listed.paperLength > 0
            ? QPageSize(QSizeF(listed.paperWidth / 10.0, listed.paperLength / 10.0),
                QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch)
            : QPageSize());
}

void QtPrinter(const QPrinterInfo& info, DevNames* names, DevMode* mode)
{
    const CString name = FromQString(info.printerName());
    *names = DevNames { kCupsDriver, name, name, WORD(info.isDefault() ? DN_DEFAULTPRN : 0) };
    *mode = DevMode {};
    SetPaper(mode, info.defaultPageSize());
    QPrinter printer(info, QPrinter::HighResolution);
    // The margins come in the layout's own units. Anything but millimetres is treated as points of
    // 1/72 inch, so 36 points become 12.7 mm and are stored as 127. The widest side is used for
    // all four.
    const QMarginsF m = printer.pageLayout().minimumMargins();
    const double unit = printer.pageLayout().units() == QPageLayout::Millimeter ? 1.0 : 25.4 / 72.0;
    mode->margin
        = int(std::lround(std::max({ m.left(), m.top(), m.right(), m.bottom() }) * unit * 10));
}

// Gives the upper end of the copies range CUPS reports, or -1 when the printer is not found, its
// details cannot be had or the range makes no sense.
int CupsCopies(const DevNames& names)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, names.device.GetString(), nullptr);
    if (!dest)
        return -1;
    int most = -1;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* copies
            = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_COPIES)) {
            int upper = 0;
            // The lower end is returned and the upper end is written through the pointer: a range
            // of 1 to 99 gives 99. A failed read returns 0 and is rejected by the test below.
            const int lower = ippGetRange(copies, 0, &upper);
            if (lower >= 1 && upper >= lower)
                most = upper;
        }
        // `copies` belongs to `info`, so its value has to be in `most` before this call.
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return most;
}

} // namespace

// Asks PAPERSIZE first, then the file named by PAPERCONF or else /etc/papersize, and last the
// locale. The file is read only when PAPERSIZE is blank: a name there that Qt does not know goes
// straight to the locale's paper.
QPageSize SystemPaper()
{
    QString name = qEnvironmentVariable("PAPERSIZE");
    if (name.trimmed().isEmpty()) {
        const QString file = qEnvironmentVariable("PAPERCONF");
        name = PaperFileName(file.isEmpty() ? QString("/etc/papersize") : file);
    }
    const QPageSize named = PaperNamed(name);
    if (named.isValid())
        return named;
    // Only the US system gives Letter; the British imperial one gets A4 like the metric one.
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
            ? QPageSize::Letter
            : QPageSize::A4);
}

void SetPrinterList(std::function<std::vector<ListedPrinter>()> list)
{
    // Passing an empty function brings Qt's printers back.
    PrinterList() = std::move(list);
}

void GetDefaultPrinter(DevNames* names, DevMode* mode)
{
    if (PrinterList()) {
        for (const ListedPrinter& listed : PrinterList()())
            if (listed.isDefault) {
                ListedToSelection(listed, names, mode);
                return;
            }
        // A supplied list without a default ends here with the PDF file; Qt's default printer is
        // not consulted.
        PdfPrinter(names, mode);
        return;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        PdfPrinter(names, mode);
    else
        QtPrinter(info, names, mode);
}

BOOL GetNamedPrinter(const CString& device, DevNames* names, DevMode* mode)
{
    // Tested before either list, so this name selects the PDF file even if a printer has the same
    // one. On a FALSE return below, `names` and `mode` are left untouched.
    if (device == kPdfDevice) {
        PdfPrinter(names, mode);
        return TRUE;
    }
    if (PrinterList()) {
        for (const ListedPrinter& listed : PrinterList()())
            if (listed.name == device) {
                ListedToSelection(listed, names, mode);
                return TRUE;
            }
        return FALSE;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(device));
    if (info.isNull())
        return FALSE;
    QtPrinter(info, names, mode);
    return TRUE;
}

std::vector<CString> GetPrinterNames()
{
    std::vector<CString> out;
    if (PrinterList()) {
        for (const ListedPrinter& listed : PrinterList()())
            out.push_back(listed.name);
        // The PDF file comes last in both branches, so the result has at least one name.
        out.emplace_back(kPdfDevice);
        return out;
    }
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        out.push_back(FromQString(name));
    out.emplace_back(kPdfDevice);
    return out;
}

std::vector<int> GetPrinterResolutions(const DevNames& names)
{
    std::vector<int> out;
    if (!IsPdf(names)) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(names.device));
        if (!info.isNull()) {
            QPrinter printer(info, QPrinter::HighResolution);
            for (int dpi : printer.supportedResolutions())
                if (dpi > 0)
                    out.push_back(dpi);
        }
    }
    // Covers the PDF file, an unknown printer and one that reports no resolutions. The result is
    // therefore not empty, which ResolutionForQuality relies on when it subtracts 1 from the size.
    if (out.empty())
        out = { 600, 300, 150, 75 };
    std::sort(out.begin(), out.end(), std::greater<>());
    // std::unique removes only neighbouring equals, so the sort must come first: 300, 600, 300
    // becomes 600, 300.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int ResolutionForQuality(const DevNames& names, int quality)
{
    // A positive quality is already a resolution in dots per inch and is not checked against the
    // printer's list.
    if (quality > 0)
        return quality;
    const std::vector<int> offered = GetPrinterResolutions(names);
    // High is the best the printer offers; each lower code one step down,
    // the lowest offered where there are fewer steps.
    const int step = std::clamp(quality - DMRES_HIGH, 0, 3);
    // The list runs from highest to lowest, so the step is an index. One step below high gives 300
    // from 600, 300, 150, 75, but 600 from a list holding only 600.
    return offered[std::min<std::size_t>(std::size_t(step), offered.size() - 1)];
}

PrintSetup MakePrintSetup(const DevNames& names, const DevMode& mode, const CString& outputFile)
{
    PrintSetup setup;
    // The set-up marks a PDF file by an empty name, not by the "PDF" device name used in DevNames.
    setup.printerName = IsPdf(names) ? CString() : names.device;
    setup.outputFile = outputFile;
    setup.paperWidth = mode.paperWidth;
    setup.paperHeight = mode.paperLength;
    setup.landscape = mode.orientation == DMORIENT_LANDSCAPE;
    setup.margin = mode.margin;
    setup.resolution = ResolutionForQuality(names, mode.printQuality);
    return setup;
}

BOOL CreatePrinterContext(
    CDC& dc, const DevNames& names, const DevMode& mode, const CString& outputFile)
{
    // The Qt printers must be installed before CreatePrinterDC can use one, and a printer that has
    // since disappeared is refused here. A PDF file needs neither step.
    if (!IsPdf(names)) {
        InstallQtPrinters();
        if (QPrinterInfo::printerInfo(ToQString(names.device)).isNull())
            return FALSE;
    }
    return dc.CreatePrinterDC(MakePrintSetup(names, mode, outputFile));
}

int DeviceCapabilities(const DevNames& names, WORD capability, const DevMode*)
{
    if (capability != DC_COPIES)
        return -1;
    // A query that has been set answers for the PDF file too, since it is asked before the PDF
    // test.
    if (CopiesQuery())
        return CopiesQuery()(names);
    if (IsPdf(names))
        return 1;
    return CupsCopies(names);
}

void SetCopiesQuery(std::function<int(const DevNames&)> query)
{
    // An empty function restores the built-in answers: 1 for a PDF file and CupsCopies for the
    // rest.
    CopiesQuery() = std::move(query);
}
