// The entity model: a new entity's fields, names, extents, points, copying,
// layers, selection and erasure, moves, line widths and the type-code table.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/entity_types.h"
#include "entities/grid_entity.h"
#include "entities/group.h"
#include "entities/smart_line_entity.h"
#include "entities/text_entity.h"
#include "geometry/matrix4.h"
#include "geometry/type_codes.h"
#include "test_entity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

// Drives entities through their public interface and checks the state that they, their group and
// the document end up in. The fixture gives each test a fresh document, so selection, layer
// settings and change lists don't leak between tests. Some tests build an entity on the stack,
// which goes away before the document does; others get a raw pointer from AddTestEntity or
// AddTestGroup, whose result is tied into the document and, where given, a parent group. Rules
// with several variants run as tables of cases, and one test is repeated for several entity
// classes through a factory.
class EntityTest : public ::testing::Test {
protected:
    CKrdDoc doc;
};

// Checks all three coordinates even if the first differs, since EXPECT does not stop the test.
// EXPECT_DOUBLE_EQ allows a few units in the last place. A failure is reported at these lines, not
// at the caller's.
void ExpectPoint(const CPoint3D& p, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

class CurrentDocumentHost : public TestAppContext {
public:
    // Only borrows the document, which must outlive the host.
    explicit CurrentDocumentHost(CKrdDoc* document)
        : m_document(document)
    {
    }
    CKrdDoc* GetActiveDocument() const override { return m_document; }
    // Five different numbers, so that a default landing in the wrong fill field shows up. They
    // come out as gradient style, colour mode, first colour, second colour and preset, in that
    // order.
    FillEffectDefaults GetFillEffectDefaults() const override { return { 3, 2, 11, 22, 4 }; }

private:
    CKrdDoc* m_document;
};

} // namespace

TEST_F(EntityTest, NewEntityStartsFromTheDefaults)
{
    CTestEntity entity(&doc);
    EXPECT_EQ(entity.GetDocument(), &doc);
    EXPECT_EQ(entity.GetID(), -999);
    EXPECT_EQ(entity.GetFillKind(), 0);
    EXPECT_TRUE(entity.GetFillName().IsEmpty());
    EXPECT_EQ(entity.GetStartArrowhead(), 6);
    EXPECT_EQ(entity.GetEndArrowhead(), 6);
    EXPECT_EQ(entity.GetShadowColor(), 0x02C0C0C0u);
    EXPECT_EQ(entity.GetShadowOffset(), 10);
    EXPECT_EQ(entity.GetUndoCopyID(), -1);
    // Left unset by the original constructor; a fresh entity starts at 0.
    EXPECT_EQ(entity.GetOwnerID(), 0);
    EXPECT_FALSE(entity.IsUndoRecorded());
    const CFillEffect& fill = entity.GetFillEffect();
    EXPECT_EQ(fill.variant, -1);
    EXPECT_EQ(fill.radialX, 0.5f);
    EXPECT_EQ(fill.radialY, 0.5f);
    EXPECT_EQ(fill.radialParameter, 0);
    // The fill-effects sheet's initial gradient: two colours, white to blue.
    EXPECT_EQ(fill.colorMode, 1);
    EXPECT_EQ(fill.firstColor, RGB(255, 255, 255));
    EXPECT_EQ(fill.secondColor, RGB(0, 0, 255));
    CPoint3D minimum, maximum;
    entity.GetExtents(minimum, maximum);
    // The empty box is held inside out: the minimum is above the maximum. Any ordinary coordinate
    // is below 1e10 and above -1e10, so the first point added replaces both corners.
    ExpectPoint(minimum, 1e10, 1e10, 1e10);
    ExpectPoint(maximum, -1e10, -1e10, -1e10);
}

