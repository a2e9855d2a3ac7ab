/*
 * Keeps the component list of an instance, reads it from disk, writes it back after a delay and
 * runs one resolution over it at a time. m_components holds the order and m_componentIndex finds a
 * component by uid, so the two have to change together. A change passes through scheduleSave and
 * requestSave, which mark the list dirty and start the timer; the timer or flushPendingSave then
 * writes it. While a resolution runs, writing is put off, and settleResolution decides at its end
 * whether a save is still due. The launch profile is built on demand and cached until it is
 * invalidated.
 */
#include "minecraft/profile/PackProfile.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/settings/Setting.h"
#include "meta/Index.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/ComponentUpdateTask.h"
#include "minecraft/profile/LoaderFlags.h"
#include "minecraft/profile/PackProfileFile.h"
#include "minecraft/profile/ProfileLogging.h"

#include <QDebug>

PackProfile::PackProfile(MinecraftInstance *instance)
    : m_instance(instance), m_interactionDisabled(instance->isRunning())
{
    // A single-shot timer that is restarted by each request turns a burst of edits into one write.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(defaultSaveDelayMs);
    connect(instance, &BaseInstance::runningStatusChanged, this, &PackProfile::disableInteraction);
    connect(&m_saveTimer, &QTimer::timeout, this, &PackProfile::saveTimerFired);
}

// The game row's " (auto-update)" mark follows the setting once the row was read. Watching it
// from the start would register the settings of every instance the list loads.
void PackProfile::watchAutoUpdate()
{
    if (m_watchingAutoUpdate)
        return;
    // Set before the lookup, so the setting is searched for once at most, even when it is not
    // found.
    m_watchingAutoUpdate = true;
    const auto setting =
        m_instance->settingsObject()->findSetting(QStringLiteral("UseLatestMinecraftVersion"));
    if (!setting)
        return;
    connect(setting.get(), &Setting::SettingChanged, this, [this] {
        // The row is looked up when the signal arrives, since the component may have moved or been
        // replaced after the connection was made.
        if (const int row = rowOf(findComponent(gameUid).get()); row >= 0)
            emit dataChanged(index(row, NameColumn), index(row, VersionColumn));
    });
}

PackProfile::~PackProfile()
{
    // The task goes first: while one is running, flushPendingSave would only defer the write, and
    // no timer will fire after destruction. Dropping it can also request a save, which the flush
    // then carries out.
    if (m_updateTask)
        dropUpdateTask();
    flushPendingSave();
}

QString PackProfile::profilePath() const
{
    return FS::joinPaths(m_instance->instanceRoot(), QStringLiteral("zlr-pack.json"));
}

QString PackProfile::patchesFolder() const
{
    return FS::joinPaths(m_instance->instanceRoot(), QStringLiteral("patches"));
}

QString PackProfile::logPrefix() const
{
    return m_instance->instanceName() + QStringLiteral(" |");
}

// Loading and saving

Expected<void> PackProfile::load()
{
    // Reads into a local list first, so a failed read leaves the components in memory as they
    // were.
    const QString path = profilePath();
    auto components = PackProfileFile::loadPackProfile(this, path);
    if (!components) {
        qCCritical(instanceProfileC).noquote() << logPrefix() << "Failed to load the component config";
        // What could not be read stays on disk as it is until a read succeeds.
        m_fileUnreadable = FS::entryExists(path);
        return Unexpected(components.error());
    }
    beginResetModel();
    // Others may still hold the old components through their shared pointers, and their signals
    // must no longer reach this list.
    for (const Component::Ptr &component : std::as_const(m_components))
        disconnect(component.get(), nullptr, this, nullptr);
    m_components.clear();
    m_componentIndex.clear();
    for (const Component::Ptr &component : std::as_const(*components)) {
        // The first entry of a uid wins. A second one would sit in the list while the index could
        // lead to only one of them.
        if (m_componentIndex.contains(component->uid())) {
            qCWarning(instanceProfileC).noquote() << logPrefix() << "Ignoring duplicate component entry"
                                                  << component->uid();
            continue;
        }
        connectComponent(component);
        m_components.append(component);
        m_componentIndex.insert(component->uid(), component);
    }
    endResetModel();
    m_loaded = true;
    m_fileUnreadable = false;
    return {};
}

void PackProfile::markBuiltFromScratch()
{
    // Nothing was read, but requestSave refuses to work on a list that is not loaded. The dirty
    // mark lets flushPendingSave write the new list even if no edit follows; the timer is not
    // started here.
    m_loaded = true;
    m_dirty = true;
}

void PackProfile::setSaveDelay(int milliseconds)
{
    m_saveTimer.setInterval(milliseconds);
}

