// Linear and coordinate dimensions laid out again after one of their stored
// points was dragged: library routines that nothing calls yet.
#include "dimension/kd_dim.h"
#include "dimension/dim_shared.h"

#include "geometry/number_format.h"
#include "geometry/vector_math.h"
#include "render/polyline.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace dim_shared;

constexpr WORD kFree = 10317;
constexpr int kLinearPoints = 12;
constexpr int kCoordinatePoints = 6;

double Length(const CPoint3D& from, const CPoint3D& to)
{
    return std::hypot(to.x - from.x, to.y - from.y);
}

// Coinciding points give the zero vector, and moving a point along it changes nothing.
Vec Unit(const CPoint3D& from, const CPoint3D& to)
{
    const double l = Length(from, to);
    return l > 0.0 ? Vec { (to.x - from.x) / l, (to.y - from.y) / l } : Vec { 0, 0 };
}

// The signed part of the step that lies along unit; movement across it is dropped.
double Along(const CPoint3D& from, const CPoint3D& to, Vec unit)
{
    return (to.x - from.x) * unit.x + (to.y - from.y) * unit.y;
}

double AngleOf(const CPoint3D& from, const CPoint3D& to)
{
    double angle = 0.0;
    VectorAngle(to.x - from.x, to.y - from.y, &angle);
    return angle;
}

// The first match wins when points coincide. Without a match the result is 0, which callers cannot
// tell from a hit on point 0.
int FirstNear(const CPoint3D* points, int count, double x, double y, double within)
{
    for (int i = 0; i < count; ++i)
        if (std::fabs(points[i].x - x) < within && std::fabs(points[i].y - y) < within)
            return i;
    return 0;
}

} // namespace

// Takes the points as they were before the drag and finds the dragged one by its old position.
// Points 0 and 1 lead to a full new layout, 2 and 4 slide the extension-line starts, and the rest
// slide the dimension line with its text. Returns 0 for too few points or an extension direction
// too short to use; in the latter case the text and line settings have already been taken from the
// style.
int CKdDim::RegenerateLinear(
    CDC* dc, CPoint3D* p, double oldX, double oldY, const CPoint3D& moved, BOOL draw, int count)
{
    if (count < kLinearPoints)
        return 0;
    // The layout before the drag, so lengths and directions read later are not disturbed by the
    // writes to p.
    const std::vector<CPoint3D> q(p, p + kLinearPoints);
    const int v = FirstNear(p, kLinearPoints, oldX, oldY, 0.0001);
    const DimStyleRead read = ReadStyle(kDimLinearKind);
    m_nTextOrientation = read.codes[5];
    // Packs two codes into one number: 2 and 3 give 3 * 2 + 3 - 4 = 5.
    m_nTextLocation = 3 * read.codes[3] + read.codes[4] - 4;
    m_nLinePosition = read.codes[6];
    const double h = Length(p[10], p[11]);
    // Measures points 7 to 9 at the moment of the call, so it must run after they have moved and
    // before point 7 is reused for the second tip.
    const auto compose = [&](double* mainWidth, double* tolerWidth) {
        const std::string text = StoredText(
            FormatDimensionNumber(Length(p[7], p[9]) / UnitOf(m_pDoc), read.format, read.precision),
            read);
        StoredTextWidths(*this, text, read, h, mainWidth, tolerWidth);
        return text;
    };
    const auto drawExtensions = [&] {
        if (!draw)
            return;
        DrawPolyline(dc, m_pView, &p[2], 2);
        DrawPolyline(dc, m_pView, &p[4], 2);
    };
    if (v == 0 || v == 1) {
        // Laid out free along the new measured line; the application's
        // sub-mode stays as it was.
        m_wDirection = kFree;
        // Distances from the first measured point to the start, tip and end of its extension line.
        // They are applied to both sides, so the second extension line takes the lengths of the
        // first.
        const double l = Length(q[0], q[2]), m = Length(q[0], q[7]), n = Length(q[0], q[3]);
        double delta = 0.0;
        // The angle between the measured line and the extension lines is kept, so the layout turns
        // with the measured line.
        AngleDifference(AngleOf(q[0], q[1]), AngleOf(q[0], q[7]), &delta);
        p[v] = moved;
        const double theta = AngleOf(p[0], p[1]) + delta;
        const Vec e { std::cos(theta), std::sin(theta) };
        p[2] = At(p[0], e, l), p[7] = At(p[0], e, m), p[3] = At(p[0], e, n);
        p[4] = At(p[1], e, l), p[9] = At(p[1], e, m), p[5] = At(p[1], e, n);
        drawExtensions();
        double mainWidth = 0.0, tolerWidth = 0.0;
        const std::string text = compose(&mainWidth, &tolerWidth);
        // The two tips now go into 6 and 7. Point 6 must take the first tip before point 7 is
        // overwritten.
        p[6] = p[7];
        p[7] = p[9];
        int align = m_nTextAlign;
        PlaceLinearText(p, mainWidth + tolerWidth, h, &align);
        m_nTextAlign = align;
        if (draw)
            DrawLinearPreview(dc, p, text.c_str(), align, mainWidth, tolerWidth);
        return 1;
    }
    // Both starts slide by the same distance, each along its own extension line. The tips stay
    // put, so the value and text need no new layout.
    if (v == 2 || v == 4) {
        const Vec first = Unit(q[0], q[2]), second = Unit(q[1], q[4]);
        const Vec& along = v == 2 ? first : second;
        if ((v == 2 ? Length(q[0], q[2]) : Length(q[1], q[4])) < 1e-8)
            return 0;
        // Taken before either point moves. With direction (0, 1), a drag by (3, 5) gives 5.
        const double t = Along(p[v], moved, along);
        p[2] = At(p[2], first, t);
        p[4] = At(p[4], second, t);
        drawExtensions();
        return 1;
    }
    if (Length(q[0], q[7]) < 1e-8)
        return 0;
    // The dimension line, the extension-line ends and the text slide along
    // the extension direction.
    const Vec along = Unit(q[0], q[7]);
    const double t = Along(p[v], moved, along);
    // Points 0 and 1 are the measured ones, and 2 and 4 are the extension-line starts, so these
    // four stay. Both tips shift alike, which leaves the measured value unchanged.
    for (int i = 3; i < kLinearPoints; ++i)
        if (i != 4)
            p[i] = At(p[i], along, t);
    double mainWidth = 0.0, tolerWidth = 0.0;
    const std::string text = compose(&mainWidth, &tolerWidth);
    if (draw) {
        // Pairs 2-3 and 4-5 are the extension lines, 6-7 and 8-9 the two parts of the dimension
        // line.
        for (const int i : { 2, 4, 6, 8 })
            DrawPolyline(dc, m_pView, &p[i], 2);
        m_nTextAlign = read.align;
        CPoint3D box[5];
        FitTextBox(p[10].x, p[10].y, p[11].x, p[11].y, box, text.c_str(), m_nTextAlign, mainWidth,
            tolerWidth);
        // The fifth point repeats the first to close the outline.
        box[4] = box[0];
        DrawPolyline(dc, m_pView, box, 5);
    }
    return 1;
}

