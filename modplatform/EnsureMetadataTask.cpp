/*
 * Gives resource files an index record by asking Modrinth or CurseForge which version and project
 * each file's hash belongs to. m_pending, keyed by hash, holds the resources still awaiting an
 * answer; the hashers fill it, and that must be done before executeTask() runs. runStep() then
 * chains two requests, versions by hash and their projects, whose parsed replies are applied to
 * the task's state by the success handlers. updateMetadata() writes a record, and emitReady() or
 * emitFail() reports its resource, at most once. Files without an answer at the end are failed one
 * by one, while the task itself succeeds.
 */
#include "modplatform/EnsureMetadataTask.h"

#include "core/AppServices.h"
#include "core/tasks/ConcurrentTask.h"
#include "core/text/Json.h"
#include "minecraft/modindex/Hasher.h"
#include "minecraft/modindex/Packwiz.h"
#include "modplatform/ReplyEntries.h"
#include "modplatform/flame/FlameAPI.h"
#include "modplatform/flame/FlameJson.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "modplatform/modrinth/ModrinthJson.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Stands in when the setting holds zero or less.
constexpr int defaultHashers = 10;

bool isHashable(const Resource &resource)
{
    // A hasher reads one file, which a folder is not.
    return resource.valid() && resource.type() != ResourceFileKind::FOLDER;
}

} // namespace

EnsureMetadataTask::EnsureMetadataTask(const Resource::Ptr &resource, const QDir &indexDir,
                                       ModPlatform::ResourceProvider provider)
    : Task(true), m_indexDir(indexDir), m_provider(provider)
{
    // For a null or unhashable resource m_hashingTask stays null and nothing becomes pending.
    if (resource && isHashable(*resource))
        m_hashingTask = makeHasher(resource);
}

EnsureMetadataTask::EnsureMetadataTask(const QList<Resource::Ptr> &resources, const QDir &indexDir,
                                       ModPlatform::ResourceProvider provider)
    : Task(true), m_indexDir(indexDir), m_provider(provider)
{
    // Example: a setting of 4 lets four hashers run at a time, while 0 falls back to the ten of
    // defaultHashers.
    const int limit = AppServices::intSetting(QStringLiteral("NumberOfConcurrentTasks"));
    auto hashing = makeShared<ConcurrentTask>(QStringLiteral("MakeHashesTask"), limit > 0 ? limit : defaultHashers);
    for (const Resource::Ptr &resource : resources) {
        if (!resource || !isHashable(*resource))
            continue;
        if (auto hasher = makeHasher(resource))
            hashing->queueSubtask(hasher);
    }
    // Set even when no resource could be hashed, so with a list the hashing task is there in any
    // case, if perhaps empty.
    m_hashingTask = hashing;
}

// The hashes are known already, so m_pending is filled at once and no hashing task is made.
// m_resources keeps a second reference to each resource, because raw pointers are used after an
// entry has left m_pending.
EnsureMetadataTask::EnsureMetadataTask(const QMap<QString, Resource::Ptr> &resources, const QDir &indexDir,
                                       ModPlatform::ResourceProvider provider)
    : Task(true), m_pending(resources), m_resources(resources.values()), m_indexDir(indexDir), m_provider(provider)
{
}

EnsureMetadataTask::~EnsureMetadataTask()
{
    // The request would otherwise reach a task that is gone; the creator still hears the end.
    if (m_currentTask)
        disconnect(m_currentTask.get(), nullptr, this, nullptr);
    // The request was disconnected first, so its abort cannot come back here and emitAborted() is
    // called once.
    if (isRunning()) {
        if (m_currentTask)
            m_currentTask->abort();
        emitAborted();
    }
}

// Builds the hasher for one file and wires both of its outcomes: a hash makes the resource
// pending, a failure reports it. The hasher is returned unstarted, or null when the provider has
// none for the file.
Task::Ptr EnsureMetadataTask::makeHasher(const Resource::Ptr &resource)
{
    auto hasher = Hashing::hasherForProvider(resource->fileinfo().absoluteFilePath(), m_provider);
    if (!hasher)
        return {};
    // This reference keeps the raw pointer used by the failure handler valid as long as the task
    // lives.
    m_resources.append(resource);
    Resource *raw = resource.get();
    connect(hasher.get(), &Hashing::Hasher::resultsReady, this,
            [this, resource](const QString &hash) { enterPending(hash, resource); });
    // A file that could not be hashed never entered m_pending, so there is no entry to remove.
    connect(hasher.get(), &Task::failed, this, [this, raw](const QString &) { emitFail(raw, {}, true); });
    return hasher;
}

