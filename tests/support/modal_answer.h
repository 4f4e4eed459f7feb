// Answers the program's next modal window as a user would: once a window
// with this title is up, runs `answer` on it (which clicks, types or reads
// what it needs). A window still open five seconds after the answer fails
// the test and is closed, so that a refused answer cannot hang the run.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace test_support {

inline void WhenModalShown(
    const QString& title, std::function<void(QWidget*)> answer, int* shown = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, title, answer, shown] {
        QWidget* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == title)
                window = top;
        if (!window)
            return;
        timer->stop();
        timer->deleteLater();
        if (shown)
            ++*shown;
        QPointer<QWidget> guard(window);
        answer(window);
        QTimer::singleShot(5000, [guard] {
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the window stayed open";
                guard->close();
            }
        });
    });
    timer->start();
}

// The push button of `window` whose text (without its "&") is `text`.
inline QAbstractButton* ButtonOf(QWidget* window, const QString& text)
{
    for (auto* button : window->findChildren<QAbstractButton*>()) {
        QString shown = button->text();
        shown.remove('&');
        QString wanted = text;
        wanted.remove('&');
        if (shown == wanted)
            return button;
    }
    return nullptr;
}

inline void Press(QWidget* window, const QString& text)
{
    QAbstractButton* button = ButtonOf(window, text);
    ASSERT_TRUE(button) << text.toStdString();
    button->click();
}

} // namespace test_support
