// C3DGridEntity: the profile and face lists, the archive part with the
// owned objects' new ids, copies and clones, transforms and extents.
#include "entities/grid_entity.h"

#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/matrix4.h"
#include "platform/archive.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

IMPLEMENT_SERIAL(C3DGridEntity, CShadeEntity, VERSIONABLE_SCHEMA | 5)

namespace {

// The least a stored object takes in the stream: its object tag.
constexpr ULONGLONG kMinStoredObjectBytes = 2;

CEntity* Lookup(const CEntity& self, CKrdDoc* document, int id)
{
    CEntity* entity = id > 0 && document ? document->GetEntity(id) : nullptr;
    // A list naming the grid itself would have it delete or move itself.
    return entity == &self ? nullptr : entity;
}

// Removes the id from the group's member list when it is there: copies of
// owned objects enter the new grid's lists, not its members.
void TakeOutOfMembers(CGroup& group, int id)
{
    const std::vector<int>& members = group.GetMemberIDs();
    if (std::find(members.begin(), members.end(), id) != members.end())
        group.RemoveChildID(id);
}

} // namespace

C3DGridEntity::C3DGridEntity(CKrdDoc* document)
    : CShadeEntity(document)
{
    // A grid is one object: the drawing pass and the walks take it whole
    // and leave its members to it.
    SetOwnsMembers(1);
    EnsureRegion();
    m_regionValid = FALSE;
    m_regionView = nullptr;
    m_regionZoom = 0.0;
    m_regionOrigin = CPoint();
}

C3DGridEntity::~C3DGridEntity()
{
    // Every listed profile goes, also past the point count, so that none is
    // left in the id map without its grid.
    const std::vector<int> profiles = std::exchange(m_profileIDs, {});
    const std::vector<int> faces = std::exchange(m_faceIDs, {});
    for (int id : profiles) {
        if (CEntity* profile = Lookup(*this, m_pDocument, id))
            profile->Delete();
    }
    for (int id : faces) {
        if (CEntity* face = Lookup(*this, m_pDocument, id))
            face->Delete();
    }
    if (CEntity* attached = Lookup(*this, m_pDocument, m_attachedID))
        attached->Delete();
    m_attachedID = 0;
}

int C3DGridEntity::GetProfileCount() const
{
    return std::clamp<int>(m_pointCount, 0, int(m_profileIDs.size()));
}

int C3DGridEntity::GetFirstListID(int position) const
{
    if (position < 1 || position > int(m_profileIDs.size()))
        return -1;
    return m_profileIDs[std::size_t(position - 1)];
}

int C3DGridEntity::GetSecondListID(int position) const
{
    if (position < 1 || position > int(m_faceIDs.size()))
        return -1;
    return m_faceIDs[std::size_t(position - 1)];
}

CEntity* C3DGridEntity::GetProfile(int position) const
{
    return Lookup(*this, m_pDocument, GetFirstListID(position));
}

CEntity* C3DGridEntity::GetFace(int position) const
{
    return Lookup(*this, m_pDocument, GetSecondListID(position));
}

CEntity* C3DGridEntity::GetAttached() const
{
    return Lookup(*this, m_pDocument, m_attachedID);
}

std::vector<CPoint3D> C3DGridEntity::ProfilePoints(int position) const
{
    std::vector<CPoint3D> points;
    const CEntity* profile = GetProfile(position);
    if (!profile || profile->GetPointCount() <= 0)
        return points;
    points.resize(std::size_t(profile->GetPointCount()));
    int count = 0;
    profile->GetAllPoints(points.data(), &count);
    points.resize(std::size_t(std::clamp(count, 0, int(points.size()))));
    return points;
}

int C3DGridEntity::GetColumnCount() const
{
    return int(ProfilePoints(1).size());
}

void C3DGridEntity::SetEntityPoints(CEntity* entity, const std::vector<CPoint3D>& points)
{
    if (!entity)
        return;
    const int count = int(std::min<std::size_t>(points.size(), std::size_t(SHRT_MAX)));
    entity->ReplacePoints(points.data(), count);
    entity->SetPointCount(short(count));
}

void C3DGridEntity::SetProfileAndFace(int position, const std::vector<CPoint3D>& points)
{
    SetEntityPoints(GetProfile(position), points);
    SetEntityPoints(GetFace(position), points);
}

