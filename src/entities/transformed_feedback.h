// An entity drawn as it would look after a transform: the rubber band of the
// commands that turn, move or stretch entities; and the transform of a draw
// entity's 3-D effect.
#pragma once

#include "geometry/matrix4.h"

class CDC;
class CDrawEntity;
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
// The same for the entity the running command remembers.
void DrawCurrentEntityTransformed(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CMatrix4& matrix);
// The same for the entity a handle drag works on (the remembered entity when
// the command says so, else the document's handle entity), its reference
// point kept where it was and an elliptic arc's orientation normalised.
void DrawHandleEntityTransformed(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CMatrix4& matrix);

// Gives an elliptic arc's defining points a counter-clockwise order and
// recalculates its extents.
void NormalizeEllipseArcOrientation(CEntity* entity);

// The transform from an outline to the far face of its 3-D effect: moved by
// the effect offset and, with the effect option, shrunk towards `p` by one
// over the offset's length in drawing units (never enlarged).
void MakeEntityOffsetTransform(const CDrawEntity& entity, CPoint3D p, double out[4][4]);
