// The dashboard's managed-client flows: Play, the first managed instance, repair, module
// switches and the selectors' channel changes.

#include "ui/dashboard/VeltraneDashboard.h"

#include "client/ClientManager.h"
#include "client/ClientManifestFetchTask.h"
#include "client/VeltraneInstanceCreationTask.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceStaging.h"
#include "ui/mainwindow/MainWindowDialogs.h"
#include "ui/dashboard/VeltraneDashboardHost.h"
#include "ui/shell/VeltraneShellWidget.h"

#include <QComboBox>

#include <algorithm>

namespace {

// Looks the id up in a fixed table and translates the label found, so "fullbright" gives the
// translation of "Fullbright". An id the table does not know comes back unchanged, which leaves
// the status line something to name.
QString veltraneFlowsModuleLabel(const QString &moduleId)
{
    // QT_TRANSLATE_NOOP only marks the labels for translation. The table is built once, while tr()
    // runs on each call and so uses the translator installed at that moment.
    static const QList<QPair<QString, const char *>> labels{{QStringLiteral("optimizers"), QT_TRANSLATE_NOOP("VeltraneDashboard", "FPS Boost")},
                                                            {QStringLiteral("fullbright"), QT_TRANSLATE_NOOP("VeltraneDashboard", "Fullbright")},
                                                            {QStringLiteral("keystrokes"), QT_TRANSLATE_NOOP("VeltraneDashboard", "Keystrokes")},
                                                            {QStringLiteral("discord_rpc"), QT_TRANSLATE_NOOP("VeltraneDashboard", "Discord RPC")}};
    for (const auto &[id, label] : labels) {
        if (id == moduleId)
            return VeltraneDashboard::tr(label);
    }
    return moduleId;
}

} // namespace

bool VeltraneDashboard::isManaged(BaseInstance *instance)
{
    // A null instance counts as unmanaged, so a selection can be passed in unchecked.
    return instance && instance->settingsObject()->value(QStringLiteral("VeltraneManaged")).toBool();
}

bool VeltraneDashboard::clientTaskRunning() const
{
    // runClientTask empties the member before it hands out the result, so this is already false
    // inside a task's done callback.
    return m_clientTask && m_clientTask->isRunning();
}

// The instance must not be null, since it is used at once. Each refusal shows its own box under
// the given title, so a caller that gets null has nothing more to report.
MinecraftInstance *VeltraneDashboard::instanceForChannel(BaseInstance *instance, const QString &title)
{
    // Switching the game and client files under a running game would break it.
    if (instance->isRunning() || clientTaskRunning()) {
        m_services.dialogs->showError(m_services.host->dialogParent(), title,
                                      tr("%1 is running. Close the game before changing its version or channel.")
                                          .arg(instance->instanceName()));
        return nullptr;
    }
    auto *game = qobject_cast<MinecraftInstance *>(instance);
    if (!game)
        m_services.dialogs->showError(m_services.host->dialogParent(), title,
                                      tr("%1 is not a Minecraft instance.").arg(instance->instanceName()));
    return game;
}

bool VeltraneDashboard::convertAfterAsking(const QPointer<BaseInstance> &instance, const Conversion &conversion)
{
    // Ends in false for a refusal, a vanished instance, a started game or a failed channel change.
    // Only the last two show an error; after a plain No the caller just stops.
    QWidget *parent = m_services.host->dialogParent();
    const bool convert = m_services.dialogs->askYesNo(parent, QMessageBox::Question, conversion.title, conversion.text,
                                                      conversion.defaultButton);
    // The question's loop may have let the instance go or started it.
    if (!convert || !instance)
        return false;
    // The running check belongs after the question, because a game can start while the box is
    // open.
    MinecraftInstance *game = instanceForChannel(instance, conversion.failureTitle);
    if (!game)
        return false;
    QString error;
    if (!ClientManager::applyChannel(game, conversion.version, conversion.channelId, &error)) {
        m_services.dialogs->showError(parent, conversion.failureTitle, error);
        return false;
    }
    return true;
}

