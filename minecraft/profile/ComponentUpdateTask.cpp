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

namespace {

const QString gameComponentUid = QStringLiteral("net.minecraft");

template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Deducing an aggregate's template arguments from its initialiser is C++20, but clang before 17
// does not do it; the guide serves both compilers.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

ComponentUpdateTask::ComponentUpdateTask(PackProfile *profile, Meta::NetworkMode mode)
    : Task(true), m_profile(profile), m_mode(mode)
{
}

ComponentUpdateTask::~ComponentUpdateTask() = default;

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
    return std::all_of(m_entries.cbegin(), m_entries.cend(),
                       [](const RemoteLoadEntry &entry) { return entry.task->isAbortable(); });
}

bool ComponentUpdateTask::abort()
{
    if (!isRunning())
        return false;
    for (const RemoteLoadEntry &entry : std::as_const(m_entries)) {
        disconnect(entry.task.get(), nullptr, this, nullptr);
        entry.task->abort();
    }
    if (m_actionLoad)
        m_actionLoad->abort();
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
        component->resetProblems();
        Task::Ptr loadTask;
        const LoadResult result = loadOne(component, loadTask);
        if (result == LoadResult::LoadedLocal)
            component->refreshCachedData();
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
    if (succeeded && version && version->data()) {
        qCDebug(instanceProfileResolveC) << "Remote task" << n << "succeeded";
        entry.succeeded = true;
        entry.component->setLoaded(true);
        entry.component->refreshCachedData();
    } else {
        qCDebug(instanceProfileResolveC).noquote() << "Remote task" << n << "failed:"
                                                   << (succeeded ? tr("it brought no version file") : reason);
        m_allLoadsSucceeded = false;
    }
    afterLoad();
}

void ComponentUpdateTask::afterLoad()
{
    setProgress(progressCurrent() + 1, m_entries.size());
    if (m_loadsInProgress > 0)
        return;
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
    if (m_mode == Meta::NetworkMode::Offline) {
        for (const QString &line : std::as_const(lines))
            qCWarning(instanceProfileResolveC).noquote() << line;
        fail(tr("Some component metadata load tasks failed."));
        return;
    }
    fail(tr("Component metadata update task failed while downloading from remote server:\n%1")
             .arg(lines.join(QLatin1Char('\n'))));
}

// Update actions

void ComponentUpdateTask::startActionPass()
{
    m_passComponents = components();
    m_passIndex = 0;
    m_passRemovals.clear();
    m_passAddedActions = false;
    nextAction();
}

void ComponentUpdateTask::nextAction()
{
    if (!isRunning() || !m_profile)
        return;
    PackProfile::ResolutionEdit edit(*m_profile);
    while (m_passIndex < m_passComponents.size()) {
        const Component::Ptr component = m_passComponents.at(m_passIndex++);
        if (!component)
            continue;
        if (applyUpdateAction(component))
            return;
        finishAction(component);
    }
    // Actions set on components earlier in the list run in another pass.
    if (m_passAddedActions) {
        startActionPass();
        return;
    }
    resolve(m_mode == Meta::NetworkMode::Offline);
}

void ComponentUpdateTask::finishAction(const Component::Ptr &component)
{
    if (!std::holds_alternative<UpdateActionNone>(component->updateAction))
        setAction(component, UpdateActionNone{});
    for (const QString &uid : std::as_const(m_passRemovals))
        removeComponent(uid);
}

void ComponentUpdateTask::actionEnded(const Component::Ptr &component)
{
    m_actionLoad.reset();
    if (!isRunning() || !m_profile)
        return;
    PackProfile::ResolutionEdit edit(*m_profile);
    finishAction(component);
    nextAction();
}

void ComponentUpdateTask::logAction(const Component &component, const char *name, const QString &words) const
{
    qCDebug(instanceProfileResolveC).noquote() << logPrefix() << name << component.uid() << ":"
                                               << component.cachedVersion << words;
}

