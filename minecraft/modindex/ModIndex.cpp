/*
 * Turns platform data into names, addresses and labels, and back. The release type functions share
 * one table whose positions are the enum's values. The page functions build on platformWebBase,
 * and plainFileName reduces a remote name to something usable as a local file name.
 */
#include "minecraft/modindex/ModIndex.h"

#include "core/files/FileSystem.h"

#include <QCoreApplication>

namespace ModPlatform {

namespace {

// Indexed by IndexedVersionType, so the order must follow its values.
const char *const releaseTypeNames[] = {"Unknown", "Release", "Beta", "Alpha"};

} // namespace

QString releaseTypeName(int type)
{
    // Takes a plain int, so both ends are checked before the table is indexed.
    if (type < 0 || type >= int(std::size(releaseTypeNames)))
        return {};
    return QString::fromLatin1(releaseTypeNames[type]);
}

IndexedVersionType versionTypeFromName(const QString &name)
{
    for (int type = 0; type < int(std::size(releaseTypeNames)); ++type)
        if (name.compare(QLatin1String(releaseTypeNames[type]), Qt::CaseInsensitive) == 0)
            return IndexedVersionType(type);
    return IndexedVersionType::Unknown;
}

QList<IndexedVersionType> versionTypesFromNames(const QStringList &names)
{
    QList<IndexedVersionType> types;
    // For example, "beta", "Unknown", "foo", "Beta" gives Beta, Beta.
    for (const QString &name : names) {
        if (const IndexedVersionType type = versionTypeFromName(name); type != IndexedVersionType::Unknown)
            types.append(type);
    }
    return types;
}

QStringList providerHashTypes(ResourceProvider provider)
{
    switch (provider) {
    case ResourceProvider::MODRINTH:
        return {QStringLiteral("sha512"), QStringLiteral("sha1")};
    case ResourceProvider::FLAME:
        return {QStringLiteral("sha1"), QStringLiteral("md5"), QStringLiteral("murmur2")};
    }
    return {};
}

QString platformWebBase(ResourceProvider provider)
{
    // A value other than FLAME gets the Modrinth site.
    return provider == ResourceProvider::FLAME ? QStringLiteral("https://www.curseforge.com")
                                               : QStringLiteral("https://modrinth.com");
}

QString projectPageUrl(ResourceProvider provider, const QVariant &projectId)
{
    // Only the path differs by platform: project 123 becomes "/projects/123" on CurseForge and
    // "/mod/123" on Modrinth.
    const QString path =
        provider == ResourceProvider::FLAME ? QStringLiteral("/projects/") : QStringLiteral("/mod/");
    return platformWebBase(provider) + path + projectId.toString();
}

QString modrinthUserPageUrl(const QString &userName)
{
    return platformWebBase(ResourceProvider::MODRINTH) + QStringLiteral("/user/") + userName;
}

Expected<QString> plainFileName(const QString &remoteName)
{
    QString name = remoteName;
    // Both kinds of slash count on every system. Without one the index is -1, and mid(0) keeps the
    // whole name; "a/b\c.jar" gives "c.jar", while "mods/" leaves nothing and is refused.
    const qsizetype separator = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = FS::cleanPathText(name.mid(separator + 1), QLatin1Char('-'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return Unexpected(QCoreApplication::translate("ModPlatform", "\"%1\" names no file").arg(remoteName));
    return name;
}

// With name "Foo", game version "1.20", number "2.1" and type Beta, the label is "Foo for 1.20 —
// 2.1 [Beta]". A name "Foo 1.20" already holds the game version, so that part is dropped.
QString IndexedVersion::labelText() const
{
    QString gameVersion;
    // A plain substring test: "1.20" also counts as present in "Foo 1.20.4".
    const bool nameHasGameVersion =
        std::any_of(gameVersions.cbegin(), gameVersions.cend(),
                    [this](const QString &version) { return name.contains(version); });
    if (!nameHasGameVersion && !gameVersions.isEmpty())
        gameVersion = QCoreApplication::translate("ModPlatform", " for %1").arg(gameVersions.first());
    // The dash stands only before a number the name does not already hold: a label never ends
    // in a dangling separator.
    const QString number =
        name.contains(versionNumber) ? QString() : QStringLiteral(" — ") + versionNumber;
    // An unknown type adds nothing, rather than an "[Unknown]" tag.
    const QString type = releaseType == IndexedVersionType::Unknown
                             ? QString()
                             : QStringLiteral(" [%1]").arg(releaseTypeName(int(releaseType)));
    return name + gameVersion + number + type;
}

} // namespace ModPlatform
