// The metafile reader: the records it turns into entities, the mapping,
// and the metafiles refused whole.
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/export/kd_export.h"
#include "exchange/import/kd_import.h"
#include "exchange/import/wmf_reader.h"
#include "geometry/type_codes.h"
#include "wmf_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using wmf_test::Builder;

struct Made {
    int type;
    std::vector<CPoint3D> points;
    std::string text;
    COLORREF color;
    double lineScale;
};

// Default mapping of a file: a quarter of a drawing unit per metafile
// unit, y turned over inside the 100-unit window.
CPoint3D Mapped(double x, double y)
{
    // Metafile y runs down and drawing y runs up, so (0, 0) lands at (0, 25) and (40, 60) at (10,
    // 10). This holds while a test sets no window of its own.
    return CPoint3D(x / 4.0, (100.0 - y) / 4.0, 0.0);
}

class WmfImportTest : public ::testing::Test {
protected:
    void SetUp() override { doc.SetDrawingUnit(1.0); }

    // Runs the bytes through a new importer and leaves both the refusal flag and the collected
    // entities for the test. Collecting happens after a failure too, so that a test can check that
    // nothing was left behind.
    int Import(const std::string& file)
    {
        const int first = doc.GetNextEntityID();
        CKdImport importer(&doc);
        const int result = importer.ImportWmfBytes(file);
        refused = importer.WasRefused();
        Collect(first);
        return result;
    }
    // Rebuilds the list from the IDs given out since first, which must be read before the import.
    // An ID whose entity reports another ID is skipped, as are type codes above
    // kGroupedTypeOffset, so the counts in the tests leave those out.
    void Collect(int first)
    {
        made.clear();
        for (int id = first; id < doc.GetNextEntityID(); ++id) {
            CEntity* e = doc.GetEntity(id);
            if (!e || e->GetID() != id || e->GetTypeCode() > kGroupedTypeOffset)
                continue;
            Made m { e->GetTypeCode(), {}, {}, e->GetColor(), e->GetLineScale() };
            m.points.resize(std::size_t(e->GetPointCount()));
            if (!m.points.empty())
                e->GetPoints(m.points.data(), int(m.points.size()), 0);
            CString text;
            doc.GetEntityText(text, id);
            m.text = text.str();
            made.push_back(std::move(m));
        }
    }

    static void ExpectAt(const CPoint3D& p, const CPoint3D& q, const char* what)
    {
        EXPECT_NEAR(p.x, q.x, 1e-9) << what;
        EXPECT_NEAR(p.y, q.y, 1e-9) << what;
    }

    TestAppContext app;
    CKrdDoc doc;
    std::vector<Made> made;
    // Holds the answer of the last Import call. It tells a file refused as malformed from one that
    // merely gives 0.
    bool refused = false;
};

TEST_F(WmfImportTest, NoPlaceableKeyIsNotImported)
{
    // The bare metafile is used here, without the placeable header that File() puts in front. The
    // clipboard import further down accepts this same form.
    Builder b;
    b.Poly(0x0325, { 0, 0, 10, 10 });
    EXPECT_EQ(Import(b.Metafile()), 0);
    EXPECT_TRUE(made.empty());
}

TEST_F(WmfImportTest, LineRunEndsAtTheNextOtherRecord)
{
    Builder b;
    b.Pen(0, 0x0000FF)
        .Record(0x0214, { 0, 0 })
        .Record(0x0213, { 0, 40 })
        .Record(0x0213, { 20, 40 })
        .Record(0x0213, { 20, 0 })
        .Record(0x012E, { 0 });
    ASSERT_EQ(Import(b.File()), 1);
    // One move and three line records become a single line entity of four points. The text
    // alignment record draws nothing; it is there to close the run.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kLineType);
    EXPECT_EQ(made[0].color, COLORREF(0x020000FF));
    ASSERT_EQ(made[0].points.size(), 4u);
    ExpectAt(made[0].points[0], Mapped(0, 0), "move to");
    // The record holds 0 then 40, which is y then x, so the point is (40, 0). Reading them the
    // other way round would give (0, 40).
    ExpectAt(made[0].points[1], Mapped(40, 0), "first line to (y stored first)");
    ExpectAt(made[0].points[3], Mapped(0, 20), "last line to");
}

