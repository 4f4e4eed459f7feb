/*
 * Sets the aerial window's style and place before creation, keeps its title fixed, and after a
 * resize posts the active view the command that CAerialView maps to FitDrawing.
 */
#include "frame/aerial_frame.h"

#include "platform/messages.h"

#include <QGuiApplication>
#include <QScreen>

IMPLEMENT_DYNCREATE(CAerialFrameWnd, CFrameWnd)

CAerialFrameWnd::CAerialFrameWnd() = default;
CAerialFrameWnd::~CAerialFrameWnd() = default;

CRect CAerialFrameWnd::DefaultRect(int screenWidth, int screenHeight)
{
    // Integer division drops the remainder: 1024 by 768 gives left 341, top 256, right 682, bottom
    // 512.
    const int width = screenWidth / 3;
    const int height = screenHeight / 3;
    return CRect(width, height, width + width, height + height);
}

BOOL CAerialFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style = WS_OVERLAPPEDWINDOW;
    // Stands in when Qt reports no primary screen.
    QSize screen(1024, 768);
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->size();
    const CRect rect = DefaultRect(screen.width(), screen.height());
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    return CFrameWnd::PreCreateWindow(cs);
}

void CAerialFrameWnd::OnUpdateFrameTitle(BOOL)
{
    SetWindowText("Aerial View");
}

void CAerialFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CFrameWnd::OnSize(type, cx, cy);
    if (type == SIZE_MINIMIZED)
        return;
    // Posted, not sent, so the fit runs after this handler has returned; without an active view
    // nothing is fitted.
    if (CViewBase* view = GetActiveView())
        view->PostMessage(WM_COMMAND, kFitToWindowCommand, 0);
}
