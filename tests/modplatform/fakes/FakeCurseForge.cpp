/*
 * Answers CurseForge API calls from mods and files held in memory, and hosts downloads on a second
 * server. The constructor sets the key check on the API server and registers the handlers; these
 * read the lists, changelogs, descriptions and categories at request time, so a test may add data
 * after construction. Single lookups answer 404 when nothing is found, while the POST lookups by
 * id leave unknown ids out. The static builders make JSON in the shape the handlers search, but
 * what they build is served only once it is passed to addMod() or addFile().
 */
#include "tests/modplatform/fakes/FakeCurseForge.h"

#include <QCryptographicHash>

namespace {

// Wraps the payload in the "data" envelope that the successful answers share; page() adds
// pagination beside it.
TestHttpReply data(const QJsonValue &value)
{
    return FakePlatformServer::json(QJsonObject{{"data", value}});
}

TestHttpReply notFound()
{
    return TestHttpReply::withStatus(404, "{\"error\":\"not found\"}");
}

// One page of results, as the search and the file list give them.
TestHttpReply page(const QJsonArray &found, int pageSize)
{
    // The page size is only reported and the list is not cut to it: 30 hits with size 25 still
    // give 30 entries, with resultCount and totalCount both 30. As the two counts agree and the
    // index is 0, a client has no reason to ask for another page.
    return FakePlatformServer::json(QJsonObject{
        {"data", found},
        {"pagination", QJsonObject{{"index", 0},
                                   {"pageSize", pageSize},
                                   {"resultCount", found.size()},
                                   {"totalCount", found.size()}}},
    });
}

// Gives -1 for text that is empty, not decimal or too large for 64 bits, so a bad id in a path
// ends as a failed lookup, as long as no test uses -1 as an id.
qint64 number(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : -1;
}

// Ids in request bodies come as numbers or as decimal texts; CurseForge takes both.
qint64 number(const QJsonValue &value)
{
    // A value that is neither text nor a whole number, such as null or 1.5, also becomes -1.
    return value.isString() ? number(value.toString()) : value.toInteger(-1);
}

} // namespace

FakeCurseForge::FakeCurseForge(const QByteArray &key, QObject *parent) : QObject(parent), apiKey(key)
{
    // Only the API server asks for the key; the file host serves downloads without it.
    api.requireHeader("x-api-key", apiKey);
    addRoutes();
}

void FakeCurseForge::install(PlatformServices &platforms) const
{
    platforms.curseforgeApiBase = apiBase();
    // The base is stored without its trailing slash, so paths joined to it must begin with one.
    platforms.curseforgeDownloadBase = files.base(QStringLiteral("/")).chopped(1);
}

QString FakeCurseForge::addDownload(const QString &path, const QByteArray &bytes)
{
    files.serve("GET", path, bytes);
    return files.base(path);
}

QJsonObject FakeCurseForge::mod(qint64 id, const QString &slug, const QString &name, int classId)
{
    return {
        {"id", id},
        {"gameId", 432},
        {"name", name},
        {"slug", slug},
        {"classId", classId},
        {"summary", QStringLiteral("%1, a test mod").arg(name)},
        {"links",
         QJsonObject{{"websiteUrl", QStringLiteral("https://127.0.0.1:9/minecraft/mc-mods/%1").arg(slug)}}},
        {"authors",
         QJsonArray{QJsonObject{{"name", "tester"}, {"url", "https://127.0.0.1:9/members/tester"}}}},
        {"logo",
         QJsonObject{{"thumbnailUrl", QStringLiteral("https://127.0.0.1:9/thumbnails/%1.png").arg(id)}}},
        {"latestFilesIndexes", QJsonArray()},
    };
}

// The hashes are taken from the decimal text of the id, so they are stable and differ between ids,
// but they do not match bytes given to addDownload(). File 10 carries the SHA-1 and MD5 of the
// text "10"; a test that verifies a download must put in the real hashes.
QJsonObject FakeCurseForge::file(qint64 id, qint64 modId, const QString &fileName, const QString &downloadUrl,
                                 quint32 fingerprint, const QStringList &gameVersions)
{
    const QByteArray seed = QByteArray::number(id);
    return {
        {"id", id},
        {"gameId", 432},
        {"modId", modId},
        {"isAvailable", true},
        {"displayName", fileName},
        {"fileName", fileName},
        {"releaseType", 1},
        {"fileDate", "2024-01-01T00:00:00Z"},
        {"downloadUrl", downloadUrl.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(downloadUrl)},
        {"gameVersions", QJsonArray::fromStringList(gameVersions)},
        {"dependencies", QJsonArray()},
        {"fileFingerprint", qint64(fingerprint)},
        {"hashes",
         QJsonArray{
             QJsonObject{{"value", QString::fromLatin1(
                                       QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex())},
                         {"algo", 1}},
             QJsonObject{{"value", QString::fromLatin1(
                                       QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex())},
                         {"algo", 2}},
         }},
    };
}

// An empty object means not found, which callers test with isEmpty(). If two mods share an id, the
// one added first wins.
QJsonObject FakeCurseForge::findMod(qint64 id) const
{
    for (const QJsonObject &mod : m_mods)
        if (mod.value(QLatin1String("id")).toInteger() == id)
            return mod;
    return {};
}

