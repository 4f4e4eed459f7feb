// Filled polygons painted straight onto the picture, without a mask, give
// the pixels of the general path: the fill and the thin outline covered in
// one mask and painted once. A table of polygons (convex, crossing itself,
// touching itself, cut at each edge, tiny, one row high, with holes) in both
// fill modes, under clips, inks and surfaces of 32 and 24 bits, all over
// noise.
#include "gdi_test_support.h"
#include "reference_raster.h"
#include "platform/gdi_data.h"
#include "platform/raster.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace gdi_test;

namespace {

// Each test draws one figure twice, once by the route under test and once by a plainer one, and
// compares the results pixel by pixel. The first two hold the scan's mask and the polygon region
// against a reference rasteriser; the others hold direct painting against a mask painted once,
// first at the level of surfaces and then through a device context. Polygons come as rings of
// corners from one table, and the painting tests start both pictures from the same noise, so a
// pixel wrongly touched or wrongly mixed shows.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr COLORREF kPenColor = RGB(200, 30, 90);
constexpr COLORREF kBrushColor = RGB(40, 120, 200);
constexpr COLORREF kBackColor = RGB(250, 240, 10);

using Ring = std::vector<POINT>;

// Rings are stored open: the edge from the last corner back to the first is implied, and code that
// outlines a ring has to add it.
struct PolygonCase {
    std::string name;
    std::vector<Ring> rings;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// bytes.
void PrintTo(const PolygonCase& c, std::ostream* os)
{
    *os << c.name;
}

// A seeded ring of `count` corners anywhere within `area`.
Ring RandomRing(unsigned seed, int count, QRect area)
{
    // The seed fixes the figure, and the braces below evaluate left to right, so x is drawn before
    // y on any compiler. With an area of QRect(-10, -8, 84, 64), x runs from -10 to 73 and y from
    // -8 to 55.
    std::mt19937 random(seed);
    Ring ring;
    for (int i = 0; i < count; ++i)
        ring.push_back({ area.left() + int(random() % unsigned(area.width())),
            area.top() + int(random() % unsigned(area.height())) });
    return ring;
}

std::vector<PolygonCase> Polygons()
{
    // The base comes first, then 15 teeth at x = 2, 6, ... 58, each going from row 3 down to row
    // 36. A row between those is crossed 30 times: by the upright left side and by 29 slanting
    // edges.
    Ring comb { { 61, 44 }, { 2, 44 } };
    for (int x = 2; x + 4 <= 62; x += 4) {
        comb.push_back({ x, 3 });
        comb.push_back({ x + 2, 36 });
    }
    // Teeth slanting both ways and reaching past both sides: rows of far
    // more crossings than most figures have.
    Ring teeth { { 124, 46 }, { -60, 46 } };
    // The masks vary the corners: x is even, so tops lie on rows 1, 3, 5 or 7 and bottoms on 36 or
    // 40. Where x & 3 is 2 the bottom is at x + 3, past the next top at x + 2, so the edge between
    // them leans back. Rows 8 to 35 are crossed 180 times each.
    for (int x = -60; x < 120; x += 2) {
        teeth.push_back({ x, 1 + (x & 7) });
        teeth.push_back({ x + 1 + (x & 3), 40 - (x & 5) });
    }
    // The names become test names, so they must be unique and hold only letters, digits and
    // underscores. The star's centre is wound round twice, so winding fills it and alternate
    // leaves it empty. The two-point ring goes out and back along one line: it encloses nothing,
    // yet still has an outline.
    return {
        { "convex", { { { 20, 4 }, { 44, 6 }, { 58, 24 }, { 40, 43 }, { 12, 40 }, { 5, 20 } } } },
        { "star", { { { 32, 1 }, { 46, 46 }, { 8, 17 }, { 56, 17 }, { 18, 46 } } } },
        // Two triangles meeting at one corner, and a square with a slit
        // whose two sides run along each other.
        { "touching_at_a_corner",
            { { { 5, 5 }, { 30, 24 }, { 5, 43 }, { 58, 5 }, { 30, 24 }, { 58, 43 } } } },
        { "slit",
            { { { 8, 6 }, { 56, 6 }, { 56, 42 }, { 32, 42 }, { 32, 20 }, { 32, 42 }, { 8, 42 } } } },
        { "cut_left", { { { -30, 10 }, { 20, 4 }, { 25, 40 }, { -12, 44 } } } },
        { "cut_right", { { { 40, 3 }, { 90, 20 }, { 75, 45 }, { 45, 30 } } } },
        { "cut_top", { { { 10, -25 }, { 50, -8 }, { 40, 20 }, { 15, 25 } } } },
        { "cut_bottom", { { { 8, 30 }, { 55, 26 }, { 60, 80 }, { 20, 70 } } } },
        { "far_beyond_every_edge",
            { { { -100000, 24 }, { 32, -90000 }, { 120000, 24 }, { 32, 70000 } } } },
        { "tiny", { { { 30, 20 }, { 31, 20 }, { 31, 21 } } } },
        { "two_points", { { { 10, 10 }, { 40, 30 } } } },
        { "one_row", { { { 4, 10 }, { 60, 10 }, { 60, 11 }, { 4, 11 } } } },
        { "upright_box", { { { 6, 4 }, { 50, 4 }, { 50, 40 }, { 6, 40 } } } },
        { "comb", { comb } },
        { "many_teeth", { teeth } },
        // A square with a square hole going the same way round (winding
        // fills it, alternate leaves it), and two rings overlapping.
        { "hole_same_way",
            { { { 4, 4 }, { 60, 4 }, { 60, 44 }, { 4, 44 } },
                { { 20, 14 }, { 44, 14 }, { 44, 34 }, { 20, 34 } } } },
        { "overlapping_rings",
            { { { 4, 4 }, { 40, 4 }, { 40, 30 }, { 4, 30 } },
                { { 60, 44 }, { 24, 44 }, { 24, 16 }, { 60, 16 } } } },
        { "random_many_corners", { RandomRing(11, 40, QRect(-10, -8, 84, 64)) } },
        { "random_rings",
            { RandomRing(5, 7, QRect(0, 0, 64, 48)), RandomRing(6, 9, QRect(10, 5, 50, 40)) } },
    };
}

// Corners keep their whole-number coordinates, and the polygons stay open as the rings are. The
// half-pixel shift used for wide strokes below does not belong here.
std::vector<QPolygonF> PolygonsOf(const PolygonCase& c)
{
    std::vector<QPolygonF> polygons;
    for (const Ring& ring : c.rings) {
        QPolygonF poly;
        for (POINT p : ring)
            poly << QPointF(p.x, p.y);
        polygons.push_back(poly);
    }
    return polygons;
}

// The noise is made with the same arguments on each call, so pictures of one format start out
// equal. Over a flat colour, a stray pixel or a mix with the wrong old value could go unnoticed.
QImage Start(QImage::Format format)
{
    return NoiseImage(kWidth, kHeight, 3).convertToFormat(format);
}

struct ClipShape {
    const char* name;
    QRegion region;
};

std::vector<ClipShape> Clips()
{
    // The region is copied into the table, so it outlives this local CRgn. The ellipse makes spans
    // whose ends change from row to row, while the last of the several rectangles reaches past the
    // picture's right and bottom edges.
    CRgn ellipse;
    ellipse.CreateEllipticRgn(4, 3, 58, 44);
    return {
        { "whole picture", QRegion(0, 0, kWidth, kHeight) },
        { "one rectangle", QRegion(10, 8, 40, 32) },
        { "several rectangles",
            QRegion(QRect(3, 3, 20, 15)) + QRect(15, 10, 30, 8) + QRect(40, 20, 30, 30) },
        { "ellipse", *ellipse.GetRegion() },
    };
}

class PolygonFill : public ::testing::TestWithParam<PolygonCase> { };

// The scan's coverage against the reference rasteriser's, which works out
// every row from every edge afresh.
TEST_P(PolygonFill, ScanCoversThePixelCentresTheReferenceCovers)
{
    const std::vector<QPolygonF> polygons = PolygonsOf(GetParam());
    // The first box holds most figures whole, including parts left of and above the picture; the
    // second, columns 12 to 41 and rows 9 to 33, cuts through many of them.
    for (const QRect& box : { QRect(-70, -30, 210, 110), QRect(12, 9, 30, 25) })
        for (bool winding : { false, true }) {
            SCOPED_TRACE(std::string(winding ? "winding" : "alternate") + ", box "
                + std::to_string(box.width()));
            gdi::Mask mask(box);
            gdi::FillPolygons(mask, polygons, winding);
            reference::Mask expected(box);
            reference::FillPolygons(expected, polygons, winding, reference::kBrush);
            // One byte per pixel of the box, row by row, with 0 for no cover. In the box at (12,
            // 9), 30 wide, pixel (13, 10) has index 1 * 30 + 1 = 31. Subtracting the box's corner
            // matters because the larger box starts at negative coordinates.
            std::vector<std::uint8_t> covered(std::size_t(box.width() * box.height()), 0);
            mask.ForEachRun([&](int y, int first, int last, gdi::Cover cover) {
                for (int x = first; x <= last; ++x)
                    covered[std::size_t((y - box.top()) * box.width() + x - box.left())]
                        = std::uint8_t(cover);
            });
            // The cover value itself is compared, so a pixel covered with the wrong kind counts as
            // well. Counting gives one failure for each box and mode instead of one for each
            // pixel.
            int differ = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (covered[std::size_t((y - box.top()) * box.width() + x - box.left())]
                        != expected.At(x, y))
                        ++differ;
            EXPECT_EQ(differ, 0);
        }
}

// A polygon region, built row by row into bands of equal rows, holds the
// pixels the reference rasteriser covers.
TEST_P(PolygonFill, RegionHoldsThePixelCentresTheReferenceCovers)
{
    const PolygonCase& c = GetParam();
    // PolyPolygon calls take all corners in one array and the length of each ring in another: two
    // rings of four corners give counts { 4, 4 } and eight points.
    std::vector<int> counts;
    std::vector<POINT> points;
    for (const Ring& ring : c.rings) {
        counts.push_back(int(ring.size()));
        points.insert(points.end(), ring.begin(), ring.end());
    }
    const QRect box(-70, -30, 210, 110);
    for (bool winding : { false, true }) {
        SCOPED_TRACE(winding ? "winding" : "alternate");
        CRgn rgn;
        ASSERT_TRUE(rgn.CreatePolyPolygonRgn(
            points.data(), counts.data(), int(counts.size()), winding ? WINDING : ALTERNATE));
        reference::Mask expected(box);
        reference::FillPolygons(expected, PolygonsOf(c), winding, reference::kBrush);
        // The reference knows only the pixels of its box, while a region has no such bound and the
        // largest figure runs far past it, so the region is cut to the box first.
        const QRegion region = *rgn.GetRegion() & box;
        int differ = 0;
        // A region only says in or out, so here any cover in the reference counts as in.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (region.contains(QPoint(x, y)) != (expected.At(x, y) != 0))
                    ++differ;
        EXPECT_EQ(differ, 0);
    }
}

// The fill alone, in any mix (one that reads the picture too) and within a
// box that cuts the polygon at each side, against a mask of it painted.
TEST_P(PolygonFill, PaintedFillEqualsItsMaskPainted)
{
    const std::vector<QPolygonF> polygons = PolygonsOf(GetParam());
    // No style is set here, so the solid brush relies on the default of BrushData. Both brushes
    // are held by pointer in the table below and must outlive the loops.
    gdi::BrushData solid;
    solid.color = kBrushColor;
    gdi::BrushData hatched;
    hatched.style = BS_HATCHED;
    hatched.color = kBrushColor;
    hatched.hatch = HS_DIAGCROSS;
    struct InkCase {
        const char* name;
        int rop2;
        const gdi::BrushData* brush;
        bool opaque;
    };
    // XOR and merge combine with the pixel already there, so painting one twice or out of turn can
    // change the result. The opaque flag decides whether the gaps of a hatch take the background
    // colour or leave the picture showing.
    const InkCase inks[] = { { "solid copy", R2_COPYPEN, &solid, false },
        { "solid xor", R2_XORPEN, &solid, false },
        { "hatched opaque", R2_COPYPEN, &hatched, true },
        { "hatched transparent merge", R2_MERGEPEN, &hatched, false } };
    // The smaller box must limit the direct painting just as it limits the mask, independently of
    // the clip.
    const QRect boxes[] = { QRect(0, 0, kWidth, kHeight), QRect(12, 9, 30, 25) };
    for (QImage::Format format : { QImage::Format_RGB32, QImage::Format_RGB888 })
        for (const ClipShape& clip : Clips())
            for (const InkCase& inkCase : inks)
                for (const QRect& box : boxes)
                    for (bool winding : { false, true }) {
                        // The trace names the whole combination. It is needed because 128 of them
                        // run for each polygon and the assertion at the end stops at the first
                        // that differs.
                        SCOPED_TRACE(std::string(clip.name) + ", " + inkCase.name + ", box "
                            + std::to_string(box.width()) + (winding ? ", winding" : ", alternate")
                            + (format == QImage::Format_RGB32 ? ", 32 bits" : ", 24 bits"));
                        gdi::Ink ink;
                        ink.rop2 = inkCase.rop2;
                        ink.pen = kPenColor;
                        ink.background = kBackColor;
                        ink.opaque = inkCase.opaque;
                        ink.brush = inkCase.brush;
                        const gdi::ClipSpans spans(clip.region);
                        // A copied QImage shares its pixels until one side is written to, so both
                        // start equal and then go separate ways.
                        QImage expected = Start(format), actual = expected;
                        gdi::Mask mask(box);
                        // The expected picture takes the long way: cover first, then one painting
                        // through the clip. The call on the actual surface gets the same polygons,
                        // box, spans and ink but no mask.
                        gdi::FillPolygons(mask, polygons, winding);
                        gdi::Surface expectedSurface = gdi::SurfaceOf(expected);
                        gdi::Paint(expectedSurface, mask, spans, ink);
                        gdi::Surface actualSurface = gdi::SurfaceOf(actual);
                        gdi::PaintPolygons(actualSurface, polygons, winding, box, spans, ink);
                        ASSERT_EQ(Difference(actual, expected), "same");
                    }
}

// Through the device context: where the polygon goes straight onto the
// picture (no pen, or a thin pen of pen pixels alone in a mix that does not
// read the picture) and where it keeps the mask (a dashed pen with opaque
// gaps, a mix that reads the picture), the pixels are those of the fill and
// the outline in one mask over the whole picture, painted once.
TEST_P(PolygonFill, ContextPaintsWhatOneMaskOfFillAndOutlinePaints)
{
    const PolygonCase& c = GetParam();
    const std::vector<QPolygonF> polygons = PolygonsOf(c);
    struct PenCase {
        const char* name;
        // The value -1 is a marker of this test and not a pen style, so it must never reach CPen.
        int style; // -1: none
        int bkMode;
        int width = 1;
    };
    // The background mode goes with the pen because it decides what happens in the gaps between
    // dashes. It also applies to hatched brushes, so those are tried with clear and with filled
    // gaps too.
    const PenCase pens[] = { { "solid pen", PS_SOLID, OPAQUE }, { "no pen", -1, OPAQUE },
        { "dashes with clear gaps", PS_DASH, TRANSPARENT },
        { "dashes with opaque gaps", PS_DASH, OPAQUE }, { "wide pen", PS_SOLID, OPAQUE, 5 } };
    struct BrushCase {
        const char* name;
        int hatch; // -1: solid
    };
    const BrushCase brushes[] = { { "solid brush", -1 }, { "hatched brush", HS_DIAGCROSS } };
    std::vector<int> counts;
    std::vector<POINT> points;
    for (const Ring& ring : c.rings) {
        counts.push_back(int(ring.size()));
        points.insert(points.end(), ring.begin(), ring.end());
    }
    // For each polygon 640 combinations run. Of the four mixes only XOR reads the picture; the
    // other three work out the new pixel from the ink alone.
    for (QImage::Format format : { QImage::Format_RGB32, QImage::Format_RGB888 })
        for (const ClipShape& clip : Clips())
            for (const PenCase& penCase : pens)
                for (const BrushCase& brushCase : brushes)
                    for (int rop2 : { R2_COPYPEN, R2_NOTCOPYPEN, R2_WHITE, R2_XORPEN })
                        for (bool winding : { false, true }) {
                            SCOPED_TRACE(std::string(clip.name) + ", " + penCase.name + ", "
                                + brushCase.name + ", mix " + std::to_string(rop2)
                                + (winding ? ", winding" : ", alternate")
                                + (format == QImage::Format_RGB32 ? ", 32 bits" : ", 24 bits"));
                            QImage actual = Start(format), expected = actual;
                            {
                                // The context lives in a scope of its own, so it is gone before
                                // the picture is compared. The pen, brush and region are declared
                                // after it and are therefore destroyed before it.
                                CDC dc;
                                dc.AttachImage(&actual);
                                dc.SetBkColor(kBackColor);
                                dc.SetBkMode(penCase.bkMode);
                                // With no pen wanted, this one is still built, as a solid pen, but
                                // never selected; the stock null pen takes its place.
                                CPen pen(penCase.style < 0 ? PS_SOLID : penCase.style, penCase.width,
                                    kPenColor);
                                if (penCase.style < 0)
                                    dc.SelectStockObject(NULL_PEN);
                                else
                                    dc.SelectObject(&pen);
                                CBrush brush;
                                if (brushCase.hatch < 0)
                                    brush.CreateSolidBrush(kBrushColor);
                                else
                                    brush.CreateHatchBrush(brushCase.hatch, kBrushColor);
                                dc.SelectObject(&brush);
                                CRgn rgn;
                                rgn.CreateFromRegion(clip.region);
                                dc.SelectClipRgn(&rgn);
                                dc.SetROP2(rop2);
                                dc.SetPolyFillMode(winding ? WINDING : ALTERNATE);
                                dc.PolyPolygon(points.data(), counts.data(), int(counts.size()));
                                // The stock objects replace the local pen and brush, so that the
                                // context no longer has them selected when they are destroyed at
                                // the end of the scope.
                                dc.SelectStockObject(BLACK_PEN);
                                dc.SelectStockObject(WHITE_BRUSH);
                            }
                            gdi::BrushData brushData;
                            brushData.color = kBrushColor;
                            if (brushCase.hatch >= 0) {
                                brushData.style = BS_HATCHED;
                                brushData.hatch = brushCase.hatch;
                            }
                            // The mask spans the whole picture and knows nothing of the clip,
                            // which comes in only when it is painted. Fill and outline both go
                            // into it before any pixel is touched.
                            gdi::Mask mask(expected.rect());
                            gdi::FillPolygons(mask, polygons, winding);
                            // Width is tested first because the wide pen is solid as well and
                            // would otherwise be plotted as a thin line.
                            if (penCase.width > 1)
                                for (const Ring& ring : c.rings) {
                                    // A stroke is laid around the centres of pixels, so each
                                    // corner moves by half a pixel: (20, 4) becomes (20.5, 4.5).
                                    // The fill above takes the corners unshifted.
                                    QPainterPath path(QPointF(ring[0].x + 0.5, ring[0].y + 0.5));
                                    for (std::size_t i = 1; i < ring.size(); ++i)
                                        path.lineTo(ring[i].x + 0.5, ring[i].y + 0.5);
                                    // Closing the subpath adds the last edge and joins it to the
                                    // first; a plain line back to the start would leave two loose
                                    // ends there.
                                    path.closeSubpath();
                                    gdi::WideStroke stroke;
                                    stroke.width = penCase.width;
                                    gdi::StrokePath(mask, path, stroke);
                                }
                            else if (penCase.style >= 0)
                                for (const Ring& ring : c.rings) {
                                    // One style serves all edges of a ring and each ring gets a
                                    // new one, so whatever it carries from edge to edge goes round
                                    // the ring and not into the next.
                                    gdi::LineStyle style;
                                    if (penCase.style == PS_DASH)
                                        style.dashes = { 18, 6 };
                                    // This has to follow the context's background mode, or the two
                                    // pictures would differ in the gaps of the dashed pens.
                                    style.opaqueGaps = penCase.bkMode == OPAQUE;
                                    for (std::size_t i = 0; i < ring.size(); ++i) {
                                        // The remainder closes the ring: four corners give the
                                        // edges 0-1, 1-2, 2-3 and 3-0, and two corners give the
                                        // same line there and back.
                                        const POINT a = ring[i], b = ring[(i + 1) % ring.size()];
                                        gdi::PlotLine(
                                            mask, QPoint(a.x, a.y), QPoint(b.x, b.y), style);
                                    }
                                }
                            gdi::Ink ink;
                            ink.rop2 = rop2;
                            ink.pen = kPenColor;
                            ink.background = kBackColor;
                            // Set for solid pens as well, since the gaps of a hatched brush depend
                            // on it too.
                            ink.opaque = penCase.bkMode == OPAQUE;
                            ink.brush = &brushData;
                            gdi::Surface surface = gdi::SurfaceOf(expected);
                            // One painting for both parts is what makes XOR come out right: a
                            // pixel d under fill b and outline p must end as d ^ p. Painting the
                            // fill and then the outline would leave d ^ b ^ p.
                            gdi::Paint(surface, mask, gdi::ClipSpans(clip.region), ink);
                            ASSERT_EQ(Difference(actual, expected), "same");
                        }
}

// Thin lines plotted straight onto the picture (solid lines inside a clip
// of one rectangle are stored without a test per pixel) against the same
// lines covered in a mask and painted: every octant, the axes and
// diagonals, lines of no length to two pixels, lines along the clip's
// edges and lines with an end outside it, with and without their last
// pixel, in mixes that read the picture and ones that do not.
TEST(LinePlotter, PlottedLinesEqualTheirMaskPainted)
{
    struct Segment {
        QPoint a, b;
    };
    std::vector<Segment> segments;
    // Offsets of 20 from here reach columns 12 and 52 and rows 4 and 44. That is inside the
    // picture but past the smaller clip, which ends at column 49 and row 39, so the same lines are
    // tried both whole and cut.
    const QPoint centre(32, 24);
    for (QPoint e : { QPoint(20, 0), QPoint(20, 7), QPoint(20, 20), QPoint(7, 20), QPoint(0, 20),
             QPoint(-7, 20), QPoint(-20, 20), QPoint(-20, 7), QPoint(-20, 0), QPoint(-20, -7),
             QPoint(-20, -20), QPoint(-7, -20), QPoint(0, -20), QPoint(7, -20), QPoint(20, -20),
             QPoint(20, -7), QPoint(13, 4), QPoint(-5, 17), QPoint(0, 0), QPoint(1, 0),
             QPoint(0, 1), QPoint(-1, -1), QPoint(2, 1), QPoint(-1, 2) })
        segments.push_back({ centre, centre + e });
    // These are the rectangles of the first two clips. QRect's corners are the last pixels inside,
    // (49, 8) at the top right of the second, so the lines follow the outermost rows that may
    // still be drawn, in both directions, and the diagonals end exactly in the corners.
    for (const QRect& r : { QRect(0, 0, kWidth, kHeight), QRect(10, 8, 40, 32) }) {
        segments.push_back({ r.topLeft(), r.topRight() });
        segments.push_back({ r.bottomRight(), r.bottomLeft() });
        segments.push_back({ r.topLeft(), r.bottomRight() });
        segments.push_back({ r.bottomLeft(), r.topRight() });
    }
    // The first line has both ends outside the picture, the second only its far end.
    segments.push_back({ QPoint(-30, -10), QPoint(80, 50) });
    segments.push_back({ QPoint(5, 30), QPoint(70, 12) });
    const QRegion clips[] = { QRegion(0, 0, kWidth, kHeight), QRegion(10, 8, 40, 32),
        QRegion(QRect(3, 3, 20, 15)) + QRect(15, 10, 30, 8) + QRect(40, 20, 30, 30) };
    // The 34 segments run under 3 clips, 4 mixes and both treatments of the last pixel, 816 pairs
    // of pictures in all.
    for (std::size_t k = 0; k < std::size(clips); ++k)
        for (int rop2 : { R2_COPYPEN, R2_BLACK, R2_NOTCOPYPEN, R2_XORPEN })
            for (bool includeEnd : { false, true })
                for (const Segment& s : segments) {
                    SCOPED_TRACE("clip " + std::to_string(k) + ", mix " + std::to_string(rop2)
                        + (includeEnd ? ", with" : ", without") + " the last pixel, ("
                        + std::to_string(s.a.x()) + ", " + std::to_string(s.a.y()) + ") to ("
                        + std::to_string(s.b.x()) + ", " + std::to_string(s.b.y()) + ")");
                    // No brush is set: a line takes its colour from the pen alone.
                    gdi::Ink ink;
                    ink.rop2 = rop2;
                    ink.pen = kPenColor;
                    const gdi::ClipSpans clip(clips[k]);
                    QImage expected = Start(QImage::Format_RGB32), actual = expected;
                    gdi::Mask mask(expected.rect());
                    // Each side gets its own default style, so neither line starts from anything
                    // the other left behind.
                    gdi::LineStyle maskStyle;
                    gdi::PlotLine(mask, s.a, s.b, maskStyle, includeEnd);
                    gdi::Surface expectedSurface = gdi::SurfaceOf(expected);
                    gdi::Paint(expectedSurface, mask, clip, ink);
                    gdi::Surface actualSurface = gdi::SurfaceOf(actual);
                    gdi::LinePlotter plotter(actualSurface, clip, ink);
                    gdi::LineStyle style;
                    // The pictures are compared while the plotter is still alive, so the line's
                    // pixels have to be in place when this call returns.
                    plotter.Plot(s.a, s.b, style, includeEnd);
                    ASSERT_EQ(Difference(actual, expected), "same");
                }
}

// Each of the four PolygonFill tests runs once for each polygon, with the polygon's name at the
// end of the test's name, so a single figure can be picked out with a filter.
INSTANTIATE_TEST_SUITE_P(Shapes, PolygonFill, ::testing::ValuesIn(Polygons()),
    [](const ::testing::TestParamInfo<PolygonCase>& info) { return info.param.name; });

} // namespace
