// Hatching in the real window, by clicks: Hatch Fill inside four crossing
// lines, between a square and the circle inside it, and outside every loop;
// Hatch by three clicks and Enter, and its Undo. Each picture is checked
// against what the outline says it must show, and the area Hatch Fill finds
// against the faces Shapely makes of the same lines.
#include "../support/drawing_window.h"
#include "geometry/type_codes.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kLine = 10025;
constexpr WORD kCircle = 10030;
constexpr WORD kHatch = 10045;
constexpr WORD kHatchLine = 10046;
constexpr WORD kHatchFill = 10047;
constexpr WORD kUndo = 57643;
constexpr WORD kRegenerateAllViews = 10350;

// The shipped string table withholds the three hatch commands from every
// way in (their availability entries read "1"); an edition whose table
// offers them runs them as here.
class HatchWindow : public test_support::DrawingWindowTest {
protected:
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }
    void SetUp() override
    {
        AddStringTableText("15045\t\n15046\t\n15047\t\n");
        DrawingWindowTest::SetUp();
    }
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        AddStringTableText("15045\t1\n15046\t1\n15047\t1\n");
    }

    // A line by clicks, Enter ending it; its id.
    int DrawLine(std::vector<QPoint> clicks)
    {
        Command(kLine);
        for (const QPoint& at : clicks)
            Click(at);
        Key(Qt::Key_Return);
        return NewestOfType(kLineType);
    }
    int NewestOfType(int type) const
    {
        for (int id = doc->GetNextEntityID() - 1; id > 0; --id)
            if (CEntity* e = doc->GetEntity(id); e && !e->IsErased())
                return e->GetTypeCode() == type ? id : 0;
        return 0;
    }
    std::vector<CPoint3D> PointsOf(int id) const
    {
        CEntity* entity = doc->GetEntity(id);
        std::vector<CPoint3D> points(std::size_t(entity ? entity->GetPointCount() : 0));
        if (!points.empty())
            entity->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
    // Where a world point is in the window's picture.
    QPointF ClientOf(const CPoint3D& world) const
    {
        CPoint3D device;
        view->WorldToDeviceExact(&world, &device, 1);
        const CPoint scroll = view->GetScrollPosition();
        return QPointF(device.x - scroll.x, device.y - scroll.y);
    }
    QPolygonF ClientPolygon(const std::vector<CPoint3D>& world) const
    {
        QPolygonF polygon;
        for (const CPoint3D& p : world)
            polygon << ClientOf(p);
        return polygon;
    }
    static double Distance(const QPolygonF& polygon, QPointF p)
    {
        double best = 1e300;
        for (int i = 0; i + 1 < polygon.size(); ++i) {
            const QPointF a = polygon[i], b = polygon[i + 1];
            const QPointF d = b - a;
            const double length2 = d.x() * d.x() + d.y() * d.y();
            double t = length2 > 0 ? ((p - a).x() * d.x() + (p - a).y() * d.y()) / length2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const QPointF q = a + d * t;
            best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
        }
        return best;
    }
    // The picture after the hatch against the one before: inside the area
    // (more than 2 pixels from its edges) every pixel is the hatch's colour,
    // outside the picture is as it was. `holes` are left out of the area.
    void ExpectHatched(const QImage& before, const QImage& after, const QPolygonF& area,
        const std::vector<QPolygonF>& holes, QRgb colour)
    {
        int inside = 0, wrongInside = 0, wrongOutside = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                const QPointF p(x, y);
                bool near = Distance(area, p) <= 2.0;
                bool in = area.containsPoint(p, Qt::OddEvenFill);
                for (const QPolygonF& hole : holes) {
                    near = near || Distance(hole, p) <= 2.0;
                    in = in && !hole.containsPoint(p, Qt::OddEvenFill);
                }
                if (near)
                    continue;
                if (in) {
                    ++inside;
                    wrongInside += after.pixel(x, y) != colour;
                } else {
                    wrongOutside += after.pixel(x, y) != before.pixel(x, y);
                }
            }
        EXPECT_GT(inside, 100);
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(wrongOutside, 0);
    }
    QRgb HatchColour() const
    {
        const COLORREF c = app->GetCurrentColor();
        return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
    // The four lines crossing near the corners, drawn by clicks.
    std::vector<int> DrawCrossingLines()
    {
        return { DrawLine({ { 280, 200 }, { 720, 205 } }), DrawLine({ { 700, 180 }, { 690, 520 } }),
            DrawLine({ { 730, 500 }, { 270, 490 } }), DrawLine({ { 300, 530 }, { 305, 170 } }) };
    }
};

