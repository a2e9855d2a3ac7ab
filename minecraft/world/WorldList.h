#pragma once

#include "core/QObjectPtr.h"
#include "minecraft/world/World.h"

#include <QAbstractListModel>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>

class BaseInstance;
class CopyWorldTask;
class DeleteWorldTask;
class InstallWorldTask;
class QFileSystemWatcher;

// The worlds of an instance's saves folder: one row per folder holding "level.dat", in the
// folder's order (by name, ignoring case, as the locale sorts). A reload lists the folders on
// the GUI thread; each world's level data and size are then read by a job of its own on the
// global thread pool and come back by a queued call. GUI thread only.
class WorldList : public QAbstractListModel {
    Q_OBJECT

public:
    enum Column { NameColumn = 0, GameModeColumn, LastPlayedColumn, SizeColumn, InfoColumn, ColumnCount };
    enum Roles {
        WorldPointerRole = Qt::UserRole + 1,
        FolderPathRole,
        SeedRole,
        LevelNameRole,
        GameTypeRole,
        LastPlayedRole,
        SizeRole,
        IconPathRole,
    };

    // Makes the folder when missing. instance: the owner, for the link checks (not owned; may
    // be null, the saves folder then stands in for its folder).
    WorldList(const QString &savesFolder, BaseInstance *instance, QObject *parent = nullptr);
    // Cancels the background jobs and waits for those already running.
    ~WorldList() override;

    const QDir &folder() const { return m_folder; }
    const QList<World> &worlds() const { return m_worlds; }
    QString instanceFolder() const;

    // Bytes the world takes: an archive's file size, or the sum of the files below a folder
    // (hidden ones and special files left out, links counted by their target); -1 for anything
    // else, and once cancelled is set.
    static qint64 sizeOnDisk(const QFileInfo &source, const std::atomic_bool &cancelled);

    // Reloads now and then whenever the folder changes.
    void beginWatching();
    void endWatching();

    // Lists the folder again; false when it cannot be read (the rows then stay).
    virtual bool reload();
    // Deletes the row's "icon.png".
    virtual bool removeIcon(int row);
    // Deletes the worlds of the rows from disk and drops the rows, whatever the deletion gave.
    virtual bool deleteRange(int first, int last);
    virtual bool folderReadable() const;

    // Installs a world folder or archive into the saves folder now, on the calling thread.
    void installWorldFile(const QFileInfo &file);
    // Drops the first row whose world lies at the source's path; true when there was one.
    bool removeWorld(const QFileInfo &source);

    // New tasks that the caller owns and starts; null for a row outside the list.
    shared_qobject_ptr<InstallWorldTask> makeInstallTask(const QFileInfo &archive);
    shared_qobject_ptr<CopyWorldTask> makeCopyTask(int row, const QString &newName);
    shared_qobject_ptr<DeleteWorldTask> makeDeleteTask(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

signals:
    // Rows were removed by deleteRange or a finished delete task.
    void changed();

public slots:
    // Reads every row's level data and size in the background.
    void loadWorldsAsync();

private slots:
    void directoryChanged(const QString &path);

private:
    void takeLoadedWorld(int row, const World &world);
    QVariant displayData(const World &world, int column) const;
    QString linkText(const World &world) const;
    QString linkToolTip(const World &world) const;
    void stopJobs();
    void watchNewFolders();
    void removeLeftoverCopies();

    BaseInstance *m_instance = nullptr; // not owned: the owner
    QFileSystemWatcher *m_watcher = nullptr; // owned as a child
    bool m_watching = false;
    QDir m_folder;
    QList<World> m_worlds;
    // Folders of the saves folder without "level.dat" at the last reload: worlds being made.
    QStringList m_foldersWithoutLevel;
    QList<QFuture<void>> m_jobs;
    // Set when the list goes: jobs that have not begun stop at once.
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
};
