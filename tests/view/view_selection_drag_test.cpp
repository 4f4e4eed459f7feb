// Dragging the selection in a real drawing window, as a person does it: the
// dragged shape lands where the drop puts it, in one undo step; Ctrl leaves
// the original and drops a copy; a press that does not move changes nothing;
// the smart mouse lines the moving shape up and it still moves only once;
// the feedback follows the cursor and leaves nothing behind. The starters of
// Duplicate, Selection Move and the copy by drag prepare their ghost frame.
#include "../support/drawing_window.h"
#include "geometry/type_codes.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kRectangle = 10029;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;
constexpr int kCorner = 15426;
constexpr WORD kRegenerateAllViews = 10350;

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

std::vector<CPoint3D> Offset(std::vector<CPoint3D> points, double dx, double dy)
{
    for (CPoint3D& p : points) {
        p.x += dx;
        p.y += dy;
    }
    return points;
}

void ExpectPoints(
    const std::vector<CPoint3D>& actual, const std::vector<CPoint3D>& expected, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i;
    }
}

class SelectionDrag : public test_support::DrawingWindowTest {
protected:
    // A rectangle drawn with two clicks at the widget positions a and b.
    CEntity* Rectangle(QPoint a, QPoint b)
    {
        Command(kRectangle);
        Click(a);
        Click(b);
        QApplication::processEvents();
        EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
        return Entities().empty() ? nullptr : Entities().back();
    }
    // The rectangle from (500, 400) to (560, 440), picked on its left side.
    CEntity* SelectedBox()
    {
        CEntity* box = Rectangle(QPoint(500, 400), QPoint(560, 440));
        if (!box)
            return nullptr;
        Click(QPoint(500, 420));
        QApplication::processEvents();
        doc->RecalcSelectionBox();
        EXPECT_TRUE(doc->HasSelection());
        EXPECT_EQ(doc->GetFirstSelectedEntity(), box);
        return box;
    }
    void Press(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        Move(at);
        MousePress(at, Qt::LeftButton, keys);
        QApplication::processEvents();
    }
    void Release(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        MouseRelease(at, Qt::LeftButton, keys);
        QApplication::processEvents();
    }
    // Moves with the button held, in a few steps.
    void DragTo(QPoint from, QPoint to, int steps = 4)
    {
        for (int i = 1; i <= steps; ++i) {
            Move(from + (to - from) * i / steps);
            QApplication::processEvents();
        }
    }
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }
    // The world offset between two widget positions.
    CPoint3D WorldOffset(QPoint from, QPoint to) const
    {
        const CPoint3D a = WorldAt(from), b = WorldAt(to);
        return CPoint3D(b.x - a.x, b.y - a.y, 0.0);
    }
    // Not selected and not moved: every entity's points, oldest first.
    std::vector<std::vector<CPoint3D>> Shapes() const
    {
        std::vector<std::vector<CPoint3D>> shapes;
        for (CEntity* entity : Entities())
            shapes.push_back(PointsOf(*entity));
        return shapes;
    }
};

TEST_F(SelectionDrag, TheDraggedShapeLandsAtTheDropInOneUndoStep)
{
    CEntity* box = SelectedBox();
    ASSERT_TRUE(box);
    const int id = box->GetID();
    const std::vector<CPoint3D> before = PointsOf(*box);
    const QImage still = Shown();

    const QPoint from(530, 420), to = from + QPoint(80, -40);
    Press(from);
    DragTo(from, to);
    ASSERT_EQ(doc->GetCurrentCommand(), 10342);
    // The shape's outline follows the cursor.
    EXPECT_NE(Shown(), still);
    {
        const CPoint3D d = WorldOffset(from, to);
        ExpectPoints(PointsOf(*box), Offset(before, d.x, d.y), "dragged");
    }
    Release(to);

    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    const CPoint3D d = WorldOffset(from, to);
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Entities().front()->GetID(), id);
    const std::vector<CPoint3D> after = Offset(before, d.x, d.y);
    ExpectPoints(PointsOf(*box), after, "dropped");
    EXPECT_TRUE(doc->HasSelection());
    // No feedback is left behind: the window shows what a repaint shows.
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());

    Command(kUndo);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    ExpectPoints(PointsOf(*Entities().front()), before, "undone");
    Command(kRedo);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    ExpectPoints(PointsOf(*Entities().front()), after, "redone");
}

// Ctrl held from the press, or pressed while the shape is dragged.
struct CopyCase {
    const char* name;
    bool fromPress;
};

