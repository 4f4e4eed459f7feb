// Draw entities painted by type code into images: plain, dashed and wide
// lines, filled rings, circles, ellipse arcs and ready-made shapes.
#include "entities/draw_entity.h"

#include "../support/test_view_port.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "render/line_settings.h"
#include "render/render_view.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);

QRgb Rgb(COLORREF c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

class EntityPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        image.fill(Qt::white);
        dc.AttachImage(&image);
        CurrentLineSettings() = LineSettings {};
        ThickLineEndCaps() = kStartCap | kEndCap;
    }
    void TearDown() override { dc.DetachImage(); }

    CDrawEntity& Add(BYTE type, std::initializer_list<CPoint3D> points, COLORREF color = kBlack)
    {
        auto entity = std::make_unique<CDrawEntity>();
        std::vector<CPoint3D> list(points);
        entity->SetTypeCode(type);
        entity->ReplacePoints(list.data(), int(list.size()));
        entity->SetPointCount(short(list.size()));
        entity->SetColor(color);
        entity->SetWideLineFill(0);
        entities.push_back(std::move(entity));
        return *entities.back();
    }
    void DrawAll()
    {
        for (auto& entity : entities)
            entity->Draw(&dc, view.handle(), 0, 0);
    }
    QRgb At(int x, int y) const { return image.pixel(x, y); }
    bool Inked(int x, int y) const { return At(x, y) != kWhite; }
    // Compares with tests/data/entities/<name>.png; a missing reference is
    // written to the build directory for inspection and the test fails.
    void ExpectImage(const char* name)
    {
        const QString path = QString(TESSALY_TEST_DATA) + "/entities/" + name + ".png";
        const QImage expected(path);
        if (expected.isNull()) {
            image.save(QString(name) + ".png");
            ADD_FAILURE() << "no reference image " << path.toStdString();
            return;
        }
        EXPECT_EQ(expected.convertToFormat(QImage::Format_RGB32), image) << name;
    }

    QImage image { 96, 96, QImage::Format_RGB32 };
    CDC dc;
    TestViewPort view;
    std::vector<std::unique_ptr<CDrawEntity>> entities;
};

TEST_F(EntityPaintTest, LinesDashesAndCaps)
{
    Add(kLineType, { { 8, 8, 0 }, { 88, 8, 0 } });
    // Pattern 1 is a dash of 21 and a gap of 12; the first segment is 30 long,
    // so the gap runs 3 units into the second one.
    CDrawEntity& dashed = Add(kLineType, { { 8, 24, 0 }, { 38, 24, 0 }, { 38, 84, 0 } }, kBlue);
    dashed.SetLineType(1);
    dashed.SetLineScale(33.0f);
    CDrawEntity& wide = Add(kLineType, { { 56, 30, 0 }, { 56, 80, 0 } });
    wide.SetLineThickness(10.0f);
    DrawAll();
    CDrawEntity& startCapOnly = Add(kLineType, { { 76, 30, 0 }, { 76, 80, 0 } });
    startCapOnly.SetLineThickness(10.0f);
    ThickLineEndCaps() = kStartCap;
    startCapOnly.Draw(&dc, view.handle(), 0, 0);
    ThickLineEndCaps() = kStartCap | kEndCap;

    EXPECT_EQ(At(40, 8), Rgb(kBlack));
    EXPECT_EQ(At(20, 24), Rgb(kBlue));
    EXPECT_FALSE(Inked(32, 24)); // the gap
    EXPECT_FALSE(Inked(38, 26)); // still the gap after the vertex
    EXPECT_EQ(At(38, 30), Rgb(kBlue)); // the next dash
    EXPECT_TRUE(Inked(51, 55) && Inked(61, 55)); // both sides of the band
    EXPECT_FALSE(Inked(56, 55)); // outlined, not filled
    EXPECT_TRUE(Inked(56, 30) && Inked(56, 80)); // both caps
    EXPECT_TRUE(Inked(76, 30));
    EXPECT_FALSE(Inked(76, 80)); // no end cap with the start cap alone
    ExpectImage("lines");
}

