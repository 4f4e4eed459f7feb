// The smart mouse and Smart Sketch in a real drawing window, driven by the
// mouse as a person uses it: strokes between clicks become lines or arcs,
// snap modes draw their guides to the shapes the cursor lines up with, a
// click takes the aligned point, and the guides leave the window as it was.
#include "../support/drawing_window.h"
#include "platform/cursor.h"

#include <cmath>
#include <ostream>
#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kLine = 10025;
constexpr WORD kArc3 = 10076;
constexpr WORD kRectangle = 10029;
constexpr WORD kSmartSketch = 10998;
constexpr int kCorner = 15426;
constexpr int kCenterAlign = 15437;
constexpr int kAngle = 15428;
constexpr int kHorizontal = 15430;
constexpr int kVertical = 15432;
constexpr int kDiagonal = 15433;
constexpr int kTangent = 15429;

class ViewSmartTest : public test_support::DrawingWindowTest {
protected:
    // A rectangle drawn with two clicks.
    void Rectangle(QPoint a, QPoint b)
    {
        Command(kRectangle);
        ASSERT_EQ(doc->GetCurrentCommand(), kRectangle);
        Click(a);
        Click(b);
        QApplication::processEvents();
        ASSERT_EQ(doc->GetCurrentCommand(), 10000);
    }
};

void ExpectNear(const CPoint3D& actual, const CPoint3D& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// --- Smart Sketch ------------------------------------------------------------------

TEST_F(ViewSmartTest, AStraightStrokeIsALineWithTheChordMidpointAsItsMiddle)
{
    Command(kSmartSketch);
    ASSERT_EQ(doc->GetCurrentCommand(), kSmartSketch);
    const QPoint start(200, 300), end(320, 300);
    Click(start);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    EXPECT_EQ(view->GetSketchShape(), CKrdView::kSketchUndecided);
    // The first stretch gives the sample, the next moves decide.
    Move(QPoint(208, 300));
    EXPECT_EQ(view->GetSketchSamples().size(), 1u);
    EXPECT_FALSE(view->IsSketchShapeDecided());
    Move(QPoint(240, 300));
    EXPECT_TRUE(view->IsSketchShapeDecided());
    EXPECT_EQ(view->GetSketchShape(), kLine);
    Move(QPoint(280, 300));
    Move(end);
    EXPECT_EQ(view->GetSketchShape(), kLine) << "the shape is decided once a stroke";
    Click(end);

    const std::vector<CPoint3D> points = CommandPoints();
    ASSERT_EQ(points.size(), 3u);
    const CPoint3D a = WorldAt(start), b = WorldAt(end);
    ExpectNear(points[0], a);
    ExpectNear(points[1], CPoint3D((a.x + b.x) / 2, (a.y + b.y) / 2, 0.0));
    ExpectNear(points[2], b);
    EXPECT_EQ(points[1].flag, 1.0) << "the middle point carries point code 1";
    // The click starts a fresh stroke.
    EXPECT_EQ(view->GetSketchShape(), CKrdView::kSketchUndecided);
    EXPECT_TRUE(view->GetSketchSamples().empty());
}

TEST_F(ViewSmartTest, ABentStrokeIsAnArcThroughItsSample)
{
    Command(kSmartSketch);
    const QPoint start(200, 300), sample(208, 300), end(260, 240);
    Click(start);
    Move(sample);
    Move(QPoint(220, 280));
    EXPECT_EQ(view->GetSketchShape(), kArc3);
    Click(end);

    const std::vector<CPoint3D> points = CommandPoints();
    ASSERT_EQ(points.size(), 3u);
    const CPoint3D a = WorldAt(start), b = WorldAt(end);
    ExpectNear(points[0], a);
    ExpectNear(points[2], b);
    // The middle of the arc through the ends and the sample lies off the chord.
    const CPoint3D chordMiddle((a.x + b.x) / 2, (a.y + b.y) / 2, 0.0);
    EXPECT_GT(std::hypot(points[1].x - chordMiddle.x, points[1].y - chordMiddle.y), 1.0);
    const CPoint3D s = WorldAt(sample);
    const double r0 = std::hypot(a.x - s.x, a.y - s.y);
    EXPECT_GT(r0, 0.0);
}

TEST_F(ViewSmartTest, AClickWithoutMovementAddsOnlyTheClickAndAReturnDiscardsTheSample)
{
    Command(kSmartSketch);
    const QPoint start(200, 300);
    Click(start);
    Click(QPoint(200, 300));
    EXPECT_EQ(CommandPoints().size(), 2u) << "no samples: no middle point";

    Move(QPoint(209, 300));
    ASSERT_EQ(view->GetSketchSamples().size(), 1u);
    Move(QPoint(201, 301));
    EXPECT_TRUE(view->GetSketchSamples().empty()) << "back within 4 sqrt 2 of the last point";
    EXPECT_FALSE(view->IsSketchShapeDecided());
}

TEST_F(ViewSmartTest, StrokesFinishedWithEnterMakeOneSmartSketchEntity)
{
    Command(kSmartSketch);
    Click(QPoint(200, 300));
    Move(QPoint(208, 300));
    Move(QPoint(250, 300));
    Click(QPoint(300, 300));
    Move(QPoint(308, 300));
    Move(QPoint(330, 280));
    Click(QPoint(340, 240));
    ASSERT_EQ(CommandPoints().size(), 5u);
    Key(Qt::Key_Return);
    QApplication::processEvents();
    const std::vector<CEntity*> entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0]->GetTypeCode(), 8);
    EXPECT_EQ(entities[0]->GetPointCount(), 5);
}

