// The IGES reader: the parameter tokenizer, directory entries, each entity
// kind as it arrives in the drawing, matrices, subfigures and arrays, the
// files it refuses whole, and our own files read back.
#include "../support/comma_locale.h"
#include "dxf_test_support.h"
#include "iges_test_support.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/export/kd_export.h"
#include "exchange/import/iges_reader.h"
#include "exchange/import/kd_import.h"
#include "geometry/standard_colors.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>

namespace {

using iges_test::FileBuilder;

struct Made {
    int type;
    std::vector<CPoint3D> points;
    std::string text;
    int layer;
    COLORREF color;
};

class IgesImportTest : public ::testing::Test {
protected:
    void SetUp() override { doc.SetDrawingUnit(1.0); }

    int Import(const std::string& bytes)
    {
        const int first = doc.GetNextEntityID();
        CKdImport importer(&doc);
        const int result = importer.ImportIgesBytes(bytes);
        refused = importer.WasRefused();
        report = importer.GetReport();
        made.clear();
        for (int id = first; id < doc.GetNextEntityID(); ++id) {
            CEntity* e = doc.GetEntity(id);
            if (!e || e->GetID() != id || e->GetTypeCode() > kGroupedTypeOffset)
                continue;
            Made m { e->GetTypeCode(), {}, {}, e->GetLayer(), e->GetColor() };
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
    static void ExpectPoints(
        const Made& m, const std::vector<CPoint3D>& points, double tolerance = 1e-9)
    {
        ASSERT_EQ(m.points.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(m.points[i].x, points[i].x, tolerance) << i;
            EXPECT_NEAR(m.points[i].y, points[i].y, tolerance) << i;
            EXPECT_EQ(m.points[i].z, 0.0) << i;
        }
    }

    dxf_test::DxfAppContext app;
    CKrdDoc doc;
    std::vector<Made> made;
    bool refused = false;
    std::string report;
};

struct NumberCase {
    const char* name;
    const char* token;
    bool ok;
    double value;
    bool empty;
};
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class IgesNumber : public ::testing::TestWithParam<NumberCase> { };

TEST_P(IgesNumber, LongestLeadingNumber)
{
    const auto& c = GetParam();
    const auto check = [&] {
        double value = -99.0;
        bool empty = false;
        EXPECT_EQ(IgesReader::ParseNumber(c.token, &value, &empty), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(empty, c.empty);
        }
    };
    check();
    // The same under a decimal-comma locale.
    const test_support::CommaLocale comma;
    if (!comma.IsSet())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (tools/install-deps)";
    check();
}

INSTANTIATE_TEST_SUITE_P(Numbers, IgesNumber,
    ::testing::Values(NumberCase { "ExponentD", "1.5D3,", true, 1500.0, false },
        NumberCase { "ExponentE", "1.5E3,", true, 1500.0, false },
        NumberCase { "EmptyParameter", ",", true, 0.0, true },
        NumberCase { "LeadingPoint", "-.5,", true, -0.5, false },
        NumberCase { "SignedExponent", "2.5D-1;", true, 0.25, false },
        NumberCase { "NotFinite", "1D999,", false, 0.0, false },
        NumberCase { "Underflow", "1.5D-999,", true, 0.0, false },
        NumberCase { "Overflow", "1.5D+999,", false, 0.0, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IgesImportTest, TokenizerEdgeCases)
{
    // 1.5D3 reads 1500, -.5 is -0.5, an empty parameter 0, "1 2;" reads 2.
    FileBuilder file;
    file.Add(110, "110,1.5D3,-.5,,4,0,1 2;");
    ASSERT_EQ(Import(file.Text()), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kLineType);
    ExpectPoints(made[0], { { 1500, -0.5, 0 }, { 4, 0, 0 } });
}

TEST_F(IgesImportTest, LineEndsAndEmptyLinesReadAlike)
{
    FileBuilder file;
    file.Add(110, "110,0,0,0,\n1,2,0;");
    const std::string crlf = file.Text("\r\n");
    std::string lf = file.Text("\n");
    // An empty line between the sections.
    lf.insert(lf.find('\n') + 1, "\n");
    for (const std::string& bytes : { crlf, lf }) {
        ASSERT_EQ(Import(bytes), 1);
        ASSERT_EQ(made.size(), 1u);
        ExpectPoints(made[0], { { 0, 0, 0 }, { 1, 2, 0 } });
    }
}

TEST_F(IgesImportTest, EntriesWithoutParametersLeaveNothing)
{
    FileBuilder file;
    file.Add(110, "110,0,0,0,1,1,0;");
    std::string text = file.Text("\n");
    // No P lines: the entry is registered, but nothing with points is made.
    std::string withoutParameters;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.size() < 73 || line[72] != 'P')
            withoutParameters += line + "\n";
    const int before = doc.GetEntityCount();
    // A file that makes nothing says so.
    ASSERT_EQ(Import(withoutParameters), 0);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(doc.GetEntityCount(), before);
    EXPECT_EQ(
        report, "Nothing was imported from the file: it holds no entity this program can make.");
}

// B-spline curves and surfaces and the other kinds the reader does not take
// are counted by kind; a file of nothing else says so and makes nothing, a
// file that is no IGES file at all says that.
TEST_F(IgesImportTest, KindsNotReadAreReported)
{
    FileBuilder splines;
    splines.Add(126, "126,1,1,1,0,1,0,0.0,0.0,1.0,1.0,1.0,1.0,0.0,0.0,0.0,1.0,1.0,0.0,0.0,1.0;");
    splines.Add(126, "126,1,1,1,0,1,0,0.0,0.0,1.0,1.0,1.0,1.0,0.0,0.0,0.0,1.0,1.0,0.0,0.0,1.0;");
    splines.Add(144, "144,1,0,0,0;");
    splines.Add(314, "314,10.0,20.0,30.0;");
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(Import(splines.Text("\n")), 0);
    EXPECT_FALSE(refused);
    EXPECT_EQ(report,
        "Nothing was imported from the file: its 3 entities are of kinds this program does not "
        "read (B-spline curve (126) 2, trimmed surface (144) 1).");
    EXPECT_EQ(doc.GetNextEntityID(), next);

    FileBuilder mixed;
    mixed.Add(110, "110,0,0,0,1,1,0;");
    mixed.Add(128,
        "128,1,1,1,1,0,0,1,0,0,0.0,0.0,1.0,1.0,0.0,0.0,1.0,1.0,1.0,1.0,1.0,1.0,0.0,0.0,"
        "0.0,1.0,0.0,0.0,0.0,1.0,0.0,1.0,1.0,0.0,0.0,1.0,0.0,1.0;");
    EXPECT_EQ(Import(mixed.Text("\n")), 1);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(report,
        "1 entity of a kind this program does not read was skipped (B-spline surface (128) 1).");

    for (const std::string& noise :
        { std::string("\x8f\x13 random bytes\r\n\xff\xfe"), std::string("H\0E\0L\0L\0O\0", 10) }) {
        EXPECT_EQ(Import(noise), 0);
        EXPECT_EQ(report.rfind("Nothing was imported from the file: it is not an IGES file", 0), 0u)
            << report;
        EXPECT_EQ(doc.GetNextEntityID(), next + 1);
    }
}

// A path the running command carries keeps a known IGES extension in any
// case (".iges" too, which is longer than three characters); a path without
// one gets ".IGS". Import and export both.
TEST_F(IgesImportTest, KnownExtensionsOfACommandsPathAreKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileBuilder file;
    file.Add(110, "110,0,0,0,1,1,0;");
    const struct {
        const char* given;
        const char* read;
    } cases[] = { { "a.iges", "a.iges" }, { "b.IGES", "b.IGES" }, { "c.igs", "c.igs" },
        { "d.IGS", "d.IGS" }, { "e", "e.IGS" } };
    for (const auto& c : cases) {
        const std::string read = (dir.path() + "/" + c.read).toStdString();
        std::ofstream(read, std::ios::binary) << file.Text();
        doc.PushCommandRecord(10359, 0);
        doc.SetCommandFilePath((dir.path() + "/" + c.given).toStdString().c_str());
        const int next = doc.GetNextEntityID();
        CKdImport importer(&doc);
        EXPECT_EQ(importer.ImportIgesFile(), 1) << c.given;
        doc.PopCommandRecord();
        EXPECT_EQ(doc.GetNextEntityID(), next + 1) << c.given;
    }
    for (const auto& c : cases) {
        const std::string written = (dir.path() + "/out-" + c.read).toStdString();
        doc.PushCommandRecord(10355, 0);
        doc.SetCommandFilePath((dir.path() + "/out-" + c.given).toStdString().c_str());
        CKdExport exporter(&doc);
        EXPECT_EQ(exporter.ExportIgesFile(), 1) << c.given;
        doc.PopCommandRecord();
        EXPECT_TRUE(std::ifstream(written).good()) << written;
    }
    EXPECT_FALSE(std::ifstream((dir.path() + "/out-a.iges.IGS").toStdString()).good());
}

TEST_F(IgesImportTest, LevelsAndColours)
{
    const struct {
        int level;
        int color;
        int layer;
        COLORREF expected;
    } cases[] = { { 0, 0, 1, GetStandardColor(0) }, { 125, 17, 126, GetStandardColor(1) },
        { 126, -5, 0, GetStandardColor(0) }, { -3, 12, 4, GetStandardColor(12) },
        { 2, 1, 3, GetStandardColor(0) } };
    for (const auto& c : cases) {
        FileBuilder file;
        file.Add(110, "110,0,0,0,1,1,0;", 0, c.level, 0, c.color);
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].layer, c.layer) << c.level;
        EXPECT_EQ(made[0].color, c.expected) << c.color;
        EXPECT_TRUE(doc.GetLayerFlags(c.layer) & 1) << c.layer;
    }
    EXPECT_EQ(GetStandardColor(17), GetStandardColor(1));
}

TEST_F(IgesImportTest, CurvesAndPoints)
{
    FileBuilder file;
    file.Add(100, "100,0,0,0,1,0,0,1;");
    file.Add(104, "104,4,0,9,0,0,-36,0,3,0,0,2;", 1);
    file.Add(106, "106,1,3,5,0,0,1,0,1,1;", 63);
    file.Add(106, "106,4,2,0,0,0,1,1,1;", 63);
    file.Add(116, "116,3,4,5,0;");
    file.Add(112,
        "112,3,1,2,3,0,1,2,3,"
        "\n0,1,0,0,0,0,0,0,0,0,0,0,"
        "\n1,1,0,0,1,0,0,0,0,0,0,0,"
        "\n2,1,0,0,1,1,0,0,0,0,0,0;");
    ASSERT_EQ(Import(file.Text()), 1);
    ASSERT_EQ(made.size(), 5u);
    // The arc: centre, start, end and centre + (r, r).
    EXPECT_EQ(made[0].type, kCircleArcType);
    ExpectPoints(made[0], { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } });
    // The ellipse: its axis points (0, 2) and (3, 0).
    EXPECT_EQ(made[1].type, kBackArcType);
    ExpectPoints(made[1], { { 0, 0, 0 }, { 0, 2, 0 }, { 3, 0, 0 }, { 0, 2, 0 }, { 3, 0, 0 } });
    // Copious data with a common z of 5: stored flat.
    ExpectPoints(made[2], { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 } });
    // Interpretation 4 holds no points: nothing is made for it; the point.
    ExpectPoints(made[3], { { 3, 4, 0 } });
    // The spline's segment starts and the end of its last segment.
    EXPECT_EQ(made[4].type, kCurveType);
    ExpectPoints(made[4], { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 1, 0 }, { 3, 2, 0 } });
}

