// The gradient renderers' scenes and the tiled painting of a fill.
#include "raster/gradient_renderer.h"

#include "platform/dc.h"
#include "raster/dib_image.h"
#include "raster/gradient_presets.h"
#include "raster/tile_render.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Turns gradient settings into coloured triangle fans, quads or rows, and paints a large fill
// through a small tile bitmap. The settings are read through pointers at each render, so a changed
// colour or style shows in the next scene without a new renderer. A scene starts with BeginScene,
// which binds the ramp and derives the colours, then gives each vertex a blend value t that serves
// both as colour mix and as texture coordinate. DrawFill repeats RenderScene once per rendered
// tile under a shifted projection, so a scene must give the same picture each time. Resize and
// InitScene have to come before it.
constexpr double kPi = std::numbers::pi;
// Sides of the polygon standing for the radial gradient's circle.
constexpr int kRadialSides = 65;

// The nine fan slots: centre, then clockwise round the border from the
// top-left corner.
enum Slot {
    // These values index GradientFanSlots::t and the places table in FanOf. The turn in FanOf also
    // relies on the centre being 0 and the border running from 1 to 8 without a gap.
    kCentre,
    kTopLeft,
    kTopMiddle,
    kTopRight,
    kRightMiddle,
    kBottomRight,
    kBottomMiddle,
    kBottomLeft,
    kLeftMiddle
};

// Stores t beside the blended colour, so a vertex suits both smooth shading and a ramp texture. At
// t = 0 the vertex has the colour `from`, at 1 the colour `to`; callers choose the direction by
// the order of these two.
void SetColour(GLVertex& v, const float* from, const float* to, float t)
{
    v.red = from[0] + t * (to[0] - from[0]);
    v.green = from[1] + t * (to[1] - from[1]);
    v.blue = from[2] + t * (to[2] - from[2]);
    v.t = t;
}

} // namespace

// Works channel by channel. Only colour type 0 uses the darkness; the other types, presets
// included, take the second colour from color2.
GradientColours DeriveGradientColours(COLORREF color1, COLORREF color2, int colorType, int darkness)
{
    GradientColours c;
    const BYTE one[3] = { GetRValue(color1), GetGValue(color1), GetBValue(color1) };
    const BYTE two[3] = { GetRValue(color2), GetGValue(color2), GetBValue(color2) };
    for (int i = 0; i < 3; ++i) {
        c.c1[i] = one[i] / 255.0f;
        if (colorType == 0) {
            const float d = float(darkness);
            // Darkness 50 gives the first colour itself, 0 gives black and 100 gives white, with
            // straight lines between. A channel of 0.4 becomes 0.2 at darkness 25 and 0.7 at 75.
            // Both formulas agree at 50, so there is no jump.
            c.c2[i] = d >= 50.0f ? c.c1[i] - (c.c1[i] - 1.0f) * (d - 50.0f) / 50.0f
                                 : c.c1[i] - c.c1[i] * (50.0f - d) / 50.0f;
        } else {
            c.c2[i] = two[i] / 255.0f;
        }
        c.middle[i] = (c.c1[i] + c.c2[i]) / 2.0f;
    }
    return c;
}

