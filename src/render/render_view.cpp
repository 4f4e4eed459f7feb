// Rounding of device coordinates.
#include "render/render_view.h"

#include "context/app_context.h"

#include <cmath>

int RoundDevice(double v)
{
    // floor(v + 0.5) pinned as TruncateDevice pins it, without a call to
    // floor for every point drawn: floor(t) > -2^30 exactly when
    // t >= 1 - 2^30, and floor(t) < 2^30 when t < 2^30; in between the
    // truncation is one too high for a negative t with a fraction.
    constexpr double kLimit = 1 << 30;
    const double t = v + 0.5;
    if (!(t >= 1.0 - kLimit))
        return -(1 << 30);
    if (!(t < kLimit))
        return 1 << 30;
    const int i = int(t);
    return double(i) > t ? i - 1 : i;
}

int TruncateDevice(double v)
{
    // Out-of-range and NaN values are pinned rather than left undefined.
    constexpr double kLimit = 1 << 30;
    if (!(v > -kLimit))
        return -(1 << 30);
    return v < kLimit ? int(v) : (1 << 30);
}

CKrdDoc* ViewDocument(const CViewPort* view)
{
    if (CKrdDoc* document = view ? view->GetDocument() : nullptr)
        return document;
    return GetAppContext().GetActiveDocument();
}
