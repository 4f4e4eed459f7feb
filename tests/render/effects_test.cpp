// 3-D effects and interior fills painted into images: the shadow and its
// selection colour, gradient bands and rows, hatch and texture interiors, and
// entities that drawing never changes.
#include "render_test_support.h"

#include "../support/expected_picture.h"
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "render/effects.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using render_test::Canvas;
using render_test::kBlack;
using render_test::kWhite;

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGrey = 0xFF808080;
constexpr QRgb kBlue = 0xFF0000FF;

// Entities of a document drawn into a 100 x 100 canvas (device y = 100 -
// world y).
class Effects : public render_test::RenderTest {
protected:
    Effects()
    {
        view.FlipY(100);
        view.document = &doc;
        doc.AddView(&view);
        settings.activeDocument = &doc;
        settings.currentColor = RGB(255, 0, 0);
        settings.selectionColor = RGB(0, 0, 255);
        settings.paperColor = RGB(255, 255, 255);
    }
    ~Effects() override { doc.RemoveView(&view); }

    // A closed square of side 40 from (20, 40), filled when asked.
    CDrawEntity& AddSquare(BYTE fillKind = 0)
    {
        std::vector<CPoint3D> points
            = { { 20, 40, 0 }, { 60, 40, 0 }, { 60, 80, 0 }, { 20, 80, 0 }, { 20, 40, 0 } };
        const int id = doc.GetNextEntityID();
        doc.AddEntity(kLineType, points.data(), 5, "");
        auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
        EXPECT_NE(entity, nullptr);
        entity->SetFill(entity->GetFillName(), fillKind);
        return *entity;
    }
    void Draw(CDrawEntity& entity) { entity.Draw(&canvas.dc, &view, 0, 1); }
    QRgb At(int x, int worldY) const { return canvas.image.pixel(x, 100 - worldY); }
    // The first `count` of the entity's points, as the fill routines take them.
    static std::vector<CPoint3D> PointsOf(const CDrawEntity& entity)
    {
        std::vector<CPoint3D> points(std::size_t(entity.GetPointCount()) + 2);
        entity.GetPoints(points.data(), entity.GetPointCount(), 0);
        return points;
    }
    int Fill(CDrawEntity& entity)
    {
        std::vector<CPoint3D> points = PointsOf(entity);
        return FillEntityInterior(
            &canvas.dc, &view, points, entity.GetPointCount(), entity.GetTypeCode(), entity, 0);
    }

    TestAppContext settings;
    CKrdDoc doc;
    Canvas canvas { 100, 100 };
};

TEST_F(Effects, ShadowIsGreyUnderTheRedFaceAndBothTakeTheSelectionColour)
{
    CDrawEntity& square = AddSquare();
    square.Set3DEffect(4);
    square.Set3DEffectOffset(10, -10);
    Draw(square);
    EXPECT_EQ(At(40, 60), kRed); // the face
    EXPECT_EQ(At(65, 35), kGrey); // the copy, off the face
    EXPECT_EQ(At(15, 60), kWhite);
    EXPECT_EQ(At(75, 35), kWhite);

    canvas.image.fill(kWhite);
    doc.SetEntityFlags(square.GetID(), 1);
    Draw(square);
    EXPECT_EQ(At(40, 60), kBlue);
    EXPECT_EQ(At(65, 35), kBlue);
}

TEST_F(Effects, SolidEffectFillsTheSidesBetweenOutlineAndCopy)
{
    CDrawEntity& square = AddSquare();
    square.Set3DEffect(2);
    square.Set3DEffectColor(RGB(0, 0, 255), 0);
    square.Set3DEffectOffset(10, -10);
    Draw(square);
    EXPECT_EQ(At(65, 50), kBlue); // the right side's band
    EXPECT_EQ(At(40, 35), kBlue); // the bottom side's band
    EXPECT_EQ(At(75, 20), kWhite);
}

