// Angular and arc-length dimensions: the angle between two rays, or the
// length of a circle arc, shown on a dimension arc about the centre.
#include "dimension/kd_dim.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/line_intersection.h"
#include "geometry/number_format.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "render/arcs.h"
#include "render/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The dimension code's own rounded pi, compared exactly.
constexpr double kPi = 3.1415926535898;
constexpr double kHalfPi = 1.5707963267949;
constexpr double kThreeHalfPi = 4.7123889803847;
constexpr double kTwoPi = 6.2831853071796;
constexpr int kAngularPoints = 9;
constexpr int kArcLengthPoints = 11;

struct Vec {
    double x, y;
};

CPoint3D At(const CPoint3D& p, Vec v, double k)
{
    return CPoint3D(p.x + v.x * k, p.y + v.y * k, 0);
}

bool SamePlace(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y;
}

double UnitOf(const CKrdDoc* doc)
{
    const double unit = doc ? doc->GetDrawingUnit() : 1.0;
    return unit != 0.0 ? unit : 1.0;
}

double Zoom(CViewPort* view)
{
    const double zoom = ViewPortOf(view).GetZoomFactor();
    return zoom > 0.0 ? zoom : 1.0;
}

// The angle code of the number formatter for a format: degrees (0), grads,
// radians, then degrees, minutes and seconds; never the compass form.
int AngleCode(int format)
{
    return -std::max(format, 0) - 1;
}

// Orientations 4 and above (a hand-edited profile) lay out as their value
// modulo 4.
int ArcOrientation(int orientation)
{
    return ((orientation % 4) + 4) % 4;
}

} // namespace

void CKdDim::PlaceArcText(const CPoint3D& centre, const CPoint3D& middle, double direction,
    bool arcLength, CPoint3D* base, CPoint3D* up)
{
    const double h = m_dTextHeight;
    const Vec u { std::cos(direction), std::sin(direction) };
    const bool above = m_nTextLocation == 0;
    const int o = ArcOrientation(m_nTextOrientation);
    m_nTextOrientation = o;
    double m = direction;
    if (m < 0.0)
        m += kTwoPi;
    if (o % 2 == 0) {
        // Along the arc, centred on the bisector: base and up point as
        // multiples of h along the outward radial.
        double k0 = above ? 0.5 : -1.5, k1 = above ? 1.5 : -0.5;
        if (arcLength) {
            if (m > kPi)
                k0 = -k0, k1 = -k1;
        } else if (middle.y == centre.y) {
            if (middle.x > centre.x)
                k0 = above ? 1.5 : -0.5, k1 = above ? 0.5 : -1.5;
            else
                k0 = above ? -0.5 : 1.5, k1 = above ? -1.5 : 0.5;
        }
        *base = At(middle, u, k0 * h);
        *up = At(middle, u, k1 * h);
        m_nTextAlign = 1;
    } else {
        // Upright above (location 0) or below the arc's middle: the base
        // point half a height out, or the up point half a height in.
        const Vec lift { 0.0, 1.0 };
        bool fromBase = above;
        CPoint3D anchor;
        int align = 0;
        if (!arcLength && (m == 0.0 || m == kPi)) {
            const double side = (m == 0.0) == above ? 1.0 : -1.0;
            anchor = CPoint3D(middle.x + side * h / 2, middle.y - h / 2, 0);
            align = side > 0 ? 0 : 2;
            fromBase = true;
        } else {
            int quarter = 3; // 0 to 3 by the bisector's quarter
            if (arcLength) {
                quarter = m <= kHalfPi ? 0 : m <= kPi ? 1 : m <= kThreeHalfPi ? 2 : 3;
            } else {
                quarter = m <= kHalfPi ? 0 : m < kPi ? 1 : m < kThreeHalfPi ? 2 : 3;
            }
            const bool lower = quarter >= 2;
            anchor = At(middle, u, (lower == above ? -0.5 : 0.5) * h);
            const bool even = quarter % 2 == 0;
            if (above)
                align = even ? 0 : 2;
            else if (arcLength)
                align = (quarter == 0 || quarter == 3) ? 0 : 2;
            else
                align = even ? 2 : 0;
        }
        if (fromBase) {
            *base = anchor;
            *up = At(anchor, lift, h);
        } else {
            *up = anchor;
            *base = At(anchor, lift, -h);
        }
        m_nTextAlign = align;
    }
    if (o >= 2) {
        std::swap(*base, *up);
        m_nTextAlign = m_nTextAlign == 0 ? 2 : m_nTextAlign == 2 ? 0 : m_nTextAlign;
    }
}

