#pragma once

#include "net/cache/MetaEntry.h"
#include "net/SerialWorker.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <map>

class QJsonObject;

// The persistent download cache. Files live in named base folders; for each the cache keeps a
// MetaEntry, and the entries survive restarts in a JSON index file written some time after the
// last change. Lives on the GUI thread; no locking. The index is written on a worker, after a
// sync of the files stored since the last write: downloads put their files in place without a
// sync each, and the index must never vouch for a file that a crash could still take away. Only
// those files are synced, never their whole file system, which would wait for every other
// program's writes there too (seconds under load, right after a build say).
class HttpMetaCache : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultSaveDelay {30000};

    // Loads nothing yet: the bases are registered first, then loadFile() runs.
    explicit HttpMetaCache(QString indexPath, QObject *parent = nullptr);
    ~HttpMetaCache() override;

    // A name that is registered already keeps its first folder.
    void registerBase(const QString &base, const QString &folder);
    // Empty for an unknown base.
    QString baseFolder(const QString &base) const;

    // The valid entry of the file, or a new stale one; never null. The path is cleaned of
    // characters that file names cannot hold. A file whose time changed since it was recorded
    // is not hashed here: its entry comes back stale, so the download that follows asks the
    // server and checks the file's checksum on a worker (MetaCacheSink).
    MetaEntry::Ptr lookupEntry(const QString &base, const QString &relativePath, const QString &expectedETag = {});
    // The path, relative to its base's folder, that a file asked for under relativePath is kept
    // at: characters that file names cannot hold become "-". Whoever looks for a cached file
    // without an entry (a mirror read offline, a library at launch) takes this path too.
    static QString storedPath(const QString &relativePath);
    MetaEntry::Ptr newStaleEntry(const QString &base, const QString &relativePath) const;
    // Puts a fresh entry into its base, replacing one under the same path.
    bool storeEntry(const MetaEntry::Ptr &entry);
    // Marks the entry stale; it is left out of the next save.
    bool invalidateEntry(const MetaEntry::Ptr &entry);
    // Forgets every entry and deletes the content of every base folder; true only if every
    // folder was cleared.
    bool dropEntries();

    // Reads the index of the registered bases. On a worker, it removes the partial downloads
    // that an earlier run left in their folders.
    void loadFile();

    // How long after the last change the index is written.
    void setSaveDelay(std::chrono::milliseconds delay);

public slots:
    // Starts writing the index; indexSaved() follows. The destructor waits for the last write.
    void SaveNow();

signals:
    // A write of the index ended, written or not (a failure is logged).
    void indexSaved();

private:
    struct CacheBase {
        QString folder;
        std::map<QString, MetaEntry::Ptr> entries;
    };

    MetaEntry::Ptr validEntry(CacheBase &base, const QString &path, const QString &expectedETag);
    bool loadEntry(const QJsonObject &object);
    void sweepLeftoverDownloads();
    void scheduleSave();

    std::map<QString, CacheBase> m_bases;
    // The files of the entries stored since the index was last written, which its next write
    // makes durable first.
    QSet<QString> m_unsyncedFiles;
    QString m_indexPath;
    QTimer m_saveTimer;
    // The index is written only once it was read, so a cache that never loaded cannot replace
    // the entries on disk with none.
    bool m_loaded = false;
    Net::SerialWorker m_worker; // writes the index in the order the saves were asked for
};
