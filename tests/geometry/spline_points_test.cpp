// Natural cubic splines, curve tessellation and Bezier segments and chains.
// Expected spline values were computed with numpy 1.24 when the tests were
// written: the natural spline's tridiagonal system assembled in full and
// solved with numpy.linalg.solve, then evaluated piece by piece.
#include "geometry/spline_points.h"

#include "../support/watchdog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

std::vector<CPoint3D> Knots(const std::vector<std::pair<double, double>>& xy)
{
    std::vector<CPoint3D> points;
    for (auto [x, y] : xy)
        points.emplace_back(x, y, 0.0);
    return points;
}

} // namespace

TEST(ComputeSplineSecondDerivatives, MatchesAnIndependentSolver)
{
    const double t[] = { 0, 1, 2.5, 3, 4.5, 6 };
    const double v[] = { 1, 3, -1, 0.5, 2, 0 };
    const double expected[] = { 0.0, -9.355126300148587, 12.517087667161961, -4.0713224368499255,
        -1.3155027241208517, 0.0 };
    double m[6];
    ComputeSplineSecondDerivatives(t, v, m, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-12) << i;
    struct Sample {
        double x;
        int span;
        double value;
    } samples[] = { { 0.5, 0, 2.5846953937592865 }, { 2.0, 1, -0.3656925870893186 },
        { 2.75, 2, -0.38196508172362553 }, { 5.2, 4, 1.254929723185295 }, { 4.5, 3, 2.0 } };
    for (const Sample& s : samples)
        EXPECT_NEAR(EvaluateSpline(s.x, t, v, m, s.span), s.value, 1e-12) << s.x;
}

TEST(ComputeSplineSecondDerivatives, FiveHundredKnotsSolveAsExactlyAsFifty)
{
    for (int n : { 50, 500 }) {
        std::vector<double> t(n), v(n), m(n);
        for (int i = 0; i < n; ++i) {
            t[i] = i + 0.3 * std::sin(i * 1.7);
            v[i] = std::cos(i * 0.37) * 5 + (i % 3);
        }
        ComputeSplineSecondDerivatives(t.data(), v.data(), m.data(), n);
        // Every inner equation of the natural spline holds.
        for (int i = 1; i + 1 < n; ++i) {
            const double h0 = t[i] - t[i - 1], h1 = t[i + 1] - t[i];
            const double lhs = h0 * m[i - 1] + 2 * (h0 + h1) * m[i] + h1 * m[i + 1];
            const double rhs = 6 * ((v[i + 1] - v[i]) / h1 - (v[i] - v[i - 1]) / h0);
            ASSERT_NEAR(lhs, rhs, 1e-9) << n << " knots, equation " << i;
        }
        EXPECT_EQ(m[0], 0);
        EXPECT_EQ(m[n - 1], 0);
    }
}

TEST(GenerateCurvePoints, SamplesEachSpanOfTheChordLengthSpline)
{
    std::vector<CPoint3D> points = Knots({ { 0, 0 }, { 1, 2 }, { 3, 3 }, { 4, 1 }, { 6, 0 } });
    int count = 5;
    GenerateCurvePoints(points, &count, nullptr, 200);
    // 200 / 5 = 40 points per span, limited to 12: four spans and the end.
    ASSERT_EQ(count, 49);
    struct Sample {
        int index;
        double x, y;
    } samples[] = { { 6, 0.3660714285714286, 1.0133928571428572 },
        { 15, 1.4832589285714286, 2.462611607142857 },
        { 47, 5.803778108465608, 0.04491154100529108 }, { 12, 1, 2 }, { 48, 6, 0 } };
    for (const Sample& s : samples) {
        EXPECT_NEAR(points[s.index].x, s.x, 1e-12) << s.index;
        EXPECT_NEAR(points[s.index].y, s.y, 1e-12) << s.index;
    }

    points = Knots({ { 0, 0 }, { 1, 2 }, { 3, 3 }, { 4, 1 }, { 6, 0 } });
    count = 5;
    GenerateCurvePoints(points, &count, nullptr, 10);
    EXPECT_EQ(count, 9); // 10 / 5 = 2 points per span
}

