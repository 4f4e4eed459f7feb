// The application's printing: the printer, the notice that it changed, the
// print settings around the Print command, the paper sizes, Print Setup and
// the Print command itself.
#include "app/krd_app.h"

#include "app/print_command.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/print_drawing.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/file_dialog.h"
#include "platform/messages.h"
#include "platform/print_dialog.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "platform/wnd.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace {

constexpr WORD kPrintCommand = 10003;
constexpr UINT kIdsCreateDcError = 64031;
constexpr UINT kIdsFilePort = 111;
// Caps the copy count a driver reports before RunPrintCommand compares it with the copies asked
// for.
constexpr int kMostCopies = 30000;

// The paper of the standard codes 1-41, height x width in inches; the
// metric sizes are their millimetres over 25.4, kept as floats.
struct PaperEntry {
    float height;
    float width;
};
// Divides as double and narrows once to float, so Mm(297) gives about 11.69 inches.
constexpr float Mm(double mm)
{
    return float(mm / 25.4);
}
// The row index is the paper code minus one, so rows must stay in code order with no gaps. Height
// comes first and is not always the longer side: code 4 is 11 high by 17 wide.
constexpr PaperEntry kPapers[] = {
    { 11, 8.5 }, // 1 Letter
    { 11, 8.5 }, // 2 Letter small
    { 17, 11 }, // 3 Tabloid
    { 11, 17 }, // 4 Ledger
    { 14, 8.5 }, // 5 Legal
    { 8.5, 5.5 }, // 6 Statement
    { 10.5, 7.5 }, // 7 Executive
    { Mm(420), Mm(297) }, // 8 A3
    { Mm(297), Mm(210) }, // 9 A4
    { Mm(297), Mm(210) }, // 10 A4 small
    { Mm(210), Mm(148) }, // 11 A5
    { Mm(354), Mm(250) }, // 12 B4
    { Mm(257), Mm(182) }, // 13 B5
    { 13, 8.5 }, // 14 Folio
    { Mm(275), Mm(215) }, // 15 Quarto
    { 14, 10 }, // 16 10x14
    { 17, 11 }, // 17 11x17
    { 11, 8.5 }, // 18 Note
    { 8.875, 3.875 }, // 19 Envelope #9
    { 9.5, 4.125 }, // 20 #10
    { 10.375, 4.5 }, // 21 #11
    { 11, 4.5 }, // 22 #12
    { 11.5, 5 }, // 23 #14
    { 22, 17 }, // 24 C sheet
    { 34, 22 }, // 25 D sheet
    { 48, 36 }, // 26 E sheet
    { Mm(220), Mm(110) }, // 27 DL
    { Mm(229), Mm(162) }, // 28 C5
    { Mm(458), Mm(324) }, // 29 C3
    { Mm(324), Mm(229) }, // 30 C4
    { Mm(162), Mm(114) }, // 31 C6
    { Mm(229), Mm(114) }, // 32 C65
    { Mm(353), Mm(250) }, // 33 B4 envelope
    { Mm(250), Mm(176) }, // 34 B5 envelope
    { Mm(125), Mm(176) }, // 35 B6 envelope
    { Mm(230), Mm(110) }, // 36 Italy envelope
    { 7.5, 3.875 }, // 37 Monarch
    { 6.5, 3.625 }, // 38 6 3/4
    { 11, 14.875 }, // 39 US Std Fanfold
    { 12, 8.5 }, // 40 German Std Fanfold
    { 13, 8.5 }, // 41 German Legal Fanfold
};

// The default flag is left out of the comparison, so two selections that differ in it alone count
// as the same printer.
bool SamePrinter(const DevNames& a, const DevNames& b)
{
    return a.driver == b.driver && a.device == b.device && a.output == b.output;
}

