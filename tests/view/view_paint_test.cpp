// The drawing view painting in a real window on the offscreen platform: the
// paper and the background off it, the off-screen picture kept across
// covering, repainting and scrolling, entities drawn straight into the
// views, the rubber band and markers drawn twice leaving the picture as it
// was, and the current point shared by every view of a drawing.
#include "../support/qt_environment.h"
#include "../support/test_app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/messages.h"
#include "view/command_feedback.h"
#include "view/krd_view.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr COLORREF kPaper = RGB(255, 250, 230);
constexpr COLORREF kOffPaper = RGB(192, 255, 255);

// A main frame that says whether the paper boundary is hidden.
class PaperFrame : public CFrameContext {
public:
    PaperFrame() { SetFrameContext(this); }
    ~PaperFrame() override { SetFrameContext(nullptr); }
    PaperFrame(const PaperFrame&) = delete;
    PaperFrame& operator=(const PaperFrame&) = delete;
    BOOL GetNoPaperBoundary() const override { return noBoundary; }
    BOOL noBoundary = FALSE;
};

COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// The box of the pixels of one colour, empty when there is none.
CRect BoxOf(const QImage& image, COLORREF colour)
{
    CRect box(0, 0, 0, 0);
    bool any = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (PixelAt(image, x, y) == colour) {
                if (!any)
                    box = CRect(x, y, x + 1, y + 1);
                box.UnionRect(box, CRect(x, y, x + 1, y + 1));
                any = true;
            }
    return box;
}

// Where two images differ, as a box ("none" when they do not).
std::string Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    if (box.isNull())
        return "none";
    return std::to_string(box.left()) + "," + std::to_string(box.top()) + " to "
        + std::to_string(box.right()) + "," + std::to_string(box.bottom());
}

class ViewPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetPaperColor(0x02000000 | kPaper);
        app.activeDocument = &doc;
        // A 220 x 170 pixel page (11 x 8.5 units, landscape) at 100 %.
        doc.SetDrawingUnit(20.0);
        first = MakeView(CRect(40, 40, 440, 400));
    }
    void TearDown() override
    {
        for (CKrdView* view : views)
            if (CWnd::FromHandle(view->GetSafeHwnd()))
                view->DestroyWindow();
        QApplication::processEvents();
    }

    // A view of the drawing in a window of its own, at 100 % with the
    // page's bottom-left corner at device (100, 300).
    CKrdView* MakeView(const CRect& frame)
    {
        auto* view = new CKrdView;
        CCreateContext context;
        context.m_pCurrentDoc = &doc;
        EXPECT_TRUE(view->Create(
            nullptr, "drawing", WS_OVERLAPPED | WS_VISIBLE, frame, nullptr, 0, &context));
        view->SendMessage(WM_INITIALUPDATE);
        // Let the window take its size first: sizing an empty drawing fits
        // its paper again, which would undo the placement below.
        QApplication::processEvents();
        view->ScrollToPosition(CPoint(0, 0));
        view->SetZoomFactor(1.0);
        view->SetViewTarget(CPoint3D(0, 0, 0));
        view->SetDeviceCenter(100.0, 300.0);
        view->UpdateViewTransform();
        views.push_back(view);
        // The window painted its fitted paper already: a new transform
        // needs the picture made again.
        Regenerate(view);
        return view;
    }
    // Everything painted again from the drawing.
    void Regenerate(CKrdView* view)
    {
        doc.SetFullRedraw(1);
        Repaint(view);
    }
    static void Repaint(CKrdView* view)
    {
        view->Invalidate(FALSE);
        view->UpdateWindow();
        QApplication::processEvents();
    }
    static QImage Picture(const CKrdView* view) { return view->GetClientImage().copy(); }

    int AddLine(CPoint3D a, CPoint3D b)
    {
        const int id = doc.GetNextEntityID();
        CPoint3D points[2] = { a, b };
        doc.AddEntity(kLineType, points, 2, "");
        doc.GetEntity(id)->SetColor(0x02000000 | RGB(0, 0, 0));
        return id;
    }

    TestAppContext app;
    PaperFrame frame;
    CKrdDoc doc;
    std::vector<CKrdView*> views;
    CKrdView* first = nullptr;
};

