// Whether the pick takes an entity anywhere inside its outline or only on it;
// shared by the document's pick and the view's.
#pragma once

class CEntity;

// Drawing items, shaded faces and texts always; other entities when they are
// closed, except a draw entity without a fill.
bool IsAreaEntity(CEntity& entity);
