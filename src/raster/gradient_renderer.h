// The gradient fill renderers: six shading styles over a rectangle
// (CGradientRenderer), a straight gradient at any angle
// (CAngleGradientRenderer) and a circular one around a movable centre
// (CRadialGradientRenderer). Each reads its owner's settings through
// pointers at every scene initialisation and render.
#pragma once

#include "raster/gl_context.h"

#include "platform/types.h"

#include <array>

class CDC;
class CDibSection;

// The colours a render derives from the settings, 0 to 1 a channel: the
// first, the second (from Color2, or from Color1 and Darkness for one
// colour) and their middle.
struct GradientColours {
    float c1[3] {};
    float c2[3] {};
    float middle[3] {};
};
GradientColours DeriveGradientColours(
    COLORREF color1, COLORREF color2, int colorType, int darkness);

class CGradientRenderer : public CGLContext {
public:
    // The seven settings stay the caller's and must outlive the renderer.
    CGradientRenderer(const COLORREF* color1, const COLORREF* color2, const int* colorType,
        const int* shadingStyle, const int* variantType, const int* darkness,
        const int* colorPreset, const RECT& rect);

    const RECT& GetRect() const { return m_rect; }
    void SetRect(const RECT& rect) { m_rect = rect; }

    // Paints the whole of the rectangle with its top-left corner at the
    // logical point (x, y) of `dc`, tile by tile through `tile`, whose
    // memory context this renderer draws into (after Resize and
    // InitScene). Tiles whose box, grown by 2 pixels, misses `visible`
    // (logical, may be null) are neither rendered nor copied.
    void DrawFill(CDC* dc, int x, int y, CDibSection* tile, const RECT* visible);

    // Whether the scene's picture has one value along each row (a gradient
    // running straight up or down): a section one pixel wide, rendered
    // with the rectangle as it is, then holds every row's value, and a copy
    // stretched across the rectangle's width is the whole picture.
    virtual bool DrawsRowsOfOneValue() const;

protected:
    BOOL OnResize(int cx, int cy) override;
    BOOL OnInitScene() override;
    BOOL RenderScene() override;

    // The start of every scene: clear, the preset texture, the colours.
    // A scene that covers its whole rectangle leaves out the clearing: every
    // pixel of it is drawn over, and what lies beyond the rectangle in a
    // tile's section is copied outside the fill, where the clip masks it.
    GradientColours BeginScene(bool clear);
    int ColorType() const { return *m_pColorType; }
    // The nine-slot fan of the styles (its tenth vertex closes it) and, when
    // each of its heights holds one value, the values at the top, the
    // middle and the bottom.
    std::array<GLVertex, 10> FanOf(const GradientColours& colours) const;
    bool RowProfileOf(const std::array<GLVertex, 10>& fan, GLVertex profile[3]) const;

    const COLORREF* m_pColor1;
    const COLORREF* m_pColor2;
    const int* m_pColorType;
    const int* m_pShadingStyle;
    const int* m_pVariantType;
    const int* m_pDarkness;
    const int* m_pColorPreset;
    RECT m_rect;
};

class CAngleGradientRenderer : public CGradientRenderer {
public:
    CAngleGradientRenderer(const COLORREF* color1, const COLORREF* color2, const int* colorType,
        const int* shadingStyle, const int* variantType, const int* darkness,
        const int* colorPreset, const int* angle, const RECT& rect, BOOL drawArrow);

    BOOL m_bDrawArrow;

protected:
    BOOL OnResize(int cx, int cy) override;
    BOOL RenderScene() override;
    bool DrawsRowsOfOneValue() const override { return false; }
    // The arrow from the start of the gradient to its end, 84 x 30 pixels,
    // turned by the angle, over a window context's picture.
    void DrawOverlay(QImage& picture) override;

    const int* m_pAngle;
};

class CRadialGradientRenderer : public CGradientRenderer {
public:
    // The centre and reverse values are copied.
    CRadialGradientRenderer(const COLORREF* color1, const COLORREF* color2, const int* colorType,
        const int* shadingStyle, const int* variantType, const int* darkness,
        const int* colorPreset, const float* centerX, const float* centerY, const int* reverse,
        const RECT& rect);

    float m_fCenterX;
    float m_fCenterY;
    int m_bReverse;

protected:
    BOOL OnResize(int cx, int cy) override;
    BOOL RenderScene() override;
    bool DrawsRowsOfOneValue() const override { return false; }
};

// The t values of a directional gradient's nine fan slots (centre, then
// clockwise from the top-left corner) before styles 1 and 3 move them
// round the border. A style outside 0 to 5 draws as variant 0 of style 0;
// a variant outside 0 to 3 (entities carry -1 until a gradient is
// applied), or 2 and 3 of style 5, as variant 0 of its style.
struct GradientFanSlots {
    float t[9];
};
GradientFanSlots GradientSlotValues(int style, int variant);
