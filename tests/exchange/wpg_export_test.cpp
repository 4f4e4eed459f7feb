// The WPG writer: header, colour map, records and their lengths, and the
// whole export through the menu.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "exchange/export/kd_export.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the WPG bytes CKdExport produces, first by calling its writer methods directly and
// looking at WpgBytes(), then by running the menu command and reading the file back. Byte and Word
// read unsigned values, low byte first, and at() throws on an offset past the end, so output that
// is too short fails the test. The offsets in the constants hold only once WriteWpgHeader has run,
// which is why the writer tests call it before any shape. Tables of cases cover the colour map and
// the forms a record length can take.
int Byte(const std::string& b, std::size_t at)
{
    return static_cast<unsigned char>(b.at(at));
}

int Word(const std::string& b, std::size_t at)
{
    return Byte(b, at) | (Byte(b, at + 1) << 8);
}

// The WPC header, the start, fill and colour-map records and the paper's
// line attributes.
constexpr std::size_t kStartRecord = 16;
// The 16-byte header, the 8-byte start record, the 4-byte fill record, the colour map's type byte
// with its 3-byte length, then its first index and count: the entries begin at 36.
constexpr std::size_t kColourEntries = 16 + 8 + 4 + 4 + 4;
// 256 entries of three bytes make 768, and the paper's line attributes take 6, so the first shape
// record begins at 36 + 768 + 6 = 810.
constexpr std::size_t kAfterHeader = kColourEntries + 768 + 6;

class WpgWriterTest : public ::testing::Test {
protected:
    // Declared before doc, so it is built first and destroyed last: the document has its
    // application context for its whole life.
    TestAppContext app;
    CKrdDoc doc;
};

TEST_F(WpgWriterTest, ExtentsOf400By200GiveScale80)
{
    CKdExport exporter(&doc);
    exporter.WriteWpgHeader(100, -300, 500, -100, RGB(255, 255, 255));
    // The longer side fills 32000 units: 32000 / 400 = 80. The same scale makes the height 200 *
    // 80 = 16000, as the start record says below.
    EXPECT_DOUBLE_EQ(exporter.WpgScale(), 80.0);
    // The offset is added after scaling, so the left edge lands on 18: 100 * 80 + (18 - 8000) =
    // 18.
    EXPECT_DOUBLE_EQ(exporter.WpgOffsetX(), 18.0 - 100 * 80.0);
    const std::string& b = exporter.WpgBytes();
    EXPECT_EQ(b.substr(0, 4), "\xFFWPC");
    EXPECT_EQ(Word(b, 4), 16);
    EXPECT_EQ(Byte(b, 9), 0x16);
    EXPECT_EQ(Byte(b, kStartRecord), 0x0F);
    EXPECT_EQ(Byte(b, kStartRecord + 1), 6);
    EXPECT_EQ(Word(b, kStartRecord + 4), 32000);
    EXPECT_EQ(Word(b, kStartRecord + 6), 16000);
    // The colour map's long length, 772.
    EXPECT_EQ(Byte(b, kColourEntries - 8), 0x0E);
    EXPECT_EQ(Byte(b, kColourEntries - 7), 0xFF);
    EXPECT_EQ(Word(b, kColourEntries - 6), 772);
    EXPECT_EQ(Word(b, kColourEntries - 2), 256);
    // The paper's line attributes: white is entry 255, width the scale.
    ASSERT_EQ(b.size(), kAfterHeader);
    EXPECT_EQ(Byte(b, kAfterHeader - 6), 0x02);
    EXPECT_EQ(Byte(b, kAfterHeader - 3), 255);
    EXPECT_EQ(Word(b, kAfterHeader - 2), 80);
}

TEST_F(WpgWriterTest, NoHeightDividesNothingByZero)
{
    CKdExport exporter(&doc);
    // The width alone would give 32000 / 400 = 80, but a height of zero is enough to make the
    // scale fall back to 1.
    exporter.WriteWpgHeader(0, -50, 400, -50, RGB(255, 255, 255));
    EXPECT_DOUBLE_EQ(exporter.WpgScale(), 1.0);
    CKdExport both(&doc);
    both.WriteWpgHeader(7, 7, 7, 7, RGB(255, 255, 255));
    EXPECT_DOUBLE_EQ(both.WpgScale(), 1.0);
    // Even a box of no size at all states the full 32000 units of width.
    EXPECT_EQ(Word(both.WpgBytes(), kStartRecord + 4), 32000);
}

