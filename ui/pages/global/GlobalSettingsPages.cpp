#include "ui/pages/global/GlobalSettingsPages.h"

#include "ui/pages/GenericPageProvider.h"
#include "ui/pages/global/APIPage.h"
#include "ui/pages/global/AccountListPage.h"
#include "ui/pages/global/AppearancePage.h"
#include "ui/pages/global/ExternalToolsPage.h"
#include "ui/pages/global/JavaPage.h"
#include "ui/pages/global/LanguagePage.h"
#include "ui/pages/global/LauncherPage.h"
#include "ui/pages/global/MinecraftPage.h"
#include "ui/pages/global/ProxyPage.h"

namespace GlobalSettingsPages {

void addTo(GenericPageProvider &provider, Accounts accounts)
{
    provider.addPage<LauncherPage>();
    provider.addPage<LanguagePage>();
    provider.addPage<AppearancePage>();
    provider.addPage<MinecraftPage>();
    provider.addPage<JavaPage>();
    if (accounts == Accounts::Included)
        provider.addPage<AccountListPage>();
    provider.addPage<APIPage>();
    provider.addPage<ExternalToolsPage>();
    provider.addPage<ProxyPage>();
}

} // namespace GlobalSettingsPages
