/*
 * Offers the core mods page only where the Forge component is present and the game was released
 * before a fixed time. shouldDisplay() needs the game component to be loaded, so the constructor
 * reloads the components offline when it is not. If a resolution is still running, its end
 * refreshes the page container, so that the question can be asked again.
 */
#include "ui/pages/instance/resources/CoreModFolderPage.h"

#include "minecraft/profile/ComponentUpdateTask.h"
#include "minecraft/profile/PackProfile.h"
#include "ui/pages/BasePageContainer.h"

#include <QDateTime>
#include <QDebug>

namespace {

const QString forgeUid = QStringLiteral("net.minecraftforge");
const QString gameUid = QStringLiteral("net.minecraft");

} // namespace

CoreModFolderPage::CoreModFolderPage(BaseInstance *instance, ModFolderModel *model, QWidget *parent)
    : ModFolderPage(instance, model, parent)
{
    PackProfile *profile = packProfile();
    if (!profile || !profile->findComponent(forgeUid))
        return;
    const Component::Ptr game = profile->findComponent(gameUid);
    if (!game)
        return;
    if (!game->isLoaded()) {
        if (const auto reloaded = profile->reloadComponents(Meta::NetworkMode::Offline); !reloaded)
            qWarning() << "Failed to reload components:" << reloaded.error();
    }
    // Only a resolution still running can change the answer: a finished one is never run again.
    const auto resolve = profile->currentUpdateTask();
    if (!resolve || !resolve->isRunning())
        return;
    connect(resolve.get(), &Task::finished, this, [this] {
        if (container)
            container->refreshContainer();
    });
}

bool CoreModFolderPage::shouldDisplay() const
{
    PackProfile *profile = packProfile();
    if (!profile || !profile->findComponent(forgeUid))
        return false;
    const Component::Ptr game = profile->findComponent(gameUid);
    // A game that is not loaded yet hides the page for now; the refresh set up in the constructor
    // can bring it back.
    if (!game || !game->isLoaded())
        return false;
    // Forge moved core mods into the mods folder with the game version released after this.
    static const QDateTime lastWithCoreMods = QDateTime::fromString(QStringLiteral("2013-06-25T15:08:56+02:00"), Qt::ISODate);
    // The comparison is strict: a game released exactly at the limit does not get the page.
    return game->releaseDateTime() < lastWithCoreMods;
}
