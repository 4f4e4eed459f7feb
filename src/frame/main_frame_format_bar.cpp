// The main frame's side of text-box editing: the text format bar, made hidden
// with the other bars, shown and hidden by the editor through the frame seam,
// and the bar's notifications passed on to the active drawing view, which
// answers them from its editor. Also the colour table the colour popups show.
#include "context/app_context.h"
#include "frame/main_frame.h"
#include "platform/menu.h"
#include "platform/view_base.h"
#include "text/editing/format_bar.h"
#include "ui/framework/color_picker.h"

namespace {

COLORREF FrameColour(int entry)
{
    const CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetPaletteColor(entry) : 0;
}

} // namespace

bool CMainFrame::CreateTextFormatBar()
{
    SetColorTableSource(FrameColour);
    auto bar = std::make_unique<CTextFormatBar>();
    if (!bar->CreateFormatBar(this, GetAppContext().largeButtons))
        return false;
    m_textFormatBar = std::move(bar);
    return true;
}

void CMainFrame::UpdateTextFormatBar(const CTCharFormat* cf, const CTParaFormat* pf)
{
    if (m_textFormatBar && m_textFormatBar->GetSafeHwnd())
        m_textFormatBar->Update(cf, pf);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kSelectionKindMessage)
        return OnSelectionKindChanged(wParam, lParam);
    if (message == kMenuPacketMessage)
        return OnMenuTabletPacket(wParam, lParam);
    if (LRESULT result = 0; HandleBarMessage(message, wParam, lParam, &result))
        return result;
    if (message == WM_SETMESSAGESTRING)
        return OnSetMessageString(wParam, lParam);
    if (message == WM_TCARD)
        return OnTCard(wParam, lParam);
    if (message == WM_NOTIFY && lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->idFrom != CTextFormatBar::kBarId
            && hdr->idFrom != UINT(m_propertyBar.GetDlgCtrlID()))
            return CMDIFrameWnd::WindowProc(message, wParam, lParam);
        // Passed on as the bar sent it; no view, no answer.
        auto* view = dynamic_cast<CWnd*>(GetCurrentView());
        return view && view->GetSafeHwnd() ? view->SendMessage(message, wParam, lParam) : 0;
    }
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
}
