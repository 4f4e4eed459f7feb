// CGLContext: the drawing context of the gradient renderers. It is a small
// exact CPU rasteriser in place of an OpenGL context: an orthographic
// projection, a viewport, smooth-shaded or 1-D-textured triangles sampled at
// pixel centres, drawing into the 24- or 32-bit bitmap of a memory context
// or into a picture of its own that a window shows (docs/render.md says why
// no GPU context is used).
#pragma once

#include "platform/types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CDC;
class QImage;

// One vertex of a scene: its place in the scene's coordinates, its colour
// (0 to 1 a channel) and its 1-D texture coordinate.
struct GLVertex {
    double x = 0.0;
    double y = 0.0;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float t = 0.0f;
};

// A 1-D texture of 34 texels of red, green and blue: a border texel, 32
// ramp texels and a border texel.
inline constexpr int kRampTexels = 32;
using RampTexture = std::array<std::array<BYTE, 3>, kRampTexels + 2>;

class CGLContext {
public:
    CGLContext() = default;
    virtual ~CGLContext();
    CGLContext(const CGLContext&) = delete;
    CGLContext& operator=(const CGLContext&) = delete;

    // A context of its own picture, `width` x `height` (at least 1 x 1),
    // which the window owning the renderer shows when it paints.
    BOOL CreateForWindow(int width, int height);
    // A context drawing into the 24- or 32-bit bitmap selected into the
    // memory context, which stays the caller's. FALSE for anything else.
    BOOL CreateForMemoryDC(CDC* memoryDC);
    // 0 when cx or cy is below 1; otherwise the context is made current and
    // OnResize answers. A window context's picture takes the new size.
    BOOL Resize(int cx, int cy);
    BOOL InitScene();
    // Makes the context current and renders the scene; a window context
    // then draws its overlay. 1.
    BOOL Render();
    void MakeCurrent();
    // Back to empty; a memory context's device context stays alive.
    void DestroyContext();

    bool IsLive() const { return m_live; }
    BOOL IsMemoryContext() const { return m_memory; }
    // A window context's picture (null for a memory context or none).
    const QImage* GetWindowImage() const;
    // How many times the preset ramp textures were built on this context:
    // once, at the first scene initialisation that needs them.
    int GetPresetBuildCount() const { return m_presetBuilds; }

    // The context made current last, null when none is.
    static CGLContext* Current();

    // The drawing state, as the scenes and the tiled rendering set it.
    void SetViewport(int x, int y, int width, int height);
    std::array<int, 4> GetViewport() const { return m_viewport; }
    void SetOrtho(double left, double right, double bottom, double top);
    void SetClearColor(float red, float green, float blue);
    void SetTexturing(bool on) { m_texturing = on; }
    bool IsTexturing() const { return m_texturing; }
    // The ramp the textured triangles read (texturing on), null for none.
    void BindTexture(const RampTexture* ramp) { m_texture = ramp; }
    // The 24 preset ramps as textures of this context, built at the first
    // call and kept for the context's life.
    const std::vector<RampTexture>& PresetTextures();

    // Fills the viewport with the clear colour.
    void Clear();
    // A triangle fan: vertices[0] with every following pair. Colours are
    // interpolated, or the texture is read at the interpolated t.
    void DrawTriangleFan(std::span<const GLVertex> vertices);
    // A quad as two triangles (0, 1, 2) and (0, 2, 3).
    void DrawQuad(const GLVertex& a, const GLVertex& b, const GLVertex& c, const GLVertex& d);
    // The pixels whose centres lie in the scene rectangle from `left` to
    // `right` and over the heights of `profile`, each row in one value: the
    // colour (or texture) at the row's height, interpolated between the
    // profile's vertices (their heights in order, x unused). For a scene
    // whose values change only from row to row, as a fan of such triangles
    // would draw it.
    void FillRowsOfOneValue(double left, double right, std::span<const GLVertex> profile);
    // One flat-coloured polygon (convex), no texture.
    void FillPolygon(std::span<const GLVertex> vertices, COLORREF colour);

protected:
    virtual BOOL OnResize(int cx, int cy) = 0;
    virtual BOOL OnInitScene() = 0;
    virtual BOOL RenderScene() = 0;
    // Called after RenderScene on a window context: draws over the picture
    // what the scene cannot (the base draws nothing).
    virtual void DrawOverlay(QImage& picture);

private:
    struct Target;
    Target TargetOf() const;
    void DrawTriangle(
        const GLVertex& a, const GLVertex& b, const GLVertex& c, const COLORREF* flat);

    bool m_live = false;
    BOOL m_memory = FALSE;
    CDC* m_dc = nullptr; // a memory context's device context, not owned
    std::unique_ptr<QImage> m_picture; // a window context's own picture
    std::array<int, 4> m_viewport { 0, 0, 0, 0 };
    double m_left = 0.0, m_right = 1.0, m_bottom = 0.0, m_top = 1.0;
    std::array<BYTE, 3> m_clear { 0, 0, 0 };
    bool m_texturing = false;
    const RampTexture* m_texture = nullptr;
    std::vector<RampTexture> m_presets;
    int m_presetBuilds = 0;
    // Room for the rows' values of FillRowsOfOneValue, kept between calls.
    std::vector<std::uint32_t> m_rowValues;
    std::vector<std::size_t> m_rowPieces;
};