void C3DGridEntity::GetCellPolygon(
    std::vector<CPoint3D>& points, int* count, int row, int column) const
{
    *count = 0;
    points.clear();
    if (row < 1 || row >= GetProfileCount() || column < 0)
        return;
    const std::vector<CPoint3D> first = ProfilePoints(row);
    const std::vector<CPoint3D> second = ProfilePoints(row + 1);
    const auto next = std::size_t(column) + 1;
    if (next >= first.size() || next >= second.size())
        return;
    const CPoint3D corners[5] = { first[std::size_t(column)], first[next], second[next],
        second[std::size_t(column)], first[std::size_t(column)] };
    // The closing vertex goes through the same test, so that a cell whose
    // last corner repeats its first (a pole) is closed once.
    for (const CPoint3D& corner : corners) {
        if (!points.empty() && points.back().x == corner.x && points.back().y == corner.y
            && points.back().z == corner.z)
            continue;
        points.emplace_back(corner.x, corner.y, corner.z);
    }
    *count = int(points.size());
}

void C3DGridEntity::GetCrossSectionPoints(
    int column, std::vector<CPoint3D>& points, int* count) const
{
    points.clear();
    const int profiles = GetProfileCount();
    for (int position = 2; column >= 0 && position <= profiles; ++position) {
        const std::vector<CPoint3D> profile = ProfilePoints(position);
        if (std::size_t(column) < profile.size())
            points.push_back(profile[std::size_t(column)]);
    }
    *count = int(points.size());
}

void C3DGridEntity::CopyTo(C3DGridEntity* target, int full)
{
    if (!target)
        return;
    CShadeEntity::CopyTo(target, full);
    target->m_columnLines = m_columnLines;
    target->m_solidKind = m_solidKind;
}

void C3DGridEntity::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The reader takes as many profile objects as the point count says,
        // so the count written is that of the profiles written.
        std::vector<const CEntity*> profiles;
        for (int position = 1; position <= GetProfileCount(); ++position) {
            if (const CEntity* profile = GetProfile(position))
                profiles.push_back(profile);
        }
        std::vector<const CEntity*> faces;
        for (int position = 1; position <= GetElementCount(); ++position) {
            if (const CEntity* face = GetFace(position))
                faces.push_back(face);
        }
        const CEntity* attached = GetAttached();
        const short pointCount = m_pointCount;
        m_pointCount = short(profiles.size());
        struct Restore {
            short& field;
            short value;
            ~Restore() { field = value; }
        } restore { m_pointCount, pointCount };
        CShadeEntity::Serialize(ar);
        ar.WriteCount(DWORD(profiles.size()));
        for (const CEntity* profile : profiles)
            ar << profile->GetID();
        ar.WriteCount(DWORD(faces.size()));
        for (const CEntity* face : faces)
            ar << face->GetID();
        ar << m_solidKind << m_columnLines;
        for (const CEntity* profile : profiles)
            ar.WriteObject(profile);
        for (const CEntity* face : faces)
            ar.WriteObject(face);
        ar << (attached ? attached->GetID() : 0);
        if (attached)
            ar.WriteObject(attached);
        return;
    }

    CShadeEntity::Serialize(ar);
    SetOwnsMembers(1);
    // The profile count is the point count, which the entity part has
    // refused when negative.
    const int profiles = std::max<int>(m_pointCount, 0);
    // The stored ids are read past: the objects take new ones.
    auto skipIds = [&ar] {
        const DWORD listed = ar.ReadCount();
        if (ULONGLONG(listed) * sizeof(int) > ar.GetRemainingLength())
            AfxThrowArchiveException(CArchiveException::endOfFile);
        for (DWORD i = 0; i < listed; ++i) {
            int id = 0;
            ar >> id;
        }
        return listed;
    };
    skipIds();
    const DWORD faces = skipIds();
    ar >> m_solidKind >> m_columnLines;
    if ((ULONGLONG(profiles) + faces) * kMinStoredObjectBytes > ar.GetRemainingLength())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    ReadObjects(ar, profiles, int(faces));
}

