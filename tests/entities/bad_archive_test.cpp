// Damaged archives: every prefix of a valid one, the damaged fixtures and
// objects the reader must refuse. A refused read throws the archive's
// exception and leaves the document exactly as it was.
#include "archive_bytes.h"
#include "document/krd_doc.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "test_entity.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

namespace {

// Checks how ReadDrawing treats broken input: a populated document is captured, the load is
// attempted, and a second capture after the exception must equal the first. The bytes come from
// shortened WriteDrawing output, from fixture files, or from records written by hand through
// Archive. The last two tests turn to input that is tolerated, where groups get fewer members than
// they announce and the load into a fresh document still succeeds.
class CNotAnEntity : public CObject {
    DECLARE_SERIAL(CNotAnEntity)

public:
    void Serialize(CArchive& ar) override { ar << 1; }
};

// Registers the class by name with schema 1, which an archive needs to tag the object when storing
// and to create it when loading. The refusal is therefore about the object's type, not about an
// unknown class name.
IMPLEMENT_SERIAL(CNotAnEntity, CObject, 1)

// Everything a failed read could disturb.
struct DocumentState {
    int nextID = 0;
    // id, entity, owner, members of a group
    std::vector<std::tuple<int, const CEntity*, int, std::vector<int>>> entities;
    int selected = 0;
    BOOL modified = FALSE;

    // Compares member by member. Entities compare by address, so one replaced by an identical copy
    // also counts as a disturbance.
    bool operator==(const DocumentState&) const = default;
};

DocumentState Capture(CKrdDoc& doc)
{
    DocumentState state;
    state.nextID = doc.GetNextEntityID();
    // Scans 64 ids past the counter, so that an entity left registered by a failed read shows up
    // even if the counter itself was put back. With a counter of 5 the ids 0 to 68 are looked at.
    for (int id = 0; id < state.nextID + 64; ++id) {
        const CEntity* entity = doc.GetEntity(id);
        if (!entity)
            continue;
        const auto* group = dynamic_cast<const CGroup*>(entity);
        state.entities.emplace_back(
            id, entity, entity->GetOwnerID(), group ? group->GetMemberIDs() : std::vector<int>());
    }
    state.selected = doc.LockSelectionList()[0];
    state.modified = doc.IsModified();
    return state;
}

// Runs the given writer against a storing archive, which lets a test produce streams that
// WriteEntities would not write.
std::vector<BYTE> Archive(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
    return file.Detach();
}

// The document starts out with a group of two, a selected entity outside it and the modified flag
// set, so that a failed read has something to disturb in each field of DocumentState.
class BadArchiveTest : public ::testing::Test {
protected:
    BadArchiveTest()
    {
        CGroup* group = AddTestGroup(doc, nullptr, 1);
        AddTestEntity(doc, group, { { 1, 1, 1 } });
        AddTestEntity(doc, group, { { 2, 2, 2 } });
        AddTestEntity(doc, nullptr, { { 3, 3, 3 } })->Select(0);
        doc.SetModifiedFlag(TRUE);
        // Taken last, once the setup has made all its own changes.
        before = Capture(doc);
    }

    void ExpectRefused(const std::vector<BYTE>& bytes, const std::string& what)
    {
        // These are EXPECT checks, so a loop over many inputs goes on after a failure, and the
        // text in what tells which input it was.
        EXPECT_THROW(ReadDrawing(doc, bytes), CArchiveException) << what;
        EXPECT_TRUE(Capture(doc) == before) << what;
    }

    CKrdDoc doc;
    DocumentState before;
};

} // namespace

