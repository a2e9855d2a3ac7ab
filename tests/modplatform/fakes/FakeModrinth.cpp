/*
 * Keeps the projects and versions a test adds as plain JSON objects and answers Modrinth's
 * requests from them. The routes are set up once, in the constructor, but their handlers read the
 * lists when a request comes, so a test may add data before or after install(). Lookups by id,
 * slug, project and hash share a few private helpers, which scan the lists in the order of adding.
 * Files are a separate matter: addFile() gives the file host a fixed reply and returns the address
 * to put into a version object.
 */
#include "tests/modplatform/fakes/FakeModrinth.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <algorithm>

namespace {

// A missing key or a value that is not an array gives an empty list, which fits() takes as no
// filter.
QStringList stringList(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &entry : value.toArray())
        list << entry.toString();
    return list;
}

// Whether the version fits the filters of a query; an absent filter lets everything through.
bool fits(const QJsonObject &version, const QStringList &loaders, const QStringList &gameVersions)
{
    // One shared entry is enough: a version for forge and fabric passes a filter of fabric and
    // quilt, but not one of quilt alone.
    const auto overlaps = [](const QStringList &have, const QStringList &want) {
        if (want.isEmpty())
            return true;
        for (const QString &entry : want)
            if (have.contains(entry))
                return true;
        return false;
    };
    // Both filters must pass, so a version with the right loader but none of the wanted game
    // versions is dropped.
    return overlaps(stringList(version.value(QLatin1String("loaders"))), loaders) &&
           overlaps(stringList(version.value(QLatin1String("game_versions"))), gameVersions);
}

// The digest is lower-case hex, and versionsByHash() compares it as exact text, so an asked hash
// in upper case finds nothing.
QString hexDigest(const QString &text, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

} // namespace

FakeModrinth::FakeModrinth(QObject *parent) : QObject(parent)
{
    addRoutes();
}

void FakeModrinth::install(PlatformServices &platforms) const
{
    // The addresses hold the port the fake listens on, so they are only of use while this object
    // lives.
    platforms.modrinthApiBase = apiBase();
    platforms.modrinthStagingApiBase.clear();
    platforms.modrinthDownloadBase = files.base(QStringLiteral("/")).chopped(1);
}

QString FakeModrinth::addFile(const QString &path, const QByteArray &bytes)
{
    // The first route that matches answers, so adding other bytes at the same path later does not
    // replace these.
    files.serve("GET", path, bytes);
    return files.base(path);
}

QJsonObject FakeModrinth::project(const QString &id, const QString &slug, const QString &title,
                                  const QString &type)
{
    return {
        {"id", id},
        {"slug", slug},
        {"title", title},
        {"project_type", type},
        {"description", QStringLiteral("%1, a test project").arg(title)},
        {"icon_url", QStringLiteral("https://127.0.0.1:9/icons/%1/icon.png").arg(id)},
        {"client_side", "required"},
        {"server_side", "optional"},
        {"body", QStringLiteral("# %1").arg(title)},
        {"status", "approved"},
        {"donation_urls", QJsonArray()},
    };
}

QJsonObject FakeModrinth::version(const QString &id, const QString &projectId, const QString &number,
                                  const QStringList &gameVersions, const QStringList &loaders,
                                  const QString &fileUrl, const QString &date)
{
    // The hashes come from the version's id and not from the bytes served at fileUrl, so a test
    // can work out a hash from the id alone. The file name is what follows the last "/" of the
    // address: ".../jei-2.jar" gives "jei-2.jar".
    const QJsonObject file{
        {"url", fileUrl},
        {"filename", fileUrl.section(QLatin1Char('/'), -1)},
        {"primary", true},
        {"hashes", QJsonObject{{"sha1", sha1Of(id)}, {"sha512", sha512Of(id)}}},
    };
    return {
        {"id", id},
        {"project_id", projectId},
        {"name", QStringLiteral("Version %1").arg(number)},
        {"version_number", number},
        {"version_type", "release"},
        {"date_published", date},
        {"game_versions", QJsonArray::fromStringList(gameVersions)},
        {"loaders", QJsonArray::fromStringList(loaders)},
        {"dependencies", QJsonArray()},
        {"files", QJsonArray{file}},
    };
}

QString FakeModrinth::sha1Of(const QString &versionId)
{
    return hexDigest(versionId, QCryptographicHash::Sha1);
}

QString FakeModrinth::sha512Of(const QString &versionId)
{
    return hexDigest(versionId, QCryptographicHash::Sha512);
}

// An empty object means that nothing was found, which is what the callers test for. If two
// projects share an id or slug, the one added first is returned.
QJsonObject FakeModrinth::findProject(const QString &idOrSlug) const
{
    for (const QJsonObject &project : m_projects)
        if (project.value(QLatin1String("id")).toString() == idOrSlug ||
            project.value(QLatin1String("slug")).toString() == idOrSlug)
            return project;
    return {};
}

// Takes the project's id only, not its slug; the version route therefore resolves the slug with
// findProject() first. The versions come in the order they were added, not by date.
QJsonArray FakeModrinth::versionsOf(const QString &projectId, const QStringList &loaders,
                                    const QStringList &gameVersions) const
{
    QJsonArray versions;
    for (const QJsonObject &version : m_versions)
        if (version.value(QLatin1String("project_id")).toString() == projectId &&
            fits(version, loaders, gameVersions))
            versions.append(version);
    return versions;
}

