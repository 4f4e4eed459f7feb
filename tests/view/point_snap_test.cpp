// The point snaps on a drawing and a view with no window: gravity's reach at
// two zooms, the midpoint of segments, arcs and circles, the intersections
// with one and two clicks, the centre of gravity, and the grid.
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "view/krd_view.h"
#include "view/point_snap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

// Gives each test an empty document with one active view; the client rectangle is set by hand
// because there is no window to supply it.
class PointSnap : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetClientRect(CRect(0, 0, 800, 600));
        view.ResetCamera();
        doc.AddView(&view);
        doc.SetActiveView(&view);
    }
    // Runs before the members are destroyed, so the document no longer lists the view when the
    // view goes.
    void TearDown() override { doc.RemoveView(&view); }

    // Returns the new entity's id, which a test needs only to look the entity up again later.
    int Add(int type, std::vector<CPoint3D> points)
    {
        return doc.AddEntity(type, points.data(), int(points.size()), "");
    }
    // The transform is updated after the factor is set, so that it follows the new zoom.
    void Zoom(double zoom)
    {
        view.SetZoomFactor(zoom);
        view.UpdateViewTransform();
    }

    CKrdDoc doc;
    // Declared after doc because it is built with doc's address; members are destroyed in reverse,
    // so the view goes first.
    CKrdView view { &doc };
};

// The tolerance is tight enough to demand the exact snap position, not just one nearby. z is not
// compared.
void ExpectAt(const CPoint3D& actual, double x, double y)
{
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
}

struct GravityCase {
    const char* name;
    double zoom;
    double cursorX; // the vertex is at x = 100
    // When false, the snap must return 0 and also leave the point at cursorX.
    bool caught;
};
void PrintTo(const GravityCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from PointSnap.
class Gravity : public PointSnap, public ::testing::WithParamInterface<GravityCase> { };

// The reach is 6 device units: 6 world units at 100 %, 3 at 200 %. A point
// must lie nearer than the reach.
TEST_P(Gravity, TakesTheVertexOnlyWithinSixDeviceUnits)
{
    const GravityCase& c = GetParam();
    Zoom(c.zoom);
    Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } });
    CPoint3D point(c.cursorX, 0, 0);
    EXPECT_EQ(SnapGravity(view, point, FALSE), c.caught ? 1 : 0);
    ExpectAt(point, c.caught ? 100.0 : c.cursorX, 0.0);
}

// At 200 %, 2.9 world units are 5.8 device units and caught, while 3.5 are 7 and missed. Exactly 6
// at 100 % pins the comparison as strict.
INSTANTIATE_TEST_SUITE_P(Reach, Gravity,
    ::testing::Values(GravityCase { "at100_5_9_caught", 1.0, 105.9, true },
        GravityCase { "at100_6_5_missed", 1.0, 106.5, false },
        GravityCase { "at100_6_0_is_the_limit_and_missed", 1.0, 106.0, false },
        GravityCase { "at200_2_9_caught", 2.0, 102.9, true },
        GravityCase { "at200_3_5_missed", 2.0, 103.5, false }),
    [](const auto& info) { return std::string(info.param.name); });

// TRUE lifts the reach: (100, 0) is about 424 away and (0, 0) is 500, so the nearer one still
// wins.
TEST_F(PointSnap, GravityWithoutLimitTakesTheNearestVertexAnywhere)
{
    Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } });
    CPoint3D point(400, 300, 0);
    EXPECT_EQ(SnapGravity(view, point, TRUE), 1);
    ExpectAt(point, 100, 0);
}

TEST_F(PointSnap, GravityDuringMovePointSkipsThePointBeingMoved)
{
    Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 }, { 104, 3, 0 } });
    doc.SetCurrentCommand(10388);
    // Index 1 is the vertex (100, 0), only 1 unit from the cursor. With it skipped, (104, 3) is
    // next at about 4.2, still inside the reach of 6.
    doc.GetLastHitRecord()->index = 1;
    CPoint3D point(101, 0, 0);
    EXPECT_EQ(SnapGravity(view, point, FALSE), 1);
    ExpectAt(point, 104, 3);
}

TEST_F(PointSnap, GravityOnAnEmptyDrawingFindsNothing)
{
    CPoint3D point(1, 1, 0);
    EXPECT_EQ(SnapGravity(view, point, TRUE), 0);
    ExpectAt(point, 1, 1);
}

struct MidpointCase {
    const char* name;
    int type;
    std::vector<CPoint3D> points;
    CPoint3D cursor;
    int result;
    // The expected point; for a miss it repeats the cursor, since the snap must not move it.
    double x, y;
};
void PrintTo(const MidpointCase& c, std::ostream* os)
{
    *os << c.name;
}

class Midpoint : public PointSnap, public ::testing::WithParamInterface<MidpointCase> { };

