#include "net/DownloadBatch.h"

#include "core/AppServices.h"
#include "net/ChecksumValidator.h"
#include "net/NetLogging.h"
#include "net/Request.h"
#include "net/WebUrl.h"
#include "net/sinks/FileSink.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <algorithm>
#include <span>

namespace Net {

namespace {

bool isFileStatus(int status)
{
    return status >= 200 && status <= 299;
}

// A failure of a transfer that got an answer.
DownloadBatch::Failure answered(const QUrl &url, int status)
{
    DownloadBatch::Failure failure;
    failure.url = url.toString();
    failure.status = status;
    failure.hadReply = true;
    return failure;
}

QString folderHolding(const QString &file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : file.left(slash);
}

} // namespace

DownloadBatch::DownloadBatch(const QString &name, QNetworkAccessManager *network, std::shared_ptr<FileWriter> writer)
    : m_network(network), m_writer(writer ? std::move(writer) : std::make_shared<FileWriter>())
{
    setObjectName(name);
}

DownloadBatch::~DownloadBatch()
{
    stopWork();
}

// Queued file work skips itself; what runs removes its temporary file when it fails.
void DownloadBatch::stopWork()
{
    m_run->cancelled = true;
    for (Body &body : std::exchange(m_bodies, {})) {
        m_writer->workedOff(body.size);
        if (body.stream) {
            body.stream->cancelled = true;
            m_writer->worker().post([stream = std::move(body.stream)] { stream->file.discard(); });
        }
    }
    for (const auto &transfer : std::exchange(m_transfers, {})) {
        if (QNetworkReply *reply = transfer->reply) {
            disconnect(reply, nullptr, this, nullptr);
            reply->abort();
            reply->deleteLater();
        }
        dropStream(*transfer);
    }
}

void DownloadBatch::add(File file)
{
    m_files.push_back({std::move(file), State::Pending, {}, false});
}

QList<DownloadBatch::Failure> DownloadBatch::failures() const
{
    QList<Failure> failures;
    for (const Entry &entry : m_files) {
        if (entry.state == State::Failed)
            failures.append(entry.failure);
    }
    return failures;
}

bool DownloadBatch::hasRetryable() const
{
    return std::any_of(m_files.cbegin(), m_files.cend(),
                       [](const Entry &entry) { return entry.state == State::Failed && !entry.failure.final; });
}

// A run fetches every file not yet in place, except those that failed for good.
void DownloadBatch::executeTask()
{
    m_run = std::make_shared<Run>();
    m_collecting = false;
    m_pending.clear();
    for (int index = int(m_files.size()) - 1; index >= 0; --index) {
        Entry &entry = m_files[size_t(index)];
        if (entry.state == State::Done)
            continue;
        if (entry.state == State::Failed && entry.failure.final)
            continue;
        entry.state = State::Pending;
        entry.failure = {};
        m_pending.push_back(index);
    }
    if (!m_network && AppServices::instance())
        m_network = AppServices::instance()->network();
    setStatus(tr("Downloading %n file(s)", "", fileCount() - m_doneCount));
    setProgress(m_doneCount, fileCount());
    startTransfers();
    finishWhenIdle();
}

// Bodies waiting for the writer are bounded too, so they do not pile up behind a slow disk.
void DownloadBatch::startTransfers()
{
    while (isRunning() && !m_waitingForWriter && !m_pending.empty() && int(m_transfers.size()) < m_limit) {
        const int index = m_pending.back();
        m_pending.pop_back();
        Entry &entry = m_files[size_t(index)];
        // Addresses come from documents and replies: nothing but the web is fetched.
        if (!m_network || !WebUrl::isWeb(entry.file.url)) {
            Failure failure;
            failure.url = entry.file.url.toString();
            failure.final = !m_network.isNull();
            failure.reason = m_network ? tr("Refusing to download %1: not a web address").arg(failure.url)
                                       : tr("No network access for %1").arg(failure.url);
            fail(index, std::move(failure));
            continue;
        }
        entry.state = State::Running;
        auto transfer = std::make_shared<Transfer>();
        transfer->entry = index;
        transfer->url = entry.file.url;
        m_transfers.push_back(transfer);
        send(transfer);
    }
}

void DownloadBatch::send(const std::shared_ptr<Transfer> &transfer)
{
    const File &file = m_files[size_t(transfer->entry)].file;
    QNetworkRequest request(transfer->url);
    const HeaderProxy *proxy = m_headerProxy.get();
    Request::prepareTransfer(request, file.url, proxy ? std::span(&proxy, 1) : std::span<const HeaderProxy *const>());

    QNetworkReply *reply = m_network->get(request);
    // A small file waits whole in the network layer's buffer and is read once, when its reply has
    // finished: each read before that is a hop to the network thread and back. Other bodies are
    // taken in parts of the read buffer's size. A file is small when its declared size is, or,
    // with none declared, when the server says it is. A body past its size is read as soon as it
    // is; the buffer holds at least what is read at once, so the network layer never stops to
    // wait for a read that is not coming.
    const qint64 limit = limitOf(file);
    const bool whole = file.size >= 0 && limit < wholeBodyBuffer;
    const qint64 buffer = 2 * std::max(whole ? limit + 1 : 0, Request::readBufferSize);
    reply->setReadBufferSize(buffer);
    transfer->reply = reply;
    transfer->parts.clear();
    transfer->received = 0;
    transfer->readAt = whole ? limit + 1 : 0;
    connect(reply, &QNetworkReply::readyRead, this, [this, transfer = transfer.get(), buffer] {
        QNetworkReply *reply = transfer->reply;
        if (!reply || transfer->waiting)
            return;
        if (transfer->readAt == 0) {
            const qint64 told = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            transfer->readAt = told > 0 && told < buffer ? told + 1 : Request::readBufferSize;
        }
        if (reply->bytesAvailable() >= transfer->readAt)
            readBody(*transfer);
    });
    connect(reply, &QNetworkReply::finished, this, [this, transfer] { replyFinished(transfer); });
}

qint64 DownloadBatch::limitOf(const File &file)
{
    return file.size >= 0 ? file.size : undeclaredSizeCap;
}

QList<std::shared_ptr<Validator>> DownloadBatch::checksOf(const File &file)
{
    QList<std::shared_ptr<Validator>> checks;
    if (!file.checksum.isEmpty())
        checks.append(std::make_shared<ChecksumValidator>(file.algorithm, file.checksum));
    return checks;
}

// False, with the transfer stopped and the file failed for good, when the body ran past its limit.
bool DownloadBatch::readBody(Transfer &transfer)
{
    const QByteArray chunk = transfer.reply->readAll();
    if (chunk.isEmpty())
        return true;
    transfer.received += chunk.size();
    const int status = transfer.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const Entry &entry = m_files[size_t(transfer.entry)];
    const bool fileBody = isFileStatus(status);
    if (transfer.received <= (fileBody ? limitOf(entry.file) : Request::nonFileBodyRoom)) {
        if (!fileBody)
            return true;
        if (transfer.stream) {
            streamPart(transfer, chunk);
            return true;
        }
        transfer.parts.append(chunk);
        return transfer.received <= streamedFrom || startStream(transfer);
    }
    Failure failure = answered(transfer.url, status);
    failure.final = true;
    failure.reason = fileBody && entry.file.size >= 0
                         ? tr("Stopped the download of %1 at %2 bytes: the file is %3 bytes long")
                               .arg(failure.url)
                               .arg(transfer.received)
                               .arg(entry.file.size)
                         : tr("Stopped the download of %1 at %2 bytes: more than a reply of its kind may hold")
                               .arg(failure.url)
                               .arg(transfer.received);
    stopTransfer(transfer, std::move(failure));
    return false;
}

void DownloadBatch::stopTransfer(Transfer &transfer, Failure failure)
{
    QNetworkReply *reply = transfer.reply;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
    endInFailure(transfer, std::move(failure));
}

// The parts kept so far go first; the temporary file is made and the checks begun on the writer.
bool DownloadBatch::startStream(Transfer &transfer)
{
    Entry &entry = m_files[size_t(transfer.entry)];
    const QString path = entry.file.path;
    if (!m_writer->makeParentFolder(path)) {
        Failure failure = answered(transfer.url, transfer.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        failure.reason = tr("Could not create the folder of %1").arg(path);
        stopTransfer(transfer, std::move(failure));
        return false;
    }
    const bool ownPlace = !entry.tried && m_writer->ownsPlaceOf(path);
    entry.tried = true;
    transfer.stream = std::make_shared<FileSink::Transfer>(path);
    transfer.stream->expectedTotal = std::max<qint64>(entry.file.size, 0);
    transfer.checks = checksOf(entry.file);
    m_writer->worker().post([stream = transfer.stream, checks = transfer.checks, ownPlace] {
        FileSink::beginBody(*stream, ownPlace, checks);
    });
    for (const QByteArray &part : std::exchange(transfer.parts, {}))
        streamPart(transfer, part);
    return true;
}

// Past the writer's bound the transfer reads no more until the writer has caught up: a slow disk
// holds back the network, not memory.
void DownloadBatch::streamPart(Transfer &transfer, const QByteArray &part)
{
    if (m_writer->handOver(part.size()) && !transfer.waiting) {
        transfer.waiting = true;
        m_writer->wakeAfterCatchUp(
            [this, alive = std::weak_ptr<bool>(m_alive), weak = std::weak_ptr<Transfer>(transfer.shared_from_this())] {
                const auto woken = weak.lock();
                if (alive.expired() || !woken || !woken->waiting)
                    return;
                woken->waiting = false;
                // A finished reply is read by its finish.
                if (woken->reply && !woken->reply->isFinished() && woken->reply->bytesAvailable() > 0)
                    readBody(*woken);
            });
    }
    m_writer->worker().postAnsweringIf(
        [stream = transfer.stream, checks = transfer.checks, part, writer = m_writer.get()] {
            const bool took = FileSink::takeAll(*stream, checks, {part});
            writer->workedOff(part.size());
            // The first failure is told at once: the transfer stops on it.
            return !took && stream->failed && !stream->failureTold.exchange(true);
        },
        [this, alive = std::weak_ptr<bool>(m_alive), stream = std::weak_ptr<FileSink::Transfer>(transfer.stream)] {
            const auto failed = stream.lock();
            if (!alive.expired() && failed)
                streamFailed(failed.get());
        });
}

void DownloadBatch::streamFailed(const FileSink::Transfer *stream)
{
    const auto it = std::find_if(m_transfers.cbegin(), m_transfers.cend(),
                                 [stream](const auto &running) { return running->stream.get() == stream; });
    // Otherwise the reply has finished meanwhile, and the writer reports the failure with the rest.
    if (it == m_transfers.cend() || !(*it)->reply)
        return;
    Transfer &transfer = **it;
    Failure failure = answered(transfer.url, transfer.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    failure.reason = stream->error;
    failure.diskWithoutRoom = stream->diskWithoutRoom;
    stopTransfer(transfer, std::move(failure));
}

void DownloadBatch::dropStream(Transfer &transfer)
{
    if (!transfer.stream)
        return;
    transfer.stream->cancelled = true;
    m_writer->worker().post([stream = std::exchange(transfer.stream, {})] { stream->file.discard(); });
}

void DownloadBatch::replyFinished(const std::shared_ptr<Transfer> &transfer)
{
    QNetworkReply *reply = transfer->reply;
    if (!reply)
        return;
    if (!readBody(*transfer))
        return;
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Only a copy the server was asked about could be confirmed, and the batch asks about none.
    const bool hasFile = isFileStatus(status) && !(FileSink::isBodyless(status) && transfer->received == 0);
    const qint64 declared = m_files[size_t(transfer->entry)].file.size;
    if (error == QNetworkReply::NoError && hasFile && transfer->received < declared) {
        Failure failure = answered(transfer->url, status);
        failure.reason = tr("The download of %1 ended at %2 bytes: the file is %3 bytes long")
                             .arg(failure.url)
                             .arg(transfer->received)
                             .arg(declared);
        endInFailure(*transfer, std::move(failure));
        return;
    }
    if (error == QNetworkReply::NoError && hasFile) {
        putInPlace(*transfer);
        endTransfer(*transfer);
        startTransfers();
        finishWhenIdle();
        return;
    }
    if (error == QNetworkReply::NoError && followRedirect(transfer, status))
        return;

    Failure failure = answered(transfer->url, status);
    failure.error = error;
    if (error != QNetworkReply::NoError) {
        failure.reason = error == QNetworkReply::OperationCanceledError
                             ? tr("The transfer of %1 timed out").arg(failure.url)
                             : tr("%1: %2").arg(failure.url, reply->errorString());
        // Fetched again, it is the same.
        failure.final = status == 404;
    } else if (status >= 300 && status <= 399 && status != 304) {
        failure.reason = tr("The server at %1 answered with HTTP %2 and no redirect to follow").arg(failure.url).arg(status);
    } else {
        failure.reason = tr("The server sent no content for %1 (HTTP %2)")
                             .arg(m_files[size_t(transfer->entry)].file.path)
                             .arg(status);
    }
    endInFailure(*transfer, std::move(failure));
}

bool DownloadBatch::followRedirect(const std::shared_ptr<Transfer> &transfer, int status)
{
    if (!Request::isFollowedRedirect(status))
        return false;
    const QByteArray location = transfer->reply->rawHeader("Location").trimmed();
    if (location.isEmpty())
        return false;
    const QUrl from = transfer->reply->url();
    const QUrl target = from.resolved(QUrl(QString::fromUtf8(location), QUrl::TolerantMode));
    QString refusal;
    if (!target.isValid())
        refusal = tr("The server at %1 sent an invalid redirect: %2").arg(from.toString(), QString::fromUtf8(location));
    else if (refusal = Request::redirectRefusal(from, target); refusal.isEmpty() && ++transfer->redirects > Request::maxRedirects)
        refusal = tr("Too many redirects");
    if (!refusal.isEmpty()) {
        Failure failure = answered(transfer->url, status);
        failure.reason = refusal;
        endInFailure(*transfer, std::move(failure));
        return true;
    }
    transfer->url = QUrl(target.toString());
    send(transfer);
    return true;
}

// The writer makes, writes, checks and renames each file, and keeps what came of it for the end
// of the run: this thread hands the body over and never waits for the disk, and the
// writer does not wake it for each file.
void DownloadBatch::putInPlace(Transfer &transfer)
{
    Entry &entry = m_files[size_t(transfer.entry)];
    const QString path = entry.file.path;
    if (transfer.stream) {
        entry.state = State::Writing;
        queueBody({transfer.entry, path, false, std::exchange(transfer.parts, {}), 0, transfer.checks,
                   std::exchange(transfer.stream, {})});
        return;
    }
    if (!m_writer->makeParentFolder(path)) {
        Failure failure = answered(transfer.url, 200);
        failure.reason = tr("Could not create the folder of %1").arg(path);
        fail(transfer.entry, std::move(failure));
        return;
    }
    // A later try follows one that may have failed on what stands at the target: it looks again.
    const bool ownPlace = !entry.tried && m_writer->ownsPlaceOf(path);
    entry.tried = true;
    entry.state = State::Writing;
    const qint64 size = transfer.received;
    // Past the writer's bound no transfer starts until it has caught up.
    if (m_writer->handOver(size) && !m_waitingForWriter) {
        m_waitingForWriter = true;
        m_writer->wakeAfterCatchUp([this, alive = std::weak_ptr<bool>(m_alive)] {
            if (alive.expired())
                return;
            m_waitingForWriter = false;
            startTransfers();
        });
    }
    queueBody({transfer.entry, path, ownPlace, std::exchange(transfer.parts, {}), size, checksOf(entry.file), {}});
}

// The bodies that finish in one turn of this thread's events go to the writer together: a writer
// that has run dry is woken once for them, not once for each.
void DownloadBatch::queueBody(Body body)
{
    m_bodies.push_back(std::move(body));
    if (m_bodies.size() == 1)
        QMetaObject::invokeMethod(this, &DownloadBatch::handBodiesOver, Qt::QueuedConnection);
}

void DownloadBatch::handBodiesOver()
{
    if (m_bodies.empty())
        return;
    m_writer->worker().post([run = m_run, writer = m_writer.get(), bodies = std::exchange(m_bodies, {})] {
        for (const Body &body : bodies) {
            if (!run->cancelled) {
                FileSink::Written written =
                    body.stream ? FileSink::finishBody(*body.stream, body.parts, body.checks)
                                : FileSink::writeWhole(body.path, body.ownPlace, body.parts, body.checks);
                if (written.result)
                    ++run->written;
                const std::lock_guard lock(run->mutex);
                run->outcomes.push_back({body.entry, std::move(written)});
            }
            writer->workedOff(body.size);
        }
    });
}

// Behind every body of the run on the writer's queue: what came of them is taken in at once.
void DownloadBatch::collectOutcomes()
{
    m_collecting = true;
    m_writer->worker().post([] { return true; }, [this, alive = std::weak_ptr<bool>(m_alive), run = m_run](bool) {
        if (alive.expired() || run != m_run || run->cancelled)
            return;
        m_collecting = false;
        std::vector<std::pair<int, FileSink::Written>> outcomes;
        {
            const std::lock_guard lock(run->mutex);
            outcomes.swap(run->outcomes);
        }
        for (auto &[index, written] : outcomes) {
            Entry &entry = m_files[size_t(index)];
            if (written.result) {
                m_unsyncedFolders.insert(folderHolding(entry.file.path));
                entry.state = State::Done;
                ++m_doneCount;
                continue;
            }
            Failure failure = answered(entry.file.url, 200);
            failure.reason = written.result.error();
            failure.diskWithoutRoom = written.diskWithoutRoom;
            fail(index, std::move(failure));
        }
        run->written = 0;
        setProgress(m_doneCount, fileCount());
        finishWhenIdle();
    });
}

// The progress moves with the files the writer has put in place, read when a transfer ends.
void DownloadBatch::endTransfer(Transfer &transfer)
{
    dropStream(transfer);
    const auto it = std::find_if(m_transfers.cbegin(), m_transfers.cend(),
                                 [&transfer](const auto &running) { return running.get() == &transfer; });
    if (it != m_transfers.cend())
        m_transfers.erase(it);
    setProgress(doneCount(), fileCount());
}

// The file failed; its place goes to the next transfer.
void DownloadBatch::endInFailure(Transfer &transfer, Failure failure)
{
    const int entry = transfer.entry;
    endTransfer(transfer); // the transfer may be gone from here on
    fail(entry, std::move(failure));
    startTransfers();
    finishWhenIdle();
}

void DownloadBatch::fail(int index, Failure failure)
{
    qCCritical(taskNetLogC).noquote() << objectName() << "failed to download" << failure.url << ':' << failure.reason;
    Entry &entry = m_files[size_t(index)];
    entry.state = State::Failed;
    entry.failure = std::move(failure);
}

int DownloadBatch::doneCount() const
{
    return m_doneCount + m_run->written;
}

void DownloadBatch::finishWhenIdle()
{
    if (!isRunning() || !m_pending.empty() || !m_transfers.empty() || m_collecting)
        return;
    if (std::any_of(m_files.cbegin(), m_files.cend(), [](const Entry &entry) { return entry.state == State::Writing; })) {
        handBodiesOver();
        collectOutcomes();
        return;
    }
    const auto isFailed = [](const Entry &entry) { return entry.state == State::Failed; };
    const auto first = std::find_if(m_files.cbegin(), m_files.cend(), isFailed);
    if (first == m_files.cend()) {
        emitSucceeded();
        return;
    }
    emitFailed(tr("%1 of %2 files could not be downloaded; the first: %3")
                   .arg(std::count_if(first, m_files.cend(), isFailed))
                   .arg(fileCount())
                   .arg(first->failure.reason));
}

bool DownloadBatch::abort()
{
    m_pending.clear();
    // A file on its way, or with the writer (which drops it), stays to be fetched by a later run.
    for (Entry &entry : m_files) {
        if (entry.state == State::Running || entry.state == State::Writing)
            entry.state = State::Pending;
    }
    stopWork();
    m_collecting = false;
    if (isRunning())
        emitAborted();
    return true;
}

} // namespace Net