// The crossing of the lines through a-b and c-d.
CPoint3D Crossing(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, const CPoint3D& d)
{
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / (rx * sy - ry * sx);
    return CPoint3D(a.x + t * rx, a.y + t * ry, 0);
}

bool SameVertices(std::vector<CPoint3D> a, std::vector<std::pair<double, double>> b)
{
    if (a.size() != b.size())
        return false;
    for (const CPoint3D& p : a) {
        const auto found = std::find_if(b.begin(), b.end(), [&](const auto& q) {
            return std::abs(q.first - p.x) < 1e-6 && std::abs(q.second - p.y) < 1e-6;
        });
        if (found == b.end())
            return false;
        b.erase(found);
    }
    return true;
}

TEST_F(HatchWindow, HatchFillInsideFourCrossingLinesHatchesTheRectangleBetweenTheCrossings)
{
    const std::vector<int> lines = DrawCrossingLines();
    std::vector<std::vector<CPoint3D>> ends;
    for (const int id : lines) {
        ASSERT_NE(id, 0);
        ends.push_back(PointsOf(id));
        ASSERT_EQ(ends.back().size(), 2u);
    }
    const QImage before = Regenerated();
    const QPoint click(500, 350);
    const CPoint3D clicked = WorldAt(click);
    Command(kHatchFill);
    Click(click);
    QApplication::processEvents();
    const int hatch = NewestOfType(kHatchType);
    ASSERT_NE(hatch, 0);
    std::vector<CPoint3D> outline = PointsOf(hatch);
    ASSERT_EQ(outline.size(), 6u);
    outline.pop_back(); // the angle point

    std::vector<CPoint3D> corners;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& p = ends[i];
        const auto& q = ends[(i + 1) % 4];
        corners.push_back(Crossing(p[0], p[1], q[0], q[1]));
    }
    for (const CPoint3D& corner : corners) {
        const bool found = std::any_of(outline.begin(), outline.end(), [&](const CPoint3D& p) {
            return std::abs(p.x - corner.x) < 1e-6 && std::abs(p.y - corner.y) < 1e-6;
        });
        EXPECT_TRUE(found) << corner.x << "," << corner.y;
    }
    ExpectHatched(before, Shown(), ClientPolygon(outline), {}, HatchColour());

    // The same lines polygonized outside the program: the face holding the
    // click has the outline's vertices.
    QString script = "from shapely.geometry import LineString, Point\n"
                     "from shapely.ops import polygonize, unary_union\n"
                     "lines = [";
    for (const auto& p : ends)
        script += QString("LineString([(%1, %2), (%3, %4)]),")
                      .arg(p[0].x, 0, 'r', 17)
                      .arg(p[0].y, 0, 'r', 17)
                      .arg(p[1].x, 0, 'r', 17)
                      .arg(p[1].y, 0, 'r', 17);
    script += QString("]\nclick = Point(%1, %2)\n")
                  .arg(clicked.x, 0, 'r', 17)
                  .arg(clicked.y, 0, 'r', 17);
    script += "for face in polygonize(unary_union(lines)):\n"
              "    if face.contains(click):\n"
              "        for x, y in list(face.exterior.coords)[:-1]:\n"
              "            print(repr(x), repr(y))\n";
    QProcess python;
    python.start("/usr/bin/python3", { "-c", script });
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<std::pair<double, double>> face;
    for (const QString& row :
        QString(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList xy = row.split(' ');
        ASSERT_EQ(xy.size(), 2);
        face.emplace_back(xy[0].toDouble(), xy[1].toDouble());
    }
    ASSERT_EQ(face.size(), 4u);
    outline.pop_back(); // the closing point
    EXPECT_TRUE(SameVertices(outline, face));
}

