// The IGES files checked by an outside reader, Open CASCADE's: it loads all
// we write and finds our points on its edges; the files its own writer makes
// import onto its edges' points. These run under the CTest label "outside"
// (ctest -L outside), which sets TESSALY_OUTSIDE_CHECKS; they skip when
// Open CASCADE's reader was not built (libocct-data-exchange-dev).
#include "dxf_test_support.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/grid_entity.h"
#include "exchange/export/kd_export.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#ifndef TESSALY_IGES_OCCT_READER
#define TESSALY_IGES_OCCT_READER ""
#endif

namespace {

struct Edge {
    std::string kind;
    double x1, y1, x2, y2;
};

struct Report {
    std::vector<std::string> fails;
    std::vector<Edge> edges;
};

class IgesOutsideReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("TESSALY_OUTSIDE_CHECKS"))
            GTEST_SKIP() << "outside checks run under ctest -L outside";
        if (!std::filesystem::exists(TESSALY_IGES_OCCT_READER))
            GTEST_SKIP() << "Open CASCADE's reader was not built (libocct-data-exchange-dev)";
        ASSERT_TRUE(dir.isValid());
        doc.SetDrawingUnit(1.0);
    }
    std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    static Report Run(const QStringList& arguments)
    {
        QProcess reader;
        reader.start(TESSALY_IGES_OCCT_READER, arguments);
        Report report;
        if (!reader.waitForFinished(120000) || reader.exitCode() != 0) {
            report.fails.push_back(
                "the reader failed: " + reader.readAllStandardOutput().toStdString());
            return report;
        }
        std::istringstream lines(reader.readAllStandardOutput().toStdString());
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("FAIL ", 0) == 0)
                report.fails.push_back(line.substr(5));
            if (line.rfind("EDGE ", 0) == 0) {
                std::istringstream in(line.substr(5));
                Edge edge;
                in >> edge.kind >> edge.x1 >> edge.y1 >> edge.x2 >> edge.y2;
                report.edges.push_back(edge);
            }
        }
        return report;
    }

    dxf_test::DxfAppContext app;
    CKrdDoc doc;
    QTemporaryDir dir;
};

TEST_F(IgesOutsideReader, LoadsAllWeWriteWithOurPointsOnItsEdges)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 5, 0 } };
    CPoint3D arc[] = { { 5, 5, 0 }, { 7, 5, 0 }, { 5, 7, 0 } };
    CPoint3D plane[] = { { 20, 0, 0 }, { 22, 0, 0 }, { 22, 2, 0 } };
    CPoint3D text[] = { { 1, 2, 0 }, { 5, 2, 0 }, { 1, 3, 0 }, { 5, 3, 0 } };
    ASSERT_EQ(doc.AddEntity(kLineType, line, 3, ""), 1);
    ASSERT_EQ(doc.AddEntity(kCircleArcType, arc, 3, ""), 1);
    ASSERT_EQ(doc.AddEntity(kPlaneType, plane, 3, ""), 1);
    ASSERT_EQ(doc.AddEntity(kTextType, text, 4, "Room 1"), 1);
    // A grid of two rows of three points: two cells.
    CDrawEntity params;
    params.SetPointCount(2);
    C3DGridEntity* grid = doc.AddGridEntity(&params, nullptr);
    ASSERT_TRUE(grid);
    for (int row = 0; row < 2; ++row) {
        CPoint3D profile[]
            = { { 30, double(row), 0 }, { 31, double(row), 0 }, { 32, double(row), 0 } };
        CDrawEntity outline;
        outline.SetTypeCode(BYTE(kLineType));
        outline.SetPointCount(3);
        ASSERT_EQ(doc.AddDrawEntity(&outline, profile, grid), 1);
    }
    // A path long enough to run on over further lines.
    const std::string path = Path((std::string(90, 'p') + ".igs").c_str());
    CKdExport exporter(&doc);
    ASSERT_EQ(exporter.WriteIgesFile(path.c_str()), 1);
    const Report report = Run({ QString::fromStdString(path) });
    // We write 22 of the Global section's 25 parameters; nothing else fails.
    for (const auto& fail : report.fails)
        EXPECT_NE(fail.find("Global"), std::string::npos) << fail;
    EXPECT_LE(report.fails.size(), 1u);
    // An edge per line and arc, the copious data's edges through its points
    // in order, the note dropped.
    const struct {
        const char* kind;
        CPoint3D a, b;
    } expected[] = { { "line", line[0], line[1] }, { "line", line[1], line[2] },
        { "circle", arc[1], arc[2] } };
    ASSERT_GE(report.edges.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Edge& e = report.edges[i];
        EXPECT_EQ(e.kind, expected[i].kind) << i;
        EXPECT_NEAR(e.x1, expected[i].a.x, 1e-5) << i;
        EXPECT_NEAR(e.y1, expected[i].a.y, 1e-5) << i;
        EXPECT_NEAR(e.x2, expected[i].b.x, 1e-5) << i;
        EXPECT_NEAR(e.y2, expected[i].b.y, 1e-5) << i;
    }
    // The outline closed: three edges from its first point back to it; then
    // the grid's two cells of four edges each.
    ASSERT_EQ(report.edges.size(), 3u + 3u + 8u);
    EXPECT_NEAR(report.edges[3].x1, plane[0].x, 1e-5);
    EXPECT_NEAR(report.edges[3].y1, plane[0].y, 1e-5);
    for (std::size_t i = 4; i < 6; ++i) {
        EXPECT_NEAR(report.edges[i].x1, report.edges[i - 1].x2, 1e-5) << i;
        EXPECT_NEAR(report.edges[i].y1, report.edges[i - 1].y2, 1e-5) << i;
    }
    EXPECT_NEAR(report.edges[5].x2, plane[0].x, 1e-5);
    EXPECT_NEAR(report.edges[5].y2, plane[0].y, 1e-5);
    for (std::size_t i = 6; i < report.edges.size(); ++i)
        EXPECT_GE(report.edges[i].x1, 30.0 - 1e-5) << i;
}

