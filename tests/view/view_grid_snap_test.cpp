// The grid snaps of the drawing view and the moving selection's alignment, in
// a real drawing window driven by the mouse: a point snapped to the grid is
// where the cursor goes, a dragged selection box puts its nearest corner
// ahead of the movement on the grid, the smart mouse lines the moving
// selection up with the other shapes by guides that leave the window as it
// was, and Esc puts the dragged shape back.
#include "../support/drawing_window.h"
#include "geometry/type_codes.h"
#include "view/point_snap.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kLine = 10025;
constexpr WORD kRectangle = 10029;
constexpr WORD kSelectionMove = 10342;
constexpr WORD kSnapClick = 1024;
constexpr int kSnapGrid = 10212;
constexpr int kCorner = 15426;
constexpr int kCenterAlign = 15437;
constexpr WORD kRegenerateAllViews = 10350;

// The view notes the commands the mouse runs with the points they hold.
class RecordingView : public CKrdView {
    DECLARE_DYNCREATE(RecordingView)
public:
    struct Run {
        WORD id;
        std::vector<CPoint3D> points;
    };
    std::vector<Run> ran;

protected:
    void ExecuteMouseCommand(WORD id, WORD flags, int keyFlags) override
    {
        Run run { id, {} };
        if (CKrdDoc* doc = GetDocument())
            doc->GetCommandPoints(run.points);
        ran.push_back(run);
        CKrdView::ExecuteMouseCommand(id, flags, keyFlags);
    }
};
IMPLEMENT_DYNCREATE(RecordingView, CKrdView)

class GridSnapWindow : public test_support::DrawingWindowTest {
protected:
    CRuntimeClass* ViewClass() const override { return RUNTIME_CLASS(RecordingView); }
    RecordingView& Recording() const { return *static_cast<RecordingView*>(view); }

