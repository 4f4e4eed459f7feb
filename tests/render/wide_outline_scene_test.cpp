// Wide outlines at every slant through the document's drawing pass: stars
// and zigzags of several widths, with and without a fill, their bands filled
// or drawn as two sides, judged pixel for pixel against a reference picture.
// Slanted sides are where the sides' corners are worked out in floating
// point, so that is where a change of that arithmetic would show.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "render_test_support.h"

#include <cmath>
#include <vector>

namespace {

using render_test::Canvas;

constexpr int kColumns = 8;
constexpr int kRows = 6;
constexpr int kCell = 60;

// World to device 1:1; the band is filled as the document's flag, which
// each entity sets from its own while it draws, says.
class DocumentView : public TestViewPort {
public:
    const CKrdDoc* document = nullptr;
    int GetFillWideLine() const override { return document && document->GetFillWideLine() ? 1 : 0; }
};

// What one cell of the picture holds.
struct Cell {
    double width; // of the outline
    bool filled; // the closed outline's inside in the fill colour
    bool bandFilled; // the band filled rather than its two sides drawn
    bool closed; // a star; otherwise an open zigzag with sharp turns
    int corners; // of the star, or points of the zigzag
    double turn; // of the whole figure, in radians
};

Cell CellAt(int i)
{
    static constexpr double kWidths[] = { 2.5, 4.0, 6.0, 9.5 };
    return { kWidths[i % 4], (i / 4) % 2 == 0, (i / 8) % 2 == 1, i % 6 != 5, 5 + i % 3,
        0.37 * i + 0.05 };
}

// A star about (cx, cy), first point equal to the last, or a zigzag across
// the cell; off the pixel grid, so that no side runs along it.
std::vector<CPoint3D> Figure(const Cell& cell, double cx, double cy)
{
    std::vector<CPoint3D> points;
    if (cell.closed) {
        const int n = 2 * cell.corners;
        for (int k = 0; k < n; ++k) {
            const double a = cell.turn + k * 3.141592653589793 / cell.corners;
            const double r = k % 2 ? 7.3 : 17.7;
            points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0.0);
        }
        points.push_back(points.front());
        return points;
    }
    const double c = std::cos(cell.turn), s = std::sin(cell.turn);
    for (int k = 0; k < cell.corners; ++k) {
        const double u = -16.0 + 32.0 * k / (cell.corners - 1), v = k % 2 ? 9.0 : -9.0;
        points.emplace_back(cx + u * c - v * s, cy + u * s + v * c, 0.0);
    }
    return points;
}

class WideOutlineSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentLineSettings() = LineSettings {};
        ThickLineEndCaps() = kStartCap | kEndCap;
        view.document = &doc;
        doc.SetActiveView(&view);
        doc.SetShowPage(0);
        doc.SetCurrentLayer(1);
        for (int i = 0; i < kColumns * kRows; ++i) {
            const Cell cell = CellAt(i);
            const double cx = (i % kColumns) * kCell + 30.25 + 0.1 * (i % 7);
            const double cy = (i / kColumns) * kCell + 30.4 - 0.07 * (i % 5);
            const std::vector<CPoint3D> points = Figure(cell, cx, cy);
            CDrawEntity params(&doc);
            params.SetTypeCode(BYTE(kLineType));
            params.SetColor(RGB(20 + 5 * i, 60, 160));
            params.SetLineScale(32.0f);
            params.SetPointCount(short(points.size()));
            params.SetLayer(1);
            params.SetLineThickness(float(cell.width));
            params.SetWideLineFill(BYTE(cell.bandFilled));
            if (cell.filled) {
                params.SetFillKind(1);
                params.SetFillColor(RGB(240, 200, 40 + 4 * i), 0);
            }
            doc.AddEntityFromParams(&params, nullptr, points.data());
        }
        doc.SetLayerFlags(1, 3);
    }
    void TearDown() override { CurrentLineSettings() = LineSettings {}; }

    TestAppContext settings;
    DocumentView view;
    CKrdDoc doc;
};

TEST_F(WideOutlineSceneTest, MatchesTheReferencePicture)
{
    Canvas canvas(kColumns * kCell, kRows * kCell);
    doc.DrawEntities(&canvas.dc, view.handle(), nullptr, 0, 0, 1);
    const QString path = QString(TESSALY_TEST_DATA) + "/render/wide_outline_scene.png";
    const QImage expected(path);
    if (expected.isNull()) {
        canvas.image.save("wide_outline_scene.png");
        FAIL() << "no reference image " << path.toStdString();
    }
    EXPECT_EQ(expected.convertToFormat(QImage::Format_RGB32), canvas.image);
}

// Each cell inks what its entity inks when drawn by itself: the sides kept
// from one wide outline to the next belong to that outline alone.
TEST_F(WideOutlineSceneTest, EachOutlineDrawsAsItDrawsAlone)
{
    Canvas together(kColumns * kCell, kRows * kCell);
    doc.DrawEntities(&together.dc, view.handle(), nullptr, 0, 0, 1);
    for (int id = 1; id < doc.GetNextEntityID(); ++id) {
        CEntity* entity = doc.GetEntity(id);
        ASSERT_NE(entity, nullptr);
        const int i = id - 1;
        SCOPED_TRACE(i);
        Canvas alone(kColumns * kCell, kRows * kCell);
        entity->Draw(&alone.dc, view.handle(), 0, 1);
        const QRect cell((i % kColumns) * kCell, (i / kColumns) * kCell, kCell, kCell);
        ASSERT_TRUE(cell.contains(alone.InkBox())) << "spills out of its cell";
        EXPECT_EQ(alone.image.copy(cell), together.image.copy(cell));
    }
}

} // namespace