TEST_F(IgesOutsideReader, ItsFilesImportOntoItsEdges)
{
    // Open CASCADE's writer: a composite curve of a line and an arc under a
    // matrix, and a line of its own.
    const std::string path = Path("occt.igs");
    const Report written = Run({ "--write", QString::fromStdString(path) });
    ASSERT_TRUE(written.fails.empty()) << written.fails.front();
    ASSERT_EQ(written.edges.size(), 3u);
    CKdImport importer(&doc);
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(importer.ImportIgesBytes(dxf_test::ReadBytes(path)), 1);
    std::vector<std::vector<CPoint3D>> made;
    for (int id = first; id < doc.GetNextEntityID(); ++id) {
        CEntity* e = doc.GetEntity(id);
        if (!e || e->GetID() != id)
            continue;
        std::vector<CPoint3D> points(std::size_t(e->GetPointCount()));
        e->GetPoints(points.data(), int(points.size()), 0);
        // An arc's ends are its points 1 and 2.
        if (e->GetTypeCode() == kCircleArcType && points.size() >= 3)
            points = { points[1], points[2] };
        made.push_back(points);
    }
    // The composite's record comes before its pieces' records, so the pieces
    // stay as they are, each moved by its own matrix: one entity per edge.
    ASSERT_EQ(made.size(), written.edges.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        const Edge& e = written.edges[i];
        ASSERT_GE(made[i].size(), 2u);
        EXPECT_NEAR(made[i].front().x, e.x1, 1e-5) << i;
        EXPECT_NEAR(made[i].front().y, e.y1, 1e-5) << i;
        EXPECT_NEAR(made[i].back().x, e.x2, 1e-5) << i;
        EXPECT_NEAR(made[i].back().y, e.y2, 1e-5) << i;
    }
}

// Open CASCADE's file of B-spline curves only: nothing is made, and the
// import says which kinds it skipped.
TEST_F(IgesOutsideReader, ItsSplineFileSaysWhatWasSkipped)
{
    const std::string path = Path("splines.igs");
    const Report written = Run({ "--write-splines", QString::fromStdString(path) });
    ASSERT_TRUE(written.fails.empty()) << written.fails.front();
    ASSERT_EQ(written.edges.size(), 2u);
    const int next = doc.GetNextEntityID();
    CKdImport importer(&doc);
    EXPECT_EQ(importer.ImportIgesBytes(dxf_test::ReadBytes(path)), 0);
    EXPECT_TRUE(importer.ReadNothing());
    EXPECT_EQ(importer.GetReport(),
        "Nothing was imported from the file: its 2 entities are of kinds this program does not "
        "read (B-spline curve (126) 2).");
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

// The note a Text Art becomes loads in Open CASCADE with no failure but the
// Global section's count, beside a line.
TEST_F(IgesOutsideReader, TextArtNoteLoads)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 0, 0 } };
    ASSERT_EQ(doc.AddEntity(kLineType, line, 2, ""), 1);
    CKdImport importer(&doc);
    ASSERT_EQ(importer.ImportDxfBytes("0\nSECTION\n2\nENTITIES\n0\nATTRIB\n8\n0\n1\nDoor\n10\n3\n"
                                      "20\n1\n40\n2\n0\nENDSEC\n0\nEOF\n"),
        1);
    const std::string path = Path("note.igs");
    CKdExport exporter(&doc);
    ASSERT_EQ(exporter.WriteIgesFile(path.c_str()), 1);
    ASSERT_NE(dxf_test::ReadBytes(path).find("4HDoor"), std::string::npos);
    const Report report = Run({ QString::fromStdString(path) });
    for (const auto& fail : report.fails)
        EXPECT_NE(fail.find("Global"), std::string::npos) << fail;
    EXPECT_LE(report.fails.size(), 1u);
    ASSERT_EQ(report.edges.size(), 1u);
    EXPECT_NEAR(report.edges[0].x2, 10.0, 1e-5);
}

} // namespace
