// Import XY: the line reader, the runs and what each create-as makes, and
// the lists refused whole; the lines of Paste's text.
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Feeds text from memory to CKdImport and checks what it reads and what it adds to the document.
// The table of lines tests ParseXyzLine alone, without a document. The fixture's Import sets the
// create-as and the point size in the application context, which must happen before
// ImportXyzBytes, and then gathers the new entities into made for the test to look at. Clipboard
// text goes through ImportClipboardText, which hands its lines to a callback instead.
struct LineCase {
    const char* name;
    const char* line;
    bool finite;
    int tokens;
    double x, y, z;
};

void PrintTo(const LineCase& c, std::ostream* out)
{
    *out << c.name;
}

class XyzLineTest : public ::testing::TestWithParam<LineCase> { };

TEST_P(XyzLineTest, ReadsTheFirstThreeNumbers)
{
    const LineCase& c = GetParam();
    // Values the parser would not leave by chance, so a coordinate missing from the line shows
    // that it was really set to 0.
    double v[3] = { 9, 9, 9 };
    int tokens = -1;
    EXPECT_EQ(CKdImport::ParseXyzLine(c.line, v, &tokens), c.finite);
    EXPECT_EQ(tokens, c.tokens);
    // For a refused line only the result and the token count are checked, not the numbers.
    if (!c.finite)
        return;
    EXPECT_EQ(v[0], c.x);
    EXPECT_EQ(v[1], c.y);
    EXPECT_EQ(v[2], c.z);
}

// A token's leading number counts, so "2.5x" is 2.5 and "a" is 0. A value too small becomes 0, but
// one too large, an infinity or a nan refuses the line. That goes for the first three tokens: the
// nan in "1 2 3 nan" is counted as the fourth token and does no harm.
INSTANTIATE_TEST_SUITE_P(Lines, XyzLineTest,
    ::testing::Values(LineCase { "Commas", "1,2", true, 2, 1, 2, 0 },
        LineCase { "Blanks", "3 4 5", true, 3, 3, 4, 5 },
        LineCase { "EverySeparator", " 1;2:\t3\f4\r", true, 4, 1, 2, 3 },
        LineCase { "NoNumberIsZero", "a 2.5x +7", true, 3, 0, 2.5, 7 },
        LineCase { "Exponents", "1e3 -2E-1 .5", true, 3, 1000, -0.2, 0.5 },
        LineCase { "Empty", "", true, 0, 0, 0, 0 },
        LineCase { "OnlySeparators", " ,;\t", true, 0, 0, 0, 0 },
        LineCase { "TinyIsZero", "1e-999 1", true, 2, 0, 1, 0 },
        LineCase { "NotANumber", "1 nan 2", false, 3, 0, 0, 0 },
        LineCase { "Infinite", "inf 1", false, 2, 0, 0, 0 },
        LineCase { "Overflow", "1 2 -1e999", false, 3, 0, 0, 0 },
        LineCase { "FourthTokenUnread", "1 2 3 nan", true, 4, 1, 2, 3 }),
    [](const auto& info) { return std::string(info.param.name); });

class XyzImportTest : public ::testing::Test {
protected:
    // With a unit of 1 the numbers in a list are the coordinates in the drawing.
    void SetUp() override { doc.SetDrawingUnit(1.0); }

    // Returns what the importer returned, which is 1 for a list that was read, however many
    // entities it made. Both made and refused describe the latest call only.
    int Import(const std::string& bytes, int createAs, double size = 2.0)
    {
        app.xyImportCreateAs = createAs;
        app.xyImportPointSize = size;
        // Entities are told apart by number: those from here up to the next free one after the
        // import are new.
        const int first = doc.GetNextEntityID();
        CKdImport importer(&doc);
        const int result = importer.ImportXyzBytes(bytes);
        refused = importer.WasRefused();
        made.clear();
        for (int id = first; id < doc.GetNextEntityID(); ++id) {
            CEntity* e = doc.GetEntity(id);
            // Passes over a number that has no entity, or for which the document gives back an
            // entity with another number.
            if (!e || e->GetID() != id)
                continue;
            std::vector<CPoint3D> points(std::size_t(e->GetPointCount()));
            if (!points.empty())
                e->GetPoints(points.data(), int(points.size()), 0);
            made.push_back({ e->GetTypeCode(), points });
        }
        return result;
    }
    struct Made {
        int type;
        std::vector<CPoint3D> points;
    };
    static void ExpectAt(const CPoint3D& p, double x, double y, double z)
    {
        EXPECT_DOUBLE_EQ(p.x, x);
        EXPECT_DOUBLE_EQ(p.y, y);
        EXPECT_DOUBLE_EQ(p.z, z);
    }