// Value 1 stands for the first colour and 0 for the second, because FanOf blends from c2 to c1.
// Styles 1 and 3 share the tables of 0 and 2; their turn is applied later, in FanOf.
GradientFanSlots GradientSlotValues(int style, int variant)
{
    if (style < 0 || style > 5) {
        style = 0;
        variant = 0;
    }
    // The variant indexes the tables below without another check, so it has to be within 0 to 3
    // from here on.
    if (variant < 0 || variant > 3 || (style == 5 && variant > 1))
        variant = 0;
    GradientFanSlots s {};
    if (style <= 1) {
        // Columns follow the Slot order. Row 0 has 1 along the top, 0.5 across the middle and 0
        // along the bottom, which runs from the first colour down to the second.
        static constexpr float kRows[4][9] = {
            { 0.5f, 1, 1, 1, 0.5f, 0, 0, 0, 0.5f },
            { 0, 1, 1, 1, 0, 1, 1, 1, 0 },
            { 0.5f, 0, 0, 0, 0.5f, 1, 1, 1, 0.5f },
            { 1, 0, 0, 0, 1, 0, 0, 0, 1 },
        };
        std::copy(std::begin(kRows[variant]), std::end(kRows[variant]), s.t);
        return s;
    }
    // Centre and the corners top-left, top-right, bottom-right, bottom-left.
    float centre = 0.5f;
    float corners[4] = { 0, 0, 0, 0 };
    if (style <= 3) {
        // Each row is the centre, then the four corners clockwise from the top left. Row 0 falls
        // from 1 at the top left to 0 at the bottom right, with 0.5 at the other two corners.
        static constexpr float kCorners[4][5] = {
            { 0.5f, 1, 0.5f, 0, 0.5f },
            { 0, 1, 0, 1, 0 },
            { 0.5f, 0, 0.5f, 1, 0.5f },
            { 1, 0, 1, 0, 1 },
        };
        centre = kCorners[variant][0];
        std::copy(kCorners[variant] + 1, kCorners[variant] + 5, corners);
    } else if (style == 4) {
        // The one corner of C1: top-left, bottom-left, top-right, bottom-right.
        static constexpr int kCorner[4] = { 0, 3, 1, 2 };
        corners[kCorner[variant]] = 1;
    } else {
        // Style 5 runs between the centre and the whole border: variant 0 has the first colour in
        // the centre, variant 1 has it round the edge.
        centre = variant == 0 ? 1.0f : 0.0f;
        std::fill(corners, corners + 4, variant == 0 ? 0.0f : 1.0f);
    }
    s.t[kCentre] = centre;
    s.t[kTopLeft] = corners[0];
    s.t[kTopRight] = corners[1];
    s.t[kBottomRight] = corners[2];
    s.t[kBottomLeft] = corners[3];
    // Each edge's middle is the mean of its two corners, so the border changes evenly along an
    // edge. For style 4, variant 0, the corners 1, 0, 0, 0 give 0.5 at the top and left middles
    // and 0 at the other two.
    s.t[kTopMiddle] = (corners[0] + corners[1]) / 2;
    s.t[kRightMiddle] = (corners[1] + corners[2]) / 2;
    s.t[kBottomMiddle] = (corners[2] + corners[3]) / 2;
    s.t[kLeftMiddle] = (corners[3] + corners[0]) / 2;
    return s;
}

// ---- CGradientRenderer ----

CGradientRenderer::CGradientRenderer(const COLORREF* color1, const COLORREF* color2,
    const int* colorType, const int* shadingStyle, const int* variantType, const int* darkness,
    const int* colorPreset, const RECT& rect)
    : m_pColor1(color1)
    , m_pColor2(color2)
    , m_pColorType(colorType)
    , m_pShadingStyle(shadingStyle)
    , m_pVariantType(variantType)
    , m_pDarkness(darkness)
    , m_pColorPreset(colorPreset)
    , m_rect(rect)
{
}

// The projection maps one scene unit to one pixel, with y growing downwards because the bottom is
// cy and the top 0. DrawFill sets its own projection for the tiles.
BOOL CGradientRenderer::OnResize(int cx, int cy)
{
    SetViewport(0, 0, cx, cy);
    SetOrtho(0, cx, cy, 0);
    return 1;
}

// Texturing is switched here and not in BeginScene, so after ColorType moves to or from 2 the
// scene must be initialised again before it is rendered. Asking for the preset textures builds
// them now instead of in the first render.
BOOL CGradientRenderer::OnInitScene()
{
    SetClearColor(0, 0, 0);
    if (ColorType() == 2) {
        SetTexturing(true);
        PresetTextures();
    } else {
        SetTexturing(false);
    }
    return 1;
}

GradientColours CGradientRenderer::BeginScene(bool clear)
{
    if (clear)
        Clear();
    if (ColorType() == 2) {
        const auto& textures = PresetTextures();
        const int preset = *m_pColorPreset;
        // The pointer stays usable after this call because the context keeps the ramps for its
        // life. An index outside the presets falls back to ramp 0.
        BindTexture(&textures[std::size_t(preset >= 0 && preset < kPresetCount ? preset : 0)]);
    } else {
        BindTexture(nullptr);
    }
    return DeriveGradientColours(*m_pColor1, *m_pColor2, ColorType(), *m_pDarkness);
}

