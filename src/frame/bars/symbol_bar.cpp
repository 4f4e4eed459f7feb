#include "frame/bars/symbol_bar.h"

#include <QWidget>

namespace {

// Room for the list that comes with the library.
constexpr int kMinWidth = 160;
constexpr int kMinHeight = 120;

} // namespace

BOOL CSymbolBar::Create(CWnd* frame, const char* title, UINT id, DWORD style)
{
    return CSizingControlBar2::Create(frame, title, id, style);
}

int CSymbolBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CSizingControlBar2::OnCreate(cs) == -1)
        return -1;
    if (QWidget* widget = GetWidget())
        widget->setMinimumSize(kMinWidth, kMinHeight);
    return 0;
}

void CSymbolBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
    // Nothing on it follows a command yet.
}
