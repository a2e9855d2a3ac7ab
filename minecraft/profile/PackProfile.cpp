#include "minecraft/profile/PackProfile.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/settings/Setting.h"
#include "meta/Index.h"
#include "meta/versionfile/VersionFileJson.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/ComponentImports.h"
#include "minecraft/profile/ComponentUpdateTask.h"
#include "minecraft/profile/LoaderFlags.h"
#include "minecraft/profile/PackProfileFile.h"
#include "minecraft/profile/ProfileLogging.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

const QString gameUid = QStringLiteral("net.minecraft");

} // namespace

PackProfile::PackProfile(MinecraftInstance *instance)
    : m_instance(instance), m_interactionDisabled(instance->isRunning())
{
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
    m_watchingAutoUpdate = true;
    const auto setting =
        m_instance->settingsObject()->findSetting(QStringLiteral("UseLatestMinecraftVersion"));
    if (!setting)
        return;
    connect(setting.get(), &Setting::SettingChanged, this, [this] {
        if (const int row = rowOf(findComponent(gameUid).get()); row >= 0)
            emit dataChanged(index(row, NameColumn), index(row, VersionColumn));
    });
}

PackProfile::~PackProfile()
{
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
    const QString path = profilePath();
    auto components = PackProfileFile::loadPackProfile(this, path);
    if (!components) {
        qCCritical(instanceProfileC).noquote() << logPrefix() << "Failed to load the component config";
        // What could not be read stays on disk as it is until a read succeeds.
        m_fileUnreadable = FS::entryExists(path);
        return Unexpected(components.error());
    }
    beginResetModel();
    for (const Component::Ptr &component : std::as_const(m_components))
        disconnect(component.get(), nullptr, this, nullptr);
    m_components.clear();
    m_componentIndex.clear();
    for (const Component::Ptr &component : std::as_const(*components)) {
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
    m_loaded = true;
    m_dirty = true;
}

void PackProfile::setSaveDelay(int milliseconds)
{
    m_saveTimer.setInterval(milliseconds);
}

void PackProfile::scheduleSave()
{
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
    if (m_fileUnreadable) {
        qCWarning(instanceProfileC).noquote() << logPrefix() << "Not saving the component list:" << profilePath()
                                              << "could not be read and is kept as it is";
        return false;
    }
    if (!PackProfileFile::savePackProfile(profilePath(), m_components))
        return false;
    m_dirty = false;
    return true;
}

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
    m_profileCache.reset();
}

// Resolution

bool PackProfile::isResolving() const
{
    return m_updateTask && m_updateTask->isRunning();
}

Expected<void> PackProfile::reloadComponents(Meta::NetworkMode mode)
{
    if (m_updateTask) {
        if (m_updateTask->netMode() == mode && m_updateTask->isRunning())
            return {};
        dropUpdateTask();
    }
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
    connect(task, &Task::succeeded, this, &PackProfile::updateSucceeded);
    connect(task, &Task::failed, this, &PackProfile::updateFailed);
    connect(task, &Task::aborted, this, [this] { updateFailed(tr("Aborted")); });
    task->start();
}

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
    invalidateLaunchProfile();
    settleResolution(false);
}

// The model

int PackProfile::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_components.size());
}

int PackProfile::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PackProfile::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= m_components.size()
        || index.column() >= 2)
        return {};
    const Component &component = *m_components.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == NameColumn)
            return component.name();
        if (component.uid() == gameUid)
            const_cast<PackProfile *>(this)->watchAutoUpdate();
        if (component.isCustom())
            return QStringLiteral("%1 (Custom)").arg(component.cachedVersion);
        if (component.uid() == gameUid
            && m_instance->settingsObject()->value(QStringLiteral("UseLatestMinecraftVersion")).toBool())
            return QStringLiteral("%1 (auto-update)").arg(component.cachedVersion);
        return component.cachedVersion;
    case Qt::DecorationRole:
        if (index.column() != NameColumn)
            return {};
        switch (component.problemSeverity()) {
        case ProblemSeverity::Warning:
            return QStringLiteral("warning");
        case ProblemSeverity::Error:
            return QStringLiteral("error");
        case ProblemSeverity::None:
            return {};
        }
        return {};
    case Qt::CheckStateRole:
        if (index.column() != NameColumn)
            return {};
        return component.isEnabled() ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

