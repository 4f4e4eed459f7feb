// Progressive dimensions: a row of points measured from one reference along
// X or Y, one dimension entity per point whose dimension lines join end to
// end; and radius progressive dimensions, the points' distances from a
// centre shown on the ray through the text location.
#include "dimension/kd_dim.h"
#include "dimension/dim_shared.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/number_format.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "render/arcs.h"
#include "render/polyline.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dim_shared;

// The same two numbers stand for the outside and leader layouts in dim_radius.cpp, which also
// keeps its mode in m_wDirection, so a value there has meaning only together with the command that
// set it.
constexpr WORD kAlongX = 10326;
constexpr WORD kAlongY = 10327;
constexpr double kTwoPi = 6.2831853071796;
// Places of one stored step: 0 the reference at the level of the dimension line, 1 and 2 the
// dimension line from A to B, 3 and 4 A's extension line, 5 and 6 B's, 7 and 8 the text's base and
// the point one text height from it. Drawing and regeneration index by these numbers.
constexpr int kProgressivePoints = 9;
// Places of one stored radius step: 0 the centre, 1 and 2 the start and end of the arc, 3 and 4
// the dimension line on the ray, 5 and 6 the text's base and the point one text height from it.
constexpr int kRadiusProgressivePoints = 7;

// A point by its coordinate along the measuring axis and the one across it.
struct Axis {
    bool y;
    double Along(const CPoint3D& p) const { return y ? p.y : p.x; }
    double Across(const CPoint3D& p) const { return y ? p.x : p.y; }
    // The inverse of Along and Across, with z set to 0. With y set, Make(7, 2) gives the point (2,
    // 7), whose Along is 7 again.
    CPoint3D Make(double along, double across) const
    {
        return y ? CPoint3D(across, along, 0) : CPoint3D(along, across, 0);
    }
};

// The text location moved onto the reference along the measuring axis.
CPoint3D AlignedText(const CPoint3D& reference, const CPoint3D& text, bool alongY)
{
    // The text keeps its across coordinate, which places the dimension line, and takes the
    // reference's along coordinate. BuildProgressiveStep relies on this, since it measures from
    // step[2] and not from step[0].
    return alongY ? CPoint3D(text.x, reference.y, 0) : CPoint3D(reference.x, text.y, 0);
}

} // namespace

// Draws while m_bEmit is 0 and otherwise adds an entity to the document. Emitting overwrites the
// type code, line type and thickness in m_attr, so a caller that still needs its own type code
// must save it and put it back.
int CKdDim::OutputCircleArc(CDC* dc, const CPoint3D& centre, const CPoint3D& start, const CPoint3D& end)
{
    std::vector<CPoint3D> arc { centre, start, end };
    if (!m_bEmit) {
        DrawCircleArc(dc, m_pView, arc, 3);
        return 1;
    }
    if (!m_pDoc)
        return 0;
    m_attr.SetTypeCode(BYTE(kCircleArcType));
    m_attr.SetLineType(0);
    m_attr.SetLineThickness(0.0f);
    return m_pDoc->AddEntityChunked(&m_attr, "", arc.data(), 3) ? 1 : 0;
}

int CKdDim::OutputOriginMark(CDC* dc, const CPoint3D& at, double size)
{
    // Start and end are one point, so size is the mark's diameter: a size of 6 puts the rim 3 from
    // the centre.
    const CPoint3D rim(at.x + size / 2, at.y, 0);
    return OutputCircleArc(dc, at, rim, rim);
}

bool CKdDim::HasProgressiveAxis() const
{
    return m_wDirection == kAlongX || m_wDirection == kAlongY;
}

