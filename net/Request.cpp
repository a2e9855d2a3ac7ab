#include "net/Request.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/text/StringUtils.h"
#include "net/ApiHeaderProxy.h"
#include "net/sinks/ByteArraySink.h"
#include "net/sinks/FileSink.h"
#include "net/sinks/MetaCacheSink.h"
#include "net/NetLogging.h"
#include "net/WebUrl.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <algorithm>
#include <limits>

namespace Net {

namespace {

Request::LogCategory categoryFor(Request::Operation operation)
{
    switch (operation) {
    case Request::Operation::Get: return &taskDownloadLogC;
    case Request::Operation::Post: return &taskUploadLogC;
    default: return &taskNetLogC;
    }
}

QString userAgent()
{
    const AppServices *services = AppServices::instance();
    return services ? services->userAgent() : BuildInfo::current().userAgent;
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
    m_refusedReply = false;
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
    startDeadline();
}

// The time-out of the setting counts silence only: a reply that sends a few bytes now and then
// would hold the request for good.
void Request::startDeadline()
{
    if (m_deadline <= std::chrono::seconds::zero())
        return;
    if (!m_deadlineTimer) {
        m_deadlineTimer = std::make_unique<QTimer>();
        m_deadlineTimer->setSingleShot(true);
        connect(m_deadlineTimer.get(), &QTimer::timeout, this, [this] {
            if (m_outcome != Outcome::Running || !m_reply || m_reply->isFinished())
                return;
            const QString message = tr("The transfer of %1 took longer than the %2 seconds allowed for it")
                                        .arg(m_url.toString())
                                        .arg(m_deadline.count());
            qCWarning(m_logCategory).noquote() << logPrefix() << message;
            stopTransfer(message);
        });
    }
    m_deadlineTimer->start(m_deadline.count() * m_secondLength);
}

void Request::prepareHeaders(QNetworkRequest &request) const
{
    std::vector<const HeaderProxy *> proxies;
    proxies.reserve(m_headerProxies.size());
    for (const auto &proxy : m_headerProxies)
        proxies.push_back(proxy.get());
    // A body dropped on a redirect takes the headers that described it along.
    prepareTransfer(request, m_originUrl, proxies, m_secondLength, m_bodyDropped);
}

void Request::prepareTransfer(QNetworkRequest &request, const QUrl &origin, std::span<const HeaderProxy *const> proxies,
                              std::chrono::milliseconds secondLength, bool dropContent)
{
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    // Proxies see the host this transfer goes to, so headers meant for one host never travel
    // along a redirect to another.
    const QUrl url = request.url();
    const bool onOriginHost = url.host() == origin.host() && url.port() == origin.port();
    for (const HeaderProxy *proxy : proxies) {
        if (!onOriginHost && !proxy->choosesByHost())
            continue;
        const QList<HeaderPair> pairs = proxy->headers(request);
        for (const auto &pair : pairs) {
            if (dropContent && pair.headerName.toLower().startsWith("content-"))
                continue;
            request.setRawHeader(pair.headerName, pair.headerValue);
        }
    }
    const qint64 timeoutMs = AppServices::intSetting(QStringLiteral("RequestTimeout")) * secondLength.count();
    request.setTransferTimeout(int(std::clamp<qint64>(timeoutMs, 0, std::numeric_limits<int>::max())));
    // Redirects are the caller's alone: the network layer's own following would bypass the
    // redirect limit, the scheme checks and the per-host headers.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The bounded read buffer, and a sink that holds back, stop the network layer only over
    // HTTP/1.1. Over HTTP/2 it gives the server room for more of a stream as soon as data
    // arrives, not once it is read, so a server that offers it may fill memory with whole files
    // while the disk is behind (six transfers of a pack: over a hundred megabytes).
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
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
