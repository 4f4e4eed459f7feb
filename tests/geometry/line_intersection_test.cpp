// Line intersections and their classification, perpendicular feet and
// sideways offsets. Expected points of oblique cases were computed with numpy
// 1.24 (numpy.linalg.solve, projections onto the line) when the tests were
// written.
#include "geometry/line_intersection.h"

#include "fake_host.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs tables of worked cases through four geometry functions that write a point through pointers,
// three of them with a return code that is checked too. The intersection tests take their
// arguments from Segments and collect code and point in a Result, so a row holds input and
// expected answer side by side. Outputs start at kUnwritten before the call: a row that expects
// kUnwritten proves the function left them alone, and a row that expects a point proves it was
// written. IntersectLines2D also depends on the zoom of the current view, which one test changes
// between its calls.
constexpr double kUnwritten = 12345.0;

struct Segments {
    double x1, y1, x2, y2, x3, y3, x4, y4;
};

struct Result {
    // For IntersectLines2D, bit 1 means the lines meet within both segments, and 2, 4, 8 and 16
    // add that this happens at point 1, 2, 3 or 4. So 1 | 4 | 16 is a meeting of the two far ends.
    // 0 is a meeting outside a segment. Negated bits report an overlap and name the end points
    // lying on the other line.
    int code;
    double x, y;
};

Result Intersect(const Segments& s, int collinearTest)
{
    Result r { 0, kUnwritten, kUnwritten };
    r.code = IntersectLines2D(
        s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4, &r.x, &r.y, collinearTest);
    return r;
}

} // namespace

TEST(IntersectLines2D, ClassifiesWhereTheLinesMeet)
{
    struct Case {
        const char* what;
        Segments s;
        // With 0, parallel lines give -1 unexamined. With 1 they are also tested for lying on each
        // other: 0..2 and 1..3 on the x axis share 1..2, so points 2 and 3 are flagged and the
        // code is -(1 | 4 | 8).
        int collinearTest;
        // A code of -1 does not tell whether the point was written: the rows beyond 1e12 return -1
        // and still store it, while parallel and degenerate lines leave both outputs as they were.
        Result expected;
    } cases[] = {
        { "crossing", { 0, 0, 2, 2, 0, 2, 2, 0 }, 0, { 1, 1, 1 } },
        { "oblique crossing", { 0.5, -1.25, 3.75, 2.5, -1, 3, 4, -0.5 }, 0,
            { 1, 2.2261410788381744, 0.741701244813278 } },
        { "at point 2 and inside line 2", { 0, 0, 1, 1, 0, 2, 2, 0 }, 0, { 1 | 4, 1, 1 } },
        { "at points 1 and 3", { 0, 0, 1, 0, 0, 0, 0, 1 }, 0, { 1 | 2 | 8, 0, 0 } },
        { "at points 2 and 4", { 0, 0, 2, 0, 2, 5, 2, 0 }, 0, { 1 | 4 | 16, 2, 0 } },
        { "vertical line 1", { 1, -1, 1, 1, 0, 0, 3, 0 }, 0, { 1, 1, 0 } },
        { "within the tolerance past point 2", { 0, 0, 1, 0, 1.03, -1, 1.03, 1 }, 0,
            { 1 | 4, 1.03, 0 } },
        { "outside line 1", { 0, 0, 1, 0, 100, -1, 100, 1 }, 0, { 0, 100, 0 } },
        { "far outside", { 0, 0, 1, 0, 0, 1, 1e3, 1 + 1e-7 }, 0, { 0, -9999999994.161327, 0 } },
        { "beyond 1e12", { 0, 0, 1, 0, 0, 1, 1e4, 1 + 5e-9 }, 0, { -1, -2000000012154.9421, 0 } },
        { "vertical beyond 1e12", { 0, 0, 1, 0, 2e12, -1, 2e12, 1 }, 0, { -1, 2e12, 0 } },
        { "parallel", { 0, 0, 1, 0, 0, 1, 1, 1 }, 1, { -1, kUnwritten, kUnwritten } },
        { "degenerate line 1", { 1, 1, 1 + 5e-7, 1, 0, 0, 2, 2 }, 0,
            { -1, kUnwritten, kUnwritten } },
        { "degenerate line 2", { 0, 0, 2, 2, 3, 3, 3, 3 - 5e-7 }, 0,
            { -1, kUnwritten, kUnwritten } },
        { "overlap", { 0, 0, 2, 0, 1, 0, 3, 0 }, 1, { -(1 | 4 | 8), kUnwritten, kUnwritten } },
        { "overlap untested is parallel", { 0, 0, 2, 0, 1, 0, 3, 0 }, 0,
            { -1, kUnwritten, kUnwritten } },
        { "vertical overlap", { 0, 0, 0, 2, 0, 1, 0, 3 }, 1,
            { -(1 | 4 | 8), kUnwritten, kUnwritten } },
        { "line 2 covers line 1", { 1, 1, 2, 2, 0, 0, 3, 3 }, 1,
            { -(1 | 2 | 4), kUnwritten, kUnwritten } },
        { "collinear apart", { 0, 0, 1, 0, 2, 0, 3, 0 }, 1, { -1, kUnwritten, kUnwritten } },
        { "parallel with the test", { 0, 0, 1, 0, 0, 0.5, 1, 0.5 }, 1,
            { -1, kUnwritten, kUnwritten } },
    };
    for (const Case& c : cases) {
        const Result r = Intersect(c.s, c.collinearTest);
        EXPECT_EQ(r.code, c.expected.code) << c.what;
        // The margin grows with x because nearly parallel lines meet far away and lose digits: at
        // x = -1e10 it is about 10, at x = 1 only 2e-9. The expected y values need no such
        // scaling.
        EXPECT_NEAR(r.x, c.expected.x, 1e-9 * (1 + std::abs(c.expected.x))) << c.what;
        EXPECT_NEAR(r.y, c.expected.y, 1e-9) << c.what;
    }
}

