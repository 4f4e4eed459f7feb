// Answers the program's next file dialog as a user would: once the dialog is
// up, types the name into its file name field and presses Enter. Call it
// before the command that shows the dialog; `shown`, when given, counts the
// dialogs answered. A dialog still open five seconds later fails the test and
// is cancelled, so that a refused name cannot hang the run.
#pragma once

#include "when_shown.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTest>

namespace test_support {

inline void WhenFileDialogShownType(const QString& names, int* shown = nullptr)
{
    WhenShown<QFileDialog>(
        [names, shown](QFileDialog* dialog) {
            if (shown)
                ++*shown;
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(edit);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, names);
            QTest::keyClick(edit, Qt::Key_Return);
        },
        {}, 5000);
}

} // namespace test_support
