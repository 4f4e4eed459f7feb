// The drawing view in its window on the offscreen platform, used as a person
// uses it: the paper fitted into a new drawing's window, the scroll-bar
// arrows, Zoom In and Zoom Previous from the menu, resizing, and a second
// window on the same drawing.
#include "../support/qt_environment.h"
#include "../support/routing_frame.h"
#include "app/krd_app.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/krd_chain.h"
#include "frame/child_frame.h"
#include "platform/doc_template.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "view/krd_view.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

namespace {

// Drives one real frame, document and view through menu commands, scroll-bar actions and window
// moves, then checks the results as numbers and pixels. The fixture builds the app, frame,
// document and view in that order and takes them down again after each test, restoring the
// process-wide contexts, profile path and message handler it replaced. The helpers turn world
// points into device or client pixels; the two differ by the scroll position, so tests add or
// subtract it when they cross over. Events are pumped after actions so that layout and painting
// settle before anything is measured.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

using MenuFrame = test_support::RoutingFrame;

class ViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The handler replaced here is kept, because TearDown must put it back before the messages
        // member dies with the fixture.
        previousHandler = SetMessageHandler(&messages);
        // Set before the app is constructed, so profile access goes to a file in the temporary
        // directory from the start.
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        app = std::make_unique<CKrdApp>();
        SetAppContext(app.get());
        app->CreateDocTemplate(RUNTIME_CLASS(CKrdFrame), RUNTIME_CLASS(CKrdView));
        frame = new MenuFrame;
        ASSERT_TRUE(frame->LoadFrame(2));
        SetFrameContext(frame);
        app->m_pMainWnd = frame;
        frame->GetWidget()->resize(900, 700);
        frame->ShowWindow(SW_SHOW);
        QApplication::processEvents();

        // The document and its first view come from the app's own File New path; both pointers are
        // only borrowed by the fixture.
        app->OnFileNew();
        QApplication::processEvents();
        doc = app->GetCurrentDocument();
        ASSERT_TRUE(doc);
        ASSERT_FALSE(doc->GetViews().empty());
        view = dynamic_cast<CKrdView*>(doc->GetViews().front());
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->HasWindow());
    }
    void TearDown() override
    {
        // DestroyWindow is called only while the handle still maps to a window. The frame goes
        // before the app, and the events pumped next still find both contexts set.
        if (CWnd::FromHandle(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        QApplication::processEvents();
        SetFrameContext(nullptr);
        // The app context still points at the app while its destructor runs, and is cleared only
        // afterwards.
        app.reset();
        SetAppContext(nullptr);
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
    }

    void Menu(WORD id)
    {
        // SendMessage returns after the command has been handled; the events pumped next let the
        // resulting paints and layout happen.
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0));
        QApplication::processEvents();
    }

    // The paper as the view shows it, in client pixels.
    CRect PaperOnScreen(const CKrdView& v) const
    {
        // Page width and height times the drawing unit give the paper's far corner in world units.
        const double unit = doc->GetDrawingUnit();
        const CPoint3D corners[2] = { CPoint3D(0.0, 0.0, 0.0),
            CPoint3D(doc->GetPageWidth() * unit, doc->GetPageHeight() * unit, 0.0) };
        POINT device[2] {};
        v.WorldToDevicePoints(corners, device, 2);
        // World y grows upwards and device y downwards, so the world origin gives left and bottom,
        // and the far corner right and top.
        CRect rect(device[0].x, device[1].y, device[1].x, device[0].y);
        // Taking off the scroll position turns device pixels into client pixels.
        rect.OffsetRect(-v.GetScrollPosition());
        return rect;
    }

    // Device x and y of a world point.
    CPoint3D Device(const CPoint3D& world) const
    {
        // Unrounded device coordinates, with the scroll position still in them.
        CPoint3D device;
        view->WorldToDeviceExact(&world, &device, 1);
        return device;
    }

    // The Qt scroll bar that shows the view's horizontal or vertical state.
    QScrollBar* Bar(Qt::Orientation orientation) const
    {
        // The search starts at the view's parent frame and skips hidden bars; it gives null when
        // no bar of that direction shows.
        QWidget* top = view->GetParentFrame()->GetWidget();
        for (QScrollBar* bar : top->findChildren<QScrollBar*>())
            if (bar->orientation() == orientation && bar->isVisible())
                return bar;
        return nullptr;
    }

    // Expects the paper to fill 95 % of the client area on its tighter axis
    // and to lie centred in it.
    void ExpectPaperFitted(const CKrdView& v) const
    {
        const CRect client = v.GetClientRect();
        const CRect paper = PaperOnScreen(v);
        SCOPED_TRACE(::testing::Message()
            << "client " << client.Width() << "x" << client.Height() << ", paper " << paper.left
            << "," << paper.top << " " << paper.Width() << "x" << paper.Height());
        // Each ratio is 1 when the paper takes 95 % of that side: in a client 800 wide, a paper
        // 760 wide. The larger ratio belongs to the tighter axis.
        const double wide = paper.Width() / (0.95 * client.Width());
        const double high = paper.Height() / (0.95 * client.Height());
        EXPECT_NEAR(std::max(wide, high), 1.0, 0.01);
        // A stricter limit upwards than the one above: at a client height of 500 the ratio may
        // reach only 1.004.
        EXPECT_LE(std::max(wide, high), 1.0 + 2.0 / client.Height());
        // Equal margins make left plus right equal the client width, as 20 + 780 = 800. A
        // tolerance of 2 on the sum lets the centre be one pixel off.
        EXPECT_NEAR(paper.left + paper.right, client.Width(), 2);
        EXPECT_NEAR(paper.top + paper.bottom, client.Height(), 2);
    }

    QTemporaryDir dir;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    std::unique_ptr<CKrdApp> app;
    MenuFrame* frame = nullptr;
    CKrdDoc* doc = nullptr;
    CKrdView* view = nullptr;
};

