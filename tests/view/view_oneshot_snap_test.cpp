// The snap that waits for the next press, the snap keys "." and "," and the
// record of the last picked entity, in a real drawing window driven with
// QtTest clicks and keys.
#include "../support/drawing_window.h"
#include "geometry/type_codes.h"
#include "platform/cursor.h"
#include "platform/dialog_controls.h"
#include "ui/framework/kd_dialog.h"
#include "view/entity_pick.h"

#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kLine = 10025;
constexpr WORD kCircle4 = 10306;
constexpr WORD kGravity = 10071;
constexpr WORD kLineSnap = 10072;
constexpr WORD kIntersect2 = 10164;
constexpr WORD kGravityMove = 10374;
constexpr int kGravitySlot = 16;
constexpr int kCircleRadiusField = 3043;

class OneShotWindow : public test_support::DrawingWindowTest {
protected:
    // A line between two widget positions; its id.
    int AddLine(QPoint from, QPoint to)
    {
        CPoint3D points[2] = { WorldAt(from), WorldAt(to) };
        if (!doc->AddEntity(kLineType, points, 2, ""))
            return -1;
        const std::vector<CEntity*> all = Entities();
        return all.empty() ? -1 : all.back()->GetID();
    }
    void Start(WORD command)
    {
        Command(command);
        QApplication::processEvents();
        ASSERT_EQ(doc->GetCurrentCommand(), command);
    }
    // Gravity Move and Intersect-2 are not offered by this product: the main
    // window refuses them from the menu, a bar or a key. Their one-shot snap
    // is the view's all the same; they go to the drawing's command map as
    // the menu would send them.
    void MenuCommandToDrawing(WORD id)
    {
        ASSERT_EQ(GetFrameContext().GetLastCommandCode(), 0);
        doc->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    }
    // A press at `at` and the release where the screen cursor then is: a
    // snap that moved the cursor takes the hand with it.
    void PressAndRelease(QPoint at)
    {
        Move(at);
        MousePress(at);
        POINT screen {};
        GetCursorPos(&screen);
        const QPoint released = widget->mapFromGlobal(QPoint(screen.x, screen.y));
        MouseRelease(released);
        QApplication::processEvents();
    }
    // The points of the newest line of the drawing.
    std::vector<CPoint3D> NewestLine() const
    {
        const std::vector<CEntity*> all = Entities();
        if (all.empty() || all.back()->GetTypeCode() != kLineType)
            return {};
        std::vector<CPoint3D> points(std::size_t(all.back()->GetPointCount()));
        int count = 0;
        all.back()->GetAllPoints(points.data(), &count);
        points.resize(std::size_t(std::clamp<int>(count, 0, int(points.size()))));
        return points;
    }
    bool GravityListed() const
    {
        const std::vector<int>& list = app->smartMousePriority;
        return std::find(list.begin(), list.end(), kGravity) != list.end();
    }
};

void ExpectAt(const CPoint3D& point, const CPoint3D& expected)
{
    EXPECT_NEAR(point.x, expected.x, 1e-9);
    EXPECT_NEAR(point.y, expected.y, 1e-9);
}

// --- a snap chosen from the menu waits for the next press ----------------------

TEST_F(OneShotWindow, GravityFromTheMenuSnapsTheNextPressOnlyOntoTheEndPoint)
{
    AddLine(QPoint(300, 300), QPoint(400, 300));
    const CPoint3D end = WorldAt(QPoint(400, 300));
    Start(kLine);
    Command(kGravity);
    ASSERT_EQ(doc->GetPendingSnap(), kGravity);

    // 15 pixels off: farther than the snap modes of the moving mouse reach.
    PressAndRelease(QPoint(412, 309));
    EXPECT_EQ(doc->GetPendingSnap(), 0);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    ExpectAt(CommandPoints()[0], end);
    ExpectAt(view->GetCurrentPoint(), end);

    // The press after it is taken where it is; Enter makes the line.
    const QPoint free(412, 209);
    const CPoint3D unsnapped = WorldAt(free);
    PressAndRelease(free);
    ASSERT_EQ(doc->GetInputPointCount(), 2);
    Key(Qt::Key_Return);
    const std::vector<CPoint3D> line = NewestLine();
    ASSERT_EQ(line.size(), 2u);
    ExpectAt(line[0], end);
    ExpectAt(line[1], unsnapped);
}

TEST_F(OneShotWindow, GravityMoveOnlyMovesTheCursorAndAddsNoPoint)
{
    AddLine(QPoint(300, 300), QPoint(400, 300));
    const CPoint3D end = WorldAt(QPoint(400, 300));
    Start(kLine);
    MenuCommandToDrawing(kGravityMove);
    ASSERT_EQ(doc->GetPendingSnap(), kGravityMove);
    PressAndRelease(QPoint(412, 309));
    EXPECT_EQ(doc->GetInputPointCount(), 0);
    EXPECT_EQ(doc->GetPendingSnap(), 0);
    ExpectAt(view->GetCurrentPoint(), end);
    EXPECT_EQ(Entities().size(), 1u);
}

