// COleClientItem: an object of another kind embedded in a drawing (any file:
// a spreadsheet, a sound, a picture), the base of the embedded objects that
// entities place (COleDrawItem) and of those that sit in a rectangle of the
// view (CRectItem). The document's item list owns it.
//
// Its data live in a sub-storage "Embedding <number>" of the drawing file
// (flat archives carry them as a DWORD length and an in-memory compound
// file). Whatever that storage holds is kept byte for byte, and written back
// as it was read; an object made here holds the file's bytes in "Contents"
// and its cached presentation, a PNG picture, in "Presentation". The archive
// record itself holds the number, the draw aspect and a length-prefixed
// block of the object's description, which a reader that does not know its
// version skips.
//
// Opening the object copies "Contents" into a private temporary folder and
// hands the copy to the user's default program for its type; a change of
// that copy is taken back into the object (OnCopyChanged).
#pragma once

#include "platform/cstring.h"
#include "platform/document.h"
#include "platform/types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CCompoundFileReader;
class CDC;
class CKrdDoc;
struct CPicture;

// The embedded object's storage: its streams by path ("Sub/Stream" for a
// stream of a sub-storage) and the storages that hold nothing. Shared by the
// items that show the same data (an undo copy and its original); never
// changed once made, so a change makes a new one.
struct CObjectStorage {
    std::map<std::string, std::vector<BYTE>> streams;
    std::vector<std::string> emptyStorages;
};

constexpr int DVASPECT_CONTENT = 1;
constexpr int DVASPECT_ICON = 4;

class COleClientItem : public CDocItem {
    DECLARE_DYNAMIC(COleClientItem)

public:
    // The version of the description block that this program reads.
    static constexpr WORD kDescriptionVersion = 1;
    static constexpr char kContentsStream[] = "Contents";
    static constexpr char kPresentationStream[] = "Presentation";

    // With a document the item joins its item list at once.
    explicit COleClientItem(CKrdDoc* document = nullptr);
    ~COleClientItem() override;
    COleClientItem(const COleClientItem&) = delete;
    COleClientItem& operator=(const COleClientItem&) = delete;

    // The record: number, aspect, description block; a flat archive then
    // carries the storage. Loading joins the archive's document (or the
    // active one), attaches the storage from the flat form, from the file
    // being read or, with a new number, from the file being inserted. A
    // missing sub-storage leaves the object without data (its frame still
    // shows); a malformed flat form is an archive error.
    void Serialize(CArchive& ar) override;

    // Embeds the file's bytes with a presentation: the picture itself when
    // Qt's image readers take the file, else the icon of its type with its
    // name. FALSE, with the item unchanged, when the file cannot be read.
    BOOL CreateFromFile(const char* path);
    // The same from bytes in memory, shown under `name`.
    BOOL CreateFromData(const std::vector<BYTE>& bytes, const CString& name);

    // "Embedding <number>" with everything the storage holds; nothing for
    // an item without data. FALSE when the writer refuses an entry.
    BOOL WriteItemStorage(CCompoundFileWriter& writer) override;
    // Whether the drawing file is to hold this item's storage; an object
    // whose entity was erased has no place in the file.
    virtual bool IsInUse() const { return true; }
    BOOL IsSavedWithItemList() const override { return IsInUse() ? TRUE : FALSE; }

    // Draws the cached presentation into the rectangle (logical units of
    // `dc`); FALSE when there is none.
    BOOL Draw(CDC* dc, const CRect& rect);
    // The presentation's size in HIMETRIC (0.01 mm); (0, 0) without one.
    CSize GetExtent() const { return m_extent; }

    // Copies "Contents" into a private temporary folder under the object's
    // name, watches the copy and hands it to the default program. FALSE
    // when the object has no contents or nothing took the file.
    BOOL Open();
    // Whether the object is open (its copy out and watched).
    bool IsOpen() const;
    // The copy of an open object, else empty.
    CString GetOpenCopyPath() const;
    // Reads the copy of an open object back; TRUE when its bytes differ
    // from "Contents" and were taken in (the watcher calls it).
    BOOL TakeBackOpenCopy();

    // Takes the storage and description of `other` (sharing its data); an
    // item without a number gets one.
    void CopyDataFrom(const COleClientItem& other);

    const std::vector<BYTE>* GetContents() const;
    const std::shared_ptr<const CObjectStorage>& GetStorage() const { return m_storage; }
    const CString& GetDisplayName() const { return m_displayName; }
    DWORD GetItemNumber() const { return m_dwItemNumber; }
    int GetDrawAspect() const { return m_nDrawAspect; }
    CKrdDoc* GetDrawingDocument() const;
    // "Embedding <number>".
    CString GetStorageName() const;
    // A number no listed embedded object has: one past the largest listed.
    DWORD GetNewItemNumber() const;

protected:
    // Called with the new bytes of an open object's copy; the base makes
    // them the object's contents, with a new presentation.
    virtual void OnCopyChanged(std::vector<BYTE> bytes);
    // Replaces contents (and presentation) by a new storage.
    void ReplaceContents(std::vector<BYTE> bytes);
    // The open copy and its watch go over to `other`.
    void HandOpenCopyTo(COleClientItem& other);
    // Whether `other` holds the data this item had before its last change
    // (the object an Undo of that change brought back).
    bool HeldDataBefore(const COleClientItem& other) const;

private:
    struct OpenCopy;
    struct PictureClose {
        void operator()(CPicture* picture) const;
    };
    void WatchOpenCopy();
    void ReadDescription(CArchive& ar);
    void WriteDescription(CArchive& ar) const;
    CPicture* Presentation() const;
    void DropPresentation();

    DWORD m_dwItemNumber = 0;
    int m_nDrawAspect = DVASPECT_CONTENT;
    CString m_displayName;
    CString m_mimeType;
    CSize m_extent { 0, 0 };
    std::shared_ptr<const CObjectStorage> m_storage;
    std::weak_ptr<const CObjectStorage> m_replaced;
    mutable std::unique_ptr<CPicture, PictureClose> m_presentation;
    mutable bool m_presentationRead = false;
    std::unique_ptr<OpenCopy> m_open;
};

// The streams and empty storages below `storage` of a compound file, paths
// relative to it; null when there is no such storage.
std::shared_ptr<CObjectStorage> ReadObjectStorage(
    const CCompoundFileReader& file, const char* storage);
