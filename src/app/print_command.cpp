/*
 * Converts print measures between inches, which the settings and the job hold, and the length unit
 * shown by the dialog. FillPrintDialog works out margins, usable area, scale and panel counts in
 * that order, as each result feeds the next. It also leaves the conversion factor in the settings,
 * and TakePrintDialog divides by that factor, so the two calls need the same settings object.
 * Plain integer choices bypass the arithmetic and are copied both ways through two tables of
 * member pointers.
 */
#include "app/print_command.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Fitting aims at 99.5 percent of the usable area, so a fitted drawing stays just inside it.
constexpr float kFitShare = 0.995f;

float Fit(float usable, float size)
{
    // A side without length yields 0, which the caller discards by taking the larger of the two
    // results.
    return size > 0 ? usable / size * kFitShare : 0.0f;
}

// The choices the dialog shows as the settings and the job hold them and
// gives back as they are: each pair is the holder's field and the dialog's.
template <typename Holder> using Field = std::pair<int Holder::*, int PrintDialogValues::*>;

// ShowChoices and TakeChoices both walk this table, so a pair added here is carried in both
// directions. Only int fields fit the pair type.
constexpr Field<PrintSettings> kSettingsChoices[] = {
    { &PrintSettings::centreDrawing, &PrintDialogValues::centreDrawing },
    { &PrintSettings::orientation, &PrintDialogValues::orientation },
    { &PrintSettings::panelMarkKind, &PrintDialogValues::panelMarkKind },
    { &PrintSettings::weedBorder, &PrintDialogValues::weedBorder },
    { &PrintSettings::considerHiddenLayers, &PrintDialogValues::considerHiddenLayers },
    { &PrintSettings::markPanelNumber, &PrintDialogValues::markPanelNumber },
    { &PrintSettings::printSelection, &PrintDialogValues::printSelection },
    { &PrintSettings::printQuality, &PrintDialogValues::printQuality },
    { &PrintSettings::printToFile, &PrintDialogValues::printToFile },
    { &PrintSettings::panelOverlap, &PrintDialogValues::panelOverlap },
    { &PrintSettings::copies, &PrintDialogValues::copies },
};

// The same for choices that belong to the job. FillPrintDialog overrides panelMode after the copy,
// so its held value doesn't reach the dialog.
constexpr Field<PrintJobState> kJobChoices[] = {
    { &PrintJobState::chosenColumn, &PrintDialogValues::chosenColumn },
    { &PrintJobState::chosenRow, &PrintDialogValues::chosenRow },
    { &PrintJobState::panelMode, &PrintDialogValues::panelMode },
    { &PrintJobState::previewDrawing, &PrintDialogValues::previewDrawing },
    { &PrintJobState::promptBetweenPanels, &PrintDialogValues::promptBetweenPanels },
};

// The array reference lets N be deduced, so a table can grow without a count to update.
template <typename Holder, std::size_t N>
void ShowChoices(PrintDialogValues& v, const Holder& holder, const Field<Holder> (&fields)[N])
{
    for (const auto& [held, shown] : fields)
        v.*shown = holder.*held;
}

template <typename Holder, std::size_t N>
void TakeChoices(const PrintDialogValues& v, Holder& holder, const Field<Holder> (&fields)[N])
{
    for (const auto& [held, shown] : fields)
        holder.*held = v.*shown;
}

} // namespace

double UnitsPerInchFor(int lengthUnit)
{
    // Must agree with UnitsCodeFor on the meaning of each length unit, or the dialog would label
    // its numbers with the wrong unit.
    return lengthUnit == 1 ? 2.54 : lengthUnit == 2 ? 25.4 : 1.0;
}

int UnitsCodeFor(int lengthUnit)
{
    return lengthUnit == 1 ? 2 : lengthUnit == 2 ? 3 : 0;
}

