#pragma once

#include "core/Expected.h"
#include "net/cache/MetaEntry.h"
#include "net/NetJob.h"
#include "net/services/NewsEntry.h"
#include "net/SerialWorker.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QNetworkAccessManager;

// Fetches the product's Atom news feed through the download cache ("feed.xml" in the cache
// base "feed") and keeps its entries. A failed refresh keeps the entries of the last good one.
// The feed is outside input: its download stops at maxFeedBytes, and it is read on a worker
// thread, nested at most maxFeedDepth elements deep and up to its first maxFeedEntries entries.
// GUI thread only; destroying the checker waits for a read under way.
class NewsChecker : public QObject {
    Q_OBJECT

public:
    // The manager is not owned. Nothing starts until refreshFeed().
    NewsChecker(QNetworkAccessManager *network, const QString &feedUrl);
    ~NewsChecker() override;

    static constexpr qint64 maxFeedBytes = 4 * 1024 * 1024;
    static constexpr int maxFeedDepth = 64;
    static constexpr int maxFeedEntries = 100;

    // Does nothing while a refresh is running.
    void refreshFeed();

    QList<NewsEntry::Ptr> entries() const { return m_entries; }
    bool isLoading() const { return bool(m_currentJob) || m_reading; }
    // Empty after a success and before the first load.
    QString lastError() const { return m_lastError; }

signals:
    void newsLoaded();
    void newsLoadingFailed(QString errorMsg);

protected slots:
    void rssDownloadFinished();
    void rssDownloadFailed(const QString &reason);
    void succeed();
    void fail(const QString &errorMsg);

private:
    struct Article {
        QString title;
        QString content;
        QString link;
    };
    using Articles = Expected<QList<Article>>;

    // Any thread.
    static Articles readFeedFile(const QString &path);
    static Articles readFeed(const QByteArray &xml);
    void feedRead(const Articles &articles);

    QString m_feedUrl;
    QList<NewsEntry::Ptr> m_entries;
    NetJob::Ptr m_currentJob;
    MetaEntry::Ptr m_cacheEntry;
    QString m_lastError;
    QNetworkAccessManager *m_network; // not owned
    bool m_reading = false;
    // Declared last: destroyed first, it waits for a read before the members it answers to go.
    std::unique_ptr<Net::SerialWorker> m_reader;
};
