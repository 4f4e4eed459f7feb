// Select Fit and Select Patch run as the document's immediate run runs them.
// The expected points come from /usr/bin/python3 with numpy and Shapely: the
// mapping written out step by step (MapPointAlongPath as the point at a
// fraction of LineString.length, checked against LineString.interpolate,
// moved across to the left of its segment), evaluated once and recorded here.
#include "exec_test_support.h"

#include "../../support/watchdog.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr WORD kFit = 10108;
constexpr WORD kPatch = 10109;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;
constexpr double kTolerance = 1e-6;

class WarpTest : public ExecTest {
protected:
    std::vector<CPoint3D> Points(int id)
    {
        std::vector<CPoint3D> points(std::size_t(doc.GetEntityPointCount(id)));
        doc.GetEntityPoints(id, 0, int(points.size()), points.data());
        return points;
    }
    void ExpectPoints(int id, const std::vector<CPoint3D>& expected)
    {
        const std::vector<CPoint3D> points = Points(id);
        ASSERT_EQ(points.size(), expected.size()) << "entity " << id;
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, expected[i].x, kTolerance)
                << "entity " << id << " point " << i;
            EXPECT_NEAR(points[i].y, expected[i].y, kTolerance)
                << "entity " << id << " point " << i;
        }
    }
    static bool AnyNaN(const std::vector<CPoint3D>& points)
    {
        for (const CPoint3D& p : points) {
            if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
                return true;
        }
        return false;
    }
    // The ids a walk of the drawing shows.
    std::vector<int> Visible()
    {
        std::vector<int> ids;
        doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
        while (CEntity* entity = doc.NextWalkEntity())
            ids.push_back(entity->GetID());
        doc.EndEntityWalk(nullptr);
        return ids;
    }
};

// A horizontal guide as wide as the selection: the selection moves onto it
// unscaled and unturned.
TEST_F(WarpTest, FitToAStraightLineOfTheSameWidthMovesTheSelectionOntoIt)
{
    const int box
        = Line({ { 10, 50, 0 }, { 50, 50, 0 }, { 50, 70, 0 }, { 10, 70, 0 }, { 10, 50, 0 } });
    const int guide = Line({ { 20, 10, 0 }, { 60, 10, 0 } });
    Select({ box });
    ASSERT_EQ(Run(kFit, { { 22, 10, 0 } }), 1);
    ExpectPoints(
        box, { { 20, 10, 0 }, { 60, 10, 0 }, { 60, 30, 0 }, { 20, 30, 0 }, { 20, 10, 0 } });
    ExpectPoints(guide, { { 20, 10, 0 }, { 60, 10, 0 } });
}

// Two lines along a slanted guide (0, 0)-(60, 80), picked at its start: each
// line's extents are laid along the guide, scaled by the length they cover
// and turned by its direction.
TEST_F(WarpTest, FitToASlantedLineScalesAndTurnsEachEntity)
{
    const int a = Line({ { 10, 20, 0 }, { 30, 20, 0 } });
    const int b = Line({ { 30, 30, 0 }, { 50, 40, 0 } });
    Line({ { 0, 0, 0 }, { 60, 80, 0 } });
    Select({ a, b });
    ASSERT_EQ(Run(kFit, { { 3, 4, 0 } }), 1);
    ExpectPoints(a, { { 0, 0, 0 }, { 30, 40, 0 } });
    ExpectPoints(b, { { 22, 46, 0 }, { 32, 101, 0 } });
}

// A set of three lines stretched between a V-shaped lower line and a
// straight upper one: the lower lines take the V, the middle one lies
// between, the top one follows the upper line (one unit off, as the lines'
// cross offsets are in drawing units).
TEST_F(WarpTest, FitBetweenTwoLinesBendsALineSetIntoTheirShape)
{
    const int low = Line({ { 10, 10, 0 }, { 50, 10, 0 }, { 90, 10, 0 } });
    const int middle = Line({ { 10, 30, 0 }, { 90, 30, 0 } });
    const int high = Line({ { 10, 50, 0 }, { 90, 50, 0 } });
    Line({ { 0, 0, 0 }, { 50, -10, 0 }, { 100, 0, 0 } });
    Line({ { 0, 60, 0 }, { 100, 60, 0 } });
    Select({ low, middle, high });
    ASSERT_EQ(Run(kFit, { { 5, -1, 0 }, { 2, 60, 0 } }), 1);
    ExpectPoints(low, { { 0, 0, 0 }, { 49.5, -10, 0 }, { 99, 0, 0 } });
    ExpectPoints(middle, { { 0.049029034, 30.495145169, 0 }, { 98.950970966, 30.495145169, 0 } });
    ExpectPoints(high, { { 0, 61, 0 }, { 99, 61, 0 } });
}