void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class CopyByDrag : public SelectionDrag, public ::testing::WithParamInterface<CopyCase> { };

TEST_P(CopyByDrag, LeavesTheOriginalAndDropsACopy)
{
    CEntity* box = SelectedBox();
    ASSERT_TRUE(box);
    const std::vector<CPoint3D> before = PointsOf(*box);
    const QPoint from(530, 420), to = from + QPoint(80, -40);
    if (GetParam().fromPress) {
        Press(from, Qt::ControlModifier);
        DragTo(from, to);
    } else {
        Press(from);
        DragTo(from, to);
        QTest::keyPress(test_support::PlatformWindowOf(widget), Qt::Key_Control);
        QApplication::processEvents();
    }
    Release(to, Qt::ControlModifier);
    QTest::keyRelease(test_support::PlatformWindowOf(widget), Qt::Key_Control);
    QApplication::processEvents();

    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    const CPoint3D d = WorldOffset(from, to);
    const std::vector<CPoint3D> copied = Offset(before, d.x, d.y);
    const std::vector<std::vector<CPoint3D>> shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);
    int atStart = 0, atDrop = 0;
    for (const std::vector<CPoint3D>& points : shapes) {
        atStart += std::fabs(points[0].x - before[0].x) < 1e-9
            && std::fabs(points[0].y - before[0].y) < 1e-9;
        atDrop += std::fabs(points[0].x - copied[0].x) < 1e-9
            && std::fabs(points[0].y - copied[0].y) < 1e-9;
    }
    EXPECT_EQ(atStart, 1);
    EXPECT_EQ(atDrop, 1);
    // The ghost frame of the drag went with it.
    EXPECT_EQ(doc->GetRememberedEntity(), nullptr);
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());

    // One undo step takes the copy away and leaves the shape where it was.
    Command(kUndo);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    ExpectPoints(PointsOf(*Entities().front()), before, "undone");
}

INSTANTIATE_TEST_SUITE_P(Ctrl, CopyByDrag,
    ::testing::Values(
        CopyCase { "HeldFromThePress", true }, CopyCase { "PressedWhileDragging", false }),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST_F(SelectionDrag, AReleaseOnThePressPointChangesNothing)
{
    CEntity* box = SelectedBox();
    ASSERT_TRUE(box);
    const std::vector<CPoint3D> before = PointsOf(*box);
    const QPoint at(530, 420);
    Press(at);
    Release(at);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    ExpectPoints(PointsOf(*box), before, "clicked");
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
    // Nothing to undo from it: Undo takes the rectangle itself away.
    Command(kUndo);
    QApplication::processEvents();
    EXPECT_TRUE(Entities().empty());
}

TEST_F(SelectionDrag, TheFeedbackIsTakenAwayWhereItWasDrawn)
{
    ASSERT_TRUE(SelectedBox());
    const QPoint from(530, 420), to = from + QPoint(80, -40);
    Press(from);
    DragTo(from, to);
    ASSERT_EQ(doc->GetCurrentCommand(), 10342);
    const QImage atDrop = Shown();
    // Away and back: the outline drawn on the way is erased again.
    DragTo(to, to + QPoint(-150, 90), 3);
    EXPECT_NE(Shown(), atDrop);
    DragTo(to + QPoint(-150, 90), to, 3);
    EXPECT_EQ(Shown(), atDrop);
    Release(to);
}

TEST_F(SelectionDrag, EscDuringTheDragPutsTheShapeBackAndLeavesNoOutline)
{
    CEntity* box = SelectedBox();
    ASSERT_TRUE(box);
    const std::vector<CPoint3D> before = PointsOf(*box);
    const QPoint from(530, 420), to = from + QPoint(80, -40);
    Press(from);
    DragTo(from, to);
    ASSERT_EQ(doc->GetCurrentCommand(), 10342);
    Key(Qt::Key_Escape);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    ExpectPoints(PointsOf(*box), before, "cancelled");
    Release(to);
    ASSERT_EQ(Entities().size(), 1u);
    ExpectPoints(PointsOf(*Entities().front()), before, "released");
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

TEST_F(SelectionDrag, TheSmartMouseLinesTheShapeUpAndItMovesOnce)
{
    CEntity* other = Rectangle(QPoint(300, 150), QPoint(400, 200));
    ASSERT_TRUE(other);
    CPoint3D otherMin, otherMax;
    other->GetExtents(otherMin, otherMax);
    const std::vector<CPoint3D> otherBefore = PointsOf(*other);
    CEntity* box = SelectedBox();
    ASSERT_TRUE(box);
    const std::vector<CPoint3D> before = PointsOf(*box);
    CPoint3D low, high;
    box->GetExtents(low, high);
    app->smartMousePriority = { kCorner };

    const QPoint from(530, 420);
    Press(from);
    DragTo(from, QPoint(540, 420), 1);
    ASSERT_EQ(doc->GetCurrentCommand(), 10342);
    // The box's left side within a few device units of the other's.
    const QPoint aligned(333, 420);
    DragTo(QPoint(540, 420), aligned, 3);
    ASSERT_FALSE(view->GetMoveGuides().empty());
    Release(aligned);

    // On the guide: the left sides meet, the height is kept, and the shape
    // was moved once (its width is its own).
    CPoint3D movedLow, movedHigh;
    box->GetExtents(movedLow, movedHigh);
    EXPECT_NEAR(movedLow.x, otherMin.x, 1e-9);
    EXPECT_NEAR(movedHigh.x - movedLow.x, high.x - low.x, 1e-9);
    ExpectPoints(PointsOf(*box), Offset(before, otherMin.x - low.x, 0.0), "lined up");
    ExpectPoints(PointsOf(*other), otherBefore, "the other shape");
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());

    // Undo puts the saved version back in place of the moved one.
    Command(kUndo);
    QApplication::processEvents();
    const std::vector<std::vector<CPoint3D>> shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);
    const bool otherFirst = std::fabs(shapes[0][0].x - otherBefore[0].x) < 1e-9
        && std::fabs(shapes[0][0].y - otherBefore[0].y) < 1e-9;
    ExpectPoints(otherFirst ? shapes[1] : shapes[0], before, "undone");
}