TEST_F(EntityTest, WithoutADocumentTheHostsCurrentDocumentAndFillDefaultsApply)
{
    // Nothing hands the host to the entity, so it has to exist before the entity is built.
    CurrentDocumentHost host(&doc);
    CTestEntity entity;
    EXPECT_EQ(entity.GetDocument(), &doc);
    const CFillEffect& fill = entity.GetFillEffect();
    EXPECT_EQ(fill.gradientStyle, 3);
    EXPECT_EQ(fill.colorMode, 2);
    EXPECT_EQ(fill.firstColor, 11u);
    EXPECT_EQ(fill.secondColor, 22u);
    EXPECT_EQ(fill.preset, 4);
}

TEST_F(EntityTest, DefaultNameFollowsTheIdAndASetNameStays)
{
    CTestEntity entity(&doc);
    entity.SetID(17);
    EXPECT_EQ(std::string(entity.GetName()), "Entity 17");
    entity.SetID(18);
    EXPECT_EQ(std::string(entity.GetName()), "Entity 18");
    // Asking for the name twice has stored nothing. Had the first call kept "Entity 17", the
    // second could not have followed the id to 18.
    EXPECT_TRUE(entity.GetStoredName().IsEmpty());
    entity.SetName("kept");
    entity.SetID(19);
    EXPECT_EQ(std::string(entity.GetName()), "kept");
}

// Copying an unnamed entity (as a new entity is made from its unassigned
// template) names neither: each formats its own current id.
struct UnnamedCopyCase {
    const char* name;
    // A factory and not an object, because the test needs two separate entities of the same class.
    // The result is deleted through CEntity, which therefore needs a virtual destructor.
    std::function<std::unique_ptr<CEntity>(CKrdDoc*)> make;
    // Ends in a space, as the test appends the id's digits directly to it.
    const char* prefix;
};

// googletest finds this by argument-dependent lookup, so it must stay in the same namespace as
// UnnamedCopyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const UnnamedCopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnnamedCopyTest : public EntityTest,
                        public ::testing::WithParamInterface<UnnamedCopyCase> { };

TEST_P(UnnamedCopyTest, CopyingNamesNothing)
{
    const UnnamedCopyCase& c = GetParam();
    std::unique_ptr<CEntity> source = c.make(nullptr);
    std::unique_ptr<CEntity> target = c.make(nullptr);
    ASSERT_EQ(source->GetID(), kUnassignedEntityID);
    // Flag 1 asks for the full copy, which includes the name. The ids are still unassigned here,
    // so a name formatted during the copy would stay frozen in the target and be caught below.
    source->CopyTo(target.get(), 1);
    EXPECT_TRUE(source->GetStoredName().IsEmpty());
    EXPECT_TRUE(target->GetStoredName().IsEmpty());
    // The two ids differ, so a target that took over the source's name or id would not pass.
    source->SetID(31);
    target->SetID(32);
    EXPECT_EQ(std::string(source->GetName()), std::string(c.prefix) + "31");
    EXPECT_EQ(std::string(target->GetName()), std::string(c.prefix) + "32");
}

