// Rounding of device coordinates for the drawing routines. What they ask of
// the view they draw for is CViewPort (context/view_port.h).
#pragma once

#include "context/view_port.h"

// floor(v + 0.5) and truncation to int, pinned to +-2^30 (NaN to -2^30) so
// that no value is out of int range. Rounding is inline: a drawing pass
// rounds both ends of every line it draws.
inline int RoundDevice(double v)
{
    // floor(v + 0.5) pinned as TruncateDevice pins it, without a call to
    // floor: floor(t) > -2^30 exactly when t >= 1 - 2^30, and floor(t) <
    // 2^30 when t < 2^30; in between the truncation is one too high for a
    // negative t with a fraction.
    constexpr double kLimit = 1 << 30;
    const double t = v + 0.5;
    if (!(t >= 1.0 - kLimit))
        return -(1 << 30);
    if (!(t < kLimit))
        return 1 << 30;
    const int i = int(t);
    return double(i) > t ? i - 1 : i;
}
int TruncateDevice(double v);

// The document a view shows, else the application's active one: where the
// drawing routines find the running command, its points and the custom
// smart-line patterns. Null with neither.
CKrdDoc* ViewDocument(const CViewPort* view);
