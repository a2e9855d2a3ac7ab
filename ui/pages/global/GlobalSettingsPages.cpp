/*
 * Fills the given provider through one addPage call for each page type. The calls run in display
 * order, so a new page belongs at the place where it should appear.
 */
#include "ui/pages/global/GlobalSettingsPages.h"

#include "ui/pages/GenericPageProvider.h"
#include "ui/pages/global/network/APIPage.h"
#include "ui/pages/global/AccountListPage.h"
#include "ui/pages/global/launcher/AppearancePage.h"
#include "ui/pages/global/game/ExternalToolsPage.h"
#include "ui/pages/global/game/JavaPage.h"
#include "ui/pages/global/launcher/LanguagePage.h"
#include "ui/pages/global/launcher/LauncherPage.h"
#include "ui/pages/global/game/MinecraftPage.h"
#include "ui/pages/global/network/ProxyPage.h"

namespace GlobalSettingsPages {

void addTo(GenericPageProvider &provider, Accounts accounts)
{
    provider.addPage<LauncherPage>();
    provider.addPage<LanguagePage>();
    provider.addPage<AppearancePage>();
    provider.addPage<MinecraftPage>();
    provider.addPage<JavaPage>();
    // With the accounts the API page is the seventh added, without them the sixth, so a fixed page
    // number does not fit both.
    if (accounts == Accounts::Included)
        provider.addPage<AccountListPage>();
    provider.addPage<APIPage>();
    provider.addPage<ExternalToolsPage>();
    provider.addPage<ProxyPage>();
}

} // namespace GlobalSettingsPages
