// The symbol library's bar: a dockable panel titled "Symbol Library". Its
// sizing edges and its list of symbols are not built yet; it stands in the
// frame's layout so that its place and visibility are kept.
#pragma once

#include "platform/control_bar.h"

class CSymbolBar : public CControlBar {
public:
    static constexpr UINT kBarId = 15421;

    // The bar's window in `frame` with the CBRS_ bits of `style`, hidden
    // unless `style` holds WS_VISIBLE.
    BOOL Create(CWnd* frame, const char* title, UINT id, DWORD style);
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
};
