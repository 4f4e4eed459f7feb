// Entity picking on a view with no window and the view's small snaps. The
// expected answers of the pick and inside tables were computed once with
// python3-shapely 1.8.5, apart from this code:
//   LineString.distance(Point) picks the nearer line and says whether it is
//   within the 3-pixel tolerance at zoom 1; shapely.ops.nearest_points gives
//   the point on it; Polygon.contains(Point) answers the inside test (a
//   point on the boundary is not contained).
#include "view/entity_pick.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "view/krd_view.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A document and one windowless view set so that world (0,0) falls on device (400, 300) and one
// world unit is one pixel. Distances in the tables below can therefore be read directly as pixels
// until a test calls Zoom.
class PickFixture {
protected:
    PickFixture()
    {
        view.ResetCamera();
        view.SetZoomFactor(1.0)->SetDeviceCenter(400.0, 300.0);
        view.SetViewTarget(CPoint3D(0, 0, 0));
        // The setters above only store their values for the mapping. The transform is computed
        // from them here, so this call has to come after all of them.
        view.UpdateViewTransform();
        doc.SetActiveView(&view);
    }
    // Reads the id the document will hand out next, then adds the entity, so a test can compare a
    // pick's answer with the returned id. The result of AddEntity is not looked at; tests that
    // depend on an unusual kind being accepted ask GetEntity afterwards.
    int Add(int type, std::vector<CPoint3D> points)
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        return id;
    }
    // Changes the scale alone; the device centre and the target keep the constructor's values.
    // Without the second call the picks would still measure with the old scale.
    void Zoom(double zoom)
    {
        view.SetZoomFactor(zoom);
        view.UpdateViewTransform();
    }

    // Has to stay declared before the view: the view is built with its address, and members are
    // destroyed in reverse order, so the document outlives the view.
    CKrdDoc doc;
    CKrdView view { &doc };
};

// Line A: (0,0)-(100,0)-(100,50); line B: the closed square (200,0)-(260,60).
struct PickCase {
    const char* name;
    CPoint3D at;
    char line; // 'A', 'B' or 0 for a miss
    // Read only for a hit; rows that miss leave it empty.
    CPoint3D nearest;
};
// GoogleTest finds this by the type's namespace and prints the case's name in a failure instead of
// its raw bytes.
void PrintTo(const PickCase& c, std::ostream* os)
{
    *os << c.name;
}

// The near misses fix the 3-pixel limit and show that only outlines count. (102,53) is 3.61 from
// the end (100,50), so it misses; (199,-1.5) is 1.80 from the corner (200,0), so it hits and lands
// on the corner itself. (230,30) lies 30 from every side of the square and misses although the
// square surrounds it.
const PickCase kPickCases[] = {
    { "AboveFirstSegment", { 50, 2, 0 }, 'A', { 50, 0, 0 } },
    { "BelowFirstSegment", { 50, -2.5, 0 }, 'A', { 50, 0, 0 } },
    { "RightOfSecondSegment", { 101.5, 25, 0 }, 'A', { 100, 25, 0 } },
    { "InsideTheBend", { 98, 49, 0 }, 'A', { 100, 49, 0 } },
    { "PastTheEndBeyondTolerance", { 102, 53, 0 }, 0, {} },
    { "SquareBottom", { 230, 1, 0 }, 'B', { 230, 0, 0 } },
    { "SquareRight", { 262, 30, 0 }, 'B', { 260, 30, 0 } },
    { "SquareTop", { 230, 58.5, 0 }, 'B', { 230, 60, 0 } },
    { "SquareMiddle", { 230, 30, 0 }, 0, {} },
    { "FourAway", { 50, 4, 0 }, 0, {} },
    { "Between", { 150, 10, 0 }, 0, {} },
    { "NearTheCorner", { 199, -1.5, 0 }, 'B', { 200, 0, 0 } },
};

class PickTable : public PickFixture, public ::testing::TestWithParam<PickCase> { };

