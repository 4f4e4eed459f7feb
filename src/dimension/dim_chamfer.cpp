// Chamfer dimensions and pullouts: a text at the end of a leader whose last
// leg is straightened to horizontal or vertical, placed on that leg by one
// table of location and orientation. A chamfer labels the length of the
// picked line segment, a pullout is a note of several lines.
#include "dimension/kd_dim.h"
#include "dimension/dim_shared.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/line_intersection.h"
#include "geometry/number_format.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "render/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dim_shared;

constexpr double kPi = 3.1415926535898;
constexpr double kHalfPi = 1.5707963267949;
constexpr double kTwoPi = 6.2831853071796;
// Legs turning less than this (radians) from the one before stay as drawn.
constexpr double kStraightTurn = 0.05;
// A pullout line is measured and made in pieces of this many characters.
constexpr std::size_t kPieceCharacters = 200;

double AngleOf(const CPoint3D& from, const CPoint3D& to)
{
    double angle = 0.0;
    VectorAngle(to.x - from.x, to.y - from.y, &angle);
    return angle;
}

// Codes above 7 (offered by no page) place as their value modulo 8.
int Orientation(int code)
{
    return ((code % 8) + 8) % 8;
}

// The leg class of the last leg: 1 vertical, 2 horizontal, 0 oblique.
int LegClass(const CPoint3D& q, const CPoint3D& p)
{
    return p.x == q.x ? 1 : p.y == q.y ? 2 : 0;
}

// The line through `a` and `b` met by the vertical (x = at) or horizontal
// (y = at) line; false when parallel or degenerate.
bool MeetAxisLine(const CPoint3D& a, const CPoint3D& b, bool vertical, double at, CPoint3D* x)
{
    if (vertical) {
        if (b.x == a.x)
            return false;
        *x = CPoint3D(at, a.y + (at - a.x) * (b.y - a.y) / (b.x - a.x), 0);
    } else {
        if (b.y == a.y)
            return false;
        *x = CPoint3D(a.x + (at - a.y) * (b.x - a.x) / (b.y - a.y), at, 0);
    }
    return true;
}

struct Placed {
    CPoint3D a, b, end;
    int align = 0;
    // Above and below: from the leg's end to the text's reference point
    // (the carried-on end, or the corner X of horizontal and vertical text).
    Vec lead { 0, 0 };
};

// The text of a leader's last leg from Q to P (direction u, class d): its
// base and up points, the alignment and the leader's end, which the text
// lengthens above and below the leg. `width` is the text's whole width.
Placed PlaceOnLeg(CPoint3D p, Vec u, double dx, double dy, int d, double width, double h,
    int location, int orientation)
{
    const Vec nrm { -u.y, u.x };
    const bool right = dx > 0 || (dx == 0 && dy > 0);
    int row = Orientation(orientation) % 4;
    // Horizontal and vertical text on a vertical or horizontal leg.
    if (row == 2 && d != 0)
        row = d == 1 ? 1 : 0;
    else if (row == 3 && d != 0)
        row = d == 1 ? 0 : 1;
    Placed out;
    out.end = p;
    if (location == 0) {
        const CPoint3D c = At(p, u, h / 2);
        switch (row) {
        case 0:
            out.a = At(c, nrm, -h / 2), out.b = At(c, nrm, h / 2);
            if (!right) {
                std::swap(out.a, out.b);
                out.align = 2;
            }
            break;
        case 1:
            out.a = c, out.b = At(c, u, h), out.align = 1;
            if (dy < 0 || (dy == 0 && dx > 0))
                std::swap(out.a, out.b);
            break;
        case 2:
            out.a = CPoint3D(c.x, c.y - h / 2, 0), out.b = CPoint3D(c.x, c.y + h / 2, 0);
            out.align = dx > 0 ? 0 : 2;
            break;
        default:
            out.a = CPoint3D(c.x + h / 2, c.y, 0), out.b = CPoint3D(c.x - h / 2, c.y, 0);
            out.align = dy > 0 ? 0 : 2;
            break;
        }
        return out;
    }
    const bool above = location == 1;
    const double side = above ? 1.0 : -1.0; // the mirror image below
    switch (row) {
    case 0:
        out.lead = Vec { u.x * width, u.y * width };
        p = out.end = At(p, u, width);
        if (above) {
            out.a = At(p, nrm, right ? h / 2 : -h / 2);
            out.b = At(out.a, nrm, right ? h : -h);
        } else {
            out.a = At(p, nrm, right ? -1.5 * h : 1.5 * h);
            out.b = At(p, nrm, right ? -h / 2 : h / 2);
        }
        out.align = right ? 2 : 0;
        break;
    case 1: {
        out.lead = Vec { u.x * h, u.y * h };
        p = out.end = At(p, u, h);
        int k = 3; // (a) to (d) as 0 to 3
        if (dx > 0 && dy <= 0)
            k = 0;
        else if (dx < 0 && dy >= 0)
            k = 1;
        else if (dx > 0 && dy > 0)
            k = 2;
        const double n = (k == 0 || k == 2 ? 0.5 : -0.5) * side * h;
        out.a = At(At(p, nrm, n), u, k == 1 || k == 2 ? -h : 0.0);
        out.b = At(out.a, u, k == 0 || k == 3 ? -h : h);
        out.align = (k <= 1) == above ? 0 : 2;
        break;
    }
    default: {
        CPoint3D x;
        if (above ? dy > 0 : dy < 0)
            x = At(p, u, h / 2);
        else
            x = At(p, nrm, (dx > 0 ? 0.5 : -0.5) * side * h);
        out.lead = Vec { x.x - p.x, x.y - p.y };
        if (row == 2) {
            out.a = above ? x : CPoint3D(x.x, x.y - h, 0);
            out.b = above ? CPoint3D(x.x, x.y + h, 0) : x;
            out.align = dx > 0 ? 0 : 2;
        } else {
            out.a = dx > 0 ? CPoint3D(x.x + h, x.y, 0) : x;
            out.b = dx > 0 ? x : CPoint3D(x.x - h, x.y, 0);
            out.align = above ? 0 : 2;
        }
        break;
    }
    }
    return out;
}