// A connector and a dimension object draw their route as well as the head
// at its end: the route, then the two points whose distance is the head's
// size, as the Connector and Dimension commands store them.
TEST_F(EntityPaintTest, ConnectorAndDimensionObjectDrawTheirRoute)
{
    for (const BYTE type : { BYTE(kConnectorType), BYTE(kDimensionType) }) {
        SCOPED_TRACE(int(type));
        image.fill(Qt::white);
        entities.clear();
        CDrawEntity& routed = Add(type,
            { { 8, 80, 0 }, { 8, 40, 0 }, { 80, 40, 0 }, { 80, 40, 0 }, { 86, 40, 0 } }, kRed);
        routed.SetArrowheads(kNoArrowhead, 4);
        routed.SetArrowheadSize(6.0);
        DrawAll();
        EXPECT_EQ(At(8, 60), Rgb(kRed)) << "the first leg";
        EXPECT_EQ(At(40, 40), Rgb(kRed)) << "the second leg";
        EXPECT_EQ(At(78, 40), Rgb(kRed)) << "the head";
        EXPECT_EQ(At(40, 60), kWhite);
    }
}

// What is drawn again of a line with a head takes in the whole line, not
// only the head: both rectangles hold its two ends and the head.
TEST_F(EntityPaintTest, ScreenRectanglesOfALineWithAHeadHoldTheLine)
{
    CDrawEntity& line = Add(kLineType, { { 8, 8, 0 }, { 60, 8, 0 } });
    line.SetArrowheads(kNoArrowhead, 4);
    line.SetArrowheadSize(10.0);
    line.RecalcExtents(0, 0);
    for (const int extents : { 0, 1 }) {
        SCOPED_TRACE(extents);
        CRect rect(0, 0, 0, 0);
        line.GetScreenRect(&rect, view.handle(), extents);
        EXPECT_LE(rect.left, 8);
        EXPECT_GE(rect.right, 60);
        EXPECT_LE(rect.top, 8);
        EXPECT_GE(rect.bottom, 8);
    }
}

TEST_F(EntityPaintTest, DashesTurnSolidWhenThePatternIsTooSmall)
{
    CDrawEntity& dashed = Add(kLineType, { { 8, 24, 0 }, { 88, 24, 0 } });
    dashed.SetLineType(1);
    dashed.SetLineScale(33.0f);
    view.zoom = 0.1; // 5 / zoom = 50 exceeds the scale
    DrawAll();
    for (int x = 9; x < 88; ++x)
        ASSERT_TRUE(Inked(x, 24)) << x;
}

TEST_F(EntityPaintTest, WideClosedLineAsRingOrTwoOutlines)
{
    const std::initializer_list<CPoint3D> square
        = { { 20, 20, 0 }, { 76, 20, 0 }, { 76, 76, 0 }, { 20, 76, 0 }, { 20, 20, 0 } };
    for (int filled : { 1, 0 }) {
        SCOPED_TRACE(filled);
        image.fill(Qt::white);
        entities.clear();
        view.fillWideLine = filled;
        CDrawEntity& ring = Add(kLineType, square, kBlue);
        ring.SetLineThickness(8.0f);
        ring.SetFillKind(1);
        ring.SetFillColor(kRed, 0);
        DrawAll();
        EXPECT_EQ(At(48, 48), Rgb(kRed)); // the interior
        EXPECT_EQ(At(48, 20) == Rgb(kBlue), filled == 1); // middle of the band
        EXPECT_EQ(At(48, 16), Rgb(kBlue)); // outer edge
        EXPECT_FALSE(Inked(48, 8));
        if (filled)
            ExpectImage("ring");
    }
}

