// The option ribbons of the fill and 3-D effect commands: the hatch and
// pattern ribbon with its preview, the gradient fill ribbon with its two
// colours and ramp, the 3-D effect ribbon and the extrusion ribbon with its
// per-point scales.
#pragma once

#include "ui/framework/kd_dialog.h"

#include <memory>

class CCommandRibbon;
class CDataExchange;
class CKrdDoc;

// The colour of pixel column `x` of a ramp `width` columns wide from
// `start` to `end`: each of red, green and blue moves by the whole part of
// x * (|end - start| / width). Palette-relative.
COLORREF GradientRampColor(COLORREF start, COLORREF end, int x, int width);

// Hatch (10045), Hatch Line (10046), Hatch Fill (10047), Pattern Fill
// (10481), template 4010: the pattern's angle and scale and its number,
// whose name static 3213 shows; button 3219 previews the pattern and opens
// the Hatch dialog.
class CPatternFillRibbon : public CKdDialog {
public:
    static constexpr int IDC_ANGLE = 3409;
    static constexpr int IDC_SCALE = 3410;
    static constexpr int IDC_NAME = 3213;
    static constexpr int IDC_PREVIEW = 3219;

    CPatternFillRibbon(WORD command, CWnd* parent);

    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;
    // The ribbon's fields and preview after the Hatch dialog changed the
    // values.
    void ShowValues();

    double m_angle = 0.0;
    double m_scale = 1.0;
    int m_patternNumber = 0;
    int m_angleEdited = 0;
    int m_scaleEdited = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void OpenHatchDialog();
    void ShowName();
};

// The colour buttons and ramp the gradient and 3-D effect ribbons share.
class CColorRampRibbon : public CKdDialog {
public:
    static constexpr int IDC_START = 3509;
    static constexpr int IDC_END = 3510;
    static constexpr int IDC_RAMP = 3511;

    CColorRampRibbon(UINT templateId, WORD command, CWnd* parent, int startPurpose);

    COLORREF m_startColor = 0;
    COLORREF m_endColor = 0;

protected:
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void ChooseColor(int id);
    int m_startPurpose;
};

// Gradient Fill (10480), template 4142.
class CGradientRibbon : public CColorRampRibbon {
public:
    CGradientRibbon(WORD command, CWnd* parent);
    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

protected:
    BOOL OnInitDialog() override;
};

// Wireframe, Solid and Gradient 3D Effect (10482-10484), template 4147: the
// angle, perspective and, for the gradient effect only, the two colours.
class C3DEffectRibbon : public CColorRampRibbon {
public:
    static constexpr int IDC_ANGLE = 3540;
    static constexpr int IDC_PERSPECTIVE = 3583;

    C3DEffectRibbon(WORD command, CWnd* parent);
    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    int m_perspective = 0;
    double m_angle = 0.0;
    int m_angleEdited = 0;
    WORD m_gradientCommand = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Extrude (15435), template 103: the extrusion scale, uniform or of one
// point of the object, and the extrusion's options.
class CExtrudeRibbon : public CKdDialog {
public:
    static constexpr int IDC_SCALE = 3034;
    static constexpr int IDC_VARYING = 6228;
    static constexpr int IDC_ALONG_CURVE = 6229;
    static constexpr int IDC_PERPENDICULAR = 6230;
    // Entries 1 to 199 of the scale block are the points' scales.
    static constexpr int kMostPointIndex = 198;

    CExtrudeRibbon(WORD command, CWnd* parent);
    void LoadSettings(CKrdDoc& document, int startFlags) override;
    void StoreSettings(CKrdDoc& document) override;

    double m_scale = 1.0;
    int m_varyingScale = 1;
    int m_alongCurve = 0;
    int m_perpendicular = 0;
    int m_pointNumber = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // The block entry the scale belongs to: point number + 1 with a varying
    // scale (the point number clamped first), else 0.
    int ScaleEntry();
    void StoreScale();
};

// The extrusion point setting: the point whose scale the extrusion ribbon
// edits while the scale varies (macro programs may set any number).
int GetExtrudePointSetting();
void SetExtrudePointSetting(int index);

std::unique_ptr<CCommandRibbon> MakeFillRibbon(WORD command, CWnd* parent);
