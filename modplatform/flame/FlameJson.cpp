/*
 * Turns CurseForge API answers into the launcher's own pack and version records. dataList takes
 * the array out of an answer; readProject fills an IndexedPack from a project object, and
 * readFileVersions sends file objects through readListedFile and readFileVersion, then sorts the
 * result and stores it in the pack. Required members go through the Json helpers, whose first
 * error ends the read and is passed up, while optional text simply stays empty. readFileVersions
 * takes the project id from the pack, so the pack needs its id before its files are read. Apart
 * from constant tables the functions share no state.
 */
#include "modplatform/flame/FlameJson.h"

#include "core/text/Json.h"
#include "minecraft/modindex/Hashing.h"
#include "modplatform/flame/FlameAPI.h"

#include <QDebug>
#include <QJsonValue>

#include <algorithm>

namespace FlameJson {

namespace {

using ModPlatform::DependencyKind;
using ModPlatform::ResourceType;

// The class-id table of the API, read backwards.
ResourceType flameResourceType(int classId)
{
    // A project without a classId arrives here as 0. The test against 0 keeps it Unknown even if
    // the table should answer 0 for one of these types.
    for (const ResourceType type : {ResourceType::Mod, ResourceType::ResourcePack, ResourceType::World,
                                    ResourceType::ShaderPack, ResourceType::Modpack, ResourceType::DataPack})
        if (classId != 0 && FlameAPI::getClassId(type) == classId)
            return type;
    return ResourceType::Unknown;
}

// The position in the table is the mapping: relation type n takes entry n - 1, so 3 gives
// table[2], REQUIRED. Reordering or inserting entries changes the meaning of each later number.
// Numbers outside 1 to 6, such as 0 or 7, give UNKNOWN and never index the table.
DependencyKind flameDependencyKind(int relationType)
{
    static const DependencyKind table[] = {DependencyKind::EMBEDDED, DependencyKind::OPTIONAL,
                                           DependencyKind::REQUIRED, DependencyKind::TOOL,
                                           DependencyKind::INCOMPATIBLE, DependencyKind::INCLUDE};
    return relationType >= 1 && relationType <= 6 ? table[relationType - 1] : DependencyKind::UNKNOWN;
}

// The cast relies on IndexedVersionType giving the values 1 to 3 the same meaning as the API does.
// Renumbering that enum would silently mislabel releases; the range check turns other numbers into
// Unknown.
ModPlatform::IndexedVersionType flameReleaseType(int releaseType)
{
    return releaseType >= 1 && releaseType <= 3 ? ModPlatform::IndexedVersionType(releaseType)
                                                : ModPlatform::IndexedVersionType::Unknown;
}

// For members that may be absent: a missing key, a JSON null or a value that is not a string gives
// an empty string and no error.
QString flameText(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Removes a single slash at most, so text ending in two slashes keeps one. An empty string passes
// through unchanged.
QString flameWithoutTrailingSlash(QString url)
{
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// Loader and side words stand among the game versions of a file.
void flameReadGameVersions(const QJsonArray &entries, ModPlatform::IndexedVersion &version)
{
    // Words are compared whole, not searched for, so "neoforge" sets NeoForge alone although it
    // contains "forge".
    static const std::pair<const char *, ModPlatform::ModLoaderType> loaderWords[] = {
        {"neoforge", ModPlatform::NeoForge}, {"forge", ModPlatform::Forge},   {"cauldron", ModPlatform::Cauldron},
        {"liteloader", ModPlatform::LiteLoader}, {"fabric", ModPlatform::Fabric}, {"quilt", ModPlatform::Quilt},
    };
    for (const QJsonValue &entry : entries) {
        const QString text = entry.toString();
        // A dot marks a game version: "1.20.1" is stored, while "Fabric" is not and goes on to the
        // word tests below in lower case.
        if (text.contains(QLatin1Char('.')))
            version.gameVersions << text;
        const QString word = text.toLower();
        for (const auto &[loaderWord, loader] : loaderWords)
            if (word == QLatin1String(loaderWord))
                version.loaders |= loader;
        if (word != QLatin1String("client") && word != QLatin1String("server"))
            continue;
        const auto side = ModPlatform::sideFromKeyword(word);
        // The first side word sets the side and a different one widens it to Both, so "Client"
        // followed by "Server" gives Both in either order. Repeating a word changes nothing, and
        // once the side is Both it stays so.
        if (version.side == ModPlatform::SideSupport::UnknownSide)
            version.side = side;
        else if (version.side != side)
            version.side = ModPlatform::SideSupport::Both;
    }
}

// Takes the first hash in array order whose type the provider accepts. If that one is malformed
// the read fails; later entries are not tried. A file with no accepted hash is still a success,
// and its hash and hashType are left untouched.
Expected<void> flameReadHash(const QJsonObject &file, ModPlatform::IndexedVersion &version)
{
    const QStringList accepted = ModPlatform::providerHashTypes(ModPlatform::ResourceProvider::FLAME);
    for (const QJsonValue &entry : file.value(QLatin1String("hashes")).toArray()) {
        const QJsonObject hash = entry.toObject();
        // An absent algo counts as 1 and is therefore read as sha1.
        const QString name = hash.value(QLatin1String("algo")).toInt(1) == 2 ? QStringLiteral("md5")
                                                                              : QStringLiteral("sha1");
        if (!accepted.contains(name))
            continue;
        const auto value = Json::stringMemberOrError(hash, QStringLiteral("value"));
        if (!value)
            return Unexpected(value.error());
        if (const auto checked = Hashing::checkHashText(name, *value, version.fileName); !checked)
            return checked;
        version.hash = *value;
        version.hashType = name;
        return {};
    }
    return {};
}

// A missing dependency list means no dependencies, but one entry without a usable modId or
// relationType fails the whole file. A relation type outside the known range is kept as UNKNOWN
// instead of being dropped.
Expected<void> flameReadDependencies(const QJsonObject &file, ModPlatform::IndexedVersion &version)
{
    for (const QJsonValue &entry : file.value(QLatin1String("dependencies")).toArray()) {
        const QJsonObject dependency = entry.toObject();
        const auto projectId = Json::integerMemberOrError(dependency, QStringLiteral("modId"));
        if (!projectId)
            return Unexpected(projectId.error());
        const auto relation = Json::integerMemberOrError(dependency, QStringLiteral("relationType"));
        if (!relation)
            return Unexpected(relation.error());
        version.dependencies << ModPlatform::Dependency{int(*projectId), flameDependencyKind(*relation), QString()};
    }
    return {};
}

// The thumbnail is preferred as logo, with the full image as fallback. The logo is optional, but
// each listed author needs both a name and a url.
Expected<void> flameReadLogoAndAuthors(ModPlatform::IndexedPack &pack, const QJsonObject &object)
{
    const QJsonObject logo = object.value(QLatin1String("logo")).toObject();
    pack.logoName = flameText(logo, "title");
    pack.logoUrl = flameText(logo, "thumbnailUrl");
    if (pack.logoUrl.isEmpty())
        pack.logoUrl = flameText(logo, "url");

    const QJsonArray authors = object.value(QLatin1String("authors")).toArray();
    // With no authors in the answer, those already in the pack are kept. The list is cleared only
    // when there are new ones to replace it, which also stops a second read from adding
    // duplicates.
    if (authors.isEmpty())
        return {};
    pack.authors.clear();
    for (const QJsonValue &entry : authors) {
        const auto author = Json::objectOrError(entry);
        if (!author)
            return Unexpected(author.error());
        const auto name = Json::stringMemberOrError(*author, QStringLiteral("name"));
        if (!name)
            return Unexpected(name.error());
        const auto url = Json::stringMemberOrError(*author, QStringLiteral("url"));
        if (!url)
            return Unexpected(url.error());
        pack.authors << ModPlatform::ProjectAuthor{*name, *url};
    }
    return {};
}

} // namespace

// Holds the top-level names that readProject reads; links and logo stand for their whole objects.
// Keep the two in step when readProject starts to read another member.
const Meta::OnDemand::EntryMembers &projectMembers()
{
    static const Meta::OnDemand::EntryMembers members{"id",   "name",    "slug",    "links",
                                                      "summary", "logo", "authors", "classId"};
    return members;
}

// Writes straight into the caller's pack, so after an error the pack holds the members read up to
// that point and its old values for the rest. The id, name and slug are required.
Expected<void> readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object)
{
    const auto id = Json::integerMemberOrError(object, QStringLiteral("id"));
    if (!id)
        return Unexpected(id.error());
    pack.projectId = int(*id);
    pack.provider = ModPlatform::ResourceProvider::FLAME;
    const auto name = Json::stringMemberOrError(object, QStringLiteral("name"));
    if (!name)
        return Unexpected(name.error());
    pack.name = *name;
    const auto slug = Json::stringMemberOrError(object, QStringLiteral("slug"));
    if (!slug)
        return Unexpected(slug.error());
    pack.slug = *slug;
    const QJsonObject links = object.value(QLatin1String("links")).toObject();
    pack.websiteUrl = flameText(links, "websiteUrl");
    pack.description = flameText(object, "summary");
    if (const auto read = flameReadLogoAndAuthors(pack, object); !read)
        return read;
    pack.resourceType = flameResourceType(object.value(QLatin1String("classId")).toInt(0));

    // The pack may have been filled before, so the flag is worked out anew. Nothing here writes
    // extraData.body: one loaded earlier survives this read and sets the flag again below.
    pack.extraDataLoaded = false;
    pack.extraData.issuesUrl = flameWithoutTrailingSlash(flameText(links, "issuesUrl"));
    pack.extraData.sourceUrl = flameWithoutTrailingSlash(flameText(links, "sourceUrl"));
    pack.extraData.wikiUrl = flameWithoutTrailingSlash(flameText(links, "wikiUrl"));
    // The description comes from a request of its own; a pack that has it is complete.
    if (!pack.extraData.body.isEmpty())
        pack.extraDataLoaded = true;
    return {};
}

// The counterpart of projectMembers for readFileVersion and its helpers, to be kept in step with
// them in the same way.
const Meta::OnDemand::EntryMembers &fileVersionMembers()
{
    static const Meta::OnDemand::EntryMembers members{"gameVersions", "modId",       "id",     "fileDate",
                                                      "displayName",  "downloadUrl", "fileName", "releaseType",
                                                      "hashes",       "dependencies"};
    return members;
}

Expected<ModPlatform::IndexedVersion> readFileVersion(const QJsonObject &file)
{
    ModPlatform::IndexedVersion version;
    const auto gameVersions = Json::arrayMemberOrError(file, QStringLiteral("gameVersions"));
    if (!gameVersions)
        return Unexpected(gameVersions.error());
    flameReadGameVersions(*gameVersions, version);

    const auto projectId = Json::integerMemberOrError(file, QStringLiteral("modId"));
    if (!projectId)
        return Unexpected(projectId.error());
    version.projectId = int(*projectId);
    const auto fileId = Json::integerMemberOrError(file, QStringLiteral("id"));
    if (!fileId)
        return Unexpected(fileId.error());
    version.fileId = int(*fileId);
    const auto date = Json::stringMemberOrError(file, QStringLiteral("fileDate"));
    if (!date)
        return Unexpected(date.error());
    version.date = *date;
    const auto name = Json::stringMemberOrError(file, QStringLiteral("displayName"));
    if (!name)
        return Unexpected(name.error());
    version.name = *name;
    // Optional, unlike the members around it: a file without a download address is still read and
    // has an empty downloadUrl.
    version.downloadUrl = flameText(file, "downloadUrl");

    const auto fileName = Json::stringMemberOrError(file, QStringLiteral("fileName"));
    if (!fileName)
        return Unexpected(fileName.error());
    // The name becomes a file in the user's folders: only its last part is kept.
    const auto plainName = ModPlatform::plainFileName(*fileName);
    if (!plainName)
        return Unexpected(plainName.error());
    version.fileName = *plainName;

    const auto releaseType = Json::integerMemberOrError(file, QStringLiteral("releaseType"));
    if (!releaseType)
        return Unexpected(releaseType.error());
    version.releaseType = flameReleaseType(*releaseType);
    // Has to come after fileName is set, because flameReadHash hands that name to the hash check.
    if (const auto read = flameReadHash(file, version); !read)
        return Unexpected(read.error());
    if (const auto read = flameReadDependencies(file, version); !read)
        return Unexpected(read.error());
    return version;
}

// Gathers the versions in a local list, so an error in one file leaves the pack's versions and
// versionsLoaded as they were. An empty array is a success: the pack then counts as loaded with no
// versions.
Expected<void> readFileVersions(ModPlatform::IndexedPack &pack, const QJsonArray &files)
{
    QList<ModPlatform::IndexedVersion> versions;
    for (const QJsonValue &entry : files) {
        auto version = readListedFile(entry.toObject(), pack.projectId);
        if (!version)
            return Unexpected(version.error());
        // The result has two layers: the outer one tells whether reading failed, the inner one
        // whether there is a version to list. An empty inner value skips the file without failing
        // the others.
        if (*version)
            versions << **version;
    }
    sortFileVersions(versions);
    pack.versions = versions;
    pack.versionsLoaded = true;
    return {};
}

Expected<std::optional<ModPlatform::IndexedVersion>> readListedFile(const QJsonObject &file,
                                                                   const QVariant &projectId)
{
    auto version = readFileVersion(file);
    if (!version)
        return Unexpected(version.error());
    if (!version->projectId.isValid())
        version->projectId = projectId;
    if (!version->fileId.isValid())
        return std::optional<ModPlatform::IndexedVersion>();
    return std::optional<ModPlatform::IndexedVersion>(std::move(*version));
}

// Newest first. The dates are compared as text, which matches time order as long as they are
// written year first at fixed width. Files with equal dates may end up in either order, since
// std::sort is not stable.
void sortFileVersions(QList<ModPlatform::IndexedVersion> &versions)
{
    std::sort(versions.begin(), versions.end(),
              [](const auto &left, const auto &right) { return left.date > right.date; });
}

// Fails if the root of the document is not an object or its "data" is not an array, so callers get
// either an array or an error.
Expected<QJsonArray> dataList(const QJsonDocument &document)
{
    const auto object = Json::documentObjectOrError(document);
    if (!object)
        return Unexpected(object.error());
    return Json::arrayMemberOrError(*object, QStringLiteral("data"));
}

} // namespace FlameJson

namespace ModPlatform {

// The match is exact and case-sensitive: "Client" gives UnknownSide, which is why
// flameReadGameVersions lowers its text before calling.
SideSupport sideFromKeyword(const QString &keyword)
{
    if (keyword == QLatin1String("client"))
        return SideSupport::ClientSide;
    if (keyword == QLatin1String("server"))
        return SideSupport::ServerSide;
    if (keyword == QLatin1String("both"))
        return SideSupport::Both;
    return SideSupport::UnknownSide;
}

} // namespace ModPlatform