void FillPrintDialog(PrintDialogValues& v, PrintSettings& settings, PrintJobState& job,
    const PrinterMeasure& printer, const DrawingMeasure& drawing, int lengthUnit)
{
    const double f = UnitsPerInchFor(lengthUnit);
    const auto F = [f](double inches) { return float(inches * f); };
    // Kept for TakePrintDialog, which has no length unit of its own to derive the factor from.
    settings.unitsPerInch = f;
    v.unitsCode = UnitsCodeFor(lengthUnit);
    settings.printerOffsetX = printer.offsetX;
    settings.printerOffsetY = printer.offsetY;

    ShowChoices(v, settings, kSettingsChoices);
    // Has to run before panelMode is set below, as it copies the job's old value into that field.
    ShowChoices(v, job, kJobChoices);
    // Every print starts on all panels; the dialog turns to one panel when
    // the user picks it (or when there is only one).
    v.panelMode = 1;
    v.marginTop = F(settings.marginTop);
    v.marginLeft = F(settings.marginLeft);
    v.marginBottom = F(settings.marginBottom);
    v.marginRight = F(settings.marginRight);
    // Dots over dots per inch: 6300 dots at 600 per inch are 10.5 inches. A resolution of 0 gives
    // 0 instead of a division by zero.
    const float printableHeight
        = printer.logPixelsY > 0 ? float(printer.vertRes) / float(printer.logPixelsY) : 0.0f;
    const float printableWidth
        = printer.logPixelsX > 0 ? float(printer.horzRes) / float(printer.logPixelsX) : 0.0f;
    v.printableHeight = F(printableHeight);
    v.printableWidth = F(printableWidth);
    v.paperHeight = F(printer.paperHeight);
    v.paperWidth = F(printer.paperWidth);
    v.printerOffsetX = F(printer.offsetX);
    v.printerOffsetY = F(printer.offsetY);
    v.unprintableLeft = v.printerOffsetX;
    v.unprintableTop = v.printerOffsetY;
    // What the printable area and the top offset leave of the paper: 11 - 10.5 - 0.25 gives 0.25
    // inches at the bottom. The clamp keeps rounding or odd measures from making it negative.
    v.unprintableBottom = std::max(0.0f, v.paperHeight - v.printableHeight - v.printerOffsetY);
    v.unprintableRight = std::max(0.0f, v.paperWidth - v.printableWidth - v.printerOffsetX);
    // No margin may be smaller than the strip the printer can't reach. The raised values are in
    // the dialog only, until TakePrintDialog stores them.
    v.marginTop = std::max(v.marginTop, v.unprintableTop);
    v.marginLeft = std::max(v.marginLeft, v.unprintableLeft);
    v.marginBottom = std::max(v.marginBottom, v.unprintableBottom);
    v.marginRight = std::max(v.marginRight, v.unprintableRight);
    // Margins larger than the paper leave 0 rather than a negative height, and the divisions below
    // test for that.
    v.usableHeight = std::max(
        0.0f, std::min(v.paperHeight - (v.marginTop + v.marginBottom), v.printableHeight));
    v.usableWidth
        = std::max(0.0f, std::min(v.paperWidth - (v.marginLeft + v.marginRight), v.printableWidth));
    v.scale = float(settings.scale);
    // A stored scale of 0 means no scale has been chosen, so fitting is turned on whatever the
    // setting says.
    v.fitToPaper = settings.scale == 0 ? 1 : settings.fitToPaper;
    std::copy(std::begin(job.visibleRect), std::end(job.visibleRect), v.visibleRect);
    v.firstPanelOffsetX = F(job.firstPanelOffsetX);
    v.firstPanelOffsetY = F(job.firstPanelOffsetY);

    // The drawing in the dialog's units too: a length in inches beside one
    // in centimetres would fit nothing.
    v.drawingHeight = F(std::fabs(drawing.top - drawing.bottom));
    v.drawingWidth = F(std::fabs(drawing.right - drawing.left));

    if (v.fitToPaper) {
        // A drawing of no width (or height) is fitted by its other side.
        const float byWidth = Fit(v.usableWidth, v.drawingWidth);
        // The smaller ratio wins, so that both sides fit: a 16 by 10 drawing on a usable 8 by 10
        // gives 0.4975 and 0.995, and the scale becomes 0.4975.
        const float byHeight = Fit(v.usableHeight, v.drawingHeight);
        if (v.drawingWidth > 0 && v.drawingHeight > 0)
            v.scale = std::min(byWidth, byHeight);
        else if (v.drawingWidth > 0 || v.drawingHeight > 0)
            v.scale = std::max(byWidth, byHeight);
    }
    v.printedHeight = v.drawingHeight * v.scale;
    if (v.fitToPaper && v.printedHeight > v.usableHeight && v.drawingHeight > 0) {
        v.printedHeight = v.usableHeight;
        v.scale = v.printedHeight / v.drawingHeight * kFitShare;
    }
    v.printedWidth = v.drawingWidth * v.scale;
    if (v.fitToPaper && v.printedWidth > v.usableWidth && v.drawingWidth > 0) {
        v.printedWidth = v.usableWidth;
        v.scale = v.printedWidth / v.drawingWidth * kFitShare;
        v.printedHeight = v.drawingHeight * v.scale;
    }
    // Kept as a fraction: a printed width of 20 on a usable 8 is 2.5 panels, which TakePrintDialog
    // rounds up to 3.
    v.panelsAcross = v.usableWidth > 0 ? v.printedWidth / v.usableWidth : 1.0f;
    v.panelsDown = v.usableHeight > 0 ? v.printedHeight / v.usableHeight : 1.0f;
    if (v.fitToPaper) {
        v.panelsAcross = std::min(v.panelsAcross, 1.0f);
        v.panelsDown = std::min(v.panelsDown, 1.0f);
    }

    // Where the drawing sits on its page, from the top-left corner of the
    // usable area, all in inches.
    job.drawingOffsetX = float(drawing.left - settings.marginLeft);
    // The drawing's y runs up while this offset runs down from the top: paper 11, drawing top 9.5
    // and margin 1 give 0.5.
    job.drawingOffsetY = float(printer.paperHeight - drawing.top - settings.marginTop);
    job.panelSelectionKind = 1;
    v.drawingOffsetX = F(job.drawingOffsetX);
    v.drawingOffsetY = F(job.drawingOffsetY);
    v.panelSelectionKind = 1;
}

