// Stars, sun, face, heart and box outlines.
#include "geometry/shape_outlines.h"

#include "context/app_context.h"
#include "geometry/bezier_arcs.h"
#include "geometry/constants.h"
#include "geometry/line_intersection.h"
#include "geometry/point_arrays.h"
#include "geometry/shape_boxes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDeg45 = 0.78539816339745;
constexpr double kDeg30 = 0.5235987755983;
constexpr double kDeg15 = 0.26179938779915;
constexpr double kFifthTurn = 1.2566370614359201;
constexpr double kQuarterTurn = 1.5707963267949;

// Changes only x and y, so z and the flag of the base point carry over to the outline.
CPoint3D At(const CPoint3D& base, double x, double y)
{
    CPoint3D p = base;
    p.x = x;
    p.y = y;
    return p;
}

// Entries of out beyond *count keep their old contents, so callers must go by the count. The
// resize may move the storage, so a box that lies in out must not be read after this call.
void Emit(const std::vector<CPoint3D>& points, std::vector<CPoint3D>& out, int* count)
{
    if (out.size() < points.size())
        out.resize(points.size());
    std::copy(points.begin(), points.end(), out.begin());
    *count = static_cast<int>(points.size());
}

// The width and height must be those measured before the box was squared; the square's own sides
// would stretch nothing.
void StretchUnlessRegular(std::vector<CPoint3D>& points, const CPoint3D* square, double w, double h)
{
    if (!CurrentRegularShapeFlag())
        StretchPointsToBox(points.data(), static_cast<int>(points.size()), square, w, h);
}

// The three points are the top-left, bottom-left and bottom-right corners of the ellipse's box.
// Only the first n points produced are appended.
void AppendEllipse(CPoint3D p0, CPoint3D p1, CPoint3D p2, std::vector<CPoint3D>& points)
{
    std::vector<CPoint3D> ellipse;
    int n = 0;
    EllipseBezierPoints(p0, p1, p2, ellipse, &n);
    points.insert(points.end(), ellipse.begin(), ellipse.begin() + n);
}

// The ellipse of the square of half side `half` about c.
void AppendCircle(const CPoint3D& c, double half, std::vector<CPoint3D>& points)
{
    AppendEllipse(At(c, c.x - half, c.y + half), At(c, c.x - half, c.y - half),
        At(c, c.x + half, c.y - half), points);
}

// x and y come from the crossing of line ab with line cd, the other fields from base.
CPoint3D Intersection(const CPoint3D& base, const CPoint3D& a, const CPoint3D& b, const CPoint3D& c,
    const CPoint3D& d)
{
    CPoint3D q = base;
    IntersectLines2D(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, &q.x, &q.y, 0);
    return q;
}

// Tips come from turning the top tip by fifths of a turn; the inner corners
// are crossings of the tips' chords, turned the same way.
std::vector<CPoint3D> Pentagram(CPoint3D* box)
{
    CPoint3D c;
    const double r = GetSquareBoxCenter(box, &c);
    const CMatrix4 turn = RotationZAboutPoint(c, kFifthTurn);
    std::vector<CPoint3D> p(11);
    p[0] = At(c, c.x, c.y + r);
    // Tips take the even slots, each a fifth of a turn counter-clockwise from the one before: 90,
    // 162, 234, 306 and 18 degrees.
    for (int i = 2; i <= 8; i += 2) {
        p[i] = p[i - 2];
        TransformPointInPlace(&p[i], turn);
    }
    p[10] = p[0];
    // q is the corner to the right of the top tip, at 54 degrees, and q2 the one to its left, at
    // 126 degrees.
    CPoint3D q = Intersection(p[0], p[0], p[6], p[2], p[8]);
    CPoint3D q2 = Intersection(p[0], p[0], p[4], p[2], p[8]);
    // The turn comes before the store, so q lands at 126 degrees for p[1] and moves on a fifth of
    // a turn for p[3], p[5] and p[7].
    for (int i = 1; i <= 7; i += 2) {
        TransformPointInPlace(&q, turn);
        p[i] = q;
    }
    // Four turns take q2 from 126 to 414 degrees, which is 54, the corner between the last tip and
    // the closing point.
    for (int k = 0; k < 4; ++k)
        TransformPointInPlace(&q2, turn);
    p[9] = q2;
    return p;
}