int CKdDim::PreviewAngular(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    if (count < 3)
        return 0;
    const double zoom = Zoom(m_pView);
    const CPoint3D centre = points[0], begin = points[1], end = points[2];
    double dx1 = 0.0, dy1 = 0.0, r1 = 0.0, dx2 = 0.0, dy2 = 0.0, r2 = 0.0;
    PointDelta2D(centre, begin, &dx1, &dy1, &r1);
    if (1.0 / zoom > r1)
        return 0;
    PointDelta2D(centre, end, &dx2, &dy2, &r2);
    if (1.0 / zoom > r2)
        return 0;
    double a1 = 0.0, a2 = 0.0;
    VectorAngle(dx1, dy1, &a1);
    VectorAngle(dx2, dy2, &a2);
    double middle = (a1 + a2) / 2.0;
    if (a1 > a2)
        middle -= kPi;
    double sweep = 0.0;
    AngleDifference(a1, a2, &sweep);
    sweep = sweep * 180.0 / kPi;
    if (sweep >= 360.0)
        sweep -= 360.0;
    if (std::fabs(sweep) < 1e-30)
        return 0;
    if (count < 4)
        points[3] = end;
    const CPoint3D text = points[3];
    double mainWidth = 0.0, tolerWidth = 0.0;
    ComposeText(FormatAngle(sweep, AngleCode(m_nFormat), m_nPrecision), m_dTextHeight, &mainWidth,
        &tolerWidth);

    const double h = m_dTextHeight;
    const double gap = m_dExtGap * h, length = m_dExtLength * h, over = m_dExtOvershoot * h;
    const bool fixed = m_nExtType == 2;
    const double radius = std::hypot(text.x - centre.x, text.y - centre.y);
    const double baseRadius = std::max(r1, r2);
    const Vec u1 { dx1 / r1, dy1 / r1 }, u2 { dx2 / r2, dy2 / r2 };
    // An extension line along one ray; `arcEnd` is where the fixed-length
    // form puts the dimension arc's end on it.
    const auto extension = [&](const CPoint3D& picked, Vec u, double r, CPoint3D& from,
                               CPoint3D& to, CPoint3D& arcEnd) {
        if (fixed) {
            const double reach = gap + length;
            CPoint3D b = At(centre, u, baseRadius);
            if (std::fabs(radius - baseRadius) < reach) {
                const double longer = reach + over;
                if (radius > baseRadius) {
                    from = At(b, u, gap);
                    to = At(b, u, longer);
                    arcEnd = At(b, u, reach);
                } else if (baseRadius > longer) {
                    from = At(b, u, -gap);
                    to = At(b, u, -longer);
                    arcEnd = At(b, u, -reach);
                } else {
                    from = to = arcEnd = picked;
                }
            } else {
                const double sign = radius > baseRadius ? 1.0 : -1.0;
                from = At(centre, u, radius - sign * length);
                to = At(centre, u, radius + sign * over);
                arcEnd = At(centre, u, radius);
            }
            return;
        }
        arcEnd = At(centre, u, radius);
        if (std::fabs(radius - r) <= gap) {
            from = to = picked;
        } else if (radius > r) {
            from = At(picked, u, gap);
            to = At(centre, u, radius + over);
        } else {
            from = At(picked, u, -gap);
            to = At(centre, u, radius - over);
        }
    };
    CPoint3D out[kAngularPoints];
    CPoint3D arcStart, arcEnd;
    extension(begin, u1, r1, out[3], out[4], arcStart);
    extension(end, u2, r2, out[5], out[6], arcEnd);
    double arcRadius = radius;
    if (fixed)
        arcRadius = std::hypot(arcStart.x - centre.x, arcStart.y - centre.y);
    else
        arcStart = At(centre, u1, radius), arcEnd = At(centre, u2, radius);
    out[0] = centre;
    out[1] = At(centre, u1, arcRadius);
    out[2] = At(centre, u2, arcRadius);
    points[1] = out[1];
    points[2] = out[2];
    const Vec radial { std::cos(middle), std::sin(middle) };
    const CPoint3D mid = At(centre, radial, arcRadius);
    PlaceArcText(centre, mid, middle, false, &out[7], &out[8]);
    if (!draw) {
        std::copy(out, out + kAngularPoints, points);
        return 1;
    }
    for (const int first : { 3, 5 }) {
        if (!SamePlace(out[first], out[first + 1]))
            OutputLine(dc, out[first], out[first + 1]);
    }
    std::vector<CPoint3D> arc { centre, arcStart, arcEnd };
    DrawCircleArc(dc, m_pView, arc, 3);
    DrawTextBoxOutline(dc, out[7], out[8], m_szText, mainWidth, tolerWidth);
    return 1;
}

