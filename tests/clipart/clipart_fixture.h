// Shared set-up of the clip-art tests: a Qt application, a clip-art folder and
// a user data folder of their own (XDG_DATA_HOME), the application settings
// pointing at them, and a recorder of the message boxes.
#pragma once

#include "clipart/clip_catalog.h"
#include "platform/cstring_qt.h"
#include "platform/resources.h"

#include "../support/qt_environment.h"
#include "../support/test_app_context.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace clipart_test {

inline const bool kQt = test_support::RegisterQtEnvironment();

// The program's Qt environment, made once for the whole test program.
inline void EnsureApplication()
{
    ASSERT_TRUE(QCoreApplication::instance());
}

class ClipArtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        context.paths[kClipArtDir] = FromQString(dir.filePath("Clipart"));
        QDir().mkpath(dir.filePath("Clipart"));
        previousHandler = SetMessageHandler(&messages);
    }
    void TearDown() override
    {
        SetMessageHandler(previousHandler);
        qputenv("XDG_DATA_HOME", savedData);
    }

    // A file of the clip-art folder (made with its folders).
    QString SourcePath(const QString& relative) const
    {
        return dir.filePath("Clipart/" + relative);
    }
    void WriteBytes(const QString& path, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A picture clip of one colour.
    void WritePicture(const QString& path, QSize size, QRgb colour) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path, "PNG"));
    }

    QTemporaryDir dir;
    QByteArray savedData;
    TestAppContext context;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
};

} // namespace clipart_test
