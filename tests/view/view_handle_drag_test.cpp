// Dragging a handle of a picked rectangle's frame in a real drawing window:
// the band follows the cursor, the release leaves the rectangle where the
// band showed it, the window then shows exactly the drawing, and Undo puts
// the rectangle back.
#include "../support/drawing_window.h"

#include "commands/dispatch/command_ribbon.h"
#include "geometry/shape_boxes.h"
#include "platform/dialog.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kRectangle = 10029;
constexpr WORD kSlant = 10299;
constexpr WORD kUndo = 57643;
constexpr WORD kIdle = 10000;
constexpr WORD kRegenerateAllViews = 10350;

class HandleDrag : public test_support::DrawingWindowTest {
protected:
    // A rectangle from (200, 200) to (320, 280), picked on its left side.
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        Command(kRectangle);
        Click(QPoint(200, 200));
        Click(QPoint(320, 280));
        QApplication::processEvents();
        ASSERT_EQ(Entities().size(), 1u);
        id = Entities()[0]->GetID();
        doc->DeselectAll(0);
        doc->RecalcViewHandles();
        plain = Regenerated();
        Click(QPoint(200, 240));
        QApplication::processEvents();
        ASSERT_TRUE(doc->HasSelection());
        original = Points();
        ASSERT_EQ(original.size(), 5u);
        pixel = 1.0 / view->GetZoomFactor();
        view->GetHandlePointsWorld(frame);
        before = Regenerated();
    }
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }

    std::vector<CPoint3D> Points() const
    {
        const CEntity* e = doc->GetEntity(id);
        std::vector<CPoint3D> points(std::size_t(e ? e->GetPointCount() : 0));
        int n = 0;
        if (!points.empty())
            e->GetAllPoints(points.data(), &n);
        points.resize(std::size_t(n));
        return points;
    }

    // The rectangle's corners (low x, low y) and (high x, high y).
    void Box(CPoint3D* low, CPoint3D* high) const
    {
        const std::vector<CPoint3D> p = Points();
        *low = *high = p[0];
        for (const CPoint3D& q : p) {
            low->x = std::min(low->x, q.x);
            low->y = std::min(low->y, q.y);
            high->x = std::max(high->x, q.x);
            high->y = std::max(high->y, q.y);
        }
    }

    void Press(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        Move(at);
        QApplication::processEvents();
        MousePress(at, Qt::LeftButton, keys);
        QApplication::processEvents();
    }
    void MoveTo(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        Move(at, keys);
        QApplication::processEvents();
    }
    void Release(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        MouseRelease(at, Qt::LeftButton, keys);
        QApplication::processEvents();
    }

    // After the release: the window shows the drawing and nothing else;
    // Undo brings back the rectangle and the picture of before.
    void ExpectCleanPictureAndUndo()
    {
        const QImage shown = Shown();
        EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
        EXPECT_TRUE(shown == Regenerated()) << "a band or an old outline is left in the window";
        EXPECT_FALSE(shown == before);
        Command(kUndo);
        QApplication::processEvents();
        const std::vector<CPoint3D> back = Points();
        ASSERT_EQ(back.size(), original.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_DOUBLE_EQ(back[i].x, original[i].x) << i;
            EXPECT_DOUBLE_EQ(back[i].y, original[i].y) << i;
        }
        doc->DeselectAll(0);
        doc->RecalcViewHandles();
        EXPECT_TRUE(Regenerated() == plain) << "the rectangle is not drawn where it was";
    }

    int id = 0;
    std::vector<CPoint3D> original;
    double pixel = 1.0;
    CPoint3D frame[15];
    QImage before; // picked
    QImage plain; // not picked
};

struct CornerCase {
    const char* name;
    Qt::KeyboardModifiers keys;
    WORD command;
    QPoint drag; // from the bottom-right handle
    bool proportional;
};

void PrintTo(const CornerCase& c, std::ostream* os)
{
    *os << c.name;
}

class CornerDrag : public HandleDrag, public ::testing::WithParamInterface<CornerCase> { };

