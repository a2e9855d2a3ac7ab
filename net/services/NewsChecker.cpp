/*
 * Loads the news feed in two stages: a download into the cache, then a parse of the cached file on
 * a worker. refreshFeed() starts the job, rssDownloadFinished() posts the read, and feedRead()
 * takes the articles over and ends in succeed() or fail(), which each emit one signal.
 * m_currentJob marks the first stage and m_reading the second. The functions run on the worker are
 * static and return plain values, so they touch no member.
 */
#include "net/services/NewsChecker.h"

#include "core/AppServices.h"
#include "net/cache/HttpMetaCache.h"
#include "net/NetLogging.h"
#include "net/WebUrl.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

NewsChecker::NewsChecker(QNetworkAccessManager *network, const QString &feedUrl)
    : m_feedUrl(feedUrl), m_network(network)
{
}

NewsChecker::~NewsChecker() = default;

void NewsChecker::refreshFeed()
{
    // A second run would replace m_cacheEntry and m_currentJob under the first. The ignored call
    // emits no signal of its own.
    if (isLoading()) {
        qCDebug(taskNetLogC) << "Ignored request to reload news. Currently reloading already.";
        return;
    }
    AppServices *services = AppServices::instance();
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    // The failure is emitted before refreshFeed() returns, so a listener must be connected before
    // the call.
    if (!cache) {
        fail(tr("Failed to load news RSS feed:\n%1").arg(tr("There is no download cache to keep it in.")));
        return;
    }
    m_cacheEntry = cache->lookupEntry(QStringLiteral("feed"), QStringLiteral("feed.xml"));

    qCDebug(taskNetLogC) << "Reloading news.";
    NetJob::Ptr job(new NetJob(QStringLiteral("News RSS Feed"), m_network));
    auto request = Net::Request::makeCachedDownload(QUrl(m_feedUrl), m_cacheEntry);
    // A feed is a page of articles: a body past the bound is no feed, and must not fill the cache.
    request->setSizeCap(maxFeedBytes);
    job->addRequest(request);
    job->setAskRetry(false);
    connect(job.get(), &NetJob::succeeded, this, &NewsChecker::rssDownloadFinished);
    connect(job.get(), &NetJob::failed, this, &NewsChecker::rssDownloadFailed);
    // Set before start(): if the job ended inside that call, a later assignment would undo the
    // handler's reset and isLoading() would stay true.
    m_currentJob = job;
    job->start();
}

void NewsChecker::rssDownloadFinished()
{
    qCDebug(taskNetLogC) << "Finished loading RSS feed.";
    m_currentJob.reset();

    const auto path = m_cacheEntry->fullPath();
    // Takes over from the job just released, so isLoading() counts the read as part of the same
    // refresh.
    m_reading = true;
    if (!m_reader)
        m_reader = std::make_unique<Net::SerialWorker>();
    // The worker gets its own copy of the path and never touches the entry. A path that was
    // refused is passed as an empty string, which reads as a feed without articles.
    m_reader->post([path = path.value_or(QString())] { return readFeedFile(path); },
                   [this](const Articles &articles) { feedRead(articles); });
}

NewsChecker::Articles NewsChecker::readFeedFile(const QString &path)
{
    // A cached file that is gone or unreadable counts as an empty feed.
    QFile feed(path);
    if (path.isEmpty() || !feed.open(QIODevice::ReadOnly))
        return QList<Article>();
    // The download stops at the bound; a file grown past it since is refused all the same.
    if (feed.size() > maxFeedBytes)
        return Unexpected(tr("The news feed %1 is larger than %2 bytes.").arg(path).arg(maxFeedBytes));
    // The bound is repeated because the file could still grow after the size check. A file of
    // exactly 4194304 bytes is read whole.
    return readFeed(feed.read(maxFeedBytes));
}