// A guide with repeated points (sides of no length, one at its start) maps
// through them without dividing by zero.
TEST_F(WarpTest, FitBetweenLinesPassesOverASideOfNoLength)
{
    const int square = Line({ { 0, 0, 0 }, { 20, 0, 0 }, { 40, 20, 0 }, { 20, 10, 0 } });
    Line({ { 0, 0, 0 }, { 0, 0, 0 }, { 50, 0, 0 }, { 50, 0, 0 }, { 100, 0, 0 } });
    Line({ { 0, 40, 0 }, { 100, 40, 0 } });
    Select({ square });
    ASSERT_EQ(Run(kFit, { { 30, 0, 0 }, { 2, 40, 0 } }), 1);
    const std::vector<CPoint3D> points = Points(square);
    EXPECT_FALSE(AnyNaN(points));
    ExpectPoints(square, { { 0, 0, 0 }, { 49.5, 0, 0 }, { 99, 41, 0 }, { 49.5, 20.5, 0 } });
}

// A closed guide has no chord to scale the shape by: the fit is refused and
// nothing moves.
TEST_F(WarpTest, FitBetweenLinesRefusesAClosedGuide)
{
    const int line = Line({ { 10, 10, 0 }, { 30, 10, 0 } });
    Line({ { 0, 0, 0 }, { 100, 0, 0 }, { 50, -30, 0 }, { 0, 0, 0 } });
    Line({ { 0, 60, 0 }, { 100, 60, 0 } });
    Select({ line });
    EXPECT_EQ(Run(kFit, { { 40, 0, 0 }, { 2, 60, 0 } }), 0);
    ExpectPoints(line, { { 10, 10, 0 }, { 30, 10, 0 } });
    EXPECT_TRUE(doc.GetUndoSteps().empty());
}

TEST_F(WarpTest, FitRefusesWithoutAPointALineOrASelection)
{
    const int guide = Line({ { 0, 0, 0 }, { 100, 0, 0 } });
    const int far = Line({ { 0, 150, 0 }, { 10, 150, 0 } });
    EXPECT_EQ(Run(kFit, {}), 0);
    // Only the guide itself is selected.
    Select({ guide });
    EXPECT_EQ(Run(kFit, { { 5, 0, 0 } }), 0);
    // Nothing to pick there.
    Select({ far });
    EXPECT_EQ(Run(kFit, { { 50, 80, 0 } }), 0);
    ExpectPoints(far, { { 0, 150, 0 }, { 10, 150, 0 } });
    EXPECT_TRUE(doc.GetUndoSteps().empty());
}

// A guide line is a path, and a path has at most 1,249 points: a longer
// guide refuses the fit and the patch with the reason, and nothing moves.
TEST_F(WarpTest, AGuideOfMorePointsThanAPathHoldsIsRefusedWithTheReason)
{
    std::vector<CPoint3D> guide;
    for (int i = 0; i < 1250; ++i)
        guide.emplace_back(i * 0.08, 0, 0);
    Line(guide);
    Line({ { 0, 0, 0 }, { 20, 80, 0 } });
    Line({ { 99.92, 0, 0 }, { 80, 80, 0 } });
    Line({ { 80, 80, 0 }, { 20, 80, 0 } });
    const int square = Line({ { 10, 10, 0 }, { 30, 10, 0 }, { 30, 30, 0 } });
    Select({ square });
    const struct {
        WORD command;
        std::vector<CPoint3D> points;
    } cases[] = { { kFit, { { 10, 0, 0 } } },
        { kPatch, { { 10, 0, 0 }, { 10, 40, 0 }, { 90, 40, 0 }, { 50, 80, 0 } } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Run(c.command, c.points), 0);
        EXPECT_EQ(app.GetCommandErrorId(), 64384);
        ExpectPoints(square, { { 10, 10, 0 }, { 30, 10, 0 }, { 30, 30, 0 } });
        EXPECT_FALSE(doc.GetEntity(square)->IsErased());
    }
    EXPECT_TRUE(doc.GetUndoSteps().empty());
}

