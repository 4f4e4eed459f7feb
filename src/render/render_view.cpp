// Rounding of device coordinates.
#include "render/render_view.h"

#include "context/app_context.h"

#include <cmath>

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