QJsonObject FakeCurseForge::findFile(qint64 id) const
{
    for (const QJsonObject &file : m_files)
        if (file.value(QLatin1String("id")).toInteger() == id)
            return file;
    return {};
}

void FakeCurseForge::addRoutes()
{
    using Call = FakePlatformServer::Call;
    api.route("GET", QStringLiteral("/v1/mods/search"), [this](const Call &call) {
        const QString classId = call.query(QStringLiteral("classId"));
        // Only classId filters the result; other query parameters are ignored. Without it every
        // mod is returned.
        QJsonArray found;
        for (const QJsonObject &mod : m_mods)
            if (classId.isEmpty() || mod.value(QLatin1String("classId")).toInteger() == number(classId))
                found.append(mod);
        return page(found, 25);
    });
    api.route("GET", QStringLiteral("/v1/mods/{id}"), [this](const Call &call) {
        const QJsonObject mod = findMod(number(call.parts.value(QStringLiteral("id"))));
        return mod.isEmpty() ? notFound() : data(mod);
    });
    api.route("POST", QStringLiteral("/v1/mods"), [this](const Call &call) {
        // Results follow the order of the requested ids, and an id asked for twice is returned
        // twice. A body without "modIds" gives an empty list, not an error.
        QJsonArray found;
        for (const QJsonValue &id : call.jsonBody().object().value(QLatin1String("modIds")).toArray())
            if (const QJsonObject mod = findMod(number(id)); !mod.isEmpty())
                found.append(mod);
        return data(found);
    });
    api.route("GET", QStringLiteral("/v1/mods/{id}/files"), [this](const Call &call) {
        const qint64 modId = number(call.parts.value(QStringLiteral("id")));
        // The mod itself must have been added: files whose modId names an unknown mod give 404,
        // while a known mod without files gives an empty page.
        if (findMod(modId).isEmpty())
            return notFound();
        QJsonArray found;
        for (const QJsonObject &file : m_files)
            if (file.value(QLatin1String("modId")).toInteger() == modId)
                found.append(file);
        return page(found, 50);
    });
    api.route("GET", QStringLiteral("/v1/mods/{id}/files/{file}"), [this](const Call &call) {
        // The file is found by its own id alone; the mod id in the path is not compared with the
        // file's modId.
        const QJsonObject file = findFile(number(call.parts.value(QStringLiteral("file"))));
        return file.isEmpty() ? notFound() : data(file);
    });
    api.route("POST", QStringLiteral("/v1/mods/files"), [this](const Call &call) {
        QJsonArray found;
        for (const QJsonValue &id : call.jsonBody().object().value(QLatin1String("fileIds")).toArray())
            if (const QJsonObject file = findFile(number(id)); !file.isEmpty())
                found.append(file);
        return data(found);
    });
    api.route("GET", QStringLiteral("/v1/mods/{id}/files/{file}/changelog"), [this](const Call &call) {
        const qint64 fileId = number(call.parts.value(QStringLiteral("file")));
        // Testing contains() first keeps an entry with empty text, which is served, apart from a
        // missing one, which is 404.
        return changelogs.contains(fileId) ? data(changelogs.value(fileId)) : notFound();
    });
    api.route("GET", QStringLiteral("/v1/mods/{id}/description"), [this](const Call &call) {
        const qint64 modId = number(call.parts.value(QStringLiteral("id")));
        return descriptions.contains(modId) ? data(descriptions.value(modId)) : notFound();
    });
    // Sorts each requested fingerprint into matched or unmatched. With two files of fingerprint 5
    // and a request for 5 and 7, exactMatches has two entries, exactFingerprints is 5, 5 and
    // unmatchedFingerprints is 7.
    const auto fingerprints = [this](const Call &call) {
        QJsonArray matches;
        QJsonArray matched;
        QJsonArray unmatched;
        for (const QJsonValue &print :
             call.jsonBody().object().value(QLatin1String("fingerprints")).toArray()) {
            bool found = false;
            for (const QJsonObject &file : m_files) {
                if (file.value(QLatin1String("fileFingerprint")).toInteger() != number(print))
                    continue;
                matches.append(QJsonObject{{"id", file.value(QLatin1String("modId"))},
                                           {"file", file},
                                           {"latestFiles", QJsonArray{file}}});
                // Runs once per matching file, and echoes the fingerprint in the form it was sent,
                // number or text.
                matched.append(print);
                found = true;
            }
            if (!found)
                unmatched.append(print);
        }
        return data(QJsonObject{{"isCacheBuilt", true},
                                {"exactMatches", matches},
                                {"exactFingerprints", matched},
                                {"unmatchedFingerprints", unmatched}});
    };
    api.route("POST", QStringLiteral("/v1/fingerprints"), fingerprints);
    // Same handler as above; the game in the path does not narrow the matches.
    api.route("POST", QStringLiteral("/v1/fingerprints/{game}"), fingerprints);
    api.route("GET", QStringLiteral("/v1/categories"), [this](const Call &) { return data(categories); });
}
