// The id look-up and the entity walk as the drawing changes: entities found
// by id whatever order their ids arrive in, walks that meet entities deleted
// under them, and the pass's "anything to draw" answer agreeing with the
// entity count through adding, erasing, restoring, deleting, loading and
// merging.
#include "doc_test_support.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Registers a new line entity under `id`, in no group.
CEntity* RegisterAt(CKrdDoc& doc, int id)
{
    auto* entity = new CDrawEntity(&doc);
    entity->SetID(id);
    EXPECT_TRUE(doc.RegisterEntity(id, entity));
    return entity;
}

TEST(EntityIndex, IdsFarApartAndCloseTogetherAreAllFound)
{
    CKrdDoc doc;
    doc.SetNextEntityID(100000);
    std::vector<std::pair<int, CEntity*>> entries;
    // Far beyond the drawing's size first, then small, then in between: the
    // in-between id is reached again when the dense ids grow past it.
    for (const int id : { 90000, 5, 1500 })
        entries.emplace_back(id, RegisterAt(doc, id));
    for (int id = 10; id < 1700; ++id)
        if (id != 1500)
            entries.emplace_back(id, RegisterAt(doc, id));
    for (const auto& [id, entity] : entries)
        ASSERT_EQ(doc.GetEntity(id), entity) << "id " << id;
    for (const int id : { 1, 9, 1700, 50000, 99999 })
        EXPECT_EQ(doc.GetEntity(id), nullptr) << "id " << id;

    CEntity* neighbour = doc.GetEntity(1501);
    doc.GetEntity(1500)->Delete();
    doc.GetEntity(90000)->Delete();
    EXPECT_EQ(doc.GetEntity(1500), nullptr);
    EXPECT_EQ(doc.GetEntity(90000), nullptr);
    EXPECT_EQ(doc.GetEntity(1501), neighbour);
}

TEST(EntityWalk, EntitiesDeletedDuringAWalkAreNotHandedOut)
{
    CKrdDoc doc;
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(AddLine(doc, { CPoint3D(i, 0, 0), CPoint3D(i, 10, 0) }));
    CEntity* last = doc.GetEntity(ids[3]);

    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    EXPECT_EQ(doc.NextWalkEntity(), doc.GetEntity(ids[0]));
    doc.GetEntity(ids[1])->Delete();
    doc.GetEntity(ids[2])->Delete();
    EXPECT_EQ(doc.NextWalkEntity(), last);
    EXPECT_EQ(doc.NextWalkEntity(), nullptr);
    doc.EndEntityWalk(nullptr);
}

TEST(EntityWalk, NestedWalksKeepTheirOwnPlaces)
{
    CKrdDoc doc;
    for (int i = 0; i < 3; ++i)
        AddLine(doc, { CPoint3D(i, 0, 0), CPoint3D(i, 10, 0) });
    std::vector<int> outer;
    std::vector<int> inner;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity()) {
        outer.push_back(entity->GetID());
        inner = WalkIds(doc, 0, true);
    }
    doc.EndEntityWalk(nullptr);
    EXPECT_EQ(outer, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(inner, (std::vector<int> { 3, 2, 1 }));
}

// The count a walk gives and the quick answer of whether it gives any.
struct Counted {
    int count;
    bool any;
    bool operator==(const Counted&) const = default;
};

void PrintTo(const Counted& counted, std::ostream* out)
{
    *out << counted.count << (counted.any ? " (some)" : " (none)");
}

Counted CountOf(CKrdDoc& doc)
{
    return { doc.GetEntityCount(), doc.HasWalkEntity() != FALSE };
}

class EntityCount : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }
    QTemporaryDir m_dir;
};

TEST_F(EntityCount, FollowsEveryChangeOfTheDrawing)
{
    CKrdDoc doc;
    EXPECT_EQ(CountOf(doc), (Counted { 0, false }));

    const int first = AddLine(doc, { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) });
    const int second = AddLine(doc, { CPoint3D(0, 0, 0), CPoint3D(0, 10, 0) });
    EXPECT_EQ(CountOf(doc), (Counted { 2, true }));

    // A group and its two members are three entities of the walk.
    CDrawEntity params;
    params.SetTypeCode(kGroupTypeCode);
    CGroup* group = doc.AddGroup(&params, nullptr);
    const CPoint3D a[2] = { CPoint3D(20, 20, 0), CPoint3D(30, 30, 0) };
    doc.AddLineToGroup(&params, a, 2, group);
    doc.AddLineToGroup(&params, a, 2, group);
    EXPECT_EQ(CountOf(doc), (Counted { 5, true }));

    // Erased entities stay for undo but are not walked; an erased group
    // takes its members with it.
    doc.GetEntity(first)->Erase(0);
    group->SetErased(TRUE);
    EXPECT_EQ(CountOf(doc), (Counted { 1, true }));
    doc.EraseAllEntities();
    EXPECT_EQ(CountOf(doc), (Counted { 0, false }));

    // Undo brings an erased entity back.
    doc.GetEntity(second)->SetErased(FALSE);
    EXPECT_EQ(CountOf(doc), (Counted { 1, true }));
    doc.GetEntity(second)->Delete();
    EXPECT_EQ(CountOf(doc), (Counted { 0, false }));

    // Loading and merging add the file's entities; a merge arrives in a
    // wrapping group.
    CKrdDoc saved;
    AddLine(saved, { CPoint3D(0, 0, 0), CPoint3D(5, 5, 0) });
    AddLine(saved, { CPoint3D(5, 5, 0), CPoint3D(9, 0, 0) });
    const std::string path = Path("two.tsy");
    ASSERT_TRUE(saved.SaveDrawingFile(path.c_str()));
    CKrdDoc loaded;
    ASSERT_TRUE(loaded.LoadDrawingFile(path.c_str()));
    EXPECT_EQ(CountOf(loaded), (Counted { 2, true }));
    loaded.PushCommandRecord(57600, 0);
    loaded.SetCommandFilePath(path.c_str());
    const CPoint3D at[1] = { CPoint3D(0, 0, 0) };
    ASSERT_TRUE(loaded.MergeAndReleaseStorage(at, 1));
    EXPECT_EQ(CountOf(loaded), (Counted { 5, true }));

    // A file that cannot be read changes nothing.
    const std::string missing = Path("missing.tsy");
    EXPECT_FALSE(loaded.LoadDrawingFile(missing.c_str()));
    EXPECT_EQ(CountOf(loaded), (Counted { 5, true }));
}

} // namespace