// For each asked hash the version whose file has it, or with `latest` the newest version of
// that project that fits the body's filters.
QJsonObject FakeModrinth::versionsByHash(const QJsonDocument &body, bool latest) const
{
    // A body that is no JSON object reads as an empty one, so no hash is asked and the answer is
    // empty.
    const QJsonObject request = body.object();
    const QString algorithm = request.value(QLatin1String("algorithm")).toString();
    QJsonObject answer;
    for (const QString &hash : stringList(request.value(QLatin1String("hashes")))) {
        for (const QJsonObject &version : m_versions) {
            // Any file of the version names it, not only its primary one.
            const QJsonArray files = version.value(QLatin1String("files")).toArray();
            const bool named = std::any_of(files.begin(), files.end(), [&](const QJsonValue &file) {
                return file.toObject().value(QLatin1String("hashes")).toObject().value(algorithm).toString() == hash;
            });
            if (!named)
                continue;
            // Starts empty for the newest version, so that the first candidate is taken whatever
            // its date. The version with the hash is itself only a candidate if it fits the
            // filters.
            QJsonObject chosen = latest ? QJsonObject() : version;
            if (latest) {
                // As the service does: a hash whose project has no version fitting the filters
                // is left out of the answer.
                const QJsonArray candidates =
                    versionsOf(version.value(QLatin1String("project_id")).toString(),
                               stringList(request.value(QLatin1String("loaders"))),
                               stringList(request.value(QLatin1String("game_versions"))));
                // Dates are compared as text, which orders them rightly as long as they share one
                // ISO 8601 form and time zone: "2024-01-01T00:00:00Z" sorts before
                // "2024-02-01T00:00:00Z". On equal dates the version added first stays.
                for (const QJsonValue &candidate : candidates)
                    if (chosen.isEmpty() || candidate.toObject().value(QLatin1String("date_published")).toString() >
                                                chosen.value(QLatin1String("date_published")).toString())
                        chosen = candidate.toObject();
            }
            // The answer is keyed by hash, so if several versions carry the same one, the last
            // insert stands.
            if (!chosen.isEmpty())
                answer.insert(hash, chosen);
        }
    }
    return answer;
}

void FakeModrinth::addRoutes()
{
    using Call = FakePlatformServer::Call;
    // The search text and facets are not looked at: a test decides the hits through searchHits or
    // the projects it adds.
    api.route("GET", QStringLiteral("/v2/search"), [this](const Call &call) {
        QJsonArray hits = searchHits;
        if (hits.isEmpty())
            for (QJsonObject project : m_projects) {
                // Search hits name the project "project_id" where a project object has "id". The
                // loop works on a copy, so the stored project keeps its "id" for findProject().
                project.insert(QStringLiteral("project_id"), project.take(QStringLiteral("id")));
                hits.append(project);
            }
        if (pagedSearch) {
            const int offset = call.query(QStringLiteral("offset")).toInt();
            const int limit = call.query(QStringLiteral("limit")).toInt();
            QJsonArray page;
            // Offset 2 and limit 2 of five hits give the hits at 2 and 3; an offset past the end
            // gives an empty page. A missing limit reads as 0, which also gives an empty page.
            for (int i = offset; i < hits.size() && i < offset + limit; ++i)
                page.append(hits.at(i));
            hits = page;
        }
        return FakePlatformServer::json(
            QJsonObject{{"hits", hits}, {"offset", 0}, {"limit", 25}, {"total_hits", hits.size()}});
    });
    api.route("GET", QStringLiteral("/v2/project/{id}"), [this](const Call &call) {
        const QJsonObject project = findProject(call.parts.value(QStringLiteral("id")));
        return project.isEmpty() ? TestHttpReply::withStatus(404, "{\"error\":\"not_found\"}")
                                 : FakePlatformServer::json(project);
    });
    api.route("GET", QStringLiteral("/v2/projects"), [this](const Call &call) {
        QJsonArray projects;
        // The ids come as the text of a JSON array in one query value, such as ["a","b"]. Unknown
        // ones are left out of the reply instead of failing it, and the rest keep the order asked.
        const QJsonArray ids = QJsonDocument::fromJson(call.query(QStringLiteral("ids")).toUtf8()).array();
        for (const QJsonValue &id : ids)
            if (const QJsonObject project = findProject(id.toString()); !project.isEmpty())
                projects.append(project);
        return FakePlatformServer::json(projects);
    });
    api.route("GET", QStringLiteral("/v2/project/{id}/version"), [this](const Call &call) {
        const QJsonObject project = findProject(call.parts.value(QStringLiteral("id")));
        if (project.isEmpty())
            return TestHttpReply::withStatus(404, "{\"error\":\"not_found\"}");
        // Each filter is a JSON array in the query too. An absent one does not parse, ends up as
        // an empty list and so lets every version through.
        const auto filter = [&call](const char *name) {
            return stringList(QJsonDocument::fromJson(call.query(QLatin1String(name)).toUtf8()).array());
        };
        // The path may have held the slug, while versions refer to their project by id, so the id
        // is taken from the project found.
        return FakePlatformServer::json(versionsOf(project.value(QLatin1String("id")).toString(),
                                                   filter("loaders"), filter("game_versions")));
    });
    api.route("GET", QStringLiteral("/v2/version/{id}"), [this](const Call &call) {
        for (const QJsonObject &version : m_versions)
            if (version.value(QLatin1String("id")).toString() == call.parts.value(QStringLiteral("id")))
                return FakePlatformServer::json(version);
        return TestHttpReply::withStatus(404, "{\"error\":\"not_found\"}");
    });
    api.route("POST", QStringLiteral("/v2/version_files"), [this](const Call &call) {
        return FakePlatformServer::json(versionsByHash(call.jsonBody(), false));
    });
    api.route("POST", QStringLiteral("/v2/version_files/update"), [this](const Call &call) {
        return FakePlatformServer::json(versionsByHash(call.jsonBody(), true));
    });
    api.route("GET", QStringLiteral("/v2/tag/category"),
              [this](const Call &) { return FakePlatformServer::json(categories); });
}
