#pragma once

#include "net/MetaEntry.h"
#include "net/NetJob.h"
#include "net/NewsEntry.h"

#include <QList>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

// Fetches the product's Atom news feed through the download cache ("feed.xml" in the cache
// base "feed") and keeps its entries. A failed refresh keeps the entries of the last good one.
// GUI thread only.
class NewsChecker : public QObject {
    Q_OBJECT

public:
    // The manager is not owned. Nothing starts until refreshFeed().
    NewsChecker(QNetworkAccessManager *network, const QString &feedUrl);

    // Does nothing while a refresh is running.
    void refreshFeed();

    QList<NewsEntry::Ptr> entries() const { return m_entries; }
    bool isLoading() const { return bool(m_currentJob); }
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
    QString m_feedUrl;
    QList<NewsEntry::Ptr> m_entries;
    NetJob::Ptr m_currentJob;
    MetaEntry::Ptr m_cacheEntry;
    QString m_lastError;
    QNetworkAccessManager *m_network; // not owned
};