TEST_F(EntityPaintTest, CirclesAndEllipseArc)
{
    // Whole: one GDI ellipse filled in the fill colour.
    CDrawEntity& whole = Add(kCircleArcType, { { 26, 26, 0 }, { 46, 26, 0 }, { 46, 26, 0 } });
    whole.SetFillKind(1);
    whole.SetFillColor(kGreen, 0);
    // Dashed: drawn in segments.
    CDrawEntity& segments
        = Add(kCircleArcType, { { 70, 26, 0 }, { 88, 26, 0 }, { 88, 26, 0 } }, kBlue);
    segments.SetLineType(2);
    segments.SetLineScale(20.0f);
    // An elliptic arc counter-clockwise from the right end of its first axis
    // round to the top (world y grows downwards on this device).
    Add(kEllipseArcType,
        { { 48, 70, 0 }, { 88, 70, 0 }, { 48, 50, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 88, 70, 0 },
            { 48, 50, 0 } },
        kRed);
    DrawAll();

    EXPECT_EQ(At(26, 26), Rgb(kGreen));
    EXPECT_EQ(At(46, 26), Rgb(kBlack));
    EXPECT_EQ(At(6, 26), Rgb(kBlack));
    int inked = 0, blank = 0;
    for (int i = 0; i < 72; ++i) {
        const double a = i * 3.14159265358979 / 36;
        const bool on = Inked(
            int(std::lround(70 + 18 * std::cos(a))), int(std::lround(26 + 18 * std::sin(a))));
        (on ? inked : blank)++;
    }
    EXPECT_GT(inked, 20);
    EXPECT_GT(blank, 5);
    EXPECT_EQ(At(68, 26), kWhite);
    EXPECT_TRUE(Inked(88, 70) && Inked(8, 70) && Inked(48, 90));
    EXPECT_FALSE(Inked(76, 56)); // the quarter it leaves out
    ExpectImage("circles");
}

TEST_F(EntityPaintTest, EllipseArcStoresItsEndsOnTheEllipse)
{
    // Axis 40 along x, ratio 0.5; the ends lie off the ellipse as stored.
    CDrawEntity& arc = Add(kEllipseArcType,
        { { 48, 48, 0 }, { 78, 58, 0 }, { 38, 78, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 88, 48, 0 },
            { 48, 68, 0 } });
    DrawAll();
    std::vector<CPoint3D> points(7);
    arc.GetPoints(points.data(), 7, 0);
    for (int i : { 1, 2 }) {
        const double x = (points[i].x - 48) / 40, y = (points[i].y - 48) / 20;
        EXPECT_NEAR(x * x + y * y, 1.0, 1e-9) << i;
    }
    EXPECT_GT(points[1].x, 48.0);
    EXPECT_LT(points[2].x, 48.0);
}

TEST_F(EntityPaintTest, ThickCircleIsADiscWhenWideLinesAreFilled)
{
    view.fillWideLine = 1;
    CDrawEntity& disc = Add(kCircleArcType, { { 48, 48, 0 }, { 58, 48, 0 }, { 58, 48, 0 } }, kBlue);
    disc.SetLineThickness(24.0f);
    DrawAll();
    // Radius 10 + 12: filled from the centre to 22 units out.
    EXPECT_EQ(At(48, 48), Rgb(kBlue));
    EXPECT_EQ(At(68, 48), Rgb(kBlue));
    EXPECT_EQ(At(48, 29), Rgb(kBlue));
    EXPECT_FALSE(Inked(72, 48));
}

TEST_F(EntityPaintTest, Shapes)
{
    // Round box with a rounding point 6 units in from its first corner.
    CDrawEntity& box = Add(
        39, { { 8, 8, 0 }, { 40, 8, 0 }, { 40, 40, 0 }, { 8, 40, 0 }, { 8, 8, 0 }, { 15, 15, 0 } });
    box.SetFillKind(1);
    box.SetFillColor(kGreen, 0);
    // Heart: one closed Bezier chain.
    CDrawEntity& heart = Add(kHeartType,
        { { 68, 24, 0 }, { 68, 8, 0 }, { 88, 8, 0 }, { 88, 24, 0 }, { 88, 32, 0 }, { 76, 40, 0 },
            { 68, 44, 0 }, { 60, 40, 0 }, { 48, 32, 0 }, { 48, 24, 0 }, { 48, 8, 0 }, { 68, 8, 0 },
            { 68, 24, 0 } },
        kRed);
    heart.SetFillKind(1);
    heart.SetFillColor(kRed, 0);
    // Moon: inner arc point, horn tips 1 and 3, outer arc point 2.
    Add(kMoonType, { { 40, 70, 0 }, { 48, 88, 0 }, { 20, 70, 0 }, { 48, 52, 0 } }, kBlue);
    DrawAll();

    EXPECT_EQ(At(24, 24), Rgb(kGreen));
    EXPECT_FALSE(Inked(9, 9)); // the rounded corner
    EXPECT_EQ(At(24, 8), Rgb(kBlack));
    EXPECT_EQ(At(68, 30), Rgb(kRed));
    EXPECT_FALSE(Inked(50, 42));
    EXPECT_TRUE(Inked(20, 70) || Inked(21, 70)); // the moon's outer arc
    EXPECT_FALSE(Inked(44, 70)); // its hollow
    ExpectImage("shapes");
}

