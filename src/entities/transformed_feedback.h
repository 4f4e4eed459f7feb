// An entity drawn as it would look after a transform: the rubber band of the
// commands that turn, move or stretch entities.
#pragma once

#include "geometry/matrix4.h"

class CDC;
class CEntity;
class CKrdDoc;
class CViewPort;

// The entity takes its points back from its undo copy, is transformed by
// the matrix and drawn as a plain outline. Each call starts again from the
// copy, so the same matrix drawn twice in NOTXOR leaves the picture as it
// was. Nothing is drawn, and nothing moves, without the entity or its undo
// copy.
void DrawEntityTransformed(CDC* dc, CViewPort* view, CEntity* entity, const CMatrix4& matrix);
// The same for the document's first selected entity.
void DrawFirstSelectedTransformed(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CMatrix4& matrix);