// Lays one step from A, B and the aligned text in step[0] to step[2]. Without draw the result
// replaces them and fills all nine places, so the array must hold nine although three are read.
// With draw the step is left as it was.
int CKdDim::BuildProgressiveStep(CDC* dc, CPoint3D* step, BOOL draw, bool alongY)
{
    const Axis axis { alongY };
    const CPoint3D a = step[0], b = step[1], t0 = step[2];
    const double h = m_dTextHeight;
    // The number runs from the reference while the dimension line spans A to B. With the reference
    // at 0, A at 30 and B at 50, the line covers 30 to 50 and the text says 50.
    const double measured = std::fabs(axis.Along(b) - axis.Along(t0));
    const double zoom = ViewPortOf(m_pView).GetZoomFactor();
    // The negated test also turns away a zoom that is not a number, before it is divided by. The
    // limit shrinks as the zoom grows: at zoom 2 a distance under 1.5 is refused.
    if (!(zoom > 0.0) || measured < 3.0 / zoom)
        return 0;
    double textWidth = 0.0, tolerWidth = 0.0;
    ComposeText(FormatDimensionNumber(measured / UnitOf(m_pDoc), m_nFormat, m_nPrecision), h,
        &textWidth, &tolerWidth);

    double t = axis.Across(t0);
    const double qa = axis.Across(a), qb = axis.Across(b);
    // Extension lines of fixed length need room for the length and the gap, so the dimension line
    // is pushed away from both points until they fit. With a reach of 8, B at 5 and A at 10, a
    // text at 6 goes to 13 for B and then to 18 for A.
    if (m_nExtType == 2) {
        const double reach = (m_dExtLength + m_dExtGap) * h;
        if (std::fabs(t - qb) < reach)
            t = t < qb ? qb - reach : qb + reach;
        // The side of B settles the direction, and A can then only push the line farther the same
        // way. That keeps the room already made for B.
        if (t < qb) {
            if (qa - reach < t)
                t = qa - reach;
        } else if (qa + reach > t) {
            t = qa + reach;
        }
    }
    CPoint3D out[kProgressivePoints];
    out[0] = axis.Make(axis.Along(t0), t);
    out[1] = axis.Make(axis.Along(a), t);
    out[2] = axis.Make(axis.Along(b), t);
    const auto extension = [&](const CPoint3D& q, double across, CPoint3D* from, CPoint3D* to) {
        // The line is dropped when the point lies within the gap of the dimension line, as nothing
        // would be left to draw; the caller then collapses its two places.
        const double e = std::fabs(t - across);
        if (e == 0.0 || e <= m_dExtGap * h)
            return false;
        // Type 1 starts one gap from the point, the other type a fixed length short of the
        // dimension line. For a point at 0, a line at 20, height 2, gap 1, length 3 and overshoot
        // 1, the lines run from 2 to 22 and from 14 to 22.
        const double o = m_nExtType == 1 ? m_dExtGap * h : e - m_dExtLength * h;
        const double s = t > across ? 1.0 : -1.0;
        *from = axis.Make(axis.Along(q), across + s * o);
        *to = axis.Make(axis.Along(q), t + s * m_dExtOvershoot * h);
        return true;
    };
    // Bit 1 leaves out A's extension line, which the step before has already made as its B line.
    // Equal places 3 and 4 are the sign that there is nothing to draw, and both drawing paths skip
    // such a pair.
    if ((m_wLayoutFlags & 1) || !extension(a, qa, &out[3], &out[4]))
        out[3] = out[4] = out[1];
    if ((m_wLayoutFlags & 2) || !extension(b, qb, &out[5], &out[6]))
        out[5] = out[6] = out[2];

    // The text beside B's extension line, on the side of A.
    const double d = axis.Along(b) - axis.Along(a);
    const bool first = m_nTextLocation == 0;
    // Brings any orientation, negative ones included, into 0 to 3, so -1 becomes 3. Orientations 0
    // and 2 run along the measuring axis, 1 and 3 across it, and 2 and 3 are the half-turned forms
    // handled at the end.
    const int o = ((m_nTextOrientation % 4) + 4) % 4;
    const bool along = o == 0 || o == 2;
    const double bx = axis.Along(b);
    CPoint3D in, up;
    int align = 0;
    if (!alongY) {
        // The base is chosen so that the whole height clears the line by h / 2. Below the line, a
        // base at t - 1.5h with its up point h higher fills t - 1.5h to t - h / 2.
        const double y = t + (first ? (along ? h / 2 : h / 2) : (along ? -1.5 * h : -h / 2));
        // Text across the axis grows towards smaller x, so right of B the base starts at 2h to
        // keep the same clearance of h that it has on the left.
        const double x = d > 0 ? bx - h : (along ? bx + h : bx + 2 * h);
        in = CPoint3D(x, y, 0);
        up = along ? CPoint3D(x, y + h, 0) : CPoint3D(x - h, y, 0);
        if (along)
            align = d > 0 ? 2 : 0;
        else
            align = first ? 0 : 2;
    } else {
        const double x = t + (first ? (along ? 1.5 * h : h / 2) : -h / 2);
        // Horizontal text grows upwards from its base, so below B it starts 2h down and ends h
        // short of B.
        const double y = d > 0 ? (along ? bx - h : bx - 2 * h) : bx + h;
        in = CPoint3D(x, y, 0);
        up = along ? CPoint3D(x - h, y, 0) : CPoint3D(x, y + h, 0);
        if (along)
            align = d > 0 ? 2 : 0;
        else
            align = first ? 0 : 2;
    }
    m_nTextAlign = align;
    // The preview ends here, before the half turn, because swapping base and up would outline the
    // same box.
    if (draw) {
        DrawPolyline(dc, m_pView, &out[1], 2);
        for (const int e : { 3, 5 })
            if (!SamePlace(out[e], out[e + 1]))
                DrawPolyline(dc, m_pView, &out[e], 2);
        CPoint3D box[5];
        FitTextBox(in.x, in.y, up.x, up.y, box, m_szText, align, textWidth, tolerWidth);
        box[4] = box[0];
        DrawPolyline(dc, m_pView, box, 5);
        return 1;
    }
    // A half turn exchanges the base with the up point, and the alignment has to flip with it or
    // the text would run off to the other side of its anchor.
    if (o == 2 || o == 3) {
        std::swap(in, up);
        m_nTextAlign = Flip(m_nTextAlign);
    }
    out[7] = in;
    out[8] = up;
    std::copy(out, out + kProgressivePoints, step);
    m_nOutPoints = kProgressivePoints;
    return 1;
}

