// The DXF reader: values, insertions, polylines, meshes, texts and solids
// as they arrive in the drawing, and the files it refuses whole.
#include "dxf_test_support.h"

#include "../support/comma_locale.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/text_entity.h"
#include "exchange/exchange_text.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <tuple>

namespace {

// A value copy of one entity, taken by Import when the import ends. Tests compare these copies and
// need no pointers into the drawing, so several imports can follow each other in one test.
struct Made {
    int type;
    std::vector<CPoint3D> points;
    std::string text;
    int layer;
    // The low three bytes are red, green and blue from the bottom up, and the tests below expect 2
    // in the top byte: 0x020000FF is red.
    COLORREF color;
};

// An ENTITIES section around the given groups, then EOF.
std::string Entities(const std::string& groups)
{
    // DXF text is a run of line pairs, a group code and then its value. The groups passed in must
    // be whole pairs ending in a newline, since the closing pair is joined on directly.
    return "0\nSECTION\n2\nENTITIES\n" + groups + "0\nENDSEC\n0\nEOF\n";
}

// Puts a BLOCKS section ahead of the ENTITIES section, so the blocks are defined before the
// insertions that name them. The first argument takes whole BLOCK to ENDBLK runs, as Block builds
// them.
std::string Blocks(const std::string& blocks, const std::string& entities)
{
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities
        + "0\nENDSEC\n0\nEOF\n";
}

// The base point is fixed at (0, 0), so block coordinates and insertion offsets add up without a
// shift. Cases that need another base, such as BlockBaseZ, write their BLOCK by hand.
std::string Block(const std::string& name, const std::string& groups)
{
    return "0\nBLOCK\n2\n" + name + "\n10\n0\n20\n0\n" + groups + "0\nENDBLK\n";
}

// Always on layer "0", which inside a block means the layer of the insertion. The stream prints
// six significant digits, enough for the values used here: 30000 stays 30000 and 1e29 becomes
// 1e+29.
std::string Line(double x1, double y1, double x2, double y2)
{
    std::ostringstream out;
    out << "0\nLINE\n8\n0\n10\n"
        << x1 << "\n20\n"
        << y1 << "\n11\n"
        << x2 << "\n21\n"
        << y2 << "\n";
    return out.str();
}

// Inserts at (0, 0) on layer "0". The extra pairs come last and can give scales (41, 42), column
// and row counts (70, 71), spacings (44, 45), a z (30), a colour (62) or an extrusion (210 to
// 230).
std::string Insert(const std::string& block, const std::string& more = "")
{
    return "0\nINSERT\n8\n0\n2\n" + block + "\n10\n0\n20\n0\n" + more;
}

class DxfImportTest : public ::testing::Test {
protected:
    // With a drawing unit of 1 the expected coordinates below can be written as the same numbers
    // the file holds.
    void SetUp() override { doc.SetDrawingUnit(1.0); }

