// The executor's transforms on small drawings: the point and matrix
// routines against values worked out independently, the selection zoom,
// rotation, slant, mirror and draw order commands through the document's
// command runs with their undo steps, and long lines and failing copies.
#include "../../support/test_view_port.h"
#include "../dispatch/dispatch_test_support.h"

#include "commands/exec/exec_handles.h"
#include "commands/exec/exec_matrices.h"
#include "commands/exec/exec_mirror.h"
#include "commands/exec/krd_cmd_exec.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/entity_tessellation.h"
#include "geometry/shape_boxes.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

class ExecTransformTest : public DispatchTest {
protected:
    void SetUp() override
    {
        doc.AddView(&view);
        doc.SetActiveView(&view);
    }
    void TearDown() override
    {
        SetExecCopyAdder(nullptr);
        doc.RemoveView(&view);
    }

    int Add(int type, std::vector<CPoint3D> points, bool selected = true)
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        if (selected)
            doc.GetEntity(id)->SetMark(1);
        return id;
    }
    std::vector<CPoint3D> Points(int id)
    {
        int n = doc.GetEntityPointCount(id);
        std::vector<CPoint3D> points(std::size_t(std::max(n, 1)));
        doc.GetAllEntityPoints(id, points.data(), &n);
        points.resize(std::size_t(n));
        return points;
    }
    void SetHandle(CPoint3D point)
    {
        doc.GetHandlePoints()->count = 1;
        doc.GetHandlePoints()->points[0] = point;
    }
    // The command's run as the application's gate ends it: immediate
    // commands run at once, completed ones complete.
    void Run(WORD id, std::vector<CPoint3D> points, WORD flags = 0x2000)
    {
        Start(id, std::move(points));
        doc.ExecuteCommand(id, flags);
    }
    // Members of the root group, back to front, saved undo copies aside.
    std::vector<int> Order() const
    {
        std::vector<int> order;
        for (const int id : doc.GetRootGroup()->GetMemberIDs())
            if (!doc.GetEntity(id)->IsErased())
                order.push_back(id);
        return order;
    }
    // The record of the step that names a changed entity.
    static const CUndoRecord* ChangeRecord(const CUndoStep& step, int id)
    {
        for (const CUndoRecord& r : step)
            if (r.action == 3 && r.secondId == id)
                return &r;
        return nullptr;
    }

    TestViewPort view;
};

void ExpectPoint(const CPoint3D& p, double x, double y, double tolerance = 1e-9)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

// Reference values computed once with numpy 1.24 (float64):
// T(c) @ Ry(2*pi/18) @ T(-c) for c = (5, 2, 0), applied to (7, -1, 3); and
// Rz(30 deg) @ diag(-1, 1) @ diag(2, 0.5) applied to (3, 4) - (1, 1).
TEST(ExecMatrixTest, TransformsMatchIndependentlyComputedValues)
{
    const CMatrix4 m = MakeAxisRotation(CPoint3D(5, 2, 0), 2 * kPi / 18, 1);
    const double expected[4][4]
        = { { 0.9396926207859083, 0.0, 0.34202014332566877, 0.3015368960704583 },
              { 0.0, 1.0, 0.0, 0.0 },
              { -0.34202014332566877, 0.0, 0.9396926207859083, 1.710100716628344 },
              { 0.0, 0.0, 0.0, 1.0 } };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m(r, c), expected[r][c], 1e-12) << r << "," << c;

    CPoint3D p(7, -1, 3);
    p.flag = 42.0;
    EXPECT_EQ(TransformPoints(m, &p, 1), 1);
    EXPECT_NEAR(p.x, 7.905445671548823, 1e-12);
    EXPECT_NEAR(p.y, -1.0, 1e-12);
    EXPECT_NEAR(p.z, 2.1350375757063875, 1e-12);
    EXPECT_EQ(p.flag, 42.0); // the flag is not the homogeneous w here

    // 18 turns of 20 degrees bring a point home; a count of 0 changes
    // nothing.
    CPoint3D q(1, 2, 3);
    for (int i = 0; i < 18; ++i)
        TransformPoints(m, &q, 1);
    EXPECT_NEAR(q.x, 1, 1e-9);
    EXPECT_NEAR(q.z, 3, 1e-9);
    EXPECT_EQ(TransformPoints(m, &q, 0), 0);

    CPoint3D t(3, 4, 9);
    CKrdCmdExec::TransformPoints2D(
        &t, 1, CPoint3D(1, 1, 0), 2.0, 0.5, std::sin(kPi / 6), std::cos(kPi / 6), 0);
    EXPECT_NEAR(t.x, -4.214101615137754, 1e-12);
    EXPECT_NEAR(t.y, -0.7009618943233416, 1e-12);
    EXPECT_EQ(t.z, 9); // z is left alone
}

