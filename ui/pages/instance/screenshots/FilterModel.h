#pragma once

#include "ui/pages/instance/screenshots/ThumbnailRunnable.h"

#include <QFileSystemWatcher>
#include <QIdentityProxyModel>
#include <QSet>
#include <QThreadPool>

#include <memory>

// Shows the screenshots' names without ".png" and their thumbnails, made in the background on
// a private pool and cached; a file that changes on disk gets a new thumbnail.
class FilterModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    explicit FilterModel(QObject *parent = nullptr);
    // Drops the queued jobs and waits for the running ones: they write into our cache.
    ~FilterModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Renames the file to the value followed by ".png"; a refused rename emits renameFailed.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void renameFailed(const QString &oldName, const QString &newName);

private slots:
    void thumbnailReady(const QString &path);
    void thumbnailFailed(const QString &path);
    void fileChanged(const QString &path);

private:
    void queueThumbnail(const QString &path) const;

    std::shared_ptr<ThumbnailCache> m_thumbnailCache;
    mutable QThreadPool m_thumbnailingPool;
    QSet<QString> m_failed;
    // Paths with a job queued or running: a view repaints many times before a job ends, and
    // one job per image is enough.
    mutable QSet<QString> m_queued;
    mutable QSet<QString> m_watchedFiles;
    mutable QFileSystemWatcher m_watcher;
};
