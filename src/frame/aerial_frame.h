// The aerial view's window: a free-floating frame, a third of the screen in
// size in the middle third, whose view always shows the whole drawing.
#pragma once

#include "platform/frame.h"

class CKrdDoc;
class CKrdView;

class CAerialFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CAerialFrameWnd)

public:
    static constexpr WORD kFitToWindowCommand = 10063;

    CAerialFrameWnd();
    ~CAerialFrameWnd() override;

    // Set by the Aerial View command that makes the frame: the drawing and
    // the view of the active drawing window whose drawing it shows.
    void SetDocument(CKrdDoc* document) { m_document = document; }
    CKrdDoc* GetDocument() const { return m_document; }
    void SetSourceView(CKrdView* view) { m_sourceView = view; }
    CKrdView* GetSourceView() const { return m_sourceView; }

    // The place a new aerial frame takes on a screen of the given size.
    static CRect DefaultRect(int screenWidth, int screenHeight);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The window keeps its own title, "Aerial View", whatever the drawing's.
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    // Refits the view unless the frame was minimised.
    void OnSize(UINT type, int cx, int cy) override;

private:
    CKrdDoc* m_document = nullptr;
    CKrdView* m_sourceView = nullptr;
};
