#pragma once

#include "modplatform/ResourceAPI.h"
#include "net/NetJob.h"

#include <QByteArray>

#include <memory>

// The CurseForge web service; tests point it at their own server.
class FlameAPI : public ResourceAPI {
public:
    explicit FlameAPI(QString baseUrl = defaultBaseUrl());

    static QString defaultBaseUrl() { return QStringLiteral("https://api.curseforge.com/v1"); }

    struct FileInfo {
        NetJob::Ptr job;                      // not started: the caller starts it
        std::shared_ptr<QByteArray> response; // the reply, once the job succeeded
    };
    // The request for the record of one file of a project.
    FileInfo fileInfoTask(const QString &addonId, const QString &fileId) const;

protected:
    QUrl projectInfoUrl(const QString &projectId) const override;
    ModPlatform::ResourceProvider provider() const override { return ModPlatform::ResourceProvider::FLAME; }
    Expected<void> loadProject(const QJsonObject &reply, ModPlatform::IndexedPack &pack) const override;

private:
    QString m_baseUrl;
};
