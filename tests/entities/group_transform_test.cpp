// Group transforms: rotations about the reference point, the dominant axis,
// composing the owner chain with the view, world-device conversions and
// camera groups. Expected values were computed with numpy 1.24 when the
// tests were written: group matrices as T(c) Rz Ry Rx T(-c), chains as
// V O G, device points as floor(v + 0.5) after the scroll and depth mapping.
#include "../support/test_view_port.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "test_entity.h"

#include <gtest/gtest.h>

#include <numbers>
#include <utility>
#include <vector>

namespace {

class GroupTransformTest : public ::testing::Test {
protected:
    GroupTransformTest() { doc.SetActiveView(&view); }

    CGroup* AddRotationGroup(CGroup* parent, double ax, double ay, double az, CPoint3D centre)
    {
        CGroup* group = AddTestGroup(doc, parent, 1);
        group->SetRotation(ax, ay, az);
        centre.flag = 1.0;
        group->SetReferencePoint(centre);
        return group;
    }

    TestViewPort view;
    CKrdDoc doc;
};

CMatrix4 FromRows(const double (&m)[16])
{
    return CMatrix4(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12],
        m[13], m[14], m[15]);
}

void ExpectMatrixNear(const CMatrix4& actual, const CMatrix4& expected, double tolerance)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << r << "," << c;
    }
}

void ExpectIdentity(const CMatrix4& m, double tolerance)
{
    CMatrix4 identity;
    identity.SetIdentity();
    ExpectMatrixNear(m, identity, tolerance);
}

void ExpectPoint(const CPoint3D& p, double x, double y, double z, double tolerance = 0.0)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

} // namespace

TEST_F(GroupTransformTest, RotationTurnsAboutTheReferencePoint)
{
    CGroup* group = AddRotationGroup(nullptr, 0.3, -0.7, 1.1, CPoint3D(2, -1, 0.5));
    group->UpdateTransform(nullptr);
    // numpy: T(2, -1, 0.5) Rz(1.1) Ry(-0.7) Rx(0.3) T(-2, 1, -0.5)
    const double expected[16] = { 0.34692944965489897, -0.9377582425124973, -0.015793529118639904,
        0.37627962273702487, 0.681632986593423, 0.26366945348719223, -0.6825356334181358,
        -1.7583287029905859, 0.644217687237691, 0.22602632124962307, 0.7306816499355127,
        -0.9277498781935154, 0.0, 0.0, 0.0, 1.0 };
    ExpectMatrixNear(group->GetForwardMatrix(), FromRows(expected), 1e-12);
    ExpectIdentity(group->GetForwardMatrix() * group->GetInverseMatrix(), 1e-12);
    // The rotated z axis (-0.0158, -0.6825, 0.7307) points most along z.
    EXPECT_EQ(group->GetDominantAxis(), 2);
}

TEST_F(GroupTransformTest, QuarterTurnAboutZThroughAPoint)
{
    CGroup* group = AddRotationGroup(nullptr, 0, 0, std::numbers::pi / 2, CPoint3D(1, 0, 0));
    group->UpdateTransform(nullptr);
    const CPoint3D in(2, 0, 0);
    CPoint3D out;
    group->WorldToDeviceRounded(&in, &out, 1, nullptr);
    ExpectPoint(out, 1, 1, 0);
}

TEST_F(GroupTransformTest, DominantAxisOfTheRotatedZAxis)
{
    struct Case {
        double ax, ay, az;
        int axis;
    };
    // numpy, Rz Ry Rx (0, 0, 1): (0, 0, 1); (0, -1, 6e-17); (0.932, 0, 0.362);
    // (0.802, -0.306, 0.513); (0.149, -0.953, 0.262); (0.879, -0.198, 0.433).
    const Case cases[] = {
        { 0, 0, 0, 2 },
        { std::numbers::pi / 2, 0, 0, 1 },
        { 0, 1.2, 0, 0 },
        { 0.9, 0.6, 0.785398, 0 },
        { 1.3, 0.2, 0.1, 1 },
        { 0.8, -0.9, 2.0, 0 },
    };
    CGroup* group = AddRotationGroup(nullptr, 0, 0, 0, CPoint3D());
    for (const Case& c : cases) {
        group->SetRotation(c.ax, c.ay, c.az);
        group->UpdateTransform(nullptr);
        EXPECT_EQ(group->GetDominantAxis(), c.axis) << c.ax << " " << c.ay << " " << c.az;
    }
}