// Both lines are present in every case, so a hit also proves the choice between them. The free
// PickEntity returns 1 or 0 and gives the id through a pointer, while the view's own PickEntity
// returns the id itself, or 0 for a miss.
TEST_P(PickTable, FindsTheNearestLineAndThePointOnIt)
{
    const int a = Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 50, 0 } });
    const int b = Add(
        kLineType, { { 200, 0, 0 }, { 260, 0, 0 }, { 260, 60, 0 }, { 200, 60, 0 }, { 200, 0, 0 } });
    const PickCase& c = GetParam();
    // The array is both input and output: p[0] carries the position in and comes back as the
    // nearest point on the entity. The other two places are for the ends of the segment that was
    // hit.
    CPoint3D p[3] = { c.at, c.at, c.at };
    // Starting values that no expected answer uses, so the -1 after a miss must have been written
    // by the pick.
    int id = 99, segment = 99, extra = 7;
    const int found = PickEntity(&view, p, &id, &segment, &extra, 0, 0.0, nullptr, -1);
    if (!c.line) {
        EXPECT_EQ(found, 0);
        EXPECT_EQ(id, -1);
        EXPECT_EQ(view.PickEntity(c.at, nullptr, 0, 0.0), 0);
        return;
    }
    ASSERT_EQ(found, 1);
    EXPECT_EQ(id, c.line == 'A' ? a : b);
    EXPECT_NEAR(p[0].x, c.nearest.x, 1e-9);
    EXPECT_NEAR(p[0].y, c.nearest.y, 1e-9);
    // The previews ask the view the same question.
    EXPECT_EQ(view.PickEntity(c.at, nullptr, 0, 0.0), id);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Shapely, PickTable, ::testing::ValuesIn(kPickCases),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

class Picking : public PickFixture, public ::testing::Test { };

// A tolerance of 0.0 stands for the default 3 pixels, which at zoom 2 is 3 / 2 = 1.5 units. A
// point 1.4 units off is 2.8 pixels away and hits; 1.6 units is 3.2 pixels and misses.
TEST_F(Picking, ZeroToleranceAtDoubleZoomReachesOneAndAHalfUnits)
{
    Zoom(2.0);
    const int line = Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } });
    for (const auto& [y, hits] : { std::pair { 1.4, true }, std::pair { 1.6, false } }) {
        CPoint3D p[3] = { { 40, y, 0 }, {}, {} };
        int id = 0, segment = 0, extra = 0;
        EXPECT_EQ(PickEntity(&view, p, &id, &segment, &extra, 0, 0.0, nullptr, -1), hits ? 1 : 0)
            << y;
        EXPECT_EQ(id, hits ? line : -1) << y;
    }
}

// The point (10,2) is exactly 2 from both segment 0 and segment 1, which meet at (10,0), and the
// lower index wins. With kPickSegmentEnds, p[1] and p[2] receive that segment's start and end,
// here x 0 and 10.
TEST_F(Picking, SegmentEndsComeWithTheHitAndTiesGoToTheLowerSegment)
{
    Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 }, { 20, 0, 0 }, { 20, 10, 0 } });
    CPoint3D p[3] = { { 10, 2, 0 }, {}, {} };
    int id = 0, segment = 0, extra = 0;
    ASSERT_EQ(PickEntity(&view, p, &id, &segment, &extra, kPickSegmentEnds, 0.0, nullptr, -1), 1);
    EXPECT_EQ(segment, 0);
    EXPECT_DOUBLE_EQ(p[0].x, 10.0);
    EXPECT_DOUBLE_EQ(p[0].y, 0.0);
    EXPECT_DOUBLE_EQ(p[1].x, 0.0);
    EXPECT_DOUBLE_EQ(p[2].x, 10.0);

    // One unit to the right of the last segment, (20,0) to (20,10), so the index counts from 0 and
    // the ends differ in y only.
    CPoint3D q[3] = { { 21, 5, 0 }, {}, {} };
    ASSERT_EQ(PickEntity(&view, q, &id, &segment, &extra, kPickSegmentEnds, 0.0, nullptr, -1), 1);
    EXPECT_EQ(segment, 2);
    EXPECT_DOUBLE_EQ(q[1].y, 0.0);
    EXPECT_DOUBLE_EQ(q[2].y, 10.0);
}

