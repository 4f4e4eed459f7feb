// The ruler bars: painting the face, the scale and the origin box; the
// cursor and range marks; clicks on the origin box.
#include "ui/framework/ruler_bar.h"

#include "context/frame_context.h"
#include "geometry/draw_3d_frame.h"
#include "platform/bar_styles.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "platform/win_app.h"

#include <QWidget>

#include <cmath>
#include <cstring>

namespace {

// The scale's base line, from the face's top, and the tick lengths.
constexpr int kBase = 20;
// The base line is measured from the face's top, so on the horizontal bar it lies at 4 + 20 = 24
// pixels from the client's top; DrawScale puts it equally far from the left on the vertical bar.
constexpr int kFaceTop = 4;
constexpr int kMarkStart = 8; // marks run from here to 4 pixels short of the far side
constexpr COLORREF kMarkColour = RGB(255, 0, 255);

// Lengths are in pixels, measured from the base line towards the face's top (horizontal) or left
// side (vertical).
int TickLength(RulerTickKind kind, bool vertical)
{
    switch (kind) {
    case RulerTickKind::kMajor:
        return vertical ? 13 : 10;
    case RulerTickKind::kMinor:
        return vertical ? 7 : 6;
    case RulerTickKind::kSub:
        return vertical ? 2 : 1;
    }
    return 0;
}

// As in GDI, LineTo leaves out its end point, so callers pass an end one pixel beyond the last one
// they want coloured.
void Line(CDC* dc, int x0, int y0, int x1, int y1)
{
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
}

} // namespace

CRulerBar::CRulerBar() = default;
CRulerBar::~CRulerBar() = default;