TEST_F(WmfImportTest, LongLineRunOpenAtTheEndKeepsEveryPoint)
{
    Builder b;
    b.Record(0x0214, { 0, 0 });
    // The points have x = i and y = i % 7, so the last is (400, 1). No other drawing record
    // follows, so the run has to be flushed at the end of the file, and its 401 points are not
    // thinned as a polygon's are.
    for (int i = 1; i <= 400; ++i)
        b.Record(0x0213, { i % 7, i });
    ASSERT_EQ(Import(b.File()), 1);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0].points.size(), 401u);
    ExpectAt(made[0].points[400], Mapped(400, 400 % 7), "the last point");
}

TEST_F(WmfImportTest, PolygonThinsToTwoHundredAndFillsWithTheBrush)
{
    Builder b;
    b.Brush(2, 0x00FF00, 4);
    std::string params;
    wmf_test::PutWord(params, 450);
    for (int i = 0; i < 450; ++i) {
        // Vertex i is (i, 2i), so a kept point shows which vertex it came from.
        wmf_test::PutWord(params, i);
        wmf_test::PutWord(params, 2 * i);
    }
    b.Raw(0x0324, params);
    // A pattern scale of zero would leave the hatch without a usable size; the import is expected
    // to fall back to 1.
    app.patternScale = 0.0;
    ASSERT_EQ(Import(b.File()), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kHatchType);
    EXPECT_EQ(made[0].text, "WIN_CROSS");
    EXPECT_EQ(made[0].color, COLORREF(0x0200FF00));
    EXPECT_DOUBLE_EQ(made[0].lineScale, 1.0);
    // Every third point, the closing point and the direction point.
    ASSERT_EQ(made[0].points.size(), 152u);
    ExpectAt(made[0].points[1], Mapped(3, 6), "the second point kept");
    ExpectAt(made[0].points[150], Mapped(0, 0), "closed");
    ExpectAt(made[0].points[151], CPoint3D(0, 25 + 1, 0), "direction point");
}

TEST_F(WmfImportTest, HollowBrushLeavesTheBrushBefore)
{
    Builder b;
    // The second brush has the hollow style. It does not replace the hatched one, so the polygon
    // is still filled, in the first brush's pattern and colour.
    b.Brush(2, 0x0000FF, 1).Brush(1, 0x00FF00, 0).Poly(0x0324, { 0, 0, 10, 0, 10, 10 });
    app.patternScale = 2.5;
    ASSERT_EQ(Import(b.File()), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].text, "WIN_VERTICAL");
    EXPECT_EQ(made[0].color, COLORREF(0x020000FF));
    EXPECT_DOUBLE_EQ(made[0].lineScale, 2.5);
}

TEST_F(WmfImportTest, PolyPolygonMakesOutlinesAndOneFill)
{
    Builder b;
    b.Brush(0, 0x123456, 0);
    std::string params;
    // Two polygons, their sizes 3 and 4, then the points of both in one run. The second polygon's
    // points can be found only by adding up the sizes before it.
    for (const int v : { 2, 3, 4, 0, 0, 10, 0, 10, 10, 20, 20, 30, 20, 30, 30, 20, 30 })
        wmf_test::PutWord(params, v);
    b.Raw(0x0538, params);
    ASSERT_EQ(Import(b.File()), 1);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].type, kLineType);
    // The outlines repeat their first point, so 3 and 4 vertices become 4 and 5 points. The fill
    // does not: it has 3 + 4 vertices and a direction point, 8 in all, and the second polygon
    // starts at index 3.
    EXPECT_EQ(made[0].points.size(), 4u);
    EXPECT_EQ(made[1].points.size(), 5u);
    EXPECT_EQ(made[0].color, COLORREF(0x02123456));
    EXPECT_EQ(made[2].type, kHatchType);
    EXPECT_EQ(made[2].text, std::string("WIN_SOLID\x01\x02\x03\x04", 13));
    ASSERT_EQ(made[2].points.size(), 8u);
    ExpectAt(made[2].points[3], Mapped(20, 20), "second polygon starts");
}

