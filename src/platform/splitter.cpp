// CSplitterWnd: the grid of panes, its layout and its bars.
#include "platform/splitter.h"

#include "platform/object.h"
#include "platform/sys_colors.h"
#include "platform/view.h"
#include "platform/wnd_widget.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace {

// Keeps a grid of child panes, lays them out with bars between them and passes the actions of
// shared scroll bars on to the panes. Create or CreateStatic sets up the row and column tracks and
// the window, CreateView fills one cell, and RecalcLayout turns ideal sizes into current ones,
// which OnPaint reads to find the gaps. The grid stores no panes: a pane's cell is coded in its
// control id, with this constant as the step from row to row. Changes that may give a pane another
// shared bar raise a counter common to all splitters.
constexpr int kMaxTracks = 16;

} // namespace

CSplitterWnd::CSplitterWnd() = default;

// The shared bars' states are freed with the splitter, so a view that kept a pointer to one has to
// see the count change.
CSplitterWnd::~CSplitterWnd()
{
    PaneBarsChanged();
}

// Counted here besides the destructor, because the window can be destroyed while the C++ object
// lives on, as after a failed Create.
void CSplitterWnd::OnDestroy()
{
    PaneBarsChanged();
    CWnd::OnDestroy();
}

BOOL CSplitterWnd::CreateCommon(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    if (!parent || !parent->GetSafeHwnd() || m_hWnd)
        return FALSE;
    CRect client;
    parent->GetClientRect(&client);
    // The tracks are set before the window is made, since a size message during creation already
    // leads to RecalcLayout, which reads them.
    m_rows.assign(std::size_t(rows), Track {});
    m_cols.assign(std::size_t(cols), Track {});
    m_sharedHorz = style & WS_HSCROLL;
    m_sharedVert = style & WS_VSCROLL;
    PaneBarsChanged();
    // The scroll styles are taken off the window, which would otherwise get bars of its own; the
    // two flags above remember them for MakeSharedBars.
    if (!CWnd::Create(
            nullptr, nullptr, (style | WS_CHILD) & ~(WS_HSCROLL | WS_VSCROLL), client, parent, id))
        return FALSE;
    MakeSharedBars();
    return TRUE;
}

// Adds only the bars that are missing, so RecalcLayout can call it every time and a new column or
// row gets its bar there. Bars are appended in track order and stay in place, which keeps the
// index held by their handlers right.
void CSplitterWnd::MakeSharedBars()
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    auto make = [this, widget](std::vector<std::unique_ptr<ScrollBarState>>& bars, bool shared,
                    int count, int which) {
        if (!shared)
            return;
        while (int(bars.size()) < count) {
            const int index = int(bars.size());
            auto state = std::make_unique<ScrollBarState>();
            auto* qbar = new QScrollBar(which == SB_HORZ ? Qt::Horizontal : Qt::Vertical, widget);
            qbar->setFocusPolicy(Qt::NoFocus);
            qbar->setEnabled(false);
            qbar->show();
            state->widget = qbar;
            // The handlers keep the window handle rather than the object and look the splitter up
            // at each signal, so one that is gone is found as null.
            const HWND self = m_hWnd;
            // The bar goes where the panes put it, as a view's own bar does.
            QObject::connect(qbar, &QAbstractSlider::actionTriggered, qbar,
                [self, which, index, qbar](int action) {
                    auto* splitter = dynamic_cast<CSplitterWnd*>(CWnd::FromHandle(self));
                    // UINT(-1) marks a slider action that has no scroll code; it is passed over.
                    const UINT code = ScrollCodeOfSliderAction(action);
                    if (!splitter || code == UINT(-1))
                        return;
                    splitter->SharedBarAction(which, index, code, qbar->sliderPosition());
                });
            QObject::connect(qbar, &QAbstractSlider::sliderReleased, qbar, [self, which, index] {
                auto* splitter = dynamic_cast<CSplitterWnd*>(CWnd::FromHandle(self));
                if (!splitter)
                    return;
                auto& list = which == SB_HORZ ? splitter->m_colBars : splitter->m_rowBars;
                // Copied out before the calls below: a pane's handler may destroy the splitter and
                // this list with it, which is also why the splitter is looked up again between the
                // two messages.
                const int track = list[std::size_t(index)]->trackPos;
                splitter->SharedBarAction(which, index, SB_THUMBPOSITION, track);
                if (CWnd::FromHandle(self) == splitter)
                    splitter->SharedBarAction(which, index, SB_ENDSCROLL, track);
            });
            bars.push_back(std::move(state));
            PaneBarsChanged();
        }
    };
    make(m_colBars, m_sharedHorz, GetColumnCount(), SB_HORZ);
    make(m_rowBars, m_sharedVert, GetRowCount(), SB_VERT);
}

