// The road of a point into a command, as a person drives a real drawing
// window on the offscreen platform: after the window is resized or its
// feedback refreshed, the next move puts the band back and the next click
// gives the command its point; the right button clicks at the nearest key
// point; the smart mouse corrects the presses of Curve and Object Select
// Mode and the release of Rectangle; the registered entity invalidation
// reaches the view; and Esc stops an operation over all windows of a
// drawing after the window it interrupted.
#include "../support/drawing_window.h"
#include "geometry/type_codes.h"
#include "platform/doc_template.h"
#include "platform/win_app.h"

#include <QTimer>

#include <ostream>
#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kLine = 10025;
constexpr WORD kCurve = 10026;
constexpr WORD kRectangle = 10029;
constexpr WORD kRefreshFeedback = 10394;
constexpr WORD kRegenerateAllViews = 10350;
// The smart mouse's Midpoint mode (a plain switch of the snap bar).
constexpr WORD kMidpointMode = 15446;

class InputRoad : public test_support::DrawingWindowTest {
protected:
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }
};

void ExpectSamePoint(const CPoint3D& actual, const CPoint3D& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

// Closes a pop-up menu that opens meanwhile, so that a test never waits on
// one; notes whether one did. The right button's release opens it after the
// loop has run for the moves and the press: the closer looks every few
// milliseconds while it lives.
class PopupCloser {
public:
    PopupCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                shown = true;
                m_timer.stop();
                popup->close();
            }
        });
        m_timer.start(5);
    }
    bool shown = false;

private:
    QTimer m_timer;
};

// --- The feedback put back after the window was disturbed ----------------------------

// What takes the band away and leaves the drawing cursor counted as hidden.
struct Disturbance {
    const char* name;
    bool resize; // else command 10394 through the main frame
};
void PrintTo(const Disturbance& d, std::ostream* os)
{
    *os << d.name;
}

class DisturbedWindow : public InputRoad, public ::testing::WithParamInterface<Disturbance> { };

TEST_P(DisturbedWindow, TheNextMoveRedrawsTheBandAndTheNextClickGivesThePoint)
{
    const QPoint a(150, 200), b(260, 240), c(330, 180);
    Command(kLine);
    Click(a);
    Move(b);
    ASSERT_EQ(doc->GetInputPointCount(), 1);

    if (GetParam().resize) {
        CWnd* child = view->GetParentFrame();
        ASSERT_TRUE(child);
        QWidget* window = child->GetWidget();
        window->resize(window->width() - 40, window->height() - 30);
    } else {
        Command(kRefreshFeedback);
    }
    QApplication::processEvents();
    ASSERT_TRUE(doc->IsCursorHidden());

    // The move repaints the window and puts the band back where the cursor
    // stood, so that moving it on leaves exactly one band, at the cursor.
    Move(c);
    QApplication::processEvents();
    EXPECT_FALSE(doc->IsCursorHidden());
    const QImage shown = Shown();
    // View > Regenerate All Views draws the drawing and the band once, at
    // the cursor: the window shows that and nothing more.
    EXPECT_EQ(shown, Regenerated()) << "the window shows more than the band at the cursor";
    // Taken away, the band leaves the drawing: it was there.
    view->DrawRubberBand(kLine, view->GetCurrentPoint(), -1);
    const QImage clean = Shown();
    EXPECT_NE(shown, clean);
    view->DrawRubberBand(kLine, view->GetCurrentPoint(), -1);
    EXPECT_EQ(Shown(), shown);

    // The click is the command's point: Enter makes the line.
    const CPoint3D first = CommandPoints().at(0);
    const CPoint3D second = WorldAt(c);
    Click(c);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetInputPointCount(), 2);
    Key(Qt::Key_Return);
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 1u);
    const std::vector<CPoint3D> ends = PointsOf(*made[0]);
    ASSERT_EQ(ends.size(), 2u);
    ExpectSamePoint(ends[0], first);
    ExpectSamePoint(ends[1], second);
}

INSTANTIATE_TEST_SUITE_P(Disturbances, DisturbedWindow,
    ::testing::Values(Disturbance { "Resize", true }, Disturbance { "RefreshFeedback", false }),
    [](const ::testing::TestParamInfo<Disturbance>& info) { return std::string(info.param.name); });

// A new drawing's window counts its cursor as hidden until the mouse comes
// in: the first move brings it back, and the first click draws.
TEST_F(InputRoad, InANewDrawingTheFirstMoveBringsTheCursorBackAndClicksDraw)
{
    EXPECT_TRUE(doc->IsCursorHidden());
    Move(QPoint(190, 190));
    Move(QPoint(200, 200));
    EXPECT_FALSE(doc->IsCursorHidden());
    Command(kLine);
    Click(QPoint(200, 200));
    Click(QPoint(320, 260));
    EXPECT_EQ(doc->GetInputPointCount(), 2);
    Key(Qt::Key_Return);
    EXPECT_EQ(Entities().size(), 1u);
}