// Places the nine slot values on the rectangle's centre, corners and edge middles. Colours and t
// come from the slot, positions from the turned slot number.
std::array<GLVertex, 10> CGradientRenderer::FanOf(const GradientColours& colours) const
{
    const int style = *m_pShadingStyle;
    const GradientFanSlots fanSlots = GradientSlotValues(style, *m_pVariantType);
    const double l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom;
    const double mx = (l + r) / 2, my = (t + b) / 2;
    const double places[9][2] = { { mx, my }, { l, t }, { mx, t }, { r, t }, { r, my }, { r, b },
        { mx, b }, { l, b }, { l, my } };
    // Styles 1 and 3 move the border slots a quarter turn back or forward.
    const int shift = style == 1 ? 6 : style == 3 ? 2 : 0;
    std::array<GLVertex, 10> fan;
    for (int slot = 0; slot < 9; ++slot) {
        // The centre stays put and the border slots move round a ring of eight. With shift 6, slot
        // 1 lands on place 7 (bottom left) and slot 3 on place 1 (top left), so the values of the
        // top edge go to the left edge.
        const int place = slot == 0 ? 0 : (slot - 1 + shift) % 8 + 1;
        GLVertex& v = fan[std::size_t(slot)];
        v.x = places[place][0];
        v.y = places[place][1];
        SetColour(v, colours.c2, colours.c1, fanSlots.t[slot]);
    }
    // A repeat of the first border vertex closes the ring; without it the last triangle, between
    // the left middle and the top left, would be missing.
    fan[9] = fan[1];
    return fan;
}

// Expects a fan made from the current m_rect. On false, the profile may be partly filled and must
// not be used.
bool CGradientRenderer::RowProfileOf(const std::array<GLVertex, 10>& fan, GLVertex profile[3]) const
{
    auto sameAt = [&](double y, GLVertex& kept) {
        const GLVertex* first = nullptr;
        for (int slot = 0; slot < 9; ++slot) {
            const GLVertex& v = fan[std::size_t(slot)];
            // Exact comparison of doubles works because FanOf computes the middle height with the
            // same expression from the same rectangle.
            if (v.y != y)
                continue;
            // t is compared as well as the colour: with a preset bound, two vertices of equal
            // colour can still read different texels.
            if (first
                && (v.t != first->t || v.red != first->red || v.green != first->green
                    || v.blue != first->blue))
                return false;
            first = &v;
        }
        if (first)
            kept = *first;
        return first != nullptr;
    };
    const double t = m_rect.top, b = m_rect.bottom;
    return sameAt(t, profile[0]) && sameAt((t + b) / 2, profile[1]) && sameAt(b, profile[2]);
}

// Derives the colours directly instead of through BeginScene, so asking the question leaves the
// bound texture and the picture alone.
bool CGradientRenderer::DrawsRowsOfOneValue() const
{
    GLVertex profile[3];
    return RowProfileOf(
        FanOf(DeriveGradientColours(*m_pColor1, *m_pColor2, ColorType(), *m_pDarkness)), profile);
}

BOOL CGradientRenderer::RenderScene()
{
    const std::array<GLVertex, 10> fan = FanOf(BeginScene(false));
    // When every height holds one value (a gradient running up or down),
    // the fan's picture is rows of one colour each.
    GLVertex profile[3];
    if (RowProfileOf(fan, profile)) {
        FillRowsOfOneValue(m_rect.left, m_rect.right, profile);
        return 1;
    }
    DrawTriangleFan(fan);
    return 1;
}

void CGradientRenderer::DrawFill(CDC* dc, int x, int y, CDibSection* tile, const RECT* visible)
{
    if (!dc || !tile || !tile->IsValid())
        return;
    // The tile's size sets the step of the loop, while w and h are the size of the whole fill.
    const int tw = tile->GetSize().cx, th = tile->GetSize().cy;
    const int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    TileRenderContext* state = TileRenderCreate();
    TileRenderSetup(state, w, h, tw, th);
    // Bottom and top are passed as the rectangle's own edges, which keeps y growing downwards as
    // in OnResize.
    TileRenderOrtho(state, m_rect.left, m_rect.right, m_rect.bottom, m_rect.top, -1, 1);
    // The walk starts at the bottom left, goes right, then up a row. For a 100 x 100 fill at (0,
    // 0) with 64 x 64 tiles the corners are (0, 36), (64, 36), (0, -28) and (64, -28); the top row
    // reaches above the fill.
    int cx = x, cy = y + h - th;
    for (;;) {
        const CRect grown(cx - 2, cy - 2, cx + tw + 2, cy + th + 2);
        CRect meet;
        const bool skipped = visible && !meet.IntersectRect(grown, *visible);
        // Begin and end run for skipped tiles too, since the end call decides when the loop stops
        // and the tile state has to keep pace with cx and cy.
        TileRenderBeginTile(state);
        if (!skipped)
            RenderScene();
        const int more = TileRenderEndTile(state);
        if (!skipped)
            tile->Draw(dc, cx, cy, 0);
        if (!more)
            break;
        // The strict comparison avoids an empty extra column: a fill 64 wide with 64-wide tiles
        // has one tile to a row.
        if (cx + tw < x + w) {
            cx += tw;
        } else {
            cx = x;
            cy -= th;
        }
    }
    TileRenderDelete(state);
}

