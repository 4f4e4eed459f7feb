// CDocTemplate: what makes a kind of document together with its frame and
// view classes, and keeps the documents it made. The window-making part is
// CMultiDocTemplate's, in the window layer.
#pragma once

#include "platform/document.h"

#include <vector>

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)

public:
    // The parts of the document string (the string table entry with the
    // template's resource id, its parts separated by line breaks).
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    CDocTemplate(UINT resourceId, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
        CRuntimeClass* viewClass);
    // Deletes the documents it made that are still open (auto-deleted ones);
    // other documents it lists only forget it.
    ~CDocTemplate() override;

    UINT GetResourceId() const { return m_nIDResource; }
    CRuntimeClass* GetDocumentClass() const { return m_pDocClass; }
    CRuntimeClass* GetFrameClass() const { return m_pFrameClass; }
    CRuntimeClass* GetViewClass() const { return m_pViewClass; }

    // One part of the document string; FALSE and an empty text without it.
    virtual BOOL GetDocString(CString& out, DocStringIndex index) const;

    virtual void AddDocument(CDocument* document);
    virtual void RemoveDocument(CDocument* document);
    POSITION GetFirstDocPosition() const;
    CDocument* GetNextDoc(POSITION& pos) const;

    // A new document of the template's class, listed and auto-deleted; null
    // when the class cannot be made or is no document.
    virtual CDocument* CreateNewDocument();
    // A new frame showing a new view of `document`, made from the
    // template's resource; `other` is a frame to copy the layout from.
    virtual CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other) = 0;
    // Runs the initial update of the frame's views and shows it.
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE)
        = 0;
    // A new document with a frame and a view: empty without a path, else
    // read from the file. Null (and nothing left behind) when it fails.
    virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) = 0;

protected:
    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;

private:
    std::vector<CDocument*> m_docList;
};
