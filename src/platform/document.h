// CDocument: the small base of the drawing document, holding what the
// framework keeps for every document: its modified flag, path and title.
#pragma once

#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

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

private:
    BOOL m_modified = FALSE;
    CString m_pathName;
    CString m_title;
};
