// The built-in material table and materials, texture effects and texture
// files given to shaded objects and compound objects.
#include "../entities/test_entity.h"

#include "document/krd_doc.h"
#include "document/material_table.h"
#include "document/shaded_object.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string NameAt(int index)
{
    MaterialRecord record;
    if (!GetMaterialRecord(index, record))
        return "<none>";
    char buffer[MaterialRecord::kNameSize];
    return GetMaterialName(record, buffer);
}

// A shaded object as the material commands see it.
class TestShade : public CGroup, public ShadedObject {
public:
    explicit TestShade(CKrdDoc* document)
        : CGroup(document)
    {
    }
    WORD GetTextureCode() const override { return code; }
    void SetEffectType(int number) override
    {
        code = WORD(1000 + number);
        texture.clear();
    }
    void SetTextureName(const char* name) override { texture = name; }
    void FreeShadeBitmap() override { ++freed; }
    void SetShadeMode(short mode, COLORREF value) override
    {
        code = WORD(mode);
        color = value;
    }
    void InvalidateInViews(const CPoint3D*, int) override { ++invalidated; }

    WORD code = 0;
    COLORREF color = 0;
    std::string texture = "old.bmp";
    int freed = 0;
    int invalidated = 0;
};

TestShade* AddShade(CKrdDoc& doc, CGroup* parent, int compound, WORD code)
{
    auto* shade = new TestShade(&doc);
    shade->SetTypeCode(kPlaneType);
    shade->SetOwnsMembers(compound);
    shade->code = code;
    const int id = doc.GetNextEntityID();
    shade->SetID(id);
    shade->SetOwnerID(parent->GetID());
    doc.RegisterEntity(id, shade);
    parent->AddMember(id);
    return shade;
}

class Materials : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadMaterialTable();
        // A compound solid: its frame and two faces; beside it a single
        // face, and a plain group holding a face of its own.
        solid = AddShade(doc, doc.GetRootGroup(), 1, 0);
        solid->SetTypeCode(kGridType);
        faces[0] = AddShade(doc, solid, 1, 0);
        faces[1] = AddShade(doc, solid, 1, 5);
        outline = AddTestEntity(doc, solid, { { 0, 0, 0 }, { 5, 5, 0 } });
        single = AddShade(doc, doc.GetRootGroup(), 0, 0);
        plain = AddTestGroup(doc, nullptr, 0);
        inPlain = AddShade(doc, plain, 0, 0);
    }
    void TearDown() override { FreeMaterialTable(); }

    std::vector<TestShade*> All() const { return { solid, faces[0], faces[1], single, inPlain }; }

    CKrdDoc doc;
    TestShade* solid = nullptr;
    TestShade* faces[2] = {};
    CTestEntity* outline = nullptr;
    TestShade* single = nullptr;
    CGroup* plain = nullptr;
    TestShade* inPlain = nullptr;
};

} // namespace

TEST(MaterialTable, HoldsTheBuiltInMaterialsInOrder)
{
    LoadMaterialTable();
    const std::vector<std::string> names = { "Aluminum", "Army", "Black", "Brass", "Brick",
        "Cherry", "Chrome", "Cobalt", "Concrete", "CrystalB", "General", "Gold", "Leaves", "Marble",
        "Oak", "Pearl", "Roof", "RoyalB", "Ruby", "Steel", "Turq", "Walnut", "White" };
    ASSERT_EQ(GetMaterialCount(), int(names.size()));
    for (int i = 0; i < GetMaterialCount(); ++i)
        EXPECT_EQ(NameAt(i), names[std::size_t(i)]) << i;
    EXPECT_EQ(GetMaterialColor(FindMaterialByName("General")), 0x02000000u);
    EXPECT_EQ(GetMaterialColor(FindMaterialByName("Ruby")), 0x020000FFu);
    EXPECT_EQ(GetMaterialColor(FindMaterialByName("Brass")), 0x0273E2FFu);
    FreeMaterialTable();
}

TEST(MaterialTable, PlacesTheValuesOfALineInTheRecord)
{
    LoadMaterialTable();
    MaterialRecord brick;
    ASSERT_TRUE(GetMaterialRecord(FindMaterialByName("Brick"), brick));
    // Brick 0 100 0 20 169 73 73 66 14 2 40.
    const std::vector<int> expected = { 0, 100, 20, 0, 40, 2, 169, 73, 73, 66, 14 };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(brick.bytes[i], expected[i]) << "byte " << i;
    EXPECT_EQ(brick.bytes[28], 255);
    FreeMaterialTable();
}