// The count covers the three inputs; without draw the array still needs nine places.
int CKdDim::BuildProgressiveStepX(CDC* dc, CPoint3D* step, int count, BOOL draw)
{
    return count < 3 ? 0 : BuildProgressiveStep(dc, step, draw, false);
}

int CKdDim::BuildProgressiveStepY(CDC* dc, CPoint3D* step, int count, BOOL draw)
{
    return count < 3 ? 0 : BuildProgressiveStep(dc, step, draw, true);
}

// The last point is the text location and the others form the row, so four points give two steps
// and two points give none. A step too short to lay is skipped here and the rest are still drawn.
int CKdDim::PreviewProgressive(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    if (count < 2)
        return 0;
    if (!draw || !HasProgressiveAxis())
        return 1;
    const bool alongY = m_wDirection == kAlongY;
    const std::vector<CPoint3D> row(points, points + count);
    const CPoint3D t = AlignedText(row[0], row[std::size_t(count - 1)], alongY);
    for (int i = 0; i + 2 < count; ++i) {
        // From the second step on, A is the point that was B one step earlier, so its extension
        // line is left out.
        m_wLayoutFlags = i > 0 ? 1 : 0;
        CPoint3D step[kProgressivePoints] = { row[std::size_t(i)], row[std::size_t(i) + 1], t };
        BuildProgressiveStep(dc, step, TRUE, alongY);
    }
    // The flags belong to the object, so they are cleared before another layout can pick them up.
    m_wLayoutFlags = 0;
    return 1;
}

// Returns 1 when there is nothing to create and 0 when storing fails. Steps stored before a
// failure are kept.
int CKdDim::CreateProgressive(CDC* dc, CPoint3D* points, int* count)
{
    if (*count < 2 || !HasProgressiveAxis())
        return 1;
    m_bEmit = 1;
    m_attr.SetLineThickness(0.0f);
    const bool alongY = m_wDirection == kAlongY;
    const std::vector<CPoint3D> row(points, points + *count);
    const CPoint3D t = AlignedText(row[0], row[std::size_t(*count - 1)], alongY);
    int done = 1;
    for (int i = 0; i + 2 < *count && done; ++i) {
        m_wLayoutFlags = i > 0 ? 1 : 0;
        CPoint3D step[kProgressivePoints] = { row[std::size_t(i)], row[std::size_t(i) + 1], t };
        // A point at the reference ends the row; those before it stay.
        if (!BuildProgressiveStep(dc, step, FALSE, alongY))
            break;
        // The style is formatted after the build, which has just set m_nTextAlign for this step.
        const CString style = FormatStyle(kDimProgressiveKind);
        const BYTE type = BYTE(m_attr.GetTypeCode());
        // Type 79 is what RegenerateProgressive looks for when it gathers the row again, so the
        // two must agree. The type code is restored afterwards because the drawing method passed
        // here can overwrite it through OutputCircleArc.
        done = StoreDimension(dc, style, step, kProgressivePoints, BYTE(79), &CKdDim::DrawProgressive);
        m_attr.SetTypeCode(type);
    }
    m_wLayoutFlags = 0;
    return done;
}

