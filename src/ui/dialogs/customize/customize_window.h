// The Customize window: a modeless sheet with the Toolbars page (show, hide,
// make, rename, delete and reset bars; large buttons and tool tips for all
// bars) and a Keyboard... button that opens Customize Keyboard. While it
// shows the main frame refuses commands, the drawing windows take no input
// and a plain press on a customisable bar drags its button.
#pragma once

#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/property_sheet.h"
#include "ui/dialogs/customize/shortcut_keys_page.h"

#include <functional>
#include <memory>

class CMainFrame;
class CUserDefinedToolBar;
class CPaletteBar;

// Made hidden; null when it cannot be made.
CWnd* CreateCustomizeWindow(CMainFrame& frame);
// Shown, the drawing windows disabled meanwhile.
void ShowCustomizeWindow(CWnd& window);

// New Toolbar (template 4399) and Rename Toolbar (30746): a bar's title.
class CToolBarNameDlg : public CDialog {
public:
    CToolBarNameDlg(UINT templateId, const CString& name, CWnd* parent);
    CString m_name;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CToolBarsPage : public CPropertyPage {
public:
    static constexpr UINT IDD = 106;
    explicit CToolBarsPage(CMainFrame& frame);

    // The bars listed, in list order, and the selected one (null for none).
    CPaletteBar* GetSelectedBar() const;
    void FillToolBarList();
    void UpdateChecks();

protected:
    BOOL OnInitDialog() override;

private:
    void UpdateButtons();
    void NewBar();
    void RenameBar();
    void DeleteBar();
    void ResetBar();
    void ToggleLargeButtons();
    void ToggleToolTips();

    CMainFrame& m_frame;
    bool m_filling = false;
};

// Commands: the buttons of a bar of the program (one that is not
// customisable), each a line with its picture and name; a line dragged onto
// a customisable bar puts a copy of its button there, the bar it came from
// keeps it.
class CCommandsPage : public CPropertyPage {
public:
    static constexpr UINT IDD = 30745;
    explicit CCommandsPage(CMainFrame& frame);
    ~CCommandsPage() override;

    // The bar whose buttons the list shows (null before one is chosen).
    CPaletteBar* GetCurrentBar() const;
    void FillCommandList();
    // Drops the line being dragged at a screen point: TRUE when a bar took
    // its button.
    BOOL DropCommand(int line, CPoint screen);

protected:
    BOOL OnInitDialog() override;

private:
    class DragWatch;
    CMainFrame& m_frame;
    UINT m_currentBar = 0;
};

// Menu Bar (template 4051): the menus of the drawing windows' bar added
// before a place, renamed and removed; `changed` runs after each change.
class CMenuBarDlg : public CDialog {
public:
    CMenuBarDlg(CMainFrame& frame, std::function<void()> changed, CWnd* parent);

protected:
    BOOL OnInitDialog() override;

private:
    void FillMenuNames();
    void UpdateButtons();
    void Add();
    void Remove();
    void Rename();
    // The bar position of the selected line (the bar's count at the end
    // line), -1 without a selection.
    int SelectedPosition(bool* end = nullptr) const;

    CMainFrame& m_frame;
    std::function<void()> m_changed;
};

// Menu: edits the drawing windows' menus. The categories are the program's
// menus as it made them, whose commands can be added anywhere, with a
// pop-up and a separator; a place of the chosen menu takes the new item,
// changes to a command under a name (Auto: keeps its own) or loses the one
// there. With Save as Default every change is kept in
// ZTMENU.SYS (beside the profile); Reset gives the program's menus back.
class CMenuPage : public CPropertyPage {
public:
    static constexpr UINT IDD = 4056;
    explicit CMenuPage(CMainFrame& frame);
    // The files' bindings of the items of a menu go (it is being removed).
    static void UnbindFilesOf(CMenu& menu);

protected:
    BOOL OnInitDialog() override;

private:
    struct Place {
        HMENU menu = nullptr; // the menu the place is in
        int position = 0; // before this item (its count at an end)
        bool end = false; // the end of a pop-up or of the menu
    };
    void FillCategories();
    void FillCommands();
    void FillMenuNames();
    void FillPlaces();
    void AddPlaces(CMenu& menu, int depth);
    void OnCommand();
    void UpdateButtons();
    void Add();
    void Change();
    void Remove();
    void Reset();
    // A file category's folder chosen; its files listed again.
    void ChooseDirectory();
    void EditMenuBar();
    // The place chosen, null for none.
    const Place* ChosenPlace() const;
    // The name typed, its first backslash and t made the tab before a key text.
    CString TypedName() const;
    void Changed();
    CMenu* ChosenMenu() const;

    CMainFrame& m_frame;
    std::vector<Place> m_places;
    // The lines' ids: 0xFFFF a pop-up, 0 a separator, 0xFFFE a file, 0xFFFD
    // Auto (the command of the item at the place).
    std::vector<UINT> m_commands;
    std::vector<CString> m_texts; // the lines' menu texts
    std::vector<CString> m_paths; // a file line's file
};

class CCustomizeSheet : public CPropertySheet {
public:
    explicit CCustomizeSheet(CMainFrame& frame);
    CToolBarsPage& GetToolBarsPage() { return m_toolBars; }
    // Hides the window; the drawing windows take input again.
    void HideCustomize();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    void OnKeyDown(UINT nChar, UINT repCnt, UINT flags) override;
    void OnDestroy() override;
    // The window made by CreateCustomizeWindow owns its object.
    void PostNcDestroy() override { delete this; }

private:
    CMainFrame& m_frame;
    CToolBarsPage m_toolBars;
    CCommandsPage m_commands;
    CMenuPage m_menu;
    CShortcutKeysPage m_shortcutKeys;
};