void PackProfile::scheduleSave()
{
    // Edits made by the resolution itself are only noted, and settleResolution requests their save
    // if it succeeds.
    if (m_resolutionEdits > 0) {
        m_resolutionChanged = true;
        return;
    }
    requestSave();
}

void PackProfile::requestSave()
{
    if (!m_loaded) {
        qCDebug(instanceProfileC).noquote() << logPrefix()
                                            << "Component list should never save if it didn't successfully load";
        return;
    }
    if (m_fileUnreadable) {
        qCWarning(instanceProfileC).noquote() << logPrefix() << "Not saving the component list:" << profilePath()
                                              << "could not be read and is kept as it is";
        return;
    }
    if (!m_dirty) {
        m_dirty = true;
        qCDebug(instanceProfileC).noquote() << logPrefix() << "Component list save is scheduled";
    }
    // Restarted even when a save is already pending. With a delay of 1000 ms, edits at 0 and 600
    // ms lead to one write at 1600 ms.
    m_saveTimer.start();
}

void PackProfile::saveTimerFired()
{
    // A resolution's half-done changes are never written; the save waits for its end.
    if (isResolving()) {
        m_saveDeferred = true;
        return;
    }
    save_internal();
}

bool PackProfile::save_internal()
{
    qCDebug(instanceProfileC).noquote() << logPrefix() << "Component list save performed now";
    // Checked here as well as in requestSave, because flushPendingSave can arrive with a dirty
    // mark set before the read failed.
    if (m_fileUnreadable) {
        qCWarning(instanceProfileC).noquote() << logPrefix() << "Not saving the component list:" << profilePath()
                                              << "could not be read and is kept as it is";
        return false;
    }
    if (!PackProfileFile::savePackProfile(profilePath(), m_components))
        return false;
    // Cleared only after a successful write, so after a failed one the next flush tries again.
    m_dirty = false;
    return true;
}

// True means that nothing is left to write. During a resolution the save is deferred and the
// result is false, so a caller cannot rely on the file being current.
bool PackProfile::flushPendingSave()
{
    if (!m_dirty)
        return true;
    if (isResolving()) {
        m_saveDeferred = true;
        return false;
    }
    if (!save_internal())
        return false;
    m_saveTimer.stop();
    return true;
}

void PackProfile::invalidateLaunchProfile()
{
    // Drops only this reference; whoever already holds the profile keeps the old one.
    m_profileCache.reset();
}

// Resolution

bool PackProfile::isResolving() const
{
    return m_updateTask && m_updateTask->isRunning();
}

// A running resolution in the same mode is left to finish, and the call succeeds without reading
// the file again. A task in another mode is dropped first.
Expected<void> PackProfile::reloadComponents(Meta::NetworkMode mode)
{
    if (m_updateTask) {
        if (m_updateTask->netMode() == mode && m_updateTask->isRunning())
            return {};
        dropUpdateTask();
    }
    // Pending edits have to reach the disk before load replaces the list with what the file holds.
    flushPendingSave();
    invalidateLaunchProfile();
    if (auto loaded = load(); !loaded)
        return loaded;
    startResolve(mode);
    return {};
}

void PackProfile::startResolve(Meta::NetworkMode mode)
{
    // Two resolutions must never change one list at the same time.
    if (m_updateTask)
        dropUpdateTask();
    m_updateTask = makeShared<ComponentUpdateTask>(this, mode);
    ComponentUpdateTask *task = m_updateTask.get();
    // Connected before start, so that a task ending inside that call is handled too.
    connect(task, &Task::succeeded, this, &PackProfile::updateSucceeded);
    connect(task, &Task::failed, this, &PackProfile::updateFailed);
    connect(task, &Task::aborted, this, [this] { updateFailed(tr("Aborted")); });
    task->start();
}

// The member is emptied before the abort, so isResolving is already false for anything the abort
// sets off. The signals are cut first as well, otherwise the abort would reach updateFailed and
// settle the same resolution twice.
void PackProfile::dropUpdateTask()
{
    const shared_qobject_ptr<ComponentUpdateTask> task = std::move(m_updateTask);
    m_updateTask.reset();
    disconnect(task.get(), nullptr, this, nullptr);
    task->abort();
    settleResolution(false);
}

void PackProfile::settleResolution(bool succeeded)
{
    // Both flags are read and cleared together, so the next resolution starts without leftovers.
    // Changes of a failed resolution do not cause a save by themselves, but a save deferred while
    // it ran is requested either way.
    const bool changed = std::exchange(m_resolutionChanged, false);
    const bool deferred = std::exchange(m_saveDeferred, false);
    // The resolution may end inside its own edits; what it leaves is saved all the same.
    if ((succeeded && changed) || deferred)
        requestSave();
}

void PackProfile::updateSucceeded()
{
    qCDebug(instanceProfileC).noquote() << logPrefix() << "Component list update/resolve task succeeded";
    m_updateTask.reset();
    invalidateLaunchProfile();
    settleResolution(true);
}

