// View files read into a real drawing window of the main frame: the
// sections open frames, pulled back inside the drawing-window area and
// maximized like the first maximized one; a tiled file reaches its views by
// tile; a file of another program changes nothing.
#include "../support/drawing_window.h"
#include "document/view_file.h"
#include "platform/mdi.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using test_support::DrawingWindowTest;

class ViewFileWindow : public DrawingWindowTest {
protected:
    std::string Drawing() const { return (dir.path() + "/plan.tsy").toStdString(); }
    void WriteText(const std::string& text) const
    {
        std::ofstream(ViewFilePath(Drawing().c_str(), 'A').GetString()) << text;
    }
    CViewPort* Read()
    {
        CViewPort* shown = ReadViewFile(*doc, Drawing().c_str(), 'A');
        QApplication::processEvents();
        return shown;
    }
    static CMDIChildWnd* FrameOf(CViewPort* port)
    {
        auto* v = dynamic_cast<CKrdView*>(port);
        return v ? dynamic_cast<CMDIChildWnd*>(v->GetParentFrame()) : nullptr;
    }
    static CRect NormalPlace(CViewPort* port)
    {
        WINDOWPLACEMENT placement {};
        placement.length = sizeof placement;
        if (CMDIChildWnd* f = FrameOf(port))
            f->GetWindowPlacement(&placement);
        return CRect(placement.rcNormalPosition);
    }
};

std::string Section(int k, const char* frameRow, const char* rows = "")
{
    return "View" + std::to_string(k) + "=[plan.A2D:" + std::to_string(k) + "]\n" + frameRow + "\n"
        + rows;
}

const std::string kFirstLine = "[Tessaly 2-D] View Parameters. Drawing: [plan.tsy]\n";

TEST_F(ViewFileWindow, ThreeSectionsOpenTwoFurtherFrames)
{
    WriteText(kFirstLine + Section(1, "10001 0 0 10 10 400 300")
        + Section(2, "10001 1 0 30 40 300 200")
        + Section(3, "10001 0 0 50 60 350 250", "10004 3 1.25 0.8\n"));
    CViewPort* shown = Read();
    ASSERT_EQ(doc->GetViews().size(), 3u);
    // The second section was the active one.
    EXPECT_EQ(shown, doc->GetViews()[1]);
    EXPECT_EQ(NormalPlace(doc->GetViews()[0]), CRect(10, 10, 410, 310));
    EXPECT_EQ(NormalPlace(doc->GetViews()[1]), CRect(30, 40, 330, 240));
    EXPECT_EQ(NormalPlace(doc->GetViews()[2]), CRect(50, 60, 400, 310));
    EXPECT_DOUBLE_EQ(doc->GetViews()[2]->GetZoomFactor(), 3.0);
    EXPECT_EQ(frame->MDIGetActive(), FrameOf(shown));
}

TEST_F(ViewFileWindow, FrameBeyondTheAreaComesBackAHundredPixelsInside)
{
    const CRect area = frame->GetMdiClientRect();
    ASSERT_GT(area.Width(), 300);
    WriteText(kFirstLine + Section(1, "10001 1 0 0 0 400 300")
        + Section(2, "10001 0 0 5000 4000 300 200"));
    Read();
    ASSERT_EQ(doc->GetViews().size(), 2u);
    const CRect placed = NormalPlace(doc->GetViews()[1]);
    EXPECT_EQ(placed.left, area.right - 100);
    EXPECT_EQ(placed.top, area.bottom - 100);
    EXPECT_EQ(placed.Width(), 300);
}

// A section stored minimised comes back as a minimised window; the active
// one stays a normal window.
TEST_F(ViewFileWindow, MinimisedSectionComesBackMinimised)
{
    WriteText(kFirstLine + Section(1, "10001 0 2 10 10 400 300")
        + Section(2, "10001 1 0 30 40 300 200"));
    CViewPort* shown = Read();
    ASSERT_EQ(doc->GetViews().size(), 2u);
    ASSERT_EQ(shown, doc->GetViews()[1]);
    EXPECT_TRUE(FrameOf(doc->GetViews()[0])->IsIconic());
    EXPECT_FALSE(FrameOf(shown)->IsIconic());
    EXPECT_EQ(NormalPlace(doc->GetViews()[0]), CRect(10, 10, 410, 310));
}

