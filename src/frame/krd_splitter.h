// The drawing window's splitter and the small tool bar at the left end of its
// horizontal scroll bar: Paper Boundary, Display Grid and the greeting card's
// Front, Inside and Back Page. The tool bar's commands go to the drawing
// window; it shows while the scroll bar does and there is room for it (the
// scroll bar at least twice its width).
#pragma once

#include "platform/splitter.h"

#include <array>
#include <memory>

class QToolButton;

class CKrdSplitterWnd : public CSplitterWnd {
public:
    static constexpr UINT kToolBarId = 4196;
    static constexpr std::array<WORD, 5> kButtons { 10970, 10333, 10548, 10549, 10550 };

    CKrdSplitterWnd();
    ~CKrdSplitterWnd() override;

    void RecalcLayout() override;
    // The tool bar (null before the splitter is made), and its width.
    QWidget* GetToolBar() const;
    int ToolBarWidth() const;
    // Sets the buttons' check and enabling from their update handlers.
    void UpdateToolBar();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;

private:
    class Follow;
    void LayoutHorzBar();
    void Pressed(WORD id);

    QWidget* m_toolBar = nullptr; // owned by the splitter's window
    std::array<QToolButton*, 5> m_buttons {};
    Follow* m_follow = nullptr;
    bool m_laying = false;
};
