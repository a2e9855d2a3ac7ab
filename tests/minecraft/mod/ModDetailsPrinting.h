/*
 * Lets the mod tests keep ModDetails in data tables, build them in one call and read them in
 * failure messages. The metatype declarations are what allow the records as column types for
 * addColumn() and QFETCH, and the toString() overloads supply the text that QCOMPARE prints.
 */
#pragma once

#include "minecraft/mod/ModDetails.h"

#include <QMetaType>
#include <QStringList>
#include <QTest>

Q_DECLARE_METATYPE(ModDetails)
Q_DECLARE_METATYPE(ModLicense)

// What QCOMPARE prints of a record that differs: every field that is set.
inline char *toString(const ModDetails &details)
{
    QStringList fields;
    const auto add = [&fields](const char *name, const QString &value) {
        if (!value.isEmpty())
            fields << QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), value);
    };
    add("modId", details.modId);
    add("name", details.name);
    add("version", details.version);
    add("gameVersion", details.gameVersion);
    add("homeUrl", details.homeUrl);
    add("description", details.description);
    // Joined with a bar so that one author "Ann, Bob" prints differently from two authors, which
    // give Ann|Bob.
    add("authors", details.authors.join(QLatin1Char('|')));
    add("issueTracker", details.issueTracker);
    for (const ModLicense &license : details.licenses)
        add("license", QStringList{license.name, license.id, license.url, license.description}.join(QLatin1Char('|')));
    add("iconFile", details.iconFile);
    add("dependencies", details.dependencies.join(QLatin1Char('|')));
    // The loaders are a set of flags and print as their combined number; an empty set is left out.
    if (details.loaders)
        add("loaders", QString::number(details.loaders.toInt()));
    // QTest::toString() allocates the text with new[], and whoever receives it has to delete it;
    // QCOMPARE does so itself.
    return QTest::toString(fields.join(QLatin1Char(' ')));
}

inline char *toString(const ModLicense &license)
{
    return QTest::toString(
        QStringList{license.name, license.id, license.url, license.description}.join(QLatin1Char('|')));
}

// A record with the fields most rows set; the rest are filled by the row.
inline ModDetails modDetails(ModPlatform::ModLoaderTypes loaders, const QString &id = {}, const QString &name = {},
                             const QString &version = {})
{
    ModDetails details;
    details.loaders = loaders;
    details.modId = id;
    details.name = name;
    details.version = version;
    return details;
}
