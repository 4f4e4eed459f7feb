// Edit fields and combo boxes of the bars that give the main window the first
// look at every key, under a small key table of their own ("IDR_ACCELERATOR2"
// for edits, "IDR_ACCELERATOR3" for combo boxes): Enter finishes the running
// command instead of pressing a default button, Esc cancels it, and so on.
// Keys the table does not name stay the control's own. Also the row of a
// layer list.
#pragma once

#include "platform/dialog_controls.h"

class KeyForwarder;
class QObject;

// While one lives, the edit fields and combo boxes made share one
// application event filter, which stands where the first of them would have
// put its own and hands a key to them newest first, as their own filters
// would. For fields made together with no other application filter
// installed among them (the main window's bars); a field made later gets
// its own filter in front of those installed before it.
class CKeyFieldRun {
public:
    CKeyFieldRun();
    ~CKeyFieldRun();
    CKeyFieldRun(const CKeyFieldRun&) = delete;
    CKeyFieldRun& operator=(const CKeyFieldRun&) = delete;

private:
    QObject* m_filter;
    QObject* m_outer;
};

// The private message an edit field sends its parent when it is left after
// typing: wParam = its control id, lParam 0.
constexpr UINT kFieldLeftAfterTyping = 10033;

class CKdEdit : public CEdit {
public:
    CKdEdit();
    ~CKdEdit() override;

    // Set by every key the field takes, cleared when the field reports its
    // value (leaving it sends kFieldLeftAfterTyping once).
    BOOL IsTyped() const { return m_typed; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

private:
    friend class KeyForwarder;
    // The field lost the focus: the parent's data is saved, and a typed
    // value is reported.
    void FieldLeft();

    int m_typed = 0;
};

class CKdComboBox : public CComboBox {
public:
    CKdComboBox();
    ~CKdComboBox() override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
};

// The layer combo box of the coordinate bar: owner-drawn rows of fixed
// height, each item's data holding its layer number in the high 16 bits. Its
// parent passes WM_MEASUREITEM and WM_DRAWITEM for it on to MeasureLayerItem
// and DrawLayerItem.
class CLayerComboBox : public CKdComboBox {
public:
    // Rows 20 pixels high, as wide as the box.
    void MeasureLayerItem(LPMEASUREITEMSTRUCT mis) const;
    void DrawLayerItem(LPDRAWITEMSTRUCT dis) const;

    // A right click opens the Options sheet on its Layers page (command
    // 10300 to the main window), as Layer Options does; while a modal
    // window is up it only beeps. FALSE when the click was used up.
    BOOL OnRightButtonDown();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
};

// Draws one row of a layer list: "*" when the layer holds entities (else a
// blank), the layer number in three places, two blanks and the layer's name,
// in 13-pixel Arial; a locked layer struck out, a hidden one grey and struck
// out. Nothing without an active document, for a layer number outside
// 0-255 (the high word of the item data) or a disabled item; an action that
// only moves the focus draws the focus rectangle.
void DrawLayerListItem(LPDRAWITEMSTRUCT dis);

// The text of a layer's row (without the name's padding to 254 characters).
CString LayerRowText(int layer, BOOL inUse, const char* name);
