// Auto Trace over a byte raster.
#include "raster/auto_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Turns a picture into polylines in stages. ThresholdRaster gives matching pixels the value 0,
// KeepRegionEdges hollows the region out, TraceContours follows what is left into vertex lists,
// and TracePolylines joins, measures and simplifies those. Tracing uses up its input: each visited
// pixel is set to 1, and the contours are emptied as their polylines are made, so a second run
// needs fresh data. The simplifying steps mark vertices as dropped and leave the removal to Pack,
// so indices hold still within a step.
constexpr int kJoinDistance = 4;
constexpr double kThinLength = 4.0;
constexpr double kSameDirection = 0.01;

double Distance(const TracePoint& a, const TracePoint& b)
{
    return std::hypot(double(a.x - b.x), double(a.y - b.y));
}

// Truncation widens the join test: points 4 across and 2 down from each other are 4.47 apart,
// which counts as 4 and still joins. The closing test in JoinContours uses the untruncated
// distance.
int WholeDistance(const TracePoint& a, const TracePoint& b)
{
    return int(Distance(a, b));
}

struct Vertex {
    TracePoint p;
    bool keep = true;
};

void Pack(std::vector<Vertex>& vertices)
{
    vertices.erase(
        std::remove_if(vertices.begin(), vertices.end(), [](const Vertex& v) { return !v.keep; }),
        vertices.end());
}

// Walks the outline with `a` as the start of the current run and `b` as the path length since
// then. Once `b` passes kThinLength, the vertices strictly between `a` and j - 1 are dropped. With
// points one pixel apart, the limit is passed at vertex 5: vertices 1 to 3 go, and 4 starts the
// next run with a length of 1.
void Thin(std::vector<Vertex>& v)
{
    const std::size_t n = v.size();
    if (n < 2)
        return;
    std::size_t a = 0;
    double b = 0.0;
    for (std::size_t j = 1; j < n; ++j) {
        b += Distance(v[j - 1].p, v[j].p);
        if (b <= kThinLength)
            continue;
        if (j - a > 2) {
            // Vertex j - 1 stays as the end of the short run, so the long segment that may follow
            // it keeps its true starting point.
            for (std::size_t k = a + 1; k + 2 <= j; ++k)
                v[k].keep = false;
            b = Distance(v[j - 1].p, v[j].p);
            if (b <= kThinLength) {
                a = j - 1;
            } else {
                a = j;
                b = 0.0;
            }
        } else {
            a = j;
            b = 0.0;
        }
    }
    // What is left after the last run start is too short to have been closed by the loop. Two or
    // more such vertices are dropped and `a` moves to their mean, which leaves out its own old
    // position; a single one stays as it is. A contour that never passes the limit shrinks to one
    // vertex here.
    if (n - a > 2) {
        long sx = 0, sy = 0;
        for (std::size_t k = a + 1; k < n; ++k) {
            sx += v[k].p.x;
            sy += v[k].p.y;
            v[k].keep = false;
        }
        const long count = long(n - a - 1);
        v[a].p = { int(sx / count), int(sy / count) };
    }
}

// Measures to the endless line through both ends, since `s` is not limited to 0..1: for a chord
// from (0, 0) to (10, 0), the point (15, 1) is at distance 1. When both ends coincide there is no
// direction, and the distance to that point is used instead.
bool WithinChord(const TracePoint& p, const TracePoint& first, const TracePoint& last, int t)
{
    const double dx = last.x - first.x, dy = last.y - first.y;
    const double length2 = dx * dx + dy * dy;
    double fx = first.x, fy = first.y;
    if (length2 > 0.0) {
        const double s = ((p.x - first.x) * dx + (p.y - first.y) * dy) / length2;
        fx += s * dx;
        fy += s * dy;
    }
    return std::hypot(p.x - fx, p.y - fy) <= double(t);
}

// Drops the inner vertices if all lie close enough to the chord, else tries each half on its own.
// The halves share no vertex, so both vertices at the split survive: 8 vertices whose halves are
// straight leave 0, 3, 4 and 7.
void Straighten(std::vector<Vertex>& v, std::size_t start, std::size_t count, int t)
{
    if (count < 3)
        return;
    const TracePoint& first = v[start].p;
    const TracePoint& last = v[start + count - 1].p;
    bool straight = true;
    for (std::size_t k = start + 1; k + 1 < start + count && straight; ++k)
        straight = WithinChord(v[k].p, first, last, t);
    if (straight) {
        for (std::size_t k = start + 1; k + 1 < start + count; ++k)
            v[k].keep = false;
        return;
    }
    const std::size_t half = count / 2;
    Straighten(v, start, half, t);
    Straighten(v, start + half, count - half, t);
}

TracePoint Midpoint(const TracePoint& a, const TracePoint& b)
{
    return { (a.x + b.x) / 2, (a.y + b.y) / 2 };
}

