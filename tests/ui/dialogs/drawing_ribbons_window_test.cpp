// The drawing ribbons in the real program's windows: a command started from
// the main window shows its ribbon, the clicks in the drawing view give the
// points, a count typed into the ribbon is refused or taken when Enter is
// pressed in the view.
#include "../../support/drawing_window.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"
#include "ui/framework/kd_dialog.h"

#include <QLineEdit>

#include <cmath>
#include <string>

namespace {

class RibbonWindowTest : public test_support::DrawingWindowTest {
protected:
    // Enter pressed in the drawing view.
    void Enter()
    {
        Key(Qt::Key_Return);
        QApplication::processEvents();
    }
    CCommandRibbonDialog* Ribbon() const
    {
        return dynamic_cast<CCommandRibbonDialog*>(doc->GetCommandRibbon());
    }
    QLineEdit* EditOf(int id) const
    {
        auto* control = dynamic_cast<CDialogControl*>(Ribbon()->GetDlgItem(id));
        return control ? qobject_cast<QLineEdit*>(control->GetControlWidget()) : nullptr;
    }
    void Type(int id, const char* text)
    {
        QLineEdit* edit = EditOf(id);
        ASSERT_NE(edit, nullptr);
        test_support::UserKeyInto(edit, Qt::Key_A, Qt::ControlModifier);
        test_support::UserKey(edit, Qt::Key_Delete);
        test_support::UserType(edit, text);
    }
    std::vector<CPoint3D> PointsOf(CEntity* entity) const
    {
        std::vector<CPoint3D> points(entity->GetPointCount() + 1);
        int count = 0;
        doc->GetAllEntityPoints(entity->GetID(), points.data(), &count);
        points.resize(count);
        return points;
    }
};

// The view reads the ribbon as the mouse moves (for the rubber band) and
// when the last point is clicked: a refused count keeps the point back and
// the command waits with the last good count shown.
TEST_F(RibbonWindowTest, PolygonRibbonRefusesThirtySevenSidesThenDrawsSix)
{
    app->SetPolygonSides(5);
    Command(10077);
    ASSERT_EQ(doc->GetCurrentCommand(), 10077);
    ASSERT_NE(Ribbon(), nullptr);
    ASSERT_TRUE(Ribbon()->HasRibbonWindow());
    EXPECT_TRUE(Ribbon()->IsWindowVisible());
    ASSERT_NE(EditOf(3011), nullptr);
    EXPECT_EQ(EditOf(3011)->text().toStdString(), "5");

    const QPoint first(300, 300), second(400, 300);
    Click(first);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    Move(second);
    Type(3011, "37");
    Click(second);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests().back().text.GetString()),
        "Please enter a number between 3 and 36");
    EXPECT_EQ(doc->GetCurrentCommand(), 10077);
    EXPECT_EQ(doc->GetInputPointCount(), 1);
    EXPECT_TRUE(Entities().empty());
    ASSERT_NE(Ribbon(), nullptr);
    EXPECT_EQ(EditOf(3011)->text().toStdString(), "5");

    Type(3011, "6");
    Click(second);
    QApplication::processEvents();
    EXPECT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(app->GetPolygonSides(), 6);
    const std::vector<CEntity*> entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0]->GetTypeCode(), kLineType);
    const std::vector<CPoint3D> points = PointsOf(entities[0]);
    ASSERT_EQ(points.size(), 7u);
    const double side = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y);
    EXPECT_GT(side, 0.0);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y), side,
            1e-6 * side)
            << "side " << i;
    EXPECT_EQ(doc->GetCommandRibbon(), nullptr);
}

} // namespace
