// Acts on a modal window once the program has put it up, as a person would
// after it appears: call it before the command that shows the window. The
// window is the active modal widget of type T, or, given a caption, the
// visible top-level window of type T with that caption (our own dialogs are
// plain windows with their own modal loop, found by caption). A window the
// actions leave open fails the test and is closed, so a refusal cannot hang
// the run.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace test_support {

template <class T>
void WhenShown(std::function<void(T*)> act, const QString& caption = {}, int waitMs = 10000)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, caption, waitMs] {
        T* window = nullptr;
        if (caption.isEmpty()) {
            window = qobject_cast<T*>(QApplication::activeModalWidget());
        } else {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->windowTitle() == caption)
                    window = qobject_cast<T*>(top);
        }
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<T> guard(window);
        act(window);
        QTimer::singleShot(waitMs, [guard] {
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                guard->close();
            }
        });
    });
    timer->start();
}

} // namespace test_support
