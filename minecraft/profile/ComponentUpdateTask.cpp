/*
 * Loads the version file of each component in a profile, then hands over to the action pass, and
 * keeps the record that lets the whole resolution be taken back. loadAll() sorts the components by
 * where their file comes from, startLoads() runs the metadata loads that are needed, and
 * loadEnded() counts them down until afterLoad() goes on or fails. List changes go through
 * addComponent(), removeComponent(), changeVersion() and setAction(), which append to m_changes.
 * succeed() then carries out the postponed file work, while fail() and abort() walk m_changes
 * backwards.
 */
#include "minecraft/profile/ComponentUpdateTask.h"

#include "core/AppServices.h"
#include "core/text/Version.h"
#include "meta/Index.h"
#include "meta/versionfile/VersionFileJson.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/profile/ProfileLogging.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>

ComponentUpdateTask::ComponentUpdateTask(PackProfile *profile, Meta::NetworkMode mode)
    : Task(true), m_profile(profile), m_mode(mode)
{
}

ComponentUpdateTask::~ComponentUpdateTask() = default;

// Returns a copy holding shared pointers, so a caller can loop over it while components are added
// to or taken from the profile. A profile that is gone gives an empty list.
QList<Component::Ptr> ComponentUpdateTask::components() const
{
    QList<Component::Ptr> list;
    if (!m_profile)
        return list;
    for (int row = 0; row < m_profile->rowCount(); ++row)
        list.append(m_profile->componentAt(row));
    return list;
}

QString ComponentUpdateTask::logPrefix() const
{
    return m_profile ? m_profile->logPrefix() : QStringLiteral("|");
}

bool ComponentUpdateTask::isAbortable() const
{
    // With no entries this is true, which is the case once afterLoad() has emptied the list and
    // the action pass or the resolution is running.
    return std::all_of(m_entries.cbegin(), m_entries.cend(),
                       [](const RemoteLoadEntry &entry) { return entry.task->isAbortable(); });
}

bool ComponentUpdateTask::abort()
{
    if (!isRunning())
        return false;
    for (const RemoteLoadEntry &entry : std::as_const(m_entries)) {
        // Disconnected before the abort, since the load's aborted signal would otherwise reach
        // loadEnded() and could fail this task in the middle of aborting it.
        disconnect(entry.task.get(), nullptr, this, nullptr);
        entry.task->abort();
    }
    if (m_actionLoad)
        m_actionLoad->abort();
    // Undone before the signal goes out, so whoever handles the end of the task finds the list
    // already restored.
    undoChanges();
    emitAborted();
    return true;
}

void ComponentUpdateTask::executeTask()
{
    qCDebug(instanceProfileResolveC) << "Loading components";
    setStatus(tr("Loading components"));
    QMetaObject::invokeMethod(this, [this] { loadAll(); }, Qt::QueuedConnection);
}

// Loading

ComponentUpdateTask::LoadResult ComponentUpdateTask::loadOne(const Component::Ptr &component, Task::Ptr &loadTask)
{
    // The sources are tried in a fixed order: a component already loaded, its custom patch on
    // disk, the metadata in memory, and last a metadata load. A patch file therefore wins over
    // metadata of the same uid.
    if (component->isLoaded()) {
        qCDebug(instanceProfileResolveC).noquote() << component->name() << "is already loaded";
        return LoadResult::LoadedLocal;
    }
    const auto patch = component->customPatchPath();
    if (!patch) {
        component->addProblem(ProblemSeverity::Error, patch.error());
        return LoadResult::Failed;
    }
    if (QFileInfo::exists(*patch)) {
        const VersionFile::Ptr file = VersionFileJson::readFile(QFileInfo(*patch));
        // The file's name is what the list knows it by; its uid is put right on disk once the
        // resolution succeeded.
        if (file->uid != component->uid()) {
            file->uid = component->uid();
            m_patchRepairs.append({*patch, file});
        }
        component->setCustomFile(file);
        component->setLoaded(true);
        return LoadResult::LoadedLocal;
    }
    Meta::Index *index = AppServices::metaIndexInUse();
    if (!index)
        return LoadResult::Failed;
    const Meta::Version::Ptr entry = index->versionList(component->uid())->version(component->version);
    // Set before the load has run, because loadEnded() looks at the component's metadata version
    // to see whether a file arrived.
    component->setMetaVersion(entry);
    // Offline, the copy in memory is what there is, current or not.
    if (entry->data() && (entry->loadedAndCurrent() || m_mode == Meta::NetworkMode::Offline)) {
        component->setLoaded(true);
        return LoadResult::LoadedLocal;
    }
    // Offline this reads the local copy of the metadata, so an instance that launched once
    // still launches without a network after a restart.
    loadTask = index->startVersionLoad(component->uid(), component->version, m_mode);
    return LoadResult::RequiresRemote;
}

