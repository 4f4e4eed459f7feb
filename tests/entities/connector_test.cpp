// A stored connector between two boxes: it follows a box that a command
// changes within the same undo step, lets go of a box it was moved away
// from, and keeps its attachments through the drawing's archive.
#include "archive_bytes.h"
#include "document/krd_doc.h"
#include "entities/connector.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "test_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kSomeChange = 10170;
constexpr double kHeadSize = 2.0;

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(
        static_cast<std::size_t>(std::max<int>(entity.GetPointCount(), 0)));
    if (!points.empty())
        entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

void ExpectPoints(const CEntity& entity, const std::vector<std::pair<double, double>>& expected)
{
    const std::vector<CPoint3D> points = PointsOf(entity);
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, expected[i].first, 1e-9) << "point " << i;
        EXPECT_NEAR(points[i].y, expected[i].second, 1e-9) << "point " << i;
    }
}

class ConnectorTest : public ::testing::Test {
protected:
    // A closed outline round the box; its id.
    static int AddBox(CKrdDoc& doc, double x0, double y0, double x1, double y1)
    {
        CPoint3D corners[5]
            = { { x0, y0, 0 }, { x1, y0, 0 }, { x1, y1, 0 }, { x0, y1, 0 }, { x0, y0, 0 } };
        EXPECT_EQ(doc.AddEntity(kLineType, corners, 5, ""), 1);
        return doc.GetNextEntityID() - 1;
    }
    // The connector as the Connector command leaves it: routed from the
    // start on one side to the end on another, the two arrowhead points
    // after the route, attached to the objects at its ends.
    static CConnector* AddConnector(
        CKrdDoc& doc, int startId, ConnectorAttach start, int endId, ConnectorAttach end)
    {
        CConnector made(&doc);
        made.m_pStartEntity = doc.GetEntity(startId);
        made.m_pEndEntity = doc.GetEntity(endId);
        made.m_attachStart = start;
        made.m_attachEnd = end;
        made.m_ptStart = CPoint3D(start.x, start.y, 0);
        made.m_ptEnd = CPoint3D(end.x, end.y, 0);
        CPoint3D route[8];
        const int n = made.RoutePath(route);
        route[n] = route[n - 1];
        route[n + 1] = route[n - 1];
        route[n + 1].x += kHeadSize;
        auto* stored = new CConnector(&doc);
        stored->SetTypeCode(BYTE(kConnectorType));
        stored->SetArrowheadSize(kHeadSize);
        stored->ReplacePoints(route, n + 2);
        stored->SetPointCount(short(n + 2));
        const int id = doc.GetNextEntityID();
        stored->SetID(id);
        EXPECT_TRUE(doc.RegisterEntity(id, stored));
        doc.GetRootGroup()->AddMember(id);
        stored->SetOwnerID(0);
        stored->RecalcExtents(1, 0);
        stored->AttachEnds(made);
        return stored;
    }
    static void MoveBy(CKrdDoc& doc, int id, double dx, double dy)
    {
        CEntity* entity = doc.GetEntity(id);
        std::vector<CPoint3D> points = PointsOf(*entity);
        for (CPoint3D& p : points)
            p.x += dx, p.y += dy;
        entity->ReplacePoints(points.data(), int(points.size()));
        entity->RecalcExtents(1, 0);
    }
    // Each command starts with an empty journal.
    static void NewJournal(CKrdDoc& doc) { doc.SetJournalAside(); }
    // A command's change of the entity: saved for undo, moved, recorded.
    static void MoveInAStep(CKrdDoc& doc, int id, double dx, double dy)
    {
        NewJournal(doc);
        doc.SaveEntityForUndo(id);
        MoveBy(doc, id, dx, dy);
        doc.RecordUndoStep(doc.GetChangedEntityIDs(), kSomeChange);
    }

    void SetUp() override
    {
        doc.SetDrawingUnit(1.0);
        left = AddBox(doc, 0, 0, 10, 10);
        right = AddBox(doc, 40, 20, 50, 30);
        connector
            = AddConnector(doc, left, { kSideRight, 10, 5 }, right, { kSideLeft, 40, 25 })->GetID();
    }
    CConnector* Connector() const { return dynamic_cast<CConnector*>(doc.GetEntity(connector)); }

    CKrdDoc doc;
    int left = 0;
    int right = 0;
    int connector = 0;
};

