#include "core/AppServices.h"

namespace {
AppServices *g_services = nullptr;
}

AppServices *AppServices::instance()
{
    return g_services;
}

void AppServices::install(AppServices *services)
{
    g_services = services;
}