TEST_F(Effects, GradientEffectBandsRunFromTheSecondColourAtTheCopyToTheFirst)
{
    CDrawEntity& square = AddSquare();
    square.Set3DEffect(3);
    square.Set3DEffectColor(RGB(0, 0, 0), 0);
    square.Set3DEffectColor(RGB(200, 200, 200), 1);
    square.Set3DEffectOffset(20, 0);
    Draw(square);
    // Inside the copy, far from the entity: near the second colour; close
    // to the entity: darker.
    const QRgb far = At(78, 60), near = At(62, 60);
    EXPECT_GT(qRed(far), 150);
    EXPECT_LT(qRed(near), qRed(far));
    EXPECT_EQ(qRed(far), qBlue(far));
    EXPECT_EQ(At(90, 60), kWhite);
}

// A gradient effect covers everything its outline passes over on its way
// from the copy: no pixel within the sweep is left white, also where the
// outline runs along the offset or turns back on it.
TEST_F(Effects, GradientEffectLeavesNoGapsInItsSweep)
{
    std::vector<CPoint3D> round;
    for (int i = 0; i <= 36; ++i) {
        const double a = i * 3.14159265358979 / 18;
        round.emplace_back(40 + 22 * std::cos(a), 60 + 22 * std::sin(a), 0);
    }
    const std::vector<CPoint3D> square
        = { { 20, 40, 0 }, { 60, 40, 0 }, { 60, 80, 0 }, { 20, 80, 0 }, { 20, 40, 0 } };
    const std::vector<CPoint3D> diamond
        = { { 40, 35, 0 }, { 62, 60, 0 }, { 40, 85, 0 }, { 18, 60, 0 }, { 40, 35, 0 } };
    struct Case {
        const char* name;
        const std::vector<CPoint3D>* outline;
        float dx, dy;
    };
    for (const Case& c : { Case { "square along x", &square, 25, 0 },
             Case { "square slanted", &square, 15, -12 }, Case { "round", &round, 20, 8 },
             Case { "round steep", &round, -6, -25 }, Case { "diamond", &diamond, 22, 25 } }) {
        SCOPED_TRACE(c.name);
        std::vector<CPoint3D> points = *c.outline;
        const int id = doc.GetNextEntityID();
        doc.AddEntity(kLineType, points.data(), int(points.size()), "");
        auto& entity = dynamic_cast<CDrawEntity&>(*doc.GetEntity(id));
        canvas.image.fill(kWhite);
        Draw(entity);
        const QImage plain = canvas.image;
        entity.Set3DEffect(3);
        entity.Set3DEffectColor(RGB(0, 0, 0), 0);
        entity.Set3DEffectColor(RGB(0, 200, 0), 1);
        entity.Set3DEffectOffset(c.dx, c.dy);
        canvas.image.fill(kWhite);
        Draw(entity);
        // The outline's pixels moved along the offset (device y runs down).
        std::vector<bool> swept(100 * 100, false);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (plain.pixel(x, y) != kWhite)
                    for (int k = 0; k <= 60; ++k) {
                        const int px = int(std::lround(x + c.dx * k / 60.0));
                        const int py = int(std::lround(y - c.dy * k / 60.0));
                        if (px >= 0 && py >= 0 && px < 100 && py < 100)
                            swept[std::size_t(py * 100 + px)] = true;
                    }
        // Within the sweep, not at its edge (the outline's pixels reach a
        // little past the outline).
        auto within = [&](int x, int y) {
            for (int oy = -2; oy <= 2; ++oy)
                for (int ox = -2; ox <= 2; ++ox) {
                    const int px = x + ox, py = y + oy;
                    if (px < 0 || py < 0 || px >= 100 || py >= 100
                        || !swept[std::size_t(py * 100 + px)])
                        return false;
                }
            return true;
        };
        int count = 0;
        int gaps = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (within(x, y)) {
                    ++count;
                    gaps += canvas.image.pixel(x, y) == kWhite ? 1 : 0;
                }
        EXPECT_GT(count, 200);
        EXPECT_EQ(gaps, 0);
    }
}

