// The splash window shown as the program starts and the About box. Both show
// the program's picture on a window of its size: the splash without a frame,
// its outline following the picture, on top of the other windows, gone after
// a second or at the first click or key; the About box modal, closed by a
// click, except a click on its "System Information" spot, which shows the
// program's own system information sheet first.
#pragma once

#include "platform/dialog.h"
#include "platform/wnd.h"

#include <functional>
#include <vector>

class CSplashWnd : public CWnd {
public:
    static constexpr UINT_PTR kCloseTimer = 1003;
    static constexpr int kShowMs = 1000;

    CSplashWnd();
    ~CSplashWnd() override;

    // Shows the splash in the middle of the screen; `closed` runs once when
    // it goes (by the timer, a click or a key, or HideSplash).
    BOOL ShowSplash(std::function<void()> closed);
    // Closes it when it is still open; nothing otherwise.
    void HideSplash();
    BOOL IsOpen() const { return GetSafeHwnd() != nullptr; }

    // The picture's size and the outline the window takes (window pixels).
    static CSize PictureSize();
    static std::vector<POINT> Outline();

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnTimer(UINT_PTR id) override;

private:
    std::function<void()> m_closed;
};

class CAboutDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 4079;
    // The spot that opens the system information, in client pixels.
    static constexpr RECT kSystemInfoSpot { 527, 69, 607, 89 };

    CAboutDlg(CWnd* parent = nullptr);

    static CSize PictureSize();
    // The program's picture, as both windows show it.
    static void PaintPicture(CDC* dc, bool splash);

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
};
