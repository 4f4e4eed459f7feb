// The digitizer tablet on a real drawing window, driven by Qt tablet events
// on the offscreen platform: a tracing context opened for the view, two pen
// presses calibrate it, then the pen feeds the view's mouse handlers.
#include "../support/drawing_window.h"
#include "geometry/type_codes.h"
#include "platform/tablet.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointingDevice>
#include <QTabletEvent>

#include <ostream>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

// A call of one of the view's mouse handlers.
struct Handled {
    enum Kind { Move, LeftDown, LeftUp, RightDown } kind;
    CPoint point;
    UINT flags;
    friend bool operator==(const Handled& a, const Handled& b)
    {
        return a.kind == b.kind && a.point == b.point && a.flags == b.flags;
    }
};
[[maybe_unused]] void PrintTo(const Handled& h, std::ostream* os)
{
    static const char* const names[] = { "move", "left down", "left up", "right down" };
    *os << names[h.kind] << " at (" << h.point.x << ", " << h.point.y << ") flags " << h.flags;
}

} // namespace

// The drawing view, noting each call of its mouse handlers.
class TabletRecordingView : public CKrdView {
    DECLARE_DYNCREATE(TabletRecordingView)

public:
    std::vector<Handled> handled;

protected:
    void OnMouseMove(UINT flags, CPoint point) override
    {
        handled.push_back({ Handled::Move, point, flags });
        CKrdView::OnMouseMove(flags, point);
    }
    void OnLButtonDown(UINT flags, CPoint point) override
    {
        handled.push_back({ Handled::LeftDown, point, flags });
        CKrdView::OnLButtonDown(flags, point);
    }
    void OnLButtonUp(UINT flags, CPoint point) override
    {
        handled.push_back({ Handled::LeftUp, point, flags });
        CKrdView::OnLButtonUp(flags, point);
    }
    void OnRButtonDown(UINT flags, CPoint point) override
    {
        handled.push_back({ Handled::RightDown, point, flags });
        CKrdView::OnRButtonDown(flags, point);
    }
};
IMPLEMENT_DYNCREATE(TabletRecordingView, CKrdView)

namespace {

class ViewTabletTest : public test_support::RecordingDrawingWindowTest<TabletRecordingView> {
protected:
    void TearDown() override
    {
        if (doc && doc->GetTabletContext())
            TabletClose(doc->GetTabletContext());
        RecordingDrawingWindowTest::TearDown();
    }

