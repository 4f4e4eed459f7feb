// Editing commands in a real drawing window, given as a person gives them:
// Align Drawing and its Undo, Trim of a circle where its start point lies on
// the cutter, Weld Two of an ellipse with a circle, a rectangle or an
// ellipse, the Sphere and the Hemisphere made at the press, the corner
// commands' menu items and keys, and the zooms and fits with a selection.
#include "../../support/drawing_window.h"
#include "../../support/when_shown.h"

#include "entities/grid_entity.h"
#include "entities/group.h"
#include "geometry/entity_tessellation.h"
#include "geometry/type_codes.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kLine = 10025;
constexpr WORD kCircle = 10030;
constexpr WORD kCircleEllipse = 10200;
constexpr WORD kRectangle = 10029;
constexpr WORD kTrim = 10155;
constexpr WORD kWeldTwo = 10473;
constexpr WORD kRun = 10486;
constexpr WORD kSelectAll = 10133;
constexpr WORD kFitToAllWindows = 10384;
constexpr WORD kFitPaperToAllWindows = 10090;
constexpr WORD kZoomInOnce = 10054;
constexpr WORD kUndo = 57643;

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    int n = 0;
    if (!points.empty())
        entity.GetAllPoints(points.data(), &n);
    points.resize(std::size_t(std::max(n, 0)));
    return points;
}

double LengthOf(const std::vector<CPoint3D>& points)
{
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return length;
}

class EditFaultsWindowTest : public test_support::DrawingWindowTest {
protected:
    // The window's own profile goes with it; the other tests of the program
    // go on with a temporary one, never the user's.
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        static QTemporaryDir rest;
        SetProfilePath((rest.path() + "/tessaly.ini").toUtf8().constData());
    }
    // As the program starts: its folder, where ZTCMD.INI names the commands
    // a Plexscript program runs, is the test program's.
    void PrepareApplication() override
    {
        app->SetConfigurationPaths(QApplication::applicationDirPath());
    }
    // A command from the menu and a click, each followed by the loop's turns.
    void Menu(WORD id)
    {
        Command(id);
        QApplication::processEvents();
    }
    void Click(QPoint at)
    {
        DrawingWindowTest::Click(at);
        QApplication::processEvents();
    }
};

// Align Drawing with four points moves, turns and scales the drawing and
// changes its unit by the scale; one Undo brings back all of it, the unit
// too, and Redo does it again. Clicks complete the command at two points:
// the four come from a Plexscript program run with Run....
TEST_F(EditFaultsWindowTest, UndoOfAlignDrawingBringsBackThePointsAndTheUnit)
{
    CPoint3D line[] = { WorldAt(QPoint(300, 300)), WorldAt(QPoint(450, 350)) };
    CPoint3D other[] = { WorldAt(QPoint(350, 250)), WorldAt(QPoint(500, 250)) };
    const int first = NewEntity(kLineType, line, 2);
    const int second = NewEntity(kLineType, other, 2);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const std::vector<CPoint3D> before[]
        = { PointsOf(*doc->GetEntity(first)), PointsOf(*doc->GetEntity(second)) };
    const double unit = doc->GetDrawingUnit();

    // From (1, 1) to (3, 1), and a distance of 1 along x becomes 2 along y.
    const QString program = dir.path() + "/align.pxs";
    {
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(">AlignDrawing\n{\n<Point 1,1\n<Point 3,1\n<Point 2,1\n<Point 3,3\n}\n");
    }
    test_support::WhenShown<QFileDialog>(
        [program](QFileDialog* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(edit);
            // Set whole, so that no completion list takes the Return.
            edit->setText(program);
            test_support::UserKeyInto(edit, Qt::Key_Return);
        },
        {}, 5000);
    Menu(kRun);
    for (int i = 0; i < 200 && doc->GetDrawingUnit() == unit; ++i)
        QApplication::processEvents();
    for (const RecordingMessageHandler::Request& request : messages.requests())
        ADD_FAILURE() << "message: " << request.text.GetString();
    const double aligned = doc->GetDrawingUnit();
    ASSERT_NEAR(aligned, 2.0 * unit, 1e-9 * unit);
    const std::vector<CPoint3D> moved = PointsOf(*doc->GetEntity(first));
    ASSERT_EQ(moved.size(), 2u);
    ASSERT_GT(std::hypot(moved[1].x - before[0][1].x, moved[1].y - before[0][1].y), 1.0);
    const int count = doc->GetNextEntityID();

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(doc->GetDrawingUnit(), unit);
    const int ids[] = { first, second };
    for (int k = 0; k < 2; ++k) {
        const CEntity* entity = doc->GetEntity(ids[k]);
        ASSERT_TRUE(entity);
        EXPECT_FALSE(entity->IsErased());
        const std::vector<CPoint3D> back = PointsOf(*entity);
        ASSERT_EQ(back.size(), before[k].size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_DOUBLE_EQ(back[i].x, before[k][i].x) << "line " << k << " point " << i;
            EXPECT_DOUBLE_EQ(back[i].y, before[k][i].y) << "line " << k << " point " << i;
        }
    }
    EXPECT_EQ(Entities().size(), 2u);

    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(doc->GetDrawingUnit(), aligned);
    const std::vector<CPoint3D> again = PointsOf(*doc->GetEntity(first));
    ASSERT_EQ(again.size(), moved.size());
    EXPECT_DOUBLE_EQ(again[1].x, moved[1].x);
    EXPECT_DOUBLE_EQ(again[1].y, moved[1].y);
    EXPECT_EQ(doc->GetNextEntityID(), count);
}