TEST_P(CornerDrag, TheBandFollowsAndTheReleaseKeepsIt)
{
    const CornerCase& c = GetParam();
    CPoint3D low0, high0;
    Box(&low0, &high0);
    const double aspect = (high0.x - low0.x) / (high0.y - low0.y);
    const QPoint corner = WidgetAt(frame[3]);
    Press(corner, c.keys);
    EXPECT_EQ(doc->GetCurrentCommand(), c.command);

    const auto expectFollows = [&](QPoint at) {
        CPoint3D low, high;
        Box(&low, &high);
        const CPoint3D cursor = WorldAt(at);
        // The top-left corner stays.
        EXPECT_NEAR(low.x, low0.x, 1e-9);
        EXPECT_NEAR(high.y, high0.y, 1e-9);
        if (c.proportional) {
            EXPECT_NEAR((high.x - low.x) / (high.y - low.y), aspect, 1e-9);
            // The axis that moved most reaches the cursor.
            const double sx = (cursor.x - low0.x) / (high0.x - low0.x);
            const double sy = (high0.y - cursor.y) / (high0.y - low0.y);
            if (std::fabs(sx) >= std::fabs(sy))
                EXPECT_NEAR(high.x, cursor.x, 2 * pixel);
            else
                EXPECT_NEAR(low.y, cursor.y, 2 * pixel);
        } else {
            EXPECT_NEAR(high.x, cursor.x, 2 * pixel);
            EXPECT_NEAR(low.y, cursor.y, 2 * pixel);
        }
    };
    MoveTo(corner + c.drag / 2, c.keys);
    expectFollows(corner + c.drag / 2);
    EXPECT_FALSE(Shown() == before) << "no band";
    // Drawn twice more the band leaves the window as it was.
    const QImage banded = Shown();
    view->DrawRubberBand(c.command, view->GetCurrentPoint(), -1);
    EXPECT_FALSE(Shown() == banded);
    view->DrawRubberBand(c.command, view->GetCurrentPoint(), -1);
    EXPECT_TRUE(Shown() == banded);
    MoveTo(corner + c.drag, c.keys);
    expectFollows(corner + c.drag);
    const std::vector<CPoint3D> band = Points();
    Release(corner + c.drag, c.keys);

    // The release keeps what the band showed last.
    const std::vector<CPoint3D> kept = Points();
    ASSERT_EQ(kept.size(), band.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_NEAR(kept[i].x, band[i].x, pixel) << i;
        EXPECT_NEAR(kept[i].y, band[i].y, pixel) << i;
    }
    ExpectCleanPictureAndUndo();
}

INSTANTIATE_TEST_SUITE_P(Corners, CornerDrag,
    ::testing::Values(CornerCase { "Proportional", {}, 10488, QPoint(60, 10), true },
        CornerCase { "ProportionalTaller", {}, 10488, QPoint(10, 60), true },
        CornerCase { "FreeWithShift", Qt::ShiftModifier, 10496, QPoint(60, 10), false },
        CornerCase { "FreeShrinking", Qt::ShiftModifier, 10496, QPoint(-50, -30), false }),
    [](const auto& info) { return std::string(info.param.name); });

// The band moves the rectangle itself, but never adds an entity, takes an
// id, journals anything or marks the drawing modified.
TEST_F(HandleDrag, AHundredMovesLeaveTheDrawingsBookkeepingAlone)
{
    const QPoint corner = WidgetAt(frame[3]);
    Press(corner);
    ASSERT_EQ(doc->GetCurrentCommand(), 10488);
    const int nextID = doc->GetNextEntityID();
    const std::size_t journal = doc->GetChangedEntityIDs().size();
    const BOOL modified = doc->IsModified();
    for (int i = 0; i < 100; ++i)
        MoveTo(corner + QPoint(10 + i % 31, 5 + (i * 7) % 19));
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_EQ(doc->GetNextEntityID(), nextID);
    EXPECT_EQ(doc->GetChangedEntityIDs().size(), journal);
    EXPECT_EQ(doc->IsModified(), modified);
    Release(corner + QPoint(10 + 99 % 31, 5 + (99 * 7) % 19));
}

// A second drag starts from the frame the first one left.
TEST_F(HandleDrag, ASecondDragStartsFromWhereTheFirstLeftTheRectangle)
{
    const auto drag = [this](QPoint from, QPoint to, Qt::KeyboardModifiers keys) {
        Press(from, keys);
        MoveTo((from + to) / 2, keys);
        MoveTo(to, keys);
        Release(to, keys);
    };
    drag(WidgetAt(frame[3]), WidgetAt(frame[3]) + QPoint(60, 40), Qt::ShiftModifier);
    CPoint3D low, high;
    Box(&low, &high);
    view->GetHandlePointsWorld(frame);
    // The top-left corner of the new frame, dragged up and left: the
    // bottom-right corner stays where the first drag put it.
    drag(WidgetAt(frame[0]), WidgetAt(frame[0]) + QPoint(-30, -20), Qt::ShiftModifier);
    CPoint3D low2, high2;
    Box(&low2, &high2);
    EXPECT_NEAR(high2.x, high.x, 1e-6);
    EXPECT_NEAR(low2.y, low.y, 1e-6);
    EXPECT_LT(low2.x, low.x - 10 * pixel);
    EXPECT_GT(high2.y, high.y + 10 * pixel);
}

