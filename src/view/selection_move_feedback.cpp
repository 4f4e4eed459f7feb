// The move and duplicate feedback of the selection.
#include "view/selection_move_feedback.h"

#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "entities/transformed_feedback.h"
#include "geometry/matrix4.h"
#include "geometry/placement.h"
#include "geometry/type_codes.h"

#include <vector>

namespace {

constexpr BYTE kSelectedBit = 1;
constexpr WORD kPlainSelectionMove = 10342;

CMatrix4 DragTranslation(CKrdDoc& document, const CPoint3D* list, int count)
{
    return MakeDragTranslation(document.GetHandlePoints()->points[0], list, count);
}

} // namespace

bool IsSelectionMoveCommand(WORD command)
{
    return (command >= 10167 && command <= 10170) || command == 10341
        || command == kPlainSelectionMove;
}

void DrawRememberedEntityMoveFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* list, int count)
{
    DrawEntityTransformed(
        dc, view, document.GetRememberedEntity(), DragTranslation(document, list, count));
}

void DrawSelectionMoveFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* list, int count)
{
    const CMatrix4 matrix = DragTranslation(document, list, count);
    // Only an entity this command saved a copy of can be moved and put
    // back; an older copy holds another state of it.
    const auto moved = [&document](const CEntity* entity) {
        return (entity->GetMark() & kSelectedBit) && !entity->IsErased()
            && entity->GetTypeCode() != kUnlistedPolylineType && document.CommandUndoCopy(*entity);
    };
    std::vector<CEntity*> selected;
    if (document.CollectMarkedRootMembers(selected, false, true)) {
        std::erase_if(selected, [&](const CEntity* entity) { return !moved(entity); });
        // As at the end of a walk in the view.
        if (view)
            CGroup::ForgetViewTransform();
    } else {
        CEntityWalker walk(
            &document, document.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, view);
        while (CEntity* entity = document.NextWalkEntity()) {
            if (moved(entity))
                selected.push_back(entity);
        }
    }
    for (CEntity* entity : selected)
        DrawEntityTransformed(dc, view, entity, matrix);
}

void DrawMoveFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD command, const CPoint3D* list, int count)
{
    // The plain drag of the selection never has a ghost.
    if (command != kPlainSelectionMove && document.GetFrameDragFlag())
        DrawRememberedEntityMoveFeedback(dc, view, document, list, count);
    else
        DrawSelectionMoveFeedback(dc, view, document, list, count);
}
