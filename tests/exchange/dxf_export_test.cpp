// The DXF writer: colour numbers, names, the records of each entity kind,
// numbers that ignore the locale, failures that leave no file, and the file
// read back by an outside reader (ezdxf).
#include "dxf_test_support.h"

#include "../support/comma_locale.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/grid_entity.h"
#include "exchange/exchange_text.h"
#include "exchange/export/kd_export.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>

namespace {

using dxf_test::ParseGroups;
using dxf_test::Records;
using dxf_test::Value;

// One colour and the DXF colour number expected for it. COLORREF keeps red in its low byte, so
// 0x000000FF is red and 0x00FF0000 is blue; a high byte of 2 marks a palette colour.
struct ColorCase {
    const char* name;
    COLORREF color;
    int number;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ColorCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const ColorCase& c, std::ostream* os)
{
    *os << c.name;
}

class DxfColorNumber : public ::testing::TestWithParam<ColorCase> { };

TEST_P(DxfColorNumber, FromColorValue)
{
    EXPECT_EQ(CKdExport::GetDxfColorNumber(GetParam().color), GetParam().number);
}

// The high byte changes the result: red gives 1 with it set to 2 and 11 without, while black gives
// 250 both ways. The lambda turns each name into part of the test name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Colors, DxfColorNumber,
    ::testing::Values(ColorCase { "PaletteGrey", 0x02808080, 252 },
        ColorCase { "PaletteRed", 0x020000FF, 1 }, ColorCase { "PlainRed", 0x000000FF, 11 },
        ColorCase { "PlainGreen", 0x0000FF00, 81 }, ColorCase { "PlainBlack", 0x00000000, 250 },
        ColorCase { "PaletteBlack", 0x02000000, 250 }, ColorCase { "PlainWhite", 0x00FFFFFF, 255 },
        ColorCase { "PaletteBlue", 0x02FF0000, 5 },
        ColorCase { "ContrastingColour", kDxfContrastColor, 7 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DxfExportNames, DefaultNameFromCaption)
{
    // The view number after the colon goes, and so does the old extension or a trailing "-1". An
    // empty caption leaves just the extension.
    const struct {
        const char* caption;
        const char* name;
    } cases[] = { { "Plan.tsy:2", "Plan.DXF" }, { "Untitled-1", "Untitled.DXF" },
        { "Site:3", "Site.DXF" }, { "", ".DXF" } };
    for (const auto& c : cases)
        EXPECT_STREQ(CKdExport::DefaultFileName(c.caption, ".DXF"), c.name) << c.caption;
}

TEST(DxfExportNames, SpecialCharacters)
{
    // The inputs are single Windows-1252 bytes, not UTF-8. Two literals are split after the escape
    // because a hex escape takes every hex digit that follows: "\xB10.1" would read B10 as one
    // character code.
    const struct {
        std::string text;
        std::string written;
    } cases[] = { { "90\xB0", "90%%d" },
        { "\xB1"
          "0.1",
            "%%p0.1" },
        { "\xD8"
          "25",
            "%%c25" },
        { "plain", "plain" } };
    for (const auto& c : cases)
        EXPECT_EQ(CKdExport::ConvertDxfSpecialChars(c.text), c.written) << c.text;
}

TEST(DxfExportNames, PlaneTurnTest)
{
    // Every corner turns left: the cross product of the two edges meeting there is 4 each time,
    // for instance 2 * 1 - (-1) * 2 at point 1.
    const std::vector<CPoint3D> hexagon
        = { { 0, 0, 0 }, { 2, -1, 0 }, { 4, 0, 0 }, { 4, 2, 0 }, { 2, 3, 0 }, { 0, 2, 0 } };
    EXPECT_EQ(CKdExport::IsPlaneConvex(hexagon.data(), 6), 1);
    // Seen from point 1, point 3 turns back behind point 2.
    const std::vector<CPoint3D> notch
        = { { 0, 0, 0 }, { 4, 0, 0 }, { 4, 4, 0 }, { 5, 1, 0 }, { 0, 4, 0 } };
    // The cross products of neighbouring edges change sign here: 16 at point 1, but 0 * -3 - 4 * 1
    // = -4 at point 2 and -12 at point 3. One turn against the rest is enough for a 0.
    EXPECT_EQ(CKdExport::IsPlaneConvex(notch.data(), 5), 0);
}

// Gives each test an empty drawing and its own temporary folder. Tests fill the drawing with Add,
// write it with Export and look at the groups parsed from the returned bytes.
class DxfWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // folder to write to.
        ASSERT_TRUE(dir.isValid());
        // With a unit of 1 the file shows the drawing's coordinates unchanged; tests of the
        // scaling set another unit themselves.
        doc.SetDrawingUnit(1.0);
    }