TEST_P(Midpoint, MovesThePointToTheMiddleNearTheCursor)
{
    const MidpointCase& c = GetParam();
    Add(c.type, c.points);
    CPoint3D point = c.cursor;
    EXPECT_EQ(SnapMidpoint(view, point), c.result);
    ExpectAt(point, c.x, c.y);
}

// 100 times the cosine, and equally the sine, of 45 degrees: about 70.71.
const double kHalfRoot = 100.0 * std::sqrt(0.5);

// Arcs are given as centre, start and end and run counterclockwise, so 270 to 90 has its middle at
// 0 degrees. A circle has only centre and start, and its middle is half a turn on. In the last
// case the cursor is about 4 units from the arc itself but about 24 from its middle, so it is the
// distance to the middle that refuses it.
INSTANTIATE_TEST_SUITE_P(Kinds, Midpoint,
    ::testing::Values(MidpointCase { "segment", kLineType, { { 0, 0, 0 }, { 100, 0, 0 } },
                          { 47, 3, 0 }, 1, 50, 0 },
        MidpointCase { "arc_0_to_90_gives_45_degrees", kCircleArcType,
            { { 0, 0, 0 }, { 100, 0, 0 }, { 0, 100, 0 } }, { 72, 69, 0 }, 1, kHalfRoot, kHalfRoot },
        MidpointCase { "arc_270_to_90_passes_0_degrees", kCircleArcType,
            { { 0, 0, 0 }, { 0, -100, 0 }, { 0, 100, 0 } }, { 95, 4, 0 }, 1, 100, 0 },
        MidpointCase { "full_circle_gives_the_opposite_point", kCircleArcType,
            { { 0, 0, 0 }, { 100, 0, 0 } }, { -96, 5, 0 }, 1, -100, 0 },
        MidpointCase { "middle_too_far_from_the_cursor", kCircleArcType,
            { { 0, 0, 0 }, { 100, 0, 0 }, { 0, 100, 0 } }, { 50, 82, 0 }, 0, 50, 82 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointSnap, MidpointOnAnEmptyDrawingLeavesThePoint)
{
    CPoint3D point(5, 5, 0);
    EXPECT_EQ(SnapMidpoint(view, point), 0);
    ExpectAt(point, 5, 5);
}

// The second line ends at y = -10, so it must be extended by 10 to meet the first at (50, 0). The
// pick filter has to read 0 afterwards, or an entity would stay excluded from later picks.
TEST_F(PointSnap, IntersectOneFindsTheCrossingBeyondThePickedSegments)
{
    Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } });
    Add(kLineType, { { 50, -50, 0 }, { 50, -10, 0 } });
    CPoint3D point(45, -2, 0);
    EXPECT_EQ(SnapIntersection(view, point), 1);
    ExpectAt(point, 50, 0);
    EXPECT_EQ(doc.LockPickFilter()[0], 0);
}

TEST_F(PointSnap, IntersectOneTriesTheNextEntityWhenALineMissesACircle)
{
    Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } });
    // The circle's radius is 5, so its lowest point is y = 7 and the line at y = 0 misses it. It
    // is about 5 from the cursor against 21 for the vertical line, so it is tried first and must
    // be passed over to reach (20, 0).
    const int circle = Add(kCircleArcType, { { 40, 12, 0 }, { 45, 12, 0 } });
    Add(kLineType, { { 20, -50, 0 }, { 20, 50, 0 } });
    CPoint3D point(41, 2, 0);
    EXPECT_EQ(SnapIntersection(view, point), 1);
    ExpectAt(point, 20, 0);
    // The exclusion mark is gone again.
    EXPECT_EQ(doc.GetEntity(circle)->GetMark() & 8, 0);
}

// With nothing to cross, the pick filter must still be emptied, as after a success.
TEST_F(PointSnap, IntersectOneWithASingleEntityFindsNothing)
{
    Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } });
    CPoint3D point(45, -2, 0);
    EXPECT_EQ(SnapIntersection(view, point), 0);
    ExpectAt(point, 45, -2);
    EXPECT_EQ(doc.LockPickFilter()[0], 0);
}

TEST_F(PointSnap, IntersectTwoTakesOneEntityPerClick)
{
    Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } });
    Add(kLineType, { { 50, -50, 0 }, { 50, -10, 0 } });
    CPoint3D first(10, 1, 0);
    // 1 here means the pick was accepted; the point itself stays where it was clicked until the
    // second pick yields the crossing.
    EXPECT_EQ(SnapIntersectionTwoPicks(view, first), 1);
    ExpectAt(first, 10, 1);
    EXPECT_EQ(doc.LockPickFilter()[0], 1);
    // The second click is nearer the first line, which the list skips.
    CPoint3D second(48, -4, 0);
    // The first line is 4 away and the second about 6.3, so without the filter the first would be
    // picked again.
    EXPECT_EQ(SnapIntersectionTwoPicks(view, second), 1);
    ExpectAt(second, 50, 0);
    EXPECT_EQ(doc.LockPickFilter()[0], 0);
}