TEST_F(IgesImportTest, PointsBeyondTheListAreNotRead)
{
    std::string record = "106,1,400,0";
    for (int i = 0; i < 400; ++i)
        record += "," + std::to_string(i) + ",0";
    FileBuilder file;
    file.Add(106, record + ";", 12);
    ASSERT_EQ(Import(file.Text()), 1);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0].points.size(), std::size_t(kMaxIgesPoints));
    EXPECT_EQ(made[0].points.back().x, 300.0);
}

TEST_F(IgesImportTest, CompositeCurves)
{
    {
        // (0,0)-(1,0) and (2,0)-(1,0): one polyline, the second reversed.
        FileBuilder file;
        const int a = file.Add(110, "110,0,0,0,1,0,0;");
        const int b = file.Add(110, "110,2,0,0,1,0,0;");
        file.Add(102, "102,2," + std::to_string(a) + "," + std::to_string(b) + ";");
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 1u);
        ExpectPoints(made[0], { { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 } });
    }
    {
        // Two lines that do not touch: two polylines.
        FileBuilder file;
        const int a = file.Add(110, "110,0,0,0,1,0,0;");
        const int b = file.Add(110, "110,5,0,0,6,0,0;");
        file.Add(102, "102,2," + std::to_string(a) + "," + std::to_string(b) + ";");
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 2u);
        ExpectPoints(made[0], { { 0, 0, 0 }, { 1, 0, 0 } });
        ExpectPoints(made[1], { { 5, 0, 0 }, { 6, 0, 0 } });
    }
    {
        // A quarter circle and a line on from its end: 7 + 1 points.
        FileBuilder file;
        const int arc = file.Add(100, "100,0,0,0,1,0,0,1;");
        const int line = file.Add(110, "110,0,1,0,-1,1,0;");
        file.Add(102, "102,2," + std::to_string(arc) + "," + std::to_string(line) + ";");
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 1u);
        ASSERT_EQ(made[0].points.size(), 8u);
        EXPECT_EQ(made[0].points[6].x, 0.0);
        EXPECT_EQ(made[0].points[6].y, 1.0);
        EXPECT_EQ(made[0].points[7].x, -1.0);
    }
    {
        // Touching lines under different matrices are split at the change.
        FileBuilder file;
        const int m = file.Add(124, "124,1,0,0,5,0,1,0,0,0,0,1,0;");
        const int a = file.Add(110, "110,0,0,0,1,0,0;");
        const int b = file.Add(110, "110,1,0,0,2,0,0;", 0, 0, m);
        file.Add(102, "102,2," + std::to_string(a) + "," + std::to_string(b) + ";");
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 2u);
        ExpectPoints(made[0], { { 0, 0, 0 }, { 1, 0, 0 } });
        ExpectPoints(made[1], { { 6, 0, 0 }, { 7, 0, 0 } });
    }
}

