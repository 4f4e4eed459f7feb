// Linear and angular dimensions built from their definition points, and a
// linear dimension's points turned back into them.
#include "geometry/dimension_points.h"

#include "../support/test_app_context.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kTolerance = 1e-12;
// A font tag as the application writes it: the mark, weight, slant,
// character set, pitch and family, face.
const std::string kFontTag = "\x14"
                             "4000000034Arial";

class FontApp : public TestAppContext {
public:
    void AppendFontTag(CString& text) const override
    {
        if (std::string(text.GetString()).find('\x14') == std::string::npos)
            text += kFontTag.c_str();
    }
};

struct Coordinates {
    std::array<double, 16> x {}, y {}, z {};

    explicit Coordinates(const std::vector<CPoint3D>& points)
    {
        x.fill(-99);
        y.fill(-99);
        z.fill(-99);
        for (std::size_t k = 0; k < points.size(); ++k) {
            x[k] = points[k].x;
            y[k] = points[k].y;
            z[k] = points[k].z;
        }
    }
    CPoint3D At(std::size_t k) const { return { x[k], y[k], z[k] }; }
};

void ExpectPoint(const CPoint3D& got, const CPoint3D& expected, const std::string& what)
{
    EXPECT_NEAR(got.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(got.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(got.z, expected.z, kTolerance) << what;
}

// I0 (0, 0, 0), I1 (10, 0, 0), I2 (0, 5, 0), I3 (0, 0, 0), I4 (10, 5, 0),
// I5 (10, 0, 0), I6 (0, 0, 0), I7 (2, 0, 0).
const std::vector<CPoint3D> kLinearInput { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 5, 0 }, { 0, 0, 0 },
    { 10, 5, 0 }, { 10, 0, 0 }, { 0, 0, 0 }, { 2, 0, 0 } };
const CPoint3D kLinearPoints[12]
    = { { 0, 13, 0 }, { 10, 13, 0 }, { 0, 5, 0 }, { 0, 0, 0 }, { 10, 5, 0 }, { 10, 0, 0 },
          { 0.4, 0, 0 }, { 0, 0, 0 }, { 9.6, 0, 0 }, { 10, 0, 0 }, { 5, 1, 0 }, { 5, -1, 0 } };

std::string LinearStyle()
{
    return std::string({ 43, 41, 41, 40, 41, 41, 41, 43, 44, 40, 41, 40 })
        + "+000050\x05"
          "C\x07"
          "100";
}

std::string AngularStyle()
{
    return std::string({ 42, 41, 40, 43, 41 })
        + "+000050\x05"
          "C\x07"
          "100";
}

} // namespace

TEST(LinearDimension, BuildsTheTwelvePointsTypeAndStyle)
{
    FontApp app;
    Coordinates c(kLinearInput);
    int type = 0;
    int count = 0;
    CString style;
    ASSERT_EQ(BuildLinearDimensionFromPoints(&type, c.x, c.y, c.z, &count, style), 1);
    EXPECT_EQ(type, 75);
    EXPECT_EQ(count, 12);
    for (std::size_t k = 0; k < 12; ++k)
        ExpectPoint(c.At(k), kLinearPoints[k], "P" + std::to_string(k));
    EXPECT_EQ(c.x[12], -99);
    EXPECT_EQ(std::string(style.GetString()), LinearStyle() + kFontTag);
}

TEST(LinearDimension, TurnsBackIntoItsDefinitionPoints)
{
    std::vector<CPoint3D> points(kLinearPoints, kLinearPoints + 12);
    points[6].flag = 5;
    points[7].flag = 5;
    ASSERT_EQ(LinearDimensionToInputPoints(points), 1);
    for (std::size_t k = 0; k < 6; ++k)
        ExpectPoint(points[k], kLinearInput[k], "I" + std::to_string(k));
    ExpectPoint(points[6], { 0, 0, 0 }, "I6");
    ExpectPoint(points[7], { 2, 0, 0 }, "I7");
    EXPECT_EQ(points[6].flag, 0.0);
    EXPECT_EQ(points[7].flag, 0.0);
    for (std::size_t k = 8; k < 12; ++k)
        ExpectPoint(points[k], kLinearPoints[k], "kept " + std::to_string(k));

    // Built again from them, the dimension is the same.
    Coordinates c(points);
    int type = 0;
    int count = 0;
    CString style;
    ASSERT_EQ(BuildLinearDimensionFromPoints(&type, c.x, c.y, c.z, &count, style), 1);
    for (std::size_t k = 0; k < 12; ++k)
        ExpectPoint(c.At(k), kLinearPoints[k], "P" + std::to_string(k));

    std::vector<CPoint3D> tooFew(11, CPoint3D(1, 2, 3));
    EXPECT_EQ(LinearDimensionToInputPoints(tooFew), 0);
    ExpectPoint(tooFew[6], { 1, 2, 3 }, "untouched");
}

