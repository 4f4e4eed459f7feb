// A connector between two boxes in a real drawing window, as a person makes
// and uses it: the box dragged with the mouse takes the connector along,
// Undo brings both back in one step and Redo takes them again, and the
// saved drawing opens with the connector still attached.
#include "../../support/drawing_window.h"
#include "../../support/expected_picture.h"

#include "entities/connector.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"
#include "ui/dialogs/ribbons/rotate_ribbon.h"

#include <string>
#include <vector>

namespace {

// Drives a real drawing window with clicks, drags, menu and key commands to check that a connector
// stays attached to its two boxes. Each test first builds the same scene, two rectangles and a
// connector between them, and copies the points of the entities it will compare. It then changes
// one box and compares fresh copies with the old ones, through Undo and Redo or after saving and
// reopening. The Qt environment is registered while statics are initialized, so it is in place
// before the tests run.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

// The command that is current when no tool is running. The helpers return to it so that the next
// click picks an entity instead of feeding the last tool.
constexpr WORD kIdle = 10000;
constexpr WORD kRectangle = 10029;
constexpr WORD kConnector = 10151;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;
constexpr WORD kRotate = 10171;
constexpr WORD kNudgeUp = 10989; // Alt+Up

class ConnectorWindowTest : public test_support::DrawingWindowTest {
protected:
    void Menu(WORD id)
    {
        // Handling the pending events here lets the command's queued work finish before the test
        // reads the document.
        Command(id);
        QApplication::processEvents();
    }
    void ClickHere(QPoint at)
    {
        Click(at);
        QApplication::processEvents();
    }
    // Takes two opposite corners in window pixels. The id returned is the one below the next free
    // id, which is right only while the rectangle is the newest entity.
    int DrawRectangle(QPoint a, QPoint b)
    {
        Menu(kRectangle);
        ClickHere(a);
        ClickHere(b);
        Menu(kIdle);
        return doc->GetNextEntityID() - 1;
    }
    // Picks the filled box inside, clear of its handles, after a click away
    // from everything, and drags it from there `by` further on.
    void DragBox(QPoint inside, QPoint by)
    {
        ClickHere(QPoint(900, 80));
        ClickHere(inside);
        // Exactly one entity must be selected, or the drag would not test a single box moving with
        // its connector following. A failed ASSERT leaves only this helper, not the test that
        // called it.
        ASSERT_EQ(doc->CountSelected(), 1);
        Drag(inside, inside + by, 8);
        QApplication::processEvents();
        ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    }
    // Returns the first connector, which is enough because the scene has just one. Tests call this
    // again after a change, so they don't rely on the same object surviving Undo or Redo.
    CConnector* TheConnector() const
    {
        for (CEntity* entity : Entities())
            if (auto* connector = dynamic_cast<CConnector*>(entity))
                return connector;
        return nullptr;
    }
    static std::vector<CPoint3D> PointsOf(const CEntity& entity)
    {
        // A negative count is raised to 0 before the cast, which would otherwise turn it into a
        // huge size. With no points, GetPoints is not called.
        std::vector<CPoint3D> points(
            static_cast<std::size_t>(std::max<int>(entity.GetPointCount(), 0)));
        if (!points.empty())
            entity.GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
    static void ExpectSamePoints(
        const std::vector<CPoint3D>& got, const std::vector<CPoint3D>& want, const char* what)
    {
        // The sizes must match before the loop, because it indexes both lists by the length of
        // one. Only x and y are compared, not z.
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << ", point " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << ", point " << i;
        }
    }
    // The route's end, before the two points of its arrowhead.
    static CPoint3D RouteEnd(const std::vector<CPoint3D>& points)
    {
        // The last two points belong to the arrowhead, so with five points the end is at index 2.
        // Fewer than three points give a default point instead of an index below zero.
        return points.size() >= 3 ? points[points.size() - 3] : CPoint3D();
    }

    // Two boxes and the connector from the right side of the left one into
    // the left side of the right one.
    void MakeBoxesAndConnector(int rightBottom = 400)
    {
        // The connector's clicks below lie exactly on the facing sides: x 300 is the left box's
        // right side and x 550 the right box's left side. A rightBottom below 320 would put the
        // second click off that side.
        left = DrawRectangle(QPoint(150, 200), QPoint(300, 350));
        right = DrawRectangle(QPoint(550, 250), QPoint(700, rightBottom));
        Menu(kConnector);
        ClickHere(QPoint(300, 260));
        ClickHere(QPoint(550, 320));
        Menu(kIdle);
        ASSERT_TRUE(messages.requests().empty()) << "no failure box";
        CConnector* connector = TheConnector();
        ASSERT_NE(connector, nullptr);
        ASSERT_EQ(connector->GetTypeCode(), kConnectorType);
        // The links hold entity ids, so this shows that both ends were attached to the boxes and
        // not just drawn up to them.
        ASSERT_EQ(connector->m_linkStart.entityId, left);
        ASSERT_EQ(connector->m_linkEnd.entityId, right);
    }

