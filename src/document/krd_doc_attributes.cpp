// CKrdDoc: reading and changing one attribute of an entity by its id.
#include "document/krd_doc.h"

#include "document/entity_walker.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "platform/cstring.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Gives access to single attributes of an entity through its id: each call looks the entity up,
// returns a neutral value or does nothing when there is none, and otherwise passes the request on
// to the entity. Fill colours, texts and point flags exist only on drawing entities, so those
// calls go through a checked cast first. Colour and fill changes on a group are also handed to its
// members. Whether a change marks the document as modified depends on the setter, so check the one
// you call.
CDrawEntity* AsDraw(CEntity* entity)
{
    return entity && entity->IsKindOf(RUNTIME_CLASS(CDrawEntity))
        ? static_cast<CDrawEntity*>(entity)
        : nullptr;
}

} // namespace

// Negative ids are refused; an id that is not in the map is refused the same
// way instead of being read through.
CEntity* CKrdDoc::FindById(int id) const
{
    // Zero is let through to the map here, while the loops over group members below accept only
    // ids above zero.
    return id >= 0 ? GetEntity(id) : nullptr;
}

BYTE CKrdDoc::GetEntityType(int id) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    return entity->GetTypeCode();
}

int CKrdDoc::SetEntityType(int id, BYTE type)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    entity->SetTypeCode(type);
    SetModifiedFlag();
    return 1;
}

COLORREF CKrdDoc::GetEntityColor(int id) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    return entity->GetColor();
}

// A group's colour goes to the entities the walk over it yields as well as to the group itself.
int CKrdDoc::SetEntityColor(int id, COLORREF color)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    entity->SetColor(color);
    if (entity->IsKindOf(RUNTIME_CLASS(CGroup))) {
        // The walk is started by this object but stepped through the document's NextWalkEntity, so
        // it has to stay in scope until the loop ends.
        CEntityWalker walk(this, static_cast<CGroup*>(entity), FALSE, 0, nullptr);
        while (CEntity* member = NextWalkEntity())
            member->SetColor(color);
    }
    SetModifiedFlag();
    return 1;
}

// An unknown id gives 255 rather than 0, so a caller can tell it from layer 0.
BYTE CKrdDoc::GetEntityLayer(int id) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 255;
    return entity->GetLayer();
}

int CKrdDoc::SetEntityLayer(int id, BYTE layer)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    entity->SetLayer(layer);
    SetModifiedFlag();
    return 1;
}

BYTE CKrdDoc::GetEntityFlags(int id) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    return entity->GetMark();
}

// Replaces the whole mark byte, including bit 1, which AlignSelection reads as selected. To change
// one bit, read the byte with GetEntityFlags and write it back combined.
int CKrdDoc::SetEntityFlags(int id, BYTE flags)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    entity->SetMark(flags);
    return 1;
}

WORD CKrdDoc::GetEntityGroupKey(int id) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    return WORD(entity->GetGroupKey());
}

// The key is handed on as a signed short and cast back to WORD when read: 40000 goes in as -25536
// and that value reads back as 40000.
int CKrdDoc::SetEntityGroupKey(int id, WORD key)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    entity->SetGroupKey(short(key));
    SetModifiedFlag();
    return 1;
}

short CKrdDoc::GetEntityPointCount(int id) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    return entity->GetPointCount();
}

void CKrdDoc::SetEntityPointCount(int id, short count)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return;
    entity->SetPointCount(count);
    SetModifiedFlag();
}

double CKrdDoc::GetEntityLineThickness(int id) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0.0;
    return entity->GetLineThickness();
}

// The value is narrowed to float, so a double such as 0.1 may not read back exactly equal.
int CKrdDoc::SetEntityLineThickness(int id, double value)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    entity->SetLineThickness(float(value));
    return 1;
}

double CKrdDoc::GetEntityLineScale(int id) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0.0;
    return entity->GetLineScale();
}

int CKrdDoc::SetEntityLineScale(int id, double value)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    entity->SetLineScale(float(value));
    return 1;
}

signed char CKrdDoc::GetEntityLineType(int id) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    return entity->GetLineType();
}

int CKrdDoc::SetEntityLineType(int id, signed char type)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    entity->SetLineType(type);
    return 1;
}

BYTE CKrdDoc::GetEntityFillMode(int id) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    return entity->GetFillKind();
}

// A plain group passes the mode to its direct members only.
int CKrdDoc::SetEntityFillMode(int id, BYTE mode)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    entity->SetFillKind(mode);
    // Both tests are needed: SetEntityType can put any type code on any entity, and the cast below
    // is valid only for a real CGroup.
    if (entity->GetTypeCode() == kGroupTypeCode && entity->IsKindOf(RUNTIME_CLASS(CGroup))) {
        for (int member : static_cast<CGroup*>(entity)->GetMemberIDs()) {
            if (CEntity* child = member > 0 ? GetEntity(member) : nullptr)
                child->SetFillKind(mode);
        }
    }
    return 1;
}

