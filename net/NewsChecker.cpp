/*
 * Refreshes the news list by downloading the feed into the cache and parsing the cached file. The
 * running job doubles as the loading flag, and the cache entry chosen at the start tells the
 * finish handler which file to read. Each refresh that starts ends in succeed() or fail(), which
 * set the last error, drop the job and then signal.
 */
#include "net/NewsChecker.h"

#include "core/AppServices.h"
#include "net/HttpMetaCache.h"
#include "net/NetLogging.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QFile>

NewsChecker::NewsChecker(QNetworkAccessManager *network, const QString &feedUrl)
    : m_feedUrl(feedUrl), m_network(network)
{
}

void NewsChecker::refreshFeed()
{
    if (isLoading()) {
        qCDebug(taskNetLogC) << "Ignored request to reload news. Currently reloading already.";
        return;
    }
    AppServices *services = AppServices::instance();
    // Without a cache the failure is signalled before this call returns, and no job is made.
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    if (!cache) {
        fail(tr("Failed to load news RSS feed:\n%1").arg(tr("There is no download cache to keep it in.")));
        return;
    }
    m_cacheEntry = cache->lookupEntry(QStringLiteral("feed"), QStringLiteral("feed.xml"));

    qCDebug(taskNetLogC) << "Reloading news.";
    NetJob::Ptr job(new NetJob(QStringLiteral("News RSS Feed"), m_network));
    job->addRequest(Net::Request::makeCachedDownload(QUrl(m_feedUrl), m_cacheEntry));
    // A failure goes to lastError() and newsLoadingFailed() without a question to the user.
    job->setAskRetry(false);
    connect(job.get(), &NetJob::succeeded, this, &NewsChecker::rssDownloadFinished);
    connect(job.get(), &NetJob::failed, this, &NewsChecker::rssDownloadFailed);
    // Stored before start(), so a handler that runs during start() clears this job and no finished
    // one stays behind to block later refreshes.
    m_currentJob = job;
    job->start();
}

void NewsChecker::rssDownloadFinished()
{
    qCDebug(taskNetLogC) << "Finished loading RSS feed.";
    m_currentJob.reset();

    // A cached file that is gone or unreadable counts as an empty feed.
    QDomDocument document;
    const auto path = m_cacheEntry->fullPath();
    QFile feed(path.value_or(QString()));
    if (path && feed.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QString errorMsg;
        int errorLine = 0;
        int errorColumn = 0;
        if (!document.setContent(feed.readAll(), &errorMsg, &errorLine, &errorColumn)) {
            fail(
                tr("Error parsing RSS feed XML. %1 at %2:%3.").arg(errorMsg).arg(errorLine).arg(errorColumn));
            return;
        }
    }

    // Matches at any depth, in document order; an empty document gives no items, so the list ends
    // up empty and the refresh still succeeds.
    const QDomNodeList items = document.elementsByTagName(QStringLiteral("entry"));
    m_entries.clear();
    for (int i = 0; i < items.length(); ++i) {
        auto entry = std::make_shared<NewsEntry>();
        QString errorMsg = tr("An unknown error occurred.");
        if (NewsEntry::readAtomEntry(items.item(i).toElement(), entry.get(), &errorMsg)) {
            qCDebug(taskNetLogC) << "Loaded news entry" << entry->title;
            m_entries.append(entry);
        } else {
            qCWarning(taskNetLogC) << "Failed to load news entry at index" << i << ":" << errorMsg;
        }
    }
    succeed();
}

void NewsChecker::rssDownloadFailed(const QString &reason)
{
    fail(tr("Failed to load news RSS feed:\n%1").arg(reason));
}

void NewsChecker::succeed()
{
    m_lastError.clear();
    qCDebug(taskNetLogC) << "News loading succeeded.";
    m_currentJob.reset();
    emit newsLoaded();
}

void NewsChecker::fail(const QString &errorMsg)
{
    m_lastError = errorMsg;
    qCDebug(taskNetLogC) << "Failed to load news:" << errorMsg;
    // Dropped before the signal, so a listener may call refreshFeed() at once.
    m_currentJob.reset();
    emit newsLoadingFailed(errorMsg);
}