TEST_F(OneShotWindow, IntersectTwoRecordsTheFirstPressAndGivesTheCrossingAtTheSecond)
{
    // The crossing at (350, 300) lies beyond the second line's end.
    AddLine(QPoint(250, 300), QPoint(450, 300));
    AddLine(QPoint(350, 330), QPoint(350, 450));
    const CPoint3D crossing(WorldAt(QPoint(350, 330)).x, WorldAt(QPoint(250, 300)).y, 0.0);
    Start(kLine);
    MenuCommandToDrawing(kIntersect2);
    ASSERT_EQ(doc->GetPendingSnap(), kIntersect2);

    PressAndRelease(QPoint(280, 306));
    EXPECT_EQ(doc->GetInputPointCount(), 0);
    EXPECT_EQ(doc->GetPendingSnap(), kIntersect2);
    EXPECT_EQ(doc->GetPickFilterCount(), 1);

    PressAndRelease(QPoint(356, 420));
    EXPECT_EQ(doc->GetPendingSnap(), 0);
    EXPECT_EQ(doc->GetPickFilterCount(), 0);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    ExpectAt(CommandPoints()[0], crossing);
}

TEST_F(OneShotWindow, LineSnapCatchesTheNearestEntityHoweverFarItIs)
{
    AddLine(QPoint(300, 150), QPoint(500, 150));
    Start(kLine);
    Command(kLineSnap);
    const QPoint far(420, 560);
    const CPoint3D clicked = WorldAt(far);
    const CPoint3D onLine(clicked.x, WorldAt(QPoint(300, 150)).y, 0.0);
    PressAndRelease(far);
    EXPECT_EQ(doc->GetPendingSnap(), 0);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    ExpectAt(CommandPoints()[0], onLine);
}

TEST_F(OneShotWindow, APendingSnapThatFindsNothingLeavesThePressWhereItIs)
{
    // No entity: Intersect-2 has no first line to keep, Gravity no vertex.
    for (WORD snap : { kIntersect2, kGravity }) {
        SCOPED_TRACE(snap);
        Start(kLine);
        MenuCommandToDrawing(snap);
        ASSERT_EQ(doc->GetPendingSnap(), snap);
        const QPoint at(500, 400);
        const CPoint3D unsnapped = WorldAt(at);
        PressAndRelease(at);
        EXPECT_EQ(doc->GetPendingSnap(), 0);
        ASSERT_EQ(doc->GetInputPointCount(), 1);
        ExpectAt(CommandPoints()[0], unsnapped);
        Key(Qt::Key_Escape);
    }
}

TEST_F(OneShotWindow, ASimulatedClickLeavesThePendingSnapForTheNextPress)
{
    AddLine(QPoint(300, 300), QPoint(400, 300));
    const CPoint3D end = WorldAt(QPoint(400, 300));
    Start(kLine);
    Command(kGravity);
    const CPoint3D elsewhere = WorldAt(QPoint(500, 450));
    view->SimulateClick(elsewhere, MK_LBUTTON);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetPendingSnap(), kGravity);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    ExpectAt(CommandPoints()[0], elsewhere);
    // A click made with Insert is a press of the keyboard's: it snaps.
    Move(QPoint(412, 309));
    Key(Qt::Key_Insert);
    EXPECT_EQ(doc->GetPendingSnap(), 0);
    const std::vector<CPoint3D> line = NewestLine();
    ASSERT_EQ(line.size(), 2u);
    ExpectAt(line[1], end);
}

// In Object Select Mode the first press after the view lost the focus only
// takes the focus back, unless the snap waiting for it caught the point.
TEST_F(OneShotWindow, AfterTheFocusWasLostOnlyASnappedPressGoesOnInSelectMode)
{
    AddLine(QPoint(300, 300), QPoint(400, 300));
    const CPoint3D end = WorldAt(QPoint(400, 300));
    ASSERT_EQ(doc->GetCurrentCommand(), 10000);
    for (bool pending : { false, true }) {
        SCOPED_TRACE(pending ? "snap pending" : "no snap");
        const CPoint3D before(-1.0, -1.0, 0.0);
        view->SetLastClickPoint(before);
        widget->activateWindow();
        widget->setFocus();
        QApplication::processEvents();
        if (pending)
            Command(kGravity);
        QLineEdit elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        elsewhere.setFocus();
        QApplication::processEvents();
        ASSERT_EQ(view->GetFocusLostFlag(), 1);
        // The hand comes to the point: the first move into a new drawing's
        // window brings its cursor back.
        const QPoint at(412, 309);
        Move(at + QPoint(-6, 4));
        Move(at);
        MousePress(at);
        EXPECT_EQ(view->GetFocusLostFlag(), 0);
        if (pending)
            ExpectAt(view->GetLastClickPoint(), end);
        else
            ExpectAt(view->GetLastClickPoint(), before);
        POINT screen {};
        GetCursorPos(&screen);
        MouseRelease(widget->mapFromGlobal(QPoint(screen.x, screen.y)));
        QApplication::processEvents();
        EXPECT_EQ(doc->GetPendingSnap(), 0);
    }
}

