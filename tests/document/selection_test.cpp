// The selection flags and list, group keys, extents and the delete-marked
// pass.
#include "doc_test_support.h"

#include "document/krd_doc.h"
#include "entities/entity.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SelectionFlags, DeselectAllThenSelectPrevious)
{
    CKrdDoc doc;
    const int id = AddLine(doc, { { 0, 0, 0 }, { 1, 1, 0 } });
    doc.GetEntity(id)->Select(0);
    EXPECT_TRUE(doc.HasSelection());

    doc.DeselectAll(0);
    EXPECT_EQ(doc.GetEntityFlags(id), 0x42);
    EXPECT_EQ(doc.LockSelectionList()[0], 0);
    EXPECT_FALSE(doc.HasSelection());

    doc.SelectPrevious(&doc);
    EXPECT_EQ(doc.GetEntityFlags(id), 0x41);
    const int* block = doc.LockSelectionList();
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], id);
}

TEST(SelectionFlags, DeselectWithOtherModesClearsOnlyThoseBits)
{
    CKrdDoc doc;
    const int id = AddLine(doc, { { 0, 0, 0 } });
    doc.SetEntityFlags(id, 0x81 | 8);
    doc.DeselectAll(0x80);
    EXPECT_EQ(doc.GetEntityFlags(id), 0x09);
}

TEST(SelectionList, NeverStoresPastTwoHundredIds)
{
    CKrdDoc doc;
    std::vector<int> ids;
    for (int i = 0; i < 260; ++i) {
        ids.push_back(AddLine(doc, { { double(i), 0, 0 } }));
        doc.GetEntity(ids.back())->Select(0);
    }
    const int* block = doc.LockSelectionList();
    EXPECT_EQ(block[0], 260);
    EXPECT_EQ(block[200], ids[199]);
    EXPECT_EQ(doc.CountSelected(), 260);
    EXPECT_EQ(doc.GetNthSelectedId(260), ids[259] + 1);
    EXPECT_EQ(doc.GetNthSelectedId(261), 0);
    doc.RebuildSelection();
    EXPECT_EQ(block[0], 200);
    EXPECT_EQ(block[1], ids.back());
}

TEST(GroupKeys, AllocateLowestFreeKey)
{
    CKrdDoc doc;
    EXPECT_EQ(doc.AllocGroupKey(), 1);
    EXPECT_FALSE(doc.AnyGroupKeyUsed());
    for (WORD key = 1; key <= 8; ++key)
        doc.MarkGroupKeyUsed(key);
    EXPECT_EQ(doc.AllocGroupKey(), 9);
    EXPECT_TRUE(doc.AnyGroupKeyUsed());
    doc.FreeGroupKey(3, FALSE);
    EXPECT_EQ(doc.AllocGroupKey(), 3);
    for (int key = 1; key <= CKrdDoc::kGroupKeyCapacity; ++key)
        doc.MarkGroupKeyUsed(WORD(key));
    EXPECT_EQ(doc.AllocGroupKey(), 0);
    doc.MarkGroupKeyUsed(CKrdDoc::kGroupKeyCapacity + 1); // ignored
    doc.ClearGroupKeys();
    EXPECT_EQ(doc.AllocGroupKey(), 1);
}

TEST(GroupKeys, FreeingClearsTheEntitiesKeys)
{
    CKrdDoc doc;
    const int a = AddLine(doc, { { 0, 0, 0 } });
    const int b = AddLine(doc, { { 0, 0, 0 } });
    doc.SetEntityGroupKey(a, 4);
    doc.SetEntityGroupKey(b, 5);
    doc.MarkGroupKeyUsed(4);
    doc.FreeGroupKey(4, TRUE);
    EXPECT_EQ(doc.GetEntityGroupKey(a), 0);
    EXPECT_EQ(doc.GetEntityGroupKey(b), 5);
    EXPECT_FALSE(doc.AnyGroupKeyUsed());
}

TEST(Extents, DrawingAndSelectionBoxes)
{
    CKrdDoc doc;
    CPoint3D low, high;
    doc.GetDrawingExtents(&low, &high, FALSE, FALSE, TRUE);
    EXPECT_EQ(high.x, 0.01);
    doc.GetDrawingExtents(&low, &high, FALSE, TRUE, TRUE);
    EXPECT_EQ(high.x, 0.0);
    doc.GetDrawingBox(&low, &high);
    EXPECT_EQ(low.x, 1e30);
    EXPECT_EQ(high.x, -1e30);

    AddLine(doc, { { 3, 4, 0 } });
    doc.GetDrawingExtents(&low, &high, FALSE, FALSE, TRUE);
    EXPECT_EQ(low.x, 3.0);
    EXPECT_DOUBLE_EQ(high.x, 3.01);
    EXPECT_DOUBLE_EQ(high.y, 4.01);

    const int line = AddLine(doc, { { -2, 1, 0 }, { 8, 2, 0 } });
    doc.SetLayerFlags(1, 1); // hidden
    doc.GetDrawingExtents(&low, &high, FALSE, TRUE, FALSE);
    EXPECT_EQ(high.x, 0.0);
    doc.SetLayerFlags(1, 15);
    doc.GetEntity(line)->Select(0);
    doc.GetDrawingBox(&low, &high);
    EXPECT_EQ(low.x, -2.0);
    EXPECT_EQ(high.x, 8.0);
    doc.RecalcSelectionBox();
    CPoint3D centre;
    doc.GetSelectionBox(&low, &high, &centre);
    EXPECT_EQ(centre.x, 3.0);
}

TEST(Journal, DeleteFlaggedSparesSelectedAndJournaled)
{
    CKrdDoc doc;
    const int marked = AddLine(doc, { { 0, 0, 0 } });
    const int selected = AddLine(doc, { { 0, 0, 0 } });
    const int journaled = AddLine(doc, { { 0, 0, 0 } });
    doc.SetEntityFlags(marked, 0x81);
    doc.SetEntityFlags(selected, 0x01);
    doc.SetEntityFlags(journaled, 0x81);
    doc.SetEntityDeleted(journaled, 2);
    doc.DeleteFlaggedEntities(0x80);
    EXPECT_EQ(doc.GetEntity(marked), nullptr);
    EXPECT_NE(doc.GetEntity(selected), nullptr);
    EXPECT_NE(doc.GetEntity(journaled), nullptr);
    EXPECT_EQ(doc.GetLayerFlags(1) & 1, 1);
}

// The commands that clean up after themselves pass 0x81; what the user
// selected is not theirs to remove.
TEST(Journal, DeleteFlaggedWithTheCommandsMaskKeepsTheUsersSelection)
{
    const struct {
        BYTE flags;
        bool deleted;
    } cases[] = {
        { 0x81, true },
        { 0x80, true },
        { 0x01, false }, // selected by the user
        { 0x41, false }, // selected again by Select Previous
        { 0x03, false },
        { 0x00, false },
    };
    CKrdDoc doc;
    std::vector<int> ids;
    for (const auto& c : cases) {
        ids.push_back(AddLine(doc, { { 0, 0, 0 }, { 1, 1, 0 } }));
        doc.SetEntityFlags(ids.back(), c.flags);
    }
    doc.DeleteFlaggedEntities(0x81);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(doc.GetEntity(ids[i]) == nullptr, cases[i].deleted)
            << "flag byte 0x" << std::hex << int(cases[i].flags);
}
