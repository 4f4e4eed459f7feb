// Program entry: the application object and its settings, then the main
// window with its MDI area.
#include "app/krd_app.h"
#include "platform/atomic_file.h"
#include "platform/message_box_qt.h"
#include "platform/profile.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tessaly");
    InstallQtMessageHandler();
    // Saves of the profile cut short by a crash leave their temporaries.
    RemoveStaleTemporaries(GetProfilePath());

    CKrdApp application(ScreenMetrics::FromPrimaryScreen());
    SetAppContext(&application);
    application.ParseCommandLine(QApplication::arguments().mid(1));
    application.InitSettings(QApplication::applicationDirPath());

    // The window steps (main frame, document template, the first drawing and
    // the file named on the command line, window placement, start-up
    // programs) belong to the main frame and join here when it exists.
    QMainWindow window;
    window.setWindowTitle("Tessaly");
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(1024, 720);
    window.show();
    application.LoadLateSettings();
    const int result = app.exec();

    application.SaveExitSettings();
    SetAppContext(nullptr);
    return result;
}