std::vector<CPoint3D> RegularStar(CPoint3D* box, int n)
{
    CPoint3D c;
    const double r = GetSquareBoxCenter(box, &c);
    const double step = kTwoPi / n;
    std::vector<CPoint3D> p(2 * n + 1);
    for (int i = 0; i < n; ++i) {
        // The quarter turn puts the first tip at the top, and each inner corner lies halfway to
        // the next tip. With n = 4 the first tip is at 90 degrees and its inner corner at 135.
        const double a = i * step + kQuarterTurn, b = a + step / 2.0;
        p[2 * i].x = c.x + r * std::cos(a);
        p[2 * i].y = c.y + r * std::sin(a);
        p[2 * i + 1].x = c.x + 3.0 * r / 8.0 * std::cos(b);
        p[2 * i + 1].y = c.y + 3.0 * r / 8.0 * std::sin(b);
    }
    p[2 * n] = p[0];
    return p;
}

} // namespace

int GenerateStarPoints(CPoint3D* box, std::vector<CPoint3D>& out, int* count)
{
    const int n = GetAppContext().GetStarPointCount();
    double w, h;
    // The box is measured here because both star builders square it in place, after which its own
    // proportions are lost.
    if (n < 2 || !GetBoxSize(box, &w, &h))
        return 0;
    // Five points get inner corners from the crossing chords, about 0.382 of the radius out; other
    // counts use the fixed 3 / 8.
    std::vector<CPoint3D> points = n == 5 ? Pentagram(box) : RegularStar(box, n);
    StretchUnlessRegular(points, box, w, h);
    Emit(points, out, count);
    return 1;
}

int GenerateFourPointStarPoints(CPoint3D* box, std::vector<CPoint3D>& out, int* count)
{
    const CPoint3D tl = box[0];
    const double dx = std::fabs(box[1].x - tl.x), dy = std::fabs(box[1].y - tl.y);
    double s = dx;
    if (dx != dy) {
        // A box of 10 x 6 becomes a square of side 8, hanging right and down from the first
        // corner.
        s = (dx + dy) / 2.0;
        box[1].x = tl.x + s;
        box[1].y = tl.y - s;
    }
    if (s <= 0.0)
        return 0;
    // The inner corners lie s / 12 from the centre in x and y, so a side of 120 puts them 10 away.
    const double d = s / 12.0, x0 = tl.x, y0 = tl.y, mx = x0 + s / 2.0, my = y0 - s / 2.0;
    const std::vector<CPoint3D> points = { At(tl, mx, y0), At(tl, mx - d, my + d), At(tl, x0, my),
        At(tl, mx - d, my - d), At(tl, mx, y0 - s), At(tl, mx + d, my - d), At(tl, box[1].x, my),
        At(tl, mx + d, my + d), At(tl, mx, y0) };
    Emit(points, out, count);
    return 1;
}

int GenerateSunPoints(CPoint3D* box, std::vector<CPoint3D>& out, int* count)
{
    double w, h;
    if (!GetBoxSize(box, &w, &h))
        return 0;
    CPoint3D c;
    const double r = GetSquareBoxCenter(box, &c);
    const double cos45 = std::cos(kDeg45);
    // Half the width of a ray's base. With r = 100 a ray runs from its tip at 100 to a base at
    // about 70.7, reaching about 13.5 to each side.
    const double wr = std::tan(kDeg30) * 4.0 * (r - r * cos45) / 5.0;
    CPoint3D ray[4] = { At(c, c.x + r, c.y), At(c, c.x + r * cos45, c.y + wr),
        At(c, c.x + r * cos45, c.y - wr), At(c, c.x + r, c.y) };
    std::vector<CPoint3D> points;
    for (int i = 0; i < 8; ++i) {
        // The same four points are turned again on each pass, so the eighths of a turn add up; the
        // first ray stays as built.
        if (i > 0)
            RotatePointsXY(ray, 4, kPi / 4.0, c);
        points.insert(points.end(), ray, ray + 4);
    }
    // The squared cosine is one half, so the disc has radius r / 2 and leaves a gap before the
    // rays.
    AppendCircle(c, r * cos45 * cos45, points);
    StretchUnlessRegular(points, box, w, h);
    Emit(points, out, count);
    return 1;
}

int GenerateFacePoints(CPoint3D* box, std::vector<CPoint3D>& out, int* count)
{
    double w, h;
    if (!GetBoxSize(box, &w, &h))
        return 0;
    CPoint3D c;
    const double r = GetSquareBoxCenter(box, &c);
    std::vector<CPoint3D> points;
    AppendCircle(c, r, points);
    const double ex = r / 2.0 * std::cos(kDeg45), ey = r / 2.0 * std::sin(kDeg45);
    AppendCircle(At(c, c.x + ex, c.y + ey), r / 8.0, points);
    AppendCircle(At(c, c.x - ex, c.y + ey), r / 8.0, points);
    // With r = 120 the mouth's middle is 70 below the centre, and its ends are about 58 to either
    // side and 40 below.
    const double m = c.y - r / 12.0, mx = r / 2.0 * std::cos(kDeg15);
    const double my = m - r / 2.0 * std::sin(kDeg30);
    points.push_back(At(c, c.x - mx, my));
    points.push_back(At(c, c.x, m - r / 2.0));
    points.push_back(At(c, c.x + mx, my));
    StretchUnlessRegular(points, box, w, h);
    Emit(points, out, count);
    return 1;
}

