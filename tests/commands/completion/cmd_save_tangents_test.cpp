// Tangent lines, tangent circles and perpendiculars: the workers' results on
// drawings of lines and circles picked as the view picks them, the reasons of
// their refusals, the pick kept in the running command's pick slots, and the
// drawing left as it was by every worker. The expected values were worked out
// apart (sympy) and are recorded here.
#include "commands/completion/cmd_save_rows.h"
#include "commands/completion/krd_cmd_save.h"

#include "../../support/test_app_context.h"
#include "../../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "view/entity_pick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A view that picks on the outlines as the drawing window draws them.
class PickingView : public TestViewPort {
public:
    int PickEntityAsDrawn(CPoint3D* point, int* id, int* segment, int* extra, int flags,
        double tolerance, const char* kinds, int onlyId) override
    {
        return ::PickEntity(this, point, id, segment, extra, flags, tolerance, kinds, onlyId) ? 1
                                                                                              : 0;
    }
    BOOL MeasureEntityOutline(CEntity& entity, const CPoint3D& point, double* distance) override
    {
        CPoint3D at[3] = { point, point, point };
        double best = -1.0;
        if (!::HitTestEntity(this, entity, 0, at, &best, 0.0, nullptr, nullptr, nullptr))
            best = -1.0;
        *distance = best;
        return TRUE;
    }
};

struct Drawing {
    Drawing()
    {
        view.document = &doc;
        doc.SetActiveView(view.handle());
    }
    int Line(CPoint3D a, CPoint3D b)
    {
        CPoint3D points[2] = { a, b };
        const int id = doc.GetNextEntityID();
        doc.AddEntity(kLineType, points, 2, "");
        return id;
    }
    int Circle(double x, double y, double r)
    {
        std::vector<CPoint3D> points { { x, y, 0 }, { x + r, y, 0 } };
        const int id = doc.GetNextEntityID();
        CKrdCmdSave(&doc).SaveCircleArc(10030, points, 2, 1);
        return id;
    }
    // The counter-clockwise arc about (x, y) from angle `from` to `to`
    // (degrees).
    int Arc(double x, double y, double r, double from, double to)
    {
        const double k = 3.14159265358979 / 180.0;
        std::vector<CPoint3D> points { { x, y, 0 },
            { x + r * std::cos(from * k), y + r * std::sin(from * k), 0 },
            { x + r * std::cos(to * k), y + r * std::sin(to * k), 0 } };
        const int id = doc.GetNextEntityID();
        CKrdCmdSave(&doc).SaveCircleArc(10220, points, 3, 1);
        return id;
    }

    TestAppContext app;
    PickingView view;
    CKrdDoc doc;
};

// What a worker is given and what it must answer.
struct WorkerCase {
    std::string name;
    WORD command;
    std::function<void(Drawing&)> draw;
    std::vector<CPoint3D> points;
    // Empty: the worker refuses.
    std::vector<CPoint3D> expected;
    int reason = 0; // the failure reason recorded, 0 for none
    double radius = 0.0; // for the circles: the expected radius, 0 not checked
};

void PrintTo(const WorkerCase& c, std::ostream* os)
{
    *os << c.name;
}

int RunWorker(Drawing& d, WORD command, std::vector<CPoint3D>& points)
{
    CKrdCmdSave save(&d.doc);
    const int count = int(points.size());
    points.resize(points.size() + 8);
    switch (command) {
    case 10295:
        return save.ComputeTangentToCircle(points, count);
    case 10296:
        return save.ComputeTangentFromCircle(points, count);
    case 10297:
        return save.ComputeTangentBetweenCircles(points, count);
    case 10201:
        return save.ComputeCircleTangentToTwo(points, count);
    case 10202:
        return save.ComputeCircleTangentToThree(points, count);
    case 10203:
        return save.ComputePerpendicularTo(points, count);
    case 10204:
        return save.ComputePerpendicularFrom(points, count);
    default:
        return -1;
    }
}

class WorkerTest : public testing::TestWithParam<WorkerCase> { };

