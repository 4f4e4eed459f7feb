// Coordinate dimensions: a point labelled with its X or Y offset from a
// reference point at the end of a short leader.
#include "dimension/kd_dim.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/number_format.h"
#include "render/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr int kCoordinatePoints = 6;
// Below this x difference the leader start and the measured point stand on
// one vertical.
constexpr double kSameX = 0.00001;

// A missing document and a stored unit of 0 both give 1.0, so callers can divide by the result.
// With a unit of 10, an offset of 250 is written as 25.
double UnitOf(const CKrdDoc* doc)
{
    const double unit = doc ? doc->GetDrawingUnit() : 1.0;
    return unit != 0.0 ? unit : 1.0;
}

} // namespace

// Takes the reference point, the measured point and the text position in points[0] to points[2].
// With draw set it only paints the leader and a text outline. Otherwise the six stored points
// overwrite the input, so the array needs room for six even when count is 3.
int CKdDim::LayoutCoordinate(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    if (count < 3)
        return 0;
    const CPoint3D r = points[0], m = points[1], t = points[2];
    const double dx = std::fabs(t.x - m.x), dy = std::fabs(t.y - m.y);
    // The larger offset from the measured point picks the leader's direction, and a tie goes to
    // vertical. A vertical leader is labelled with the X offset, a horizontal one with the Y
    // offset.
    const bool vertical = dy >= dx;
    m_bHorizontalLeader = vertical ? 0 : 1;
    const double h = m_dTextHeight;
    const double gap = m_dExtGap * h, length = m_dExtLength * h;
    double width = 0.0;
    if (draw) {
        const double value = vertical ? m.x - r.x : m.y - r.y;
        const CString text = AffixNumber(
            FormatDimensionNumber(value / UnitOf(m_pDoc), m_nFormat, m_nPrecision).c_str());
        // Text too long for the buffer is cut, and the width is taken from the cut copy so that
        // the outline fits what is kept.
        std::snprintf(m_szText, sizeof m_szText, "%s", text.GetString());
        width = TextWidth(m_szText, h);
    }
    const bool fixed = m_nExtType == 2;
    // With type 2 the leader keeps one length. For a gap of 1.5 and a length of 6 the reach is
    // 7.5: a text position 20 above the point gives a leader from 14 to 20, one 5 above gives 1.5
    // to 7.5. For other types a position nearer than the reach gives a leader of zero length.
    const double reach = fixed ? gap + length : h + gap;
    const int o = m_nTextOrientation >= 0 && m_nTextOrientation <= 7 ? m_nTextOrientation : 0;
    CPoint3D start, end, origin, up;
    if (vertical) {
        const double s = t.y >= m.y ? 1.0 : -1.0;
        start = CPoint3D(m.x, m.y + s * gap, 0);
        if (dy >= reach) {
            end = CPoint3D(m.x, t.y, 0);
            if (fixed)
                start = CPoint3D(m.x, t.y - s * length, 0);
        } else {
            end = fixed ? CPoint3D(m.x, m.y + s * reach, 0) : start;
        }
        if (o % 4 == 0 || o % 4 == 3) {
            // Along the leader, reading upward.
            m_nTextAlign = s > 0 ? 0 : 2;
            origin = CPoint3D(end.x + h / 2, end.y + s * h / 2, 0);
            up = CPoint3D(origin.x - h, origin.y, 0);
        } else {
            m_nTextAlign = 1;
            // The text's near edge stays h / 2 from the leader end on both sides, so below the
            // point up is placed first and origin one text height further on.
            if (s > 0) {
                origin = CPoint3D(end.x, end.y + h / 2, 0);
                up = CPoint3D(end.x, origin.y + h, 0);
            } else {
                up = CPoint3D(end.x, end.y - h / 2, 0);
                origin = CPoint3D(end.x, up.y - h, 0);
            }
        }
    } else {
        const double s = t.x >= m.x ? 1.0 : -1.0;
        start = CPoint3D(m.x + s * gap, m.y, 0);
        if (dx >= reach) {
            end = CPoint3D(t.x, m.y, 0);
            if (fixed)
                start = CPoint3D(t.x - s * length, m.y, 0);
        } else {
            end = fixed ? CPoint3D(m.x + s * reach, m.y, 0) : start;
        }
        if (o % 2 == 0) {
            m_nTextAlign = s > 0 ? 0 : 2;
            origin = CPoint3D(end.x + s * h / 2, end.y - h / 2, 0);
            up = CPoint3D(origin.x, origin.y + h, 0);
        } else {
            // Across the leader, reading upward.
            m_nTextAlign = 1;
            if (s > 0) {
                up = CPoint3D(end.x + h / 2, end.y, 0);
                origin = CPoint3D(up.x + h, end.y, 0);
            } else {
                origin = CPoint3D(end.x - h / 2, end.y, 0);
                up = CPoint3D(origin.x - h, end.y, 0);
            }
        }
    }
    if (draw) {
        CPoint3D leader[2] = { start, end };
        DrawPolyline(dc, m_pView, leader, 2);
        DrawTextBoxOutline(dc, origin, up, m_szText, width, 0.0);
        return 1;
    }
    // Swapping the points together with alignments 0 and 2 covers the same box, so the draw branch
    // can return before this step.
    if (m_nTextOrientation > 3) {
        // Turned half a circle.
        std::swap(origin, up);
        m_nTextAlign = m_nTextAlign == 0 ? 2 : m_nTextAlign == 2 ? 0 : m_nTextAlign;
    }
    // DrawCoordinate and BuildOutlinePoints find these by index, so the order is part of the
    // stored form.
    const CPoint3D out[kCoordinatePoints] = { start, end, r, m, origin, up };
    std::copy(out, out + kCoordinatePoints, points);
    return 1;
}

int CKdDim::CreateCoordinate(CDC* dc, CPoint3D* points, int* count)
{
    if (*count < 3)
        return 1;
    m_bEmit = 1;
    // The layout must come before the style is formatted and stored, because it sets the leader
    // flag and the text alignment as well as the points.
    if (!LayoutCoordinate(dc, points, *count, FALSE))
        return 1;
    m_nOutPoints = kCoordinatePoints;
    *count = m_nOutPoints;
    return StoreDimension(dc, FormatStyle(kDimCoordinateKind), points, kCoordinatePoints, BYTE(81),
        &CKdDim::DrawCoordinate);
}

int CKdDim::DrawCoordinate(CDC* dc, CPoint3D* points, int count)
{
    // A null dc is accepted only while m_bEmit is set. The result is 1 here too, so 1 does not
    // prove that anything was output.
    if (count < kCoordinatePoints || (!dc && !m_bEmit))
        return 1;
    const double keptSize = m_dArrowSize;
    const DimStyleRead read = ReadStyle(kDimCoordinateKind);
    // Code 3 records a horizontal leader; older strings hold 0 there and
    // tell it from the points.
    const bool horizontal = read.codes[3] == 1 || std::fabs(points[3].x - points[0].x) >= kSameX;
    const double value = horizontal ? points[3].y - points[2].y : points[3].x - points[2].x;
    int done = OutputLine(dc, points[0], points[1]);
    if (done) {
        CString text = m_szText; // the prefix
        text += FormatDimensionNumber(value / UnitOf(m_pDoc), read.format, read.precision).c_str();
        text += read.suffix;
        m_nTextAlign = read.align;
        done = OutputText(dc, points[4], points[5], text);
    }
    m_dArrowSize = keptSize;
    return done;
}
