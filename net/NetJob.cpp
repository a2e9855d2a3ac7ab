#include "net/NetJob.h"

#include "core/AppServices.h"
#include "net/DownloadFile.h"
#include "net/sinks/FileSink.h"

#include <QDebug>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSet>

#include <algorithm>

#include <memory>
#include <utility>

namespace {

constexpr int maxAttempts = 3;

NetJob::RetryPrompt &retryPrompt()
{
    static NetJob::RetryPrompt prompt;
    return prompt;
}

// The network is missing altogether: asking the user to retry would not help.
bool isNetworkMissing(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::HostNotFoundError || error == QNetworkReply::TemporaryNetworkFailureError
           || error == QNetworkReply::NetworkSessionFailedError;
}

// The server refused the request (a missing or wrong key, no rights): the same request gets the
// same answer, however often it is sent.
bool isRefusal(const Net::Request &request)
{
    const int status = request.httpStatus();
    return status == 401 || status == 403;
}

} // namespace

NetJob::NetJob(const QString &name, QNetworkAccessManager *network, int maxConcurrent)
    : ConcurrentTask(name, 6), m_network(network)
{
    if (maxConcurrent < 0 && AppServices::instance())
        maxConcurrent = AppServices::intSetting(QStringLiteral("NumberOfConcurrentDownloads"));
    if (maxConcurrent > 0)
        m_limit = maxConcurrent;
}

// Nobody waits for the answer of a job that is gone.
NetJob::~NetJob()
{
    closePrompt();
}

void NetJob::setRetryPrompt(RetryPrompt prompt)
{
    retryPrompt() = std::move(prompt);
}

bool NetJob::addRequest(Net::Request::Ptr request)
{
    request->setNetwork(m_network);
    request->setSyncLeftToJob(true);
    if (auto *fileSink = dynamic_cast<Net::FileSink *>(request->sink()))
        fileSink->setWriter(m_writer);
    queueSubtask(std::move(request));
    return true;
}

void NetJob::addFileBatch(std::vector<Net::DownloadBatch::File> files, std::shared_ptr<Net::HeaderProxy> proxy)
{
    auto batch = makeShared<Net::DownloadBatch>(objectName(), m_network, m_writer);
    batch->setLimit(m_limit);
    batch->setHeaderProxy(std::move(proxy));
    for (auto &file : files)
        batch->add(std::move(file));
    m_batches.append(batch);
    queueSubtask(std::move(batch));
}

void NetJob::setFallback(const Net::Request::Ptr &request, Net::Request::Ptr replacement)
{
    m_fallbacks.insert(request.get(), std::move(replacement));
}

void NetJob::subTaskFailed(Task::Ptr task, const QString &reason)
{
    const Net::Request::Ptr replacement = m_fallbacks.take(task.get());
    if (replacement && isRunning() && task->runState() != Task::RunState::Aborted) {
        qDebug() << "Trying" << replacement->url().toString() << "after:" << reason;
        // Queued before the failed one is counted, so the job cannot end in between.
        addRequest(replacement);
        ConcurrentTask::subTaskSucceeded(std::move(task));
        return;
    }
    ConcurrentTask::subTaskFailed(std::move(task), reason);
}

QList<Net::Request::Ptr> NetJob::failedRequests() const
{
    QList<Net::Request::Ptr> requests;
    for (const auto &task : m_failed) {
        if (auto request = task.dynamicCast<Net::Request>())
            requests.append(request);
    }
    return requests;
}

QStringList NetJob::failedUrls() const
{
    QStringList urls;
    const auto requests = failedRequests();
    for (const auto &request : requests)
        urls.append(request->url().toString());
    for (const auto &failure : batchFailures())
        urls.append(failure.url);
    return urls;
}

bool NetJob::isAbortable() const
{
    for (const auto &task : m_queue) {
        if (!task->isAbortable())
            return false;
    }
    for (const auto &task : m_running) {
        if (!task->isAbortable())
            return false;
    }
    return true;
}

void NetJob::executeNextSubTask()
{
    // A scheduling step still queued from the last pass must not end the job, or ask a second
    // time, while the user is being asked; the answer resumes or ends it.
    if (m_promptOpen)
        return;
    if (isRunning() && m_queue.isEmpty() && m_running.isEmpty() && !m_failed.isEmpty() && m_attempt < maxAttempts) {
        ++m_attempt;
        requeueFailed();
    }
    ConcurrentTask::executeNextSubTask();
}

