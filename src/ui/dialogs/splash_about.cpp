// The splash window and the About box: the program's picture, the splash's
// outline, and what closes each.
#include "ui/dialogs/splash_about.h"

#include "context/frame_context.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "ui/dialogs/system_info.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QPolygon>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <utility>

namespace {

constexpr UINT kProductName = 100;

// The splash's outline, a rounded cloud around the picture: window pixels,
// the last point the first.
constexpr POINT kOutline[] = { { 102, 67 }, { 90, 75 }, { 82, 83 }, { 80, 86 }, { 73, 99 },
    { 72, 107 }, { 72, 128 }, { 59, 129 }, { 43, 135 }, { 31, 147 }, { 24, 160 }, { 24, 178 },
    { 28, 188 }, { 35, 194 }, { 43, 201 }, { 33, 218 }, { 23, 237 }, { 23, 272 }, { 24, 278 },
    { 27, 286 }, { 41, 308 }, { 60, 324 }, { 84, 334 }, { 92, 336 }, { 105, 339 }, { 128, 340 },
    { 139, 338 }, { 155, 332 }, { 168, 326 }, { 170, 335 }, { 177, 350 }, { 186, 362 },
    { 198, 371 }, { 208, 376 }, { 222, 379 }, { 239, 381 }, { 261, 377 }, { 277, 369 },
    { 286, 362 }, { 299, 350 }, { 312, 364 }, { 320, 370 }, { 335, 377 }, { 352, 382 },
    { 369, 382 }, { 392, 376 }, { 413, 359 }, { 427, 339 }, { 430, 329 }, { 449, 337 },
    { 471, 339 }, { 492, 335 }, { 499, 330 }, { 510, 323 }, { 522, 306 }, { 526, 285 },
    { 526, 272 }, { 547, 269 }, { 567, 253 }, { 575, 234 }, { 574, 217 }, { 565, 206 },
    { 557, 197 }, { 568, 184 }, { 576, 165 }, { 575, 138 }, { 564, 115 }, { 546, 102 }, { 522, 94 },
    { 502, 93 }, { 482, 98 }, { 483, 80 }, { 480, 65 }, { 471, 45 }, { 448, 21 }, { 424, 9 },
    { 401, 3 }, { 375, 2 }, { 348, 10 }, { 328, 23 }, { 319, 29 }, { 308, 41 }, { 300, 51 },
    { 290, 38 }, { 271, 24 }, { 246, 17 }, { 222, 19 }, { 200, 28 }, { 186, 40 }, { 180, 48 },
    { 174, 58 }, { 170, 67 }, { 168, 70 }, { 158, 65 }, { 138, 59 }, { 113, 62 }, { 102, 67 } };

// Draws one line of text with its top left at (x, y), in a font made for this call. The text
// colour, background mode and alignment stay set on the device context afterwards.
void Text(CDC* dc, int x, int y, int height, int weight, COLORREF colour, const CString& text)
{
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    // A negative height asks for the height of the characters themselves, without the internal
    // leading.
    lf.lfHeight = -height;
    lf.lfWeight = weight;
    // The structure was zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name
    // always ends in a null.
    std::strncpy(lf.lfFaceName, LoadStringOr(102, "Arial").GetString(), LF_FACESIZE - 1);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    dc->SetTextColor(colour);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->TextOut(x, y, text);
    // The font must be out of the device context before it is destroyed at the end of this
    // function.
    dc->SelectObject(old);
}

// Closes the splash once the event being handled is done with: the window
// may be the one the event is for.
void CloseSoon(HWND splash)
{
    // The window is looked up by its handle when the timer fires, not held by pointer, because it
    // may have closed in the meantime.
    QTimer::singleShot(0, [splash] {
        if (auto* wnd = dynamic_cast<CSplashWnd*>(CWnd::FromHandle(splash)))
            wnd->HideSplash();
    });
}

// While the splash shows, the first click or key anywhere closes it (and
// goes on where it was meant).
class SplashCloser : public QObject {
public:
    explicit SplashCloser(HWND splash)
        : m_splash(splash)
    {
        // A filter on the application object sees the events of every window, so a click in the
        // main window closes the splash too. Qt drops the filter when this object is deleted.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::MouseButtonPress || t == QEvent::KeyPress)
            CloseSoon(m_splash);
        // Returning false lets the event travel on to its own receiver.
        return false;
    }

private:
    HWND m_splash;
};

} // namespace

// --- the picture ------------------------------------------------------------------

CSize CAboutDlg::PictureSize()
{
    // 20 pixels wider than the splash, whose picture ends at 600: the system information spot
    // reaches to 607.
    return CSize(620, 384);
}

void CAboutDlg::PaintPicture(CDC* dc, bool splash)
{
    const CSize size = splash ? CSplashWnd::PictureSize() : PictureSize();
    // A sky fading to white, the program's name and a drawn square and
    // circle.
    for (int y = 0; y < size.cy; y += 4) {
        // Shades the sky in bands of 4 pixels. With a height of 384, k runs from 0 at the top,
        // RGB(120, 170, 235), to 380 * 120 / 384 = 118 in the last band, RGB(238, 229, 235).
        const int k = y * 120 / size.cy;
        dc->FillSolidRect(0, y, size.cx, 4, RGB(120 + k, 170 + k / 2, 235));
    }
    CString name;
    if (!LoadString(kProductName, name) || name.IsEmpty())
        name = "Tessaly";
    Text(dc, 150, 120, 64, 700, RGB(255, 255, 255), name);
    Text(dc, 154, 200, 18, 400, RGB(20, 40, 90), "A drawing program");
    CPen pen(PS_SOLID, 3, RGB(20, 40, 90));
    CPen* old = dc->SelectObject(&pen);
    // With the null brush only the outlines are drawn, and the sky shows through the square and
    // the circle.
    dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(160, 240, 230, 300);
    dc->Ellipse(250, 240, 320, 310);
    dc->SelectObject(old);
    // Only the About box answers a click on this spot, so the splash is painted without it.
    if (!splash) {
        const CRect spot(kSystemInfoSpot);
        dc->FillSolidRect(&spot, RGB(235, 240, 250));
        Text(dc, spot.left + 3, spot.top + 4, 11, 400, RGB(0, 0, 128), "System Info");
    }
}

