// Input as a person gives it, and the picture a person then sees.
//
// Clicks, moves, wheel turns and keys go to the top-level QWindow under the
// widget, at the window position of the widget's point, as the platform
// delivers them: Qt then finds the widget under the point (or the one with
// the mouse grab, or the keyboard focus) and every event filter on the way
// sees the event, as it sees a person's. Nothing is handed to a widget
// directly.
//
// ShownPicture() lets the event loop do what it does after the input (the
// paints it has been asked for, no more: nothing is invalidated here) and
// reads back what reached the screen, the window's backing store.
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace test_support {

// The top-level window that the platform gives `widget`'s input to.
inline QWindow* PlatformWindowOf(QWidget* widget)
{
    QWidget* top = widget ? widget->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

// `at` in `widget`'s coordinates, in its top-level window's.
inline QPoint WindowPoint(QWidget* widget, QPoint at)
{
    return widget->mapTo(widget->window(), at);
}

// The turns of the event loop that follow an input: posted messages, paint
// requests and the paints they ask for (each asks the next turn).
inline void LetTheLoopRun(int turns = 8)
{
    for (int i = 0; i < turns; ++i)
        QApplication::processEvents();
}

inline void UserMove(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = {})
{
    QWindow* window = PlatformWindowOf(widget);
    ASSERT_TRUE(window);
    // The buttons held stay held, as QTest keeps them.
    QTest::mouseEvent(QTest::MouseMove, window, Qt::NoButton, modifiers, WindowPoint(widget, at));
}

inline void UserPress(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = {})
{
    QWindow* window = PlatformWindowOf(widget);
    ASSERT_TRUE(window);
    QTest::mousePress(window, button, modifiers, WindowPoint(widget, at));
}

inline void UserRelease(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = {})
{
    QWindow* window = PlatformWindowOf(widget);
    ASSERT_TRUE(window);
    QTest::mouseRelease(window, button, modifiers, WindowPoint(widget, at));
}

// A move to the point, a press and a release there.
inline void UserClick(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = {})
{
    UserMove(widget, at, modifiers);
    UserPress(widget, at, button, modifiers);
    UserRelease(widget, at, button, modifiers);
}

inline void UserDoubleClick(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = {})
{
    QWindow* window = PlatformWindowOf(widget);
    ASSERT_TRUE(window);
    UserMove(widget, at, modifiers);
    QTest::mouseDClick(window, button, modifiers, WindowPoint(widget, at));
}

// A new test starts as a person sits down: no mouse button held. A QTest
// double click on a widget, say, leaves its button marked as held, and every
// later move would be a drag. A held button is let go at `rest` (in
// `widget`'s coordinates, away from what the test uses); otherwise the
// pointer stays where it is.
inline void UserSitsDown(QWidget* widget, QPoint rest)
{
    QWindow* window = PlatformWindowOf(widget);
    ASSERT_TRUE(window);
    const QPoint at = WindowPoint(widget, rest);
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton })
        if (QTestPrivate::qtestMouseButtons.testFlag(button))
            QTest::mouseRelease(window, button, {}, at);
}

// A press at `from`, `steps` moves on the way to `to` and a release there.
inline void UserDrag(QWidget* widget, QPoint from, QPoint to, int steps = 4,
    Qt::KeyboardModifiers modifiers = {})
{
    UserMove(widget, from, modifiers);
    UserPress(widget, from, Qt::LeftButton, modifiers);
    for (int i = 1; i <= steps; ++i)
        UserMove(widget, from + (to - from) * i / steps, modifiers);
    UserRelease(widget, to, Qt::LeftButton, modifiers);
}

// A click on the middle of a button (or any widget), as a person presses it.
inline void UserPressButton(QWidget* button)
{
    ASSERT_TRUE(button && button->isVisible());
    UserClick(button, button->rect().center());
}

