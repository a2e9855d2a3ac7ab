/*
 * Builds the CurseForge requests and turns the replies into the launcher's platform-neutral
 * records. Simple lookups come back as jobs for the caller to start, while searches and version
 * lists come back as bare addresses. Ids that arrive as text and go into a path must pass
 * isPlainId() first; id lists travel in a JSON body made by makePost(). The parsers and failure
 * handlers made here capture values and not the API object, so they do not depend on how long it
 * lives. getLatestVersion() works apart from the network and picks one file from records already
 * read.
 */
#include "modplatform/flame/FlameAPI.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "modplatform/ReplyEntries.h"
#include "modplatform/flame/FlameJson.h"
#include "net/sinks/RpcSink.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>

#include <utility>

namespace {

// Sent with searches and category listings, which name no project. Requests for given projects or
// files go without it.
constexpr int flameGameId = 432;

// Fixes the translation context, so the free functions and the class look their texts up in the
// same place.
QString flameTr(const char *text)
{
    return QCoreApplication::translate("FlameAPI", text);
}

// Keeps a value inside its parameter: "a & b" becomes "a%20%26%20b", so its ampersand cannot start
// another one. Percent encoding yields plain ASCII, which makes the Latin-1 conversion lossless.
QString flameEncoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The one loader of a mask holding exactly one flag.
std::optional<ModPlatform::ModLoaderType> flameSingleLoader(ModPlatform::ModLoaderTypes loaders)
{
    const auto value = uint(loaders.toInt());
    // Taking 1 away clears the lowest set bit and sets those below it, so the AND is zero for a
    // single flag: 4 & 3 = 0, but 6 & 5 = 4. Zero would pass that test too and is ruled out by
    // itself.
    if (value == 0 || (value & (value - 1)) != 0)
        return std::nullopt;
    return ModPlatform::ModLoaderType(value);
}

} // namespace

FlameAPI::FlameAPI(QString baseUrl) : m_baseUrl(std::move(baseUrl)) {}

// Looked up at each call, whereas an existing object keeps the base address it was built with.
QString FlameAPI::defaultBaseUrl()
{
    return AppServices::platformServicesInUse().curseforgeApiBase;
}

// Ids are put into URL paths without escaping, so an empty value or one such as "12/files", which
// would name another resource, has to be refused before an address is built. Nineteen digits is
// the length of the largest signed 64-bit number.
bool FlameAPI::isPlainId(const QString &id)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,19}$"));
    return digits.match(id).hasMatch();
}

// Gives the number sent as classId. The numbers belong to the service and cannot be chosen here. A
// kind without a case of its own, such as a texture pack, gives 0.
int FlameAPI::getClassId(ModPlatform::ResourceType type)
{
    using ModPlatform::ResourceType;
    switch (type) {
    case ResourceType::Mod:
        return 6;
    case ResourceType::ResourcePack:
        return 12;
    case ResourceType::World:
        return 17;
    case ResourceType::ShaderPack:
        return 6552;
    case ResourceType::Modpack:
        return 4471;
    case ResourceType::DataPack:
        return 6945;
    default:
        return 0;
    }
}

// The launcher's loaders are bit flags, while the service numbers them one by one, so a flag must
// pass through here before it goes into an address. A loader without a case gives 0.
int FlameAPI::getMappedModLoader(ModPlatform::ModLoaderType loader)
{
    switch (loader) {
    case ModPlatform::NeoForge:
        return 6;
    case ModPlatform::Forge:
        return 1;
    case ModPlatform::Cauldron:
        return 2;
    case ModPlatform::LiteLoader:
        return 3;
    case ModPlatform::Fabric:
        return 4;
    case ModPlatform::Quilt:
        return 5;
    default:
        return 0;
    }
}

// True as soon as one version qualifies: "1.5.2" is cut to "1.5" and passes, "1.7.10" is cut to
// "1.7" and does not. An empty list gives false.
bool FlameAPI::anyVersionUpTo16(const QStringList &gameVersions)
{
    // Every 1.6 release counts, 1.6.4 too: only the major and minor parts are compared.
    const Version last16(QStringLiteral("1.6"));
    return std::any_of(gameVersions.cbegin(), gameVersions.cend(), [&](const QString &text) {
        return Version(text.section(QLatin1Char('.'), 0, 1)) <= last16;
    });
}