// ---- CAngleGradientRenderer ----

CAngleGradientRenderer::CAngleGradientRenderer(const COLORREF* color1, const COLORREF* color2,
    const int* colorType, const int* shadingStyle, const int* variantType, const int* darkness,
    const int* colorPreset, const int* angle, const RECT& rect, BOOL drawArrow)
    : CGradientRenderer(
        color1, color2, colorType, shadingStyle, variantType, darkness, colorPreset, rect)
    , m_bDrawArrow(drawArrow)
    , m_pAngle(angle)
{
}

BOOL CAngleGradientRenderer::OnResize(int cx, int cy)
{
    // A window's gradient fills the window, so the rectangle follows its size. For a memory
    // context cx and cy describe the bitmap, which may be one tile of a larger fill, so the
    // rectangle is left as set.
    if (!IsMemoryContext()) {
        m_rect.right = cx;
        m_rect.bottom = cy;
    }
    return CGradientRenderer::OnResize(cx, cy);
}

// Gives each corner the t of its position along the gradient's direction and lets the quad
// interpolate. Here t = 0 is the first colour, the reverse of FanOf.
BOOL CAngleGradientRenderer::RenderScene()
{
    const GradientColours colours = BeginScene(false);
    const double cx = (m_rect.left + m_rect.right) / 2.0;
    const double cy = (m_rect.top + m_rect.bottom) / 2.0;
    const double theta = *m_pAngle * kPi / 180.0;
    // For a rectangle starting at (0, 0) the centre's coordinates are half its width and height,
    // which makes phi the angle of its diagonal.
    const double phi = std::atan2(cy, cx);
    auto share = [phi](double a) {
        // Equals sin a sin phi / cos(a - phi), the height's part of the gradient's full length.
        // With width twice the height and a at 45 degrees, k is 1/3. A quotient that is not finite
        // becomes 0, so no NaN reaches the vertices.
        const double k = (std::cos(a - phi) - std::cos(a + phi)) / (2.0 * std::cos(a - phi));
        return std::isfinite(k) ? k : 0.0;
    };
    // t of the corners top-left, top-right, bottom-right, bottom-left.
    double t[4];
    // The four cases cover -180 to 180 degrees, one for each corner the gradient can start from.
    // At 0 degrees k is 0 and t is 0, 1, 1, 0, left to right; at 90 k is 1 and t is 0, 0, 1, 1,
    // downwards.
    if (theta >= 0 && theta <= kPi / 2) {
        const double k = share(theta);
        t[0] = 0, t[1] = 1 - k, t[2] = 1, t[3] = k;
    } else if (theta >= -kPi / 2 && theta < 0) {
        const double k = share(-theta);
        t[0] = k, t[1] = 1, t[2] = 1 - k, t[3] = 0;
    } else if (theta >= -kPi && theta < -kPi / 2) {
        const double k = share(theta + kPi);
        t[0] = 1, t[1] = k, t[2] = 0, t[3] = 1 - k;
    } else {
        const double k = share(kPi - theta);
        t[0] = 1 - k, t[1] = 0, t[2] = k, t[3] = 1;
    }
    const double corners[4][2] = { { double(m_rect.left), double(m_rect.top) },
        { double(m_rect.right), double(m_rect.top) },
        { double(m_rect.right), double(m_rect.bottom) },
        { double(m_rect.left), double(m_rect.bottom) } };
    GLVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i].x = corners[i][0];
        quad[i].y = corners[i][1];
        SetColour(quad[i], colours.c1, colours.c2, float(t[i]));
    }
    // Opposite corners add up to 1 in every case, so t is one plane over the rectangle and the
    // quad's two triangles meet without a crease.
    DrawQuad(quad[0], quad[1], quad[2], quad[3]);
    return 1;
}