struct MapCase {
    int index;
    int red, green, blue;
};

void PrintTo(const MapCase& c, std::ostream* os)
{
    *os << "Entry" << c.index;
}

class WpgMapTest : public ::testing::TestWithParam<MapCase> { };

// Holds three things to one another: the entry's colour, the search from that colour back to the
// entry, and the three bytes the header writes for it.
TEST_P(WpgMapTest, EntryAndItsBytes)
{
    const MapCase& c = GetParam();
    EXPECT_EQ(CKdExport::WpgMapColor(c.index), RGB(c.red, c.green, c.blue));
    EXPECT_EQ(CKdExport::WpgColorIndex(RGB(c.red, c.green, c.blue)), c.index);
    TestAppContext app;
    CKrdDoc doc;
    CKdExport exporter(&doc);
    exporter.WriteWpgHeader(0, 0, 10, 10, 0);
    const std::string& b = exporter.WpgBytes();
    // Entries are three bytes apart in the order red, green, blue, so entry 8 starts at 36 + 24 =
    // 60.
    EXPECT_EQ(Byte(b, kColourEntries + 3 * std::size_t(c.index)), c.red);
    EXPECT_EQ(Byte(b, kColourEntries + 3 * std::size_t(c.index) + 1), c.green);
    EXPECT_EQ(Byte(b, kColourEntries + 3 * std::size_t(c.index) + 2), c.blue);
}

INSTANTIATE_TEST_SUITE_P(Cases, WpgMapTest,
    ::testing::Values(MapCase { 0, 0, 0, 0 }, MapCase { 1, 0, 0, 85 }, MapCase { 8, 0, 109, 170 },
        MapCase { 127, 255, 109, 255 }, MapCase { 255, 255, 255, 255 }),
    [](const ::testing::TestParamInfo<MapCase>& info) {
        return "Entry" + std::to_string(info.param.index);
    });

TEST(WpgColourTest, NearestEntryAndLineStyles)
{
    // This colour is not in the map as it stands, so the nearest entry is taken: white here, and
    // on the next line (0, 0, 85) for a blue of 80.
    EXPECT_EQ(CKdExport::WpgColorIndex(RGB(250, 250, 250)), 255);
    EXPECT_EQ(CKdExport::WpgColorIndex(RGB(0, 0, 80)), 1);
    // The byte above the three colour bytes plays no part in the search: with 0x02 there, black is
    // still entry 0.
    EXPECT_EQ(CKdExport::WpgColorIndex(0x02000000), 0);
    EXPECT_EQ(CKdExport::WpgLineStyle(5), 3); // DOT
    EXPECT_EQ(CKdExport::WpgLineStyle(10), 1); // KDTYPE2
    EXPECT_EQ(CKdExport::WpgLineStyle(1), 2);
    EXPECT_EQ(CKdExport::WpgLineStyle(8), 4);
    EXPECT_EQ(CKdExport::WpgLineStyle(7), 6);
}

