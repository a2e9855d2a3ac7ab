#include "meta/BaseEntityLoadTask.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/text/Json.h"
#include "meta/ParsingValidator.h"
#include "net/ChecksumValidator.h"
#include "net/HttpMetaCache.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>

namespace Meta {

BaseEntityLoadTask::BaseEntityLoadTask(BaseEntity *entity, NetworkMode mode, bool forceUpdate)
    : Task(true), m_entity(entity), m_mode(mode), m_forceUpdate(forceUpdate)
{
}

bool BaseEntityLoadTask::isAbortable() const
{
    return m_job && m_job->isAbortable();
}

bool BaseEntityLoadTask::abort()
{
    if (!m_job)
        return false;
    if (isAbortable() && isRunning())
        emitAborted();
    return m_job->abort();
}

void BaseEntityLoadTask::executeTask()
{
    const auto path = m_entity->mirrorFilePath();
    if (!path) {
        failNamingFile(path.error());
        return;
    }

    bool matches = false;
    if (QFileInfo::exists(*path)) {
        if (const auto local = loadLocalCopy(*path, matches); !local) {
            qCritical().noquote() << QStringLiteral("Unable to parse file %1: %2").arg(*path, local.error());
            FS::removePath(*path);
            m_entity->setState(BaseEntity::State::Unloaded);
            // Bytes with the right checksum that are no usable document must not pass for a
            // current copy: only a download can repair them.
            matches = false;
        }
    }

    const bool unloaded = m_entity->state() == BaseEntity::State::Unloaded;
    const bool useLocal = !unloaded && m_mode == NetworkMode::Offline;
    const bool current = m_entity->expectedSha256().isEmpty()
                             ? m_entity->state() == BaseEntity::State::FromNetwork
                             : matches;
    if (useLocal || (current && !m_forceUpdate)) {
        emitSucceeded();
        return;
    }
    startDownload();
}

Expected<void> BaseEntityLoadTask::loadLocalCopy(const QString &path, bool &matches)
{
    const bool unloaded = m_entity->state() == BaseEntity::State::Unloaded;
    QByteArray bytes;
    // A loaded entity keeps the checksum of its file, so a later load compares texts only.
    if (unloaded || m_entity->localFileSha256().isEmpty()) {
        setStatus(tr("Loading local file"));
        auto read = FS::readBytes(path);
        if (!read)
            return Unexpected(read.error());
        bytes = std::move(*read);
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        m_entity->setLocalFileSha256(QString::fromLatin1(digest.toHex()));
    }

    matches = m_entity->expectedSha256() == m_entity->localFileSha256();
    if (m_mode == NetworkMode::Online && !m_entity->expectedSha256().isEmpty() && !matches)
        return Unexpected(QStringLiteral("Checksum mismatch, expected sha256: %1, got: %2")
                              .arg(m_entity->expectedSha256(), m_entity->localFileSha256()));
    if (!unloaded)
        return {};

    const auto document = Json::parseDocumentOrError(bytes, path);
    if (!document)
        return Unexpected(document.error());
    const auto object = Json::documentObjectOrError(*document, path);
    if (!object)
        return Unexpected(object.error());
    if (auto loaded = m_entity->loadFromJson(*object); !loaded)
        return loaded;
    m_entity->setState(BaseEntity::State::FromDisk);
    return {};
}

void BaseEntityLoadTask::startDownload()
{
    AppServices *services = AppServices::instance();
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    if (!cache) {
        failNamingFile(tr("There is no download cache to load it into"));
        return;
    }

    const QString fileName = m_entity->mirrorFileName();
    m_job = NetJob::Ptr(new NetJob(tr("Download of meta file %1").arg(fileName), services->network()));

    // The cache's base "meta" is the mirror folder, so the download replaces the mirror file.
    const MetaEntry::Ptr entry = cache->lookupEntry(QStringLiteral("meta"), fileName);
    if (m_forceUpdate) {
        entry->setETag({});
        entry->setRemoteChangedTimestamp({});
    }
    // Stale, the entry makes the request conditional when a mirror file and a validator exist.
    entry->setStale(true);

    auto request = Net::Request::makeCachedDownload(m_entity->sourceUrl(), entry, Net::Request::ApiHeaders);
    // Validators run in the order attached: a wrong checksum fails before anything is parsed.
    if (!m_entity->expectedSha256().isEmpty())
        request->sink()->attachValidator(
            std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha256, m_entity->expectedSha256()));
    request->sink()->attachValidator(std::make_shared<ParsingValidator>(m_entity));

    m_job->addRequest(request);
    m_job->setAskRetry(false);
    connect(m_job.get(), &Task::failed, this, &BaseEntityLoadTask::failNamingFile);
    connect(m_job.get(), &Task::succeeded, this, &BaseEntityLoadTask::downloadSucceeded);
    connect(m_job.get(), &Task::progress, this, &Task::setProgress);
    connect(m_job.get(), &Task::stepProgress, this, &BaseEntityLoadTask::propagateStepProgress);
    connect(m_job.get(), &Task::status, this, &Task::setStatus);
    connect(m_job.get(), &Task::details, this, &Task::setDetails);
    m_job->start();
}

void BaseEntityLoadTask::downloadSucceeded()
{
    // An unchanged document (HTTP 304) is parsed no second time: the mirror file the local
    // step has parsed is the document.
    m_entity->setState(BaseEntity::State::FromNetwork);
    m_entity->setLocalFileSha256(m_entity->expectedSha256());
    emitSucceeded();
}

// Most reasons (a wrong checksum, a refused name) do not say which document they concern.
void BaseEntityLoadTask::failNamingFile(const QString &reason)
{
    const QString fileName = m_entity->mirrorFileName();
    emitFailed(reason.contains(fileName) ? reason : tr("%1: %2").arg(fileName, reason));
}

} // namespace Meta
