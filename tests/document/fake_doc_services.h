// Document services for the tests: entities whose screen rectangle is their
// extents, and services that record what the document asks of the views.
#pragma once

#include "document/doc_services.h"
#include "entities/draw_entity.h"

#include <vector>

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

class FakeDocumentServices : public DocumentServices {
public:
    FakeDocumentServices() { SetDocumentServices(this); }
    ~FakeDocumentServices() override { SetDocumentServices(nullptr); }
    FakeDocumentServices(const FakeDocumentServices&) = delete;
    FakeDocumentServices& operator=(const FakeDocumentServices&) = delete;

    void RedrawVisibleEntities(CKrdDoc& document, int mode, BYTE filter) const override;

    struct Redraw {
        int mode;
        BYTE filter;
        std::vector<BYTE> flags; // of every entity, in id order, at the call
    };
    mutable std::vector<Redraw> redraws;
};