int CKdDim::DrawProgressive(CDC* dc, CPoint3D* points, int count)
{
    if (count < kProgressivePoints || (!dc && !m_bEmit))
        return 1;
    const std::vector<CPoint3D> p(points, points + kProgressivePoints);
    // Places 7 and 8 lie one text height apart in each layout, so the height is recovered from the
    // stored points rather than from the current settings.
    const StoredHeadSize head(*this, std::hypot(p[8].x - p[7].x, p[8].y - p[7].y));
    const double size = head.Size();
    const DimStyleRead read = ReadStyle(kDimProgressiveKind);
    // The first of a row starts at the reference: its origin mark.
    if (SamePlace(p[0], p[1]) && !OutputOriginMark(dc, p[0], size))
        return 0;
    for (const int e : { 3, 5 })
        if (!SamePlace(p[std::size_t(e)], p[std::size_t(e) + 1])
            && !OutputLine(dc, p[std::size_t(e)], p[std::size_t(e) + 1]))
            return 0;
    if (!OutputArrow(dc, p[1], p[2], size))
        return 0;
    // Measured again from place 0 to place 2, so the text follows the stored points after an edit.
    // Place 1 would give the length of this step alone.
    const double value = std::hypot(p[2].x - p[0].x, p[2].y - p[0].y) / UnitOf(m_pDoc);
    const std::string text = StoredText(
        FormatDimensionNumber(std::isfinite(value) ? value : 0.0, read.format, read.precision),
        read, false);
    return OutputStoredText(dc, p[7], p[8], text, read);
}

// Lays the row through LayRadiusProgressive and previews or stores each result. The callback
// cannot stop the walk, so a failed store is remembered in done while the later points are still
// tried.
int CKdDim::BuildRadiusProgressive(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    if (count < 2)
        return 0;
    int done = 1;
    LayRadiusProgressive(points, count, [&](int, CPoint3D* out) {
        if (draw) {
            PreviewRadiusProgressiveStep(dc, out, kRadiusProgressivePoints);
            return;
        }
        const BYTE type = BYTE(m_attr.GetTypeCode());
        if (!StoreDimension(dc, FormatStyle(kDimRadiusProgressiveKind), out,
                kRadiusProgressivePoints, BYTE(78), &CKdDim::DrawRadiusProgressive))
            done = 0;
        m_attr.SetTypeCode(type);
    });
    return draw ? 1 : done;
}

