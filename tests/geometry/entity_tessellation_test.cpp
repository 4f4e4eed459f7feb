// Entity tessellation by type code: every row of the dispatch table, with
// expected values worked out apart from the code (by hand and with numpy).
#include "geometry/entity_tessellation.h"

#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<CPoint3D>;
using Keys = std::vector<std::pair<int, CPoint3D>>;

// Marker points for storage behind an outline. No expected outline has an x of 999, so one that
// turns up in a result shows that the tessellation read too far.
Points Filler(int n)
{
    return Points(n, CPoint3D(999, 999, 0));
}

// Each point differs from its neighbours, so a shifted or reordered copy fails the comparison.
Points Ramp(int n)
{
    Points points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(i, -i, 0);
    return points;
}

Points Concat(Points a, const Points& b)
{
    // The first list is taken by value, so appending here leaves the caller's points alone.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The 13 Bezier points of a circle of radius 10 about the origin, with the
// shapes' quarter-ellipse handle 2.3 * 0.707 / 3.
Points HeadCircle()
{
    // Here k is about 5.42. Four cubic segments sharing their ends need 4 * 3 + 1 = 13 points, the
    // first repeated as the last. The curve only approximates the circle: its point (7.347, 6.704)
    // lies about 9.95 from the origin.
    const double r = 10, k = 2.3 * 0.707 / 3 * r;
    return { { r, 0, 0 }, { r, k, 0 }, { k, r, 0 }, { 0, r, 0 }, { -k, r, 0 }, { -r, k, 0 },
        { -r, 0, 0 }, { -r, -k, 0 }, { -k, -r, 0 }, { 0, -r, 0 }, { k, -r, 0 }, { r, -k, 0 },
        { r, 0, 0 } };
}

// Centre, axis end, arc ends and second-axis end of the ellipse with
// semi-axes 20 (along x) and 10, the arc from 0 to 90 degrees.
Points EllipseDefinition()
{
    // The same seven points serve the full ellipse, the back arc and the elliptic arc, so the type
    // code alone decides the sweep. At 10 degrees a step, 360, 270 and 90 degrees give 36, 27 and
    // 9 steps, with one more point each for the start.
    return { { 0, 0, 0 }, { 20, 0, 0 }, { 0, 10, 0 }, { 5, 5, 0 }, { 5, 5, 0 }, { 20, 0, 0 },
        { 0, 10, 0 } };
}

// One row of the table. The value in count is expected both as the return value and in the count
// the call writes back. Long outlines are sampled through keys instead of being listed in full.
struct Case {
    const char* what;
    WORD type;
    Points in;
    double zoom;
    int count;
    Keys keys; // index and expected x, y
    bool unchanged = false; // the first `count` points are the input's
};

} // namespace