// The leader starts at the segment's middle and leaves it at right angles.
void LeaveAtRightAngles(std::vector<CPoint3D>& pt, const CPoint3D& s0, const CPoint3D& s1)
{
    const CPoint3D middle((s0.x + s1.x) / 2, (s0.y + s1.y) / 2, 0);
    pt[0] = middle;
    if (!SamePlace(s0, s1)) {
        double fx = 0.0, fy = 0.0;
        PerpendicularFoot(s0.x, s0.y, s1.x, s1.y, pt[1].x, pt[1].y, &fx, &fy);
        pt[1] = CPoint3D(pt[1].x - fx + middle.x, pt[1].y - fy + middle.y, 0);
    }
}

// The last leg of the leader: kept when it runs on from the leg before, else
// made vertical or horizontal by moving its start along the leg before onto
// the axis through its end (with `always`, onto that axis even where the two
// do not meet). Answers the leg's class: 1 vertical, 2 horizontal, else 0.
int StraightenLastLeg(std::vector<CPoint3D>& pt, int n, bool always)
{
    const CPoint3D p = pt[std::size_t(n - 1)];
    CPoint3D& q = pt[std::size_t(n - 2)];
    if (n == 2 || std::fabs(AngleOf(q, p) - AngleOf(pt[std::size_t(n - 3)], q)) < kStraightTurn)
        return LegClass(q, p);
    const bool vertical = std::fabs(p.y - q.y) > std::fabs(p.x - q.x);
    CPoint3D x;
    if (MeetAxisLine(pt[std::size_t(n - 3)], q, vertical, vertical ? p.x : p.y, &x))
        q = x;
    if (always) {
        if (vertical)
            q.x = p.x;
        else
            q.y = p.y;
    }
    return vertical ? 1 : 2;
}

// The characters of a UTF-8 text in pieces of at most `limit` characters.
std::vector<std::string> Pieces(const std::string& line, std::size_t limit)
{
    std::vector<std::string> pieces;
    std::size_t start = 0, chars = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        const bool end = i == line.size();
        if (!end && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80)
            continue;
        if (chars == limit || (end && i > start)) {
            pieces.push_back(line.substr(start, i - start));
            start = i;
            chars = 0;
        }
        ++chars;
    }
    return pieces;
}

