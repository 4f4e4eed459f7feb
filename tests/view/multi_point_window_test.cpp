// The commands that take more points than they need, as a person gives them
// in a real drawing window: a click completes such a command only once it
// holds the most points the command takes, and Enter completes it with any
// count from the fewest on (with fewer, Enter ends it and nothing is made).
// The fewest and the most are the commands' own input entries; the table
// below is checked against them, and every drawing command whose two
// counts differ has its row. A second table does the same for the editing,
// measuring and view commands of that kind.
#include "../support/drawing_window.h"
#include "../support/modal_answer.h"
#include "commands/completion/cmd_save_rows.h"
#include "commands/dispatch/command_input_spec.h"
#include "commands/dispatch/command_ribbon.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "platform/clipboard.h"
#include "platform/dialog_controls.h"
#include "platform/global_memory.h"
#include "view/krd_view_mouse_ids.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kLine = 10025;
constexpr WORD kCircle = 10030;
constexpr WORD kBezierCurve = 10520;
constexpr WORD kHatch = 10045;
constexpr WORD kHatchLine = 10046;
constexpr WORD kLinear = 10120;
constexpr WORD kDistanceOnly = 10316;
constexpr WORD kAngle = 10121;
constexpr WORD kChamfer = 10178;
constexpr WORD kDiameter = 10179;
constexpr WORD kRadius = 10180;

// Ribbon controls a person uses before clicking.
constexpr int kThreePointRadio = 7161; // Rectangle, Round Box
constexpr int kXRadio = 6750; // the dimension directions
constexpr int kYRadio = 6752;
constexpr int kFreeRadio = 6754;
constexpr int kBalloonText = 6807;
constexpr int kPulloutText = 6438;

// The stored dimension kinds (type codes).
constexpr int kLinearDimension = 75;
constexpr int kAngularDimension = 74;
constexpr int kRadialDimension = 76;
constexpr int kRadiusProgressiveDimension = 78;
constexpr int kProgressiveDimension = 79;
constexpr int kChamferDimension = 80;

using Points = std::vector<CPoint3D>;

class MultiPointWindow;

// Where the i-th of `total` clicks goes (widget positions).
using ClickPath = QPoint (*)(int i, int total);

// What the made entity must show, from the points the command held when it
// completed and the entities it made.
using MadeCheck
    = void (*)(MultiPointWindow& test, const Points& held, const std::vector<CEntity*>& made);

struct PointsCase {
    const char* name;
    WORD command;
    ClickPath path;
    MadeCheck check;
    // A ribbon button pressed, or a ribbon text typed, before the clicks.
    int ribbonButton = 0;
    int ribbonText = 0;
    // The fewest points of which the kind lays anything out, where that is
    // more than the command's fewest (a chain needs a measured point between
    // its reference and its text point).
    int laidOutFrom = 0;
    // The command works on a line or a circle drawn first.
    void (*drawing)(MultiPointWindow& test) = nullptr;
};

[[maybe_unused]] void PrintTo(const PointsCase& c, std::ostream* os)
{
    *os << c.name;
}

// --- Click paths ----------------------------------------------------------------------

// A serpentine over the window, 8 pixels a step: each click differs from
// the one before in one coordinate only (so Ortho Line keeps it as it is),
// and none comes near the border, where a move would scroll.
QPoint Serpentine(int i, int)
{
    constexpr int kColumns = 104;
    const int row = i / kColumns, column = i % kColumns;
    const int x = row % 2 == 0 ? column : kColumns - 1 - column;
    return QPoint(80 + 8 * x, 80 + 8 * row);
}

// The same above the line at y 520 that Chamfer dimensions, starting on it.
QPoint OnTheLineThenAbove(int i, int total)
{
    if (i == 0)
        return QPoint(300, 520);
    return Serpentine(i - 1, total - 1);
}

// On the circle's rim first, then right of it.
QPoint OnTheCircleThenRight(int i, int total)
{
    if (i == 0)
        return QPoint(360, 300);
    const QPoint p = Serpentine(i - 1, total - 1);
    return QPoint(460 + (p.x() - 80) / 2, p.y());
}

// A chain: the reference, the measured points along a row 4 pixels apart,
// and the text point above them last.
QPoint Chain(int i, int total)
{
    if (i == total - 1)
        return QPoint(480, 250);
    return QPoint(80 + 4 * i, 400);
}

// Radius progressive: the centre, measured points on a ray at growing
// radii, the text direction last.
QPoint Rays(int i, int total)
{
    if (i == total - 1)
        return QPoint(600, 200);
    return QPoint(100 + 4 * i, 420);
}

// Both ends of the measured distance, then the dimension line's place, for
// each direction.
QPoint LinearX(int i, int)
{
    const QPoint p[] = { { 200, 320 }, { 500, 400 }, { 350, 200 } };
    return p[std::min(i, 2)];
}
QPoint LinearY(int i, int)
{
    const QPoint p[] = { { 200, 320 }, { 500, 400 }, { 650, 360 } };
    return p[std::min(i, 2)];
}

// Angle: the vertex, a point on each side, the text point.
QPoint AngleSides(int i, int)
{
    const QPoint p[] = { { 300, 420 }, { 520, 420 }, { 300, 180 }, { 420, 300 } };
    return p[std::min(i, 3)];
}

// Rectangle by three points: one side, then the opposite side's distance.
QPoint RotatedBox(int i, int)
{
    const QPoint p[] = { { 200, 320 }, { 480, 220 }, { 540, 380 } };
    return p[std::min(i, 2)];
}

// --- Checks ---------------------------------------------------------------------------

void ExpectSamePoint(const CPoint3D& actual, const CPoint3D& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
}

