// Control bars: tool bars of command buttons and the status bar with its
// panes. Tool bars dock at the sides of their frame (QDockWidget) or float;
// the status bar lies along the bottom. Buttons carry command ids and send
// WM_COMMAND (id, source 2) to the top-level frame; the frame has each bar
// run the update handlers of its buttons and panes after commands and a few
// times a second.
#pragma once

#include "platform/bar_styles.h"
#include "platform/frame.h"

#include <memory>
#include <vector>

class QAction;
class QDockWidget;
class QIcon;
class QImage;
class QLabel;
class QToolBar;

// Tool-bar control style.
constexpr DWORD TBSTYLE_FLAT = 0x0800;

// Button styles.
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_GROUP = 0x0004;
constexpr UINT TBBS_CHECKGROUP = TBBS_GROUP | TBBS_CHECKBOX;
constexpr UINT TBBS_CHECKED = 0x0100;
constexpr UINT TBBS_PRESSED = 0x0200;
constexpr UINT TBBS_DISABLED = 0x0400;
constexpr UINT TBBS_INDETERMINATE = 0x1000;
// The bar's next row starts after this button.
constexpr UINT TBBS_WRAPPED = 0x00200000;

// Status bar pane styles.
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

// A pane or button without a command.
constexpr UINT ID_SEPARATOR = 0;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)

public:
    CControlBar();
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style);
    // The sides (CBRS_ALIGN_ bits) the bar may dock at; 0 keeps it where it is.
    void EnableDocking(DWORD dockStyle);
    BOOL IsFloating() const;
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
    // The update handlers of the bar's items, asked of `target`.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;

protected:
    friend class CFrameWnd;

    // Creates the bar's window in `parent` (a frame) with the window bits of
    // `style`; the CBRS_ bits become the bar style.
    BOOL CreateBar(CWnd* parent, DWORD style, UINT id, const char* title = nullptr);
    // Puts the bar's window in its frame (docked, or along the bottom for a
    // status bar); hidden when it was created without WS_VISIBLE.
    void JoinFrame(bool visible);
    void OnDestroy() override;

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
    QWidget* m_container = nullptr; // the dock (or status area) holding the bar
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)

public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(
        CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
        DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, const RECT& borders = RECT {},
        UINT id = AFX_IDW_TOOLBAR);
    // The buttons and images of the tool-bar script with this id or name
    // (resources/toolbars/<name>.bar); a script that does not read shows its
    // message and gives FALSE, leaving the bar as it was.
    BOOL LoadToolBar(UINT id);
    BOOL LoadToolBar(const char* name);
    // Buttons by command id; ID_SEPARATOR makes a separator. With no ids,
    // `count` blank buttons.
    BOOL SetButtons(const UINT* ids, int count);
    // Every button at once: its command, style and image (a separator's
    // image is its width), laid out once.
    BOOL SetButtonInfos(const UINT* ids, const UINT* styles, const int* images, int count);
    // The button pictures from the strip resources/bitmaps/<id>.png: cells
    // as wide as the image size, button image k showing cell k. The cells
    // are cut once a load; the light grey of the strip (the button face)
    // shows the bar's own button colour. FALSE when there is no such strip
    // (the bar keeps its pictures).
    BOOL LoadBitmap(UINT id);
    // The same from a strip the bar is given.
    BOOL SetBitmapImage(const QImage& strip);
    // The strip last loaded (null before).
    const QImage* GetBitmap() const;

    // Every button `button` pixels large and its image drawn at `image`.
    void SetSizes(SIZE button, SIZE image);
    CSize GetButtonSize() const { return m_sizeButton; }
    CSize GetImageSize() const { return m_sizeImage; }
    // The button's (or separator's) rectangle in the bar's client
    // coordinates; FALSE when there is no such item.
    BOOL GetItemRect(int index, LPRECT rect) const;

    int GetCount() const;
    UINT GetItemID(int index) const; // ID_SEPARATOR for a separator or no button
    int CommandToIndex(UINT id) const; // -1 when no button has it
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    void SetButtonInfo(int index, UINT id, UINT style, int image);

    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    // The Qt tool bar and the action of a button, for tests and drawing.
    // A bar whose buttons wrap shows one Qt tool bar a row: this one holds
    // the first row.
    QToolBar* GetToolBarWidget() const { return m_toolBar; }
    QAction* GetButtonAction(int index) const;
    // The widget that shows a button (or holds a separator's child), null
    // when there is none.
    QWidget* GetButtonWidget(int index) const;
    // Lays the buttons in a column (docked at the left or right) or in a
    // row; a bar with wrapped buttons keeps its rows either way.
    void Orient(bool vertical);

    // A right button press on the bar or one of its buttons (client
    // coordinates of the bar): OnRButtonDown.
    void RightButtonPressed(CPoint client);
    // A left press on the bar or one of its buttons: FALSE refuses it, and
    // no button sees it.
    virtual BOOL AcceptsClick() { return TRUE; }
    // A left press (WM_LBUTTONDOWN), a move (WM_MOUSEMOVE) or a left
    // release (WM_LBUTTONUP) on the bar or one of its buttons, at a screen
    // point, with the MK_ and Alt (`alt`) keys held: TRUE takes it, and no
    // button sees it.
    virtual BOOL OnBarMouse(UINT message, CPoint screen, UINT keys, BOOL alt)
    {
        (void)message, (void)screen, (void)keys, (void)alt;
        return FALSE;
    }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    // After button `index` sent its command.
    virtual void OnButtonPicked(int index) { (void)index; }

private:
    // A separator's image is its width (0: the standard one); a separator
    // with a command id holds the bar's child window of that id.
    struct Button {
        UINT id = 0;
        UINT style = TBBS_BUTTON;
        int image = -1;
        QAction* action = nullptr;
        QToolBar* row = nullptr; // the Qt tool bar that shows it
    };
    void Rebuild();
    // The Qt tool bar of row `k` (made when first asked for).
    QToolBar* Row(std::size_t k);
    // The button's text, tip, image and state; ApplyState: its enabling and
    // check alone, touching the action only where they differ.
    void Apply(Button& button);
    void ApplyState(const Button& button);
    // A click on the button: its command to the frame (a bar may do otherwise).
    virtual void Pressed(int index);
    // The bar's sizes given to a button's widget.
    void Size(const Button& button);
    // With CBRS_FLYBY the frame shows the prompt of the button pointed at.
    void PointedAt(int index);

    QToolBar* m_toolBar = nullptr;
    std::vector<QToolBar*> m_rows; // m_toolBar first
    std::size_t m_rowsUsed = 1;
    bool m_vertical = false;
    CSize m_sizeButton; // 0 x 0 until SetSizes: the button fits its image
    CSize m_sizeImage { 16, 16 };
    std::vector<Button> m_buttons;
    std::vector<CString> m_images; // image names of the loaded script
    std::vector<QIcon> m_cells; // the loaded strip's cells
    std::unique_ptr<QImage> m_strip;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)

public:
    CStatusBar();
    ~CStatusBar() override;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
        UINT id = AFX_IDW_STATUS_BAR);
    // One pane an id; a pane with an id starts with that string's text (and
    // is as wide as it), ID_SEPARATOR panes start empty.
    BOOL SetIndicators(const UINT* ids, int count);
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
    CString GetPaneText(int index) const;

    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

private:
    struct Pane {
        UINT id = 0;
        UINT style = SBPS_NORMAL;
        int width = 0;
        CString text;
        QLabel* label = nullptr;
    };
    void Show(Pane& pane);

    std::vector<Pane> m_panes;
};
