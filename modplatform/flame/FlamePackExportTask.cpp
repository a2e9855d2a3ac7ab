/*
 * Sorts the kept files of an instance into those a CurseForge manifest can name and those that go
 * into the archive whole. hashFiles puts mods with a CurseForge record straight into m_matched and
 * hashes the other candidates into m_pending. From there each step starts the next when its job
 * ends: matchFingerprints moves what the service knows into m_matched, queryProjects fills in
 * missing names, and writePack builds both documents from m_matched. The order matters, because
 * buildManifest and buildModList only read that map, and a file absent from it is not skipped when
 * the archive is written.
 */
#include "modplatform/flame/FlamePackExportTask.h"

#include "core/AppServices.h"
#include "core/tasks/ConcurrentTask.h"
#include "core/text/Json.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/modindex/Hasher.h"
#include "minecraft/modindex/Packwiz.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "modplatform/ReplyEntries.h"
#include "modplatform/flame/FlameAPI.h"
#include "modplatform/flame/FlameJson.h"
#include "modplatform/flame/PackManifest.h"

#include <QDebug>

#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QStringList FlamePackExportTask::lookupSuffixes = {
    QStringLiteral("jar"),
    QStringLiteral("zip"),
};

const QString FlamePackExportTask::modListItemTemplate =
    QStringLiteral("<li><a href=\"{url}\">{name}{authors}</a></li>\n");

