// The option ribbon of the Cookie cutter (10965): whether the command keeps
// a copy of the cutting shape (the cookie) besides the pieces it cuts.
#pragma once

#include "ui/framework/kd_dialog.h"

class CCookieCutterRibbon : public CRibbonDialog {
public:
    CCookieCutterRibbon(WORD command, CWnd* parent);

    // Every start shows the box clear; the setting keeps the last value
    // read until the ribbon is read again.
    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    int m_keepCookie = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