// Trim of a circle by a line through the circle's start point: the pieces
// left all have a length, and the two pieces between the crossings make up
// the circle.
TEST_F(EditFaultsWindowTest, TrimOfACircleAtItsStartPointLeavesNoPieceWithoutLength)
{
    // The circle about (400, 300) starts at the rim point clicked, (480,
    // 300), where the line drawn after it crosses it; the line crosses it
    // again at (320, 300).
    Menu(kCircle);
    Click(QPoint(400, 300));
    Click(QPoint(480, 300));
    Menu(kLine);
    Click(QPoint(250, 300));
    Click(QPoint(600, 300));
    Menu(kIdle);
    ASSERT_EQ(Entities().size(), 2u);
    CEntity* circle = Entities()[0];
    CEntity* cutter = Entities()[1];
    ASSERT_EQ(circle->GetTypeCode(), kCircleArcType);
    const std::vector<CPoint3D> defined = PointsOf(*circle);
    ASSERT_GE(defined.size(), 3u);
    ASSERT_DOUBLE_EQ(defined[1].y, PointsOf(*cutter)[0].y) << "the start lies on the line";
    const double radius = std::hypot(defined[1].x - defined[0].x, defined[1].y - defined[0].y);
    const int cutterId = cutter->GetID();
    const int circleId = circle->GetID();

    // The circle is picked on its top, then Trim's point on the line.
    Click(QPoint(400, 220));
    ASSERT_EQ(doc->GetFirstListedEntity(), circle);
    Menu(kTrim);
    ASSERT_EQ(doc->GetCurrentCommand(), kTrim);
    Click(QPoint(550, 300));
    EXPECT_TRUE(messages.requests().empty());

    ASSERT_TRUE(doc->GetEntity(circleId) == nullptr || doc->GetEntity(circleId)->IsErased());
    double total = 0.0;
    int pieces = 0;
    for (CEntity* entity : Entities()) {
        if (entity->GetID() == cutterId)
            continue;
        ++pieces;
        const double length = LengthOf(PointsOf(*entity));
        EXPECT_GT(length, 1e-6 * radius) << "piece " << entity->GetID();
        total += length;
    }
    EXPECT_EQ(pieces, 2);
    // The pieces make up the circle's outline.
    EXPECT_NEAR(total, 2.0 * 3.14159265358979 * radius, 0.02 * radius);
}

// Weld Two of two closed shapes that overlap, one of them an ellipse: one
// welded outline of the stretches of each shape that lie outside the other,
// and no message; Undo brings the two shapes back.
struct Shape {
    WORD command; // Circle/Ellipse (a box), Circle (centre and rim), Rectangle
    QPoint first, second;
    int type;
    // In the window: 1 on the outline, below 1 inside.
    double Measure(QPoint p) const
    {
        const QPointF c = command == kCircle ? QPointF(first) : QRectF(first, second).center();
        const double rx = command == kCircle
            ? std::hypot(second.x() - first.x(), second.y() - first.y())
            : std::fabs(second.x() - first.x()) / 2.0;
        const double ry = command == kCircle ? rx : std::fabs(second.y() - first.y()) / 2.0;
        const double x = (p.x() - c.x()) / rx;
        const double y = (p.y() - c.y()) / ry;
        return type == kLineType ? std::max(std::fabs(x), std::fabs(y)) : std::hypot(x, y);
    }
};

