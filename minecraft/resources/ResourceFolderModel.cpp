// The folder model's core: the folder, watching, scanning and parsing.

#include "minecraft/resources/ResourceFolderModel.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "minecraft/resources/ResourceFolderLoadTask.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace {

// The check-and-start of a scan is one step for all models of the process.
QMutex resourceUpdateLock;

// Parse results are taken in batches: each batch is one change of rows, which a view sorts and
// lays out once, where a change per result had it do so for each mod of a folder of thousands
// while the user types. The interval lets a batch gather; the limit bounds its cost.
constexpr int endedParsesInterval = 50; // milliseconds
constexpr qsizetype endedParsesBatch = 256;
// The rows a scan adds come in slices, one per turn of the event loop: a first scan of a folder
// of thousands made them one change that the list sorted and laid out in one go, a tenth of a
// second the user could not type in. A keystroke waits behind the slice of its turn, and what a
// slice costs depends on the views over the model and on the machine, so each slice is sized by
// the time the last one took, to about a millisecond.
constexpr qint64 addedRowsTurn = 1000000; // nanoseconds
constexpr qsizetype addedRowsFirstSlice = 64;
constexpr qsizetype addedRowsLeastSlice = 16;
constexpr qsizetype addedRowsMostSlice = 256;

int parseTaskLimit()
{
    const int limit = AppServices::intSetting(QStringLiteral("NumberOfConcurrentTasks"));
    return limit > 0 ? limit : 6;
}

// What a row shows of its record, and what the download dialog matches installed files by.
bool sameRecord(const Resource &a, const Resource &b)
{
    const auto &left = a.metadata();
    const auto &right = b.metadata();
    if (!left || !right)
        return !left && !right;
    return left->slug == right->slug && left->name == right->name && left->filename == right->filename
        && left->side == right->side && left->provider == right->provider && left->projectId == right->projectId
        && left->fileId == right->fileId && left->versionNumber == right->versionNumber
        && left->hash == right->hash && left->mcVersions == right->mcVersions && left->loaders == right->loaders
        && left->releaseType == right->releaseType && left->updateLock == right->updateLock;
}

} // namespace

ResourceFolderModel::ResourceFolderModel(const QDir &dir, BaseInstance *instance, bool isIndexed, bool createFolder,
                                         QObject *parent)
    : QAbstractListModel(parent),
      m_dir(dir),
      m_instance(instance),
      m_watcher(this),
      m_isIndexed(isIndexed),
      m_parseLimit(parseTaskLimit())
{
    m_columnSortKeys = {SortType::ENABLED, SortType::NAME, SortType::VERSION, SortType::DATE,
                        SortType::PROVIDER, SortType::SIZE, SortType::FILE_NAME, SortType::UPDATE};
    m_columnNames = {QStringLiteral("Enable"), QStringLiteral("Name"), QStringLiteral("Version"),
                     QStringLiteral("Last Modified"), QStringLiteral("Provider"), QStringLiteral("Size"),
                     QStringLiteral("File Name"), QStringLiteral("Update")};
    m_columnNamesTranslated = {QString(), tr("Name"), tr("Version"), tr("Last Modified"), tr("Provider"),
                               tr("Size"), tr("File Name"), tr("Update")};
    m_columnResizeModes = {ResizeMode::Fixed,       ResizeMode::Stretch,          ResizeMode::Interactive,
                           ResizeMode::ResizeToContents, ResizeMode::Interactive, ResizeMode::Interactive,
                           ResizeMode::Interactive, ResizeMode::Interactive};
    m_columnsHideable = {false, false, true, true, true, true, true, true};

    if (createFolder && !m_dir.exists() && !FS::makeFolder(m_dir.absolutePath()))
        qWarning().noquote() << "Cannot create the folder" << m_dir.absolutePath();
    m_dir.setFilter(QDir::Readable | QDir::NoDotAndDotDot | QDir::Files | QDir::Dirs);
    m_dir.setSorting(QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);

    m_parsePool.setMaxThreadCount(m_parseLimit);
    m_endedParsesTimer.setSingleShot(true);
    m_endedParsesTimer.setInterval(endedParsesInterval);
    connect(&m_endedParsesTimer, &QTimer::timeout, this, &ResourceFolderModel::takeEndedParses);
    m_addedRowsSlice = addedRowsFirstSlice;
    m_addedRowsTimer.setSingleShot(true);
    m_addedRowsTimer.setInterval(0);
    connect(&m_addedRowsTimer, &QTimer::timeout, this, &ResourceFolderModel::insertAddedRows);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ResourceFolderModel::directoryChanged);
}

