/*
 * Fills in the pack's file records through a chain of network jobs, one at a time: CurseForge
 * files, sometimes Modrinth addresses, then CurseForge projects. Each stage builds a request,
 * bounds its reply, pairs it with a static reader for the worker and hands it to runJob(), whose
 * success handler applies the result to m_manifest and starts the next stage. The readers work on
 * their arguments alone, so m_manifest is changed only by the task's own handlers. m_currentJob is
 * the job of the present stage, which abort() and the destructor stop. A failed files or projects
 * stage fails the task; a failed Modrinth stage does not.
 */
#include "modplatform/flame/FileResolvingTask.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "modplatform/ReplyEntries.h"
#include "modplatform/flame/FlameAPI.h"
#include "modplatform/flame/FlameJson.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "modplatform/modrinth/ModrinthJson.h"

#include <QDebug>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace Flame {

namespace {

// Names the algorithm in the Modrinth request and is compared with each record's hash type, so the
// hashes sent are of the kind the request announces.
const QLatin1String resolverSha1("sha1");

// Asked twice, when hashes are collected and again when addresses are applied, so both steps pick
// the same files. Once a file has been given a valid address it no longer passes.
bool mayAskModrinth(const ModPlatform::IndexedVersion &version)
{
    return FileResolvingTask::isBlocked(version) && version.hashType == resolverSha1 && !version.hash.isEmpty();
}

// What an answer about the pack's files may take, per file or project asked about: a file record
// is a few kilobytes, a project record some tens with its latest files. Reading a reply costs many
// times its size, so one far past what was asked for is refused as it comes, not read.
constexpr qint64 fileRecordRoom = 16 * 1024;
// Also the allowance per hash in the Modrinth lookup.
constexpr qint64 projectRecordRoom = 64 * 1024;
// Floor for small packs: 10 files would allow only 160 KiB, which is raised to 1 MiB. From 64
// files or 16 projects on, the count decides.
constexpr qint64 leastReplyRoom = 1024 * 1024;
// However slowly a server answers, the install goes on or ends: the time-out of the setting only
// counts silence, and a reply that sends a few bytes now and then never falls silent.
constexpr std::chrono::seconds replyDeadline{120};

// Has to run before runJob() starts the job, so that the limits hold from the first byte received.
void boundReply(const ResourceAPI::BufferedJob &job, qsizetype asked, qint64 perRecord)
{
    // A job can come without a request, and then there is nothing to bound.
    if (!job.request)
        return;
    // For 200 files this gives 200 * 16384 = 3276800 bytes, above the floor. The upper bound keeps
    // a huge pack from lifting the cap past what a request may hold in memory.
    job.request->setSizeCap(std::clamp(asked * perRecord, leastReplyRoom, Net::Request::memoryBodyCap));
    job.request->setDeadline(replyDeadline);
}

} // namespace

FileResolvingTask::FileResolvingTask(PackManifest manifest) : m_manifest(std::move(manifest)) {}

FileResolvingTask::~FileResolvingTask()
{
    // The job must not outlive the records its handlers fill, nor report to a task that is gone.
    if (m_currentJob) {
        // Disconnecting comes first: otherwise the abort below could reach the handler made in
        // runJob() and call emitAborted() on a task being destroyed.
        m_currentJob->disconnect(this);
        if (m_currentJob->isRunning())
            m_currentJob->abort();
    }
}

// An empty address makes an empty QUrl, which is not valid, so a record that was never filled in
// counts as blocked as well.
bool FileResolvingTask::isBlocked(const ModPlatform::IndexedVersion &version)
{
    return !QUrl(version.downloadUrl).isValid();
}

// Returns false only when a running job refuses to stop; the task then goes on as before. With no
// job running, the task itself is ended.
bool FileResolvingTask::abort()
{
    if (m_currentJob && m_currentJob->isRunning() && !m_currentJob->abort())
        return false;
    // Aborting the job may already have ended the task through the aborted handler of runJob().
    // The check keeps it from being ended twice.
    if (isRunning())
        emitAborted();
    return true;
}