int CKdDim::CreateAngular(CDC* dc, CPoint3D* points, int* count)
{
    if (*count < 3)
        return 1;
    m_bEmit = 1;
    if (!PreviewAngular(dc, points, *count, FALSE))
        return 1;
    *count = kAngularPoints;
    return StoreDimension(
        dc, FormatStyle(kDimAngularKind), points, kAngularPoints, BYTE(74), &CKdDim::DrawAngular);
}

namespace {

// What the stored angular and arc-length kinds differ in.
struct ArcKind {
    int textAt; // the text base point; the up point follows
    bool spaceBeforeSymmetric;
};

} // namespace

// The shared draw of a stored angular or arc-length dimension: the arc,
// the extension lines, the arrowheads at both arc ends and the text.
static int DrawArcDimension(CKdDim& dim, CDC* dc, CPoint3D* points, const ArcKind& kind,
    double arrowHeight, const std::string& number, const DimStyleRead& read)
{
    const CPoint3D centre = points[0];
    if (dim.m_bEmit) {
        if (!dim.m_pDoc)
            return 0;
        dim.m_attr.SetTypeCode(BYTE(kCircleArcType));
        dim.m_attr.SetLineType(0);
        dim.m_attr.SetLineThickness(0.0f);
        if (!dim.m_pDoc->AddEntityChunked(&dim.m_attr, "", points, 3))
            return 0;
    } else {
        std::vector<CPoint3D> arc { centre, points[1], points[2] };
        DrawCircleArc(dc, dim.m_pView, arc, 3);
    }
    for (const int first : { 3, 5 }) {
        if (!SamePlace(points[first], points[first + 1])
            && !dim.OutputLine(dc, points[first], points[first + 1]))
            return 0;
    }
    const double size = arrowHeight * dim.m_dArrowSize;
    double dx = 0.0, dy = 0.0, radius = 0.0;
    PointDelta2D(centre, points[1], &dx, &dy, &radius);
    const CPoint3D start = points[1];
    const CPoint3D first[4] = { CPoint3D(start.x - dy / radius, start.y + dx / radius, 0), start,
        CPoint3D(0, 0, 0), CPoint3D(size, 0, 0) };
    double ex = 0.0, ey = 0.0, endRadius = 0.0;
    PointDelta2D(centre, points[2], &ex, &ey, &endRadius);
    const Vec u2 { ex / endRadius, ey / endRadius };
    const CPoint3D tip = At(centre, u2, radius);
    const CPoint3D second[4]
        = { CPoint3D(tip.x + u2.y, tip.y - u2.x, 0), tip, CPoint3D(0, 0, 0), CPoint3D(size, 0, 0) };
    if (!dim.OutputArrowForm(dc, first, true) || !dim.OutputArrowForm(dc, second, true))
        return 0;
    const std::string text = dim.StoredText(number, read, kind.spaceBeforeSymmetric);
    return dim.OutputStoredText(dc, points[kind.textAt], points[kind.textAt + 1], text, read);
}