// The lines of a text, each ending at a carriage return (which and the
// character after it are skipped); no empty line after a last break.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t cr = text.find('\r', start);
        if (cr == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, cr - start));
        start = std::min(text.size(), cr + 2);
    }
    return lines;
}

} // namespace

int ClassifyPointsAboutLine(
    double x1, double y1, double x2, double y2, double px, double py, double qx, double qy)
{
    const double ax = std::fabs(x1 - x2), ay = std::fabs(y1 - y2);
    double ep = 0.0, eq = 0.0;
    if (ax > 0.001 && ax >= ay) {
        // The vertical offsets below the line.
        const double m = (y1 - y2) / (x1 - x2);
        ep = (px - x2) * m + y2 - py;
        eq = (qx - x2) * m + y2 - qy;
    } else if (ay > 0.001) {
        const double m = (x1 - x2) / (y1 - y2);
        ep = (py - y2) * m + x2 - px;
        eq = (qy - y2) * m + x2 - qx;
    } else {
        return 27;
    }
    if ((ep > 0 && eq > 0) || (ep < 0 && eq < 0))
        return 0;
    if ((ep > 0 && eq < 0) || (ep < 0 && eq > 0))
        return 1;
    return ep == 0 ? -1 : -2;
}

int CKdDim::LayoutChamfer(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    if (count < 2 || !m_pDoc)
        return 0;
    CPoint3D at = points[0];
    int id = -1, segment = -1;
    if (!m_pDoc->PickEntity(m_pView, at, &id, &segment, 0, 0.0, nullptr) || id < 0
        || m_pDoc->GetEntityType(id) != kLineType)
        return 0;
    // The picked line read whole, however many points it has.
    std::vector<CPoint3D> line(std::size_t(std::max<int>(m_pDoc->GetEntityPointCount(id), 0)));
    CDrawEntity record(m_pDoc);
    m_pDoc->GetEntityData(id, &record, line.data(), nullptr, nullptr);
    if (segment < 0 || segment + 1 >= int(line.size()))
        return 0;
    const CPoint3D s0 = line[std::size_t(segment)], s1 = line[std::size_t(segment) + 1];
    const double value = std::hypot(s1.x - s0.x, s1.y - s0.y) / UnitOf(m_pDoc);

    // Codes above 7 lay out, and are recorded, as the value modulo 8.
    m_nTextOrientation = Orientation(m_nTextOrientation);
    std::vector<CPoint3D> pt(points, points + count);
    int n = count;
    for (int i = count - 1; i >= 1; --i) {
        const CPoint3D& a = pt[std::size_t(i - 1)];
        const CPoint3D& b = pt[std::size_t(i)];
        if (!SamePlace(a, b) && std::hypot(b.x - a.x, b.y - a.y) >= 0.001) {
            n = i + 1;
            break;
        }
    }
    pt.resize(std::size_t(n));
    LeaveAtRightAngles(pt, s0, s1);

    const int d = StraightenLastLeg(pt, n, false);
    const CPoint3D p = pt[std::size_t(n - 1)];
    const CPoint3D& q = pt[std::size_t(n - 2)];

    double textWidth = 0.0, tolerWidth = 0.0;
    ComposeText(FormatDimensionNumber(std::isfinite(value) ? value : 0.0, m_nFormat, m_nPrecision),
        m_dTextHeight, &textWidth, &tolerWidth, false, true);
    const double dx = p.x - q.x, dy = p.y - q.y, length = std::hypot(dx, dy);
    if (length < 1e-10)
        return 0;
    const Vec u { dx / length, dy / length };
    const Placed placed = PlaceOnLeg(p, u, dx, dy, d, textWidth + tolerWidth, m_dTextHeight,
        m_nTextLocation, m_nTextOrientation);
    pt[std::size_t(n - 1)] = placed.end;
    m_nTextAlign = placed.align;
    const int stored = EndChamferLayout(dc, points, pt, placed.a, placed.b, s0, s1, m_szText,
        textWidth, tolerWidth, draw);
    if (stored)
        m_nOutPoints = stored;
    return 1;
}

int CKdDim::CreateChamfer(CDC* dc, CPoint3D* points, int* count)
{
    if (*count < 2)
        return 1;
    m_bEmit = 1;
    if (!LayoutChamfer(dc, points, *count, FALSE))
        return 1;
    *count = m_nOutPoints;
    return StoreDimension(
        dc, FormatStyle(kDimChamferKind), points, m_nOutPoints, BYTE(80), &CKdDim::DrawChamfer);
}