// The paper of a set-up as a device mode's paper: its code when a standard
// size matches, else a custom size.
void TakePaper(const PrintSetup& setup, DevMode& mode)
{
    // The mode holds the short side as width and the long side as length, whatever the
    // orientation; GetPaperSize swaps them back for landscape. A setup of 2970 x 2100 is stored as
    // width 2100, length 2970.
    const int w = std::min(setup.paperWidth, setup.paperHeight);
    const int h = std::max(setup.paperWidth, setup.paperHeight);
    // The size is filled in even when a standard code is found, because the table in GetPaperSize
    // ends at 41 and a higher code has to fall back on these two fields.
    mode.paperWidth = w;
    mode.paperLength = h;
    // The setup counts in tenths of a millimetre, so Letter's 2159 x 2794 is looked up as 215.9 x
    // 279.4 mm. The fuzzy match absorbs small rounding differences.
    const QPageSize size(
        QSizeF(w / 10.0, h / 10.0), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    const int code = size.windowsId();
    mode.paperSize = short(code > 0 && code < DMPAPER_USER ? code : DMPAPER_USER);
    mode.orientation = setup.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
}

// Maps the settings' quality, 0 for high down to 3 for draft, to the device mode's codes. A value
// outside that range prints at high quality.
short QualityCode(int quality)
{
    static constexpr short kCodes[] = { DMRES_HIGH, DMRES_MEDIUM, DMRES_LOW, DMRES_DRAFT };
    return quality >= 0 && quality <= 3 ? kCodes[quality] : DMRES_HIGH;
}

// The modal flag is put back to its earlier value rather than to FALSE, because the Print dialog's
// printer reader can call this while that dialog is still open and the flag has to stay set.
void ShowCreateDcError(const DevNames& names)
{
    CFrameContext& frame = GetFrameContext();
    const BOOL was = frame.SetModalActive(TRUE);
    CString text;
    if (!LoadString(kIdsCreateDcError, text))
        text = "CreateDC ERROR!";
    AfxMessageBox(text.GetString(), MB_OK);
    AfxMessageBox(names.driver.GetString(), MB_OK);
    AfxMessageBox(names.device.GetString(), MB_OK);
    AfxMessageBox(names.output.GetString(), MB_OK);
    frame.SetModalActive(was);
}

// Gives the resource text for the file port, or kFilePort when the text is absent or empty, so the
// result can be both shown and compared with a port name.
CString FilePort()
{
    CString port;
    if (!LoadString(kIdsFilePort, port) || port.IsEmpty())
        port = kFilePort;
    return port;
}

// The printer's measures through its context; FALSE when none can be made.
BOOL MeasurePrinter(const DevNames& names, const DevMode& mode, PrinterMeasure& out)
{
    CDC dc;
    if (!CreatePrinterContext(dc, names, mode))
        return FALSE;
    out.horzRes = dc.GetDeviceCaps(HORZRES);
    out.vertRes = dc.GetDeviceCaps(VERTRES);
    // At least one dot per inch, so that the divisions below and in the Print dialog's printer
    // reader cannot divide by zero.
    out.logPixelsX = std::max(1, dc.GetDeviceCaps(LOGPIXELSX));
    out.logPixelsY = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
    CKrdApp::GetPaperSize(&dc, &mode, &out.paperHeight, &out.paperWidth);
    // The unprintable edge goes from pixels to inches: 100 pixels at 600 dots per inch are about
    // 0.167.
    out.offsetX = float(dc.GetDeviceCaps(PHYSICALOFFSETX)) / float(out.logPixelsX);
    out.offsetY = float(dc.GetDeviceCaps(PHYSICALOFFSETY)) / float(out.logPixelsY);
    return TRUE;
}

} // namespace

// Ignores null and a window already listed, so a window hears each notice once. The list holds
// plain pointers, so a window must unregister before it is destroyed.
void CKrdApp::RegisterPrinterAware(CWnd* window)
{
    if (window
        && std::find(m_printerAware.begin(), m_printerAware.end(), window) == m_printerAware.end())
        m_printerAware.push_back(window);
}

