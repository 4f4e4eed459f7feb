// The routine through which a transform with copy adds each copy. Tests
// put another in its place to make an add fail part-way.
#pragma once

#include "geometry/point3d.h"

class CKrdDoc;

// Adds an entity of the type from the points and text: 1 when it was
// added, 0 when not.
using ExecCopyAdder
    = int (*)(CKrdDoc& document, int type, CPoint3D* points, int count, const char* text);

// Installs the adder (null: the document's own AddEntity) and returns the
// one it replaces.
ExecCopyAdder SetExecCopyAdder(ExecCopyAdder adder);