TEST_F(IgesImportTest, SurfacesAsGridLines)
{
    {
        // A half turn of a 5-point generatrix about the x axis: 13 lines.
        FileBuilder file;
        const int axis = file.Add(110, "110,0,0,0,1,0,0;");
        const int curve = file.Add(106, "106,1,5,0,0,1,1,2,2,1,3,1,4,2;", 12);
        file.Add(120,
            "120," + std::to_string(axis) + "," + std::to_string(curve) + ",0,3.14159265358979;");
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 13u);
        for (const auto& m : made) {
            EXPECT_EQ(m.type, kLineType);
            EXPECT_EQ(m.points.size(), 5u);
        }
        // The first lies as the generatrix, the last mirrored in the axis.
        EXPECT_NEAR(made.front().points[1].y, 2.0, 1e-9);
        EXPECT_NEAR(made.back().points[1].y, -2.0, 1e-9);
    }
    {
        // Three turns and a quarter sweep a quarter: seven positions.
        FileBuilder file;
        const int axis = file.Add(110, "110,0,0,0,1,0,0;");
        const int curve = file.Add(106, "106,1,3,0,0,1,1,2,2,1;", 12);
        file.Add(120,
            "120," + std::to_string(axis) + "," + std::to_string(curve) + ",0,20.420352248333657;");
        ASSERT_EQ(Import(file.Text()), 1);
        EXPECT_EQ(made.size(), 7u);
    }
    {
        // A line turned a whole time: the two circles of its ends, 25 points.
        FileBuilder file;
        const int axis = file.Add(110, "110,0,0,0,1,0,0;");
        const int curve = file.Add(110, "110,0,1,0,1,2,0;");
        file.Add(120,
            "120," + std::to_string(axis) + "," + std::to_string(curve) + ",0,6.28318530717959;");
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0].points.size(), 25u);
        EXPECT_EQ(made[1].points.size(), 25u);
    }
    {
        // A spline surface of M = 2, N = 3: three lines of four points.
        std::string record = "114,3,1,2,3,0,1,2,0,1,2,3";
        for (int patch = 0; patch < 3 * 4; ++patch) {
            const int i = patch / 4;
            const int j = patch % 4;
            std::string values[48];
            for (auto& v : values)
                v = "0";
            values[0] = std::to_string(i);
            values[16] = std::to_string(j);
            values[1] = "1"; // x grows with s
            values[20] = "1"; // y grows with t
            for (const auto& v : values)
                record += "," + v;
        }
        FileBuilder file;
        file.Add(114, record + ";");
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 3u);
        for (const auto& m : made)
            EXPECT_EQ(m.points.size(), 4u);
        ExpectPoints(made[2], { { 2, 0, 0 }, { 2, 1, 0 }, { 2, 2, 0 }, { 2, 3, 0 } });
    }
    {
        // A tabulated cylinder of a line; a ruled surface keeps its rails.
        FileBuilder file;
        const int line = file.Add(110, "110,0,0,0,1,0,0;");
        file.Add(122, "122," + std::to_string(line) + ",0,5,0;");
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 2u);
        ExpectPoints(made[0], { { 0, 0, 0 }, { 1, 0, 0 } });
        ExpectPoints(made[1], { { 0, 5, 0 }, { 1, 5, 0 } });
        FileBuilder ruled;
        const int a = ruled.Add(110, "110,0,0,0,1,0,0;");
        const int b = ruled.Add(110, "110,0,1,0,1,1,0;");
        ruled.Add(118, "118," + std::to_string(a) + "," + std::to_string(b) + ",0,0;");
        ASSERT_EQ(Import(ruled.Text()), 1);
        EXPECT_EQ(made.size(), 4u);
    }
}

