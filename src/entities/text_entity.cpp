// CTextEntity: the member list, its archive part with the members' new ids,
// copies and clones, transforms and extents, and the member lookups of Text
// Art objects that other code shares.
#include "entities/text_entity.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/entity_tessellation.h"
#include "geometry/matrix4.h"
#include "geometry/point_arrays.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>

// Keeps a text whose shape hangs on other entities. Its members are held only as ids and looked up
// through the document at each use, and the line thickness doubles as their count. Deleting,
// cloning, renumbering, transforming and storing walk positions 1 to GetMemberPositions, skip ids
// that resolve to nothing and pass the operation on. Transforms end in RecalcExtents, which boxes
// the members' outlines and may grow the owner group. Loading must take the base part first, since
// that brings the thickness, and reads the member objects last, giving them fresh ids.
IMPLEMENT_SERIAL(CTextEntity, CDrawEntity, VERSIONABLE_SCHEMA | 5)

namespace {

// Borrowed, not owned: the table must stay alive while it is installed. It is null until a library
// installs one, so users of GetTextDrawers have to test it.
const TextDrawers* g_textDrawers = nullptr;

// The least a stored member takes in the stream: its object tag.
constexpr ULONGLONG kMinStoredMemberBytes = 2;

// The kind a member stands for.
int MemberKind(const CEntity& member)
{
    // A stored code of 103 gives kind 3, while a code of 100 or less is taken as the kind itself.
    const int code = member.GetTypeCode();
    return code > kMemberTypeOffset ? code - kMemberTypeOffset : code;
}

// The outline the extents are taken from: curves and Bezier curves
// tessellated, the other kinds their points.
std::vector<CPoint3D> MemberOutline(const CEntity& member)
{
    // A negative count is taken as 0, and the extra element keeps data() pointing at real storage
    // when the member has no points.
    const int stored = std::max<int>(member.GetPointCount(), 0);
    // Sized from the member itself: a control line may hold any number of
    // points.
    std::vector<CPoint3D> points(std::size_t(stored) + 1);
    int count = 0;
    member.GetAllPoints(points.data(), &count);
    // The tessellation is given the kind without the offset, and `count` then holds the number of
    // outline points instead of the stored ones.
    const int kind = MemberKind(member);
    if (kind == kCurveType || kind == kBezierType || kind == kBezierCurveType
        || kind == kNewBezierType)
        TessellateEntity(WORD(kind), points, &count, kNoView);
    // Clamped so that a count below 0 or past the buffer neither wraps to a huge size nor adds
    // points that were never written.
    points.resize(std::size_t(std::clamp(count, 0, int(points.size()))));
    return points;
}

} // namespace

const TextDrawers* SetTextDrawers(const TextDrawers* drawers)
{
    // The previous table goes back to the caller, who can reinstall it later.
    return std::exchange(g_textDrawers, drawers);
}

const TextDrawers* GetTextDrawers()
{
    return g_textDrawers;
}

CTextEntity::CTextEntity(CKrdDoc* document)
    : CDrawEntity(document)
{
    EnsureRegion();
    m_regionValid = FALSE;
    m_regionView = nullptr;
    m_regionZoom = 0.0;
    m_regionOrigin = CPoint();
}

CTextEntity::~CTextEntity()
{
    // An id that no longer resolves gives null and is passed over.
    const int positions = GetMemberPositions();
    for (int position = 1; position <= positions; ++position) {
        if (CEntity* member = GetChildEntity(position))
            member->Delete();
    }
    m_memberIDs.clear();
}

int CTextEntity::GetMemberCount() const
{
    // The 0.05 absorbs float error just below a whole number: 2.96 counts as 3, 2.94 as 2. Written
    // as !(value >= 0.0), the test also catches NaN, and the cap avoids converting a double that
    // an int cannot hold.
    const double value = double(m_lineThickness) + 0.05;
    if (!(value >= 0.0))
        return 0;
    return value >= double(INT_MAX) ? INT_MAX : int(value);
}

int CTextEntity::GetMemberPositions() const
{
    // A thickness of 5 over three ids gives 3, a thickness of 2 over the same ids gives 2.
    return std::min<int>(GetMemberCount(), int(m_memberIDs.size()));
}

