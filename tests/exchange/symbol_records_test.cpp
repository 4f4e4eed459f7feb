// The symbol-record reader: records skipped and made, the placement of a
// symbol's points, colour numbers, nesting, and the records refused whole.
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/import/symbol_records.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Writes symbol records: a 2-D file of doubles unless told otherwise.
class Records {
public:
    // Starts the bytes with a six-byte header of three shorts: version, zero and coordinate size.
    // Tests that join two writers cut the second header off with substr(6), so its length must not
    // change. A size other than 4 goes into the header as given, while the coordinates are then
    // written as doubles.
    explicit Records(int version = 1000, int coordinate = 8)
        : m_size(coordinate == 4 ? 4 : 8)
    {
        Short(version);
        Short(0);
        Short(coordinate);
    }
    // Writes the low 16 bits, low byte first, whatever the machine's own order: 1000 becomes E8
    // 03, and -1 becomes FF FF. Negative lengths and colour numbers therefore go in as two's
    // complement.
    Records& Short(int v)
    {
        m_bytes += char(v & 0xFF);
        m_bytes += char((v >> 8) & 0xFF);
        return *this;
    }
    // The width follows the size given at construction, so a value written here agrees with the
    // header. At size 4 the value is narrowed to float, which is why the float test uses small
    // whole numbers that survive it exactly.
    Records& Value(double v)
    {
        if (m_size == 4) {
            const float f = float(v);
            m_bytes.append(reinterpret_cast<const char*>(&f), 4);
        } else {
            m_bytes.append(reinterpret_cast<const char*>(&v), 8);
        }
        return *this;
    }
    Records& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    // The length counts four coordinates, so it is 32 bytes for doubles and 16 for floats. The
    // values are the lower corner, then width and height, not a second corner.
    Records& Extents(double x, double y, double w, double h)
    {
        Short(1200).Short(4 * m_size);
        return Value(x).Value(y).Value(w).Value(h);
    }
    // An entity record with a 12-byte body (n, colour, group key, line
    // type) and its coordinates.
    Records& Entity(int type, const std::vector<std::pair<double, double>>& points, int red = 0,
        int green = 0, int blue = 0, int groupKey = 0)
    {
        // The length 14 covers the seven shorts after it: the point count and the six that follow.
        // The coordinates lie outside that length, so a reader has to work out their size from the
        // point count and the coordinate size.
        Short(type).Short(14).Short(int(points.size())).Short(red).Short(green).Short(blue);
        Short(0).Short(groupKey).Short(0);
        // The x values go first as one run, then the y values: (0, 0) and (3, 4) are stored as 0,
        // 3, 0, 4. No z is written.
        for (const auto& p : points)
            Value(p.first);
        for (const auto& p : points)
            Value(p.second);
        return *this;
    }
    // The block carries its own length and gets no terminator, so a null inside it counts as an
    // ordinary byte. It must follow directly after the coordinates of its record.
    Records& Text(const std::string& block)
    {
        Short(int(block.size()));
        return Raw(block);
    }
    Records& End() { return Short(-1).Short(-1); }
    const std::string& Bytes() const { return m_bytes; }

private:
    int m_size;
    std::string m_bytes;
};

// A header and one sound line with no end record, so that a test can append a further record. The
// line also serves as a witness: whether it stays or vanishes tells a walk that merely ended from
// a symbol refused whole.
std::string Good()
{
    Records r;
    r.Entity(kLineType, { { 0, 0 }, { 1, 0 } });
    return r.Bytes();
}

// A copy of what a test needs from an entity, so the checks do not reach back into the document.
struct Made {
    int type;
    std::vector<CPoint3D> points;
    std::string text;
    COLORREF color;
};

// Routes the document's symbol insertion to the reader, as the application
// does.
class SymbolAppContext : public TestAppContext {
public:
    int ReadSymbolRecords(CDC* dc, CViewPort* view, std::intptr_t handle, const char* fileName,
        CPoint3D* points, int count, int mode) override
    {
        // The leading :: picks the free function. Without it the name would find this member,
        // which takes no document. The pointer is dereferenced unchecked, so it has to be set
        // before a symbol is inserted through the document.
        return ::ReadSymbolRecords(*document, dc, view, handle, fileName, points, count, mode);
    }
    // Borrowed from the fixture, which sets it in SetUp and owns the document.
    CKrdDoc* document = nullptr;
};

class SymbolRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.SetDrawingUnit(1.0);
        app.document = &doc;
    }
    // Puts the bytes straight into the document's table under a name, so no symbol file is needed
    // on disk. A slot used twice in one test is overwritten, so nested symbols need slots of their
    // own.
    void List(int slot, const char* name, const std::string& bytes)
    {
        CKrdDoc::CSymbolFileEntry* entry = doc.GetSymbolFileEntry(slot);
        entry->name = name;
        entry->data.assign(bytes.begin(), bytes.end());
    }
    // Inserts the listed symbol at the placement points (after the four
    // frame points); the entities made.
    int Insert(const char* name, std::vector<CPoint3D> placement, int mode = -1)
    {
        // Mode 1, which places a symbol, takes the placement points alone. The other mode used
        // here expects four frame points ahead of them, so the first placement point is then at
        // index 4.
        std::vector<CPoint3D> points(mode == 1 ? 0 : 4);
        points.insert(points.end(), placement.begin(), placement.end());
        // Taken before the read, because the entities made are recognised as those with IDs from
        // here up to the next free one.
        const int first = doc.GetNextEntityID();
        const int result = ReadSymbolRecords(
            doc, nullptr, nullptr, -1, name, points.data(), int(points.size()), mode);
        made.clear();
        for (int id = first; id < doc.GetNextEntityID(); ++id) {
            // An ID in the range may yield no entity, or one that reports a different ID. Both are
            // passed over so that an entity is not counted twice.
            CEntity* e = doc.GetEntity(id);
            if (!e || e->GetID() != id)
                continue;
            Made m { e->GetTypeCode(), {}, {}, e->GetColor() };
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
    static void ExpectAt(const CPoint3D& p, double x, double y, const char* what = "")
    {
        EXPECT_NEAR(p.x, x, 1e-9) << what;
        EXPECT_NEAR(p.y, y, 1e-9) << what;
    }

    SymbolAppContext app;
    CKrdDoc doc;
    std::vector<Made> made;
};

// The result 1 means the symbol was read, not that something was made. The name is listed in lower
// case and asked for in upper case, so the lookup has to ignore case.
TEST_F(SymbolRecordsTest, HeaderAndEndAddNothing)
{
    List(0, "empty.kw2", Records().End().Bytes());
    EXPECT_EQ(Insert("EMPTY.KW2", { { 0, 0, 0 } }), 1);
    EXPECT_TRUE(made.empty());
}

TEST_F(SymbolRecordsTest, SkippedRecordsLeaveTheNextOneRead)
{
    Records r(1000, 4);
    r.Short(1250).Short(8).Raw(std::string(8, 'x'));
    // Type 300 with two points: its body and 16 bytes of float coordinates.
    r.Short(300).Short(4).Short(2).Short(0).Raw(std::string(16, '\x7f'));
    // Type 800 with one point has two parts to pass over: 8 bytes of float coordinates, then a
    // text block with its own length of 3. Stopping after either part would make the reader take
    // leftover bytes for the next record's type.
    r.Short(800).Short(2).Short(1).Raw(std::string(8, 'y')).Short(3).Raw("abc");
    r.Entity(kLineType, { { 0, 0 }, { 3, 4 } }).End();
    List(0, "s", r.Bytes());
    ASSERT_EQ(Insert("s", { { 10, 10, 0 } }), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kLineType);
    // A single placement point moves the symbol without turning or scaling it: (3, 4) plus (10,
    // 10) is (13, 14).
    ExpectAt(made[0].points[1], 13, 14);
}

TEST_F(SymbolRecordsTest, PointsFollowTheExtentsOntoThePlacement)
{
    Records r;
    r.Extents(5, 5, 10, 4).Entity(kLineType, { { 5, 5 }, { 15, 5 }, { 15, 9 } }).End();
    List(0, "box", r.Bytes());
    // The base line turned a quarter and twice as long.
    ASSERT_EQ(Insert("box", { { 100, 100, 0 }, { 100, 120, 0 } }), 1);
    ASSERT_EQ(made.size(), 1u);
    ExpectAt(made[0].points[0], 100, 100, "corner");
    ExpectAt(made[0].points[1], 100, 120, "along");
    // The point (15, 9) lies (10, 4) from the extents' corner. The base line is 20 long against a
    // width of 10, so this doubles to (20, 8); the quarter turn makes it (-8, 20), and adding
    // (100, 100) gives (92, 120).
    ExpectAt(made[0].points[2], 92, 120, "across");

    // Placing makes one symbol entity: the corners, then the placement.
    ASSERT_EQ(Insert("box", { { 100, 100, 0 } }, 1), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, kSymbolType);
    EXPECT_EQ(made[0].text, "box");
    // One point went in and six come out, so the reader supplies the rest. With extents 10 by 4,
    // the corner at index 3 is (100 + 10, 100 + 4), and the placement itself follows at index 4.
    ASSERT_EQ(made[0].points.size(), 6u);
    ExpectAt(made[0].points[3], 110, 104, "upper corner");
    ExpectAt(made[0].points[4], 100, 100, "placement");
}

struct ColorCase {
    const char* name;
    int red, green, blue;
    COLORREF paper;
    COLORREF expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in messages instead of its
// raw bytes.
void PrintTo(const ColorCase& c, std::ostream* out)
{
    *out << c.name;
}

class SymbolColorTest : public ::testing::TestWithParam<ColorCase> { };

TEST_P(SymbolColorTest, Converts)
{
    const ColorCase& c = GetParam();
    EXPECT_EQ(SymbolColorToColorRef(c.red, c.green, c.blue, c.paper), c.expected);
}

// The top byte 02 marks an RGB colour and 01 a palette index, with red in the lowest byte. A named
// colour equal to the paper is swapped so that it stays visible: silver turns black, red turns
// white. In the last case 300 is 0x12C, and its low byte 2C is kept without spilling into green.
INSTANTIATE_TEST_SUITE_P(Numbers, SymbolColorTest,
    ::testing::Values(ColorCase { "Silver", -9, 0, 0, 0x02FFFFFF, 0x02C0C0C0 },
        ColorCase { "SilverOnSilverPaper", -9, 0, 0, 0x02C0C0C0, 0x02000000 },
        ColorCase { "RedOnRedPaper", -10, 0, 0, 0x020000FF, 0x02FFFFFF },
        ColorCase { "PaletteIndex", -70, 0, 0, 0x02FFFFFF, 0x01000006 },
        ColorCase { "Fields", 300, 2, 3, 0x02FFFFFF, 0x0203022C }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SymbolRecordsTest, ColourAndFontTravelWithTheRecord)
{
    // The block holds two strings, the text and a font name after its null, and is padded with
    // nulls to 40 bytes. The reader has to split it at the null and drop the padding.
    std::string block = "Hello world!";
    block += '\0';
    block += "Arial";
    block.resize(40, '\0');
    Records r;
    r.Entity(kLineType, { { 0, 0 }, { 1, 0 } }, -70);
    r.Entity(kTextType, { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } }).Text(block).End();
    List(0, "t", r.Bytes());
    ASSERT_EQ(Insert("t", { { 0, 0, 0 } }), 1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].color, COLORREF(0x01000006));
    // The literal is split because a hex escape runs on through hex digits, and the A of Arial is
    // one.
    EXPECT_EQ(made[1].text,
        std::string("Hello world!\x14"
                    "Arial"));
}

TEST_F(SymbolRecordsTest, GroupMembersAreJoinedPointByPoint)
{
    Records r;
    // The group record's length of 2 covers just its member count, also 2; no coordinates follow.
    // The next two entity records are its members.
    r.Short(kGridType).Short(2).Short(2);
    r.Entity(kUnlistedPolylineType, { { 0, 0 }, { 10, 0 } });
    r.Entity(kUnlistedPolylineType, { { 0, 5 }, { 10, 5 } });
    // Outside a group a member is ignored.
    r.Entity(kUnlistedPolylineType, { { 0, 9 }, { 10, 9 } }).End();
    List(0, "g", r.Bytes());
    ASSERT_EQ(Insert("g", { { 0, 0, 0 } }), 1);
    // Two members and two links make four lines. The links join points of equal index, (0, 0) to
    // (0, 5) and (10, 0) to (10, 5). The third polyline comes after the count is used up, so it
    // adds nothing.
    ASSERT_EQ(made.size(), 4u);
    for (const Made& m : made)
        EXPECT_EQ(m.type, kLineType);
    ExpectAt(made[1].points[0], 0, 0, "first link");
    ExpectAt(made[1].points[1], 0, 5, "first link");
    ExpectAt(made[2].points[1], 10, 5, "second link");
}

TEST_F(SymbolRecordsTest, ASymbolIsNeverReadInsideItself)
{
    Records r;
    r.Entity(kLineType, { { 0, 0 }, { 1, 0 } });
    // The symbol record names the very symbol being read, which would recurse without end if
    // followed. Its six points are four frame points, then the two ends of the base line.
    r.Entity(kSymbolType, { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { 5, 5 }, { 6, 5 } })
        .Text("loop")
        .End();
    List(0, "loop", r.Bytes());
    ASSERT_EQ(Insert("loop", { { 0, 0, 0 } }), 1);
    EXPECT_EQ(made.size(), 1u);

    // Another symbol is read at its place.
    Records inner;
    inner.Extents(0, 0, 2, 1).Entity(kLineType, { { 0, 0 }, { 2, 0 } }).End();
    List(1, "inner", inner.Bytes());
    Records outer;
    outer.Entity(kSymbolType, { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { 5, 5 }, { 7, 5 } })
        .Text("inner")
        .End();
    List(2, "outer", outer.Bytes());
    ASSERT_EQ(Insert("outer", { { 0, 0, 0 } }), 1);
    // The nested symbol arrives as its own line, with no symbol entity around it. Its base line
    // from (5, 5) to (7, 5) is as long as the inner width of 2, so the line is moved but not
    // scaled.
    ASSERT_EQ(made.size(), 1u);
    ExpectAt(made[0].points[0], 5, 5, "nested");
    ExpectAt(made[0].points[1], 7, 5, "nested");
}

TEST_F(SymbolRecordsTest, InsertSymbolFileOfANameNotListedReturnsZero)
{
    Records r;
    r.Entity(kLineType, { { 0, 0 }, { 1, 0 } }).End();
    List(0, "listed", r.Bytes());
    // Four frame points and one placement point, the layout expected with mode -1.
    CPoint3D points[5] = {};
    EXPECT_EQ(doc.InsertSymbolFile(nullptr, nullptr, points, 5, -1, "listed"), 1);
    EXPECT_EQ(doc.InsertSymbolFile(nullptr, nullptr, points, 5, -1, "other"), 0);
}

TEST_F(SymbolRecordsTest, ARecordCutShortEndsTheWalk)
{
    // The last record promises 14 bytes and holds 2. Running out of bytes counts as the end of the
    // symbol, so the result is 1 and the earlier line stays, unlike the refused records below.
    List(0, "cut", Good() + Records().Short(kLineType).Short(14).Short(2).Bytes().substr(6));
    EXPECT_EQ(Insert("cut", { { 0, 0, 0 } }), 1);
    EXPECT_EQ(made.size(), 1u);
}

// Records refused whole: the symbol adds nothing at all.
class SymbolRefusedTest : public SymbolRecordsTest,
                          public ::testing::WithParamInterface<std::string> { };

TEST_P(SymbolRefusedTest, AddsNothing)
{
    List(0, "bad", GetParam());
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(Insert("bad", { { 0, 0, 0 } }), 0);
    // The sound line comes before the bad record, so an unchanged next ID shows that it was not
    // left behind either.
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

// These cases put a bad record after the sound line, most just past a limit: 260 bytes of text
// against 259, for instance. In the last one both numbers are finite, but taking the extents'
// corner from the point gives 1.7e308 + 1.7e308, which overflows to infinity, so checking the
// stored values alone is not enough. The cases are named by index because a string parameter of
// raw bytes cannot serve as a test name.
INSTANTIATE_TEST_SUITE_P(Hostile, SymbolRefusedTest,
    ::testing::Values(
        // A text block over 259 bytes.
        Good()
            + Records()
                  .Entity(kTextType, { { 0, 0 } })
                  .Text(std::string(260, 'a'))
                  .Bytes()
                  .substr(6),
        // A body over 252 bytes.
        Good()
            + Records()
                  .Short(kLineType)
                  .Short(254)
                  .Short(0)
                  .Raw(std::string(252, '\0'))
                  .Bytes()
                  .substr(6),
        // A negative length.
        Good() + Records().Short(1250).Short(-8).Bytes().substr(6),
        // More points than the buffer holds.
        Good() + Records().Short(kLineType).Short(2).Short(20000).Bytes().substr(6),
        // A coordinate that is no number.
        Good() + Records().Entity(kLineType, { { 0, 0 }, { std::nan(""), 0 } }).Bytes().substr(6),
        // A coordinate beyond any drawing.
        Good() + Records().Entity(kLineType, { { 0, 0 }, { 1e300, 0 } }).Bytes().substr(6),
        // Finite numbers that the placement takes past the largest double.
        Good()
            + Records()
                  .Extents(-1.7e308, 0, 1, 1)
                  .Entity(kLineType, { { 0, 0 }, { 1.7e308, 0 } })
                  .Bytes()
                  .substr(6)),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