    // The menu item of the main window's menu bar whose text is `text`, in
    // any of its pop-ups; null when there is none.
    QAction* MenuItem(const QString& text) const
    {
        std::vector<QMenu*> menus;
        for (QAction* a : frame->GetMainWindow()->menuBar()->actions())
            if (a->menu())
                menus.push_back(a->menu());
        while (!menus.empty()) {
            QMenu* menu = menus.back();
            menus.pop_back();
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    menus.push_back(a->menu());
                else if (a->text() == text)
                    return a;
            }
        }
        return nullptr;
    }
    // Digitizer Tracing Mode chosen from the Tools menu.
    void ChooseDigitizerTracing()
    {
        QAction* item = MenuItem("Digitizer Tracing Mo&de");
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        QApplication::processEvents();
    }
    // The command opens the tracing context for the view; the drawing is
    // calibrating.
    void OpenTracingContext()
    {
        ChooseDigitizerTracing();
        ASSERT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletCalibrating);
        ASSERT_TRUE(doc->GetTabletContext());
    }

    static const QPointingDevice* Stylus()
    {
        static const QPointingDevice stylus("test stylus", 4711, QInputDevice::DeviceType::Stylus,
            QPointingDevice::PointerType::Pen,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
        return &stylus;
    }
    // The pen at a point of the view's widget; the packet message it posts is
    // delivered before this returns. Whether a context took the event.
    bool Pen(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
    {
        const QPointF global = widget->mapToGlobal(QPointF(at));
        const Qt::MouseButtons buttons
            = type == QEvent::TabletPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
        QTabletEvent event(type, Stylus(), QPointF(at), global, 0.5, 0.0f, 0.0f, 0.0f, 0.0, 0.0f,
            Qt::NoModifier, button, buttons);
        event.setAccepted(false);
        QApplication::sendEvent(widget, &event);
        const bool taken = event.isAccepted();
        QApplication::processEvents();
        return taken;
    }
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        Pen(QEvent::TabletPress, at, button);
    }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        Pen(QEvent::TabletRelease, at, button);
    }
    void Move(QPoint at) { Pen(QEvent::TabletMove, at); }
    // Five moves: one of them reaches the view's mouse-move handler.
    void Hover(QPoint at)
    {
        for (int i = 0; i < 5; ++i)
            Move(at);
    }
    // Moves until the packet counter stands at 0 (the next move is the first
    // of five).
    void AlignPacketCounter(QPoint at)
    {
        while (CKrdView::GetTabletPacketCount() != 0)
            Move(at);
    }

    // The button handlers' calls (moves left out: the screen cursor that
    // follows the pen outside tracing makes moves of its own).
    std::vector<Handled> Buttons() const
    {
        std::vector<Handled> list;
        for (const Handled& h : view->handled)
            if (h.kind != Handled::Move)
                list.push_back(h);
        return list;
    }
    QPoint WidgetAt(CPoint client) const
    {
        CPoint screen = client;
        view->ClientToScreen(&screen);
        return widget->mapFromGlobal(QPoint(screen.x, screen.y));
    }
    CRect Client() const
    {
        CRect rect;
        view->GetClientRect(&rect);
        return rect;
    }
};

void ExpectNearPoint(CPoint actual, CPoint expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1) << what;
    EXPECT_NEAR(actual.y, expected.y, 1) << what;
}

// The corners of the calibration, as client points of the view, and the
// order the pen presses them in.
struct Calibration {
    const char* name;
    CPoint first;
    CPoint second;
};
[[maybe_unused]] void PrintTo(const Calibration& c, std::ostream* os)
{
    *os << c.name;
}

class ViewTabletCalibrationTest : public ViewTabletTest,
                                  public ::testing::WithParamInterface<Calibration> { };