TEST_F(HatchWindow, HatchFillBetweenASquareAndItsCircleLeavesTheCircleOut)
{
    const std::vector<QPoint> corners = { { 300, 150 }, { 700, 150 }, { 700, 500 }, { 300, 500 } };
    for (std::size_t i = 0; i < 4; ++i)
        ASSERT_NE(DrawLine({ corners[i], corners[(i + 1) % 4] }), 0);
    Command(kCircle);
    Click({ 500, 325 });
    Click({ 580, 325 });
    QApplication::processEvents();
    const int circle = NewestOfType(kCircleArcType);
    ASSERT_NE(circle, 0);
    const QImage before = Regenerated();
    Command(kHatchFill);
    Click({ 340, 190 });
    QApplication::processEvents();
    const int hatch = NewestOfType(kHatchType);
    ASSERT_NE(hatch, 0);
    std::vector<CPoint3D> points = PointsOf(hatch);
    points.pop_back();
    // The square, closed, then the circle and the return to the square.
    ASSERT_GT(points.size(), 12u);
    const std::vector<CPoint3D> square(points.begin(), points.begin() + 5);
    const std::vector<CPoint3D> island(points.begin() + 5, points.end() - 1);
    EXPECT_EQ(points.back().x, points.front().x);
    EXPECT_EQ(points.back().y, points.front().y);
    ExpectHatched(before, Shown(), ClientPolygon(square), { ClientPolygon(island) }, HatchColour());
    EXPECT_FALSE(doc->GetEntity(circle)->IsErased());
    EXPECT_EQ(doc->GetEntity(circle)->GetTypeCode(), kCircleArcType);
}

TEST_F(HatchWindow, HatchFillOutsideEveryLoopMakesNothingAndSaysWhy)
{
    DrawCrossingLines();
    const QImage before = Regenerated();
    const int next = doc->GetNextEntityID();
    Command(kHatchFill);
    Click({ 120, 100 });
    QApplication::processEvents();
    EXPECT_EQ(NewestOfType(kHatchType), 0);
    EXPECT_EQ(doc->GetNextEntityID(), next);
    const bool told
        = std::any_of(messages.requests().begin(), messages.requests().end(), [](const auto& r) {
              return std::string(r.text).find("Cannot find a proper hatching area")
                  != std::string::npos;
          });
    EXPECT_TRUE(told);
    EXPECT_EQ(Shown(), before);
}

// Each hatch command asks for its points as soon as it starts.
TEST_F(HatchWindow, EachCommandShowsItsPromptAtOnce)
{
    const std::pair<WORD, const char*> prompts[] = {
        { kHatch, "Set points: 1..n-Outline of area to be hatched" },
        { kHatchLine, "Set a point on each closed line to be hatched" },
        { kHatchFill, "Set a point in the area to be hatched" },
    };
    for (const auto& [command, prompt] : prompts) {
        Command(command);
        ASSERT_EQ(doc->GetCurrentCommand(), command);
        EXPECT_EQ(std::string(frame->GetPromptText().GetString()), prompt) << command;
        Key(Qt::Key_Escape);
        QApplication::processEvents();
    }
}

TEST_F(HatchWindow, HatchByThreeClicksAndEnterThenUndo)
{
    const QImage before = Regenerated();
    Command(kHatch);
    Click({ 300, 500 });
    Click({ 700, 500 });
    Click({ 500, 200 });
    // Hatch takes points until Enter, which makes the hatch of the three.
    Key(Qt::Key_Return);
    QApplication::processEvents();
    const int hatch = NewestOfType(kHatchType);
    ASSERT_NE(hatch, 0);
    std::vector<CPoint3D> points = PointsOf(hatch);
    ASSERT_EQ(points.size(), 5u);
    points.pop_back();
    ExpectHatched(before, Shown(), ClientPolygon(points), {}, HatchColour());

    Command(kUndo);
    QApplication::processEvents();
    EXPECT_TRUE(doc->GetEntity(hatch) == nullptr || doc->GetEntity(hatch)->IsErased());
    EXPECT_EQ(Shown(), before);
}

} // namespace