TEST(MaterialTable, FindsNamesWithoutRegardToCase)
{
    LoadMaterialTable();
    const struct {
        const char* name;
        WORD index;
    } cases[] = { { "gold", 11 }, { "GOLD", 11 }, { "Aluminum", 0 }, { "white", 22 },
        { "Golden", kNoMaterial }, { "", kNoMaterial }, { nullptr, kNoMaterial } };
    for (const auto& c : cases)
        EXPECT_EQ(FindMaterialByName(c.name), c.index) << (c.name ? c.name : "null");
    FreeMaterialTable();
}

TEST(MaterialTable, ReadingStopsAtALineWithoutTwelveFieldsAndSkipsKnownNames)
{
    LoadMaterialTableFromText("One 1 2 3 4 5 6 7 8 9 10 11;\r\n"
                              "one 9 9 9 9 9 9 9 9 9 9 9;\r\n"
                              "AVeryLongMaterialNameIndeed 1 1 1 1 1 1 1 1 1 1 1;\r\n"
                              "Two 1 2 3;\r\n"
                              "Three 1 2 3 4 5 6 7 8 9 10 11;\r\n");
    ASSERT_EQ(GetMaterialCount(), 2);
    EXPECT_EQ(NameAt(0), "One");
    EXPECT_EQ(NameAt(1), "AVeryLongMateria"); // cut to the record's 16 characters
    LoadMaterialTableFromText("Last 1 2 3 4 5 6 7 8 9 10 11;");
    EXPECT_EQ(GetMaterialCount(), 1);
    FreeMaterialTable();
    EXPECT_EQ(GetMaterialCount(), 0);
    EXPECT_EQ(GetMaterialColor(0), 0x02000000u);
}

TEST(MaterialTable, ADuplicateIsAddedUnderANumberedName)
{
    LoadMaterialTable();
    MaterialRecord steel;
    ASSERT_TRUE(GetMaterialRecord(FindMaterialByName("Steel"), steel));
    EXPECT_EQ(IsNewMaterial(steel), 0);
    ASSERT_EQ(AddMaterial(steel), 1);
    EXPECT_EQ(NameAt(23), "Mat_23");
    MaterialRecord unnamed = steel;
    std::fill(unnamed.bytes.begin() + MaterialRecord::kNameOffset, unnamed.bytes.end(), 0);
    EXPECT_EQ(IsNewMaterial(unnamed), 0); // same eleven values as Steel
    unnamed.bytes[0] = 99;
    EXPECT_EQ(IsNewMaterial(unnamed), 1);
    FreeMaterialTable();
}

// Names of other case count as the same; a record added by value keeps a
// name of up to 20 characters.
TEST(MaterialTable, RecordsAddedByValueKeepTheirNames)
{
    LoadMaterialTable();
    const auto named = [](const char* name) {
        MaterialRecord record;
        std::fill(record.bytes.begin(), record.bytes.begin() + 11, BYTE(7));
        std::copy(
            name, name + std::strlen(name), record.bytes.begin() + MaterialRecord::kNameOffset);
        return record;
    };
    const int count = GetMaterialCount();
    ASSERT_EQ(AddMaterial(named("steel")), 1);
    EXPECT_EQ(NameAt(count), "Mat_" + std::to_string(count));
    ASSERT_EQ(AddMaterial(named("Twenty_Characters_Ab")), 1);
    EXPECT_EQ(NameAt(count + 1), "Twenty_Characters_Ab");
    EXPECT_EQ(FindMaterialByName("twenty_characters_ab"), count + 1);
    EXPECT_EQ(FindDuplicateMaterial(named("TWENTY_CHARACTERS_AB")), 0);
    FreeMaterialTable();
}

TEST(MaterialTable, AFullTableGrowsByTenRecords)
{
    LoadMaterialTable();
    EXPECT_EQ(GetMaterialCapacity(), 256);
    MaterialRecord record;
    for (int i = GetMaterialCount(); i < 256; ++i) {
        record.bytes[0] = BYTE(i);
        record.bytes[1] = BYTE(i >> 8);
        ASSERT_EQ(AddMaterial(record), 1);
    }
    EXPECT_EQ(GetMaterialCapacity(), 256);
    record.bytes[1] = 0xFF;
    ASSERT_EQ(AddMaterial(record), 1);
    EXPECT_EQ(GetMaterialCount(), 257);
    EXPECT_EQ(GetMaterialCapacity(), 266);
    FreeMaterialTable();
}

