// The WPG files we write read by an outside reader, libwpg's wpg2raw: each
// polyline it traces is ours (WPG units / 1200 inches, y from the top), in
// the colour of our line attributes, and each circle is ours.
#include "../support/drawing_window.h"
#include "exchange/export/kd_export.h"
#include "geometry/type_codes.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Exports one drawing and compares two readings of the file. OurShapes walks the records in the
// bytes, TheirShapes picks the shapes out of the text wpg2raw prints, and both give a list of
// Traced in inches with y from the top, in drawing order. In both, a colour is state: it is set by
// a line of attributes or style and goes to the shapes that follow it. The lists are then matched
// entry by entry.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

struct Traced {
    std::string kind; // "polyline" or "ellipse"
    std::vector<double> values; // points (x, y pairs) or cx, cy, rx, ry
    std::string colour; // "#rrggbb"
};

int Word(const std::string& b, std::size_t at)
{
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

// Coordinates are signed words: the bytes FF FF are 65535 to Word and -1 here.
short Signed(const std::string& b, std::size_t at)
{
    return short(Word(b, at));
}

std::string Hex(COLORREF c)
{
    // Room for the sign, six digits and the closing zero. A COLORREF has red in its lowest byte,
    // so 0x020000FF becomes "#ff0000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Our records as the reader should trace them, in inches.
std::vector<Traced> OurShapes(const std::string& b)
{
    std::vector<Traced> shapes;
    // The records start right behind the 16-byte file header.
    std::size_t at = 16;
    double height = 0.0;
    std::string colour = "#000000";
    while (at + 2 <= b.size()) {
        const int type = static_cast<unsigned char>(b[at]);
        std::size_t length = static_cast<unsigned char>(b[at + 1]);
        std::size_t data = at + 2;
        if (length == 0xFF) {
            length = std::size_t(Word(b, at + 2));
            data = at + 4;
            // A set top bit means the word is only the upper part of the length and the lower part
            // follows: 0x8001 and 0x3882 give 0x13882, or 80002.
            if (length & 0x8000) {
                length = ((length & 0x7FFF) << 16) | std::size_t(Word(b, at + 4));
                data = at + 6;
            }
        }
        // The height has to be known before the first shape, because y is turned over with it. The
        // start record leads the file, so it is.
        if (type == 0x0F)
            height = Word(b, data + 4);
        else if (type == 0x02)
            colour = Hex(CKdExport::WpgMapColor(static_cast<unsigned char>(b[data + 1])));
        else if (type == 0x06) {
            Traced t { "polyline", {}, colour };
            const int n = Word(b, data);
            for (int i = 0; i < n; ++i) {
                t.values.push_back(Signed(b, data + 2 + 4 * std::size_t(i)) / 1200.0);
                // The file counts y upwards, the reader downwards: with a height of 16000, a y of
                // 4000 lies (16000 - 4000) / 1200 = 10 inches from the top.
                t.values.push_back((height - Signed(b, data + 4 + 4 * std::size_t(i))) / 1200.0);
            }
            shapes.push_back(t);
        } else if (type == 0x09) {
            shapes.push_back({ "ellipse",
                { Signed(b, data) / 1200.0, (height - Signed(b, data + 2)) / 1200.0,
                    Signed(b, data + 4) / 1200.0, Signed(b, data + 6) / 1200.0 },
                colour });
        } else if (type == 0x10) {
            break;
        }
        // Moves on by the stated length, which also steps over the record types not handled above,
        // such as the colour map.
        at = data + length;
    }
    return shapes;
}

// The pattern needs a first group that holds the number alone. Matches come in the order of the
// text, so x and y stay paired.
std::vector<double> Numbers(const std::string& text, const std::regex& pattern)
{
    std::vector<double> values;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        values.push_back(std::stod((*it)[1].str()));
    return values;
}

std::vector<Traced> TheirShapes(const std::string& said)
{
    std::vector<Traced> shapes;
    std::string colour;
    std::istringstream lines(said);
    std::string line;
    const std::regex stroke("svg:stroke-color: (#[0-9a-f]{6})");
    // The letter must follow the colon directly, so "svg:cx" or "svg:rx" does not match.
    const std::regex coordinate("svg:[xy]: (-?[0-9.]+)in");
    // The values are kept in the order they are printed, which has to be cx, cy, rx, ry to match
    // the order OurShapes uses.
    const std::regex ellipse("svg:(?:cx|cy|rx|ry): (-?[0-9.]+)in");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (line.find("setStyle") != std::string::npos && std::regex_search(line, m, stroke))
            colour = m[1].str();
        else if (line.find("drawPolyline") != std::string::npos)
            shapes.push_back({ "polyline", Numbers(line, coordinate), colour });
        else if (line.find("drawEllipse") != std::string::npos)
            shapes.push_back({ "ellipse", Numbers(line, ellipse), colour });
    }
    return shapes;
}

using WpgOutsideReader = test_support::DrawingWindowTest;

TEST_F(WpgOutsideReader, Wpg2rawTracesOurPointsAndColours)
{
    const QString wpg2raw = QStandardPaths::findExecutable("wpg2raw");
    if (wpg2raw.isEmpty())
        GTEST_SKIP() << "wpg2raw is missing (libwpg-tools, tools/install-deps)";
    app->SetPaperColor(RGB(255, 255, 255));
    CPoint3D line[] = { { 0, 0, 0 }, { 40, 20, 0 }, { 50, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 3));
    doc->SetEntityColor(doc->GetNextEntityID() - 1, 0x020000FF);
    CPoint3D white[] = { { 0, 20, 0 }, { 40, 0, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, white, 2));
    doc->SetEntityColor(doc->GetNextEntityID() - 1, 0x02FFFFFF);
    CPoint3D circle[] = { { 20, 10, 0 }, { 25, 10, 0 }, { 25, 10, 0 } };
    ASSERT_TRUE(NewEntity(kCircleArcType, circle, 3));
    doc->SetEntityColor(doc->GetNextEntityID() - 1, 0x0200FF00);
    // A zigzag of 300 points needs 2 + 1200 bytes of data, so the outside reader also meets the
    // long form of the length.
    std::vector<CPoint3D> many;
    for (int i = 0; i < 300; ++i)
        many.emplace_back(i / 6.0, 10 + 5 * ((i % 2) ? 1 : -1), 0);
    ASSERT_TRUE(NewEntity(kLineType, many.data(), int(many.size())));

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const std::string path = out.filePath("drawing.wpg").toStdString();
    {
        CKdExport exporter(doc);
        ASSERT_TRUE(exporter.WriteWpgFile(path.c_str()));
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::vector<Traced> ours = OurShapes(bytes.str());

    QProcess run;
    run.start(wpg2raw, { QString::fromStdString(path) });
    // False when the program did not start or is still running after 30 seconds.
    ASSERT_TRUE(run.waitForFinished(30000));
    const std::string said = run.readAllStandardOutput().toStdString();
    const std::vector<Traced> theirs = TheirShapes(said);

    // The red polyline, the white one, the circle and the zigzag. The sizes must agree before the
    // loop below indexes both lists.
    ASSERT_EQ(ours.size(), 4u);
    ASSERT_EQ(theirs.size(), ours.size()) << said;
    EXPECT_EQ(ours[0].colour, "#ff0000");
    EXPECT_EQ(ours[1].colour, "#000000") << "white on white paper goes black";
    EXPECT_EQ(ours[3].values.size(), 600u);
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(theirs[i].kind, ours[i].kind) << i;
        EXPECT_EQ(theirs[i].colour, ours[i].colour) << i;
        ASSERT_EQ(theirs[i].values.size(), ours[i].values.size()) << i;
        // The tolerance of 0.0001 inch is well below one WPG unit, 1 / 1200 or about 0.0008 inch,
        // so a point that is off by a single unit fails.
        for (std::size_t k = 0; k < ours[i].values.size(); ++k)
            EXPECT_NEAR(theirs[i].values[k], ours[i].values[k], 1e-4) << i << " value " << k;
    }
}

} // namespace
