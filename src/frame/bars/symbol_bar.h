// The symbol library's bar: a dockable panel titled "Symbol Library" that the
// user sizes, keeping its sizes from one run to the next. Each sub-folder of
// the symbol folder is a tab listing its drawings by their stored previews;
// dragging one onto a drawing view inserts it there as a symbol.
#pragma once

#include "ui/framework/sizing_control_bar.h"

#include <vector>

class CSymbolListCtrl;
class QTabWidget;

class CSymbolBar : public CSizingControlBar2 {
public:
    static constexpr UINT kBarId = 15421;

    // The bar's window in `frame` with the CBRS_ bits of `style`, hidden
    // unless `style` holds WS_VISIBLE.
    BOOL Create(CWnd* frame, const char* title, UINT id, DWORD style) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    // The symbol folder setting with a trailing "/" (as the user wrote it).
    static CString GetSymbolFolder();
    // The tabs and lists again from the disk.
    void RebuildTabs();
    // The folder names of the tabs, in tab order.
    const std::vector<CString>& GetFolders() const { return m_folders; }
    QTabWidget* GetTabs() const { return m_tabs; }
    CSymbolListCtrl* GetList(int tab) const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    // A right click on the bar or on a list: the Toolbars pop-up.
    void OnRButtonDown(UINT flags, CPoint point) override;

private:
    // The sub-folders of the symbol folder, sorted; "." and ".." never.
    void ScanFolders();
    // Lists the drawings of folder `tab`; returns how many.
    int FillList(int tab, CSymbolListCtrl& list);

    QTabWidget* m_tabs = nullptr;
    std::vector<CString> m_folders;
};
