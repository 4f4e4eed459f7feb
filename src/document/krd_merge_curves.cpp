// The pieces of a welded curve made curves again: a piece of a curve takes
// the control points of its source that lie along it, a piece of a New
// Bezier Curve its control points with fitted spans at both ends.
#include "document/krd_merge.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double Distance(const CPoint3D& p, const CPoint3D& q)
{
    return std::hypot(p.x - q.x, p.y - q.y);
}

// The first i from 1 on at which `from` lies between K(i - 1) and K(i) as
// seen from it: the two directions differ by more than a right angle.
int IntervalAt(const std::vector<CPoint3D>& k, const CPoint3D& from)
{
    const int n = int(k.size());
    for (int i = 1; i < n; ++i) {
        const double a
            = std::atan2(k[std::size_t(i - 1)].y - from.y, k[std::size_t(i - 1)].x - from.x);
        const double b = std::atan2(k[std::size_t(i)].y - from.y, k[std::size_t(i)].x - from.x);
        const double turn = std::fabs(a - b);
        // The raw difference of two atan2 angles can wrap, hence the upper bound: 170 and -170
        // degrees differ by 340, though the directions are only 20 degrees apart, and that is no
        // hit.
        if (turn > std::numbers::pi / 2.0 && turn < 3.0 * std::numbers::pi / 2.0)
            return i;
    }
    // n stands for no interval found; RebuildCurvePiece turns it into s = 0 at the start and e = n
    // - 1 at the end.
    return n;
}

std::vector<CPoint3D> SourcePoints(CKrdDoc& doc, int id)
{
    std::vector<CPoint3D> points;
    if (CEntity* curve = doc.GetEntity(id)) {
        points.resize(std::size_t(std::max<int>(curve->GetPointCount(), 0)));
        int n = 0;
        if (!points.empty())
            curve->GetAllPoints(points.data(), &n);
        points.resize(std::size_t(std::max(n, 0)));
    }
    return points;
}

int AddCurve(CKrdDoc& doc, int sourceId, int type, const std::vector<CPoint3D>& points)
{
    CEntity* source = doc.GetEntity(sourceId);
    // The point count is passed on as a short, so a longer list is refused rather than cut.
    if (!source || points.size() < 2 || points.size() > 32767)
        return 0;
    CDrawEntity params(&doc);
    source->CopyTo(&params, 0);
    params.SetTypeCode(BYTE(type));
    params.SetMark(0);
    params.SetPointCount(short(points.size()));
    const int before = doc.GetNextEntityID();
    if (!doc.AddEntityFromParams(&params, "", points.data()) || doc.GetNextEntityID() == before)
        return 0;
    return doc.GetNextEntityID() - 1;
}

} // namespace

// Puts a cubic through four samples of the run and returns it as Bezier control points. The
// constants are those of a cubic that passes its inner samples at parameters 0.3 and 0.6: with
// last = 10 these are r[3] and r[6]. h, l and g are the cubic, square and linear coefficients. The
// end points are copied exactly, so neighbouring spans meet without a gap.
void CKrdMerge::FitBezierSpan(const CPoint3D* r, int last, CPoint3D* out)
{
    const int k = std::max(last, 0);
    const CPoint3D p0 = r[0];
    const CPoint3D p1 = r[k / 3];
    const CPoint3D p2 = r[2 * k / 3];
    const CPoint3D p3 = r[k];
    const auto fit = [](double q0, double q1, double q2, double q3, double* o) {
        const double h = 3.571 * q3 - 13.89 * q2 + 15.87 * q1 - 5.56 * q0;
        const double l = 1.43 * q3 - 4.76 * q1 + 3.33 * q0 - 1.3 * h;
        const double g = q3 - h - l - q0;
        o[0] = q0;
        o[1] = q0 + g / 3.0;
        o[2] = q0 + 2.0 * g / 3.0 + l / 3.0;
        o[3] = q3;
    };
    double x[4];
    double y[4];
    fit(p0.x, p1.x, p2.x, p3.x, x);
    fit(p0.y, p1.y, p2.y, p3.y, y);
    for (int i = 0; i < 4; ++i)
        out[i] = CPoint3D(x[i], y[i], 0.0);
}