    // Imports the bytes into the shared drawing and refills made with what this call added: the
    // ids from the next id before the import up to the next id after it. Entities of earlier calls
    // stay in the drawing but not in made. Returns the importer's own result, 1 when something was
    // made and 0 when not.
    int Import(const std::string& bytes)
    {
        const int first = doc.GetNextEntityID();
        CKdImport importer(&doc);
        const int result = importer.ImportDxfBytes(bytes);
        // The importer ends with this call, so its refusal flag is copied out. It tells a refused
        // file from one that merely gave nothing, as both return 0.
        refused = importer.WasRefused();
        made.clear();
        for (int id = first; id < doc.GetNextEntityID(); ++id) {
            CEntity* e = doc.GetEntity(id);
            // An id counts only if it leads to an entity that carries that same id and whose type
            // code is not above kGroupedTypeOffset. Without this filter the counts the tests
            // expect would take in more than the entities themselves.
            if (!e || e->GetID() != id || e->GetTypeCode() > kGroupedTypeOffset)
                continue;
            Made m { e->GetTypeCode(), {}, {}, e->GetLayer(), e->GetColor() };
            // The vector gets its full size first because GetPoints writes straight into its
            // storage. An entity without points skips the call.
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

    // Declared before the drawing, so it is built first and destroyed last: the application
    // context is there for the drawing's whole life.
    dxf_test::DxfAppContext app;
    CKrdDoc doc;
    std::vector<Made> made;
    bool refused = false;
};

TEST_F(DxfImportTest, ValuesBeyondTheLimitAreClamped)
{
    // 1e40 and -1e40 fit a double but lie beyond the drawing's limit, while 1e400 overflows even a
    // double. All three are brought to the limit and the line is still made, unlike the words nan
    // and -inf, which get a file refused in DxfHostileFile.
    ASSERT_EQ(Import(Entities("0\nLINE\n8\n0\n10\n1e40\n20\n-1e40\n11\n1e400\n21\n2\n")), 1);
    ASSERT_EQ(made.size(), 1u);
    // This is 1e30 as a float holds it, widened to double. The comparison is exact, so a limit
    // written as the double 1e30 would fail here.
    EXPECT_EQ(made[0].points[0].x, 1.0000000150474662e30);
    EXPECT_EQ(made[0].points[0].y, -1.0000000150474662e30);
    EXPECT_EQ(made[0].points[1].x, 1.0000000150474662e30);
}

// An insertion scaled past the drawing's range leaves that copy out and
// says so; the rest of the file is still made, and the import succeeds.
TEST_F(DxfImportTest, ACopyScaledPastTheRangeIsLeftOutAndSaid)
{
    // Uses its own importer because the report is checked, and Import does not keep it.
    CKdImport importer(&doc);
    // The block's line ends at 1e29, within the limit of about 1e30; scaled by 1000 it would end
    // at 1e32. The plain line after the insertion shows that reading goes on.
    const std::string file = Blocks(Block("B", Line(0, 0, 1e29, 0)),
        Insert("B", "41\n1000\n42\n1000\n") + Line(0, 0, 5, 0));
    ASSERT_EQ(importer.ImportDxfBytes(file), 1);
    // Ids in an empty drawing start at 1, so a next id of 2 means one entity was made and the copy
    // left out used up no id.
    EXPECT_EQ(doc.GetNextEntityID(), 2);
    EXPECT_EQ(importer.GetReport(), "1 entity was left out: the drawing cannot hold their points.");
}

TEST_F(DxfImportTest, CommentsAndExtendedDataNeverReachTheReaders)
{
    // The 999 comment has the word LINE as its value, which must not start an entity. The extended
    // data after 1001 holds a 1010 of 5 and a 1000 whose value is 0: neither may change the line's
    // points or begin a new entity, so the end stays at x = 1.
    ASSERT_EQ(
        Import(Entities("999\nLINE\n" + Line(0, 0, 1, 0) + "1001\nACAD\n1010\n5\n1000\n0\n")), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].points[1].x, 1.0);
}

TEST_F(DxfImportTest, ArrayInsertionGivesACopyPerCell)
{
    // Three columns 10 apart and two rows 5 apart give 3 x 2 = 6 copies of the one line.
    ASSERT_EQ(
        Import(Blocks(Block("B", Line(0, 0, 1, 0)), Insert("B", "70\n3\n71\n2\n44\n10\n45\n5\n"))),
        1);
    ASSERT_EQ(made.size(), 6u);
    std::vector<std::pair<double, double>> starts;
    for (const auto& m : made)
        starts.emplace_back(m.points[0].x, m.points[0].y);
    // The order is part of the check: columns run fastest, so the first row is finished before the
    // second one starts at y = 5.
    EXPECT_EQ(starts,
        (std::vector<std::pair<double, double>> {
            { 0, 0 }, { 10, 0 }, { 20, 0 }, { 0, 5 }, { 10, 5 }, { 20, 5 } }));
}

// Inserts a quarter arc of radius 1 with different scales. Equal sizes of scale keep it a circle
// arc, even when one is negative; different sizes turn it into an ellipse arc. A scale the
// insertion leaves out counts as 1, so 41 = 2 alone stretches x only.
TEST_F(DxfImportTest, InsertionScalesAndArcs)
{
    const std::string arc = "0\nARC\n8\n0\n10\n0\n20\n0\n40\n1\n50\n0\n51\n90\n";
    struct {
        const char* scales;
        int type;
        bool swapped;
    } cases[] = { { "41\n-1\n", kCircleArcType, true }, { "41\n2\n", kEllipseArcType, false },
        { "41\n2\n42\n2\n", kCircleArcType, false } };
    for (const auto& c : cases) {
        // A second drawing receives the same arc without a block, so the inserted arc can be
        // compared with what the reader makes of it directly.
        CKrdDoc fresh;
        fresh.SetDrawingUnit(1.0);
        CKdImport plain(&fresh);
        ASSERT_EQ(plain.ImportDxfBytes(Entities(arc)), 1);
        ASSERT_EQ(Import(Blocks(Block("A", arc), Insert("A", c.scales))), 1);
        ASSERT_EQ(made.size(), 1u) << c.scales;
        EXPECT_EQ(made[0].type, c.type) << c.scales;
        if (c.type == kEllipseArcType) {
            // An ellipse arc has three points in the drawing here, where the Arc case further down
            // expects four for a circle arc.
            EXPECT_EQ(made[0].points.size(), 3u);
        }
        // One entity was just made in the fresh drawing, so its id is the next id less one.
        CEntity* original = fresh.GetEntity(fresh.GetNextEntityID() - 1);
        // Three points are read: the centre at 0, the start at 1 and the end at 2. The arc runs
        // from (1, 0) to (0, 1); mirrored in x it must run from (0, 1) to (-1, 0), so its start is
        // compared with p[2] and its end with p[1].
        CPoint3D p[4];
        original->GetPoints(p, 3, 0);
        // Mirrored in x, the arc from 0 to 90 degrees runs from 90 to 180:
        // its start is the old end's mirror.
        if (c.swapped) {
            EXPECT_NEAR(made[0].points[1].x, -p[2].x, 1e-9);
            EXPECT_NEAR(made[0].points[1].y, p[2].y, 1e-9);
            EXPECT_NEAR(made[0].points[2].x, -p[1].x, 1e-9);
        }
    }
}

TEST_F(DxfImportTest, LongPolylineComesInRunsOf200)
{
    // An open polyline (70 = 0) whose vertex i lies at x = i, so a point's x tells which vertex it
    // came from.
    std::string groups = "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n";
    for (int i = 0; i < 450; ++i)
        groups += "0\nVERTEX\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n";
    groups += "0\nSEQEND\n";
    ASSERT_EQ(Import(Entities(groups)), 1);
    std::vector<std::size_t> sizes;
    for (const auto& m : made)
        sizes.push_back(m.points.size());
    // Neighbouring runs share a vertex so that the line has no gap: 0 to 199, 199 to 398, then 398
    // to 449, which is 52 points. This is why the second run starts at x = 199 and the third at
    // 398.
    EXPECT_EQ(sizes, (std::vector<std::size_t> { 200, 200, 52 }));
    EXPECT_EQ(made[1].points[0].x, 199.0);
    EXPECT_EQ(made[2].points[0].x, 398.0);
}

TEST_F(DxfImportTest, PolygonMeshRowsAndColumns)
{
    // Builds a polygon mesh (bit 16 of group 70) of m rows and n columns. The vertices follow row
    // by row, vertex (i, j) at x = j and y = i, each marked 64 as a mesh vertex. The flags add
    // further bits to group 70.
    const auto mesh = [](int flags, int m, int n) {
        std::string groups = "0\nPOLYLINE\n8\n0\n66\n1\n70\n" + std::to_string(16 | flags)
            + "\n71\n" + std::to_string(m) + "\n72\n" + std::to_string(n) + "\n";
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j)
                groups += "0\nVERTEX\n8\n0\n10\n" + std::to_string(j) + "\n20\n" + std::to_string(i)
                    + "\n70\n64\n";
        return Entities(groups + "0\nSEQEND\n");
    };
    struct {
        int flags, m, n;
        // Point counts in the order made: the rows first, then the columns. A 3 x 4 mesh gives
        // three rows of 4 points and four columns of 3. With flag 32 the rows close on themselves,
        // which gives three rows of 5 and five columns of 3.
        std::vector<std::size_t> sizes;
    } cases[] = { { 0, 3, 4, { 4, 4, 4, 3, 3, 3, 3 } }, { 32, 3, 4, { 5, 5, 5, 3, 3, 3, 3, 3 } },
        // Rows longer than 301 points fit.
        { 0, 2, 400, {} } };
    for (auto& c : cases) {
        // An empty list stands for the 2 x 400 mesh and is filled here: two rows of 400 points,
        // then 400 columns of 2.
        if (c.sizes.empty()) {
            c.sizes = { 400, 400 };
            c.sizes.insert(c.sizes.end(), 400, 2);
        }
        CKrdDoc fresh;
        ASSERT_EQ(Import(mesh(c.flags, c.m, c.n)), 1);
        std::vector<std::size_t> sizes;
        for (const auto& m : made)
            sizes.push_back(m.points.size());
        EXPECT_EQ(sizes, c.sizes) << c.m << " x " << c.n << " flags " << c.flags;
    }
}

TEST_F(DxfImportTest, PolyfaceFaceNamingAnUnreadVertexIsSkipped)
{
    // Bit 64 of group 70 makes the polyline a polyface mesh: first the vertices that carry points,
    // marked 192 (128 and 64 together), then the face records, marked 128 alone, which name
    // vertices by number from 1 in groups 71 to 74.
    std::string groups = "0\nPOLYLINE\n8\n0\n66\n1\n70\n64\n";
    for (auto [x, y] : { std::pair { 0, 0 }, { 1, 0 }, { 1, 1 } })
        groups += "0\nVERTEX\n8\n0\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y)
            + "\n70\n192\n";
    groups += "0\nVERTEX\n8\n0\n70\n128\n71\n1\n72\n2\n73\n3\n";
    // The first face names vertices 1, 2 and 3, which were read. This one names vertex 9 where
    // there are only three, and the next one names 40000 beside a negative number, which in DXF
    // marks a hidden edge and still means vertex 2. A number outside the vertices read must cost
    // the face and not the import.
    groups += "0\nVERTEX\n8\n0\n70\n128\n71\n1\n72\n2\n73\n9\n";
    groups += "0\nVERTEX\n8\n0\n70\n128\n71\n1\n72\n-2\n73\n3\n74\n40000\n";
    ASSERT_EQ(Import(Entities(groups + "0\nSEQEND\n")), 1);
    ASSERT_EQ(made.size(), 1u);
    // What is left is one line of three points, ending at vertex 3, which is (1, 1).
    EXPECT_EQ(made[0].points.size(), 3u);
    EXPECT_EQ(made[0].points[2].y, 1.0);
}

TEST_F(DxfImportTest, TextControlCodes)
{
    // Text as group 1 holds it and as the drawing must return it in UTF-8. %%c, %%d and %%p become
    // the diameter, degree and plus-minus signs, %%% a percent sign, and %% with a number the
    // character of that number, with one digit as well as three. An unfinished %% at the end
    // stays, and %%u leaves its u. Some literals are split because a hex escape would swallow the
    // digits after it.
    struct {
        std::string file;
        std::string text;
    } cases[] = { { "%%c25",
                      "\xC3\x98"
                      "25" },
        { "%%176", "\xC2\xB0" }, { "100%%%", "100%" }, { "%%u", "u" },
        { "90%%d %%p1",
            "90\xC2\xB0 \xC2\xB1"
            "1" },
        { "end%%1", "end\x01" }, { "end%%", "end%%" }, { "\xB0\x80", "\xC2\xB0\xE2\x82\xAC" } };
    for (const auto& c : cases) {
        ASSERT_EQ(Import(Entities("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n2\n1\n" + c.file + "\n")), 1);
        ASSERT_EQ(made.size(), 1u) << c.file;
        EXPECT_EQ(made[0].type, kTextType);
        EXPECT_EQ(made[0].text, c.text) << c.file;
    }
}

// One entity of the file and what the drawing receives: the kinds made and
// the point count of each.
struct KindCase {
    // Serves both as the printed parameter and as the end of the test's name, so it must be unique
    // in its suite and hold just letters and digits, as GoogleTest asks.
    const char* name;
    std::string groups;
    // In the order made. An empty list also means that the import returns 0.
    std::vector<std::pair<int, int>> made; // type, point count
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of its type.
// Failures then show the case's name instead of a dump of its contents.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

class DxfEntityKind : public DxfImportTest, public ::testing::WithParamInterface<KindCase> { };

// Runs one KindCase through Import and compares the type and point count of everything made, order
// included.
TEST_P(DxfEntityKind, MakesItsEntities)
{
    // A file that makes nothing says so (0, its report).
    ASSERT_EQ(Import(Entities(GetParam().groups)), GetParam().made.empty() ? 0 : 1);
    std::vector<std::pair<int, int>> kinds;
    for (const auto& m : made)
        kinds.emplace_back(m.type, int(m.points.size()));
    EXPECT_EQ(kinds, GetParam().made);
}

// Some counts need a reason. A line without a second point still gets two points. A thickness
// turns a line into a closed band of 5 points, and a wide segment is outlined by 5 as well. A
// circle seen from below becomes a chain of 25 points and is no longer a circle. A radius of
// 0.00005 makes nothing, and a bulge of 0.000005 counts as straight. The arc from 350 to 10
// degrees crosses zero and must stay one arc.
INSTANTIATE_TEST_SUITE_P(Kinds, DxfEntityKind,
    ::testing::Values(KindCase { "Line", Line(0, 0, 1, 0), { { kLineType, 2 } } },
        KindCase { "LineOfOnePoint", "0\nLINE\n8\n0\n10\n3\n20\n4\n", { { kLineType, 2 } } },
        KindCase { "ThickLine", "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n39\n2\n",
            { { kLineType, 5 } } },
        KindCase {
            "ThreeDLine", "0\n3DLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n", { { kLineType, 2 } } },
        KindCase { "Point", "0\nPOINT\n8\n0\n10\n3\n20\n4\n39\n5\n", { { kPointMarkType, 3 } } },
        KindCase { "Triangle3DFace", "0\n3DFACE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n",
            { { kLineType, 4 } } },
        KindCase { "Trace",
            "0\nTRACE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n",
            { { kLineType, 5 } } },
        KindCase { "TinyCircle", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n0.00005\n", {} },
        KindCase { "Circle", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n2\n", { { kCircleArcType, 4 } } },
        KindCase { "Arc", "0\nARC\n8\n0\n10\n0\n20\n0\n40\n2\n50\n350\n51\n10\n",
            { { kCircleArcType, 4 } } },
        KindCase { "CircleSeenFromBelow", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n2\n230\n-1\n",
            { { kLineType, 25 } } },
        KindCase { "WholeEllipse",
            "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n4\n21\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n",
            { { kEllipseType, 7 } } },
        KindCase { "ClosedSquare",
            "0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n0\nVERTEX\n8\n0\n10\n1"
            "\n20\n0\n"
            "0\nVERTEX\n8\n0\n10\n1\n20\n1\n0\nVERTEX\n8\n0\n10\n0\n20\n1\n0\nSEQEND\n",
            { { kLineType, 5 } } },
        KindCase { "BulgedSegment",
            "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n42\n1\n0\nVERTEX\n8\n0"
            "\n10\n2\n20\n0\n0\nSEQEND\n",
            { { kCircleArcType, 4 } } },
        KindCase { "TinyBulgeIsNone",
            "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n42\n0."
            "000005\n0\nVERTEX\n8\n0\n10\n2\n20\n0\n0\nSEQEND\n",
            { { kLineType, 2 } } },
        KindCase { "WideTwoPointPolyline",
            "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n40\n1\n41\n1\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n0\nVERTE"
            "X\n8\n0\n10\n2\n20\n0\n0\nSEQEND\n",
            { { kLineType, 5 } } },
        KindCase { "Shape", "0\nSHAPE\n8\n0\n2\nBOX\n10\n0\n20\n0\n", {} },
        KindCase { "DimensionWithoutBlock", "0\nDIMENSION\n8\n0\n10\n0\n20\n0\n", {} },
        KindCase { "Attribute", "0\nATTRIB\n8\n0\n1\nDoor\n10\n1\n20\n1\n40\n2\n",
            { { kTextArtType, 4 } } },
        KindCase { "EmptyText", "0\nTEXT\n8\n0\n10\n1\n20\n1\n40\n2\n1\n\n", {} }),
    [](const auto& info) { return std::string(info.param.name); });

// A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle: over the ends (0,
// 0) and (2, 0) its centre is (1, 0).
TEST_F(DxfImportTest, BulgeGivesTheArcThroughItsEnds)
{
    for (const double bulge : { 1.0, -1.0 }) {
        ASSERT_EQ(
            Import(Entities("0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n42\n"
                + std::to_string(bulge) + "\n0\nVERTEX\n8\n0\n10\n2\n20\n0\n0\nSEQEND\n")),
            1);
        ASSERT_EQ(made.size(), 1u);
        const auto& p = made[0].points;
        EXPECT_NEAR(p[0].x, 1.0, 1e-12);
        EXPECT_NEAR(p[0].y, 0.0, 1e-12);
        // Counter-clockwise from the first end to the second.
        EXPECT_NEAR(p[1].x, bulge > 0 ? 0.0 : 2.0, 1e-12) << bulge;
        // The drawing's arc runs counter-clockwise, while a negative bulge goes clockwise from the
        // first vertex to the second. For -1 the ends therefore change places and the arc starts
        // at x = 2.
        EXPECT_NEAR(p[2].x, bulge > 0 ? 2.0 : 0.0, 1e-12) << bulge;
    }
}

TEST_F(DxfImportTest, AttributeSetsTheTextSize)
{
    // Starts from a size other than the attribute's 2.5, so the value read afterwards must have
    // come from the import.
    app.SetTextSize(1.0);
    ASSERT_EQ(Import(Entities("0\nATTRIB\n8\n0\n1\nDoor\n10\n1\n20\n1\n40\n2.5\n")), 1);
    EXPECT_EQ(app.GetTextSize(), 2.5);
}

// An ATTRIB is made by the text command: a Text Art object of its text
// starting at its insertion point, at its height, in the colour and layer a
// TEXT of the same groups gets.
TEST_F(DxfImportTest, AttributeIsMadeByTheTextCommandInTheFilesColourAndLayer)
{
    // Asks for one control line, which the end of the test reads as child entity 1.
    app.SetControlLineCount(1);
    // The two entities differ in kind and in x (1 and 30). Layer, colour, text and height are the
    // same, so a difference in layer or colour could come only from the way an ATTRIB is made.
    ASSERT_EQ(Import(Entities("0\nTEXT\n8\nWALLS\n62\n1\n1\nDoor\n10\n1\n20\n1\n40\n2\n"
                              "0\nATTRIB\n8\nWALLS\n62\n1\n1\nDoor\n10\n30\n20\n1\n40\n2\n")),
        1);
    ASSERT_EQ(made.size(), 2u);
    const Made& text = made[0];
    const Made& attribute = made[1];
    EXPECT_EQ(text.type, kTextType);
    EXPECT_EQ(attribute.type, kTextArtType);
    // Compares the first four characters only, since the stored text may go on after them.
    EXPECT_EQ(attribute.text.substr(0, 4), "Door");
    EXPECT_EQ(attribute.layer, text.layer);
    // The top byte is masked out: the two must agree in red, green and blue.
    EXPECT_EQ(attribute.color & 0xFFFFFF, text.color & 0xFFFFFF);
    // Equal layers would also be found if both entities had stayed on layer 0, so this rules that
    // out.
    EXPECT_NE(attribute.layer, 0);
    EXPECT_EQ(app.GetTextSize(), 2.0);
    // Its control line runs along the base from the insertion point.
    CEntity* art = nullptr;
    // Import keeps copies of the values only, so the entity itself is looked up again by its type.
    // There is one Text Art object in the drawing, which makes the last match the right one.
    for (int id = 1; id < doc.GetNextEntityID(); ++id)
        if (CEntity* e = doc.GetEntity(id); e && e->GetTypeCode() == kTextArtType)
            art = e;
    ASSERT_NE(art, nullptr);
    // Child entities are reached through CTextEntity, hence the checked cast before the control
    // line is read.
    auto* entity = dynamic_cast<CTextEntity*>(art);
    ASSERT_NE(entity, nullptr);
    CPoint3D start;
    ASSERT_NE(entity->GetChildEntity(1), nullptr);
    entity->GetChildEntity(1)->GetPoints(&start, 1, 0);
    EXPECT_NEAR(start.x, 30, 1e-9);
    EXPECT_NEAR(start.y, 1, 1e-9);
}

TEST_F(DxfImportTest, LongTextIsKeptWhole)
{
    // 400 characters, followed in the file by a %% with nothing after it: the text must neither be
    // cut at some fixed length nor spoilt by the unfinished code at its end.
    const std::string text(400, 'x');
    ASSERT_EQ(Import(Entities("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n2\n1\n" + text + "%%\n")), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].text.substr(0, 400), text);
}

TEST_F(DxfImportTest, ThickSolidGivesSevenEntities)
{
    ASSERT_EQ(
        Import(Entities(
            "0\nSOLID\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n39\n1\n")),
        1);
    // The closed outline has five points, the first one repeated. Each gives an edge to its raised
    // copy, so there are one outline, five edges and one raised outline.
    ASSERT_EQ(made.size(), 7u);
    ASSERT_EQ(made[0].points.size(), 5u);
    std::vector<std::pair<double, double>> outline;
    for (const auto& p : made[0].points)
        outline.emplace_back(p.x, p.y);
    // A SOLID lists its corners crosswise, the third below the fourth. The outline has to take
    // them as 1, 2, 4, 3 to go round the square and not across it.
    EXPECT_EQ(outline,
        (std::vector<std::pair<double, double>> {
            { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 } }));
}

// A thickness raises a copy of the outline along the extrusion direction and
// joins each point to its copy; two points make one closed band. Every line
// made, with the x and y of all its points (the drawing keeps no z): the
// extrusions lie in the plane where a move along them shows.
struct ThickCase {
    const char* name;
    std::string groups;
    // Each inner list is one line made, point by point, in the order of making.
    std::vector<std::vector<std::pair<double, double>>> lines;
};
void PrintTo(const ThickCase& c, std::ostream* os)
{
    *os << c.name;
}

class DxfThickness : public DxfImportTest, public ::testing::WithParamInterface<ThickCase> { };

// Compares every point of every line. Exact comparison works because the coordinates are rounded
// first.
TEST_P(DxfThickness, RaisesTheOutlineAlongTheExtrusion)
{
    ASSERT_EQ(Import(Entities(GetParam().groups)), 1);
    std::vector<std::vector<std::pair<double, double>>> lines;
    for (const Made& m : made) {
        EXPECT_EQ(m.type, kLineType);
        lines.emplace_back();
        // Nine decimals remove the rounding errors of the tilted planes. Adding 0.0 turns -0.0
        // into 0.0, so that a failure prints plain zeros.
        for (const CPoint3D& p : m.points)
            lines.back().emplace_back(
                std::round(p.x * 1e9) / 1e9 + 0.0, std::round(p.y * 1e9) / 1e9 + 0.0);
    }
    EXPECT_EQ(lines, GetParam().lines);
}

// Groups 210, 220 and 230 are the extrusion and 39 the thickness. LineAlongX moves (0, 0) and (0,
// 1) by 2 along x and closes the band. The triangle's closed outline has four points, so four
// edges stand between it and its raised copy. For a polyline extruded along +y, DXF's rule for the
// plane's axes gives an x axis of (-1, 0, 0): the vertex (2, 0) lands at (-2, 0), and its copy at
// (-2, 1).
INSTANTIATE_TEST_SUITE_P(Outlines, DxfThickness,
    ::testing::Values(
        // Not a polyline: the points stay, the copy moves along +x.
        ThickCase { "LineAlongX",
            "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n0\n21\n1\n39\n2\n210\n1\n220\n0\n230\n0\n",
            { { { 0, 0 }, { 0, 1 }, { 2, 1 }, { 2, 0 }, { 0, 0 } } } },
        ThickCase { "TriangleSolidAlongY",
            "0\nSOLID\n8\n0\n10\n0\n20\n0\n11\n2\n21\n0\n12\n0\n22\n1\n39\n1\n210\n0\n"
            "220\n1\n230\n0\n",
            { { { 0, 0 }, { 2, 0 }, { 0, 1 }, { 0, 0 } }, { { 0, 0 }, { 0, 1 } },
                { { 2, 0 }, { 2, 1 } }, { { 0, 1 }, { 0, 2 } }, { { 0, 0 }, { 0, 1 } },
                { { 0, 1 }, { 2, 1 }, { 0, 2 }, { 0, 1 } } } },
        // Upright: the copy lies on the outline, its edges have no length.
        ThickCase { "OpenPolyline",
            "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n39\n3\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n"
            "0\nVERTEX\n8\n0\n10\n1\n20\n0\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n0\nSEQEND\n",
            { { { 0, 0 }, { 1, 0 }, { 1, 1 } }, { { 0, 0 }, { 0, 0 } }, { { 1, 0 }, { 1, 0 } },
                { { 1, 1 }, { 1, 1 } }, { { 0, 0 }, { 1, 0 }, { 1, 1 } } } },
        // A polyline's points go into its plane first: along +y its x runs
        // to -x.
        ThickCase { "TwoPointPolylineAlongY",
            "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n39\n1\n210\n0\n220\n1\n230\n0\n"
            "0\nVERTEX\n8\n0\n10\n0\n20\n0\n0\nVERTEX\n8\n0\n10\n2\n20\n0\n0\nSEQEND\n",
            { { { 0, 0 }, { -2, 0 }, { -2, 1 }, { 0, 1 }, { 0, 0 } } } },
        // A vertex may carry the thickness too.
        ThickCase { "TwoPointPolylineThickFromItsVertex",
            "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n210\n0\n220\n1\n230\n0\n0\nVERTEX\n8\n0\n10\n0\n"
            "20\n0\n39\n1\n0\nVERTEX\n8\n0\n10\n2\n20\n0\n0\nSEQEND\n",
            { { { 0, 0 }, { -2, 0 }, { -2, 1 }, { 0, 1 }, { 0, 0 } } } }),
    [](const auto& info) { return std::string(info.param.name); });

// A tilted circle with a thickness: its chain, an edge from each of its 25
// points and the chain raised along the extrusion.
TEST_F(DxfImportTest, ThickTiltedCircleRaisesItsChain)
{
    // With the extrusion along +x, the circle's own x axis becomes the drawing's y axis. Its first
    // point, at radius 1, is therefore (0, 1), and the thickness of 2 moves it to (2, 1).
    ASSERT_EQ(
        Import(Entities("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n39\n2\n210\n1\n220\n0\n230\n0\n")),
        1);
    // One chain, 25 edges and one raised chain. The order is fixed: the chain at 0, the edges at 1
    // to 25, the raised chain at 26.
    ASSERT_EQ(made.size(), 27u);
    const auto first = [](const Made& m) {
        return std::make_pair(std::round(m.points.front().x * 1e9) / 1e9 + 0.0,
            std::round(m.points.front().y * 1e9) / 1e9 + 0.0);
    };
    EXPECT_EQ(made[0].points.size(), 25u);
    EXPECT_EQ(first(made[0]), std::make_pair(0.0, 1.0));
    ASSERT_EQ(made[1].points.size(), 2u);
    // The first edge runs from the chain's first point to its copy, so its far end is at x = 2.
    EXPECT_NEAR(made[1].points[1].x, 2.0, 1e-9);
    EXPECT_EQ(first(made[26]), std::make_pair(2.0, 1.0));
}

// A point's x, y and z groups, its z from the elevation where the file gives
// none, and the groups beside them. The drawing keeps no z: a tilted
// extrusion or insertion brings it into the plane. Each entity made: its
// type, layer (the file's "0" is the first) and first and last points.
struct PointGroupsCase {
    const char* name;
    std::string file;
    // Type, layer, then x and y of the first point and x and y of the last.
    std::vector<std::tuple<int, int, double, double, double, double>> made;
};
void PrintTo(const PointGroupsCase& c, std::ostream* os)
{
    *os << c.name;
}

class DxfPointGroups : public DxfImportTest,
                       public ::testing::WithParamInterface<PointGroupsCase> { };

// Reduces each entity to its type, layer and end points, and compares the whole list, so an extra
// or missing entity fails too.
TEST_P(DxfPointGroups, GiveEachPointItsCoordinates)
{
    ASSERT_EQ(Import(GetParam().file), 1);
    // Rounded to nine decimals, so the tuples can be compared exactly. An expected value such as
    // 0.527864045 has to be written with that many places.
    const auto round = [](double v) { return std::round(v * 1e9) / 1e9 + 0.0; };
    std::vector<std::tuple<int, int, double, double, double, double>> seen;
    for (const Made& m : made) {
        // Checked first because front and back must not be called on an empty vector.
        ASSERT_FALSE(m.points.empty());
        seen.emplace_back(m.type, m.layer, round(m.points.front().x), round(m.points.front().y),
            round(m.points.back().x), round(m.points.back().y));
    }
    EXPECT_EQ(seen, GetParam().made);
}

// An extrusion along +x. It turns a z in the file into an x in the drawing, and a plane's own x
// into y, which makes z values visible to these tests.
const std::string kAlongX = "210\n1\n220\n0\n230\n0\n";

// CircleZ has z = 5 and radius 1, so its chain starts and ends at (5, 1). A z of its own wins over
// the elevation in group 38, even when the elevation follows it; a vertex without z takes the
// polyline's, here 6. A block's base point is subtracted, so a base z of 2 gives x = -2. The
// dimension's block is placed at groups 12 and 22, and its layer "0" line goes to the dimension's
// layer.
INSTANTIATE_TEST_SUITE_P(Points, DxfPointGroups,
    ::testing::Values(PointGroupsCase { "CircleZ",
                          Entities("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n5\n40\n1\n" + kAlongX),
                          { { kLineType, 1, 5, 1, 5, 1 } } },
        PointGroupsCase { "CircleElevation",
            Entities("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n38\n7\n40\n1\n" + kAlongX),
            { { kLineType, 1, 7, 1, 7, 1 } } },
        PointGroupsCase { "CircleZBeforeElevation",
            Entities("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n5\n38\n7\n40\n1\n" + kAlongX),
            { { kLineType, 1, 5, 1, 5, 1 } } },
        // Only an x of the axis makes an ellipse.
        PointGroupsCase { "AxisWithoutXIsACircle",
            Entities("0\nELLIPSE\n8\n0\n10\n3\n20\n4\n21\n3\n40\n2\n"),
            { { kCircleArcType, 1, 3, 4, 5, 14 } } },
        PointGroupsCase { "VertexZAndElevation",
            Entities("0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n38\n6\n" + kAlongX
                + "0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n4\n0\nVERTEX\n8\n0\n10\n1\n20\n0\n"
                  "0\nSEQEND\n"),
            { { kLineType, 1, 4, 0, 6, 1 } } },
        PointGroupsCase { "TextSecondPoint",
            Entities("0\nTEXT\n8\n0\n1\nAB\n10\n1\n20\n0\n11\n5\n21\n2\n31\n9\n40\n1\n72\n2\n"),
            { { kTextType, 1, 0.527864045, 2, 5, 3 } } },
        PointGroupsCase { "DimensionAtItsThirdPoint",
            Blocks(Block("D", Line(0, 0, 1, 0)),
                "0\nDIMENSION\n8\nDIMS\n2\nD\n10\n1\n20\n1\n12\n5\n22\n6\n32\n0\n"),
            { { kLineType, 2, 5, 6, 6, 6 } } },
        PointGroupsCase { "InsertZ",
            Blocks(Block("B", Line(0, 0, 1, 0)), Insert("B", "30\n3\n" + kAlongX)),
            { { kLineType, 1, 3, 0, 3, 1 } } },
        PointGroupsCase { "InsertElevation",
            Blocks(Block("B", Line(0, 0, 1, 0)), Insert("B", "38\n3\n" + kAlongX)),
            { { kLineType, 1, 3, 0, 3, 1 } } },
        PointGroupsCase { "BlockBaseZ",
            Blocks("0\nBLOCK\n2\nB\n10\n0\n20\n0\n30\n2\n" + Line(0, 0, 1, 0) + "0\nENDBLK\n",
                Insert("B", kAlongX)),
            { { kLineType, 1, -2, 0, -2, 1 } } },
        PointGroupsCase { "BlockBaseElevation",
            Blocks("0\nBLOCK\n2\nB\n10\n0\n20\n0\n38\n2\n" + Line(0, 0, 1, 0) + "0\nENDBLK\n",
                Insert("B", kAlongX)),
            { { kLineType, 1, -2, 0, -2, 1 } } }),
    [](const auto& info) { return std::string(info.param.name); });

// The extrusion turns the direction in which the ellipse is run through, but its axes must keep
// their place in the drawing. It arrives as a chain of points and not as an ellipse, as the circle
// seen from below does.
TEST_F(DxfImportTest, TiltedEllipseKeepsItsRotationAndWholeTurn)
{
    // Major axis (2, 2) (45 degrees), ratio 0.5, seen from below (0, 0, -1).
    ASSERT_EQ(Import(Entities("0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n2\n21\n2\n40\n0.5\n41\n0\n42\n6."
                              "283185307179586\n210\n0\n220\n0\n230\n-1\n")),
        1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kLineType);
    const auto& points = made[0].points;
    // A whole turn is cut into 24 steps, and the last point repeats the first.
    ASSERT_EQ(points.size(), 25u);
    EXPECT_NEAR(points.front().x, points.back().x, 1e-9);
    EXPECT_NEAR(points.front().y, points.back().y, 1e-9);
    // The major axis is a world value: it runs to (2, 2) whatever the
    // extrusion.
    EXPECT_NEAR(points.front().x, 2.0, 1e-9);
    EXPECT_NEAR(points.front().y, 2.0, 1e-9);
    // The length of (2, 2). With a ratio of 0.5 the squared half axes are 8 and 8 / 4 = 2, the
    // divisors used below.
    const double major = std::sqrt(8.0);
    for (const auto& p : points) {
        // In the rotated frame every point lies on the ellipse.
        const double u = (p.x + p.y) / std::sqrt(2.0);
        // u runs along the major axis and v across it. At (2, 2) u squared is 8 and v is 0, giving
        // 8 / 8 = 1; a quarter turn on, at (1, -1), u is 0 and v squared is 2, giving 2 / 2 = 1.
        const double v = (p.x - p.y) / std::sqrt(2.0);
        EXPECT_NEAR(u * u / (major * major) + v * v / (major * major / 4.0), 1.0, 1e-9);
    }
}

// An ELLIPSE's centre and major axis are world values whatever its
// extrusion; only the minor axis (extrusion x major, times the ratio) comes
// from it. The chain's first point, the point a quarter turn on (the 7th of
// a whole turn's 25, the last of a quarter arc's 7) and the last.
struct EllipseExtrusionCase {
    const char* name;
    std::string groups;
    // The size of the chain, 25 for a whole turn and 7 for a quarter, both in steps of 15 degrees.
    std::size_t points;
    std::array<double, 6> expected; // first, quarter, last (x, y)
};
void PrintTo(const EllipseExtrusionCase& c, std::ostream* os)
{
    *os << c.name;
}

class DxfEllipseExtrusion : public DxfImportTest,
                            public ::testing::WithParamInterface<EllipseExtrusionCase> { };

// The kind and layer are added here, so a case's groups start with the centre.
TEST_P(DxfEllipseExtrusion, KeepsItsWorldCentreAndMajorAxis)
{
    ASSERT_EQ(Import(Entities("0\nELLIPSE\n8\n0\n" + GetParam().groups)), 1);
    ASSERT_EQ(made.size(), 1u);
    const auto& points = made[0].points;
    // Must stop the test when it fails: points[6] below is read on the strength of this count.
    ASSERT_EQ(points.size(), GetParam().points);
    const auto& want = GetParam().expected;
    EXPECT_NEAR(points.front().x, want[0], 1e-9);
    EXPECT_NEAR(points.front().y, want[1], 1e-9);
    // Six steps of 15 degrees make the quarter turn, where the point is the centre plus the minor
    // axis. This is the point that shows the side the extrusion puts the minor axis on.
    EXPECT_NEAR(points[6].x, want[2], 1e-9);
    EXPECT_NEAR(points[6].y, want[3], 1e-9);
    EXPECT_NEAR(points.back().x, want[4], 1e-9);
    EXPECT_NEAR(points.back().y, want[5], 1e-9);
}

// For the mirrored cases extrusion x major is (0, 0, -1) x (3, 1, 0) = (1, -3, 0); times 0.5 that
// is (0.5, -1.5), so the quarter point is (10.5, -1.5). In the upright case the minor axis is (0,
// 0, 1) and the quarter point falls on the centre (5, 5). Its start and end parameters are both 0,
// which is read as a whole turn.
INSTANTIATE_TEST_SUITE_P(Ellipses, DxfEllipseExtrusion,
    ::testing::Values(
        // Centred at (10, 0), seen from below: it stays at (10, 0), its
        // minor axis (0.5, -1.5).
        EllipseExtrusionCase { "MirroredWhole",
            "10\n10\n20\n0\n11\n3\n21\n1\n40\n0.5\n41\n0\n42\n6.283185307179586\n"
            "210\n0\n220\n0\n230\n-1\n",
            25, { 13, 1, 10.5, -1.5, 13, 1 } },
        EllipseExtrusionCase { "MirroredQuarter",
            "10\n10\n20\n0\n11\n3\n21\n1\n40\n0.5\n41\n0\n42\n1.5707963267948966\n"
            "210\n0\n220\n0\n230\n-1\n",
            7, { 13, 1, 10.5, -1.5, 10.5, -1.5 } },
        // In the plane x = 5: the minor axis runs along z, which the
        // drawing drops.
        EllipseExtrusionCase { "Upright",
            "10\n5\n20\n5\n30\n5\n11\n0\n21\n2\n31\n0\n40\n0.5\n41\n0\n42\n0\n"
            "210\n1\n220\n0\n230\n0\n",
            25, { 5, 7, 5, 5, 5, 7 } }),
    [](const auto& info) { return std::string(info.param.name); });

// ezdxf writes mirrored and tilted ellipses, whole and partial; each
// arrives as ezdxf places it: from its start point to its end point, every
// point on ezdxf's ellipse (centre, major and minor axes).
constexpr const char* kEzdxfEllipses = R"PY(
try:
    import ezdxf
except ImportError:
    print('NO-EZDXF'); raise SystemExit(0)
import sys, math
doc = ezdxf.new('R2000')
msp = doc.modelspace()
cases = [((10, 0, 0), (3, 1, 0), 0.5, 0, math.tau, (0, 0, -1)),
         ((-4, 6, 0), (0, 2, 0), 0.25, 0.5, 2.5, (0, 0, -1)),
         ((5, 5, 5), (0, 2, 0), 0.5, 0, math.tau, (1, 0, 0)),
         ((1, 2, 3), (2, -2, 1), 0.7, 1, 4, (1, 1, 0))]
for center, major, ratio, start, end, extrusion in cases:
    msp.add_ellipse(center, major_axis=major, ratio=ratio, start_param=start, end_param=end,
                    dxfattribs={'extrusion': extrusion})
doc.saveas(sys.argv[1])
for e in ezdxf.readfile(sys.argv[1]).modelspace():
    s, t = e.start_point, e.end_point
    c, a, b = e.dxf.center, e.dxf.major_axis, e.minor_axis
    print(s.x, s.y, t.x, t.y, c.x, c.y, a.x, a.y, b.x, b.y)
)PY";

// Python writes the file and prints where ezdxf puts each ellipse; the test then imports that file
// and compares. It is skipped where python or ezdxf is not installed.
TEST_F(DxfImportTest, EzdxfEllipsesArriveWhereEzdxfPutsThem)
{
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/ellipses.dxf";
    QProcess python;
    // After -c and the script, the path is the script's sys.argv[1], the file it saves to.
    python.start("/usr/bin/python3", { "-c", kEzdxfEllipses, path });
    // Waits up to a minute. This also fails if the process could not be started.
    ASSERT_TRUE(python.waitForFinished(60000));
    const std::string out = python.readAllStandardOutput().toStdString();
    // The script prints this word and exits with 0 when the module is missing, so it has to be
    // looked for before the exit code is judged.
    if (out.rfind("NO-EZDXF", 0) == 0)
        GTEST_SKIP() << "python3-ezdxf is missing (tools/install-deps)";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<std::array<double, 10>> expected;
    std::istringstream lines(out);
    // Ten numbers to a line, x and y each of the start, the end, the centre, the major axis and
    // the minor axis.
    std::array<double, 10> row {};
    while (lines >> row[0] >> row[1] >> row[2] >> row[3] >> row[4] >> row[5] >> row[6] >> row[7]
        >> row[8] >> row[9])
        expected.push_back(row);
    ASSERT_EQ(expected.size(), 4u) << out;

    ASSERT_EQ(Import(dxf_test::ReadBytes(path.toStdString())), 1);
    // Entities and rows are paired by position, so this relies on each ellipse giving one entity,
    // made in the order of the file.
    ASSERT_EQ(made.size(), expected.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        const auto& e = expected[i];
        const auto& points = made[i].points;
        ASSERT_GE(points.size(), 3u) << i;
        EXPECT_NEAR(points.front().x, e[0], 1e-6) << i;
        EXPECT_NEAR(points.front().y, e[1], 1e-6) << i;
        EXPECT_NEAR(points.back().x, e[2], 1e-6) << i;
        EXPECT_NEAR(points.back().y, e[3], 1e-6) << i;
        // p = c + a cos t + b sin t in the plane: seen in x and y (z
        // dropped) when the plane is not upright; an upright one lies on
        // the segment that the projection of the ellipse covers.
        const double det = e[6] * e[9] - e[7] * e[8];
        for (const auto& p : points) {
            // The determinant of the projected axes is zero when the ellipse is seen edge on, and
            // the division further down would fail. The third ellipse is such a case: its minor
            // axis runs along z.
            if (std::fabs(det) < 1e-9) {
                // No point c + a cos t + b sin t can be further from c than the lengths of a and b
                // together. This is a bound on the distance and does not test the direction.
                const double reach = std::hypot(e[6], e[7]) + std::hypot(e[8], e[9]);
                EXPECT_LE(std::hypot(p.x - e[4], p.y - e[5]), reach + 1e-9) << i;
                continue;
            }
            const double dx = p.x - e[4];
            const double dy = p.y - e[5];
            // Solves dx = a.x c + b.x s and dy = a.y c + b.y s for the cosine and sine. The point
            // lies on the ellipse exactly when their squares add up to 1.
            const double c = (dx * e[9] - dy * e[8]) / det;
            const double s = (e[6] * dy - e[7] * dx) / det;
            EXPECT_NEAR(c * c + s * s, 1.0, 1e-6) << i;
        }
    }
}

// Texts are decoded as the header says: UTF-8 from release 2007 on
// ($ACADVER AC1021 and later, whatever $DWGCODEPAGE says), else the code page
// $DWGCODEPAGE declares (Windows-1252 without one).
struct TextEncodingCase {
    const char* name;
    // Pairs of group 9 with the variable's name, each followed by its value. Left empty, the file
    // has no HEADER section at all.
    std::string header; // the HEADER section's variables
    std::string text; // group 1's bytes
    std::string utf8;
};
void PrintTo(const TextEncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

class DxfTextEncoding : public DxfImportTest,
                        public ::testing::WithParamInterface<TextEncodingCase> { };

// Puts the header, if there is one, ahead of a single TEXT and compares the bytes the drawing
// returns.
TEST_P(DxfTextEncoding, GivesTheTextInUtf8)
{
    const std::string header = GetParam().header.empty()
        ? std::string()
        : "0\nSECTION\n2\nHEADER\n" + GetParam().header + "0\nENDSEC\n";
    ASSERT_EQ(Import(header
                  + Entities("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + GetParam().text + "\n")),
        1);
    ASSERT_EQ(made.size(), 1u);
    // The text is compared up to the first \x14 character. Without one, find gives npos and the
    // whole text is taken.
    const std::string text = made[0].text.substr(0, made[0].text.find('\x14'));
    EXPECT_EQ(text, GetParam().utf8);
}

// The same text is spelled as the single bytes D8 and B0 for older releases and as UTF-8 from
// AC1021 on, where the declared ANSI_1252 must be ignored. In the broken sequence C3 is not
// followed by a continuation byte: it becomes a question mark and the bracket after it is kept. C4
// EE EC are three Cyrillic letters in code page 1251. A code page that is not known is read as
// Windows-1252.
INSTANTIATE_TEST_SUITE_P(Headers, DxfTextEncoding,
    ::testing::Values(TextEncodingCase { "NoHeader", "",
                          "\xD8"
                          "25 90\xB0",
                          "\xC3\x98"
                          "25 90\xC2\xB0" },
        TextEncodingCase { "Release12", "9\n$ACADVER\n1\nAC1009\n9\n$DWGCODEPAGE\n3\nANSI_1252\n",
            "\xD8"
            "25 90\xB0",
            "\xC3\x98"
            "25 90\xC2\xB0" },
        TextEncodingCase { "Release2007", "9\n$ACADVER\n1\nAC1021\n9\n$DWGCODEPAGE\n3\nANSI_1252\n",
            "\xC3\x98"
            "25 90\xC2\xB0",
            "\xC3\x98"
            "25 90\xC2\xB0" },
        TextEncodingCase { "Release2018WithoutCodePage", "9\n$ACADVER\n1\nAC1032\n",
            "\xE2\x82\xAC 5 \xE4\xB8\xAD", "\xE2\x82\xAC 5 \xE4\xB8\xAD" },
        TextEncodingCase { "Release2007Codes", "9\n$ACADVER\n1\nAC1021\n",
            "%%c25 \xC3\xA9 %%d %%177",
            "\xC3\x98"
            "25 \xC3\xA9 \xC2\xB0 \xC2\xB1" },
        TextEncodingCase {
            "Release2007BrokenSequence", "9\n$ACADVER\n1\nAC1021\n", "a\xC3(b", "a?(b" },
        TextEncodingCase { "Cyrillic", "9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1251\n",
            "\xC4\xEE\xEC %%c", "\xD0\x94\xD0\xBE\xD0\xBC \xC3\x98" },
        TextEncodingCase { "UnknownCodePage",
            "9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_99999\n", "\xB0", "\xC2\xB0" }),
    [](const auto& info) { return std::string(info.param.name); });

// Layer names are decoded as the texts are, and cut after nine characters,
// never inside one.
TEST_F(DxfImportTest, LayerNamesAreDecodedAndCutByCharacters)
{
    const std::string release2007 = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n";
    ASSERT_EQ(Import(release2007
                  + Entities("0\nLINE\n8\nK\xC3\xBC"
                             "che-\xC3\x98-Nord\n10\n0\n20\n0\n11\n1\n21\n0\n")),
        1);
    // The name has twelve characters and the ninth is the N. Those nine take eleven bytes, so a
    // cut after nine bytes would already end at the second two-byte letter.
    EXPECT_EQ(std::string(doc.GetLayerName(1).GetString()),
        "K\xC3\xBC"
        "che-\xC3\x98-N");
    // The same start of the name in Windows-1252, with no header. The table and the entity must be
    // decoded alike, or the entity's layer would not match the table's first slot and would get
    // another number.
    ASSERT_EQ(Import("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nK\xFC"
                     "che\n0\nENDTAB\n0\nENDSEC\n"
                  + Entities("0\nLINE\n8\nK\xFC"
                             "che\n10\n0\n20\n0\n11\n1\n21\n0\n")),
        1);
    EXPECT_EQ(made[0].layer, 1);
    EXPECT_EQ(std::string(doc.GetLayerName(1).GetString()),
        "K\xC3\xBC"
        "che");
}

TEST_F(DxfImportTest, LineEndsAndTheLocaleChangeNothing)
{
    // Built before the comma locale is set, so the file keeps its decimal points and just the
    // reading happens under the locale. The coordinates are exact in binary, which allows exact
    // comparison.
    const std::string file = Entities(Line(0.5, 1.25, 2.75, -3.5));
    // The same file with a lone carriage return at each line end, and below with carriage return
    // and line feed.
    std::string lone = file;
    for (char& c : lone)
        if (c == '\n')
            c = '\r';
    std::string crlf;
    for (const char c : file)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Set for the rest of the test. A reader that parsed numbers by the locale would stop at the
    // point and read 1.25 as 1.
    const test_support::CommaLocale comma;
    for (const std::string& bytes : { file, lone, crlf }) {
        ASSERT_EQ(Import(bytes), 1);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].points[0].x, 0.5);
        EXPECT_EQ(made[0].points[0].y, 1.25);
        EXPECT_EQ(made[0].points[1].x, 2.75);
        EXPECT_EQ(made[0].points[1].y, -3.5);
    }
    // Asked only after the loop, so the line ends are tested even where the locale is missing; the
    // skip then says that its part was not.
    if (!comma.IsSet())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (tools/install-deps)";
}

TEST_F(DxfImportTest, FileCutShortReadsLikeOneEndingInEof)
{
    const std::string whole = Entities(Line(0, 0, 1, 0) + Line(0, 1, 1, 1));
    // Ends right after the last line's values, with neither ENDSEC nor EOF.
    const std::string cut = whole.substr(0, whole.find("0\nENDSEC"));
    ASSERT_EQ(Import(cut), 1);
    EXPECT_EQ(made.size(), 2u);
    // Takes off the last value and its newline as well, so that the file ends on a group code with
    // nothing after it. The import must still succeed.
    ASSERT_EQ(Import(cut.substr(0, cut.size() - 2)), 1);
}

TEST_F(DxfImportTest, LayersColoursAndLineTypes)
{
    const std::string tables
        = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWalls\n62\n1\n6\nDASHED\n"
          "0\nENDTAB\n0\nENDSEC\n";
    ASSERT_EQ(Import(tables
                  + "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWalls\n10\n0\n20\n0\n11\n1\n21\n0\n"
                    "0\nLINE\n8\nNotes\n62\n3\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDSEC\n0\nEOF\n"),
        1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].layer, 1);
    EXPECT_EQ(made[0].color, COLORREF(0x020000FF));
    // Two lines were made, so the next id less two is the first of them. It has no line type of
    // its own and gets the DASHED of its layer.
    EXPECT_EQ(doc.GetEntityLineType(doc.GetNextEntityID() - 2), 1);
    // A layer missing from the table takes the number after those already known, here 2.
    EXPECT_EQ(made[1].layer, 2);
    EXPECT_EQ(made[1].color, COLORREF(0x0200FF00));
    EXPECT_EQ(std::string(doc.GetLayerName(1).GetString()), "Walls");
    EXPECT_EQ(std::string(doc.GetLayerName(2).GetString()), "Notes");
}

// Colour numbers as the drawing keeps them. 7, the contrasting colour, is
// its own value, black on the paper; BY LAYER (256) and BY BLOCK (0) at the
// top level take the layer's colour (a decision: the drawing has no colour
// "by layer", and the layer's colour is what the file's author saw), as an
// entity without a colour does; an inserted BY BLOCK takes the insertion's.
struct ColourCase {
    const char* name;
    std::string file;
    // Compared whole, top byte included.
    COLORREF color;
};
void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class DxfColours : public DxfImportTest, public ::testing::WithParamInterface<ColourCase> { };

// Each file must give exactly one entity, whose colour is then compared.
TEST_P(DxfColours, ArriveAsTheDrawingKeepsThem)
{
    ASSERT_EQ(Import(GetParam().file), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].color, GetParam().color);
}

// Two layers, one with colour 1 and one with colour 7, for the cases whose colour has to come from
// the layer.
const std::string kColouredLayers
    = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nRed\n62\n1\n0\nLAYER\n2\n"
      "Seven\n62\n7\n0\nENDTAB\n0\nENDSEC\n";

// An empty colour leaves group 62 out altogether, which differs from writing 256 or 0.
std::string LineIn(const std::string& layer, const std::string& colour)
{
    return "0\nLINE\n8\n" + layer + "\n" + (colour.empty() ? "" : "62\n" + colour + "\n")
        + "10\n0\n20\n0\n11\n1\n21\n0\n";
}

// Inside a block, colour 0 takes the insertion's 3 and comes out green, while 256 keeps the red of
// the line's own layer although the insertion is green. At the top level both fall back on the
// layer. Colour 7 is checked directly and through its layer.
INSTANTIATE_TEST_SUITE_P(Numbers, DxfColours,
    ::testing::Values(ColourCase { "Seven", Entities(LineIn("0", "7")), kDxfContrastColor },
        ColourCase {
            "SevenByLayer", kColouredLayers + Entities(LineIn("Seven", "256")), kDxfContrastColor },
        ColourCase { "Green", Entities(LineIn("0", "3")), 0x0200FF00 },
        ColourCase { "ByLayer", kColouredLayers + Entities(LineIn("Red", "256")), 0x020000FF },
        ColourCase {
            "ByBlockAtTheTop", kColouredLayers + Entities(LineIn("Red", "0")), 0x020000FF },
        ColourCase { "NoColour", kColouredLayers + Entities(LineIn("Red", "")), 0x020000FF },
        ColourCase { "ByBlockInserted",
            kColouredLayers + Blocks(Block("B", LineIn("0", "0")), Insert("B", "62\n3\n")),
            0x0200FF00 },
        ColourCase { "ByLayerInserted",
            kColouredLayers + Blocks(Block("B", LineIn("Red", "256")), Insert("B", "62\n3\n")),
            0x020000FF }),
    [](const auto& info) { return std::string(info.param.name); });

// Many blocks must be kept apart by their whole names: the names agree in well over 24 characters
// and differ only in the number at the end.
TEST_F(DxfImportTest, ManyBlocksWithLongNamesFit)
{
    std::string blocks;
    std::string inserts;
    for (int i = 0; i < 30001; ++i) {
        const std::string name = "A_block_name_longer_than_24_characters_" + std::to_string(i);
        // Block i holds a line at x = i, so an insertion that found the wrong block would show it
        // by its coordinates.
        blocks += Block(name, Line(i, 0, i, 1));
        // True for 0, 10000, 20000 and 30000, which gives four insertions, the last one naming the
        // last block.
        if (i % 10000 == 0)
            inserts += Insert(name);
    }
    ASSERT_EQ(Import(Blocks(blocks, inserts)), 1);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[1].points[0].x, 10000.0);
    EXPECT_EQ(made[3].points[0].x, 30000.0);
}