// Works in a frame turned so that the ray from the centre to the text is the positive x axis, then
// turns the results back. With the centre at (0, 0) and the text at (0, 10), the point (3, 4)
// becomes (4, -3); its distance 5 is marked at (5, 0), which turns back to (0, 5).
void CKdDim::LayRadiusProgressive(
    const CPoint3D* points, int count, const std::function<void(int, CPoint3D*)>& each)
{
    if (count < 2)
        return;
    const CPoint3D r = points[0], t = points[count - 1];
    double theta = 0.0;
    if (!SamePlace(r, t))
        VectorAngle(t.x - r.x, t.y - r.y, &theta);
    const double c = std::cos(theta), s = std::sin(theta);
    const double sx = t.x >= r.x ? 1.0 : -1.0, sy = t.y >= r.y ? 1.0 : -1.0;
    // The turn is about the world origin and not about the centre, which is why the centre itself
    // is turned too.
    const auto toRay = [c, s](const CPoint3D& p) {
        return CPoint3D(p.x * c + p.y * s, -p.x * s + p.y * c, 0);
    };
    const auto fromRay = [c, s](const CPoint3D& p) {
        return CPoint3D(p.x * c - p.y * s, p.x * s + p.y * c, 0);
    };
    const CPoint3D centre = toRay(r);
    CPoint3D previous = centre;
    const double h = m_dTextHeight;
    const int o = ((m_nTextOrientation % 4) + 4) % 4;
    for (int i = 1; i + 1 < count; ++i) {
        const CPoint3D pm = toRay(points[i]);
        // A point on the centre has no radius to divide by in the angles below. It is passed over,
        // and previous keeps its value.
        const double v = std::hypot(pm.x - centre.x, pm.y - centre.y);
        if (v < 0.001)
            continue;
        // Lengths along the arc become angles by dividing by the radius: an overshoot of 2 at
        // radius 40 is 0.05 radians.
        const double ov = m_dExtOvershoot * h / v;
        double alpha = 0.0;
        VectorAngle(pm.x - centre.x, pm.y - centre.y, &alpha);
        const auto on = [&](double phi) {
            return CPoint3D(centre.x + v * std::cos(phi), centre.y + v * std::sin(phi), 0);
        };
        const bool above = pm.y >= centre.y;
        CPoint3D out[kRadiusProgressivePoints];
        out[0] = centre;
        bool fixed = false;
        if (m_nExtType != 1) {
            // The fixed length is used only where the point lies at least that far round from the
            // ray. With f at 0.2, a point at 0.1 radians takes the gap form below instead.
            const double f = m_dExtLength * h / v;
            if (above && alpha >= f) {
                out[1] = on(-ov), out[2] = on(f), fixed = true;
            } else if (!above && alpha <= kTwoPi - f) {
                out[1] = on(kTwoPi - f), out[2] = on(ov), fixed = true;
            }
        }
        if (!fixed) {
            const double g = m_dExtGap * h / v;
            if (above) {
                out[1] = on(-ov);
                // Within the gap no arc is left between the ray and the point, so the overshoot
                // alone remains.
                out[2] = alpha <= g ? on(0) : on(alpha - g);
            } else {
                out[1] = alpha + g > kTwoPi ? on(0) : on(alpha + g);
                out[2] = on(ov);
            }
        }
        const CPoint3D k = above ? out[1] : out[2];
        // The line continues from the previous mark only when this one is farther out, otherwise
        // it starts at the centre. Distances 20, 50 and 30 give lines from 0 to 20, 20 to 50 and 0
        // to 30.
        out[3] = k.x > previous.x ? previous : centre;
        out[4] = CPoint3D(centre.x + v, centre.y, 0);
        previous = out[4];
        CPoint3D in, up;
        int align = 0;
        bool exchange = false;
        // Text along the ray sits on the side away from the arc. When the ray points left, base
        // and up change places so that the text is not upside down.
        if (o == 0 || o == 2) {
            in = CPoint3D(out[4].x - h / 2, out[4].y + (above ? -1.5 * h : h / 2), 0);
            up = CPoint3D(in.x, in.y + h, 0);
            align = sx > 0 ? 2 : 0;
            exchange = sx < 0;
        } else {
            in = CPoint3D(k.x, k.y + (above ? -h / 2 : h / 2), 0);
            up = CPoint3D(in.x - h, in.y, 0);
            if (above) {
                align = sx < 0 ? 2 : 0;
                exchange = sx > 0;
            } else {
                align = sx < 0 ? 0 : 2;
                exchange = sx > 0;
            }
        }
        if (exchange)
            std::swap(in, up);
        int turns = o == 2 ? 1 : 0;
        // One half turn for text below the centre and one for orientation 3; where both apply they
        // cancel.
        if (o == 1 || o == 3)
            turns = (sy < 0 ? 1 : 0) + (o == 3 ? 1 : 0);
        for (int turn = 0; turn < turns; ++turn) {
            std::swap(in, up);
            align = Flip(align);
        }
        out[5] = in;
        out[6] = up;
        m_nTextAlign = align;
        for (CPoint3D& p : out)
            p = fromRay(p);
        // The index is that of the measured point, with gaps where points were passed over, so the
        // update can match a result to its entity.
        each(i, out);
    }
}