void ComponentUpdateTask::loadAll()
{
    // abort() may have ended the task between executeTask() and this queued call.
    if (!isRunning())
        return;
    if (!m_profile) {
        emitFailed(tr("The instance's component list is gone."));
        return;
    }
    PackProfile::ResolutionEdit edit(*m_profile);
    m_allLoadsSucceeded = true;
    m_entries.clear();
    LoadResult overall = LoadResult::LoadedLocal;
    for (const Component::Ptr &component : components()) {
        // Cleared before loadOne(), which may attach a new problem that has to survive this loop.
        component->resetProblems();
        Task::Ptr loadTask;
        const LoadResult result = loadOne(component, loadTask);
        if (result == LoadResult::LoadedLocal)
            component->refreshCachedData();
        // The enum values are ordered by severity, so the largest one decides. Results 0, 1, 0
        // give RequiresRemote and start the one load; results 0, 1, 2 give Failed, and
        // startLoads() is not reached.
        overall = std::max(overall, result);
        if (loadTask) {
            qCDebug(instanceProfileResolveC).noquote() << logPrefix() << "Remote loading is being run for"
                                                       << component->name();
            m_entries.append({component, loadTask});
        }
    }
    m_loadsInProgress = int(m_entries.size());
    m_progress = 0;
    setProgress(0, m_entries.size());

    switch (overall) {
    case LoadResult::LoadedLocal:
        startActionPass();
        return;
    case LoadResult::Failed:
        fail(tr("Some component metadata load tasks failed."));
        return;
    case LoadResult::RequiresRemote:
        startLoads();
        return;
    }
}

void ComponentUpdateTask::startLoads()
{
    setDetails(m_mode == Meta::NetworkMode::Online
                   ? tr("Downloading metadata for %1 components").arg(m_entries.size())
                   : tr("Loading local metadata for %1 components").arg(m_entries.size()));
    // All entries are connected before the first start, since a load may end inside start(). The
    // captured n stays a valid index because m_entries is left alone until the last load has
    // ended.
    for (int n = 0; n < m_entries.size(); ++n) {
        Task *task = m_entries.at(n).task.get();
        connect(task, &Task::succeeded, this, [this, n] { loadEnded(n, true, {}); });
        connect(task, &Task::failed, this, [this, n](const QString &reason) { loadEnded(n, false, reason); });
        connect(task, &Task::aborted, this, [this, n] { loadEnded(n, false, tr("Aborted")); });
    }
    // Copied: a load that ends at once may end this task and clear the entries.
    const QList<RemoteLoadEntry> entries = m_entries;
    for (const RemoteLoadEntry &entry : entries) {
        // A load of the same document already running is joined, not started again.
        if (isRunning() && !entry.task->isRunning())
            entry.task->start();
    }
}

void ComponentUpdateTask::loadEnded(int n, bool succeeded, const QString &reason)
{
    if (!isRunning() || !m_profile)
        return;
    // Reached by a result that comes after afterLoad() has emptied the entries.
    if (n >= m_entries.size()) {
        qCWarning(instanceProfileResolveC) << "Got task index outside of results" << n;
        return;
    }
    RemoteLoadEntry &entry = m_entries[n];
    disconnect(entry.task.get(), nullptr, this, nullptr);
    if (entry.finished) {
        qCWarning(instanceProfileResolveC) << "Got multiple results from remote load task" << n;
        return;
    }
    PackProfile::ResolutionEdit edit(*m_profile);
    entry.finished = true;
    --m_loadsInProgress;
    const Meta::Version::Ptr version = entry.component->metaVersion();
    // A load that reports success but leaves no version file counts as failed, so later steps can
    // rely on the data being there.
    if (succeeded && version && version->data()) {
        qCDebug(instanceProfileResolveC) << "Remote task" << n << "succeeded";
        entry.succeeded = true;
        entry.component->setLoaded(true);
        entry.component->refreshCachedData();
    } else {
        qCDebug(instanceProfileResolveC).noquote() << "Remote task" << n << "failed:"
                                                   << (succeeded ? tr("it brought no version file") : reason);
        // One failure does not stop the other loads. The verdict waits for the last one, so the
        // message can name every component that failed.
        m_allLoadsSucceeded = false;
    }
    afterLoad();
}

