#pragma once

#include "core/Expected.h"
#include "core/tasks/Task.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace Meta {

// How a load may use the metadata mirror: offline, a parsed mirror file is good enough
// whatever the index says of it; online, a mirror file must match its expected checksum.
enum class NetworkMode : int { Offline = 0, Online = 1 };

// What the metadata index, a version list and a version share: one JSON document of the
// metadata service, mirrored in the folder "meta", with the SHA-256 its parent document
// announces and the SHA-256 of the mirror file.
class BaseEntity {
    Q_DECLARE_TR_FUNCTIONS(Meta::BaseEntity)

public:
    enum class State : quint8 {
        Unloaded = 0,
        FromDisk = 1,    // parsed from the mirror file
        FromNetwork = 2, // fetched from the service during this run
    };

    virtual ~BaseEntity();

    // The document's path relative to the mirror folder, also relative to the service's base.
    virtual QString mirrorFileName() const = 0;
    virtual QUrl sourceUrl() const;
    // Checks the format version, parses and merges the document into this entity; a document
    // that fails changes nothing.
    virtual Expected<void> loadFromJson(const QJsonObject &object) = 0;

    // The mirror file inside the mirror folder. The names it is made of come from downloaded
    // documents, so a name that would lead out of the folder is refused.
    Expected<QString> mirrorFilePath() const;

    // The running load task when there is one (its mode and force flag stay), else a new one.
    // Not started.
    Task::Ptr makeLoadTask(NetworkMode mode, bool forceUpdate = false);
    Task::Ptr currentLoadTask() const { return m_loadTask; }

    bool loadedAndCurrent() const;

    State state() const { return m_state; }
    void setState(State state) { m_state = state; }
    const QString &expectedSha256() const { return m_sha256; }
    void setExpectedSha256(const QString &sha256) { m_sha256 = sha256; }
    const QString &localFileSha256() const { return m_fileSha256; }
    void setLocalFileSha256(const QString &sha256) { m_fileSha256 = sha256; }

    // The folder the mirror files live in: the download cache's base "meta", which is where
    // downloads of these documents land, or "meta" in the working directory without a cache.
    static QString mirrorFolder();

protected:
    // Refuses a uid or version that cannot be a single file or folder name.
    static Expected<void> checkNamePart(const QString &part);
    // Checks the names the mirror file name is made of.
    virtual Expected<void> checkMirrorNames() const { return {}; }

private:
    QString m_sha256;
    QString m_fileSha256;
    State m_state = State::Unloaded;
    Task::Ptr m_loadTask;
};

} // namespace Meta
