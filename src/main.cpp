// Program entry: the application object and its settings, then the main
// window with the first drawing, the offer of drawings recovered after a
// crash, the automation service, the event loop, and the exit steps.
#include "app/krd_app.h"
#include "frame/auto_save.h"
#include "frame/child_frame.h"
#include "frame/main_frame.h"
#include "platform/atomic_file.h"
#include "platform/message_box_qt.h"
#include "platform/profile.h"
#include "scripting/automation/automation_bus.h"
#include "view/krd_view.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tessaly");
    // The desktop entry the installed program's windows belong to (their
    // icon on Wayland, the grouping of windows in a task bar).
    QGuiApplication::setDesktopFileName("tessaly");
    InstallQtMessageHandler();
    // Saves of the profile cut short by a crash leave their temporaries, and
    // so do saves of drawings, wherever they were written.
    RemoveStaleTemporaries(GetProfilePath());
    UseWriteJournal(DefaultWriteJournalFolder().c_str());

    CKrdApp application(ScreenMetrics::FromPrimaryScreen());
    SetAppContext(&application);
    application.ParseCommandLine(QApplication::arguments().mid(1));
    application.InitSettings(QApplication::applicationDirPath());

    CKrdApp::WindowClasses classes;
    classes.drawingFrame = RUNTIME_CLASS(CKrdFrame);
    classes.drawingView = RUNTIME_CLASS(CKrdView);
    classes.makeMainFrame = [] { return new CMainFrame; };
    if (!application.InitWindows(classes)) {
        SetAppContext(nullptr);
        return 1;
    }
    if (!application.GetCommandLine().embedding) {
        CAutoSave::OfferRecoveredDrawings(
            CAutoSave::DefaultRecoveryFolder(), [&application](const RecoveredDrawing& recovered) {
                return CAutoSave::OpenRecoveredDrawing(application, recovered);
            });
    }
    // Other programs drive the program over the session bus; without one
    // the program runs on alone.
    CAutomationBus automation(application);
    automation.Start();
    const int result = app.exec();
    automation.Stop();

    application.ExitInstance();
    SetAppContext(nullptr);
    return result;
}