int CTextEntity::GetChildID(int position) const
{
    // Checked against the list alone, not against the member count: an entry past the count still
    // answers here. Loops stay within GetMemberPositions for that reason.
    if (position < 1 || position > int(m_memberIDs.size()))
        return -1;
    return m_memberIDs[std::size_t(position - 1)];
}

CEntity* CTextEntity::GetChildEntity(int position) const
{
    CEntity* member = FindOther(GetChildID(position));
    // A list naming the text itself would have it delete or move itself.
    return member == this ? nullptr : member;
}

void CTextEntity::GetFirstChildFirstPoint(CPoint3D* point) const
{
    *point = CPoint3D();
    // A member without points also leaves the origin, so the caller gets no sign that nothing was
    // found.
    if (const CEntity* member = GetChildEntity(1); member && member->GetPointCount() > 0)
        member->GetPoints(point, 1, 0);
}

void CTextEntity::GetSecondChildFirstPoint(CPoint3D* point) const
{
    *point = CPoint3D();
    if (const CEntity* member = GetChildEntity(2); member && member->GetPointCount() > 0)
        member->GetPoints(point, 1, 0);
}

double CTextEntity::GetHeight() const
{
    // With both members missing the height is 0; with only one missing it is the other's distance
    // from the origin.
    CPoint3D first;
    CPoint3D second;
    GetFirstChildFirstPoint(&first);
    GetSecondChildFirstPoint(&second);
    return std::hypot(second.x - first.x, second.y - first.y);
}

int CTextEntity::GetPointSize() const
{
    return HeightToPointSize(float(GetHeight()));
}

int CTextEntity::HeightToPointSize(float height) const
{
    // Without a document the unit is 1. A height of 0.722 then gives (1 - 0.01) * 72 = 71.28,
    // rounded up to 72; without the 0.01 a height a hair larger would already round up to 73.
    const double unit = m_pDocument ? m_pDocument->GetDrawingUnit() : 1.0;
    // Rejects zero, negative and NaN units before the division.
    if (!(unit > 0.0))
        return 0;
    const double size = std::ceil((double(height) / (unit * 0.722) - 0.01) * 72.0);
    // The range is tested before the conversion, as a double too large for an int has no defined
    // result.
    return std::isfinite(size) && std::fabs(size) < double(INT_MAX) ? int(size) : 0;
}

void CTextEntity::AddMember(int id)
{
    // Only the list grows. The new position is not walked until the line thickness counts it as
    // well.
    m_memberIDs.push_back(id);
}

void CTextEntity::SetID(int id)
{
    // Members refer to their text by its id, so those not erased are pointed at the new one.
    const int positions = GetMemberPositions();
    for (int position = 1; position <= positions; ++position) {
        CEntity* member = GetChildEntity(position);
        if (member && !member->IsErased())
            member->SetOwnerID(id);
    }
    CEntity::SetID(id);
}

void CTextEntity::CopyTo(CTextEntity* target, int full)
{
    // The member list is not copied: two texts naming the same ids would both delete those
    // members. CloneIntoDocument gives the copy members of its own.
    CDrawEntity::CopyTo(target, full);
    if (!full)
        return;
    target->m_textArtFlags = m_textArtFlags;
    target->m_characterSpacing = m_characterSpacing;
}

CEntity* CTextEntity::CloneIntoDocument(int ownerID, CKrdDoc* document)
{
    if (!document)
        return nullptr;
    auto copy = std::make_unique<CTextEntity>(document);
    CopyTo(copy.get(), 1);
    CDrawEntity* created = EnterClone(std::move(copy), ownerID, *document);
    if (!created)
        return nullptr;
    // The members are cloned under this id, so the copy has to be entered into the document before
    // them.
    const int id = created->GetID();
    // Each clone appends itself to the new list, in order.
    const int positions = GetMemberPositions();
    for (int position = 1; position <= positions; ++position) {
        // A position that resolves to nothing leaves no gap: if only members 1 and 3 exist, their
        // clones follow each other in the new list.
        if (CEntity* member = GetChildEntity(position))
            member->CloneIntoDocument(id, document);
    }
    document->SetModifiedFlag(TRUE);
    return created;
}

