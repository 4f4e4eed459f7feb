// Ellipses, curves and Beziers: circular fall-backs, degenerate input, the
// line type each drawing is given, caps of Bezier chains and the PolyBezier
// range.
#include "render/arcs.h"
#include "render/bezier.h"
#include "render/curves.h"
#include "render_test_support.h"
#include "shape_test_support.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

using render_test::Canvas;
using render_test::TestShapeServices;

constexpr int kEllipse = 2;
constexpr int kBackArc = 5;
constexpr int kEllipseArc = 7;

class CurveTest : public render_test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        SetShapeDrawServices(&shapes);
    }
    void TearDown() override
    {
        SetShapeDrawServices(nullptr);
        RenderTest::TearDown();
    }

    QImage Ellipse(int type, std::vector<CPoint3D> points, const LineTypeChoice& line = {})
    {
        Canvas canvas(200, 140);
        DrawEllipseEntity(&canvas.dc, &view, type, points, int(points.size()), line);
        return canvas.image;
    }
    QImage CircleArc(std::vector<CPoint3D> points)
    {
        Canvas canvas(200, 140);
        DrawCircleArc(&canvas.dc, &view, points, int(points.size()));
        return canvas.image;
    }
    static bool Blank(const QImage& image) { return Canvas::InkBoxOf(image).isNull(); }

    TestShapeServices shapes;
};

TEST_F(CurveTest, ThreePointEllipseOnItsAxisOrRadius)
{
    // The third point on the major axis line: no ellipse can pass there.
    EXPECT_TRUE(Blank(Ellipse(kEllipse, { { 100, 70, 0 }, { 150, 70, 0 }, { 120, 70, 0 } })));
    // On the circle of the major radius: a circle, drawn as DrawCircleArc does.
    EXPECT_EQ(Ellipse(kEllipse, { { 100, 70, 0 }, { 150, 70, 0 }, { 100, 120, 0 } }),
        CircleArc({ { 100, 70, 0 }, { 150, 70, 0 } }));
}

TEST_F(CurveTest, CircularBackArcRunsFromItsEndToItsStart)
{
    const CPoint3D c { 100, 70, 0 }, a { 140, 70, 0 }, b { 100, 110, 0 };
    EXPECT_EQ(Ellipse(kBackArc, { c, a, b }), CircleArc({ c, b, a }));
    EXPECT_NE(Ellipse(kBackArc, { c, a, b }), CircleArc({ c, a, b }));
}

TEST_F(CurveTest, EllipseSpansItsAxes)
{
    const QRect box
        = Canvas::InkBoxOf(Ellipse(kEllipse, { { 100, 70, 0 }, { 160, 70, 0 }, { 100, 100, 0 } }));
    EXPECT_NEAR(box.left(), 40, 1);
    EXPECT_NEAR(box.right(), 160, 1);
    EXPECT_NEAR(box.top(), 40, 1);
    EXPECT_NEAR(box.bottom(), 100, 1);
    // An elliptic arc whose start equals its end is degenerate.
    EXPECT_TRUE(Blank(Ellipse(kEllipseArc, { { 100, 70, 0 }, { 160, 70, 0 }, { 160, 70, 0 } })));
}

// The drawing follows the line type it is given, whatever the application's
// current tool setting says.
TEST_F(CurveTest, DrawsWithTheGivenLineTypeNotTheCurrentOne)
{
    shapes.current = { 3, 1.0, true };
    const std::vector<CPoint3D> ellipse { { 100, 70, 0 }, { 160, 70, 0 }, { 100, 100, 0 } };
    EXPECT_FALSE(Blank(Ellipse(kEllipse, ellipse, LineTypeChoice {})));
    EXPECT_TRUE(shapes.smartLines.empty());

    shapes.current = {};
    EXPECT_TRUE(Blank(Ellipse(kEllipse, ellipse, { 7, 2.5, true })));
    ASSERT_EQ(shapes.smartLines.size(), 1u);
    EXPECT_EQ(shapes.smartLines[0].lineType, 7);
    EXPECT_EQ(shapes.smartLines[0].typeCode, 1);
    EXPECT_EQ(shapes.smartLines[0].thickness, 2.5);

    std::vector<CPoint3D> curve { { 10, 10, 0 }, { 50, 60, 0 }, { 90, 10, 0 } };
    Canvas canvas;
    DrawCurve(&canvas.dc, &view, curve, 3, { 9, 4.0, true });
    ASSERT_EQ(shapes.smartLines.size(), 2u);
    EXPECT_EQ(shapes.smartLines[1].lineType, 9);
    EXPECT_EQ(shapes.smartLines[1].typeCode, 4);
    EXPECT_EQ(shapes.smartLines[1].thickness, 4.0);
}