// The line is 1 unit away, well inside the tolerance, so the first refusal can come only from the
// kind flag. A refused kind is reported like any other miss, with id -1.
TEST_F(Picking, TheKindFilterRefusesOtherKinds)
{
    const int line = Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } });
    CPoint3D p[3] = { { 50, 1, 0 }, {}, {} };
    int id = 0, segment = 0, extra = 0;
    EXPECT_EQ(PickEntity(&view, p, &id, &segment, &extra, kPickCircles, 0.0, nullptr, -1), 0);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(PickEntity(&view, p, &id, &segment, &extra, kPickLines, 0.0, nullptr, -1), 1);
    EXPECT_EQ(id, line);
}

TEST_F(Picking, ACircleIsPickedOnItsDrawnOutline)
{
    const int circle = Add(kCircleArcType, { { 0, 0, 0 }, { 30, 0, 0 }, { 30, 0, 0 } });
    // Far from the defining points, on the circle's left side.
    CPoint3D p[3] = { { -31, 0, 0 }, {}, {} };
    int id = 0, segment = 0, extra = 0;
    ASSERT_EQ(PickEntity(&view, p, &id, &segment, &extra, 0, 0.0, nullptr, -1), 1);
    EXPECT_EQ(id, circle);
    // A wider margin than for straight lines, because the point is taken from the outline as drawn
    // and need not lie exactly on the ideal circle of radius 30.
    EXPECT_NEAR(p[0].x, -30.0, 0.5);
    // The centre is not on the outline.
    CPoint3D centre[3] = { { 0, 0, 0 }, {}, {} };
    EXPECT_EQ(PickEntity(&view, centre, &id, &segment, &extra, 0, 0.0, nullptr, -1), 0);
}

// At (50,0.5) the first line is 0.5 away and the second, at y 2, is 1.5 away. Both are in reach,
// so the second can win only when the first is passed over.
TEST_F(Picking, AnEntityInTheIntersectionListIsNeverPicked)
{
    const int near = Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 50, 0 } });
    const int far = Add(kLineType, { { 0, 2, 0 }, { 100, 2, 0 } });
    // A pick appends its pair to the list.
    CPoint3D p[3] = { { 50, 0.5, 0 }, {}, {} };
    int id = 0, segment = 0, extra = 0;
    ASSERT_EQ(PickEntity(&view, p, &id, &segment, &extra, kPickAppendToList, 0.0, nullptr, -1), 1);
    EXPECT_EQ(id, near);
    ASSERT_EQ(doc.GetPickFilterCount(), 1);
    // Listed by its other segment: still skipped, the line behind is found.
    doc.ClearPickFilter();
    // The pick at this point would hit segment 0, but the pair names segment 1. The line is
    // skipped all the same, so the list is matched by entity id and not by segment.
    doc.AppendPickFilter(near, 1);
    CPoint3D q[3] = { { 50, 0.5, 0 }, {}, {} };
    ASSERT_EQ(PickEntity(&view, q, &id, &segment, &extra, kPickSkipListed, 0.0, nullptr, -1), 1);
    EXPECT_EQ(id, far);
}

// The ids 100 to 108 belong to no entity: the list keeps whatever pairs it is given. ReadPickList
// returns them in the order they were appended, so the ninth is id 108 with segment 8.
TEST_F(Picking, TheIntersectionListGrowsPastFourPairs)
{
    for (int i = 0; i < 9; ++i)
        doc.AppendPickFilter(100 + i, i);
    ASSERT_EQ(doc.GetPickFilterCount(), 9);
    const PickList list = ReadPickList(doc);
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[8].id, 108);
    EXPECT_EQ(list[8].segment, 8);
}