TEST_P(ViewTabletCalibrationTest, TwoPressesCalibrateAndThePenThenMapsOntoTheClientArea)
{
    OpenTracingContext();
    const Calibration& c = GetParam();
    const CRect client = Client();
    ASSERT_GT(client.Height(), 100);

    Press(WidgetAt(c.first));
    Release(WidgetAt(c.first));
    EXPECT_EQ(CKrdView::GetTabletPressCount(), 1);
    EXPECT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletCalibrating);
    // The calibration press itself reaches no handler.
    for (const Handled& h : view->handled)
        EXPECT_NE(h.kind, Handled::LeftDown);

    Press(WidgetAt(c.second));
    EXPECT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletTracing);
    EXPECT_EQ(CKrdView::GetTabletPressCount(), 0);

    // The input area is the rectangle between the corners, whatever their
    // order; the output area is the client height in both axes.
    const CPoint lowLeft(std::min(c.first.x, c.second.x), std::max(c.first.y, c.second.y));
    const CPoint highRight(std::max(c.first.x, c.second.x), std::min(c.first.y, c.second.y));
    TabletContextRecord record;
    ASSERT_TRUE(TabletGetContext(doc->GetTabletContext(), &record));
    const QPoint lowGlobal = widget->mapToGlobal(WidgetAt(lowLeft));
    const QPoint highGlobal = widget->mapToGlobal(WidgetAt(highRight));
    LONG x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TabletPointFromScreen(lowGlobal.x(), lowGlobal.y(), &x0, &y0);
    TabletPointFromScreen(highGlobal.x(), highGlobal.y(), &x1, &y1);
    EXPECT_EQ(record.inOrgX, x0);
    EXPECT_EQ(record.inOrgY, y0);
    EXPECT_EQ(record.inExtX, x1 - x0);
    EXPECT_EQ(record.inExtY, y1 - y0);
    EXPECT_EQ(record.outOrgX, 0);
    EXPECT_EQ(record.outOrgY, 0);
    EXPECT_EQ(record.outExtY, client.Height());
    EXPECT_EQ(record.outExtX, record.inExtX * client.Height() / record.inExtY);
    // World units per output unit: one device unit at the view's zoom.
    EXPECT_NEAR(doc->GetTabletScale(), 1.0 / view->GetZoomFactor(), 1e-9);
    const CPoint3D origin = doc->GetTabletOrigin();
    const CPoint3D bottomLeft = view->ClientToWorld(CPoint(client.left, client.bottom));
    EXPECT_NEAR(origin.x, bottomLeft.x, 1e-9);
    EXPECT_NEAR(origin.y, bottomLeft.y, 1e-9);

    // The calibrated corners map onto the client area's bottom-left and,
    // with the input area's proportions, its top edge.
    // The pen hovers before it touches: the Digitizer Tracing command was
    // chosen with the mouse outside the drawing, and the drawing cursor
    // comes back when the pen moves over it.
    Hover(WidgetAt(lowLeft));
    ASSERT_FALSE(doc->IsCursorHidden());
    view->handled.clear();
    Press(WidgetAt(lowLeft));
    Press(WidgetAt(highRight), Qt::RightButton);
    // The left press began a window selection, so the right one also clicks
    // at the nearest key point, the selection's first corner (a press and a
    // release of the left button).
    ASSERT_EQ(view->handled.size(), 4u);
    EXPECT_EQ(view->handled[2].kind, Handled::LeftDown);
    EXPECT_EQ(view->handled[3].kind, Handled::LeftUp);
    EXPECT_EQ(view->handled[0].kind, Handled::LeftDown);
    EXPECT_EQ(view->handled[0].flags, 0u);
    ExpectNearPoint(view->handled[0].point, CPoint(client.left, client.bottom), "bottom-left");
    EXPECT_EQ(view->handled[1].kind, Handled::RightDown);
    ExpectNearPoint(
        view->handled[1].point, CPoint(client.left + record.outExtX, client.top), "top-right");
}

INSTANTIATE_TEST_SUITE_P(Corners, ViewTabletCalibrationTest,
    ::testing::Values(Calibration { "BottomLeftThenTopRight", { 100, 500 }, { 600, 150 } },
        Calibration { "TopRightThenBottomLeft", { 600, 150 }, { 100, 500 } },
        Calibration { "TopLeftThenBottomRight", { 100, 150 }, { 600, 500 } }),
    [](const ::testing::TestParamInfo<Calibration>& info) { return std::string(info.param.name); });