TEST_F(HandleDrag, ASlantHandleShearsTheRectangleByTheTopEdge)
{
    app->StartCommand(*doc, kSlant, 8);
    ASSERT_EQ(doc->GetCurrentCommand(), kSlant);
    const QPoint top = WidgetAt(frame[4]);
    Press(top);
    EXPECT_EQ(doc->GetCurrentCommand(), 10503);
    CPoint3D low0, high0;
    Box(&low0, &high0);
    const auto expectSheared = [&](QPoint at) {
        const double dx = WorldAt(at).x - frame[4].x;
        const double height = frame[4].y - frame[5].y;
        for (std::size_t i = 0; i < original.size(); ++i) {
            const CPoint3D p = Points()[i];
            EXPECT_NEAR(p.x, original[i].x + dx * (original[i].y - frame[5].y) / height, pixel)
                << i;
            EXPECT_DOUBLE_EQ(p.y, original[i].y) << i;
        }
    };
    MoveTo(top + QPoint(20, 0));
    expectSheared(top + QPoint(20, 0));
    EXPECT_FALSE(Shown() == before) << "no band";
    MoveTo(top + QPoint(50, 0));
    expectSheared(top + QPoint(50, 0));
    Release(top + QPoint(50, 0));
    expectSheared(top + QPoint(50, 0));
    ExpectCleanPictureAndUndo();
}

// With the rotate step 15, a drag of the top-right handle 22 degrees round
// turns by 15 and one of 23 degrees by 30.
struct RotateCase {
    const char* name;
    double degrees;
    double turned;
};

void PrintTo(const RotateCase& c, std::ostream* os)
{
    *os << c.name;
}

class RotateDrag : public HandleDrag, public ::testing::WithParamInterface<RotateCase> { };

TEST_P(RotateDrag, TurnsByTheSnappedAngle)
{
    app->rotateStepOn = 1;
    app->rotateStep = 15.0;
    const CPoint3D centre(frame[4].x, frame[6].y, 0.0);
    const double own = std::atan2(frame[1].y - centre.y, frame[1].x - centre.x);
    const double radius = std::hypot(frame[1].x - centre.x, frame[1].y - centre.y) * 1.5;
    const double a = own + GetParam().degrees * 3.141592653589793 / 180.0;
    const CPoint3D target(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0.0);
    // The handle's command waits for the one point that ends it; the band
    // turns the frame as the cursor goes round.
    const QPoint handle = WidgetAt(frame[1]);
    MoveTo(handle);
    app->StartCommand(*doc, 10508, 8);
    ASSERT_EQ(doc->GetCurrentCommand(), 10508);
    MoveTo((handle + WidgetAt(target)) / 2);
    EXPECT_FALSE(Shown() == before) << "no band";
    MoveTo(WidgetAt(target));
    // The ribbon shows the snapped turn as the band turns, in the angle
    // convention the user chose.
    auto* ribbon = dynamic_cast<CDialog*>(doc->GetCommandRibbon());
    ASSERT_NE(ribbon, nullptr);
    CString shown;
    ribbon->GetDlgItemText(3035, shown);
    const double sign = app->IsMathematicalAngle() ? 1.0 : -1.0;
    EXPECT_NEAR(std::stod(shown.GetString()), sign * GetParam().turned, 0.001) << shown.GetString();
    Click(WidgetAt(target));
    QApplication::processEvents();

    const double turn = GetParam().turned * 3.141592653589793 / 180.0;
    const std::vector<CPoint3D> turned = Points();
    ASSERT_EQ(turned.size(), original.size());
    for (std::size_t i = 0; i < turned.size(); ++i) {
        CPoint3D p = original[i];
        TransformPointInPlace(&p, RotationZAboutPoint(centre, turn));
        EXPECT_NEAR(turned[i].x, p.x, pixel) << i;
        EXPECT_NEAR(turned[i].y, p.y, pixel) << i;
    }
    ExpectCleanPictureAndUndo();
}

INSTANTIATE_TEST_SUITE_P(Steps, RotateDrag,
    ::testing::Values(RotateCase { "TwentyTwoTurnsFifteen", 22.0, 15.0 },
        RotateCase { "TwentyThreeTurnsThirty", 23.0, 30.0 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
