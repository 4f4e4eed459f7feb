#include "entities/transformed_feedback.h"

#include "document/krd_doc.h"
#include "entities/entity.h"

void DrawEntityTransformed(CDC* dc, CViewPort* view, CEntity* entity, const CMatrix4& matrix)
{
    // Without a copy to start from, each call would turn the entity itself
    // once more.
    if (!dc || !entity || !entity->GetUndoCopy())
        return;
    entity->CopyPointsFrom(entity->GetUndoCopyID());
    entity->TransformPoints(matrix, 0, 0);
    entity->DrawOutline(dc, view, 0);
}

void DrawFirstSelectedTransformed(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CMatrix4& matrix)
{
    DrawEntityTransformed(dc, view, document.GetFirstSelectedEntity(), matrix);
}