// A 12,000-point line is taken whole: no point is left where it was.
TEST_F(WarpTest, FitTakesALongLineWhole)
{
    std::vector<CPoint3D> long_;
    for (int i = 0; i < 12000; ++i)
        long_.emplace_back(i * 0.01, 50 + (i % 2) * 0.5, 0);
    const int id = Line(long_);
    Line({ { 0, 10, 0 }, { 119.99, 10, 0 } });
    Select({ id });
    ASSERT_EQ(Run(kFit, { { 1, 10, 0 } }), 1);
    const std::vector<CPoint3D> points = Points(id);
    ASSERT_EQ(points.size(), 12000u);
    EXPECT_FALSE(AnyNaN(points));
    EXPECT_NEAR(points.front().y, 10.0, kTolerance);
    EXPECT_NEAR(points.back().x, 119.99, kTolerance);
    EXPECT_NEAR(points.back().y, 10.5, kTolerance);
}

// A symbol keeps its shape: its insertion point follows the line and the
// other points move with it, neither scaled nor turned.
TEST_F(WarpTest, FitMovesASymbolByItsInsertionPointOnly)
{
    const int id = doc.GetNextEntityID();
    std::vector<CPoint3D> symbol { { 10, 50, 0 }, { 20, 60, 0 }, { 30, 50, 0 } };
    doc.AddEntity(kSymbolType, symbol.data(), int(symbol.size()), "");
    Line({ { 0, 0, 0 }, { 60, 80, 0 } });
    Select({ id });
    ASSERT_EQ(Run(kFit, { { 3, 4, 0 } }), 1);
    // The symbol's extents run from (10, 40) to (30, 60): the insertion
    // point lies 10 above their low corner, which the line's scale (5) makes
    // 50 before the turn by the line's direction (cos 0.6, sin 0.8).
    ExpectPoints(id, { { -40, 30, 0 }, { -30, 40, 0 }, { -20, 30, 0 } });
}

// A Text Art is fitted through its members, the entities whose ids follow
// its own (as many as its line width holds); it keeps its own points, the
// entity after its members stays where it was, and a Text Art with no
// extents of its own is measured by its members.
TEST_F(WarpTest, FitMapsTheMembersOfATextArt)
{
    const int art = doc.GetNextEntityID();
    std::vector<CPoint3D> frame { { 10, 50, 0 }, { 50, 70, 0 } };
    doc.AddEntity(kTextArtType, frame.data(), int(frame.size()), "AB");
    doc.SetEntityLineThickness(art, 2.0);
    const int a = Line({ { 12, 52, 0 }, { 20, 68, 0 } });
    const int b = Line({ { 30, 55, 0 }, { 48, 65, 0 } });
    const int after = Line({ { 12, 90, 0 }, { 48, 90, 0 } });
    // As wide as the members' box, (12, 52) to (48, 68).
    Line({ { 20, 10, 0 }, { 56, 10, 0 } });
    Select({ art });
    ASSERT_EQ(Run(kFit, { { 22, 10, 0 } }), 1);
    ExpectPoints(a, { { 20, 10, 0 }, { 28, 26, 0 } });
    ExpectPoints(b, { { 38, 13, 0 }, { 56, 23, 0 } });
    ExpectPoints(art, { { 10, 50, 0 }, { 50, 70, 0 } });
    ExpectPoints(after, { { 12, 90, 0 }, { 48, 90, 0 } });
}

// Between two lines taken top first (a left turn from the first line's
// start to the second's and on to the first line's end) a Text Art's line
// width moves by 0.11: up from a whole number, down from one that is not.
// Undo gives the width back.
TEST_F(WarpTest, FitBetweenLinesTurningLeftAdjustsATextArtWidth)
{
    const struct {
        double width;
        double after;
    } cases[] = { { 2.0, 2.11 }, { 2.11, 2.0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const int art = doc.GetNextEntityID();
        std::vector<CPoint3D> frame { { 10, 10, 0 }, { 90, 50, 0 } };
        doc.AddEntity(kTextArtType, frame.data(), int(frame.size()), "AB");
        doc.SetEntityLineThickness(art, c.width);
        Line({ { 10, 10, 0 }, { 40, 50, 0 } });
        Line({ { 50, 10, 0 }, { 90, 50, 0 } });
        const int top = Line({ { 0, 160, 0 }, { 100, 160, 0 } });
        const int bottom = Line({ { 0, 100, 0 }, { 100, 100, 0 } });
        Select({ art });
        ASSERT_EQ(Run(kFit, { { 5, 160, 0 }, { 5, 100, 0 } }), 1);
        EXPECT_NEAR(doc.GetEntityLineThickness(art), c.after, 1e-6);
        EXPECT_EQ(Run(kUndo), 1);
        EXPECT_NEAR(doc.GetEntityLineThickness(art), c.width, 1e-6);
        for (const int id : { art, art + 1, art + 2, top, bottom })
            doc.GetEntity(id)->SetErased(TRUE);
    }
}

TEST_F(WarpTest, UndoOfAFitPutsEveryPointBackAndRedoFitsAgain)
{
    const int a = Line({ { 10, 20, 0 }, { 30, 20, 0 } });
    const int b = Line({ { 30, 30, 0 }, { 50, 40, 0 } });
    Line({ { 0, 0, 0 }, { 60, 80, 0 } });
    Select({ a, b });
    ASSERT_EQ(Run(kFit, { { 3, 4, 0 } }), 1);
    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);

    EXPECT_EQ(Run(kUndo), 1);
    ExpectPoints(a, { { 10, 20, 0 }, { 30, 20, 0 } });
    ExpectPoints(b, { { 30, 30, 0 }, { 50, 40, 0 } });
    EXPECT_EQ(Run(kRedo), 1);
    ExpectPoints(b, { { 22, 46, 0 }, { 32, 101, 0 } });
}

