/*
 * Keeps the instances found in the configured root folders as a flat Qt list model and carries out
 * changes to them: staged installs, grouping, trashing and deletion. Folder changes arrive through
 * the instancesChanged signal, whose handler has reloadInstances() compare the disk with the rows,
 * open what is new and drop what is gone. The list owns the instance objects; a dropped one that
 * is still busy is held in m_departing until it ends. Groups are kept by instance id apart from
 * the instances, and their file is read before instances are opened, so that a later save does not
 * lose its content.
 */
#include "minecraft/instances/InstanceList.h"

#include "core/AppServices.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/settings/INISettingsObject.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/discovery/InstanceDiscovery.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "minecraft/instances/discovery/InstanceListLoader.h"
#include "minecraft/instances/InstanceLogging.h"
#include "minecraft/instances/InstanceOwnedNames.h"
#include "minecraft/instances/InstanceSettings.h"
#include "minecraft/instances/tasks/InstanceTask.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

// mimeData() puts an instance id under this type, and the drop methods accept data by its presence
// alone.
const QString instanceIdMimeType = QStringLiteral("application/x-instanceid");

} // namespace

InstanceList::InstanceList(SettingsObject *globalSettings, const QStringList &roots, QObject *parent)
    : QAbstractListModel(parent), m_globalSettings(globalSettings), m_instanceRoots(InstanceDiscovery::prepareRoots(roots))
{
    // QFileSystemWatcher warns about an empty list, so it is called only when there are roots.
    if (!m_instanceRoots.isEmpty())
        m_watcher.addPaths(m_instanceRoots);
    resumeWatching();
    connect(this, &InstanceList::instancesChanged, this, &InstanceList::providerUpdated);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &InstanceList::instanceDirContentsChanged);
}

// The load stops before the instances go: its worker posts to the list.
InstanceList::~InstanceList()
{
    m_loader.reset();
}

void InstanceList::resumeWatching()
{
    // Reloads run only while the count is 1. A resume at that level has no matching suspend and is
    // refused, so the count cannot climb past 1 and block providerUpdated(), which tests for
    // exactly 1.
    if (m_watchCount > 0) {
        qWarning() << "Bad suspend level resume in instance list";
        return;
    }
    m_watchCount = 1;
    // Catches up with a change that providerUpdated() noted while reloads were held back.
    if (m_changesPending)
        reloadInstances();
}

QModelIndex InstanceList::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= rowCount())
        return {};
    // The index carries the raw instance pointer, but data(), setData() and flags() go by the row
    // through instanceAt(), so an outdated index past the end yields nothing instead of a dangling
    // object.
    return createIndex(row, column, m_instances[size_t(row)].get());
}

int InstanceList::rowCount(const QModelIndex &parent) const
{
    // Rows have no children.
    return parent.isValid() ? 0 : int(m_instances.size());
}

QVariant InstanceList::data(const QModelIndex &index, int role) const
{
    BaseInstance *instance = index.isValid() ? instanceAt(index.row()) : nullptr;
    if (!instance)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return instance->instanceName();
    case Qt::DecorationRole:
        return instance->iconName();
    case Qt::ToolTipRole:
        return instance->instanceRoot();
    case Qt::AccessibleTextRole:
        return tr("%1 Instance").arg(instance->instanceName());
    case GroupNameRole:
        // The group belongs to m_groups, not to the instance, so the instance cannot announce a
        // change of it; emitGroupChanged() does that.
        return m_groups.groupOf(instance->id());
    case InstanceObjectRole:
        return QVariant::fromValue(instance);
    case InstanceKeyRole:
        return instance->id();
    default:
        return {};
    }
}

bool InstanceList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    BaseInstance *instance = index.isValid() ? instanceAt(index.row()) : nullptr;
    if (!instance || role != Qt::EditRole)
        return false;
    const QString name = value.toString();
    // An unchanged name is accepted without a write. No dataChanged is emitted here: the row is
    // announced when the instance signals propertiesChanged, which adopt() connects.
    if (name != instance->instanceName())
        instance->assignName(name);
    return true;
}

QStringList InstanceList::mimeTypes() const
{
    return QAbstractListModel::mimeTypes() << instanceIdMimeType;
}