// --- the snap keys ---------------------------------------------------------------

TEST_F(OneShotWindow, PeriodClicksAtTheNearEndPointAtOnce)
{
    AddLine(QPoint(300, 300), QPoint(400, 300));
    const CPoint3D end = WorldAt(QPoint(400, 300));
    Start(kLine);
    Move(QPoint(403, 296));
    TypeText(".");
    QApplication::processEvents();
    EXPECT_EQ(doc->GetPendingSnap(), 0);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    ExpectAt(CommandPoints()[0], end);
    // The key is Gravity's own: it switches the mode too.
    EXPECT_EQ(doc->GetSnapMode(kGravitySlot), 1);
    EXPECT_TRUE(GravityListed());
    EXPECT_TRUE(messages.beeps().empty());
}

// "," asks the main window for Gravity Move as its key would; this product
// does not offer that command, so the window beeps and the cursor stays.
TEST_F(OneShotWindow, CommaAsksForGravityMoveWhichThisProductRefuses)
{
    AddLine(QPoint(300, 300), QPoint(400, 300));
    Start(kLine);
    Move(QPoint(297, 303));
    const CPoint3D before = view->GetCurrentPoint();
    TypeText(",");
    QApplication::processEvents();
    EXPECT_EQ(messages.beeps().size(), 1u);
    EXPECT_EQ(doc->GetInputPointCount(), 0);
    EXPECT_EQ(doc->GetPendingSnap(), 0);
    ExpectAt(view->GetCurrentPoint(), before);
}

TEST_F(OneShotWindow, PeriodTypedIntoARibbonFieldIsADecimalPoint)
{
    Start(kCircle4);
    auto* ribbon = dynamic_cast<CCommandRibbonDialog*>(doc->GetCommandRibbon());
    ASSERT_NE(ribbon, nullptr);
    auto* control = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(kCircleRadiusField));
    ASSERT_NE(control, nullptr);
    auto* field = qobject_cast<QLineEdit*>(control->GetControlWidget());
    ASSERT_NE(field, nullptr);
    AddLine(QPoint(300, 300), QPoint(400, 300));
    view->SetCurrentPoint(WorldAt(QPoint(401, 301)));

    field->window()->activateWindow();
    field->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());
    field->setText("2");
    field->end(false);
    test_support::UserTypeInto(field, ".5");
    QApplication::processEvents();

    EXPECT_EQ(field->text().toStdString(), "2.5");
    EXPECT_EQ(doc->GetInputPointCount(), 0);
    EXPECT_EQ(doc->GetPendingSnap(), 0);
    EXPECT_EQ(doc->GetSnapMode(kGravitySlot), 0);
    EXPECT_FALSE(GravityListed());
    EXPECT_EQ(doc->GetCurrentCommand(), kCircle4);
}

// --- the last picked entity ------------------------------------------------------

TEST_F(OneShotWindow, TheLastPickedEntityFollowsPicksAndGravitySnaps)
{
    EXPECT_EQ(doc->GetLastPickedEntity(), -1);
    const int first = AddLine(QPoint(300, 300), QPoint(400, 300));
    const int second = AddLine(QPoint(300, 450), QPoint(400, 450));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(doc->GetLastPickedEntity(), -1);

    EXPECT_EQ(view->PickEntity(WorldAt(QPoint(350, 301)), nullptr, 0, 0.0), first);
    EXPECT_EQ(doc->GetLastPickedEntity(), first);

    // A gravity snap from its key, at the other line's end.
    Start(kLine);
    Move(QPoint(402, 452));
    TypeText(".");
    QApplication::processEvents();
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    EXPECT_EQ(doc->GetLastPickedEntity(), second);

    // A pick inside a filled shape records the shape.
    CPoint3D square[6]
        = { WorldAt(QPoint(600, 200)), WorldAt(QPoint(700, 200)), WorldAt(QPoint(700, 300)),
              WorldAt(QPoint(600, 300)), WorldAt(QPoint(600, 200)), WorldAt(QPoint(600, 200)) };
    ASSERT_TRUE(doc->AddEntity(kHatchType, square, 6, ""));
    const int hatch = Entities().back()->GetID();
    CPoint3D inside = WorldAt(QPoint(650, 250));
    int segment = -1;
    const char fills[] = { char(kHatchType), 0 };
    EXPECT_EQ(PickInsideEntity(view, &inside, &segment, nullptr, 0, fills), hatch);
    EXPECT_EQ(doc->GetLastPickedEntity(), hatch);

    // Setting it hands back the document.
    EXPECT_EQ(doc->SetLastPickedEntity(first), doc);
    EXPECT_EQ(doc->GetLastPickedEntity(), first);
}

} // namespace
