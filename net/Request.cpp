#include "net/Request.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/text/StringUtils.h"
#include "core/text/Time.h"
#include "net/ApiHeaderProxy.h"
#include "net/ServiceKeys.h"
#include "net/sinks/ByteArraySink.h"
#include "net/DownloadFile.h"
#include "net/sinks/FileSink.h"
#include "net/sinks/MetaCacheSink.h"
#include "net/NetLogging.h"
#include "net/WebUrl.h"

#include <QDateTime>
#include <QHttpMultiPart>
#include <QIODevice>
#include <QLocale>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace Net {

namespace {

constexpr int maxRedirects = 10;
constexpr int maxRateLimitRetries = 4;
constexpr qint64 maxRateLimitWait = 60;
// What the network layer may read ahead of the sink. Without a bound it reads a large body as
// fast as the connection allows and keeps it in memory until the sink has caught up, and a
// server that never stops sending floods this thread before the body's size check can run.
constexpr qint64 readBufferSize = 512 * 1024;
// A file's body is taken from the reply in parts of at least this size, or whole when the reply
// finishes: the network layer hands it over a few kilobytes at a time, and each read is a hop
// between its thread and this one. Below the read buffer's size, or the network layer would
// wait for a read that never comes.
constexpr qint64 readBatch = 256 * 1024;
static_assert(readBatch < readBufferSize);
// What is kept of error replies for the log: an error page can be of any size.
constexpr qsizetype errorBodyKept = 4 * 1024;
const QByteArray errorBodyCutNote = QByteArrayLiteral("\n[cut: only the first 4 KiB are kept]");
// A redirect or an error reply to a download of known size is no part of the file: its note or
// error page may be longer than a small file, within this room.
constexpr qint64 nonFileBodyRoom = 64 * 1024;
// How often the details text of a running transfer is made anew, in milliseconds.
constexpr qint64 detailsInterval = 100;

QString userAgent()
{
    const AppServices *services = AppServices::instance();
    return services ? services->userAgent() : BuildInfo::current().userAgent;
}

Request::LogCategory categoryFor(Request::Operation operation)
{
    switch (operation) {
    case Request::Operation::Get: return &taskDownloadLogC;
    case Request::Operation::Post: return &taskUploadLogC;
    default: return &taskNetLogC;
    }
}

// The statuses whose Location is followed; any other reply that carries one is the answer, and
// any other 3xx fails (refuseUnfollowedRedirect).
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Empty when the redirect may be followed: only to the web, and never from an encrypted
// address down to an unencrypted one.
QString redirectRefusal(const QUrl &from, const QUrl &to)
{
    if (!WebUrl::isWeb(to))
        return Request::tr("Refusing to follow a redirect from %1 to %2").arg(from.toString(), to.toString());
    if (from.scheme() == QLatin1String("https") && to.scheme() == QLatin1String("http"))
        return Request::tr("Refusing to follow a redirect from %1 down to the unencrypted %2")
            .arg(from.toString(), to.toString());
    return {};
}

} // namespace

// The start and end lines of every request are per file: a job of a thousand files would write
// thousands of them. They follow the request's own category, whose debug lines are off unless
// the logging rules enable them.
Request::Request(Spec spec)
    : Task(categoryFor(spec.operation)().isDebugEnabled()),
      m_options(spec.options),
      m_logCategory(categoryFor(spec.operation)),
      m_url(spec.url),
      m_originUrl(spec.url),
      m_operation(spec.operation),
      m_body(std::move(spec.body))
{
    setObjectName(spec.name.isEmpty() ? QStringLiteral("BYTES:") + m_url.toString() : spec.name);
    if (m_options.testFlag(ApiHeaders))
        attachHeaderProxy(std::make_unique<ApiHeaderProxy>(DownloadMeta{}));
}

Request::Request(const QUrl &url, Options options, const QString &name)
    : Request(Spec{Operation::Get, url, {}, options, name})
{
}

