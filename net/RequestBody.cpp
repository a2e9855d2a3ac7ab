#include "net/Request.h"

#include "core/text/StringUtils.h"
#include "core/text/Time.h"
#include "net/NetLogging.h"

#include <QNetworkRequest>

#include <algorithm>

namespace Net {

namespace {

// What is kept of error replies for the log: an error page can be of any size.
constexpr qsizetype errorBodyKept = 4 * 1024;
const QByteArray errorBodyCutNote = QByteArrayLiteral("\n[cut: only the first 4 KiB are kept]");
// How often the details text of a running transfer is made anew, in milliseconds.
constexpr qint64 detailsInterval = 100;

} // namespace

void Request::adoptReply(QNetworkReply *reply)
{
    // The previous reply may still be delivering its finished notification.
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->deleteLater();
    }
    m_reply = reply;
    m_hadReply = true;
    m_replyBodyBytes = 0;
    reply->setReadBufferSize(readBufferSize);
    // These two send no body.
    if (operation() != Operation::Get && operation() != Operation::Head)
        connect(reply, &QNetworkReply::uploadProgress, this, &Request::onProgress);
    connect(reply, &QNetworkReply::downloadProgress, this, &Request::onProgress);
    connect(reply, &QNetworkReply::finished, this, &Request::downloadFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &Request::downloadError);
    connect(reply, &QNetworkReply::sslErrors, this, &Request::sslErrors);
    connect(reply, &QNetworkReply::readyRead, this, &Request::downloadReadyRead);
}

// The details text is made at most every tenth of a second, from the first tenth on: a person
// reads no faster, and a small file is done before.
void Request::onProgress(qint64 bytesSoFar, qint64 total)
{
    const qint64 elapsedMs = m_transferStart.elapsed();
    if (elapsedMs >= detailsInterval
        && (!m_detailsShown.isValid() || m_detailsShown.hasExpired(detailsInterval))) {
        m_detailsShown.start();
        setDetails(progressDetails(bytesSoFar - m_bytesAtStart, total, elapsedMs));
    }
    setProgress(bytesSoFar, total);
}

QString Request::progressDetails(qint64 bytesSoFar, qint64 total, qint64 elapsedMs)
{
    const QString sizeText = tr("%1 / %2").arg(StringUtils::formatFileSize(double(bytesSoFar), false),
                                               StringUtils::formatFileSize(double(total), false));
    if (elapsedMs < 1)
        return sizeText + QLatin1Char('\n') + tr("0 B/s");
    const double speed = double(bytesSoFar) / double(elapsedMs) * 1000.0;
    // Nothing has arrived yet: no speed, so no remaining time either.
    const QString remaining = total < 1 || speed <= 0 ? tr("unknown")
                                                      : Time::formatSeconds(double(total - bytesSoFar) / speed);
    return sizeText + QLatin1Char('\n') + tr("%1 /s (%2)").arg(StringUtils::formatFileSize(speed, false), remaining);
}