void EnsureMetadataTask::enterPending(const QString &hash, const Resource::Ptr &resource)
{
    // Example: "a.jar" and "b.jar" share one hash. When "b.jar" comes second it takes over the
    // entry, and "a.jar" is reported as failed. The entry must be replaced before that report, so
    // that the hash already belongs to "b.jar".
    const Resource::Ptr earlier = m_pending.value(hash);
    m_pending.insert(hash, resource);
    // One record per project names one file: a second file with the same content cannot get
    // one, and is told so rather than left without an answer.
    if (earlier && earlier != resource) {
        qWarning() << earlier->fileinfo().fileName() << "has the same content as" << resource->fileinfo().fileName();
        emitFail(earlier.get(), {}, true);
    }
}

QString EnsureMetadataTask::platformName() const
{
    return m_provider == ModPlatform::ResourceProvider::MODRINTH ? QStringLiteral("Modrinth")
                                                                  : QStringLiteral("CurseForge");
}

QString EnsureMetadataTask::hashOf(const Resource *resource) const
{
    // A search through all values, since m_pending is keyed the other way round. Gives an empty
    // string for a resource that is no longer pending.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        if (it.value().get() == resource)
            return it.key();
    return {};
}

// Reports success for the resource and takes it off the pending list. Callers that know the hash
// pass it and spare the search of hashOf().
void EnsureMetadataTask::emitReady(Resource *resource, QString hash)
{
    if (!resource) {
        qCritical() << "Tried to mark a null resource as ready.";
        return;
    }
    if (hash.isEmpty())
        hash = hashOf(resource);
    // m_reported is shared with emitFail(), so the first answer for a resource stands and a later
    // one, good or bad, emits nothing.
    if (!m_reported.contains(resource)) {
        m_reported.insert(resource);
        qDebug() << QStringLiteral("Generated metadata for %1").arg(resource->displayName());
        emit metadataReady(resource);
    }
    // The entry goes only if it still holds this resource: a file with the same content may have
    // taken it over in enterPending().
    if (m_pending.value(hash).get() == resource)
        m_pending.remove(hash);
}

// The counterpart of emitReady(). keepPending leaves the entry in place, for callers that clear
// m_pending as a whole afterwards or whose resource has no entry of its own.
void EnsureMetadataTask::emitFail(Resource *resource, QString hash, bool keepPending)
{
    if (!resource) {
        qCritical() << "Tried to mark a null resource as failed.";
        return;
    }
    if (hash.isEmpty())
        hash = hashOf(resource);
    if (!m_reported.contains(resource)) {
        m_reported.insert(resource);
        qDebug() << QStringLiteral("Failed to generate metadata for %1").arg(resource->displayName());
        emit metadataFailed(resource);
    }
    if (!keepPending && m_pending.value(hash).get() == resource)
        m_pending.remove(hash);
}

void EnsureMetadataTask::executeTask()
{
    setStatus(tr("Checking if resources have metadata..."));
    // Versions of an earlier run must not be paired with the files of this one.
    m_foundVersions.clear();
    // emitReady() and emitFail() remove entries from m_pending, so the loop walks a copy.
    const auto snapshot = m_pending;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        Resource *resource = it.value().get();
        if (!resource || !resource->valid()) {
            qDebug() << "Resource" << (resource ? resource->displayName() : QString()) << "is invalid!";
            emitFail(resource, it.key());
            continue;
        }
        const auto &metadata = resource->metadata();
        // A record counts only when it is indexed and comes from the provider asked for; a file
        // known to the other platform is looked up again here.
        if (metadata && resource->indexState() != IndexState::Unindexed && metadata->provider == m_provider) {
            qDebug() << "Resource" << resource->displayName() << "already has metadata!";
            emitReady(resource, it.key());
        }
    }

    // Built after the loop, because the request takes its hashes from m_pending at this point and
    // should ask only for files that still need an answer.
    Step lookup = m_provider == ModPlatform::ResourceProvider::MODRINTH ? modrinthVersionsTask() : flameVersionsTask();
    if (m_pending.size() > 1)
        setStatus(tr("Requesting metadata information from %1...").arg(platformName()));
    else if (m_pending.size() == 1)
        setStatus(tr("Requesting metadata information from %1 for '%2'...")
                      .arg(platformName(), m_pending.first()->displayName()));
    runStep(std::move(lookup));
}