void CKrdApp::UnregisterPrinterAware(CWnd* window)
{
    std::erase(m_printerAware, window);
}

void CKrdApp::SetPrinterAware(CWnd* window, BOOL aware)
{
    if (aware)
        RegisterPrinterAware(window);
    else
        UnregisterPrinterAware(window);
}

// Sends the notice to the registered windows one after another and returns the last answer, or 0
// when none was reached. With refreshFirst the selection is brought up to date before anyone hears
// of it.
int CKrdApp::NotifyPrinterChanged(BOOL refreshFirst)
{
    if (refreshFirst)
        RefreshPrinterSelection(FALSE);
    // Registering the same text gives the same message number throughout the session, so listeners
    // must register exactly this string.
    static const UINT message = RegisterWindowMessage("TessalyPrinterChanged");
    int result = 0;
    // A window may leave the list while it hears the notice.
    const std::vector<CWnd*> windows = m_printerAware;
    // The loop runs over a copy and checks the live list before each send, so a window
    // unregistered by an earlier handler is skipped. One registered meanwhile waits for the next
    // notice.
    for (CWnd* window : windows)
        if (std::find(m_printerAware.begin(), m_printerAware.end(), window) != m_printerAware.end())
            result = int(window->SendMessage(message, 0, 0));
    return result;
}

void CKrdApp::SetPrintOrientation(int orientation)
{
    paperOrientation = orientation;
}

BOOL CKrdApp::ApplyPrintOrientation(DevMode* mode) const
{
    if (!mode)
        return FALSE;
    mode->orientation = short(GetPrintOrientation());
    return TRUE;
}

// With force, the printer is chosen afresh: the one the drawing names, else the system default.
// Without force, an existing selection stays, unless it is marked as the default and the system
// default has since changed. Names and mode are replaced together, so one is never left describing
// another printer.
void CKrdApp::RefreshPrinterSelection(BOOL force)
{
    CKrdDoc* document = GetCurrentDocument();
    const CString name = document ? document->GetPrinterName() : CString();
    DevNames names;
    DevMode mode;
    if (!name.IsEmpty() && force) {
        // A printer the drawing names but that has gone falls back to the
        // system's default.
        if (GetNamedPrinter(name, &names, &mode)) {
            // Without the default mark, a later unforced refresh leaves the drawing's printer
            // alone instead of replacing it with the system default.
            names.defaultFlags &= WORD(~DN_DEFAULTPRN);
            m_devNames = names;
            m_devMode = mode;
            return;
        }
        GetDefaultPrinter(&names, &mode);
        ApplyPrintOrientation(&mode);
        m_devNames = names;
        m_devMode = mode;
        return;
    }
    if (force || !m_devNames) {
        GetDefaultPrinter(&names, &mode);
        ApplyPrintOrientation(&mode);
        m_devNames = names;
        m_devMode = mode;
        return;
    }
    // When the default is still the same printer, the current mode is kept, and with it the paper,
    // orientation and quality already set there.
    if (m_devNames->defaultFlags & DN_DEFAULTPRN) {
        GetDefaultPrinter(&names, &mode);
        if (!SamePrinter(names, *m_devNames)) {
            m_devNames = names;
            m_devMode = mode;
        }
    }
}

// Forces a fresh choice when nothing is selected yet, which is when the drawing's own printer is
// considered; later calls merely follow the system default. After TRUE, callers here use both
// m_devNames and m_devMode.
BOOL CKrdApp::GetPrinterDefaults()
{
    RefreshPrinterSelection(!m_devNames);
    return m_devNames.has_value();
}

// Copies the current drawing's settings into the working copy; with no drawing the working copy
// stays as it was. RunPrintCommand edits that copy and writes it back at its end through
// StoreDocumentPrintSettings.
void CKrdApp::LoadDocumentPrintSettings()
{
    if (CKrdDoc* document = GetCurrentDocument())
        m_printWorking = document->GetPrintSettings();
}