int GenerateHeartPoints(const CPoint3D* box, std::vector<CPoint3D>& out, int* count)
{
    double w, h;
    if (!GetBoxSize(box, &w, &h))
        return 0;
    const CPoint3D base = box[0];
    const double left = std::min(box[0].x, box[1].x), top = std::max(box[0].y, box[1].y);
    const double hw = w / 2.0, hh = h / 2.0;
    const double s = hh == hw ? hw : (hw + hh) / 2.0;
    // s is half the side of the working square and t the radius of a lobe. With s = 16, t is 9 and
    // the lobe centres are 14 apart, so the circles overlap and cross at the notch.
    const double cx = left + s, cy = top - s, t = 9.0 * s / 16.0;
    const CPoint3D c1 = At(base, left + 2.0 * s - t, top - t), c2 = At(base, left + t, top - t);
    const CPoint3D tip = At(base, cx, cy - 2.0 * (s - t));
    double dx, dy, d, towards;
    Delta2D(tip.x, tip.y, c1.x, c1.y, &dx, &dy, &d);
    VectorAngle(dx, dy, &towards);
    // Taking the angle between the centre line and the tangent off the direction from the tip to
    // c1 leaves the direction of the right-hand tangent. All lengths scale with s, so d stays
    // greater than t and the root is real.
    const double beta = towards - std::atan(t / std::sqrt(d * d - t * t));
    const CPoint3D f1 = At(base, c1.x + t * std::sin(beta), c1.y - t * std::cos(beta));
    const CPoint3D f2 = At(base, c2.x - t * std::sin(beta), c2.y - t * std::cos(beta));
    // Pythagoras on the lobe circle: t squared less (s - t) squared is (2t - s)s. With s = 16 the
    // notch is the root of 32, about 5.7, above the lobe centres.
    const CPoint3D notch = At(base, (c1.x + c2.x) / 2.0, c2.y + std::sqrt((2.0 * t - s) * s));

    std::vector<CPoint3D> points, lobe;
    int n = 0;
    ArcToBezierChain(f1, notch, c1, points, &n);
    points.resize(n);
    ArcToBezierChain(notch, f2, c2, lobe, &n);
    // The right lobe ends at the notch and the left lobe starts there, so one copy is dropped to
    // keep the chain continuous.
    if (!points.empty())
        points.pop_back();
    points.insert(points.end(), lobe.begin(), lobe.begin() + n);
    // Control points at one and two thirds of the way turn a cubic piece into a straight line.
    const auto third = [&](const CPoint3D& a, const CPoint3D& b) {
        return At(base, (2.0 * a.x + b.x) / 3.0, (2.0 * a.y + b.y) / 3.0);
    };
    for (const CPoint3D& p :
        { third(f2, tip), third(tip, f2), tip, third(tip, f1), third(f1, tip), f1 })
        points.push_back(p);
    // The caller's box is const, so the square is built here. Its first corner is the (left, top)
    // of the box, which is the point the stretch keeps fixed.
    const CPoint3D square[2] = { At(base, cx - s, cy + s), At(base, cx + s, cy - s) };
    StretchUnlessRegular(points, square, w, h);
    Emit(points, out, count);
    return 1;
}

int GenerateBoxOutline(const CPoint3D* points, int count, std::vector<CPoint3D>& out, int* outCount)
{
    if (count < 2)
        return 0;
    std::vector<CPoint3D> corners;
    if (count == 3) {
        double angle;
        VectorAngle(points[1].x - points[0].x, points[1].y - points[0].y, &angle);
        // Turning the side level reduces the job to an upright rectangle: the far corners take the
        // third point's y and the side's two x values. The turn back about the same origin
        // restores the position. (0, 0), (0, 4), (-3, 1) gives far corners (-3, 4) and (-3, 0).
        CPoint3D p[3] = { points[0], points[1], points[2] };
        RotatePointsAboutOrigin(p, 3, -angle);
        corners = { p[0], p[1], At(p[2], p[1].x, p[2].y), At(p[2], p[0].x, p[2].y) };
        RotatePointsAboutOrigin(corners.data(), 4, angle);
    } else {
        CPoint3D min, max;
        GetBoxCorners(CurrentRegularShapeFlag(), points, &min, &max);
        // Corners run clockwise from the top left. Only the first two points count here, even when
        // more are passed.
        corners = { At(min, min.x, max.y), At(min, max.x, max.y), At(min, max.x, min.y), min };
    }
    corners.push_back(corners[0]);
    Emit(corners, out, outCount);
    return 1;
}