FlameAPI::FileInfo FlameAPI::fileInfoTask(const QString &projectId, const QString &fileId) const
{
    const QString jobName = QStringLiteral("Flame::GetFile");
    // A bad id still yields a job and an empty buffer, so the caller handles it like a request
    // that failed and needs no null check.
    if (!isPlainId(projectId) || !isPlainId(fileId))
        return {refusedJob(jobName, flameTr("\"%1\" / \"%2\" is not a CurseForge file").arg(projectId, fileId)),
                std::make_shared<QByteArray>()};
    FileInfo info = makeBufferedGet(jobName, QStringLiteral("%1/mods/%2/files/%3").arg(m_baseUrl, projectId, fileId));
    // The job is its own context object, so the connection ends with it. The handler captures the
    // ids alone; holding the job as well would keep it alive through its own connection.
    QObject::connect(info.job.get(), &Task::failed, info.job.get(), [projectId, fileId] {
        qDebug() << "Flame API file failure" << projectId << fileId;
    });
    return info;
}

// Sends the values as JSON strings even when they are numbers: the key modIds with 10 and 20 gives
// {"modIds": ["10", "20"]}.
ResourceAPI::BufferedJob FlameAPI::makePost(const QString &jobName, const QString &path, const QString &key,
                                            const QStringList &values) const
{
    QJsonObject body;
    body.insert(key, QJsonArray::fromStringList(values));
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Indented);
    auto [request, response] = Net::Request::makeUpload(QUrl(m_baseUrl + path), bytes, Net::Request::ApiHeaders);
    auto job = makeJob(jobName);
    job->addRequest(request);
    // The request is returned beside its job so that the caller can still set a size cap or a
    // deadline before starting it.
    return {job, response, request};
}

// The ids need no isPlainId() check, because they go into the JSON body, where quoting keeps them
// from altering the request.
ResourceAPI::BufferedJob FlameAPI::projectsTask(const QStringList &projectIds) const
{
    BufferedJob projects = makePost(QStringLiteral("Flame::GetProjects"), QStringLiteral("/mods"),
                                    QStringLiteral("modIds"), projectIds);
    QObject::connect(projects.job.get(), &Task::failed, projects.job.get(),
                     [projectIds] { qDebug() << "Flame projects request failed for" << projectIds; });
    return projects;
}

// Formatted as unsigned numbers, so a fingerprint above 2147483647 does not turn negative.
ResourceAPI::BufferedJob FlameAPI::matchFingerprintsTask(const QList<quint32> &fingerprints) const
{
    QStringList texts;
    for (const quint32 fingerprint : fingerprints)
        texts << QString::number(fingerprint);
    return makePost(QStringLiteral("Flame::MatchFingerprints"), QStringLiteral("/fingerprints"),
                    QStringLiteral("fingerprints"), texts);
}

// File ids are enough by themselves; the projects they belong to need not be known.
ResourceAPI::BufferedJob FlameAPI::filesTask(const QStringList &fileIds) const
{
    BufferedJob files = makePost(QStringLiteral("Flame::GetFiles"), QStringLiteral("/mods/files"),
                                 QStringLiteral("fileIds"), fileIds);
    QObject::connect(files.job.get(), &Task::failed, files.job.get(),
                     [fileIds] { qDebug() << "Flame files request failed for" << fileIds; });
    return files;
}

// The listing is narrowed to one class, so each kind of resource needs a request of its own.
ResourceAPI::BufferedJob FlameAPI::categoriesTask(ModPlatform::ResourceType type) const
{
    BufferedJob categories = makeBufferedGet(
        QStringLiteral("Flame::GetCategories"),
        QStringLiteral("%1/categories?gameId=%2&classId=%3").arg(m_baseUrl).arg(flameGameId).arg(getClassId(type)));
    QObject::connect(categories.job.get(), &Task::failed, categories.job.get(), [](const QString &reason) {
        qDebug() << "Flame failed to get categories:" << reason;
    });
    return categories;
}

ResourceAPI::BufferedJob FlameAPI::categoriesTask() const
{
    return categoriesTask(ModPlatform::ResourceType::Mod);
}

