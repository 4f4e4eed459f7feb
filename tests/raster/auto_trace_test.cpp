// Auto Trace's raster work on small pictures: a square's outline, separate
// blobs, the joining distance, the diagonal a contour can follow, and the
// limits of one trace.
#include "raster_fixture.h"

#include "raster/auto_trace.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace raster_test;

namespace {

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

QImage White(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

// Both corners are inclusive, so 15, 10 to 44, 39 is a square of 30 by 30 pixels. The rectangle
// must lie inside the image.
void Fill(QImage& image, int x0, int y0, int x1, int y1, QRgb colour = kBlack)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            image.setPixel(x, y, colour);
}

// Runs the whole chain: pixels within 6 of the colour are marked, the marked regions are cut down
// to their edges in place, the edges are followed into contours, and these become polylines. Tests
// that need the raw contours call the stages themselves.
std::vector<std::vector<TracePoint>> Trace(
    const QImage& image, QRgb colour = kBlack, int left = 0, int top = 0)
{
    TraceRaster raster = ThresholdRaster(image, colour, 6);
    KeepRegionEdges(raster);
    std::vector<TraceContour> contours = TraceContours(raster, left, top);
    return TracePolylines(contours, 1);
}

// The tolerance applies to each axis by itself, so a point 2 off in both x and y still counts as
// near.
bool Near(const TracePoint& p, int x, int y, int by = 2)
{
    return std::abs(p.x - x) <= by && std::abs(p.y - y) <= by;
}

TEST(AutoTrace, AFilledSquareGivesOneClosedOutlineOfAboutFourCorners)
{
    EnsureApplication();
    QImage image = White(60, 50);
    Fill(image, 15, 10, 44, 39);
    // With the offsets 100 and 200, the square's columns 15 to 44 become 115 to 144 and its rows
    // 10 to 39 become 210 to 239, the numbers used below.
    const auto polylines = Trace(image, kBlack, 100, 200);
    ASSERT_EQ(polylines.size(), 1u);
    const std::vector<TracePoint>& outline = polylines[0];
    EXPECT_EQ(outline.front(), outline.back()); // closed
    // A closed outline repeats its first point at the end, so an exact square has five points and
    // four corners. Up to two extra vertices are accepted.
    const std::size_t corners = outline.size() - 1;
    EXPECT_GE(corners, 4u);
    EXPECT_LE(corners, 6u);
    // Each corner of the square (offset by left and top) has a vertex near it.
    for (const auto& [x, y] :
        { std::pair(115, 210), std::pair(144, 210), std::pair(115, 239), std::pair(144, 239) })
        EXPECT_TRUE(std::any_of(
            outline.begin(), outline.end(), [&](const TracePoint& p) { return Near(p, x, y); }))
            << x << "," << y;
    // Nothing lies away from the square's border.
    for (const TracePoint& p : outline) {
        // One close side line is enough. A point in the middle such as 130, 225 is 14 or more away
        // from all four lines and fails.
        const bool onSide = std::abs(p.x - 115) <= 2 || std::abs(p.x - 144) <= 2
            || std::abs(p.y - 210) <= 2 || std::abs(p.y - 239) <= 2;
        EXPECT_TRUE(onSide) << p.x << "," << p.y;
    }
}

TEST(AutoTrace, TwoBlobsGiveTwoOutlines)
{
    EnsureApplication();
    QImage image = White(80, 40);
    // The blobs are parted by 19 white columns, 26 to 44.
    Fill(image, 5, 5, 25, 30);
    Fill(image, 45, 8, 70, 33);
    EXPECT_EQ(Trace(image).size(), 2u);
}

TEST(AutoTrace, OnlyTheTraceColourIsTraced)
{
    EnsureApplication();
    QImage image = White(80, 40);
    Fill(image, 5, 5, 25, 30, qRgb(200, 0, 0));
    Fill(image, 45, 8, 70, 33, qRgb(0, 0, 200));
    // Within the tolerance of 6 per channel.
    const auto polylines = Trace(image, qRgb(204, 3, 0));
    // The asked colour differs from the left blob by 4, 3 and 0, but from the right one by 204, 3
    // and 200. The check on x then proves that the left blob, which ends at column 25, was the one
    // traced.
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_LT(polylines[0].front().x, 30);
}

TEST(AutoTrace, ContoursEndingWithinFourPixelsAreJoined)
{
    struct Case {
        int gap;
        std::size_t after;
    };
    // The limit is inclusive: ends at x 20 and 24 are joined, while 20 and 25 stay apart.
    for (const Case c : { Case { 4, 1u }, Case { 5, 2u } }) {
        std::vector<TraceContour> contours(2);
        contours[0].vertices = { { 0, 0 }, { 20, 0 } };
        contours[1].vertices = { { 20 + c.gap, 0 }, { 40 + c.gap, 0 } };
        JoinContours(contours, 0);
        // Joining leaves the absorbed contour in the vector and clears its active flag, so the
        // vector's size would not show the result.
        const std::size_t active = std::size_t(std::count_if(
            contours.begin(), contours.end(), [](const TraceContour& t) { return t.active; }));
        EXPECT_EQ(active, c.after) << c.gap;
    }
    // The end of the later contour meets: it is taken in reverse.
    std::vector<TraceContour> contours(2);
    contours[0].vertices = { { 0, 0 }, { 20, 0 } };
    // The near end is 23, 3 pixels from 20. Reversed and appended, the joined line runs through 0,
    // 20, 23 and 40, which makes the four vertices expected below.
    contours[1].vertices = { { 40, 0 }, { 23, 0 } };
    JoinContours(contours, 0);
    EXPECT_FALSE(contours[1].active);
    EXPECT_EQ(contours[0].vertices.size(), 4u);
}

TEST(AutoTrace, OnlyTheDiagonalDownToTheRightIsFollowed)
{
    EnsureApplication();
    QImage rising = White(30, 30);
    QImage falling = White(30, 30);
    // Both lines have 26 pixels, for i from 2 to 27. The rising one starts at 27, 2 and goes down
    // to the left; the falling one goes from 2, 2 to 27, 27.
    for (int i = 2; i < 28; ++i) {
        rising.setPixel(29 - i, i, kBlack);
        falling.setPixel(i, i, kBlack);
    }
    auto contoursOf = [](const QImage& image) {
        TraceRaster raster = ThresholdRaster(image, kBlack, 6);
        KeepRegionEdges(raster);
        return TraceContours(raster, 0, 0);
    };
    // Each pixel of the rising line is a contour of its own.
    const std::vector<TraceContour> apart = contoursOf(rising);
    EXPECT_EQ(apart.size(), 26u);
    for (const TraceContour& contour : apart)
        EXPECT_EQ(contour.vertices.size(), 1u);
    // The falling line is one contour from its top-left end.
    const std::vector<TraceContour> one = contoursOf(falling);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].vertices.front(), (TracePoint { 2, 2 }));
    EXPECT_EQ(one[0].vertices.back(), (TracePoint { 27, 27 }));
}