TEST_P(WorkerTest, AnswersTheConstructionAndLeavesTheDrawingAlone)
{
    const WorkerCase& c = GetParam();
    Drawing d;
    d.app.SetTangentCircleRadius(1.0);
    d.app.SetPerpendicularLength(5.0);
    c.draw(d);
    d.doc.PushCommandRecord(c.command, 0);
    const int next = d.doc.GetNextEntityID();
    const BOOL modified = d.doc.IsModified();
    const std::size_t journal = d.doc.GetChangedEntityIDs().size();
    d.app.SetCommandErrorId(0);

    std::vector<CPoint3D> points = c.points;
    const int made = RunWorker(d, c.command, points);

    EXPECT_EQ(d.doc.GetNextEntityID(), next);
    EXPECT_EQ(d.doc.IsModified(), modified);
    EXPECT_EQ(d.doc.GetChangedEntityIDs().size(), journal);
    EXPECT_EQ(d.app.GetCommandErrorId(), c.reason);
    if (c.expected.empty()) {
        EXPECT_EQ(made, 0);
        return;
    }
    ASSERT_EQ(made, 1);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_NEAR(points[i].x, c.expected[i].x, 1e-4) << "point " << i;
        EXPECT_NEAR(points[i].y, c.expected[i].y, 1e-4) << "point " << i;
        EXPECT_TRUE(std::isfinite(points[i].x) && std::isfinite(points[i].y));
    }
    if (c.radius > 0.0) {
        EXPECT_NEAR(
            std::hypot(points[1].x - points[0].x, points[1].y - points[0].y), c.radius, 1e-4);
    }
}

void CircleR5(Drawing& d)
{
    d.Circle(0, 0, 5);
}

void Axes(Drawing& d)
{
    d.Line({ -30, 0, 0 }, { 30, 0, 0 });
    d.Line({ 0, -30, 0 }, { 0, 30, 0 });
}

void Triangle(Drawing& d)
{
    d.Line({ -20, 0, 0 }, { 20, 0, 0 });
    d.Line({ 0, -20, 0 }, { 0, 20, 0 });
    d.Line({ -8, 9, 0 }, { 12, -6, 0 }); // 3x + 4y = 12
}

const double kH = 4.330127018922194; // sqrt(18.75)
const double kS = 3.5355339059327378; // 5 / sqrt(2)

