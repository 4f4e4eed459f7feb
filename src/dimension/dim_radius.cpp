// Radius and diameter dimensions: a circle or arc labelled with its radius
// or diameter, in one of four layouts (inside, outside, leader, leader and
// line), created from the command's points and drawn or emitted when stored.
#include "dimension/kd_dim.h"
#include "dimension/dim_shared.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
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

constexpr WORD kInside = 10599;
constexpr WORD kOutside = 10326;
constexpr WORD kLeader = 10327;
constexpr WORD kLeaderAndLine = 10317;
// Eight fixed places, a leader of at least two points and two for the text. Places 0-1 and 2-3 are
// arrows, 4-5 the pair that is measured, 6-7 a plain line; equal points in a pair mean that it is
// not drawn.
constexpr int kLeastPoints = 12;
// How far (device units) the first point may lie from the circle.
constexpr double kPickReach = 20.0;
// A middle point farther than this off the line of its neighbours is moved.
constexpr double kStraightenAbove = 0.05;

bool IsRadialMode(int mode)
{
    return mode == kInside || mode == kOutside || mode == kLeader || mode == kLeaderAndLine;
}

void DrawPiece(CDC* dc, CViewPort* view, const CPoint3D& a, const CPoint3D& b)
{
    CPoint3D piece[2] = { a, b };
    DrawPolyline(dc, view, piece, 2);
}

// A leg's direction and the quantities of the text placement.
struct Leg {
    double dx = 0, dy = 0, length = 0;
    // The direction that a leg of no length keeps, so that later steps have a unit vector to work
    // with.
    Vec u { 1, 0 };
    bool rightward = true;
    Vec w { 0, 1 }; // the side normal pointing up for a leg that is not vertical
    Vec nR { 0, -1 };

    Leg(const CPoint3D& from, const CPoint3D& to)
        : dx(to.x - from.x)
        , dy(to.y - from.y)
        , length(std::hypot(dx, dy))
    {
        if (length > 0.0)
            u = Vec { dx / length, dy / length };
        // A leg straight up, or one of no length, counts as rightward. With this rule the side
        // normal w points left for both vertical directions.
        rightward = dx > 0 || (dx == 0 && dy >= 0);
        nR = Vec { u.y, -u.x };
        const Vec nL { -u.y, u.x };
        w = rightward ? nL : nR;
    }
};

} // namespace

// Returns 2 at the first end, 1 on the segment, 0 beside it, -1 outside its bounds and -27 when it
// is too short to tell. In the last case distance is not written, so the caller has to look at the
// result first.
int CKdDim::TestPointOnSegment(
    double x1, double y1, double x2, double y2, double px, double py, double* distance)
{
    if (std::fabs(x1 - px) < 0.001 && std::fabs(y1 - py) < 0.001) {
        *distance = 0.0;
        return 2;
    }
    if (px > std::max(x1, x2) + 0.001 || px < std::min(x1, x2) - 0.001
        || py > std::max(y1, y2) + 0.001 || py < std::min(y1, y2) - 0.001) {
        *distance = 100000.0;
        return -1;
    }
    const double dx = x1 - x2, dy = y1 - y2;
    double g = 0.0;
    if (std::fabs(dx) <= 0.001 || std::fabs(dy) > std::fabs(dx)) {
        if (std::fabs(dy) <= 0.001)
            return -27;
        // The distance is taken along x for a steep segment and along y for a flat one, not at
        // right angles to it. For (0, 0) to (10, 10) and the point (6, 5) it is 1.
        g = x2 + (py - y2) * dx / dy - px;
    } else {
        g = y2 + (px - x2) * dy / dx - py;
    }
    *distance = std::fabs(g);
    return *distance < 0.001 ? 1 : 0;
}

int CKdDim::LayoutDiameter(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    return LayoutRadial(dc, points, count, draw, true);
}

int CKdDim::LayoutRadius(CDC* dc, CPoint3D* points, int count, BOOL draw)
{
    return LayoutRadial(dc, points, count, draw, false);
}

