/*
 * Keeps a plain pointer to the installed host, which must be removed before it dies.
 */
#include "ui/pages/global/SettingsPagesHost.h"

namespace {
SettingsPagesHost *g_host = nullptr;
} // namespace

SettingsPagesHost &SettingsPagesHost::current()
{
    static SettingsPagesHost none;
    return g_host ? *g_host : none;
}

void SettingsPagesHost::install(SettingsPagesHost *host)
{
    g_host = host;
}