// A request whose transfer is over holds no connection: only the transfers count against the
// limit. Those waiting for the disk are bounded too, so bodies do not pile up in memory behind a
// slow one.
bool NetJob::hasFreeSlot() const
{
    if (m_running.size() >= 2 * m_limit || isBatchRunning())
        return false;
    int transfers = 0;
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it) {
        const auto *request = qobject_cast<const Net::Request *>(it.key());
        if (!request || !request->isTransferOver())
            ++transfers;
    }
    return transfers < m_limit;
}

QList<Net::DownloadBatch::Failure> NetJob::batchFailures() const
{
    QList<Net::DownloadBatch::Failure> failures;
    for (const auto &batch : m_batches) {
        if (m_failed.contains(batch.get()))
            failures.append(batch->failures());
    }
    return failures;
}

bool NetJob::isBatchRunning() const
{
    return std::any_of(m_batches.cbegin(), m_batches.cend(),
                       [this](const Net::DownloadBatch::Ptr &batch) { return m_running.contains(batch.get()); });
}

void NetJob::connectSubtask(const Task::Ptr &task)
{
    ConcurrentTask::connectSubtask(task);
    if (auto *request = qobject_cast<Net::Request *>(task.get()))
        connect(request, &Net::Request::transferEnded, this, &NetJob::startNextNow);
}

// Called by a request whose transfer has just ended: the next one goes out now, not after a
// round through the event loop. Its end, should it come inside its start, is scheduled as usual.
void NetJob::startNextNow()
{
    if (!isRunning() || m_promptOpen || m_queue.isEmpty() || !hasFreeSlot())
        return;
    launchSubtask(m_queue.takeFirst(), StartMode::Now);
}

// HTTP 404 is final, and so are a refusal and a reply refused for its size: fetched again, it is
// the same. The attempt counts even when nothing went back into the queue.
void NetJob::requeueFailed()
{
    const QList<Task::Ptr> failed = m_failed.values();
    for (const auto &task : failed) {
        const auto request = task.dynamicCast<Net::Request>();
        if (request && (request->httpStatus() == 404 || isRefusal(*request) || request->refusedItsReply()))
            continue;
        const auto batch = task.dynamicCast<Net::DownloadBatch>();
        if (batch && !batch->hasRetryable())
            continue;
        m_failed.remove(task.get());
        m_done.remove(task.get());
        m_queue.append(task);
    }
}

void NetJob::emitSucceeded()
{
    syncThen([this] { Task::emitSucceeded(); });
}

void NetJob::emitFailed(const QString &reason)
{
    if (mayAskUser()) {
        askUser(reason);
        return;
    }
    // What did arrive is in place; it is made durable before the job ends all the same.
    syncThen([this, reason] { Task::emitFailed(reason); });
}

void NetJob::syncThen(std::function<void()> end)
{
    const QStringList files = unsyncedFolders();
    if (files.isEmpty()) {
        end();
        return;
    }
    setStatus(tr("Writing the downloaded files to disk"));
    m_shownCounts = {-1, -1, -1}; // the counts' text comes back after the sync
    m_syncWorker.post([files] { return Net::DownloadFile::syncAll(files); },
                      [this, end = std::move(end)](const Expected<void> &synced) {
                          if (!isRunning())
                              return; // aborted meanwhile
                          refreshState(); // the status says what the job did again
                          if (!synced)
                              Task::emitFailed(synced.error());
                          else
                              end();
                      });
}

// The folders of the files, each once: a sync covers whole file systems, and folders are far
// fewer to look at than files.
QStringList NetJob::unsyncedFolders() const
{
    QSet<QString> files;
    for (const auto &task : m_done) {
        const auto request = task.dynamicCast<Net::Request>();
        if (request && request->wasSuccessful() && request->sink()) {
            if (const QString file = request->sink()->unsyncedFile(); !file.isEmpty())
                files.insert(QFileInfo(file).absolutePath());
        }
    }
    // A batch that failed has put the rest of its files in place all the same.
    for (const auto &batch : m_batches) {
        for (const QString &folder : batch->unsyncedFolders())
            files.insert(folder);
    }
    return files.values();
}

bool NetJob::mayAskUser() const
{
    if (!AppServices::instance() || !retryPrompt() || !m_askRetry)
        return false;
    if (m_manualRetries >= AppServices::intSetting(QStringLiteral("NumberOfManualRetries")))
        return false;
    // Asking to retry a refusal only asks the user to be refused again; the failure says why.
    for (const auto &request : failedRequests()) {
        if (isRefusal(*request))
            continue;
        if (!request->hasReply() || !isNetworkMissing(request->replyError()))
            return true;
    }
    const auto failures = batchFailures();
    return std::any_of(failures.cbegin(), failures.cend(), [](const Net::DownloadBatch::Failure &failure) {
        return !failure.hadReply || !isNetworkMissing(failure.error);
    });
}

