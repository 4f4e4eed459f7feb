// The drawing document template: a drawing (CKrdDoc) in a drawing window of
// the frame class, with a view of the view class, both given by the
// program, which knows the window classes.
#pragma once

#include "platform/mdi.h"

class CKrdDoc;

class CKrdDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CKrdDocTemplate)

public:
    // The resource of the drawing type: its document string names new
    // drawings "Untitled-1", "Untitled-2"...
    static constexpr UINT kResourceId = 3;

    CKrdDocTemplate(CRuntimeClass* frameClass, CRuntimeClass* viewClass);

    // A new drawing (no path) or the drawing read from `path`, in a new
    // drawing window; null when it cannot be made or read, with nothing
    // left behind. An invisible open (embedding) marks the drawing as made
    // by the framework.
    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
    BOOL GetDocString(CString& out, DocStringIndex index) const override;

private:
    // Out of memory or resources: during start-up the program ends.
    void ReportCreationFailure() const;

    int m_untitledCount = 0;
};