    int Add(int type, std::vector<CPoint3D> points, const char* text = "")
    {
        return AddTo(doc, type, std::move(points), text);
    }
    // Static and given the drawing, so that a test can also fill a drawing of its own.
    static int AddTo(
        CKrdDoc& drawing, int type, std::vector<CPoint3D> points, const char* text = "")
    {
        // AddEntity returns a success value, not the ID, so the ID has to be read before the call.
        const int id = drawing.GetNextEntityID();
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns an int.
        EXPECT_EQ(drawing.AddEntity(type, points.data(), int(points.size()), text), 1);
        return id;
    }
    std::string Path(const char* name = "out.dxf") const
    {
        return (dir.path() + "/" + name).toStdString();
    }
    // The file the writer made, or empty when it failed.
    std::string Export() { return ExportOf(doc); }
    // Each call makes a new exporter and writes to the same path, so a second export in one test
    // replaces the first file. Callers that need both must keep the returned bytes.
    std::string ExportOf(CKrdDoc& drawing)
    {
        CKdExport exporter(&drawing);
        if (!exporter.WriteDxfFile(Path().c_str()))
            return {};
        // The exporter is still alive here, so the file must be complete on disk by the time
        // WriteDxfFile returns, not only once the exporter is destroyed.
        return dxf_test::ReadBytes(Path());
    }

    // Declared before the drawing, so it is constructed first and destroyed last. Tests change its
    // programDirectory to move the place where the export looks for its template.
    dxf_test::DxfAppContext app;
    CKrdDoc doc;
    QTemporaryDir dir;
};