int CKrdMerge::RebuildCurvePiece(const Outline& outline, const std::vector<CPoint3D>& q)
{
    CKrdDoc& doc = *m_document;
    const std::vector<CPoint3D> k = SourcePoints(doc, outline.curveId);
    const int n = int(k.size());
    const int m = int(q.size());
    if (n < 2 || m < 2)
        return 0;
    // K(s) is the first control point after the start of the piece. The last control point is
    // taken as a repeat of the first, so an index there wraps to 0.
    int s = IntervalAt(k, q.front());
    if (s >= n - 1)
        s = 0;
    const int e = IntervalAt(k, q.back()) - 1;
    // The source points s to e plus the two ends of the piece: s = 2, e = 4 gives 5. Past the
    // closing point the repeated point is not counted: n = 8, s = 5, e = 1 takes 5, 6, 0, 1 and
    // gives 6.
    int length = e < s ? (n + e - s) % n + 2 : e - s + 3;
    std::vector<CPoint3D> out(std::size_t(length + 2));
    out[0] = q.front();
    int first = 1;
    const CPoint3D& before = k[std::size_t(s == 0 ? std::max(n - 2, 0) : s - 1)];
    // The start lies nearer to the control point before it than to K(s), so a sample of the piece
    // goes in between and the source points move up one slot.
    if (Distance(k[std::size_t(s)], q.front()) > Distance(before, q.front())) {
        out[1] = q[std::size_t(std::min(3, m - 1))];
        ++length;
        first = 2;
        out.resize(std::size_t(length + 2));
    }
    for (int i = first; i <= length - 2; ++i)
        out[std::size_t(i)] = k[std::size_t((s + i - first) % std::max(n - 1, 1))];
    const CPoint3D& after = k[std::size_t(e + 1 >= n ? std::min(1, n - 1) : e + 1)];
    // The same test at the end. The sample takes the slot meant for the last point, so the length
    // must grow before q.back() is written.
    if (Distance(k[std::size_t(std::clamp(e, 0, n - 1))], q.back()) > Distance(after, q.back())) {
        out[std::size_t(length - 1)] = q[std::size_t(std::max(m - 4, 0))];
        ++length;
        out.resize(std::size_t(length));
    }
    out.resize(std::size_t(length));
    out[std::size_t(length - 1)] = q.back();
    return AddCurve(doc, outline.curveId, kCurveType, out);
}

int CKrdMerge::RebuildBezierPiece(const Outline& outline, const std::vector<CPoint3D>& q)
{
    CKrdDoc& doc = *m_document;
    const std::vector<CPoint3D> k = SourcePoints(doc, outline.curveId);
    const int n = int(k.size());
    const int m = int(q.size());
    if (n < 4 || m < 2)
        return 0;
    // Exact comparison: only points carried over from the source unchanged are matched.
    const auto same = [](const CPoint3D& p, const CPoint3D& r) { return p.x == r.x && p.y == r.y; };
    // The piece's first and last points that are control points of the
    // source.
    int a = -1;
    int s = -1;
    for (int i = 0; i < m && a < 0; ++i)
        for (int j = 0; j < n; ++j)
            if (same(q[std::size_t(i)], k[std::size_t(j)])) {
                a = i;
                s = j >= n - 1 ? 0 : j;
                break;
            }
    int b = -1;
    int e = -1;
    for (int i = m - 1; i >= 1 && b < 0; --i)
        for (int j = n - 1; j >= 1; --j)
            if (same(q[std::size_t(i)], k[std::size_t(j)])) {
                b = i;
                e = j == n - 1 ? 0 : j;
                break;
            }
    std::vector<CPoint3D> out;
    // Without two separate control points on the piece there is no middle to keep, and one span is
    // fitted to the whole of it.
    if (a < 0 || b < 0 || b <= a) {
        out.resize(4);
        FitBezierSpan(q.data(), m - 1, out.data());
        return AddCurve(doc, outline.curveId, kNewBezierType, out);
    }
    const int t = m - b;
    // Three points of the leading span, K(s) to K(e), and three of the trailing span: s = 3, e = 6
    // gives 10. The fitted spans themselves supply K(s) and K(e), so the loop below copies only
    // K(4) and K(5).
    const int length = e < s ? (n + e - s) % n + 6 : e - s + 7;
    out.resize(std::size_t(length));
    FitBezierSpan(q.data(), a, out.data());
    for (int i = 4; i <= length - 5; ++i)
        out[std::size_t(i)] = k[std::size_t((s + i - 3) % (n - 1))];
    FitBezierSpan(q.data() + b, t - 1, out.data() + (length - 4));
    return AddCurve(doc, outline.curveId, kNewBezierType, out);
}