TEST_F(ViewWindowTest, ANewDrawingShowsItsPaperAtNinetyFivePercentOfTheWindow)
{
    ExpectPaperFitted(*view);
    EXPECT_TRUE(view->IsReady());
}

struct ArrowCase {
    double zoom;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ArrowCase.
void PrintTo(const ArrowCase& c, std::ostream* os)
{
    *os << "zoom " << c.zoom;
}

class ScrollArrowTest : public ViewWindowTest, public ::testing::WithParamInterface<ArrowCase> { };

TEST_P(ScrollArrowTest, EachArrowClickMovesTheDrawingTenPixels)
{
    view->SetZoomFactor(GetParam().zoom);
    view->UpdateViewTransform();
    // Read back from the view, so the last check compares with the zoom in force and not with the
    // parameter.
    const double zoom = view->GetZoomFactor();
    // A world point that lies between device pixels, so that rounding
    // cannot hide a step of the wrong size.
    CPoint3D world;
    view->DeviceDoubleToWorld(CPoint3D(100.25, 80.25, view->GetCurrentDepth()), &world);

    QScrollBar* horizontal = Bar(Qt::Horizontal);
    QScrollBar* vertical = Bar(Qt::Vertical);
    ASSERT_TRUE(horizontal);
    ASSERT_TRUE(vertical);
    // The subtracting arrow moves the drawing right or down by 10, the adding arrow left or up.
    // Each step is measured from the position just before it, so the offsets do not add up.
    const struct {
        QScrollBar* bar;
        QAbstractSlider::SliderAction action;
        double dx, dy;
    } clicks[] = {
        { horizontal, QAbstractSlider::SliderSingleStepSub, 10.0, 0.0 },
        { horizontal, QAbstractSlider::SliderSingleStepAdd, -10.0, 0.0 },
        { horizontal, QAbstractSlider::SliderSingleStepAdd, -10.0, 0.0 },
        { vertical, QAbstractSlider::SliderSingleStepSub, 0.0, 10.0 },
        { vertical, QAbstractSlider::SliderSingleStepAdd, 0.0, -10.0 },
    };
    for (const auto& click : clicks) {
        const CPoint3D before = Device(world);
        const CPoint scrollBefore = view->GetScrollPosition();
        click.bar->triggerAction(click.action);
        QApplication::processEvents();
        const CPoint3D after = Device(world);
        EXPECT_NEAR(after.x - before.x, click.dx, 1e-6);
        EXPECT_NEAR(after.y - before.y, click.dy, 1e-6);
        // The picture moves, not the window's scrolled part.
        EXPECT_EQ(view->GetScrollPosition(), scrollBefore);
    }
    EXPECT_EQ(view->GetZoomFactor(), zoom);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ScrollArrowTest,
    ::testing::Values(ArrowCase { 0.05 }, ArrowCase { 0.37 }, ArrowCase { 1.0 }, ArrowCase { 2.5 },
        ArrowCase { 12.0 }));

TEST_F(ViewWindowTest, ZoomInIsAQuarterMoreAndZoomPreviousGoesBack)
{
    const double fitted = view->GetZoomFactor();
    const CRect client = view->GetClientRect();
    CPoint3D middle;
    const CPoint scroll = view->GetScrollPosition();
    // The client middle plus the scroll position is a device point, which is what the conversion
    // takes.
    view->DeviceDoubleToWorld(CPoint3D(client.Width() / 2 + scroll.x,
                                  client.Height() / 2 + scroll.y, view->GetCurrentDepth()),
        &middle);

    Menu(10054); // Zoom In
    EXPECT_NEAR(view->GetZoomFactor(), fitted * 1.25, 1e-9);
    // The middle of the window stays where it was.
    const CPoint3D device = Device(middle);
    EXPECT_NEAR(device.x - scroll.x, client.Width() / 2, 1.0);
    EXPECT_NEAR(device.y - scroll.y, client.Height() / 2, 1.0);

    Menu(10054);
    // Two steps multiply: 1.25 * 1.25 = 1.5625 times the fitted zoom. Zoom Previous returns to
    // 1.25, and Zoom Out divides that by 1.25, back to the fitted zoom.
    EXPECT_NEAR(view->GetZoomFactor(), fitted * 1.25 * 1.25, 1e-9);
    Menu(10081); // Zoom Previous
    EXPECT_NEAR(view->GetZoomFactor(), fitted * 1.25, 1e-9);
    Menu(10055); // Zoom Out
    EXPECT_NEAR(view->GetZoomFactor(), fitted, 1e-9);
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(ViewWindowTest, ResizingAnEmptyDrawingRefitsItsPaperButADrawingKeepsItsZoom)
{
    CMDIChildWnd* child = frame->MDIGetActive();
    ASSERT_TRUE(child);
    child->MDIRestore();
    // A wide shape here and a tall one next, so that the fit is tried with either side of the
    // window the shorter.
    child->MoveFrame(10, 10, 500, 300);
    QApplication::processEvents();
    ExpectPaperFitted(*view);

    child->MoveFrame(10, 10, 300, 520);
    QApplication::processEvents();
    ExpectPaperFitted(*view);

    // Once the drawing has held an entity the zoom stays as the user set it.
    doc->SetNextEntityID(5);
    // No entity is made; raising the next id is enough to stop the refit. The zoom kept is the one
    // fitted to the tall window.
    const double zoom = view->GetZoomFactor();
    child->MoveFrame(10, 10, 640, 400);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), zoom);
}