// --- The right button --------------------------------------------------------------------

TEST_F(InputRoad, TheRightButtonDuringACommandClicksAtTheNearestKeyPointHoweverFar)
{
    // A line drawn by two clicks and Enter.
    Command(kLine);
    Click(QPoint(300, 300));
    Click(QPoint(420, 300));
    Key(Qt::Key_Return);
    ASSERT_EQ(Entities().size(), 1u);
    const std::vector<CPoint3D> line = PointsOf(*Entities()[0]);
    ASSERT_EQ(line.size(), 2u);

    // Line again, from far away; the right button 30 pixels off the first
    // line's end gives that end as the second point.
    Command(kLine);
    const CPoint3D start = WorldAt(QPoint(150, 150));
    Click(QPoint(150, 150));
    const QPoint beside = WidgetAt(line[1]) + QPoint(20, 22);
    Move(beside);
    {
        PopupCloser popup;
        RightClick(beside);
        QApplication::processEvents();
        EXPECT_FALSE(popup.shown);
    }
    // Line goes on from there; Enter makes it.
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    ASSERT_EQ(doc->GetInputPointCount(), 2);
    ExpectSamePoint(CommandPoints().at(1), line[1]);
    Key(Qt::Key_Return);
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 2u);
    const std::vector<CPoint3D> ends = PointsOf(*made[1]);
    ASSERT_EQ(ends.size(), 2u);
    ExpectSamePoint(ends[0], start);
    ExpectSamePoint(ends[1], line[1]);
}

// --- The smart mouse at presses and releases --------------------------------------------

// Where the smart mouse corrects a point besides the collected clicks.
struct Correction {
    const char* name;
    WORD command;
    bool drag; // a press at the far point and a release near the middle
};
void PrintTo(const Correction& c, std::ostream* os)
{
    *os << c.name;
}

class SmartMouseCorrection : public InputRoad, public ::testing::WithParamInterface<Correction> { };

TEST_P(SmartMouseCorrection, APointNearALinesMiddleGoesOntoIt)
{
    const Correction& c = GetParam();
    // A line drawn by the mouse, not selected afterwards.
    Command(kLine);
    Click(QPoint(200, 320));
    Click(QPoint(400, 320));
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    ASSERT_EQ(Entities().size(), 1u);
    ASSERT_FALSE(doc->HasSelection());
    const std::vector<CPoint3D> line = PointsOf(*Entities()[0]);
    ASSERT_EQ(line.size(), 2u);
    const CPoint3D middle((line[0].x + line[1].x) / 2, (line[0].y + line[1].y) / 2, 0.0);
    Command(kMidpointMode);
    ASSERT_EQ(app->smartMousePriority, (std::vector<int> { kMidpointMode }));

    const QPoint far(260, 160);
    const QPoint near = WidgetAt(middle) + QPoint(3, -2);
    ASSERT_NE(WorldAt(near).x, middle.x);
    switch (c.command) {
    case kCurve: {
        // Curve takes the corrected point and goes on taking points until
        // Enter.
        Command(kCurve);
        Click(far);
        Click(near);
        EXPECT_EQ(Entities().size(), 1u);
        const std::vector<CPoint3D> points = CommandPoints();
        ASSERT_EQ(points.size(), 2u);
        ExpectSamePoint(points[1], middle);
        Key(Qt::Key_Return);
        EXPECT_EQ(Entities().size(), 2u);
        break;
    }
    case kIdle: {
        ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
        Move(near);
        MousePress(near);
        const std::vector<CPoint3D> points = CommandPoints();
        ASSERT_EQ(points.size(), 1u);
        ExpectSamePoint(points[0], middle);
        MouseRelease(near);
        break;
    }
    case kRectangle: {
        Command(kRectangle);
        Drag(far, near);
        QApplication::processEvents();
        const std::vector<CEntity*> made = Entities();
        ASSERT_EQ(made.size(), 2u);
        CPoint3D low, high;
        made[1]->GetExtents(low, high);
        EXPECT_NEAR(high.x, middle.x, 1e-9);
        EXPECT_NEAR(low.y, middle.y, 1e-9);
        ExpectSamePoint(view->GetCurrentPoint(), middle);
        break;
    }
    default:
        FAIL() << "no such case";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SmartMouseCorrection,
    ::testing::Values(Correction { "CurvePress", kCurve, false },
        Correction { "ObjectSelectPress", kIdle, false },
        Correction { "RectangleRelease", kRectangle, true }),
    [](const ::testing::TestParamInfo<Correction>& info) { return std::string(info.param.name); });

// --- The registered entity invalidation -----------------------------------------------

TEST_F(InputRoad, TheRegisteredInvalidationRepaintsTheEntitysAreaAndIgnoresAStranger)
{
    const UINT message = RegisterWindowMessage("TessalyInvalidateEntity");
    ASSERT_NE(message, 0u);
    ASSERT_EQ(RegisterInvalidateEntityMessage(), message);
    Command(kLine);
    Click(QPoint(200, 260));
    Click(QPoint(360, 300));
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    ASSERT_EQ(Entities().size(), 1u);
    const QImage before = Regenerated();

    // Something scribbles over the line in the window only.
    view->DrawLineInAllViews(RGB(255, 0, 0), WorldAt(QPoint(210, 262)), WorldAt(QPoint(340, 300)));
    ASSERT_NE(Shown(), before);

    // A message naming something the drawing does not hold changes nothing.
    int stranger = 0;
    view->PostMessage(message, 1, reinterpret_cast<LPARAM>(&stranger));
    QApplication::processEvents();
    EXPECT_NE(Shown(), before);

    // The drawing's own group, which spans everything: the window is painted
    // again from the drawing.
    view->PostMessage(message, 1, reinterpret_cast<LPARAM>(doc->GetRootGroup()));
    QApplication::processEvents();
    EXPECT_EQ(Shown(), before);
}

} // namespace

