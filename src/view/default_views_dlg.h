// Tessaly Tile Settings...: the dialog that chooses the default layout of a
// drawing's windows (0 none, 1 to 11 the tile layouts), one picture button
// a layout.
#pragma once

#include "platform/dialog.h"

class CDefaultViewsDlg : public CDialog {
public:
    static constexpr UINT IDD = 4028;
    static constexpr int IDC_FIRST_LAYOUT = 3100; // button n: 3100 + n
    static constexpr int kLayouts = 12;

    explicit CDefaultViewsDlg(CWnd* parent = nullptr);

    int m_layout = 0;

protected:
    BOOL OnInitDialog() override;
    // A layout's button pressed: the selection moves to it.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A button shows its layout's tiles on white, framed; the chosen one
    // inverted.
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void RedrawButton(int layout);
};