void CAngleGradientRenderer::DrawOverlay(QImage& picture)
{
    if (!m_bDrawArrow)
        return;
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The move to the centre comes first so that the scaling and the turn act about the arrow's
    // own origin. The shape is 56 x 20 units before the factor of 1.5.
    p.translate((m_rect.left + m_rect.right) / 2.0, (m_rect.top + m_rect.bottom) / 2.0);
    p.scale(1.5, 1.5);
    p.rotate(*m_pAngle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({ { 18, -4 }, { 18, 4 }, { -28, 4 }, { -28, -4 } }));
    p.drawPolygon(QPolygonF({ { 18, -10 }, { 28, 0 }, { 18, 10 } }));
    // Width 0 is Qt's cosmetic pen, one pixel wide whatever the scale. The outline is two open
    // lines, so no stroke crosses the joint between shaft and head.
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({ { 18, -4 }, { -28, -4 }, { -28, 4 }, { 18, 4 } }));
    p.drawPolyline(
        QPolygonF({ { 18, -3.9 }, { 18, -10.1 }, { 28, 0 }, { 18, 10.1 }, { 18, 3.9 } }));
}

// ---- CRadialGradientRenderer ----

CRadialGradientRenderer::CRadialGradientRenderer(const COLORREF* color1, const COLORREF* color2,
    const int* colorType, const int* shadingStyle, const int* variantType, const int* darkness,
    const int* colorPreset, const float* centerX, const float* centerY, const int* reverse,
    const RECT& rect)
    : CGradientRenderer(
        color1, color2, colorType, shadingStyle, variantType, darkness, colorPreset, rect)
    , m_fCenterX(centerX ? *centerX : 0.5f)
    , m_fCenterY(centerY ? *centerY : 0.5f)
    , m_bReverse(reverse ? *reverse : 0)
{
}

// As for the angle gradient, the rectangle follows a window's size but stays the whole fill's when
// drawing into a bitmap.
BOOL CRadialGradientRenderer::OnResize(int cx, int cy)
{
    if (!IsMemoryContext()) {
        m_rect.right = cx;
        m_rect.bottom = cy;
    }
    return CGradientRenderer::OnResize(cx, cy);
}

BOOL CRadialGradientRenderer::RenderScene()
{
    // The 65-sided polygon can leave a far corner's last pixels uncovered.
    const GradientColours colours = BeginScene(true);
    const double width = m_rect.right - m_rect.left;
    const double height = m_rect.bottom - m_rect.top;
    // Adding 0.5 before the floor rounds the centre to a whole coordinate: a width of 101 from 0
    // with centre 0.5 gives 50.5, hence 51.
    const double cx = std::floor(width * m_fCenterX + m_rect.left + 0.5);
    const double cy = std::floor(height * m_fCenterY + m_rect.top + 0.5);
    double radius = 0.0;
    for (double x : { double(m_rect.left), double(m_rect.right) })
        for (double y : { double(m_rect.top), double(m_rect.bottom) })
            radius = std::max(radius, std::hypot(x - cx, y - cy));
    // Reversing swaps the ends of t, which turns round both the two colours and a preset ramp.
    const float centreT = m_bReverse ? 1.0f : 0.0f;
    // Holds the centre, the 65 corners and a closing repeat of the first corner.
    std::array<GLVertex, kRadialSides + 2> fan;
    fan[0].x = cx;
    fan[0].y = cy;
    SetColour(fan[0], colours.c1, colours.c2, centreT);
    for (int i = 0; i <= kRadialSides; ++i) {
        const double a = (i + 1) * 2 * kPi / kRadialSides;
        GLVertex& v = fan[std::size_t(i) + 1];
        v.x = cx - radius * std::sin(a);
        v.y = cy + radius * std::cos(a);
        SetColour(v, colours.c1, colours.c2, 1.0f - centreT);
    }
    // Sine and cosine after a full turn can differ in the last bits from the first corner, so the
    // exact copy makes the ring close without a gap or overlap.
    fan.back() = fan[1];
    DrawTriangleFan(fan);
    return 1;
}
