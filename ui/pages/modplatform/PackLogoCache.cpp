/*
 * Serves pack logos from memory and downloads the ones it lacks into the metadata cache's folder.
 * A plain name is the key throughout: it is in the loading set while its job runs, then moves to
 * the logos or to the failed set. A request for a name in either set is dropped, so views may ask
 * for an icon on every repaint. Success is announced by logoLoaded; a failure is only logged, and
 * the placeholder stays.
 */
#include "ui/pages/modplatform/PackLogoCache.h"

#include "core/AppServices.h"
#include "minecraft/modindex/ModIndex.h"
#include "net/cache/HttpMetaCache.h"
#include "net/cache/MetaEntry.h"
#include "net/Request.h"
#include "net/WebUrl.h"

#include <QDebug>

PackLogoCache::PackLogoCache(const QString &cacheBase, const QString &platform, QObject *parent)
    : QObject(parent), m_cacheBase(cacheBase), m_platform(platform)
{
}

PackLogoCache::~PackLogoCache()
{
    // The jobs are moved to a local copy and disconnected before the abort, so that no handler
    // runs on a half-destroyed cache or changes the table being walked.
    const auto jobs = m_jobs;
    m_jobs.clear();
    for (const NetJob::Ptr &job : jobs) {
        disconnect(job.get(), nullptr, this, nullptr);
        if (job->isRunning())
            job->abort();
    }
}

QString PackLogoCache::plainName(const QString &logoName)
{
    return ModPlatform::plainFileName(logoName).value_or(QString());
}

QString PackLogoCache::iconKey(const QString &prefix, const QString &logoName)
{
    const QString plain = plainName(logoName);
    return plain.isEmpty() ? QString() : prefix + plain;
}

QIcon PackLogoCache::icon(const QString &logoName, const QString &logoUrl)
{
    const QString plain = plainName(logoName);
    // An empty plain name is never found here, as requestLogo refuses it, so such a pack keeps the
    // placeholder.
    if (const auto found = m_logos.constFind(plain); found != m_logos.constEnd())
        return *found;
    requestLogo(logoName, logoUrl);
    return QIcon::fromTheme(m_placeholder);
}

void PackLogoCache::getLogo(const QString &logoName, const QString &logoUrl,
                            const std::function<void(const QString &)> &callback)
{
    const QString plain = plainName(logoName);
    if (!plain.isEmpty() && m_logos.contains(plain)) {
        const QString file = cachedFile(plain);
        if (!file.isEmpty())
            callback(file);
        return;
    }
    requestLogo(logoName, logoUrl);
}

QString PackLogoCache::cachedFile(const QString &plain) const
{
    AppServices *services = AppServices::instance();
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    if (!cache)
        return {};
    // Must be the same base and path as in requestLogo, or a downloaded logo would not be found.
    const auto entry = cache->lookupEntry(m_cacheBase, QStringLiteral("logos/") + plain);
    return entry ? entry->fullPath().value_or(QString()) : QString();
}

void PackLogoCache::requestLogo(const QString &logoName, const QString &logoUrl)
{
    const QString plain = plainName(logoName);
    if (plain.isEmpty() || m_loading.contains(plain) || m_failed.contains(plain) || logoUrl.isEmpty())
        return;
    const QUrl url(logoUrl);
    AppServices *services = AppServices::instance();
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    // Marked as failed even when only a service is absent, so the logo is not tried again while
    // this cache lives.
    if (!WebUrl::isWeb(url) || !cache || !services->network()) {
        m_failed.insert(plain);
        return;
    }
    const auto entry = cache->lookupEntry(m_cacheBase, QStringLiteral("logos/") + plain);
    const QString file = entry ? entry->fullPath().value_or(QString()) : QString();
    if (file.isEmpty()) {
        m_failed.insert(plain);
        return;
    }
    NetJob::Ptr job(new NetJob(QStringLiteral("%1 Icon Download %2").arg(m_platform, plain), services->network()));
    job->setAskRetry(false);
    job->addRequest(Net::Request::makeCachedDownload(url, entry, Net::Request::ApiHeaders));
    // The signal carries the logo name as the caller gave it, not the plain one, because the rows
    // model compares it with the packs' own logo names.
    connect(job.get(), &Task::succeeded, this, [this, plain, logoName, file] {
        m_loading.remove(plain);
        m_logos.insert(plain, QIcon(file));
        emit logoLoaded(logoName);
    });
    connect(job.get(), &Task::failed, this, [this, plain](const QString &reason) {
        qDebug().noquote() << m_platform << "logo" << plain << "failed:" << reason;
        m_loading.remove(plain);
        m_failed.insert(plain);
    });
    connect(job.get(), &Task::aborted, this, [this, plain] {
        m_loading.remove(plain);
        m_failed.insert(plain);
    });
    // The handler captures the raw pointer, which is also the key; a shared pointer held in the
    // job's own connection would keep the job alive.
    connect(job.get(), &Task::finished, this, [this, running = job.get()] { m_jobs.remove(running); });
    // Entered in both tables before the start, so that a job ending at once finds its entries
    // there to remove.
    m_jobs.insert(job.get(), job);
    m_loading.insert(plain);
    job->start();
}
