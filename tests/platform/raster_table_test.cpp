// Every primitive of the device context under every kind of clip and every
// mix mode, drawn by the context and by the slow reference rasteriser, image
// for image, on 32- and 24-bit images and a monochrome bitmap, all of noise.
#include "gdi_test_support.h"
#include "reference_raster.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace gdi_test;
using reference::Cover;

namespace {

// The image is small enough to try every case in all mix modes, yet not square, so swapped width
// and height would show.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
// The three colours differ from one another in red, green and blue alike, so painting with the
// wrong one, or with two channels exchanged, changes the image.
constexpr COLORREF kPenColor = RGB(200, 30, 90);
constexpr COLORREF kBrushColor = RGB(40, 120, 200);
constexpr COLORREF kBackColor = RGB(250, 240, 10);

// What the reference paints with: the image, the clip and the mix mode.
struct Target {
    // A reference, so painting through a const Target still changes the caller's image. The clip
    // is a copy and has to be a real region: no clip is passed as the whole image.
    QImage& image;
    QRegion clip;
    int rop2;
    bool mono = false;

    // Fills in the same colours that Draw gives the context. The hatch is set in any case and
    // matters only when the brush is a hatched one. A caller that needs a transparent background
    // changes the result.
    reference::Ink Ink(reference::Ink::Brush brush = reference::Ink::Brush::None) const
    {
        reference::Ink ink;
        ink.rop2 = rop2;
        ink.pen = kPenColor;
        ink.background = kBackColor;
        ink.opaque = true;
        ink.brush = brush;
        ink.brushColor = kBrushColor;
        ink.hatch = HS_DIAGCROSS;
        ink.mono = mono;
        return ink;
    }
    // A fresh mask reaching two pixels past the image on each side: x from -2 to 65 and y from -2
    // to 49. Since every call makes a new one, a cover function decides by the number of masks how
    // often a shared pixel is painted.
    reference::Mask Mask() const { return reference::Mask(QRect(-2, -2, kWidth + 4, kHeight + 4)); }
    void Paint(const reference::Mask& mask, const reference::Ink& ink) const
    {
        reference::Paint(image, mask, clip, ink);
    }
};

// One row of the table: a way to draw on the context and the matching way to build the expected
// image. Both are plain function pointers, so the lambdas in the table must not capture anything.
struct Primitive {
    const char* name;
    void (*draw)(CDC& dc);
    void (*cover)(const Target& t);
    // False keeps a primitive out of the check that drawing twice restores the image, which holds
    // only if the selected mix mode is really used.
    bool mixes = true; // painted with the context's mix mode
};

std::vector<POINT> Points(std::initializer_list<POINT> points)
{
    return points;
}

// Corners stay on whole coordinates here, for fills. Strokes use CentrePath, which moves them to
// pixel centres.
QPolygonF Polygon(const std::vector<POINT>& points)
{
    QPolygonF poly;
    for (POINT p : points)
        poly << QPointF(p.x, p.y);
    return poly;
}

// Moves each point by half a pixel, so (5, 40) becomes (5.5, 40.5) and a wide stroke lies evenly
// around the pixel's centre. Reads points[0] unasked, so the list must not be empty.
QPainterPath CentrePath(const std::vector<POINT>& points, bool closed)
{
    QPainterPath path(QPointF(points[0].x + 0.5, points[0].y + 0.5));
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i].x + 0.5, points[i].y + 0.5);
    if (closed)
        path.closeSubpath();
    return path;
}

// The style is the caller's and goes through all the lines, so a dash pattern runs on around the
// corners instead of starting again at each one. The closing line, if any, comes last and
// continues it too.
void PlotPolyline(reference::Mask& mask, const std::vector<POINT>& points, bool closed,
    reference::LineStyle& style)
{
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        reference::PlotLine(mask, QPoint(points[i].x, points[i].y),
            QPoint(points[i + 1].x, points[i + 1].y), style);
    if (closed)
        reference::PlotLine(mask, QPoint(points.back().x, points.back().y),
            QPoint(points[0].x, points[0].y), style);
}

