// The entity archive: the CEntity part byte by byte, groups written and read
// back through the document, new ids on loading and older schemas.
#include "archive_bytes.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "test_entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Only the CEntity part: the test entity's Serialize adds nothing to it.
std::vector<BYTE> EntityPart(CTestEntity& entity)
{
    // The CEntity bytes go straight into a memory file, with no class header before them, because
    // Serialize is called directly and not through WriteObject. That is why the tests can count
    // offsets from 0.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    entity.Serialize(ar);
    // Close flushes what the archive still buffers into the file. It must come before Detach, or
    // the returned bytes could lack the end of the part.
    ar.Close();
    return file.Detach();
}

// Gives the fields distinct values where it can, so that two fields stored in the wrong order show
// up in the reader's checks. No points, name, fill pattern or hyperlink are set, which leaves
// their counts and strings at zero length and gives the smallest part. The gradient style is a
// parameter because style 6 makes the part longer.
void FillPlainEntity(CTestEntity& entity, int gradientStyle)
{
    entity.SetID(7);
    entity.SetColor(0x11223344);
    entity.SetLineThickness(1.5f);
    entity.SetLineScale(2.5f);
    entity.SetGroupKey(0x1234);
    entity.SetTypeCode(kCircleArcType);
    entity.SetLayer(3);
    entity.SetMark(1);
    entity.SetLineType(-2);
    entity.SetReservedWords(0xAABBCCDD, 0x01020304);
    // The setter's order is not the stored order. Here the style comes after the mode and the
    // preset 5 after variant 2 and shade 40; in the archive the style comes before the mode, and
    // the preset before variant and shade. The angle 33 is stored for style 6 but not for style 0.
    entity.SetFillAttributes(0xFFFFFF, 0xFF, 1, gradientStyle, 2, 40, 5, 33, 0.25f, 0.75f, 9);
    entity.SetExtents(CPoint3D(1, 2, 3), CPoint3D(4, 5, 6));
    entity.SetOwnerID(12);
}

// The part up to the gradient's variable fields.
void ExpectPlainHead(LittleEndianReader& in, int gradientStyle)
{
    // Reads the fields strictly in stored order, since the reader has no names to go by. The head
    // takes 74 bytes: 25 up to the fill kind, 1 for the empty pattern string, 8 for the reserved
    // words, 28 for seven gradient integers and 12 for the radial fields.
    EXPECT_EQ(in.Int32(), 7);
    EXPECT_EQ(std::uint32_t(in.Int32()), 0x11223344u);
    EXPECT_EQ(in.Float(), 1.5f);
    EXPECT_EQ(in.Float(), 2.5f);
    EXPECT_EQ(in.Int16(), 0x1234);
    // Pins the number that stands for kCircleArcType in stored drawings. Changing the constant's
    // value would make existing archives load as another type.
    EXPECT_EQ(in.Byte(), 16);
    EXPECT_EQ(in.Int16(), 0); // point count
    EXPECT_EQ(in.Byte(), 3);
    EXPECT_EQ(in.Byte(), 1);
    // A signed value in one byte: -2 is stored as 256 - 2 = 254.
    EXPECT_EQ(in.Byte(), 0xFE); // line type -2
    EXPECT_EQ(in.Byte(), 0); // fill kind
    // 4 + 4 + 4 + 4 for id, colour, thickness and scale, 2 for the group key, 1 for the type, 2
    // for the point count, then four single bytes make 25.
    EXPECT_EQ(in.position(), 25u);
    EXPECT_EQ(in.ShortString(), "");
    EXPECT_EQ(std::uint32_t(in.Int32()), 0xAABBCCDDu);
    EXPECT_EQ(in.Int32(), 0x01020304);
    EXPECT_EQ(in.Int32(), gradientStyle);
    EXPECT_EQ(in.Int32(), 1); // colour mode
    EXPECT_EQ(in.Int32(), 0xFFFFFF);
    EXPECT_EQ(in.Int32(), 0xFF);
    EXPECT_EQ(in.Int32(), 5); // preset
    EXPECT_EQ(in.Int32(), 2); // variant
    EXPECT_EQ(in.Int32(), 40); // shade
    EXPECT_EQ(in.Float(), 0.25f);
    EXPECT_EQ(in.Float(), 0.75f);
    EXPECT_EQ(in.Int32(), 9);
}