TEST_F(Picking, AGroupedKindWithNoTextArtBelowFailsAtIdZero)
{
    // A grouped line with nothing beneath it: the search for the Text Art
    // object stops at id 0 and the pick fails.
    const int grouped = Add(kLineType + kGroupedTypeOffset, { { 0, 0, 0 }, { 100, 0, 0 } });
    // If the document had refused the grouped kind or stored it as a plain line, the failed pick
    // below would prove nothing about groups.
    ASSERT_NE(doc.GetEntity(grouped), nullptr);
    ASSERT_EQ(doc.GetEntity(grouped)->GetTypeCode(), kLineType + kGroupedTypeOffset);
    CPoint3D p[3] = { { 50, 1, 0 }, {}, {} };
    int id = 0, segment = 0, extra = 0;
    EXPECT_EQ(PickEntity(&view, p, &id, &segment, &extra, 0, 0.0, nullptr, -1), 0);
    EXPECT_EQ(id, -1);
    // Asked for groups, the grouped line itself is the answer.
    const char groups[] = { '+', 0 };
    CPoint3D q[3] = { { 50, 1, 0 }, {}, {} };
    // With kPickKindString the accepted kinds come from the zero-terminated string in the second
    // last argument; '+' there lets grouped kinds through as themselves.
    EXPECT_EQ(PickEntity(&view, q, &id, &segment, &extra, kPickKindString, 0.0, groups, -1), 1);
    EXPECT_EQ(id, grouped);
}

TEST_F(Picking, AnEmptyDrawingPicksNothing)
{
    CPoint3D p[3] = { { 0, 0, 0 }, {}, {} };
    int id = 0, segment = 0, extra = 0;
    EXPECT_EQ(PickEntity(&view, p, &id, &segment, &extra, 0, 0.0, nullptr, -1), 0);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(view.PickEntity(p[0], nullptr, 0, 0.0), 0);
}

// For such a kind the hit concerns the entity as a whole: no segment is named, so segment is -1,
// and the position is not pulled onto an edge. The y of 1 would otherwise have become 0, on the
// bottom side.
TEST_F(Picking, AWholeEntityKindIsHitWithoutMovingThePoint)
{
    constexpr int kWholeKind = 32;
    const int id = Add(kWholeKind, { { 0, 0, 0 }, { 40, 0, 0 }, { 40, 40, 0 }, { 0, 40, 0 } });
    ASSERT_EQ(doc.GetEntity(id)->GetTypeCode(), kWholeKind);
    CPoint3D p[3] = { { 20, 1, 0 }, {}, {} };
    int picked = 0, segment = 0, extra = 0;
    ASSERT_EQ(PickEntity(&view, p, &picked, &segment, &extra, 0, 0.0, nullptr, -1), 1);
    EXPECT_EQ(picked, id);
    EXPECT_EQ(segment, -1);
    EXPECT_DOUBLE_EQ(p[0].y, 1.0);
}

// From (9,1) the three points are about 9.06, 1.41 and 11.05 away. Had the search moved its origin
// to (0,0) after taking the first, (10,0) would seem 10 away, more than 9.06, and would lose.
TEST_F(Picking, TheNearestKeyPointSkipsThePointMovePointDrags)
{
    const int id = Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 }, { 20, 0, 0 } });
    CEntity& line = *doc.GetEntity(id);
    // Measured from the cursor: the first key point taken is no new origin.
    CPoint3D p { 9, 1, 0 };
    double best = 100.0;
    ASSERT_EQ(NearestEntityKeyPoint(&view, line, &p, &best), 1);
    EXPECT_DOUBLE_EQ(p.x, 10.0);
    // Nothing nearer than the best so far: the point stays.
    CPoint3D q { 9, 1, 0 };
    // The best distance is also the limit on entry. The closest point is 1.41 away, more than 0.5,
    // so the function returns 0.
    double tight = 0.5;
    EXPECT_EQ(NearestEntityKeyPoint(&view, line, &q, &tight), 0);
    EXPECT_DOUBLE_EQ(q.x, 9.0);
    // While Move Point runs, the point it moves is no key point.
    doc.SetCurrentCommand(10388);
    // Index 1 is the point (10,0), counted from 0. With it left out, (0,0) at 9.06 beats (20,0) at
    // 11.05.
    doc.GetLastHitRecord()->index = 1;
    CPoint3D r { 9, 1, 0 };
    double wide = 100.0;
    ASSERT_EQ(NearestEntityKeyPoint(&view, line, &r, &wide), 1);
    EXPECT_DOUBLE_EQ(r.x, 0.0);
}

