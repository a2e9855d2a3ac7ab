#pragma once

#include "modplatform/ResourceAPI.h"

// The CurseForge web service; tests point it at their own server.
class FlameAPI : public ResourceAPI {
public:
    explicit FlameAPI(QString baseUrl = defaultBaseUrl());

    static QString defaultBaseUrl() { return QStringLiteral("https://api.curseforge.com/v1"); }

protected:
    QUrl projectInfoUrl(const QString &projectId) const override;
    ModPlatform::ResourceProvider provider() const override { return ModPlatform::ResourceProvider::FLAME; }
    Expected<void> loadProject(const QJsonObject &reply, ModPlatform::IndexedPack &pack) const override;

private:
    QString m_baseUrl;
};
