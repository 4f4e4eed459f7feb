// The HP-GL reader: the tokenizer, the plotter commands and the shapes they
// leave in the drawing, and the files refused whole.
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/import/hpgl_reader.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kF = 31.0 / 760.0;

// A plotter point in drawing units.
CPoint3D Plotted(double x, double y)
{
    return CPoint3D((x - 522.0) * kF, (y - 596.0) * kF, 0.0);
}

struct Made {
    int type;
    std::vector<CPoint3D> points;
    std::string text;
    COLORREF color;
};

class HpglImportTest : public ::testing::Test {
protected:
    void SetUp() override { doc.SetDrawingUnit(1.0); }

    int Import(const std::string& bytes)
    {
        const int first = doc.GetNextEntityID();
        CKdImport importer(&doc);
        const int result = importer.ImportHpglBytes(bytes);
        refused = importer.WasRefused();
        report = importer.GetReport();
        made.clear();
        for (int id = first; id < doc.GetNextEntityID(); ++id) {
            CEntity* e = doc.GetEntity(id);
            if (!e || e->GetID() != id || e->GetTypeCode() > kGroupedTypeOffset)
                continue;
            Made m { e->GetTypeCode(), {}, {}, e->GetColor() };
            m.points.resize(std::size_t(e->GetPointCount()));
            if (!m.points.empty())
                e->GetPoints(m.points.data(), int(m.points.size()), 0);
            CString text;
            doc.GetEntityText(text, id);
            m.text = text.str();
            made.push_back(std::move(m));
        }
        return result;
    }

    static void ExpectAt(const CPoint3D& p, const CPoint3D& q, const char* what)
    {
        EXPECT_NEAR(p.x, q.x, 1e-9) << what;
        EXPECT_NEAR(p.y, q.y, 1e-9) << what;
    }

    TestAppContext app;
    CKrdDoc doc;
    std::vector<Made> made;
    bool refused = false;
    std::string report;
};

// Inputs that make one polyline, and its points in plotter units.
struct PathCase {
    const char* name;
    const char* input;
    std::vector<std::pair<double, double>> points;
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << c.name;
}

class HpglPathTest : public HpglImportTest, public ::testing::WithParamInterface<PathCase> { };

TEST_P(HpglPathTest, MakesOnePolyline)
{
    const PathCase& c = GetParam();
    ASSERT_EQ(Import(c.input), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kLineType);
    ASSERT_EQ(made[0].points.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i)
        ExpectAt(made[0].points[i], Plotted(c.points[i].first, c.points[i].second), c.name);
}