// Makes the step's request the current one, connects its outcomes and starts it. The success
// handler of one step may call runStep() again, which is how the versions request leads to the
// projects request.
void EnsureMetadataTask::runStep(Step step)
{
    Task *job = step.job.get();
    // Replacing m_currentTask also silences the request before it, since its handlers compare
    // themselves with this pointer.
    m_currentTask = step.job;
    // Only the request in progress may move the task on, and only while it runs: the task ends
    // once, whichever way its request ends.
    const auto current = [this, job] { return isRunning() && m_currentTask.get() == job; };
    // Connected before start(), so a request that ends during start() is heard as well.
    connect(job, &Task::succeeded, this, [current, next = std::move(step.onSucceeded)] {
        if (current())
            next();
    });
    connect(job, &Task::failed, this, [this, current](const QString &reason) {
        if (current())
            finishFailed(reason);
    });
    connect(job, &Task::aborted, this, [this, current] {
        if (current())
            emitAborted();
    });
    connect(job, &Task::progress, this, &Task::progress);
    connect(job, &Task::stepProgress, this, &Task::stepProgress);
    job->start();
}

bool EnsureMetadataTask::abort()
{
    if (!isRunning())
        return false;
    // A reference of its own keeps the request alive while its handlers run during the abort.
    const Task::Ptr running = m_currentTask;
    // Normally this leads through the aborted handler of runStep() to emitAborted(), after which
    // isRunning() is false and the second call is skipped.
    if (running && running->isRunning())
        running->abort();
    // A request that could not be stopped is left to end unheard.
    if (isRunning())
        emitAborted();
    return true;
}

// Ends the task as failed after reporting each resource still pending. The individual reports go
// out first, so listeners have an answer for each file before they hear the end.
void EnsureMetadataTask::finishFailed(const QString &reason)
{
    const auto remaining = m_pending;
    // The entries are kept during the loop and cleared in one go, which lets hashOf() still find
    // them.
    for (const Resource::Ptr &resource : remaining)
        emitFail(resource.get(), {}, true);
    m_pending.clear();
    emitFailed(reason);
}

// The normal end of a run: what is still pending got no record and is reported as failed, yet the
// task succeeds, because the lookup itself worked. With nothing pending it only ends the task.
void EnsureMetadataTask::failRemaining()
{
    const auto remaining = m_pending;
    for (const Resource::Ptr &resource : remaining)
        emitFail(resource.get(), {}, true);
    m_pending.clear();
    emitSucceeded();
}

EnsureMetadataTask::Step EnsureMetadataTask::versionsStep(const ResourceAPI::ReadingJob<FoundVersions> &lookup)
{
    // The reading is shared between the request and this handler, which outlives the function. An
    // error in it means that the reply arrived but could not be read, and fails the whole task.
    return {lookup.job, [this, reading = lookup.reading] {
                if (!reading->value) {
                    finishFailed(reading->value.error());
                    return;
                }
                applyVersions(*reading->value);
                // Needs the versions just stored, as projectMap() takes the project ids from them.
                startProjectsStep();
            }};
}

EnsureMetadataTask::Step EnsureMetadataTask::modrinthVersionsTask()
{
    const QString hashType = ModPlatform::providerHashTypes(ModPlatform::ResourceProvider::MODRINTH).first();
    // The hashes are copied now, because the reading must check the reply against what was asked
    // and may not touch m_pending from a worker.
    const QStringList hashes = m_pending.keys();
    return versionsStep(ResourceAPI::readOnWorker<FoundVersions>(
        ModrinthAPI().currentVersionsTask(hashes, hashType),
        [asked = QSet<QString>(hashes.cbegin(), hashes.cend())](const QByteArray &reply, const std::atomic_bool &stop) {
            return readModrinthVersions(reply, asked, stop);
        }));
}

