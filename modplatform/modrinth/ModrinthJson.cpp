/*
 * Turns JSON from the Modrinth API into the program's provider-neutral ModPlatform structs.
 * Project objects fill an IndexedPack the caller owns, with links and long text handled by a
 * separate step that can also run by itself; version objects become new IndexedVersion values, and
 * a reply keyed by file hash is read one member at a time through the same version reader. Members
 * the code insists on end the read with an error, while optional ones fall back to empty text.
 * Nothing is kept between calls: results depend on the arguments alone.
 */
#include "modplatform/modrinth/ModrinthJson.h"

#include "core/text/Json.h"
#include "minecraft/modindex/Hashing.h"
#include "modplatform/ReplyEntries.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace ModrinthJson {

namespace {

// A missing member and one that is not a string both come back as an empty string, so this suits
// optional members only. Where absence has to stop the read, the callers use the Json "OrError"
// functions instead.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Drops one slash at most: "a/" becomes "a", but "a//" becomes "a/". An empty string passes
// through unchanged.
QString withoutTrailingSlash(QString url)
{
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// False when the member is missing or is not an array. Elements match by exact, case-sensitive
// text.
bool arrayHolds(const QJsonObject &object, const char *key, const QString &value)
{
    const QJsonValue member = object.value(QLatin1String(key));
    return member.isArray() && member.toArray().contains(value);
}

// An unrecognised or empty name is logged and becomes Unknown rather than an error, so one new
// project type does not make the whole project unreadable.
ModPlatform::ResourceType projectType(const QString &name)
{
    using ModPlatform::ResourceType;
    static const std::pair<const char *, ResourceType> table[] = {
        {"mod", ResourceType::Mod},           {"resourcepack", ResourceType::ResourcePack},
        {"shader", ResourceType::ShaderPack}, {"datapack", ResourceType::DataPack},
        {"modpack", ResourceType::Modpack},
    };
    for (const auto &[text, type] : table)
        if (name == QLatin1String(text))
            return type;
    qWarning() << "Invalid resource type for Modrinth API!" << name;
    return ResourceType::Unknown;
}

// "1.20-pre1" → "1.20 Pre-Release 1", "1.20.1-rc1" → "1.20.1 rc1": the names our game versions
// carry.
QString readableGameVersion(QString version)
{
    const bool preRelease = version.contains(QLatin1String("-pre"));
    if (preRelease)
        version.replace(QLatin1String("-pre"), QLatin1String(" Pre-Release "));
    // This turns every hyphen into a space, including the one just written into "Pre-Release",
    // which is why the next step puts it back: "1.20-pre1", "1.20 Pre-Release 1", "1.20 Pre
    // Release 1", "1.20 Pre-Release 1". The flag has to be taken before the first replacement,
    // since "-pre" is gone afterwards.
    version.replace(QLatin1Char('-'), QLatin1Char(' '));
    if (preRelease)
        version.replace(QLatin1String(" Pre Release "), QLatin1String(" Pre-Release "));
    return version;
}

ModPlatform::DependencyKind dependencyKind(const QString &name)
{
    using ModPlatform::DependencyKind;
    if (name == QLatin1String("required"))
        return DependencyKind::REQUIRED;
    if (name == QLatin1String("optional"))
        return DependencyKind::OPTIONAL;
    if (name == QLatin1String("incompatible"))
        return DependencyKind::INCOMPATIBLE;
    if (name == QLatin1String("embedded"))
        return DependencyKind::EMBEDDED;
    return DependencyKind::UNKNOWN;
}

// A missing "dependencies" member gives an empty list. Each entry has to name its
// "dependency_type", and failing that the whole version fails; a type that is present but
// unfamiliar is kept as UNKNOWN. Project and version ids are optional and may be empty.
Expected<QList<ModPlatform::Dependency>> readDependencies(const QJsonObject &object)
{
    QList<ModPlatform::Dependency> dependencies;
    for (const QJsonValue &entry : object.value(QLatin1String("dependencies")).toArray()) {
        const QJsonObject dependency = entry.toObject();
        const auto kind = Json::stringMemberOrError(dependency, QStringLiteral("dependency_type"));
        if (!kind)
            return Unexpected(kind.error());
        dependencies.append(
            {text(dependency, "project_id"), dependencyKind(*kind), text(dependency, "version_id")});
    }
    return dependencies;
}

// The file a version offers: the only one; else the first (but the last) whose name holds the
// loader's name or that is primary; else the last.
Expected<QJsonObject> chooseFile(const QJsonArray &files, const QString &loaderName)
{
    if (files.size() == 1)
        return files.first().toObject();
    // Needs a non-empty array, which readVersion ensures, because last() is used below. Position
    // decides before the reason does: with loader "fabric" and the files "a.jar" (primary) and
    // "a-fabric.jar", the first is returned as primary before the second name is looked at. The
    // last file is not inspected here, so errors in its members surface in readVersion.
    for (qsizetype i = 0; i + 1 < files.size(); ++i) {
        const QJsonObject file = files.at(i).toObject();
        const auto name = Json::stringMemberOrError(file, QStringLiteral("filename"));
        if (!name)
            return Unexpected(name.error());
        if (!loaderName.isEmpty() && name->contains(loaderName))
            return file;
        const auto primary = Json::boolMemberOrError(file, QStringLiteral("primary"));
        if (!primary)
            return Unexpected(primary.error());
        if (*primary)
            return file;
    }
    return files.last().toObject();
}

// Stores the first hash type the file offers, trying the preferred one before the provider's own
// order. version.fileName must already be set, as it is handed to the hash check. A file with none
// of the types is no error and leaves the version's hash fields untouched; a hash that fails the
// check ends the read, with no fallback to the next type.
Expected<void> readHash(ModPlatform::IndexedVersion &version, const QJsonObject &file,
                        const QString &preferred)
{
    const auto hashes = Json::objectMemberOrError(file, QStringLiteral("hashes"));
    if (!hashes)
        return Unexpected(hashes.error());
    QStringList types = ModPlatform::providerHashTypes(ModPlatform::ResourceProvider::MODRINTH);
    // The preferred type may now be in the list twice, which does no harm: if present it is taken
    // at the first pass, otherwise it is skipped twice.
    if (!preferred.isEmpty())
        types.prepend(preferred);
    for (const QString &type : types) {
        if (!hashes->contains(type))
            continue;
        const auto hash = Json::stringMemberOrError(*hashes, type);
        if (!hash)
            return Unexpected(hash.error());
        if (const auto checked = Hashing::checkHashText(type, *hash, version.fileName); !checked)
            return checked;
        version.hash = *hash;
        version.hashType = type;
        return {};
    }
    return {};
}

} // namespace

bool isSupportedSide(const QString &side)
{
    return side == QLatin1String("required") || side == QLatin1String("optional");
}

// Writes into pack as it goes, so after an error the pack may be partly filled. The id comes from
// "project_id" when that has text, otherwise from "id", which is then required.
Expected<void> readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object)
{
    QString id = text(object, "project_id");
    if (id.isEmpty()) {
        const auto fullId = Json::stringMemberOrError(object, QStringLiteral("id"));
        if (!fullId)
            return Unexpected(fullId.error());
        id = *fullId;
    }
    pack.projectId = id;
    pack.provider = ModPlatform::ResourceProvider::MODRINTH;
    const auto title = Json::stringMemberOrError(object, QStringLiteral("title"));
    if (!title)
        return Unexpected(title.error());
    pack.name = *title;
    pack.resourceType = projectType(text(object, "project_type"));
    // Overrides the type found above: a project of type "mod" whose "loaders" hold "datapack" ends
    // up as DataPack.
    const QString dataPack = QStringLiteral("datapack");
    if (arrayHolds(object, "loaders", dataPack) || arrayHolds(object, "all_project_types", dataPack))
        pack.resourceType = ModPlatform::ResourceType::DataPack;

    pack.slug = text(object, "slug");
    pack.websiteUrl = pack.slug.isEmpty() ? QString() : ModPlatform::projectPageUrl(pack.provider, pack.slug);
    pack.description = text(object, "description");
    pack.logoUrl = text(object, "icon_url");
    // The logo is named after the slug with the extension of the icon's file: slug "abc" and icon
    // "icon.webp" give "abc.webp". Without a dot the extension is empty. A name that plainFileName
    // refuses becomes an empty logoName, not an error.
    const QString logoFile = QUrl(pack.logoUrl).fileName();
    const qsizetype dot = logoFile.lastIndexOf(QLatin1Char('.'));
    pack.logoName = ModPlatform::plainFileName(
                        QStringLiteral("%1.%2").arg(pack.slug, dot < 0 ? QString() : logoFile.mid(dot + 1)))
                        .value_or(QString());

    if (object.contains(QLatin1String("author"))) {
        const QString author = text(object, "author");
        pack.authors.append({author, ModPlatform::modrinthUserPageUrl(author)});
    }
    // "required" and "optional" both count as supported. When neither side is supported, pack.side
    // keeps the value it had.
    const bool client = isSupportedSide(text(object, "client_side"));
    const bool server = isSupportedSide(text(object, "server_side"));
    if (client && server)
        pack.side = ModPlatform::SideSupport::Both;
    else if (server)
        pack.side = ModPlatform::SideSupport::ServerSide;
    else if (client)
        pack.side = ModPlatform::SideSupport::ClientSide;

    // Reset first, so that it stays false if readExtraInfo fails before setting it.
    pack.extraDataLoaded = false;
    return readExtraInfo(pack, object);
}

