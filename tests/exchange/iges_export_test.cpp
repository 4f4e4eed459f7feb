// The IGES writer: reals and the date, the sections and their counts, the
// records of each entity kind, long paths and notes over further lines,
// grids as cells, the same bytes under a decimal-comma locale, and failures
// that leave no file.
#include "dxf_test_support.h"
#include "iges_test_support.h"

#include "../support/comma_locale.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/grid_entity.h"
#include "exchange/export/kd_export.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>

namespace {

using iges_test::Line;
using iges_test::Section;
using iges_test::SplitLines;
using iges_test::Trimmed;

// Checks the IGES writer's output as text, from single numbers and dates up to whole files. The
// fixture holds one drawing with unit 1.0 and a fixed time; a test adds entities, exports to a
// temporary folder, and has the bytes split into 80-column lines. Section() then picks the lines
// of one section by its letter, and Records() joins the parameter lines that belong to the same
// directory entry. Tests that go through a table of cases build a fresh drawing per case, so
// entities from one case do not show up in the next.
struct RealCase {
    const char* name;
    double value;
    const char* text;
};
// GoogleTest finds this overload by the argument's namespace and prints the case's name in place
// of the raw bytes of the struct.
void PrintTo(const RealCase& c, std::ostream* os)
{
    *os << c.name;
}

class IgesReal : public ::testing::TestWithParam<RealCase> { };

TEST_P(IgesReal, EightDecimalsTrailingZerosDropped)
{
    EXPECT_EQ(CKdExport::FormatIgesReal(GetParam().value), GetParam().text);
}

// At least one decimal stays, so 2 is written 2.0. One third is cut to eight digits, and -1e-12
// rounds to zero at that precision and must lose its minus sign as well.
INSTANTIATE_TEST_SUITE_P(Reals, IgesReal,
    ::testing::Values(RealCase { "OneAndAHalf", 1.5, "1.5" }, RealCase { "Two", 2.0, "2.0" },
        RealCase { "Zero", 0.0, "0.0" }, RealCase { "MinusAnEighth", -0.125, "-0.125" },
        RealCase { "OneThird", 1.0 / 3.0, "0.33333333" },
        RealCase { "TinyNegativeIsZero", -1e-12, "0.0" },
        RealCase { "Large", 123456.75, "123456.75" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IgesDate, TwoDigitGroups)
{
    std::tm time {};
    // std::tm counts years from 1900 and months from 0, so 105 and 2 mean March 2005 and give
    // 0503. Single digits are padded with a zero.
    time.tm_year = 105;
    time.tm_mon = 2;
    time.tm_mday = 2;
    time.tm_hour = 9;
    time.tm_min = 7;
    time.tm_sec = 1;
    EXPECT_EQ(CKdExport::FormatIgesDate(time), "050302.090701");
    // The minute and second stay as set above, so the expected text still ends in 0701; year 126
    // gives 26 and month 11 gives 12.
    time.tm_year = 126;
    time.tm_mon = 11;
    time.tm_mday = 31;
    time.tm_hour = 23;
    EXPECT_EQ(CKdExport::FormatIgesDate(time), "261231.230701");
}

class IgesWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // With a unit of 1.0 the coordinates in the file equal those in the drawing.
        doc.SetDrawingUnit(1.0);
        // A fixed time makes the date in the global section predictable and two exports comparable
        // byte for byte.
        time.tm_year = 105;
        time.tm_mon = 2;
        time.tm_mday = 2;
        time.tm_hour = 9;
        time.tm_min = 7;
        time.tm_sec = 1;
    }

    int Add(int type, std::vector<CPoint3D> points, const char* text = "")
    {
        // The ID is read before the call because AddEntity() answers with success or failure, not
        // with the new entity's ID.
        const int id = doc.GetNextEntityID();
        EXPECT_EQ(doc.AddEntity(type, points.data(), int(points.size()), text), 1);
        return id;
    }
    std::string Path(const char* name = "out.igs") const
    {
        return (dir.path() + "/" + name).toStdString();
    }
    std::string Export(const std::string& path)
    {
        CKdExport exporter(&doc);
        exporter.SetIgesTime(time);
        // A failed export gives an empty string, which callers must rule out before they compare
        // contents.
        if (!exporter.WriteIgesFile(path.c_str()))
            return {};
        return dxf_test::ReadBytes(path);
    }
    std::vector<Line> ExportLines(const std::string& path = {})
    {
        const std::string bytes = Export(path.empty() ? Path() : path);
        bool ok = false;
        auto lines = SplitLines(bytes, &ok);
        EXPECT_TRUE(ok) << "every line 80 columns and CR LF";
        return lines;
    }
    // The parameter data of every record, in order.
    static std::vector<std::vector<std::string>> Records(const std::vector<Line>& lines)
    {
        std::vector<std::vector<std::string>> records;
        // Directory pointers start at 1, so -1 makes the first parameter line open a record.
        int last = -1;
        for (const auto& line : Section(lines, 'P')) {
            // Columns 65 to 72 of a parameter line name the directory entry it belongs to.
            // Consecutive lines with one pointer form one record: pointers 1, 1, 3 give a record
            // of two lines and one of a single line.
            const int pointer = std::stoi(line.text.substr(64, 8));
            if (pointer != last)
                records.emplace_back();
            last = pointer;
            records.back().push_back(Trimmed(line.text.substr(0, 64)));
        }
        return records;
    }

    // Members are built in this order and destroyed in reverse, so the application context exists
    // before the drawing and outlives it.
    dxf_test::DxfAppContext app;
    CKrdDoc doc;
    QTemporaryDir dir;
    std::tm time {};
};

TEST_F(IgesWriterTest, OneLine)
{
    doc.SetCurrentLayer(3);
    Add(kLineType, { { 0, 0, 0 }, { 1, 1, 0 } });
    const auto lines = ExportLines();
    // Two start lines, three global, two directory, one parameter and one terminate line.
    ASSERT_EQ(lines.size(), 2u + 3u + 2u + 1u + 1u);
    EXPECT_EQ(Trimmed(lines[0].data), "KORDALYNE DRAWING");
    EXPECT_EQ(Trimmed(lines[1].data), Path());
    const auto directory = Section(lines, 'D');
    ASSERT_EQ(directory.size(), 2u);
    EXPECT_EQ(directory[0].text,
        "     110       1       1       1       3                        000000  D      1");
    EXPECT_EQ(directory[1].text.substr(0, 32), "     110       0       1       1");
    EXPECT_EQ(directory[1].sequence, 2);
    const auto parameters = Section(lines, 'P');
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0].text,
        "110,0.0,0.0,0.0,1.0,1.0,0.0;                                           1P      1");
    EXPECT_EQ(Trimmed(lines.back().text.substr(0, 72)), "S      2G      3D      2P      1");
    EXPECT_EQ(lines.back().text.substr(72), "T      1");
}