// Walks the document once and tells elements apart by depth. With feed at 1, entry at 2 and title
// at 3, entryDepth is 2 and collectingDepth is 3; the end tag at 3 stores the title and the one at
// 2 completes the article.
NewsChecker::Articles NewsChecker::readFeed(const QByteArray &xml)
{
    static const QString title = QStringLiteral("title");
    static const QString content = QStringLiteral("content");
    static const QString id = QStringLiteral("id");
    static const QString entryName = QStringLiteral("entry");

    QXmlStreamReader reader(xml);
    QList<Article> articles;
    int depth = 0;
    int entryDepth = 0; // 0: outside an entry
    // The first element of each name anywhere below the entry, in document order, gives its field.
    QHash<QString, QString> fields;
    QString collecting; // the field whose text is being read; empty: none
    int collectingDepth = 0;
    QString text;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // With the limit at 64, the first element at level 65 fails the whole feed, including
            // the articles read so far.
            if (++depth > maxFeedDepth) {
                return Unexpected(tr("Error parsing RSS feed XML. %1 at %2:%3.")
                                      .arg(tr("Elements nested deeper than %1 levels").arg(maxFeedDepth))
                                      .arg(reader.lineNumber())
                                      .arg(reader.columnNumber()));
            }
            // The local name, without a namespace prefix, so "atom:entry" counts as "entry" too.
            const QString name = reader.name().toString();
            if (entryDepth == 0 && name == entryName) {
                // The rest of a long feed is never shown: it is not read either.
                if (articles.size() >= maxFeedEntries)
                    return articles;
                entryDepth = depth;
                fields.clear();
            } else if (entryDepth != 0 && collecting.isEmpty() && !fields.contains(name) &&
                       (name == title || name == content || name == id)) {
                collecting = name;
                collectingDepth = depth;
                text.clear();
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Text may arrive in several pieces, and that of nested elements is added as well:
            // <title>Big <b>news</b></title> gives "Big news".
            if (!collecting.isEmpty())
                text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            // The depth still includes the closing element, as it is lowered last. A </b> at 4
            // therefore does not end a title opened at 3.
            if (!collecting.isEmpty() && depth == collectingDepth) {
                fields.insert(collecting, text);
                collecting.clear();
            }
            if (entryDepth != 0 && depth == entryDepth) {
                Article article;
                // The default stands in only for a missing element; an empty title was stored as
                // an empty string and stays empty.
                article.title = fields.value(title, NewsEntry::tr("Untitled"));
                article.content = fields.value(content, NewsEntry::tr("No content."));
                // The link is opened on a click: an id that is no web address (an Atom "urn:",
                // a "file:") leaves the entry without one.
                article.link = WebUrl::fromText(fields.value(id)).toString();
                articles.append(article);
                entryDepth = 0;
            }
            --depth;
            break;
        default:
            break;
        }
    }
    // The loop also ends on a parse error, so a feed cut off midway fails here and its complete
    // articles are dropped.
    if (reader.hasError()) {
        return Unexpected(tr("Error parsing RSS feed XML. %1 at %2:%3.")
                              .arg(reader.errorString())
                              .arg(reader.lineNumber())
                              .arg(reader.columnNumber()));
    }
    return articles;
}

void NewsChecker::feedRead(const Articles &articles)
{
    // Cleared before either signal, so a listener sees isLoading() as false and may start the next
    // refresh.
    m_reading = false;
    if (!articles) {
        fail(articles.error());
        return;
    }
    m_entries.clear();
    for (const Article &article : *articles) {
        // New objects each time: a caller that still holds entries of the previous load keeps them
        // unchanged.
        auto entry = std::make_shared<NewsEntry>();
        entry->title = article.title;
        entry->content = article.content;
        entry->link = article.link;
        qCDebug(taskNetLogC) << "Loaded news entry" << entry->title;
        m_entries.append(entry);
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
    // Emitted last: a listener may call refreshFeed() at once, and a reset after that would drop
    // the new job.
    emit newsLoaded();
}

void NewsChecker::fail(const QString &errorMsg)
{
    m_lastError = errorMsg;
    qCDebug(taskNetLogC) << "Failed to load news:" << errorMsg;
    // After a failed download the job is still held here; after a failed read it is already gone
    // and this does nothing.
    m_currentJob.reset();
    emit newsLoadingFailed(errorMsg);
}