Expected<void> readExtraInfo(ModPlatform::IndexedPack &pack, const QJsonObject &object)
{
    ModPlatform::ProjectExtraInfo &extra = pack.extraData;
    extra.issuesUrl = withoutTrailingSlash(text(object, "issues_url"));
    extra.sourceUrl = withoutTrailingSlash(text(object, "source_url"));
    extra.wikiUrl = withoutTrailingSlash(text(object, "wiki_url"));
    extra.discordUrl = withoutTrailingSlash(text(object, "discord_url"));
    // Cleared because the loop appends; reading the same pack again would otherwise repeat its
    // links.
    extra.donationLinks.clear();
    for (const QJsonValue &entry : object.value(QLatin1String("donation_urls")).toArray()) {
        const auto link = Json::objectOrError(entry, QStringLiteral("Value"));
        if (!link)
            return Unexpected(link.error());
        extra.donationLinks.append({text(*link, "id"), text(*link, "platform"), text(*link, "url")});
    }
    extra.status = text(object, "status");
    extra.body = text(object, "body").remove(QStringLiteral("<br>"));
    // Judged by the body alone, after its line-break tags are removed. An object without "body"
    // still fills the links and status but leaves the flag false.
    pack.extraDataLoaded = !extra.body.isEmpty();
    return {};
}

