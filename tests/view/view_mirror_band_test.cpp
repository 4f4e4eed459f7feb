// Mirror, Flip, Pulse and Film in a real drawing window: Mirror and Flip
// turn the selection itself as the cursor moves and the click keeps it
// there (Mirror with a copy where it was); Pulse and Film draw the mirror
// image only. No band changes the drawing's entities, ids, journal or
// modified flag, however often it moves.
#include "../support/drawing_window.h"

#include "geometry/entity_tessellation.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kRectangle = 10029;
constexpr WORD kUndo = 57643;
constexpr WORD kIdle = 10000;
constexpr WORD kRegenerateAllViews = 10350;

class MirrorBand : public test_support::DrawingWindowTest {
protected:
    // A rectangle from (200, 200) to (320, 280), picked on its left side.
    void DrawAndPickRectangle()
    {
        Command(kRectangle);
        Click(QPoint(200, 200));
        Click(QPoint(320, 280));
        QApplication::processEvents();
        ASSERT_EQ(Entities().size(), 1u);
        id = Entities()[0]->GetID();
        Pick(QPoint(200, 240));
    }
    void Pick(QPoint at)
    {
        Click(at);
        QApplication::processEvents();
        ASSERT_TRUE(doc->HasSelection());
        original = Points(id);
        pixel = 1.0 / view->GetZoomFactor();
    }
    void MoveTo(QPoint at)
    {
        Move(at);
        QApplication::processEvents();
    }
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }

    std::vector<CPoint3D> Points(int which) const
    {
        const CEntity* e = doc->GetEntity(which);
        std::vector<CPoint3D> points(std::size_t(e ? e->GetPointCount() : 0));
        int n = 0;
        if (!points.empty())
            e->GetAllPoints(points.data(), &n);
        points.resize(std::size_t(n));
        return points;
    }
    static CPoint3D Centre(const std::vector<CPoint3D>& points)
    {
        CPoint3D low = points[0], high = points[0];
        for (const CPoint3D& p : points) {
            low = CPoint3D(std::min(low.x, p.x), std::min(low.y, p.y), 0);
            high = CPoint3D(std::max(high.x, p.x), std::max(high.y, p.y), 0);
        }
        return CPoint3D((low.x + high.x) / 2, (low.y + high.y) / 2, 0);
    }

    int id = 0;
    std::vector<CPoint3D> original;
    double pixel = 1.0;
};

struct FlipCase {
    const char* name;
    WORD command;
    QPoint cursor; // from the rectangle's centre
    std::size_t entities; // after the click
};