int CKdDim::PreviewRadiusProgressiveStep(CDC* dc, CPoint3D* points, int count)
{
    if (count < kRadiusProgressivePoints)
        return 0;
    // Emitting is switched off around the arc, since OutputCircleArc would otherwise add an entity
    // during a preview.
    const int kept = m_bEmit;
    m_bEmit = 0;
    OutputCircleArc(dc, points[0], points[1], points[2]);
    m_bEmit = kept;
    DrawPolyline(dc, m_pView, &points[3], 2);
    const double value
        = std::hypot(points[4].x - points[0].x, points[4].y - points[0].y) / UnitOf(m_pDoc);
    double textWidth = 0.0, tolerWidth = 0.0;
    ComposeText(FormatDimensionNumber(value, m_nFormat, m_nPrecision), m_dTextHeight, &textWidth,
        &tolerWidth);
    CPoint3D box[5];
    FitTextBox(points[5].x, points[5].y, points[6].x, points[6].y, box, m_szText, m_nTextAlign,
        textWidth, tolerWidth);
    box[4] = box[0];
    DrawPolyline(dc, m_pView, box, 5);
    return 1;
}

int CKdDim::CreateRadiusProgressive(CDC* dc, CPoint3D* points, int* count)
{
    if (*count < 2)
        return 1;
    m_bEmit = 1;
    m_attr.SetLineThickness(0.0f);
    return BuildRadiusProgressive(dc, points, *count, FALSE);
}

int CKdDim::DrawRadiusProgressive(CDC* dc, CPoint3D* points, int count)
{
    if (count < kRadiusProgressivePoints || (!dc && !m_bEmit))
        return 1;
    const std::vector<CPoint3D> p(points, points + kRadiusProgressivePoints);
    const StoredHeadSize head(*this, std::hypot(p[6].x - p[5].x, p[6].y - p[5].y));
    const double size = head.Size();
    const DimStyleRead read = ReadStyle(kDimRadiusProgressiveKind);
    if (!OutputCircleArc(dc, p[0], p[1], p[2]))
        return 0;
    if (SamePlace(p[0], p[3]) && !OutputOriginMark(dc, p[0], size))
        return 0;
    if (!OutputArrow(dc, p[3], p[4], size))
        return 0;
    const double value = std::hypot(p[4].x - p[0].x, p[4].y - p[0].y) / UnitOf(m_pDoc);
    const std::string text = StoredText(
        FormatDimensionNumber(std::isfinite(value) ? value : 0.0, read.format, read.precision),
        read, true);
    return OutputStoredText(dc, p[5], p[6], text, read);
}

namespace {

bool Near(const CPoint3D& a, double x, double y, double within)
{
    return std::fabs(a.x - x) < within && std::fabs(a.y - y) < within;
}

// The ids of a row: from the first entity of `type` before `id` with the
// same point 0 (walking back while that holds) to the last after it.
std::vector<int> RowOf(CKrdDoc* doc, int id, int type, const CPoint3D& origin)
{
    const auto member = [&](int at) {
        CEntity* e = at >= 1 ? doc->GetEntity(at) : nullptr;
        if (!e || e->IsErased() || e->GetTypeCode() != type || e->GetPointCount() < 1)
            return false;
        std::vector<CPoint3D> p(std::size_t(e->GetPointCount()));
        CDrawEntity record(doc);
        doc->GetEntityData(at, &record, p.data(), nullptr, nullptr);
        return Near(p[0], origin.x, origin.y, 1e-5);
    };
    int first = id;
    while (member(first - 1))
        --first;
    std::vector<int> ids;
    for (int at = first; at == first || member(at); ++at) {
        if (!member(at))
            break;
        ids.push_back(at);
    }
    return ids;
}

std::vector<CPoint3D> StoredPoints(CKrdDoc* doc, int id)
{
    std::vector<CPoint3D> p(std::size_t(std::max<int>(doc->GetEntityPointCount(id), 0)));
    CDrawEntity record(doc);
    doc->GetEntityData(id, &record, p.data(), nullptr, nullptr);
    return p;
}

// Rewritten entities are marked (flag bit 8).
void MarkRewritten(CKrdDoc* doc, const std::vector<int>& ids)
{
    for (const int id : ids)
        doc->SetEntityFlags(id, BYTE(doc->GetEntityFlags(id) | 8));
}

// The application's direction sub-mode, given back however the
// regeneration ends.
class KeepDirectionMode {
public:
    KeepDirectionMode()
        : m_kept(GetAppContext().GetDimDirectionMode())
    {
    }
    ~KeepDirectionMode() { GetAppContext().SetDimDirectionMode(m_kept); }
    KeepDirectionMode(const KeepDirectionMode&) = delete;
    KeepDirectionMode& operator=(const KeepDirectionMode&) = delete;

private:
    short m_kept;
};

} // namespace

