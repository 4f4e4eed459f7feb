#include "dim_test_support.h"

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

} // namespace dim_test
