// Angular, arc-length and coordinate dimensions: the texts their layouts
// compose, where their text goes, and what a stored one shows after it has
// been saved and read again.
#include "dimension/kd_dim.h"

#include "entities/explode_primitives.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "render/dimension_previews.h"

#include <QTemporaryDir>

#include "../text/text_test_support.h"
#include "dim_test_support.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using dim_test::DimTest;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

CPoint3D Polar(double radius, double degrees)
{
    return CPoint3D(radius * std::cos(degrees * kDegree), radius * std::sin(degrees * kDegree), 0);
}

class DimKindTest : public DimTest {
protected:
    DimKindTest()
    {
        doc.SetDrawingUnit(1.0);
        app->SetDimTextSize(2.0);
        doc.AddView(&view);
    }
    ~DimKindTest() override { doc.RemoveView(&view); }
};

// ---- Angular ----

struct AngleCase {
    const char* name;
    double from, to;
    int format;
    int precision;
    const char* text;
};

void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimAngleTextTest : public DimKindTest, public ::testing::WithParamInterface<AngleCase> { };

TEST_P(DimAngleTextTest, ShowsTheCounterClockwiseSweep)
{
    const AngleCase& c = GetParam();
    doc.SetCurrentCommand(kDimAngularCommand);
    app->SetDimATextFormat(c.format);
    app->SetDimATextPrecision(c.precision);
    CKdDim dim(&doc, &view, "", nullptr);
    std::vector<CPoint3D> points { CPoint3D(), Polar(10, c.from), Polar(10, c.to) };
    points.resize(12);
    ASSERT_EQ(dim.PreviewAngular(nullptr, points.data(), 3, FALSE), 1);
    EXPECT_STREQ(dim.m_szText, c.text);
}

