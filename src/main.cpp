// Program entry: the main window with its MDI area.
#include "platform/message_box_qt.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tessaly");
    InstallQtMessageHandler();

    QMainWindow window;
    window.setWindowTitle("Tessaly");
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
