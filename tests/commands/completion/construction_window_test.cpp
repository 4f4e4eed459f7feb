// Tangent between Circles, Circle Tangent and Parallel given in a real
// drawing window as a person gives them: the command from the menu, the
// radius typed into the ribbon, clicks and mouse moves. While the mouse moves
// the band comes and goes (drawn twice it leaves the picture as it was) and
// the drawing stays as it was; the entity made lies where the construction
// puts it, and the window shows what the same entity drawn directly shows.
#include "../../support/drawing_window.h"

#include "commands/completion/krd_cmd_save.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"
#include "ui/framework/kd_dialog.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kRegenerateAllViews = 10350;
constexpr WORD kCircleTangent = 10201;
constexpr WORD kTangentBetweenCircles = 10297;
constexpr WORD kParallel = 10328;
constexpr int kRadiusEdit = 3043;

class ConstructionWindowTest : public test_support::DrawingWindowTest {
protected:
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        static QTemporaryDir rest;
        SetProfilePath((rest.path() + "/tessaly.ini").toUtf8().constData());
    }
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }
    void Menu(WORD id)
    {
        Command(id);
        QApplication::processEvents();
    }
    void ClickAt(const CPoint3D& world)
    {
        Click(WidgetAt(world));
        QApplication::processEvents();
    }
    QLineEdit* RibbonEdit(int id) const
    {
        auto* ribbon = dynamic_cast<CCommandRibbonDialog*>(doc->GetCommandRibbon());
        auto* control = ribbon ? dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(id)) : nullptr;
        return control ? qobject_cast<QLineEdit*>(control->GetControlWidget()) : nullptr;
    }
    int Circle(const CPoint3D& centre, double radius)
    {
        std::vector<CPoint3D> points { centre, { centre.x + radius, centre.y, 0 } };
        const int id = doc->GetNextEntityID();
        CKrdCmdSave(doc).SaveCircleArc(10030, points, 2, 1);
        return id;
    }
    std::vector<CPoint3D> Points(const CEntity& entity) const
    {
        std::vector<CPoint3D> points(std::size_t(entity.GetPointCount()));
        if (!points.empty())
            entity.GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
    // World units per 100 pixels across.
    double Step() const { return WorldAt(QPoint(600, 300)).x - WorldAt(QPoint(500, 300)).x; }

    // Moves the mouse through the points with the command running: the
    // drawing keeps its entities, next id and modified flag, and the band
    // at the last point drawn twice more leaves the picture as it was.
    void MoveWithBand(WORD command, const std::vector<CPoint3D>& through)
    {
        const std::size_t count = Entities().size();
        const int next = doc->GetNextEntityID();
        const BOOL modified = doc->IsModified();
        for (const CPoint3D& p : through) {
            Move(WidgetAt(p));
            QApplication::processEvents();
            EXPECT_EQ(Entities().size(), count);
            EXPECT_EQ(doc->GetNextEntityID(), next);
            EXPECT_EQ(doc->IsModified(), modified);
        }
        const QImage band = Shown();
        view->DrawRubberBand(command, through.back(), -1);
        const QImage without = Shown();
        EXPECT_NE(without, band) << "no band shows";
        view->DrawRubberBand(command, through.back(), -1);
        EXPECT_EQ(Shown(), band) << "the band drawn twice changed the picture";
    }
    // The window's picture of a drawing of the kept entities and these,
    // made with the current attributes.
    QImage PictureWith(const std::vector<int>& keep, int type, std::vector<CPoint3D> points)
    {
        for (CEntity* entity : Entities())
            if (std::find(keep.begin(), keep.end(), entity->GetID()) == keep.end())
                entity->Erase(0);
        doc->DeselectAll(0);
        NewEntity(type, points.data(), int(points.size()));
        return Regenerated();
    }
};