namespace {

// Used when the NumberOfConcurrentTasks setting is zero or negative; a positive setting wins.
constexpr int exportHashers = 10;

// The dot is part of the tested ending and case counts: "mods/a.jar" and "mods/a.jar.disabled"
// pass, while "mods/ajar" and "mods/a.JAR" do not and are never hashed.
bool hasFlameLookupSuffix(const QString &relative)
{
    return std::any_of(FlamePackExportTask::lookupSuffixes.cbegin(), FlamePackExportTask::lookupSuffixes.cend(),
                       [&relative](const QString &suffix) {
                           const QString ending = QLatin1Char('.') + suffix;
                           return relative.endsWith(ending) || relative.endsWith(ending + QStringLiteral(".disabled"));
                       });
}

// A project without authors gives an empty string, which buildModList takes as the sign to leave
// out the whole "by" part.
QString joinedProjectAuthors(const QList<ModPlatform::ProjectAuthor> &authors)
{
    QStringList names;
    for (const auto &author : authors)
        names.append(author.name);
    return names.join(QStringLiteral(", "));
}

// Runs on a worker: pending is the task's own list, copied.
using FingerprintMatches = FlamePackExportTask::FingerprintMatches;

Expected<FingerprintMatches>
readFingerprintMatches(const QMap<QString, FlamePackExportTask::PendingFile> &pending,
                       const QByteArray &reply, const std::atomic_bool &stop)
{
    // Reaches the matches in a whole document, two levels down: "data" in the root object, then
    // "exactMatches" in it. A root that is no object passes its own error on through data, so one
    // check covers both levels.
    const auto wholeList = [](const QJsonDocument &document) -> Expected<QJsonArray> {
        const auto object = Json::documentObjectOrError(document, QStringLiteral("Document"));
        const auto data =
            object ? Json::objectMemberOrError(*object, QStringLiteral("data"), QStringLiteral("data"))
                   : Expected<QJsonObject>(Unexpected(object.error()));
        if (!data)
            return Unexpected(data.error());
        return Json::arrayMemberOrError(*data, QStringLiteral("exactMatches"),
                                        QStringLiteral("exactMatches"));
    };
    const auto readMatch = [&pending](const QJsonObject &match, FingerprintMatches &matches) {
        // Counted before any check, so entries is zero only when no match was handed over at all,
        // not when all of them were rejected. The warning about an empty search further down
        // relies on this.
        ++matches.entries;
        if (matches.ended)
            return;
        const QJsonObject file = match.value(QStringLiteral("file")).toObject();
        if (match.isEmpty() || file.isEmpty()) {
            qWarning() << "Fingerprint match is empty!";
            return;
        }
        // Read as a 64-bit integer because a fingerprint may exceed the signed 32-bit range:
        // 3000000000 becomes the key "3000000000", the same decimal form m_pending is keyed by.
        const QString fingerprint =
            QString::number(file.value(QStringLiteral("fileFingerprint")).toInteger());
        const auto found = pending.constFind(fingerprint);
        if (found == pending.cend()) {
            qWarning() << "Invalid fingerprint from the API response.";
            return;
        }
        // Set before the availability check, so the status can name a file that is then left out
        // of the manifest.
        matches.lastName = found->name;
        // A missing "isAvailable" reads as false. Such a file never reaches matched, so it is
        // carried in the overrides like an unknown one.
        if (!file.value(QStringLiteral("isAvailable")).toBool())
            return;
        const auto modId = Json::integerMemberOrError(file, QStringLiteral("modId"));
        // The file id is read only once the project id was; otherwise id takes over that error,
        // and the single check below covers both.
        const auto id = modId ? Json::integerMemberOrError(file, QStringLiteral("id"))
                              : Expected<qint32>(Unexpected(modId.error()));
        if (!id) {
            qDebug() << id.error() << match;
            // Matches gathered so far stay valid and the result still counts as a success; later
            // entries are only counted.
            matches.ended = true;
            return;
        }
        // Name, slug and authors stay empty, as the reply is not read for them. The empty slug is
        // what makes queryProjects ask for the project.
        matches.matched.append(
            {found->path, FlamePackExportTask::MatchedFile{
                              qint32(*modId), qint32(*id), found->enabled, found->isModFile, {}, {}, {}}});
    };
    auto matches = ReplyEntries::readList<FingerprintMatches>(
        reply, {"exactMatches", false, "data"}, QStringLiteral("Document"), wholeList, readMatch, stop);
    // Once stopped, the outcome may be cut short and nobody waits for it, so it must not be logged
    // as a bad reply.
    if (stop)
        return matches;
    if (!matches) {
        qWarning() << "Error while parsing JSON response from CurseForge::CurrentVersions:"
                   << matches.error();
        qWarning() << reply;
    } else if (matches->entries == 0) {
        qWarning() << "No matches found for fingerprint search!";
    }
    return matches;
}

// The projects a reply of several describes, in its order; an entry that does not read is
// logged and left out.
Expected<QList<ModPlatform::IndexedPack>> readProjects(const QByteArray &reply, const std::atomic_bool &stop)
{
    const auto wholeList = [](const QJsonDocument &document) -> Expected<QJsonArray> {
        const auto object = Json::documentObjectOrError(document, QStringLiteral("Document"));
        if (!object)
            return Unexpected(object.error());
        return Json::arrayMemberOrError(*object, QStringLiteral("data"));
    };
    const auto readProject = [](const QJsonObject &entry, QList<ModPlatform::IndexedPack> &projects) {
        const auto name = Json::stringMemberOrError(entry, QStringLiteral("name"));
        if (!name) {
            qDebug() << name.error() << entry;
            return;
        }
        // A fresh pack for each entry: readProject keeps the fields it wrote before a failing key,
        // and this way a half-filled pack is dropped instead of leaking into the next entry.
        ModPlatform::IndexedPack project;
        if (const auto read = FlameJson::readProject(project, entry); !read) {
            qDebug() << read.error() << entry;
            return;
        }
        projects.append(std::move(project));
    };
    auto projects = ReplyEntries::readList<QList<ModPlatform::IndexedPack>>(
        reply, {"data"}, QStringLiteral("Document"), wholeList, readProject, stop, FlameJson::projectMembers());
    if (!projects && !stop) {
        qWarning() << "Error while parsing JSON response from CurseForge projects task:" << projects.error();
        qWarning() << reply;
    }
    return projects;
}

} // namespace

