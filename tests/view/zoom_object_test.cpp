// The zoom object and the paper fit on a view with no window: the scale each
// zoom command sets, the point it keeps, pan, zoom window and the fits.
#include "document/krd_doc.h"
#include "view/krd_view.h"
#include "view/krd_zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// Drives the zoom object and the paper fit on a view given a client area of 800 by 600, so
// expected positions can be worked out by hand. The document, view and zoom object are made afresh
// for each test, and the zoom object acts on the view passed to each call. Results are judged
// mostly through the view's own transform: Device shows where a world point lands, and World goes
// the other way. Where a command should do nothing, the zoom factor or the history count is
// compared as well.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

class ZoomObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetClientRect(CRect(0, 0, kWidth, kHeight));
        view.ResetCamera();
    }

    CPoint3D Device(const CPoint3D& world) const
    {
        CPoint3D device;
        view.WorldToDeviceExact(&world, &device, 1);
        return device;
    }
    CPoint3D World(double x, double y) const
    {
        const CPoint3D device(x, y, 0.0);
        CPoint3D world;
        view.DeviceToWorld(&device, &world, 1);
        return world;
    }

    // Declared first because the view and the zoom object are built with its address; members are
    // destroyed in reverse order, so the document outlives both.
    CKrdDoc doc;
    CKrdView view { &doc };
    CKrdZoom zoom { &doc };
};

struct ZoomCase {
    WORD id;
    double from;
    double to;
};

void PrintTo(const ZoomCase& c, std::ostream* os)
{
    *os << "command " << c.id << " from " << c.from << " to " << c.to;
}

class ZoomStep : public ZoomObject, public ::testing::WithParamInterface<ZoomCase> { };

// The default step is a quarter; the transform keeps the scale within its
// limits.
TEST_P(ZoomStep, TheCommandSetsTheScaleAndKeepsTheMiddleOfTheWindow)
{
    view.SetZoomFactor(GetParam().from);
    view.UpdateViewTransform();
    // Must be taken before the zoom, because World works through the transform current at the time
    // of the call.
    const CPoint3D middle = World(kWidth / 2, kHeight / 2);
    zoom.Zoom(&view, GetParam().id, nullptr, 0);
    EXPECT_NEAR(view.GetZoomFactor(), GetParam().to, 1e-12);
    const CPoint3D device = Device(middle);
    EXPECT_NEAR(device.x, kWidth / 2, 1e-6);
    EXPECT_NEAR(device.y, kHeight / 2, 1e-6);
}

// Zooming in multiplies by 1.25 and zooming out divides by it, giving 0.8. The last two cases hit
// the limits: 10 * 1.25 = 12.5 is held to 12, and 0.06 * 0.8 = 0.048 is raised to the lower limit.
// That limit is written as a float widened to double, since it differs from 0.05 by more than the
// 1e-12 tolerance.
INSTANTIATE_TEST_SUITE_P(Commands, ZoomStep,
    ::testing::Values(ZoomCase { 10054, 1.0, 1.25 }, ZoomCase { 10038, 1.0, 1.25 },
        ZoomCase { 10055, 1.0, 0.8 }, ZoomCase { 10039, 1.0, 0.8 }, ZoomCase { 10054, 10.0, 12.0 },
        ZoomCase { 10055, 0.06, static_cast<double>(0.05f) }));

TEST_F(ZoomObject, ZoomAtAPointBringsThePointToTheMiddle)
{
    const CPoint3D point(37.0, -12.5, 0.0);
    zoom.Zoom(&view, 10038, &point, 1);
    EXPECT_NEAR(view.GetZoomFactor(), 1.25, 1e-12);
    const CPoint3D device = Device(point);
    EXPECT_NEAR(device.x, kWidth / 2, 1e-6);
    EXPECT_NEAR(device.y, kHeight / 2, 1e-6);
    // The view before the zoom is kept for Zoom Previous.
    EXPECT_EQ(view.GetZoomHistoryCount(), 1);
}

TEST_F(ZoomObject, PanShowsTheReferenceWhereTheNewPositionWas)
{
    view.SetZoomFactor(2.0);
    view.UpdateViewTransform();
    const CPoint3D reference(10.0, 20.0, 0.0);
    const CPoint3D position(-5.0, 42.0, 0.0);
    // At zoom 2 the reference lies (10 + 5) * 2 = 30 device units right of the position, so the
    // pan has to move the picture 30 units left. The spot is read first because the pan changes
    // the transform.
    const CPoint3D wasAt = Device(position);
    zoom.Pan(&view, reference, position);
    const CPoint3D nowAt = Device(reference);
    EXPECT_NEAR(nowAt.x, wasAt.x, 1e-9);
    EXPECT_NEAR(nowAt.y, wasAt.y, 1e-9);
    EXPECT_EQ(view.GetZoomFactor(), 2.0);

    // A pan by nothing keeps no history step.
    const int steps = view.GetZoomHistoryCount();
    zoom.Pan(&view, reference, reference);
    EXPECT_EQ(view.GetZoomHistoryCount(), steps);
}

