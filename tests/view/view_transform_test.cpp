// The view's world/device mapping: the matrix formulas, the zoom clamp, the
// eye-length rule, rounding, the depth scale and the working plane.
#include "view/krd_view.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "geometry/matrix4.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <ostream>
#include <string>

namespace {

// The near distance in the depth formula. It is added to a point's z before dividing by near plus
// far, so points on the target plane have a device depth close to -1.
constexpr double kNear = 1000000.0;

// One view setting with one world point to convert. cx and cy are the device centre, and aspect
// stretches only the vertical direction.
struct ViewSetup {
    std::string name;
    double zoom, cx, cy, aspect;
    CPoint3D target;
    CPoint3D world;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ViewSetup& s, std::ostream* os)
{
    *os << s.name;
}

class TransformFormula : public ::testing::TestWithParam<ViewSetup> { };

// A view of no document has a drawing unit of 1: far is 10,000.
TEST_P(TransformFormula, ExactDeviceFollowsTheParallelProjection)
{
    const ViewSetup& s = GetParam();
    CKrdView view;
    view.ResetCamera();
    // The setters only store values. UpdateViewTransform builds the matrices from them, so it has
    // to come after the last one.
    view.SetZoomFactor(s.zoom)->SetDeviceCenter(s.cx, s.cy);
    view.SetAspect(s.aspect);
    view.SetViewTarget(s.target);
    view.UpdateViewTransform();

    CPoint3D device;
    ASSERT_EQ(view.WorldToDeviceExact(&s.world, &device, 1), 1);
    // For "Zoomed", x is 400 + 2.5 * (13 - 10) = 407.5 and y is 300 - 2.5 * (1 + 5) = 285. World y
    // grows upwards and device y downwards, hence the minus sign.
    EXPECT_NEAR(device.x, s.cx + s.zoom * (s.world.x - s.target.x), 1e-9);
    EXPECT_NEAR(device.y, s.cy - s.aspect * s.zoom * (s.world.y - s.target.y), 1e-9);
    // For "Depth", the point lies 5 above the target, so this is -(5 + 1000000) / 1010000, about
    // -0.990104.
    EXPECT_NEAR(device.z, -((s.world.z - s.target.z) + kNear) / (kNear + 10000.0), 1e-12);

    // World length per device unit, measured along the diagonal.
    const double perDevice = std::sqrt(1.0 + 1.0 / (s.aspect * s.aspect)) / std::sqrt(2.0) / s.zoom;
    // With aspect 1 the length per device unit is simply 1 / zoom, so "Zoomed" expects 1010000 *
    // 2.5 = 2525000. The tolerance grows with the zoom because the value does.
    EXPECT_NEAR(view.GetDepthScale(), (kNear + 10000.0) / perDevice, 1e-6 * s.zoom);
    EXPECT_NEAR(view.GetDepthOffset(), -kNear / (kNear + 10000.0), 1e-12);
    // The rounded conversion gives the depth in device units along z.
    CPoint3D rounded;
    view.WorldToDevice(&s.world, &rounded, 1);
    // Rounding is floor(x + 0.5), so the 407.5 of "Zoomed" becomes 408.
    EXPECT_EQ(rounded.x, std::floor(device.x + 0.5));
    EXPECT_EQ(rounded.y, std::floor(device.y + 0.5));
    // For "Depth" this is (7 - 2) * 3 = 15 device units. One unit of slack is allowed, unlike x
    // and y, which must match exactly.
    EXPECT_NEAR(rounded.z, std::floor((s.world.z - s.target.z) * s.zoom + 0.5), 1.0);
}

// The cases start from the identity-like setting and add zoom with a shifted target, an aspect
// other than 1, and a target and point off the z = 0 plane. The lambda turns the case name into
// the test name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(View, TransformFormula,
    ::testing::Values(ViewSetup { "Unit", 1.0, 0.0, 0.0, 1.0, {}, { 3.0, 4.0, 0.0 } },
        ViewSetup { "Zoomed", 2.5, 400.0, 300.0, 1.0, { 10.0, -5.0, 0.0 }, { 13.0, 1.0, 0.0 } },
        ViewSetup {
            "PrinterAspect", 0.5, 100.0, 50.0, 1.25, { -2.0, 7.0, 0.0 }, { 20.0, -30.0, 0.0 } },
        ViewSetup { "Depth", 3.0, 10.0, 10.0, 1.0, { 0.0, 0.0, 2.0 }, { 1.0, 1.0, 7.0 } }),
    [](const auto& info) { return info.param.name; });