TEST_F(GroupTransformTest, WithoutAnActiveViewTheTransformIsTheIdentity)
{
    doc.SetActiveView(nullptr);
    CGroup* group = AddRotationGroup(nullptr, 0.3, 0.2, 0.1, CPoint3D(4, 5, 6));
    group->UpdateTransform(nullptr);
    ExpectIdentity(group->GetForwardMatrix(), 0.0);
    const CPoint3D in(1, 2, 3);
    CPoint3D out(7, 7, 7);
    group->WorldToDevice(&in, &out, 1, nullptr);
    ExpectPoint(out, 7, 7, 7); // no view: nothing written
}

TEST_F(GroupTransformTest, ChainOfGroupsAndTheViewToDevice)
{
    view.forward = CMatrix4(20, 0, 0, 300, 0, -20, 0, 200, 0, 0, 10, 5, 0, 0, 0, 1);
    view.scroll = CPoint(7, -3);
    view.depthScale = 2.5;
    view.depthOffset = 4;
    CGroup* outer = AddRotationGroup(nullptr, 0, 0, 0.5, CPoint3D(1, 1, 0));
    CGroup* inner = AddRotationGroup(outer, 0.2, 0, 0, CPoint3D(0, 0, 0));
    outer->UpdateTransform(nullptr);
    inner->UpdateTransform(nullptr);

    struct Case {
        CPoint3D world;
        CPoint3D device; // through V O G, scroll and depth
        CPoint3D rounded; // through V O G only
    };
    // numpy: V O G p = (342.8038, 209.2272, 25.7668) and (230.5394, 187.2814, 1.5435).
    const Case cases[] = {
        { { 1.3, -0.4, 2.2 }, { 336, 212, -54 }, { 343, 209, 26 } },
        { { -3.1, 2.7, -0.9 }, { 224, 190, 6 }, { 231, 187, 2 } },
    };
    for (const Case& c : cases) {
        CPoint3D in = c.world;
        in.flag = 3.0;
        CPoint3D out;
        inner->WorldToDevice(&in, &out, 1, view.handle());
        ExpectPoint(out, c.device.x, c.device.y, c.device.z);
        EXPECT_EQ(out.flag, 3.0);
        inner->WorldToDeviceRounded(&in, &out, 1, nullptr);
        ExpectPoint(out, c.rounded.x, c.rounded.y, c.rounded.z);
    }
    // numpy: inv(V O G) (123 + 7, 456 - 3, 4 + 7 / 2.5, 1).
    const CPoint3D device(123, 456, -7);
    CPoint3D world;
    inner->DeviceToWorld(&device, &world, 1, nullptr);
    ExpectPoint(world, -13.881192939905919, -6.260637413094148, 1.4527550244046532, 1e-9);
}

TEST_F(GroupTransformTest, PerspectiveViewDividesByW)
{
    view.forward = CMatrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -0.01, 1);
    CGroup* group = AddRotationGroup(nullptr, 0, 0, 0, CPoint3D());
    group->UpdateTransform(nullptr);
    const CPoint3D in(10, 20, 30);
    CPoint3D out;
    group->WorldToDeviceRounded(&in, &out, 1, nullptr);
    // w = 0.7: (14.2857, 28.5714, 42.8571)
    ExpectPoint(out, 14, 29, 43);
}

TEST_F(GroupTransformTest, DevicePointsRoundHalfUp)
{
    CGroup* group = AddRotationGroup(nullptr, 0, 0, 0, CPoint3D());
    group->UpdateTransform(nullptr);
    const CPoint3D in[] = { { 10.5, -10.5, 0 }, { 0.49, -0.51, 0 } };
    CPoint3D out[2];
    group->WorldToDeviceRounded(in, out, 2, nullptr);
    ExpectPoint(out[0], 11, -10, 0);
    ExpectPoint(out[1], 0, -1, 0);
}

