// CDrawItem: the content a drawing-item entity places on the drawing. The
// drawing document lists every item (and deletes those still listed when it
// goes); an entity only points at its item. Items carry a number unique
// among the document's items. Pictures and metafiles keep their content in
// a sub-storage "DrawItem <number>" of the drawing file with one stream
// "Contents"; text boxes keep theirs in the main archive.
#pragma once

#include "platform/cstring.h"
#include "platform/document.h"
#include "platform/global_memory.h"
#include "platform/types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CDC;
class CDrawItemEntity;
class CEntity;
class CKrdDoc;
class CViewPort;

// The streams of an item's sub-storage, held in memory between the file's
// reading and its next writing. Items showing the same content (an undo
// copy and its original) share one; it goes with the last of them.
struct CItemStorage {
    std::map<std::string, std::vector<BYTE>> streams;
};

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
    // Prepares a newly made item: the base numbers it and, for the kinds
    // with a sub-storage, gives it an empty one. 1 on success.
    virtual int CreateContents();
    // A new empty sub-storage for the item.
    virtual void CreateItemStorage();
    // Attaches the storage while loading: from the flat form, from the
    // drawing file being read, or copied from the file being inserted.
    virtual void ReadStorage(CArchive& ar);
    // Writes the flat form into a flat archive; nothing otherwise (the
    // drawing file gets the storage through WriteItemStorage).
    virtual void WriteStorage(CArchive& ar);
    // Rewrites "Contents" from the item; nothing in the base.
    virtual void WriteContents() { }
    // Reads "Contents" into the item through SerializeContent. A missing
    // stream is a bad-schema archive error; any error travels on to the
    // item's owner, which deletes the item (it never deletes itself).
    virtual void LoadContents();
    // "DrawItem <number>/<stream>" for each stream; FALSE without a storage
    // or when the writer refuses one.
    BOOL WriteItemStorage(CCompoundFileWriter& writer) override;
    // The file's bytes become "Contents"; FALSE when it cannot be read.
    BOOL CopyFileToContents(const char* path);
    // "Contents" in a new movable block; the byte count, 0 (no block)
    // without the stream.
    std::size_t ReadContentsToGlobal(HGLOBAL* block) const;
    // Drops the storage; with autoDelete the item leaves its document's
    // list and is deleted.
    virtual void Delete(BOOL autoDelete = TRUE);
    const std::shared_ptr<CItemStorage>& GetStorage() const { return m_storage; }
    void ShareStorage(const std::shared_ptr<CItemStorage>& storage) { m_storage = storage; }
    // The "Contents" stream, or null.
    const std::vector<BYTE>* GetContents() const;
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
    // box writes its own record instead. Items with the base record keep
    // their content in a sub-storage.
    virtual bool HasBaseRecord() const { return true; }
    std::shared_ptr<CItemStorage> m_storage;
    // The document an archive belongs to, else the active one.
    static CKrdDoc* ArchiveDocument(CArchive& ar);
    // Joins `document`'s item list when the item is in none.
    void JoinDocument(CKrdDoc* document);
};