Request::~Request()
{
    // The transfer must not go on for nobody.
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

Request::Ptr Request::makeCachedDownload(const QUrl &url, std::shared_ptr<MetaEntry> entry, Options options)
{
    Ptr request(new Request(url, options, QStringLiteral("CACHE:") + url.toString()));
    // Computes the checksum the entry records; it expects nothing.
    auto md5 = std::make_shared<ChecksumValidator>(QCryptographicHash::Md5);
    auto sink = std::make_unique<MetaCacheSink>(std::move(entry), md5, options.testFlag(MakeEternal));
    sink->attachValidator(md5);
    request->setSink(std::move(sink));
    return request;
}

std::pair<Request::Ptr, std::shared_ptr<QByteArray>> Request::makeByteArrayDownload(const QUrl &url,
                                                                                  Options options)
{
    Ptr request(new Request(url, options, QStringLiteral("BYTES:") + url.toString()));
    auto sink = std::make_unique<ByteArraySink>();
    std::shared_ptr<QByteArray> output = sink->output();
    request->setSink(std::move(sink));
    return {request, output};
}

Request::Ptr Request::makeFileDownload(const QUrl &url, const QString &path, Options options)
{
    Ptr request(new Request(url, options, QStringLiteral("FILE:") + url.toString()));
    request->setSink(std::make_unique<FileSink>(path));
    return request;
}

Request::Ptr Request::makeApiFileDownload(const QUrl &url, const QString &path, Options options,
                                          const DownloadMeta &meta)
{
    Ptr request = makeFileDownload(url, path, options);
    request->attachHeaderProxy(std::make_unique<ApiHeaderProxy>(meta));
    return request;
}

std::pair<Request::Ptr, std::shared_ptr<QByteArray>> Request::makeUpload(const QUrl &url, const QByteArray &body,
                                                                        Options options)
{
    Ptr request(new Request(
        Spec{Operation::Post, url, body, options, QStringLiteral("BYTES:") + url.toString()}));
    auto sink = std::make_unique<ByteArraySink>();
    std::shared_ptr<QByteArray> output = sink->output();
    request->setSink(std::move(sink));
    return {request, output};
}

void Request::setSink(std::unique_ptr<Sink> sink)
{
    m_sink = std::move(sink);
    // Called on this thread by the sink, which this request owns.
    if (m_sink)
        m_sink->setCatchUpHook([this] { sinkCaughtUp(); });
}

void Request::attachHeaderProxy(std::unique_ptr<HeaderProxy> proxy)
{
    if (proxy)
        m_headerProxies.push_back(std::move(proxy));
}

int Request::httpStatus() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : m_lastStatus;
}

QNetworkReply::NetworkError Request::replyError() const
{
    return m_reply ? m_reply->error() : m_lastError;
}

QString Request::replyErrorText() const
{
    return m_reply ? m_reply->errorString() : m_lastErrorText;
}

QByteArray Request::verb(Operation operation)
{
    switch (operation) {
    case Operation::Get: return "GET";
    case Operation::Post: return "POST";
    case Operation::Put: return "PUT";
    case Operation::Patch: return "PATCH";
    case Operation::Delete: return "DELETE";
    case Operation::Head: return "HEAD";
    case Operation::Options: return "OPTIONS";
    case Operation::Connect: return "CONNECT";
    case Operation::Trace: return "TRACE";
    }
    return {};
}

QString Request::logPrefix() const
{
    return uuid().toString(QUuid::WithoutBraces);
}

// Task::start() runs this: a new run begins, whatever the last one ended with. A job retries a
// failed request by starting it again, so the run goes back to the address, operation and body
// it was made with: the last run's redirect target may be a signed address that has expired,
// a 303 may have turned it into a GET without its body, and its redirect and rate-limit counts
// would leave the new run no redirects or waits of its own.
void Request::executeTask()
{
    if (m_retryTimer)
        m_retryTimer->stop();
    m_url = m_originUrl;
    m_bodyDropped = false;
    m_redirectCount = 0;
    m_retryCount = 0;
    m_errorBody.clear();
    m_errorBodyCut = false;
    m_outcome = Outcome::Running;
    m_finalizing = false;
    m_discarding = false;
    ++m_runCount;
    m_failReasonOverride.clear();
    m_diskWithoutRoom.clear();
    sendRequest();
}

