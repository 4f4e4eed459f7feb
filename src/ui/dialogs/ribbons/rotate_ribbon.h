// The floating ribbon of the rotate commands: the angle, Done, and the
// quarter turns and no turn, which finish the command at once.
#pragma once

#include "ui/framework/kd_dialog.h"

class CRotateRibbon : public CRibbonDialog {
public:
    static constexpr int IDC_ANGLE = 3035;
    static constexpr int IDC_DONE = 6719;
    static constexpr int IDC_LEFT = 7101;
    static constexpr int IDC_RIGHT = 7124;
    static constexpr int IDC_NO_ROTATE = 3483;

    CRotateRibbon(WORD command, CWnd* parent);

    // Every start shows 0; the write-back after a refused value shows the
    // stored angle.
    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;
    void ShowAngle(double degrees) override;

    double m_angle = 0.0; // degrees, as the user's angle convention shows it
    int m_angleEdited = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void Done();
    // A quarter turn (+90 left, -90 right) or, with `none`, no turn at all.
    void Turn(double degrees, bool none);
};