int CKdDim::LayoutRadial(CDC* dc, CPoint3D* points, int count, BOOL draw, bool diameter)
{
    if (count < 2 || !m_pDoc)
        return 0;
    // The circle or arc under the first point.
    CPoint3D at = points[0];
    int id = -1, segment = -1;
    if (!m_pDoc->PickEntity(m_pView, at, &id, &segment, 8, kPickReach, nullptr) || id < 0
        || m_pDoc->GetEntityType(id) != kCircleArcType)
        return 0;
    // Room for at least two points, because the radius is read from the centre and the second one.
    std::vector<CPoint3D> circle(std::size_t(std::max<int>(m_pDoc->GetEntityPointCount(id), 2)));
    CDrawEntity record(m_pDoc);
    m_pDoc->GetEntityData(id, &record, circle.data(), nullptr, nullptr);
    const CPoint3D c = circle[0];
    return LayoutRadialAbout(dc, points, count, draw, diameter, c,
        std::hypot(circle[1].x - c.x, circle[1].y - c.y), 0);
}

// Shared by creation (rebuild 0) and by the rebuild methods (1 outside, 2 leader, 3 leader and
// line). Without draw the result goes back into points, which can need up to ten places more than
// the count, and at least twelve. With draw the points are left alone. The mode and the
// orientation in the object may be changed in both cases.
int CKdDim::LayoutRadialAbout(CDC* dc, CPoint3D* points, int count, BOOL draw, bool diameter,
    const CPoint3D& c, double r, int rebuild)
{
    if (count < 2)
        return 0;
    std::vector<CPoint3D> s(points, points + count);
    s[0] = c;

    // Repeats of the last point count once.
    int last = -1;
    // Finds the last point that differs from the final one and keeps one point after it. For c, p,
    // q, q, q that is index 1, so three points remain; if all are equal there is nothing to lay.
    for (int i = count - 2; i >= 0 && last < 0; --i)
        if (!SamePlace(s[std::size_t(i)], s[std::size_t(count - 1)]))
            last = i;
    const int n0 = last < 0 ? 0 : last + 2;
    if (n0 < 2)
        return 0;
    s.resize(std::size_t(n0));
    const int C = n0;

    // A sub-mode that is none of the four (none read yet, or one a linear
    // command left) lays out as the command remembers, never unlaid.
    if (rebuild)
        m_wDirection = rebuild == 1 ? kOutside : rebuild == 2 ? kLeader : kLeaderAndLine;
    if (!IsRadialMode(m_wDirection)) {
        const CAppContext& app = GetAppContext();
        const int remembered = diameter ? app.GetDimDiameterType() : app.GetDimRadiusType();
        m_wDirection = IsRadialMode(remembered) ? WORD(remembered) : kLeaderAndLine;
    }
    const WORD mode = m_wDirection;

    // The last leg straightened to horizontal or vertical.
    if (C >= 3 && mode != kOutside && mode != kInside) {
        CPoint3D& middle = s[std::size_t(C - 2)];
        const CPoint3D& first = s[std::size_t(C - 3)];
        const CPoint3D& end = s[std::size_t(C - 1)];
        double off = 0.0;
        const int test = TestPointOnSegment(first.x, first.y, end.x, end.y, middle.x, middle.y, &off);
        // Too short a segment to tell: the middle point stays.
        if (test != -27 && off > kStraightenAbove) {
            // The longer side of the leg decides. A middle point (10, 10) before an end at (12,
            // 30) moves to (12, 10), which makes the leg vertical.
            if (std::fabs(end.y - middle.y) >= std::fabs(end.x - middle.x))
                middle.x = end.x;
            else
                middle.y = end.y;
        }
    }

    const double value = (diameter ? 2.0 * r : r) / UnitOf(m_pDoc);
    const double h = m_dTextHeight;
    double textWidth = 0.0, tolerWidth = 0.0;
    if (rebuild) {
        // The text as the stored style gives it.
        const DimStyleRead read = ReadStyle(kDimRadialKind);
        m_nTextLocation = read.codes[3];
        m_nTextOrientation = read.codes[4];
        const std::string text = StoredText(
            FormatDimensionNumber(std::isfinite(value) ? value : 0.0, read.format, read.precision),
            read, false);
        std::snprintf(m_szText, sizeof m_szText, "%s", text.c_str());
        // The wider of the two tolerance texts is chosen by its number of characters, and without
        // an upper one no width is added.
        const CString& wider
            = read.upper.GetLength() > read.tolerance.GetLength() ? read.upper : read.tolerance;
        textWidth = TextWidth(m_szText, h);
        tolerWidth = read.upper.IsEmpty() ? 0.0 : TextWidth(wider, h) * read.tolerSize;
    } else {
        ComposeText(
            FormatDimensionNumber(std::isfinite(value) ? value : 0.0, m_nFormat, m_nPrecision), h,
            &textWidth, &tolerWidth, true);
    }
    CPoint3D& s1 = s[1];
    if (SamePlace(s1, c))
        s1.x += 0.001;
    const double d = std::hypot(s1.x - c.x, s1.y - c.y);
    // Outside and leader layouts start beyond the rim, so a point on or within the circle cannot
    // be laid.
    if (d <= r && mode != kInside)
        return 0;
    const Vec u { (s1.x - c.x) / d, (s1.y - c.y) / d };
    const CPoint3D a = At(c, u, r), opposite = At(c, u, -r);

    // The longest case is a diameter with leader and line: nine places, the C - 1 points after the
    // centre and two for the text, which makes C + 10.
    std::vector<CPoint3D> out(std::size_t(std::max(C + 10, kLeastPoints)));
    const auto P = [&out](int i) -> CPoint3D& { return out[std::size_t(i)]; };

    if (mode == kInside) {
        m_nLinePosition = 0;
        double theta = 0.0;
        VectorAngle(s1.x - c.x, s1.y - c.y, &theta);
        const Vec dir { std::cos(theta), std::sin(theta) };
        // PlaceLinearText works on the same array: the ends of the line go into places 6 and 7
        // beforehand, and the pieces and the text are read from places 6 to 11 afterwards.
        P(6) = diameter ? At(c, dir, r) : c;
        P(7) = At(c, dir, diameter ? -r : r);
        int align = 0;
        PlaceLinearText(out.data(), textWidth + tolerWidth, h, &align);
        m_nTextAlign = align;
        if (draw) {
            DrawPiece(dc, m_pView, P(6), P(7));
            DrawPiece(dc, m_pView, P(8), P(9));
        }
        // Copied out first, because the rearrangement below writes over the places it reads from.
        const CPoint3D p6 = P(6), p7 = P(7), p8 = P(8), p9 = P(9);
        // Both pieces become arrows and the measured pair is taken from their tips. The plain line
        // and the leader shrink to single points.
        if (diameter) {
            P(0) = p6, P(1) = p7, P(2) = p8, P(3) = p9;
            P(4) = P(1), P(5) = P(3);
            P(6) = P(7) = P(4);
            P(8) = P(9) = P(5);
        } else if (std::fabs(p7.x - c.x) <= 0.0001 && std::fabs(p7.y - c.y) <= 0.0001) {
            // The piece ending at the centre is a plain line.
            P(0) = P(1) = p7;
            P(2) = p8, P(3) = p9;
            P(4) = P(1), P(5) = P(3);
            P(8) = P(9) = P(5);
        } else {
            P(0) = p6, P(1) = p7;
            // The piece that carries no arrow stays in places 8 and 9 and is drawn as the leader.
            P(2) = P(3) = p9;
            P(4) = P(1), P(5) = p9;
            P(6) = P(7) = P(4);
        }
        m_nOutPoints = kLeastPoints;
        if (draw) {
            CPoint3D box[5];
            FitTextBox(P(10).x, P(10).y, P(11).x, P(11).y, box, m_szText, m_nTextAlign,
                textWidth, tolerWidth);
            box[4] = box[0];
            DrawPolyline(dc, m_pView, box, 5);
            return 1;
        }
        std::copy(out.begin(), out.begin() + kLeastPoints, points);
        return 1;
    }

    // The leader through the points after the pick (a dot of S1 alone).
    const auto leader = [&](int from) {
        int b = from;
        if (C >= 3) {
            for (int i = 1; i < C; ++i)
                P(b++) = s[std::size_t(i)];
        } else {
            P(b++) = s1;
            // The point is repeated so that the leader has two points and the total does not fall
            // under kLeastPoints.
            P(b++) = s1;
        }
        return b;
    };
    int b = 8;
    CPoint3D legFrom = c, legTo = s1, anchor = s1;
    if (mode == kOutside) {
        if (diameter) {
            // The first arrow begins three text heights outside the far rim and points back at it;
            // the second comes from the picked point to the near rim. Places 8 and 9 join the rims
            // through the circle.
            P(0) = At(c, u, -(r + 3 * h)), P(1) = opposite;
            P(2) = s1, P(3) = a;
            P(4) = opposite, P(5) = a;
            P(6) = P(7) = opposite;
            P(8) = opposite, P(9) = a;
        } else {
            // Place 2 on the centre, equal to place 4, is how RegenerateDiameterRadius recognises
            // this layout later.
            P(0) = P(1) = c;
            P(2) = c, P(3) = a;
            P(4) = c, P(5) = a;
            P(6) = P(7) = c;
            P(8) = a, P(9) = s1;
        }
        b = 10;
    } else if (mode == kLeaderAndLine && diameter) {
        P(0) = c, P(1) = opposite;
        P(2) = c, P(3) = a;
        P(4) = opposite, P(5) = a;
        P(6) = P(7) = c;
        // The leader starts on the rim, so the points after the centre follow from place 9, one
        // later than in the other leader layouts.
        P(8) = a;
        b = 9;
        for (int i = 1; i < C; ++i)
            P(b++) = s[std::size_t(i)];
        legFrom = P(b - 2), legTo = P(b - 1), anchor = legTo;
    } else {
        const bool line = mode == kLeaderAndLine; // radius only here
        P(0) = P(1) = line ? c : a;
        P(2) = s1, P(3) = a;
        if (diameter)
            P(4) = opposite, P(5) = a;
        else
            P(4) = c, P(5) = a;
        // Place 6 on the centre marks leader and line; on the rim it marks a leader alone.
        // Regeneration tells the two apart by it.
        if (line)
            P(6) = c, P(7) = a;
        else
            P(6) = P(7) = a;
        b = leader(8);
        // With two points the leg stays the one from the centre to the picked point, since the
        // leader is then a single spot without direction.
        if (C >= 3)
            legFrom = P(b - 2), legTo = P(b - 1);
        anchor = P(b - 1);
    }

    if (draw) {
        if (mode == kOutside) {
            if (diameter)
                DrawPiece(dc, m_pView, P(0), P(1));
            DrawPiece(dc, m_pView, P(2), P(3));
            DrawPiece(dc, m_pView, P(8), P(9));
        } else {
            if (mode == kLeaderAndLine && diameter)
                DrawPiece(dc, m_pView, P(0), P(1));
            DrawPiece(dc, m_pView, P(2), P(3));
            if (mode == kLeaderAndLine && !diameter)
                DrawPiece(dc, m_pView, P(6), P(7));
            if (C >= 3 || (mode == kLeaderAndLine && diameter))
                DrawPolyline(dc, m_pView, &out[8], b - 8);
        }
    }

    // The text at the end of the leg.
    Leg leg(legFrom, legTo);
    // A reference, so the folded orientation stays in the object. The values 0 to 3 mean along the
    // leg, across it, horizontal and vertical, and adding 4 is a half turn.
    int& o = m_nTextOrientation;
    o = ((o % 8) + 8) % 8;
    // On a vertical leg horizontal text is the same as across and vertical text the same as along;
    // on a horizontal leg it is the reverse. Folding them leaves the free cases to slanting legs.
    if (leg.dx == 0)
        o = o == 2 ? 1 : o == 3 ? 0 : o == 6 ? 5 : o == 7 ? 4 : o;
    else if (leg.dy == 0)
        o = o == 2 ? 0 : o == 3 ? 1 : o == 6 ? 4 : o == 7 ? 5 : o;
    const int cls = o % 4;
    CPoint3D base, up;
    int align = 0;
    const int location = m_nTextLocation;
    // Here the text follows the end of the leg after a gap of h / 2 and the leg is not lengthened.
    // Text along a leftward leg exchanges base and up and ends at the gap, so that it reads from
    // left to right.
    if (location != 1 && location != 2) {
        const CPoint3D g = At(anchor, leg.u, h / 2);
        switch (cls) {
        case 0:
            base = At(g, leg.nR, h / 2), up = At(g, leg.nR, -h / 2);
            if (!leg.rightward) {
                std::swap(base, up);
                align = 2;
            }
            break;
        case 1:
            base = g, up = At(g, leg.u, h), align = 1;
            break;
        case 2:
            base = g, up = CPoint3D(g.x, g.y + h, 0);
            break;
        default:
            base = CPoint3D(g.x + h, g.y, 0), up = g;
            break;
        }
    } else {
        // The leg taken again, from L to E, where E holds the anchor.
        int e = b - 1;
        int from = -1; // L's index; -1 for the centre between points 4 and 5
        if (diameter && mode == kOutside)
            e = 2, from = 3;
        else if (C >= 3 || (diameter && mode != kLeader))
            from = b - 2;
        else if (!diameter)
            from = 4;
        const CPoint3D l = from >= 0 ? P(from) : CPoint3D((P(4).x + P(5).x) / 2, (P(4).y + P(5).y) / 2, 0);
        const Leg along(l, P(e));
        CPoint3D g = P(e);
        const bool above = location == 1;
        const Vec& lu = along.u;
        // A rebuilt leg is lengthened already: it keeps its end, pushed out
        // to the text's step when it has become shorter.
        const bool lengthened = rebuild && (cls == 0 || cls == 1);
        CPoint3D end = g;
        if (lengthened) {
            // The step is what the text takes up along the leg: its full width when it runs along,
            // one text height when it stands across.
            const double step = cls == 0 ? textWidth + tolerWidth : h;
            const CPoint3D q = At(g, lu, -step);
            bool correct = false;
            if (C >= 3 && from >= 1) {
                const CPoint3D& before = P(from - 1);
                correct = ClassifyPointsAboutLine(l.x, l.y, before.x, before.y, q.x, q.y, g.x, g.y) > 0;
            } else {
                double off = 0.0;
                // Stepping back from the end should land on the leg, otherwise the text has
                // outgrown it. On a leg from 0 to 10 a step of 14 lands at -4, so the end goes out
                // to 14.
                correct = TestPointOnSegment(l.x, l.y, g.x, g.y, q.x, q.y, &off) != 1;
                if (!diameter && above && cls == 0 && rebuild != 1)
                    correct = false;
            }
            if (correct)
                g = At(l, lu, step);
            end = g;
            // Back to where the text starts, so the placement below is the same for a new leg and
            // a rebuilt one.
            g = At(g, lu, -step);
        }
        const CPoint3D t = At(g, along.w, above ? h / 2 : -h / 2);
        const bool right = along.rightward;
        switch (cls) {
        case 0:
            if (!lengthened)
                end = At(g, lu, textWidth + tolerWidth);
            base = above ? t : At(t, along.w, -h);
            up = above ? At(t, along.w, h) : t;
            align = right ? 0 : 2;
            break;
        case 1: {
            if (!lengthened)
                end = At(g, lu, h);
            base = above ? t : At(t, lu, h);
            up = above ? At(t, lu, h) : t;
            align = right ? 2 : 0;
            // Text across the leg is turned by the direction of the leg and by its side, and the
            // alignment flips with it so that it still lies against the same end.
            const bool turn = above ? (along.dy < 0 || (along.dy == 0 && along.dx > 0))
                                    : (along.dy > 0 || (along.dy == 0 && along.dx < 0));
            if (turn) {
                std::swap(base, up);
                align = Flip(align);
            }
            break;
        }
        case 2:
            base = above ? t : CPoint3D(t.x, t.y - h, 0);
            up = above ? CPoint3D(t.x, t.y + h, 0) : t;
            align = right ? 2 : 0;
            if (above ? along.dy < 0 : along.dy > 0)
                align = Flip(align);
            break;
        default:
            base = above ? t : CPoint3D(t.x - h, t.y, 0);
            up = above ? CPoint3D(t.x - h, t.y, 0) : t;
            align = right ? 2 : 0;
            break;
        }
        // The lengthened end replaces the stored one. The next rebuild therefore finds the leg
        // with the text's width already in it.
        if (!SamePlace(end, P(e))) {
            if (draw)
                DrawPiece(dc, m_pView, P(e), end);
            P(e) = end;
        }
    }
    m_nTextAlign = align;
    const int n = b + 2;
    if (draw) {
        CPoint3D box[5];
        FitTextBox(base.x, base.y, up.x, up.y, box, m_szText, align, textWidth, tolerWidth);
        box[4] = box[0];
        DrawPolyline(dc, m_pView, box, 5);
        return 1;
    }
    // This follows the preview, whose box is the same either way round.
    if (o > 3) {
        // Turned half a circle.
        std::swap(base, up);
        m_nTextAlign = Flip(m_nTextAlign);
    }
    P(b) = base;
    P(b + 1) = up;
    m_nOutPoints = n;
    std::copy(out.begin(), out.begin() + n, points);
    return 1;
}

