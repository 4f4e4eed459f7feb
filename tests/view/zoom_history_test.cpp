// Zoom history: push, Zoom Previous, one Zoom Redo, and the full history.
#include "view/krd_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

// Checks how a view steps back and forward through earlier zooms, and how it takes in a stored
// view state. The camera is reset before each test. ZoomTo pushes a record before it changes the
// view, so a record holds the zoom that the command left behind. ZoomPrevious brings the newest
// record back into the view, and ZoomRedo returns once to the view it replaced, unless a new push
// comes first. The parameterised tests build on the same fixture and check that one unusable value
// leaves the other values of the state applied.
class ZoomHistory : public ::testing::Test {
protected:
    void SetUp() override { view.ResetCamera(); }

    // Zooms to `zoom` the way a zoom command does: the view is saved first.
    void ZoomTo(double zoom)
    {
        view.SaveViewState(0);
        view.SetZoomFactor(zoom);
        view.SetViewTarget(CPoint3D(zoom, -zoom, 0.0));
        view.UpdateViewTransform();
    }

    CKrdView view;
};

TEST_F(ZoomHistory, PreviousStepsBackAndRedoReturnsOnce)
{
    // The three saves record zooms 1, 2 and 3; zoom 4 is at this point only in the view itself, so
    // ZoomPrevious has to keep it for the redo.
    ZoomTo(2.0);
    ZoomTo(3.0);
    ZoomTo(4.0);
    ASSERT_EQ(view.GetZoomHistoryCount(), 3);

    ASSERT_EQ(view.ZoomPrevious(), 1);
    EXPECT_EQ(view.GetZoomFactor(), 3.0);
    CPoint3D target;
    view.GetViewTarget(&target);
    EXPECT_EQ(target.x, 3.0);
    EXPECT_EQ(view.GetZoomHistoryCount(), 2);
    // A mark of 1 means one redo is waiting; a later push sets it back to 0.
    EXPECT_EQ(view.GetZoomHistoryMark(), 1);
    // The transform follows the restored view.
    const CPoint3D world(1.0, 0.0, 0.0);
    CPoint3D device;
    view.WorldToDeviceExact(&world, &device, 1);
    // With zoom 3 and target x 3, world x 1 lands at 3 * (1 - 3) = -6. A transform left over from
    // zoom 4 and target 4 would give -12.
    EXPECT_NEAR(device.x, 3.0 * (1.0 - 3.0), 1e-9);

    ASSERT_EQ(view.ZoomRedo(), 1);
    EXPECT_EQ(view.GetZoomFactor(), 4.0);
    EXPECT_EQ(view.GetZoomHistoryCount(), 3);
    EXPECT_EQ(view.ZoomRedo(), 0);
    EXPECT_EQ(view.GetZoomFactor(), 4.0);

    // After the redo the same record is undone again.
    ASSERT_EQ(view.ZoomPrevious(), 1);
    EXPECT_EQ(view.GetZoomFactor(), 3.0);
    ASSERT_EQ(view.ZoomPrevious(), 1);
    EXPECT_EQ(view.GetZoomFactor(), 2.0);
}

TEST_F(ZoomHistory, OneRecordIsNotEnoughToStepBack)
{
    EXPECT_EQ(view.ZoomPrevious(), 0);
    ZoomTo(2.0);
    // The single record holds zoom 1, yet a step back needs at least two, so the call returns 0
    // and the zoom stays 2. As nothing was undone, the redo below has nothing to return to either.
    EXPECT_EQ(view.ZoomPrevious(), 0);
    EXPECT_EQ(view.GetZoomFactor(), 2.0);
    EXPECT_EQ(view.ZoomRedo(), 0);
}

TEST_F(ZoomHistory, APushClearsTheRedo)
{
    ZoomTo(2.0);
    ZoomTo(3.0);
    ASSERT_EQ(view.ZoomPrevious(), 1);
    // The step back left zoom 2 and a redo to zoom 3. The push inside this call drops that redo,
    // otherwise ZoomRedo would jump from 5 to a view of the abandoned branch.
    ZoomTo(5.0);
    EXPECT_EQ(view.GetZoomHistoryMark(), 0);
    EXPECT_EQ(view.ZoomRedo(), 0);
    EXPECT_EQ(view.GetZoomFactor(), 5.0);
}

TEST_F(ZoomHistory, FullHistoryRefusesUntilPreviousMakesRoom)
{
    for (int i = 0; i < CKrdView::kZoomHistorySize; ++i)
        ASSERT_EQ(view.PushZoomHistory(0), 1) << i;
    EXPECT_EQ(view.GetZoomHistoryCount(), 200);
    // Zoom 7 is set only in the view and its push is refused, so the step back below must give 1,
    // not 7.
    view.SetZoomFactor(7.0);
    EXPECT_EQ(view.PushZoomHistory(0), 0);
    EXPECT_EQ(view.GetZoomHistoryCount(), 200);

    ASSERT_EQ(view.ZoomPrevious(), 1);
    EXPECT_EQ(view.GetZoomFactor(), 1.0); // the newest of the first 200
    EXPECT_EQ(view.GetZoomHistoryCount(), 199);
    view.SetZoomFactor(8.0);
    EXPECT_EQ(view.PushZoomHistory(0), 1);
    // The count went from 200 to 199 and back to 200, so there was room for exactly one push.
    EXPECT_EQ(view.PushZoomHistory(0), 0);
}