TEST_F(ExecTransformTest, ZoomByTwoAboutHandleZeroIsOneUndoStep)
{
    const int line = Add(kLineType, { { 1, 1, 0 }, { 3, 2, 0 } });
    const int other = Add(kLineType, { { 5, 5, 0 }, { 6, 6, 0 } }, false);
    SetHandle(CPoint3D(1, 1, 0));
    app.SetScaleOrthoFactor(2.0f);

    Run(10193, {});

    const std::vector<CPoint3D> points = Points(line);
    ExpectPoint(points[0], 1, 1);
    ExpectPoint(points[1], 5, 3);
    ExpectPoint(Points(other)[1], 6, 6);
    ExpectPoint(doc.GetHandlePoints()->points[0], 1, 1);
    EXPECT_TRUE(app.failures.empty());
    // The step holds the saved copy of the changed line.
    ASSERT_FALSE(doc.GetUndoSteps().empty());
    const CUndoRecord* change = ChangeRecord(doc.GetUndoSteps().back(), line);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->commandId, 10193);
    EXPECT_EQ(ChangeRecord(doc.GetUndoSteps().back(), other), nullptr);
    // The saved copy still has the old points.
    ExpectPoint(Points(change->firstId)[1], 3, 2);
}

TEST_F(ExecTransformTest, RotateTurnsTheFirstSelectedToTheAngleAboutTheStoredCentre)
{
    const int line = Add(kLineType, { { 10, 3, 0 }, { 12, 3, 0 } });
    SetHandle(CPoint3D(10, 3, 0));
    app.SetRotateAngle(30.0);

    Run(10171, {});

    // Turned by 30 degrees about the stored centre (the origin); values
    // from numpy: Rz(30 deg) applied to (10, 3) and (12, 3).
    const std::vector<CPoint3D> points = Points(line);
    ExpectPoint(points[0], 7.160254037844387, 7.598076211353316, 1e-6);
    ExpectPoint(points[1], 8.892304845413264, 8.598076211353316, 1e-6);
    EXPECT_NEAR(doc.GetEntity(line)->GetAngle(), 30 * kPi / 180, 1e-9);
    ASSERT_FALSE(doc.GetUndoSteps().empty());
    const CUndoRecord* change = ChangeRecord(doc.GetUndoSteps().back(), line);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->commandId, 10171);

    // The angle is reached: the same command again turns nothing.
    Run(10171, {});
    ExpectPoint(Points(line)[0], 7.160254037844387, 7.598076211353316, 1e-6);
}

// Only an embedded item selected: Rotate refuses instead of turning the
// first entity of the drawing.
TEST_F(ExecTransformTest, RotateWithOnlyAnEmbeddedItemSelectedRefuses)
{
    const int line = Add(kLineType, { { 10, 0, 0 }, { 20, 0, 0 } }, false);
    Add(kDrawItemType, { { 0, 0, 0 }, { 4, 4, 0 } });
    app.SetRotateAngle(30.0);
    Start(10171);
    doc.SetCommandSucceeded(0);
    doc.ExecuteCommand(10171, 0x2000);
    EXPECT_EQ(app.failures.size(), 1u);
    ExpectPoint(Points(line)[1], 20, 0);
}

