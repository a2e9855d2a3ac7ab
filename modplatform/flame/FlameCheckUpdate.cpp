/*
 * Finds newer CurseForge files for installed resources in up to three network rounds: file lists,
 * then changelogs, then the project pages of files that cannot be downloaded. File lists and
 * project records are parsed on workers by static functions that touch no member; the success
 * handlers then fill m_updates, m_dependencies and m_blocked. A round leads to the next whether
 * its job succeeded or failed, so one bad project costs only its own result. m_unanswered and
 * m_blocked hold the resources still owed an answer, and what is left in them when their round
 * ends is reported as failed.
 */
#include "modplatform/flame/FlameCheckUpdate.h"

#include "core/AppServices.h"
#include "core/tasks/ConcurrentTask.h"
#include "core/text/Json.h"
#include "modplatform/ReplyEntries.h"
#include "modplatform/flame/FlameAPI.h"
#include "modplatform/flame/FlameJson.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "minecraft/modindex/Packwiz.h"
#include "net/NetJob.h"
#include "net/WebUrl.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

namespace {

NetJob::Ptr makeNetJob(const QString &name)
{
    // The services object may be null; the job is then built with a null network instead of
    // dereferencing it.
    AppServices *services = AppServices::instance();
    return makeShared<NetJob>(name, services ? services->network() : nullptr);
}

} // namespace

// Relays the overall and the per-step progress of a job to this task's own. It has to be called
// before the job is handed to runJob, or early progress would be lost.
void FlameCheckUpdate::forwardProgress(const Task::Ptr &job)
{
    connect(job.get(), &Task::progress, this, &Task::setProgress);
    connect(job.get(), &Task::stepProgress, this, &FlameCheckUpdate::propagateStepProgress);
}

void FlameCheckUpdate::executeTask()
{
    setStatus(tr("Preparing resources for CurseForge..."));
    // The loop below dereferences metadata() of each remaining resource unchecked, so this call
    // has to come first.
    dropUnrecorded();

    const FlameAPI api;
    auto job = makeNetJob(QStringLiteral("Get latest versions"));
    for (const Resource::Ptr &resource : std::as_const(m_resources)) {
        auto project = std::make_shared<ModPlatform::IndexedPack>();
        project->projectId = resource->metadata()->projectId.toString();
        ResourceAPI::VersionSearchArgs args;
        args.pack = project;
        args.gameVersions = m_gameVersions;
        const auto url = api.versionsUrl(args);
        // A resource without a usable id is reported at once and never enters m_unanswered, so
        // versionsEnded does not report it a second time.
        if (!url) {
            reportFailed(resource.get(), tr("The resource's CurseForge project id \"%1\" is not valid.")
                                             .arg(project->projectId.toString()));
            continue;
        }
        const Net::Request::Ptr request =
            Net::Request::makeByteArrayDownload(QUrl(*url), Net::Request::ApiHeaders).first;
        // The worker leaves its result here and the success handler picks it up; shared ownership
        // keeps it alive for both.
        auto files = std::make_shared<ResourceAPI::ReplyReading<FileList>>();
        Net::readReplyOnWorker<FileList>(
            *request,
            [projectId = resource->metadata()->projectId](const QByteArray &response, const std::atomic_bool &stop) {
                return readFileList(response, projectId, stop);
            },
            files);
        Resource *raw = resource.get();
        // A list that arrives after the task has ended is ignored, so it cannot add updates to a
        // finished check.
        connect(request.get(), &Task::succeeded, this, [this, raw, files] {
            if (isRunning())
                getLatestVersionCallback(raw, files->value);
        });
        // Entered before the job runs: getLatestVersionCallback takes the entry out, so whatever
        // is left at the end marks a request without an answer.
        m_unanswered.insert(raw, request);
        job->addRequest(request);
    }
    forwardProgress(job);
    // Whatever the job's outcome, every resource is answered or reported before going on.
    runJob(job, [this] { versionsEnded(); }, [this](const QString &) { versionsEnded(); });
}

// Reads the entries one by one and sorts the result. An entry gives an error, which is kept as the
// reason for refusing the whole list; an empty value, which skips the file; or a file, which is
// appended. If the third of fifty entries does not read, the two files already gathered are
// discarded and its error is returned.
Expected<FlameCheckUpdate::FileList> FlameCheckUpdate::readFileList(const QByteArray &response,
                                                                      const QVariant &projectId,
                                                                      const std::atomic_bool &stop)
{
    // Kept with the result, so that a reply read whole after all starts afresh.
    struct Reading {
        FileList files;
        QString unreadable; // why the first file that does not read did not
    };
    auto read = ReplyEntries::readList<Reading>(
        response, {"data"}, QStringLiteral("Document"), &FlameJson::dataList,
        [&projectId](const QJsonObject &entry, Reading &reading) {
            // One file that does not read makes the whole list unreadable.
            if (!reading.unreadable.isEmpty())
                return;
            auto file = FlameJson::readListedFile(entry, projectId);
            if (!file)
                reading.unreadable = file.error();
            else if (*file)
                reading.files << std::move(**file);
        },
        stop, FlameJson::fileVersionMembers());
    // Tested before the errors, so that a reading given up halfway is not logged as a malformed
    // reply.
    if (stop.load(std::memory_order_relaxed))
        return Unexpected(QString());
    const QString error = !read ? read.error() : read->unreadable;
    if (!error.isEmpty()) {
        qWarning().noquote() << "Error while parsing JSON response from latest mod version:" << error;
        qWarning().noquote() << response;
        return Unexpected(error);
    }
    FlameJson::sortFileVersions(read->files);
    return read->files;
}