Points PointsOf(const CEntity& entity)
{
    Points points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    if (!points.empty())
        entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

std::vector<CEntity*> OfType(const std::vector<CEntity*>& made, int type)
{
    std::vector<CEntity*> found;
    for (CEntity* e : made)
        if (e->GetTypeCode() == type)
            found.push_back(e);
    return found;
}

// The distance of `p` from the line through a and b.
double OffLine(const CPoint3D& p, const CPoint3D& a, const CPoint3D& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    return length > 0 ? std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / length : 1e30;
}

// One entity of the type, holding the first `Kept(n)` of the n points the
// command held, in order.
void ExpectPointsIn(
    const std::vector<CEntity*>& made, int type, const Points& held, std::size_t kept)
{
    const std::vector<CEntity*> found = OfType(made, type);
    ASSERT_EQ(found.size(), 1u) << "one entity of type " << type;
    const Points points = PointsOf(*found[0]);
    ASSERT_EQ(points.size(), kept);
    for (std::size_t i = 0; i < kept; ++i) {
        EXPECT_NEAR(points[i].x, held[i].x, 1e-6) << "point " << i;
        EXPECT_NEAR(points[i].y, held[i].y, 1e-6) << "point " << i;
    }
}

template <int Type>
void AllPointsIn(MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    ExpectPointsIn(made, Type, held, held.size());
}

// A Bezier curve of two points a piece keeps an even count.
void EvenPointsInABezier(MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    ExpectPointsIn(made, kBezierCurveType, held, held.size() / 2 * 2);
}

// A Bezier curve of three points a piece after its first keeps whole pieces.
void WholePiecesInABezier(MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    ExpectPointsIn(made, kNewBezierType, held, (held.size() - 1) / 3 * 3 + 1);
}

// A hatch of the outline the points close: the entity keeps the closing
// point and the hatch angle's point after them, as far as its most points
// (4,998) leave room.
void HatchOfTheOutline(MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    constexpr std::size_t kMostHatchPoints = 4998;
    const std::vector<CEntity*> found = OfType(made, kHatchType);
    ASSERT_EQ(found.size(), 1u);
    const Points points = PointsOf(*found[0]);
    ASSERT_EQ(points.size(), std::min(held.size() + 2, kMostHatchPoints));
    for (std::size_t i = 0; i + 2 < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, held[i].x, 1e-6) << "point " << i;
        EXPECT_NEAR(points[i].y, held[i].y, 1e-6) << "point " << i;
    }
    if (held.size() + 2 <= kMostHatchPoints)
        ExpectSamePoint(points[held.size()], held[0], "the closing point");
}

// The picked square is hatched, once however often it was picked.
void HatchOfThePickedLine(MultiPointWindow&, const Points&, const std::vector<CEntity*>& made)
{
    EXPECT_EQ(OfType(made, kHatchType).size(), 1u);
}

// The box has the first two points as a side and the third on the side
// across.
void BoxOnThreePoints(MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    ASSERT_EQ(made.size(), 1u);
    const Points outline = PointsOf(*made[0]);
    ASSERT_EQ(outline.size(), 5u);
    if (held.size() < 3) {
        // Two corners: the box of both, upright.
        EXPECT_NEAR(outline[0].y, outline[1].y, 1e-6);
        return;
    }
    ExpectSamePoint(outline[0], held[0], "first corner");
    ExpectSamePoint(outline[1], held[1], "second corner");
    EXPECT_NEAR(OffLine(held[2], outline[2], outline[3]), 0.0, 1e-6) << "the side across";
}

// A Round Box of the same points: its outline spans the first two corners
// (what the creator makes of the third is its own matter).
void RoundBoxOverTheCorners(
    MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    ASSERT_EQ(made.size(), 1u);
    CPoint3D low, high;
    made[0]->GetExtents(low, high);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_GE(held[i].x, low.x - 1e-6) << "point " << i;
        EXPECT_LE(held[i].x, high.x + 1e-6) << "point " << i;
        EXPECT_GE(held[i].y, low.y - 1e-6) << "point " << i;
        EXPECT_LE(held[i].y, high.y + 1e-6) << "point " << i;
    }
}

// One dimension of the kind for each measured point: every point but the
// first (the reference) and the last (the text point).
template <int Type>
void OneForEachMeasuredPoint(
    MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    EXPECT_EQ(OfType(made, Type).size(), held.size() - 2);
}

// A linear dimension whose dimension line runs through its third point,
// or, made from two, through the second. The line starts at stored point
// 6 and ends at 7 (Distance Only keeps its start in 6 and 7, its end in 8
// and 9).
void LinearThroughTheLastPoint(
    MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    const std::vector<CEntity*> found = OfType(made, kLinearDimension);
    ASSERT_EQ(found.size(), 1u);
    const Points stored = PointsOf(*found[0]);
    ASSERT_GE(stored.size(), 10u);
    const CPoint3D& start = stored[6];
    const CPoint3D& end
        = std::hypot(stored[7].x - start.x, stored[7].y - start.y) > 1e-9 ? stored[7] : stored[8];
    EXPECT_NEAR(OffLine(held.back(), start, end), 0.0, 1e-6)
        << "the dimension line runs through point " << held.size();
}

// The angle's arc at the distance of the text point from the vertex (the
// second side's point when there is no text point).
void AngleArcThroughTheTextPoint(
    MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    const std::vector<CEntity*> found = OfType(made, kAngularDimension);
    ASSERT_EQ(found.size(), 1u);
    const Points stored = PointsOf(*found[0]);
    ASSERT_GE(stored.size(), 3u);
    const CPoint3D& vertex = held[0];
    const CPoint3D& text = held.size() >= 4 ? held[3] : held[2];
    ExpectSamePoint(stored[0], vertex, "the vertex");
    EXPECT_NEAR(std::hypot(stored[1].x - vertex.x, stored[1].y - vertex.y),
        std::hypot(text.x - vertex.x, text.y - vertex.y), 1e-6)
        << "the arc's radius";
}

// The chamfer's leader has a leg for each point after the first: the stored
// dimension keeps the picked side's ends, the leader's points and the text
// box's two.
void ChamferLeaderThroughEveryPoint(
    MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    const std::vector<CEntity*> found = OfType(made, kChamferDimension);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(PointsOf(*found[0]).size(), held.size() + 4) << held.size() - 1 << " legs";
}

// The radial dimension's leader (stored points 8 on, the text's two after
// it) runs through every point after the first, the pick on the circle.
void RadialLeaderThroughEveryPoint(
    MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    const std::vector<CEntity*> found = OfType(made, kRadialDimension);
    ASSERT_EQ(found.size(), 1u);
    const Points stored = PointsOf(*found[0]);
    ASSERT_GE(stored.size(), 10 + held.size() - 1);
    const std::size_t leaderEnd = stored.size() - 2;
    for (std::size_t k = 1; k < held.size(); ++k) {
        const std::size_t at = leaderEnd - (held.size() - k);
        EXPECT_NEAR(stored[at].x, held[k].x, 1e-6) << "leader point " << k;
        EXPECT_NEAR(stored[at].y, held[k].y, 1e-6) << "leader point " << k;
    }
}

