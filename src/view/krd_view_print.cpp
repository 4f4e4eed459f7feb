// The view's printing: the job the Print command settled, printed panel by
// panel into the printer's context with the view's zoom, centre and device
// origin set to printer dots, and the screen's state back afterwards.
#include "view/krd_view.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "document/krd_weed.h"
#include "document/print_drawing.h"
#include "document/print_settings.h"
#include "document/printing_dlg.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr WORD kPrintCommand = 10003;
constexpr WORD kPrintDialogCommand = 10017; // Print...
constexpr WORD kPrintPreviewCommand = 10416;
constexpr WORD kFilePrint = 57607;
constexpr WORD kFramePrintPreview = 57609;
constexpr int kOrdinaryStart = 8;
constexpr WORD kImmediate = 0x2000;
constexpr UINT kIdsPanelOf = 64210; // "Panel %d (%d, %d) of %d (%d x %d)"
constexpr UINT kIdsPrintNextPanel = 64407;
constexpr UINT kIdsCannotStart = 61702;
constexpr int kPanelLine = 6111;

// Grows `extents` (device units; `have` FALSE: there are none yet) by a
// folded card's box as the view shows it, and keeps it to the sheet's
// printable part.
void AddCardBox(CRect& extents, bool have, const CViewPort& view, double unit, double paperWidth,
    double paperHeight, const PrintSettings& s)
{
    // The conversion to device units can swap a box's corners, so both rectangles here are built
    // from the smaller and the larger of each coordinate. UnionRect and IntersectRect need left <=
    // right and top <= bottom.
    CPoint3D corner[2];
    FoldedCardBox(paperWidth, paperHeight, s.marginLeft, s.marginTop, unit, &corner[0], &corner[1]);
    POINT device[2];
    view.WorldToDevicePoints(corner, device, 2);
    const CRect box(std::min(device[0].x, device[1].x), std::min(device[0].y, device[1].y),
        std::max(device[0].x, device[1].x), std::max(device[0].y, device[1].y));
    // With nothing measured yet, `extents` holds no usable box, so the card's box replaces it
    // instead of being joined to it.
    if (have)
        extents.UnionRect(extents, box);
    else
        extents = box;
    // No more than the sheet's printable part: a card prints on one sheet.
    FoldedCardPrintable(paperWidth, paperHeight, s.marginLeft, s.marginTop, s.marginRight,
        s.marginBottom, unit, &corner[0], &corner[1]);
    view.WorldToDevicePoints(corner, device, 2);
    const CRect printable(std::min(device[0].x, device[1].x), std::min(device[0].y, device[1].y),
        std::max(device[0].x, device[1].x), std::max(device[0].y, device[1].y));
    // When the two rectangles do not meet, the result is empty: both sides then measure zero and
    // BeginPrintPlacement takes its fallback scale.
    extents.IntersectRect(extents, printable);
}

} // namespace

// BeginPrintPlacement fills this once, DrawPanelContents reads it for each panel, and
// EndPrintPlacement puts the view back from it. A whole job shares one placement; what differs
// from panel to panel is the device origin alone.
struct CKrdView::PrintPlacement {
    // The screen's state, put back at the end.
    double zoom = 1, aspect = 1, centerX = 0, centerY = 0, originX = 0, originY = 0;
    CPoint3D target;
    CPoint scroll;
    COLORREF paper = 0;
    // The printer's.
    int dpiX = 1, dpiY = 1;
    // Kept as fractions of a dot, because the offset of column k is k times this width and a
    // rounded width would add up its error across the panels.
    double panelWidth = 0, panelHeight = 0; // dots
    // Zero when the panels do not overlap.
    double overlapX = 0, overlapY = 0;
    CRect panel; // the first panel, dots from the printable area's corner
    CRect extents; // the drawing at print scale
    // Also true for a folded card without entities, whose own box is then what gets printed.
    bool drawing = false;
    // Goes to both the measuring and the drawing calls, so that the scale is worked out from the
    // same entities that are printed.
    int selectedOnly = 0;
    // A folded card: the paper (dots from the printable area's corner).
    bool card = false;
    CRect sheet;
};