// `o` is the last vertex kept and `l` the one being judged, with its successor as the third point.
// A vertex is dropped when that successor lies in nearly the same direction from `o`, the angles
// being in radians.
void CleanAngles(std::vector<Vertex>& v, int t)
{
    const std::size_t n = v.size();
    if (n < 3)
        return;
    std::size_t o = 0;
    for (std::size_t l = 1; l + 1 < n; ++l) {
        const TracePoint b = v[o].p;
        const TracePoint e = v[l].p;
        const TracePoint f = v[l + 1].p;
        const double a1 = std::atan2(double(e.y - b.y), double(e.x - b.x));
        const double a2 = std::atan2(double(f.y - b.y), double(f.x - b.x));
        if (std::fabs(a1 - a2) < kSameDirection) {
            v[l].keep = false;
            continue;
        }
        // The first corner is only stepped over: the merge below drops v[o], and the start of the
        // outline must not be lost.
        if (o == 0) {
            o = l;
            continue;
        }
        const int h = WholeDistance(b, e);
        const int g = WholeDistance(e, f);
        // A following segment of no length has no ratio: the corner stays.
        if (g == 0) {
            o = l;
            continue;
        }
        // Whole division sorts the corners: 0 means the segment before is shorter than the one
        // after. With t = 2, lengths 3 and 10 give 0, and as 3 <= 4 both ends of the short segment
        // merge into their midpoint. Lengths 50 and 2 give 25, so the short segment after the
        // corner is merged instead, and `o` stays for the next test.
        const int q = h / g;
        if (q == 0 && h <= 2 * t) {
            v[l].p = Midpoint(b, e);
            v[o].keep = false;
            o = l;
        } else if (q > 20 && g <= 2 * t) {
            v[l + 1].p = Midpoint(e, f);
            v[l].keep = false;
        } else {
            o = l;
        }
    }
}

} // namespace

// Each component is tested by itself and the limit is inclusive: with a tolerance of 10, a trace
// red of 200 accepts 190 to 210. A null picture gives a raster of size 0, which the later stages
// pass through without work.
TraceRaster ThresholdRaster(const QImage& picture, QRgb trace, int tolerance)
{
    TraceRaster raster;
    if (picture.isNull())
        return raster;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    raster.width = image.width();
    raster.height = image.height();
    raster.bytes.assign(std::size_t(raster.width) * std::size_t(raster.height), 1);
    for (int y = 0; y < raster.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < raster.width; ++x) {
            const QRgb c = row[x];
            const bool near = std::abs(qRed(trace) - qRed(c)) <= tolerance
                && std::abs(qGreen(trace) - qGreen(c)) <= tolerance
                && std::abs(qBlue(trace) - qBlue(c)) <= tolerance;
            raster.At(x, y) = near ? 0 : 1;
        }
    }
    return raster;
}

void KeepRegionEdges(TraceRaster& raster)
{
    // The test reads a copy, because a pixel removed in place would make its neighbours look like
    // edge pixels. A solid 5 by 5 block loses its inner 9 pixels and keeps the 16 around them.
    const TraceRaster copy = raster;
    auto in = [&](int x, int y) {
        return copy.bytes[std::size_t(x) * std::size_t(copy.height) + std::size_t(y)] == 0;
    };
    for (int x = 1; x + 1 < raster.width; ++x)
        for (int y = 1; y + 1 < raster.height; ++y)
            if (in(x, y) && in(x - 1, y - 1) && in(x, y - 1) && in(x + 1, y - 1) && in(x - 1, y)
                && in(x + 1, y) && in(x - 1, y + 1) && in(x, y + 1) && in(x + 1, y + 1))
                raster.At(x, y) = 1;
}

