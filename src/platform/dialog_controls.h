// The controls a dialog template holds: buttons, edits, labels, list and
// combo boxes and up-down arrows. Each is a CWnd (so ids, enabling, showing,
// moving and focus work as for any window) hosting one Qt widget; the
// messages below reach that widget, and what the user does with it comes
// back to the parent as WM_COMMAND notifications (id in the low word, code
// in the high word, the control's handle in lParam).
#pragma once

#include "platform/dialog_template.h"
#include "platform/wnd.h"

#include <vector>

class CDC;
class QPlainTextEdit;
class QWidget;

// Messages.
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_INITDIALOG = 0x0110;

// Notification codes.
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_SELENDOK = 9;

// Buttons.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_INDETERMINATE = 2;

// Edits. EM_SETSEL from 0 to -1 selects everything. Multi-line edits
// (ES_MULTILINE) have CR LF line breaks in their text and positions.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_SCROLLCARET = 0x00B7;

// List boxes. Texts travel as `const char*` in lParam; LB_GETTEXT copies
// into a buffer of at least LB_GETTEXTLEN + 1 bytes.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_SETCOLUMNWIDTH = 0x0195;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr int LB_ERR = -1;

// Combo boxes, likewise.
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr int CB_ERR = -1;

// Up-down controls.
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;

// Owner drawing.
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 1;
constexpr UINT ODA_SELECT = 2;
constexpr UINT ODA_FOCUS = 4;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

// What an owner-drawn control asks its parent to draw (WM_DRAWITEM, lParam).
// `pDC` draws into the item's picture; `rcItem` is in its coordinates.
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0; // UINT(-1) for an empty combo selection field
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    CDC* pDC = nullptr;
    RECT rcItem {};
    std::uintptr_t itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// The height an owner-drawn list asks its parent for (WM_MEASUREITEM).
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    std::uintptr_t itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// A window that hosts one Qt control. Texts set with SetWindowText reach the
// control, and the control's text is what GetWindowText returns.
class CDialogControl : public CWnd {
public:
    CDialogControl();
    ~CDialogControl() override;

    // The Qt control (null before creation).
    QWidget* GetControlWidget() const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Makes the Qt control for `style` and `text`; it is placed to fill the
    // window.
    virtual QWidget* MakeControl(DWORD style, const CString& text) = 0;
    // The control's own text, for the window text.
    virtual CString ControlText() const;
    virtual void SetControlText(const CString& text);

    // Sends a WM_COMMAND notification to the parent.
    void Notify(UINT code);
    // Asks the parent to draw or measure an item of an owner-drawn control.
    void DrawItem(DRAWITEMSTRUCT& dis);
    void MeasureItem(MEASUREITEMSTRUCT& mis);
    // Keeps the window text in step after the control's text changed.
    void ControlTextChanged();
    // The notifications sent when the control gains and loses the focus.
    void SetFocusNotifications(UINT setCode, UINT killCode);

private:
    friend class ControlBridge;
    struct State;
    std::unique_ptr<State> m_state;
};

class CStatic : public CDialogControl {
public:
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

protected:
    QWidget* MakeControl(DWORD style, const CString& text) override;
    CString ControlText() const override;
    void SetControlText(const CString& text) override;
};

class CButton : public CDialogControl {
public:
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    BOOL IsDefault() const;
    // Turns a check box into a two-state (BS_AUTOCHECKBOX) or three-state
    // (BS_AUTO3STATE) one; other styles are left as they are.
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);

protected:
    QWidget* MakeControl(DWORD style, const CString& text) override;
    CString ControlText() const override;
    void SetControlText(const CString& text) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class OwnerDrawButton;
    friend class ControlBridge;
    void Clicked();
    std::vector<CButton*> RadioGroup();
    // An arrow key in a radio button: the next (+1) or previous (-1) button
    // of its group takes the focus and is pressed. TRUE when the key is used.
    bool MoveInGroup(int step);
};

class CEdit : public CDialogControl {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void LimitText(int chars = 0);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    // Scrolls a multi-line edit to its caret.
    void ScrollCaret();

protected:
    QWidget* MakeControl(DWORD style, const CString& text) override;
    CString ControlText() const override;
    void SetControlText(const CString& text) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The control of an ES_MULTILINE edit, else null.
    QPlainTextEdit* MultiLine() const;
};

// The list operations shared by list and combo boxes, by index.
class CListBox : public CDialogControl {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    int FindString(int startAfter, LPCTSTR prefix) const;
    int FindStringExact(int startAfter, LPCTSTR text) const;
    int SelectString(int startAfter, LPCTSTR prefix);
    std::uintptr_t GetItemData(int index) const;
    int SetItemData(int index, std::uintptr_t data);

