/*
 * Keeps one process-wide pointer to the installed services and answers the static lookups through
 * it. Each lookup reads the pointer anew and falls back when it is null: to the build's values, a
 * null pointer, an invalid QVariant or an empty map. The pointer is neither owned nor locked.
 */
#include "core/AppServices.h"

#include "core/settings/SettingsObject.h"

namespace {
AppServices *g_services = nullptr;

const AppServices::ProfilerFactories &noProfilers()
{
    // Static, so the references that profilers() and profilersInUse() return stay valid after the
    // call.
    static const AppServices::ProfilerFactories none;
    return none;
}
} // namespace

AppServices *AppServices::instance()
{
    return g_services;
}

void AppServices::install(AppServices *services)
{
    g_services = services;
}

QVariant AppServices::setting(const QString &id)
{
    AppServices *services = instance();
    // Null services and null settings take the same way out: an invalid QVariant.
    SettingsObject *settings = services ? services->globalSettings() : nullptr;
    return settings ? settings->value(id) : QVariant();
}

LoginServices AppServices::loginServicesInUse()
{
    const AppServices *services = instance();
    return services ? services->loginServices() : BuildInfo::current().loginServices;
}

PlatformServices AppServices::platformServicesInUse()
{
    const AppServices *services = instance();
    return services ? services->platformServices() : BuildInfo::current().platformServices();
}

QString AppServices::msaClientIdInUse()
{
    const AppServices *services = instance();
    return services ? services->msaClientId() : BuildInfo::current().msaClientId;
}

Meta::Index *AppServices::metaIndexInUse()
{
    AppServices *services = instance();
    return services ? services->metaIndex() : nullptr;
}

const AppServices::ProfilerFactories &AppServices::profilersInUse()
{
    const AppServices *services = instance();
    return services ? services->profilers() : noProfilers();
}

const AppServices::ProfilerFactories &AppServices::profilers() const
{
    return noProfilers();
}

bool AppServices::saveIconImage(const QString &, int, const QString &) const
{
    return false;
}
