// The tubes of a donut and of a Pulse torus as closed meshes, checked by a
// program of its own: every cell of the grid written as STL facets, which
// admesh must find connected, as one part, with nothing to add or turn.
#include "commands/completion/krd_cmd_save.h"
#include "commands/exec/exec_pulse_film.h"

#include "../../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/grid_entity.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Builds a donut and a Pulse torus in a fresh document, writes each resulting grid as an ASCII STL
// file and lets admesh judge it. Each test makes its entity, fetches it as a grid and hands it to
// ExpectClosedMesh, which has WriteCells write the facets, runs admesh through RunCommand and
// reads the figures from the report with Statistic. An empty string from RunCommand means that the
// program failed or printed nothing. Both tests are skipped where admesh is not at its fixed path.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // A non-zero exit status drops whatever was printed, so a failed run looks to the caller like
    // a pipe that did not open.
    if (pclose(pipe) != 0)
        output.clear();
    return output;
}

bool HasAdmesh()
{
    return std::ifstream("/usr/bin/admesh").good();
}

// To a millionth, so that points a rounding error apart are one vertex.
std::string Vertex(const CPoint3D& p)
{
    auto round = [](double v) {
        const double r = std::round(v * 1e6) / 1e6;
        // Negative zero equals 0.0 and is replaced by it; otherwise -0.0000001 would be printed as
        // -0.000000 and differ in text from the same point at 0.000000.
        return r == 0.0 ? 0.0 : r;
    };
    char text[128];
    std::snprintf(
        text, sizeof text, "      vertex %.6f %.6f %.6f\n", round(p.x), round(p.y), round(p.z));
    return text;
}

std::string Facet(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c)
{
    const double u[3] = { b.x - a.x, b.y - a.y, b.z - a.z };
    const double v[3] = { c.x - a.x, c.y - a.y, c.z - a.z };
    double n[3]
        = { u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0] };
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A facet without area has a zero cross product; its normal becomes 0 0 0 instead of a
    // division by zero.
    for (double& x : n)
        x = length > 0 ? x / length : 0.0;
    char normal[128];
    std::snprintf(normal, sizeof normal, "  facet normal %.6f %.6f %.6f\n", n[0], n[1], n[2]);
    return std::string(normal) + "    outer loop\n" + Vertex(a) + Vertex(b) + Vertex(c)
        + "    endloop\n  endfacet\n";
}

int Statistic(const std::string& report, const std::string& name)
{
    const std::regex line(name + R"(\s*:\s*(\d+))");
    std::smatch match;
    // A missing line gives -1, which matches no expected count, so a changed wording of the report
    // fails instead of passing as 0.
    if (!std::regex_search(report, match, line))
        return -1;
    return std::stoi(match[1]);
}

// Every cell of the grid as two facets; the number written.
int WriteCells(const C3DGridEntity& grid, const std::string& path)
{
    std::string stl = "solid tube\n";
    int facets = 0;
    std::vector<CPoint3D> cell;
    // With 5 profiles and 4 columns this visits rows 1 to 4 and columns 0 to 2, 12 cells.
    for (int row = 1; row < grid.GetProfileCount(); ++row)
        for (int column = 0; column + 1 < grid.GetColumnCount(); ++column) {
            int count = 0;
            grid.GetCellPolygon(cell, &count, row, column);
            if (count < 4)
                continue;
            stl += Facet(cell[0], cell[1], cell[2]);
            ++facets;
            // A count of 5 gives two facets that share the edge between points 0 and 2 and run the
            // same way round; a count of 4 gives the first one only. The last point counted is not
            // read in either case.
            if (count == 5) {
                stl += Facet(cell[0], cell[2], cell[3]);
                ++facets;
            }
        }
    stl += "endsolid tube\n";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // admesh opens it.
    std::ofstream(path) << stl;
    return facets;
}

void ExpectClosedMesh(const C3DGridEntity& grid, const std::string& name)
{
    const std::string path = ::testing::TempDir() + name + ".stl";
    const int facets = WriteCells(grid, path);
    // Keeps a nearly empty grid from passing the zero checks below.
    EXPECT_GT(facets, 100);
    const std::string report = RunCommand("/usr/bin/admesh " + path + " 2>&1");
    ASSERT_FALSE(report.empty()) << "admesh did not run";
    EXPECT_EQ(Statistic(report, "Number of facets"), facets) << report;
    EXPECT_EQ(Statistic(report, "Degenerate facets"), 0) << report;
    EXPECT_EQ(Statistic(report, "Total disconnected facets"), 0) << report;
    EXPECT_EQ(Statistic(report, "Facets added"), 0) << report;
    EXPECT_EQ(Statistic(report, "Number of parts"), 1) << report;
}

TEST(SolidMeshes, DonutCellsMakeOneClosedTube)
{
    if (!HasAdmesh())
        GTEST_SKIP() << "admesh is missing (tools/install-deps installs it)";
    TestAppContext app;
    CKrdDoc doc;
    std::vector<CPoint3D> box { { 0, 0, 0 }, { 10, 10, 0 } };
    CKrdCmdSave save(&doc);
    ASSERT_EQ(save.SaveDonut(box, 2, nullptr), 1);
    auto* grid = dynamic_cast<C3DGridEntity*>(doc.GetEntity(1));
    ASSERT_NE(grid, nullptr);
    ExpectClosedMesh(*grid, "donut");
}

TEST(SolidMeshes, PulseTorusCellsMakeOneClosedTube)
{
    if (!HasAdmesh())
        GTEST_SKIP() << "admesh is missing (tools/install-deps installs it)";
    TestAppContext app;
    CKrdDoc doc;
    std::vector<CPoint3D> circle { { 50, 50, 0 }, { 60, 50, 0 } };
    doc.AddEntity(kCircleArcType, circle.data(), 2, "");
    doc.SetEntityFlags(1, 1);
    doc.RebuildSelection();
    std::vector<CPoint3D> click { { 30, 50, 0 } };
    ASSERT_EQ(RunPulseFilm(doc, 10996, click, 1), 1);
    // The circle is entity 1, so the torus is expected as entity 2.
    auto* grid = dynamic_cast<C3DGridEntity*>(doc.GetEntity(2));
    ASSERT_NE(grid, nullptr);
    ExpectClosedMesh(*grid, "pulse_torus");
}

} // namespace
