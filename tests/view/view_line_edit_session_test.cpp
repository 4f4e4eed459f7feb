// Line editing in a real drawing window, as a person gives it: shapes drawn
// by clicks, the line picked by a click, Trim from the menu and a click on
// the circle that cuts it, Undo from the menu; Join Endpoints by two clicks
// round the ends of two lines; Line to Curve started as the application
// starts it (the product has no menu item for it).
#include "../support/drawing_window.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kLine = 10025;
constexpr WORD kCircle = 10030;
constexpr WORD kTrim = 10155;
constexpr WORD kJoin = 10195;
constexpr WORD kLineToCurve = 10065;
constexpr WORD kUndo = 57643;
constexpr WORD kRectangle = 10029;
constexpr WORD kSolidFill = 10479;
constexpr WORD kCookie = 10965;
constexpr WORD kSegment = 10052;

class LineEditSession : public test_support::DrawingWindowTest {
protected:
    void Clicked(QPoint at)
    {
        Click(at);
        QApplication::processEvents();
    }
    void Enter()
    {
        Key(Qt::Key_Return);
        QApplication::processEvents();
    }
    std::vector<CPoint3D> Points(const CEntity* e) const
    {
        std::vector<CPoint3D> p(std::size_t(e->GetPointCount()));
        e->GetPoints(p.data(), int(p.size()), 0);
        return p;
    }
    double Length(const CEntity* e) const
    {
        const std::vector<CPoint3D> p = Points(e);
        double length = 0.0;
        for (std::size_t i = 1; i < p.size(); ++i)
            length += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
        return length;
    }
    std::vector<int> SelectedIds() const
    {
        std::vector<int> ids;
        for (CEntity* e : Entities())
            if (e->GetMark() & 1)
                ids.push_back(e->GetID());
        return ids;
    }
};

// A line through a circle's centre, crossed twice: Trim cuts it where the
// circle crosses it (Shapely cuts a line through the centre of a circle of
// radius r at the centre's x -r and +r), the two shorter pieces selected;
// Undo brings the line back.
TEST_F(LineEditSession, TrimALineAgainstACircleAndUndo)
{
    const QPoint lineA(100, 300), lineB(500, 300);
    const QPoint centre(300, 300), rim(380, 300);
    Command(kLine);
    Clicked(lineA);
    Clicked(lineB);
    Enter();
    Command(kCircle);
    Clicked(centre);
    Clicked(rim);
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    ASSERT_EQ(Entities().size(), 2u);
    const int line = Entities()[0]->GetID();
    const CPoint3D a = WorldAt(lineA), b = WorldAt(lineB);
    const CPoint3D c = WorldAt(centre), r = WorldAt(rim);
    const double radius = std::hypot(r.x - c.x, r.y - c.y);

    // A click on the line picks it; Trim; a click on the circle's top.
    doc->DeselectAll(0);
    Command(kIdle);
    Clicked(QPoint(200, 300));
    ASSERT_EQ(SelectedIds(), (std::vector<int> { line }));
    const std::size_t steps = doc->GetUndoSteps().size();
    Command(kTrim);
    ASSERT_EQ(doc->GetCurrentCommand(), kTrim);
    Clicked(QPoint(300, 220));
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);

    // The circle, then the three pieces along the line.
    std::vector<CEntity*> shown = Entities();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(doc->GetEntity(line)->IsErased());
    const double tolerance = radius * 0.005;
    EXPECT_NEAR(Points(shown[1]).front().x, a.x, 1e-9);
    EXPECT_NEAR(Points(shown[1]).back().x, c.x - radius, tolerance);
    EXPECT_NEAR(Points(shown[2]).back().x, c.x + radius, tolerance);
    EXPECT_NEAR(Points(shown[3]).back().x, b.x, 1e-9);
    EXPECT_NEAR(Length(shown[1]), c.x - radius - a.x, tolerance);
    EXPECT_NEAR(Length(shown[2]), 2 * radius, 2 * tolerance);
    EXPECT_NEAR(Length(shown[3]), b.x - c.x - radius, tolerance);
    EXPECT_EQ(SelectedIds(), (std::vector<int> { shown[1]->GetID(), shown[3]->GetID() }));
    ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);

    Command(kUndo);
    shown = Entities();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->GetID(), line);
    EXPECT_NEAR(Points(shown[0]).back().x, b.x, 1e-9);
}

