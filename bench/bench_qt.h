// The benchmark programs' Qt side: one application object for the whole
// program, on the offscreen platform unless another is asked for. It is made
// on the first call and never destroyed: an application object destroyed at
// exit, after Qt's own globals had gone, crashed the program at its end.
#pragma once

#include <QApplication>
#include <QByteArray>

inline QApplication& BenchApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "tessaly_bench";
    static char* argv[] = { name, nullptr };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return *new QApplication(argc, argv);
}