class PatchTest : public WarpTest {
protected:
    // A trapezoid: the bottom (0, 0)-(100, 0), the sides to (20, 80) and
    // (80, 80), the top drawn from right to left.
    void Trapezoid()
    {
        bottom = Line({ { 0, 0, 0 }, { 100, 0, 0 } });
        // The left side starts with a repeated corner.
        left = Line({ { 0, 0, 0 }, { 0, 0, 0 }, { 20, 80, 0 } });
        right = Line({ { 100, 0, 0 }, { 80, 80, 0 } });
        top = Line({ { 80, 80, 0 }, { 20, 80, 0 } });
    }
    const std::vector<CPoint3D> picks { { 10, 0, 0 }, { 10, 40, 0 }, { 90, 40, 0 }, { 50, 80, 0 } };
    int bottom = 0, left = 0, right = 0, top = 0;
};

// A square with a repeated corner mapped into the trapezoid at zoom 0.2:
// its 20-unit sides (4 device units) are cut in five, the side of no length
// is kept as one repeated point, and a new line replaces the square.
TEST_F(PatchTest, ReplacesASquareWithARepeatedCornerByItsDividedImage)
{
    view.zoom = 0.2;
    Trapezoid();
    const int square = Line({ { 10, 10, 0 }, { 30, 10, 0 }, { 30, 10, 0 }, { 30, 30, 0 },
        { 10, 30, 0 }, { 10, 10, 0 } });
    Select({ square });
    const int next = doc.GetNextEntityID();
    ASSERT_EQ(Run(kPatch, picks), 1);

    EXPECT_TRUE(doc.GetEntity(square)->IsErased());
    // The undo copy is not made: the square is erased, not changed.
    const int made = next;
    ASSERT_NE(doc.GetEntity(made), nullptr);
    EXPECT_EQ(doc.GetEntityType(made), kLineType);
    const std::vector<CPoint3D> points = Points(made);
    ASSERT_EQ(points.size(), 22u);
    EXPECT_FALSE(AnyNaN(points));
    const struct {
        std::size_t index;
        CPoint3D point;
    } samples[] = { { 0, { 0, 0, 0 } }, { 1, { 19.805980912, 0.048507125, 0 } },
        { 5, { 99.031033964, 0.242535625, 0 } }, { 6, { 99.031033964, 0.242535625, 0 } },
        { 11, { 79.031818252, 81.242568304, 0 } }, { 21, { 0, 0, 0 } } };
    for (const auto& s : samples) {
        EXPECT_NEAR(points[s.index].x, s.point.x, kTolerance) << s.index;
        EXPECT_NEAR(points[s.index].y, s.point.y, kTolerance) << s.index;
    }
}

// Four lines round the selection's own box leave every point within one
// drawing unit of where it was (the cross offsets are in drawing units).
TEST_F(PatchTest, ARectangleRoundTheSelectionKeepsItsPointsInPlace)
{
    view.zoom = 0.05;
    const int box0 = Line({ { 0, 0, 0 }, { 100, 0, 0 } });
    Line({ { 0, 0, 0 }, { 0, 80, 0 } });
    Line({ { 100, 0, 0 }, { 100, 80, 0 } });
    Line({ { 0, 80, 0 }, { 100, 80, 0 } });
    (void)box0;
    const int shape = Line({ { 0, 0, 0 }, { 100, 80, 0 }, { 30, 60, 0 } });
    Select({ shape });
    const int next = doc.GetNextEntityID();
    ASSERT_EQ(Run(kPatch, { { 50, 0, 0 }, { 0, 40, 0 }, { 100, 40, 0 }, { 50, 80, 0 } }), 1);
    const std::vector<CPoint3D> points = Points(next);
    ASSERT_EQ(points.size(), 3u + 6u + 4u);
    EXPECT_NEAR(points.front().x, 0, 1.0);
    EXPECT_NEAR(points.front().y, 0, 1.0);
    EXPECT_NEAR(points[7].x, 100, 1.0);
    EXPECT_NEAR(points[7].y, 80, 1.0);
    EXPECT_NEAR(points.back().x, 30, 1.0);
    EXPECT_NEAR(points.back().y, 60, 1.0);
}

