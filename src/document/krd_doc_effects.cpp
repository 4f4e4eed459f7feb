// CKrdDoc: the hatch, gradient, 3-D effect and line-style attributes by id,
// point ranges and the clearing of point flags.
#include "document/krd_doc.h"

#include "document/entity_walker.h"
#include "document/shaded_object.h"
#include "entities/draw_entity.h"
#include "entities/group.h"

#include <cstring>

namespace {

// ClearPointFlags takes these three bits added together. The first two name the point flags to
// clear and have the same values as the flags themselves, while the third only narrows which
// entities are visited.
constexpr int kClearFlag1 = 1;
constexpr int kClearFlag2 = 2;
constexpr int kSkipSelected = 4;

// The flags of a point after the clearing: bit 1 first, else bit 2.
int ClearedFlags(int flags, int mask)
{
    if ((mask & kClearFlag1) && (flags & 1))
        return flags & ~1;
    if ((mask & kClearFlag2) && (flags & 2))
        return flags & ~2;
    return flags;
}

} // namespace

// The by-id accessors below look their entity up here. The cast is valid only after the IsKindOf
// test, which also accepts derived classes; an unknown id and an entity of another kind both give
// null, so callers cannot tell the two apart.
CDrawEntity* CKrdDoc::FindDrawById(int id) const
{
    CEntity* entity = FindById(id);
    return entity && entity->IsKindOf(RUNTIME_CLASS(CDrawEntity))
        ? static_cast<CDrawEntity*>(entity)
        : nullptr;
}

int CKrdDoc::GetEntityHatchName(int id, char* buffer) const
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    // The full fixed-size name field is copied whatever the length of the name, so the buffer must
    // hold at least kPatternNameSize bytes. When the id finds no draw entity the buffer is left
    // untouched.
    std::memcpy(buffer, entity->GetPatternName().data(), CDrawEntity::kPatternNameSize);
    return 1;
}

int CKrdDoc::SetEntityHatchName(int id, const char* name)
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    entity->SetPatternName(name);
    SetModifiedFlag();
    return 1;
}

double CKrdDoc::GetEntityHatchScale(int id) const
{
    CDrawEntity* entity = FindDrawById(id);
    // 0.0 also stands for an id without a draw entity, so a caller who must know the difference
    // has to check the id separately.
    return entity ? entity->GetHatchScale() : 0.0;
}

int CKrdDoc::SetEntityHatchScale(int id, double value)
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    // The value is narrowed to float on the way in, so 0.1 arrives as roughly 0.100000001 and an
    // exact comparison with the double passed in can fail.
    entity->SetHatchScale(float(value));
    SetModifiedFlag();
    return 1;
}

double CKrdDoc::GetEntityHatchAngle(int id) const
{
    CDrawEntity* entity = FindDrawById(id);
    return entity ? entity->GetHatchAngle() : 0.0;
}

int CKrdDoc::SetEntityHatchAngle(int id, double value)
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    entity->SetHatchAngle(float(value));
    SetModifiedFlag();
    return 1;
}

int CKrdDoc::GetEntityGradientPoint(int id, CPoint3D* point) const
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    point->x = entity->GetGradientX();
    point->y = entity->GetGradientY();
    // Only x and y are held for the gradient point, so z is filled in to leave no part of the
    // result unset; the setter drops z likewise.
    point->z = 0.0;
    return 1;
}

int CKrdDoc::SetEntityGradientPoint(int id, const CPoint3D& point)
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    entity->SetGradientPoint(float(point.x), float(point.y));
    SetModifiedFlag();
    return 1;
}

BYTE CKrdDoc::GetEntity3DEffect(int id) const
{
    CDrawEntity* entity = FindDrawById(id);
    return entity ? entity->Get3DEffect() : 0;
}

int CKrdDoc::SetEntity3DEffect(int id, BYTE kind)
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    entity->Set3DEffect(kind);
    return 1;
}

COLORREF CKrdDoc::GetEntity3DEffectColor(int id, int n) const
{
    CDrawEntity* entity = FindDrawById(id);
    // 0 is also the COLORREF of black, so this result alone does not show that the entity was
    // missing.
    return entity ? entity->Get3DEffectColor(n) : 0;
}

int CKrdDoc::SetEntity3DEffectColor(int id, COLORREF color, int n)
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    entity->Set3DEffectColor(color, n);
    SetModifiedFlag();
    return 1;
}

double CKrdDoc::GetEntity3DEffectValue(int id) const
{
    CDrawEntity* entity = FindDrawById(id);
    return entity ? entity->Get3DEffectValue() : 0.0;
}

int CKrdDoc::SetEntity3DEffectValue(int id, double value)
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    entity->Set3DEffectValue(float(value));
    SetModifiedFlag();
    return 1;
}

double CKrdDoc::GetEntity3DEffectOffsetX(int id) const
{
    CDrawEntity* entity = FindDrawById(id);
    return entity ? entity->Get3DEffectOffsetX() : 0.0;
}