// Settles one resource. An unreadable list or no fitting file is reported as a failure, a
// different file without a download address goes to m_blocked, and a file with another hash
// becomes an update with a changelog to fetch. A resource that is already current adds only its
// dependency record; a blocked one returns before that.
void FlameCheckUpdate::getLatestVersionCallback(Resource *resource, const Expected<FileList> &files)
{
    // Comes before any return: the request was answered, so versionsEnded must not report it
    // again.
    m_unanswered.remove(resource);
    if (!files) {
        reportFailed(resource, tr("CurseForge's list of files for this resource could not be read: %1").arg(files.error()));
        return;
    }
    const auto &metadata = *resource->metadata();
    auto project = std::make_shared<ModPlatform::IndexedPack>();
    project->name = nameOf(*resource);
    project->slug = metadata.slug;
    project->projectId = metadata.projectId;
    project->provider = ModPlatform::ResourceProvider::FLAME;
    project->versions = *files;
    project->versionsLoaded = true;

    // With an empty m_loaderList the loader check is switched off, and loaders play no part in the
    // choice.
    const auto latest = FlameAPI::getLatestVersion(project->versions, m_loaderList, metadata.loaders,
                                                   !m_loaderList.isEmpty(), m_releaseTypes);
    setStatus(tr("Parsing the API response from CurseForge for '%1'...").arg(resource->name()));
    if (!latest || !latest->projectId.isValid()) {
        reportFailed(resource, unavailableReason(*resource));
        return;
    }
    // Ids are compared as text, so 123 held as a number equals "123" held as a string. The
    // installed file itself is no update even without an address, so it is not blocked.
    if (latest->downloadUrl.isEmpty() && latest->fileId.toString() != metadata.fileId.toString()) {
        m_blocked.insert(resource, latest->fileId.toString());
        return;
    }
    // An equal hash means the newest file is already recorded; it is offered again only when
    // isMissing reports the resource. Without a hash there is nothing to compare and no update is
    // made.
    if (!latest->hash.isEmpty() && (latest->hash != metadata.hash || isMissing(*resource))) {
        auto download = makeShared<ResourceDownloadTask>(project, *latest, m_resourceModel.data(), true,
                                                         QStringLiteral("update"), QString());
        m_updates.push_back({project->name, metadata.hash, oldVersionOf(*resource), latest->name, latest->releaseType,
                             QString(), ModPlatform::ResourceProvider::FLAME, download, resource->enabled()});
        // Ties the changelog to the record just added, index 2 for the third one. An index stays
        // right while m_updates grows, where a pointer into it might not.
        m_changelogs.append(Changelog{m_updates.size() - 1, {}});
    }
    m_dependencies.append(std::make_shared<PackDependency>(project, *latest));
}

void FlameCheckUpdate::versionsEnded()
{
    // A request that failed (after its retries) answered nothing: its resource learns why.
    for (auto it = m_unanswered.cbegin(); it != m_unanswered.cend(); ++it) {
        const QString error = it.value()->replyErrorText();
        reportFailed(it.key(), tr("CurseForge could not be asked about this resource: %1")
                                   .arg(error.isEmpty() ? tr("no answer") : error));
    }
    m_unanswered.clear();
    getChangelogs();
}

void FlameCheckUpdate::getChangelogs()
{
    // With no update found, the changelog round is skipped and control goes straight to the
    // blocked files.
    if (m_changelogs.isEmpty()) {
        collectBlockedMods();
        return;
    }
    setStatus(tr("Getting changelogs from CurseForge..."));
    const FlameAPI api;
    auto changelogs = makeShared<ConcurrentTask>(QStringLiteral("Get changelogs"));
    for (Changelog &entry : m_changelogs) {
        const auto &version = m_updates.at(entry.update).download->getVersion();
        auto fetch = api.fileChangelog(version.projectId.toInt(), version.fileId.toInt());
        // Only the shared string is kept here; its job writes the text later, and fill copies it
        // once the subtasks have ended.
        entry.text = fetch.changelog;
        changelogs->queueSubtask(fetch.job);
    }
    // A changelog that cannot be fetched leaves its record without one; the check goes on.
    const auto fill = [this] {
        for (const Changelog &entry : std::as_const(m_changelogs))
            m_updates.at(entry.update).changelog = *entry.text;
        collectBlockedMods();
    };
    runJob(changelogs, fill, [fill](const QString &) { fill(); });
}