void EnsureMetadataTask::applyVersions(const FoundVersions &found)
{
    // Stored under the hash that was asked for; if a reply names one twice, the later version
    // wins.
    for (const auto &[hash, version] : found.versions)
        m_foundVersions.insert(hash, version);
    if (m_provider != ModPlatform::ResourceProvider::MODRINTH) {
        // A file CurseForge does not match stays pending, and is reported at the finish.
        for (const auto &entry : found.versions)
            if (const Resource::Ptr resource = m_pending.value(entry.first))
                setStatus(tr("Parsing API response from CurseForge for '%1'...").arg(resource->displayName()));
        return;
    }
    // Modrinth answers for every hash it knows: one it left out, or whose entry did not read,
    // is reported at once.
    const auto snapshot = m_pending;
    // Walks a copy, as emitFail() removes the entry of each file without a version.
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        Resource *resource = it.value().get();
        setStatus(tr("Parsing API response from Modrinth for '%1'...").arg(resource->displayName()));
        qDebug() << "Getting version for" << resource->displayName() << "from Modrinth";
        if (!m_foundVersions.contains(it.key()))
            emitFail(resource, it.key());
    }
}

EnsureMetadataTask::Step EnsureMetadataTask::flameVersionsTask()
{
    QList<quint32> fingerprints;
    // A fingerprint is kept as decimal text and sent as an unsigned number: "3000000000" fits 32
    // bits only without a sign, the signed limit being 2147483647.
    for (const QString &hash : m_pending.keys())
        fingerprints << hash.toUInt();
    const QStringList hashes = m_pending.keys();
    // The hashes go along as text, since readFlameVersions() turns the fingerprints of the reply
    // back into text to compare them.
    return versionsStep(ResourceAPI::readOnWorker<FoundVersions>(
        FlameAPI().matchFingerprintsTask(fingerprints),
        [asked = QSet<QString>(hashes.cbegin(), hashes.cend())](const QByteArray &reply, const std::atomic_bool &stop) {
            return readFlameVersions(reply, asked, stop);
        }));
}

QMap<QString, QString> EnsureMetadataTask::projectMap() const
{
    // Keyed by the local file's hash: the version the platform found may record the digest of
    // another of its files, and the local file is the one the record is written for.
    QMap<QString, QString> projects;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        const auto found = m_foundVersions.constFind(it.key());
        // A pending file without a version has no project to ask for and is left for
        // failRemaining().
        if (found == m_foundVersions.cend())
            continue;
        const QString projectId = found->projectId.toString();
        // The project id is the key, so two files of one project leave one entry: with hashes "aa"
        // and "bb" both in project "7", "bb" comes later in key order and replaces "aa". The file
        // of "aa" stays pending and is failed at the end.
        if (!projectId.isEmpty())
            projects.insert(projectId, it.key());
    }
    return projects;
}

void EnsureMetadataTask::startProjectsStep()
{
    const QMap<QString, QString> projects = projectMap();
    // Without a project there is nothing more to request; the remaining files are failed and the
    // run ends as a success.
    if (projects.isEmpty()) {
        qWarning() << "No addonId found!";
        failRemaining();
        return;
    }
    // A single project has its own request, which yields a parsed pack directly; several are
    // fetched in one request whose reply is matched by id.
    if (projects.size() == 1)
        runStep(singleProjectTask(projects));
    else if (m_provider == ModPlatform::ResourceProvider::MODRINTH)
        runStep(modrinthProjectsTask(projects));
    else
        runStep(flameProjectsTask(projects));
}

EnsureMetadataTask::Step EnsureMetadataTask::singleProjectTask(const QMap<QString, QString> &projects)
{
    // Relies on startProjectsStep() having ruled out an empty map.
    const QString projectId = projects.firstKey();
    const ResourceAPI::ProjectInfo info = m_provider == ModPlatform::ResourceProvider::MODRINTH
                                              ? ModrinthAPI().projectInfoTask(projectId)
                                              : FlameAPI().projectInfoTask(projectId);
    // The pack is captured through its pointer and is looked at only after the request has
    // succeeded. Without one, the file is still pending and failRemaining() reports it.
    return {info.job, [this, pack = info.pack, projects] {
                if (pack)
                    readOneProject(*pack, projects);
                failRemaining();
            }};
}

