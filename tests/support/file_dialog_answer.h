// Answers the program's next file dialog as a user would: once the dialog is
// up, types the name into its file name field and presses Enter. Call it
// before the command that shows the dialog; `shown`, when given, counts the
// dialogs answered. A dialog still open five seconds later fails the test and
// is cancelled, so that a refused name cannot hang the run.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QTimer>

namespace test_support {

inline void WhenFileDialogShownType(const QString& names, int* shown = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, names, shown] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (shown)
            ++*shown;
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, names);
        QTest::keyClick(edit, Qt::Key_Return);
        QTimer::singleShot(5000, dialog, [dialog] {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        });
    });
    timer->start();
}

} // namespace test_support