TEST_F(ZoomObject, ZoomWindowFillsTheWindowWithoutMarginAndIgnoresAFlatBox)
{
    const CPoint3D a(0.0, 0.0, 0.0);
    const CPoint3D b(200.0, 100.0, 0.0);
    zoom.ZoomWindow(&view, a, b);
    // The box is 2:1, the window 4:3: the width decides.
    EXPECT_NEAR(view.GetZoomFactor(), kWidth / 200.0, 1e-9);
    EXPECT_NEAR(Device(b).x - Device(a).x, kWidth, 1e-6);

    const double before = view.GetZoomFactor();
    const int steps = view.GetZoomHistoryCount();
    // A box with no height must be turned down before the view is saved, or the history would gain
    // a step that changes nothing.
    zoom.ZoomWindow(&view, a, CPoint3D(50.0, 0.0, 0.0));
    EXPECT_EQ(view.GetZoomFactor(), before);
    EXPECT_EQ(view.GetZoomHistoryCount(), steps);
}

TEST_F(ZoomObject, FitToWindowLeavesANeverUsedDrawingButFitPaperStillWorks)
{
    ASSERT_TRUE(HasNeverHeldEntity(doc));
    zoom.FitToWindow(&view, 10063, 1);
    EXPECT_EQ(view.GetZoomFactor(), 1.0);
    EXPECT_EQ(view.GetZoomHistoryCount(), 0);

    zoom.FitToWindow(&view, 10089, 1);
    const double unit = doc.GetDrawingUnit();
    const CPoint3D low = Device(CPoint3D(0.0, 0.0, 0.0));
    const CPoint3D high
        = Device(CPoint3D(doc.GetPageWidth() * unit, doc.GetPageHeight() * unit, 0.0));
    const double wide = (high.x - low.x) / kWidth;
    // Device y grows downwards, so the paper's lower edge has the larger y and the difference is
    // taken the other way round than for x.
    const double tall = (low.y - high.y) / kHeight;
    // The fit measures the paper in whole device units.
    EXPECT_NEAR(std::max(wide, tall), 0.95, 0.002);
    // The edges add up to the window's width when their midpoint is at half of it, so this checks
    // the centring.
    EXPECT_NEAR(low.x + high.x, kWidth, 1.5);
    EXPECT_NEAR(low.y + high.y, kHeight, 1.5);
}

TEST_F(ZoomObject, ThePaperFitCentresThePaperUnlessTheDrawingWasCreatedNew)
{
    const double unit = doc.GetDrawingUnit();
    view.FitPaperToView(doc.GetPageWidth(), doc.GetPageHeight());
    const double zoomFactor = view.GetZoomFactor();
    EXPECT_NEAR(zoomFactor,
        0.95
            * std::min(
                kWidth / (doc.GetPageWidth() * unit), kHeight / (doc.GetPageHeight() * unit)),
        1e-12);
    const CPoint3D low = Device(CPoint3D(0.0, 0.0, 0.0));
    const CPoint3D high
        = Device(CPoint3D(doc.GetPageWidth() * unit, doc.GetPageHeight() * unit, 0.0));
    EXPECT_NEAR(low.x + high.x, kWidth, 1e-6);
    EXPECT_NEAR(low.y + high.y, kHeight, 1e-6);

    // A paper far wider than the window keeps the world origin at the left.
    doc.SetPageSize(100.0, 1.0);
    view.SetZoomFactor(1.0);
    view.FitPaperToView(0.0, 0.0);
    EXPECT_NEAR(Device(CPoint3D()).x, 0.0, 1e-9);

    doc.SetCreatedNew(TRUE);
    view.FitPaperToView(8.5, 11.0);
    const CPoint3D origin = Device(CPoint3D());
    EXPECT_NEAR(origin.x, 0.0, 1e-9);
    // For a drawing marked as created new the world origin sits in the lower left corner, which is
    // y 600 in device units, instead of the paper being centred.
    EXPECT_NEAR(origin.y, kHeight, 1e-9);
}

} // namespace