INSTANTIATE_TEST_SUITE_P(Formats, DimAngleTextTest,
    ::testing::Values(AngleCase { "TenToEighty", 10, 80, 0, 1, "70.0\xC2\xB0" },
        AngleCase { "EightyToTenIsReflex", 80, 10, 0, 1, "290.0\xC2\xB0" },
        AngleCase { "Grads", 10, 80, 1, 1, "77.8g" },
        AngleCase { "Radians", 10, 80, 2, 3, "1.222rad" },
        AngleCase { "DegreesMinutesSeconds", 10, 22.5, 3, 0,
            "12\xC2\xB0"
            "30'00\"" },
        AngleCase { "PrecisionMinusOneRoundsToTens", 10, 86, 0, -1, "80\xC2\xB0" }),
    [](const ::testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

TEST_F(DimKindTest, CoincidentRaysAndShortRaysAreRefused)
{
    doc.SetCurrentCommand(kDimAngularCommand);
    CKdDim dim(&doc, &view, "", nullptr);
    std::vector<CPoint3D> same { CPoint3D(), Polar(10, 30), Polar(20, 30) };
    same.resize(12);
    EXPECT_EQ(dim.PreviewAngular(nullptr, same.data(), 3, FALSE), 0);
    std::vector<CPoint3D> shortRay { CPoint3D(), Polar(0.5, 30), Polar(20, 60) };
    shortRay.resize(12);
    EXPECT_EQ(dim.PreviewAngular(nullptr, shortRay.data(), 3, FALSE), 0);
}

// A hand-edited profile may hold orientations above 3: they lay out as the
// value modulo 4, and the style records what was used.
struct TurnCase {
    const char* name;
    int orientation;
    int as;
};

void PrintTo(const TurnCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimAngleTurnTest : public DimKindTest, public ::testing::WithParamInterface<TurnCase> { };

TEST_P(DimAngleTurnTest, OrientationAboveThreeLaysOutModuloFour)
{
    doc.SetCurrentCommand(kDimAngularCommand);
    const auto layout = [this](int orientation, int* align, int* stored) {
        app->SetDimATextOrientation(orientation);
        CKdDim dim(&doc, &view, "", nullptr);
        std::vector<CPoint3D> points { CPoint3D(), Polar(10, 80), Polar(10, 10), Polar(15, 45) };
        points.resize(12);
        EXPECT_EQ(dim.PreviewAngular(nullptr, points.data(), 4, FALSE), 1);
        *align = dim.m_nTextAlign;
        *stored = dim.m_nTextOrientation;
        return std::vector<CPoint3D>(points.begin() + 7, points.begin() + 9);
    };
    int align = -1, stored = -1, expectedAlign = -2, expectedStored = -2;
    const std::vector<CPoint3D> text = layout(GetParam().orientation, &align, &stored);
    const std::vector<CPoint3D> expected = layout(GetParam().as, &expectedAlign, &expectedStored);
    EXPECT_EQ(stored, GetParam().as);
    EXPECT_EQ(align, expectedAlign);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(text[std::size_t(i)].x, expected[std::size_t(i)].x);
        EXPECT_DOUBLE_EQ(text[std::size_t(i)].y, expected[std::size_t(i)].y);
    }
    EXPECT_GT(std::hypot(text[1].x - text[0].x, text[1].y - text[0].y), 1.9);
}

INSTANTIATE_TEST_SUITE_P(Orientations, DimAngleTurnTest,
    ::testing::Values(TurnCase { "FourIsNormal", 4, 0 }, TurnCase { "FiveIsHorizontal", 5, 1 },
        TurnCase { "SixIsTurnedNormal", 6, 2 }, TurnCase { "ElevenIsTurnedHorizontal", 11, 3 }),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

TEST_F(DimKindTest, HorizontalTextOnAReflexAngleSitsInsideTheArcLeftAligned)
{
    // Bisector at 225 degrees, location 0: base half a height in from M.
    doc.SetCurrentCommand(kDimAngularCommand);
    app->SetDimATextOrientation(1);
    app->SetDimATextLocation(0);
    CKdDim dim(&doc, &view, "", nullptr);
    std::vector<CPoint3D> points { CPoint3D(), Polar(10, 80), Polar(10, 10) };
    points.resize(12);
    ASSERT_EQ(dim.PreviewAngular(nullptr, points.data(), 3, FALSE), 1);
    const CPoint3D expected = Polar(10 - 1, 225);
    EXPECT_NEAR(points[7].x, expected.x, 1e-6);
    EXPECT_NEAR(points[7].y, expected.y, 1e-6);
    EXPECT_NEAR(points[8].y - points[7].y, 2, 1e-9);
    EXPECT_EQ(dim.m_nTextAlign, 0);
}

// Fixed-length extension lines with the text point near the base radius
// put the arc (gap + length) beyond or within it: 10 + 6 or 10 - 6.
TEST_F(DimKindTest, FixedLengthLinesPutTheArcOneReachFromTheBaseRadius)
{
    doc.SetCurrentCommand(kDimAngularCommand);
    app->SetDimExtType(2);
    for (const auto& [text, radius] : { std::pair { 12.0, 16.0 }, std::pair { 8.0, 4.0 } }) {
        CKdDim dim(&doc, &view, "", nullptr);
        std::vector<CPoint3D> points { CPoint3D(), Polar(10, 10), Polar(10, 80), Polar(text, 45) };
        points.resize(12);
        ASSERT_EQ(dim.PreviewAngular(nullptr, points.data(), 4, FALSE), 1);
        EXPECT_NEAR(std::hypot(points[1].x, points[1].y), radius, 1e-9) << text;
        EXPECT_NEAR(std::hypot(points[2].x, points[2].y), radius, 1e-9) << text;
    }
}

TEST_F(DimKindTest, StoredAngularExplodesIntoArcLinesArrowsAndText)
{
    doc.SetCurrentCommand(kDimAngularCommand);
    CKdDim dim(&doc, &view, "", nullptr);
    dim.m_attr.SetTypeCode(74);
    std::vector<CPoint3D> points { CPoint3D(), Polar(10, 10), Polar(10, 80), Polar(15, 45) };
    points.resize(12);
    int count = 4;
    const int id = doc.GetNextEntityID();
    ASSERT_EQ(dim.CreateAngular(nullptr, points.data(), &count), 1);
    ASSERT_EQ(doc.GetEntity(id)->GetTypeCode(), 74);
    ASSERT_EQ(doc.GetEntity(id)->GetPointCount(), 9);
    const int first = doc.GetNextEntityID();
    ExplodeToPrimitives(std::string { char(74) }.c_str(), 0, &doc);
    std::vector<int> types;
    for (int made = first; made < doc.GetNextEntityID(); ++made)
        types.push_back(doc.GetEntity(made)->GetTypeCode());
    EXPECT_EQ(types, (std::vector<int> { 16, 1, 1, 24, 24, 3 }));
}

// ---- Arc length ----

class DimArcTest : public DimKindTest {
protected:
    DimArcTest()
    {
        view.document = &doc;
        doc.SetCurrentCommand(kDimArcCommand);
    }
    int AddArc(double sweepDegrees)
    {
        CPoint3D arc[3] = { CPoint3D(), Polar(10, 0), Polar(10, sweepDegrees) };
        const int id = doc.GetNextEntityID();
        doc.AddEntity(kCircleArcType, arc, 3, "");
        return id;
    }
    int Layout(const CPoint3D& pick, const CPoint3D& text, CKdDim& dim)
    {
        std::vector<CPoint3D> points { pick, text };
        points.resize(12);
        return dim.PreviewArcLength(nullptr, points.data(), 2, FALSE);
    }
};

TEST_F(DimArcTest, AQuarterCircleOfRadiusTenMeasuresPiTimesFive)
{
    AddArc(90);
    CKdDim dim(&doc, &view, "", nullptr);
    ASSERT_EQ(Layout(Polar(10, 45), CPoint3D(20, 20, 0), dim), 1);
    EXPECT_STREQ(dim.m_szText, "15.708");
}

// Three quarters of a circle: the text stands on the bisector of the arc,
// across the centre from the chord's middle.
TEST_F(DimArcTest, AnArcOverHalfATurnHasItsTextOnTheFarSide)
{
    AddArc(270);
    CKdDim dim(&doc, &view, "", nullptr);
    std::vector<CPoint3D> points { Polar(10, 0), CPoint3D(12, -12, 0) };
    points.resize(12);
    ASSERT_EQ(dim.PreviewArcLength(nullptr, points.data(), 2, FALSE), 1);
    EXPECT_LT(points[9].x, 0);
    EXPECT_GT(points[9].y, 0);
    EXPECT_NEAR(points[9].x, -points[9].y, 1e-9);
    EXPECT_STREQ(dim.m_szText, "47.124");
}

TEST_F(DimArcTest, AHalfDegreeArcOrALineGivesNothing)
{
    AddArc(0.5);
    CKdDim dim(&doc, &view, "", nullptr);
    EXPECT_EQ(Layout(Polar(10, 0.25), Polar(20, 0.25), dim), 0);
    CPoint3D line[2] = { CPoint3D(50, 50, 0), CPoint3D(80, 50, 0) };
    doc.AddEntity(kLineType, line, 2, "");
    EXPECT_EQ(Layout(CPoint3D(60, 50, 0), CPoint3D(60, 70, 0), dim), 0);
}

TEST_F(DimArcTest, StoredArcLengthKeepsItsValueWhenDrawnAgain)
{
    AddArc(90);
    CKdDim dim(&doc, &view, "", nullptr);
    dim.m_attr.SetTypeCode(77);
    std::vector<CPoint3D> points { Polar(10, 45), CPoint3D(20, 20, 0) };
    points.resize(12);
    int count = 2;
    const int id = doc.GetNextEntityID();
    ASSERT_EQ(dim.CreateArcLength(nullptr, points.data(), &count), 1);
    ASSERT_EQ(count, 11);
    ASSERT_EQ(doc.GetEntity(id)->GetTypeCode(), 77);
    const int first = doc.GetNextEntityID();
    ExplodeToPrimitives(std::string { char(77) }.c_str(), 0, &doc);
    const int text = doc.GetNextEntityID() - 1;
    ASSERT_GT(text, first);
    auto* label = dynamic_cast<CDrawEntity*>(doc.GetEntity(text));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->GetText().GetString()).substr(0, 7), "15.708\x14");
}

// ---- Coordinate ----

class DimCoordinateTest : public DimKindTest {
protected:
    DimCoordinateTest() { doc.SetCurrentCommand(kDimCoordinateCommand); }
};

struct LeaderCase {
    const char* name;
    CPoint3D reference, measured, text;
    bool horizontal;
    const char* label;
};

void PrintTo(const LeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimLeaderTest : public DimCoordinateTest,
                      public ::testing::WithParamInterface<LeaderCase> { };

TEST_P(DimLeaderTest, LabelsTheSignedOffsetAlongTheLeader)
{
    const LeaderCase& c = GetParam();
    text_test::Canvas canvas(200, 200);
    CKdDim dim(&doc, &view, "", nullptr);
    std::vector<CPoint3D> points { c.reference, c.measured, c.text };
    points.resize(12);
    ASSERT_EQ(dim.LayoutCoordinate(&canvas.dc, points.data(), 3, TRUE), 1);
    EXPECT_STREQ(dim.m_szText, c.label);
    EXPECT_EQ(dim.m_bHorizontalLeader, c.horizontal ? 1 : 0);
    EXPECT_GT(canvas.Ink(), 0);
}

INSTANTIATE_TEST_SUITE_P(Leaders, DimLeaderTest,
    ::testing::Values(LeaderCase { "StraightAboveLeftOfTheReference", CPoint3D(50, 50, 0),
                          CPoint3D(20, 30, 0), CPoint3D(20, 60, 0), false, "-30.000" },
        LeaderCase { "DiagonalIsVertical", CPoint3D(50, 50, 0), CPoint3D(20, 30, 0),
            CPoint3D(30, 40, 0), false, "-30.000" },
        LeaderCase { "BesideIsHorizontal", CPoint3D(50, 50, 0), CPoint3D(20, 30, 0),
            CPoint3D(60, 33, 0), true, "-20.000" }),
    [](const ::testing::TestParamInfo<LeaderCase>& info) { return std::string(info.param.name); });

// With no gap a horizontal leader starts on the measured point's vertical;
// the style says it is horizontal, so the label survives saving.
TEST_F(DimCoordinateTest, AHorizontalLeaderWithoutGapKeepsItsLabelAfterReopening)
{
    ASSERT_TRUE(doc.OnNewDocument());
    app->SetDimExtGap(0.0);
    CKdDim dim(&doc, &view, "", nullptr);
    dim.m_attr.SetTypeCode(81);
    std::vector<CPoint3D> points { CPoint3D(50, 50, 0), CPoint3D(20, 30, 0), CPoint3D(60, 33, 0) };
    points.resize(12);
    int count = 3;
    ASSERT_EQ(dim.CreateCoordinate(nullptr, points.data(), &count), 1);
    ASSERT_EQ(count, 6);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/coordinate.tsy").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    CKrdDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path.c_str()));
    int id = 0;
    for (int candidate = 1; candidate < reopened.GetNextEntityID(); ++candidate)
        if (CEntity* e = reopened.GetEntity(candidate); e && e->GetTypeCode() == 81)
            id = candidate;
    ASSERT_NE(id, 0);
    std::vector<CPoint3D> stored(6);
    reopened.GetEntityPointRange(id, 0, stored.data(), 6);
    EXPECT_EQ(stored[0].x, stored[3].x); // what drawing alone could not tell
    const int first = reopened.GetNextEntityID();
    ExplodeToPrimitives(std::string { char(81) }.c_str(), 0, &reopened);
    ASSERT_EQ(reopened.GetNextEntityID(), first + 2);
    EXPECT_EQ(reopened.GetEntity(first)->GetTypeCode(), 1);
    auto* label = dynamic_cast<CDrawEntity*>(reopened.GetEntity(first + 1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->GetText().GetString()).substr(0, 8), "-20.000\x14");
}

// A style written before the leader was recorded still reads its leader
// from the points.
TEST_F(DimCoordinateTest, AStyleWithoutTheLeaderCodeTellsItFromThePoints)
{
    CKdDim dim(&doc, &view, "", nullptr);
    dim.m_bHorizontalLeader = 0;
    const CString style = dim.FormatStyle(kDimCoordinateKind);
    CKdDim drawer(&doc, &view, style, nullptr);
    drawer.m_bEmit = 1;
    // A leader starting off the measured point's vertical is horizontal.
    CPoint3D points[6] = { CPoint3D(22, 30, 0), CPoint3D(60, 30, 0), CPoint3D(50, 50, 0),
        CPoint3D(20, 30, 0), CPoint3D(61, 29, 0), CPoint3D(61, 31, 0) };
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(drawer.DrawCoordinate(nullptr, points, 6), 1);
    auto* label = dynamic_cast<CDrawEntity*>(doc.GetEntity(first + 1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->GetText().GetString()).substr(0, 8), "-20.000\x14");
}


// ---- Rebuilt after a point moved ----

struct Expected {
    int index;
    double x, y;
};

void ExpectPointsAt(const std::vector<CPoint3D>& p, const std::vector<Expected>& expected)
{
    for (const Expected& e : expected) {
        ASSERT_LT(std::size_t(e.index), p.size());
        EXPECT_NEAR(p[std::size_t(e.index)].x, e.x, 1e-9) << "point " << e.index;
        EXPECT_NEAR(p[std::size_t(e.index)].y, e.y, 1e-9) << "point " << e.index;
    }
}

// An angular dimension about the origin of the rays at 10 and 80 degrees,
// its arc at radius 15: extension lines from radius 11 to 16 (gap and
// overshoot of 1 at text height 2), the text point at radius 16 on the
// bisector.
class DimAngleMoveTest : public DimKindTest {
protected:
    DimAngleMoveTest()
    {
        app->SetDimExtType(1);
        app->SetDimExtGap(0.5);
        app->SetDimExtOvershoot(0.5);
        doc.SetCurrentCommand(kDimAngularCommand);
        CKdDim dim(&doc, &view, "", nullptr);
        dim.m_attr.SetTypeCode(74);
        std::vector<CPoint3D> points { CPoint3D(), Polar(10, 10), Polar(10, 80), Polar(15, 45) };
        points.resize(12);
        int count = 4;
        id = doc.GetNextEntityID();
        EXPECT_EQ(dim.CreateAngular(nullptr, points.data(), &count), 1);
        stored = PointsOf(id);
        style = dynamic_cast<CDrawEntity*>(doc.GetEntity(id))->GetText().GetString();
    }
    int Move(const CPoint3D& from, const CPoint3D& to, std::vector<CPoint3D>* points,
        std::string* text = nullptr)
    {
        CKdDim dim(&doc, &view, style.c_str(), dynamic_cast<CDrawEntity*>(doc.GetEntity(id)));
        *points = stored;
        int count = int(stored.size());
        const int done = dim.RegenerateAngular(nullptr, points->data(), from.x, from.y, to, FALSE,
            &count);
        if (text)
            *text = dim.m_szText;
        return done;
    }
    int id = 0;
    std::vector<CPoint3D> stored;
    std::string style;
};

struct AngleMoveCase {
    const char* name;
    int from; // a stored point, or -1 for a place matching none
    CPoint3D to;
    double outward; // when not 0: `to` is the stored point moved this far from the centre
    int result;
    std::vector<Expected> expected;
};

void PrintTo(const AngleMoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimAngleMoveCaseTest : public DimAngleMoveTest,
                             public ::testing::WithParamInterface<AngleMoveCase> { };

TEST_P(DimAngleMoveCaseTest, RebuildsTheStoredPoints)
{
    const AngleMoveCase& c = GetParam();
    ASSERT_EQ(stored.size(), 9u);
    ExpectPointsAt(stored, { { 1, 14.772116295183, 2.604722665004 }, { 3, 10.832885283134, 1.910129954336 } });
    const CPoint3D from = c.from < 0 ? CPoint3D(100, 100, 0) : stored[std::size_t(c.from)];
    CPoint3D to = c.to;
    if (c.outward != 0.0) {
        const double r = std::hypot(from.x, from.y);
        to = CPoint3D(from.x * (r + c.outward) / r, from.y * (r + c.outward) / r, 0);
    }
    std::vector<CPoint3D> points;
    ASSERT_EQ(Move(from, to, &points), c.result);
    ExpectPointsAt(points, c.expected);
}

// Expected places worked out with numpy (polar points rounded to 1e-12).
INSTANTIATE_TEST_SUITE_P(Moves, DimAngleMoveCaseTest,
    ::testing::Values(
        // Arc end 1 dragged to twice its distance on the ray at 30 degrees:
        // on that ray at the old radius 15, its extension line turned along.
        AngleMoveCase { "ArcEndOntoAnotherRay", 1, Polar(30, 30), 0.0, 1,
            { { 1, 12.990381056767, 7.5 }, { 3, 9.526279441629, 5.5 },
                { 4, 13.856406460551, 8.0 }, { 2, 2.604722665004, 14.772116295183 },
                { 5, 1.910129954336, 10.832885283134 } } },
        // The first end of extension line 1 dragged 2 towards the centre:
        // both lines begin 2 nearer (radius 9); their outer ends stay.
        AngleMoveCase { "ExtensionStartTwoFurther", 3, Polar(9, 10), 0.0, 1,
            { { 3, 8.86326977711, 1.562833599002 }, { 5, 1.562833599002, 8.86326977711 },
                { 4, 15.756924048195, 2.778370842671 }, { 6, 2.778370842671, 15.756924048195 } } },
        // The text point moved 3 outward: the arc goes to radius 18, the
        // extension lines stay.
        AngleMoveCase { "TextThreeOutward", 7, CPoint3D(), 3.0, 1,
            { { 1, 17.72653955422, 3.125667198005 }, { 2, 3.125667198005, 17.72653955422 },
                { 3, 10.832885283134, 1.910129954336 }, { 6, 2.778370842671, 15.756924048195 } } },
        // The centre moved to (5, 0): the arc ends on the rays from the new
        // centre through their old places at the old radius, the extension
        // ends at their old distances (4 in, 1 out).
        AngleMoveCase { "CentreMoved", 0, CPoint3D(5, 0, 0), 0.0, 1,
            { { 0, 5, 0 }, { 1, 19.493957888563, 3.863312662024 },
                { 3, 15.628902451613, 2.833095952151 }, { 4, 20.460221747801, 4.120866839492 },
                { 2, 2.599128912637, 14.806613995842 }, { 6, 2.439070840146, 15.793721595565 } } },
        AngleMoveCase { "NoMatchMovesTheCentre", -1, CPoint3D(5, 0, 0), 0.0, 1,
            { { 0, 5, 0 }, { 1, 19.493957888563, 3.863312662024 } } },
        // Arc end 2 dragged onto the first ray: no angle left.
        AngleMoveCase { "ArcEndOntoTheOtherRayRefused", 2, Polar(20, 10), 0.0, 0, {} },
        // Arc end 1 dragged onto the centre: no ray to put it on.
        AngleMoveCase { "ArcEndOntoTheCentreRefused", 1, CPoint3D(), 0.0, 0, {} }),
    [](const ::testing::TestParamInfo<AngleMoveCase>& info) { return std::string(info.param.name); });

TEST_F(DimAngleMoveTest, TheRebuiltTextShowsTheNewSweep)
{
    std::vector<CPoint3D> points;
    std::string text;
    ASSERT_EQ(Move(stored[1], Polar(30, 30), &points, &text), 1);
    std::string before;
    ASSERT_EQ(Move(stored[6], stored[6], &points, &before), 1);
    EXPECT_NE(text, before);
    EXPECT_EQ(text.substr(0, 2), "50");
    EXPECT_EQ(before.substr(0, 2), "70");
}

// Ink within a pixel of world point `at` on a canvas viewed at zoom 10.
bool InkedNear(const text_test::Canvas& canvas, const CPoint3D& at)
{
    const int x = int(std::lround(at.x * 10)), y = canvas.image.height() - int(std::lround(at.y * 10));
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (canvas.Inked(x + dx, y + dy))
                return true;
    return false;
}

// Through the entry with drawing on: the band of the rebuilt dimension, the
// stored text points left alone.
TEST_F(DimAngleMoveTest, WithDrawingTheRebuiltBandIsDrawn)
{
    text_test::SetZoom(view, 10.0, 300);
    text_test::Canvas canvas(300, 300);
    std::vector<CPoint3D> points = stored;
    int count = 9;
    ASSERT_EQ(DrawDimensionWithEngine(&canvas.dc, &view, style.c_str(), doc.GetEntity(id), points,
                  &count, stored[1], Polar(30, 30), 1),
        1);
    EXPECT_TRUE(InkedNear(canvas, Polar(15, 40))) << "the arc";
    EXPECT_TRUE(InkedNear(canvas, Polar(13.5, 30))) << "extension line 1 on its new ray";
    EXPECT_FALSE(InkedNear(canvas, Polar(15, 15))) << "the old start of the arc";
    EXPECT_FALSE(InkedNear(canvas, Polar(13.5, 10))) << "the old extension line";
    EXPECT_EQ(points[7].x, stored[7].x);
    EXPECT_EQ(points[7].y, stored[7].y);
}

// The arc-length dimension of the quarter circle of radius 10 from (10, 0)
// to (0, 10), its dimension arc through (25, 15) and (15, 25) (offset 15
// times the square root of 2 from the chord, outside).
class DimArcMoveTest : public DimArcTest {
protected:
    DimArcMoveTest()
    {
        app->SetDimExtType(1);
        app->SetDimExtGap(0.5);
        app->SetDimExtOvershoot(0.5);
        AddArc(90);
        CKdDim dim(&doc, &view, "", nullptr);
        dim.m_attr.SetTypeCode(77);
        std::vector<CPoint3D> points { Polar(10, 45), CPoint3D(20, 20, 0) };
        points.resize(12);
        int count = 2;
        id = doc.GetNextEntityID();
        EXPECT_EQ(dim.CreateArcLength(nullptr, points.data(), &count), 1);
        stored = PointsOf(id);
        style = dynamic_cast<CDrawEntity*>(doc.GetEntity(id))->GetText().GetString();
    }
    std::unique_ptr<CKdDim> Engine()
    {
        return std::make_unique<CKdDim>(
            &doc, &view, style.c_str(), dynamic_cast<CDrawEntity*>(doc.GetEntity(id)));
    }
    int id = 0;
    std::vector<CPoint3D> stored;
    std::string style;
};

// The end (0, 10) moved to 120 degrees: the chord turns, the dimension arc
// keeps its offset and stays outside (numpy: n = (0.5, 0.866...)).
TEST_F(DimArcMoveTest, TheMeasuredEndMovedKeepsTheOffsetAndSide)
{
    ASSERT_EQ(stored.size(), 11u);
    ExpectPointsAt(stored, { { 1, 25, 15 }, { 2, 15, 25 }, { 8, 0, 10 } });
    auto dim = Engine();
    std::vector<CPoint3D> points = stored;
    int count = 11;
    ASSERT_EQ(dim->RegenerateArcLength(nullptr, points.data(), 0, 10, Polar(10, 120), FALSE, &count), 1);
    ExpectPointsAt(points, { { 0, 0, 0 }, { 1, 20.606601717798, 18.371173070874 },
        { 2, 5.606601717798, 27.031427108718 }, { 7, 10, 0 }, { 8, -5, 8.660254037844 } });
    EXPECT_STREQ(dim->m_szText, "20.944") << "10 times 120 degrees";
}

// The same move drawn through the entry: the dimension arc at its new
// radius (numpy: 27.606738930123) between 41.7 and 78.3 degrees.
TEST_F(DimArcMoveTest, WithDrawingTheRebuiltArcIsDrawn)
{
    text_test::SetZoom(view, 10.0, 400);
    text_test::Canvas canvas(400, 400);
    std::vector<CPoint3D> points = stored;
    int count = 11;
    ASSERT_EQ(DrawDimensionWithEngine(&canvas.dc, &view, style.c_str(), doc.GetEntity(id), points,
                  &count, CPoint3D(0, 10, 0), Polar(10, 120), 1),
        1);
    EXPECT_TRUE(InkedNear(canvas, Polar(27.606738930123, 45))) << "the new dimension arc";
    EXPECT_FALSE(InkedNear(canvas, Polar(29.154759474227, 40))) << "the old one";
}

TEST_F(DimArcMoveTest, ATextPointOrNoMovementIsRefused)
{
    for (const CPoint3D& from : { stored[9], stored[10] }) {
        std::vector<CPoint3D> points = stored;
        int count = 11;
        EXPECT_EQ(Engine()->RegenerateArcLength(
                      nullptr, points.data(), from.x, from.y, CPoint3D(40, 40, 0), FALSE, &count),
            0);
    }
    std::vector<CPoint3D> points = stored;
    int count = 11;
    EXPECT_EQ(Engine()->RegenerateArcLength(
                  nullptr, points.data(), 0, 10, CPoint3D(0, 10, 0), FALSE, &count),
        0);
}

// The measured arc's start dragged to radius 2: its end follows to that
// radius, too small for the rebuild, which refuses; so does the drag.
TEST_F(DimArcMoveTest, ADragWhoseRebuildRefusesIsRefused)
{
    std::vector<CPoint3D> points = stored;
    int count = 11;
    EXPECT_EQ(Engine()->RegenerateArcLength(
                  nullptr, points.data(), 10, 0, CPoint3D(2, 0, 0), FALSE, &count),
        0);
    EXPECT_EQ(points[9].x, stored[9].x) << "no layout written";
    points = stored;
    EXPECT_EQ(Engine()->RegenerateArcLength(
                  nullptr, points.data(), 10, 0, CPoint3D(20, 0, 0), FALSE, &count),
        1)
        << "radius 20 is rebuilt";
}

// The whole circle (start equal to end) is measured as 360 degrees; the
// dimension arc goes through the point 20 beyond the start.
TEST_F(DimArcMoveTest, AFullCircleIsRebuiltWithAFullTurn)
{
    auto dim = Engine();
    std::vector<CPoint3D> points(11);
    points[1] = points[2] = CPoint3D(10, 0, 0);
    ASSERT_EQ(dim->RebuildArcLength(nullptr, points.data(), 3, 20, 0, FALSE), 1);
    ExpectPointsAt(points, { { 1, 30, 0 }, { 2, 30, 0 }, { 7, 10, 0 }, { 8, 10, 0 } });
    EXPECT_STREQ(dim->m_szText, "62.832") << "2 pi times 10";
    points.assign(11, CPoint3D());
    points[1] = CPoint3D(2, 0, 0), points[2] = CPoint3D(0, 2, 0);
    EXPECT_EQ(dim->RebuildArcLength(nullptr, points.data(), 3, 20, 20, FALSE), 0)
        << "a radius under 3";
}

// ---- The regeneration entry, by kind ----

enum class Shown { None, Distance, Angle, ArcLength };

struct RegenCase {
    const char* name;
    WORD command;
    int typeCode;
    WORD mode; // the direction sub-mode, 0 to leave it
    int picked; // the entity the command picks: 0 none, else its type
    std::vector<CPoint3D> pickedPoints;
    std::vector<CPoint3D> commandPoints;
    CPoint3D from, to;
    int result;
    std::vector<Expected> expected;
    Shown shown;
    int a, b; // the points the value is taken from
    double value;
};

void PrintTo(const RegenCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimRegenKindTest : public DimKindTest, public ::testing::WithParamInterface<RegenCase> {
protected:
    DimRegenKindTest()
    {
        view.document = &doc;
        app->SetDimExtType(1);
        app->SetDimExtGap(0.5);
        app->SetDimExtLength(2.0);
        app->SetDimExtOvershoot(0.5);
        app->SetDimTextLocation(1);
        app->SetDimChTextLocation(1);
    }
};

double ValueOf(const RegenCase& c, const std::vector<CPoint3D>& p)
{
    const CPoint3D &a = p[std::size_t(c.a)], &b = p[std::size_t(c.b)], &o = p[0];
    switch (c.shown) {
    case Shown::Distance:
        return std::hypot(b.x - a.x, b.y - a.y);
    case Shown::Angle:
    case Shown::ArcLength: {
        double turn = std::atan2(b.y - o.y, b.x - o.x) - std::atan2(a.y - o.y, a.x - o.x);
        if (turn < 0)
            turn += 2 * 3.14159265358979323846;
        return c.shown == Shown::Angle ? turn / kDegree : turn * std::hypot(a.x - o.x, a.y - o.y);
    }
    default:
        return 0.0;
    }
}

// Made by the kind's command, then the stored point at `from` moved to `to`
// through the engine's entry, as a drag would reach it.
TEST_P(DimRegenKindTest, TheKindsRoutineRebuildsIt)
{
    const RegenCase& c = GetParam();
    if (c.picked) {
        std::vector<CPoint3D> picked = c.pickedPoints;
        doc.AddEntity(c.picked, picked.data(), int(picked.size()), "");
    }
    doc.SetCurrentCommand(c.command);
    if (c.mode)
        app->SetDimDirectionMode(short(c.mode));
    const int id = doc.GetNextEntityID();
    {
        CKdDim dim(&doc, &view, "", nullptr);
        dim.m_attr.SetTypeCode(BYTE(c.typeCode));
        std::vector<CPoint3D> points = c.commandPoints;
        int count = int(points.size());
        points.resize(points.size() + 12);
        const auto create = c.typeCode == 75 ? &CKdDim::CreateLinear
            : c.typeCode == 81             ? &CKdDim::CreateCoordinate
            : c.typeCode == 74             ? &CKdDim::CreateAngular
            : c.typeCode == 77             ? &CKdDim::CreateArcLength
            : c.typeCode == 80             ? &CKdDim::CreateChamfer
                                           : &CKdDim::CreateDiameterRadius;
        ASSERT_EQ((dim.*create)(nullptr, points.data(), &count), 1);
    }
    auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
    ASSERT_NE(entity, nullptr);
    ASSERT_EQ(entity->GetTypeCode(), c.typeCode);
    std::vector<CPoint3D> points = PointsOf(id);
    int count = int(points.size());
    std::string written;
    const int done = DrawDimensionWithEngine(nullptr, &view, entity->GetText().GetString(), entity,
        points, &count, c.from, c.to, 0, &written);
    ASSERT_EQ(done, c.result);
    points.resize(std::size_t(count));
    ExpectPointsAt(points, c.expected);
    if (c.shown != Shown::None) {
        EXPECT_NEAR(ValueOf(c, points), c.value, 1e-9);
    }
    EXPECT_FALSE(written.empty()) << "the style comes back";
}

const std::vector<CPoint3D> kCircle { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) };
const std::vector<CPoint3D> kQuarter { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), CPoint3D(0, 10, 0) };
const std::vector<CPoint3D> kSegment { CPoint3D(0, 0, 0), CPoint3D(0, 4, 0) };

// Expected values worked out with numpy.
INSTANTIATE_TEST_SUITE_P(Kinds, DimRegenKindTest,
    ::testing::Values(
        // An X dimension of (0, 0)-(10, 0): the second point dragged to
        // (9, 12) aligns it, showing 15.
        RegenCase { "Linear", kDimLinearCommand, 75, 10326, 0, {},
            { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), CPoint3D(5, 5, 0) }, CPoint3D(10, 0, 0),
            CPoint3D(9, 12, 0), 1, { { 1, 9, 12 }, { 7, -4, 3 } }, Shown::Distance, 7, 9, 15.0 },
        // A coordinate leader end dragged from y 20 to 30.
        RegenCase { "Coordinate", kDimCoordinateCommand, 81, 0, 0, {},
            { CPoint3D(0, 0, 0), CPoint3D(10, 5, 0), CPoint3D(10, 20, 0) }, CPoint3D(10, 20, 0),
            CPoint3D(10, 30, 0), 1, { { 1, 10, 30 }, { 3, 10, 5 } }, Shown::None, 0, 0, 0.0 },
        // Arc end 1 (radius 15 at 10 degrees) dragged onto the ray at 30:
        // 50 degrees.
        RegenCase { "Angular", kDimAngularCommand, 74, 0, 0, {},
            { CPoint3D(), Polar(10, 10), Polar(10, 80), Polar(15, 45) }, Polar(15, 10),
            Polar(30, 30), 1, { { 1, 12.990381056767, 7.5 } }, Shown::Angle, 1, 2, 50.0 },
        // The quarter circle's end moved to 120 degrees: 10 x 2 pi / 3.
        RegenCase { "ArcLength", kDimArcCommand, 77, 0, kCircleArcType, kQuarter,
            { Polar(10, 45), CPoint3D(20, 20, 0) }, CPoint3D(0, 10, 0), Polar(10, 120), 1,
            { { 1, 20.606601717798, 18.371173070874 }, { 8, -5, 8.660254037844 } },
            Shown::ArcLength, 7, 8, 20.94395102393195 },
        // The chamfered segment's start moved from (0, 0) to (0, -2): 6 long.
        RegenCase { "Chamfer", kDimChamferCommand, 80, 0, kLineType, kSegment,
            { CPoint3D(0, 2, 0), CPoint3D(5, 2, 0) }, CPoint3D(0, 0, 0), CPoint3D(0, -2, 0), 1,
            { { 0, 0, -2 }, { 3, 0, 1 } }, Shown::Distance, 0, 1, 6.0 },
        // A radius outside: its arrowhead point moved out by 5, radius 15.
        RegenCase { "Radius", kDimRadiusCommand, 76, 10326, kCircleArcType, kCircle,
            { CPoint3D(6, 8, 0), CPoint3D(30, 40, 0) }, CPoint3D(6, 8, 0), CPoint3D(9, 12, 0), 1,
            { { 8, 9, 12 }, { 9, 33, 44 } }, Shown::Distance, 4, 5, 15.0 }),
    [](const ::testing::TestParamInfo<RegenCase>& info) { return std::string(info.param.name); });

// Progressive rows, plain entities and a missing entity are no kind the
// entry rebuilds.
TEST_F(DimKindTest, TheRegenerationEntryRefusesOtherKinds)
{
    std::vector<CPoint3D> nine(9, CPoint3D(1, 1, 0));
    for (const int type : { 79, 78, int(kLineType) }) {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, nine.data(), 9, "");
        std::vector<CPoint3D> points = nine;
        int count = 9;
        EXPECT_EQ(DrawDimensionWithEngine(nullptr, &view, "", doc.GetEntity(id), points, &count,
                      CPoint3D(1, 1, 0), CPoint3D(2, 2, 0), 0),
            0)
            << type;
    }
    std::vector<CPoint3D> points = nine;
    int count = 9;
    EXPECT_EQ(DrawDimensionWithEngine(nullptr, &view, "", nullptr, points, &count, CPoint3D(),
                  CPoint3D(2, 2, 0), 0),
        0);
}

} // namespace