TEST(GenerateCurvePoints, ClosesALoopSmoothly)
{
    std::vector<CPoint3D> points = Knots({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } });
    int count = 5;
    GenerateCurvePoints(points, &count, nullptr, 200);
    ASSERT_EQ(count, 49);
    // The spline through the loop extended by two knots either side.
    EXPECT_NEAR(points[1].x, 0.6520409746086279, 1e-12);
    EXPECT_NEAR(points[1].y, -0.5950655068728518, 1e-12);
    EXPECT_EQ(points[48].x, 0);
    EXPECT_EQ(points[48].y, 0);
    // Mirrored in y = x the loop runs backwards: it leaves the closing point
    // as it arrives there.
    EXPECT_NEAR(points[47].x, points[1].y, 1e-12);
    EXPECT_NEAR(points[47].y, points[1].x, 1e-12);

    // With three points the same first and last point make an open curve.
    std::vector<CPoint3D> three = Knots({ { 0, 0 }, { 10, 0 }, { 0, 0 } });
    count = 3;
    GenerateCurvePoints(three, &count, nullptr, 200);
    EXPECT_EQ(count, 25);
}

TEST(GenerateCurvePoints, HandlesTwoKnotsCoincidentKnotsAndTheResumeFlag)
{
    std::vector<CPoint3D> line = Knots({ { 0, 0 }, { 6, 3 } });
    int count = 2;
    GenerateCurvePoints(line, &count, nullptr, 200);
    ASSERT_EQ(count, 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_NEAR(line[i].y, line[i].x / 2, 1e-12) << i;

    int resume = 0;
    line = Knots({ { 0, 0 }, { 6, 3 } });
    count = 2;
    GenerateCurvePoints(line, &count, &resume, 200);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(line[1].x, 6);

    // A repeated knot advances the parameter by 0.1: its span still yields
    // points, all at the knot.
    std::vector<CPoint3D> repeated = Knots({ { 0, 0 }, { 5, 0 }, { 5, 0 }, { 10, 0 } });
    count = 4;
    GenerateCurvePoints(repeated, &count, nullptr, 200);
    EXPECT_EQ(count, 37);
    EXPECT_NEAR(repeated[12].x, 5, 1e-12);
    EXPECT_NEAR(repeated[24].x, 5, 1e-12);
}

// Next to a knot 1e17 away a span's step is below the rounding gap of its
// parameter: a step added to the parameter leaves it where it is, and the
// sampling never ended (taking memory all the while). Counted steps give at
// most the budget's points per span, each span ending at its own knot.
TEST(GenerateCurvePoints, AKnotFarAwayGivesAtMostTheBudgetsPoints)
{
    const std::pair<double, double> far[] = { { -1e17, 2 }, { 3, 1e17 }, { 4e18, -3e17 } };
    for (const auto& [x, y] : far) {
        SCOPED_TRACE(x);
        const test_support::Watchdog guard("sampling a curve with a knot far away", 20);
        // Knots some 50 apart: their spans are a few rounding gaps long, and
        // a twelfth of one is below the gap.
        std::vector<CPoint3D> points
            = Knots({ { 0, 0 }, { 50, 30 }, { x, y }, { 100, 20 }, { 150, 60 }, { 200, 10 } });
        int count = 6;
        GenerateCurvePoints(points, &count, nullptr, 200);
        // Five spans of at most 12 points, and the end.
        EXPECT_GE(count, 2);
        EXPECT_LE(count, 5 * 12 + 1);
        EXPECT_EQ(points[std::size_t(count - 1)].x, 200);
        EXPECT_EQ(points[std::size_t(count - 1)].y, 10);
    }
}

TEST(GenerateCurvePoints, FiveHundredKnotsFollowTheCircleAsCloselyAsFifty)
{
    double worst[2] = { 0, 0 };
    for (int n : { 50, 500 }) {
        // Knots on a half circle of radius 100, evenly spaced.
        std::vector<CPoint3D> points;
        for (int i = 0; i < n; ++i) {
            const double a = 3.0 * i / (n - 1);
            points.emplace_back(100 * std::cos(a), 100 * std::sin(a), 0);
        }
        int count = n;
        GenerateCurvePoints(points, &count, nullptr, 12 * n);
        ASSERT_EQ(count, 12 * (n - 1) + 1);
        double& w = worst[n == 500 ? 1 : 0];
        for (int i = 0; i < count; ++i)
            w = std::max(w, std::fabs(std::hypot(points[i].x, points[i].y) - 100));
    }
    // The natural ends bend the spline off the circle; ten times the knots
    // must bring it closer, not lose the far knots to a fixed work array.
    EXPECT_LT(worst[0], 0.05);
    EXPECT_LT(worst[1], worst[0] / 10);
}

TEST(GenerateBezierPoints, TakesItsPointCountFromTheViewOrEighteen)
{
    const std::vector<CPoint3D> control = Knots({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 20, 10 } });
    struct Case {
        double zoom, scale;
        int count;
    } cases[] = { { 1.0, 1, 5 }, { kNoView, 1, 18 }, { 2.0, 10, 60 }, { 1.0, 1e6, 4997 } };
    for (const Case& c : cases) {
        std::vector<CPoint3D> points = control;
        for (CPoint3D& p : points)
            p.x *= c.scale, p.y *= c.scale;
        int count = 4;
        ASSERT_EQ(GenerateBezierPoints(c.zoom, points, &count), 1);
        EXPECT_EQ(count, c.count);
        ASSERT_GE(points.size(), static_cast<std::size_t>(count));
        // The middle of this symmetric curve is the middle of the polygon.
        if (count % 2 == 1) {
            EXPECT_NEAR(points[count / 2].x, 10 * c.scale, 1e-9 * c.scale);
            EXPECT_NEAR(points[count / 2].y, 5 * c.scale, 1e-9 * c.scale);
        }
        EXPECT_EQ(points[count - 1].x, 20 * c.scale);
    }
    std::vector<CPoint3D> flat = Knots({ { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 } });
    int count = 4;
    EXPECT_EQ(GenerateBezierPoints(1.0, flat, &count), 0);
    count = 3;
    EXPECT_EQ(GenerateBezierPoints(1.0, flat, &count), 0);
}