    // Ids of the two boxes, set by MakeBoxesAndConnector. After a reopen the ids are read from the
    // entities again.
    int left = 0;
    int right = 0;
};

TEST_F(ConnectorWindowTest, FollowsTheBoxDraggedWithTheMouseAndUndoBringsBothBack)
{
    MakeBoxesAndConnector();
    const std::vector<CPoint3D> made = PointsOf(*TheConnector());
    const std::vector<CPoint3D> boxMade = PointsOf(*doc->GetEntity(right));
    const CPoint3D start = made.front();
    const CPoint3D end = RouteEnd(made);
    EXPECT_NEAR(start.x, WorldAt(QPoint(300, 260)).x, 1e-9) << "on the left box's right side";
    EXPECT_NEAR(end.x, WorldAt(QPoint(550, 320)).x, 1e-9) << "on the right box's left side";
    // Counted after the scene is built, so only the steps of the drag show up in the difference.
    const std::size_t steps = doc->GetUndoSteps().size();

    // The right box, taken inside near its lower left corner, 120 pixels
    // down.
    const QPoint inside(590, 370), by(0, 120);
    DragBox(inside, by);
    // The shift is taken by mapping both pixel points to the world, so no scale is assumed. World
    // y grows upward, so 120 pixels down must give a negative value.
    const double dy = WorldAt(inside + by).y - WorldAt(inside).y;
    ASSERT_LT(dy, 0.0);
    const std::vector<CPoint3D> moved = PointsOf(*TheConnector());
    // Two route points and two arrowhead points are the least with a start and an end that differ:
    // with four, the end is at index 1.
    ASSERT_GE(moved.size(), 4u);
    ExpectSamePoints({ moved.front() }, { start }, "the start stays on the box that stayed");
    EXPECT_NEAR(RouteEnd(moved).x, end.x, 1e-9) << "the end goes with the box";
    EXPECT_NEAR(RouteEnd(moved).y, end.y + dy, 1e-9) << "the end goes with the box";
    // The picture has to be taken before Undo, while the box is still in its new place.
    test_support::ExpectPicture(Shown(), "commands/connector_follows_dragged_box");

    // One Undo: the box and the connector are where they were.
    EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1) << "the move is one step";
    Menu(kUndo);
    EXPECT_EQ(doc->GetUndoSteps().size(), steps);
    ExpectSamePoints(PointsOf(*doc->GetEntity(right)), boxMade, "the box after Undo");
    ExpectSamePoints(PointsOf(*TheConnector()), made, "the connector after Undo");
    EXPECT_EQ(TheConnector()->m_linkEnd.entityId, right) << "still attached after Undo";

    Menu(kRedo);
    ExpectSamePoints(PointsOf(*TheConnector()), moved, "the connector after Redo");
    // Still two boxes and one connector, so Undo and Redo left no copies behind.
    EXPECT_EQ(Entities().size(), 3u);
}

// Every way the user changes the right box (here lower than it is wide)
// takes the connector's end along to the same place on the box's left side,
// in the one undo step of the change; Undo brings box and connector back,
// Redo takes them again.
struct BoxChange {
    const char* name;
    // Takes the base fixture because the derived one is declared further down; each lambda casts
    // back to it. The cast is valid because the parameterized tests run on objects derived from
    // EveryBoxChange. A plain function pointer also means the lambdas can't capture anything.
    void (*change)(ConnectorWindowTest&);
};

// The helpers are public because the lambdas call them from outside the class. DragBy is there for
// the same reason, as DragBox is protected in the base.
class EveryBoxChange : public ConnectorWindowTest, public ::testing::WithParamInterface<BoxChange> {
public:
    static constexpr QPoint kInside { 590, 330 };
    void Pick()
    {
        // The first click lands on empty paper, so a selection left from drawing doesn't carry
        // over into the pick.
        ClickHere(QPoint(900, 80));
        ClickHere(kInside);
    }
    void ByKey(WORD id)
    {
        KeyCommand(id);
        QApplication::processEvents();
    }
    void DragBy(QPoint by) { DragBox(kInside, by); }
    // Modify > Rotate and the ribbon's Rotate Left button.
    void RotateLeft()
    {
        Menu(kRotate);
        ASSERT_EQ(doc->GetCurrentCommand(), kRotate);
        auto* ribbon = dynamic_cast<CWnd*>(doc->GetCommandRibbon());
        ASSERT_TRUE(ribbon && ribbon->GetSafeHwnd());
        auto* item = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(CRotateRibbon::IDC_LEFT));
        ASSERT_TRUE(item && item->GetControlWidget());
        test_support::UserPressButton(item->GetControlWidget());
        // The command may need more than one round of events to end after the press; it has to be
        // idle again within these five.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    }
};

void PrintTo(const BoxChange& c, std::ostream* os)
{
    *os << c.name;
}