// Esc while the smart mouse has lined the shape up: the guide goes, and the
// shape, which followed the cursor, is drawn back where it was and nowhere
// else.
TEST_F(SelectionDrag, EscWhileTheSmartMouseShowsAGuideTakesTheGuideAway)
{
    ASSERT_TRUE(Rectangle(QPoint(300, 150), QPoint(400, 200)));
    CEntity* box = SelectedBox();
    ASSERT_TRUE(box);
    const std::vector<CPoint3D> before = PointsOf(*box);
    app->smartMousePriority = { kCorner };
    const QPoint from(530, 420);
    Press(from);
    DragTo(from, QPoint(540, 420), 1);
    ASSERT_EQ(doc->GetCurrentCommand(), 10342);
    const QPoint aligned(333, 420);
    DragTo(QPoint(540, 420), aligned, 3);
    ASSERT_FALSE(view->GetMoveGuides().empty());
    Key(Qt::Key_Escape);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    Release(aligned);
    ExpectPoints(PointsOf(*box), before, "cancelled");
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

// The starters: with a selection each starts its command and makes the
// ghost frame; without one nothing starts.
struct StarterCase {
    const char* name;
    WORD command;
    WORD runs;
};

void PrintTo(const StarterCase& c, std::ostream* os)
{
    *os << c.name;
}

class Starter : public SelectionDrag, public ::testing::WithParamInterface<StarterCase> { };

TEST_P(Starter, StartsWithAGhostFrameAndEscTakesItAway)
{
    // Without a selection nothing starts.
    Command(GetParam().command);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_EQ(doc->GetRememberedEntity(), nullptr);

    CEntity* box = SelectedBox();
    ASSERT_TRUE(box);
    // Selection Move runs as 10170 when the drawing holds reference points.
    doc->SetReferencePoints(nullptr, 0);
    app->dragBitmap = 1;
    const QImage still = Shown();
    Command(GetParam().command);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentCommand(), GetParam().runs);
    EXPECT_EQ(app->GetDragBitmap(), 0);
    EXPECT_EQ(doc->GetFrameDragFlag(), 1);
    CEntity* ghost = doc->GetRememberedEntity();
    ASSERT_TRUE(ghost);
    EXPECT_TRUE(ghost->IsErased());
    EXPECT_EQ(ghost->GetTypeCode(), kLineType);
    EXPECT_EQ(ghost->GetPointCount(), 5);
    ASSERT_TRUE(ghost->GetUndoCopy());
    EXPECT_TRUE(ghost->GetUndoCopy()->IsErased());
    // The ghost is the box's frame.
    CPoint3D low, high, ghostLow, ghostHigh;
    box->GetExtents(low, high);
    ghost->GetUndoCopy()->GetExtents(ghostLow, ghostHigh);
    EXPECT_LE(ghostLow.x, low.x);
    EXPECT_GE(ghostHigh.x, high.x);

    Key(Qt::Key_Escape);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_EQ(doc->GetRememberedEntity(), nullptr);
    ASSERT_EQ(Entities().size(), 1u);
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
    EXPECT_EQ(shown, still);
}

