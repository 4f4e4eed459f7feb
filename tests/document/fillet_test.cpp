// Fillet, Chamfer and Round off on small drawings. The expected centres and
// tangent points were worked out with numpy (the circle of the radius
// touching both entities on the picked sides) and are recorded here.
#include "doc_test_support.h"

#include "../support/test_app_context.h"

#include "document/krd_doc.h"
#include "document/krd_fillet.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr WORD kChamfer = 10324;
constexpr WORD kFillet = 10325;
constexpr WORD kRoundLine = 10629;
constexpr WORD kRoundCorners = 10630;
constexpr double kPi = 3.14159265358979323846;

struct Shown {
    int id;
    int type;
    std::vector<CPoint3D> points;
};

class FilletTest : public ::testing::Test {
protected:
    int Add(int type, std::vector<CPoint3D> points)
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        return id;
    }
    // An arc about `c` of radius r from angle a0 to a1 (degrees, counter-
    // clockwise).
    int Arc(CPoint3D c, double r, double a0, double a1)
    {
        const auto at = [&](double a) {
            return CPoint3D(
                c.x + r * std::cos(a * kPi / 180), c.y + r * std::sin(a * kPi / 180), 0);
        };
        return Add(kCircleArcType, { c, at(a0), at(a1), at((a0 + a1) / 2) });
    }
    std::vector<Shown> Drawing()
    {
        std::vector<Shown> shown;
        for (const int id : WalkIds(doc, 0, false)) {
            std::vector<CPoint3D> points(std::size_t(doc.GetEntityPointCount(id)));
            doc.GetEntityPoints(id, 0, int(points.size()), points.data());
            shown.push_back({ id, doc.GetEntityType(id), points });
        }
        return shown;
    }
    int Corner(WORD command, CPoint3D p1, CPoint3D p2, double distance)
    {
        const CPoint3D points[] = { p1, p2 };
        return CKrdFillet(&doc).FilletCorner(command, points, 2, distance);
    }
    int Round(WORD command, CPoint3D p, double radius)
    {
        return CKrdFillet(&doc).RoundOff(command, &p, 1, radius);
    }
    int Count(int type)
    {
        int n = 0;
        for (const Shown& s : Drawing())
            n += s.type == type;
        return n;
    }

    TestAppContext app;
    CKrdDoc doc;
};

void ExpectPoint(const CPoint3D& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9) << "y " << p.y;
    EXPECT_NEAR(p.y, y, 1e-9) << "x " << p.x;
}

void ExpectLine(const Shown& s, double x0, double y0, double x1, double y1)
{
    EXPECT_EQ(s.type, kLineType);
    ASSERT_EQ(s.points.size(), 2u);
    ExpectPoint(s.points[0], x0, y0);
    ExpectPoint(s.points[1], x1, y1);
}

// An arc: its centre, start and end (counter-clockwise from start to end).
void ExpectArc(const Shown& s, CPoint3D c, CPoint3D from, CPoint3D to)
{
    EXPECT_EQ(s.type, kCircleArcType);
    ASSERT_GE(s.points.size(), 3u);
    ExpectPoint(s.points[0], c.x, c.y);
    ExpectPoint(s.points[1], from.x, from.y);
    ExpectPoint(s.points[2], to.x, to.y);
}

TEST_F(FilletTest, AnLIsRoundedBetweenTheTangentPoints)
{
    const int a = Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 } });
    const int b = Add(kLineType, { { 10, 0, 0 }, { 10, 10, 0 } });
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(Corner(kFillet, { 5, 0, 0 }, { 10, 5, 0 }, 2.0), 1);
    EXPECT_TRUE(doc.GetEntity(a)->IsErased());
    EXPECT_TRUE(doc.GetEntity(b)->IsErased());
    const std::vector<Shown> shown = Drawing();
    ASSERT_EQ(shown.size(), 3u);
    // The second line's rest, the arc, the first line's rest, in that order.
    EXPECT_EQ(shown[0].id, first);
    ExpectLine(shown[0], 10, 10, 10, 2);
    // Tangent points 2 from the corner; the arc runs counter-clockwise the
    // short way (a quarter turn from 270 to 360 degrees about (8, 2)).
    ExpectArc(shown[1], { 8, 2, 0 }, { 8, 0, 0 }, { 10, 2, 0 });
    ExpectLine(shown[2], 8, 0, 0, 0);
}