INSTANTIATE_TEST_SUITE_P(Tokens, HpglPathTest,
    ::testing::Values(
        PathCase { "AbsoluteMoveThenDraw", "PA10,20;PD30,40;", { { 10, 20 }, { 30, 40 } } },
        PathCase { "MinusEndsANumber", "PD1,2-3,4;", { { 0, 0 }, { 1, 2 }, { -3, 4 } } },
        PathCase { "LetterEndsParameters", "PU;PD10,10PU;", { { 0, 0 }, { 10, 10 } } },
        PathCase { "EndOfFileDispatches", "PA5,5;PD10,20", { { 5, 5 }, { 10, 20 } } },
        PathCase { "LowerCase", "pa5,5;pd6,7;", { { 5, 5 }, { 6, 7 } } },
        PathCase { "EscapeSequenceSkipped", "\x1b.I81;;17:PA1,1;PD2,2;", { { 1, 1 }, { 2, 2 } } },
        PathCase {
            "RelativePlot", "PA10,10;PR;PD5,0,0,5;", { { 10, 10 }, { 15, 10 }, { 15, 15 } } },
        PathCase {
            "SeparatorsOfEveryKind", "PA 1 2\r\nPD\t3,4 5\n6;", { { 1, 2 }, { 3, 4 }, { 5, 6 } } },
        PathCase { "LeadingZerosBeyondTheToken",
            "PA000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "0000"
            "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "00"
            "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "00"
            "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "07,"
            "8;PD9,9;",
            { { 7, 8 }, { 9, 9 } } },
        PathCase { "DegenerateInputPointsIgnored", "IP0,0,0,100;SC0,15200,0,9663;PD7600,100;",
            { { 0, 0 }, { 7600 + 522, 100 + 596 } } },
        PathCase { "EmptyUserRangeIgnored", "SC5,5,0,10;PD10,10;", { { 0, 0 }, { 10, 10 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HpglImportTest, ScalingMapsUserUnitsOntoP1P2)
{
    // 0..100 user units span P1..P2.
    ASSERT_EQ(Import("SC0,100,0,100;PA50,50;PD100,100;"), 1);
    ASSERT_EQ(made.size(), 1u);
    ExpectAt(made[0].points[0], Plotted(522 + 7600, 596 + 4831.5), "middle");
    ExpectAt(made[0].points[1], Plotted(15722, 10259), "P2");
}

TEST_F(HpglImportTest, LongPlotListsLoseNoPoint)
{
    std::string input = "PA0,0;PD";
    for (int i = 1; i <= 451; ++i)
        input += std::to_string(i) + "," + std::to_string(i % 7) + (i < 451 ? "," : ";");
    ASSERT_EQ(Import(input), 1);
    ASSERT_GE(made.size(), 3u);
    std::vector<CPoint3D> joined;
    for (std::size_t k = 0; k < made.size(); ++k) {
        EXPECT_LE(made[k].points.size(), 200u);
        if (k > 0)
            ExpectAt(made[k].points.front(), made[k - 1].points.back(), "joined");
        joined.insert(joined.end(), made[k].points.begin() + (k > 0 ? 1 : 0), made[k].points.end());
    }
    ASSERT_EQ(joined.size(), 452u);
    for (int i = 0; i <= 451; ++i)
        ExpectAt(joined[std::size_t(i)], Plotted(i, i % 7), "point");
}

TEST_F(HpglImportTest, CirclesAndArcs)
{
    ASSERT_EQ(Import("PA1000,1000;CI100;"), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kCircleArcType);
    ASSERT_EQ(made[0].points.size(), 2u);
    ExpectAt(made[0].points[0], Plotted(1000, 1000), "centre");
    ExpectAt(made[0].points[1], Plotted(1100, 1000), "on circle");

    ASSERT_EQ(Import("PA1000,1000;CI100,10;"), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kLineType);
    ASSERT_EQ(made[0].points.size(), 37u);
    ExpectAt(made[0].points.front(), Plotted(1100, 1000), "start");
    ExpectAt(made[0].points.back(), Plotted(1100, 1000), "closed");
    ExpectAt(made[0].points[9], Plotted(1000, 1100), "counter-clockwise");

    // A negative sweep lists the end first; the pen ends at the end point.
    ASSERT_EQ(Import("PA1000,1000;AA1000,1100,-90;PD;PA2000,2000;"), 1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].type, kCircleArcType);
    ASSERT_EQ(made[0].points.size(), 3u);
    ExpectAt(made[0].points[0], Plotted(1000, 1100), "centre");
    ExpectAt(made[0].points[1], Plotted(900, 1100), "end");
    ExpectAt(made[0].points[2], Plotted(1000, 1000), "start");
    ExpectAt(made[1].points[0], Plotted(900, 1100), "pen at the end");
}

TEST_F(HpglImportTest, ManyChordsGoOutInRunsOf200)
{
    // Twelve turns in chords of 6 degrees: 721 points.
    ASSERT_EQ(Import("PA1100,1000;AA1000,1000,4320,6;"), 1);
    ASSERT_EQ(made.size(), 4u);
    std::size_t total = 0;
    for (std::size_t k = 0; k < made.size(); ++k) {
        EXPECT_LE(made[k].points.size(), 200u);
        if (k > 0)
            ExpectAt(made[k].points.front(), made[k - 1].points.back(), "joined");
        total += made[k].points.size() - (k > 0 ? 1 : 0);
    }
    EXPECT_EQ(total, 721u);
    ExpectAt(made.back().points.back(), Plotted(1100, 1000), "closed");
}

// Chord angles outside 0.1 to 180 draw nothing, in every shape that takes one.
class HpglChordTest : public HpglImportTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(HpglChordTest, DrawsNothing)
{
    // A plot that draws nothing says so.
    ASSERT_EQ(Import(std::string("PA1000,1000;PD;") + GetParam()), 0);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(
        report, "Nothing was imported from the file: it holds no entity this program can make.");
}

// HP-GL/2's drawing commands that the reader does not take (encoded
// polylines, Bezier curves, three-point arcs) are counted; a plot of
// nothing else says so, and bytes that are no plot say that.
TEST_F(HpglImportTest, DrawingCommandsNotReadAreReported)
{
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(Import("IN;SP1;PE<=5_x;PE7?;BZ10,10,20,20,30,0;"), 0);
    EXPECT_FALSE(refused);
    EXPECT_EQ(report,
        "Nothing was imported from the file: its 3 drawing commands are of kinds this program "
        "does not read (PE 2, BZ 1).");
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_EQ(Import("IN;SP1;PA0,0;PD100,0;PU;AT10,10,20,0;"), 1);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(report, "1 drawing command of a kind this program does not read was skipped (AT 1).");
    EXPECT_EQ(Import("\x01\x02\x03 \x7f"), 0);
    EXPECT_EQ(report,
        "Nothing was imported from the file: it is not an HP-GL file (it holds no command this "
        "program reads).");
}

INSTANTIATE_TEST_SUITE_P(OutOfRange, HpglChordTest,
    ::testing::Values("CI100,0;", "CI100,200;", "AA0,0,90,0.05;", "AR0,10,90,181;", "EW100,0,90,0;",
        "WG100,0,90,0;", "EW100,0,90,-5;", "WG100,0,360,0;"),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(HpglImportTest, WedgesAndRectangles)
{
    ASSERT_EQ(Import("PA0,0;EW100,0,90;"), 1);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].type, kLineType);
    EXPECT_EQ(made[1].type, kCircleArcType);
    EXPECT_EQ(made[2].type, kLineType);
    ExpectAt(made[0].points[1], Plotted(100, 0), "start side");
    ExpectAt(made[2].points[0], Plotted(0, 100), "end side");

    ASSERT_EQ(Import("PA0,0;WG100,0,90,30;"), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kHatchType);
    // Centre, 4 arc points, centre, the closing point and the direction.
    EXPECT_EQ(made[0].points.size(), 8u);
    EXPECT_EQ(made[0].text.substr(0, 4), "NET3");

    ASSERT_EQ(Import("PA10,10;RA100,100;"), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kHatchType);
    EXPECT_EQ(made[0].text, "NET3");
    ASSERT_EQ(Import("FT3;LT2;PA10,10;RA100,100;"), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].text, "DASH");
    ASSERT_EQ(Import("IN;PA10,10;EA100,100;"), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kLineType);
    EXPECT_EQ(made[0].points.size(), 5u);
}

TEST_F(HpglImportTest, PensGiveColours)
{
    ASSERT_EQ(Import("SP5;PD10,10;SP;PD20,20;SP8;PD1,1;SP12;PD2,2;"), 1);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[0].color, COLORREF(0x2008080));
    EXPECT_EQ(made[1].color, COLORREF(0x2000000));
    EXPECT_EQ(made[2].color, COLORREF(0x2808080));
    EXPECT_EQ(made[3].color, COLORREF(0x2000000));
}

