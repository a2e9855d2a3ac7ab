#include "meta/BaseEntity.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/text/Hex.h"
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
    if (!m_rare)
        return;
    m_rare->lifetime.reset();
    if (m_rare->loadTask)
        m_rare->loadTask->entityDestroyed();
}

BaseEntity::Rare &BaseEntity::rare() const
{
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

std::weak_ptr<const void> BaseEntity::lifetime() const
{
    Rare &rare = this->rare();
    if (!rare.lifetime)
        rare.lifetime = std::make_shared<int>(0);
    return rare.lifetime;
}

QString BaseEntity::expectedSha256() const
{
    switch (m_sha256Form) {
    case ChecksumForm::None:
        return {};
    case ChecksumForm::Digest:
        return Hex::lowerText(m_sha256);
    case ChecksumForm::Text:
        return m_rare->sha256Text;
    }
    return {};
}

void BaseEntity::setExpectedSha256(QStringView sha256)
{
    if (sha256.isEmpty())
        m_sha256Form = ChecksumForm::None;
    else if (Hex::readLower(sha256, m_sha256))
        m_sha256Form = ChecksumForm::Digest;
    else {
        rare().sha256Text = sha256.toString();
        m_sha256Form = ChecksumForm::Text;
    }
}

void BaseEntity::setExpectedSha256(std::string_view utf8)
{
    // The digits, as nearly every document writes them, are read without a text made of them.
    if (!utf8.empty() && Hex::readLower(utf8, m_sha256))
        m_sha256Form = ChecksumForm::Digest;
    else
        setExpectedSha256(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

void BaseEntity::takeExpectedSha256(const BaseEntity &other)
{
    switch (other.m_sha256Form) {
    case ChecksumForm::None:
        return;
    case ChecksumForm::Digest:
        m_sha256 = other.m_sha256;
        break;
    case ChecksumForm::Text:
        rare().sha256Text = other.m_rare->sha256Text;
        break;
    }
    m_sha256Form = other.m_sha256Form;
}

QString BaseEntity::localFileSha256() const
{
    return m_rare ? m_rare->fileSha256 : QString();
}

void BaseEntity::setLocalFileSha256(const QString &sha256)
{
    rare().fileSha256 = sha256;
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
    auto &loadTask = rare().loadTask;
    if (loadTask && (loadTask->isRunning() || loadTask->runState() == Task::RunState::Idle))
        return loadTask;
    loadTask = makeShared<BaseEntityLoadTask>(this, mode, forceUpdate);
    return loadTask;
}

Task::Ptr BaseEntity::currentLoadTask() const
{
    return m_rare ? m_rare->loadTask : nullptr;
}

bool BaseEntity::loadedAndCurrent() const
{
    // Without a checksum from the parent only a download of this run proves the copy current.
    if (!hasExpectedSha256())
        return m_state == State::FromNetwork;
    return m_state != State::Unloaded && expectedSha256() == localFileSha256();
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
