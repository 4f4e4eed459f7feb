// Box-handle moves and resize by handle as tables of geometry, and the
// commands with the journal records their start leaves.
#include "exec_test_support.h"

#include "commands/exec/exec_handles.h"
#include "commands/exec/krd_cmd_exec.h"
#include "entities/entity.h"
#include "geometry/shape_boxes.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(entity.GetPointCount()));
    int count = 0;
    entity.GetAllPoints(points.data(), &count);
    points.resize(std::size_t(count));
    return points;
}

struct BoxCase {
    const char* name;
    CPoint3D corners[4];
    int handle;
    CPoint3D to;
    CPoint3D expected[4];
};

void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoxHandleTest : public ::testing::TestWithParam<BoxCase> { };

TEST_P(BoxHandleTest, KeepsTheOppositeCornerOrSide)
{
    const BoxCase& c = GetParam();
    CPoint3D box[8] = { c.corners[0], c.corners[1], c.corners[2], c.corners[3] };
    for (int i = 0; i < 4; ++i) {
        const CPoint3D& p = c.corners[i];
        const CPoint3D& q = c.corners[(i + 1) % 4];
        box[4 + i] = CPoint3D((p.x + q.x) / 2, (p.y + q.y) / 2, 0);
    }
    MoveBoxHandlePoints(box, c.handle, c.to);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(box[i].x, c.expected[i].x, 1e-9) << "corner " << i;
        EXPECT_NEAR(box[i].y, c.expected[i].y, 1e-9) << "corner " << i;
    }
}

// Worked by hand: a corner solves fixed + s a + t b = to along the two
// sides from the fixed corner; a side moves by the part of the drag across
// it.
INSTANTIATE_TEST_SUITE_P(Cases, BoxHandleTest,
    ::testing::Values(
        BoxCase { "corner 2 out", { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } }, 2,
            { 20, 15, 0 }, { { 0, 0, 0 }, { 20, 0, 0 }, { 20, 15, 0 }, { 0, 15, 0 } } },
        BoxCase { "corner 0 past the origin",
            { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } }, 0, { -5, -5, 0 },
            { { -5, -5, 0 }, { 10, -5, 0 }, { 10, 10, 0 }, { -5, 10, 0 } } },
        BoxCase { "side 0-1 down, the drag along it ignored",
            { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } }, 4, { 7, -4, 0 },
            { { 0, -4, 0 }, { 10, -4, 0 }, { 10, 10, 0 }, { 0, 10, 0 } } },
        BoxCase { "side 1-2 right", { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } }, 5,
            { 16, 0, 0 }, { { 0, 0, 0 }, { 16, 0, 0 }, { 16, 10, 0 }, { 0, 10, 0 } } },
        BoxCase { "corner of a turned box",
            { { 0, 0, 0 }, { 10, 10, 0 }, { 0, 20, 0 }, { -10, 10, 0 } }, 2, { 0, 30, 0 },
            { { 0, 0, 0 }, { 15, 15, 0 }, { 0, 30, 0 }, { -15, 15, 0 } } }));

struct ResizeCase {
    const char* name;
    WORD id;
    CPoint3D to;
    // Where the line's ends (0, 0) and (10, 20) go.
    CPoint3D low;
    CPoint3D high;
};