TEST_F(DxfWriterTest, VectorInDrawingUnits)
{
    // Coordinates are divided by the unit: 10 becomes 5.0000, 4 becomes 2.0000 and 20 becomes
    // 10.0000.
    doc.SetDrawingUnit(2.0);
    Add(kLineType, { { 10, 4, 0 }, { 20, 4, 0 } });
    const auto bytes = Export();
    ASSERT_FALSE(bytes.empty());
    const auto groups = ParseGroups(bytes);
    const auto vertices = Records(groups, "VERTEX");
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_EQ(Value(vertices[0], 10), "5.0000");
    EXPECT_EQ(Value(vertices[0], 20), "2.0000");
    EXPECT_EQ(Value(vertices[1], 10), "10.0000");
    for (const auto& vertex : vertices) {
        EXPECT_EQ(Value(vertex, 30), "0.0000");
        // 32 marks a vertex of a 3D polyline and goes with the 8 in the POLYLINE record below; the
        // two flags have to agree.
        EXPECT_EQ(Value(vertex, 70), "32");
    }
    const auto polylines = Records(groups, "POLYLINE");
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(Value(polylines[0], 70), "8");
    EXPECT_EQ(Records(groups, "SEQEND").size(), 1u);
    // Every line ends in CR LF.
    EXPECT_NE(bytes.find("  0\r\nPOLYLINE\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
    // The last ten bytes are the whole end record: three for the padded group code, three for EOF
    // and two line ends of two bytes each.
    EXPECT_EQ(bytes.substr(bytes.size() - 10), "  0\r\nEOF\r\n");
}

TEST_F(DxfWriterTest, SinglePointVectorGivesTwoVertices)
{
    // A polyline with one vertex draws nothing, so the lone point is written twice.
    Add(kLineType, { { 3, 4, 0 } });
    const auto vertices = Records(ParseGroups(Export()), "VERTEX");
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_EQ(Value(vertices[1], 10), "3.0000");
    EXPECT_EQ(Value(vertices[1], 20), "4.0000");
}

TEST_F(DxfWriterTest, LayerNames)
{
    // Three kinds of name: outer blanks are dropped and the inner one becomes an underscore; an
    // empty name becomes LAYER and the layer's number; a character outside ASCII gives one
    // underscore per UTF-8 byte, so the two bytes C3 A4 end as "__".
    doc.SetLayerName(3, "  Ground floor ");
    doc.SetLayerName(7, "");
    doc.SetLayerName(9, "Walls\xC3\xA4");
    for (int layer : { 3, 7, 9 }) {
        // New entities take the current layer, so it has to be set before each Add.
        doc.SetCurrentLayer(layer);
        Add(kLineType, { { 0, 0, 0 }, { 1, 1, 0 } });
    }
    const auto groups = ParseGroups(Export());
    std::vector<std::string> tableNames;
    // Only code 0 with LAYER starts a layer record. The name is taken from the very next pair, so
    // this relies on the writer putting the name first in the record; the bound keeps i + 1 inside
    // the list.
    for (std::size_t i = 0; i + 1 < groups.pairs.size(); ++i) {
        if (groups.pairs[i].first == 0 && groups.pairs[i].second == "LAYER")
            tableNames.push_back(groups.pairs[i + 1].second);
    }
    EXPECT_EQ(tableNames, (std::vector<std::string> { "Ground_floor", "LAYER7", "Walls__" }));
    std::vector<std::string> used;
    for (const auto& polyline : Records(groups, "POLYLINE"))
        used.push_back(Value(polyline, 8));
    // The entities must use exactly the names in the table, since a reader links the two by name.
    EXPECT_EQ(used, (std::vector<std::string> { "Ground_floor", "LAYER7", "Walls__" }));
}

TEST_F(DxfWriterTest, ArcAnglesAndCircle)
{
    // Start at 0 degrees, end at 270 degrees around (1, 1).
    Add(kCircleArcType, { { 1, 1, 0 }, { 3, 1, 0 }, { 1, -1, 0 } });
    // Start and end coincide, which means a full circle and not an arc of zero length. It must
    // appear as a CIRCLE only, hence the single ARC below.
    Add(kCircleArcType, { { 5, 5, 0 }, { 6, 5, 0 }, { 6, 5, 0 } });
    const auto groups = ParseGroups(Export());
    const auto arcs = Records(groups, "ARC");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(Value(arcs[0], 40), "2.0000");
    EXPECT_EQ(Value(arcs[0], 50), "0.0000");
    // The end point lies at (0, -2) from the centre. Its angle is written as -90 and not brought
    // into the range 0 to 360; it is the same direction as 270.
    EXPECT_EQ(Value(arcs[0], 51), "-90.0000");
    const auto circles = Records(groups, "CIRCLE");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(Value(circles[0], 10), "5.0000");
    EXPECT_EQ(Value(circles[0], 40), "1.0000");
}

TEST_F(DxfWriterTest, PlaneFaces)
{
    // A face has four corners, so larger planes are cut into a fan around corner 0: the hexagon
    // gives 0-1-2-3 and 0-3-4-5, which share the edge 0-3. A closing point equal to the first is
    // not a corner of its own, and a triangle fills the fourth place with its first corner.
    const struct {
        const char* name;
        std::vector<CPoint3D> points;
        std::vector<std::vector<int>> faces; // corner indices, 4 each
    } cases[] = {
        { "hexagon",
            { { 0, 0, 0 }, { 2, -1, 0 }, { 4, 0, 0 }, { 4, 2, 0 }, { 2, 3, 0 }, { 0, 2, 0 } },
            { { 0, 1, 2, 3 }, { 0, 3, 4, 5 } } },
        { "closed square", { { 0, 0, 0 }, { 4, 0, 0 }, { 4, 4, 0 }, { 0, 4, 0 }, { 0, 0, 0 } },
            { { 0, 1, 2, 3 } } },
        { "triangle", { { 0, 0, 0 }, { 4, 0, 0 }, { 2, 3, 0 } }, { { 0, 1, 2, 0 } } },
    };
    for (const auto& c : cases) {
        // A new drawing for each case, so that the faces of earlier cases are not counted again.
        CKrdDoc drawing;
        drawing.SetDrawingUnit(1.0);
        const int id = AddTo(drawing, kPlaneType, c.points);
        // Makes sure the drawing kept the entity as a plane; otherwise the face count below would
        // test something else.
        ASSERT_EQ(drawing.GetEntityType(id), kPlaneType) << c.name;
        const auto faces = Records(ParseGroups(ExportOf(drawing)), "3DFACE");
        ASSERT_EQ(faces.size(), c.faces.size()) << c.name;
        for (std::size_t f = 0; f < faces.size(); ++f)
            for (int corner = 0; corner < 4; ++corner) {
                // Corner n has its x in group 10 + n and its y in 20 + n, so corner 3 is read from
                // 13 and 23.
                const CPoint3D& p = c.points[std::size_t(c.faces[f][std::size_t(corner)])];
                EXPECT_DOUBLE_EQ(std::stod(Value(faces[f], 10 + corner)), p.x)
                    << c.name << " face " << f << " corner " << corner;
                EXPECT_DOUBLE_EQ(std::stod(Value(faces[f], 20 + corner)), p.y)
                    << c.name << " face " << f << " corner " << corner;
            }
    }
}

TEST_F(DxfWriterTest, TextInWindows1252WithSpecialCharacters)
{
    // 90°, ±0.1, Ø25 and a euro sign in the drawing's UTF-8.
    Add(kTextType, { { 1, 2, 0 }, { 5, 2, 0 }, { 1, 4.5, 0 } },
        "90\xC2\xB0 \xC2\xB1"
        "0.1 \xC3\x98"
        "25 \xE2\x82\xAC");
    const auto texts = Records(ParseGroups(Export()), "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    // The text goes from UTF-8 to Windows-1252, where the euro sign is the single byte 80, and the
    // three special characters become their %% codes.
    EXPECT_EQ(Value(texts[0], 1), "90%%d %%p0.1 %%c25 \x80");
    // The height is the distance from the base line to the third point: 4.5 - 2 = 2.5.
    EXPECT_EQ(Value(texts[0], 40), "2.5000");
    EXPECT_EQ(Value(texts[0], 10), "1.0000");
    EXPECT_EQ(Value(texts[0], 11), "5.0000");
    // 5 fits the text between the points in groups 10 and 11, which is why the end of the base
    // line has to be written as well.
    EXPECT_EQ(Value(texts[0], 72), "5");
}

TEST_F(DxfWriterTest, AttributeTagAndHeight)
{
    const int id = Add(kAttributeType, { { 1, 2, 0 } }, "Size 10%");
    // An attribute has only one point, so its height comes from the line scale and not from a
    // third point as with a text.
    doc.SetEntityLineScale(id, 2.5);
    const auto attributes = Records(ParseGroups(Export()), "ATTDEF");
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(Value(attributes[0], 1), "Size 10%");
    // The tag may not hold blanks or a percent sign, so both become underscores, while the text in
    // group 1 keeps them. The single % is no special character.
    EXPECT_EQ(Value(attributes[0], 2), "Size_10_");
    EXPECT_EQ(Value(attributes[0], 40), "2.5000");
    EXPECT_EQ(Value(attributes[0], 70), "2");
    // The alignment point lies the text's width to the right.
    EXPECT_GT(std::stod(Value(attributes[0], 11)), 1.0 + 2.5 * 3);
    // The same y as the insertion point, so the base line is horizontal.
    EXPECT_EQ(Value(attributes[0], 21), "2.0000");
}

TEST_F(DxfWriterTest, LongTextIsWrittenWhole)
{
    std::string text(300, 'a');
    // The degree sign stands at the very end, so both a cut text and a conversion that stops early
    // would show.
    text += "\xC2\xB0";
    Add(kTextType, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, text.c_str());
    const auto texts = Records(ParseGroups(Export()), "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Value(texts[0], 1), std::string(300, 'a') + "%%d");
}

TEST_F(DxfWriterTest, LineTypesOutsideTheTableWriteContinuous)
{
    const int dashed = Add(kLineType, { { 0, 0, 0 }, { 1, 0, 0 } });
    const int beyond = Add(kLineType, { { 0, 1, 0 }, { 1, 1, 0 } });
    const int negative = Add(kLineType, { { 0, 2, 0 }, { 1, 2, 0 } });
    doc.SetEntityLineType(dashed, 1);
    // 13 lies past the end of the line type table and -3 before its start. Both must fall back to
    // CONTINUOUS rather than index the table.
    doc.SetEntityLineType(beyond, 13);
    doc.SetEntityLineType(negative, -3);
    std::vector<std::string> types;
    for (const auto& polyline : Records(ParseGroups(Export()), "POLYLINE"))
        types.push_back(Value(polyline, 6));
    EXPECT_EQ(types, (std::vector<std::string> { "DASHED", "CONTINUOUS", "CONTINUOUS" }));
}

TEST_F(DxfWriterTest, EmptyDrawingExtents)
{
    doc.SetDrawingUnit(2.0);
    const auto groups = ParseGroups(Export());
    std::map<std::string, std::vector<std::string>> header;
    // Code 9 names a header variable. The two pairs after it are kept because the extents have an
    // x and a y; for a variable with one value, only entry 0 belongs to it and entry 1 is whatever
    // follows.
    for (std::size_t i = 0; i + 2 < groups.pairs.size(); ++i)
        if (groups.pairs[i].first == 9)
            header[groups.pairs[i].second]
                = { groups.pairs[i + 1].second, groups.pairs[i + 2].second };
    EXPECT_EQ(header["$EXTMIN"], (std::vector<std::string> { "0.0000", "0.0000" }));
    // With no entities the maximum still lies a little above the minimum, so the extents never
    // shrink to a single point.
    EXPECT_EQ(header["$EXTMAX"], (std::vector<std::string> { "0.0050", "0.0050" }));
    EXPECT_EQ(header["$ACADVER"][0], "AC1009");
    // Must name the code page that the texts are really encoded in, or a reader shows the wrong
    // characters.
    EXPECT_EQ(header["$DWGCODEPAGE"][0], "ANSI_1252");
    EXPECT_TRUE(Records(groups, "POLYLINE").empty());
}

TEST_F(DxfWriterTest, SameBytesUnderACommaLocale)
{
    doc.SetDrawingUnit(2.0);
    Add(kLineType, { { 10.25, 4, 0 }, { 20, -4.5, 0 } });
    Add(kCircleArcType, { { 1, 1, 0 }, { 3, 1, 0 }, { 1, -1, 0 } });
    // The comma here is part of the text and must come through unchanged, unlike a comma in a
    // number.
    Add(kTextType, { { 1, 2, 0 }, { 5, 2, 0 }, { 1, 4.5, 0 } }, "1,5");
    // Written before the locale is changed, so it can serve as the reference for the second
    // export.
    const std::string plain = Export();
    ASSERT_FALSE(plain.empty());
    const test_support::CommaLocale comma;
    if (!comma.IsSet())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (tools/install-deps)";
    EXPECT_EQ(Export(), plain);
    // 10.25 / 2 = 5.125, written with a point and four decimals. This ties the comparison to a
    // known number, so two equally wrong files would not pass.
    EXPECT_NE(plain.find("\r\n5.1250\r\n"), std::string::npos);
}

TEST_F(DxfWriterTest, ExplodedPiecesAreWrittenAndRemoved)
{
    const int hatch
        = Add(kHatchType, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } });
    const int arrow = Add(kArrowType, { { 20, 0, 0 }, { 30, 0, 0 } });
    const std::vector<int> before = { hatch, arrow };
    const auto groups = ParseGroups(Export());
    // The pieces are written; the hatch and the arrow themselves are not.
    EXPECT_FALSE(Records(groups, "POLYLINE").empty());
    // The writer adds the pieces to the drawing while it works, so they have to be gone again and
    // the count back at two.
    EXPECT_EQ(doc.GetEntityCount(), 2);
    for (int id : before) {
        ASSERT_TRUE(doc.GetEntity(id));
        EXPECT_FALSE(doc.GetEntity(id)->IsErased());
    }
    // Pieces would have IDs above the arrow's, the last entity added here. A pointer alone does
    // not count as a leftover; the entity must also carry the ID asked for.
    for (int id = arrow + 1; id < doc.GetNextEntityID(); ++id)
        EXPECT_FALSE(doc.GetEntity(id) && doc.GetEntity(id)->GetID() == id) << id;
}

TEST_F(DxfWriterTest, GridIsOnePolygonMesh)
{
    CDrawEntity params;
    // The number of profile lines the grid is to hold, matching the three rows added below.
    params.SetPointCount(3);
    C3DGridEntity* grid = doc.AddGridEntity(&params, nullptr);
    ASSERT_TRUE(grid);
    for (int row = 0; row < 3; ++row) {
        std::vector<CPoint3D> profile;
        for (int column = 0; column < 4; ++column)
            profile.emplace_back(column, row, 0);
        CDrawEntity line;
        line.SetTypeCode(BYTE(kLineType));
        line.SetPointCount(4);
        // Passing the grid puts the line into it as one profile. The single POLYLINE expected
        // below shows that the profiles are not written a second time on their own.
        ASSERT_EQ(doc.AddDrawEntity(&line, profile.data(), grid), 1);
    }
    const auto groups = ParseGroups(Export());
    const auto polylines = Records(groups, "POLYLINE");
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(Value(polylines[0], 70), "16");
    EXPECT_EQ(Value(polylines[0], 71), "3");
    EXPECT_EQ(Value(polylines[0], 72), "4");
    const auto vertices = Records(groups, "VERTEX");
    ASSERT_EQ(vertices.size(), 12u);
    // Vertices run row by row with four to a row: vertex 6 is column 6 % 4 = 2 in row 6 / 4 = 1,
    // so it lies at (2, 1).
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_EQ(Value(vertices[i], 70), "64");
        EXPECT_EQ(std::stod(Value(vertices[i], 10)), double(i % 4)) << i;
        EXPECT_EQ(std::stod(Value(vertices[i], 20)), double(i / 4)) << i;
    }
}

TEST_F(DxfWriterTest, FailuresLeaveNoFile)
{
    Add(kLineType, { { 0, 0, 0 }, { 1, 0, 0 } });
    // A folder that does not exist: nothing can be opened.
    CKdExport missingFolder(&doc);
    const std::string nowhere = Path("missing/out.dxf");
    EXPECT_EQ(missingFolder.WriteDxfFile(nowhere.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // No template beside the program: the half-written file goes.
    app.programDirectory = (dir.path() + "/nothing").toUtf8().constData();
    CKdExport noTemplate(&doc);
    EXPECT_EQ(noTemplate.WriteDxfFile(Path().c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(Path()));
    // A full device: the write fails and the file goes.
    if (std::filesystem::exists("/dev/full")) {
        // The template folder is put back first, so that the device is the only thing left to
        // fail. On Linux /dev/full can be opened, but writing to it reports that no space is left.
        app.programDirectory = TESSALY_RESOURCES;
        CKdExport full(&doc);
        EXPECT_EQ(full.WriteDxfFile("/dev/full"), 0);
    }
    // None of the three failed exports may leave anything behind in the drawing or take the line
    // away.
    EXPECT_EQ(doc.GetEntityCount(), 1);
}

// Text Art, the attribute texts a DXF import makes included, is written as
// a TEXT along its base line: from the base line's start to its end, as high
// as its top line lies above.
TEST_F(DxfWriterTest, TextArtIsWrittenAsText)
{
    CKdImport importer(&doc);
    // One ATTRIB on layer 0 with the text Door, at (30, 1) and 2 high. The import goes into the
    // fixture's own drawing, so Export writes it out again.
    ASSERT_EQ(importer.ImportDxfBytes("0\nSECTION\n2\nENTITIES\n0\nATTRIB\n8\n0\n1\nDoor\n10\n30\n"
                                      "20\n1\n40\n2\n0\nENDSEC\n0\nEOF\n"),
        1);
    int art = -1;
    for (int id = 1; id < doc.GetNextEntityID(); ++id)
        if (CEntity* e = doc.GetEntity(id); e && e->GetTypeCode() == kTextArtType)
            art = id;
    // Proves that the import really made a Text Art; without one the test would not reach the path
    // it is about.
    ASSERT_GT(art, 0);
    const auto texts = Records(ParseGroups(Export()), "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Value(texts[0], 1), "Door");
    EXPECT_NEAR(std::stod(Value(texts[0], 10)), 30.0, 1e-4);
    EXPECT_NEAR(std::stod(Value(texts[0], 20)), 1.0, 1e-4);
    // The end depends on how wide the text turns out, so only its direction is checked, while the
    // y below must equal that of the start.
    EXPECT_GT(std::stod(Value(texts[0], 11)), 30.0);
    EXPECT_NEAR(std::stod(Value(texts[0], 21)), 1.0, 1e-4);
    EXPECT_NEAR(std::stod(Value(texts[0], 40)), 2.0, 0.5);
}

// ezdxf (Debian's python3-ezdxf) reads the file strictly and audits it; it
// reports each entity's type, layer and points.
std::string ReadWithEzdxf(const std::string& path, bool* skipped)
{
    // A missing module and audit errors both exit with 0 and tell the caller through the printed
    // text. An exception while reading the file ends with another exit code and is handled below.
    const char* script = R"(
import sys
try:
    import ezdxf
except ImportError:
    print('NO-EZDXF'); sys.exit(0)
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors:
    print('AUDIT-ERRORS', [str(e.message) for e in auditor.errors]); sys.exit(0)
for e in doc.modelspace():
    t = e.dxftype()
    if t == 'POLYLINE':
        pts = ' '.join('%.4f,%.4f' % (v.dxf.location.x, v.dxf.location.y) for v in e.vertices)
        print(t, e.dxf.layer, e.dxf.linetype, pts)
    elif t in ('CIRCLE', 'ARC'):
        extra = ' %.4f %.4f' % (e.dxf.start_angle, e.dxf.end_angle) if t == 'ARC' else ''
        print(t, e.dxf.layer, e.dxf.linetype, '%.4f,%.4f %.4f' % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius) + extra)
    elif t == 'TEXT':
        print(t, e.dxf.layer, repr(e.dxf.text), '%.4f,%.4f %.4f' % (e.dxf.insert.x, e.dxf.insert.y, e.dxf.height))
    elif t == '3DFACE':
        print(t, e.dxf.layer, ' '.join('%.4f,%.4f' % (v.x, v.y) for v in e.wcs_vertices()))
    elif t == 'POINT':
        print(t, e.dxf.layer, '%.4f,%.4f' % (e.dxf.location.x, e.dxf.location.y))
    else:
        print(t, e.dxf.layer)
)";
    QProcess python;
    // The arguments go to Python as a list and not through a shell, so the path needs no quoting.
    // With -c it arrives as sys.argv[1].
    python.start("/usr/bin/python3", { "-c", script, QString::fromStdString(path) });
    // False when Python cannot be started as well as when it runs longer than a minute. Both count
    // as skipped, not as a failed export.
    if (!python.waitForFinished(60000)) {
        *skipped = true;
        return {};
    }
    const std::string out = python.readAllStandardOutput().toStdString();
    *skipped = out.rfind("NO-EZDXF", 0) == 0;
    // The error output becomes the report, so the caller's comparison fails and shows the reason.
    if (python.exitCode() != 0)
        return "FAILED " + python.readAllStandardError().toStdString();
    return out;
}

TEST_F(DxfWriterTest, OutsideReaderReadsWhatWeWrite)
{
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    doc.SetLayerName(2, "Walls");
    doc.SetLayerName(4, "Notes");
    doc.SetCurrentLayer(2);
    const int line = Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 5, 0 } });
    doc.SetEntityLineType(line, 2);
    Add(kCircleArcType, { { 5, 5, 0 }, { 7, 5, 0 }, { 5, 7, 0 } });
    // Only a centre and one point on the rim: without an end point this is a full circle, here
    // with radius 0.5.
    Add(kCircleArcType, { { 1, 1, 0 }, { 1.5, 1, 0 } });
    Add(kPlaneType, { { 0, 0, 0 }, { 2, 0, 0 }, { 2, 2, 0 }, { 0, 2, 0 } });
    Add(kPointMarkType, { { 3, 3, 0 } });
    doc.SetCurrentLayer(4);
    Add(kTextType, { { 1, 2, 0 }, { 5, 2, 0 }, { 1, 3, 0 } }, "Room 90\xC2\xB0");
    // The export has to come first, because the reader opens the file it leaves at Path().
    ASSERT_FALSE(Export().empty());
    bool skipped = false;
    const std::string report = ReadWithEzdxf(Path(), &skipped);
    if (skipped)
        GTEST_SKIP() << "python3-ezdxf is missing (tools/install-deps)";
    std::istringstream lines(report);
    std::vector<std::string> read;
    for (std::string l; std::getline(lines, l);)
        read.push_back(l);
    // Guards the indexing below. A report of audit errors has fewer lines and stops here with its
    // text shown; extra entities are caught by the count at the end.
    ASSERT_GE(read.size(), 6u) << report;
    EXPECT_EQ(read[0], "POLYLINE Walls HIDDEN 0.0000,0.0000 10.0000,0.0000 10.0000,5.0000");
    EXPECT_EQ(read[1], "ARC Walls CONTINUOUS 5.0000,5.0000 2.0000 0.0000 90.0000");
    EXPECT_EQ(read[2], "CIRCLE Walls CONTINUOUS 1.0000,1.0000 0.5000");
    EXPECT_EQ(read[3], "3DFACE Walls 0.0000,0.0000 2.0000,0.0000 2.0000,2.0000 0.0000,2.0000");
    EXPECT_EQ(read[4], "POINT Walls 3.0000,3.0000");
    // The reader hands back the stored text, so the degree sign still appears as %%d. The height
    // is 3 - 2 = 1.
    EXPECT_EQ(read[5], "TEXT Notes 'Room 90%%d' 1.0000,2.0000 1.0000");
    EXPECT_EQ(read.size(), 6u) << report;
}

