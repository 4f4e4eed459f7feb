// The drawing window (CKrdFrame), the MDI child of every drawing, split by a
// dynamic splitter into up to two views (CKrdView) one above the other.
#pragma once

#include "frame/krd_splitter.h"
#include "platform/mdi.h"
#include "ui/framework/ruler_bar.h"

#include <memory>

class CKrdFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CKrdFrame)

public:
    // The splitter's pane id and limits.
    static constexpr int kMaxRows = 2;
    static constexpr int kMaxColumns = 1;
    static constexpr int kMinimumPane = 10;

    CKrdFrame();
    ~CKrdFrame() override;

    CKrdSplitterWnd& GetSplitter() { return m_splitter; }
    // The rulers along the top (with the origin box) and the left of the
    // drawing; they show as the profile's "Ruler" / "Show" says (1 unless
    // set), and CRulerBar::kShowRulersMessage shows or hides both.
    static constexpr UINT kTopRuler = 10101;
    static constexpr UINT kLeftRuler = 10100;
    CRulerBar& GetTopRuler() { return m_topRuler; }
    CRulerBar& GetLeftRuler() { return m_leftRuler; }
    void RecalcLayout(BOOL notify = TRUE) override;

    // The window moved: moving a drawing window by hand ends the automatic
    // tiling of the current drawing.
    void OnMove(int x, int y);

protected:
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class Rulers;
    CKrdSplitterWnd m_splitter;
    std::unique_ptr<Rulers> m_rulerSource;
    CRulerBar m_topRuler;
    CRulerBar m_leftRuler;
};
