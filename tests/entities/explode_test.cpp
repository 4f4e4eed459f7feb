// Explode to primitives: curves replaced by journaled lines, the selection and
// layer filters, arrows rebuilt as plain pieces, and kinds left alone.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/explode_primitives.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The type list of Vector Convert.
const std::string kVectorConvert { char(16), char(4), char(11), char(12), char(2), char(7), char(5),
    char(3), char(22), char(17), char(43), char(91), char(6) };

class Explode : public ::testing::Test {
protected:
    // Reads the next id before adding, because the tests take that as the id the document gives
    // the new entity.
    int Add(int type, std::vector<CPoint3D> points)
    {
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        return id;
    }
    // The second and third points are the same, so the arc starts and ends at (40, 0, 0) and goes
    // all the way round the origin.
    int AddCircle() { return Add(kCircleArcType, { { 0, 0, 0 }, { 40, 0, 0 }, { 40, 0, 0 } }); }

    // Declared before the document so that it is constructed first and destroyed last.
    TestAppContext settings;
    CKrdDoc doc;
};

} // namespace

TEST_F(Explode, SelectedCircleBecomesOneJournaledLineWithItsAttributes)
{
    // The circle is made on layer 3 and exploded while layer 4 is current, so the layer check
    // below can tell an inherited layer from the current one.
    doc.SetCurrentLayer(3);
    const int circle = AddCircle();
    const int unselected = AddCircle();
    doc.SetEntityColor(circle, RGB(1, 2, 3));
    doc.SetEntityLineType(circle, -3);
    doc.SetEntityLineScale(circle, 4.0);
    doc.SetEntityLineThickness(circle, 2.0);
    // Only this circle gets flag 1, which is what the selected-only run picks by; the second
    // circle is otherwise eligible and has to survive.
    doc.SetEntityFlags(circle, 1);
    doc.SetCurrentLayer(4);

    // The id the first new entity will take. A next id of before + 1 afterwards means exactly one
    // entity was made, and it can be fetched as before.
    const int before = doc.GetNextEntityID();
    ExplodeToPrimitives(kVectorConvert.c_str(), kExplodeSelectedOnly, &doc);
    ASSERT_EQ(doc.GetNextEntityID(), before + 1);

    CEntity* line = doc.GetEntity(before);
    EXPECT_EQ(line->GetTypeCode(), kLineType);
    EXPECT_EQ(line->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(line->GetLineType(), -3);
    EXPECT_FLOAT_EQ(line->GetLineScale(), 4.0f);
    EXPECT_FLOAT_EQ(line->GetLineThickness(), 2.0f);
    EXPECT_EQ(line->GetLayer(), 4); // the current layer
    // The whole circle in 18 steps a half turn, closed.
    EXPECT_EQ(line->GetPointCount(), 37);
    // The journal tells the two apart: the new line has state 2, the erased circle state 1.
    EXPECT_EQ(line->GetJournalState(), 2);
    EXPECT_TRUE(doc.GetEntity(circle)->IsErased());
    EXPECT_EQ(doc.GetEntity(circle)->GetJournalState(), 1);
    const std::vector<int>& journal = doc.GetChangedEntityIDs();
    // Stops the test on a shorter journal, since size() - 2 is unsigned and would wrap round. Only
    // the last two entries are compared: the circle first, then its replacement.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[journal.size() - 2], circle);
    EXPECT_EQ(journal.back(), before);
    EXPECT_FALSE(doc.GetEntity(unselected)->IsErased());
}

TEST_F(Explode, HiddenLayersOnlyWithTheirFlag)
{
    doc.SetCurrentLayer(9);
    const int circle = AddCircle();
    // Clears only bit 2 of the layer's flags and keeps the others; this is what hides layer 9.
    doc.SetLayerFlags(9, BYTE(doc.GetLayerFlags(9) & ~2));
    // One value serves all three runs, as the first two must add nothing.
    const int before = doc.GetNextEntityID();
    ExplodeToPrimitives(kVectorConvert.c_str(), 0, &doc);
    EXPECT_EQ(doc.GetNextEntityID(), before);
    EXPECT_FALSE(doc.GetEntity(circle)->IsErased());

    // Layers not marked 0x10 are passed over with flag 2.
    ExplodeToPrimitives(kVectorConvert.c_str(), kExplodeHiddenLayers | kExplodeMarkedLayers, &doc);
    EXPECT_EQ(doc.GetNextEntityID(), before);
    // The same layer without the marked-layers filter: now the circle is replaced, which shows
    // that the filter alone held it back in the run before.
    ExplodeToPrimitives(kVectorConvert.c_str(), kExplodeHiddenLayers, &doc);
    EXPECT_EQ(doc.GetNextEntityID(), before + 1);
    EXPECT_TRUE(doc.GetEntity(circle)->IsErased());
}

TEST_F(Explode, KindsTheTableDoesNotNameAndGroupsStay)
{
    const int text = Add(kTextType, { { 0, 0, 0 }, { 10, 0, 0 } });
    const int line = Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 } });
    const int star = Add(kStarType, { { 0, 0, 0 }, { 10, 0, 0 }, { 5, 5, 0 }, { 0, 0, 0 } });
    CDrawEntity params(&doc);
    params.SetTypeCode(BYTE(kGroupTypeCode));
    const int group = doc.AddGroup(&params, nullptr)->GetID();
    // The line, star and group codes are appended so that these kinds are asked for outright and
    // still have to stay.
    const std::string list = kVectorConvert + char(kLineType) + char(kStarType)
        + char(kGroupTypeCode) + char(kFirstDimensionType);
    const int before = doc.GetNextEntityID();
    ExplodeToPrimitives(list.c_str(), 0, &doc);
    EXPECT_EQ(doc.GetNextEntityID(), before);
    for (int id : { text, line, star, group })
        EXPECT_FALSE(doc.GetEntity(id)->IsErased()) << id;
    // Making the entities leaves no journal entry either, so an empty journal shows that the run
    // changed nothing.
    EXPECT_TRUE(doc.GetChangedEntityIDs().empty());
}