// The leader of a balloon or pullout: an arrow through the points from the
// last (for a balloon, its circle's edge in place of the last) to the
// first, then the arrowhead's two.
void ExpectLeaderThroughEveryPoint(
    const Points& held, const std::vector<CEntity*>& made, bool balloon)
{
    const std::vector<CEntity*> arrows = OfType(made, kArrowType);
    ASSERT_EQ(arrows.size(), 1u);
    const Points leader = PointsOf(*arrows[0]);
    ASSERT_EQ(leader.size(), held.size() + 2);
    for (std::size_t k = balloon ? 1 : 0; k < held.size(); ++k) {
        EXPECT_NEAR(leader[k].x, held[held.size() - 1 - k].x, 1e-6) << "leader point " << k;
        EXPECT_NEAR(leader[k].y, held[held.size() - 1 - k].y, 1e-6) << "leader point " << k;
    }
}

// A balloon: its circle round the last point, its leader from the first.
void BalloonAtTheLastPoint(MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    const std::vector<CEntity*> circles = OfType(made, kCircleArcType);
    ASSERT_EQ(circles.size(), 1u);
    ExpectSamePoint(PointsOf(*circles[0])[0], held.back(), "the balloon's centre");
    ExpectLeaderThroughEveryPoint(held, made, true);
}

// A pullout: its leader through all the points, the text at its end.
void PulloutThroughEveryPoint(
    MultiPointWindow&, const Points& held, const std::vector<CEntity*>& made)
{
    ExpectLeaderThroughEveryPoint(held, made, false);
    EXPECT_EQ(OfType(made, kTextType).size(), 1u);
}

// --- The fixture ----------------------------------------------------------------------

constexpr const char* kOffered = "15014\t\n15015\t\n15045\t\n15046\t\n15393\t\n";
constexpr const char* kWithheld = "15014\t1\n15015\t1\n15045\t1\n15046\t1\n15393\t1\n";

class MultiPointWindow : public test_support::DrawingWindowTest,
                         public ::testing::WithParamInterface<PointsCase> {
protected:
    void SetUp() override
    {
        // The shipped string table withholds Balloon, Pullout, the hatch
        // commands and Tickmark (their availability entries read "1"); an
        // edition whose table offers them runs them as here.
        AddStringTableText(kOffered);
        DrawingWindowTest::SetUp();
    }
    void TearDown() override
    {
        if (doc && doc->GetCurrentCommand() != 0 && doc->GetCurrentCommand() != 10000)
            Command(10070);
        DrawingWindowTest::TearDown();
        AddStringTableText(kWithheld);
    }

public:
    // The command from the menu, with the case's ribbon choice made; its
    // fewest and most points as its input entry gives them now.
    void Start(const PointsCase& c)
    {
        Command(c.command);
        ASSERT_EQ(doc->GetCurrentCommand(), c.command);
        if (c.ribbonButton || c.ribbonText) {
            CCommandRibbon* ribbon = doc->GetCommandRibbon();
            auto* window = dynamic_cast<CWnd*>(ribbon);
            ASSERT_TRUE(window && window->GetSafeHwnd()) << "no ribbon";
            const int id = c.ribbonButton ? c.ribbonButton : c.ribbonText;
            auto* control = dynamic_cast<CDialogControl*>(window->GetDlgItem(id));
            QWidget* field = control ? control->GetControlWidget() : nullptr;
            ASSERT_TRUE(field) << "no ribbon control " << id;
            if (c.ribbonButton)
                test_support::UserPressButton(field);
            else
                test_support::UserTypeInto(field, "A1");
            // The first click in the drawing takes the keyboard back.
        }
        // What every click reads: the ribbon's values, then the entry.
        WORD completion = 0, flags = 0;
        ASSERT_TRUE(
            app->ReadCommandRibbon(*doc, c.command, &completion, &fewest, 0, &flags, &most));
    }
    // Points a click adds to the command holding `held`: Bezier Curve adds
    // a control point before every third one.
    static int Adds(WORD command, int held)
    {
        return command == kBezierCurve && held % 3 == 2 ? 2 : 1;
    }
    // The clicks that bring the command to hold at least `points`.
    int ClicksFor(WORD command, int points) const
    {
        int clicks = 0;
        for (int held = 0; held < points; held += Adds(command, held))
            ++clicks;
        return clicks;
    }
    // Clicks i0 to i1 - 1 of the case's path of `total`, while the command
    // runs and has made nothing.
    void ClickAlong(const PointsCase& c, int i0, int i1, int total)
    {
        const int nextId = doc->GetNextEntityID();
        for (int i = i0; i < i1; ++i) {
            Click(c.path(i, total));
            if (doc->GetCurrentCommand() != c.command || doc->GetNextEntityID() != nextId)
                return;
        }
    }
    // The points the command holds after a click at `at` that completes it.
    Points HeldAfterClick(WORD command, QPoint at) const
    {
        Points held = CommandPoints();
        held.resize(std::size_t(doc->GetInputPointCount()));
        const CPoint3D p = WorldAt(at);
        if (Adds(command, int(held.size())) == 2)
            held.emplace_back(p.x - 0.1, p.y + 0.1, 0.0);
        held.push_back(p);
        return held;
    }
    std::vector<CEntity*> MadeSince(int firstId) const
    {
        std::vector<CEntity*> made;
        for (CEntity* e : Entities())
            if (e->GetID() >= firstId)
                made.push_back(e);
        return made;
    }

    // A line by clicks and Enter.
    void DrawLine(std::initializer_list<QPoint> clicks)
    {
        Command(kLine);
        for (const QPoint& at : clicks)
            Click(at);
        Key(Qt::Key_Return);
        Key(Qt::Key_Escape);
    }
    void DrawCircle(QPoint centre, QPoint rim)
    {
        Command(kCircle);
        Click(centre);
        Click(rim);
        Key(Qt::Key_Escape);
    }

    CPoint3D World(QPoint at) const { return WorldAt(at); }

    int fewest = 0;
    int most = 0;
};

