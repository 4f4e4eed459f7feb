// The drawing view's mouse as a person uses it, on the offscreen platform:
// commands started from the menu take their points from clicks, a release
// in Object Select Mode picks or selects by window, the coordinate bar's
// locks hold the cursor, the right button opens the context menu, and a
// press on the selection measures its quick drag in wall time.
#include "../support/drawing_window.h"
#include "geometry/type_codes.h"

#include <QAction>
#include <QMenu>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <functional>
#include <ostream>
#include <utility>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kRegenerateAllViews = 10350;

// Hands the pop-up menu to `look` once one is open, and closes it. The
// right button's release opens it after the loop has run for the moves and
// the press, so the watch looks again every few milliseconds until then.
class PopupWatch {
public:
    explicit PopupWatch(std::function<void(QWidget*)> look)
        : m_look(std::move(look))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            m_timer.stop();
            m_look(popup);
            popup->close();
        });
        m_timer.start(5);
    }

private:
    std::function<void(QWidget*)> m_look;
    QTimer m_timer;
};

// A command the view ran: its id and flags.
struct Ran {
    WORD id;
    WORD flags;
    friend bool operator==(const Ran&, const Ran&) = default;
};
[[maybe_unused]] void PrintTo(const Ran& r, std::ostream* os)
{
    *os << r.id << " with flags 0x" << std::hex << r.flags;
}

} // namespace

// The drawing view, noting each command its mouse runs before running it.
class RecordingMouseView : public CKrdView {
    DECLARE_DYNCREATE(RecordingMouseView)

public:
    std::vector<Ran> ran;

protected:
    void ExecuteMouseCommand(WORD id, WORD flags, int keyFlags) override
    {
        ran.push_back({ id, flags });
        CKrdView::ExecuteMouseCommand(id, flags, keyFlags);
    }
};
IMPLEMENT_DYNCREATE(RecordingMouseView, CKrdView)

namespace {

// The main frame with a coordinate bar whose X and Y fields hold typed
// values: a locked coordinate takes the typed value.
class LockingFrame : public CMainFrame {
public:
    double typedX = 0.0;
    double typedY = 0.0;
    CKrdView* barView = nullptr;
    BOOL HasCoordinateBar() const override { return TRUE; }
    BOOL IsCoordinateBarVisible() const override { return TRUE; }
    void ApplyLockedCoordinates(double* x, double* y) const override
    {
        if (!barView)
            return;
        if (barView->IsLockX())
            *x = typedX;
        if (barView->IsLockY())
            *y = typedY;
    }
};

class ViewMouseTest
    : public test_support::RecordingDrawingWindowTest<RecordingMouseView, LockingFrame> {
protected:
    void SetUp() override
    {
        RecordingDrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        frame->barView = view;
    }

    // A press, one move to `to` and a release there.
    void Drag(QPoint from, QPoint to) { DrawingWindowTest::Drag(from, to, 1); }
    std::vector<CPoint3D> PointsOf(CEntity* entity) const
    {
        std::vector<CPoint3D> points(entity->GetPointCount() + 1);
        int count = 0;
        doc->GetAllEntityPoints(entity->GetID(), points.data(), &count);
        points.resize(count);
        return points;
    }
};

void ExpectNear(const CPoint3D& actual, const CPoint3D& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST_F(ViewMouseTest, LineFromTheMenuTakesTheWorldPointsUnderTwoClicksAndEnterEndsIt)
{
    Command(10025);
    ASSERT_EQ(doc->GetCurrentCommand(), 10025);
    const QPoint a(120, 140), b(300, 230);
    Click(a);
    EXPECT_EQ(doc->GetInputPointCount(), 1);
    Click(b);
    Key(Qt::Key_Return);
    QApplication::processEvents();

    const std::vector<CEntity*> entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0]->GetTypeCode(), kLineType);
    const std::vector<CPoint3D> points = PointsOf(entities[0]);
    ASSERT_EQ(points.size(), 2u);
    ExpectNear(points[0], WorldAt(a));
    ExpectNear(points[1], WorldAt(b));
    // The ends are where the clicks were on the screen.
    POINT device[2] {};
    ASSERT_TRUE(view->WorldToDevicePoints(points.data(), device, 2));
    const CPoint scroll = view->GetScrollPosition();
    EXPECT_EQ(device[0].x - scroll.x, ClientAt(a).x);
    EXPECT_EQ(device[0].y - scroll.y, ClientAt(a).y);
    EXPECT_EQ(device[1].x - scroll.x, ClientAt(b).x);
    EXPECT_EQ(device[1].y - scroll.y, ClientAt(b).y);
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
}

