// View > Fit to Paper, Center Drawing and the page moves in a real main
// window: the drawing scaled and moved onto the paper, or the origin moved
// a page with the window following it.
#include "../support/drawing_window.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using test_support::DrawingWindowTest;

constexpr WORD kFitToPaper = 10477;
constexpr WORD kCenterDrawing = 10478;
constexpr WORD kLeftPage = 10533;
constexpr WORD kTopPage = 10535;

class PageCommandsWindow : public DrawingWindowTest {
protected:
    struct Box {
        double x1, y1, x2, y2;
    };
    Box Extents() const
    {
        Box b { 1e300, 1e300, -1e300, -1e300 };
        for (CEntity* e : Entities()) {
            std::vector<CPoint3D> p(std::size_t(e->GetPointCount()));
            doc->GetEntityPoints(e->GetID(), 0, int(p.size()), p.data());
            for (const CPoint3D& q : p) {
                b.x1 = std::min(b.x1, q.x), b.y1 = std::min(b.y1, q.y);
                b.x2 = std::max(b.x2, q.x), b.y2 = std::max(b.y2, q.y);
            }
        }
        return b;
    }
    double PaperWidth() const { return doc->GetPageWidth() * doc->GetDrawingUnit(); }
    double PaperHeight() const { return doc->GetPageHeight() * doc->GetDrawingUnit(); }
};

// A small line off the paper: Fit to Paper makes it fill 95 % of the
// paper's tighter axis about the paper's middle.
TEST_F(PageCommandsWindow, FitToPaperScalesTheDrawingOntoThePaper)
{
    CPoint3D line[2] = { CPoint3D(-500, -300, 0), CPoint3D(-400, -250, 0) };
    ASSERT_NE(NewEntity(1, line, 2), 0);
    Command(kFitToPaper);
    test_support::LetTheLoopRun();
    const Box b = Extents();
    const double ratio = std::min(PaperWidth() / 100.0, PaperHeight() / 50.0) * 0.95;
    EXPECT_NEAR(b.x2 - b.x1, 100.0 * ratio, 1e-6);
    EXPECT_NEAR((b.x1 + b.x2) / 2, PaperWidth() / 2, 1e-6);
    EXPECT_NEAR((b.y1 + b.y2) / 2, PaperHeight() / 2, 1e-6);
}

// A line far off the paper: Center Drawing moves it to the paper's middle
// and keeps its size.
TEST_F(PageCommandsWindow, CenterDrawingMovesTheDrawingOntoThePaper)
{
    CPoint3D line[2] = { CPoint3D(3000, 2000, 0), CPoint3D(3100, 2050, 0) };
    ASSERT_NE(NewEntity(1, line, 2), 0);
    Command(kCenterDrawing);
    test_support::LetTheLoopRun();
    const Box c = Extents();
    EXPECT_NEAR(c.x2 - c.x1, 100.0, 1e-6);
    EXPECT_NEAR(c.y2 - c.y1, 50.0, 1e-6);
    EXPECT_NEAR((c.x1 + c.x2) / 2, PaperWidth() / 2, 1e-6);
    EXPECT_NEAR((c.y1 + c.y2) / 2, PaperHeight() / 2, 1e-6);
}

// Left Page moves the origin a paper width left and Top Page a paper
// height up; the window shows what lay at the old origin at the new one's
// place.
TEST_F(PageCommandsWindow, PageMovesShiftTheOriginByAPage)
{
    const CPoint3D before = *doc->GetOriginPoint();
    const CPoint3D seen = view->ClientToWorld(view->GetClientRect().CenterPoint());
    Command(kLeftPage);
    Command(kTopPage);
    test_support::LetTheLoopRun();
    const CPoint3D after = *doc->GetOriginPoint();
    EXPECT_NEAR(after.x, before.x - PaperWidth(), 1e-9);
    EXPECT_NEAR(after.y, before.y + PaperHeight(), 1e-9);
    const CPoint3D now = view->ClientToWorld(view->GetClientRect().CenterPoint());
    EXPECT_NEAR(now.x - seen.x, -PaperWidth(), 2.0 / view->GetZoomFactor());
    EXPECT_NEAR(now.y - seen.y, PaperHeight(), 2.0 / view->GetZoomFactor());
    EXPECT_TRUE(messages.requests().empty());
}

} // namespace
