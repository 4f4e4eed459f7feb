// The routines the line-style dialogs share: the sample of a smart line type
// in a preview, the names and colour use of the built-in types, and the
// spin controls that carry a decimal value.
#pragma once

#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CDC;
class CSpinButtonCtrl;
class CViewPort;
class CWnd;

// What the calling dialog supplies for a sample.
struct SmartLineSampleSettings {
    int type = 1;
    double scale = 1.0; // the pattern scale
    COLORREF background = 0;
    COLORREF foreground = 0;
    COLORREF line = 0;
};

// A sample of the smart line from `p0` to `p1` (world points of `view`):
// the band of Road to Pulse, Road's centre marking and the row of pieces.
// A custom type is drawn as its pattern. A view zoomed in beyond 4 draws the
// sample at 4 and gets its zoom back. `exactWidth`: the pieces take the
// pattern width as it is; otherwise its whole part.
void DrawSmartLineSample(const SmartLineSampleSettings& sample, CDC* dc, CViewPort* view,
    CPoint3D p0, CPoint3D p1, bool exactWidth = false);

// "Line", "Road", ... "People" for 0 to 9, "Drawing File" for anything else.
CString GetSmartLineTypeName(int type);
// Which colours a type uses: background, foreground, line colour (1 each
// that applies).
void GetSmartLineColorUse(int type, int* background, int* foreground, int* line);
// The application's current line thickness.
void ApplyLineThickness(double thickness);

// A spin control over a decimal value: base 10, range lower/step to
// upper/step and position value/step, each truncated.
void SetupSpin(CSpinButtonCtrl* spin, float value, int lower, int upper, double step);
// Reads the spin's buddy edit into `value` (lower to upper, a number only)
// and sets the spin's position from it. A text that is no number or lies
// outside the range shows the range message and leaves `value` as it was:
// FALSE then.
BOOL SyncSpinFromBuddy(
    CSpinButtonCtrl* spin, double* value, double step, double lower = 0.0, double upper = 100.0);
// The control shows the length (drawing units) with its unit.
void ShowLengthInControl(CWnd* control, double length);