TEST_F(ViewPaintTest, ThePaperIsPaperColouredAndTheRestLightCyan)
{
    const QImage image = Picture(first);
    // The page spans x 100 to 320 and y 130 to 300 of the window.
    EXPECT_EQ(PixelAt(image, 5, 5), kOffPaper);
    EXPECT_EQ(PixelAt(image, image.width() - 5, image.height() - 5), kOffPaper);
    EXPECT_EQ(PixelAt(image, 95, 200), kOffPaper);
    EXPECT_EQ(PixelAt(image, 150, 150), kPaper);
    EXPECT_EQ(PixelAt(image, 310, 140), kPaper);
    EXPECT_EQ(PixelAt(image, 200, 120), kOffPaper);

    // With the boundary hidden the paper colour is all there is.
    frame.noBoundary = TRUE;
    Regenerate(first);
    EXPECT_EQ(BoxOf(Picture(first), kPaper), first->GetClientRect());
}

TEST_F(ViewPaintTest, CoveringRepaintingAndRegeneratingKeepTheDrawing)
{
    AddLine(CPoint3D(20, 20, 0), CPoint3D(120, 70, 0));
    Regenerate(first);
    const QImage drawn = Picture(first);
    ASSERT_FALSE(BoxOf(drawn, RGB(0, 0, 0)).IsRectEmpty());

    first->ShowWindow(SW_HIDE);
    QApplication::processEvents();
    first->ShowWindow(SW_SHOW);
    QApplication::processEvents();
    EXPECT_EQ(Difference(Picture(first), drawn), "none") << "hidden and shown";

    // A paint of an unchanged view copies the picture.
    Repaint(first);
    EXPECT_EQ(Difference(Picture(first), drawn), "none") << "repainted";

    first->RegenerateView();
    EXPECT_EQ(Difference(Picture(first), drawn), "none") << "regenerated";

    // A paint while a print job runs leaves the window alone.
    app.SetPrinting(1);
    first->ShowWindow(SW_HIDE);
    first->ShowWindow(SW_SHOW);
    Regenerate(first);
    app.SetPrinting(0);
    EXPECT_EQ(Difference(Picture(first), drawn), "none") << "while printing";
}

TEST_F(ViewPaintTest, AnEntityRedrawnShowsAtItsDevicePositionAndErasedIsGone)
{
    const QImage empty = Picture(first);
    // World (20, 20) is device (120, 280); world (120, 70) device (220, 230).
    const int id = AddLine(CPoint3D(20, 20, 0), CPoint3D(120, 70, 0));
    first->RedrawEntity(id);
    const QImage drawn = Picture(first);
    // The last pixel of a thin line is not drawn.
    EXPECT_EQ(BoxOf(drawn, RGB(0, 0, 0)), CRect(120, 231, 220, 281));

    // It is in the picture too: a paint from the picture shows it.
    Repaint(first);
    EXPECT_EQ(Difference(Picture(first), drawn), "none");

    first->RedrawEntity(id, 1);
    EXPECT_EQ(Difference(Picture(first), empty), "none") << "erased";
    EXPECT_EQ(doc.GetEntity(id)->GetColor(), 0x02000000 | RGB(0, 0, 0));
    first->RedrawEntity(id, 0);
    EXPECT_EQ(Difference(Picture(first), drawn), "none") << "drawn again";
}