    TestAppContext app;
    CKrdDoc doc;
    std::vector<Made> made;
    bool refused = false;
};

TEST_F(XyzImportTest, CommentsAndEmptyLinesShapeTheRuns)
{
    // The comment's "9 9" adds no point, and the empty line ends the first run. The single point
    // left over still becomes an entity of its own.
    ASSERT_EQ(Import("1,2\n3 4 5\n;comment 9 9\n\n6;7\n", 3), 1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].type, kLineType);
    ASSERT_EQ(made[0].points.size(), 2u);
    ExpectAt(made[0].points[0], 1, 2, 0);
    ExpectAt(made[0].points[1], 3, 4, 5);
    ASSERT_EQ(made[1].points.size(), 1u);
    ExpectAt(made[1].points[0], 6, 7, 0);
}

// A list in UTF-16 with its byte order mark (either order) or in UTF-8 with
// one reads as the same list; NUL bytes without a mark (UTF-16 without it)
// are refused with the reason, and a list of no coordinates says so: nothing
// is made either way.
std::string Utf16(const std::string& ascii, bool little)
{
    // Neither mark holds a zero byte, so the plain literals are complete. After it each character
    // gets a zero byte, behind it for little-endian and before it for big-endian: "1" is 31 00 or
    // 00 31.
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : ascii) {
        out += little ? c : '\0';
        out += little ? '\0' : c;
    }
    return out;
}

TEST_F(XyzImportTest, MarkedTextIsDecodedAndNulBytesAreRefusedWithTheirReason)
{
    const std::string list = "1 2\r\n3 4 5\r\n;comment \r\n6,7\r\n";
    // The list has a comment line but no empty one, so its three points must stay in a single run.
    for (const std::string& bytes :
        { Utf16(list, true), Utf16(list, false), "\xEF\xBB\xBF" + list }) {
        ASSERT_EQ(Import(bytes, 3), 1);
        ASSERT_EQ(made.size(), 1u);
        ASSERT_EQ(made[0].points.size(), 3u);
        ExpectAt(made[0].points[0], 1, 2, 0);
        ExpectAt(made[0].points[1], 3, 4, 5);
        ExpectAt(made[0].points[2], 6, 7, 0);
    }
    const int next = doc.GetNextEntityID();
    const struct {
        std::string bytes;
        std::string reason;
    } nothing[] = {
        { Utf16(list, true).substr(2),
            "it is no coordinate list in text form (it holds NUL bytes, as UTF-16 text without its "
            "byte order mark or binary data does)." },
        { ";only a comment\r\n\r\n", "it holds no coordinates." },
    };
    for (const auto& n : nothing) {
        // Import() is not used here because its importer is gone when it returns, and the report
        // is read from the importer. The settings it would make are therefore made by hand.
        CKdImport importer(&doc);
        app.xyImportCreateAs = 3;
        app.xyImportPointSize = 2.0;
        EXPECT_EQ(importer.ImportXyzBytes(n.bytes), 0);
        EXPECT_TRUE(importer.ReadNothing());
        EXPECT_EQ(importer.GetReport(), "Nothing was imported from the file: " + n.reason);
        EXPECT_EQ(doc.GetNextEntityID(), next);
    }
}

TEST_F(XyzImportTest, EveryLineEndEndsALine)
{
    // CR, CR LF and LF each end one line. Were CR LF taken as two ends, an empty line would split
    // the run after "3 4"; the real empty line before "7 8" does split it. The last line needs no
    // end.
    ASSERT_EQ(Import("1 2\r3 4\r\n5 6\n\r\n7 8", 3), 1);
    ASSERT_EQ(made.size(), 2u);
    ASSERT_EQ(made[0].points.size(), 3u);
    ExpectAt(made[0].points[1], 3, 4, 0);
    ExpectAt(made[0].points[2], 5, 6, 0);
    ASSERT_EQ(made[1].points.size(), 1u);
    ExpectAt(made[1].points[0], 7, 8, 0);
}

