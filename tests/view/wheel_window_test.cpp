// The mouse wheel in a real drawing window: a notch scrolls the window by
// three lines (30 pixels) as its scroll bars would, up and down, with Shift
// left and right: the scroll position, the bar and the picture follow, and
// the drawing's points stay under the moved picture.
#include "../support/drawing_window.h"

#include <QColor>
#include <QScrollBar>

#include <ostream>
#include <string>

namespace {

constexpr WORD kLine = 10025;

struct WheelCase {
    const char* name;
    int notches;
    Qt::KeyboardModifiers modifiers;
    // What the window's scroll position moves, in pixels.
    QPoint scrolled;
};
[[maybe_unused]] void PrintTo(const WheelCase& c, std::ostream* os)
{
    *os << c.name;
}

class WheelWindow : public test_support::DrawingWindowTest,
                    public ::testing::WithParamInterface<WheelCase> {
protected:
    // The drawing window's bar (its splitter's, which the view shares).
    QScrollBar* Bar(Qt::Orientation orientation) const
    {
        QWidget* top = view->GetParentFrame()->GetWidget();
        for (QScrollBar* bar : top->findChildren<QScrollBar*>())
            if (bar->orientation() == orientation && bar->isVisible())
                return bar;
        return nullptr;
    }
    QPoint ClientPoint(QPoint at) const
    {
        const CPoint client = ClientAt(at);
        return QPoint(client.x, client.y);
    }
    QPoint Position() const
    {
        const CPoint at = view->GetScrollPosition();
        return QPoint(at.x, at.y);
    }
    // Whether `after` is `before` with its content moved by `by`, over the
    // part both show.
    static bool IsMovedBy(const QImage& before, const QImage& after, QPoint by)
    {
        if (before.size() != after.size())
            return false;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) {
                const QPoint to(x + by.x(), y + by.y());
                if (after.rect().contains(to) && after.pixel(to) != before.pixel(x, y))
                    return false;
            }
        return true;
    }
};

TEST_P(WheelWindow, ScrollsTheWindowAsItsBarsDo)
{
    const WheelCase& c = GetParam();
    QScrollBar* vertical = Bar(Qt::Vertical);
    QScrollBar* horizontal = Bar(Qt::Horizontal);
    ASSERT_TRUE(vertical && horizontal);
    // A new drawing starts at the top left: a click on each bar's trough,
    // past its slider, pages on.
    for (QScrollBar* bar : { vertical, horizontal }) {
        const QPoint trough = bar->orientation() == Qt::Vertical
            ? QPoint(bar->width() / 2, bar->height() * 3 / 4)
            : QPoint(bar->width() * 3 / 4, bar->height() / 2);
        test_support::UserClick(bar, trough);
        test_support::LetTheLoopRun();
    }
    const QPoint start = Position();
    // Room to scroll both ways.
    ASSERT_GT(start.x(), 100);
    ASSERT_GT(start.y(), 100);
    ASSERT_EQ(vertical->value(), start.y());
    ASSERT_EQ(horizontal->value(), start.x());
    // A line drawn across the part of the drawing in view.
    Command(kLine);
    Click(QPoint(300, 200));
    Click(QPoint(700, 200));
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    ASSERT_EQ(Entities().size(), 1u);
    const CPoint3D middle = WorldAt(QPoint(500, 200));
    const QPoint middleAt = WidgetAt(middle);
    const QImage before = Shown();
    ASSERT_EQ(QColor(before.pixel(ClientPoint(middleAt))), Qt::black) << "no line shown";

    Wheel(QPoint(500, 320), c.notches, c.modifiers);
    const QImage after = Shown();

    EXPECT_EQ(Position(), start + c.scrolled);
    EXPECT_EQ(vertical->value(), start.y() + c.scrolled.y());
    EXPECT_EQ(horizontal->value(), start.x() + c.scrolled.x());
    // The picture moves against the scroll position, and the line with it.
    EXPECT_TRUE(IsMovedBy(before, after, -c.scrolled));
    EXPECT_EQ(WidgetAt(middle), middleAt - c.scrolled);
    EXPECT_EQ(QColor(after.pixel(ClientPoint(middleAt - c.scrolled))), Qt::black);
    if (!c.scrolled.isNull()) {
        EXPECT_NE(after, before);
    }
    EXPECT_EQ(view->GetViewState().scrollPosition, CPoint(Position().x(), Position().y()));
}

INSTANTIATE_TEST_SUITE_P(Notches, WheelWindow,
    ::testing::Values(WheelCase { "UpOneNotch", 1, Qt::NoModifier, QPoint(0, -30) },
        WheelCase { "DownTwoNotches", -2, Qt::NoModifier, QPoint(0, 60) },
        WheelCase { "ShiftUpScrollsLeft", 1, Qt::ShiftModifier, QPoint(-30, 0) },
        WheelCase { "ShiftDownScrollsRight", -1, Qt::ShiftModifier, QPoint(30, 0) },
        WheelCase { "WithCtrlNothingScrolls", 1, Qt::ControlModifier, QPoint(0, 0) }),
    [](const ::testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

} // namespace