const WorkerCase kWorkerCases[] = {
    // Tangent to a Circle: the pick chooses the tangent point.
    { "TangentToCircleBelow", 10295, CircleR5, { { 10, 0, 0 }, { 0, -5, 0 } },
        { { 10, 0, 0 }, { 2.5, -kH, 0 } } },
    { "TangentToCircleAbove", 10295, CircleR5, { { 10, 0, 0 }, { 0, 5, 0 } },
        { { 10, 0, 0 }, { 2.5, kH, 0 } } },
    { "TangentToCircleFromInside", 10295, CircleR5, { { 1, 0, 0 }, { 0, 5, 0 } }, {} },
    { "TangentToCircleFromTheRim", 10295, CircleR5, { { 5, 0, 0 }, { 0, 5, 0 } }, {} },
    { "TangentToCircleNothingPicked", 10295, CircleR5, { { 10, 0, 0 }, { 60, 60, 0 } }, {}, 64369 },
    // The arc from 0 to 90 degrees; from (0, 7.0711) the tangents touch at 45
    // and 135 degrees, and the pick chooses the one at 135: off the arc.
    { "TangentToArcOffTheArc", 10295, [](Drawing& d) { d.Arc(0, 0, 5, 0, 90); },
        { { 0, 7.0710678118654755, 0 }, { -3.5355, 3.5355, 0 } }, {} },
    { "TangentToArcOnTheArc", 10295, [](Drawing& d) { d.Arc(0, 0, 5, 0, 90); },
        { { 0, 7.0710678118654755, 0 }, { 3.5355, 3.5355, 0 } },
        { { 0, 7.0710678118654755, 0 }, { kS, kS, 0 } } },
    // Tangent from a Circle: the pick moves onto the circle.
    { "TangentFromCircle", 10296, CircleR5, { { 0, 7, 0 }, { 10, 20, 0 } },
        { { 0, 5, 0 }, { 10, 5, 0 } } },
    { "TangentFromCircleEndInside", 10296, CircleR5, { { 0, 7, 0 }, { 1, 1, 0 } }, {} },
    { "TangentFromCircleNothingPicked", 10296, CircleR5, { { 60, 60, 0 }, { 10, 20, 0 } }, {},
        64369 },
    // Tangent between Circles: clicks near the tops give the upper outer
    // tangent (touching at (-0.1, 0.99499) and (9.8, 1.98997)).
    { "TangentBetweenCirclesUpperOuter", 10297,
        [](Drawing& d) {
            d.Circle(0, 0, 1);
            d.Circle(10, 0, 2);
        },
        { { 0, 1.2, 0 }, { 10, 2.3, 0 } },
        { { -0.1, 0.99498743710662, 0 }, { 9.8, 1.98997487421324, 0 } } },
    { "TangentBetweenCirclesLowerCrossing", 10297,
        [](Drawing& d) {
            d.Circle(0, 0, 1);
            d.Circle(10, 0, 2);
        },
        // The crossing tangent from below the first to above the second:
        // sin = 0.3, touching at (0.3, -0.95394) and (9.4, 1.90788).
        { { 0.3, -0.95, 0 }, { 9.4, 1.9, 0 } },
        { { 0.3, -0.9539392014169456, 0 }, { 9.4, 1.9078784028338913, 0 } } },
    { "TangentBetweenCirclesOneInside", 10297,
        [](Drawing& d) {
            d.Circle(0, 0, 10);
            d.Circle(1, 0, 2);
        },
        { { 10, 0, 0 }, { 3, 0, 0 } }, {} },
    { "TangentBetweenCirclesSameCircle", 10297, CircleR5, { { 5, 0, 0 }, { -5, 0, 0 } }, {},
        64371 },
    { "TangentBetweenCirclesNothingPicked", 10297, CircleR5, { { 5, 0, 0 }, { 60, 0, 0 } }, {},
        64370 },
    // Circle Tangent, radius 1.
    { "CircleTangentTwoLines", 10201, Axes, { { 5, 0, 0 }, { 0, 5, 0 } },
        { { 1, 1, 0 }, { 2, 1, 0 } } },
    { "CircleTangentTwoLinesBelow", 10201, Axes, { { 5, 0, 0 }, { 0, -5, 0 } },
        { { 1, -1, 0 }, { 2, -1, 0 } } },
    { "CircleTangentParallelLines", 10201,
        [](Drawing& d) {
            d.Line({ -30, 0, 0 }, { 30, 0, 0 });
            d.Line({ -30, 5, 0 }, { 30, 5, 0 });
        },
        { { 5, 0, 0 }, { 5, 5, 0 } }, {} },
    { "CircleTangentNothingPicked", 10201, Axes, { { 60, 60, 0 }, { 0, 5, 0 } }, {}, 64372 },
    { "CircleTangentOneCircle", 10201, CircleR5, { { 5, 0, 0 }, { -5, 0, 0 } }, {}, 64373 },
    { "CircleTangentLineAndCircle", 10201,
        [](Drawing& d) {
            d.Line({ -30, 0, 0 }, { 30, 0, 0 });
            d.Circle(0, 3, 1);
        },
        // Radius 1 above y = 0 touching the circle from outside: y = 1,
        // x^2 + 4 = 4, the centre (0, 1).
        { { 5, 0, 0 }, { 0, 2, 0 } }, { { 0, 1, 0 }, { 1, 1, 0 } } },
    { "CircleTangentLineAndFarCircle", 10201,
        [](Drawing& d) {
            d.Line({ -30, 0, 0 }, { 30, 0, 0 });
            d.Circle(0, 10, 1);
        },
        { { 5, 0, 0 }, { 0, 9, 0 } }, {} },
    // Circle Tangent to 3 Lines.
    { "ThreeLinesInscribed", 10202, Triangle, { { 2, 0, 0 }, { 0, 1.5, 0 }, { 2, 1.5, 0 } },
        { { 1, 1, 0 }, { 1, 0, 0 } }, 0, 1.0 },
    { "ThreeLinesOneSide", 10202, Triangle, { { 2, 0, 0 }, { 0, -2, 0 }, { 8, -3, 0 } },
        { { 3, -3, 0 } }, 0, 3.0 },
    { "ThreeLinesParallelRight", 10202,
        [](Drawing& d) {
            d.Line({ -10, 0, 0 }, { 10, 0, 0 });
            d.Line({ -10, 2, 0 }, { 10, 2, 0 });
            d.Line({ 0, -10, 0 }, { 0, 10, 0 });
        },
        { { 3, 0, 0 }, { 3, 2, 0 }, { 0, 1, 0 } }, { { 1, 1, 0 }, { 1, 0, 0 } } },
    { "ThreeLinesParallelLeft", 10202,
        [](Drawing& d) {
            d.Line({ -10, 0, 0 }, { 10, 0, 0 });
            d.Line({ -10, 2, 0 }, { 10, 2, 0 });
            d.Line({ 0, -10, 0 }, { 0, 10, 0 });
        },
        { { -3, 0, 0 }, { -3, 2, 0 }, { 0, 1, 0 } }, { { -1, 1, 0 }, { -1, 0, 0 } } },
    // Three parallel lines: no circle.
    { "ThreeParallelLines", 10202,
        [](Drawing& d) {
            d.Line({ -10, 0, 0 }, { 10, 0, 0 });
            d.Line({ -10, 2, 0 }, { 10, 2, 0 });
            d.Line({ -10, 4, 0 }, { 10, 4, 0 });
        },
        { { 3, 0, 0 }, { 3, 2, 0 }, { 3, 4, 0 } }, {} },
    { "ThreeCircles", 10202,
        [](Drawing& d) {
            d.Circle(0, 0, 1);
            d.Circle(10, 0, 2);
            d.Circle(4, 8, 1.5);
        },
        { { 1, 0, 0 }, { 8, 0, 0 }, { 4, 6.5, 0 } },
        { { 4.442835322566544, 2.445979415320818, 0 } }, 0, 4.0716467743345595 },
    // The smallest circle touching another from inside (D = 0 in the
    // construction): no candidate, and no NaN.
    { "ThreeCirclesOneTouchingInside", 10202,
        [](Drawing& d) {
            d.Circle(0, 0, 3);
            d.Circle(2, 0, 1);
            d.Circle(20, 0, 2);
        },
        { { -3, 0, 0 }, { 1, 0, 0 }, { 18, 0, 0 } }, {} },
    { "LineAndTwoCircles", 10202,
        [](Drawing& d) {
            d.Line({ -10, 0, 0 }, { 40, 0, 0 });
            d.Circle(0, 3, 1);
            d.Circle(5, 2, 1);
        },
        { { 2, 0, 0 }, { 0, 2, 0 }, { 5, 1, 0 } },
        { { 2.3364782673443063, 1.6823913367215315, 0 }, { 2.3364782673443063, 0, 0 } }, 0,
        1.6823913367215315 },
    { "AxesAndCircleOuterSmall", 10202,
        [](Drawing& d) {
            Axes(d);
            d.Circle(5, 5, 1);
        },
        { { 2.5, 0, 0 }, { 0, 2.5, 0 }, { 4.293, 4.293, 0 } },
        { { 2.5147186257614296, 2.5147186257614296, 0 } }, 0, 2.5147186257614296 },
    { "AxesAndCircleOuterLarge", 10202,
        [](Drawing& d) {
            Axes(d);
            d.Circle(5, 5, 1);
        },
        { { 19.5, 0, 0 }, { 0, 19.5, 0 }, { 5.707, 5.707, 0 } },
        { { 19.48528137423857, 19.48528137423857, 0 } }, 0, 19.48528137423857 },
    { "AxesAndCircleEnclosingSmall", 10202,
        [](Drawing& d) {
            Axes(d);
            d.Circle(5, 5, 1);
        },
        { { 3.34, 0, 0 }, { 0, 3.34, 0 }, { 5.707, 5.707, 0 } },
        { { 3.34314575050762, 3.34314575050762, 0 } }, 0, 3.34314575050762 },
    { "AxesAndCircleEnclosingLarge", 10202,
        [](Drawing& d) {
            Axes(d);
            d.Circle(5, 5, 1);
        },
        { { 14.66, 0, 0 }, { 0, 14.66, 0 }, { 4.293, 4.293, 0 } },
        { { 14.65685424949238, 14.65685424949238, 0 } }, 0, 14.65685424949238 },
    { "ParallelLinesAndCircle", 10202,
        [](Drawing& d) {
            d.Line({ -10, 0, 0 }, { 10, 0, 0 });
            d.Line({ -10, 4, 0 }, { 10, 4, 0 });
            d.Circle(0, -1, 2);
        },
        { { 2.6, 0, 0 }, { 2.6, 4, 0 }, { 0, 1, 0 } },
        { { 2.6457513110645907, 2, 0 }, { 2.6457513110645907, 0, 0 } } },
    { "ParallelLinesAndCircleOtherSide", 10202,
        [](Drawing& d) {
            d.Line({ -10, 0, 0 }, { 10, 0, 0 });
            d.Line({ -10, 4, 0 }, { 10, 4, 0 });
            d.Circle(0, -1, 2);
        },
        { { -2.6, 4, 0 }, { -2.6, 0, 0 }, { 0, 1, 0 } }, { { -2.6457513110645907, 2, 0 } }, 0,
        2.0 },
    { "ParallelLinesAndCircleOutsideTheBand", 10202,
        [](Drawing& d) {
            d.Line({ -10, 0, 0 }, { 10, 0, 0 });
            d.Line({ -10, 4, 0 }, { 10, 4, 0 });
            d.Circle(0, 6, 1);
        },
        { { 2.6, 0, 0 }, { 2.6, 4, 0 }, { 0, 7, 0 } }, {} },
    // Perpendicular-1 to the line through the segment, beyond its end.
    { "PerpendicularTo", 10203,
        [](Drawing& d) {
            d.Line({ 0, 0, 0 }, { 1, 0, 0 });
        },
        { { 3, 4, 0 }, { 0.5, 0, 0 } }, { { 3, 4, 0 }, { 3, 0, 0 } } },
    { "PerpendicularToACircle", 10203, CircleR5, { { 3, 4, 0 }, { 5, 0, 0 } }, {} },
    // Perpendicular-2, length 5 on the diagonal, towards the side point.
    { "PerpendicularFromUp", 10204,
        [](Drawing& d) {
            d.Line({ 0, 0, 0 }, { 10, 10, 0 });
        },
        { { 2, 2, 0 }, { 0, 10, 0 } }, { { 2, 2, 0 }, { 2 - kS, 2 + kS, 0 } } },
    { "PerpendicularFromDown", 10204,
        [](Drawing& d) {
            d.Line({ 0, 0, 0 }, { 10, 10, 0 });
        },
        { { 2, 2, 0 }, { 10, 0, 0 } }, { { 2, 2, 0 }, { 2 + kS, 2 - kS, 0 } } },
    { "PerpendicularFromHorizontalBelow", 10204,
        [](Drawing& d) {
            d.Line({ 0, 1, 0 }, { 10, 1, 0 });
        },
        { { 4, 1, 0 }, { 4, -3, 0 } }, { { 4, 1, 0 }, { 4, -4, 0 } } },
};

