// Undo and Redo: the newest step of one list is played back and moves to the
// other list.
#include "commands/exec/krd_cmd_exec.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"

#include <algorithm>
#include <deque>

namespace {

enum : BYTE { kErased = 1, kCreated = 2, kChanged = 3 };

// The member `from` of the group `owner` (0 the root) is listed as `to`
// in its place.
void SwapMemberId(CKrdDoc& doc, int owner, int from, int to)
{
    CEntity* entity = owner > 0 ? doc.GetEntity(owner) : doc.GetRootGroup();
    auto* group = dynamic_cast<CGroup*>(entity);
    if (!group || !group->InsertChildIDBefore(from, to))
        return;
    group->RemoveChildID(from);
}

// The hidden saved copy and the visible version change places: the visible
// one hides, the copy shows, and the two exchange their ids so that the id
// the user knows always names the version on show. Member lists hold ids,
// so the version on show also takes the known id's place in the drawing
// order.
void ExchangeVersions(CKrdDoc& doc, CEntity& hidden, CEntity& visible)
{
    CPoint3D box[2];
    visible.CopyExtents(box);
    visible.SetErased(TRUE);
    hidden.SetErased(FALSE);

    const int hiddenId = hidden.GetID();
    const int visibleId = visible.GetID();
    const int hiddenOwner = hidden.GetOwnerID();
    const int visibleOwner = visible.GetOwnerID();
    visible.SetID(hiddenId);
    hidden.SetID(visibleId);
    if (hiddenOwner == visibleOwner) {
        // Each id stays in its own group's list.
        hidden.SetOwnerID(visibleOwner);
        visible.SetOwnerID(hiddenOwner);
    } else {
        // The step moved the entity into another group (Group, Ungroup):
        // each version stays in its own group, under the other's id, so
        // that the one on show is back in the group it was in.
        SwapMemberId(doc, hiddenOwner, hiddenId, visibleId);
        SwapMemberId(doc, visibleOwner, visibleId, hiddenId);
    }
    doc.RemapExchangedEntities(&hidden, &visible);

    CPoint3D shown[2];
    hidden.CopyExtents(shown);
    box[0] = CPoint3D(std::min(box[0].x, shown[0].x), std::min(box[0].y, shown[0].y),
        std::min(box[0].z, shown[0].z));
    box[1] = CPoint3D(std::max(box[1].x, shown[1].x), std::max(box[1].y, shown[1].y),
        std::max(box[1].z, shown[1].z));
    visible.InvalidateInViews(box, 0);
}

// Plays back the newest step of `from` (Redo reverses the two simple
// actions) and moves it to the back of `to`. Records whose entities have
// gone are passed over.
void PlayBackStep(CKrdDoc& doc, std::deque<CUndoStep>& from, std::deque<CUndoStep>& to, bool redo)
{
    if (from.empty())
        return;
    CUndoStep step = from.back();
    for (const CUndoRecord& record : step) {
        CEntity* entity = record.firstId > 0 ? doc.GetEntity(record.firstId) : nullptr;
        if (!entity)
            continue;
        switch (record.action) {
        case kCreated:
            entity->SetErased(redo ? FALSE : TRUE);
            entity->InvalidateInViews(nullptr, 0);
            break;
        case kErased:
            entity->SetErased(redo ? TRUE : FALSE);
            entity->InvalidateInViews(nullptr, 0);
            break;
        case kChanged: {
            CEntity* visible = record.secondId > 0 ? doc.GetEntity(record.secondId) : nullptr;
            if (visible && visible != entity)
                ExchangeVersions(doc, *entity, *visible);
            break;
        }
        default:
            break;
        }
    }
    if (step.unitChanged) {
        // Dimensions and attributes show their texts in the unit: every
        // view is drawn again.
        doc.SetDrawingUnit(redo ? step.unitAfter : step.unitBefore);
        doc.SetFullRedraw(1);
        for (CViewPort* view : doc.GetViews())
            view->RedrawAllAndFeedback();
    }
    from.pop_back();
    to.push_back(std::move(step));
    doc.SetModifiedFlag(TRUE);
    doc.RebuildSelection();
    doc.RefreshSelectionHandles();
}

} // namespace

void CKrdCmdExec::Undo()
{
    if (m_document)
        PlayBackStep(*m_document, m_document->GetUndoList(), m_document->GetRedoList(), false);
}

void CKrdCmdExec::Redo()
{
    if (m_document)
        PlayBackStep(*m_document, m_document->GetRedoList(), m_document->GetUndoList(), true);
}
