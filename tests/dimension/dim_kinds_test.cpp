// Angular, arc-length and coordinate dimensions: the texts their layouts
// compose, where their text goes, and what a stored one shows after it has
// been saved and read again.
#include "dimension/kd_dim.h"

#include "entities/explode_primitives.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"

#include <QTemporaryDir>

#include "../text/text_test_support.h"
#include "dim_test_support.h"

#include <cmath>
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

} // namespace