struct Clamp {
    std::string name;
    double given, stored;
};

void PrintTo(const Clamp& c, std::ostream* os)
{
    *os << c.name;
}

class ZoomClamp : public ::testing::TestWithParam<Clamp> { };

TEST_P(ZoomClamp, RebuildStoresTheClampedZoom)
{
    CKrdView view;
    view.ResetCamera();
    view.SetZoomFactor(GetParam().given);
    // The setter alone stores the value as given.
    EXPECT_EQ(view.GetZoomFactor(), GetParam().given);
    // Clamping belongs to the rebuild, so a zoom read between the setter and the rebuild may lie
    // outside the limits.
    view.UpdateViewTransform();
    EXPECT_EQ(view.GetZoomFactor(), GetParam().stored);
}

// The lower limit is 0.05 held in single precision and widened to double. The comparison is exact,
// so plain 0.05 would not match. "Top" shows that the upper limit itself is allowed.
INSTANTIATE_TEST_SUITE_P(View, ZoomClamp,
    ::testing::Values(Clamp { "Above", 20.0, 12.0 }, Clamp { "Below", 0.01, 0.05000000074505806 },
        Clamp { "Inside", 3.0, 3.0 }, Clamp { "Top", 12.0, 12.0 }),
    [](const auto& info) { return info.param.name; });

TEST(ViewTransform, LongEyeHalvesTheShownZoomAndKeepsTheStoredValues)
{
    CKrdView view;
    view.ResetCamera();
    view.SetZoomFactor(2.0);
    view.SetEyeVector(CPoint3D(0.0, 12000.0, -16000.0)); // length 20,000
    view.UpdateViewTransform();

    const CPoint3D world(10.0, 0.0, 0.0);
    CPoint3D device;
    view.WorldToDeviceExact(&world, &device, 1);
    // At zoom 2 the point would land on x 20; the long eye vector halves this to 10. Only the
    // matrix is affected: the zoom and the eye vector read back below are those that were set.
    EXPECT_NEAR(device.x, 10.0, 1e-9);
    EXPECT_EQ(view.GetZoomFactor(), 2.0);
    CPoint3D eye;
    view.GetEyeVector(&eye);
    EXPECT_EQ(eye.y, 12000.0);
    EXPECT_EQ(eye.z, -16000.0);
}

// Halves go towards plus infinity, not away from zero: 2.5 becomes 3 but -2.5 becomes -2. The y
// value changes sign before it is rounded, so world y 1.5 is first -1.5 and then -1.
TEST(ViewTransform, RoundingTakesHalvesUpwards)
{
    CKrdView view;
    // ResetCamera alone leaves a usable transform, at zoom 1 with world (0, 0) on device (0, 0).
    view.ResetCamera();
    const CPoint3D world[] = { { 2.5, -2.5, 0.0 }, { -2.5, 2.5, 0.0 }, { 0.49, 1.5, 0.0 } };
    POINT device[3];
    ASSERT_EQ(view.WorldToDevicePoints(world, device, 3), 1);
    EXPECT_EQ(device[0].x, 3);
    EXPECT_EQ(device[0].y, 3);
    EXPECT_EQ(device[1].x, -2);
    EXPECT_EQ(device[1].y, -2);
    EXPECT_EQ(device[2].x, 0);
    EXPECT_EQ(device[2].y, -1);
}

