// Answers the program's next modal window as a user would: once a window
// with this title is up, runs `answer` on it (which clicks, types or reads
// what it needs). A window still open five seconds after the answer fails
// the test and is closed, so that a refused answer cannot hang the run.
#pragma once

#include "when_shown.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>

namespace test_support {

inline void WhenModalShown(
    const QString& title, std::function<void(QWidget*)> answer, int* shown = nullptr)
{
    WhenShown<QWidget>(
        [answer, shown](QWidget* window) {
            if (shown)
                ++*shown;
            answer(window);
        },
        title, 5000);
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
