// The symbol library's bar: a dockable panel titled "Symbol Library" that the
// user sizes, keeping its sizes from one run to the next. Its list of
// symbols is not built yet.
#pragma once

#include "ui/framework/sizing_control_bar.h"

class CSymbolBar : public CSizingControlBar2 {
public:
    static constexpr UINT kBarId = 15421;

    // The bar's window in `frame` with the CBRS_ bits of `style`, hidden
    // unless `style` holds WS_VISIBLE.
    BOOL Create(CWnd* frame, const char* title, UINT id, DWORD style) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
};