int CKrdDoc::SetEntity3DEffectOffsetX(int id, double value)
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    // The entity takes both offsets in one call, so the other one is read back and passed again.
    // With offsets (2, 5), setting X to 3 stores (3, 5).
    entity->Set3DEffectOffset(float(value), entity->Get3DEffectOffsetY());
    SetModifiedFlag();
    return 1;
}

double CKrdDoc::GetEntity3DEffectOffsetY(int id) const
{
    CDrawEntity* entity = FindDrawById(id);
    return entity ? entity->Get3DEffectOffsetY() : 0.0;
}

int CKrdDoc::SetEntity3DEffectOffsetY(int id, double value)
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    entity->Set3DEffectOffset(entity->Get3DEffectOffsetX(), float(value));
    SetModifiedFlag();
    return 1;
}

int CKrdDoc::GetEntity3DEffectOption(int id) const
{
    CDrawEntity* entity = FindDrawById(id);
    return entity ? entity->Get3DEffectOption() : 0;
}

int CKrdDoc::SetEntity3DEffectOption(int id, int value)
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    entity->Set3DEffectOption(value);
    SetModifiedFlag();
    return 1;
}

COLORREF CKrdDoc::GetEntityLineStyleValue1(int id) const
{
    CDrawEntity* entity = FindDrawById(id);
    // The method names count the two values from 1, the entity from 0: value 1 is index 0 and
    // value 2 is index 1.
    return entity ? entity->GetLineStyleValue(0) : 0;
}

int CKrdDoc::SetEntityLineStyleValue1(int id, COLORREF value)
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    entity->SetLineStyleValue(value, 0);
    SetModifiedFlag();
    return 1;
}

COLORREF CKrdDoc::GetEntityLineStyleValue2(int id) const
{
    CDrawEntity* entity = FindDrawById(id);
    return entity ? entity->GetLineStyleValue(1) : 0;
}

int CKrdDoc::SetEntityLineStyleValue2(int id, COLORREF value)
{
    CDrawEntity* entity = FindDrawById(id);
    if (!entity)
        return 0;
    entity->SetLineStyleValue(value, 1);
    SetModifiedFlag();
    return 1;
}

WORD CKrdDoc::GetShadeEntityCode(int id) const
{
    // A negative id is turned away before the lookup because FindById answers -1 with the root
    // group.
    if (id < 0)
        return 0;
    // A dynamic_cast of a null pointer gives null, so an unknown id and an entity that is no
    // ShadedObject both end in 0.
    const auto* shaded = dynamic_cast<const ShadedObject*>(FindById(id));
    return shaded ? shaded->GetTextureCode() : 0;
}

// Nothing is returned, so when the id does not match or count is not positive the caller's array
// simply keeps its old contents.
void CKrdDoc::GetEntityPointRange(int id, int start, CPoint3D* points, int count) const
{
    // The root group answers for -1 under its own id, 0.
    CEntity* entity = FindById(id);
    if (entity && entity->GetID() == id && count > 0)
        entity->GetPoints(points, count, start);
}

void CKrdDoc::ClearPointFlags(int mask, const char* ids)
{
    // A mask holding only kSkipSelected names no flag to clear, so it ends here without any
    // notification.
    if (!(mask & (kClearFlag1 | kClearFlag2)))
        return;
    // Clearing flag 1 is announced both before and after the walk, even if no point turns out to
    // carry it.
    if (mask & kClearFlag1)
        OnSelectionChanged(0, nullptr);
    // A null list means no filtering by id, whereas an empty string lets no entity through, since
    // a search over zero bytes finds nothing.
    const std::size_t listed = ids ? std::strlen(ids) : 0;
    bool changed = false;
    {
        // The walker is never used by name: the loop steps through the document's NextWalkEntity,
        // so the object has to live as long as the loop. The enclosing block ends it before the
        // document is marked modified and the selection change is announced.
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
        while (CEntity* entity = NextWalkEntity()) {
            if ((mask & kSkipSelected) && (entity->GetMark() & 1))
                continue;
            if (ids && !std::memchr(ids, entity->GetID() & 0xFF, listed))
                continue;
            // Point flags are kept by the CDrawEntity kinds.
            if (!entity->IsKindOf(RUNTIME_CLASS(CDrawEntity)))
                continue;
            auto& draw = static_cast<CDrawEntity&>(*entity);
            for (int i = 0; i < draw.GetPointCount(); ++i) {
                const int flags = draw.GetPointFlags(i);
                const int cleared = ClearedFlags(flags, mask);
                // Writing only real differences keeps a pass that clears nothing from marking the
                // drawing as modified.
                if (cleared != flags) {
                    draw.SetPointFlags(i, cleared);
                    changed = true;
                }
            }
        }
    }
    if (changed)
        SetModifiedFlag();
    if (mask & kClearFlag1)
        OnSelectionChanged(0, nullptr);
}