TEST_F(ViewMouseTest, CircleAndAReadyMadeShapeTakeTheirPointsFromClicks)
{
    const QPoint centre(200, 200), rim(260, 200);
    Command(10030);
    ASSERT_EQ(doc->GetCurrentCommand(), 10030);
    // What an earlier gesture left: the end of the command resets both.
    view->SetReleaseMode(1);
    view->SetDragStartedFlag(1);
    Click(centre);
    Click(rim);
    QApplication::processEvents();
    EXPECT_EQ(view->GetReleaseMode(), 0);
    EXPECT_EQ(view->GetDragStartedFlag(), 0);
    std::vector<CEntity*> entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    CPoint3D minimum, maximum;
    ASSERT_TRUE(doc->GetEntityExtents(entities[0]->GetID(), &minimum, &maximum));
    const CPoint3D c = WorldAt(centre);
    const double radius = std::fabs(WorldAt(rim).x - c.x);
    EXPECT_NEAR((minimum.x + maximum.x) / 2, c.x, radius * 0.01);
    EXPECT_NEAR((minimum.y + maximum.y) / 2, c.y, radius * 0.01);
    EXPECT_NEAR(maximum.x - minimum.x, 2 * radius, radius * 0.02);

    Command(10729); // Star
    ASSERT_EQ(doc->GetCurrentCommand(), 10729);
    Click(QPoint(400, 300));
    EXPECT_EQ(doc->GetInputPointCount(), 1);
    Click(QPoint(460, 360));
    QApplication::processEvents();
    entities = Entities();
    ASSERT_EQ(entities.size(), 2u);
    ASSERT_TRUE(doc->GetEntityExtents(entities[1]->GetID(), &minimum, &maximum));
    // The star lies around its clicks.
    const CPoint3D first = WorldAt(QPoint(400, 300));
    const CPoint3D second = WorldAt(QPoint(460, 360));
    const double span = std::hypot(second.x - first.x, second.y - first.y);
    EXPECT_GT(maximum.x - minimum.x, span * 0.1);
    EXPECT_LE(minimum.x, std::max(first.x, second.x));
    EXPECT_GE(maximum.x, std::min(first.x, second.x));
}

