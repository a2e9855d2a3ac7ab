#pragma once

#include "core/tasks/ConcurrentTask.h"
#include "minecraft/servers/ServerEntry.h"
#include "minecraft/servers/ServerListFile.h"
#include "minecraft/servers/ServerPingTask.h"
#include "net/SerialWorker.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QFileSystemWatcher;

// The servers of an instance's "servers.dat" (in its game folder) with their online player
// counts. Edits are written a while after the last of a burst. While the instance runs
// (locked) the list is read-only and, while a page shows it, follows the game's changes. A
// file that cannot be read is left alone: the list shows empty, refuses edits and says why.
class ServersModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NameColumn = 0, AddressColumn, OnlineColumn, ColumnCount };
    // The row's ServerEntry, as a pointer without a type; read it, never change it.
    static constexpr int EntryRole = Qt::UserRole;
    static constexpr std::chrono::milliseconds defaultSaveDelay{5000};

    using PingFactory = std::function<ServerPingTask::Ptr(const QString &domain, quint16 port)>;

    explicit ServersModel(const QString &path, QObject *parent = nullptr);
    ~ServersModel() override;

    // How the status of one server is asked; by default the network through the system's
    // resolver.
    void setPingFactory(PingFactory factory) { m_pingFactory = std::move(factory); }
    void setSaveDelay(std::chrono::milliseconds delay) { m_saveTimer.setInterval(delay); }

    QString filePath() const;
    // Why the file was not read; empty when it was (or is missing, which is an empty list).
    QString loadError() const { return m_loadError; }
    bool isDirty() const { return m_dirty; }
    bool isLocked() const { return m_locked; }
    // Edits are taken: the list was read and the instance does not run.
    bool isEditable() const { return m_loaded && !m_loading && m_loadError.isEmpty() && !m_locked; }
    // The file is being read; the list shows what it showed before.
    bool isLoading() const { return m_loading; }

    void observe();
    void unobserve();
    void lock();
    void unlock();

    const ServerEntry *serverAt(int row) const;
    // Each refuses while not editable: -1, false or nothing.
    int addEmptyRow(int position);
    bool removeServer(int row);
    bool moveUp(int row);
    bool moveDown(int row);
    void setName(int row, const QString &name);
    void setAddress(int row, const QString &address);
    void setAcceptsTextures(int row, TexturePolicy policy);

    // Asks every server for its status; a query still running is aborted first.
    void queryServersStatus();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // loadError() changed.
    void loadErrorChanged();

public slots:
    void save_internal();
    void dirChanged(const QString &path);
    void fileChanged(const QString &path);

private:
    // What the file looked like when it was last read or written.
    struct FileStamp {
        bool exists = false;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const FileStamp &) const = default;
    };

    void load();
    void takeLoaded(const FileStamp &stamp, Expected<ServerListFile::Contents> contents);
    void reloadIfChangedOnDisk();
    FileStamp currentStamp() const;
    void scheduleSave();
    void updateWatcher();
    void emitRowChanged(int row, const QList<int> &roles = {});
    int rowOfKey(quint64 key) const;
    void pingFinished(quint64 key, quint64 generation, const ServerPingTask *task);

    QString m_path;
    QList<ServerEntry> m_entries;
    std::shared_ptr<const nbt::tag_compound> m_otherTags;
    QString m_loadError;
    FileStamp m_stamp;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_observed = false;
    bool m_locked = false;
    bool m_dirty = false;
    quint64 m_nextKey = 1;
    quint64 m_queryGeneration = 0;
    mutable QHash<quint64, QIcon> m_icons;

    QFileSystemWatcher *m_watcher; // child
    QTimer m_saveTimer;
    ConcurrentTask::Ptr m_currentQuery;
    PingFactory m_pingFactory;
    // Declared last: it goes first, waiting for a read under way, whose answer is then dropped.
    Net::SerialWorker m_reader;
};
