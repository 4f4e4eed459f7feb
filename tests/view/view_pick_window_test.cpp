// Picking in a real drawing window on the offscreen platform: the previews'
// pick and the document's pick both measure the outline the window draws.
#include "geometry/type_codes.h"
#include "../support/drawing_window.h"
#include "view/entity_pick.h"

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

// A drawing window of the main frame, as the program opens it.
using PickWindow = test_support::DrawingWindowTest;

TEST_F(PickWindow, ACircleUnderTheMouseIsPickedOnItsOutline)
{
    // A circle of 60 pixels' radius around the window point (300, 300).
    const CPoint3D centre = WorldAt(QPoint(300, 300));
    const CPoint3D rim = WorldAt(QPoint(360, 300));
    CPoint3D circle[3] = { centre, rim, rim };
    const int id = NewEntity(kCircleArcType, circle, 3);
    ASSERT_GT(id, 0);
    // On the left of the circle, far from its defining points.
    const CPoint3D left = WorldAt(QPoint(241, 300));
    EXPECT_EQ(view->PickEntity(left, nullptr, 0, 0.0), id);
    const char circles[] = { char(kCircleArcType), 0 };
    EXPECT_EQ(view->PickEntity(left, circles, kPickKindString, 0.0), id);
    const char lines[] = { char(kLineType), 0 };
    EXPECT_EQ(view->PickEntity(left, lines, kPickKindString, 0.0), 0);
    // The document's pick, as the edit commands call it, finds it too and
    // moves the point onto the circle.
    CPoint3D at = left;
    int picked = -1, segment = -1;
    ASSERT_TRUE(doc->PickEntity(view, at, &picked, &segment, 0, 0.0, nullptr));
    EXPECT_EQ(picked, id);
    // The centre is no part of the outline.
    EXPECT_EQ(view->PickEntity(WorldAt(QPoint(300, 300)), nullptr, 0, 0.0), 0);
}

} // namespace
