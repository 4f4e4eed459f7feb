// What the Print command measures and how it turns the measures into the
// starting values of its dialog, apart from the windows, so that fixtures
// can check the arithmetic.
#pragma once

#include "document/print_settings.h"
#include "ui/dialogs/print_command_dlg.h"

class CKrdDoc;
class CViewPort;

// The printer as its context answers (inches; dots and dots per inch).
struct PrinterMeasure {
    int horzRes = 1;
    int vertRes = 1;
    int logPixelsX = 1;
    int logPixelsY = 1;
    float paperHeight = 1;
    float paperWidth = 1;
    float offsetX = 0;
    float offsetY = 0;
};

// The drawing's extents: top-left and bottom-right in inches on the
// drawing's page (y up).
struct DrawingMeasure {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The dialog's lengths are inches times this: 2.54 for a centimetre
// drawing (length unit 1), 25.4 for millimetres (2), else 1.
double UnitsPerInchFor(int lengthUnit);
// The dialog's units code of a length unit: 2 centimetres, 3 millimetres,
// else 0 (inches).
int UnitsCodeFor(int lengthUnit);

// Fills the dialog's starting values from the working settings, the
// printer and the drawing, and sets the job's drawing offset (inches) and
// selection kind. `settings` takes the printer offsets.
void FillPrintDialog(PrintDialogValues& v, PrintSettings& settings, PrintJobState& job,
    const PrinterMeasure& printer, const DrawingMeasure& drawing, int lengthUnit);
// After OK: the job and the working settings from the dialog (lengths back
// to inches).
void TakePrintDialog(const PrintDialogValues& v, PrintSettings& settings, PrintJobState& job);

// Draws the drawing into the dialog's preview within its visible rectangle
// (a folded card as it prints), with the panel marks and number.
void RenderPrintPreview(CKrdDoc& document, CViewPort& view, CDC* dc, const CPrintCommandDlg& dialog);
