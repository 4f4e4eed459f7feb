// Linear dimensions: the four layouts of the command's points (X, Y, free
// and automatic), the style they leave, creation, and drawing or emitting a
// stored one.
#include "dimension/kd_dim.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/line_intersection.h"
#include "geometry/number_format.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "render/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Turns two measured points and an optional third point, which locates the dimension line, into a
// twelve-point layout, then previews it, stores it or draws a stored one. A layout function first
// composes the text and its widths, then works out the extension and dimension lines, and leaves
// the text and line pieces to PlaceLinearText. Creation runs the same layout without drawing,
// formats the style from the members the layout may have changed, and hands both to
// StoreDimension. DrawLinear goes the other way, from the twelve points and the style back to
// lines, arrows and text.
constexpr WORD kFree = 10317;
constexpr WORD kAlongX = 10326;
constexpr WORD kAlongY = 10327;
constexpr WORD kAuto = 10589;
// Slots 0-1 span the measured distance, 2-3 and 4-5 are the extension lines, 6-7 and 8-9 the two
// dimension-line pieces, and 10-11 the text's base point and the end of its height. Callers must
// pass arrays this long even when only two points are filled in.
constexpr int kLinearPoints = 12;

bool IsLinearMode(int mode)
{
    return mode == kFree || mode == kAlongX || mode == kAlongY || mode == kAuto;
}

// An empty start counts as no match.
bool StartsWith(const CString& text, const char* start)
{
    const std::size_t n = std::strlen(start);
    return n > 0 && std::strncmp(text.GetString(), start, n) == 0;
}