TEST_F(PointSnap, CentreOfGravityOfAClosedOutline)
{
    // The outline is closed by repeating its first corner. The plain average of the five points
    // would be (40, 24), so expecting (50, 30) tells the area's centre from a vertex average.
    Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 60, 0 }, { 0, 60, 0 }, { 0, 0, 0 } });
    CPoint3D near(53, 27, 0);
    EXPECT_EQ(SnapCenterOfGravity(view, near), 1);
    ExpectAt(near, 50, 30);
    // 10 units from the centre, against about 4.2 for the near point, which is too far to snap
    // although it lies inside the outline.
    CPoint3D far(60, 30, 0);
    EXPECT_EQ(SnapCenterOfGravity(view, far), 0);
    ExpectAt(far, 60, 30);
}

class GridSnap : public PointSnap {
protected:
    void SetUp() override
    {
        // The base setup comes first because the grid step is asked of the document alone yet
        // depends on the zoom, which it can only get from a view attached to it.
        PointSnap::SetUp();
        doc.SetDrawingUnit(100.0);
        // 10 by 10 pages at unit 100 make the paper 1000 units wide and high.
        doc.SetPageSize(10.0, 10.0);
        doc.SetShowGrid(TRUE);
        doc.SetCurrentCommand(10025); // Line: the idle Object Select Mode never snaps
    }
};

// Unit 100 at 100 %: step 12.5 (13 device units), limit 6.
TEST_F(GridSnap, AtFullSizeSnapsToTheNearestGridLineWithinTheLimit)
{
    EXPECT_EQ(GetGridSubdivisions(view), 8);
    EXPECT_DOUBLE_EQ(GetGridSnapStep(doc), 12.5);
    // 200 is 16 steps of 12.5 and 6 away, just on the limit and still caught; 212.5 is 6.5 away. y
    // = 50 is already 4 steps.
    CPoint3D point(206, 50, 0);
    EXPECT_EQ(SnapToGrid(doc, point), 1);
    ExpectAt(point, 200, 50);
}

TEST_F(GridSnap, AtDoubleSizeTheStepHalves)
{
    Zoom(2.0);
    EXPECT_EQ(GetGridSubdivisions(view), 16);
    EXPECT_DOUBLE_EQ(GetGridSnapStep(doc), 6.25);
    // The same cursor now goes the other way: 33 steps of 6.25 are 206.25, only 0.25 off.
    CPoint3D point(206, 50, 0);
    EXPECT_EQ(SnapToGrid(doc, point), 1);
    ExpectAt(point, 206.25, 50);
}

TEST_F(GridSnap, AtATenthTheStepDoublesUntilItIsThreeDeviceUnits)
{
    Zoom(0.1);
    // 12.5 is less than 3 / 0.1 = 30: 25, then 50.
    EXPECT_DOUBLE_EQ(GetGridSnapStep(doc), 50.0);
}

struct GridRefusal {
    const char* name;
    // Runs after the fixture's setup and changes one condition of a grid that would otherwise
    // snap; a plain function pointer is enough as the lambdas capture nothing.
    void (*prepare)(CKrdDoc&);
    CPoint3D point;
};
void PrintTo(const GridRefusal& c, std::ostream* os)
{
    *os << c.name;
}

class GridRefused : public GridSnap, public ::testing::WithParamInterface<GridRefusal> { };

TEST_P(GridRefused, LeavesThePointAlone)
{
    GetParam().prepare(doc);
    CPoint3D point = GetParam().point;
    EXPECT_EQ(SnapToGrid(doc, point), 0);
    ExpectAt(point, GetParam().point.x, GetParam().point.y);
}

// The first three cases use (206, 50), which snaps to 200 in the full-size test, so only the
// changed setting can refuse it. 1206 is likewise 6 from the multiple 1200 but beyond the paper's
// 1000. A point already on the grid returns 0 because nothing has to move.
INSTANTIATE_TEST_SUITE_P(Cases, GridRefused,
    ::testing::Values(GridRefusal { "object_select_mode",
                          [](CKrdDoc& d) { d.SetCurrentCommand(10000); }, { 206, 50, 0 } },
        GridRefusal {
            "zoom_window", [](CKrdDoc& d) { d.SetCurrentCommand(10080); }, { 206, 50, 0 } },
        GridRefusal { "grid_hidden", [](CKrdDoc& d) { d.SetShowGrid(FALSE); }, { 206, 50, 0 } },
        GridRefusal { "off_the_paper", [](CKrdDoc&) {}, { 1206, 50, 0 } },
        GridRefusal { "already_on_the_grid", [](CKrdDoc&) {}, { 200, 50, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
