// Ellipses, curves and Beziers: circular fall-backs, degenerate input, the
// line type each drawing is given, caps of Bezier chains and the PolyBezier
// range.
#include "render/arcs.h"
#include "render/bezier.h"
#include "render/curves.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/smart_line.h"
#include "render_test_support.h"

#include "../support/test_app_context.h"
#include "geometry/arc_points.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

using render_test::Canvas;

constexpr int kEllipse = 2;
constexpr int kBackArc = 5;
constexpr int kEllipseArc = 7;

class CurveTest : public render_test::RenderTest {
protected:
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
    // The smart-line drawer on pieces of `points`, each [first, last), with
    // the end caps given for it.
    QImage SmartPieces(const LineTypeChoice& line, int typeCode,
        const std::vector<CPoint3D>& points, const std::vector<std::pair<int, int>>& pieces,
        const std::vector<int>& caps = {}, QSize size = QSize(200, 140))
    {
        Canvas canvas(size.width(), size.height());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            ThickLineEndCaps() = caps.empty() ? kStartCap | kEndCap : caps[i];
            std::vector<CPoint3D> piece(
                points.begin() + pieces[i].first, points.begin() + pieces[i].second);
            DrawPatternedLine(line, typeCode, piece.data(), int(piece.size()), &view, &canvas.dc);
        }
        ThickLineEndCaps() = kStartCap | kEndCap;
        return canvas.image;
    }

    TestAppContext app;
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
    const std::vector<CPoint3D> ellipse { { 100, 70, 0 }, { 160, 70, 0 }, { 100, 100, 0 } };
    const QImage plain = Ellipse(kEllipse, ellipse, LineTypeChoice {});
    EXPECT_FALSE(Blank(plain));
    app.SetLineType(3);
    app.SetLineThickness(2.0f);
    EXPECT_EQ(Ellipse(kEllipse, ellipse, LineTypeChoice {}), plain);

    // The smart-line drawer gets the outline as a line of type 7 and 2.5.
    app.SetLineType(0);
    const QImage chain = Ellipse(kEllipse, ellipse, { 7, 2.5, true });
    EXPECT_NE(chain, plain);
    std::vector<CPoint3D> outline = ellipse;
    int n = 3;
    ASSERT_TRUE(GenerateEllipsePoints(kEllipse, outline, &n, 18));
    EXPECT_EQ(chain, SmartPieces({ 7, 2.5, true }, kLineType, outline, { { 0, n } }));
    EXPECT_NE(chain, SmartPieces({ 7, 1.0, true }, kLineType, outline, { { 0, n } }));

    // A curve goes as a curve of type 9 and 4.0.
    const std::vector<CPoint3D> control { { 10, 10, 0 }, { 50, 60, 0 }, { 90, 10, 0 } };
    std::vector<CPoint3D> curve = control;
    Canvas canvas;
    DrawCurve(&canvas.dc, &view, curve, 3, { 9, 4.0, true });
    std::vector<CPoint3D> samples = control;
    n = 3;
    GenerateCurvePoints(samples, &n, nullptr, 4998);
    EXPECT_EQ(canvas.image,
        SmartPieces({ 9, 4.0, true }, kCurveType, samples, { { 0, n } }, {}, canvas.image.size()));
    EXPECT_NE(canvas.image,
        SmartPieces({ 8, 4.0, true }, kCurveType, samples, { { 0, n } }, {}, canvas.image.size()));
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
    Canvas canvas(200, 60);
    std::vector<CPoint3D> points = control;
    DrawCurve(&canvas.dc, &view, points, int(points.size()), { 9, 1.0, true });
    // One sample a span: the samples are the points themselves. The second
    // piece starts at the last point of the first.
    std::vector<CPoint3D> samples = control;
    int n = int(samples.size());
    GenerateCurvePoints(samples, &n, nullptr, 4998);
    ASSERT_EQ(n, 6000);
    const LineTypeChoice people { 9, 1.0, true };
    EXPECT_EQ(canvas.image,
        SmartPieces(people, kCurveType, samples, { { 0, 4998 }, { 4997, 6000 } }, {}, { 200, 60 }));
    EXPECT_NE(canvas.image,
        SmartPieces(people, kCurveType, samples, { { 0, 4998 }, { 4998, 6000 } }, {}, { 200, 60 }));

    canvas.image.fill(Qt::white);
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

// Thick Bezier chains are capped only at their open ends: each segment is
// drawn alone, and a cap where two meet would show past the joint.
TEST_F(CurveTest, SmoothChainCapsOnlyItsOpenEnds)
{
    CurrentLineSettings().lineThickness = 8.0;
    const std::vector<CPoint3D> open { { 10, 10, 0 }, { 20, 30, 0 }, { 50, 10, 0 }, { 60, 30, 0 },
        { 90, 10, 0 }, { 100, 30, 0 }, { 130, 10, 0 }, { 140, 30, 0 } };
    // The segments the chain is drawn in.
    const auto segments = [&](const std::vector<CPoint3D>& chain) {
        std::vector<std::vector<CPoint3D>> out;
        int more = 0, segment = 0;
        do {
            std::vector<CPoint3D> work = chain;
            int n = int(chain.size());
            if (GenerateSmoothBezierSegment(1.0, work, 0, &n, &more, &segment))
                out.emplace_back(work.begin(), work.begin() + n);
        } while (more);
        return out;
    };
    // The segments as thick polylines with the caps given for each.
    const auto drawn
        = [&](const std::vector<std::vector<CPoint3D>>& pieces, const std::vector<int>& caps) {
              Canvas canvas(200, 60);
              for (std::size_t i = 0; i < pieces.size(); ++i) {
                  ThickLineEndCaps() = caps[i];
                  std::vector<CPoint3D> piece = pieces[i];
                  DrawPolyline(&canvas.dc, &view, piece.data(), int(piece.size()));
              }
              ThickLineEndCaps() = kStartCap | kEndCap;
              return canvas.image;
          };
    std::vector<CPoint3D> points = open;
    Canvas canvas(200, 60);
    DrawSmoothBezierCurve(&canvas.dc, &view, points, int(points.size()), {});
    const auto openPieces = segments(open);
    ASSERT_EQ(openPieces.size(), 3u);
    EXPECT_EQ(canvas.image, drawn(openPieces, { kStartCap, 0, kEndCap }));
    EXPECT_NE(canvas.image, drawn(openPieces, { 3, 3, 3 }));
    EXPECT_EQ(ThickLineEndCaps(), kStartCap | kEndCap);

    std::vector<CPoint3D> closed { { 10, 10, 0 }, { 20, 30, 0 }, { 90, 50, 0 }, { 100, 30, 0 },
        { 10, 10, 0 }, { 20, 30, 0 } };
    Canvas closedCanvas(200, 60);
    points = closed;
    DrawSmoothBezierCurve(&closedCanvas.dc, &view, points, int(points.size()), {});
    const auto closedPieces = segments(closed);
    ASSERT_EQ(closedPieces.size(), 2u);
    EXPECT_EQ(closedCanvas.image, drawn(closedPieces, { 0, 0 }));
    EXPECT_NE(closedCanvas.image, drawn(closedPieces, { 3, 3 }));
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