void TickmarkTowardsTheLastPoint(
    MultiPointWindow& test, const Points& held, const std::vector<CEntity*>& made)
{
    const CPoint3D centre = test.World(QPoint(300, 300));
    const CPoint3D towards = held.back();
    const double ux = towards.x - centre.x, uy = towards.y - centre.y;
    int onTheRay = 0;
    for (CEntity* mark : OfType(made, kLineType)) {
        bool on = true;
        for (const CPoint3D& p : PointsOf(*mark)) {
            const double px = p.x - centre.x, py = p.y - centre.y;
            on &= std::fabs(px * uy - py * ux) < 1e-6 * std::hypot(ux, uy) && px * ux + py * uy > 0;
        }
        onTheRay += on ? 1 : 0;
    }
    EXPECT_EQ(onTheRay, 1) << "a mark towards point " << held.size();
}

// A closed square for Hatch Line to pick; its top side runs along y 100.
void Square(MultiPointWindow& test)
{
    test.DrawLine({ { 100, 100 }, { 900, 100 }, { 900, 560 }, { 100, 560 }, { 100, 100 } });
}

// Clicks along the square's top side, never twice in a row at one place.
QPoint AlongTheSquare(int i, int)
{
    return QPoint(120 + 7 * (i % 100), 100);
}

// Tickmark: the circle's rim, then the first mark's place above the centre.
QPoint RimThenPlace(int i, int)
{
    return i == 0 ? QPoint(360, 300) : QPoint(300, 200);
}

// A line along y 520 for Chamfer.
void LineBelow(MultiPointWindow& test)
{
    test.DrawLine({ { 100, 520 }, { 900, 520 } });
}

// A circle round (300, 300) through (360, 300) for Diameter and Radius.
void CircleToMeasure(MultiPointWindow& test)
{
    test.DrawCircle({ 300, 300 }, { 360, 300 });
}

// Every drawing command whose fewest and most points differ (the table
// test below finds them in the input entries).
const PointsCase kCases[] = {
    { "Line", 10025, Serpentine, AllPointsIn<kLineType> },
    { "Arrow", 10018, Serpentine, AllPointsIn<kLineType> },
    { "OrthoLine", 10211, Serpentine, AllPointsIn<kLineType> },
    { "Curve", 10026, Serpentine, AllPointsIn<kCurveType> },
    { "BezierCurve", 10028, Serpentine, EvenPointsInABezier },
    { "BezierCurveWithControlPoints", kBezierCurve, Serpentine, WholePiecesInABezier },
    { "Hatch", kHatch, Serpentine, HatchOfTheOutline },
    { "HatchLine", kHatchLine, AlongTheSquare, HatchOfThePickedLine, 0, 0, 0, Square },
    { "RectangleByThreePoints", 10029, RotatedBox, BoxOnThreePoints, kThreePointRadio },
    { "RoundBoxByThreePoints", 11146, RotatedBox, RoundBoxOverTheCorners, kThreePointRadio },
    { "Tickmark", 10393, RimThenPlace, TickmarkTowardsTheLastPoint, 0, 0, 0, CircleToMeasure },
    { "Balloon", 10014, Serpentine, BalloonAtTheLastPoint, 0, kBalloonText },
    { "Pullout", 10015, Serpentine, PulloutThroughEveryPoint, 0, kPulloutText },
    { "DimensionLinearX", kLinear, LinearX, LinearThroughTheLastPoint, kXRadio },
    { "DimensionLinearY", kLinear, LinearY, LinearThroughTheLastPoint, kYRadio },
    { "DimensionLinearFree", kLinear, LinearX, LinearThroughTheLastPoint, kFreeRadio },
    { "DimensionDistanceOnlyX", kDistanceOnly, LinearX, LinearThroughTheLastPoint, kXRadio },
    { "DimensionDistanceOnlyY", kDistanceOnly, LinearY, LinearThroughTheLastPoint, kYRadio },
    { "DimensionDistanceOnlyFree", kDistanceOnly, LinearX, LinearThroughTheLastPoint, kFreeRadio },
    { "DimensionAngle", kAngle, AngleSides, AngleArcThroughTheTextPoint },
    { "DimensionBaseline", 10590, Chain, OneForEachMeasuredPoint<kLinearDimension>, 0, 0, 3 },
    { "DimensionExtended", 10069, Chain, OneForEachMeasuredPoint<kLinearDimension>, 0, 0, 3 },
    { "DimensionProgressive", 10161, Chain, OneForEachMeasuredPoint<kProgressiveDimension>, 0, 0,
        3 },
    { "DimensionRadiusProgressive", 10162, Rays,
        OneForEachMeasuredPoint<kRadiusProgressiveDimension>, 0, 0, 3 },
    { "DimensionChamfer", kChamfer, OnTheLineThenAbove, ChamferLeaderThroughEveryPoint, 0, 0, 0,
        LineBelow },
    { "DimensionDiameterFree", kDiameter, OnTheCircleThenRight, RadialLeaderThroughEveryPoint,
        kFreeRadio, 0, 0, CircleToMeasure },
    { "DimensionRadiusFree", kRadius, OnTheCircleThenRight, RadialLeaderThroughEveryPoint,
        kFreeRadio, 0, 0, CircleToMeasure },
};

// The clicks up to one short of the most points leave the command running
// with nothing made; the next click completes it with all of them.
TEST_P(MultiPointWindow, AClickCompletesTheCommandAtTheMostPoints)
{
    const PointsCase& c = GetParam();
    if (c.drawing)
        c.drawing(*this);
    const int firstId = doc->GetNextEntityID();
    Start(c);
    if (HasFatalFailure())
        return;
    ASSERT_GT(most, fewest);
    const int clicks = ClicksFor(c.command, most);
    ClickAlong(c, 0, clicks - 1, clicks);
    EXPECT_EQ(doc->GetCurrentCommand(), c.command);
    const int held = doc->GetInputPointCount();
    EXPECT_LT(held, most);
    EXPECT_GE(held + Adds(c.command, held), most) << "the next click brings the most";
    EXPECT_TRUE(MadeSince(firstId).empty()) << "made before the most points";
    if (HasFailure())
        return;

    const QPoint last = c.path(clicks - 1, clicks);
    const Points completing = HeldAfterClick(c.command, last);
    Click(last);
    const std::vector<CEntity*> made = MadeSince(firstId);
    ASSERT_FALSE(made.empty()) << "nothing made at the most points";
    c.check(*this, completing, made);
}

