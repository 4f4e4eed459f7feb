// The installed entity host and its default.
#include "entities/entity_host.h"

namespace {

const EntityHost g_defaultHost {};
const EntityHost* g_host = &g_defaultHost;

} // namespace

void SetEntityHost(const EntityHost* host)
{
    g_host = host ? host : &g_defaultHost;
}

const EntityHost& GetEntityHost()
{
    return *g_host;
}