void EnsureMetadataTask::readOneProject(ModPlatform::IndexedPack pack, const QMap<QString, QString> &projects)
{
    // The id in the reply is checked against the map, not taken on faith: an unknown id gives an
    // empty hash and writes no record.
    const QString hash = projects.value(pack.projectId.toString());
    Resource *resource = m_pending.value(hash).get();
    if (hash.isEmpty() || !resource) {
        qWarning() << "Invalid project id from the API response.";
        return;
    }
    setStatus(tr("Parsing API response from %1 for '%2'...").arg(platformName(), resource->displayName()));
    // The hash came from projectMap(), which lists only hashes with a version, so this lookup does
    // not create an empty one.
    updateMetadata(pack, m_foundVersions[hash], resource);
}

EnsureMetadataTask::Step EnsureMetadataTask::projectsStep(const ResourceAPI::ReadingJob<FoundProjects> &request)
{
    // Works like versionsStep(): an unreadable reply fails the task, a readable one is applied,
    // and then the run ends with whatever was not answered reported as failed.
    return {request.job, [this, reading = request.reading] {
                if (!reading->value) {
                    finishFailed(reading->value.error());
                    return;
                }
                applyProjects(*reading->value);
                failRemaining();
            }};
}

EnsureMetadataTask::Step EnsureMetadataTask::modrinthProjectsTask(const QMap<QString, QString> &projects)
{
    // The map is copied into the reading function, which runs after this function has returned.
    return projectsStep(ResourceAPI::readOnWorker<FoundProjects>(
        ModrinthAPI().projectsTask(projects.keys()),
        [projects](const QByteArray &reply, const std::atomic_bool &stop) {
            return readModrinthProjects(reply, projects, stop);
        }));
}

EnsureMetadataTask::Step EnsureMetadataTask::flameProjectsTask(const QMap<QString, QString> &projects)
{
    return projectsStep(ResourceAPI::readOnWorker<FoundProjects>(
        FlameAPI().projectsTask(projects.keys()),
        [projects](const QByteArray &reply, const std::atomic_bool &stop) {
            return readFlameProjects(reply, projects, stop);
        }));
}

void EnsureMetadataTask::applyProjects(const FoundProjects &found)
{
    for (const FoundProject &project : found) {
        // Null when the file is no longer pending, for example because an earlier entry of the
        // same reply already settled it.
        Resource *resource = m_pending.value(project.hash).get();
        if (!resource) {
            qWarning() << "Invalid project id from the API response.";
            continue;
        }
        setStatus(tr("Parsing API response from %1 for '%2'...").arg(platformName(), resource->displayName()));
        // The platform named the project but its entry could not be read, so the file is failed
        // now and the others go on.
        if (!project.pack) {
            emitFail(resource, project.hash);
            continue;
        }
        // updateMetadata() takes a pack it may change, while the found list is const, hence the
        // copy.
        ModPlatform::IndexedPack pack = *project.pack;
        updateMetadata(pack, m_foundVersions[project.hash], resource);
    }
}

Expected<EnsureMetadataTask::FoundVersions>
EnsureMetadataTask::readModrinthVersions(const QByteArray &reply, const QSet<QString> &asked,
                                         const std::atomic_bool &stop)
{
    // The reading functions are called from lambdas that do not capture the task, so they must
    // stay static and return their result instead of storing it.
    const auto read =
        ModrinthJson::readVersionsByHash(reply, QStringLiteral("Document"), asked, QStringLiteral("sha512"), QString(), stop);
    if (!read) {
        // An error after a stop was asked for is expected and would only fill the log.
        if (!stop.load(std::memory_order_relaxed)) {
            qWarning() << "Error while parsing JSON response from Modrinth::CurrentVersions:" << read.error();
            qWarning() << reply;
        }
        return Unexpected(read.error());
    }
    FoundVersions found;
    QSet<QString> answered;
    for (const auto &[hash, version] : *read) {
        // Noted before the entry is judged, so an unreadable version is not also logged as missing
        // below.
        answered.insert(hash);
        // One bad entry costs only its own file: applyVersions() finds no version for the hash and
        // fails that resource.
        if (!version) {
            qDebug() << version.error();
            qDebug() << "in the version of" << hash;
            continue;
        }
        found.versions.append({hash, *version});
    }
    for (const QString &hash : asked)
        if (!answered.contains(hash))
            qDebug() << QStringLiteral("'%1' is missing from its parent object").arg(hash);
    return found;
}