void PackProfile::updateFailed(const QString &reason)
{
    qCDebug(instanceProfileC).noquote() << logPrefix() << "Component list update/resolve task failed. Reason:"
                                        << reason;
    m_updateTask.reset();
    // Dropped after a failure too, since the resolution may have altered components or their
    // problems before it failed.
    invalidateLaunchProfile();
    settleResolution(false);
}

// Queries

std::shared_ptr<LaunchProfile> PackProfile::launchProfile() const
{
    if (m_profileCache)
        return m_profileCache;
    auto profile = std::make_shared<LaunchProfile>();
    const LaunchPlatform &platform = m_instance->launchPlatform();
    for (const Component::Ptr &component : m_components) {
        const bool broken = component->problemSeverity() == ProblemSeverity::Error;
        qCDebug(instanceProfileC).noquote() << logPrefix() << "Applying" << component->uid()
                                            << (broken ? "ERROR" : "GOOD");
        if (!component->isEnabled())
            continue;
        if (const VersionFile::Ptr file = component->versionFile())
            file->applyToProfile(*profile, platform);
        else
            profile->applyProblemSeverity(component->problemSeverity());
    }
    m_profileCache = profile;
    return profile;
}

Component::Ptr PackProfile::componentAt(int row) const
{
    return row >= 0 && row < m_components.size() ? m_components.at(row) : Component::Ptr();
}

Component::Ptr PackProfile::findComponent(const QString &uid) const
{
    return m_componentIndex.value(uid);
}

QString PackProfile::versionOfComponent(const QString &uid) const
{
    // An absent component and one without a cached version both give an empty string.
    const Component::Ptr component = findComponent(uid);
    return component ? component->cachedVersion : QString();
}

// Loaders and the game version

std::optional<ModPlatform::ModLoaderTypes> PackProfile::installedLoaderFlags() const
{
    return LoaderFlags::installed(*this);
}

std::optional<ModPlatform::ModLoaderTypes> PackProfile::compatibleLoaderFlags() const
{
    return LoaderFlags::compatible(installedLoaderFlags(), versionOfComponent(gameUid));
}

QList<ModPlatform::ModLoaderType> PackProfile::installedLoaderEntries() const
{
    return LoaderFlags::entries(*this);
}

// Reports true when the version was moved, false when there was nothing to do, and an error when
// it could not be done. The work goes on in continueBump once the metadata of the game component
// is loaded.
Task::Ptr PackProfile::bumpMinecraftVersion(bool releasesOnly, QObject *context,
                                            std::function<void(const Expected<bool> &)> done)
{
    // The caller's callback runs only while the caller lives.
    const QPointer<QObject> caller(context);
    auto report = [caller, done = std::move(done)](const Expected<bool> &result) {
        if (caller)
            done(result);
    };
    const Component::Ptr game = findComponent(gameUid);
    if (!game) {
        const QString reason = tr("The instance has no Minecraft component whose version could be updated.");
        // Queued, so the callback does not run before this function has returned its null task.
        QMetaObject::invokeMethod(this, [report, reason] { report(Unexpected(reason)); }, Qt::QueuedConnection);
        return {};
    }
    // Remembered before loading starts, so the later comparison uses the version at the time of
    // the call.
    const QString oldVersion = game->cachedVersion;
    return game->loadMetadata(this, [this, game, oldVersion, releasesOnly, report] {
        continueBump(game, oldVersion, releasesOnly, report);
    });
}

void PackProfile::continueBump(const Component::Ptr &game, const QString &oldVersion, bool releasesOnly,
                               const std::function<void(const Expected<bool> &)> &done)
{
    Meta::Index *index = AppServices::metaIndexInUse();
    if (!index) {
        done(false);
        return;
    }
    // The newest version is only known once the list is: its load brings the index first.
    const Meta::VersionList::Ptr list = index->versionList(game->uid());
    list->loadIfNeeded(this, [this, index, list, game, oldVersion, releasesOnly, done] {
        // An unknown uid gives no newest version and ends like an up-to-date one, with false.
        // Versions are compared for equality only: from "1.20.1" to a newest "1.20.4" moves, while
        // an equal id stops here.
        const Meta::Version::Ptr newest = index->knowsUid(game->uid()) ? list->newestVersion(releasesOnly) : nullptr;
        if (!newest || newest->versionId() == oldVersion) {
            done(false);
            return;
        }
        qCDebug(instanceProfileC) << "Change" << gameUid << "to" << newest->versionId();
        if (!assignComponentVersion(game->uid(), newest->versionId(), true)) {
            done(Unexpected(tr("Could not move %1 to version %2: its custom patch could not be removed.")
                                .arg(game->name(), newest->versionId())));
            return;
        }
        done(true);
    });
}