TEST_F(ConstructionWindowTest, TangentBetweenCirclesFromTheMenu)
{
    const double s = Step();
    ASSERT_GT(s, 0.0);
    const CPoint3D c1 = WorldAt(QPoint(300, 380));
    const CPoint3D c2(c1.x + 3 * s, c1.y, 0);
    const double r1 = 0.3 * s, r2 = 0.6 * s;
    const int first = Circle(c1, r1);
    const int second = Circle(c2, r2);

    Menu(kTangentBetweenCircles);
    ASSERT_EQ(doc->GetCurrentCommand(), kTangentBetweenCircles);
    ClickAt({ c1.x, c1.y + r1, 0 });
    MoveWithBand(kTangentBetweenCircles,
        { { c2.x - r2, c2.y + s, 0 }, { c2.x, c2.y - r2, 0 }, { c2.x + 0.05 * s, c2.y + r2, 0 } });
    ClickAt({ c2.x + 0.05 * s, c2.y + r2, 0 });
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_TRUE(messages.requests().empty()) << "no failure box";

    // The upper outer tangent: sin t = (r2 - r1) / D.
    const double sine = (r2 - r1) / (3 * s), cosine = std::sqrt(1 - sine * sine);
    const CPoint3D t1(c1.x - r1 * sine, c1.y + r1 * cosine, 0);
    const CPoint3D t2(c2.x - r2 * sine, c2.y + r2 * cosine, 0);
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 3u);
    ASSERT_EQ(made[2]->GetTypeCode(), kLineType);
    const std::vector<CPoint3D> line = Points(*made[2]);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0].x, t1.x, 1e-6 * s);
    EXPECT_NEAR(line[0].y, t1.y, 1e-6 * s);
    EXPECT_NEAR(line[1].x, t2.x, 1e-6 * s);
    EXPECT_NEAR(line[1].y, t2.y, 1e-6 * s);

    doc->DeselectAll(0);
    const QImage after = Regenerated();
    EXPECT_EQ(after, PictureWith({ first, second }, kLineType, { t1, t2 }));
}

TEST_F(ConstructionWindowTest, CircleTangentWithTheRadiusTypedInTheRibbon)
{
    const double s = Step();
    ASSERT_GT(s, 0.0);
    const CPoint3D corner = WorldAt(QPoint(300, 500));
    const int across = NewEntity(kLineType,
        std::vector<CPoint3D> { { corner.x - s, corner.y, 0 }, { corner.x + 5 * s, corner.y, 0 } }
            .data(),
        2);
    const int up = NewEntity(kLineType,
        std::vector<CPoint3D> { { corner.x, corner.y - s, 0 }, { corner.x, corner.y + 4 * s, 0 } }
            .data(),
        2);
    app->SetTangentCircleRadius(s / 10);

    Menu(kCircleTangent);
    ASSERT_EQ(doc->GetCurrentCommand(), kCircleTangent);
    QLineEdit* edit = RibbonEdit(kRadiusEdit);
    ASSERT_NE(edit, nullptr);
    test_support::UserKeyInto(edit, Qt::Key_A, Qt::ControlModifier);
    test_support::UserKeyInto(edit, Qt::Key_Delete);
    test_support::UserTypeInto(edit, "1");
    widget->setFocus();
    ClickAt({ corner.x + 4 * s, corner.y, 0 });
    MoveWithBand(kCircleTangent,
        { { corner.x + 2 * s, corner.y + 2 * s, 0 }, { corner.x, corner.y + 3 * s, 0 } });
    ClickAt({ corner.x, corner.y + 3 * s, 0 });
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_TRUE(messages.requests().empty()) << "no failure box";

    // 1 in the drawing's unit.
    const double r = app->GetCircleRadius();
    ASSERT_GT(r, 0.0);
    EXPECT_NE(r, s / 10);
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 3u);
    ASSERT_EQ(made[2]->GetTypeCode(), kCircleArcType);
    const std::vector<CPoint3D> circle = Points(*made[2]);
    ASSERT_GE(circle.size(), 2u);
    EXPECT_NEAR(circle[0].x, corner.x + r, 1e-6 * s);
    EXPECT_NEAR(circle[0].y, corner.y + r, 1e-6 * s);
    EXPECT_NEAR(std::hypot(circle[1].x - circle[0].x, circle[1].y - circle[0].y), r, 1e-6 * s);

    doc->DeselectAll(0);
    const QImage after = Regenerated();
    EXPECT_EQ(after, PictureWith({ across, up }, kCircleArcType, circle));
}