TEST_F(FilletTest, EveryAddedEntityTakesTheFirstPicksAttributes)
{
    const int b = Add(kLineType, { { 10, 0, 0 }, { 10, 10, 0 } });
    const int a = Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 } });
    doc.SetEntityColor(b, 0x123456);
    doc.SetEntityLayer(b, 3);
    // The first pick is on the newer line: its attributes win.
    doc.SetEntityColor(a, 0x00FF00);
    doc.SetEntityLineThickness(a, 1.5);
    doc.SetEntityLineScale(a, 2.5);
    doc.SetEntityGroupKey(a, 7);
    doc.SetEntityLayer(a, 5);
    doc.SetEntityLineType(a, 3);
    app.SetLeaveOriginalLines(1);
    ASSERT_EQ(Corner(kFillet, { 5, 0, 0 }, { 10, 5, 0 }, 2.0), 1);
    const std::vector<Shown> shown = Drawing();
    ASSERT_EQ(shown.size(), 5u);
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(doc.GetEntityColor(s.id), 0x00FF00u);
        EXPECT_EQ(doc.GetEntityLineThickness(s.id), 1.5);
        EXPECT_EQ(doc.GetEntityLineScale(s.id), 2.5);
        EXPECT_EQ(doc.GetEntityGroupKey(s.id), 7);
        EXPECT_EQ(doc.GetEntityLayer(s.id), 5);
        EXPECT_EQ(doc.GetEntityLineType(s.id), 3);
    }
}

struct CornerCase {
    const char* name;
    WORD command;
    std::vector<CPoint3D> first, second;
    CPoint3D pick1, pick2;
    double distance;
    int leave;
    // The lines and arcs expected after the corner, in order; an arc is
    // {centre, start, end}.
    std::vector<std::pair<int, std::vector<CPoint3D>>> expected;
};

void PrintTo(const CornerCase& c, std::ostream* os)
{
    *os << c.name;
}

class FilletCorners : public FilletTest, public ::testing::WithParamInterface<CornerCase> { };

TEST_P(FilletCorners, GiveTheRecordedEntities)
{
    const CornerCase& c = GetParam();
    const int first = c.first.size() == 4 ? Add(kCircleArcType, c.first) : Add(kLineType, c.first);
    const int second
        = c.second.size() == 4 ? Add(kCircleArcType, c.second) : Add(kLineType, c.second);
    app.SetLeaveOriginalLines(c.leave);
    ASSERT_EQ(Corner(c.command, c.pick1, c.pick2, c.distance), 1);
    EXPECT_TRUE(doc.GetEntity(first)->IsErased());
    EXPECT_TRUE(doc.GetEntity(second)->IsErased());
    const std::vector<Shown> shown = Drawing();
    ASSERT_EQ(shown.size(), c.expected.size());
    for (std::size_t k = 0; k < shown.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& [type, points] = c.expected[k];
        if (type == kLineType)
            ExpectLine(shown[k], points[0].x, points[0].y, points[1].x, points[1].y);
        else
            ExpectArc(shown[k], points[0], points[1], points[2]);
    }
}

CPoint3D Polar(CPoint3D c, double r, double degrees)
{
    return CPoint3D(
        c.x + r * std::cos(degrees * kPi / 180), c.y + r * std::sin(degrees * kPi / 180), 0);
}