INSTANTIATE_TEST_SUITE_P(Constructions, WorkerTest, testing::ValuesIn(kWorkerCases),
    [](const testing::TestParamInfo<WorkerCase>& info) { return info.param.name; });

// Concentric circles: the ring exactly two radii wide holds the circle at the
// second pick; a narrower circle finds no place.
TEST(CircleTangentRing, SitsInTheRingOnTheRayThroughTheSecondPick)
{
    for (const double radius : { 2.0, 1.0 }) {
        SCOPED_TRACE(radius);
        Drawing d;
        d.Circle(0, 0, 1);
        d.Circle(0, 0, 5);
        d.app.SetTangentCircleRadius(radius);
        d.doc.PushCommandRecord(10201, 0);
        std::vector<CPoint3D> points { { 0, 1, 0 }, { 3, 4, 0 } };
        const int made = RunWorker(d, 10201, points);
        if (radius == 1.0) {
            EXPECT_EQ(made, 0);
            continue;
        }
        ASSERT_EQ(made, 1);
        // The pick moved B onto the drawn outline, a little off the ray.
        EXPECT_NEAR(points[0].x, 1.8, 0.02);
        EXPECT_NEAR(points[0].y, 2.4, 0.02);
        EXPECT_NEAR(std::hypot(points[0].x, points[0].y), 3.0, 1e-9);
        EXPECT_NEAR(std::hypot(points[1].x - points[0].x, points[1].y - points[0].y), 2.0, 1e-9);
    }
}

