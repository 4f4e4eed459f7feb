// Metafiles written by an outside writer (libUEMF; tests/data/wmf and the
// generator beside them) import to the shapes an outside reader, libwmf's
// wmf2svg, draws: the same segments and ellipses, each picture brought into
// a unit box (wmf2svg stretches the drawing to its page, x and y apart).
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The common form into which both the SVG and the imported drawing are brought, so that they can
// be compared without regard to units or page.
struct Shapes {
    // x0, y0, x1, y1 each; y down.
    std::vector<std::array<double, 4>> segments;
    // cx, cy, rx, ry each.
    std::vector<std::array<double, 4>> ellipses;

    // Shifts and scales the shapes so that their common bounds run from 0 to 1, x and y apart:
    // with bounds from 10 to 50, an x of 20 becomes 0.25. There must be at least one shape, and
    // the bounds must have some width and height, since both are divided by.
    void Normalise()
    {
        // The limits start the wrong way round, so the first point taken replaces all four.
        double lowX = 1e300, lowY = 1e300, highX = -1e300, highY = -1e300;
        const auto take = [&](double x, double y) {
            lowX = std::min(lowX, x), highX = std::max(highX, x);
            lowY = std::min(lowY, y), highY = std::max(highY, y);
        };
        for (const auto& s : segments)
            take(s[0], s[1]), take(s[2], s[3]);
        for (const auto& e : ellipses)
            take(e[0] - e[2], e[1] - e[3]), take(e[0] + e[2], e[1] + e[3]);
        const double w = highX - lowX, h = highY - lowY;
        for (auto& s : segments) {
            s[0] = (s[0] - lowX) / w, s[2] = (s[2] - lowX) / w;
            s[1] = (s[1] - lowY) / h, s[3] = (s[3] - lowY) / h;
        }
        for (auto& e : ellipses) {
            e[0] = (e[0] - lowX) / w, e[1] = (e[1] - lowY) / h;
            // Radii are lengths, so they are scaled but not shifted. A circle may come out with
            // unequal radii here, which is right for a picture stretched by different amounts.
            e[2] /= w, e[3] /= h;
        }
    }
};

void AddPath(Shapes& shapes, const std::vector<std::pair<double, double>>& points)
{
    // Starting at 1 gives one segment fewer than there are points, and none for an empty or
    // single-point path.
    for (std::size_t i = 1; i < points.size(); ++i)
        shapes.segments.push_back(
            { points[i - 1].first, points[i - 1].second, points[i].first, points[i].second });
}

std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> values;
    // Takes the numbers whatever separates them: "12.5,-3 4" gives 12.5, -3 and 4.
    const std::regex number("-?[0-9]+(?:\\.[0-9]+)?");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
         it != std::sregex_iterator(); ++it)
        values.push_back(std::stod(it->str()));
    return values;
}

double Attribute(const std::string& element, const char* name)
{
    // The word boundary keeps "x" from matching inside "cx" or "rx". A missing attribute gives 0,
    // which is also SVG's default for the positions read here.
    const std::regex pattern(std::string("\\b") + name + "=\"(-?[0-9.]+)\"");
    std::smatch m;
    return std::regex_search(element, m, pattern) ? std::stod(m[1].str()) : 0.0;
}

Shapes ReadSvg(const std::string& svg)
{
    Shapes shapes;
    // The boundary after the name keeps "line" from matching the start of "linearGradient". The
    // second group takes the rest of the tag, up to its closing bracket.
    const std::regex element("<(polyline|line|rect|ellipse)\\b([^>]*)>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
         it != std::sregex_iterator(); ++it) {
        const std::string kind = (*it)[1].str();
        const std::string body = (*it)[2].str();
        if (kind == "polyline") {
            // The 8 is the length of the searched text, so the numbers start just after the
            // opening quote.
            const std::size_t from = body.find("points=\"") + 8;
            const std::vector<double> v = Numbers(body.substr(from, body.find('"', from) - from));
            std::vector<std::pair<double, double>> points;
            for (std::size_t i = 0; i + 1 < v.size(); i += 2)
                points.emplace_back(v[i], v[i + 1]);
            AddPath(shapes, points);
        } else if (kind == "line") {
            shapes.segments.push_back({ Attribute(body, "x1"), Attribute(body, "y1"),
                Attribute(body, "x2"), Attribute(body, "y2") });
        } else if (kind == "rect") {
            const double x = Attribute(body, "x"), y = Attribute(body, "y");
            const double w = Attribute(body, "width"), h = Attribute(body, "height");
            // Five points close the rectangle into four segments, as the importer's own rectangle
            // outline does.
            AddPath(shapes, { { x, y }, { x + w, y }, { x + w, y + h }, { x, y + h }, { x, y } });
        } else {
            shapes.ellipses.push_back({ Attribute(body, "cx"), Attribute(body, "cy"),
                Attribute(body, "rx"), Attribute(body, "ry") });
        }
    }
    return shapes;
}