// The last argument turns each case name into part of the test name. googletest accepts only
// letters, digits and underscores there and needs the names to be unique, hence "SmartLine" in one
// word.
INSTANTIATE_TEST_SUITE_P(Kinds, UnnamedCopyTest,
    ::testing::Values(
        UnnamedCopyCase { "Entity",
            [](CKrdDoc* d) { return std::unique_ptr<CEntity>(new CTestEntity(d)); }, "Entity " },
        UnnamedCopyCase { "Text",
            [](CKrdDoc* d) { return std::unique_ptr<CEntity>(new CTextEntity(d)); },
            "TextEntity " },
        UnnamedCopyCase {
            "Group", [](CKrdDoc* d) { return std::unique_ptr<CEntity>(new CGroup(d)); }, "Group " },
        UnnamedCopyCase { "Grid",
            [](CKrdDoc* d) { return std::unique_ptr<CEntity>(new C3DGridEntity(d)); },
            "GridEntity " },
        UnnamedCopyCase { "SmartLine",
            [](CKrdDoc* d) {
                auto line = std::make_unique<CSmartLineEntity>(d);
                // Source and target both come from this factory, so both are of line type 1 when
                // "Road " is expected.
                line->SetLineType(1);
                return std::unique_ptr<CEntity>(std::move(line));
            },
            "Road " }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntityTest, FirstPointSetsBothCornersOfTheEmptyBox)
{
    CTestEntity entity(&doc);
    entity.ExtendExtents(CPoint3D(1, 2, 3));
    CPoint3D minimum, maximum;
    entity.GetExtents(minimum, maximum);
    ExpectPoint(minimum, 1, 2, 3);
    ExpectPoint(maximum, 1, 2, 3);
    // Each axis grows separately: x lowers the minimum from 1 to -1, y raises the maximum from 2
    // to 5, and z stays at 3.
    entity.ExtendExtents(CPoint3D(-1, 5, 3));
    entity.GetExtents(minimum, maximum);
    ExpectPoint(minimum, -1, 2, 3);
    ExpectPoint(maximum, 1, 5, 3);
    // The third argument is a margin around the box in x and y, not a z coordinate. The box is
    // -1..1 by 2..5, so a margin of 0.5 makes it -1.5..1.5 by 1.5..5.5. The point lies exactly on
    // the corner of that, and the edge counts as inside; -1.6 is just beyond it.
    EXPECT_TRUE(entity.ExtentsContainPoint(-1.5, 5.5, 0.5));
    EXPECT_FALSE(entity.ExtentsContainPoint(-1.6, 3, 0.5));
}

TEST_F(EntityTest, HasAngleFromOneMillionth)
{
    struct Case {
        double angle;
        int expected;
    };
    // The size of the angle is compared, whatever its sign, and the limit itself already counts as
    // an angle.
    const Case cases[] = { { 0.0, 0 }, { 5e-7, 0 }, { -5e-7, 0 }, { 1e-6, 1 }, { -1e-6, 1 } };
    CTestEntity entity(&doc);
    for (const Case& c : cases) {
        entity.SetAngle(c.angle);
        EXPECT_EQ(entity.HasAngle(), c.expected) << c.angle;
    }
}

TEST_F(EntityTest, PointAccessorsStayWithinTheArray)
{
    CTestEntity* entity = AddTestEntity(doc, nullptr, { { 1, 1, 1 }, { 2, 2, 2 } });
    // A count larger than the array (as CopyTo without points leaves it).
    entity->SetPointCount(5);
    CPoint3D out[5];
    out[2] = CPoint3D(9, 9, 9);
    int count = 0;
    entity->GetAllPoints(out, &count);
    // The count reported is that of the points really held, 2, not the 5 set above.
    EXPECT_EQ(count, 2);
    // Asks for three points from index 1. The result is 4, that is 1 + 3, although only index 1
    // exists and one point is written; don't take it for the number of points copied.
    EXPECT_EQ(entity->GetPoints(out, 3, 1), 4);
    ExpectPoint(out[0], 2, 2, 2);
    ExpectPoint(out[1], 2, 2, 2); // not overwritten: index 2 does not exist
    const CPoint3D moved[] = { { 7, 7, 7 }, { 8, 8, 8 } };
    // Aims at indexes 1 and 2. Index 1 takes the sevens, and the eights are dropped because the
    // array is not extended.
    entity->SetPoints(moved, 2, 1);
    entity->GetPoints(out, 2, 0);
    ExpectPoint(out[0], 1, 1, 1);
    ExpectPoint(out[1], 7, 7, 7);
}

TEST_F(EntityTest, CopyWithoutFullFlagKeepsTargetsNamePointsAndExtents)
{
    CTestEntity* source = AddTestEntity(doc, nullptr, { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } });
    source->SetTypeCode(kCurveType);
    source->SetColor(RGB(1, 2, 3));
    source->SetLayer(7);
    source->SetName("source");
    source->SetReservedWords(0xA, 0xB);
    CTestEntity* target = AddTestEntity(doc, nullptr, { { 0, 0, 0 } });
    target->SetName("target");
    target->SetMark(1);
    // Flag 0 copies attributes only. The target's count becomes 3 while its array still holds one
    // point, which is why the point accessors must check against the array and not the count.
    source->CopyTo(target, 0);
    EXPECT_EQ(target->GetTypeCode(), 4);
    EXPECT_EQ(target->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(target->GetLayer(), 7);
    EXPECT_EQ(target->GetReservedWord(1), 0xBu);
    EXPECT_EQ(target->GetPointCount(), 3);
    EXPECT_EQ(target->GetMark(), 0);
    EXPECT_EQ(std::string(target->GetName()), "target");
    CPoint3D minimum, maximum;
    target->GetExtents(minimum, maximum);
    ExpectPoint(maximum, 0, 0, 0);

    // The full copy brings over the name, points and extents that the first one left alone.
    source->CopyTo(target, 1);
    EXPECT_EQ(std::string(target->GetName()), "source");
    CPoint3D points[3];
    target->GetPoints(points, 3, 0);
    ExpectPoint(points[2], 7, 8, 9);
    target->GetExtents(minimum, maximum);
    ExpectPoint(maximum, 7, 8, 9);
}

TEST_F(EntityTest, CopyHelpersSkipAMissingUndoCopy)
{
    CTestEntity* entity = AddTestEntity(doc, nullptr, { { 1, 1, 1 } });
    entity->SetTypeCode(kCurveType);
    entity->SetColor(RGB(5, 5, 5));
    ASSERT_EQ(entity->GetUndoCopyID(), -1);
    // -1 would name the root group: nothing may be read through it.
    entity->CopyAttributesFrom(nullptr);
    // An id of -1 must leave the points as they are.
    entity->CopyPointsFrom(entity->GetUndoCopyID());
    EXPECT_EQ(entity->GetColor(), RGB(5, 5, 5));
    EXPECT_EQ(entity->GetTypeCode(), 4);
    EXPECT_EQ(entity->GetPointCount(), 1);

    // Duplicate leaves the entity with an undo copy, and a null source then means that copy. The
    // colour is changed afterwards, so getting 5, 5, 5 back shows that it was read from the
    // duplicate. A result of 0 would mean that no copy was made.
    const int copy = entity->Duplicate(0);
    entity->SetColor(RGB(6, 6, 6));
    entity->CopyAttributesFrom(nullptr);
    EXPECT_EQ(entity->GetColor(), RGB(5, 5, 5));
    EXPECT_NE(copy, 0);
}

// In multiple layer mode a layer is editable if it has flag 4; otherwise only the current layer
// is, whatever its flags. In both modes an entity is unlocked only if its layer is editable and
// also has flag 2. So flag 4 alone gives editable yet locked, and layer 3 with both flags is
// locked as soon as the mode is off.
TEST_F(EntityTest, EditableLayerDependsOnMultipleLayerMode)
{
    struct Case {
        BOOL multiple;
        int layer;
        BYTE flags;
        BOOL editable;
        BOOL locked;
    };
    // The current layer is 1.
    const Case cases[] = {
        { TRUE, 3, 2 | 4, TRUE, FALSE },
        { TRUE, 3, 2, FALSE, TRUE },
        { TRUE, 3, 4, TRUE, TRUE },
        { FALSE, 1, 0, TRUE, TRUE },
        { FALSE, 1, 2, TRUE, FALSE },
        { FALSE, 3, 2 | 4, FALSE, TRUE },
    };
    CTestEntity entity(&doc);
    doc.SetCurrentLayer(1);
    for (const Case& c : cases) {
        doc.SetLayerFlags(c.layer, c.flags);
        doc.SetMultipleLayer(c.multiple);
        // Set again after the mode switch, so that the case's flags hold when the entity is asked,
        // whatever the switch does to them.
        doc.SetLayerFlags(c.layer, c.flags);
        entity.SetLayer(BYTE(c.layer));
        EXPECT_EQ(entity.IsOnEditableLayer(), c.editable) << c.multiple << " " << c.layer;
        EXPECT_EQ(entity.IsLocked(), c.locked) << c.multiple << " " << c.layer;
    }
    // The last case leaves single layer mode on and the entity on layer 3, while the current layer
    // is 1. A type with editable points is therefore not enough until the entity moves to layer 1.
    entity.SetTypeCode(kCloudType);
    EXPECT_FALSE(entity.IsPointEditable());
    entity.SetLayer(1);
    EXPECT_TRUE(entity.IsPointEditable());
}

TEST_F(EntityTest, SelectAndErase)
{
    CTestEntity* a = AddTestEntity(doc, nullptr);
    CTestEntity* b = AddTestEntity(doc, nullptr);
    a->Select(0);
    EXPECT_EQ(a->GetMark(), 1);
    // Slot 0 of the list holds the number of selected entities; their ids follow from slot 1.
    EXPECT_EQ(doc.LockSelectionList()[0], 1);
    // Any other mode selects this one alone.
    b->Select(1);
    EXPECT_EQ(a->GetMark(), 0);
    EXPECT_EQ(b->GetMark(), 1);
    EXPECT_EQ(doc.LockSelectionList()[0], 1);
    EXPECT_EQ(doc.LockSelectionList()[1], b->GetID());
    EXPECT_EQ(doc.GetFirstSelectedEntity(), b);

    // Erasing marks the entity but does not destroy it, so b can still be read. It also drops out
    // of the selection, and the argument comes back as its journal state.
    b->Erase(1);
    EXPECT_TRUE(b->IsErased());
    EXPECT_EQ(b->GetMark(), 0);
    EXPECT_EQ(b->GetJournalState(), 1);
    EXPECT_EQ(doc.LockSelectionList()[0], 0);
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(doc.GetChangedEntityIDs().size(), 1u);
    EXPECT_EQ(doc.GetChangedEntityIDs()[0], b->GetID());
    // Erasing an entity that is not selected leaves the count alone.
    a->Select(0);
    CTestEntity* c = AddTestEntity(doc, nullptr);
    c->Erase(0);
    EXPECT_EQ(doc.LockSelectionList()[0], 1);
    EXPECT_EQ(c->GetJournalState(), 0);
}

TEST_F(EntityTest, MoveRecalculatesUnlessTold)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    CTestEntity* entity = AddTestEntity(doc, group, { { 0, 0, 0 }, { 1, 1, 0 } });
    // Gives the group its starting box, 0..1 in x and y, against which the growth below is
    // measured.
    group->RecalcExtents(0, 0);
    // Flag 1 skips the group's recalculation. The entity's own box moves to 10..11 in x, but the
    // group is only stretched to hold it: its maximum becomes 11 while its minimum stays at 0,
    // where no member lies any more.
    entity->Move(CPoint3D(10, 0, 0), 1);
    CPoint3D minimum, maximum;
    entity->GetExtents(minimum, maximum);
    ExpectPoint(minimum, 10, 0, 0);
    group->GetExtents(minimum, maximum);
    ExpectPoint(maximum, 11, 1, 0); // grown by the member, not recalculated
    EXPECT_DOUBLE_EQ(minimum.x, 0);
    // Flag 0 recalculates the group from its members, so the stale minimum jumps from 0 to 10 in x
    // and the box fits the entity again.
    entity->Move(CPoint3D(0, 5, 0), 0);
    group->GetExtents(minimum, maximum);
    ExpectPoint(minimum, 10, 5, 0);
    ExpectPoint(maximum, 11, 6, 0);
}