TEST_F(EntityPaintTest, ClockFace)
{
    // Centre, rim point, then two five-point hands.
    CDrawEntity& clock = Add(kClockType,
        { { 52, 52, 0 }, { 84, 52, 0 }, { 0, 0, 0 }, { 50, 52, 0 }, { 54, 52, 0 }, { 54, 30, 0 },
            { 50, 30, 0 }, { 50, 52, 0 }, { 52, 50, 0 }, { 52, 54, 0 }, { 68, 54, 0 },
            { 68, 50, 0 }, { 52, 50, 0 } });
    clock.SetFillKind(1);
    clock.SetFillColor(kGreen, 0);
    DrawAll();
    EXPECT_EQ(At(40, 40), Rgb(kGreen)); // the disc
    EXPECT_EQ(At(52, 36), Rgb(kBlack)); // a hand
    EXPECT_EQ(At(62, 52), Rgb(kBlack)); // the other
    // The hour marks are 16 units wide whatever the radius: at 3 o'clock
    // from 76 to 92.
    EXPECT_EQ(At(77, 52), Rgb(kBlack));
    EXPECT_EQ(At(91, 52), Rgb(kBlack));
    EXPECT_FALSE(Inked(93, 52));
    EXPECT_EQ(At(52, 20), Rgb(kBlack)); // 12 o'clock on this device
    ExpectImage("clock");
}

TEST_F(EntityPaintTest, ClosedLineWithoutOutlineShowsOnlyItsFill)
{
    CDrawEntity& patch = Add(
        1, { { 20, 20, 0 }, { 76, 20, 0 }, { 76, 76, 0 }, { 20, 76, 0 }, { 20, 20, 0 } }, kBlue);
    patch.SetFillKind(1);
    patch.SetFillColor(kRed, 0);
    patch.SetLineType(99);
    DrawAll();
    EXPECT_EQ(At(48, 48), Rgb(kRed));
    EXPECT_NE(At(48, 20), Rgb(kBlue));
    patch.SetLineType(0);
    DrawAll();
    EXPECT_EQ(At(48, 20), Rgb(kBlue));
    EXPECT_EQ(At(48, 48), Rgb(kRed));
}

TEST_F(EntityPaintTest, OutlineDrawsInTheRubberBandColourAndRestores)
{
    CDrawEntity& line = Add(kLineType, { { 8, 48, 0 }, { 88, 48, 0 } }, kRed);
    line.SetLineThickness(6.0f);
    line.SetLineType(3);
    line.SetFillKind(1);
    line.DrawOutline(&dc, view.handle(), 0);
    EXPECT_EQ(At(48, 48), Rgb(RGB(0, 0, 255))); // thin and solid
    EXPECT_FALSE(Inked(48, 45));
    EXPECT_EQ(line.GetColor(), kRed);
    EXPECT_EQ(line.GetLineThickness(), 6.0f);
    EXPECT_EQ(line.GetLineType(), 3);
    EXPECT_EQ(line.GetFillKind(), 1);
}

TEST(EntityPaintColors, ContrastOfAFaceFill)
{
    EXPECT_EQ(ContrastColor(RGB(48, 32, 16)), 0x02000000u | RGB(207, 239, 223));
}

} // namespace

// A closed New Bezier Curve of thin solid line fills its interior by rows in
// its first fill colour, whatever its fill kind: a hatched one is no hatch
// here.
TEST_F(EntityPaintTest, NewBezierCurveFillsItsRowsInTheFirstFillColour)
{
    CDrawEntity& solid = Add(kNewBezierType,
        { { 6, 40, 0 }, { 6, 4, 0 }, { 44, 4, 0 }, { 44, 40, 0 }, { 44, 52, 0 }, { 6, 52, 0 },
            { 6, 40, 0 } });
    solid.SetFillKind(1);
    solid.SetFillColor(kGreen, 0);
    CDrawEntity& hatched = Add(kNewBezierType,
        { { 70, 50, 0 }, { 50, 70, 0 }, { 60, 92, 0 }, { 72, 86, 0 }, { 84, 80, 0 }, { 92, 64, 0 },
            { 70, 50, 0 } },
        kBlue);
    hatched.SetFill("WIN_CROSS", 3);
    hatched.SetFillColor(kRed, 0);
    DrawAll();

    EXPECT_EQ(At(25, 20), Rgb(kGreen));
    EXPECT_EQ(At(25, 40), Rgb(kGreen));
    EXPECT_EQ(At(70, 60), Rgb(kRed));
    EXPECT_EQ(At(72, 76), Rgb(kRed));
    EXPECT_FALSE(Inked(88, 90));
    ExpectImage("new_bezier_curve_fills");
}

