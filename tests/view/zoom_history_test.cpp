// Zoom history: push, Zoom Previous, one Zoom Redo, and the full history.
#include "view/krd_view.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(view.GetZoomHistoryMark(), 1);
    // The transform follows the restored view.
    const CPoint3D world(1.0, 0.0, 0.0);
    CPoint3D device;
    view.WorldToDeviceExact(&world, &device, 1);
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
    EXPECT_EQ(view.ZoomPrevious(), 0);
    EXPECT_EQ(view.GetZoomFactor(), 2.0);
    EXPECT_EQ(view.ZoomRedo(), 0);
}

TEST_F(ZoomHistory, APushClearsTheRedo)
{
    ZoomTo(2.0);
    ZoomTo(3.0);
    ASSERT_EQ(view.ZoomPrevious(), 1);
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
    view.SetZoomFactor(7.0);
    EXPECT_EQ(view.PushZoomHistory(0), 0);
    EXPECT_EQ(view.GetZoomHistoryCount(), 200);

    ASSERT_EQ(view.ZoomPrevious(), 1);
    EXPECT_EQ(view.GetZoomFactor(), 1.0); // the newest of the first 200
    EXPECT_EQ(view.GetZoomHistoryCount(), 199);
    view.SetZoomFactor(8.0);
    EXPECT_EQ(view.PushZoomHistory(0), 1);
    EXPECT_EQ(view.PushZoomHistory(0), 0);
}

TEST_F(ZoomHistory, ViewNotReadySavesWithoutPushing)
{
    CKrdView fresh;
    fresh.SaveViewState(0);
    EXPECT_EQ(fresh.GetZoomHistoryCount(), 0);
    view.SaveViewState(0);
    EXPECT_EQ(view.GetZoomHistoryCount(), 1);
}

} // namespace
