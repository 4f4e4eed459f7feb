// Welding entities whose end points meet into one line, inside the running
// command's box and within 10 device units, and the bounding-box hint.
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/krd_chain.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts the no-match dialogs instead of showing them.
class CountingChain : public CKrdChain {
public:
    using CKrdChain::CKrdChain;
    int dialogs = 0;

protected:
    void ShowNoMatchDialog() override { ++dialogs; }
};

class Weld : public ::testing::Test {
protected:
    Weld()
    {
        // The running command's box; with no view, world and device units
        // coincide.
        doc.PushCommandRecord(10473, 0);
        const CPoint3D box[2] = { { -100, -100, 0 }, { 300, 300, 0 } };
        doc.SetCommandPoints(box, 2);
    }

    int Add(int type, std::vector<CPoint3D> points)
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        return id;
    }
    std::vector<CPoint3D> PointsOf(int id)
    {
        CEntity* entity = doc.GetEntity(id);
        std::vector<CPoint3D> points(static_cast<std::size_t>(entity->GetPointCount()));
        entity->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }

    TestAppContext settings;
    CKrdDoc doc;
    CountingChain chain { &doc };
};

void ExpectPoints(const std::vector<CPoint3D>& actual, const std::vector<CPoint3D>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_DOUBLE_EQ(actual[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(actual[i].y, expected[i].y) << i;
    }
}

} // namespace

TEST_F(Weld, TwoLinesMeetingWithinTenPixelsBecomeOne)
{
    const int a = Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } });
    const int b = Add(kLineType, { { 208, 50, 0 }, { 108, 9, 0 } });
    doc.SetEntityColor(b, RGB(4, 5, 6));
    doc.SetEntityGroupKey(b, 3);
    const int ids[] = { a, b };
    const int before = doc.GetNextEntityID();

    EXPECT_EQ(chain.Weld(ids, kWeldKeepMembers, 0), 1);
    ASSERT_EQ(doc.GetNextEntityID(), before + 1);
    // The second line joins reversed; the shared end is kept once.
    ExpectPoints(PointsOf(before), { { 0, 0, 0 }, { 100, 0, 0 }, { 208, 50, 0 } });
    CEntity* line = doc.GetEntity(before);
    EXPECT_EQ(line->GetTypeCode(), kLineType);
    EXPECT_EQ(line->GetColor(), RGB(4, 5, 6));
    EXPECT_EQ(line->GetGroupKey(), 3);
    EXPECT_EQ(line->GetJournalState(), 2);
    for (int id : { a, b }) {
        EXPECT_TRUE(doc.GetEntity(id)->IsErased()) << id;
        EXPECT_EQ(doc.GetEntity(id)->GetJournalState(), 1) << id;
        EXPECT_EQ(doc.GetEntityFlags(id), 0x81) << id;
    }
    EXPECT_EQ(chain.dialogs, 0);
}

TEST_F(Weld, EndsApartOrOutsideTheBoxAreNotJoined)
{
    // Eleven units apart in y.
    const int a = Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } });
    const int b = Add(kLineType, { { 100, 11, 0 }, { 150, 60, 0 } });
    // Touching, but the shared end lies outside the command's box.
    const int c = Add(kLineType, { { 0, 200, 0 }, { 400, 200, 0 } });
    const int d = Add(kLineType, { { 400, 200, 0 }, { 400, 250, 0 } });
    const int ids[] = { a, b, c, d };
    const int before = doc.GetNextEntityID();
    EXPECT_EQ(chain.Weld(ids, kWeldKeepMembers, 0), 1);
    EXPECT_EQ(doc.GetNextEntityID(), before);
    for (int id : ids) {
        EXPECT_FALSE(doc.GetEntity(id)->IsErased()) << id;
        EXPECT_EQ(doc.GetEntityFlags(id), 0) << id;
    }
}

TEST_F(Weld, LaterPassesPickUpWhatEarlierOnesLeft)
{
    const int a = Add(kLineType, { { 0, 0, 0 }, { 50, 0, 0 } });
    const int c = Add(kLineType, { { 100, 50, 0 }, { 100, 100, 0 } });
    const int b = Add(kLineType, { { 50, 0, 0 }, { 100, 50, 0 } });
    const std::vector<CPoint3D> expected { { 0, 0, 0 }, { 50, 0, 0 }, { 100, 50, 0 },
        { 100, 100, 0 } };

    // Grouping: A starts, B joins, the next scan joins C.
    const int candidates[] = { a, c, b };
    int before = doc.GetNextEntityID();
    EXPECT_EQ(chain.Weld(candidates, kWeldKeepMembers, 0), 1);
    ASSERT_EQ(doc.GetNextEntityID(), before + 1);
    ExpectPoints(PointsOf(before), expected);

    // Chaining a group in the order A, C, B: C waits for the second pass.
    const int a2 = Add(kLineType, { { 0, 0, 0 }, { 50, 0, 0 } });
    const int c2 = Add(kLineType, { { 100, 50, 0 }, { 100, 100, 0 } });
    const int b2 = Add(kLineType, { { 50, 0, 0 }, { 100, 50, 0 } });
    const int group[] = { a2, c2, b2 };
    before = doc.GetNextEntityID();
    EXPECT_EQ(chain.ChainEntities(group, 0, 0), 1);
    ExpectPoints(PointsOf(before), expected);
}