void CopyText(char* buffer, const std::string& text)
{
    // Cut between characters within the working buffer.
    std::size_t length = std::min<std::size_t>(text.size(), kDimTextBytes);
    // Continuation bytes of UTF-8 have the top bits 10. If the cut falls inside a three-byte
    // character, the length steps back to its lead byte, which is then left out too. A text that
    // fits whole is not touched.
    while (length > 0 && length < text.size()
        && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// Callers divide by the result, so a missing document or a zero unit gives 1.
double DrawingUnit(const CKrdDoc* doc)
{
    const double unit = doc ? doc->GetDrawingUnit() : 1.0;
    return unit != 0.0 ? unit : 1.0;
}

// A point given by its coordinate along the dimension line's axis and the
// one across it: x and y for the X layout, exchanged for the Y layout.
struct Axes {
    // With vertical set, the point (3, 7) has 7 along and 3 across, and Make(7, 3) gives (3, 7)
    // back with z at 0.
    bool vertical;
    double Along(const CPoint3D& p) const { return vertical ? p.y : p.x; }
    double Across(const CPoint3D& p) const { return vertical ? p.x : p.y; }
    CPoint3D Make(double along, double across) const
    {
        return vertical ? CPoint3D(across, along, 0) : CPoint3D(along, across, 0);
    }
};

} // namespace

// Leaves the main text in m_szText and returns the whole width. A symmetric tolerance (type 1)
// becomes part of that text, while deviations (type 2) only add a width of their own, measured at
// the reduced tolerance height.
double CKdDim::ComposeText(const std::string& number, double height, double* mainWidth,
    double* tolerWidth, bool firstPrefix, bool firstSuffix)
{
    std::string text = AffixNumber(number.c_str(), firstPrefix, firstSuffix).GetString();
    std::string second;
    if (m_nTolerType == 1) {
        text += ' ';
        if (!StartsWith(m_strToler1, m_szPlusMinus))
            text += m_szPlusMinus;
        text += m_strToler1.GetString();
    } else if (m_nTolerType == 2) {
        text += ' ';
        // The longer deviation sets the width; a tie goes to the lower one.
        const bool upper = m_strTolerUpper.GetLength() > m_strTolerLower.GetLength();
        second = (upper ? m_strTolerUpper : m_strTolerLower).GetString();
        // A deviation typed without a sign is measured with one, so the width leaves room for it.
        if (second.empty() || (second[0] != '+' && second[0] != '-'))
            second.insert(0, upper ? "+" : "-");
    }
    CopyText(m_szText, text);
    *mainWidth = TextWidth(m_szText, height);
    *tolerWidth = second.empty() ? 0.0 : TextWidth(second.c_str(), height * m_dTolerSize);
    return *mainWidth + *tolerWidth;
}

int CKdDim::StartLinearLayout(double distance, double* width, double* mainWidth, double* tolerWidth)
{
    // A dimension shorter than three pixels is neither previewed nor made.
    const double zoom = ViewPortOf(m_pView).GetZoomFactor();
    // Dividing by the zoom turns pixels into drawing units: at zoom 2 the shortest distance
    // accepted is 1.5. The negated test also rejects a zoom that is not a number. On this path the
    // widths and m_szText keep their old values.
    if (!(zoom > 0.0) || 3.0 / zoom > distance)
        return 0;
    *width = ComposeText(
        FormatDimensionNumber(distance / DrawingUnit(m_pDoc), m_nFormat, m_nPrecision),
        m_dTextHeight, mainWidth, tolerWidth);
    return 1;
}

// Serves both axis layouts by working in along and across coordinates. Returns 1 with the points
// replaced by the layout, or 0 when there are too few points or the distance is too short on
// screen.
int CKdDim::LayoutLinearAxis(CDC* dc, CPoint3D* points, int count, BOOL draw, bool vertical)
{
    if (count < 2)
        return 0;
    // Without a third point the dimension line passes through the second measured point.
    if (count == 2)
        points[2] = points[1];
    const Axes axes { vertical };
    const CPoint3D p1 = points[0], p2 = points[1];
    CPoint3D p3 = points[2];
    const double distance = std::fabs(axes.Along(p2) - axes.Along(p1));
    double width = 0.0, mainWidth = 0.0, tolerWidth = 0.0;
    if (!StartLinearLayout(distance, &width, &mainWidth, &tolerWidth))
        return 0;

    const double h = m_dTextHeight;
    // The extension settings are multiples of the text height, so they grow with the text.
    const double gap = m_dExtGap * h, length = m_dExtLength * h, over = m_dExtOvershoot * h;
    const bool noFirst = (m_wLayoutFlags & 1) != 0, noSecond = (m_wLayoutFlags & 2) != 0;
    double line = axes.Across(p3);
    if (m_nExtType == 2) {
        // With both extension lines suppressed there is no fixed length to keep. The change stays
        // in the member, so a style formatted afterwards carries it.
        if (noFirst && noSecond) {
            m_nExtType = 1;
        } else {
            // The dimension line keeps (gap + length) beyond both points.
            const double reach = gap + length;
            const double c1 = axes.Across(p1), c2 = axes.Across(p2);
            // The second point decides the side, then the first may push the line further the same
            // way. With reach 5, c1 = 8, c2 = 10 and line = 9, the line moves to 5 and then to 3,
            // which is 5 below c1.
            if (std::fabs(line - c2) < reach)
                line = line < c2 ? c2 - reach : c2 + reach;
            if (line < c2 && line > c1 - reach)
                line = c1 - reach;
            else if (line >= c2 && line < c1 + reach)
                line = c1 + reach;
            p3 = axes.Make(axes.Along(p3), line);
            points[2] = p3;
        }
    }
    const bool fixed = m_nExtType == 2;
    // An extension line from a measured point to the dimension line, or
    // both points on the dimension line when it is not drawn.
    const auto extension
        = [&](const CPoint3D& from, bool suppressed, CPoint3D& start, CPoint3D& end) {
              const double a = axes.Along(from), c = axes.Across(from);
              const double e = std::fabs(line - c);
              // An equal pair stands for no extension line, and DrawLinear skips it. That is the
              // result for a suppressed line and for an offset no longer than the gap.
              start = end = axes.Make(a, line);
              if (!(e > 0.0) || suppressed || !(e > gap))
                  return;
              // A fixed line is measured back from the dimension line, others start one gap from
              // the point. With e = 15, length 4 and overshoot 1, the fixed line runs from 11 to
              // 16.
              const double s = fixed ? e - length : gap;
              const double side = line > c ? 1.0 : -1.0;
              start = axes.Make(a, c + side * s);
              end = axes.Make(a, line + side * over);
              if (draw)
                  OutputLine(dc, start, end);
          };
    CPoint3D out[kLinearPoints];
    out[0] = p1;
    // The second point is moved level with the first, so the distance between slots 0 and 1 is the
    // one measured along the axis. For (0, 0) and (10, 4) in the X layout, slot 1 is (10, 0) and
    // DrawLinear later measures 10.
    out[1] = axes.Make(axes.Along(p2), axes.Across(p1));
    extension(p1, noFirst, out[2], out[3]);
    extension(p2, noSecond, out[4], out[5]);
    out[6] = axes.Make(axes.Along(p1), line);
    out[7] = axes.Make(axes.Along(p2), line);
    // Slots 6 and 7 pass in the two ends of the dimension line. PlaceLinearText reads them, may
    // exchange the ends together with their extension lines, and fills slots 6 to 11.
    std::copy(out, out + 8, points);
    PlaceLinearText(points, width, h, &m_nTextAlign);
    // Flags 4 and 8 collapse a dimension-line piece to one point, which the preview skips. This
    // has to follow PlaceLinearText, which writes the same slots.
    if (m_wLayoutFlags & 4)
        points[6] = points[7] = axes.Make(axes.Along(p1), line);
    if (m_wLayoutFlags & 8)
        points[8] = points[9] = axes.Make(axes.Along(p2), line);
    // The preview reuses the leading points for the text box, so after a drawn layout the array no
    // longer holds a layout fit to store.
    if (draw)
        DrawLinearPreview(dc, points, m_szText, m_nTextAlign, mainWidth, tolerWidth);
    return 1;
}

int CKdDim::LayoutLinearX(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    return LayoutLinearAxis(dc, points, count, draw, false);
}

int CKdDim::LayoutLinearY(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    return LayoutLinearAxis(dc, points, count, draw, true);
}

// Measures the true distance between the points and sets the dimension line parallel to them. The
// offset is the vector from the foot of the perpendicular to the third point.
int CKdDim::LayoutLinearFree(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    if (count < 2)
        return 0;
    if (count == 2)
        points[2] = points[1];
    const CPoint3D p1 = points[0], p2 = points[1];
    CPoint3D p3 = points[2];
    double dx = 0.0, dy = 0.0, distance = 0.0;
    PointDelta2D(p1, p2, &dx, &dy, &distance);
    double width = 0.0, mainWidth = 0.0, tolerWidth = 0.0;
    if (!StartLinearLayout(distance, &width, &mainWidth, &tolerWidth))
        return 0;

    const double h = m_dTextHeight;
    const double gap = m_dExtGap * h, length = m_dExtLength * h, over = m_dExtOvershoot * h;
    CPoint3D foot = p3;
    double fx = 0.0, fy = 0.0;
    PerpendicularFoot(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, &fx, &fy);
    foot = CPoint3D(fx, fy, 0);
    double ox = p3.x - foot.x, oy = p3.y - foot.y;
    // With only two points the offset is zero, so there are no extension lines and the dimension
    // line runs between the measured points.
    double m = count >= 3 ? std::hypot(ox, oy) : 0.0;
    if ((m_wLayoutFlags & 3) == 3)
        m_nExtType = 1;
    const bool fixed = m_nExtType == 2;
    if (fixed && m > 0.0) {
        const double reach = gap + length;
        // A short offset is stretched to the full reach in its own direction: (0, 2) with reach 5
        // becomes (0, 5). The test for m above zero keeps the division valid, since a point on the
        // line gives no direction.
        if (m < reach) {
            p3 = CPoint3D(foot.x + ox * reach / m, foot.y + oy * reach / m, 0);
            points[2] = p3;
            ox = p3.x - foot.x, oy = p3.y - foot.y;
            m = std::hypot(ox, oy);
        }
    }
    CPoint3D out[kLinearPoints];
    out[0] = p1;
    out[1] = p2;
    out[2] = out[3] = p1;
    out[4] = out[5] = p2;
    CPoint3D start = p1, end = p2;
    // Within the gap, start and end stay on the measured points, so the dimension line does not
    // pass through the third point.
    if (m > 0.0 && m > gap) {
        const double s = fixed ? m - length : gap;
        double sx = 0.0, sy = 0.0, ex = 0.0, ey = 0.0;
        OffsetPointFromLine(p1.x, p1.y, p2.x, p2.y, p1.x, p1.y, p1.x + ox, p1.y + oy, s, &sx, &sy);
        OffsetPointFromLine(
            p1.x, p1.y, p2.x, p2.y, p1.x, p1.y, p3.x - dx, p3.y - dy, m + over, &ex, &ey);
        double fx1 = 0.0, fy1 = 0.0;
        PerpendicularFoot(sx, sy, ex, ey, p3.x, p3.y, &fx1, &fy1);
        start = CPoint3D(fx1, fy1, 0);
        // Shifting by the measured delta keeps the dimension line as long as the measured distance
        // and parallel to it. Both ends are found even when an extension line is suppressed.
        end = CPoint3D(fx1 + dx, fy1 + dy, 0);
        if (!(m_wLayoutFlags & 1)) {
            out[2] = CPoint3D(sx, sy, 0);
            out[3] = CPoint3D(ex, ey, 0);
            if (draw)
                OutputLine(dc, out[2], out[3]);
        }
        if (!(m_wLayoutFlags & 2)) {
            out[4] = CPoint3D(sx + dx, sy + dy, 0);
            out[5] = CPoint3D(ex + dx, ey + dy, 0);
            if (draw)
                OutputLine(dc, out[4], out[5]);
        }
    }
    out[6] = start;
    out[7] = end;
    std::copy(out, out + 8, points);
    PlaceLinearText(points, width, h, &m_nTextAlign);
    if (m_wLayoutFlags & 4)
        points[6] = points[7] = start;
    if (m_wLayoutFlags & 8)
        points[8] = points[9] = end;
    if (draw)
        DrawLinearPreview(dc, points, m_szText, m_nTextAlign, mainWidth, tolerWidth);
    return 1;
}

// Chooses X when the third point lies within the points' x range but not their y range, and Y in
// the opposite case. For (0, 0) and (10, 4), a third point (5, 8) gives X and (12, 2) gives Y.
// Otherwise the larger extent wins, and equal extents give no layout.
int CKdDim::LayoutLinearAuto(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    if (count < 3)
        return 0;
    const CPoint3D &p1 = points[0], &p2 = points[1], &p3 = points[2];
    const auto inside = [](double a, double b, double v) {
        // A range of no width does not contain its own value. For (0, 0), (0, 10) and a third
        // point (0, 15), X would otherwise be chosen and measure 0; this way the larger extent
        // picks Y.
        return v >= std::min(a, b) && v <= std::max(a, b) && !(a == b && b == v);
    };
    const bool inX = inside(p1.x, p2.x, p3.x);
    const bool inY = inside(p1.y, p2.y, p3.y);
    if (inX && !inY)
        return LayoutLinearX(dc, points, count, draw);
    if (inY && !inX)
        return LayoutLinearY(dc, points, count, draw);
    const double dx = std::fabs(p2.x - p1.x), dy = std::fabs(p2.y - p1.y);
    if (dx > dy)
        return LayoutLinearX(dc, points, count, draw);
    if (dy > dx)
        return LayoutLinearY(dc, points, count, draw);
    return 0;
}

int CKdDim::LayoutLinear(WORD mode, CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    switch (mode) {
    case kAlongX:
        return LayoutLinearX(dc, points, count, draw);
    case kAlongY:
        return LayoutLinearY(dc, points, count, draw);
    case kFree:
        return LayoutLinearFree(dc, points, count, draw);
    case kAuto:
        return LayoutLinearAuto(dc, points, count, draw);
    default:
        return 0;
    }
}

// Replaces the points with their layout and formats the style whatever the result, so callers must
// check the return value before using either.
int CKdDim::BuildLinearStyle(WORD, CPoint3D* points, int count, CString& style)
{
    if (!IsLinearMode(m_wDirection)) {
        // A sub-mode left by another kind (or none yet): the direction the
        // command remembers, so no dimension is stored unlaid.
        const CAppContext& app = GetAppContext();
        int remembered = app.GetDimLineType();
        if (m_nCommand == kDimBaselineCommand)
            remembered = app.GetDimBaseType();
        else if (m_nCommand == kDimExtendedCommand)
            remembered = app.GetDimExtendType();
        // The fallback stays in m_wDirection, where PlaceLinearText also reads it.
        m_wDirection = IsLinearMode(remembered) ? WORD(remembered) : kAuto;
    }
    // The layout must come before FormatStyle because it can change the extension type, the text
    // alignment and the orientation.
    const int laid = LayoutLinear(m_wDirection, nullptr, points, count, FALSE);
    style = FormatStyle(kDimLinearKind);
    return laid;
}

// Returns 1 when there is nothing to make, from too few points or a refused layout. Otherwise the
// result is that of StoreDimension, where 0 means failure.
int CKdDim::CreateLinear(CDC* dc, CPoint3D* points, int* count)
{
    if (*count < 2)
        return 1;
    // Sends the shared output routines to the document instead of the device context, for when
    // StoreDimension calls DrawLinear directly.
    m_bEmit = 1;
    CString style;
    if (!BuildLinearStyle(kDimLinearCommand, points, *count, style))
        return 1;
    *count = kLinearPoints;
    return StoreDimension(dc, style, points, kLinearPoints, BYTE(75), &CKdDim::DrawLinear);
}

// Returns 0 only when an output routine fails. Missing points, or no device context while not
// emitting, count as nothing to do.
int CKdDim::DrawLinear(CDC* dc, CPoint3D* points, int count)
{
    if (count < kLinearPoints || (!dc && !m_bEmit))
        return 1;
    // m_dArrowSize is a ratio to the text height but holds an absolute size during this call. The
    // destructor puts the ratio back on every return.
    struct Restore {
        double& size;
        double kept;
        ~Restore() { size = kept; }
    } restore { m_dArrowSize, m_dArrowSize };

    double ux = 0.0, uy = 0.0, ht = 0.0;
    PointDelta2D(points[10], points[11], &ux, &uy, &ht);
    // StoreDimension keeps the ratio in the entity's line scale, so drawing reads it there and
    // emitting takes the member. A ratio of 1.5 with text 2 high gives an arrow size of 3.
    const double ratio = m_bEmit ? m_dArrowSize : double(m_attr.GetLineScale());
    const double size = ratio * ht;
    m_dArrowSize = size;
    const DimStyleRead read = ReadStyle(kDimLinearKind);

    double dx = 0.0, dy = 0.0, distance = 0.0;
    PointDelta2D(points[0], points[1], &dx, &dy, &distance);
    if (distance == 0.0)
        return 1;
    for (const int first : { 2, 4 }) {
        const CPoint3D& a = points[first];
        const CPoint3D& b = points[first + 1];
        if ((a.x != b.x || a.y != b.y) && !OutputLine(dc, a, b))
            return 0;
    }

    // The number is worked out again from slots 0 and 1, so it follows the stored points.
    const std::string text = StoredText(
        FormatDimensionNumber(distance / DrawingUnit(m_pDoc), read.format, read.precision), read);
    const CPoint3D sizeEnd(size, 0, 0);
    // The first two points are the arrow's tail and tip. The other two only carry its size, as
    // their distance along x.
    const CPoint3D first[4]
        = { points[6], points[7], points[7], CPoint3D(points[7].x + size, points[7].y, 0) };
    const CPoint3D second[4]
        = { points[8], points[9], points[9], CPoint3D(points[9].x + size, points[9].y, 0) };
    if (!OutputArrowForm(dc, first, true) || !OutputArrowForm(dc, second, true))
        return 0;
    if (read.codes[11] != 0 && read.codes[4] != 1) {
        const CPoint3D third[4] = { points[7], points[8], CPoint3D(0, 0, 0), sizeEnd };
        if (!OutputArrowForm(dc, third, false))
            return 0;
    }

    return OutputStoredText(dc, points[10], points[11], text, read);
}
