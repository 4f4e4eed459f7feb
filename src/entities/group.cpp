// CGroup: construction and destruction, the member list, the archive part,
// copies and names.
#include "entities/group.h"

#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity_types.h"
#include "platform/archive.h"

#include <algorithm>
#include <climits>
#include <utility>

IMPLEMENT_SERIAL(CGroup, CEntity, VERSIONABLE_SCHEMA | 5)

namespace {

// The first schema that stores the group's angle.
constexpr int kAngleSchema = 1;

} // namespace

int CGroup::s_drawingCookieCutOutline = 0;

CGroup::CGroup(CKrdDoc* document)
    : CEntity(document)
{
    m_forward.SetIdentity();
    m_inverse.SetIdentity();
    m_referencePoint = CPoint3D();
    m_referencePoint.flag = 1.0;
}

CGroup::~CGroup()
{
    BeforeWalkedChange();
    ForgetDeviceTransform();
    if (!m_ownsMembers || !m_pDocument)
        return;
    // The list goes with the group: its members' deletions need not take
    // themselves out of it one search at a time.
    HoldMemberRemovals();
    CEntityWalker walk(m_pDocument, this, TRUE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
    while (CEntity* member = m_pDocument->NextWalkEntity())
        member->Delete();
}

void CGroup::AddChildID(int id)
{
    BeforeWalkedChange();
    m_memberIDs.push_back(id);
}

void CGroup::RemoveChildID(int id)
{
    if (m_heldRemovals) {
        ++(*m_heldRemovals)[id];
        return;
    }
    if (auto it = std::find(m_memberIDs.begin(), m_memberIDs.end(), id); it != m_memberIDs.end()) {
        BeforeWalkedChange();
        m_memberIDs.erase(it);
        ++m_memberReorders;
    }
}

void CGroup::HoldMemberRemovals()
{
    if (m_removalHolds++ == 0)
        m_heldRemovals = std::make_unique<std::unordered_map<int, int>>();
}

void CGroup::ReleaseMemberRemovals()
{
    if (m_removalHolds == 0 || --m_removalHolds > 0)
        return;
    const std::unique_ptr<std::unordered_map<int, int>> held = std::move(m_heldRemovals);
    if (held->empty())
        return;
    BeforeWalkedChange();
    // The noted ids' span: a member outside it is kept without a look-up
    // (the ids a step deletes are mostly recent ones, above the rest).
    int low = INT_MAX, high = INT_MIN;
    for (const auto& [id, times] : *held) {
        low = std::min(low, id);
        high = std::max(high, id);
    }
    // An id noted n times takes out its first n occurrences, as n calls of
    // RemoveChildID do; later ones stay.
    const auto first = std::remove_if(m_memberIDs.begin(), m_memberIDs.end(), [&held, low, high](int id) {
        if (id < low || id > high)
            return false;
        const auto noted = held->find(id);
        if (noted == held->end())
            return false;
        if (--noted->second == 0)
            held->erase(noted);
        return true;
    });
    if (first == m_memberIDs.end())
        return;
    m_memberIDs.erase(first, m_memberIDs.end());
    ++m_memberReorders;
}

int CGroup::GetChildIDBefore(int id) const
{
    auto it = std::find(m_memberIDs.begin(), m_memberIDs.end(), id);
    return it == m_memberIDs.end() || it == m_memberIDs.begin() ? -1 : *(it - 1);
}

int CGroup::GetChildIDAfter(int id) const
{
    auto it = std::find(m_memberIDs.begin(), m_memberIDs.end(), id);
    return it == m_memberIDs.end() || it + 1 == m_memberIDs.end() ? -1 : *(it + 1);
}

int CGroup::InsertChildIDBefore(int id, int newID)
{
    auto it = std::find(m_memberIDs.begin(), m_memberIDs.end(), id);
    if (it == m_memberIDs.end())
        return 0;
    BeforeWalkedChange();
    m_memberIDs.insert(it, newID);
    ++m_memberReorders;
    return 1;
}

int CGroup::InsertChildIDAfter(int id, int newID)
{
    auto it = std::find(m_memberIDs.begin(), m_memberIDs.end(), id);
    if (it == m_memberIDs.end())
        return 0;
    BeforeWalkedChange();
    m_memberIDs.insert(it + 1, newID);
    ++m_memberReorders;
    return 1;
}

void CGroup::AppendMemberIDs(const std::vector<int>& ids)
{
    BeforeWalkedChange();
    m_memberIDs.insert(m_memberIDs.end(), ids.begin(), ids.end());
}

CEntity* CGroup::GetNextMemberOfClass(int& position, const CRuntimeClass* runtimeClass) const
{
    while (position >= 0 && position < int(m_memberIDs.size())) {
        CEntity* member = FindOther(m_memberIDs[std::size_t(position++)]);
        if (member && !member->IsErased() && member->IsKindOf(runtimeClass))
            return member;
    }
    return nullptr;
}

CEntity* CGroup::FindCookieCutMember() const
{
    for (int id : m_memberIDs) {
        CEntity* member = FindOther(id);
        if (member && !member->IsErased() && member->GetFillKind() == kCutOutFillKind)
            return member;
    }
    return nullptr;
}

void CGroup::UpdateMemberOwnerIDs()
{
    for (int id : m_memberIDs) {
        if (CEntity* member = FindOther(id))
            member->SetOwnerID(m_id);
    }
}

void CGroup::SetRotation(double x, double y, double z)
{
    m_rotation[0] = x;
    m_rotation[1] = y;
    m_rotation[2] = z;
}

void CGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CEntity::Serialize(ar);
        // The reader takes the count as the number of objects that follow,
        // and the document writes only members that exist and are not erased.
        // A group outside a document cannot tell which those are: it keeps
        // its whole list.
        std::vector<int> stored;
        for (int id : m_memberIDs) {
            const CEntity* member = FindOther(id);
            if (!m_pDocument || (member && !member->IsErased()))
                stored.push_back(id);
        }
        ar.WriteCount(DWORD(stored.size()));
        for (int id : stored)
            ar << id;
        ar << m_ownsMembers << m_userGroup << m_cookieCut << m_transformMode;
        ar << m_rotation[0] << m_rotation[1] << m_rotation[2] << m_rotationStep << m_dominantAxis;
        ar << m_referencePoint.x << m_referencePoint.y << m_referencePoint.z << m_angle;
        return;
    }

    TakeObjectSchema(ar);
    CEntity::Serialize(ar);
    // The list is kept aside until the whole object has been read, so that a
    // group that fails half-way never deletes entities named by stored ids.
    const DWORD count = ar.ReadCount();
    if (ULONGLONG(count) * sizeof(int) > ar.GetRemainingLength())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    std::vector<int> ids;
    ids.reserve(std::min<DWORD>(count, 1024));
    for (DWORD i = 0; i < count; ++i) {
        int id = 0;
        ar >> id;
        ids.push_back(id);
    }
    ar >> m_ownsMembers >> m_userGroup >> m_cookieCut >> m_transformMode;
    ar >> m_rotation[0] >> m_rotation[1] >> m_rotation[2] >> m_rotationStep >> m_dominantAxis;
    if (m_dominantAxis < 0 || m_dominantAxis > 2)
        AfxThrowArchiveException(CArchiveException::genericException);
    ar >> m_referencePoint.x >> m_referencePoint.y >> m_referencePoint.z;
    if (GetLoadingSchema() >= kAngleSchema)
        ar >> m_angle;
    BeforeWalkedChange();
    m_memberIDs = std::move(ids);
    ++m_memberReorders;
    if (!m_memberIDs.empty())
        UpdateTransform(nullptr);
}