TEST_F(IgesImportTest, NotesAndLeaders)
{
    FileBuilder file;
    file.Add(212,
        "212,2,4,10,2,1,1.5707963,0,0,0,1,1,0,4HTEXT,"
        "\n5,3,1,1,1.5707963,0,0,0,0,9,0,5HNEXT ;",
        0, 7, 0, 3);
    file.Add(214, "214,1,2,1,0,0,0,-10,0;", 1);
    file.Add(214, "214,1,2,1,0,0,0,0,0.005;", 1);
    ASSERT_EQ(Import(file.Text()), 1);
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(made[0].type, kTextType);
    EXPECT_EQ(made[0].text.substr(0, 4), "TEXT");
    ExpectPoints(made[0], { { 1, 1, 0 }, { 11, 1, 0 }, { 1, 3, 0 }, { 11, 3, 0 } }, 1e-6);
    EXPECT_EQ(made[1].text, "NEXT ");
    EXPECT_EQ(made[1].layer, 8);
    EXPECT_EQ(made[1].color, GetStandardColor(3));
    // The leader and its wedge from the left.
    ExpectPoints(made[2], { { 0, 0, 0 }, { -10, 0, 0 } });
    ExpectPoints(made[3], { { -2, 0.5, 0 }, { 0, 0, 0 }, { -2, -0.5, 0 } });
    // A first segment within 0.01 of the tip: no arrowhead.
    EXPECT_EQ(made[4].points.size(), 2u);
}