TEST(IntersectLines2D, TolerancesShrinkAsTheViewZoomsIn)
{
    const Segments nearEnd { 0, 0, 1, 0, 1.03, -1, 1.03, 1 };
    // The two lines run 0.005 apart, which still counts as collinear at normal zoom.
    const Segments nearlyCollinear { 0, 0, 2, 0, 1, 0.005, 3, 0.005 };
    FakeCurrentView host;
    EXPECT_EQ(Intersect(nearEnd, 0).code, 1 | 4);
    EXPECT_EQ(Intersect(nearlyCollinear, 1).code, -(1 | 4 | 8));
    host.view.zoom = 10.0;
    EXPECT_EQ(Intersect(nearEnd, 0).code, 0);
    EXPECT_EQ(Intersect(nearlyCollinear, 1).code, -1); // now merely parallel
    host.view.zoom = 0.0; // no usable zoom: as at 100 %
    EXPECT_EQ(Intersect(nearEnd, 0).code, 1 | 4);
}

// This function uses a different code from IntersectLines2D: 0 means a point was found, even
// outside the segments, and -1 means none was and the outputs are untouched.
TEST(IntersectLinesRotated, KeepsExactCoordinatesOfAxisParallelSegments)
{
    struct Case {
        Segments s;
        Result expected;
        // A tolerance of 0 demands the very same double. The crossing of x = 0.1 with y = 0.7 must
        // return those two inputs without rounding.
        double tolerance;
    } cases[] = {
        { { 0, 0, 2, 2, 0, 2, 2, 0 }, { 0, 1, 1 }, 1e-12 },
        { { 0.5, -1.25, 3.75, 2.5, -1, 3, 4, -0.5 }, { 0, 2.2261410788381744, 0.741701244813278 },
            1e-12 },
        // vertical meets horizontal, either way round: exact
        { { 0.1, 0.3, 0.1, 5, -2, 0.7, 9, 0.7 }, { 0, 0.1, 0.7 }, 0 },
        { { -2, 0.7, 9, 0.7, 0.1, 0.3, 0.1, 5 }, { 0, 0.1, 0.7 }, 0 },
        { { 0, 0, 1, 0, 0, 1, 1, 1 }, { -1, kUnwritten, kUnwritten }, 0 }, // parallel
        { { 1, 0, 1, 1, 2, 0, 2, 1 }, { -1, kUnwritten, kUnwritten }, 0 }, // both vertical
        { { 1, 1, 1, 1, 0, 0, 2, 2 }, { -1, kUnwritten, kUnwritten }, 0 }, // a point
    };
    for (const Case& c : cases) {
        Result r { 0, kUnwritten, kUnwritten };
        r.code = IntersectLinesRotated(
            c.s.x1, c.s.y1, c.s.x2, c.s.y2, c.s.x3, c.s.y3, c.s.x4, c.s.y4, &r.x, &r.y);
        EXPECT_EQ(r.code, c.expected.code);
        EXPECT_NEAR(r.x, c.expected.x, c.tolerance);
        EXPECT_NEAR(r.y, c.expected.y, c.tolerance);
    }
}

