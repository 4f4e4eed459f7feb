// Move Point in a real drawing window: the end of a picked line follows the
// cursor while it is dragged, and stays where it is let go.
#include "../support/drawing_window.h"

#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kRegenerateAllViews = 10350;

using MovePointBand = test_support::DrawingWindowTest;

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    // A negative count is raised to 0 first, because cast to size_t it would ask for a huge
    // vector.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    int n = 0;
    if (!points.empty())
        entity.GetAllPoints(points.data(), &n);
    points.resize(std::size_t(std::max(n, 0)));
    return points;
}

TEST_F(MovePointBand, TheLinesEndFollowsTheCursor)
{
    const QPoint a(200, 400), b(600, 300);
    Command(10025);
    Click(a);
    Click(b);
    Key(Qt::Key_Return);
    ASSERT_EQ(Entities().size(), 1u);
    CEntity* line = Entities()[0];
    Command(10000);
    Click(QPoint(900, 80));
    QApplication::processEvents();
    // A quarter of the way from a to b: (3 * 200 + 600) / 4 = 300 and (3 * 400 + 300) / 4 = 375,
    // on the line but well away from both ends.
    Click((3 * a + b) / 4);
    QApplication::processEvents();
    ASSERT_TRUE(line->GetMark() & 1);
    const std::vector<CPoint3D> before = PointsOf(*line);
    ASSERT_EQ(before.size(), 2u);
    // The press aims at the stored end point turned back into widget pixels, not at b.
    const QPoint end = WidgetAt(before[1]);

    Move(end);
    QApplication::processEvents();
    MousePress(end);
    QApplication::processEvents();
    const QImage pressed = Shown();
    const QPoint to = end + QPoint(-60, 90);
    // Half of the way to the target, so the running command is checked before the end gets there.
    Move(end + QPoint(-30, 45));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), 10388);
    Move(to);
    QApplication::processEvents();
    EXPECT_FALSE(Shown() == pressed) << "no band";
    // The world length of one pixel: at zoom 2 it is 0.5, and the tolerance below is 1.0.
    const double pixel = 1.0 / view->GetZoomFactor();
    // Read with the button still down: the drag moves the entity's own point, not just a drawn
    // outline.
    std::vector<CPoint3D> moving = PointsOf(*line);
    ASSERT_EQ(moving.size(), 2u);
    EXPECT_NEAR(moving[1].x, WorldAt(to).x, 2 * pixel);
    EXPECT_NEAR(moving[1].y, WorldAt(to).y, 2 * pixel);
    EXPECT_DOUBLE_EQ(moving[0].x, before[0].x);
    MouseRelease(to);
    QApplication::processEvents();
    // Looked up again by id, so the check reads the entity the document holds after the release.
    const std::vector<CPoint3D> after = PointsOf(*doc->GetEntity(line->GetID()));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NEAR(after[1].x, WorldAt(to).x, 2 * pixel);
    EXPECT_NEAR(after[1].y, WorldAt(to).y, 2 * pixel);
    // What the screen shows, against what View > Regenerate All Views then
    // draws.
    const QImage shown = Shown();
    // The picture is taken before this command, since the redraw would wipe out any leftover band.
    Command(kRegenerateAllViews);
    EXPECT_TRUE(shown == Shown());
}

} // namespace
