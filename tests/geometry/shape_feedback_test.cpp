// The outlines the shape commands' bands draw: the moon's crescent, the
// cloud's points, the rounded box's corners and the clock.
#include "geometry/shape_feedback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

CPoint3D Bezier(const CPoint3D* p, double t)
{
    const double s = 1.0 - t;
    const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    return CPoint3D(a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
        a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y, 0.0);
}

} // namespace

// A box 4 wide and 2 high: d is 3, so the outer arc runs through the
// top-left corner, (3, -1.5) and (0, -3): its circle has the centre
// (1.125, -1.5) and the radius 1.875. The inner arc, through (1.5, -1.5),
// is the half circle of radius 1.5 about (0, -1.5).
TEST(MoonFeedback, TheCrescentOfAFourByTwoBoxTakesThreeAsItsSize)
{
    const CPoint3D box[2] = { { 4.0, -2.0, 0.0 }, { 0.0, 0.0, 0.0 } };
    std::vector<CPoint3D> chain;
    int count = 0;
    ASSERT_EQ(GenerateMoonFeedbackBezier(box, chain, &count), 1);
    // Three cubic pieces outside (254 degrees), two back inside; the cubic
    // pieces stay within a hundredth of the radius of their circles.
    ASSERT_EQ(count, 16);
    double rightmost = -1e9;
    for (int piece = 0; piece < 3; ++piece)
        for (int k = 0; k <= 8; ++k) {
            const CPoint3D p = Bezier(&chain[std::size_t(piece * 3)], k / 8.0);
            EXPECT_NEAR(std::hypot(p.x - 1.125, p.y + 1.5), 1.875, 0.015) << piece << "/" << k;
            rightmost = std::max(rightmost, p.x);
        }
    EXPECT_NEAR(rightmost, 3.0, 0.015);
    // The inner pieces run back over the half circle, ending on the corner.
    std::vector<CPoint3D> inner(chain.begin() + 9, chain.end());
    inner.push_back(chain[0]);
    for (int piece = 0; piece < 2; ++piece)
        for (int k = 0; k <= 8; ++k) {
            const CPoint3D p = Bezier(&inner[std::size_t(piece * 3)], k / 8.0);
            EXPECT_NEAR(std::hypot(p.x, p.y + 1.5), 1.5, 0.015) << piece << "/" << k;
        }
}

TEST(RoundBoxFeedback, TheCornersOfATenByTwentyBoxHaveRadiiOneAndTwo)
{
    const RoundBoxOutline box = GetRoundBoxOutline({ 0.0, 0.0, 0.0 }, { 10.0, 20.0, 0.0 });
    for (const auto& arc : box.arcs) {
        const CPoint3D& centre = arc[0];
        for (int end = 1; end <= 2; ++end) {
            const double dx = std::fabs(arc[end].x - centre.x);
            const double dy = std::fabs(arc[end].y - centre.y);
            // Each end lies on one axis of the corner's quarter ellipse.
            EXPECT_TRUE((dx == 1.0 && dy == 0.0) || (dx == 0.0 && dy == 2.0))
                << "centre " << centre.x << "," << centre.y << " end " << arc[end].x << ","
                << arc[end].y;
        }
    }
    EXPECT_EQ(box.arcs[0][0].x, 9.0);
    EXPECT_EQ(box.arcs[0][0].y, 2.0);
    // The sides join the arcs: the right one from y 2 to 18.
    EXPECT_EQ(box.sides[0][0].y, 2.0);
    EXPECT_EQ(box.sides[0][1].y, 18.0);
    EXPECT_EQ(box.sides[1][0].x, 9.0);
    EXPECT_EQ(box.sides[1][1].x, 1.0);
}

struct CloudCase {
    const char* name;
    int regular;
    double cx, cy, ra, rb;
};

void PrintTo(const CloudCase& c, std::ostream* os)
{
    *os << c.name;
}

class CloudFeedback : public ::testing::TestWithParam<CloudCase> { };

TEST_P(CloudFeedback, ThePointsLieOnThreeQuartersOfTheBox)
{
    const CloudCase& c = GetParam();
    const CPoint3D box[2] = { { 0.0, 0.0, 0.0 }, { 4.0, -2.0, 0.0 } };
    CPoint3D cloud[11];
    GenerateCloudFeedbackPoints(box, c.regular, cloud);
    const double degrees[10] = { 0, 45, 90, 120, 150, 180, 240, 270, 300, 330 };
    for (int i = 0; i < 10; ++i) {
        const double t = degrees[i] * 3.14159265358979 / 180.0;
        EXPECT_NEAR(cloud[i].x, c.cx + c.ra * std::cos(t), 1e-9) << i;
        EXPECT_NEAR(cloud[i].y, c.cy + c.rb * std::sin(t), 1e-9) << i;
    }
    EXPECT_EQ(cloud[10].x, cloud[0].x);
    EXPECT_EQ(cloud[10].y, cloud[0].y);
}

INSTANTIATE_TEST_SUITE_P(Boxes, CloudFeedback,
    ::testing::Values(CloudCase { "four_by_two", 0, 2.0, -1.0, 1.5, 0.75 },
        CloudCase { "four_by_two_with_shift", 1, 1.5, -1.5, 1.125, 1.125 }),
    [](const ::testing::TestParamInfo<CloudCase>& info) { return std::string(info.param.name); });

TEST(ClockFeedback, HandsPointToThreeAndTowardsOneHundredTwentyDegreesAndTicksAreSixteenWide)
{
    CPoint3D box[2] = { { 0.0, 0.0, 0.0 }, { 100.0, -100.0, 0.0 } };
    const ClockOutline clock = GetClockOutline(box);
    // Centre (50, -50), radius 50.
    EXPECT_NEAR(clock.hands[0][0].x, 100.0, 1e-9);
    EXPECT_NEAR(clock.hands[0][0].y, -50.0, 1e-9);
    EXPECT_NEAR(clock.hands[1][0].x, 50.0 - 12.5, 1e-9);
    EXPECT_NEAR(clock.hands[1][0].y, -50.0 + 25.0 * std::sqrt(3.0) / 2.0, 1e-9);
    for (const auto& hand : clock.hands) {
        EXPECT_EQ(hand[4].x, hand[0].x);
        EXPECT_EQ(hand[4].y, hand[0].y);
    }
    for (int i = 0; i < 12; ++i) {
        const auto& tick = clock.ticks[i];
        EXPECT_NEAR(tick[1].x - tick[3].x, 16.0, 1e-9) << i;
        EXPECT_NEAR(tick[1].y - tick[3].y, 16.0, 1e-9) << i;
        const double t = i * 3.14159265358979 / 6.0;
        EXPECT_NEAR((tick[1].x + tick[3].x) / 2.0, 50.0 + 50.0 * std::cos(t), 1e-9) << i;
        EXPECT_NEAR((tick[1].y + tick[3].y) / 2.0, -50.0 + 50.0 * std::sin(t), 1e-9) << i;
    }
}