TEST(PerpendicularFoot, FootAndWhereItFalls)
{
    struct Case {
        double x1, y1, x2, y2, px, py;
        // 1 means the foot lies between the ends, 2 on point 1, 3 on point 2, and 0 beyond either
        // end. Two equal end points give 1 with the foot at point 1, so no division by a zero
        // length may occur.
        int expected;
        // For the line (1, 2)-(4, 6) and the point (5, 1), the direction (3, 4) times the offset
        // (4, -1) is 8. Divided by the squared length 25 that is 0.32, so the foot is (1 + 0.96, 2
        // + 1.28).
        double fx, fy;
    } cases[] = {
        { 0, 0, 4, 0, 1, 3, 1, 1, 0 },
        { 0, 0, 4, 0, 0, 100, 2, 0, 0 }, // on point 1 however far away
        { 0, 0, 4, 0, 4, -7, 3, 4, 0 }, // on point 2
        { 0, 0, 4, 0, 6, 1, 0, 6, 0 }, // beyond point 2
        { 4, 0, 0, 0, -2, 1, 0, -2, 0 }, // beyond, line running left
        { 1, 1, 1, 5, 3, 2, 1, 1, 2 }, // vertical
        { 1, 5, 1, 1, 3, 6, 0, 1, 6 }, // vertical, downward, beyond
        { 1, 2, 4, 6, 5, 1, 1, 1.96, 3.28 }, // numpy projection
        { 1, 2, 4, 6, 10, 10, 0, 8.08, 11.44 }, // numpy projection
        { 1, 2, 4, 6, -3, 0, 0, -1.4, -1.2 }, // numpy projection
        { 2, 3, 2, 3, 7, 7, 1, 2, 3 }, // no line: the foot is point 1
    };
    for (const Case& c : cases) {
        double fx = kUnwritten, fy = kUnwritten;
        EXPECT_EQ(PerpendicularFoot(c.x1, c.y1, c.x2, c.y2, c.px, c.py, &fx, &fy), c.expected)
            << c.px << "," << c.py;
        EXPECT_NEAR(fx, c.fx, 1e-12);
        EXPECT_NEAR(fy, c.fy, 1e-12);
    }
}

TEST(OffsetPointFromLine, StepsSidewaysTowardsTheReference)
{
    struct Case {
        const char* what;
        // The step starts at the base (bx, by), which need not lie on the line, and goes at a
        // right angle to the side nearer to (rx, ry). For the line (0, 0)-(3, 4), base (3, 4) and
        // distance 5, the candidates are (-1, 7) and (7, 1); the reference (0, 10) picks the
        // first.
        double x1, y1, x2, y2, bx, by, rx, ry, distance, x, y;
    } cases[] = {
        { "flat, reference above", 0, 0, 10, 0.0001, 5, 0, 3, 2, 1.5, 5, 1.5 },
        { "flat, reference below", 0, 0, 10, 0.0001, 5, 0, 3, -2, 1.5, 5, -1.5 },
        { "upright, reference right", 2, 0, 2.0001, 10, 2, 4, 7, 0, 3, 5, 4 },
        { "upright, reference left", 2, 0, 2.0001, 10, 2, 4, -7, 0, 3, -1, 4 },
        // numpy: base + distance * unit normal on the reference's side
        { "oblique", 0, 0, 3, 4, 3, 4, 0, 10, 5, -1, 7 },
        { "oblique, other side", 1, -2, -2, 5, 0.5, 0.5, 4, 4, 2.5, 2.7978625750451447,
            1.484798246447919 },
        // reference on the line: equal distances, the +x candidate wins
        { "tie", 0, 0, 3, 4, 3, 4, 3, 4, 5, 7, 1 },
    };
    for (const Case& c : cases) {
        double x = kUnwritten, y = kUnwritten;
        OffsetPointFromLine(c.x1, c.y1, c.x2, c.y2, c.bx, c.by, c.rx, c.ry, c.distance, &x, &y);
        // The flat and upright rows lean by 1e-5, and a true normal would move the point about
        // 1.5e-5 or more along the line. This margin passes only if such lines are treated as
        // exactly parallel to the axis.
        EXPECT_NEAR(x, c.x, 1e-12) << c.what;
        EXPECT_NEAR(y, c.y, 1e-12) << c.what;
    }
}
