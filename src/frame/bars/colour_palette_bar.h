// The colour palettes (Fill Color, 3-D Object Color, Line Color): palette
// bars whose first row is an 8 x 8 grid of the frame's colour table, then a
// separator strip, then the palette's own buttons. A pick tells the main
// frame, or recolours the selection through a document command, by the
// palette's mode.
#pragma once

#include "frame/bars/palette_bar.h"
#include "platform/wnd.h"

#include <vector>

// The grid: cell s (row s / 8, column s % 8) shows colour table entry
// (s / 8) * 10 + s % 8. A click, or Enter on the selected cell, reports the
// cell to the parent with kColorGridChosen (wParam the cell).
class CColourPaletteGrid : public CWnd {
public:
    static constexpr int kSide = 8;
    static constexpr int kCells = kSide * kSide;
    // The colour table entry a cell shows.
    static constexpr int EntryOfCell(int cell) { return (cell / kSide) * 10 + cell % kSide; }

    void SetCellSize(int side);
    int GetCellSide() const { return m_side; }
    // The cell under a client point, -1 for none.
    int CellAt(CPoint point) const;
    // The selected cell (-1: none).
    int GetCurSel() const { return m_selected; }
    void SetCurSel(int cell);

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT repCnt, UINT flags) override;

private:
    void Report(int cell);

    int m_side = 15;
    int m_selected = -1;
};

// The etched line under the grid.
class CColourPaletteStrip : public CWnd {
protected:
    void OnPaint() override;
};

class CColorPaletteBar : public CPaletteBar {
public:
    static constexpr UINT kGridId = 3586;
    static constexpr UINT kStripId = 3587;
    // What a pick means.
    enum Mode {
        kCurrentFillColour = 0, // tells the frame (its fill colour pick)
        kCurrentColour = 1, // tells the frame (its line colour pick)
        kSelectionFill = 2, // Change Color on the selection
        kSelectionOutline = 3, // Change Outline Color on the selection
    };
    // The palette's own buttons come after the grid and the strip.
    static constexpr int kFirstOwnButton = 2;

    explicit CColorPaletteBar(int mode = kCurrentFillColour);

    // The strip of the bar's id in the current set, then the grid and the
    // strip built again in that set's geometry, the current drawing colour
    // selected.
    BOOL LoadBarBitmap() override;
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    // Selects the last cell whose colour has the red, green and blue of
    // `colour`; none when no cell does, or when `any` is false.
    void SelectColour(COLORREF colour, bool any = true);
    CColourPaletteGrid& GetGrid() { return m_grid; }
    BOOL HasGrid() const { return m_grid.GetSafeHwnd() != nullptr; }
    // The own buttons take these commands, in order, each keeping its style
    // and picture.
    void SetOwnCommands(const std::vector<UINT>& commands);
    // A cell picked: by the mode (see Mode); a pop-up palette then hides.
    void Pick(int cell);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // No Fill, Solid Fill and the other own buttons hide a pop-up palette.
    void OnButtonPicked(int index) override;

private:
    BOOL BuildControls();
    void HideIfPopup();

    int m_mode;
    CColourPaletteGrid m_grid;
    CColourPaletteStrip m_strip;
};
