// Rectangle arithmetic and MulDiv.
#include "platform/types.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

// Scales integers through a 64-bit product and does the rectangle arithmetic on half-open edges.
// The rectangle functions change the object in place and do not normalise it unless asked; the two
// that combine rectangles reset the result to zeros when it has no area.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    std::int64_t product = std::int64_t(number) * numerator;
    // Half the divisor is added to magnitudes, the sign put back afterwards: 7 * 1 / 2 gives (7 +
    // 1) / 2 = 4, and -7 gives -4.
    std::int64_t half = std::llabs(denominator) / 2;
    bool negative = (product < 0) != (denominator < 0);
    std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return int(result);
}

void CRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

BOOL CRect::PtInRect(POINT p) const
{
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

void CRect::InflateRect(int dx, int dy)
{
    InflateRect(dx, dy, dx, dy);
}

void CRect::InflateRect(int l, int t, int r, int b)
{
    left -= l;
    top -= t;
    right += r;
    bottom += b;
}

void CRect::OffsetRect(int dx, int dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

BOOL CRect::IntersectRect(const RECT& a, const RECT& b)
{
    // Built aside first, so `a` or `b` may be this very rectangle.
    CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    if (r.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    *this = r;
    return TRUE;
}

BOOL CRect::UnionRect(const RECT& a, const RECT& b)
{
    // Copies, for the same reason: an operand may be the rectangle being written.
    CRect ra(a), rb(b);
    if (ra.IsRectEmpty()) {
        *this = rb;
    } else if (rb.IsRectEmpty()) {
        *this = ra;
    } else {
        SetRect(std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
                std::max(ra.bottom, rb.bottom));
    }
    // True here when both operands were empty; the copied one may still hold nonzero edges.
    if (IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    return TRUE;
}