// ---- The primitives ----

// Lines from the centre in all octants, on the axes and diagonals, of
// length 0 to 2, and two lines reaching far beyond the image.
struct Segment {
    QPoint a, b;
};
std::vector<Segment> Segments()
{
    const QPoint c(32, 24);
    std::vector<Segment> segments;
    const QPoint ends[] = { { 20, 0 }, { 20, 7 }, { 20, 20 }, { 7, 20 }, { 0, 20 }, { -7, 20 },
        { -20, 20 }, { -20, 7 }, { -20, 0 }, { -20, -7 }, { -20, -20 }, { -7, -20 }, { 0, -20 },
        { 7, -20 }, { 20, -20 }, { 20, -7 }, { 13, 4 }, { -5, 17 } };
    // Offsets from the centre: { 20, 7 } gives a line from (32, 24) to (52, 31).
    for (QPoint e : ends)
        segments.push_back({ c, c + e });
    const QPoint tiny[] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { -1, -1 }, { 2, 1 }, { -1, 2 } };
    for (QPoint e : tiny)
        segments.push_back({ QPoint(5, 40), QPoint(5, 40) + e });
    // Both ends of these two lie outside the 64 by 48 image, so the pixels inside depend on the
    // line being stepped as if it were drawn whole, not from the point where it enters.
    segments.push_back({ QPoint(-100, -50), QPoint(200, 130) });
    segments.push_back({ QPoint(70, -10), QPoint(-5, 60) });
    return segments;
}

void DrawLines(CDC& dc)
{
    for (const Segment& s : Segments()) {
        dc.MoveTo(s.a.x(), s.a.y());
        dc.LineTo(s.b.x(), s.b.y());
    }
}

void CoverLines(const Target& t)
{
    // Each LineTo is a call of its own: shared pixels are painted again.
    for (const Segment& s : Segments()) {
        // A new mask for each line keeps the paintings apart. With one mask for all, the pixels
        // near the common centre would be painted once, and the XOR modes would give a different
        // image.
        reference::Mask mask = t.Mask();
        reference::LineStyle style;
        reference::PlotLine(mask, s.a, s.b, style);
        t.Paint(mask, t.Ink());
    }
}

// The same lines as two-point polylines.
void DrawSegments(CDC& dc)
{
    // Compared with CoverLines as well, so a polyline of two points has to paint the same pixels
    // as MoveTo and LineTo, down to the line of length 0.
    for (const Segment& s : Segments()) {
        POINT points[2] = { { s.a.x(), s.a.y() }, { s.b.x(), s.b.y() } };
        dc.Polyline(points, 2);
    }
}

// A polyline that crosses itself and runs back over its own pixels.
const std::vector<POINT> kTangle = Points({ { 2, 2 }, { 60, 40 }, { 60, 5 }, { 3, 44 }, { 30, 1 },
    { 30, 47 }, { 30, 20 }, { 5, 20 }, { 5, 20 }, { 50, 20 } });

void DrawPolyline(CDC& dc)
{
    dc.Polyline(kTangle.data(), int(kTangle.size()));
}

// One mask for the whole polyline, so a pixel the line crosses several times is mixed in once.
// CoverLineToChain has the same points but a mask per line, and differs where they overlap.
void CoverPolyline(const Target& t)
{
    reference::Mask mask = t.Mask();
    reference::LineStyle style;
    PlotPolyline(mask, kTangle, false, style);
    t.Paint(mask, t.Ink());
}

// The current position carried from one LineTo to the next.
void DrawLineToChain(CDC& dc)
{
    dc.MoveTo(kTangle[0].x, kTangle[0].y);
    for (std::size_t i = 1; i < kTangle.size(); ++i)
        dc.LineTo(kTangle[i].x, kTangle[i].y);
}