// Each pixel still 0 starts a contour, which walks on to open neighbours until there is none. It
// prefers to go on along its run, then to turn, then to step diagonally. Since every pixel taken
// becomes 1, the walk cannot circle and must end.
std::vector<TraceContour> TraceContours(
    TraceRaster& raster, int left, int top, const TraceLimits& limits, bool* truncated)
{
    enum class Run { kNone, kHorizontal, kVertical, kDiagonal };
    std::vector<TraceContour> contours;
    bool cut = false;
    auto open = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < raster.width && y < raster.height && raster.At(x, y) == 0;
    };
    for (int sx = 0; sx < raster.width; ++sx) {
        for (int sy = 0; sy < raster.height; ++sy) {
            if (raster.At(sx, sy) != 0)
                continue;
            if (contours.size() >= limits.contours) {
                cut = true;
                break;
            }
            raster.At(sx, sy) = 1;
            TraceContour contour;
            contour.vertices.push_back({ left + sx, top + sy });
            Run run = Run::kNone;
            int x = sx, y = sy;
            for (;;) {
                // A step to (nx, ny): replaces the run's last vertex or
                // appends one.
                auto take = [&](int nx, int ny, bool grow, Run next) {
                    raster.At(nx, ny) = 1;
                    x = nx;
                    y = ny;
                    // Going on along a run moves its last vertex instead of adding one, so pixels
                    // (2, 3) to (5, 3) give just the vertices (2, 3) and (5, 3). Diagonal steps
                    // add a vertex each.
                    if (grow)
                        contour.vertices.back() = { left + x, top + y };
                    else
                        contour.vertices.push_back({ left + x, top + y });
                    run = next;
                };
                // Stopping here ends this contour only. Pixels it did not reach are still 0, and
                // the scan starts further contours from them.
                if (contour.vertices.size() >= limits.vertices) {
                    cut = true;
                    break;
                }
                if (run == Run::kHorizontal && open(x + 1, y))
                    take(x + 1, y, true, run);
                else if (run == Run::kHorizontal && open(x - 1, y))
                    take(x - 1, y, true, run);
                else if (run == Run::kVertical && open(x, y + 1))
                    take(x, y + 1, true, run);
                else if (run == Run::kVertical && open(x, y - 1))
                    take(x, y - 1, true, run);
                else if (run != Run::kHorizontal && open(x + 1, y))
                    take(x + 1, y, false, Run::kHorizontal);
                else if (run != Run::kHorizontal && open(x - 1, y))
                    take(x - 1, y, false, Run::kHorizontal);
                else if (run != Run::kVertical && open(x, y + 1))
                    take(x, y + 1, false, Run::kVertical);
                else if (run != Run::kVertical && open(x, y - 1))
                    take(x, y - 1, false, Run::kVertical);
                else if (open(x + 1, y + 1))
                    take(x + 1, y + 1, false, Run::kDiagonal);
                else if (open(x - 1, y - 1))
                    take(x - 1, y - 1, false, Run::kDiagonal);
                else
                    break;
            }
            contours.push_back(std::move(contour));
        }
        // The break above leaves only the inner loop. `cut` alone is not enough to stop here, as a
        // contour that hit the vertex limit sets it too.
        if (cut && contours.size() >= limits.contours)
            break;
    }
    if (truncated)
        *truncated = cut;
    return contours;
}

void JoinContours(std::vector<TraceContour>& contours, std::size_t index)
{
    std::vector<TracePoint>& own = contours[index].vertices;
    if (own.empty())
        return;
    // The first pass extends the tail; the reversal then makes the old head the tail for the
    // second pass. Each join moves the end, so the search starts over, and it takes the first
    // contour in reach, not the nearest.
    for (int pass = 0; pass < 2; ++pass) {
        bool joined = true;
        while (joined) {
            joined = false;
            const TracePoint end = own.back();
            for (std::size_t j = index + 1; j < contours.size(); ++j) {
                TraceContour& other = contours[j];
                if (!other.active || other.vertices.empty())
                    continue;
                if (WholeDistance(end, other.vertices.front()) <= kJoinDistance) {
                    own.insert(own.end(), other.vertices.begin(), other.vertices.end());
                } else if (WholeDistance(end, other.vertices.back()) <= kJoinDistance) {
                    // The other contour's far end is the one in reach, so it goes in backwards:
                    // with our end at (10, 5), one running from (30, 5) to (13, 5) continues at
                    // (13, 5).
                    own.insert(own.end(), other.vertices.rbegin(), other.vertices.rend());
                } else {
                    continue;
                }
                other.active = false;
                other.vertices.clear();
                other.vertices.shrink_to_fit();
                joined = true;
                break;
            }
        }
        std::reverse(own.begin(), own.end());
    }
    // Both passes reversed it: it runs as it was found.
    if (own.size() > 1 && Distance(own.front(), own.back()) <= double(kJoinDistance))
        own.back() = own.front();
}

int ContourLength(const std::vector<TracePoint>& vertices)
{
    double length = 0.0;
    for (std::size_t i = 1; i < vertices.size(); ++i)
        length += Distance(vertices[i - 1], vertices[i]);
    return int(length);
}

void SimplifyContour(TraceContour& contour, int tolerance)
{
    std::vector<TracePoint>& points = contour.vertices;
    const bool closed = points.size() > 2 && points.front() == points.back();
    std::vector<Vertex> v;
    v.reserve(points.size());
    for (const TracePoint& p : points)
        v.push_back({ p, true });
    // Pack has to run between the steps, since each compares neighbours by index without looking
    // at `keep`.
    Thin(v);
    Pack(v);
    Straighten(v, 0, v.size(), tolerance);
    Pack(v);
    CleanAngles(v, tolerance);
    Pack(v);
    points.clear();
    for (const Vertex& vertex : v)
        points.push_back(vertex.p);
    // The thinning may have moved the closing vertex: the outline stays
    // closed.
    if (closed && points.size() > 1 && !(points.front() == points.back()))
        points.push_back(points.front());
}

std::vector<std::vector<TracePoint>> TracePolylines(
    std::vector<TraceContour>& contours, int tolerance)
{
    std::vector<std::vector<TracePoint>> polylines;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (!contours[i].active)
            continue;
        JoinContours(contours, i);
        contours[i].active = false;
        // The length is already truncated, so a contour of 4.9 pixels is dropped as well.
        if (ContourLength(contours[i].vertices) <= kJoinDistance) {
            contours[i].vertices.clear();
            continue;
        }
        SimplifyContour(contours[i], tolerance);
        if (contours[i].vertices.size() >= 2)
            polylines.push_back(std::move(contours[i].vertices));
        contours[i].vertices.clear();
    }
    return polylines;
}