TEST_F(Effects, GradientEffectWithNoOffsetPaintsNoBands)
{
    CDrawEntity& square = AddSquare();
    square.Set3DEffect(3);
    square.Set3DEffectColor(RGB(0, 255, 0), 0);
    square.Set3DEffectColor(RGB(0, 255, 0), 1);
    square.Set3DEffectOffset(0, 0);
    Draw(square);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_NE(canvas.image.pixel(x, y), 0xFF00FF00u) << x << "," << y;
}

// The selection colour of a selected entity is the drawing's, not the
// entity's: its effect colours are as they were.
TEST_F(Effects, DrawingASelectedEntityLeavesItsColoursAlone)
{
    CDrawEntity& square = AddSquare(3);
    square.Set3DEffect(3);
    square.Set3DEffectColor(RGB(1, 2, 3), 0);
    square.Set3DEffectColor(RGB(4, 5, 6), 1);
    square.Set3DEffectOffset(10, 10);
    square.SetPatternName("WIN_CROSS");
    square.SetFillColor(RGB(255, 255, 255), 0);
    doc.SetEntityFlags(square.GetID(), 1);
    Draw(square);
    EXPECT_EQ(square.Get3DEffectColor(0), RGB(1, 2, 3));
    EXPECT_EQ(square.Get3DEffectColor(1), RGB(4, 5, 6));
    EXPECT_EQ(square.GetFillColor(0), RGB(255, 255, 255));
}

// A pattern in the paper's colour is drawn in its opposite, the entity's
// fill colour staying; a solid one in any letter case keeps its colour.
TEST_F(Effects, HatchInThePaperColourIsDrawnInItsOpposite)
{
    CDrawEntity& square = AddSquare(3);
    square.SetPatternName("WIN_HORIZONTAL");
    square.SetFillColor(RGB(255, 255, 255), 0);
    const double dashUnit = CurrentLineSettings().dashUnit = 7.0;
    square.SetHatchScale(3.0f);
    Fill(square);
    int black = 0;
    for (int y = 21; y < 60; ++y)
        black += canvas.image.pixel(40, y) == kBlack;
    EXPECT_GT(black, 3);
    EXPECT_EQ(square.GetFillColor(0), RGB(255, 255, 255));
    EXPECT_EQ(CurrentLineSettings().dashUnit, dashUnit);

    canvas.image.fill(kWhite);
    square.SetPatternName("win_solid");
    Fill(square);
    EXPECT_EQ(canvas.InkBox(), QRect());
}

TEST_F(Effects, SolidInteriorOfAnOpenOutlineIsClosed)
{
    std::vector<CPoint3D> open = { { 20, 40, 0 }, { 60, 40, 0 }, { 60, 80, 0 } };
    doc.AddEntity(kLineType, open.data(), 3, "");
    auto& entity = dynamic_cast<CDrawEntity&>(*doc.GetEntity(doc.GetNextEntityID() - 1));
    entity.SetFill("", 1);
    entity.SetFillColor(RGB(255, 0, 0), 0);
    Fill(entity);
    EXPECT_EQ(At(55, 50), kRed);
    EXPECT_EQ(At(25, 75), kWhite);
}

struct GradientCase {
    const char* label;
    float gx, gy; // where the gradient points
    bool firstAtTop;
};

void PrintTo(const GradientCase& c, std::ostream* os)
{
    *os << c.label;
}

class Gradient : public Effects, public ::testing::WithParamInterface<GradientCase> { };