TEST_F(ViewWindowTest, AnUpdateWithABoxRepaintsOnlyTheBoxAndItsMargin)
{
    // Paints still pending are done now, or they could later cover the black fill outside the box.
    view->UpdateWindow();
    {
        CClientDC dc(view);
        const CRect client = view->GetClientRect();
        dc.FillSolidRect(&client, RGB(0, 0, 0));
    }
    const CPoint scroll = view->GetScrollPosition();
    CPoint3D low, high;
    // The low corner takes the larger device y, 160, because world y grows upwards.
    view->DeviceDoubleToWorld(
        CPoint3D(100.0 + scroll.x, 160.0 + scroll.y, view->GetCurrentDepth()), &low);
    view->DeviceDoubleToWorld(
        CPoint3D(200.0 + scroll.x, 100.0 + scroll.y, view->GetCurrentDepth()), &high);
    CFBoundingBox box(low, high, 3);
    doc->UpdateAllViews(nullptr, 0, &box);

    const QImage& image = view->GetClientImage();
    // Black means the fill survived, so that pixel was not repainted. The box spans 100 to 200
    // across and 100 to 160 down: x 98 and y 162 lie 2 pixels out, within the margin, while x 90
    // and y 175 lie 10 and 15 out, beyond it.
    const auto black = [&](int x, int y) { return image.pixelColor(x, y) == QColor(0, 0, 0); };
    EXPECT_FALSE(black(150, 130)); // inside the box
    EXPECT_FALSE(black(98, 130)); // inside its margin
    EXPECT_FALSE(black(150, 162));
    EXPECT_TRUE(black(90, 130)); // outside
    EXPECT_TRUE(black(150, 175));
    EXPECT_TRUE(black(300, 300));
}

TEST_F(ViewWindowTest, ASecondWindowStartsWithTheCurrentPointOfTheFirst)
{
    const CPoint3D point(123.5, -45.25, 0.0);
    // Stored while only the first view exists, so the second must pick the point up when it is set
    // up.
    view->StorePointInAllViews(point);

    CDocTemplate* docTemplate = doc->GetDocTemplate();
    ASSERT_TRUE(docTemplate);
    CFrameWnd* second = docTemplate->CreateNewFrame(doc, nullptr);
    ASSERT_TRUE(second);
    // CreateNewFrame only builds the frame and its view; this call gives the view its initial
    // update and shows the frame.
    docTemplate->InitialUpdateFrame(second, doc);
    QApplication::processEvents();

    ASSERT_EQ(doc->GetViews().size(), 2u);
    auto* other = dynamic_cast<CKrdView*>(doc->GetViews().back());
    ASSERT_TRUE(other);
    ASSERT_NE(other, view);
    const CPoint3D current = other->GetCurrentPoint();
    EXPECT_DOUBLE_EQ(current.x, point.x);
    EXPECT_DOUBLE_EQ(current.y, point.y);
    ExpectPaperFitted(*other);
}

} // namespace