FlamePackExportTask::FlamePackExportTask(QString name, QString version, QString author, bool includeOptional,
                                         MinecraftInstance *instance, QString outputPath, Filter filter,
                                         qint32 recommendedRam)
    : PackExportTask(instance, std::move(outputPath), std::move(filter)), m_name(std::move(name)),
      m_version(std::move(version)), m_author(std::move(author)), m_includeOptional(includeOptional),
      m_recommendedRam(recommendedRam)
{
}

void FlamePackExportTask::executeTask()
{
    setStatus(tr("Searching for files..."));
    setProgress(0, 5);
    // hashFiles only adds to these maps, so they must be empty before the scan; entries left from
    // an earlier run would be written into the new manifest.
    m_pending.clear();
    m_matched.clear();
    scanFiles();
}

void FlamePackExportTask::hashFiles()
{
    setAbortable(true);
    setStatus(tr("Finding file hashes..."));
    setProgress(1, 5);
    const QList<Resource *> resources = m_instance->modsModel()->listResources();
    const int limit = AppServices::intSetting(QStringLiteral("NumberOfConcurrentTasks"));
    auto hashing = makeShared<ConcurrentTask>(QStringLiteral("MakeHashesTask"), limit > 0 ? limit : exportHashers);

    for (const QFileInfo &file : std::as_const(m_files)) {
        const QString relative = relativePath(file);
        if (!hasFlameLookupSuffix(relative))
            continue;
        const QString path = file.absoluteFilePath();
        PendingFile pending;
        // Resource packs are told by their path alone and need no entry in the mod model.
        // "resourcepacks/a.zip" is pending as enabled, "resourcepacks/a.zip.disabled" as disabled;
        // neither counts as a mod, which keeps them out of the mod list.
        if (relative.startsWith(QStringLiteral("resourcepacks/")) &&
            (relative.endsWith(QStringLiteral(".zip")) || relative.endsWith(QStringLiteral(".zip.disabled")))) {
            pending = PendingFile{relative, path, relative.endsWith(QStringLiteral(".zip")), false};
        } else {
            // The cast gives null both for a file without a resource and for a resource that is
            // not a mod. Files passed over here are neither hashed nor matched, so they end up in
            // the overrides.
            const auto *mod = dynamic_cast<const Mod *>(resourceOf(file, resources));
            if (!mod || mod->type() == ResourceFileKind::FOLDER)
                continue;
            const auto &record = mod->metadata();
            // The mod's own record already holds both ids, so the file needs no hash and no
            // fingerprint request. With a slug in the record it needs no project query either.
            if (record && record->provider == ModPlatform::ResourceProvider::FLAME) {
                m_matched.insert(mod->fileinfo().absoluteFilePath(),
                                 MatchedFile{record->projectId.toInt(), record->fileId.toInt(), mod->enabled(), true,
                                             record->name, record->slug,
                                             mod->details().authors.join(QStringLiteral(", "))});
                continue;
            }
            pending = PendingFile{mod->displayName(), path, mod->enabled(), true};
        }
        auto hasher = Hashing::hasherForProvider(path, ModPlatform::ResourceProvider::FLAME);
        // pending is captured by value because the loop variable is gone when the hash arrives.
        // The hash is the map key, so of two files with identical content the later result
        // replaces the earlier one.
        connect(hasher.get(), &Hashing::Hasher::resultsReady, this, [this, pending](const QString &hash) {
            if (isRunning())
                m_pending.insert(hash, pending);
        });
        // The export fails at once; the hashing task goes once this signal has returned.
        connect(hasher.get(), &Task::failed, this, [this, raw = hashing.get()](const QString &reason) {
            if (!isRunning())
                return;
            // Disconnected before the abort, so that signals the abort raises cannot reach this
            // task and end it a second time beside emitFailed below.
            disconnect(raw, nullptr, this, nullptr);
            raw->abort();
            releaseSubtask();
            emitFailed(reason);
        });
        hashing->queueSubtask(hasher);
    }

    reportAsStep(hashing.get());
    // Matching has to wait for the whole hashing task, since it sends the keys of m_pending in a
    // single request.
    runSubtask(hashing, [this] { matchFingerprints(); });
}

