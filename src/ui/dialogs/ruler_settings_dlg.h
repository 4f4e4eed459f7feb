// Ruler Settings: the rulers' small ticks a unit (4, 8, 10 or 16), chosen on
// a sample ruler of each or its radio button. OK stores the choice in the
// application (and so in the profile's "Ruler" / "Division" at exit).
#pragma once

#include "platform/dialog.h"

class CRulerSettingsDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 4154;
    static constexpr int kFirstSample = 3183; // the samples of 4, 8, 10, 16
    static constexpr int kFirstRadio = 3187; // their radio buttons
    static constexpr int kDivisions[4] = { 4, 8, 10, 16 };

    explicit CRulerSettingsDlg(CWnd* parent = nullptr);

    int GetSelectedDivision() const { return kDivisions[m_selected]; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void Select(int index);

    int m_selected = 2;
};
