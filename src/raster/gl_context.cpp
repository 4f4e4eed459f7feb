// The gradient renderers' drawing context: a CPU rasteriser of triangles
// at pixel centres with an orthographic projection and a viewport.
#include "raster/gl_context.h"

#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/word_fill.h"
#include "raster/gradient_presets.h"

#include <QImage>

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

CGLContext* g_current = nullptr;
// How near (in pixels) an edge may cross a row to a pixel centre before the
// edge functions decide whether the centre is inside.
constexpr double kTieWidth = 1e-6;

// floor and ceil of values well inside the int range, without the library
// calls (the row loop takes them twice a span).
inline double FloorOf(double v)
{
    const double i = double(static_cast<long long>(v));
    return i > v ? i - 1.0 : i;
}
inline double CeilOf(double v)
{
    const double i = double(static_cast<long long>(v));
    return i < v ? i + 1.0 : i;
}

// 0 to 1 onto 0 to 255, nearest step; below 0 (or not a number) 0, above 1
// 255. Without branches: the rows take three a pixel.
inline BYTE ToByte(double value)
{
    const double scaled = value * 255.0 + 0.5;
    const double low = scaled > 0.0 ? scaled : 0.0;
    return BYTE(int(low < 255.0 ? low : 255.0));
}

// The value a triangle's vertices give, as a plane: v0 + bx (x - x0) +
// by (y - y0).
struct Plane {
    double v0 = 0.0, bx = 0.0, by = 0.0;
};

Plane PlaneOf(const GLVertex& a, const GLVertex& b, const GLVertex& c, double denom, float va,
    float vb, float vc)
{
    const double dx1 = b.x - a.x, dy1 = b.y - a.y;
    const double dx2 = c.x - a.x, dy2 = c.y - a.y;
    const double dv1 = double(vb) - va, dv2 = double(vc) - va;
    return { va, (dv1 * dy2 - dv2 * dy1) / denom, (dx1 * dv2 - dx2 * dv1) / denom };
}

} // namespace

// Rows of the drawing surface, counted from the bottom as the viewport is.
struct CGLContext::Target {
    BYTE* bottom = nullptr; // first byte of the bottom row
    qsizetype up = 0; // bytes from a row to the one above it
    int width = 0;
    int height = 0;
    bool bgr24 = false; // else 32-bit 0xAARRGGBB words

    bool IsValid() const { return bottom != nullptr && width > 0 && height > 0; }
    BYTE* Row(int j) const { return bottom + up * j; }
    // Pixels first to last of a row in one colour.
    void Fill(BYTE* row, int first, int last, BYTE r, BYTE g, BYTE b) const
    {
        if (first > last)
            return;
        if (first == last) {
            Put(row, first, r, g, b);
            return;
        }
        if (!bgr24) {
            FillWords(reinterpret_cast<std::uint32_t*>(row) + first, last - first + 1,
                0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b);
            return;
        }
        for (int i = first; i <= last; ++i)
            Put(row, i, r, g, b);
    }
    void Put(BYTE* row, int i, BYTE r, BYTE g, BYTE b) const
    {
        if (bgr24) {
            BYTE* p = row + 3 * i;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        } else {
            reinterpret_cast<std::uint32_t*>(row)[i]
                = 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
        }
    }
};

CGLContext::~CGLContext()
{
    DestroyContext();
}

CGLContext* CGLContext::Current()
{
    return g_current;
}