void FlamePackExportTask::matchFingerprints()
{
    // With no hash gathered there is nothing to ask the service, and the progress goes from 1
    // straight to 4.
    if (m_pending.isEmpty()) {
        writePack();
        return;
    }
    setStatus(tr("Finding versions for hashes..."));
    setProgress(2, 5);
    // The keys are decimal text and go back to numbers here. Their order in the request is
    // irrelevant, because the reply is matched by fingerprint and not by position.
    QList<quint32> fingerprints;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        fingerprints.append(it.key().toUInt());
    const auto match = ResourceAPI::readOnWorker<FingerprintMatches>(
        FlameAPI().matchFingerprintsTask(fingerprints),
        [pending = m_pending](const QByteArray &reply, const std::atomic_bool &stop) {
            return readFingerprintMatches(pending, reply, stop);
        });
    runSubtask(
        match.job, [this, reading = match.reading] { applyFingerprintMatches(reading->value); },
        [this](const QString &reason) {
            // The pack can still be made, with those files carried whole; the user is told.
            qWarning() << "CurseForge fingerprint request failed:" << reason;
            addWarning(tr("CurseForge could not be asked about %n file(s) (%1); they were put into the "
                          "overrides.",
                          nullptr, int(m_pending.size()))
                           .arg(reason));
            // Cleared only after the warning has taken its count from the map. The project query
            // still follows, as files matched by their own record may lack a slug.
            m_pending.clear();
            queryProjects();
        });
}

// Unlike a failed request, a reply that cannot be read ends the export. Pending files without a
// match are simply dropped from m_pending, which leaves them to the overrides.
void FlamePackExportTask::applyFingerprintMatches(const Expected<FingerprintMatches> &matches)
{
    if (!matches) {
        emitFailed(matches.error());
        return;
    }
    if (!matches->lastName.isEmpty())
        setStatus(tr("Parsing API response from CurseForge for '%1'...").arg(matches->lastName));
    for (const auto &[path, file] : matches->matched)
        m_matched.insert(path, file);
    m_pending.clear();
    queryProjects();
}

void FlamePackExportTask::queryProjects()
{
    setStatus(tr("Finding project info from CurseForge..."));
    setProgress(3, 5);
    // One id is added per file, not per project: two files of project 7 give "7" twice and so take
    // the path for several projects below.
    QStringList ids;
    for (const MatchedFile &file : std::as_const(m_matched)) {
        if (file.slug.isEmpty())
            ids.append(QString::number(file.projectId));
    }
    if (ids.isEmpty()) {
        writePack();
        return;
    }
    if (ids.size() == 1) {
        const auto info = FlameAPI().projectInfoTask(ids.first(), false, false);
        const auto pack = info.pack;
        runSubtask(info.job, [this, pack] {
            // Without a pack the export goes on, and the file keeps the name it had, possibly an
            // empty one.
            if (pack)
                readProjectReply(*pack);
            else
                writePack();
        });
        return;
    }
    const auto projects = ResourceAPI::readOnWorker<QList<ModPlatform::IndexedPack>>(
        FlameAPI().projectsTask(ids), &readProjects);
    runSubtask(projects.job, [this, reading = projects.reading] { applyProjects(reading->value); });
}

void FlamePackExportTask::applyProject(const ModPlatform::IndexedPack &project)
{
    const qint32 id = project.projectId.toInt();
    // Goes through all files, as several may belong to one project. A file that had its name from
    // a local record takes the reply's too, so files of one project are listed alike.
    for (MatchedFile &file : m_matched) {
        if (file.projectId != id)
            continue;
        file.name = project.name;
        file.slug = project.slug;
        file.authors = joinedProjectAuthors(project.authors);
    }
}

