// Dimension > Linear and Dimension > Diameter as a person uses them: the
// menu command, clicks in the drawing window with the rubber band between
// them, the dimension on screen, and the drawing saved, closed and opened
// again.
#include "dimension/kd_dim.h"

#include "entities/draw_entity.h"
#include "geometry/type_codes.h"

#include "../support/drawing_window.h"
#include "../support/expected_picture.h"

#include <string>

namespace {

constexpr WORD kLinearDimension = 10120;
constexpr WORD kAuto = 10589;
constexpr WORD kCircleCommand = 10030;

class DimWindow : public test_support::DrawingWindowTest {
protected:
    CDrawEntity* OnlyDimension(int type = 75) const
    {
        CDrawEntity* found = nullptr;
        for (CEntity* e : Entities())
            if (e->GetTypeCode() == type)
                found = dynamic_cast<CDrawEntity*>(e);
        return found;
    }
    // A widget position inked in the view's picture, against the blank page
    // far from the dimension.
    bool Inked(const QImage& image, QPoint at) const
    {
        const CPoint client = ClientAt(at);
        return image.pixel(client.x, client.y) != image.pixel(700, 450);
    }
};

TEST_F(DimWindow, LinearThroughTheMenuDrawsStoresAndReopens)
{
    // The ribbon opens on Auto (the remembered DimLineType), where the
    // command completes with the third click (with X too; Enter completes it
    // after the second) and the text point above lays it out in X.
    ASSERT_EQ(app->GetDimLineType(), kAuto);
    app->SetDimTextLocation(1);
    app->SetDimTextSize(12.0 / view->GetZoomFactor() / doc->GetDrawingUnit());
    Move(QPoint(200, 320));
    Command(kLinearDimension);
    ASSERT_EQ(doc->GetCurrentCommand(), kLinearDimension);
    Click(QPoint(200, 320));
    QApplication::processEvents();
    Click(QPoint(500, 340));
    QApplication::processEvents();
    ASSERT_EQ(CommandPoints().size(), 2u);
    EXPECT_EQ(std::string(frame->GetPromptText().GetString()),
        "Set points: 1,2-Points of measurement, (3-Text location)");

    // The band drawn twice at one point leaves the window as it was. The
    // pointer stands there, as a person's does.
    Move(QPoint(350, 200));
    const QImage before = Shown();
    const CPoint3D at = WorldAt(QPoint(350, 200));
    view->DrawRubberBand(kLinearDimension, at, -1);
    EXPECT_NE(Shown(), before) << "no band drawn";
    view->DrawRubberBand(kLinearDimension, at, -1);
    EXPECT_EQ(Shown(), before) << "the band is not erased";

    Click(QPoint(350, 200));
    QApplication::processEvents();
    if (doc->GetCurrentCommand() == kLinearDimension)
        Key(Qt::Key_Return);
    EXPECT_NE(doc->GetCurrentCommand(), kLinearDimension);
    CDrawEntity* dimension = OnlyDimension();
    ASSERT_TRUE(dimension);
    EXPECT_EQ(dimension->GetPointCount(), 12);

    // The picture: extension lines up from both clicks, the dimension line
    // at the third click's height between them, the text above its middle.
    const QImage shown = Shown();
    EXPECT_TRUE(Inked(shown, QPoint(200, 260)));
    EXPECT_TRUE(Inked(shown, QPoint(500, 260)));
    EXPECT_TRUE(Inked(shown, QPoint(270, 200)));
    EXPECT_TRUE(Inked(shown, QPoint(430, 200)));
    EXPECT_FALSE(Inked(shown, QPoint(350, 260)));
    EXPECT_FALSE(Inked(shown, QPoint(350, 215)));
    int textInk = 0;
    for (int x = 320; x <= 380; ++x)
        for (int y = 182; y <= 197; ++y)
            textInk += Inked(shown, QPoint(x, y)) ? 1 : 0;
    EXPECT_GT(textInk, 40);
    test_support::ExpectPicture(shown, "dimension/linear_window");

    const std::string style = dimension->GetText().GetString();
    SaveAndReopen("linear.tsy");
    CDrawEntity* reopened = OnlyDimension();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(std::string(reopened->GetText().GetString()), style);
    EXPECT_EQ(Shown(), shown);
}

TEST_F(DimWindow, DiameterThroughTheMenuDrawsStoresAndReopens)
{
    // Leader and line: the diameter across the circle with both heads, a
    // leader from its end to the text point, the text beyond it.
    app->SetDimDirectionMode(short(10317));
    app->SetDimDiTextLocation(0);
    app->SetDimDiTextOrientation(0);
    app->SetDimTextSize(12.0 / view->GetZoomFactor() / doc->GetDrawingUnit());
    // The circle drawn as the user draws it: Circle, its centre, its rim.
    Move(QPoint(300, 300));
    Command(kCircleCommand);
    ASSERT_EQ(doc->GetCurrentCommand(), kCircleCommand);
    Click(QPoint(300, 300));
    QApplication::processEvents();
    Click(QPoint(360, 300));
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    ASSERT_EQ(Entities().front()->GetTypeCode(), kCircleArcType);
    Key(Qt::Key_Escape);
    Shown();

    Move(QPoint(360, 300));
    Command(kDimDiameterCommand);
    ASSERT_EQ(doc->GetCurrentCommand(), kDimDiameterCommand);
    EXPECT_EQ(std::string(frame->GetPromptText().GetString()),
        "Set points: 1-Circle or arc to dimension, 2-Text location");
    Click(QPoint(361, 302));
    QApplication::processEvents();

    // The band drawn twice at one point leaves the window as it was. The
    // pointer stands there, as a person's does.
    Move(QPoint(470, 250));
    const QImage before = Shown();
    const CPoint3D at = WorldAt(QPoint(470, 250));
    view->DrawRubberBand(kDimDiameterCommand, at, -1);
    EXPECT_NE(Shown(), before) << "no band drawn";
    view->DrawRubberBand(kDimDiameterCommand, at, -1);
    EXPECT_EQ(Shown(), before) << "the band is not erased";

    Click(QPoint(480, 300));
    QApplication::processEvents();
    Key(Qt::Key_Return);
    EXPECT_NE(doc->GetCurrentCommand(), kDimDiameterCommand);
    CDrawEntity* dimension = OnlyDimension(76);
    ASSERT_TRUE(dimension);
    EXPECT_EQ(dimension->GetPointCount(), 12);

    const QImage shown = Shown();
    EXPECT_TRUE(Inked(shown, QPoint(270, 300))) << "the diameter line";
    EXPECT_TRUE(Inked(shown, QPoint(420, 300))) << "the leader";
    EXPECT_FALSE(Inked(shown, QPoint(420, 270)));
    EXPECT_FALSE(Inked(shown, QPoint(470, 285)));
    int textInk = 0;
    for (int x = 488; x <= 560; ++x)
        for (int y = 293; y <= 307; ++y)
            textInk += Inked(shown, QPoint(x, y)) ? 1 : 0;
    EXPECT_GT(textInk, 40) << "the text right of the text point";
    test_support::ExpectPicture(shown, "dimension/diameter_window");

    const std::string style = dimension->GetText().GetString();
    SaveAndReopen("diameter.tsy");
    CDrawEntity* reopened = OnlyDimension(76);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(std::string(reopened->GetText().GetString()), style);
    EXPECT_EQ(Shown(), shown);
}

} // namespace