void CGroup::CopyTo(CGroup* target, int full)
{
    CEntity::CopyTo(target, full);
    if (!full)
        return;
    target->m_ownsMembers = m_ownsMembers;
    target->m_userGroup = m_userGroup;
    target->m_cookieCut = m_cookieCut;
    target->m_transformMode = m_transformMode;
    target->m_forward = m_forward;
    target->m_forwardIsIdentity = m_forwardIsIdentity;
    target->m_inverse = m_inverse;
    ForgetDeviceTransform();
    std::copy(std::begin(m_rotation), std::end(m_rotation), std::begin(target->m_rotation));
    target->m_rotationStep = m_rotationStep;
    target->m_dominantAxis = m_dominantAxis;
    target->m_shadowStyle = m_shadowStyle;
    target->m_shadowColor = m_shadowColor;
}

int CGroup::Duplicate(int ownerID)
{
    if (!m_pDocument)
        return 0;
    auto copy = std::make_unique<CGroup>(m_pDocument);
    CopyTo(copy.get(), 1);
    return EnterUndoCopy(std::move(copy), ownerID);
}

int CGroup::EnterUndoCopy(std::unique_ptr<CGroup> copy, int ownerID)
{
    const int copyID = m_pDocument->GetNextEntityID();
    copy->m_id = copyID;
    copy->m_ownerID = ownerID;
    if (!m_pDocument->RegisterEntity(copyID, copy.get()))
        return 0;
    CGroup* entered = copy.release();
    m_undoCopyID = copyID;
    if (CEntity* owner = m_pDocument->GetEntity(ownerID))
        owner->AddMember(copyID);
    DuplicateMembers(entered);
    m_pDocument->SetModifiedFlag(TRUE);
    return copyID;
}

// Only the direct members: a nested group copies its own members, so the
// copy lists exactly the copies of this group's members.
void CGroup::DuplicateMembers(CGroup* copy)
{
    const std::vector<int> ids = m_memberIDs;
    for (int id : ids) {
        CEntity* member = FindOther(id);
        if (member && !member->IsErased())
            member->Duplicate(copy->m_id);
    }
}

CEntity* CGroup::CloneIntoDocument(int ownerID, CKrdDoc* document)
{
    if (!m_pDocument)
        return nullptr;
    // The member ids are this document's, so they are looked up here.
    CEntityWalker walk(m_pDocument, this, FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
    while (CEntity* member = m_pDocument->NextWalkEntity())
        member->CloneIntoDocument(ownerID, document);
    return nullptr;
}

CString CGroup::GetName()
{
    if (!m_name.IsEmpty())
        return m_name;
    CString name;
    name.Format(IsCookieCut() ? "CookieCut %d" : "Group %d", m_id);
    return name;
}

void CGroup::GetText(int*, char*)
{
}

void CGroup::SetID(int id)
{
    for (int memberID : m_memberIDs) {
        CEntity* member = FindOther(memberID);
        if (member && !member->IsErased())
            member->SetOwnerID(id);
    }
    m_id = id;
}

void CGroup::AddMember(int id)
{
    AddChildID(id);
}
