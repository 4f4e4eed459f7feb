// Fillet and Trim Double Lines given in a real drawing window as a person
// gives them: the command from the menu, a radius typed into the Fillet
// ribbon, clicks on the lines, a trim area dragged out; what the window
// shows against the picture of the expected drawing, and Undo.
#include "../../support/drawing_window.h"

#include "geometry/arc_definitions.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"
#include "ui/framework/kd_dialog.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kFillet = 10325;
constexpr WORD kTrimDouble = 10016;
constexpr WORD kUndo = 57643;
constexpr WORD kRegenerateAllViews = 10350;
constexpr int kFilletRadiusEdit = 3049;

class FilletWindowTest : public test_support::DrawingWindowTest {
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
    int Line(std::vector<CPoint3D> points)
    {
        return NewEntity(kLineType, points.data(), int(points.size()));
    }
    // The window's picture of a drawing of just these entities, made with
    // the current attributes.
    QImage PictureOf(const std::vector<std::pair<int, std::vector<CPoint3D>>>& entities)
    {
        for (CEntity* entity : Entities())
            entity->Erase(0);
        for (auto [type, points] : entities)
            NewEntity(type, points.data(), int(points.size()));
        return Regenerated();
    }
    // World units per 100 pixels across.
    double Step() const { return WorldAt(QPoint(600, 300)).x - WorldAt(QPoint(500, 300)).x; }
};

TEST_F(FilletWindowTest, FilletFromTheMenuWithATypedRadius)
{
    const CPoint3D corner = WorldAt(QPoint(500, 300));
    const double s = Step();
    ASSERT_GT(s, 0.0);
    const CPoint3D left(corner.x - 3 * s, corner.y, 0), up(corner.x, corner.y + 3 * s, 0);
    Line({ left, corner });
    Line({ corner, up });
    const QImage before = Regenerated();

    app->SetFilletRadius(s / 10);
    Menu(kFillet);
    ASSERT_EQ(doc->GetCurrentCommand(), kFillet);
    QLineEdit* edit = RibbonEdit(kFilletRadiusEdit);
    ASSERT_NE(edit, nullptr);
    test_support::UserKeyInto(edit, Qt::Key_A, Qt::ControlModifier);
    test_support::UserKeyInto(edit, Qt::Key_Delete);
    test_support::UserTypeInto(edit, "2");
    widget->setFocus();
    ClickAt({ corner.x - 2 * s, corner.y, 0 });
    ClickAt({ corner.x, corner.y + 2 * s, 0 });
    QApplication::processEvents();

    // 2 in the drawing's unit.
    const double r = app->GetFilletRadius();
    ASSERT_GT(r, 0.0);
    ASSERT_LT(r, 2 * s);
    EXPECT_NE(r, s / 10);
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[1]->GetTypeCode(), kCircleArcType);
    const QImage after = Shown();
    EXPECT_NE(after, before);

    Menu(kUndo);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Entities().size(), 2u);

    // The picture of the rounded L drawn directly.
    const CPoint3D centre(corner.x - r, corner.y + r, 0);
    std::vector<CPoint3D> arc { centre, { corner.x - r, corner.y, 0 },
        { corner.x, corner.y + r, 0 } };
    int n = 3;
    ASSERT_TRUE(DefineArcByCenterAndEnds(arc, &n));
    arc.resize(std::size_t(n));
    EXPECT_EQ(after,
        PictureOf({ { kLineType, { up, { corner.x, corner.y + r, 0 } } }, { kCircleArcType, arc },
            { kLineType, { { corner.x - r, corner.y, 0 }, left } } }));
}

TEST_F(FilletWindowTest, TrimDoubleLinesByArea)
{
    const CPoint3D o = WorldAt(QPoint(500, 300));
    const double s = Step();
    ASSERT_GT(s, 0.0);
    const double w = s / 5; // the double lines' width
    const auto at = [&](double x, double y) { return CPoint3D(o.x + x, o.y + y, 0); };
    Line({ at(-2 * s, 0), at(2 * s, 0) });
    Line({ at(-2 * s, w), at(2 * s, w) });
    Line({ at(0, -2 * s), at(0, 2 * s) });
    Line({ at(w, -2 * s), at(w, 2 * s) });
    const QImage before = Regenerated();

    Menu(kTrimDouble);
    ASSERT_EQ(doc->GetCurrentCommand(), kTrimDouble);
    Drag(WidgetAt(at(-w, -w)), WidgetAt(at(2 * w, 2 * w)));
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 8u);
    EXPECT_TRUE(messages.requests().empty());
    const QImage after = Shown();

    Menu(kUndo);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Entities().size(), 4u);

    EXPECT_EQ(after,
        PictureOf({ { kLineType, { at(-2 * s, 0), at(0, 0) } },
            { kLineType, { at(w, 0), at(2 * s, 0) } }, { kLineType, { at(-2 * s, w), at(0, w) } },
            { kLineType, { at(w, w), at(2 * s, w) } }, { kLineType, { at(0, -2 * s), at(0, 0) } },
            { kLineType, { at(0, w), at(0, 2 * s) } }, { kLineType, { at(w, -2 * s), at(w, 0) } },
            { kLineType, { at(w, w), at(w, 2 * s) } } }));
}

} // namespace