TEST_F(Weld, ArcJoinsThroughItsTessellatedEnd)
{
    // A quarter circle from (150, 0) to (0, 150), then a line from near its
    // end.
    const int arc = Add(kCircleArcType, { { 0, 0, 0 }, { 150, 0, 0 }, { 0, 150, 0 } });
    const int line = Add(kLineType, { { 3, 155, 0 }, { -50, 200, 0 } });
    const int ids[] = { arc, line };
    const int before = doc.GetNextEntityID();
    EXPECT_EQ(chain.Weld(ids, kWeldKeepMembers, 0), 1);
    ASSERT_EQ(doc.GetNextEntityID(), before + 1);
    const std::vector<CPoint3D> points = PointsOf(before);
    // 18 steps a half turn: the quarter in 10 points, then the line's far end.
    ASSERT_EQ(points.size(), 11u);
    EXPECT_NEAR(points[0].x, 150.0, 1e-9);
    EXPECT_NEAR(points[9].y, 150.0, 1e-9);
    EXPECT_DOUBLE_EQ(points[10].x, -50.0);
}

TEST_F(Weld, NothingToChainCreatesNothing)
{
    // One candidate alone.
    const int lone[] = { Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } }) };
    int before = doc.GetNextEntityID();
    EXPECT_EQ(chain.Weld(lone, kWeldKeepMembers, 0), 1);
    EXPECT_EQ(doc.GetNextEntityID(), before);

    // Short pieces all within reach of the first point collapse to one point:
    // their marks go, their erasure stays in the journal, no dialog.
    const int a = Add(kLineType, { { 0, 0, 0 }, { 2, 0, 0 } });
    const int b = Add(kLineType, { { 2, 0, 0 }, { 4, 0, 0 } });
    const int pieces[] = { a, b };
    before = doc.GetNextEntityID();
    EXPECT_EQ(chain.ChainEntities(pieces, 0, 0), 0);
    EXPECT_EQ(doc.GetNextEntityID(), before);
    for (int id : pieces) {
        EXPECT_EQ(doc.GetEntityFlags(id), 0) << id;
        EXPECT_EQ(doc.GetEntity(id)->GetJournalState(), 1) << id;
    }
    EXPECT_EQ(chain.dialogs, 0);

    // A point that picks nothing ends the weld.
    const CPoint3D far[] = { { 5000, 5000, 0 }, { 6000, 6000, 0 } };
    EXPECT_EQ(chain.Weld(far, kWeldKeepMembers, 0), 0);
    EXPECT_EQ(chain.Weld(std::span<const int>(), kWeldKeepMembers, 0), 0);
}

TEST_F(Weld, SelectionWeldTellsWhenNothingMeets)
{
    const int a = Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 } });
    const int b = Add(kLineType, { { 0, 100, 0 }, { 100, 100, 0 } });
    const int text = Add(kTextType, { { 100, 0, 0 }, { 120, 0, 0 } });
    for (int id : { a, b, text })
        doc.SetEntityFlags(id, 1);
    EXPECT_EQ(chain.Weld(std::span<const int>(), kWeldSelection | kWeldKeepMembers, 0), 1);
    EXPECT_EQ(chain.dialogs, 1);
    EXPECT_EQ(doc.GetEntityFlags(a), 1);

    // Joined, the selection becomes the new line with the members.
    doc.SetEntityFlags(b, 0);
    const int c = Add(kLineType, { { 100, 0, 0 }, { 100, 50, 0 } });
    doc.SetEntityFlags(c, 1);
    const int before = doc.GetNextEntityID();
    EXPECT_EQ(chain.Weld(std::span<const int>(), kWeldSelection | kWeldKeepMembers, 0), 1);
    EXPECT_EQ(chain.dialogs, 1);
    ASSERT_EQ(doc.GetNextEntityID(), before + 1);
    EXPECT_EQ(PointsOf(before).size(), 3u);
    EXPECT_FALSE(doc.GetEntity(text)->IsErased());
}

TEST(BoundingBox, CornersMarginAndStoredClassOnly)
{
    const CFBoundingBox empty;
    EXPECT_EQ(empty.GetMargin(), 1);
    EXPECT_EQ(empty.GetMin().x, 0.0);
    EXPECT_EQ(empty.GetMax().z, 0.0);
    const CFBoundingBox box({ 1, 2, 3 }, { 4, 5, 6 }, 7);
    EXPECT_EQ(box.GetMin().y, 2.0);
    EXPECT_EQ(box.GetMax().x, 4.0);
    EXPECT_EQ(box.GetMargin(), 7);

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<const CObject*>(&box);
        ar.Close();
    }
    const std::vector<BYTE> bytes = file.Detach();
    // The new-class tag, schema 0, the name and nothing after it.
    const std::string name = "CFBoundingBox";
    ASSERT_EQ(bytes.size(), 2 + 2 + 2 + name.size());
    EXPECT_EQ(std::string(bytes.end() - long(name.size()), bytes.end()), name);

    CMemFile in(bytes);
    CArchive load(&in, CArchive::load);
    CFBoundingBox* read = nullptr;
    load >> read;
    std::unique_ptr<CFBoundingBox> owned(read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetMargin(), 1);
}