TEST(GenerateBezierCurvePoints, BuildsSegmentsOfEachKind)
{
    struct Case {
        const char* what;
        int kind, controls, count;
    } cases[] = {
        { "smooth chain of six points: two segments", kSmoothBezierChain, 6, 36 },
        { "smooth chain of five: the fifth is ignored", kSmoothBezierChain, 5, 18 },
        { "piecewise of seven: two segments", kPiecewiseBezier, 7, 36 },
        { "three points come out unchanged", kSmoothBezierChain, 3, 3 },
        { "two points come out unchanged", kPiecewiseBezier, 2, 2 },
    };
    for (const Case& c : cases) {
        std::vector<CPoint3D> points;
        for (int i = 0; i < c.controls; ++i)
            points.emplace_back(i * 3.0, (i % 2) * 4.0, 0.0);
        const std::vector<CPoint3D> control = points;
        int count = c.controls;
        EXPECT_EQ(GenerateBezierCurvePoints(kNoView, points, &count, c.kind), 1) << c.what;
        ASSERT_EQ(count, c.count) << c.what;
        EXPECT_EQ(points[0].x, control[0].x) << c.what;
        if (c.count == 36) {
            // The second segment starts where the first ends, on an anchor.
            const CPoint3D& anchor = control[c.kind == kPiecewiseBezier ? 3 : 2];
            EXPECT_NEAR(points[17].x, anchor.x, 1e-12) << c.what;
            EXPECT_NEAR(points[18].x, anchor.x, 1e-12) << c.what;
        }
    }
}

TEST(GenerateBezierCurvePoints, ThinsALongChainToAboutAHundredAndTwentyPoints)
{
    // One smooth segment 5000 units long at 100 %: 500 points, thinned in
    // groups of five. numpy: means of the Bezier's x over each group.
    std::vector<CPoint3D> points = Knots({ { 0, 0 }, { 1000, 0 }, { 5000, 0 }, { 7000, 0 } });
    int count = 4;
    ASSERT_EQ(GenerateBezierCurvePoints(1.0, points, &count, kSmoothBezierChain), 1);
    ASSERT_EQ(count, 101);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_NEAR(points[1].x, 12.09617599864932, 1e-9);
    EXPECT_NEAR(points[50].x, 2098.7473398610664, 1e-9);
    EXPECT_NEAR(points[99].x, 4915.83476188082, 1e-9);
    EXPECT_EQ(points[100].x, 5000);

    // A chain whose segments need far more room than any fixed work block.
    std::vector<CPoint3D> chain;
    for (int i = 0; i < 2101; ++i)
        chain.emplace_back(i, (i % 3) * 2.0, 0.0);
    count = 2101;
    ASSERT_EQ(GenerateBezierCurvePoints(kNoView, chain, &count, kPiecewiseBezier), 1);
    // 700 segments of 18 points: 12,600 thinned in 119 groups of up to 106.
    EXPECT_EQ(count, 120);
    EXPECT_EQ(chain[count - 1].x, 2100);
}
