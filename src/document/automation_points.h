// The point block an automation client's pick fills: command 10444 takes
// as many clicks as the block wants, each point stored in turn, and ends
// when they are all there. The client's call owns the block; the drawing
// only knows where it is while the pick lasts.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CKrdDoc;

struct AutomationPointBlock {
    int wanted = 0;
    std::vector<CPoint3D> points;
};

// Attaches `block` to `document` (null detaches it).
void SetAutomationPointBlock(const CKrdDoc* document, AutomationPointBlock* block);
// The block attached to `document`, or null.
AutomationPointBlock* GetAutomationPointBlock(const CKrdDoc* document);
