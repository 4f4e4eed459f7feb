// Where the text and the two dimension-line pieces of a linear-style
// dimension go: the ends put in order for the direction sub-mode, then one
// cell of a table by location, orientation and line position.
#include "dimension/kd_dim.h"

#include "context/view_port.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr WORD kFree = 10317;
constexpr WORD kAlongX = 10326;
constexpr WORD kAlongY = 10327;

// The height vector of a cell: the line's normal, its direction, or the
// X or Y axis, with a sign.
enum class Up { N, U, X, Y };

// Base point = anchor + g (n·N + u·U + x·X + y·Y); height vector = g·sign·up.
struct Cell {
    double n, u, x, y;
    Up up;
    int sign;
    int align;
};

// [location][orientation class a, p, h, v]; the middle rows serve both
// line positions.
using Row = Cell[4];

constexpr Row kMiddle[3] = {
    { { -0.5, 0, 0, 0, Up::N, 1, 1 }, { 0, 0.5, 0, 0, Up::U, -1, 1 },
        { 0, 0, 0, -0.5, Up::Y, 1, 1 }, { 0, 0, 0.5, 0, Up::X, -1, 1 } },
    { { 0.5, 0, 0, 0, Up::N, 1, 1 }, { 0.5, 0.5, 0, 0, Up::U, -1, 0 },
        { 0.5, 0, 0, 0, Up::Y, 1, 2 }, { 0.5, 0, 0, 0, Up::X, -1, 0 } },
    { { -1.5, 0, 0, 0, Up::N, 1, 1 }, { -0.5, 0.5, 0, 0, Up::U, -1, 2 },
        { -0.5, 0, 0, -1, Up::Y, 1, 0 }, { -0.5, 0, 1, 0, Up::X, -1, 2 } },
};

// Beyond the second end, locations 3-5, line position 0 then outer pieces.
constexpr Row kBeyondC[2][3] = {
    { { { -0.5, 0, 0, 0, Up::N, 1, 0 }, { 0, 1, 0, 0, Up::U, -1, 1 },
          { 0, 0, 0, -0.5, Up::Y, 1, 0 }, { 0, 0, 1, 0, Up::X, -1, 1 } },
        { { 0.5, 0, 0, 0, Up::N, 1, 0 }, { 0.5, 0, 0, 0, Up::U, 1, 2 },
            { 0.5, 0, 0, 0, Up::Y, 1, 0 }, { 0.5, 0, 1, 0, Up::X, -1, 0 } },
        { { -1.5, 0, 0, 0, Up::N, 1, 0 }, { -0.5, 0, 0, 0, Up::U, 1, 0 },
            { -0.5, 0, 0, -1, Up::Y, 1, 0 }, { -0.5, 0, 1, 0, Up::X, -1, 2 } } },
    { { { -0.5, 0, 0, 0, Up::N, 1, 0 }, { 0, 1, 0, 0, Up::U, -1, 1 },
          { 0, 0, 0, -0.5, Up::Y, 1, 0 }, { 0, 0, 1, 0, Up::X, -1, 1 } },
        { { 0.5, 0, 0, 0, Up::N, 1, 2 }, { 0.5, 0, 0, 0, Up::U, -1, 0 },
            { 0.5, 0, 0, 0, Up::Y, 1, 0 }, { 0.5, 0, 0, 0, Up::X, -1, 0 } },
        { { -1.5, 0, 0, 0, Up::N, 1, 2 }, { -0.5, 0, 0, 0, Up::U, -1, 2 },
            { -0.5, 0, 0, -1, Up::Y, 1, 0 }, { -0.5, 0, 0, 0, Up::X, -1, 2 } } },
};

// Beyond the first end, locations 6-8.
constexpr Row kBeyondA[2][3] = {
    { { { -0.5, 0, 0, 0, Up::N, 1, 2 }, { 0, 0, 0, 0, Up::U, -1, 1 },
          { 0, 0, 0, -0.5, Up::Y, 1, 2 }, { 0, 0, 0, 0, Up::X, -1, 1 } },
        { { 0.5, 0, 0, 0, Up::N, 1, 2 }, { 0.5, 0, 0, 0, Up::U, -1, 0 },
            { 0.5, 0, 0, 0, Up::Y, 1, 2 }, { 0.5, 0, 0, 0, Up::X, -1, 0 } },
        { { -1.5, 0, 0, 0, Up::N, 1, 2 }, { -0.5, 0, 0, 0, Up::U, -1, 2 },
            { -0.5, 0, 0, -1, Up::Y, 1, 2 }, { -0.5, 0, 0, 0, Up::X, -1, 2 } } },
    { { { -0.5, 0, 0, 0, Up::N, 1, 2 }, { 0, 0, 0, 0, Up::U, -1, 1 },
          { 0, 0, 0, -0.5, Up::Y, 1, 2 }, { 0, 0, 0, 0, Up::X, -1, 1 } },
        { { 0.5, 0, 0, 0, Up::N, 1, 0 }, { 0.5, 0, 0, 0, Up::U, 1, 2 },
            { 0.5, 0, 0, 0, Up::Y, 1, 2 }, { 0.5, 0, 0, 0, Up::X, 1, 2 } },
        { { -1.5, 0, 0, 0, Up::N, 1, 0 }, { -0.5, 1, 0, 0, Up::U, -1, 2 },
            { -0.5, 0, 0, -1, Up::Y, 1, 2 }, { -0.5, 0, 1, 0, Up::X, -1, 2 } } },
};