TEST_F(IgesImportTest, StringsBeyondTheListAreNotKept)
{
    const std::string longText(150, 'q');
    FileBuilder file;
    file.Add(212, "212,1,150,10,2,1,1.5707963,0,0,0,1,1,0,150H" + longText + ";");
    ASSERT_EQ(Import(file.Text()), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(
        made[0].text.substr(0, kMaxIgesStringLength), longText.substr(0, kMaxIgesStringLength));
    EXPECT_EQ(made[0].text.find(std::string(kMaxIgesStringLength + 1, 'q')), std::string::npos);
}

TEST_F(IgesImportTest, RecordsOverSeveralLinesAndSkippedRecords)
{
    FileBuilder file;
    // The second line, after the semicolon, with the same DE pointer adds its
    // values; a property record is passed over.
    file.Add(106, "106,1,2,0,0,0;\n1,1;", 12);
    file.Add(406, "406,1,1;");
    file.Add(410, "410,1,1.0;");
    // A record of another kind than its entry is passed over.
    file.Add(216, "110,0,0,0,1,1,0;");
    ASSERT_EQ(Import(file.Text()), 1);
    ASSERT_EQ(made.size(), 1u);
    ExpectPoints(made[0], { { 0, 0, 0 }, { 1, 1, 0 } });
}

TEST_F(IgesImportTest, MatricesMoveWhatNamesThem)
{
    const struct {
        const char* matrix;
        CPoint3D a, b;
    } cases[] = { { "124,1,0,0,5,0,1,0,3,0,0,1,0;", { 5, 3, 0 }, { 6, 3, 0 } },
        { "124,0,-1,0,0,1,0,0,0,0,0,1,0;", { 0, 0, 0 }, { 0, 1, 0 } },
        { "124,1,0,0,0,0,1,0,0,9,9,9,9;", { 0, 0, 0 }, { 1, 0, 0 } } };
    for (const auto& c : cases) {
        FileBuilder file;
        const int m = file.Add(124, c.matrix);
        file.Add(110, "110,0,0,0,1,0,0;", 0, 0, m);
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 1u) << c.matrix;
        ExpectPoints(made[0], { c.a, c.b });
    }
}

