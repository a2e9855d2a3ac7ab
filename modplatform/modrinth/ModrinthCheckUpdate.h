#pragma once

#include "modplatform/updates/CheckUpdateTask.h"

#include <QHash>
#include <QString>

#include <optional>

// The Modrinth update check: resources are known by their sha512 (stored in their metadata, or
// computed), and the newest version of all of them is asked for in one request per loader. The
// instance's loaders are tried first, then the other loaders the resources declare; a resource
// left unanswered after the last loader is reported through checkFailed, with the reason of a
// request that failed for it when one did.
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
    void checkVersionsResponse(const QByteArray &response, std::optional<ModPlatform::ModLoaderTypes> loader);
    void checkNextLoader();

private:
    void enterMapping(const QString &hash, const Resource::Ptr &resource);
    void answer(const QString &hash, Resource *resource, const ModPlatform::IndexedVersion &version);

    QHash<QString, Resource::Ptr> m_mappings; // hash → resource still waiting for an answer
    QHash<QString, QString> m_requestFailures; // hash → why a request asking for it failed
    QString m_hashType;
    int m_loaderIndex = 0;
    int m_initialLoaderCount = 0;
};