std::vector<CPoint3D> ArcPoints(CPoint3D c, double r, double a0, double a1)
{
    return { c, Polar(c, r, a0), Polar(c, r, a1), Polar(c, r, (a0 + a1) / 2) };
}

const double kRoot3 = std::sqrt(3.0);

INSTANTIATE_TEST_SUITE_P(Corners, FilletCorners,
    ::testing::Values(
        // Lines that stop short of the corner are extended; nothing is left
        // of them to keep.
        CornerCase { "ShortLinesExtended", kFillet, { { 0, 0, 0 }, { 6, 0, 0 } },
            { { 10, 3, 0 }, { 10, 10, 0 } }, { 3, 0, 0 }, { 10, 7, 0 }, 2.0, 1,
            { { kLineType, { { 10, 10, 0 }, { 10, 2, 0 } } },
                { kCircleArcType, { { 8, 2, 0 }, { 8, 0, 0 }, { 10, 2, 0 } } },
                { kLineType, { { 8, 0, 0 }, { 0, 0, 0 } } } } },
        // Crossing lines keep their picked sides; the cut-off parts stay.
        CornerCase { "CrossingLinesLeaveOriginals", kFillet, { { 0, 0, 0 }, { 20, 0, 0 } },
            { { 10, -10, 0 }, { 10, 10, 0 } }, { 5, 0, 0 }, { 10, 5, 0 }, 2.0, 1,
            { { kLineType, { { 10, 10, 0 }, { 10, 2, 0 } } },
                { kLineType, { { 10, 2, 0 }, { 10, -10, 0 } } },
                { kCircleArcType, { { 8, 2, 0 }, { 8, 0, 0 }, { 10, 2, 0 } } },
                { kLineType, { { 8, 0, 0 }, { 0, 0, 0 } } },
                { kLineType, { { 8, 0, 0 }, { 20, 0, 0 } } } } },
        CornerCase { "CrossingLinesCut", kFillet, { { 0, 0, 0 }, { 20, 0, 0 } },
            { { 10, -10, 0 }, { 10, 10, 0 } }, { 5, 0, 0 }, { 10, 5, 0 }, 2.0, 0,
            { { kLineType, { { 10, 10, 0 }, { 10, 2, 0 } } },
                { kCircleArcType, { { 8, 2, 0 }, { 8, 0, 0 }, { 10, 2, 0 } } },
                { kLineType, { { 8, 0, 0 }, { 0, 0, 0 } } } } },
        // Both lines end d from the corner, joined from the second's end to
        // the first's.
        CornerCase { "ChamferAtDepth3", kChamfer, { { 0, 0, 0 }, { 10, 0, 0 } },
            { { 10, 0, 0 }, { 10, 10, 0 } }, { 5, 0, 0 }, { 10, 5, 0 }, 3.0, 0,
            { { kLineType, { { 10, 10, 0 }, { 10, 3, 0 } } },
                { kLineType, { { 10, 3, 0 }, { 7, 0, 0 } } },
                { kLineType, { { 7, 0, 0 }, { 0, 0, 0 } } } } },
        // The arc about (10, 3) of radius 5 from 270 to 360 degrees crosses
        // the line y = 0 at (14, 0): the fillet circle of radius 1 touches
        // the line at (10 + 2 sqrt 3, 0) and the arc at (14.330127, 0.5).
        CornerCase { "ArcAndLine", kFillet, ArcPoints({ 10, 3, 0 }, 5, 270, 360),
            { { 0, 0, 0 }, { 20, 0, 0 } }, Polar({ 10, 3, 0 }, 5, 345), { 12, 0, 0 }, 1.0, 0,
            { { kLineType, { { 0, 0, 0 }, { 10 + 2 * kRoot3, 0, 0 } } },
                { kCircleArcType,
                    { { 10 + 2 * kRoot3, 1, 0 }, { 10 + 2 * kRoot3, 0, 0 },
                        { 10 + 2.5 * kRoot3, 0.5, 0 } } },
                { kCircleArcType,
                    { { 10, 3, 0 }, { 10 + 2.5 * kRoot3, 0.5, 0 }, { 15, 3, 0 } } } } },
        // Arcs of radius 5 about (0, 0) and (8, 0) meet at (4, 3); the
        // fillet of radius 1 about (4, sqrt 20) touches them at
        // (10/3, 3.7267799625) and (14/3, 3.7267799625).
        CornerCase { "TwoArcs", kFillet, ArcPoints({ 0, 0, 0 }, 5, 0, 90),
            ArcPoints({ 8, 0, 0 }, 5, 90, 180), Polar({ 0, 0, 0 }, 5, 60),
            Polar({ 8, 0, 0 }, 5, 120), 1.0, 0,
            { { kCircleArcType, { { 8, 0, 0 }, { 8, 5, 0 }, { 14.0 / 3, 3.7267799625, 0 } } },
                { kCircleArcType,
                    { { 4, std::sqrt(20.0), 0 }, { 10.0 / 3, 3.7267799625, 0 },
                        { 14.0 / 3, 3.7267799625, 0 } } },
                { kCircleArcType,
                    { { 0, 0, 0 }, { 10.0 / 3, 3.7267799625, 0 }, { 0, 5, 0 } } } } }),
    [](const ::testing::TestParamInfo<CornerCase>& info) { return std::string(info.param.name); });