void CKrdApp::StoreDocumentPrintSettings()
{
    if (CKrdDoc* document = GetCurrentDocument())
        document->GetPrintSettings() = m_printWorking;
}

// Gives the paper in inches, height first. The table is tried first, then the context, then the
// mode's own size; if none serves, both results are 0. A4 gives 11.69 x 8.27, and in landscape
// 8.27 x 11.69.
void CKrdApp::GetPaperSize(CDC* dc, const DevMode* mode, float* height, float* width)
{
    const int code = mode ? mode->paperSize : DMPAPER_USER;
    bool fromContext = false;
    if (code >= 1 && code <= int(std::size(kPapers))) {
        *height = kPapers[code - 1].height;
        *width = kPapers[code - 1].width;
    } else if (dc) {
        // A context already reports the page as turned by its orientation, so the swap at the end
        // must not turn it again.
        fromContext = true;
        const int x = dc->GetDeviceCaps(PHYSICALWIDTH);
        const int y = dc->GetDeviceCaps(PHYSICALHEIGHT);
        const int dpiX = dc->GetDeviceCaps(LOGPIXELSX);
        const int dpiY = dc->GetDeviceCaps(LOGPIXELSY);
        // Physical pixels over dots per inch: 7016 / 600 is about 11.69. A device that reports no
        // physical page is measured by its millimetre size instead.
        if (x >= 1 && y >= 1 && dpiX > 0 && dpiY > 0) {
            *height = float(y) / float(dpiY);
            *width = float(x) / float(dpiX);
        } else {
            *height = float(dc->GetDeviceCaps(VERTSIZE) / 25.4);
            *width = float(dc->GetDeviceCaps(HORZSIZE) / 25.4);
        }
    } else if (mode && mode->paperWidth > 0 && mode->paperLength > 0) {
        // A paper of no standard code: its own size (tenths of a millimetre).
        *height = float(mode->paperLength / 254.0);
        *width = float(mode->paperWidth / 254.0);
    } else {
        *height = 0;
        *width = 0;
    }
    if (mode && mode->orientation == DMORIENT_LANDSCAPE && !fromContext)
        std::swap(*height, *width);
}

// Gives the paper upright, width first, the reverse of GetPaperSize's order. The smaller side is
// taken as the width because a table row may be wider than high: code 4 comes out as 11 x 17. On
// FALSE the outputs are untouched.
BOOL CKrdApp::GetPrinterPaperSize(double* width, double* height)
{
    if (!GetPrinterDefaults() || !m_devMode)
        return FALSE;
    // A copy is turned to portrait, so the current printer's own orientation is not disturbed.
    DevMode portrait = *m_devMode;
    portrait.orientation = DMORIENT_PORTRAIT;
    float h = 0, w = 0;
    GetPaperSize(nullptr, &portrait, &h, &w);
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return FALSE;
    *width = std::min(w, h);
    *height = std::max(w, h);
    return TRUE;
}

BOOL CKrdApp::CreateCurrentPrinterDC(CDC& dc, const CString& outputFile)
{
    DevNames names;
    DevMode mode;
    if (m_devNames && m_devMode) {
        names = *m_devNames;
        mode = *m_devMode;
    } else {
        GetDefaultPrinter(&names, &mode);
    }
    // A trial context is made first, so the caller's dc is given up only after the printer has
    // shown that it can be opened.
    CDC made;
    if (!CreatePrinterContext(made, names, mode, outputFile))
        return FALSE;
    dc.DeleteDC();
    return CreatePrinterContext(dc, names, mode, outputFile);
}

void CKrdApp::GetPrinterLines(CString& device, CString& port) const
{
    device = m_devNames ? m_devNames->device : CString();
    port = m_devNames ? m_devNames->output : CString();
    if (m_printWorking.printToFile)
        port = FilePort();
}