int CKdDim::DrawChamfer(CDC* dc, CPoint3D* points, int count)
{
    if (count < 6 || (!dc && !m_bEmit))
        return 1;
    const CPoint3D a = points[count - 2], b = points[count - 1];
    const StoredHeadSize head(*this, std::hypot(b.x - a.x, b.y - a.y));
    const double size = head.Size();
    const DimStyleRead read = ReadStyle(kDimChamferKind);
    const double value = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y)
        / UnitOf(m_pDoc);
    const std::string text = StoredText(
        FormatDimensionNumber(std::isfinite(value) ? value : 0.0, read.format, read.precision),
        read, false);
    // The leader from the text end to the middle of the segment, the head
    // there, and the size pair.
    std::vector<CPoint3D> arrow(points + 2, points + count - 2);
    arrow.emplace_back(0, 0, 0);
    arrow.emplace_back(size, 0, 0);
    if (!OutputArrowPolyline(dc, arrow))
        return 0;
    return OutputStoredText(dc, a, b, text, read);
}

int CKdDim::RegenerateChamfer(CDC* dc, CPoint3D* points, double oldX, double oldY,
    const CPoint3D& moved, BOOL preview, int* count, CString& style)
{
    const int k = *count;
    if (k < 6)
        return 0;
    int i = -1;
    for (int j = 0; j < k && i < 0; ++j)
        if (std::fabs(points[j].x - oldX) < 1e-8 && std::fabs(points[j].y - oldY) < 1e-8)
            i = j;
    // No stored point there, or a text point: nothing changes.
    if (i < 0 || i >= k - 2)
        return 0;
    if (std::fabs(moved.x - oldX) < 1e-8 && std::fabs(moved.y - oldY) < 1e-8)
        return 0;
    const CPoint3D a = points[k - 2], b = points[k - 1];
    m_dTextHeight = std::hypot(b.x - a.x, b.y - a.y);
    std::vector<CPoint3D> stored(points, points + k);
    if (i == k - 3) {
        // The arrowhead point drags the measured segment along.
        const Vec by { moved.x - oldX, moved.y - oldY };
        stored[0] = At(stored[0], by, 1.0);
        stored[1] = At(stored[1], by, 1.0);
    }
    stored[std::size_t(i)] = moved;
    const CPoint3D s0 = stored[0], s1 = stored[1];
    // The command points: M, the leader out to P, repeats dropped.
    std::vector<CPoint3D> command;
    for (int j = k - 3; j >= 2; --j)
        if (command.empty() || !SamePlace(command.back(), stored[std::size_t(j)]))
            command.push_back(stored[std::size_t(j)]);
    int n = int(command.size());
    command.resize(std::size_t(n) + 4);
    const double length = std::hypot(s1.x - s0.x, s1.y - s0.y);
    if (!RebuildChamfer(dc, command.data(), &n, s0, s1, length, preview))
        return 0;
    if (preview)
        return 1;
    std::copy(command.begin(), command.begin() + n, points);
    *count = n;
    m_strStyle = WithAlignmentLetter(m_strStyle, m_nTextAlign);
    style = m_strStyle;
    return 1;
}

