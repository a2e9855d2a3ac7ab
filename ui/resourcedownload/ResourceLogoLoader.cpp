/*
 * Supplies logos to a list that asks for them while painting, without making it wait. icon()
 * answers from the pixmap cache or starts a download; downloaded() fills that cache and emits
 * logoLoaded(), upon which the row can ask again and find the picture.
 */
#include "ui/resourcedownload/ResourceLogoLoader.h"

#include "core/AppServices.h"
#include "net/Request.h"
#include "net/WebUrl.h"
#include "net/cache/HttpMetaCache.h"
#include "net/cache/MetaEntry.h"

#include <QCryptographicHash>
#include <QPixmap>
#include <QPixmapCache>
#include <QSize>

namespace ResourceDownload {

ResourceLogoLoader::ResourceLogoLoader(QObject *parent) : QObject(parent) {}

ResourceLogoLoader::~ResourceLogoLoader()
{
    // Disconnected before the abort: the handler for an aborted job removes it from m_running,
    // which must not change while this loop walks over it.
    for (const NetJob::Ptr &job : std::as_const(m_running)) {
        disconnect(job.get(), nullptr, this, nullptr);
        job->abort();
    }
}

std::optional<QIcon> ResourceLogoLoader::icon(const QString &cacheBase, const QPersistentModelIndex &row,
                                              const QUrl &url)
{
    QPixmap cached;
    if (QPixmapCache::find(url.toString(), &cached))
        return QIcon(cached);
    if (m_running.contains(url) || m_failed.contains(url))
        return std::nullopt;

    AppServices *services = AppServices::instance();
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    // Logos come from the platforms' replies: only a web address of their hosts is fetched.
    if (url.isEmpty() || !WebUrl::isHttpsOrLoopback(url) || !cache || !services->network()) {
        m_failed.insert(url);
        return std::nullopt;
    }
    const QString key =
        QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex());
    const MetaEntry::Ptr entry = cache->lookupEntry(cacheBase, QStringLiteral("logos/") + key);
    const QString file = entry ? entry->fullPath().value_or(QString()) : QString();
    // Without a file path there is nowhere to read the picture from later, so the address counts
    // as failed.
    if (file.isEmpty()) {
        m_failed.insert(url);
        return std::nullopt;
    }
    NetJob::Ptr job(new NetJob(QStringLiteral("IconJob"), services->network()));
    job->setAskRetry(false);
    job->addRequest(Net::Request::makeCachedDownload(url, entry, Net::Request::ApiHeaders));
    connect(job.get(), &Task::succeeded, this, [this, row, url, file] { downloaded(row, url, file); });
    auto failed = [this, url] {
        m_running.remove(url);
        m_failed.insert(url);
    };
    connect(job.get(), &Task::failed, this, failed);
    connect(job.get(), &Task::aborted, this, failed);
    // Recorded before the start, as a job that ends at once removes itself from m_running;
    // recorded afterwards, it would stay there as running.
    m_running.insert(url, job);
    job->start();
    return std::nullopt;
}

void ResourceLogoLoader::downloaded(const QPersistentModelIndex &row, const QUrl &url, const QString &file)
{
    m_running.remove(url);
    const QIcon icon(file);
    // actualSize() gives at most 64 by 64, so a smaller logo is not enlarged. A file that is not a
    // readable picture gives a null pixmap and counts as failed.
    const QPixmap pixmap = icon.pixmap(icon.actualSize(QSize(64, 64)));
    if (pixmap.isNull()) {
        m_failed.insert(url);
        return;
    }
    QPixmapCache::insert(url.toString(), pixmap);
    emit logoLoaded(row);
}

} // namespace ResourceDownload