// Rows from the first colour to the second along the gradient's direction.
TEST_P(Gradient, RowsRunFromTheFirstColourToTheSecond)
{
    const GradientCase& c = GetParam();
    CDrawEntity& square = AddSquare(2);
    square.SetFillColor(RGB(255, 0, 0), 0);
    square.SetFillColor(RGB(0, 0, 255), 1);
    square.SetGradientPoint(c.gx, c.gy);
    Fill(square);
    const QRgb top = At(40, 78), bottom = At(40, 42);
    const QRgb& first = c.firstAtTop ? top : bottom;
    const QRgb& second = c.firstAtTop ? bottom : top;
    EXPECT_GT(qRed(first), 230);
    EXPECT_LT(qBlue(first), 25);
    EXPECT_GT(qBlue(second), 230);
    EXPECT_LT(qRed(second), 25);
    // Filled throughout, nothing outside.
    EXPECT_NE(At(40, 60), kWhite);
    EXPECT_NE(At(22, 60), kWhite);
    EXPECT_EQ(At(10, 60), kWhite);
    EXPECT_EQ(At(40, 90), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Table, Gradient,
    ::testing::Values(GradientCase { "pointing_down", 0.0f, -1.0f, true },
        GradientCase { "pointing_up_turned_half_round", 0.0f, 1.0f, false }),
    [](const auto& info) { return std::string(info.param.label); });

// The scan-line gradient's picture, pixel for pixel, for each way it can
// run: upright, turned half round (rows two pixels high), turned a quarter
// (pieces two pixels wide) and slanted (staircases), over a star, a thin
// slanted sliver and a notched outline whose rows cross it four times.
class GradientPicture : public Effects, public ::testing::WithParamInterface<GradientCase> { };

TEST_P(GradientPicture, MatchesTheReferencePicture)
{
    const GradientCase& c = GetParam();
    std::vector<std::vector<CPoint3D>> shapes = {
        { { 30, 4, 0 }, { 8, 34, 0 }, { 45, 20, 0 }, { 15, 20, 0 }, { 52, 34, 0 }, { 30, 4, 0 } },
        { { 60, 10, 0 }, { 95, 52, 0 }, { 93, 55, 0 }, { 58, 13, 0 }, { 60, 10, 0 } },
        { { 6, 45, 0 }, { 70, 45, 0 }, { 70, 95, 0 }, { 50, 95, 0 }, { 50, 60, 0 }, { 30, 60, 0 },
            { 30, 95, 0 }, { 6, 95, 0 }, { 6, 45, 0 } },
    };
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(kLineType, shapes[i].data(), int(shapes[i].size()), "");
        auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
        ASSERT_NE(entity, nullptr);
        entity->SetFill(entity->GetFillName(), 2);
        entity->SetFillColor(RGB(250, 10 + 60 * BYTE(i), 0), 0);
        entity->SetFillColor(RGB(0, 40, 245), 1);
        entity->SetGradientPoint(c.gx, c.gy);
        Fill(*entity);
    }
    const std::string name = std::string("gradient_") + c.label + ".png";
    const QString path = QString(TESSALY_TEST_DATA) + "/render/" + name.c_str();
    const QImage expected(path);
    if (expected.isNull()) {
        canvas.image.save(name.c_str());
        FAIL() << "no reference image " << path.toStdString();
    }
    EXPECT_EQ(expected.convertToFormat(QImage::Format_RGB32), canvas.image);
}

INSTANTIATE_TEST_SUITE_P(Table, GradientPicture,
    ::testing::Values(GradientCase { "down", 0.0f, -1.0f, true },
        GradientCase { "up", 0.0f, 1.0f, false }, GradientCase { "right", 1.0f, 0.0f, false },
        GradientCase { "left", -1.0f, 0.0f, false }, GradientCase { "slanted", 1.0f, 0.3f, false },
        GradientCase { "steep", -0.4f, -1.0f, false }),
    [](const auto& info) { return std::string(info.param.label); });

// The scan-line gradient through a view that stretches the world a quarter
// and turns its y over, into a picture whose clip box cuts the outlines:
// pixel for pixel as the fill has always painted them, for each way the rows
// can run. The outlines: a turned star, a sliver under one device row, a
// notch whose corners lie on whole rows, and outlines reaching past the clip
// box and off the picture at both corners.
class GradientClippedPicture : public Effects,
                               public ::testing::WithParamInterface<GradientCase> { };