// In Object Select Mode the release decides: within a device unit of the
// press it picks, farther it selects by window.
struct SelectCase {
    const char* name;
    int dx;
    WORD command;
};
void PrintTo(const SelectCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectReleaseTest : public ViewMouseTest,
                          public ::testing::WithParamInterface<SelectCase> { };

TEST_P(SelectReleaseTest, TheReleaseRunsPickOrWindowSelection)
{
    Command(10000);
    ASSERT_EQ(doc->GetCurrentCommand(), 10000);
    // Each case presses elsewhere: two presses at one place in quick
    // succession make a double click.
    const QPoint from(150 + GetParam().dx, 150 + 3 * GetParam().dx);
    Drag(from, from + QPoint(GetParam().dx, 0));
    ASSERT_FALSE(view->ran.empty());
    EXPECT_EQ(view->ran.back().id, GetParam().command) << GetParam().name;
    EXPECT_EQ(doc->GetInputPointCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Distances, SelectReleaseTest,
    ::testing::Values(SelectCase { "still", 0, 10157 }, SelectCase { "one_unit", 1, 10157 },
        SelectCase { "two_units", 2, 10158 }, SelectCase { "far", 80, 10158 }),
    [](const ::testing::TestParamInfo<SelectCase>& info) { return info.param.name; });

TEST_F(ViewMouseTest, LockedCoordinatesHoldDuringAMove)
{
    frame->typedX = 12.5;
    frame->typedY = -3.0;
    view->SetLockX(1);
    Move(QPoint(220, 180));
    CPoint3D p;
    view->GetCurrentPoint(&p);
    EXPECT_DOUBLE_EQ(p.x, 12.5);
    EXPECT_NEAR(p.y, WorldAt(QPoint(220, 180)).y, 1e-9);
    Move(QPoint(320, 260));
    view->GetCurrentPoint(&p);
    EXPECT_DOUBLE_EQ(p.x, 12.5);
    EXPECT_NEAR(p.y, WorldAt(QPoint(320, 260)).y, 1e-9);

    view->SetLockX(0);
    view->SetLockY(1);
    Move(QPoint(340, 270));
    view->GetCurrentPoint(&p);
    EXPECT_NEAR(p.x, WorldAt(QPoint(340, 270)).x, 1e-9);
    EXPECT_DOUBLE_EQ(p.y, -3.0);
}

TEST_F(ViewMouseTest, BothCoordinatesLockedClickByThemselvesAndTheLocksGo)
{
    Command(10025);
    frame->typedX = 4.0;
    frame->typedY = 5.0;
    view->SetLockX(1);
    view->SetLockY(1);
    Move(QPoint(250, 250));
    EXPECT_FALSE(view->IsLockX());
    EXPECT_FALSE(view->IsLockY());
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    CPoint3D first;
    doc->GetCommandPoint(&first, 0);
    EXPECT_DOUBLE_EQ(first.x, 4.0);
    EXPECT_DOUBLE_EQ(first.y, 5.0);
}

TEST_F(ViewMouseTest, TheRightButtonOpensTheContextMenu)
{
    const auto menus = [] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int count = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            count += qobject_cast<QMenu*>(top) ? 1 : 0;
        return count;
    };
    const int before = menus();
    QString title;
    const PopupWatch watch([&title](QWidget* popup) {
        if (auto* menu = qobject_cast<QMenu*>(popup); menu && !menu->actions().isEmpty())
            title = menu->actions().first()->text();
    });
    RightClick(QPoint(300, 300));
    EXPECT_EQ(title, "Standard");
    // The menu made for the click goes with it.
    EXPECT_EQ(menus(), before);
}

TEST_F(ViewMouseTest, ARightClickSelectsTheShapeUnderItAndOffersItsPopup)
{
    // A closed square around the click, drawn in the view.
    const CPoint3D corner = WorldAt(QPoint(260, 260));
    CPoint3D square[5] = { corner, CPoint3D(corner.x + 80, corner.y, 0),
        CPoint3D(corner.x + 80, corner.y - 80, 0), CPoint3D(corner.x, corner.y - 80, 0), corner };
    const int id = NewEntity(kLineType, square, 5);
    CEntity* entity = doc->GetEntity(id);
    ASSERT_TRUE(entity);
    ASSERT_TRUE(entity->IsClosed());
    // Added behind the view's back: the picture (and the entity's screen
    // region, which the pick reads) is made again, as View > Regenerate All
    // Views makes it.
    Command(kRegenerateAllViews);
    QApplication::processEvents();

    QString title;
    const PopupWatch watch([&title](QWidget* popup) {
        if (auto* menu = qobject_cast<QMenu*>(popup); menu && !menu->actions().isEmpty())
            title = menu->actions().first()->text();
    });
    RightClick(QPoint(260, 300));
    EXPECT_TRUE(entity->GetMark() & 1);
    EXPECT_EQ(title, "Shape");
}

TEST_F(ViewMouseTest, NoContextMenuAfterTheRightButtonDuringMovePoint)
{
    doc->SetCurrentCommand(10388);
    bool shown = false;
    const PopupWatch watch([&shown](QWidget*) { shown = true; });
    RightClick(QPoint(300, 300));
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

// The first move after a press that may become a quick drag measures the
// time the hand took, in wall time: a hand that rests on the button is not
// quick, however little the processor did meanwhile.
struct TimingCase {
    const char* name;
    unsigned long restMs;
    int quick;
};
void PrintTo(const TimingCase& c, std::ostream* os)
{
    *os << c.name;
}

class PressTimingTest : public ViewMouseTest, public ::testing::WithParamInterface<TimingCase> { };

TEST_P(PressTimingTest, TheFirstMoveAfterThePressDecidesAQuickDrag)
{
    // A press on a resize handle starts the timing and the handle's command
    // (its starter waits for the selection transforms, so both are set here).
    doc->BeginCommand(10490, 0x0008, 0);
    const QPoint at(200, 220);
    Move(at);
    view->StartPressTiming();
    QThread::msleep(GetParam().restMs);
    Move(at + QPoint(30, 10));
    EXPECT_FALSE(view->GetPressTimingFlag());
    EXPECT_EQ(view->IsQuickDrag(), GetParam().quick);
    EXPECT_GE(view->GetMeasuredPressTime(), int(GetParam().restMs));
}

INSTANTIATE_TEST_SUITE_P(Rests, PressTimingTest,
    ::testing::Values(TimingCase { "at_once", 0, 1 }, TimingCase { "after_a_rest", 650, 0 }),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return info.param.name; });

} // namespace

