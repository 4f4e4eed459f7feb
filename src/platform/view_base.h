// CViewBase: what the frames and documents need of a view. The view classes
// derive from it; frames create them by run-time class as the pane of a
// frame, documents list them and tell them about changes.
#pragma once

#include "platform/wnd.h"

class CDocument;
class CFrameWnd;

// Creation parameters of frames and views: the document and the class of
// the view to make, handed to Create as the creation parameter.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    class CDocTemplate* m_pNewDocTemplate = nullptr;
    class CViewBase* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CViewBase : public CWnd {
    DECLARE_DYNAMIC(CViewBase)

public:
    CViewBase() = default;
    // Leaves the document's view list.
    ~CViewBase() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // The frame the view lies in (through any windows between them).
    CFrameWnd* GetParentFrame() const;

    // Called once the frame and its views exist, before the frame is shown;
    // the default runs OnUpdate.
    virtual void OnInitialUpdate();
    // The document changed (UpdateAllViews); the default repaints all.
    virtual void OnUpdate(CViewBase* sender, LPARAM hint, CObject* hintObject);
    // The frame activates or deactivates this view; the default gives an
    // activated view the focus.
    virtual void OnActivateView(BOOL activate, CViewBase* activateView, CViewBase* deactiveView);

    // The view's own commands, then its document's.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    // Joins the document of the creation context.
    int OnCreate(LPCREATESTRUCT cs) override;
    // Stops being its frame's active view.
    void OnDestroy() override;
    // Views are made on the heap by their frames and go with their window.
    void PostNcDestroy() override;

    CDocument* m_pDocument = nullptr;

private:
    bool m_destroying = false;
};