// The member holds one task, so callers make sure that no other client task runs before they come
// here. The result reaches done as a success flag and a reason, both taken from the finished task.
void VeltraneDashboard::runClientTask(const Task::Ptr &task, const QString &busyText,
                                      std::function<void(bool, QString)> done)
{
    // A timer left over from a module switch would otherwise fire later and clear a message that
    // belongs to this task.
    m_clearBusyTimer.stop();
    m_clientTask = task;
    m_services.shell->setBusy(true, busyText);
    // The handler captures the plain pointer. A shared one, stored in a connection of the task
    // itself, would make the task keep itself alive.
    Task *raw = task.get();
    connect(raw, &Task::finished, this, [this, raw, done = std::move(done)] {
        // Both results are copied before the member is reset, since the reset may drop the last
        // reference and leave raw dangling.
        const bool ok = raw->wasSuccessful();
        const QString reason = raw->failReason();
        // Cleared before done runs, so that done may start the next task: after a manifest fetch,
        // Play goes on to its preparation from in here.
        m_clientTask.reset();
        done(ok, reason);
    });
    // Started last, so that a task ending at once still finds the handler connected and the shell
    // already marked busy.
    task->start();
}

void VeltraneDashboard::withManifest(std::function<void()> then)
{
    // Callers pass themselves as the continuation. Play without a manifest thus runs twice: the
    // first pass starts the fetch and returns, the second finds the manifest and goes on from the
    // top.
    if (!ClientManager::manifestNeedsFetch()) {
        then();
        return;
    }
    runClientTask(makeShared<ClientManifestFetchTask>(), tr("Fetching the Veltrane Client versions…"),
                  [this, then = std::move(then)](bool ok, const QString &reason) {
                      m_services.shell->setBusy(false, ok ? QString() : reason);
                      if (!ok) {
                          m_services.dialogs->showError(m_services.host->dialogParent(), tr("Veltrane Client"),
                                                        reason);
                          return;
                      }
                      // The selectors are filled before the continuation runs, because repair
                      // takes the version and channel for a conversion from them.
                      refreshSelectors();
                      then();
                  });
}

void VeltraneDashboard::playSelectedInstance()
{
    // A second click on Play during a preparation, repair or manifest fetch is dropped without a
    // message.
    if (clientTaskRunning())
        return;
    // Creating the first instance and converting one read the manifest.
    if (ClientManager::manifestNeedsFetch()) {
        // Starting over, instead of resuming below, reads the selection again; the user may have
        // picked another instance during the fetch.
        withManifest([this] { playSelectedInstance(); });
        return;
    }
    // The first instance is created only when nothing is selected. When that fails, the error has
    // already been shown and Play ends here.
    if (!m_services.host->selectedInstance() && !createFirstManagedProfile())
        return;
    // Read again because a newly created instance has just become the selection. The guarded
    // pointer turns null if the instance is deleted during the question or the preparation.
    QPointer<BaseInstance> instance = m_services.host->selectedInstance();
    if (!instance || instance->isRunning())
        return;
    // The version named in the question is the product's; the channel applied is the manifest's default.
    if (!isManaged(instance) &&
        !convertAfterAsking(instance, {tr("Install Veltrane Client into this profile?"),
                                       tr("The selected Minecraft profile is not a Veltrane Client profile. Launching "
                                          "it unchanged will not enable Right Shift or C.\n\nConvert this profile to "
                                          "Veltrane Client 1.21.11 with Fabric and install the in-game mod? This "
                                          "changes the profile's Minecraft and loader versions."),
                                       QMessageBox::No, tr("Veltrane Client setup failed"), QString(), QString()}))
        return;
    // The launch waits for the preparation to succeed. The instance is tested once more in the
    // callback, since it may have been removed while the task ran.
    runClientTask(ClientManager::ensureManaged(instance), tr("Preparing Veltrane Client…"),
                  [this, instance](bool ok, const QString &reason) {
                      m_services.shell->setBusy(false, ok ? QString() : reason);
                      if (!ok) {
                          m_services.dialogs->showError(m_services.host->dialogParent(), tr("Veltrane Client"),
                                                        reason);
                          return;
                      }
                      if (instance)
                          m_services.host->launchInstance(instance);
                  });
}