TEST_F(ConnectorTest, FollowsTheBoxACommandMovesInTheSameUndoStep)
{
    ExpectPoints(*Connector(), { { 10, 5 }, { 40, 25 }, { 40, 25 }, { 42, 25 } });
    const std::size_t steps = doc.GetUndoSteps().size();
    MoveInAStep(doc, right, 0, -30);

    // Straight from the right side of the one into the left side of the
    // other where it stands now.
    ExpectPoints(*Connector(), { { 10, 5 }, { 40, -5 }, { 40, -5 }, { 42, -5 } });
    ASSERT_EQ(doc.GetUndoSteps().size(), steps + 1);
    const CUndoStep& step = doc.GetUndoSteps().back();
    const CUndoRecord* kept = nullptr;
    for (const CUndoRecord& record : step)
        if (record.secondId == connector)
            kept = &record;
    ASSERT_NE(kept, nullptr) << "the connector's change is in the box's step";
    // What Undo puts back is the connector as it was, still attached.
    const auto* before = dynamic_cast<const CConnector*>(doc.GetEntity(kept->firstId));
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(before->IsErased());
    EXPECT_EQ(before->m_linkEnd.entityId, right);
    ExpectPoints(*before, { { 10, 5 }, { 40, 25 }, { 40, 25 }, { 42, 25 } });
}

TEST_F(ConnectorTest, GoesAroundABoxInItsWayWhenItFollows)
{
    // A third box between the two once the right one moves below it.
    AddBox(doc, 20, -40, 30, -30);
    MoveInAStep(doc, right, 0, -60);
    // Right side to left side, the end lower: the step detour.
    ExpectPoints(
        *Connector(), { { 10, 5 }, { 14, 5 }, { 14, -35 }, { 40, -35 }, { 40, -35 }, { 42, -35 } });
}

// The route of a connector from the right side of the box at (0, 0) to the
// left side of the one at (40, 20), with one more object about.
struct ObstacleCase {
    const char* name;
    BYTE type;
    CPoint3D low, high;
    int count;
};

void PrintTo(const ObstacleCase& c, std::ostream* os)
{
    *os << c.name;
}

class RouteAround : public ConnectorTest, public ::testing::WithParamInterface<ObstacleCase> { };

TEST_P(RouteAround, DetoursOnlyForAnObjectInTheEndsBox)
{
    const ObstacleCase& c = GetParam();
    CPoint3D corners[5]
        = { c.low, { c.high.x, c.low.y, 0 }, c.high, { c.low.x, c.high.y, 0 }, c.low };
    ASSERT_EQ(doc.AddEntity(c.type, corners, 5, ""), 1);
    CConnector made(&doc);
    made.m_attachStart = { kSideRight, 10, 5 };
    made.m_attachEnd = { kSideLeft, 40, 25 };
    made.m_ptStart = CPoint3D(10, 5, 0);
    made.m_ptEnd = CPoint3D(40, 25, 0);
    CPoint3D route[6];
    EXPECT_EQ(made.RoutePath(route), c.count);
}