void CoverLineToChain(const Target& t)
{
    // Nine lines for the ten points, one of them from (5, 20) to itself. Each is painted on its
    // own, as each LineTo is.
    for (std::size_t i = 0; i + 1 < kTangle.size(); ++i) {
        reference::Mask mask = t.Mask();
        reference::LineStyle style;
        reference::PlotLine(mask, QPoint(kTangle[i].x, kTangle[i].y),
            QPoint(kTangle[i + 1].x, kTangle[i + 1].y), style);
        t.Paint(mask, t.Ink());
    }
}

// A dashed pen whose dashes and gaps fall on each other where the line
// runs back; with an opaque background the dash wins.
void DrawDashes(CDC& dc, int bkMode)
{
    CPen dash(PS_DASH, 1, kPenColor);
    dc.SelectObject(&dash);
    dc.SetBkMode(bkMode);
    dc.Polyline(kTangle.data(), int(kTangle.size()));
    // The pen is local, so a stock pen takes its place before it is destroyed. Draw's RestoreDC
    // then brings back the pen the primitive was called with.
    dc.SelectStockObject(BLACK_PEN);
}

void CoverDashes(const Target& t, bool opaque)
{
    reference::Mask mask = t.Mask();
    reference::LineStyle style;
    // Eighteen pixels of dash and six of gap, a pattern that repeats every 24 steps and runs on
    // through the corners of the tangle.
    style.dashes = { 18, 6 };
    style.opaqueGaps = opaque;
    PlotPolyline(mask, kTangle, false, style);
    reference::Ink ink = t.Ink();
    // Ink() starts out opaque, so the transparent case has to change it. It must agree with
    // opaqueGaps, which says whether the gaps are put in the mask for the background colour.
    ink.opaque = opaque;
    t.Paint(mask, ink);
}

// The corners are joined so that the outline crosses itself: ALTERNATE leaves the middle empty and
// WINDING fills it, which is the difference the two polygon rows test.
const std::vector<POINT> kStar
    = Points({ { 32, 1 }, { 46, 46 }, { 8, 17 }, { 56, 17 }, { 18, 46 } });

// A comb: rows through its teeth hold many runs of fill and outline.
std::vector<POINT> Comb()
{
    std::vector<POINT> comb { { 61, 44 }, { 2, 44 } };
    // Teeth start at x = 2, 6 and so on to 58, which makes 15 of them and 32 points with the base
    // line. The last tooth ends at x = 60, just short of the base's corner at 61.
    for (int x = 2; x + 4 <= 62; x += 4) {
        comb.push_back({ x, 3 });
        comb.push_back({ x + 2, 36 });
    }
    return comb;
}

// The brush belongs to the caller and must live through the call; it is taken out of the context
// again at the end. The outline comes from the pen Draw has selected.
void DrawFilledPolygon(CDC& dc, const std::vector<POINT>& points, int fillMode, CBrush& brush)
{
    dc.SelectObject(&brush);
    dc.SetPolyFillMode(fillMode);
    dc.Polygon(points.data(), int(points.size()));
    dc.SelectStockObject(WHITE_BRUSH);
}

void CoverFilledPolygon(
    const Target& t, const std::vector<POINT>& points, bool winding, reference::Ink::Brush brush)
{
    // Fill and outline share one mask, so a pixel under both is painted once, with the pen. Two
    // paintings would mix the brush in first and come out differently in most modes.
    reference::Mask mask = t.Mask();
    reference::FillPolygons(mask, { Polygon(points) }, winding, reference::kBrush);
    reference::LineStyle style;
    PlotPolyline(mask, points, true, style);
    t.Paint(mask, t.Ink(brush));
}

void DrawWideLine(CDC& dc)
{
    CPen wide(PS_SOLID, 7, kPenColor);
    dc.SelectObject(&wide);
    dc.MoveTo(4, 6);
    dc.LineTo(58, 40);
    dc.SelectStockObject(BLACK_PEN);
}

void CoverWideLine(const Target& t)
{
    reference::Mask mask = t.Mask();
    // The same two points as in DrawWideLine, as an open path through pixel centres and with the
    // pen's width of 7. The two functions have to be changed together.
    reference::StrokeRound(mask, CentrePath(Points({ { 4, 6 }, { 58, 40 } }), false), 7);
    t.Paint(mask, t.Ink());
}

