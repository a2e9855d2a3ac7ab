/*
 * Tells whether an address belongs to a configured service by comparing scheme, host and port, and
 * picks the advice shown when CurseForge refuses a request.
 */
#include "net/ServiceKeys.h"

#include "core/AppServices.h"

#include <QCoreApplication>
#include <QUrl>

namespace Net::ServiceKeys {

namespace {

constexpr int httpsPort = 443;

QString serviceKeysTr(const char *text)
{
    return QCoreApplication::translate("ServiceKeys", text);
}

} // namespace

// The path is not compared. An empty service address has no https scheme, so it matches nothing.
bool isServiceAddress(const QUrl &url, const QUrl &service)
{
    const QLatin1String https("https");
    return url.scheme() == https && service.scheme() == https
        && url.host(QUrl::FullyDecoded) == service.host(QUrl::FullyDecoded)
        && url.port(httpsPort) == service.port(httpsPort);
}

bool isCurseForgeAddress(const QUrl &url)
{
    const PlatformServices platforms = AppServices::platformServicesInUse();
    return isServiceAddress(url, QUrl(platforms.curseforgeApiBase))
        || isServiceAddress(url, QUrl(platforms.curseforgeDownloadBase));
}

QString refusalNote(const QUrl &url, int httpStatus)
{
    const AppServices *services = AppServices::instance();
    // Without an AppServices instance the capabilities cannot be asked, so there is no note.
    if ((httpStatus != 401 && httpStatus != 403) || !services || !isCurseForgeAddress(url))
        return {};
    // A missing capability is taken as no key set; otherwise the key itself was refused.
    if (!(services->capabilities() & AppServices::SupportsFlame))
        return serviceKeysTr("No CurseForge API key is set: enter one in Settings, Services.");
    return serviceKeysTr("CurseForge refused the API key: check the key in Settings, Services.");
}

} // namespace Net::ServiceKeys
