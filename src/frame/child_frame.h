// The drawing window (CKrdFrame), the MDI child of every drawing, split by a
// dynamic splitter into up to two views one above the other; and the window
// of its views (CKrdViewWnd), which shows a CKrdView of the drawing.
#pragma once

#include "platform/mdi.h"
#include "platform/splitter.h"
#include "platform/view.h"

#include <memory>

class CKrdDoc;
class CKrdView;

class CKrdFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CKrdFrame)

public:
    // The splitter's pane id and limits.
    static constexpr int kMaxRows = 2;
    static constexpr int kMaxColumns = 1;
    static constexpr int kMinimumPane = 10;

    CKrdFrame();
    ~CKrdFrame() override;

    CSplitterWnd& GetSplitter() { return m_splitter; }

    // The window moved: moving a drawing window by hand ends the automatic
    // tiling of the current drawing.
    void OnMove(int x, int y);

protected:
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;

private:
    CSplitterWnd m_splitter;
};

class CKrdViewWnd : public CView {
    DECLARE_DYNCREATE(CKrdViewWnd)

public:
    CKrdViewWnd();
    ~CKrdViewWnd() override;

    CKrdDoc* GetDrawing() const;
    // The drawing's view, listed with the drawing while the window exists.
    CKrdView* GetKrdView() const { return m_view.get(); }

    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CViewBase* activateView, CViewBase* deactiveView) override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    std::unique_ptr<CKrdView> m_view;
};
