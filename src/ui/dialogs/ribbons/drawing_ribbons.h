// The option ribbons of the drawing commands: zoom factor, polygon sides,
// circle radius, perpendicular length, rectangle mode, arrow head and the
// angle-away offset, and the few small ribbons no command opens (vector
// form, arc radius, arc length, cancel only).
//
// Every ribbon holds its values in public members: LoadSettings copies the
// application's settings in (lengths in drawing units), the window shows
// and edits them, StoreSettings copies them back.
#pragma once

#include "ui/framework/kd_dialog.h"

// Zoom (10229) and its static form (10329): the factor and whether the
// drawing size is reset.
class CZoomFactorRibbon : public CKdDialog {
public:
    CZoomFactorRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_zoomFactor = 1.0;
    int m_zoomFactorEdited = 0;
    int m_resetDrawingSize = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Polygon (10077), Polygon-2 (10078) and Star (10729): the number of sides
// (or points) and where the first point lies.
class CPolygonSidesRibbon : public CRibbonDialog {
public:
    CPolygonSidesRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    int m_count = 3;
    int m_orientation = -1; // 0 vertex, 1 midpoint; -1 none chosen

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnVScroll(UINT code, UINT pos, CWnd* from) override;

private:
    // Polygon-2 and the star keep the orientation setting.
    bool UsesOrientation() const;
};

// Circle Tangent (10201) and Circle-4 (10306): the fixed radius, whether
// circles are kept as polylines, and (Circle Tangent) whether only the
// selection is offered.
class CCircleRadiusRibbon : public CKdDialog {
public:
    CCircleRadiusRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    int m_vectorForm = 0;
    double m_radius = 1.0;
    int m_radiusEdited = 0;
    int m_selectedOnly = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
};

// Perpendicular-2 (10204): the length of the perpendicular line.
class CPerpendicularLengthRibbon : public CKdDialog {
public:
    CPerpendicularLengthRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_length = 1.0;
    int m_lengthEdited = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Rectangle (10029) and Round Box (11146): two points (the corners) or
// three (a side and the height).
class CRectangleModeRibbon : public CRibbonDialog {
public:
    CRectangleModeRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    int m_twoPoint = 1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void ChooseTwoPoints();
    void ChooseThreePoints();
};

// Arrow (10018): the head's size and kind (12 kinds, shown as pictures).
class CArrowRibbon : public CRibbonDialog {
public:
    CArrowRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_arrowSize = 0.0;
    int m_arrowSizeEdited = 0;
    int m_arrowType = -1; // 1 to 12
    int m_arrowIndex = -1; // the list index, type - 1

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;
};

// Angle Away From A Line (10096) and From Two Points (10097): the offset
// added to the angle taken from the drawing.
class CAngleAwayRibbon : public CKdDialog {
public:
    CAngleAwayRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_angle = 0.0;
    int m_angleEdited = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The small ribbons no command opens today; they read and show their
// members only.

// Whether curves are kept as polylines, and (Circle-3 and similar) whether
// only the selection is offered.
class CVectorFormRibbon : public CRibbonDialog {
public:
    CVectorFormRibbon(WORD command, CWnd* parent);

    int m_vectorForm = 0;
    int m_selectedOnly = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// An arc's radius (Arc-2, 10219) or its span angle (10068).
class CArcRadiusRibbon : public CRibbonDialog {
public:
    CArcRadiusRibbon(WORD command, CWnd* parent);

    double m_radius = 1.0;
    int m_radiusEdited = 0;
    double m_spanAngle = 30.0;
    int m_spanAngleEdited = 0;
    int m_vectorForm = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// An arc's radius and length; the length never exceeds a full turn.
class CArcLengthRibbon : public CKdDialog {
public:
    CArcLengthRibbon(WORD command, CWnd* parent);

    double m_radius = 1.0;
    int m_radiusEdited = 0;
    double m_length = 1.0;
    int m_lengthEdited = 0;
    int m_vectorForm = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Only a Cancel button: it raises the main frame's cancel request, which a
// long operation watches.
class CCancelOnlyRibbon : public CKdDialog {
public:
    CCancelOnlyRibbon(WORD command, CWnd* parent);

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
};