// Enter with one point short of the fewest ends the command and makes
// nothing.
TEST_P(MultiPointWindow, EnterBeforeTheFewestPointsMakesNothing)
{
    const PointsCase& c = GetParam();
    if (c.drawing)
        c.drawing(*this);
    const int firstId = doc->GetNextEntityID();
    Start(c);
    if (HasFatalFailure())
        return;
    int clicks = 0;
    while (ClicksFor(c.command, fewest) > clicks + 1)
        ++clicks;
    ClickAlong(c, 0, clicks, clicks + 1);
    ASSERT_LT(doc->GetInputPointCount(), fewest);
    Key(Qt::Key_Return);
    EXPECT_NE(doc->GetCurrentCommand(), c.command);
    EXPECT_TRUE(MadeSince(firstId).empty());
}

// Enter with the fewest points the kind lays out, and with one more where
// that is still short of the most, completes the command with all of them.
TEST_P(MultiPointWindow, EnterCompletesTheCommandFromTheFewestPoints)
{
    const PointsCase& c = GetParam();
    if (c.drawing)
        c.drawing(*this);
    Start(c);
    if (HasFatalFailure())
        return;
    Key(Qt::Key_Escape);
    const int least = std::max(fewest, c.laidOutFrom);
    for (int points = least; points <= std::min(least + 1, most - 1); ++points) {
        SCOPED_TRACE(std::to_string(points) + " points and Enter");
        const int firstId = doc->GetNextEntityID();
        Start(c);
        if (HasFatalFailure())
            return;
        const int clicks = ClicksFor(c.command, points);
        ClickAlong(c, 0, clicks, clicks);
        ASSERT_EQ(doc->GetCurrentCommand(), c.command) << "completed by the clicks";
        ASSERT_TRUE(MadeSince(firstId).empty()) << "made by the clicks";
        Points held = CommandPoints();
        held.resize(std::size_t(doc->GetInputPointCount()));
        Key(Qt::Key_Return);
        EXPECT_NE(doc->GetCurrentCommand(), c.command) << "Enter ends the command";
        const std::vector<CEntity*> made = MadeSince(firstId);
        ASSERT_FALSE(made.empty()) << "nothing made from " << held.size() << " points";
        c.check(*this, held, made);
        if (doc->GetCurrentCommand() != 0 && doc->GetCurrentCommand() != 10000)
            Key(Qt::Key_Escape);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, MultiPointWindow, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<PointsCase>& info) { return std::string(info.param.name); });

// The table holds every drawing command that the view's press collects
// points for and whose input entry gives fewer points to complete than it
// takes at most, in each of the states its ribbons choose.
TEST(MultiPointTable, HoldsEveryDrawingCommandWhoseCountsDiffer)
{
    std::set<WORD> tabled;
    for (const PointsCase& c : kCases)
        tabled.insert(c.command);
    std::vector<CommandInputState> states;
    for (const int direction : { 10317, 10326, 10327, 10589, 10599 })
        for (const BOOL twoPoint : { FALSE, TRUE }) {
            CommandInputState state;
            state.dimDirectionMode = direction;
            state.rectangleTwoPoint = twoPoint;
            states.push_back(state);
        }
    for (int id = 10000; id <= 15999; ++id) {
        const WORD command = WORD(id);
        const PressKind kind = GetPressKind(command);
        if (kind != PressKind::Collect && kind != PressKind::Ortho && kind != PressKind::Curve)
            continue;
        if (!IsCmdSaveRow(command) && command != kHatch && command != kHatchLine)
            continue;
        bool differ = false;
        for (const CommandInputState& state : states) {
            const CommandInputSpec fewest = GetCommandInputSpec(command, 0, state);
            const CommandInputSpec most = GetCommandInputSpec(command, kQueryMostPoints, state);
            differ |= fewest.points >= 1 && fewest.points < most.points;
        }
        EXPECT_EQ(differ, tabled.count(command) == 1) << command;
    }
}

} // namespace

// --- Editing, measuring and view commands that take more points than they need ------

