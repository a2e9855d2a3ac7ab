/*
 * Reads a folder's entries into resources on a pool thread and shows them as a flat list. update()
 * starts a reading with the maker that resourceMaker() supplies, and the future watcher then calls
 * readFinished, which swaps the whole list inside a model reset. Two flags, touched only on the
 * model's thread, keep one reading at a time and remember that another was asked for.
 */
#include "minecraft/mod/ResourceFolderModel.h"

#include "core/files/FileSystem.h"

#include <QDebug>
#include <QDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

// Runs on the pool thread, so it gets everything through its arguments and touches no model
// member.
QList<Resource::Ptr> readFolder(const QString &folder, const std::function<Resource::Ptr(const QFileInfo &)> &make)
{
    QList<Resource::Ptr> resources;
    const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                                    QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries)
        resources.append(make(entry));
    return resources;
}

} // namespace

ResourceFolderModel::ResourceFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata,
                                         bool createFolder, QObject *parent)
    : QAbstractListModel(parent),
      m_folder(QDir(folder).absolutePath()),
      m_instance(instance),
      m_keepsMetadata(keepsMetadata)
{
    if (createFolder && !FS::makeFolder(m_folder))
        qWarning().noquote() << "Cannot create the folder" << m_folder;
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { update(); });
    connect(&m_reading, &QFutureWatcherBase::finished, this, &ResourceFolderModel::readFinished);
}

ResourceFolderModel::~ResourceFolderModel()
{
    m_reading.cancel();
    // Cancelling does not interrupt a function that has already started, so the wait is still
    // needed.
    m_reading.waitForFinished();
}

QString ResourceFolderModel::indexDir() const
{
    return QStringLiteral("%1/.index").arg(m_folder);
}

QStringList ResourceFolderModel::watchedPaths() const
{
    // Metadata kept beside the resources leaves one folder to watch.
    const QString index = indexDir();
    return index == m_folder ? QStringList{m_folder} : QStringList{index, m_folder};
}

void ResourceFolderModel::startWatching()
{
    // A folder that does not exist cannot be watched; that is no reason to skip the other.
    for (const QString &path : watchedPaths())
        if (QFileInfo::exists(path))
            m_watcher.addPath(path);
}

void ResourceFolderModel::stopWatching()
{
    // Paths that startWatching skipped, or that vanished since, are not in the watcher's list and
    // are passed over.
    for (const QString &path : watchedPaths())
        if (m_watcher.directories().contains(path))
            m_watcher.removePath(path);
}

QList<Resource *> ResourceFolderModel::listResources() const
{
    QList<Resource *> resources;
    resources.reserve(m_resources.size());
    for (const Resource::Ptr &resource : m_resources)
        resources.append(resource.get());
    return resources;
}

ResourceFolderModel::ResourceMaker ResourceFolderModel::resourceMaker() const
{
    return [](const QFileInfo &file) { return std::make_shared<Resource>(file); };
}

bool ResourceFolderModel::update()
{
    // Until readFinished has run, the rows do not show the running reading yet; a request now
    // needs a reading of its own after it.
    if (m_isReading) {
        m_readAgain = true;
        return false;
    }
    m_isReading = true;
    // The virtual resourceMaker() is called here, before the hand-over; the pool thread gets only
    // the function it returned.
    m_reading.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), readFolder, m_folder, resourceMaker()));
    return true;
}

void ResourceFolderModel::readFinished()
{
    // Must be cleared before the update() below, which would otherwise only set m_readAgain again
    // and start nothing.
    m_isReading = false;
    if (m_reading.isCanceled())
        return;
    beginResetModel();
    m_resources = m_reading.result();
    endResetModel();
    emit updateFinished();
    // The flag is cleared before the new reading starts, so three requests made during one reading
    // lead to a single further one.
    if (std::exchange(m_readAgain, false))
        update();
}

int ResourceFolderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_resources.size());
}

QVariant ResourceFolderModel::data(const QModelIndex &index, int role) const
{
    // Turns away stale or foreign indexes, so at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Resource &resource = *m_resources.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return resource.fileinfo().fileName();
    case EnabledRole:
        return resource.enabled();
    default:
        return {};
    }
}