TEST_P(EveryBoxChange, TakesTheConnectorAlongInOneUndoStep)
{
    // A bottom of 350 makes the right box 150 pixels wide and 100 high, so a quarter turn changes
    // its outline. A square could look the same afterwards.
    MakeBoxesAndConnector(350);
    const std::vector<CPoint3D> made = PointsOf(*TheConnector());
    const std::vector<CPoint3D> boxMade = PointsOf(*doc->GetEntity(right));
    const CConnector* connector = TheConnector();
    const EntityBox before = CConnector::GetEntityBox(*doc->GetEntity(right));
    // The end's place is kept as a fraction of the left side rather than as a distance, so it can
    // be looked up again on a side whose length has changed.
    const double along = FractionAlongSide(before, kSideLeft, RouteEnd(made).x, RouteEnd(made).y);
    const std::size_t steps = doc->GetUndoSteps().size();

    GetParam().change(*this);
    ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1) << "one step";
    const std::vector<CPoint3D> boxChanged = PointsOf(*doc->GetEntity(right));
    // The first corner's x and y are added, so a move along either axis shows. The mouse drag goes
    // left and down, which lowers both, so they don't cancel out.
    ASSERT_NE(boxChanged.front().x + boxChanged.front().y, boxMade.front().x + boxMade.front().y)
        << "the box changed";
    connector = TheConnector();
    const std::vector<CPoint3D> changed = PointsOf(*connector);
    CPoint3D place;
    // The expected end is worked out from the changed box alone, independently of the connector's
    // own points.
    PointOnSide(CConnector::GetEntityBox(*doc->GetEntity(right)), kSideLeft, along, place);
    EXPECT_NEAR(RouteEnd(changed).x, place.x, 1e-9);
    EXPECT_NEAR(RouteEnd(changed).y, place.y, 1e-9);
    ExpectSamePoints({ changed.front() }, { made.front() }, "the start stays");

    Menu(kUndo);
    ExpectSamePoints(PointsOf(*doc->GetEntity(right)), boxMade, "the box after Undo");
    ExpectSamePoints(PointsOf(*TheConnector()), made, "the connector after Undo");
    Menu(kRedo);
    ExpectSamePoints(PointsOf(*doc->GetEntity(right)), boxChanged, "the box after Redo");
    ExpectSamePoints(PointsOf(*TheConnector()), changed, "the connector after Redo");
}

// The last argument makes each name part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ways, EveryBoxChange,
    ::testing::Values(BoxChange { "drag_with_the_mouse",
                          [](ConnectorWindowTest& t) {
                              static_cast<EveryBoxChange&>(t).DragBy(QPoint(-40, 90));
                          } },
        BoxChange { "nudge_with_alt_and_up",
            [](ConnectorWindowTest& t) {
                auto& test = static_cast<EveryBoxChange&>(t);
                test.Pick();
                test.ByKey(kNudgeUp);
            } },
        BoxChange { "rotate_left_with_the_ribbon",
            [](ConnectorWindowTest& t) {
                auto& test = static_cast<EveryBoxChange&>(t);
                test.Pick();
                test.RotateLeft();
            } }),
    [](const ::testing::TestParamInfo<BoxChange>& info) { return std::string(info.param.name); });

TEST_F(ConnectorWindowTest, OpensAgainAttachedToItsBoxes)
{
    MakeBoxesAndConnector();
    // Moving the box before saving means the file must hold the rerouted connector, not the one
    // first drawn.
    DragBox(QPoint(590, 370), QPoint(0, 120));
    const std::vector<CPoint3D> saved = PointsOf(*TheConnector());
    const int boxes[2] = { left, right };
    std::vector<std::vector<CPoint3D>> savedBoxes;
    for (int id : boxes)
        savedBoxes.push_back(PointsOf(*doc->GetEntity(id)));

    SaveAndReopen("two_boxes.tsy");
    ASSERT_EQ(Entities().size(), 3u);
    CConnector* connector = TheConnector();
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(connector->GetTypeCode(), kConnectorType);
    EXPECT_EQ(connector->GetColor(), RGB(255, 0, 0));
    ExpectSamePoints(PointsOf(*connector), saved, "the connector read back");
    // Entities come back in drawing order, left box first. The links are compared with the ids
    // read here, not with those from before saving.
    const int readLeft = Entities()[0]->GetID(), readRight = Entities()[1]->GetID();
    ExpectSamePoints(PointsOf(*Entities()[0]), savedBoxes[0], "the left box read back");
    ExpectSamePoints(PointsOf(*Entities()[1]), savedBoxes[1], "the right box read back");
    EXPECT_EQ(connector->m_linkStart.entityId, readLeft);
    EXPECT_EQ(connector->m_linkEnd.entityId, readRight);

    // Dragged in the reopened window, the left box takes the start along.
    const QPoint inside(190, 320), by(0, -60);
    // The point is inside the left box, 40 pixels from its left side and 30 above its bottom.
    // Moving it shows that the start link still works after reading, not only that its id was
    // stored.
    DragBox(inside, by);
    const double dy = WorldAt(inside + by).y - WorldAt(inside).y;
    const std::vector<CPoint3D> moved = PointsOf(*TheConnector());
    ASSERT_FALSE(moved.empty());
    EXPECT_NEAR(moved.front().x, saved.front().x, 1e-9);
    EXPECT_NEAR(moved.front().y, saved.front().y + dy, 1e-9);
    EXPECT_NEAR(RouteEnd(moved).y, RouteEnd(saved).y, 1e-9) << "the other end stays";
}

} // namespace