TEST_F(ViewTabletTest, TracingFeedsALineCommandAndPassesEveryFifthMove)
{
    OpenTracingContext();
    // Calibrate on a square of the client area's height, so that one tablet
    // output unit is one client pixel from the bottom-left.
    const int h = Client().Height();
    Press(WidgetAt(CPoint(0, h)));
    Press(WidgetAt(CPoint(h, 0)));
    ASSERT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletTracing);

    frame->SendMessage(WM_COMMAND, MAKEWPARAM(10025, 0)); // Line
    ASSERT_EQ(doc->GetCurrentCommand(), 10025);
    view->handled.clear();
    const CPoint a(120, 140), b(300, 230);
    AlignPacketCounter(WidgetAt(a));
    view->handled.clear();
    for (int i = 0; i < 10; ++i)
        Move(WidgetAt(a));
    // Ten moves: the fifth and the tenth reach the handler.
    ASSERT_EQ(view->handled.size(), 2u);
    EXPECT_EQ(view->handled[0].kind, Handled::Move);
    ExpectNearPoint(view->handled[0].point, a, "move");

    // The pen comes to each point as a hand brings it (five moves pass one
    // on, which places the cursor), then presses and lifts.
    view->handled.clear();
    Press(WidgetAt(a));
    Release(WidgetAt(a));
    Hover(WidgetAt(b));
    Press(WidgetAt(b));
    Release(WidgetAt(b));
    const std::vector<Handled::Kind> expected { Handled::LeftDown, Handled::LeftUp, Handled::Move,
        Handled::LeftDown, Handled::LeftUp };
    ASSERT_EQ(view->handled.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(view->handled[i].kind, expected[i]) << i;
    ExpectNearPoint(view->handled[3].point, b, "second press");
    Key(Qt::Key_Return);
    QApplication::processEvents();

    std::vector<CEntity*> lines;
    for (int id : doc->GetRootGroup()->GetMemberIDs())
        if (CEntity* e = doc->GetEntity(id); e && !e->IsErased())
            lines.push_back(e);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetTypeCode(), kLineType);
    std::vector<CPoint3D> points(lines[0]->GetPointCount() + 1);
    int count = 0;
    doc->GetAllEntityPoints(lines[0]->GetID(), points.data(), &count);
    ASSERT_EQ(count, 2);
    // The ends lie within a pixel of the pen's points.
    const double pixel = 1.0 / view->GetZoomFactor();
    EXPECT_NEAR(points[0].x, view->ClientToWorld(a).x, 1.5 * pixel);
    EXPECT_NEAR(points[0].y, view->ClientToWorld(a).y, 1.5 * pixel);
    EXPECT_NEAR(points[1].x, view->ClientToWorld(b).x, 1.5 * pixel);
    EXPECT_NEAR(points[1].y, view->ClientToWorld(b).y, 1.5 * pixel);
}

// Outside tracing the handlers get the client position under the pen (the
// packets carry tablet coordinates, not the view's).
TEST_F(ViewTabletTest, OutsideTracingThePenPositionIsMappedToTheView)
{
    OpenTracingContext();
    const QPoint at(250, 180);
    AlignPacketCounter(at);
    view->handled.clear();
    for (int i = 0; i < 5; ++i)
        Move(at);
    // The fifth reaches the handler; the screen cursor follows it there,
    // and the window system may report that as a move of its own.
    ASSERT_GE(view->handled.size(), 1u);
    for (const Handled& h : view->handled)
        EXPECT_EQ(h, (Handled { Handled::Move, ClientAt(at), 0 }));

    // A release while calibrating goes on, at the pen's client position.
    view->handled.clear();
    Release(QPoint(300, 220));
    const std::vector<Handled> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0], (Handled { Handled::LeftUp, ClientAt(QPoint(300, 220)), 0 }));

    // With tracing off and the context still open, presses go on as well.
    doc->SetTabletMode(CKrdDoc::kTabletOff);
    view->handled.clear();
    Press(QPoint(320, 240), Qt::RightButton);
    ASSERT_EQ(Buttons().size(), 1u);
    EXPECT_EQ(Buttons()[0], (Handled { Handled::RightDown, ClientAt(QPoint(320, 240)), 0 }));
    EXPECT_EQ(CKrdView::GetTabletPressCount(), 0);
}

// A second corner that spans no area, and where it lies.
struct EmptyCorner {
    const char* name;
    QPoint second;
};
[[maybe_unused]] void PrintTo(const EmptyCorner& c, std::ostream* os)
{
    *os << c.name;
}

class ViewTabletEmptyCornerTest : public ViewTabletTest,
                                  public ::testing::WithParamInterface<EmptyCorner> { };

TEST_P(ViewTabletEmptyCornerTest, ASecondCornerSpanningNoAreaIsRefusedWithABeep)
{
    OpenTracingContext();
    Press(QPoint(100, 300));
    Press(GetParam().second);
    EXPECT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletCalibrating);
    EXPECT_EQ(CKrdView::GetTabletPressCount(), 1);
    EXPECT_EQ(messages.beeps().size(), 1u);
    // The next press is the second corner again.
    Press(QPoint(400, 100));
    EXPECT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletTracing);
    EXPECT_EQ(CKrdView::GetTabletPressCount(), 0);
    TabletContextRecord record;
    ASSERT_TRUE(TabletGetContext(doc->GetTabletContext(), &record));
    EXPECT_EQ(record.inExtX, 300 * kTabletUnitsPerPixel);
    EXPECT_EQ(record.inExtY, 200 * kTabletUnitsPerPixel);
}

