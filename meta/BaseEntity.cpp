#include "meta/BaseEntity.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "meta/BaseEntityLoadTask.h"
#include "net/cache/HttpMetaCache.h"

#include <QDir>
#include <QObject>
#include <QThread>

namespace Meta {

namespace {

// A name that cannot be one path segment whatever its encoding: an empty one would start an
// absolute path, and dots alone stay dot segments (their encoding is undone) that climb.
bool isSegment(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

BaseEntity::BaseEntity() = default;

BaseEntity::~BaseEntity()
{
    m_lifetime.reset();
    if (m_loadTask)
        m_loadTask->entityDestroyed();
}

std::weak_ptr<const void> BaseEntity::lifetime() const
{
    if (!m_lifetime)
        m_lifetime = std::make_shared<int>(0);
    return m_lifetime;
}

QString BaseEntity::mirrorFileName() const
{
    return mirrorPathParts().join(QLatin1Char('/'));
}

QUrl BaseEntity::sourceUrl() const
{
    // Read on every call, so a changed override takes effect with the next load.
    QString base = AppServices::stringSetting(QStringLiteral("MetaURLOverride"));
    if (base.isEmpty())
        base = BuildInfo::current().metaUrl;
    // Every character outside the unreserved set is encoded, ':' and '/' among them.
    QStringList segments;
    for (const QString &part : mirrorPathParts()) {
        if (!isSegment(part))
            return {};
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(part)));
    }
    return QUrl(base).resolved(QUrl(segments.join(QLatin1Char('/')), QUrl::StrictMode));
}

Expected<void> BaseEntity::loadFromJson(const QJsonObject &object)
{
    auto parsed = documentParser()(object, QThread::currentThread());
    if (!parsed)
        return Unexpected(parsed.error());
    mergeParsed(*parsed);
    return {};
}

Expected<QString> BaseEntity::mirrorFilePath() const
{
    if (const auto names = checkMirrorNames(); !names)
        return Unexpected(names.error());
    // Where the download cache puts the document: a name with a character that file names
    // cannot hold is found where the last download left it.
    return FS::confinedPath(mirrorFolder(), HttpMetaCache::storedPath(mirrorFileName()));
}

Task::Ptr BaseEntity::makeLoadTask(NetworkMode mode, bool forceUpdate)
{
    // A load made but not started yet is as good as a running one: two views that ask together
    // (the pages of a new dialog) must not fetch the same document twice.
    if (m_loadTask && (m_loadTask->isRunning() || m_loadTask->runState() == Task::RunState::Idle))
        return m_loadTask;
    m_loadTask = makeShared<BaseEntityLoadTask>(this, mode, forceUpdate);
    return m_loadTask;
}

Task::Ptr BaseEntity::currentLoadTask() const
{
    return m_loadTask;
}

bool BaseEntity::loadedAndCurrent() const
{
    // Without a checksum from the parent only a download of this run proves the copy current.
    if (m_sha256.isEmpty())
        return m_state == State::FromNetwork;
    return m_state != State::Unloaded && m_sha256 == m_fileSha256;
}

QString BaseEntity::mirrorFolder()
{
    if (AppServices *services = AppServices::instance(); services && services->metacache()) {
        const QString folder = services->metacache()->baseFolder(QStringLiteral("meta"));
        if (!folder.isEmpty())
            return folder;
    }
    return QDir::current().absoluteFilePath(QStringLiteral("meta"));
}

Expected<void> BaseEntity::checkNamePart(const QString &part)
{
    if (!FS::isPlainFileName(part))
        return Unexpected(tr("\"%1\" cannot name a metadata file").arg(part));
    return {};
}

void BaseEntity::startThenContinue(const Task::Ptr &task, QObject *context, std::function<void()> done)
{
    // Queued: the caller's code never runs inside its own call, even for a task that ends
    // inside its start.
    QObject::connect(task.get(), &Task::finished, context, std::move(done),
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // A load asked for while the same one runs joins it.
    if (!task->isRunning())
        task->start();
    Task::holdUntilFinished(task);
}

} // namespace Meta