TEST_F(ViewPaintTest, ScrollingShiftsThePictureAndDrawsTheUncoveredStrip)
{
    AddLine(CPoint3D(-90, 250, 0), CPoint3D(300, -250, 0));
    AddLine(CPoint3D(0, 0, 0), CPoint3D(170, 220, 0));
    first->SetScrollSizes(MM_TEXT, CSize(2000, 2000));
    Regenerate(first);
    for (const CPoint to : { CPoint(13, 0), CPoint(13, 21), CPoint(0, 0), CPoint(40, 7) }) {
        first->ScrollToPosition(to);
        QApplication::processEvents();
        const QImage scrolled = Picture(first);
        Regenerate(first);
        EXPECT_EQ(Difference(scrolled, Picture(first)), "none") << to.x << ", " << to.y;
    }
}

TEST_F(ViewPaintTest, FeedbackDrawnTwiceLeavesThePictureAsItWas)
{
    AddLine(CPoint3D(20, 20, 0), CPoint3D(120, 70, 0));
    Regenerate(first);
    const QImage before = Picture(first);
    app.SetRubberColor(0x02000000 | RGB(255, 0, 0));
    doc.PushCommandRecord(10025, 0x23);
    doc.AddCommandPoint(CPoint3D(10, 100, 0));
    // The band runs on the paper from device (110, 200) to (210, 150).
    const CPoint3D cursor(110, 150, 0);
    first->DrawRubberBand(10025, cursor, -1);
    const QImage banded = Picture(first);
    EXPECT_EQ(BoxOf(banded, RGB(255, 0, 0)), CRect(110, 151, 210, 201));
    first->DrawRubberBand(10025, cursor, -1);
    EXPECT_EQ(Difference(Picture(first), before), "none") << "band";

    CPoint3D marked(50, 50, 0);
    marked.flag = 1.0;
    app.SetPointColor(0x02000000 | RGB(0, 0, 255));
    first->DrawPointMarker(marked);
    EXPECT_EQ(BoxOf(Picture(first), RGB(0, 0, 255)), CRect(147, 247, 154, 254));
    first->DrawPointMarker(marked);
    EXPECT_EQ(Difference(Picture(first), before), "none") << "marker";

    // A point with no flags is no collected point.
    marked.flag = 0.0;
    first->DrawPointMarker(marked);
    EXPECT_EQ(Difference(Picture(first), before), "none") << "no marker";
}

TEST_F(ViewPaintTest, ARefreshMovesTheBandFromTheOldPointToTheNew)
{
    doc.PushCommandRecord(10025, 0x23);
    doc.SetCurrentCommand(10025);
    doc.AddCommandPoint(CPoint3D(10, 100, 0));
    const CPoint3D a(110, 150, 0), b(60, 20, 0), c(150, 60, 0);
    const QImage plain = Picture(first);
    // What the band at one point looks like alone.
    auto bandAt = [&](const CPoint3D& point) {
        first->DrawRubberBand(10025, point, -1);
        const QImage banded = Picture(first);
        first->DrawRubberBand(10025, point, -1);
        return banded;
    };
    const QImage atA = bandAt(a);
    const QImage atB = bandAt(b);
    ASSERT_NE(Difference(atA, atB), "none");

    // Below -10 the band is drawn once, for the old point.
    first->RefreshRubberBand(a, b, -101);
    EXPECT_EQ(Difference(Picture(first), atA), "none") << "drawn without erasing";
    first->RefreshRubberBand(a, b, -1);
    EXPECT_EQ(Difference(Picture(first), atB), "none") << "moved";

    // The first refresh after a drag began only draws.
    first->SetDragStartedFlag(1);
    first->RefreshRubberBand(b, c, -1);
    EXPECT_EQ(first->GetDragStartedFlag(), 0);
    first->DrawRubberBand(10025, c, -1);
    EXPECT_EQ(Difference(Picture(first), atB), "none") << "the old band stays";
    first->DrawRubberBand(10025, b, -1);
    EXPECT_EQ(Difference(Picture(first), plain), "none");
}