bool ComponentUpdateTask::applyUpdateAction(const Component::Ptr &component)
{
    return std::visit(
        Overloaded{
            [](const UpdateActionNone &) { return false; },
            [&](const UpdateActionChangeVersion &action) {
                logAction(*component, "UpdateActionChangeVersion", QStringLiteral("change to ") + action.targetVersion);
                changeVersion(component, action.targetVersion);
                loadActionMetadata(component);
                return true;
            },
            [&](const UpdateActionLatestRecommendedCompatible &action) {
                logAction(*component, "UpdateActionLatestRecommendedCompatible",
                          QStringLiteral("updating to latest recommend or compatible with %1 %2")
                              .arg(action.parentUid, action.parentVersion));
                return pickCompatibleVersion(component, action);
            },
            [&](const UpdateActionRemove &) {
                logAction(*component, "UpdateActionRemove", QStringLiteral("removing"));
                m_passRemovals.append(component->uid());
                return false;
            },
            [&](const UpdateActionImportantChanged &action) {
                logAction(*component, "UpdateImportantChanged",
                          QStringLiteral("was changed from %1 updating linked components").arg(action.oldVersion));
                followImportantChange(component, action.oldVersion);
                return true;
            },
        },
        UpdateAction(component->updateAction));
}

bool ComponentUpdateTask::pickCompatibleVersion(const Component::Ptr &component,
                                                const UpdateActionLatestRecommendedCompatible &action)
{
    const auto noneFound = [component, action] {
        component->addProblem(ProblemSeverity::Error, tr("No compatible version of %1 found for %2 %3")
                                                          .arg(component->name(), action.parentName, action.parentVersion));
    };
    Meta::Index *index = AppServices::metaIndexInUse();
    if (!index) {
        noneFound();
        return false;
    }
    const Meta::VersionList::Ptr list = index->versionList(component->uid());
    m_actionLoad = list->loadIfNeeded(this, [this, component, action, list, noneFound] {
        if (!isRunning() || !m_profile)
            return;
        PackProfile::ResolutionEdit edit(*m_profile);
        Meta::Version::Ptr candidate = list->recommendedRequiring(action.parentUid, action.parentVersion);
        if (!candidate)
            candidate = list->newestRequiring(action.parentUid, action.parentVersion);
        if (!candidate) {
            noneFound();
            actionEnded(component);
            return;
        }
        changeVersion(component, candidate->versionId());
        loadActionMetadata(component);
    });
    return true;
}

void ComponentUpdateTask::loadActionMetadata(const Component::Ptr &component)
{
    // As Component::loadMetadata(), with the component changed inside the resolution's edits.
    Meta::Index *index = AppServices::metaIndexInUse();
    if (component->hasMetadataAtHand() || !index) {
        if (!component->isLoaded())
            component->applyLoadedMetadata(component->metaVersion());
        QMetaObject::invokeMethod(this, [this, component] { actionEnded(component); }, Qt::QueuedConnection);
        return;
    }
    m_actionLoad = index->loadVersion(component->uid(), component->version, this,
                                      [this, component](const Meta::Version::Ptr &loaded) {
                                          if (!isRunning() || !m_profile)
                                              return;
                                          PackProfile::ResolutionEdit edit(*m_profile);
                                          component->applyLoadedMetadata(loaded);
                                          actionEnded(component);
                                      });
}

void ComponentUpdateTask::followImportantChange(const Component::Ptr &component, const QString &oldVersion)
{
    Meta::Index *index = AppServices::metaIndexInUse();
    if (!index) {
        QMetaObject::invokeMethod(this, [this, component] {
            linkAfterImportantChange(component, nullptr);
        }, Qt::QueuedConnection);
        return;
    }
    m_actionLoad = index->loadVersion(component->uid(), oldVersion, this, [this, component](const Meta::Version::Ptr &old) {
        linkAfterImportantChange(component, old);
    });
}

