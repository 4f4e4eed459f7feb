// CKrdWeed: the weed border, outlines drawn at a distance around the objects
// of a drawing, as ordinary polylines marked with the border bit (0x80) and
// selected (flag byte 129). Printing adds them for the job and takes them
// away after it; command 10476 adds them and leaves them.
#pragma once

#include "platform/object.h"

#include <vector>

class CKrdDoc;

class CKrdWeed : public CObject {
    DECLARE_DYNCREATE(CKrdWeed)

public:
    // Dynamic creation: no document; every run then refuses.
    CKrdWeed() = default;
    explicit CKrdWeed(CKrdDoc* document);

    // Mode 1 adds a border at `distance` (world units) around every
    // top-level object that no other object's box holds: circles and arcs
    // get a circle, ellipses their outline moved out, every other object its
    // box enlarged; borders that cross are joined into one outline. Each
    // border carries flag byte 129 from the moment it is made. 1 when
    // borders were added; 0 when the drawing holds nothing, there is no
    // active view or a border cannot be made (a circle's radius would be
    // below zero), and then every border of the run is taken away again.
    // Mode 0 deletes every entity with the border bit and answers 1; after a
    // mode-1 run of the same object it also gives the drawing back its next
    // entity id and its modified state, so that a print leaves the drawing
    // as it found it.
    int Run(int mode, double distance);

private:
    int AddBorders(double distance);
    void RemoveBorders();
    // The run's own borders deleted; then, as after every removal, the
    // drawing's next id and modified state as the run found them.
    void RollBack(const std::vector<int>& borders);
    void Restore();

    CKrdDoc* m_document = nullptr;
    int m_startId = -1;
    int m_wasModified = 0;
};
