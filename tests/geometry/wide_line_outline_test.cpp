// Wide-line outlines. Expected outlines were computed with Shapely 1.8.5 when
// the tests were written: LineString.parallel_offset(h, side, join_style=2,
// mitre_limit=10) for open lines (the left side, then the right side
// reversed) and Polygon.buffer(+-h, join_style=2) for closed ones.
#include "geometry/spline_points.h"
#include "geometry/wide_line_outline.h"

#include "point_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// The entity keeps only the address of the points, so the list passed in must outlive it and must
// not be resized while the entity is in use.
WideLineEntity Entity(int typeCode, const Points& points, double thickness)
{
    WideLineEntity entity;
    entity.typeCode = typeCode;
    entity.points = points.data();
    entity.count = static_cast<int>(points.size());
    entity.thickness = thickness;
    return entity;
}

// Returns an empty list when no outline is built. Otherwise the list is cut to the reported count,
// since only that many points belong to the outline.
Points Outline(const WideLineEntity& entity, double zoom)
{
    Points out;
    int count = -1;
    if (!BuildWideLineOutline(entity, out, &count, zoom))
        return {};
    out.resize(count);
    return out;
}

// Collects the points from index from up to, but not including, to as a set, so starting corner,
// direction and a repeated closing point make no difference. Rounding to nine decimals keeps tiny
// calculation errors from making two corners out of one.
std::set<std::pair<double, double>> Corners(const Points& points, std::size_t from, std::size_t to)
{
    std::set<std::pair<double, double>> corners;
    for (std::size_t i = from; i < to; ++i)
        corners.insert(
            { std::round(points[i].x * 1e9) / 1e9, std::round(points[i].y * 1e9) / 1e9 });
    return corners;
}

double ShoelaceArea(const Points& p)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const CPoint3D& a = p[i];
        // The remainder leads from the last point back to the first, so the list need not repeat
        // its first point.
        const CPoint3D& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    // The sum is negative for a clockwise outline; the absolute value makes the area independent
    // of direction.
    return std::fabs(twice) / 2.0;
}

TEST(WideLineOutline, OpenLineGoesOutOnTheLeftAndBackOnTheRight)
{
    const Points line = Make({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
    // The offset is half the thickness, 1, in drawing units. The left side runs (0, 1), (9, 1),
    // (9, 10), and the right side comes back from (11, 10) to (0, -1).
    const Points out = Outline(Entity(1, line, 2.0), 2.0);
    const std::vector<XY> expected { { 0, 1 }, { 9, 1 }, { 9, 10 }, { 11, 10 }, { 11, -1 },
        { 0, -1 } };
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(out[i].y, expected[i].y, 1e-12) << i;
    }
}

TEST(WideLineOutline, ClosedSquareGivesItsInnerAndOuterRings)
{
    const Points square = Make({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } });
    const Points out = Outline(Entity(1, square, 2.0), 2.0);
    ASSERT_EQ(out.size() % 2, 0u);
    // Both rings have the same number of points and the inner one comes first, so the middle of
    // the list separates them.
    const std::size_t ring = out.size() / 2;
    const std::set<std::pair<double, double>> inner { { 1, 1 }, { 1, 9 }, { 9, 9 }, { 9, 1 } };
    const std::set<std::pair<double, double>> outer { { -1, -1 }, { -1, 11 }, { 11, 11 },
        { 11, -1 } };
    EXPECT_EQ(Corners(out, 0, ring), inner);
    EXPECT_EQ(Corners(out, ring, out.size()), outer);
}

TEST(WideLineOutline, PlainLinesThinnerThanThreePixelsAreNotOutlined)
{
    const Points line = Make({ { 0, 0 }, { 10, 0 } });
    const struct {
        // What counts is thickness times zoom: 2.0 * 1.4 = 2.8 is refused, 2.0 * 1.6 = 3.2 is
        // outlined, and exactly 3 is enough. With kNoView the two rows come out as they do at zoom
        // 1.
        double thickness, zoom;
        bool outlined;
    } cases[] = {
        { 2.0, 1.0, false },
        { 3.0, 1.0, true },
        { 2.0, 1.6, true },
        { 2.0, 1.4, false },
        { 0.5, 10.0, true },
        { 2.0, kNoView, false },
        { 3.0, kNoView, true },
    };
    for (const auto& c : cases) {
        // The sevens and the count of 3 are marks: a refused line must leave both the list and the
        // count as they were.
        Points out(3, CPoint3D(7, 7, 7));
        int count = 3;
        const int done = BuildWideLineOutline(Entity(1, line, c.thickness), out, &count, c.zoom);
        EXPECT_EQ(done, c.outlined ? 1 : 0) << c.thickness << " at " << c.zoom;
        if (!c.outlined) {
            EXPECT_EQ(count, 3);
            EXPECT_EQ(out[0].x, 7.0);
        }
    }
}