INSTANTIATE_TEST_SUITE_P(Objects, RouteAround,
    ::testing::Values(
        ObstacleCase { "far_away_straight", BYTE(kLineType), { 100, 100, 0 }, { 110, 110, 0 }, 2 },
        // Below the line from (10, 5) to (40, 25), yet inside the two ends' box.
        ObstacleCase {
            "beside_the_line_in_the_box", BYTE(kLineType), { 30, 6, 0 }, { 38, 12, 0 }, 4 },
        ObstacleCase { "across_the_line", BYTE(kLineType), { 20, 0, 0 }, { 30, 30, 0 }, 4 },
        ObstacleCase {
            "a_connector_never_in_the_way", BYTE(kConnectorType), { 20, 0, 0 }, { 30, 30, 0 }, 2 },
        ObstacleCase { "touching_the_box_after_the_shrink", BYTE(kLineType), { 39, 24.5, 0 },
            { 45, 40, 0 }, 4 },
        ObstacleCase { "clear_of_the_box_after_the_shrink", BYTE(kLineType), { 39, 24.6, 0 },
            { 45, 40, 0 }, 2 }),
    [](const ::testing::TestParamInfo<ObstacleCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(ConnectorTest, AScaledBoxKeepsTheEndAtItsPlaceAlongTheSide)
{
    // The end sits halfway up the left side; the box grows twice as high
    // about its bottom.
    NewJournal(doc);
    doc.SaveEntityForUndo(right);
    CEntity* box = doc.GetEntity(right);
    std::vector<CPoint3D> points = PointsOf(*box);
    for (CPoint3D& p : points)
        p.y = 20 + (p.y - 20) * 2;
    box->ReplacePoints(points.data(), int(points.size()));
    box->RecalcExtents(1, 0);
    doc.RecordUndoStep(doc.GetChangedEntityIDs(), kSomeChange);
    const std::vector<CPoint3D> route = PointsOf(*Connector());
    ASSERT_FALSE(route.empty());
    EXPECT_NEAR(route[route.size() - 3].x, 40, 1e-9);
    EXPECT_NEAR(route[route.size() - 3].y, 30, 1e-9);
}

TEST_F(ConnectorTest, StaysWhereItIsWhenNothingAttachedChanges)
{
    const int other = AddBox(doc, 100, 100, 110, 110);
    const std::size_t entities = doc.GetRootGroup()->GetMemberIDs().size();
    MoveInAStep(doc, other, 5, 5);
    ExpectPoints(*Connector(), { { 10, 5 }, { 40, 25 }, { 40, 25 }, { 42, 25 } });
    EXPECT_EQ(doc.GetUndoSteps().back().size(), 2u) << "the box and its saved copy only";
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs().size(), entities + 1) << "one saved copy";
}

// The connector itself changed by a command: moved away it lets go of
// both boxes, which no longer carry it along; recoloured it keeps them.
TEST_F(ConnectorTest, LetsGoOnlyOfTheBoxesItWasMovedAwayFrom)
{
    MoveInAStep(doc, connector, 0, 100);
    EXPECT_FALSE(Connector()->IsAttached());
    MoveInAStep(doc, right, 0, -30);
    ExpectPoints(*Connector(), { { 10, 105 }, { 40, 125 }, { 40, 125 }, { 42, 125 } });
}

TEST_F(ConnectorTest, KeepsItsBoxesWhenOnlyItsColourChanges)
{
    NewJournal(doc);
    doc.SaveEntityForUndo(connector);
    Connector()->SetColor(RGB(0, 0, 255));
    doc.RecordUndoStep(doc.GetChangedEntityIDs(), kSomeChange);
    EXPECT_EQ(Connector()->m_linkStart.entityId, left);
    EXPECT_EQ(Connector()->m_linkEnd.entityId, right);
    MoveInAStep(doc, right, 0, -30);
    ExpectPoints(*Connector(), { { 10, 5 }, { 40, -5 }, { 40, -5 }, { 42, -5 } });
    bool inTheMove = false;
    for (const CUndoRecord& record : doc.GetUndoSteps().back())
        inTheMove = inTheMove || record.secondId == connector;
    EXPECT_TRUE(inTheMove) << "the move's step puts the connector back too";
}

TEST_F(ConnectorTest, FollowsAGroupThatHoldsItsBox)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    doc.GetRootGroup()->RemoveChildID(right);
    group->AddChildID(right);
    doc.GetEntity(right)->SetOwnerID(group->GetID());
    NewJournal(doc);
    doc.SaveEntityForUndo(group->GetID());
    MoveBy(doc, right, 0, -30);
    group->RecalcExtents(1, 0);
    doc.RecordUndoStep(doc.GetChangedEntityIDs(), kSomeChange);
    ExpectPoints(*Connector(), { { 10, 5 }, { 40, -5 }, { 40, -5 }, { 42, -5 } });
}

// Written and read into a drawing that already holds two entities: the
// boxes take other ids, and the connector is attached to them there.
TEST_F(ConnectorTest, ComesBackAttachedFromTheArchive)
{
    Connector()->SetReferencePoint(CPoint3D(1, 2, 3));
    CKrdDoc read;
    read.SetDrawingUnit(1.0);
    AddBox(read, 200, 200, 210, 210);
    AddBox(read, 300, 300, 310, 310);
    ReadDrawing(read, WriteDrawing(doc));
    ASSERT_EQ(read.GetRootGroup()->GetMemberIDs().size(), 5u);
    const int readLeft = read.GetRootGroup()->GetMemberIDs()[2];
    const int readRight = read.GetRootGroup()->GetMemberIDs()[3];
    auto* copy = dynamic_cast<CConnector*>(read.GetEntity(read.GetRootGroup()->GetMemberIDs()[4]));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTypeCode(), kConnectorType);
    EXPECT_EQ(copy->GetArrowheadSize(), kHeadSize);
    EXPECT_EQ(copy->GetReferencePoint().z, 3.0);
    ExpectPoints(*copy, { { 10, 5 }, { 40, 25 }, { 40, 25 }, { 42, 25 } });
    EXPECT_EQ(copy->m_linkStart.entityId, readLeft);
    EXPECT_EQ(copy->m_linkEnd.entityId, readRight);
    EXPECT_EQ(copy->m_attachStart.side, kSideRight);
    EXPECT_EQ(copy->m_attachEnd.side, kSideLeft);
    EXPECT_DOUBLE_EQ(copy->m_linkEnd.along, 0.5);

    MoveInAStep(read, readRight, 0, -30);
    ExpectPoints(*copy, { { 10, 5 }, { 40, -5 }, { 40, -5 }, { 42, -5 } });
}

