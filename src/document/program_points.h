// The point list a running program hands a drawing: command 10370 asks the
// user for as many points as its count says and writes them back, an int
// count followed by the points (world units). The run owns the list; the
// drawing only knows where it is while the run lasts.
#pragma once

#include "geometry/point3d.h"

#include <array>

class CKrdDoc;

struct ProgramPointList {
    static constexpr int kMostPoints = 200;
    int count = 0;
    std::array<CPoint3D, kMostPoints> points {};
};

// Attaches `list` to `document` (null detaches it).
void SetProgramPointList(const CKrdDoc* document, ProgramPointList* list);
// The list attached to `document`, or null.
ProgramPointList* GetProgramPointList(const CKrdDoc* document);