TEST_F(CurveTest, CurvePassesThroughItsPoints)
{
    struct Case {
        const char* name;
        std::vector<CPoint3D> points;
    };
    const Case cases[] = {
        { "open", { { 20, 20, 0 }, { 60, 100, 0 }, { 100, 30, 0 }, { 160, 110, 0 } } },
        { "closed",
            { { 50, 30, 0 }, { 150, 30, 0 }, { 150, 110, 0 }, { 50, 110, 0 }, { 50, 30, 0 } } },
        { "repeated point", { { 20, 20, 0 }, { 80, 80, 0 }, { 80, 80, 0 }, { 160, 30, 0 } } },
        { "two points", { { 20, 20, 0 }, { 160, 110, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(200, 140);
        std::vector<CPoint3D> points = c.points;
        DrawCurve(&canvas.dc, &view, points, int(points.size()), {});
        for (const CPoint3D& p : c.points) {
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    near = near || canvas.Inked(int(p.x) + dx, int(p.y) + dy);
            EXPECT_TRUE(near) << p.x << "," << p.y;
        }
    }
}

// What reaches the smart-line drawer, with the ends of each call's points.
class PieceRecorder : public TestShapeServices {
public:
    int DrawSmartLine(int lineType, int typeCode, CPoint3D* points, int count,
        const CViewPort* view, CDC* dc, double thickness) const override
    {
        ends.emplace_back(points[0], points[count - 1]);
        return TestShapeServices::DrawSmartLine(
            lineType, typeCode, points, count, view, dc, thickness);
    }
    mutable std::vector<std::pair<CPoint3D, CPoint3D>> ends;
};

// A curve of 6,000 points (one sample per span) goes out in pieces of at
// most 4,998 points, each starting where the one before ended, and none of
// it is left out.
TEST_F(CurveTest, LongCurveDrawsInJoinedPieces)
{
    std::vector<CPoint3D> control;
    for (int row = 0; row < 10; ++row) {
        for (int i = 0; i < 600; ++i) {
            const double x = 10.0 + 0.3 * (row % 2 ? 599 - i : i);
            control.emplace_back(x, 10.0 + 4.0 * row, 0.0);
        }
    }
    PieceRecorder recorder;
    SetShapeDrawServices(&recorder);
    Canvas canvas(200, 60);
    std::vector<CPoint3D> points = control;
    DrawCurve(&canvas.dc, &view, points, int(points.size()), { 9, 1.0, true });
    ASSERT_EQ(recorder.smartLines.size(), 2u);
    EXPECT_EQ(recorder.smartLines[0].count, 4998);
    EXPECT_EQ(recorder.smartLines[1].count, 6000 - 4997);
    const auto& ends = recorder.ends;
    EXPECT_EQ(ends[0].first.x, control.front().x);
    EXPECT_EQ(ends[0].first.y, control.front().y);
    EXPECT_EQ(ends[1].first.x, ends[0].second.x);
    EXPECT_EQ(ends[1].first.y, ends[0].second.y);
    EXPECT_EQ(ends[1].second.x, control.back().x);
    EXPECT_EQ(ends[1].second.y, control.back().y);
    SetShapeDrawServices(&shapes);

    points = control;
    DrawCurve(&canvas.dc, &view, points, int(points.size()), {});
    int missed = 0;
    for (const CPoint3D& p : control) {
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                near = near || canvas.Inked(int(p.x) + dx, int(p.y) + dy);
        missed += near ? 0 : 1;
    }
    EXPECT_EQ(missed, 0);
}

// Thick Bezier chains are capped only at their open ends.
TEST_F(CurveTest, SmoothChainCapsOnlyItsOpenEnds)
{
    const LineTypeChoice smart { 2, 1.0, true };
    const std::vector<CPoint3D> open { { 10, 10, 0 }, { 20, 30, 0 }, { 50, 10, 0 }, { 60, 30, 0 },
        { 90, 10, 0 }, { 100, 30, 0 }, { 130, 10, 0 }, { 140, 30, 0 } };
    std::vector<CPoint3D> points = open;
    Canvas canvas(200, 60);
    DrawSmoothBezierCurve(&canvas.dc, &view, points, int(points.size()), smart);
    std::vector<int> caps;
    for (const auto& call : shapes.smartLines)
        caps.push_back(call.caps);
    EXPECT_EQ(caps, (std::vector<int> { kStartCap, 0, kEndCap }));

    shapes.smartLines.clear();
    std::vector<CPoint3D> closed { { 10, 10, 0 }, { 20, 30, 0 }, { 90, 50, 0 }, { 100, 30, 0 },
        { 10, 10, 0 }, { 20, 30, 0 } };
    DrawSmoothBezierCurve(&canvas.dc, &view, closed, int(closed.size()), smart);
    ASSERT_EQ(shapes.smartLines.size(), 2u);
    for (const auto& call : shapes.smartLines)
        EXPECT_EQ(call.caps, 0);
    EXPECT_EQ(ThickLineEndCaps(), kStartCap | kEndCap);
}

CPoint3D BezierAt(const std::vector<CPoint3D>& c, double t)
{
    const double s = 1 - t;
    const double w[4] = { s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t };
    CPoint3D p;
    for (int k = 0; k < 4; ++k) {
        p.x += w[k] * c[k].x;
        p.y += w[k] * c[k].y;
    }
    return p;
}

// Near the 16-bit device limits the curve is tessellated instead of going
// to PolyBezier, and still follows the curve.
TEST_F(CurveTest, PiecewiseBezierBeyondTheDeviceRange)
{
    const std::vector<std::vector<CPoint3D>> curves {
        { { 10, 100, 0 }, { 60, -40, 0 }, { 140, 240, 0 }, { 190, 60, 0 } },
        { { 10, 100, 0 }, { 60, -40000, 0 }, { 140, 40000, 0 }, { 190, 60, 0 } },
    };
    for (const auto& control : curves) {
        Canvas canvas(200, 140);
        DrawBezierCurve(&canvas.dc, &view, control, 4, {});
        int onCurve = 0, samples = 0;
        for (double t = 0.0; t <= 1.0; t += 0.0005) {
            const CPoint3D p = BezierAt(control, t);
            if (p.x < 1 || p.y < 1 || p.x > 198 || p.y > 138)
                continue;
            ++samples;
            bool near = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    near = near || canvas.Inked(int(p.x) + dx, int(p.y) + dy);
            onCurve += near;
        }
        EXPECT_GT(samples, 5);
        EXPECT_EQ(onCurve, samples);
    }
}

} // namespace