TEST_F(IgesWriterTest, EmptyDrawing)
{
    // Without entities the start, global and terminate lines are still written: 2 + 3 + 1 = 6.
    const auto lines = ExportLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(Trimmed(lines.back().text.substr(0, 72)), "S      2G      3D      0P      0");
}

TEST_F(IgesWriterTest, GlobalSectionDateEndsInAComma)
{
    const auto global = Section(ExportLines(), 'G');
    ASSERT_EQ(global.size(), 3u);
    const std::string path = Path();
    // Strings carry their length before an H, so the path's count has to follow the temporary
    // folder's actual length.
    EXPECT_EQ(
        Trimmed(global[0].data), ",,9HKORDALYNE," + std::to_string(path.size()) + "H" + path + ",");
    // The date takes 6 + 1 + 6 = 13 characters, hence 13H.
    EXPECT_EQ(Trimmed(global[1].data),
        "4HTSLY,1H3,16,8,24,8,56,1H ,1.0,1,4HINCH,1,1.0,13H050302.090701,");
    EXPECT_EQ(Trimmed(global[2].data), "0.00001,1.0E5,1H ,1H ;");
}

TEST_F(IgesWriterTest, LongPathRunsOnOverFurtherLines)
{
    const std::string folder = (dir.path() + "/" + QString(70, 'f')).toStdString();
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/" + std::string(60, 'n') + ".igs";
    // More than two full lines of 72 columns, so the path needs at least three start lines.
    ASSERT_GT(path.size(), 144u);
    Add(kLineType, { { 0, 0, 0 }, { 1, 1, 0 } });
    const auto lines = ExportLines(path);
    const auto start = Section(lines, 'S');
    // One title line, then the path's length divided by 72 and rounded up: 150 characters would
    // take (150 + 71) / 72 = 3 lines.
    ASSERT_EQ(start.size(), 1u + (path.size() + 71) / 72);
    std::string startPath;
    for (std::size_t i = 1; i < start.size(); ++i) {
        startPath += start[i].data;
        EXPECT_EQ(start[i].sequence, int(i + 1));
    }
    EXPECT_EQ(Trimmed(startPath), path);
    const auto global = Section(lines, 'G');
    std::string globalText;
    // The last two global lines hold the fixed fields; all lines before them carry the path.
    for (std::size_t i = 0; i + 2 < global.size(); ++i)
        globalText += global[i].data;
    EXPECT_EQ(
        Trimmed(globalText), ",,9HKORDALYNE," + std::to_string(path.size()) + "H" + path + ",");
    char terminate[64];
    // The terminate line repeats the real section counts, each right-aligned in seven columns,
    // while one entity still makes two directory lines and one parameter line.
    std::snprintf(terminate, sizeof terminate, "S%7dG%7dD      2P      1", int(start.size()),
        int(global.size()));
    EXPECT_EQ(Trimmed(lines.back().text.substr(0, 72)), terminate);
}

