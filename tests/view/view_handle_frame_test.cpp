// The selection's handle frame of a real drawing window: picked by the
// mouse, a shape's screen box becomes the view's handle frame, its corners
// and side middles the world handle points, and the handle snap catches them.
#include "../support/drawing_window.h"

#include <cmath>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

using HandleFrame = test_support::DrawingWindowTest;

TEST_F(HandleFrame, APickedRectangleGivesTheFrameItsScreenBox)
{
    EXPECT_TRUE(view->GetHandleFrame().IsRectEmpty());
    Command(10029);
    Click(QPoint(200, 200));
    Click(QPoint(320, 280));
    ASSERT_EQ(Entities().size(), 1u);
    Click(QPoint(200, 240)); // on its left side
    ASSERT_TRUE(doc->HasSelection());

    // The frame holds the box, a pixel or two of line width around it.
    const CRect frame = view->GetHandleFrame();
    ASSERT_FALSE(frame.IsRectEmpty());
    const CPoint scroll = view->GetScrollPosition();
    CPoint topLeft = ClientAt(QPoint(200, 200)), bottomRight = ClientAt(QPoint(320, 280));
    topLeft.Offset(scroll.x, scroll.y);
    bottomRight.Offset(scroll.x, scroll.y);
    EXPECT_NEAR(frame.left, topLeft.x, 2);
    EXPECT_NEAR(frame.top, topLeft.y, 2);
    EXPECT_NEAR(frame.right, bottomRight.x, 2);
    EXPECT_NEAR(frame.bottom, bottomRight.y, 2);

    // The world handle points: corners, then the middles of the sides.
    CPoint3D handles[15];
    view->GetHandlePointsWorld(handles);
    const double pixel = 1.0 / view->GetZoomFactor();
    const CPoint3D a = WorldAt(QPoint(200, 200)), b = WorldAt(QPoint(320, 280));
    EXPECT_NEAR(handles[0].x, a.x, 3 * pixel);
    EXPECT_NEAR(handles[0].y, a.y, 3 * pixel);
    EXPECT_NEAR(handles[3].x, b.x, 3 * pixel);
    EXPECT_NEAR(handles[3].y, b.y, 3 * pixel);
    EXPECT_NEAR(handles[4].x, (a.x + b.x) / 2, 3 * pixel);
    EXPECT_NEAR(handles[7].y, (a.y + b.y) / 2, 3 * pixel);

    // The document's selection box follows.
    CPoint3D low, high, centre;
    doc->GetSelectionBox(&low, &high, &centre);
    EXPECT_NEAR(low.x, std::min(a.x, b.x), 3 * pixel);
    EXPECT_NEAR(high.y, std::max(a.y, b.y), 3 * pixel);

    // The handle snap catches 3 pixels from the bottom-right handle and
    // lands on it; 7 pixels away it does not.
    const QPoint corner = WidgetAt(handles[3]);
    CPoint3D near = WorldAt(corner + QPoint(-3, 3));
    ASSERT_TRUE(view->SnapToSelectionHandle(near));
    EXPECT_NEAR(near.x, handles[3].x, 1e-6);
    EXPECT_NEAR(near.y, handles[3].y, 1e-6);
    CPoint3D far = WorldAt(corner + QPoint(-7, -7));
    EXPECT_FALSE(view->SnapToSelectionHandle(far));

    // Nothing selected: no frame.
    doc->DeselectAll(0);
    doc->RecalcViewHandles();
    EXPECT_TRUE(view->GetHandleFrame().IsRectEmpty());
}

} // namespace