// One owned object, which must take the expected id and be new; it is
// registered and owned by the grid.
CEntity* C3DGridEntity::ReadOwnedObject(CArchive& ar, int expected)
{
    CKrdDoc* document = m_pDocument;
    CObject* object = ar.ReadObject(RUNTIME_CLASS(CEntity));
    auto* entity = static_cast<CEntity*>(object);
    // Anything but a new object with the expected id was handed out before
    // (this grid among them) and is not ours to keep or delete.
    if (!object || object == this || entity->GetID() != expected
        || document->GetEntity(expected) == entity)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // A group's stored member ids name nothing of ours: its members would
    // have followed it in the document's stream, not here.
    if (entity->IsKindOf(RUNTIME_CLASS(CGroup)))
        static_cast<CGroup*>(entity)->RemoveAllMembers();
    if (!document->RegisterEntity(expected, entity)) {
        entity->Delete();
        AfxThrowArchiveException(CArchiveException::genericException);
    }
    entity->SetOwnerID(m_id);
    return entity;
}

// The grid's own id is the document's next one, not yet registered; the
// owned objects take the ids after it, profiles first, and the next id is
// left on the grid's own for the document to register it. Objects read
// before a failure are in the lists, so the grid takes them with it.
void C3DGridEntity::ReadObjects(CArchive& ar, int profiles, int faces)
{
    m_profileIDs.clear();
    m_faceIDs.clear();
    m_attachedID = 0;
    CKrdDoc* document = m_pDocument;
    auto begin = [&] {
        if (!document || m_id != document->GetNextEntityID())
            AfxThrowArchiveException(CArchiveException::genericException);
        document->SetNextEntityID(m_id + 1);
    };
    const bool any = profiles > 0 || faces > 0;
    if (any)
        begin();
    for (int i = 0; i < profiles; ++i) {
        CEntity* profile = ReadOwnedObject(ar, document->GetNextEntityID());
        m_profileIDs.push_back(profile->GetID());
        if (profile->IsKindOf(RUNTIME_CLASS(CGroup)))
            AfxThrowArchiveException(CArchiveException::genericException);
    }
    for (int i = 0; i < faces; ++i) {
        CEntity* face = ReadOwnedObject(ar, document->GetNextEntityID());
        m_faceIDs.push_back(face->GetID());
        if (!face->IsKindOf(RUNTIME_CLASS(CShadeEntity)))
            AfxThrowArchiveException(CArchiveException::genericException);
    }
    int attached = 0;
    ar >> attached;
    if (attached > 0) {
        if (!any)
            begin();
        m_attachedID = ReadOwnedObject(ar, document->GetNextEntityID())->GetID();
    }
    if (any || attached > 0)
        document->SetNextEntityID(document->GetNextEntityID() - 1);
}

int C3DGridEntity::IsRegionCurrent(CViewPort* view)
{
    return CGroup::IsRegionCurrent(view);
}

void C3DGridEntity::WriteImageMapArea(CStdioFile* file, int xOrigin, int yOrigin, CViewPort* view)
{
    CEntity::WriteImageMapArea(file, xOrigin, yOrigin, view);
}

void C3DGridEntity::DrawShadow(CDC* dc, CViewPort* view, int erase)
{
    CEntity::DrawShadow(dc, view, erase);
}

void C3DGridEntity::CopyPointsFrom(int id)
{
    CGroup::CopyPointsFrom(id);
    const CEntity* found = FindOther(id);
    if (!found || found == this || !found->IsKindOf(RUNTIME_CLASS(C3DGridEntity)))
        return;
    const auto* source = static_cast<const C3DGridEntity*>(found);
    for (int position = 1; position <= GetProfileCount(); ++position) {
        CEntity* profile = GetProfile(position);
        if (profile && source->GetProfile(position))
            profile->CopyPointsFrom(source->GetFirstListID(position));
    }
    for (int position = 1; position <= GetElementCount(); ++position) {
        CEntity* face = GetFace(position);
        if (face && source->GetFace(position))
            face->CopyPointsFrom(source->GetSecondListID(position));
    }
}

void C3DGridEntity::CopyAttributesFrom(CEntity* source)
{
    CShadeEntity::CopyAttributesFrom(source);
    if (!source)
        source = FindOther(m_undoCopyID);
    if (!source || source == this || !source->IsKindOf(RUNTIME_CLASS(C3DGridEntity)))
        return;
    const auto* grid = static_cast<const C3DGridEntity*>(source);
    for (int position = 1; position <= GetProfileCount(); ++position) {
        CEntity* profile = GetProfile(position);
        if (CEntity* from = grid->GetProfile(position); profile && from)
            profile->CopyAttributesFrom(from);
    }
}