// Turns the view from screen to printer dots. It returns false before anything has been changed,
// so a failed call needs no EndPrintPlacement; after a true result that call is required, or the
// window stays at printer scale.
bool CKrdView::BeginPrintPlacement(CDC* dc, PrintPlacement& p)
{
    CAppContext& app = GetAppContext();
    const PrintSettings* s = app.GetPrintWorkingCopy();
    const PrintJobState* job = app.GetPrintJob();
    if (!s || !job || !m_document || !dc)
        return false;
    p.zoom = m_zoom;
    p.aspect = m_aspect;
    p.centerX = m_centerX;
    p.centerY = m_centerY;
    p.originX = m_originX;
    p.originY = m_originY;
    p.target = m_target;
    p.scroll = m_scrollPosition;
    p.paper = app.GetPaperColor();
    app.SetPaperColor(PaletteColor(255, 255, 255));
    p.selectedOnly = s->printSelection ? 1 : 0;

    // At least 1, because both resolutions are divisors below.
    const int X = std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
    const int Y = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));
    p.dpiX = X;
    p.dpiY = Y;

    // The drawing's box on the screen, and its middle as the target.
    CRect e(0, 0, 0, 0);
    // This has to be measured while the view still has its screen zoom and centre: the scale below
    // is printer dots per screen unit of this box.
    p.drawing = m_document->GetScreenExtents(&e, p.selectedOnly, this, nullptr) != FALSE;
    // A folded card is measured with its inside spread, as the Print command
    // measured it: the sheet then prints at the scale the dialog showed.
    const double paperW = double(dc->GetDeviceCaps(PHYSICALWIDTH)) / X;
    // Dots divided by dots per inch give the paper's size in inches: 5100 dots at 600 dpi are 8.5.
    const double paperH = double(dc->GetDeviceCaps(PHYSICALHEIGHT)) / Y;
    p.card = IsFoldedCard(*m_document);
    if (p.card) {
        AddCardBox(e, p.drawing, *this, m_document->GetDrawingUnit(), paperW, paperH, *s);
        // Set after AddCardBox, which needs the old value to know whether `e` already held the
        // entities' box.
        p.drawing = true;
    }
    CPoint3D target = m_target;
    if (p.drawing)
        target = DeviceToWorldPoint(
            CPoint3D((e.left + e.right) / 2.0, (e.top + e.bottom) / 2.0, m_currentDepth));

    // A side of no length (one horizontal line) scales by the other.
    double scale = 0;
    // The factor that makes the screen box fill its printed size. A box 400 units wide printed 8
    // inches wide at 600 dpi gives 600 * 8 / 400 = 12.
    const double byWidth = e.Width() > 0 ? X * double(s->printedWidth) / e.Width() : 0;
    const double byHeight = e.Height() > 0 ? X * double(s->printedHeight) / e.Height() : 0;
    // The smaller factor keeps the drawing within both the printed width and the printed height.
    if (byWidth > 0 && byHeight > 0)
        scale = std::min(byWidth, byHeight);
    else
        scale = std::max(byWidth, byHeight);
    // Written as a negated comparison so that a NaN ends up here too. The fallback is printer dpi
    // over screen dpi, for example 600 / 96 = 6.25, which keeps the size seen on the screen.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = double(X) / std::max(1, GetScreenDpi());

    const double usableW = s->usableWidth, usableH = s->usableHeight;
    double originX = job->drawingOffsetX, originY = job->drawingOffsetY;
    // A single chosen panel is moved by the first panel's offset. The drawing's own offset is
    // dropped in column 1 and kept in the others, and rows are handled the same way.
    if (job->panelSelectionKind == 2) {
        originX = (job->chosenColumn == 1 ? 0.0 : originX) + job->firstPanelOffsetX;
        originY = (job->chosenRow == 1 ? 0.0 : originY) + job->firstPanelOffsetY;
    }
    // Where the drawing's middle has to land, in dots from the printable area's corner. With a
    // margin of 0.5, no origin offset, a printer offset of 0.25, a printed width of 8 and 600 dpi,
    // x0 is (0.5 - 0.25 + 4) * 600 = 2550.
    const double x0 = (s->marginLeft + originX - s->printerOffsetX + s->printedWidth / 2.0) * X;
    const double y0 = (s->marginTop + originY - s->printerOffsetY + s->printedHeight / 2.0) * Y;

    m_scrollPosition = CPoint(0, 0);
    m_zoom = p.zoom * scale;
    // Printers may have different resolutions across and down: 600 by 1200 dpi gives 2, square
    // dots give 1.
    m_aspect = double(Y) / double(X);
    m_centerX = x0;
    m_centerY = y0;
    m_target = target;
    // The whole drawing is placed with no device offset; DrawPanelContents sets one for its own
    // panel later.
    m_originX = m_originY = 0;
    UpdateViewTransform();
    // The target is placed in two passes. The first transform shows where it really lands, and the
    // centre is then moved by the same error the other way: if 2550 is wanted and 2600 comes out,
    // the centre becomes 2500. The transform must be rebuilt after that, and the group transforms
    // after the view's.
    CPoint3D device;
    WorldToDeviceExact(&target, &device, 1);
    m_centerX = x0 - (device.x - x0);
    m_centerY = y0 - (device.y - y0);
    UpdateViewTransform();
    UpdateGroupTransforms();

    p.panelWidth = X * usableW;
    p.panelHeight = Y * usableH;
    const bool overlap = s->panelOverlap && m_document->GetOverlapSize() > 0;
    p.overlapX = overlap ? X * m_document->GetOverlapSize() : 0;
    p.overlapY = overlap ? Y * m_document->GetOverlapSize() : 0;
    // The panel rectangle is a dot or two larger than the usable area, so that rounding does not
    // cut off its edge. A left edge of 150 and a width of 4500 give 149 to 4651; an edge at or
    // below zero is not moved out.
    int left = int(std::lround((s->marginLeft - s->printerOffsetX) * X));
    int top = int(std::lround((s->marginTop - s->printerOffsetY) * Y));
    if (left > 0)
        --left;
    if (top > 0)
        --top;
    p.panel = CRect(left, top, left + int(std::lround(p.panelWidth)) + 2,
        top + int(std::lround(p.panelHeight)) + 2);
    if (p.drawing) {
        // Measured a second time, now under the printer's transform, because the panels are
        // compared with this box in dots.
        const bool have
            = m_document->GetScreenExtents(&p.extents, p.selectedOnly, this, nullptr) != FALSE;
        if (p.card)
            AddCardBox(p.extents, have, *this, m_document->GetDrawingUnit(), paperW, paperH, *s);
    }
    // Dot 0 is the corner of the printable area, so the physical sheet starts at a negative
    // position: paper 5100 dots wide with an offset of 150 runs from -150 to 4950.
    const int offX = dc->GetDeviceCaps(PHYSICALOFFSETX), offY = dc->GetDeviceCaps(PHYSICALOFFSETY);
    p.sheet = CRect(
        -offX, -offY, int(std::lround(paperW * X)) - offX, int(std::lround(paperH * Y)) - offY);
    return true;
}