struct WeldCase {
    const char* name;
    Shape one, two;
    QPoint pickOne, pickTwo;
    int elliptic, circular, lines; // the members of the result by kind
};

void PrintTo(const WeldCase& c, std::ostream* os)
{
    *os << c.name;
}

class WeldTwoWithAnEllipse : public EditFaultsWindowTest,
                             public testing::WithParamInterface<WeldCase> {
protected:
    int Draw(const Shape& shape)
    {
        Menu(shape.command);
        Click(shape.first);
        Click(shape.second);
        Menu(kIdle);
        const std::vector<CEntity*> all = Entities();
        return all.empty() ? 0 : all.back()->GetID();
    }
};

TEST_P(WeldTwoWithAnEllipse, GivesOneOutlineOfWhatLiesOutside)
{
    const WeldCase& c = GetParam();
    const int one = Draw(c.one);
    const int two = Draw(c.two);
    ASSERT_EQ(Entities().size(), 2u);
    ASSERT_EQ(doc->GetEntity(one)->GetTypeCode(), c.one.type);
    ASSERT_EQ(doc->GetEntity(two)->GetTypeCode(), c.two.type);

    Menu(kWeldTwo);
    ASSERT_EQ(doc->GetCurrentCommand(), kWeldTwo);
    Click(c.pickOne);
    Click(c.pickTwo);
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    for (const RecordingMessageHandler::Request& request : messages.requests())
        ADD_FAILURE() << "message: " << request.text.GetString();

    const std::vector<CEntity*> welded = Entities();
    ASSERT_EQ(welded.size(), 1u);
    auto* group = dynamic_cast<CGroup*>(welded.front());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetUserGroup(), 1) << "a welded group";
    EXPECT_TRUE(doc->GetEntity(one)->IsErased());
    EXPECT_TRUE(doc->GetEntity(two)->IsErased());
    int elliptic = 0;
    int circular = 0;
    int lines = 0;
    for (const int id : group->GetMemberIDs()) {
        const CEntity* member = doc->GetEntity(id);
        if (!member || member->IsErased())
            continue;
        const int type = member->GetTypeCode();
        elliptic += type == kEllipseArcType ? 1 : 0;
        circular += type == kCircleArcType ? 1 : 0;
        lines += type == kLineType ? 1 : 0;
        // Whose stretch this is: the shape of its kind (an elliptic arc is
        // the ellipse's; in the two-ellipse case, the one it lies on).
        std::vector<CPoint3D> outline = PointsOf(*member);
        int n = int(outline.size());
        if (type != kLineType) {
            ASSERT_TRUE(TessellateEntity(WORD(type), outline, &n, view->GetZoomFactor()));
        }
        ASSERT_GE(n, 2);
        const QPoint middle = WidgetAt(outline[std::size_t(n / 2)]);
        const bool ofOne = std::fabs(c.one.Measure(middle) - 1.0) < 0.03;
        const Shape& own = ofOne ? c.one : c.two;
        const Shape& other = ofOne ? c.two : c.one;
        for (int i = 0; i < n; ++i) {
            const QPoint at = WidgetAt(outline[std::size_t(i)]);
            EXPECT_NEAR(own.Measure(at), 1.0, 0.03) << "member " << id << " point " << i;
            EXPECT_GT(other.Measure(at), 0.97) << "member " << id << " point " << i;
        }
    }
    EXPECT_EQ(elliptic, c.elliptic);
    EXPECT_EQ(circular, c.circular);
    EXPECT_EQ(lines, c.lines);

    Menu(kUndo);
    ASSERT_EQ(Entities().size(), 2u);
    EXPECT_EQ(Entities()[0]->GetID(), one);
    EXPECT_EQ(Entities()[1]->GetID(), two);
}

