// CView, the window that shows a document, and CScrollView, a view larger
// than its window that scrolls with real scroll bars.
#pragma once

#include "platform/view_base.h"

#include <memory>

class CScrollBar;
class QScrollBar;
struct CPrintInfo;

// Where the mouse is (hit-test codes, the low word of WM_SETCURSOR's lParam).
constexpr UINT HTNOWHERE = 0;
constexpr UINT HTCLIENT = 1;
constexpr UINT HTHSCROLL = 6;
constexpr UINT HTVSCROLL = 7;
constexpr UINT HTBORDER = 18;

// Sent by the frame once the views of a new window exist.
constexpr UINT WM_INITIALUPDATE = 0x0364;

// Scroll-bar state (GetScrollInfo, SetScrollInfo).
constexpr UINT SIF_RANGE = 0x01;
constexpr UINT SIF_PAGE = 0x02;
constexpr UINT SIF_POS = 0x04;
constexpr UINT SIF_DISABLENOSCROLL = 0x08;
constexpr UINT SIF_TRACKPOS = 0x10;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
using LPSCROLLINFO = SCROLLINFO*;

// One scroll bar's state: the program's (range, page, position), which the
// Qt bar only shows. A view keeps its own; the panes of a splitter with
// shared bars keep their row's and column's there.
struct ScrollBarState {
    QScrollBar* widget = nullptr;
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool shown = false; // a shared bar is always shown, and enabled while this holds
};

// The SB_ code of a user's action on a Qt scroll bar (a QAbstractSlider
// action); UINT(-1) for an action that is none.
UINT ScrollCodeOfSliderAction(int action);

class CView : public CViewBase {
    DECLARE_DYNAMIC(CView)

public:
    CView();
    ~CView() override;

    // Draws the document; the DC is prepared by OnPrepareDC.
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);

    // The window's scroll bars: Qt scroll bars along the right and bottom
    // edges, outside the client area. Created with WS_HSCROLL / WS_VSCROLL
    // they are shown from the start; otherwise only ShowScrollBar shows
    // them. Their user actions arrive as WM_HSCROLL / WM_VSCROLL with the SB_
    // codes; the position changes only when the program sets it.
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    BOOL IsScrollBarShown(int bar) const;
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* minPos, int* maxPos) const;
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) const;
    // The largest position: the range's end less the page.
    int GetScrollLimit(int bar) const;

    // The caret (caret.h) with this view as its owner.
    void CreateCaret(CBitmap* bitmap);
    void CreateSolidCaret(int width, int height);
    void ShowCaret();
    void HideCaret();
    static void SetCaretPos(POINT point);
    static CPoint GetCaretPos();

protected:
    // WM_HSCROLL and WM_VSCROLL reach OnHScroll and OnVScroll,
    // WM_SETCURSOR OnSetCursor and WM_INITIALUPDATE OnInitialUpdate.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    // Paints through OnPrepareDC and OnDraw.
    void OnPaint() override;
    // Asked before each mouse move or press over the view or its bars (not
    // while a window has the capture): set the pointer's shape and return
    // TRUE. The default sets the arrow.
    virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    virtual void OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar);
    virtual void OnVScroll(UINT code, UINT pos, CScrollBar* scrollBar);

    // The bar of the splitter's row (SB_VERT) or column (SB_HORZ) when the
    // view is a pane of a splitter with shared bars; null otherwise.
    ScrollBarState* SharedScrollBar(int bar) const;

private:
    struct ScrollBars;
    ScrollBars& Bars() const;
    // The state a bar's calls work on: the shared bar's or the view's own.
    ScrollBarState& BarState(int bar) const;

    mutable std::unique_ptr<ScrollBars> m_bars;
};

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)

public:
    // As a page or line size: a tenth of the total (page) or page (line).
    static const SIZE sizeDefault;

    CScrollView();
    ~CScrollView() override;

    // The scrolled extent in logical units of `mapMode` (MM_TEXT or one of
    // the fixed metric modes; not the isotropic ones). Page and line are
    // what the bar's page and arrow clicks move.
    void SetScrollSizes(int mapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
        const SIZE& sizeLine = sizeDefault);
    // Logical (y is negative below the top in the metric modes).
    CPoint GetScrollPosition() const;
    void ScrollToPosition(POINT pt);
    CPoint GetDeviceScrollPosition() const;
    void GetDeviceScrollSizes(int& mapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
    CSize GetTotalSize() const { return m_totalLog; }

    // The mapping mode and the viewport origin at minus the scroll position.
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* scrollBar) override;
    // The wheel scrolls the window as its bars do (through OnScrollBy): a
    // notch away from the user moves up by the desktop's wheel lines
    // (QApplication::wheelScrollLines, three unless set) of the line size,
    // towards the user down; with Shift left and right. With Ctrl it is not
    // taken (FALSE).
    BOOL OnMouseWheel(UINT flags, short zDelta, CPoint point) override;
    // Code: low byte horizontal, high byte vertical (0xFF: that bar did not
    // move). FALSE when nothing would move.
    virtual BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE);
    virtual BOOL OnScrollBy(CSize scrollSize, BOOL doScroll = TRUE);
    // Shows the bars that the total size needs in the window's size and
    // gives them their range, page and position.
    void UpdateBars();
    void ScrollToDevicePosition(POINT ptDev);

    int m_nMapMode = MM_TEXT;
    CSize m_totalLog;
    CSize m_totalDev;
    CSize m_pageDev;
    CSize m_lineDev;

private:
    bool m_insideUpdate = false;
};