TEST_F(ZoomHistory, ViewNotReadySavesWithoutPushing)
{
    // This view never had ResetCamera called, unlike the fixture's, and its save must leave the
    // history empty.
    CKrdView fresh;
    fresh.SaveViewState(0);
    EXPECT_EQ(fresh.GetZoomHistoryCount(), 0);
    view.SaveViewState(0);
    EXPECT_EQ(view.GetZoomHistoryCount(), 1);
}

// The view state a drawing's file gives back: usable values are applied and
// become where Zoom Previous starts from; a value that is no finite number
// (or a zoom of zero or less) leaves the view's own.
struct StoredState {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    double zoom;
    CPoint3D target;
    CPoint3D eye;
    double centreX;
};
void PrintTo(const StoredState& c, std::ostream* os)
{
    *os << c.name;
}

class AppliedViewState : public ZoomHistory, public ::testing::WithParamInterface<StoredState> { };

TEST_P(AppliedViewState, UnusableValuesLeaveTheViewAsItIs)
{
    const StoredState& c = GetParam();
    ZoomTo(2.0);
    // The starting values differ from those in the cases (centre 40 against 70, eye z 1 against 2,
    // target x 2 against 5), so a kept value can't be mistaken for an applied one.
    view.SetDeviceCenter(40.0, 50.0);
    view.SetEyeVector(CPoint3D(0.0, 0.0, 1.0));
    view.UpdateViewTransform();
    const double zoom = view.GetZoomFactor();
    const int history = view.GetZoomHistoryCount();
    CViewState state;
    // With every flag set, a value can be left out only because it is unusable, not because it is
    // absent.
    state.hasZoom = state.hasTarget = state.hasEye = state.hasDeviceCenter = true;
    state.zoom = c.zoom;
    state.target = c.target;
    state.eye = c.eye;
    state.deviceCenterX = c.centreX;
    state.deviceCenterY = 60.0;

    view.ApplyViewState(state);

    const bool usable = std::isfinite(c.zoom) && c.zoom > 0.0;
    EXPECT_EQ(view.GetZoomFactor(), usable ? c.zoom : zoom);
    CPoint3D target;
    view.GetViewTarget(&target);
    // One infinite or NaN coordinate makes the sum non-finite, so the point is refused as a whole:
    // target (5, 6, NaN) must leave x at 2 although 5 itself is usable.
    const bool targetUsable = std::isfinite(c.target.x + c.target.y + c.target.z);
    EXPECT_EQ(target.x, targetUsable ? c.target.x : 2.0);
    const CPoint3D eye = view.GetEyePoint();
    const bool eyeUsable = std::isfinite(c.eye.x + c.eye.y + c.eye.z);
    EXPECT_EQ(eye.z, eyeUsable ? c.eye.z : 1.0);
    double x = 0.0;
    double y = 0.0;
    view.GetDeviceCenter(&x, &y);
    EXPECT_EQ(x, std::isfinite(c.centreX) ? c.centreX : 40.0);
    // The transform is whole: a world point lands on a finite device point.
    const CPoint3D world(10.0, 20.0, 0.0);
    CPoint3D device;
    view.WorldToDeviceExact(&world, &device, 1);
    EXPECT_TRUE(std::isfinite(device.x) && std::isfinite(device.y)) << device.x << " " << device.y;
    // What was read is no step of the zoom history.
    EXPECT_EQ(view.GetZoomHistoryCount(), history);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(States, AppliedViewState,
    ::testing::Values(StoredState { "Usable", 3.0, CPoint3D(5, 6, 0), CPoint3D(0, 0, 2), 70.0 },
        StoredState { "ZoomNotANumber", kNaN, CPoint3D(5, 6, 0), CPoint3D(0, 0, 2), 70.0 },
        StoredState { "ZoomInfinite", kInf, CPoint3D(5, 6, 0), CPoint3D(0, 0, 2), 70.0 },
        StoredState { "ZoomZero", 0.0, CPoint3D(5, 6, 0), CPoint3D(0, 0, 2), 70.0 },
        StoredState { "TargetInfinite", 3.0, CPoint3D(kInf, 6, 0), CPoint3D(0, 0, 2), 70.0 },
        StoredState { "TargetDepthNotANumber", 3.0, CPoint3D(5, 6, kNaN), CPoint3D(0, 0, 2), 70.0 },
        StoredState { "EyeNotANumber", 3.0, CPoint3D(5, 6, 0), CPoint3D(kNaN, 0, 2), 70.0 },
        StoredState { "CentreInfinite", 3.0, CPoint3D(5, 6, 0), CPoint3D(0, 0, 2), -kInf }),
    [](const ::testing::TestParamInfo<StoredState>& info) { return std::string(info.param.name); });

} // namespace
