// The aerial view's frame: a third of the screen in its middle, and its view
// refitted to the whole drawing whenever it is sized, but not when it is
// minimised.
#include "frame/aerial_frame.h"
#include "platform/messages.h"
#include "platform/view_base.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Checks the aerial frame's default rectangle and when the frame has its view refitted. A small
// view class maps the frame's fit command to a handler that raises this counter. The counter is
// global because the frame creates the view itself from its runtime class, so the test sets it to
// zero before making the frame.
int g_fits = 0;

class FitCountingView : public CViewBase {
    DECLARE_DYNCREATE(FitCountingView)

public:
    void OnFit() { ++g_fits; }

protected:
    const CommandMap* GetCommandMap() const override
    {
        using E = CommandEntries<FitCountingView>;
        static const CommandMap map(CViewBase::GetCommandMap(),
            { E::Command(CAerialFrameWnd::kFitToWindowCommand, &FitCountingView::OnFit) });
        return &map;
    }
};
IMPLEMENT_DYNCREATE(FitCountingView, CViewBase)

TEST(AerialFrame, TakesTheMiddleThirdOfTheScreen)
{
    // Thirds are cut to whole pixels: 1024 / 3 gives 341 and the right edge is 682.
    EXPECT_EQ(CAerialFrameWnd::DefaultRect(1024, 768), CRect(341, 256, 682, 512));
    EXPECT_EQ(CAerialFrameWnd::DefaultRect(1920, 1080), CRect(640, 360, 1280, 720));
}

TEST(AerialFrame, RefitsItsViewWhenSizedButNotWhenMinimised)
{
    g_fits = 0;
    auto* frame = new CAerialFrameWnd;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(FitCountingView);
    // The empty rectangle passed here is not the size the frame ends up with; the checks below
    // expect the default third of the screen.
    ASSERT_TRUE(frame->Create(nullptr, "Aerial View", WS_OVERLAPPEDWINDOW, CRect(0, 0, 0, 0),
        nullptr, nullptr, 0, &context));
    frame->SetActiveView(dynamic_cast<CViewBase*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST)));
    CRect rect;
    frame->GetWindowRect(&rect);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const CRect expected = CAerialFrameWnd::DefaultRect(screen.width(), screen.height());
    EXPECT_EQ(rect.Width(), expected.Width());
    EXPECT_EQ(rect.Height(), expected.Height());

    frame->ShowWindow(SW_SHOW);
    frame->MoveWindow(10, 10, 300, 200);
    QApplication::processEvents();
    // Showing and moving may each cause a refit, so the test asks for at least one and keeps the
    // count reached as the baseline for the minimise check.
    const int fitted = g_fits;
    EXPECT_GE(fitted, 1);
    // The size message is sent directly, so the minimised case is tested without relying on the
    // window system to minimise anything.
    frame->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    QApplication::processEvents();
    EXPECT_EQ(g_fits, fitted);
    frame->DestroyWindow();
    QApplication::processEvents();
}

} // namespace