TEST(TessellateEntity, EveryTypeCodeOfTheTable)
{
    // Six points, so that a type which drops two is told apart by its count of 4. The last point,
    // (3, 3), lies off the square's outline.
    const Points square
        = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 }, { 3, 3, 0 } };
    // Two cubic segments share (40, 0), hence 2 * 3 + 1 points. Each segment yields 18 points with
    // both its ends, so the joint appears twice, at indexes 17 and 18.
    const Points piecewise = { { 0, 0, 0 }, { 10, 20, 0 }, { 30, 20, 0 }, { 40, 0, 0 },
        { 50, -20, 0 }, { 70, -20, 0 }, { 80, 0, 0 } };
    // Moon of a 40 box: inner-arc point, top horn, outer-arc point, bottom horn.
    const Points moon = { { 20, -20, 0 }, { 0, 0, 0 }, { 40, -20, 0 }, { 0, -40, 0 } };
    // Round box 100 x 50, corners counter-clockwise from bottom right; radius 5.
    const Points roundBox
        = { { 100, 0, 0 }, { 100, 50, 0 }, { 0, 50, 0 }, { 0, 0, 0 }, { 100, 0, 0 }, { 90, 5, 0 } };
    // Expected values follow from the step counts. Three knots make two spans of 12 points and a
    // last knot, 25 in all. An 18-point Bezier has t = i / 17, so index 8 is t = 8 / 17; with 9
    // points index 4 is t = 0.5, giving (15, 22.5). The smooth chain mirrors (50, -20) about (40,
    // 0) into the handle (30, 20). The symbol's far corner is (6, 8) + (-4, 3) = (2, 11). A round
    // box has four corners of 10 points and a closing one, 41; index 3 is 30 degrees round the
    // centre (95, 5).
    const Case cases[] = {
        { "2 ellipse: 36 steps a turn", 2, EllipseDefinition(), kNoView, 37,
            { { 0, { 20, 0, 0 } }, { 9, { 0, 10, 0 } }, { 18, { -20, 0, 0 } },
                { 36, { 20, 0, 0 } } } },
        { "5 back arc: clockwise 270 degrees", 5, EllipseDefinition(), kNoView, 28,
            { { 0, { 20, 0, 0 } }, { 9, { 0, -10, 0 } }, { 27, { 0, 10, 0 } } } },
        { "7 elliptic arc: counter-clockwise 90 degrees", 7, EllipseDefinition(), kNoView, 10,
            { { 5, { 12.855752193731, 7.66044443119, 0 } }, { 9, { 0, 10, 0 } } } },
        { "4 curve: 12 points a span and the last knot", 4,
            { { 0, 0, 0 }, { 10, 10, 0 }, { 20, 0, 0 } }, kNoView, 25,
            { { 6, { 5, 6.875, 0 } }, { 12, { 10, 10, 0 } }, { 18, { 15, 6.875, 0 } },
                { 24, { 20, 0, 0 } } } },
        { "8 smart sketch: a flat piece is its chord", 8,
            { { 0, 0, 0 }, { 5, 0, 0 }, { 10, 0, 0 } }, 1.0, 2,
            { { 0, { 0, 0, 0 } }, { 1, { 10, 0, 0 } } } },
        { "9 connector drops two points", 9, square, kNoView, 4, {}, true },
        { "10 dimension drops two points", 10, square, kNoView, 4, {}, true },
        { "24 arrow drops two points", 24, square, kNoView, 4, {}, true },
        { "11 Bezier: 18 points without a view", 11,
            { { 0, 0, 0 }, { 0, 30, 0 }, { 30, 30, 0 }, { 30, 0, 0 } }, kNoView, 18,
            { { 8, { 13.677997150417, 22.42214532872, 0 } }, { 17, { 30, 0, 0 } } } },
        { "11 Bezier: 90 units long at 100 % gives 9 points", 11,
            { { 0, 0, 0 }, { 0, 30, 0 }, { 30, 30, 0 }, { 30, 0, 0 } }, 1.0, 9,
            { { 4, { 15, 22.5, 0 } } } },
        { "12 smooth chain: the second handle mirrored", 12,
            { { 0, 0, 0 }, { 10, 20, 0 }, { 40, 0, 0 }, { 50, -20, 0 } }, kNoView, 18,
            { { 8, { 18.676979442296, 14.948096885813, 0 } }, { 17, { 40, 0, 0 } } } },
        { "16 circle: 18 steps a half turn", 16, { { 0, 0, 0 }, { 10, 0, 0 } }, kNoView, 37,
            { { 9, { 0, 10, 0 } }, { 12, { -5, 8.660254037844, 0 } }, { 36, { 10, 0, 0 } } } },
        { "26 symbol: the rotated box", 26, { { 0, 0, 0 }, { 6, 8, 0 }, { -4, 3, 0 } }, kNoView, 8,
            { { 0, { 0, 0, 0 } }, { 1, { 6, 8, 0 } }, { 2, { 2, 11, 0 } }, { 3, { -4, 3, 0 } },
                { 4, { -4, 3, 0 } }, { 5, { 0, 0, 0 } }, { 7, { 2, 11, 0 } } } },
        { "34 moon: 5 Bezier segments of 18 points", 34, moon, kNoView, 90,
            { { 0, { 0, -40, 0 } }, { 8, { 17.387708727431, -44.751390285879, 0 } },
                { 17, { 35, -35, 0 } }, { 53, { 0, 0, 0 } },
                { 62, { 13.408800922778, -5.305210406204, 0 } }, { 89, { 0, -40, 0 } } } },
        { "35 cloud: piecewise cubic", 35, piecewise, kNoView, 36,
            { { 8, { 18.676979442296, 14.948096885813, 0 } }, { 18, { 40, 0, 0 } },
                { 26, { 58.676979442296, -14.948096885813, 0 } }, { 35, { 80, 0, 0 } } } },
        { "36 heart: piecewise cubic", 36, piecewise, kNoView, 36,
            { { 17, { 40, 0, 0 } }, { 35, { 80, 0, 0 } } } },
        { "91 new Bezier curve: piecewise cubic", 91, piecewise, kNoView, 36,
            { { 26, { 58.676979442296, -14.948096885813, 0 } } } },
        { "37 face: only the 13 head points", 37, Concat(HeadCircle(), Filler(29)), kNoView, 72,
            { { 8, { 7.347106859353, 6.704076531651, 0 } }, { 17, { 0, 10, 0 } },
                { 71, { 10, 0, 0 } } } },
        { "38 sun: the 32 ray points", 38, Concat(Ramp(32), Filler(13)), kNoView, 32, {}, true },
        { "39 round box: four 10-point corners, closed", 39, roundBox, kNoView, 41,
            { { 0, { 95, 0, 0 } }, { 3, { 97.5, 0.669872981078, 0 } }, { 9, { 100, 5, 0 } },
                { 10, { 100, 45, 0 } }, { 19, { 95, 50, 0 } },
                { 25, { 1.169777784405, 48.213938048433, 0 } }, { 39, { 5, 0, 0 } },
                { 40, { 95, 0, 0 } } } },
        { "39 round box: radius point 2 units in keeps the corners", 39,
            { { 100, 0, 0 }, { 100, 50, 0 }, { 0, 50, 0 }, { 0, 0, 0 }, { 100, 0, 0 },
                { 98, 5, 0 } },
            kNoView, 5, {}, true },
        { "1 vector", 1, square, kNoView, 6, {}, true },
        { "3 text", 3, square, kNoView, 6, {}, true },
        { "31 plane", 31, square, kNoView, 6, {}, true },
        { "92 group", 92, square, kNoView, 6, {}, true },
        { "116 member circle (code + 100)", 116, square, kNoView, 6, {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call rewrites its buffer in place, so it gets a copy and c.in stays available for
        // the comparison below.
        Points points = c.in;
        int count = static_cast<int>(points.size());
        EXPECT_EQ(TessellateEntity(c.type, points, &count, c.zoom), c.count);
        ASSERT_EQ(count, c.count);
        // The buffer may be longer than the outline, so its size is only bounded from below. This
        // has to stop the test, because the loops that follow index up to count.
        ASSERT_GE(points.size(), static_cast<std::size_t>(count));
        for (const auto& [index, p] : c.keys) {
            EXPECT_NEAR(points[index].x, p.x, 1e-9) << "point " << index;
            EXPECT_NEAR(points[index].y, p.y, 1e-9) << "point " << index;
        }
        if (c.unchanged)
            for (int i = 0; i < count; ++i) {
                // Kept points must be the stored ones and not recomputed ones, so they are
                // compared exactly and without a tolerance.
                EXPECT_EQ(points[i].x, c.in[i].x) << "point " << i;
                EXPECT_EQ(points[i].y, c.in[i].y) << "point " << i;
            }
        for (int i = 0; i < count; ++i)
            EXPECT_NE(points[i].x, 999.0) << "stored point past the outline used, " << i;
    }
}

TEST(TessellateEntity, RefusesACountTheBufferDoesNotHold)
{
    // One count is negative and the other exceeds the two stored points. The buffer must not grow
    // to make 5 valid.
    for (int count : { -1, 5 }) {
        Points points = { { 0, 0, 0 }, { 10, 0, 0 } };
        EXPECT_EQ(TessellateEntity(kCircleArcType, points, &count, kNoView), count);
        EXPECT_EQ(points.size(), 2u);
    }
    // Too few points for the kinds that read a fixed number leave them alone.
    for (WORD type : { kConnectorType, kSymbolType, kMoonType, kRoundBoxType }) {
        Points points = { { 1, 2, 0 } };
        int count = 1;
        TessellateEntity(type, points, &count, kNoView);
        // The count may fall, since some kinds drop points, but it must not rise above the single
        // point given.
        EXPECT_LE(count, 1) << type;
        EXPECT_EQ(points[0].x, 1.0) << type;
    }
}

TEST(TessellateEntity, LongOutlinesGrowTheBuffer)
{
    // 20,000 knots: one point a span (200 / 20,000 raised to 1) and the last
    // knot, all in the one buffer, which grows to hold them.
    Points curve;
    // Each knot has its own index as x. With one point a span, 19,999 spans and the last knot give
    // 20,000 points, so knot i is still at index i and can be checked there.
    for (int i = 0; i < 20000; ++i)
        curve.emplace_back(i, std::sin(i * 0.01) * 50, 0);
    int count = static_cast<int>(curve.size());
    TessellateEntity(kCurveType, curve, &count, kNoView);
    ASSERT_EQ(count, 20000);
    EXPECT_NEAR(curve[19999].x, 19999, 1e-9);
    EXPECT_NEAR(curve[12345].y, std::sin(123.45) * 50, 1e-9);
}

// Callers keep no room for an outline where the type code is said to keep its
// points: every such code must leave points, count and buffer alone, and the
// codes that make outlines must not be among them.
TEST(TessellateEntity, CodesThatKeepTheirPoints)
{
    const Points square
        = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 }, { 3, 3, 0 } };
    // Every code from 0 to 255 is tried, so a code that the predicate starts to claim is held to
    // its promise without being added to a list.
    for (int code = 0; code < 256; ++code) {
        if (!TessellationKeepsPoints(WORD(code)))
            continue;
        SCOPED_TRACE(code);
        Points points = square;
        int count = int(points.size());
        // A zoom is passed here, whereas the table's rows for kept points use kNoView, so these
        // codes must keep their points with a view as well.
        EXPECT_EQ(TessellateEntity(WORD(code), points, &count, 1.0), int(square.size()));
        ASSERT_EQ(points.size(), square.size());
        for (std::size_t i = 0; i < square.size(); ++i) {
            EXPECT_EQ(points[i].x, square[i].x);
            EXPECT_EQ(points[i].y, square[i].y);
        }
    }
    // Connector, dimension, arrow and sun add no points, but they shorten the list, so they do not
    // count as keeping it.
    for (int code : { kEllipseType, kBackArcType, kEllipseArcType, kCurveType, kSketchType,
             kConnectorType, kDimensionType, kArrowType, kBezierType, kBezierCurveType,
             kCircleArcType, kSymbolType, kMoonType, kFaceType, kCloudType, kHeartType,
             kNewBezierType, kSunType, kRoundBoxType })
        EXPECT_FALSE(TessellationKeepsPoints(WORD(code))) << code;
}
