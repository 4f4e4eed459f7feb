// Angular and arc-length dimensions: the angle between two rays, or the
// length of a circle arc, shown on a dimension arc about the centre.
#include "dimension/kd_dim.h"
#include "dimension/dim_shared.h"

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

double Distance(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The unit vector from `from` to `to`; false when they coincide.
bool UnitFrom(const CPoint3D& from, const CPoint3D& to, Vec* unit)
{
    const double l = Distance(from, to);
    if (l <= 0.0)
        return false;
    *unit = Vec { (to.x - from.x) / l, (to.y - from.y) / l };
    return true;
}

double Dot(const CPoint3D& a0, const CPoint3D& a1, const CPoint3D& b0, const CPoint3D& b1)
{
    return (a1.x - a0.x) * (b1.x - b0.x) + (a1.y - a0.y) * (b1.y - b0.y);
}

int FirstWithin(const CPoint3D* points, int count, const CPoint3D& at, double within)
{
    for (int i = 0; i < count; ++i)
        if (std::fabs(points[i].x - at.x) <= within && std::fabs(points[i].y - at.y) <= within)
            return i;
    return -1;
}

// The counter-clockwise sweep in degrees from `from` to `to` about `centre`,
// a full turn counted as none.
double SweepDegrees(const CPoint3D& centre, const CPoint3D& from, const CPoint3D& to)
{
    double a1 = 0.0, a2 = 0.0, sweep = 0.0;
    VectorAngle(from.x - centre.x, from.y - centre.y, &a1);
    VectorAngle(to.x - centre.x, to.y - centre.y, &a2);
    AngleDifference(a1, a2, &sweep);
    sweep = sweep * 180.0 / kPi;
    return sweep >= 360.0 ? sweep - 360.0 : sweep;
}

// The point the text of an arc-length dimension is centred on: the middle
// of the dimension arc from `s1` to `e1` about `centre` (the far side of a
// full circle), with its outward direction.
CPoint3D ArcMiddle(const CPoint3D& centre, const CPoint3D& s1, const CPoint3D& e1, Vec fallback,
    double* direction)
{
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
    Vec radial = fallback;
    UnitFrom(centre, q, &radial);
    VectorAngle(radial.x, radial.y, direction);
    return At(centre, radial, Distance(centre, s1));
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
    const double sweep = SweepDegrees(centre, start, end);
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
    double direction = 0.0;
    const CPoint3D mid = ArcMiddle(centre, s1, e1, n, &direction);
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

// Angular and arc-length dimensions laid out again after one of their stored
// points was dragged: library routines reached through RegenerateDimension.

int CKdDim::RegenerateAngular(CDC* dc, CPoint3D* p, double oldX, double oldY,
    const CPoint3D& moved, BOOL draw, int* count)
{
    if (!count || *count < kAngularPoints)
        return 0;
    const int n = *count;
    int v = FirstWithin(p, n, CPoint3D(oldX, oldY, 0), 0.5);
    if (v < 0)
        v = 0;
    const DimStyleRead read = ReadStyle(kDimAngularKind);
    m_nTextLocation = read.codes[3];
    m_nTextOrientation = read.codes[4];
    const double h = Distance(p[n - 2], p[n - 1]);
    m_dTextHeight = h;
    const std::vector<CPoint3D> q(p, p + kAngularPoints);
    const double r0 = Distance(q[0], q[1]);

    // Arc end `end` (1 or 2) on the ray from the centre along `u` at the old
    // radius, its extension line's ends at their old distances and sides.
    const auto placeEnd = [&](int end, Vec u) {
        p[end] = At(p[0], u, r0);
        for (const int e : { 2 * end + 1, 2 * end + 2 }) {
            const double d = Distance(q[end], q[e]);
            const bool outward = Dot(q[end], q[e], q[0], q[end]) >= 0.0;
            p[e] = At(p[0], u, outward ? r0 + d : r0 - d);
        }
    };
    if (v == 1 || v == 2) {
        Vec u {};
        if (!UnitFrom(p[0], moved, &u))
            return 0;
        placeEnd(v, u);
    } else if (v >= 3 && v <= 6) {
        const int end = v <= 4 ? 1 : 2;
        const double along = Distance(p[end], p[v]);
        if (along == 0.0)
            return 0;
        const double s = Dot(p[end], p[v], p[v], moved) / along;
        const bool first = v == 3 || v == 5;
        for (const int e : { first ? 3 : 4, first ? 5 : 6 }) {
            Vec u {};
            if (UnitFrom(p[e <= 4 ? 1 : 2], p[e], &u))
                p[e] = At(p[e], u, s);
        }
    } else if (v == 7 || v == 8) {
        const double d = Distance(p[0], p[v]);
        if (d == 0.0)
            return 0;
        const double r = Dot(p[v], moved, p[0], p[v]) / d;
        for (const int end : { 1, 2 }) {
            Vec u {};
            if (!UnitFrom(p[0], p[end], &u))
                return 0;
            p[end] = At(p[end], u, r);
        }
    } else {
        p[0] = moved;
        for (const int end : { 1, 2 }) {
            Vec u {};
            if (!UnitFrom(p[0], q[end], &u))
                return 0;
            placeEnd(end, u);
        }
    }

    const CPoint3D centre = p[0];
    double a1 = 0.0, a2 = 0.0;
    VectorAngle(p[1].x - centre.x, p[1].y - centre.y, &a1);
    VectorAngle(p[2].x - centre.x, p[2].y - centre.y, &a2);
    double middle = (a1 + a2) / 2.0;
    if (a1 > a2)
        middle -= kPi;
    const double sweep = SweepDegrees(centre, p[1], p[2]);
    if (std::fabs(sweep) < 1.0)
        return 0;
    const std::string text
        = StoredText(FormatAngle(sweep, AngleCode(read.format), read.precision), read, true);
    double mainWidth = 0.0, tolerWidth = 0.0;
    dim_shared::StoredTextWidths(*this, text, read, h, &mainWidth, &tolerWidth);
    const Vec radial { std::cos(middle), std::sin(middle) };
    const CPoint3D mid = At(centre, radial, Distance(centre, p[1]));
    CPoint3D base, up;
    PlaceArcText(centre, mid, middle, false, &base, &up);
    std::snprintf(m_szText, sizeof m_szText, "%s", text.c_str());
    if (!draw) {
        p[7] = base;
        p[8] = up;
        return 1;
    }
    DrawPolyline(dc, m_pView, &p[3], 2);
    DrawPolyline(dc, m_pView, &p[5], 2);
    std::vector<CPoint3D> arc { p[0], p[1], p[2] };
    DrawCircleArc(dc, m_pView, arc, 3);
    DrawTextBoxOutline(dc, base, up, text.c_str(), mainWidth, tolerWidth);
    return 1;
}

int CKdDim::RegenerateArcLength(CDC* dc, CPoint3D* p, double oldX, double oldY,
    const CPoint3D& moved, BOOL draw, int* /*count*/)
{
    int v = FirstWithin(p, kArcLengthPoints, CPoint3D(oldX, oldY, 0), 1e-8);
    if (v < 0)
        v = 0;
    m_dTolerSize = ReadDimStyle(kDimArcKind, m_szText).tolerSize;
    if (v == 9 || v == 10)
        return 0;
    const double h = Distance(p[9], p[10]);
    m_dTextHeight = h;
    if (std::fabs(moved.x - oldX) < 1e-8 && std::fabs(moved.y - oldY) < 1e-8)
        return 0;
    CPoint3D l0 = p[0], l1 = p[7], l2 = p[8];
    CPoint3D x = p[1];
    // The distance from the foot of `moved` on the line through point `v`
    // and the centre to `from`, in text heights.
    const auto alongExtension = [&](const CPoint3D& from) {
        double fx = 0.0, fy = 0.0;
        PerpendicularFoot(p[v].x, p[v].y, p[0].x, p[0].y, moved.x, moved.y, &fx, &fy);
        return h > 0.0 ? Distance(CPoint3D(fx, fy, 0), from) / h : 0.0;
    };
    if (v == 1) {
        x = moved;
    } else if (v == 3 || v == 5) {
        m_dExtGap = alongExtension(p[v == 3 ? 7 : 8]);
    } else if (v == 4 || v == 6) {
        m_dExtOvershoot = alongExtension(p[v == 4 ? 1 : 2]);
    } else if (v == 0 || v == 7 || v == 8) {
        double fx = 0.0, fy = 0.0;
        PerpendicularFoot(l1.x, l1.y, l2.x, l2.y, x.x, x.y, &fx, &fy);
        const double offset = Distance(x, CPoint3D(fx, fy, 0));
        const bool inside = Distance(l0, l1) > Distance(l0, x);
        (v == 0 ? l0 : v == 7 ? l1 : l2) = moved;
        const double r1 = Distance(l0, l1), r2 = Distance(l0, l2);
        if (r1 < 1e-5 || r2 < 1e-5)
            return 0;
        if (v == 8)
            l1 = At(l0, Vec { (l1.x - l0.x) / r1, (l1.y - l0.y) / r1 }, r2);
        else
            l2 = At(l0, Vec { (l2.x - l0.x) / r2, (l2.y - l0.y) / r2 }, r1);
        double ox = 0.0, oy = 0.0;
        OffsetPointFromLine(l1.x, l1.y, l2.x, l2.y, l1.x, l1.y, x.x, x.y, offset, &ox, &oy);
        x = CPoint3D(ox, oy, 0);
        if ((Distance(l0, l1) > Distance(l0, x)) != inside)
            x = CPoint3D(2 * l1.x - x.x, 2 * l1.y - x.y, 0);
    }
    p[0] = l0;
    p[1] = l1;
    p[2] = l2;
    return RebuildArcLength(dc, p, 3, x.x, x.y, draw);
}

int CKdDim::RebuildArcLength(CDC* dc, CPoint3D* p, int count, double xx, double xy, BOOL draw)
{
    if (count <= 2)
        return 0;
    const CPoint3D centre = p[0];
    CPoint3D s = p[1], e = p[2];
    const double rs = Distance(centre, s), re = Distance(centre, e);
    if (rs < 0.0001 || re < 0.0001)
        return 0;
    if (std::fabs(rs - re) > 0.01) {
        if (rs > re)
            s = At(centre, Vec { (s.x - centre.x) / rs, (s.y - centre.y) / rs }, re);
        else
            e = At(centre, Vec { (e.x - centre.x) / re, (e.y - centre.y) / re }, rs);
    }
    const double chord = Distance(s, e), radius = Distance(centre, s);
    if (radius < 3.0)
        return 0;
    double sweep = 360.0;
    if (!SamePlace(s, e)) {
        sweep = SweepDegrees(centre, s, e);
        if (std::fabs(sweep) < 1.0)
            return 0;
    }
    std::string style = m_szText;
    style.resize(std::min(style.size(), style.find(kDimFontMark)));
    m_nExtType = style.find('\x06') != std::string::npos ? 2 : 1;
    const DimStyleRead read = ReadStyle(kDimArcKind);
    m_nTextLocation = read.codes[3];
    m_nTextOrientation = read.codes[4];
    const double h = m_dTextHeight;
    const std::string text = StoredText(FormatDimensionNumber(radius * sweep * kPi / 180.0
                                                / UnitOf(m_pDoc), read.format, read.precision),
        read, false);
    double mainWidth = 0.0, tolerWidth = 0.0;
    dim_shared::StoredTextWidths(*this, text, read, h, &mainWidth, &tolerWidth);

    CPoint3D x(xx, xy, 0);
    if (2.0 * Distance(centre, x) < chord)
        return 0;
    CPoint3D foot = s;
    if (!SamePlace(s, e)) {
        double fx = 0.0, fy = 0.0;
        PerpendicularFoot(s.x, s.y, e.x, e.y, x.x, x.y, &fx, &fy);
        foot = CPoint3D(fx, fy, 0);
    } else {
        x = At(s, Vec { (s.x - centre.x) / radius, (s.y - centre.y) / radius },
            Distance(x, centre));
    }
    const Vec o { x.x - foot.x, x.y - foot.y };
    const double offset = std::hypot(o.x, o.y);
    if (offset < 3.0)
        return 0;
    const Vec n { o.x / offset, o.y / offset };
    const double gap = m_dExtGap * h, length = m_dExtLength * h, over = m_dExtOvershoot * h;
    CPoint3D s1 = At(s, o, 1.0), e1 = At(e, o, 1.0);
    if (m_nExtType == 2) {
        if (offset < gap + length)
            s1 = At(s, n, gap + length), e1 = At(e, n, gap + length);
    } else if (offset < gap) {
        return 0;
    }
    CPoint3D out[kArcLengthPoints];
    out[0] = centre;
    out[1] = s1;
    out[2] = e1;
    out[3] = At(s, n, gap);
    out[4] = At(s1, n, over);
    out[5] = At(e, n, gap);
    out[6] = At(e1, n, over);
    out[7] = s;
    out[8] = e;
    double direction = 0.0;
    const CPoint3D mid = ArcMiddle(centre, s1, e1, n, &direction);
    PlaceArcText(centre, mid, direction, true, &out[9], &out[10]);
    // Below the arc the text along it ends at the middle.
    if (m_nTextOrientation % 2 == 0 && m_nTextLocation != 0)
        m_nTextAlign = m_nTextOrientation >= 2 ? 0 : 2;
    std::snprintf(m_szText, sizeof m_szText, "%s", text.c_str());
    if (!draw) {
        std::copy(out, out + kArcLengthPoints, p);
        return 1;
    }
    std::vector<CPoint3D> arc { centre, s1, e1 };
    DrawCircleArc(dc, m_pView, arc, 3);
    DrawPolyline(dc, m_pView, &out[3], 2);
    DrawPolyline(dc, m_pView, &out[5], 2);
    DrawTextBoxOutline(dc, out[9], out[10], text.c_str(), mainWidth, tolerWidth);
    return 1;
}