ResourceFolderModel::~ResourceFolderModel()
{
    // Nothing here processes events: a queued scan or parse result must not reach a model that
    // is half destroyed. Pending ones die with the model's QObject part.
    if (m_currentUpdateTask)
        m_currentUpdateTask->abort();
    m_currentUpdateRun.waitForFinished();

    m_queuedParses.clear();
    for (const Task::Ptr &task : std::as_const(m_activeParseTasks))
        disconnect(task.get(), nullptr, this, nullptr);
    m_parsePool.waitForDone();
}

QList<Resource *> ResourceFolderModel::listResources() const
{
    QList<Resource *> resources;
    resources.reserve(m_resources.size());
    for (const Resource::Ptr &resource : m_resources)
        resources.append(resource.get());
    return resources;
}

QDir ResourceFolderModel::indexDir() const
{
    return QDir(QStringLiteral("%1/.index").arg(m_dir.absolutePath()));
}

bool ResourceFolderModel::startWatching()
{
    return watchPaths({indexDir().absolutePath(), m_dir.absolutePath()});
}

bool ResourceFolderModel::stopWatching()
{
    return unwatchPaths({indexDir().absolutePath(), m_dir.absolutePath()});
}

bool ResourceFolderModel::watchPaths(const QStringList &paths)
{
    m_firstFolderLoad = true;
    if (m_watching)
        return false;
    // Listed once: the shader packs' index folder is their folder.
    QStringList unique = paths;
    unique.removeDuplicates();
    const QStringList failed = m_watcher.addPaths(unique);
    for (const QString &path : std::as_const(unique)) {
        if (failed.contains(path))
            qDebug().noquote() << "Failed to start watching" << path;
        else
            qDebug().noquote() << "Started watching" << path;
    }
    update();
    m_watching = true;
    return true;
}

bool ResourceFolderModel::unwatchPaths(const QStringList &paths)
{
    if (!m_watching)
        return false;
    QStringList unique = paths;
    unique.removeDuplicates();
    const QStringList failed = m_watcher.removePaths(unique);
    for (const QString &path : std::as_const(unique)) {
        if (failed.contains(path))
            qDebug().noquote() << "Failed to stop watching" << path;
        else
            qDebug().noquote() << "Stopped watching" << path;
    }
    m_watching = false;
    return true;
}

void ResourceFolderModel::directoryChanged(const QString &)
{
    // The index folder is made with the folder's first record, often after watching began; a
    // watch asked for while it was missing did not take.
    if (m_watching) {
        const QString index = indexDir().absolutePath();
        if (!m_watcher.directories().contains(index) && QFileInfo(index).isDir())
            m_watcher.addPath(index);
    }
    update();
}

ResourceFolderModel::ResourceMaker ResourceFolderModel::resourceMaker() const
{
    return [](const QFileInfo &file) { return std::make_shared<Resource>(file); };
}

Task::Ptr ResourceFolderModel::createUpdateTask()
{
    return Task::Ptr(new ResourceFolderLoadTask(m_dir, indexDir(), m_isIndexed, m_firstFolderLoad, resourceMaker()));
}

bool ResourceFolderModel::update()
{
    QMutexLocker locker(&resourceUpdateLock);
    if (m_currentUpdateTask) {
        m_updateScheduled = true;
        return false;
    }
    Task::Ptr task = createUpdateTask();
    m_firstFolderLoad = false;
    m_currentUpdateTask = task;

    connect(task.get(), &Task::succeeded, this, &ResourceFolderModel::onUpdateSucceeded, Qt::QueuedConnection);
    connect(task.get(), &Task::failed, this, &ResourceFolderModel::onUpdateFailed, Qt::QueuedConnection);
    connect(task.get(), &Task::finished, this, &ResourceFolderModel::updateEnded, Qt::QueuedConnection);

    m_preUpdateTask = createPreUpdateTask();
    startUpdateTask(task);
    return true;
}

void ResourceFolderModel::startUpdateTask(const Task::Ptr &task)
{
    // The model waits for this run in its destructor, so the raw pointers outlive it. A
    // pre-update step (moving files about) runs first on the same pool thread, and the scan
    // follows whatever its outcome, so a failed step cannot leave the scan waiting forever.
    Task *scan = task.get();
    Task *preUpdate = m_preUpdateTask.get();
    m_currentUpdateRun = QtConcurrent::run(QThreadPool::globalInstance(), [preUpdate, scan] {
        if (preUpdate)
            preUpdate->run();
        scan->run();
    });
}