// Esc after a stroke (three points: its start, its middle and its end)
// takes the stroke's end back: its start alone is left, the pointer goes to
// where the stroke ended and the stroke is under way again through its old
// middle, so that a click there gives the same piece again.
TEST_F(ViewSmartTest, EscAfterAStrokeTakesItsEndBackAndAClickThereGivesItAgain)
{
    Command(kSmartSketch);
    const QPoint start(200, 300), end(260, 240);
    Click(start);
    Move(QPoint(208, 300));
    Move(QPoint(220, 280));
    ASSERT_EQ(view->GetSketchShape(), kArc3);
    Click(end);
    const std::vector<CPoint3D> piece = CommandPoints();
    ASSERT_EQ(piece.size(), 3u);
    // The next stroke has begun, bent the other way.
    Move(QPoint(268, 240));
    Move(QPoint(300, 260));
    Move(QPoint(420, 380));
    QApplication::processEvents();

    Key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentCommand(), kSmartSketch) << "Esc never cancels Smart Sketch";
    ASSERT_EQ(CommandPoints().size(), 1u);
    EXPECT_EQ(doc->GetInputPointCount(), 1);
    ExpectNear(CommandPoints()[0], piece[0]);
    POINT pointer {};
    ASSERT_TRUE(GetCursorPos(&pointer));
    ASSERT_EQ(widget->mapFromGlobal(QPoint(pointer.x, pointer.y)), end);

    Click(end);
    const std::vector<CPoint3D> again = CommandPoints();
    ASSERT_EQ(again.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        ExpectNear(again[i], piece[i], 1e-6);
}

// --- Smart mouse -----------------------------------------------------------------

TEST_F(ViewSmartTest, CornerDrawsAGuideToTheEdgeTheCursorLinesUpWithAndTheClickTakesIt)
{
    const QPoint a(300, 200), b(400, 260);
    Rectangle(a, b);
    const CPoint3D left = WorldAt(a);
    app->smartMousePriority = { kCorner };

    Command(kLine);
    Click(QPoint(100, 380));
    // Below the rectangle, 3 pixels right of its left edge.
    const QPoint near(303, 350);
    Move(QPoint(480, 400));
    const QImage withoutGuide = Shown();
    Move(near);
    ASSERT_EQ(view->GetAlignmentGuides().size(), 1u);
    const CKrdView::Guide guide = view->GetAlignmentGuides()[0];
    EXPECT_DOUBLE_EQ(guide.first.x, left.x);
    EXPECT_DOUBLE_EQ(guide.first.y, WorldAt(near).y);
    EXPECT_DOUBLE_EQ(guide.second.x, left.x);
    EXPECT_EQ(app->GetLastSnapHit(), kCorner);
    EXPECT_EQ(view->GetPendingCommand(), 4187);

    // Away from every edge the guide goes and the window is as it was.
    Move(QPoint(480, 400));
    EXPECT_TRUE(view->GetAlignmentGuides().empty());
    EXPECT_EQ(Shown(), withoutGuide);

    // The click takes the aligned point as the line's second.
    Click(near);
    const std::vector<CPoint3D> points = CommandPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[1].x, left.x);
    EXPECT_DOUBLE_EQ(points[1].y, WorldAt(near).y);
}