namespace {

// Used by the entry-wise and the whole reader alike, so both accept the same entries. The id is a
// number in the reply but kept as text, the form in which searchUrl() later sends it back. The
// name is read first, so its error wins when both are bad.
Expected<ModPlatform::Category> readCategory(const QJsonObject &object)
{
    const auto name = Json::stringMemberOrError(object, QStringLiteral("name"));
    if (!name)
        return Unexpected(name.error());
    const auto id = Json::integerMemberOrError(object, QStringLiteral("id"));
    if (!id)
        return Unexpected(id.error());
    return ModPlatform::Category{*name, QString::number(*id)};
}

// All or nothing: the first entry that is no object or lacks a readable name or id fails the list,
// and its error is returned.
Expected<QList<ModPlatform::Category>> readWholeCategories(const QByteArray &response)
{
    const auto reply = ReplyEntries::parseWholeObject(response, QStringLiteral("Document"), ReplyEntries::categoriesCap);
    if (!reply)
        return Unexpected(reply.error());
    const auto data = Json::arrayMemberOrError(*reply, QStringLiteral("data"));
    if (!data)
        return Unexpected(data.error());
    QList<ModPlatform::Category> categories;
    for (const QJsonValue &entry : *data) {
        const auto object = Json::objectOrError(entry, QStringLiteral("Value"));
        if (!object)
            return Unexpected(object.error());
        const auto category = readCategory(*object);
        if (!category)
            return Unexpected(category.error());
        categories.append(*category);
    }
    return categories;
}

} // namespace

Expected<QList<ModPlatform::Category>> FlameAPI::readCategories(const QByteArray &response)
{
    // The flag stays false, so this read cannot be stopped. It may live on the stack because the
    // read is over before this function returns.
    const std::atomic_bool never{false};
    return readCategories(response, never);
}

// Reads entry by entry and keeps just a mark that something was wrong. The exact reason is then
// fetched by reading the same bytes once more as a whole.
Expected<QList<ModPlatform::Category>> FlameAPI::readCategories(const QByteArray &response,
                                                                const std::atomic_bool &stop)
{
    struct Read {
        QList<ModPlatform::Category> categories;
        bool broken = false;
    };
    // Tells readList() where the list sits in a document that has been parsed completely.
    const auto wholeList = [](const QJsonDocument &document) -> Expected<QJsonArray> {
        const auto reply = Json::documentObjectOrError(document, QStringLiteral("Document"));
        if (!reply)
            return Unexpected(reply.error());
        return Json::arrayMemberOrError(*reply, QStringLiteral("data"));
    };
    auto read = ReplyEntries::readList<Read>(
        response, {"data"}, QStringLiteral("Document"), wholeList,
        [](const QJsonObject &entry, Read &read) {
            // Once one entry is bad the list will be dropped anyway, so the rest are not read.
            if (read.broken)
                return;
            const auto category = readCategory(entry);
            if (category)
                read.categories.append(*category);
            read.broken = !category;
        },
        stop, {}, ReplyEntries::categoriesCap);
    // Errors of the reply as a whole end here; the second reading is only for a bad entry.
    if (!read)
        return Unexpected(read.error());
    // A category that does not read fails the whole list, with the reason the whole reader
    // gives; such a reply is rare, and reading it whole once is no matter.
    if (read->broken)
        return readWholeCategories(response);
    // A member of a local object is not moved on return by itself, so the explicit move saves
    // copying the list.
    return std::move(read->categories);
}

// For callers that do not handle errors: the failure goes to the log and an empty list comes back,
// which looks the same as a service without categories.
QList<ModPlatform::Category> FlameAPI::parseCategories(const QByteArray &response) const
{
    const auto categories = readCategories(response);
    if (categories)
        return *categories;
    qCritical().noquote() << "Failed to parse response from categories:" << categories.error();
    qDebug().noquote() << response;
    return {};
}

// The returned string is shared with the request's sink and is of use only once the job has
// succeeded. Both ids are integers, so they fit into the path unchecked.
FlameAPI::ChangelogJob FlameAPI::fileChangelog(int projectId, int fileId) const
{
    auto changelog = std::make_shared<QString>();
    Net::Request::Spec spec;
    spec.url = QUrl(QStringLiteral("%1/mods/%2/files/%3/changelog").arg(m_baseUrl).arg(projectId).arg(fileId));
    spec.options = Net::Request::ApiHeaders;
    auto request = makeShared<Net::Request>(spec);
    // Read inside the request, so a reply that cannot be read fails the job once instead of
    // after it succeeded.
    auto parser = [](const QByteArray &bytes) -> Expected<QString> {
        const auto reply =
            ReplyEntries::parseWholeObject(bytes, QStringLiteral("Flame::FileChangelog"), ReplyEntries::authoredTextCap);
        if (!reply) {
            qWarning().noquote() << "Error while parsing JSON response from Flame::FileChangelog:" << reply.error();
            qWarning().noquote() << bytes;
            return Unexpected(reply.error());
        }
        // A missing or non-text member gives an empty changelog, not an error; only a reply that
        // does not parse as an object fails the job.
        return reply->value(QStringLiteral("data")).toString();
    };
    // Parsing takes place on a worker, which suits this parser because it captures nothing.
    request->setSink(std::make_unique<Net::RPC::Sink<QString>>(parser, changelog,
                                                               Net::RPC::Sink<QString>::Parsing::OnWorker));
    auto job = makeJob(QStringLiteral("Flame::FileChangelog"));
    job->addRequest(request);
    return {job, changelog};
}

