// The descriptors of LiteLoader mods (litemod.json) and nil mods (a ".nilmod.css" text).

#include "minecraft/mod/ModUtils.h"

#include "minecraft/packs/SimpleCss.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ModUtils {

// Never fails: bytes that are not a JSON object give details with only the loader set.
ModDetails readLitemodJson(const QByteArray &bytes)
{
    ModDetails details;
    details.loaders = ModPlatform::LiteLoader;
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();

    if (root.contains(QLatin1String("name"))) {
        details.name = root.value(QLatin1String("name")).toString();
        // The name doubles as the mod id, so a mod without a name has no id either.
        details.modId = details.name;
    }
    // "revision" is asked only when the "version" key is absent; an empty version does not fall
    // back.
    details.version = root.contains(QLatin1String("version")) ? root.value(QLatin1String("version")).toString()
                                                               : root.value(QLatin1String("revision")).toString();
    details.gameVersion = root.value(QLatin1String("mcversion")).toString();
    details.description = root.value(QLatin1String("description")).toString();
    details.homeUrl = root.value(QLatin1String("url")).toString();
    const QString author = root.value(QLatin1String("author")).toString();
    if (!author.isEmpty())
        details.authors.append(author);
    return details;
}

// Reads the "@nilmod" declarations; a missing name or description becomes empty and a missing
// version "?". No loader is set here.
ModDetails readNilModCss(const QByteArray &bytes, const QString &entryPath)
{
    const SimpleCss::Declarations declarations = SimpleCss::parse(QString::fromUtf8(bytes));
    ModDetails details;
    details.name = SimpleCss::lastValue(declarations, QStringLiteral("@nilmod.name")).value_or(QString());
    details.description = SimpleCss::lastValue(declarations, QStringLiteral("@nilmod.description")).value_or(QString());
    // All authors stay together in one entry, as the declaration gives them.
    if (const auto authors = SimpleCss::lastValue(declarations, QStringLiteral("@nilmod.authors")))
        details.authors.append(*authors);
    details.version = SimpleCss::lastValue(declarations, QStringLiteral("@nilmod.version")).value_or(QStringLiteral("?"));
    // The id is not in the declarations but comes from the entry's path: "foo.nilmod.css" gives
    // "foo". The copy is needed because remove changes the string it is called on.
    details.modId = QString(entryPath).remove(QStringLiteral(".nilmod.css"));
    return details;
}

} // namespace ModUtils