void CKrdView::EndPrintPlacement(const PrintPlacement& p)
{
    // All the fields go back before the transforms are rebuilt from them; the groups again follow
    // the view.
    m_zoom = p.zoom;
    m_aspect = p.aspect;
    m_centerX = p.centerX;
    m_centerY = p.centerY;
    m_originX = p.originX;
    m_originY = p.originY;
    m_target = p.target;
    m_scrollPosition = p.scroll;
    UpdateViewTransform();
    UpdateGroupTransforms();
    GetAppContext().SetPaperColor(p.paper);
}

// Draws one panel, with column and row counted from 1, and needs a placement from a successful
// BeginPrintPlacement.
void CKrdView::DrawPanelContents(CDC* dc, int column, int row, const PrintPlacement& p)
{
    const PrintSettings* s = GetAppContext().GetPrintWorkingCopy();
    const int k = column - 1, r = row - 1;
    // Neighbouring panels are one panel width less the overlap apart. With a width of 4500 and an
    // overlap of 150, column 3 starts at 2 * 4500 - 2 * 150 = 8700.
    SetDeviceOriginOffset(k * p.panelWidth - k * p.overlapX, r * p.panelHeight - r * p.overlapY);
    const CRect& panel = p.panel;
    // The saved state is restored before the marks and the panel number are drawn, so the clip
    // holds for the drawing alone.
    const int saved = dc->SaveDC();
    CRgn clip;
    clip.CreateRectRgnIndirect(&panel);
    dc->SelectClipRgn(&clip);
    CRect onPanel = p.extents;
    // The extents were measured without a panel offset; this moves them to where they fall on the
    // present panel.
    onPanel.OffsetRect(-int(std::lround(m_originX)), -int(std::lround(m_originY)));
    CRect meet;
    // A panel the drawing does not touch skips the entity pass but still gets its marks and
    // number.
    if (p.drawing && meet.IntersectRect(onPanel, panel)) {
        // The pass meets each entity by its screen rectangle, which its group
        // places without the panel's device-origin offset: the cull area is
        // the panel moved by that offset, so that every entity falling on
        // the panel is drawn (the context's clip keeps the rest off it).
        const double area[4] = { panel.left + m_originX, panel.top + m_originY,
            panel.right + m_originX, panel.bottom + m_originY };
        const int flags = 1 | (p.selectedOnly ? 4 : 0);
        m_document->SetDrawingInViews(1);
        if (p.card)
            DrawFoldedCard(*m_document, dc, this, p.sheet, panel, flags, p.selectedOnly);
        else
            m_document->DrawEntities(dc, this, area, flags, p.selectedOnly, 0);
        m_document->SetDrawingInViews(0);
    }
    dc->RestoreDC(saved);

    if (s)
        DrawPanelMarks(dc, CRect(panel.left + 1, panel.top + 1, panel.right - 3, panel.bottom - 3),
            s->panelMarkKind, p.dpiX, p.dpiY);
    if (s && s->markPanelNumber)
        DrawPanelNumber(dc, panel.left + 2, panel.bottom - 5, column, row, p.dpiY);
}