void TakePrintDialog(const PrintDialogValues& v, PrintSettings& settings, PrintJobState& job)
{
    // The factor FillPrintDialog stored; settings without a positive one are taken as inches.
    const double f = settings.unitsPerInch > 0 ? settings.unitsPerInch : 1.0;
    const auto I = [f](double length) { return float(length / f); };
    TakeChoices(v, settings, kSettingsChoices);
    TakeChoices(v, job, kJobChoices);
    job.panelSelectionKind = v.panelSelectionKind;
    // The small subtraction keeps float noise from adding a panel: 1.0000005 stays 1, while 1.2
    // becomes 2. An empty drawing still counts as one panel.
    job.panelsAcross = std::max(1, int(std::ceil(v.panelsAcross - 1e-6f)));
    job.panelsDown = std::max(1, int(std::ceil(v.panelsDown - 1e-6f)));
    // Copied unconverted here and in FillPrintDialog, unlike the lengths around it.
    std::copy(std::begin(v.visibleRect), std::end(v.visibleRect), job.visibleRect);
    job.firstPanelOffsetX = I(v.firstPanelOffsetX);
    job.firstPanelOffsetY = I(v.firstPanelOffsetY);
    job.drawingOffsetX = I(v.drawingOffsetX);
    job.drawingOffsetY = I(v.drawingOffsetY);
    job.previewScale = v.previewScale / f;
    job.viewFlag = v.viewFlag;

    settings.marginTop = I(v.marginTop);
    settings.marginLeft = I(v.marginLeft);
    settings.marginBottom = I(v.marginBottom);
    settings.marginRight = I(v.marginRight);
    settings.printedHeight = I(v.printedHeight);
    settings.printedWidth = I(v.printedWidth);
    // A ratio of lengths, so it needs no unit conversion.
    settings.scale = v.scale;
    settings.fitToPaper = v.fitToPaper;
    settings.usableWidth = I(v.usableWidth);
    settings.usableHeight = I(v.usableHeight);
    settings.printerOffsetX = I(v.printerOffsetX);
    settings.printerOffsetY = I(v.printerOffsetY);
}