TEST_F(IgesImportTest, SubfiguresAndArrays)
{
    {
        // Two lines placed at (10, 0, 0), scale 2: moved, doubled, nothing else.
        FileBuilder file;
        const int a = file.Add(110, "110,0,0,0,1,0,0;");
        const int b = file.Add(110, "110,0,1,0,1,1,0;");
        const int d
            = file.Add(308, "308,0,4HPAIR,2," + std::to_string(a) + "," + std::to_string(b) + ";");
        file.Add(408, "408," + std::to_string(d) + ",10,0,0,2;");
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 2u);
        ExpectPoints(made[0], { { 10, 0, 0 }, { 12, 0, 0 } });
        ExpectPoints(made[1], { { 10, 2, 0 }, { 12, 2, 0 } });
    }
    {
        // An omitted scale is 1; two instances make two sets; an arc keeps
        // its shape under an even scale.
        FileBuilder file;
        const int a = file.Add(100, "100,0,0,0,1,0,0,1;");
        const int d = file.Add(308, "308,0,1HA,1," + std::to_string(a) + ";");
        file.Add(408, "408," + std::to_string(d) + ",10,0,0;");
        file.Add(408, "408," + std::to_string(d) + ",20,0,0,3;");
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0].type, kCircleArcType);
        ExpectPoints(made[0], { { 10, 0, 0 }, { 11, 0, 0 }, { 10, 1, 0 }, { 11, 1, 0 } });
        ExpectPoints(made[1], { { 20, 0, 0 }, { 23, 0, 0 }, { 20, 3, 0 }, { 23, 3, 0 } });
    }
    {
        // A nested instance goes through both placements; an unused
        // definition disappears.
        FileBuilder file;
        const int line = file.Add(110, "110,0,0,0,1,0,0;");
        const int inner = file.Add(308, "308,0,1HI,1," + std::to_string(line) + ";");
        const int placed = file.Add(408, "408," + std::to_string(inner) + ",1,0,0,1;");
        const int outer = file.Add(308, "308,1,1HO,1," + std::to_string(placed) + ";");
        file.Add(408, "408," + std::to_string(outer) + ",0,5,0,2;");
        const int unused = file.Add(110, "110,7,7,0,8,8,0;");
        file.Add(308, "308,0,1HU,1," + std::to_string(unused) + ";");
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 1u);
        ExpectPoints(made[0], { { 2, 5, 0 }, { 4, 5, 0 } });
    }
    {
        // An array of 3 columns and 2 rows, 10 apart, turned a quarter.
        FileBuilder file;
        const int line = file.Add(110, "110,0,0,0,1,0,0;");
        const int d = file.Add(308, "308,0,1HA,1," + std::to_string(line) + ";");
        file.Add(412, "412," + std::to_string(d) + ",1,0,0,0,3,2,10,20,1.5707963267949,0;");
        ASSERT_EQ(Import(file.Text()), 1);
        ASSERT_EQ(made.size(), 6u);
        ExpectPoints(made[1], { { 0, 10, 0 }, { 1, 10, 0 } }, 1e-9);
        ExpectPoints(made[3], { { -20, 0, 0 }, { -19, 0, 0 } }, 1e-9);
    }
}