// The job stays running while the question is open; the answer ends or resumes it.
void NetJob::askUser(const QString &reason)
{
    ++m_manualRetries;
    // A failed batch counts as its failed files.
    const auto requests = failedRequests();
    const auto failures = batchFailures();
    NetJobRetryQuestion question{objectName(), m_attempt, doneUnits(), int(requests.size() + failures.size()), {}};
    // The request's own reason names what went wrong after a transfer that itself went well (a
    // checksum, a file that could not be put in place); the reply's text would say "Unknown error".
    for (const auto &request : requests) {
        const QString reason = request->failReason();
        question.failures.append({request->url().toString(), reason.isEmpty() ? request->replyErrorText() : reason});
        if (question.diskWithoutRoom.isEmpty())
            question.diskWithoutRoom = request->diskWithoutRoom();
    }
    for (const auto &failure : failures) {
        question.failures.append({failure.url, failure.reason});
        if (question.diskWithoutRoom.isEmpty())
            question.diskWithoutRoom = failure.diskWithoutRoom;
    }

    m_promptOpen = true;
    auto answered = std::make_shared<bool>(false);
    m_promptAnswered = answered;
    QPointer<NetJob> job(this);
    ClosePrompt close = retryPrompt()(question, [job, answered, reason](bool retry) {
        if (*answered || !job)
            return;
        *answered = true;
        job->answerPrompt(retry, reason);
    });
    // A question answered inside the asking has nothing left to close.
    if (!*answered)
        m_closePrompt = std::move(close);
}

void NetJob::closePrompt()
{
    if (!m_promptOpen)
        return;
    m_promptOpen = false;
    *m_promptAnswered = true;
    m_promptAnswered.reset();
    // Taken first: closing may answer, which must find the question gone.
    if (ClosePrompt close = std::exchange(m_closePrompt, {}))
        close();
}

void NetJob::answerPrompt(bool retry, const QString &reason)
{
    m_promptOpen = false;
    m_promptAnswered.reset();
    m_closePrompt = {};
    if (!isRunning())
        return;
    if (!retry) {
        syncThen([this, reason] { Task::emitFailed(reason); });
        return;
    }
    m_attempt = 0;
    executeNextSubTask();
}

bool NetJob::abort()
{
    // An open retry question goes with the job: nobody waits for its answer.
    closePrompt();
    for (const auto &task : std::as_const(m_queue))
        m_failed.insert(task.get(), task);
    m_queue.clear();

    if (m_running.isEmpty()) {
        // Right after the start nothing runs yet; left running, the job would re-queue the
        // requests just moved aside.
        if (isRunning())
            emitAborted();
        return true;
    }

    const QList<Task::Ptr> running = m_running.values();
    bool allAborted = true;
    for (const auto &task : running)
        allAborted = task->abort() && allAborted;
    // Requests whose start was still pending end here without a signal of their own.
    for (const auto &task : running) {
        if (task->isRunning() || !m_running.contains(task.get()))
            continue;
        disconnect(task.get(), nullptr, this, nullptr);
        m_running.remove(task.get());
        m_stepRecords.remove(task->uuid());
        m_failed.insert(task.get(), task);
    }
    if (!isRunning())
        return allAborted;
    if (allAborted)
        emitAborted();
    else
        Task::emitFailed(tr("Failed to abort all tasks in the NetJob!"));
    return allAborted;
}

// Unlike the plain composite task, one text for any number of requests, and the progress is
// only announced, not kept. The requests' progress asks for this with every chunk; the text and
// the announcement are made anew only when a count changed.
void NetJob::refreshState()
{
    // A batch counts as its files: the ones it is fetching, has in place, and all of them.
    int running = int(m_running.size());
    int total = totalSize();
    for (const auto &batch : m_batches) {
        total += batch->fileCount() - 1;
        if (m_running.contains(batch.get()))
            running += batch->transferCount() - 1;
    }
    const int done = doneUnits();
    const std::tuple<int, int, int> counts{running, done, total};
    if (counts == m_shownCounts)
        return;
    m_shownCounts = counts;
    emit progress(done, total);
    setStatus(tr("Executing %1 task(s) (%2 out of %3 are done)").arg(running).arg(done).arg(total));
}

int NetJob::doneUnits() const
{
    int done = int(m_done.size());
    for (const auto &batch : m_batches)
        done += batch->doneCount() - (m_done.contains(batch.get()) ? 1 : 0);
    return done;
}
