// The glyph outline renderer: the characters of a text, from the TrueType
// outlines of its font at an em of 1000, laid along a pen and mapped
// bilinearly into the four corners of the text, then drawn, added to the
// entity's region or saved as entities, one character at a time.
#include "text/kd_text.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/glyph_outline.h"
#include "render/bezier.h"
#include "render/effects.h"
#include "render/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

namespace {

constexpr UINT kCapitalH = 'H';

// TrueType leaves out the on-curve point between two consecutive control points, and this halfway
// point restores it. It also supplies the inner points of straight segments. The result lies at z
// 0.
CPoint3D Mid(const CPoint3D& a, const CPoint3D& b)
{
    return CPoint3D((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
}

// The eight coefficients FitBilinear writes: c[0] to c[3] give x and c[4] to c[7] give y, in the
// order u, v, u*v, constant. Until they are filled, the map sends every point to the origin.
struct BilinearMap {
    double c[8] = {};
    CPoint3D operator()(double u, double v) const
    {
        return CPoint3D(c[0] * u + c[1] * v + c[2] * u * v + c[3],
            c[4] * u + c[5] * v + c[6] * u * v + c[7], 0);
    }
};

// Reads a 16.16 point from an outline buffer.
POINTFX ReadPoint(const unsigned char* p)
{
    POINTFX point;
    // Copied instead of cast, because a record can start at an offset in the byte buffer that does
    // not suit the alignment of POINTFX.
    std::memcpy(&point, p, sizeof point);
    return point;
}

// Which of the text's own fields an output changes for one character: they
// are put back after it (the line type stays as the output left it).
struct TemplateFields {
    BYTE type;
    BYTE fill;
    float thickness;
    short count;
    // Takes the snapshot on construction, so it has to be built before the first output call that
    // may change the fields.
    explicit TemplateFields(const CTextEntity& t)
        : type(t.GetTypeCode())
        , fill(t.GetFillKind())
        , thickness(t.GetLineThickness())
        , count(t.GetPointCount())
    {
    }
    // Can be called any number of times: the snapshot itself does not change, so one object serves
    // all characters of a text.
    void Restore(CTextEntity& t) const
    {
        t.SetTypeCode(type);
        t.SetFillKind(fill);
        t.SetLineThickness(thickness);
        t.SetPointCount(count);
    }
};

} // namespace

// Raises a quadratic segment to the cubic with the same curve, writing three points to out: both
// controls and the end. The start p0 is not repeated, since in a contour it is already the last
// point stored. With x of 0, 3 and 0 the controls get x 2 and 2 and the end 0. Returns the number
// of points written.
int QuadToCubic(const CPoint3D& p0, const CPoint3D& p1, const CPoint3D& p2, CPoint3D* out)
{
    out[0] = CPoint3D(p0.x / 3 + 2 * p1.x / 3, p0.y / 3 + 2 * p1.y / 3, p0.z / 3 + 2 * p1.z / 3);
    out[1] = CPoint3D(2 * p1.x / 3 + p2.x / 3, 2 * p1.y / 3 + p2.y / 3, 2 * p1.z / 3 + p2.z / 3);
    out[2] = p2;
    return 3;
}

// Finds the bilinear map from the rectangle at source[0], with its width taken from source[1] and
// its height from source[2], onto four destination corners. The rectangle must be parallel to the
// axes, as the other coordinates of those two points are not read. Returns 0 and leaves the
// coefficients untouched when the rectangle has next to no area, because the formulas divide by
// it; otherwise returns 1.
int CKdText::FitBilinear(const CPoint3D* source, const CPoint3D* destination, double* coefficients)
{
    const double x0 = source[0].x;
    const double y0 = source[0].y;
    const double w = source[1].x - source[0].x;
    const double h = source[2].y - source[0].y;
    if (std::fabs(w * h) < 0.00001)
        return 0;
    // Source corners 0, 1, 2, 3 (counter-clockwise) go to the destination's
    // baseline start, baseline end, top above the end and top above the
    // start.
    const double dx[4] = { destination[0].x, destination[1].x, destination[3].x, destination[2].x };
    const double dy[4] = { destination[0].y, destination[1].y, destination[3].y, destination[2].y };
    const double* d[2] = { dx, dy };
    for (int row = 0; row < 2; ++row) {
        const double c0 = d[row][0];
        const double a = d[row][1] - c0;
        const double b = d[row][3] - c0;
        // How far the corner above the end departs from a parallelogram. For one it is 0, the u*v
        // term vanishes and the map is affine.
        const double c = c0 - d[row][1] - d[row][3] + d[row][2];
        const double wh = w * h;
        // The form c0 + a*s + b*t + c*s*t, with s = (u - x0) / w and t = (v - y0) / h, multiplied
        // out into powers of u and v. For a 10 by 5 source at the origin and destination x of 0,
        // 20, 4 and 14, a is 20, b is 4 and c is -10. The coefficients are then 2, 0.8, -0.2 and
        // 0, and u = 10, v = 5 gives 20 + 4 - 10 = 14, the corner above the end.
        coefficients[row * 4 + 0] = a / w - c * y0 / wh;
        coefficients[row * 4 + 1] = b / h - c * x0 / wh;
        coefficients[row * 4 + 2] = c / wh;
        coefficients[row * 4 + 3] = c0 - a * x0 / w - b * y0 / h + c * x0 * y0 / wh;
    }
    return 1;
}

// Completes the baseline in corners[0] and corners[1] and sets the pen and direction that the
// rendering starts from. Returns 0 when the text is to be laid out. Returns 1 when it is too short
// on the device, and corners then holds a closed ring of five points, so the array needs room for
// five.
int CKdText::PrepareBaseline(CDC* dc, CPoint3D* corners, int count)
{
    m_logFont.lfHeight = -kEmHeight;
    m_logFont.lfWeight = m_bBold ? 700 : 400;
    m_logFont.lfItalic = BYTE(m_bItalic ? 1 : 0);
    const int length = int(std::strlen(m_szText));
    double cx = 0;
    double cy = 0;
    if (dc) {
        CFont font;
        if (font.CreateFontIndirect(&m_logFont)) {
            CFont* old = dc->SelectObject(&font);
            const CSize extent = dc->GetTextExtent(m_szText, length);
            // The old font goes back before the local one is destroyed at the end of the block,
            // since GDI must not lose a font that is still selected.
            dc->SelectObject(old);
            cx = extent.cx;
            cy = extent.cy;
        }
    }
    // No context, no font or an extent of 0: the extent of a plain font.
    if (cx <= 0 || cy <= 0) {
        // Each byte counts as 20 wide and 20 high, so five characters of one byte measure 100 by
        // 20. An empty text still has cx 0, which the divisions further down allow for; cy is
        // above 0 from here on.
        cx = 20.0 * length;
        cy = 20.0;
    }
    const double scale = m_dHeight / cy;
    double dx = 0, dy = 0, baseline = 0;
    PointDelta2D(corners[0], corners[1], &dx, &dy, &baseline);
    m_dWidth = baseline;
    // Without a baseline of its own the text takes its measured width, scaled to the text height
    // and turned by the angle. With three or more points the given point is where the text ends,
    // with fewer it is the middle. For a width of 100 at angle 0 and a point at x = 100, the
    // baseline runs from 0 to 100 or from 50 to 150.
    if (baseline <= 0.001) {
        const double along = cx * scale;
        const CPoint3D step(along * std::cos(m_dAngle), along * std::sin(m_dAngle), 0);
        if (count >= 3) {
            corners[1] = corners[0];
            corners[0].x -= step.x;
            corners[0].y -= step.y;
        } else {
            corners[0].x -= step.x / 2;
            corners[0].y -= step.y / 2;
            corners[1] = CPoint3D(corners[0].x + step.x, corners[0].y + step.y, corners[0].z);
        }
        // The baseline has just been replaced, so its length is taken again for the scale and the
        // direction below.
        PointDelta2D(corners[0], corners[1], &dx, &dy, &baseline);
    }
    m_dUnitsPerGdi = cx > 0 ? baseline / cx : 0.0;
    CPoint3D device[2];
    ViewPortOf(m_pView).WorldToDevice(corners, device, 2);
    const double deviceLength = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);
    // A text laid flat for a patch is not shown at its own size.
    if (!m_bPatchMode && deviceLength <= 2.0 && deviceLength / std::max(length, 1) <= 2.0) {
        // Corners 2 and 3 lie above the start and above the end, an order that would cross itself
        // as a polygon. Swapped, and with the first corner repeated, the five points go once round
        // the text.
        std::swap(corners[2], corners[3]);
        corners[4] = corners[0];
        return 1;
    }
    m_ptPen = corners[0];
    // A unit vector along the baseline; one of zero length, as an empty text can have, counts as
    // horizontal.
    m_dBaseDirX = baseline > 0 ? (corners[1].x - corners[0].x) / baseline : 1.0;
    m_dBaseDirY = baseline > 0 ? (corners[1].y - corners[0].y) / baseline : 0.0;
    return 0;
}

namespace {

// A wireframe joins its two outlines where the outline turns by more than
// this and less than a half turn less this.
constexpr double kCornerTurn = 10.0 * std::numbers::pi / 180.0;

// Steps a curved segment (one quadratic piece of a glyph) is flattened in:
// 12 on the screen, 3 for outlines saved as entities, 24 on a printer's
// page whatever else holds.
int CurveSteps(const CDC* dc, bool savingOutlines)
{
    if (dc && dc->IsPrinting())
        return 24;
    return savingOutlines ? 3 : 12;
}

// Closed cubic contours (a start point and three points a segment) as
// polylines: straight segments as they are, curved ones in `curveSteps`.
void FlattenContours(const std::vector<CPoint3D>& contours, const std::vector<int>& sizes,
    std::vector<CPoint3D>& flat, std::vector<int>& counts, int curveSteps)
{
    std::size_t from = 0;
    for (const int size : sizes) {
        // A size that is not positive or runs past the points ends the work, keeping the contours
        // already flattened.
        if (size <= 0 || from + std::size_t(size) > contours.size())
            break;
        const CPoint3D* c = contours.data() + from;
        const std::size_t first = flat.size();
        flat.push_back(c[0]);
        for (int i = 0; i + 3 < size; i += 3) {
            const CPoint3D& a = c[i];
            const CPoint3D& b = c[i + 1];
            const CPoint3D& cc = c[i + 2];
            const CPoint3D& d = c[i + 3];
            // Off the chord by less than a thousandth of it: a line.
            const double chord = std::hypot(d.x - a.x, d.y - a.y);
            // The distance of a control point from the chord. When the segment ends where it began
            // there is no chord to measure from, so the distance from its start is used; the limit
            // is then 0 and a loop is still treated as a curve.
            auto off = [&](const CPoint3D& p) {
                return chord > 0
                    ? std::fabs((d.x - a.x) * (p.y - a.y) - (d.y - a.y) * (p.x - a.x)) / chord
                    : std::hypot(p.x - a.x, p.y - a.y);
            };
            // Lines stored as cubics have their controls on the chord and pass here. On a chord of
            // 100, a control 0.05 away is within the limit of 0.1 and still gives a line.
            const bool straight = off(b) <= chord * 1e-3 && off(cc) <= chord * 1e-3;
            const int steps = straight ? 1 : curveSteps;
            // Starts at 1 because the segment's first point is already the last one in flat; the
            // last step has t = 1 and lands on d. A contour of four curves in 12 steps thus gives
            // 1 + 48 points.
            for (int k = 1; k <= steps; ++k) {
                const double t = double(k) / steps;
                const double u = 1 - t;
                flat.emplace_back(
                    u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * cc.x + t * t * t * d.x,
                    u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * cc.y + t * t * t * d.y,
                    a.z);
            }
        }
        counts.push_back(int(flat.size() - first));
        from += std::size_t(size);
    }
}

} // namespace

// Checks the context and the effect kind before flattening, so a text without an effect does not
// pay for it. Flattening uses the same step count as the character's other outputs.
void CKdText::DrawGlyphEffect(
    CDC* dc, CViewPort* view, const std::vector<CPoint3D>& contours, const std::vector<int>& sizes)
{
    const int kind = m_textEntity.Get3DEffect();
    if (!dc || kind < 1 || kind > 4)
        return;
    std::vector<CPoint3D> flat;
    std::vector<int> counts;
    FlattenContours(contours, sizes, flat, counts, CurveSteps(dc, m_bSaveAsVector && m_bSaveMode));
    DrawFlatGlyphEffect(dc, view, flat, counts);
}

// Paints the 3D effect of one character from its flattened contours: kind 4 a grey copy, 3 a
// gradient, 2 a solid body and 1 a wireframe. Kinds 2 and 3 move one region when the effect matrix
// merely shifts the glyph, and otherwise paint interpolated polygons.
void CKdText::DrawFlatGlyphEffect(
    CDC* dc, CViewPort* view, const std::vector<CPoint3D>& flat, const std::vector<int>& counts)
{
    const int kind = m_textEntity.Get3DEffect();
    if (!dc || kind < 1 || kind > 4 || counts.empty())
        return;
    const auto& m = m_matEffect;
    // Takes a world point to its place in the far copy through the first two rows of the effect
    // matrix. The result is flat, at z 0.
    auto far = [&m](const CPoint3D& p) {
        return CPoint3D(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3], 0.0);
    };
    const CAppContext& app = GetAppContext();
    // The paper colour overrides everything, then the selection colour of a marked text, and only
    // then the colour asked for.
    auto paint = [&](COLORREF colour) {
        return m_nPaperColor ? app.GetPaperColor()
            : (m_textEntity.GetMark() & 1) ? app.GetSelectionColor()
                                           : colour;
    };
    // The whole glyph (its holes open) as a device region, moved or not.
    auto glyphRegion = [&](CRgn& region, bool moved) {
        std::vector<CPoint3D> copy(flat);
        if (moved)
            std::transform(flat.begin(), flat.end(), copy.begin(), far);
        std::vector<POINT> device(copy.size());
        ViewPortOf(view).WorldToDevicePoints(copy.data(), device.data(), int(copy.size()));
        return !counts.empty()
            && region.CreatePolyPolygonRgn(
                device.data(), counts.data(), int(counts.size()), ALTERNATE);
    };
    if (kind == 4) {
        // The grey copy of the whole glyph.
        CRgn region;
        if (!glyphRegion(region, true))
            return;
        CBrush brush(paint(COLORREF(kShadowGrey)));
        dc->FillRgn(&region, &brush);
        return;
    }
    // An exact test: a matrix even slightly off a pure shift takes the general path further down,
    // which handles it too.
    const bool translation = m[0][0] == 1.0 && m[1][1] == 1.0 && m[0][1] == 0.0 && m[1][0] == 0.0;
    if (kind == 3 && translation) {
        // A gradient pushed straight away: the whole glyph painted at each
        // band of the sweep, from its far copy toward it. Each pixel takes
        // the colour of the last band its glyph covered, as the sweep of the
        // outline alone gives it, without the gaps the sweep leaves where
        // the outline runs along the offset.
        CRgn region;
        if (!glyphRegion(region, true))
            return;
        // Under a pure shift all points move alike, so the first point and its far copy are enough
        // to give the offset in pixels.
        CPoint3D ends[2] = { flat.front(), far(flat.front()) };
        POINT device[2];
        ViewPortOf(view).WorldToDevicePoints(ends, device, 2);
        POINT at { 0, 0 };
        for (const GradientEffectBand& band : GradientEffectSweep(device[0].x - device[1].x,
                 device[0].y - device[1].y, paint(m_textEntity.Get3DEffectColor(0)),
                 paint(m_textEntity.Get3DEffectColor(1)), nullptr)) {
            // OffsetRgn moves relative to where the region is, while the bands count from the far
            // copy, so the difference is applied. From (2, 1) to a band at (5, 3) the region moves
            // by (3, 2).
            region.OffsetRgn(band.dx - at.x, band.dy - at.y);
            at = POINT { band.dx, band.dy };
            CBrush brush(band.colour);
            dc->FillRgn(&region, &brush);
        }
        return;
    }
    if (kind == 2 && translation) {
        // A solid effect pushed straight away is the glyph swept along its
        // offset: painted a device pixel apart, from the far end to the glyph.
        CRgn region;
        if (!glyphRegion(region, false))
            return;
        CPoint3D ends[2] = { CPoint3D(0, 0, 0), CPoint3D(m[0][3], m[1][3], 0) };
        CPoint3D device[2];
        ViewPortOf(view).WorldToDevice(ends, device, 2);
        const double dx = device[1].x - device[0].x;
        const double dy = device[1].y - device[0].y;
        // The longer axis sets the count, so no step exceeds a pixel on either axis before
        // rounding. An offset of (-3.4, 2) takes 4 steps, from (-3, 2) to (-1, 1). An offset of 0
        // gives no steps, and nothing is painted.
        const int steps = int(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
        CBrush brush(paint(m_textEntity.Get3DEffectColor(0)));
        POINT at { 0, 0 };
        for (int k = steps; k >= 1; --k) {
            // Each position is computed from the full offset and not added up, so rounding errors
            // do not build up along the way.
            const POINT next { int(std::lround(dx * k / steps)), int(std::lround(dy * k / steps)) };
            region.OffsetRgn(next.x - at.x, next.y - at.y);
            at = next;
            dc->FillRgn(&region, &brush);
        }
        return;
    }
    if (kind == 2 || kind == 3) {
        // The far copy smaller than the glyph (perspective): the whole glyph
        // painted at each step of its way from the copy toward it, moved and
        // shrunk in proportion, no point going more than a device pixel a
        // step; solid in the first colour, or a gradient's band colours.
        std::vector<CPoint3D> moved(flat.size());
        std::transform(flat.begin(), flat.end(), moved.begin(), far);
        std::vector<CPoint3D> near(flat.size());
        std::vector<CPoint3D> away(flat.size());
        ViewPortOf(view).WorldToDevice(flat.data(), near.data(), int(flat.size()));
        ViewPortOf(view).WorldToDevice(moved.data(), away.data(), int(flat.size()));
        double reach = 0;
        // The largest movement of any point along either device axis. It decides the number of
        // steps; with 0 the loop below does not run and never divides by it.
        for (std::size_t i = 0; i < flat.size(); ++i)
            reach = std::max(
                { reach, std::fabs(away[i].x - near[i].x), std::fabs(away[i].y - near[i].y) });
        const int steps = int(std::ceil(reach));
        const COLORREF first = paint(m_textEntity.Get3DEffectColor(0));
        const std::vector<GradientEffectBand> bands = kind == 3
            ? GradientEffectSweep(steps, 0, first, paint(m_textEntity.Get3DEffectColor(1)), nullptr)
            : std::vector<GradientEffectBand>();
        // Painted as polygons: a region a step would cost several times more.
        std::vector<POINT> device(flat.size());
        // Without a pen PolyPolygon paints the interior alone; an outline at each step would
        // thicken the body.
        CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
        // Alternate filling keeps the holes of the glyph open, as the regions above do.
        const int oldMode = dc->SetPolyFillMode(ALTERNATE);
        for (int k = steps; k >= 1; --k) {
            const double t = double(k) / steps;
            for (std::size_t i = 0; i < flat.size(); ++i)
                device[i] = POINT { int(std::lround(near[i].x + t * (away[i].x - near[i].x))),
                    int(std::lround(near[i].y + t * (away[i].y - near[i].y))) };
            // The bands start at the far copy, where k equals steps, so band 0 belongs to the
            // first polygon painted. A step beyond the last band takes the first colour.
            const std::size_t band = std::size_t(steps - k);
            CBrush brush(kind == 3 && band < bands.size() ? bands[band].colour : first);
            CBrush* oldBrush = dc->SelectObject(&brush);
            dc->PolyPolygon(device.data(), counts.data(), int(counts.size()));
            // The brush is destroyed at the end of each round, so it must be out of the context by
            // then.
            dc->SelectObject(oldBrush);
        }
        dc->SetPolyFillMode(oldMode);
        dc->SelectObject(oldPen);
        return;
    }
    // The wireframe: both outlines, joined where the outline turns.
    std::vector<CPoint3D> points;
    std::size_t from = 0;
    for (const int n : counts) {
        if (n < 1 || from + std::size_t(n) > flat.size())
            break;
        const CPoint3D* outline = flat.data() + from;
        from += std::size_t(n);
        // Too few points for an outline; from has already moved past them, so the next contour is
        // still read from its own start.
        if (n < 3)
            continue;
        points.assign(outline, outline + n);
        DrawPolyline(dc, view, points.data(), n);
        for (CPoint3D& p : points)
            p = far(p);
        DrawPolyline(dc, view, points.data(), n);
        for (int i = 0; i + 1 < n; ++i) {
            // The contour is closed with its last point equal to its first. The neighbour before
            // point 0 is therefore n - 2, as n - 1 would be the same point and give no direction.
            const CPoint3D& a = outline[i > 0 ? i - 1 : n - 2];
            const CPoint3D& b = outline[i];
            const CPoint3D& c = outline[i + 1];
            // The remainder brings the difference of the two directions within half a turn.
            // Directions of 170 and -170 degrees differ by 340, which becomes a turn of 20.
            const double turn = std::fabs(
                std::remainder(std::atan2(c.y - b.y, c.x - b.x) - std::atan2(b.y - a.y, b.x - a.x),
                    2 * std::numbers::pi));
            if (turn > kCornerTurn && turn < std::numbers::pi - kCornerTurn) {
                CPoint3D edge[2] = { b, far(b) };
                DrawPolyline(dc, view, edge, 2);
            }
        }
    }
}

// Hands one character to m_pCollect as a group of closed contours with the outer one in front.
// Does nothing when nobody collects, and a character left without a usable contour adds no group.
void CKdText::CollectCharacter(const std::vector<CPoint3D>& points, const std::vector<int>& counts)
{
    if (!m_pCollect)
        return;
    std::vector<std::vector<CPoint3D>> character;
    std::size_t at = 0;
    for (const int n : counts) {
        if (n <= 0 || at + std::size_t(n) > points.size())
            break;
        std::vector<CPoint3D> contour(points.begin() + std::ptrdiff_t(at),
            points.begin() + std::ptrdiff_t(at + std::size_t(n)));
        at += std::size_t(n);
        if (contour.size() < 3)
            continue;
        // The first point is repeated at the end unless it is already there, so receivers get
        // closed contours either way.
        if (std::fabs(contour.front().x - contour.back().x) > 1e-9
            || std::fabs(contour.front().y - contour.back().y) > 1e-9)
            contour.push_back(contour.front());
        character.push_back(std::move(contour));
    }
    // The outer contour first: the one whose box is the largest.
    auto area = [](const std::vector<CPoint3D>& c) {
        // Starts with an inside-out box that the first point replaces. A contour here has at least
        // three points, so the box is filled in.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const CPoint3D& p : c) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        return (x1 - x0) * (y1 - y0);
    };
    if (character.size() > 1) {
        const auto largest = std::max_element(character.begin(), character.end(),
            [&](const auto& a, const auto& b) { return area(a) < area(b); });
        // A swap and not a sort: the first place is settled, and the order of the contours behind
        // it is not kept.
        std::iter_swap(character.begin(), largest);
    }
    if (!character.empty())
        m_pCollect->push_back(std::move(character));
}

// Runs RenderGlyphs and turns a lack of memory into a message. Other exceptions pass through.
void CKdText::DrawText(CDC* dc, CPoint3D* corners, int outline, int perCharacter, int hitRegion)
{
    const TemplateFields kept(m_textEntity);
    try {
        RenderGlyphs(dc, corners, outline, perCharacter, hitRegion);
    } catch (const std::bad_alloc&) {
        // The exception may have left RenderGlyphs in the middle of a character, before its own
        // restoring was reached.
        kept.Restore(m_textEntity);
        Report("Error: DrawText - memory low!");
    }
}

// Works in two passes over the text. The first adds up its extent in font units, from which a map
// onto the four corners is fitted; the second decodes each outline, passes its points through the
// map and sends the result to one kind of output. m_ptPen must be at the start of the text on
// entry and is left beyond the characters laid out, so it has to be set again before another run.
void CKdText::RenderGlyphs(CDC* dc, CPoint3D* corners, int outline, int perCharacter, int hitRegion)
{
    const TemplateFields kept(m_textEntity);
    LOGFONT font = m_logFont;
    font.lfHeight = -kEmHeight;
    m_logFont.lfHeight = -kEmHeight;
    const MAT2 identity = IdentityMat2();
    GLYPHMETRICS hMetrics {};
    if (GetGlyphOutline(font, kCapitalH, GGO_METRICS, &hMetrics, 0, nullptr, &identity)
        == GDI_ERROR)
        return;
    m_nTextLength = int(std::strlen(m_szText));
    const char* const textEnd = m_szText + m_nTextLength;

    double width = 0;
    double height = 0;
    bool hasH = GetGlyphOutline(font, kCapitalH, GGO_NATIVE, nullptr, 0, nullptr, &identity) > 0;
    // The cross size of the text comes from the capital H: its width for a column, its height for
    // a line. The other extent starts at 0 and grows in the first pass.
    if (m_bVertical)
        width = hasH ? hMetrics.gmBlackBoxX : 0;
    else
        height = hasH ? hMetrics.gmBlackBoxY : 0;

    // First pass: the extent of the text in font units.
    {
        const char* p = m_szText;
        for (int index = 0; p < textEnd; ++index) {
            const UINT code = NextTextCharacter(&p, textEnd);
            GLYPHMETRICS m {};
            // A character without metrics adds nothing, but index still advances, so those after
            // it keep their own records.
            if (GetGlyphOutline(font, code, GGO_METRICS, &m, 0, nullptr, &identity) == GDI_ERROR)
                continue;
            if (!perCharacter && !m_bVertical) {
                width += m.gmCellIncX;
                continue;
            }
            // A column without records is laid out as with records (1, 1):
            // its height is the sum of the characters'.
            const CPoint3D record = perCharacter
                ? CharacterRecord(
                    m_bPatchMode && m_bVertical ? int(std::strlen(m_szText)) - 1 - index : index)
                : CPoint3D(1.0, 1.0, 0.0);
            const double f = m_bPatchMode ? record.x : 1.0;
            if (!m_bVertical) {
                // An advance of 600 with a line height of 700 and a record y of 1.5 gives 600 +
                // 350 = 950. The second pass moves the pen by the same truncated value, so the
                // last character ends at the measured width.
                width += std::trunc(m.gmCellIncX * f + height * (record.y - 1));
            } else {
                // A glyph whose black box has no height takes its advance instead, so that it
                // still occupies room in the column.
                const double b = m.gmBlackBoxY ? double(m.gmBlackBoxY) : double(m.gmCellIncX);
                height += std::trunc(b * f + 0.4 * record.y * width);
            }
        }
    }

    BilinearMap map;
    {
        CPoint3D source[3] = { m_ptPen, CPoint3D(m_ptPen.x + width, m_ptPen.y, 0),
            CPoint3D(m_ptPen.x, m_ptPen.y + height, 0) };
        if (!FitBilinear(source, corners, map.c)) {
            // Tells MeasureText whether the corners hold a real baseline of two points or just one
            // position; the pen and the source rectangle then follow the corners as that call
            // leaves them.
            int count = (std::fabs(corners[1].x - corners[0].x) > 0.0001
                            || std::fabs(corners[1].y - corners[0].y) > 0.0001)
                ? 2
                : 1;
            MeasureText(corners, &count, 0);
            m_ptPen = corners[0];
            source[0] = m_ptPen;
            source[1] = CPoint3D(m_ptPen.x + width, m_ptPen.y, 0);
            source[2] = CPoint3D(m_ptPen.x, m_ptPen.y + height, 0);
            if (!FitBilinear(source, corners, map.c))
                return;
        }
    }

    const double zoom = ViewPortOf(m_pView).GetZoomFactor();
    // How far apart the ends of a contour may lie and still count as closed. It shrinks as the
    // view is enlarged: 0.05 at a zoom of 2. A zoom that is not positive counts as 1.
    const double tolerance = 0.1 / (zoom > 0 ? zoom : 1.0);
    const int curveSteps = CurveSteps(dc, m_bSaveAsVector && m_bSaveMode);
    CViewPort* view = m_pView;

    std::vector<unsigned char> glyph;
    std::vector<CPoint3D> contours;
    std::vector<int> sizes;
    const char* p = m_szText;
    for (int index = 0; p < textEnd; ++index) {
        const UINT code = NextTextCharacter(&p, textEnd);
        GLYPHMETRICS m {};
        const DWORD size = GetGlyphOutline(font, code, GGO_NATIVE, &m, 0, nullptr, &identity);
        if (size == GDI_ERROR)
            continue;
        CPoint3D record(1.0, 1.0, 0.0);
        if (perCharacter)
            record
                = CharacterRecord(m_bPatchMode && m_bVertical ? m_nTextLength - 1 - index : index);
        const double f = m_bPatchMode ? record.x : 1.0;
        const double s = record.y;
        // Centres the advance of the character in a column as wide as the H: with 700 and 500 it
        // shifts by 100. A wider character gets a negative shift and sticks out on both sides.
        const double centre = (width - m.gmCellIncX) * 0.5;
        // Takes an outline point from font units, relative to the pen, to its place in the
        // drawing. In a column the glyph is raised by 0.4 of the width times the record's y, which
        // leaves the gap below it; the pen later advances by the same gap.
        auto layout = [&](const POINTFX& point) {
            const double x = FixedToDouble(point.x);
            const double y = FixedToDouble(point.y);
            if (!m_bVertical)
                return map(m_ptPen.x + x * f, m_ptPen.y + y);
            const double v = m_bPatchMode ? y * f + s * 0.4 * width : s * 0.4 * width + y;
            return map(centre + m_ptPen.x + x, m_ptPen.y + v);
        };

        contours.clear();
        sizes.clear();
        // Set when the outline data does not hold together. The character is then not output, and
        // the text ends there.
        bool stop = false;
        if (size > 0) {
            glyph.assign(size, 0);
            if (GetGlyphOutline(font, code, GGO_NATIVE, nullptr, size, glyph.data(), &identity)
                != size) {
                continue;
            }
            std::size_t at = 0;
            while (at + sizeof(TTPOLYGONHEADER) <= glyph.size()) {
                TTPOLYGONHEADER header;
                std::memcpy(&header, glyph.data() + at, sizeof header);
                // The stated length must cover the header and stay inside the buffer. This bounds
                // the reads below and makes each round advance.
                if (header.dwType != TT_POLYGON_TYPE || header.cb < sizeof header
                    || at + header.cb > glyph.size()) {
                    stop = true;
                    break;
                }
                // The length in the header counts the header itself together with its curve
                // records.
                const std::size_t end = at + header.cb;
                std::size_t r = at + sizeof header;
                const CPoint3D start = layout(header.pfxStart);
                const std::size_t first = contours.size();
                contours.push_back(start);
                CPoint3D current = start;
                // A curve record opens with two words, its type and its number of points. The
                // points follow at 8 bytes each, so three of them make a record of 28 bytes.
                while (r + 4 <= end) {
                    WORD head[2];
                    std::memcpy(head, glyph.data() + r, sizeof head);
                    const std::size_t bytes = 4 + sizeof(POINTFX) * head[1];
                    if (head[1] == 0 || r + bytes > end) {
                        stop = true;
                        break;
                    }
                    std::vector<CPoint3D> q(head[1]);
                    for (WORD k = 0; k < head[1]; ++k)
                        q[k] = layout(ReadPoint(glyph.data() + r + 4 + sizeof(POINTFX) * k));
                    // Moved on before the points are used, so that r at end marks the last record
                    // of the contour in the line case below.
                    r += bytes;
                    if (head[0] == TT_PRIM_QSPLINE) {
                        auto segment = [&](const CPoint3D& control, const CPoint3D& to) {
                            CPoint3D cubic[3];
                            QuadToCubic(current, control, to, cubic);
                            contours.insert(contours.end(), cubic, cubic + 3);
                            current = to;
                        };
                        // A single control point comes without an end point, so the segment ends
                        // halfway from it to the start of the contour.
                        if (q.size() == 1) {
                            segment(q[0], Mid(q[0], start));
                        } else {
                            // All points but the last are controls, and the last is on the curve.
                            // Points A, B, C, D give three segments: A to the middle of A and B, B
                            // to the middle of B and C, and C to D.
                            for (std::size_t k = 0; k + 1 < q.size(); ++k)
                                segment(q[k], k + 2 == q.size() ? q[k + 1] : Mid(q[k], q[k + 1]));
                        }
                    } else if (head[0] == TT_PRIM_LINE) {
                        // The last record of a contour, when made of lines, is closed with a line
                        // back to the start.
                        if (r >= end)
                            q.push_back(start);
                        for (const CPoint3D& to : q) {
                            // A line is stored as a cubic with both controls at its middle, so
                            // that all segments take three points and the contour can be treated
                            // as one kind of curve.
                            const CPoint3D middle = Mid(current, to);
                            contours.push_back(middle);
                            contours.push_back(middle);
                            contours.push_back(to);
                            current = to;
                        }
                    } else {
                        stop = true;
                        break;
                    }
                }
                if (stop)
                    break;
                if (std::fabs(current.x - start.x) > tolerance
                    || std::fabs(current.y - start.y) > tolerance) {
                    // Both controls and the end at the start point make a straight closing segment
                    // and keep the count at 1 + 3n.
                    contours.insert(contours.end(), 3, start);
                }
                sizes.push_back(int(contours.size() - first));
                at = end;
            }
        }
        if (stop)
            break;

        // Collecting takes the place of drawing and saving for this character. On a patch the next
        // branch applies instead, even with a collector set.
        if (!sizes.empty() && m_pCollect && !m_bPatchMode) {
            std::vector<CPoint3D> flat;
            std::vector<int> counts;
            FlattenContours(contours, sizes, flat, counts, curveSteps);
            CollectCharacter(flat, counts);
        } else if (!sizes.empty() && m_bPatchMode) {
            // The patch mapper takes the outline flattened.
            std::vector<CPoint3D> flat;
            std::vector<int> counts;
            FlattenContours(contours, sizes, flat, counts, curveSteps);
            int total = int(flat.size());
            // While outlines are being saved as entities the warped character is not drawn.
            const int draw = m_bSaveAsVector && m_bSaveMode ? 0 : 1;
            WarpOutlineToPatch(
                dc, flat, counts, &total, int(counts.size()), draw, outline, hitRegion);
        } else if (!sizes.empty()) {
            const int contourCount = int(sizes.size());
            if (m_bSaveAsVector && m_bSaveMode) {
                int total = int(contours.size());
                SaveOutlineAsBeziers(dc, m_textEntity, contours, sizes, &total, contourCount);
            } else if (hitRegion || m_bDrawMode) {
                auto drawContours = [&] {
                    std::size_t from = 0;
                    std::vector<CPoint3D> piece;
                    for (int c = 0; c < contourCount; ++c) {
                        piece.assign(contours.begin() + std::ptrdiff_t(from),
                            contours.begin()
                                + std::ptrdiff_t(from + std::size_t(sizes[std::size_t(c)])));
                        from += std::size_t(sizes[std::size_t(c)]);
                        if (dc)
                            DrawBezierCurve(dc, view, piece, int(piece.size()), LineTypeChoice {});
                    }
                };
                // The order of these branches is the priority: a hit region comes first, then
                // effects and measuring, then outlines, then the fill.
                if (hitRegion) {
                    CRgn region;
                    BuildOutlineRegion(
                        dc, view, contourCount, sizes.data(), contours.data(), &region);
                } else if (m_bBitmapEffects || m_bMeasureOnly) {
                    if (m_bBitmapEffects && dc)
                        DrawGlyphEffect(dc, view, contours, sizes);
                    // The control points are included. A cubic stays within the hull of its
                    // points, so the measured box holds the whole curve, though it may be somewhat
                    // larger.
                    if (m_bMeasureOnly)
                        for (const CPoint3D& point : contours)
                            Extend(point);
                    if (m_nPaperColor)
                        drawContours();
                } else if (outline) {
                    CRgn region;
                    BuildOutlineRegion(
                        dc, view, contourCount, sizes.data(), contours.data(), &region);
                    // The contours are drawn over the region just built, in this order.
                    drawContours();
                } else if (m_textEntity.GetFillKind() == 1) {
                    FillOutline(dc, view, contourCount, sizes.data(), contours.data());
                } else {
                    CRgn region;
                    BuildOutlineRegion(
                        dc, view, contourCount, sizes.data(), contours.data(), &region);
                }
            }
        }

        if (m_bVertical) {
            const double b = m.gmBlackBoxY ? double(m.gmBlackBoxY) : double(m.gmCellIncX);
            // The height and gap follow the measuring pass: a black box of 700 in a column 500
            // wide with s at 1 moves the pen by 700 + 200 = 900.
            m_ptPen.y += b * f + 0.4 * s * width;
        } else if (perCharacter) {
            m_ptPen.x += std::trunc(m.gmCellIncX * f + height * (s - 1));
        } else {
            m_ptPen.x += m.gmCellIncX;
        }
        // The next character has to start from the text's own fields, whatever the output above
        // did to them.
        kept.Restore(m_textEntity);
    }
    // Also covers the ways out that skip the restoring in the loop: broken outline data and
    // characters passed over.
    kept.Restore(m_textEntity);
}