TEST_F(IgesImportTest, ManyDefinitionsNeverReachTheDrawingLayers)
{
    FileBuilder file;
    std::vector<int> definitions;
    for (int k = 0; k < 130; ++k) {
        const int line = file.Add(110, "110,0,0,0,1,0,0;", 0, 5);
        definitions.push_back(file.Add(308, "308,0,1HX,1," + std::to_string(line) + ";"));
    }
    file.Add(408, "408," + std::to_string(definitions.back()) + ",0,0,0,1;", 0, 5);
    ASSERT_EQ(Import(file.Text()), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].layer, 6);
}

struct HostileCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<HostileCase> HostileFiles()
{
    std::vector<HostileCase> cases;
    {
        FileBuilder file;
        file.Add(110, "110,0,0,0,1,0,0;");
        file.Add(110, "110,0,0,0,1,0,0,");
        std::string text = file.Text();
        // Cut after the last parameter line: no Terminate line, no semicolon.
        text.resize(text.rfind("S      1G"));
        cases.push_back({ "RecordCutOffByTheEnd", text });
    }
    {
        FileBuilder file;
        file.Add(110, "110,0,0,0,1,0,0;");
        file.Add(110, "110,0,0,0,1,X,0;");
        cases.push_back({ "SyntaxError", file.Text() });
    }
    {
        FileBuilder file;
        file.Add(110, "110,0,0,0,1,0,0;");
        file.Add(106, "106,2,1000000000,0,0,0;", 12);
        cases.push_back({ "CountBeyondTheRecord", file.Text() });
    }
    {
        FileBuilder file;
        file.Add(110, "110,0,0,0,1,0,0;");
        file.Add(110, "110,1D999,0,0,1,0,0;");
        cases.push_back({ "NumberNotFinite", file.Text() });
    }
    {
        FileBuilder file;
        // The definition (DE 3) holds an instance (DE 5) of itself.
        file.Add(110, "110,0,0,0,1,0,0;");
        file.Add(308, "308,0,1HS,1,5;");
        file.Add(408, "408,3,0,0,0,1;");
        file.Add(408, "408,3,0,0,0,1;");
        cases.push_back({ "DefinitionInstancesItself", file.Text() });
    }
    {
        FileBuilder file;
        const int a = file.Add(110, "110,0,0,0,1,0,0;");
        const int inner = file.Add(308, "308,0,1HA,1," + std::to_string(a) + ";");
        const int ia = file.Add(412, "412," + std::to_string(inner) + ",1,0,0,0,2000,1,1,1,0,0;");
        const int outer = file.Add(308, "308,1,1HB,1," + std::to_string(ia) + ";");
        file.Add(412, "412," + std::to_string(outer) + ",1,0,0,0,2000,1,1,1,0,0;");
        cases.push_back({ "MoreCopiesThanTheCap", file.Text() });
    }
    {
        FileBuilder file;
        file.Add(110, "110,0,0,0,1,0,0;");
        file.Add(212, "212,1,4,1,1,0,0,0,0,0,0,0,0,99999999HTEXT;");
        cases.push_back({ "HollerithPastTheEnd", file.Text() });
    }
    {
        // Each definition holds an instance of the one before: deeper than
        // any drawing needs.
        FileBuilder file;
        int member = file.Add(110, "110,0,0,0,1,0,0;");
        for (int level = 0; level <= kMaxIgesNesting + 1; ++level) {
            const int definition = file.Add(308, "308,0,1HN,1," + std::to_string(member) + ";");
            member = file.Add(408, "408," + std::to_string(definition) + ",1,0,0,1;");
        }
        cases.push_back({ "NestedTooDeep", file.Text() });
    }
    return cases;
}