// The number is what searchUrl() sends as sortField, so it must stay with its method. The position
// in the list has no effect on a request.
QList<ResourceAPI::SortOrder> FlameAPI::sortingMethods() const
{
    return {
        {1, QStringLiteral("Featured"), flameTr("Sort by Featured")},
        {2, QStringLiteral("Popularity"), flameTr("Sort by Popularity")},
        {3, QStringLiteral("LastUpdated"), flameTr("Sort by Last Updated")},
        {4, QStringLiteral("Name"), flameTr("Sort by Name")},
        {5, QStringLiteral("Author"), flameTr("Sort by Author")},
        {6, QStringLiteral("TotalDownloads"), flameTr("Sort by Downloads")},
        {7, QStringLiteral("Category"), flameTr("Sort by Category")},
        {8, QStringLiteral("GameVersion"), flameTr("Sort by Game Version")},
    };
}

// An id that is not plain gives an empty request without address or parser, so the caller has to
// check for that before sending.
ResourceAPI::ProjectRequest FlameAPI::getProject(const QString &projectId) const
{
    if (!isPlainId(projectId))
        return {};
    Net::Request::Spec spec;
    spec.url = QUrl(QStringLiteral("%1/mods/%2").arg(m_baseUrl, projectId));
    auto parser = [projectId](const QByteArray &bytes) -> Expected<ModPlatform::IndexedPack> {
        const auto reply = ReplyEntries::parseWholeObject(bytes, QStringLiteral("Document"), ReplyEntries::recordCap);
        // The service is named in front of each error, which tells the reader of a message where
        // the reply came from.
        if (!reply)
            return Unexpected(QStringLiteral("CurseForge: %1").arg(reply.error()));
        const auto data = Json::objectMemberOrError(*reply, QStringLiteral("data"));
        if (!data)
            return Unexpected(QStringLiteral("CurseForge: %1").arg(data.error()));
        ModPlatform::IndexedPack pack;
        // Set before the reading, so the record starts out with the id that was asked for.
        pack.projectId = projectId;
        if (const auto read = FlameJson::readProject(pack, *data); !read)
            return Unexpected(QStringLiteral("CurseForge: %1").arg(read.error()));
        return pack;
    };
    return {spec, parser};
}

// The description is fetched by a request of its own. The parser does not touch the project; it
// returns a function that fills one in, so parsing and changing the record can happen at different
// times.
std::optional<ResourceAPI::ExtraRequest> FlameAPI::getProjectExtra(const ModPlatform::IndexedPack::Ptr &pack) const
{
    const QString projectId = pack->projectId.toString();
    if (!isPlainId(projectId))
        return std::nullopt;
    Net::Request::Spec spec;
    spec.url = QUrl(QStringLiteral("%1/mods/%2/description").arg(m_baseUrl, projectId));
    auto parser = [](const QByteArray &bytes) -> Expected<ExtraFill> {
        const auto reply =
            ReplyEntries::parseWholeObject(bytes, QStringLiteral("Flame::ModDescription"), ReplyEntries::authoredTextCap);
        if (!reply)
            return Unexpected(reply.error());
        // The text is taken out while parsing, so the function carries one string and not the
        // whole reply.
        return ExtraFill([body = reply->value(QStringLiteral("data")).toString()](ModPlatform::IndexedPack &pack) {
            ModPlatform::ProjectExtraInfo &extra = pack.extraData;
            extra.body = body;
            // The links count as well as the text just stored. When all four are empty the flag is
            // left as it was, so an empty answer does not mark the project as loaded.
            if (!extra.issuesUrl.isEmpty() || !extra.sourceUrl.isEmpty() || !extra.wikiUrl.isEmpty()
                || !extra.body.isEmpty())
                pack.extraDataLoaded = true;
        });
    };
    return ExtraRequest{spec, parser};
}

