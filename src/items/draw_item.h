// CDrawItem: the content a drawing-item entity places on the drawing. The
// drawing document lists every item (and deletes those still listed when it
// goes); an entity only points at its item. Items carry a number unique
// among the document's items. Text boxes keep their content in the main
// archive, so no item here has a storage of its own.
#pragma once

#include "platform/document.h"
#include "platform/types.h"

class CArchive;
class CDC;
class CDrawItemEntity;
class CEntity;
class CKrdDoc;
class CViewPort;

class CDrawItem : public CDocItem {
    DECLARE_SERIAL(CDrawItem)

public:
    // The record marker every stored item starts with.
    static constexpr DWORD kRecordMarker = 257;

    // With a document the item joins its item list at once.
    explicit CDrawItem(CKrdDoc* document = nullptr);
    ~CDrawItem() override;
    CDrawItem(const CDrawItem&) = delete;
    CDrawItem& operator=(const CDrawItem&) = delete;

    // Marker, number and the kind's header. Loading adds the item to the
    // archive's document (or the active one) when it has none yet; a
    // marker other than 257 is a generic archive error.
    void Serialize(CArchive& ar) override;

    virtual void SerializeContent(CArchive& ar) { (void)ar; }
    virtual void SerializeHeader(CArchive& ar) { (void)ar; }
    // A second object for the same content; none in the base.
    virtual CDrawItem* Clone() { return nullptr; }
    // Prepares a newly made item: the base numbers it. 1 on success.
    virtual int CreateContents();
    // A number no listed item has: one past the largest listed.
    virtual DWORD GetNewItemId();
    // "DrawItem <number>".
    virtual CString GetItemName() const;
    // Draws the content into the entity's frame; 0 when nothing was drawn.
    virtual int Draw(CDrawItemEntity* entity, CDC* dc, CViewPort* view);
    // The frame's first and third points in the view's device units,
    // normalised.
    virtual CRect GetItemRect(CDrawItemEntity* entity, CViewPort* view);
    // The content or its entity changed.
    virtual void OnContentsChanged(CDrawItemEntity* entity, int update)
    {
        (void)entity, (void)update;
    }

    CKrdDoc* GetDrawingDocument() const;

    // The stored schema of the entity whose record is being read (item
    // records depend on it), or the newest while a copy is read back.
    static int LoadingSchema();
    class CurrentSchemaScope {
    public:
        CurrentSchemaScope();
        ~CurrentSchemaScope();
        CurrentSchemaScope(const CurrentSchemaScope&) = delete;
        CurrentSchemaScope& operator=(const CurrentSchemaScope&) = delete;

    private:
        int m_previous;
    };
    DWORD GetItemNumber() const { return m_dwItemNumber; }

    CSize m_sizeExtent { -1, -1 };
    DWORD m_dwItemNumber = 0;
    // The entity whose text box is edited in place, and the shape a text
    // box is fitted to; null otherwise.
    CEntity* m_pEditEntity = nullptr;
    CEntity* m_pShapeEntity = nullptr;

protected:
    // Whether the base record (marker, number, header) is written; a text
    // box writes its own record instead.
    virtual bool HasBaseRecord() const { return true; }
    // The document an archive belongs to, else the active one.
    static CKrdDoc* ArchiveDocument(CArchive& ar);
    // Joins `document`'s item list when the item is in none.
    void JoinDocument(CKrdDoc* document);
};