class IgesHostile : public IgesImportTest, public ::testing::WithParamInterface<HostileCase> { };

TEST_P(IgesHostile, RefusedWholeTheDrawingAsItWas)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 1, 1, 0 } };
    ASSERT_EQ(doc.AddEntity(kLineType, line, 2, ""), 1);
    const int next = doc.GetNextEntityID();
    const int count = doc.GetEntityCount();
    EXPECT_EQ(Import(GetParam().bytes), 0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_EQ(doc.GetEntityCount(), count);
}

INSTANTIATE_TEST_SUITE_P(Files, IgesHostile, ::testing::ValuesIn(HostileFiles()),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IgesImportTest, ShortLinesHaveNoSectionLetter)
{
    FileBuilder file;
    file.Add(110, "110,0,0,0,1,0,0;");
    file.Add(110, "110,5,5,0,6,6,0;");
    std::string text = file.Text("\n");
    // A line of 40 columns after the first parameter line ends the section,
    // whatever the line before it said.
    const auto second = text.find("110,5,5");
    text.insert(second, std::string(40, ' ') + "\n");
    ASSERT_EQ(Import(text), 1);
    ASSERT_EQ(made.size(), 1u);
    ExpectPoints(made[0], { { 0, 0, 0 }, { 1, 0, 0 } });
}

TEST_F(IgesImportTest, TheCommandPathGetsItsExtensionOrIsNotFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileBuilder file;
    file.Add(110, "110,0,0,0,1,1,0;");
    {
        std::ofstream out((dir.path() + "/plan.IGS").toStdString(), std::ios::binary);
        out << file.Text();
    }
    doc.PushCommandRecord(10359, 8);
    doc.SetCommandFilePath((dir.path() + "/plan").toStdString().c_str());
    {
        CKdImport importer(&doc);
        EXPECT_EQ(importer.ImportIgesFile(), 1);
    }
    EXPECT_EQ(doc.GetEntityCount(), 1);
    RecordingMessageHandler messages;
    MessageHandler* previous = SetMessageHandler(&messages);
    const std::string missing = (dir.path() + "/none.igs").toStdString();
    doc.SetCommandFilePath(missing.c_str());
    {
        CKdImport importer(&doc);
        EXPECT_EQ(importer.ImportIgesFile(), 0);
    }
    SetMessageHandler(previous);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()), missing + " was not found!");
    EXPECT_EQ(doc.GetEntityCount(), 1);
}

TEST_F(IgesImportTest, OurOwnFileReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CKrdDoc source;
    source.SetDrawingUnit(2.0);
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 4, 0 }, { 20, 0, 0 } };
    ASSERT_EQ(source.AddEntity(kLineType, line, 3, ""), 1);
    CPoint3D arc[] = { { 5, 5, 0 }, { 7, 5, 0 }, { 5, 7, 0 } };
    ASSERT_EQ(source.AddEntity(kCircleArcType, arc, 3, ""), 1);
    CPoint3D text[] = { { 1, 2, 0 }, { 5, 2, 0 }, { 1, 3, 0 }, { 5, 3, 0 } };
    ASSERT_EQ(source.AddEntity(kTextType, text, 4, "Room 1"), 1);
    const std::string path = (dir.path() + "/round.igs").toStdString();
    CKdExport exporter(&source);
    ASSERT_EQ(exporter.WriteIgesFile(path.c_str()), 1);
    doc.SetDrawingUnit(2.0);
    ASSERT_EQ(Import(dxf_test::ReadBytes(path)), 1);
    ASSERT_EQ(made.size(), 4u);
    ExpectPoints(made[0], { line[0], line[1] }, 1e-4);
    ExpectPoints(made[1], { line[1], line[2] }, 1e-4);
    EXPECT_EQ(made[2].type, kCircleArcType);
    ExpectPoints(made[2], { arc[0], arc[1], arc[2], { 7, 7, 0 } }, 1e-4);
    EXPECT_EQ(made[3].type, kTextType);
    EXPECT_EQ(made[3].text.substr(0, 6), "Room 1");
    ExpectPoints(made[3], { text[0], text[1], text[2], text[3] }, 1e-4);
}

} // namespace