TEST(ViewTransform, TargetMapsToTheCentreAndBack)
{
    CKrdView view;
    view.ResetCamera();
    const CPoint3D target(12.0, -8.0, 0.0);
    view.SetZoomFactor(1.7)->SetDeviceCenter(320.0, 240.0);
    view.SetViewTarget(target);
    // The origin offset is taken off after the mapping: the target falls on the centre (320, 240)
    // and comes out as (300, 230).
    view.SetDeviceOriginOffset(20.0, 10.0);
    view.UpdateViewTransform();

    CPoint3D device;
    // Preset to a value the conversion would not produce, so that any write to it shows.
    device.flag = 7.0;
    view.WorldToDevice(&target, &device, 1);
    EXPECT_EQ(device.x, 300.0);
    EXPECT_EQ(device.y, 230.0);
    EXPECT_EQ(device.z, 0.0);
    EXPECT_EQ(device.flag, 7.0); // the fourth value is left alone

    CPoint3D back;
    ASSERT_EQ(view.DeviceToWorld(&device, &back, 1), 1);
    EXPECT_NEAR(back.x, target.x, 1e-6);
    EXPECT_NEAR(back.y, target.y, 1e-6);
    EXPECT_NEAR(back.z, target.z, 1e-6);
    // A count of zero is refused with 0 instead of being treated as success.
    EXPECT_EQ(view.DeviceToWorld(&device, &back, 0), 0);
}

// Every conversion pair returns a world point within half a device unit.
TEST(ViewTransform, RoundTripsStayWithinHalfADeviceUnit)
{
    for (double zoom : { 0.05, 0.3, 1.0, 4.0, 12.0 }) {
        CKrdView view;
        view.ResetCamera();
        view.SetZoomFactor(zoom)->SetDeviceCenter(333.0, 222.0);
        view.SetViewTarget(CPoint3D(5.5, -3.25, 0.0));
        view.UpdateViewTransform();
        // Rounding moves a device coordinate by at most 0.5, which is 10 world units at zoom 0.05
        // and about 0.04 at zoom 12. The extra 1e-9 covers floating-point error. The clamp raises
        // 0.05 by a hair, which only makes the real error smaller.
        const double half = 0.5 / zoom + 1e-9;
        // Nine points from -97.3 to 93.9 on a sloping line, so x and y differ in value and in
        // their fractions.
        for (double x = -97.3; x < 100.0; x += 23.9) {
            const CPoint3D world(x, 0.37 * x - 11.0, 0.0);
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " x " << x);

            CPoint3D device, back;
            view.WorldToDevice(&world, &device, 1);
            view.DeviceToWorld(&device, &back, 1);
            EXPECT_NEAR(back.x, world.x, half);
            EXPECT_NEAR(back.y, world.y, half);

            POINT p;
            view.WorldToDevicePoints(&world, &p, 1);
            // A POINT carries no depth, yet the result must lie on z = 0, because the view
            // supplies its current depth.
            view.DevicePointToWorld(p, &back);
            EXPECT_NEAR(back.x, world.x, half);
            EXPECT_NEAR(back.y, world.y, half);
            EXPECT_NEAR(back.z, 0.0, 1e-6);

            CPoint3D exact, cached;
            // Nothing is rounded on this path, so the way back is held to 1e-6 instead of half a
            // unit. The head and cached matrices must also agree exactly while nothing else has
            // been pushed.
            view.WorldToDeviceExact(&world, &exact, 1);
            view.WorldToDeviceCached(&world, &cached, 1);
            EXPECT_EQ(exact.x, cached.x);
            EXPECT_EQ(exact.y, cached.y);
            view.DeviceDoubleToWorld(exact, &back);
            EXPECT_NEAR(back.x, world.x, 1e-6);
            EXPECT_NEAR(back.y, world.y, 1e-6);
            view.DeviceToWorldCached(&exact, &back, 1);
            EXPECT_NEAR(back.x, world.x, 1e-6);
            EXPECT_NEAR(back.y, world.y, 1e-6);
        }
    }
}

TEST(ViewTransform, DevicePointToWorldLeavesTheFourthValue)
{
    CKrdView view;
    view.ResetCamera();
    CPoint3D out;
    out.flag = 3.0;
    // Only x, y and z are written; device y -15 comes back as world y 15.
    view.DevicePointToWorld(POINT { 40, -15 }, &out);
    EXPECT_NEAR(out.x, 40.0, 1e-9);
    EXPECT_NEAR(out.y, 15.0, 1e-9);
    EXPECT_NEAR(out.z, 0.0, 1e-6);
    EXPECT_EQ(out.flag, 3.0);
}

