#include "modplatform/flame/FlameAPI.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "net/ApiHeaderProxy.h"

#include <utility>

FlameAPI::FlameAPI(QString baseUrl) : m_baseUrl(std::move(baseUrl)) {}

FlameAPI::FileInfo FlameAPI::fileInfoTask(const QString &addonId, const QString &fileId) const
{
    // The ids come from links: encoded, so neither can add a path step or a query.
    const QUrl url(QStringLiteral("%1/mods/%2/files/%3")
                       .arg(m_baseUrl, QString::fromLatin1(QUrl::toPercentEncoding(addonId)),
                            QString::fromLatin1(QUrl::toPercentEncoding(fileId))));
    auto [request, response] = Net::Request::makeByteArrayDownload(url);
    request->attachHeaderProxy(std::make_unique<Net::ApiHeaderProxy>());
    AppServices *services = AppServices::instance();
    auto job = makeShared<NetJob>(QStringLiteral("Flame::GetFile"), services ? services->network() : nullptr);
    job->addRequest(request);
    return {job, response};
}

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