// The ellipse in the box (250, 250)-(450, 350); a circle about (450, 300)
// of 60, a rectangle over its right end, or a tall ellipse across it that
// the first one's tip passes (four crossings: two arcs of each are kept).
INSTANTIATE_TEST_SUITE_P(Shapes, WeldTwoWithAnEllipse,
    testing::Values(
        WeldCase { "EllipseAndCircle", { kCircleEllipse, { 250, 250 }, { 450, 350 }, kEllipseType },
            { kCircle, { 450, 300 }, { 510, 300 }, kCircleArcType }, { 250, 300 }, { 510, 300 }, 1,
            1, 0 },
        WeldCase { "RectangleAndEllipse",
            { kCircleEllipse, { 250, 250 }, { 450, 350 }, kEllipseType },
            { kRectangle, { 400, 270 }, { 520, 330 }, kLineType }, { 250, 300 }, { 520, 300 }, 1, 0,
            1 },
        WeldCase { "TwoEllipses", { kCircleEllipse, { 250, 250 }, { 450, 350 }, kEllipseType },
            { kCircleEllipse, { 380, 200 }, { 440, 400 }, kEllipseType }, { 250, 300 },
            { 410, 400 }, 4, 0, 0 }),
    [](const testing::TestParamInfo<WeldCase>& info) { return std::string(info.param.name); });

// A sphere or hemisphere made at the press, before the band sizes it: the
// view's default size, 0.005 across. Every member has the points of the
// solid's profile: the half circle every pi/17 (18 points), or the base
// centre and the quarter circle (11).
struct RoundSolid {
    const char* name;
    WORD id;
    short kind;
    std::size_t points;
};

void PrintTo(const RoundSolid& c, std::ostream* os)
{
    *os << c.name;
}

class RoundSolidAtThePress : public EditFaultsWindowTest,
                             public testing::WithParamInterface<RoundSolid> { };

TEST_P(RoundSolidAtThePress, HasTheProfilesFullPointsAtTheDefaultSize)
{
    const RoundSolid& c = GetParam();
    Menu(c.id);
    ASSERT_EQ(doc->GetCurrentCommand(), c.id);
    const QPoint at(400, 300);
    Move(at);
    MousePress(at);
    QApplication::processEvents();
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 1u);
    auto* grid = dynamic_cast<C3DGridEntity*>(made.front());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetSolidKind(), c.kind);
    ASSERT_EQ(grid->GetProfileIDs().size(), 18u);
    for (int position = 1; position <= 18; ++position) {
        const CEntity* member = grid->GetProfile(position);
        ASSERT_TRUE(member);
        EXPECT_EQ(std::size_t(member->GetPointCount()), c.points) << "member " << position;
    }
    MouseRelease(at);
    QApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Solids, RoundSolidAtThePress,
    testing::Values(RoundSolid { "Sphere", 10676, kGridSphere, 18 },
        RoundSolid { "Hemisphere", 10677, kGridHemisphere, 11 }),
    [](const testing::TestParamInfo<RoundSolid>& info) { return std::string(info.param.name); });

// The corner commands in the drawing window's Modify > Trim menu, with their
// texts and keys; a key starts its command in the drawing.
struct CornerItem {
    const char* name;
    WORD id;
    const char* text;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const CornerItem& c, std::ostream* os)
{
    *os << c.name;
}

class CornerMenuItem : public EditFaultsWindowTest, public testing::WithParamInterface<CornerItem> {
protected:
    // The pop-up that holds the item, and the texts of the pop-ups above it
    // ("&Modify > &Trim").
    static CMenu* PopupHolding(CMenu* menu, UINT id, std::string& path)
    {
        for (int pos = 0; pos < int(menu->GetMenuItemCount()); ++pos) {
            if (menu->GetMenuItemID(pos) == id)
                return menu;
            CMenu* popup = menu->GetSubMenu(pos);
            if (!popup)
                continue;
            CString text;
            menu->GetMenuString(UINT(pos), text, MF_BYPOSITION);
            std::string inner = path.empty() ? text.GetString() : path + " > " + text.GetString();
            if (CMenu* found = PopupHolding(popup, id, inner)) {
                path = inner;
                return found;
            }
        }
        return nullptr;
    }
};

TEST_P(CornerMenuItem, ShowsItsTextAndKeyInTheTrimMenu)
{
    const CornerItem& c = GetParam();
    CMenu* bar = frame->GetMenu();
    ASSERT_TRUE(bar);
    std::string path;
    CMenu* popup = PopupHolding(bar, c.id, path);
    ASSERT_TRUE(popup) << "no item for " << c.id;
    EXPECT_EQ(path, "&Modify > &Trim");
    CString text;
    popup->GetMenuString(c.id, text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text.GetString()), c.text);

    if (c.key == Qt::Key_unknown)
        return;
    // Two lines to work on, so that the corner commands are offered.
    Menu(kLine);
    Click(QPoint(300, 300));
    Click(QPoint(500, 300));
    Menu(kIdle);
    Key(c.key, c.modifiers);
    EXPECT_EQ(doc->GetCurrentCommand(), c.id);
}