TEST_F(FilletTest, TwoSegmentsOfOnePolylineAreCutOutAndRounded)
{
    const int line = Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 20, 10, 0 } });
    ASSERT_EQ(Corner(kFillet, { 5, 0, 0 }, { 10, 5, 0 }, 2.0), 1);
    EXPECT_TRUE(doc.GetEntity(line)->IsErased());
    const std::vector<Shown> shown = Drawing();
    ASSERT_EQ(shown.size(), 4u);
    // The rest of the polyline stays as a line of its own.
    ASSERT_EQ(shown[0].points.size(), 2u);
    ExpectLine(shown[0], 10, 10, 20, 10);
    ExpectLine(shown[1], 10, 10, 10, 2);
    ExpectArc(shown[2], { 8, 2, 0 }, { 8, 0, 0 }, { 10, 2, 0 });
    ExpectLine(shown[3], 8, 0, 0, 0);
}

struct RefusalCase {
    const char* name;
    WORD command;
    std::vector<std::vector<CPoint3D>> lines;
    int planeAt; // index of the line that is a plane entity, or -1
    CPoint3D pick1, pick2;
    double distance;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class FilletRefusals : public FilletTest, public ::testing::WithParamInterface<RefusalCase> { };

// Refused corners return 0 and leave every entity as it was.
TEST_P(FilletRefusals, LeaveTheDrawingUnchanged)
{
    const RefusalCase& c = GetParam();
    for (std::size_t k = 0; k < c.lines.size(); ++k)
        Add(int(k) == c.planeAt ? kPlaneType : kLineType, c.lines[k]);
    const std::vector<Shown> before = Drawing();
    ASSERT_EQ(before.size(), c.lines.size());
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(Corner(c.command, c.pick1, c.pick2, c.distance), 0);
    const std::vector<Shown> after = Drawing();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < after.size(); ++k) {
        EXPECT_EQ(after[k].id, before[k].id);
        ASSERT_EQ(after[k].points.size(), before[k].points.size());
        for (std::size_t i = 0; i < after[k].points.size(); ++i)
            ExpectPoint(after[k].points[i], before[k].points[i].x, before[k].points[i].y);
    }
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

const std::vector<CPoint3D> kBottom { { 0, 0, 0 }, { 10, 0, 0 } };
const std::vector<CPoint3D> kRight { { 10, 0, 0 }, { 10, 10, 0 } };

INSTANTIATE_TEST_SUITE_P(Refused, FilletRefusals,
    ::testing::Values(
        RefusalCase { "ParallelLines", kFillet, { kBottom, { { 0, 5, 0 }, { 10, 5, 0 } } }, -1,
            { 5, 0, 0 }, { 5, 5, 0 }, 2.0 },
        RefusalCase {
            "RadiusZero", kFillet, { kBottom, kRight }, -1, { 5, 0, 0 }, { 10, 5, 0 }, 0.0 },
        RefusalCase {
            "ChamferDepthZero", kChamfer, { kBottom, kRight }, -1, { 5, 0, 0 }, { 10, 5, 0 }, 0.0 },
        RefusalCase { "NothingAtTheFirstPoint", kFillet, { kBottom, kRight }, -1, { 5, 50, 0 },
            { 10, 5, 0 }, 2.0 },
        RefusalCase { "NothingAtTheSecondPoint", kFillet, { kBottom, kRight }, -1, { 5, 0, 0 },
            { 50, 5, 0 }, 2.0 },
        // A plane entity nearer the second point than the line.
        RefusalCase { "PlaneAtTheSecondPoint", kFillet,
            { kBottom, kRight, { { 11, 4, 0 }, { 11, 6, 0 }, { 12, 6, 0 }, { 11, 4, 0 } } }, 2,
            { 5, 0, 0 }, { 11, 5, 0 }, 2.0 },
        // The same polyline segment picked twice.
        RefusalCase { "OneSegmentTwice", kFillet, { { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } } },
            -1, { 3, 0, 0 }, { 6, 0, 0 }, 2.0 }),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Round off line rounds n - 2 corners of an open line and n - 1 of a closed
// one; a line of two points is accepted unchanged.
struct RoundLineCase {
    const char* name;
    std::vector<CPoint3D> line;
    int arcs;
    int lines;
};

void PrintTo(const RoundLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundOffLine : public FilletTest, public ::testing::WithParamInterface<RoundLineCase> { };

TEST_P(RoundOffLine, RoundsEveryCorner)
{
    const RoundLineCase& c = GetParam();
    const int line = Add(kLineType, c.line);
    EXPECT_EQ(Round(kRoundLine, { 5, 0.5, 0 }, 1.0), 1);
    EXPECT_EQ(Count(kCircleArcType), c.arcs);
    EXPECT_EQ(Count(kLineType), c.lines);
    if (c.arcs == 0) {
        EXPECT_FALSE(doc.GetEntity(line)->IsErased());
        return;
    }
    // Each arc is tangent to the segments on both sides: its end points lie
    // on the original corner's segments, 1 from the corner.
    double length = 0.0;
    for (const Shown& s : Drawing())
        if (s.type == kLineType)
            length += std::hypot(s.points[1].x - s.points[0].x, s.points[1].y - s.points[0].y);
    double original = 0.0;
    for (std::size_t k = 1; k < c.line.size(); ++k)
        original += std::hypot(c.line[k].x - c.line[k - 1].x, c.line[k].y - c.line[k - 1].y);
    // A right-angle corner of radius 1 takes 2 off the straight length.
    EXPECT_NEAR(length, original - 2.0 * c.arcs, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Lines, RoundOffLine,
    ::testing::Values(RoundLineCase { "TwoPoints", { { 0, 0, 0 }, { 10, 0, 0 } }, 0, 1 },
        RoundLineCase { "ThreePoints", { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } }, 1, 2 },
        RoundLineCase { "FivePointsOpen",
            { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 20, 10, 0 }, { 20, 20, 0 } }, 3, 4 },
        RoundLineCase { "ClosedSquare",
            { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } }, 4, 4 }),
    [](const ::testing::TestParamInfo<RoundLineCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(FilletTest, RoundOffCornersAtAFreeEndMeetingALine)
{
    Add(kLineType, kBottom);
    Add(kLineType, kRight);
    ASSERT_EQ(Round(kRoundCorners, { 9, 0.2, 0 }, 2.0), 1);
    const std::vector<Shown> shown = Drawing();
    ASSERT_EQ(shown.size(), 3u);
    ExpectLine(shown[0], 10, 10, 10, 2);
    ExpectArc(shown[1], { 8, 2, 0 }, { 8, 0, 0 }, { 10, 2, 0 });
    ExpectLine(shown[2], 8, 0, 0, 0);
}

TEST_F(FilletTest, RoundOffCornersRoundsTheNearerInnerCorner)
{
    Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 20, 10, 0 } });
    // On the middle segment, nearer its upper end (10, 10).
    ASSERT_EQ(Round(kRoundCorners, { 10.2, 8, 0 }, 2.0), 1);
    const std::vector<Shown> shown = Drawing();
    ASSERT_EQ(Count(kCircleArcType), 1);
    for (const Shown& s : shown)
        if (s.type == kCircleArcType)
            ExpectPoint(s.points[0], 12, 8);
}

