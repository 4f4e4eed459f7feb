// Compares a picture with its expected one, tests/data/<name>.png (name as
// "view/solid_box"), both as 32-bit RGB. When they differ the actual picture
// is written beside it as <name>.actual.png, to look at or to take over.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <string>

namespace test_support {

inline bool MatchesExpectedPicture(const QImage& actual, const std::string& name)
{
    const QString base = QString(TESSALY_TEST_DATA) + "/" + QString::fromStdString(name);
    const QImage expected = QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
    const QImage shown = actual.convertToFormat(QImage::Format_RGB32);
    if (!expected.isNull() && expected == shown)
        return true;
    shown.save(base + ".actual.png");
    return false;
}

inline void ExpectPicture(const QImage& actual, const std::string& name)
{
    if (!MatchesExpectedPicture(actual, name))
        ADD_FAILURE() << name << " differs from its expected picture; see " << name
                      << ".actual.png";
}

} // namespace test_support