int CKdDim::DrawAngular(CDC* dc, CPoint3D* points, int count)
{
    if (count < kAngularPoints || (!dc && !m_bEmit))
        return 1;
    const CPoint3D centre = points[0];
    if (SamePlace(points[1], points[2]) || SamePlace(points[1], centre)
        || SamePlace(points[2], centre))
        return 1;
    const double keptSize = m_dArrowSize;
    const DimStyleRead read = ReadStyle(kDimAngularKind);
    const double height = std::hypot(points[8].x - points[7].x, points[8].y - points[7].y);
    if (!m_bEmit)
        m_dArrowSize = m_attr.GetLineScale();
    double a1 = 0.0, a2 = 0.0, sweep = 0.0;
    VectorAngle(points[1].x - centre.x, points[1].y - centre.y, &a1);
    VectorAngle(points[2].x - centre.x, points[2].y - centre.y, &a2);
    AngleDifference(a1, a2, &sweep);
    const std::string number
        = FormatAngle(sweep * 180.0 / kPi, AngleCode(read.format), read.precision);
    const int done = DrawArcDimension(*this, dc, points, ArcKind { 7, true }, height, number, read);
    m_dArrowSize = keptSize;
    return done;
}

int CKdDim::PreviewArcLength(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    if (count < 2 || !m_pDoc)
        return 0;
    CPoint3D at = points[0];
    int id = -1, segment = -1;
    if (!m_pDoc->PickEntity(m_pView, at, &id, &segment, 0, 0.0, nullptr) || id < 0
        || m_pDoc->GetEntityType(id) != kCircleArcType)
        return 0;
    std::vector<CPoint3D> arc(std::size_t(std::max<int>(m_pDoc->GetEntityPointCount(id), 3)));
    CDrawEntity record(m_pDoc);
    m_pDoc->GetEntityData(id, &record, arc.data(), nullptr, nullptr);
    points[0] = CPoint3D();
    const CPoint3D centre = arc[0], start = arc[1], end = arc[2];
    const double zoom = Zoom(m_pView);
    const double chord = std::hypot(end.x - start.x, end.y - start.y);
    const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
    if (1.0 / zoom > radius || SamePlace(start, end))
        return 0;
    double a1 = 0.0, a2 = 0.0, sweep = 0.0;
    VectorAngle(start.x - centre.x, start.y - centre.y, &a1);
    VectorAngle(end.x - centre.x, end.y - centre.y, &a2);
    AngleDifference(a1, a2, &sweep);
    sweep = sweep * 180.0 / kPi;
    if (sweep >= 360.0)
        sweep -= 360.0;
    if (std::fabs(sweep) < 1.0)
        return 0;
    const double arcLength = radius * sweep * kPi / 180.0;
    const CPoint3D text = points[1];
    if (2.0 * std::hypot(text.x - centre.x, text.y - centre.y) < chord)
        return 0;
    double mainWidth = 0.0, tolerWidth = 0.0;
    ComposeText(FormatDimensionNumber(arcLength / UnitOf(m_pDoc), m_nFormat, m_nPrecision),
        m_dTextHeight, &mainWidth, &tolerWidth);
    double fx = 0.0, fy = 0.0;
    PerpendicularFoot(start.x, start.y, end.x, end.y, text.x, text.y, &fx, &fy);
    const Vec offset { text.x - fx, text.y - fy };
    const double away = std::hypot(offset.x, offset.y);
    if (1.0 / zoom > away)
        return 0;
    const double h = m_dTextHeight;
    const double gap = m_dExtGap * h, length = m_dExtLength * h, over = m_dExtOvershoot * h;
    const bool fixed = m_nExtType == 2;
    if (away < (fixed ? gap + length : gap))
        return 0;
    const Vec n { offset.x / away, offset.y / away };
    const CPoint3D s1 = At(start, offset, 1.0), e1 = At(end, offset, 1.0);
    CPoint3D out[kArcLengthPoints];
    out[0] = centre;
    out[1] = s1;
    out[2] = e1;
    out[3] = fixed ? At(s1, n, -length) : At(start, n, gap);
    out[4] = At(s1, n, over);
    out[5] = fixed ? At(e1, n, -length) : At(end, n, gap);
    out[6] = At(e1, n, over);
    out[7] = start;
    out[8] = end;
    CPoint3D q;
    if (!SamePlace(s1, e1)) {
        q = CPoint3D((s1.x + e1.x) / 2.0, (s1.y + e1.y) / 2.0, 0);
        double b1 = 0.0, b2 = 0.0, turn = 0.0;
        VectorAngle(s1.x - centre.x, s1.y - centre.y, &b1);
        VectorAngle(e1.x - centre.x, e1.y - centre.y, &b2);
        AngleDifference(b1, b2, &turn);
        if (turn > kPi)
            q = CPoint3D(2 * centre.x - q.x, 2 * centre.y - q.y, 0);
    } else {
        q = CPoint3D(2 * centre.x - s1.x, 2 * centre.y - s1.y, 0);
    }
    const double r1 = std::hypot(s1.x - centre.x, s1.y - centre.y);
    const double qd = std::hypot(q.x - centre.x, q.y - centre.y);
    const Vec radial = qd > 0.0 ? Vec { (q.x - centre.x) / qd, (q.y - centre.y) / qd } : n;
    double direction = 0.0;
    VectorAngle(radial.x, radial.y, &direction);
    const CPoint3D mid = At(centre, radial, r1);
    PlaceArcText(centre, mid, direction, true, &out[9], &out[10]);
    if (!draw) {
        std::copy(out, out + kArcLengthPoints, points);
        return 1;
    }
    std::vector<CPoint3D> dimensionArc { centre, s1, e1 };
    DrawCircleArc(dc, m_pView, dimensionArc, 3);
    OutputLine(dc, out[3], out[4]);
    OutputLine(dc, out[5], out[6]);
    DrawTextBoxOutline(dc, out[9], out[10], m_szText, mainWidth, tolerWidth);
    return 1;
}