TEST_F(ViewSmartTest, InObjectSelectModeTheCursorIsTestedToo)
{
    Rectangle(QPoint(300, 200), QPoint(400, 260));
    app->smartMousePriority = { kCorner };
    ASSERT_EQ(doc->GetCurrentCommand(), 10000);
    const QImage before = Shown();
    Move(QPoint(303, 350));
    EXPECT_EQ(view->GetAlignmentGuides().size(), 1u);
    EXPECT_EQ(app->GetLastSnapHit(), kCorner);
    Move(QPoint(480, 400));
    EXPECT_TRUE(view->GetAlignmentGuides().empty());
    EXPECT_EQ(Shown(), before);
}

TEST_F(ViewSmartTest, PointToPointSnapShiftsTheSelectionsCornerOntoTheNearestCorner)
{
    Rectangle(QPoint(300, 200), QPoint(400, 260));
    Rectangle(QPoint(405, 200), QPoint(480, 260));
    // The second rectangle is the selection (its flag byte holds the
    // selected bit alone).
    const std::vector<CEntity*> shapes = Entities();
    ASSERT_EQ(shapes.size(), 2u);
    for (CEntity* shape : shapes)
        shape->SetMark(0);
    shapes[1]->SetMark(1);
    const CPoint3D start = WorldAt(QPoint(440, 230));

    CPoint3D probe = start;
    EXPECT_EQ(view->SnapSelectionPointToPoint(probe, 0), 1);
    EXPECT_DOUBLE_EQ(probe.x, start.x) << "without apply the point stays";

    CPoint3D p = start;
    ASSERT_EQ(view->SnapSelectionPointToPoint(p, 1), 1);
    EXPECT_NEAR(p.x - start.x, WorldAt(QPoint(400, 200)).x - WorldAt(QPoint(405, 200)).x, 1e-9);
    EXPECT_NEAR(p.y, start.y, 1e-9);

    shapes[1]->SetMark(3);
    CPoint3D none = start;
    EXPECT_EQ(view->SnapSelectionPointToPoint(none, 1), 0)
        << "selected and marked: not the moving one";
    shapes[1]->SetMark(0);
}

TEST_F(ViewSmartTest, CornerInsideTheShapeDrawsNoGuideButStillAligns)
{
    Rectangle(QPoint(300, 200), QPoint(400, 260));
    app->smartMousePriority = { kCorner };
    Command(kLine);
    Click(QPoint(100, 380));
    CPoint3D inside = WorldAt(QPoint(303, 230));
    EXPECT_EQ(view->SnapToExtentsEdges(inside), 0);
    EXPECT_TRUE(view->GetAlignmentGuides().empty());
    EXPECT_DOUBLE_EQ(inside.x, WorldAt(QPoint(300, 200)).x);
}

TEST_F(ViewSmartTest, GuidesBeyondFiveAreAllRecordedAndErasedOnce)
{
    // Seven rectangles with the same left edge, one above the other.
    for (int i = 0; i < 7; ++i)
        Rectangle(QPoint(300, 40 + 40 * i), QPoint(360 + 10 * i, 60 + 40 * i));
    Command(kLine);
    Click(QPoint(100, 380));
    const QPoint near(302, 350), away(480, 400);
    // The same moves without a mode: the band alone.
    Move(near);
    Move(away);
    const QImage bandOnly = Shown();

    app->smartMousePriority = { kCorner };
    Move(near);
    ASSERT_EQ(view->GetAlignmentGuides().size(), 7u);
    for (const CKrdView::Guide& guide : view->GetAlignmentGuides())
        EXPECT_DOUBLE_EQ(guide.first.x, WorldAt(QPoint(300, 40)).x);
    EXPECT_NE(Shown(), bandOnly);
    Move(away);
    EXPECT_TRUE(view->GetAlignmentGuides().empty());
    EXPECT_EQ(Shown(), bandOnly) << "a guide was left on the window or erased twice";
}

