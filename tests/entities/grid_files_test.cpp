// 3-D grids checked by programs of their own: a sphere's cells written as an
// STL mesh that admesh finds closed and consistent, and a drawing file whose
// "Contents" stream, read by Python's olefile, holds the grid's, its faces'
// and a text's archive parts as they are written.
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "entities/text_entity.h"
#include "geometry/constants.h"
#include "geometry/solid_frames.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

using Points = std::vector<CPoint3D>;

// A sphere as the Sphere command builds it: the meridian of its solid frame
// turned a full turn in 16 steps, each copy a profile of the grid.
C3DGridEntity* AddSphere(CKrdDoc& doc, const CPoint3D& centre, double radius)
{
    Points meridian = { centre, centre.Offset(radius, 0, 0) };
    int count = 2;
    SolidFrame frame;
    int sense = 0;
    EXPECT_EQ(BuildSolidFrame(meridian, &count, frame, kSphereCommand, 16, 16, &sense), 1);
    CDrawEntity params;
    params.SetPointCount(17);
    C3DGridEntity* sphere = doc.AddGridEntity(&params, nullptr);
    sphere->SetSolidKind(kGridSphere);
    CDrawEntity line;
    line.SetTypeCode(BYTE(kLineType));
    EXPECT_EQ(doc.AddRevolvedProfiles(&line, meridian.data(), count, frame, kTwoPi, 16, sphere), 1);
    sphere->RecalcExtents(1, 0);
    return sphere;
}

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    if (pclose(pipe) != 0)
        output.clear();
    return output;
}

bool HasProgram(const char* path)
{
    std::ifstream in(path);
    return in.good();
}

// Coordinates to a millionth, so that points a rounding error apart (a pole
// turned about its own axis, the last meridian on the first) are one vertex.
std::string Vertex(const CPoint3D& p)
{
    auto round = [](double v) {
        const double r = std::round(v * 1e6) / 1e6;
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
    if (!std::regex_search(report, match, line))
        return -1;
    return std::stoi(match[1]);
}

} // namespace

// Every cell of a full sphere becomes one facet at a pole (its turned copies
// keep the pole where it was) and two elsewhere; the mesh has no open edge,
// needs no facet added or turned and is one part.
TEST(GridFiles, SphereCellsMakeAClosedMesh)
{
    if (!HasProgram("/usr/bin/admesh"))
        GTEST_SKIP() << "admesh is missing (tools/install-deps installs it)";
    CKrdDoc doc;
    C3DGridEntity* sphere = AddSphere(doc, CPoint3D(50, 40, 0), 20.0);
    ASSERT_EQ(sphere->GetProfileCount(), 17);
    const int columns = sphere->GetColumnCount();
    ASSERT_EQ(columns, 17);
    std::string stl = "solid sphere\n";
    int facets = 0;
    int poleCells = 0;
    Points cell;
    for (int row = 1; row < sphere->GetProfileCount(); ++row) {
        for (int column = 0; column + 1 < columns; ++column) {
            int count = 0;
            sphere->GetCellPolygon(cell, &count, row, column);
            ASSERT_GE(count, 4);
            stl += Facet(cell[0], cell[1], cell[2]);
            ++facets;
            if (count == 5) {
                stl += Facet(cell[0], cell[2], cell[3]);
                ++facets;
            } else {
                ++poleCells;
            }
        }
    }
    stl += "endsolid sphere\n";
    EXPECT_EQ(poleCells, 2 * 16);
    const std::string path = ::testing::TempDir() + "grid_sphere.stl";
    std::ofstream(path) << stl;

    const std::string report = RunCommand("/usr/bin/admesh " + path + " 2>&1");
    ASSERT_FALSE(report.empty()) << "admesh did not run";
    EXPECT_EQ(Statistic(report, "Number of facets"), facets) << report;
    EXPECT_EQ(Statistic(report, "Degenerate facets"), 0) << report;
    EXPECT_EQ(Statistic(report, "Total disconnected facets"), 0) << report;
    EXPECT_EQ(Statistic(report, "Facets added"), 0) << report;
    EXPECT_EQ(Statistic(report, "Facets reversed"), 0) << report;
    EXPECT_EQ(Statistic(report, "Number of parts"), 1) << report;
}