void ExpectPlainTail(LittleEndianReader& in)
{
    // Both corners of the extents, minimum first, as doubles. With no points stored the name
    // follows at once, so this tail takes 48 + 1 + 4 + 1 = 54 bytes.
    for (double v : { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 })
        EXPECT_EQ(in.Double(), v);
    EXPECT_EQ(in.ShortString(), ""); // name
    EXPECT_EQ(in.Int32(), 12); // owner group id
    EXPECT_EQ(in.ShortString(), ""); // hyperlink
}

class EntityArchiveTest : public ::testing::Test {
protected:
    // A closed group holding two entities, then a top-level entity.
    void BuildDrawing(CKrdDoc& doc)
    {
        // The order of the calls below fixes the ids the tests rely on. In a new document the
        // group gets 1, its members 2 and 3, and the last entity 4.
        CGroup* group = AddTestGroup(doc, nullptr, 1);
        group->SetRotation(0.1, 0.2, 0.3);
        group->SetReferencePoint(CPoint3D(1, 2, 3));
        group->SetAngle(0.25);
        group->SetName("pair");
        CTestEntity* a = AddTestEntity(doc, group, { { 0, 0, 0 }, { 2, 1, 0 } });
        a->SetColor(RGB(10, 20, 30));
        a->SetName("a");
        CTestEntity* b = AddTestEntity(doc, group, { { 5, 5, 1 } });
        b->SetFillAttributes(1, 2, 1, 7, 0, 0, 0, 0, 0.25f, 0.75f, 3);
        b->SetHyperlink("http://example.org/b");
        AddTestEntity(doc, nullptr, { { -1, -2, -3 } })->SetName("c");
    }

    // GoogleTest builds a new fixture for each test, so a drawing built here starts from an empty
    // document.
    CKrdDoc source;
};

} // namespace

// The head's 74 bytes and the tail's 54 make 128. Checking the final position as well as the size
// shows that the reader consumed exactly what was written.
TEST(EntityPart, EmptyPartIs128Bytes)
{
    CKrdDoc doc;
    CTestEntity entity(&doc);
    FillPlainEntity(entity, 0);
    const std::vector<BYTE> bytes = EntityPart(entity);
    ASSERT_EQ(bytes.size(), 128u);
    LittleEndianReader in(bytes);
    ExpectPlainHead(in, 0);
    ExpectPlainTail(in);
    EXPECT_EQ(in.position(), 128u);
}

// Style 6 adds one 32-bit angle between the radial fields and the extents, hence 128 + 4 = 132.
// The value 33 was also set in the style 0 test, where it takes no space.
TEST(EntityPart, AngledGradientStoresItsAngle)
{
    CKrdDoc doc;
    CTestEntity entity(&doc);
    FillPlainEntity(entity, 6);
    const std::vector<BYTE> bytes = EntityPart(entity);
    ASSERT_EQ(bytes.size(), 132u);
    LittleEndianReader in(bytes);
    ExpectPlainHead(in, 6);
    EXPECT_EQ(in.Int32(), 33);
    ExpectPlainTail(in);
}

