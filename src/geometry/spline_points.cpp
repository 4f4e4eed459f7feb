// Natural cubic splines through curve control points and cubic Bezier
// segments and chains.
#include "geometry/spline_points.h"

#include <algorithm>
#include <cmath>

namespace {

// Replaces control points in a vector by the points of a smooth curve. GenerateCurvePoints
// prepares knots and chord-length parameters, solves one spline for x and one for y, and samples
// both. The Bezier functions share the point count and the evaluation. ChainSegment handles one
// segment a call: its caller keeps *more and *segment between calls and must lay out the control
// points again each time, because the curve overwrites them. GenerateBezierCurvePoints does this
// for a whole chain and thins long results.
constexpr double kCoincidentStep = static_cast<double>(0.1f);
constexpr int kMaxPointsPerSpan = 12;
constexpr int kFixedBezierPoints = 18;
constexpr int kMinBezierPoints = 5;
constexpr int kMaxBezierPoints = 4997;
constexpr int kThinnedChain = 121;

// Knot parameters by chord length; coincident knots still advance.
std::vector<double> ChordLengths(const std::vector<CPoint3D>& knots)
{
    std::vector<double> t(knots.size(), 0.0);
    for (std::size_t i = 1; i < knots.size(); ++i) {
        const double d = std::hypot(knots[i].x - knots[i - 1].x, knots[i].y - knots[i - 1].y);
        // The parameter must rise at every knot, since the spline divides by the differences.
        // Knots at x = 0, 3, 3 get about 0, 3, 3.1.
        t[i] = t[i - 1] + (d == 0.0 ? kCoincidentStep : d);
    }
    return t;
}

// A closed curve gets two knots of lead-in and two of lead-out so that the
// spline runs smoothly through the closing point.
std::vector<CPoint3D> CurveKnots(const std::vector<CPoint3D>& points, int count, bool closed)
{
    std::vector<CPoint3D> knots;
    knots.reserve(static_cast<std::size_t>(count) + 4);
    // The closing point repeats the first, so the lead-in stops short of it. Points A B C D A
    // become C D A B C D A B C.
    if (closed)
        knots.insert(knots.end(), points.begin() + (count - 3), points.begin() + (count - 1));
    knots.insert(knots.end(), points.begin(), points.begin() + count);
    if (closed)
        knots.insert(knots.end(), points.begin() + 1, points.begin() + 3);
    return knots;
}

double Sum2DLengths(const CPoint3D* p, int edges)
{
    double length = 0.0;
    for (int i = 0; i < edges; ++i)
        length += std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
    return length;
}

// Points of one Bezier: from the view's zoom, or fixed without a view.
int BezierPointCount(double zoomFactor, double length)
{
    if (!(zoomFactor > 0.0))
        return kFixedBezierPoints;
    // About one point per 10 device units: zoom 2 and length 400 give 80.
    const double n = std::trunc(zoomFactor * length / 10.0);
    // Written as a negation so that a value that is not a number also takes the upper limit and
    // never reaches the cast to int.
    if (!(n < kMaxBezierPoints + 1))
        return kMaxBezierPoints;
    return std::max(static_cast<int>(n), kMinBezierPoints);
}

// Writes n points of the Bezier with the four control points from `start`.
void WriteBezier(std::vector<CPoint3D>& points, int start, const CPoint3D* control, int n)
{
    // Copied first, because `control` may point into `points`, which the resize can move and the
    // evaluation overwrites.
    const CPoint3D copy[4] = { control[0], control[1], control[2], control[3] };
    const std::size_t needed = static_cast<std::size_t>(start) + static_cast<std::size_t>(n);
    if (points.size() < needed)
        points.resize(needed);
    EvaluateBezierPoints(points.data() + start, copy, n);
}

// The segment's four control points into points[start..start + 4).
using SegmentControls = void (*)(CPoint3D* chain, int k);

void SmoothControls(CPoint3D* p, int k)
{
    // The handle after the end knot is reflected through that knot, so this segment arrives in the
    // direction the next one leaves. End knot (4, 0) and next handle (5, 1) give (3, -1).
    CPoint3D mirrored(2.0 * p[k + 2].x - p[k + 3].x, 2.0 * p[k + 2].y - p[k + 3].y, 0.0);
    // Gathered before writing, since source and target overlap for small k.
    const CPoint3D c[4] = { p[k], p[k + 1], mirrored, p[k + 2] };
    std::copy(c, c + 4, p);
}

void PiecewiseControls(CPoint3D* p, int k)
{
    const CPoint3D c[4] = { p[k], p[k + 1], p[k + 2], p[k + 3] };
    std::copy(c, c + 4, p);
}

int ChainSegment(double zoomFactor, std::vector<CPoint3D>& points, int start, int* count, int* more,
    int* segment, int stride, SegmentControls controls)
{
    if (*more == 0)
        *segment = 0;
    const int n = *count;
    if (n <= 3 || start < 0 || static_cast<int>(points.size()) < start + n)
        return 0;
    // With stride 3, 7 points give segments at k = 0 and 3. An eighth point sets *more once again,
    // and the call for k = 6 then returns 0, so the incomplete rest is dropped.
    const int k = stride * (*segment)++;
    *more = k + 4 < n ? 1 : 0;
    if (n < k + 4)
        return 0;
    CPoint3D* chain = points.data() + start;
    controls(chain, k);
    const double length = Sum2DLengths(chain, 3);
    // A segment shrunk to one spot writes no curve, but *more and *segment have already moved on,
    // so the chain continues with the next one.
    if (length == 0.0)
        return 0;
    *count = BezierPointCount(zoomFactor, length);
    WriteBezier(points, start, points.data() + start, *count);
    return 1;
}

// Long chains are thinned to about 121 points: the first point, then the
// averages of runs of g points, the last run's average giving way to the
// true last point.
std::vector<CPoint3D> ThinChain(const std::vector<CPoint3D>& out, int total)
{
    // 300 points give g = 3, hence 100 runs and 101 points in the result.
    const int g = (total + 120) / 120;
    std::vector<CPoint3D> thin { out[0] };
    for (int first = 0; first < total - 1; first += g) {
        const int last = std::min(first + g, total - 1);
        // Only x and y are averaged; the rest comes from the first point of the run.
        CPoint3D average = out[first];
        average.x = average.y = 0.0;
        for (int i = first; i < last; ++i) {
            average.x += out[i].x;
            average.y += out[i].y;
        }
        average.x /= last - first;
        average.y /= last - first;
        thin.push_back(average);
    }
    thin.back() = out[total - 1];
    return thin;
}

} // namespace