TEST_F(XyzImportTest, LongRunsGoOutIn200sThatJoin)
{
    std::string list;
    for (int i = 0; i < 450; ++i)
        list += std::to_string(i) + " " + std::to_string(i * 2) + "\r\n";
    // Both kinds are cut alike: 3 makes lines and 4 makes curves.
    for (const int createAs : { 3, 4 }) {
        ASSERT_EQ(Import(list, createAs), 1);
        ASSERT_EQ(made.size(), 3u);
        EXPECT_EQ(made[0].type, createAs == 3 ? kLineType : kCurveType);
        EXPECT_EQ(made[0].points.size(), 200u);
        EXPECT_EQ(made[1].points.size(), 200u);
        // Each piece starts with the last point of the one before: 0 to 199, 199 to 398, then 398
        // to 449, which is 52 points.
        EXPECT_EQ(made[2].points.size(), 52u);
        ExpectAt(made[1].points[0], 199, 398, 0);
        ExpectAt(made[2].points[0], 398, 796, 0);
        ExpectAt(made[2].points.back(), 449, 898, 0);
    }
}

TEST_F(XyzImportTest, MarksAndCircles)
{
    // Create-as 1 makes two crossing lines for a point, each reaching the point size of 2 to
    // either side: 10 - 2 = 8 and 10 + 2 = 12.
    ASSERT_EQ(Import("10,10\n", 1, 2.0), 1);
    ASSERT_EQ(made.size(), 2u);
    ExpectAt(made[0].points[0], 10, 8, 0);
    ExpectAt(made[0].points[1], 10, 12, 0);
    ExpectAt(made[1].points[0], 8, 10, 0);
    ExpectAt(made[1].points[1], 12, 10, 0);

    // Create-as 2 makes a circle with the point as its centre and the size as its radius, so the
    // rim point is at y 10 + 2 = 12. The z of 1 goes to both.
    ASSERT_EQ(Import("10,10,1\n", 2, 2.0), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kCircleArcType);
    ASSERT_GE(made[0].points.size(), 2u);
    ExpectAt(made[0].points[0], 10, 10, 1);
    ExpectAt(made[0].points[1], 10, 12, 1);
}

TEST_F(XyzImportTest, DrawingUnitScalesThePoints)
{
    doc.SetDrawingUnit(2.5);
    ASSERT_EQ(Import("1 2 3\n", 3), 1);
    ASSERT_EQ(made.size(), 1u);
    // z is scaled like x and y: 3 * 2.5 = 7.5.
    ExpectAt(made[0].points[0], 2.5, 5, 7.5);
}

TEST_F(XyzImportTest, NonFiniteValuesRefuseTheWholeList)
{
    ASSERT_EQ(Import("1 1\n2 2\n", 3), 1);
    const int next = doc.GetNextEntityID();
    // The bad value comes after good points, in the first list even after a complete run, and
    // still no entity number may be used up.
    for (const char* list : { "1 1\n2 2\n\n3 nan\n", "1 1\n2 2\n3 -inf\n", "1 1\n1e400 2\n" }) {
        EXPECT_EQ(Import(list, 3), 0) << list;
        EXPECT_TRUE(refused) << list;
        EXPECT_EQ(doc.GetNextEntityID(), next) << list;
    }
}

TEST_F(XyzImportTest, ClipboardTextIsOneLinePerLineOfText)
{
    app.SetTextSize(3.0);
    app.textLineSpacing = 0.5;
    struct Line {
        CPoint3D at;
        std::string text;
    };
    std::vector<Line> lines;
    // It captures nothing, so it can be passed as a plain function pointer; the vector reaches it
    // through the context argument.
    const auto record = [](void* context, const CPoint3D& at, const std::string& text) {
        static_cast<std::vector<Line>*>(context)->push_back({ at, text });
        return 1;
    };
    CKdImport importer(&doc);
    // Measuring only: the placement box, no lines.
    EXPECT_EQ(importer.ImportClipboardText("A\r\n\r\nB\r\n", nullptr, record, &lines), 2);
    EXPECT_TRUE(lines.empty());
    EXPECT_DOUBLE_EQ(doc.GetPlacementRecord()->corners[1].y, 6.0);
    const CPoint3D click(10, 20, 0);
    EXPECT_EQ(importer.ImportClipboardText("A\r\n\r\nB\r\n", &click, record, &lines), 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "A");
    EXPECT_EQ(lines[1].text, "B");
    EXPECT_DOUBLE_EQ(lines[0].at.y - lines[1].at.y, 1.5 + 3.0);
    // The click is the place of the last line, and the text before it goes above.
    ExpectAt(lines[1].at, 10, 20, 0);
}

} // namespace