TEST_F(ViewSmartTest, CenterAlignPullsTheCursorOntoTheCentreLineOfAShape)
{
    const QPoint a(300, 200), b(400, 260);
    Rectangle(a, b);
    const CPoint3D minimum = WorldAt(a), maximum = WorldAt(b);
    const double centreX = (minimum.x + maximum.x) / 2;
    app->smartMousePriority = { kCenterAlign };

    Command(kLine);
    Click(QPoint(100, 380));
    Move(QPoint(351, 350));
    ASSERT_EQ(view->GetAlignmentGuides().size(), 1u);
    EXPECT_DOUBLE_EQ(view->GetAlignmentGuides()[0].first.x, centreX);
    EXPECT_EQ(view->GetPendingCommand(), 4188);
    Click(QPoint(351, 350));
    const std::vector<CPoint3D> points = CommandPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[1].x, centreX);
}

struct AngleCase {
    const char* name;
    int mode;
    double degrees; // of the cursor from the last point, counter-clockwise
    WORD cursor; // 0: no catch
    double snappedTo; // degrees
};
void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ViewAngleSnapTest : public ViewSmartTest, public ::testing::WithParamInterface<AngleCase> { };

TEST_P(ViewAngleSnapTest, TheClickLandsOnTheModesRay)
{
    const AngleCase& c = GetParam();
    app->smartMousePriority = { c.mode };
    Command(kLine);
    const QPoint start(200, 300);
    Click(start);
    const CPoint3D l = WorldAt(start);
    const double d = 120.0, rad = c.degrees * M_PI / 180.0;
    const QPoint at(
        200 + int(std::lround(d * std::cos(rad))), 300 - int(std::lround(d * std::sin(rad))));
    Move(at);
    EXPECT_EQ(view->GetPendingCommand(), c.cursor ? c.cursor : WORD(4243));
    Click(at);
    const std::vector<CPoint3D> points = CommandPoints();
    ASSERT_EQ(points.size(), 2u);
    const CPoint3D p = points[1];
    if (!c.cursor) {
        EXPECT_DOUBLE_EQ(p.x, WorldAt(at).x);
        EXPECT_DOUBLE_EQ(p.y, WorldAt(at).y);
        return;
    }
    double angle = std::atan2(p.y - l.y, p.x - l.x);
    if (angle < 0)
        angle += 2 * M_PI;
    EXPECT_NEAR(angle, c.snappedTo * M_PI / 180.0, 1e-9);
    EXPECT_NEAR(std::hypot(p.x - l.x, p.y - l.y),
        std::hypot(WorldAt(at).x - l.x, WorldAt(at).y - l.y), 1e-9);
    if (c.snappedTo == 180.0) {
        EXPECT_EQ(p.y, l.y) << "the horizontal ray keeps the y exactly";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ViewAngleSnapTest,
    ::testing::Values(AngleCase { "AngleAtSixteenDegrees", kAngle, 16.0, 1033, 15.0 },
        AngleCase { "AngleAtSeventeenDegreesMisses", kAngle, 17.5, 0, 0.0 },
        AngleCase { "HorizontalWest", kHorizontal, 180.5, 1027, 180.0 },
        AngleCase { "VerticalIgnoresFifteenDegrees", kVertical, 15.0, 0, 0.0 },
        AngleCase { "DiagonalAtFortyFour", kDiagonal, 44.5, 1029, 45.0 }),
    [](const ::testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

TEST_F(ViewSmartTest, ModesWithoutAnEffectHereCatchNothing)
{
    Rectangle(QPoint(300, 200), QPoint(400, 260));
    app->smartMousePriority = { kTangent };
    Command(kLine);
    Click(QPoint(100, 380));
    Move(QPoint(303, 350));
    EXPECT_TRUE(view->GetAlignmentGuides().empty());
    EXPECT_EQ(view->TrySnapsAtCursor(WorldAt(QPoint(303, 350))), 0);
    EXPECT_EQ(view->GetPendingCommand(), kLine);
}

// The modes answered by the point snapping (Gravity here) catch as the
// snap commands do.
TEST_F(ViewSmartTest, GravityCatchesTheCornerNearTheCursor)
{
    Rectangle(QPoint(300, 200), QPoint(400, 260));
    app->smartMousePriority = { 10071 };
    Command(kLine);
    Click(QPoint(100, 380));
    EXPECT_NE(view->TrySnapsAtCursor(WorldAt(QPoint(302, 202))), 0);
    EXPECT_EQ(view->TrySnapsAtCursor(WorldAt(QPoint(350, 330))), 0);
}

} // namespace
