#include "modplatform/flame/FileResolvingTask.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "modplatform/flame/FlameAPI.h"
#include "modplatform/flame/FlameJson.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "modplatform/modrinth/ModrinthJson.h"

#include <QDebug>
#include <QUrl>

#include <memory>
#include <utility>

namespace Flame {

namespace {

const QLatin1String resolverSha1("sha1");

bool mayAskModrinth(const ModPlatform::IndexedVersion &version)
{
    return FileResolvingTask::isBlocked(version) && version.hashType == resolverSha1 && !version.hash.isEmpty();
}

} // namespace

FileResolvingTask::FileResolvingTask(PackManifest manifest) : m_manifest(std::move(manifest)) {}

FileResolvingTask::~FileResolvingTask()
{
    // The job must not outlive the records its handlers fill, nor report to a task that is gone.
    if (m_currentJob) {
        m_currentJob->disconnect(this);
        if (m_currentJob->isRunning())
            m_currentJob->abort();
    }
}

bool FileResolvingTask::isBlocked(const ModPlatform::IndexedVersion &version)
{
    return !QUrl(version.downloadUrl).isValid();
}

bool FileResolvingTask::abort()
{
    if (m_currentJob && m_currentJob->isRunning() && !m_currentJob->abort())
        return false;
    if (isRunning())
        emitAborted();
    return true;
}

void FileResolvingTask::executeTask()
{
    if (m_manifest.files.isEmpty()) {
        emitSucceeded();
        return;
    }
    setStatus(tr("Resolving mod IDs..."));
    setProgress(0, 3);
    QStringList fileIds;
    for (auto it = m_manifest.files.cbegin(); it != m_manifest.files.cend(); ++it)
        fileIds << QString::number(it.key());
    runJob(
        FlameAPI().filesTask(fileIds),
        [this](const QByteArray &reply, const TaskStepProgress::Ptr &) { filesReceived(reply); },
        [this](const QString &reason, const TaskStepProgress::Ptr &) { emitFailed(reason); });
}

void FileResolvingTask::runJob(const ResourceAPI::BufferedJob &job, ReplyHandler onReply, FailureHandler onFailure)
{
    m_currentJob = job.job;
    const auto step = std::make_shared<TaskStepProgress>();
    Task *netJob = job.job.get();
    connect(netJob, &Task::succeeded, this, [this, step, response = job.response, onReply] {
        step->state = TaskStepState::Succeeded;
        emit stepProgress(*step);
        onReply(*response, step);
    });
    connect(netJob, &Task::failed, this, [this, step, onFailure](const QString &reason) {
        step->state = TaskStepState::Failed;
        emit stepProgress(*step);
        onFailure(reason, step);
    });
    // Only this task aborts its jobs; should anything else, the resolution cannot go on.
    connect(netJob, &Task::aborted, this, [this] {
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
    job.job->start();
}

void FileResolvingTask::failWithInvalidData(const QString &what, const QString &error)
{
    qCritical() << what;
    qCritical() << "Parse error:" << error;
    emitFailed(tr("Invalid data returned from the API."));
}

void FileResolvingTask::filesReceived(const QByteArray &reply)
{
    setProgress(1, 3);
    const auto document = Json::parseObjectOrError(reply);
    const auto data = document ? Json::arrayMemberOrError(*document, QStringLiteral("data"))
                               : Expected<QJsonArray>(Unexpected(document.error()));
    if (!data) {
        failWithInvalidData(QStringLiteral("Failed to parse CurseForge files response"), data.error());
        return;
    }

    QStringList blockedHashes;
    for (const QJsonValue &element : *data) {
        const auto object = Json::objectOrError(element);
        auto version = object ? FlameJson::readFileVersion(*object)
                              : Expected<ModPlatform::IndexedVersion>(Unexpected(object.error()));
        if (!version) {
            failWithInvalidData(QStringLiteral("Failed to parse CurseForge file entry"), version.error());
            return;
        }
        const qint32 fileId = version->fileId.toInt();
        // A file the request did not name still belongs to the reply; it goes to "mods".
        FileRef &file = m_manifest.files[fileId];
        file.version = std::move(*version);
        if (mayAskModrinth(file.version))
            blockedHashes << file.version.hash;
    }

    // The hashes of files the user asked for are only shown to Modrinth with the user's leave.
    if (!blockedHashes.isEmpty() && AppServices::boolSetting(QStringLiteral("FallbackMRBlockedMods")))
        lookUpOnModrinth(blockedHashes);
    else
        lookUpProjects();
}

void FileResolvingTask::lookUpOnModrinth(const QStringList &hashes)
{
    ResourceAPI::BufferedJob job = ModrinthAPI().currentVersionsTask(hashes, resolverSha1);
    job.job->setAskRetry(false);
    runJob(
        job, [this](const QByteArray &reply, const TaskStepProgress::Ptr &) { modrinthReceived(reply); },
        // Without Modrinth's answer the files stay for the user to fetch by hand.
        [this](const QString &, const TaskStepProgress::Ptr &) { lookUpProjects(); });
}

void FileResolvingTask::modrinthReceived(const QByteArray &reply)
{
    const auto document = Json::parseObjectOrError(reply);
    if (!document) {
        qWarning() << "Error while parsing JSON response from Modrinth::CurrentVersions:" << document.error();
        qWarning() << reply;
        lookUpProjects();
        return;
    }
    for (FileRef &file : m_manifest.files) {
        if (!mayAskModrinth(file.version))
            continue;
        const auto object = Json::objectMemberOrError(*document, file.version.hash);
        auto found = object ? ModrinthJson::readVersion(*object, QStringLiteral("sha512"), QString())
                            : Expected<ModPlatform::IndexedVersion>(Unexpected(object.error()));
        if (!found || found->downloadUrl.isEmpty()) {
            qDebug() << "No Modrinth alternative for" << file.version.fileName << ":"
                     << (found ? QStringLiteral("no download address") : found.error());
            continue;
        }
        // Name and hash stay CurseForge's: the file is checked against what the pack named.
        file.version.downloadUrl = found->downloadUrl;
        qDebug() << "Found alternative on modrinth" << file.version.fileName;
    }
    lookUpProjects();
}

void FileResolvingTask::lookUpProjects()
{
    setProgress(2, 3);
    QStringList projectIds;
    for (const FileRef &file : std::as_const(m_manifest.files))
        projectIds << QString::number(file.projectId);
    runJob(
        FlameAPI().projectsTask(projectIds),
        [this](const QByteArray &reply, const TaskStepProgress::Ptr &) { projectsReceived(reply); },
        [this](const QString &reason, const TaskStepProgress::Ptr &) { emitFailed(reason); });
}

void FileResolvingTask::projectsReceived(const QByteArray &reply)
{
    const auto document = Json::parseObjectOrError(reply);
    const auto data = document ? Json::arrayMemberOrError(*document, QStringLiteral("data"))
                               : Expected<QJsonArray>(Unexpected(document.error()));
    if (!data) {
        qWarning() << "Error while parsing CurseForge projects response:" << data.error();
        qWarning() << reply;
        emitFailed(tr("Invalid data returned from the API."));
        return;
    }
    for (const QJsonValue &element : *data) {
        const auto object = Json::objectOrError(element);
        const auto id = object ? Json::integerMemberOrError(*object, QStringLiteral("id"))
                               : Expected<qint32>(Unexpected(object.error()));
        if (!id) {
            qDebug() << "Unreadable CurseForge project:" << id.error() << *data;
            emitFailed(tr("Invalid data returned from the API."));
            return;
        }
        // Every file of the project gets its record, so each is placed by its kind.
        for (FileRef &file : m_manifest.files) {
            if (file.projectId != *id)
                continue;
            setStatus(tr("Parsing API response from CurseForge for '%1'...").arg(file.version.fileName));
            if (auto read = FlameJson::readProject(file.pack, *object); !read) {
                qDebug() << "Unreadable CurseForge project:" << read.error() << *data;
                emitFailed(tr("Invalid data returned from the API."));
                return;
            }
            if (file.pack.resourceType == ModPlatform::ResourceType::World)
                file.targetFolder = QStringLiteral("saves");
        }
    }
    emitSucceeded();
}

} // namespace Flame
