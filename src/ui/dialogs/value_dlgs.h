// Small modal dialogs that each ask for one number: the fixed distance and
// the fixed angle of the next point (commands 10099 Custom Distance and
// 10093 Custom Angle), and the true length of a measured distance (the
// Units command).
#pragma once

#include "platform/dialog.h"

class CDataExchange;

// Template 4036 "Distance": edit 3025 and check box 3137. Starts with the
// main frame's last fixed distance and release flag; OK stores them back.
class CFixedDistanceDlg : public CDialog {
public:
    static constexpr UINT IDD = 4036;
    CFixedDistanceDlg();

    double m_distance; // drawing units
    int m_releaseOnPointSet;
    int m_distanceEdited = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};

// Template 4037 "Angle": edit 3026 and check box 3138, from and to the main
// frame's last angle and release flag. Angles outside -360..360 are
// brought in by whole turns.
class CFixedAngleDlg : public CDialog {
public:
    static constexpr UINT IDD = 4037;
    CFixedAngleDlg();

    double m_angle; // degrees
    int m_releaseOnPointSet;
    int m_angleEdited = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};

// Template 4033 "Tessaly - Unit": the caller sets the measured distance (in
// drawing units), the user types its true length, the caller reads it.
class CUnitDlg : public CDialog {
public:
    static constexpr UINT IDD = 4033;
    explicit CUnitDlg(CWnd* parent = nullptr);

    double m_distance = 0.0;
    int m_edited = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // The distance as the field first showed it: that text taken back is
    // the measured distance itself, not its rounded figure.
    CString m_shown;
};

// Commands 10099 and 10093: the dialog runs with the main frame marked
// modal; after OK Custom Distance adds the distance lock (0x8000) to the
// point constraint, Custom Angle makes the last-angle lock (0x800) the only
// one. The dialog's result.
int RunCustomDistanceCommand();
int RunCustomAngleCommand();