void ComponentUpdateTask::linkAfterImportantChange(const Component::Ptr &component, const Meta::Version::Ptr &oldVersion)
{
    if (!isRunning() || !m_profile)
        return;
    PackProfile::ResolutionEdit edit(*m_profile);
    // What the old version needed and the new one does not goes.
    if (oldVersion) {
        for (const Meta::Require &require : oldVersion->requiredSet()) {
            if (component->cachedRequires.count(require))
                continue;
            if (const Component::Ptr unneeded = m_profile->findComponent(require.uid)) {
                setAction(unneeded, UpdateActionRemove{});
                m_passAddedActions = true;
            }
        }
    }
    for (const Component::Ptr &linked : linkedComponents(component->uid())) {
        if (linked->isCustom())
            continue;
        const auto require = component->cachedRequires.find(Meta::Require{linked->uid(), {}, {}});
        const QString wanted = require == component->cachedRequires.end()
                                   ? QString()
                                   : (require->equals.isEmpty() ? require->suggests : require->equals);
        if (!wanted.isEmpty())
            setAction(linked, UpdateActionChangeVersion{wanted});
        else
            setAction(linked, UpdateActionLatestRecommendedCompatible{component->uid(), component->name(),
                                                                      component->cachedVersion});
        m_passAddedActions = true;
    }
    actionEnded(component);
}

QList<Component::Ptr> ComponentUpdateTask::linkedComponents(const QString &uid) const
{
    QList<Component::Ptr> linked;
    const Meta::Require key{uid, {}, {}};
    for (const Component::Ptr &component : components()) {
        qCDebug(instanceProfileResolveC).noquote() << logPrefix() << "scanning" << component->uid() << ":"
                                                   << component->cachedVersion << "for tree link";
        if (component->cachedRequires.count(key)) {
            qCDebug(instanceProfileResolveC).noquote() << logPrefix() << component->uid() << ":"
                                                       << component->cachedVersion << "depends on" << uid;
            linked.append(component);
        }
    }
    const Component::Ptr self = m_profile->findComponent(uid);
    if (!self)
        return linked;
    self->refreshCachedData();
    qCDebug(instanceProfileResolveC).noquote() << logPrefix() << self->uid() << ":" << self->cachedVersion << "has"
                                               << self->cachedRequires.size() << "dependencies";
    for (const Meta::Require &require : self->cachedRequires) {
        qCDebug(instanceProfileC).noquote() << logPrefix() << uid << "depends on" << require.uid;
        if (const Component::Ptr required = m_profile->findComponent(require.uid)) {
            qCDebug(instanceProfileResolveC).noquote() << logPrefix() << require.uid << "is present";
            linked.append(required);
        }
    }
    return linked;
}

// Resolution

bool ComponentUpdateTask::mergeRequirement(GatheredRequire &existing, const GatheredRequire &added)
{
    const Meta::Require &a = existing.require;
    const Meta::Require &b = added.require;
    if (!a.equals.isEmpty() && !b.equals.isEmpty() && a.equals != b.equals)
        return false;
    GatheredRequire merged = existing;
    merged.firstDependee = std::min(existing.firstDependee, added.firstDependee);
    merged.require.equals = a.equals.isEmpty() ? b.equals : a.equals;
    if (a.suggests.isEmpty() || b.suggests.isEmpty())
        merged.require.suggests = a.suggests.isEmpty() ? b.suggests : a.suggests;
    else
        merged.require.suggests = Version(a.suggests) > Version(b.suggests) ? a.suggests : b.suggests;
    existing = merged;
    return true;
}

bool ComponentUpdateTask::collectRequirements(GatheredRequires &gathered) const
{
    bool succeeded = true;
    const QList<Component::Ptr> list = components();
    for (int row = 0; row < list.size(); ++row) {
        for (const Meta::Require &require : list.at(row)->cachedRequires) {
            const GatheredRequire added{require, row};
            const auto it = gathered.find(require.uid);
            if (it == gathered.end()) {
                gathered.emplace(require.uid, added);
                continue;
            }
            if (!mergeRequirement(it->second, added)) {
                qCCritical(instanceProfileResolveC).noquote() << "Conflicting requirements:" << require.uid
                                                              << "versions:" << require.equals << ";"
                                                              << it->second.require.equals;
                succeeded = false;
            }
        }
    }
    return succeeded;
}

