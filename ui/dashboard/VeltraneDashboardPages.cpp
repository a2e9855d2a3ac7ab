// The pages the dashboard shows in the shell's embedded page: the selected instance's pages and
// the global accounts and settings pages, in the launcher's page framework.

#include "ui/dashboard/VeltraneDashboard.h"

#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/BaseInstance.h"
#include "ui/dashboard/VeltraneDashboardHost.h"
#include "ui/pages/GenericPageProvider.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/global/AccountListPage.h"
#include "ui/pages/global/GlobalSettingsPages.h"
#include "ui/pages/instance/InstanceSettingsPage.h"
#include "ui/pages/instance/resources/ModFolderPage.h"
#include "ui/pages/instance/resources/ResourcePackPage.h"
#include "ui/pages/instance/ServersPage.h"
#include "ui/shell/VeltraneShellWidget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Empties the embedded page and titles it; false when the shown pages kept their edits.
bool veltranePagesStart(VeltraneShellWidget *shell, const QString &title, const QString &subtitle)
{
    // Tried before the labels change: if the old pages stay, their title has to stay as well.
    if (!shell->clearEmbeddedPage())
        return false;
    shell->embeddedTitleLabel->setText(title);
    shell->embeddedSubtitleLabel->setText(subtitle);
    return true;
}

// The provider is a local variable of the calling method, so the address given to the container is
// valid only until that method returns.
void veltranePagesShow(VeltraneShellWidget *shell, GenericPageProvider &provider, const QString &firstPage,
                       bool compact, int page)
{
    auto *container = new PageContainer(&provider, firstPage, shell);
    if (compact)
        container->useCompactLayout();
    else
        container->markSidePanel(true);
    // The container is in the layout before the shell turns to the page, so the page never appears
    // empty.
    shell->embeddedBodyLayout->addWidget(container, 1);
    shell->setPage(page);
}

} // namespace

// The page id does two jobs: it picks the creator added to the provider and names the page the
// container opens first. An id outside the four known ones leaves the provider without a page.
void VeltraneDashboard::showInstancePageInShell(int page, const QString &title, const QString &subtitle,
                                                const QString &pageId)
{
    VeltraneShellWidget *shell = m_services.shell;
    if (!veltranePagesStart(shell, title, subtitle))
        return;
    BaseInstance *instance = m_services.host->selectedInstance();
    if (!instance) {
        // Without a selection a hint takes the container's place, and the shell still turns to the
        // page so that the click has a visible effect.
        auto *hint = new QLabel(tr("Select or create a Minecraft instance to use this page."), shell);
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        // A dynamic property, which style sheet rules can match on.
        hint->setProperty("muted", true);
        hint->setMinimumHeight(180);
        shell->embeddedBodyLayout->addWidget(hint, 1);
        shell->setPage(page);
        return;
    }
    // Null for an instance of another kind. The mod and resource pack pages then get a null model,
    // while the other two need only the instance.
    auto *game = qobject_cast<MinecraftInstance *>(instance);
    GenericPageProvider provider(title);
    if (pageId == QLatin1String("mods")) {
        // The creators capture plain pointers by value and do not keep the instance alive.
        provider.addPageCreator([instance, game] {
            auto *mods = new ModFolderPage(instance, game ? game->modsModel() : nullptr);
            // The "%1" is not filled in here; it stays in the filter text as a placeholder.
            mods->pickerFilter = tr("%1 (*.zip *.jar *.litemod *.nilmod)");
            return static_cast<BasePage *>(mods);
        });
    } else if (pageId == QLatin1String("resourcepacks")) {
        provider.addPageCreator([instance, game] {
            return static_cast<BasePage *>(new ResourcePackPage(instance, game ? game->resourcePacksModel() : nullptr));
        });
    } else if (pageId == QLatin1String("servers")) {
        provider.addPageCreator([instance] { return static_cast<BasePage *>(new ServersPage(instance)); });
    } else if (pageId == QLatin1String("instance-settings")) {
        provider.addPageCreator([instance] { return static_cast<BasePage *>(new InstanceSettingsPage(instance)); });
    }
    veltranePagesShow(shell, provider, pageId, true, page);
}

void VeltraneDashboard::showAccountsPageInShell()
{
    VeltraneShellWidget *shell = m_services.shell;
    // When the pages shown now refuse to go, the method ends before setPage, so the user stays
    // where the unsaved edits are.
    if (!veltranePagesStart(shell, tr("Profiles"), tr("Manage Microsoft accounts used by Veltrane Client.")))
        return;
    GenericPageProvider provider(tr("Profiles"));
    provider.addPage<AccountListPage>();
    // The id must match that of the page added above for it to be the one opened.
    veltranePagesShow(shell, provider, QStringLiteral("accounts"), true, VeltraneShellWidget::Profiles);
}

void VeltraneDashboard::showSettingsPageInShell()
{
    VeltraneShellWidget *shell = m_services.shell;
    if (!veltranePagesStart(shell, tr("Settings"), tr("Launcher, Minecraft, Java and appearance settings.")))
        return;
    GenericPageProvider provider(tr("Settings"));
    // The accounts are left out because showAccountsPageInShell gives them a page of their own.
    GlobalSettingsPages::addTo(provider, GlobalSettingsPages::Accounts::LeftOut);
    // The one caller that passes false for compact, so its container gets the side panel mark
    // instead of the compact layout.
    veltranePagesShow(shell, provider, QStringLiteral("launcher-settings"), false, VeltraneShellWidget::Settings);
}