void C3DGridEntity::SetShadeMode(short mode, COLORREF color)
{
    CShadeEntity::SetShadeMode(mode, color);
    // The colour of a grid drops its texture; the mode asked for is the
    // texture it keeps.
    SetTextureCodeValue(WORD(mode));
    for (int position = 1; position <= GetElementCount(); ++position) {
        if (CEntity* face = GetFace(position))
            face->SetShadeMode(short(mode), color);
    }
    for (int position = 1; position <= GetProfileCount(); ++position) {
        if (CEntity* profile = GetProfile(position))
            profile->SetColor(color);
    }
}

void C3DGridEntity::SetID(int id)
{
    for (int profileID : m_profileIDs) {
        if (CEntity* profile = Lookup(*this, m_pDocument, profileID))
            profile->SetOwnerID(id);
    }
    for (int faceID : m_faceIDs) {
        if (CEntity* face = Lookup(*this, m_pDocument, faceID))
            face->SetOwnerID(id);
    }
    if (CEntity* attached = GetAttached())
        attached->SetOwnerID(id);
    CGroup::SetID(id);
}

void C3DGridEntity::TransformOwnedObjects(const CMatrix4& matrix, BYTE recalculate)
{
    for (int position = 1; position <= GetProfileCount(); ++position) {
        if (CEntity* profile = GetProfile(position))
            profile->TransformPoints(matrix, 0, recalculate);
    }
    for (int position = 1; position <= GetElementCount(); ++position) {
        if (CEntity* face = GetFace(position))
            face->TransformPoints(matrix, 0, recalculate);
    }
}

void C3DGridEntity::TransformPoints(const CMatrix4& matrix, BYTE recalcArgument, BYTE recalculate)
{
    TransformOwnedObjects(matrix, recalculate);
    CGroup::TransformPoints(matrix, recalcArgument, recalculate);
    // The group's walk moves a nested grid's own points only: its profiles,
    // faces and attached entity are in no member list, so they are moved
    // here, and its extents follow them.
    std::vector<C3DGridEntity*> nestedGrids;
    if (m_pDocument) {
        CGroupWalker walk(m_pDocument, this, FALSE, 0, nullptr);
        while (CEntity* member = m_pDocument->NextWalkEntity()) {
            if (auto* nested = dynamic_cast<C3DGridEntity*>(member); nested && nested != this)
                nestedGrids.push_back(nested);
        }
    }
    for (C3DGridEntity* nested : nestedGrids) {
        nested->TransformOwnedObjects(matrix, recalculate);
        if (CEntity* attached = nested->GetAttached())
            attached->TransformPoints(matrix, 0, recalculate);
        nested->RecalcExtents(0, 0);
    }
    if (CEntity* attached = GetAttached())
        attached->TransformPoints(matrix, recalcArgument, recalculate);
    CenterReferencePoint();
}

void C3DGridEntity::Move(const CPoint3D& offset, int noOwnerUpdate)
{
    m_extentsMin.Translate(offset.x, offset.y, offset.z);
    m_extentsMax.Translate(offset.x, offset.y, offset.z);
    CMatrix4 translation;
    translation.SetTranslation(offset.x, offset.y, offset.z);
    TransformPoints(translation, 1, 1);
    if (noOwnerUpdate)
        return;
    if (CGroup* owner = GetOwnerGroup(); owner && owner != this)
        owner->RecalcExtents(1, 0);
}

void C3DGridEntity::SetColor(COLORREF color)
{
    CGroup::SetColor(color);
    for (int position = 1; position <= GetProfileCount(); ++position) {
        if (CEntity* profile = GetProfile(position))
            profile->SetColor(color);
    }
    SetTextureCodeValue(0);
    FreeShadeBitmap();
}