TEST_F(HpglImportTest, Labels)
{
    // Centred on the pen in both directions.
    ASSERT_EQ(Import("PA1000,1000;LO5;LBAb\x03"), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kTextType);
    EXPECT_EQ(made[0].text.substr(0, 2), "Ab");
    ASSERT_EQ(made[0].points.size(), 4u);
    const CPoint3D centre((made[0].points[0].x + made[0].points[3].x) / 2.0,
        (made[0].points[0].y + made[0].points[3].y) / 2.0, 0.0);
    ExpectAt(centre, Plotted(1000, 1000), "centred");

    // A carriage return and a line feed: the second line two heights down,
    // back at the label start.
    ASSERT_EQ(Import("PA1000,1000;LBAB\r\nCD\x03"), 1);
    ASSERT_EQ(made.size(), 2u);
    ExpectAt(made[0].points[0], Plotted(1000, 1000), "first");
    ExpectAt(made[1].points[0], Plotted(1000, 1000 - 2 * 0.375 * 400), "second");

    // Another terminator.
    ASSERT_EQ(Import("DT#;LBxy#PD10,10;"), 1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].text.substr(0, 2), "xy");
}

TEST_F(HpglImportTest, LongLabelsGoOnAsTheNextText)
{
    ASSERT_EQ(Import("PA0,0;LB" + std::string(300, 'Q') + "\x03"), 1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(std::count(made[0].text.begin(), made[0].text.end(), 'Q'), 255);
    EXPECT_EQ(std::count(made[1].text.begin(), made[1].text.end(), 'Q'), 45);
    // The second starts where the first ends.
    ExpectAt(made[1].points[0], Plotted(1.5 * 255 * 0.285 * 400, 0), "next");
}

TEST_F(HpglImportTest, Polygons)
{
    ASSERT_EQ(Import("PA0,0;PM0;PD100,0,100,100;PM1;PU200,200;PD300,200,300,300;PM2;FP;EP;"), 1);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].type, kHatchType);
    EXPECT_EQ(made[1].type, kLineType);
    EXPECT_EQ(made[2].type, kLineType);
    ExpectAt(made[1].points.front(), Plotted(0, 0), "first sub-polygon");
    ExpectAt(made[1].points.back(), Plotted(0, 0), "closed");
    ExpectAt(made[2].points.front(), Plotted(300, 200), "second sub-polygon");
    ExpectAt(made[2].points.back(), Plotted(300, 200), "closed on itself");
}

