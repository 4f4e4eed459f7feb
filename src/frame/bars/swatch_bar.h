// Bars that show colours on some of their buttons: a stripe (swatch) painted
// into the button's picture. The property bar shows the first selected
// entity's outline and fill colours there, the Command bar the current
// drawing and fill colours.
#pragma once

#include "frame/bars/palette_bar.h"
#include "text/editing/combos.h"

class CColorSwatchBar : public CPaletteBar {
public:
    // The buttons whose pictures carry the line and the fill swatch (-1:
    // none); both are painted from the first selected entity at once.
    void SetSwatchButtons(int lineIndex, int fillIndex);
    int GetLineSwatchButton() const { return m_lineSwatch; }
    int GetFillSwatchButton() const { return m_fillSwatch; }
    COLORREF GetSwatchLineColour() const { return m_lineColour; }
    COLORREF GetSwatchFillColour() const { return m_fillColour; }
    // The stored colour painted into the swatch's cell; nothing without a
    // strip or a swatch button.
    void PaintFillSwatch();
    void PaintLineSwatch();
    // The swatch's rectangle in a cell of the current button set.
    CRect SwatchRect() const;

protected:
    void PaintSwatch(int index, COLORREF colour);

    COLORREF m_fillColour = 0;
    int m_fillSwatch = -1;
    COLORREF m_lineColour = 0;
    int m_lineSwatch = -1;
};

// The Command bar: the current fill colour on its Fill Color button, the
// current drawing colour on its Line Style button (it has no Line Color
// button).
class CCommandToolBar : public CColorSwatchBar {
public:
    static constexpr UINT kFillColorCommand = 10091;
    static constexpr UINT kLineStyleCommand = 10092;

    // The swatch buttons found by their commands, painted with the current
    // colours.
    void ShowCurrentColours();
    // The strip of the current button-size set, then the swatches.
    BOOL LoadBarBitmap() override;
    // The buttons' states, then the swatches where the current colours
    // changed.
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
};

// The property bar: its button set follows what is selected (the frame's
// kinds); its swatches follow the first selected entity's colours. The Text
// Art kind carries a font-name and a font-size box, the text box kind a
// border-style box, each over a separator of its own id.
class CPropertyBar : public CColorSwatchBar {
public:
    static constexpr UINT kFontNameId = 3585;
    static constexpr UINT kFontSizeId = 3584;
    static constexpr UINT kBorderStyleId = 3589;
    // The text box kind's Fill Color button: it opens the colour pop-up.
    static constexpr UINT kFillColorButton = 7017;
    // The strings of the size box's messages.
    static constexpr UINT kNotANumberString = 127;
    static constexpr UINT kOutOfRangeString = 128;

    CPropertyBar();
    ~CPropertyBar() override;

    // The buttons' states, then the swatches of the first selected entity
    // where its colours changed; in the Text Art kind the boxes show the
    // selected text's font and size while neither has the keyboard.
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    // The kind shown (the frame's 1 to 10).
    void SetVariant(int variant) { m_variant = variant; }
    int GetVariant() const { return m_variant; }
    // The Text Art kind's boxes, made afresh over the separators 3585 and
    // 3584, showing the selected text's font and size.
    BOOL CreateFontControls();
    // The text box kind's border-style box over separator 3589, with the
    // selected text box's style and fill colour asked of the frame.
    BOOL CreateBorderStyleControl();
    // The boxes of the kind before gone.
    void DestroyBoxes();
    // The font name and size of the first selected text (an empty name and
    // no size without a drawing).
    void RefreshTextControls();
    // The border style and the fill colour asked of the frame again.
    void QueryOwnerState();

    CFontNameCombo& GetFontNameCombo() { return m_fontName; }
    CFontSizeCombo& GetFontSizeCombo() { return m_fontSize; }
    CBorderStyleCombo& GetBorderStyleCombo() { return m_borderStyle; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Whether one of the boxes has the keyboard.
    bool BoxHasFocus() const;
    void BoxNotification(UINT id, UINT code);
    void BoxKey(UINT vk, UINT id);
    // A box's choice applied to the selection.
    void ApplyFontName();
    void ApplyFontSize();
    void ApplyBorderStyle();
    // The colour pop-up under the button of `command`; a colour picked in
    // it fills the selected text box.
    void DropDownColour(UINT command);
    void ApplyFillColour(COLORREF colour);
    // The size list filled when it drops down, the size shown kept (a size
    // that is no size says so and gives way to the last one).
    void FillSizeList();
    void FillSizeEntries();
    // A notification with one value to the frame; TRUE when answered.
    BOOL NotifyOwner(int code, DWORD& value);
    // The box `box` placed over its separator.
    void PlaceBox(CComboBox& box, UINT id);

    int m_variant = 0;
    CSize m_guiChar;
    CFontNameCombo m_fontName;
    CFontSizeCombo m_fontSize;
    CBorderStyleCombo m_borderStyle;
    CString m_sizeApplied; // the size last applied since the box had the keyboard
};
