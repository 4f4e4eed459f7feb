// The colour bar: eight buttons showing the colours of the first row of the
// frame's colour table. A click makes the colour the drawing colour (with a
// selection: the selection's outline colour), a click with Shift the fill
// colour, as the Line Color and Fill Color palettes do; a double click mixes
// the button's colour anew in the Edit Color dialog.
#pragma once

#include "frame/bars/palette_bar.h"

class CKdColorBar : public CPaletteBar {
public:
    static constexpr UINT kBarId = 4274;
    static constexpr int kColours = 8;
    static constexpr UINT kFirstColourCommand = 10230; // the palette's first cell

    // The eight colour buttons in the current button-size set.
    BOOL CreateColourBar(CFrameWnd* parent, DWORD style);
    // The button pictures in the sizes of the current set, painted from the
    // colour table.
    BOOL LoadBarBitmap() override;
    // Every button's picture painted again from the colour table.
    void PaintColours();
    // The colour table entry button `index` shows.
    static int EntryOfButton(int index) { return index; }
    // The colour its picture was last painted in.
    COLORREF GetShownColour(int index) const;

    // The buttons stay enabled (a pick without a drawing sets the colours of
    // the next one); their pictures follow the colour table.
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    // A double click on button `index`: the Edit Color dialog on the
    // current colour; after OK the colour goes into the button's entry of
    // the colour table and becomes the current colour.
    void EditColour(int index);

private:
    void Pressed(int index) override;
    // Watches the buttons for double clicks.
    void WatchButtons();

    COLORREF m_shown[kColours] = {};
    bool m_watched = false;
};