void PrintTo(const ResizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class HandleCommandTest : public ExecTest {
protected:
    HandleCommandTest()
    {
        line = Line({ { 0, 0, 0 }, { 10, 20, 0 } });
        // The pick makes the line the selection and the handle entity.
        Run(10157, { { 5, 10, 0 } });
    }

    int line = 0;
};

class ResizeClickTest : public HandleCommandTest,
                        public ::testing::WithParamInterface<ResizeCase> { };

// A click on a handle of the line's frame (0, 0)-(10, 20): the first set
// keeps the proportions, following the axis that moved most, the second
// scales each axis alone; a corner taken across the fixed point in one axis
// only is refused. Each handle's fixed point and factors by hand.
TEST_P(ResizeClickTest, ScalesAboutTheOppositeCornerOrSide)
{
    const ResizeCase& c = GetParam();
    doc.SetClickFlag(1);
    EXPECT_EQ(Run(c.id, { c.to }), 1);
    const std::vector<CPoint3D> points = PointsOf(*doc.GetEntity(line));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, c.low.x, 1e-9);
    EXPECT_NEAR(points[0].y, c.low.y, 1e-9);
    EXPECT_NEAR(points[1].x, c.high.x, 1e-9);
    EXPECT_NEAR(points[1].y, c.high.y, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResizeClickTest,
    ::testing::Values(
        ResizeCase { "LowerLeftCorner", 10490, { -10, -20, 0 }, { -10, -20, 0 }, { 10, 20, 0 } },
        ResizeCase { "UpperRightCorner", 10489, { 15, 30, 0 }, { 0, 0, 0 }, { 15, 30, 0 } },
        ResizeCase { "UpperLeftCorner", 10487, { 5, 10, 0 }, { 5, 0, 0 }, { 10, 10, 0 } },
        ResizeCase { "LowerRightCornerFollowsTheLargerAxis", 10488, { 20, 0, 0 }, { 0, -20, 0 },
            { 20, 20, 0 } },
        ResizeCase { "BottomSide", 10492, { 7, -20, 0 }, { 0, -20, 0 }, { 10, 20, 0 } },
        ResizeCase { "RightSide", 10494, { 30, 3, 0 }, { 0, 0, 0 }, { 30, 20, 0 } },
        ResizeCase {
            "FreeLowerLeftCornerScalesXAlone", 10498, { -10, 0, 0 }, { -10, 0, 0 }, { 10, 20, 0 } },
        ResizeCase { "FreeUpperRightCornerScalesEachAxis", 10497, { 20, 30, 0 }, { 0, 0, 0 },
            { 20, 30, 0 } },
        ResizeCase { "FreeCornerAcrossInOneAxisIsRefused", 10498, { 20, -10, 0 }, { 0, 0, 0 },
            { 10, 20, 0 } },
        ResizeCase {
            "FreeBottomSideScalesXAlike", 10500, { 5, -20, 0 }, { -5, -20, 0 }, { 15, 20, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandleCommandTest, AClickOnAHandleResizesTheEntityWithItsUndoCopySaved)
{
    doc.SetClickFlag(1);
    EXPECT_EQ(Run(10490, { { -10, -20, 0 } }), 1);
    const std::vector<CPoint3D> points = PointsOf(*doc.GetEntity(line));
    EXPECT_DOUBLE_EQ(points[0].x, -10.0);
    EXPECT_DOUBLE_EQ(points[0].y, -20.0);
    EXPECT_DOUBLE_EQ(points[1].x, 10.0);
    EXPECT_DOUBLE_EQ(points[1].y, 20.0);
    // The start of the command journaled the line as changed, with a copy of
    // it as it was.
    const CEntity& entity = *doc.GetEntity(line);
    EXPECT_EQ(entity.GetJournalState(), 3);
    ASSERT_NE(entity.GetUndoCopy(), nullptr);
    EXPECT_DOUBLE_EQ(PointsOf(*entity.GetUndoCopy())[0].x, 0.0);
}

TEST_F(HandleCommandTest, AfterADragOnlyHandleZeroFollows)
{
    doc.SetClickFlag(0);
    EXPECT_EQ(Run(10490, { { -10, -20, 0 } }), 1);
    EXPECT_DOUBLE_EQ(PointsOf(*doc.GetEntity(line))[0].x, 0.0);
    // Handle 0 at the pick point (5, 10) scales by 2 about (10, 20).
    EXPECT_DOUBLE_EQ(doc.GetHandlePoints()->points[0].x, 0.0);
    EXPECT_DOUBLE_EQ(doc.GetHandlePoints()->points[0].y, 0.0);
}

TEST_F(HandleCommandTest, AHandleCommandWithoutAPointFails)
{
    EXPECT_EQ(Run(10490), 0);
    EXPECT_EQ(app.failures.size(), 1u);
}

TEST_F(HandleCommandTest, PointMoveRefreshesTheHandlesOverTheJournaledLine)
{
    const int recalcs = view.handleRecalcs;
    EXPECT_EQ(Run(10337, { { 0, 0, 0 }, { 3, 3, 0 } }), 1);
    EXPECT_GT(view.handleRecalcs, recalcs);
    EXPECT_EQ(doc.GetEntity(line)->GetJournalState(), 3);
}

// A click that mirrors an elliptical arc leaves it running counter-clockwise
// from point 1 through point 6 to point 2.
TEST_F(ExecTest, ResizingAnEllipticalArcThroughItselfKeepsItCounterClockwise)
{
    const int arc = doc.GetNextEntityID();
    CPoint3D definition[7] = { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 }, { 10, 0, 0 }, { 0, 10, 0 },
        { 1, 0, 0 }, { 7.07, 7.07, 0 } };
    doc.AddEntity(kEllipseArcType, definition, 7, "");
    ASSERT_NE(doc.GetEntity(arc), nullptr);
    Select({ arc });
    doc.SetHitEntityID(arc);
    doc.SetClickFlag(1);
    // The right side dragged far past the left one mirrors the arc in x.
    EXPECT_EQ(Run(10494, { { -100, 5, 0 } }), 1);
    std::vector<CPoint3D> points = PointsOf(*doc.GetEntity(arc));
    ASSERT_EQ(points.size(), 7u);
    EXPECT_LT(points[6].x, 0.0);
    EXPECT_EQ(IsCounterClockwise3(points[1], points[6], points[2]), 1);
}

TEST_F(ExecTest, TheBoxHandleMoveRewritesTheBoxCorners)
{
    // A box stores its corners in the order 0, 1, 3, 2.
    const int box = Line({ { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 }, { 10, 10, 0 } });
    CHitRecord& hit = *doc.GetLastHitRecord();
    hit.id = box;
    hit.index = 2;
    EXPECT_EQ(Run(10382, { { 20, 15, 0 } }), 1);
    const std::vector<CPoint3D> points = PointsOf(*doc.GetEntity(box));
    const CPoint3D expected[4] = { { 0, 0, 0 }, { 20, 0, 0 }, { 0, 15, 0 }, { 20, 15, 0 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(points[std::size_t(i)].x, expected[i].x);
        EXPECT_DOUBLE_EQ(points[std::size_t(i)].y, expected[i].y);
    }
}

} // namespace

namespace {

// A clock keeps round: its corner handles keep the proportions in both
// sets, and its edge handles scale the other axis alike in both sets (not
// the one axis a proportional edge stretches elsewhere).
struct ClockCase {
    const char* name;
    int type;
    WORD id;
    // The cursor from the frame's lower left corner, in frame widths and
    // heights.
    double toX, toY;
    // The frame's width and height afterwards, in the old ones.
    double width, height;
};

void PrintTo(const ClockCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClockHandleTest : public ExecTest, public ::testing::WithParamInterface<ClockCase> { };

TEST_P(ClockHandleTest, CornersKeepProportionsAndEdgesScaleBothAxes)
{
    const ClockCase& c = GetParam();
    const int id = doc.GetNextEntityID();
    CPoint3D box[2] = { { 0, 0, 0 }, { 100, 200, 0 } };
    doc.AddEntity(c.type, box, 2, "");
    CEntity* entity = doc.GetEntity(id);
    ASSERT_NE(entity, nullptr);
    CPoint3D low, high;
    entity->GetExtents(low, high);
    const double w = high.x - low.x, h = high.y - low.y;
    ASSERT_GT(w, 10.0);
    ASSERT_GT(h, 10.0);
    Select({ id });
    doc.SetHitEntityID(id);
    doc.SetClickFlag(1);
    // The spread of the defining points (a clock's ticks keep their size,
    // so its extents do not scale with it).
    const auto spread = [&](double* dx, double* dy) {
        const std::vector<CPoint3D> points = PointsOf(*doc.GetEntity(id));
        CPoint3D a = points[0], b = points[0];
        for (const CPoint3D& p : points) {
            a = CPoint3D(std::min(a.x, p.x), std::min(a.y, p.y), 0);
            b = CPoint3D(std::max(b.x, p.x), std::max(b.y, p.y), 0);
        }
        *dx = b.x - a.x;
        *dy = b.y - a.y;
    };
    double dx0 = 0, dy0 = 0;
    spread(&dx0, &dy0);
    ASSERT_GT(dx0, 1.0);
    ASSERT_GT(dy0, 1.0);
    EXPECT_EQ(Run(c.id, { CPoint3D(low.x + c.toX * w, low.y + c.toY * h, 0) }), 1);
    double dx1 = 0, dy1 = 0;
    spread(&dx1, &dy1);
    // The frame is taken from whole device pixels.
    EXPECT_NEAR(dx1 / dx0, c.width, 0.03);
    EXPECT_NEAR(dy1 / dy0, c.height, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockHandleTest,
    ::testing::Values(ClockCase { "LineFreeCorner", 1, 10497, 2.0, 1.5, 2.0, 1.5 },
        ClockCase { "ClockFreeCorner", 44, 10497, 2.0, 1.5, 2.0, 2.0 },
        ClockCase { "LineProportionalTopEdge", 1, 10491, 0.5, 2.0, 1.0, 2.0 },
        ClockCase { "ClockProportionalTopEdge", 44, 10491, 0.5, 2.0, 2.0, 2.0 },
        ClockCase { "ClockFreeTopEdge", 44, 10499, 0.5, 2.0, 2.0, 2.0 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
