/*
 * Paints program text into a window laid out as a character grid. CreateOutput makes the window,
 * OnInitDialog sizes it from GetCellSize, and WriteAt turns cell positions into pixels by the same
 * measure, so text and window size agree. Nothing here stores the text that was written.
 */
#include "scripting/plexscript/script_output_dlg.h"

#include "context/frame_context.h"
#include "platform/dc.h"
#include "platform/wnd.h"

namespace plexscript {

CScriptOutputDlg::CScriptOutputDlg(int rows, int columns)
    : m_rows(rows)
    , m_columns(columns)
{
}

BOOL CScriptOutputDlg::CreateOutput(CWnd* parent)
{
    if (!Create(IDD, parent))
        return FALSE;
    // The first paint happens now, so it erases nothing the program writes.
    UpdateWindow();
    return TRUE;
}

CSize CScriptOutputDlg::GetCellSize() const
{
    CClientDC dc(const_cast<CScriptOutputDlg*>(this));
    TEXTMETRIC metrics;
    dc.GetTextMetrics(&metrics);
    // At least 1 pixel each way, so cells never collapse onto one another.
    return CSize(std::max<LONG>(1, metrics.tmAveCharWidth), std::max<LONG>(1, metrics.tmHeight));
}

BOOL CScriptOutputDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CSize cell = GetCellSize();
    // The extra 2.5 cells leave space around the grid: 80 columns of 8 pixels give 660. The clamp
    // comes before the conversion to int, which a huge count could overflow.
    const double width = (m_columns + 2.5) * cell.cx;
    const double height = (m_rows + 2.5) * cell.cy;
    CRect rect;
    GetWindowRect(&rect);
    MoveWindow(rect.left, rect.top, int(std::clamp(width, 1.0, 30000.0)),
        int(std::clamp(height, 1.0, 30000.0)), FALSE);
    GetFrameContext().CenterWindowOnFrame(this);
    SetFocus();
    return FALSE;
}

void CScriptOutputDlg::WriteAt(
    int column, int row, const std::string& text, COLORREF textColor, COLORREF background)
{
    const CSize cell = GetCellSize();
    CClientDC dc(this);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(background);
    dc.SetTextColor(textColor);
    dc.SetROP2(R2_COPYPEN);
    // Cells count from 1, so column 11 at 8 pixels starts at 80. The wide type keeps extreme
    // positions from overflowing before the range test drops them.
    const long long x = (static_cast<long long>(column) - 1) * cell.cx;
    const long long y = (static_cast<long long>(row) - 1) * cell.cy;
    if (x < -30000 || x > 30000 || y < -30000 || y > 30000)
        return;
    dc.TextOut(int(x), int(y), text.c_str(), int(text.size()));
}

void CScriptOutputDlg::ClearArea()
{
    CClientDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.FillSolidRect(&rect, RGB(192, 192, 192) | 0x02000000);
}

} // namespace plexscript
