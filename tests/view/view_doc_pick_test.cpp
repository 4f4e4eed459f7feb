// The document's pick in a real drawing window: the view picks on the
// outlines as it draws them, so the point comes back on the drawn circle,
// arc or curve and the segment is the one the caller asked for. Then the
// callers of that pick on arcs, circles and curves (measuring, the angle
// lock, the handle hits, the midpoint and intersection snaps) beside their
// unchanged behaviour on lines.
//
// Expected values were computed outside the program with numpy and Shapely
// (Python) on the unit circle; the tests scale them by the radius:
//   cos(5 deg)                                   = 0.9961946980917455
//   chord (40, 50 deg) nearest (1.5 at 45 deg):  Shapely nearest_points on
//     LineString([(cos(10k deg), sin(10k deg)) for k in 0..9]) gives
//     (0.7044160264027587, 0.7044160264027586), 0.9961946980917455 from 0
//   chord ends at 40 and 50 deg                 = (0.766044443118978,
//     0.6427876096865393), (0.6427876096865394, 0.766044443118978)
//   chord (170, 180 deg) midpoint                = (-0.9924038765061041,
//                                                   0.0868240888334652)
#include "../support/drawing_window.h"
#include "commands/exec/krd_cmd_exec.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "view/entity_pick.h"
#include "view/krd_zoom.h"
#include "view/point_snap.h"

#include <cmath>
#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr double kCos5 = 0.9961946980917455;
constexpr int kLinesOnlyReason = 64368;
constexpr WORD kRegenerateAllViews = 10350;