// One transfer; runs again after a followed redirect and when a rate-limit wait is over.
void Request::sendRequest()
{
    setStatus(tr("Requesting %1").arg(StringUtils::shortenUrlForDisplay(m_url)));
    if (!m_network && AppServices::instance())
        m_network = AppServices::instance()->network();

    if (m_outcome == Outcome::Aborted) {
        qCWarning(m_logCategory) << logPrefix() << "Attempt to start an aborted Request:" << m_url.toString();
        emitAborted();
        return;
    }
    if (!m_sink || !m_network) {
        emitFailed(m_sink ? tr("No network access for %1").arg(m_url.toString())
                          : tr("Nothing to receive %1").arg(m_url.toString()));
        return;
    }
    // Addresses come from documents and replies: nothing but the web is fetched.
    if (!WebUrl::isWeb(m_url)) {
        qCWarning(m_logCategory) << logPrefix() << "Refusing to fetch" << m_url.toString();
        emitFailed(tr("Refusing to fetch %1: only http and https addresses are fetched").arg(m_url.toString()));
        return;
    }

    QNetworkRequest request(m_url);
    const auto outcome = m_sink->init(request);
    if (!outcome) {
        emitFailed(outcome.error());
        return;
    }
    if (*outcome == Sink::InitOutcome::Satisfied) {
        qCDebug(m_logCategory) << logPrefix() << "Request cache hit" << m_url.toString();
        emitSucceeded();
        return;
    }
    qCDebug(m_logCategory) << logPrefix() << "Running" << m_url.toString();

    prepareHeaders(request);
    m_transferStart.start();
    m_detailsShown.invalidate();
    m_bytesAtStart = 0;
    m_readPaused = false;

    QNetworkReply *reply = getReply(request);
    if (!reply)
        return; // the body producer failed and said why
    adoptReply(reply);
}

void Request::prepareHeaders(QNetworkRequest &request) const
{
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    // Proxies see the host this transfer goes to, so headers meant for one host never travel
    // along a redirect to another.
    const bool onOriginHost = m_url.host() == m_originUrl.host() && m_url.port() == m_originUrl.port();
    for (const auto &proxy : m_headerProxies) {
        if (!onOriginHost && !proxy->choosesByHost())
            continue;
        const QList<HeaderPair> pairs = proxy->headers(request);
        for (const auto &pair : pairs) {
            // The body they described is gone.
            if (m_bodyDropped && pair.headerName.toLower().startsWith("content-"))
                continue;
            request.setRawHeader(pair.headerName, pair.headerValue);
        }
    }
    const qint64 timeoutMs = AppServices::intSetting(QStringLiteral("RequestTimeout")) * m_secondLength.count();
    request.setTransferTimeout(int(std::clamp<qint64>(timeoutMs, 0, std::numeric_limits<int>::max())));
    // Redirects are ours alone (handleRedirect): the network layer's own following would
    // bypass the redirect limit, the scheme checks and the per-host headers.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
}

