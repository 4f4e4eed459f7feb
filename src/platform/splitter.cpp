// CSplitterWnd: the grid of panes, its layout and its bars.
#include "platform/splitter.h"

#include "platform/object.h"
#include "platform/sys_colors.h"
#include "platform/view.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kMaxTracks = 16;

} // namespace

CSplitterWnd::CSplitterWnd() = default;
CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateCommon(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    if (!parent || !parent->GetSafeHwnd() || m_hWnd)
        return FALSE;
    CRect client;
    parent->GetClientRect(&client);
    m_rows.assign(std::size_t(rows), Track {});
    m_cols.assign(std::size_t(cols), Track {});
    return CWnd::Create(
        nullptr, nullptr, (style | WS_CHILD) & ~(WS_HSCROLL | WS_VSCROLL), client, parent, id);
}

BOOL CSplitterWnd::Create(CWnd* parent, int maxRows, int maxCols, SIZE sizeMin,
    CCreateContext* context, DWORD style, UINT id)
{
    if (maxRows < 1 || maxRows > 2 || maxCols < 1 || maxCols > 2 || !context
        || !context->m_pNewViewClass)
        return FALSE;
    m_maxRows = maxRows;
    m_maxCols = maxCols;
    m_sizeMin = sizeMin;
    m_dynamicViewClass = context->m_pNewViewClass;
    m_dynamicContext = *context;
    if (!CreateCommon(parent, 1, 1, style | SPLS_DYNAMIC_SPLIT, id))
        return FALSE;
    if (!CreateView(0, 0, m_dynamicViewClass, CSize(), context)) {
        DestroyWindow();
        return FALSE;
    }
    RecalcLayout();
    return TRUE;
}

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    if (rows < 1 || rows > kMaxTracks || cols < 1 || cols > kMaxTracks)
        return FALSE;
    m_maxRows = rows;
    m_maxCols = cols;
    return CreateCommon(parent, rows, cols, style & ~SPLS_DYNAMIC_SPLIT, id);
}

BOOL CSplitterWnd::CreateView(
    int row, int col, CRuntimeClass* viewClass, SIZE sizeInit, CCreateContext* context)
{
    if (!m_hWnd || row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount()
        || GetPane(row, col) || !viewClass)
        return FALSE;
    std::unique_ptr<CObject> object(viewClass->CreateObject());
    auto* wnd = dynamic_cast<CWnd*>(object.get());
    if (!wnd)
        return FALSE;
    // Only a static splitter sizes its tracks from the first pane of each.
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT)) {
        if (col == 0)
            m_rows[std::size_t(row)].ideal = sizeInit.cy;
        if (row == 0)
            m_cols[std::size_t(col)].ideal = sizeInit.cx;
    }
    const CRect rect(0, 0, std::max<LONG>(sizeInit.cx, 0), std::max<LONG>(sizeInit.cy, 0));
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, rect, this,
            UINT(IdFromRowCol(row, col)), context)) {
        // A view refused by its OnCreate has deleted itself already.
        if (dynamic_cast<CView*>(wnd))
            object.release();
        return FALSE;
    }
    // A view belongs to its window from now on; other windows to the caller.
    if (dynamic_cast<CView*>(wnd))
        object.release();
    else
        m_ownedPanes.push_back(std::move(object));
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount())
        return nullptr;
    return GetDlgItem(IdFromRowCol(row, col));
}

int CSplitterWnd::IdFromRowCol(int row, int col) const
{
    return int(AFX_IDW_PANE_FIRST) + row * kMaxTracks + col;
}

BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col) const
{
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c)
            if (wnd && GetPane(r, c) == wnd) {
                if (row)
                    *row = r;
                if (col)
                    *col = c;
                return TRUE;
            }
    return FALSE;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum)
{
    if (row < 0 || row >= GetRowCount())
        return;
    m_rows[std::size_t(row)].ideal = std::max(ideal, 0);
    m_rows[std::size_t(row)].minimum = std::max(minimum, 0);
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const
{
    current = minimum = 0;
    if (row < 0 || row >= GetRowCount())
        return;
    current = m_rows[std::size_t(row)].current;
    minimum = m_rows[std::size_t(row)].minimum;
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int minimum)
{
    if (col < 0 || col >= GetColumnCount())
        return;
    m_cols[std::size_t(col)].ideal = std::max(ideal, 0);
    m_cols[std::size_t(col)].minimum = std::max(minimum, 0);
}

void CSplitterWnd::GetColumnInfo(int col, int& current, int& minimum) const
{
    current = minimum = 0;
    if (col < 0 || col >= GetColumnCount())
        return;
    current = m_cols[std::size_t(col)].current;
    minimum = m_cols[std::size_t(col)].minimum;
}

namespace {

// Each track takes its ideal size and the last what is left after the gaps;
// a track that would fall below its minimum shrinks to nothing.
void lay(std::vector<CSplitterWnd::Track>& tracks, int length)
{
    int left = length;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        auto& t = tracks[i];
        const bool last = i + 1 == tracks.size();
        int size = last ? left : std::min(t.ideal, left);
        if (size < t.minimum)
            size = 0;
        t.current = std::max(size, 0);
        left = std::max(0, left - t.current - (last ? 0 : CSplitterWnd::kSplitterGap));
    }
}

} // namespace

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    lay(m_rows, client.Height());
    lay(m_cols, client.Width());
    int y = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        const int height = m_rows[std::size_t(r)].current;
        int x = 0;
        for (int c = 0; c < GetColumnCount(); ++c) {
            const int width = m_cols[std::size_t(c)].current;
            if (CWnd* pane = GetPane(r, c)) {
                pane->MoveWindow(x, y, width, height, FALSE);
                pane->ShowWindow(width > 0 && height > 0 ? SW_SHOW : SW_HIDE);
            }
            x += width + kSplitterGap;
        }
        y += height + kSplitterGap;
    }
    Invalidate(TRUE);
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    int y = 0;
    for (int r = 0; r + 1 < GetRowCount(); ++r) {
        y += m_rows[std::size_t(r)].current;
        OnDrawSplitter(&dc, splitBar, CRect(0, y, client.right, y + kSplitterGap));
        y += kSplitterGap;
    }
    int x = 0;
    for (int c = 0; c + 1 < GetColumnCount(); ++c) {
        x += m_cols[std::size_t(c)].current;
        OnDrawSplitter(&dc, splitBar, CRect(x, 0, x + kSplitterGap, client.bottom));
        x += kSplitterGap;
    }
}

void CSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType, const CRect& rect)
{
    if (!dc)
        return;
    CBrush face(GetSysColor(COLOR_BTNFACE));
    dc->FillRect(&rect, &face);
}

BOOL CSplitterWnd::SplitRow(int cyBefore)
{
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || GetRowCount() >= m_maxRows || cyBefore <= 0)
        return FALSE;
    m_rows.front().ideal = cyBefore;
    m_rows.push_back(Track { 0, m_sizeMin.cy, 0 });
    CCreateContext context = m_dynamicContext;
    if (auto* first = dynamic_cast<CView*>(GetPane(0, 0)))
        context.m_pCurrentDoc = first->GetDocument();
    const int row = GetRowCount() - 1;
    for (int c = 0; c < GetColumnCount(); ++c)
        if (!CreateView(row, c, m_dynamicViewClass, CSize(), &context)) {
            for (int k = 0; k < c; ++k)
                if (CWnd* pane = GetPane(row, k))
                    pane->DestroyWindow();
            m_rows.pop_back();
            return FALSE;
        }
    RecalcLayout();
    return TRUE;
}

BOOL CSplitterWnd::SplitColumn(int cxBefore)
{
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || GetColumnCount() >= m_maxCols || cxBefore <= 0)
        return FALSE;
    m_cols.front().ideal = cxBefore;
    m_cols.push_back(Track { 0, m_sizeMin.cx, 0 });
    CCreateContext context = m_dynamicContext;
    if (auto* first = dynamic_cast<CView*>(GetPane(0, 0)))
        context.m_pCurrentDoc = first->GetDocument();
    const int col = GetColumnCount() - 1;
    for (int r = 0; r < GetRowCount(); ++r)
        if (!CreateView(r, col, m_dynamicViewClass, CSize(), &context)) {
            for (int k = 0; k < r; ++k)
                if (CWnd* pane = GetPane(k, col))
                    pane->DestroyWindow();
            m_cols.pop_back();
            return FALSE;
        }
    RecalcLayout();
    return TRUE;
}