TEST(EntityPart, PointsAndStringsFollowTheExtents)
{
    CKrdDoc doc;
    CTestEntity entity(&doc);
    FillPlainEntity(entity, 0);
    entity.SetFill("tile.bmp", 101);
    CPoint3D points[] = { { 1.5, 2.5, 3.5 }, { -1, -2, -3 } };
    points[0].flag = 42.0; // never stored
    entity.ReplacePoints(points, 2);
    entity.SetPointCount(2);
    entity.SetName("name");
    entity.SetHyperlink("link");
    const std::vector<BYTE> bytes = EntityPart(entity);
    // Over the empty part come 8 characters of the pattern name, two points of three doubles (48),
    // and 4 characters each for name and hyperlink. The length bytes of the strings are already in
    // the 128.
    EXPECT_EQ(bytes.size(), 128u + 8 + 48 + 4 + 4);
    LittleEndianReader in(bytes);
    // Skips id, colour, thickness, scale, group key and type code: 16 + 2 + 1 bytes, up to the
    // point count.
    in.Skip(19);
    EXPECT_EQ(in.Int16(), 2);
    in.Skip(3);
    EXPECT_EQ(in.Byte(), 101);
    EXPECT_EQ(in.ShortString(), "tile.bmp");
    // The first 48 bytes are the rest of the head after the pattern name (8 + 28 + 8 + 4), the
    // second 48 the extents.
    in.Skip(48 + 48);
    for (double v : { 1.5, 2.5, 3.5, -1.0, -2.0, -3.0 })
        EXPECT_EQ(in.Double(), v);
    EXPECT_EQ(in.ShortString(), "name");
    EXPECT_EQ(in.Int32(), 12);
    EXPECT_EQ(in.ShortString(), "link");
    EXPECT_EQ(in.position(), bytes.size());
}

TEST_F(EntityArchiveTest, GroupWithTwoMembersComesBack)
{
    BuildDrawing(source);
    CKrdDoc doc;
    ReadDrawing(doc, WriteDrawing(source));

    // A failed load is caught here before the tests below reach for single entities by id. The
    // root lists just the top-level objects; 2 and 3 belong to the group.
    ASSERT_EQ(doc.GetRootGroup()->GetMemberIDs(), (std::vector<int> { 1, 4 }));
    auto* group = dynamic_cast<CGroup*>(doc.GetEntity(1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetMemberIDs(), (std::vector<int> { 2, 3 }));
    EXPECT_EQ(group->GetOwnerID(), 0);
    EXPECT_EQ(group->GetOwnsMembers(), 1);
    EXPECT_EQ(group->GetRotation(1), 0.2);
    EXPECT_EQ(group->GetReferencePoint().y, 2.0);
    EXPECT_EQ(group->GetAngle(), 0.25);
    EXPECT_EQ(std::string(group->GetName()), "pair");

    CEntity* a = doc.GetEntity(2);
    CEntity* b = doc.GetEntity(3);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetOwnerID(), 1);
    EXPECT_EQ(b->GetOwnerID(), 1);
    EXPECT_EQ(a->GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(std::string(a->GetName()), "a");
    CPoint3D points[2];
    a->GetPoints(points, 2, 0);
    EXPECT_EQ(points[1].x, 2.0);
    // The flag is not part of a stored point, so loading must leave it at zero and not at some
    // leftover value.
    EXPECT_EQ(points[1].flag, 0.0);
    EXPECT_EQ(b->GetFillEffect().gradientStyle, 7);
    EXPECT_EQ(b->GetFillEffect().radialX, 0.25f);
    EXPECT_EQ(b->GetFillEffect().radialParameter, 3);
    EXPECT_EQ(std::string(b->GetHyperlink()), "http://example.org/b");
    EXPECT_EQ(std::string(doc.GetEntity(4)->GetName()), "c");
    EXPECT_EQ(doc.GetNextEntityID(), 5);

    // Extents were recalculated and grew the closed group.
    CPoint3D minimum, maximum;
    group->GetExtents(minimum, maximum);
    // The first member spans (0, 0) to (2, 1) and the second lies at (5, 5), so the group must
    // reach from x 0 to y 5.
    EXPECT_EQ(minimum.x, 0.0);
    EXPECT_EQ(maximum.y, 5.0);
    // Written again, the drawing gives the same bytes.
    EXPECT_EQ(WriteDrawing(doc), WriteDrawing(source));
}

TEST_F(EntityArchiveTest, LoadingHandsOutTheDocumentsNextIds)
{
    // Stored under ids 7 to 10.
    source.SetNextEntityID(7);
    BuildDrawing(source);
    // Makes sure that the stored ids really differ from those handed out on loading; otherwise the
    // test would pass without showing anything.
    ASSERT_NE(source.GetEntity(7), nullptr);

    CKrdDoc doc;
    AddTestEntity(doc, nullptr);
    AddTestEntity(doc, nullptr);
    // The document already holds ids 1 and 2, so the stored 7, 8, 9 and 10 become 3, 4, 5 and 6.
    // Member lists and owner ids have to be translated along with them.
    ReadDrawing(doc, WriteDrawing(source));
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), (std::vector<int> { 1, 2, 3, 6 }));
    auto* group = static_cast<CGroup*>(doc.GetEntity(3));
    EXPECT_EQ(group->GetMemberIDs(), (std::vector<int> { 4, 5 }));
    EXPECT_EQ(doc.GetEntity(5)->GetOwnerID(), 3);
    EXPECT_EQ(doc.GetNextEntityID(), 7);
}