void FlamePackExportTask::readProjectReply(const ModPlatform::IndexedPack &project)
{
    setStatus(tr("Parsing API response from CurseForge for '%1'...").arg(project.name));
    applyProject(project);
    writePack();
}

void FlamePackExportTask::applyProjects(const Expected<QList<ModPlatform::IndexedPack>> &projects)
{
    if (!projects) {
        emitFailed(projects.error());
        return;
    }
    // Projects the reply leaves out, or whose entries could not be read, change nothing: their
    // files stay in the manifest by id.
    for (const ModPlatform::IndexedPack &project : *projects) {
        setStatus(tr("Parsing API response from CurseForge for '%1'...").arg(project.name));
        applyProject(project);
    }
    writePack();
}

void FlamePackExportTask::writePack()
{
    setProgress(4, 5);
    // Every file the manifest names is skipped by its path relative to the game folder, otherwise
    // the archive would carry it a second time in the overrides.
    QStringList skipped;
    for (auto it = m_matched.cbegin(); it != m_matched.cend(); ++it)
        skipped.append(m_gameDir.relativeFilePath(it.key()));
    writeArchive({{QStringLiteral("manifest.json"), buildManifest()}, {QStringLiteral("modlist.html"), buildModList()}},
                 skipped);
}

QByteArray FlamePackExportTask::buildManifest() const
{
    Flame::PackManifest manifest;
    manifest.name = m_name;
    manifest.version = m_version;
    manifest.author = m_author;
    const PackProfile *profile = m_instance->packProfile();
    // Gives an empty string both without a profile and for a component the profile lacks, so
    // neither case needs a check at the places that call it.
    const auto versionOf = [profile](const QString &uid) {
        const auto component = profile ? profile->findComponent(uid) : nullptr;
        return component ? component->version : QString();
    };
    manifest.game.version = versionOf(QStringLiteral("net.minecraft"));
    if (const QString loader = Flame::loaderIdFor(versionOf); !loader.isEmpty())
        manifest.game.modLoaders.append(Flame::LoaderEntry{loader, true});
    manifest.game.recommendedRam = m_recommendedRam;
    QList<Flame::FileRef> files;
    for (const MatchedFile &file : std::as_const(m_matched)) {
        Flame::FileRef ref;
        ref.projectId = file.projectId;
        ref.fileId = file.fileId;
        // Only a disabled file in an export with optional files is marked as not required. Enabled
        // files are required either way, and so is a disabled one when m_includeOptional is off.
        ref.required = file.enabled || !m_includeOptional;
        files.append(ref);
    }
    return Flame::writeManifest(manifest, files);
}

QByteArray FlamePackExportTask::buildModList() const
{
    QString list = QStringLiteral("<ul>");
    // Asked for with an empty id, this is the common start of the project addresses; the number is
    // appended for each file.
    const QString projects = ModPlatform::projectPageUrl(ModPlatform::ResourceProvider::FLAME, QString());
    for (const MatchedFile &file : std::as_const(m_matched)) {
        if (!file.isModFile)
            continue;
        QString item = modListItemTemplate;
        item.replace(QStringLiteral("{name}"), file.name.toHtmlEscaped());
        item.replace(QStringLiteral("{url}"), (projects + QString::number(file.projectId)).toHtmlEscaped());
        // The text is escaped after the authors are put in, so characters special to HTML in their
        // names stay text. Untranslated, a mod Foo by Ann reads "Foo (by Ann)", and without
        // authors just "Foo".
        item.replace(QStringLiteral("{authors}"),
                     file.authors.isEmpty() ? QString() : tr(" (by %1)").arg(file.authors).toHtmlEscaped());
        list += item;
    }
    list += QStringLiteral("</ul>");
    return list.toUtf8();
}