INSTANTIATE_TEST_SUITE_P(Commands, Starter,
    ::testing::Values(StarterCase { "Duplicate10167", 10167, 10168 },
        StarterCase { "Duplicate10168", 10168, 10168 },
        StarterCase { "SelectionMove10169", 10169, 10169 },
        StarterCase { "SelectionMove10170", 10170, 10169 },
        StarterCase { "CopyByDrag10341", 10341, 10341 }),
    [](const ::testing::TestParamInfo<StarterCase>& info) { return std::string(info.param.name); });

TEST_F(SelectionDrag, SelectionMoveWithAReferencePointKeepsItRelativeToTheBox)
{
    CEntity* box = SelectedBox();
    ASSERT_TRUE(box);
    CPoint3D low, high;
    box->GetExtents(low, high);
    const CPoint3D r = WorldAt(QPoint(520, 430));
    doc->SetReferencePoints(&r, 1);
    Command(10169);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentCommand(), 10170);
    const CHandleRecord& placed = *doc->GetPlacementRecord();
    EXPECT_DOUBLE_EQ(placed.corners[0].x, 0.0);
    EXPECT_DOUBLE_EQ(placed.corners[0].y, 0.0);
    EXPECT_NEAR(placed.corners[1].x, high.x - low.x, 1e-9);
    EXPECT_NEAR(placed.corners[1].y, high.y - low.y, 1e-9);
    ASSERT_EQ(placed.count, 1);
    EXPECT_NEAR(placed.points[0].x, r.x - low.x, 1e-9);
    EXPECT_NEAR(placed.points[0].y, r.y - low.y, 1e-9);
    Key(Qt::Key_Escape);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
}

TEST_F(SelectionDrag, DuplicateFromTheMenuDropsACopyWhereTheClickTakesIt)
{
    CEntity* box = SelectedBox();
    ASSERT_TRUE(box);
    const std::vector<CPoint3D> before = PointsOf(*box);
    const QPoint reference(530, 420), target(650, 300);
    const CPoint3D r = WorldAt(reference);
    doc->SetReferencePoints(&r, 1);
    Command(10168);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), 10168);
    Move(target);
    QApplication::processEvents();
    Click(target);
    QApplication::processEvents();

    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    const CPoint3D d = WorldOffset(reference, target);
    const std::vector<std::vector<CPoint3D>> shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(doc->GetRememberedEntity(), nullptr);
    // The selected shape went to the click, a copy stayed where it was.
    ExpectPoints(PointsOf(*box), Offset(before, d.x, d.y), "moved");
    const CEntity* copy = Entities().front() == box ? Entities().back() : Entities().front();
    ExpectPoints(PointsOf(*copy), before, "copy");
    const QImage shown = Shown();
    EXPECT_EQ(shown, Regenerated());
}

// A quick drag: the first move after the press already leaves the shape.
// The drag is of the handle pressed, not of what lies under the moved
// pointer.
TEST_F(SelectionDrag, AQuickFirstMoveOffTheShapeStillDragsIt)
{
    CEntity* box = SelectedBox();
    ASSERT_TRUE(box);
    const std::vector<CPoint3D> before = PointsOf(*box);
    const QPoint from(530, 420), off(600, 420), to(620, 430);
    Press(from);
    Move(off);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), 10342);
    DragTo(off, to, 2);
    Release(to);

    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    const CPoint3D d = WorldOffset(from, to);
    ExpectPoints(PointsOf(*box), Offset(before, d.x, d.y), "dragged");
}