TEST_F(IgesWriterTest, LineOverTwoParameterLinesWhenItsValuesAreLong)
{
    const struct {
        CPoint3D a, b;
        std::size_t lines;
    } cases[] = {
        // Six values of 54 characters together fit one line.
        { { 10000.125, 1000.125, 0 }, { 10000.125, 1000.125, 0 }, 1 },
        // 1234567.12345678 and the rest make 55 and more.
        { { 1234567.12345678, 1234567.12345678, 0 }, { 1234567.12345678, 0, 0 }, 2 },
    };
    for (const auto& c : cases) {
        CKrdDoc fresh;
        fresh.SetDrawingUnit(1.0);
        const int id = fresh.GetNextEntityID();
        CPoint3D points[] = { c.a, c.b };
        ASSERT_EQ(fresh.AddEntity(kLineType, points, 2, ""), 1);
        (void)id;
        CKdExport exporter(&fresh);
        ASSERT_EQ(exporter.WriteIgesFile(Path().c_str()), 1);
        bool ok = false;
        const auto lines = SplitLines(dxf_test::ReadBytes(Path()), &ok);
        EXPECT_TRUE(ok);
        const auto records = Records(lines);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].size(), c.lines);
        // The fourth field of an entry's second directory line is its number of parameter lines,
        // and must agree with the lines written.
        EXPECT_EQ(std::stoi(Section(lines, 'D')[1].text.substr(24, 8)), int(c.lines));
        std::string all;
        for (const auto& text : records[0])
            all += text;
        EXPECT_EQ(all.back(), ';');
        EXPECT_EQ(all.rfind("110,", 0), 0u);
    }
}

TEST_F(IgesWriterTest, ArcsAndCircles)
{
    Add(kCircleArcType, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    // Two points: a whole circle, ending where it starts.
    Add(kCircleArcType, { { 5, 5, 0 }, { 7, 5, 0 } });
    const auto records = Records(ExportLines());
    ASSERT_EQ(records.size(), 2u);
    // The points are centre, start and end; the record puts the common z first, then x and y of
    // each.
    EXPECT_EQ(records[0], (std::vector<std::string> { "100,0.0,0.0,0.0,1.0,0.0,", "0.0,1.0,0;" }));
    EXPECT_EQ(records[1], (std::vector<std::string> { "100,0.0,5.0,5.0,7.0,5.0,", "7.0,5.0,0;" }));
}

TEST_F(IgesWriterTest, VectorsInDrawingUnitsOneLinePerSegment)
{
    // Coordinates are divided by the unit: 10 becomes 5.0 and 5 becomes 2.5. Three points make two
    // segments, the second starting where the first ends.
    doc.SetDrawingUnit(2.0);
    Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 5, 0 } });
    const auto lines = ExportLines();
    const auto records = Records(lines);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][0], "110,0.0,0.0,0.0,5.0,0.0,0.0;");
    EXPECT_EQ(records[1][0], "110,5.0,0.0,0.0,5.0,2.5,0.0;");
    // Each parameter line points at its entry's first directory line.
    const auto parameters = Section(lines, 'P');
    EXPECT_EQ(std::stoi(parameters[1].text.substr(64, 8)), 3);
    EXPECT_EQ(std::stoi(Section(lines, 'D')[2].text.substr(8, 8)), 2);
}