// Two lines whose ends nearly meet: Join Endpoints by two clicks round the
// ends makes them meet at their mean with z 0, one undo step; Line to Curve,
// started as the application starts it, makes the selected line a curve
// through the same points.
TEST_F(LineEditSession, JoinTwoLineEndsAndTurnALineIntoACurve)
{
    const QPoint a1(100, 200), a2(300, 300), b1(306, 296), b2(500, 200);
    Command(kLine);
    Clicked(a1);
    Clicked(a2);
    Enter();
    Command(kLine);
    Clicked(b1);
    Clicked(b2);
    Enter();
    ASSERT_EQ(Entities().size(), 2u);
    const CPoint3D end = WorldAt(a2), start = WorldAt(b1);
    const std::size_t steps = doc->GetUndoSteps().size();
    Command(kJoin);
    ASSERT_EQ(doc->GetCurrentCommand(), kJoin);
    Clicked(QPoint(290, 280));
    Clicked(QPoint(320, 310));
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    const CEntity* first = Entities()[0];
    const CEntity* second = Entities()[1];
    const CPoint3D p = Points(first).back(), q = Points(second).front();
    EXPECT_DOUBLE_EQ(p.x, (end.x + start.x) / 2);
    EXPECT_DOUBLE_EQ(p.y, (end.y + start.y) / 2);
    EXPECT_EQ(p.z, 0.0);
    EXPECT_EQ(q.x, p.x);
    EXPECT_EQ(q.y, p.y);
    EXPECT_EQ(Points(first).front().x, WorldAt(a1).x);
    ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);
    const int firstId = first->GetID();
    const int secondId = second->GetID();

    // The second line picked by a click, then Line to Curve.
    doc->DeselectAll(0);
    Command(kIdle);
    Clicked(QPoint(400, 248));
    ASSERT_EQ(SelectedIds(), (std::vector<int> { secondId }));
    // Started and run at once, as the command map runs its menu item.
    ASSERT_TRUE(app->StartCommand(*doc, kLineToCurve, 8));
    doc->ExecuteCommand(kLineToCurve, 0x2000);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    EXPECT_EQ(doc->GetEntityType(secondId), kCurveType);
    EXPECT_EQ(doc->GetEntityType(firstId), kLineType);
    EXPECT_EQ(Points(doc->GetEntity(secondId)).front().x, q.x);
    ASSERT_EQ(doc->GetUndoSteps().size(), steps + 2);
    Command(kUndo);
    EXPECT_EQ(doc->GetEntityType(secondId), kLineType);
}

// Runs a Python program with /usr/bin/python3 (Shapely imported as g) and
// returns what it prints; nothing when Shapely is not there.
std::optional<std::string> RunShapely(const std::string& program)
{
    char path[] = "/tmp/tessaly_cookie_XXXXXX.py";
    const int fd = mkstemps(path, 3);
    if (fd < 0)
        return std::nullopt;
    close(fd);
    std::ofstream(path) << "try:\n    import shapely.geometry as g\nexcept ImportError:\n"
                           "    print('missing')\n    raise SystemExit\n"
                        << program;
    const std::string command = std::string("/usr/bin/python3 ") + path + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe) {
        char chunk[4096];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            out.append(chunk, got);
        pclose(pipe);
    }
    std::remove(path);
    if (out.empty() || out.rfind("missing", 0) == 0)
        return std::nullopt;
    return out;
}