// In point-select mode a press on the stroke of the selected line, between
// its points, adds a point there (Add a point), and the drag that follows
// takes that point to the release (Move Point) without a message; the
// screen shows what a full redraw shows.
TEST_F(SelectionDrag, APressOnTheSelectedStrokeAddsAPointThere)
{
    Command(10025);
    Click(QPoint(300, 300));
    Click(QPoint(500, 300));
    Key(Qt::Key_Return);
    Command(10070);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    CEntity* line = Entities().front();
    Command(10133); // Select All
    QApplication::processEvents();
    doc->RecalcSelectionBox();
    ASSERT_TRUE(doc->HasSelection());
    const std::size_t shown = messages.requests().size();

    // Point-select mode, as the saved "Select Mode" setting gives it.
    app->pointSelect = 1;
    const QPoint on(420, 300);
    Press(on);
    DragTo(on, on + QPoint(20, 20));
    Release(on + QPoint(20, 20));

    for (std::size_t i = shown; i < messages.requests().size(); ++i)
        ADD_FAILURE() << "message: " << messages.requests()[i].text.GetString();
    const std::vector<CPoint3D> points = PointsOf(*line);
    ASSERT_EQ(points.size(), 3u);
    const CPoint3D released = WorldAt(on + QPoint(20, 20));
    EXPECT_NEAR(points[1].x, released.x, 1e-6);
    EXPECT_NEAR(points[1].y, released.y, 1e-6);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    const QImage picture = Shown();
    EXPECT_EQ(picture, Regenerated());
}

// A click or a drag on the stroke of the line that a click selected, in
// either select mode: the press adds a point there, the drag takes it to the
// release, the line stays selected and the frame hears of it; what the
// screen shows is what a full redraw shows.
struct StrokeCase {
    const char* name;
    int pointSelect;
    QPoint drag; // from the press to the release
};

void PrintTo(const StrokeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StrokePress : public SelectionDrag, public ::testing::WithParamInterface<StrokeCase> { };

TEST_P(StrokePress, AddsAPointAtThePressThatGoesToTheRelease)
{
    const StrokeCase& c = GetParam();
    app->pointSelect = c.pointSelect;
    Command(10025);
    Click(QPoint(300, 300));
    Click(QPoint(500, 300));
    Key(Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    CEntity* line = Entities().front();
    Command(kIdle);
    QApplication::processEvents();
    Click(QPoint(340, 300));
    QApplication::processEvents();
    ASSERT_TRUE(line->GetMark() & 1) << "the click does not select the line";
    QTest::qWait(QApplication::doubleClickInterval() + 20);

    const QPoint on(420, 300), to = on + c.drag;
    Press(on);
    if (to != on)
        DragTo(on, to);
    Release(to);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_TRUE(line->GetMark() & 1) << "the line is no longer selected";
    const std::vector<CPoint3D> points = PointsOf(*line);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[1].x, WorldAt(to).x, 1e-6);
    EXPECT_NEAR(points[1].y, WorldAt(to).y, 1e-6);
    const QImage picture = Shown();
    EXPECT_EQ(picture, Regenerated());
}

INSTANTIATE_TEST_SUITE_P(SelectModes, StrokePress,
    ::testing::Values(StrokeCase { "Click", 0, { 0, 0 } }, StrokeCase { "Drag", 0, { 20, 20 } },
        StrokeCase { "ClickPointSelect", 1, { 0, 0 } },
        StrokeCase { "DragPointSelect", 1, { 30, -20 } }),
    [](const ::testing::TestParamInfo<StrokeCase>& info) { return std::string(info.param.name); });

// From the Modify menu: Rotate puts the selected shape's reference point at
// its centre and starts; Array keeps the selection's box for its copies;
// Alt+Right moves the selection one pixel and ends at once.
TEST_F(SelectionDrag, TransformStartersFromTheMenuPrepareTheSelection)
{
    CEntity* box = SelectedBox();
    ASSERT_TRUE(box);
    const std::vector<CPoint3D> before = PointsOf(*box);
    CPoint3D low, high;
    box->GetExtents(low, high);

    Command(10171);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentCommand(), 10171);
    EXPECT_NEAR(box->GetReferencePoint().x, (low.x + high.x) / 2, 1e-9);
    EXPECT_NEAR(box->GetReferencePoint().y, (low.y + high.y) / 2, 1e-9);
    Command(10070);
    QApplication::processEvents();

    Command(10392);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentCommand(), 10392);
    EXPECT_NEAR(doc->GetHandlePoints()->corners[0].x, low.x, 1e-9);
    EXPECT_NEAR(doc->GetHandlePoints()->corners[1].y, high.y, 1e-9);
    Command(10070);
    QApplication::processEvents();

    KeyCommand(10992);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    const CPoint3D d = WorldOffset(QPoint(500, 400), QPoint(501, 400));
    EXPECT_GT(d.x, 0.0);
    ExpectPoints(PointsOf(*box), Offset(before, d.x, d.y), "nudged");
}

} // namespace
