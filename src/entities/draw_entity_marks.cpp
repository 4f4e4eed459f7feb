// Arrowheads, control points and point handles of a draw entity.
#include "entities/draw_entity.h"

void CDrawEntity::DrawReferencePoints(CDC*, CKrdView*, int)
{
}
