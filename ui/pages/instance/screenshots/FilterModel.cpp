/*
 * Sits between a file model and its view. data() answers picture requests from the cache, or with
 * a placeholder while a pool job makes the thumbnail. The job's queued result reaches
 * thumbnailReady(), which has the item repainted, or thumbnailFailed(), which stops further tries
 * until the file changes. The path sets belong to the model's own thread; only the cache is shared
 * with the workers.
 */
#include "ui/pages/instance/screenshots/FilterModel.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemModel>

namespace {
const QString placeholderKey = QStringLiteral("placeholder");
const QString pngSuffix = QStringLiteral(".png");
} // namespace

FilterModel::FilterModel(QObject *parent)
    : QIdentityProxyModel(parent), m_thumbnailCache(std::make_shared<ThumbnailCache>())
{
    m_thumbnailingPool.setMaxThreadCount(4);
    // The placeholder shares the cache with the thumbnails; its key cannot clash with theirs,
    // which are full file paths.
    m_thumbnailCache->store(placeholderKey, QIcon::fromTheme(QStringLiteral("screenshot-placeholder")));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FilterModel::fileChanged);
}

FilterModel::~FilterModel()
{
    m_thumbnailingPool.clear();
    // The first wait only decides whether the delay is logged. The second has no limit, as a
    // running job cannot be interrupted.
    if (!m_thumbnailingPool.waitForDone(500)) {
        qDebug() << "Thumbnail pool took longer than 500ms to finish";
        m_thumbnailingPool.waitForDone();
    }
}

QVariant FilterModel::data(const QModelIndex &proxyIndex, int role) const
{
    const QAbstractItemModel *model = sourceModel();
    if (!model)
        return {};
    const QModelIndex source = mapToSource(proxyIndex);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        QString name = model->data(source, role).toString();
        // The edit role is cut too, so "a.png" is edited as "a" and setData() puts the suffix
        // back.
        if (name.endsWith(pngSuffix))
            name.chop(pngSuffix.size());
        return name;
    }
    if (role != Qt::DecorationRole)
        return model->data(source, role);

    const QString path = model->data(source, QFileSystemModel::FilePathRole).toString();
    if (path.isEmpty())
        return {};
    // Watching starts when a picture is first asked for, so files never shown cost no watch.
    if (!m_watchedFiles.contains(path)) {
        m_watcher.addPath(path);
        m_watchedFiles.insert(path);
    }
    if (const auto icon = m_thumbnailCache->lookup(path))
        return *icon;
    if (!m_failed.contains(path))
        queueThumbnail(path);
    return m_thumbnailCache->lookup(placeholderKey).value_or(QIcon());
}

bool FilterModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    QAbstractItemModel *model = sourceModel();
    if (!model || role != Qt::EditRole)
        return false;
    const QModelIndex source = mapToSource(index);
    const QString oldName = model->data(source, Qt::EditRole).toString();
    const QString newName = value.toString() + pngSuffix;
    // An editor closed without a change counts as success and never touches the disk.
    if (newName == oldName)
        return true;
    const bool renamed = model->setData(source, newName, role);
    if (!renamed)
        emit renameFailed(oldName, newName);
    return renamed;
}

void FilterModel::thumbnailReady(const QString &path)
{
    m_queued.remove(path);
    // Only the item whose thumbnail arrived is painted again.
    auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
    if (!files)
        return;
    const QModelIndex index = mapFromSource(files->index(path));
    if (index.isValid())
        emit dataChanged(index, index, {Qt::DecorationRole});
}

void FilterModel::thumbnailFailed(const QString &path)
{
    m_queued.remove(path);
    m_failed.insert(path);
}

void FilterModel::fileChanged(const QString &path)
{
    m_thumbnailCache->markStale(path);
    // Qt drops the watch on a file that is removed or replaced, so the path is taken out and added
    // afresh if the file still exists.
    m_watcher.removePath(path);
    m_watchedFiles.remove(path);
    m_failed.remove(path);
    if (!QFileInfo::exists(path))
        return;
    m_watcher.addPath(path);
    m_watchedFiles.insert(path);
    // A job still queued for the old contents finds the entry stale and makes it anew; one
    // already past its check may store the old picture, so a new job follows it.
    m_queued.remove(path);
    queueThumbnail(path);
}

void FilterModel::queueThumbnail(const QString &path) const
{
    if (m_queued.contains(path))
        return;
    m_queued.insert(path);
    auto *job = new ThumbnailRunnable(path, m_thumbnailCache);
    auto *self = const_cast<FilterModel *>(this);
    // Both connections are made before start(): the job may run at once, and the pool may delete
    // it, so it must not be touched afterwards.
    connect(job->result(), &ThumbnailingResult::resultsReady, self, &FilterModel::thumbnailReady);
    connect(job->result(), &ThumbnailingResult::resultsFailed, self, &FilterModel::thumbnailFailed);
    m_thumbnailingPool.start(job);
}