// Finds the pane's cell from its id and picks the bar by column or row. The sizes of the bar lists
// are tested as well as the grid, because SplitRow and SplitColumn add a track before RecalcLayout
// makes its bar; a pane that asks in between gets null, and the new bar then raises the count so
// that it asks again.
ScrollBarState* CSplitterWnd::GetSharedScrollBar(const CWnd* pane, int bar)
{
    int row = 0, col = 0;
    if (!IsChildPane(const_cast<CWnd*>(pane), &row, &col))
        return nullptr;
    if (bar == SB_HORZ && m_sharedHorz && std::size_t(col) < m_colBars.size())
        return m_colBars[std::size_t(col)].get();
    if (bar == SB_VERT && m_sharedVert && std::size_t(row) < m_rowBars.size())
        return m_rowBars[std::size_t(row)].get();
    return nullptr;
}

void CSplitterWnd::SharedBarAction(int bar, int index, UINT code, int trackPos)
{
    auto& list = bar == SB_HORZ ? m_colBars : m_rowBars;
    if (index < 0 || std::size_t(index) >= list.size())
        return;
    ScrollBarState* state = list[std::size_t(index)].get();
    // The message below carries just the low 16 bits of the position, so 70000 would arrive as
    // 4464. The whole value stays here, where the sliderReleased handler reads it too.
    state->trackPos = trackPos;
    // Only a dragged thumb follows the mouse by itself.
    if (code != SB_THUMBTRACK && state->widget) {
        // Qt has already moved the slider position but not yet the value when it reports an
        // action. Putting the position back cancels Qt's own step and leaves the move to the
        // panes; the blocker keeps this from raising signals in turn.
        const QSignalBlocker blocker(state->widget);
        state->widget->setSliderPosition(state->pos);
    }
    // The handles are gathered before any message goes out, since a pane's handler may destroy
    // panes or the splitter. Each handle is looked up again just before its turn.
    std::vector<HWND> panes;
    const int count = bar == SB_HORZ ? GetRowCount() : GetColumnCount();
    for (int k = 0; k < count; ++k)
        if (CWnd* pane = bar == SB_HORZ ? GetPane(k, index) : GetPane(index, k))
            panes.push_back(pane->GetSafeHwnd());
    const HWND self = m_hWnd;
    const UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    // Each pane scrolls from where they all were, so that all go as far as
    // the first.
    const int oldPos = state->pos;
    HandlerScope scope;
    for (std::size_t k = 0; k < panes.size(); ++k) {
        // With two panes at 10, a line down in the first may leave the bar at 11; without the
        // reset the second would start from 11 and end at 12. The splitter is checked first
        // because state is freed with it.
        if (k > 0 && CWnd::FromHandle(self) == this)
            state->pos = oldPos;
        if (CWnd* pane = CWnd::FromHandle(panes[k]))
            pane->SendMessage(message, MAKEWPARAM(WORD(code), WORD(trackPos)), 0);
    }
    // The panes have put the bar where they scrolled to.
    if (CWnd::FromHandle(self) == this && code == SB_ENDSCROLL && state->widget) {
        const QSignalBlocker blocker(state->widget);
        state->widget->setValue(state->pos);
    }
}