// The flag changes only how the hit is numbered. With kPickCurveSpans the segment counts spans
// between defining points, so 2 is the third to the fourth; without it the count runs over the
// many short pieces of the drawn curve and is higher. The nearest point is the same both ways.
TEST_F(Picking, ACurveReportsTheSpanBetweenItsDefiningPoints)
{
    const int curve = Add(kCurveType, { { 0, 0, 0 }, { 10, 10, 0 }, { 20, 0, 0 }, { 30, 10, 0 } });
    // In the last span, between the third and fourth defining points.
    const CPoint3D at { 25, 5, 0 };
    CPoint3D p[3] = { at, {}, {} };
    int id = 0, segment = 0, extra = 0;
    // An explicit tolerance of 20 replaces the default, so the hit does not hang on how closely
    // the drawn curve passes the point.
    ASSERT_EQ(PickEntity(&view, p, &id, &segment, &extra, kPickCurveSpans, 20.0, nullptr, -1), 1);
    EXPECT_EQ(id, curve);
    EXPECT_EQ(segment, 2);
    // Without the flag the segment is that of the drawn polyline.
    CPoint3D q[3] = { at, {}, {} };
    ASSERT_EQ(PickEntity(&view, q, &id, &segment, &extra, 0, 20.0, nullptr, -1), 1);
    EXPECT_GT(segment, 2);
    EXPECT_NEAR(q[0].x, p[0].x, 1e-9);
    EXPECT_NEAR(q[0].y, p[0].y, 1e-9);
}

// The order of adding matters: hatch first, then the line, and the text last, so that it lies on
// top. The point (50,51) is only 1 from the line but 29 from the nearest side of the text box, far
// beyond the 3-pixel tolerance.
TEST_F(Picking, InsideATextBoxOnlyAFilledShapeBeneathIsFound)
{
    const int hatch = Add(kHatchType,
        { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 100, 0 }, { 0, 100, 0 }, { 0, 0, 0 }, { 7, 7, 0 } });
    Add(kLineType, { { 0, 50, 0 }, { 100, 50, 0 } });
    const int textId = doc.GetNextEntityID();
    CPoint3D box[2] = { { 20, 20, 0 }, { 80, 80, 0 } };
    doc.AddEntity(kTextType, box, 2, "Tessaly");
    CEntity* text = doc.GetEntity(textId);
    ASSERT_NE(text, nullptr);
    // A precondition for both picks: the text box can only hide the line if its extents really
    // hold the point.
    ASSERT_TRUE(text->ExtentsContainPoint(50, 51, 0.0));
    // On the line, deep inside the text box: the box is the candidate and
    // fails the tolerance; the line beneath is not tried.
    CPoint3D p[3] = { { 50, 51, 0 }, {}, {} };
    int id = 0, segment = 0, extra = 0;
    EXPECT_EQ(PickEntity(&view, p, &id, &segment, &extra, 0, 0.0, nullptr, -1), 0);
    EXPECT_EQ(id, -1);
    // With the fallback the hatch that holds the point is found.
    CPoint3D q[3] = { { 50, 51, 0 }, {}, {} };
    ASSERT_EQ(PickEntity(&view, q, &id, &segment, &extra, kPickInsideFills, 0.0, nullptr, -1), 1);
    EXPECT_EQ(id, hatch);
}

// The concave pentagon (0,0) (10,0) (10,10) (5,4) (0,10).
struct InsideCase {
    double x, y;
    int inside;
};
void PrintTo(const InsideCase& c, std::ostream* os)
{
    *os << c.x << "," << c.y;
}

// The notch decides most rows. Its right side runs from (5,4) to (10,10), so at x 7 it stands at 4
// + 2 * 1.2 = 6.4 and (7,5) is inside, while at x 9 it stands at 8.8 and (9,9) is outside. At x 5
// the border is y 4, between the rows 3.9 and 5.
const InsideCase kInsideCases[] = { { 1, 1, 1 }, { 5, 5, 0 }, { 5, 3.9, 1 }, { 9, 9, 0 },
    { 1, 9, 0 }, { -1, 5, 0 }, { 5, -0.5, 0 }, { 7, 5, 1 }, { 3, 5, 1 }, { 9.99, 5, 1 },
    // On an edge: outside.
    { 5, 0, 0 } };

class InsideTable : public PickFixture, public ::testing::TestWithParam<InsideCase> { };