// Data that another program drags in and lets go at `at` (a file manager's
// files, say): the drag's entry, a move and the drop go to the top-level
// window as the platform delivers a drag from outside the program. Whether
// the drop was taken.
inline bool UserDropFromOutside(
    QWidget* widget, QPoint at, QMimeData* data, Qt::DropActions actions = Qt::CopyAction)
{
    QWindow* window = PlatformWindowOf(widget);
    if (!window) {
        ADD_FAILURE() << "no window to drop on";
        return false;
    }
    const QPoint local = WindowPoint(widget, at);
    QDragEnterEvent enter(local, actions, data, Qt::NoButton, {});
    QApplication::sendEvent(window, &enter);
    QDragMoveEvent move(local, actions, data, Qt::NoButton, {});
    QApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(local), actions, data, Qt::NoButton, {});
    QApplication::sendEvent(window, &drop);
    LetTheLoopRun(1);
    return drop.isAccepted();
}

// One notch (120) of the wheel per `notches`, away from the user when
// positive; with Shift for the other direction where the receiver wants it.
inline void UserWheel(QWidget* widget, QPoint at, int notches,
    Qt::KeyboardModifiers modifiers = {}, Qt::Orientation orientation = Qt::Vertical)
{
    QWindow* window = PlatformWindowOf(widget);
    ASSERT_TRUE(window);
    const QPoint local = WindowPoint(widget, at);
    const QPoint delta = orientation == Qt::Vertical ? QPoint(0, 120 * notches)
                                                     : QPoint(120 * notches, 0);
    QWheelEvent wheel(local, window->mapToGlobal(local), QPoint(), delta, Qt::NoButton,
        modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window, &wheel);
    LetTheLoopRun(1);
}

// A key typed where the keyboard focus is: the platform gives it to the
// active top-level window, and Qt to its focus widget. `focusWindowOf` names
// the top-level window (any widget in it); when it is not the active window,
// it becomes so first, as the click a person gives it would.
inline void UserKey(QWidget* focusWindowOf, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWindow* window = PlatformWindowOf(focusWindowOf);
    ASSERT_TRUE(window);
    if (QApplication::activeWindow() != focusWindowOf->window()) {
        focusWindowOf->window()->activateWindow();
        QApplication::processEvents();
    }
    QTest::keyClick(window, key, modifiers);
    QApplication::processEvents();
}

inline void UserType(QWidget* focusWindowOf, const QString& text)
{
    QWindow* window = PlatformWindowOf(focusWindowOf);
    ASSERT_TRUE(window);
    if (QApplication::activeWindow() != focusWindowOf->window()) {
        focusWindowOf->window()->activateWindow();
        QApplication::processEvents();
    }
    // QTest types a text only into a widget; into a window, key by key. A
    // character with no key of its own comes as the text of an unknown key,
    // as an input method gives it.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(window, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), {});
    }
    QApplication::processEvents();
}

// A key typed into `field`: the field takes the focus as a click into it
// gives it, and the key goes to its top-level window as above.
inline void UserKeyInto(QWidget* field, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    ASSERT_TRUE(field);
    if (QApplication::activeWindow() != field->window()) {
        field->window()->activateWindow();
        QApplication::processEvents();
    }
    field->setFocus(Qt::MouseFocusReason);
    UserKey(field, key, modifiers);
}

inline void UserTypeInto(QWidget* field, const QString& text)
{
    ASSERT_TRUE(field);
    if (QApplication::activeWindow() != field->window()) {
        field->window()->activateWindow();
        QApplication::processEvents();
    }
    field->setFocus(Qt::MouseFocusReason);
    UserType(field, text);
}

// What the screen shows of `area` (in `widget`'s coordinates) once the event
// loop has done its turns: the top-level window's backing store, read as the
// screen shows it, 32-bit RGB. Nothing is painted for it.
inline QImage ShownPicture(QWidget* widget, QRect area)
{
    LetTheLoopRun();
    QWidget* top = widget->window();
    QScreen* screen = top->screen();
    if (!screen || !top->windowHandle())
        return {};
    const QPoint origin = widget->mapTo(top, area.topLeft());
    return screen->grabWindow(top->winId(), origin.x(), origin.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline QImage ShownPicture(QWidget* widget)
{
    return ShownPicture(widget, widget->rect());
}

} // namespace test_support