TEST(CircleTangentTwoCircles, TheSecondPickChoosesTheSideOfTheLineOfCentres)
{
    for (const double side : { 1.0, -1.0 }) {
        Drawing d;
        d.Circle(0, 0, 1);
        d.Circle(5, 0, 1);
        d.app.SetTangentCircleRadius(2.0);
        d.doc.PushCommandRecord(10201, 0);
        std::vector<CPoint3D> points { { -1, 0, 0 }, { 5, side, 0 } };
        ASSERT_EQ(RunWorker(d, 10201, points), 1);
        EXPECT_NEAR(points[0].x, 2.5, 1e-9);
        EXPECT_NEAR(points[0].y, side * 1.6583123951777, 1e-9);
        EXPECT_NEAR(std::hypot(points[1].x - points[0].x, points[1].y - points[0].y), 2.0, 1e-9);
    }
}

// The first pick of Tangent from a Circle and of Circle Tangent goes into the
// running command's typed pick slot (no text slot), and later evaluations use
// it: a cursor near another circle does not change the circle.
TEST(KeptPick, GoesInThePickSlotAndHoldsTheEntity)
{
    Drawing d;
    const int first = d.Circle(0, 0, 5);
    d.Circle(30, 0, 5);
    d.doc.PushCommandRecord(10296, 0);
    d.doc.AddCommandPoint(CPoint3D(0, 7, 0));
    std::vector<CPoint3D> points { { 0, 7, 0 }, { 10, 20, 0 } };
    ASSERT_EQ(RunWorker(d, 10296, points), 1);

    CommandPick picks[CCommandRecord::kPickCount];
    ASSERT_EQ(d.doc.GetCommandPicks(picks), 1);
    EXPECT_EQ(picks[0].entityId, first);
    EXPECT_NEAR(picks[0].pickPoint.x, 0.0, 1e-9);
    EXPECT_NEAR(picks[0].pickPoint.y, 5.0, 1e-9);
    std::vector<std::string> texts;
    EXPECT_EQ(d.doc.GetCommandTexts(texts, 4), 0);

    // A circle added through the first point would be picked now; the kept
    // circle stays.
    d.Circle(0, 10, 3);
    std::vector<CPoint3D> again { { 0, 7, 0 }, { 10, 20, 0 } };
    ASSERT_EQ(RunWorker(d, 10296, again), 1);
    EXPECT_NEAR(again[0].x, 0.0, 1e-9);
    EXPECT_NEAR(again[0].y, 5.0, 1e-9);
    EXPECT_NEAR(again[1].x, 10.0, 1e-9);
    EXPECT_NEAR(again[1].y, 5.0, 1e-9);

    // The next run of a command kept running starts at another first
    // point: the pick of the run before is not taken for it.
    std::vector<CPoint3D> next { { 25, 0, 0 }, { 30, 20, 0 } };
    ASSERT_EQ(RunWorker(d, 10296, next), 1);
    EXPECT_NEAR(next[0].x, 25.0, 1e-9);
    EXPECT_NEAR(next[0].y, 0.0, 1e-9);
}

