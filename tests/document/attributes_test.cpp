// Attributes by id: refused ids, which setters mark the drawing changed,
// and how group changes spread.
#include "doc_test_support.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "platform/cstring.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

// Calls the by-id getters and setters of a CKrdDoc and checks what they answer, whether they set
// the modified flag, and what later getters read back. Each test builds its own document, so
// nothing carries over between tests. Adding an entity sets the modified flag too, so a test that
// watches a setter's effect on the flag clears it first.
TEST(Attributes, NegativeIdsAreRefused)
{
    CKrdDoc doc;
    // The layer getter answers 255 where the type and colour getters answer 0, so a caller cannot
    // test for 0 alone.
    EXPECT_EQ(doc.GetEntityLayer(-1), 255);
    EXPECT_EQ(doc.GetEntityType(-1), 0);
    EXPECT_EQ(doc.GetEntityColor(-5), 0u);
    EXPECT_EQ(doc.SetEntityColor(-1, 3), 0);
    EXPECT_EQ(doc.SetEntityPoints(nullptr, 0, -1, 0, 0), 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST(Attributes, OnlyDrawnAttributesMarkTheDrawingChanged)
{
    const struct {
        const char* name;
        std::function<void(CKrdDoc&, int)> set;
        bool marks;
    } cases[] = {
        { "flags", [](CKrdDoc& d, int id) { d.SetEntityFlags(id, 1); }, false },
        { "thickness", [](CKrdDoc& d, int id) { d.SetEntityLineThickness(id, 2); }, false },
        { "scale", [](CKrdDoc& d, int id) { d.SetEntityLineScale(id, 2); }, false },
        { "line type", [](CKrdDoc& d, int id) { d.SetEntityLineType(id, 3); }, false },
        { "fill mode", [](CKrdDoc& d, int id) { d.SetEntityFillMode(id, 1); }, false },
        { "colour", [](CKrdDoc& d, int id) { d.SetEntityColor(id, 5); }, true },
        { "layer", [](CKrdDoc& d, int id) { d.SetEntityLayer(id, 5); }, true },
        { "group key", [](CKrdDoc& d, int id) { d.SetEntityGroupKey(id, 5); }, true },
        { "fill colour", [](CKrdDoc& d, int id) { d.SetEntityFillColor(id, 5, 1); }, true },
        { "text", [](CKrdDoc& d, int id) { d.SetEntityText("t", id); }, true },
    };
    for (const auto& c : cases) {
        // A fresh document per row keeps the mark left by one setter from showing up in the next
        // row.
        CKrdDoc doc;
        const int id = AddLine(doc, { { 0, 0, 0 } });
        doc.SetModifiedFlag(FALSE);
        c.set(doc, id);
        // The cast folds any nonzero answer into true before it is compared with the bool of the
        // row.
        EXPECT_EQ(bool(doc.IsModified()), c.marks) << c.name;
    }
}

// The outer group holds one line and an inner group, which holds the second line. A fill mode set
// on the outer group stops at its direct members, while a colour goes down into the inner group as
// well.
TEST(Attributes, GroupChangesSpread)
{
    CKrdDoc doc;
    CDrawEntity params;
    params.SetTypeCode(kGroupTypeCode);
    CGroup* outer = doc.AddGroup(&params, nullptr);
    CGroup* inner = doc.AddGroup(&params, outer);
    const CPoint3D point;
    doc.AddLineToGroup(&params, &point, 1, outer);
    // The id is read from the counter, which stands one past the last id given out. The groups
    // took 1 and 2, so this line is 3 and the nested one 4.
    const int direct = doc.GetNextEntityID() - 1;
    doc.AddLineToGroup(&params, &point, 1, inner);
    const int nested = doc.GetNextEntityID() - 1;

    doc.SetEntityFillMode(outer->GetID(), 3);
    EXPECT_EQ(doc.GetEntityFillMode(direct), 3);
    EXPECT_EQ(doc.GetEntityFillMode(nested), 0);
    doc.SetEntityColor(outer->GetID(), 0x020000AA);
    EXPECT_EQ(doc.GetEntityColor(direct), 0x020000AAu);
    EXPECT_EQ(doc.GetEntityColor(nested), 0x020000AAu);
}

TEST(Attributes, SetEntityPointsGrowsTheList)
{
    CKrdDoc doc;
    const int id = AddLine(doc, { { 1, 1, 0 }, { 2, 2, 0 }, { 3, 3, 0 } });
    const CPoint3D five[] = { { 7, 7, 0 }, { 8, 8, 0 }, { 9, 20, 0 }, { 4, 4, 0 }, { 5, 5, 0 } };
    doc.SetModifiedFlag(FALSE);
    // Start index 3 is just past the three stored points, so neither point finds a place, yet the
    // call still answers 1.
    EXPECT_EQ(doc.SetEntityPoints(&five[3], 2, id, 3, 0), 1);
    EXPECT_EQ(doc.GetEntityPointCount(id), 3); // never written past the list
    EXPECT_EQ(doc.SetEntityPoints(five, 5, id, 0, 0), 1);
    EXPECT_TRUE(doc.IsModified());
    CPoint3D out[5];
    int count = 0;
    doc.GetAllEntityPoints(id, out, &count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(out[2].y, 20.0);
    EXPECT_EQ(out[4].x, 5.0);
    // The new points have a smallest x of 4, but the old first point had 1 and that bound stays.
    CPoint3D low, high;
    doc.GetEntityExtents(id, &low, &high);
    EXPECT_EQ(high.y, 20.0);
    EXPECT_EQ(low.x, 1.0); // extents only widen
}

TEST(Attributes, TextIntoABufferIsCutToItsSize)
{
    CKrdDoc doc;
    const int line = AddLine(doc, { { 0, 0, 0 } });
    const std::string text(300, 't');
    doc.SetEntityText(text.c_str(), line);
    char buffer[300 + 8];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    // The default room is that of the callers' 260-character buffers.
    EXPECT_EQ(doc.GetEntityTextToBuffer(buffer, line), 259);
    EXPECT_EQ(std::string(buffer), text.substr(0, 259));
    // Index 259 holds the terminator, so index 260 is the first byte outside the default room.
    EXPECT_EQ(buffer[260], 'x');
    EXPECT_EQ(doc.GetEntityTextCopy(line, buffer, 8), 7);
    EXPECT_STREQ(buffer, "ttttttt");
    EXPECT_EQ(doc.GetEntityTextCopy(line, buffer, int(sizeof buffer)), 300);
    EXPECT_EQ(std::string(buffer), text);

    // Ids without a text give an empty string.
    for (int id : { -1, 0, 999 }) {
        SCOPED_TRACE(id);
        // A nonzero first byte shows that the call writes the terminator itself.
        buffer[0] = 'x';
        EXPECT_EQ(doc.GetEntityTextToBuffer(buffer, id), 0);
        EXPECT_EQ(buffer[0], '\0');
    }
}