QMimeData *InstanceList::mimeData(const QModelIndexList &indexes) const
{
    QMimeData *data = QAbstractListModel::mimeData(indexes);
    // The id is added for a single row only, so a drag of several rows lacks the type and
    // canDropMimeData() turns it away.
    if (data && indexes.size() == 1)
        data->setData(instanceIdMimeType, indexes.first().data(InstanceKeyRole).toString().toUtf8());
    return data;
}

bool InstanceList::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const
{
    return data && data->hasFormat(instanceIdMimeType);
}

bool InstanceList::dropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &)
{
    return data && data->hasFormat(instanceIdMimeType);
}

Qt::DropActions InstanceList::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions InstanceList::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::ItemFlags InstanceList::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !instanceAt(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// Fills in where instances live before openInstance() looks their roots up. Once a scan has run,
// m_instancesKnown lets writeGroupFile() save.
QStringList InstanceList::scanRoots()
{
    const QStringList found = InstanceDiscovery::scan(m_instanceRoots, m_rootOfInstance);
    m_instancesKnown = true;
    return found;
}

std::unique_ptr<BaseInstance> InstanceList::openInstance(const QString &id)
{
    // An id without a recorded root is looked for in the default root: "Foo" with the default root
    // "/inst" leads to "/inst/Foo/instance.cfg".
    const QString instanceRoot = FS::joinPaths(m_rootOfInstance.value(id, defaultRoot()), id);
    const QString settingsPath = FS::joinPaths(instanceRoot, QStringLiteral("instance.cfg"));
    return openInstance(id, instanceRoot, std::make_unique<INISettingsObject>(settingsPath));
}

// Ends in one of three ways: a broken instance when the settings cannot be read, null when the
// type is not a game type or creation fails, and the opened game instance otherwise. A broken
// instance still gets a row; a null is skipped by reloadInstances(), so its folder stays on disk
// unlisted and is tried again at the next reload.
std::unique_ptr<BaseInstance> InstanceList::openInstance(const QString &id, const QString &instanceRoot,
                                                         std::unique_ptr<INISettingsObject> settings)
{
    if (settings->isUnreadable()) {
        // Shown as broken; what it would write is kept in memory, so the user's file stays.
        settings->suspendSave();
        const QString reason = tr("The instance settings file %1 could not be read").arg(settings->storagePath());
        qWarning().noquote() << reason;
        return InstanceFactory::createBroken(m_globalSettings, std::move(settings), instanceRoot, reason);
    }
    // Registered with an empty default, so a file without the entry yields an empty type and
    // isGameType() decides on that.
    settings->registerSettingKey(QStringLiteral("InstanceType"), QString());
    const QString type = settings->value(QStringLiteral("InstanceType")).toString();
    if (!InstanceFactory::isGameType(type)) {
        qDebug() << "Instance " << id << "has invalid type" << type;
        return nullptr;
    }

    std::unique_ptr<BaseInstance> instance =
        InstanceFactory::createGame(m_globalSettings, std::move(settings), instanceRoot);
    if (!instance)
        return nullptr;
    qCDebug(instanceLoadLogC) << "Loaded instance" << instance->instanceName() << "from" << instanceRoot;
    const qsizetype shortcuts = instance->readShortcuts().size();
    if (shortcuts > 0)
        qCDebug(instanceLoadLogC) << "Loaded" << shortcuts << "shortcut(s) for instance" << instance->instanceName();
    return instance;
}

// Brings the rows in line with the disk. The table starts with the present rows, and each id found
// on disk strikes itself out, so what remains has vanished. With rows A, B, C and the folders B,
// C, D on disk, B and C are struck out, D is opened, and A alone is left to drop. Instances that
// stay keep their object as it is; to have one read anew, its row must be taken out first.
void InstanceList::reloadInstances()
{
    // What a background load has not listed yet is read here with the rest.
    const bool stopped = stopLoading();
    // The exchange stands on the left of the || so that the flag is cleared even when a load was
    // stopped just now. Either way a load was cut off before it could report its end, and this
    // reload reports it instead.
    const bool ended = std::exchange(m_loadCutShort, false) || stopped;
    QHash<QString, int> rowOfId = rowsById();
    const QStringList discovered = scanRoots();
    // Read once before any instance opens, and also when none does: the next change (a group
    // collapsed, say) would otherwise be saved over groups never read.
    if (!m_groupFileRead)
        readGroupFile();
    std::vector<InstancePtr> added;
    for (const QString &id : discovered) {
        if (rowOfId.remove(id) > 0) {
            qInfo() << "Should keep and soft-reload" << id;
            continue;
        }
        if (InstancePtr instance = openInstance(id))
            added.push_back(std::move(instance));
    }
    // The row numbers date from rowsById(), so nothing may insert or remove rows between there and
    // here. New instances therefore wait in a vector of their own.
    dropRows(rowOfId.values());
    appendInstances(std::move(added));
    m_changesPending = false;
    migratePlayTime();
    // Comes last, so that listeners find the rows, groups and play time complete.
    if (ended)
        emit instancesLoaded();
}

QHash<QString, int> InstanceList::rowsById() const
{
    QHash<QString, int> rowOfId;
    for (int row = 0; row < rowCount(); ++row) {
        const QString id = m_instances[size_t(row)]->id();
        if (rowOfId.contains(id))
            qWarning() << "Duplicate ID" << id << "in instance list";
        // With a duplicate id the later row replaces the earlier one in the table, so a reload
        // deals with the later row only.
        rowOfId.insert(id, row);
    }
    return rowOfId;
}

// Sorts the rows from the highest down, because taking out a row shifts those behind it but not
// those before it. All statuses are set first, while every row number still fits.
void InstanceList::dropRows(const QList<int> &rows)
{
    QList<int> vanished = rows;
    std::sort(vanished.begin(), vanished.end(), std::greater<>());
    for (const int row : std::as_const(vanished)) {
        BaseInstance *instance = m_instances[size_t(row)].get();
        instance->setStatus(BaseInstance::Status::Vanished);
        qDebug() << "Instance" << instance->id() << "has been invalidated.";
    }
    // Consecutive rows go in one notification, the highest run first.
    for (qsizetype i = 0; i < vanished.size();) {
        // The rows 1, 5, 3, 4 are sorted to 5, 4, 3, 1. The first run reaches from 5 down to 3 and
        // goes as takeRows(3, 5); the second is takeRows(1, 1). The list is descending, so the end
        // of a run is its lowest row.
        qsizetype j = i;
        while (j + 1 < vanished.size() && vanished[j + 1] == vanished[j] - 1)
            ++j;
        takeRows(vanished[j], vanished[i]);
        i = j + 1;
    }
}

void InstanceList::appendInstances(std::vector<InstancePtr> added)
{
    if (added.empty())
        return;
    // The range given to Qt includes its last row: 4 present rows and 2 new ones announce rows 4
    // to 5. An empty vector would announce a last row before the first, hence the return above.
    const int first = rowCount();
    beginInsertRows({}, first, first + int(added.size()) - 1);
    for (InstancePtr &instance : added)
        adopt(std::move(instance));
    endInsertRows();
}

void InstanceList::adopt(InstancePtr instance)
{
    // The lambdas capture the raw pointer. Their connections end with the sender, which is that
    // same object, so they do not outlive it. They stay in force after the row is gone, which is
    // how a departing instance reports that it is no longer busy.
    BaseInstance *raw = instance.get();
    connect(raw, &BaseInstance::propertiesChanged, this, [this, raw] { propertiesChanged(raw); });
    connect(raw, &BaseInstance::busyChanged, this, [this, raw](bool busy) { instanceBusyChanged(raw, busy); });
    m_instances.push_back(std::move(instance));
}

// Both ends are included, so 3 and 5 take out three rows. The objects are moved aside and handed
// to release() only after endRemoveRows(), so no instance is destroyed while the model is between
// two states.
void InstanceList::takeRows(int first, int last)
{
    beginRemoveRows({}, first, last);
    const auto begin = m_instances.begin() + first;
    const auto end = m_instances.begin() + last + 1;
    std::vector<InstancePtr> removed(std::make_move_iterator(begin), std::make_move_iterator(end));
    m_instances.erase(begin, end);
    endRemoveRows();
    for (InstancePtr &instance : removed)
        release(std::move(instance));
}

// Owns the instance on entry: an idle one is destroyed when this returns, a busy one moves on to
// m_departing.
void InstanceList::release(InstancePtr instance)
{
    // A launch being prepared or running (its post-exit command included) uses the object and
    // owns its launch task through it; neither may be destroyed under it.
    if (instance->isBusy())
        m_departing.push_back(std::move(instance));
}

void InstanceList::instanceBusyChanged(BaseInstance *instance, bool busy)
{
    if (busy)
        return;
    // An instance that still has a row is not found here and simply stays; only one already
    // dropped from the model is let go.
    const auto departing = std::find_if(m_departing.begin(), m_departing.end(),
                                        [instance](const InstancePtr &held) { return held.get() == instance; });
    if (departing != m_departing.end()) {
        // The launch is still ending in this very signal; the instance goes afterwards.
        departing->release()->deleteLater();
        m_departing.erase(departing);
    }
    // Asked after the erase above, so the instance just let go no longer counts as busy. The
    // queued call reads the settings afresh and sets the flag again if another launch has begun by
    // then.
    if (m_rootChangePending && !anyBusy()) {
        m_rootChangePending = false;
        // Not while the instance is still announcing its end: the change deletes it.
        QMetaObject::invokeMethod(this, &InstanceList::followRootSettings, Qt::QueuedConnection);
    }
}

// Departing instances count too: they have no row, but their launches still use their folders.
bool InstanceList::anyBusy() const
{
    const auto busy = [](const InstancePtr &instance) { return instance->isBusy(); };
    return std::any_of(m_instances.cbegin(), m_instances.cend(), busy) ||
           std::any_of(m_departing.cbegin(), m_departing.cend(), busy);
}

// Adds the play time of the listed instances to the global total, once per play-time file: a total
// of 100 and instances with 50 and 20 seconds give 170. The flag set at the end makes later
// reloads return at once, without which each would add the same seconds again. Without a play-time
// file the attempt is repeated at the next reload.
void InstanceList::migratePlayTime()
{
    // The totals live in the play-time file, apart from the global settings.
    SettingsObject *playTime = AppServices::instance() ? AppServices::instance()->playTimeSettings() : nullptr;
    if (!playTime || playTime->value(QStringLiteral("TotalPlayTimeMigrated")).toBool())
        return;
    qint64 sum = 0;
    for (const InstancePtr &instance : m_instances) {
        if (instance->countsGameTime())
            sum += instance->playTimeTotal();
    }
    playTime->setValue(QStringLiteral("TotalPlayTime"),
                       playTime->value(QStringLiteral("TotalPlayTime")).toLongLong() + sum);
    playTime->setValue(QStringLiteral("TotalPlayTimeMigrated"), true);
    qDebug() << "Migrated" << sum << "seconds of existing instance playtime into global TotalPlayTime.";
}

// Compares id and uuid row by row, so the first row that matches either one wins. An empty text is
// refused, as it would match an instance whose uuid is empty.
BaseInstance *InstanceList::findInstance(const QString &idOrUuid) const
{
    if (idOrUuid.isEmpty())
        return nullptr;
    for (const InstancePtr &instance : m_instances) {
        if (instance->id() == idOrUuid || instance->uuid() == idOrUuid)
            return instance.get();
    }
    return nullptr;
}

BaseInstance *InstanceList::findByManagedPackName(const QString &name) const
{
    // Instances without a managed pack name would otherwise match an empty search.
    if (name.isEmpty())
        return nullptr;
    for (const InstancePtr &instance : m_instances) {
        if (instance->managedPackName() == name)
            return instance.get();
    }
    return nullptr;
}

// Compares addresses and does not touch the object, so a pointer to an instance no longer listed
// just gives -1.
int InstanceList::indexOfInstance(const BaseInstance *instance) const
{
    for (size_t row = 0; row < m_instances.size(); ++row) {
        if (m_instances[row].get() == instance)
            return int(row);
    }
    return -1;
}

BaseInstance *InstanceList::instanceAt(int row) const
{
    return row >= 0 && row < rowCount() ? m_instances[size_t(row)].get() : nullptr;
}

// Looks through the links that the other instances declare, not those of the given one: the result
// names the instances that depend on its files.
QStringList InstanceList::linkedInstancesOf(const QString &id) const
{
    QStringList linked;
    for (const InstancePtr &instance : m_instances) {
        if (instance->linkedInstanceIds().contains(id))
            linked.append(instance->id());
    }
    return linked;
}

void InstanceList::propertiesChanged(BaseInstance *instance)
{
    // Looked up at each signal, since rows shift when others go. A departing instance is still
    // connected but has no row and is passed over.
    const int row = indexOfInstance(instance);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

void InstanceList::providerUpdated()
{
    // Set before the test and cleared by reloadInstances(), so a change that cannot be handled now
    // is not forgotten.
    m_changesPending = true;
    // A background load takes the change in when it is done.
    if (m_watchCount == 1 && !m_loader)
        reloadInstances();
}

void InstanceList::instanceDirContentsChanged(const QString &)
{
    // Which folder changed does not matter, because a reload scans every root.
    emit instancesChanged();
}

void InstanceList::on_InstFolderChanged(const Setting &, const QVariant &)
{
    followRootSettings();
}

void InstanceList::followRootSettings()
{
    QStringList candidates{m_globalSettings->value(QStringLiteral("InstanceDir")).toString()};
    candidates += m_globalSettings->value(QStringLiteral("AdditionalInstanceDirs")).toStringList();
    candidates.removeAll(QString());
    // m_instanceRoots went through the same preparation, so the comparison sets prepared lists
    // side by side and an unchanged one costs no reload.
    const QStringList roots = InstanceDiscovery::prepareRoots(candidates);
    if (roots == m_instanceRoots)
        return;
    if (anyBusy()) {
        // New objects for the same folders would stand beside the launches' own.
        qWarning() << "The instance folders changed while a game runs; the change applies once every game has ended.";
        m_rootChangePending = true;
        return;
    }
    applyRoots(roots);
}

// Replaces the roots and starts over with no rows. A load stopped here is remembered in
// m_loadCutShort, because the reload that follows finds none to stop and would not emit
// instancesLoaded; stopLoading() stands on the left of the || so that it runs whatever the flag
// says.
void InstanceList::applyRoots(const QStringList &roots)
{
    // The reload below reads the new roots whole.
    m_loadCutShort = stopLoading() || m_loadCutShort;
    // Saved only if the file was read before; otherwise the tables may lack groups that the file
    // still holds.
    if (m_groupFileRead)
        writeGroupFile();
    if (!m_instanceRoots.isEmpty())
        m_watcher.removePaths(m_instanceRoots);
    m_instanceRoots = roots;
    if (!m_instanceRoots.isEmpty())
        m_watcher.addPaths(m_instanceRoots);
    // Makes the coming reload read the groups again before it opens instances, with the legacy
    // file looked for in the new default root.
    m_groupFileRead = false;
    // Every row goes, even where a new root holds a folder of the same name: a reload recognises
    // instances by id alone and would keep the object of the old folder.
    if (rowCount() > 0)
        takeRows(0, rowCount() - 1);
    emit instancesChanged();
}

QString InstanceList::createStagingFolder(const QString &requestedRoot)
{
    QString base = defaultRoot();
    if (!requestedRoot.isEmpty()) {
        // The comparison is by exact text, so the root must be spelled as in the prepared list.
        // There is no fallback to the default root, which would put the instance where the user
        // did not ask for it.
        if (!m_instanceRoots.contains(requestedRoot) || !QFileInfo(requestedRoot).isDir()) {
            qCritical() << "Requested instance directory" << requestedRoot
                        << "is no longer configured or accessible on disk";
            return {};
        }
        base = requestedRoot;
    }
    auto staging = StagingFolder::create(FS::joinPaths(base, QStringLiteral(".tmp")));
    if (!staging)
        return {};
    const QString path = staging->path();
    // The path is copied out first because the staging object moves into the map, which holds it
    // until removeStagingFolder() erases the entry.
    m_staging.emplace(path, std::move(staging));
    return path;
}

void InstanceList::removeStagingFolder(const QString &stagingPath)
{
    if (stagingPath.isEmpty())
        return;
    // A folder of this program goes with its lock.
    if (m_staging.erase(stagingPath) > 0)
        return;
    // Reached only for a path without an entry in m_staging, so the folder and its ".tmp" parent
    // have to be cleared by hand.
    FS::removePath(stagingPath);
    // rmdir leaves a folder that still holds another install's staging folder.
    const QFileInfo parent(QFileInfo(stagingPath).absolutePath());
    if (parent.fileName() == QLatin1String(".tmp"))
        QDir().rmdir(parent.filePath());
}

// Moves a staged folder into a root as a new instance, or applies it over an existing one when the
// task overrides. The root and the folder name are settled before the staged folder is touched, so
// a refusal on their account leaves it as it was. A root named by the task must still be
// configured; only an empty one falls back to the default. Success ends the same way for both: one
// reload, a request to select the instance, and a save of the groups.
InstanceCommit::Result InstanceList::placeStagedInstance(const QString &stagingPath, InstanceTask *task,
                                                         const QString &groupName)
{
    const auto blocked = [](const QString &message) {
        return InstanceCommit::Result{InstanceCommit::Outcome::Blocked, message, {}};
    };
    QString root = task->targetRoot();
    if (!root.isEmpty() && !m_instanceRoots.contains(root)) {
        qCritical() << "Target directory" << root << "for instance is no longer configured or accessible";
        return blocked(tr("The instance folder %1 is no longer configured").arg(root));
    }
    if (root.isEmpty())
        root = defaultRoot();
    if (root.isEmpty()) {
        qCritical() << "No instance directory is configured to commit" << stagingPath << "to";
        return blocked(tr("No instance folder is configured"));
    }

    // The commit must not race a load reading (and recovering) the same folders, and the name
    // below must not clash with a folder still to be listed.
    if (m_loader)
        reloadInstances();

    const bool override = task->overrideExisting();
    const QString name = task->modifiedName().isEmpty() ? task->baseName() : task->modifiedName();
    // The folder name becomes the id, so a new instance needs one that is free in every root, not
    // just in the target. An override names its instance itself and is taken as given.
    const QString id = override ? task->overrideId() : FS::folderNameFromText(name, m_instanceRoots);
    // Anything else would move the staged folder onto the root itself or out of it.
    if (!FS::isPlainFileName(id)) {
        qCritical() << "Cannot commit" << stagingPath << "as an instance: no usable folder name for" << name << id;
        return blocked(tr("No usable folder name for the instance %1").arg(name));
    }
    const QString destination = FS::joinPaths(root, id);

    // A folder copied or taken from elsewhere may carry the journal or the work files of another
    // instance; the next start would act on them here.
    const auto dropped = InstanceOwnedNames::dropWorkNames(stagingPath);
    if (!dropped)
        return blocked(dropped.error());
    if (!dropped->isEmpty())
        qWarning() << "Not placing" << *dropped << "of" << stagingPath << ": only work under way makes them";

    // The move is hidden from the watcher; the list reloads once, below.
    m_watcher.removePath(root);
    // Runs at every return below, the failed ones included. It fires only when the function ends,
    // so the reload set off by the signal further down still happens with the root unwatched.
    const auto watchAgain = qScopeGuard([this, root] { m_watcher.addPath(root); });

    InstanceCommit::Result result;
    if (!override) {
        result = InstanceCommit::place(stagingPath, destination);
        if (!result) {
            qWarning() << "Failed to move" << stagingPath << "to" << destination << ":" << result.message;
            return result;
        }
        // The reload below must not replace this record with a first read of the file.
        if (!m_groupFileRead)
            readGroupFile();
        // Recorded before the reload, so that the new row shows its group from the start.
        m_groups.setRecord(id, groupName);
        m_rootOfInstance.insert(id, root);
    } else {
        // An override may aim at a folder that has no row, such as one whose settings name no game
        // type. current is then null, and the files are applied all the same.
        const auto listed = std::find_if(m_instances.cbegin(), m_instances.cend(),
                                         [&id](const InstancePtr &instance) { return instance->id() == id; });
        BaseInstance *current = listed != m_instances.cend() ? listed->get() : nullptr;
        // Files merged under a running game, and its object writing its old state at the end.
        if (current && current->isRunning()) {
            qWarning() << "Failed to override" << stagingPath << "to" << destination << "- the instance is in use";
            return blocked(tr("The instance %1 is in use").arg(destination));
        }
        // Comes after the in-use check, so the task prepares nothing for an override that cannot
        // go ahead, and before apply(), so its refusal leaves the instance's files unmerged.
        if (const auto prepared = task->prepareCommit(destination); !prepared)
            return InstanceCommit::Result{InstanceCommit::Outcome::Refused, prepared.error(), {}};
        result = InstanceCommit::apply(destination, stagingPath, task->filesToRemove());
        if (!result) {
            qWarning() << "Failed to override" << stagingPath << "to" << destination << ":" << result.message;
            return result;
        }
        // The object holds the state from before the update; the reload below reads it anew.
        if (current) {
            // Without its row the id counts as new in reloadInstances(), which otherwise keeps the
            // object of an id it knows.
            const int row = indexOfInstance(current);
            takeRows(row, row);
        }
    }
    // Unless reloads are held back, the reload runs inside this emit, so the selection request
    // after it finds the row in place.
    emit instancesChanged();
    emit instanceSelectRequest(id);
    // Follows the reload because a scan sets m_instancesKnown, without which nothing would be
    // saved.
    writeGroupFile();
    return result;
}

QString InstanceList::groupNameOf(const QString &idOrUuid) const
{
    // Records are keyed by id, so a uuid has to be resolved through the instance first. An id with
    // a record but no row gives an empty name.
    const BaseInstance *instance = findInstance(idOrUuid);
    return instance ? m_groups.groupOf(instance->id()) : QString();
}

QStringList InstanceList::groupNames() const
{
    return m_groups.names();
}

void InstanceList::emitGroupChanged(const BaseInstance *instance)
{
    // The instance must have a row: without one the index is invalid and the signal points at
    // nothing.
    const QModelIndex changed = index(indexOfInstance(instance));
    emit dataChanged(changed, changed, {GroupNameRole});
}

void InstanceList::assignGroup(const QString &idOrUuid, const QString &group)
{
    BaseInstance *instance = findInstance(idOrUuid);
    if (!instance) {
        qDebug() << "Attempt to set a null instance's group";
        return;
    }
    const QString key = instance->id();
    // setRecord() does not release an earlier group, so that happens here first. Moving the only
    // member of A to B takes A from 1 to 0, which removes it with its collapsed state, and raises
    // B by one. An instance without a record gets one even for an empty group.
    if (m_groups.hasRecord(key)) {
        if (m_groups.groupOf(key) == group)
            return;
        m_groups.release(m_groups.groupOf(key));
    }
    m_groups.setRecord(key, group);
    emitGroupChanged(instance);
    writeGroupFile();
}

void InstanceList::renameGroup(const QString &oldName, const QString &newName)
{
    // Read before forget() erases it.
    const bool collapsed = m_groups.isHidden(oldName);
    m_groups.forget(oldName);
    if (collapsed)
        m_groups.setHidden(newName, true);
    qDebug() << "Rename group" << oldName << "to" << newName;
    bool moved = false;
    for (const InstancePtr &instance : m_instances) {
        if (m_groups.groupOf(instance->id()) != oldName)
            continue;
        // The count of the new name builds up one instance at a time, so renaming onto an existing
        // group merges the two: 2 instances joining a group of 3 make 5. The merged group is
        // collapsed if either was.
        m_groups.setRecord(instance->id(), newName);
        qDebug() << "Set" << instance->id() << "group to" << newName;
        emitGroupChanged(instance.get());
        moved = true;
    }
    if (moved)
        writeGroupFile();
}

void InstanceList::deleteGroup(const QString &name)
{
    m_groups.forget(name);
    qDebug() << "Delete group" << name;
    bool removed = false;
    for (const InstancePtr &instance : m_instances) {
        if (m_groups.groupOf(instance->id()) != name)
            continue;
        // The record goes altogether, so groupOf() answers with the empty name and the row becomes
        // ungrouped. The signal follows only then, so views read the new state.
        m_groups.takeRecord(instance->id());
        qDebug() << "Remove" << instance->id() << "from group" << name;
        emitGroupChanged(instance.get());
        removed = true;
    }
    if (removed)
        writeGroupFile();
}

void InstanceList::on_GroupStateChanged(const QString &group, bool collapsed)
{
    qDebug() << "Group" << group << (collapsed ? "collapsed" : "expanded");
    // An empty name stands for the ungrouped section. The state is saved at once, as nothing later
    // would prompt it.
    m_groups.setHidden(group, collapsed);
    writeGroupFile();
}

// Only a successful read sets m_groupFileRead; a missing or unreadable file leaves it false, so
// the next reload tries again.
void InstanceList::readGroupFile()
{
    qDebug() << "Will load group list now.";
    bool fromLegacy = false;
    const QString legacyPath = FS::joinPaths(defaultRoot(), QStringLiteral("instgroups.json"));
    const InstanceGroups::ReadResult result = m_groups.read(m_groupFilePath, legacyPath, &fromLegacy);
    m_groupFileRead = result == InstanceGroups::ReadResult::Loaded;
    // Only the file this list writes needs protecting; a failed legacy file is never written.
    m_groupFileUnreadable = result == InstanceGroups::ReadResult::Unreadable && !fromLegacy;
    // Stores the migrated groups under m_groupFilePath. Once that file exists, read() no longer
    // turns to the legacy one.
    if (m_groupFileRead && fromLegacy)
        writeGroupFile();
}

// Rewrites the whole file from m_groups, so it declines where that would lose something: before
// the instances are known, and while the file on disk could not be read. Group changes then last
// in memory only.
void InstanceList::writeGroupFile()
{
    qDebug() << "Will save group list now.";
    if (!m_instancesKnown) {
        qDebug() << "Group saving prevented because we don't know the full list of instances yet.";
        return;
    }
    if (m_groupFileUnreadable) {
        qWarning() << "Group saving prevented because the group file" << m_groupFilePath
                   << "could not be read; it is left as it is.";
        return;
    }
    const auto written = FS::writeBytes(m_groupFilePath, m_groups.toJson());
    if (written)
        qDebug() << "Group list saved.";
    else
        qCritical() << "Failed to write instance group file :" << written.error();
}

// The row is not removed here; it goes with a reload once the folder is missing from its root. The
// group is handed to m_trash along with the folder, because undoTrashInstance() needs it to put
// the record back.
bool InstanceList::trashInstance(const QString &idOrUuid)
{
    BaseInstance *instance = findInstance(idOrUuid);
    if (!instance) {
        qWarning() << "Cannot trash instance" << idOrUuid << ". No such instance is present (deleted externally?).";
        return false;
    }
    // The argument may be a uuid, while the records and the trash go by the id.
    const QString id = instance->id();
    qDebug() << "Will trash instance" << id;
    // The group goes only with the folder: an instance that stays keeps its group.
    if (!m_trash.trashFolder(id, instance->instanceRoot(), m_groups.groupOf(id)))
        return false;
    m_groups.takeRecord(id);
    writeGroupFile();
    // Shortcuts follow only when the folder is in the trash, so a failed attempt leaves them in
    // place.
    m_trash.trashShortcuts(id, instance->uuid(), instance->readShortcuts());
    return true;
}

// Having nothing to undo counts as success. When the folder did not come back, groups and rows
// stay as they are. In every other outcome the folder is there again, so the record is restored
// and a reload requested even if the answer is false because the outcome falls short of Restored.
bool InstanceList::undoTrashInstance()
{
    const InstanceTrash::Undone undone = m_trash.undo();
    using Outcome = InstanceTrash::Undone::Outcome;
    if (undone.outcome == Outcome::NothingToUndo)
        return true;
    if (undone.outcome == Outcome::FolderNotRestored)
        return false;
    // Set before the signal, so that the reopened instance appears in its old group.
    m_groups.setRecord(undone.id, undone.group);
    writeGroupFile();
    emit instancesChanged();
    return undone.outcome == Outcome::Restored;
}

// Unlike trashInstance() this leaves nothing to undo. The row is left to a later reload here as
// well, so the object can still supply its uuid and shortcuts after its folder is gone.
void InstanceList::deleteInstance(const QString &idOrUuid)
{
    BaseInstance *instance = findInstance(idOrUuid);
    if (!instance) {
        qWarning() << "Cannot delete instance" << idOrUuid << ". No such instance is present (deleted externally?).";
        return;
    }
    const QString id = instance->id();
    qDebug() << "Will delete instance" << id;
    // A linked instance folder goes as the link; what it leads to stays. The group goes only
    // with the folder: what is left of one that could not be removed keeps its group.
    if (!FS::removePath(instance->instanceRoot())) {
        qWarning() << "Deletion of instance" << id << "has not been completely successful...";
        return;
    }
    m_groups.takeRecord(id);
    writeGroupFile();
    qDebug() << "Instance" << id << "has been deleted by the launcher.";
    InstanceTrash::deleteShortcuts(id, instance->uuid(), instance->readShortcuts());
}
