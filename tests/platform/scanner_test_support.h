// The SANE "test" backend as the tests' scanner: a private configuration
// folder (SANE_CONFIG_DIR) that enables only it, with the options of its
// test.conf, set before SANE is first loaded; scanimage reads the same
// device as the outside word on what it scans.
#pragma once

#include "platform/scanner_source.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace test_support {

inline const char* kSaneTestBackend = "/usr/lib/x86_64-linux-gnu/sane/libsane-test.so";

// A colour pattern of 20 x 10 mm at 50 dots per inch (39 x 19 pixels),
// read 64 bytes at a time with a pause of 20 ms before each: a scan takes
// most of a second, long enough to be interrupted. The backend reads its
// options once in a process: every test of a program scans with these.
inline const char* kColourPattern = "mode Color\n"
                                    "depth 8\n"
                                    "resolution 50\n"
                                    "test-picture \"Color pattern\"\n"
                                    "br_x 20.0\n"
                                    "br_y 10.0\n"
                                    "read-limit true\n"
                                    "read-limit-size 64\n"
                                    "read-delay true\n"
                                    "read-delay-duration 20000\n";

class SaneTestDevice {
public:
    // Enables the test backend with the colour pattern, for the first use
    // of SANE in the process (which reads the folder once).
    bool Configure()
    {
        const char* options = kColourPattern;
        if (!dir.isValid())
            return false;
        QFile dll(dir.filePath("dll.conf"));
        QFile test(dir.filePath("test.conf"));
        if (!dll.open(QIODevice::WriteOnly) || !test.open(QIODevice::WriteOnly))
            return false;
        dll.write("test\n");
        test.write("number_of_devices 2\n");
        test.write(options);
        dll.close();
        test.close();
        return qputenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit());
    }
    // What scanimage scans from the device, with its extra arguments.
    QImage OutsideScan(const QStringList& extra = {}) const
    {
        QProcess scan;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SANE_CONFIG_DIR", dir.path());
        scan.setProcessEnvironment(environment);
        scan.start("scanimage", QStringList { "-d", "test:0", "--format=pnm" } + extra);
        if (!scan.waitForFinished(60000) || scan.exitCode() != 0)
            return QImage();
        return QImage::fromData(scan.readAllStandardOutput(), "PNM");
    }
    static bool Available()
    {
        return QFile::exists(kSaneTestBackend) && ScannerSupportBuilt()
            && QProcess::execute("scanimage", { "--version" }) == 0;
    }
    QTemporaryDir dir;
};

// One folder for the whole process: SANE keeps what it read first.
inline SaneTestDevice& SharedSaneTestDevice()
{
    static SaneTestDevice device;
    static const bool configured = device.Configure();
    EXPECT_TRUE(configured);
    return device;
}

} // namespace test_support
