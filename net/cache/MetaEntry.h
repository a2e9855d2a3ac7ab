#pragma once

#include "core/Expected.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

// One file of the download cache: where it is, its checksum, the server's validators and how
// long the copy stays fresh. Always held through a shared pointer: the cache, the cache sink and
// the requester share one object and see each other's changes.
class MetaEntry {
    Q_DECLARE_TR_FUNCTIONS(MetaEntry)

public:
    using Ptr = std::shared_ptr<MetaEntry>;

    const QString &baseName() const { return m_baseName; }
    void setBaseName(const QString &name) { m_baseName = name; }
    // Filled in when the cache hands the entry out; not kept in the index.
    const QString &baseFolder() const { return m_baseFolder; }
    void setBaseFolder(const QString &folder) { m_baseFolder = folder; }
    // The entry's key within its base.
    const QString &relativePath() const { return m_relativePath; }
    void setRelativePath(const QString &path) { m_relativePath = path; }

    // The file below the base folder. Relative paths come from downloaded documents, so one
    // that would leave the folder (".." parts, absolute paths) is refused, as is an entry of no
    // known base.
    Expected<QString> fullPath() const;

    // Lower-case hex MD5 of the content; empty when unknown.
    const QString &md5sum() const { return m_md5sum; }
    void setMd5sum(const QString &md5sum) { m_md5sum = md5sum; }
    // The "ETag" header as received.
    const QString &etag() const { return m_etag; }
    void setETag(const QString &etag) { m_etag = etag; }
    // The file's modification time as last seen, UTC milliseconds since the epoch.
    qint64 localChangedTimestamp() const { return m_localChangedTimestamp; }
    void setLocalChangedTimestamp(qint64 timestamp) { m_localChangedTimestamp = timestamp; }
    // The "Last-Modified" header as received.
    const QString &remoteChangedTimestamp() const { return m_remoteChangedTimestamp; }
    void setRemoteChangedTimestamp(const QString &timestamp) { m_remoteChangedTimestamp = timestamp; }
    // Forgets the ETag and Last-Modified values, so the next request is unconditional and
    // fetches the whole file.
    void clearValidators();
    // Seconds: the "Age" the server reported, and the freshness lifetime.
    qint64 currentAge() const { return m_currentAge; }
    void setCurrentAge(qint64 seconds) { m_currentAge = seconds; }
    qint64 maximumAge() const { return m_maximumAge; }
    void setMaximumAge(qint64 seconds) { m_maximumAge = seconds; }

    bool isEternal() const { return m_eternal; }
    void setEternal(bool eternal) { m_eternal = eternal; }
    // A stale entry must be fetched again; the cache neither stores nor saves it.
    bool isStale() const { return m_stale; }
    void setStale(bool stale) { m_stale = stale; }

private:
    QString m_baseName;
    QString m_baseFolder;
    QString m_relativePath;
    QString m_md5sum;
    QString m_etag;
    qint64 m_localChangedTimestamp = 0;
    QString m_remoteChangedTimestamp;
    qint64 m_currentAge = 0;
    qint64 m_maximumAge = 0;
    bool m_eternal = false;
    bool m_stale = true;
};
