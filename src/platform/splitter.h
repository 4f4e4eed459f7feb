// CSplitterWnd: a window divided into rows and columns of panes, each pane a
// child window (usually a view of the frame's document), with bars between.
// Made with WS_HSCROLL / WS_VSCROLL, the splitter has the scroll bars: one
// horizontal bar under each column and one vertical bar beside each row,
// shared by the panes of that column or row, which scroll together.
#pragma once

#include "platform/view.h"
#include "platform/frame.h"
#include "platform/view_base.h"
#include "platform/wnd.h"

#include <cstdint>
#include <memory>
#include <vector>

class CObject;

// Pane ids: the first pane's (AFX_IDW_PANE_FIRST, the frame's pane), then
// 16 a row.
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
// A splitter that may gain rows and columns after creation.
constexpr DWORD SPLS_DYNAMIC_SPLIT = 0x0001;

class CSplitterWnd : public CWnd {
public:
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

    CSplitterWnd();
    ~CSplitterWnd() override;

    // A dynamic splitter: one pane of the context's view class, which may
    // later be split into up to maxRows x maxCols panes of the same class.
    BOOL Create(CWnd* parent, int maxRows, int maxCols, SIZE sizeMin, CCreateContext* context,
        DWORD style = WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT, UINT id = AFX_IDW_PANE_FIRST);
    // A fixed grid of rows x cols (at most 16 each); the caller then creates
    // every pane with CreateView.
    BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
        UINT id = AFX_IDW_PANE_FIRST);
    // Creates the pane (row, col) as a new object of `viewClass`, which must
    // be a window class; the context gives it its document.
    virtual BOOL CreateView(
        int row, int col, CRuntimeClass* viewClass, SIZE sizeInit, CCreateContext* context);

    int GetRowCount() const { return int(m_rows.size()); }
    int GetColumnCount() const { return int(m_cols.size()); }
    int GetMaxRowCount() const { return m_maxRows; }
    int GetMaxColumnCount() const { return m_maxCols; }
    // Null outside the grid or for a pane not created yet.
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const;
    BOOL IsChildPane(CWnd* wnd, int* row, int* col) const;

    // Ideal and smallest size of a row (column); the layout takes effect at
    // the next RecalcLayout. The last row (column) takes what is left.
    void SetRowInfo(int row, int ideal, int minimum);
    void GetRowInfo(int row, int& current, int& minimum) const;
    void SetColumnInfo(int col, int ideal, int minimum);
    void GetColumnInfo(int col, int& current, int& minimum) const;
    // Places the panes and bars in the client area.
    virtual void RecalcLayout();

    // A dynamic splitter adds a row (column) whose top (left) is at the
    // given position, with new panes of the first pane's class.
    virtual BOOL SplitRow(int cyBefore);
    virtual BOOL SplitColumn(int cxBefore);

    // The shared bar (SB_HORZ: of the pane's column, SB_VERT: of its row)
    // of a pane of a splitter made with that scroll style; null otherwise.
    ScrollBarState* GetSharedScrollBar(const CWnd* pane, int bar);
    // Counts every change that may give a pane other shared bars (a
    // splitter made, split or destroyed, a bar or pane added), never 0: a
    // view keeps its answer of GetSharedScrollBar while the count stays.
    static std::uint64_t PaneBarsEpoch() { return s_paneBarsEpoch; }

    // The width of the bars between panes.
    static constexpr int kSplitterGap = 7;

    struct Track {
        int ideal = 0;
        int minimum = 0;
        int current = 0;
    };

protected:
    // Paints the bars between panes.
    virtual void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect);
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    static void PaneBarsChanged() { ++s_paneBarsEpoch; }
    static inline std::uint64_t s_paneBarsEpoch = 1;

    BOOL CreateCommon(CWnd* parent, int rows, int cols, DWORD style, UINT id);
    // One shared bar for each column (row) there is now.
    void MakeSharedBars();
    // A user's action on a shared bar goes to every pane of its column
    // (SB_HORZ) or row (SB_VERT).
    void SharedBarAction(int bar, int index, UINT code, int trackPos);

    int m_maxRows = 1;
    int m_maxCols = 1;
    CSize m_sizeMin;
    std::vector<Track> m_rows;
    std::vector<Track> m_cols;
    CRuntimeClass* m_dynamicViewClass = nullptr;
    CCreateContext m_dynamicContext;
    std::vector<std::unique_ptr<CObject>> m_ownedPanes;
    bool m_sharedHorz = false;
    bool m_sharedVert = false;
    std::vector<std::unique_ptr<ScrollBarState>> m_colBars; // horizontal, by column
    std::vector<std::unique_ptr<ScrollBarState>> m_rowBars; // vertical, by row
};
