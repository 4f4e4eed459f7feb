// CDocument: the small base of the drawing document, holding what the
// framework keeps for every document (modified flag, path, title, items, its
// views and the template that made it) and its new / open / save / close
// sequence; CDocItem, an item a document holds.
#pragma once

#include "platform/cmd_target.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <vector>

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CViewBase;

// An item of a document's item list; it knows the document that lists it.
class CCompoundFileWriter;

class CDocItem : public CObject {
    DECLARE_DYNAMIC(CDocItem)

public:
    CDocument* GetDocument() const { return m_pDocument; }
    // Adds what the item keeps beside the document's own archive to the
    // file being saved; FALSE fails the save. Nothing in the base.
    virtual BOOL WriteItemStorage(CCompoundFileWriter& writer)
    {
        (void)writer;
        return TRUE;
    }
    // Whether the document's archive lists the item after its entities (the
    // embedded objects); not in the base.
    virtual BOOL IsSavedWithItemList() const { return FALSE; }
    void SetDocument(CDocument* document) { m_pDocument = document; }

private:
    CDocument* m_pDocument = nullptr;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)

public:
    CDocument() = default;
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // The template that made the document, or null.
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // The views, in the order they were added. The window layer adds a view
    // when it is created for the document and removes it when it goes.
    void AddView(CViewBase* view);
    void RemoveView(CViewBase* view);
    POSITION GetFirstViewPosition() const;
    CViewBase* GetNextView(POSITION& pos) const;
    // Tells every view but `sender` that the document changed (OnUpdate).
    // Defined with the views, in the window layer.
    void UpdateAllViews(CViewBase* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    // Whether the document may let `frame` close: only the last frame that
    // shows it asks to save the changes.
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    // File Close: asks to save the changes, then closes.
    void OnFileClose();

    // The commands the document does not answer go on to its template.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    // Set by a template on the documents it makes: closing the document
    // (OnCloseDocument) then deletes it once control is back in the event
    // loop, so that the closing code may still use it.
    BOOL m_bAutoDelete = FALSE;

    BOOL IsModified() const { return m_modified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified ? TRUE : FALSE; }

    const CString& GetPathName() const { return m_pathName; }
    // Also makes the last component of the path the title, as a document
    // opened from a file is titled after it.
    void SetPathName(const char* pathName);

    const CString& GetTitle() const { return m_title; }
    // The windows that show the document are titled after it again.
    void SetTitle(const char* title);

    // The life cycle. A new document has no path and is unmodified. Opening
    // reads the file and takes its path; saving writes it. Both leave the
    // document unmodified only when they succeed.
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char* path);
    virtual BOOL OnSaveDocument(const char* path);
    // Destroys the frames of the views; deletes the document later when it
    // is auto-deleted, else its owner deletes it.
    virtual void OnCloseDocument();
    // Whether the document may close: an unmodified one may; a modified one
    // asks "Save changes to %1?" and saves on Yes.
    virtual BOOL SaveModified();
    // Saves under the path, or, without one, under a name the user chooses;
    // with `replace` the path becomes the document's.
    virtual BOOL DoSave(const char* path, BOOL replace = TRUE);
    // Save: under the document's path, unless there is none or that file
    // cannot be replaced (it cannot be written, or its folder takes no new
    // file), when the user is asked for a name.
    BOOL DoFileSave();

protected:
    // The "Save changes to %1?" box with Yes, No and Cancel; the name is the
    // path, else the title, else "Untitled". Returns IDYES, IDNO or IDCANCEL.
    int AskSaveChanges() const;
    // Reading and writing the whole file; the defaults refuse.
    virtual BOOL ReadDocumentFile(const char* path);
    virtual BOOL WriteDocumentFile(const char* path);

private:
    friend class CDocTemplate;

    BOOL m_modified = FALSE;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CViewBase*> m_viewList;
    CString m_pathName;
    CString m_title;
};

// The window layer's part of a document's views, installed by that layer
// (without it a document has no views): destroying the frames that hold the
// views, whether a frame other than `frame` shows one of them, and titling
// those frames after the document again.
struct DocumentViewHooks {
    void (*closeFrames)(CDocument* document) = nullptr;
    BOOL (*shownElsewhere)(CDocument* document, CFrameWnd* frame) = nullptr;
    void (*updateFrameTitles)(CDocument* document) = nullptr;
};
void SetDocumentViewHooks(const DocumentViewHooks& hooks);
