// Embedded objects placed on the drawing: COleDrawEntity, a drawing-item
// entity (type 93) whose four frame points give the rectangle the object is
// shown in, and COleDrawItem, the object it holds. While both exist the
// entity names the item and the item its entity; either clears the other's
// pointer when it goes. The document's item list owns the item.
#pragma once

#include "items/draw_item_entity.h"
#include "items/ole_client_item.h"

class COleDrawEntity;
class CViewPort;

class COleDrawItem : public COleClientItem {
    DECLARE_SERIAL(COleDrawItem)

public:
    explicit COleDrawItem(CKrdDoc* document = nullptr, COleDrawEntity* owner = nullptr);
    ~COleDrawItem() override;

    COleDrawEntity* GetOwner() const { return m_pOwner; }
    void SetOwner(COleDrawEntity* owner) { m_pOwner = owner; }
    // Only an object whose entity is in the drawing goes into the file.
    bool IsInUse() const override;
    // Redraws the entity in every view.
    void InvalidateItem();

protected:
    // The new bytes become the entity's object as one undo step.
    void OnCopyChanged(std::vector<BYTE> bytes) override;

private:
    COleDrawEntity* m_pOwner = nullptr;
};

class COleDrawEntity : public CDrawItemEntity {
    DECLARE_SERIAL(COleDrawEntity)

public:
    // With a document the entity takes the next id there and joins the
    // group; the item's owner becomes this entity.
    explicit COleDrawEntity(CKrdDoc* document = nullptr, CGroup* group = nullptr,
        COleDrawItem* item = nullptr, const CPoint3D* points = nullptr, int count = 0);
    ~COleDrawEntity() override;

    // The drawing-item entity's record (no drawing item), then the object.
    // Loading takes a COleDrawItem only (else a bad-class archive error).
    void Serialize(CArchive& ar) override;
    // The shadow; the frame outline with fill kind 0, else the object's
    // presentation in the frame (hatched while the object is open, unless
    // printing); then the selection.
    void Draw(CDC* dc, CViewPort* view, int erase, int noSelection) override;
    // A copy with an object of its own that shares this one's data.
    CEntity* CloneIntoDocument(int ownerID, CKrdDoc* document) override;
    CString GetName() override;

    COleDrawItem* GetOleItem() const { return m_pOleItem; }
    void SetOleItem(COleDrawItem* item);
    void ClearOleItem() { m_pOleItem = nullptr; }

private:
    COleDrawItem* m_pOleItem = nullptr;
};

// Embeds the file in a new entity of the document's root group: over the
// view's client rectangle (100, 100)-(200, 200), or, with `dropAt`, in a
// frame whose top-left corner is that client point, 100 pixels on its
// longer side and of the presentation's shape. Null, with neither entity
// nor object left behind, when the file cannot be embedded.
COleDrawEntity* InsertObjectFromFile(
    CKrdDoc& document, CViewPort* view, const char* path, const CPoint* dropAt = nullptr);