double Planar(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The distance from p to the polyline, in x and y.
double DistanceToPolyline(const CPoint3D& p, const std::vector<CPoint3D>& line)
{
    double best = line.empty() ? 1e300 : Planar(p, line[0]);
    for (std::size_t i = 1; i < line.size(); ++i) {
        const CPoint3D& a = line[i - 1];
        const CPoint3D& b = line[i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

// A circle, an arc and a curve in a drawing window, placed by window
// positions: the circle of 60 pixels' radius around (300, 300), the quarter
// arc of the same radius around (300, 500) from 0 to 90 degrees, the curve
// through four points above them.
class DocPickWindow : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        centre = WorldAt(QPoint(300, 300));
        radius = Planar(centre, WorldAt(QPoint(360, 300)));
        ASSERT_GT(radius, 0.0);
    }

    // The point of the circle around `c` at `degrees`, `scale` radii out.
    CPoint3D At(const CPoint3D& c, double degrees, double scale = 1.0) const
    {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        return CPoint3D(
            c.x + scale * radius * std::cos(a), c.y + scale * radius * std::sin(a), 0.0);
    }
    // The id of the entity added, -1 when it was refused.
    int Add(int type, CPoint3D* points, int count)
    {
        if (!doc->AddEntity(type, points, count, ""))
            return -1;
        return doc->GetRootGroup()->GetMemberIDs().back();
    }
    int AddCircle()
    {
        CPoint3D points[3] = { centre, At(centre, 0), At(centre, 0) };
        return Add(kCircleArcType, points, 3);
    }
    int AddArc(const CPoint3D& c)
    {
        CPoint3D points[3] = { c, At(c, 0), At(c, 90) };
        return Add(kCircleArcType, points, 3);
    }
    int AddLine(const CPoint3D& a, const CPoint3D& b)
    {
        CPoint3D points[2] = { a, b };
        return Add(kLineType, points, 2);
    }
    // A curve through four knots whose middle span bows away from its chord.
    int AddCurve()
    {
        curveKnots = { WorldAt(QPoint(100, 250)), WorldAt(QPoint(200, 100)),
            WorldAt(QPoint(400, 100)), WorldAt(QPoint(500, 250)) };
        return Add(kCurveType, curveKnots.data(), int(curveKnots.size()));
    }
    // The curve as the pick expands it: up to 200 points.
    std::vector<CPoint3D> CurveOutline() const
    {
        std::vector<CPoint3D> points = curveKnots;
        int count = int(points.size());
        GenerateCurvePoints(points, &count, nullptr, 200);
        points.resize(std::size_t(count));
        return points;
    }
    // The point of the middle span farthest from the chord of knots 1 and
    // 2, and a point `out` beyond it, away from the chord.
    CPoint3D Crest(double out = 0.0) const
    {
        const CPoint3D& a = curveKnots[1];
        const CPoint3D& b = curveKnots[2];
        const double length = Planar(a, b);
        CPoint3D crest = a;
        double bow = 0.0;
        for (const CPoint3D& p : CurveOutline()) {
            const double along = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / length;
            const double off = ((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / length;
            if (along > 0.2 * length && along < 0.8 * length && std::fabs(off) > std::fabs(bow)) {
                bow = off;
                crest = p;
            }
        }
        // The unit normal of the chord on the crest's side.
        const double side = bow < 0 ? -1.0 : 1.0;
        const double nx = side * (b.y - a.y) / length;
        const double ny = -side * (b.x - a.x) / length;
        return CPoint3D(crest.x + out * nx, crest.y + out * ny, 0.0);
    }

    CPoint3D centre;
    double radius = 0.0;
    std::vector<CPoint3D> curveKnots;
};

TEST_F(DocPickWindow, ACircleIsPickedOnItsDrawnOutline)
{
    const int id = AddCircle();
    ASSERT_GT(id, 0);
    // Just outside the vertex at 180 degrees: the point comes back on the
    // circle itself; the document's own points (centre, rim, rim) would have
    // put it on the radius to the rim, at the centre.
    CPoint3D at = At(centre, 180, 1.02);
    int picked = -1, segment = -1;
    ASSERT_TRUE(doc->PickEntity(view, at, &picked, &segment, 0, 20.0, nullptr));
    EXPECT_EQ(picked, id);
    EXPECT_NEAR(Planar(at, centre), radius, 1e-6);
    // 36 segments of 10 degrees from 0: the vertex ends segment 17.
    EXPECT_TRUE(segment == 17 || segment == 18) << segment;

    // Between two vertices, at 45 degrees: on the chord from 40 to 50
    // degrees (segment 4), whose ends the pick hands back with 0x1000.
    at = At(centre, 45, 1.02);
    CPoint3D ends[2];
    ASSERT_TRUE(doc->PickEntity(view, at, &picked, &segment, 0x1000, 20.0, nullptr, ends));
    EXPECT_EQ(segment, 4);
    EXPECT_NEAR(at.x, centre.x + radius * 0.7044160264027586, 1e-6);
    EXPECT_NEAR(at.y, centre.y + radius * 0.7044160264027587, 1e-6);
    EXPECT_NEAR(Planar(at, centre), radius * kCos5, 1e-6);
    EXPECT_NEAR(Planar(ends[0], At(centre, 40)), 0.0, 1e-6);
    EXPECT_NEAR(Planar(ends[1], At(centre, 50)), 0.0, 1e-6);
}

TEST_F(DocPickWindow, AnArcAndACurveAreMeasuredAsDrawn)
{
    const CPoint3D arcCentre = WorldAt(QPoint(300, 500));
    const int arc = AddArc(arcCentre);
    const int curve = AddCurve();
    ASSERT_GT(arc, 0);
    ASSERT_GT(curve, 0);

    // The arc: at 45 degrees, on the chord from 40 to 50 degrees.
    CPoint3D at = At(arcCentre, 45, 1.01);
    int picked = -1, segment = -1;
    ASSERT_TRUE(doc->PickEntity(view, at, &picked, &segment, 0, 20.0, nullptr));
    EXPECT_EQ(picked, arc);
    EXPECT_EQ(segment, 4);
    EXPECT_NEAR(Planar(at, arcCentre), radius * kCos5, 1e-6);

    // The curve, at the crest of its middle span, far from the chord of its
    // knots 1 and 2: the point lies on the curve as drawn. With 0x10000 the
    // segment is the span between the knots; without it, the segment of the
    // drawn polyline.
    const std::vector<CPoint3D> outline = CurveOutline();
    ASSERT_GT(DistanceToPolyline(Crest(), { curveKnots[1], curveKnots[2] }), radius / 10);
    const CPoint3D query = Crest(radius / 40);
    for (const int flags : { 0x10000, 0 }) {
        SCOPED_TRACE(flags);
        at = query;
        ASSERT_TRUE(doc->PickEntity(view, at, &picked, &segment, flags, 20.0, nullptr));
        EXPECT_EQ(picked, curve);
        EXPECT_LT(DistanceToPolyline(at, outline), 1e-9);
        EXPECT_GT(DistanceToPolyline(at, { curveKnots[1], curveKnots[2] }), radius / 10);
        if (flags)
            EXPECT_EQ(segment, 1);
        else
            EXPECT_GT(segment, 2);
    }

    // The window shows the curve where the pick put the point, once the
    // user has had the drawing drawn (View > Regenerate All Views).
    Command(kRegenerateAllViews);
    const QImage image = Shown();
    const QPoint pixel = WidgetAt(at);
    const QRgb background = image.pixel(5, 5);
    bool painted = false;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            painted = painted || image.pixel(pixel + QPoint(dx, dy)) != background;
    EXPECT_TRUE(painted);
}

// A text box is picked on its four corners as its box handles stand, not on
// its extents: a box turned by 30 degrees is met on its own side.
TEST_F(DocPickWindow, ATurnedTextBoxIsPickedOnItsSides)
{
    // Corners of a box of 120 x 60 pixels around (300, 400), turned by 30
    // degrees, stored as text boxes keep them: 0, 1, 3, 2.
    const CPoint3D middle = WorldAt(QPoint(300, 400));
    const double half[2] = { radius, radius / 2 };
    const double a = 30.0 * 3.14159265358979323846 / 180.0;
    CPoint3D corner[4];
    const double signs[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    for (int i = 0; i < 4; ++i) {
        const double u = signs[i][0] * half[0];
        const double v = signs[i][1] * half[1];
        corner[i] = CPoint3D(middle.x + u * std::cos(a) - v * std::sin(a),
            middle.y + u * std::sin(a) + v * std::cos(a), 0.0);
    }
    CPoint3D stored[4] = { corner[0], corner[1], corner[3], corner[2] };
    const int id = Add(kTextType, stored, 4);
    ASSERT_GT(id, 0);
    // The middle of side 1-2, one pixel inside the box: well inside the
    // extents, whose sides lie farther than the 3-pixel reach.
    const CPoint3D side((corner[1].x + corner[2].x) / 2, (corner[1].y + corner[2].y) / 2, 0.0);
    const double pixel = radius / 60;
    CPoint3D at(side.x - pixel * std::cos(a), side.y - pixel * std::sin(a), 0.0);
    int picked = -1, segment = -1;
    ASSERT_TRUE(doc->PickEntity(view, at, &picked, &segment, 0, 0.0, nullptr));
    EXPECT_EQ(picked, id);
    EXPECT_EQ(segment, 1);
    EXPECT_NEAR(Planar(at, side), 0.0, 1e-6);
}

// A line beside the circle keeps the pick it had: the foot of the
// perpendicular, the segment, the ends.
TEST_F(DocPickWindow, LinesArePickedAsBefore)
{
    const CPoint3D a = WorldAt(QPoint(100, 600));
    const CPoint3D b = WorldAt(QPoint(200, 600));
    const CPoint3D c = WorldAt(QPoint(200, 680));
    CPoint3D points[3] = { a, b, c };
    const int id = Add(kLineType, points, 3);
    ASSERT_GT(id, 0);
    AddCircle();
    CPoint3D at = WorldAt(QPoint(202, 650));
    int picked = -1, segment = -1;
    CPoint3D ends[2];
    ASSERT_TRUE(doc->PickEntity(view, at, &picked, &segment, 0x1001, 20.0, nullptr, ends));
    EXPECT_EQ(picked, id);
    EXPECT_EQ(segment, 1);
    EXPECT_NEAR(at.x, b.x, 1e-9);
    EXPECT_NEAR(at.y, WorldAt(QPoint(202, 650)).y, 1e-9);
    EXPECT_NEAR(Planar(ends[0], b), 0.0, 1e-12);
    EXPECT_NEAR(Planar(ends[1], c), 0.0, 1e-12);
    // Nothing within reach: no pick, the point left alone.
    const CPoint3D far = WorldAt(QPoint(700, 700));
    at = far;
    EXPECT_FALSE(doc->PickEntity(view, at, &picked, &segment, 0, 3.0, nullptr));
    EXPECT_EQ(picked, -1);
    EXPECT_EQ(Planar(at, far), 0.0);
}

// The callers of the document's pick, each on a line (as before) and on an
// arc, circle or curve (now on the drawn outline, or refused where only
// lines count).
class DocPickCallers : public DocPickWindow { };

TEST_F(DocPickCallers, LineAngleMeasuresLinesAndRefusesAnArc)
{
    // Two lines meeting at 90 degrees.
    AddLine(WorldAt(QPoint(100, 600)), WorldAt(QPoint(300, 600)));
    AddLine(WorldAt(QPoint(400, 500)), WorldAt(QPoint(400, 700)));
    doc->SetShowMeasureResults(0);
    CKrdCmdExec exec(doc);
    CPoint3D points[2] = { WorldAt(QPoint(200, 601)), WorldAt(QPoint(401, 650)) };
    ASSERT_EQ(exec.MeasureLineAngle(points, 2), 1);
    EXPECT_NEAR(doc->GetMeasuredAngle(), 90.0, 1e-9);
    // The first click moved onto the line.
    EXPECT_NEAR(points[0].y, WorldAt(QPoint(200, 600)).y, 1e-9);

    // An arc is no line: the command refuses with its reason.
    const CPoint3D arcCentre = WorldAt(QPoint(300, 300));
    AddArc(arcCentre);
    app->SetCommandErrorId(0);
    CPoint3D onArc[2] = { At(arcCentre, 45, 1.01), WorldAt(QPoint(401, 650)) };
    EXPECT_EQ(exec.MeasureLineAngle(onArc, 2), 0);
    EXPECT_EQ(app->GetCommandErrorId(), kLinesOnlyReason);
}

TEST_F(DocPickCallers, ExtendTakesALineAndRefusesAnArc)
{
    const int line = AddLine(WorldAt(QPoint(100, 600)), WorldAt(QPoint(200, 600)));
    CKrdCmdExec exec(doc);
    CPoint3D points[2] = { WorldAt(QPoint(190, 601)), WorldAt(QPoint(250, 640)) };
    ASSERT_EQ(exec.Extend(10428, points, 2, 0), 1);
    CPoint3D ends[2];
    doc->GetEntity(line)->GetPoints(ends, 2, 0);
    EXPECT_NEAR(ends[1].x, WorldAt(QPoint(250, 600)).x, 1e-9);
    EXPECT_NEAR(ends[1].y, WorldAt(QPoint(100, 600)).y, 1e-9);

    // A fresh command record: the arc is not picked as a line.
    doc->SetCommandText("", 0);
    const CPoint3D arcCentre = WorldAt(QPoint(300, 300));
    AddArc(arcCentre);
    app->SetCommandErrorId(0);
    CPoint3D onArc[2] = { At(arcCentre, 45, 1.01), At(arcCentre, 45, 2.0) };
    EXPECT_EQ(exec.Extend(10428, onArc, 2, 0), 0);
    EXPECT_EQ(app->GetCommandErrorId(), kLinesOnlyReason);
}

TEST_F(DocPickCallers, SameAngleAsLineTakesThePickedSegment)
{
    // A polyline whose second segment rises at 45 degrees.
    CPoint3D points[3]
        = { WorldAt(QPoint(100, 600)), WorldAt(QPoint(200, 600)), WorldAt(QPoint(300, 500)) };
    Add(kLineType, points, 3);
    CKrdZoom zoom(doc);
    CFrameContext& frame = GetFrameContext();
    frame.SetLastAngle(0.0);
    const CPoint3D onSecond = WorldAt(QPoint(251, 551));
    zoom.SameAngleAsLine(&onSecond, 1);
    EXPECT_NEAR(frame.GetLastAngle(), 45.0, 1e-6);
    EXPECT_EQ(frame.GetAngleLockMode() & 2048, 2048);

    // A click on an arc picks no line: the angle stays.
    const CPoint3D arcCentre = WorldAt(QPoint(300, 300));
    AddArc(arcCentre);
    frame.SetLastAngle(7.0);
    const CPoint3D onArc = At(arcCentre, 45, 1.01);
    zoom.SameAngleAsLine(&onArc, 1);
    EXPECT_EQ(frame.GetLastAngle(), 7.0);
}

// The press on a selected curve in point-select mode: the segment hit is the
// span between its knots and the point lies on the curve as drawn.
TEST_F(DocPickCallers, ASelectedCurveIsHitOnItsDrawnSpan)
{
    const int curve = AddCurve();
    doc->GetEntity(curve)->Select(0);
    app->SetPointSelect(1);
    const std::vector<CPoint3D> outline = CurveOutline();
    CPoint3D point = Crest(radius / 60);
    int id = -1, index = -1, member = 0;
    const int code = doc->HitTestSelectionHandle(view, &point, &id, &index, &member);
    EXPECT_EQ(code, 3); // an inner segment
    EXPECT_EQ(id, curve);
    EXPECT_EQ(index, 2); // the span from knot 1 to knot 2, plus 1
    EXPECT_LT(DistanceToPolyline(point, outline), 1e-9);
}

// A selected line keeps its segment hits.
TEST_F(DocPickCallers, ASelectedLineIsHitOnItsSegment)
{
    app->SetPointSelect(1);
    int id = -1, index = -1, member = 0;
    CPoint3D point;
    CPoint3D line[3]
        = { WorldAt(QPoint(100, 600)), WorldAt(QPoint(200, 600)), WorldAt(QPoint(300, 600)) };
    const int lineId = Add(kLineType, line, 3);
    doc->GetEntity(lineId)->Select(0);
    point = WorldAt(QPoint(150, 601));
    EXPECT_EQ(doc->HitTestSelectionHandle(view, &point, &id, &index, &member), 5);
    EXPECT_EQ(id, lineId);
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(point.y, line[0].y, 1e-9);
}

// The document's midpoint snap (the smart mouse's): the middle of the drawn
// segment under the point, for a circle the chord near the point rather than
// the middle of its radius.
TEST_F(DocPickCallers, TheMidpointOfACircleIsOnItsDrawnChord)
{
    AddCircle();
    CPoint3D point = At(centre, 175, 1.01);
    ASSERT_TRUE(doc->SnapMidpoint(view, point));
    EXPECT_NEAR(point.x, centre.x + radius * -0.9924038765061041, 1e-6);
    EXPECT_NEAR(point.y, centre.y + radius * 0.0868240888334652, 1e-6);

    const CPoint3D a = WorldAt(QPoint(100, 600));
    const CPoint3D b = WorldAt(QPoint(200, 600));
    AddLine(a, b);
    point = WorldAt(QPoint(120, 601));
    ASSERT_TRUE(doc->SnapMidpoint(view, point));
    EXPECT_NEAR(point.x, (a.x + b.x) / 2, 1e-9);
    EXPECT_NEAR(point.y, a.y, 1e-9);
}

// Intersect-1 of a line and a curve meets the curve as drawn, not the chord
// between its knots.
TEST_F(DocPickCallers, AnIntersectionWithACurveLiesOnTheDrawnCurve)
{
    AddCurve();
    const std::vector<CPoint3D> outline = CurveOutline();
    // A vertical line through the middle span's crest region.
    const double x = (curveKnots[1].x + curveKnots[2].x) / 2;
    AddLine(CPoint3D(x, WorldAt(QPoint(0, 0)).y, 0.0), CPoint3D(x, WorldAt(QPoint(0, 300)).y, 0.0));
    CPoint3D point = outline[0];
    for (const CPoint3D& p : outline)
        if (std::fabs(p.x - x) < std::fabs(point.x - x))
            point = p;
    point.x += radius / 100;
    ASSERT_EQ(SnapIntersection(*view, point), 1);
    EXPECT_NEAR(point.x, x, 1e-9);
    EXPECT_LT(DistanceToPolyline(point, outline), 1e-9);
    EXPECT_GT(DistanceToPolyline(point, { curveKnots[1], curveKnots[2] }), radius / 10);

    // Two lines meet where they did.
    const CPoint3D p = WorldAt(QPoint(100, 650));
    const CPoint3D q = WorldAt(QPoint(300, 650));
    AddLine(p, q);
    AddLine(WorldAt(QPoint(200, 550)), WorldAt(QPoint(200, 700)));
    point = WorldAt(QPoint(201, 651));
    ASSERT_EQ(SnapIntersection(*view, point), 1);
    EXPECT_NEAR(point.x, WorldAt(QPoint(200, 650)).x, 1e-9);
    EXPECT_NEAR(point.y, p.y, 1e-9);
}

// Line Snap from its key while a line is being drawn: the mouse stands just
// outside a circle at 45 degrees and the clicked point lands on the drawn
// circle, on its chord from 40 to 50 degrees (the circle's own points would
// have put it on the radius to its first point).
TEST_F(DocPickCallers, LineSnapFromAKeyClicksOnTheDrawnCircle)
{
    AddCircle();
    Command(10025);
    ASSERT_EQ(doc->GetCurrentCommand(), 10025);
    Move(WidgetAt(At(centre, 45, 1.02)));
    KeyCommand(10072);
    const std::vector<CPoint3D> points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    const CPoint3D from(
        centre.x + radius * 0.766044443118978, centre.y + radius * 0.6427876096865393, 0.0);
    const CPoint3D to(
        centre.x + radius * 0.6427876096865394, centre.y + radius * 0.766044443118978, 0.0);
    EXPECT_LT(DistanceToPolyline(points[0], { from, to }), 1e-6);
}

} // namespace