QVariant PackProfile::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == NameColumn)
        return tr("Name");
    if (section == VersionColumn)
        return tr("Version");
    return {};
}

Qt::ItemFlags PackProfile::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_components.size())
        return Qt::NoItemFlags;
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const Component &component = *m_components.at(index.row());
    if (component.important || component.dependencyOnly || m_interactionDisabled)
        return plain;
    return plain | Qt::ItemIsUserCheckable;
}

bool PackProfile::setData(const QModelIndex &index, const QVariant &, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount(index.parent()) || role != Qt::CheckStateRole)
        return false;
    // A toggle whatever the value says; important and dependency-only components stay enabled.
    Component &component = *m_components.at(index.row());
    return component.setActive(component.disabled);
}

void PackProfile::connectComponent(const Component::Ptr &component)
{
    Component *raw = component.get();
    connect(raw, &Component::dataChanged, this, [this, raw] { componentChanged(raw); });
}

int PackProfile::rowOf(const Component *component) const
{
    for (int row = 0; row < m_components.size(); ++row) {
        if (m_components.at(row).get() == component)
            return row;
    }
    return -1;
}

void PackProfile::componentChanged(Component *component)
{
    if (component->uid() == gameUid)
        emit minecraftChanged();
    const int row = rowOf(component);
    if (row < 0) {
        qCWarning(instanceProfileC).noquote()
            << logPrefix() << "PackProfile got dataChanged signal from a Component which does not belong to it!";
        return;
    }
    emit dataChanged(index(row, NameColumn), index(row, VersionColumn));
    scheduleSave();
}

void PackProfile::disableInteraction(bool disabled)
{
    if (disabled == m_interactionDisabled)
        return;
    m_interactionDisabled = disabled;
    if (!m_components.isEmpty())
        emit dataChanged(index(0, NameColumn), index(int(m_components.size()) - 1, NameColumn));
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
    const Component::Ptr component = findComponent(uid);
    return component ? component->cachedVersion : QString();
}

// Editing

bool PackProfile::acceptsNewUid(const QString &uid) const
{
    if (uid.isEmpty()) {
        qCWarning(instanceProfileC).noquote() << logPrefix() << "Attempt to add a component with empty ID!";
        return false;
    }
    if (m_componentIndex.contains(uid)) {
        qCWarning(instanceProfileC).noquote() << logPrefix() << "Attempt to add a component that is already present!";
        return false;
    }
    return true;
}

bool PackProfile::pushComponent(const Component::Ptr &component)
{
    return placeComponent(int(m_components.size()), component);
}

