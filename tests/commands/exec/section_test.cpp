// Section Cutoff and Section Delete on small drawings.
#include "../../support/command_app_context.h"

#include "commands/exec/krd_cmd_exec.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/frame_context.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr WORD kCutoff = 10312;
constexpr WORD kSectionDelete = 10313;

class SectionTest : public ::testing::Test {
protected:
    int AddLine(std::vector<CPoint3D> points, int type = kLineType)
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        return id;
    }
    // The visible top-level ids and their points.
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (const int id : doc.GetRootGroup()->GetMemberIDs()) {
            const CEntity* entity = doc.GetEntity(id);
            if (entity && !entity->IsErased())
                ids.push_back(id);
        }
        return ids;
    }
    std::vector<CPoint3D> Points(int id)
    {
        std::vector<CPoint3D> points(std::size_t(doc.GetEntityPointCount(id)));
        doc.GetEntityPoints(id, 0, int(points.size()), points.data());
        return points;
    }
    int Cut(WORD command, CPoint3D a, CPoint3D b)
    {
        const CPoint3D corners[] = { a, b };
        return CKrdCmdExec(&doc).SectionCutoff(command, corners, 2);
    }

    CommandAppContext app;
    CFrameContext frame;
    CKrdDoc doc;
};

void ExpectSegment(const std::vector<CPoint3D>& points, double x0, double y0, double x1, double y1)
{
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, x0, 1e-9);
    EXPECT_NEAR(points[0].y, y0, 1e-9);
    EXPECT_NEAR(points[1].x, x1, 1e-9);
    EXPECT_NEAR(points[1].y, y1, 1e-9);
}

TEST_F(SectionTest, ALineThroughTheBoxGivesThreePieces)
{
    const int through = AddLine({ { 0, 5, 0 }, { 20, 5, 0 } });
    const int outside = AddLine({ { 0, 30, 0 }, { 20, 30, 0 } });
    const int inside = AddLine({ { 7, 2, 0 }, { 12, 8, 0 } });
    const int first = doc.GetNextEntityID();

    EXPECT_EQ(Cut(kCutoff, { 15, 10, 0 }, { 5, 0, 0 }), 1);
    EXPECT_EQ(doc.GetEntity(through), nullptr);
    const std::vector<int> ids = Ids();
    // The objects not cut keep their ids; the pieces follow in order.
    ASSERT_EQ(ids, (std::vector<int> { outside, inside, first, first + 1, first + 2 }));
    ExpectSegment(Points(first), 0, 5, 5, 5);
    ExpectSegment(Points(first + 1), 5, 5, 15, 5);
    ExpectSegment(Points(first + 2), 15, 5, 20, 5);
    EXPECT_EQ(doc.GetEntityType(first + 1), kLineType);
}

TEST_F(SectionTest, SectionDeleteRemovesTheMiddlePieceAndWhatIsInside)
{
    AddLine({ { 0, 5, 0 }, { 20, 5, 0 } });
    const int outside = AddLine({ { 0, 30, 0 }, { 20, 30, 0 } });
    AddLine({ { 7, 2, 0 }, { 12, 8, 0 } });
    const int first = doc.GetNextEntityID();

    EXPECT_EQ(Cut(kSectionDelete, { 5, 0, 0 }, { 15, 10, 0 }), 1);
    ASSERT_EQ(Ids(), (std::vector<int> { outside, first, first + 2 }));
    EXPECT_EQ(doc.GetEntity(first + 1), nullptr);
    ExpectSegment(Points(first), 0, 5, 5, 5);
    ExpectSegment(Points(first + 2), 15, 5, 20, 5);
}