int CKdDim::RebuildChamfer(CDC* dc, CPoint3D* points, int* count, const CPoint3D& s0,
    const CPoint3D& s1, double length, BOOL preview)
{
    const int n = *count;
    if (n < 2)
        return 0;
    std::vector<CPoint3D> pt(points, points + n);
    LeaveAtRightAngles(pt, s0, s1);
    // Straight even where the lines do not meet.
    const int d = StraightenLastLeg(pt, n, true);
    CPoint3D p = pt[std::size_t(n - 1)];
    CPoint3D& q = pt[std::size_t(n - 2)];

    // The text as the stored style gives it.
    const DimStyleRead read = ReadStyle(kDimChamferKind);
    m_nTextLocation = read.codes[3];
    m_nTextOrientation = Orientation(read.codes[4]);
    const std::string text = StoredText(
        FormatDimensionNumber(std::isfinite(length / UnitOf(m_pDoc)) ? length / UnitOf(m_pDoc) : 0.0,
            read.format, read.precision),
        read, false);
    const double h = m_dTextHeight;
    const CString& wider
        = read.upper.GetLength() > read.tolerance.GetLength() ? read.upper : read.tolerance;
    const double textWidth = TextWidth(text.c_str(), h);
    const double tolerWidth = read.upper.IsEmpty() ? 0.0 : TextWidth(wider, h * read.tolerSize);
    const double dx = p.x - q.x, dy = p.y - q.y, legLength = std::hypot(dx, dy);
    const Vec u = legLength > 0.0 ? Vec { dx / legLength, dy / legLength } : Vec { 1.0, 0.0 };
    const double width = textWidth + tolerWidth;
    Placed placed = PlaceOnLeg(p, u, dx, dy, d, width, h, m_nTextLocation, m_nTextOrientation);
    if (m_nTextLocation != 0) {
        // The stored end is the text's reference point already: a leg
        // shorter than the text's lead is pushed out to it.
        const Vec v = placed.lead;
        const CPoint3D probe = At(p, v, -1.0);
        const CPoint3D& l1 = n > 2 ? pt[std::size_t(n - 3)] : s0;
        const CPoint3D& l2 = n > 2 ? q : s1;
        if (ClassifyPointsAboutLine(l1.x, l1.y, l2.x, l2.y, probe.x, probe.y, p.x, p.y) == 1)
            p = At(q, v, 1.0);
        placed = PlaceOnLeg(At(p, v, -1.0), u, dx, dy, d, width, h, m_nTextLocation,
            m_nTextOrientation);
        placed.end = p;
    }
    pt[std::size_t(n - 1)] = placed.end;
    m_nTextAlign = placed.align;
    const int stored = EndChamferLayout(dc, points, pt, placed.a, placed.b, s0, s1, text.c_str(),
        textWidth, tolerWidth, preview);
    if (stored)
        *count = stored;
    return 1;
}

int CKdDim::EndChamferLayout(CDC* dc, CPoint3D* points, const std::vector<CPoint3D>& leader,
    CPoint3D a, CPoint3D b, const CPoint3D& s0, const CPoint3D& s1, const char* text,
    double textWidth, double tolerWidth, BOOL draw)
{
    const int n = int(leader.size());
    if (draw) {
        std::vector<CPoint3D> drawn = leader;
        DrawPolyline(dc, m_pView, drawn.data(), n);
        CPoint3D box[5];
        FitTextBox(a.x, a.y, b.x, b.y, box, text, m_nTextAlign, textWidth, tolerWidth);
        box[4] = box[0];
        DrawPolyline(dc, m_pView, box, 5);
        return 0;
    }
    if (m_nTextOrientation > 3) {
        std::swap(a, b);
        m_nTextAlign = Flip(m_nTextAlign);
    }
    points[0] = s0;
    points[1] = s1;
    for (int k = 0; k < n; ++k)
        points[2 + k] = leader[std::size_t(n - 1 - k)];
    points[n + 2] = a;
    points[n + 3] = b;
    return n + 4;
}