TEST_F(IgesWriterTest, NotesOverAsManyLinesAsTheyNeed)
{
    // Two lines of values come first, then the text with its length, H and semicolon in pieces of
    // 64 columns. 60 characters fill 3 + 60 + 1 = 64, one line; 61 push the semicolon onto
    // another. 123 fill 4 + 123 + 1 = 128, exactly two lines, and 124 need a third, five in all.
    const struct {
        std::size_t length;
        std::size_t lines;
    } cases[] = { { 1, 3 }, { 60, 3 }, { 61, 4 }, { 100, 4 }, { 122, 4 }, { 123, 4 }, { 124, 5 },
        { 255, 7 } };
    for (const auto& c : cases) {
        CKrdDoc fresh;
        fresh.SetDrawingUnit(1.0);
        const std::string text(c.length, 'x');
        // The corners give a width of 10 and a height of 2, which return as 10.0,2.0 in the
        // record's first line; 1.57079633 there is half of pi to eight decimals.
        CPoint3D points[] = { { 1, 1, 0 }, { 11, 1, 0 }, { 1, 3, 0 }, { 11, 3, 0 } };
        ASSERT_EQ(fresh.AddEntity(kTextType, points, 4, text.c_str()), 1);
        CKdExport exporter(&fresh);
        ASSERT_EQ(exporter.WriteIgesFile(Path().c_str()), 1);
        bool ok = false;
        const auto lines = SplitLines(dxf_test::ReadBytes(Path()), &ok);
        EXPECT_TRUE(ok) << c.length;
        const auto records = Records(lines);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].size(), c.lines) << c.length;
        EXPECT_EQ(std::stoi(Section(lines, 'D')[1].text.substr(24, 8)), int(c.lines)) << c.length;
        std::string string;
        // Pieces are joined from the third line on, so a character lost or doubled at a line break
        // shows in the comparison.
        for (std::size_t i = 2; i < records[0].size(); ++i)
            string += records[0][i];
        EXPECT_EQ(string, std::to_string(c.length) + "H" + text + ";") << c.length;
        EXPECT_EQ(
            records[0][0], "212,1," + std::to_string(c.length) + ",10.0,2.0,0,1.57079633,0.0,");
        EXPECT_EQ(records[0][1], "0,0,1.0,1.0,0.0,");
    }
    // 61 characters: the third line holds 61H and all of them, the fourth
    // only the semicolon.
    CKrdDoc fresh;
    fresh.SetDrawingUnit(1.0);
    const std::string text(61, 'y');
    CPoint3D points[] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
    ASSERT_EQ(fresh.AddEntity(kTextType, points, 3, text.c_str()), 1);
    CKdExport exporter(&fresh);
    ASSERT_EQ(exporter.WriteIgesFile(Path().c_str()), 1);
    bool ok = false;
    const auto records = Records(SplitLines(dxf_test::ReadBytes(Path()), &ok));
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 4u);
    EXPECT_EQ(records[0][2], "61H" + text);
    EXPECT_EQ(records[0][3], ";");
}

// Text Art, the attribute texts a DXF import makes included, is written as
// a note (212) along its base line.
TEST_F(IgesWriterTest, TextArtIsWrittenAsANote)
{
    CKdImport importer(&doc);
    // DXF text alternates group code and value: 1 carries the text Door, 10 and 20 the position 30
    // and 1, and 40 the height 2.
    ASSERT_EQ(importer.ImportDxfBytes("0\nSECTION\n2\nENTITIES\n0\nATTRIB\n8\n0\n1\nDoor\n10\n30\n"
                                      "20\n1\n40\n2\n0\nENDSEC\n0\nEOF\n"),
        1);
    const auto records = Records(ExportLines());
    ASSERT_EQ(records.size(), 1u);
    // The lines are joined because where they break depends on the lengths of the values before
    // them.
    std::string record;
    for (const auto& line : records[0])
        record += line;
    EXPECT_EQ(record.rfind("212,1,4,", 0), 0u) << record;
    EXPECT_NE(record.find(",30.0,1.0,0.0,4HDoor;"), std::string::npos) << record;
}