int CTextEntity::Duplicate(int ownerID)
{
    // On failure the result is 0 and m_undoCopyID keeps its earlier value.
    const CEntity* copy = CloneIntoDocument(ownerID, m_pDocument);
    if (!copy)
        return 0;
    m_undoCopyID = copy->GetID();
    return m_undoCopyID;
}

CString CTextEntity::GetName()
{
    // The made-up name is not stored, so it follows the id when that changes.
    if (!m_name.IsEmpty())
        return m_name;
    CString name;
    name.Format("TextEntity %d", m_id);
    return name;
}

void CTextEntity::AttachControlLines(CEntity* first, CEntity* second, const CPoint3D& offset)
{
    if (!m_pDocument)
        return;
    // Cloning under m_id appends to this text's list, so the clones become members 1 and 2 only if
    // the list was empty before; AssignFrom clears it first.
    std::vector<CEntity*> clones;
    for (CEntity* line : { first, second }) {
        if (line)
            clones.push_back(line->CloneIntoDocument(m_id, m_pDocument));
    }
    // Set to 2 even when a line is null; GetMemberPositions then stops at the shorter list.
    m_lineThickness = 2.0f;
    if (offset.x == 0.0 && offset.y == 0.0 && offset.z == 0.0)
        return;
    for (CEntity* clone : clones) {
        if (clone)
            clone->Move(offset, 0);
    }
}

void CTextEntity::ReplaceControlLines(CEntity* first, CEntity* second)
{
    if (!m_pDocument || !first || !second)
        return;
    CEntity* clones[2] = { first->CloneIntoDocument(m_id, m_pDocument),
        second->CloneIntoDocument(m_id, m_pDocument) };
    if (!clones[0] || !clones[1])
        return;
    // The clones were appended; they take the places of members 1 and 2.
    for (CEntity* clone : clones) {
        // With a list of 7, 8, 9 and clones 20 and 21, the list has grown to 7, 8, 9, 20, 21.
        // Taking the clones out here and writing them over the first two places below leaves 20,
        // 21, 9.
        const auto at = std::find(m_memberIDs.begin(), m_memberIDs.end(), clone->GetID());
        if (at != m_memberIDs.end())
            m_memberIDs.erase(at);
    }
    for (int position = 1; position <= 2; ++position) {
        CEntity* clone = clones[position - 1];
        m_pDocument->SetEntityType(clone->GetID(), BYTE(clone->GetTypeCode() + kMemberTypeOffset));
        // The old member must be looked up before its place is overwritten, because afterwards the
        // list no longer names it.
        if (CEntity* old = GetChildEntity(position))
            old->SetErased(TRUE);
        if (position <= int(m_memberIDs.size()))
            m_memberIDs[std::size_t(position - 1)] = clone->GetID();
        else
            m_memberIDs.push_back(clone->GetID());
    }
    RecalcExtents(1, 0);
}

CTextEntity* CTextEntity::AssignFrom(CTextEntity& source)
{
    // Assigning a text to itself would delete the very members that are to be cloned.
    if (&source == this)
        return this;
    const int positions = GetMemberPositions();
    for (int position = 1; position <= positions; ++position) {
        if (CEntity* member = GetChildEntity(position))
            member->Delete();
    }
    m_memberIDs.clear();
    const CString name = source.GetStoredName();
    source.CDrawEntity::CopyTo(this, 1);
    m_textArtFlags = source.m_textArtFlags;
    for (CPoint3D& point : m_points)
        point.flag = 0.0;
    m_name = name;
    m_mark = 0;
    // Has to follow the clearing of the list, so that the clones land at positions 1 and 2. The
    // zero offset leaves them where the source's lines are.
    AttachControlLines(source.GetChildEntity(1), source.GetChildEntity(2), CPoint3D());
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
    return this;
}

void CTextEntity::SetPoints(const CPoint3D* points, int count, int start, int part)
{
    // `part` counts from 1. The text's own points are left alone, and a part without a member is
    // ignored.
    if (CEntity* member = GetChildEntity(part))
        member->SetPoints(points, count, start, 1);
}