// --- Esc during an operation over all windows -------------------------------------------

// The drawing view, counting the times each window prepares a context to
// draw into while armed; the first window of the drawing presses Esc
// (the Cancel Request it gives) while it is drawn.
class CancellingView : public CKrdView {
    DECLARE_DYNCREATE(CancellingView)

public:
    static bool armed;
    static bool cancelInFirst;
    int prepared = 0;
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override
    {
        if (armed) {
            ++prepared;
            CKrdDoc* document = GetDocument();
            if (cancelInFirst && document && document->GetViews().front() == this)
                AfxGetMainWnd()->SendMessage(WM_COMMAND, 10401);
        }
        CKrdView::OnPrepareDC(dc, info);
    }
};
IMPLEMENT_DYNCREATE(CancellingView, CKrdView)
bool CancellingView::armed = false;
bool CancellingView::cancelInFirst = false;

namespace {

struct AllViewsCase {
    const char* name;
    WORD command;
};
void PrintTo(const AllViewsCase& c, std::ostream* os)
{
    *os << c.name;
}

class AllWindowsOperation : public test_support::RecordingDrawingWindowTest<CancellingView>,
                            public ::testing::WithParamInterface<AllViewsCase> {
protected:
    void TearDown() override
    {
        CancellingView::armed = false;
        CancellingView::cancelInFirst = false;
        RecordingDrawingWindowTest::TearDown();
    }
    // The drawing's two windows. The menu's New Window (57648) has no
    // handler yet; the second window is made as it would make it.
    std::vector<CancellingView*> TwoWindows()
    {
        CDocTemplate* docTemplate = doc->GetDocTemplate();
        if (CFrameWnd* second = docTemplate ? docTemplate->CreateNewFrame(doc, nullptr) : nullptr)
            docTemplate->InitialUpdateFrame(second, doc);
        QApplication::processEvents();
        std::vector<CancellingView*> views;
        for (CViewPort* port : doc->GetViews())
            views.push_back(dynamic_cast<CancellingView*>(port));
        return views;
    }
    void Run(WORD command, bool cancel)
    {
        CancellingView::cancelInFirst = cancel;
        CancellingView::armed = true;
        Command(command);
        CancellingView::armed = false;
        QApplication::processEvents();
    }
};

TEST_P(AllWindowsOperation, EscInTheFirstWindowLeavesTheSecondAsItWas)
{
    const std::vector<CancellingView*> views = TwoWindows();
    ASSERT_EQ(views.size(), 2u);
    ASSERT_TRUE(views[0] && views[1]);

    // The pointer over the new window, which lies on top: the drawing's
    // cursor counts as shown, so that the moves the operations make do not
    // repaint every window. (Two moves: a move to where the pointer already
    // is, as a test before may have left it, is no move.)
    test_support::UserMove(views[1]->GetWidget(), QPoint(200, 200));
    test_support::UserMove(views[1]->GetWidget(), QPoint(210, 205));
    QApplication::processEvents();
    ASSERT_FALSE(doc->IsCursorHidden());

    // Uninterrupted, both windows are drawn.
    Run(GetParam().command, false);
    EXPECT_GT(views[0]->prepared, 0);
    EXPECT_GT(views[1]->prepared, 0);

    // Esc while the first is drawn: the second is left alone, and the
    // request does not outlive the operation.
    views[0]->prepared = views[1]->prepared = 0;
    Run(GetParam().command, true);
    EXPECT_GT(views[0]->prepared, 0);
    EXPECT_EQ(views[1]->prepared, 0);
    EXPECT_FALSE(frame->GetCancelRequest());
}

INSTANTIATE_TEST_SUITE_P(Operations, AllWindowsOperation,
    ::testing::Values(AllViewsCase { "RegenerateAllViews", 10350 },
        AllViewsCase { "FitPaperToAllWindows", 10090 },
        AllViewsCase { "RepaintAllDrawings", 10214 }),
    [](const ::testing::TestParamInfo<AllViewsCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