int CKdDim::CreateArcLength(CDC* dc, CPoint3D* points, int* count)
{
    if (*count < 2)
        return 1;
    m_bEmit = 1;
    if (!PreviewArcLength(dc, points, *count, FALSE))
        return 1;
    *count = kArcLengthPoints;
    return StoreDimension(
        dc, FormatStyle(kDimArcKind), points, kArcLengthPoints, BYTE(77), &CKdDim::DrawArcLength);
}

int CKdDim::DrawArcLength(CDC* dc, CPoint3D* points, int count)
{
    if (count < kArcLengthPoints || (!dc && !m_bEmit))
        return 1;
    const CPoint3D centre = points[0];
    if (SamePlace(points[1], points[2]) || SamePlace(points[1], centre)
        || SamePlace(points[2], centre))
        return 1;
    const double keptSize = m_dArrowSize;
    const DimStyleRead read = ReadStyle(kDimArcKind);
    const double height = std::hypot(points[10].x - points[9].x, points[10].y - points[9].y);
    // Emitted heads take the engine's text height, drawn ones the stored one.
    const double arrowHeight = m_bEmit ? m_dTextHeight : height;
    if (!m_bEmit)
        m_dArrowSize = m_attr.GetLineScale();
    double sweep = kTwoPi;
    if (!SamePlace(points[7], points[8])) {
        double a1 = 0.0, a2 = 0.0;
        VectorAngle(points[7].x - centre.x, points[7].y - centre.y, &a1);
        VectorAngle(points[8].x - centre.x, points[8].y - centre.y, &a2);
        AngleDifference(a1, a2, &sweep);
    }
    const double radius = std::hypot(points[7].x - centre.x, points[7].y - centre.y);
    const std::string number
        = FormatDimensionNumber(sweep * radius / UnitOf(m_pDoc), read.format, read.precision);
    const int done
        = DrawArcDimension(*this, dc, points, ArcKind { 9, false }, arrowHeight, number, read);
    m_dArrowSize = keptSize;
    return done;
}