int CKdDim::ReadRowStyle(char kind)
{
    const DimStyleRead read = ReadStyle(kind);
    m_nTextLocation = read.codes[3];
    m_nTextOrientation = read.codes[4];
    m_nExtType = (read.found & (1 << 6)) ? 2 : 1;
    return 1;
}

// Turns a dragged grip back into the row that made the dimensions, then lays that row again. Grips
// are matched by position and the lowest index wins, so where places 0 and 1 coincide the drag
// counts as the reference. The text grips and a drag that goes nowhere return 0.
int CKdDim::RegenerateProgressive(CDC* dc, int id, const CPoint3D* edited, double gx, double gy,
    const CPoint3D& moved, BOOL preview, CString& style)
{
    if (!m_pDoc || !edited)
        return 0;
    const std::vector<CPoint3D> e(edited, edited + kProgressivePoints);
    int k = 0;
    for (int j = 0; j < kProgressivePoints; ++j)
        if (Near(e[std::size_t(j)], gx, gy, 1e-8)) {
            k = j;
            break;
        }
    ReadRowStyle(kDimProgressiveKind);
    const double h = std::hypot(e[8].x - e[7].x, e[8].y - e[7].y);
    m_dTextHeight = h;
    if (Near(moved, gx, gy, 1e-8) || k == 7 || k == 8)
        return 0;
    const bool horizontal = std::fabs(e[1].y - e[2].y) < 1e-8;
    if (!horizontal && std::fabs(e[1].x - e[2].x) >= 1e-8)
        return 0; // an oblique dimension line
    const KeepDirectionMode keep;
    const Axis axis { !horizontal };
    m_wDirection = horizontal ? kAlongX : kAlongY;
    GetAppContext().SetDimDirectionMode(short(m_wDirection));

    const std::vector<int> ids = RowOf(m_pDoc, id, 79, e[0]);
    if (ids.empty())
        return 0;
    const std::vector<CPoint3D> firstPoints = StoredPoints(m_pDoc, ids.front());
    std::vector<CPoint3D> row;
    // The measured points are not stored, so the start of an extension line stands in for one; its
    // along coordinate is the same. A row whose first line does not begin at the reference falls
    // back on place 0.
    row.push_back(Near(firstPoints[1], e[0].x, e[0].y, 1e-5) ? firstPoints[3] : e[0]);
    CPoint3D last;
    for (const int member : ids) {
        const std::vector<CPoint3D> p = StoredPoints(m_pDoc, member);
        row.push_back(p[5]);
        last = p[2];
    }
    const std::size_t j = std::size_t(id - ids.front());
    CPoint3D text = last;
    if (k == 0 || (e[0].x == gx && e[0].y == gy)) {
        row[0] = axis.Make(axis.Along(moved), axis.Across(row[0]));
        // Along the axis the drag moves the reference, across it the dimension line. Dragging (10,
        // 50) to (12, 55) on a horizontal row with its end at (80, 50) gives x 12 for the
        // reference and (80, 55) for the text.
        text = axis.Make(axis.Along(last), axis.Across(moved) + axis.Across(last) - axis.Across(e[0]));
    } else if (k == 3) {
        // Row entry j is A of this entity and B of the one before, so both change together.
        row[j] = moved;
    } else if (k == 5) {
        row[j + 1] = moved;
    } else if (k == 4 || k == 6) {
        const double from = axis.Across(e[k == 4 ? 1 : 2]);
        // The overshoot is kept in text heights: a grip dragged 4 past the line at height 2 gives
        // 2.
        m_dExtOvershoot = h > 0.0 ? std::fabs(axis.Across(moved) - from) / h : m_dExtOvershoot;
    } else {
        const std::size_t at = k == 1 ? j : j + 1;
        row[at] = axis.Make(axis.Along(moved), axis.Across(row[at]));
        text = moved;
    }
    row.push_back(text);
    if (preview)
        return PreviewProgressive(dc, row.data(), int(row.size()), TRUE);
    // A separate variable, because the update advances the id it is given.
    int written = ids.front();
    if (!UpdateProgressiveEntities(dc, &written, row.data(), int(row.size()), style))
        return 0;
    MarkRewritten(m_pDoc, ids);
    return 1;
}

