// Where the option ribbons of commands started from the menu lie on the
// screen: a docked ribbon across the top of the drawing area (the MDI area),
// below the menu bar and the tool bars, inside the main window; a floating
// one at its remembered offset from the drawing window, never over the menu
// bar.
#include "../../support/drawing_window.h"
#include "platform/profile.h"
#include "ui/framework/kd_dialog.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>

#include <ostream>

namespace {

// Docked across the drawing area, floating at the remembered offset from the
// drawing window, or (a ribbon its base does not place) where the template
// puts it: at the drawing area's corner.
enum class Placement { Docked, Floating, Template };

struct RibbonCommand {
    const char* name;
    WORD id;
    Placement placement;
};
void PrintTo(const RibbonCommand& c, std::ostream* os)
{
    *os << c.name << " (" << c.id << ")";
}

// What a global rectangle of a widget is on the screen.
QRect GlobalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

class RibbonPlaceWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // Two lines to work on: the edit commands start only on a drawing
        // that holds something.
        CPoint3D first[] = { WorldAt(QPoint(300, 300)), WorldAt(QPoint(600, 300)) };
        CPoint3D second[] = { WorldAt(QPoint(300, 300)), WorldAt(QPoint(300, 500)) };
        ASSERT_TRUE(NewEntity(1, first, 2));
        ASSERT_TRUE(NewEntity(1, second, 2));
    }
    void Start(WORD id)
    {
        Command(id);
        test_support::LetTheLoopRun();
        ASSERT_EQ(doc->GetCurrentCommand(), id);
        ASSERT_TRUE(Ribbon());
        ASSERT_TRUE(Ribbon()->HasRibbonWindow());
        ASSERT_TRUE(Ribbon()->GetWidget()->isVisible());
    }
    CCommandRibbonDialog* Ribbon() const
    {
        return dynamic_cast<CCommandRibbonDialog*>(doc->GetCommandRibbon());
    }
    // The ribbon's window with the frame the window manager gives it.
    QRect RibbonFrame() const { return Ribbon()->GetWidget()->frameGeometry(); }
    QMainWindow* MainWindow() const { return frame->GetMainWindow(); }
    QRect MenuBar() const { return GlobalRect(MainWindow()->menuWidget()); }
    QRect DrawingArea() const { return GlobalRect(frame->GetMdiArea()); }
    // The drawing window's client corner on the screen.
    QPoint ViewCorner() const
    {
        CPoint corner(0, 0);
        view->ClientToScreen(&corner);
        return QPoint(corner.x, corner.y);
    }
};

class RibbonPlaces : public RibbonPlaceWindowTest,
                     public ::testing::WithParamInterface<RibbonCommand> { };

TEST_P(RibbonPlaces, LieAtTheTopOfTheDrawingAreaInsideTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().id));
    const QRect ribbon = RibbonFrame();
    const QRect main = frame->GetWidget()->frameGeometry();
    const QRect area = DrawingArea();
    ASSERT_TRUE(MainWindow()->menuWidget()->isVisible());
    EXPECT_TRUE(main.contains(ribbon)) << "ribbon " << ribbon.x() << "," << ribbon.y() << " "
                                       << ribbon.width() << "x" << ribbon.height();
    EXPECT_FALSE(ribbon.intersects(MenuBar())) << "over the menu bar";
    // The drawing area lies below the tool bars docked at the top.
    EXPECT_TRUE(area.contains(ribbon)) << "outside the drawing area";
    switch (GetParam().placement) {
    case Placement::Docked:
        // Across the top of the drawing area, at its full width.
        EXPECT_EQ(ribbon.topLeft(), area.topLeft());
        EXPECT_EQ(ribbon.width(), area.width());
        break;
    case Placement::Floating:
        // At the remembered offset (none) from the drawing window's corner.
        EXPECT_EQ(ribbon.topLeft(), ViewCorner());
        break;
    case Placement::Template:
        EXPECT_EQ(ribbon.topLeft(), area.topLeft());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(RibbonPlaceWindowTest, RibbonPlaces,
    ::testing::Values(RibbonCommand { "LinearDimension", 10120, Placement::Docked },
        RibbonCommand { "AngularDimension", 10121, Placement::Docked },
        RibbonCommand { "DiameterDimension", 10179, Placement::Docked },
        RibbonCommand { "Fillet", 10325, Placement::Docked },
        RibbonCommand { "Chamfer", 10324, Placement::Docked },
        RibbonCommand { "TextArt", 10110, Placement::Docked },
        RibbonCommand { "Trim", 10155, Placement::Template },
        RibbonCommand { "Polygon", 10077, Placement::Floating }),
    [](const ::testing::TestParamInfo<RibbonCommand>& info) { return info.param.name; });

// A docked ribbon follows the main window when it is resized.
TEST_F(RibbonPlaceWindowTest, DockedRibbonFollowsTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(Start(10120));
    QWidget* main = frame->GetWidget();
    main->resize(main->size() + QSize(-200, -100));
    test_support::LetTheLoopRun();
    EXPECT_EQ(RibbonFrame().topLeft(), DrawingArea().topLeft());
    EXPECT_EQ(RibbonFrame().width(), DrawingArea().width());
    EXPECT_FALSE(RibbonFrame().intersects(MenuBar()));
}

// A floating ribbon keeps its remembered offset from the drawing window, but
// an offset that would put it over the menu bar puts it just below it.
TEST_F(RibbonPlaceWindowTest, RememberedOffsetNeverPutsTheRibbonOverTheMenuBar)
{
    const QPoint corner = ViewCorner();
    const QRect menu = MenuBar();
    ASSERT_GT(corner.y() - 8, menu.bottom()) << "the tool bars lie between";
    struct Offset {
        const char* name;
        int x, y;
        bool kept;
    };
    const Offset offsets[] = {
        { "in the drawing window", 40, 30, true },
        { "over the tool bars", 40, -8, true },
        { "over the menu bar", 60, menu.top() + 2 - corner.y(), false },
        { "across the menu bar's top edge", 20, menu.top() - 6 - corner.y(), false },
    };
    for (const Offset& offset : offsets) {
        SCOPED_TRACE(offset.name);
        WriteProfileInt("Ribbon Box", "X", offset.x);
        WriteProfileInt("Ribbon Box", "Y", offset.y);
        ASSERT_NO_FATAL_FAILURE(Start(10077));
        const QRect ribbon = RibbonFrame();
        EXPECT_EQ(ribbon.left(), corner.x() + offset.x);
        EXPECT_FALSE(ribbon.intersects(menu)) << "over the menu bar at " << ribbon.y();
        EXPECT_EQ(ribbon.top(), offset.kept ? corner.y() + offset.y : menu.bottom() + 1);
        Key(Qt::Key_Escape);
        test_support::LetTheLoopRun();
        ASSERT_FALSE(doc->GetCommandRibbon());
    }
}

} // namespace