void CTextEntity::CopyPointsFrom(int id)
{
    CEntity::CopyPointsFrom(id);
    // Members are paired by position, which needs another text entity as the source; from any
    // other kind only the base copy is made.
    const CEntity* found = FindOther(id);
    if (!found || !found->IsKindOf(RUNTIME_CLASS(CTextEntity)))
        return;
    const auto* source = static_cast<const CTextEntity*>(found);
    const int positions = GetMemberPositions();
    for (int position = 1; position <= positions; ++position) {
        CEntity* member = GetChildEntity(position);
        const int from = source->GetChildID(position);
        if (member && !member->IsErased() && from > 0)
            member->CopyPointsFrom(from);
    }
}

// Does nothing, which keeps a style's thickness out of m_lineThickness, where it would change the
// member count.
void CTextEntity::SetLineStyle(signed char, const LineStyleRecord*, int, int, int)
{
}

void CTextEntity::TransformPoints(const CMatrix4& matrix, BYTE recalcArgument, BYTE recalculate)
{
    const int positions = GetMemberPositions();
    for (int position = 1; position <= positions; ++position) {
        // The members get 0 as recalcArgument whatever the caller passed; the caller's value is
        // used once, in the text's own RecalcExtents after all points have moved.
        if (CEntity* member = GetChildEntity(position))
            member->TransformPoints(matrix, 0, recalculate);
    }
    // A Text Art object's own points are its per-character records (scale
    // factors, not places): moving or scaling them would break its layout,
    // so only its reference point goes along. Any other text's points are
    // places and go along, so that a text without control lines moves too.
    if (GetTypeCode() == kTextArtType) {
        CPoint3D reference(m_referencePoint.x, m_referencePoint.y, m_referencePoint.z);
        reference.flag = 1.0;
        const CPoint3D moved = matrix * reference;
        m_referencePoint.x = moved.x;
        m_referencePoint.y = moved.y;
        m_referencePoint.z = moved.z;
    } else {
        // No recalculation is asked for here, since RecalcExtents below covers members and own
        // points together.
        CEntity::TransformPoints(matrix, 0, 0);
    }
    if (recalculate)
        RecalcExtents(recalcArgument, 0);
}

void CTextEntity::Move(const CPoint3D& offset, int noOwnerUpdate)
{
    CMatrix4 translation;
    translation.SetTranslation(offset.x, offset.y, offset.z);
    TransformPoints(translation, 0, 1);
    if (noOwnerUpdate || !m_pDocument)
        return;
    // The owner is recalculated in full, because growing its box would not shrink it when the text
    // moves inwards. A caller passing noOwnerUpdate has to see to the owner itself.
    if (CEntity* owner = m_pDocument->GetEntity(m_ownerID))
        owner->RecalcExtents(1, 0);
}

void CTextEntity::MoveAndRedraw(const CPoint3D& offset, int noOwnerUpdate)
{
    Move(offset, noOwnerUpdate);
    CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    if (view && m_region && m_region->GetSafeHandle()) {
        // Mapping both the origin and the offset and taking the difference cancels the view's own
        // displacement. If they map to (100, 200) and (130, 180), the region shifts by (30, -20).
        const CPoint3D world[2] = { CPoint3D(), offset };
        CPoint3D device[2];
        view->WorldToDeviceCached(world, device, 2);
        m_region->OffsetRgn(int(device[1].x - device[0].x), int(device[1].y - device[0].y));
    }
    if (CGroup* owner = GetOwnerGroup())
        owner->CenterReferencePoint();
}

