#include "meta/BaseEntityLoadTask.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/text/Json.h"
#include "meta/ParsingValidator.h"
#include "net/ChecksumValidator.h"
#include "net/cache/HttpMetaCache.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace Meta {

namespace {

QString entityFileSha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

QThreadPool &BaseEntityLoadTask::readingPool()
{
    struct ReadingPool : QThreadPool {
        ReadingPool() { setMaxThreadCount(std::min(2, QThread::idealThreadCount())); }
    };
    static ReadingPool pool;
    return pool;
}

BaseEntityLoadTask::BaseEntityLoadTask(BaseEntity *entity, NetworkMode mode, bool forceUpdate)
    : Task(true),
      m_entity(entity),
      m_entityLifetime(entity->lifetime()),
      m_fileName(entity->mirrorFileName()),
      m_mode(mode),
      m_forceUpdate(forceUpdate)
{
    connect(&m_workerWatcher, &QFutureWatcher<LocalCopy>::finished, this, &BaseEntityLoadTask::localCopyRead);
}

BaseEntityLoadTask::~BaseEntityLoadTask()
{
    // The worker holds nothing of this task, but a job never outlives its owner.
    m_worker.cancel();
    m_worker.waitForFinished();
}

BaseEntity *BaseEntityLoadTask::entity() const
{
    return m_entityLifetime.expired() ? nullptr : m_entity;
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

void BaseEntityLoadTask::entityDestroyed()
{
    QMetaObject::invokeMethod(this, [this] { endWithoutEntity(); }, Qt::QueuedConnection);
}

void BaseEntityLoadTask::executeTask()
{
    BaseEntity *entity = this->entity();
    if (!entity) {
        endWithoutEntity();
        return;
    }
    const auto path = entity->mirrorFilePath();
    if (!path) {
        failNamingFile(path.error());
        return;
    }
    m_path = *path;

    if (!QFileInfo::exists(m_path)) {
        decide(*entity, false, false);
        return;
    }
    // A loaded entity keeps the checksum of its file, so a later load compares texts only.
    if (entity->state() != BaseEntity::State::Unloaded && !entity->localFileSha256().isEmpty()) {
        checkLocalCopy(*entity);
        return;
    }

    setStatus(tr("Loading local file"));
    const bool parse = entity->state() == BaseEntity::State::Unloaded;
    m_worker = QtConcurrent::run(&readingPool(), &BaseEntityLoadTask::readLocalCopy, m_path, parse, entity->documentParser(),
                                 entity->documentReader(), thread());
    m_workerWatcher.setFuture(m_worker);
}

void BaseEntityLoadTask::readLocalCopy(QPromise<LocalCopy> &promise, const QString &path, bool parse,
                                       BaseEntity::DocumentParser parser, BaseEntity::DocumentReader reader,
                                       QThread *home)
{
    LocalCopy copy;
    auto bytes = FS::readBytes(path);
    if (!bytes) {
        copy.error = bytes.error();
        promise.addResult(std::move(copy));
        return;
    }
    if (!parse || promise.isCanceled()) {
        copy.sha256 = entityFileSha256(*bytes);
        promise.addResult(std::move(copy));
        return;
    }
    // The checksum and the parse need nothing of each other: a second core hashes while this
    // one parses. The hash is waited for on every path out, so it never outlives this call; a
    // pool with no thread free runs it here when it is waited for.
    QFuture<QString> hashing = QtConcurrent::run(&entityFileSha256, *bytes);
    std::shared_ptr<BaseEntity> read = reader ? reader(*bytes) : nullptr;
    const auto object = read ? Expected<QJsonObject>(QJsonObject()) : Json::parseObjectOrError(*bytes, path);
    // Cancelled, the objects the parse would make are not wanted, and they must be destroyed
    // on this thread, before they are handed to another.
    if (promise.isCanceled()) {
        read.reset();
        hashing.waitForFinished();
        return;
    }
    if (read) {
        read->moveToHomeThread(home);
        copy.parsed = std::move(read);
    } else if (auto parsed = object ? parser(*object, home)
                                    : Expected<std::shared_ptr<BaseEntity>>(Unexpected(object.error()))) {
        copy.parsed = std::move(*parsed);
    } else {
        copy.error = parsed.error();
    }
    copy.sha256 = hashing.result();
    promise.addResult(std::move(copy));
}

void BaseEntityLoadTask::localCopyRead()
{
    if (!isRunning() || m_worker.resultCount() == 0)
        return;
    BaseEntity *entity = this->entity();
    if (!entity) {
        endWithoutEntity();
        return;
    }
    // Taken out, and the future dropped: it would keep the parsed copy for the task's life.
    const LocalCopy copy = m_worker.takeResult();
    m_worker = {};
    m_workerWatcher.setFuture(m_worker);
    if (!copy.sha256.isEmpty())
        entity->setLocalFileSha256(copy.sha256);
    if (!copy.error.isEmpty()) {
        dropLocalCopy(*entity, copy.error);
        return;
    }
    // Only this task loads the entity while it runs, so nothing merged into it meanwhile.
    if (copy.parsed && entity->state() == BaseEntity::State::Unloaded) {
        entity->mergeParsed(copy.parsed);
        entity->setState(BaseEntity::State::FromDisk);
    }
    checkLocalCopy(*entity);
}

void BaseEntityLoadTask::dropLocalCopy(BaseEntity &entity, const QString &reason)
{
    qCritical().noquote() << QStringLiteral("Unable to parse file %1: %2").arg(m_path, reason);
    FS::removePath(m_path);
    entity.setState(BaseEntity::State::Unloaded);
    // Bytes with the right checksum that are no usable document must not pass for a current
    // copy: only a download can repair them.
    decide(entity, false, false);
}

void BaseEntityLoadTask::checkLocalCopy(BaseEntity &entity)
{
    const bool matches = entity.expectedSha256() == entity.localFileSha256();
    // An outdated copy stays in place, parsed, until a download replaces it: a refresh that
    // fails then leaves the launcher its last documents to work offline with. The request must
    // not be conditional, or the service could answer that the outdated copy is current.
    const bool outdated = m_mode == NetworkMode::Online && !entity.expectedSha256().isEmpty() && !matches;
    if (outdated)
        qInfo().noquote() << QStringLiteral("Mirror file %1 is outdated, expected sha256: %2, got: %3")
                                 .arg(m_path, entity.expectedSha256(), entity.localFileSha256());
    decide(entity, matches, outdated);
}

void BaseEntityLoadTask::decide(BaseEntity &entity, bool matches, bool unconditional)
{
    const bool unloaded = entity.state() == BaseEntity::State::Unloaded;
    const bool useLocal = !unloaded && m_mode == NetworkMode::Offline;
    const bool current = entity.expectedSha256().isEmpty() ? entity.state() == BaseEntity::State::FromNetwork
                                                           : matches;
    if (useLocal || (current && !m_forceUpdate)) {
        emitSucceeded();
        return;
    }
    startDownload(entity, unconditional || m_forceUpdate);
}

void BaseEntityLoadTask::startDownload(BaseEntity &entity, bool unconditional)
{
    AppServices *services = AppServices::instance();
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    if (!cache) {
        failNamingFile(tr("There is no download cache to load it into"));
        return;
    }

    m_job = NetJob::Ptr(new NetJob(tr("Download of meta file %1").arg(m_fileName), services->network()));

    // The cache's base "meta" is the mirror folder, so the download replaces the mirror file.
    const MetaEntry::Ptr entry = cache->lookupEntry(QStringLiteral("meta"), m_fileName);
    if (unconditional)
        entry->clearValidators();
    // Stale, the entry makes the request conditional when a mirror file and a validator exist.
    entry->setStale(true);

    auto request = Net::Request::makeCachedDownload(entity.sourceUrl(), entry, Net::Request::ApiHeaders);
    request->setSizeCap(Net::Request::metadataSizeCap);
    // Validators run in the order attached: a wrong checksum fails before anything is parsed.
    if (!entity.expectedSha256().isEmpty())
        request->sink()->attachValidator(
            std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha256, entity.expectedSha256()));
    m_parsing = std::make_shared<ParsingValidator>(entity.documentParser(), entity.documentReader(), m_fileName);
    request->sink()->attachValidator(m_parsing);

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
    BaseEntity *entity = this->entity();
    if (!entity) {
        endWithoutEntity();
        return;
    }
    // The document is merged only now that it is the mirror file: an entity never holds what
    // a failed commit left only in memory. An unchanged document (HTTP 304) brings none: the
    // mirror file the local step has parsed is the document.
    auto document = m_parsing->takeDocument();
    if (!document && entity->state() == BaseEntity::State::Unloaded) {
        // Confirmed, but there is no parsed copy the confirmation could be about.
        failNamingFile(tr("the metadata service sent no document, and there is no usable copy of it"));
        return;
    }
    if (document)
        entity->mergeParsed(document);
    entity->setState(BaseEntity::State::FromNetwork);
    entity->setLocalFileSha256(entity->expectedSha256());
    emitSucceeded();
}

// Most reasons (a wrong checksum, a refused name) do not say which document they concern.
void BaseEntityLoadTask::failNamingFile(const QString &reason)
{
    emitFailed(reason.contains(m_fileName) ? reason : tr("%1: %2").arg(m_fileName, reason));
}

void BaseEntityLoadTask::endWithoutEntity()
{
    if (!isRunning())
        return;
    m_worker.cancel();
    if (m_job) {
        disconnect(m_job.get(), nullptr, this, nullptr);
        m_job->abort();
    }
    emitFailed(tr("%1: the metadata this load was for no longer exists").arg(m_fileName));
}

} // namespace Meta
