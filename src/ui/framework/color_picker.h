// The colour picker controls: a colour button that shows its colour and drops
// down a colour popup, and the popup itself (a grid of the 64 colours of the
// colour table, More Colours..., optionally "No Fill"). They talk to their
// owners through registered window messages (GetColorPickerMessages).
#pragma once

#include "platform/dialog_controls.h"
#include "platform/wnd.h"

#include <memory>

// The registered messages of the colour controls, registered once.
struct ColorPickerMessages {
    UINT selectionChange = 0; // "TessalySelectionChange"
    UINT dropDown = 0; // "TessalyDropDown"
    UINT closeUp = 0; // "TessalyCloseUp"
    UINT selectionEndOK = 0; // "TessalySelectionEndOK"
    UINT selectionEndCancel = 0; // "TessalySelectionEndCancel"
    UINT moreColor = 0; // "TessalyMoreColor"
};
const ColorPickerMessages& GetColorPickerMessages();

// "No Fill" as a colour.
inline constexpr COLORREF kNoFillColor = COLORREF(-1);

// Control ids inside the popup.
inline constexpr UINT kColorGridId = 3586;
inline constexpr UINT kColorSeparatorId = 1154;
inline constexpr UINT kMoreColorsId = 6533;
inline constexpr UINT kNoFillId = 7183;
inline constexpr UINT kMoreId = 7184;
// The template id the owners show their popup from.
inline constexpr UINT kColorPopupTemplate = 30748;

// Where the grid's colours come from: the main frame's colour table entry
// (0-79). Installed by the main frame; without it the cells stay blank.
using ColorTableSource = COLORREF (*)(int entry);
void SetColorTableSource(ColorTableSource source);
ColorTableSource GetColorTableSource();

// The grid's cell i (column i / 8, row i % 8) shows table entry
// (i / 8) * 10 + i % 8: the first eight of each group of ten.
constexpr int ColorGridEntry(int index)
{
    return (index / 8) * 10 + index % 8;
}

// The custom colour dialog the popup opens: the chosen colour, or nothing
// when it was cancelled. Tests put their own in place of QColorDialog.
using CustomColorChooser = bool (*)(COLORREF initial, CWnd* parent, COLORREF& chosen);
void SetCustomColorChooser(CustomColorChooser chooser); // null: QColorDialog

// The 8 x 8 grid of colour cells. A click or Enter on a cell reports it to
// the parent with kColorGridChosen (wParam the cell index).
class CColorGridList : public CWnd {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 8;
    // Cells 15 x 15 (large) or 12 x 12; the grid is as large as its cells.
    void SetCellSize(BOOL large);
    CSize GetCellSize() const { return m_cell; }
    CSize GetSeparatorSize() const { return m_separator; }
    // The cell under a client point, -1 for none.
    int CellAt(CPoint point) const;
    // The selected cell (-1: none).
    int GetCurSel() const { return m_selected; }
    void SetCurSel(int index);

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT repCnt, UINT flags) override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    CSize m_cell { 15, 15 };
    CSize m_separator { 120, 20 };
    int m_selected = -1;
};

// The private message the grid sends its parent for a chosen cell.
inline constexpr UINT kColorGridChosen = 10412;

// The popup: made with `new`, it reports exactly one outcome to its owner
// (selectionEndOK, moreColor or selectionEndCancel, lParam = the kind), then
// destroys its window and deletes itself.
class CColorPopup : public CWnd {
public:
    CColorPopup(COLORREF initial, BOOL noFill, CWnd* owner, int kind);

    // Creates the popup at screen point (x, y), kept on the screen (it opens
    // above its owner when there is no room below), and shows it. On FALSE
    // the popup is already deleted.
    BOOL Popup(int x, int y, UINT templateId = kColorPopupTemplate, CWnd* parent = nullptr);

    COLORREF GetInitialColor() const { return m_initial; }
    COLORREF GetChosenColor() const { return m_chosen; }
    CColorGridList& GetGrid() { return m_grid; }
    // The popup's size and where it lands for a point and a screen, as Popup
    // places it: (x, y) moved left to stay on the screen, above the owner
    // (ownerHeight high) when it would go below.
    static constexpr int kWidth = 130;
    static constexpr int kHeight = 175;
    static CPoint Place(CPoint at, const CRect& screen, int ownerHeight);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnKeyDown(UINT nChar, UINT repCnt, UINT flags) override;
    void PostNcDestroy() override;

private:
    // Sends the outcome to the owner and closes (after the handler running
    // now has returned).
    void Finish(UINT message, COLORREF colour);
    void MoreColors();

    int m_kind = 0;
    HWND m_owner = nullptr;
    COLORREF m_initial = 0;
    COLORREF m_chosen = 0;
    BOOL m_noFill = FALSE;
    bool m_finished = false;
    bool* m_goneFlag = nullptr; // set when the window goes during Popup
    CColorGridList m_grid;
    CButton m_more;
    CButton m_noFillButton;
    CButton m_moreSmall;
};

// A button showing a colour with a drop-down arrow; a click opens a colour
// popup under it and the choice comes back to the button's parent.
class CColorButton : public CWnd {
public:
    CColorButton();

    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Colour 2 when the slot mode is 1, else colour 1; SetColor stores into
    // the same slot and redraws at once.
    COLORREF GetColor() const { return m_slotMode == 1 ? m_color2 : m_color1; }
    void SetColor(COLORREF colour);
    void SetSlotMode(int mode) { m_slotMode = mode; }
    void SetTrackSelection(BOOL track) { m_track = track; }
    void SetNoFillOption(BOOL noFill) { m_noFill = noFill; }
    BOOL IsPopupOpen() const { return m_popupOpen; }
    CRect GetArrowRect() const { return m_arrow; }
    // The popup now open (null when none).
    CColorPopup* GetPopup() const;

    // Opens the popup, as a click does.
    void OpenPopup();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT repCnt, UINT flags) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Fit();
    void TellParent(UINT message, COLORREF colour);

    BOOL m_popupOpen = FALSE;
    BOOL m_track = FALSE;
    BOOL m_noFill = FALSE;
    COLORREF m_color1 = 0;
    COLORREF m_color2 = 0;
    int m_slotMode = 2;
    CRect m_arrow;
    HWND m_popup = nullptr;
};

class CDataExchange;
// Dialog data exchange of a colour button: saving reads GetColor into
// `colour`, loading calls SetColor with it.
void DDX_ColorButton(CDataExchange* dx, int id, COLORREF& colour);
