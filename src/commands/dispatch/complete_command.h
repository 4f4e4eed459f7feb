// The bookkeeping every completion shares, around the routine that creates
// the command's entities.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <functional>
#include <vector>

class CKrdDoc;

// Creates the entities from the point buffer (which it may rewrite) and its
// count; 1 when they were made.
using CompletionCreator = std::function<int(std::vector<CPoint3D>& points, int& count)>;

// Hands a copy of the running command's points to `create`. On 1 the new
// entities are journalled for undo and the document is marked modified, and
// 1 is returned. Any other result is a failure: "Command failed!" is
// reported and 0 returned; the next entity id and the point total go back to
// what they were unless an entity took an id meanwhile (the document is then
// marked modified, as it did change).
int CompleteWithCreator(CKrdDoc& doc, WORD id, const CompletionCreator& create);
