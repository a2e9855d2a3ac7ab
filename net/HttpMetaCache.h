#pragma once

#include "net/MetaEntry.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <map>

class QJsonObject;

// The persistent download cache. Files live in named base folders; for each the cache keeps a
// MetaEntry, and the entries survive restarts in a JSON index file written some time after the
// last change. Lives on the GUI thread; no locking.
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
    // characters that file names cannot hold.
    MetaEntry::Ptr lookupEntry(const QString &base, const QString &relativePath, const QString &expectedETag = {});
    MetaEntry::Ptr newStaleEntry(const QString &base, const QString &relativePath) const;
    // Puts a fresh entry into its base, replacing one under the same path.
    bool storeEntry(const MetaEntry::Ptr &entry);
    // Marks the entry stale; it is left out of the next save.
    bool invalidateEntry(const MetaEntry::Ptr &entry);
    // Forgets every entry and deletes the content of every base folder; true only if every
    // folder was cleared.
    bool dropEntries();

    void loadFile();

    // How long after the last change the index is written.
    void setSaveDelay(std::chrono::milliseconds delay);

public slots:
    void SaveNow();

private:
    struct CacheBase {
        QString folder;
        std::map<QString, MetaEntry::Ptr> entries;
    };

    MetaEntry::Ptr validEntry(CacheBase &base, const QString &path, const QString &expectedETag);
    bool loadEntry(const QJsonObject &object);
    void scheduleSave();

    std::map<QString, CacheBase> m_bases;
    QString m_indexPath;
    QTimer m_saveTimer;
    // The index is written only once it was read, so a cache that never loaded cannot replace
    // the entries on disk with none.
    bool m_loaded = false;
};