// The radius is the distance from (cx, cy) to (ax, ay), so dragging the rim point resizes the
// dimension. No circle is looked up in the document.
int CKdDim::RebuildRadius(CDC* dc, CPoint3D* points, int count, double cx, double cy, double ax,
    double ay, int code, BOOL draw)
{
    const CPoint3D c(cx, cy, 0);
    return LayoutRadialAbout(dc, points, count, draw, false, c, std::hypot(ax - cx, ay - cy),
        std::clamp(code, 1, 3));
}

int CKdDim::RebuildDiameter(CDC* dc, CPoint3D* points, int count, double cx, double cy, double ax,
    double ay, int code, BOOL draw)
{
    const CPoint3D c(cx, cy, 0);
    return LayoutRadialAbout(dc, points, count, draw, true, c, std::hypot(ax - cx, ay - cy),
        std::clamp(code, 1, 3));
}

// Recognises the layout from the stored points, applies the drag to the few points that define it
// and lays it out again. Without preview the result goes back into points with a new count, so the
// buffer must have room for more than it came with.
int CKdDim::RegenerateDiameterRadius(CDC* dc, CPoint3D* points, double oldX, double oldY,
    const CPoint3D& moved, BOOL preview, int* count, CString& style)
{
    const int n = *count;
    if (n < kLeastPoints)
        return 0;
    std::vector<CPoint3D> p(points, points + n);
    const auto near = [](const CPoint3D& a, double x, double y, double within) {
        return std::fabs(a.x - x) < within && std::fabs(a.y - y) < within;
    };
    int k = 0;
    for (int j = 0; j < n; ++j)
        if (near(p[std::size_t(j)], oldX, oldY, 1e-8)) {
            k = j;
            break;
        }
    // The last two points are one text height apart; the height is set before the early return, so
    // it holds even when that is taken.
    m_dTextHeight = std::hypot(p[std::size_t(n - 1)].x - p[std::size_t(n - 2)].x,
        p[std::size_t(n - 1)].y - p[std::size_t(n - 2)].y);
    if (near(moved, oldX, oldY, 1e-8) || k >= n - 2)
        return 0;
    const auto scaledFrom = [&moved](const CPoint3D& centre, double shaft) {
        const double w = std::hypot(moved.x - centre.x, moved.y - centre.y);
        // Pushes the moved point outwards by the length of the shaft. From a centre at 0, a point
        // at 30 with a shaft of 10 gives 40; a point on the centre has no direction and stays
        // there.
        const double k2 = w > 0.0 ? (w + shaft) / w : 1.0;
        return CPoint3D(centre.x + (moved.x - centre.x) * k2, centre.y + (moved.y - centre.y) * k2, 0);
    };
    const auto distance = [&p](int i, int j) {
        return std::hypot(p[std::size_t(j)].x - p[std::size_t(i)].x, p[std::size_t(j)].y - p[std::size_t(i)].y);
    };
    std::vector<CPoint3D> work(std::size_t(n) + 10);
    int laid = 0;
    if (!SamePlace(p[0], p[1])) {
        // Diameters (and a radius inside that kept its first arrow).
        const CPoint3D m((p[4].x + p[5].x) / 2, (p[4].y + p[5].y) / 2, 0);
        const double half = distance(4, 5) / 2;
        // In the outside layout place 2 is the picked point, on or beyond the rim. With leader and
        // line it is the centre, at distance 0.
        const int code = std::hypot(p[2].x - m.x, p[2].y - m.y) >= half ? 1 : 3;
        CPoint3D arc = p[5];
        int used = 2;
        if (code == 1) {
            if (k != 0 && k != 2) {
                if (near(p[1], oldX, oldY, 1e-8))
                    k = 1;
                else if (near(p[3], oldX, oldY, 1e-8))
                    k = 3;
                else
                    return 0;
            }
            if (k == 3) {
                // Dragging the rim changes the radius, and the outer point moves along so that the
                // arrow keeps its length.
                p[1] = scaledFrom(m, distance(2, 3));
                arc = moved;
            } else if (k == 0) {
                // The tail of the far arrow moves the picked point by the opposite amount, which
                // keeps the dimension turning about its middle.
                p[1] = CPoint3D(p[2].x - (moved.x - p[0].x), p[2].y - (moved.y - p[0].y), 0);
            } else {
                p[1] = moved;
            }
            work[0] = p[0];
            work[1] = p[1];
        } else {
            if (k < 8)
                return 0;
            p[std::size_t(k)] = moved;
            work[0] = m;
            used = 1;
            // Place 8 is the rim point, which the layout works out again, so the leader is taken
            // from place 9.
            for (int j = 9; j <= n - 3; ++j)
                work[std::size_t(used++)] = p[std::size_t(j)];
        }
        laid = RebuildDiameter(dc, work.data(), used, m.x, m.y, arc.x, arc.y, code, preview);
    } else {
        // Reads back the marks left by the layout: place 2 on the centre for outside, place 6 on
        // the centre for leader and line, neither for a leader alone.
        const int code = near(p[2], p[4].x, p[4].y, 0.001) ? 1 : near(p[6], p[4].x, p[4].y, 0.001) ? 3 : 2;
        CPoint3D arc = p[5];
        int used = 2;
        if (code == 1) {
            // For other grips place 1 stays on the centre as stored, the layout then sees one
            // repeated point and the edit returns 0.
            if (near(p[9], oldX, oldY, 1e-8)) {
                p[1] = moved;
            } else if (near(p[8], oldX, oldY, 1e-8)) {
                p[1] = scaledFrom(p[4], distance(8, 9));
                arc = moved;
            }
            work[0] = p[4];
            work[1] = p[1];
        } else {
            if (p[4].x == oldX && p[4].y == oldY) {
                // The centre moves; the arrowhead point stays.
                p[4] = moved;
            } else if (k < 8) {
                const CPoint3D by(moved.x - p[std::size_t(k)].x, moved.y - p[std::size_t(k)].y, 0);
                // Must come before place 5 is changed, since the length of the arrow is read from
                // the old points.
                p[8] = scaledFrom(p[4], distance(8, 5));
                for (int j = 9; j <= n - 3; ++j)
                    p[std::size_t(j)] = CPoint3D(p[std::size_t(j)].x + by.x, p[std::size_t(j)].y + by.y, 0);
                if ((p[5].x == oldX && p[5].y == oldY) || k == 7)
                    p[5] = moved;
                else
                    p[std::size_t(k)] = moved;
            } else {
                p[std::size_t(k)] = moved;
            }
            arc = p[5];
            work[0] = p[4];
            used = 1;
            for (int j = 8; j <= n - 3; ++j)
                work[std::size_t(used++)] = p[std::size_t(j)];
        }
        laid = RebuildRadius(dc, work.data(), used, p[4].x, p[4].y, arc.x, arc.y, code, preview);
    }
    if (!laid)
        return 0;
    if (preview)
        return 1;
    // Copies as many points as the layout reported, which need not be the count that came in.
    std::copy(work.begin(), work.begin() + m_nOutPoints, points);
    *count = m_nOutPoints;
    m_strStyle = WithAlignmentLetter(m_strStyle, m_nTextAlign);
    style = m_strStyle;
    return 1;
}