TEST(WideLineOutline, SmartLineUsesItsPatternHalfWidthAtAnyZoom)
{
    const Points line = Make({ { 0, 0 }, { 10, 0 } });
    // At zoom 1 a plain line of thickness 0.1 would be refused as too thin, so an outline here
    // proves that the smart line passes over that limit.
    WideLineEntity entity = Entity(1, line, 0.1);
    entity.smartLine = true;
    entity.smartHalfWidth = 0.84375;
    const Points out = Outline(entity, 1.0);
    ASSERT_EQ(out.size(), 4u);
    // The half width is used as it is, not halved again. Points 0 and 1 are on the left side, 2
    // and 3 on the right.
    EXPECT_DOUBLE_EQ(out[0].y, 0.84375);
    EXPECT_DOUBLE_EQ(out[2].y, -0.84375);
}

TEST(WideLineOutline, CurvedEntityIsTessellatedFirst)
{
    // A circle (type 16) of radius 5: its 36-gon offset by 0.5 has vertices at
    // 5 +- 0.5 / cos(5 degrees).
    const Points circle = Make({ { 0, 0 }, { 5, 0 } });
    const Points out = Outline(Entity(16, circle, 1.0), 10.0);
    // Two rings of 36 corners make 72; more are allowed because a ring may repeat its first point.
    ASSERT_GE(out.size(), 72u);
    const std::size_t ring = out.size() / 2;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The circle is centred on the origin, so the distance from the origin tells which ring a
        // point lies on, wherever the ring starts.
        const double r = std::hypot(out[i].x, out[i].y);
        EXPECT_NEAR(r, i < ring ? 4.498090081228327 : 5.501909918771673, 1e-9) << i;
    }
}

TEST(WideLineOutline, TwentyThousandPointZigzag)
{
    std::vector<XY> xy;
    for (int i = 0; i < 20000; ++i)
        xy.push_back({ 0.5 * i, i % 2 ? 1.0 : 0.0 });
    const Points line = Make(xy);
    const Points out = Outline(Entity(1, line, 0.5), 10.0);
    // Each line point gives one corner on each side, the two ends included: 2 * 20000.
    ASSERT_EQ(out.size(), 40000u);
    double sx = 0.0, sy = 0.0;
    for (const CPoint3D& p : out) {
        sx += p.x;
        sy += p.y;
    }
    // The two offsets of a point cancel out, so the sums are twice those of the line itself: 2 *
    // 0.5 * (0 + ... + 19999) = 199990000 for x and 2 * 10000 = 20000 for y. The looser tolerance
    // for x allows for rounding in so large a sum.
    EXPECT_NEAR(sx, 199990000.0, 1e-4);
    EXPECT_NEAR(sy, 20000.0, 1e-6);
    // The area is length times thickness: 19999 segments of length sqrt(1.25), times 0.5.
    EXPECT_NEAR(ShoelaceArea(out), 11179.780870508317, 1e-6);
    const struct {
        // Indices i and 39999 - i belong to the same line point, on its left and right. Points 1
        // and 39998 have x = 0.5, and their y values 1.559 and 0.441 average to 1, which is line
        // point (0.5, 1).
        std::size_t index;
        XY point;
    } keys[] = {
        { 0, { -0.22360679774997896, 0.11180339887498948 } },
        { 1, { 0.5, 1.5590169943749475 } },
        { 2, { 1.0, 0.5590169943749475 } },
        { 19999, { 9999.27639320225, 1.1118033988749896 } },
        { 20000, { 9999.72360679775, 0.8881966011250105 } },
        { 20001, { 9999.0, -0.5590169943752054 } },
        { 39998, { 0.5, 0.44098300562505266 } },
        { 39999, { 0.22360679774997896, -0.11180339887498948 } },
    };
    for (const auto& k : keys) {
        EXPECT_NEAR(out[k.index].x, k.point.x, 1e-9) << k.index;
        EXPECT_NEAR(out[k.index].y, k.point.y, 1e-9) << k.index;
    }
}

} // namespace