void FileResolvingTask::executeTask()
{
    // A pack without files needs no lookup, so it succeeds before a request is built.
    if (m_manifest.files.isEmpty()) {
        emitSucceeded();
        return;
    }
    setStatus(tr("Resolving mod IDs..."));
    // The three steps are files, Modrinth and projects. The second counts even when it is skipped,
    // so progress then moves straight from 1 to 2.
    setProgress(0, 3);
    QStringList fileIds;
    // The map is keyed by file id, so no id is sent twice.
    for (auto it = m_manifest.files.cbegin(); it != m_manifest.files.cend(); ++it)
        fileIds << QString::number(it.key());
    const ResourceAPI::BufferedJob request = FlameAPI().filesTask(fileIds);
    boundReply(request, fileIds.size(), fileRecordRoom);
    const auto files = ResourceAPI::readOnWorker<FilesReply>(request, &readFiles);
    // The handler keeps its own hold on the reading, because the local variable is gone by the
    // time the job succeeds.
    runJob(
        files.job, [this, reading = files.reading] { filesReceived(reading->value); },
        [this](const QString &reason) { emitFailed(reason); });
}

// Exactly one of the two callbacks is meant to carry the chain on; an abort calls neither and ends
// the task instead.
void FileResolvingTask::runJob(const NetJob::Ptr &job, std::function<void()> onSucceeded, FailureHandler onFailure)
{
    // From here on abort() and the destructor act on this job, no longer on that of the stage
    // before.
    m_currentJob = job;
    // Shared by the handlers below, so what one of them sets, such as the status text, is still
    // there when another sends the record.
    const auto step = std::make_shared<TaskStepProgress>();
    Task *netJob = job.get();
    connect(netJob, &Task::succeeded, this, [this, step, onSucceeded = std::move(onSucceeded)] {
        // The step is closed before the callback runs, since the callback may start the next job
        // or end the whole task.
        step->state = TaskStepState::Succeeded;
        emit stepProgress(*step);
        onSucceeded();
    });
    connect(netJob, &Task::failed, this, [this, step, onFailure = std::move(onFailure)](const QString &reason) {
        step->state = TaskStepState::Failed;
        emit stepProgress(*step);
        onFailure(reason);
    });
    // Only this task aborts its jobs; should anything else, the resolution cannot go on.
    connect(netJob, &Task::aborted, this, [this] {
        // When abort() stopped the job, whichever of the two comes first ends the task and the
        // other finds it no longer running.
        if (isRunning())
            emitAborted();
    });
    connect(netJob, &Task::progress, this, [this, step](qint64 current, qint64 total) {
        qDebug() << "Resolve slug progress" << current << total;
        step->update(current, total);
        emit stepProgress(*step);
    });
    connect(netJob, &Task::status, this, [this, step](const QString &text) {
        step->status = text;
        emit stepProgress(*step);
    });
    connect(netJob, &Task::stepProgress, this, &FileResolvingTask::propagateStepProgress);
    // Started only after every connection is made, so no signal of the job is missed.
    job->start();
}

// Tells two failures apart: a reply that cannot be read as a list comes back as an error, while a
// single bad entry is noted in unreadable beside the records read before it.
Expected<FileResolvingTask::FilesReply> FileResolvingTask::readFiles(const QByteArray &reply,
                                                                     const std::atomic_bool &stop)
{
    auto files = ReplyEntries::readList<FilesReply>(
        reply, {"data"}, QStringLiteral("Document"), &FlameJson::dataList,
        [](const QJsonObject &entry, FilesReply &files) {
            if (!files.unreadable.isEmpty())
                return;
            auto version = FlameJson::readFileVersion(entry);
            if (!version) {
                qCritical() << "Failed to parse CurseForge file entry";
                qCritical() << "Parse error:" << version.error();
                files.unreadable = version.error();
                return;
            }
            files.versions.append(std::move(*version));
        },
        stop, FlameJson::fileVersionMembers());
    // A read that was told to stop is no fault of the reply and is not logged. Relaxed order is
    // enough because the flag guards no other data.
    if (!files && !stop.load(std::memory_order_relaxed)) {
        qCritical() << "Failed to parse CurseForge files response";
        qCritical() << "Parse error:" << files.error();
    }
    return files;
}

