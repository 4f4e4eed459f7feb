// The measuring result dialogs: Area (4116), Angle and Distance (4118) and
// Angle Between Two Lines (4119). Each shows its result in the number format
// and precision chosen in its lists and recomputes it when they change; the
// application keeps the last formats (and the Area's acres option).
#pragma once

#include "platform/ddx.h"
#include "platform/dialog.h"

class CAreaDlg : public CDialog {
public:
    static constexpr UINT IDD = 4116;
    static constexpr int IDC_PRECISION = 6819;
    static constexpr int IDC_ACRES = 6820;
    static constexpr int IDC_RESULT = 6821;

    explicit CAreaDlg(CWnd* parent = nullptr);

    int m_precisionIndex = 0; // entry i: i - 7 decimals
    int m_acres = 0;
    CString m_result;
    double m_area = 0.0; // square drawing units

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void Recompute();
};

class CAngleDistanceDlg : public CDialog {
public:
    static constexpr UINT IDD = 4118;
    static constexpr int IDC_RESULT = 6822;
    static constexpr int IDC_ANGLE_FORMAT = 6823;
    static constexpr int IDC_ANGLE_PRECISION = 6824;
    static constexpr int IDC_DISTANCE_FORMAT = 6825;
    static constexpr int IDC_DISTANCE_PRECISION = 6826;

    explicit CAngleDistanceDlg(CWnd* parent = nullptr);

    CString m_result;
    int m_angleFormat = 0;
    int m_anglePrecision = 0; // entry i: i - 1 decimals
    int m_distanceFormat = 0;
    int m_distancePrecision = 0; // entry i: i - 7 (a fraction's power of 2)
    double m_angle = 0.0; // degrees
    double m_distance = 0.0; // drawing units

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Stores the formats as the application's last ones.
    void OnOK() override;

private:
    void FillDistancePrecisions();
    void Recompute();
};

class CLineAngleDlg : public CDialog {
public:
    static constexpr UINT IDD = 4119;
    static constexpr int IDC_RESULT = 6822;
    static constexpr int IDC_ANGLE_FORMAT = 6823;
    static constexpr int IDC_ANGLE_PRECISION = 6824;

    explicit CLineAngleDlg(CWnd* parent = nullptr);

    CString m_result;
    int m_angleFormat = 0;
    int m_anglePrecision = 0; // entry i: i - 1 decimals
    double m_angle = 0.0; // degrees

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void Recompute();
};
