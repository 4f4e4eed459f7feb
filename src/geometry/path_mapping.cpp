// The length table of a path, box-relative points mapped along it, and the
// mitred offset of a closed outline.
#include "geometry/path_mapping.h"

#include "geometry/line_intersection.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr double kNoLength = 1e-6;
// Three quarters of the program's rounded full turn: an edge's direction
// turned to its right.
constexpr double kRightTurn = 4.7123889803847;

// Whether `count` entries from `start` lie within the buffer.
bool Holds(std::size_t size, int start, int count)
{
    return start >= 0 && count >= 0 && std::size_t(start) + std::size_t(count) <= size;
}

// Sine and cosine of the direction of (dx, dy), taken from the vector
// itself rather than through its angle: the same values, without three
// calls to the trigonometric functions. The zero vector points along +x.
void Direction(double dx, double dy, double* sine, double* cosine)
{
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0 && std::isfinite(length)) {
        *sine = dy / length;
        *cosine = dx / length;
    } else {
        *sine = 0.0;
        *cosine = 1.0;
    }
}

// The first point i (1 .. count-1) whose cumulative length reaches s, or
// the last point when none does. The table grows along the path, so a
// binary search finds what a walk from the start would. Before the start
// the search passes over leading segments of no length, so that a path
// whose first points repeat is still followed back along its first side.
int SegmentEnd(const CPoint3D* lengths, int count, double s)
{
    const CPoint3D* first = lengths + 1;
    const CPoint3D* last = lengths + count;
    const CPoint3D* found;
    if (s < 0.0) {
        const double start = lengths[0].x;
        found = std::partition_point(
            first, last, [start](const CPoint3D& l) { return l.x - start <= kNoLength; });
    } else {
        found = std::partition_point(first, last, [s](const CPoint3D& l) { return l.x < s; });
    }
    return found == last ? count - 1 : int(found - lengths);
}

// The start of the segment ending at point i, passing back over points that
// lie (within the tolerance) at the same length along the path as point i.
int SegmentStart(const CPoint3D* lengths, int i)
{
    int j = i - 1;
    while (j >= 1 && std::fabs(lengths[j].x - lengths[i].x) <= kNoLength)
        --j;
    return j;
}

} // namespace

int FillPathLengthTable(std::span<CPoint3D> buffer, int pathStart, int count, int lengthMode)
{
    if (count < 1 || !Holds(buffer.size(), pathStart, count)
        || !Holds(buffer.size(), pathStart + count, count))
        return 0;
    const CPoint3D* points = buffer.data() + pathStart;
    CPoint3D* table = buffer.data() + pathStart + count;
    table[0].x = 0.0;
    table[0].y = 0.0;
    for (int k = 1; k < count; ++k) {
        double dx = 0.0;
        double dy = 0.0;
        double length = 0.0;
        Delta2D(points[k - 1].x, points[k - 1].y, points[k].x, points[k].y, &dx, &dy, &length);
        if (lengthMode == kLengthsAlongX)
            length = std::fabs(dx);
        table[k].x = table[k - 1].x + length;
        table[k].y = length;
    }
    return 1;
}

void BoxRelativeCoords(
    double x, double y, double x0, double y0, double x1, double y1, double* u, double* v, int mode)
{
    if (mode == kMapByLength) {
        *u = x - x0;
        *v = y - y0;
        return;
    }
    const double width = x1 - x0;
    const double height = y1 - y0;
    *u = std::fabs(width) < kNoLength ? 0.0 : (x - x0) / width;
    *v = std::fabs(height) < kNoLength ? 0.0 : (y - y0) / height;
    if (mode == kMapByFractionWithOffset)
        *v = std::fabs(x - x0) < kNoLength ? 0.0 : (y - y0) / (x - x0);
}