// Stores the records first and judges the reply afterwards, so what was read before a bad entry
// stays in the results even though the task then fails.
void FileResolvingTask::filesReceived(const Expected<FilesReply> &reply)
{
    setProgress(1, 3);
    if (!reply) {
        emitFailed(tr("Invalid data returned from the API."));
        return;
    }
    QStringList blockedHashes;
    QMultiHash<QString, QString> blockedNames;
    for (const ModPlatform::IndexedVersion &version : reply->versions) {
        const qint32 fileId = version.fileId.toInt();
        // A file the request did not name still belongs to the reply; it goes to "mods".
        FileRef &file = m_manifest.files[fileId];
        file.version = version;
        if (mayAskModrinth(file.version)) {
            // Two files with the same hash add it twice here, and the multi-hash keeps both names
            // for the log.
            blockedHashes << file.version.hash;
            blockedNames.insert(file.version.hash, file.version.fileName);
        }
    }
    if (!reply->unreadable.isEmpty()) {
        emitFailed(tr("Invalid data returned from the API."));
        return;
    }

    // The hashes of files the user asked for are only shown to Modrinth with the user's leave.
    if (!blockedHashes.isEmpty() && AppServices::boolSetting(QStringLiteral("FallbackMRBlockedMods")))
        lookUpOnModrinth(blockedHashes, blockedNames);
    else
        lookUpProjects();
}

// The names are copied into the reader, which runs on a worker and must not depend on the caller's
// variables.
void FileResolvingTask::lookUpOnModrinth(const QStringList &hashes, const QMultiHash<QString, QString> &blockedNames)
{
    const ResourceAPI::BufferedJob request = ModrinthAPI().currentVersionsTask(hashes, resolverSha1);
    boundReply(request, hashes.size(), projectRecordRoom);
    const auto lookup = ResourceAPI::readOnWorker<ModrinthAddresses>(
        request,
        [blockedNames](const QByteArray &reply, const std::atomic_bool &stop) {
            return readModrinthVersions(reply, blockedNames, stop);
        });
    // The answer is optional and a failure simply leads on to the projects, so there is no need to
    // ask about another try.
    lookup.job->setAskRetry(false);
    runJob(
        lookup.job, [this, reading = lookup.reading] { modrinthReceived(reading->value); },
        // Without Modrinth's answer the files stay for the user to fetch by hand.
        [this](const QString &) { lookUpProjects(); });
}

Expected<FileResolvingTask::ModrinthAddresses>
FileResolvingTask::readModrinthVersions(const QByteArray &reply, const QMultiHash<QString, QString> &blockedNames,
                                        const std::atomic_bool &stop)
{
    // Writes one line per file name, so files that share a hash are each reported.
    const auto noAlternative = [&blockedNames](const QString &hash, const QString &why) {
        for (const QString &name : blockedNames.values(hash))
            qDebug() << "No Modrinth alternative for" << name << ":" << why;
    };
    const QList<QString> names = blockedNames.uniqueKeys();
    const auto read = ModrinthJson::readVersionsByHash(reply, QStringLiteral("Document"),
                                                       QSet<QString>(names.cbegin(), names.cend()),
                                                       QStringLiteral("sha512"), QString(), stop);
    if (!read) {
        if (!stop.load(std::memory_order_relaxed)) {
            qWarning() << "Error while parsing JSON response from Modrinth::CurrentVersions:" << read.error();
            qWarning() << reply;
        }
        return Unexpected(read.error());
    }
    ModrinthAddresses addresses;
    QSet<QString> answered;
    for (const auto &[hash, found] : *read) {
        answered.insert(hash);
        // The error is tested first because a failed entry has no record to look into. A version
        // without an address is as useless here as no version.
        if (!found || found->downloadUrl.isEmpty())
            noAlternative(hash, found ? QStringLiteral("no download address") : found.error());
        else
            addresses.insert(hash, found->downloadUrl);
    }
    // A hash the reply leaves out is only logged, and the remaining addresses are still returned.
    for (const QString &hash : names)
        if (!answered.contains(hash))
            noAlternative(hash, QStringLiteral("'%1' is missing from its parent object").arg(hash));
    return addresses;
}

