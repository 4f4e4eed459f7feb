// The drawing window (CKrdFrame), the MDI child of every drawing, split by a
// dynamic splitter into up to two views (CKrdView) one above the other.
#pragma once

#include "platform/mdi.h"
#include "platform/splitter.h"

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