int CKdDim::BuildRadiusStyle(WORD command, CPoint3D* points, int count, CString& style)
{
    // The style is formatted after the layout because that sets the text alignment. Nothing is
    // drawn, so no device context is passed.
    const int laid = command == kDimDiameterCommand ? LayoutDiameter(nullptr, points, count, FALSE)
                                                    : LayoutRadius(nullptr, points, count, FALSE);
    if (laid)
        style = FormatStyle(kDimRadialKind);
    return laid;
}

int CKdDim::CreateDiameterRadius(CDC* dc, CPoint3D* points, int* count)
{
    if (*count < 2)
        return 1;
    m_bEmit = 1;
    CString style;
    // A layout that fails counts as nothing to create: the result is 1 and no entity is stored.
    if (!BuildRadiusStyle(m_nCommand, points, *count, style))
        return 1;
    *count = m_nOutPoints;
    return StoreDimension(
        dc, style, points, m_nOutPoints, BYTE(76), &CKdDim::DrawDiameterRadius);
}

int CKdDim::DrawDiameterRadius(CDC* dc, CPoint3D* points, int count)
{
    if (count < kLeastPoints || (!dc && !m_bEmit))
        return 1;
    // A copy of every stored point, however many the leader has.
    const std::vector<CPoint3D> s(points, points + count);
    const auto S = [&s](int i) { return s[std::size_t(i)]; };
    const DimStyleRead read = ReadStyle(kDimRadialKind);
    const CPoint3D base = S(count - 2), up = S(count - 1);
    const StoredHeadSize head(*this, std::hypot(up.x - base.x, up.y - base.y));
    const double size = head.Size();
    // The pairs 0-1 and 2-3 are arrows with the head at the second point; a collapsed pair is one
    // that the layout did not need.
    for (const int first : { 0, 2 })
        if (!SamePlace(S(first), S(first + 1)) && !OutputArrow(dc, S(first), S(first + 1), size))
            return 0;
    m_nTextAlign = 0;
    if (!SamePlace(S(6), S(7)) && !OutputLine(dc, S(6), S(7)))
        return 0;
    // Eight places before the leader and two after it belong to other parts, so twelve stored
    // points leave a leader of two.
    const int leaderCount = count - 10;
    if (m_bEmit) {
        if (!m_pDoc)
            return 0;
        m_attr.SetTypeCode(BYTE(kLineType));
        m_attr.SetLineType(0);
        m_attr.SetLineThickness(0.0f);
        if (!m_pDoc->AddEntityChunked(&m_attr, "", &s[8], leaderCount))
            return 0;
    } else {
        std::vector<CPoint3D> leader(s.begin() + 8, s.begin() + 8 + leaderCount);
        DrawPolyline(dc, m_pView, leader.data(), leaderCount);
    }
    // Places 4 and 5 are centre and rim for a radius and the two rims for a diameter, so one
    // distance serves both without knowing which it is.
    const double value = std::hypot(S(5).x - S(4).x, S(5).y - S(4).y) / UnitOf(m_pDoc);
    const std::string text = StoredText(
        FormatDimensionNumber(std::isfinite(value) ? value : 0.0, read.format, read.precision),
        read, false);
    return OutputStoredText(dc, base, up, text, read);
}
