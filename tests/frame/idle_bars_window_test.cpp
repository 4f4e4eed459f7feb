// The main frame at rest, with an empty drawing: its bars are not repainted
// and their buttons are not touched while nothing changes, so the program
// sleeps; what a command or the user's work in the drawing changes still
// shows on the bars within their update period.
#include "../support/drawing_window.h"
#include "platform/control_bar.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QEventLoop>
#include <QIcon>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr UINT kStandardBar = 4266;
constexpr WORD kLine = 10025;

// Runs the event loop as the program does: asleep until something happens.
void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts, while it lives, the paint events of the widgets inside `roots`,
// the changes of the actions of `bar`, and the turns of the event loop (from
// one wait to the next) that the loop gave itself: turns that delivered some
// event, but neither a tick of a timer with a period nor word from outside
// (a file or socket notifier, input from the window system). A loop at rest
// wakes only for those (or for nothing, when the system wakes it early); a
// loop that wakes itself by what it did before waiting (an update posted, a
// timer of no period started) runs such turns one after another. Counted per
// turn, a machine's load changes nothing: a slow machine runs fewer ticks,
// and more programs at work (other instances announcing their drawings in
// the shared runtime folder, which the program watches) bring word from
// outside, never a turn of the loop's own.
class BarWatch : public QObject {
public:
    BarWatch(std::vector<QWidget*> roots, QToolBar* bar)
        : m_roots(std::move(roots))
    {
        qApp->installEventFilter(this);
        for (QAction* a : bar->actions())
            connect(a, &QAction::changed, this, [this] { ++changes; });
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { EndTurn(); });
    }
    ~BarWatch() override { qApp->removeEventFilter(this); }

    int paints = 0;
    int changes = 0;
    // Turns that ran on events of the loop's own making, and the type of
    // the first such event (for the failure message).
    int selfWokenTurns = 0;
    QEvent::Type firstSelfMade = QEvent::None;
    // Ticks of timers with a period.
    int ticks = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Turns are counted from the first wait on: what the test does
        // before it is not the loop's.
        if (m_waited) {
            if (event->type() == QEvent::Timer
                && HasPeriod(watched, static_cast<QTimerEvent*>(event))) {
                m_turnDriven = true;
                ++ticks;
            } else if (FromOutside(event)) {
                m_turnDriven = true;
            } else if (!m_turnFirstEvent) {
                m_turnFirstEvent = event->type();
            }
        }
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget())
            if (std::find(m_roots.begin(), m_roots.end(), w) != m_roots.end()) {
                ++paints;
                break;
            }
        return false;
    }

private:
    static bool FromOutside(const QEvent* event)
    {
        return event->type() == QEvent::SockAct || event->type() == QEvent::SockClose
            || event->spontaneous();
    }
    static bool HasPeriod(QObject* receiver, const QTimerEvent* event)
    {
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(receiver);
        return std::any_of(timers.begin(), timers.end(), [event](const auto& timer) {
            return timer.timerId == event->timerId() && timer.interval > 0;
        });
    }

    void EndTurn()
    {
        m_waited = true;
        if (m_turnFirstEvent && !m_turnDriven) {
            if (!selfWokenTurns)
                firstSelfMade = *m_turnFirstEvent;
            ++selfWokenTurns;
        }
        m_turnFirstEvent.reset();
        m_turnDriven = false;
    }

    std::vector<QWidget*> m_roots;
    bool m_waited = false;
    std::optional<QEvent::Type> m_turnFirstEvent;
    bool m_turnDriven = false;
};

class IdleBars : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        bar = dynamic_cast<CToolBar*>(frame->GetControlBar(kStandardBar));
        ASSERT_TRUE(bar);
        ASSERT_TRUE(bar->GetToolBarWidget()->isVisible());
        // Whatever start-up left to do is done.
        Idle(2 * CFrameWnd::kBarUpdatePeriodMs);
    }

    std::vector<qint64> Icons() const
    {
        std::vector<qint64> keys;
        for (QAction* a : bar->GetToolBarWidget()->actions())
            keys.push_back(a->icon().cacheKey());
        return keys;
    }

    CToolBar* bar = nullptr;
};