void ComputeSplineSecondDerivatives(const double* t, const double* v, double* m, int n)
{
    if (n <= 0)
        return;
    std::vector<double> p(n, 0.0), u(n, 0.0);
    // Forward pass: each unknown is written as m[i] = p[i] * m[i + 1] + u[i], and the loop at the
    // end resolves these from the last knot back. The end values are 0, so two knots give a
    // straight line. For t = 0, 1, 2 and v = 0, 1, 0, d is 4 and m[1] is -3.
    for (int i = 1; i <= n - 2; ++i) {
        const double h0 = t[i] - t[i - 1], h1 = t[i + 1] - t[i];
        const double s0 = (v[i] - v[i - 1]) / h0, s1 = (v[i + 1] - v[i]) / h1;
        const double c = h0 / h1;
        const double d = (p[i - 1] + 2.0) * c + 2.0;
        p[i] = -1.0 / d;
        u[i] = (6.0 * (s1 - s0) / h1 - c * u[i - 1]) / d;
    }
    m[n - 1] = 0.0;
    m[0] = 0.0;
    for (int i = n - 2; i >= 1; --i)
        m[i] = p[i] * m[i + 1] + u[i];
}

double EvaluateSpline(double x, const double* t, const double* v, const double* m, int i)
{
    const double h = t[i + 1] - t[i];
    // a and b add up to 1, and the cubic terms vanish at both knots, so the curve passes through
    // v[i] and v[i + 1]. In the example with m[1] = -3, x = 0.5 gives 0.5 + 0.1875 = 0.6875. The
    // caller must pass the span i that contains x.
    const double a = (t[i + 1] - x) / h, b = (x - t[i]) / h;
    return a * v[i] + b * v[i + 1]
        + ((a * a * a - a) * m[i] + (b * b * b - b) * m[i + 1]) * h * h / 6.0;
}

void GenerateCurvePoints(std::vector<CPoint3D>& points, int* count, int* resume, int budget)
{
    const int n = *count;
    // Fewer than three points are left alone only when `resume` is given and zero; a null or
    // nonzero one lets them through.
    if (resume && *resume == 0 && n < 3)
        return;
    if (resume)
        *resume = 0;
    if (n < 1 || static_cast<int>(points.size()) < n)
        return;
    // A budget of 100 for 20 points gives 5 per span. At least one is kept, so a small budget can
    // be exceeded.
    const int perSpan = std::clamp(budget / n, 1, kMaxPointsPerSpan);
    const bool closed = n >= 4 && SameXY(points[0], points[n - 1]);
    const std::vector<CPoint3D> knots = CurveKnots(points, n, closed);
    const int k = static_cast<int>(knots.size());
    const std::vector<double> t = ChordLengths(knots);
    std::vector<double> x(k), y(k), mx(k), my(k);
    for (int i = 0; i < k; ++i) {
        x[i] = knots[i].x;
        y[i] = knots[i].y;
    }
    ComputeSplineSecondDerivatives(t.data(), y.data(), my.data(), k);
    ComputeSplineSecondDerivatives(t.data(), x.data(), mx.data(), k);

    std::vector<CPoint3D> out;
    out.reserve(static_cast<std::size_t>(k) * perSpan + 2);
    // Skips the lead-in and lead-out spans of a closed curve: with 9 knots from 5 points, spans 2
    // to 5 are drawn and the curve ends on knot 6, the closing point.
    const int spans = closed ? k - 3 : k - 1;
    for (int i = closed ? 2 : 0; i < spans; ++i) {
        // Counted, not accumulated: far from the origin a step below the
        // rounding gap of the knot would leave the parameter where it is.
        const double step = (t[i + 1] - t[i]) / perSpan;
        for (int j = 0; j < perSpan; ++j) {
            const double s = t[i] + j * step;
            // A parameter rounded up to the next knot ends the span, as that knot is written by
            // the next span or as the end point.
            if (!(s < t[i + 1] - step / 4.0))
                break;
            out.emplace_back(EvaluateSpline(s, t.data(), x.data(), mx.data(), i),
                EvaluateSpline(s, t.data(), y.data(), my.data(), i), 0.0);
        }
    }
    const CPoint3D& end = knots[closed ? k - 3 : k - 1];
    out.emplace_back(end.x, end.y, 0.0);
    // A single point is doubled, so the result has at least two.
    if (out.size() == 1)
        out.push_back(out[0]);
    if (points.size() < out.size())
        points.resize(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        points[i].x = out[i].x;
        points[i].y = out[i].y;
    }
    *count = static_cast<int>(out.size());
}