bool ComponentUpdateTask::removeObsoleteComponents(GatheredRequires &gathered)
{
    for (;;) {
        gathered.clear();
        if (!collectRequirements(gathered))
            return false;
        QStringList obsolete;
        for (const Component::Ptr &component : components()) {
            if (component->dependencyOnly && component->cachedVolatile && !gathered.count(component->uid()))
                obsolete.append(component->uid());
        }
        if (obsolete.isEmpty())
            return true;
        qCDebug(instanceProfileResolveC) << "Removing obsolete components...";
        bool removed = false;
        for (const QString &uid : std::as_const(obsolete)) {
            qCDebug(instanceProfileResolveC) << "Removing" << uid;
            removed = removeComponent(uid) || removed;
        }
        // One that cannot be removed would be found obsolete again and again.
        if (!removed)
            return true;
    }
}

bool ComponentUpdateTask::classifyRequirements(const GatheredRequires &gathered, QList<GatheredRequire> &toAdd,
                                               QList<GatheredRequire> &toChange) const
{
    bool succeeded = true;
    for (const auto &[uid, gatheredRequire] : gathered) {
        const Meta::Require &require = gatheredRequire.require;
        const QString text = require.equals.isEmpty() ? QStringLiteral("Req: %1").arg(uid)
                                                      : QStringLiteral("Req: %1 == %2").arg(uid, require.equals);
        const Component::Ptr present = m_profile->findComponent(uid);
        if (!present) {
            qCDebug(instanceProfileResolveC).noquote() << text << "Is missing and should be added at"
                                                       << gatheredRequire.firstDependee;
            toAdd.append(gatheredRequire);
        } else if (require.equals.isEmpty() || present->cachedVersion == require.equals) {
            qCDebug(instanceProfileResolveC).noquote() << text << "Is met.";
        } else if (!present->isCustom() && present->dependencyOnly) {
            qCDebug(instanceProfileResolveC).noquote() << text << "already has different version that can be changed.";
            toChange.append(gatheredRequire);
        } else {
            qCDebug(instanceProfileResolveC).noquote() << text
                                                       << "already has different version that cannot be changed.";
            succeeded = false;
        }
    }
    return succeeded;
}

QString ComponentUpdateTask::defaultVersionFor(const Meta::Require &require) const
{
    if (!require.suggests.isEmpty())
        return require.suggests;
    if (require.uid == QLatin1String("org.lwjgl"))
        return QStringLiteral("2.9.1");
    if (require.uid == QLatin1String("org.lwjgl3"))
        return QStringLiteral("3.1.2");
    // These map the game's names and exist once per game version.
    if (require.uid == QLatin1String("net.fabricmc.intermediary") || require.uid == QLatin1String("org.quiltmc.hashed"))
        return m_profile->versionOfComponent(gameComponentUid);
    return {};
}