TEST_F(GroupTransformTest, CameraGroupBuildsItsRecordFromTheView)
{
    view.zoom = 1.75;
    view.target = CPoint3D(3, 4, 5);
    view.eyeVector = CPoint3D(0.1, 0.2, 0.97);
    view.cached = CMatrix4(12, 0, 0, -170.6, 0, -12, 0, 300.9, 0, 0, 1, 0, 0, 0, 0, 1);
    view.cameraMatrix = CMatrix4(2, 0.5, 0, 10, 0, 3, 0.25, -4, 0.1, 0, 1.5, 2, 0, 0, 0, 1);
    CGroup* camera = AddTestGroup(doc, nullptr, 1);
    camera->SetTransformMode(CGroup::kCameraGroup);
    camera->SetRotation(0.1, 0.2, 0.3);
    camera->SetExtents(CPoint3D(0, 0, 0), CPoint3D(10, 4, 2));
    camera->UpdateTransform(nullptr);

    ASSERT_EQ(view.cameras.size(), 1u);
    const CViewCamera& record = view.cameras[0];
    EXPECT_EQ(record.kind, 1);
    // numpy: cached (5, 2, 1) = (-110.6, 276.9), truncated towards zero.
    EXPECT_EQ(record.deviceX, -110);
    EXPECT_EQ(record.deviceY, 276);
    EXPECT_EQ(record.flag, 1);
    EXPECT_EQ(record.zoom, 1.75);
    EXPECT_EQ(record.distance, 1000000.0);
    EXPECT_EQ(record.angles[2], 0.3);
    ExpectPoint(record.target, 5, 2, 1);
    ExpectPoint(record.eyeVector, 0.1, 0.2, 0.97);
    EXPECT_EQ(camera->GetForwardMatrix(), view.cameraMatrix);
    ExpectIdentity(camera->GetForwardMatrix() * camera->GetInverseMatrix(), 1e-12);

    // A rotation group inside the camera group is placed by the camera's
    // matrix, not the view's. numpy: Mk G p = (15.5327, -6.2049, 3.4216).
    view.forward = CMatrix4(100, 0, 0, 0, 0, 100, 0, 0, 0, 0, 100, 0, 0, 0, 0, 1);
    CGroup* inner = AddRotationGroup(camera, 0, 0, 0.4, CPoint3D(1, 0, 0));
    inner->UpdateTransform(nullptr);
    const CPoint3D in(2.5, -1.5, 0.75);
    CPoint3D out;
    inner->WorldToDeviceRounded(&in, &out, 1, nullptr);
    ExpectPoint(out, 16, -6, 3);

    // A camera record handed in goes to the view as it is.
    CViewCamera given;
    given.kind = 0;
    given.zoom = 9.0;
    camera->UpdateTransform(&given);
    ASSERT_EQ(view.cameras.size(), 2u);
    EXPECT_EQ(view.cameras[1].zoom, 9.0);
}

TEST_F(GroupTransformTest, RootCameraUsesTheViewsTargetAndMatrix)
{
    view.target = CPoint3D(3, 4, 5);
    view.forward = CMatrix4(2, 0, 0, 1, 0, 2, 0, 1, 0, 0, 2, 1, 0, 0, 0, 1);
    CGroup* root = doc.GetRootGroup();
    root->SetTransformMode(CGroup::kCameraGroup);
    root->UpdateTransform(nullptr);
    ASSERT_EQ(view.cameras.size(), 1u);
    EXPECT_EQ(view.cameras[0].kind, 0);
    ExpectPoint(view.cameras[0].target, 3, 4, 5);
    const CPoint3D in(1, 2, 3);
    CPoint3D out;
    root->WorldToDeviceRounded(&in, &out, 1, nullptr);
    ExpectPoint(out, 3, 5, 7);
}

TEST_F(GroupTransformTest, PushAndPopTheComposedMatrices)
{
    view.forward = CMatrix4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    CGroup* group = AddRotationGroup(nullptr, 0, 0, 0, CPoint3D());
    group->UpdateTransform(nullptr);
    group->PushViewTransform(nullptr);
    ASSERT_EQ(view.forwardStack.size(), 1u);
    EXPECT_EQ(view.forwardStack[0], view.forward);
    ExpectIdentity(view.forwardStack[0] * view.inverseStack[0], 1e-15);
    group->PopViewTransform(nullptr);
    EXPECT_TRUE(view.forwardStack.empty());
    EXPECT_TRUE(view.inverseStack.empty());
}

TEST_F(GroupTransformTest, RotateVectorTurnsAboutXThenYThenZ)
{
    CGroup* group = AddRotationGroup(
        nullptr, std::numbers::pi / 2, 0, std::numbers::pi / 2, CPoint3D(5, 5, 5));
    CPoint3D v(0, 1, 0);
    group->RotateVector(v);
    // x: (0, 1, 0) -> (0, 0, 1); z leaves (0, 0, 1) alone.
    ExpectPoint(v, 0, 0, 1, 1e-15);
    view.eyePoint = CPoint3D(1, 0, 0);
    CPoint3D eye;
    group->RotateViewVector(eye);
    ExpectPoint(eye, 0, 1, 0, 1e-15);
}