TEST(ViewTransform, WorkingPlaneFixesTheDepthCoordinate)
{
    CKrdView view;
    view.ResetCamera();
    view.SetZoomFactor(2.0)->SetDeviceCenter(100.0, 100.0);
    view.UpdateViewTransform();
    // Axis 2 is z, so the plane coordinate set below must come back as the z of each point.
    EXPECT_EQ(view.GetWorkingPlaneAxis(), 2);
    for (double plane : { 0.0, 7.5, -120.0 }) {
        view.SetWorkingPlaneCoordinate(plane);
        // Points with negative coordinates and far down are included, since the mapping has no
        // window limits. For (150, 30) the result is x = 50 / 2 = 25 and y = 70 / 2 = 35, whatever
        // the plane.
        for (POINT p : { POINT { 0, 0 }, POINT { 150, 30 }, POINT { -40, 900 } }) {
            CPoint3D out;
            out.flag = 5.0;
            view.DeviceToWorldOnPlane(p, &out);
            EXPECT_NEAR(out.z, plane, 1e-6);
            EXPECT_NEAR(out.x, (p.x - 100.0) / 2.0, 1e-6);
            EXPECT_NEAR(out.y, -(p.y - 100.0) / 2.0, 1e-6);
        }
    }
    // The current depth is back as it was.
    CPoint3D origin, device;
    view.WorldToDeviceExact(&origin, &device, 1);
    // Converting on a plane must not leave that plane's depth behind: the current depth still
    // equals the device depth of the world origin.
    EXPECT_EQ(view.GetCurrentDepth(), device.z);
}

