// A slow, plain rasteriser kept beside the device context as the judge of
// its pixels: each drawing call covers a dense byte mask of its box, and
// every pixel of the box is then painted through the clip rectangles, one
// pixel at a time. It follows the same pixel rules as the device context
// (GDI's end pixels and joints, pixel-centre sampling for fills and wide
// pens) without any of its shortcuts.
#pragma once

#include "platform/types.h"

#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <vector>

namespace reference {

enum Cover : std::uint8_t { kNone = 0, kBrush = 1, kGap = 2, kPen = 3 };

class Mask {
public:
    explicit Mask(QRect box);
    QRect Box() const { return m_box; }
    std::uint8_t At(int x, int y) const;
    void Set(int x, int y, Cover cover);
    void SetSpan(int y, int x0, int x1, Cover cover);

private:
    QRect m_box;
    std::vector<std::uint8_t> m_bits;
};

struct LineStyle {
    std::vector<int> dashes; // on, off, ...; empty for solid
    int position = 0;
    bool opaqueGaps = false;

    int Period() const;
    Cover CoverAt(int step) const;
};

// The thin line from a to b without its last pixel (with it when `includeEnd`).
void PlotLine(Mask& mask, QPoint a, QPoint b, LineStyle& style, bool includeEnd = false);
// Pixel centres inside the polygons (corner coordinates).
void FillPolygons(Mask& mask, const std::vector<QPolygonF>& polygons, bool winding, Cover cover);
// A solid wide pen with round ends and joints along `path` (centre coordinates).
void StrokeRound(Mask& mask, const QPainterPath& path, double width);

// A box with elliptic corners, in corner coordinates.
struct RoundBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    double cornerWidth = 0, cornerHeight = 0;
    bool Row(int y, int& first, int& last) const;
};
void FillRoundBox(Mask& mask, const RoundBox& box, Cover cover);
// The pixels of the filled box with a 4-neighbour outside it.
void OutlineRoundBox(Mask& mask, const RoundBox& box, Cover cover);

struct Ink {
    int rop2 = 13;
    COLORREF pen = 0;
    COLORREF background = 0;
    bool opaque = false;
    enum class Brush { None, Solid, Hatched } brush = Brush::None;
    COLORREF brushColor = 0;
    int hatch = 0;
    bool mono = false; // a monochrome surface: colours become black or white first
};

COLORREF MixRop2(int rop2, COLORREF p, COLORREF d);
// Paints every covered pixel of `mask` inside `clip` with the mix mode.
void Paint(QImage& image, const Mask& mask, const QRegion& clip, const Ink& ink);

} // namespace reference
