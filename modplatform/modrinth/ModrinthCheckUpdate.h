#pragma once

#include "modplatform/updates/CheckUpdateTask.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <atomic>
#include <optional>

// The Modrinth update check: resources are known by their sha512 (stored in their metadata, or
// computed), and the newest version of all of them is asked for in one request per loader. The
// instance's loaders are tried first, then the other loaders the resources declare; a resource
// left unanswered after the last loader is reported through checkFailed, with the reason of a
// request that failed for it when one did. Each reply is read on a worker before it is applied.
class ModrinthCheckUpdate : public CheckUpdateTask {
    Q_OBJECT

public:
    ModrinthCheckUpdate(QList<Resource::Ptr> resources, QList<Version> gameVersions,
                        QList<ModPlatform::ModLoaderType> loaders, ResourceFolderModel *model,
                        QList<ModPlatform::IndexedVersionType> releaseTypes);

protected slots:
    void executeTask() override;

private slots:
    void getUpdateModsForLoader(std::optional<ModPlatform::ModLoaderTypes> loader = {},
                                bool forceModLoaderCheck = false);
    void checkNextLoader();

private:
    // What a worker read of a latest-versions reply, in reply order: the downloadable version of
    // each waiting hash, and every waiting hash the reply had a version for.
    struct LatestVersions {
        QList<QPair<QString, ModPlatform::IndexedVersion>> versions;
        QSet<QString> answered;
    };
    // Runs on a worker with copies of what it needs; a version that does not read fails the
    // whole reading.
    static Expected<LatestVersions> readLatestVersions(const QByteArray &response, const QSet<QString> &waiting,
                                                       const QString &hashType, const QString &loaderFilter,
                                                       const std::atomic_bool &stop);
    void checkVersionsResponse(const Expected<LatestVersions> &latest);
    void enterMapping(const QString &hash, const Resource::Ptr &resource);
    void answer(const QString &hash, Resource *resource, const ModPlatform::IndexedVersion &version);

    QHash<QString, Resource::Ptr> m_mappings; // hash → resource still waiting for an answer
    QHash<QString, QString> m_requestFailures; // hash → why a request asking for it failed
    QString m_hashType;
    int m_loaderIndex = 0;
    int m_initialLoaderCount = 0;
};
