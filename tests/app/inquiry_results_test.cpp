// The Area result shown by the application: the acres option the person
// sets in the dialog comes back into the application whichever button
// closes it.
#include "../support/user_input.h"
#include "app_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Once a modal window is shown: clicks the button titled `check` (when given),
// then the one titled `close`.
void WhenModalShownClick(const QString& check, const QString& close)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, check, close] {
        QWidget* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->isModal())
                window = top;
        }
        if (!window)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!check.isEmpty() && button->text() == check)
                test_support::UserPressButton(button);
        }
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->text() == close) {
                test_support::UserPressButton(button);
                return;
            }
        }
        ADD_FAILURE() << "no button " << close.toStdString();
    });
    timer->start();
}

using InquiryResultsTest = app_test::AppTest;

TEST_F(InquiryResultsTest, TheAcresOptionComesBackWhicheverButtonCloses)
{
    ASSERT_EQ(app->GetAreaInAcres(), 0);
    WhenModalShownClick("Show Result in Acres", "Cancel");
    app->ShowAreaResult(10000.0);
    EXPECT_EQ(app->GetAreaInAcres(), 1);
    // Shown again, it starts checked; OK without a change keeps it.
    WhenModalShownClick("", "OK");
    app->ShowAreaResult(10000.0);
    EXPECT_EQ(app->GetAreaInAcres(), 1);
}

} // namespace