Expected<EnsureMetadataTask::FoundVersions>
EnsureMetadataTask::readFlameVersions(const QByteArray &reply, const QSet<QString> &asked,
                                      const std::atomic_bool &stop)
{
    // A reply without the list of matches matched nothing; only a reply that is no JSON object
    // fails the lookup.
    bool noMatches = false;
    // Maps the two kinds of trouble to different results: no JSON object gives an error, while a
    // missing "data" or "exactMatches" gives an empty array and sets noMatches.
    const auto wholeList = [&noMatches](const QJsonDocument &document) -> Expected<QJsonArray> {
        const auto object = Json::documentObjectOrError(document);
        if (!object)
            return Unexpected(object.error());
        const auto data = Json::objectMemberOrError(*object, QStringLiteral("data"));
        const auto matches = data ? Json::arrayMemberOrError(*data, QStringLiteral("exactMatches"))
                                  : Expected<QJsonArray>(Unexpected(data.error()));
        if (!matches) {
            qDebug() << matches.error();
            qDebug() << *object;
            noMatches = true;
            return QJsonArray();
        }
        return *matches;
    };
    // Carries the counters along with the result, so the reading function can remember across
    // entries that an empty match was met.
    struct Reading {
        FoundVersions found;
        int entries = 0;
        bool emptyMatch = false;
    };
    const auto read = ReplyEntries::readList<Reading>(
        reply, {"exactMatches", false, "data"}, QStringLiteral("Document"), wholeList,
        [&asked](const QJsonObject &match, Reading &reading) {
            ++reading.entries;
            // An empty match ends the reading: what follows it is not read.
            if (reading.emptyMatch)
                return;
            const QJsonObject file = match.value(QLatin1String("file")).toObject();
            if (match.isEmpty() || file.isEmpty()) {
                qWarning() << "Fingerprint match is empty!";
                reading.emptyMatch = true;
                return;
            }
            // Fingerprints use all 32 bits: read the whole number, not a clamped 32-bit signed one.
            const QString hash = QString::number(file.value(QLatin1String("fileFingerprint")).toInteger());
            // Both sides are plain decimal text here, so a fingerprint above the signed 32-bit
            // range still compares equal. One that was not asked for is skipped.
            if (!asked.contains(hash)) {
                qWarning() << "Invalid fingerprint from the API response.";
                return;
            }
            // The version is read only for a known fingerprint; if that fails, the file stays
            // pending and is failed at the end of the run.
            const auto version = FlameJson::readFileVersion(file);
            if (!version) {
                qDebug() << version.error();
                qDebug() << match;
                return;
            }
            reading.found.versions.append({hash, *version});
        },
        stop);
    if (!read) {
        if (!stop.load(std::memory_order_relaxed)) {
            qWarning() << "Error while parsing JSON response from Flame::CurrentVersions:" << read.error();
            qWarning() << reply;
        }
        return Unexpected(read.error());
    }
    // noMatches means that the missing list was logged already, so the warning is kept for a list
    // that was there but empty.
    if (read->entries == 0 && !noMatches)
        qWarning() << "No matches found for fingerprint search!";
    // Versions read before an empty match are kept and returned.
    return read->found;
}

Expected<EnsureMetadataTask::FoundProjects>
EnsureMetadataTask::readModrinthProjects(const QByteArray &reply, const QMap<QString, QString> &projects,
                                         const std::atomic_bool &stop)
{
    auto found = ReplyEntries::readList<FoundProjects>(
        reply, {"", true}, QStringLiteral("Document"),
        [](const QJsonDocument &document) { return Json::documentArrayOrError(document); },
        [&projects](const QJsonObject &entry, FoundProjects &found) {
            ModPlatform::IndexedPack pack;
            // A project that cannot be read has no id to find its file by, so it is only logged;
            // the file stays pending until failRemaining().
            if (const auto read = ModrinthJson::readProject(pack, entry); !read) {
                qWarning() << read.error();
                qWarning() << entry;
                return;
            }
            const QString hash = projects.value(pack.projectId.toString());
            // An id outside the map belongs to no file of this run.
            if (hash.isEmpty()) {
                qWarning() << "Invalid project id from the API response.";
                return;
            }
            found.append({hash, pack});
        },
        stop);
    // Logged here for the record; the error itself travels back in the result and fails the task
    // in projectsStep().
    if (!found && !stop.load(std::memory_order_relaxed)) {
        qWarning() << "Error while parsing JSON response from Modrinth projects task:" << found.error();
        qWarning() << reply;
    }
    return found;
}