// A hatch is rebuilt as the line of its outline, without its angle point,
// in its colour.
TEST_F(Explode, HatchIsRebuiltAsTheLineOfItsOutline)
{
    // The first four points close the outline and the fifth, (1, 0, 0), is the angle point, so
    // five points go in and four are expected back.
    const int hatch
        = Add(kHatchType, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 0, 0 }, { 1, 0, 0 } });
    doc.SetEntityColor(hatch, RGB(1, 2, 3));
    doc.SetEntityText("WIN_CROSS", hatch);
    const int before = doc.GetNextEntityID();
    // The temporary string lives until the end of the full statement, so its c_str() stays valid
    // throughout the call.
    ExplodeToPrimitives(std::string { char(kHatchType) }.c_str(), 0, &doc);
    ASSERT_EQ(doc.GetNextEntityID(), before + 1);
    CEntity* line = doc.GetEntity(before);
    EXPECT_EQ(line->GetTypeCode(), kLineType);
    EXPECT_EQ(line->GetColor(), RGB(1, 2, 3));
    // Has to stop the test on a mismatch, because the array filled next holds exactly four points.
    ASSERT_EQ(line->GetPointCount(), 4);
    CPoint3D points[4];
    line->GetPoints(points, 4, 0);
    EXPECT_EQ(points[2].x, 10.0);
    EXPECT_EQ(points[3].x, 0.0);
    EXPECT_EQ(points[3].y, 0.0);
}

TEST_F(Explode, SketchGoesThroughConversionToLines)
{
    const int sketch
        = Add(kSketchType, { { 0, 0, 0 }, { 10, 5, 0 }, { 20, 0, 0 }, { 30, 8, 0 }, { 40, 0, 0 } });
    const int before = doc.GetNextEntityID();
    ExplodeToPrimitives(std::string { char(kSketchType) }.c_str(), 0, &doc);
    // The five sketch points give a single line entity, not one for each segment.
    EXPECT_EQ(doc.GetNextEntityID(), before + 1);
    EXPECT_TRUE(doc.GetEntity(sketch)->IsErased());
    EXPECT_EQ(doc.GetEntity(before)->GetTypeCode(), kLineType);
}

TEST_F(Explode, ArrowIsRebuiltBesideItselfInItsColourAndGroupKey)
{
    // The pieces go to the document the exploding view shows.
    TestViewPort view;
    view.document = &doc;
    doc.AddView(&view);
    // The shaft, then two points 10 apart that size the open head (style 1).
    const int arrow = Add(kLineType, { { 0, 0, 0 }, { 100, 0, 0 }, { 0, 0, 0 }, { 10, 0, 0 } });
    // The entity is added as a line with four points and only then turned into an arrow; the line
    // type set next is the arrow's head style.
    doc.SetEntityType(arrow, BYTE(kArrowType));
    doc.SetEntityLineType(arrow, 1);
    doc.SetEntityColor(arrow, RGB(9, 8, 7));
    doc.SetEntityGroupKey(arrow, 12);
    // Settings the pieces must not pick up: they are expected with line type 0 and thickness 0,
    // not -2 and 3.
    settings.lineType = -2;
    settings.lineThickness = 3.0f;

    const int before = doc.GetNextEntityID();
    ExplodeToPrimitives(std::string { char(kArrowType) }.c_str(), 0, &doc);
    // The number of pieces is left open beyond two, and the loop below checks every id handed out
    // since before.
    ASSERT_GE(doc.GetNextEntityID(), before + 2);
    // Unlike the circle and the sketch, the arrow is not erased; its pieces are added next to it.
    EXPECT_FALSE(doc.GetEntity(arrow)->IsErased());
    for (int id = before; id < doc.GetNextEntityID(); ++id) {
        CEntity* piece = doc.GetEntity(id);
        EXPECT_EQ(piece->GetColor(), RGB(9, 8, 7)) << id;
        EXPECT_EQ(piece->GetGroupKey(), 12) << id;
        EXPECT_EQ(piece->GetLineType(), 0) << id;
        EXPECT_FLOAT_EQ(piece->GetLineScale(), 1.0f) << id;
        EXPECT_FLOAT_EQ(piece->GetLineThickness(), 0.0f) << id;
    }
    // The view is local to this test and ends before the fixture's document, so the document must
    // let go of it here.
    doc.RemoveView(&view);
}