// ezdxf writes a release 12 drawing with nested and arrayed insertions,
// bulged and wide polylines, a text and a rendered dimension; each layer of
// it arrives where ezdxf's own extents put it.
constexpr const char* kEzdxfFixture = R"PY(
try:
    import ezdxf
except ImportError:
    print('NO-EZDXF'); raise SystemExit(0)
import sys
out = sys.argv[1]
doc = ezdxf.new('R12')
msp = doc.modelspace()
for name in ('Frames', 'Arrays', 'Bulges', 'Wide', 'Notes', 'Dims'):
    doc.layers.new(name)
inner = doc.blocks.new('INNER')
inner.add_line((0, 0), (2, 0), dxfattribs={'layer': '0'})
inner.add_circle((1, 1), 0.5, dxfattribs={'layer': '0'})
outer = doc.blocks.new('OUTER', base_point=(1, 1))
outer.add_blockref('INNER', (0, 0), dxfattribs={'layer': '0', 'rotation': 30})
outer.add_blockref('INNER', (5, 0), dxfattribs={'layer': '0', 'xscale': 2, 'yscale': 2})
outer.add_arc((3, 3), 1.5, 10, 200, dxfattribs={'layer': '0'})
msp.add_blockref('OUTER', (10, 10), dxfattribs={'layer': 'Frames', 'rotation': 15})
ref = msp.add_blockref('INNER', (40, 0), dxfattribs={'layer': 'Arrays'})
ref.dxf.column_count = 3
ref.dxf.row_count = 2
ref.dxf.column_spacing = 4
ref.dxf.row_spacing = 3
msp.add_polyline2d([(0, -10, 0, 0, 1), (5, -10, 0, 0, -0.5), (8, -6), (12, -8, 0, 0, 0.3), (14, -4)],
                   format='xyseb', dxfattribs={'layer': 'Bulges'})