INSTANTIATE_TEST_SUITE_P(Corners, ViewTabletEmptyCornerTest,
    ::testing::Values(EmptyCorner { "SameRow", { 400, 300 } },
        EmptyCorner { "SameColumn", { 100, 120 } }, EmptyCorner { "SamePoint", { 100, 300 } }),
    [](const ::testing::TestParamInfo<EmptyCorner>& info) { return std::string(info.param.name); });

TEST_F(ViewTabletTest, WithoutAContextThePenIsLeftToTheMouseAndStrayPacketsAreIgnored)
{
    EXPECT_FALSE(Pen(QEvent::TabletMove, QPoint(200, 200)));
    OpenTracingContext();
    EXPECT_TRUE(Pen(QEvent::TabletMove, QPoint(200, 200)));

    // A packet message naming no open context, or a packet read already,
    // changes nothing.
    view->handled.clear();
    EXPECT_EQ(view->SendMessage(CKrdView::kTabletPacketMessage, 1, LPARAM(0x1234)), 0);
    EXPECT_EQ(view->SendMessage(CKrdView::kTabletPacketMessage, 1,
                  reinterpret_cast<LPARAM>(doc->GetTabletContext())),
        0);
    EXPECT_TRUE(view->handled.empty());
    EXPECT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletCalibrating);

    // A closed context takes no more events.
    ASSERT_TRUE(TabletClose(doc->GetTabletContext()));
    doc->SetTabletContext(nullptr);
    EXPECT_FALSE(Pen(QEvent::TabletMove, QPoint(200, 200)));
}

// Digitizer Tracing Mode from the menu: the command runs and the view gets
// the tablet, with the packets it calibrates and traces with.
TEST_F(ViewTabletTest, TheMenuItemStartsTheCommandAndOpensATracingContextForTheView)
{
    EXPECT_FALSE(Pen(QEvent::TabletMove, QPoint(200, 200)));
    ChooseDigitizerTracing();
    EXPECT_EQ(doc->GetCurrentCommand(), 10600);
    EXPECT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletCalibrating);
    TabletContextRecord record;
    ASSERT_TRUE(TabletGetContext(doc->GetTabletContext(), &record));
    TabletContextRecord whole;
    ASSERT_TRUE(TabletGetDefaultContext(&whole));
    EXPECT_EQ(record.name, "CAD Trace");
    EXPECT_TRUE(record.options & kTabletSendsMessages);
    EXPECT_EQ(record.messageBase, CKrdView::kTabletPacketMessage);
    EXPECT_EQ(record.packetData, kTabletPacketButtons | kTabletPacketX | kTabletPacketY);
    EXPECT_EQ(record.packetMode, kTabletPacketButtons);
    EXPECT_EQ(record.moveMask, record.packetData);
    EXPECT_EQ(record.buttonUpMask, record.buttonDownMask);
    EXPECT_EQ(record.buttonDownMask, whole.buttonDownMask);
    // The whole tablet, until the calibration narrows it.
    EXPECT_EQ(record.inExtX, whole.inExtX);
    EXPECT_EQ(record.inExtY, whole.inExtY);
    EXPECT_TRUE(messages.requests().empty());

    // The pen is the view's now: its first press is the first corner.
    EXPECT_TRUE(Pen(QEvent::TabletMove, QPoint(200, 200)));
    Press(QPoint(100, 300));
    EXPECT_EQ(CKrdView::GetTabletPressCount(), 1);
}