void ResourceFolderModel::updateEnded()
{
    // The scan has ended once its rows are all in: a scan asked for meanwhile waits for that.
    if (!m_addedRows.isEmpty()) {
        m_updateEndWaits = true;
        return;
    }
    m_updateEndWaits = false;
    m_currentUpdateRun.waitForFinished(); // the run has emitted its last signal; this is immediate
    m_currentUpdateTask.reset();
    m_preUpdateTask.reset();
    if (!m_updateScheduled) {
        emit updateFinished();
        return;
    }
    m_updateScheduled = false;
    update();
}

void ResourceFolderModel::onUpdateSucceeded()
{
    auto *task = qobject_cast<ResourceFolderLoadTask *>(m_currentUpdateTask.get());
    if (!task)
        return;
    QMap<QString, Resource::Ptr> &newResources = task->result()->resources;
    const QList<QString> currentKeys = m_resourcesIndex.keys();
    const QList<QString> newKeys = newResources.keys();
    applyUpdates(QSet<QString>(currentKeys.begin(), currentKeys.end()), QSet<QString>(newKeys.begin(), newKeys.end()),
                 newResources);
}

void ResourceFolderModel::abortParse(const Resource &resource)
{
    if (!resource.isResolving())
        return;
    // A parse that has started runs on the pool to its end and its result is then not taken,
    // as its ticket is no row's any more; one still queued never starts. Its end is reported
    // later all the same, as every parse's is, and never in the middle of a change of rows.
    const int ticket = resource.resolutionTicket();
    if (!m_queuedParses.removeOne(ticket))
        return;
    QMetaObject::invokeMethod(this, [this, ticket] { parseEnded(ticket); }, Qt::QueuedConnection);
}