// A record with a side that names none and a place that is no number, as a
// damaged or foreign file may hold: read as the top side and the middle.
TEST_F(ConnectorTest, ReadsAnAttachmentThatMakesNoSenseAsOneThatDoes)
{
    Connector()->m_attachStart.side = 77;
    Connector()->m_linkStart.along = std::nan("");
    Connector()->m_linkEnd.along = 12.0;
    CKrdDoc read;
    read.SetDrawingUnit(1.0);
    ReadDrawing(read, WriteDrawing(doc));
    auto* copy = dynamic_cast<CConnector*>(read.GetEntity(3));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_attachStart.side, kSideTop);
    EXPECT_EQ(copy->m_linkStart.along, 0.5);
    EXPECT_EQ(copy->m_linkEnd.along, 1.0);
    MoveInAStep(read, left, 0, 10);
    const std::vector<CPoint3D> route = PointsOf(*copy);
    ASSERT_FALSE(route.empty());
    EXPECT_DOUBLE_EQ(route.front().x, 5.0) << "the middle of the top side";
    EXPECT_DOUBLE_EQ(route.front().y, 20.0);
}

TEST_F(ConnectorTest, ReadWithoutItsBoxesItHasFreeEnds)
{
    doc.GetEntity(left)->SetErased(TRUE);
    doc.GetEntity(right)->SetErased(TRUE);
    CKrdDoc read;
    read.SetDrawingUnit(1.0);
    // Entities under the ids the boxes had.
    for (int i = 0; i < 3; ++i)
        AddBox(read, 200, 200 + 20 * i, 210, 210 + 20 * i);
    ReadDrawing(read, WriteDrawing(doc));
    auto* copy = dynamic_cast<CConnector*>(read.GetEntity(4));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsAttached());
    MoveInAStep(read, left, 0, 50);
    MoveInAStep(read, right, 0, 50);
    ExpectPoints(*copy, { { 10, 5 }, { 40, 25 }, { 40, 25 }, { 42, 25 } });
}

TEST(DimensionObject, ComesBackWholeFromTheArchive)
{
    CKrdDoc doc;
    auto* dimension = new CDimension(&doc);
    dimension->SetTypeCode(BYTE(kDimensionType));
    dimension->SetArrowheadSize(0.75);
    dimension->SetReferencePoint(CPoint3D(4, 5, 6));
    const CPoint3D points[4] = { { 0, 0, 0 }, { 30, 0, 0 }, { 30, 0, 0 }, { 31, 0, 0 } };
    dimension->ReplacePoints(points, 4);
    dimension->SetPointCount(4);
    dimension->SetID(doc.GetNextEntityID());
    ASSERT_TRUE(doc.RegisterEntity(dimension->GetID(), dimension));
    doc.GetRootGroup()->AddMember(dimension->GetID());
    CPoint3D after[2] = { { 1, 1, 0 }, { 2, 2, 0 } };
    ASSERT_EQ(doc.AddEntity(kLineType, after, 2, "after"), 1);

    CKrdDoc read;
    ReadDrawing(read, WriteDrawing(doc));
    auto* copy = dynamic_cast<CDimension*>(read.GetEntity(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetArrowheadSize(), 0.75);
    EXPECT_EQ(copy->GetReferencePoint().y, 5.0);
    ExpectPoints(*copy, { { 0, 0 }, { 30, 0 }, { 30, 0 }, { 31, 0 } });
    const CEntity* line = read.GetEntity(2);
    ASSERT_NE(line, nullptr);
    ExpectPoints(*line, { { 1, 1 }, { 2, 2 } });
}

} // namespace