// Prints a single panel on its own, setting up the view and putting it back within the call. A job
// with many panels uses one placement for all of them instead.
void CKrdView::DrawPrintPanel(CDC* dc, int column, int row)
{
    PrintPlacement placement;
    if (!BeginPrintPlacement(dc, placement))
        return;
    DrawPanelContents(dc, column, row, placement);
    EndPrintPlacement(placement);
}

void CKrdView::OnPrintCommand()
{
    if (!m_document)
        return;
    // The command has to be started before the message is sent: OnFilePrint prints while
    // kPrintCommand is the current command and otherwise opens the dialog.
    if (GetAppContext().StartCommand(*m_document, kPrintCommand, kOrdinaryStart))
        SendMessage(WM_COMMAND, kFilePrint);
}

void CKrdView::OnPrintPreviewCommand()
{
    if (!m_document)
        return;
    if (!GetAppContext().StartCommand(*m_document, kPrintPreviewCommand, kOrdinaryStart))
        return;
    // SendMessage returns after the frame has handled the preview request, so the ExecuteCommand
    // below comes after it. That call is made even without a main window.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, kFramePrintPreview);
    m_document->ExecuteCommand(kPrintPreviewCommand, kImmediate);
}

void CKrdView::OnFilePrint()
{
    CAppContext& app = GetAppContext();
    CFrameContext& frame = GetFrameContext();
    // PumpPrintMessages handles messages between panels, so the print command can arrive again in
    // the middle of a job; IsPrinting turns it away.
    if (!m_document || app.IsPrinting())
        return;
    CKrdDoc& document = *m_document;
    // The job prints once the Print dialog has settled it (its OK starts
    // Print, which comes here); the print command reached another way (Ctrl+P)
    // shows that dialog first, where the user may cancel.
    if (document.GetCurrentCommand() != kPrintCommand) {
        // The high word of 1 is how Windows marks a WM_COMMAND that comes from an accelerator.
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, MAKEWPARAM(kPrintDialogCommand, 1));
        return;
    }
    const PrintSettings* s = app.GetPrintWorkingCopy();
    const PrintJobState* job = app.GetPrintJob();
    CString outputFile;
    if (!s || !job || !app.PreparePrintJob(outputFile)) {
        document.ExecuteCommand(kPrintCommand, kImmediate);
        return;
    }
    app.SetPrinting(1);
    // A driver that makes the copies itself gets each panel once. Otherwise the copies are made
    // here panel by panel: three copies give panel 1 three times, then panel 2 three times.
    const int copies = job->driverDoesCopies ? 1 : std::max(1, s->copies);
    CDC printer;
    bool printed = false;
    // Declared outside the printing block because the same object adds the border before the
    // panels and takes it off after them.
    CKrdWeed weed(&document);
    bool weeded = false;
    if (app.CreateCurrentPrinterDC(printer, outputFile)) {
        PrintPlacement placement;
        BeginPrintPlacement(&printer, placement);
        {
            // The inner braces end this dialog's life before EndPrintPlacement puts the screen's
            // state back.
            CPrintingDlg printing(AfxGetMainWnd());
            CString device, port;
            app.GetPrinterLines(device, port);
            printing.SetJobLines(CString(document.GetTitle()), device, port);
            frame.ShowProgress(0, 1, 0, 100);
            DOCINFO info;
            // Kept in a variable of its own, since DOCINFO holds just a pointer to its text and
            // StartDoc reads it.
            const CString title(document.GetTitle());
            info.lpszDocName = title.GetString();
            if (printer.StartDoc(&info) == SP_ERROR) {
                const BOOL was = frame.SetModalActive(TRUE);
                AfxMessageBox(
                    LoadStringOr(kIdsCannotStart, "Could not start print job.").GetString(), MB_OK);
                frame.SetModalActive(was);
            } else {
                bool going = true;
                // The weed border, at the drawing's weed size in printer
                // pixels, is added for this job alone.
                const double weedSize = document.GetWeedDistance();
                if (s->weedBorder && weedSize > 0.0) {
                    // The finer of the two resolutions sets the border's size, and dividing by the
                    // zoom turns dots into drawing units: 0.25 * 600 / 12 = 12.5. The placement
                    // has already been measured, so the border does not change the print scale.
                    const int dpi = std::max(
                        printer.GetDeviceCaps(LOGPIXELSX), printer.GetDeviceCaps(LOGPIXELSY));
                    weeded = weed.Run(1, weedSize * dpi / GetZoomFactor()) != 0;
                }
                if (job->cutterPathOption) {
                    const BYTE marker = 64; // all entities
                    document.OptimizeCutterPath(&marker);
                }
                const int columns = std::max(1, job->panelsAcross);
                const int rows = std::max(1, job->panelsDown);
                int page = 0;
                for (int r = 0; r < rows && going; ++r)
                    for (int k = 0; k < columns && going; ++k) {
                        // This gives the user a chance to cancel before each panel. False ends
                        // both loops and leads to AbortDoc.
                        going = PumpPrintMessages() != FALSE;
                        if (!going)
                            break;
                        // Counted before the chosen-panel test, so the number is the panel's place
                        // in the grid even when the others are skipped: with 3 columns, column 1
                        // of row 2 is panel 4.
                        ++page;
                        if (job->panelSelectionKind == 2
                            && (k + 1 != job->chosenColumn || r + 1 != job->chosenRow))
                            continue;
                        if (columns > 1 || rows > 1) {
                            char line[128];
                            std::snprintf(line, sizeof line,
                                LoadStringOr(kIdsPanelOf, "Panel %d (%d, %d) of %d (%d x %d)")
                                    .GetString(),
                                page, k + 1, r + 1, columns * rows, columns, rows);
                            printing.SetDlgItemText(kPanelLine, CString(line));
                        }
                        for (int c = 0; c < copies && going; ++c) {
                            printer.StartPage();
                            if (job->promptBetweenPanels) {
                                char text[128];
                                std::snprintf(text, sizeof text,
                                    LoadStringOr(kIdsPrintNextPanel,
                                        "Printing Panel (%d, %d) of (%d, %d)...")
                                        .GetString(),
                                    k + 1, r + 1, columns, rows);
                                printing.ShowWindow(SW_HIDE);
                                CPrintNextPanelDlg ask(CString(text), AfxGetMainWnd());
                                // The question comes after StartPage and once for each copy. A
                                // refusal leaves the page undrawn, but EndPage still closes it
                                // before the job is aborted.
                                if (ask.DoModal() != IDOK) {
                                    frame.SetCancelRequest(TRUE);
                                    going = false;
                                }
                                printing.ShowWindow(SW_SHOW);
                            }
                            if (going)
                                DrawPanelContents(&printer, k + 1, r + 1, placement);
                            printer.EndPage();
                            going = going && PumpPrintMessages() != FALSE;
                        }
                    }
                // Both are tested because a cancel request may be standing although the loops ran
                // to their end.
                if (going && !frame.GetCancelRequest()) {
                    printer.EndDoc();
                    printed = true;
                } else {
                    printer.AbortDoc();
                }
            }
            // Printed or not, no border stays in the drawing.
            if (weeded)
                weed.Run(0, 1.0);
        }
        EndPrintPlacement(placement);
    }
    (void)printed;
    app.SetPrinting(0);
    Invalidate(TRUE);
    // Reached as well when no printer context could be created, so the command is finished off in
    // either case.
    document.ExecuteCommand(kPrintCommand, kImmediate);
    UpdateRulers();
}
