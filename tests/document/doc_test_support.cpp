// The document tests' profile and drawing helpers.
#include "doc_test_support.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/profile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Documents read the profile when made and may write it when destroyed: the
// tests use an empty one of their own, never the user's.
class ProfileEnvironment : public ::testing::Environment {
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
    = ::testing::AddGlobalTestEnvironment(new ProfileEnvironment);

} // namespace

int AddLine(CKrdDoc& doc, std::vector<CPoint3D> points)
{
    const int id = doc.GetNextEntityID();
    doc.AddEntity(1, points.data(), int(points.size()), "");
    return id;
}

std::vector<int> WalkIds(CKrdDoc& doc, int flags, bool backward)
{
    std::vector<int> ids;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, flags, nullptr, backward ? TRUE : FALSE);
    while (CEntity* entity = doc.NextWalkEntity())
        ids.push_back(entity->GetID());
    doc.EndEntityWalk(nullptr);
    return ids;
}
