// The routine through which a transform with copy adds each copy. Tests
// put another in its place to make an add fail part-way.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CKrdDoc;

// Adds an entity of the type from the points and text: 1 when it was
// added, 0 when not.
using ExecCopyAdder
    = int (*)(CKrdDoc& document, int type, CPoint3D* points, int count, const char* text);

// Installs the adder (null: the document's own AddEntity) and returns the
// one it replaces.
ExecCopyAdder SetExecCopyAdder(ExecCopyAdder adder);

// The click that ends Mirror or Flip (10932-10939): the band has already
// turned every selected entity from its saved copy. The point becomes the
// document's reference point; Mirror leaves a copy where the selection was
// (a duplicate of each saved copy, journalled as created), and every
// selected entity's angle turns the other way. 1 always.
int MirrorFlipSelection(CKrdDoc& document, WORD id, const CPoint3D* points, int count);