TEST(AutoTrace, ATraceIsBoundedByItsLimits)
{
    EnsureApplication();
    // Isolated pixels: every one is a contour.
    QImage dots = White(64, 64);
    // Every second pixel in both directions gives 32 * 32 = 1024 dots, far more than the 100
    // contours allowed.
    for (int y = 0; y < 64; y += 2)
        for (int x = 0; x < 64; x += 2)
            dots.setPixel(x, y, kBlack);
    TraceRaster raster = ThresholdRaster(dots, kBlack, 6);
    KeepRegionEdges(raster);
    bool truncated = false;
    TraceLimits limits;
    limits.contours = 100;
    const std::vector<TraceContour> contours = TraceContours(raster, 0, 0, limits, &truncated);
    EXPECT_EQ(contours.size(), 100u);
    EXPECT_TRUE(truncated);
    // A long outline stops at the vertex limit.
    QImage stairs = White(200, 200);
    // Each step adds two pixels in a row, 398 in all, against a limit of 50 vertices. The highest
    // column, i + 1 = 199, is the last one of the image.
    for (int i = 0; i < 199; ++i) {
        stairs.setPixel(i, i, kBlack);
        stairs.setPixel(i + 1, i, kBlack);
    }
    raster = ThresholdRaster(stairs, kBlack, 6);
    // Fresh limits drop the contour limit of 100, so that only the vertex limit is set by the
    // test.
    limits = TraceLimits();
    limits.vertices = 50;
    // Reset because the first trace left it true, which would let the last check pass without any
    // truncation.
    truncated = false;
    for (const TraceContour& contour : TraceContours(raster, 0, 0, limits, &truncated))
        EXPECT_LE(contour.vertices.size(), 50u);
    EXPECT_TRUE(truncated);
}

TEST(AutoTrace, AnEmptyPictureTracesNothing)
{
    EnsureApplication();
    // A null image has no pixels at all, while the white one has pixels but none of the trace
    // colour; every stage must cope with both.
    EXPECT_TRUE(Trace(QImage()).empty());
    EXPECT_TRUE(Trace(White(10, 10)).empty());
}

} // namespace