void VeltraneDashboard::playRecentInstance(const QString &id)
{
    m_services.host->selectInstance(id);
    const BaseInstance *selected = m_services.host->selectedInstance();
    if (selected && selected->id() == id)
        playSelectedInstance();
}

// Builds the instance through a staging task under a progress dialog, then selects it by the id
// the instance list announced. False covers both an empty channel list and a creation that failed
// or was cancelled.
bool VeltraneDashboard::createFirstManagedProfile()
{
    QString error;
    const QList<ClientChannelInfo> channels = ClientManager::listChannels(&error);
    if (channels.isEmpty()) {
        m_services.dialogs->showError(m_services.host->dialogParent(), tr("Veltrane Client"),
                                      error.isEmpty() ? tr("No Veltrane Client versions are available.") : error);
        return false;
    }
    // When the default id matches no listed channel, the first one is used; the check for an empty
    // list above guarantees that it exists.
    const QString defaultId = ClientManager::defaultChannelId();
    const auto chosen = std::find_if(channels.cbegin(), channels.cend(),
                                     [&defaultId](const ClientChannelInfo &channel) { return channel.id == defaultId; });
    const ClientChannelInfo &channel = chosen != channels.cend() ? *chosen : channels.first();

    auto task = makeShared<VeltraneInstanceCreationTask>(channel.minecraft, channel.fabricLoader, channel.id);
    task->setModifiedName(tr("Veltrane Client"));
    task->setGroupName(tr("Veltrane"));
    task->setIconKey(QStringLiteral("default"));
    auto staging = makeShared<InstanceStaging>(m_services.instances, task, m_services.settings);
    // The commit names the folder it made; an older instance of the same name is not this one.
    QString committedId;
    // The handler writes to a local variable by reference, so it must be disconnected before this
    // method returns. It can be, because runTaskWithDialog comes back only after the task has
    // ended.
    const QMetaObject::Connection committed = connect(m_services.instances, &InstanceList::instanceSelectRequest,
                                                      this, [&committedId](const QString &id) { committedId = id; });
    m_services.host->runTaskWithDialog(staging.get());
    disconnect(committed);
    // Success alone is not enough: without an announced id there is nothing certain to select.
    const bool created = staging->wasSuccessful() && !committedId.isEmpty();
    if (created) {
        // The list is reloaded before the selection, so that the new id can be found in it.
        m_services.instances->reloadInstances();
        m_services.host->selectInstance(committedId);
        refreshDashboard();
    }
    return created;
}

void VeltraneDashboard::repairVeltraneClient()
{
    // Follows the same steps as Play: no second task, then the manifest, then the selection, then
    // a conversion if needed. It creates no instance, though, and ends in a status message instead
    // of a launch.
    if (clientTaskRunning())
        return;
    if (ClientManager::manifestNeedsFetch()) {
        withManifest([this] { repairVeltraneClient(); });
        return;
    }
    QWidget *parent = m_services.host->dialogParent();
    QPointer<BaseInstance> instance = m_services.host->selectedInstance();
    if (!instance) {
        m_services.dialogs->showMessage(parent, QMessageBox::Information, tr("Veltrane Client"),
                                        tr("Select or create a Veltrane instance first."),
                                        MainWindowDialogs::Blocking::Yes);
        return;
    }
    // The selectors are read before the question: what they show now is what the user agrees to.
    if (!isManaged(instance) &&
        !convertAfterAsking(
            instance, {tr("Manage with Veltrane Client"),
                       tr("Make this instance a Veltrane-managed instance and install the Veltrane client into it?"),
                       QMessageBox::NoButton, tr("Veltrane Client"),
                       m_services.shell->profileCombo->currentData(Qt::UserRole).toString(),
                       m_services.shell->channelCombo->currentData(Qt::UserRole).toString()}))
        return;
    runClientTask(ClientManager::syncClientFiles(instance, true), tr("Checking Veltrane Client files…"),
                  [this, instance](bool ok, QString reason) {
                      // The modules are written only after the files were synced. The reason is
                      // taken by value so that writeModules can put its own error there, and an
                      // instance that has gone meanwhile turns success into failure.
                      if (ok && (!instance || !ClientManager::writeModules(instance, &reason)))
                          ok = false;
                      m_services.shell->setBusy(false, ok ? tr("Veltrane Client is ready.") : reason);
                      if (!ok)
                          m_services.dialogs->showError(m_services.host->dialogParent(),
                                                        tr("Veltrane Client repair failed"), reason);
                      // Refreshed after a failure too, since a conversion may already have changed
                      // the instance.
                      refreshDashboard();
                  });
}