TEST_F(ConstructionWindowTest, ParallelOfASelectedPolyline)
{
    const double s = Step();
    ASSERT_GT(s, 0.0);
    const CPoint3D a = WorldAt(QPoint(250, 450));
    const std::vector<CPoint3D> corners { a, { a.x + 2 * s, a.y, 0 },
        { a.x + 2 * s, a.y + 2 * s, 0 }, { a.x + 4 * s, a.y + 2 * s, 0 } };
    const int polyline
        = NewEntity(kLineType, std::vector<CPoint3D>(corners).data(), int(corners.size()));
    Menu(kIdle);
    ClickAt({ a.x + s, a.y, 0 });
    ASSERT_TRUE(doc->HasSelection());

    Menu(kParallel);
    ASSERT_EQ(doc->GetCurrentCommand(), kParallel);
    // The view takes the mouse's first place as the first point; the click
    // sets the position.
    const double d = 0.4 * s;
    MoveWithBand(kParallel, { { a.x + s, a.y + 0.8 * s, 0 }, { a.x + s, a.y + d, 0 } });
    ClickAt({ a.x + s, a.y + d, 0 });
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_TRUE(messages.requests().empty()) << "no failure box";

    // The mitred offset on the left: the offset lines of the sides meet at
    // the corners moved by d across both sides.
    const std::vector<CPoint3D> expected { { a.x, a.y + d, 0 }, { a.x + 2 * s - d, a.y + d, 0 },
        { a.x + 2 * s - d, a.y + 2 * s + d, 0 }, { a.x + 4 * s, a.y + 2 * s + d, 0 } };
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 2u);
    const std::vector<CPoint3D> offset = Points(*made[1]);
    ASSERT_EQ(offset.size(), expected.size());
    // The click is rounded to the pixel: d within a pixel's width.
    const double pixel = s / 100;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(offset[i].x, expected[i].x, pixel) << i;
        EXPECT_NEAR(offset[i].y, expected[i].y, pixel) << i;
    }
    doc->DeselectAll(0);
    const QImage after = Regenerated();
    EXPECT_EQ(after, PictureWith({ polyline }, kLineType, offset));
}

// The commands the product's menus leave out start as a program starts
// them; the clicks then make their entities.
TEST_F(ConstructionWindowTest, SwitchedOffCommandsStartedByTheApplication)
{
    const double s = Step();
    ASSERT_GT(s, 0.0);
    const CPoint3D c = WorldAt(QPoint(300, 400));
    Circle(c, s);
    const std::vector<CPoint3D> ends { { c.x + 2 * s, c.y - s, 0 }, { c.x + 6 * s, c.y - s, 0 } };
    NewEntity(kLineType, std::vector<CPoint3D>(ends).data(), 2);

    // Tangent from a Circle: picked above the circle, the end beside it.
    ASSERT_TRUE(app->StartCommand(*doc, 10296, 8));
    ClickAt({ c.x, c.y + 1.1 * s, 0 });
    ClickAt({ c.x + 2 * s, c.y + 3 * s, 0 });
    std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 3u);
    std::vector<CPoint3D> line = Points(*made[2]);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0].x, c.x, 1e-6 * s);
    EXPECT_NEAR(line[0].y, c.y + s, 1e-6 * s);
    EXPECT_NEAR(line[1].x, c.x + 2 * s, 1e-6 * s);
    EXPECT_NEAR(line[1].y, c.y + s, 1e-6 * s);

    // Perpendicular-1 from a point above the line to its foot.
    ASSERT_TRUE(app->StartCommand(*doc, 10203, 8));
    ClickAt({ c.x + 3 * s, c.y + 2 * s, 0 });
    ClickAt({ c.x + 5 * s, c.y - s, 0 });
    made = Entities();
    ASSERT_EQ(made.size(), 4u);
    line = Points(*made[3]);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[1].x, line[0].x, 1e-6 * s);
    EXPECT_NEAR(line[1].y, c.y - s, 1e-6 * s);

    // Tickmark on the line: eleven marks by the default settings.
    app->SetTickmarkCount(10);
    app->SetTickmarkDivisions(1);
    app->SetTickmarkType(0);
    ASSERT_TRUE(app->StartCommand(*doc, 10393, 8));
    ClickAt({ c.x + 4 * s, c.y - s, 0 });
    Key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_EQ(Entities().size(), 4u + 11u);
}

} // namespace