TEST_F(BadArchiveTest, EveryPrefixOfAValidArchiveIsRefused)
{
    CKrdDoc source;
    CGroup* group = AddTestGroup(source, nullptr, 1);
    group->SetName("group");
    CGroup* inner = AddTestGroup(source, group, 0);
    AddTestEntity(source, inner, { { 0, 0, 0 }, { 1, 2, 3 } })->SetHyperlink("link");
    AddTestEntity(source, group, { { 4, 5, 6 } })->SetFill("fill", 101);
    AddTestEntity(source, nullptr, { { 7, 8, 9 } });
    const std::vector<BYTE> bytes = WriteDrawing(source);
    // Starts at length 0, so the empty archive is covered too, and stops one byte short of the
    // whole.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        ExpectRefused({ bytes.begin(), bytes.begin() + std::ptrdiff_t(length) },
            "prefix of " + std::to_string(length) + " bytes");
    }
    // The whole archive then loads into the same document that refused all the prefixes. Two
    // groups and three entities were stored, hence five new ids.
    ReadDrawing(doc, bytes);
    EXPECT_EQ(doc.GetNextEntityID(), before.nextID + 5);
}

TEST_F(BadArchiveTest, DamagedFixturesAreRefused)
{
    for (const char* name : { "point_count_negative.bin", "point_count_short.bin",
             "member_count_beyond_data.bin", "string_past_end.bin" }) {
        const std::vector<BYTE> bytes = ReadFixture(name);
        // An unreadable fixture comes back empty, and an empty archive is refused as well, so
        // without this check a missing file would pass as a damaged one.
        ASSERT_FALSE(bytes.empty()) << name;
        ExpectRefused(bytes, name);
    }
}

TEST_F(BadArchiveTest, UndamagedFixtureLoads)
{
    CKrdDoc fresh;
    ReadDrawing(fresh, ReadFixture("group_two_members.bin"));
    // Ids are given in stored order, a group before its members: the group is 1, its members 2 and
    // 3, and the next entity of the root 4.
    EXPECT_EQ(fresh.GetRootGroup()->GetMemberIDs(), (std::vector<int> { 1, 4 }));
    EXPECT_EQ(
        static_cast<CGroup*>(fresh.GetEntity(1))->GetMemberIDs(), (std::vector<int> { 2, 3 }));
    EXPECT_EQ(std::string(fresh.GetEntity(3)->GetName()), "b");
}

TEST_F(BadArchiveTest, ObjectsTheReaderRefuses)
{
    CKrdDoc scratch;
    CTestEntity entity(&scratch);
    CNotAnEntity other;
    // A group whose dominant axis is no axis.
    CTestEntity part(&scratch);
    part.SetTypeCode(kPlaneType);
    // Calling Serialize directly leaves out the class tag that WriteObject would put first, so
    // these bytes can be placed inside the hand-written group record.
    const std::vector<BYTE> entityPart = Archive([&](CArchive& ar) { part.Serialize(ar); });

    struct Case {
        const char* what;
        std::function<void(CArchive&)> write;
    };
    const Case cases[] = {
        { "negative object count", [](CArchive& ar) { ar << -1; } },
        { "more objects than stored",
            [&](CArchive& ar) {
                // Announces three objects and stores one, so the reader runs out of data at the
                // second.
                ar << 3;
                ar.WriteObject(&entity);
            } },
        { "null object",
            [](CArchive& ar) {
                ar << 1;
                ar.WriteObject(nullptr);
            } },
        { "the same object twice",
            [&](CArchive& ar) {
                ar << 2;
                ar.WriteObject(&entity);
                // An archive stores an object it has already written as a reference to the first
                // one, so the reader gets the same object back instead of a second entity.
                ar.WriteObject(&entity);
            } },
        { "not an entity",
            [&](CArchive& ar) {
                ar << 1;
                ar.WriteObject(&other);
            } },
        { "dominant axis 7",
            [&](CArchive& ar) {
                // One object, opened the way an archive introduces a class: the new-class tag
                // 0xFFFF, schema 5, the name's length 6, then the name without a terminator.
                ar << 1 << WORD(0xFFFF) << WORD(5) << WORD(6);
                ar.Write("CGroup", 6);
                ar.Write(entityPart.data(), UINT(entityPart.size()));
                ar.WriteCount(0);
                // Follows an empty member list. The field holding 7 holds 2 in the groups written
                // by hand in the tests below, which load; the other values here are the same as
                // theirs.
                ar << 1 << 0 << 0 << 1 << 0.0 << 0.0 << 0.0 << 0.1 << 7;
                ar << 0.0 << 0.0 << 0.0 << 0.0;
            } },
    };
    for (const Case& c : cases)
        ExpectRefused(Archive(c.write), c.what);
}

