#include "modplatform/flame/FlameAPI.h"

#include "core/text/Json.h"

#include <utility>

FlameAPI::FlameAPI(QString baseUrl) : m_baseUrl(std::move(baseUrl)) {}

QUrl FlameAPI::projectInfoUrl(const QString &projectId) const
{
    return QUrl(QStringLiteral("%1/mods/%2").arg(m_baseUrl, QString::fromLatin1(QUrl::toPercentEncoding(projectId))));
}

Expected<void> FlameAPI::loadProject(const QJsonObject &reply, ModPlatform::IndexedPack &pack) const
{
    const auto data = Json::objectMemberOrError(reply, QStringLiteral("data"));
    if (!data)
        return Unexpected(data.error());
    const QJsonValue id = data->value(QStringLiteral("id"));
    if (!id.isDouble())
        return Unexpected(QStringLiteral("The reply names no project id"));
    pack.addonId = qint64(id.toDouble());
    pack.provider = ModPlatform::ResourceProvider::FLAME;
    pack.name = data->value(QStringLiteral("name")).toString();
    pack.slug = data->value(QStringLiteral("slug")).toString();
    pack.websiteUrl = data->value(QStringLiteral("links")).toObject().value(QStringLiteral("websiteUrl")).toString();
    return {};
}
