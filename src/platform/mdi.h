// The multiple-document interface: CMDIFrameWnd, whose middle is a QMdiArea
// of drawing windows, CMDIChildWnd, one drawing window (a QMdiSubWindow),
// and CMultiDocTemplate, which makes documents with child frames and views.
#pragma once

#include "platform/doc_template.h"
#include "platform/frame.h"

class CMDIChildWnd;
class QMdiArea;
class QMdiSubWindow;

// MDITile arrangements.
constexpr UINT MDITILE_VERTICAL = 0x0000;
constexpr UINT MDITILE_HORIZONTAL = 0x0001;

// The Window menu's commands.
constexpr UINT ID_WINDOW_NEW = 0xE130;
constexpr UINT ID_WINDOW_ARRANGE = 0xE131;
constexpr UINT ID_WINDOW_CASCADE = 0xE132;
constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;
constexpr UINT ID_WINDOW_TILE_VERT = 0xE134;
// The Window menu's list of drawing windows: "&1 title" ... "&9 title"
// (the active one checked), then "&More Windows..." when there are more.
constexpr UINT AFX_IDM_FIRST_MDICHILD = 0xFF00;
constexpr UINT kWindowListItems = 9;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)

public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // The active drawing window (null when none); `maximized` tells whether
    // it is maximised.
    CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    void MDIActivate(CWnd* child);
    void MDIMaximize(CWnd* child);
    void MDIRestore(CWnd* child);
    void MDINext();
    void MDIPrev();
    void MDITile(UINT how = MDITILE_VERTICAL);
    void MDICascade();
    // The drawing windows in their stacking order, the active one first.
    std::vector<CMDIChildWnd*> MDIGetChildren() const;

    CFrameWnd* GetActiveFrame() override;
    // The active drawing window's view and document come first.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    // The active drawing window's table first, then the frame's own.
    BOOL TranslateKey(UINT vk, BYTE modifiers) override;

    QMdiArea* GetMdiArea() const { return m_mdiArea; }

    // The pop-up of the menu bar that holds the Window commands (the last
    // one with an item from 0xE130 to 0xE13F), null when none.
    CMenu* GetWindowMenuPopup() const;
    // Puts the list of drawing windows at the end of the Window pop-up of
    // the menu shown now (taking it out of the one it was in). Done when a
    // window is made, activated or closed, and when the pop-up opens.
    void UpdateWindowList();

protected:
    friend class CMDIChildWnd;

    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    void OnDestroy() override;
    const CommandMap* GetCommandMap() const override;
    // Window > Cascade, Tile and Arrange.
    void OnMDIWindowCmd(UINT id);
    // Window > New Window: one more window on the active window's
    // document, made by the document's template; only with a drawing
    // window open.
    virtual void OnWindowNew();
    void OnUpdateWindowNew(CCmdUI* ui);
    // Window > 1 ... 9 activate that drawing window; More Windows... lets
    // the user choose from all of them.
    void OnWindowListCmd(UINT id);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;
    // Shows the menu of the active drawing window's template, or the
    // frame's own without one.
    void UpdateFrameMenu();

private:
    void ChildActivated(QMdiSubWindow* sub);
    CMDIChildWnd* ChildOf(QMdiSubWindow* sub) const;

    // The drawing windows in the order they were made.
    std::vector<CMDIChildWnd*> ListedChildren() const;

    QMdiArea* m_mdiArea = nullptr;
    HWND m_activeChild = nullptr;
    HMENU m_windowListMenu = nullptr; // the pop-up that holds the list now
    bool m_closing = false;
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)

public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    using CFrameWnd::Create;
    BOOL Create(LPCTSTR className, LPCTSTR title, DWORD style, const RECT& rect,
        CMDIFrameWnd* parent, CCreateContext* context = nullptr);
    // A drawing window in the application's main frame (or `parent`), with
    // the menu and accelerators of its template.
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
        CWnd* parent = nullptr, CCreateContext* context = nullptr) override;

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();
    // The drawing window's own show states: minimised, maximised and
    // restored act on its place in the drawing-window area.
    BOOL ShowWindow(int cmdShow);
    void MDIDestroy();
    void ActivateFrame(int cmdShow = -1) override;

    // Placement in the MDI area's coordinates.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const override;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement) override;
    BOOL IsZoomed() const override;
    BOOL IsIconic() const override;
    // Moves the drawing window inside the MDI area.
    void MoveFrame(int x, int y, int width, int height);
    // The drawing window's rectangle in screen coordinates.
    void GetFrameRect(LPRECT rect) const;

    // The menu shown in the main frame while this window is active (the
    // template's); not owned.
    HMENU m_hMenuShared = nullptr;

    QMdiSubWindow* GetSubWindow() const { return m_subWindow; }

protected:
    friend class CMDIFrameWnd;

    // The window became (or stopped being) the active drawing window; the
    // default tells the active view and switches the main frame's menu.
    virtual void OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd* deactivateWnd);
    bool RoutesToApplication() const override { return false; }

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;

private:
    QMdiSubWindow* m_subWindow = nullptr;
    // Follows the window's restored rectangle (Qt keeps none for children).
    class Tracker;
    Tracker* m_tracker = nullptr;
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)

public:
    // Loads the menu and the accelerator table named after `resourceId`
    // when they exist; the drawing windows show them while active.
    CMultiDocTemplate(UINT resourceId, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
        CRuntimeClass* viewClass);
    ~CMultiDocTemplate() override;

    CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other) override;
    void InitialUpdateFrame(
        CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE) override;
    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;

    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;

private:
    int m_nUntitledCount = 0; // new documents titled so far
};
