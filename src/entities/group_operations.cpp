// CGroup's virtual operations: drawing its members, moving and transforming
// them, passing attributes on, and the extents that follow from theirs.
#include "entities/group.h"

#include "context/app_context.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "platform/gdi_objects.h"

#include <algorithm>

namespace {

// Widens a box by another: minimum against minimum and maximum against
// maximum, so an empty (inverted) box adds nothing.
void WidenBox(
    CPoint3D& minimum, CPoint3D& maximum, const CPoint3D& otherMin, const CPoint3D& otherMax)
{
    minimum.x = std::min(minimum.x, otherMin.x);
    minimum.y = std::min(minimum.y, otherMin.y);
    minimum.z = std::min(minimum.z, otherMin.z);
    maximum.x = std::max(maximum.x, otherMax.x);
    maximum.y = std::max(maximum.y, otherMax.y);
    maximum.z = std::max(maximum.z, otherMax.z);
}

} // namespace

void CGroup::CopyPointsFrom(int id)
{
    CEntity::CopyPointsFrom(id);
    if (!m_pDocument)
        return;
    CEntityWalker walk(m_pDocument, this, FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
    while (CEntity* member = m_pDocument->NextWalkEntity()) {
        if (member->GetUndoCopy())
            member->CopyPointsFrom(member->GetUndoCopyID());
    }
}

void CGroup::CopyAttributesFrom(CEntity* source)
{
    if (!source)
        source = GetUndoCopy();
    if (!source)
        return;
    CEntity::CopyAttributesFrom(source);
    CKrdDoc* sourceDocument = source->GetDocument();
    if (!m_pDocument || !sourceDocument || !source->IsKindOf(RUNTIME_CLASS(CGroup)))
        return;
    std::vector<CEntity*> sourceMembers;
    {
        CEntityWalker walk(sourceDocument, static_cast<CGroup*>(source), FALSE,
            CKrdDoc::kWalkSkipClosedGroups, nullptr);
        while (CEntity* member = sourceDocument->NextWalkEntity())
            sourceMembers.push_back(member);
    }
    // Members past the end of the source's list keep their attributes.
    std::size_t position = 0;
    CEntityWalker walk(m_pDocument, this, FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
    while (CEntity* member = m_pDocument->NextWalkEntity()) {
        if (position < sourceMembers.size())
            member->CopyAttributesFrom(sourceMembers[position]);
        ++position;
    }
}

void CGroup::SetLineStyle(signed char lineType, const LineStyleRecord*, int, int, int)
{
    if (!IsCookieCut() || (lineType != 0 && lineType != 99))
        return;
    m_lineType = lineType;
    InvalidateInViews(nullptr, 1);
}

int CGroup::IsClosed()
{
    return IsCookieCut() ? 1 : 0;
}

void CGroup::Draw(CDC* dc, CViewPort* view, int erase, int noSelection)
{
    // The document's walk draws the members of an open group.
    if (!m_ownsMembers)
        return;
    PushViewTransform(view);
    if (!IsCookieCut()) {
        DrawMembers(dc, view, erase, noSelection);
    } else if (!IsInCookieCut()) {
        // A cookie cut inside another is drawn as part of the outer region.
        DrawCookieCut(dc, view, erase);
        DrawSelectionIfMarked(dc, view, noSelection);
    }
    PopViewTransform(view);
}

void CGroup::DrawMembers(CDC* dc, CViewPort* view, int erase, int noSelection)
{
    if (!m_ownsMembers || !m_pDocument)
        return;
    {
        // A closed group among the members draws its own members under its
        // own transform; entering it here would draw them again, untransformed,
        // and a nest of closed groups would double at every level.
        CEntityWalker walk(m_pDocument, this, FALSE, CKrdDoc::kWalkSkipClosedGroups, view);
        while (CEntity* member = m_pDocument->NextWalkEntity())
            member->Draw(dc, view, erase, 1);
    }
    DrawSelectionIfMarked(dc, view, noSelection);
}

void CGroup::DrawSelectionIfMarked(CDC* dc, CViewPort* view, int noSelection)
{
    // Inside a closed group only the outermost group shows its selection.
    const CGroup* owner = GetOwnerGroup();
    if ((m_mark & 1) && !noSelection && !(owner && owner->GetOwnsMembers()))
        DrawSelection(dc, view);
}

// Meant for a group with an undo copy, from which the attributes come back.
void CGroup::DrawOutline(CDC* dc, CViewPort* view, int erase)
{
    m_inProgress = TRUE;
    m_shadowStyle = 0;
    SetFillKind(0);
    SetColor(GetAppContext().GetRubberColor());
    if (IsCookieCut()) {
        if (CEntity* cutOut = FindCookieCutMember()) {
            s_drawingCookieCutOutline = 1;
            cutOut->DrawOutline(dc, view, erase);
            s_drawingCookieCutOutline = 0;
        }
    } else {
        Draw(dc, view, erase, 1);
    }
    CopyAttributesFrom(nullptr);
    m_inProgress = FALSE;
}

void CGroup::DrawPointHandles(CDC*, CViewPort*)
{
}

void CGroup::DrawReferencePoints(CDC*, CViewPort*, int)
{
}

void CGroup::Move(const CPoint3D& offset, int noOwnerUpdate)
{
    m_extentsMin.Translate(offset.x, offset.y, offset.z);
    m_extentsMax.Translate(offset.x, offset.y, offset.z);
    CEntity::Move(offset, noOwnerUpdate);
}

void CGroup::MoveAndRedraw(const CPoint3D& offset, int noOwnerUpdate)
{
    Move(offset, noOwnerUpdate);
    CGroup* centred = IsCookieCut() ? this : GetOwnerGroup();
    if (centred)
        centred->CenterReferencePoint();
}

void CGroup::EraseFromViews()
{
    BeforeWalkedChange();
    m_erased = TRUE;
    InvalidateInViews(nullptr, 1);
    m_erased = FALSE;
}

void CGroup::SetMark(BYTE mark)
{
    if (m_ownsMembers && m_pDocument) {
        CGroupWalker walk(m_pDocument, this, FALSE, 0, nullptr);
        while (CEntity* member = m_pDocument->NextWalkEntity()) {
            // The walk reaches every nested entity, so nested groups need
            // not pass the mark on again.
            if (member->IsKindOf(RUNTIME_CLASS(CGroup))) {
                static_cast<CGroup*>(member)->m_mark = mark;
                static_cast<CGroup*>(member)->NoteMarked();
            } else {
                member->SetMark(mark);
            }
        }
    }
    m_mark = mark;
    NoteMarked();
}

void CGroup::SetFillKind(BYTE kind)
{
    if (IsInCookieCut())
        return;
    m_fillKind = kind;
    if (!m_ownsMembers || IsCookieCut() || !m_pDocument)
        return;
    CGroupWalker walk(m_pDocument, this, FALSE, 0, nullptr);
    while (CEntity* member = m_pDocument->NextWalkEntity())
        member->SetFillKind(kind);
}

void CGroup::TransformPoints(const CMatrix4& matrix, BYTE recalcArgument, BYTE recalculate)
{
    // A shaded solid moves every entity nested in it, open groups too; its
    // class lives above this one, so it is looked up by name.
    const CRuntimeClass* shaded = CRuntimeClass::FromName("CShadeEntity");
    if (shaded && IsKindOf(shaded)) {
        // The walk reaches every nested entity itself, so a nested group only
        // moves its own reference point; its own pass would move its
        // members a second time.
        for (CEntity* member : CollectMembers(FALSE, CKrdDoc::kWalkEnterAllGroups)) {
            if (member->IsKindOf(RUNTIME_CLASS(CGroup)))
                member->CEntity::TransformPoints(matrix, recalcArgument, recalculate);
            else
                member->TransformPoints(matrix, recalcArgument, recalculate);
        }
        return;
    }
    // The caller transforms the members of an open group one by one.
    if (!m_ownsMembers)
        return;
    if (m_pDocument) {
        CEntityWalker walk(m_pDocument, this, FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
        while (CEntity* member = m_pDocument->NextWalkEntity())
            member->TransformPoints(matrix, 0, recalculate);
    }
    CPoint3D reference(m_referencePoint.x, m_referencePoint.y, m_referencePoint.z);
    reference.flag = 1.0;
    const CPoint3D moved = matrix * reference;
    m_referencePoint.x = moved.x;
    m_referencePoint.y = moved.y;
    m_referencePoint.z = moved.z;
    if (recalculate)
        RecalcExtents(recalcArgument, 0);
}

void CGroup::SetPartColor(COLORREF color, int part)
{
    if (IsCookieCut()) {
        if (CEntity* cutOut = FindCookieCutMember())
            cutOut->SetPartColor(color, part);
        return;
    }
    if (!m_pDocument)
        return;
    CEntityWalker walk(m_pDocument, this, FALSE, 0, nullptr);
    while (CEntity* member = m_pDocument->NextWalkEntity())
        member->SetPartColor(color, part);
}

void CGroup::SetColor(COLORREF color)
{
    if (IsCookieCut()) {
        if (CEntity* cutOut = FindCookieCutMember())
            cutOut->SetColor(color);
        return;
    }
    if (m_pDocument) {
        CEntityWalker walk(m_pDocument, this, FALSE, 0, nullptr);
        while (CEntity* member = m_pDocument->NextWalkEntity())
            member->SetColor(color);
    }
    m_color = color;
}

void CGroup::SetAngle(double angle)
{
    if (m_ownsMembers && m_pDocument) {
        CEntityWalker walk(m_pDocument, this, FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
        while (CEntity* member = m_pDocument->NextWalkEntity())
            member->SetAngle(member->GetAngle() + angle);
    }
    m_angle = angle;
}

void CGroup::RecalcExtents(BYTE propagate, BYTE frame)
{
    m_regionValid = FALSE;
    SetInvertedExtents();
    m_frameMin = m_extentsMin;
    m_frameMax = m_extentsMax;
    if (IsCookieCut()) {
        if (!m_pDocument || !m_pDocument->GetActiveView())
            return;
        RecalcCookieCutExtents(frame);
    } else {
        const bool angled = HasAngle();
        const std::vector<int> ids = m_memberIDs;
        for (int id : ids) {
            CEntity* member = FindOther(id);
            if (!member || member->IsErased())
                continue;
            member->RecalcExtents(0, angled ? 1 : 0);
            CPoint3D minimum, maximum;
            if (angled) {
                member->GetFrameBox(minimum, maximum);
                WidenBox(m_frameMin, m_frameMax, minimum, maximum);
            }
            member->GetExtents(minimum, maximum);
            WidenBox(m_extentsMin, m_extentsMax, minimum, maximum);
        }
        if (!angled) {
            m_frameMin = m_extentsMin;
            m_frameMax = m_extentsMax;
        }
    }
    if (!propagate || m_ownerID <= 0)
        return;
    CGroup* owner = GetOwnerGroup();
    if (owner && owner != this && owner->GetOwnsMembers())
        owner->GrowExtentsBy(this);
}

void CGroup::RecalcCookieCutExtents(BYTE frame)
{
    const std::vector<int> ids = m_memberIDs;
    for (int id : ids) {
        if (CEntity* member = FindOther(id))
            member->RecalcExtents(0, frame);
    }
    // The extents are the cut region's box taken back to the world; an
    // empty region leaves them empty.
    const CRgn* region = MakeRegionCurrent(m_pDocument->GetActiveView());
    CRect box;
    CGroup* owner = GetOwnerGroup();
    if (owner && region && region->GetRgnBox(&box) != ERROR && !box.IsRectEmpty()) {
        const CPoint3D device[2]
            = { CPoint3D(box.left, box.bottom, 0.0), CPoint3D(box.right, box.top, 0.0) };
        CPoint3D world[2];
        owner->DeviceToWorld(device, world, 2, nullptr);
        // Views that keep y upwards swap the corners' y; take each axis's
        // smaller and larger value.
        for (const CPoint3D& corner : world)
            ExtendExtents(corner);
    }
    CEntity* cutOut = HasAngle() ? FindCookieCutMember() : nullptr;
    if (cutOut) {
        cutOut->RecalcExtents(0, 1);
        cutOut->GetFrameBox(m_frameMin, m_frameMax);
    } else {
        m_frameMin = m_extentsMin;
        m_frameMax = m_extentsMax;
    }
}

void CGroup::GrowExtentsBy(const CEntity* member)
{
    CGroup* group = this;
    for (int links = 0; links < kMaxOwnerChain; ++links) {
        CPoint3D minimum, maximum;
        group->m_regionValid = FALSE;
        member->GetExtents(minimum, maximum);
        WidenBox(group->m_extentsMin, group->m_extentsMax, minimum, maximum);
        member->GetFrameBox(minimum, maximum);
        WidenBox(group->m_frameMin, group->m_frameMax, minimum, maximum);
        if (group->m_ownerID <= 0)
            return;
        CGroup* owner = group->GetOwnerGroup();
        if (!owner || owner == group)
            return;
        member = group;
        group = owner;
    }
}
