// The typed point dialogs of the point commands: Point XY (X and Y from the
// drawing's origin point), Point Relative (DX and DY from a base point) and
// Point Polar (a distance and an angle from a base point). Values are in
// drawing units and degrees in the user's angle convention; the view's
// handler turns them into a world point.
#pragma once

#include "context/app_context.h"
#include "platform/dialog.h"
#include "ui/framework/kd_dialog.h"

// What the three dialogs share: two numeric fields, the move-cursor-only
// check box and the checks that keep the dialog open until both fields
// hold valid values.
class CTypedPointDlg : public CDialog {
public:
    static constexpr int IDC_MOVE_CURSOR_ONLY = 6115;

    int m_moveCursorOnly = 0; // check box 6115
    // Set by each field's change notification; a field is read only then.
    int m_edited[2] = { 0, 0 };
    // The result of each field's last read.
    int m_valid[2] = { 1, 1 };

protected:
    // The fields in the order they are exchanged; `firstToFocus` (0 or 1) names the
    // field that takes the focus first when both are invalid.
    CTypedPointDlg(UINT templateId, CWnd* parent, const NumericField& first,
        const NumericField& second, int firstToFocus);

    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    double m_values[2] = { 0.0, 0.0 };
    // The polar dialog's ways: its check box is exchanged outside the
    // guard, a refused OK sets the valid flags back.
    bool m_polar = false;

private:
    void OnFieldLeft();
    // The first invalid field in focus order, or -1.
    int InvalidField() const;
    CWnd* FieldWindow(int field) const;

    NumericField m_fields[2];
    int m_firstToFocus;
    bool m_exchanging = false;
};

// Command 10128: template 4024 "Tessaly - Point  Absolute".
class CPointAbsoluteDlg : public CTypedPointDlg {
public:
    static constexpr UINT IDD = 4024;
    explicit CPointAbsoluteDlg(CWnd* parent = nullptr);

    double& m_x = m_values[0]; // edit 3019
    double& m_y = m_values[1]; // edit 3020

protected:
    BOOL OnInitDialog() override;
};

// Command 10129: template 4025 "Tessaly - Point Relative".
class CPointRelativeDlg : public CTypedPointDlg {
public:
    static constexpr UINT IDD = 4025;
    explicit CPointRelativeDlg(CWnd* parent = nullptr);

    double& m_dx = m_values[0]; // edit 3022
    double& m_dy = m_values[1]; // edit 3023
    // No control: the caller sets it and reads it back.
    int m_fromCurrentPoint = 0;

protected:
    BOOL OnInitDialog() override;
};

// Command 10130: template 4026 "Tessaly - Point Polar". The angle is
// exchanged before the distance.
class CPointPolarDlg : public CTypedPointDlg {
public:
    static constexpr UINT IDD = 4026;
    explicit CPointPolarDlg(CWnd* parent = nullptr);

    double& m_angle = m_values[0]; // edit 3026
    double& m_distance = m_values[1]; // edit 3025
    int m_fromCurrentPoint = 0;

protected:
    BOOL OnInitDialog() override;
};

// Runs the dialog of point command `command` (10128-10130) modally with the
// main frame marked modal: `point` brings the values shown (first: x, dx or
// the distance; second: y, dy or the angle) and the measure-from-current-
// point flag, and takes them back after OK. IDOK or IDCANCEL.
int RunPointEntryDialog(WORD command, TypedPoint& point);