// Sharp turns and a last line running back below the rise test the joins as well as the ends, this
// time with an even width.
const std::vector<POINT> kZigzag
    = Points({ { 5, 40 }, { 20, 5 }, { 35, 40 }, { 50, 5 }, { 60, 30 }, { 40, 30 } });

void DrawWidePolyline(CDC& dc)
{
    CPen wide(PS_SOLID, 6, kPenColor);
    dc.SelectObject(&wide);
    dc.Polyline(kZigzag.data(), int(kZigzag.size()));
    dc.SelectStockObject(BLACK_PEN);
}

void CoverWidePolyline(const Target& t)
{
    reference::Mask mask = t.Mask();
    // All the lines are stroked as a single path, so the places where they overlap at the joins
    // are mixed in once.
    reference::StrokeRound(mask, CentrePath(kZigzag, false), 6);
    t.Paint(mask, t.Ink());
}

void DrawWidePolygon(CDC& dc)
{
    CPen wide(PS_SOLID, 4, kPenColor);
    CBrush brush(kBrushColor);
    dc.SelectObject(&wide);
    dc.SelectObject(&brush);
    dc.Polygon(kStar.data(), int(kStar.size()));
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
}

void CoverWidePolygon(const Target& t)
{
    reference::Mask mask = t.Mask();
    reference::FillPolygons(mask, { Polygon(kStar) }, false, reference::kBrush);
    // The path is closed, so the corner at the first point gets a join like the others and not two
    // ends. The stroke goes over the fill in the same mask.
    reference::StrokeRound(mask, CentrePath(kStar, true), 4);
    t.Paint(mask, t.Ink(reference::Ink::Brush::Solid));
}

// Without a pen the stock NULL_PEN replaces the one Draw selected. The brush is the same either
// way, so the two variants differ only in the outline and in the size of the fill.
void DrawBox(CDC& dc, bool ellipse, bool pen)
{
    CBrush brush(kBrushColor);
    dc.SelectObject(&brush);
    if (!pen)
        dc.SelectStockObject(NULL_PEN);
    if (ellipse)
        dc.Ellipse(3, 2, 61, 45);
    else
        dc.Rectangle(6, 4, 50, 40);
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
}

// A RoundBox is the four edges followed by the corner's width and height. Corners as large as the
// box make an ellipse: 61 - 3 = 58 and 45 - 2 = 43. Corners of 0 make a rectangle.
void CoverBox(const Target& t, bool ellipse, bool pen)
{
    // Without a pen the fill stops one pixel short on the right and below.
    reference::RoundBox box = ellipse ? reference::RoundBox { 3, 2, 61, 45, 58, 43 }
                                      : reference::RoundBox { 6, 4, 50, 40, 0, 0 };
    if (!pen) {
        box.right -= 1;
        box.bottom -= 1;
        // The corners shrink with the box, from 58 by 43 to 57 by 42, so it stays a full ellipse.
        // A rectangle's corners are 0 and must not go below that.
        if (ellipse) {
            box.cornerWidth -= 1;
            box.cornerHeight -= 1;
        }
    }
    reference::Mask mask = t.Mask();
    reference::FillRoundBox(mask, box, reference::kBrush);
    if (pen)
        reference::OutlineRoundBox(mask, box, reference::kPen);
    t.Paint(mask, t.Ink(reference::Ink::Brush::Solid));
}

// A region of an ellipse and two rectangles.
QRegion Blob()
{
    CRgn ellipse;
    ellipse.CreateEllipticRgn(10, 6, 44, 40);
    // The second rectangle reaches down to row 59, past the image's last row 47, so the region
    // also tests the cut at the lower edge.
    return *ellipse.GetRegion() + QRect(30, 2, 30, 10) + QRect(2, 30, 12, 30);
}

