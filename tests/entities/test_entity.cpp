// The test entity class and the drawing builders.
#include "test_entity.h"

#include "document/krd_doc.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"
#include "platform/gdi_objects.h"

#include <vector>

// A minimal concrete entity that records draw calls instead of painting and uses its xy extents as
// its screen shape, with builders that place such entities and groups in a document. Both builders
// set the type code, then go through one helper that assigns the id and owner, registers the
// object and lists it in its parent. Extents come last for an entity, because growing the parent
// depends on the owner already being set.
IMPLEMENT_SERIAL(CTestEntity, CEntity, VERSIONABLE_SCHEMA | 5)

CTestEntity::CTestEntity(CKrdDoc* document)
    : CEntity(document)
{
}

void CTestEntity::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        TakeObjectSchema(ar);
    CEntity::Serialize(ar);
}

void CTestEntity::Draw(CDC*, CViewPort*, int, int noSelection)
{
    ++drawCount;
    lastNoSelection = noSelection;
}

void CTestEntity::DrawOutline(CDC*, CViewPort*, int)
{
}

void CTestEntity::DrawReferencePoints(CDC*, CViewPort*, int)
{
}

void CTestEntity::RecalcExtents(BYTE propagate, BYTE)
{
    // Starting inverted lets the first point set both corners; with no points the box stays
    // inverted.
    SetInvertedExtents();
    for (int i = 0; i < m_pointCount; ++i)
        ExtendExtents(PointAt(i));
    m_frameMin = m_extentsMin;
    m_frameMax = m_extentsMax;
    CGroup* owner = GetOwnerGroup();
    // Growth stops here for an owner id of 0 or below, or a group that does not own its members.
    if (propagate && m_ownerID > 0 && owner && owner->GetOwnsMembers())
        owner->GrowExtentsBy(this);
}

int CTestEntity::Duplicate(int ownerID)
{
    auto* copy = new CTestEntity(m_pDocument);
    CopyTo(copy, 1);
    copy->m_color = m_color;
    const int id = m_pDocument->GetNextEntityID();
    copy->SetID(id);
    copy->SetOwnerID(ownerID);
    m_pDocument->RegisterEntity(id, copy);
    // An ownerID that names no entity still yields a registered copy, just one in no member list.
    if (CEntity* owner = m_pDocument->GetEntity(ownerID))
        owner->AddMember(id);
    m_undoCopyID = id;
    return id;
}

CRgn* CTestEntity::BuildScreenRegion(CDC*, CViewPort* view)
{
    CRgn& region = EnsureRegion();
    BuildFillRegion(&region, view);
    RecordRegionCache(view);
    return &region;
}

int CTestEntity::BuildFillRegion(CRgn* region, CViewPort*)
{
    // The casts drop fractions toward zero, so a corner at 10.9 becomes 10.
    region->SetRectRgn(
        int(m_extentsMin.x), int(m_extentsMin.y), int(m_extentsMax.x), int(m_extentsMax.y));
    return 1;
}

int CTestEntity::HitTest(int x, int y)
{
    return ExtentsContainPoint(x, y, 0.0);
}

namespace {

void Enter(CKrdDoc& doc, CGroup* parent, CEntity* entity)
{
    if (!parent)
        parent = doc.GetRootGroup();
    const int id = doc.GetNextEntityID();
    entity->SetID(id);
    entity->SetOwnerID(parent->GetID());
    doc.RegisterEntity(id, entity);
    parent->AddMember(id);
}

} // namespace

CTestEntity* AddTestEntity(CKrdDoc& doc, CGroup* parent, std::initializer_list<CPoint3D> points)
{
    auto* entity = new CTestEntity(&doc);
    entity->SetTypeCode(kLineType);
    const std::vector<CPoint3D> list(points);
    entity->ReplacePoints(list.data(), int(list.size()));
    // RecalcExtents loops up to the point count, so it is set before that call.
    entity->SetPointCount(short(list.size()));
    Enter(doc, parent, entity);
    entity->RecalcExtents(1, 0);
    return entity;
}

CGroup* AddTestGroup(CKrdDoc& doc, CGroup* parent, int ownsMembers)
{
    auto* group = new CGroup(&doc);
    group->SetTypeCode(kGroupTypeCode);
    group->SetOwnsMembers(ownsMembers);
    Enter(doc, parent, group);
    return group;
}
