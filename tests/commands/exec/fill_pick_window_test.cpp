// Draw > Fill > Gradient in a real drawing window, as a person gives it: a
// filled rectangle drawn by two clicks, the menu item, a first click inside
// the rectangle, away from its outline, and two clicks for the direction.
// A filled shape is picked by its inside.
#include "../../support/drawing_window.h"

#include "geometry/type_codes.h"

#include <QTemporaryDir>

#include <cmath>
#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kRectangle = 10029;
constexpr WORD kSolidFillMode = 10523;
constexpr WORD kGradientFill = 10480;
constexpr WORD kIdle = 10000;
constexpr BYTE kSolidFillKind = 1;
constexpr BYTE kGradientFillKind = 2;

class FillPickWindowTest : public test_support::DrawingWindowTest {
protected:
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        static QTemporaryDir rest;
        SetProfilePath((rest.path() + "/tessaly.ini").toUtf8().constData());
    }
    void Menu(WORD id)
    {
        Command(id);
        QApplication::processEvents();
    }
    std::string Said() const
    {
        std::string said;
        for (const auto& request : messages.requests())
            said += std::string(" \"") + request.text.GetString() + "\"";
        return said;
    }
};

TEST_F(FillPickWindowTest, AFirstClickInsideAFilledShapePicksIt)
{
    // Options > Solid Fill with nothing selected: the shapes drawn next are
    // filled.
    Menu(kSolidFillMode);
    Menu(kRectangle);
    Click(QPoint(300, 200));
    Click(QPoint(600, 450));
    QApplication::processEvents();
    Menu(kIdle);
    ASSERT_EQ(Entities().size(), 1u);
    CEntity* rectangle = Entities()[0];
    ASSERT_EQ(rectangle->GetFillKind(), kSolidFillKind);
    const QImage before = Shown();

    Menu(kGradientFill);
    ASSERT_EQ(doc->GetCurrentCommand(), kGradientFill);
    Click(QPoint(450, 325));
    Click(QPoint(450, 250));
    Click(QPoint(520, 250));
    QApplication::processEvents();

    EXPECT_TRUE(messages.requests().empty()) << "the program said" << Said();
    EXPECT_EQ(rectangle->GetFillKind(), kGradientFillKind);
    CPoint3D direction;
    ASSERT_TRUE(doc->GetEntityGradientPoint(rectangle->GetID(), &direction));
    const CPoint3D wanted(WorldAt(QPoint(520, 250)).x - WorldAt(QPoint(450, 250)).x, 0.0, 0.0);
    EXPECT_NEAR(direction.y / std::hypot(direction.x, direction.y), 0.0, 1e-4);
    EXPECT_GT(direction.x * wanted.x, 0.0) << "the gradient runs along the last two clicks";
    EXPECT_TRUE(Shown() != before) << "the window shows the gradient";
}

} // namespace