void ComponentUpdateTask::afterLoad()
{
    // With three loads the progress goes 1, 2, 3 while the count of running loads goes 2, 1, 0,
    // and only the last call gets past the check below.
    setProgress(progressCurrent() + 1, m_entries.size());
    if (m_loadsInProgress > 0)
        return;
    // Emptied before going on, so a late signal finds no entry; the local copy still serves to
    // name the failures.
    const QList<RemoteLoadEntry> entries = std::exchange(m_entries, {});
    if (m_allLoadsSucceeded) {
        startActionPass();
        return;
    }
    QStringList lines;
    for (const RemoteLoadEntry &entry : entries) {
        if (!entry.succeeded)
            lines.append(tr("Could not download metadata for %1 %2. Please change the version or try again later.")
                             .arg(entry.component->name(), entry.component->version));
    }
    // Offline the component names go to the log alone and the reason stays general; online they
    // are part of the reason, one line each.
    if (m_mode == Meta::NetworkMode::Offline) {
        for (const QString &line : std::as_const(lines))
            qCWarning(instanceProfileResolveC).noquote() << line;
        fail(tr("Some component metadata load tasks failed."));
        return;
    }
    fail(tr("Component metadata update task failed while downloading from remote server:\n%1")
             .arg(lines.join(QLatin1Char('\n'))));
}

// Changes and their undoing

void ComponentUpdateTask::addComponent(int row, const Component::Ptr &component)
{
    // Recorded only when the profile took the component, so undoing never takes out something this
    // task did not put in.
    if (m_profile->placeComponent(row, component))
        m_changes.append({Change::Kind::Added, component});
}

bool ComponentUpdateTask::removeComponent(const QString &uid)
{
    const Component::Ptr component = m_profile->findComponent(uid);
    if (!component)
        return false;
    if (!component->isRemovable()) {
        qCWarning(instanceProfileC).noquote() << logPrefix() << "Patch" << uid << "is non-removable";
        return false;
    }
    // The row has to be read before the component is taken out, as undoing needs it to put the
    // component back in its place.
    const int row = m_profile->rowOf(component.get());
    m_profile->takeComponentAt(row);
    m_profile->invalidateLaunchProfile();
    m_profile->scheduleSave();
    m_changes.append({Change::Kind::Removed, component, row});
    // The files stay on disk for now. commitChanges() deletes them, so an undone removal finds
    // them still there.
    m_removedComponents.append(component);
    return true;
}

void ComponentUpdateTask::changeVersion(const Component::Ptr &component, const QString &version)
{
    // The state is captured before setVersion() changes it; in the other order undoing would
    // restore the new version.
    m_changes.append({Change::Kind::VersionChanged, component, -1, component->versionState()});
    component->setVersion(version);
}

void ComponentUpdateTask::setAction(const Component::Ptr &component, const UpdateAction &action)
{
    Change change{Change::Kind::ActionSet, component};
    // The record holds the action being replaced, not the new one.
    change.action = component->updateAction;
    m_changes.append(change);
    component->updateAction = action;
}

void ComponentUpdateTask::succeed()
{
    // The file work is done before the signal, so listeners see the deletions and repaired patches
    // already carried out.
    commitChanges();
    emitSucceeded();
}

void ComponentUpdateTask::fail(const QString &reason)
{
    undoChanges();
    emitFailed(reason);
}

void ComponentUpdateTask::commitChanges()
{
    if (m_profile) {
        for (const Component::Ptr &component : std::as_const(m_removedComponents)) {
            // Added again meanwhile: its files belong to the new entry.
            if (m_profile->findComponent(component->uid()))
                continue;
            if (!m_profile->removeComponentFiles(*component))
                qCCritical(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid()
                                                       << "could not be removed";
        }
        for (const auto &[path, file] : std::as_const(m_patchRepairs))
            VersionFileJson::saveFile(VersionFileJson::write(*file), path);
    }
    m_changes.clear();
    m_removedComponents.clear();
    m_patchRepairs.clear();
}

void ComponentUpdateTask::undoChanges()
{
    if (m_profile && !m_changes.isEmpty()) {
        PackProfile::ResolutionEdit edit(*m_profile);
        // Newest first, because each record holds the state just before its own change. After 1 to
        // 2 and 2 to 3, going back restores 2 and then 1; going forward would end at 2.
        for (auto it = m_changes.crbegin(); it != m_changes.crend(); ++it) {
            const Change &change = *it;
            switch (change.kind) {
            case Change::Kind::Added:
                // Looked up again rather than stored, since other changes may have moved the
                // component; a negative row means it is no longer listed.
                if (const int row = m_profile->rowOf(change.component.get()); row >= 0)
                    m_profile->takeComponentAt(row);
                break;
            case Change::Kind::Removed:
                if (!m_profile->findComponent(change.component->uid()))
                    m_profile->placeComponent(std::min(change.row, m_profile->rowCount()), change.component);
                break;
            case Change::Kind::VersionChanged:
                change.component->restoreVersionState(change.state);
                break;
            case Change::Kind::ActionSet:
                change.component->updateAction = change.action;
                break;
            }
        }
        m_profile->invalidateLaunchProfile();
    }
    // Cleared even when the profile is gone. Dropping the removals and repairs here is what keeps
    // their files untouched after a failure.
    m_changes.clear();
    m_removedComponents.clear();
    m_patchRepairs.clear();
}
