// The view of the aerial window: an ordinary drawing view that always shows
// the whole drawing, with the part the drawing window shows (the main view)
// framed in it. A drag in it moves that frame: the main view pans by the
// drag. It never becomes the drawing's active view, so the commands keep
// acting on the drawing window.
#pragma once

#include "view/krd_view.h"

class CAerialView : public CKrdView {
    DECLARE_DYNCREATE(CAerialView)

public:
    CAerialView() = default;

    void SetMainView(CKrdView* view) { m_main = view; }
    CKrdView* GetMainView() const;
    // The main view's window as a rectangle of this view's client area;
    // empty without a main view.
    CRect GetMainViewFrame() const;
    // The whole drawing (the paper while it never held an entity) fitted
    // into the window again.
    void FitDrawing();

protected:
    void OnDraw(CDC* dc) override;
    void OnActivateView(BOOL activate, CViewBase* activateView, CViewBase* deactiveView) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    // Fit to Window, which the aerial window sends when it is sized, fits
    // this view rather than the drawing's active one.
    const CommandMap* GetCommandMap() const override;

private:
    CKrdView* m_main = nullptr;
    bool m_dragging = false;
    CPoint m_dragFrom;
};