void C3DGridEntity::RecalcExtents(BYTE propagate, BYTE frame)
{
    m_regionValid = FALSE;
    CGroup::RecalcExtents(0, frame);
    for (int position = 1; position <= GetProfileCount(); ++position) {
        CEntity* profile = GetProfile(position);
        if (!profile)
            continue;
        profile->RecalcExtents(0, 0);
        CPoint3D minimum, maximum;
        profile->GetExtents(minimum, maximum);
        if (minimum.x > maximum.x)
            continue;
        ExtendBoxByPoint(m_extentsMin, m_extentsMax, minimum.x, minimum.y, minimum.z);
        ExtendBoxByPoint(m_extentsMin, m_extentsMax, maximum.x, maximum.y, maximum.z);
    }
    if (m_points.size() < 2)
        m_points.resize(2);
    m_points[0] = CPoint3D(m_extentsMin.x, m_extentsMin.y, m_extentsMin.z);
    m_points[1] = CPoint3D(m_extentsMax.x, m_extentsMax.y, m_extentsMax.z);
    m_frameMin = m_extentsMin;
    m_frameMax = m_extentsMax;
    NoteExtentsChanged();
    if (!propagate || m_ownerID <= 0)
        return;
    CGroup* owner = GetOwnerGroup();
    if (owner && owner != this && owner->GetOwnsMembers())
        owner->GrowExtentsBy(this);
}

// Copies the grid into `document` under `ownerID`: the grid and its faces
// anew, its profiles, members and attached entity by `copyMember` (which
// makes the copy under the new grid and returns its id, 0 for none).
template <class Copy>
C3DGridEntity* C3DGridEntity::CopyInto(CKrdDoc& document, int ownerID, Copy&& copyMember)
{
    auto made = std::make_unique<C3DGridEntity>(&document);
    CopyTo(made.get(), 1);
    const int id = document.GetNextEntityID();
    made->m_ownerID = ownerID;
    made->m_id = id;
    if (!document.RegisterEntity(id, made.get()))
        return nullptr;
    C3DGridEntity* copy = made.release();
    if (CEntity* owner = document.GetEntity(ownerID); owner && owner != copy)
        owner->AddMember(id);
    for (int position = 1; position <= GetProfileCount(); ++position) {
        CEntity* profile = GetProfile(position);
        if (!profile)
            continue;
        if (const int profileID = copyMember(*profile, id); profileID > 0) {
            TakeOutOfMembers(*copy, profileID);
            copy->m_profileIDs.push_back(profileID);
        }
    }
    copy->m_pointCount = short(copy->m_profileIDs.size());
    for (int position = 1; position <= GetElementCount(); ++position) {
        CEntity* found = GetFace(position);
        auto* face = dynamic_cast<CShadeEntity*>(found);
        if (!face)
            continue;
        auto faceCopy = std::make_unique<CShadeEntity>(&document);
        face->CopyTo(faceCopy.get(), 1);
        CPoint3D minimum, maximum;
        face->GetExtents(minimum, maximum);
        faceCopy->SetExtents(minimum, maximum);
        faceCopy->SetOwnerID(id);
        const int faceID = document.GetNextEntityID();
        faceCopy->CEntity::SetID(faceID);
        if (!document.RegisterEntity(faceID, faceCopy.get()))
            continue;
        faceCopy.release();
        copy->m_faceIDs.push_back(faceID);
    }
    for (int memberID : std::vector<int>(GetMemberIDs())) {
        CEntity* member = FindOther(memberID);
        if (member && member != this && !member->IsErased())
            copyMember(*member, id);
    }
    if (CEntity* attached = GetAttached()) {
        if (const int attachedID = copyMember(*attached, id); attachedID > 0) {
            TakeOutOfMembers(*copy, attachedID);
            copy->m_attachedID = attachedID;
        }
    }
    document.SetModifiedFlag(TRUE);
    copy->RecalcExtents(1, 0);
    return copy;
}

int C3DGridEntity::Duplicate(int ownerID)
{
    if (!m_pDocument)
        return 0;
    // The undo copy's id is known before the copy is made: the owned
    // objects' copies come after it.
    m_undoCopyID = m_pDocument->GetNextEntityID();
    C3DGridEntity* copy = CopyInto(*m_pDocument, ownerID,
        [](CEntity& member, int newOwner) { return member.Duplicate(newOwner); });
    if (!copy) {
        m_undoCopyID = -1;
        return 0;
    }
    return copy->GetID();
}

CEntity* C3DGridEntity::CloneIntoDocument(int ownerID, CKrdDoc* document)
{
    if (!document)
        return nullptr;
    return CopyInto(*document, ownerID, [document](CEntity& member, int newOwner) {
        const CEntity* clone = member.CloneIntoDocument(newOwner, document);
        return clone ? clone->GetID() : 0;
    });
}

CString C3DGridEntity::GetName()
{
    if (!m_name.IsEmpty())
        return m_name;
    CString name;
    name.Format("GridEntity %d", m_id);
    return name;
}
