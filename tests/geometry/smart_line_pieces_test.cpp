// The pattern pieces of the built-in smart line types, the lightning bolt,
// the stroke rules and the pulse heights.
#include "geometry/constants.h"
#include "geometry/smart_line_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace {

// Width and height differ, so a piece that mixes them up lands in the wrong box.
constexpr double kW = 8.0;
constexpr double kH = 6.0;

struct Piece {
    int type;
    int stroke;
    int count;
    double minX, maxX, minY, maxY;
};

void PrintTo(const Piece& p, std::ostream* os)
{
    *os << "type " << p.type << " stroke " << p.stroke;
}

class PieceBox : public ::testing::TestWithParam<Piece> { };

// Each piece at the origin, unturned: its point count and its box.
TEST_P(PieceBox, HasItsPointsWhereTheTableSays)
{
    const Piece& c = GetParam();
    std::vector<CPoint3D> out;
    int n = 0;
    // The height goes in before the width. Both are doubles, so the compiler would accept them
    // swapped.
    ASSERT_EQ(BuildBuiltInSmartLinePiece(c.type, c.stroke, out, &n, CPoint3D(), kH, kW, 0.0), 1);
    // n is the number of points that belong to this piece. The loop goes by it and not by the
    // vector's size, which the test leaves open.
    ASSERT_EQ(n, c.count);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < n; ++i) {
        minX = std::min(minX, out[std::size_t(i)].x);
        maxX = std::max(maxX, out[std::size_t(i)].x);
        minY = std::min(minY, out[std::size_t(i)].y);
        maxY = std::max(maxY, out[std::size_t(i)].y);
    }
    EXPECT_NEAR(minX, c.minX, 1e-9);
    EXPECT_NEAR(maxX, c.maxX, 1e-9);
    EXPECT_NEAR(minY, c.minY, 1e-9);
    EXPECT_NEAR(maxY, c.maxY, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(BuiltInTypes, PieceBox,
    ::testing::Values(Piece { 1, 0, 2, 0, kW / 2, 0, 0 }, Piece { 1, 1, 2, 0, kW, kH / 2, kH / 2 },
        Piece { 1, 2, 2, 0, kW, -kH / 2, -kH / 2 },
        // The tie sits a sixth in and reaches past the rails.
        Piece { 2, 0, 2, kW / 6, kW / 6, -5 * kH / 8, 5 * kH / 8 },
        Piece { 3, 0, 37, 0, 3 * kW / 4, -kH / 24, kH / 24 },
        Piece { 3, 1, 37, 0, 3 * kW / 4, kH / 4 - kH / 24, kH / 4 + kH / 24 },
        Piece { 4, 0, 5, 0, kW, -3 * kH / 8, 3 * kH / 8 }, Piece { 5, 0, 37, 0, kW, -kH, kH },
        // Turned about the y axis: the bolt lies from w/2 to 3w/2.
        Piece { 8, 0, 12, kW / 2, 3 * kW / 2, -kH / 2, kH / 2 },
        Piece { 9, 1, 2, kW / 2, kW / 2, -kH / 8, kH / 2 },
        Piece { 9, 2, 3, 0, kW, 3 * kH / 8, kH / 2 },
        Piece { 9, 3, 3, kW / 4, 3 * kW / 4, -3 * kH / 8, -kH / 8 }));

TEST(SmartLinePieces, ArePlacedAtTheirPositionAndTurnedAboutIt)
{
    std::vector<CPoint3D> out;
    int n = 0;
    const CPoint3D at(10, 20, 0);
    // A piece is turned about its own origin first and moved after that. A quarter turn takes (x,
    // y) to (-y, x), so (0, 3) becomes (-3, 0) and then (7, 20), and the far end (8, 3) becomes
    // (7, 28). Moving first would swing the piece about the world's origin.
    ASSERT_EQ(BuildBuiltInSmartLinePiece(1, 1, out, &n, at, kH, kW, kPi / 2), 1);
    // (0, h/2)..(w, h/2) turned a quarter: to the left of an upward line.
    EXPECT_NEAR(out[0].x, 10 - kH / 2, 1e-9);
    EXPECT_NEAR(out[0].y, 20, 1e-9);
    EXPECT_NEAR(out[1].x, 10 - kH / 2, 1e-9);
    EXPECT_NEAR(out[1].y, 20 + kW, 1e-9);
}

TEST(SmartLinePieces, StarHasElevenPointsInItsBox)
{
    std::vector<CPoint3D> out;
    int n = 0;
    ASSERT_EQ(BuildBuiltInSmartLinePiece(6, 0, out, &n, CPoint3D(), kH, kW, 0.0), 1);
    // Five tips, five notches and the first tip again.
    ASSERT_EQ(n, 11);
    for (int i = 0; i < n; ++i) {
        EXPECT_GE(out[std::size_t(i)].x, 0.0);
        EXPECT_LE(out[std::size_t(i)].x, kW);
        EXPECT_LE(std::fabs(out[std::size_t(i)].y), kH / 2 + 1e-9);
    }
}

TEST(SmartLinePieces, PeopleHeadAndChainLinkAreRound)
{
    std::vector<CPoint3D> out;
    int n = 0;
    // The head's centre is (4, 3.75) and its radius 0.75, so its lowest point is at y = 3, just
    // where the body stroke of the same type begins.
    ASSERT_EQ(BuildBuiltInSmartLinePiece(9, 0, out, &n, CPoint3D(), kH, kW, 0.0), 1);
    ASSERT_GT(n, 8);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(std::hypot(out[std::size_t(i)].x - kW / 2, out[std::size_t(i)].y - 5 * kH / 8),
            kH / 8, 1e-9);
    // The vector and count still hold the head, so the builder has to start the link afresh and
    // not append to it. For the link only the closure is checked: the last point lies on the
    // first.
    ASSERT_EQ(BuildBuiltInSmartLinePiece(7, 0, out, &n, CPoint3D(), kH, kW, 0.0), 1);
    ASSERT_GT(n, 8);
    EXPECT_NEAR(out[0].x, out[std::size_t(n - 1)].x, 1e-9);
    EXPECT_NEAR(out[0].y, out[std::size_t(n - 1)].y, 1e-9);
}

TEST(SmartLinePieces, PlainAndCustomTypesHaveNoBuiltInPiece)
{
    std::vector<CPoint3D> out;
    int n = -1;
    for (int type : { 0, -3, 10, 14 })
        EXPECT_EQ(BuildBuiltInSmartLinePiece(type, 0, out, &n, CPoint3D(), kH, kW, 0.0), 0);
    // A type without a piece leaves the count as it was, so a caller has to go by the return value
    // and not by n.
    EXPECT_EQ(n, -1);
}

TEST(SmartLineStrokes, SkippedStrokesAndCountsByType)
{
    struct Case {
        int type;
        int strokes;
        int firstSkipped; // -1: none is skipped
    };
    // The last number serves as a yes or no: with 0 or more, every stroke from 1 to 3 has to be
    // skipped, with -1 none of them. Types 1 and 2 thus have three strokes of which only stroke 0
    // passes this rule, while type 3 keeps its three.
    for (const Case& c : { Case { 1, 3, 1 }, Case { 2, 3, 1 }, Case { 3, 3, -1 }, Case { 4, 1, 1 },
             Case { 5, 1, 1 }, Case { 6, 1, 1 }, Case { 7, 1, 1 }, Case { 8, 1, -1 },
             Case { 9, 4, -1 }, Case { 12, 1, -1 } }) {
        // Type 12 is a custom one, so it is left out of the count of built-in strokes and only
        // takes part in the skip rule.
        if (c.type <= 9) {
            EXPECT_EQ(GetBuiltInSmartLineStrokeCount(c.type), c.strokes) << c.type;
        }
        EXPECT_EQ(IsSmartLineStrokeSkipped(c.type, 0), 0) << c.type;
        for (int s = 1; s < 4; ++s)
            EXPECT_EQ(IsSmartLineStrokeSkipped(c.type, s) != 0, c.firstSkipped >= 0) << c.type;
    }
    // For type 0 and for negative types even stroke 0 is skipped, which holds for none of the
    // types in the loop above.
    EXPECT_NE(IsSmartLineStrokeSkipped(0, 0), 0);
    EXPECT_NE(IsSmartLineStrokeSkipped(-2, 0), 0);
    EXPECT_FALSE(IsCustomSmartLineType(9));
    EXPECT_TRUE(IsCustomSmartLineType(10));
}

TEST(LightningBolt, TwelvePointsInTheBoxClosedOnTheFirst)
{
    // Given bottom-right first: the box is ordered before use.
    const CPoint3D corners[2] = { CPoint3D(20, 0, 0), CPoint3D(0, 40, 0) };
    std::vector<CPoint3D> out;
    int n = 0;
    ASSERT_EQ(GenerateLightningBoltPoints(corners, 2, out, &n), 1);
    ASSERT_EQ(n, 12);
    EXPECT_DOUBLE_EQ(out[0].x, out[11].x);
    EXPECT_DOUBLE_EQ(out[0].y, out[11].y);
    // C = (10, 20), X = 10, Y = 20: the first point is C + (X, -Y), the
    // sixth C + (-X/5, Y).
    EXPECT_DOUBLE_EQ(out[0].x, 20);
    EXPECT_DOUBLE_EQ(out[0].y, 0);
    EXPECT_DOUBLE_EQ(out[5].x, 8);
    EXPECT_DOUBLE_EQ(out[5].y, 40);
    EXPECT_EQ(GenerateLightningBoltPoints(corners, 1, out, &n), 0);
}

TEST(PulseFactors, FollowTheRunTimeGeneratorSeededWithOne)
{
    // The expected numbers are the opening of the Microsoft C run-time's rand(), whose largest
    // value is 32767. Another library's rand() gives another sequence and so other pulse heights
    // for the same line.
    const auto& f = SmartLinePulseFactors();
    // rand() after srand(1): 41, 18467, 6334.
    EXPECT_DOUBLE_EQ(f[0], 41 / 32767.0);
    EXPECT_DOUBLE_EQ(f[1], 18467 / 32767.0);
    EXPECT_DOUBLE_EQ(f[2], 6334 / 32767.0);
    // The same address on a second call shows that the factors are one shared table and not a new
    // one for each caller, so the reference taken above stays good.
    EXPECT_EQ(&f, &SmartLinePulseFactors());
}

} // namespace