Expected<EnsureMetadataTask::FoundProjects>
EnsureMetadataTask::readFlameProjects(const QByteArray &reply, const QMap<QString, QString> &projects,
                                      const std::atomic_bool &stop)
{
    auto found = ReplyEntries::readList<FoundProjects>(
        reply, {"data"}, QStringLiteral("Document"), &FlameJson::dataList,
        [&projects](const QJsonObject &entry, FoundProjects &found) {
            // The id is read by itself before the whole project, so that a project that cannot be
            // read can still be tied to its file.
            const auto id = Json::integerMemberOrError(entry, QStringLiteral("id"));
            if (!id) {
                qDebug() << id.error();
                qDebug() << entry;
                return;
            }
            // The number is turned into text because the map's keys are text: 1234 looks up
            // "1234".
            const QString hash = projects.value(QString::number(*id));
            if (hash.isEmpty()) {
                qWarning() << "Invalid project id from the API response.";
                return;
            }
            ModPlatform::IndexedPack pack;
            if (const auto read = FlameJson::readProject(pack, entry); !read) {
                qDebug() << read.error();
                qDebug() << entry;
                // An entry without a pack tells applyProjects() to fail this file at once.
                found.append({hash, std::nullopt});
                return;
            }
            found.append({hash, pack});
        },
        stop, FlameJson::projectMembers());
    if (!found && !stop.load(std::memory_order_relaxed)) {
        qWarning() << "Error while parsing JSON response from Flame projects task:" << found.error();
        qWarning() << reply;
    }
    return found;
}

void EnsureMetadataTask::updateMetadata(ModPlatform::IndexedPack &pack, ModPlatform::IndexedVersion &ver,
                                        Resource *resource)
{
    // The record names the file as it is enabled.
    QString fileName = resource->fileinfo().fileName();
    // ".disabled" has nine characters: "a.jar.disabled" is cut to "a.jar".
    if (fileName.endsWith(QLatin1String(".disabled")))
        fileName.chop(9);
    // This changes the version kept in m_foundVersions, as ver refers to the entry there.
    ver.fileName = fileName;

    auto update = makeShared<LocalResourceUpdateTask>(m_indexDir, pack, ver, m_writeLock);
    // The handler holds the raw pointer, since a shared one stored in a connection of the task
    // itself would keep that task alive for good.
    LocalResourceUpdateTask *raw = update.get();
    // The pack is captured by value because the caller's copy may be gone when the write ends;
    // mutable lets it be passed on as a non-const reference.
    connect(raw, &Task::finished, this, [this, raw, pack, resource]() mutable {
        // A record that was not written must not be mistaken for the one an earlier run left.
        if (!raw->wasSuccessful()) {
            qCritical() << "Could not write the metadata of" << resource->displayName() << ":" << raw->failReason();
            emitFail(resource);
            return;
        }
        updateMetadataCallback(pack, resource);
    });
    const QString prefix = m_provider == ModPlatform::ResourceProvider::MODRINTH ? QStringLiteral("modrinth")
                                                                                 : QStringLiteral("curseforge");
    // Holds the update task beyond this function. The provider's prefix keeps equal project ids of
    // the two platforms apart.
    m_updateTasks.insert(prefix + pack.projectId.toString(), update);
    // Last, so that the handler is connected and the task is held before it can finish.
    update->start();
}

void EnsureMetadataTask::updateMetadataCallback(ModPlatform::IndexedPack &pack, Resource *resource)
{
    // The record is read back from the index by its slug, so the resource gets what really lies on
    // disk and not what was meant to be written.
    const Packwiz::V1::Mod record = Packwiz::V1::loadMetadata(m_indexDir, pack.slug);
    // A record without a slug or project id was not found or not readable, and counts as a
    // failure.
    if (record.slug.isEmpty() || record.projectId.isNull()) {
        qCritical() << "Failed to generate metadata at last step!";
        emitFail(resource);
        return;
    }
    resource->setMetadata(record);
    // The record is set first, so listeners of metadataReady find it on the resource.
    emitReady(resource);
}