TEST_F(HpglImportTest, PolygonBufferGrows)
{
    std::string input = "PA0,0;PM0;PD";
    for (int i = 1; i <= 500; ++i)
        input += std::to_string(i) + "," + std::to_string(i % 2 ? 0 : 10) + (i < 500 ? "," : ";");
    ASSERT_EQ(Import(input + "PM2;EP;"), 1);
    std::size_t total = 0;
    for (std::size_t k = 0; k < made.size(); ++k)
        total += made[k].points.size() - (k > 0 ? 1 : 0);
    // The pen's start, 500 points and the return to the start.
    EXPECT_EQ(total, 502u);
    ExpectAt(made.back().points.back(), Plotted(0, 0), "closed");
}

// Files refused whole: nothing is made and the drawing stays as it was.
class HpglRefusedTest : public HpglImportTest,
                        public ::testing::WithParamInterface<std::string> { };

TEST_P(HpglRefusedTest, LeavesTheDrawingAsItWas)
{
    ASSERT_EQ(Import("PD10,10;"), 1);
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(Import(GetParam()), 0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

INSTANTIATE_TEST_SUITE_P(Hostile, HpglRefusedTest,
    ::testing::Values("PD10,10;PD1" + std::string(399, '9') + ",5;",
        "PD10,10;PA-" + std::string(400, '7') + ".5,1;", "PD1,1;PA0,0;AA0,100,1000000000,5.5;",
        "PD1,1;PA0,0;WG10,0,1000000000,0.1;", "PD1,1;SC0,1,0,1;PD" + std::string(307, '9') + ",1;"),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(HpglImportTest, RotationTurnsThePage)
{
    ASSERT_EQ(Import("RO90;PA10,20;PD30,40;"), 1);
    ASSERT_EQ(made.size(), 1u);
    const CPoint3D p = Plotted(10, 20);
    ExpectAt(made[0].points[0], CPoint3D(kF * 10259 - p.y, p.x, 0), "turned");
}

} // namespace