void EvaluateBezierPoints(CPoint3D* out, const CPoint3D* control, int n)
{
    if (n < 2)
        return;
    for (int j = 0; j < n; ++j) {
        // The last parameter is set to exactly 1, so rounding cannot keep the curve from ending on
        // the fourth control point.
        const double t = j == n - 1 ? 1.0 : j * (1.0 / (n - 1));
        const double s = 1.0 - t;
        const double w[4] = { s * s * s, 3.0 * t * s * s, 3.0 * t * t * s, t * t * t };
        // `out` is cleared while `control` is still being read, so the two must not overlap.
        out[j].x = out[j].y = out[j].z = 0.0;
        for (int k = 0; k < 4; ++k) {
            out[j].x += w[k] * control[k].x;
            out[j].y += w[k] * control[k].y;
            out[j].z += w[k] * control[k].z;
        }
    }
}

int GenerateBezierPoints(double zoomFactor, std::vector<CPoint3D>& points, int* count)
{
    if (*count <= 3 || static_cast<int>(points.size()) < 4)
        return 0;
    const double length = Sum2DLengths(points.data(), 3);
    if (length == 0.0)
        return 0;
    *count = BezierPointCount(zoomFactor, length);
    WriteBezier(points, 0, points.data(), *count);
    return 1;
}

int GenerateSmoothBezierSegment(double zoomFactor, std::vector<CPoint3D>& points, int start,
    int* count, int* more, int* segment)
{
    return ChainSegment(zoomFactor, points, start, count, more, segment, 2, SmoothControls);
}

int GenerateBezierSegment(
    std::vector<CPoint3D>& points, int start, int* count, int* more, int* segment)
{
    // Without a view each segment gets the fixed 18 points, whatever the zoom. The stride of 3
    // makes the end point of one segment the start of the next.
    return ChainSegment(kNoView, points, start, count, more, segment, 3, PiecewiseControls);
}

int GenerateBezierCurvePoints(
    double zoomFactor, std::vector<CPoint3D>& points, int* count, int kind)
{
    const int n = *count;
    if (n < 1 || static_cast<int>(points.size()) < n)
        return 1;
    // An untouched copy, since each segment's curve is written over the controls it was read from.
    const std::vector<CPoint3D> controls(points.begin(), points.begin() + n);
    std::vector<CPoint3D> work = controls;
    int position = 0, more = 0, segment = 0;
    do {
        if (more) {
            work.resize(std::max(work.size(), static_cast<std::size_t>(position + n)));
            std::copy(controls.begin(), controls.end(), work.begin() + position);
        }
        // Goes in as the number of control points and comes back as the number of curve points.
        // When nothing was built, `position` stays and the next segment takes the same place.
        int produced = n;
        const int built = kind == kPiecewiseBezier
            ? GenerateBezierSegment(work, position, &produced, &more, &segment)
            : GenerateSmoothBezierSegment(zoomFactor, work, position, &produced, &more, &segment);
        if (built)
            position += produced;
    } while (more);
    if (position == 0)
        return 1;
    // `work` can be longer than the curve, so only the first `position` points count. Seven
    // segments of 18 make 126 points, which are thinned with g = 2 to 64.
    const std::vector<CPoint3D> out = position < kThinnedChain
        ? std::vector<CPoint3D>(work.begin(), work.begin() + position)
        : ThinChain(work, position);
    if (points.size() < out.size())
        points.resize(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        points[i].x = out[i].x;
        points[i].y = out[i].y;
        points[i].z = out[i].z;
    }
    *count = static_cast<int>(out.size());
    return 1;
}