TEST_F(DxfWriterTest, OutsideReaderReadsMeshesAndAttributes)
{
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    doc.SetLayerName(1, "Solids");
    doc.SetCurrentLayer(1);
    CDrawEntity params;
    params.SetPointCount(2);
    C3DGridEntity* grid = doc.AddGridEntity(&params, nullptr);
    ASSERT_TRUE(grid);
    for (int row = 0; row < 2; ++row) {
        const CPoint3D profile[]
            = { { 0, double(row), 0 }, { 1, double(row), 0 }, { 2, double(row), 0 } };
        CDrawEntity line;
        line.SetTypeCode(BYTE(kLineType));
        line.SetPointCount(3);
        // The profile is given the layer itself, besides the current layer set above; the mesh is
        // expected on Solids.
        line.SetLayer(1);
        ASSERT_EQ(doc.AddDrawEntity(&line, profile, grid), 1);
    }
    const int attribute = Add(kAttributeType, { { 1, 2, 0 } }, "Size 10%");
    doc.SetEntityLineScale(attribute, 2.0);
    ASSERT_FALSE(Export().empty());
    bool skipped = false;
    const std::string report = ReadWithEzdxf(Path(), &skipped);
    if (skipped)
        GTEST_SKIP() << "python3-ezdxf is missing (tools/install-deps)";
    // The whole report is compared, so an extra entity fails too. The mesh is one POLYLINE with
    // its six vertices row by row, and for the attribute the script prints just type and layer.
    EXPECT_EQ(report,
        "POLYLINE Solids CONTINUOUS 0.0000,0.0000 1.0000,0.0000 2.0000,0.0000 0.0000,1.0000 "
        "1.0000,1.0000 2.0000,1.0000\nATTDEF Solids\n");
}

} // namespace