void ResourceFolderModel::applyUpdates(const QSet<QString> &currentSet, const QSet<QString> &newSet,
                                       QMap<QString, Resource::Ptr> &newResources)
{
    for (const QString &id : currentSet & newSet) {
        const int row = m_resourcesIndex.value(id);
        Resource::Ptr &current = m_resources[row];
        const Resource::Ptr &fresh = newResources[id];
        // A record written or removed beside an unchanged file changes the row all the same.
        if (current->dateTimeChanged() == fresh->dateTimeChanged() && sameRecord(*current, *fresh)) {
            const bool hadIssues = current->hasIssues();
            current->updateIssues(m_instance);
            if (hadIssues != current->hasIssues())
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            continue;
        }
        abortParse(*current);
        current = fresh;
        current->updateIssues(m_instance);
        resolveResource(current);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

    QList<int> removedRows;
    for (const QString &id : currentSet - newSet)
        removedRows << m_resourcesIndex.value(id);
    std::sort(removedRows.begin(), removedRows.end(), std::greater<>());
    for (const int row : std::as_const(removedRows)) {
        abortParse(*m_resources.at(row));
        beginRemoveRows({}, row, row);
        m_resources.removeAt(row);
        endRemoveRows();
    }

    rebuildIndex();
    // In the scan's order (by file name), so a first load shows the folder as listed.
    for (auto it = newResources.cbegin(); it != newResources.cend(); ++it)
        if (!currentSet.contains(it.key()))
            m_addedRows.append(it.value());
    insertAddedRows();
}

void ResourceFolderModel::insertAddedRows()
{
    const qsizetype count = std::min(m_addedRows.size(), m_addedRowsSlice);
    QElapsedTimer took;
    took.start();
    if (count > 0) {
        const int first = int(m_resources.size());
        beginInsertRows({}, first, first + int(count) - 1);
        for (qsizetype at = 0; at < count; ++at) {
            const Resource::Ptr &resource = m_addedRows.at(at);
            resource->updateIssues(m_instance);
            m_resourcesIndex.insert(resource->internalId(), int(m_resources.size()));
            m_resources.append(resource);
        }
        endInsertRows();
        // Parsed once they are rows: a parse's result goes to the row that holds its resource.
        for (qsizetype at = 0; at < count; ++at)
            resolveResource(m_addedRows.at(at));
        m_addedRows.remove(0, count);
        const qint64 spent = std::max<qint64>(took.nsecsElapsed(), 1);
        m_addedRowsSlice = std::clamp<qsizetype>(qsizetype(count * addedRowsTurn / spent), addedRowsLeastSlice,
                                                 addedRowsMostSlice);
    }
    if (!m_addedRows.isEmpty())
        m_addedRowsTimer.start();
    else if (m_updateEndWaits)
        updateEnded();
}

void ResourceFolderModel::rebuildIndex()
{
    m_resourcesIndex.clear();
    for (int row = 0; row < m_resources.size(); ++row)
        m_resourcesIndex.insert(m_resources.at(row)->internalId(), row);
}

void ResourceFolderModel::resolveResource(const Resource::Ptr &resource)
{
    if (resource->isResolving() || resource->isResolved())
        return;
    Task::Ptr task = createParseTask(*resource);
    if (!task)
        return;

    const int ticket = m_nextResolutionTicket.fetch_add(1);
    resource->setResolving(true, ticket);
    m_activeParseTasks.insert(ticket, task);

    connect(task.get(), &Task::finished, this, [this, ticket, resource] { parseRan(ticket, resource); },
            Qt::QueuedConnection);

    m_queuedParses.append(ticket);
    startQueuedParses();
}

void ResourceFolderModel::startQueuedParses()
{
    while (m_startedParses.size() < m_parseLimit && !m_queuedParses.isEmpty()) {
        const int ticket = m_queuedParses.takeFirst();
        const Task::Ptr task = m_activeParseTasks.value(ticket);
        if (!task)
            continue;
        m_startedParses.insert(ticket);
        // The files are read on the pool; the run holds the task, so it is released (on this
        // thread, by its deferred deletion) only once the run is over.
        m_parsePool.start([task] { task->run(); });
    }
}

void ResourceFolderModel::parseRan(int ticket, const Resource::Ptr &resource)
{
    // The pool's thread is free for the next parse at once; the result waits for its batch.
    m_startedParses.remove(ticket);
    startQueuedParses();
    m_endedParses.append({ticket, resource});
    if (!m_endedParsesTimer.isActive())
        m_endedParsesTimer.start();
}

void ResourceFolderModel::takeEndedParses()
{
    const qsizetype count = std::min(m_endedParses.size(), endedParsesBatch);
    const QList<EndedParse> batch = m_endedParses.first(count);
    m_endedParses.remove(0, count);
    if (!m_endedParses.isEmpty())
        m_endedParsesTimer.start();

    // The rows that took a result are told of first, in one change; failed parses then take
    // their rows away, which moves the rows below them.
    QList<const EndedParse *> failed;
    for (const EndedParse &ended : batch) {
        const Task::Ptr task = m_activeParseTasks.value(ended.ticket);
        if (task && task->wasSuccessful())
            onParseSucceeded(ended.ticket, ended.resource->internalId());
        else if (task && task->runState() == Task::RunState::Failed)
            failed.append(&ended);
    }
    if (m_parsedLast >= 0) {
        const int first = std::exchange(m_parsedFirst, -1);
        const int last = std::exchange(m_parsedLast, -1);
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }
    for (const EndedParse *ended : std::as_const(failed))
        onParseFailed(ended->ticket, ended->resource->internalId());
    for (const EndedParse &ended : batch) {
        m_activeParseTasks.remove(ended.ticket);
        emit parseFinished();
    }
}

void ResourceFolderModel::noteRowParsed(int row)
{
    m_parsedFirst = m_parsedFirst < 0 ? row : std::min(m_parsedFirst, row);
    m_parsedLast = std::max(m_parsedLast, row);
}

void ResourceFolderModel::parseEnded(int ticket)
{
    m_startedParses.remove(ticket);
    m_activeParseTasks.remove(ticket);
    startQueuedParses();
    emit parseFinished();
}

Resource::Ptr ResourceFolderModel::sharedResource(const Resource &resource) const
{
    for (const Resource::Ptr &held : m_resources)
        if (held.get() == &resource)
            return held;
    return {};
}

void ResourceFolderModel::onParseSucceeded(int ticket, const QString &resourceId)
{
    if (!m_activeParseTasks.contains(ticket) || !m_resourcesIndex.contains(resourceId))
        return;
    const int row = m_resourcesIndex.value(resourceId);
    Resource &resource = *m_resources.at(row);
    if (resource.resolutionTicket() != ticket)
        return;
    // The parse filled the resource's texts on its worker.
    resource.refreshSearchText();
    noteRowParsed(row);
}

void ResourceFolderModel::onParseFailed(int ticket, const QString &resourceId)
{
    if (!m_activeParseTasks.contains(ticket) || !m_resourcesIndex.contains(resourceId))
        return;
    const int row = m_resourcesIndex.value(resourceId);
    // A rescan may have put a newer file under the same name, with a parse of its own: the
    // failure of the older one says nothing about it.
    if (m_resources.at(row)->resolutionTicket() != ticket)
        return;
    beginRemoveRows({}, row, row);
    m_resources.removeAt(row);
    rebuildIndex();
    endRemoveRows();
}

int ResourceFolderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_resources.size());
}

int ResourceFolderModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NUM_COLUMNS;
}

int ResourceFolderModel::columnOfName(const QString &name) const
{
    return int(m_columnNames.indexOf(name));
}

bool ResourceFolderModel::showIssues() const
{
    return AppServices::boolSetting(QStringLiteral("ShowModIncompat"));
}