TEST_F(ViewPaintTest, TheCurrentPointIsStoredInEveryViewOfTheDrawing)
{
    CKrdView* second = MakeView(CRect(460, 40, 760, 300));
    // The drawing's full redraw went to the first view; the second paints
    // its own picture all the same.
    EXPECT_EQ(PixelAt(Picture(second), 150, 200), kPaper);
    EXPECT_EQ(PixelAt(Picture(second), 50, 50), kOffPaper);
    const CPoint3D point(12.5, -3.0, 0.0);
    second->StorePointInAllViews(point);
    for (const CKrdView* view : { first, second }) {
        CPoint3D stored;
        view->GetCurrentPoint(&stored);
        EXPECT_EQ(stored.x, point.x);
        EXPECT_EQ(stored.y, point.y);
    }
    EXPECT_EQ(doc.GetLastPointView(), second);

    // The band is drawn in both views.
    doc.PushCommandRecord(10025, 0x23);
    doc.AddCommandPoint(CPoint3D(10, 100, 0));
    app.SetRubberColor(0x02000000 | RGB(255, 0, 0));
    first->DrawRubberBand(10025, CPoint3D(110, 150, 0), -1);
    for (const CKrdView* view : { first, second })
        EXPECT_FALSE(BoxOf(Picture(view), RGB(255, 0, 0)).IsRectEmpty());

    // A view that goes is no longer the one that stored the point.
    second->DestroyWindow();
    views.pop_back();
    EXPECT_EQ(doc.GetLastPointView(), nullptr);
}

struct StepCase {
    const char* name;
    int flags;
    double dx, dy;
};
void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class CursorStep : public ::testing::TestWithParam<StepCase> { };

TEST_P(CursorStep, MovesTheCurrentPointByTheStep)
{
    TestAppContext app;
    CKrdDoc doc;
    CKrdView view(&doc);
    doc.AddView(&view);
    view.ResetCamera();
    const StepCase& c = GetParam();
    CPoint3D moved;
    view.StepCursor(c.flags, 2.5, CPoint3D(10, 20, 0), &moved);
    EXPECT_EQ(moved.x, 10 + c.dx);
    EXPECT_EQ(moved.y, 20 + c.dy);
    CPoint3D current;
    view.GetCurrentPoint(&current);
    EXPECT_EQ(current.x, moved.x);
    EXPECT_EQ(current.y, moved.y);
    doc.RemoveView(&view);
}

INSTANTIATE_TEST_SUITE_P(Directions, CursorStep,
    ::testing::Values(StepCase { "left", 1, -2.5, 0 }, StepCase { "right", 2, 2.5, 0 },
        StepCase { "down", 4, 0, -2.5 }, StepCase { "up", 8, 0, 2.5 },
        StepCase { "left_and_right_cancel", 3, 0, 0 }, StepCase { "right_and_up", 10, 2.5, 2.5 }),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

struct PenCase {
    const char* name;
    COLORREF wanted;
    COLORREF paper;
    COLORREF shown; // over paper-coloured pixels
};
void PrintTo(const PenCase& c, std::ostream* os)
{
    *os << c.name;
}

class FeedbackPen : public ::testing::TestWithParam<PenCase> { };

// R2_NOTXORPEN: the pixel becomes NOT (pen XOR pixel).
TEST_P(FeedbackPen, ShowsTheWantedColourOverThePaper)
{
    const PenCase& c = GetParam();
    const COLORREF pen = FeedbackPenColour(c.wanted, c.paper);
    EXPECT_EQ(pen & 0xFF000000, 0x02000000u);
    EXPECT_EQ(~(pen ^ c.paper) & 0xFFFFFF, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Colours, FeedbackPen,
    ::testing::Values(
        PenCase { "red_on_white", RGB(255, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0) },
        PenCase { "black_on_cream", 0x02000000 | RGB(0, 0, 0), 0x02000000 | kPaper, RGB(0, 0, 0) },
        PenCase { "paper_coloured_band_shows_the_complement", RGB(10, 20, 30), RGB(10, 20, 30),
            RGB(245, 235, 225) }),
    [](const ::testing::TestParamInfo<PenCase>& info) { return std::string(info.param.name); });

} // namespace