void FileResolvingTask::modrinthReceived(const Expected<ModrinthAddresses> &addresses)
{
    // An unreadable answer changes nothing, and the task goes on to the projects just the same.
    if (addresses) {
        for (FileRef &file : m_manifest.files) {
            // Checked per file, since a file with a working address can share its hash with a
            // blocked one and must keep its own.
            if (!mayAskModrinth(file.version) || !addresses->contains(file.version.hash))
                continue;
            // Name and hash stay CurseForge's: the file is checked against what the pack named.
            file.version.downloadUrl = addresses->value(file.version.hash);
            qDebug() << "Found alternative on modrinth" << file.version.fileName;
        }
    }
    lookUpProjects();
}

void FileResolvingTask::lookUpProjects()
{
    setProgress(2, 3);
    QStringList projectIds;
    // The list sent has one id per file, while this set counts distinct projects. Files of
    // projects 10, 10 and 20 send three ids but make room for two records. The set also tells
    // readProjects() which entries to keep.
    QSet<qint32> asked;
    for (const FileRef &file : std::as_const(m_manifest.files)) {
        projectIds << QString::number(file.projectId);
        asked.insert(file.projectId);
    }
    const ResourceAPI::BufferedJob request = FlameAPI().projectsTask(projectIds);
    boundReply(request, asked.size(), projectRecordRoom);
    const auto projects = ResourceAPI::readOnWorker<ProjectsReply>(
        request, [asked](const QByteArray &reply, const std::atomic_bool &stop) {
            return readProjects(reply, asked, stop);
        });
    runJob(
        projects.job, [this, reading = projects.reading] { projectsReceived(reading->value); },
        [this](const QString &reason) { emitFailed(reason); });
}

Expected<FileResolvingTask::ProjectsReply>
FileResolvingTask::readProjects(const QByteArray &reply, const QSet<qint32> &projectIds, const std::atomic_bool &stop)
{
    auto projects = ReplyEntries::readList<ProjectsReply>(
        reply, {"data"}, QStringLiteral("Document"), &FlameJson::dataList,
        [&projectIds](const QJsonObject &entry, ProjectsReply &projects) {
            if (!projects.unreadable.isEmpty())
                return;
            // The id is read before the filter, so an entry whose id cannot be read ends the
            // reading whichever project it describes.
            const auto id = Json::integerMemberOrError(entry, QStringLiteral("id"));
            if (!id) {
                qDebug() << "Unreadable CurseForge project:" << id.error() << entry;
                projects.unreadable = id.error();
                return;
            }
            // Skipped before the full read, so a project nobody asked for cannot fail the reply
            // through its other members.
            if (!projectIds.contains(*id))
                return;
            ModPlatform::IndexedPack pack;
            if (auto read = FlameJson::readProject(pack, entry); !read) {
                qDebug() << "Unreadable CurseForge project:" << read.error() << entry;
                projects.unreadable = read.error();
                return;
            }
            projects.projects.append(std::move(pack));
        },
        stop, FlameJson::projectMembers());
    if (!projects && !stop.load(std::memory_order_relaxed)) {
        qWarning() << "Error while parsing CurseForge projects response:" << projects.error();
        qWarning() << reply;
    }
    return projects;
}

void FileResolvingTask::projectsReceived(const Expected<ProjectsReply> &reply)
{
    if (!reply) {
        emitFailed(tr("Invalid data returned from the API."));
        return;
    }
    for (const ModPlatform::IndexedPack &pack : reply->projects) {
        // Every file of the project gets its record, so each is placed by its kind.
        for (FileRef &file : m_manifest.files) {
            if (file.projectId != pack.projectId.toInt())
                continue;
            setStatus(tr("Parsing API response from CurseForge for '%1'...").arg(file.version.fileName));
            file.pack = pack;
            // Only worlds are redirected; files of other kinds keep the folder they already had.
            if (file.pack.resourceType == ModPlatform::ResourceType::World)
                file.targetFolder = QStringLiteral("saves");
        }
    }
    if (!reply->unreadable.isEmpty()) {
        emitFailed(tr("Invalid data returned from the API."));
        return;
    }
    // Reached also when a project is absent from the reply; its files then keep the project record
    // they had.
    emitSucceeded();
}

} // namespace Flame