// QRect's right() and bottom() are the last pixels inside, hence the <= and the span up to
// r.right(). The rectangle at (30, 2) of size 30 by 10 ends at x = 59 and y = 11.
void CoverRegion(reference::Mask& mask, Cover cover)
{
    for (const QRect& r : Blob())
        for (int y = r.top(); y <= r.bottom(); ++y)
            mask.SetSpan(y, r.left(), r.right(), cover);
}

void DrawPaintRgn(CDC& dc)
{
    CRgn rgn;
    rgn.CreateFromRegion(Blob());
    CBrush brush(kBrushColor);
    dc.SelectObject(&brush);
    dc.PaintRgn(&rgn);
    dc.SelectStockObject(WHITE_BRUSH);
}

// PaintRgn uses the selected brush and the context's mix mode, so the ink keeps the target's rop2,
// unlike in CoverFillAndInvertRgn.
void CoverPaintRgn(const Target& t)
{
    reference::Mask mask = t.Mask();
    CoverRegion(mask, reference::kBrush);
    t.Paint(mask, t.Ink(reference::Ink::Brush::Solid));
}

// FillRgn and InvertRgn keep their own mix modes whatever is selected.
void DrawFillAndInvertRgn(CDC& dc)
{
    CRgn rgn;
    rgn.CreateFromRegion(Blob());
    CBrush hatch(HS_DIAGCROSS, kBrushColor);
    dc.FillRgn(&rgn, &hatch);
    // Moves the region itself, so the inverted part lies 9 to the right and 5 below the filled one
    // and overlaps it. The reference does the same with translated(9, 5).
    rgn.OffsetRgn(9, 5);
    dc.InvertRgn(&rgn);
}

void CoverFillAndInvertRgn(const Target& t)
{
    reference::Mask fill = t.Mask();
    CoverRegion(fill, reference::kBrush);
    // A second view of the same image whose mix mode is R2_COPYPEN. Ink() takes the mode from its
    // target, so this yields the ink FillRgn needs in whatever mode the case runs.
    Target copy { t.image, t.clip, R2_COPYPEN, t.mono };
    reference::Ink ink = copy.Ink(reference::Ink::Brush::Hatched);
    t.Paint(fill, ink);
    reference::Mask invert = t.Mask();
    for (const QRect& r : Blob().translated(9, 5))
        for (int y = r.top(); y <= r.bottom(); ++y)
            invert.SetSpan(y, r.left(), r.right(), reference::kPen);
    // R2_NOT turns the pixel over and pays no heed to the colour. It has to be painted after the
    // fill, because where the two overlap it inverts the hatch and not the noise.
    ink.rop2 = R2_NOT;
    t.Paint(invert, ink);
}