TEST(ViewTransform, RotationAnglesAreResetByTheRebuild)
{
    CKrdView plain, turned;
    plain.ResetCamera();
    turned.ResetCamera();
    turned.SetRotationAngles(0.3, -0.7, 1.1);
    // The rebuild drops the angles instead of applying them, so the turned view has to match the
    // plain one to the last bit, not just closely.
    turned.UpdateViewTransform();
    const CPoint3D world(17.0, -4.0, 2.0);
    CPoint3D a, b;
    plain.WorldToDeviceExact(&world, &a, 1);
    turned.WorldToDeviceExact(&world, &b, 1);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

TEST(ViewTransform, DrawingUnitSetsTheFarPlane)
{
    CKrdDoc doc;
    CKrdView view(&doc);
    view.ResetCamera();
    // The view takes its distances from the document's unit: far is 10000 units in the depth
    // formula, the camera's far distance is 100 units and the eye stands at -50. A change to one
    // factor does not carry over to the others.
    const double u = doc.GetDrawingUnit();
    EXPECT_NEAR(view.GetDepthOffset(), -kNear / (kNear + 10000.0 * u), 1e-12);
    EXPECT_EQ(view.GetCameraFarDistance(), 100.0 * u);
    CPoint3D eye;
    view.GetEyeVector(&eye);
    EXPECT_EQ(eye.z, -50.0 * u);
}

TEST(ViewTransform, ClientPointsAddTheScrollPosition)
{
    CKrdView view;
    view.ResetCamera();
    view.SetScrollPosition(CPoint(30, 40));
    const POINT client { 10, 20 };
    CPoint3D out;
    // Set to 9 to show that this conversion writes z itself, giving 0. The scroll position is
    // added first, so client (10, 20) is device (40, 60) and world (40, -60).
    out.z = 9.0;
    ASSERT_EQ(view.ClientPointsToWorld(&client, &out, 1), 1);
    EXPECT_NEAR(out.x, 40.0, 1e-9);
    EXPECT_NEAR(out.y, -60.0, 1e-9);
    EXPECT_EQ(out.z, 0.0);
}

TEST(ViewTransform, CameraMatrixCentresTheTargetAndTurnsAboutZ)
{
    CKrdView view;
    view.ResetCamera();
    view.SetDeviceCenter(50.0, 60.0);
    view.UpdateViewTransform();

    CViewCamera camera;
    // Kind 1 centres the target on the camera's own deviceX and deviceY; kind 0, tried below, uses
    // the centre of the view.
    camera.kind = 1;
    camera.deviceX = 200;
    camera.deviceY = 100;
    camera.flag = 0;
    camera.zoom = 30.0; // not clamped
    camera.target = CPoint3D(4.0, 5.0, 0.0);
    camera.angles[2] = std::acos(0.0); // a quarter turn
    camera.eyeVector = CPoint3D(0.0, 0.0, -50.0);
    CMatrix4 m;
    view.BuildCameraMatrix(camera, m);
    CPoint3D p(5.0, 5.0, 0.0);
    // The fourth value must be 1 for the matrix product to apply the shift as well as the turn and
    // scale.
    p.flag = 1.0;
    p = m * p;
    // The point lies one unit to the right of the target. The quarter turn brings it to one unit
    // below, and zoom 30 makes that 30 device units, so (200, 100) becomes (200, 130).
    EXPECT_NEAR(p.x, 200.0, 1e-9);
    EXPECT_NEAR(p.y, 130.0, 1e-9);

    camera.kind = 0; // the view's own centre
    view.BuildCameraMatrix(camera, m);
    CPoint3D t = camera.target;
    t.flag = 1.0;
    t = m * t;
    EXPECT_NEAR(t.x, 50.0, 1e-9);
    EXPECT_NEAR(t.y, 60.0, 1e-9);
    // Building a matrix for a camera leaves the view's own zoom alone, although the camera asked
    // for 30.
    EXPECT_EQ(view.GetZoomFactor(), 1.0);
}

TEST(ViewTransform, SavedStateSwapsBack)
{
    CKrdView view;
    view.ResetCamera();
    view.SetZoomFactor(2.0);
    view.SetViewTarget(CPoint3D(1.0, 2.0, 3.0));
    view.SaveViewState(0);
    view.SetZoomFactor(5.0);
    view.SetViewTarget(CPoint3D(-1.0, -2.0, -3.0));
    // This is an exchange, not a plain restore: zoom 2 becomes current again and 5 moves into the
    // saved slot, so a second swap would go back.
    EXPECT_EQ(view.SwapSavedViewState(), &view);
    EXPECT_EQ(view.GetZoomFactor(), 2.0);
    CPoint3D target;
    EXPECT_EQ(view.GetViewTarget(&target), &target);
    EXPECT_EQ(target.x, 1.0);
    EXPECT_EQ(view.GetSavedZoomFactor(), 5.0);
}

TEST(ViewTransform, ConversionsBeforeTheFirstRebuildWriteNothing)
{
    // ResetCamera is left out on purpose here, so both matrix lists are still empty and there is
    // no head matrix to convert with.
    CKrdView view;
    const CPoint3D world(1.0, 2.0, 3.0);
    CPoint3D out(9.0, 9.0, 9.0);
    POINT p { 4, 4 };
    EXPECT_EQ(view.WorldToDeviceExact(&world, &out, 1), 0);
    EXPECT_EQ(view.WorldToDevicePoints(&world, &p, 1), 0);
    // This conversion returns no status, so the untouched output is the only sign that it did
    // nothing.
    view.DevicePointToWorld(p, &out);
    EXPECT_EQ(out.x, 9.0);
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(CKrdView::GetHeadMatrix(view.GetForwardMatrices()), nullptr);
    view.ResetCamera();
    ASSERT_NE(CKrdView::GetHeadMatrix(view.GetForwardMatrices()), nullptr);
    // After the reset, the head of each list equals the cached matrix, so exact and cached
    // conversions start out the same.
    EXPECT_EQ(*CKrdView::GetHeadMatrix(view.GetForwardMatrices()), view.GetCachedForwardMatrix());
    EXPECT_EQ(*CKrdView::GetHeadMatrix(view.GetInverseMatrices()), view.GetCachedInverseMatrix());
    view.UpdateViewTransform();
    // The rebuild replaces the head instead of adding another, so the lists do not grow with
    // repeated updates.
    EXPECT_EQ(view.GetForwardMatrices().size(), 1u);
    EXPECT_EQ(view.GetInverseMatrices().size(), 1u);
}

TEST(ViewAccessors, CurrentPointsAgreeAndSettersChain)
{
    CKrdView view;
    CPoint3D p(1.0, 2.0, 3.0);
    p.flag = 4.0;
    view.SetCurrentPoint(p);
    CPoint3D a, b;
    view.GetCurrentPoint(&a);
    // The two getters must agree in all four values, the fourth included.
    view.GetCurrentPoint2(&b);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.flag, 4.0);

    // Each setter returns the view, which allows the chain. X and DY are locked while Y is not,
    // which shows that the locks are kept apart.
    view.SetLockX(1)->SetLockDY(1)->SetNoRedraw(1)->SetPendingCommand(10343);
    EXPECT_EQ(view.IsLockX(), 1);
    EXPECT_EQ(view.IsLockY(), 0);
    EXPECT_EQ(view.IsLockDY(), 1);
    EXPECT_EQ(view.GetNoRedraw(), 1);
    EXPECT_EQ(view.GetPendingCommand(), 10343);
    // Until a tile is assigned the index is -1, so such a view matches no tile when searched for
    // by number.
    EXPECT_EQ(view.GetTileIndex(), -1);
    EXPECT_EQ(view.GetScrollBarFlag(), 1);
}

} // namespace

