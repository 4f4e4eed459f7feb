/*
 * Prepares the drawing, view and settings a dimension test starts from, and reads back the
 * entities it made. The constructor ties the view to the document and loads once; Load writes the
 * files first and then loads again, so the new texts take effect.
 */
#include "dim_test_support.h"

#include "entities/draw_entity.h"

#include <algorithm>

#include "../support/qt_environment.h"

namespace dim_test {

namespace {
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();
} // namespace

DimTest::DimTest()
{
    view.document = &doc;
    app->LoadSettings();
}

void DimTest::Load(const std::string& defaults, const std::string& profile)
{
    if (!defaults.empty())
        WriteDefaults(defaults);
    if (!profile.empty())
        WriteProfile(profile);
    app->LoadSettings();
}

std::vector<int> DimTest::TypesFrom(int first) const
{
    std::vector<int> types;
    // Ids without an entity are skipped, so the result may be shorter than the id range.
    for (int id = first; id < doc.GetNextEntityID(); ++id)
        if (CEntity* e = doc.GetEntity(id))
            types.push_back(e->GetTypeCode());
    return types;
}

std::vector<CPoint3D> DimTest::PointsOf(int id)
{
    // A negative count is raised to 0, since converted to size_t it would ask for a huge vector.
    // The buffer must have its size before GetEntityData fills it.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(doc.GetEntityPointCount(id), 0)));
    CDrawEntity record(&doc);
    doc.GetEntityData(id, &record, points.data(), nullptr, nullptr);
    return points;
}

} // namespace dim_test