// A new primitive needs only a row here. Its name becomes part of a test name, so it must be
// unique and made of letters and digits. The cases keep pointers to these rows.
const Primitive kPrimitives[] = {
    { "Lines", DrawLines, CoverLines },
    { "Segments", DrawSegments, CoverLines },
    { "Polyline", DrawPolyline, CoverPolyline },
    { "LineToChain", DrawLineToChain, CoverLineToChain },
    { "DashesOpaque", [](CDC& dc) { DrawDashes(dc, OPAQUE); },
        [](const Target& t) { CoverDashes(t, true); } },
    { "DashesTransparent", [](CDC& dc) { DrawDashes(dc, TRANSPARENT); },
        [](const Target& t) { CoverDashes(t, false); } },
    { "PolygonAlternate",
        [](CDC& dc) {
            // The brush lives in the lambda for the length of the drawing, and DrawFilledPolygon
            // deselects it before it goes.
            CBrush brush(kBrushColor);
            DrawFilledPolygon(dc, kStar, ALTERNATE, brush);
        },
        [](const Target& t) {
            CoverFilledPolygon(t, kStar, false, reference::Ink::Brush::Solid);
        } },
    { "PolygonWinding",
        [](CDC& dc) {
            CBrush brush(kBrushColor);
            DrawFilledPolygon(dc, kStar, WINDING, brush);
        },
        [](const Target& t) { CoverFilledPolygon(t, kStar, true, reference::Ink::Brush::Solid); } },
    { "PolygonHatched",
        [](CDC& dc) {
            CBrush brush(HS_DIAGCROSS, kBrushColor);
            DrawFilledPolygon(dc, kStar, ALTERNATE, brush);
        },
        [](const Target& t) {
            CoverFilledPolygon(t, kStar, false, reference::Ink::Brush::Hatched);
        } },
    { "Comb",
        [](CDC& dc) {
            CBrush brush(kBrushColor);
            DrawFilledPolygon(dc, Comb(), ALTERNATE, brush);
        },
        [](const Target& t) {
            CoverFilledPolygon(t, Comb(), false, reference::Ink::Brush::Solid);
        } },
    { "WideLine", DrawWideLine, CoverWideLine },
    { "WidePolyline", DrawWidePolyline, CoverWidePolyline },
    { "WidePolygon", DrawWidePolygon, CoverWidePolygon },
    { "Rectangle", [](CDC& dc) { DrawBox(dc, false, true); },
        [](const Target& t) { CoverBox(t, false, true); } },
    { "RectangleWithoutPen", [](CDC& dc) { DrawBox(dc, false, false); },
        [](const Target& t) { CoverBox(t, false, false); } },
    { "Ellipse", [](CDC& dc) { DrawBox(dc, true, true); },
        [](const Target& t) { CoverBox(t, true, true); } },
    { "EllipseWithoutPen", [](CDC& dc) { DrawBox(dc, true, false); },
        [](const Target& t) { CoverBox(t, true, false); } },
    { "PaintRgn", DrawPaintRgn, CoverPaintRgn },
    { "FillAndInvertRgn", DrawFillAndInvertRgn, CoverFillAndInvertRgn, false },
};

// ---- Clips ----

struct ClipShape {
    const char* name;
    QRegion region; // empty: no clip
};

// The first two rectangles overlap, the third runs past the right and lower edges (to x = 69 and y
// = 49), and the last one touches the left and lower edges.
QRegion SeveralRects()
{
    return QRegion(QRect(3, 3, 20, 15)) + QRect(15, 10, 30, 8) + QRect(40, 20, 30, 30)
        + QRect(0, 40, 12, 8);
}

// An ellipse breaks up into many narrow rectangles, so lines and fills are cut differently from
// row to row.
QRegion EllipseRegion()
{
    CRgn rgn;
    rgn.CreateEllipticRgn(4, 3, 58, 44);
    return *rgn.GetRegion();
}

const ClipShape kClips[] = {
    { "NoClip", QRegion() },
    { "OneRect", QRegion(10, 8, 40, 32) },
    { "SeveralRects", SeveralRects() },
    { "Ellipse", EllipseRegion() },
};

// Two pointers into the tables above, which are constants of the file and so outlive the test
// parameters.
struct Case {
    const Primitive* primitive;
    const ClipShape* clip;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.primitive->name << " under " << c.clip->name;
}

// Every primitive with every clip: 19 rows by 4 clips give 76 tests, and each one goes through all
// surfaces and mix modes itself.
std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const Primitive& p : kPrimitives)
        for (const ClipShape& c : kClips)
            cases.push_back({ &p, &c });
    return cases;
}

class RasterTable : public ::testing::TestWithParam<Case> { };

// The surfaces drawn on: images of 32 and 24 bits attached to a context,
// and a monochrome bitmap selected into a memory context.
enum class Surface { Rgb32, Rgb888, Bgr888, Mono };

const char* Name(Surface s)
{
    switch (s) {
    case Surface::Rgb32:
        return "RGB32";
    case Surface::Rgb888:
        return "RGB888";
    case Surface::Bgr888:
        return "BGR888";
    // Leaves the switch for the return at the end, so the function returns a value on every path.
    case Surface::Mono:
        break;
    }
    return "monochrome";
}

