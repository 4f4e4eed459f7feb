// Printers over Qt's printer list and CUPS.
#include "platform/printer_selection.h"

#include "platform/cstring_qt.h"
#include "platform/print_dialog.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr const char* kPdfDriver = "PDF";
constexpr const char* kPdfDevice = "PDF";
constexpr const char* kCupsDriver = "CUPS";

std::function<int(const DevNames&)>& CopiesQuery()
{
    static std::function<int(const DevNames&)> query;
    return query;
}

bool IsPdf(const DevNames& names)
{
    return names.driver == kPdfDriver;
}

// The paper of a page size, portrait, in tenths of a millimetre, and its code.
void SetPaper(DevMode* mode, const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    mode->paperWidth = int(std::lround(std::min(mm.width(), mm.height()) * 10));
    mode->paperLength = int(std::lround(std::max(mm.width(), mm.height()) * 10));
    const int code = size.windowsId();
    mode->paperSize = short(code > 0 && code < DMPAPER_USER ? code : DMPAPER_USER);
}

void PdfPrinter(DevNames* names, DevMode* mode)
{
    *names = DevNames { kPdfDriver, kPdfDevice, kFilePort, 0 };
    *mode = DevMode {};
    // The paper a PDF file gets by default here: the locale's (Letter in
    // the Americas, else A4), as Qt's own PDF printer chooses it.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    SetPaper(mode, pdf.pageLayout().pageSize());
    mode->margin = 0;
}

void QtPrinter(const QPrinterInfo& info, DevNames* names, DevMode* mode)
{
    const CString name = FromQString(info.printerName());
    *names = DevNames { kCupsDriver, name, name, WORD(info.isDefault() ? DN_DEFAULTPRN : 0) };
    *mode = DevMode {};
    SetPaper(mode, info.defaultPageSize());
    QPrinter printer(info, QPrinter::HighResolution);
    const QMarginsF m = printer.pageLayout().minimumMargins();
    const double unit = printer.pageLayout().units() == QPageLayout::Millimeter ? 1.0 : 25.4 / 72.0;
    mode->margin
        = int(std::lround(std::max({ m.left(), m.top(), m.right(), m.bottom() }) * unit * 10));
}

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
            const int lower = ippGetRange(copies, 0, &upper);
            if (lower >= 1 && upper >= lower)
                most = upper;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return most;
}

} // namespace

void GetDefaultPrinter(DevNames* names, DevMode* mode)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        PdfPrinter(names, mode);
    else
        QtPrinter(info, names, mode);
}

BOOL GetNamedPrinter(const CString& device, DevNames* names, DevMode* mode)
{
    if (device == kPdfDevice) {
        PdfPrinter(names, mode);
        return TRUE;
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
    if (out.empty())
        out = { 600, 300, 150, 75 };
    std::sort(out.begin(), out.end(), std::greater<>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int ResolutionForQuality(const DevNames& names, int quality)
{
    if (quality > 0)
        return quality;
    const std::vector<int> offered = GetPrinterResolutions(names);
    // High is the best the printer offers; each lower code one step down,
    // the lowest offered where there are fewer steps.
    const int step = std::clamp(quality - DMRES_HIGH, 0, 3);
    return offered[std::min<std::size_t>(std::size_t(step), offered.size() - 1)];
}

PrintSetup MakePrintSetup(const DevNames& names, const DevMode& mode, const CString& outputFile)
{
    PrintSetup setup;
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
    if (CopiesQuery())
        return CopiesQuery()(names);
    if (IsPdf(names))
        return 1;
    return CupsCopies(names);
}

void SetCopiesQuery(std::function<int(const DevNames&)> query)
{
    CopiesQuery() = std::move(query);
}
