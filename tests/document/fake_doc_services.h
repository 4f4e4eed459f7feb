// The document tests' box entities: entities whose screen rectangle is
// their extents.
#pragma once

#include "entities/draw_entity.h"

class CGroup;

// A CDrawEntity whose screen rectangle (device units equal world units) and
// hit test are its extents, closed when asked.
class CBoxEntity : public CDrawEntity {
public:
    explicit CBoxEntity(CKrdDoc* document);

    int IsClosed() override { return closed; }
    int HitTest(int x, int y) override;
    void GetScreenRect(CRect* rect, CViewPort* view, int compute) override;

    int closed = 0;
};

// A box from (x0, y0) to (x1, y1) as its two points, registered under the
// next id in `parent` (the root group when null).
CBoxEntity* AddBox(CKrdDoc& doc, CGroup* parent, double x0, double y0, double x1, double y1);