void CTextEntity::RecalcExtents(BYTE propagate, BYTE frame)
{
    // Whatever changes the extents makes the glyph region stale too.
    m_regionValid = FALSE;
    // The boxes start inverted, so that the first point added sets both corners.
    SetInvertedExtents();
    m_frameMin = m_extentsMin;
    m_frameMax = m_extentsMax;
    CGroup* owner = GetOwnerGroup();
    const bool ownAngle = HasAngle() != 0;
    const bool groupAngle = frame && owner && owner->HasAngle();
    const double angle = ownAngle ? m_angle : (groupAngle ? owner->GetAngle() : 0.0);
    const CPoint3D centre = frame && owner ? owner->GetReferencePoint() : m_referencePoint;
    bool any = false;
    const int positions = GetMemberPositions();
    for (int position = 1; position <= positions; ++position) {
        CEntity* member = GetChildEntity(position);
        if (!member || member->GetPointCount() <= 0)
            continue;
        std::vector<CPoint3D> outline = MemberOutline(*member);
        if (outline.empty())
            continue;
        any = true;
        CPoint3D low(kNoExtents, kNoExtents, kNoExtents);
        CPoint3D high(-kNoExtents, -kNoExtents, -kNoExtents);
        for (const CPoint3D& p : outline)
            ExtendBoxByPoint(low, high, p.x, p.y, p.z);
        // Taken before the outline is rotated in place below, so the member's own extents stay in
        // drawing axes.
        member->SetExtents(low, high);
        if (ownAngle || groupAngle) {
            // Turning the outline back by the angle lets an axis-parallel box measure the text in
            // its own directions.
            RotatePointsXY(outline.data(), int(outline.size()), -angle, centre);
            for (const CPoint3D& p : outline)
                ExtendBoxByPoint(m_frameMin, m_frameMax, p.x, p.y, p.z);
        }
        // The member's two corners are enough, as they already bound its whole outline.
        ExtendBoxByPoint(m_extentsMin, m_extentsMax, low.x, low.y, low.z);
        ExtendBoxByPoint(m_extentsMin, m_extentsMax, high.x, high.y, high.z);
    }
    // A plain text or text arc has no control lines: its own points box it.
    if (!any) {
        for (const CPoint3D& p : m_points)
            ExtendBoxByPoint(m_extentsMin, m_extentsMax, p.x, p.y, p.z);
    }
    if (!ownAngle) {
        m_frameMin = m_extentsMin;
        m_frameMax = m_extentsMax;
    }
    NoteExtentsChanged();
    // The owner is only grown to take in this text, not recalculated, and only where it is a group
    // that owns its members.
    if (propagate && m_ownerID > 0 && owner && owner->GetOwnsMembers())
        owner->GrowExtentsBy(this);
}

void CTextEntity::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The reader takes as many objects as the line thickness counts, so
        // the count written is that of the members written.
        std::vector<const CEntity*> members;
        const int positions = GetMemberPositions();
        for (int position = 1; position <= positions; ++position) {
            if (const CEntity* member = GetChildEntity(position))
                members.push_back(member);
        }
        const float thickness = m_lineThickness;
        // If the second of three members is missing, a count of 2 is stored with two ids and two
        // objects. A thickness that already counts right, such as 2.02, is written unchanged.
        if (int(members.size()) != GetMemberCount())
            m_lineThickness = float(members.size());
        // The destructor puts the thickness back on every way out, also when the archive throws
        // while writing.
        struct Restore {
            float& field;
            float value;
            ~Restore() { field = value; }
        } restore { m_lineThickness, thickness };
        CDrawEntity::Serialize(ar);
        // The order from here on (count, ids, flags, spacing, objects) is the one the loading
        // branch reads; change both together.
        ar.WriteCount(DWORD(members.size()));
        for (const CEntity* member : members)
            ar << member->GetID();
        ar << m_textArtFlags << m_characterSpacing;
        for (const CEntity* member : members)
            ar.WriteObject(member);
        return;
    }

    // Must come first when loading, because it fills m_lineThickness, from which the member count
    // is taken.
    CDrawEntity::Serialize(ar);
    const int schema = GetLoadingSchema();
    // The count is the line thickness: no number or below 0 is no count.
    const double count = double(m_lineThickness) + 0.05;
    if (!(count >= 0.0))
        AfxThrowArchiveException(CArchiveException::genericException);
    // The stored ids are read past: the members take new ones.
    const DWORD listed = ar.ReadCount();
    // Tested before the loop, so a damaged count fails at once. The 64-bit product cannot wrap:
    // 0x40000000 ids of 4 bytes would come to 0 in 32 bits.
    if (ULONGLONG(listed) * sizeof(int) > ar.GetRemainingLength())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    for (DWORD i = 0; i < listed; ++i) {
        int id = 0;
        ar >> id;
    }
    ar >> m_textArtFlags;
    // A schema 0 stream holds no spacing, and the value the object already has is kept.
    if (schema > 0)
        ar >> m_characterSpacing;
    // With 10 bytes left, no more than 5 members can follow.
    if (count > double(ar.GetRemainingLength() / kMinStoredMemberBytes))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    ReadMembers(ar, int(count));
}