int MapPointAlongPath(int count, int pathStart, int tableStart, std::span<const CPoint3D> buffer,
    double u, double v, double* x, double* y, int mode)
{
    if (count < 1 || !Holds(buffer.size(), pathStart, count)
        || !Holds(buffer.size(), tableStart, count))
        return 0;
    const CPoint3D* path = buffer.data() + pathStart;
    const CPoint3D* lengths = buffer.data() + tableStart;
    const CPoint3D& end = path[count - 1];
    const double total = lengths[count - 1].x;
    const bool withOffset = mode == kMapByLength || mode == kMapByFractionWithOffset;

    double s = u;
    double offset = v;
    if (mode != kMapByLength) {
        if (std::fabs(u - 1.0) < kNoLength) {
            *x = end.x;
            *y = end.y;
            return 1;
        }
        s = u * total;
        offset = mode == kMapByFractionWithOffset ? v * lengths[count - 1].y : 0.0;
    }
    if (std::fabs(s) < kNoLength) {
        *x = path[0].x;
        *y = path[0].y;
        // The start is moved across the path like any other point on it
        // (else the points of a box's first edge all fell onto the path),
        // square to the first side that has a direction.
        if (withOffset && offset != 0.0 && count > 1) {
            const int i = SegmentEnd(lengths, count, -1.0);
            const int j = SegmentStart(lengths, i);
            if (lengths[i].x - lengths[j].x > kNoLength) {
                double sine = 0.0;
                double cosine = 1.0;
                Direction(path[i].x - path[j].x, path[i].y - path[j].y, &sine, &cosine);
                *x -= sine * offset;
                *y += cosine * offset;
            }
        }
        return 1;
    }

    if (withOffset && s > total) {
        // Beyond the end: on along the last segment that has a length.
        const double beyond = s - total;
        int k = count - 1;
        while (k >= 1 && lengths[k].x - lengths[k - 1].x <= kNoLength)
            --k;
        if (k < 1) {
            *x = end.x + beyond;
            *y = end.y;
            return 0;
        }
        const double g = lengths[k].x - lengths[k - 1].x;
        const double dx = path[k].x - path[k - 1].x;
        const double dy = path[k].y - path[k - 1].y;
        double sine = 0.0;
        double cosine = 1.0;
        Direction(dx, dy, &sine, &cosine);
        *x = end.x + beyond / g * dx - sine * offset;
        *y = end.y + beyond / g * dy + cosine * offset;
        return 0;
    }

    if (count == 1) {
        *x = path[0].x;
        *y = path[0].y;
        return 1;
    }
    const int i = SegmentEnd(lengths, count, s);
    const int j = SegmentStart(lengths, i);
    const double span = lengths[i].x - lengths[j].x;
    const double f = span > kNoLength ? (lengths[i].x - s) / span : 0.0;
    const double dx = path[i].x - path[j].x;
    const double dy = path[i].y - path[j].y;
    *x = path[i].x - f * dx;
    *y = path[i].y - f * dy;
    if (withOffset && offset != 0.0) {
        double sine = 0.0;
        double cosine = 1.0;
        Direction(dx, dy, &sine, &cosine);
        *x -= sine * offset;
        *y += cosine * offset;
    }
    return 1;
}

void OffsetClosedOutline(std::vector<CPoint3D>& output, int* outputCount,
    std::span<const CPoint3D> points, double distance)
{
    const int n = int(points.size());
    output.resize(points.size());
    *outputCount = n;
    // Fewer than three points close no corner: the neighbours of the first
    // point would lie before the array.
    if (n < 3) {
        std::copy(points.begin(), points.end(), output.begin());
        return;
    }
    // The offset of the edge from a to b.
    const auto edgeOffset
        = [distance](const CPoint3D& a, const CPoint3D& b, double* ox, double* oy) {
              double angle = 0.0;
              VectorAngle(b.x - a.x, b.y - a.y, &angle);
              *ox = std::cos(angle + kRightTurn) * distance;
              *oy = std::sin(angle + kRightTurn) * distance;
          };
    const auto noLength = [](const CPoint3D& a, const CPoint3D& b) {
        return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) < kNoLength;
    };
    for (int i = 0; i < n; ++i) {
        const CPoint3D& before = points[std::size_t(i == 0 ? n - 2 : i - 1)];
        const CPoint3D& at = points[std::size_t(i)];
        const CPoint3D& after = points[std::size_t(i == n - 1 ? 1 : i + 1)];
        double ix = 0.0, iy = 0.0, ox = 0.0, oy = 0.0;
        edgeOffset(before, at, &ix, &iy);
        edgeOffset(at, after, &ox, &oy);
        double x = 0.0;
        double y = 0.0;
        if (IntersectLines2D(before.x + ix, before.y + iy, at.x + ix, at.y + iy, at.x + ox,
                at.y + oy, after.x + ox, after.y + oy, &x, &y, 0)
            == -1) {
            // A straight corner, or an edge of no length, whose direction
            // says nothing: the point moves square to an edge that has one.
            const bool incoming = !noLength(before, at);
            x = at.x + (incoming ? ix : ox);
            y = at.y + (incoming ? iy : oy);
        }
        CPoint3D& out = output[std::size_t(i)];
        out.x = x;
        out.y = y;
    }
}