int CKrdApp::RunPrintSetup()
{
    RefreshPrinterSelection(FALSE);
    PrintSetup setup;
    if (m_devNames && m_devMode)
        setup = MakePrintSetup(*m_devNames, *m_devMode, CString());
    CFrameContext& frame = GetFrameContext();
    const BOOL was = frame.SetModalActive(TRUE);
    int result;
    // A runner, when set, takes the dialog's place, and its result is read just like DoModal's.
    if (m_printSetupRunner) {
        result = m_printSetupRunner(setup);
    } else {
        CPrintDialog dialog(TRUE);
        dialog.SetPrintSetup(setup);
        result = dialog.DoModal();
        setup = dialog.GetPrintSetup();
    }
    frame.SetModalActive(was);
    // Cancel changes nothing: the printer, the paper and the drawing's page
    // stay as they were.
    if (result != IDOK)
        return result;
    DevNames names;
    DevMode mode;
    const CString device = setup.printerName.IsEmpty() ? CString("PDF") : setup.printerName;
    // If the printer cannot be found, the earlier selection stays and the steps below work with
    // that one.
    if (GetNamedPrinter(device, &names, &mode)) {
        TakePaper(setup, mode);
        // Print Setup does not settle the quality, so the previous mode's value is carried into
        // the new one.
        if (m_devMode)
            mode.printQuality = m_devMode->printQuality;
        m_devNames = names;
        m_devMode = mode;
    }
    CKrdDoc* document = GetCurrentDocument();
    if (m_devMode && document) {
        float height = 0, width = 0;
        // Without a context the size comes from the mode alone, already swapped for landscape: A4
        // in landscape sets a page 11.69 wide and 8.27 high.
        GetPaperSize(nullptr, &*m_devMode, &height, &width);
        if (width > 0 && height > 0)
            document->SetPageSize(width, height);
        // The drawing prints in the orientation chosen here.
        SetPrintOrientation(m_devMode->orientation);
        document->SetPaperOrientation(m_devMode->orientation == DMORIENT_LANDSCAPE ? 2 : 1);
    }
    if (m_devNames && document)
        document->SetPrinterName(m_devNames->device);
    // Sent last, so that listeners asking for the printer or the page find the new values already
    // in place.
    NotifyPrinterChanged(TRUE);
    return result;
}

void CKrdApp::OnPrintSetup()
{
    RunPrintSetup();
}

// Returns TRUE when printing may go ahead. For a real printer outputFile is left as it came; for a
// file it receives the chosen path. FALSE means that no printer is available or the user gave no
// file.
BOOL CKrdApp::PreparePrintJob(CString& outputFile)
{
    if (!GetPrinterDefaults())
        return FALSE;
    // A printer prints on what the Print dialog settled: no further dialog.
    const bool toFile = m_devNames->output == kFilePort || m_printWorking.printToFile;
    if (!toFile)
        return TRUE;
    // The file is proposed beside the drawing (a new drawing: in the
    // working folder), named after it.
    CKrdDoc* document = GetCurrentDocument();
    QString name = document ? ToQString(document->GetTitle()) : QString("Drawing");
    // Only the last extension is replaced: a title of "Card.v2.krd" proposes "Card.v2.pdf".
    name = QFileInfo(name).completeBaseName() + ".pdf";
    const QString drawingPath = document ? ToQString(document->GetPathName()) : QString();
    const QString folder
        = drawingPath.isEmpty() ? QDir::currentPath() : QFileInfo(drawingPath).absolutePath();
    const CString proposed = FromQString(QDir(folder).filePath(name));
    CFileDialog dialog(FALSE, "pdf", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
        "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||", AfxGetMainWnd());
    CFrameContext& frame = GetFrameContext();
    const BOOL was = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    frame.SetModalActive(was);
    if (result != IDOK)
        return FALSE;
    outputFile = dialog.GetPathName();
    return !outputFile.IsEmpty();
}

