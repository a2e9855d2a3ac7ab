#include "net/ApiHeaderProxy.h"

#include "core/AppServices.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

namespace Net {

namespace {

constexpr int httpsPort = 443;

// Keys and tokens travel in the clear over http, and another port of the same host may be
// anybody's server: a service's headers go only over https to the host and port of its address.
bool isServiceAddress(const QUrl &url, const QUrl &service)
{
    const QLatin1String https("https");
    return url.scheme() == https && service.scheme() == https
        && url.host(QUrl::FullyDecoded) == service.host(QUrl::FullyDecoded)
        && url.port(httpsPort) == service.port(httpsPort);
}

} // namespace

QList<HeaderPair> ApiHeaderProxy::headers(const QNetworkRequest &request) const
{
    QList<HeaderPair> pairs;
    const AppServices *services = AppServices::instance();
    if (!services)
        return pairs;

    const PlatformServices platforms = services->platformServices();
    const QUrl url = request.url();
    // The flag reflects the key at start-up, so a key set later needs a restart.
    const bool flameKeySet = services->capabilities() & AppServices::SupportsFlame;
    if (flameKeySet
        && (isServiceAddress(url, QUrl(platforms.curseforgeApiBase))
            || isServiceAddress(url, QUrl(platforms.curseforgeDownloadBase)))) {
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