// Has three outcomes: a filled version, an error for a required member that cannot be read, or a
// default-constructed version returned as a success. The last happens when there are no game
// versions, no files, or no "url" in the chosen file, and drops whatever was read so far, so
// callers must check for a blank result as well as for an error.
Expected<ModPlatform::IndexedVersion> readVersion(const QJsonObject &object, const QString &preferredHashType,
                                                  const QString &loaderName)
{
    ModPlatform::IndexedVersion version;
    const auto projectId = Json::stringMemberOrError(object, QStringLiteral("project_id"));
    if (!projectId)
        return Unexpected(projectId.error());
    version.projectId = *projectId;
    const auto fileId = Json::stringMemberOrError(object, QStringLiteral("id"));
    if (!fileId)
        return Unexpected(fileId.error());
    version.fileId = *fileId;
    const auto date = Json::stringMemberOrError(object, QStringLiteral("date_published"));
    if (!date)
        return Unexpected(date.error());
    version.date = *date;
    const auto gameVersions = Json::arrayMemberOrError(object, QStringLiteral("game_versions"));
    if (!gameVersions)
        return Unexpected(gameVersions.error());
    if (gameVersions->isEmpty())
        return ModPlatform::IndexedVersion();
    for (const QJsonValue &entry : *gameVersions) {
        const QString name = entry.toString();
        // Both forms are stored, so "1.20-pre1" can be matched by its readable name or by the name
        // Modrinth uses.
        version.gameVersions << readableGameVersion(name) << name;
    }
    const auto loaders = Json::arrayMemberOrError(object, QStringLiteral("loaders"));
    if (!loaders)
        return Unexpected(loaders.error());
    for (const QJsonValue &entry : *loaders) {
        const ModPlatform::ModLoaderType type = ModPlatform::modLoaderFromName(entry.toString());
        // Loaders are flags gathered with a bitwise or. Names outside this set are ignored without
        // rejecting the version, which may leave it with no loader added.
        if (type & (ModPlatform::NeoForge | ModPlatform::Forge | ModPlatform::Cauldron |
                    ModPlatform::LiteLoader | ModPlatform::Fabric | ModPlatform::Quilt))
            version.loaders |= type;
    }
    const auto name = Json::stringMemberOrError(object, QStringLiteral("name"));
    if (!name)
        return Unexpected(name.error());
    version.name = *name;
    const auto number = Json::stringMemberOrError(object, QStringLiteral("version_number"));
    if (!number)
        return Unexpected(number.error());
    version.versionNumber = *number;
    const auto releaseType = Json::stringMemberOrError(object, QStringLiteral("version_type"));
    if (!releaseType)
        return Unexpected(releaseType.error());
    version.releaseType = ModPlatform::versionTypeFromName(*releaseType);
    // May be absent, but if present it has to be readable as a string.
    if (object.contains(QLatin1String("changelog"))) {
        const auto changelog = Json::stringMemberOrError(object, QStringLiteral("changelog"));
        if (!changelog)
            return Unexpected(changelog.error());
        version.changelog = *changelog;
    }
    auto dependencies = readDependencies(object);
    if (!dependencies)
        return Unexpected(dependencies.error());
    version.dependencies = *dependencies;

    const auto files = Json::arrayMemberOrError(object, QStringLiteral("files"));
    if (!files)
        return Unexpected(files.error());
    if (files->isEmpty()) {
        qWarning().noquote() << "Modrinth returned an unexpected empty list of files:"
                             << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
        return ModPlatform::IndexedVersion();
    }
    const auto file = chooseFile(*files, loaderName);
    if (!file)
        return Unexpected(file.error());
    if (!file->contains(QLatin1String("url")))
        return ModPlatform::IndexedVersion();
    const auto url = Json::stringMemberOrError(*file, QStringLiteral("url"));
    if (!url)
        return Unexpected(url.error());
    version.downloadUrl = *url;
    const auto fileName = Json::stringMemberOrError(*file, QStringLiteral("filename"));
    if (!fileName)
        return Unexpected(fileName.error());
    // The name comes from the reply, so only the form accepted by plainFileName is stored; a
    // refused name fails the version. This has to come before readHash, which uses
    // version.fileName.
    const auto plainName = ModPlatform::plainFileName(*fileName);
    if (!plainName)
        return Unexpected(QStringLiteral("'filename' %1").arg(plainName.error()));
    version.fileName = *plainName;
    const auto primary = Json::boolMemberOrError(*file, QStringLiteral("primary"));
    if (!primary)
        return Unexpected(primary.error());
    // A sole file is preferred even when its "primary" is false. Among several, one chosen for its
    // loader name or for being last is preferred only if it is also primary.
    version.isPreferred = *primary || files->size() == 1;
    if (const auto hash = readHash(version, *file, preferredHashType); !hash)
        return Unexpected(hash.error());
    return version;
}

Expected<VersionsByHash> readVersionsByHash(const QByteArray &reply, const QString &what, const QSet<QString> &hashes,
                                            const QString &preferredHashType, const QString &loaderName,
                                            const std::atomic_bool &stop)
{
    return ReplyEntries::readMembers<VersionsByHash>(
        reply, what,
        [&](const QString &hash, const QJsonObject &entry, VersionsByHash &versions) {
            // Members for hashes not asked for, and empty objects, are passed over, so a requested
            // hash may have no entry in the result. Each readVersion outcome is stored as it is,
            // errors included, so one unreadable version does not discard the others.
            if (hashes.contains(hash) && !entry.isEmpty())
                versions.append({hash, readVersion(entry, preferredHashType, loaderName)});
        },
        stop);
}

} // namespace ModrinthJson