BOOL CGLContext::CreateForWindow(int width, int height)
{
    if (m_live)
        return FALSE;
    m_picture
        = std::make_unique<QImage>(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    if (m_picture->isNull()) {
        m_picture.reset();
        return FALSE;
    }
    m_picture->fill(Qt::black);
    m_memory = FALSE;
    m_live = true;
    return TRUE;
}

BOOL CGLContext::CreateForMemoryDC(CDC* memoryDC)
{
    if (m_live || !memoryDC)
        return FALSE;
    CBitmap* bitmap = memoryDC->GetCurrentBitmap();
    const QImage* image = bitmap ? bitmap->GetImage() : nullptr;
    if (!image || image->isNull())
        return FALSE;
    const bool dib = bitmap->GetDibBits(nullptr) != nullptr;
    const QImage::Format format = image->format();
    if (!(dib && format == QImage::Format_BGR888) && format != QImage::Format_RGB32
        && format != QImage::Format_ARGB32)
        return FALSE;
    m_dc = memoryDC;
    m_memory = TRUE;
    m_live = true;
    return TRUE;
}

CGLContext::Target CGLContext::TargetOf() const
{
    Target target;
    if (!m_live)
        return target;
    if (m_picture) {
        target.width = m_picture->width();
        target.height = m_picture->height();
        target.up = -m_picture->bytesPerLine();
        target.bottom = m_picture->bits() + m_picture->bytesPerLine() * (target.height - 1);
        return target;
    }
    CBitmap* bitmap = m_dc ? m_dc->GetCurrentBitmap() : nullptr;
    QImage* image = bitmap ? bitmap->GetImage() : nullptr;
    if (!image || image->isNull())
        return target;
    target.width = image->width();
    target.height = image->height();
    target.bgr24 = image->format() == QImage::Format_BGR888;
    const qsizetype stride = image->bytesPerLine();
    bool bottomUp = false;
    // A DIB section is written in its own buffer, which its image only
    // looks at.
    BYTE* bits = bitmap->GetDibBits(&bottomUp);
    if (!bits)
        bits = image->bits();
    if (bottomUp) {
        target.bottom = bits;
        target.up = stride;
    } else {
        target.bottom = bits + stride * (target.height - 1);
        target.up = -stride;
    }
    return target;
}

const QImage* CGLContext::GetWindowImage() const
{
    return m_picture.get();
}

void CGLContext::MakeCurrent()
{
    if (m_live)
        g_current = this;
}

BOOL CGLContext::Resize(int cx, int cy)
{
    if (cx < 1 || cy < 1)
        return 0;
    if (m_picture && (m_picture->width() != cx || m_picture->height() != cy)) {
        *m_picture = QImage(cx, cy, QImage::Format_RGB32);
        m_picture->fill(Qt::black);
    }
    MakeCurrent();
    return OnResize(cx, cy);
}

BOOL CGLContext::InitScene()
{
    MakeCurrent();
    return OnInitScene();
}

BOOL CGLContext::Render()
{
    MakeCurrent();
    RenderScene();
    if (m_picture)
        DrawOverlay(*m_picture);
    return 1;
}

void CGLContext::DrawOverlay(QImage&)
{
}

void CGLContext::DestroyContext()
{
    if (g_current == this)
        g_current = nullptr;
    m_picture.reset();
    m_dc = nullptr;
    m_live = false;
    m_texture = nullptr;
    m_presets.clear();
}

void CGLContext::SetViewport(int x, int y, int width, int height)
{
    m_viewport = { x, y, std::max(width, 0), std::max(height, 0) };
}

void CGLContext::SetOrtho(double left, double right, double bottom, double top)
{
    m_left = left;
    m_right = right;
    m_bottom = bottom;
    m_top = top;
}

void CGLContext::SetClearColor(float red, float green, float blue)
{
    m_clear = { ToByte(red), ToByte(green), ToByte(blue) };
}

const std::vector<RampTexture>& CGLContext::PresetTextures()
{
    if (m_presets.empty()) {
        m_presets.resize(kPresetCount);
        for (int p = 0; p < kPresetCount; ++p) {
            const auto& colours = PresetRampColours(p);
            RampTexture& texture = m_presets[std::size_t(p)];
            for (int i = 0; i < kRampTexels; ++i) {
                const unsigned c = colours[std::size_t(i)];
                texture[std::size_t(i) + 1] = { BYTE(c >> 16), BYTE(c >> 8), BYTE(c) };
            }
            texture.front() = texture[1];
            texture.back() = texture[kRampTexels];
        }
        ++m_presetBuilds;
    }
    return m_presets;
}

void CGLContext::Clear()
{
    const Target target = TargetOf();
    if (!target.IsValid())
        return;
    for (int j = 0; j < target.height; ++j)
        target.Fill(target.Row(j), 0, target.width - 1, m_clear[0], m_clear[1], m_clear[2]);
}

namespace {

// Whether `middle` lies on the segment from `a` to `b` with the values the
// segment gives it there: the two fan triangles meeting at it then are one.
bool OnLineBetween(const GLVertex& a, const GLVertex& middle, const GLVertex& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    if ((middle.x - a.x) * dy - (middle.y - a.y) * dx != 0.0)
        return false;
    const double length = dx * dx + dy * dy;
    if (length == 0.0)
        return false;
    const double s = ((middle.x - a.x) * dx + (middle.y - a.y) * dy) / length;
    if (s <= 0.0 || s >= 1.0)
        return false;
    auto same = [s](float va, float vm, float vb) {
        return std::abs(double(va) + s * (double(vb) - va) - vm) < 1e-6;
    };
    return same(a.red, middle.red, b.red) && same(a.green, middle.green, b.green)
        && same(a.blue, middle.blue, b.blue) && same(a.t, middle.t, b.t);
}

} // namespace

void CGLContext::DrawTriangleFan(std::span<const GLVertex> vertices)
{
    // A border vertex that only splits a straight run of values joins its
    // two triangles into one, which draws the same pixels for less work.
    std::size_t from = 1;
    for (std::size_t i = 2; i < vertices.size(); ++i) {
        if (i + 1 < vertices.size() && OnLineBetween(vertices[from], vertices[i], vertices[i + 1]))
            continue;
        DrawTriangle(vertices[0], vertices[from], vertices[i], nullptr);
        from = i;
    }
}

void CGLContext::DrawQuad(
    const GLVertex& a, const GLVertex& b, const GLVertex& c, const GLVertex& d)
{
    DrawTriangle(a, b, c, nullptr);
    DrawTriangle(a, c, d, nullptr);
}

void CGLContext::FillRowsOfOneValue(double left, double right, std::span<const GLVertex> profile)
{
    const Target target = TargetOf();
    const int vw = m_viewport[2], vh = m_viewport[3];
    if (!target.IsValid() || vw <= 0 || vh <= 0 || m_right == m_left || m_top == m_bottom
        || profile.size() < 2)
        return;
    const double sxScale = (m_right - m_left) / vw;
    const double syScale = (m_top - m_bottom) / vh;
    // The columns whose centres lie from left to right, edges included.
    auto column = [&](double x) { return (x - m_left) / sxScale + m_viewport[0] - 0.5; };
    const double a = column(std::min(left, right)), b = column(std::max(left, right));
    if (!std::isfinite(a) || !std::isfinite(b))
        return;
    const int first = int(std::max<double>(std::max(m_viewport[0], 0), CeilOf(a)));
    const int last
        = int(std::min<double>(std::min(m_viewport[0] + vw, target.width) - 1, FloorOf(b)));
    if (first > last)
        return;
    const int jMin = std::max(m_viewport[1], 0);
    const int jMax = std::min(m_viewport[1] + vh, target.height) - 1;
    if (jMin > jMax)
        return;
    const RampTexture* texture = m_texturing ? m_texture : nullptr;
    const double bottom = m_bottom, vy = m_viewport[1];
    auto sceneY = [&](int j) { return bottom + (j + 0.5 - vy) * syScale; };
    // A row's piece of the profile: the first whose heights hold the row's
    // centre (0 for none, else the index of its lower end plus one).
    auto pieceOf = [&](double sy) {
        for (std::size_t k = 1; k < profile.size(); ++k) {
            const GLVertex& p = profile[k - 1];
            const GLVertex& q = profile[k];
            if (sy < std::min(p.y, q.y) || sy > std::max(p.y, q.y) || p.y == q.y)
                continue;
            return k;
        }
        return std::size_t(0);
    };
    // Each row's value first, run by run of rows on one piece (no pixel is
    // written meanwhile, so the rows' sums overlap one another), then the
    // rows.
    const std::size_t rows = std::size_t(jMax - jMin + 1);
    std::vector<std::uint32_t>& values = m_rowValues;
    values.resize(rows);
    std::vector<std::size_t>& pieces = m_rowPieces;
    pieces.resize(rows);
    // The rows' heights run one way, so the rows whose centres a piece's
    // heights hold are one run of rows, found by halving; a row held by two
    // pieces goes to the first, as the search row by row gives it. Heights
    // that are not numbers are searched row by row.
    const double firstY = sceneY(jMin), lastY = sceneY(jMax);
    bool ranged = std::isfinite(firstY) && std::isfinite(lastY);
    for (std::size_t k = 1; ranged && k < profile.size(); ++k)
        ranged = std::isfinite(profile[k - 1].y) && std::isfinite(profile[k].y);
    if (!ranged) {
        for (int j = jMin; j <= jMax; ++j)
            pieces[std::size_t(j - jMin)] = pieceOf(sceneY(j));
    } else {
        std::fill(pieces.begin(), pieces.end(), std::size_t(0));
        const bool rising = lastY >= firstY;
        // The first row from which `after` holds to the last row, rows - 1
        // + 1 when none.
        auto firstWhere = [&](auto after) {
            std::size_t lo = 0, hi = rows;
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                if (after(sceneY(jMin + int(mid))))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            return lo;
        };
        for (std::size_t k = 1; k < profile.size(); ++k) {
            const GLVertex& p = profile[k - 1];
            const GLVertex& q = profile[k];
            if (p.y == q.y)
                continue;
            const double low = std::min(p.y, q.y), high = std::max(p.y, q.y);
            // Rows from `from` up to (not including) `to` lie within.
            const std::size_t from = rising ? firstWhere([low](double y) { return !(y < low); })
                                            : firstWhere([high](double y) { return !(y > high); });
            const std::size_t to = rising ? firstWhere([high](double y) { return y > high; })
                                          : firstWhere([low](double y) { return y < low; });
            for (std::size_t i = from; i < to; ++i)
                if (pieces[i] == 0)
                    pieces[i] = k;
        }
    }
    auto pack = [](BYTE r, BYTE g, BYTE b) {
        return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
    };
    for (std::size_t from = 0; from < rows;) {
        const std::size_t k = pieces[from];
        std::size_t to = from + 1;
        while (to < rows && pieces[to] == k)
            ++to;
        if (k == 0) {
            from = to;
            continue;
        }
        const GLVertex& p = profile[k - 1];
        const GLVertex& q = profile[k];
        const double rise = q.y - p.y;
        if (texture) {
            for (std::size_t i = from; i < to; ++i) {
                const double w = (sceneY(jMin + int(i)) - p.y) / rise;
                const double t = std::clamp(double(p.t) + w * (double(q.t) - p.t), 0.0, 1.0);
                const double u = t * kRampTexels - 0.5;
                const int n = std::clamp(int(FloorOf(u)), -1, kRampTexels - 1);
                const double f = u - n;
                const auto& lower = (*texture)[std::size_t(n + 1)];
                const auto& upper = (*texture)[std::size_t(n + 2)];
                auto texel
                    = [f](BYTE x, BYTE y) { return ToByte((x * (1.0 - f) + y * f) / 255.0); };
                values[i] = pack(texel(lower[0], upper[0]), texel(lower[1], upper[1]),
                    texel(lower[2], upper[2]));
            }
            from = to;
            continue;
        }
        // value = u + w (v - u) a channel, w the row's share of the piece.
        const double u[3] = { p.red, p.green, p.blue };
        const double d[3]
            = { double(q.red) - p.red, double(q.green) - p.green, double(q.blue) - p.blue };
        std::size_t i = from;
#ifdef __SSE2__
        // Two rows at a time, each with the very operations of the rows
        // below (so the same bits): packed doubles round as single ones do.
        const __m128d vBottom = _mm_set1_pd(bottom), vHalf = _mm_set1_pd(0.5);
        const __m128d vVy = _mm_set1_pd(vy), vScale = _mm_set1_pd(syScale);
        const __m128d vPy = _mm_set1_pd(p.y), vRise = _mm_set1_pd(rise);
        const __m128d v255 = _mm_set1_pd(255.0), vZero = _mm_setzero_pd();
        auto channel = [&](__m128d w, int c) {
            const __m128d value = _mm_add_pd(_mm_set1_pd(u[c]), _mm_mul_pd(w, _mm_set1_pd(d[c])));
            const __m128d scaled = _mm_add_pd(_mm_mul_pd(value, v255), vHalf);
            // max gives its second operand for a NaN: 0, as ToByte does.
            return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(scaled, vZero), v255));
        };
        for (; i + 1 < to; i += 2) {
            const int j = jMin + int(i);
            const __m128d jj = _mm_set_pd(double(j + 1), double(j));
            const __m128d sy
                = _mm_add_pd(vBottom, _mm_mul_pd(_mm_sub_pd(_mm_add_pd(jj, vHalf), vVy), vScale));
            const __m128d w = _mm_div_pd(_mm_sub_pd(sy, vPy), vRise);
            const __m128i pair = _mm_or_si128(
                _mm_or_si128(_mm_slli_epi32(channel(w, 0), 16), _mm_slli_epi32(channel(w, 1), 8)),
                channel(w, 2));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(values.data() + i), pair);
        }
