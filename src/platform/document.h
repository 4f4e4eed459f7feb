// CDocument: the small base of the drawing document, holding what the
// framework keeps for every document (modified flag, path, title, items) and
// its new / open / save / close sequence; CDocItem, an item a document holds.
#pragma once

#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

class CDocument;

// An item of a document's item list; it knows the document that lists it.
class CDocItem : public CObject {
    DECLARE_DYNAMIC(CDocItem)

public:
    CDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CDocument* document) { m_pDocument = document; }

private:
    CDocument* m_pDocument = nullptr;
};

class CDocument : public CObject {
    DECLARE_DYNAMIC(CDocument)

public:
    CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    BOOL IsModified() const { return m_modified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified ? TRUE : FALSE; }

    const CString& GetPathName() const { return m_pathName; }
    // Also makes the last component of the path the title, as a document
    // opened from a file is titled after it.
    void SetPathName(const char* pathName);

    const CString& GetTitle() const { return m_title; }
    void SetTitle(const char* title) { m_title = title; }

    // The life cycle. A new document has no path and is unmodified. Opening
    // reads the file and takes its path; saving writes it. Both leave the
    // document unmodified only when they succeed.
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char* path);
    virtual BOOL OnSaveDocument(const char* path);
    // Views and frames would close here; the owner deletes the document.
    virtual void OnCloseDocument() { }
    // Whether the document may close: an unmodified one may; a modified one
    // asks "Save changes to %1?" and saves on Yes.
    virtual BOOL SaveModified();
    // Saves under the path, or, without one, under a name the user chooses;
    // with `replace` the path becomes the document's.
    virtual BOOL DoSave(const char* path, BOOL replace = TRUE);
    // Save: under the document's path, unless there is none or that file
    // cannot be written, when the user is asked for a name.
    BOOL DoFileSave();

protected:
    // The "Save changes to %1?" box with Yes, No and Cancel; the name is the
    // path, else the title, else "Untitled". Returns IDYES, IDNO or IDCANCEL.
    int AskSaveChanges() const;
    // Reading and writing the whole file; the defaults refuse.
    virtual BOOL ReadDocumentFile(const char* path);
    virtual BOOL WriteDocumentFile(const char* path);

private:
    BOOL m_modified = FALSE;
    CString m_pathName;
    CString m_title;
};