void VeltraneDashboard::onModulePreferenceChanged(const QString &moduleId, bool enabled)
{
    // A null target stands for the launcher-wide default. With an unmanaged instance selected,
    // switching on "fullbright" reports "Fullbright enabled as the Veltrane default."
    BaseInstance *selected = m_services.host->selectedInstance();
    BaseInstance *target = isManaged(selected) ? selected : nullptr;
    QString error;
    if (!ClientManager::setModulePreference(target, moduleId, enabled, &error)) {
        m_services.dialogs->showMessage(m_services.host->dialogParent(), QMessageBox::Warning, tr("Veltrane Modules"),
                                        error, MainWindowDialogs::Blocking::Yes);
        // The switch was already moved by the click; after a refused change the refresh gives the
        // shell the state again.
        refreshDashboard();
        return;
    }
    // A running preparation owns the status line and keeps Play disabled.
    if (clientTaskRunning())
        return;
    const QString state = enabled ? tr("enabled") : tr("disabled");
    const QString label = veltraneFlowsModuleLabel(moduleId);
    // False with a text shows the message without the busy state; the timer started below limits
    // how long it stays.
    m_services.shell->setBusy(false, target ? tr("%1 %2 for this Veltrane profile.").arg(label, state)
                                            : tr("%1 %2 as the Veltrane default.").arg(label, state));
    m_clearBusyTimer.start();
}

void VeltraneDashboard::clearShellBusy()
{
    // A task may have started since the message was shown, and its busy state must survive.
    if (!clientTaskRunning())
        m_services.shell->setBusy(false, QString());
}

void VeltraneDashboard::onSelectorChanged(const QString &version, const QString &channelId)
{
    QPointer<BaseInstance> instance = m_services.host->selectedInstance();
    if (!instance)
        return;
    QWidget *parent = m_services.host->dialogParent();
    if (instance->isRunning() || clientTaskRunning()) {
        // Called only for its error box: the condition just tested is the one it refuses, so it
        // returns null here. The refresh then resets the selectors, which already show the
        // rejected choice.
        instanceForChannel(instance, tr("Veltrane Client"));
        refreshDashboard();
        return;
    }
    if (ClientManager::manifestNeedsFetch()) {
        // The choice is captured by value, because the selectors are refilled after the fetch and
        // may no longer show it.
        withManifest([this, version, channelId] { onSelectorChanged(version, channelId); });
        return;
    }
    // One arg call with three values fills the text in a single pass, so an instance named "Pack
    // %2" keeps its "%2" instead of receiving the version.
    const bool confirmed = m_services.dialogs->askQuestion(
        parent, tr("Veltrane Client"),
        tr("Switch %1 to Minecraft %2 on the %3 channel? The managed client files of the instance will be replaced.")
            .arg(instance->instanceName(), version, channelId));
    if (confirmed && instance) {
        // Checks again for a running game or task, as either may have started while the question
        // was open.
        if (MinecraftInstance *game = instanceForChannel(instance, tr("Veltrane Client"))) {
            QString error;
            if (!ClientManager::applyChannel(game, version, channelId, &error))
                m_services.dialogs->showError(parent, tr("Veltrane Client"), error);
        }
    }
    // Reached after a yes, a no and a failure alike, so that the selectors end up showing what the
    // instance really uses.
    refreshDashboard();
}