msp.add_polyline2d([(0, -20), (10, -20), (10, -15)], dxfattribs={'layer': 'Wide', 'default_start_width': 0.5, 'default_end_width': 0.5})
msp.add_text('Room 12', dxfattribs={'layer': 'Notes', 'height': 2}).set_pos((0, 30))
dim = msp.add_linear_dim(base=(0, 45), p1=(0, 40), p2=(20, 40), dxfattribs={'layer': 'Dims'})
dim.render()
doc.saveas(out)
from ezdxf import bbox
layers = {}
for e in ezdxf.readfile(out).modelspace():
    layers.setdefault(e.dxf.layer, []).append(e)
for name, entities in sorted(layers.items()):
    box = bbox.extents(entities)
    print(name, box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y)
)PY";

// Compares per layer and not per entity, because one entity of the file can become several in the
// drawing. The script puts each feature on a layer of its own, so a difference points to the
// feature behind it.
TEST_F(DxfImportTest, EzdxfDrawingArrivesWithinItsExtentsPerLayer)
{
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/ezdxf_r12.dxf";
    QProcess python;
    python.start("/usr/bin/python3", { "-c", kEzdxfFixture, path });
    ASSERT_TRUE(python.waitForFinished(60000));
    const std::string out = python.readAllStandardOutput().toStdString();
    if (out.rfind("NO-EZDXF", 0) == 0)
        GTEST_SKIP() << "python3-ezdxf is missing (tools/install-deps)";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Layer name to low x, low y, high x, high y, one line of the script's output each. The
    // reading relies on layer names without spaces.
    std::map<std::string, std::array<double, 4>> expected;
    std::istringstream lines(out);
    std::string name;
    std::array<double, 4> box {};
    while (lines >> name >> box[0] >> box[1] >> box[2] >> box[3])
        expected[name] = box;
    // One box for each of the six layers the script creates.
    ASSERT_EQ(expected.size(), 6u) << out;

    ASSERT_EQ(Import(dxf_test::ReadBytes(path.toStdString())), 1);
    std::map<std::string, std::array<double, 4>> read;
    for (int id = 1; id < doc.GetNextEntityID(); ++id) {
        CEntity* e = doc.GetEntity(id);
        // The same filter as in Import. The loop is repeated here because the extents have to be
        // asked from the drawing by id.
        if (!e || e->GetID() != id || e->GetTypeCode() > kGroupedTypeOffset)
            continue;
        CPoint3D low;
        CPoint3D high;
        ASSERT_TRUE(doc.GetEntityExtents(id, &low, &high));
        const std::string layer(doc.GetLayerName(e->GetLayer()).GetString());
        // The first entity of a layer sets its box. For a later one try_emplace changes nothing
        // and fresh is false, so the box is widened below.
        auto [at, fresh]
            = read.try_emplace(layer, std::array<double, 4> { low.x, low.y, high.x, high.y });
        if (!fresh) {
            at->second[0] = std::min(at->second[0], low.x);
            at->second[1] = std::min(at->second[1], low.y);
            at->second[2] = std::max(at->second[2], high.x);
            at->second[3] = std::max(at->second[3], high.y);
        }
    }
    for (const auto& [layer, want] : expected) {
        // Must come before read[layer], which would otherwise add a box of zeros for a missing
        // layer.
        ASSERT_TRUE(read.count(layer)) << layer;
        const auto& got = read[layer];
        // Texts are measured with the program's own font, not ezdxf's
        // estimate (which counts descenders): their boxes are compared
        // loosely, within a third of their height and a quarter of their
        // length.
        const bool text = layer == "Notes" || layer == "Dims";
        for (int k = 0; k < 4; ++k) {
            // Index 2 is the high x. The note starts at x = 0 and the dimension spans 0 to 20, so
            // the high x serves as the length there; the other three values may differ by 0.7,
            // about a third of the text height of 2.
            const double tolerance = !text ? 0.02 : k == 2 ? 0.25 * want[2] : 0.7;
            EXPECT_NEAR(got[std::size_t(k)], want[std::size_t(k)], tolerance)
                << layer << " corner value " << k;
        }
    }
}