// Imports into a document of its own, so the loop can start at ID 0 and take what it finds as the
// picture.
Shapes Imported(const std::string& file)
{
    TestAppContext app;
    CKrdDoc doc;
    doc.SetDrawingUnit(1.0);
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    CKdImport importer(&doc);
    // An EXPECT, because an ASSERT returns without a value and this function has to return its
    // shapes.
    EXPECT_EQ(importer.ImportWmfBytes(bytes.str()), 1);
    Shapes shapes;
    for (int id = 0; id < doc.GetNextEntityID(); ++id) {
        CEntity* e = doc.GetEntity(id);
        if (!e || e->GetID() != id || e->GetTypeCode() > kGroupedTypeOffset)
            continue;
        std::vector<CPoint3D> p(std::size_t(e->GetPointCount()));
        if (!p.empty())
            e->GetPoints(p.data(), int(p.size()), 0);
        // y down, as the picture's.
        if (e->GetTypeCode() == kLineType) {
            // The importer has turned y to run upwards, so it is negated to match the SVG. The
            // offset this leaves goes away in Normalise.
            std::vector<std::pair<double, double>> points;
            for (const CPoint3D& q : p)
                points.emplace_back(q.x, -q.y);
            AddPath(shapes, points);
        } else if (e->GetTypeCode() == kEllipseType) {
            // Point 0 is the centre, point 1 gives the x radius and point 2 the y radius.
            shapes.ellipses.push_back(
                { p[0].x, -p[0].y, std::fabs(p[0].x - p[1].x), std::fabs(p[0].y - p[2].y) });
        } else if (e->GetTypeCode() == kCircleArcType) {
            // The radius is the distance from the centre to the arc's start. A circle is stored as
            // an ellipse with equal radii, since the importer makes a circle arc where the SVG may
            // have an ellipse.
            const double r = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
            shapes.ellipses.push_back({ p[0].x, -p[0].y, r, r });
        }
    }
    return shapes;
}

// A segment matches in either direction, because the two sides may trace the same edge from
// opposite ends.
bool SameSegment(const std::array<double, 4>& a, const std::array<double, 4>& b, double tolerance)
{
    const auto near = [&](double u, double v) { return std::fabs(u - v) <= tolerance; };
    return (near(a[0], b[0]) && near(a[1], b[1]) && near(a[2], b[2]) && near(a[3], b[3]))
        || (near(a[0], b[2]) && near(a[1], b[3]) && near(a[2], b[0]) && near(a[3], b[1]));
}

class WmfOutsideTest : public ::testing::TestWithParam<const char*> { };

TEST_P(WmfOutsideTest, ImportsToTheShapesWmf2svgDraws)
{
    const QString wmf2svg = QStandardPaths::findExecutable("wmf2svg");
    if (wmf2svg.isEmpty())
        GTEST_SKIP() << "wmf2svg is missing (libwmf-bin, tools/install-deps)";
    const std::string fixture = std::string(TESSALY_TEST_DATA) + "/wmf/" + GetParam();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString svg = out.filePath("picture.svg");
    QProcess run;
    run.start(wmf2svg, { "-o", svg, QString::fromStdString(fixture) });
    ASSERT_TRUE(run.waitForFinished(30000));
    std::ifstream in(svg.toStdString());
    std::stringstream text;
    text << in.rdbuf();
    Shapes theirs = ReadSvg(text.str());
    Shapes ours = Imported(fixture);
    // Without this, a converter run that drew nothing would leave Normalise with no bounds, and
    // two empty lists would compare as equal. The SVG text is printed to show what came out.
    ASSERT_FALSE(theirs.segments.empty() && theirs.ellipses.empty()) << text.str();
    theirs.Normalise();
    ours.Normalise();
    // wmf2svg's page reaches half a pen past the drawing.
    constexpr double kTolerance = 0.01;
    // Segments are matched in any order. Equal counts are asked for first, because the loop looks
    // only for their segments among ours and would not notice extra ones.
    ASSERT_EQ(ours.segments.size(), theirs.segments.size());
    for (const auto& segment : theirs.segments)
        EXPECT_TRUE(std::any_of(ours.segments.begin(), ours.segments.end(),
            [&](const auto& s) { return SameSegment(s, segment, kTolerance); }))
            << segment[0] << "," << segment[1] << " " << segment[2] << "," << segment[3];
    // Ellipses are compared by index, so these must come in the same order on both sides, unlike
    // the segments.
    ASSERT_EQ(ours.ellipses.size(), theirs.ellipses.size());
    for (std::size_t i = 0; i < ours.ellipses.size(); ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(
                ours.ellipses[i][std::size_t(k)], theirs.ellipses[i][std::size_t(k)], kTolerance)
                << "ellipse " << i << " value " << k;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WmfOutsideTest, ::testing::Values("lines.wmf", "shapes.wmf"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        // GoogleTest does not allow a dot in a test name, so the extension is cut off: "lines.wmf"
        // becomes "lines".
        std::string name = info.param;
        return name.substr(0, name.find('.'));
    });

} // namespace
