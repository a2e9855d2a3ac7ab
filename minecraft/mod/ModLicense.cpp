/*
 * Splits a licence text at its spaces, takes the web addresses out and keeps the rest as name and
 * description.
 */
#include "minecraft/mod/ModLicense.h"

#include <QStringList>
#include <QUrl>

ModLicense ModLicense::fromText(const QString &text)
{
    ModLicense license;
    QStringList parts = text.split(QLatin1Char(' '));
    QStringList addresses;
    for (const QString &part : std::as_const(parts)) {
        const bool bracketed = part.size() >= 2 && part.startsWith(QLatin1Char('(')) && part.endsWith(QLatin1Char(')'));
        const QUrl url(bracketed ? part.mid(1, part.size() - 2) : part, QUrl::TolerantMode);
        if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty()) {
            // With several addresses the last one is kept, yet all are taken out of the name.
            license.url = url.toString();
            addresses.append(part);
        }
    }
    for (const QString &address : std::as_const(addresses))
        parts.removeOne(address);

    license.name = parts.join(QLatin1Char(' '));
    license.description = license.name;
    // Only a single word serves as id: "MIT" does, "Apache License 2.0" does not.
    if (parts.size() == 1)
        license.id = parts.first();
    return license;
}
