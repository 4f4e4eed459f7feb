// The option ribbons of the 3-D solids: the picture buttons that switch
// between shaded and wire-frame creation and open the viewing directions
// (Box, Cone, Cylinder, Sphere, Hemisphere), the donut's tube radius, and the
// cross section and ellipse of the sweep (10679).
#pragma once

#include "platform/gdi_objects.h"
#include "ui/framework/kd_dialog.h"

#include <memory>

class QObject;

// Box 10673, Cone 10674, Cylinder 10675, Sphere 10676, Hemisphere 10677.
// The window is made from template 30750 (the constructor names 4048).
class C3DViewRibbon : public CRibbonDialog {
public:
    C3DViewRibbon(WORD command, CWnd* parent);
    ~C3DViewRibbon() override;

    // The tool tip of a control of the ribbon: the string with the control's
    // id; none for ids 0, 1 and 2. FALSE without a text.
    BOOL GetToolTipText(int id, CString& text) const;

    // 1 while new solids are made shaded: button 7092 shows pushed.
    int m_shaded = 0;

protected:
    C3DViewRibbon(UINT templateId, WORD command, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void OnShadeClicked();
    void OnDirectionClicked();
    void EnableToolTips();

    CBitmap m_shadePicture;
    CBitmap m_directionPicture;
    std::unique_ptr<QObject> m_tipFilter;
};

// Donut 10678: the solids' buttons and the tube radius (template 30725).
class CDonutRibbon : public C3DViewRibbon {
public:
    CDonutRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_tubeRadius = 0.25;
    // Not shown by this ribbon (its template has no fields for them).
    double m_majorRadius = 6.0;
    double m_minorRadius = 3.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void OnLeaveField();
    // Set while the ribbon exchanges: the edits' own notifications of the
    // texts it writes, and leaving a field meanwhile, change nothing.
    bool m_exchanging = false;
};

// The sweep along an ellipse or a curve, 10679 (template 4185).
class CCrossSectionRibbon : public CKdDialog {
public:
    CCrossSectionRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_crossSectionRadius = 1.0;
    double m_majorRadius = 6.0;
    double m_minorRadius = 3.0;
    int m_alongCurve = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void OnLeaveField();
    // Set while the ribbon exchanges: the edits' own notifications of the
    // texts it writes, and leaving a field meanwhile, change nothing.
    bool m_exchanging = false;
};
