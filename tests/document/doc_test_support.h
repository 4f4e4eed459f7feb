// Helpers of the document tests: a profile of their own for every test
// program, and small drawings built through the document's own creation.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CKrdDoc;

// Adds a line (type 1) through the points with the current settings and
// returns its id.
int AddLine(CKrdDoc& doc, std::vector<CPoint3D> points);
// The ids of a walk of the root group.
std::vector<int> WalkIds(CKrdDoc& doc, int flags, bool backward);