// Always yields an address, as no project id is involved. The offset counts results, not pages:
// with 25 to a page, the third page starts at index 50.
std::optional<QString> FlameAPI::searchUrl(const SearchArgs &args) const
{
    QStringList parameters;
    parameters << QStringLiteral("classId=%1").arg(getClassId(args.type));
    parameters << QStringLiteral("index=%1").arg(args.offset);
    parameters << QStringLiteral("pageSize=25");
    if (args.search)
        parameters << QStringLiteral("searchFilter=%1").arg(flameEncoded(*args.search));
    if (args.sorting)
        parameters << QStringLiteral("sortField=%1").arg(args.sorting->index);
    parameters << QStringLiteral("sortOrder=desc");
    // The data pack flag is masked out first, so a mask holding nothing else leaves the loader
    // filter away.
    if (args.loaders && (*args.loaders & ~ModPlatform::ModLoaderTypes(ModPlatform::DataPack))) {
        QStringList numbers;
        // Numbers follow the order written here, not that of the flags: Forge with Fabric gives
        // [1,4], NeoForge with Fabric gives [6,4].
        for (const auto loader : {ModPlatform::NeoForge, ModPlatform::Forge, ModPlatform::Fabric, ModPlatform::Quilt})
            if (args.loaders->testFlag(loader))
                numbers << QString::number(getMappedModLoader(loader));
        parameters << QStringLiteral("modLoaderTypes=[%1]").arg(numbers.join(','));
    }
    if (args.categoryIds && !args.categoryIds->isEmpty()) {
        QStringList ids;
        for (const QString &id : *args.categoryIds)
            ids << flameEncoded(id);
        parameters << QStringLiteral("categoryIds=[%1]").arg(ids.join(','));
    }
    // Only the first version of the list narrows the search; any further ones are not sent.
    if (args.versions && !args.versions->isEmpty())
        parameters << QStringLiteral("gameVersion=%1").arg(flameEncoded(args.versions->first().toString()));
    // The parameters are appended after the place markers are filled, so the percent signs of
    // encoded text, as in "%20", are not mistaken for markers.
    return QStringLiteral("%1/mods/search?gameId=%2&").arg(m_baseUrl).arg(flameGameId) + parameters.join('&');
}

std::optional<QString> FlameAPI::versionsUrl(const VersionSearchArgs &args) const
{
    // A missing project becomes an empty id, which the check below refuses, so no separate null
    // test is needed.
    const QString projectId = args.pack ? args.pack->projectId.toString() : QString();
    if (!isPlainId(projectId))
        return std::nullopt;
    // The large page asks for the files in one request; no offset is sent here.
    QString url = QStringLiteral("%1/mods/%2/files?pageSize=10000").arg(m_baseUrl, projectId);
    if (args.gameVersions && !args.gameVersions->isEmpty())
        url += QStringLiteral("&gameVersion=%1").arg(flameEncoded(args.gameVersions->first().toString()));
    if (args.loaders) {
        // The filter is sent for a single loader only. Forge and Fabric together leave it out, so
        // the reply is not narrowed by loader and the choice falls to whoever reads the files.
        const auto loader = flameSingleLoader(*args.loaders);
        if (loader && *loader != ModPlatform::DataPack)
            url += QStringLiteral("&modLoaderType=%1").arg(getMappedModLoader(*loader));
    }
    return url;
}

// Unlike versionsUrl(), this puts the game version into every address. The markers are filled in
// one call, so an encoded version is not searched for markers again.
std::optional<QString> FlameAPI::dependencyUrl(const DependencySearchArgs &args) const
{
    const QString projectId = args.dependency.projectId.toString();
    if (!isPlainId(projectId))
        return std::nullopt;
    QString url = QStringLiteral("%1/mods/%2/files?pageSize=10000&gameVersion=%3")
                      .arg(m_baseUrl, projectId, flameEncoded(args.gameVersion.toString()));
    if (const auto loader = flameSingleLoader(args.loaders))
        url += QStringLiteral("&modLoaderType=%1").arg(getMappedModLoader(*loader));
    return url;
}

Expected<void> FlameAPI::readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object) const
{
    return FlameJson::readProject(pack, object);
}

