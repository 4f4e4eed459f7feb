// The Move Point command's preview: one point of an entity dragged to a new
// place by the rules of its shape, the other listed points moved along; and
// the command's end, which keeps or undoes the preview's changes.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CDC;
class CEntity;
class CKrdDoc;
class CViewPort;

inline constexpr int kCommandMovePoint = 10388;

// The preview: restores the last-hit entity from its saved copy, moves the
// hit point to `target` and draws the outline.
void DrawMovePointFeedback(CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D& target);
// One point with every rule, the closed-shape rule included: a closed
// entity's first and last points move together.
void MoveEntityPoint(
    CViewPort* view, const CPoint3D& target, CEntity* entity, int hitKind, int index);
void ApplyPointMove(
    CEntity* entity, const CPoint3D& target, int index, int hitKind, CViewPort* view);
// The shape's own rule: moon, star, face, the six-point shape and clock
// hands; may change `target` or rewrite the entity's points.
void ConstrainShapePoint(CViewPort* view, CEntity* entity, CPoint3D& target, int index);
void MoveListedPoints(CKrdDoc& document, CEntity* entity, const CPoint3D& oldPoint, int index);

// The command's end: a cancel puts the last-hit entity's points back from
// its saved copy, so the entity is as it was before the command; a finished
// move keeps the last preview.
void EndMovePoint(CKrdDoc& document, bool cancelled);