QNetworkReply *Request::getReply(QNetworkRequest &request)
{
    const Operation operation = this->operation();
    if (operation == Operation::Get)
        return m_network->get(request);
    if (operation == Operation::Head)
        return m_network->head(request); // the HTTP layer then expects no body

    const QByteArray method = verb(operation);
    if (operation == Operation::Post && !request.hasRawHeader("Content-Type")
        && (std::holds_alternative<QByteArray>(m_body) || std::holds_alternative<BytesProducer>(m_body)))
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A producer's error fails the request before anything is sent.
    const auto refuse = [this](const QString &error) -> QNetworkReply * {
        failAfterSink(error);
        return nullptr;
    };

    if (const auto *bytes = std::get_if<QByteArray>(&m_body))
        return m_network->sendCustomRequest(request, method, *bytes);
    if (const auto *produce = std::get_if<DeviceProducer>(&m_body)) {
        auto device = (*produce)();
        if (!device)
            return refuse(device.error());
        (*device)->setParent(this);
        return m_network->sendCustomRequest(request, method, *device);
    }
    if (const auto *produce = std::get_if<MultiPartProducer>(&m_body)) {
        auto multiPart = (*produce)();
        if (!multiPart)
            return refuse(multiPart.error());
        (*multiPart)->setParent(this);
        return m_network->sendCustomRequest(request, method, *multiPart);
    }
    if (const auto *produce = std::get_if<BytesProducer>(&m_body)) {
        auto bytes = (*produce)();
        if (!bytes)
            return refuse(bytes.error());
        return m_network->sendCustomRequest(request, method, *bytes);
    }
    return m_network->sendCustomRequest(request, method);
}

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
    if (!takesBodyNow())
        return; // the next readyRead or the finish takes it
    const QByteArray chunk = m_reply->read(m_reply->bytesAvailable());
    if (!countBodyBytes(chunk.size())) {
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

// An error page or a redirect note is taken as it comes (the log quotes the first), and so is
// the part of a body that runs past its known size, so it is stopped there.
bool Request::takesBodyNow() const
{
    const qint64 available = m_reply->bytesAvailable();
    if (available >= readBatch)
        return true;
    const int status = httpStatus();
    if (status < 200 || status > 299)
        return true;
    return m_replyBodyBytes + available > bodyLimit();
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

void Request::downloadError(QNetworkReply::NetworkError error)
{
    // Only the transfer time-out gets here with this error: an abort disconnects first.
    if (error == QNetworkReply::OperationCanceledError) {
        qCCritical(m_logCategory) << logPrefix() << "Aborted" << m_url.toString();
        markFailed(tr("The transfer of %1 timed out").arg(m_url.toString()));
        return;
    }
    if (httpStatus() == 429 && m_options.testFlag(AutoRetry)) {
        qCDebug(m_logCategory) << logPrefix() << "Rate Limited!";
        scheduleRetry(rateLimitWait());
        return;
    }
    if (m_options.testFlag(AcceptLocalFiles) && m_sink->hasLocalData()) {
        m_outcome = Outcome::Succeeded;
        return;
    }
    QString text = QStringLiteral("Failed %1 with error %2")
                       .arg(m_url.toString(),
                            QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)));
    if (m_reply)
        text += QStringLiteral(" HTTP status: %1 %2").arg(httpStatus()).arg(m_reply->errorString());
    if (!m_errorBody.isEmpty())
        text += QStringLiteral(" Response from server: ") + QString::fromUtf8(m_errorBody);
    qCCritical(m_logCategory).noquote() << logPrefix() << text;
    setFailureLoggedElsewhere();
    // A refused or missing key is something the user can mend: the reason says so.
    const QString keyProblem = ServiceKeys::refusalNote(m_url, httpStatus());
    markFailed(keyProblem.isEmpty() || !m_reply ? QString() : m_reply->errorString() + QLatin1Char('\n') + keyProblem);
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

void Request::markFailed(const QString &reason)
{
    m_outcome = Outcome::Failed;
    if (!reason.isEmpty() && m_failReasonOverride.isEmpty())
        m_failReasonOverride = reason;
}

// The server's Retry-After, in seconds or as an HTTP date, when it is usable; otherwise a
// doubling back-off.
qint64 Request::rateLimitWait() const
{
    qint64 wait = 10LL << m_retryCount;
    const QString retryAfter = QString::fromLatin1(m_reply->rawHeader("Retry-After")).trimmed();
    if (retryAfter.isEmpty())
        return wait;
    if (retryAfter.endsWith(QLatin1String("GMT"))) {
        QDateTime date = QLocale::c().toDateTime(retryAfter, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
        date.setTimeZone(QTimeZone::utc());
        const qint64 ahead = QDateTime::currentDateTimeUtc().secsTo(date);
        if (date.isValid() && ahead >= 1)
            wait = ahead;
        return wait;
    }
    bool ok = false;
    const qint64 seconds = retryAfter.toLongLong(&ok, 10);
    return ok && seconds > 0 ? seconds : wait;
}

void Request::scheduleRetry(qint64 waitSeconds)
{
    ++m_retryCount;
    if (waitSeconds > maxRateLimitWait || m_retryCount > maxRateLimitRetries) {
        const QString until = QLocale::system().toString(QDateTime::currentDateTime().addSecs(waitSeconds),
                                                         QLocale::ShortFormat);
        const QString message =
            tr("Request Rate Limited for %n second(s): Retry After %1", "", int(waitSeconds)).arg(until);
        qCCritical(m_logCategory) << logPrefix() << message;
        setFailureLoggedElsewhere();
        markFailed(message);
        return;
    }
    qCDebug(m_logCategory) << logPrefix() << "Retyring Request in" << waitSeconds << "seconds";
    setStatus(tr("Rate Limited: Waiting %n second(s)", "", int(waitSeconds)));
    if (!m_retryTimer) {
        m_retryTimer = std::make_unique<QTimer>();
        m_retryTimer->setSingleShot(true);
        m_retryTimer->setTimerType(Qt::CoarseTimer);
        connect(m_retryTimer.get(), &QTimer::timeout, this, &Request::sendRequest);
    }
    m_retryTimer->start(std::chrono::milliseconds(waitSeconds * m_secondLength.count()));
}

void Request::sslErrors(const QList<QSslError> &errors)
{
    int number = 1;
    for (const auto &error : errors) {
        qCCritical(m_logCategory).noquote()
            << logPrefix() << " Request " << m_url.toString() << " SSL Error #" << number << ": "
            << error.errorString() << "\nCertificate in question:\n"
            << error.certificate().toText();
        ++number;
    }
}

// Asked by every finished reply; true when the redirect took the request over. A relative
// location is resolved against the URL that answered.
bool Request::handleRedirect()
{
    const int status = httpStatus();
    if (!isRedirect(status))
        return false;
    const QByteArray location = m_reply->rawHeader("Location").trimmed();
    if (location.isEmpty())
        return false;

    const QUrl target(QString::fromUtf8(location), QUrl::TolerantMode);
    if (!target.isValid()) {
        qCWarning(m_logCategory) << logPrefix() << "Failed to parse redirect URL:" << location;
        // Handled like a broken reply: the finish handler ends the request.
        markFailed(tr("The server at %1 sent an invalid redirect: %2")
                       .arg(m_reply->url().toString(), QString::fromUtf8(location)));
        return false;
    }
    const QUrl resolved = m_reply->url().resolved(target);
    qCDebug(m_logCategory) << logPrefix() << "Location header:" << resolved.toString();
    if (const QString refusal = redirectRefusal(m_reply->url(), resolved); !refusal.isEmpty()) {
        qCWarning(m_logCategory) << logPrefix() << refusal;
        failAfterSink(refusal);
        return true;
    }

    m_url = QUrl(resolved.toString());
    qCDebug(m_logCategory) << logPrefix() << "Following redirect to" << m_url.toString();
    continueAsGetAfter(status);
    ++m_redirectCount;
    if (m_redirectCount <= maxRedirects) {
        sendRequest();
        return true;
    }
    qCWarning(m_logCategory) << logPrefix() << "Too many redirects for" << m_url.toString();
    failAfterSink(tr("Too many redirects"));
    return true;
}

// A 303, and a 301 or 302 answering a POST, continue as a GET without the body, as browsers
// do; 307 and 308 repeat the request as it was.
void Request::continueAsGetAfter(int status)
{
    const Operation operation = this->operation();
    const bool seeOther = status == 303 && operation != Operation::Get && operation != Operation::Head;
    const bool movedPost = (status == 301 || status == 302) && operation == Operation::Post;
    if (!seeOther && !movedPost)
        return;
    m_bodyDropped = true;
}

void Request::downloadFinished()
{
    QNetworkReply *const finished = m_reply;
    m_lastStatus = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_lastError = finished->error();
    m_lastErrorText = finished->errorString();
    handleFinishedReply();
    // Unless a redirect or a restart replaced it already.
    if (m_reply == finished)
        releaseReply();
}

void Request::releaseReply()
{
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply->deleteLater();
    m_reply = nullptr;
}

void Request::handleFinishedReply()
{
    if (m_retryTimer && m_retryTimer->isActive())
        return; // a rate-limit retry is pending
    // A run whose outcome is settled (aborted, failed, or taking its local copy) follows no
    // redirect, not even to refuse it: it ends below as it stands, and the sink drops what it
    // took of the redirect's body.
    if (m_outcome == Outcome::Running && handleRedirect()) {
        qCDebug(m_logCategory) << logPrefix() << "Request redirected:" << m_url.toString();
        return;
    }

    switch (m_outcome) {
    case Outcome::Succeeded:
        qCDebug(m_logCategory) << logPrefix() << "Request failed but we are allowed to proceed:" << m_url.toString();
        endAfterSink([this] { emitSucceeded(); });
        return;
    case Outcome::Failed:
        qCDebug(m_logCategory) << logPrefix() << "Request failed in previous step:" << m_url.toString();
        failAfterSink(m_failReasonOverride.isEmpty() ? m_reply->errorString() : m_failReasonOverride);
        return;
    case Outcome::Aborted:
        qCDebug(m_logCategory) << logPrefix() << "Request aborted in previous step:" << m_url.toString();
        m_sink->abort();
        emitAborted();
        return;
    case Outcome::Running:
        finishTransfer();
        return;
    }
}

bool Request::refuseUnfollowedRedirect()
{
    const int status = httpStatus();
    if (status < 300 || status > 399)
        return false;
    // "Not modified" moves nothing; the sink judges whether it confirms what it holds.
    if (status == 304)
        return false;
    const QString message = tr("The server at %1 answered with HTTP %2 and no redirect to follow")
                                .arg(m_reply->url().toString())
                                .arg(status);
    qCWarning(m_logCategory).noquote() << logPrefix() << message;
    failAfterSink(message);
    return true;
}

void Request::finishTransfer()
{
    // Whatever such a reply carries is a note about the file, never the file.
    if (refuseUnfollowedRedirect())
        return;
    // All of it is in: read at once into a buffer of its size. readAll() would grow its buffer
    // part by part, copying the body again at every step.
    const QByteArray rest = m_reply->read(m_reply->bytesAvailable());
    if (!countBodyBytes(rest.size())) {
        failAfterSink(oversizeFailure());
        return;
    }
    if (!rest.isEmpty()) {
        qCDebug(m_logCategory) << logPrefix() << "Writing extra" << rest.size() << "bytes";
        const auto written = m_sink->write(rest);
        if (!written) {
            qCDebug(m_logCategory) << logPrefix() << "Request failed to write:" << m_url.toString();
            failAfterSink(written.error());
            return;
        }
    }
    // A file sink answers later, once the file is written out and in place; an abort or the
    // end of this request (which ends the sink) means no answer.
    m_finalizing = true;
    m_sink->finalize(*m_reply, [this](const Expected<void> &verdict) { finalized(verdict); });
    if (isTransferOver())
        emit transferEnded();
}

void Request::failAfterSink(const QString &reason)
{
    endAfterSink([this, reason] { emitFailed(reason); });
}

// A download ends once its temporary file is gone: whoever learns of the end may look at the
// folder, retry into the same place, or remove the folder.
void Request::endAfterSink(std::function<void()> end)
{
    // Asked before the abort, which forgets the transfer.
    m_diskWithoutRoom = m_sink->diskWithoutRoom();
    m_sink->abort();
    m_discarding = true;
    m_sink->whenDiscarded([self = QPointer<Request>(this), run = m_runCount, end = std::move(end)] {
        if (!self || !self->m_discarding || self->m_runCount != run)
            return; // aborted or started again meanwhile
        self->m_discarding = false;
        end();
    });
}

void Request::finalized(const Expected<void> &verdict)
{
    if (!m_finalizing || m_outcome != Outcome::Running)
        return;
    m_finalizing = false;
    if (!verdict) {
        qCDebug(m_logCategory) << logPrefix() << "Request failed to finalize:" << m_url.toString();
        failAfterSink(verdict.error());
        return;
    }
    qCDebug(m_logCategory) << logPrefix() << "Request succeeded:" << m_url.toString();
    if (const QString file = m_sink->unsyncedFile(); !file.isEmpty() && !m_syncLeftToJob) {
        syncThenSucceed(file);
        return;
    }
    emitSucceeded();
}

// On its own, a download makes its file durable before it says it has it.
void Request::syncThenSucceed(const QString &file)
{
    if (!m_syncWorker)
        m_syncWorker = std::make_unique<SerialWorker>();
    m_syncWorker->post([file] { return DownloadFile::syncAll({file}); },
                       [this](const Expected<void> &synced) {
                           if (m_outcome != Outcome::Running || !isRunning())
                               return; // aborted meanwhile
                           if (!synced)
                               emitFailed(synced.error());
                           else
                               emitSucceeded();
                       });
}

bool Request::abort()
{
    if (m_retryTimer)
        m_retryTimer->stop();
    m_outcome = Outcome::Aborted;
    m_discarding = false;
    if (!m_reply || m_reply->isFinished()) {
        // The body may still be on its way to the disk; it does not replace the target.
        if (m_finalizing) {
            m_finalizing = false;
            m_sink->abort();
        }
        if (isRunning())
            emitAborted();
        return true;
    }
    // The reply reports the cancellation as an error too; only its finish is wanted.
    disconnect(m_reply, &QNetworkReply::errorOccurred, this, nullptr);
    m_reply->abort();
    return true;
}

} // namespace Net