INSTANTIATE_TEST_SUITE_P(Corners, CornerMenuItem,
    testing::Values(
        CornerItem { "Chamfer", 10324, "Trim &Corner\tCtrl+F", Qt::Key_F, Qt::ControlModifier },
        CornerItem { "Fillet", 10325, "&Round\tF", Qt::Key_F, Qt::NoModifier },
        CornerItem { "RoundOffLine", 10629, "Round &Line", Qt::Key_unknown, Qt::NoModifier },
        CornerItem { "RoundOffCorners", 10630, "R&ound Corner", Qt::Key_unknown, Qt::NoModifier }),
    [](const testing::TestParamInfo<CornerItem>& info) { return std::string(info.param.name); });

// A zoom or fit from the menu with the drawing selected changes the view and
// nothing of the drawing: no entity is added, the drawing is not marked
// modified and no undo step is left.
struct ViewCommand {
    const char* name;
    WORD id;
};

void PrintTo(const ViewCommand& c, std::ostream* os)
{
    *os << c.name;
}

class ViewCommandWithASelection : public EditFaultsWindowTest,
                                  public testing::WithParamInterface<ViewCommand> {
protected:
    // Two short lines near the middle, saved, opened again and selected.
    void SetUp() override
    {
        EditFaultsWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Menu(kLine);
        Click(QPoint(450, 300));
        Click(QPoint(500, 320));
        Menu(kLine);
        Click(QPoint(470, 280));
        Click(QPoint(520, 300));
        Menu(kIdle);
        ASSERT_EQ(Entities().size(), 2u);
        SaveAndReopen("view.tsy");
        ASSERT_FALSE(doc->IsModified());
        Menu(kSelectAll);
        ASSERT_TRUE(doc->HasSelection());
    }
};

TEST_P(ViewCommandWithASelection, ChangesOnlyTheView)
{
    const ViewCommand& c = GetParam();
    // An opened drawing shows its paper fitted already: the paper fit is
    // seen from a view zoomed in first.
    if (c.id == kFitPaperToAllWindows)
        Menu(kZoomInOnce);
    const int nextId = doc->GetNextEntityID();
    const std::vector<CEntity*> entities = Entities();
    const double zoom = view->GetZoomFactor();
    const QImage before = Shown();

    Menu(c.id);
    EXPECT_EQ(doc->GetNextEntityID(), nextId) << "entities were added";
    EXPECT_EQ(Entities(), entities);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->GetUndoSteps().empty());
    EXPECT_TRUE(doc->HasSelection());
    EXPECT_NE(view->GetZoomFactor(), zoom);
    EXPECT_NE(Shown(), before);
    if (c.id != kFitToAllWindows)
        return;
    // Fitted: the drawing now spans most of the window.
    CPoint3D low, high;
    doc->GetEntityExtents(entities[0]->GetID(), &low, &high);
    for (CEntity* entity : entities) {
        CPoint3D a, b;
        doc->GetEntityExtents(entity->GetID(), &a, &b);
        low = CPoint3D(std::min(low.x, a.x), std::min(low.y, a.y), 0);
        high = CPoint3D(std::max(high.x, b.x), std::max(high.y, b.y), 0);
    }
    const QRect spanned = QRect(WidgetAt(low), WidgetAt(high)).normalized();
    EXPECT_GT(std::max(spanned.width(), spanned.height()), 400);
    EXPECT_TRUE(widget->rect().contains(spanned));
}

INSTANTIATE_TEST_SUITE_P(Views, ViewCommandWithASelection,
    testing::Values(ViewCommand { "FitToAllWindows", kFitToAllWindows },
        ViewCommand { "FitPaperToAllWindows", kFitPaperToAllWindows },
        ViewCommand { "ZoomIn", 10054 }, ViewCommand { "ZoomOut", 10055 }),
    [](const testing::TestParamInfo<ViewCommand>& info) { return std::string(info.param.name); });

} // namespace