// A drawing pass keeps a group's composed transform from one entity to the
// next; each change a pass can make must still reach the device points.
TEST_F(GroupTransformTest, ReusedTransformFollowsEveryChangeInThePass)
{
    view.forward = CMatrix4(2, 0, 0, 100, 0, -2, 0, 50, 0, 0, 1, 0, 0, 0, 0, 1);
    CGroup* outer = AddRotationGroup(nullptr, 0, 0, 0, CPoint3D());
    CGroup* inner = AddRotationGroup(outer, 0, 0, 0, CPoint3D());
    CGroup* other = AddRotationGroup(nullptr, 0, 0, std::numbers::pi / 2, CPoint3D());
    const CPoint3D world(10, 5, 0);
    auto toDevice = [&](CGroup* group) {
        CPoint3D out;
        group->WorldToDevice(&world, &out, 1, view.handle());
        return out;
    };

    const CGroup::DeviceTransformReuse reuse;
    ExpectPoint(toDevice(inner), 120, 40, 0);
    // Another group in between has its own transform.
    ExpectPoint(toDevice(other), 90, 30, 0);
    ExpectPoint(toDevice(inner), 120, 40, 0);
    // Composed once: a view change nothing announces is not seen...
    view.forward = CMatrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    ExpectPoint(toDevice(inner), 120, 40, 0);
    // ...until a transform is pushed or popped,
    outer->PushViewTransform(view.handle());
    ExpectPoint(toDevice(inner), 10, 5, 0);
    outer->PopViewTransform(view.handle());
    // an owner's matrix is rebuilt,
    outer->SetRotation(0, 0, std::numbers::pi);
    outer->UpdateTransform(nullptr);
    ExpectPoint(toDevice(inner), -10, -5, 0);
    // or a walk trims the view's stacks.
    view.forward = CMatrix4(3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    doc.BeginEntityWalk(nullptr, FALSE, 0, view.handle(), FALSE);
    doc.EndEntityWalk(view.handle());
    ExpectPoint(toDevice(inner), -30, -15, 0);
}

// In a drawing pass a group whose own matrix is the identity takes the
// chain its owner composed instead of composing every level again; the
// matrices pushed must be exactly those composed link by link, whichever
// group of the nest asks first and whatever was pushed in between.
TEST_F(GroupTransformTest, ChainsKeptInAPassAreExactlyThoseComposedLinkByLink)
{
    view.forward = CMatrix4(20, 0.5, 0, 300, -0.25, -20, 0, 200, 0, 0, 10, 5, 0, 0, 0.001, 1);
    view.cameraMatrix = CMatrix4(2, 0.5, 0, 10, 0, 3, 0.25, -4, 0.1, 0, 1.5, 2, 0, 0, 0, 1);
    struct Level {
        double ax, az;
        bool camera;
    };
    const Level levels[] = { { 0, 0, false }, { 0, 0.3, false }, { 0, 0, false }, { 0, 0, false },
        { 0.2, 0.1, false }, { 0, 0, false }, { 0, 0, true }, { 0, 0, false }, { 0, 0, false },
        { 0, 1.1, false }, { 0, 0, false }, { 0, 0, false } };
    std::vector<CGroup*> nest;
    CGroup* parent = nullptr;
    for (const Level& level : levels) {
        CGroup* group = AddRotationGroup(parent, level.ax, 0, level.az, CPoint3D(1.5, -2.25, 0.5));
        if (level.camera)
            group->SetTransformMode(CGroup::kCameraGroup);
        group->UpdateTransform(nullptr);
        nest.push_back(group);
        parent = group;
    }
    auto pushed = [&](CGroup* group) {
        group->PushViewTransform(view.handle());
        const CMatrix4 forward = view.forwardStack.back();
        const CMatrix4 inverse = view.inverseStack.back();
        group->PopViewTransform(view.handle());
        return std::make_pair(forward, inverse);
    };
    std::vector<std::pair<CMatrix4, CMatrix4>> expected;
    for (CGroup* group : nest)
        expected.push_back(pushed(group));

    for (const bool innermostFirst : { true, false }) {
        SCOPED_TRACE(innermostFirst ? "innermost first" : "outermost first");
        const CGroup::DeviceTransformReuse reuse;
        for (std::size_t i = 0; i < nest.size(); ++i) {
            const std::size_t k = innermostFirst ? nest.size() - 1 - i : i;
            const auto [forward, inverse] = pushed(nest[k]);
            EXPECT_EQ(forward, expected[k].first) << "level " << k;
            EXPECT_EQ(inverse, expected[k].second) << "level " << k;
        }
    }
}