TEST_F(EntityArchiveTest, ErasedMembersAreNeitherWrittenNorCounted)
{
    CGroup* group = AddTestGroup(source, nullptr, 1);
    AddTestEntity(source, group);
    // In the source this entity has id 3 and the one after the group id 4. As the erased one
    // leaves no trace in the archive, the last entity is loaded as 3. A member count that still
    // included it would put the reader out of step with the objects that follow.
    AddTestEntity(source, group)->SetErased(TRUE);
    AddTestEntity(source, nullptr)->SetName("after");
    CKrdDoc doc;
    ReadDrawing(doc, WriteDrawing(source));
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), (std::vector<int> { 1, 3 }));
    EXPECT_EQ(static_cast<CGroup*>(doc.GetEntity(1))->GetMemberIDs(), (std::vector<int> { 2 }));
    EXPECT_EQ(std::string(doc.GetEntity(3)->GetName()), "after");
}

TEST_F(EntityArchiveTest, EmptyPlainGroupIsDroppedButCounted)
{
    CGroup* group = AddTestGroup(source, nullptr, 1);
    // The inner group has no members. Loading drops it and takes it out of its parent's list, but
    // the id it took is not given to the next object, so the member after it becomes 3 and not 2.
    AddTestGroup(source, group, 1);
    AddTestEntity(source, group)->SetName("member");
    AddTestEntity(source, nullptr)->SetName("after");
    CKrdDoc doc;
    ReadDrawing(doc, WriteDrawing(source));
    // Ids 1 group, 2 the dropped group (its id stays used), 3 and 4.
    EXPECT_EQ(doc.GetEntity(2), nullptr);
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), (std::vector<int> { 1, 4 }));
    EXPECT_EQ(static_cast<CGroup*>(doc.GetEntity(1))->GetMemberIDs(), (std::vector<int> { 3 }));
    EXPECT_EQ(std::string(doc.GetEntity(4)->GetName()), "after");
}

TEST(GroupArchive, GroupOutsideADocumentStoresTheIdsItLists)
{
    // No document can say which members are erased: every listed id goes.
    CGroup group;
    group.SetOwnsMembers(1);
    for (int id : { 4, 9, 2 })
        group.AddChildID(id);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // WriteObject stores the class header too, which ReadObject needs to know what to create.
        // The order 4, 9, 2 is deliberately unsorted, so the check on the loaded list also shows
        // that member order is kept.
        ar.WriteObject(&group);
        ar.Close();
    }
    CMemFile stored(file.Detach());
    CArchive ar(&stored, CArchive::load);
    std::unique_ptr<CObject> read(ar.ReadObject(RUNTIME_CLASS(CGroup)));
    auto* loaded = dynamic_cast<CGroup*>(read.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetMemberIDs(), (std::vector<int> { 4, 9, 2 }));
    EXPECT_EQ(loaded->GetOwnsMembers(), 1);
}