// --- the splash -------------------------------------------------------------------

CSize CSplashWnd::PictureSize()
{
    return CSize(600, 384);
}

std::vector<POINT> CSplashWnd::Outline()
{
    return std::vector<POINT>(std::begin(kOutline), std::end(kOutline));
}

CSplashWnd::CSplashWnd() = default;

CSplashWnd::~CSplashWnd()
{
    // Destroying the object while the splash is up drops the callback without running it; only
    // HideSplash runs it.
    m_closed = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CSplashWnd::ShowSplash(std::function<void()> closed)
{
    // A splash already open stays as it is, and the new callback is discarded. On either FALSE
    // return `closed` does not run, so the caller must go on by itself.
    if (GetSafeHwnd())
        return FALSE;
    const CSize size = PictureSize();
    // Without a primary screen this rectangle of the picture's own size puts the window at (0, 0).
    // On a free area of 1920 by 1040 the window goes to x = (1920 - 600) / 2 = 660 and y = (1040 -
    // 384) / 2 = 328.
    QRect screen(0, 0, size.cx, size.cy);
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->availableGeometry();
    const int x = screen.left() + (screen.width() - size.cx) / 2;
    const int y = screen.top() + (screen.height() - size.cy) / 2;
    if (!CreateEx(
            0, nullptr, "Tessaly", WS_POPUP, CRect(x, y, x + size.cx, y + size.cy), nullptr, 0))
        return FALSE;
    QWidget* w = GetWidget();
    // Qt hides a widget when its window flags change, so they are all set before ShowWindow.
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    w->setWindowFlag(Qt::SplashScreen, true);
    // It never takes the keyboard or the activation from the main window.
    w->setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    QPolygon outline;
    for (const POINT& p : kOutline)
        outline << QPoint(p.x, p.y);
    // The mask cuts the window to the outline; pixels outside it are neither shown nor clickable.
    w->setMask(QRegion(outline, Qt::WindingFill));
    m_closed = std::move(closed);
    // The closer goes with the window.
    (new SplashCloser(m_hWnd))->setParent(w);
    // Closes the splash after kShowMs if no click or key has done so before.
    SetTimer(kCloseTimer, kShowMs, nullptr);
    ShowWindow(SW_SHOWNA);
    return TRUE;
}

void CSplashWnd::HideSplash()
{
    // Several close requests can be queued, as a click on the splash is seen by both SplashCloser
    // and OnLButtonDown; the later ones end here.
    if (!GetSafeHwnd())
        return;
    KillTimer(kCloseTimer);
    DestroyWindow();
    // The callback is taken out of the member before it runs, so it cannot run twice, and one that
    // shows the splash again does not have its new callback cleared.
    if (auto closed = std::exchange(m_closed, nullptr))
        closed();
}

void CSplashWnd::OnPaint()
{
    CPaintDC dc(this);
    CAboutDlg::PaintPicture(&dc, true);
}

void CSplashWnd::OnLButtonDown(UINT, CPoint)
{
    CloseSoon(m_hWnd);
}

void CSplashWnd::OnKeyDown(UINT, UINT, UINT)
{
    CloseSoon(m_hWnd);
}

void CSplashWnd::OnTimer(UINT_PTR id)
{
    if (id == kCloseTimer)
        HideSplash();
}

// --- the About box ----------------------------------------------------------------

CAboutDlg::CAboutDlg(CWnd* parent)
    : CDialog(kTemplate, parent)
{
}

BOOL CAboutDlg::OnInitDialog()
{
    // Centred on the screen at the picture's size.
    const CSize size = PictureSize();
    QRect screen(0, 0, size.cx, size.cy);
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->availableGeometry();
    // Client coordinates must match the picture's pixels, as the click test in OnLButtonDown uses
    // the same fixed spot that PaintPicture draws.
    MoveWindow(screen.left() + (screen.width() - size.cx) / 2,
        screen.top() + (screen.height() - size.cy) / 2, size.cx, size.cy, FALSE);
    return TRUE;
}

void CAboutDlg::OnPaint()
{
    CPaintDC dc(this);
    PaintPicture(&dc, false);
}

void CAboutDlg::OnLButtonDown(UINT, CPoint point)
{
    // PtInRect leaves out the right and bottom edges, so the spot covers x 527 to 606 and y 69 to
    // 88.
    if (CRect(kSystemInfoSpot).PtInRect(point)) {
        // The program's own system information, then the box closes.
        CFrameContext& frame = GetFrameContext();
        const BOOL wasModal = frame.SetModalActive(TRUE);
        CSystemInfoSheet sheet(this);
        sheet.DoModal();
        // Puts back the state found before the sheet opened instead of plain FALSE, so an outer
        // modal state survives.
        frame.SetModalActive(wasModal);
    }
    EndDialog(IDOK);
}
