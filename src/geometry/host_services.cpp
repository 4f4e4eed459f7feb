// The installed geometry host and its default.
#include "geometry/host_services.h"

namespace {

const GeometryHost g_defaultHost {};
const GeometryHost* g_host = &g_defaultHost;

} // namespace

void SetGeometryHost(const GeometryHost* host)
{
    g_host = host ? host : &g_defaultHost;
}

const GeometryHost& GetGeometryHost()
{
    return *g_host;
}
