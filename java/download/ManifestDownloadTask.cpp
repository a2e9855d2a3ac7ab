#include "java/download/ManifestDownloadTask.h"

#include "core/AppServices.h"
#include "core/archive/LinkFreePaths.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/text/Json.h"
#include "java/download/RuntimeDownload.h"
#include "net/NetJob.h"
#include "net/ReplyReading.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonObject>

namespace Java {

namespace {

constexpr QFileDevice::Permissions executeBits =
    QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// A runtime's manifest holds one record per file and folder: a few hundred KiB.
constexpr qint64 manifestSizeCap = 16 * 1024 * 1024;

// The manifest's "files" record; runs on a worker.
Expected<QJsonObject> readManifestFiles(const QByteArray &bytes)
{
    const auto document = Json::parseDocumentOrError(bytes, QStringLiteral("Java manifest"));
    if (!document) {
        qWarning() << "Error while parsing JSON response:" << document.error();
        qWarning() << bytes;
        return Unexpected(document.error());
    }
    const auto root = Json::documentObjectOrError(*document, QStringLiteral("Java manifest"));
    if (!root)
        return Unexpected(root.error());
    return Json::objectMemberOrError(*root, QStringLiteral("files"),
                                     QStringLiteral("Java manifest: __placeholder__"));
}

} // namespace

ManifestDownloadTask::ManifestDownloadTask(QUrl url, QString finalFolder, QString checksumType,
                                           QString checksumHash)
    : m_url(std::move(url)), m_finalFolder(std::move(finalFolder)), m_checksumType(std::move(checksumType)),
      m_checksumHash(std::move(checksumHash))
{
}

ManifestDownloadTask::~ManifestDownloadTask()
{
    discardStaging();
}

bool ManifestDownloadTask::abort()
{
    if (!isRunning())
        return Task::abort();
    const bool answer = m_stage ? m_stage->abort() : true;
    // The stage's own end may have ended this task already.
    if (isRunning())
        emitAborted();
    return answer;
}

void ManifestDownloadTask::emitFailed(const QString &reason)
{
    discardStaging();
    Task::emitFailed(reason);
}

void ManifestDownloadTask::emitAborted()
{
    discardStaging();
    Task::emitAborted();
}

// The running job is stopped before its folder goes, so no request writes into it afterwards.
// Their workers may still be removing their temporary files from it meanwhile, which the
// removal of the folder allows for.
void ManifestDownloadTask::discardStaging()
{
    stopStage();
    RuntimeDownload::discardStagingFolder(m_staging);
    m_staging.clear();
}

void ManifestDownloadTask::executeTask()
{
    const auto validator = RuntimeDownload::checksumValidator(m_checksumType, m_checksumHash, m_url.toString());
    if (!validator) {
        emitFailed(validator.error());
        return;
    }
    AppServices *services = AppServices::instance();
    auto job = makeShared<NetJob>(QStringLiteral("JRE::DownloadJava"), services ? services->network() : nullptr);
    auto [request, reading] = Net::makeReadingDownload<QJsonObject>(
        m_url, Net::Request::NoOptions,
        [](const QByteArray &bytes, const std::atomic_bool &) { return readManifestFiles(bytes); });
    request->setSizeCap(manifestSizeCap);
    request->sink()->attachValidator(*validator);
    job->addRequest(request);
    connect(job.get(), &Task::succeeded, this, [this, reading = reading] {
        if (!reading->value) {
            emitFailed(reading->value.error());
            return;
        }
        downloadJava(*reading->value);
    });
    runStage(job, tr("Downloading Java"));
}

void ManifestDownloadTask::downloadJava(const QJsonObject &files)
{
    const auto staging = RuntimeDownload::makeStagingFolder(m_finalFolder);
    if (!staging) {
        emitFailed(staging.error());
        return;
    }
    m_staging = *staging;
    if (const auto planned = planEntries(files); !planned) {
        emitFailed(planned.error());
        return;
    }
    downloadFiles();
}

// Folders are made during the walk; nothing here writes through a link, because links are
// made only after every file (finishRuntime).
Expected<void> ManifestDownloadTask::planEntries(const QJsonObject &files)
{
    m_files.clear();
    m_links.clear();
    const auto refuse = [this](const QString &entry, const QString &why) {
        return Unexpected(refusal(entry, why));
    };
    // QJsonObject walks its keys in sorted order, so a folder comes before what it holds.
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString entry = it.key();
        const QJsonObject record = it.value().toObject();
        const QString type = record.value(QStringLiteral("type")).toString();
        if (type != QLatin1String("directory") && type != QLatin1String("link") && type != QLatin1String("file"))
            continue;
        const auto path = FS::confinedPath(m_staging, entry);
        if (!path)
            return refuse(entry, path.error());

        if (type == QLatin1String("directory")) {
            if (!FS::makeFolder(*path))
                return refuse(entry, tr("the folder could not be created"));
        } else if (type == QLatin1String("link")) {
            const QString target = record.value(QStringLiteral("target")).toString();
            if (target.isEmpty())
                continue;
            if (const auto link = planLink(entry, *path, target); !link)
                return refuse(entry, link.error());
        } else {
            const QJsonObject raw =
                record.value(QStringLiteral("downloads")).toObject().value(QStringLiteral("raw")).toObject();
            const QUrl url(raw.value(QStringLiteral("url")).toString());
            if (url.isEmpty() || !url.isValid())
                continue;
            const QString sha1 = raw.value(QStringLiteral("sha1")).toString();
            if (sha1.isEmpty())
                return refuse(entry, tr("the file has no checksum"));
            m_files.append({*path, url, QByteArray::fromHex(sha1.toLatin1()),
                            record.value(QStringLiteral("executable")).toBool()});
        }
    }
    return {};
}

