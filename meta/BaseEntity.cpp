#include "meta/BaseEntity.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "meta/BaseEntityLoadTask.h"
#include "net/HttpMetaCache.h"

#include <QDir>

namespace Meta {

BaseEntity::~BaseEntity() = default;

QUrl BaseEntity::sourceUrl() const
{
    // Read on every call, so a changed override takes effect with the next load.
    QString base = AppServices::stringSetting(QStringLiteral("MetaURLOverride"));
    if (base.isEmpty())
        base = BuildInfo::current().metaUrl;
    return QUrl(base).resolved(QUrl(mirrorFileName()));
}

Expected<QString> BaseEntity::mirrorFilePath() const
{
    if (const auto names = checkMirrorNames(); !names)
        return Unexpected(names.error());
    return FS::confinedPath(mirrorFolder(), mirrorFileName());
}

Task::Ptr BaseEntity::makeLoadTask(NetworkMode mode, bool forceUpdate)
{
    if (m_loadTask && m_loadTask->isRunning())
        return m_loadTask;
    m_loadTask = Task::Ptr(new BaseEntityLoadTask(this, mode, forceUpdate));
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
    const bool valid = !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..")
                       && !part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\'))
                       && !part.contains(QChar(u'\0'));
    if (!valid)
        return Unexpected(tr("\"%1\" cannot name a metadata file").arg(part));
    return {};
}

} // namespace Meta
