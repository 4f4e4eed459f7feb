// The caret: a mark inverted over its owner's client image, blinking by a
// timer while shown.
#include "platform/caret.h"

#include "platform/wnd_widget.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr UINT kDefaultBlinkMs = 530;

struct Caret {
    HWND owner = nullptr;
    // Nesting count, shown only at 0. A new caret starts at 1 and needs one ShowCaret; two
    // HideCaret calls on a shown caret make it 2, so two ShowCaret calls bring it back.
    int hidden = 1;
    bool blinkOn = false;
    QPoint pos;
    QImage mask;
    XorMark mark;
    QTimer timer;
    UINT blinkMs = kDefaultBlinkMs;
};

// Never freed: marks and timers must not be destroyed after the windows and
// the application at exit.
Caret& caret()
{
    static Caret* state = [] {
        auto* c = new Caret;
        QObject::connect(&c->timer, &QTimer::timeout, [c] {
            c->blinkOn = !c->blinkOn;
            c->mark.Show(c->blinkOn);
        });
        return c;
    }();
    return *state;
}

// A caret whose window went is gone too.
bool owns(HWND wnd)
{
    // Drops a caret whose window is gone before comparing, so a stale handle never matches. A null
    // `wnd` owns nothing, even while there is no owner.
    Caret& c = caret();
    if (c.owner && !IsWindow(c.owner))
        DestroyCaret();
    return wnd && c.owner == wnd;
}

void restartBlink(Caret& c)
{
    // Starts a full "on" phase when shown; a hidden caret is taken down and its timer stopped, so
    // nothing blinks it back.
    c.blinkOn = c.hidden == 0;
    c.mark.Show(c.blinkOn);
    if (c.blinkOn)
        c.timer.start(int(c.blinkMs));
    else
        c.timer.stop();
}

} // namespace

BOOL CreateCaret(HWND wnd, const CBitmap* bitmap, int width, int height)
{
    if (!IsWindow(wnd))
        return FALSE;
    // Comes after the window check, so a refused call leaves the current caret alone. It also
    // resets the position to 0,0 for the new one.
    DestroyCaret();
    Caret& c = caret();
    QImage mask;
    if (const QImage* image = bitmap ? bitmap->GetImage() : nullptr) {
        mask = QImage(image->size(), QImage::Format_ARGB32);
        // Only colour counts, not alpha: 0xFF000001 becomes an opaque mask pixel, 0xFF000000 a
        // clear one.
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                mask.setPixel(x, y, (image->pixel(x, y) & 0xFFFFFF) ? 0xFF000000 : 0);
    } else {
        mask = QImage(
            std::clamp(width, 1, 4096), std::clamp(height, 1, 4096), QImage::Format_ARGB32);
        mask.fill(0xFF000000);
    }
    c.owner = wnd;
    c.hidden = 1;
    c.mask = mask;
    c.mark.Place(wnd, c.pos, c.mask);
    restartBlink(c);
    return TRUE;
}

BOOL ShowCaret(HWND wnd)
{
    if (!owns(wnd))
        return FALSE;
    Caret& c = caret();
    // Extra calls at 0 do not push the count below it, so a single HideCaret still hides.
    if (c.hidden > 0 && --c.hidden == 0)
        restartBlink(c);
    return TRUE;
}

BOOL HideCaret(HWND wnd)
{
    if (!owns(wnd))
        return FALSE;
    Caret& c = caret();
    if (c.hidden++ == 0)
        restartBlink(c);
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    Caret& c = caret();
    // Passing the caret's own owner asks whether there is a live one: `owns` clears a dead owner
    // and then fails.
    if (!owns(c.owner))
        return FALSE;
    c.pos = QPoint(x, y);
    // Taken down at the old place before the move; restartBlink shows it again only if the count
    // is 0.
    c.mark.Show(false);
    c.mark.Place(c.owner, c.pos, c.mask);
    restartBlink(c);
    return TRUE;
}

BOOL GetCaretPos(POINT* point)
{
    if (!point)
        return FALSE;
    const QPoint p = caret().pos;
    *point = POINT { p.x(), p.y() };
    return TRUE;
}

BOOL DestroyCaret()
{
    Caret& c = caret();
    if (!c.owner)
        return FALSE;
    c.timer.stop();
    c.mark.Show(false);
    c.mark.Place(nullptr, QPoint(), QImage());
    c.owner = nullptr;
    c.hidden = 1;
    c.pos = QPoint();
    return TRUE;
}

BOOL SetCaretBlinkTime(UINT ms)
{
    if (ms == 0)
        return FALSE;
    Caret& c = caret();
    c.blinkMs = ms;
    // A running blink takes the new interval at once; a stopped one picks it up from `blinkMs` in
    // restartBlink.
    if (c.timer.isActive())
        c.timer.start(int(std::min<UINT>(ms, 1U << 30)));
    return TRUE;
}

UINT GetCaretBlinkTime()
{
    return caret().blinkMs;
}