// A filled circle and a rectangle drawn by clicks; the rectangle picked,
// the cookie cutter from the menu and a click where the stamp goes: the
// circle becomes a cookie-cut group whose painted area is Shapely's
// difference of the circle and the stamp, within 1 %.
TEST_F(LineEditSession, ACookieCutCircleIsPaintedAsTheDifference)
{
    Command(kCircle);
    Clicked(QPoint(300, 300));
    Clicked(QPoint(380, 300));
    Command(kSolidFill);
    Clicked(QPoint(380, 300));
    Command(kRectangle);
    Clicked(QPoint(600, 100));
    Clicked(QPoint(660, 160));
    ASSERT_EQ(Entities().size(), 2u);
    const int circle = Entities()[0]->GetID();
    ASSERT_NE(doc->GetEntityFillMode(circle), 0);
    doc->DeselectAll(0);
    Command(kIdle);
    Clicked(QPoint(630, 100));
    ASSERT_EQ(SelectedIds(), (std::vector<int> { Entities()[1]->GetID() }));

    Command(kCookie);
    ASSERT_EQ(doc->GetCurrentCommand(), kCookie);
    Clicked(QPoint(350, 330));
    EXPECT_TRUE(doc->GetEntity(circle)->IsErased());
    CGroup* group = nullptr;
    for (CEntity* e : Entities())
        if (e->IsCookieCut())
            group = static_cast<CGroup*>(e);
    ASSERT_TRUE(group);
    // The circle and the stamp where they are drawn.
    std::vector<CPoint3D> base, stamp;
    for (int id : group->GetMemberIDs()) {
        CEntity* member = doc->GetEntity(id);
        ASSERT_TRUE(member);
        std::vector<CPoint3D> p = Points(member);
        for (CPoint3D& q : p) {
            const QPoint at = WidgetAt(q);
            q = CPoint3D(at.x(), at.y(), 0.0);
        }
        (member->GetFillKind() == 98 ? base : stamp) = p;
    }
    ASSERT_GE(base.size(), 2u);
    ASSERT_GE(stamp.size(), 4u);

    Shown();
    const CRgn* region = group->GetScreenRegion();
    ASSERT_TRUE(region);
    RECT box {};
    region->GetRgnBox(&box);
    double painted = 0.0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            painted += region->PtInRegion(x, y) ? 1.0 : 0.0;

    std::ostringstream program;
    program.precision(17);
    program << "c = g.Point(" << base[0].x << ", " << base[0].y << ").buffer("
            << std::hypot(base[1].x - base[0].x, base[1].y - base[0].y) << ", 256)\n"
            << "s = g.Polygon([";
    for (const CPoint3D& p : stamp)
        program << "(" << p.x << ", " << p.y << "), ";
    program << "])\nprint(c.difference(s).area)\n";
    const std::optional<std::string> out = RunShapely(program.str());
    if (!out)
        GTEST_SKIP() << "python3-shapely is not installed";
    const double expected = std::stod(*out);
    // The stamp took a part of the circle away.
    EXPECT_LT(expected, 3.1415926535898 * 80 * 80 * 0.95);
    EXPECT_NEAR(painted, expected, expected * 0.01);
}

// A selected line drawn by clicks, Segment from the menu with four sections
// and a click on it: four selected pieces of a quarter of its length each,
// the first from its start, the last to its end; Undo brings the line back.
TEST_F(LineEditSession, SegmentASelectedLineIntoFour)
{
    Command(kLine);
    Clicked(QPoint(100, 400));
    Clicked(QPoint(300, 200));
    Enter();
    ASSERT_EQ(Entities().size(), 1u);
    const int poly = Entities()[0]->GetID();
    const double length = Length(Entities()[0]);
    const CPoint3D start = WorldAt(QPoint(100, 400)), end = WorldAt(QPoint(300, 200));
    doc->DeselectAll(0);
    Command(kIdle);
    Clicked(QPoint(200, 300));
    ASSERT_EQ(SelectedIds(), (std::vector<int> { poly }));
    app->SetSegmentCount(4);
    Command(kSegment);
    ASSERT_EQ(doc->GetCurrentCommand(), kSegment);
    Clicked(QPoint(150, 350));
    EXPECT_EQ(doc->GetCurrentCommand(), kIdle);
    const std::vector<CEntity*> pieces = Entities();
    ASSERT_EQ(pieces.size(), 4u);
    for (const CEntity* piece : pieces)
        EXPECT_NEAR(Length(piece), length / 4, 1e-9);
    EXPECT_EQ(Points(pieces.front()).front().x, start.x);
    EXPECT_EQ(Points(pieces.back()).back().y, end.y);
    EXPECT_EQ(SelectedIds().size(), 4u);
    Command(kUndo);
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Entities()[0]->GetID(), poly);
}

} // namespace