TEST_F(WmfImportTest, ShapesOfTheBoxRecords)
{
    Builder b;
    // Rectangle, ellipses and an arc store bottom, right, top, left.
    b.Record(0x041B, { 40, 20, 0, 0 })
        .Record(0x0418, { 40, 40, 0, 0 })
        .Record(0x0418, { 40, 80, 0, 0 })
        .Record(0x0817, { 20, 0, 0, 20, 40, 40, 0, 0 });
    ASSERT_EQ(Import(b.File()), 1);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[0].type, kLineType);
    // The box {40, 20, 0, 0} has its far corner at x 20, y 40, and the outline comes back to its
    // start, hence five points.
    ASSERT_EQ(made[0].points.size(), 5u);
    ExpectAt(made[0].points[2], Mapped(20, 40), "rectangle's far corner");
    // An ellipse record with equal sides, here 40 by 40, becomes a circle arc whose start and end
    // are the same point. The 80 by 40 one stays an ellipse.
    EXPECT_EQ(made[1].type, kCircleArcType);
    ExpectAt(made[1].points[0], Mapped(20, 20), "circle's centre");
    ExpectAt(made[1].points[2], Mapped(0, 20), "circle's end is its start");
    EXPECT_EQ(made[2].type, kEllipseType);
    ExpectAt(made[2].points[2], Mapped(40, 40), "ellipse's bottom point");
    EXPECT_EQ(made[3].type, kCircleArcType);
    // The arc record puts the end point before the start point, y first in both: {20, 0} is the
    // end (0, 20) and {0, 20} the start (20, 0).
    ExpectAt(made[3].points[1], Mapped(20, 0), "arc's start");
    ExpectAt(made[3].points[2], Mapped(0, 20), "arc's end");
}

TEST_F(WmfImportTest, NullPenKeepsTheColourAndTextColourSetsIt)
{
    Builder b;
    // The second pen has the null style. It leaves the red of the first pen in force, and the
    // polyline is still made.
    b.Pen(0, 0x0000FF).Pen(5, 0x00FF00).Poly(0x0325, { 0, 0, 1, 1 });
    // Pen and text share one current colour, so a text colour set after a pen also colours the
    // next polyline.
    b.Colour(0x0209, 0xFF0000).Poly(0x0325, { 0, 0, 1, 1 });
    ASSERT_EQ(Import(b.File()), 1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].color, COLORREF(0x020000FF));
    EXPECT_EQ(made[1].color, COLORREF(0x02FF0000));
}

TEST_F(WmfImportTest, WindowExtentSetsTheMappingAndNoSizeIsPassedOver)
{
    Builder b;
    // Origin and extent store y first: origin (50, 100), extent 400 wide and 200 high. The last
    // record has no size to scale by, so the extent before it must stay in force.
    b.Record(0x020B, { 100, 50 }).Record(0x020C, { 200, 400 }).Record(0x020C, { 0, 0 });
    b.Poly(0x0325, { 50, 100, 450, 300 });
    ASSERT_EQ(Import(b.File()), 1);
    ASSERT_EQ(made.size(), 1u);
    // At a quarter unit per metafile unit the window is 100 by 50, so its top left corner maps to
    // (0, 50) and (450, 300) to (100, 0).
    ExpectAt(made[0].points[0], CPoint3D(0, 50, 0), "window origin at the top left");
    ExpectAt(made[0].points[1], CPoint3D(100, 0, 0), "far corner at the bottom right");
}

TEST_F(WmfImportTest, FontSetsTextHeightAngleAndTheApplicationFont)
{
    Builder b;
    // The angle is in tenths of a degree, so 900 is a quarter turn. A negative height is used by
    // its size.
    b.Font(-20, 900, "Courier").Record(0x012E, { 24 }).TextOut(40, 60, "AB");
    ASSERT_EQ(Import(b.File()), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kTextArtType);
    // Tests the beginning of the string alone, since other characters may follow the text itself.
    EXPECT_EQ(made[0].text.rfind("AB", 0), 0u);
    ASSERT_EQ(made[0].points.size(), 4u);
    // Baseline alignment starts the box at the mapped reference point.
    ExpectAt(made[0].points[0], Mapped(40, 60), "reference point");
    // Turned a quarter: the box's height runs along -x.
    const double h = 20.0 / 4.0 / 1.4;
    // The font height 20 is mapped to 5 units and divided by 1.4, about 3.57. Turned a quarter,
    // that height lies along -x, and y does not change.
    EXPECT_NEAR(made[0].points[2].x, made[0].points[0].x - h, 1e-9);
    EXPECT_NEAR(made[0].points[2].y, made[0].points[0].y, 1e-9);
    // An import from file leaves its font as the application's current one, unlike the clipboard
    // import below.
    LOGFONT font {};
    app.GetCurrentFont(font);
    EXPECT_STREQ(font.lfFaceName, "Courier");
    EXPECT_EQ(font.lfEscapement, 900);
}

// The shifts are fractions of the text box, because its width depends on the font and cannot be
// written down beforehand.
struct AlignCase {
    const char* name;
    int align;
    double dxInWidths;
    double dyInHeights;
};

void PrintTo(const AlignCase& c, std::ostream* os)
{
    *os << c.name;
}

// WmfImportTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class WmfAlignTest : public WmfImportTest, public ::testing::WithParamInterface<AlignCase> { };

TEST_P(WmfAlignTest, AlignmentMovesTheBox)
{
    const AlignCase& c = GetParam();
    Builder b;
    b.Font(-28, 0).Record(0x012E, { c.align }).TextOut(40, 60, "HHH");
    ASSERT_EQ(Import(b.File()), 1);
    ASSERT_EQ(made.size(), 1u);
    const double h = 28.0 / 4.0 / 1.4;
    // The width is measured from the result, so the test checks the position relative to the box
    // and not the font's metrics.
    const double w = made[0].points[1].x - made[0].points[0].x;
    EXPECT_GT(w, 0.0);
    const CPoint3D at = Mapped(40, 60);
    ExpectAt(
        made[0].points[0], CPoint3D(at.x + c.dxInWidths * w, at.y + c.dyInHeights * h, 0), c.name);
    EXPECT_NEAR(made[0].points[2].y - made[0].points[0].y, h, 1e-9);
}

// The box starts at its lower left corner. Top alignment therefore puts it one height below the
// reference point, and centring half a width to the left. Bottom alignment raises it by 0.2 of the
// height: with font height 28 the box is 28 / 4 / 1.4 = 5 high, so it goes up by 1.
INSTANTIATE_TEST_SUITE_P(Cases, WmfAlignTest,
    ::testing::Values(AlignCase { "TopLeft", 0, 0.0, -1.0 },
        AlignCase { "CentreBaseline", 6 | 24, -0.5, 0.0 },
        AlignCase { "RightBottom", 2 | 8, -1.0, 0.2 }),
    [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

TEST_F(WmfImportTest, ExtendedTextTakesItsClipBoxHeight)
{
    Builder b;
    std::string params;
    // Reference y 60 and x 40, two characters, the option word, then the clip box as left 0, top
    // 20, right 100, bottom 36. The box is 16 high, which maps to 4 units.
    for (const int v : { 60, 40, 2, 4, 0, 20, 100, 36 })
        wmf_test::PutWord(params, v);
    params += "Hi";
    b.Raw(0x0A32, params);
    ASSERT_EQ(Import(b.File()), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kTextType);
    EXPECT_EQ(made[0].text.rfind("Hi", 0), 0u);
    EXPECT_NEAR(made[0].points[2].y - made[0].points[0].y, 16.0 / 4.0, 1e-9);
}

// Metafiles refused whole: sizes, counts and offsets that do not fit.
struct HostileCase {
    const char* name;
    std::string file;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Reads a word low byte first. The casts matter: where char is signed, a byte of 0x80 or more
// would otherwise turn negative and spoil the upper bits.
int Word(const std::string& file, std::size_t at)
{
    return static_cast<unsigned char>(file[at]) | (static_cast<unsigned char>(file[at + 1]) << 8);
}

// Works on its own copy of the file, so one sound file can serve for many damaged ones.
std::string WithWordAt(std::string file, std::size_t at, int value)
{
    file[at] = char(value & 0xFF);
    file[at + 1] = char((value >> 8) & 0xFF);
    return file;
}

std::vector<HostileCase> HostileCases()
{
    Builder b;
    b.Poly(0x0325, { 0, 0, 10, 10 });
    const std::string good = b.File();
    // Placeable header 22, metafile header 18: the polyline record at 40.
    std::vector<HostileCase> cases;
    // A record starts with a four-byte size in words and a two-byte function, so the polyline's
    // size is at 40 and its point count at 46. Byte 28 holds the metafile's size and byte 24 its
    // header size, also in words. A record size of 0 would keep the walk from moving on.
    cases.push_back({ "CutShort", good.substr(0, good.size() - 8) });
    cases.push_back({ "SizedPastItsEnd", WithWordAt(good, 22 + 6, 1000) });
    cases.push_back({ "RecordPastTheEnd", WithWordAt(good, 40, 400) });
    cases.push_back({ "RecordOfNoSize", WithWordAt(good, 40, 0) });
    cases.push_back({ "PointsPastTheRecord", WithWordAt(good, 46, 50) });
    cases.push_back({ "HeaderPastTheEnd", WithWordAt(good, 22 + 2, 900) });
    Builder pp;
    std::string params;
    // One polygon that claims 60 points, followed by the coordinates of a single one.
    for (const int v : { 1, 60, 0, 0 })
        wmf_test::PutWord(params, v);
    pp.Raw(0x0538, params);
    cases.push_back({ "PolyPolygonCountsPastTheRecord", pp.File() });
    Builder text;
    std::string tp;
    wmf_test::PutWord(tp, 300);
    tp += "AB";
    text.Raw(0x0521, tp);
    cases.push_back({ "TextPastTheRecord", text.File() });
    // Thirty bytes leave 8 of the metafile header's 18.
    cases.push_back({ "ShortHeader", good.substr(0, 30) });
    return cases;
}

class WmfHostileTest : public WmfImportTest, public ::testing::WithParamInterface<HostileCase> { };

TEST_P(WmfHostileTest, RefusedWholeAndTheDrawingStays)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 1, 1, 0 } };
    // A line already in the drawing makes sure that a refusal is checked against a document in use
    // and not an empty one.
    ASSERT_TRUE(doc.AddEntity(kLineType, line, 2, ""));
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(Import(GetParam().file), 0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

INSTANTIATE_TEST_SUITE_P(Cases, WmfHostileTest, ::testing::ValuesIn(HostileCases()),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(WmfImportTest, HostileRecordAfterGoodOnesMakesNothing)
{
    // A two-point polyline record takes 16 bytes: 6 of header, 2 of count and 8 of coordinates.
    // The first starts at 40 and the second at 56, so the second's count is at 62.
    Builder b;
    b.Poly(0x0325, { 0, 0, 10, 10 }).Poly(0x0325, { 0, 0, 10, 10 });
    // The second polyline claims more points than it holds.
    std::string file = WithWordAt(b.File(), 40 + 16 + 6, 9);
    EXPECT_EQ(Import(file), 0);
    // The first polyline was sound, yet it must not appear: a bad record anywhere refuses the file
    // whole.
    EXPECT_TRUE(made.empty());
}

TEST_F(WmfImportTest, SizeCountingThePlaceableHeaderReads)
{
    Builder b;
    b.Poly(0x0325, { 0, 0, 10, 10 });
    const std::string file = b.File();
    const int words = Word(file, 22 + 6);
    // Eleven words are the 22 bytes of the placeable header, so a size that counts this header as
    // well is still accepted.
    ASSERT_EQ(Import(WithWordAt(file, 22 + 6, words + 11)), 1);
    EXPECT_EQ(made.size(), 1u);
    // One word more than that is past the end.
    EXPECT_EQ(Import(WithWordAt(file, 22 + 6, words + 12)), 0);
    EXPECT_TRUE(refused);
}

TEST(WmfReaderTest, BrushPatternNames)
{
    EXPECT_STREQ(WmfReader::BrushPatternName(0, 4), "WIN_SOLID");
    EXPECT_STREQ(WmfReader::BrushPatternName(2, 0), "WIN_HORIZONTAL");
    EXPECT_STREQ(WmfReader::BrushPatternName(2, 3), "WIN_BKDIAGONAL");
    EXPECT_STREQ(WmfReader::BrushPatternName(2, 5), "WIN_DIAGCROSS");
    // The hatch value is used just for style 2. Value 6 lies past the last pattern and falls back
    // to solid, as style 0 does with whatever hatch value it carries.
    EXPECT_STREQ(WmfReader::BrushPatternName(2, 6), "WIN_SOLID");
}

TEST_F(WmfImportTest, ClipboardPictureFillsThePlacementBox)
{
    Builder b;
    // The window is 200 wide and 50 high and the box 40 by 10, so both directions scale by 0.2.
    // The box is given by its lower left corner, so the picture's top is at y 20 + 10.
    b.Record(0x020C, { 50, 200 }).Poly(0x0325, { 0, 0, 200, 50 });
    CKdImport importer(&doc);
    const int first = doc.GetNextEntityID();
    LOGFONT before {};
    app.GetCurrentFont(before);
    Builder withFont = b;
    withFont.Font(-10, 0, "Courier");
    EXPECT_EQ(
        importer.ImportClipboardMetafile(withFont.Metafile(), CPoint3D(10, 20, 0), 40, 10), 1);
    Collect(first);
    ASSERT_EQ(made.size(), 1u);
    ExpectAt(made[0].points[0], CPoint3D(10, 30, 0), "the picture's top left");
    ExpectAt(made[0].points[1], CPoint3D(50, 20, 0), "its bottom right");
    LOGFONT after {};
    app.GetCurrentFont(after);
    // The picture selects Courier, but the application's font must be the same afterwards as
    // before.
    EXPECT_STREQ(after.lfFaceName, before.lfFaceName);
}

} // namespace
