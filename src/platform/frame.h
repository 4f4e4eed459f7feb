// CFrameWnd: a frame window over a QMainWindow that holds a menu bar, the
// docking control bars and, in the middle, the view (or, in an MDI frame,
// the drawing windows). Frames route commands (view, document, frame,
// application), translate keys through accelerator tables, run the update
// handlers of menus when they open and of bars after each command and a few
// times a second.
#pragma once

#include "platform/accel_template.h"
#include "platform/cmd_target.h"
#include "platform/menu.h"
#include "platform/view_base.h"
#include "platform/wnd.h"

#include <memory>
#include <vector>

class CControlBar;
class QMainWindow;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;

// Window ids the frames give their parts.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 0xE81F;

// Frame styles: the title shows the active document's name.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

// Sent to a frame to have its bars run the update handlers of their buttons
// and panes now.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0; // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    POINT ptMinPosition {};
    POINT ptMaxPosition {};
    RECT rcNormalPosition {}; // the restored frame, screen or MDI-client coordinates
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

public:
    CFrameWnd();
    ~CFrameWnd() override;

    using CWnd::Create;
    // A top-level frame (a child one for MDI children), its menu named by
    // `menuName` when given.
    BOOL Create(LPCTSTR className, LPCTSTR title, DWORD style, const RECT& rect,
        CWnd* parent = nullptr, LPCTSTR menuName = nullptr, DWORD exStyle = 0,
        CCreateContext* context = nullptr);
    // Creates the frame with the resources of `resourceId`: the title (the
    // first part of that string), the menu and the accelerator table of that
    // name when they exist. The context's view class becomes its pane.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
        CWnd* parent = nullptr, CCreateContext* context = nullptr);

    // Views and documents.
    CViewBase* GetActiveView() const { return m_pViewActive; }
    // Tells the old and the new view (OnActivateView) when `notify` is set.
    void SetActiveView(CViewBase* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    // The frame whose view is active: this, or an MDI frame's active child.
    virtual CFrameWnd* GetActiveFrame() { return this; }
    // A view of the context's class and document, as pane `id`.
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    // Runs the initial update of every view in the frame, makes the first
    // pane the active view and shows the frame when `makeVisible` is set.
    void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
    virtual void ActivateFrame(int cmdShow = -1);
    // Lays out the bars and the pane.
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    // The window's number among the windows showing its document, shown
    // after the document's title ("name:2"); 0 when it is the only one.
    int m_nWindow = 0;

    // The menu bar. The frame keeps the menu it is given; it belongs to
    // whoever made it.
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar();
    HMENU m_hMenuDefault = nullptr;
    // Menu items without an update handler are enabled exactly when a
    // command handler exists for them.
    BOOL m_bAutoMenuEnable = TRUE;

    // The accelerator table keys are translated with (null: none). The frame
    // does not own it.
    HACCEL m_hAccelTable = nullptr;
    BOOL LoadAccelTable(const char* name);
    // Translates a key: when a table has an entry for it, sends WM_COMMAND
    // (command, source 1) to this frame unless the command's update handler
    // disables it. TRUE when the key was an accelerator.
    virtual BOOL TranslateKey(UINT vk, BYTE modifiers);

    // Control bars. `dockStyle` is CBRS_ALIGN_ bits (the sides bars may dock
    // at).
    void EnableDocking(DWORD dockStyle);
    // Docks at a side (AFX_IDW_DOCKBAR_...; 0: the first the bar allows).
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    // Floats the bar with its top left corner at the screen point.
    void FloatControlBar(CControlBar* bar, CPoint point, DWORD style = 0);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    CControlBar* GetControlBar(UINT id) const;
    // Every bar of the frame, in the order they joined it.
    const std::vector<CControlBar*>& GetControlBars() const { return m_listControlBars; }
    // The bars' places, visibility and floating positions under the profile
    // sections "<name>-Summary" and "<name>-Bar<n>".
    void SaveBarState(const char* profileName) const;
    void LoadBarState(const char* profileName);
    // Runs the update handlers of the bars' buttons and panes. A top-level
    // frame does so every kBarUpdatePeriodMs while it shows and once control
    // is back in the event loop after a command; never merely because the
    // loop is about to wait, so an idle program sleeps.
    void UpdateBarsCmdUI();
    // Asks for that update soon after the current event (commands that ask
    // in a burst cost one update). Child frames ask their top-level frame.
    void DelayUpdateBarsCmdUI();
    static constexpr int kBarUpdatePeriodMs = 250;

    // The prompt line: the first pane of the status bar (AFX_IDW_STATUS_BAR)
    // of the top-level frame. A command's prompt is the part of its string
    // before the line break ("prompt\ntip"); menu items and, with
    // CBRS_FLYBY, tool-bar buttons show theirs while pointed at, and
    // AFX_IDS_IDLEMESSAGE afterwards.
    virtual void GetMessageString(UINT id, CString& message) const;
    void SetMessageText(LPCTSTR text);
    void SetMessageText(UINT id);

    // The frame's show state and restored rectangle.
    virtual BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    virtual BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    virtual BOOL IsZoomed() const;
    virtual BOOL IsIconic() const;

    // The Qt window inside the frame.
    QMainWindow* GetMainWindow() const;

    // Commands: the active view (and its document), this frame, and for a
    // top-level frame the application.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    friend class CControlBar;
    friend class CMDIFrameWnd;
    friend class CMDIChildWnd;

    // Makes the pane; the default makes the context's view.
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    // Runs the update handlers of a pop-up's items as it opens.
    virtual void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    // Owner-drawn menu items and the owner-drawn controls of the frame's
    // dialog bars (WM_DRAWITEM, WM_MEASUREITEM; `id` 0 for a menu item).
    virtual void OnDrawItem(int id, DRAWITEMSTRUCT* dis);
    virtual void OnMeasureItem(int id, MEASUREITEMSTRUCT* mis);
    // Whether this frame routes commands on to the application (MDI
    // children leave that to their main frame).
    virtual bool RoutesToApplication() const { return true; }
    // Where the pane lives: the QMainWindow's middle, or the MDI area.
    virtual void PlacePane(CWnd* pane);
    const CommandMap* GetCommandMap() const override;
    // View > Toolbar and View > Status Bar: show or hide the bar with that
    // id; the item is checked while the bar shows.
    BOOL OnBarCheck(UINT id);
    void OnUpdateControlBarMenu(CCmdUI* ui);

    int OnCreate(LPCREATESTRUCT cs) override;
    // Asks the active document whether it may close (the last frame of a
    // document closes the document), then destroys the frame.
    void OnClose() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldWnd) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Frames are made on the heap and go with their window.
    void PostNcDestroy() override;

    // Creates the window; a refused creation leaves the object alive (it is
    // not deleted as a destroyed frame is), for the caller to delete.
    BOOL CreateFrameWindow(DWORD exStyle, LPCTSTR className, LPCTSTR title, DWORD style,
        const RECT& rect, CWnd* parent, CCreateContext* context);

    CViewBase* m_pViewActive = nullptr;
    CString m_strTitle;
    UINT m_nIDHelp = 0;

private:
    void ShowMenuBar();
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    bool OwnsWidget(const class QWidget* widget) const;

    struct Impl;
    std::unique_ptr<Impl> m_frame;
    std::vector<CControlBar*> m_listControlBars;
    DWORD m_dockStyle = 0;
    bool m_destructing = false;
    bool m_creating = false;
};