TEST_P(InsideTable, AgreesWithShapely)
{
    // The first point is not repeated at the end, so IsPointInsidePolygon has to join (0,10) back
    // to (0,0) by itself.
    const CPoint3D pentagon[]
        = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 5, 4, 0 }, { 0, 10, 0 } };
    const InsideCase& c = GetParam();
    EXPECT_EQ(IsPointInsidePolygon(&view, pentagon, 5, c.x, c.y), c.inside);
}

INSTANTIATE_TEST_SUITE_P(Shapely, InsideTable, ::testing::ValuesIn(kInsideCases),
    [](const ::testing::TestParamInfo<InsideCase>& info) {
        // Named by index because coordinates such as -0.5 hold characters that a test name may not
        // contain.
        return "Case" + std::to_string(info.index);
    });

// The best distance goes in as a limit and comes out as the result. The point is 3 from the line:
// a limit of 1.0 gives -1 and changes nothing, while a negative value means no limit yet, so
// segment 0 is taken, best becomes 3.0 and the output moves to (5,0).
TEST_F(Picking, NearestPolylineSegmentLeavesTheOutputAloneWhenNothingIsNearer)
{
    const CPoint3D line[] = { { 0, 0, 0 }, { 10, 0, 0 } };
    CPoint3D out[1] = { { 7, 7, 7 } };
    double best = 1.0;
    EXPECT_EQ(NearestPolylineSegment(&view, line, 2, { 5, 3, 0 }, out, &best, 0, nullptr, 1), -1);
    EXPECT_DOUBLE_EQ(out[0].x, 7.0);
    EXPECT_DOUBLE_EQ(best, 1.0);
    best = -1.0;
    EXPECT_EQ(NearestPolylineSegment(&view, line, 2, { 5, 3, 0 }, out, &best, 0, nullptr, 1), 0);
    EXPECT_DOUBLE_EQ(best, 3.0);
    EXPECT_DOUBLE_EQ(out[0].x, 5.0);
}

// The view's snaps.
class ViewSnaps : public PickFixture, public ::testing::Test { };

TEST_F(ViewSnaps, CornersBehindTheMovementAreExcluded)
{
    struct Row {
        int horizontal;
        double stepX;
        int vertical;
        double stepY;
        int excluded[4];
    };
    // A zero step is not treated alike on the two axes. Horizontally it counts with the positive
    // steps and excludes corners 0 and 3; vertically it counts with the negative side and excludes
    // 2 and 3, where a positive step excludes 0 and 1. With neither direction set, no corner is
    // excluded.
    const Row rows[] = {
        { 1, 2.0, 0, 0.0, { 1, 0, 0, 1 } },
        { 1, 0.0, 0, 0.0, { 1, 0, 0, 1 } },
        { 1, -2.0, 0, 0.0, { 0, 1, 1, 0 } },
        { 0, 0.0, 1, 3.0, { 1, 1, 0, 0 } },
        { 0, 0.0, 1, 0.0, { 0, 0, 1, 1 } },
        { 0, 0.0, 0, 0.0, { 0, 0, 0, 0 } },
    };
    for (const Row& r : rows) {
        view.SetDragDirection(r.horizontal, r.stepX, r.vertical, r.stepY);
        for (int corner = 0; corner < 4; ++corner)
            EXPECT_EQ(view.IsCornerInDragDirection(corner) != 0, r.excluded[corner] != 0)
                << r.horizontal << " " << r.stepX << " " << r.vertical << " " << r.stepY
                << " corner " << corner;
    }
}

// Distances are measured from the first argument, (10,0). The current point is 10 away; a snap at
// (-5,0) is 15 away and leaves the pending command alone, while one at (9,0) is 1 away and sets
// it. The return value is 1 in both cases, so only the pending command tells them apart.
TEST_F(ViewSnaps, ASnapFartherThanTheCurrentPointKeepsThePendingCommand)
{
    view.SetCurrentPoint(CPoint3D(0, 0, 0));
    const WORD before = view.GetPendingCommand();
    EXPECT_EQ(view.AcceptSmartMouseSnap(CPoint3D(10, 0, 0), CPoint3D(-5, 0, 0)), 1);
    EXPECT_EQ(view.GetPendingCommand(), before);
    EXPECT_EQ(view.AcceptSmartMouseSnap(CPoint3D(10, 0, 0), CPoint3D(9, 0, 0)), 1);
    EXPECT_EQ(view.GetPendingCommand(), 1024);
}

