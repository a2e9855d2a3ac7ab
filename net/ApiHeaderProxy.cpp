/*
 * Builds the extra headers for a request by matching its address against the configured service
 * addresses, which are read again on each call. The credential and the download report are decided
 * separately, so a request can carry either, both or neither.
 */
#include "net/ApiHeaderProxy.h"

#include "core/AppServices.h"
#include "net/ServiceKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

namespace Net {

using ServiceKeys::isServiceAddress;

QList<HeaderPair> ApiHeaderProxy::headers(const QNetworkRequest &request) const
{
    QList<HeaderPair> pairs;
    const AppServices *services = AppServices::instance();
    // Without the application services no address can be matched, so even the download report is
    // left out.
    if (!services)
        return pairs;

    const PlatformServices platforms = services->platformServices();
    const QUrl url = request.url();
    const bool flameKeySet = services->capabilities() & AppServices::SupportsFlame;
    if (flameKeySet && ServiceKeys::isCurseForgeAddress(url)) {
        pairs.append({"x-api-key", services->flameApiKey().toUtf8()});
    } else if (isServiceAddress(url, QUrl(platforms.modrinthApiBase))
               || isServiceAddress(url, QUrl(platforms.modrinthStagingApiBase))) {
        const QString token = services->modrinthApiToken();
        if (!token.isNull())
            pairs.append({"Authorization", token.toUtf8()});
    }

    if (isServiceAddress(url, QUrl(platforms.modrinthDownloadBase)) && !m_meta.reason.isEmpty())
        pairs.append({"modrinth-download-meta", downloadMetaJson()});
    return pairs;
}

QByteArray ApiHeaderProxy::downloadMetaJson() const
{
    QJsonObject object;
    // Unset fields are left out: a reason "update" and a loader "fabric" alone give
    // {"loader":"fabric","reason":"update"}, on one line as a header value must be.
    const auto addIfSet = [&object](const char *key, const QString &value) {
        if (!value.isEmpty())
            object.insert(QLatin1String(key), value);
    };
    addIfSet("reason", m_meta.reason);
    addIfSet("game_version", m_meta.gameVersion);
    addIfSet("loader", m_meta.loader);
    addIfSet("dependent_on", m_meta.dependentOn);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Net
