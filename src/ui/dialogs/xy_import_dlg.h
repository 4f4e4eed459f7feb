// Import XY's question when its options are not set: how the points become
// entities (connected by lines or a curve, or marked by a mark or a small
// circle) and the size of the marks and circles.
#pragma once

#include "platform/dialog.h"

class CDataExchange;

// Template 4078 "Tessaly XY Import Options". The importer sets the size
// before the dialog runs and, after OK, reads the choice (the control id of
// the chosen radio button: 6450, 6452, 6454 or 6456) and the size.
class CXYImportDlg : public CDialog {
public:
    static constexpr UINT IDD = 4078;
    static constexpr int kVector = 6450;
    static constexpr int kCurve = 6452;
    static constexpr int kMark = 6454;
    static constexpr int kCircle = 6456;
    explicit CXYImportDlg(CWnd* parent = nullptr);

    int m_choice = kVector;
    double m_size = 1.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void EnableSize();
};