// The second argument says whether to move the point. With 0 the call only reports that an edge is
// in reach and y stays 3; with 1 the point is put on the edge. The middle, 50 from every side,
// gives 0 and stays where it was even when moving is asked for.
TEST_F(ViewSnaps, TheEdgeSnapMovesOntoTheNearestOutline)
{
    Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 100, 0 }, { 0, 100, 0 }, { 0, 0, 0 } });
    CPoint3D near { 50, 3, 0 };
    EXPECT_EQ(view.SnapToEntityEdge(near, 0), 1);
    EXPECT_DOUBLE_EQ(near.y, 3.0);
    EXPECT_EQ(view.SnapToEntityEdge(near, 1), 1);
    EXPECT_NEAR(near.x, 50.0, 1e-9);
    EXPECT_NEAR(near.y, 0.0, 1e-9);
    CPoint3D middle { 50, 50, 0 };
    EXPECT_EQ(view.SnapToEntityEdge(middle, 1), 0);
    EXPECT_DOUBLE_EQ(middle.x, 50.0);
}

// The box centre is (50,50). An offset of 3 on both axes is caught and one of 7 on a single axis
// is not, and a failed snap leaves the point unchanged.
TEST_F(ViewSnaps, TheCentreSnapCatchesOnlyNearTheBoxCentre)
{
    Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 100, 0 }, { 0, 100, 0 }, { 0, 0, 0 } });
    CPoint3D close { 53, 47, 0 };
    ASSERT_EQ(view.SnapToEntityCenter(close), 1);
    EXPECT_NEAR(close.x, 50.0, 1.0);
    EXPECT_NEAR(close.y, 50.0, 1.0);
    CPoint3D far { 57, 50, 0 };
    EXPECT_EQ(view.SnapToEntityCenter(far), 0);
    EXPECT_DOUBLE_EQ(far.x, 57.0);
}

TEST_F(ViewSnaps, TheReferenceHandleCatchesWithinFiveAndTheFrameHandlesWithinFour)
{
    const int id = Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 } });
    // A reference to the document's own record, so writing count and the point here places the
    // reference handle directly.
    CHandleRecord& handles = *doc.GetHandlePoints();
    handles.count = 1;
    handles.points[0] = CPoint3D(100, 100, 0);
    CPoint3D unselected { 105, 100, 0 };
    // Only 5 away and so within reach, yet refused: handles catch nothing while the selection is
    // empty.
    EXPECT_EQ(view.SnapToSelectionHandle(unselected), 0);
    doc.UpdateSelectionList(id, 1);
    ASSERT_TRUE(doc.HasSelection());

    // The reach is measured on each axis separately: 5 across and 5 down is 7.07 in a straight
    // line and still snaps, while 6 on one axis alone does not.
    CPoint3D five { 105, 95, 0 };
    ASSERT_EQ(view.SnapToSelectionHandle(five), 1);
    EXPECT_NEAR(five.x, 100.0, 1e-9);
    EXPECT_NEAR(five.y, 100.0, 1e-9);
    CPoint3D six { 106, 100, 0 };
    EXPECT_EQ(view.SnapToSelectionHandle(six), 0);
    EXPECT_DOUBLE_EQ(six.x, 106.0);

    // A view with no window has its frame handles at the device origin.
    const CPoint3D origin = view.DeviceToWorldPoint(CPoint3D(0, 0, 0));
    // Again by axis, now in device pixels: (4,4) snaps and (5,0) does not. The device origin is
    // world (-400,300), far from the reference handle at (100,100), so that handle cannot be what
    // catches here.
    CPoint3D four = view.DeviceToWorldPoint(CPoint3D(4, 4, 0));
    ASSERT_EQ(view.SnapToSelectionHandle(four), 1);
    EXPECT_NEAR(four.x, origin.x, 1e-9);
    EXPECT_NEAR(four.y, origin.y, 1e-9);
    CPoint3D beyond = view.DeviceToWorldPoint(CPoint3D(5, 0, 0));
    EXPECT_EQ(view.SnapToSelectionHandle(beyond), 0);
}

} // namespace