namespace {

// Lines of a few points are measured and drawn from copies on the stack and
// a lone segment without the polyline's run buffer; a line of more points
// takes the general way. The same line padded with repeats of its last
// point (which add no pixel and no extent) must come out alike both ways.
struct ShortLineCase {
    const char* name;
    std::vector<CPoint3D> points;
    double scale; // the view's world-to-device scale
    int rop2;
    bool shows = true; // a line of no length leaves out its only pixel
};

void PrintTo(const ShortLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShortLinePaths : public EntityPaintTest,
                       public ::testing::WithParamInterface<ShortLineCase> { };

TEST_P(ShortLinePaths, DrawAndMeasureAsTheGeneralPath)
{
    const ShortLineCase& c = GetParam();
    view.forward.SetScale(c.scale, c.scale, 1.0);
    dc.SetROP2(c.rop2);
    QImage noise(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) & 0xFF, (x * 5 + y * 91) & 0xFF, 120));

    auto draw = [&](const std::vector<CPoint3D>& points, CRect& rect) {
        image = noise;
        dc.AttachImage(&image);
        auto entity = std::make_unique<CDrawEntity>();
        entity->SetTypeCode(kLineType);
        entity->ReplacePoints(points.data(), int(points.size()));
        entity->SetPointCount(short(points.size()));
        entity->SetColor(kBlue);
        entity->Draw(&dc, view.handle(), 0, 0);
        entity->GetScreenRect(&rect, view.handle(), 0);
        dc.DetachImage();
        return image.copy();
    };
    CRect shortRect, longRect;
    const QImage viaShort = draw(c.points, shortRect);
    std::vector<CPoint3D> padded = c.points;
    while (padded.size() < 12)
        padded.push_back(c.points.back());
    const QImage viaGeneral = draw(padded, longRect);
    dc.AttachImage(&image);

    EXPECT_EQ(viaShort, viaGeneral);
    EXPECT_EQ(viaShort != noise, c.shows);
    EXPECT_EQ(shortRect, longRect);
}

INSTANTIATE_TEST_SUITE_P(Lines, ShortLinePaths,
    ::testing::Values(ShortLineCase { "Shallow", { { 4, 10, 0 }, { 90, 31, 0 } }, 1.0, R2_COPYPEN },
        ShortLineCase { "SteepBack", { { 60, 94, 0 }, { 51, 2, 0 } }, 1.0, R2_COPYPEN },
        ShortLineCase { "Scaled", { { 3.3, 7.1, 0 }, { 41.7, 29.45, 0 } }, 2.13, R2_COPYPEN },
        ShortLineCase { "ZeroLength", { { 30, 30, 0 }, { 30, 30, 0 } }, 1.0, R2_COPYPEN, false },
        ShortLineCase { "AcrossTheEdge", { { -40, 20, 0 }, { 50, 130, 0 } }, 1.0, R2_COPYPEN },
        ShortLineCase { "FarBeyond", { { -1e9, -399999960, 0 }, { 2e9, 800000040, 0 } }, 1.0, R2_COPYPEN },
        ShortLineCase { "Xor", { { 5, 80, 0 }, { 88, 6, 0 } }, 1.0, R2_XORPEN },
        ShortLineCase { "EightPointZigzag",
            { { 4, 4, 0 }, { 90, 12, 0 }, { 8, 22, 0 }, { 86, 34, 0 }, { 6, 48, 0 },
                { 92, 60, 0 }, { 10, 74, 0 }, { 70, 92, 0 } },
            1.0, R2_COPYPEN },
        ShortLineCase { "ZigzagXor", { { 4, 90, 0 }, { 50, 4, 0 }, { 92, 90, 0 } }, 1.0, R2_XORPEN }),
    [](const ::testing::TestParamInfo<ShortLineCase>& info) { return std::string(info.param.name); });

} // namespace
