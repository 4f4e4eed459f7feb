// The Escape watch of a long redraw, with key events posted to a widget on
// the offscreen platform.
#include "../support/qt_environment.h"
#include "platform/escape_watch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// Posts key events to a widget and checks which of them CheckEscapePressed takes from the queue
// while a CEscapeWatch lives. Posted keys wait until processEvents runs, so the tests end the
// watch first and then look at what the widget receives. The initialiser registers the Qt
// environment before main starts.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

class KeyWidget : public QWidget {
public:
    std::vector<int> pressed;

protected:
    void keyPressEvent(QKeyEvent* event) override { pressed.push_back(event->key()); }
};

void PostKey(QWidget* widget, int key)
{
    // The queue owns the event from here on, so it must come from new.
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

class EscapeWatchTest : public ::testing::Test {
protected:
    // Delivers leftover keys while the widget still exists, so none reach the next test.
    void TearDown() override { QCoreApplication::processEvents(); }
    KeyWidget widget;
};

TEST_F(EscapeWatchTest, TakesEscapeAndKeepsOtherKeysInOrder)
{
    {
        CEscapeWatch watch;
        PostKey(&widget, Qt::Key_A);
        PostKey(&widget, Qt::Key_Escape);
        PostKey(&widget, Qt::Key_B);
        EXPECT_TRUE(CheckEscapePressed());
        EXPECT_FALSE(CheckEscapePressed()) << "one press is reported once";
        EXPECT_TRUE(widget.pressed.empty()) << "no key reaches a window mid-redraw";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.pressed, (std::vector<int> { Qt::Key_A, Qt::Key_B }));
}

TEST_F(EscapeWatchTest, OtherKeysAloneAreNoInterrupt)
{
    {
        CEscapeWatch watch;
        PostKey(&widget, Qt::Key_A);
        EXPECT_FALSE(CheckEscapePressed());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.pressed, std::vector<int> { Qt::Key_A });
}

TEST_F(EscapeWatchTest, WithoutWatchNothingIsTaken)
{
    PostKey(&widget, Qt::Key_Escape);
    EXPECT_FALSE(CheckEscapePressed());
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.pressed, std::vector<int> { Qt::Key_Escape });
}

TEST_F(EscapeWatchTest, InnermostWatchSeesTheKeys)
{
    CEscapeWatch outer;
    {
        CEscapeWatch inner;
        PostKey(&widget, Qt::Key_Escape);
        EXPECT_TRUE(CheckEscapePressed());
    }
    // The inner watch used up the press, so the outer one finds nothing.
    EXPECT_FALSE(CheckEscapePressed());
}

} // namespace