void ComponentUpdateTask::resolve(bool checkOnly)
{
    qCDebug(instanceProfileResolveC) << "Resolving dependencies";
    GatheredRequires gathered;
    if (!removeObsoleteComponents(gathered)) {
        reportProblems();
        fail(tr("Conflicting requirements detected during dependency checking!"));
        return;
    }
    QList<GatheredRequire> toAdd;
    QList<GatheredRequire> toChange;
    if (!classifyRequirements(gathered, toAdd, toChange)) {
        reportProblems();
        fail(tr("Instance has conflicting dependencies."));
        return;
    }
    if (checkOnly) {
        reportProblems();
        if (!toAdd.isEmpty() || !toChange.isEmpty())
            fail(tr("Instance has unresolved dependencies while loading/checking for launch."));
        else
            succeed();
        return;
    }

    QStringList touched;
    for (const GatheredRequire &gatheredRequire : std::as_const(toAdd)) {
        const Meta::Require &require = gatheredRequire.require;
        const auto component = makeShared<Component>(m_profile.data(), require.uid);
        if (!require.equals.isEmpty()) {
            qCDebug(instanceProfileResolveC) << "Adding" << require.uid << "version" << require.equals << "at position"
                                             << gatheredRequire.firstDependee;
            component->version = require.equals;
        } else {
            qCDebug(instanceProfileResolveC) << "Adding" << require.uid << "at position" << gatheredRequire.firstDependee;
            component->version = defaultVersionFor(require);
        }
        component->dependencyOnly = true;
        addComponent(gatheredRequire.firstDependee, component);
        touched.append(require.uid);
    }
    for (const GatheredRequire &gatheredRequire : std::as_const(toChange)) {
        const Meta::Require &require = gatheredRequire.require;
        qCDebug(instanceProfileResolveC) << "Setting version of" << require.uid << "to" << require.equals;
        changeVersion(m_profile->findComponent(require.uid), require.equals);
        touched.append(require.uid);
    }
    if (touched.isEmpty()) {
        reportProblems();
        succeed();
        return;
    }
    // Metadata whose requirements keep changing one another would never settle.
    if (++m_round >= maxResolutionRounds) {
        reportProblems();
        fail(tr("The components did not settle after %1 rounds of resolving: the requirements of %2 keep changing "
                "one another.")
                 .arg(maxResolutionRounds)
                 .arg(touched.join(QStringLiteral(", "))));
        return;
    }
    loadAll();
}

void ComponentUpdateTask::reportProblems()
{
    for (const Component::Ptr &component : components()) {
        for (const Meta::Require &require : component->cachedRequires) {
            const Component::Ptr required = m_profile->findComponent(require.uid);
            if (!required) {
                component->addProblem(ProblemSeverity::Error,
                                      tr("%1 is missing requirement %2 %3")
                                          .arg(component->name(), require.uid,
                                               require.equals.isEmpty() ? require.suggests : require.equals));
                continue;
            }
            if (!required->problems().isEmpty())
                component->addProblem(required->problemSeverity(),
                                      tr("%1, a dependency of this component, has reported issues").arg(required->name()));
            if (!require.equals.isEmpty() && require.equals != required->cachedVersion)
                component->addProblem(ProblemSeverity::Error,
                                      tr("%1, a dependency of this component, is not the required version %2")
                                          .arg(required->name(), require.equals));
            else if (!require.suggests.isEmpty() && require.suggests != required->cachedVersion)
                component->addProblem(ProblemSeverity::Warning,
                                      tr("%1, a dependency of this component, is not the suggested version %2")
                                          .arg(required->name(), require.suggests));
        }
        for (const QString &conflict : component->knownConflicts()) {
            const Component::Ptr other = m_profile->findComponent(conflict);
            if (other && !other->isCustom())
                component->addProblem(ProblemSeverity::Warning,
                                      tr("%1 and %2 are known to not work together. It is recommended to remove one "
                                         "of them.")
                                          .arg(component->name(), other->name()));
        }
    }
}

// Changes and their undoing

void ComponentUpdateTask::addComponent(int row, const Component::Ptr &component)
{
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
    const int row = m_profile->rowOf(component.get());
    m_profile->takeComponentAt(row);
    m_profile->invalidateLaunchProfile();
    m_profile->scheduleSave();
    m_changes.append({Change::Kind::Removed, component, row});
    m_removedComponents.append(component);
    return true;
}

void ComponentUpdateTask::changeVersion(const Component::Ptr &component, const QString &version)
{
    m_changes.append({Change::Kind::VersionChanged, component, -1, component->versionState()});
    component->setVersion(version);
}

void ComponentUpdateTask::setAction(const Component::Ptr &component, const UpdateAction &action)
{
    Change change{Change::Kind::ActionSet, component};
    change.action = component->updateAction;
    m_changes.append(change);
    component->updateAction = action;
}

void ComponentUpdateTask::succeed()
{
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
        for (auto it = m_changes.crbegin(); it != m_changes.crend(); ++it) {
            const Change &change = *it;
            switch (change.kind) {
            case Change::Kind::Added:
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
    m_changes.clear();
    m_removedComponents.clear();
    m_patchRepairs.clear();
}