BOOL CSplitterWnd::Create(CWnd* parent, int maxRows, int maxCols, SIZE sizeMin,
    CCreateContext* context, DWORD style, UINT id)
{
    // A dynamic splitter has at most two rows and two columns, which is why a split only has to
    // set the size of the front track.
    if (maxRows < 1 || maxRows > 2 || maxCols < 1 || maxCols > 2 || !context
        || !context->m_pNewViewClass)
        return FALSE;
    m_maxRows = maxRows;
    m_maxCols = maxCols;
    m_sizeMin = sizeMin;
    m_dynamicViewClass = context->m_pNewViewClass;
    // Copied because later splits make their panes from it, long after the caller's context may be
    // gone.
    m_dynamicContext = *context;
    if (!CreateCommon(parent, 1, 1, style | SPLS_DYNAMIC_SPLIT, id))
        return FALSE;
    // Without its first pane the splitter is of no use, so the window just made is taken down
    // again.
    if (!CreateView(0, 0, m_dynamicViewClass, CSize(), context)) {
        DestroyWindow();
        return FALSE;
    }
    RecalcLayout();
    return TRUE;
}

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    // More than 16 columns would run into the ids of the next row.
    if (rows < 1 || rows > kMaxTracks || cols < 1 || cols > kMaxTracks)
        return FALSE;
    m_maxRows = rows;
    m_maxCols = cols;
    // With the dynamic bit cleared, SplitRow and SplitColumn refuse, and CreateView takes the
    // track sizes from sizeInit.
    return CreateCommon(parent, rows, cols, style & ~SPLS_DYNAMIC_SPLIT, id);
}

// Makes the object from its runtime class, then its window with the id of the cell. The cell must
// lie in the grid and be empty. The object is held by a unique_ptr until it is settled who deletes
// it.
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
        // A pane of 200 x 100 in row 0, column 1 sets the ideal width of column 1 to 200 and
        // leaves the height of row 0 alone.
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
    // Without this test column 16 of row 0 would give the id of row 1, column 0, and so the wrong
    // pane.
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount())
        return nullptr;
    return GetDlgItem(IdFromRowCol(row, col));
}

// Row 2, column 3 lies 2 * 16 + 3 = 35 above the first id; IsChildPane does the reverse.
int CSplitterWnd::IdFromRowCol(int row, int col) const
{
    return int(AFX_IDW_PANE_FIRST) + row * kMaxTracks + col;
}

// A pane is a child of the splitter whose id is that of its row and column
// (IdFromRowCol). Read from the window itself: the views ask this for every
// scroll position they read, and a search of the splitter's children by id
// walks the widget tree.
BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col) const
{
    if (!wnd || !m_hWnd || wnd->GetParent() != this)
        return FALSE;
    const int offset = wnd->GetDlgCtrlID() - int(AFX_IDW_PANE_FIRST);
    if (offset < 0)
        return FALSE;
    // An offset of 35 gives row 2 and column 3. The column needs its own test below, because ids
    // step by 16 even when the grid has fewer columns.
    const int r = offset / kMaxTracks;
    const int c = offset % kMaxTracks;
    if (r >= GetRowCount() || c >= GetColumnCount())
        return FALSE;
    if (row)
        *row = r;
    if (col)
        *col = c;
    return TRUE;
}

// Negative sizes become 0 and a row outside the grid is ignored. Nothing moves until RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum)
{
    if (row < 0 || row >= GetRowCount())
        return;
    m_rows[std::size_t(row)].ideal = std::max(ideal, 0);
    m_rows[std::size_t(row)].minimum = std::max(minimum, 0);
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const
{
    // Cleared first, so a row outside the grid reads as 0 and 0.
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
    // A length of 300 and a first track of ideal 100 leave 300 - 100 - 7 = 193 for the last. If
    // the last has a minimum of 200, it gets 0 instead.
    int left = length;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        auto& t = tracks[i];
        const bool last = i + 1 == tracks.size();
        int size = last ? left : std::min(t.ideal, left);
        if (size < t.minimum)
            size = 0;
        t.current = std::max(size, 0);
        // The gap is taken off even after a track of size 0, because RecalcLayout and OnPaint step
        // over one there too.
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
    // Shared bars lie along the right and bottom edges, beside the panes.
    MakeSharedBars();
    auto* widget = static_cast<WndWidget*>(GetWidget());
    const int extent = widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
    // The panes are moved in client coordinates, but the shared bars are Qt children placed in
    // those of the whole widget, so only the bars need this origin added.
    const QPoint origin = widget->clientArea().topLeft();
    // Room for the bars comes off before the tracks are laid: a client width of 300 with a
    // vertical bar 16 wide leaves 284 for the columns.
    const int panesWidth = std::max(0, int(client.Width()) - (m_sharedVert ? extent : 0));
    const int panesHeight = std::max(0, int(client.Height()) - (m_sharedHorz ? extent : 0));
    lay(m_rows, panesHeight);
    lay(m_cols, panesWidth);
    int y = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        const int height = m_rows[std::size_t(r)].current;
        int x = 0;
        for (int c = 0; c < GetColumnCount(); ++c) {
            const int width = m_cols[std::size_t(c)].current;
            if (CWnd* pane = GetPane(r, c)) {
                pane->MoveWindow(x, y, width, height, FALSE);
                // A pane whose row or column shrank to nothing is hidden, and shown again once a
                // later layout finds room.
                pane->ShowWindow(width > 0 && height > 0 ? SW_SHOW : SW_HIDE);
            }
            // Each column has one bar, so it is placed only during the first row's pass.
            if (r == 0 && std::size_t(c) < m_colBars.size())
                m_colBars[std::size_t(c)]->widget->setGeometry(
                    origin.x() + x, origin.y() + panesHeight, width, extent);
            x += width + kSplitterGap;
        }
        if (std::size_t(r) < m_rowBars.size())
            m_rowBars[std::size_t(r)]->widget->setGeometry(
                origin.x() + panesWidth, origin.y() + y, extent, height);
        y += height + kSplitterGap;
    }
    // The panes were moved without a repaint and the gaps have moved with them, so the whole
    // client area is drawn anew.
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
    // Walks the tracks with the same steps as RecalcLayout, stopping before the last, which has no
    // bar after it.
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

// The split type is not used: whatever the part, it is filled with the button face colour.
void CSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType, const CRect& rect)
{
    if (!dc)
        return;
    CBrush face(GetSysColor(COLOR_BTNFACE));
    dc->FillRect(&rect, &face);
}

