#include "net/ApiHeaderProxy.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

namespace Net {

namespace {

QString hostOf(const QString &address)
{
    return QUrl(address).host(QUrl::FullyDecoded);
}

} // namespace

QList<HeaderPair> ApiHeaderProxy::headers(const QNetworkRequest &request) const
{
    QList<HeaderPair> pairs;
    const AppServices *services = AppServices::instance();
    if (!services)
        return pairs;

    const BuildInfo &build = BuildInfo::current();
    const QString host = request.url().host(QUrl::FullyDecoded);
    // The flag reflects the key at start-up, so a key set later needs a restart.
    const bool flameKeySet = services->capabilities() & AppServices::SupportsFlame;
    if (flameKeySet && (host == hostOf(build.curseforgeApiBase) || host == build.curseforgeDownloadHost)) {
        pairs.append({"x-api-key", services->flameApiKey().toUtf8()});
    } else if (host == hostOf(build.modrinthProdBase) || host == hostOf(build.modrinthStagingBase)) {
        const QString token = services->modrinthApiToken();
        if (!token.isNull())
            pairs.append({"Authorization", token.toUtf8()});
    }

    if (host == build.modrinthCdnHost && !m_meta.reason.isEmpty())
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