void FlameCheckUpdate::collectBlockedMods()
{
    // Replies name projects, not resources, hence this map. Two blocked resources of one project
    // leave a single entry; the other stays in m_blocked and is reported without a page.
    QHash<QString, Resource *> byProject;
    for (auto it = m_blocked.cbegin(); it != m_blocked.cend(); ++it)
        byProject.insert(it.key()->metadata()->projectId.toString(), it.key());
    if (byProject.isEmpty()) {
        emitSucceeded();
        return;
    }

    const FlameAPI api;
    Task::Ptr job;
    if (byProject.size() == 1) {
        auto info = api.projectInfoTask(byProject.cbegin().key(), false, true);
        job = info.job;
        // byProject is captured by value, because the handler runs after this function has
        // returned.
        connect(info.job.get(), &Task::succeeded, this, [this, pack = info.pack, byProject] {
            if (isRunning() && pack)
                reportBlocked(*pack, byProject.value(pack->projectId.toString()));
        });
    } else {
        const QStringList ids = byProject.keys();
        auto projects = ResourceAPI::readOnWorker<BlockedProjects>(
            api.projectsTask(ids), [asked = QSet<QString>(ids.cbegin(), ids.cend())](const QByteArray &response,
                                                                                     const std::atomic_bool &stop) {
                return readBlockedProjects(response, asked, stop);
            });
        job = projects.job;
        connect(projects.job.get(), &Task::succeeded, this, [this, reading = projects.reading, byProject] {
            // An unreadable reply leaves the resources in m_blocked, and the end handler below
            // reports them without a page.
            if (!isRunning() || !reading->value)
                return;
            for (const auto &[id, project] : *reading->value)
                reportBlocked(project, byProject.value(id));
        });
    }
    forwardProgress(job);
    // The blocked resources are reported with their pages when those are known, without them
    // when the lookup failed; the check succeeds either way.
    const auto end = [this] {
        for (auto it = m_blocked.cbegin(); it != m_blocked.cend(); ++it)
            reportFailed(it.key(), blockedReason());
        m_blocked.clear();
        emitSucceeded();
    };
    // The success handlers above are connected before this call, and Qt runs slots in the order
    // they were connected: reportBlocked takes its resources out of m_blocked before end reports
    // the rest.
    runJob(job, end, [end](const QString &) { end(); });
}

// Skips an entry whose id is unreadable, was not asked for or whose record does not read, while
// readFileList refuses the whole list for one such entry. A project lost here costs only the link
// to its page.
Expected<FlameCheckUpdate::BlockedProjects>
FlameCheckUpdate::readBlockedProjects(const QByteArray &response, const QSet<QString> &asked,
                                      const std::atomic_bool &stop)
{
    auto projects = ReplyEntries::readList<BlockedProjects>(
        response, {"data"}, QStringLiteral("Document"), &FlameJson::dataList,
        [&asked](const QJsonObject &entry, BlockedProjects &projects) {
            const auto id = Json::integerMemberOrError(entry, QStringLiteral("id"));
            // The number is turned into text to match the asked ids, which are the keys of
            // byProject.
            const bool wanted = id && asked.contains(QString::number(*id));
            ModPlatform::IndexedPack project;
            const auto read = wanted ? FlameJson::readProject(project, entry)
                                     : Expected<void>(Unexpected(id ? QStringLiteral("Project not asked for")
                                                                    : id.error()));
            if (!read) {
                qDebug().noquote() << read.error() << entry;
                return;
            }
            projects.append({QString::number(*id), project});
        },
        stop, FlameJson::projectMembers());
    if (!projects && !stop.load(std::memory_order_relaxed)) {
        qWarning().noquote() << "Error while parsing JSON response from Flame projects task:" << projects.error();
        qWarning().noquote() << response;
    }
    return projects;
}

QString FlameCheckUpdate::blockedReason()
{
    return tr("Resource has a new update available, but is not downloadable using CurseForge.");
}

void FlameCheckUpdate::reportBlocked(const ModPlatform::IndexedPack &project, Resource *resource)
{
    // A project that appears twice in the reply is reported once, since the first report takes its
    // resource out of m_blocked.
    if (!resource || !m_blocked.contains(resource))
        return;
    setStatus(tr("Parsing API response from CurseForge for '%1'...").arg(resource->name()));
    // The page comes from the platform's reply: only a web address is offered to be opened.
    const QUrl page(QStringLiteral("%1/download/%2").arg(project.websiteUrl, m_blocked.value(resource)));
    // Removed only now, because the page address above needs the stored file id: file 42 gives the
    // project's website followed by /download/42.
    m_blocked.remove(resource);
    reportFailed(resource, blockedReason(), WebUrl::isWeb(page) ? page : QUrl());
}