TEST_F(SectionTest, CrossingsOfPolylinesAndSidesGiveTheirPieces)
{
    // A polyline that enters the box once: two pieces meeting on the side.
    const int enters = AddLine({ { 0, 5, 0 }, { 8, 5, 0 }, { 8, 8, 0 } });
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kCutoff, { 5, 0, 0 }, { 15, 10, 0 }), 1);
    EXPECT_EQ(doc.GetEntity(enters), nullptr);
    ASSERT_EQ(Ids(), (std::vector<int> { first, first + 1 }));
    ExpectSegment(Points(first), 0, 5, 5, 5);
    const std::vector<CPoint3D> rest = Points(first + 1);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].x, 5.0);
    EXPECT_EQ(rest[2].y, 8.0);
}

TEST_F(SectionTest, ASegmentOnASideIsCutAtTheBoxCorners)
{
    const int onSide = AddLine({ { 0, 0, 0 }, { 20, 0, 0 } });
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kCutoff, { 5, 0, 0 }, { 15, 10, 0 }), 1);
    EXPECT_EQ(doc.GetEntity(onSide), nullptr);
    ASSERT_EQ(Ids(), (std::vector<int> { first, first + 1, first + 2 }));
    ExpectSegment(Points(first), 0, 0, 5, 0);
    ExpectSegment(Points(first + 1), 5, 0, 15, 0);
    ExpectSegment(Points(first + 2), 15, 0, 20, 0);
}

TEST_F(SectionTest, AnArrowKeepsItsHeadOnThePieceAtTheTip)
{
    // Shaft from (0,5) to the tip (20,5), then the two head points.
    const int arrow = AddLine({ { 0, 5, 0 }, { 20, 5, 0 }, { 18, 6, 0 }, { 18, 4, 0 } });
    doc.SetEntityType(arrow, BYTE(kArrowType));
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Cut(kCutoff, { 5, 0, 0 }, { 15, 10, 0 }), 1);
    ASSERT_EQ(Ids(), (std::vector<int> { first, first + 1, first + 2 }));
    EXPECT_EQ(doc.GetEntityType(first), kLineType);
    EXPECT_EQ(doc.GetEntityLineType(first), 0);
    EXPECT_EQ(doc.GetEntityType(first + 2), kArrowType);
    const std::vector<CPoint3D> head = Points(first + 2);
    ASSERT_EQ(head.size(), 4u);
    EXPECT_EQ(head[1].x, 20.0);
    EXPECT_EQ(head[2].x, 18.0);
}

TEST_F(SectionTest, HiddenLayersAreNotCutButSectionDeleteStillDeletesInside)
{
    const int hidden = AddLine({ { 0, 5, 0 }, { 20, 5, 0 } });
    const int inside = AddLine({ { 7, 2, 0 }, { 12, 8, 0 } });
    doc.SetLayerFlags(doc.GetEntityLayer(hidden), 0);
    EXPECT_EQ(Cut(kSectionDelete, { 5, 0, 0 }, { 15, 10, 0 }), 1);
    EXPECT_NE(doc.GetEntity(hidden), nullptr);
    EXPECT_EQ(doc.GetEntity(inside), nullptr);
}

TEST_F(SectionTest, FewerThanTwoPointsChangeNothing)
{
    const int line = AddLine({ { 0, 5, 0 }, { 20, 5, 0 } });
    const CPoint3D one[] = { { 5, 0, 0 } };
    EXPECT_EQ(CKrdCmdExec(&doc).SectionCutoff(kCutoff, one, 1), 0);
    EXPECT_EQ(Ids(), std::vector<int> { line });
}

TEST_F(SectionTest, CrossingsCloserThanHalfAScreenUnitCountAsOne)
{
    std::vector<CPoint3D> list;
    CKrdCmdExec exec(&doc);
    exec.InsertByDistance(list, 0, 0, 5, 0, 0.5);
    exec.InsertByDistance(list, 0, 0, 2, 0, 0.5);
    exec.InsertByDistance(list, 0, 0, 5.3, 0, 0.5);
    exec.InsertByDistance(list, 0, 0, 9, 0, 0.5);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].x, 2.0);
    EXPECT_EQ(list[1].x, 5.0);
    EXPECT_EQ(list[2].x, 9.0);
}

} // namespace