// A link's target is resolved from the folder that holds the link, at its place in the staging
// folder; judged by its text, it must stay below the runtime's root.
Expected<void> ManifestDownloadTask::planLink(const QString &entry, const QString &path, const QString &target)
{
    if (!FS::linkStaysBelowRoot(QDir(m_staging).relativeFilePath(path), target))
        return Unexpected(tr("the link points outside the runtime"));
    m_links.append({entry, path, target});
    return {};
}

QString ManifestDownloadTask::refusal(const QString &entry, const QString &why) const
{
    return tr("The Java manifest %1 was refused at \"%2\": %3").arg(m_url.toString(), entry, why);
}

void ManifestDownloadTask::downloadFiles()
{
    if (m_files.isEmpty()) {
        finishRuntime();
        return;
    }
    AppServices *services = AppServices::instance();
    auto job = makeShared<NetJob>(QStringLiteral("JRE::FileDownload"), services ? services->network() : nullptr);
    for (const FileDownload &file : std::as_const(m_files)) {
        auto request = Net::Request::makeFileDownload(file.url, file.path);
        request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, file.sha1));
        if (file.executable) {
            connect(request.get(), &Task::succeeded, this, [path = file.path] {
                // The file is the one just written: nothing in the staging folder is a link yet.
                QFile::setPermissions(path, QFile::permissions(path) | executeBits);
            });
        }
        job->addRequest(request);
    }
    connect(job.get(), &Task::succeeded, this, &ManifestDownloadTask::finishRuntime);
    runStage(job);
}

void ManifestDownloadTask::finishRuntime()
{
    // A folder on the way that an earlier link replaced would carry a link elsewhere.
    ZLRZip::LinkFreePaths ways(m_staging);
    for (const Link &link : std::as_const(m_links)) {
        const auto way = ways.prepare(link.path, false);
        if (!way) {
            emitFailed(refusal(link.entry, way.error()));
            return;
        }
        if (!QFile::link(link.target, link.path))
            qWarning() << "Could not make the link" << link.path << "to" << link.target;
        ways.written(link.path, false);
    }
    const auto placed = RuntimeDownload::moveIntoPlace(m_staging, m_finalFolder);
    if (!placed) {
        emitFailed(placed.error());
        return;
    }
    m_staging.clear();
    emitSucceeded();
}

} // namespace Java