TEST_F(EntityTest, TransformWithoutRecalculationLeavesExtents)
{
    CTestEntity* entity = AddTestEntity(doc, nullptr, { { 1, 0, 0 } });
    entity->SetReferencePoint(CPoint3D(1, 1, 0));
    CMatrix4 scale;
    // A different factor for each axis, so that mixed-up axes would show.
    scale.SetScale(2, 3, 4);
    // The last argument decides whether the extents are recalculated. The point and the reference
    // point are transformed, but the box still starts at x = 1.
    entity->TransformPoints(scale, 1, 0);
    CPoint3D point;
    entity->GetPoints(&point, 1, 0);
    ExpectPoint(point, 2, 0, 0);
    ExpectPoint(entity->GetReferencePoint(), 2, 3, 0);
    CPoint3D minimum, maximum;
    entity->GetExtents(minimum, maximum);
    ExpectPoint(minimum, 1, 0, 0);
    entity->TransformPoints(scale, 1, 1);
    entity->GetExtents(minimum, maximum);
    // The second scaling works on the already scaled point: 1 * 2 * 2 = 4.
    ExpectPoint(minimum, 4, 0, 0);
}

TEST_F(EntityTest, CentreReferencePointIsTheMiddleOfTheExtents)
{
    CTestEntity* entity = AddTestEntity(doc, nullptr, { { 0, 0, 0 }, { 4, 2, 6 } });
    entity->CenterReferencePoint();
    ExpectPoint(entity->GetReferencePoint(), 2, 1, 3);
}