// 0 is also the value of black, so the result alone does not tell a missing or non-drawing entity
// from a black fill.
COLORREF CKrdDoc::GetFillColor(int id, int n) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    const CDrawEntity* draw = AsDraw(entity);
    return draw ? draw->GetFillColor(n) : 0;
}

// Returns 1 for any entity found, even one that has no fill colour to set. For a plain group only
// the direct members follow, and those that are not drawing entities are passed over.
int CKrdDoc::SetEntityFillColor(int id, COLORREF color, int n)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    if (CDrawEntity* draw = AsDraw(entity))
        draw->SetFillColor(color, n);
    if (entity->GetTypeCode() == kGroupTypeCode && entity->IsKindOf(RUNTIME_CLASS(CGroup))) {
        for (int member : static_cast<CGroup*>(entity)->GetMemberIDs()) {
            if (CDrawEntity* child = AsDraw(member > 0 ? GetEntity(member) : nullptr))
                child->SetFillColor(color, n);
        }
    }
    SetModifiedFlag();
    return 1;
}

// An unknown id leaves text as it was, while an entity that is not a drawing entity empties it;
// both return 0.
int CKrdDoc::GetEntityText(CString& text, int id) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    const CDrawEntity* draw = AsDraw(entity);
    text = draw ? draw->GetText() : CString();
    return text.GetLength();
}

int CKrdDoc::GetEntityTextToBuffer(char* buffer, int id, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    CString text;
    GetEntityText(text, id);
    // One byte is held back for the terminator: with size 5, a text of seven characters is cut to
    // four and 4 is returned. An unknown id leaves the local text empty, so the buffer becomes an
    // empty string.
    const int length = std::min(text.GetLength(), size - 1);
    std::memcpy(buffer, text.GetString(), std::size_t(length));
    buffer[length] = '\0';
    return length;
}

int CKrdDoc::GetEntityTextCopy(int id, char* buffer, int size) const
{
    return GetEntityTextToBuffer(buffer, id, size);
}

int CKrdDoc::SetEntityText(const char* text, int id)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    if (CDrawEntity* draw = AsDraw(entity))
        draw->SetText(text);
    SetModifiedFlag();
    return 1;
}

// For an unknown id neither points nor count is written, so the caller should set count
// beforehand.
void CKrdDoc::GetAllEntityPoints(int id, CPoint3D* points, int* count) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return;
    entity->GetAllPoints(points, count);
}

void CKrdDoc::GetEntityPoints(int id, int start, int count, CPoint3D* points) const
{
    CEntity* entity = FindById(id);
    if (!entity)
        return;
    entity->GetPoints(points, count, start);
}

// Point codes are kept either way: entities offer no write of a point's
// code, and the points written here keep the one they had.
int CKrdDoc::SetEntityPoints(const CPoint3D* points, int count, int id, int start, int keepCodes)
{
    CEntity* entity = FindById(id);
    if (!entity)
        return 0;
    // The upper limit exists because the count is later passed on as a short.
    if (count < 0 || start < 0 || count > SHRT_MAX)
        return 0;
    // Growth depends on count alone, not on start + count.
    if (entity->GetPointCount() < count) {
        // The old points are copied to the front because ReplacePoints takes the complete new
        // array.
        std::vector<CPoint3D> grown(static_cast<std::size_t>(count));
        entity->GetPoints(grown.data(), entity->GetPointCount(), 0);
        CDrawEntity* draw = AsDraw(entity);
        // The flags are read before ReplacePoints, while the entity still has its old points and
        // count.
        std::vector<int> flags;
        for (int i = 0; draw && i < entity->GetPointCount(); ++i)
            flags.push_back(draw->GetPointFlags(i));
        entity->ReplacePoints(grown.data(), count);
        // The old points keep their flags.
        for (std::size_t i = 0; i < flags.size(); ++i)
            draw->SetPointFlags(int(i), flags[i]);
        SetEntityPointCount(id, short(count));
    }
    // Points beyond the array are never written.
    const int room = entity->GetPointCount();
    // With four points, start 2 and count 3, only points 2 and 3 are written and the third input
    // point is dropped.
    for (int i = 0; i < count && start + i < room; ++i) {
        // Built from the coordinates alone, so the flag of the caller's point is not carried
        // along.
        CPoint3D p(points[i].x, points[i].y, points[i].z);
        entity->SetPoints(&p, 1, start + i);
        entity->ExtendExtents(p);
        if (!keepCodes)
            if (CDrawEntity* draw = AsDraw(entity))
                draw->SetPointFlags(start + i, 0);
    }
    SetModifiedFlag();
    return 1;
}