// Adds a row at the bottom and fills it with one new pane for each column, or puts the grid back
// if a pane cannot be made. Refused for a static splitter, at the row limit and for a position of
// 0 or less.
BOOL CSplitterWnd::SplitRow(int cyBefore)
{
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || GetRowCount() >= m_maxRows || cyBefore <= 0)
        return FALSE;
    m_rows.front().ideal = cyBefore;
    // Added before the panes, since CreateView refuses a row outside the grid. Its ideal size can
    // be 0 because the last track takes what is left; if that is below the minimum, lay gives it
    // nothing.
    m_rows.push_back(Track { 0, m_sizeMin.cy, 0 });
    PaneBarsChanged();
    CCreateContext context = m_dynamicContext;
    // The new panes get the document the first view shows now, which may differ from the one in
    // the stored context.
    if (auto* first = dynamic_cast<CView*>(GetPane(0, 0)))
        context.m_pCurrentDoc = first->GetDocument();
    const int row = GetRowCount() - 1;
    for (int c = 0; c < GetColumnCount(); ++c)
        if (!CreateView(row, c, m_dynamicViewClass, CSize(), &context)) {
            // The panes already made go before the row is removed, because GetPane finds nothing
            // in a row outside the grid.
            for (int k = 0; k < c; ++k)
                if (CWnd* pane = GetPane(row, k))
                    pane->DestroyWindow();
            m_rows.pop_back();
            PaneBarsChanged();
            return FALSE;
        }
    RecalcLayout();
    return TRUE;
}

// Works as SplitRow does, with columns for rows: the front column gets cxBefore as its ideal width
// and the new one the rest.
BOOL CSplitterWnd::SplitColumn(int cxBefore)
{
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || GetColumnCount() >= m_maxCols || cxBefore <= 0)
        return FALSE;
    m_cols.front().ideal = cxBefore;
    m_cols.push_back(Track { 0, m_sizeMin.cx, 0 });
    PaneBarsChanged();
    CCreateContext context = m_dynamicContext;
    if (auto* first = dynamic_cast<CView*>(GetPane(0, 0)))
        context.m_pCurrentDoc = first->GetDocument();
    const int col = GetColumnCount() - 1;
    // A grid already split into two rows needs two panes here; if the second fails, the first is
    // destroyed again.
    for (int r = 0; r < GetRowCount(); ++r)
        if (!CreateView(r, col, m_dynamicViewClass, CSize(), &context)) {
            for (int k = 0; k < r; ++k)
                if (CWnd* pane = GetPane(k, col))
                    pane->DestroyWindow();
            m_cols.pop_back();
            PaneBarsChanged();
            return FALSE;
        }
    RecalcLayout();
    return TRUE;
}
