// CWnd: a window over a Qt widget with a persistent client-area image, the
// message and timer plumbing, and the device contexts that draw into it.
#pragma once

#include "platform/cmd_target.h"
#include "platform/cstring.h"
#include "platform/dc.h"
#include "platform/messages.h"
#include "platform/types.h"

#include <memory>

class QImage;
class QRegion;
class QWidget;
class WndWidget;
struct CCreateContext;

using LPPOINT = POINT*;
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    DWORD style = 0;
    LPCTSTR lpszName = nullptr;
    LPCTSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct PAINTSTRUCT {
    BOOL fErase = FALSE; // the background still needs erasing
    RECT rcPaint {}; // bounding box of the region being painted
};

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // The live window behind `hWnd`, or null once it is destroyed.
    static CWnd* FromHandle(HWND hWnd);

    // Creation. The class name is only passed on to PreCreateWindow. A child
    // window (WS_CHILD) needs a created parent and is placed in the parent's
    // client coordinates; other windows are top-level (owned by the parent
    // when one is given) and placed in screen coordinates.
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
        CWnd* parent, UINT id, CCreateContext* context = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
        const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
    virtual BOOL DestroyWindow();

    // State and geometry.
    BOOL ShowWindow(int cmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    CWnd* GetParent() const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetDlgItem(int id) const;
    // The child windows' helpers of dialogs and dialog bars, by item id
    // (wnd_dialog_items.cpp); an id with no item does nothing and reads 0.
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, CString& text) const;
    // The item's text as a number; `translated` says whether it was one.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks `checkId` and clears the other radio buttons from first to last.
    void CheckRadioButton(int firstId, int lastId, int checkId);
    // The checked radio button from first to last, or 0.
    int GetCheckedRadioButton(int firstId, int lastId) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowText(LPTSTR buffer, int maxCount) const;
    int GetWindowTextLength() const;
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;

    // Focus and mouse capture. Each returns the window that had it before.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // Painting. The client area is an image that keeps its content; device
    // contexts draw into it at any time and what they drew reaches the screen
    // at the next screen update.
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void InvalidateRgn(CRgn* rgn, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void ValidateRgn(CRgn* rgn);
    // Bounding box of the invalid region; FALSE when nothing is invalid.
    BOOL GetUpdateRect(LPRECT rect) const;
    // `rgn` becomes the invalid region; returns its type.
    int GetUpdateRgn(CRgn* rgn) const;
    // Paints at once if anything is invalid (and the window is visible).
    void UpdateWindow();
    // The region, if given, is used instead of the rectangle.
    BOOL RedrawWindow(LPCRECT rect = nullptr, CRgn* rgn = nullptr,
        UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // Moves the client image by (dx, dy): all of it, or the part in `rect`,
    // drawing only inside `clip`; the uncovered part becomes invalid (with
    // erasing). Without `rect` the invalid region moves along.
    void ScrollWindow(int dx, int dy, LPCRECT rect = nullptr, LPCRECT clip = nullptr);
    // The colour the default OnEraseBkgnd and newly exposed areas get; white
    // unless set.
    void SetBackgroundColor(COLORREF color);
    COLORREF GetBackgroundColor() const;
    // The client-area image (a null image before creation).
    const QImage& GetClientImage() const;
    // The widget, for the code that lays windows out in Qt containers.
    QWidget* GetWidget() const;

    // Messages and timers.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queued behind the events already waiting; dropped if the window is
    // destroyed first.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Starts timer `id` (restarting one of the same id) firing every
    // `elapseMs`; `proc`, if given, is called instead of OnTimer. Returns the
    // id, or 0 when the window is not created or the id is 0.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);

protected:
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Called when the window is gone; the object may delete itself here.
    virtual void PostNcDestroy();

    // Every sent and posted message arrives here. WM_COMMAND goes to
    // OnCommand, WM_TIMER to OnTimer, WM_PAINT to OnPaint, WM_CLOSE to
    // OnClose, the rest to DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Routes the command through OnCmdMsg. A command from a menu, key or bar
    // (no control in lParam) is dropped when its update handler disables it.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    // -1 refuses the creation.
    virtual int OnCreate(LPCREATESTRUCT cs);
    virtual void OnDestroy();
    // Destroys the window.
    virtual void OnClose();
    // Validates the invalid region (erasing it when asked).
    virtual void OnPaint();
    // Fills the DC's clip box with the background colour.
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);

    // Mouse points are client coordinates, except OnMouseWheel's, which is in
    // screen coordinates. FALSE from OnMouseWheel passes the wheel on to the
    // parent.
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short zDelta, CPoint point);

    // Keys: nChar is a virtual-key code for the key handlers and a Unicode
    // code point for the character handlers. The Sys variants get keys typed
    // with Alt (without Control), F10 and Alt itself.
    virtual void OnKeyDown(UINT nChar, UINT repCnt, UINT flags);
    virtual void OnKeyUp(UINT nChar, UINT repCnt, UINT flags);
    virtual void OnChar(UINT nChar, UINT repCnt, UINT flags);
    virtual void OnSysKeyDown(UINT nChar, UINT repCnt, UINT flags);
    virtual void OnSysKeyUp(UINT nChar, UINT repCnt, UINT flags);
    virtual void OnSysChar(UINT nChar, UINT repCnt, UINT flags);

private:
    friend class WndWidget;
    friend class CClientDC;
    friend class CPaintDC;
    struct Impl;

    BOOL CreateWindowFrom(CREATESTRUCT& cs, CWnd* parent, UINT id);
    void TearDown(bool deleteWidget);
    void SyncClientSize();
    void DeliverPaint();
    void AddInvalid(const QRegion& area, BOOL erase);
    void RemoveInvalid(const QRegion& area);

    std::unique_ptr<Impl> m_impl;
};

// Ends the mouse capture of whichever window has it.
BOOL ReleaseCapture();
BOOL IsWindow(HWND hWnd);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Draws into a window's client image; the drawing reaches the screen when the
// DC is released. Unattached (drawing goes nowhere) for a window that is not
// created.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};

// The DC OnPaint draws with: it takes over the invalid region (which becomes
// valid), erases it first when asked, and only the pixels inside that region
// change, whatever the clip set on the DC.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd = nullptr;

private:
    struct Canvas;
    std::unique_ptr<Canvas> m_canvas;
};
