// A drawing entity for the tests, stored like the root entity classes, and
// helpers that build small drawings in a document.
#pragma once

#include "entities/entity.h"

#include <initializer_list>

class CGroup;

class CTestEntity : public CEntity {
    DECLARE_SERIAL(CTestEntity)

public:
    explicit CTestEntity(CKrdDoc* document = nullptr);

    void Serialize(CArchive& ar) override;
    void Draw(CDC* dc, CViewPort* view, int erase, int noSelection) override;
    void DrawOutline(CDC* dc, CViewPort* view, int erase) override;
    void DrawReferencePoints(CDC* dc, CViewPort* view, int flag) override;
    void SetColor(COLORREF color) override { m_color = color; }
    // Extents and frame box from the points; a closed owner grows with them.
    void RecalcExtents(BYTE propagate, BYTE frame) override;
    int Duplicate(int ownerID) override;
    // The screen region and the fill region are the extents' xy box taken
    // as device pixels, and so is the hit test.
    CRgn* BuildScreenRegion(CDC* dc, CViewPort* view) override;
    int BuildFillRegion(CRgn* region, CViewPort* view) override;
    int HitTest(int x, int y) override;
    int HitTestHandles(const CPoint3D&) override { return handleCode; }

    int handleCode = 0;
    int drawCount = 0;
    int lastNoSelection = -1;
};

// A test entity with these points, registered under the next id and added
// to `parent` (the root group when null), its extents calculated.
CTestEntity* AddTestEntity(
    CKrdDoc& doc, CGroup* parent, std::initializer_list<CPoint3D> points = {});
// A plain group (type 92), registered and added the same way.
CGroup* AddTestGroup(CKrdDoc& doc, CGroup* parent, int ownsMembers);