TEST(MaterialTable, DocumentGivesThePaletteRelativeColour)
{
    LoadMaterialTableFromText("");
    MaterialRecord orange;
    orange.bytes[6] = 255;
    orange.bytes[7] = 128;
    orange.bytes[8] = 0;
    ASSERT_EQ(AddMaterial(orange), 1);
    CKrdDoc doc;
    EXPECT_EQ(doc.GetMaterialColor(0), 0x020080FFu);
    FreeMaterialTable();
}

TEST_F(Materials, AFaceOfACompoundObjectChangesTheWholeObjectRedrawnOnce)
{
    const WORD gold = FindMaterialByName("Gold");
    doc.ApplyMaterial(faces[0], gold);
    for (TestShade* shade : { solid, faces[0], faces[1] }) {
        EXPECT_EQ(shade->code, gold);
        EXPECT_EQ(shade->color, GetMaterialColor(gold));
        EXPECT_EQ(shade->freed, 1);
    }
    EXPECT_EQ(solid->invalidated, 1);
    EXPECT_EQ(faces[0]->invalidated + faces[1]->invalidated, 0);
    EXPECT_EQ(single->code, 0);
    EXPECT_EQ(inPlain->code, 0);
}

TEST_F(Materials, OnlyShadedObjectsOutsideCompoundObjectsChangeAlone)
{
    const WORD ruby = FindMaterialByName("Ruby");
    doc.ApplyMaterial(single, ruby);
    EXPECT_EQ(single->code, ruby);
    EXPECT_EQ(single->invalidated, 1);
    // A plain group outside a compound object and a plain entity: nothing.
    doc.ApplyMaterial(plain, ruby);
    doc.ApplyMaterial(outline, ruby);
    doc.ApplyMaterial(nullptr, ruby);
    EXPECT_EQ(inPlain->code, 0);
    EXPECT_EQ(solid->code, 0);
}

TEST_F(Materials, TheSameOrAnUnknownMaterialKeepsTheCachedImage)
{
    doc.ApplyMaterial(single, 0);
    doc.ApplyMaterialByName(single, "NoSuchMaterial");
    EXPECT_EQ(single->freed, 0);
    EXPECT_EQ(single->code, 0);
    doc.ApplyMaterialByName(faces[0], "gold");
    EXPECT_EQ(faces[1]->code, FindMaterialByName("Gold"));
}

TEST_F(Materials, EffectsChangeObjectsWithAnotherEffectOnly)
{
    faces[1]->code = 1007;
    doc.ApplyEffectType(faces[1], 0);
    EXPECT_EQ(faces[0]->freed, 0);
    doc.ApplyEffectType(faces[1], 7);
    EXPECT_EQ(faces[1]->freed, 0);
    EXPECT_EQ(faces[0]->code, 1007);
    EXPECT_EQ(faces[0]->freed, 1);
    EXPECT_TRUE(faces[0]->texture.empty());
    EXPECT_EQ(solid->code, 1007);
}

TEST_F(Materials, TextureFilesGoToEveryShadedMember)
{
    doc.ApplyTextureName(faces[1], "wood.png");
    for (TestShade* shade : { solid, faces[0], faces[1] }) {
        EXPECT_EQ(shade->texture, "wood.png");
        EXPECT_EQ(shade->freed, 1);
    }
    EXPECT_EQ(single->texture, "old.bmp");
}

TEST_F(Materials, DropsReturnThePickedIdOrMinusOne)
{
    CTestEntity* line = AddTestEntity(doc, nullptr, { { 100, 100, 0 }, { 120, 120, 0 } });
    EXPECT_EQ(doc.DropMaterialAtPoint("Gold", CPoint(500, 500)), -1);
    EXPECT_EQ(doc.DropTextureAtPoint("7", CPoint(500, 500)), -1);
    EXPECT_EQ(doc.DropMaterialAtPoint("Gold", CPoint(110, 110)), line->GetID());
    EXPECT_EQ(doc.DropTextureAtPoint("not a number", CPoint(110, 110)), line->GetID());
}