// The editing, measuring and view commands whose most points exceed the
// points that complete them: a click completes one only once it holds the
// most points (or at its first click when the most is 0 or 1), Enter from
// the fewest on. Each case gives the counts its input entry must give in
// the case's state, what the person does before the clicks, and what the
// completed command must have done.
namespace {

constexpr WORD kRotate = 10171;
constexpr WORD kZoom = 10229;
constexpr WORD kArea = 10425;
constexpr WORD kGradientFill = 10480;
constexpr WORD kCopyImage = 10131;
constexpr WORD kAlignDrawing = 10624;
constexpr WORD kDuplicate = 10168;
constexpr WORD kSelectionMove = 10170;
constexpr WORD kDragCopy = 10341;
constexpr WORD kDragMove = 10342;
constexpr WORD kCancel = 10070;
constexpr BYTE kGradientFillKind = 2;
constexpr int kZoomFactorField = 3005;
constexpr int kResetDrawingSizeCheck = 6409;
constexpr double kPi = 3.14159265358979323846;

class WaitingCommandWindow;

// What the completed command must have done: `held` are the points the
// command held when it completed, `pointer` the world point under the
// pointer then.
using DoneCheck = void (*)(WaitingCommandWindow& test, const Points& held, const CPoint3D& pointer);

struct WaitingCase {
    const char* name;
    WORD command;
    // The points that complete it and the most it takes, as the input
    // entry gives them in the case's state.
    int fewest;
    int most;
    ClickPath path;
    DoneCheck check;
    // What the person does in the command's ribbon before the clicks.
    void (*ribbon)(WaitingCommandWindow& test) = nullptr;
};

[[maybe_unused]] void PrintTo(const WaitingCase& c, std::ostream* os)
{
    *os << c.name;
}

// The drawing of every case: a square outline drawn with Line, selected by
// a click on its top side (which makes that point its reference point).
const QPoint kSquare[] = { { 300, 200 }, { 500, 200 }, { 500, 400 }, { 300, 400 }, { 300, 200 } };
const QPoint kPickedAt(400, 200);

class WaitingCommandWindow : public test_support::DrawingWindowTest,
                             public ::testing::WithParamInterface<WaitingCase> {
protected:
    void TearDown() override
    {
        if (doc && doc->GetCurrentCommand() != 0 && doc->GetCurrentCommand() != 10000)
            Command(kCancel);
        DrawingWindowTest::TearDown();
    }

public:
    // What the checks read.
    using DrawingWindowTest::doc;
    using DrawingWindowTest::Entities;
    using DrawingWindowTest::messages;
    using DrawingWindowTest::view;
    using DrawingWindowTest::WidgetAt;

    // The square drawn and picked, the clipboard emptied, the command from
    // the menu with the case's ribbon input, and its counts read as every
    // click reads them.
    void Start(const WaitingCase& c)
    {
        Command(kLine);
        for (const QPoint& at : kSquare)
            Click(at);
        Key(Qt::Key_Return);
        Key(Qt::Key_Escape);
        Key(Qt::Key_Escape);
        ASSERT_EQ(Entities().size(), 1u);
        ASSERT_FALSE(doc->HasSelection());
        Click(kPickedAt);
        ASSERT_TRUE(doc->HasSelection());
        square = Entities()[0];
        before = PointsOf(*square);
        reference = WorldAt(kPickedAt);
        zoom = view->GetZoomFactor();
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();

        Command(c.command);
        QApplication::processEvents();
        ASSERT_EQ(doc->GetCurrentCommand(), c.command);
        if (c.ribbon)
            c.ribbon(*this);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(doc->GetCurrentCommand(), c.command);
        WORD completion = 0, flags = 0;
        int fewest = 0, most = 0;
        ASSERT_TRUE(
            app->ReadCommandRibbon(*doc, c.command, &completion, &fewest, 0, &flags, &most));
        EXPECT_EQ(fewest, c.fewest) << "the points that complete it";
        EXPECT_EQ(most, c.most) << "the most points it takes";
    }
    // Typed into the running command's ribbon, and Enter there, which takes
    // the value and gives the keyboard back to the drawing.
    void TypeIntoRibbon(int control, const char* text)
    {
        QWidget* field = RibbonControl(control);
        ASSERT_TRUE(field) << "no ribbon control " << control;
        auto* edit = qobject_cast<QLineEdit*>(field);
        if (!edit)
            edit = field->findChild<QLineEdit*>();
        ASSERT_TRUE(edit) << "no edit field " << control;
        test_support::UserKeyInto(edit, Qt::Key_A, Qt::ControlModifier);
        test_support::UserTypeInto(edit, text);
        test_support::UserKeyInto(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    void PressInRibbon(int control)
    {
        QWidget* button = RibbonControl(control);
        ASSERT_TRUE(button) << "no ribbon control " << control;
        test_support::UserPressButton(button);
        QApplication::processEvents();
    }
    QWidget* RibbonControl(int control) const
    {
        auto* window = dynamic_cast<CWnd*>(doc->GetCommandRibbon());
        if (!window || !window->GetSafeHwnd())
            return nullptr;
        auto* item = dynamic_cast<CDialogControl*>(window->GetDlgItem(control));
        return item ? item->GetControlWidget() : nullptr;
    }
    // Answers the Area dialog when it comes: keeps what its field shows and
    // closes it with OK.
    void AnswerTheAreaDialog()
    {
        test_support::WhenModalShown("Area", [this](QWidget* dialog) {
            ++areaDialogs;
            if (auto* field = dialog->findChild<QLineEdit*>())
                areaShown = field->text().toStdString();
            test_support::Press(dialog, "OK");
        });
    }
    // The picture Copy Image left on the clipboard, in points a side.
    std::pair<double, double> ClipboardPictureSize() const
    {
        std::string pdf;
        if (OpenClipboard(nullptr)) {
            if (HGLOBAL block = GetClipboardData(CF_METAFILEPICT)) {
                const auto* data = static_cast<const char*>(GlobalLock(block));
                pdf.assign(data, data + GlobalSize(block));
                GlobalUnlock(block);
            }
            CloseClipboard();
        }
        const std::size_t at = pdf.find("/MediaBox");
        double x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        if (at == std::string::npos
            || std::sscanf(pdf.c_str() + at, "/MediaBox [%lf %lf %lf %lf]", &x0, &y0, &x1, &y1)
                != 4)
            return { -1.0, -1.0 };
        return { x1 - x0, y1 - y0 };
    }
    // The shapes of the drawing now.
    std::vector<Points> Shapes() const
    {
        std::vector<Points> shapes;
        for (CEntity* e : Entities())
            shapes.push_back(PointsOf(*e));
        return shapes;
    }
    QPoint ViewCentre() const
    {
        CRect client;
        view->GetClientRect(&client);
        CPoint origin(client.Width() / 2, client.Height() / 2);
        view->ClientToScreen(&origin);
        return widget->mapFromGlobal(QPoint(origin.x, origin.y));
    }

    CEntity* square = nullptr;
    Points before; // the square's points before the command
    CPoint3D reference; // its reference point
    double zoom = 0.0; // the view's zoom factor before the command
    int areaDialogs = 0;
    std::string areaShown;
};

// --- Paths ----------------------------------------------------------------------------

// Points apart in both coordinates, away from the square's sides.
QPoint Scattered(int i, int)
{
    const QPoint p[] = { { 200, 150 }, { 440, 330 }, { 600, 250 }, { 700, 500 }, { 150, 550 } };
    return p[std::min(i, 4)];
}

// On the square's top side first (the pick), then two points across it.
QPoint OnTheSquareThenAcross(int i, int)
{
    const QPoint p[] = { kPickedAt, { 350, 280 }, { 460, 340 } };
    return p[std::min(i, 2)];
}

// Evenly around a circle of radius 200 about (500, 325): the polygon of
// all the points given.
QPoint AroundACircle(int i, int total)
{
    const double a = 2.0 * kPi * i / std::max(total, 1);
    return QPoint(
        500 + int(std::lround(200.0 * std::cos(a))), 325 - int(std::lround(200.0 * std::sin(a))));
}

// Align Drawing: a point of the drawing, where it goes, a second point of
// the drawing along the same row, and where that goes, twice as far.
QPoint AlignPairs(int i, int)
{
    const QPoint p[] = { { 200, 300 }, { 400, 300 }, { 300, 300 }, { 600, 300 } };
    return p[std::min(i, 3)];
}

// --- Checks ---------------------------------------------------------------------------

// The points with q := (q - from) * k + to.
Points Mapped(const Points& points, const CPoint3D& from, double k, const CPoint3D& to)
{
    Points mapped;
    for (const CPoint3D& q : points)
        mapped.emplace_back((q.x - from.x) * k + to.x, (q.y - from.y) * k + to.y, 0.0);
    return mapped;
}

void ExpectShape(const Points& actual, const Points& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6) << what << ", point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6) << what << ", point " << i;
    }
}

bool SameShape(const Points& a, const Points& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i].x - b[i].x) > 1e-6 || std::fabs(a[i].y - b[i].y) > 1e-6)
            return false;
    return true;
}