    // One device unit in world units.
    double Pixel() const { return 1.0 / view->GetZoomFactor(); }
    double Step() const { return GetGridSnapStep(*doc); }
    // The grid point nearest a world point.
    CPoint3D GridPointNear(const CPoint3D& p) const
    {
        const double g = Step();
        return CPoint3D(std::round(p.x / g) * g, std::round(p.y / g) * g, 0.0);
    }
    CPoint3D Current() const
    {
        CPoint3D p;
        view->GetCurrentPoint(&p);
        return p;
    }
    // A rectangle drawn with two clicks and then given the exact corners
    // a (lower left) and b (upper right); drawn last, it is the selection.
    CEntity* SelectedBox(const CPoint3D& a, const CPoint3D& b)
    {
        CEntity* box
            = Rectangle(WidgetAt(CPoint3D(a.x, b.y, 0.0)), WidgetAt(CPoint3D(b.x, a.y, 0.0)));
        if (!box)
            return nullptr;
        std::vector<CPoint3D> points = PointsOf(*box);
        CPoint3D low, high;
        box->GetExtents(low, high);
        for (CPoint3D& p : points) {
            p.x = std::fabs(p.x - low.x) < std::fabs(p.x - high.x) ? a.x : b.x;
            p.y = std::fabs(p.y - low.y) < std::fabs(p.y - high.y) ? a.y : b.y;
        }
        doc->SetEntityPoints(points.data(), int(points.size()), box->GetID(), 0, 0);
        box->RecalcExtents(1, 1);
        doc->RecalcViewHandles();
        // The corners were set behind the window's back: the user has the
        // drawing drawn again.
        Command(kRegenerateAllViews);
        Shown();
        Click(WidgetAt(CPoint3D(a.x, (a.y + b.y) / 2, 0.0)));
        QApplication::processEvents();
        // The selection box the press measures from, which the view's
        // handle frame keeps.
        doc->RecalcSelectionBox();
        EXPECT_TRUE(doc->HasSelection());
        EXPECT_EQ(doc->GetFirstSelectedEntity(), box);
        return box;
    }
    // A rectangle drawn with two clicks.
    CEntity* Rectangle(QPoint a, QPoint b)
    {
        Command(kRectangle);
        Click(a);
        Click(b);
        QApplication::processEvents();
        EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
        return Entities().empty() ? nullptr : Entities().back();
    }
    // Presses on the selection's body and moves on: Selection Move runs.
    void BeginSelectionDrag(QPoint from, QPoint to)
    {
        Move(from);
        MousePress(from);
        QApplication::processEvents();
        Move(to);
        QApplication::processEvents();
        ASSERT_EQ(doc->GetCurrentCommand(), kSelectionMove);
    }
    static std::vector<CPoint3D> PointsOf(const CEntity& entity)
    {
        std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
        entity.GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
};

void ExpectNear(const CPoint3D& actual, const CPoint3D& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// --- The point grid snap -----------------------------------------------------------

TEST_F(GridSnapWindow, APointNearTheGridSnapsAndTheCursorGoesThereUnlessItIsNearerAlready)
{
    doc->SetShowGrid(TRUE);
    Command(kLine);
    const CPoint3D grid = GridPointNear(WorldAt(QPoint(420, 300)));
    Move(QPoint(150, 550));

    // The current point lies far away: the snap is taken, the cursor goes
    // to the grid point and the next click is made there.
    CPoint3D p(grid.x + Pixel(), grid.y - Pixel(), 0.0);
    ASSERT_EQ(view->GridSnapPoint(p), 1);
    ExpectNear(p, grid);
    ExpectNear(Current(), grid);
    ExpectNear(view->GetKeyboardClickPoint(), grid);
    EXPECT_EQ(view->GetPendingCommand(), kSnapClick);

    // The current point lies nearer the grid point than the unsnapped one:
    // the grid point is still returned, but nothing else moves.
    const CPoint3D elsewhere = WorldAt(QPoint(150, 550));
    view->SetKeyboardClickPoint(elsewhere);
    view->SetPendingCommand(kLine);
    view->SetCurrentPoint(CPoint3D(grid.x + Pixel(), grid.y, 0.0));
    CPoint3D q(grid.x + 2 * Pixel(), grid.y + 2 * Pixel(), 0.0);
    ASSERT_EQ(view->GridSnapPoint(q), 1);
    ExpectNear(q, grid);
    EXPECT_EQ(view->GetPendingCommand(), kLine);
    ExpectNear(view->GetKeyboardClickPoint(), elsewhere);
    ExpectNear(Current(), CPoint3D(grid.x + Pixel(), grid.y, 0.0));

    // With the grid hidden nothing snaps.
    doc->SetShowGrid(FALSE);
    CPoint3D hidden = q;
    hidden.x += Pixel();
    const CPoint3D unsnapped = hidden;
    EXPECT_EQ(view->GridSnapPoint(hidden), 0);
    EXPECT_EQ(hidden.x, unsnapped.x);
    EXPECT_EQ(hidden.y, unsnapped.y);
}

TEST_F(GridSnapWindow, SnapGridInTheSmartMouseListSnapsTheMoveAndTheClick)
{
    doc->SetShowGrid(TRUE);
    app->smartMousePriority = { kSnapGrid };
    Command(kLine);
    Move(QPoint(150, 550));
    const CPoint3D grid = GridPointNear(WorldAt(QPoint(420, 300)));
    // One device unit off, so that the release is no drag away from it.
    const QPoint near = WidgetAt(grid) + QPoint(1, 0);
    Move(near);
    EXPECT_EQ(app->GetLastSnapHit(), kSnapGrid);
    ExpectNear(Current(), grid);

    Click(near);
    const std::vector<CPoint3D> points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    ExpectNear(points[0], grid);

    // Without the mode the same move keeps the mouse's own point.
    app->smartMousePriority.clear();
    Move(QPoint(150, 550));
    Move(near);
    ExpectNear(Current(), WorldAt(near));
}

// --- The moving selection on the grid ------------------------------------------------

TEST(CornerExclusion, TheCornersBehindTheMovementAreLeftOut)
{
    CKrdView view;
    struct Row {
        int horizontal;
        double stepX;
        int vertical;
        double stepY;
        bool excluded[4];
    };
    const Row rows[] = {
        { 0, 0.0, 0, 0.0, { false, false, false, false } }, // no movement yet: all four
        { 1, 2.0, 0, 0.0, { true, false, false, true } }, // right: the right-hand corners
        { 1, 0.0, 0, 0.0, { true, false, false, true } },
        { 1, -2.0, 0, 0.0, { false, true, true, false } }, // left
        { 0, 0.0, 1, 2.0, { true, true, false, false } }, // up: the upper corners
        { 0, 0.0, 1, -2.0, { false, false, true, true } }, // down
        { 0, 0.0, 1, 0.0, { false, false, true, true } },
    };
    for (const Row& row : rows) {
        view.SetDragDirection(row.horizontal, row.stepX, row.vertical, row.stepY);
        for (int corner = 0; corner < 4; ++corner)
            EXPECT_EQ(view.IsCornerInDragDirection(corner) != 0, row.excluded[corner])
                << "flags " << row.horizontal << "/" << row.vertical << " steps " << row.stepX
                << "/" << row.stepY << " corner " << corner;
    }
}

struct DragCase {
    const char* name;
    int dx, dy; // where the cursor came from, in device units from the target
    double moveX, moveY; // the expected snap displacement, in device units
};
void PrintTo(const DragCase& c, std::ostream* os)
{
    *os << c.name;
}

class MovingSelectionGrid : public GridSnapWindow,
                            public ::testing::WithParamInterface<DragCase> { };

// The box's corners lie off the grid by (2, 1), (-1, 1), (-1, 3) and (2, 3)
// device units (corners 0 to 3: lower left, lower right, upper right, upper
// left; y up). The nearest corner ahead of the movement wins.
TEST_P(MovingSelectionGrid, TheNearestCornerAheadOfTheMovementMeetsTheGrid)
{
    const DragCase& c = GetParam();
    doc->SetShowGrid(TRUE);
    const double px = Pixel(), g = Step();
    const CPoint3D origin = GridPointNear(WorldAt(QPoint(300, 420)));
    const CPoint3D a(origin.x + 2 * px, origin.y + px, 0.0);
    const CPoint3D b(a.x + 6 * g - 3 * px, a.y + 4 * g + 2 * px, 0.0);
    SelectedBox(a, b);
    app->smartMousePriority = { kSnapGrid };

    // The press keeps the box's corners relative to the pressed point.
    const CPoint3D middle((a.x + b.x) / 2, (a.y + b.y) / 2, 0.0);
    const QPoint press = WidgetAt(middle);
    BeginSelectionDrag(press, press + QPoint(5, 0));
    const CPoint3D reference = WorldAt(press);

    // The target carries the box by whole grid steps: its corners keep
    // their offsets from the grid.
    const CPoint3D target(reference.x + 3 * g, reference.y + 2 * g, 0.0);
    view->SetCurrentPoint(CPoint3D(target.x - c.dx * px, target.y - c.dy * px, 0.0));
    CPoint3D p = target;
    EXPECT_EQ(view->GridSnapMovingSelection(p), 1);
    ExpectNear(p, CPoint3D(target.x + c.moveX * px, target.y + c.moveY * px, 0.0), 1e-6);
    // The snap was taken: the cursor went there, and the drag starts afresh.
    ExpectNear(Current(), p, 1e-6);
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(view->IsCornerInDragDirection(corner), 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, MovingSelectionGrid,
    ::testing::Values(DragCase { "Right", 20, 0, 1.0, -1.0 },
        DragCase { "Left", -20, 0, -2.0, -1.0 }, DragCase { "Up", 0, 20, 1.0, -3.0 },
        DragCase { "Down", 0, -20, 1.0, -1.0 }, DragCase { "Still", 0, 0, 1.0, -1.0 }),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// --- The moving selection lined up by the smart mouse --------------------------------

TEST_F(GridSnapWindow, CornerLinesTheMovingSelectionUpAndTheDropTakesTheGuide)
{
    CEntity* other = Rectangle(QPoint(300, 150), QPoint(400, 200));
    ASSERT_TRUE(other);
    CPoint3D otherMin, otherMax;
    other->GetExtents(otherMin, otherMax);
    CPoint3D a = WorldAt(QPoint(500, 440)), b = WorldAt(QPoint(560, 400));
    CEntity* moving = SelectedBox(a, b);
    ASSERT_TRUE(moving);
    app->smartMousePriority = { kCorner };
    const QPoint press(530, 420);
    BeginSelectionDrag(press, QPoint(540, 420));
    const CPoint3D reference = WorldAt(press);

    // Nothing lines up here.
    const QPoint away(600, 470);
    Move(away);
    EXPECT_TRUE(view->GetMoveGuides().empty());
    const QImage withoutGuide = Shown();

    // The box's left side within 3 device units of the other's left side.
    const QPoint aligned(333, 420);
    Move(aligned);
    ASSERT_FALSE(view->GetMoveGuides().empty());
    EXPECT_TRUE(view->GetAlignmentGuides().empty());
    const CKrdView::Guide guide = view->GetMoveGuides().back();
    EXPECT_DOUBLE_EQ(guide.first.x, otherMin.x);
    EXPECT_DOUBLE_EQ(guide.second.x, otherMin.x);
    EXPECT_EQ(app->GetLastSnapHit(), kCorner);
    EXPECT_EQ(view->GetPendingCommand(), 4187);
    EXPECT_NE(Shown(), withoutGuide);

    // Away again the guides go, each once: the window is as it was.
    Move(away);
    EXPECT_TRUE(view->GetMoveGuides().empty());
    EXPECT_EQ(Shown(), withoutGuide);

    // The drop is corrected so that the box's left side lands on the guide.
    Move(aligned);
    MouseRelease(aligned);
    QApplication::processEvents();
    ASSERT_FALSE(Recording().ran.empty());
    const RecordingView::Run& run = Recording().ran.back();
    EXPECT_EQ(run.id, kSelectionMove);
    ASSERT_EQ(run.points.size(), 1u);
    EXPECT_NEAR(a.x + run.points[0].x - reference.x, otherMin.x, 1e-9);
    EXPECT_NEAR(run.points[0].y, reference.y, 1e-9);
}

TEST_F(GridSnapWindow, CenterAlignLinesTheMovingBoxUpWithTheCentreOfAnother)
{
    CEntity* other = Rectangle(QPoint(300, 150), QPoint(400, 200));
    ASSERT_TRUE(other);
    CPoint3D otherMin, otherMax;
    other->GetExtents(otherMin, otherMax);
    const double centreX = (otherMin.x + otherMax.x) / 2;
    const CPoint3D a = WorldAt(QPoint(500, 440)), b = WorldAt(QPoint(560, 400));
    SelectedBox(a, b);
    app->smartMousePriority = { kCenterAlign };
    const QPoint press(530, 420);
    BeginSelectionDrag(press, QPoint(540, 420));
    const CPoint3D reference = WorldAt(press);
    Move(QPoint(560, 430));
    const QImage before = Shown();

    // The box's left side 1 device unit from the other's centre line.
    Move(QPoint(381, 420));
    ASSERT_FALSE(view->GetMoveGuides().empty());
    EXPECT_DOUBLE_EQ(view->GetMoveGuides().back().first.x, centreX);
    EXPECT_EQ(view->GetPendingCommand(), 4188);
    EXPECT_EQ(app->GetLastSnapHit(), kCenterAlign);
    Move(QPoint(560, 430));
    EXPECT_TRUE(view->GetMoveGuides().empty());
    EXPECT_EQ(Shown(), before);

    // The box's own centre 1 device unit from the other's centre line: the
    // guide runs through the centres, and the drop puts the box's centre,
    // not one of its sides, onto it.
    const QPoint centred(351, 420);
    Move(centred);
    ASSERT_FALSE(view->GetMoveGuides().empty());
    EXPECT_DOUBLE_EQ(view->GetMoveGuides().back().first.x, centreX);
    MouseRelease(centred);
    QApplication::processEvents();
    ASSERT_FALSE(Recording().ran.empty());
    const RecordingView::Run& run = Recording().ran.back();
    EXPECT_EQ(run.id, kSelectionMove);
    ASSERT_EQ(run.points.size(), 1u);
    EXPECT_NEAR((a.x + b.x) / 2 + run.points[0].x - reference.x, centreX, 1e-9);
}

TEST_F(GridSnapWindow, AShapeWithoutThisMovesSavedCopyNeitherFollowsNorLinesUp)
{
    CEntity* other = Rectangle(QPoint(300, 150), QPoint(400, 200));
    ASSERT_TRUE(other);
    CEntity* moving = SelectedBox(WorldAt(QPoint(500, 440)), WorldAt(QPoint(560, 400)));
    ASSERT_TRUE(moving);
    app->smartMousePriority = { kCorner };
    BeginSelectionDrag(QPoint(530, 420), QPoint(540, 420));
    const std::vector<CPoint3D> before = PointsOf(*moving);
    // No copy at all, and a copy made before this move began (the other
    // box stands in for it): the executor could not put the shape back
    // from either.
    for (const int copy : { -1, other->GetID() }) {
        moving->SetUndoCopyID(copy);
        Move(QPoint(333, 420));
        EXPECT_TRUE(view->GetMoveGuides().empty()) << "copy " << copy;
        const std::vector<CPoint3D> after = PointsOf(*moving);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            ExpectNear(after[i], before[i]);
        Move(QPoint(560, 430));
    }
    MouseRelease(QPoint(560, 430));
}

TEST_F(GridSnapWindow, EscDuringTheMovePutsTheDraggedShapeBack)
{
    Rectangle(QPoint(300, 150), QPoint(400, 200));
    CEntity* moving = SelectedBox(WorldAt(QPoint(500, 440)), WorldAt(QPoint(560, 400)));
    ASSERT_TRUE(moving);
    const std::vector<CPoint3D> before = PointsOf(*moving);
    app->smartMousePriority = { kCorner };
    BeginSelectionDrag(QPoint(530, 420), QPoint(540, 420));
    Move(QPoint(600, 470));
    Move(QPoint(620, 480));
    const std::vector<CPoint3D> dragged = PointsOf(*moving);
    ASSERT_EQ(dragged.size(), before.size());
    EXPECT_GT(dragged[0].x, before[0].x) << "the shape follows the cursor";

    Key(Qt::Key_Escape);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    const std::vector<CPoint3D> after = PointsOf(*moving);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        ExpectNear(after[i], before[i]);
    MouseRelease(QPoint(620, 480));
}

// --- Object Select Mode ------------------------------------------------------------

TEST_F(GridSnapWindow, InObjectSelectModeASelectionHandleCatchesNothingElse)
{
    // The second box is the selection; its reference handle lies on the
    // centre line of the first box.
    Rectangle(QPoint(250, 300), QPoint(350, 360));
    ASSERT_TRUE(Rectangle(QPoint(300, 200), QPoint(400, 260)));
    Click(QPoint(300, 230));
    QApplication::processEvents();
    ASSERT_TRUE(doc->HasSelection());
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    ASSERT_GT(doc->GetHandlePoints()->count, 0);
    const CPoint3D handle = doc->GetHandlePoints()->points[0];
    app->smartMousePriority = { kCenterAlign };
    const QImage before = Shown();
    Move(WidgetAt(handle));
    EXPECT_TRUE(view->GetAlignmentGuides().empty());
    EXPECT_EQ(view->TrySnapsAtCursor(handle), 0);
    EXPECT_EQ(Shown(), before);

    // Without the selection the same point lines up with the other box.
    doc->DeselectAll(0);
    EXPECT_EQ(view->TrySnapsAtCursor(handle), 1);
    EXPECT_FALSE(view->GetAlignmentGuides().empty());
}

} // namespace