// The drawing file's "Contents" stream holds the archive parts of a grid
// with its profiles and faces and of a Text Art with its control lines,
// byte for byte as they are written.
TEST(GridFiles, ContentsHoldsTheGridFacesAndText)
{
    CKrdDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    C3DGridEntity* box = [&] {
        CDrawEntity params;
        params.SetPointCount(2);
        params.SetColor(RGB(0, 0, 160));
        C3DGridEntity* grid = doc.AddGridEntity(&params, nullptr);
        grid->SetSolidKind(kGridBox);
        const Points square
            = { { 0, 0, 0 }, { 40, 0, 0 }, { 40, 30, 0 }, { 0, 30, 0 }, { 0, 0, 0 } };
        const double up[3] = { 0, 0, 1 };
        for (int i = 0; i < 2; ++i) {
            CDrawEntity line;
            line.SetTypeCode(BYTE(kLineType));
            line.SetPointCount(5);
            EXPECT_EQ(doc.AddDrawEntity(&line, square.data(), grid), 1);
            CDrawEntity face;
            face.SetPointCount(5);
            EXPECT_EQ(doc.AddShadeEntity(&face, square.data(), grid, up), 1);
        }
        CPoint3D corners[2] = { { 0, 0, 0 }, { 40, 30, 0 } };
        grid->BuildPrimitive(corners, 2);
        grid->RecalcExtents(1, 0);
        return grid;
    }();
    CTextEntity* text = [&] {
        CDrawEntity params;
        params.SetTypeCode(BYTE(kTextArtType));
        const CPoint3D points[2] = { { 100, 0, 0 }, { 160, 0, 0 } };
        const int id = doc.GetNextEntityID();
        EXPECT_EQ(doc.AddTextEntity(&params, "Solid", points, 2), 1);
        auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
        for (double y : { 0.0, 20.0 }) {
            const CPoint3D line[2] = { { 100, y, 0 }, { 160, y, 0 } };
            CDrawEntity member;
            member.SetTypeCode(BYTE(kLineType + kMemberTypeOffset));
            EXPECT_EQ(doc.AddTextDrawEntity(&member, "", line, 2, art), 1);
        }
        art->SetLineThickness(2.0f);
        art->RecalcExtents(1, 0);
        return art;
    }();
    ASSERT_NE(text, nullptr);
    const std::string path = ::testing::TempDir() + "grid_contents.tsy";
    ASSERT_TRUE(doc.SaveDrawingFile(path.c_str()));

    // The two objects as a fresh archive writes them, which is how the file
    // writes them after its plain header fields.
    std::vector<BYTE> parts;
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(box);
        ar.WriteObject(text);
        ar.Close();
        parts = file.Detach();
    }
    const std::string contents = RunCommand("/usr/bin/python3 -c \"import olefile,sys; "
                                            "sys.stdout.buffer.write(olefile.OleFileIO(sys.argv[1])"
                                            ".openstream('Contents').read())\" "
        + path + " 2>/dev/null");
    if (contents.empty())
        GTEST_SKIP() << "olefile for /usr/bin/python3 is missing";
    const std::vector<BYTE> stream(contents.begin(), contents.end());
    const auto at = std::search(stream.begin(), stream.end(), parts.begin(), parts.end());
    ASSERT_NE(at, stream.end()) << "the written parts are not in Contents";
    for (const char* name : { "C3DGridEntity", "CShadeEntity", "CTextEntity" }) {
        const std::string className(name);
        EXPECT_NE(std::search(parts.begin(), parts.end(), className.begin(), className.end()),
            parts.end())
            << name;
    }
    // And the file reads back as it was.
    CKrdDoc reopened;
    ASSERT_TRUE(reopened.OnNewDocument());
    ASSERT_TRUE(reopened.LoadDrawingFile(path.c_str()));
    auto* loaded = dynamic_cast<C3DGridEntity*>(reopened.GetEntity(1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetProfileIDs(), (std::vector<int> { 2, 3 }));
    EXPECT_EQ(loaded->GetFaceIDs(), (std::vector<int> { 4, 5 }));
    EXPECT_NE(dynamic_cast<CTextEntity*>(reopened.GetEntity(6)), nullptr);
}