TEST_F(BadArchiveTest, GroupClaimingMoreMembersThanFollowTakesTheRest)
{
    CKrdDoc scratch;
    CGroup group(&scratch);
    group.SetTypeCode(kGroupTypeCode);
    group.AppendMemberIDs({ 1, 2, 3, 4, 5 });
    // Stored member lists name members that exist; these do not, so the
    // list is written by hand.
    const std::vector<BYTE> bytes = Archive([&](CArchive& ar) {
        CTestEntity member(&scratch);
        // Counts the group and the single member that follows it, while the group's own list
        // claims five.
        ar << 2;
        ar << WORD(0xFFFF) << WORD(5) << WORD(6);
        ar.Write("CGroup", 6);
        // The qualified call writes only the base class part; the member list and the group's
        // remaining fields are written by hand after it.
        group.CEntity::Serialize(ar);
        ar.WriteCount(5);
        for (int id : { 1, 2, 3, 4, 5 })
            ar << id;
        ar << 1 << 0 << 0 << 1 << 0.0 << 0.0 << 0.0 << 0.1 << 2 << 0.0 << 0.0 << 0.0 << 0.0;
        ar.WriteObject(&member);
    });
    CKrdDoc fresh;
    ReadDrawing(fresh, bytes);
    EXPECT_EQ(fresh.GetRootGroup()->GetMemberIDs(), (std::vector<int> { 1 }));
    // The stored ids 1 to 5 are not kept. The group itself becomes 1, and the one object after it
    // becomes its only member, with id 2.
    EXPECT_EQ(static_cast<CGroup*>(fresh.GetEntity(1))->GetMemberIDs(), (std::vector<int> { 2 }));
}

TEST_F(BadArchiveTest, PlainGroupsThatReceiveNoMembersAreDropped)
{
    // A group awaiting two members, then a group awaiting one, then nothing.
    CKrdDoc scratch;
    CGroup group(&scratch);
    group.SetTypeCode(kGroupTypeCode);
    const std::vector<BYTE> bytes = Archive([&](CArchive& ar) {
        ar << 2;
        for (int members : { 2, 1 }) {
            if (members == 2) {
                ar << WORD(0xFFFF) << WORD(5) << WORD(6);
                ar.Write("CGroup", 6);
            } else {
                // The class tag bit with index 1 points back to the CGroup class the first record
                // introduced, so schema and name are not repeated.
                ar << WORD(0x8001);
            }
            group.CEntity::Serialize(ar);
            ar.WriteCount(DWORD(members));
            for (int i = 0; i < members; ++i)
                ar << 100 + i;
            ar << 1 << 0 << 0 << 1 << 0.0 << 0.0 << 0.0 << 0.1 << 2 << 0.0 << 0.0 << 0.0 << 0.0;
        }
    });
    CKrdDoc fresh;
    ReadDrawing(fresh, bytes);
    // The second group goes into the first, but nothing follows to fill it. Dropping it leaves the
    // first group empty, so that one goes too.
    EXPECT_TRUE(fresh.GetRootGroup()->GetMemberIDs().empty());
    EXPECT_EQ(fresh.GetEntity(1), nullptr);
    EXPECT_EQ(fresh.GetEntity(2), nullptr);
    // The dropped groups had used ids 1 and 2, which are not handed out again.
    EXPECT_EQ(fresh.GetNextEntityID(), 3);
}