// Only selected entities are picked while the use-selection option is on and
// something is selected.
TEST(ConstructionPick, KeepsToTheSelectionWithTheUseSelectionOption)
{
    Drawing d;
    d.Circle(0, 0, 1);
    const int second = d.Circle(40, 0, 2);
    d.doc.SetEntityFlags(second, 1);
    d.doc.RebuildSelection();
    d.app.SetSelectOnly(1);
    d.doc.PushCommandRecord(10297, 0);
    std::vector<CPoint3D> points { { 0, 1.2, 0 }, { 40, 2.3, 0 } };
    EXPECT_EQ(RunWorker(d, 10297, points), 0);
    EXPECT_EQ(d.app.GetCommandErrorId(), 64370);
    d.app.SetSelectOnly(0);
    points = { { 0, 1.2, 0 }, { 40, 2.3, 0 } };
    EXPECT_EQ(RunWorker(d, 10297, points), 1);
}

// Through the completion rows: each command makes its one entity.
TEST(ConstructionRows, MakeTheirEntity)
{
    struct Row {
        WORD id;
        int type;
    };
    for (const Row row : { Row { 10295, kLineType }, Row { 10297, kLineType },
             Row { 10201, kCircleArcType }, Row { 10203, kLineType } }) {
        SCOPED_TRACE(row.id);
        Drawing d;
        d.app.SetTangentCircleRadius(1.0);
        d.Circle(0, 0, 1);
        d.Circle(10, 0, 2);
        d.Line({ -30, -20, 0 }, { 30, -20, 0 });
        d.Line({ -30, -30, 0 }, { -30, 30, 0 });
        d.doc.PushCommandRecord(row.id, 0);
        ASSERT_TRUE(IsCmdSaveRow(row.id));
        std::vector<CPoint3D> points;
        switch (row.id) {
        case 10295:
            points = { { 0, 20, 0 }, { 0, 1, 0 } };
            break;
        case 10297:
            points = { { 0, 1.2, 0 }, { 10, 2.3, 0 } };
            break;
        case 10201:
            points = { { 5, -20, 0 }, { -30, 5, 0 } };
            break;
        default:
            points = { { 3, 4, 0 }, { 5, -20, 0 } };
            break;
        }
        const int next = d.doc.GetNextEntityID();
        ASSERT_EQ(RunCmdSaveRow(d.doc, row.id, points, 2), 1);
        ASSERT_EQ(d.doc.GetNextEntityID(), next + 1);
        EXPECT_EQ(d.doc.GetEntity(next)->GetTypeCode(), row.type);
    }
}

} // namespace
