// Radius and diameter dimensions: the four layouts against points worked
// out apart (numpy), the refusals, the straightened last leg, the texts,
// and stored ones drawn and exploded, also with long leaders.
#include "dimension/kd_dim.h"

#include "entities/explode_primitives.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"

#include "../text/text_test_support.h"
#include "dim_test_support.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using dim_test::DimTest;

// Sub-mode numbers have a meaning only together with the command: 10326 and 10327 select outside
// and leader here, but along X and along Y for progressive rows.
constexpr WORD kInside = 10599;
constexpr WORD kOutside = 10326;
constexpr WORD kLeader = 10327;
constexpr WORD kLeaderAndLine = 10317;

// A circle of radius 10 about the origin, text height 2, drawing unit 1,
// three decimals.
class DimRadialTest : public DimTest {
protected:
    DimRadialTest()
    {
        doc.SetDrawingUnit(1.0);
        app->SetDimTextSize(2.0);
        app->SetDimDiTextPrecision(3);
        app->SetDimRaTextPrecision(3);
        doc.AddView(&view);
        // A circle is stored as its centre and a point on it, so these two points give radius 10.
        CPoint3D circle[2] = { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) };
        doc.AddEntity(kCircleArcType, circle, 2, "");
    }
    // Undoes the AddView of the constructor before the base part of the fixture is destroyed.
    ~DimRadialTest() override { doc.RemoveView(&view); }

    // Lays out (no drawing) with the sub-mode; the points come back in `in`.
    int Layout(WORD command, WORD mode, std::vector<CPoint3D>& in, CKdDim** keep = nullptr)
    {
        // Both settings must be in place before the layout runs, as it picks one of the four
        // layouts by them.
        doc.SetCurrentCommand(command);
        app->SetDimDirectionMode(short(mode));
        // The engine is kept in a member so that a test can read its text, alignment and point
        // count after the layout returns. The next call replaces it, so a pointer to the earlier
        // engine must not be used after that.
        dim = std::make_unique<CKdDim>(&doc, &view, "", nullptr);
        // Taken before the resize, so the engine is told the number of points given and not the
        // size of the buffer.
        const int count = int(in.size());
        // A layout writes back into the same buffer and may fill more points than it was given.
        // Two input points become twelve, and the lower bound of twelve covers shorter input too.
        in.resize(std::max<std::size_t>(in.size() + 10, 12));
        if (keep)
            *keep = dim.get();
        return command == kDimDiameterCommand
            ? dim->LayoutDiameter(nullptr, in.data(), count, FALSE)
            : dim->LayoutRadius(nullptr, in.data(), count, FALSE);
    }
    // Creates through the engine as command completion does; the id of
    // the first entity made.
    int Create(WORD command, WORD mode, std::vector<CPoint3D> in)
    {
        doc.SetCurrentCommand(command);
        app->SetDimDirectionMode(short(mode));
        CDrawEntity record;
        // Diameter and radius dimensions share the type code 76; the current command tells them
        // apart when they are made.
        record.SetTypeCode(76);
        CKdDim engine(&doc, &view, "", &record);
        int count = int(in.size());
        in.resize(in.size() + 10);
        // Read before the creation, so it names the first entity made. If nothing is made, no
        // entity has this id yet.
        const int first = doc.GetNextEntityID();
        // The result is 1 also when no circle is found and nothing is stored, so a caller has to
        // look at the entities as well.
        EXPECT_EQ(engine.CreateDiameterRadius(nullptr, in.data(), &count), 1);
        return first;
    }
    // Explodes the stored dimensions; the types of what it made.
    std::vector<int> Explode()
    {
        // Must be read before exploding: the pieces are the entities from this id on.
        const int first = doc.GetNextEntityID();
        ExplodeToPrimitives(std::string { char(76) }.c_str(), 0, &doc);
        return TypesFrom(first);
    }

    // Empty until the first Layout call, so tests read it after a layout.
    std::unique_ptr<CKdDim> dim;
};