namespace {

// The box of the pixels in which two pictures of one size differ.
QRect ChangedBox(const QImage& before, const QImage& after)
{
    QRect box;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST_F(ViewMouseTest, ALineDrawnByClicksShowsWhereTheClicksWereAndAgainAfterReopening)
{
    // What the screen shows of a view's client area.
    const auto picture = [](CKrdView* v) {
        CRect client;
        v->GetClientRect(&client);
        CPoint origin(0, 0);
        v->ClientToScreen(&origin);
        QWidget* w = v->GetWidget();
        const QPoint at = w->mapFromGlobal(QPoint(origin.x, origin.y));
        return test_support::ShownPicture(w, QRect(at, QSize(client.Width(), client.Height())));
    };
    const QImage empty = picture(view);
    Command(10025);
    const QPoint a(120, 140), b(300, 230);
    Click(a);
    Click(b);
    Key(Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);

    // Nothing but the line changed the picture: its box runs from click to
    // click (a one-pixel pen that leaves out the last pixel, as GDI lines do).
    const QImage withLine = picture(view);
    const QRect drawn = ChangedBox(empty, withLine);
    const CPoint ca = ClientAt(a), cb = ClientAt(b);
    EXPECT_EQ(drawn.topLeft(), QPoint(ca.x, ca.y));
    EXPECT_NEAR(drawn.right(), cb.x, 1);
    EXPECT_NEAR(drawn.bottom(), cb.y, 1);
    double zoom = view->GetZoomFactor(), cx = 0, cy = 0;
    view->GetDeviceCenter(&cx, &cy);
    CPoint3D target;
    view->GetViewTarget(&target);
    const CPoint scroll = view->GetScrollPosition();
    const QSize size = widget->size();

    // Saved, closed and opened again, the drawing shows the same picture.
    const std::string path = (dir.path() + "/line.tsy").toStdString();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    doc->SetModifiedFlag(FALSE);
    doc->OnFileClose();
    for (int i = 0; i < 50 && app->GetCurrentDocument(); ++i)
        QApplication::processEvents();
    ASSERT_TRUE(app->OpenDocumentFile(path.c_str()));
    QApplication::processEvents();
    CKrdDoc* opened = app->GetCurrentDocument();
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->GetViews().size(), 1u);
    auto* reopened = dynamic_cast<CKrdView*>(opened->GetViews()[0]);
    ASSERT_TRUE(reopened);
    // Looked at from where the first window looked.
    reopened->GetWidget()->resize(size);
    QApplication::processEvents();
    reopened->ScrollToPosition(scroll);
    reopened->SetZoomFactor(zoom);
    reopened->SetDeviceCenter(cx, cy);
    reopened->SetViewTarget(target);
    reopened->UpdateViewTransform();
    // The view was moved behind the window's back: drawn again as View >
    // Regenerate All Views draws it.
    Command(kRegenerateAllViews);
    const QImage again = picture(reopened);
    ASSERT_EQ(again.size(), withLine.size());
    const QRect diff = ChangedBox(withLine, again);
    EXPECT_TRUE(diff.isEmpty()) << "the pictures differ in " << diff.width() << " x "
                                << diff.height() << " pixels at " << diff.x() << ", " << diff.y();
}

// A move into the border while a command collects points scrolls the view by
// one line, once for each move: the cursor the scroll sets again does not
// start another scroll from inside the first.
TEST_F(ViewMouseTest, AMoveIntoTheBorderScrollsOneLineAndReturns)
{
    Command(10025);
    Click(QPoint(300, 300));
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    const QPoint probe(400, 300);
    const double before = WorldAt(probe).x;
    const CPoint client = ClientAt(probe);
    const QPoint border(probe.x() + (view->GetClientRect().right - client.x) - 5, probe.y());
    Move(border);
    QApplication::processEvents();
    const double once = WorldAt(probe).x;
    EXPECT_GT(once, before);
    Move(border + QPoint(1, 0));
    QApplication::processEvents();
    const double twice = WorldAt(probe).x;
    EXPECT_NEAR(twice - once, once - before, 1e-9);
}
