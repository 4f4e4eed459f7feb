// View > Aerial View in a real main window: a free window whose view shows
// the whole drawing with the drawing window's part framed; the frame follows
// the drawing window's zoom, and a drag in the aerial view pans the drawing
// window.
#include "../support/drawing_window.h"
#include "frame/aerial_frame.h"
#include "frame/aerial_view.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using test_support::DrawingWindowTest;

constexpr WORD kAerialView = 10929;
constexpr WORD kZoomIn = 10054;

class AerialWindow : public DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // A line across the paper and one well beyond it on the right.
        CPoint3D across[2] = { CPoint3D(0, 0, 0), CPoint3D(800, 600, 0) };
        CPoint3D beyond[2] = { CPoint3D(3000, 0, 0), CPoint3D(3200, 300, 0) };
        ASSERT_TRUE(NewEntity(1, across, 2));
        ASSERT_TRUE(NewEntity(1, beyond, 2));
        Command(kAerialView);
        QApplication::processEvents();
        CAerialFrameWnd* frameWnd = frame->GetAerialFrame(*doc);
        ASSERT_TRUE(frameWnd);
        aerial = dynamic_cast<CAerialView*>(frameWnd->GetActiveView());
        ASSERT_TRUE(aerial);
        test_support::LetTheLoopRun();
    }
    // The drawing window's middle as a world point.
    CPoint3D MainCentre() const { return view->ClientToWorld(view->GetClientRect().CenterPoint()); }
    // Whether the aerial view shows its frame colour along the frame's top
    // edge.
    bool ShowsFrameAt(const CRect& r) const
    {
        const QImage shown = test_support::ShownPicture(aerial->GetWidget());
        int hits = 0, tried = 0;
        for (int x = r.left + 4; x < r.right - 4; x += 3) {
            ++tried;
            for (int dy = -1; dy <= 1; ++dy)
                if (shown.valid(x, r.top + dy)
                    && shown.pixelColor(x, r.top + dy) == QColor(192, 0, 0)) {
                    ++hits;
                    break;
                }
        }
        return tried > 0 && hits > tried * 3 / 4;
    }
    CAerialView* aerial = nullptr;
};

TEST_F(AerialWindow, ShowsTheWholeDrawingWithTheDrawingWindowFramed)
{
    const CRect client = aerial->GetClientRect();
    // Both lines lie inside the aerial window.
    for (const CPoint3D& p : { CPoint3D(0, 0, 0), CPoint3D(3200, 300, 0) }) {
        POINT at {};
        aerial->WorldToDevicePoints(&p, &at, 1);
        const CPoint scroll = aerial->GetScrollPosition();
        EXPECT_TRUE(client.PtInRect(CPoint(at.x - scroll.x, at.y - scroll.y))) << p.x;
    }
    const CRect framed = aerial->GetMainViewFrame();
    EXPECT_GT(framed.Width(), 10);
    EXPECT_TRUE(ShowsFrameAt(framed));
    // The drawing window keeps the commands.
    EXPECT_EQ(doc->GetActiveView(), view);
    // A second Aerial View makes no second window.
    Command(kAerialView);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetViews().size(), 2u);
}

TEST_F(AerialWindow, TheFrameFollowsTheDrawingWindowsZoom)
{
    const CRect before = aerial->GetMainViewFrame();
    Command(kZoomIn);
    test_support::LetTheLoopRun();
    const CRect after = aerial->GetMainViewFrame();
    EXPECT_NEAR(double(after.Width()), before.Width() / 1.25, 2.0);
    EXPECT_NEAR(double(after.Height()), before.Height() / 1.25, 2.0);
    EXPECT_TRUE(ShowsFrameAt(after));
    EXPECT_FALSE(ShowsFrameAt(before));
}

TEST_F(AerialWindow, ADragInTheAerialViewPansTheDrawingWindow)
{
    const CRect before = aerial->GetMainViewFrame();
    const CPoint3D centre = MainCentre();
    const double zoom = view->GetZoomFactor();
    const QPoint from(before.CenterPoint().x, before.CenterPoint().y);
    const QPoint to = from + QPoint(30, 12);
    const CPoint3D worldFrom = aerial->ClientToWorld(CPoint(from.x(), from.y()));
    const CPoint3D worldTo = aerial->ClientToWorld(CPoint(to.x(), to.y()));
    test_support::UserDrag(aerial->GetWidget(), from, to);
    test_support::LetTheLoopRun();
    const CPoint3D moved = MainCentre();
    const double tolerance = 2.0 / zoom; // a pixel or two of the drawing window
    EXPECT_NEAR(moved.x - centre.x, worldTo.x - worldFrom.x, tolerance);
    EXPECT_NEAR(moved.y - centre.y, worldTo.y - worldFrom.y, tolerance);
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), zoom);
    const CRect after = aerial->GetMainViewFrame();
    EXPECT_NEAR(after.left - before.left, 30, 2);
    EXPECT_NEAR(after.top - before.top, 12, 2);
    EXPECT_TRUE(ShowsFrameAt(after));
}

} // namespace

namespace {

// Closing the drawing closes its aerial window with it.
TEST_F(AerialWindow, ClosingTheDrawingClosesItsAerialWindow)
{
    const CKrdDoc* closed = doc;
    const auto aerialWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && w->windowTitle() == "Aerial View" ? 1 : 0;
        return n;
    };
    ASSERT_EQ(aerialWindows(), 1);
    doc->SetModifiedFlag(FALSE);
    Command(57602); // Close
    QApplication::processEvents();
    EXPECT_FALSE(app->GetCurrentDocument());
    EXPECT_FALSE(frame->GetAerialFrame(*closed));
    EXPECT_EQ(aerialWindows(), 0);
    doc = nullptr;
}

} // namespace