// Rotate: the square takes the angle the rotate setting holds, which the
// start took from the square and the band writes as the pointer moves on
// from the centre click. Without those two points nothing has turned it.
void TurnedToTheBandAngle(WaitingCommandWindow& test, const Points& held, const CPoint3D&)
{
    const double angle = GetAppContext().GetRotateAngle() * kPi / 180.0;
    EXPECT_NEAR(test.square->GetAngle(), angle, 1e-9);
    if (held.size() >= 2)
        EXPECT_NE(angle, 0.0) << "the band gave no angle";
    else
        ExpectShape(PointsOf(*test.square), test.before, "not turned");
}

// Freehand rotate turns only a 3-D group: the square, taken off the views
// while the command ran, is as it was.
void NotTurned(WaitingCommandWindow& test, const Points&, const CPoint3D&)
{
    ExpectShape(PointsOf(*test.square), test.before, "the square");
    EXPECT_FALSE(test.square->IsErased());
}

// The text art alignment and scaling with no Text Art in the box: the
// square stays as it was and nothing is said.
void NoTextArtToFit(WaitingCommandWindow& test, const Points&, const CPoint3D&)
{
    EXPECT_TRUE(test.messages.requests().empty());
    ExpectShape(PointsOf(*test.square), test.before, "the square");
    EXPECT_FALSE(test.square->IsErased());
}

// Align Drawing: the first point lands on the second; with four points the
// drawing is scaled about it by the ratio of the pairs' distances (the
// pairs here run along one row, so nothing turns).
void AlignedOnThePoints(WaitingCommandWindow& test, const Points& held, const CPoint3D&)
{
    ASSERT_GE(held.size(), 2u);
    double k = 1.0;
    if (held.size() >= 4)
        k = std::hypot(held[3].x - held[1].x, held[3].y - held[1].y)
            / std::hypot(held[2].x - held[0].x, held[2].y - held[0].y);
    ExpectShape(PointsOf(*test.square), Mapped(test.before, held[0], k, held[1]), "aligned");
}