TEST_F(PatchTest, RefusesWithThreePicksOrWhenTheSidesDoNotCloseTheArea)
{
    Trapezoid();
    const int square = Line({ { 10, 10, 0 }, { 30, 10, 0 }, { 30, 30, 0 } });
    Select({ square });
    EXPECT_EQ(Run(kPatch, { picks[0], picks[1], picks[2] }), 0);
    // Two opposite lines and no side at the first line's end.
    const int stray = Line({ { 150, 0, 0 }, { 150, 80, 0 } });
    (void)stray;
    EXPECT_EQ(Run(kPatch, { picks[0], picks[1], { 150, 40, 0 }, picks[3] }), 0);
    // No line at the last pick: the reason is the missing line.
    EXPECT_EQ(Run(kPatch, { picks[0], picks[1], picks[2], { 190, 190, 0 } }), 0);
    EXPECT_EQ(app.failures.back(), 64383);
    EXPECT_FALSE(doc.GetEntity(square)->IsErased());
    EXPECT_TRUE(doc.GetUndoSteps().empty());
}

// A 12,000-point line is mapped whole and comes back as lines of at most
// 4,998 points that continue one another.
TEST_F(PatchTest, MapsALongLineWhole)
{
    view.zoom = 0.2;
    Trapezoid();
    std::vector<CPoint3D> long_;
    for (int i = 0; i < 12000; ++i)
        long_.emplace_back(10 + i * 0.001, 10 + (i % 2) * 0.5, 0);
    const int id = Line(long_);
    Select({ id });
    const int next = doc.GetNextEntityID();
    ASSERT_EQ(Run(kPatch, picks), 1);
    std::size_t total = 0;
    int pieces = 0;
    for (int made = next; made < doc.GetNextEntityID(); ++made) {
        if (!doc.GetEntity(made))
            continue;
        const std::vector<CPoint3D> points = Points(made);
        EXPECT_LE(points.size(), 4998u);
        EXPECT_FALSE(AnyNaN(points));
        total += points.size();
        ++pieces;
    }
    EXPECT_EQ(pieces, 3);
    // Each joint repeats one point.
    EXPECT_EQ(total, 12000u + 2u);
}

// A segment to a point far away was divided into as many pieces as it is
// device units long (two hundred million here, taking memory until none was
// left) before a coarser division was tried. The division is counted first:
// the line comes back within the points a line may have.
TEST_F(PatchTest, ASegmentToAPointFarAwayIsDividedWithinTheLinesPoints)
{
    view.zoom = 0.2;
    Trapezoid();
    const int far = Line({ { 10, 10, 0 }, { 1e9, 10, 0 } });
    Select({ far });
    const int next = doc.GetNextEntityID();
    const test_support::Watchdog guard("patching a line to a point far away", 60);
    ASSERT_EQ(Run(kPatch, picks), 1);
    std::size_t total = 0;
    for (int made = next; made < doc.GetNextEntityID(); ++made) {
        if (doc.GetEntity(made))
            total += Points(made).size();
    }
    EXPECT_GT(total, 2u);
    EXPECT_LE(total, 1000000u + 1000u);
}

TEST_F(PatchTest, UndoShowsTheOriginalAgainAndRedoTheImage)
{
    view.zoom = 0.2;
    Trapezoid();
    const int square = Line({ { 10, 10, 0 }, { 30, 10, 0 }, { 30, 30, 0 } });
    Select({ square });
    const int made = doc.GetNextEntityID();
    ASSERT_EQ(Run(kPatch, picks), 1);
    const std::vector<int> guides { bottom, left, right, top };
    std::vector<int> after = guides;
    after.push_back(made);
    EXPECT_EQ(Visible(), after);
    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);

    EXPECT_EQ(Run(kUndo), 1);
    std::vector<int> before = guides;
    before.push_back(square);
    EXPECT_EQ(Visible(), before);
    ExpectPoints(square, { { 10, 10, 0 }, { 30, 10, 0 }, { 30, 30, 0 } });
    EXPECT_EQ(Run(kRedo), 1);
    EXPECT_EQ(Visible(), after);
}

} // namespace