void Request::downloadReadyRead()
{
    if (!isRunning() || m_outcome != Outcome::Running) {
        qCCritical(m_logCategory) << logPrefix() << "Cannot write download data! illegal status" << statusText();
        // Dropped, not left unread: with the bounded read buffer an unread body would stall
        // the transfer, and its end is what reports the failure.
        m_reply->skip(m_reply->bytesAvailable());
        return;
    }
    if (m_readPaused)
        return; // the sink asks for more when it has caught up
    // Left with the network layer, whose buffer is bounded, rather than taken and queued.
    if (m_sink->holdsBack()) {
        m_readPaused = true;
        return;
    }
    // Taken as it comes: the network layer hands the body over in byte arrays, and reading just
    // what it holds passes its array on as it is, where gathering several first would copy every
    // byte of the body once more.
    const QByteArray chunk = m_reply->read(m_reply->bytesAvailable());
    if (chunk.isEmpty())
        return;
    if (!countBodyBytes(chunk.size())) {
        m_refusedReply = true;
        stopTransfer(oversizeFailure());
        return;
    }
    if (m_replyBodyBytes == chunk.size())
        m_sink->expectTotal(m_expectedSize > 0 ? m_expectedSize
                                               : m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    if (httpStatus() > 399)
        keepErrorBody(chunk);
    const auto written = m_sink->write(chunk);
    if (!written) {
        qCCritical(m_logCategory) << logPrefix() << "Failed to process response chunk:" << written.error();
        stopTransfer(written.error());
        return;
    }
    m_readPaused = m_sink->isBehind();
}

// A body that cannot be kept (too long, or the disk refuses it) is not read on: a server that
// never stops sending would hold the request forever.
void Request::stopTransfer(const QString &reason)
{
    markFailed(reason);
    // Its cancellation would read as a time-out; only its finish is wanted, which may come at
    // once and release the reply.
    disconnect(m_reply, &QNetworkReply::errorOccurred, this, nullptr);
    m_reply->abort();
}

void Request::sinkCaughtUp()
{
    if (const QString failure = m_sink->writeFailure();
        !failure.isEmpty() && m_outcome == Outcome::Running && m_reply && !m_reply->isFinished()) {
        qCCritical(m_logCategory) << logPrefix() << "Failed to process response chunk:" << failure;
        stopTransfer(failure);
        return;
    }
    if (!m_readPaused)
        return;
    m_readPaused = false;
    // A finished reply is drained by its finish handler.
    if (m_reply && !m_reply->isFinished() && m_reply->bytesAvailable() > 0)
        downloadReadyRead();
}

void Request::keepErrorBody(const QByteArray &chunk)
{
    if (m_errorBodyCut)
        return;
    const qsizetype room = errorBodyKept - m_errorBody.size();
    if (chunk.size() <= room) {
        m_errorBody.append(chunk);
        return;
    }
    m_errorBody.append(chunk.left(room));
    m_errorBody.append(errorBodyCutNote);
    m_errorBodyCut = true;
}

qint64 Request::bodyLimit() const
{
    if (m_expectedSize > 0)
        return m_expectedSize;
    if (m_sizeCap > 0)
        return m_sizeCap;
    return m_sink && m_sink->keepsBodyInMemory() ? memoryBodyCap : fileBodyCap;
}

bool Request::countBodyBytes(qint64 bytes)
{
    m_replyBodyBytes += bytes;
    const qint64 limit = bodyLimit();
    const int status = httpStatus();
    const bool isFile = status >= 200 && status < 300;
    return m_replyBodyBytes <= (isFile ? limit : std::max(limit, nonFileBodyRoom));
}

// A body that ends short of the size a manifest declared is cut, whether or not a checksum
// would tell.
QString Request::shortBodyFailure() const
{
    const int status = httpStatus();
    if (m_expectedSize <= 0 || status < 200 || status > 299 || m_replyBodyBytes >= m_expectedSize)
        return {};
    const QString message = tr("The download of %1 ended at %2 bytes: the file is %3 bytes long")
                                .arg(m_url.toString())
                                .arg(m_replyBodyBytes)
                                .arg(m_expectedSize);
    qCWarning(m_logCategory).noquote() << logPrefix() << message;
    return message;
}

QString Request::oversizeFailure() const
{
    const QString message =
        m_expectedSize > 0 ? tr("Stopped the download of %1 at %2 bytes: the file is %3 bytes long")
                                 .arg(m_url.toString())
                                 .arg(m_replyBodyBytes)
                                 .arg(m_expectedSize)
                           : tr("Stopped the download of %1 at %2 bytes: more than the %3 bytes allowed for it")
                                 .arg(m_url.toString())
                                 .arg(m_replyBodyBytes)
                                 .arg(bodyLimit());
    qCWarning(m_logCategory).noquote() << logPrefix() << message;
    return message;
}

} // namespace Net