// Area: the dialog shows the area of the polygon of the points, in square
// drawing units.
void AreaOfThePoints(WaitingCommandWindow& test, const Points& held, const CPoint3D&)
{
    EXPECT_EQ(test.areaDialogs, 1);
    double twice = 0.0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const CPoint3D& a = held[i];
        const CPoint3D& b = held[(i + 1) % held.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    const double unit = test.doc->GetDrawingUnit();
    const double area = std::fabs(twice) / 2.0 / (unit * unit);
    ASSERT_FALSE(test.areaShown.empty());
    EXPECT_NEAR(std::stod(test.areaShown), area, 0.01 + area * 1e-4) << test.areaShown;
}

// Gradient Fill: the picked square is filled with the gradient, which runs
// from the second point to the third, or straight down without them.
void GradientAlongThePoints(WaitingCommandWindow& test, const Points& held, const CPoint3D&)
{
    EXPECT_EQ(test.square->GetFillKind(), kGradientFillKind);
    CPoint3D direction;
    ASSERT_TRUE(test.doc->GetEntityGradientPoint(test.square->GetID(), &direction));
    const CPoint3D wanted = held.size() >= 3
        ? CPoint3D(held[2].x - held[1].x, held[2].y - held[1].y, 0.0)
        : CPoint3D(0.0, -1.0, 0.0);
    const double n = std::hypot(direction.x, direction.y);
    const double m = std::hypot(wanted.x, wanted.y);
    ASSERT_GT(n, 0.0);
    EXPECT_NEAR(direction.x / n, wanted.x / m, 1e-4);
    EXPECT_NEAR(direction.y / n, wanted.y / m, 1e-4);
}

// Copy Image: a picture of the rectangle of the two points, or of the
// whole view without them, is on the clipboard.
void PictureOfTheRectangle(WaitingCommandWindow& test, const Points& held, const CPoint3D&)
{
    double width = 0.0, height = 0.0;
    if (held.size() >= 2) {
        const QPoint a = test.WidgetAt(held[0]);
        const QPoint b = test.WidgetAt(held[1]);
        width = std::abs(b.x() - a.x());
        height = std::abs(b.y() - a.y());
    } else {
        CRect client;
        test.view->GetClientRect(&client);
        width = client.Width();
        height = client.Height();
    }
    const double points = 72.0 / GetAppContext().screenPixelsPerInch;
    const auto [w, h] = test.ClipboardPictureSize();
    EXPECT_NEAR(w, width * points, 1.0);
    EXPECT_NEAR(h, height * points, 1.0);
}

// The drop point of Duplicate and the selection moves: the click, or the
// pointer at Enter.
CPoint3D DropPoint(const Points& held, const CPoint3D& pointer)
{
    return held.empty() ? pointer : held.back();
}

// Duplicate: the square goes where its reference point is dropped, a copy
// stays where it was.
void CopiedAndMoved(WaitingCommandWindow& test, const Points& held, const CPoint3D& pointer)
{
    const CPoint3D to = DropPoint(held, pointer);
    ASSERT_EQ(test.Entities().size(), 2u);
    ExpectShape(PointsOf(*test.square), Mapped(test.before, test.reference, 1.0, to), "moved");
    const CEntity* copy
        = test.Entities()[0] == test.square ? test.Entities()[1] : test.Entities()[0];
    ExpectShape(PointsOf(*copy), test.before, "the copy");
}

// Selection Move: the square goes where its reference point is dropped.
void Moved(WaitingCommandWindow& test, const Points& held, const CPoint3D& pointer)
{
    const CPoint3D to = DropPoint(held, pointer);
    ExpectShape(PointsOf(*test.square), Mapped(test.before, test.reference, 1.0, to), "moved");
}

// The drag commands from the menu: the selection lands where its reference
// point is dropped (the copy by drag keeps a copy behind only with Ctrl).
void LandsAtTheDrop(WaitingCommandWindow& test, const Points& held, const CPoint3D& pointer)
{
    const Points wanted = Mapped(test.before, test.reference, 1.0, DropPoint(held, pointer));
    bool landed = false;
    for (const Points& shape : test.Shapes())
        landed |= SameShape(shape, wanted);
    EXPECT_TRUE(landed) << "no shape where the selection was dropped";
}

// Zoom: the view's scale doubled (the ribbon's factor), about the click,
// which comes to the view's middle, or about the middle at Enter.
void ZoomedAboutThePoint(WaitingCommandWindow& test, const Points& held, const CPoint3D&)
{
    EXPECT_NEAR(test.view->GetZoomFactor(), 2.0 * test.zoom, 1e-9);
    if (held.empty())
        return;
    const QPoint at = test.WidgetAt(held[0]);
    const QPoint middle = test.ViewCentre();
    EXPECT_LE(std::abs(at.x() - middle.x()), 1);
    EXPECT_LE(std::abs(at.y() - middle.y()), 1);
}

// Zoom with Reset Drawing Size: the drawing itself is scaled, about the
// first point, which lands on the second (about the origin without them);
// the view keeps its scale.
void DrawingScaledOntoThePoint(WaitingCommandWindow& test, const Points& held, const CPoint3D&)
{
    EXPECT_NEAR(test.view->GetZoomFactor(), test.zoom, 1e-9);
    const CPoint3D from = held.size() >= 2 ? held[0] : CPoint3D();
    const CPoint3D to = held.size() >= 2 ? held[1] : CPoint3D();
    const Points now = PointsOf(*test.square);
    ASSERT_EQ(now.size(), test.before.size());
    const double k = (now[1].x - now[0].x) / (test.before[1].x - test.before[0].x);
    EXPECT_GT(std::fabs(k - 1.0), 1e-6) << "the drawing keeps its size";
    ExpectShape(now, Mapped(test.before, from, k, to), "scaled");
}

// --- Ribbons --------------------------------------------------------------------------

void ZoomTwice(WaitingCommandWindow& test)
{
    test.TypeIntoRibbon(kZoomFactorField, "2");
}
void ZoomTwiceResettingTheDrawingSize(WaitingCommandWindow& test)
{
    test.PressInRibbon(kResetDrawingSizeCheck);
    test.TypeIntoRibbon(kZoomFactorField, "2");
}
void AnswerTheArea(WaitingCommandWindow& test)
{
    test.AnswerTheAreaDialog();
}

const WaitingCase kWaitingCases[] = {
    { "Rotate", kRotate, 0, 2, Scattered, TurnedToTheBandAngle },
    { "FreehandRotate", 10185, 0, 2, Scattered, NotTurned },
    { "TextToLeft", 10459, 2, 3, Scattered, NoTextArtToFit },
    { "TextToRight", 10460, 2, 3, Scattered, NoTextArtToFit },
    { "TextToCenter", 10461, 2, 3, Scattered, NoTextArtToFit },
    { "ZoomText", 10462, 3, 4, Scattered, NoTextArtToFit },
    { "ScaleText", 10463, 3, 4, Scattered, NoTextArtToFit },
    { "AlignDrawing", kAlignDrawing, 2, 4, AlignPairs, AlignedOnThePoints },
    { "Area", kArea, 3, 200, AroundACircle, AreaOfThePoints, AnswerTheArea },
    { "GradientFill", kGradientFill, 1, 3, OnTheSquareThenAcross, GradientAlongThePoints },
    { "CopyImage", kCopyImage, 0, 2, Scattered, PictureOfTheRectangle },
    // The most points of Duplicate and Selection Move are the selection's
    // reference points: one, where the square was picked.
    { "Duplicate", kDuplicate, 0, 1, Scattered, CopiedAndMoved },
    { "SelectionMove", kSelectionMove, 0, 1, Scattered, Moved },
    // Those of the drag commands are the pending placement: none.
    { "CopyByDrag", kDragCopy, 0, 0, Scattered, LandsAtTheDrop },
    { "MoveByDrag", kDragMove, 0, 0, Scattered, LandsAtTheDrop },
    { "Zoom", kZoom, 0, 1, Scattered, ZoomedAboutThePoint, ZoomTwice },
    { "ZoomResettingTheDrawingSize", kZoom, 0, 2, Scattered, DrawingScaledOntoThePoint,
        ZoomTwiceResettingTheDrawingSize },
};

// The clicks before the most points leave the command running; the click
// that brings the most (the first, where the most is 0 or 1) completes it.
TEST_P(WaitingCommandWindow, AClickCompletesItAtTheMostPoints)
{
    const WaitingCase& c = GetParam();
    Start(c);
    if (HasFatalFailure())
        return;
    const int clicks = std::max(c.most, 1);
    for (int i = 0; i + 1 < clicks; ++i) {
        Click(c.path(i, clicks));
        ASSERT_EQ(doc->GetCurrentCommand(), c.command) << "completed at click " << i + 1;
        ASSERT_EQ(doc->GetInputPointCount(), i + 1);
    }
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(areaDialogs, 0);

    const QPoint last = c.path(clicks - 1, clicks);
    Points held = CommandPoints();
    held.resize(std::size_t(doc->GetInputPointCount()));
    held.push_back(WorldAt(last));
    Click(last);
    EXPECT_NE(doc->GetCurrentCommand(), c.command) << "still running at the most points";
    c.check(*this, held, WorldAt(last));
}

// With the fewest points given by clicks, Enter completes the command (the
// pointer has gone on to where the next click would be).
TEST_P(WaitingCommandWindow, EnterCompletesItFromTheFewestPoints)
{
    const WaitingCase& c = GetParam();
    Start(c);
    if (HasFatalFailure())
        return;
    for (int i = 0; i < c.fewest; ++i)
        Click(c.path(i, c.fewest));
    ASSERT_EQ(doc->GetCurrentCommand(), c.command);
    ASSERT_EQ(doc->GetInputPointCount(), c.fewest);
    Points held = CommandPoints();
    held.resize(std::size_t(c.fewest));
    const QPoint next = c.path(c.fewest, c.fewest + 1);
    Move(next);
    Key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NE(doc->GetCurrentCommand(), c.command) << "Enter ends the command";
    c.check(*this, held, WorldAt(next));
}

INSTANTIATE_TEST_SUITE_P(Commands, WaitingCommandWindow, ::testing::ValuesIn(kWaitingCases),
    [](const ::testing::TestParamInfo<WaitingCase>& info) { return std::string(info.param.name); });

} // namespace
