// Materials, built-in texture effects and texture files given to shaded
// objects, to the whole compound object they belong to, and their drops.
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "document/material_table.h"
#include "document/shaded_object.h"
#include "entities/group.h"

#include <cstdlib>
#include <functional>

namespace {

// Owner chains are short; this many links means a cycle.
constexpr int kMaxOwnerChain = 4096;

BOOL IsCompoundPart(const CEntity* entity)
{
    const auto* group = dynamic_cast<const CGroup*>(entity);
    return group && group->GetOwnsMembers() != 0;
}

// The group reached by climbing from a compound part while the owner is one
// too. Never the document's root group.
CGroup* FindCompoundRoot(CEntity* entity)
{
    auto* root = static_cast<CGroup*>(entity);
    for (int links = 0; links < kMaxOwnerChain; ++links) {
        CGroup* owner = root->GetOwnerID() > 0 ? root->GetOwnerGroup() : nullptr;
        if (!owner || !IsCompoundPart(owner))
            break;
        root = owner;
    }
    return root;
}

// Every shaded object of the compound object that `entity` belongs to, or
// `entity` alone when it is a shaded object outside one, gets `change`;
// then what was reached is redrawn once. Plain groups outside a compound
// object and other entities are left alone.
void ChangeShadedObjects(
    CKrdDoc& document, CEntity* entity, const std::function<void(CEntity&, ShadedObject&)>& change)
{
    if (!entity)
        return;
    auto* shaded = dynamic_cast<ShadedObject*>(entity);
    if (!IsCompoundPart(entity)) {
        if (shaded) {
            change(*entity, *shaded);
            entity->InvalidateInViews(nullptr, 1);
        }
        return;
    }
    CGroup* root = FindCompoundRoot(entity);
    if (auto* rootShaded = dynamic_cast<ShadedObject*>(root))
        change(*root, *rootShaded);
    {
        CGroupWalker walk(&document, root, FALSE, 0, nullptr);
        while (CEntity* member = document.NextWalkEntity()) {
            if (auto* memberShaded = dynamic_cast<ShadedObject*>(member))
                change(*member, *memberShaded);
        }
    }
    root->InvalidateInViews(nullptr, 1);
}

} // namespace

COLORREF CKrdDoc::GetMaterialColor(int index) const
{
    return ::GetMaterialColor(index);
}

void CKrdDoc::ApplyMaterial(CEntity* entity, WORD material)
{
    const COLORREF color = GetMaterialColor(material);
    ChangeShadedObjects(*this, entity, [material, color](CEntity& object, ShadedObject& shaded) {
        if (shaded.GetTextureCode() == material || material == kNoMaterial)
            return;
        object.SetShadeMode(short(material), color);
        shaded.FreeShadeBitmap();
    });
}

void CKrdDoc::ApplyMaterialByName(CEntity* entity, const char* name)
{
    ApplyMaterial(entity, FindMaterialByName(name));
}

void CKrdDoc::ApplyEffectType(CEntity* entity, int effect)
{
    ChangeShadedObjects(*this, entity, [effect](CEntity&, ShadedObject& shaded) {
        if (effect == 0 || shaded.GetEffectType() == effect)
            return;
        shaded.SetEffectType(effect);
        shaded.FreeShadeBitmap();
    });
}

void CKrdDoc::ApplyTextureName(CEntity* entity, const char* name)
{
    ChangeShadedObjects(*this, entity, [name](CEntity&, ShadedObject& shaded) {
        shaded.SetTextureName(name ? name : "");
        shaded.FreeShadeBitmap();
    });
}

int CKrdDoc::PickDroppedEntity(CPoint point)
{
    const CPoint logical = ViewPortOf(GetActiveView()).DeviceToLogical(point);
    return PickEntity(logical.x, logical.y, m_rootGroup.get(), 0);
}

int CKrdDoc::DropMaterialAtPoint(const char* name, CPoint point)
{
    const int id = PickDroppedEntity(point);
    if (id != -1)
        ApplyMaterial(GetEntity(id), FindMaterialByName(name));
    return id;
}

int CKrdDoc::DropTextureAtPoint(const char* effect, CPoint point)
{
    const int id = PickDroppedEntity(point);
    if (id != -1)
        ApplyEffectType(GetEntity(id), effect ? std::atoi(effect) : 0);
    return id;
}