// Sets up the printer mode from the drawing, measures paper and drawing, runs the dialog, and on
// OK takes the values back and queues the print command. Settings are loaded from and stored to
// the current document, so the document passed in must be that one.
void CKrdApp::RunPrintCommand(CKrdDoc& document)
{
    if (!GetPrinterDefaults())
        return;
    const int rememberedOrientation = GetPrintOrientation();
    SetPrintOrientation(document.GetPaperOrientation() == 1 ? 1 : 2);
    // The orientation has to be in the mode before MeasurePrinter runs, since the paper size and
    // the printable area depend on it.
    ApplyPrintOrientation(&*m_devMode);
    LoadDocumentPrintSettings();
    m_devMode->printQuality = QualityCode(m_printWorking.printQuality);
    // With a vertical resolution set, a driver may read printQuality as dots per inch; zero leaves
    // it as a quality code.
    m_devMode->yResolution = 0;
    SetPrintOrientation(m_devMode->orientation);

    PrinterMeasure printer;
    if (!MeasurePrinter(*m_devNames, *m_devMode, printer)) {
        ShowCreateDcError(*m_devNames);
        return;
    }

    CViewPort* view = document.GetActiveView();
    DrawingMeasure drawing;
    if (view) {
        CPoint3D p1, p2;
        document.GetScreenExtentsWorld(view, &p1, &p2, m_printWorking.printSelection);
        // A unit of zero or less counts as 1, which keeps the division below valid.
        const double unit = document.GetDrawingUnit() > 0 ? document.GetDrawingUnit() : 1.0;
        drawing = { p1.x / unit, p1.y / unit, p2.x / unit, p2.y / unit };
    }
    const bool card = IsFoldedCard(document);
    if (card) {
        // A folded card is measured with its inside spread (the sheet from
        // x = -W/2), then moved right by half the paper: the sheet's left
        // edge is the paper's.
        CPoint3D topLeft, bottomRight;
        FoldedCardBox(printer.paperWidth, printer.paperHeight, m_printWorking.marginLeft,
            m_printWorking.marginTop, 1.0, &topLeft, &bottomRight);
        if (view) {
            // Here y grows upward, so widening the box takes the larger top and the smaller
            // bottom; the cut to the printable area further down uses the opposite choices.
            drawing.left = std::min(drawing.left, topLeft.x);
            drawing.top = std::max(drawing.top, topLeft.y);
            drawing.right = std::max(drawing.right, bottomRight.x);
            drawing.bottom = std::min(drawing.bottom, bottomRight.y);
        } else {
            drawing = { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y };
        }
        CPoint3D printableTopLeft, printableBottomRight;
        FoldedCardPrintable(printer.paperWidth, printer.paperHeight, m_printWorking.marginLeft,
            m_printWorking.marginTop, m_printWorking.marginRight, m_printWorking.marginBottom, 1.0,
            &printableTopLeft, &printableBottomRight);
        drawing.left = std::max(drawing.left, printableTopLeft.x);
        drawing.top = std::min(drawing.top, printableTopLeft.y);
        drawing.right = std::min(drawing.right, printableBottomRight.x);
        drawing.bottom = std::max(drawing.bottom, printableBottomRight.y);
        // On paper 11 inches wide, a left edge at -5.25 becomes 0.25.
        drawing.left += printer.paperWidth / 2;
        drawing.right += printer.paperWidth / 2;
    }

    CPrintCommandDlg dialog(AfxGetMainWnd());
    PrintDialogValues& v = dialog.v;
    // The general fill comes first; the assignments after it override individual dialog values and
    // would be lost if it ran later.
    FillPrintDialog(v, m_printWorking, m_printJob, printer, drawing, document.GetLengthUnit());
    // The dialog starts from the printer's orientation, the drawing's own.
    v.orientation = GetPrintOrientation();
    v.weedDistance = document.GetWeedDistance();
    // The overlap is shown in the dialog's units and divided back on OK: 0.5 at 25.4 units per
    // inch shows as 12.7.
    v.overlapSize = float(document.GetOverlapSize() * m_printWorking.unitsPerInch);
    v.deviceName = m_devNames->device;
    v.portName = m_devNames->output;
    if (v.portName == FilePort()) {
        m_printWorking.printToFile = 1;
        v.printToFile = 1;
        v.portIsFile = 1;
    }
    if (view)
        dialog.SetPreviewRenderer([&document, view](CDC* dc, const CPrintCommandDlg& shown) {
            RenderPrintPreview(document, *view, dc, shown);
        });
    // Measures the printer selected at the time of the call, not the one the dialog opened with.
    // On failure it returns before writing to out.
    dialog.SetPrinterReader([this](CPrintCommandDlg::PrinterValues& out) {
        if (!GetPrinterDefaults())
            return FALSE;
        PrinterMeasure measure;
        if (!MeasurePrinter(*m_devNames, *m_devMode, measure)) {
            ShowCreateDcError(*m_devNames);
            return FALSE;
        }
        out.paperHeight = measure.paperHeight;
        out.paperWidth = measure.paperWidth;
        // Printable pixels become inches: 4800 at 600 dots per inch are 8.
        out.printableHeight = float(measure.vertRes) / float(measure.logPixelsY);
        out.printableWidth = float(measure.horzRes) / float(measure.logPixelsX);
        out.offsetX = measure.offsetX;
        out.offsetY = measure.offsetY;
        out.orientation = m_devMode->orientation;
        out.device = m_devNames->device;
        out.port = m_devNames->output;
        return TRUE;
    });

    CFrameContext& frame = GetFrameContext();
    const BOOL was = frame.SetModalActive(TRUE);
    m_printDialogOpen = TRUE;
    const int result = dialog.DoModal();
    m_printDialogOpen = FALSE;
    frame.SetModalActive(was);
    if (result == IDOK) {
        // Must come first, because the steps below read the copies, quality, orientation and units
        // from the working settings it fills.
        TakePrintDialog(v, m_printWorking, m_printJob);
        document.SetOverlapSize(v.overlapSize / m_printWorking.unitsPerInch);
        document.SetWeedDistance(v.weedDistance);
        SetPrintOrientation(m_printWorking.orientation);
        // This may replace the mode if the system default has changed, so the quality, orientation
        // and copies are written after it.
        GetPrinterDefaults();
        // A failed query gives a negative count, which is treated as one copy. Asked for 5 copies
        // with a limit of 1, driverDoesCopies becomes 0.
        int most = DeviceCapabilities(*m_devNames, DC_COPIES, &*m_devMode);
        if (most < 1)
            most = 1;
        most = std::min(most, kMostCopies);
        m_printJob.driverDoesCopies = m_printWorking.copies <= most ? 1 : 0;
        m_devMode->printQuality = QualityCode(m_printWorking.printQuality);
        m_devMode->yResolution = 0;
        m_devMode->orientation
            = GetPrintOrientation() == 1 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
        // The clamp keeps the count at one or more and within what a short can hold.
        m_devMode->copies = short(std::clamp(m_printWorking.copies, 1, 32000));
        SetNextCommand(kPrintCommand);
    }
    if (card) {
        // The card's page is a quarter of the paper, the inside spread half.
        float height = 0, width = 0;
        // This runs after Cancel too. Letter in landscape is 8.5 high and 11 wide, giving a page
        // of 4.25 x 5.5; for card page 2 the width stays 11.
        GetPaperSize(nullptr, &*m_devMode, &height, &width);
        height /= 2;
        if (document.GetCardPage() != 2)
            width /= 2;
        document.SetPageSize(width, height);
    }
    // The picture follows the orientation (the page boundary turns).
    (void)rememberedOrientation;
    if (view)
        view->RedrawAllAndFeedback();
    StoreDocumentPrintSettings();
}