    // Boxes of several selected rows (LBS_EXTENDEDSEL): how many rows are
    // selected, the first `most` of their indexes in order, whether a row is
    // selected, and selecting (or not) a row (-1: every row).
    int GetSelCount() const;
    int GetSelItems(int most, int* indexes) const;
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);
    // The row with the focus rectangle.
    int GetCaretIndex() const;
    int SetCaretIndex(int index);

    // A check box on every row, which a click or Space toggles
    // (BS_AUTOCHECKBOX; 0 takes the boxes away). Rows added later have one
    // too, unchecked.
    void SetCheckStyle(UINT style);
    int GetCheck(int index) const;
    void SetCheck(int index, int check);

    // Owner-drawn boxes: the height of every item (LBS_OWNERDRAWFIXED) or
    // of one (LBS_OWNERDRAWVARIABLE).
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
    // Boxes of several columns (LBS_MULTICOLUMN): the width of every column.
    // The items run down a column, then on in the next one.
    void SetColumnWidth(int width);

protected:
    QWidget* MakeControl(DWORD style, const CString& text) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class OwnerDrawListItems;
    void DrawListItem(CDC& dc, int index, const CRect& rect, UINT state);
    int m_itemHeight = 0;
    int m_columnWidth = 0;
    UINT m_checkStyle = 0;
};

class CComboBox : public CDialogControl {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int FindString(int startAfter, LPCTSTR prefix) const;
    int FindStringExact(int startAfter, LPCTSTR text) const;
    int SelectString(int startAfter, LPCTSTR prefix);
    std::uintptr_t GetItemData(int index) const;
    int SetItemData(int index, std::uintptr_t data);
    // -1: the selection field; otherwise the list's items.
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    QWidget* MakeControl(DWORD style, const CString& text) override;
    CString ControlText() const override;
    void SetControlText(const CString& text) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class OwnerDrawCombo;
    friend class OwnerDrawItems;
    void DrawComboItem(CDC& dc, int index, const CRect& rect, UINT state);
    void FitHeight();
    int m_fieldHeight = 0; // 0: the style's own
    int m_itemHeight = 0;
};

// Up-down arrows. Each step sends WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with
// SB_THUMBPOSITION and the new position to the parent; with UDS_SETBUDDYINT
// the buddy (with UDS_AUTOBUDDY the control before it) shows the position.
class CSpinButtonCtrl : public CDialogControl {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos32(int pos);
    int GetPos32(BOOL* error = nullptr) const;
    void SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
    // One step up (+1) or down (-1), as a click on an arrow does.
    void Step(int delta);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    QWidget* MakeControl(DWORD style, const CString& text) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AlignToBuddy();

    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    HWND m_buddy = nullptr;
};

// Scroll bars (SBS_VERT for an upright one). A click or drag sends
// WM_HSCROLL (WM_VSCROLL upright) with the scroll code and, for the thumb,
// its position to the parent; the bar moves only when the parent sets its
// position, as a platform scroll bar does.
class CScrollBar : public CDialogControl {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetScrollRange(int minimum, int maximum, BOOL redraw = TRUE);
    void GetScrollRange(int* minimum, int* maximum) const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int GetScrollPos() const;

protected:
    QWidget* MakeControl(DWORD style, const CString& text) override;

private:
    void Report(UINT code, int pos);
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
};

// Track bars (sliders). A click or drag moves the thumb, then sends
// WM_HSCROLL (WM_VSCROLL with TBS_VERT) with TB_PAGEUP, TB_PAGEDOWN,
// TB_THUMBTRACK or TB_THUMBPOSITION and the position to the parent.
constexpr UINT TB_LINEUP = 0;
constexpr UINT TB_LINEDOWN = 1;
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
constexpr UINT TB_THUMBPOSITION = 4;
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_TOP = 6;
constexpr UINT TB_BOTTOM = 7;
constexpr UINT TB_ENDTRACK = 8;

class CSliderCtrl : public CDialogControl {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void GetRange(int& minimum, int& maximum) const;
    void SetPos(int pos);
    int GetPos() const;

protected:
    QWidget* MakeControl(DWORD style, const CString& text) override;

private:
    void Report(UINT code);
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
};

// A new control window of the template's class, created in `parent` at
// `pixels`; null when it cannot be created.
std::unique_ptr<CDialogControl> CreateDialogControl(
    const DialogControlTemplate& control, const CRect& pixels, CWnd* parent);
