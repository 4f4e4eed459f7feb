// Linked into a test program, points the program profile at an empty file in
// a temporary folder for the whole run: documents read the profile when made
// and may write it when destroyed, and tests must never touch the user's.
#include "platform/profile.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TemporaryProfile : public ::testing::Environment {
public:
    void SetUp() override
    {
        SetProfilePath(QString(m_dir.path() + "/tessaly.ini").toUtf8().constData());
    }
    void TearDown() override { SetProfilePath(nullptr); }

private:
    QTemporaryDir m_dir;
};

[[maybe_unused]] ::testing::Environment* const g_profile
    = ::testing::AddGlobalTestEnvironment(new TemporaryProfile);

} // namespace