TEST_P(GradientClippedPicture, MatchesTheReferencePicture)
{
    const GradientCase& c = GetParam();
    std::vector<std::vector<CPoint3D>> shapes = {
        { { 70, 20, 0 }, { 110, 20, 0 }, { 110, 20.3, 0 }, { 70, 20.3, 0 }, { 70, 20, 0 } },
        { { 70, 30, 0 }, { 120, 30, 0 }, { 120, 60, 0 }, { 100, 60, 0 }, { 100, 40, 0 },
            { 90, 40, 0 }, { 90, 60, 0 }, { 70, 60, 0 }, { 70, 30, 0 } },
        { { 100, 70, 0 }, { 140, 80, 0 }, { 135, 120, 0 }, { 110, 115, 0 }, { 95, 95, 0 },
            { 100, 70, 0 } },
        { { -10, -5, 0 }, { 30, 5, 0 }, { 20, 25, 0 }, { -5, 20, 0 }, { -10, -5, 0 } },
    };
    std::vector<CPoint3D> star;
    for (int k = 0; k <= 10; ++k) {
        const double a = 0.3 + std::acos(-1.0) * k / 5.0;
        const double r = k % 2 ? 12.0 : 30.0;
        star.push_back({ 40 + r * std::cos(a), 60 + r * std::sin(a), 0 });
    }
    star.back() = star.front();
    shapes.push_back(star);
    Canvas picture(160, 130);
    picture.dc.IntersectClipRect(6, 4, 150, 122);
    view.forward = CMatrix4(
        1.25, 0.0, 0.0, 5.0, 0.0, -1.25, 0.0, 125.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    view.inverse = CMatrix4(
        0.8, 0.0, 0.0, -4.0, 0.0, -0.8, 0.0, 100.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    view.cached = view.forward;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        CDrawEntity entity;
        entity.SetTypeCode(BYTE(kLineType));
        entity.SetFill("", 2);
        entity.SetFillColor(RGB(250, 20 + 50 * BYTE(i), 0), 0);
        entity.SetFillColor(RGB(0, 60, 240 - 30 * BYTE(i)), 1);
        entity.SetGradientPoint(c.gx, c.gy);
        std::vector<CPoint3D> points(shapes[i]);
        points.resize(points.size() + 2);
        FillEntityInterior(&picture.dc, &view, points, int(shapes[i].size()), kLineType, entity, 0);
    }
    test_support::ExpectPicture(picture.image, std::string("render/gradient_clipped_") + c.label);
}

INSTANTIATE_TEST_SUITE_P(Table, GradientClippedPicture,
    ::testing::Values(GradientCase { "down", 0.0f, -1.0f, true },
        GradientCase { "up", 0.0f, 1.0f, false }, GradientCase { "right", 1.0f, 0.0f, false },
        GradientCase { "slanted", 1.0f, 0.3f, false },
        GradientCase { "steep", -0.4f, -1.0f, false },
        GradientCase { "back", -1.0f, -0.35f, false },
        GradientCase { "turned_a_little", 0.1f, -1.0f, false }),
    [](const auto& info) { return std::string(info.param.label); });

// An outline with a corner far past any device (1e301 to the right): the
// rows search its edges one by one, and the band it leaves on the picture is
// filled from its near side to the picture's edge, nothing beside it.
TEST_F(Effects, OutlineReachingFarPastTheDeviceFillsTheBandItLeaves)
{
    std::vector<CPoint3D> points
        = { { 10, 20, 0 }, { 1e301, 50, 0 }, { 10, 80, 0 }, { 10, 20, 0 }, {}, {} };
    CDrawEntity entity;
    entity.SetTypeCode(BYTE(kLineType));
    entity.SetFill("", 2);
    entity.SetFillColor(RGB(255, 0, 0), 0);
    entity.SetFillColor(RGB(0, 0, 255), 1);
    entity.SetGradientPoint(0.0f, -1.0f);
    FillEntityInterior(&canvas.dc, &view, points, 4, kLineType, entity, 0);
    int holes = 0;
    for (int worldY = 22; worldY <= 78; ++worldY)
        for (int x = 11; x < 100; ++x)
            holes += At(x, worldY) == kWhite;
    EXPECT_EQ(holes, 0);
    // Rows strictly between the corners' heights 20 and 80.
    EXPECT_EQ(canvas.InkBox(), QRect(10, 21, 90, 59));
    EXPECT_GT(qRed(At(50, 79)), 240);
    EXPECT_GT(qBlue(At(50, 21)), 240);
}

// A flat outline one device row high: the row takes the first colour.
TEST_F(Effects, GradientOverOneRowPaintsItsFirstColour)
{
    std::vector<CPoint3D> points
        = { { 20, 50, 0 }, { 60, 50, 0 }, { 60, 50.2, 0 }, { 20, 50.2, 0 }, { 20, 50, 0 } };
    doc.AddEntity(kLineType, points.data(), 5, "");
    auto& entity = dynamic_cast<CDrawEntity&>(*doc.GetEntity(doc.GetNextEntityID() - 1));
    entity.SetFill("", 2);
    entity.SetFillColor(RGB(255, 0, 0), 0);
    entity.SetFillColor(RGB(0, 0, 255), 1);
    entity.SetGradientPoint(0.0f, -1.0f);
    Fill(entity);
    const QRect ink = canvas.InkBox();
    ASSERT_FALSE(ink.isNull());
    EXPECT_EQ(ink.height(), 1);
    EXPECT_EQ(canvas.image.pixel(40, ink.top()), kRed);
}

// A saw of 160 teeth: each row through the teeth crosses 320 edges, more
// than a fixed row of 100 crossings holds; every tooth is filled.
TEST_F(Effects, RowsOfManyCrossingsFillEveryRun)
{
    std::vector<CPoint3D> comb = { { 2, 10, 0 }, { 98, 10, 0 } };
    for (int tooth = 79; tooth >= 0; --tooth) {
        const double x = 2 + tooth * 1.2;
        comb.push_back({ x + 0.9, 90, 0 });
        comb.push_back({ x + 0.6, 20, 0 });
        comb.push_back({ x + 0.3, 90, 0 });
        comb.push_back({ x, 20, 0 });
    }
    comb.back() = { 2, 10, 0 };
    doc.AddEntity(kLineType, comb.data(), int(comb.size()), "");
    auto& entity = dynamic_cast<CDrawEntity&>(*doc.GetEntity(doc.GetNextEntityID() - 1));
    entity.SetFill("", 2);
    entity.SetFillColor(RGB(255, 0, 0), 0);
    entity.SetFillColor(RGB(255, 0, 0), 1);
    entity.SetGradientPoint(0.0f, -1.0f);
    // World x 1.2 apart is too fine for the canvas: look at the image of a
    // view that spreads it ten times.
    Canvas wide(1000, 100);
    view.forward = CMatrix4(
        10.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 100.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    view.inverse = CMatrix4(
        0.1, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 100.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    view.cached = view.forward;
    std::vector<CPoint3D> points = PointsOf(entity);
    FillEntityInterior(&wide.dc, &view, points, entity.GetPointCount(), kLineType, entity, 0);
    int inkedTeeth = 0;
    for (int tooth = 0; tooth < 80; ++tooth) {
        const int x = int(10 * (2 + tooth * 1.2 + 0.3));
        inkedTeeth += wide.image.pixel(x, 100 - 30) == kRed;
    }
    EXPECT_EQ(inkedTeeth, 80);
}

// The rows of a fill run down the world through a view whose y is turned
// over and up it through one whose y is not: the same outline given upside
// down to the second paints the same pixels, row by row and colour by
// colour, whatever the outline's vertices on rows and crossings.
TEST_F(Effects, RowsRunningUpOrDownTheWorldFillAlike)
{
    // A saw of teeth whose tips and notches lie on whole rows, and a lone
    // point touching a row from below.
    std::vector<CPoint3D> saw = { { 5, 10, 0 }, { 95, 10, 0 }, { 95, 60, 0 } };
    for (int tooth = 0; tooth < 9; ++tooth) {
        const double x = 95 - 10 * tooth;
        saw.push_back({ x - 5, 90.0 - 3 * (tooth % 3), 0 });
        saw.push_back({ x - 10, 60.0 + (tooth % 2) * 5.5, 0 });
    }
    saw.push_back({ 5, 40, 0 });
    saw.push_back({ 30, 50, 0 });
    saw.push_back({ 5, 30, 0 });
    saw.push_back({ 5, 10, 0 });
    std::vector<CPoint3D> upsideDown(saw);
    for (CPoint3D& p : upsideDown)
        p.y = 100 - p.y;
    {
        const float gradientY = -1.0f;
        auto fill = [&](const std::vector<CPoint3D>& outline, bool flipped) {
            TestViewPort port;
            if (flipped)
                port.FlipY(100);
            CDrawEntity entity;
            entity.SetTypeCode(BYTE(kLineType));
            entity.SetFill("", 2);
            entity.SetFillColor(RGB(255, 0, 0), 0);
            entity.SetFillColor(RGB(0, 0, 255), 1);
            entity.SetGradientPoint(0.0f, gradientY);
            Canvas picture(100, 100);
            std::vector<CPoint3D> points(outline);
            points.resize(points.size() + 2);
            FillEntityInterior(
                &picture.dc, &port, points, int(outline.size()), kLineType, entity, 0);
            return picture.image;
        };
        const QImage down = fill(saw, true);
        const QImage up = fill(upsideDown, false);
        int inked = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                inked += down.pixel(x, y) != kWhite;
        EXPECT_GT(inked, 3000);
        EXPECT_EQ(down, up);
    }
}

class Texture : public Effects {
protected:
    Texture()
    {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(QColor(0, 128, 0));
        picture.setPixel(0, 0, qRgb(255, 255, 0));
        picture.save(folder.filePath("GRASS.BMP"), "BMP");
        settings.textureFolder = (folder.path() + "/").toStdString().c_str();
        QImage secret(4, 4, QImage::Format_RGB32);
        secret.fill(Qt::black);
        QDir(folder.path()).mkdir("inner");
        secret.save(folder.filePath("inner/SECRET.BMP"), "BMP");
    }
    QTemporaryDir folder;
};

TEST_F(Texture, TheNamedPictureIsTiledInsideTheOutline)
{
    CDrawEntity& square = AddSquare(4);
    square.SetPatternName("GRASS.BMP");
    square.SetHatchScale(1.0f);
    EXPECT_EQ(Fill(square), 1);
    int yellow = 0;
    for (int y = 21; y < 60; ++y)
        for (int x = 21; x < 60; ++x)
            yellow += canvas.image.pixel(x, y) == 0xFFFFFF00u;
    EXPECT_GT(yellow, 40); // one in each 4 x 4 tile
    EXPECT_EQ(At(40, 60) == 0xFF008000u || At(40, 60) == 0xFFFFFF00u, true);
    EXPECT_EQ(At(10, 60), kWhite);
}

TEST_F(Texture, NamesThatLeaveTheFolderOrNameNothingPaintNothing)
{
    for (const char* name :
        { "inner/SECRET.BMP", "inner\\SECRET.BMP", "../GRASS.BMP", "", "MISSING.BMP" }) {
        SCOPED_TRACE(name);
        CDrawEntity& square = AddSquare(4);
        square.SetPatternName(name);
        EXPECT_EQ(Fill(square), 0);
        EXPECT_EQ(canvas.InkBox(), QRect());
    }
}

} // namespace