// Moves what the dragged point controls, then composes the text again. The text points 4 and 5
// cannot be dragged and give 0. A leader position that is refused leaves the points alone but
// still redraws and returns 1.
int CKdDim::RegenerateCoordinate(
    CDC* dc, CPoint3D* p, double oldX, double oldY, const CPoint3D& moved, BOOL draw, int count)
{
    if (count < kCoordinatePoints)
        return 0;
    const int v = FirstNear(p, kCoordinatePoints, oldX, oldY, 1e-8);
    if (v == 4 || v == 5)
        return 0;
    // Decided before any point moves, since it picks both the axis a drag may follow and the axis
    // that is measured.
    const bool horizontal = std::fabs(p[3].y - p[1].y) < 1e-8;
    if (v == 2) {
        // Point 2 is where the value is measured from, so moving it changes only the number.
        p[2] = moved;
    } else if (v == 3) {
        // The step is saved first because point 3 itself moves inside the loop.
        const Vec by { moved.x - p[3].x, moved.y - p[3].y };
        for (int i = 0; i < kCoordinatePoints; ++i)
            if (i != 2)
                p[i] = At(p[i], by, 1.0);
    } else if (v == 1) {
        // The leader end stays on its side of the leader start.
        const double f = horizontal ? moved.x : moved.y;
        const double start = horizontal ? p[0].x : p[0].y, end = horizontal ? p[1].x : p[1].y;
        // With the start at 10 and the end at 4, only positions below 10 are accepted; 2 shifts
        // the end and both text points by -2.
        if (end < start ? f < start : f > start) {
            const Vec by = horizontal ? Vec { f - end, 0 } : Vec { 0, f - end };
            p[4] = At(p[4], by, 1.0);
            p[5] = At(p[5], by, 1.0);
            p[1] = At(p[1], by, 1.0);
        }
    } else {
        // The leader start stays between the leader end and the point.
        const double f = horizontal ? moved.x : moved.y;
        const double end = horizontal ? p[1].x : p[1].y, at = horizontal ? p[3].x : p[3].y;
        // Strictly between the two, whichever way the leader runs; reaching either one is refused.
        if ((f > end && f < at) || (f < end && f > at)) {
            if (horizontal)
                p[0].x = f;
            else
                p[0].y = f;
        }
    }
    const DimStyleRead read = ReadStyle(kDimCoordinateKind);
    // The sign is kept: 30 measured from 50 gives -20.
    const double value = horizontal ? p[3].y - p[2].y : p[3].x - p[2].x;
    CString text = m_szText; // the prefix
    text += FormatDimensionNumber(value / UnitOf(m_pDoc), read.format, read.precision).c_str();
    text += read.suffix;
    if (draw) {
        DrawPolyline(dc, m_pView, &p[0], 2);
        m_nTextAlign = read.align;
        const double h = Length(p[4], p[5]);
        CPoint3D box[5];
        FitTextBox(
            p[4].x, p[4].y, p[5].x, p[5].y, box, text, m_nTextAlign, TextWidth(text, h), 0.0);
        box[4] = box[0];
        DrawPolyline(dc, m_pView, box, 5);
    }
    return 1;
}
