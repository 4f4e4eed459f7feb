// The defaults of the view services and their installation.
#include "entities/view_services.h"

namespace {

const ViewServices g_defaultServices {};
// Starts at the defaults and returns to them when null is installed, so GetViewServices can
// dereference it without a test, even before anything has been installed.
const ViewServices* g_services = &g_defaultServices;

} // namespace

CViewPort* ViewServices::ApplyViewState(CKrdDoc&, int, const CViewState&) const
{
    return nullptr;
}

CRect ViewServices::GetMdiClientRect() const
{
    return CRect(0, 0, 1024, 768);
}

void SetViewServices(const ViewServices* services)
{
    g_services = services ? services : &g_defaultServices;
}

const ViewServices& GetViewServices()
{
    return *g_services;
}
