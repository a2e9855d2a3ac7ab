/*
 * Classifies addresses by scheme and host without any network lookup.
 */
#include "net/WebUrl.h"

#include <QHostAddress>

namespace WebUrl {

bool isWeb(const QUrl &url)
{
    // QUrl keeps the scheme in lower case, so "HTTPS:" passes as it should.
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

bool isHttpsOrLoopback(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    // Any other host name gives a null QHostAddress, which is not loopback, so only literal
    // loopback addresses pass.
    return url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
}

QUrl fromText(const QString &text)
{
    // StrictMode rejects malformed text instead of repairing it, so surrounding spaces are trimmed
    // first.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return isWeb(url) ? url : QUrl();
}

} // namespace WebUrl