TEST_F(EntityTest, BaseDefaultsCannotCopyForUndo)
{
    CTestEntity entity(&doc);
    // The qualified name bypasses virtual dispatch and reaches the base version, which makes no
    // copy and returns 0.
    EXPECT_EQ(entity.CEntity::Duplicate(0), 0);
    EXPECT_EQ(entity.CloneIntoDocument(0, &doc), nullptr);
    CRect rect(1, 2, 3, 4);
    // The base version must leave the caller's rectangle untouched, so it is filled with four
    // recognisable values first.
    entity.GetScreenRect(&rect, nullptr, 1);
    EXPECT_EQ(rect, CRect(1, 2, 3, 4));
}

TEST_F(EntityTest, DestructionLeavesTheOwnerAndTheMap)
{
    CGroup* group = AddTestGroup(doc, nullptr, 0);
    CTestEntity* entity = AddTestEntity(doc, group);
    // Read before Delete, since the entity may not be used afterwards.
    const int id = entity->GetID();
    entity->Delete();
    EXPECT_EQ(doc.GetEntity(id), nullptr);
    EXPECT_TRUE(group->GetMemberIDs().empty());
}

TEST(EntityTypes, TableNamesAndLabels)
{
    struct Case {
        int code;
        const char* name;
        const char* label;
    };
    // Code 92 has an entry with two empty strings, whereas 13 and 0 below have no entry at all.
    // Callers must tell an empty name from a null result.
    const Case cases[] = {
        { 1, "Vector", "Vector" },
        { 4, "Curve", "Curve (Spline)" },
        { 16, "Circle/Arc", "Circle / Arc" },
        { 17, "", "Hatch" },
        { 43, "New Text", "Text (Art)" },
        { 78, "Dimension Radus Progress", "Dimension Radius Progressive" },
        { 90, "", "Bitmap" },
        { 92, "", "" },
    };
    for (const Case& c : cases) {
        const EntityTypeInfo* info = FindEntityTypeInfo(c.code);
        // An ASSERT, as the pointer is used right after it. It ends the whole test, so later codes
        // are not checked once one is missing.
        ASSERT_NE(info, nullptr) << c.code;
        EXPECT_STREQ(info->name, c.name);
        EXPECT_STREQ(info->filterLabel, c.label);
    }
    EXPECT_EQ(FindEntityTypeInfo(13), nullptr);
    EXPECT_EQ(FindEntityTypeInfo(0), nullptr);
    int editable = 0;
    for (int code = 0; code < 256; ++code)
        editable += IsPointEditableType(code);
    // Counts over every value a byte can hold, so making another type point-editable means
    // changing this number too.
    EXPECT_EQ(editable, 15);
    EXPECT_TRUE(IsPointEditableType(91));
    EXPECT_FALSE(IsPointEditableType(16));
}

