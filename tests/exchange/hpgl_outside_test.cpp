// The HP-GL fixtures read by an outside reader, hp2xx: it must read every
// command (none ignored), and its pen paths (gnuplot output at true size,
// in millimetres from the picture's lower left) must be the paths we make.
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Path = std::vector<std::pair<double, double>>;

bool Near(const std::pair<double, double>& a, const std::pair<double, double>& b)
{
    // hp2xx prints six significant digits.
    return std::fabs(a.first - b.first) <= 0.05 && std::fabs(a.second - b.second) <= 0.05;
}

// Consecutive equal points are one: hp2xx skips zero-length segments.
void AddPoint(Path& path, double x, double y)
{
    if (!path.empty() && Near(path.back(), { x, y }))
        return;
    path.emplace_back(x, y);
}

// Moved so that the lowest x and y of all paths are 0.
void FromLowerLeft(std::vector<Path>& paths)
{
    double lowX = 1e300;
    double lowY = 1e300;
    for (const Path& path : paths)
        for (const auto& [x, y] : path) {
            lowX = std::min(lowX, x);
            lowY = std::min(lowY, y);
        }
    for (Path& path : paths)
        for (auto& [x, y] : path) {
            x -= lowX;
            y -= lowY;
        }
}

// hp2xx's gnuplot text: "#PU" and a point start a path (unless it is where
// the path stands), "#PD" and a point continue it; millimetres, 40 plotter
// units each.
std::vector<Path> ReadGnuplot(const std::string& text)
{
    std::vector<Path> paths;
    std::istringstream in(text);
    std::string line;
    std::string pen;
    while (std::getline(in, line)) {
        if (line.rfind("#PU", 0) == 0 || line.rfind("#PD", 0) == 0) {
            pen = line.substr(0, 3);
            continue;
        }
        std::istringstream numbers(line);
        double x = 0.0;
        double y = 0.0;
        if (line.empty() || line[0] == '#' || !(numbers >> x >> y))
            continue;
        // It lifts and sets down the pen on the same point now and then.
        const bool resumes = !paths.empty() && !paths.back().empty()
            && Near(paths.back().back(), { x * 40.0, y * 40.0 });
        if ((pen == "#PU" && !resumes) || paths.empty())
            paths.emplace_back();
        AddPoint(paths.back(), x * 40.0, y * 40.0);
    }
    // Its circles run one chord past their start.
    for (Path& path : paths) {
        const std::size_t n = path.size();
        if (n > 3 && Near(path[n - 2], path[0]) && Near(path[n - 1], path[1]))
            path.pop_back();
    }
    paths.erase(
        std::remove_if(paths.begin(), paths.end(), [](const Path& p) { return p.size() < 2; }),
        paths.end());
    return paths;
}

// Our polylines in plotter units; one that starts where the one before
// ended continues its path.
std::vector<Path> ImportedPaths(CKrdDoc& doc)
{
    constexpr double kF = 31.0 / 760.0;
    std::vector<Path> paths;
    for (int id = 1; id < doc.GetNextEntityID(); ++id) {
        CEntity* e = doc.GetEntity(id);
        if (!e || e->GetTypeCode() != kLineType)
            continue;
        std::vector<CPoint3D> points(std::size_t(e->GetPointCount()));
        e->GetPoints(points.data(), int(points.size()), 0);
        const double x0 = points[0].x / kF + 522.0;
        const double y0 = points[0].y / kF + 596.0;
        const bool joined = !paths.empty() && Near(paths.back().back(), { x0, y0 });
        if (!joined)
            paths.emplace_back();
        for (const CPoint3D& p : points)
            AddPoint(paths.back(), p.x / kF + 522.0, p.y / kF + 596.0);
    }
    return paths;
}

bool Matches(const Path& a, const Path& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::fabs(a[k].first - b[k].first) > 0.05
            || std::fabs(a[k].second - b[k].second) > 0.05)
            return false;
    return true;
}

class HpglOutsideTest : public ::testing::TestWithParam<const char*> { };

TEST_P(HpglOutsideTest, Hp2xxDrawsOurPaths)
{
    const QString hp2xx = QStandardPaths::findExecutable("hp2xx");
    if (hp2xx.isEmpty())
        GTEST_SKIP() << "hp2xx is missing (tools/install-deps)";
    const std::string fixture = std::string(TESSALY_TEST_DATA) + "/hpgl/" + GetParam();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString gnuplot = out.filePath("paths.gpt");
    QProcess run;
    run.start(hp2xx, { "-t", "-m", "gpt", "-f", gnuplot, QString::fromStdString(fixture) });
    ASSERT_TRUE(run.waitForFinished(30000));
    const std::string said
        = (run.readAllStandardOutput() + run.readAllStandardError()).toStdString();
    EXPECT_NE(said.find("HPGL command(s) ignored: 0"), std::string::npos) << said;
    std::ifstream in(gnuplot.toStdString());
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Path> theirs = ReadGnuplot(text.str());

    TestAppContext app;
    CKrdDoc doc;
    std::ifstream plot(fixture, std::ios::binary);
    std::stringstream bytes;
    bytes << plot.rdbuf();
    {
        CKdImport importer(&doc);
        ASSERT_EQ(importer.ImportHpglBytes(bytes.str()), 1);
    }
    std::vector<Path> ours = ImportedPaths(doc);
    FromLowerLeft(theirs);
    FromLowerLeft(ours);
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        // A closed outline may run either way round.
        const bool same = Matches(ours[i], theirs[i]);
        Path reversed(theirs[i].rbegin(), theirs[i].rend());
        const bool closed = theirs[i].size() > 2 && Near(theirs[i].front(), theirs[i].back());
        EXPECT_TRUE(same || (closed && Matches(ours[i], reversed))) << "path " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HpglOutsideTest,
    ::testing::Values("lines.plt", "long.plt", "arcs.plt"), [](const auto& info) {
        std::string name = info.param;
        return name.substr(0, name.find('.'));
    });

} // namespace
