// The box tree over a polyline's segments answers "is any segment within
// reach of this point?" exactly as asking every segment would, for points
// asked in any order: along the polyline, across it, far away and at the
// very edge of the reach.
#include "geometry/segment_box_tree.h"

#include "point_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kTurn = 6.283185307179586;

// The squared distance from (x, y) to segment i of the points.
double SegmentDistance2(const Points& p, int i, double x, double y)
{
    const double sx = p[i + 1].x - p[i].x, sy = p[i + 1].y - p[i].y;
    const double length2 = sx * sx + sy * sy;
    double t = length2 > 0.0 ? ((x - p[i].x) * sx + (y - p[i].y) * sy) / length2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    const double gx = x - (p[i].x + t * sx), gy = y - (p[i].y + t * sy);
    return gx * gx + gy * gy;
}

struct TreeCase {
    std::string name;
    Points points;
    double reach;
};

void PrintTo(const TreeCase& c, std::ostream* os)
{
    *os << c.name;
}

Points WavyRing(int n, double cx, double cy)
{
    Points ring;
    for (int i = 0; i <= n; ++i) {
        const double a = kTurn * i / n;
        const double r = 100.0 + 8.0 * std::sin(40.0 * a);
        ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0.0);
    }
    return ring;
}

Points Scatter(int n)
{
    std::mt19937 random(5);
    Points points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(random() % 2000 / 10.0, random() % 2000 / 10.0, 0.0);
    return points;
}

Points Spiral(int n)
{
    Points points;
    for (int i = 0; i < n; ++i) {
        const double a = 0.01 * i;
        points.emplace_back((2 + 3 * a) * std::cos(a), (2 + 3 * a) * std::sin(a), 0.0);
    }
    return points;
}

std::vector<TreeCase> Cases()
{
    return {
        { "wavy_ring_4000_at_2", WavyRing(4000, 0, 0), 2.0 },
        { "wavy_ring_4000_at_20", WavyRing(4000, 0, 0), 20.0 },
        { "wavy_ring_far_from_the_origin_at_20", WavyRing(3000, 3e7, -2e7), 20.0 },
        { "scatter_at_5", Scatter(300), 5.0 },
        { "spiral_at_1", Spiral(3000), 1.0 },
        { "two_points_at_3", Make({ { 0, 0 }, { 10, 5 } }), 3.0 },
        { "five_segments_at_0",
            Make({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 }, { 0, 1 }, { 2, 2 } }), 0.0 },
    };
}

// Points along the polyline at the reach to either side (where the answer
// turns), on it, beside it and far away, in the order an offset asks them,
// then scattered over the box.
std::vector<XY> Queries(const TreeCase& c)
{
    std::vector<XY> queries;
    const Points& p = c.points;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const double sx = p[i + 1].x - p[i].x, sy = p[i + 1].y - p[i].y;
        const double length = std::hypot(sx, sy);
        if (length == 0.0)
            continue;
        const double nx = -sy / length, ny = sx / length;
        const double mx = (p[i].x + p[i + 1].x) / 2, my = (p[i].y + p[i + 1].y) / 2;
        for (const double k : { 1.0, -1.0, 1.0 - 1e-12, 1.0 + 1e-12, 0.5, 3.0 })
            queries.push_back({ mx + k * c.reach * nx, my + k * c.reach * ny });
        queries.push_back({ p[i].x, p[i].y });
    }
    std::mt19937 random(11);
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const CPoint3D& q : p) {
        minX = std::fmin(minX, q.x);
        maxX = std::fmax(maxX, q.x);
        minY = std::fmin(minY, q.y);
        maxY = std::fmax(maxY, q.y);
    }
    for (int k = 0; k < 2000; ++k) {
        const double u = random() / 4294967296.0, v = random() / 4294967296.0;
        queries.push_back(
            { minX - 30 + u * (maxX - minX + 60), minY - 30 + v * (maxY - minY + 60) });
    }
    return queries;
}

class SegmentBoxTreeAnswers : public testing::TestWithParam<TreeCase> { };

TEST_P(SegmentBoxTreeAnswers, AsEverySegmentAskedInTurn)
{
    const TreeCase& c = GetParam();
    const Points& p = c.points;
    const int segments = static_cast<int>(p.size()) - 1;
    const SegmentBoxTree tree(p.data(), segments);
    const double reach2 = c.reach * c.reach;
    int near = 0;
    for (const XY& q : Queries(c)) {
        bool expected = false;
        for (int i = 0; i < segments && !expected; ++i)
            expected = SegmentDistance2(p, i, q.x, q.y) <= reach2;
        const bool actual = tree.AnyNear(
            q.x, q.y, c.reach, [&](int i) { return SegmentDistance2(p, i, q.x, q.y) <= reach2; });
        ASSERT_EQ(actual, expected) << "at " << q.x << ", " << q.y;
        near += expected;
    }
    // Both answers were asked for.
    EXPECT_GT(near, 0);
}

INSTANTIATE_TEST_SUITE_P(Polylines, SegmentBoxTreeAnswers, testing::ValuesIn(Cases()),
    [](const testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

// A point that is not a number is put to every segment.
TEST(SegmentBoxTree, APointThatIsNotANumberVisitsEverySegment)
{
    const Points p = WavyRing(200, 0, 0);
    const SegmentBoxTree tree(p.data(), 200);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const XY& q : std::vector<XY> { { nan, 0 }, { 0, nan }, { nan, nan } }) {
        std::vector<int> asked;
        EXPECT_FALSE(tree.AnyNear(q.x, q.y, 2.0, [&](int i) {
            asked.push_back(i);
            return false;
        }));
        std::sort(asked.begin(), asked.end());
        asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
        EXPECT_EQ(asked.size(), 200u);
    }
}

TEST(SegmentBoxTree, NoSegmentsFindNothing)
{
    const Points p = Make({ { 0, 0 } });
    const SegmentBoxTree tree(p.data(), 0);
    EXPECT_FALSE(tree.AnyNear(0, 0, 5.0, [](int) { return true; }));
}

} // namespace
