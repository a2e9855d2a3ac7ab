/*
 * Builds the URLs and request bodies for Modrinth's API and reads some of its replies. Ids that go
 * into a path or an id list pass isPlainId() first, and a refused one gives an empty result or a
 * refused job instead of a URL. Loaders and game versions go through loaderNames() and
 * gameVersionToModrinth(), so searches, version lists and hash queries spell them alike. Projects
 * and versions are left to ModrinthJson, while categories are read here, entry by entry with a
 * slower whole reading to fall back on.
 */
#include "modplatform/modrinth/ModrinthAPI.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "modplatform/ReplyEntries.h"
#include "modplatform/modrinth/ModrinthJson.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Also encodes "&", "=", "+" and "/", so a value cannot end its parameter or add another one. The
// result is plain ASCII, which makes fromLatin1() exact.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A JSON array of strings without blanks, as Modrinth takes it in a query.
QString jsonArrayText(const QStringList &values)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

QString compactArray(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QStringList modrinthGameVersions(const QList<Version> &versions)
{
    QStringList names;
    for (const Version &version : versions)
        names << ModrinthAPI::gameVersionToModrinth(version);
    return names;
}

QString projectTypeName(ModPlatform::ResourceType type)
{
    switch (type) {
    case ModPlatform::ResourceType::Mod:
        return QStringLiteral("mod");
    case ModPlatform::ResourceType::ResourcePack:
        return QStringLiteral("resourcepack");
    case ModPlatform::ResourceType::ShaderPack:
        return QStringLiteral("shader");
    case ModPlatform::ResourceType::DataPack:
        return QStringLiteral("datapack");
    case ModPlatform::ResourceType::Modpack:
        return QStringLiteral("modpack");
    default:
        break;
    }
    qWarning() << "Invalid resource type for Modrinth API!" << int(type);
    return {};
}

// The order of the names has to follow the enum, which is used as an index: value 1 gives
// "ai_content" and 15 gives "archived". Anything outside 1 to 15 gives an empty string. A new enum
// value in the middle without a name at the same place would shift all later ones.
QString disclosureName(ModPlatform::DisclosureType type)
{
    static const char *const names[] = {
        "ai_content",
        "ai_content_code",
        "ai_content_assets",
        "ai_content_text",
        "ai_content_functionality",
        "advertisements",
        "epilepsy_triggers",
        "system_interactions",
        "telemetry",
        "telemetry_opt_in",
        "telemetry_opt_out",
        "telemetry_always_active",
        "derivative_work",
        "paid_features",
        "archived",
    };
    const int index = int(type) - 1;
    if (index < 0 || index >= int(std::size(names)))
        return {};
    return QString::fromLatin1(names[index]);
}

// The values are alternatives, so a project that runs on either side is listed for the client as
// well as for the server. An unknown side gives an empty list, which searchFacets() takes as no
// filter.
QStringList environmentFacet(ModPlatform::SideSupport side)
{
    switch (side) {
    case ModPlatform::SideSupport::ClientSide:
        return {"environment:client_only", "environment:client_only_server_optional",
                "environment:singleplayer_only", "environment:client_or_server",
                "environment:client_or_server_prefers_both"};
    case ModPlatform::SideSupport::ServerSide:
        return {"environment:server_only", "environment:server_only_client_optional",
                "environment:dedicated_server_only", "environment:client_or_server",
                "environment:client_or_server_prefers_both"};
    case ModPlatform::SideSupport::Both:
        return {"environment:client_and_server", "environment:client_or_server_prefers_both"};
    case ModPlatform::SideSupport::UnknownSide:
        break;
    }
    return {};
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The hashes and their algorithm, the part both hash queries send.
QJsonObject hashesBody(const QStringList &hashes, const QString &hashType)
{
    // An empty list or algorithm is left out of the body altogether, not sent as an empty value.
    QJsonObject body;
    if (!hashes.isEmpty())
        body.insert(QStringLiteral("hashes"), QJsonArray::fromStringList(hashes));
    if (!hashType.isEmpty())
        body.insert(QStringLiteral("algorithm"), hashType);
    return body;
}

} // namespace

// Asked for at each call and not kept, so every URL is built with the services in use at that
// moment.
QString ModrinthAPI::apiBase()
{
    return AppServices::platformServicesInUse().modrinthApiBase;
}

// Tells whether an id can stand as one segment of a URL path: a "/", "?", "#" or "%" in it fails,
// as does an empty id. Letters of other scripts pass, since \w goes by Unicode properties here.
// "." and ".." fit the pattern but are refused by name, as in a path they mean a folder and would
// lead to another endpoint.
bool ModrinthAPI::isPlainId(const QString &id)
{
    static const QRegularExpression plain(QStringLiteral("^[\\w!@$()`.+,\"'-]{1,64}$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return id != QLatin1String(".") && id != QLatin1String("..") && plain.match(id).hasMatch();
}

QList<ResourceAPI::SortOrder> ModrinthAPI::sortingMethods() const
{
    return {
        {1, QStringLiteral("relevance"), QCoreApplication::translate("ModrinthAPI", "Sort by Relevance")},
        {2, QStringLiteral("downloads"), QCoreApplication::translate("ModrinthAPI", "Sort by Downloads")},
        {3, QStringLiteral("follows"), QCoreApplication::translate("ModrinthAPI", "Sort by Follows")},
        {4, QStringLiteral("newest"), QCoreApplication::translate("ModrinthAPI", "Sort by Newest")},
        {5, QStringLiteral("updated"), QCoreApplication::translate("ModrinthAPI", "Sort by Last Updated")},
    };
}

// Gives the names in the fixed order of the table, whatever the flags' values. A loader that is
// not in the table, such as Cauldron, is dropped without a word, so a set that is not empty can
// still give an empty list.
QStringList ModrinthAPI::loaderNames(ModPlatform::ModLoaderTypes types)
{
    using namespace ModPlatform;
    static const ModLoaderType order[] = {NeoForge, Forge, Fabric,       Quilt,   LiteLoader, DataPack,
                                          Babric,   BTA,   LegacyFabric, Ornithe, Rift};
    QStringList names;
    for (const ModLoaderType type : order)
        if (types.testFlag(type))
            names << modLoaderName(type);
    return names;
}

QString ModrinthAPI::gameVersionToModrinth(const Version &version)
{
    QString name = version.toString();
    // Has to come before the general replacement of blanks: "1.14 Pre-Release 2" becomes
    // "1.14-pre2" this way, but would end as "1.14-Pre-Release-2" if the blanks went first.
    name.replace(QLatin1String(" Pre-Release "), QLatin1String("-pre"));
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return name;
}

// Modrinth requires every inner array to match and, within one, any of its values. Two game
// versions and the open source filter for mods give
// [["versions:1.20","versions:1.20.1"],["open_source:true"],["project_type:mod"]]. An optional
// that is set but empty adds no array for loaders and versions.
QString ModrinthAPI::searchFacets(const SearchArgs &args)
{
    QJsonArray facets;
    const auto alternatives = [](const QString &pattern, const QStringList &values) {
        QJsonArray facet;
        for (const QString &value : values)
            facet.append(pattern.arg(value));
        return facet;
    };
    if (args.loaders && *args.loaders)
        facets.append(alternatives(QStringLiteral("categories:%1"), loaderNames(*args.loaders)));
    if (args.versions && !args.versions->isEmpty())
        facets.append(alternatives(QStringLiteral("versions:%1"), modrinthGameVersions(*args.versions)));
    if (args.side) {
        if (const QStringList environment = environmentFacet(*args.side); !environment.isEmpty())
            facets.append(QJsonArray::fromStringList(environment));
    }
    // One array per category, so a project has to be in all of them; loaders and versions above
    // share an array, where one match is enough.
    if (args.categoryIds)
        for (const QString &id : *args.categoryIds)
            facets.append(QJsonArray{QStringLiteral("categories:%1").arg(id)});
    // Each exclusion stands in an array of its own too. Together in one, a project would pass as
    // soon as it lacked a single one of the disclosures.
    for (const ModPlatform::DisclosureType type : args.excludedDisclosures)
        facets.append(QJsonArray{QStringLiteral("disclosure_types!=%1").arg(disclosureName(type))});
    if (args.openSource)
        facets.append(QJsonArray{QStringLiteral("open_source:true")});
    facets.append(QJsonArray{QStringLiteral("project_type:%1").arg(projectTypeName(args.type))});
    return compactArray(facets);
}

std::optional<QString> ModrinthAPI::searchUrl(const SearchArgs &args) const
{
    // Masks Cauldron out and refuses the search if nothing is left. Cauldron with Forge goes on
    // and searches for Forge alone; an empty set goes on as well and searches without a loader
    // filter.
    if (args.loaders && *args.loaders &&
        !(*args.loaders & ~ModPlatform::ModLoaderTypes(ModPlatform::Cauldron))) {
        qWarning() << "Modrinth - or our interface - does not support any the provided mod loaders!";
        return std::nullopt;
    }
    QStringList parameters{QStringLiteral("offset=%1").arg(args.offset), QStringLiteral("limit=25")};
    if (args.search)
        parameters << QStringLiteral("query=%1").arg(encoded(*args.search));
    if (args.sorting)
        parameters << QStringLiteral("index=%1").arg(encoded(args.sorting->name));
    parameters << QStringLiteral("facets=%1").arg(encoded(searchFacets(args)));
    // Both values go into one arg() call, which does not look for place markers in what it
    // inserts. The encoded facets start with "%5B", and a second, chained arg() could take that
    // for marker %5. The other URLs with encoded values below depend on this as well.
    return QStringLiteral("%1/search?%2").arg(apiBase(), parameters.join(QLatin1Char('&')));
}

std::optional<QString> ModrinthAPI::versionsUrl(const VersionSearchArgs &args) const
{
    const QString projectId = args.pack->projectId.toString();
    if (!isPlainId(projectId))
        return std::nullopt;
    QStringList parameters;
    if (args.gameVersions)
        parameters << QStringLiteral("game_versions=%1")
                          .arg(encoded(jsonArrayText(modrinthGameVersions(*args.gameVersions))));
    if (args.loaders) {
        // An empty set asks for the loader "", which matches nothing: the caller asked for no loader.
        const QStringList names = loaderNames(*args.loaders);
        parameters << QStringLiteral("loaders=%1")
                          .arg(encoded(jsonArrayText(names.isEmpty() ? QStringList{QString()} : names)));
    }
    parameters << QStringLiteral("include_changelog=%1").arg(boolText(args.includeChangelog));
    return QStringLiteral("%1/project/%2/version?%3")
        .arg(apiBase(), encoded(projectId), parameters.join(QLatin1Char('&')));
}

// A version id wins over the project id, as it names one exact version. The reply then is a single
// version object, while the project's URL answers with a list, so the caller has to handle both.
// The game version and the loaders play no part in the first case.
std::optional<QString> ModrinthAPI::dependencyUrl(const DependencySearchArgs &args) const
{
    const QString &versionId = args.dependency.versionId;
    if (!versionId.isEmpty()) {
        if (!isPlainId(versionId))
            return std::nullopt;
        return QStringLiteral("%1/version/%2").arg(apiBase(), encoded(versionId));
    }
    const QString projectId = args.dependency.projectId.toString();
    if (!isPlainId(projectId))
        return std::nullopt;
    return QStringLiteral("%1/project/%2/version?game_versions=%3&loaders=%4&include_changelog=%5")
        .arg(apiBase(), encoded(projectId), encoded(jsonArrayText({gameVersionToModrinth(args.gameVersion)})),
             encoded(jsonArrayText(loaderNames(args.loaders))), boolText(args.includeChangelog));
}

// An id that is not plain gives an empty request, without URL or parser. The parser runs when the
// reply is there, so it holds its own copy of the id.
ResourceAPI::ProjectRequest ModrinthAPI::getProject(const QString &projectId) const
{
    if (!isPlainId(projectId))
        return {};
    Net::Request::Spec spec;
    spec.url = QUrl(QStringLiteral("%1/project/%2").arg(apiBase(), encoded(projectId)));
    auto parser = [projectId](const QByteArray &bytes) -> Expected<ModPlatform::IndexedPack> {
        const auto object = ReplyEntries::parseWholeObject(bytes, QStringLiteral("Document"), ReplyEntries::recordCap);
        if (!object)
            return Unexpected(QStringLiteral("Modrinth: %1").arg(object.error()));
        ModPlatform::IndexedPack pack;
        // Set before reading, so the pack already has the id that was asked for when readProject()
        // fills it.
        pack.projectId = projectId;
        if (const auto read = ModrinthJson::readProject(pack, *object); !read)
            return Unexpected(QStringLiteral("Modrinth: %1").arg(read.error()));
        return pack;
    };
    return {spec, parser};
}

// One bad id refuses the whole list, and the message names the first one found. The refused job
// comes with an empty buffer, so the caller gets a job and a buffer either way.
ResourceAPI::BufferedJob ModrinthAPI::projectsTask(const QStringList &projectIds) const
{
    const QString jobName = QStringLiteral("Modrinth::GetProjects");
    for (const QString &id : projectIds)
        if (!isPlainId(id))
            return {refusedJob(jobName, QCoreApplication::translate("ModrinthAPI",
                                                                    "\"%1\" is not a Modrinth project id")
                                            .arg(id)),
                    std::make_shared<QByteArray>()};
    return makeBufferedGet(
        jobName, QStringLiteral("%1/projects?ids=%2").arg(apiBase(), encoded(jsonArrayText(projectIds))));
}

ResourceAPI::BufferedJob ModrinthAPI::categoriesTask() const
{
    BufferedJob categories = makeBufferedGet(QStringLiteral("Modrinth::GetCategories"),
                                             QStringLiteral("%1/tag/category").arg(apiBase()));
    // The job is the context of the connection as well as its sender, so the handler goes away
    // with it.
    QObject::connect(categories.job.get(), &Task::failed, categories.job.get(), [](const QString &reason) {
        qDebug() << "Modrinth failed to get categories:" << reason;
    });
    return categories;
}

QList<ModPlatform::Category> ModrinthAPI::parseCategories(const QByteArray &response) const
{
    return readCategories(response, QStringLiteral("mod"));
}

namespace {

// Reads the reply as one document and stops at the first entry it cannot read, returning what was
// gathered until then: if the third of five is broken, matches among the first two are kept. The
// name is checked before the project type, so a nameless entry of another type ends the reading
// too.
QList<ModPlatform::Category> readWholeCategories(const QByteArray &response, const QString &projectType)
{
    QList<ModPlatform::Category> categories;
    const auto fail = [&](const QString &error) {
        qWarning().noquote() << "Error while parsing JSON response from categories:" << error;
        qWarning().noquote() << response;
        return categories;
    };
    const auto document = ReplyEntries::parseWhole(response, QStringLiteral("Document"), ReplyEntries::categoriesCap);
    if (!document)
        return fail(document.error());
    const auto array = Json::documentArrayOrError(*document, QStringLiteral("Document"));
    if (!array)
        return fail(array.error());
    for (const QJsonValue &entry : *array) {
        const auto object = Json::objectOrError(entry, QStringLiteral("Value"));
        if (!object)
            return fail(object.error());
        const auto name = Json::stringMemberOrError(*object, QStringLiteral("name"));
        if (!name)
            return fail(name.error());
        if (object->value(QStringLiteral("project_type")).toString() == projectType)
            categories.append({*name, *name});
    }
    return categories;
}

} // namespace

QList<ModPlatform::Category> ModrinthAPI::readCategories(const QByteArray &response,
                                                         const QString &projectType)
{
    const std::atomic_bool never{false};
    return readCategories(response, projectType, never);
}

// Reads entry by entry and can be stopped between. Only a reply this way cannot handle goes to
// readWholeCategories(), which starts from the beginning and does not look at stop.
QList<ModPlatform::Category> ModrinthAPI::readCategories(const QByteArray &response,
                                                         const QString &projectType,
                                                         const std::atomic_bool &stop)
{
    struct Read {
        QList<ModPlatform::Category> categories;
        bool broken = false;
    };
    const auto read = ReplyEntries::readList<Read>(
        response, {{}, true}, QStringLiteral("Document"),
        [](const QJsonDocument &document) {
            return Json::documentArrayOrError(document, QStringLiteral("Document"));
        },
        [&projectType](const QJsonObject &entry, Read &read) {
            // Once an entry is broken the result is thrown away below, so the remaining entries
            // are passed over.
            if (read.broken)
                return;
            const auto name = Json::stringMemberOrError(entry, QStringLiteral("name"));
            if (!name) {
                read.broken = true;
                return;
            }
            if (entry.value(QStringLiteral("project_type")).toString() == projectType)
                read.categories.append({*name, *name});
        },
        stop, {}, ReplyEntries::categoriesCap);
    // Comes before the test of the result, so that a stopped reading is not taken for a broken
    // reply and read whole after all.
    if (stop)
        return {};
    // A reply that is no plain list, or a category that does not read, is read whole: the
    // reason logged and the categories kept are the whole reader's. Such a reply is rare.
    if (!read || read->broken)
        return readWholeCategories(response, projectType);
    return read->categories;
}

// The hashes travel in the body and not in the URL, as a list of them gets long: 100 SHA-512
// hashes in hex take 12,800 characters. The request is returned beside the job and the buffer,
// unlike in the fetches of projects and categories above.
ResourceAPI::BufferedJob ModrinthAPI::currentVersionsTask(const QStringList &hashes,
                                                          const QString &hashType) const
{
    const QByteArray body = QJsonDocument(hashesBody(hashes, hashType)).toJson(QJsonDocument::Indented);
    auto [request, response] = Net::Request::makeUpload(QUrl(apiBase() + QStringLiteral("/version_files")),
                                                        body, Net::Request::ApiHeaders);
    auto job = makeJob(QStringLiteral("Modrinth::GetCurrentVersions"));
    job->setAskRetry(false);
    job->addRequest(request);
    return {job, response, request};
}

// Each filter that is unset or comes out empty is left out of the body, so the question is then
// limited by the hashes alone.
ResourceAPI::BufferedJob ModrinthAPI::latestVersionsTask(
    const QStringList &hashes, const QString &hashType, const std::optional<QList<Version>> &gameVersions,
    const std::optional<ModPlatform::ModLoaderTypes> &loaders,
    const std::optional<QList<ModPlatform::IndexedVersionType>> &releaseTypes) const
{
    QJsonObject body = hashesBody(hashes, hashType);
    if (loaders) {
        // A set that gives no names, such as Cauldron alone, asks for any loader here.
        // versionsUrl() does the opposite and sends an empty name that matches nothing.
        if (const QStringList names = loaderNames(*loaders); !names.isEmpty())
            body.insert(QStringLiteral("loaders"), QJsonArray::fromStringList(names));
    }
    if (gameVersions && !gameVersions->isEmpty())
        body.insert(QStringLiteral("game_versions"),
                    QJsonArray::fromStringList(modrinthGameVersions(*gameVersions)));
    if (releaseTypes) {
        QStringList names;
        // Unknown is no type that could be asked for. If it is the only one given, no filter is
        // sent and versions of every type may come back.
        for (const ModPlatform::IndexedVersionType type : *releaseTypes)
            if (type != ModPlatform::IndexedVersionType::Unknown)
                names << ModPlatform::releaseTypeName(int(type)).toLower();
        if (!names.isEmpty())
            body.insert(QStringLiteral("version_types"), QJsonArray::fromStringList(names));
    }
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Indented);
    auto [request, response] = Net::Request::makeUpload(
        QUrl(apiBase() + QStringLiteral("/version_files/update")), bytes, Net::Request::ApiHeaders);
    auto job = makeJob(QStringLiteral("Modrinth::GetLatestVersions"));
    job->addRequest(request);
    return {job, response, request};
}

Expected<void> ModrinthAPI::readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object) const
{
    return ModrinthJson::readProject(pack, object);
}

// The resource type is left unnamed because versions of all types are read alike.
Expected<ModPlatform::IndexedVersion> ModrinthAPI::readVersion(const QJsonObject &object,
                                                               ModPlatform::ResourceType) const
{
    return ModrinthJson::readVersion(object, QStringLiteral("sha512"), QString());
}

// Search results come wrapped in an object, so a bare array is an error here, whereas the category
// reader expects just that.
Expected<QJsonArray> ModrinthAPI::resultsArray(const QJsonDocument &document) const
{
    const auto object = Json::documentObjectOrError(document, QStringLiteral("Document"));
    if (!object)
        return Unexpected(object.error());
    return Json::arrayMemberOrError(*object, QLatin1String(resultsMember()),
                                    QStringLiteral("__placeholder__"));
}

// Takes the id from a link with the scheme "modrinth" and the host "modpack", both in any case.
// The path has to hold exactly one part: "/abc" and "/abc/" give "abc", while "/abc/def" and an
// empty path give an empty string, as does any other link.
QString ModrinthAPI::modpackIdFromUrl(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("modrinth"), Qt::CaseInsensitive) != 0 ||
        url.host().compare(QLatin1String("modpack"), Qt::CaseInsensitive) != 0)
        return {};
    // Decoded before it is split, so an encoded slash separates as well: "/a%2Fb" counts as two
    // parts and is refused.
    const QStringList parts = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 1)
        return {};
    return parts.first().trimmed();
}