// A filled square counts as hit inside its screen region only once that
// region was built for this very view.
TEST(ViewScreenPick, EntityRegionOnlyOnceBuiltForThisView)
{
    CKrdDoc doc;
    CKrdView view;
    view.ResetCamera();
    CKrdView other;
    other.ResetCamera();
    auto* square = new CDrawEntity(&doc);
    // The fifth corner repeats the first, which closes the square.
    const CPoint3D corners[5]
        = { { 10, 10, 0 }, { 50, 10, 0 }, { 50, 50, 0 }, { 10, 50, 0 }, { 10, 10, 0 } };
    square->SetTypeCode(kLineType);
    square->ReplacePoints(corners, 5);
    square->SetPointCount(5);
    square->SetFillKind(1);
    // The id is needed before the entity can be registered under it and added to the root group.
    // The extents are worked out last, once the points and their count are in place.
    const int id = doc.GetNextEntityID();
    square->SetID(id);
    square->SetOwnerID(doc.GetRootGroup()->GetID());
    doc.RegisterEntity(id, square);
    doc.GetRootGroup()->AddMember(id);
    square->RecalcExtents(1, 0);

    const CPoint3D world[2] = { { 30, 30, 0 }, { 200, 200, 0 } };
    POINT device[2];
    // The test points are taken through the view's own conversion, so they are in the same device
    // coordinates as the region: (30, 30) becomes (30, -30).
    view.WorldToDevicePoints(world, device, 2);
    const CPoint inside(device[0].x, device[0].y), outside(device[1].x, device[1].y);

    EXPECT_FALSE(view.PointInEntityRegion(*square, inside));
    // A region now exists, but for the other view. The next check shows that the hit test looks at
    // which view it was built for, not only at whether there is one.
    ASSERT_NE(square->MakeRegionCurrent(&other), nullptr);
    EXPECT_FALSE(view.PointInEntityRegion(*square, inside));
    ASSERT_NE(square->MakeRegionCurrent(&view), nullptr);
    EXPECT_TRUE(view.PointInEntityRegion(*square, inside));
    EXPECT_FALSE(view.PointInEntityRegion(*square, outside));
    // A thin line is no wide line.
    EXPECT_FALSE(view.HitTestWideLine(*square, inside));
}

// The view's conversions take each point through the head matrix as the
// general matrix product does, with the same division by the fourth value
// (none when it is 1 or 0), to the bit: the drawing pass and the clip test
// round what they give, so a last-bit difference moves a pixel.
struct HeadMatrix {
    std::string name;
    CMatrix4 forward;
};

void PrintTo(const HeadMatrix& h, std::ostream* os)
{
    *os << h.name;
}

class ConversionProduct : public ::testing::TestWithParam<HeadMatrix> { };