int CKdDim::UpdateProgressiveEntities(CDC*, int* id, CPoint3D* points, int count, CString& style)
{
    if (count < 2 || !m_pDoc || !HasProgressiveAxis())
        return 0;
    const bool alongY = m_wDirection == kAlongY;
    const std::vector<CPoint3D> row(points, points + count);
    const CPoint3D t = AlignedText(row[0], row[std::size_t(count - 1)], alongY);
    const int first = *id;
    // Entity first + i receives step i, so the row must be in the order of the ids. A step that
    // cannot be laid returns 0, with the earlier entities already rewritten.
    for (int i = 0; i + 2 < count; ++i) {
        m_wLayoutFlags = i > 0 ? 1 : 0;
        CPoint3D step[kProgressivePoints] = { row[std::size_t(i)], row[std::size_t(i) + 1], t };
        if (!BuildProgressiveStep(nullptr, step, FALSE, alongY)) {
            m_wLayoutFlags = 0;
            return 0;
        }
        style = FormatStyle(kDimProgressiveKind);
        *id = first + i;
        const int points9 = std::min<int>(m_pDoc->GetEntityPointCount(*id), kProgressivePoints);
        m_pDoc->SetEntityPoints(step, points9, *id, 0, 1);
    }
    m_wLayoutFlags = 0;
    return 1;
}

int CKdDim::RegenerateRadiusProgressive(CDC* dc, int id, const CPoint3D* edited, double gx,
    double gy, const CPoint3D& moved, BOOL preview, CString& style)
{
    if (!m_pDoc || !edited)
        return 0;
    const std::vector<CPoint3D> e(edited, edited + kRadiusProgressivePoints);
    int k = 0;
    for (int j = 0; j < kRadiusProgressivePoints; ++j)
        if (Near(e[std::size_t(j)], gx, gy, 1e-8)) {
            k = j;
            break;
        }
    ReadRowStyle(kDimRadiusProgressiveKind);
    m_dTextHeight = std::hypot(e[6].x - e[5].x, e[6].y - e[5].y);
    if (Near(moved, gx, gy, 1e-8) || k == 5 || k == 6)
        return 0;
    const std::vector<int> ids = RowOf(m_pDoc, id, 78, e[0]);
    if (ids.empty())
        return 0;
    std::vector<CPoint3D> row { StoredPoints(m_pDoc, ids.front())[0] };
    CPoint3D last;
    for (const int member : ids) {
        const std::vector<CPoint3D> p = StoredPoints(m_pDoc, member);
        // Place 1 lies on the arc, at the measured radius from the centre, so the distance is
        // kept.
        row.push_back(p[1]);
        last = p[4];
    }
    const std::size_t j = std::size_t(id - ids.front());
    CPoint3D text = last;
    if (k == 0 || (row[0].x == gx && row[0].y == gy))
        row[0] = moved;
    else if (k == 1)
        row[j + 1] = moved;
    else
        text = CPoint3D(moved.x + e[4].x - e[std::size_t(k)].x, moved.y + e[4].y - e[std::size_t(k)].y, 0);
    row.push_back(text);
    if (preview)
        return BuildRadiusProgressive(dc, row.data(), int(row.size()), TRUE);
    int written = ids.front();
    if (!UpdateRadiusProgressiveEntities(dc, &written, row.data(), int(row.size()), style))
        return 0;
    MarkRewritten(m_pDoc, ids);
    return 1;
}

int CKdDim::UpdateRadiusProgressiveEntities(
    CDC*, int* id, CPoint3D* points, int count, CString& style)
{
    if (count < 2 || !m_pDoc)
        return 0;
    const int first = *id;
    // Each measured point writes its own entity; one too near the centre
    // for a dimension leaves its entity as it was, and the others keep
    // their own ids.
    LayRadiusProgressive(points, count, [&](int i, CPoint3D* out) {
        *id = first + i - 1;
        style = WithAlignmentLetter(m_strStyle, m_nTextAlign);
        m_pDoc->SetEntityText(style, *id);
        const int n = std::min<int>(m_pDoc->GetEntityPointCount(*id), kRadiusProgressivePoints);
        m_pDoc->SetEntityPoints(out, n, *id, 0, 1);
    });
    return 1;
}
