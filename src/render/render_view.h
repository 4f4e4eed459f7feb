// Rounding of device coordinates for the drawing routines. What they ask of
// the view they draw for is CViewPort (context/view_port.h).
#pragma once

#include "context/view_port.h"

// floor(v + 0.5) and truncation to int, pinned to +-2^30 (NaN to -2^30) so
// that no value is out of int range.
int RoundDevice(double v);
int TruncateDevice(double v);

// The document a view shows, else the application's active one: where the
// drawing routines find the running command, its points and the custom
// smart-line patterns. Null with neither.
CKrdDoc* ViewDocument(const CViewPort* view);