// While the tablet traces the command asks for no points of its own: its
// points come from the pen.
TEST_F(ViewTabletTest, WhileTheTabletTracesTheCommandTakesNoPointsOfItsOwn)
{
    int points = -1;
    app->GetCommandInputSpec(*doc, 10600, nullptr, &points, 0, nullptr, nullptr);
    EXPECT_EQ(points, 2);
    ChooseDigitizerTracing();
    ASSERT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletCalibrating);
    app->GetCommandInputSpec(*doc, 10600, nullptr, &points, 0, nullptr, nullptr);
    EXPECT_EQ(points, 0);
}

TEST_F(ViewTabletTest, ChosenAgainWhileTracingItClosesTheContext)
{
    OpenTracingContext();
    Press(QPoint(100, 400));
    Press(QPoint(500, 100));
    ASSERT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletTracing);
    // The calibration ended the command.
    EXPECT_NE(doc->GetCurrentCommand(), 10600);

    ChooseDigitizerTracing();
    EXPECT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletOff);
    EXPECT_EQ(doc->GetTabletContext(), nullptr);
    EXPECT_TRUE(messages.requests().empty());
    // No packets arrive any more: the pen is left to the mouse.
    view->handled.clear();
    EXPECT_FALSE(Pen(QEvent::TabletPress, QPoint(300, 200), Qt::LeftButton));
    EXPECT_FALSE(Pen(QEvent::TabletMove, QPoint(310, 210)));
    EXPECT_FALSE(Pen(QEvent::TabletRelease, QPoint(310, 210), Qt::LeftButton));
    EXPECT_TRUE(view->handled.empty());

    // A third time it opens a context again, to be calibrated anew.
    ChooseDigitizerTracing();
    EXPECT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletCalibrating);
    EXPECT_TRUE(Pen(QEvent::TabletMove, QPoint(300, 200)));
}

TEST_F(ViewTabletTest, ChosenAgainWhileCalibratingItOpensAFurtherContextAndKeepsTheFirstCorner)
{
    OpenTracingContext();
    Press(QPoint(100, 300));
    ASSERT_EQ(CKrdView::GetTabletPressCount(), 1);

    ChooseDigitizerTracing();
    EXPECT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletCalibrating);
    TabletContextRecord record;
    ASSERT_TRUE(TabletGetContext(doc->GetTabletContext(), &record));
    EXPECT_EQ(record.name, "CAD Trace");
    EXPECT_EQ(CKrdView::GetTabletPressCount(), 1);
    EXPECT_TRUE(messages.requests().empty());

    // The next press is the second corner.
    Press(QPoint(400, 100));
    EXPECT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletTracing);
    EXPECT_EQ(CKrdView::GetTabletPressCount(), 0);
    ASSERT_TRUE(TabletGetContext(doc->GetTabletContext(), &record));
    EXPECT_EQ(record.inExtX, 300 * kTabletUnitsPerPixel);
    EXPECT_EQ(record.inExtY, 200 * kTabletUnitsPerPixel);

    // The context the further one replaced was closed with it: once tracing
    // ends no context is left to take the pen.
    ChooseDigitizerTracing();
    EXPECT_EQ(doc->GetTabletMode(), CKrdDoc::kTabletOff);
    view->handled.clear();
    EXPECT_FALSE(Pen(QEvent::TabletPress, QPoint(300, 200), Qt::LeftButton));
    EXPECT_TRUE(view->handled.empty());
}

// A drawing with no window to send packets to: the context cannot be opened.
TEST_F(ViewTabletTest, WithoutAViewWindowTheContextIsNotOpenedAndTheUserIsTold)
{
    CKrdDoc windowless;
    ASSERT_EQ(windowless.GetActiveView(), nullptr);
    EXPECT_TRUE(windowless.OnCmdMsg(10600, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_STREQ(messages.requests()[0].text, "Could not open digitizer context");
    EXPECT_EQ(windowless.GetTabletMode(), CKrdDoc::kTabletOff);
    EXPECT_EQ(windowless.GetTabletContext(), nullptr);
    // Nothing took the pen.
    EXPECT_FALSE(Pen(QEvent::TabletMove, QPoint(200, 200)));
}

} // namespace
