// Program entry: the main window with its MDI area.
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

    QMainWindow window;
    window.setWindowTitle("Tessaly");
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
