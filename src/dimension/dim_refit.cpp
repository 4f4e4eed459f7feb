// Refitting the text of a stored linear dimension to a new text height or
// number format: the two routines that keep the dimension line clear of a
// text that changed size.
#include "dimension/kd_dim.h"

#include "document/krd_doc.h"
#include "geometry/number_format.h"

#include <cmath>
#include <string>

namespace {

// Both refit routines index points up to 11 without further checks, so a smaller array is turned
// away before any point is read.
constexpr int kLinearPoints = 12;

struct Line {
    double ux = 1.0, uy = 0.0, length = 0.0;
};

// The dimension line from P7 to P9 (the arrow tips).
Line DimensionLine(const CPoint3D* p)
{
    // Coinciding tips keep the default direction and a length of 0, which avoids a division by
    // zero.
    Line line;
    line.length = std::hypot(p[9].x - p[7].x, p[9].y - p[7].y);
    if (line.length > 0.0) {
        line.ux = (p[9].x - p[7].x) / line.length;
        line.uy = (p[9].y - p[7].y) / line.length;
    }
    return line;
}

} // namespace

// Scales the stored text height, then reopens the gap in the dimension line around the text.
// Returns 0 with the points untouched for another type code, too few points, a height that is not
// above zero (NaN included) or a text of no height; otherwise 1, even when only the height point
// moved.
int CKdDim::RefitTextForHeight(CPoint3D* points, int count, double height)
{
    const int type = m_attr.GetTypeCode();
    if ((type != 75 && type != 76) || count < kLinearPoints || !(height > 0.0))
        return 0;
    // Type 75 keeps the text pair at 10 and 11, type 76 in the last two points, so count has to be
    // the exact number of points.
    const int at = type == 75 ? 10 : count - 2;
    CPoint3D& base = points[at];
    CPoint3D& up = points[at + 1];
    const double old = std::hypot(up.x - base.x, up.y - base.y);
    if (!(old > 0.0))
        return 0;
    // The text height is the distance between the pair, so scaling their offset keeps the text
    // direction: an offset of (0, 2) with height 3 becomes (0, 3).
    up = CPoint3D(
        base.x + (up.x - base.x) * height / old, base.y + (up.y - base.y) * height / old, up.z);
    const DimStyleRead read = ReadDimStyle(kDimLinearKind, m_szText);
    if (type != 75 || read.align != 1 || read.codes[6] != 0)
        return 1;
    const std::string text
        = FormatDimensionNumber(std::hypot(points[1].x - points[0].x, points[1].y - points[0].y)
                / (m_pDoc && m_pDoc->GetDrawingUnit() != 0.0 ? m_pDoc->GetDrawingUnit() : 1.0),
            read.format, read.precision);
    // Half the gap is half the text width plus one text height of clearance: width 20 at height 3
    // gives 13.
    const double half = TextWidth(text.c_str(), height) / 2.0 + height;
    const Line line = DimensionLine(points);
    // Where the text's middle falls on the dimension line.
    const double t = (base.x - points[7].x) * line.ux + (base.y - points[7].y) * line.uy;
    // With no room on one side, both inner ends collapse onto their tips. Otherwise, t = 50 and
    // half = 13 on a length of 100 put them at 37 and 63.
    if (t - half <= 0.0 || t + half >= line.length) {
        points[6] = points[7];
        points[8] = points[9];
        return 1;
    }
    points[6] = CPoint3D(points[7].x + (t - half) * line.ux, points[7].y + (t - half) * line.uy, 0);
    points[8] = CPoint3D(points[7].x + (t + half) * line.ux, points[7].y + (t + half) * line.uy, 0);
    return 1;
}

// Shifts the existing gap by the change in text width instead of rebuilding it. The old width is
// measured from m_szText, so this has to run while the style there still holds the old format and
// precision.
int CKdDim::RefitTextForFormat(CPoint3D* points, int count, int precision, int format)
{
    const int type = m_attr.GetTypeCode();
    if ((type != 75 && type != 76) || count < kLinearPoints)
        return 0;
    const DimStyleRead read = ReadDimStyle(kDimLinearKind, m_szText);
    // Other layouts need no shift and still count as handled, hence 1.
    if (read.codes[4] != 1 || read.align != 1 || read.codes[6] != 0)
        return 1;
    const int at = type == 75 ? 10 : count - 2;
    const double height
        = std::hypot(points[at + 1].x - points[at].x, points[at + 1].y - points[at].y);
    const double unit = m_pDoc && m_pDoc->GetDrawingUnit() != 0.0 ? m_pDoc->GetDrawingUnit() : 1.0;
    const double value = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y) / unit;
    const std::string before = FormatDimensionNumber(value, read.format, read.precision);
    const std::string after = FormatDimensionNumber(value, format, ClampDimPrecision(precision));
    // Each end takes half the difference: a width growing from 20 to 26 gives 3, a shrinking text
    // gives a negative value.
    const double change
        = (TextWidth(after.c_str(), height) - TextWidth(before.c_str(), height)) / 2.0;
    // The inner ends move outward (a wider text) or inward, toward their
    // arrow tips.
    const Line line = DimensionLine(points);
    points[6] = CPoint3D(points[6].x - change * line.ux, points[6].y - change * line.uy, 0);
    points[8] = CPoint3D(points[8].x + change * line.ux, points[8].y + change * line.uy, 0);
    return 1;
}
