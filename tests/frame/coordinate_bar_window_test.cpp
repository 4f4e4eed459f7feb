// The coordinate bar and the zoom box in the real main window, used with the
// keyboard as a person does: points typed while Line collects them, the
// locks a field sets, the polar form, the layer list; the zoom box's list,
// typed zooms and Esc; where the drawing windows' area lies.
#include "../support/drawing_window.h"
#include "../support/expected_picture.h"
#include "../support/user_fields.h"
#include "frame/bars/coordinate_bar.h"
#include "frame/bars/palette_bar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QToolBar>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

constexpr WORD kLine = 10025;
constexpr WORD kIdle = 10000;
constexpr BYTE kLineType = 1;

class CoordinateBarWindow : public test_support::DrawingWindowTest {
protected:
    CCoordinateBar& Bar() { return *frame->GetCoordinateBar(); }
    QWidget* FieldWidget(UINT id)
    {
        CKdEdit* field = Bar().GetField(id);
        return field ? field->GetControlWidget() : nullptr;
    }
    // Keys to whatever has the keyboard focus now.
    void Type(const char* text)
    {
        test_support::UserType(widget, text);
        QApplication::processEvents();
    }
    void Press(Qt::Key key)
    {
        test_support::UserKey(widget, key);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void ClickField(UINT id)
    {
        QWidget* w = FieldWidget(id);
        ASSERT_TRUE(w);
        // A double click takes a word of the field's text; a drag over it
        // takes the rest of it too, and the typing replaces it all.
        test_support::UserDoubleClick(w, w->rect().center());
        if (auto* line = qobject_cast<QLineEdit*>(w))
            test_support::UserDragOverText(line);
        QApplication::processEvents();
    }
    // F6 from the view: the bar shows and its first field has the keyboard.
    void OpenBarFromView()
    {
        Key(Qt::Key_F6);
        QApplication::processEvents();
        ASSERT_TRUE(frame->IsCoordinateBarVisible());
        ASSERT_TRUE(FieldWidget(CCoordinateBar::kFieldX));
        ASSERT_TRUE(FieldWidget(CCoordinateBar::kFieldX)->hasFocus());
    }
    CPoint3D Origin() const { return *doc->GetOriginPoint(); }
    std::vector<CEntity*> Lines() const
    {
        std::vector<CEntity*> lines;
        for (CEntity* e : Entities())
            if (e->GetTypeCode() == kLineType)
                lines.push_back(e);
        return lines;
    }
    static std::vector<CPoint3D> PointsOf(const CEntity* e)
    {
        std::vector<CPoint3D> points(std::size_t(std::max<int>(e->GetPointCount(), 0)));
        if (!points.empty())
            e->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
    // Line from typed points: the first at X, Y, the second at DX, DY from
    // it; Enter in the drawing makes the line.
    void TypeLine(const char* x, const char* y, const char* dx, const char* dy)
    {
        Command(kLine);
        QApplication::processEvents();
        OpenBarFromView();
        Type(x);
        Press(Qt::Key_Tab);
        Type(y);
        Press(Qt::Key_Return);
        ClickField(CCoordinateBar::kFieldDX);
        Type(dx);
        Press(Qt::Key_Tab);
        Type(dy);
        Press(Qt::Key_Return);
        Key(Qt::Key_Return);
    }
};

void ExpectNear(const CPoint3D& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
}

TEST_F(CoordinateBarWindow, AFreshProfileKeepsTheBarHiddenWithItsFieldsAndLayers)
{
    ASSERT_TRUE(frame->HasCoordinateBar());
    EXPECT_FALSE(frame->IsCoordinateBarVisible());
    EXPECT_FALSE(Bar().IsPolar());
    for (UINT id = CCoordinateBar::kFieldX; id <= CCoordinateBar::kFieldDY; ++id) {
        ASSERT_TRUE(Bar().GetField(id)) << id;
        CString text;
        Bar().GetField(id)->GetWindowText(text);
        EXPECT_STREQ(text.GetString(), "0") << id;
    }
    CLayerComboBox& layers = Bar().GetLayerList();
    ASSERT_EQ(layers.GetCount(), 256);
    EXPECT_EQ(layers.GetItemData(0), 0u);
    EXPECT_EQ(layers.GetItemData(255), std::uintptr_t(255) << 16);
    EXPECT_EQ(layers.GetCurSel(), 1);
    CString title;
    Bar().GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Coordinate Bar");
}

TEST_F(CoordinateBarWindow, TypedPointsDrawALine)
{
    const double u = doc->GetDrawingUnit();
    const CPoint3D o = Origin();
    Command(kLine);
    QApplication::processEvents();
    OpenBarFromView();
    Type("2");
    Press(Qt::Key_Tab);
    EXPECT_TRUE(FieldWidget(CCoordinateBar::kFieldY)->hasFocus());
    // Leaving X after typing locked it.
    EXPECT_TRUE(view->IsLockX());
    Type("3");
    Press(Qt::Key_Return);
    auto points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    ExpectNear(points[0], o.x + 2 * u, o.y + 3 * u);
    // The click used the locks up; the command goes on.
    EXPECT_FALSE(view->IsLockX() || view->IsLockY());
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);

    ClickField(CCoordinateBar::kFieldDX);
    Type("5");
    Press(Qt::Key_Tab);
    EXPECT_TRUE(view->IsLockDX());
    EXPECT_FALSE(view->IsLockX());
    Type("0");
    Press(Qt::Key_Return);
    Key(Qt::Key_Return);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    points = PointsOf(lines[0]);
    ASSERT_GE(points.size(), 2u);
    ExpectNear(points[0], o.x + 2 * u, o.y + 3 * u);
    ExpectNear(points[1], o.x + 7 * u, o.y + 3 * u);
}

TEST_F(CoordinateBarWindow, AMillimetreDrawingTakesMillimetres)
{
    const double mm = doc->GetDrawingUnit() / 25.4;
    doc->SetDrawingUnit(mm);
    const CPoint3D o = Origin();
    TypeLine("20", "30", "50", "0");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const auto points = PointsOf(lines[0]);
    ASSERT_GE(points.size(), 2u);
    ExpectNear(points[0], o.x + 20 * mm, o.y + 30 * mm);
    ExpectNear(points[1], o.x + 70 * mm, o.y + 30 * mm);
}

TEST_F(CoordinateBarWindow, EscInTheBarDropsTheLocksAndGoesBackToTheDrawing)
{
    Command(kLine);
    QApplication::processEvents();
    OpenBarFromView();
    Type("4");
    Press(Qt::Key_Tab);
    ASSERT_TRUE(view->IsLockX());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(view->IsLockX());
    EXPECT_TRUE(CommandPoints().empty());
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    EXPECT_EQ(frame->GetFocusPlace(), CFrameContext::FocusPlace::View);
}

TEST_F(CoordinateBarWindow, AFieldOnlyVisitedSetsNoLock)
{
    Command(kLine);
    QApplication::processEvents();
    OpenBarFromView();
    ClickField(CCoordinateBar::kFieldY);
    ClickField(CCoordinateBar::kFieldDX);
    EXPECT_FALSE(view->IsLockX() || view->IsLockY() || view->IsLockDX() || view->IsLockDY());
    // Passing through the fields with Tab and Shift+Tab edits none of them.
    Press(Qt::Key_Tab);
    Press(Qt::Key_Backtab);
    Press(Qt::Key_Tab);
    ClickField(CCoordinateBar::kFieldX);
    EXPECT_FALSE(view->IsLockX() || view->IsLockY() || view->IsLockDX() || view->IsLockDY());
}

// Edge cases of the typed values: field, text, locks before, where the
// cursor goes (in drawing units from the origin, or from the last point
// when `fromLast`), and what the field shows afterwards.
struct FieldCase {
    const char* name;
    BOOL polar;
    UINT field;
    const char* text;
    BOOL withPoint; // the command holds a point already
    double x, y; // expected point, drawing units from the origin (or that point)
    const char* shown;
};
void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class CoordinateFields : public CoordinateBarWindow,
                         public ::testing::WithParamInterface<FieldCase> { };

TEST_P(CoordinateFields, LockAndPlaceTheCursor)
{
    const FieldCase& c = GetParam();
    if (c.polar)
        frame->TogglePolarCoordinates();
    const double u = doc->GetDrawingUnit();
    const CPoint3D o = Origin();
    Command(kLine);
    QApplication::processEvents();
    if (c.withPoint) {
        CPoint3D first(o.x + u, o.y + u, 0.0);
        // Not a double click with an earlier case's click there.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        Click(WidgetAt(first));
        QApplication::processEvents();
        ASSERT_EQ(CommandPoints().size(), 1u);
    }
    const CPoint3D base = c.withPoint ? CommandPoints()[0] : o;
    const bool relative
        = c.field == CCoordinateBar::kFieldDX || c.field == CCoordinateBar::kFieldDY;
    const CPoint3D from = relative ? base : o;
    const CPoint3D start = view->GetCurrentPoint();
    OpenBarFromView();
    ClickField(c.field);
    Type(c.text);
    // Left with a click into another field: only the typed one reports.
    ClickField(
        c.field == CCoordinateBar::kFieldX ? CCoordinateBar::kFieldY : CCoordinateBar::kFieldX);
    // Where the locks put the point the cursor stands on.
    CPoint3D now = start;
    frame->ApplyLockedCoordinates(&now.x, &now.y);
    if (std::isnan(c.x)) {
        EXPECT_NEAR(now.x, start.x, 1e-6);
        EXPECT_NEAR(now.y, start.y, 1e-6);
    } else {
        // A coordinate without a lock keeps where the cursor stood.
        const bool xLocked = view->IsLockX() || view->IsLockDX() || c.polar;
        const bool yLocked = view->IsLockY() || view->IsLockDY() || c.polar;
        EXPECT_NEAR(now.x, xLocked ? from.x + c.x * u : start.x, 1e-6);
        EXPECT_NEAR(now.y, yLocked ? from.y + c.y * u : start.y, 1e-6);
    }
    CString shown;
    Bar().GetField(c.field)->GetWindowText(shown);
    EXPECT_STREQ(shown.GetString(), c.shown);
}

const double kStays = std::nan("");

INSTANTIATE_TEST_SUITE_P(Cases, CoordinateFields,
    ::testing::Values(FieldCase { "XFromOrigin", FALSE, 3000, "2", FALSE, 2, 0, "2.000" },
        FieldCase { "DXWithoutAPointFromOrigin", FALSE, 3002, "5", FALSE, 5, 0, "5.000" },
        FieldCase { "DXFromTheLastPoint", FALSE, 3002, "5", TRUE, 5, 0, "5.000" },
        FieldCase { "DYFromTheLastPoint", FALSE, 3003, "-2", TRUE, 0, -2, "-2.000" },
        FieldCase { "UnreadableIsZero", FALSE, 3000, "abc", FALSE, 0, 0, "0.000" },
        FieldCase { "PolarDistanceAloneStays", TRUE, 3000, "5", FALSE, kStays, kStays, "5.000" },
        FieldCase { "PolarAngleAloneStays", TRUE, 3001, "90", FALSE, kStays, kStays, "90.000" },
        FieldCase { "PolarAngle400ReadsZero", TRUE, 3001, "400", FALSE, kStays, kStays, "0.000" },
        FieldCase {
            "PolarNegativeDistanceReadsZero", TRUE, 3000, "-3", FALSE, kStays, kStays, "0.000" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoordinateBarWindow, PolarDistanceAndAnglePlaceThePointAbove)
{
    frame->TogglePolarCoordinates();
    ASSERT_TRUE(Bar().IsPolar());
    EXPECT_FALSE(Bar().GetField(CCoordinateBar::kFieldDX));
    const double u = doc->GetDrawingUnit();
    const CPoint3D o = Origin();
    Command(kLine);
    QApplication::processEvents();
    Click(WidgetAt(CPoint3D(o.x + u, o.y + u, 0.0)));
    QApplication::processEvents();
    auto points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    const CPoint3D first = points[0];
    OpenBarFromView();
    Type("5");
    Press(Qt::Key_Tab);
    Type("90");
    Press(Qt::Key_Return);
    // The second point is taken; Enter makes the line.
    ASSERT_EQ(CommandPoints().size(), 2u);
    Key(Qt::Key_Return);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    points = PointsOf(lines[0]);
    ASSERT_GE(points.size(), 2u);
    ExpectNear(points[0], first.x, first.y);
    ExpectNear(points[1], first.x, first.y + 5 * u);
}

// A layer taken from the bar's list with the keyboard becomes the drawing's
// current layer.
TEST_F(CoordinateBarWindow, ALayerChosenInTheListBecomesTheCurrentLayer)
{
    frame->SendMessage(WM_COMMAND, 10034);
    QApplication::processEvents();
    auto* list = dynamic_cast<QComboBox*>(Bar().GetLayerList().GetControlWidget());
    ASSERT_TRUE(list);
    ASSERT_EQ(doc->GetCurrentLayer(), 1);
    test_support::UserKeyInto(list, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentLayer(), 2);
    EXPECT_EQ(frame->GetLayerComboSelection(), 2);
}

TEST_F(CoordinateBarWindow, PolarToggleKeepsTheLayerAndDropsTheTips)
{
    frame->SendMessage(WM_COMMAND, 10034);
    QApplication::processEvents();
    ASSERT_TRUE(frame->IsCoordinateBarVisible());
    EXPECT_TRUE(Bar().GetBarStyle() & CBRS_TOOLTIPS);
    frame->SelectLayerComboItem(7);
    frame->TogglePolarCoordinates();
    EXPECT_TRUE(frame->IsPolarCoordinates());
    EXPECT_TRUE(Bar().IsPolar());
    EXPECT_EQ(frame->GetLayerComboSelection(), 7);
    EXPECT_FALSE(Bar().GetBarStyle() & CBRS_TOOLTIPS);
    EXPECT_TRUE(frame->IsCoordinateBarVisible());
    EXPECT_EQ(Bar().GetLayerList().GetCount(), 256);
    frame->TogglePolarCoordinates();
    EXPECT_FALSE(Bar().IsPolar());
    EXPECT_EQ(frame->GetLayerComboSelection(), 7);
    EXPECT_TRUE(Bar().GetField(CCoordinateBar::kFieldDY));
}

TEST_F(CoordinateBarWindow, TheToggleShowsAndHidesTheBarWithTheDrawingsLayer)
{
    doc->SetCurrentLayer(12);
    frame->SendMessage(WM_COMMAND, 10034);
    QApplication::processEvents();
    EXPECT_TRUE(frame->IsCoordinateBarVisible());
    EXPECT_EQ(frame->GetLayerComboSelection(), 12);
    frame->SendMessage(WM_COMMAND, 10034);
    QApplication::processEvents();
    EXPECT_FALSE(frame->IsCoordinateBarVisible());
}

TEST_F(CoordinateBarWindow, TheWorkspaceIsTheDrawingAreaAsTheBarsLieNow)
{
    // The profile still holds the layout of the last close (none here);
    // a bar shown and a bar moved since count where they are.
    frame->SendMessage(WM_COMMAND, 10034);
    frame->DockControlBar(&frame->GetStandardBar(), AFX_IDW_DOCKBAR_LEFT);
    frame->RecalcLayout();
    QApplication::processEvents();
    const QMdiArea* area = frame->GetMdiArea();
    ASSERT_TRUE(area);
    CRect rect;
    frame->GetWorkspaceRect(&rect);
    const QPoint origin = area->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(rect,
        CRect(origin.x(), origin.y(), origin.x() + area->width(), origin.y() + area->height()));
    // The Standard bar at the left takes the area's left side.
    const QWidget* bar = frame->GetStandardBar().GetWidget();
    EXPECT_GE(rect.left, bar->mapToGlobal(QPoint(0, 0)).x() + bar->width() - 1);
}

// --- The read-out ------------------------------------------------------------------

// The bar shown from the View menu, the mouse over the drawing: the fields
// read where the cursor stands.
class CoordinateReadout : public CoordinateBarWindow {
protected:
    void SetUp() override
    {
        CoordinateBarWindow::SetUp();
        if (HasFatalFailure())
            return;
        Command(10034);
        QApplication::processEvents();
        ASSERT_TRUE(frame->IsCoordinateBarVisible());
        // The mouse comes from the menu bar: its first move onto the
        // drawing is a move (a move to where the pointer already stands,
        // as an earlier test may have left it, is none).
        test_support::UserMove(frame->GetWidget(), QPoint(5, 5));
        u = doc->GetDrawingUnit();
        o = Origin();
    }
    std::string Text(UINT id)
    {
        CKdEdit* field = Bar().GetField(id);
        if (!field)
            return "<no field>";
        CString text;
        field->GetWindowText(text);
        return text.GetString();
    }
    // The number a field starts with (NaN when it starts with none) and
    // what follows it.
    static double NumberOf(const std::string& text, std::string* rest = nullptr)
    {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str())
            return std::nan("");
        if (rest)
            *rest = end;
        return value;
    }
    // The mouse onto the point (x, y) drawing units from the origin.
    void MoveTo(double x, double y)
    {
        Move(WidgetAt(CPoint3D(o.x + x * u, o.y + y * u, 0.0)));
        QApplication::processEvents();
    }
    void ClickAt(double x, double y)
    {
        // Not a double click with an earlier click there.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        Click(WidgetAt(CPoint3D(o.x + x * u, o.y + y * u, 0.0)));
        QApplication::processEvents();
    }
    // The cursor's point in drawing units from `from`.
    double CursorX(const CPoint3D& from) const { return (view->GetCurrentPoint().x - from.x) / u; }
    double CursorY(const CPoint3D& from) const { return (view->GetCurrentPoint().y - from.y) / u; }
    // A field shows `value` to its two decimals, followed by `unit`; and
    // `value` is within a few pixels of `near` (where the mouse was aimed).
    void ExpectShows(UINT id, double value, double near, const char* unit)
    {
        std::string rest;
        const double shown = NumberOf(Text(id), &rest);
        EXPECT_NEAR(shown, value, 0.0051) << id << " shows " << Text(id);
        EXPECT_NEAR(shown, near, 1.5 * PixelInUnits() + 0.006) << id << " shows " << Text(id);
        EXPECT_EQ(rest, unit) << id;
    }
    // The width of a pixel in drawing units.
    double PixelInUnits() const
    {
        return std::fabs(WorldAt(QPoint(101, 100)).x - WorldAt(QPoint(100, 100)).x) / u;
    }
    double u = 1.0;
    CPoint3D o;
};

TEST_F(CoordinateReadout, TheMouseShowsXYAndAfterAFirstPointDXDY)
{
    Command(kLine);
    QApplication::processEvents();
    MoveTo(2, 3);
    ExpectShows(CCoordinateBar::kFieldX, CursorX(o), 2, "\"");
    ExpectShows(CCoordinateBar::kFieldY, CursorY(o), 3, "\"");
    // Nothing to measure from yet.
    EXPECT_EQ(Text(CCoordinateBar::kFieldDX), "0");
    EXPECT_EQ(Text(CCoordinateBar::kFieldDY), "0");

    ClickAt(1, 1);
    const auto points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    const CPoint3D first = points[0];
    // The point just set is where DX and DY start.
    ExpectShows(CCoordinateBar::kFieldDX, 0, 0, "\"");
    ExpectShows(CCoordinateBar::kFieldDY, 0, 0, "\"");
    MoveTo(4, 3);
    ExpectShows(CCoordinateBar::kFieldX, CursorX(o), 4, "\"");
    ExpectShows(CCoordinateBar::kFieldY, CursorY(o), 3, "\"");
    ExpectShows(CCoordinateBar::kFieldDX, CursorX(first), 3, "\"");
    ExpectShows(CCoordinateBar::kFieldDY, CursorY(first), 2, "\"");
    MoveTo(0.5, 2);
    ExpectShows(CCoordinateBar::kFieldDX, CursorX(first), -0.5, "\"");
    ExpectShows(CCoordinateBar::kFieldDY, CursorY(first), 1, "\"");
}

TEST_F(CoordinateReadout, NothingIsWrittenWhileTheBarIsHidden)
{
    Command(10034);
    QApplication::processEvents();
    ASSERT_FALSE(frame->IsCoordinateBarVisible());
    Command(kLine);
    QApplication::processEvents();
    MoveTo(2, 3);
    EXPECT_EQ(Text(CCoordinateBar::kFieldX), "0");
    EXPECT_EQ(Text(CCoordinateBar::kFieldY), "0");
}

TEST_F(CoordinateReadout, ALockedFieldKeepsItsValue)
{
    Command(kLine);
    QApplication::processEvents();
    ClickAt(1, 1);
    const CPoint3D first = CommandPoints().at(0);
    OpenBarFromView();
    ClickField(CCoordinateBar::kFieldDX);
    Type("5");
    Press(Qt::Key_Tab);
    ASSERT_TRUE(view->IsLockDX());
    const std::string typed = Text(CCoordinateBar::kFieldDX);
    EXPECT_NEAR(NumberOf(typed), 5.0, 1e-9);
    // The mouse moves on: DX stays, X follows the locked point, the free
    // coordinates follow the mouse.
    MoveTo(2, 4);
    MoveTo(3, 2);
    EXPECT_EQ(Text(CCoordinateBar::kFieldDX), typed);
    ExpectShows(CCoordinateBar::kFieldX, CursorX(o), 6, "\"");
    ExpectShows(CCoordinateBar::kFieldY, CursorY(o), 2, "\"");
    ExpectShows(CCoordinateBar::kFieldDY, CursorY(first), 1, "\"");
}

// A drawing in millimetres shows millimetres with their mark, and a shown
// value the user locks with Enter reads back as it shows.
struct UnitCase {
    const char* name;
    double perUnit; // drawing units per inch
    int lengthUnit;
    const char* mark;
    double x, y; // where the mouse goes, drawing units from the origin
    const char* typedX;
};
void PrintTo(const UnitCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadoutUnits : public CoordinateReadout, public ::testing::WithParamInterface<UnitCase> { };

TEST_P(ReadoutUnits, ShowAndReadBack)
{
    const UnitCase& c = GetParam();
    doc->SetDrawingUnit(doc->GetDrawingUnit() / c.perUnit);
    doc->SetLengthUnit(c.lengthUnit);
    u = doc->GetDrawingUnit();
    Command(kLine);
    QApplication::processEvents();
    MoveTo(c.x, c.y);
    ExpectShows(CCoordinateBar::kFieldX, CursorX(o), c.x, c.mark);
    ExpectShows(CCoordinateBar::kFieldY, CursorY(o), c.y, c.mark);
    const double shownY = NumberOf(Text(CCoordinateBar::kFieldY));
    // X typed, Y as the read-out shows it: Enter sets the point there.
    OpenBarFromView();
    Type(c.typedX);
    Press(Qt::Key_Return);
    const auto points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    ExpectNear(points[0], o.x + std::atof(c.typedX) * u, o.y + shownY * u);
}

INSTANTIATE_TEST_SUITE_P(Units, ReadoutUnits,
    ::testing::Values(UnitCase { "Inches", 1.0, 0, "\"", 2, 3, "2.5" },
        UnitCase { "Millimetres", 25.4, 2, "mm", 20, 30, "25" },
        UnitCase { "Centimetres", 2.54, 1, "cm", 4, 6, "5" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoordinateReadout, PolarShowsDistanceAndAngle)
{
    frame->TogglePolarCoordinates();
    ASSERT_TRUE(Bar().IsPolar());
    Command(kLine);
    QApplication::processEvents();
    // Before the first point from the origin.
    MoveTo(3, 4);
    const CPoint3D at = view->GetCurrentPoint();
    EXPECT_NEAR(
        NumberOf(Text(CCoordinateBar::kFieldX)), std::hypot(at.x - o.x, at.y - o.y) / u, 0.0051);
    EXPECT_NEAR(NumberOf(Text(CCoordinateBar::kFieldX)), 5.0, 2 * PixelInUnits());
    EXPECT_NEAR(NumberOf(Text(CCoordinateBar::kFieldY)), 53.13, 1.0);
    ClickAt(2, 2);
    ASSERT_EQ(CommandPoints().size(), 1u);
    struct Aim {
        double x, y, distance, angle;
    };
    for (const Aim a : { Aim { 2, 3.5, 1.5, 90 }, Aim { 0.5, 2, 1.5, 180 },
             Aim { 2, 0.5, 1.5, 270 }, Aim { 3, 3, std::sqrt(2.0), 45 } }) {
        MoveTo(a.x, a.y);
        EXPECT_NEAR(NumberOf(Text(CCoordinateBar::kFieldX)), a.distance, 2 * PixelInUnits())
            << a.angle;
        EXPECT_NEAR(NumberOf(Text(CCoordinateBar::kFieldY)), a.angle, 1.0) << a.angle;
    }
    // A locked distance stays while the angle follows.
    OpenBarFromView();
    Type("7");
    Press(Qt::Key_Tab);
    ASSERT_TRUE(view->IsLockDistance());
    const std::string distance = Text(CCoordinateBar::kFieldX);
    MoveTo(2, 3);
    EXPECT_EQ(Text(CCoordinateBar::kFieldX), distance);
    EXPECT_NEAR(NumberOf(Text(CCoordinateBar::kFieldY)), 90, 1.0);
}

// A distance and angle the read-out shows, in each notation of angles, set
// the point where the mouse was when Enter takes them as they stand.
struct AngleNotation {
    const char* name;
    int format; // the angle notation
    BOOL geographic; // clockwise from north
    const char* looksLike; // a piece of what the angle field shows
};
void PrintTo(const AngleNotation& c, std::ostream* os)
{
    *os << c.name;
}

class AngleNotations : public CoordinateReadout,
                       public ::testing::WithParamInterface<AngleNotation> {
protected:
    void TearDown() override
    {
        GetAppContext().angleFormat = m_format;
        GetAppContext().anglePrec = m_precision;
        GetAppContext().SetMathematicalAngle(m_mathematical);
        CoordinateReadout::TearDown();
    }
    int m_format = GetAppContext().angleFormat;
    int m_precision = GetAppContext().anglePrec;
    BOOL m_mathematical = GetAppContext().IsMathematicalAngle();
};

TEST_P(AngleNotations, ReadBackAsShown)
{
    const AngleNotation& c = GetParam();
    GetAppContext().angleFormat = c.format;
    // Three decimals: a radian shown whole would be far from the mouse.
    GetAppContext().anglePrec = 3;
    GetAppContext().SetMathematicalAngle(c.geographic ? 0 : 1);
    frame->TogglePolarCoordinates();
    ASSERT_TRUE(Bar().IsPolar());
    Command(kLine);
    QApplication::processEvents();
    ClickAt(2, 2);
    const auto points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    const CPoint3D first = points[0];
    // Up and to the left: no axis, and past 90 degrees either way round.
    MoveTo(0.6, 3.1);
    const CPoint3D aimed = view->GetCurrentPoint();
    const std::string angle = Text(CCoordinateBar::kFieldY);
    EXPECT_NE(angle.find(c.looksLike), std::string::npos) << angle;
    OpenBarFromView();
    Press(Qt::Key_Return);
    Key(Qt::Key_Return);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << "angle " << angle;
    const auto ends = PointsOf(lines[0]);
    ASSERT_GE(ends.size(), 2u);
    ExpectNear(ends[0], first.x, first.y);
    // The shown values carry their decimals only.
    EXPECT_NEAR((ends[1].x - aimed.x) / u, 0.0, 0.02) << "angle " << angle;
    EXPECT_NEAR((ends[1].y - aimed.y) / u, 0.0, 0.02) << "angle " << angle;
}

INSTANTIATE_TEST_SUITE_P(Notations, AngleNotations,
    ::testing::Values(AngleNotation { "Degrees", 0, FALSE, "\xC2\xB0" },
        AngleNotation { "Grads", 1, FALSE, "g" }, AngleNotation { "Radians", 2, FALSE, "rad" },
        AngleNotation { "DegreesMinutesSeconds", 3, FALSE, "'" },
        AngleNotation { "Bearing", 4, FALSE, "N " },
        AngleNotation { "GeographicDegrees", 0, TRUE, "\xC2\xB0" },
        AngleNotation { "GeographicDegreesMinutesSeconds", 3, TRUE, "'" },
        AngleNotation { "GeographicBearing", 4, TRUE, "N " }),
    [](const auto& info) { return std::string(info.param.name); });

// --- The zoom box ------------------------------------------------------------------

// The main window as a fresh profile shows it, with the coordinate bar and
// a new drawing.
TEST_F(CoordinateBarWindow, TheMainWindowWithItsBarsMatchesTheExpectedPicture)
{
    frame->SendMessage(WM_COMMAND, 10034);
    QApplication::processEvents();
    test_support::ExpectPicture(frame->GetWidget()->grab().toImage(), "frame/main_window");
}

class ZoomBox : public CoordinateBarWindow {
protected:
    CKdComboBox& Combo() { return frame->GetStandardBar().GetZoomCombo(); }
    QComboBox* Box() { return qobject_cast<QComboBox*>(Combo().GetControlWidget()); }
    // Types into the box and leaves it for the drawing.
    void TypeZoom(const char* text, Qt::Key end)
    {
        QComboBox* box = Box();
        ASSERT_TRUE(box && box->lineEdit());
        test_support::UserClickInto(box->lineEdit());
        test_support::UserTypeOver(box->lineEdit(), text);
        QApplication::processEvents();
        // Left with a click into an empty corner of the drawing, or with
        // the key `end`.
        if (end == Qt::Key_unknown)
            Click(QPoint(20, 20));
        else
            test_support::UserKey(box->lineEdit(), end);
        QApplication::processEvents();
    }
};

TEST_F(ZoomBox, HasTheListSizesAndFontOfTheButtonSet)
{
    ASSERT_TRUE(Combo().GetSafeHwnd());
    ASSERT_EQ(Combo().GetCount(), 11);
    const char* entries[]
        = { "Last", "All", "Paper", "500%", "200%", "150%", "100%", "75%", "50%", "20%", "10%" };
    for (int i = 0; i < 11; ++i) {
        CString text;
        Combo().GetLBText(i, text);
        EXPECT_STREQ(text.GetString(), entries[i]);
    }
    struct Set {
        int large;
        int width, item, font;
    };
    for (const Set s : { Set { 1, 75, 25, 12 }, Set { 0, 70, 16, 10 } }) {
        app->largeButtons = s.large;
        ASSERT_TRUE(frame->GetStandardBar().LoadBarBitmap());
        QApplication::processEvents();
        EXPECT_EQ(Combo().GetCurSel(), 6) << s.large;
        CRect client;
        Combo().GetClientRect(&client);
        EXPECT_EQ(client.Width(), s.width) << s.large;
        EXPECT_EQ(Combo().GetItemHeight(-1), s.item) << s.large;
        EXPECT_EQ(Box()->font().pixelSize(), s.font) << s.large;
        // The separator holding the box is as wide as it, after the last
        // button's right edge.
        CStandardBar& bar = frame->GetStandardBar();
        const int slot = bar.GetCount() - 1;
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        bar.GetButtonInfo(slot, id, style, width);
        EXPECT_TRUE(style & TBBS_SEPARATOR);
        EXPECT_EQ(width, client.Width());
        CRect before;
        ASSERT_TRUE(bar.GetItemRect(slot - 2, &before));
        const QPoint left = Box()->mapTo(bar.GetWidget(), QPoint(0, 0));
        EXPECT_GE(left.x(), before.right) << s.large;
        EXPECT_EQ(bar.GetButtonSize(), s.large ? CSize(31, 30) : CSize(23, 22));
    }
}

TEST_F(ZoomBox, AChoiceKeepsThePointUnderTheCentre)
{
    const CRect client = view->GetClientRect();
    const CPoint centre = client.CenterPoint();
    const CPoint3D before = view->ClientToWorld(centre);
    // From "100%" up the list to "200%", as the arrow keys choose; each
    // choice gives the keyboard back to the drawing, so the box is clicked
    // into again for the next.
    for (int step = 0; step < 2; ++step) {
        test_support::UserClickInto(Box()->lineEdit());
        test_support::UserKey(Box(), Qt::Key_Up);
    }
    QApplication::processEvents();
    EXPECT_EQ(Combo().GetCurSel(), 4);
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 2.0);
    const CPoint3D after = view->ClientToWorld(centre);
    EXPECT_NEAR(after.x, before.x, 1.0 / view->GetZoomFactor());
    EXPECT_NEAR(after.y, before.y, 1.0 / view->GetZoomFactor());
}

struct TypedZoom {
    const char* name;
    const char* text;
    double zoom;
};
void PrintTo(const TypedZoom& c, std::ostream* os)
{
    *os << c.name;
}

class TypedZooms : public ZoomBox, public ::testing::WithParamInterface<TypedZoom> { };

TEST_P(TypedZooms, ApplyWhenTheBoxIsLeft)
{
    view->SetZoomFactor(0.5);
    view->UpdateViewTransform();
    TypeZoom(GetParam().text, Qt::Key_unknown);
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), GetParam().zoom);
    EXPECT_TRUE(widget->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(Texts, TypedZooms,
    ::testing::Values(TypedZoom { "Percent", "150%", 1.5 }, TypedZoom { "Plain", "150", 1.5 },
        TypedZoom { "Clamped", "5000", 12.0 }, TypedZoom { "NotANumber", "abc", 1.0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZoomBox, EscWhileTypingKeepsTheZoom)
{
    view->SetZoomFactor(0.5);
    view->UpdateViewTransform();
    TypeZoom("300", Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 0.5);
    EXPECT_FALSE(frame->GetStandardBar().IsTypingZoom());
}

} // namespace