#endif
        for (; i < to; ++i) {
            const double w = (sceneY(jMin + int(i)) - p.y) / rise;
            values[i]
                = pack(ToByte(u[0] + w * d[0]), ToByte(u[1] + w * d[1]), ToByte(u[2] + w * d[2]));
        }
        from = to;
    }
    for (std::size_t i = 0; i < rows; ++i) {
        if (pieces[i] == 0)
            continue;
        const std::uint32_t v = values[i];
        target.Fill(target.Row(jMin + int(i)), first, last, BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
    }
}

void CGLContext::FillPolygon(std::span<const GLVertex> vertices, COLORREF colour)
{
    for (std::size_t i = 2; i < vertices.size(); ++i)
        DrawTriangle(vertices[0], vertices[i - 1], vertices[i], &colour);
}

// Every pixel whose centre lies in the triangle (edges included) takes the
// value interpolated there. The centre's scene coordinates come from the
// viewport and projection alone, so a tile of a larger picture computes the
// very same numbers as the whole picture does.
void CGLContext::DrawTriangle(
    const GLVertex& a, const GLVertex& b, const GLVertex& c, const COLORREF* flat)
{
    const Target target = TargetOf();
    const int vw = m_viewport[2], vh = m_viewport[3];
    if (!target.IsValid() || vw <= 0 || vh <= 0 || m_right == m_left || m_top == m_bottom)
        return;
    const double denom = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (denom == 0.0 || !std::isfinite(denom))
        return;
    const bool textured = m_texturing && m_texture && !flat;
    const Plane red = PlaneOf(a, b, c, denom, a.red, b.red, c.red);
    const Plane green = PlaneOf(a, b, c, denom, a.green, b.green, c.green);
    const Plane blue = PlaneOf(a, b, c, denom, a.blue, b.blue, c.blue);
    const Plane tex = PlaneOf(a, b, c, denom, a.t, b.t, c.t);

    // Edges oriented so that the inside is where every edge function is
    // at least 0.
    const GLVertex* v[3] = { &a, &b, &c };
    if (denom < 0.0)
        std::swap(v[1], v[2]);
    // Each edge's function along a row: alpha x + beta(y).
    struct Edge {
        double alpha, inverse, dx, x, y;
    };
    Edge edges[3];
    for (int e = 0; e < 3; ++e) {
        const GLVertex& p = *v[e];
        const GLVertex& q = *v[(e + 1) % 3];
        const double alpha = -(q.y - p.y);
        edges[e] = { alpha, alpha != 0.0 ? 1.0 / alpha : 0.0, q.x - p.x, p.x, p.y };
    }
    auto inside = [&](double x, double y) {
        for (int e = 0; e < 3; ++e) {
            const GLVertex& p = *v[e];
            const GLVertex& q = *v[(e + 1) % 3];
            if ((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x) < 0.0)
                return false;
        }
        return true;
    };

    const double sxScale = (m_right - m_left) / vw;
    const double syScale = (m_top - m_bottom) / vh;
    const double xFrom = 0.5 - m_viewport[0];
    auto sceneX = [&](int i) { return m_left + (i + xFrom) * sxScale; };
    auto sceneY = [&](int j) { return m_bottom + (j + 0.5 - m_viewport[1]) * syScale; };
    const double xInverse = 1.0 / sxScale;
    auto windowX = [&](double x) { return (x - m_left) * xInverse + m_viewport[0]; };
    auto windowY = [&](double y) { return (y - m_bottom) / syScale + m_viewport[1]; };

    const int iMin = std::max(m_viewport[0], 0);
    const int iMax = std::min(m_viewport[0] + vw, target.width) - 1;
    const int jMin = std::max(m_viewport[1], 0);
    const int jMax = std::min(m_viewport[1] + vh, target.height) - 1;
    double wy[3] = { windowY(a.y), windowY(b.y), windowY(c.y) };
    double wx[3] = { windowX(a.x), windowX(b.x), windowX(c.x) };
    const double yLow = std::min({ wy[0], wy[1], wy[2] });
    const double yHigh = std::max({ wy[0], wy[1], wy[2] });
    const double xLow = std::min({ wx[0], wx[1], wx[2] });
    const double xHigh = std::max({ wx[0], wx[1], wx[2] });
    if (!std::isfinite(yLow) || !std::isfinite(yHigh) || !std::isfinite(xLow)
        || !std::isfinite(xHigh))
        return;
    const int j0 = int(std::max<double>(jMin, std::floor(yLow) - 1));
    const int j1 = int(std::min<double>(jMax, std::ceil(yHigh) + 1));
    const int boxI0 = int(std::max<double>(iMin, std::floor(xLow) - 1));
    const int boxI1 = int(std::min<double>(iMax, std::ceil(xHigh) + 1));
    if (boxI0 > boxI1)
        return;

    BYTE fr = 0, fg = 0, fb = 0;
    if (flat) {
        fr = GetRValue(*flat);
        fg = GetGValue(*flat);
        fb = GetBValue(*flat);
    }
    for (int j = j0; j <= j1; ++j) {
        const double sy = sceneY(j);
        // The row's inside lies between the edges' crossings.
        double lo = -HUGE_VAL, hi = HUGE_VAL;
        bool empty = false;
        for (int e = 0; e < 3 && !empty; ++e) {
            const Edge& edge = edges[e];
            const double beta = edge.dx * (sy - edge.y) - edge.alpha * edge.x;
            if (edge.alpha > 0.0)
                lo = std::max(lo, -beta * edge.inverse);
            else if (edge.alpha < 0.0)
                hi = std::min(hi, -beta * edge.inverse);
            else if (beta < 0.0)
                empty = true;
        }
        if (empty || lo > hi)
            continue;
        // The first and last pixel centres on the inside. Only a crossing
        // that falls next to a pixel centre is decided by the edge
        // functions themselves; elsewhere rounding cannot change the answer.
        int first = boxI0, last = boxI1;
        bool checkFirst = true, checkLast = true;
        if (std::isfinite(lo)) {
            const double at = windowX(lo) - 0.5;
            const double up = CeilOf(at);
            checkFirst = up - at < kTieWidth || at - FloorOf(at) < kTieWidth;
            first = int(std::max<double>(first, checkFirst ? FloorOf(at + 0.5) : up));
        }
        if (std::isfinite(hi)) {
            const double at = windowX(hi) - 0.5;
            const double down = FloorOf(at);
            checkLast = at - down < kTieWidth || CeilOf(at) - at < kTieWidth;
            last = int(std::min<double>(last, checkLast ? FloorOf(at + 0.5) : down));
        }
        if (checkFirst)
            while (first <= last && !inside(sceneX(first), sy))
                ++first;
        if (checkLast)
            while (last >= first && !inside(sceneX(last), sy))
                --last;
        if (first > last)
            continue;
        BYTE* row = target.Row(j);
        if (flat) {
            target.Fill(row, first, last, fr, fg, fb);
            continue;
        }
        const double dy = sy - a.y;
        if (textured) {
            const RampTexture& ramp = *m_texture;
            const double t0 = tex.v0 + tex.by * dy;
            for (int i = first; i <= last; ++i) {
                const double t = std::clamp(t0 + tex.bx * (sceneX(i) - a.x), 0.0, 1.0);
                // Linear filtering between texel centres; the border texels
                // lie beyond both ends.
                const double u = t * kRampTexels - 0.5;
                const int k = std::clamp(int(std::floor(u)), -1, kRampTexels - 1);
                const double w = u - k;
                const auto& lower = ramp[std::size_t(k + 1)];
                const auto& upper = ramp[std::size_t(k + 2)];
                auto mix = [w](BYTE x, BYTE y) { return ToByte((x * (1.0 - w) + y * w) / 255.0); };
                target.Put(row, i, mix(lower[0], upper[0]), mix(lower[1], upper[1]),
                    mix(lower[2], upper[2]));
            }
            continue;
        }
        const double r0 = red.v0 + red.by * dy;
        const double g0 = green.v0 + green.by * dy;
        const double b0 = blue.v0 + blue.by * dy;
        // A row of one colour (a gradient that runs up or down) is one fill.
        if (red.bx == 0.0 && green.bx == 0.0 && blue.bx == 0.0) {
            target.Fill(row, first, last, ToByte(r0), ToByte(g0), ToByte(b0));
            continue;
        }
        for (int i = first; i <= last; ++i) {
            const double dx = sceneX(i) - a.x;
            target.Put(row, i, ToByte(r0 + red.bx * dx), ToByte(g0 + green.bx * dx),
                ToByte(b0 + blue.bx * dx));
        }
    }
}
