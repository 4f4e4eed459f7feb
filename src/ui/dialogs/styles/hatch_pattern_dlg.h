// The Hatch dialog: a hatch pattern chosen by name, its scale and its
// angle, with a preview of the pattern that follows the values.
#pragma once

#include "platform/dialog.h"

class CDataExchange;
class CPatternFillRibbon;

// Template 4122, opened modally by the pattern-fill ribbon, which copies its
// values in first and gets them back on OK (and on the close box).
class CHatchPatternDlg : public CDialog {
public:
    static constexpr UINT IDD = 4122;
    static constexpr int IDC_PATTERNS = 3212;
    static constexpr int IDC_NAME = 3213;
    static constexpr int IDC_SCALE = 3214;
    static constexpr int IDC_ANGLE = 3215;
    static constexpr int IDC_SCALE_SPIN = 3216;
    static constexpr int IDC_ANGLE_SPIN = 3217;
    static constexpr int IDC_PREVIEW = 3218;
    static constexpr UINT kPreviewTimer = 999;
    static constexpr UINT kPreviewDelayMs = 250;

    explicit CHatchPatternDlg(CPatternFillRibbon* ribbon, CWnd* parent = nullptr);

    double m_angle = 0.0;
    double m_scale = 1.0;
    int m_patternNumber = 0;
    int m_angleEdited = 0;
    int m_scaleEdited = 0;
    double m_previewAngle = 0.0;
    double m_previewScale = 1.0;
    int m_previewTimer = 0;

    // How many times the preview has been drawn.
    int GetPreviewDrawCount() const { return m_previewDraws; }

    // The number of patterns: the main frame's table (none here) and the
    // seven Windows hatch styles.
    static int GetPatternCount();
    static CString GetPatternName(int number);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    void OnTimer(UINT_PTR id) override;
    void OnVScroll(UINT code, UINT pos, CWnd* from) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void OnPatternChosen();
    void OnFieldLeft();
    void RedrawPreview();
    void StopTimer();
    void WriteBack();
    void DrawPreview(LPDRAWITEMSTRUCT dis);

    CPatternFillRibbon* m_ribbon = nullptr;
    int m_previewDraws = 0;
};
