#include "modplatform/modrinth/ModrinthAPI.h"

#include <QStringList>

QString ModrinthAPI::modpackIdFromUrl(const QUrl &url)
{
    if (url.scheme() != QLatin1String("modrinth") || url.host().toLower() != QLatin1String("modpack"))
        return {};
    const QStringList parts = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 1)
        return {};
    return parts.first().trimmed();
}
