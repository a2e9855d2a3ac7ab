/*
 * Limits resource pack queries to game versions up to 1.6, for which the Minecraft version list
 * must be loaded. The constructor starts that load early, and a search that comes too soon waits
 * until the load ends or a timer runs out. The matching versions are then gathered once and shared
 * by all models of this class. If the list is still not ready, the queries go out without a
 * version limit.
 */
#include "ui/resourcedownload/kinds/TexturePackResourceModel.h"

#include "core/AppServices.h"
#include "meta/Index.h"
#include "meta/Version.h"

#include <QDebug>

namespace ResourceDownload {

namespace {

QList<Version> &sharedLegacyVersions()
{
    // One list for the whole process, created at the first call and empty until legacyGameVersions
    // fills it.
    static QList<Version> versions;
    return versions;
}

} // namespace

const QList<Version> &TexturePackResourceModel::legacyVersions()
{
    return sharedLegacyVersions();
}

TexturePackResourceModel::TexturePackResourceModel(ResourceFolderModel *baseModel, ResourceAPI &api,
                                                   const QString &name, const QString &cacheBase)
    : ResourcePackResourceModel(baseModel, api, name, cacheBase)
{
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setTimerType(Qt::PreciseTimer);
    m_waitTimer.setInterval(defaultVersionListWaitMs);
    connect(&m_waitTimer, &QTimer::timeout, this, &TexturePackResourceModel::endWait);
    if (Meta::Index *index = AppServices::metaIndexInUse())
        m_versionList = index->versionList(QStringLiteral("net.minecraft"));
    if (m_versionList && !m_versionList->isReady()) {
        qDebug() << "Loading version list...";
        // The callback is empty because no search is waiting yet.
        m_versionListLoad = m_versionList->loadIfNeeded(this, [] {});
    }
}

void TexturePackResourceModel::search()
{
    // Further searches during the wait are absorbed; a single one follows at its end.
    if (m_waitingForVersions)
        return;
    if (!sharedLegacyVersions().isEmpty() || !m_versionList || m_versionList->isReady()) {
        ResourcePackResourceModel::search();
        return;
    }
    // The list is loaded first, while the interface goes on; the search follows its end.
    m_waitingForVersions = true;
    // The flag and the timer are set before the load is asked for, so endWait finds both in place
    // however soon it is called.
    m_waitTimer.start();
    m_versionListLoad = m_versionList->loadIfNeeded(this, [this] { endWait(); });
}

void TexturePackResourceModel::endWait()
{
    // The timer and the load both end here; the first to arrive searches, and the second finds the
    // flag cleared.
    if (!m_waitingForVersions)
        return;
    m_waitingForVersions = false;
    m_waitTimer.stop();
    ResourcePackResourceModel::search();
}

std::optional<QList<Version>> TexturePackResourceModel::legacyGameVersions() const
{
    if (!m_versionList || !m_versionList->isReady()) {
        qCritical() << "The version list could not be loaded. Falling back to showing all entries.";
        return std::nullopt;
    }
    QList<Version> &legacy = sharedLegacyVersions();
    // Filled only while empty, so later calls reuse the result.
    if (legacy.isEmpty()) {
        const Version last(QStringLiteral("1.6"));
        for (const auto &version : m_versionList->versions()) {
            const Version candidate(version->versionId());
            // The limit is inclusive: 1.5.2 and 1.6 are kept, 1.7.10 is not.
            if (candidate <= last)
                legacy.append(candidate);
        }
    }
    return legacy;
}

ResourceAPI::SearchArgs TexturePackResourceModel::createSearchArguments()
{
    ResourceAPI::SearchArgs args = baseSearchArguments(ModPlatform::ResourceType::ResourcePack);
    args.versions = legacyGameVersions();
    return args;
}

ResourceAPI::VersionSearchArgs TexturePackResourceModel::createVersionsArguments(const QModelIndex &index)
{
    // Asks for the TexturePack type, whereas the search above asks for ResourcePack.
    ResourceAPI::VersionSearchArgs args =
        baseVersionsArguments(index, ModPlatform::ResourceType::TexturePack);
    args.gameVersions = legacyGameVersions();
    return args;
}

} // namespace ResourceDownload