struct StepCase {
    const char* name;
    double sweptDegrees;
    double turnedDegrees;
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class RotateStepTest : public ExecTransformTest, public ::testing::WithParamInterface<StepCase> { };

TEST_P(RotateStepTest, TheRotationHandleRoundsToTheStep)
{
    const StepCase& c = GetParam();
    app.rotateStepOn = 1;
    app.rotateStep = 15.0;
    // The frame's centre is the origin; its corner 0 lies at 225 degrees.
    view.handleFrame = CRect(-10, -10, 10, 10);
    const int line = Add(kLineType, { { 10, 0, 0 }, { 20, 0, 0 } });
    const double drag = (225.0 + c.sweptDegrees) * kPi / 180;
    Run(10507, { CPoint3D(10 * std::cos(drag), 10 * std::sin(drag), 0) });
    const double turned = c.turnedDegrees * kPi / 180;
    ExpectPoint(Points(line)[1], 20 * std::cos(turned), 20 * std::sin(turned), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Sweeps, RotateStepTest,
    ::testing::Values(StepCase { "Swept37Turns30", 37, 30 }, StepCase { "Swept38Turns45", 38, 45 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExecTransformTest, MirrorModeZeroWithCopyAddsTheImageAsOneUndoStep)
{
    const int line = Add(kLineType, { { 2, 1, 0 }, { 5, 3, 0 } });
    SetHandle(CPoint3D(2, 1, 0));
    app.SetMirrorType(0);
    app.SetMirrorCopy(1);
    const int next = doc.GetNextEntityID();

    Run(10194, { CPoint3D(20, 10, 0) }, 0x0001);

    EXPECT_TRUE(app.failures.empty());
    // The source keeps its place and its selection; the handles stay.
    ExpectPoint(Points(line)[1], 5, 3);
    EXPECT_TRUE(doc.GetEntity(line)->GetMark() & 1);
    ExpectPoint(doc.GetHandlePoints()->points[0], 2, 1);
    // The copy is the left-right image with handle 0 on the point.
    int copy = -1;
    for (int id = next; id < doc.GetNextEntityID(); ++id) {
        const CEntity* e = doc.GetEntity(id);
        if (e && !e->IsErased() && e->GetTypeCode() == kLineType)
            copy = id;
    }
    ASSERT_GT(copy, 0);
    ExpectPoint(Points(copy)[0], 20, 10);
    ExpectPoint(Points(copy)[1], 17, 12);
    EXPECT_FALSE(doc.GetEntity(copy)->GetMark() & 1);
    // One step: the source's saved copy and the created copy.
    ASSERT_FALSE(doc.GetUndoSteps().empty());
    const CUndoStep& step = doc.GetUndoSteps().back();
    bool created = false;
    for (const CUndoRecord& r : step) {
        EXPECT_EQ(r.commandId, 10194);
        created = created || (r.action == 2 && r.firstId == copy);
    }
    EXPECT_TRUE(created);
}

TEST_F(ExecTransformTest, AMirroredArcStaysOnTheMirroredCurve)
{
    // The quarter circle from 0 to 90 degrees about the origin.
    const int arc = Add(kCircleArcType, { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 } });
    SetHandle(CPoint3D(0, 0, 0));
    app.SetMirrorType(0);
    app.SetMirrorCopy(0);

    Run(10194, { CPoint3D(0, 0, 0) }, 0x0001);

    std::vector<CPoint3D> points = Points(arc);
    int n = int(points.size());
    GenerateCircleArcPoints(points, &n, 18);
    ASSERT_GT(n, 3);
    // Every point of the regenerated arc lies on the image quarter (x <= 0,
    // y >= 0), not on the three quarters left of it.
    for (int i = 0; i < n; ++i) {
        EXPECT_LE(points[std::size_t(i)].x, 1e-9) << i;
        EXPECT_GE(points[std::size_t(i)].y, -1e-9) << i;
    }
}

TEST_F(ExecTransformTest, ALongPolylineRotatesAndMirrorsWhole)
{
    std::vector<CPoint3D> points;
    for (int i = 0; i < 20000; ++i)
        points.push_back(CPoint3D(i * 0.01, 1.0, 0));
    const int line = Add(kLineType, points);
    ASSERT_EQ(doc.GetEntityPointCount(line), 20000);
    // A quarter turn about the origin (the empty frame's centre).
    app.SetRotateAngle(90.0);
    Run(10507, {});
    std::vector<CPoint3D> turned = Points(line);
    ASSERT_EQ(turned.size(), 20000u);
    ExpectPoint(turned[19999], -1.0, 199.99, 1e-9);

    // Mirrored top-bottom in place about handle 0 at the origin.
    SetHandle(CPoint3D(0, 0, 0));
    app.SetMirrorType(1);
    app.SetMirrorCopy(0);
    Run(10194, { CPoint3D(0, 0, 0) }, 0x0001);
    std::vector<CPoint3D> mirrored = Points(line);
    ASSERT_EQ(mirrored.size(), 20000u);
    ExpectPoint(mirrored[19999], -1.0, -199.99, 1e-9);
    ExpectPoint(mirrored[10000], -1.0, -100.0, 1e-9);
}

// The second copy cannot be added: the first one goes again, so the ids
// the completion gives back belong to no entity.
TEST_F(ExecTransformTest, AMirrorCopyFailingPartWayLeavesTheDrawingAsItWas)
{
    Add(kLineType, { { 0, 0, 0 }, { 1, 0, 0 } });
    Add(kLineType, { { 0, 1, 0 }, { 1, 1, 0 } });
    Add(kLineType, { { 0, 2, 0 }, { 1, 2, 0 } });
    SetHandle(CPoint3D(0, 0, 0));
    app.SetMirrorType(0);
    app.SetMirrorCopy(1);
    static int adds = 0;
    adds = 0;
    SetExecCopyAdder([](CKrdDoc& d, int type, CPoint3D* p, int n, const char* text) {
        return ++adds == 2 ? 0 : d.AddEntity(type, p, n, text);
    });
    Start(10194, { CPoint3D(5, 5, 0) });
    const int entities = EntityCount();
    const int next = doc.GetNextEntityID();

    EXPECT_EQ(doc.CompleteCommand(10194), 0);

    EXPECT_EQ(app.failures.size(), 1u);
    EXPECT_EQ(EntityCount(), entities);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_EQ(Order().size(), 3u);
}

TEST_F(ExecTransformTest, SlantShearsAlongXAboutHandleZero)
{
    const int line = Add(kLineType, { { 0, 0, 0 }, { 4, 8, 0 } });
    SetHandle(CPoint3D(0, 0, 0));
    app.slantMode = 0;
    Run(10299, { CPoint3D(0, 10, 0), CPoint3D(5, 10, 0) });
    ExpectPoint(Points(line)[0], 0, 0);
    ExpectPoint(Points(line)[1], 8, 8);
    EXPECT_TRUE(app.failures.empty());

    // A first point on the slant line defines no shear.
    Run(10299, { CPoint3D(3, 0, 0), CPoint3D(5, 0, 0) });
    EXPECT_EQ(app.failures.size(), 1u);
    ExpectPoint(Points(line)[1], 8, 8);
}

TEST_F(ExecTransformTest, DrawOrderMovesWithinTheMemberList)
{
    const int a = Add(kLineType, { { 0, 0, 0 }, { 1, 0, 0 } }, false);
    const int b = Add(kLineType, { { 0, 1, 0 }, { 1, 1, 0 } });
    const int c = Add(kLineType, { { 0, 2, 0 }, { 1, 2, 0 } });
    const int d = Add(kLineType, { { 0, 3, 0 }, { 1, 3, 0 } }, false);
    // Two neighbours given Forward One end where they were.
    Run(10619, {});
    EXPECT_EQ(Order(), (std::vector<int> { a, b, c, d }));
    // Back One moves the pair back as a whole.
    Run(10620, {});
    EXPECT_EQ(Order(), (std::vector<int> { b, c, a, d }));
    // To Front, with its undo step.
    doc.GetEntity(c)->SetMark(0);
    Run(10617, {});
    EXPECT_EQ(Order(), (std::vector<int> { c, a, d, b }));
    ASSERT_FALSE(doc.GetUndoSteps().empty());
    const CUndoRecord* change = ChangeRecord(doc.GetUndoSteps().back(), b);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->commandId, 10617);
    // An erased neighbour is stepped over.
    doc.GetEntity(d)->SetErased(TRUE);
    doc.GetEntity(b)->SetMark(0);
    doc.GetEntity(a)->SetMark(1);
    Run(10619, {});
    const std::vector<int> order = Order();
    EXPECT_EQ(
        std::find(order.begin(), order.end(), a) > std::find(order.begin(), order.end(), b), true);
}

// To Front and To Back move the selected members one by one, each against
// the list the one before left: To Front keeps their order at the front, To
// Back puts the one met last at the very back. Members of a group move in
// the group's own list.
TEST_F(ExecTransformTest, ToFrontAndToBackMoveEachSelectedMemberInTurn)
{
    std::vector<int> ids;
    for (int i = 0; i < 7; ++i)
        ids.push_back(Add(kLineType, { { 0, double(i), 0 }, { 1, double(i), 0 } }, i % 2 == 1));
    const int a = ids[0], b = ids[1], c = ids[2], d = ids[3], e = ids[4], f = ids[5], g = ids[6];
    Run(10617, {});
    EXPECT_EQ(Order(), (std::vector<int> { a, c, e, g, b, d, f }));
    Run(10618, {});
    EXPECT_EQ(Order(), (std::vector<int> { f, d, b, a, c, e, g }));
    // A repeat leaves To Front's order, and reverses To Back's again.
    Run(10617, {});
    Run(10617, {});
    EXPECT_EQ(Order(), (std::vector<int> { a, c, e, g, f, d, b }));
    Run(10618, {});
    EXPECT_EQ(Order(), (std::vector<int> { b, d, f, a, c, e, g }));
}

// A Text Arc whose point 3 stood on its start: in the mirror image the ends
// change places and point 3 goes with the new start.
TEST_F(ExecTransformTest, AMirroredTextArcKeepsPointThreeOnTheStart)
{
    const int arc = doc.GetNextEntityID();
    std::vector<CPoint3D> points { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 }, { 10, 0, 0 } };
    doc.AddEntity(kTextArcType, points.data(), 4,
        "abc\x14"
        "0400000000Arial");
    doc.GetEntity(arc)->SetMark(1);
    SetHandle(CPoint3D(20, 0, 0));
    app.SetMirrorType(0);
    app.SetMirrorCopy(0);

    Run(10194, { CPoint3D(20, 0, 0) }, 0x0001);

    // x mirrored about 20: the former end (0, 10) becomes (40, 10).
    const std::vector<CPoint3D> mirrored = Points(arc);
    ASSERT_EQ(mirrored.size(), 4u);
    ExpectPoint(mirrored[1], 40, 10);
    ExpectPoint(mirrored[2], 30, 0);
    ExpectPoint(mirrored[3], 40, 10);
}

// A slant handle's drag sheared an ellipse (centre (50, 50), half axes 20
// and 10, in the frame (30, 40)-(70, 60)); the refit stores an ellipse
// again, centred where the slant takes the former centre. The entity holds
// either the sheared outline the drag left or, when no drag feedback ran,
// still the ellipse.
struct SlantCase {
    const char* name;
    WORD id;
    CPoint3D to;
    bool outlineLeft;
    CPoint3D centre;
};

void PrintTo(const SlantCase& c, std::ostream* os)
{
    *os << c.name;
}

class SlantRefitTest : public ExecTransformTest, public ::testing::WithParamInterface<SlantCase> {
protected:
    // The ellipse as the Circle/Ellipse command defines it.
    std::vector<CPoint3D> Ellipse()
    {
        std::vector<CPoint3D> points { { 50, 50, 0 }, { 70, 50, 0 }, { 50, 60, 0 } };
        points.resize(7);
        int n = 3;
        NormalizeEllipseDefinition(10200, points, &n);
        points.resize(std::size_t(n));
        return points;
    }
};

TEST_P(SlantRefitTest, TheRefitIsCentredOnTheSlantedCentre)
{
    const SlantCase& c = GetParam();
    const int ellipse = Add(kEllipseType, Ellipse());
    view.handleFrame = CRect(30, 40, 70, 60);
    Start(c.id, { c.to });
    ASSERT_NE(doc.GetEntity(ellipse)->GetUndoCopy(), nullptr);
    CPoint3D frame[15];
    view.GetHandlePointsWorld(frame);
    if (c.outlineLeft) {
        // What the drag's feedback leaves: the outline, sheared, as a line.
        std::vector<CPoint3D> outline = Ellipse();
        int n = int(outline.size());
        TessellateEntity(kEllipseType, outline, &n, 1.0);
        outline.resize(std::size_t(n));
        const CMatrix4 slant = SlantByHandleMatrix(c.id, frame, c.to);
        for (CPoint3D& p : outline)
            TransformPointInPlace(&p, slant);
        CEntity* entity = doc.GetEntity(ellipse);
        entity->ReplacePoints(outline.data(), n);
        entity->SetPointCount(short(n));
        entity->SetTypeCode(kLineType);
    }
    doc.ExecuteCommand(c.id, 0x2000);

    EXPECT_TRUE(app.failures.empty());
    EXPECT_EQ(doc.GetEntityType(ellipse), kEllipseType);
    const std::vector<CPoint3D> refit = Points(ellipse);
    ASSERT_EQ(refit.size(), 7u);
    ExpectPoint(refit[0], c.centre.x, c.centre.y, 1e-9);
    // A shear lengthens the long axis or leaves it.
    EXPECT_GT(std::hypot(refit[1].x - refit[0].x, refit[1].y - refit[0].y), 19.9);
}

// Side middles of the frame: top (50, 40), bottom (50, 60), left (30, 50),
// right (70, 50). A drag one unit along a side moves the centre half a unit.
const SlantCase kSlantCases[] = {
    { "TopDraggedRight", 10503, { 60, 40, 0 }, false, { 55, 50, 0 } },
    { "TopDraggedRightAfterFeedback", 10503, { 60, 40, 0 }, true, { 55, 50, 0 } },
    { "BottomDraggedLeft", 10504, { 44, 60, 0 }, false, { 47, 50, 0 } },
    { "LeftDraggedDown", 10505, { 30, 60, 0 }, true, { 50, 55, 0 } },
    { "RightDraggedUp", 10506, { 70, 44, 0 }, false, { 50, 47, 0 } },
    { "RightDraggedUpAfterFeedback", 10506, { 70, 44, 0 }, true, { 50, 47, 0 } },
    { "NotMoved", 10503, { 50, 40, 0 }, true, { 50, 50, 0 } },
};

INSTANTIATE_TEST_SUITE_P(Handles, SlantRefitTest, ::testing::ValuesIn(kSlantCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlantHandleMatrixTest, TheDraggedSideFollowsAndTheOppositeStays)
{
    // The frame (0, 0)-(40, 20) in world terms: top y 0, bottom y 20.
    CPoint3D frame[8] = { { 0, 0, 0 }, { 40, 0, 0 }, { 0, 20, 0 }, { 40, 20, 0 }, { 20, 0, 0 },
        { 20, 20, 0 }, { 0, 10, 0 }, { 40, 10, 0 } };
    // The top side dragged a width to the right: the top moves a width, the
    // bottom stays.
    CPoint3D top(0, 0, 0);
    CPoint3D bottom(0, 20, 0);
    const CMatrix4 across = SlantByHandleMatrix(10503, frame, CPoint3D(60, 3, 0));
    TransformPointInPlace(&top, across);
    TransformPointInPlace(&bottom, across);
    ExpectPoint(top, 40, 0);
    ExpectPoint(bottom, 0, 20);
    // The right side dragged up by 5: the right moves, the left stays.
    CPoint3D right(40, 10, 0);
    CPoint3D left(0, 10, 0);
    const CMatrix4 up = SlantByHandleMatrix(10506, frame, CPoint3D(99, 5, 0));
    TransformPointInPlace(&right, up);
    TransformPointInPlace(&left, up);
    ExpectPoint(right, 40, 5);
    ExpectPoint(left, 0, 10);
    // A flat frame, or another command, gives no shear.
    CPoint3D flat[8] = {};
    CPoint3D p(7, 9, 0);
    TransformPointInPlace(&p, SlantByHandleMatrix(10503, flat, CPoint3D(60, 3, 0)));
    TransformPointInPlace(&p, SlantByHandleMatrix(10491, frame, CPoint3D(60, 3, 0)));
    ExpectPoint(p, 7, 9);
}

} // namespace