// Two coincident points of a pair have no direction between them: the
// points placed along it stay on the pair, where a division by their
// distance of 0 gave no number at all.
TEST(LinearDimension, CoincidentPointsGiveNoDirection)
{
    const struct {
        const char* name;
        std::size_t a, b; // the pair made coincident
        std::vector<std::size_t> onPair; // points that stay on the pair
    } cases[] = {
        { "extension line I2-I3", 2, 3, { 0 } },
        { "extension line I4-I5", 4, 5, { 1 } },
        { "dimension line I0-I1", 0, 1, { 6, 8 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CPoint3D> input = kLinearInput;
        input[c.b] = input[c.a];
        Coordinates xyz(input);
        int type = 0;
        int count = 0;
        CString style;
        ASSERT_EQ(BuildLinearDimensionFromPoints(&type, xyz.x, xyz.y, xyz.z, &count, style), 1);
        for (std::size_t k = 0; k < 12; ++k) {
            EXPECT_TRUE(
                std::isfinite(xyz.x[k]) && std::isfinite(xyz.y[k]) && std::isfinite(xyz.z[k]))
                << "P" << k;
        }
        const CPoint3D middle((input[0].x + input[1].x) / 2, (input[0].y + input[1].y) / 2, 0);
        for (const std::size_t k : c.onPair) {
            const CPoint3D at = k == 0 ? input[2] : k == 1 ? input[4] : middle;
            ExpectPoint(xyz.At(k), at, "P" + std::to_string(k));
        }
    }
}

TEST(LinearDimension, RefusesArraysShorterThanTwelve)
{
    std::vector<double> x(11, 1.0), y(12, 1.0), z(12, 1.0);
    int type = 0;
    int count = 0;
    CString style("kept");
    EXPECT_EQ(BuildLinearDimensionFromPoints(&type, x, y, z, &count, style), 0);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(std::string(style.GetString()), "kept");
    EXPECT_EQ(y[0], 1.0);
}

// The vertex at the origin, legs to (10, 0) and (0, 10), entries 7 and 8 two
// apart: the text's points lie 11 and 13 out along 45 degrees.
TEST(AngularDimension, PlacesPointsSevenAndEightAlongTheMiddleDirection)
{
    FontApp app;
    const std::vector<CPoint3D> input { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 }, { 1, 1, 1 },
        { 2, 2, 2 }, { 3, 3, 3 }, { 4, 4, 4 }, { 0, 0, 0 }, { 2, 0, 0 } };
    const double h = std::sqrt(0.5);
    // Points from the count on are not written back.
    const struct {
        int count;
        bool seven, eight;
    } cases[] = { { 9, true, true }, { 12, true, true }, { 8, true, false }, { 3, false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Coordinates xyz(input);
        int type = 0;
        CString style;
        ASSERT_EQ(BuildAngularDimensionFromPoints(&type, xyz.x, xyz.y, xyz.z, c.count, style), 1);
        EXPECT_EQ(type, 74);
        EXPECT_EQ(std::string(style.GetString()), AngularStyle() + kFontTag);
        for (std::size_t k = 0; k < 7; ++k)
            ExpectPoint(xyz.At(k), input[k], "entry " + std::to_string(k));
        ExpectPoint(xyz.At(7), c.seven ? CPoint3D(11 * h, 11 * h, 0) : input[7], "point 7");
        ExpectPoint(xyz.At(8), c.eight ? CPoint3D(13 * h, 13 * h, 0) : input[8], "point 8");
    }
}

// The builder works on a set of at most twelve points: more are refused and
// nothing is written.
TEST(AngularDimension, RefusesMoreThanTwelvePoints)
{
    std::vector<CPoint3D> input(13, CPoint3D(5, 6, 7));
    input[0] = CPoint3D(0, 0, 0);
    input[1] = CPoint3D(10, 0, 0);
    input[2] = CPoint3D(0, 10, 0);
    input[8] = CPoint3D(2, 0, 0);
    for (const int count : { 13, 100, -1 }) {
        SCOPED_TRACE(count);
        Coordinates xyz(input);
        int type = 0;
        CString style("kept");
        EXPECT_EQ(BuildAngularDimensionFromPoints(&type, xyz.x, xyz.y, xyz.z, count, style), 0);
        EXPECT_EQ(type, 0);
        EXPECT_EQ(std::string(style.GetString()), "kept");
        for (std::size_t k = 0; k < 13; ++k)
            ExpectPoint(xyz.At(k), input[k], "entry " + std::to_string(k));
    }
    // Nor arrays too short for entries 7 and 8.
    std::vector<double> x(8, 0.0), y(9, 0.0), z(9, 0.0);
    int type = 0;
    CString style;
    EXPECT_EQ(BuildAngularDimensionFromPoints(&type, x, y, z, 3, style), 0);
}

// With no application the style text has no font tag to end with.
TEST(DimensionStyle, WithoutAnApplicationHasNoFontTag)
{
    Coordinates c(kLinearInput);
    int type = 0;
    int count = 0;
    CString style;
    ASSERT_EQ(BuildLinearDimensionFromPoints(&type, c.x, c.y, c.z, &count, style), 1);
    EXPECT_EQ(std::string(style.GetString()), LinearStyle());
}