TEST_F(FilletTest, RoundOffCornersClosesAClosedLineNearItsStart)
{
    Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } });
    ASSERT_EQ(Round(kRoundCorners, { 1, 0.2, 0 }, 2.0), 1);
    ASSERT_EQ(Count(kCircleArcType), 1);
    for (const Shown& s : Drawing())
        if (s.type == kCircleArcType)
            ExpectPoint(s.points[0], 2, 2);
}

TEST_F(FilletTest, SelectedObjectsOnlyPicksAndMeetsSelectedLines)
{
    // An unselected line lies nearer the point than the selected one.
    const int selected = Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } });
    const int other = Add(kLineType, { { 0, 0.8, 0 }, { 9.5, 0.8, 0 }, { 9.5, 10, 0 } });
    doc.SetEntityFlags(selected, 1);
    doc.RebuildSelection();
    app.SetSelectOnly(1);
    ASSERT_EQ(Round(kRoundCorners, { 9, 0.6, 0 }, 2.0), 1);
    EXPECT_TRUE(doc.GetEntity(selected)->IsErased());
    EXPECT_FALSE(doc.GetEntity(other)->IsErased());
}

TEST_F(FilletTest, SelectedEntitiesStayInTheDrawing)
{
    Add(kLineType, kBottom);
    Add(kLineType, kRight);
    const int bystander = Add(kLineType, { { 50, 50, 0 }, { 60, 60, 0 } });
    doc.SetEntityFlags(bystander, 1);
    doc.RebuildSelection();
    ASSERT_EQ(Corner(kFillet, { 5, 0, 0 }, { 10, 5, 0 }, 2.0), 1);
    EXPECT_FALSE(doc.GetEntity(bystander)->IsErased());
    EXPECT_EQ(Drawing().size(), 4u);
}

TEST_F(FilletTest, RoundOffCornersReportsARefusedCorner)
{
    // A straight corner has no fillet; nor has a radius of 0.
    const int straight = Add(kLineType, { { 0, 0, 0 }, { 5, 0, 0 }, { 10, 0, 0 } });
    EXPECT_EQ(Round(kRoundCorners, { 4, 0.2, 0 }, 2.0), 0);
    EXPECT_FALSE(doc.GetEntity(straight)->IsErased());
    const int bent = Add(kLineType, { { 0, 20, 0 }, { 10, 20, 0 }, { 10, 30, 0 } });
    EXPECT_EQ(Round(kRoundCorners, { 9, 20.2, 0 }, 0.0), 0);
    EXPECT_FALSE(doc.GetEntity(bent)->IsErased());
    EXPECT_EQ(Drawing().size(), 2u);
    // A two-point line with nothing meeting its end.
    Add(kLineType, { { 0, 50, 0 }, { 10, 50, 0 } });
    EXPECT_EQ(Round(kRoundCorners, { 9, 50.2, 0 }, 2.0), 0);
}

} // namespace