// A polyline's length byte, its long form, and its 32-bit form.
struct LengthCase {
    const char* name;
    int points;
    std::vector<int> head; // bytes after the type byte
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class WpgLengthTest : public WpgWriterTest, public ::testing::WithParamInterface<LengthCase> { };

// The record's length is 2 bytes for the count and 4 for each point. Up to 254 it fits one byte;
// from there 0xFF announces a word, and a length over 0x7FFF takes two words, the high one first
// with its top bit set.
TEST_P(WpgLengthTest, PolylineLengthForm)
{
    const LengthCase& c = GetParam();
    CKdExport exporter(&doc);
    // A side of 32000 makes the scale 1, so drawing coordinates are only shifted, by 18 across and
    // 36 up.
    exporter.WriteWpgHeader(0, 0, 32000, 32000, 0);
    std::vector<CPoint3D> points;
    // Rows of 1000 points keep the coordinates small: even 20000 points reach only x 999 and y 19,
    // well inside a signed word.
    for (int i = 0; i < c.points; ++i)
        points.emplace_back(i % 1000, i / 1000, 0);
    ASSERT_TRUE(exporter.WriteWpgPolyline(points));
    const std::string& b = exporter.WpgBytes();
    EXPECT_EQ(Byte(b, kAfterHeader), 0x06);
    for (std::size_t i = 0; i < c.head.size(); ++i)
        EXPECT_EQ(Byte(b, kAfterHeader + 1 + i), c.head[i]) << "byte " << i;
    // The length form varies from 1 to 5 bytes, so the place of the point count depends on the
    // case.
    const std::size_t counted = kAfterHeader + 1 + c.head.size();
    EXPECT_EQ(Word(b, counted), c.points);
    EXPECT_EQ(b.size(), counted + 2 + 4 * std::size_t(c.points));
    // The last point: x 18 + 999 % 1000, y 36 + row.
    EXPECT_EQ(Word(b, b.size() - 4), 18 + (c.points - 1) % 1000);
    EXPECT_EQ(Word(b, b.size() - 2), 36 + (c.points - 1) / 1000);
}

// 63 points give 2 + 252 = 254, and 64 give 258, or 0x0102. 8191 points give 0x7FFE, the last
// length that fits the word form. 8192 give 0x8002, written as the words 0x8000 and 0x8002; 20000
// give 80002, or 0x13882, written as 0x8001 and 0x3882.
INSTANTIATE_TEST_SUITE_P(Cases, WpgLengthTest,
    ::testing::Values(LengthCase { "Points63", 63, { 254 } },
        LengthCase { "Points64", 64, { 0xFF, 0x02, 0x01 } },
        LengthCase { "Points8191", 8191, { 0xFF, 0xFE, 0x7F } },
        LengthCase { "Points8192", 8192, { 0xFF, 0x00, 0x80, 0x02, 0x80 } },
        LengthCase { "Points20000", 20000, { 0xFF, 0x01, 0x80, 0x82, 0x38 } }),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST_F(WpgWriterTest, PolylineBeyondTheWordRangeWritesNothing)
{
    CKdExport exporter(&doc);
    exporter.WriteWpgHeader(0, 0, 32000, 32000, 0);
    // With scale 1 the second x becomes 32750 + 18 = 32768, one more than a signed word holds. The
    // first point would fit, but no part of the record may be left behind.
    std::vector<CPoint3D> points { { 0, 0, 0 }, { 32750, 0, 0 } };
    EXPECT_FALSE(exporter.WriteWpgPolyline(points));
    EXPECT_EQ(exporter.WpgBytes().size(), kAfterHeader);
}

TEST_F(WpgWriterTest, CircleOfTwoPointsIsWhole)
{
    CKdExport exporter(&doc);
    exporter.WriteWpgHeader(0, 0, 32000, 32000, 0);
    // The centre, then a point on the rim: the radius is the root of 30 * 30 + 40 * 40, which is
    // 50. Without a third point the angles run from 0 to 360, wherever the rim point lies.
    const CPoint3D circle[2] = { { 100, 100, 0 }, { 130, 140, 0 } };
    exporter.WriteWpgEllipse(circle, 2);
    // The centre, the start and the end: from straight right to straight up is 0 to 90 degrees.
    const CPoint3D arc[3] = { { 100, 100, 0 }, { 150, 100, 0 }, { 100, 150, 0 } };
    exporter.WriteWpgEllipse(arc, 3);
    const std::string& b = exporter.WpgBytes();
    // Each ellipse takes 2 bytes of type and length and 16 of data, so the second one starts 18
    // bytes after the first.
    ASSERT_EQ(b.size(), kAfterHeader + 36);
    EXPECT_EQ(Byte(b, kAfterHeader), 0x09);
    EXPECT_EQ(Byte(b, kAfterHeader + 1), 16);
    EXPECT_EQ(Word(b, kAfterHeader + 2), 118);
    EXPECT_EQ(Word(b, kAfterHeader + 6), 50);
    EXPECT_EQ(Word(b, kAfterHeader + 12), 0);
    EXPECT_EQ(Word(b, kAfterHeader + 14), 360);
    EXPECT_EQ(Word(b, kAfterHeader + 18 + 12), 0);
    EXPECT_EQ(Word(b, kAfterHeader + 18 + 14), 90);
}

// Export WPG as a user reaches it: the menu command, the name typed.
class WpgWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        app->paths[kWpgDir] = files.path().toUtf8().constData();
    }
    // The answer to the dialog is set up before the command that opens it, and shown must count
    // exactly one dialog. If no file was written the result is an empty string, which the callers'
    // size checks catch.
    std::string ExportThroughMenu(const char* name)
    {
        int shown = 0;
        test_support::WhenFileDialogShownType(name, &shown);
        Command(10083);
        QApplication::processEvents();
        EXPECT_EQ(shown, 1);
        std::ifstream in((files.path() + "/" + name).toStdString(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    QTemporaryDir files;
};

TEST_F(WpgWindowTest, ExportWpgWritesTheLinesAndInvertsThePaperColour)
{
    app->SetPaperColor(RGB(255, 255, 255));
    CPoint3D line[] = { { 0, 0, 0 }, { 40, 20, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    // The entity made last has the number just below the next free one. Its white is the paper's
    // own colour, the case that is inverted.
    doc->SetEntityColor(doc->GetNextEntityID() - 1, 0x02FFFFFF);
    CPoint3D other[] = { { 0, 20, 0 }, { 40, 0, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, other, 2));
    doc->SetEntityColor(doc->GetNextEntityID() - 1, 0x020000FF);
    const std::string b = ExportThroughMenu("out.wpg");
    EXPECT_TRUE(messages.requests().empty());
    // Each line takes 6 bytes of attributes and 12 of polyline: type, length, the count word and
    // two points of 4 bytes.
    ASSERT_GT(b.size(), kAfterHeader + 2 * (6 + 12));
    // Line attributes, then a polyline of two points, twice.
    EXPECT_EQ(Byte(b, kAfterHeader), 0x02);
    EXPECT_EQ(Byte(b, kAfterHeader + 3), 0) << "white on white goes black";
    EXPECT_EQ(Byte(b, kAfterHeader + 6), 0x06);
    EXPECT_EQ(Word(b, kAfterHeader + 8), 2);
    const std::size_t second = kAfterHeader + 6 + 12;
    EXPECT_EQ(Byte(b, second + 3), CKdExport::WpgColorIndex(RGB(255, 0, 0)));
    // The first line runs from the lower left (y up) to the upper right,
    // inside the 32000 units across that the screen box (the drawing and a
    // small margin) fills, twice as wide as high.
    const int x0 = Word(b, kAfterHeader + 10), y0 = Word(b, kAfterHeader + 12);
    const int x1 = Word(b, kAfterHeader + 14), y1 = Word(b, kAfterHeader + 16);
    EXPECT_GE(x0, 18);
    EXPECT_LE(x1, 32018);
    EXPECT_GT(x1 - x0, 0.8 * 32000);
    EXPECT_NEAR(double(x1 - x0) / (y1 - y0), 2.0, 0.1);
    // The end record has no data, so its length is 0. The explicit size of 2 keeps that zero byte
    // in the string, which would otherwise end before it.
    EXPECT_EQ(b.substr(b.size() - 2), std::string("\x10\x00", 2));
}

TEST_F(WpgWindowTest, EntitiesOnHiddenLayersAreNotWritten)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 40, 20, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    CPoint3D hidden[] = { { 0, 20, 0 }, { 40, 0, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, hidden, 2));
    doc->SetEntityLayer(doc->GetNextEntityID() - 1, 5);
    // Clearing bit 2 hides layer 5, which holds just the second line, so the first one must still
    // be written.
    doc->SetLayerFlags(5, BYTE(doc->GetLayerFlags(5) & ~2));
    const std::string b = ExportThroughMenu("hidden.wpg");
    // The header, one line's attributes and polyline, the end.
    EXPECT_EQ(b.size(), kAfterHeader + 6 + 12 + 2);
}

// Text Art, the attribute texts a DXF import makes included, is written as
// a WPG text record (0x0C, its bytes at the end).
TEST_F(WpgWindowTest, TextArtIsWrittenAsText)
{
    CKdImport importer(doc);
    ASSERT_EQ(importer.ImportDxfBytes("0\nSECTION\n2\nENTITIES\n0\nATTRIB\n8\n0\n1\nDoor\n10\n30\n"
                                      "20\n1\n40\n2\n0\nENDSEC\n0\nEOF\n"),
        1);
    const std::string b = ExportThroughMenu("text.wpg");
    // The record is found by its text and read backwards from there, so the test does not depend
    // on what is written before it.
    const std::size_t text = b.find("Door");
    ASSERT_NE(text, std::string::npos);
    // The long form's length (the text and 6), the text's length, then x
    // and y.
    ASSERT_GE(text, 10u);
    EXPECT_EQ(Byte(b, text - 10), 0x0C);
    EXPECT_EQ(Byte(b, text - 9), 0xFF);
    EXPECT_EQ(Word(b, text - 8), 4 + 6);
    EXPECT_EQ(Word(b, text - 6), 4);
}

} // namespace