// A main frame that notes the show state each section asks for.
class ShowStateFrame : public CMainFrame {
public:
    CViewPort* ApplyViewState(CKrdDoc& document, int section, const CViewState& state) override
    {
        shown.push_back(state.showState);
        return CMainFrame::ApplyViewState(document, section, state);
    }
    std::vector<int> shown;
};

class ViewFileShowStates : public ViewFileWindow {
protected:
    CMainFrame* MakeFrame() override { return new ShowStateFrame; }
};

// After a maximized section every later one is maximized, whatever it asks
// for; the drawing-window area then shows the active one maximized.
TEST_F(ViewFileShowStates, OnceAFrameIsMaximizedAllLaterOnesAre)
{
    WriteText(kFirstLine + Section(1, "10001 0 0 0 0 400 300")
        + Section(2, "10001 0 1 20 20 300 200") + Section(3, "10001 0 0 40 40 300 200")
        + Section(4, "10001 1 2 60 60 300 200"));
    CViewPort* shown = Read();
    ASSERT_EQ(doc->GetViews().size(), 4u);
    ASSERT_EQ(shown, doc->GetViews()[3]);
    EXPECT_EQ(static_cast<ShowStateFrame*>(frame)->shown, (std::vector<int> { 0, 1, 1, 1 }));
    EXPECT_TRUE(FrameOf(shown)->IsZoomed());
}

TEST_F(ViewFileWindow, FileOfAnotherProgramChangesNothing)
{
    const double zoom = view->GetZoomFactor();
    const CRect place = NormalPlace(view);
    WriteText("[Other 2-D] View Parameters. Drawing: [plan.tsy]\n"
        + Section(1, "10001 1 0 5 5 200 100", "10004 7 1.25 0.8\n")
        + Section(2, "10001 0 0 20 20 300 200") + Section(3, "10001 0 0 40 40 300 200"));
    EXPECT_EQ(Read(), view);
    EXPECT_EQ(doc->GetViews().size(), 1u);
    EXPECT_EQ(view->GetZoomFactor(), zoom);
    EXPECT_EQ(NormalPlace(view), place);
}

// The drawing's one window takes the main tile of layout 7; the rows of the
// small tiles, which have no window, are passed over.
TEST_F(ViewFileWindow, TiledFileSkipsTheRowsOfTilesWithoutAWindow)
{
    WriteText(kFirstLine + "KordalyneTile\n" + "View1=[plan.A2D:1]\n"
        + "10011 0 4 1.25 0.8\n10013 0 7 8 0\n10016 1 0\n"
        + "10011 3 2 1.25 0.8\n10013 3 50 60 0\n10011 5 8 1.25 0.8\n");
    EXPECT_EQ(Read(), view);
    ASSERT_EQ(doc->GetViews().size(), 1u);
    EXPECT_EQ(view->GetTileIndex(), 3);
    EXPECT_EQ(doc->GetAutoTile(), 7);
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 2.0);
    CPoint3D target;
    view->GetViewTarget(&target);
    const CPoint3D origin = *doc->GetOriginPoint();
    EXPECT_DOUBLE_EQ(target.x, origin.x + 50);
    EXPECT_DOUBLE_EQ(target.y, origin.y + 60);
    const CRect area = frame->GetMdiClientRect();
    const CRect place = NormalPlace(view);
    EXPECT_EQ(place.left, area.Width() / 3);
    EXPECT_EQ(place.top, 0);
    EXPECT_EQ(place.Width(), area.Width() - area.Width() / 3);
    EXPECT_EQ(place.Height(), area.Height());
}

// What one window writes, a fresh window of the drawing reads back.
TEST_F(ViewFileWindow, WrittenArrangementComesBack)
{
    *doc->GetOriginPoint() = CPoint3D(10, 20, 0);
    view->SetZoomFactor(1.75);
    view->SetViewTarget(CPoint3D(123, 456, 0));
    view->UpdateViewTransform();
    ASSERT_EQ(WriteViewFile(*doc, Drawing().c_str(), 'A'), 1);
    view->SetZoomFactor(1.0);
    view->SetViewTarget(CPoint3D(0, 0, 0));
    view->UpdateViewTransform();
    Read();
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 1.75);
    CPoint3D target;
    view->GetViewTarget(&target);
    EXPECT_DOUBLE_EQ(target.x, 123);
    EXPECT_DOUBLE_EQ(target.y, 456);
}

} // namespace