// The alignment bits of `style` alone decide the direction, and only its visibility bit reaches
// the window. The length of 100 is a starting value. `source` may be null: each use checks it, and
// the bar then shows a face without a scale.
BOOL CRulerBar::Create(CWnd* parent, DWORD style, UINT id, RulerSource* source)
{
    m_source = source;
    m_vertical = (style & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0;
    CRect rect(0, 0, m_vertical ? kThickness : 100, m_vertical ? 100 : kThickness);
    if (!CWnd::Create(nullptr, "Ruler Bar", (style & WS_VISIBLE) | WS_CHILD | WS_CLIPSIBLINGS, rect,
            parent, id))
        return FALSE;
    SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

bool CRulerBar::IsShown() const
{
    // isHidden rather than isVisible: a bar that was not itself hidden still counts as shown while
    // its parent window is not visible.
    const QWidget* w = GetWidget();
    return w && !w->isHidden();
}

void CRulerBar::Refresh()
{
    if (!GetSafeHwnd())
        return;
    Invalidate(TRUE);
    UpdateWindow();
}

void CRulerBar::OnPaint()
{
    // The marks go first, wherever the repaint reaches: a mark left outside
    // it would never be taken off.
    if (m_cursorShown || m_rangeShown) {
        // Marks are inverted onto the screen, so drawing one again at the same place in the same
        // colour takes it off. This DC covers the whole client area, while the paint DC below
        // reaches only the part being repainted.
        CClientDC marks(this);
        if (m_cursorShown)
            DrawMark(&marks, m_cursorAt, kMarkColour);
        if (m_rangeShown)
            for (int at : m_rangeAt)
                DrawMark(&marks, at, GetSysColor(COLOR_BTNFACE));
        // Without this the next MarkCursor or MarkRange would try to take off marks that are
        // already gone, and so draw them again at the old places. The repaint does not bring the
        // marks back; the next call does.
        m_cursorShown = false;
        m_rangeShown = false;
    }
    CPaintDC dc(this);
    Draw(&dc);
}

void CRulerBar::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // DrawScale leaves its text colour, alignment and background mode set; restoring the DC undoes
    // them before the origin box is drawn. The box comes last so that its background covers a
    // label that runs into the corner.
    const int saved = dc->SaveDC();
    DrawFace(dc, client);
    DrawScale(dc, client);
    dc->RestoreDC(saved);
    if (!m_vertical)
        DrawOriginBox(dc);
}

void CRulerBar::DrawFace(CDC* dc, const CRect& client)
{
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    // The scale's white strip, sunk into the bar's face.
    CRect face = client;
    if (m_vertical) {
        face.left += 4;
        face.right -= 4;
        face.top = 0;
    } else {
        face.left = kOriginRoom + 1;
        face.top += kFaceTop;
        face.bottom -= 4;
    }
    dc->FillSolidRect(&face, GetSysColor(COLOR_WINDOW));
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen frame(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    CPen light(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    // Shadow above and to the left with highlight below and to the right makes the strip look
    // sunk. These lines lie just outside the face, while the dark frame line takes the face's own
    // first row or column.
    CPen* old = dc->SelectObject(&shadow);
    if (m_vertical) {
        Line(dc, face.left - 1, face.top, face.left - 1, face.bottom);
        dc->SelectObject(&light);
        Line(dc, face.right, face.top, face.right, face.bottom);
    } else {
        Line(dc, face.left, face.top - 1, face.right, face.top - 1);
        Line(dc, face.left - 1, face.top - 1, face.left - 1, face.bottom);
        dc->SelectObject(&light);
        Line(dc, face.left, face.bottom, face.right, face.bottom);
    }
    dc->SelectObject(&frame);
    if (m_vertical)
        Line(dc, face.left, face.top, face.left, face.bottom);
    else
        Line(dc, face.left, face.top, face.right, face.top);
    // The pens are locals, so the previous one must be back in the DC before they are destroyed.
    dc->SelectObject(old);
}

void CRulerBar::DrawScale(CDC* dc, const CRect& client)
{
    RulerMetrics metrics;
    if (!m_source || !m_source->GetRulerMetrics(m_vertical, metrics))
        return;
    // The ruler's ends as screen coordinates along it, then as world ones.
    CPoint lowEnd(client.left, client.top), highEnd(client.right, client.bottom);
    ClientToScreen(&lowEnd);
    ClientToScreen(&highEnd);
    double start, end;
    if (m_vertical) {
        // World y grows upwards: the bottom is the start.
        start = m_source->ScreenToWorld(true, highEnd.y);
        end = m_source->ScreenToWorld(true, lowEnd.y);
    } else {
        // The scale starts beyond the corner kept for the origin box.
        start = m_source->ScreenToWorld(false, lowEnd.x + kOriginRoom);
        end = m_source->ScreenToWorld(false, highEnd.x);
    }
    // RulerTicks gets its range in ascending order whichever way the view's axis runs.
    if (start > end)
        std::swap(start, end);
    const std::vector<RulerTick> ticks = RulerTicks(start, end, metrics);

    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    LOGFONT lf;
    // Clearing the structure also keeps the face name terminated, since the copy below stops one
    // character short of the array.
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = -12;
    lf.lfWeight = 100;
    const CString face = LoadStringOr(102, "Arial");
    std::strncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    if (m_vertical)
        lf.lfEscapement = lf.lfOrientation = 900;
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_BASELINE | TA_CENTER);
    // WorldToScreen answers in screen coordinates; subtracting the client's corner turns them into
    // positions on this bar.
    const CPoint origin = [this] {
        CPoint p(0, 0);
        ClientToScreen(&p);
        return p;
    }();
    const int base = (m_vertical ? 4 : kFaceTop) + kBase;
    for (const RulerTick& tick : ticks) {
        const double screen = m_source->WorldToScreen(m_vertical, tick.world);
        // Rounding an infinite or NaN position has no defined result, so such a tick is skipped.
        if (!std::isfinite(screen))
            continue;
        const int p = int(std::lround(screen)) - (m_vertical ? origin.y : origin.x);
        // With the base at 24, a major tick of length 10 runs from 24 to an excluded 13, colouring
        // rows 24 to 14.
        const int length = TickLength(tick.kind, m_vertical);
        if (m_vertical)
            Line(dc, base, p, base - length - 1, p);
        else
            Line(dc, p, base, p, base - length - 1);
        if (tick.kind != RulerTickKind::kMajor)
            continue;
        // Only major ticks get this far. The label is centred 8 pixels past its tick: to the right
        // on the horizontal bar, above it on the vertical one, where the text is turned by 90
        // degrees.
        if (m_vertical)
            dc->TextOut(client.right - 12, p - 8, tick.label);
        else
            dc->TextOut(p + 8, client.bottom - 11, tick.label);
    }
    dc->SelectObject(oldFont);
    dc->SelectObject(oldPen);
}

void CRulerBar::DrawOriginBox(CDC* dc)
{
    dc->FillSolidRect(0, 0, kOriginRoom, kOriginRoom, GetSysColor(COLOR_BTNFACE));
    const CRect box(kOriginBox);
    const int offset = m_pressed ? 1 : 0;
    // A cross over a small ring: the drawing's origin.
    const int cx = (box.left + box.right) / 2 + offset, cy = (box.top + box.bottom) / 2 + offset;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    // The excluded end points keep the figure symmetrical: cx - 7 to cx + 8 colours 15 pixels,
    // seven on each side of the centre. The empty brush below lets the cross show through the
    // ring.
    Line(dc, cx - 7, cy, cx + 8, cy);
    Line(dc, cx, cy - 7, cx, cy + 8);
    dc->SelectStockObject(NULL_BRUSH);
    dc->Ellipse(cx - 4, cy - 4, cx + 5, cy + 5);
    dc->SelectObject(old);
    Draw3DFrame(
        dc, box.left, box.top, box.right, box.bottom, m_pressed ? UINT(kFramePressed) : 0u, 2);
}

// Gives the position along the bar only. It may lie outside the bar when the screen point does.
int CRulerBar::ToRuler(CPoint screen) const
{
    ScreenToClient(&screen);
    return m_vertical ? screen.y : screen.x;
}

// Draws or removes a mark, since NOTXOR applied twice restores the pixel. Magenta (255, 0, 255) on
// white gives magenta; on that magenta it gives white again. Removal therefore needs the position
// and colour used for drawing. Marks that cross can be removed in either order.
void CRulerBar::DrawMark(CDC* dc, int at, COLORREF colour)
{
    CRect client;
    GetClientRect(&client);
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    const int mode = dc->SetROP2(R2_NOTXORPEN);
    if (m_vertical)
        Line(dc, client.left + kMarkStart, at, client.right - 4, at);
    else
        Line(dc, at, client.top + kMarkStart, at, client.bottom - 4);
    dc->SetROP2(mode);
    dc->SelectObject(old);
}

void CRulerBar::MarkCursor(CPoint screen)
{
    if (!GetSafeHwnd())
        return;
    const int at = ToRuler(screen);
    // Redrawing at the same pixel would only make the mark flicker.
    if (m_cursorShown && at == m_cursorAt)
        return;
    CClientDC dc(this);
    if (m_cursorShown)
        DrawMark(&dc, m_cursorAt, kMarkColour);
    DrawMark(&dc, at, kMarkColour);
    m_cursorAt = at;
    m_cursorShown = true;
}

void CRulerBar::MarkRange(CPoint from, CPoint to, BOOL first)
{
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The earlier pair is taken off before its positions are overwritten, unless `first` is set or
    // a repaint has already removed it.
    if (!first && m_rangeShown)
        for (int at : m_rangeAt)
            DrawMark(&dc, at, face);
    m_rangeAt[0] = ToRuler(from);
    m_rangeAt[1] = ToRuler(to);
    // If both ends fall on the same pixel, the second mark cancels the first and none shows;
    // removing the pair later works out the same way.
    for (int at : m_rangeAt)
        DrawMark(&dc, at, face);
    m_rangeShown = true;
}

bool CRulerBar::InOriginBox(CPoint client) const
{
    // The vertical bar has no origin box, so no point is ever inside one there.
    return !m_vertical && CRect(kOriginBox).PtInRect(client);
}

void CRulerBar::OnLButtonDown(UINT, CPoint point)
{

    if (GetFrameContext().IsModal()) {
        MessageBeep(UINT(-1));
        return;
    }
    m_pressed = true;
    if (InOriginBox(point)) {
        // With the capture held, the release arrives here even when the mouse is let go outside
        // the bar.
        SetCapture();
        CRect box(kOriginBox);
        InvalidateRect(&box, TRUE);
    }
}

void CRulerBar::OnLButtonUp(UINT, CPoint point)
{

    if (GetFrameContext().IsModal()) {
        MessageBeep(UINT(-1));
        return;
    }
    // Remembered before the flag is cleared, so that the box is repainted raised and a release
    // without a press here does nothing more.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (GetCapture() == this)
        ReleaseCapture();
    CRect box(kOriginBox);
    if (!m_vertical)
        InvalidateRect(&box, TRUE);
    if (!wasPressed)
        return;
    if (InOriginBox(point)) {
        // Posted, so the command runs after this handler has returned.
        if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
            main->PostMessage(WM_COMMAND, kSetOriginCommand, 0);
        return;
    }
    // Dragged from the box and let go over the drawing: the origin goes
    // there.
    CPoint screen = point;
    // Under capture the point may lie outside the bar, even at negative client coordinates; the
    // source takes screen ones.
    ClientToScreen(&screen);
    if (m_source && !m_vertical)
        m_source->MoveOriginTo(screen);
}

void CRulerBar::OnRButtonDown(UINT, CPoint point)
{
    if (GetFrameContext().IsModal()) {
        MessageBeep(UINT(-1));
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    if (m_source)
        m_source->ShowRulerMenu(screen);
}
