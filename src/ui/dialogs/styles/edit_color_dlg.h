// The Edit Color dialog: a colour mixed from its red, green and blue
// components with edit fields or scroll bars, shown beside the colour it
// started from.
#pragma once

#include "platform/dialog.h"

class CDataExchange;

// Template 4075. Constructed with the colour to start from (0: the
// application's current colour); after OK `m_colour` holds the mixed colour,
// always palette-relative.
class CEditColorDlg : public CDialog {
public:
    static constexpr UINT IDD = 4075;
    static constexpr int IDC_RED = 6631;
    static constexpr int IDC_GREEN = 6632;
    static constexpr int IDC_BLUE = 6633;
    static constexpr int IDC_RED_BAR = 6634;
    static constexpr int IDC_GREEN_BAR = 6635;
    static constexpr int IDC_BLUE_BAR = 6636;
    static constexpr int IDC_CURRENT = 6637;
    static constexpr int IDC_NEW = 6638;

    explicit CEditColorDlg(COLORREF colour, CWnd* parent = nullptr);

    int m_blue = 0;
    int m_green = 0;
    int m_red = 0;
    COLORREF m_colour;

    // The colour the components make, palette-relative.
    COLORREF MixedColor() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnHScroll(UINT code, UINT pos, CWnd* from) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    int* ComponentOfBar(int barId);
    void OnComponentLeft(int barId);
    void RedrawNewSwatch();
};
