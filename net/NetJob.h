#pragma once

#include "core/tasks/ConcurrentTask.h"
#include "net/DownloadBatch.h"
#include "net/sinks/FileWriter.h"
#include "net/Request.h"
#include "net/SerialWorker.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <tuple>

class QNetworkAccessManager;

// What the user is asked about when a job has failed.
struct NetJobRetryQuestion {
    QString jobName;
    int attempts = 0;
    int done = 0;
    int failed = 0;
    QList<QPair<QString, QString>> failures; // URL text, error text; one per failed request
    // A disk that had no room for a file of the job (its root, and device when known); empty
    // when no request failed for want of room.
    QString diskWithoutRoom;
};

// A named set of requests sent through one network access manager, at most N at once. When
// every request has run and some failed, the failed ones run again by themselves (three
// attempts in all; HTTP 404 is final); when the job still fails the user may be asked whether
// to try again. Lives on the GUI thread. A request whose transfer is over gives its place to the
// next one at once, while its file is put in place by the job's one file writer (at most N such
// wait at a time). Its requests put their files in place without a sync each; before the job
// reports its end it makes them all durable with one sync of each file system, on a worker.
class NetJob : public ConcurrentTask {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<NetJob>;
    // Closes an open question without an answer; may be empty.
    using ClosePrompt = std::function<void()>;
    // Asks the user without blocking and calls `answer` once, later: true to retry. It returns
    // how to close the question unanswered, for a job that is aborted or goes while it is open.
    // The UI installs it; without one nobody is asked.
    using RetryPrompt =
        std::function<ClosePrompt(const NetJobRetryQuestion &question, std::function<void(bool)> answer)>;

    // A negative maximum lets the "NumberOfConcurrentDownloads" setting decide; 0 keeps 6.
    NetJob(const QString &name, QNetworkAccessManager *network, int maxConcurrent = -1);
    ~NetJob() override;

    bool addRequest(Net::Request::Ptr request);
    // Many small files as one batch (DownloadBatch), for a job of thousands: while it runs, its
    // transfers take the job's places and nothing else of the job starts. Its files count one by
    // one in the job's progress, its failures in the failed URLs and the retry question, and a
    // retry runs it again for the files that failed.
    void addFileBatch(std::vector<Net::DownloadBatch::File> files, std::shared_ptr<Net::HeaderProxy> proxy = {});
    // A second address for a request added to this job: when the request fails, the replacement
    // is added in its place, once, and the failed request counts as done. The replacement has
    // no fallback of its own unless one is set for it.
    void setFallback(const Net::Request::Ptr &request, Net::Request::Ptr replacement);
    void setAskRetry(bool askRetry) { m_askRetry = askRetry; }

    QList<Net::Request::Ptr> failedRequests() const;
    QStringList failedUrls() const;
    int attempt() const { return m_attempt; }
    int manualRetries() const { return m_manualRetries; }
    int limit() const { return m_limit; }

    bool isAbortable() const override;

    static void setRetryPrompt(RetryPrompt prompt);

public slots:
    bool abort() override;

protected slots:
    void emitSucceeded() override;
    void emitFailed(const QString &reason) override;
    void executeNextSubTask() override;

protected:
    void refreshState() override;
    bool hasFreeSlot() const override;
    void connectSubtask(const Task::Ptr &task) override;
    void subTaskFailed(Task::Ptr task, const QString &reason) override;

private:
    void requeueFailed();
    bool mayAskUser() const;
    void askUser(const QString &reason);
    void answerPrompt(bool retry, const QString &reason);
    // Closes the open question, whose answer then counts for nothing.
    void closePrompt();
    // Runs `end` once the files of the requests that succeeded are durable; at once when there
    // are none. A failed sync fails the job instead.
    void syncThen(std::function<void()> end);
    QStringList unsyncedFolders() const;
    void startNextNow();
    bool isBatchRunning() const;
    // The failed files of the batches that failed.
    QList<Net::DownloadBatch::Failure> batchFailures() const;
    // Requests done, and files of batches in place.
    int doneUnits() const;

    QPointer<QNetworkAccessManager> m_network; // not owned
    int m_attempt = 1;
    bool m_askRetry = true;
    int m_manualRetries = 0;
    bool m_promptOpen = false;
    std::shared_ptr<bool> m_promptAnswered; // of the open question
    ClosePrompt m_closePrompt;
    Net::SerialWorker m_syncWorker;
    QHash<const Task *, Net::Request::Ptr> m_fallbacks;
    QList<Net::DownloadBatch::Ptr> m_batches; // each also a subtask
    std::shared_ptr<Net::FileWriter> m_writer = std::make_shared<Net::FileWriter>();
    // What the status text was last made from: running, done, total.
    std::tuple<int, int, int> m_shownCounts{-1, -1, -1};
};