TEST_F(IgesWriterTest, GridIsOneCellPerFourPoints)
{
    // Each pair of neighbouring rows gives one cell less than the points in its shorter row: 4, 4,
    // 4 gives 3 + 3 = 6 and 4, 2, 5 gives 1 + 1 = 2. A single row has no neighbour and gives none.
    const struct {
        std::vector<int> rows;
        std::size_t cells;
    } cases[] = { { { 4, 4, 4 }, 6 }, { { 4, 2, 5 }, 2 }, { { 3 }, 0 } };
    for (const auto& c : cases) {
        CKrdDoc fresh;
        fresh.SetDrawingUnit(1.0);
        CDrawEntity params;
        // For the grid itself the point count is the number of its rows; each row is then added
        // below as a line with its own count.
        params.SetPointCount(int(c.rows.size()));
        C3DGridEntity* grid = fresh.AddGridEntity(&params, nullptr);
        ASSERT_TRUE(grid);
        for (std::size_t row = 0; row < c.rows.size(); ++row) {
            std::vector<CPoint3D> profile;
            for (int column = 0; column < c.rows[row]; ++column)
                profile.emplace_back(column, double(row), 0);
            CDrawEntity line;
            line.SetTypeCode(BYTE(kLineType));
            line.SetPointCount(c.rows[row]);
            ASSERT_EQ(fresh.AddDrawEntity(&line, profile.data(), grid), 1);
        }
        CKdExport exporter(&fresh);
        ASSERT_EQ(exporter.WriteIgesFile(Path().c_str()), 1);
        bool ok = false;
        const auto lines = SplitLines(dxf_test::ReadBytes(Path()), &ok);
        const auto records = Records(lines);
        ASSERT_EQ(records.size(), c.cells);
        for (const auto& record : records) {
            ASSERT_EQ(record.size(), 5u);
            EXPECT_EQ(record[0].rfind("106,1,5,0.0,", 0), 0u);
            // The first 12 characters are 106,1,5,0.0, and what follows is the first point. It
            // must equal the fifth point, apart from the closing semicolon, so the cell's outline
            // is closed.
            EXPECT_EQ(record[0].substr(12), record[4].substr(0, record[4].size() - 1) + ",");
        }
        if (!records.empty()) {
            // The cell runs around its edge, (0,0), (1,0), (1,1), (0,1); crossing over between the
            // rows would give a bow-tie.
            EXPECT_EQ(records[0][0], "106,1,5,0.0,0.0,0.0,");
            EXPECT_EQ(records[0][1], "1.0,0.0,");
            EXPECT_EQ(records[0][2], "1.0,1.0,");
            EXPECT_EQ(records[0][3], "0.0,1.0,");
            EXPECT_EQ(Section(lines, 'D')[1].text.substr(0, 40),
                "     106       0       1       5      63");
        }
    }
}

TEST_F(IgesWriterTest, SameBytesUnderACommaLocale)
{
    doc.SetDrawingUnit(2.0);
    Add(kLineType, { { 10.25, 4, 0 }, { 20, -4.5, 0 } });
    Add(kCircleArcType, { { 1, 1, 0 }, { 3, 1, 0 }, { 1, -1, 0 } });
    Add(kTextType, { { 1, 2, 0 }, { 5, 2, 0 }, { 1, 4.5, 0 } }, "1,5");
    Add(kPlaneType, { { 0, 0, 0 }, { 2, 0, 0 }, { 2, 2, 0 } });
    // The reference bytes are taken before the locale changes, since the guard below stays in
    // force to the end of the test.
    const std::string plain = Export(Path());
    ASSERT_FALSE(plain.empty());
    const test_support::CommaLocale comma;
    if (!comma.IsSet())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (tools/install-deps)";
    // The path is part of the file's text, so both exports must go to the same one to be
    // comparable.
    EXPECT_EQ(Export(Path()), plain);
    EXPECT_NE(plain.find("110,5.125,2.0,0.0,10.0,-2.25,0.0;"), std::string::npos);
}

TEST_F(IgesWriterTest, FailuresLeaveNoFileAndTheDrawingAsItWas)
{
    Add(kLineType, { { 0, 0, 0 }, { 1, 0, 0 } });
    Add(kHatchType, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } });
    CKdExport missingFolder(&doc);
    const std::string nowhere = Path("missing/out.igs");
    EXPECT_EQ(missingFolder.WriteIgesFile(nowhere.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // Where this device exists it can be opened but refuses data as if the disk were full, so it
    // tests a failure while writing rather than while opening.
    if (std::filesystem::exists("/dev/full")) {
        CKdExport full(&doc);
        EXPECT_EQ(full.WriteIgesFile("/dev/full"), 0);
    }
    // The hatch's pieces are written and gone again.
    const std::string bytes = Export(Path());
    ASSERT_FALSE(bytes.empty());
    bool ok = false;
    // The line accounts for one record, so a second one shows that the hatch was written too.
    EXPECT_GT(Records(SplitLines(bytes, &ok)).size(), 1u);
    // The pieces made for the hatch must not stay in the drawing: the line and the hatch are the
    // two entities left.
    EXPECT_EQ(doc.GetEntityCount(), 2);
}

} // namespace