// Three outcomes: an error for an entry that does not read, an empty record for a file that reads
// but does not fit the kind, and otherwise the file itself.
Expected<ModPlatform::IndexedVersion> FlameAPI::readVersion(const QJsonObject &object,
                                                            ModPlatform::ResourceType type) const
{
    auto version = FlameJson::readFileVersion(object);
    if (!version)
        return version;
    // Texture packs are the pre-1.6 kind of resource pack; later files are not theirs.
    if (type == ModPlatform::ResourceType::TexturePack && !anyVersionUpTo16(version->gameVersions))
        return ModPlatform::IndexedVersion();
    return version;
}

// Only a document that is not an object is an error. A missing results member gives an empty
// array, the same as no results.
Expected<QJsonArray> FlameAPI::resultsArray(const QJsonDocument &document) const
{
    const auto object = Json::documentObjectOrError(document, QStringLiteral("Document"));
    if (!object)
        return Unexpected(object.error());
    return object->value(QLatin1String(resultsMember())).toArray();
}

// Picks the newest file per loader, then takes the first loader in order of preference that has
// one. Date decides within a loader, preference between loaders, so an older file for a preferred
// loader beats a newer one for another.
std::optional<ModPlatform::IndexedVersion>
FlameAPI::getLatestVersion(const QList<ModPlatform::IndexedVersion> &versions,
                           const QList<ModPlatform::ModLoaderType> &instanceLoaders,
                           ModPlatform::ModLoaderTypes modLoaders, bool checkLoaders,
                           const QList<ModPlatform::IndexedVersionType> &releaseTypes)
{
    // An empty list of release types lets every file through.
    const auto passes = [&releaseTypes](const ModPlatform::IndexedVersion &version) {
        return releaseTypes.isEmpty() || releaseTypes.contains(version.releaseType);
    };
    // A later file replaces the one held only when strictly newer: of equal dates the first stays.
    const auto keepNewer = [](std::optional<ModPlatform::IndexedVersion> &held, const ModPlatform::IndexedVersion &file) {
        if (!held || file.date > held->date)
            held = file;
    };
    // Without the loader check the newest file that passes wins, whatever loaders it names.
    if (!checkLoaders) {
        std::optional<ModPlatform::IndexedVersion> newest;
        for (const ModPlatform::IndexedVersion &version : versions)
            if (passes(version))
                keepNewer(newest, version);
        return newest;
    }

    // Keyed by loader flag, with 0 for files that name none; a flag is never 0, so the two cannot
    // clash. Entries are created only by the calls below, which fill them at once, so a key that
    // is present always holds a file.
    QMap<int, std::optional<ModPlatform::IndexedVersion>> byLoader;
    for (const ModPlatform::IndexedVersion &version : versions) {
        if (!passes(version))
            continue;
        const QList<ModPlatform::ModLoaderType> loaders = ModPlatform::splitModLoaders(version.loaders);
        if (loaders.isEmpty())
            keepNewer(byLoader[0], version);
        // A file for several loaders competes under each of them: one for Forge and Fabric is
        // entered twice.
        for (const ModPlatform::ModLoaderType loader : loaders)
            keepNewer(byLoader[int(loader)], version);
    }

    // The instance's own loaders come first, then those asked for, and files without a loader
    // last. Repeats do no harm: a loader reached a second time had no file the first time, or the
    // search would have ended there.
    QList<int> order;
    for (const ModPlatform::ModLoaderType loader : instanceLoaders)
        order << int(loader);
    for (const ModPlatform::ModLoaderType loader : ModPlatform::splitModLoaders(modLoaders))
        order << int(loader);
    order << 0;
    for (const int loader : order) {
        // Found in place: a copy out of the map would end with the statement that made it.
        const auto held = byLoader.constFind(loader);
        if (held == byLoader.cend())
            continue;
        const ModPlatform::IndexedVersion &file = **held;
        // A file naming no loader beside files for one loader only may simply be the newer build.
        const auto loaderless = byLoader.constFind(0);
        // Size 2 means the map holds this loader and the loaderless entry alone. With a Fabric
        // file of 1 March and a loaderless one of 5 March, the latter is returned; if Forge had a
        // file too, the size would be 3 and the Fabric file would stay.
        if (loader != 0 && loaderless != byLoader.cend() && byLoader.size() == 2 && (*loaderless)->date > file.date)
            return **loaderless;
        return file;
    }
    // Reached when no file passed the release types, or when those that did name only loaders
    // outside the order.
    return std::nullopt;
}
