// Linear and angular dimensions built from definition points, and a linear
// dimension's points turned back into them.
#include "geometry/dimension_points.h"

#include "context/app_context.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>

namespace {

struct Vector {
    double x = 0.0, y = 0.0, z = 0.0;
};

Vector At(
    std::span<const double> x, std::span<const double> y, std::span<const double> z, std::size_t k)
{
    return { x[k], y[k], z[k] };
}

// The direction from b to a; none (zero) when the two points coincide, where
// the division by their distance would give no number at all.
Vector UnitFrom(const Vector& a, const Vector& b)
{
    double dx = 0.0, dy = 0.0, dz = 0.0, distance = 0.0;
    Delta3D(b.x, b.y, b.z, a.x, a.y, a.z, &dx, &dy, &dz, &distance);
    // Written as a negation so that a distance that is not a number is refused here along with
    // zero.
    if (!(distance > 0.0))
        return {};
    return { dx / distance, dy / distance, dz / distance };
}

double Distance3D(const Vector& a, const Vector& b)
{
    double dx = 0.0, dy = 0.0, dz = 0.0, distance = 0.0;
    Delta3D(a.x, a.y, a.z, b.x, b.y, b.z, &dx, &dy, &dz, &distance);
    return distance;
}

Vector Along(const Vector& from, const Vector& direction, double distance)
{
    return { from.x + direction.x * distance, from.y + direction.y * distance,
        from.z + direction.z * distance };
}

// The dimension style text: each style code stored as its value + 40, '+',
// the numbers 000 and 050, the letter section (5, 'C') and the number
// section (7, 100), then the current font's tag.
CString StyleText(std::initializer_list<int> codes)
{
    // Codes 2, 1, 0, 3, 1 become the characters 42, 41, 40, 43, 41, that is *)(+).
    std::string text;
    for (const int code : codes)
        text += char(code + 40);
    text += "+000050";
    // The control bytes are appended on their own, because a hex escape takes every hex digit
    // after it: "\x05C" would be read as one character.
    text += '\x05';
    text += 'C';
    text += '\x07';
    text += "100";
    CString style(text.c_str());
    GetAppContext().AppendFontTag(style);
    return style;
}

bool Holds(std::span<double> x, std::span<double> y, std::span<double> z, std::size_t count)
{
    return x.size() >= count && y.size() >= count && z.size() >= count;
}

} // namespace

int BuildLinearDimensionFromPoints(int* typeCode, std::span<double> x, std::span<double> y,
    std::span<double> z, int* count, CString& style)
{
    if (!Holds(x, y, z, kLinearDimensionPoints))
        return 0;
    // The eight inputs are copied first, since the results go back into the same arrays and
    // entries 0 to 7 are among those overwritten.
    Vector in[8];
    for (std::size_t k = 0; k < 8; ++k)
        in[k] = At(x, y, z, k);
    // Each unit vector points from the pair's second point to its first, so stepping along it from
    // the first leads away from the second.
    const Vector u23 = UnitFrom(in[2], in[3]);
    const Vector u45 = UnitFrom(in[4], in[5]);
    const Vector u01 = UnitFrom(in[0], in[1]);
    const double length = Distance3D(in[6], in[7]);
    const Vector middle { (in[0].x + in[1].x) / 2.0, (in[0].y + in[1].y) / 2.0,
        (in[0].z + in[1].z) / 2.0 };

    // With I0 (0, 0), I1 (10, 0) and length 4 the middle is (5, 0) and u01 is (-1, 0), so points 6
    // and 8 land at x -4.2 and 14.2. Points 10 and 11 lie 2 either side of the middle along the
    // I2-I3 direction, 4 apart, which lets LinearDimensionToInputPoints recover the length.
    const Vector out[kLinearDimensionPoints] = {
        Along(in[2], u23, 8.0),
        Along(in[4], u45, 8.0),
        in[2],
        in[3],
        in[4],
        in[5],
        Along(middle, u01, 2.3 * length),
        in[0],
        Along(middle, u01, -2.3 * length),
        in[1],
        Along(middle, u23, length / 2.0),
        Along(middle, u23, -length / 2.0),
    };
    for (std::size_t k = 0; k < std::size_t(kLinearDimensionPoints); ++k) {
        x[k] = out[k].x;
        y[k] = out[k].y;
        z[k] = out[k].z;
    }
    *typeCode = kLinearDimensionType;
    *count = kLinearDimensionPoints;
    style = StyleText({ 3, 1, 1, 0, 1, 1, 1, 3, 4, 0, 1, 0 });
    return 1;
}

int BuildAngularDimensionFromPoints(int* typeCode, std::span<double> x, std::span<double> y,
    std::span<double> z, int count, CString& style)
{
    // The text's two points are entries 7 and 8, whatever the count.
    constexpr std::size_t kTextPoints = 9;
    if (count < 0 || count > kMostAngularDimensionPoints
        || !Holds(x, y, z, std::max(kTextPoints, std::size_t(count))))
        return 0;
    const Vector vertex = At(x, y, z, 0);
    double dx = 0.0, dy = 0.0, radius = 0.0;
    Delta2D(vertex.x, vertex.y, x[1], y[1], &dx, &dy, &radius);
    double a1 = 0.0;
    VectorAngle(dx, dy, &a1);
    double a2 = 0.0;
    VectorAngle(x[2] - vertex.x, y[2] - vertex.y, &a2);
    const double middle = (a1 + a2) / 2.0;
    // Read before place overwrites entries 7 and 8.
    const double length = Distance3D(At(x, y, z, 7), At(x, y, z, 8));

    const auto place = [&](std::size_t k, double distance) {
        // With count 8 only point 7 is stored; entry 8 served as input and keeps its value.
        if (k >= std::size_t(count))
            return;
        x[k] = vertex.x + distance * std::cos(middle);
        y[k] = vertex.y + distance * std::sin(middle);
        z[k] = vertex.z;
    };
    // For radius 10 and length 4 the points land 12 and 16 from the vertex, again 4 apart, so a
    // second build from a stored pair finds the same length.
    place(7, radius + length / 2.0);
    place(8, radius + 3.0 * length / 2.0);
    *typeCode = kAngularDimensionType;
    style = StyleText({ 2, 1, 0, 3, 1 });
    return 1;
}

int LinearDimensionToInputPoints(std::span<CPoint3D> points)
{
    if (points.size() < std::size_t(kLinearDimensionPoints))
        return 0;
    double dx = 0.0, dy = 0.0, distance = 0.0;
    PointDelta2D(points[10], points[11], &dx, &dy, &distance);
    // Slots 2 to 5 keep their values; 0 and 1 take the line's ends from 7 and 9, and must do so
    // before slot 7 is overwritten below. Slots 8 to 11 stay as they were.
    const CPoint3D in[6] = { points[7], points[9], points[2], points[3], points[4], points[5] };
    for (std::size_t k = 0; k < 6; ++k)
        points[k] = in[k];
    // The builder uses only the distance between these two points, so their position is free.
    points[6] = CPoint3D(0.0, 0.0, 0.0);
    points[7] = CPoint3D(distance, 0.0, 0.0);
    return 1;
}