TEST_F(EntityTest, CenterOfGravityFollowsTheTessellatedOutline)
{
    // Expected centres worked out by hand: the square's and the L-shape's by
    // splitting them into rectangles, the circle's from its definition.
    struct Case {
        const char* name;
        BYTE type;
        // The list doesn't own its points. They live as long as the cases array, so a Case must
        // not be kept beyond this test.
        std::initializer_list<CPoint3D> points;
        double x, y;
    } cases[] = {
        { "square without its closing point", 1,
            { { 0, 0, 5 }, { 4, 0, 5 }, { 4, 4, 5 }, { 0, 4, 5 } }, 2, 2 },
        { "two coincident points", 1, { { 3, 7, 1 }, { 3, 7, 1 } }, 3, 7 },
        { "two points", 1, { { 0, 0, 0 }, { 6, 2, 0 } }, 3, 1 },
        { "three collinear points have no area", 1, { { 1, 1, 0 }, { 2, 2, 0 }, { 3, 3, 0 } }, 0,
            0 },
        // An L of a 4x1 bar and a 1x3 post: areas 4 and 3, centres (2, .5) and (.5, 2.5).
        { "L-shape, clockwise", 1,
            { { 0, 0, 0 }, { 0, 4, 0 }, { 1, 4, 0 }, { 1, 1, 0 }, { 4, 1, 0 }, { 4, 0, 0 } },
            (4 * 2.0 + 3 * 0.5) / 7, (4 * 0.5 + 3 * 2.5) / 7 },
        // Circle type: centre, rim point and the closing third point.
        { "circle", 16, { { 10, 20, 0 }, { 15, 20, 0 }, { 15, 20, 0 } }, 10, 20 },
    };
    for (const Case& c : cases) {
        CTestEntity* e = AddTestEntity(doc, nullptr, c.points);
        e->SetTypeCode(c.type);
        // Starts off at a value no case expects, so an output that was never written is noticed,
        // even where the answer is 0, 0.
        CPoint3D centre(-1, -1, -1);
        e->GetCenterOfGravity(&centre, nullptr);
        EXPECT_NEAR(centre.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(centre.y, c.y, 1e-9) << c.name;
        // The centre is flat: z is exactly 0 even for the points at height 5 or 1.
        EXPECT_EQ(centre.z, 0.0) << c.name;
    }
}

// What counts is thickness times view scale, and 2 is already wide: 0.5 in a view magnified 4
// times gives 2, while 1.99 at scale 1 falls short. Line type 99 is excluded however thick it is.
TEST_F(EntityTest, WideLineNeedsTwoDeviceUnitsOfThickness)
{
    TestViewPort view;
    const struct {
        const char* name;
        float thickness;
        signed char lineType;
        double viewScale;
        BOOL wide;
    } cases[] = {
        { "two units", 2.0f, 0, 1.0, TRUE },
        { "just under two units", 1.99f, 0, 1.0, FALSE },
        { "thin line in a magnified view", 0.5f, 0, 4.0, TRUE },
        { "line type 99 is never wide", 5.0f, 99, 1.0, FALSE },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.forward.SetScale(c.viewScale, c.viewScale, 1.0);
        CTestEntity entity(&doc);
        entity.SetLineThickness(c.thickness);
        entity.SetLineType(c.lineType);
        EXPECT_EQ(entity.IsWideLine(view.handle()), c.wide);
        // Without a view there is no scale to judge by, so the answer is no even for a thick line.
        EXPECT_FALSE(entity.IsWideLine(nullptr));
        // The half width ignores the view scale: 0.5 gives 0.25 even in the magnified view.
        EXPECT_DOUBLE_EQ(entity.GetHalfLineWidth(), c.thickness / 2.0);
    }
}

TEST_F(EntityTest, SmartLineHalfWidthFollowsTheDrawingUnit)
{
    doc.SetDrawingUnit(1.0);
    const double unit = GetSmartLineHalfWidth(&doc, 1, 2.0);
    doc.SetDrawingUnit(3.0);
    // Rules out zero, with which the proportion below would hold trivially.
    EXPECT_GT(unit, 0.0);
    EXPECT_DOUBLE_EQ(GetSmartLineHalfWidth(&doc, 1, 2.0), 3.0 * unit);
    // Without a document the drawing unit counts as 1, not as the 3 last set on doc.
    EXPECT_DOUBLE_EQ(GetSmartLineHalfWidth(nullptr, 1, 2.0), unit);
}