void PrintTo(const FlipCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrorFlip : public MirrorBand, public ::testing::WithParamInterface<FlipCase> { };

// The cursor d right of the centre puts the axis d / 2 right of it: the
// image lies d right, and follows the cursor.
TEST_P(MirrorFlip, TheSelectionFollowsTheCursorAndTheClickKeepsIt)
{
    const FlipCase& c = GetParam();
    DrawAndPickRectangle();
    const CPoint3D centre = Centre(original);
    Command(c.command);
    ASSERT_EQ(doc->GetCurrentCommand(), c.command);
    const QPoint middle = WidgetAt(centre);
    for (int step : { 1, 2 }) {
        const QPoint at = middle + c.cursor * step / 2;
        MoveTo(at);
        const CPoint3D cursor = WorldAt(at);
        const CPoint3D now = Centre(Points(id));
        if (c.cursor.x() != 0) {
            EXPECT_NEAR(now.x, cursor.x, 1e-6);
            EXPECT_NEAR(now.y, centre.y, 1e-6);
        } else {
            EXPECT_NEAR(now.y, cursor.y, 1e-6);
            EXPECT_NEAR(now.x, centre.x, 1e-6);
        }
        EXPECT_EQ(Entities().size(), 1u) << "the band made an entity";
    }
    // Drawn twice more the band leaves the window as it was.
    const QImage banded = Shown();
    view->DrawRubberBand(c.command, view->GetCurrentPoint(), -1);
    EXPECT_FALSE(Shown() == banded);
    view->DrawRubberBand(c.command, view->GetCurrentPoint(), -1);
    EXPECT_TRUE(Shown() == banded);
    const CPoint3D shown = Centre(Points(id));
    Click(middle + c.cursor);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    const std::vector<CEntity*> after = Entities();
    ASSERT_EQ(after.size(), c.entities);
    EXPECT_NEAR(Centre(Points(id)).x, shown.x, pixel);
    EXPECT_NEAR(Centre(Points(id)).y, shown.y, pixel);
    if (c.entities == 2) {
        // The copy stays where the rectangle was.
        const int copy = after[0]->GetID() == id ? after[1]->GetID() : after[0]->GetID();
        EXPECT_NEAR(Centre(Points(copy)).x, centre.x, 1e-9);
        EXPECT_NEAR(Centre(Points(copy)).y, centre.y, 1e-9);
    }
    const QImage dropped = Shown();
    EXPECT_TRUE(dropped == Regenerated()) << "a band or an old outline is left";

    Command(kUndo);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    const std::vector<CPoint3D> back = Points(id);
    ASSERT_EQ(back.size(), original.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_DOUBLE_EQ(back[i].x, original[i].x) << i;
        EXPECT_DOUBLE_EQ(back[i].y, original[i].y) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, MirrorFlip,
    ::testing::Values(FlipCase { "MirrorRight", 10932, QPoint(160, 0), 2 },
        FlipCase { "FlipRight", 10936, QPoint(160, 0), 1 },
        FlipCase { "MirrorDown", 10934, QPoint(0, 150), 2 },
        FlipCase { "FlipUp", 10939, QPoint(0, -120), 1 }),
    [](const auto& info) { return std::string(info.param.name); });

// An elliptic arc mirrored keeps drawing the same part of its ellipse,
// mirrored, and not the rest of it: the quarter from +x to +y becomes the
// quarter from -x to +y.
TEST_F(MirrorBand, AMirroredEllipticArcKeepsItsVisibleArc)
{
    const CPoint3D c = WorldAt(QPoint(300, 300));
    const double r = 60.0 / view->GetZoomFactor();
    CPoint3D definition[7] = { c, { c.x + r, c.y, 0 }, { c.x, c.y + r, 0 }, { c.x + r, c.y, 0 },
        { c.x, c.y + r, 0 }, { c.x + r, c.y, 0 }, { c.x + 0.7071 * r, c.y + 0.7071 * r, 0 } };
    id = NewEntity(kEllipseArcType, definition, 7);
    ASSERT_GT(id, 0);
    const auto outline = [&] {
        std::vector<CPoint3D> points = Points(id);
        int n = int(points.size());
        TessellateEntity(kEllipseArcType, points, &n, view->GetZoomFactor());
        points.resize(std::size_t(std::max(n, 0)));
        return points;
    };
    const std::vector<CPoint3D> before = outline();
    ASSERT_GT(before.size(), 4u);
    Command(10133); // Select All
    QApplication::processEvents();
    ASSERT_TRUE(doc->HasSelection());

    Command(10932);
    ASSERT_EQ(doc->GetCurrentCommand(), 10932);
    const QPoint to = WidgetAt(c) + QPoint(200, 0);
    MoveTo(to);
    CPoint3D low = before[0], high = before[0];
    for (const CPoint3D& p : before) {
        low = CPoint3D(std::min(low.x, p.x), std::min(low.y, p.y), 0);
        high = CPoint3D(std::max(high.x, p.x), std::max(high.y, p.y), 0);
    }
    const double axis = ((low.x + high.x) / 2.0 + WorldAt(to).x) / 2.0;
    const std::vector<CPoint3D> after = outline();
    ASSERT_GT(after.size(), 4u);
    // Every point of the image is the mirror of a point of the arc, and the
    // other way round.
    const auto near = [](const std::vector<CPoint3D>& set, double x, double y) {
        for (const CPoint3D& p : set)
            if (std::hypot(p.x - x, p.y - y) < 1e-6)
                return true;
        return false;
    };
    for (const CPoint3D& p : after)
        EXPECT_TRUE(near(before, 2 * axis - p.x, p.y)) << p.x << "," << p.y;
    for (const CPoint3D& p : before)
        EXPECT_TRUE(near(after, 2 * axis - p.x, p.y)) << p.x << "," << p.y;
    Key(Qt::Key_Escape);
}

// Pulse and Film draw the image only: a hundred moves leave the drawing as
// it was, to the next id, the journal and the modified flag.
class PulseFilm : public MirrorBand, public ::testing::WithParamInterface<WORD> { };

TEST_P(PulseFilm, AHundredMovesLeaveTheDrawingAlone)
{
    DrawAndPickRectangle();
    const QImage before = Shown();
    const int nextID = doc->GetNextEntityID();
    const BOOL modified = doc->IsModified();
    Command(GetParam());
    ASSERT_EQ(doc->GetCurrentCommand(), GetParam());
    const std::size_t journal = doc->GetChangedEntityIDs().size();
    const QPoint from = WidgetAt(Centre(original)) + QPoint(100, 0);
    MoveTo(from);
    EXPECT_FALSE(Shown() == before) << "no band";
    for (int i = 0; i < 100; ++i)
        MoveTo(from + QPoint(i % 17, (i * 7) % 23));
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_EQ(doc->GetNextEntityID(), nextID);
    EXPECT_EQ(doc->GetChangedEntityIDs().size(), journal);
    EXPECT_EQ(doc->IsModified(), modified);
    const std::vector<CPoint3D> now = Points(id);
    ASSERT_EQ(now.size(), original.size());
    for (std::size_t i = 0; i < now.size(); ++i)
        EXPECT_DOUBLE_EQ(now[i].x, original[i].x) << i;
    Key(Qt::Key_Escape);
}

// A cookie-cut group's outline would be an entity of its own: the band
// shows nothing for it and adds nothing to the drawing.
TEST_P(PulseFilm, ACookieCutGroupShowsNothingAndAddsNothing)
{
    const auto clicked = [this](QPoint at) {
        Click(at);
        QApplication::processEvents();
    };
    Command(10030); // Circle
    clicked(QPoint(300, 300));
    clicked(QPoint(380, 300));
    Command(10479); // Solid Fill
    clicked(QPoint(380, 300));
    Command(kRectangle);
    clicked(QPoint(600, 100));
    clicked(QPoint(660, 160));
    ASSERT_EQ(Entities().size(), 2u);
    doc->DeselectAll(0);
    Command(kIdle);
    clicked(QPoint(630, 100));
    Command(10965); // Cookie cutter
    ASSERT_EQ(doc->GetCurrentCommand(), 10965);
    clicked(QPoint(350, 330));
    CEntity* group = nullptr;
    for (CEntity* e : Entities())
        if (e->IsCookieCut())
            group = e;
    ASSERT_TRUE(group);
    Command(kIdle);
    Command(10133); // Select All
    QApplication::processEvents();
    ASSERT_TRUE(doc->HasSelection());
    const std::size_t count = Entities().size();
    const int nextID = doc->GetNextEntityID();
    Command(GetParam());
    ASSERT_EQ(doc->GetCurrentCommand(), GetParam());
    const int* list = doc->LockSelectionList();
    ASSERT_GT(list[0], 0);
    ASSERT_TRUE(doc->GetEntity(list[1]) && doc->GetEntity(list[1])->IsCookieCut());
    const QPoint from(500, 400);
    MoveTo(from);
    const QImage shown = Shown();
    for (int i = 0; i < 100; ++i)
        MoveTo(from + QPoint(1 + i % 13, (i * 5) % 11));
    MoveTo(from);
    EXPECT_EQ(Entities().size(), count);
    EXPECT_EQ(doc->GetNextEntityID(), nextID);
    EXPECT_TRUE(Shown() == shown);
    Key(Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Commands, PulseFilm, ::testing::Values(WORD(10996), WORD(10997)),
    [](const auto& info) { return std::string(info.param == 10996 ? "Pulse" : "Film"); });

} // namespace
