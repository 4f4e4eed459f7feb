// A profile and a defaults file of its own in a temporary folder, and an
// application object on a fixed screen installed as the application.
#pragma once

#include "app/krd_app.h"
#include "platform/profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace app_test {

// Fixed numbers keep the tests independent of the display they run on.
inline ScreenMetrics TestScreen()
{
    ScreenMetrics screen;
    screen.width = 1024;
    screen.height = 768;
    screen.widthMillimetres = 320;
    screen.colors = -1;
    return screen;
}

class AppTest : public ::testing::Test {
protected:
    AppTest()
    {
        // The profile path is set before the application is made, so whatever its constructor
        // reads from the profile comes from the temporary folder.
        SetProfilePath(Path("tessaly.ini").c_str());
        app = std::make_unique<CKrdApp>(TestScreen());
        app->defaultsPath = Path("ZTDEF.INI").c_str();
        app->programDirectory = Path("program").c_str();
        SetAppContext(app.get());
    }
    ~AppTest() override
    {
        // Cleared in the destructor's body, while `app` still exists, so that the global context
        // does not outlive the object.
        SetAppContext(nullptr);
        SetProfilePath(nullptr);
    }

    std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    void WriteFile(const char* name, const std::string& text) const
    {
        QFile file(QString::fromStdString(Path(name)));
        // A failed assertion leaves only this function; the test is marked as failed but runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), qint64(text.size()));
    }
    std::string ReadFile(const char* name) const
    {
        QFile file(QString::fromStdString(Path(name)));
        // A missing file reads as empty text, so a test cannot tell the two apart.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll().toStdString();
    }
    void WriteProfile(const std::string& text) const { WriteFile("tessaly.ini", text); }
    void WriteDefaults(const std::string& text) const { WriteFile("ZTDEF.INI", text); }

    // Declared before `app`, so the folder is removed only after the application is gone.
    QTemporaryDir dir;
    std::unique_ptr<CKrdApp> app;
};

} // namespace app_test