// A file that gives nothing says why and leaves the drawing as it was: its
// entities, its next id, its layer names.
struct NothingCase {
    const char* name;
    std::string file;
    // The part of the report that follows its fixed opening words.
    std::string reason;
};
void PrintTo(const NothingCase& c, std::ostream* os)
{
    *os << c.name;
}

class DxfNothingImported : public DxfImportTest,
                           public ::testing::WithParamInterface<NothingCase> { };

// Such a file is not refused: the result is 0 with ReadNothing true and WasRefused false. The
// drawing is given an entity and two named layers first, so that a change to them would show.
TEST_P(DxfNothingImported, SaysWhyAndChangesNothing)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 5, 5, 0 } };
    ASSERT_EQ(doc.AddEntity(kLineType, line, 2, ""), 1);
    doc.SetLayerName(1, "Mine");
    doc.SetLayerName(2, "Second");
    // Taken before the import, as the layer's flags must stay as well as its name.
    const BYTE flags = doc.GetLayerFlags(2);
    const int next = doc.GetNextEntityID();
    CKdImport importer(&doc);
    EXPECT_EQ(importer.ImportDxfBytes(GetParam().file), 0);
    EXPECT_TRUE(importer.ReadNothing());
    EXPECT_FALSE(importer.WasRefused());
    EXPECT_EQ(importer.GetReport(), "Nothing was imported from the file: " + GetParam().reason);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_EQ(doc.GetEntityCount(), 1);
    EXPECT_EQ(std::string(doc.GetLayerName(1).GetString()), "Mine");
    EXPECT_EQ(std::string(doc.GetLayerName(2).GetString()), "Second");
    EXPECT_EQ(doc.GetLayerFlags(2), flags);
}