// The text's own id is the document's next one, not yet registered; the
// members take the ids after it, in list order, and the next id is left on
// the text's own for the document to register it.
void CTextEntity::ReadMembers(CArchive& ar, int count)
{
    m_memberIDs.clear();
    if (count == 0)
        return;
    CKrdDoc* document = m_pDocument;
    if (!document || m_id != document->GetNextEntityID())
        AfxThrowArchiveException(CArchiveException::genericException);
    // Steps past the text's own id: for a text with id 40 the first member is expected at 41.
    document->SetNextEntityID(m_id + 1);
    for (int i = 0; i < count; ++i) {
        const int expected = document->GetNextEntityID();
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CEntity));
        auto* member = static_cast<CEntity*>(object);
        // A member read now took the expected id and is in no map yet;
        // anything else is an object handed out before (this text among
        // them), which is not ours to keep or delete.
        if (!object || object == this || member->GetID() != expected
            || document->GetEntity(expected) == member)
            AfxThrowArchiveException(CArchiveException::badIndex);
        const bool group = member->IsKindOf(RUNTIME_CLASS(CGroup));
        // A group is refused without being registered, as the test stops at `group`.
        if (group || !document->RegisterEntity(expected, member)) {
            // A group's stored member ids name nothing of ours.
            if (group)
                static_cast<CGroup*>(member)->RemoveAllMembers();
            member->Delete();
            AfxThrowArchiveException(CArchiveException::genericException);
        }
        member->SetOwnerID(m_id);
        // Listed as soon as it is registered, so that if a later member fails to load, the
        // destructor still reaches this one.
        m_memberIDs.push_back(expected);
    }
    document->SetNextEntityID(document->GetNextEntityID() - 1);
}

void CTextEntity::WriteImageMapArea(CStdioFile* file, int xOrigin, int yOrigin, CViewPort* view)
{
    CEntity::WriteImageMapArea(file, xOrigin, yOrigin, view);
}

int GetTextArtMemberCount(const CKrdDoc& document, const CEntity& art)
{
    if (art.IsKindOf(RUNTIME_CLASS(CTextEntity)))
        return static_cast<const CTextEntity&>(art).GetMemberPositions();
    // A plain entity has no list, so the ids after its own are counted. For id 10 and a next id of
    // 14 there are three, 11 to 13: a thickness of 3 gives 3, but 4 gives 0, not 3. Doubles keep
    // the subtraction from overflowing, and a NaN thickness gives 0.
    const double value = double(art.GetLineThickness()) + 0.05;
    const double after = double(document.GetNextEntityID()) - double(art.GetID()) - 1.0;
    if (!(value >= 0.0) || std::floor(value) > after)
        return 0;
    return int(value);
}

int GetTextArtMemberID(const CKrdDoc& document, const CEntity& art, int position)
{
    if (art.IsKindOf(RUNTIME_CLASS(CTextEntity))) {
        const auto& text = static_cast<const CTextEntity&>(art);
        // The upper bound is tested here because GetChildID would also answer for list entries
        // past the count; positions below 1 get its -1.
        return position <= text.GetMemberPositions() ? text.GetChildID(position) : -1;
    }
    if (position < 1 || position > GetTextArtMemberCount(document, art))
        return -1;
    // Position 2 of entity 10 is entity 12.
    return art.GetID() + position;
}

CEntity* GetTextArtMember(const CKrdDoc& document, const CEntity& art, int position)
{
    const int id = GetTextArtMemberID(document, art, position);
    // Only positive ids are looked up, which leaves out both -1 and 0.
    CEntity* member = id > 0 ? document.GetEntity(id) : nullptr;
    // A list that names the object itself yields null, so callers cannot take it for its own
    // member.
    return member == &art ? nullptr : member;
}