namespace {

// The CEntity part as schemas before 5 stored it: no radial fields.
void WriteOldEntityPart(CArchive& ar, BYTE typeCode, int gradientStyle, const char* name)
{
    // The operand types decide the stored widths, so the casts matter: a bare 0 would take four
    // bytes where the format has one or two. The id 99 is a throwaway, as loading assigns new ids.
    // One point is announced here and follows the extents.
    ar << 99 << COLORREF(0x123456) << 1.0f << 2.0f << short(0) << typeCode << short(1) << BYTE(0)
       << BYTE(0) << static_cast<signed char>(0) << BYTE(0) << CString();
    // Reserved words, style, colour mode, two colours, preset, variant and shade. A current part
    // would continue with two floats and an integer; here the angle or the extents follow
    // directly.
    ar << 0u << 0u << gradientStyle << 1 << 0u << 0u << 0 << -1 << 0;
    if (gradientStyle == 6)
        ar << 45;
    for (double v : { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 })
        ar << v;
    ar << 7.0 << 8.0 << 9.0 << CString(name) << 0 << CString();
}

void WriteNewClass(CArchive& ar, const char* name, WORD schema)
{
    // The archive's header for a class met for the first time: the tag 0xFFFF, the schema, the
    // name's length and the name without a terminating zero. Writing it by hand lets a test claim
    // any schema number.
    ar << WORD(0xFFFF) << schema << WORD(std::strlen(name));
    ar.Write(name, UINT(std::strlen(name)));
}

} // namespace

TEST(OlderSchemas, Schema4KeepsTheRadialDefaults)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The number of top-level objects that follow.
        ar << 2;
        WriteNewClass(ar, "CTestEntity", 4);
        WriteOldEntityPart(ar, 1, 0, "plain");
        // Refers back to a class already in the archive: the high bit marks a class reference and
        // 1 is its index. The second object thus shares the schema 4 of the first.
        ar << WORD(0x8001);
        WriteOldEntityPart(ar, 1, 6, "angled");
        ar.Close();
    }
    CKrdDoc doc;
    ReadDrawing(doc, file.Detach());
    for (int id : { 1, 2 }) {
        const CEntity* entity = doc.GetEntity(id);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetFillEffect().radialX, 0.5f);
        EXPECT_EQ(entity->GetFillEffect().radialY, 0.5f);
        EXPECT_EQ(entity->GetFillEffect().radialParameter, 0);
        CPoint3D point;
        entity->GetPoints(&point, 1, 0);
        EXPECT_EQ(point.z, 9.0);
    }
    EXPECT_EQ(std::string(doc.GetEntity(1)->GetName()), "plain");
    EXPECT_EQ(std::string(doc.GetEntity(2)->GetName()), "angled");
    EXPECT_EQ(doc.GetEntity(2)->GetFillEffect().angle, 45);
    // The loading schema is static, so the value from the last object read can still be asked for
    // after the archive is gone.
    EXPECT_EQ(CEntity::GetLoadingSchema(), 4);
}

TEST(OlderSchemas, Schema0GroupHasNoAngle)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << 2;
        WriteNewClass(ar, "CGroup", 0);
        WriteOldEntityPart(ar, 31, 0, "leaf group");
        ar.WriteCount(0);
        // The record ends with the reference point (1, 2, 3). If the reader expected an angle
        // after it, it would take eight bytes of the next class header, and the entity named
        // "next" would not come back.
        ar << 1 << 0 << 0 << 1 << 0.0 << 0.0 << 0.0 << 0.1 << 2 << 1.0 << 2.0 << 3.0;
        WriteNewClass(ar, "CTestEntity", 5);
        CKrdDoc scratch;
        CTestEntity entity(&scratch);
        entity.SetName("next");
        // The class header was written by hand just above, so Serialize is called directly;
        // WriteObject would add a second header.
        entity.Serialize(ar);
        ar.Close();
    }
    CKrdDoc doc;
    ReadDrawing(doc, file.Detach());
    const CEntity* group = doc.GetEntity(1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetAngle(), 0.0);
    EXPECT_EQ(group->GetReferencePoint().z, 3.0);
    EXPECT_EQ(std::string(doc.GetEntity(2)->GetName()), "next");
}
