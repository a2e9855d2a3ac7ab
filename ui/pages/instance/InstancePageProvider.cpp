/*
 * Builds the pages of one instance's window and the window's title. The instance is held by a
 * guarded pointer, so both methods cope with one that has been deleted meanwhile: getPages then
 * returns an empty list and dialogTitle leaves the name out.
 */
#include "ui/pages/instance/InstancePageProvider.h"

#include "core/files/FileSystem.h"
#include "minecraft/MinecraftInstance.h"
#include "ui/pages/instance/resources/CoreModFolderPage.h"
#include "ui/pages/instance/resources/GlobalDataPackPage.h"
#include "ui/pages/instance/InstanceSettingsPage.h"
#include "ui/pages/instance/logs/LogPage.h"
#include "ui/pages/instance/managed/ManagedPackPage.h"
#include "ui/pages/instance/resources/ModFolderPage.h"
#include "ui/pages/instance/resources/NilModFolderPage.h"
#include "ui/pages/instance/NotesPage.h"
#include "ui/pages/instance/logs/OtherLogsPage.h"
#include "ui/pages/instance/resources/ResourcePackPage.h"
#include "ui/pages/instance/ScreenshotsPage.h"
#include "ui/pages/instance/ServersPage.h"
#include "ui/pages/instance/resources/ShaderPackPage.h"
#include "ui/pages/instance/resources/TexturePackPage.h"
#include "ui/pages/instance/VersionPage.h"
#include "ui/pages/instance/WorldListPage.h"

InstancePageProvider::InstancePageProvider(BaseInstance *instance) : m_instance(instance) {}

// Every call makes a new set of pages and keeps no pointer to them, so the caller has to take them
// over. The order of the appends is the order of the returned list. Pages that do not suit the
// instance are added too, as several decide for themselves whether they are listed.
QList<BasePage *> InstancePageProvider::getPages()
{
    BaseInstance *instance = m_instance;
    if (!instance)
        return {};
    // Only a game instance has resource folders; the pages of another type get none.
    auto *game = qobject_cast<MinecraftInstance *>(instance);
    QList<BasePage *> pages;
    pages.append(new LogPage(instance));
    pages.append(new VersionPage(instance));
    pages.append(ManagedPackPage::create(instance));
    auto *mods = new ModFolderPage(instance, game ? game->modsModel() : nullptr);
    // The text is handed over with its %1 still unfilled.
    mods->pickerFilter = QStringLiteral("%1 (*.zip *.jar *.litemod *.nilmod)");
    pages.append(mods);
    pages.append(new CoreModFolderPage(instance, game ? game->coreModsModel() : nullptr));
    pages.append(new NilModFolderPage(instance, game ? game->nilModsModel() : nullptr));
    pages.append(new ResourcePackPage(instance, game ? game->resourcePacksModel() : nullptr));
    pages.append(new GlobalDataPackPage(instance));
    pages.append(new TexturePackPage(instance, game ? game->texturePacksModel() : nullptr));
    pages.append(new ShaderPackPage(instance, game ? game->shaderPacksModel() : nullptr));
    pages.append(new NotesPage(instance));
    pages.append(new WorldListPage(instance, game ? game->worldsModel() : nullptr));
    pages.append(new ServersPage(instance));
    // This page gets a path instead of the instance, so it does not follow a later change of the
    // game folder.
    pages.append(new ScreenshotsPage(FS::joinPaths(instance->gameFolder(), QStringLiteral("screenshots"))));
    pages.append(new InstanceSettingsPage(instance));
    pages.append(
        new OtherLogsPage(QStringLiteral("logs"), tr("Other Logs"), QStringLiteral("Other-Logs"), instance));
    return pages;
}

QString InstancePageProvider::dialogTitle()
{
    // Without an instance the title reads "Edit Instance ()".
    return tr("Edit Instance (%1)").arg(m_instance ? m_instance->instanceName() : QString());
}
