// View > 3-D View in a real drawing window, as a person uses it: a Box drawn
// from its menu item and selected, the tilts turn it and the screen shows it
// turned; the Depth items make a selected outline a solid of that depth, and
// give a selected solid beside it the same depth; with nothing selected the
// items show greyed and the tilts do nothing. Shadow waits for its dialog and
// shows greyed.
#include "../../support/drawing_window.h"

#include "entities/grid_entity.h"
#include "platform/menu.h"

#include <QMenu>
#include <QTimer>

#include <cmath>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kBox = 10673;
constexpr WORD kRectangle = 10029;
constexpr WORD kSelectAll = 10133;
constexpr WORD kEsc = 10070;
constexpr WORD kUndo = 57643;
constexpr WORD kTiltUp = 10714;
constexpr WORD kTiltLeft = 10715;
constexpr WORD kTiltDown = 10718;
constexpr WORD kTiltRight = 10719;
constexpr WORD kDepthMenu = 10716;
constexpr WORD kDepth0 = 10721;
constexpr WORD kDepth5 = 10725;
constexpr WORD kWireframe = 10756;
constexpr WORD kLighting = 10758;
constexpr WORD kShadow = 10759;

// The pixels where two pictures differ.
int Differences(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// The pop-up of `menu` (or one below it) that holds `id`.
CMenu* PopupHolding(CMenu* menu, UINT id)
{
    const int count = int(menu->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        if (menu->GetMenuItemID(pos) == id)
            return menu;
        if (CMenu* sub = menu->GetSubMenu(pos))
            if (CMenu* found = PopupHolding(sub, id))
                return found;
    }
    return nullptr;
}

class SolidViewWindowTest : public test_support::DrawingWindowTest {
protected:
    // Whether the item shows greyed when its pop-up drops down.
    bool Greyed(UINT id)
    {
        CMenu* bar = frame->GetMenu();
        CMenu* popup = bar ? PopupHolding(bar, id) : nullptr;
        EXPECT_TRUE(popup) << id << " is in no menu";
        if (!popup)
            return true;
        frame->SendMessage(WM_INITMENUPOPUP, WPARAM(popup->GetSafeHmenu()), 0);
        return (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }
    // A command of two points by a press, a drag and a release.
    void DrawByDrag(WORD id, QPoint from, QPoint to)
    {
        Command(id);
        Drag(from, to, 6);
        Command(kEsc);
        QApplication::processEvents();
    }
    void SelectAll()
    {
        Command(kSelectAll);
        QApplication::processEvents();
    }
    C3DGridEntity* Solid(std::size_t index = 0) const
    {
        std::vector<C3DGridEntity*> solids;
        for (CEntity* entity : Entities())
            if (auto* grid = dynamic_cast<C3DGridEntity*>(entity))
                solids.push_back(grid);
        return index < solids.size() ? solids[index] : nullptr;
    }
    static std::vector<CPoint3D> PointsOf(const CEntity* entity)
    {
        std::vector<CPoint3D> points;
        if (!entity)
            return points;
        points.resize(std::size_t(std::max<int>(entity->GetPointCount(), 0)));
        if (!points.empty())
            entity->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
    // Every point of the profile at depth `z`.
    static void ExpectAtDepth(const CEntity* profile, double z)
    {
        const std::vector<CPoint3D> points = PointsOf(profile);
        ASSERT_FALSE(points.empty());
        for (const CPoint3D& p : points)
            EXPECT_NEAR(p.z, z, 1e-6);
    }
    double Unit() const { return doc->GetDrawingUnit(); }
};

struct Tilt {
    const char* name;
    WORD id;
    WORD back; // the tilt that turns it back
    int axis;
    double sign;
};

void PrintTo(const Tilt& t, std::ostream* os)
{
    *os << t.name;
}

class TiltWindowTest : public SolidViewWindowTest, public testing::WithParamInterface<Tilt> { };

// The tilt turns the selected Box by its step about its axis, the screen
// shows it turned, and the opposite tilt turns it back to what it showed.
TEST_P(TiltWindowTest, TurnsTheSelectedSolidAndTheOppositeTiltTurnsItBack)
{
    const Tilt& t = GetParam();
    DrawByDrag(kBox, QPoint(300, 200), QPoint(460, 340));
    SelectAll();
    C3DGridEntity* box = Solid();
    ASSERT_TRUE(box);
    ASSERT_TRUE(doc->HasSelection());
    const double start[3] = { box->GetRotation(0), box->GetRotation(1), box->GetRotation(2) };
    const QImage before = Shown();

    ASSERT_FALSE(Greyed(t.id));
    Command(t.id);
    const QImage turned = Shown();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(box->GetRotation(axis),
            start[axis] + (axis == t.axis ? t.sign * box->GetRotationStep() : 0.0), 1e-12)
            << axis;
    EXPECT_GT(Differences(turned, before), 50) << "the turn shows";
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_TRUE(doc->IsModified());

    ASSERT_FALSE(Greyed(t.back));
    Command(t.back);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(box->GetRotation(axis), start[axis], 1e-12) << axis;
    EXPECT_EQ(Differences(Shown(), before), 0);
}

INSTANTIATE_TEST_SUITE_P(Tilts, TiltWindowTest,
    testing::Values(Tilt { "Up", kTiltUp, kTiltDown, 0, +1.0 },
        Tilt { "Down", kTiltDown, kTiltUp, 0, -1.0 },
        Tilt { "Left", kTiltLeft, kTiltRight, 1, +1.0 },
        Tilt { "Right", kTiltRight, kTiltLeft, 1, -1.0 }),
    [](const auto& info) { return std::string(info.param.name); });

// Ten Tilt Ups turn the Box by one radian about x; Undo takes the last back.
TEST_F(SolidViewWindowTest, TenTiltUpsTurnTheSolidOneRadian)
{
    DrawByDrag(kBox, QPoint(300, 200), QPoint(460, 340));
    SelectAll();
    C3DGridEntity* box = Solid();
    ASSERT_TRUE(box);
    const double start = box->GetRotation(0);
    for (int i = 0; i < 10; ++i)
        Command(kTiltUp);
    EXPECT_NEAR(box->GetRotation(0), start + 1.0, 1e-9);
    const QImage ten = Shown();
    Command(kUndo);
    box = Solid();
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->GetRotation(0), start + 0.9, 1e-9);
    EXPECT_GT(Differences(Shown(), ten), 0);
}

// With the Box selected the Depth items, which extrude outlines, show
// greyed; Wireframe, Lighting and Shadow are offered. With nothing selected every item of 3-D View shows greyed, and a
// tilt given anyway leaves the drawing and the screen as they were.
TEST_F(SolidViewWindowTest, WhatShowsGreyedWithASolidAndWithNothingSelected)
{
    DrawByDrag(kBox, QPoint(300, 200), QPoint(460, 340));
    SelectAll();
    ASSERT_TRUE(Solid());
    for (const WORD id : { kTiltUp, kTiltDown, kTiltLeft, kTiltRight })
        EXPECT_FALSE(Greyed(id)) << id;
    for (WORD id = kDepth0; id <= kDepth5; ++id)
        EXPECT_TRUE(Greyed(id)) << id;
    EXPECT_TRUE(Greyed(kDepthMenu));
    for (const WORD id : { kWireframe, kLighting, kShadow })
        EXPECT_FALSE(Greyed(id)) << id;

    Command(kEsc);
    Click(QPoint(800, 600)); // on the empty paper: nothing selected
    QApplication::processEvents();
    ASSERT_FALSE(doc->HasSelection());
    for (const WORD id :
        { kTiltUp, kTiltDown, kTiltLeft, kTiltRight, kDepthMenu, kWireframe, kLighting, kShadow })
        EXPECT_TRUE(Greyed(id)) << id;
    for (WORD id = kDepth0; id <= kDepth5; ++id)
        EXPECT_TRUE(Greyed(id)) << id;

    C3DGridEntity* box = Solid();
    const double start = box->GetRotation(0);
    const QImage before = Shown();
    Command(kTiltUp);
    EXPECT_EQ(box->GetRotation(0), start);
    EXPECT_EQ(Differences(Shown(), before), 0);
    EXPECT_TRUE(messages.requests().empty());
}

struct Depth {
    WORD id;
    int level;
};

void PrintTo(const Depth& d, std::ostream* os)
{
    *os << "Depth " << d.level;
}

class DepthWindowTest : public SolidViewWindowTest, public testing::WithParamInterface<Depth> { };

// A rectangle drawn and then a Box, both selected: the Depth item makes the
// rectangle a solid whose back lies that many drawing units deep, gives the
// Box's back the same depth, and the screen shows the Box's new depth. Undo
// brings the rectangle back.
TEST_P(DepthWindowTest, MakesTheOutlineASolidAndGivesTheSolidItsDepth)
{
    const Depth& d = GetParam();
    DrawByDrag(kRectangle, QPoint(150, 150), QPoint(250, 230));
    DrawByDrag(kBox, QPoint(500, 200), QPoint(660, 340));
    SelectAll();
    ASSERT_EQ(Entities().size(), 2u);
    ASSERT_TRUE(Solid());
    const int rectangle = Entities()[0]->GetID();
    ASSERT_EQ(dynamic_cast<C3DGridEntity*>(Entities()[0]), nullptr);
    const QImage before = Shown();

    ASSERT_FALSE(Greyed(d.id));
    Command(d.id);
    const QImage after = Shown();
    EXPECT_TRUE(messages.requests().empty());
    C3DGridEntity* box = Solid(0);
    C3DGridEntity* made = Solid(1);
    ASSERT_TRUE(box && made);
    EXPECT_EQ(Entities().size(), 2u) << "the rectangle's place is the new solid's";
    ExpectAtDepth(made->GetProfile(1), 0.0);
    // The depth is a single-precision value.
    const double depth = float(d.level * Unit());
    ExpectAtDepth(made->GetProfile(2), depth);
    ExpectAtDepth(box->GetProfile(2), depth);
    EXPECT_TRUE(made->GetMark() & 1) << "the new solid is selected";
    EXPECT_GT(Differences(after, before), 50) << "the Box's depth shows";

    Command(kUndo);
    const std::vector<CEntity*> back = Entities();
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back[0]->GetID(), rectangle);
}

INSTANTIATE_TEST_SUITE_P(Depths, DepthWindowTest,
    testing::Values(Depth { 10721, 0 }, Depth { 10722, 1 }, Depth { 10723, 2 }, Depth { 10724, 3 },
        Depth { 10725, 5 }),
    [](const auto& info) { return "Depth" + std::to_string(info.param.level); });

// The Depth item opens the pop-up of the depths at the cursor; a click on
// "3" makes the selected rectangle a solid three drawing units deep.
TEST_F(SolidViewWindowTest, DepthPopupChoiceExtrudesTheOutline)
{
    DrawByDrag(kRectangle, QPoint(300, 200), QPoint(460, 340));
    SelectAll();
    ASSERT_EQ(Entities().size(), 1u);
    ASSERT_FALSE(Greyed(kDepthMenu));

    bool chosen = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* action : popup->actions())
            if (action->text() == "3") {
                chosen = true;
                test_support::UserClick(popup, popup->actionGeometry(action).center());
                return;
            }
        popup->close();
    });
    timer->start();
    Command(kDepthMenu);
    QApplication::processEvents();
    ASSERT_TRUE(chosen) << "the pop-up offers 3";
    C3DGridEntity* made = Solid();
    ASSERT_TRUE(made);
    ExpectAtDepth(made->GetProfile(1), 0.0);
    ExpectAtDepth(made->GetProfile(2), float(3 * Unit()));
}

} // namespace