TEST_P(ConversionProduct, ExactAndCachedConversionsEqualTheMatrixProduct)
{
    const CMatrix4& m = GetParam().forward;
    CKrdView view;
    view.ResetCamera();
    // The offset uses values that binary doubles do not hold exactly, and the second is negative,
    // so subtracting it adds 37.3 to y.
    view.SetDeviceOriginOffset(0.1, -37.3);
    // The pushed pair becomes the head, which WorldToDeviceExact reads. The cached matrix is
    // separate and is tested after the rebuild below.
    view.PushMatrices(m, m.Inverse());
    // Fractions that binary doubles do not hold, so that a sum taken in
    // another order or a term left out shows in the last bits.
    const CPoint3D world[] = { { 0.0, 0.0, 0.0 }, { 1.0 / 3.0, 0.1, 0.0 },
        { -123.456, 789.012, 0.7 }, { 1e9 / 7.0, -1e9 / 11.0, -3.3 }, { 0.3, -0.2, 1e6 / 9.0 } };
    constexpr int kCount = int(std::size(world));
    // What the conversion gave for each point against the product with
    // `matrix`, then the origin offset taken off.
    auto expectProduct = [&](const CMatrix4& matrix, const CPoint3D* device) {
        for (int i = 0; i < kCount; ++i) {
            CPoint3D p = world[i];
            p.flag = 1.0;
            p = matrix * p;
            // The division comes before the offset is taken off. For "NegativeFourthValue" the
            // origin has x -0.7 and fourth value -2.5, which gives 0.28 and then 0.18 after the
            // offset.
            if (p.flag != 1.0 && p.flag != 0.0) {
                p.x /= p.flag;
                p.y /= p.flag;
                p.z /= p.flag;
            }
            // EXPECT_EQ on doubles allows no tolerance, so the expected value must be computed in
            // the same order of operations as the conversion.
            EXPECT_EQ(device[i].x, p.x - 0.1) << "point " << i;
            EXPECT_EQ(device[i].y, p.y + 37.3) << "point " << i;
            EXPECT_EQ(device[i].z, p.z) << "point " << i;
        }
    };
    CPoint3D device[kCount];
    ASSERT_EQ(view.WorldToDeviceExact(world, device, kCount), 1);
    expectProduct(m, device);

    // The cached matrix is the view's own, rebuilt with the transform.
    view.SetZoomFactor(1.7)->SetDeviceCenter(400.5, 300.25);
    view.SetViewTarget(CPoint3D(2.2, -1.1, 0.0));
    view.UpdateViewTransform();
    ASSERT_EQ(view.WorldToDeviceCached(world, device, kCount), 1);
    expectProduct(view.GetCachedForwardMatrix(), device);
}

// The matrices cover each way through the division: a fourth value of 1, one that varies with the
// point, zero, and a negative one, which must be divided by like any other.
INSTANTIATE_TEST_SUITE_P(View, ConversionProduct,
    ::testing::Values(
        HeadMatrix { "ScaleAndShift",
            CMatrix4(2.5, 0, 0, 960.3, 0, -2.5, 0, 540.7, 0, 0, 1e-4, -0.01, 0, 0, 0, 1) },
        HeadMatrix { "Turned",
            CMatrix4(0.6, -0.8, 0.1, 3.3, 0.8, 0.6, -0.2, -7.1, 0.05, 0.1, 0.9, 0.3, 0, 0, 0, 1) },
        // A perspective row: every point is divided by its fourth value.
        HeadMatrix { "Perspective",
            CMatrix4(1.1, 0.2, 0.3, 5.5, -0.4, 1.3, 0.1, 2.2, 0.0, 0.0, 1.0, 0.0, 1e-4, -2e-4,
                0.01, 1.0) },
        // The fourth value zero everywhere: nothing is divided.
        HeadMatrix { "FourthValueZero",
            CMatrix4(1.5, 0.25, 0, 1.0 / 3.0, 0.5, -1.5, 0, 0.1, 0, 0, 1, 0, 0, 0, 0, 0) },
        HeadMatrix { "NegativeFourthValue",
            CMatrix4(3.0, 0, 0.2, -0.7, 0, 3.0, 0.4, 0.9, 0, 0, 1, 0, 0, 0, 0, -2.5) }),
    [](const auto& info) { return info.param.name; });