struct Vec {
    double x, y;
};

CPoint3D Offset(const CPoint3D& p, Vec v, double k)
{
    return CPoint3D(p.x + v.x * k, p.y + v.y * k, 0);
}

} // namespace

void CKdDim::PlaceLinearText(CPoint3D* p, double width, double g, int* align)
{
    CPoint3D a = p[6], c = p[7];
    int& o = m_nTextOrientation;
    bool swap = false;
    switch (m_wDirection) {
    case kFree:
        swap = c.x < a.x || (a.x == c.x && c.y < a.y);
        break;
    case kAlongX:
        // On a horizontal line horizontal text is aligned text.
        o = o == 2 ? 0 : o == 3 ? 1 : o == 6 ? 4 : o == 7 ? 5 : o;
        swap = c.x < a.x;
        break;
    case kAlongY:
        o = o == 2 ? 1 : o == 3 ? 0 : o == 6 ? 5 : o == 7 ? 4 : o;
        swap = (o == 0 || o == 4) ? c.y < a.y : a.y < c.y;
        break;
    default:
        break;
    }
    if (swap) {
        std::swap(a, c);
        std::swap(p[0], p[1]);
        std::swap(p[2], p[4]);
        std::swap(p[3], p[5]);
    }

    const double dx = c.x - a.x, dy = c.y - a.y;
    const double length = std::hypot(dx, dy);
    const Vec u = length > 0.0 ? Vec { dx / length, dy / length } : Vec { 1.0, 0.0 };
    const Vec n { -u.y, u.x };
    const CPoint3D middle((a.x + c.x) / 2.0, (a.y + c.y) / 2.0, 0);
    const int location = m_nTextLocation;
    p[6] = a;
    p[7] = a;
    p[8] = c;
    p[9] = c;
    if (location < 0 || location > 8) {
        // A location no table knows places nothing: no pieces, no text.
        p[10] = p[11] = middle;
        return;
    }
    const int cls = o >= 0 && o <= 7 ? o % 4 : 0;
    const bool inner = m_nLinePosition == 0;
    const int group = location / 3;
    const int place = location % 3;

    // The dimension-line pieces.
    if (inner) {
        if (location == 0) {
            double gap = width + 2 * g;
            const double zoom = ViewPortOf(m_pView).GetZoomFactor();
            const double flat = zoom > 0.0 ? 0.1 / zoom : 0.1;
            if (cls == 1)
                gap = 3 * g;
            else if (cls == 2 && std::fabs(dy) >= flat)
                gap = std::fabs(2 * g * dy / length + g * length / dy);
            else if (cls == 3 && std::fabs(dx) >= flat)
                gap = std::fabs(2 * g * dx / length + g * length / dx);
            if (gap < length) {
                const double s = (length - gap) / 2.0;
                p[6] = Offset(a, u, s);
                p[8] = Offset(c, u, -s);
            }
        } else {
            p[6] = middle;
            p[8] = middle;
        }
    } else {
        p[6] = Offset(a, u, -3 * g);
        p[8] = Offset(c, u, 3 * g);
        // Aligned text above or below an outer piece lengthens it.
        const double reach = std::max(3 * g, width + g);
        if (cls == 0 && (location == 7 || location == 8))
            p[6] = Offset(a, u, -reach);
        if (cls == 0 && (location == 4 || location == 5))
            p[8] = Offset(c, u, reach);
    }

    // The anchor and the cell.
    CPoint3D anchor = middle;
    const Cell* cell = nullptr;
    if (group == 0) {
        cell = &kMiddle[place][cls];
    } else if (group == 1) {
        cell = &kBeyondC[inner ? 0 : 1][place][cls];
        anchor = inner ? Offset(c, u, g) : place == 0 ? Offset(p[8], u, g) : p[8];
    } else {
        cell = &kBeyondA[inner ? 0 : 1][place][cls];
        anchor = inner ? Offset(a, u, -g) : place == 0 ? Offset(p[6], u, -g) : p[6];
    }
    CPoint3D base = Offset(anchor, n, cell->n * g);
    base = Offset(base, u, cell->u * g);
    base = Offset(base, Vec { 1, 0 }, cell->x * g);
    base = Offset(base, Vec { 0, 1 }, cell->y * g);
    Vec up = n;
    if (cell->up == Up::U)
        up = u;
    else if (cell->up == Up::X)
        up = Vec { 1, 0 };
    else if (cell->up == Up::Y)
        up = Vec { 0, 1 };
    p[10] = base;
    p[11] = Offset(base, up, cell->sign * g);
    int alignment = cell->align;
    // Horizontal text above or below a line that falls to the right reads
    // from the other side.
    if (inner && group == 0 && cls == 2 && place != 0 && ((dx < 0) != (dy < 0)) && dx != 0
        && dy != 0)
        alignment = place == 1 ? 0 : 2;
    if (o >= 4 && o <= 7) {
        std::swap(p[10], p[11]);
        alignment = alignment == 0 ? 2 : alignment == 2 ? 0 : alignment;
    }
    *align = alignment;
}