QImage Start(Surface s)
{
    QImage noise = NoiseImage(kWidth, kHeight, 7);
    if (s == Surface::Rgb888)
        return noise.convertToFormat(QImage::Format_RGB888);
    if (s == Surface::Bgr888)
        return noise.convertToFormat(QImage::Format_BGR888);
    // The noise is reduced to pure black and white, since a bitmap of one bit holds nothing else:
    // a grey of 127 becomes black and 128 white. The image itself keeps its format, and the
    // reference paints on it.
    if (s == Surface::Mono)
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                noise.setPixel(x, y, qGray(noise.pixel(x, y)) > 127 ? kWhite : kBlack);
    return noise;
}

// Draws on a copy, so the caller can use the same start image for the next mix mode and for the
// comparison after drawing twice.
QImage Draw(const Case& c, Surface surface, const QImage& start, int rop2, int times)
{
    QImage image = start;
    CDC dc;
    CBitmap bitmap;
    if (surface == Surface::Mono) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(kWidth, kHeight, 1, 1, nullptr);
        dc.SelectObject(&bitmap);
        // The context draws into the selected bitmap, so the noise is written there through the
        // context's image before anything is drawn.
        QImage* bits = dc.GetImage();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                bits->setPixel(x, y, start.pixel(x, y));
    } else {
        dc.AttachImage(&image);
    }
    dc.SetBkColor(kBackColor);
    CPen pen(PS_SOLID, 1, kPenColor);
    dc.SelectObject(&pen);
    // An empty region in the table stands for no clip. Selected as it is, it would shut out the
    // whole image.
    if (!c.clip->region.isEmpty()) {
        CRgn rgn;
        rgn.CreateFromRegion(c.clip->region);
        dc.SelectClipRgn(&rgn);
    }
    dc.SetROP2(rop2);
    for (int i = 0; i < times; ++i) {
        // The primitives leave stock pens and brushes, a background mode or a fill mode behind.
        // Without the restore, a second round would draw with the black stock pen instead of
        // kPenColor and would not undo the first.
        int saved = dc.SaveDC();
        c.primitive->draw(dc);
        dc.RestoreDC(saved);
    }
    if (surface == Surface::Mono)
        image = dc.GetImage()->copy();
    return image;
}

TEST_P(RasterTable, ContextPaintsWhatTheReferencePaints)
{
    const Case& c = GetParam();
    for (Surface surface : { Surface::Rgb32, Surface::Rgb888, Surface::Bgr888, Surface::Mono }) {
        QImage start = Start(surface);
        // The mix modes are numbered without gaps from R2_BLACK, 1, to R2_WHITE, 16, so the loop
        // reaches them all.
        for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
            SCOPED_TRACE(std::string(Name(surface)) + ", mix mode " + std::to_string(rop2));
            QImage expected = start;
            QRegion clip = c.clip->region.isEmpty() ? QRegion(expected.rect()) : c.clip->region;
            // The target refers to expected, so the cover function paints straight into it. The
            // copy from start makes both sides begin with the same noise.
            c.primitive->cover(Target { expected, clip, rop2, surface == Surface::Mono });
            QImage actual = Draw(c, surface, start, rop2, 1);
            // Difference returns the word "same" for equal images. The ASSERT ends the case at the
            // first mismatch, and the trace names its surface and mix mode.
            ASSERT_EQ(Difference(actual, expected), "same");
            // Mixing a colour in twice with XOR cancels out: 0x0F with 0x3C gives 0x33, and 0x33
            // with 0x3C gives 0x0F again. R2_NOTXORPEN undoes itself likewise. This holds for
            // pixels painted several times too, as long as both rounds are alike.
            if (c.primitive->mixes && (rop2 == R2_XORPEN || rop2 == R2_NOTXORPEN)) {
                EXPECT_EQ(Difference(Draw(c, surface, start, rop2, 2), start), "same")
                    << "drawn twice restores the image";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Primitives, RasterTable, ::testing::ValuesIn(AllCases()),
    [](const ::testing::TestParamInfo<Case>& info) {
        // Gives names such as Ellipse_NoClip, by which a single case can be run.
        return std::string(info.param.primitive->name) + "_" + info.param.clip->name;
    });

} // namespace
