// Tessaly Tile Settings...: the dialog that chooses the default layout of a
// drawing's windows (0 none, 1 to 11 the tile layouts).
#pragma once

#include "platform/dialog.h"

class CDefaultViewsDlg : public CDialog {
public:
    static constexpr UINT IDD = 4028;
    static constexpr int IDC_LAYOUT = 6400;
    static constexpr int kLayouts = 12;

    explicit CDefaultViewsDlg(CWnd* parent = nullptr);

    int m_layout = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
};