int CKdDim::LayoutPullout(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    const double spacing = GetAppContext().GetPulloutLineSpace() + 0.5;
    const std::string& text = m_strPullout;
    if ((!draw && text.empty()) || count < 2)
        return 0;
    std::vector<CPoint3D> pt { points[0] };
    for (int i = 1; i < count; ++i)
        if (!SamePlace(points[i], points[i - 1]))
            pt.push_back(points[i]);
    const int n = int(pt.size());
    if (n < 2)
        return 0;

    m_nTextOrientation = Orientation(m_nTextOrientation);
    const double h = m_dTextHeight;
    const std::vector<std::string> lines = Lines(text);
    double widest = 0.0;
    for (const std::string& line : lines) {
        double width = 0.0;
        for (const std::string& piece : Pieces(line, kPieceCharacters))
            width += TextWidth(piece.c_str(), h);
        widest = std::max(widest, width);
    }
    const int rows = int(lines.size());
    const double block = ((rows - 1) * spacing + 1) * h;

    // The last leg, made vertical or horizontal where it turns.
    const CPoint3D p = pt[std::size_t(n - 1)];
    CPoint3D& q = pt[std::size_t(n - 2)];
    int d = 0;
    if (n == 2 || std::fabs(AngleOf(q, p) - AngleOf(pt[std::size_t(n - 3)], q)) < kStraightTurn) {
        d = LegClass(q, p);
    } else {
        const CPoint3D p3 = pt[std::size_t(n - 3)];
        bool vertical = std::fabs(p.y - q.y) > std::fabs(p.x - q.x);
        for (int attempt = 0; attempt < 2; ++attempt, vertical = !vertical) {
            CPoint3D x;
            d = vertical ? 1 : 2;
            if (!MeetAxisLine(p3, q, vertical, vertical ? p.x : p.y, &x))
                break;
            const bool ahead = (x.x - p3.x) * (q.x - p3.x) >= 0 && (x.y - p3.y) * (q.y - p3.y) >= 0;
            if (ahead || attempt == 1) {
                q = vertical ? CPoint3D(p.x, x.y, 0) : CPoint3D(x.x, p.y, 0);
                break;
            }
        }
    }
    const double dx = p.x - q.x, dy = p.y - q.y, length = std::hypot(dx, dy);
    const Vec u = length > 0.0 ? Vec { dx / length, dy / length } : Vec { 1.0, 0.0 };
    const Placed placed
        = PlaceOnLeg(p, u, dx, dy, d, widest, h, m_nTextLocation, m_nTextOrientation);
    pt[std::size_t(n - 1)] = placed.end;
    CPoint3D a = placed.a, b = placed.b;
    int align = placed.align;
    if (m_nTextOrientation > 3) {
        std::swap(a, b);
        align = Flip(align);
    }
    m_nTextAlign = align;
    const double o = AngleOf(a, b);
    const double w = o > kPi && o < kTwoPi ? o - kPi : o;
    const int location = m_nTextLocation;
    const double reach = location == 0 ? (block + h) / 2 : location == 1 ? block : location == 2 ? h : 0.0;
    const CPoint3D top = At(a, Vec { std::cos(w), std::sin(w) }, reach);

    if (draw) {
        DrawPolyline(dc, m_pView, pt.data(), n);
        CPoint3D box[5];
        box[0] = top;
        box[1] = At(top, Vec { std::cos(w - kHalfPi), std::sin(w - kHalfPi) }, widest);
        box[2] = At(box[1], Vec { std::cos(o), std::sin(o) }, -block);
        box[3] = At(top, Vec { std::cos(o), std::sin(o) }, -block);
        const double share = align == 1 ? 0.5 : align == 2 ? 1.0 : 0.0;
        const Vec back { box[1].x - box[0].x, box[1].y - box[0].y };
        for (int i = 0; i < 4; ++i)
            box[i] = At(box[i], back, -share);
        box[4] = box[0];
        DrawPolyline(dc, m_pView, box, 5);
        return 1;
    }

    // The arrow from the text end back to its head at point 0.
    std::vector<CPoint3D> arrow(pt.rbegin(), pt.rend());
    arrow.emplace_back(0, 0, 0);
    arrow.emplace_back(0, m_dArrowSize * h, 0);
    if (!OutputArrowPolyline(dc, arrow))
        return 0;
    const double beta = o - kHalfPi;
    const Vec down { std::cos(beta - kHalfPi), std::sin(beta - kHalfPi) };
    const Vec upward { -std::sin(beta), std::cos(beta) };
    CPoint3D at = top;
    for (const std::string& line : lines) {
        std::string spaced = line.empty() ? std::string(" ") : line;
        std::replace(spaced.begin(), spaced.end(), '\t', ' ');
        for (const std::string& piece : Pieces(spaced, kPieceCharacters)) {
            const CPoint3D next = At(at, down, spacing * h);
            if (piece != " ") {
                const CPoint3D base = At(at, down, h);
                if (!OutputText(dc, base, At(base, upward, h), piece.c_str()))
                    return 0;
            }
            at = next;
        }
    }
    return 1;
}

int CKdDim::CreatePullout(CDC* dc, CPoint3D* points, int* count)
{
    // Too few points or no text make nothing; a refused entity fails.
    if (DistinctPoints(points, *count) < 2 || m_strPullout.empty())
        return 1;
    m_bEmit = 1;
    m_attr.SetLineThickness(0.0f);
    return LayoutPullout(dc, points, *count, FALSE);
}
