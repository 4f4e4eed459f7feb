// Each ready-made shape drawn from two points with plain aliased QPainter
// lines and compared pixel for pixel with a small expected image.
#include "geometry/curved_shapes.h"
#include "geometry/shape_outlines.h"
#include "geometry/spline_points.h"

#include "../support/expected_picture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Points = std::vector<CPoint3D>;

// Drawing needs a GUI application. It lives only while these tests run: the
// desktop colours that other geometry tests read follow its palette.
class ShapeImages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance())
            return;
        static int argc = 1;
        static char name[] = "test_geometry";
        static char* argv[] = { name, nullptr };
        s_app = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete s_app;
        s_app = nullptr;
    }

private:
    static inline QGuiApplication* s_app = nullptr;
};

constexpr int kSize = 40;

// A shape's outline as polylines, each either plain corners or a piecewise
// Bezier chain to tessellate.
struct Piece {
    int first, count;
    bool bezier;
};

void DrawPieces(QPainter& painter, const Points& points, const std::vector<Piece>& pieces)
{
    for (const Piece& piece : pieces) {
        Points run(points.begin() + piece.first, points.begin() + piece.first + piece.count);
        int n = piece.count;
        if (piece.bezier)
            GenerateBezierCurvePoints(kNoView, run, &n, kPiecewiseBezier);
        QPolygon line;
        for (int i = 0; i < n; ++i)
            line << QPoint(qRound(run[i].x), kSize - qRound(run[i].y));
        painter.drawPolyline(line);
    }
}

QImage Draw(const Points& points, const std::vector<Piece>& pieces)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 0));
    DrawPieces(painter, points, pieces);
    return image;
}

// The box every shape but the moon (whose arcs reach past its box) is drawn
// in, 36 wide and 32 high, top-left corner first as the shape commands pass it.
const Points kBox = { { 2, 38, 0 }, { 38, 6, 0 } };

Points FromBox(const std::function<int(CPoint3D*, Points&, int*)>& generate)
{
    Points out = kBox;
    int count = 0;
    EXPECT_EQ(generate(out.data(), out, &count), 1);
    out.resize(count);
    return out;
}

std::vector<Piece> Rays()
{
    std::vector<Piece> rays;
    for (int i = 0; i < 8; ++i)
        rays.push_back({ 4 * i, 4, false });
    return rays;
}

} // namespace

TEST_F(ShapeImages, EachShapeFromTwoPoints)
{
    // No current view: shapes stretch to their box.
    const auto box = [](CPoint3D* corners, Points& out, int* count) {
        return GenerateBoxOutline(corners, 2, out, count);
    };
    const auto heart = [](CPoint3D* corners, Points& out, int* count) {
        return GenerateHeartPoints(corners, out, count);
    };
    // The Round Box command's points: corners counter-clockwise from the
    // bottom right, that corner again, and the rounding point a tenth of the
    // box inside it.
    Points roundBox = { { 38, 6, 0 }, { 38, 38, 0 }, { 2, 38, 0 }, { 2, 6, 0 }, { 38, 6, 0 },
        { 34.4, 9.2, 0 } };
    int roundCount = 6;
    ASSERT_EQ(GenerateRoundBoxPoints(roundBox, &roundCount), 1);
    roundBox.resize(roundCount);
    // The Moon command's points for the box (8, 34)-(32, 10): d = 24.
    Points moon = { { 20, 22, 0 }, { 8, 34, 0 }, { 32, 22, 0 }, { 8, 10, 0 } };
    int moonCount = 4;
    ASSERT_EQ(GenerateMoonPoints(moon, &moonCount, 0), 1);
    moon.resize(moonCount);

    const Points star = FromBox(GenerateStarPoints),
                 fourStar = FromBox(GenerateFourPointStarPoints), sun = FromBox(GenerateSunPoints),
                 face = FromBox(GenerateFacePoints), heartPoints = FromBox(heart),
                 boxPoints = FromBox(box);
    std::vector<Piece> sunPieces = Rays();
    sunPieces.push_back({ 32, 13, true });
    const struct {
        const char* name;
        const Points* points;
        std::vector<Piece> pieces;
    } shapes[] = {
        { "star", &star, { { 0, 11, false } } },
        { "four_point_star", &fourStar, { { 0, 9, false } } },
        { "sun", &sun, sunPieces },
        { "face", &face,
            { { 0, 13, true }, { 13, 13, true }, { 26, 13, true }, { 39, 3, false } } },
        { "heart", &heartPoints, { { 0, static_cast<int>(heartPoints.size()), true } } },
        { "moon", &moon, { { 0, moonCount, true } } },
        { "round_box", &roundBox, { { 0, roundCount, false } } },
        { "box", &boxPoints, { { 0, 5, false } } },
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        test_support::ExpectPicture(
            Draw(*shape.points, shape.pieces), "geometry/shapes/" + std::string(shape.name));
    }
}
