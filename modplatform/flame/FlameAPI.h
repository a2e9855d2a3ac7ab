#pragma once

#include "modplatform/ResourceAPI.h"
#include "net/NetJob.h"

#include <QByteArray>

#include <memory>

// The CurseForge web API. Its ids are numbers: any other id is refused before a request,
// which carries the API key, is made.
class FlameAPI : public ResourceAPI {
public:
    explicit FlameAPI(QString baseUrl = defaultBaseUrl());

    // The CurseForge API base of the platform services in use.
    static QString defaultBaseUrl();
    static bool isPlainId(const QString &id);

    using FileInfo = BufferedJob;
    // The request for the record of one file of a project.
    FileInfo fileInfoTask(const QString &projectId, const QString &fileId) const;

    QList<SortOrder> sortingMethods() const override { return {}; }
    ProjectRequest getProject(const QString &projectId) const override;
    QString serviceName() const override { return QStringLiteral("CurseForge"); }
    Expected<void> readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object) const override;
    Expected<ModPlatform::IndexedVersion> readVersion(const QJsonObject &object,
                                                      ModPlatform::ResourceType type) const override;
    Expected<QJsonArray> resultsArray(const QJsonDocument &document) const override;

private:
    QString m_baseUrl;
};