TEST_F(IdleBars, ASecondOfRestRepaintsNoBarAndTouchesNoButton)
{
    const std::vector<qint64> icons = Icons();
    BarWatch watch(
        { bar->GetWidget(), frame->GetStatusBar().GetWidget() }, bar->GetToolBarWidget());
    Idle(1000);
    EXPECT_EQ(watch.paints, 0);
    EXPECT_EQ(watch.changes, 0);
    EXPECT_EQ(Icons(), icons);
    // The loop sleeps between the bars' few updates a second; it is never
    // woken again by what it did before going to sleep.
    ASSERT_GT(watch.ticks, 0);
    EXPECT_EQ(watch.selfWokenTurns, 0)
        << "first event of the loop's own making: type " << watch.firstSelfMade;
}

TEST_F(IdleBars, ARunningCommandLeavesTheBarsAtRestToo)
{
    Command(kLine);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kLine);
    Idle(CFrameWnd::kBarUpdatePeriodMs);
    BarWatch watch(
        { bar->GetWidget(), frame->GetStatusBar().GetWidget() }, bar->GetToolBarWidget());
    Idle(1000);
    EXPECT_EQ(watch.paints, 0);
    EXPECT_EQ(watch.changes, 0);
}

// What changes what a bar shows, and how soon the bar must show it: once
// control is back in the loop after a command, within the update period for
// what the user does in the drawing itself. The 3-D bar is one a user could
// put together: the frame's Wireframe and Shaded, whose buttons carry the
// fill mode as their check.
enum class Change { ShadedCommand, WireframeCommand, PointClicked };

struct ChangeCase {
    Change change;
    const char* name;
    bool byCommand;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class IdleBarsShowChanges : public IdleBars, public ::testing::WithParamInterface<ChangeCase> {
protected:
    static constexpr WORD kWireframe = 10864;
    static constexpr WORD kShaded = 10866;
    static constexpr UINT kThreeDBar = 4300;

    void SetUp() override
    {
        IdleBars::SetUp();
        if (HasFatalFailure())
            return;
        threeD = std::make_unique<CToolBar>();
        ASSERT_TRUE(threeD->CreateEx(
            frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, RECT {}, kThreeDBar));
        const UINT ids[] = { kWireframe, kShaded };
        ASSERT_TRUE(threeD->SetButtons(ids, 2));
        frame->DockControlBar(threeD.get(), AFX_IDW_DOCKBAR_TOP);
        Idle(2 * CFrameWnd::kBarUpdatePeriodMs);
    }
    void TearDown() override
    {
        threeD.reset();
        IdleBars::TearDown();
    }

    // What the bars show of the case's change: the 3-D buttons' checks and
    // the point count pane.
    std::string Shown() const
    {
        std::string shown;
        for (int i = 0; i < threeD->GetCount(); ++i)
            shown += threeD->GetButtonAction(i)->isChecked() ? "x" : "-";
        return shown + " " + frame->GetStatusBar().GetPaneText(1).GetString();
    }
    void Prepare()
    {
        if (GetParam().change == Change::PointClicked) {
            Command(kLine);
            Idle(CFrameWnd::kBarUpdatePeriodMs);
        }
    }
    void Act()
    {
        switch (GetParam().change) {
        case Change::ShadedCommand:
            Command(kShaded);
            break;
        case Change::WireframeCommand:
            Command(kWireframe);
            break;
        case Change::PointClicked:
            Click(QPoint(300, 300));
            break;
        }
    }

    std::unique_ptr<CToolBar> threeD;
};

TEST_P(IdleBarsShowChanges, TheBarsFollowSoonAndButtonsKeepTheirIcons)
{
    Prepare();
    Idle(2 * CFrameWnd::kBarUpdatePeriodMs);
    const std::string before = Shown();
    const std::vector<qint64> icons = Icons();

    Act();
    if (GetParam().byCommand)
        QApplication::processEvents();
    else
        Idle(CFrameWnd::kBarUpdatePeriodMs + CFrameWnd::kBarUpdatePeriodMs / 2);
    const std::string shown = Shown();
    EXPECT_NE(shown, before);
    // What the update handlers say now.
    frame->UpdateBarsCmdUI();
    EXPECT_EQ(shown, Shown());
    EXPECT_EQ(Icons(), icons);
}

INSTANTIATE_TEST_SUITE_P(Bars, IdleBarsShowChanges,
    ::testing::Values(ChangeCase { Change::ShadedCommand, "ShadedCommand", true },
        ChangeCase { Change::WireframeCommand, "WireframeCommand", true },
        ChangeCase { Change::PointClicked, "PointClicked", false }),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

} // namespace
