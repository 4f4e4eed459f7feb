// Hatch, gradient and 3-D effect attributes by id, point ranges and the
// clearing of point flags.
#include "doc_test_support.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// The result is null when the id finds nothing or the entity is not a CDrawEntity. The tests below
// dereference it unchecked, so pass only ids of lines that AddLine has just made.
CDrawEntity* DrawAt(CKrdDoc& doc, int id)
{
    return dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
}

} // namespace

TEST(Effects, SettersStoreAndMarkTheDrawingChanged)
{
    using Set = std::function<int(CKrdDoc&, int)>;
    using Get = std::function<double(CKrdDoc&, int)>;
    // Each row pairs a setter with its getter, and the getters widen to double so that one table
    // can hold integers, colours and reals. Every value is exactly representable as a double,
    // which is why plain equality works. Only the 3-D kind row expects the drawing to stay
    // unmarked although its value is stored.
    const struct {
        const char* name;
        Set set;
        Get get;
        double value;
        bool marks;
    } cases[] = {
        { "hatch scale", [](CKrdDoc& d, int id) { return d.SetEntityHatchScale(id, 2.5); },
            [](CKrdDoc& d, int id) { return d.GetEntityHatchScale(id); }, 2.5, true },
        { "hatch angle", [](CKrdDoc& d, int id) { return d.SetEntityHatchAngle(id, 30); },
            [](CKrdDoc& d, int id) { return d.GetEntityHatchAngle(id); }, 30, true },
        { "3-D kind", [](CKrdDoc& d, int id) { return d.SetEntity3DEffect(id, 4); },
            [](CKrdDoc& d, int id) { return double(d.GetEntity3DEffect(id)); }, 4, false },
        { "3-D colour 1",
            [](CKrdDoc& d, int id) { return d.SetEntity3DEffectColor(id, 0x02123456, 1); },
            [](CKrdDoc& d, int id) { return double(d.GetEntity3DEffectColor(id, 1)); },
            double(0x02123456), true },
        { "3-D value", [](CKrdDoc& d, int id) { return d.SetEntity3DEffectValue(id, 0.75); },
            [](CKrdDoc& d, int id) { return d.GetEntity3DEffectValue(id); }, 0.75, true },
        { "3-D offset x", [](CKrdDoc& d, int id) { return d.SetEntity3DEffectOffsetX(id, -3); },
            [](CKrdDoc& d, int id) { return d.GetEntity3DEffectOffsetX(id); }, -3, true },
        { "3-D offset y", [](CKrdDoc& d, int id) { return d.SetEntity3DEffectOffsetY(id, 6); },
            [](CKrdDoc& d, int id) { return d.GetEntity3DEffectOffsetY(id); }, 6, true },
        { "3-D option", [](CKrdDoc& d, int id) { return d.SetEntity3DEffectOption(id, 9); },
            [](CKrdDoc& d, int id) { return double(d.GetEntity3DEffectOption(id)); }, 9, true },
        { "line style 1",
            [](CKrdDoc& d, int id) { return d.SetEntityLineStyleValue1(id, 0x00FF8000); },
            [](CKrdDoc& d, int id) { return double(d.GetEntityLineStyleValue1(id)); },
            double(0x00FF8000), true },
        { "line style 2",
            [](CKrdDoc& d, int id) { return d.SetEntityLineStyleValue2(id, 0x0000FF00); },
            [](CKrdDoc& d, int id) { return double(d.GetEntityLineStyleValue2(id)); },
            double(0x0000FF00), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKrdDoc doc;
        const int id = AddLine(doc, { { 0, 0, 0 } });
        // Cleared after AddLine, so that a mark seen below can only come from the setter.
        doc.SetModifiedFlag(FALSE);
        EXPECT_EQ(c.set(doc, id), 1);
        EXPECT_EQ(c.get(doc, id), c.value);
        EXPECT_EQ(bool(doc.IsModified()), c.marks);
        // Negative ids, and kinds without the attribute, are refused.
        doc.SetModifiedFlag(FALSE);
        EXPECT_EQ(c.set(doc, -1), 0);
        EXPECT_EQ(c.get(doc, -1), 0.0);
        // Id 0 is the root group, which stands here for a kind without the attribute.
        EXPECT_EQ(c.set(doc, 0), 0);
        EXPECT_FALSE(doc.IsModified());
    }
}

// Different numbers go into the two slots, so a shared or swapped slot would show.
TEST(Effects, LineStyleValuesAreKeptApartAndComeFromTheTemplate)
{
    CKrdDoc doc;
    const int id = AddLine(doc, { { 0, 0, 0 }, { 1, 0, 0 } });
    doc.SetEntityLineStyleValue1(id, 0x11);
    doc.SetEntityLineStyleValue2(id, 0x22);
    EXPECT_EQ(doc.GetEntityLineStyleValue1(id), 0x11u);
    EXPECT_EQ(doc.GetEntityLineStyleValue2(id), 0x22u);

    // This template belongs to no document. Its slot 0 comes back through the getter for value 1,
    // and slot 1 through the one for value 2.
    CDrawEntity params;
    params.SetTypeCode(kLineType);
    params.SetPointCount(2);
    params.SetLineStyleValue(0x00ABCDEF, 0);
    params.SetLineStyleValue(0x00123456, 1);
    const CPoint3D points[] = { { 0, 0, 0 }, { 5, 5, 0 } };
    // The id has to be read just before the add, since it is the only handle kept on the new line.
    const int made = doc.GetNextEntityID();
    doc.AddEntityFromParams(&params, "", points);
    CDrawEntity groupParams;
    groupParams.SetTypeCode(kGroupTypeCode);
    CGroup* group = doc.AddGroup(&groupParams, nullptr);
    // Asked for again after AddGroup, because the group takes an id of its own.
    const int inGroup = doc.GetNextEntityID();
    doc.AddLineToGroup(&params, points, 2, group);
    for (int created : { made, inGroup }) {
        EXPECT_EQ(doc.GetEntityLineStyleValue1(created), 0x00ABCDEFu);
        EXPECT_EQ(doc.GetEntityLineStyleValue2(created), 0x00123456u);
    }
}

// X is read only after Y has been written, so a setter that overwrote its neighbour would fail
// here.
TEST(Effects, OffsetsAreSetOneAtATime)
{
    CKrdDoc doc;
    const int id = AddLine(doc, { { 0, 0, 0 } });
    doc.SetEntity3DEffectOffsetX(id, 4);
    doc.SetEntity3DEffectOffsetY(id, 5);
    EXPECT_EQ(doc.GetEntity3DEffectOffsetX(id), 4.0);
    EXPECT_EQ(doc.GetEntity3DEffectOffsetY(id), 5.0);
}

TEST(Effects, HatchNameAndGradientPoint)
{
    CKrdDoc doc;
    const int id = AddLine(doc, { { 0, 0, 0 } });
    // The initializer fills the rest of the array with zeros, so the comparison of whole buffers
    // below is well defined.
    char name[CDrawEntity::kPatternNameSize] = "WIN_CROSS";
    EXPECT_EQ(doc.SetEntityHatchName(id, name), 1);
    char back[CDrawEntity::kPatternNameSize];
    // With the buffer full of 'x', the getter must write all kPatternNameSize bytes, not just
    // those up to the terminator, for the comparison to hold.
    std::memset(back, 'x', sizeof back);
    EXPECT_EQ(doc.GetEntityHatchName(id, back), 1);
    EXPECT_EQ(std::memcmp(back, name, sizeof back), 0);

    CPoint3D point(1.5, -2.5, 9.0);
    point.flag = 3.0;
    EXPECT_EQ(doc.SetEntityGradientPoint(id, point), 1);
    CPoint3D out(7, 7, 7);
    // The starting values tell a written field from an untouched one: z goes from 7 to 0, so the
    // stored 9 is not kept, while flag stays 5 and does not take the 3 passed in.
    out.flag = 5.0;
    EXPECT_EQ(doc.GetEntityGradientPoint(id, &out), 1);
    EXPECT_EQ(out.x, 1.5);
    EXPECT_EQ(out.y, -2.5);
    EXPECT_EQ(out.z, 0.0);
    EXPECT_EQ(out.flag, 5.0);
}

TEST(Points, RangeOnlyForTheIdAsked)
{
    CKrdDoc doc;
    const int id = AddLine(doc, { { 1, 1, 0 }, { 2, 2, 0 }, { 3, 3, 0 } });
    CPoint3D out[2] = { { 9, 9, 9 }, { 9, 9, 9 } };
    // Starting at index 1 with a count of 2 gives the second and third points.
    doc.GetEntityPointRange(id, 1, out, 2);
    EXPECT_EQ(out[0].x, 2.0);
    EXPECT_EQ(out[1].x, 3.0);
    // -1 finds the root group, whose id is 0: nothing is copied.
    CPoint3D untouched[1] = { { 9, 9, 9 } };
    doc.GetEntityPointRange(-1, 0, untouched, 1);
    EXPECT_EQ(untouched[0].x, 9.0);
    EXPECT_EQ(doc.GetShadeEntityCode(id), 0);
}

TEST(Points, SetEntityPointsKeepsOrClearsTheFlags)
{
    CKrdDoc doc;
    const int id = AddLine(doc, { { 1, 1, 0 }, { 2, 2, 0 } });
    DrawAt(doc, id)->SetPointFlags(0, 6);
    DrawAt(doc, id)->SetPointFlags(1, 6);
    const CPoint3D moved[] = { { 5, 5, 0 } };
    // The last two arguments are the index of the first point to replace and whether flags are
    // kept: 1 keeps them, 0 clears them.
    doc.SetEntityPoints(moved, 1, id, 0, 1);
    EXPECT_EQ(DrawAt(doc, id)->GetPointFlags(0), 6);
    // Growing keeps the flags of the old points.
    const CPoint3D three[] = { { 5, 5, 0 }, { 6, 6, 0 }, { 7, 7, 0 } };
    doc.SetEntityPoints(three, 3, id, 0, 1);
    EXPECT_EQ(DrawAt(doc, id)->GetPointFlags(1), 6);
    // Only the point written loses its flags: index 1 drops to 0 while index 0 still has 6.
    doc.SetEntityPoints(moved, 1, id, 1, 0);
    EXPECT_EQ(DrawAt(doc, id)->GetPointFlags(1), 0);
    EXPECT_EQ(DrawAt(doc, id)->GetPointFlags(0), 6);
}

// Both points start with flags 3, bits 1 and 2. One call clears a single bit, so mask 3 leaves 2.
// Adding 4 to the mask spares selected entities: mask 6 turns the first point's 3 into 1 and
// leaves the second at 3. Mask 4 alone clears nothing.
TEST(Points, ClearPointFlags)
{
    // An empty list is not the same as a null one: null reaches every entity, the empty list none.
    const char none[] = { 0 };
    const struct {
        const char* name;
        int mask;
        const char* ids; // low bytes of the ids; "\1" is the first entity
        int first; // flags of the first entity's point afterwards
        int second; // of the second, selected, entity's point
    } cases[] = {
        { "bit 1 before bit 2", 3, nullptr, 2, 2 },
        { "bit 2", 2, nullptr, 1, 1 },
        { "selected ones spared", 6, nullptr, 1, 3 },
        { "listed ids only", 2, "\2", 3, 1 },
        { "an empty list", 2, none, 3, 3 },
        { "neither bit", 4, nullptr, 3, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKrdDoc doc;
        const int first = AddLine(doc, { { 0, 0, 0 } });
        const int second = AddLine(doc, { { 1, 1, 0 } });
        // The id strings in the table rely on the first line getting id 1, and so the second id 2.
        ASSERT_EQ(first, 1);
        DrawAt(doc, first)->SetPointFlags(0, 3);
        DrawAt(doc, second)->SetPointFlags(0, 3);
        // Selects the second entity, which matters only to the row with mask 6.
        doc.SetEntityFlags(second, 1);
        doc.SetModifiedFlag(FALSE);
        doc.ClearPointFlags(c.mask, c.ids);
        EXPECT_EQ(DrawAt(doc, first)->GetPointFlags(0), c.first);
        EXPECT_EQ(DrawAt(doc, second)->GetPointFlags(0), c.second);
        // The drawing counts as changed exactly when at least one point no longer has 3.
        EXPECT_EQ(bool(doc.IsModified()), c.first != 3 || c.second != 3);
    }
}