// Names layers in slots 1 and 2, the two the test has named itself. An import that wrote the
// table's names before finding an entity would replace Mine and Second.
const std::string kLayerTable = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n62\n7\n"
                                "0\nLAYER\n2\nWalls\n62\n1\n0\nENDTAB\n0\nENDSEC\n";

// The kinds are listed with their counts, and the wording changes between one entity and several.
// A circle of radius 0 is of a known kind but cannot be made, so it gets the other reason. The
// UTF-16 case passes its length of 22 bytes because a plain literal would end at its first NUL.
INSTANTIATE_TEST_SUITE_P(Files, DxfNothingImported,
    ::testing::Values(
        NothingCase { "KindsNotRead",
            kLayerTable
                + Entities("0\nLWPOLYLINE\n8\nWalls\n90\n2\n10\n0\n20\n0\n10\n1\n20\n1\n"
                           "0\nMTEXT\n8\n0\n1\nNote\n0\nLWPOLYLINE\n8\n0\n90\n0\n"),
            "its 3 entities are of kinds this program does not read (LWPOLYLINE 2, MTEXT 1)." },
        NothingCase { "OneKindNotRead", Entities("0\nSPLINE\n8\n0\n"),
            "its 1 entity is of a kind this program does not read (SPLINE 1)." },
        NothingCase { "LayersOnly", kLayerTable, "it has no ENTITIES section." },
        NothingCase { "EmptyEntities", kLayerTable + Entities(""),
            "it holds no entity this program can make." },
        NothingCase { "OnlyAPointlessCircle",
            kLayerTable + Entities("0\nCIRCLE\n8\nWalls\n10\n1\n20\n1\n40\n0\n"),
            "it holds no entity this program can make." },
        NothingCase { "RandomBytes", "\x8f\x13zq\xe2\r\n7\n\xff\xfe\xfd",
            "it is not a DXF file (it has no sections)." },
        NothingCase {
            "TruncatedHeader", "  0\nSECT", "it is not a DXF file (it has no sections)." },
        NothingCase { "Utf16",
            std::string("\xFF\xFE"
                        "0\0\n\0S\0E\0C\0T\0I\0O\0N\0\n\0",
                22),
            "it is not a DXF file in text form (it holds NUL bytes, as UTF-16 text or binary "
            "data does)." }),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be read at all says why, once, naming the file, and
// the command says nothing more; a file a running command names that is not
// there is said as the other readers say it.
TEST_F(DxfImportTest, FileThatCannotBeReadSaysWhy)
{
    RecordingMessageHandler messages;
    // Kept so that it can be put back at the end, as the recording handler is a local of this
    // test.
    MessageHandler* previous = SetMessageHandler(&messages);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string missing = (dir.path() + "/gone.dxf").toStdString();
    // The four readers share one signature, so a table of member pointers puts them through the
    // same checks.
    int (CKdImport::*const readers[])(const char*) = { &CKdImport::ImportDxfPath,
        &CKdImport::ImportIgesPath, &CKdImport::ImportHpglPath, &CKdImport::ImportXyzPath };
    app.xyImportCreateAs = 3;
    app.xyImportPointSize = 2.0;
    for (auto reader : readers) {
        // Cleared before each reader, so the 1 found afterwards was set by that reader, although
        // it returned 0.
        doc.SetCommandSucceeded(0);
        CKdImport importer(&doc);
        EXPECT_EQ((importer.*reader)(missing.c_str()), 0);
        // Checked before back is called, which needs at least one request.
        ASSERT_FALSE(messages.requests().empty());
        EXPECT_EQ(std::string(messages.requests().back().text.GetString()),
            missing + " could not be read: No such file or directory.");
        EXPECT_EQ(doc.GetCommandSucceeded(), 1);
    }
    // One message for each reader: none of them stays silent and none speaks twice.
    EXPECT_EQ(messages.requests().size(), std::size(readers));
    doc.PushCommandRecord(10332, 0);
    // ImportDxfFile takes no path. It finds the name set here on the pushed command record, and a
    // missing file then gets the other wording.
    doc.SetCommandFilePath(missing.c_str());
    {
        CKdImport importer(&doc);
        EXPECT_EQ(importer.ImportDxfFile(), 0);
    }
    doc.PopCommandRecord();
    ASSERT_EQ(messages.requests().size(), std::size(readers) + 1);
    EXPECT_EQ(
        std::string(messages.requests().back().text.GetString()), missing + " was not found!");
    // After five failed imports the drawing still has its first id to give.
    EXPECT_EQ(doc.GetNextEntityID(), 1);
    SetMessageHandler(previous);
}

TEST_F(DxfImportTest, SkippedKindsAreReportedBesideWhatWasMade)
{
    // Block B is never inserted, yet its SPLINE is counted. Its ATTDEF does not appear in the
    // report.
    const std::string file = Blocks(Block("B", "0\nSPLINE\n8\n0\n0\nATTDEF\n8\n0\n"),
        Line(0, 0, 1, 0)
            + "0\nLWPOLYLINE\n8\n0\n0\nMTEXT\n8\n0\n0\nLWPOLYLINE\n8\n0\n"
              "0\nHATCH\n8\n0\n0\n3DSOLID\n8\n0\n0\nLWPOLYLINE\n8\n0\n");
    CKdImport importer(&doc);
    EXPECT_EQ(importer.ImportDxfBytes(file), 1);
    EXPECT_FALSE(importer.ReadNothing());
    // The total is 3 + 1 + 1 + 1 + 1 = 7. The kinds are sorted by falling count and, where counts
    // are equal, by name, which puts 3DSOLID ahead of HATCH.
    EXPECT_EQ(importer.GetReport(),
        "7 entities of kinds this program does not read were skipped (LWPOLYLINE 3, 3DSOLID 1, "
        "HATCH 1, MTEXT 1, SPLINE 1).");
    EXPECT_EQ(doc.GetEntityCount(), 1);
    // A file of kinds all read says nothing.
    CKdImport plain(&doc);
    EXPECT_EQ(plain.ImportDxfBytes(Entities(Line(0, 0, 1, 0))), 1);
    EXPECT_EQ(plain.GetReport(), "");
}

TEST_F(DxfImportTest, BinaryDxfIsRefusedWithItsOwnReason)
{
    const int next = doc.GetNextEntityID();
    CKdImport importer(&doc);
    // The length is passed because the data holds NUL bytes, at which a plain literal would end.
    // The signature at the start decides: the file is refused, while the UTF-16 case above, which
    // also holds NUL bytes, counts as read without result.
    EXPECT_EQ(
        importer.ImportDxfBytes(std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0", 30)), 0);
    EXPECT_TRUE(importer.WasRefused());
    EXPECT_EQ(importer.GetReport(),
        "the file is a binary DXF file: this program reads DXF files in their text form only.");
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

// The drawing's layers keep their names unless the import puts entities on
// them: slot n of the file is layer n, renamed only when it receives one.
TEST_F(DxfImportTest, OnlyTheLayersThatReceiveEntitiesAreRenamed)
{
    doc.SetLayerName(1, "Mine");
    doc.SetLayerName(2, "Second");
    const BYTE flags = doc.GetLayerFlags(2);
    // The table fills slots 1 to 3 with "0", Empty and Notes, and the only line is on Notes.
    const std::string tables
        = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n0\nLAYER\n2\nEmpty\n"
          "0\nLAYER\n2\nNotes\n0\nENDTAB\n0\nENDSEC\n";
    ASSERT_EQ(Import(tables + Entities("0\nLINE\n8\nNotes\n10\n0\n20\n0\n11\n1\n21\n0\n")), 1);
    ASSERT_EQ(made.size(), 1u);
    // The line keeps its slot number 3, although the two layers ahead of it receive nothing.
    EXPECT_EQ(made[0].layer, 3);
    EXPECT_EQ(std::string(doc.GetLayerName(1).GetString()), "Mine");
    EXPECT_EQ(std::string(doc.GetLayerName(2).GetString()), "Second");
    EXPECT_EQ(doc.GetLayerFlags(2), flags);
    EXPECT_EQ(std::string(doc.GetLayerName(3).GetString()), "Notes");
    // The layer that received the line has its three lowest flag bits set, whereas layer 2 keeps
    // the flags it had.
    EXPECT_EQ(doc.GetLayerFlags(3) & 7, 7);
}

// Files that could never be made are refused whole: the drawing keeps its
// entities, its next id and its layer names.
struct HostileCase {
    const char* name;
    std::string file;
};
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class DxfHostileFile : public DxfImportTest, public ::testing::WithParamInterface<HostileCase> { };

// Puts a line and a layer name into the drawing first, then checks that a refused import leaves
// both. It expects WasRefused, which sets these files apart from those of DxfNothingImported.
TEST_P(DxfHostileFile, IsRefusedWhole)
{
    // The id the line below will get, used at the end to look that line up again.
    const int kept = doc.GetNextEntityID();
    CPoint3D line[] = { { 0, 0, 0 }, { 5, 5, 0 } };
    ASSERT_EQ(doc.AddEntity(kLineType, line, 2, ""), 1);
    doc.SetLayerName(1, "Mine");
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(Import(GetParam().file), 0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_EQ(doc.GetEntityCount(), 1);
    EXPECT_TRUE(doc.GetEntity(kept));
    EXPECT_EQ(std::string(doc.GetLayerName(1).GetString()), "Mine");
}

// The Infinity file starts with a good line, which must not be kept. 100000 x 100000 copies are 10
// thousand million. In the nested case each array has just 2000 copies, but together they make
// 2000 x 2000 = 4 million, so the counts must be multiplied through the levels. Arrays of a block
// that does not exist would make no entity, yet their counts are refused too. A block that inserts
// itself, directly or through another, would never end.
INSTANTIATE_TEST_SUITE_P(Files, DxfHostileFile,
    ::testing::Values(
        HostileCase { "NotANumber", Entities("0\nLINE\n8\nNew\n10\nnan\n20\n0\n11\n1\n21\n0\n") },
        HostileCase {
            "Infinity", Entities(Line(0, 0, 1, 1) + "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n-inf\n") },
        HostileCase { "InsertCountsBeyondTheCap",
            Blocks(Block("B", Line(0, 0, 1, 0)), Insert("B", "70\n100000\n71\n100000\n")) },
        HostileCase { "CopiesBeyondTheCapThroughNesting",
            Blocks(Block("B", Line(0, 0, 1, 0)) + Block("C", Insert("B", "70\n2000\n71\n1\n"))
                    + Block("D", Insert("C", "70\n2000\n71\n1\n")),
                Insert("D")) },
        HostileCase { "ArraysOfArraysOfNothing",
            Blocks(Block("B", Insert("Missing", "70\n100000\n71\n100000\n")),
                Insert("B", "70\n100000\n71\n100000\n")) },
        HostileCase { "BlockInsertingItself",
            Blocks(Block("B", Line(0, 0, 1, 0) + Insert("B")), Insert("B")) },
        HostileCase { "BlockInsertingItselfThroughAnother",
            Blocks(Block("B", Line(0, 0, 1, 0) + Insert("C")) + Block("C", Insert("B")),
                Insert("B")) },
        HostileCase { "MeshCountsBeyondALine",
            Entities("0\nPOLYLINE\n8\n0\n66\n1\n70\n16\n71\n3\n72\n100000\n0\nSEQEND\n") },
        HostileCase { "NegativeMeshCounts",
            Entities("0\nPOLYLINE\n8\n0\n66\n1\n70\n16\n71\n-3\n72\n2\n0\nSEQEND\n") }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