// Compares x and y to 1e-9; z is not looked at.
void ExpectAt(const CPoint3D& got, double x, double y, const char* what)
{
    EXPECT_NEAR(got.x, x, 1e-9) << what;
    EXPECT_NEAR(got.y, y, 1e-9) << what;
}

// ---- Layouts ----

struct LayoutCase {
    const char* name;
    WORD command;
    WORD mode;
    // Text settings, applied to the diameter and the radius options alike.
    int location, orientation;
    std::vector<CPoint3D> in;
    int n;
    // Lists just the points a case is about, so an index left out is not checked. In the first
    // case these are 6 and 7.
    std::map<int, CPoint3D> expected; // index -> point (from numpy)
    int align;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimRadialLayoutTest : public DimRadialTest, public ::testing::WithParamInterface<LayoutCase> {
};

TEST_P(DimRadialLayoutTest, PlacesArrowsLeaderAndText)
{
    const LayoutCase& c = GetParam();
    // Both families of options are set whatever the command is, so a case needs no switch on its
    // command.
    app->SetDimDiTextLocation(c.location);
    app->SetDimRaTextLocation(c.location);
    app->SetDimDiTextOrientation(c.orientation);
    app->SetDimRaTextOrientation(c.orientation);
    // The parameter is const and the layout grows and overwrites its buffer, so it gets a copy.
    std::vector<CPoint3D> points = c.in;
    ASSERT_EQ(Layout(c.command, c.mode, points), 1);
    EXPECT_EQ(dim->m_nOutPoints, c.n);
    for (const auto& [index, p] : c.expected)
        ExpectAt(points[std::size_t(index)], p.x, p.y, ("point " + std::to_string(index)).c_str());
    EXPECT_EQ(dim->m_nTextAlign, c.align);
}

// In the first case the direction is (0.6, 0.8). The arrow tail is at 16 along it on the far side,
// 6 beyond the rim. The text points 10 and 11 are 2 apart, the text height, with their middle at
// distance 51, one past the text point at 50. In the second case the arrowhead lies on the line
// from the centre to the moved point (20, 6), so 10 * 20 / 20.88 gives 9.578: the leg is
// straightened before the arrowhead is placed.
INSTANTIATE_TEST_SUITE_P(Kinds, DimRadialLayoutTest,
    ::testing::Values(
        // Arrowheads outside pointing in, the text beyond S1 = (30, 40).
        LayoutCase { "DiameterOutside", kDimDiameterCommand, kOutside, 0, 0,
            { CPoint3D(6, 8, 0), CPoint3D(30, 40, 0) }, 12,
            { { 0, CPoint3D(-9.6, -12.8, 0) }, { 1, CPoint3D(-6, -8, 0) },
                { 2, CPoint3D(30, 40, 0) }, { 3, CPoint3D(6, 8, 0) }, { 4, CPoint3D(-6, -8, 0) },
                { 5, CPoint3D(6, 8, 0) }, { 8, CPoint3D(-6, -8, 0) }, { 9, CPoint3D(6, 8, 0) },
                { 10, CPoint3D(31.4, 40.2, 0) }, { 11, CPoint3D(29.8, 41.4, 0) } },
            0 },
        // The middle point (20, 5) is 2 off the line from the centre to
        // (40, 6): the flat last leg becomes horizontal at y 6.
        LayoutCase { "RadiusLeaderStraightened", kDimRadiusCommand, kLeader, 0, 0,
            { CPoint3D(10, 0, 0), CPoint3D(20, 5, 0), CPoint3D(40, 6, 0) }, 12,
            { { 0, CPoint3D(9.578262852211513, 2.873478855663454, 0) }, { 2, CPoint3D(20, 6, 0) },
                { 3, CPoint3D(9.578262852211513, 2.873478855663454, 0) }, { 4, CPoint3D(0, 0, 0) },
                { 5, CPoint3D(9.578262852211513, 2.873478855663454, 0) }, { 8, CPoint3D(20, 6, 0) },
                { 9, CPoint3D(40, 6, 0) }, { 10, CPoint3D(41, 5, 0) },
                { 11, CPoint3D(41, 7, 0) } },
            0 },
        // Perpendicular text above a vertical leg: the leg grows by one
        // text height, the text stands across its end.
        LayoutCase { "DiameterLeaderAndLineAbove", kDimDiameterCommand, kLeaderAndLine, 1, 1,
            { CPoint3D(0, 10, 0), CPoint3D(0, 30, 0) }, 12,
            { { 0, CPoint3D(0, 0, 0) }, { 1, CPoint3D(0, -10, 0) }, { 3, CPoint3D(0, 10, 0) },
                { 4, CPoint3D(0, -10, 0) }, { 5, CPoint3D(0, 10, 0) },
                { 8, CPoint3D(0, 10, 0) }, { 9, CPoint3D(0, 32, 0) },
                { 10, CPoint3D(-1, 30, 0) }, { 11, CPoint3D(-1, 32, 0) } },
            2 },
        // Inside, text above the middle of the radius line: the piece to the
        // centre keeps no arrowhead.
        LayoutCase { "RadiusInsideAbove", kDimRadiusCommand, kInside, 1, 0,
            { CPoint3D(10, 0, 0), CPoint3D(5, 0, 0) }, 12,
            { { 0, CPoint3D(0, 0, 0) }, { 1, CPoint3D(0, 0, 0) }, { 2, CPoint3D(5, 0, 0) },
                { 3, CPoint3D(10, 0, 0) }, { 4, CPoint3D(0, 0, 0) }, { 5, CPoint3D(10, 0, 0) },
                { 6, CPoint3D(5, 0, 0) }, { 7, CPoint3D(0, 0, 0) }, { 8, CPoint3D(10, 0, 0) },
                { 10, CPoint3D(5, 1, 0) }, { 11, CPoint3D(5, 3, 0) } },
            1 }),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(DimRadialTest, TextsShowRadiusAndDiameterWithTheirSigns)
{
    std::vector<CPoint3D> points { CPoint3D(0, 10, 0), CPoint3D(0, 30, 0) };
    ASSERT_EQ(Layout(kDimRadiusCommand, kLeader, points), 1);
    EXPECT_STREQ(dim->m_szText, "R10.000");
    // The points are set again because the first layout has grown and overwritten them.
    points = { CPoint3D(0, 10, 0), CPoint3D(0, 30, 0) };
    ASSERT_EQ(Layout(kDimDiameterCommand, kLeader, points), 1);
    // The literal is split after \x98 because a hex escape takes in all hex digits that follow, so
    // "20" would become part of it. The two bytes are the UTF-8 form of the diameter sign.
    EXPECT_STREQ(dim->m_szText, "\xC3\x98"
                                "20.000");
}

TEST_F(DimRadialTest, NothingWithoutACircleNearTheFirstPoint)
{
    // The rim is at x 10, so 30.5 is 20.5 away and refused, while 29.5 is 19.5 away and accepted.
    // The two cases hold the search distance between those values.
    std::vector<CPoint3D> far { CPoint3D(30.5, 0, 0), CPoint3D(40, 0, 0) };
    EXPECT_EQ(Layout(kDimDiameterCommand, kLeader, far), 0) << "20.5 units from the circle";
    std::vector<CPoint3D> near { CPoint3D(29.5, 0, 0), CPoint3D(40, 0, 0) };
    EXPECT_EQ(Layout(kDimDiameterCommand, kLeader, near), 1) << "19.5 units from the circle";
    // The point (150, 0) lies right on this line, yet the layout is refused: the nearest entity
    // must be a circle or arc, and the circle is 140 away.
    CPoint3D line[2] = { CPoint3D(100, 0, 0), CPoint3D(200, 0, 0) };
    doc.AddEntity(kLineType, line, 2, "");
    std::vector<CPoint3D> onLine { CPoint3D(150, 0, 0), CPoint3D(150, 40, 0) };
    EXPECT_EQ(Layout(kDimDiameterCommand, kLeader, onLine), 0);
    const int first = doc.GetNextEntityID();
    // 25 units from the circle, so nothing is stored. Create still expects the result 1, and the
    // empty list of types is what shows the refusal.
    Create(kDimDiameterCommand, kLeader, { CPoint3D(35, 0, 0), CPoint3D(50, 0, 0) });
    EXPECT_TRUE(TypesFrom(first).empty());
}

struct OnCircleCase {
    const char* name;
    WORD mode;
    // The result expected from the layout: 1 when laid out, 0 when refused.
    int laid;
};

void PrintTo(const OnCircleCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimRadialOnCircleTest : public DimRadialTest,
                              public ::testing::WithParamInterface<OnCircleCase> { };

// (6, 8) is exactly 10 from the centre, so nothing is left between the rim and the text for a
// leader to span. The inside layout needs no such stretch.
TEST_P(DimRadialOnCircleTest, ATextPointOnTheCircleNeedsTheInsideLayout)
{
    for (const WORD command : { kDimDiameterCommand, kDimRadiusCommand }) {
        // Built anew for each command, since a layout changes the points it is given.
        std::vector<CPoint3D> points { CPoint3D(0, 10, 0), CPoint3D(6, 8, 0) };
        EXPECT_EQ(Layout(command, GetParam().mode, points), GetParam().laid) << command;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DimRadialOnCircleTest,
    ::testing::Values(OnCircleCase { "Leader", kLeader, 0 },
        OnCircleCase { "LeaderAndLine", kLeaderAndLine, 0 },
        OnCircleCase { "Outside", kOutside, 0 }, OnCircleCase { "Inside", kInside, 1 }),
    [](const ::testing::TestParamInfo<OnCircleCase>& info) {
        // The returned string becomes part of the test's name, so it has to be unique in the suite
        // and made of letters and digits.
        return std::string(info.param.name);
    });

// Three points, the middle one off the line from the centre to the text:
// moved to make the last leg horizontal or vertical, except outside.
struct StraightenCase {
    const char* name;
    WORD mode;
    CPoint3D middle, end;
    CPoint3D expected; // the middle point afterwards
    // The index depends on the layout. Leader keeps the point at 8, leader and line at 9 because 8
    // holds the rim point, and outside at 2.
    int at;            // where the layout keeps it
};

void PrintTo(const StraightenCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimRadialStraightenTest : public DimRadialTest,
                                public ::testing::WithParamInterface<StraightenCase> { };

// Only the middle point varies in role here: the first point picks the circle, the end is the text
// point, and the test checks where the middle one finishes.
TEST_P(DimRadialStraightenTest, MovesTheMiddlePoint)
{
    const StraightenCase& c = GetParam();
    std::vector<CPoint3D> points { CPoint3D(10, 0, 0), c.middle, c.end };
    ASSERT_EQ(Layout(kDimDiameterCommand, c.mode, points), 1);
    ExpectAt(points[std::size_t(c.at)], c.expected.x, c.expected.y, c.name);
}

// A leg from (20, 5) to (40, 6) spans 20 in x and 1 in y, so it counts as flat and the middle
// point takes the end's y. From (5, 20) to (6, 40) it is steep and takes the end's x. The line
// from the centre to (40, 6) passes x 20 at y 3, so a middle point at 3.04 is close enough to
// stay.
INSTANTIATE_TEST_SUITE_P(Legs, DimRadialStraightenTest,
    ::testing::Values(StraightenCase { "FlatLegBecomesHorizontal", kLeader, CPoint3D(20, 5, 0),
                          CPoint3D(40, 6, 0), CPoint3D(20, 6, 0), 8 },
        StraightenCase { "SteepLegBecomesVertical", kLeader, CPoint3D(5, 20, 0), CPoint3D(6, 40, 0),
            CPoint3D(6, 20, 0), 8 },
        StraightenCase { "LeaderAndLineToo", kLeaderAndLine, CPoint3D(20, 5, 0),
            CPoint3D(40, 6, 0), CPoint3D(20, 6, 0), 9 },
        StraightenCase { "CloseToTheLineStays", kLeader, CPoint3D(20, 3.04, 0),
            CPoint3D(40, 6, 0), CPoint3D(20, 3.04, 0), 8 },
        StraightenCase { "OutsideKeepsIt", kOutside, CPoint3D(20, 5, 0), CPoint3D(40, 6, 0),
            CPoint3D(20, 5, 0), 2 }),
    [](const ::testing::TestParamInfo<StraightenCase>& info) {
        return std::string(info.param.name);
    });

struct SegmentCase {
    const char* name;
    double x1, y1, x2, y2, px, py;
    // In these cases 2 means at an end, 1 on the segment, 0 beside it, -1 outside its box and -27
    // too short to tell.
    int result;
    double distance; // -1: not written
};

void PrintTo(const SegmentCase& c, std::ostream* os)
{
    *os << c.name;
}

// Needs no document or view, because the function under test is static and works on plain numbers.
class DimPointOnSegmentTest : public ::testing::TestWithParam<SegmentCase> { };

TEST_P(DimPointOnSegmentTest, TellsWhereThePointLies)
{
    const SegmentCase& c = GetParam();
    // Starts at -1 so that a call which leaves the distance unwritten can be told from one that
    // writes 0.
    double distance = -1.0;
    EXPECT_EQ(CKdDim::TestPointOnSegment(c.x1, c.y1, c.x2, c.y2, c.px, c.py, &distance), c.result);
    EXPECT_NEAR(distance, c.distance, 1e-9);
}

// The distance is taken along one axis, not at right angles. On the flat line x 4 gives y 2, so y
// 1.5 is 0.5 away; on the steep line y 4 gives x 2, so x 1.5 is 0.5 away. At an end the distance
// is reported as 0, although the point is 0.0005 off. Outside the box it is set to 100000.
INSTANTIATE_TEST_SUITE_P(Points, DimPointOnSegmentTest,
    ::testing::Values(SegmentCase { "AtTheFirstEnd", 0, 0, 10, 0, 0.0005, 0, 2, 0 },
        SegmentCase { "OutsideTheBox", 0, 0, 10, 10, 11, 5, -1, 100000.0 },
        SegmentCase { "OnAFlatLine", 0, 0, 10, 5, 4, 2, 1, 0 },
        SegmentCase { "BelowAFlatLine", 0, 0, 10, 5, 4, 1.5, 0, 0.5 },
        SegmentCase { "BesideASteepLine", 0, 0, 5, 10, 1.5, 4, 0, 0.5 },
        SegmentCase { "TooShortToTell", 0, 0, 0.0005, 0.0005, 0.0015, 0.0002, -27, -1 }),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

// ---- Sub-modes that are none of the four ----

TEST_F(DimRadialTest, AnUnsetSubModeLaysOutAsTheCommandRemembers)
{
    // The sub-mode 10589 is none of the four, so the remembered type decides. Outside is easy to
    // recognise, because its first point lies beyond the far rim.
    app->SetDimDiameterType(short(kOutside));
    const int id = Create(kDimDiameterCommand, 10589, { CPoint3D(6, 8, 0), CPoint3D(30, 40, 0) });
    CEntity* made = doc.GetEntity(id);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetTypeCode(), 76);
    // The buffer is sized from the entity's own point count before the points are fetched into it.
    std::vector<CPoint3D> stored(std::size_t(made->GetPointCount()));
    CDrawEntity record(&doc);
    doc.GetEntityData(id, &record, stored.data(), nullptr, nullptr);
    ASSERT_EQ(stored.size(), 12u);
    ExpectAt(stored[0], -9.6, -12.8, "outside arrow start");

    // Nothing remembered either: leader and line.
    app->SetDimRadiusType(0);
    std::vector<CPoint3D> points { CPoint3D(6, 8, 0), CPoint3D(30, 40, 0) };
    ASSERT_EQ(Layout(kDimRadiusCommand, 0, points), 1);
    ExpectAt(points[6], 0, 0, "line from the centre");
    ExpectAt(points[7], 6, 8, "to the arc");
}

// ---- Stored dimensions ----

TEST_F(DimRadialTest, AStaticRadiusMakesOnlyPlainPieces)
{
    // While this is on, the pieces go into the document directly and no entity of type 76 is
    // stored. It is switched off again right after the creation.
    app->SetStaticDimension(1);
    const int first = Create(
        kDimRadiusCommand, kLeaderAndLine, { CPoint3D(10, 0, 0), CPoint3D(20, 5, 0), CPoint3D(40, 6, 0) });
    app->SetStaticDimension(0);
    std::map<int, int> made;
    for (const int type : TypesFrom(first))
        ++made[type];
    // Uses count, because operator[] would insert a key for 76 and upset the size check at the
    // end.
    EXPECT_EQ(made.count(76), 0u);
    EXPECT_EQ(made[24], 1) << "one arrowhead, at the arc";
    EXPECT_EQ(made[1], 2) << "the radius line and the leader";
    EXPECT_EQ(made[3], 1);
    // Together with the three counts above, this rules out pieces of a further type.
    EXPECT_EQ(made.size(), 3u);
}

TEST_F(DimRadialTest, StoredDiameterExplodesAndFollowsItsMeasuredPair)
{
    const int id = Create(kDimDiameterCommand, kLeaderAndLine, { CPoint3D(6, 8, 0), CPoint3D(30, 40, 0) });
    ASSERT_EQ(doc.GetEntity(id)->GetTypeCode(), 76);
    EXPECT_EQ(doc.GetEntity(id)->GetPointCount(), 12);
    const std::vector<int> pieces = Explode();
    // The order matters: two arrowheads, the line, and the text last. The label is therefore found
    // at the newest id.
    EXPECT_EQ(pieces, (std::vector<int> { 24, 24, 1, 3 }));
    auto* label = dynamic_cast<CDrawEntity*>(doc.GetEntity(doc.GetNextEntityID() - 1));
    // Nine bytes are compared: two for the sign, six for "20.000" and one for the \x14 that ends
    // the value.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->GetText().GetString()).substr(0, 9),
        "\xC3\x98"
        "20.000\x14");

    // Moved apart, the measured pair shows the new distance.
    CDrawEntity* stored = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
    std::vector<CPoint3D> points(12);
    CDrawEntity record(&doc);
    doc.GetEntityData(id, &record, points.data(), nullptr, nullptr);
    // Points 4 and 5 are the measured pair. Setting them 25 apart while the circle keeps its
    // diameter of 20 shows that the text comes from the stored points and not from the circle.
    points[5] = CPoint3D(points[4].x + 25, points[4].y, 0);
    CKdDim engine(&doc, &view, stored->GetText().GetString(), stored);
    // With this set and no device context, the draw call makes entities, and the label can be read
    // from the document.
    engine.m_bEmit = 1;
    ASSERT_EQ(engine.DrawDiameterRadius(nullptr, points.data(), 12), 1);
    label = dynamic_cast<CDrawEntity*>(doc.GetEntity(doc.GetNextEntityID() - 1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->GetText().GetString()).substr(0, 9),
        "\xC3\x98"
        "25.000\x14");
}

// ---- Rebuilt after a point moved ----

class DimRadialMoveTest : public DimRadialTest {
protected:
    // A stored dimension of the circle, made in `mode` with the text point
    // (30, 40) beyond the rim point (6, 8).
    void Store(WORD command, WORD mode, int location = 0)
    {
        // The location is set for both commands before the creation, because the layout reads it
        // then. An orientation has to be set by the test before it calls Store.
        app->SetDimRaTextLocation(location);
        app->SetDimDiTextLocation(location);
        id = Create(command, mode, { CPoint3D(6, 8, 0), CPoint3D(30, 40, 0) });
        stored = PointsOf(id);
        style = dynamic_cast<CDrawEntity*>(doc.GetEntity(id))->GetText().GetString();
    }
    // Each call starts from a copy of the points read in Store, so the result of one move is not
    // the input of the next. `from` is matched by coordinates and should be taken from a stored
    // point.
    int Move(const CPoint3D& from, const CPoint3D& to, std::vector<CPoint3D>* points)
    {
        auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
        CKdDim engine(&doc, &view, style.c_str(), entity);
        *points = stored;
        points->resize(stored.size() + 10);
        // Goes in as the number of stored points and comes back as the number after the rebuild.
        // The buffer is then cut to it, which drops the spare slots.
        int count = int(stored.size());
        CString written;
        const int done = engine.RegenerateDiameterRadius(
            nullptr, points->data(), from.x, from.y, to, FALSE, &count, written);
        points->resize(std::size_t(count));
        return done;
    }
    // The distance between points 4 and 5 is the radius for a radius dimension and the full
    // diameter for a diameter one.
    static double Measured(const std::vector<CPoint3D>& p)
    {
        return std::hypot(p[5].x - p[4].x, p[5].y - p[4].y);
    }

    int id = 0;
    std::vector<CPoint3D> stored;
    std::string style;
};

// Radius outside: the arrowhead point (6, 8) moved out by 5 to (9, 12):
// radius 15, and the text point (numpy: (9, 12) * 55 / 15) keeps the
// straight leader's 40.
TEST_F(DimRadialMoveTest, RadiusOutsideArrowheadMovedOut)
{
    Store(kDimRadiusCommand, kOutside);
    ASSERT_EQ(stored.size(), 12u);
    std::vector<CPoint3D> points;
    ASSERT_EQ(Move(CPoint3D(6, 8, 0), CPoint3D(9, 12, 0), &points), 1);
    ASSERT_EQ(points.size(), 12u);
    EXPECT_NEAR(Measured(points), 15.0, 1e-9);
    // In the outside layout of a radius, index 8 is the rim end of the leader and 9 its text end,
    // so the two are sqrt(24² + 32²) = 40 apart.
    ExpectAt(points[8], 9, 12, "arrowhead point");
    ExpectAt(points[9], 33, 44, "text point");
}

// Radius leader: the centre moved to (3, 4) on the way to the rim point:
// the rim point stays, the radius becomes 5.
TEST_F(DimRadialMoveTest, RadiusLeaderCentreMoved)
{
    Store(kDimRadiusCommand, kLeader);
    std::vector<CPoint3D> points;
    ASSERT_EQ(Move(CPoint3D(0, 0, 0), CPoint3D(3, 4, 0), &points), 1);
    EXPECT_NEAR(Measured(points), 5.0, 1e-9);
    // In the leader layout, index 3 holds the arrowhead point and 4 the centre, which is also one
    // end of the measured pair.
    ExpectAt(points[3], 6, 8, "the arrowhead point stays");
    ExpectAt(points[4], 3, 4, "the new centre");
}

// Diameter outside: the far end of the dimension line moved by (2, 0)
// moves the text point by (-2, 0).
TEST_F(DimRadialMoveTest, DiameterOutsideFarEndMovesTheTextTheOtherWay)
{
    Store(kDimDiameterCommand, kOutside);
    std::vector<CPoint3D> points;
    // The far end goes from x -9.6 to -7.6, so the text point goes from 30 to 28. The measured
    // diameter stays 20, as the last check shows.
    ASSERT_EQ(Move(stored[0], CPoint3D(stored[0].x + 2, stored[0].y, 0), &points), 1);
    ExpectAt(points[2], 28, 40, "text point");
    EXPECT_NEAR(Measured(points), 20.0, 1e-9);
}

// Perpendicular text above: the stored leg already runs one text height
// on; rebuilt, it is not lengthened again (numpy: the text point (9, 12)
// * (15 + 42) / 15, the stored leader being 40 + 2 long).
TEST_F(DimRadialMoveTest, ARebuiltLegIsNotLengthenedTwice)
{
    // Must come before Store: the leg is lengthened when the dimension is made, and that depends
    // on the orientation as well as on the location.
    app->SetDimRaTextOrientation(1);
    Store(kDimRadiusCommand, kOutside, 1);
    // The text point (30, 40) is 50 from the centre; one text height of 2 more along (0.6, 0.8)
    // gives (31.2, 41.6).
    ExpectAt(stored[9], 31.2, 41.6, "made one height on");
    std::vector<CPoint3D> points;
    ASSERT_EQ(Move(CPoint3D(6, 8, 0), CPoint3D(9, 12, 0), &points), 1);
    // The text point is at 15 + 42 = 57 along the ray. Lengthened a second time it would be at 59,
    // which is (35.4, 47.2).
    ExpectAt(points[9], 34.2, 45.6, "kept, not lengthened again");
}

TEST_F(DimRadialMoveTest, TextPointsAndTextInsideTheCircleAreRefused)
{
    Store(kDimDiameterCommand, kOutside);
    std::vector<CPoint3D> points;
    EXPECT_EQ(Move(stored[10], CPoint3D(50, 50, 0), &points), 0);
    // (3, 0) is 3 from the centre, inside the radius of 10, where the outside layout has no room
    // for its leader.
    EXPECT_EQ(Move(stored[2], CPoint3D(3, 0, 0), &points), 0) << "text point inside";
    EXPECT_EQ(Move(stored[2], stored[2], &points), 0) << "no movement";
    // Every Move refills `points`, so this and the loop check what the last refusal left: the same
    // count and the same coordinates.
    ASSERT_EQ(points.size(), stored.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        ExpectAt(points[i], stored[i].x, stored[i].y, ("point " + std::to_string(i)).c_str());
}

// Long leaders: every stored point is read, however many (the command
// gives up to 200; a file may hold more).
TEST_F(DimRadialTest, LongLeadersDrawAndExplodeWhole)
{
    // One rim point and 199 leader points make 200. The leader zigzags between y 0 and 3, so no
    // two neighbouring legs lie on one line.
    std::vector<CPoint3D> in { CPoint3D(10, 0, 0) };
    for (int i = 0; i < 199; ++i)
        in.emplace_back(20.0 + i, i % 2 == 0 ? 0.0 : 3.0, 0.0);
    const int id = Create(kDimDiameterCommand, kLeaderAndLine, in);
    CEntity* made = doc.GetEntity(id);
    ASSERT_NE(made, nullptr);
    // The layout adds ten points to the 200 given.
    ASSERT_EQ(made->GetPointCount(), 210);

    text_test::Canvas canvas(400, 100);
    std::vector<CPoint3D> stored(210);
    CDrawEntity record(&doc);
    doc.GetEntityData(id, &record, stored.data(), nullptr, nullptr);
    auto* entity = dynamic_cast<CDrawEntity*>(made);
    {
        CKdDim engine(&doc, &view, entity->GetText().GetString(), entity);
        // Drawing gets a copy, because the call takes a writable pointer and `stored` is still
        // needed to build the larger dimension.
        std::vector<CPoint3D> work = stored;
        EXPECT_EQ(engine.DrawDiameterRadius(&canvas.dc, work.data(), 210), 1);
    }
    EXPECT_GT(canvas.Ink(), 0);

    // A file's dimension with a leader of 4,990 points.
    std::vector<CPoint3D> big(5000);
    // The first eight points, 0 to 7, come before the leader and are taken over unchanged.
    for (int i = 0; i < 8; ++i)
        big[std::size_t(i)] = stored[std::size_t(i)];
    // Indexes 8 to 4997 form the leader, which is 4,990 points. With the eight before it and the
    // two text points after it, the total is 5000.
    for (int i = 8; i < 4998; ++i)
        big[std::size_t(i)] = CPoint3D(20 + i * 0.01, i % 2 == 0 ? 0.0 : 3.0, 0);
    // The last two points of a dimension place its text, whatever the leader's length, so 208 and
    // 209 move to 4998 and 4999.
    big[4998] = stored[208];
    big[4999] = stored[209];
    const std::string style = entity->GetText().GetString();
    doc.AddEntity(76, big.data(), 5000, style.c_str());

    const int first = doc.GetNextEntityID();
    ExplodeToPrimitives(std::string { char(76) }.c_str(), 0, &doc);
    std::vector<int> leaders;
    for (int piece = first; piece < doc.GetNextEntityID(); ++piece)
        if (CEntity* e = doc.GetEntity(piece); e && e->GetTypeCode() == kLineType)
            leaders.push_back(int(e->GetPointCount()));
    // Both stored dimensions are exploded, each into one line entity with its whole leader: 210 -
    // 10 = 200 and 5000 - 10 = 4990. A buffer of fixed size would show up here as a smaller count.
    EXPECT_EQ(leaders, (std::vector<int> { 200, 4990 }));
}

} // namespace
