// The palette dialog: one of the 256 entries of the main frame's palette
// table picked from a grid of colour cells, in the order of the palette
// order file KDPAL32.DAT beside the program.
#pragma once

#include "platform/dialog.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class CDataExchange;

// The palette-table index each of the 256 cells shows, read from the order
// file at `path`: one decimal number a line. Without the file, and for a
// file that holds a number outside 0-255, cell n shows entry n; a short
// file leaves its remaining cells showing their own entries.
std::array<BYTE, 256> ReadPaletteOrder(const std::string& path);
// The same for the file's text.
std::array<BYTE, 256> ReadPaletteOrderText(std::string_view text);
// The order file of the program: KDPAL32.DAT in the program's folder.
std::string PaletteOrderFilePath();

// Template 4020. The caller sets the purpose code after construction, runs
// the dialog modally and reads the chosen cell after IDOK.
class CPaletteDlg : public CDialog {
public:
    static constexpr UINT IDD = 4020;
    static constexpr int IDC_CELLS = 6058;
    // Purpose codes of the callers that exist.
    static constexpr int kLayerColor = 1;
    static constexpr int kGradientStart = 10;
    static constexpr int kGradientEnd = 11;
    static constexpr int kEffectStart = 12;
    static constexpr int kEffectEnd = 13;

    explicit CPaletteDlg(CWnd* owner = nullptr);

    int m_chosen = -1;
    int m_purpose = 0;
    // Purpose 1 (the Layer page's Set Color...): the layers whose entities
    // OK recolours, the rows selected in the owner's layer list.
    std::vector<int> m_layers;

    const std::array<BYTE, 256>& GetOrder() const { return m_order; }
    // The palette-table index of the chosen cell, -1 without one.
    int GetChosenIndex() const;
    // That entry's colour, palette-relative; 0 without a chosen cell.
    COLORREF GetChosenColor() const;
    // The anchor control of the owner for a purpose code, 0 for an unknown
    // code.
    static int AnchorOf(int purpose);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;

private:
    void PlaceBesideAnchor();
    void Preselect();
    COLORREF PreselectedColor() const;
    void RecolourLayers(COLORREF colour);

    std::array<BYTE, 256> m_order {};
    CWnd* m_owner = nullptr;
};
