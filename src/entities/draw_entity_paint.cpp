// Painting a draw entity: the dispatch on its type code.
#include "entities/draw_entity.h"

void CDrawEntity::Draw(CDC*, CKrdView*, int, int)
{
}

void CDrawEntity::DrawOutline(CDC*, CKrdView*, int)
{
}
