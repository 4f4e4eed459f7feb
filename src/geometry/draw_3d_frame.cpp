// Raised and sunken control edges.
#include "geometry/draw_3d_frame.h"

#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/sys_colors.h"

#include <cstdlib>
#include <utility>

namespace {

// LineTo stops one pixel short of its end, so c itself is not painted. The pen stays selected;
// Draw3DFrame puts the caller's pen back.
void polyline3(CDC* dc, CPen* pen, POINT a, POINT b, POINT c)
{
    dc->SelectObject(pen);
    dc->MoveTo(a);
    dc->LineTo(b);
    dc->LineTo(c);
}

} // namespace

void Draw3DFrame(CDC* dc, int left, int top, int right, int bottom, UINT style, int depth)
{
    if (!dc)
        return;
    CPen highlight(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen frame(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    CPen inner(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen* first = &highlight;
    CPen* second = &frame;
    if (depth < 0)
        std::swap(first, second);

    CPen* previous = dc->SelectObject(&inner);
    if (style & kFrameFocused) {
        CRect border(left, top, right, bottom);
        CBrush text(GetSysColor(COLOR_BTNTEXT));
        dc->FrameRect(&border, &text);
        CRect focus = border;
        focus.DeflateRect(3, 3);
        dc->DrawFocusRect(&focus);
        // The edge moves inside the one-pixel border just drawn; the corner points below are built
        // from the reduced rectangle.
        ++left;
        ++top;
        --right;
        --bottom;
    }

    // The top-left edge, the bottom-right edge and the inner top-left edge.
    const POINT bottomLeft{left, bottom - 1}, topLeft{left, top}, topRight{right, top};
    const POINT innerBottomLeft{left + 1, bottom - 2}, innerTopLeft{left + 1, top + 1},
        innerTopRight{right - 2, top + 1};
    // A pressed frame with negative depth changes the pens twice, so the highlight is on the top
    // left again.
    if (style & kFramePressed) {
        polyline3(dc, second, bottomLeft, topLeft, topRight);
        polyline3(dc, first, {right - 1, top}, {right - 1, bottom - 1}, bottomLeft);
        if (std::abs(depth) > 1)
            polyline3(dc, &inner, innerBottomLeft, innerTopLeft, innerTopRight);
    } else {
        polyline3(dc, first, bottomLeft, topLeft, topRight);
        polyline3(dc, second, {right - 1, top}, {right - 1, bottom - 1}, bottomLeft);
        if (depth > 1 || depth < -1)
            polyline3(dc, &inner, innerBottomLeft, {right - 2, bottom - 2}, {right - 2, top - 1});
        // The inner pen paints over the top-left edge drawn above, and the window-frame colour,
        // which is first for a negative depth, moves one pixel inwards.
        if (depth < -1) {
            polyline3(dc, &inner, bottomLeft, topLeft, topRight);
            polyline3(dc, first, innerBottomLeft, innerTopLeft, innerTopRight);
        }
    }
    // The local pens are destroyed on return, and a pen must not be deleted while a device context
    // has it selected.
    dc->SelectObject(previous);
}
