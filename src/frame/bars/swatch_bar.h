// Bars that show colours on some of their buttons: a stripe (swatch) painted
// into the button's picture. The property bar shows the first selected
// entity's outline and fill colours there, the Command bar the current
// drawing and fill colours.
#pragma once

#include "frame/bars/palette_bar.h"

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
// kinds); its swatches follow the first selected entity's colours.
class CPropertyBar : public CColorSwatchBar {
public:
    // The buttons' states, then the swatches of the first selected entity
    // where its colours changed.
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
};
