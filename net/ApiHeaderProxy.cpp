#include "net/ApiHeaderProxy.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"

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

// The file hosts are configured by name alone; they serve over https on its usual port.
bool isFileHost(const QUrl &url, const QString &host)
{
    QUrl service;
    service.setScheme(QStringLiteral("https"));
    service.setHost(host);
    return !host.isEmpty() && isServiceAddress(url, service);
}

} // namespace

QList<HeaderPair> ApiHeaderProxy::headers(const QNetworkRequest &request) const
{
    QList<HeaderPair> pairs;
    const AppServices *services = AppServices::instance();
    if (!services)
        return pairs;

    const BuildInfo &build = BuildInfo::current();
    const QUrl url = request.url();
    // The flag reflects the key at start-up, so a key set later needs a restart.
    const bool flameKeySet = services->capabilities() & AppServices::SupportsFlame;
    if (flameKeySet
        && (isServiceAddress(url, QUrl(build.curseforgeApiBase)) || isFileHost(url, build.curseforgeDownloadHost))) {
        pairs.append({"x-api-key", services->flameApiKey().toUtf8()});
    } else if (isServiceAddress(url, QUrl(build.modrinthProdBase))
               || isServiceAddress(url, QUrl(build.modrinthStagingBase))) {
        const QString token = services->modrinthApiToken();
        if (!token.isNull())
            pairs.append({"Authorization", token.toUtf8()});
    }

    if (isFileHost(url, build.modrinthCdnHost) && !m_meta.reason.isEmpty())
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