bool PackProfile::placeComponent(int row, const Component::Ptr &component)
{
    if (!component || !acceptsNewUid(component->uid()))
        return false;
    row = std::clamp(row, 0, int(m_components.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_components.insert(row, component);
    m_componentIndex.insert(component->uid(), component);
    endInsertRows();
    connectComponent(component);
    scheduleSave();
    return true;
}

Component::Ptr PackProfile::takeComponentAt(int row)
{
    const Component::Ptr component = m_components.at(row);
    beginRemoveRows(QModelIndex(), row, row);
    m_components.removeAt(row);
    m_componentIndex.remove(component->uid());
    endRemoveRows();
    disconnect(component.get(), nullptr, this, nullptr);
    return component;
}

bool PackProfile::removeComponentAt(int row)
{
    const Component::Ptr component = componentAt(row);
    if (!component)
        return false;
    if (!component->isRemovable()) {
        qCWarning(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid() << "is non-removable";
        return false;
    }
    if (!removeComponentFiles(*component)) {
        qCCritical(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid() << "could not be removed";
        return false;
    }
    takeComponentAt(row);
    invalidateLaunchProfile();
    scheduleSave();
    return true;
}

bool PackProfile::removeComponentByUid(const QString &uid)
{
    for (int row = 0; row < m_components.size(); ++row) {
        if (m_components.at(row)->uid() == uid)
            return removeComponentAt(row);
    }
    return false;
}

bool PackProfile::removeComponentFiles(const Component &component)
{
    // A uid that cannot name a patch file never had one.
    if (const auto path = component.customPatchPath(); path) {
        QFile file(*path);
        if (file.exists() && !file.remove()) {
            qCCritical(instanceProfileC).noquote() << logPrefix() << "File" << *path << "could not be removed because:"
                                                   << file.errorString();
            return false;
        }
    }
    const VersionFile::Ptr versionFile = component.versionFile();
    if (!versionFile)
        return true;
    bool removed = true;
    for (const Library::Ptr &jarMod : std::as_const(versionFile->jarMods))
        removed = removeJarModFile(*jarMod) && removed;
    return removed;
}

bool PackProfile::removeJarModFile(const Library &library)
{
    if (!library.isLocal())
        return true;
    QStringList jars, natives, natives32, natives64;
    library.collectFiles(m_instance->launchPlatform(), jars, natives, natives32, natives64,
                         QFileInfo(m_instance->jarModsFolder()).absoluteFilePath());
    if (jars.isEmpty())
        return true;
    QFile file(jars.first());
    if (file.exists() && !file.remove()) {
        qCCritical(instanceProfileC).noquote() << logPrefix() << "File" << jars.first()
                                               << "could not be removed because:" << file.errorString();
        return false;
    }
    return true;
}

bool PackProfile::customizeComponent(int row)
{
    const Component::Ptr component = componentAt(row);
    if (!component)
        return false;
    if (!component->isCustomizable()) {
        qCDebug(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid() << "is not customizable";
        return false;
    }
    if (!component->customize()) {
        qCCritical(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid()
                                               << "could not be customized";
        return false;
    }
    invalidateLaunchProfile();
    scheduleSave();
    return true;
}

bool PackProfile::revertComponent(int row)
{
    const Component::Ptr component = componentAt(row);
    if (!component)
        return false;
    if (!component->isRevertible()) {
        qCDebug(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid() << "is not revertible";
        return false;
    }
    if (!component->revert()) {
        qCCritical(instanceProfileC).noquote() << logPrefix() << "Patch" << component->uid() << "could not be reverted";
        return false;
    }
    invalidateLaunchProfile();
    scheduleSave();
    return true;
}

void PackProfile::shiftComponent(int row, MoveDirection direction)
{
    const int count = int(m_components.size());
    const int target = direction == MoveDirection::MoveUp ? row - 1 : row + 1;
    if (row < 0 || row >= count || target < 0 || target >= count)
        return;
    // The destination is an insertion point: below the neighbour when moving down.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), direction == MoveDirection::MoveDown ? target + 1 : target);
    m_components.swapItemsAt(row, target);
    endMoveRows();
    invalidateLaunchProfile();
    scheduleSave();
}

bool PackProfile::assignComponentVersion(const QString &uid, const QString &version, bool important)
{
    const Component::Ptr existing = findComponent(uid);
    if (!existing) {
        auto component = makeShared<Component>(this, uid);
        component->version = version;
        component->important = important;
        return pushComponent(component);
    }
    if (!existing->revert())
        return false;
    const QString oldVersion = existing->cachedVersion;
    existing->setVersion(version);
    if (existing->important != important) {
        existing->important = important;
        emit existing->dataChanged();
    }
    if (important) {
        existing->updateAction = UpdateActionImportantChanged{oldVersion};
        startResolve(Meta::NetworkMode::Online);
    }
    return true;
}

// Imports

bool PackProfile::addPatchComponent(const VersionFile::Ptr &file)
{
    // Checked before anything is written: a refused add must not replace a listed patch.
    if (!acceptsNewUid(file->uid))
        return false;
    const auto component = makeShared<Component>(this, file->uid, file);
    const auto path = component->customPatchPath();
    if (!path) {
        qCWarning(instanceProfileC).noquote() << logPrefix() << path.error();
        return false;
    }
    if (!VersionFileJson::saveFile(VersionFileJson::write(*file), *path)) {
        qCCritical(instanceProfileC).noquote() << logPrefix() << "Error opening" << *path << "for writing";
        return false;
    }
    return pushComponent(component);
}

bool PackProfile::importComponentFiles(const QStringList &paths)
{
    if (!FS::makeFolder(patchesFolder()))
        return false;
    bool result = true;
    for (const QString &source : paths) {
        const VersionFile::Ptr file = VersionFileJson::readFile(QFileInfo(source));
        const auto component = makeShared<Component>(this, file->uid, file);
        const auto target = component->customPatchPath();
        if (!target) {
            qCWarning(instanceProfileC).noquote() << logPrefix() << "Component" << source << "could not be added:"
                                                  << target.error();
            result = false;
            continue;
        }
        if (!acceptsNewUid(file->uid)) {
            result = false;
            continue;
        }
        // A copy never replaces a file that is there, and is written whole or not at all.
        const auto bytes = FS::entryExists(*target)
                               ? Expected<QByteArray>(Unexpected(tr("%1 already exists").arg(*target)))
                               : FS::readBytes(source);
        const auto written = bytes ? FS::writeBytes(*target, *bytes) : Expected<void>(Unexpected(bytes.error()));
        if (!written) {
            qCWarning(instanceProfileC).noquote() << logPrefix() << "Component" << source
                                                  << "could not be copied to target" << *target << ":"
                                                  << written.error();
            result = false;
            continue;
        }
        pushComponent(component);
    }
    scheduleSave();
    invalidateLaunchProfile();
    return result;
}

bool PackProfile::createEmptyComponent(const QString &uid, const QString &name)
{
    if (!FS::makeFolder(patchesFolder()))
        return false;
    if (!addPatchComponent(ComponentImports::emptyComponent(uid, name)))
        return false;
    scheduleSave();
    invalidateLaunchProfile();
    return true;
}

bool PackProfile::importJarFiles(
    const QStringList &paths, const QString &targetFolder,
    const std::function<VersionFile::Ptr(const QString &id, const QString &baseName)> &makeFile)
{
    if (!FS::makeFolder(patchesFolder()) || !FS::makeFolder(targetFolder))
        return false;
    const QString folder = QFileInfo(targetFolder).absoluteFilePath();
    bool result = true;
    for (const QString &source : paths) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QFileInfo sourceInfo(source);
        QFile sourceFile(sourceInfo.absoluteFilePath());
        const QString target = FS::joinPaths(folder, id + QStringLiteral(".jar"));
        if (!sourceFile.copy(target)) {
            qCWarning(instanceProfileC).noquote() << logPrefix() << "Could not copy" << source << "to" << target << ":"
                                                  << sourceFile.errorString();
            result = false;
            break;
        }
        if (!addPatchComponent(makeFile(id, sourceInfo.completeBaseName()))) {
            result = false;
            break;
        }
    }
    // Also after a failure: the jars added before it are listed and must reach the launch.
    invalidateLaunchProfile();
    if (result)
        scheduleSave();
    return result;
}

bool PackProfile::importJarMods(const QStringList &paths)
{
    return importJarFiles(paths, m_instance->jarModsFolder(), &ComponentImports::jarMod);
}

bool PackProfile::importAgents(const QStringList &paths)
{
    return importJarFiles(paths, m_instance->librariesFolder(), &ComponentImports::agent);
}

bool PackProfile::setCustomMainJar(const QString &path)
{
    const QString libraries = m_instance->librariesFolder();
    if (!FS::makeFolder(patchesFolder()) || !FS::makeFolder(libraries))
        return false;
    const QString target =
        FS::joinPaths(libraries, MavenCoordinate::parse(QLatin1String(ComponentImports::customJarCoordinate)).fileName());
    // The jar in use is replaced only once the new one is there in full.
    const QString partial = target + QStringLiteral(".part");
    if (QFileInfo::exists(partial) && !FS::removePath(partial))
        return false;
    if (!QFile::copy(path, partial))
        return false;
    if ((QFileInfo::exists(target) && !FS::removePath(target)) || !QFile::rename(partial, target)) {
        FS::removePath(partial);
        return false;
    }
    // A listed replacement jar already points at that file; its patch is left as it is.
    if (!m_componentIndex.contains(QLatin1String(ComponentImports::customJarUid))
        && !addPatchComponent(ComponentImports::customJar(QFileInfo(path).completeBaseName())))
        return false;
    scheduleSave();
    invalidateLaunchProfile();
    return true;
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
        QMetaObject::invokeMethod(this, [report, reason] { report(Unexpected(reason)); }, Qt::QueuedConnection);
        return {};
    }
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
